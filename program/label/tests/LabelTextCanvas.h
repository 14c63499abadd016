// The label tests' memory canvas (MM_HIMETRIC, label (0, 0) at the top-left
// pixel) with what text tests read back: where ink landed, in label units,
// and how much of it lies in a rectangle. Ink is any pixel darker than the
// white background by a visible step, whatever its colour.
#ifndef PROGRAM_LABEL_TESTS_LABELTEXTCANVAS_H
#define PROGRAM_LABEL_TESTS_LABELTEXTCANVAS_H

#include "foundation/core/Geometry.h"
#include "program/label/tests/LabelTestSupport.h"

#include <windows.h>

class THimetricCanvas : public LabelTest::TCanvas {
public:
  THimetricCanvas(int width, int height) : TCanvas(width, height, 0) {}

  HDC GetHDC() const { return Handle(); }
  bool IsInk(int px, int py) const;
  // The bounds of all ink inside the label rectangle (the whole bitmap by
  // default); false when there is none.
  bool InkBounds(TRect* bounds) const;
  bool InkBounds(TRect const& within, TRect* bounds) const;
  int CountInk(TRect const& within) const;
  // Label units per pixel horizontally.
  int UnitsPerPixel() const;

private:
  TRect PixelRect(TRect const& logical) const;
};

#endif
