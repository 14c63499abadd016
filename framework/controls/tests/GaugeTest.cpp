/*
 * Checks the gauge at three levels: the static helpers that format the title and size the blocks,
 * the arithmetic of range, value and step, and the pixels that end up on the screen. The painting
 * tests build a self-painted gauge through the fixture's Own, set a value, force a paint and
 * compare screen pixels with the bar and face colours. A last test lets the gauge become the
 * system progress bar and reads its state back through the control's own messages.
 */
#include "framework/controls/TGauge.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace UvelleTest;

constexpr COLORREF kBar = RGB(200, 0, 0);

class GaugeTest : public THostTest {
protected:
  // Native use is switched off before Create, since that decides which window is made; the pixel
  // tests need the gauge's own painting. The returned gauge is a child of Host.
  TGauge* Own(char const* title, int w, int h, bool horizontal = true) {
    auto* const gauge = new TGauge(&Host, title, 501, 10, 10, w, h, horizontal, 1);
    gauge->SetNativeUse(nuNever);
    gauge->SetColor(kBar);
    EXPECT_TRUE(gauge->Create());
    return gauge;
  }
};

TEST(GaugeTitle, OneIntegerConversionAndPercentSignsAreHonouredTheRestIsText) {
  struct TCase {
    char const* Title;
    int Size;
    char const* Expected;
  };
  // Only the first integer conversion takes the value; a second one, other conversions and an
  // excessive width such as 999 stay as text. The last two cases cut the result to the buffer:
  // size 10 leaves nine of the 60 padded characters plus the terminator.
  TCase const cases[] = {
      {"%d%%", 64, "42%"},    {"%5d|", 64, "   42|"},         {"%-4d|", 64, "42  |"},
      {"%+d", 64, "+42"},     {"%d and %d", 64, "42 and %d"}, {"%s %n %x", 64, "%s %n %x"},
      {"%999d", 64, "%999d"}, {"done", 64, "done"},           {"100%", 64, "100%"},
      {"%d%%", 3, "42"},      {"%60d", 10, "         "},
  };
  for (TCase const& c : cases) {
    char buffer[80];
    // The whole buffer is filled with a marker so that the byte just after the allowed size shows
    // an overrun. The largest size, 64, still leaves that byte inside the 80.
    std::memset(buffer, '#', sizeof buffer);
    TGauge::FormatTitle(c.Title, 42, buffer, c.Size);
    EXPECT_STREQ(buffer, c.Expected) << c.Title;
    EXPECT_EQ(buffer[c.Size], '#') << c.Title << ": written past the buffer";
  }
}

TEST(GaugeBlocks, TheLitShareNeverPassesTheWholeNorDividesByZero) {
  struct TCase {
    int Spacing, Margin, Expected;
  };
  // The awkward pairs are 10/5, where twice the margin equals the spacing, and 8/5, where it
  // exceeds it. They must give 100 like the ordinary ones.
  for (TCase const c :
       {TCase{14, 1, 100}, TCase{10, 5, 100}, TCase{8, 5, 100}, TCase{20, 0, 100}}) {
    EXPECT_EQ(TGauge::LedThickFor(c.Spacing, c.Margin), c.Expected) << c.Spacing << "/" << c.Margin;
  }
}

TEST_F(GaugeTest, RangeValueAndStepsStayInsideTheRange) {
  TGauge* const gauge = Own("", 200, 20);
  // An empty range is widened by one at the top, so 5..5 becomes 5..6 and its length is not zero.
  gauge->SetRange(5, 5);
  int min = 0;
  int max = 0;
  gauge->GetRange(min, max);
  EXPECT_EQ(min, 5);
  EXPECT_EQ(max, 6);
  gauge->SetRange(0, 100);
  gauge->SetValue(150);
  EXPECT_EQ(gauge->GetValue(), 100);
  gauge->SetValue(-3);
  EXPECT_EQ(gauge->GetValue(), 0);
  struct TCase {
    int From, Expected;
  };
  // The step is 10 without being set. A step that reaches or passes the maximum starts again at
  // the minimum: 90 and 95 both give 0, while 89 still gives 99. DeltaValue below clamps instead,
  // so 97 + 10 gives 100.
  for (TCase const c : {TCase{95, 0}, TCase{85, 95}, TCase{89, 99}, TCase{90, 0}}) {
    gauge->SetValue(c.From);
    gauge->StepIt();
    EXPECT_EQ(gauge->GetValue(), c.Expected) << c.From;
  }
  gauge->SetValue(97);
  gauge->DeltaValue(10);
  EXPECT_EQ(gauge->GetValue(), 100);
}

