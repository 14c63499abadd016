// Paints the painting primitives for a person to look at: the eleven border
// styles through the system and through the framework's emulation, one glyph
// in the five button-face states, solid and outlined arrows, and a 3-D
// surface in spectral colours with labels on both axes. Everything is drawn
// into a pooled off-screen bitmap and copied to the window in its paint.
#include "foundation/system/TModule.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/Curve3D.h"
#include "framework/graphics/DC.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TPen.h"
#include "framework/graphics/TUIBorder.h"
#include "framework/graphics/TUIFace.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TUIThreadData.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Restores the font straight away, so a caller's DC keeps the font it had.
void Label(TDC& dc, int x, int y, char const* text) {
  dc.SelectFont(FontGui);
  dc.TextOutA(x, y, text);
  dc.RestoreFont();
}

// Indexed by the TStyle value: the order must follow the enum, and there must be a name for each
// style up to StyleCount.
char const* const kStyleNames[] = {"None",   "Blank",  "ThinRaised", "ThinSunken",
                                   "Bump",   "Etched", "SoftRaised", "SoftSunken",
                                   "Raised", "Sunken", "Groove"};

void PaintBorders(TDC& dc, int y, char const* title) {
  Label(dc, 10, y, title);
  for (int style = 0; style < TUIBorder::StyleCount; ++style) {
    // Columns are 84 pixels apart and 74 wide. The eleventh starts at 10 + 10 * 84 = 850 and ends
    // at 924, inside the 960-pixel picture.
    int const x = 10 + style * 84;
    TUIBorder(TRect(x, y + 18, x + 74, y + 62), static_cast<TUIBorder::TStyle>(style)).Paint(dc);
    char text[32];
    std::snprintf(text, sizeof text, "%d %s", style, kStyleNames[style]);
    Label(dc, x, y + 64, text);
  }
}

// A 24 x 24 glyph: a black arrow with a white stripe on the button face, and a
// light-grey square that the fill colour replaces.
std::unique_ptr<TBitmap> MakeGlyph(TDC& dc) {
  auto glyph = std::make_unique<TBitmap>(dc, 24, 24);
  // Destroyed when the function returns, which releases the bitmap before the caller draws with
  // it. The bitmap itself lives on in the returned pointer.
  TMemoryDC g(*glyph);
  g.FillSolidRect(TRect(0, 0, 24, 24), GetSystemColor(COLOR_BTNFACE));
  TBrush black(TColor::Black);
  g.Select(black);
  // Without a pen the polygon is fill only, with no outline around the arrow.
  g.SelectStockObject(NULL_PEN);
  TPoint const arrow[] = {TPoint(3, 12),  TPoint(12, 3),  TPoint(12, 8), TPoint(21, 8),
                          TPoint(21, 16), TPoint(12, 16), TPoint(12, 21)};
  g.Polygon(arrow, 7);
  // The brush is destroyed before the DC, so it has to be deselected first; GDI does not delete an
  // object properly while it is selected.
  g.RestoreBrush();
  g.RestorePen();
  g.FillSolidRect(TRect(13, 11, 20, 13), RGB(255, 255, 255));
  g.FillSolidRect(TRect(16, 18, 22, 23), RGB(0xC0, 0xC0, 0xC0));
  return glyph;
}

void PaintFaces(TDC& dc, int y) {
  Label(dc, 10, y, "One glyph in the five face states");
  auto const glyph = MakeGlyph(dc);
  char const* const names[] = {"Normal", "Pressed", "Mixed", "Disabled", "Plain"};
  for (int state = 0; state < 5; ++state) {
    int const x = 10 + state * 84;
    // The face is 40 pixels square. The glyph goes in at offset 8, which centres its 24 pixels: 8
    // + 24 + 8 = 40.
    TRect const face(x, y + 18, x + 40, y + 58);
    TUIFace(face, *glyph, TColor::Sys3dFace, TColor(RGB(0, 160, 0)))
        .Paint(dc, TPoint(8, 8), static_cast<TUIFace::TState>(state), false, true);
    // Painted after the face so that the edge lies on top of it. Only the pressed state looks
    // sunken.
    TUIBorder(face, state == TUIFace::Pressed ? TUIBorder::Sunken : TUIBorder::Raised).Paint(dc);
    Label(dc, x, y + 62, names[state]);
  }
}

