/*
 * Runs a frame window as a child of an MDI client. Creation and destruction go as WM_MDICREATE and
 * WM_MDIDESTROY through the parent's HandleMessage, so that the client's own handlers take part.
 * Showing, hiding, enabling and disabling first change the window, then hand on the activation
 * where needed and have the client refresh its window menu. While a sibling is being destroyed,
 * the client marks children it has shown for the moment with FlagMdiClosing, and EvNCActivate
 * heeds that mark.
 */
#include "framework/mdi/TMDIChild.h"

#include "framework/mdi/TMDIClient.h"
#include "framework/window/TUIThreadData.h"

namespace {

constexpr DWORD kChildStyle = 0x56CF0000;
// Clears WS_MAXIMIZE and WS_VISIBLE: 0x57CF0000 becomes 0x46CF0000.
constexpr DWORD kNotMaximizedOrVisible = 0xEEFFFFFF;

bool ShowsWindow(int cmdShow) {
  return cmdShow != SW_HIDE;
}

} // namespace

DEFINE_RESPONSE_TABLE1(TMDIChild, TFrameWindow)
EV_MESSAGE(WM_MDIACTIVATE, EvMDIActivate, v_MdiActivate),
    EV_MESSAGE(WM_NCACTIVATE, EvNCActivate, B_B), END_RESPONSE_TABLE;

// The virtual base TFrameWindow is default-constructed here, so InitMDIChild does the set-up that
// its other constructors would do.
TMDIChild::TMDIChild(TMDIClient& parent, char const* title, TWindow* clientWnd, bool shrinkToClient,
                     TModule* module) {
  InitMDIChild(parent, title, clientWnd, shrinkToClient, module);
}

void TMDIChild::InitMDIChild(TMDIClient& parent, char const* title, TWindow* clientWnd,
                             bool shrinkToClient, TModule* module) {
  TWindow::Init(&parent, title, module);
  TFrameWindow::Init(clientWnd, shrinkToClient);
  Attr.Style = kChildStyle;
  Attr.ExStyle |= WS_EX_MDICHILD;
  // With the horizontal position and width already the system's choice,
  // the system places the child.
  Attr.Y = CW_USEDEFAULT;
  Attr.H = CW_USEDEFAULT;
}

TMDIChild::TMDIChild(HWND handle, TModule* module) : TWindow(), TFrameWindow(handle, module) {
  Attr.Style = WS_CLIPSIBLINGS;
  Attr.ExStyle |= WS_EX_MDICHILD;
}

TMDIChild::~TMDIChild() = default;

void TMDIChild::GetTitleAndFileName(TString<char>* title, TString<char>* fileNames) const {
  // Longer captions are cut to 255 characters. Without a window the title is empty; either pointer
  // may be null.
  char caption[256] = {};
  if (GetHandle()) {
    ::GetWindowTextA(GetHandle(), caption, sizeof caption);
  }
  if (title) {
    *title = TString<char>(caption);
  }
  if (fileNames) {
    *fileNames = TString<char>();
  }
}

