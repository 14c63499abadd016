/*
 * Scrolls the active audio object step by step while a tool-bar button is held. BeginPressed
 * starts a window timer whose id is derived from the gadget id, RewindTimerProc turns its ticks
 * into ScrollView calls, and CancelPressed ends it. The timer and its window sit in file-level
 * variables, so a new press first stops the previous timer.
 */
#include "program/audio/views/TRewindButton.h"

#include "framework/gadgets/TGadgetWindow.h"
#include "program/audio/format/TAudioObject.h"

namespace {

// Shared by every rewind button: one window timer of the user-interface
// thread, with the window it runs on.
UINT_PTR gRepeatTimer = 0;
HWND gRepeatWindow = nullptr;

void StopRepeat() {
  if (gRepeatTimer != 0) {
    ::KillTimer(gRepeatWindow, gRepeatTimer);
  }
  gRepeatTimer = 0;
  gRepeatWindow = nullptr;
}

} // namespace

TRewindButton::TRewindButton(TBitmapPattern const& pattern, int id, TType type)
    : TButtonGadgetEx(pattern, id, type) {}

UINT_PTR TRewindButton::RunningTimer() {
  return gRepeatTimer;
}

void TRewindButton::BeginPressed(TPoint& point) {
  TButtonGadgetEx::BeginPressed(point);
  if (GetActiveAudioObject() == nullptr || Window == nullptr || Window->GetHandle() == nullptr) {
    return;
  }
  StopRepeat();
  UINT_PTR const id = static_cast<UINT_PTR>(GetId() + kTimerIdOffset);
  // The variables are set only when the timer has started, so StopRepeat kills nothing after a
  // failed start.
  if (::SetTimer(Window->GetHandle(), id, kRepeatPeriod, &RewindTimerProc) != 0) {
    gRepeatTimer = id;
    gRepeatWindow = Window->GetHandle();
  }
}

void TRewindButton::CancelPressed(TPoint& point, bool inMouse) {
  StopRepeat();
  TButtonGadgetEx::CancelPressed(point, inMouse);
}

void CALLBACK RewindTimerProc(HWND, UINT, UINT_PTR timerId, DWORD) {
  TAudioObject* const object = GetActiveAudioObject();
  if (object == nullptr) {
    return;
  }
  // Id 1132 (133 + 999) scrolls backward by 20, or by 80 with Shift.
  int step =
      timerId == static_cast<UINT_PTR>(TRewindButton::kRewindId + TRewindButton::kTimerIdOffset)
          ? -TRewindButton::kScrollStep
          : TRewindButton::kScrollStep;
  if (::GetKeyState(VK_SHIFT) < 0) {
    step *= 4;
  }
  object->ScrollView(step);
}
