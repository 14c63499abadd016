/*
 * Creates horizontal sliders in a host window and checks how positions map to pixels and what the
 * slot paints. Make() fixes margins and thumb, so a window 217 wide has a track of 200 pixels.
 * TickColumns() paints the slot on a canvas and finds the ruler's ticks in a single pixel row.
 */
#include "framework/controls/Slider.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace UvelleTest;

class HorizontalSliderTest : public THostTest {
protected:
  // 3 + 11 + 3 + 200 pixels: a track of 200 with the 11-pixel thumb 22019.
  HorizontalSlider* Make(int w, int min, int max) {
    auto* const slider = new HorizontalSlider(&Host, 310, 10, 10, w, 40, 22019);
    slider->SetRange(min, max);
    slider->SetSlotStyle(Slider::PlainSlot, 17, 3, 3);
    // An ASSERT macro returns without a value, which does not compile in a function returning a
    // pointer; a failure is recorded and the slider returned all the same.
    EXPECT_TRUE(slider->Create());
    return slider;
  }
  // The columns of the upper ruler row painted in the button-text colour.
  static std::vector<int> TickColumns(HorizontalSlider& slider, int w) {
    GraphicsTest::TCanvas canvas(w, 40);
    slider.PaintSlot(canvas.DC());
    // Free height (40 - 17) / 2 = 11, ticks of 50 %: 5 pixels from y 4.
    std::vector<int> columns;
    for (int x = 0; x < w; ++x) {
      if (canvas.Pixel(x, 6) == GetSystemColor(COLOR_BTNTEXT)) {
        columns.push_back(x);
      }
    }
    return columns;
  }

  GraphicsTest::TCommonRscScope Resources;
};

TEST_F(HorizontalSliderTest, PositionsAndPointsMapOverTheTrackWithTheMinimumAtTheLeft) {
  HorizontalSlider* const slider = Make(217, -50, 50);
  EXPECT_EQ(slider->TrackLength(), 200);
  // Positions run from 0; the minimum is the base offset.
  EXPECT_EQ(slider->PosToPoint(50).x, 3 + 100);
  EXPECT_EQ(slider->PosToPoint(0).x, 3);
  TPoint middle(3 + 100, 5);
  // 200 pixels for 100 positions make 2 pixels each: x 103 is position 50, and the base offset -50
  // turns that into the value 0.
  EXPECT_EQ(slider->PointToPos(middle) + slider->GetBaseOffset(), 0);
  TPoint left(0, 5);
  EXPECT_EQ(slider->PointToPos(left), 0);
  // PointToPos() also moves the point it is given onto the track, here from 0 to 3 and below from
  // 500 to 203.
  EXPECT_EQ(left.x, 3);
  TPoint right(500, 5);
  EXPECT_EQ(slider->PointToPos(right), 100);
  EXPECT_EQ(right.x, 203);
}

TEST_F(HorizontalSliderTest, AWindowNarrowerThanItsMarginsAndThumbMapsEverythingToTheStart) {
  // Margins and thumb take 3 + 3 + 11 = 17 pixels, so these widths leave tracks of 0, -5 and -16,
  // which the mapping cannot divide by.
  for (int w : {17, 12, 1}) {
    HorizontalSlider* const slider = Make(w, 0, 100);
    EXPECT_LE(slider->TrackLength(), 0) << w;
    for (int x : {-10, 0, 5, 50}) {
      TPoint p(x, 5);
      EXPECT_EQ(slider->PointToPos(p), 0) << w << " at " << x;
    }
    for (int position : {0, 50, 100}) {
      EXPECT_EQ(slider->PosToPoint(position).x, 3) << w << " for " << position;
    }
    slider->Destroy();
  }
}

TEST_F(HorizontalSliderTest, ARulerSpacingWiderThanTheRangeDrawsOnlyTheFirstAndLastTick) {
  HorizontalSlider* const slider = Make(217, 0, 10);
  slider->SetRuler(50, false, 0, 50);
  std::vector<int> const ticks = TickColumns(*slider, 217);
  int const half = slider->GetThumbRect().Width() / 2;
  // Stops the test on a wrong count, since the next lines index the vector. With half = 5 the
  // ticks stand at 8 and 208, the track length apart.
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_EQ(ticks[0], 3 + half);
  EXPECT_EQ(ticks[1], 217 - half - 3 - 1);
  // A spacing of 5 adds the middle tick.
  slider->SetRuler(5, false, 0, 50);
  EXPECT_EQ(TickColumns(*slider, 217).size(), 3u);
  // No spacing, no ruler.
  slider->SetRuler(0, false, 0, 50);
  EXPECT_TRUE(TickColumns(*slider, 217).empty());
}

TEST_F(HorizontalSliderTest, PlusAndMinusMarkersPointOutwardBesideTheTrack) {
  HorizontalSlider* const slider = Make(217, 0, 100);
  slider->SetRuler(0, false, 0, 50);
  slider->SetPlusMinus(1, 0);
  GraphicsTest::TCanvas canvas(217, 40);
  slider->PaintSlot(canvas.DC());
  int const half = slider->GetThumbRect().Width() / 2;
  int const y = (40 - 6) / 2 + 3;
  // The left marker's tip, the right marker's base.
  EXPECT_EQ(canvas.Pixel(3 + half - 2, y), RGB(0, 0, 0));
  EXPECT_EQ(canvas.Pixel(217 - 3 - half, y), RGB(0, 0, 0));
}

} // namespace
