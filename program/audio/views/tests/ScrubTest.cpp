// Scrubbing in the time ruler: the throttling timer on a clock of the test's
// own, and presses and drags in a real ruler through the system's input.
#include "program/audio/views/RulerScrub.h"

#include "framework/graphics/TIcon.h"
#include "framework/window/TUIThreadData.h"

#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/document/tests/PlaybackTestSupport.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/tests/RulerTestSupport.h"

#include <vector>

namespace {

using namespace RulerTest;
using UvelleTest::PumpFor;

// Time in milliseconds as ScrubTimer sees it in these tests. It moves only when a test assigns it,
// so the delay can be checked without sleeping.
DWORD g_now = 0;
std::vector<std::int64_t> g_repositions;

DWORD TestClock() {
  return g_now;
}

// Stands in for the real repositioning: it notes the request in call order and reports success, so
// no playback is needed to count the calls.
bool RecordReposition(std::int64_t position) {
  g_repositions.push_back(position);
  return true;
}

// The clock and the reposition function are static hooks and the timer is a singleton, so whatever
// a test changes there would reach the next one. The fixture swaps its own functions in and puts
// the former ones back.
class RulerScrub : public TRulerWindowTest {
protected:
  void SetUp() override {
    TRulerWindowTest::SetUp();
    g_now = 1000;
    g_repositions.clear();
    ScrubTimer::Clock = &TestClock;
    ScrubTimer::RepositionFunction = &RecordReposition;
    // An earlier test may have left the timer running or a position waiting; -1 is the value for
    // no position.
    ScrubTimer::Instance().Stop();
    ScrubTimer::Instance().SetPending(-1);
  }
  void TearDown() override {
    // Stopped before the hooks go back, so that a late tick cannot reach the real reposition
    // function.
    ScrubTimer::Instance().Stop();
    ScrubTimer::Clock = KeptClock;
    ScrubTimer::RepositionFunction = KeptReposition;
    TRulerWindowTest::TearDown();
  }
  // These initializers run when the fixture is constructed, before SetUp replaces the hooks, and
  // so hold the original functions.
  DWORD (*KeptClock)() = ScrubTimer::Clock;
  bool (*KeptReposition)(std::int64_t) = ScrubTimer::RepositionFunction;
};

TEST_F(RulerScrub, RepositioningHappensAtMostOncePerDelayAndTheLastPositionWaits) {
  ScrubTimer& timer = ScrubTimer::Instance();
  // The figures below are worked out for a delay of 300 ms; with another default the test ends
  // here.
  ASSERT_EQ(300, TimeDisplay().ScrubDelay);
  // Drags arrive every 50 ms for a second; the timer ticks every 300 ms.
  for (DWORD t = 0; t <= 1000; t += 50) {
    g_now = 5000 + t;
    timer.SetPending(std::int64_t(t) * 10);
    // Ticks fall at t = 0, 300, 600 and 900 and apply the positions 0, 3000, 6000 and 9000. Each
    // SetPending overwrites the one before, so the positions between ticks are dropped, and 10000
    // from t = 1000 is still waiting after the loop.
    if (t % 300 == 0)
      timer.ApplyPending();
  }
  ASSERT_EQ(4u, g_repositions.size());
  EXPECT_EQ(0, g_repositions[0]);
  EXPECT_EQ(9000, g_repositions[3]);
  // A direct request within the delay waits for the next tick.
  g_now = 6000;
  // The last reposition was at 5900, so 6000 is only 100 ms later: the request is held and takes
  // the place of the waiting 10000.
  timer.Reposition(123);
  EXPECT_EQ(4u, g_repositions.size());
  EXPECT_EQ(123, timer.GetPending());
  // 300 ms after 5900, the first moment at which the delay is over.
  g_now = 6200;
  timer.ApplyPending();
  ASSERT_EQ(5u, g_repositions.size());
  EXPECT_EQ(123, g_repositions[4]);
  EXPECT_EQ(-1, timer.GetPending());
  // With nothing waiting, a tick makes no call.
  timer.ApplyPending();
  EXPECT_EQ(5u, g_repositions.size());
}

TEST_F(RulerScrub, TheTimerRunsUnderItsOwnIdAndStopTellsWhetherItRan) {
  ScrubTimer& timer = ScrubTimer::Instance();
  EXPECT_FALSE(timer.Stop());
  timer.Start();
  EXPECT_TRUE(timer.IsRunning());
  EXPECT_NE(0u, timer.GetTimerId());
  UINT_PTR const id = timer.GetTimerId();
  // Starting a running timer keeps its id, so one Stop is enough however often Start was called.
  timer.Start();
  EXPECT_EQ(id, timer.GetTimerId());
  EXPECT_TRUE(timer.Stop());
  EXPECT_EQ(0u, timer.GetTimerId());
  EXPECT_FALSE(timer.Stop());
}

TEST_F(RulerScrub, APressMovesTheCursorUnlessShiftIsHeldAndTheDragFollows) {
  TWave* const wave = MakeWave("scrub.wav", 1, 44100);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 300});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    main.ShowTimeRuler(true);
    main.SetZoom(1, false, true, 0, -1, false, nullptr);
    main.ScrollToSample(0, true, true, true);
    PumpFor(60);
    TimeScale& ruler = *main.GetTimeRuler();
    RECT client{};
    ::GetClientRect(ruler.GetHandle(), &client);
    int const mode = WaveViewSettings().Wpsm;
    // A value other than 0, so that the press setting it to 0 and the release bringing it back can
    // both be seen.
    WaveViewSettings().Wpsm = 2;

    POINT at{100, client.bottom / 2};
    TPoint point(at.x, at.y);
    // Taken from the ruler's own conversion before the press, so the check does not depend on the
    // zoom or the scroll position. Conversions use client coordinates, while the mouse helpers get
    // screen coordinates.
    long long const expected = ruler.PointToPaneSample(point, nullptr);
    POINT screen = at;
    ::ClientToScreen(ruler.GetHandle(), &screen);
    UvelleTest::MoveMouseTo(screen);
    UvelleTest::LeftButton(true);
    // The press alone sets up the whole scrub state: the flag, the marker, the zeroed Wpsm and the
    // mouse capture. The release has to undo each of them.
    EXPECT_TRUE(::Scrub().Scrubbing);
    EXPECT_EQ(1, ::Scrub().ScrubMarker);
    EXPECT_EQ(0, WaveViewSettings().Wpsm);
    EXPECT_EQ(ruler.GetHandle(), ::GetCapture());
    EXPECT_EQ(expected, wave->Cursor);
    EXPECT_EQ(0u, wave->Flags & TAudioObject::kUserCursor);

    POINT further{300, client.bottom / 2};
    ::ClientToScreen(ruler.GetHandle(), &further);
    // The button is still down from the press above, so this move is a drag.
    UvelleTest::DragTo(ruler.GetHandle(), further);
    PumpFor(30);
    TPoint furtherPoint(300, client.bottom / 2);
    EXPECT_EQ(ruler.PointToPaneSample(furtherPoint, nullptr), wave->Cursor);
    UvelleTest::LeftButton(false);
    EXPECT_FALSE(::Scrub().Scrubbing);
    EXPECT_EQ(0, ::Scrub().ScrubMarker);
    EXPECT_EQ(2, WaveViewSettings().Wpsm);
    EXPECT_NE(ruler.GetHandle(), ::GetCapture());
    // Nothing played: the release started nothing.
    EXPECT_FALSE(IsPlayingObject(wave));

    // With Shift the press leaves the cursor.
    std::int64_t const before = wave->Cursor;
    // Back at x = 100 while the cursor lies at the sample under x = 300: a press that moved the
    // cursor would change it.
    UvelleTest::MoveMouseTo(screen);
    UvelleTest::Key(VK_SHIFT, true);
    UvelleTest::LeftButton(true);
    EXPECT_TRUE(::Scrub().Scrubbing);
    EXPECT_EQ(before, wave->Cursor);
    UvelleTest::LeftButton(false);
    // The key is let go only after the button, so Shift holds for the whole press; left down, it
    // would affect the tests that follow.
    UvelleTest::Key(VK_SHIFT, false);
    WaveViewSettings().Wpsm = mode;
  });
}

