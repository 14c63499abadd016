// Small enumerations several layers share: the shared background bitmaps of
// window painting and the edges and alignments of frames, docking and line
// painting. One definition each, so that any of their users can be included
// together.
#ifndef FRAMEWORK_BASE_WINDOWENUMS_H
#define FRAMEWORK_BASE_WINDOWENUMS_H

// The shared background bitmaps, process-wide, eleven slots; the program
// names them by number (its own resources at 0, 1, 3 and 6).
enum EBackgroundBitmap : int {
  BkgndNone = -1,
  BkgndShadow = 0,
  BkgndDockingEdge = 1,
  BkgndSlot2,
  BkgndSlot3,
  BkgndSlot4,
  BkgndSlot5,
  BkgndSlot6,
  BkgndSlot7,
  BkgndSlot8,
  BkgndSlot9,
  BkgndSlot10,
};

// An edge of a frame or a docking location (none is floating); line painting
// adds the centres to place an element's content in its cell.
enum EAbsolutePosition : int {
  PosNone = 0,
  PosLeft = 1,
  PosHCentre = 2,
  PosRight = 4,
  PosTop = 16,
  PosVCentre = 32,
  PosBottom = 64,
};

#endif
