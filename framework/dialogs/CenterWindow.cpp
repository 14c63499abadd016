/*
 * Computes centered positions in two ways. One function moves a window to the middle of the work
 * area of the monitor nearest a point or the cursor; the other only repositions a rectangle within
 * the virtual screen, and touches no window.
 */
#include "framework/dialogs/CenterWindow.h"

#include "framework/window/TWindow.h"

#include <algorithm>

void CenterWindow(TWindow& window, CenterMode, TPoint const* point) {
  TPoint cursor;
  if (point) {
    cursor = *point;
  } else {
    ::GetCursorPos(&cursor);
  }
  MONITORINFO info{};
  // The monitor query fails unless the size is set first; the primary screen's full area then
  // remains in use.
  info.cbSize = sizeof info;
  RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (::GetMonitorInfoA(::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info)) {
    screen = info.rcWork;
  }
  TRect const rect = window.GetWindowRect();
  // With a work area from 0 to 1920 and a width of 400, x becomes 760.
  int x = screen.left + (screen.right - screen.left - rect.Width()) / 2;
  int y = screen.top + (screen.bottom - screen.top - rect.Height()) / 2;
  // A window larger than the screen keeps its top-left corner on it.
  x = std::max(static_cast<int>(screen.left),
               std::min(x, static_cast<int>(screen.right) - rect.Width()));
  y = std::max(static_cast<int>(screen.top),
               std::min(y, static_cast<int>(screen.bottom) - rect.Height()));
  HWND const parent = ::GetParent(window.GetHandle());
  POINT topLeft{x, y};
  // A child window is positioned in its parent's client coordinates, not the screen's.
  if (parent && (window.GetStyle() & WS_CHILD)) {
    ::ScreenToClient(parent, &topLeft);
  }
  window.SetWindowPos(nullptr, topLeft.x, topLeft.y, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void GetCenteredRect(CenterMode mode, TRect& rect, TRect const*) {
  int const left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
  int const top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  int const right = left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
  int const bottom = top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  int const w = rect.Width();
  int const h = rect.Height();
  int x = 0;
  int y = 0;
  if (mode == CenterOnCursor) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    x = std::max(0, static_cast<int>(cursor.x) - w / 2);
    y = std::max(0, static_cast<int>(cursor.y) - h / 2);
  } else if (mode == CenterOnCursorScreen) {
    x = left + (right - left - w) / 2;
    y = top + (bottom - top - h) / 2;
  }
  int const cx = 2 * ::GetSystemMetrics(SM_CXVSCROLL);
  int const cy = 2 * ::GetSystemMetrics(SM_CYHSCROLL);
  // The lower bound is applied last, so an oversized rectangle starts at the margin. With 17-pixel
  // scroll bars the margin is 34, and a width of 400 on a right edge of 1920 limits x to 1486.
  x = std::max(cx, std::min(x, right - w - cx));
  y = std::max(cy, std::min(y, bottom - h - cy));
  rect.MoveTo(x, y);
}
