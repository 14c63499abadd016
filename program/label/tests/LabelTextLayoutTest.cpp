// The arithmetic of label texts by tables: scaling, where rotated texts
// start, the two justification passes and the columns of track lists laid
// out over a variable set on a canvas with fixed metrics.
#include "program/label/LabelTextLayout.h"

#include "program/label/TUserVariableSet.h"
#include "program/label/tests/LabelTextTestData.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using TText = TString<unsigned short>;

using LabelTextTest::FiveTracks;

// Checks the layout arithmetic without a device: the scaling and placing functions are run over
// tables of inputs and expected results, and LayOutTrackList over a canvas that only records.
// TRecordingCanvas answers measuring calls by fixed rules and logs what is written, so every
// expected rectangle can be worked out by hand. The tests then pick writes out of the log by font
// and flags, which is how numbers and lengths, titles, and extra lines are told apart. Rectangles
// have y growing upwards, so each further row has a smaller y.
TEST(LabelTextLayout, StoredSizesScaleByTheirUnitsAndTruncate) {
  struct TCase {
    // A pointer to the function under test lets one table serve all four, as they share a
    // signature.
    int (*Scale)(int, float);
    int Value;
    float ScaleFactor;
    int Expected;
  } const cases[] = {
      {ScaleFontHeight, 12, 1.0f, 192},  {ScaleFontHeight, 12, 0.1f, 19},
      {ScaleFontHeight, -12, 0.1f, -19}, {ScaleMargin, 5, 1.0f, 50},
      {ScaleMargin, 5, 0.333f, 16},      {ScalePenWidth, 1, 1.0f, 10},
      {ScalePenWidth, 1, 0.05f, 1},      {ScalePenWidth, 0, 1.0f, 1},
      {ScaleCornerSize, 5, 1.0f, 250},   {ScaleCornerSize, 5, 0.25f, 62},
  };
  // Results are cut toward zero: 12 * 16 * 0.1 = 19.2 gives 19, and -19.2 gives -19, not -20. A
  // margin of 5 at 0.333 is 16.65 and gives 16. Pens never get thinner than 1, so both 0.5 and 0
  // become 1.
  for (TCase const& c : cases) {
    EXPECT_EQ(c.Scale(c.Value, c.ScaleFactor), c.Expected) << c.Value << " at " << c.ScaleFactor;
  }
}

TEST(LabelTextLayout, RotatedTextsStartWhereTheirJustificationsPutThem) {
  // y up: top 5000 above bottom 1000; the text measures 2000 by 300 unrotated.
  TRect const t(1000, 5000, 4000, 1000);
  // In the box of 3000 by 4000 a turned text takes 300 across and 2000 down. That leaves a slack
  // of 2700 and 2000, whose halves are the 1350 and 1000 in the centred cases.
  TSize const extent(2000, 300);
  struct TCase {
    int Angle, Horizontal, Vertical;
    TPoint Expected;
  } const cases[] = {
      // Upright: x from the left edge plus the text's height, y from the top.
      {900, kJustifyLeft, kJustifyTop, TPoint(1000 + 300, 5000)},
      {900, kJustifyCentre, kJustifyMiddle, TPoint(4000 - 1350, 5000 - 1000)},
      {900, kJustifyRight, kJustifyBottom, TPoint(4000, 5000 - 2000)},
      {2700, kJustifyLeft, kJustifyTop, TPoint(1000, 1000 + 2000)},
      {2700, kJustifyCentre, kJustifyMiddle, TPoint(1000 + 1350, 1000 + 1000)},
      {2700, kJustifyRight, kJustifyBottom, TPoint(4000 - 300, 1000)},
      {450, kJustifyRight, kJustifyTop, TPoint(3700, 3000)},
      {900, 8, 128, TPoint(0, 0)},
  };
  // The last two rows pin down odd input: an angle of 450 is placed as 2700 would be, and
  // justification values outside the known ones give the origin (0, 0).
  for (TCase const& c : cases) {
    TPoint const origin = RotatedTextOrigin(t, extent, c.Angle, c.Horizontal, c.Vertical);
    EXPECT_EQ(origin, c.Expected) << c.Angle << " " << c.Horizontal << " " << c.Vertical;
  }
  // A text longer than its box: the negative slack halves toward zero.
  TPoint const over =
      RotatedTextOrigin(TRect(0, 1000, 100, 0), TSize(1501, 10), 900, kJustifyLeft, kJustifyMiddle);
  // The slack is 1000 - 1501 = -501 and its half is cut to -250, so the text starts 250 above the
  // top of the box; rounding down would have made it 251.
  EXPECT_EQ(over, TPoint(10, 1000 + 250));
}

