/*
 * Paints with the framework's drawing helpers into small white canvases and reads single pixels
 * back, so an edge that is one pixel off shows up as a wrong colour. Expected shapes are written
 * out as pixel sets or as a few telling pixels, while the plain number helpers are checked by
 * direct calls. Some tests replace shared state: system colours, the DrawEdge function, dialog
 * base units, the colour count and the colour-cursor switch. Such a test has to put that state
 * back before it ends, because later tests run in the same process.
 */
#include "framework/graphics/Curve3D.h"
#include "framework/graphics/DC.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TPen.h"
#include "framework/graphics/TUIBorder.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TUIThreadData.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using GraphicsTest::TCanvas;

namespace {

using TPixels = std::set<std::pair<int, int>>;

// The pixels of a canvas that are not white.
TPixels Painted(TCanvas& canvas, int w, int h) {
  // Relies on the canvas starting out white. A pixel painted pure white counts as untouched.
  TPixels painted;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (canvas.Pixel(x, y) != RGB(255, 255, 255)) {
        painted.insert({x, y});
      }
    }
  }
  return painted;
}

// The outline with r and b included: Border(0, 0, 3, 3) is the 12 outer pixels of a 4 x 4 block.
// The loops meet at the corners, and the set keeps each corner once.
TPixels Border(int l, int t, int r, int b) {
  TPixels pixels;
  for (int x = l; x <= r; ++x) {
    pixels.insert({x, t});
    pixels.insert({x, b});
  }
  for (int y = t; y <= b; ++y) {
    pixels.insert({l, y});
    pixels.insert({r, y});
  }
  return pixels;
}

// Alternative system colours for one test.
class TAltColors {
public:
  // The four colours differ from each other and from white, so one pixel tells which colour index
  // painted it. The destructor ends the override even when a test returns early.
  TAltColors() {
    SetSystemColor(COLOR_3DLIGHT, RGB(10, 200, 10));
    SetSystemColor(COLOR_3DDKSHADOW, RGB(200, 10, 10));
    SetSystemColor(COLOR_3DHILIGHT, RGB(10, 10, 200));
    SetSystemColor(COLOR_3DSHADOW, RGB(90, 90, 90));
  }
  ~TAltColors() { ResetSystemColors(); }
};

// A global, because a plain function pointer has nowhere to carry a counter. Tests zero it before
// they count.
int gSystemDrawEdgeCalls = 0;
// Fails the way a system without DrawEdge does: FALSE, with the last error saying that the call is
// not implemented. The count shows whether the system was asked.
BOOL WINAPI DrawEdgeNotThere(HDC, RECT*, UINT, UINT) {
  ++gSystemDrawEdgeCalls;
  ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

} // namespace

// GDI's own LineTo leaves out the end pixel; these cases require both ends, in either direction.
// DrawFrame takes inclusive corners and DrawWFrame a width and height, so (0, 0, 3, 3) and (0, 0,
// 4, 4) give the same outline.
TEST(DCTest, LinesAndFramesPaintBothEndsAndEachPixelOnce) {
  struct TCase {
    char const* Name;
    void (*Draw)(DC&);
    TPixels Expected;
  } const cases[] = {
      {"single pixel", [](DC& d) { d.DrawHLine(10, 5, 10); }, {{10, 5}}},
      {"backwards", [](DC& d) { d.DrawHLine(12, 5, 10); }, {{10, 5}, {11, 5}, {12, 5}}},
      {"vertical", [](DC& d) { d.DrawVLine(3, 4, 6); }, {{3, 4}, {3, 5}, {3, 6}}},
      {"diagonal", [](DC& d) { d.DrawLine(0, 0, 2, 2); }, {{0, 0}, {1, 1}, {2, 2}}},
      {"frame", [](DC& d) { d.DrawFrame(0, 0, 3, 3); }, Border(0, 0, 3, 3)},
      {"w-frame", [](DC& d) { d.DrawWFrame(0, 0, 4, 4); }, Border(0, 0, 3, 3)},
  };
  for (auto const& c : cases) {
    TCanvas canvas(16, 16);
    // An XOR pen: a pixel painted twice would come back white.
    canvas.DC().SetROP2(R2_XORPEN);
    // White XOR white is black, so a pixel touched once leaves the white background. A second
    // touch turns it white again, and it goes missing from the painted set.
    canvas.DC().SelectStockObject(WHITE_PEN);
    DC d(canvas.DC());
    c.Draw(d);
    canvas.DC().RestorePen();
    // The memory DC goes back to the pool: leave it as it came.
    canvas.DC().SetROP2(R2_COPYPEN);
    EXPECT_EQ(Painted(canvas, 16, 16), c.Expected) << c.Name;
  }
}