TEST_F(RulerScrub, OverTheRulerTheCursorIsItsOwnAndTheHintSwitchGoesBack) {
  TWave* const wave = MakeWave("hover.wav", 1, 44100);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 300});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    main.ShowTimeRuler(true);
    PumpFor(60);
    TimeScale& ruler = *main.GetTimeRuler();
    RECT client{};
    ::GetClientRect(ruler.GetHandle(), &client);
    // The check compares handles, so it relies on loading the same cursor again giving the same
    // handle.
    HCURSOR const own = Uvelle::LoadFrameworkCursor(32000);
    ASSERT_NE(nullptr, own);
    // Both states are tried, because one alone could not tell a switch that is put back from one
    // that is forced to a fixed value.
    for (bool const before : {false, true}) {
      SCOPED_TRACE(before ? "hints on before" : "hints off before");
      POINT over{150, client.bottom / 2};
      ::ClientToScreen(ruler.GetHandle(), &over);
      UvelleTest::MoveMouseTo(over);
      PumpFor(30);
      // Another cursor, then a move over the ruler.
      ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
      // Makes sure the wait cursor is really showing; otherwise the final check could pass without
      // the ruler having set anything.
      ASSERT_NE(own, ::GetCursor());
      EnableHints(before);
      // A different spot, 40 pixels on, so that the system has a real move to report.
      over.x += 40;
      UvelleTest::MoveMouseTo(over);
      PumpFor(30);
      EXPECT_EQ(own, ::GetCursor());
      EXPECT_EQ(before, GetUIThreadData()->HintsEnabled);
    }
    EnableHints(false);
  });
}

