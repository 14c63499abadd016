/*
 * Resizes a target window while the grip is dragged with the left button. The button press
 * captures the mouse and records the starting point and size, each move derives a new size from
 * them, and the release gives up the capture. The end of the size loop is reported from the
 * capture change, not from the button release, so it also follows when another window takes the
 * capture.
 */
#include "framework/controls/TSizeGrip.h"

#include "framework/base/CallbackGuard.h"
#include "framework/graphics/TIcon.h"

#include <algorithm>

namespace {
// The framework's diagonal sizing cursor.
constexpr int kSizeNWSECursor = 32006;
} // namespace

DEFINE_RESPONSE_TABLE1(TSizeGrip, TWindow)
EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd, B_WPARAM),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT),
    EV_MESSAGE(WM_CAPTURECHANGED, EvCaptureChanged, v_POINTER), END_RESPONSE_TABLE;

TSizeGrip::TSizeGrip(TWindow* parent, TWindow* target) : Target(target) {
  TWindow::Init(parent, nullptr, nullptr);
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

void TSizeGrip::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  // Without a class brush the background is left to EvEraseBkgnd(), which draws the whole grip.
  windowClass.hbrBackground = nullptr;
  windowClass.hCursor = Uvelle::LoadFrameworkCursor(kSizeNWSECursor);
}

bool TSizeGrip::EvEraseBkgnd(HDC dc) {
  RECT client = GetClientRect();
  ::DrawFrameControl(dc, &client, DFC_SCROLL,
                     IsWindowEnabled() ? DFCS_SCROLLSIZEGRIP | DFCS_INACTIVE : DFCS_SCROLLSIZEGRIP);
  return true;
}

void TSizeGrip::EvLButtonDown(unsigned, TPoint& point) {
  if (Target == nullptr || Target->IsZoomed()) {
    return;
  }
  TWindow::SetCapture();
  ::PostMessageA(Target->GetHandle(), WM_ENTERSIZEMOVE, 0, 0);
  // Kept in screen coordinates, because a grip that moves with the target's corner would shift its
  // own client coordinates during the drag.
  StartPoint = point;
  ClientToScreen(StartPoint);
  StartRect = Target->GetWindowRect();
}

void TSizeGrip::EvMouseMove(unsigned, TPoint& point) {
  if (::GetCapture() != GetHandle() || Target == nullptr) {
    return;
  }
  TPoint screen = point;
  ClientToScreen(screen);
  TRect const current = Target->GetWindowRect();
  // Start size plus mouse travel, laid from the current corner: left 100, start width 300 and 50
  // pixels of travel give a right edge of 450.
  int right = current.left + StartRect.Width() + (screen.x - StartPoint.x);
  int bottom = current.top + StartRect.Height() + (screen.y - StartPoint.y);
  if (HWND const parent = ::GetParent(Target->GetHandle())) {
    RECT area{};
    ::GetClientRect(parent, &area);
    ::MapWindowPoints(parent, HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
    right = std::min(right, static_cast<int>(area.right));
    bottom = std::min(bottom, static_cast<int>(area.bottom));
  }
  RECT sizing{current.left, current.top, right, bottom};
  // Sent, not posted: the target may change the rectangle before it returns, and the size below is
  // taken from the result.
  UvelleSendMessage(Target->GetHandle(), WM_SIZING, WMSZ_BOTTOMRIGHT,
                    reinterpret_cast<LPARAM>(&sizing));
  Target->SetWindowPos(nullptr, 0, 0, sizing.right - sizing.left, sizing.bottom - sizing.top,
                       SWP_NOMOVE | SWP_NOZORDER);
  Target->UpdateWindow();
}

void TSizeGrip::EvLButtonUp(unsigned, TPoint&) {
  if (::GetCapture() == GetHandle()) {
    TWindow::ReleaseCapture();
  }
}

void TSizeGrip::EvCaptureChanged(HWND capture) {
  if (Target && Target->GetHandle()) {
    ::PostMessageA(Target->GetHandle(), WM_EXITSIZEMOVE, 0, 0);
  }
  TWindow::EvCaptureChanged(capture);
}
