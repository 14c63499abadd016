// Text styles and track lists drawn into memory bitmaps in MM_HIMETRIC with
// the Liberation faces standing in for Arial, their ink read back in label
// units.
#include "program/label/LabelTextDrawing.h"
#include "program/label/LabelTextLayout.h"
#include "program/label/TLabelTextStyle.h"

#include "framework/docview/TDocManager.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "program/label/TUserVariableSet.h"
#include "program/label/tests/LabelTextCanvas.h"
#include "program/label/tests/LabelTextTestData.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using TText = TString<unsigned short>;

using LabelTextTest::FiveTracks;

// Draws styles and track lists into off-screen bitmaps and checks where their ink lands, by edges,
// pixel counts and rows instead of comparing whole images. A test builds a style with Style(),
// draws it through a TDC on a THimetricCanvas with the settings from Target(), then asks the
// canvas for the ink in label units. These are hundredths of a millimetre with y growing upwards,
// so places on the label have negative y and a rectangle's top is greater than its bottom. Each
// drawing gets a fresh canvas, since ink left by an earlier one would be counted as well.
class LabelTextDrawing : public LabelTextTest::TEnglishTest {
protected:
  // Lends the fixture's one buffer to the drawing code together with its size. The array lives as
  // long as the running test, so a target stays usable for the whole draw call.
  TTextDrawTarget Target(THimetricCanvas const& canvas, float scale = 1.0f) {
    return TTextDrawTarget{scale, canvas.UnitsPerPixel(), Buffer, sizeof Buffer};
  }
  static TLabelTextStyle Style(char const* text, int horizontal, int vertical) {
    TLabelTextStyle style;
    style.SourceText = text;
    // Draw() works from ShownText, which evaluating the variables would normally fill. The tests
    // skip that step, so both texts are set here.
    style.ShownText = text;
    style.HorizontalJustification = horizontal;
    style.VerticalJustification = vertical;
    // Font heights scale by 16 label units, so 40 gives 640 units, or 6.4 mm.
    style.Font.lfHeight = 40;
    return style;
  }

  char Buffer[4000];
};

// The box of the style tests: 80 by 40 mm with the default margin of 0.5 mm.
TRect const kBox(0, 0, 8000, -4000);
// kBox drawn in by the margin of 50 units on each side. With y negative the top goes down from 0
// to -50 and the bottom up from -4000 to -3950.
TRect const kText(50, -50, 7950, -3950);

TEST_F(LabelTextDrawing, ArialIsMeasuredWithTheMetricsOfLiberationSans) {
  THimetricCanvas canvas(64, 64);
  TDC dc(canvas.GetHDC());
  LOGFONTA record;
  // Zero in the fields not set below leaves the choice to GDI, for instance the natural character
  // width for the height.
  std::memset(&record, 0, sizeof record);
  // An em of 100 mm, so that rounding to pixels stays under 0.1 %.
  record.lfHeight = -10000;
  std::strcpy(record.lfFaceName, "Arial");
  TFont const font(&record);
  dc.Select(font);
  // Arial's advance widths per 1000 of the em: "M" 833, "i" 222. Wine names
  // a replaced face by the name asked for, so the widths tell the faces apart
  // (Wine's own fallback, Tahoma, has 843 and 229).
  TSize const m = dc.GetTextExtent("MMMMMMMMMM");
  TSize const i = dc.GetTextExtent("iiiiiiiiii");
  // The font is declared after dc and so destroyed before it; it must be out of the device context
  // by then, because GDI does not allow a selected font to be deleted.
  dc.RestoreFont();
  // Ten letters on an em of 10000 units give 10 * 10000 * 833 / 1000 = 83300. Tahoma would give
  // 84300 here and 22900 for the "i", both outside the tolerance of 300.
  EXPECT_NEAR(m.cx, 83300, 300);
  EXPECT_NEAR(i.cx, 22200, 300);
}

