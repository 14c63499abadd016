// The device context's drawing calls beyond selection: curves that start at
// the current position, paths, masked, mirrored and scrolled copies, DIB
// sections, world transforms and the font queries of the attribute context.
// Everything draws into memory DCs whose pixels are read back.
#include "framework/base/CallbackGuard.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TIcon.h"
#include "framework/graphics/TPalette.h"
#include "framework/graphics/TPen.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using GraphicsTest::TCanvas;
using GraphicsTest::TSplitDC;

namespace {

COLORREF const kBlack = RGB(0, 0, 0);
COLORREF const kWhite = RGB(255, 255, 255);
COLORREF const kRed = RGB(255, 0, 0);
COLORREF const kBlue = RGB(0, 0, 255);

struct TProbe {
  int X, Y;
  COLORREF Expected;
};

void ExpectPixels(TCanvas const& canvas, std::vector<TProbe> const& probes, char const* name) {
  for (TProbe const& p : probes) {
    EXPECT_EQ(canvas.Pixel(p.X, p.Y), p.Expected) << name << " at " << p.X << "," << p.Y;
  }
}

} // namespace

TEST(TDCDrawingTest, CurvesStartAtTheCurrentPositionAndLeaveItAtTheirEnd) {
  struct TCase {
    char const* Name;
    TPoint Start;
    std::function<bool(TDC&)> Draw;
    TPoint End;
    std::vector<TProbe> Probes;
  };
  TCase const cases[] = {
      {"PolylineTo",
       TPoint(1, 1),
       [](TDC& dc) {
         TPoint const points[] = {TPoint(12, 1), TPoint(12, 10)};
         return dc.PolylineTo(points, 2);
       },
       TPoint(12, 10),
       {{1, 1, kBlack}, {6, 1, kBlack}, {12, 5, kBlack}, {6, 5, kWhite}}},
      {"PolyBezierTo on a straight line",
       TPoint(1, 4),
       [](TDC& dc) {
         TPoint const points[] = {TPoint(6, 4), TPoint(11, 4), TPoint(16, 4)};
         return dc.PolyBezierTo(points, 3);
       },
       TPoint(16, 4),
       {{1, 4, kBlack}, {8, 4, kBlack}, {15, 4, kBlack}, {8, 5, kWhite}}},
      // A move breaks the line; a close-figure flag draws back to the
      // figure's first point.
      {"PolyDraw with a move and a closed figure",
       TPoint(0, 19),
       [](TDC& dc) {
         TPoint const points[] = {TPoint(2, 2), TPoint(12, 2), TPoint(12, 12), TPoint(15, 16),
                                  TPoint(18, 16)};
         BYTE const types[] = {PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_MOVETO,
                               PT_LINETO};
         return dc.PolyDraw(points, types, 5);
       },
       TPoint(18, 16),
       {{7, 2, kBlack}, {12, 7, kBlack}, {7, 7, kBlack}, {16, 16, kBlack}, {5, 19, kWhite}}},
      // The line from the current position to the arc's start, then the
      // upper half circle counter-clockwise (Wine's arc is rough: only its
      // top is probed).
      {"AngleArc",
       TPoint(2, 10),
       [](TDC& dc) { return dc.AngleArc(TPoint(10, 10), 6, 0.0f, 180.0f); },
       TPoint(4, 10),
       {{3, 10, kBlack}, {10, 4, kBlack}, {10, 12, kWhite}, {10, 16, kWhite}}},
  };
  for (TCase const& c : cases) {
    TCanvas canvas(20, 20);
    TMemoryDC& dc = canvas.DC();
    TPen pen(TColor::Black, 1, 0);
    dc.Select(pen);
    dc.MoveTo(c.Start);
    ASSERT_TRUE(c.Draw(dc)) << c.Name;
    TPoint const end = dc.GetCurrentPosition();
    EXPECT_EQ(end.x, c.End.x) << c.Name;
    EXPECT_EQ(end.y, c.End.y) << c.Name;
    ExpectPixels(canvas, c.Probes, c.Name);
  }
}

