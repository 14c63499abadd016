/*
 * Turns a held left button into repeated commands by running one timer at a time: a delay, a slow
 * repeat, then a fast one. A press takes the mouse capture and starts the delay, and later ticks
 * send the command while the cursor is over the button. Losing the capture, by release or
 * otherwise, stops the timer and tells the parent that the press is over. Released tells the
 * capture handler whether the press still owes a command.
 */
#include "framework/controls/TAutoRepeatButton.h"

namespace {

// The first delay, the slow repeat and the fast repeat.
constexpr unsigned kDelayTimer = 1;
constexpr unsigned kSlowTimer = 2;
constexpr unsigned kFastTimer = 3;
constexpr unsigned kDelayMs = 200;
constexpr unsigned kSlowMs = 100;
constexpr unsigned kFastMs = 33;
// With the cursor kept on the button, the first slow command comes nominally 300 ms after the
// press and the tenth at 1200 ms; the tick at 1300 ms starts the fast timer and sends the
// eleventh.
constexpr int kSlowCount = 10;

} // namespace

DEFINE_RESPONSE_TABLE1(TAutoRepeatButton, TButton)
EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT), EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM),
    EV_MESSAGE(WM_CAPTURECHANGED, EvCaptureChanged, v_POINTER), END_RESPONSE_TABLE;

TAutoRepeatButton::TAutoRepeatButton(TWindow* parent, int id, char const* text, int x, int y, int w,
                                     int h, bool isDefault, TModule* module)
    : TButton(parent, id, text, x, y, w, h, isDefault, module), Count(0), TimerId(0),
      Released(false) {}

TAutoRepeatButton::TAutoRepeatButton(TWindow* parent, int resourceId, TModule* module)
    : TButton(parent, resourceId, module), Count(0), TimerId(0), Released(false) {}

TAutoRepeatButton::~TAutoRepeatButton() = default;

void TAutoRepeatButton::FreeTimer() {
  if (TimerId != 0) {
    KillTimer(TimerId);
    TimerId = 0;
  }
}

// Only one timer id is remembered, so callers free the old timer first. If SetTimer fails, TimerId
// stays 0 and nothing repeats.
void TAutoRepeatButton::StartTimer(unsigned id, unsigned period) {
  if (SetTimer(id, period) != 0) {
    TimerId = id;
  }
}

void TAutoRepeatButton::SendCommand() {
  if (Parent) {
    Parent->HandleMessage(WM_COMMAND, static_cast<WPARAM>(Attr.Id),
                          reinterpret_cast<LPARAM>(GetHandle()));
  }
}

void TAutoRepeatButton::EvLButtonDown(unsigned modKeys, TPoint& point) {
  TWindow::EvLButtonDown(modKeys, point);
  ::PostMessageA(GetParentH(), kAutoRepeatMessage, 1, Attr.Id);
  FreeTimer();
  Released = false;
  Count = 0;
  // The base handling may have taken the capture already. Holding it brings the release here even
  // when the cursor has left the button.
  if (::GetCapture() != GetHandle()) {
    TWindow::SetCapture();
  }
  StartTimer(kDelayTimer, kDelayMs);
}

void TAutoRepeatButton::EvLButtonDblClk(unsigned modKeys, TPoint& point) {
  EvLButtonDown(modKeys, point);
}

void TAutoRepeatButton::EvTimer(WPARAM id) {
  Released = true;
  if (id == kDelayTimer) {
    FreeTimer();
    StartTimer(kSlowTimer, kSlowMs);
    return;
  }
  if (Count == kSlowCount) {
    FreeTimer();
    StartTimer(kFastTimer, kFastMs);
  }
  TRect const window = GetWindowRect();
  TPoint const cursor = GetCursorPos();
  if (cursor.x >= window.left && cursor.x < window.right && cursor.y >= window.top &&
      cursor.y < window.bottom) {
    SendCommand();
    ++Count;
  } else {
    // Only the count restarts; the running timer stays, so a fast repeat goes on fast when the
    // cursor returns.
    Count = 0;
  }
}

void TAutoRepeatButton::EvLButtonUp(unsigned modKeys, TPoint& point) {
  // Set before the capture goes: ReleaseCapture sends WM_CAPTURECHANGED at once, and
  // EvCaptureChanged would otherwise send a command of its own.
  Released = true;
  TWindow::EvLButtonUp(modKeys, point);
  if (::GetCapture() == GetHandle()) {
    TWindow::ReleaseCapture();
  }
}

void TAutoRepeatButton::EvCaptureChanged(HWND capture) {
  FreeTimer();
  if (!Released) {
    // The capture went before the first tick and before the release: the
    // press still counts once.
    SendCommand();
  }
  ::PostMessageA(GetParentH(), kAutoRepeatMessage, 0, Attr.Id);
  TWindow::EvCaptureChanged(capture);
}

void TAutoRepeatButton::CleanupWindow() {
  FreeTimer();
  TButton::CleanupWindow();
}