TEST_F(RulerScrub, AReleaseWithCtrlLeavesAnotherPlaybackAndWithoutItPlaysThisDocument) {
  TWave* const here = MakeWave("here.wav", 1, 44100);
  TWave* const other = MakeWave("other.wav", 1, 44100);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(here, RECT{0, 0, 600, 300});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    main.ShowTimeRuler(true);
    PumpFor(30);
    shell.Waves.push_back(other);
    // A device that hands nothing back: the other document plays until
    // it is stopped.
    AudioTest::TWaveOutSeam seam;
    seam.Device.AutoComplete = false;
    // The fixture's recorder would leave the playback alone; this test needs the real function.
    // TearDown restores the hook.
    ScrubTimer::RepositionFunction = &RepositionPlayback;
    ASSERT_TRUE(AudioTest::StartTestPlayback(*other));
    ASSERT_TRUE(IsPlaybackActive());
    TimeScale& ruler = *main.GetTimeRuler();
    RECT client{};
    ::GetClientRect(ruler.GetHandle(), &client);
    POINT screen{120, client.bottom / 2};
    ::ClientToScreen(ruler.GetHandle(), &screen);
    UvelleTest::MoveMouseTo(screen);
    // Ctrl is held across both the press and the release, since the release is what decides about
    // playback.
    UvelleTest::Key(VK_CONTROL, true);
    UvelleTest::LeftButton(true);
    UvelleTest::LeftButton(false);
    UvelleTest::Key(VK_CONTROL, false);
    // Leaves time for a wrongly started playback to show itself before the checks.
    PumpFor(100);
    EXPECT_TRUE(IsPlayingObject(other));
    EXPECT_FALSE(IsPlayingObject(here));

    // Without Ctrl the release stops it and plays this document.
    UvelleTest::LeftButton(true);
    UvelleTest::LeftButton(false);
    EXPECT_TRUE(AudioTest::WaitUntilPlaying(*here));
    EXPECT_FALSE(IsPlayingObject(other));
    StopPlayback();
    // The seam with its device is local to this block, so the engine has to be finished with it
    // before the block ends.
    TPlaybackEngine::Instance().WaitForIdle(5000);
    PumpFor(50);
  });
}