namespace {

// A right triangle, its left side open unless closed with CloseFigure.
void TrianglePath(TDC& dc, bool close) {
  dc.BeginPath();
  dc.MoveTo(2, 2);
  dc.LineTo(16, 2);
  dc.LineTo(2, 16);
  if (close) {
    dc.CloseFigure();
  }
  dc.EndPath();
}

} // namespace

TEST(TDCDrawingTest, PathsStrokeFillClipAndTurnIntoRegions) {
  struct TCase {
    char const* Name;
    std::function<void(TDC&)> Draw;
    std::vector<TProbe> Probes;
  };
  TCase const cases[] = {
      {"an open figure has no closing edge",
       [](TDC& dc) {
         TrianglePath(dc, false);
         dc.StrokePath();
       },
       {{9, 2, kBlack}, {9, 9, kBlack}, {2, 9, kWhite}}},
      {"CloseFigure adds the closing edge",
       [](TDC& dc) {
         TrianglePath(dc, true);
         dc.StrokePath();
       },
       {{9, 2, kBlack}, {9, 9, kBlack}, {2, 9, kBlack}, {5, 5, kWhite}}},
      {"StrokeAndFillPath",
       [](TDC& dc) {
         TBrush red(TColor::LtRed, -1);
         dc.Select(red);
         TrianglePath(dc, true);
         dc.StrokeAndFillPath();
         dc.RestoreBrush();
       },
       {{9, 2, kBlack}, {5, 5, RGB(255, 0, 0)}, {15, 15, kWhite}}},
      {"SelectClipPath limits later drawing to the path",
       [](TDC& dc) {
         TrianglePath(dc, true);
         dc.SelectClipPath(RGN_COPY);
         dc.FillSolidRect(TRect(0, 0, 20, 20), kBlue);
         dc.UnselectClipRgn();
       },
       {{5, 5, kBlue}, {15, 15, kWhite}, {0, 0, kWhite}}},
      // A line widened by a pen of width 5 becomes a band 5 pixels high.
      {"WidenPath",
       [](TDC& dc) {
         TPen wide(TColor::Black, 5, 0);
         dc.Select(wide);
         dc.BeginPath();
         dc.MoveTo(3, 10);
         dc.LineTo(17, 10);
         dc.EndPath();
         dc.WidenPath();
         dc.RestorePen();
         TBrush red(TColor::LtRed, -1);
         dc.Select(red);
         dc.FillPath();
         dc.RestoreBrush();
       },
       {{10, 9, RGB(255, 0, 0)}, {10, 11, RGB(255, 0, 0)}, {10, 5, kWhite}, {10, 15, kWhite}}},
  };
  for (TCase const& c : cases) {
    TCanvas canvas(20, 20);
    TPen pen(TColor::Black, 1, 0);
    canvas.DC().Select(pen);
    c.Draw(canvas.DC());
    ExpectPixels(canvas, c.Probes, c.Name);
  }

  TCanvas canvas(20, 20);
  TMemoryDC& dc = canvas.DC();
  TrianglePath(dc, true);
  TRegion region(dc.PathToRegion(), OwnHandle);
  ASSERT_NE(static_cast<HRGN>(region), nullptr);
  EXPECT_TRUE(region.Contains(TPoint(5, 5)));
  EXPECT_FALSE(region.Contains(TPoint(15, 15)));
  EXPECT_FALSE(dc.StrokePath()) << "the region used the path up";

  // A flattened curve holds only straight segments.
  dc.BeginPath();
  TPoint const curve[] = {TPoint(1, 18), TPoint(1, 1), TPoint(18, 1), TPoint(18, 18)};
  dc.PolyBezier(curve, 4);
  dc.EndPath();
  ASSERT_TRUE(dc.FlattenPath());
  int const n = ::GetPath(dc, nullptr, nullptr, 0);
  ASSERT_GT(n, 4);
  std::vector<POINT> points(static_cast<std::size_t>(n));
  std::vector<BYTE> types(static_cast<std::size_t>(n));
  ::GetPath(dc, points.data(), types.data(), n);
  for (BYTE const type : types) {
    EXPECT_NE(type & ~PT_CLOSEFIGURE, PT_BEZIERTO);
  }
  ::AbortPath(dc);
}

