/*
 * Turns scroll input into a logical position and carries it out to the attached windows and the
 * system bar. The SB handlers and the auto-scroll timer work out a target and hand it to ScrollTo,
 * which clamps it, shifts or invalidates the windows, then moves the thumb and calls NotifyNewPos.
 * Position is the master value; the system bar holds a scaled copy that is too coarse to be read
 * back once the range exceeds 32767. The conversions read Range, so a new range has to be stored
 * before a page or position is converted.
 */
#include "framework/controls/ScrollBar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Every framework scroll bar waits on the same countdown and compares with
// the same last cursor point.
std::int32_t gCountdown = 0;
TPoint gLastCursor(0, 0);

constexpr int kBarMax = 32767;
// 1/32767 as the single-precision number the conversion has always used.
constexpr float kInverseBarMax = 3.0518509e-05f;

} // namespace

DEFINE_RESPONSE_TABLE1(ScrollBar, TScrollBar)
EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM), END_RESPONSE_TABLE;

// LastBarPosition starts at -1, which no bar position matches, so the first thumb message is acted
// on.
ScrollBar::ScrollBar(TWindow* parent, TWindow* scrolled, bool horizontal, BottomMode mode)
    : TScrollBar(parent, 0, 0, 0, 0, 0, horizontal), Position(0), Range(100), LineStep(1),
      PageStep(1), VisibleLength(0), ScrollWindowCount(0), Units(1),
      Horizontal(horizontal), ScrollWindows{}, Bottom(mode), ScrollMode(true), LastBarPosition(-1) {
  if (scrolled != nullptr) {
    ScrollWindows[0] = scrolled;
    ScrollWindowCount = 1;
  }
}

long ScrollBar::BarToPosition(int bar) const {
  if (Range <= kBarMax) {
    return bar;
  }
  // With a Range of 100000 one bar step covers about three positions: bar 16383 gives 49998.
  return static_cast<long>(static_cast<double>(Range) * bar * static_cast<double>(kInverseBarMax));
}

int ScrollBar::PositionToBar(long position) const {
  if (Range <= kBarMax) {
    return static_cast<int>(position);
  }
  // Position 50000 of 100000 becomes 16383.5, cut to 16383; converting that back gives 49998, so a
  // round trip may lose a few positions.
  return static_cast<int>(position * static_cast<double>(kBarMax) / Range);
}

// The system's highest reachable position is maximum - page + 1, and the extra 1 makes it agree
// with the limit in ScrollTo. With a range of 100 and 20 visible the page is 21, and the thumb
// stops at 80.
int ScrollBar::BarPageFor(long visible) const {
  if (Range <= kBarMax) {
    return static_cast<int>(visible) + 1;
  }
  return static_cast<int>(visible * static_cast<double>(kBarMax) / Range) + 1;
}

// Stores the position without clamping it, and neither scrolls the windows nor calls NotifyNewPos;
// ScrollTo does all three.
void ScrollBar::SetPosition32(long position) {
  Position = static_cast<std::int32_t>(position);
  UpdatePosition();
}

void ScrollBar::UpdatePosition() {
  if (!GetHandle()) {
    return;
  }
  TScrollBar::SetPosition(PositionToBar(Position));
  // Read back because the system may limit what it was given; SBThumbPosition compares with the
  // position the bar really took.
  LastBarPosition = TScrollBar::GetPosition();
}

void ScrollBar::SetUnits(int units) {
  Units = units;
  SetPageSize();
}

void ScrollBar::SetPageSize() {
  TWindow* const first = ScrollWindows[0];
  if (first == nullptr || !first->GetHandle() || Units <= 0) {
    return;
  }
  TRect const client = first->GetClientRect();
  int const extent = Horizontal ? client.Width() : client.Height();
  if (extent == 0) {
    return;
  }
  // One unit less than fits, so a page scroll keeps a line of the old view: an extent of 199 with
  // Units 20 gives 10 - 1 = 9.
  PageStep = std::max(1, (extent + 1) / Units - 1);
}

void ScrollBar::SetBarPageSize(long visible, bool redraw) {
  SCROLLINFO info{};
  // SIF_DISABLENOSCROLL keeps a bar with nothing to scroll visible but disabled instead of hiding
  // it.
  info.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
  info.nPage = static_cast<UINT>(BarPageFor(visible));
  SetScrollInfo(&info, redraw);
  VisibleLength = static_cast<std::int32_t>(visible);
  SCROLLINFO now{};
  now.fMask = SIF_RANGE | SIF_PAGE;
  GetScrollInfo(&now);
  // Compared with the page the system accepted. With a range of 100, 20 visible gives 21 < 100 and
  // an enabled bar; 100 visible gives 101 and a disabled one.
  EnableWindow(static_cast<int>(now.nPage) < now.nMax - now.nMin);
}

