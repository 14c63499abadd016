/*
 * Turns a window's raw mouse messages into actions. A press asks OnStartMouseAction for a
 * TMouseAction and captures the mouse, moves are passed to the action, and a release merely gives
 * up the capture; EvCaptureChanged then ends the press, however the capture was lost. An action
 * may outlive its press by the double-click time so that further presses raise its click count. An
 * action can also own a sub-action, which a mouse hook on the thread feeds. The action's callbacks
 * can lead to its deletion, so the window compares MouseAction with its saved pointer before
 * touching the action again.
 */
#include "framework/window/TMouseAction.h"

#include "foundation/text/LocalizedStrings.h"
#include "framework/base/CallbackGuard.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TPopupText.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"

namespace {

// One flag for the whole process, unlike the thread's sub-action state below; EvCaptureChanged
// resets it whenever a capture ends.
bool gAutoScrollSuspended = false;

// The thread's running sub-action and the mouse hook that feeds it: kept in
// the library's thread-local storage, not in the framework record.
struct TSubActionState {
  TMouseSubAction* Current = nullptr;
  HHOOK Hook = nullptr;
};
thread_local TSubActionState tSubAction;

} // namespace

void SetAutoScrollSuspended(bool suspended) {
  gAutoScrollSuspended = suspended;
}

bool IsAutoScrollSuspended() {
  return gAutoScrollSuspended;
}