TEST(TDCDrawingTest, MaskedMirroredAndScrolledCopies) {
  // Source: left half red, right half blue.
  TCanvas source(8, 8);
  source.DC().FillSolidRect(TRect(0, 0, 4, 8), kRed);
  source.DC().FillSolidRect(TRect(4, 0, 8, 8), kBlue);

  {
    // Monochrome rows are 16-bit aligned: 1 bits in the left 2 columns.
    std::uint8_t const maskBits[16] = {0xC0, 0, 0xC0, 0, 0xC0, 0, 0xC0, 0,
                                       0xC0, 0, 0xC0, 0, 0xC0, 0, 0xC0, 0};
    TBitmap mask(8, 8, 1, 1, maskBits);
    TCanvas dest(8, 8);
    DWORD const copyWhereSet = MAKEROP4(SRCCOPY, 0x00AA0029); // elsewhere keep the destination
    ASSERT_TRUE(dest.DC().MaskBlt(TRect(0, 0, 8, 8), source.DC(), TPoint(0, 0), mask, TPoint(0, 0),
                                  copyWhereSet));
    ExpectPixels(dest, {{0, 4, kRed}, {1, 4, kRed}, {2, 4, kWhite}, {6, 4, kWhite}}, "MaskBlt");
  }
  {
    // Upper-left corner to the right, upper-right to the left: a mirror.
    TCanvas dest(8, 8);
    TPoint const corners[] = {TPoint(8, 0), TPoint(0, 0), TPoint(8, 8)};
    ASSERT_TRUE(dest.DC().PlgBlt(corners, source.DC(), TRect(0, 0, 8, 8)));
    ExpectPixels(dest, {{1, 4, kBlue}, {2, 1, kBlue}, {5, 6, kRed}, {6, 4, kRed}}, "PlgBlt");
  }
  {
    TCanvas dest(16, 8);
    dest.DC().PatBlt(0, 0, 4, 8, BLACKNESS);
    TRect const all(0, 0, 16, 8);
    TRect uncovered(0, 0, 0, 0);
    TRegion update;
    ASSERT_TRUE(dest.DC().ScrollDC(6, 0, all, all, &update, &uncovered));
    ExpectPixels(dest, {{6, 4, kBlack}, {9, 4, kBlack}, {10, 4, kWhite}, {5, 4, kWhite}},
                 "ScrollDC");
    EXPECT_EQ(uncovered, TRect(0, 0, 6, 8));
    EXPECT_EQ(update.GetRgnBox(), TRect(0, 0, 6, 8));
  }
}

TEST(TDCDrawingTest, DibSectionPixelsAreIndicesOfItsColourTable) {
  TDib layout(8, 4, 256);
  void* bits = nullptr;
  TScreenDC screen;
  HBITMAP const handle = screen.CreateDIBSection(layout, &bits);
  ASSERT_NE(handle, nullptr);
  ASSERT_NE(bits, nullptr);
  TBitmap section(handle, OwnHandle);
  TDibDC dc(section);

  std::vector<RGBQUAD> table(256);
  for (unsigned i = 0; i < 256; ++i) {
    auto const grey = static_cast<BYTE>(i);
    table[i] = RGBQUAD{grey, grey, grey, 0};
  }
  table[7] = RGBQUAD{0, 0, 255, 0}; // red
  EXPECT_EQ(dc.SetDIBColorTable(0, 256, table.data()), 256u);
  RGBQUAD seven{};
  ASSERT_EQ(dc.GetDIBColorTable(7, 1, &seven), 1u);
  EXPECT_EQ(seven.rgbRed, 255);
  EXPECT_EQ(seven.rgbBlue, 0);

  dc.FillSolidRect(TRect(0, 0, 8, 4), RGB(255, 255, 255));
  dc.FillSolidRect(TRect(2, 0, 4, 1), kRed);
  ::GdiFlush();
  // Bottom-up: the top row is the last of the four 8-byte scan lines.
  auto const* const pixels = static_cast<std::uint8_t const*>(bits);
  std::uint8_t const* const top = pixels + 3 * 8;
  EXPECT_EQ(top[1], 255);
  EXPECT_EQ(top[2], 7);
  EXPECT_EQ(top[3], 7);
  EXPECT_EQ(pixels[2], 255) << "the bottom row is untouched";

  TCanvas copy(8, 4);
  ASSERT_TRUE(dc.BitBltToScreen(copy.DC(), TRect(0, 0, 8, 4), TPoint(0, 0)));
  EXPECT_EQ(copy.Pixel(2, 0), kRed);
  EXPECT_EQ(copy.Pixel(2, 3), kWhite);
}

