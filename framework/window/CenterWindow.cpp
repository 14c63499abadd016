/*
 * Places a window or a rectangle by computing a top-left corner from a mode. Both entry points
 * follow the same path: they measure the screen and the size, choose a position in a switch, and
 * pass it through Clamp before applying it. They differ in the screen they use: the window takes
 * the whole area of the monitor under the mouse cursor, the rectangle the bounding box of the
 * virtual screen.
 */
#include "framework/window/CenterWindow.h"

#include "framework/window/TWindow.h"

#include <algorithm>

namespace {

// Centres a size on a point; coordinates below 1 become 0.
TPoint CentreOn(TPoint const& centre, int w, int h) {
  // A width of 300 centred on x = 100 gives 100 - 150 = -50, which becomes 0.
  int x = centre.x - w / 2;
  int y = centre.y - h / 2;
  return TPoint(x < 1 ? 0 : x, y < 1 ? 0 : y);
}

// The margin of two scroll-bar widths inside the screen's right and bottom
// edges, then above its 2 cx, 2 cy.
TPoint Clamp(TPoint position, int w, int h, TRect const& screen) {
  int const cx = ::GetSystemMetrics(SM_CXVSCROLL);
  int const cy = ::GetSystemMetrics(SM_CYHSCROLL);
  int x = std::min(static_cast<int>(position.x), static_cast<int>(screen.right) - w - 2 * cx);
  int y = std::min(static_cast<int>(position.y), static_cast<int>(screen.bottom) - h - 2 * cy);
  // The lower bound comes last and so wins when the size does not fit: with cx = 17, a right edge
  // of 800 and w = 790, the minimum is at most -24 and this makes it 34.
  x = std::max(x, 2 * cx);
  y = std::max(y, 2 * cy);
  return TPoint(x, y);
}

TPoint Centre(TRect const& rect) {
  return TPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

} // namespace

void CenterWindow(TWindow& window, CenterMode mode, TPoint const* point) {
  TPoint const given = point ? *point : TPoint(0, 0);
  TPoint cursor;
  ::GetCursorPos(&cursor);
  // The primary screen's size stands in when the monitor query fails.
  TRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (::GetMonitorInfoA(::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info)) {
    screen = info.rcMonitor;
  }
  TRect const rect = window.GetWindowRect();
  int const w = rect.Width();
  int const h = rect.Height();
  TPoint position(0, 0);
  switch (mode) {
  case CenterOnCursorScreen:
  case CenterOnParent: {
    TRect reference = screen;
    // A parent without a handle has no rectangle on the screen yet, so the monitor stays the
    // reference.
    if (mode == CenterOnParent && window.GetParentO() && window.GetParentO()->GetHandle()) {
      reference = window.GetParentO()->GetWindowRect();
    }
    TPoint const centre = Centre(reference);
    position = TPoint(centre.x - w / 2, centre.y - h / 2);
    break;
  }
  case CenterOnPoint:
    position = CentreOn(given, w, h);
    break;
  case CenterOnCursor:
    position = CentreOn(cursor, w, h);
    break;
  case TopLeftAtPoint:
    position = given;
    break;
  default:
    break;
  }
  position = Clamp(position, w, h, screen);
  POINT topLeft{position.x, position.y};
  HWND const parent = ::GetParent(window.GetHandle());
  // A child is positioned in its parent's client coordinates. The style test is needed because
  // GetParent also returns the owner of a popup, which stays in screen coordinates.
  if (parent && (window.GetStyle() & WS_CHILD) != 0) {
    ::ScreenToClient(parent, &topLeft);
  }
  // SWP_NOSIZE makes the two zero sizes ignored; HWND_TOP still raises the window among its
  // siblings.
  window.SetWindowPos(HWND_TOP, topLeft.x, topLeft.y, 0, 0,
                      SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
}

void GetCenteredRect(CenterMode mode, TRect& rect, TRect const* reference) {
  // The origin is negative when a monitor lies left of or above the primary one: -1920 plus a
  // width of 3840 gives a right edge of 1920.
  int const left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
  int const top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  TRect const screen(left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                     top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
  int const w = rect.Width();
  int const h = rect.Height();
  TPoint position(0, 0);
  switch (mode) {
  case CenterOnCursorScreen: {
    TPoint const centre = Centre(screen);
    position = TPoint(centre.x - w / 2, centre.y - h / 2);
    break;
  }
  case CenterOnPoint:
    position = CentreOn(rect.TopLeft(), w, h);
    break;
  case CenterOnCursor: {
    TPoint cursor;
    ::GetCursorPos(&cursor);
    position = CentreOn(cursor, w, h);
    break;
  }
  case TopLeftAtPoint:
    position = rect.TopLeft();
    break;
  case CenterOnReference:
    if (reference) {
      TPoint const centre = Centre(*reference);
      position = TPoint(centre.x - w / 2, centre.y - h / 2);
    }
    break;
  default:
    break;
  }
  position = Clamp(position, w, h, screen);
  rect = TRect(position.x, position.y, position.x + w, position.y + h);
}
