/*
 * Tests the scroller bar, whose positions have 64 bits: where its arrows, corridor and thumb lie,
 * how metrics, clicks, drags and automatic scrolling move it, and what it reports.
 * TRecordingScrollerBar overrides the bar's hooks and notes the reports, with their ticks where
 * timing matters, while TCommandHost notes the command that reaches the parent when the hook is
 * passed on. The tests set the metrics before they move a bar, because the thumb's size, the end
 * position and the enabled arrows follow from them. Mouse tests turn client points into screen
 * points, send real input there and let messages run before they read the notes.
 */
#include "framework/controls/TScrollerBar.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include "foundation/core/NumericUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using namespace UvelleTest;

// Records what the bar reports through its hooks.
class TRecordingScrollerBar : public TScrollerBar {
public:
  TRecordingScrollerBar(TWindow* parent, int id, TRect const& rect, bool horizontal)
      : TScrollerBar(parent, id, rect, horizontal) {}
  // Serves both position hooks; a note from the plain one has the offset 0.
  struct TNote {
    std::int64_t Position;
    int Offset;
    DWORD Tick;
  };
  std::vector<TNote> Positions;
  std::vector<TNote> Offsets;
  std::vector<TRect> Menus;
  int Starts = 0;
  int Ends = 0;
  int Queries = 0;
  std::int64_t PixelFactor = 1;
  // While true, a new position ends in Positions and the base class does not hear of it, so
  // neither the callback nor the parent's command can follow.
  bool Hooked = true;

  void OnNewPosition(std::int64_t position) override {
    if (!Hooked) {
      TScrollerBar::OnNewPosition(position);
      return;
    }
    Positions.push_back({position, 0, GetTickCount()});
  }
  void OnNewPositionAndOffset(std::int64_t position, int offset) override {
    Offsets.push_back({position, offset, GetTickCount()});
  }
  void OnMenu(TRect const& rect) override { Menus.push_back(rect); }
  void OnStartThumbTracking() override { ++Starts; }
  void OnEndThumbTracking() override { ++Ends; }
  TString<char> QueryTrackingText(std::int64_t) const override {
    // The hook is const, but the count has to change. The bars are made as non-const objects, so
    // casting the const away is allowed here.
    ++const_cast<TRecordingScrollerBar*>(this)->Queries;
    return TString<char>("pos");
  }
  // Lets a test choose how many scroll units a pixel is worth. A factor of 0 or 1000 drives the
  // automatic step to its lower or upper limit.
  std::int64_t ConvertPixelsToScrollUnits(int pixels) const override {
    return pixels * PixelFactor;
  }
  TRect Thumb() const { return GetRect(rgThumb); }
  TRect Corridor() const { return GetRect(rgCorridor); }
};

// Takes the scroller bar's command and reads what it points at during the
// call.
class TCommandHost : public THost {
public:
  std::vector<std::int64_t> Positions;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND && HIWORD(wParam) == TScrollerBar::kNotifyCode) {
      Positions.push_back(*reinterpret_cast<std::int64_t const*>(lParam));
    }
    // Passed on as well, so that THost can count the command.
    return THost::WindowProc(msg, wParam, lParam);
  }
};