namespace {

LRESULT CALLBACK SubActionMouseHook(int code, WPARAM wParam, LPARAM lParam) {
  GuardCallback<int>(0, [&] {
    // HC_ACTION leaves out messages that are only peeked at and stay queued, which would otherwise
    // be reported twice. The hook sees button messages as well as moves, and the point is in
    // screen coordinates.
    if (code == HC_ACTION && tSubAction.Current) {
      auto const* const mouse = reinterpret_cast<MOUSEHOOKSTRUCT const*>(lParam);
      tSubAction.Current->OnMouseMove(TPoint(mouse->pt.x, mouse->pt.y), mouse->hwnd);
    }
    return 0;
  });
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void Unhook() {
  if (tSubAction.Hook) {
    UnhookWindowsHookEx(tSubAction.Hook);
    tSubAction.Hook = nullptr;
  }
}

// Inside a square (or rectangle) of the given sides centred on a point: its
// left edge is the centre minus half the side, the right and bottom edges are
// outside.
bool InsideBox(TPoint const& centre, int width, int height, TPoint const& point) {
  // A side of 5 around 100 covers 98 to 102, evenly on both sides; a side of 4 covers 98 to 101.
  // This is why the action's constructor makes its drag box odd.
  int const left = centre.x - width / 2;
  int const top = centre.y - height / 2;
  return left <= point.x && point.x < left + width && top <= point.y && point.y < top + height;
}

bool ButtonIsDown(int virtualKey) {
  return GetKeyState(virtualKey) < 0;
}

} // namespace

// --- Sub-actions ------------------------------------------------------------

TMouseSubAction::~TMouseSubAction() = default;
void TMouseSubAction::OnMouseMove(TPoint const&, HWND) {}
void TMouseSubAction::Show(bool) {}
void TMouseSubAction::End() {}

void ShowDragImage(bool show) {
  if (tSubAction.Current) {
    tSubAction.Current->Show(show);
  }
}

// --- The action -------------------------------------------------------------

TMouseAction::TMouseAction(TPoint const& start, int dragBox)
    : SubAction(nullptr), StartPoint(start), LastPoint(start), CurrentPoint(start), ModifierKeys(0),
      ClickCount(0), ButtonDownTick(0), DragBox((dragBox < 0 ? 5 : dragBox) | 1),
      MouseButton(MouseButtonLeft), TimerId(0), DeleteTimerId(0), TimerCount(0), TimerPeriod(0),
      Window(nullptr), SavedClipRect{}, InProgress(false), NowDragging(false),
      DraggingOccurred(false), NotifyMoveX(true), NotifyMoveY(true), Cancelled(false),
      CaptureReleased(false), Condemned(false) {
  // Remembers the clipping in force before the action. EvCaptureChanged puts it back at the end of
  // a press, so an action may call ClipCursor without undoing it.
  GetClipCursor(&SavedClipRect);
}

TMouseAction::~TMouseAction() {
  EndSubAction();
  // Clears the window's pointer, so deleting the action directly leaves no dangling MouseAction.
  if (Window && Window->MouseAction == this) {
    Window->MouseAction = nullptr;
  }
}

int TMouseAction::OnModifierKey(bool, int) {
  return 1;
}

void TMouseAction::OnPopupText(TString<char>&, ERelativePosition*, int*, int*, TPoint*) {}

void TMouseAction::SetTimer(unsigned periodMs) {
  // Asking for the running period again neither restarts the timer nor resets TimerCount; a period
  // of 0 stops it. Window is set only after OnStartMouseAction returns, so call this from
  // OnButtonDown on: without a window handle the period is recorded but no timer starts.
  if (periodMs == TimerPeriod) {
    return;
  }
  HWND const handle = Window ? Window->GetHandle() : nullptr;
  if (TimerId) {
    KillTimer(handle, TimerId);
    TimerId = 0;
  }
  if (periodMs > 0 && handle) {
    TimerId = ::SetTimer(handle, kMouseActionTimer, periodMs, &TWindow::MouseActionTimerProc);
  }
  TimerCount = 0;
  TimerPeriod = periodMs;
}

void TMouseAction::OnTimerTick() {
  ++TimerCount;
  OnTimer();
}

void TMouseAction::TriggerOnStartDrag(int reason) {
  // OnStartDrag still sees NowDragging as false. Setting DragBox to 0 afterwards turns off the box
  // test in EvMouseMove, so later moves do not start the drag again.
  OnStartDrag(reason);
  DragBox = 0;
  NowDragging = true;
}

void TMouseAction::CancelAction() {
  // Must be set before the release: the system sends the capture change during that call, and
  // OnButtonUp runs inside it. The action may be deleted when the call returns, so nothing here
  // may touch it afterwards.
  Cancelled = true;
  TWindow::ReleaseCapture();
}

void TMouseAction::Condemn() {
  // Makes EvCaptureChanged delete the action even when OnButtonUp asks to keep it.
  Condemned = true;
  EndSubAction();
}

void TMouseAction::ClipCursor(TRect const& screenRect) {
  RECT const rect{screenRect.left, screenRect.top, screenRect.right, screenRect.bottom};
  ::ClipCursor(&rect);
}

void TMouseAction::NotifyMove(bool x, bool y) {
  NotifyMoveX = x;
  NotifyMoveY = y;
}

// A sub-action that is replaced goes with its replacement's arrival: the
// action owns one at a time.
void TMouseAction::SetSubAction(TMouseSubAction* subAction) {
  // Passing the current sub-action again keeps it alive and only renews the hook.
  if (SubAction && SubAction != subAction) {
    EndSubAction();
  }
  // The hook slot belongs to the thread and not to this action, so a hook still in it must go
  // first or its handle would be lost.
  Unhook();
  SubAction = subAction;
  tSubAction.Current = subAction;
  tSubAction.Hook = SetWindowsHookExA(WH_MOUSE, &SubActionMouseHook, nullptr, GetCurrentThreadId());
}

void TMouseAction::EndSubAction() {
  if (SubAction == nullptr) {
    return;
  }
  // The hook, the thread's pointer and the member are all cleared before End runs. If End leads
  // back here or to ShowDragImage, it finds no sub-action, and nothing is deleted twice.
  Unhook();
  if (tSubAction.Current == SubAction) {
    tSubAction.Current = nullptr;
  }
  TMouseSubAction* const ending = SubAction;
  SubAction = nullptr;
  ending->End();
  delete ending;
}

void TMouseAction::ShowPopupText() {
  PopupText.Clear();
  ERelativePosition position = RelativeAbove;
  int distance = 10;
  int style = 0;
  TPoint point(-999, -999);
  OnPopupText(PopupText, &position, &distance, &style, &point);
  if (PopupText.IsEmpty() || Window == nullptr) {
    return;
  }
  // A y still at -999 means OnPopupText gave no point, and the mouse position is used for both
  // coordinates. An override that wants its own point must therefore set y; it is in client
  // coordinates.
  POINT screen{point.y == -999 ? CurrentPoint.x : point.x,
               point.y == -999 ? CurrentPoint.y : point.y};
  ClientToScreen(Window->GetHandle(), &screen);
  // Styles 1 to 4 become 3, 5, 9 and 17; any other value gives 1.
  int const styleByte = style >= 1 && style <= 4 ? 1 + (1 << style) : 1;
  TPopupText::Show(PopupText.c_str(), Window, TPoint(screen.x, screen.y), position, distance,
                   nullptr, -1, styleByte);
}

// --- The window's side --------------------------------------------------------

TMouseAction* TWindow::OnStartMouseAction(EMouseButton, unsigned, TPoint const&) {
  return nullptr;
}

int TWindow::OnModifierKey(bool down, int virtualKey) {
  if (MouseAction == nullptr) {
    return 2;
  }
  // Only the shift and control bits are read anew from the keyboard; the button bits of the last
  // mouse message stay.
  MouseAction->ModifierKeys &= ~static_cast<std::uint32_t>(MK_SHIFT | MK_CONTROL);
  if (GetKeyState(VK_CONTROL) < 0) {
    MouseAction->ModifierKeys |= MK_CONTROL;
  }
  if (GetKeyState(VK_SHIFT) < 0) {
    MouseAction->ModifierKeys |= MK_SHIFT;
  }
  return MouseAction->OnModifierKey(down, virtualKey);
}

HWND TWindow::SetCapture() {
  // Recorded before the system call, because ::SetCapture notifies the previous holder at once and
  // its EvCaptureChanged compares the gaining window with this record.
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->CaptureWindow = this;
  }
  return ::SetCapture(Handle);
}