TEST_F(GaugeTest, ASolidGaugeShowsItsTextInTheFaceColourOverTheBar) {
  TGauge* const gauge = Own("%d%%", 60, 24);
  gauge->SetValue(90);
  gauge->UpdateWindow();
  PumpFor(30);
  TRect const client = gauge->GetClientRect();
  COLORREF const face = TColor::Sys3dFace;
  int faceInBar = 0;
  // At 90 of 100 the bar covers about 54 of the 60 pixels. The scan stops at column 49, well
  // inside it, so face-coloured pixels found there come from the text; the top and bottom rows are
  // left out because of the border.
  for (int y = 3; y < client.bottom - 3; ++y) {
    for (int x = 3; x < 50; ++x) {
      faceInBar += ScreenPixel(gauge->GetHandle(), x, y) == face ? 1 : 0;
    }
  }
  EXPECT_GT(faceInBar, 5) << "the text over the bar";
  EXPECT_EQ(ScreenPixel(gauge->GetHandle(), 4, 4), kBar);
  EXPECT_EQ(ScreenPixel(gauge->GetHandle(), client.right - 4, 4), face);
}

TEST_F(GaugeTest, AVerticalBlockGaugeFillsFromTheBottomUp) {
  TGauge* const gauge = Own("", 20, 100, false);
  gauge->SetLed(10, 50);
  gauge->SetValue(50);
  gauge->Invalidate();
  gauge->UpdateWindow();
  PumpFor(30);
  TRect const client = gauge->GetClientRect();
  COLORREF const face = TColor::Sys3dFace;
  // The lit end is probed just above the bottom edge and the unlit end near the top, which fixes
  // the direction of filling as well as the amount.
  EXPECT_EQ(ScreenPixel(gauge->GetHandle(), 10, client.bottom - 3), kBar);
  EXPECT_EQ(ScreenPixel(gauge->GetHandle(), 10, 4), face);
  int lit = 0;
  for (int y = 2; y < client.bottom - 2; ++y) {
    lit += ScreenPixel(gauge->GetHandle(), 10, y) == kBar ? 1 : 0;
  }
  // Five blocks of a 9-pixel pitch, each 4 pixels lit.
  EXPECT_NEAR(lit, 20, 5);
}

TEST_F(GaugeTest, BlocksNarrowerThanAPixelStillEndThePainting) {
  TGauge* const gauge = Own("", 200, 20);
  gauge->SetRange(0, 1000000);
  // A spacing of 1 in a range of 1,000,000 over 200 pixels is far less than a pixel. A paint loop
  // that advanced by the rounded pitch would stand still, so returning from UpdateWindow is itself
  // part of the check.
  gauge->SetLed(1, 100);
  gauge->SetValue(1000000);
  gauge->Invalidate();
  gauge->UpdateWindow();
  EXPECT_EQ(ScreenPixel(gauge->GetHandle(), 100, 10), kBar);
}

TEST_F(GaugeTest, AHorizontalBlockGaugeRunsAsTheSystemProgressBar) {
  auto* const gauge = new TGauge(&Host, 502, 10, 40, 200, 20);
  gauge->SetNativeUse(nuUseIfAvailable);
  ASSERT_TRUE(gauge->Create());
  ASSERT_TRUE(gauge->IsNative());
  char name[32] = {};
  GetClassNameA(gauge->GetHandle(), name, sizeof name);
  EXPECT_STREQ(name, PROGRESS_CLASSA);
  gauge->SetValue(42);
  EXPECT_EQ(gauge->SendMessage(PBM_GETPOS), 42);
  gauge->SetRange(10, 20);
  // PBM_GETRANGE answers the low limit for TRUE and the high limit for FALSE.
  EXPECT_EQ(gauge->SendMessage(PBM_GETRANGE, TRUE), 10);
  EXPECT_EQ(gauge->SendMessage(PBM_GETRANGE, FALSE), 20);
  // A solid gauge never runs natively.
  TGauge* const solid = Own("", 100, 20);
  EXPECT_FALSE(solid->IsNative());
}

} // namespace