void ScrollBar::SetBarRange(long range, long visible, bool update) {
  // Stored first because BarPageFor scales by the new range.
  Range = static_cast<std::int32_t>(range);
  int min = 0;
  int max = 0;
  GetRange(min, max);
  int const m = static_cast<int>(std::clamp(range, 0L, static_cast<long>(kBarMax)));
  // The system maximum can stay the same while Range changes: 50000 and 60000 both end at 32767.
  // Then only the page needs setting.
  if (m == max) {
    if (visible != 0) {
      SetBarPageSize(visible, update);
      VisibleLength = static_cast<std::int32_t>(visible);
    }
  } else {
    SCROLLINFO info{};
    info.fMask = SIF_RANGE | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = m;
    // A visible length of 0 means unknown: the page and VisibleLength keep their old values.
    if (visible != 0) {
      info.fMask |= SIF_PAGE;
      info.nPage = static_cast<UINT>(BarPageFor(visible));
    }
    SetScrollInfo(&info, false);
    SCROLLINFO now{};
    now.fMask = SIF_PAGE;
    GetScrollInfo(&now);
    EnableWindow(static_cast<int>(now.nPage) < m);
    if (visible != 0) {
      VisibleLength = static_cast<std::int32_t>(visible);
    }
  }
  Invalidate(true);
  if (update) {
    for (int i = 0; i < ScrollWindowCount; ++i) {
      ScrollWindows[i]->Invalidate(true);
    }
    // Pulls the position back into a range that has shrunk: position 90 with a new range of 50 and
    // 10 visible moves to 40.
    ScrollTo(Position, true);
  }
}

void ScrollBar::ScrollTo(long position, bool update) {
  if (ScrollWindows[0] == nullptr) {
    return;
  }
  // When more is visible than the range holds, the upper limit is negative and the outer max
  // settles on 0.
  long const target = std::max(0L, std::min(position, static_cast<long>(Range - VisibleLength)));
  if (target == Position) {
    return;
  }
  for (int i = 0; i < ScrollWindowCount; ++i) {
    TWindow* const window = ScrollWindows[i];
    // Position still holds the old value here, as the distance to shift is taken from it. A window
    // that can't be shifted is repainted whole.
    if (!ScrollMode || !ScrollWindow(window, static_cast<long>(Position) * Units, target * Units)) {
      window->Invalidate(true);
    }
  }
  // Set before the windows repaint, so that painting code asking for the position gets the new
  // one.
  Position = static_cast<std::int32_t>(target);
  if (update) {
    for (int i = 0; i < ScrollWindowCount; ++i) {
      ScrollWindows[i]->UpdateWindow();
    }
  }
  UpdatePosition();
  NotifyNewPos();
}

bool ScrollBar::ScrollWindow(TWindow* window, long from, long to) {
  // Content moves against the scroll direction: going from 100 to 140 shifts it by -40, that is up
  // or left.
  long const d = from - to;
  if (std::labs(d) >= PageStep) {
    return false;
  }
  int const dx = Horizontal ? static_cast<int>(d) : 0;
  int const dy = Horizontal ? 0 : static_cast<int>(d);
  ::ScrollWindow(window->GetHandle(), dx, dy, nullptr, nullptr);
  return true;
}

void ScrollBar::AddScrollWindow(TWindow* window) {
  // A null window or one beyond the fifth is silently ignored; a window added twice is kept twice.
  if (window != nullptr && ScrollWindowCount < kMaxScrollWindows) {
    ScrollWindows[ScrollWindowCount++] = window;
  }
}

void ScrollBar::RemoveScrollWindow(TWindow* window) {
  for (int i = 0; i < ScrollWindowCount; ++i) {
    if (ScrollWindows[i] == window) {
      // Closes the gap so that slot 0 stays filled while any window is left, which ScrollTo relies
      // on.
      std::copy(ScrollWindows + i + 1, ScrollWindows + ScrollWindowCount, ScrollWindows + i);
      ScrollWindows[--ScrollWindowCount] = nullptr;
      return;
    }
  }
}