TEST(DCTest, RectanglesAreInclusiveAndHolesLeaveTouchingBandsEmpty) {
  TCanvas canvas(12, 12);
  TBrush black(TColor::Black);
  DC d(canvas.DC());
  // With inclusive corners this rectangle is one pixel; by the GDI rule, which excludes right and
  // bottom, it would be empty.
  TRect dot(0, 0, 0, 0);
  d.DrawRect(dot, black);
  EXPECT_EQ(Painted(canvas, 12, 12), (TPixels{{0, 0}}));

  TCanvas holed(12, 12);
  DC h(holed.DC());
  // The outer square has 100 pixels and the hole 7 x 4 = 28, which leaves 72. With inclusive
  // corners the band left of the hole would run from column 0 to -1, so it must paint nothing.
  TRect outer(0, 0, 9, 9), inner(0, 3, 6, 6); // touches the left side
  h.DrawRectHole(outer, inner, black);
  TPixels expected;
  for (int y = 0; y <= 9; ++y) {
    for (int x = 0; x <= 9; ++x) {
      if (!(x <= 6 && y >= 3 && y <= 6)) {
        expected.insert({x, y});
      }
    }
  }
  EXPECT_EQ(Painted(holed, 12, 12), expected);
}

TEST(DCTest, ThreeDFrameTakesShadowAndHighlightSides) {
  TCanvas canvas(10, 10);
  DC d(canvas.DC());
  TRect r(1, 1, 6, 6);
  d.DrawFrame(r, 0x1 | 0x2);
  // Asked at run time rather than written as constants, because these colours depend on the user's
  // settings.
  COLORREF const shadow = GetSystemColor(COLOR_BTNSHADOW);
  COLORREF const light = GetSystemColor(COLOR_BTNHIGHLIGHT);
  // Two nested rings are expected: black with its corners at 1 and 6, then the shaded one with its
  // corners at 2 and 5. Pixel (3, 3) shows that the inside is not filled.
  EXPECT_EQ(canvas.Pixel(1, 1), RGB(0, 0, 0));
  EXPECT_EQ(canvas.Pixel(6, 6), RGB(0, 0, 0));
  EXPECT_EQ(canvas.Pixel(2, 2), shadow) << "sunken: shadow top-left";
  EXPECT_EQ(canvas.Pixel(5, 5), light) << "sunken: highlight bottom-right";
  EXPECT_EQ(canvas.Pixel(3, 3), RGB(255, 255, 255));
}