TEST(TDCDrawingTest, WorldTransformAndMiterLimitReachBothContexts) {
  TScreenDC screen;
  HDC const attribute = ::CreateCompatibleDC(screen);
  {
    TSplitDC dc(attribute);
    ::SetGraphicsMode(dc, GM_ADVANCED);
    ::SetGraphicsMode(attribute, GM_ADVANCED);
    XFORM const shift{1, 0, 0, 1, 5, 3};
    ASSERT_TRUE(dc.SetWorldTransform(shift));
    for (HDC const h : {dc.GetHDC(), attribute}) {
      XFORM now{};
      ::GetWorldTransform(h, &now);
      EXPECT_EQ(now.eDx, 5.0f);
      EXPECT_EQ(now.eDy, 3.0f);
    }
    XFORM const twice{2, 0, 0, 2, 0, 0};
    ASSERT_TRUE(dc.ModifyWorldTransform(twice, MWT_RIGHTMULTIPLY));
    for (HDC const h : {dc.GetHDC(), attribute}) {
      XFORM now{};
      ::GetWorldTransform(h, &now);
      EXPECT_EQ(now.eM11, 2.0f);
      EXPECT_EQ(now.eDx, 10.0f);
    }

    ::SetMiterLimit(attribute, 4.0f, nullptr);
    ::SetMiterLimit(dc, 9.0f, nullptr);
    float old = 0;
    ASSERT_TRUE(dc.SetMiterLimit(7.0f, &old));
    EXPECT_EQ(old, 4.0f) << "the attribute context's old limit";
    for (HDC const h : {dc.GetHDC(), attribute}) {
      float now = 0;
      ::GetMiterLimit(h, &now);
      EXPECT_EQ(now, 7.0f);
    }
    // The pooled context keeps such state (as it keeps its mapping): put it
    // back for the next user.
    XFORM const identity{1, 0, 0, 1, 0, 0};
    dc.ModifyWorldTransform(identity, MWT_IDENTITY);
    ::SetGraphicsMode(dc, GM_COMPATIBLE);
    ::SetMiterLimit(dc, 10.0f, nullptr);
  }
  ::DeleteDC(attribute);

  // Drawing goes through the transform.
  TCanvas canvas(12, 12);
  TMemoryDC& dc = canvas.DC();
  ::SetGraphicsMode(dc, GM_ADVANCED);
  XFORM const shift{1, 0, 0, 1, 6, 4};
  dc.SetWorldTransform(shift);
  TBrush red(TColor::LtRed, -1);
  dc.FillRect(TRect(0, 0, 2, 2), red);
  XFORM const identity{1, 0, 0, 1, 0, 0};
  dc.ModifyWorldTransform(identity, MWT_IDENTITY);
  ::SetGraphicsMode(dc, GM_COMPATIBLE);
  ExpectPixels(canvas, {{6, 4, kRed}, {7, 5, kRed}, {0, 0, kWhite}, {8, 6, kWhite}},
               "world transform");
}

namespace {

int CountObject(void*, LPARAM data) {
  auto& left = *reinterpret_cast<int*>(data);
  return --left > 0 ? 1 : 0;
}

struct TFontSearch {
  std::string Face;
  int Calls = 0;
  bool Found = false;
};

int FindFace(LOGFONTA const& font, TEXTMETRICA const&, DWORD, LPARAM data) {
  auto& search = *reinterpret_cast<TFontSearch*>(data);
  ++search.Calls;
  if (search.Face == font.lfFaceName) {
    search.Found = true;
    return 0;
  }
  return 1;
}

int FailingFontVisit(LOGFONTA const&, TEXTMETRICA const&, DWORD, LPARAM calls) {
  ++*reinterpret_cast<int*>(calls);
  throw std::runtime_error("the font visit failed");
}

int FailingObjectVisit(void*, LPARAM calls) {
  ++*reinterpret_cast<int*>(calls);
  throw std::runtime_error("the object visit failed");
}

// The failure of one visit crossed no system frame: it stops the visits and
// comes out of the enumeration, once, as the library's exception with its
// text.
template <class Enumerate> void ExpectOneFailureOut(Enumerate enumerate, char const* text) {
  int calls = 0;
  try {
    enumerate(reinterpret_cast<LPARAM>(&calls));
    ADD_FAILURE() << "no failure came out";
  } catch (TException& failure) {
    EXPECT_STREQ(failure.GetText(), text);
  }
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(HasPendingException());
}

} // namespace