HWND TWindow::GetCapture() {
  return ::GetCapture();
}

void TWindow::ReleaseCapture() {
  ShowDragImage(false);
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->CaptureWindow = nullptr;
  }
  ::ReleaseCapture();
}

void TWindow::SetToolTip(char const* text, bool isStatic) {
  if (!CanShowToolTips()) {
    return;
  }
  // Text passed as not static becomes the window's own and is freed with delete[], so it must come
  // from new[]. Setting the same pointer again must not free it.
  if (!IsFlagSet(FlagStaticToolTip) && ToolTip != text) {
    delete[] ToolTip;
  }
  ToolTip = const_cast<char*>(text);
  if (isStatic) {
    SetFlag(FlagStaticToolTip);
  } else {
    ClearFlag(FlagStaticToolTip);
  }
}

// The text of a string id belongs to the foundation's table for the life of
// the process: the window must not free it.
void TWindow::SetToolTip(int stringId) {
  if (!CanShowToolTips()) {
    return;
  }
  SetToolTip(GetStaticString(stringId), true);
}

// A press takes the focus first when the window asks for it; the left button
// acts only on an enabled window.
void TWindow::PressButton(EMouseButton button, unsigned modKeys, TPoint& point) {
  if (IsFlagSet(FlagFocusOnClick) && ::GetFocus() != Handle) {
    SetFocus();
  }
  if (ShouldHandleMouseAction() && (button != MouseButtonLeft || ::IsWindowEnabled(Handle))) {
    OnButtonDown(button, modKeys, point);
  } else {
    DefaultProcessing();
  }
}

// The class has CS_DBLCLKS: the second and third presses of a sequence come
// as double clicks and count through the same road.
void TWindow::PressButtonAgain(EMouseButton button, unsigned modKeys, TPoint& point) {
  if (ShouldHandleMouseAction()) {
    OnButtonDown(button, modKeys, point);
  } else {
    DefaultProcessing();
  }
}

void TWindow::EvLButtonDown(unsigned modKeys, TPoint& point) {
  PressButton(MouseButtonLeft, modKeys, point);
}
void TWindow::EvRButtonDown(unsigned modKeys, TPoint& point) {
  PressButton(MouseButtonRight, modKeys, point);
}
void TWindow::EvMButtonDown(unsigned modKeys, TPoint& point) {
  PressButton(MouseButtonMiddle, modKeys, point);
}
void TWindow::EvLButtonDblClk(unsigned modKeys, TPoint& point) {
  PressButtonAgain(MouseButtonLeft, modKeys, point);
}
void TWindow::EvRButtonDblClk(unsigned modKeys, TPoint& point) {
  PressButtonAgain(MouseButtonRight, modKeys, point);
}
void TWindow::EvMButtonDblClk(unsigned modKeys, TPoint& point) {
  PressButtonAgain(MouseButtonMiddle, modKeys, point);
}