void PaintArrows(TDC& dc, int x, int y) {
  Label(dc, x, y, "Arrows: solid, outlined");
  TBrush face(TColor::Sys3dFace);
  // The outlined arrows draw part of their shape in the highlight colour, which needs a darker
  // ground to be seen.
  dc.FillRect(TRect(x, y + 18, x + 200, y + 58), face);
  TColor const blue(RGB(0, 0, 160));
  // Direction 1 points down and 0 up. The boxes are 24 x 12 because an arrow is half as high as it
  // is wide.
  DrawArrow(dc, TRect(x + 10, y + 26, x + 34, y + 38), 1, blue, true);
  DrawArrow(dc, TRect(x + 50, y + 26, x + 74, y + 38), 0, blue, true);
  DrawArrow(dc, TRect(x + 100, y + 26, x + 124, y + 38), 1, TColor::Black, false);
  DrawArrow(dc, TRect(x + 140, y + 26, x + 164, y + 38), 0, TColor::Black, false);
  Label(dc, x + 6, y + 42, "down");
  Label(dc, x + 50, y + 42, "up");
  Label(dc, x + 98, y + 42, "down");
  Label(dc, x + 140, y + 42, "up");
}

void PaintSurface(TDC& dc, TRect const& area) {
  int const n = 24;
  // Computed on the first paint and kept, so later repaints skip the 576 exponentials.
  static std::vector<int> values;
  if (values.empty()) {
    for (int x = 0; x < n; ++x) {
      for (int y = 0; y < n; ++y) {
        // 11.5 is the middle of the indexes 0 to 23, so the hill is centred. At index 11 both
        // offsets are -0.125 and the value is 1280, just under the MaxValue of 1300 set below; the
        // formula cannot exceed 1000 * 1.3.
        double const dx = (x - 11.5) / 4.0, dy = (y - 11.5) / 4.0;
        values.push_back(static_cast<int>(1000 * std::exp(-(dx * dx + dy * dy) / 4) *
                                          (1 + 0.3 * std::cos(dx * 2))));
      }
    }
  }
  // Positions are cell indexes, so the last label sits at 23, which is n - 1. The empty Legend
  // ends each list.
  Legend xs[] = {Legend(0, "0 s"), Legend(8, "8 s"), Legend(16, "16 s"), Legend(23, "23 s"),
                 Legend()};
  Legend ys[] = {Legend(0, "20 Hz"), Legend(12, "1 kHz"), Legend(23, "20 kHz"), Legend()};
  Curve3D curve;
  curve.Values = values.data();
  curve.MaxValue = 1300;
  curve.ValueDivisor = 100;
  curve.CountX = n;
  curve.CountY = n;
  curve.LegendX = xs;
  curve.LegendY = ys;
  curve.BkColor = TColor(RGB(250, 250, 240));
  curve.TextColor = TColor::Black;
  curve.LineColor = TColor(RGB(60, 60, 60));
  curve.ArrowColor = TColor(RGB(200, 0, 0));
  curve.ColorMode = 2;
  curve.Elevation = 35;
  curve.Roll = 0;
  curve.Azimuth = 30;
  curve.CenterX = n / 2;
  curve.CenterY = n / 2;
  // A centre far below the surface: a mild perspective.
  curve.CenterZ = -60;
  // The curve holds only the address, so the font has to live until Draw is done.
  TFont font("Tahoma", -11);
  curve.Font = &font;
  curve.Draw(dc, area);
}

void Paint(TDC& dc, TRect const&) {
  PaintBorders(dc, 8, "Border styles through the system's DrawEdge");
  // The same colours as alternative colours: the framework's emulation draws.
  for (int index :
       {COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DHILIGHT, COLOR_3DSHADOW, COLOR_BTNFACE}) {
    // Each index is overridden with the colour it already has. Only the drawing path changes, so
    // the two rows can be compared by eye for differences in shape.
    SetSystemColor(index, ::GetSysColor(index));
  }
  PaintBorders(dc, 96, "The same styles through the framework's emulation");
  // Has to come before the faces are painted, or their borders would go through the emulation as
  // well.
  ResetSystemColors();
  PaintFaces(dc, 184);
  PaintArrows(dc, 460, 184);
  Label(dc, 10, 272, "Curve3D in spectral colours, legends on both axes");
  PaintSurface(dc, TRect(10, 290, 700, 650));
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // Comes before any drawing, since the showcase relies on the framework being set up.
  VeryFirstInit(nullptr);
  int const exitCode = GraphicsTest::RunShowcase(
      instance, "Uvelle painting primitives", TSize(960, 700), ::GetSysColor(COLOR_BTNFACE), Paint);
  // Runs after the showcase has returned, when painting no longer needs the thread's GDI objects.
  // The exit code is kept across it.
  TermThreadGdiResources();
  return exitCode;
}