TEST(LabelTextLayout, UnrotatedTextsAreMeasuredThenPlacedByTheirSlack) {
  // The flag sets are written as plain numbers, so a change to either combination in BaseTextFlags
  // shows up here.
  unsigned const wrap = 0x82810;
  unsigned const single = 0x1A800;
  EXPECT_EQ(BaseTextFlags(true), wrap);
  EXPECT_EQ(BaseTextFlags(false), single);
  TRect const t(0, 0, 1000, -600);
  EXPECT_EQ(MeasuringPass(t, kJustifyLeft, true).Flags, wrap | DT_CALCRECT);
  // Centring adds no flag while measuring; of the justifications tried here only the right one
  // does. DT_CALCRECT makes DrawText compute the rectangle without drawing.
  EXPECT_EQ(MeasuringPass(t, kJustifyCentre, false).Flags, single | DT_CALCRECT);
  EXPECT_EQ(MeasuringPass(t, kJustifyRight, true).Flags, wrap | DT_CALCRECT | DT_RIGHT);
  EXPECT_EQ(MeasuringPass(t, kJustifyRight, true).Rect, t);

  // In the box of 1000 by 600 this leaves a slack of 600 across and 400 down. Centred, the text
  // moves by 300 and 200, giving (300, -200, 700, -400).
  TRect const fits(0, 0, 400, -200);
  // The size is cut to 1000 by 600, but the slack still comes from the measured size: -500 and
  // -300. Half of it moves the centred rectangle 250 to the left and 150 up, outside the box.
  TRect const tooBig(0, 0, 1500, -900);
  struct TCase {
    TRect Measured;
    int Horizontal, Vertical;
    TRect Expected;
    unsigned Flags;
  } const cases[] = {
      {fits, kJustifyLeft, kJustifyTop, TRect(0, 0, 400, -200), wrap},
      {fits, kJustifyCentre, kJustifyMiddle, TRect(300, -200, 700, -400), wrap | DT_CENTER},
      {fits, kJustifyRight, kJustifyBottom, TRect(600, -400, 1000, -600), wrap | DT_RIGHT},
      // Too big: cut to the box, then shifted by the (negative) slack.
      {tooBig, kJustifyLeft, kJustifyTop, TRect(0, 0, 1000, -600), wrap},
      {tooBig, kJustifyCentre, kJustifyMiddle, TRect(-250, 150, 750, -450), wrap | DT_CENTER},
      {fits, 3, 5, TRect(0, 0, 400, -200), wrap},
  };
  for (TCase const& c : cases) {
    // Unknown justifications, such as 3 and 5 in the last row, leave the rectangle at the left and
    // top and add no flag.
    TTextPass const pass = DrawingPass(t, c.Measured, c.Horizontal, c.Vertical, true);
    EXPECT_EQ(pass.Rect, c.Expected) << c.Horizontal << " " << c.Vertical;
    EXPECT_EQ(pass.Flags, c.Flags) << c.Horizontal << " " << c.Vertical;
  }
}