TEST(TDCDrawingTest, AFailingVisitStopsTheEnumerationAndComesOutOnce) {
  TScreenDC screen;
  TSplitDC dc(screen);
  ExpectOneFailureOut([&](LPARAM calls) { dc.EnumFontFamiliesA(nullptr, FailingFontVisit, calls); },
                      "the font visit failed");
  ExpectOneFailureOut([&](LPARAM calls) { dc.EnumFontsA(nullptr, FailingFontVisit, calls); },
                      "the font visit failed");
  TCanvas canvas(4, 4);
  ExpectOneFailureOut(
      [&](LPARAM calls) { canvas.DC().EnumObjects(OBJ_PEN, FailingObjectVisit, calls); },
      "the object visit failed");
}

TEST(TDCDrawingTest, BoundsAndObjectEnumerationOfTheOutputContext) {
  TCanvas canvas(20, 20);
  TMemoryDC& dc = canvas.DC();
  dc.SetBoundsRect(TRect(0, 0, 0, 0), DCB_ENABLE | DCB_RESET);
  dc.Rectangle(3, 4, 9, 11);
  TRect bounds(0, 0, 0, 0);
  EXPECT_EQ(dc.GetBoundsRect(bounds, DCB_RESET), static_cast<unsigned>(DCB_SET));
  EXPECT_EQ(bounds, TRect(3, 4, 9, 11));
  EXPECT_EQ(dc.GetBoundsRect(bounds, 0), static_cast<unsigned>(DCB_RESET)) << "reset";
  dc.SetBoundsRect(TRect(0, 0, 0, 0), DCB_DISABLE);

  // The enumeration answers the callback's last answer: it stops at the
  // third pen.
  int left = 3;
  EXPECT_EQ(dc.EnumObjects(OBJ_PEN, CountObject, reinterpret_cast<LPARAM>(&left)), 0);
  EXPECT_EQ(left, 0);

  // A true-colour context has no system palette to give.
  ASSERT_EQ(dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE, 0);
  PALETTEENTRY entries[16]{};
  EXPECT_EQ(dc.GetSystemPaletteEntries(0, 16, entries), 0u);
}

