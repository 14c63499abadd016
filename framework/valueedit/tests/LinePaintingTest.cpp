/*
 * Checks the layout, drawing and hit testing of a line made of text, spaces, bitmaps and icons.
 * Elements come from Create() and are added from left to right; ComputeSize() or DrawLine() then
 * places them, and the tests compare the rectangles and the caret column with widths that GDI
 * measures for the same font. Colours are read back as single pixels of a canvas. The colour count
 * and the background slots outlive a painting, so a test that sets one resets it.
 */
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TIcon.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/valueedit/TLinePainting.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using WString = TString<unsigned short>;

// Measuring with GDI itself keeps the expected widths right for whatever font the system picks.
// The old font is selected again before the context goes.
TSize TextExtent(TFont const& font, char const* text) {
  TScreenDC screen;
  HGDIOBJ const old = ::SelectObject(screen, static_cast<HFONT>(font));
  SIZE size{};
  ::GetTextExtentPoint32A(screen, text, static_cast<int>(std::strlen(text)), &size);
  ::SelectObject(screen, old);
  return TSize(size.cx, size.cy);
}

TEXTMETRICA Metrics(TFont const& font) {
  TScreenDC screen;
  HGDIOBJ const old = ::SelectObject(screen, static_cast<HFONT>(font));
  TEXTMETRICA tm{};
  ::GetTextMetricsA(screen, &tm);
  ::SelectObject(screen, old);
  return tm;
}

using GraphicsTest::TCanvas;

TEST(LinePaintingTest, TwoFontsShareOneBaselineAndTheLineIsAscentPlusDescent) {
  TFont const& small = GetFont(FontGui);
  TFont large("Arial", 30);
  TLinePainting painting(false);
  // The width -1 lets an element take the width of its text, as the sum checked below shows.
  TTextElement* const a =
      TTextElement::Create(WString("ab"), small, TColor::Transparent, TColor::Black, -1, PosBottom);
  TTextElement* const b =
      TTextElement::Create(WString("CD"), large, TColor::Transparent, TColor::Black, -1, PosBottom);
  painting.Add(a);
  painting.Add(b);
  TCanvas canvas(200, 60);
  TSize const size =
      painting.DrawLine(canvas.DC(), TRect(0, 0, 200, 60), 5, TColor::White, BkgndNone, 0);
  TEXTMETRICA const ms = Metrics(small);
  TEXTMETRICA const ml = Metrics(large);
  // The two maxima are taken separately because they may come from different fonts: 20 + 4 and 18
  // + 7 would need a line of 27, higher than either font.
  int const ascent = std::max(ms.tmHeight - ms.tmDescent, ml.tmHeight - ml.tmDescent);
  int const descent = std::max(ms.tmDescent, ml.tmDescent);
  EXPECT_EQ(size.cy, ascent + descent);
  EXPECT_EQ(size.cx, TextExtent(small, "ab").cx + TextExtent(large, "CD").cx);
  // Bottom minus descent is the baseline, which must be equal although the cells differ in height.
  EXPECT_EQ(a->Rect.bottom - a->Descent, b->Rect.bottom - b->Descent);
  EXPECT_EQ(a->Rect.left, 5);
  EXPECT_EQ(b->Rect.left, a->Rect.right);
  // The line is centred vertically.
  EXPECT_EQ(b->Rect.top, (60 - size.cy) / 2);
}

TEST(LinePaintingTest, AFixedWidthCellAlignsItsTextRightOrCentred) {
  TFont const& font = GetFont(FontGui);
  int const text = TextExtent(font, "12").cx;
  // Alignment shows only when the cell has room to spare, so a wider text ends the test here.
  ASSERT_LT(text, 30);
  TLinePainting painting(false);
  TTextElement* const right =
      TTextElement::Create(WString("12"), font, TColor::Transparent, TColor::Black, 30,
                           static_cast<EAbsolutePosition>(PosBottom | PosRight));
  TTextElement* const centred =
      TTextElement::Create(WString("12"), font, TColor::Transparent, TColor::Black, 30,
                           static_cast<EAbsolutePosition>(PosBottom | PosHCentre));
  painting.Add(right);
  painting.Add(centred);
  painting.SetCaretPosition(right, 0);
  TSize const size = painting.ComputeSize(10);
  // Two cells of 30; the start at 10 is not part of the width. The rectangles stay whole cells, 10
  // to 40 and 40 to 70, and AdjustLeftPosition() gives the place of the text inside them.
  EXPECT_EQ(size.cx, 60);
  EXPECT_EQ(right->AdjustLeftPosition(right->Rect.left), 10 + 30 - text);
  EXPECT_EQ(centred->AdjustLeftPosition(centred->Rect.left), 40 + (30 - text) / 2);
  // The caret before the first character sits where the text starts.
  EXPECT_EQ(painting.GetCaretX(), 10 + 30 - text);
}

