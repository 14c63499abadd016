/*
 * Exercises controls that show pictures, largely by comparing pixels on the screen with those of
 * the same bitmap loaded from the common resources. For the finder and the framed bitmap a plain
 * STATIC window is first put into the host, and a control object with the same id is then bound to
 * it by Create, as for a dialog template. Further tests open dialogs: an info box whose text is
 * replaced, and a picture with scrolling lines that closes on a click.
 */
#include "framework/controls/TTargetFinderControl.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/dialogs/RealTimeInfoBox.h"
#include "framework/dialogs/TBitmapControl.h"
#include "framework/dialogs/TBitmapDialog.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace UvelleTest;

// The size checks below rely on this picture being 240 by 120.
constexpr int kSplashPicture = 22400;

class PictureControlsTest : public THostTest {
protected:
  // A fixture member, so the scope lasts for the whole of each test.
  GraphicsTest::TCommonRscScope Resources;
};

COLORREF BitmapPixel(TBitmap& bitmap, int x, int y) {
  // A bitmap can be selected into only one device context at a time, so this one is released again
  // with each call.
  TMemoryDC dc(bitmap);
  return GetPixel(dc, x, y);
}

TEST_F(PictureControlsTest, ADisabledTargetFinderShowsItsDisabledPicture) {
  Host.AddTemplateControl("STATIC", "", WS_CHILD | WS_VISIBLE, 801, TRect(20, 20, 40, 40));
  auto* const finder = new TTargetFinderControl(&Host, 801);
  ASSERT_TRUE(finder->Create());
  // The picture decides the size, not the rectangle given to the STATIC window.
  EXPECT_EQ(finder->GetWindowRect().Size(), TSize(32, 32));
  HINSTANCE const common = GraphicsTest::CommonResources();
  TBitmap normal(common, TTargetFinderControl::NormalPicture);
  TBitmap disabled(common, TTargetFinderControl::DisabledPicture);
  // A pixel where the two pictures differ.
  int px = -1;
  int py = -1;
  // The break leaves only the inner loop; the test of px in this condition ends the outer one.
  for (int y = 0; y < 32 && px < 0; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (BitmapPixel(normal, x, y) != BitmapPixel(disabled, x, y)) {
        px = x;
        py = y;
        break;
      }
    }
  }
  // Without a differing pixel the comparisons below could not tell the two pictures apart.
  ASSERT_GE(px, 0);
  // Forces any pending paint now, before the screen is read.
  finder->UpdateWindow();
  EXPECT_EQ(ScreenPixel(finder->GetHandle(), px, py), BitmapPixel(normal, px, py));
  finder->OnButtonDown();
  // Disabled while pressed: the disabled picture must win over the pressed state.
  finder->EnableWindow(false);
  finder->UpdateWindow();
  EXPECT_EQ(ScreenPixel(finder->GetHandle(), px, py), BitmapPixel(disabled, px, py));
  finder->EnableWindow(true);
  finder->OnButtonUp();
  finder->UpdateWindow();
  EXPECT_EQ(ScreenPixel(finder->GetHandle(), px, py), BitmapPixel(normal, px, py));
}

TEST_F(PictureControlsTest, TheFinderTakesEveryClickAndAnnouncesANewTargetOnce) {
  Host.AddTemplateControl("STATIC", "", WS_CHILD | WS_VISIBLE, 802, TRect(20, 20, 40, 40));
  auto* const finder = new TTargetFinderControl(&Host, 802);
  ASSERT_TRUE(finder->Create());
  // A STATIC without SS_NOTIFY is transparent to hit tests, and the point would then fall through
  // to the host.
  EXPECT_EQ(WindowFromPoint(CentreOf(finder->GetHandle())), finder->GetHandle());
  finder->OnButtonDown();
  EXPECT_TRUE(finder->IsPressed());
  finder->OnNewTarget();
  finder->OnButtonUp();
  EXPECT_FALSE(finder->IsPressed());
  PumpFor(30);
  // One announcement for OnNewTarget; pressing and releasing add none.
  EXPECT_EQ(Host.Count(kNewTargetMessage, 0), 1);
}