TEST(TDCDrawingTest, FontQueriesReadTheAttributeContext) {
  // The attribute context holds a large TrueType face; the output context
  // keeps its small default font, so every answer shows where it was read.
  TScreenDC screen;
  HDC const attribute = ::CreateCompatibleDC(screen);
  TFont tahoma("Tahoma", -40);
  HGDIOBJ const old = ::SelectObject(attribute, tahoma);
  {
    TSplitDC dc(attribute);
    TEXTMETRICA own{};
    ::GetTextMetricsA(dc, &own);
    TEXTMETRICA large{};
    ASSERT_TRUE(dc.GetTextMetricsA(large));
    ASSERT_GT(large.tmHeight, own.tmHeight);

    unsigned const size = dc.GetOutlineTextMetricsA(0, nullptr);
    ASSERT_GE(size, sizeof(OUTLINETEXTMETRICA));
    std::vector<char> buffer(size);
    auto* const outline = reinterpret_cast<OUTLINETEXTMETRICA*>(buffer.data());
    ASSERT_EQ(dc.GetOutlineTextMetricsA(size, outline), size);
    EXPECT_EQ(outline->otmTextMetrics.tmHeight, large.tmHeight);

    ABC abc{};
    int width = 0;
    ASSERT_TRUE(dc.GetCharABCWidthsA('W', 'W', &abc));
    ASSERT_TRUE(dc.GetCharWidthA('W', 'W', &width));
    EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, width);
    GLYPHMETRICS glyph{};
    MAT2 const identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    ASSERT_NE(dc.GetGlyphOutlineA('W', GGO_METRICS, glyph, 0, nullptr, identity), GDI_ERROR);
    EXPECT_EQ(glyph.gmCellIncX, width);
    EXPECT_GT(static_cast<int>(glyph.gmBlackBoxY), own.tmHeight);

    // The font file itself: a TrueType file opens with version 1.0.
    DWORD const fileSize = dc.GetFontData(0, 0, nullptr, 0);
    ASSERT_NE(fileSize, GDI_ERROR);
    ASSERT_GT(fileSize, 12u);
    std::uint8_t version[4]{};
    ASSERT_EQ(dc.GetFontData(0, 0, version, 4), 4u);
    EXPECT_EQ(std::memcmp(version, "\0\1\0\0", 4), 0);

    DWORD const pairs = dc.GetKerningPairsA(0, nullptr);
    std::vector<KERNINGPAIR> kerning(pairs + 1);
    EXPECT_EQ(dc.GetKerningPairsA(pairs + 1, kerning.data()), pairs);

    TFontSearch family{"Tahoma"};
    EXPECT_EQ(dc.EnumFontFamiliesA(nullptr, FindFace, reinterpret_cast<LPARAM>(&family)), 0);
    EXPECT_TRUE(family.Found);
    TFontSearch face{"Tahoma"};
    dc.EnumFontsA("Tahoma", FindFace, reinterpret_cast<LPARAM>(&face));
    EXPECT_TRUE(face.Found);
    TFontSearch none{"No Such Face"};
    dc.EnumFontsA("No Such Face", FindFace, reinterpret_cast<LPARAM>(&none));
    EXPECT_EQ(none.Calls, 0);
  }
  ::SelectObject(attribute, old);
  ::DeleteDC(attribute);
}

TEST(TDCDrawingTest, DCOriginIsTheClientAreaOnTheScreen) {
  HWND const window = ::CreateWindowA("STATIC", "", WS_POPUP | WS_VISIBLE, 40, 30, 60, 50, nullptr,
                                      nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  {
    TClientDC dc(window);
    POINT expected{0, 0};
    ::ClientToScreen(window, &expected);
    TPoint origin(-1, -1);
    ASSERT_TRUE(dc.GetDCOrg(origin));
    EXPECT_EQ(origin.x, expected.x);
    EXPECT_EQ(origin.y, expected.y);
  }
  ::DestroyWindow(window);
  TCanvas canvas(4, 4);
  TPoint origin(-1, -1);
  ASSERT_TRUE(canvas.DC().GetDCOrg(origin));
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
}

TEST(TDCDrawingTest, IconsAndCursorsDrawAtAGivenSize) {
  TIcon quarters(GraphicsTest::TestResources(), TResId(100));
  TCursor cross(GraphicsTest::TestResources(), TResId(500));
  ASSERT_NE(static_cast<HICON>(quarters), nullptr);
  ASSERT_NE(static_cast<HCURSOR>(cross), nullptr);

  // The 32 x 32 icon (red, green, blue and cyan quarters in a black frame)
  // halved at (2, 2).
  TCanvas canvas(40, 40);
  ASSERT_TRUE(canvas.DC().DrawIcon(TPoint(2, 2), quarters, TSize(16, 16)));
  ExpectPixels(canvas,
               {{2, 2, kBlack},
                {6, 6, kRed},
                {14, 6, RGB(0, 255, 0)},
                {6, 14, kBlue},
                {14, 14, RGB(0, 255, 255)},
                {20, 20, kWhite}},
               "icon at 16");

  // The cross cursor: black diagonals, transparent elsewhere.
  TCanvas cursors(40, 40);
  ASSERT_TRUE(cursors.DC().DrawCursor(TPoint(0, 0), cross, TSize(16, 16)));
  ASSERT_TRUE(cursors.DC().DrawCursor(TPoint(8, 8), cross));
  ExpectPixels(
      cursors,
      {{1, 1, kBlack}, {8, 1, kWhite}, {14, 1, kBlack}, {38, 38, kBlack}, {20, 12, kWhite}},
      "cursors");
}
