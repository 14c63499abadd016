#include "framework/controls/ScrollBar.h"
#include "framework/controls/TScrollBar.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include "foundation/core/NumericUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace UvelleTest;

class ScrollBarTest : public TPointerTest {
protected:
  void SetUp() override { ASSERT_TRUE(Host.Create()); }
  // A framework child window that a bar scrolls.
  TWindow* Content(int x, int y, int w, int h) {
    auto* const window = new TWindow(&Host, "content");
    window->GetAttr().Style = WS_CHILD | WS_VISIBLE;
    window->GetAttr().X = x;
    window->GetAttr().Y = y;
    window->GetAttr().W = w;
    window->GetAttr().H = h;
    EXPECT_TRUE(window->Create());
    return window;
  }
  THost Host;
};

// The system bar tracks a press in a loop of its own until the release: both
// go at once.
// The buttons go with the point, not wherever a late echo of an earlier
// move has just put the pointer.
void ClickAt(POINT const& at) {
  MoveMouseTo(at);
  // Both go before any message runs: the bar's press runs a loop of its own
  // until the release.
  SendMouseButton(MOUSEEVENTF_LEFTDOWN);
  SendMouseButton(MOUSEEVENTF_LEFTUP);
  PumpFor(100);
}

int ThumbLength(HWND bar) {
  SCROLLBARINFO info{};
  info.cbSize = sizeof info;
  GetScrollBarInfo(bar, OBJID_CLIENT, &info);
  return info.xyThumbBottom - info.xyThumbTop;
}

TEST_F(ScrollBarTest, AFreshBarHasRangeZeroToHundredAndClampsPositions) {
  auto* const bar = new TScrollBar(&Host, 300, 10, 10, 200, 0, true);
  ASSERT_TRUE(bar->Create());
  int min = -1;
  int max = -1;
  bar->GetRange(min, max);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 100);
  EXPECT_EQ(bar->GetWindowRect().Height(), GetSystemMetrics(SM_CYHSCROLL));
  bar->SetPosition(150);
  EXPECT_EQ(bar->GetPosition(), 100);
  bar->SetPosition(-7);
  EXPECT_EQ(bar->GetPosition(), 0);
  EXPECT_EQ(bar->DeltaPos(30), 30);
  EXPECT_EQ(bar->DeltaPos(0), 30);

  TScrollBarData data{-1, -1, -1};
  EXPECT_EQ(bar->Transfer(&data, tdGetData), 12u);
  EXPECT_EQ(data.LowValue, 0);
  EXPECT_EQ(data.HighValue, 100);
  EXPECT_EQ(data.Position, 30);
  data = {10, 50, 70};
  EXPECT_EQ(bar->Transfer(&data, tdSetData), 12u);
  bar->GetRange(min, max);
  EXPECT_EQ(min, 10);
  EXPECT_EQ(max, 50);
  EXPECT_EQ(bar->GetPosition(), 50);
  EXPECT_EQ(bar->Transfer(&data, static_cast<TTransferDirection>(2)), 12u);
}

