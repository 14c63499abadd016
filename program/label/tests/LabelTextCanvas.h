// A white memory bitmap in MM_HIMETRIC (y up, hundredths of a millimetre),
// the mapping label texts are drawn in, with its pixels read back in label
// units: where ink landed and what colour it has.
#ifndef PROGRAM_LABEL_TESTS_LABELTEXTCANVAS_H
#define PROGRAM_LABEL_TESTS_LABELTEXTCANVAS_H

#include "foundation/core/Geometry.h"

#include <windows.h>

#include <cstdint>

class THimetricCanvas {
public:
  THimetricCanvas(int width, int height);
  ~THimetricCanvas();
  THimetricCanvas(THimetricCanvas const&) = delete;
  THimetricCanvas& operator=(THimetricCanvas const&) = delete;

  HDC GetHDC() const { return Dc; }
  // The pixel as 0x00RRGGBB.
  std::uint32_t At(int x, int y) const { return Bits[y * Width + x] & 0xFFFFFF; }
  TPoint ToPixel(TPoint const& logical) const;
  // Whether a pixel is darker than the background by a visible step.
  bool IsInk(int x, int y) const;
  // The bounds of all ink inside the logical rectangle (the whole bitmap by
  // default), in label units; false when there is none.
  bool InkBounds(TRect* bounds) const;
  bool InkBounds(TRect const& within, TRect* bounds) const;
  int CountInk(TRect const& within) const;
  // Logical units per pixel horizontally.
  int UnitsPerPixel() const;

private:
  TRect PixelRect(TRect const& logical) const;
  int Width;
  int Height;
  HDC Dc;
  HBITMAP Bitmap;
  HGDIOBJ Old;
  std::uint32_t* Bits;
};

#endif
