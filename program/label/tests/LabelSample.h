// The sample label that the drawing evidence shows and the print check prints:
// a front with colour and picture, a text box with border and round corners,
// a circle, a hidden object and a selection; a back with a track list of
// dotted leaders and lines; a disc with an image, a line and a text. The three
// units are drawn side by side through TLabelUnit::Draw at a scale of whole
// pixels per centimetre, y pointing up, so that any DC (memory, printer)
// shows the same pixels.
#ifndef PROGRAM_LABEL_TESTS_LABELSAMPLE_H
#define PROGRAM_LABEL_TESTS_LABELSAMPLE_H

#include "framework/graphics/TDC.h"
#include "program/label/TLabelUnit.h"
#include "program/label/TUserVariableSet.h"

#include <string>
#include <vector>

namespace LabelSample {

class TSampleLabel {
public:
  // The picture is written to pictureFile (a BMP) and shown by the front
  // frame and by the disc's image.
  explicit TSampleLabel(std::string const& pictureFile);
  TSampleLabel(TSampleLabel const&) = delete;
  TSampleLabel& operator=(TSampleLabel const&) = delete;

  TUserVariableSet Variables;
  TLabelUnit Front;
  TLabelUnit Back;
  TLabelUnit Disc;
  TLabelUnit* Units[3] = {&Front, &Back, &Disc};
};

// Where the units land: pixelsPerCm pixels for every 1000 label units, the
// first unit's top-left at origin (device pixels), gap pixels between units.
struct TPlacement {
  int PixelsPerCm = 40;
  TPoint Origin = TPoint(20, 20);
  int Gap = 20;

  // The device pixel of a unit's label point.
  TPoint ToPixel(int unit, TSampleLabel const& label, TPoint const& p) const;
  // The units' total size in pixels.
  TSize Extent(TSampleLabel const& label) const;
};

// Draws the three units; printing draws as for the printer (no shadow,
// placeholder or selection, crop marks). The DC's mapping is changed and put
// back.
void DrawUnits(TDC& dc, TSampleLabel& label, TPlacement const& placement, bool printing);

// A line across an object edge, in device pixels: from (X, Y) Length steps of
// (Dx, Dy). The first step that changes the brightness clearly is the edge.
struct TEdgeProbe {
  int X;
  int Y;
  int Dx;
  int Dy;
  int Length;
};
// Probes across the middle of every side of every object, frames included,
// from outside towards the middle; a line is probed across its stroke.
std::vector<TEdgeProbe> EdgeProbes(TSampleLabel const& label, TPlacement const& placement);

} // namespace LabelSample

#endif