TEST_F(ScrollBarTest, AVerticalBarOfWidthZeroTakesTheSystemWidthAndThePageSizesTheThumb) {
  auto* const bar = new TScrollBar(&Host, 301, 10, 10, 0, 200, false);
  ASSERT_TRUE(bar->Create());
  EXPECT_EQ(bar->GetWindowRect().Width(), GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_NE(GetWindowLongA(bar->GetHandle(), GWL_STYLE) & SBS_VERT, 0);
  int const before = ThumbLength(bar->GetHandle());
  bar->SetPageMagnitude(20);
  EXPECT_GT(ThumbLength(bar->GetHandle()), before);
  bar->SetPosition(50);
  bar->SBPageDown();
  EXPECT_EQ(bar->GetPosition(), 70);
  bar->SBLineUp();
  EXPECT_EQ(bar->GetPosition(), 69);
}

TEST_F(ScrollBarTest, EachScrollCodeReachingTheParentRunsItsOperation) {
  auto* const bar = new TScrollBar(&Host, 302, 10, 10, 0, 200, false);
  ASSERT_TRUE(bar->Create());
  struct TCase {
    int Code, Thumb, Expected;
  };
  TCase const cases[] = {{SB_LINEDOWN, 0, 51},
                         {SB_LINEUP, 0, 49},
                         {SB_PAGEDOWN, 0, 60},
                         {SB_PAGEUP, 0, 40},
                         {SB_THUMBPOSITION, 77, 77},
                         {SB_THUMBTRACK, 12, 12},
                         {SB_TOP, 0, 0},
                         {SB_BOTTOM, 0, 100},
                         {SB_ENDSCROLL, 0, 50},
                         {9, 0, 50}};
  for (TCase const& c : cases) {
    bar->SetPosition(50);
    SendMessageA(Host.GetHandle(), WM_VSCROLL, MAKEWPARAM(c.Code, c.Thumb),
                 reinterpret_cast<LPARAM>(bar->GetHandle()));
    EXPECT_EQ(bar->GetPosition(), c.Expected) << "code " << c.Code;
  }
}

TEST_F(ScrollBarTest, AClickOnTheArrowAndTheTrackStepsByLineAndPage) {
  auto* const bar = new TScrollBar(&Host, 303, 10, 10, 0, 200, false);
  ASSERT_TRUE(bar->Create());
  bar->SetPageMagnitude(25);
  TRect const rect = bar->GetWindowRect();
  ClickAt({rect.left + rect.Width() / 2, rect.bottom - 3});
  EXPECT_EQ(bar->GetPosition(), 1);
  ClickAt({rect.left + rect.Width() / 2, rect.bottom - 40});
  EXPECT_EQ(bar->GetPosition(), 26);
}

// Records each new position with its instant.
class TRecordingBar : public ScrollBar {
public:
  using ScrollBar::ScrollBar;
  struct TStep {
    long Position;
    DWORD Tick;
    int Timer; // how many timer messages the bar had had by then
  };
  std::vector<TStep> Steps;
  int Timers = 0;
  void NotifyNewPos() override { Steps.push_back({Position, GetTickCount(), Timers}); }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_TIMER) {
      ++Timers;
    }
    return ScrollBar::WindowProc(msg, wParam, lParam);
  }
};

class TAutoScrollWatcher : public TWindow {
public:
  TAutoScrollWatcher() : TWindow(static_cast<TWindow*>(nullptr), "watcher") {}
  int Pre = 0;
  int Post = 0;
  void OnPreAutoScroll(TPoint const&) override { ++Pre; }
  void OnPostAutoScroll(TPoint const&) override { ++Post; }
};

TEST_F(ScrollBarTest, BarAndLogicalPositionsConvertAboveAndBelowTheSystemRange) {
  TWindow* const content = Content(40, 10, 200, 200);
  auto* const bar = new TRecordingBar(&Host, content, false);
  ASSERT_TRUE(bar->Create());
  bar->SetBarRange(100000, 1000, false);
  SendMessageA(Host.GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 32767),
               reinterpret_cast<LPARAM>(bar->GetHandle()));
  long const expected = std::min(
      static_cast<long>(100000.0 * 32767 * static_cast<double>(3.0518509e-05f)), 100000L - 1000);
  EXPECT_EQ(bar->GetPosition32(), expected);
  EXPECT_EQ(bar->GetPosition(), bar->PositionToBar(expected));
  EXPECT_EQ(bar->PositionToBar(50000), static_cast<int>(50000 * 32767.0 / 100000));

  bar->SetBarRange(20000, 100, true);
  for (int p : {0, 1, 12345, 19900}) {
    EXPECT_EQ(bar->PositionToBar(p), p);
    EXPECT_EQ(bar->BarToPosition(p), p);
  }
  EXPECT_EQ(bar->GetPosition32(), 19900) << "the new range brought the position back inside";
  bar->ScrollTo(12345, false);
  EXPECT_EQ(bar->GetPosition(), 12345);
  bar->ScrollTo(-40, false);
  EXPECT_EQ(bar->GetPosition32(), 0);
  bar->ScrollTo(1000000, false);
  EXPECT_EQ(bar->GetPosition32(), 19900);
  // A thumb position equal to the bar's own does nothing.
  bar->Steps.clear();
  bar->SBThumbPosition(bar->GetPosition());
  EXPECT_TRUE(bar->Steps.empty());
}