TEST(DrawHelpersTest, NumbersOfTheHelpers) {
  // The low 24 bits are flipped, so blue becomes yellow. The top byte is the COLORREF kind and has
  // to survive.
  EXPECT_EQ(InvertColor(0x00FF0000), 0x0000FFFFu);
  EXPECT_EQ(InvertColor(0x02000000), 0x02FFFFFFu) << "the high byte stays";

  // Base units of 6 across and 13 down. A horizontal unit is a quarter of the base and a vertical
  // one an eighth: -3 * 6 / 4 = -4.5 gives -4, 10 * 6 / 4 = 15, and 8 * 13 / 8 = 13.
  SetDialogBaseUnitsForTest(MAKELONG(6, 13));
  EXPECT_EQ(DialogUnitsToPixelsX(-3), -4) << "truncation toward zero";
  EXPECT_EQ(DialogUnitsToPixelsX(10), 15);
  EXPECT_EQ(DialogUnitsToPixelsY(8), 13);
  // Zero goes back to the system's base units; four horizontal units are then exactly one base
  // width.
  SetDialogBaseUnitsForTest(0);
  EXPECT_EQ(DialogUnitsToPixelsX(4), LOWORD(::GetDialogBaseUnits()));

  TUIThreadData* const data = GetUIThreadData();
  bool const saved = data->UseColorCursors;
  // With colour cursors on, 17001 moves to the next number, while the even 17000 stays. 32512 and
  // the odd 32001 show that numbers from the 32000s are left alone.
  struct {
    int Id;
    bool Colour;
    int Expected;
  } const cursors[] = {{17001, true, 17002},
                       {17001, false, 17001},
                       {17000, true, 17000},
                       {32512, true, 32512},
                       {32001, true, 32001}};
  for (auto const& c : cursors) {
    data->UseColorCursors = c.Colour;
    EXPECT_EQ(GetCursorId(c.Id), c.Expected) << c.Id;
  }
  data->UseColorCursors = saved;
}

TEST(DrawHelpersTest, TextExtentsGrowWithTheTextAndFailToTheDefault) {
  TFont& font = GetFont(FontSmall);
  TSize const one = GetTextExtent("W", &font);
  TSize const three = GetTextExtent("WWW", &font);
  EXPECT_GT(one.cx, 0);
  EXPECT_GT(three.cx, one.cx);
  EXPECT_EQ(three.cy, one.cy);
  TCanvas canvas(4, 4);
  // A context passed by the caller must measure the same as the helper does without one.
  EXPECT_EQ(GetTextExtent("WWW", &font, &canvas.DC()), three) << "same font, same extent";
  // A context that cannot measure: the answer is the default.
  GraphicsTest::TSplitDC broken(nullptr);
  EXPECT_EQ(GetTextExtent("WWW", &font, &broken), TSize(40, 10));
}

TEST(DrawHelpersTest, PatternTilesFromTheCornerAndStaysInside) {
  TScreenDC screen;
  TBitmap tile(screen, 16, 16);
  {
    // GDI lets a bitmap be selected into only one memory DC at a time, so this DC goes out of
    // scope before the tile is used as a pattern.
    TMemoryDC tileDc(tile);
    tileDc.FillSolidRect(TRect(0, 0, 16, 16), RGB(0, 0, 0));
    tileDc.SetPixel(0, 0, TColor(RGB(255, 0, 0)));
  }
  TCanvas canvas(30, 30);
  // The area is 20 pixels wide and its right and bottom are excluded. Blocks start at 2 and at 2 +
  // 16 = 18, and the second one is cut to the 4 pixels from 18 to 21.
  ApplyPattern(canvas.DC(), tile, TRect(2, 2, 22, 22), SRCCOPY);
  // The red corner of each block shows where each block starts.
  std::set<std::pair<int, int>> corners;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      if (canvas.Pixel(x, y) == RGB(255, 0, 0)) {
        corners.insert({x, y});
      }
    }
  }
  EXPECT_EQ(corners, (std::set<std::pair<int, int>>{{2, 2}, {18, 2}, {2, 18}, {18, 18}}));
  EXPECT_EQ(canvas.Pixel(21, 21), RGB(0, 0, 0));
  EXPECT_EQ(canvas.Pixel(22, 21), RGB(255, 255, 255)) << "nothing outside";
  EXPECT_EQ(canvas.Pixel(21, 22), RGB(255, 255, 255));
}