TEST(LabelTextLayout, ShownTracksEndAtTheSmallerOfLastTrackAndTrackCount) {
  struct TCase {
    int First, Last, Count;
    bool Shown;
    int From, To;
  } const cases[] = {
      {1, 99, 5, true, 1, 5},          {3, 99, 5, true, 3, 5},  {2, 3, 5, true, 2, 3},
      {5, 99, 5, true, 5, 5},          {6, 99, 5, false, 0, 0}, {1, 99, 0, false, 0, 0},
      {-2000000000, 2, 5, true, 1, 2},
  };
  // The range ends at the smaller of Last and Count, a first track below 1 is raised to 1, and
  // nothing is shown when the start lies past the end. The hugely negative First also guards
  // against arithmetic that would overflow.
  for (TCase const& c : cases) {
    int from = 0;
    int to = 0;
    bool const shown = GetShownTracks(c.First, c.Last, c.Count, &from, &to);
    EXPECT_EQ(shown, c.Shown) << c.First << ".." << c.Last << " of " << c.Count;
    // When nothing is shown the two outputs are not looked at, so the zeros in those rows of the
    // table promise nothing.
    if (c.Shown) {
      EXPECT_EQ(from, c.From);
      EXPECT_EQ(to, c.To);
    }
  }
  // Every empty pair of brackets gets the number, even one that stands outside a variable's code.
  EXPECT_STREQ(NumberExtraLineTemplate(TText("%TrkComment()% and ()"), 12).to_astr().c_str(),
               "%TrkComment(12)% and (12)");
}

// Fixed metrics: every character 10 wide; lines 100 high in the line font, 80
// in the extra font; "M" is 50 wide in the line font.
class TRecordingCanvas : public TTrackListCanvas {
public:
  // One logged write. The font is stored with it, because the canvas keeps only the currently
  // selected one.
  struct TWrite {
    std::string Text;
    TRect Rect;
    unsigned Flags;
    EFont Font;
  };
  void SelectFont(EFont font) override { Font = font; }
  TSize GetExtent(char const* text) override {
    // Used for the width of an "M" and the height of a line, and so wider per character than
    // Measure(), which allows 10. The gaps of 50 in the expected rectangles come from here.
    int const width = static_cast<int>(std::strlen(text)) * (Font == kLineFont ? 50 : 40);
    return TSize(width, Font == kLineFont ? 100 : 80);
  }
  TRect Measure(char const* text, TRect const& rect, unsigned flags) override {
    Measured.push_back(flags);
    int const width = static_cast<int>(std::strlen(text)) * 10;
    int const right = rect.left + width;
    // As DrawText: an empty text is no line high.
    int const height = *text == 0 ? 0 : Font == kLineFont ? 100 : 80;
    // The width is cut at the right edge of the rectangle only when that rectangle has a width. A
    // rectangle of zero width therefore yields the full width of the text.
    return TRect(rect.left, rect.top,
                 rect.right > rect.left && right > rect.right ? rect.right : right,
                 rect.top - height);
  }
  void Write(char const* text, TRect const& rect, unsigned flags) override {
    Writes.push_back(TWrite{text, rect, flags, Font});
  }
  // Kept as a flat rectangle with top and bottom both at y, so leaders can be compared like other
  // rectangles.
  void DrawLeader(int x1, int x2, int y) override { Leaders.push_back(TRect(x1, y, x2, y)); }

  // Returns the writes made in this font with exactly these flags, in the order they were made.
  // The tests rely on that order when they index the result.
  std::vector<TWrite> WritesIn(EFont font, unsigned flags) const {
    std::vector<TWrite> found;
    for (TWrite const& write : Writes) {
      if (write.Font == font && write.Flags == flags) {
        found.push_back(write);
      }
    }
    return found;
  }

  EFont Font = kLineFont;
  std::vector<unsigned> Measured;
  std::vector<TWrite> Writes;
  std::vector<TRect> Leaders;
};