TEST(LinePaintingTest, TheValueBarFillsTheRatioRoundedUpInTheDisplaysColour) {
  TLinePainting painting(true);
  TCanvas canvas(101, 20);
  // The bar covers 101 * 0.5 = 50.5 pixels, rounded up to 51: columns 0 to 50 are coloured, and 51
  // is the first of the background.
  painting.DrawLine(canvas.DC(), TRect(0, 0, 101, 20), 2, TColor::White, BkgndNone, 0.5f);
  // 24 bits: light violet.
  EXPECT_EQ(canvas.Pixel(0, 10), RGB(231, 212, 255));
  EXPECT_EQ(canvas.Pixel(50, 10), RGB(231, 212, 255));
  EXPECT_EQ(canvas.Pixel(51, 10), RGB(255, 255, 255));
  // Displays of 256 colours or fewer: light cyan.
  SetLinePaintingColorCountForTest(256);
  painting.DrawLine(canvas.DC(), TRect(0, 0, 101, 20), 2, TColor::White, BkgndNone, 0.5f);
  // 0 ends the override, which would otherwise last beyond this painting; the bar drawn below is
  // violet again.
  SetLinePaintingColorCountForTest(0);
  EXPECT_EQ(canvas.Pixel(50, 10), RGB(0, 255, 255));
  // At or below 0 no bar; at 1 or more no background.
  painting.DrawLine(canvas.DC(), TRect(0, 0, 101, 20), 2, TColor::White, BkgndNone, 0);
  EXPECT_EQ(canvas.Pixel(0, 10), RGB(255, 255, 255));
  // A ratio above 1 fills the full width, up to the last column 100.
  painting.DrawLine(canvas.DC(), TRect(0, 0, 101, 20), 2, TColor::White, BkgndNone, 1.5f);
  EXPECT_EQ(canvas.Pixel(100, 10), RGB(231, 212, 255));
  // Without the bar option the ratio shows nothing.
  TLinePainting plain(false);
  plain.DrawLine(canvas.DC(), TRect(0, 0, 101, 20), 2, TColor::White, BkgndNone, 0.5f);
  EXPECT_EQ(canvas.Pixel(0, 10), RGB(255, 255, 255));
}

TEST(LinePaintingTest, ABackgroundBitmapTakesThePlaceOfTheColourBesideTheBar) {
  // The grey bitmap of the test program's resources, tiled from the
  // context's origin: column 1 of each 16-pixel tile is white at grey 0.
  SetBackgroundBitmap(400, BkgndSlot3, 0, true);
  TLinePainting painting(true);
  TCanvas canvas(101, 20);
  TColor const colour(RGB(10, 20, 30));
  painting.DrawLine(canvas.DC(), TRect(0, 0, 101, 20), 2, colour, BkgndSlot3, 0.5f);
  // Column 49 is 3 * 16 + 1, white in the bitmap but covered by the bar, which ends at column 50.
  // Column 65 is 4 * 16 + 1, beyond the bar, so the bitmap shows there.
  EXPECT_EQ(canvas.Pixel(49, 10), RGB(231, 212, 255));
  EXPECT_EQ(canvas.Pixel(65, 10), RGB(255, 255, 255));
  // An empty slot falls back on the colour.
  SetBackgroundBitmap(0, BkgndSlot3, 0);
  painting.DrawLine(canvas.DC(), TRect(0, 0, 101, 20), 2, colour, BkgndSlot3, 0.5f);
  EXPECT_EQ(canvas.Pixel(65, 10), RGB(10, 20, 30));
}

TEST(LinePaintingTest, AnEmptyPaintingDrawsTheBackgroundAndIsNoWidth) {
  TLinePainting painting(false);
  TCanvas canvas(40, 20);
  // The start at 2 does not count as width, and the background is filled even with no element to
  // draw.
  TSize const size =
      painting.DrawLine(canvas.DC(), TRect(0, 0, 40, 20), 2, TColor(RGB(10, 20, 30)), BkgndNone, 0);
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(canvas.Pixel(20, 10), RGB(10, 20, 30));
  EXPECT_TRUE(painting.IsEmpty());
}

TEST(LinePaintingTest, TextAndCaretAreDrawnWhereTheLayoutPutThem) {
  TFont const& font = GetFont(FontGui);
  TLinePainting painting(false);
  TTextElement* const e = TTextElement::Create(WString("WW"), font, TColor(RGB(0, 0, 255)),
                                               TColor::White, -1, PosBottom);
  painting.Add(e);
  // Index 1 puts the caret between the two letters, at 3 plus the width of one W.
  painting.SetCaretPosition(e, 1);
  TCanvas canvas(80, 24);
  painting.DrawLine(canvas.DC(), TRect(0, 0, 80, 24), 3, TColor::White, BkgndNone, 0);
  // An opaque run fills its cell; the caret column inverts it.
  int const caret = 3 + TextExtent(font, "W").cx;
  EXPECT_EQ(painting.GetCaretX(), caret);
  EXPECT_EQ(canvas.Pixel(e->Rect.left, e->Rect.top), RGB(0, 0, 255));
  // Inverting the blue (0, 0, 255) gives (255, 255, 0).
  EXPECT_EQ(canvas.Pixel(caret, e->Rect.top), RGB(255, 255, 0));
  EXPECT_EQ(canvas.Pixel(e->Rect.right + 2, 12), RGB(255, 255, 255));
  painting.CaretVisibility() = false;
  // Drawn over the same canvas, so the run must fill its cell again to remove the yellow caret
  // column.
  painting.DrawLine(canvas.DC(), TRect(0, 0, 80, 24), 3, TColor::White, BkgndNone, 0);
  EXPECT_EQ(canvas.Pixel(caret, e->Rect.top), RGB(0, 0, 255));
}