TEST_F(LabelTextDrawing, JustificationsPutTheTextAtTheirEdgesOfTheMargin) {
  struct TCase {
    int Horizontal, Vertical;
  } const cases[] = {
      {kJustifyLeft, kJustifyTop},      {kJustifyCentre, kJustifyTop},
      {kJustifyRight, kJustifyTop},     {kJustifyLeft, kJustifyMiddle},
      {kJustifyCentre, kJustifyMiddle}, {kJustifyRight, kJustifyMiddle},
      {kJustifyLeft, kJustifyBottom},   {kJustifyCentre, kJustifyBottom},
      {kJustifyRight, kJustifyBottom},
  };
  for (TCase const& c : cases) {
    THimetricCanvas canvas(320, 160);
    TDC dc(canvas.GetHDC());
    TLabelTextStyle const style = Style("HHHH", c.Horizontal, c.Vertical);
    ASSERT_TRUE(style.Draw(dc, kBox, Target(canvas)));
    TRect ink;
    ASSERT_TRUE(canvas.InkBounds(&ink)) << c.Horizontal << " " << c.Vertical;
    std::string const label = std::to_string(c.Horizontal) + " " + std::to_string(c.Vertical) +
                              ": ink " + std::to_string(ink.left) + ", " + std::to_string(ink.top) +
                              ", " + std::to_string(ink.right) + ", " + std::to_string(ink.bottom);
    // Side bearings and the space above capitals stay under 2.5 mm.
    switch (c.Horizontal) {
    case kJustifyLeft:
      EXPECT_NEAR(ink.left, kText.left, 250) << label;
      break;
    case kJustifyCentre:
      // The middle of the text area is (50 + 7950) / 2 = 4000. Side bearings nearly cancel out
      // here, so the tolerance is smaller than at the edges.
      EXPECT_NEAR((ink.left + ink.right) / 2, (kText.left + kText.right) / 2, 100) << label;
      break;
    default:
      EXPECT_NEAR(ink.right, kText.right, 250) << label;
    }
    switch (c.Vertical) {
    case kJustifyTop:
      EXPECT_NEAR(ink.top, kText.top, 250) << label;
      break;
    case kJustifyMiddle:
      // The middle is (-50 - 3950) / 2 = -2000. It is the line's cell that gets centred, and
      // capitals do not fill it evenly, hence more tolerance than across.
      EXPECT_NEAR((ink.top + ink.bottom) / 2, (kText.top + kText.bottom) / 2, 150) << label;
      break;
    default:
      EXPECT_NEAR(ink.bottom, kText.bottom, 250) << label;
    }
  }
}

TEST_F(LabelTextDrawing, AnEmptyShownTextDrawsNothing) {
  THimetricCanvas canvas(320, 160);
  TDC dc(canvas.GetHDC());
  TLabelTextStyle style = Style("", kJustifyLeft, kJustifyTop);
  // A source text is still present, so a Draw() that fell back to it instead of the empty
  // ShownText would leave ink and fail the test.
  style.SourceText = "%Missing%";
  EXPECT_FALSE(style.Draw(dc, kBox, Target(canvas)));
  TRect ink;
  EXPECT_FALSE(canvas.InkBounds(&ink));
}

TEST_F(LabelTextDrawing, ALeftSingleLineTextWithLeaderDotsToTheRightMargin) {
  struct TCase {
    bool WordWrap;
    int Horizontal;
    bool Dotted;
  } const cases[] = {
      {false, kJustifyLeft, true},
      {true, kJustifyLeft, false},
      {false, kJustifyCentre, false},
  };
  for (TCase const& c : cases) {
    // Each style is drawn twice, first without the leader to learn where the letters end and then
    // with it, so that the dots can be told from the text.
    TLabelTextStyle style = Style("AB", c.Horizontal, kJustifyTop);
    style.WordWrap = c.WordWrap;
    THimetricCanvas plain(320, 160);
    TDC plainDc(plain.GetHDC());
    ASSERT_TRUE(style.Draw(plainDc, kBox, Target(plain)));
    TRect text;
    ASSERT_TRUE(plain.InkBounds(&text));

    style.DottedLeader = true;
    THimetricCanvas canvas(320, 160);
    TDC dc(canvas.GetHDC());
    ASSERT_TRUE(style.Draw(dc, kBox, Target(canvas)));
    int const upp = canvas.UnitsPerPixel();
    // Starts one pixel past the last inked column of the plain text, so no letter is counted as a
    // dot.
    TRect const right(text.right + upp, 0, 8000, -4000);
    if (!c.Dotted) {
      // An equal count of ink means the leader flag had no effect: only left-justified text
      // without word wrap gets dots.
      EXPECT_EQ(canvas.CountInk(kBox), plain.CountInk(kBox)) << c.WordWrap << " " << c.Horizontal;
      continue;
    }
    // Right of the text up to the right margin: a dotted line one pixel
    // high, about every other pixel inked, nothing beyond the margin.
    int const pixels = (kText.right - right.left) / upp;
    int const dots = canvas.CountInk(right);
    EXPECT_GT(dots, pixels / 4);
    EXPECT_LT(dots, pixels);
    TRect line;
    ASSERT_TRUE(canvas.InkBounds(right, &line));
    // Since y grows upwards, top minus bottom is the height. Two pixels are allowed for a line one
    // pixel high.
    EXPECT_LE(line.top - line.bottom, 2 * upp);
    EXPECT_NEAR(line.left, text.right + 2 * upp, 3 * upp);
    EXPECT_NEAR(line.right, kText.right, 2 * upp);
    // A smaller y is lower on the label, so the dots must lie at or below the lowest ink of the
    // letters.
    EXPECT_LE(line.bottom, text.bottom);
  }
}