class TrackListLayout : public LabelTextTest::TEnglishTest {
protected:
  static std::vector<std::string> Texts(std::vector<TRecordingCanvas::TWrite> const& writes) {
    std::vector<std::string> texts;
    for (auto const& write : writes) {
      texts.push_back(write.Text);
    }
    return texts;
  }
};

TEST_F(TrackListLayout, TracksThreeToNinetyNineOfAFiveTrackCdShowThreeFourAndFive) {
  TUserVariableSet const set = FiveTracks();
  TRecordingCanvas canvas;
  TTrackListSpec const spec{TRect(0, 0, 6000, -3000), 3,     99,
                            set.GetTrackCount(),      false, TString<char>()};
  LayOutTrackList(canvas, spec, &set);

  using V = std::vector<std::string>;
  std::vector<TRecordingCanvas::TWrite> const columns =
      canvas.WritesIn(TTrackListCanvas::kLineFont, kTrackColumnFlags);
  // Numbers and lengths share the same flags: three numbers from top to bottom, then three
  // lengths.
  ASSERT_EQ(columns.size(), 6u);
  EXPECT_EQ(Texts(columns), V({"3.", "4.", "5.", "3:00", "4:00", "5:00"}));
  EXPECT_EQ(Texts(canvas.WritesIn(TTrackListCanvas::kLineFont, kTrackTextFlags)),
            V({"Track 3", "Track 4", "Track 5"}));
  // Numbers 20 wide at the left, lengths 40 wide at the right, rows of 100.
  EXPECT_EQ(columns[0].Rect, TRect(0, 0, 20, -100));
  EXPECT_EQ(columns[2].Rect, TRect(0, -200, 20, -300));
  EXPECT_EQ(columns[3].Rect, TRect(5960, 0, 6000, -100));
  // Titles between the columns, one "M" (50) away from each.
  std::vector<TRecordingCanvas::TWrite> const titles =
      canvas.WritesIn(TTrackListCanvas::kLineFont, kTrackTextFlags);
  // The number column ends at 20 and the length column starts at 5960, so titles run from 20 + 50
  // = 70 to 5960 - 50 = 5910. The second row lies 100 below the first.
  EXPECT_EQ(titles[1].Rect, TRect(70, -100, 5910, -200));
  EXPECT_TRUE(canvas.Leaders.empty());
  EXPECT_TRUE(canvas.WritesIn(TTrackListCanvas::kExtraFont, kTrackTextFlags).empty());
}

TEST_F(TrackListLayout, AFirstTrackAboveTheCountShowsNoLines) {
  TUserVariableSet const set = FiveTracks();
  // Two ways to have no tracks: a first track of 6 when there are 5, and a track count of 0.
  for (TTrackListSpec const& spec :
       {TTrackListSpec{TRect(0, 0, 6000, -3000), 6, 99, 5, true, TString<char>("()")},
        TTrackListSpec{TRect(0, 0, 6000, -3000), 1, 99, 0, true, TString<char>()}}) {
    TRecordingCanvas canvas;
    LayOutTrackList(canvas, spec, &set);
    EXPECT_TRUE(canvas.Writes.empty());
    EXPECT_TRUE(canvas.Leaders.empty());
  }
}

