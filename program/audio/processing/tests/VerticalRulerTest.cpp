// The level ruler beside the curve control: its tick layout by table, and the
// window as drawn on the screen.
#include "program/audio/processing/TVerticalRulerControl.h"

#include "framework/window/TWindow.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

TEST(VerticalRulerLayout, FiveStepsOfAUnitScaleAreLabelledInFifths) {
  // A height of 240 with centre 0 puts zero at 120, and long ticks follow every 24 pixels. They
  // come in pairs outward, upper before lower. Past zero, the short tick lies 12 pixels nearer the
  // centre: 96 goes with 108, 144 with 132. The ends at 0 and 240, the full scale, get no tick.
  auto const ticks = LayOutVerticalRuler(240, 0, 1.0);
  struct {
    int Y;
    int ShortY;
    char const* Label;
  } const expected[] = {
      {120, 132, "0"},    {96, 108, "0.2"},   {144, 132, "-0.2"},
      {72, 84, "0.4"},    {168, 156, "-0.4"}, {48, 60, "0.6"},
      {192, 180, "-0.6"}, {24, 36, "0.8"},    {216, 204, "-0.8"},
  };
  ASSERT_EQ(std::size(expected), ticks.size());
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    EXPECT_EQ(expected[i].Y, ticks[i].Y) << i;
    EXPECT_EQ(expected[i].ShortY, ticks[i].ShortY) << i;
    EXPECT_STREQ(expected[i].Label, ticks[i].Label.c_str()) << i;
  }
}

TEST(VerticalRulerLayout, HeightsCentresAndLabelDecimals) {
  EXPECT_TRUE(LayOutVerticalRuler(47, 0, 1.0).empty()) << "under one step: no ticks";
  // Half of 48 is exactly one step of 24, enough for the zero tick alone; half of 47 falls short.
  EXPECT_EQ(1u, LayOutVerticalRuler(48, 0, 1.0).size());
  EXPECT_EQ(24, LayOutVerticalRuler(48, 0, 1.0).front().Y);
  EXPECT_EQ(30, LayOutVerticalRuler(100, 30, 1.0).front().Y) << "a set centre is used";
  // Decimals follow the magnitude: 0 from 10, 1 from 1, 2 from 0.1, else 3.
  struct {
    double Scale;
    char const* FirstStep;
  } const cases[] = {{40.0, "20"}, {4.0, "2"}, {3.0, "1.5"}, {0.5, "0.25"}, {0.1, "0.05"}};
  for (auto const& c : cases) {
    // A height of 96 has two steps on each side, so the first tick stands for half the scale: 3.0
    // gives 1.5. Index 1 is the upper tick and index 2 its negative. Closing zeros are dropped, so
    // 4.0 gives "2" and not "2.0".
    auto const ticks = LayOutVerticalRuler(96, 0, c.Scale);
    ASSERT_EQ(3u, ticks.size());
    EXPECT_STREQ(c.FirstStep, ticks[1].Label.c_str()) << c.Scale;
    EXPECT_EQ("-" + std::string(c.FirstStep), ticks[2].Label.c_str()) << c.Scale;
  }
}

class VerticalRuler : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    ProgramTest::TLanguageFilesTest::SetUp();
    UvelleTest::CreateBound(Host, "ruler");
    ::MoveWindow(Host.GetHandle(), 40, 40, 200, 320, TRUE);
    ::ShowWindow(Host.GetHandle(), SW_SHOWNORMAL);
    Ruler = new TVerticalRulerControl(&Host, 300);
    Ruler->SetScale(1.0);
    ASSERT_TRUE(Ruler->Create());
    ::MoveWindow(Ruler->GetHandle(), 10, 10, 60, 240, TRUE);
    // Lets the first painting finish; otherwise the pixels would not be there yet and the update
    // region would not start empty.
    UvelleTest::PumpFor(40);
  }
  void TearDown() override {
    // The window goes before the base class takes down what its own SetUp prepared, the reverse of
    // the order in SetUp.
    Host.Destroy();
    ProgramTest::TLanguageFilesTest::TearDown();
  }
  // Asks only whether a repaint is pending. The FALSE keeps the background from being erased by
  // the question, and the update region stays as it is.
  bool Invalid() {
    RECT rect{};
    return ::GetUpdateRect(Ruler->GetHandle(), &rect, FALSE) != FALSE;
  }
  TWindow Host{nullptr, "ruler"};
  TVerticalRulerControl* Ruler = nullptr;
};

TEST_F(VerticalRuler, ACentreOfZeroDrawsTheZeroTickInTheMiddle) {
  // The long tick: black at the right edge with white below it.
  EXPECT_EQ(RGB(0, 0, 0), UvelleTest::ScreenPixel(Ruler->GetHandle(), 57, 120));
  // The ruler is 60 wide and 240 high, so x = 57 lies close to the right edge and y = 120 is the
  // middle. The fixture never sets a centre.
  EXPECT_EQ(RGB(255, 255, 255), UvelleTest::ScreenPixel(Ruler->GetHandle(), 57, 121));
  EXPECT_EQ(::GetSysColor(COLOR_3DFACE), UvelleTest::ScreenPixel(Ruler->GetHandle(), 50, 110));
}

TEST_F(VerticalRuler, TheSameCentreTwiceInvalidatesOnce) {
  ASSERT_FALSE(Invalid());
  Ruler->SetCentre(60);
  EXPECT_TRUE(Invalid());
  ::ValidateRect(Ruler->GetHandle(), nullptr);
  // The region was validated just before, so anything invalid now could only come from this second
  // call.
  Ruler->SetCentre(60);
  EXPECT_FALSE(Invalid());
  // SetUp has already set the scale to 1.0, so this call changes nothing.
  Ruler->SetScale(1.0);
  EXPECT_FALSE(Invalid()) << "the same scale does not redraw";
  Ruler->SetScale(2.0);
  EXPECT_TRUE(Invalid());
}

} // namespace