void ScrollBar::SBLineUp() {
  NotifyScrolling(true);
  ScrollTo(Position - LineStep, true);
}
void ScrollBar::SBLineDown() {
  NotifyScrolling(true);
  ScrollTo(Position + LineStep, true);
}
void ScrollBar::SBPageUp() {
  NotifyScrolling(true);
  ScrollTo(Position - PageStep, true);
}
void ScrollBar::SBPageDown() {
  NotifyScrolling(true);
  ScrollTo(Position + PageStep, true);
}
void ScrollBar::SBThumbTrack(int thumbPos) {
  NotifyScrolling(true);
  SBThumbPosition(thumbPos);
}
void ScrollBar::SBThumbPosition(int thumbPos) {
  // Letting go of an unmoved thumb must not scroll. In a range of 100000 position 50000 shows as
  // bar 16383, and converting that back would jump to 49998.
  if (thumbPos == LastBarPosition) {
    return;
  }
  ScrollTo(BarToPosition(thumbPos), true);
}
void ScrollBar::SBTop() {
  ScrollTo(0, true);
}
void ScrollBar::SBBottom() {
  // Range lies past the last valid position; ScrollTo cuts it to Range - VisibleLength.
  ScrollTo(Range, true);
}
void ScrollBar::SBEndScroll() {
  NotifyScrolling(false);
}

void ScrollBar::EnableAutoScroll(TWindow& window, TWindow& area, bool fast) {
  TRect const rect = area.GetWindowRect();
  EnableAutoScroll(&window, &rect, nullptr, fast);
}

void ScrollBar::EnableAutoScroll(TWindow& window, TRect const& area, bool fast) {
  EnableAutoScroll(&window, &area, nullptr, fast);
}

void ScrollBar::EnableAutoScroll(TWindow& window, TPoint const& reference, bool fast) {
  EnableAutoScroll(&window, nullptr, &reference, fast);
}

// Ends auto-scrolling by switching to a null window.
void ScrollBar::DisableAutoScroll() {
  EnableAutoScroll(nullptr, nullptr, nullptr, false);
}

void ScrollBar::EnableAutoScroll(TWindow* window, TRect const* area, TPoint const* reference,
                                 bool fast) {
  Auto.Switch(GetHandle(), kAutoScrollTimer, window, area, reference, fast, gCountdown,
              gLastCursor);
}

void ScrollBar::EvTimer(UINT_PTR id) {
  if (id == kAutoScrollTimer && Auto.TimerId != 0) {
    OnAutoScrollTimer();
    return;
  }
  DefaultProcessing();
}

void ScrollBar::OnAutoScrollTimer() {
  TWindow* const first = ScrollWindows[0];
  TAutoScrollState::TDecision const decision =
      Auto.Tick(Horizontal, first ? first->GetHandle() : nullptr, gCountdown, gLastCursor);
  if (decision.Kind == TAutoScrollState::Stop) {
    DisableAutoScroll();
    return;
  }
  if (decision.Kind != TAutoScrollState::Step || !decision.Now) {
    return;
  }
  long step = 0;
  if (Horizontal) {
    step = std::clamp<long>(decision.Speed, 1, std::max(1, PageStep));
  } else {
    long const line = LineStep;
    // At least one line and at most a page: LineStep 3 at speed 4 gives 12, cut to 10 by a
    // PageStep of 10.
    step =
        std::clamp<long>(line * decision.Speed, line, std::max(line, static_cast<long>(PageStep)));
  }
  if (decision.Backwards) {
    step = -step;
  }
  if (::GetAsyncKeyState(VK_SHIFT) & 0x8000) {
    // Applied after the clamp, so with Shift a step may exceed a page.
    step *= 4;
  }
  TPoint point;
  ::GetCursorPos(&point);
  if (first != nullptr) {
    first->ScreenToClient(point);
  }
  TWindow* const window = Auto.Window;
  if (window != nullptr) {
    window->OnPreAutoScroll(point);
  }
  // Without an immediate repaint; the window hears of the step before and after it, with the
  // cursor in the first scrolled window's coordinates.
  ScrollTo(Position + step, false);
  if (window != nullptr) {
    window->OnPostAutoScroll(point);
  }
}

void ScrollBar::CleanupWindow() {
  // Stopped before the base clean-up, while the handle the timer belongs to is still there.
  DisableAutoScroll();
  TScrollBar::CleanupWindow();
}
