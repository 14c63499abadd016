#include "framework/shell/TDragButton.h"

#include "framework/shell/MDIChild.h"
#include "framework/window/TApplication.h"

namespace {

// The buttons and keys held now, as MK_ bits.
unsigned HeldKeys() {
  struct TKey {
    int VirtualKey;
    unsigned Bit;
  };
  static constexpr TKey kKeys[] = {{VK_LBUTTON, MK_LBUTTON},
                                   {VK_RBUTTON, MK_RBUTTON},
                                   {VK_SHIFT, MK_SHIFT},
                                   {VK_CONTROL, MK_CONTROL},
                                   {VK_MBUTTON, MK_MBUTTON}};
  unsigned keys = 0;
  for (TKey const& key : kKeys) {
    if (::GetKeyState(key.VirtualKey) < 0) {
      keys |= key.Bit;
    }
  }
  return keys;
}

} // namespace

TDragButton::TDragButton(MDIChild* child)
    : TCaptionButton(child, child->HasFoldButton() ? 1 : 0, 1), Child(nullptr), DragResult(nullptr),
      Alive(nullptr) {}

TDragButton::~TDragButton() {
  if (Alive) {
    *Alive = false;
  }
}

void TDragButton::DoButtonLoop() {
  if (HWnd == nullptr || !::IsWindowEnabled(HWnd)) {
    return;
  }
  Child = dynamic_cast<MDIChild*>(Window);
  if (Child == nullptr || !Child->OnBeginDrag()) {
    return;
  }
  TApplication* const app = Window->GetApplication();
  DragResult = nullptr;
  ::SetCapture(HWnd);
  PaintButton(true);
  MouseKeys = MK_LBUTTON;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  CursorPos = TPoint(cursor);
  bool completed = false;
  // The child (and this button with it) may be deleted by what the loop
  // pumps: from then on nothing of either is touched, not even by the hook
  // that sees the rest of the messages of the same pass.
  struct TAliveScope {
    TDragButton& Button;
    bool Alive = true;
    explicit TAliveScope(TDragButton& button) : Button(button) { Button.Alive = &Alive; }
    ~TAliveScope() {
      if (Alive) {
        Button.Alive = nullptr;
      }
    }
    static bool Hook(MSG& msg, void* scope) {
      auto* const self = static_cast<TAliveScope*>(scope);
      return self->Alive && self->Button.OnMessage(msg);
    }
  } alive(*this);
  for (;;) {
    // Messages already in the queue when the loop starts (a quick release)
    // would not wake the wait.
    MSG waiting;
    if (!::PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE)) {
      ::WaitMessage();
    }
    // A quit stays in the queue for the loop that owns it.
    if (::PeekMessageA(&waiting, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) ||
        ::GetCapture() != HWnd) {
      break;
    }
    if (app) {
      app->PumpWaitingMessages(&TAliveScope::Hook, &alive);
      if (!alive.Alive) {
        return;
      }
      app->OnIdle();
      if (!alive.Alive) {
        return;
      }
    }
    if ((MouseKeys & MK_LBUTTON) == 0) {
      completed = true;
      break;
    }
  }
  // A child whose window went during the drag still hears that it ended.
  if (::IsWindow(HWnd)) {
    PaintButton(false);
  }
  if (::GetCapture() == HWnd) {
    ::ReleaseCapture();
  }
  Child->OnEndDrag(completed, DragResult, CursorPos, static_cast<int>(MouseKeys));
}

bool TDragButton::OnMessage(MSG& msg) {
  switch (msg.message) {
  case WM_MOUSEMOVE: {
    POINT point{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    ::ClientToScreen(HWnd, &point);
    CursorPos = TPoint(point);
    MouseKeys = static_cast<unsigned>(msg.wParam);
    DragResult = Child->OnDragging(CursorPos, static_cast<int>(MouseKeys));
    break;
  }
  case WM_KEYDOWN:
  case WM_KEYUP:
  case WM_SYSKEYDOWN:
  case WM_SYSKEYUP:
    MouseKeys = HeldKeys();
    DragResult = Child->OnDragging(CursorPos, static_cast<int>(MouseKeys));
    break;
  case WM_LBUTTONUP:
    MouseKeys &= ~static_cast<unsigned>(MK_LBUTTON);
    break;
  default:
    break;
  }
  return false;
}