void TMDIChild::PerformCreate(INT_PTR) {
  MDICREATESTRUCTA create{};
  create.szClass = GetClassName();
  create.szTitle = Title;
  create.hOwner = gModule ? gModule->GetHandle() : GetModuleHandleA(nullptr);
  create.x = Attr.X;
  create.y = Attr.Y;
  create.cx = Attr.W;
  create.cy = Attr.H;
  create.style = Attr.Style;
  create.lParam = reinterpret_cast<LPARAM>(Attr.Param);
  // Read from Attr.Style, which keeps the bit. Only the copy sent to the client loses it, so
  // EvMDICreate does not maximize as well and the step below does it once Handle is set.
  bool const maximize = (Attr.Style & WS_MAXIMIZE) != 0;
  if (maximize) {
    create.style &= kNotMaximizedOrVisible;
  }
  if (Parent == nullptr) {
    return;
  }
  Handle = reinterpret_cast<HWND>(
      Parent->HandleMessage(WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
  if (Handle && maximize) {
    Parent->HandleMessage(WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(Handle), 0);
    Parent->HandleMessage(WM_MDIREFRESHMENU, 0, 0);
  }
}

void TMDIChild::Destroy(int) {
  if (Handle == nullptr) {
    return;
  }
  // Created again with this window.
  ForEach([](TWindow* child, void*) {
    if (child->GetHandle()) {
      child->SetFlag(FlagAutoCreate);
    }
  });
  // With a parent the client must do the destroying, because it has to choose the next active
  // child; DestroyWindow is only for a window without one.
  if (Parent) {
    Parent->HandleMessage(WM_MDIDESTROY, reinterpret_cast<WPARAM>(Handle), 0);
    Handle = nullptr;
  } else if (::DestroyWindow(Handle)) {
    Handle = nullptr;
  }
}

LRESULT TMDIChild::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // An attached window keeps the default handling of TWindow; the others need DefMDIChildProc,
  // which carries out the system's MDI child behaviour.
  if (IsFlagSet(FlagAttached)) {
    return TWindow::DefWindowProc(msg, wParam, lParam);
  }
  if (Handle == nullptr) {
    return 0;
  }
  return ::DefMDIChildProcA(Handle, msg, wParam, lParam);
}

bool TMDIChild::IsActiveChild() {
  return Parent && Parent->GetHandle() &&
         reinterpret_cast<HWND>(::SendMessageA(Parent->GetHandle(), WM_MDIGETACTIVE, 0, 0)) ==
             Handle;
}

bool TMDIChild::ShowWindow(int cmdShow) {
  bool const was = TWindow::ShowWindow(cmdShow);
  // Nothing more to do when visibility did not change: SW_SHOWMINIMIZED on a visible child has was
  // true and ShowsWindow true, and returns here.
  if (was == ShowsWindow(cmdShow)) {
    return was;
  }
  if (IsActiveChild()) {
    if (ShowsWindow(cmdShow)) {
      // The child was active while hidden, so no activation message will come; this has its
      // caption drawn as active.
      SendMessage(WM_NCACTIVATE, TRUE, 0);
    } else {
      // A hidden child must not stay active, so the client is asked to move on to another one.
      Parent->SendMessage(WM_MDINEXT, reinterpret_cast<WPARAM>(Handle), 0);
    }
  }
  Parent->SendMessage(WM_MDIREFRESHMENU, 0, 0);
  return was;
}

bool TMDIChild::EnableWindow(bool enable) {
  bool const wasDisabled = ::EnableWindow(Handle, enable) != FALSE;
  // The system answers whether the window was disabled before. Enabling an enabled window compares
  // false with false and stops here; disabling it compares false with true and goes on.
  if (wasDisabled == !enable) {
    return wasDisabled;
  }
  if (!enable && IsActiveChild()) {
    Parent->SendMessage(WM_MDINEXT, reinterpret_cast<WPARAM>(Handle), 0);
  }
  Parent->SendMessage(WM_MDIREFRESHMENU, 0, 0);
  return wasDisabled;
}

// The order sets the priority: the client's MDI keys first, then this child's accelerators, then
// the frame handling. The accelerators are translated for the window around the client, so their
// commands arrive there and not at the child.
bool TMDIChild::PreProcessMsg(MSG& msg) {
  if (GetKeyboardHandling() && Parent && Parent->PreProcessMsg(msg)) {
    return true;
  }
  if (HAccel && Parent && Parent->GetParentO() &&
      ::TranslateAcceleratorA(Parent->GetParentO()->GetHandle(), HAccel, &msg)) {
    return true;
  }
  return TFrameWindow::PreProcessMsg(msg);
}

// The system sends this both to the child that loses the activation and to the one that gains it;
// comparing activated with Handle tells which one this is.
void TMDIChild::EvMDIActivate(HWND activated, HWND deactivated) {
  TFrameWindow* const frame = Parent ? dynamic_cast<TFrameWindow*>(Parent->GetParentO()) : nullptr;
  if (activated == Handle) {
    // With no sibling below it in the z-order, the child is given the focus message directly
    // unless it already has the focus.
    if (::GetWindow(Handle, GW_HWNDNEXT) == nullptr && ::GetFocus() != Handle) {
      SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(Handle), 0);
    }
    if (GetMenuDescr() && frame) {
      frame->MergeMenu(*GetMenuDescr());
    }
  } else if (GetMenuDescr() && activated == nullptr && frame) {
    frame->RestoreMenu();
  }
  if (ClientWnd && ClientWnd->GetHandle() && ::IsWindow(ClientWnd->GetHandle())) {
    // Passed on in the message's own order: the deactivated window in wParam, the activated one in
    // lParam.
    ClientWnd->HandleMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(deactivated),
                             reinterpret_cast<LPARAM>(activated));
  }
  DefaultProcessing();
}

bool TMDIChild::EvNCActivate(bool active) {
  // Shown only so that a sibling's destruction can hand on the activation.
  if (IsFlagSet(FlagMdiClosing)) {
    return false;
  }
  return TWindow::EvNCActivate(active);
}