TEST_F(ScrollBarTest, AStepOfAPageInvalidatesWhileASmallerStepMovesTheContent) {
  TWindow* const content = Content(40, 10, 200, 201);
  auto* const bar = new TRecordingBar(&Host, content, false);
  ASSERT_TRUE(bar->Create());
  bar->SetUnits(1);
  EXPECT_EQ(bar->GetPageStep(), 201);
  bar->SetBarRange(5000, 201, false);
  PumpFor(50);
  ValidateRect(content->GetHandle(), nullptr);
  bar->ScrollBy(10, false);
  RECT update{};
  GetUpdateRect(content->GetHandle(), &update, FALSE);
  EXPECT_EQ(update.bottom - update.top, 10) << "moved, only the uncovered strip is repainted";
  ValidateRect(content->GetHandle(), nullptr);
  bar->ScrollBy(201, false);
  GetUpdateRect(content->GetHandle(), &update, FALSE);
  EXPECT_EQ(update.bottom - update.top, 201) << "a whole page is repainted";
  EXPECT_EQ(bar->GetPosition32(), 211);
  ValidateRect(content->GetHandle(), nullptr);
  bar->SetScrollMode(false);
  bar->ScrollBy(1, false);
  GetUpdateRect(content->GetHandle(), &update, FALSE);
  EXPECT_EQ(update.bottom - update.top, 201) << "without scroll mode every step repaints";
}

TEST_F(ScrollBarTest, FiveWindowsScrollTogetherAndASixthIsIgnored) {
  TWindow* const first = Content(40, 10, 50, 50);
  auto* const bar = new TRecordingBar(&Host, first, true);
  ASSERT_TRUE(bar->Create());
  std::vector<TWindow*> others;
  for (int i = 0; i < 5; ++i) {
    others.push_back(Content(100 + 50 * i, 10, 40, 40));
    bar->AddScrollWindow(others.back());
  }
  bar->AddScrollWindow(nullptr);
  EXPECT_EQ(bar->GetScrollWindowCount(), 5);
  bar->RemoveScrollWindow(others[1]);
  EXPECT_EQ(bar->GetScrollWindowCount(), 4);
  bar->SetScrollMode(false);
  bar->SetBarRange(1000, 10, false);
  for (TWindow* w : {first, others[0], others[2], others[3], others[4]}) {
    ValidateRect(w->GetHandle(), nullptr);
  }
  bar->ScrollBy(5, false);
  for (TWindow* w : {first, others[0], others[2], others[3]}) {
    EXPECT_TRUE(GetUpdateRect(w->GetHandle(), nullptr, FALSE));
  }
  EXPECT_FALSE(GetUpdateRect(others[4]->GetHandle(), nullptr, FALSE)) << "the sixth is not held";
}

// Holds the left button down on the host while a reference point lies a
// given distance above or below the pointer, and answers the steps made.
std::vector<long> AutoScrollSteps(TRecordingBar* bar, TWindow& watcher, int distance, bool fast,
                                  DWORD ms) {
  POINT cursor{};
  GetCursorPos(&cursor);
  TPoint const reference(cursor.x, cursor.y - distance);
  bar->ScrollTo(2000, false);
  bar->Steps.clear();
  bar->EnableAutoScroll(watcher, reference, fast);
  PumpFor(ms);
  bar->DisableAutoScroll();
  std::vector<long> deltas;
  long previous = 2000;
  for (auto const& step : bar->Steps) {
    deltas.push_back(step.Position - previous);
    previous = step.Position;
  }
  return deltas;
}