TEST_F(LabelTextDrawing, WrappedTextsBreakAtWordsInsideTheMargin) {
  THimetricCanvas canvas(320, 160);
  TDC dc(canvas.GetHDC());
  // Style() does not touch WordWrap, so this test also relies on a new style having it switched
  // on.
  TLabelTextStyle style = Style("Wrapped words break here", kJustifyLeft, kJustifyTop);
  ASSERT_TRUE(style.Draw(dc, TRect(0, 0, 3000, -4000), Target(canvas)));
  TRect ink;
  ASSERT_TRUE(canvas.InkBounds(&ink));
  // The box is 3000 wide and the margin takes 50 off its right side.
  EXPECT_LE(ink.right, 2950);
  // More than one line of the 6.4 mm font.
  EXPECT_GT(ink.top - ink.bottom, 1000);
}

TEST_F(LabelTextDrawing, UprightTextsStandInsideTheirBoxByTheirJustifications) {
  // Upright text reads downwards in this mapping: written at (x, y), its cell
  // covers x - cy to x and y - cx to y, so left and top start at
  // (t.left + cy, t.top).
  TRect const box(2000, -2000, 6000, -8000);
  // The box less the margin of 50, the area in which the justifications work.
  TRect const t(2050, -2050, 5950, -7950);
  struct TCase {
    int Horizontal, Vertical;
  } const cases[] = {
      {kJustifyLeft, kJustifyTop},
      {kJustifyRight, kJustifyBottom},
      {kJustifyLeft, kJustifyBottom},
      {kJustifyRight, kJustifyTop},
  };
  for (TCase const& c : cases) {
    THimetricCanvas canvas(320, 320);
    TDC dc(canvas.GetHDC());
    TLabelTextStyle style = Style("HHHH", c.Horizontal, c.Vertical);
    style.Angle = kUprightAngle;
    LOGFONTA const record = style.MakeFont(1.0f, true);
    TFont const font(&record);
    dc.Select(font);
    TSize const extent = dc.GetTextExtent("HHHH");
    dc.RestoreFont();
    // The expected place comes from the same function and the same font measurements as the layout
    // uses, so the test checks that the drawn ink agrees with the computed origin.
    TPoint const origin = RotatedTextOrigin(t, extent, kUprightAngle, c.Horizontal, c.Vertical);
    if (c.Horizontal == kJustifyLeft && c.Vertical == kJustifyTop) {
      EXPECT_EQ(origin, TPoint(t.left + extent.cy, t.top));
    }
    // With an extent of 1800 by 640 at left and top, the origin is (2050 + 640, -2050) = (2690,
    // -2050) and the cell runs from 2050 to 2690 across and from -2050 down to -3850.
    TRect const cell(origin.x - extent.cy, origin.y, origin.x, origin.y - extent.cx);

    ASSERT_TRUE(style.Draw(dc, box, Target(canvas)));
    TRect ink;
    ASSERT_TRUE(canvas.InkBounds(&ink));
    std::string const label = std::to_string(c.Horizontal) + " " + std::to_string(c.Vertical) +
                              ": ink " + std::to_string(ink.left) + ", " + std::to_string(ink.top) +
                              ", " + std::to_string(ink.right) + ", " + std::to_string(ink.bottom);
    int const upp = canvas.UnitsPerPixel();
    // One pixel of slack on every side, because ink is read back in whole pixels. The checks
    // against t that follow also catch a cell that was itself computed outside the margin.
    EXPECT_GE(ink.left, cell.left - upp) << label;
    EXPECT_LE(ink.right, cell.right + upp) << label;
    EXPECT_LE(ink.top, cell.top + upp) << label;
    EXPECT_GE(ink.bottom, cell.bottom - upp) << label;
    EXPECT_GE(ink.left, t.left - upp) << label;
    EXPECT_LE(ink.right, t.right + upp) << label;
    EXPECT_LE(ink.top, t.top + upp) << label;
    EXPECT_GE(ink.bottom, t.bottom - upp) << label;
  }
}