TEST_F(PictureControlsTest, TwoDisplaysLeaveOnlyTheSecondText) {
  RealTimeInfoBox box(&Host);
  ASSERT_NE(box.GetHandle(), nullptr);
  EXPECT_NE(dynamic_cast<TStaticText*>(box.GetControl(kRealTimeInfoText)), nullptr);
  // Longer than the second text, so any remainder left behind would show.
  box.Display("a rather long first text");
  box.Display("second");
  char text[64] = {};
  GetDlgItemTextA(box.GetHandle(), kRealTimeInfoText, text, sizeof text);
  EXPECT_STREQ(text, "second");
}

TEST_F(PictureControlsTest, BitmapControlsTakeThePicturesSizePlusTheFrame) {
  struct TCase {
    int ResId;
    TBitmapControl::Style Style;
    TSize Expected;
  };
  // Without a picture only the frame counts: two pixels a side give 4, one pixel a side gives 2.
  // With the picture a two-pixel frame makes 240 + 4 by 120 + 4.
  TCase const cases[] = {
      {0, TBitmapControl::SunkenFrame, {4, 4}},
      {0, TBitmapControl::ThinFrame, {2, 2}},
      {kSplashPicture, TBitmapControl::SunkenFrame, {244, 124}},
      {kSplashPicture, TBitmapControl::RaisedFrame, {244, 124}},
      {kSplashPicture, TBitmapControl::NoFrame, {240, 120}},
  };
  int id = 810;
  for (TCase const& c : cases) {
    Host.AddTemplateControl("STATIC", "", WS_CHILD | WS_VISIBLE, id, TRect(5, 5, 50, 50));
    auto* const control = new TBitmapControl(&Host, id, c.ResId, c.Style);
    ASSERT_TRUE(control->Create());
    EXPECT_EQ(control->GetWindowRect().Size(), c.Expected) << c.ResId << " " << c.Style;
    control->Destroy();
    delete control;
    // Every case gets a STATIC window with an id of its own.
    ++id;
  }
  // The picture sits inside the frame.
  Host.AddTemplateControl("STATIC", "", WS_CHILD | WS_VISIBLE, 820, TRect(5, 5, 50, 50));
  auto* const framed = new TBitmapControl(&Host, 820, kSplashPicture, TBitmapControl::SunkenFrame);
  ASSERT_TRUE(framed->Create());
  framed->UpdateWindow();
  TBitmap picture(GraphicsTest::CommonResources(), kSplashPicture);
  for (TPoint p : {TPoint(0, 0), TPoint(120, 60), TPoint(239, 119)}) {
    // Adding 2 steps over the frame: the picture's last pixel, (239, 119), is looked up at (241,
    // 121).
    EXPECT_EQ(ScreenPixel(framed->GetHandle(), p.x + 2, p.y + 2), BitmapPixel(picture, p.x, p.y))
        << p.x << "," << p.y;
  }
}

TEST_F(PictureControlsTest, TheAboutPictureScrollsItsLinesAndAClickClosesIt) {
  TArray<TString<char>> lines;
  auto* const dialog =
      new TBitmapDialog(&Host, kSplashPicture, lines, TRect(10, 10, 110, 40), TColor::White);
  ASSERT_TRUE(dialog->Create());
  // Saved so that the final check need not go through the dialog object once its window has
  // closed.
  HWND const handle = dialog->GetHandle();
  TBitmapControlEx* const control = dialog->GetBitmapControl();
  TRect const client = dialog->GetClientRect();
  EXPECT_EQ(client.Size(), control->GetWindowRect().Size());
  TPoint origin(0, 0);
  control->MapWindowPoints(handle, origin);
  EXPECT_EQ(origin, TPoint(0, 0));
  // Without lines the position still runs down to -1 and starts again.
  control->KillTimer(1);
  // With the timer stopped, only these direct calls move the position.
  control->ScrollTick();
  EXPECT_EQ(control->GetScrollY(), 30 - 3);
  // From 27 the position falls by 28 in 28 ticks to -1; the next tick puts it back to 30, the
  // height of the text rectangle (40 - 10).
  for (int i = 0; i < 28; ++i) {
    control->ScrollTick();
  }
  EXPECT_EQ(control->GetScrollY(), -1);
  control->ScrollTick();
  EXPECT_EQ(control->GetScrollY(), 30);
  control->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
  // Gives the dialog time to close before its handle is tested.
  PumpFor(50);
  EXPECT_FALSE(IsWindow(handle));
}

} // namespace