TEST_F(ScrollBarTest, BeyondAReferencePointEachPixelSpeedsTheScrollUp) {
  TWindow* const content = Content(40, 10, 200, 200);
  auto* const bar = new TRecordingBar(&Host, content, false);
  ASSERT_TRUE(bar->Create());
  bar->SetUnits(1);
  bar->SetBarRange(100000, 100, false);
  TAutoScrollWatcher watcher;
  MoveMouseTo({Host.GetWindowRect().left + 300, Host.GetWindowRect().top + 200});
  LeftButton(true);
  struct TCase {
    int Distance;
    bool Fast;
    long Step;
  };
  TCase const cases[] = {
      {1, false, 1},
      {40, false, MapLinearToExp(39, 100) + 1},
      {-60, false, -(MapLinearToExp(59, 100) + 1)},
      {79, false, MapLinearToExp(78, 100) + 1},
      {80, false, 0},
      {0, false, 0},
      {500, true, MapLinearToExp(99, 100) + 1},
  };
  for (TCase const& c : cases) {
    std::vector<long> const steps = AutoScrollSteps(bar, watcher, c.Distance, c.Fast, 400);
    if (c.Step == 0) {
      EXPECT_TRUE(steps.empty()) << c.Distance;
      continue;
    }
    // 50 ms ticks over 400 ms, loosely.
    EXPECT_GE(steps.size(), 3u) << c.Distance;
    EXPECT_LE(steps.size(), 10u) << c.Distance;
    for (long s : steps) {
      EXPECT_EQ(s, c.Step) << c.Distance;
    }
  }
  EXPECT_GT(watcher.Pre, 0);
  EXPECT_EQ(watcher.Pre, watcher.Post);
  LeftButton(false);
  // With the button up a tick stops the autoscroll.
  bar->EnableAutoScroll(watcher, TPoint(1, 1), false);
  EXPECT_TRUE(PumpUntil([&] { return !bar->IsAutoScrolling(); }, 500));
}

TEST_F(ScrollBarTest, AFastMoveInsideTheWatchedAreaDelaysTheNextStep) {
  TWindow* const content = Content(40, 10, 200, 100);
  auto* const bar = new TRecordingBar(&Host, content, false);
  ASSERT_TRUE(bar->Create());
  bar->SetUnits(1);
  bar->SetBarRange(100000, 100, false);
  TAutoScrollWatcher watcher;
  TRect const area = content->GetWindowRect();
  // Below the content, inside the area's column.
  POINT const start{area.left + 50, area.bottom + 10};
  MoveMouseTo(start);
  LeftButton(true);
  bar->EnableAutoScroll(watcher, TRect(area.left, area.top, area.right, area.bottom + 200), false);
  // A busy machine delivers ticks late: wait for them rather than a time.
  PumpUntil([&] { return bar->Steps.size() >= 3; }, 3000);
  ASSERT_GE(bar->Steps.size(), 3u);
  // Counted in timer messages, not milliseconds: a busy machine delays ticks
  // and then delivers them close together.
  for (std::size_t i = 1; i < bar->Steps.size(); ++i) {
    EXPECT_EQ(bar->Steps[i].Timer - bar->Steps[i - 1].Timer, 1) << "without moves every tick steps";
  }
  // The move counts from when the system reports it: until then a tick
  // still sees the pointer where it was. No messages run meanwhile.
  // Under X the display can echo an earlier pointer position after the warp
  // and put the pointer back for a moment: the echoes run with every message
  // but the ticks, until the pointer stays where it was put.
  auto const at = [&] {
    POINT now{};
    GetCursorPos(&now);
    return now.x == start.x + 20 && now.y == start.y;
  };
  for (int round = 0; round < 5; ++round) {
    SetCursorPos(start.x + 20, start.y);
    for (int tries = 0; tries < 100 && !at(); ++tries) {
      Sleep(5);
    }
    DWORD const until = GetTickCount() + 60;
    while (static_cast<LONG>(until - GetTickCount()) > 0) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
             PeekMessageA(&msg, nullptr, WM_TIMER + 1, 0xFFFFFFFF, PM_REMOVE)) {
        DispatchMessageA(&msg);
      }
      Sleep(5);
    }
    if (at()) {
      break;
    }
  }
  bar->Steps.clear();
  int const moved = bar->Timers;
  PumpUntil([&] { return !bar->Steps.empty(); }, 3000);
  bar->DisableAutoScroll();
  ASSERT_FALSE(bar->Steps.empty());
  // Neither the tick that sees the move nor the one after it steps.
  EXPECT_GE(bar->Steps.front().Timer - moved, 3) << "two ticks pass before the next step";
  LeftButton(false);
}

} // namespace