// The rows of ink from top to bottom: runs of pixel rows with ink.
std::vector<std::pair<int, int>> InkRows(THimetricCanvas const& canvas, int width, int height) {
  std::vector<std::pair<int, int>> rows;
  bool inRow = false;
  for (int y = 0; y < height; ++y) {
    bool ink = false;
    // One inked pixel settles the row, so the scan stops there.
    for (int x = 0; x < width && !ink; ++x) {
      ink = canvas.IsInk(x, y);
    }
    if (ink && !inRow) {
      // A run opens with the same first and last row, and the last one then moves on while ink
      // continues: ink in rows 3, 4 and 7 gives (3, 4) and (7, 7). Text lines without a blank
      // pixel row between them would merge into one run.
      rows.push_back(std::make_pair(y, y));
    }
    if (ink) {
      rows.back().second = y;
    }
    inRow = ink;
  }
  return rows;
}

TEST_F(LabelTextDrawing, ATrackListOfTracksThreeToNinetyNineOnFiveTracksDrawsThreeRows) {
  TUserVariableSet const set = FiveTracks();
  TLabelTextStyle line = Style("", kJustifyLeft, kJustifyTop);
  line.Font.lfHeight = 20;
  TLabelTextStyle extra = line;
  struct TCase {
    int First;
    std::size_t Rows;
  } const cases[] = {{3, 3}, {1, 5}, {5, 1}, {6, 0}};
  // The last track asked for is 99 but the set has 5, so the rows run from First to 5: 5 - 3 + 1 =
  // 3 rows, and none from 6 on.
  for (TCase const& c : cases) {
    THimetricCanvas canvas(320, 200);
    TDC dc(canvas.GetHDC());
    TTrackListDrawing const list{TRect(100, -100, 8000, -5000), &line, &extra, c.First, 99,
                                 set.GetTrackCount(),           &set};
    DrawTrackList(dc, list, Target(canvas));
    EXPECT_EQ(InkRows(canvas, 320, 200).size(), c.Rows) << c.First;
  }
}

TEST_F(LabelTextDrawing, ExtraLinesShowEachTracksOwnValueInTheirColour) {
  TUserVariableSet const set = FiveTracks();
  TLabelTextStyle line = Style("", kJustifyLeft, kJustifyTop);
  line.Font.lfHeight = 20;
  TLabelTextStyle extra = line;
  // The empty brackets receive the number of each track. ShownText stays empty and the line is
  // still expected, so the list takes its template from SourceText.
  extra.SourceText = "%TrkComment()%";
  extra.Color = RGB(255, 0, 0);
  THimetricCanvas canvas(320, 200);
  TDC dc(canvas.GetHDC());
  TTrackListDrawing const list{TRect(100, -100, 8000, -5000), &line, &extra, 1, 3,
                               set.GetTrackCount(),           &set};
  DrawTrackList(dc, list, Target(canvas));
  // Three track rows and one extra line, the one under track 2, in red.
  std::vector<std::pair<int, int>> const rows = InkRows(canvas, 320, 200);
  // From the top: track 1, track 2, the comment of track 2, track 3. That makes rows[2] the extra
  // line.
  ASSERT_EQ(rows.size(), 4u);
  int red = 0;
  int redRow = -1;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      COLORREF const c = canvas.AtPixel(x, y);
      // Smoothed edges blend with the white background, so only strongly red pixels count.
      if (GetRValue(c) > 0xC0 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60) {
        ++red;
        // Ends up as the lowest row holding red; it stays -1 when there is none, which fails the
        // range check below.
        redRow = y;
      }
    }
  }
  EXPECT_GT(red, 10);
  EXPECT_GE(redRow, rows[2].first);
  EXPECT_LE(redRow, rows[2].second);
}

TEST_F(LabelTextDrawing, TrackLeadersDotFromTheTitlesToTheLengths) {
  TUserVariableSet const set = FiveTracks();
  for (bool const dotted : {true, false}) {
    TLabelTextStyle line = Style("", kJustifyLeft, kJustifyTop);
    line.Font.lfHeight = 20;
    line.DottedLeader = dotted;
    TLabelTextStyle const extra = Style("", kJustifyLeft, kJustifyTop);
    THimetricCanvas canvas(320, 200);
    TDC dc(canvas.GetHDC());
    TTrackListDrawing const list{TRect(100, -100, 8000, -5000), &line, &extra, 2, 2,
                                 set.GetTrackCount(),           &set};
    DrawTrackList(dc, list, Target(canvas));
    // Between the title "Track 2" and the length "2:00".
    int const dots = canvas.CountInk(TRect(4000, 0, 7000, -5000));
    if (dotted) {
      // The rectangle is 3000 units wide. At 25 units per pixel that is 120 columns, so more than
      // 30 of them must be inked.
      EXPECT_GT(dots, 3000 / canvas.UnitsPerPixel() / 4);
    } else {
      // Without the leader the gap is blank, which also proves that neither title nor length
      // reaches into the counted rectangle.
      EXPECT_EQ(dots, 0);
    }
  }
}

} // namespace
