#include "framework/controls/ControlsThreadState.h"
#include "framework/controls/TGauge.h"
#include "framework/controls/TSplashWindow.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace UvelleTest;

// The splash picture of the common resource library.
constexpr int kSplashPicture = 22400;

// The splash's display timer: a wait that it ends lasts at least this long.
constexpr DWORD kDisplayMs = 3000;
// One tick of the system clock: a timer may come due this much before the
// count read after it was set says.
constexpr DWORD kTick = 16;

HWND gClickTarget = nullptr;
int gClicks = 0;
bool gTimerRan = false;

// Clicks the splash from inside the modal wait, the way a person would.
void CALLBACK ClickSplash(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  ++gClicks;
  PostMessageA(gClickTarget, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
}

void CALLBACK MarkTimerRan(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  gTimerRan = true;
}

class SplashTest : public ::testing::Test {
protected:
  void TearDown() override {
    PumpFor(20);
    EXPECT_EQ(GetControlsThreadState()->Splash, nullptr);
    RestoreApp();
  }
  // A splash that tells whether its display timer still runs.
  struct TSplashProbe : SplashWindow {
    TSplashProbe() : SplashWindow(nullptr, kSplashPicture, false) {}
    bool DisplayTimerRuns() const { return DisplayTimerId != 0; }
  };
  // How long End(minimum), called at the given time after construction,
  // takes to come back, counted from construction. The display timer is
  // counted from the end of construction, which a busy machine delays: with
  // displayed, End is called only once it has fired.
  DWORD EndAt(DWORD callAt, unsigned long minimum, bool displayed) {
    DWORD const start = GetTickCount();
    auto* const splash = new TSplashProbe;
    EXPECT_EQ(GetControlsThreadState()->Splash, splash);
    DWORD const spent = GetTickCount() - start;
    PumpFor(callAt > spent ? callAt - spent : 0);
    if (displayed)
      EXPECT_TRUE(PumpUntil([splash] { return !splash->DisplayTimerRuns(); }, 10000));
    else
      EXPECT_TRUE(splash->DisplayTimerRuns());
    splash->End(minimum);
    return GetTickCount() - start;
  }
  GraphicsTest::TCommonRscScope Resources;
};

// Each wait is told by the event that ends it, not by how long it took: a busy
// machine delays a timer or a click, but no event comes before its time, and
// the one that ends a wait comes before the next that could.
TEST_F(SplashTest, AWaitEndsAtTheDisplayTimerOrAfterTheRestOfTheMinimum) {
  // The display timer still runs: it ends the wait, before the minimum does.
  DWORD const displayed = EndAt(1000, 5000, false);
  EXPECT_GE(displayed + kTick, kDisplayMs);
  EXPECT_LT(displayed, 5000u);
  // It has fired already: the whole remaining time is waited.
  EXPECT_GE(EndAt(3200, 3700, true) + kTick, 3700u);
}

TEST_F(SplashTest, NothingLeftToWaitRunsNoMessageLoop) {
  auto* const splash = new SplashWindow(nullptr, kSplashPicture, false);
  gTimerRan = false;
  UINT_PTR const timer = SetTimer(nullptr, 0, 1, &MarkTimerRan);
  // The timer is due: a message loop inside End would run it.
  Sleep(30);
  splash->End(0);
  EXPECT_FALSE(gTimerRan);
  EXPECT_EQ(GetControlsThreadState()->Splash, nullptr);
  KillTimer(nullptr, timer);
}

TEST_F(SplashTest, AClickDuringTheWaitEndsItAndTheNextSplashWaitsAgain) {
  DWORD start = GetTickCount();
  auto* splash = new SplashWindow(nullptr, kSplashPicture, false);
  gClickTarget = splash->GetHandle();
  gClicks = 0;
  SetTimer(nullptr, 0, 300, &ClickSplash);
  splash->End(5000);
  EXPECT_EQ(gClicks, 1) << "the wait lasted until the click";
  EXPECT_LT(GetTickCount() - start, kDisplayMs) << "the click ended it, not the display timer";
  EXPECT_FALSE(IsWindow(gClickTarget));

  start = GetTickCount();
  splash = new SplashWindow(nullptr, kSplashPicture, false);
  splash->End(600);
  DWORD const waited = GetTickCount() - start;
  EXPECT_GE(waited + kTick, 600u);
  EXPECT_LT(waited, kDisplayMs) << "the minimum ended it, not the display timer";
}

TEST_F(SplashTest, AClickBeforeEndClosesTheSplashAfterItsMessage) {
  auto* const splash = new SplashWindow(nullptr, kSplashPicture, false);
  HWND const handle = splash->GetHandle();
  RECT client{};
  GetClientRect(handle, &client);
  EXPECT_EQ(client.right, 240);
  EXPECT_EQ(client.bottom, 120);
  PostMessageA(handle, WM_KEYDOWN, VK_ESCAPE, 0);
  PumpFor(50);
  EXPECT_FALSE(IsWindow(handle));
}

TEST_F(SplashTest, APictureThatCannotBeLoadedLeavesNoSplash) {
  EXPECT_ANY_THROW(SplashWindow(nullptr, 4242, false));
  EXPECT_EQ(GetControlsThreadState()->Splash, nullptr);
}

// --- The general splash ---------------------------------------------------------

TDib* Picture() {
  TScreenDC screen;
  TBitmap bitmap(screen, 120, 60);
  return new TDib(bitmap, 24);
}

// Whether the splash's window still exists after pumping for a while.
bool OpenAfter(HWND handle, DWORD ms) {
  PumpFor(ms);
  return IsWindow(handle) != FALSE;
}

TEST_F(SplashTest, AGaugeSplashClosesAtATickOnlyAfterNinetyFour) {
  auto* const splash = new TSplashWindow(
      *Picture(), 0, 0,
      TSplashWindow::FitToPicture | TSplashWindow::WithGauge | TSplashWindow::WithText, 150);
  ASSERT_TRUE(splash->Create());
  HWND const handle = splash->GetHandle();
  splash->SetText("Loading");
  splash->SetPercentDone(94);
  EXPECT_TRUE(OpenAfter(handle, 400));
  splash->SetPercentDone(95);
  EXPECT_FALSE(OpenAfter(handle, 300));
}

TEST_F(SplashTest, NinetySixRestartsTheTimeOutAndNinetyFiveDoesNot) {
  for (int percent : {95, 96}) {
    auto* const splash = new TSplashWindow(*Picture(), 200, 120, TSplashWindow::WithGauge, 400);
    ASSERT_TRUE(splash->Create());
    HWND const handle = splash->GetHandle();
    splash->SetPercentDone(95);
    PumpFor(250);
    splash->SetPercentDone(percent);
    // Without a restart the first tick, at 400 ms, closes it.
    EXPECT_EQ(OpenAfter(handle, 250), percent == 96) << percent;
    EXPECT_FALSE(OpenAfter(handle, 450)) << percent;
  }
}

TEST_F(SplashTest, WithoutGaugeOrTextTheFeedsChangeNothingAndTheFirstTickCloses) {
  auto* const splash = new TSplashWindow(*Picture(), 200, 120, 0, 200);
  ASSERT_TRUE(splash->Create());
  HWND const handle = splash->GetHandle();
  splash->SetText("ignored");
  splash->SetPercentDone(50);
  EXPECT_EQ(GetWindow(handle, GW_CHILD) != nullptr, true);
  EXPECT_FALSE(OpenAfter(handle, 400));
}

} // namespace