TEST(DrawHelpersTest, ArrowsSolidAndOutlined) {
  TCanvas solid(12, 12);
  DrawArrow(solid.DC(), TRect(0, 0, 8, 8), 1, TColor(RGB(0, 0, 255)), true);
  // Apex down: rows of 8, 6, 4, 2 pixels.
  for (int row = 0; row < 4; ++row) {
    // Row r runs from column r to 7 - r, so row 3 is just columns 3 and 4. Column 8 - r is the
    // first one past the end.
    EXPECT_EQ(solid.Pixel(row, row), RGB(0, 0, 255)) << row;
    EXPECT_EQ(solid.Pixel(7 - row, row), RGB(0, 0, 255)) << row;
    EXPECT_EQ(solid.Pixel(8 - row, row), RGB(255, 255, 255)) << "end excluded " << row;
  }
  // The arrow is half as high as it is wide, so row 4 lies below the apex.
  EXPECT_EQ(solid.Pixel(4, 4), RGB(255, 255, 255));

  TCanvas up(12, 12);
  DrawArrow(up.DC(), TRect(0, 0, 8, 8), 0, TColor(RGB(0, 0, 255)), false);
  // The outlined arrow has its base on row 8, the rectangle's bottom coordinate itself, and its
  // side climbs one row for each column.
  EXPECT_EQ(up.Pixel(0, 8), GetSystemColor(COLOR_BTNHIGHLIGHT)) << "base in highlight";
  EXPECT_EQ(up.Pixel(1, 7), RGB(0, 0, 255)) << "one side in the colour";
}

TEST(TUIBorderTest, ConstructionAndClientRects) {
  TUIBorder all(TRect(0, 0, 10, 10), TUIBorder::Raised, 0);
  EXPECT_EQ(all.GetFlags() & BF_RECT, unsigned(BF_RECT)) << "no side given: all four";
  EXPECT_EQ(all.GetEdge(), unsigned(EDGE_RAISED));
  EXPECT_EQ(TUIBorder(TRect(0, 0, 10, 10), TUIBorder::SoftSunken).GetFlags(),
            unsigned(BF_RECT | BF_SOFT));
  // Each ring of the edge takes one pixel from every side. EDGE_SUNKEN has an outer and an inner
  // ring, so the client area shrinks to (2, 2, 8, 8); no edge leaves it whole.
  struct {
    unsigned Edge;
    int In;
  } const cases[] = {{EDGE_SUNKEN, 2}, {BDR_RAISEDOUTER, 1}, {BDR_SUNKENINNER, 1}, {0, 0}};
  for (auto const& c : cases) {
    TUIBorder b(TRect(0, 0, 10, 10), static_cast<TUIBorder::TEdge>(c.Edge));
    EXPECT_EQ(b.GetClientRect(), TRect(c.In, c.In, 10 - c.In, 10 - c.In)) << c.Edge;
  }
  TUIBorder moved = all;
  // Moving sets the top-left corner, and Size then sets width and height from there: 5 + 3 = 8 and
  // 6 + 4 = 10.
  moved.MoveTo(5, 6);
  moved.Size(3, 4);
  EXPECT_EQ(moved.GetBoundingRect(), TRect(5, 6, 8, 10));
}

TEST(TUIBorderTest, AlternativeColoursAreEmulatedFrameByFrame) {
  TAltColors alt;
  // The failing function is installed although it should not be reached: a call to the system
  // would show in the counter.
  ResetSystemDrawing(DrawEdgeNotThere);
  gSystemDrawEdgeCalls = 0;
  TCanvas canvas(12, 12);
  TUIBorder(TRect(0, 0, 10, 10), TUIBorder::Raised).Paint(canvas.DC());
  EXPECT_EQ(gSystemDrawEdgeCalls, 0) << "alternative colours: the system is not asked";
  COLORREF const light = RGB(10, 200, 10), dark = RGB(200, 10, 10);
  COLORREF const hilight = RGB(10, 10, 200), shadow = RGB(90, 90, 90);
  EXPECT_EQ(canvas.Pixel(0, 0), light);
  EXPECT_EQ(canvas.Pixel(8, 0), light);
  EXPECT_EQ(canvas.Pixel(9, 0), dark) << "the top-right corner is the right column's";
  EXPECT_EQ(canvas.Pixel(0, 9), dark) << "the bottom-left corner is the bottom row's";
  EXPECT_EQ(canvas.Pixel(9, 9), dark);
  EXPECT_EQ(canvas.Pixel(1, 1), hilight) << "inner frame one pixel inside";
  EXPECT_EQ(canvas.Pixel(8, 8), shadow);
  EXPECT_EQ(canvas.Pixel(2, 2), RGB(255, 255, 255)) << "no middle asked";

  // Mixed edges: each frame in the colours of its own kind.
  TCanvas etched(12, 12);
  // The outer ring of a groove is sunken and takes the shadow colour at its top left; its inner
  // ring is raised and takes the highlight there.
  TUIBorder(TRect(0, 0, 10, 10), TUIBorder::Groove).Paint(etched.DC());
  EXPECT_EQ(etched.Pixel(0, 0), shadow) << "sunken outer";
  EXPECT_EQ(etched.Pixel(1, 1), hilight) << "raised inner";
  TCanvas bump(12, 12);
  TUIBorder(TRect(0, 0, 10, 10), TUIBorder::Bump).Paint(bump.DC());
  EXPECT_EQ(bump.Pixel(0, 0), light) << "raised outer";
  EXPECT_EQ(bump.Pixel(1, 1), dark) << "sunken inner";

  // A left-only border moves only the left edge before the inner frame.
  TCanvas left(12, 12);
  TUIBorder::DrawEdge(left.DC(), TRect(0, 0, 10, 10), EDGE_RAISED, BF_LEFT);
  EXPECT_EQ(left.Pixel(0, 5), light);
  EXPECT_EQ(left.Pixel(1, 5), hilight);
  EXPECT_EQ(left.Pixel(1, 0), RGB(255, 255, 255));
  // The system function is put back by hand; the colours come back when alt goes out of scope.
  ResetSystemDrawing();
}