void TWindow::OnButtonDown(EMouseButton button, unsigned modKeys, TPoint& point) {
  DefaultProcessing();
  // If the button came up while the default processing ran, its release has already passed; an
  // action started now would wait for an end that does not come.
  if (!ButtonIsDown(VK_LBUTTON) && !ButtonIsDown(VK_MBUTTON) && !ButtonIsDown(VK_RBUTTON)) {
    return;
  }
  DWORD const now = GetTickCount();
  if (TMouseAction* const action = MouseAction) {
    if (action->MouseButton != button) {
      // A second button pressed during a press only ends the first.
      bool const wasInProgress = action->InProgress;
      // Condemned first, so that the capture change deletes the action. The explicit delete covers
      // an action that was only waiting for another click and held no capture. In that case the
      // new press goes on to start its own action.
      action->Condemn();
      ReleaseCapture();
      DeleteMouseAction();
      if (wasInProgress) {
        DefaultProcessing();
        return;
      }
    } else {
      if (action->DeleteTimerId) {
        ::KillTimer(Handle, action->DeleteTimerId);
        action->DeleteTimerId = 0;
      }
      // The time counts from the latest press, the distance from the action's StartPoint. Unsigned
      // subtraction survives the tick counter's wrap: 0x00000064 - 0xFFFFFF00 is 356 ms.
      bool fresh = now - action->ButtonDownTick > GetDoubleClickTime();
      if (!fresh) {
        fresh = !InsideBox(action->StartPoint, GetSystemMetrics(SM_CXDOUBLECLK),
                           GetSystemMetrics(SM_CYDOUBLECLK), point);
      }
      if (fresh) {
        action->Condemn();
        ReleaseCapture();
        DeleteMouseAction();
      } else {
        // The count starts at 0 for the first press, so a double click is 1 and a triple click 2.
        ++action->ClickCount;
      }
    }
  }
  if (MouseAction == nullptr) {
    MouseAction = OnStartMouseAction(button, modKeys, point);
    if (MouseAction) {
      MouseAction->MouseButton = button;
      MouseAction->Window = this;
    }
  }
  TMouseAction* const action = MouseAction;
  if (action == nullptr) {
    return;
  }
  SetCapture();
  action->InProgress = true;
  action->DraggingOccurred = false;
  action->NowDragging = false;
  action->ModifierKeys = modKeys;
  action->CurrentPoint = point;
  action->OnButtonDown();
  // OnButtonDown may have cancelled the action, which can delete it; the tick is stored only if it
  // is still the window's.
  if (MouseAction == action) {
    action->ButtonDownTick = now;
  }
}

void TWindow::EvLButtonUp(unsigned modKeys, TPoint& point) {
  OnButtonUp(MouseButtonLeft, modKeys, point);
}

void TWindow::EvRButtonUp(unsigned modKeys, TPoint& point) {
  OnButtonUp(MouseButtonRight, modKeys, point);
}

void TWindow::EvMButtonUp(unsigned modKeys, TPoint& point) {
  OnButtonUp(MouseButtonMiddle, modKeys, point);
}

void TWindow::OnButtonUp(EMouseButton button, unsigned modKeys, TPoint& point) {
  if (ShouldHandleMouseAction() && MouseAction && MouseAction->MouseButton == button) {
    // Stored before the release, because OnButtonUp runs inside ReleaseCapture and reads the
    // action's state; the action may be gone afterwards.
    MouseAction->ModifierKeys = modKeys;
    MouseAction->CurrentPoint = point;
    // The press ends in EvCaptureChanged, whoever ends the capture.
    ReleaseCapture();
  }
  DefaultProcessing();
}