TEST(LinePaintingTest, AHitTestFindsTheElementAndTheNearestCharacter) {
  TFont const& font = GetFont(FontGui);
  TLinePainting painting(false);
  TTextElement* const first =
      TTextElement::Create(WString("ab"), font, TColor::Transparent, TColor::Black, -1, PosBottom);
  TTextElement* const second =
      TTextElement::Create(WString("MM"), font, TColor::Transparent, TColor::Black, -1, PosBottom);
  painting.Add(first);
  painting.Add(second);
  TScreenDC dc;
  TRect const rect(0, 0, 200, 20);
  int const x = 4;
  int const a = TextExtent(font, "a").cx;
  int const ab = TextExtent(font, "ab").cx;
  int const m = TextExtent(font, "M").cx;
  // A value that is no character index, so the 0 expected below must have been written by the
  // call.
  int index = -5;
  // Nothing was drawn or measured before this: FindAt() gets the context, the rectangle and the
  // start column and works out the cells from them.
  EXPECT_EQ(painting.FindAt(dc, TPoint(x + 1, 10), rect, x, &index, true), first);
  EXPECT_EQ(index, 0);
  // The right half of the first M: with nearest the next index.
  TPoint const rightHalf(x + ab + m - 1, 10);
  // The point is on the last pixel of the first M. The nearest gap is the one behind that letter,
  // index 1; without nearest the letter hit counts, index 0.
  EXPECT_EQ(painting.FindAt(dc, rightHalf, rect, x, &index, true), second);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(painting.FindAt(dc, rightHalf, rect, x, &index, false), second);
  EXPECT_EQ(index, 0);
  // One pixel past the a lies in the b, the character with index 1.
  EXPECT_EQ(painting.FindAt(dc, TPoint(x + a + 1, 10), rect, x, &index, false), first);
  EXPECT_EQ(index, 1);
  // Right of the last element, or outside the rectangle: nothing.
  EXPECT_EQ(painting.FindAt(dc, TPoint(x + ab + 2 * m + 3, 10), rect, x, &index, true), nullptr);
  EXPECT_EQ(painting.FindAt(dc, TPoint(x + 1, 30), rect, x, &index, true), nullptr);
}

TEST(LinePaintingTest, SpacesBitmapsAndIconsTakeTheirWidthsAndGaps) {
  TLinePainting painting(false);
  HDC const screen = ::GetDC(nullptr);
  // This bitmap belongs to the test, so TBitmap deletes it. The icon below is a shared system
  // icon, which must not be destroyed, hence NoAutoDelete.
  TBitmap bitmap(::CreateCompatibleBitmap(screen, 12, 8), AutoDelete);
  ::ReleaseDC(nullptr, screen);
  TIcon icon(::LoadIconA(nullptr, IDI_APPLICATION), NoAutoDelete);
  // The gaps 2 and 3 add to the 12 pixels of the bitmap, so the element is 17 wide and the icon
  // starts at 7 + 17 = 24.
  TBitmapElement* const b =
      TBitmapElement::Create(bitmap, 2, 3, static_cast<EAbsolutePosition>(PosVCentre));
  TIconElement* const i =
      TIconElement::Create(icon, 1, 1, static_cast<EAbsolutePosition>(PosVCentre));
  painting.AddSpace(7);
  painting.Add(b);
  painting.Add(i);
  TSize const size = painting.ComputeSize(0);
  EXPECT_EQ(b->Rect.left, 7);
  EXPECT_EQ(b->Rect.Width(), 12 + 2 + 3);
  EXPECT_EQ(i->Rect.left, 7 + 17);
  EXPECT_EQ(i->Rect.Width(), icon.GetWidth() + 2);
  EXPECT_EQ(size.cx, 7 + 17 + icon.GetWidth() + 2);
  int count = 0;
  // The lambda captures nothing and reaches the counter through the void pointer. The space is an
  // element as well, which makes three.
  painting.ForEachElement(
      [](TLineElement*, void* n) {
        ++*static_cast<int*>(n);
        return true;
      },
      &count);
  EXPECT_EQ(count, 3);
  painting.Clear();
  EXPECT_TRUE(painting.IsEmpty());
  EXPECT_EQ(painting.GetElementWithCaret(), nullptr);
}

} // namespace