// The first failure with "not implemented" is remembered, so three borders make one system call.
// DrawEdge still returns TRUE each time, because the emulation has painted the border.
TEST(TUIBorderTest, ASystemWithoutDrawEdgeIsAskedOnce) {
  ResetSystemDrawing(DrawEdgeNotThere);
  gSystemDrawEdgeCalls = 0;
  for (int i = 0; i < 3; ++i) {
    TCanvas canvas(12, 12);
    EXPECT_TRUE(TUIBorder::DrawEdge(canvas.DC(), TRect(0, 0, 10, 10), EDGE_SUNKEN, BF_RECT));
    EXPECT_EQ(canvas.Pixel(0, 0), GetSystemColor(COLOR_3DSHADOW)) << "emulated " << i;
  }
  EXPECT_EQ(gSystemDrawEdgeCalls, 1);
  EXPECT_FALSE(SystemDrawEdgeEnabled());
  // Resetting also forgets the remembered failure, which the next check confirms.
  ResetSystemDrawing();
  EXPECT_TRUE(SystemDrawEdgeEnabled());
}

TEST(TUIMetricTest, ConstantsAreTheSystemIndexesReadAnew) {
  EXPECT_EQ(int(TUIMetric::CxScreen.Get()), ::GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(TUIMetric::Get(SM_CYEDGE), ::GetSystemMetrics(SM_CYEDGE));
  EXPECT_EQ(int(TUIMetric::MideastEnabled), ::GetSystemMetrics(SM_MIDEASTENABLED));
  EXPECT_EQ(int(TUIMetric::CyMenuCheck), ::GetSystemMetrics(SM_CYMENUCHECK));
}

TEST(SpectralColorTest, HueWheelAndPaletteIndexes) {
  // The wheel has 1200 steps with the primaries 400 apart. 600 lies halfway between green and blue
  // and gives cyan, 1000 gives magenta, and 1200 is red again.
  struct {
    int Value;
    COLORREF Expected;
  } const cases[] = {{0, RGB(255, 0, 0)},     {400, RGB(0, 255, 0)},    {800, RGB(0, 0, 255)},
                     {600, RGB(0, 255, 255)}, {1000, RGB(255, 0, 255)}, {1200, RGB(255, 0, 0)}};
  SetSpectralColorCountForTest(1u << 24);
  for (auto const& c : cases) {
    EXPECT_EQ(GetSpectralColor(c.Value), c.Expected) << c.Value;
  }
  SetSpectralColorCountForTest(256);
  // With 256 colours the result is a palette index, marked by 1 in the top byte, instead of an RGB
  // value.
  EXPECT_EQ(GetSpectralColor(1000), 0x01000000u | 81u);
  EXPECT_EQ(GetSpectralColor(0), 0x01000000u | 10u);
  SetSpectralColorCountForTest(0);
}

TEST(Curve3DTest, SurfaceFillsItsCellsAndRefusesWhatWouldDivideByZero) {
  int const values[] = {0, 10, 20, 10, 20, 30, 20, 30, 40};
  // The array is passed without a count; the default Legend at its end closes the list.
  Legend xs[] = {Legend(0, "a"), Legend(2, "c"), Legend()};
  Curve3D curve;
  // The curve keeps plain pointers to these arrays, so they must outlive each Draw. The copies
  // made below share them.
  curve.Values = values;
  curve.MaxValue = 40;
  curve.ValueDivisor = 10;
  curve.CountX = 3;
  curve.CountY = 3;
  curve.BkColor = TColor(RGB(255, 255, 255));
  curve.TextColor = TColor::Black;
  curve.LineColor = TColor::Black;
  curve.ArrowColor = TColor(RGB(0, 0, 255));
  curve.ColorMode = 1;
  curve.Elevation = 30;
  curve.Azimuth = 30;
  curve.CenterX = 1;
  curve.CenterY = 1;
  curve.CenterZ = 2;
  curve.LegendX = xs;

  TCanvas canvas(200, 160);
  // A marker colour the curve does not use: not a grey, and none of the colours set above. Where
  // it is still visible, nothing was painted.
  canvas.DC().FillSolidRect(TRect(0, 0, 200, 160), RGB(1, 2, 3));
  curve.Draw(canvas.DC(), TRect(0, 0, 200, 160));
  std::set<COLORREF> colours;
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 200; ++x) {
      colours.insert(canvas.Pixel(x, y));
    }
  }
  EXPECT_EQ(colours.count(RGB(1, 2, 3)), 0u) << "the background covers the client area";
  EXPECT_EQ(colours.count(RGB(255, 255, 255)), 1u) << "the highest cell is white";
  EXPECT_EQ(colours.count(RGB(0, 0, 255)), 1u) << "the arrowhead";
  // White, black and the blue arrow account for three colours, so at least two more have to come
  // from the surface shading.
  EXPECT_GE(colours.size(), 5u) << "grey levels";

  struct {
    char const* Name;
    void (*Break)(Curve3D&);
  } const refused[] = {
      {"zero divisor", [](Curve3D& c) { c.ValueDivisor = 0; }},
      {"centre at the origin", [](Curve3D& c) { c.CenterX = c.CenterY = c.CenterZ = 0; }},
      {"zero colour maximum", [](Curve3D& c) { c.MaxValue = 0; }},
  };
  for (auto const& r : refused) {
    // A fresh copy for each case, so that exactly one thing is wrong with it.
    Curve3D broken = curve;
    r.Break(broken);
    canvas.DC().FillSolidRect(TRect(0, 0, 200, 160), RGB(1, 2, 3));
    broken.Draw(canvas.DC(), TRect(0, 0, 200, 160));
    // One pixel is enough: a Draw that goes ahead covers the whole area with its background.
    EXPECT_EQ(canvas.Pixel(100, 80), RGB(1, 2, 3)) << r.Name << ": nothing drawn";
  }

  // Without legends: no axis, no arrowhead; mode 0 draws white cells with
  // black edges.
  Curve3D bare = curve;
  bare.LegendX = nullptr;
  bare.ColorMode = 0;
  canvas.DC().FillSolidRect(TRect(0, 0, 200, 160), RGB(1, 2, 3));
  bare.Draw(canvas.DC(), TRect(0, 0, 200, 160));
  std::set<COLORREF> plain;
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 200; ++x) {
      plain.insert(canvas.Pixel(x, y));
    }
  }
  // Exact equality also proves that the marker colour is gone, so the background is painted
  // without legends too.
  EXPECT_EQ(plain, (std::set<COLORREF>{RGB(255, 255, 255), RGB(0, 0, 0)}));
  curve.LegendX = nullptr;
}