void TWindow::EvCaptureChanged(HWND gaining) {
  // CaptureReleased stops a second capture change, caused by the calls below, from ending the same
  // press twice. It is cleared again if the action stays for another click.
  if (TMouseAction* const action = MouseAction; action && !action->CaptureReleased) {
    action->CaptureReleased = true;
    TPopupText::Hide(nullptr);
    ::ClipCursor(&action->SavedClipRect);
    action->InProgress = false;
    // Keeps the drag state for OnButtonUp, which can thus tell a drag from a click although
    // NowDragging is already false.
    action->DraggingOccurred = action->NowDragging;
    action->NowDragging = false;
    bool const ends = action->OnButtonUp();
    if (MouseAction == action) {
      // True from OnButtonUp ends the action now. Otherwise it waits one double-click time for the
      // next press, which stops this timer in OnButtonDown.
      if (ends || action->Condemned) {
        DeleteMouseAction();
      } else {
        action->CaptureReleased = false;
        action->DeleteTimerId = ::SetTimer(Handle, kMouseActionEndTimer, GetDoubleClickTime(),
                                           &MouseActionEndTimerProc);
      }
    }
  }
  if (TUIThreadData* const data = GetUIThreadData()) {
    DWORD const gainingThread = gaining ? GetWindowThreadProcessId(gaining, nullptr) : 0;
    bool keep = false;
    // The record stays only when the window gaining the capture is the one SetCapture has just
    // entered; clearing it then would lose the new owner.
    if (gaining && gainingThread == GetCurrentThreadId() && data->CaptureWindow) {
      keep = ::GetWindowPtr(gaining, data->CaptureWindow->GetApplication()) == data->CaptureWindow;
    }
    if (!keep) {
      data->CaptureWindow = nullptr;
    }
  }
  SetAutoScrollSuspended(false);
  DefaultProcessing();
}

void TWindow::EvMouseMove(unsigned modKeys, TPoint& point) {
  // The system also sends moves without any motion, so the position is compared on the axes the
  // action asked for. After NotifyMove(true, false) a move from (10, 20) to (10, 25) is not
  // reported.
  if (TMouseAction* const action = MouseAction;
      action && action->InProgress &&
      ((action->NotifyMoveX && point.x != action->LastPoint.x) ||
       (action->NotifyMoveY && point.y != action->LastPoint.y))) {
    action->ModifierKeys = modKeys;
    action->CurrentPoint = point;
    // The default box of 5 lets the mouse stray 2 pixels each way before a drag starts. A box
    // given as 0 becomes 1, so the first reported move off the start pixel starts it.
    if (action->DragBox != 0 &&
        !InsideBox(action->StartPoint, action->DragBox, action->DragBox, point)) {
      action->TriggerOnStartDrag(0);
    }
    action->OnMouseMove();
    if (MouseAction == action) {
      action->LastPoint = action->CurrentPoint;
      action->ShowPopupText();
    }
  }
  if (ToolTip) {
    RECT client{};
    ::GetClientRect(Handle, &client);
    TPopupText::Show(ToolTip, this, TRect(client.left, client.top, client.right, client.bottom),
                     500, 0);
  }
  // Leave tracking works once per request. The flag keeps it from being requested on every move,
  // and EvMouseLeave clears it so that the next entry asks again.
  if (!IsIntFlagSet(0x10)) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = Handle;
    TrackMouseEvent(&track);
    SetIntFlag(0x10);
  }
  DefaultProcessing();
}

void TWindow::EvMouseLeave() {
  ClearIntFlag(0x10);
  DefaultProcessing();
}

void TWindow::DeleteMouseAction() {
  TMouseAction* const action = MouseAction;
  if (action == nullptr) {
    return;
  }
  // Timers go first so that none keeps firing for a deleted action; OnPreDeleteMouseAction still
  // gets the action whole.
  if (action->TimerId) {
    ::KillTimer(Handle, action->TimerId);
    action->TimerId = 0;
  }
  if (action->DeleteTimerId) {
    ::KillTimer(Handle, action->DeleteTimerId);
    action->DeleteTimerId = 0;
  }
  OnPreDeleteMouseAction(*action);
  delete action;
  MouseAction = nullptr;
}

void TWindow::OnTimeToDeleteMouseAction() {
  DeleteMouseAction();
}

void TWindow::OnMouseActionTimer() {
  // A tick that was already queued when the timer was killed finds no action and is dropped.
  if (MouseAction) {
    MouseAction->OnTimerTick();
  }
}

void CALLBACK TWindow::MouseActionEndTimerProc(HWND handle, UINT, UINT_PTR, DWORD) {
  GuardCallback<int>(0, [&] {
    // The window is looked up from the handle at each tick, so a tick for a handle without a
    // window object does nothing. The system timer would repeat, but DeleteMouseAction kills it.
    if (TWindow* const window = ::GetWindowPtr(handle)) {
      window->OnTimeToDeleteMouseAction();
    }
    return 0;
  });
}

void CALLBACK TWindow::MouseActionTimerProc(HWND handle, UINT, UINT_PTR, DWORD) {
  GuardCallback<int>(0, [&] {
    if (TWindow* const window = ::GetWindowPtr(handle)) {
      window->OnMouseActionTimer();
    }
    return 0;
  });
}