TEST_F(TrackListLayout, ExtraLinesSitUnderTheirTitlesWithTheTracksOwnValues) {
  TUserVariableSet const set = FiveTracks();
  TRecordingCanvas canvas;
  TTrackListSpec const spec{TRect(100, -100, 6100, -3100), 1,    3,
                            set.GetTrackCount(),           true, TString<char>("%TrkComment()%")};
  LayOutTrackList(canvas, spec, &set);

  // Rows step by the line (100) plus the extra font's "M" height (80).
  std::vector<TRecordingCanvas::TWrite> const columns =
      canvas.WritesIn(TTrackListCanvas::kLineFont, kTrackColumnFlags);
  ASSERT_EQ(columns.size(), 6u);
  // The second row starts at -100 - (100 + 80) = -280. The number's cell spans the whole row of
  // 180, including the part beside the extra line.
  EXPECT_EQ(columns[1].Rect, TRect(100, -280, 120, -460));
  std::vector<TRecordingCanvas::TWrite> const extras =
      canvas.WritesIn(TTrackListCanvas::kExtraFont, kTrackTextFlags);
  ASSERT_EQ(extras.size(), 3u);
  // Tracks without a comment still get their extra line written, as an empty text, so the rows
  // keep an even step.
  EXPECT_EQ(Texts(extras), std::vector<std::string>({"", "Live", ""}));
  // Right under the title of track 2, reaching to the area's right edge.
  std::vector<TRecordingCanvas::TWrite> const titles =
      canvas.WritesIn(TTrackListCanvas::kLineFont, kTrackTextFlags);
  EXPECT_EQ(titles[1].Rect, TRect(170, -280, 6010, -380));
  EXPECT_EQ(extras[1].Rect, TRect(170, -380, 6100, -460));
  // Titles are measured in their rows; each gets a leader from one "M" after
  // its end to the column's right edge.
  EXPECT_EQ(canvas.Measured.back(), kTrackTitleMeasureFlags);
  ASSERT_EQ(canvas.Leaders.size(), 3u);
  // The second title starts at 170 and its 7 characters are 70 wide; one "M" of 50 more puts the
  // leader's start at 290. It runs along the bottom of the title at -380.
  EXPECT_EQ(canvas.Leaders[1], TRect(170 + 70 + 50, -380, 6010, -380));
}

TEST_F(TrackListLayout, TracksWithoutLengthsKeepTheirTitleRows) {
  TUserVariableSet set = FiveTracks();
  // The index counts from 0, so this is track 3: the last list in this test shows only that track
  // and finds no length.
  TUserVariable* length = set.FindByFixedId(kTrackLengthId, 2);
  ASSERT_NE(length, nullptr);
  length->Text = TText();
  for (int last : {3, 2}) {
    TRecordingCanvas canvas;
    TTrackListSpec const spec{TRect(0, 0, 6000, -3000), 2, last, 5, false, TString<char>()};
    LayOutTrackList(canvas, spec, &set);
    std::vector<TRecordingCanvas::TWrite> const titles =
        canvas.WritesIn(TTrackListCanvas::kLineFont, kTrackTextFlags);
    ASSERT_FALSE(titles.empty());
    // With last at 3 the list ends on the empty length, which measures 0 high. The row must keep
    // its 100 all the same.
    EXPECT_EQ(titles.back().Rect.top - titles.back().Rect.bottom, 100) << last;
    EXPECT_EQ(titles.front().Rect.top, 0);
  }
  // No lengths at all: the rows take the font's line.
  TRecordingCanvas canvas;
  TTrackListSpec const spec{TRect(0, 0, 6000, -3000), 3, 3, 5, false, TString<char>()};
  LayOutTrackList(canvas, spec, &set);
  std::vector<TRecordingCanvas::TWrite> const titles =
      canvas.WritesIn(TTrackListCanvas::kLineFont, kTrackTextFlags);
  ASSERT_EQ(titles.size(), 1u);
  // The length column has no width, so the title ends one "M" before the edge of the area, at
  // 5950.
  EXPECT_EQ(titles[0].Rect, TRect(20 + 50, 0, 6000 - 50, -100));
}

TEST_F(TrackListLayout, AListWithoutVariablesShowsEmptyEntries) {
  TRecordingCanvas canvas;
  TTrackListSpec const spec{TRect(0, 0, 6000, -3000), 1, 2, 2, false, TString<char>()};
  LayOutTrackList(canvas, spec, nullptr);
  // The number in front of the dot comes from the variables as well, not from the loop over the
  // tracks, so without a set only the dot remains.
  EXPECT_EQ(Texts(canvas.WritesIn(TTrackListCanvas::kLineFont, kTrackColumnFlags)),
            std::vector<std::string>({".", ".", "", ""}));
}

} // namespace