TEST_F(RulerScrub, WithStopScrubTheReleaseStopsThePlaybackAtTheCursor) {
  TWave* const wave = MakeWave("stop.wav", 1, 44100);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 300});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    main.ShowTimeRuler(true);
    main.SetZoom(-64, false, true, 0, -1, false, nullptr);
    main.ScrollToSample(0, true, true, true);
    PumpFor(30);
    AudioTest::TWaveOutSeam seam;
    // The device holds on to its buffers, so the playback cannot simply run out; if it ends, the
    // release ended it.
    seam.Device.AutoComplete = false;
    ASSERT_TRUE(AudioTest::StartTestPlayback(*wave));
    bool const kept = WaveToggles().StopScrub;
    WaveToggles().StopScrub = true;
    TimeScale& ruler = *main.GetTimeRuler();
    RECT client{};
    ::GetClientRect(ruler.GetHandle(), &client);
    POINT screen{60, client.bottom / 2};
    ::ClientToScreen(ruler.GetHandle(), &screen);
    UvelleTest::MoveMouseTo(screen);
    UvelleTest::LeftButton(true);
    // Playback runs: the press started the repositioning timer.
    EXPECT_TRUE(ScrubTimer::Instance().IsRunning());
    POINT further{200, client.bottom / 2};
    ::ClientToScreen(ruler.GetHandle(), &further);
    UvelleTest::DragTo(ruler.GetHandle(), further);
    PumpFor(30);
    TPoint at(200, client.bottom / 2);
    // Computed before the release, so nothing the release does to the view can alter the expected
    // sample.
    long long const expected = ruler.PointToPaneSample(at, nullptr);
    UvelleTest::LeftButton(false);
    PumpFor(50);
    // Messages are pumped on both sides of the wait, so that work queued for this thread before or
    // after the engine goes idle is done by the time of the checks.
    TPlaybackEngine::Instance().WaitForIdle(5000);
    PumpFor(50);
    EXPECT_FALSE(IsPlayingObject(wave));
    EXPECT_FALSE(ScrubTimer::Instance().IsRunning());
    EXPECT_EQ(expected, wave->Cursor);
    WaveToggles().StopScrub = kept;
  });
}

std::vector<RECT> g_clips;

// Has the signature of ClipCursor and takes its place. A null pointer, which lifts the clipping,
// is recorded as an empty rectangle, so each call adds exactly one entry.
BOOL WINAPI RecordClip(RECT const* rect) {
  g_clips.push_back(rect != nullptr ? *rect : RECT{0, 0, 0, 0});
  return TRUE;
}

TEST_F(RulerScrub, LosingTheCaptureRestoresASavedClipRectangle) {
  TWave* const wave = MakeWave("clip.wav", 1, 44100);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 300});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    main.ShowTimeRuler(true);
    PumpFor(30);
    TimeScale& ruler = *main.GetTimeRuler();
    g_clips.clear();
    BOOL(WINAPI* const kept)(RECT const*) = ScrubClipCursor;
    // With the recorder in place the test never confines the real mouse pointer.
    ScrubClipCursor = &RecordClip;
    // Taking and releasing the capture makes the system send the ruler WM_CAPTURECHANGED, so the
    // path is reached without a press.
    RECT const saved{10, 20, 400, 300};
    ::Scrub().SavedClip = saved;
    ::SetCapture(ruler.GetHandle());
    ::ReleaseCapture();
    PumpFor(20);
    ASSERT_EQ(1u, g_clips.size());
    EXPECT_EQ(saved.left, g_clips[0].left);
    EXPECT_EQ(saved.bottom, g_clips[0].bottom);
    RECT const cleared = ::Scrub().SavedClip;
    // An empty rectangle stands for nothing saved. It is cleared on restoring, so the second loss
    // of capture below adds no entry.
    EXPECT_EQ(0, cleared.right - cleared.left);
    // None saved: nothing restored.
    ::SetCapture(ruler.GetHandle());
    ::ReleaseCapture();
    PumpFor(20);
    EXPECT_EQ(1u, g_clips.size());
    ScrubClipCursor = kept;
  });
}

} // namespace
