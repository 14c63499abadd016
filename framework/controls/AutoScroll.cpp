/*
 * Drives scrolling that repeats while the mouse button is held, on a 50 ms timer. Switch starts
 * and ends the timer; Tick judges one timer message from the button and the mouse position and
 * answers what to do, how fast and which way. Tick never stops the timer itself: on Stop the
 * caller has to call Switch without a window. Both must be given the same countdown and last mouse
 * position.
 */
#include "framework/controls/AutoScroll.h"

#include "foundation/core/NumericUtilities.h"
#include "framework/controls/ScrollBar.h"
#include "framework/graphics/TIcon.h"

#include <algorithm>
#include <cmath>

TAutoScrollState::TAutoScrollState()
    : Window(nullptr), Area(0, 0, 0, 0), TimerId(0), RefPoint(0, 0), SavedCursor(nullptr),
      CursorId(0), Fast(false) {}

int TAutoScrollState::CursorFor(bool horizontal, bool backwards) {
  if (horizontal) {
    return backwards ? 17016 : 17018;
  }
  return backwards ? 17012 : 17014;
}

void TAutoScrollState::ShowCursor(int number) {
  if (SavedCursor != nullptr && number == CursorId) {
    return;
  }
  HCURSOR const previous = Uvelle::SetFrameworkCursor(number, nullptr);
  // Saved on the first change only, so turning from one direction's cursor to the other keeps the
  // one to put back.
  if (SavedCursor == nullptr) {
    SavedCursor = previous;
  }
  CursorId = number;
}

void TAutoScrollState::RestoreCursor() {
  if (SavedCursor != nullptr) {
    ::SetCursor(SavedCursor);
    SavedCursor = nullptr;
  }
  CursorId = 0;
}

void TAutoScrollState::SetModeRefPoint(TPoint const* point) {
  if (point != nullptr) {
    RefPoint = *point;
    return;
  }
  // (0, 0) stands for no reference point and makes Tick measure from the window's bounds.
  RefPoint = TPoint(0, 0);
  RestoreCursor();
}

void TAutoScrollState::Switch(HWND bar, UINT_PTR timerId, TWindow* window, TRect const* area,
                              TPoint const* reference, bool fast, std::int32_t& countdown,
                              TPoint& lastCursor) {
  Fast = fast;
  Area = area ? *area : TRect(0, 0, 0, 0);
  Window = window;
  if (window != nullptr) {
    if (TimerId != 0) {
      return;
    }
    TimerId = ::SetTimer(bar, timerId, 50, nullptr);
    countdown = 0;
    ::GetCursorPos(&lastCursor);
    SetModeRefPoint(reference);
    return;
  }
  if (TimerId != 0) {
    ::KillTimer(bar, TimerId);
    TimerId = 0;
    RestoreCursor();
  }
}

TAutoScrollState::TDecision TAutoScrollState::Tick(bool horizontal, HWND boundsWindow,
                                                   std::int32_t& countdown, TPoint& lastCursor) {
  TDecision decision{Nothing, 0, false, false};
  if (IsAutoScrollSuspended()) {
    return decision;
  }
  // A countdown of 2 skips one tick: the first lowers it to 1 and returns, the second reaches 0
  // and goes on.
  if (countdown != 0) {
    --countdown;
    if (countdown > 0) {
      return decision;
    }
  }
  // The real button, not the queue's idea of it: the press may have gone to
  // another window.
  int const leftButton = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if ((::GetAsyncKeyState(leftButton) & 0x8000) == 0) {
    decision.Kind = Stop;
    return decision;
  }
  TPoint cursor;
  ::GetCursorPos(&cursor);
  if (HasArea()) {
    // The area limits the mouse only across the scrolling direction, so it may run past the area's
    // ends and still scroll.
    bool const inside =
        horizontal
            ? cursor.y >= Area.top && cursor.y < Area.bottom && cursor.x >= 0 && cursor.x < 32767
            : cursor.x >= Area.left && cursor.x < Area.right && cursor.y >= 0 && cursor.y < 32767;
    if (!inside) {
      RestoreCursor();
      return decision;
    }
    if (Fast) {
      countdown = 0;
    } else {
      double const dx = cursor.x - lastCursor.x;
      double const dy = cursor.y - lastCursor.y;
      // A quick move delays the step: 3 by 4 pixels gives 5 and passes, 6 by 0 sets the countdown.
      if (static_cast<int>(std::sqrt(dx * dx + dy * dy)) > 5) {
        countdown = 2;
      }
      lastCursor = cursor;
    }
  }
  int along = 0;
  int low = 0;
  int high = 0;
  int levels = 100;
  int multiplier = 1;
  if (RefPoint.x != 0 || RefPoint.y != 0) {
    along = horizontal ? cursor.x : cursor.y;
    low = high = horizontal ? RefPoint.x : RefPoint.y;
  } else {
    TPoint client = cursor;
    RECT extent{};
    if (boundsWindow != nullptr) {
      ::ScreenToClient(boundsWindow, &client);
      ::GetClientRect(boundsWindow, &extent);
    }
    along = horizontal ? client.x : client.y;
    high = horizontal ? extent.right : extent.bottom;
    levels = 18;
    multiplier = 4;
  }
  int const reach = Fast ? 1000 : 80;
  int k = 0;
  if (along < low) {
    k = low - along;
    decision.Backwards = true;
  } else if (along > high) {
    k = along - high;
  }
  // No distance, or one of 80 pixels and more (1000 when Fast), means no scrolling.
  if (k < 1 || k >= reach) {
    RestoreCursor();
    return decision;
  }
  // 30 pixels outside the bounds give min(29, 17) = 17; 30 from a reference point give 29.
  int const n = std::min(k - 1, levels - 1);
  decision.Kind = Step;
  decision.Speed = MapLinearToExp(n, levels) * multiplier + 1;
  decision.Now = countdown == 0;
  ShowCursor(CursorFor(horizontal, decision.Backwards));
  return decision;
}