class ScrollerBarTest : public TPointerTest {
protected:
  void SetUp() override { ASSERT_TRUE(Host.Create()); }
  // Makes a bar of the given length with the system's thickness. The place and the id are the same
  // for each bar, so a test that clicks on several in turn destroys one before it makes the next.
  TRecordingScrollerBar* Bar(int length, bool horizontal = true, int layout = 0) {
    int const thick = GetSystemMetrics(horizontal ? SM_CYHSCROLL : SM_CXVSCROLL);
    TRect const rect = horizontal ? TRect(20, 20, 20 + length, 20 + thick)
                                  : TRect(20, 20, 20 + thick, 20 + length);
    auto* const bar = new TRecordingScrollerBar(&Host, 600, rect, horizontal);
    bar->Settings.ButtonLayout = layout;
    EXPECT_TRUE(bar->Create());
    return bar;
  }
  POINT Screen(TScrollerBar* bar, int x, int y) {
    TPoint point(x, y);
    bar->ClientToScreen(point);
    return {point.x, point.y};
  }
  void Click(POINT const& at, bool right = false, DWORD holdMs = 0) {
    MoveMouseTo(at);
    Button(at, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
    // Messages run while the button is down, so the press is handled and timers can fire before
    // the release.
    PumpFor(holdMs + 30);
    Button(at, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
    PumpFor(30);
  }
  // Moves there and tells the window once more where the pointer stays, in
  // case a late echo of the move was the last thing it saw.
  void MoveSteadyTo(POINT const& at) {
    MoveMouseTo(at);
    // With no button flag this is just a move to the same place.
    Button(at, 0);
    PumpFor(50);
  }
  // With the place, so that the press lands there whatever a late echo of an
  // earlier move did to the pointer.
  static void Button(POINT const& at, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute coordinates run from 0 to 65535 across the screen, so the last pixel, the width
    // less 1, must map to 65535. On a screen 1024 wide, 1023 does.
    input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    // The move flag goes along with a button flag, so one event both places the pointer and
    // presses or releases there.
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
  }
  TCommandHost Host;
};

TEST_F(ScrollerBarTest, ButtonsCorridorAndThumbFollowTheLayoutAndTheMetrics) {
  int const b = GetSystemMetrics(SM_CXHSCROLL);
  struct TCase {
    int Layout;
    int PrevFrom, NextFrom, CorridorFrom, CorridorTo;
  };
  int const n = 300;
  // Layout 0 has an arrow at either end, 1 has both at the start, 2 has both at the end and 5 has
  // none, which -1 marks.
  TCase const cases[] = {
      {0, 0, n - b, b, n - b},
      {1, 0, b, 2 * b, n},
      {2, n - 2 * b, n - b, 0, n - 2 * b},
      {5, -1, -1, 0, n},
  };
  for (TCase const& c : cases) {
    TRecordingScrollerBar* const bar = Bar(n, true, c.Layout);
    bar->SetMetrics(0, 1000, 100, 10, false);
    if (c.PrevFrom < 0) {
      EXPECT_TRUE(bar->GetRect(TScrollerBar::rgPrevButton).IsEmpty());
      EXPECT_TRUE(bar->GetRect(TScrollerBar::rgNextButton).IsEmpty());
    } else {
      EXPECT_EQ(bar->GetRect(TScrollerBar::rgPrevButton).left, c.PrevFrom) << c.Layout;
      EXPECT_EQ(bar->GetRect(TScrollerBar::rgNextButton).left, c.NextFrom) << c.Layout;
      EXPECT_EQ(bar->GetRect(TScrollerBar::rgNextButton).Width(), b) << c.Layout;
    }
    EXPECT_EQ(bar->Corridor().left, c.CorridorFrom) << c.Layout;
    EXPECT_EQ(bar->Corridor().right, c.CorridorTo) << c.Layout;
    int const corridor = c.CorridorTo - c.CorridorFrom;
    // The thumb takes the page's share of the corridor, but at least 20 pixels. With arrows of 17
    // pixels the corridor is 266 wide and the thumb 266 * 100 / 1000 = 26.
    EXPECT_EQ(bar->Thumb().Width(), std::max(20, corridor * 100 / 1000)) << c.Layout;
    EXPECT_EQ(bar->Thumb().left, c.CorridorFrom) << c.Layout;
    EXPECT_FALSE(bar->IsPrevEnabled());
    EXPECT_TRUE(bar->IsNextEnabled());
    bar->ScrollTo(450, false);
    int const travel = corridor - bar->Thumb().Width();
    // The last position is 1000 - 100 = 900, so 450 puts the thumb halfway along its travel. With
    // 17-pixel arrows that is 120 of 240 pixels.
    EXPECT_EQ(bar->Thumb().left, c.CorridorFrom + static_cast<int>(travel * 450.0 / 900))
        << c.Layout;
    EXPECT_EQ(bar->GetIconRect().Width(), 12);
    EXPECT_EQ(bar->GetIconRect().left + 6, (bar->Thumb().left + bar->Thumb().right) / 2);
    // The next case's bar goes to the same place.
    bar->Destroy();
  }
}

TEST_F(ScrollerBarTest, ShortBarsLoseTheirThumbAndThenTheirCorridor) {
  int const b = GetSystemMetrics(SM_CXHSCROLL);
  // Leaves a corridor of 19 pixels, one less than the smallest thumb.
  TRecordingScrollerBar* const narrow = Bar(2 * b + 19);
  narrow->SetMetrics(0, 1000, 100, 10, false);
  EXPECT_EQ(narrow->Corridor().Width(), 19);
  EXPECT_TRUE(narrow->Thumb().IsEmpty());
  TPoint const inCorridor(b + 5, 5);
  EXPECT_EQ(narrow->FindRegion(inCorridor), TScrollerBar::rgNone);
  // Two narrower arrows would fit into 30 pixels uncut. From 15 on they have to share the length,
  // 15 each, and no corridor is left.
  if (GetSystemMetrics(SM_CXHSCROLL) >= 15) {
    TRecordingScrollerBar* const tiny = Bar(30);
    tiny->SetMetrics(0, 1000, 100, 10, false);
    EXPECT_EQ(tiny->GetRect(TScrollerBar::rgPrevButton).Width(), 15);
    EXPECT_EQ(tiny->GetRect(TScrollerBar::rgNextButton).left, 15);
    EXPECT_TRUE(tiny->Corridor().IsEmpty());
  }
}

TEST_F(ScrollerBarTest, AScopeOfZeroDisablesTheArrowsFillsTheCorridorAndShowsNoText) {
  TRecordingScrollerBar* const bar = Bar(300);
  bar->Settings.ShowTrackingText = true;
  bar->SetMetrics(0, 0, 0, 0, false);
  EXPECT_FALSE(bar->IsPrevEnabled());
  EXPECT_FALSE(bar->IsNextEnabled());
  EXPECT_EQ(bar->Thumb(), bar->Corridor());
  PumpFor(50);
  TRect const corridor = bar->Corridor();
  // The dither alternates face and highlight pixels.
  COLORREF const a = ScreenPixel(bar->GetHandle(), corridor.left + 40, 4);
  COLORREF const b = ScreenPixel(bar->GetHandle(), corridor.left + 41, 4);
  // Which of the two colours falls on a given pixel is left open, so either one passes.
  EXPECT_TRUE(a == GetSysColor(COLOR_BTNFACE) || a == GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_TRUE(b == GetSysColor(COLOR_BTNFACE) || b == GetSysColor(COLOR_BTNHIGHLIGHT));
  // Held long enough for a repeat or a tracking text to show up, if the empty bar had one.
  Click(Screen(bar, corridor.left + 40, 4), false, 600);
  Click(Screen(bar, 3, 4));
  EXPECT_EQ(bar->Queries, 0);
  EXPECT_TRUE(bar->Positions.empty());
}

TEST_F(ScrollerBarTest, MetricsKeepTheRelativePlaceAndLogicalPositionsCentreThePage) {
  TRecordingScrollerBar* const bar = Bar(300);
  bar->SetMetrics(300, 1000, 100, 10, false);
  EXPECT_EQ(bar->GetLineSize(), 10) << "the line size, not the page size";
  // A position of -1 asks the bar to keep its relative place, measured against the scope: 300 of
  // 1000 becomes 600 of 2000.
  bar->SetMetrics(-1, 2000, 100, 10, false);
  EXPECT_EQ(bar->GetPosition(), 600);
  // The logical position is that of the page's middle: (600 + 100 / 2) / 2000. The way back gives
  // 0.5 * 2000 - 50 = 950.
  EXPECT_DOUBLE_EQ(bar->GetLogicalPosition(), 650.0 / 2000);
  bar->ScrollToLogicalPosition(0.5, false);
  EXPECT_EQ(bar->GetPosition(), 950);
  EXPECT_DOUBLE_EQ(bar->GetLogicalPosition(), 0.5);
  // A scope smaller than the page cuts the page down to it. The page then fills the scope, and 0
  // is the one position left.
  bar->SetScope(50, false);
  EXPECT_EQ(bar->GetPageSize(), 50);
  EXPECT_EQ(bar->GetPosition(), 0);
  bar->SetMetrics(0, 0, 100, 10, false);
  EXPECT_EQ(bar->GetPageSize(), 0);
  EXPECT_EQ(bar->GetLineSize(), 0);
}

TEST_F(ScrollerBarTest, MovesBeyondTheEndStopThereAndReportOnlyRealMoves) {
  TRecordingScrollerBar* const bar = Bar(300);
  bar->SetMetrics(0, 1000, 100, 10, false);
  bar->ScrollTo(5000, true);
  EXPECT_EQ(bar->GetPosition(), 900);
  bar->ScrollTo(901, true);
  // The second call is held to 900 too, where the bar already stands, so it reports nothing.
  ASSERT_EQ(bar->Positions.size(), 1u);
  EXPECT_EQ(bar->Positions[0].Position, 900);
  EXPECT_FALSE(bar->IsNextEnabled());
  EXPECT_TRUE(bar->IsPrevEnabled());
  bar->ScrollTo(-5, false);
  EXPECT_EQ(bar->GetPosition(), 0);
}

// The callback is a plain function, so it leaves its results in globals. -1 is not a position a
// bar can have.
std::int64_t gCallbackPosition = -1;
TScrollerBar* gCallbackBar = nullptr;
void __cdecl NewPositionCallback(std::uint32_t low, std::int32_t high, TScrollerBar* bar) {
  // The low half is unsigned, so widening it cannot disturb the high half. 15000000000 arrives as
  // high 3 and low 2115098112.
  gCallbackPosition = (static_cast<std::int64_t>(high) << 32) | low;
  gCallbackBar = bar;
}

TEST_F(ScrollerBarTest, PositionsBeyondThirtyTwoBitsReachTheCallbackAndTheParent) {
  TRecordingScrollerBar* const bar = Bar(300);
  // Lets the base class deliver the position, first as a command and later through the callback.
  bar->Hooked = false;
  std::int64_t const big = 5000000000LL;
  // The last position is 20000000000 - 500000000, so neither of the moves below is held back by
  // the end.
  bar->SetMetrics(0, 4 * big, big / 10, 1000, false);
  bar->ScrollTo(big + 7, true);
  ASSERT_EQ(Host.Positions.size(), 1u);
  EXPECT_EQ(Host.Positions[0], big + 7);
  EXPECT_EQ(Host.Count(WM_COMMAND, MAKEWPARAM(600, TScrollerBar::kNotifyCode)), 1);
  bar->Settings.NewPositionCallback = &NewPositionCallback;
  bar->ScrollTo(3 * big, true);
  EXPECT_EQ(gCallbackPosition, 3 * big);
  EXPECT_EQ(gCallbackBar, bar);
  EXPECT_EQ(Host.Positions.size(), 1u) << "the callback replaces the command";
}

TEST_F(ScrollerBarTest, HoldingTheNextArrowStepsAtThePressAfter400msThenEvery75ms) {
  TRecordingScrollerBar* const bar = Bar(300);
  bar->SetMetrics(0, 100000, 100, 1, false);
  TRect const next = bar->GetRect(TScrollerBar::rgNextButton);
  POINT const on = Screen(bar, next.left + 5, 5);
  MoveMouseTo(on);
  DWORD const pressed = GetTickCount();
  LeftButton(true);
  PumpFor(900);
  std::size_t const held = bar->Positions.size();
  // On time there would be about eight steps in 900 ms: at the press, at 400 and then every 75.
  // Five allow for late ticks, and the limits on the gaps below are wide for the same reason.
  ASSERT_GE(held, 5u);
  EXPECT_LT(bar->Positions[0].Tick - pressed, 100u);
  DWORD const second = bar->Positions[1].Tick - bar->Positions[0].Tick;
  EXPECT_GE(second, 350u);
  EXPECT_LE(second, 560u);
  for (std::size_t i = 2; i < held; ++i) {
    DWORD const gap = bar->Positions[i].Tick - bar->Positions[i - 1].Tick;
    EXPECT_GE(gap, 50u) << i;
    EXPECT_LE(gap, 160u) << i;
  }
  // With a line size of 1 and a start at 0, the position equals the number of steps.
  EXPECT_EQ(bar->GetPosition(), static_cast<std::int64_t>(held));
  // Off the arrow the steps pause, back on it they go on.
  MoveMouseTo(Screen(bar, 150, 30));
  std::size_t const off = bar->Positions.size();
  PumpFor(300);
  EXPECT_EQ(bar->Positions.size(), off);
  MoveMouseTo(on);
  PumpFor(300);
  EXPECT_GT(bar->Positions.size(), off);
  LeftButton(false);
  PumpFor(30);
  EXPECT_EQ(bar->GetRepeatTimerId(), 0u);

  // A release within 400 ms leaves one step and no timer.
  bar->Positions.clear();
  Click(on, false, 100);
  EXPECT_EQ(bar->Positions.size(), 1u);
  EXPECT_EQ(bar->GetRepeatTimerId(), 0u);
  // Waits past the 400 ms, when a timer left running would add a second step.
  PumpFor(500);
  EXPECT_EQ(bar->Positions.size(), 1u);
}

// Two quick presses are two steps: the second comes as a double click.
TEST_F(ScrollerBarTest, AQuickSecondPressOnAnArrowStepsAgain) {
  TRecordingScrollerBar* const bar = Bar(300);
  bar->SetMetrics(0, 1000, 100, 10, false);
  POINT const next = Screen(bar, bar->GetRect(TScrollerBar::rgNextButton).left + 5, 5);
  MoveMouseTo(next);
  for (int press = 0; press < 2; ++press) {
    Button(next, MOUSEEVENTF_LEFTDOWN);
    // Short pauses keep the second press within the double-click time.
    PumpFor(20);
    Button(next, MOUSEEVENTF_LEFTUP);
    PumpFor(20);
  }
  EXPECT_EQ(bar->GetPosition(), 20);
  EXPECT_EQ(bar->Positions.size(), 2u);
  // The second press must give the mouse back too, or other windows would get no clicks.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollerBarTest, ClicksOnADisabledPreviousArrowDoNothing) {
  TRecordingScrollerBar* const bar = Bar(300);
  bar->SetMetrics(0, 1000, 100, 10, false);
  POINT const prev = Screen(bar, 4, 5);
  Click(prev);
  Click(prev, true);
  EXPECT_TRUE(bar->Positions.empty());
  EXPECT_EQ(bar->GetPosition(), 0);
  // Enabled, the right button jumps to the ends.
  Click(Screen(bar, bar->GetRect(TScrollerBar::rgNextButton).left + 4, 5), true);
  EXPECT_EQ(bar->GetPosition(), 900);
  TPoint client(prev.x, prev.y);
  bar->ScreenToClient(client);
  // Makes sure the point really lies on the arrow, so that the clicks above did nothing because it
  // was disabled and not because they missed.
  EXPECT_EQ(bar->FindRegion(client), TScrollerBar::rgPrevButton);
  Click(prev, true);
  EXPECT_EQ(bar->GetPosition(), 0);
}

TEST_F(ScrollerBarTest, ARightClickInTheCorridorCentresTheThumbOnTheCursor) {
  TRecordingScrollerBar* const bar = Bar(300);
  bar->SetMetrics(0, 1000, 100, 10, false);
  TRect const corridor = bar->Corridor();
  int const thumb = bar->Thumb().Width();
  int const x = corridor.left + 150;
  Click(Screen(bar, x, 5), true);
  int const travel = corridor.Width() - thumb;
  // The click marks the thumb's middle, so half a thumb is taken off first. With 17-pixel arrows x
  // is 167, the thumb 26 and the travel 240: 900 * (167 - 13 - 17) / 240 = 513.75, which rounds to
  // 514.
  std::int64_t const expected = static_cast<std::int64_t>(
      RoundToClosestInteger(900.0 * (x - thumb / 2 - corridor.left) / travel));
  EXPECT_EQ(bar->GetPosition(), expected);
  ASSERT_EQ(bar->Positions.size(), 1u);
  // Halving the thumb and rounding the position may cost a pixel.
  EXPECT_LE(std::abs((bar->Thumb().left + bar->Thumb().right) / 2 - x), 1);
  Click(Screen(bar, corridor.right - 2, 5), true);
  EXPECT_EQ(bar->GetPosition(), 900) << "clamped to the end";
}

TEST_F(ScrollerBarTest, AShortStillClickOnTheThumbIconOpensTheMenu) {
  TRecordingScrollerBar* const bar = Bar(300);
  bar->Settings.ThumbHasMenuIcon = true;
  bar->UseDefaultIcons();
  bar->SetMetrics(0, 1000, 100, 10, false);
  TRect const icon = bar->GetIconRect();
  POINT const on = Screen(bar, icon.left + 6, icon.top + 6);
  Click(on);
  ASSERT_EQ(bar->Menus.size(), 1u);
  TRect screenIcon = icon;
  // The bar hands OnMenu the icon's place in screen coordinates, while GetIconRect gives client
  // ones.
  bar->ClientToScreen(screenIcon);
  EXPECT_EQ(bar->Menus[0], screenIcon);
  Click(on, false, 650);
  EXPECT_EQ(bar->Menus.size(), 1u) << "a long press is no menu click";
  MoveMouseTo(on);
  LeftButton(true);
  // Two pixels down from the middle is still on the 12-pixel icon, so it is the movement alone
  // that rules the menu out.
  MoveMouseTo({on.x, on.y + 2});
  LeftButton(false);
  EXPECT_EQ(bar->Menus.size(), 1u) << "a press that moved is no menu click";
}

TEST_F(ScrollerBarTest, TheDefaultGrabIconStaysInsideItsPlaceOnTheThumb) {
  GraphicsTest::TCommonRscScope resources;
  TRecordingScrollerBar* const bar = Bar(300);
  bar->Settings.ThumbHasGrabIcon = true;
  bar->UseDefaultIcons();
  // A page of 300 makes the thumb wide enough to leave plain face on both sides of the icon, which
  // the samples below need.
  bar->SetMetrics(0, 1000, 300, 10, false);
  PumpFor(50);
  TRect const icon = bar->GetIconRect();
  TRect const thumb = bar->GetRect(TScrollerBar::rgThumb);
  ASSERT_GT(thumb.Width(), icon.Width() + 8);
  HWND const window = bar->GetHandle();
  COLORREF const face = GetSysColor(COLOR_BTNFACE);
  int const middle = (icon.top + icon.bottom) / 2;
  // The face around the icon, inside the thumb's edges.
  EXPECT_EQ(ScreenPixel(window, icon.right + 1, middle), face);
  EXPECT_EQ(ScreenPixel(window, icon.right + 3, icon.top + 1), face);
  EXPECT_EQ(ScreenPixel(window, icon.left - 2, middle), face);
  int drawn = 0;
  for (int y = icon.top; y < icon.bottom; ++y) {
    for (int x = icon.left; x < icon.right; ++x) {
      // Counts the pixels that differ from the face colour, without asking what the icon looks
      // like.
      drawn += ScreenPixel(window, x, y) != face ? 1 : 0;
    }
  }
  EXPECT_GT(drawn, 0) << "the icon is there";
}

TEST_F(ScrollerBarTest, DraggingSnapsToWholePositionsOrFollowsTheMouse) {
  for (bool snap : {true, false}) {
    TRecordingScrollerBar* const bar = Bar(300);
    bar->Settings.ThumbSnaps = snap;
    bar->SetMetrics(0, 10, 5, 1, false);
    TRect const corridor = bar->Corridor();
    TRect const thumb = bar->Thumb();
    int const travel = corridor.Width() - thumb.Width();
    int const grab = thumb.left + 10;
    MoveMouseTo(Screen(bar, grab, 5));
    LeftButton(true);
    // A little over half of one position's width, so that rounding goes up. With 17-pixel arrows
    // the travel is 133 and the mouse moves 16: 5 * 16 / 133 = 0.6, which gives position 1.
    int const moveBy = travel / 5 / 2 + 3;
    MoveSteadyTo(Screen(bar, grab + moveBy, 5));
    std::int64_t const expected =
        static_cast<std::int64_t>(RoundToClosestInteger(5.0 * moveBy / travel));
    EXPECT_EQ(bar->GetPosition(), expected) << snap;
    int const place = corridor.left + static_cast<int>(travel * static_cast<double>(expected) / 5);
    // A snapping thumb jumps to the place of position 1, 26 pixels along in that example. The
    // other one stays 16 pixels along, under the mouse, until the release.
    EXPECT_EQ(bar->Thumb().left, snap ? place : corridor.left + moveBy) << snap;
    EXPECT_EQ(bar->Starts, 1);
    LeftButton(false);
    EXPECT_EQ(bar->Thumb().left, place) << snap << ": settles on release";
    EXPECT_EQ(bar->Ends, 1);
    EXPECT_FALSE(bar->Positions.empty());
    bar->Destroy();
  }
}

TEST_F(ScrollerBarTest, PullingTheGrabbedIconOffTheThumbReportsTheDistance) {
  TRecordingScrollerBar* const bar = Bar(300);
  bar->Settings.ThumbHasGrabIcon = true;
  bar->UseDefaultIcons();
  bar->SetMetrics(200, 1000, 100, 10, false);
  TRect const icon = bar->GetIconRect();
  TRect const thumb = bar->Thumb();
  POINT const on = Screen(bar, icon.left + 6, icon.top + 6);
  MoveMouseTo(on);
  LeftButton(true);
  MoveSteadyTo(Screen(bar, icon.left + 6, thumb.bottom + 12));
  // The capture is what brings the bar mouse moves from outside its window.
  EXPECT_EQ(GetCapture(), bar->GetHandle());
  ASSERT_FALSE(bar->Offsets.empty());
  // The distance counts from the thumb's edge, not from where the icon was grabbed.
  EXPECT_EQ(bar->Offsets.back().Offset, 12);
  // The pointer moved straight down, so the position along the bar is unchanged.
  EXPECT_EQ(bar->Offsets.back().Position, 200);
  EXPECT_EQ(bar->Starts, 1);
  MoveSteadyTo(on);
  EXPECT_EQ(bar->Offsets.back().Offset, 0);
  LeftButton(false);
  EXPECT_EQ(bar->GetPosition(), 200);
}

TEST_F(ScrollerBarTest, AutomaticStepsStayBetweenOneAndAPageAndASecondSwitchKeepsItsState) {
  TRecordingScrollerBar* const bar = Bar(300);
  // Starts far from both ends, so that no step is shortened by them.
  bar->SetMetrics(5000, 1000000, 50, 1, false);
  TWindow* const watched = &Host;
  MoveMouseTo({Host.GetWindowRect().left + 200, Host.GetWindowRect().top + 150});
  LeftButton(true);
  POINT cursor{};
  // The place is read back, since the distances below count from where the pointer really is.
  GetCursorPos(&cursor);
  struct TCase {
    std::int64_t Factor;
    int Distance;
    std::int64_t Step;
  };
  // 70 pixels at 1000 units each are cut to the page of 50, and at 0 units they are raised to 1.
  // At one unit per pixel the exponential step comes through, negative because the reference lies
  // right of the pointer.
  for (TCase const c :
       {TCase{1000, 70, 50}, TCase{0, 70, 1}, TCase{1, -30, -(MapLinearToExp(29, 100) + 1)}}) {
    bar->PixelFactor = c.Factor;
    bar->Positions.clear();
    std::int64_t previous = bar->GetPosition();
    TPoint const reference(cursor.x - c.Distance, cursor.y);
    bar->EnableAutoScroll(*watched, reference, false);
    PumpFor(300);
    bar->DisableAutoScroll();
    ASSERT_GE(bar->Positions.size(), 2u) << c.Factor;
    for (auto const& note : bar->Positions) {
      // Checks the differences, so the cases can follow one another without a return to the start.
      EXPECT_EQ(note.Position - previous, c.Step) << c.Factor;
      previous = note.Position;
    }
  }
  TPoint const first(cursor.x - 5, cursor.y);
  bar->EnableAutoScroll(*watched, first, false);
  bar->EnableAutoScroll(*watched, TPoint(cursor.x - 50, cursor.y), true);
  // The second call came while the first was still running, so its point and its fast flag are
  // ignored.
  EXPECT_EQ(bar->GetModeRefPoint(), first);
  bar->DisableAutoScroll();
  EXPECT_FALSE(bar->IsAutoScrolling());
  LeftButton(false);
}

} // namespace
