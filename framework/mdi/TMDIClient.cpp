/*
 * Wraps the system's MDICLIENT window: it creates, arranges and closes the MDI children and turns
 * the window menu's commands into the matching WM_MDI messages. Creation and destruction of a
 * child pass through EvMDICreate and EvMDIDestroy, which prepare the state, let DefaultProcessing
 * do the system's part and then finish or undo the preparation. EvMDIDestroy works together with
 * TMDIChild through two flags on the children, which are set only while it runs.
 */
#include "framework/mdi/TMDIClient.h"

#include "framework/mdi/TMDIChild.h"
#include "framework/mdi/TMDIFrame.h"
#include "framework/window/TCommandEnabler.h"

#include <vector>

namespace {

// Children that the client creates with no style of their own.
constexpr DWORD kDefaultChildStyle = 0x56CF0000;
// The extra styles of the client on top of a child's default style.
constexpr DWORD kClientStyles = 0x06B30001;
constexpr DWORD kNotMaximizedOrVisible = 0xEEFFFFFF;
// Shown without activation, redraw, move, size or z-order change.
constexpr UINT kShowQuietly =
    SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_SHOWWINDOW;

// Returns a copy of the list, so that callers can close or destroy children while they walk it.
std::vector<TWindow*> ChildrenOf(TWindow& parent) {
  std::vector<TWindow*> children;
  parent.ForEach([](TWindow* child,
                    void* data) { static_cast<std::vector<TWindow*>*>(data)->push_back(child); },
                 &children);
  return children;
}

} // namespace

DEFINE_RESPONSE_TABLE1(TMDIClient, TWindow)
EV_COMMAND(kCmMdiCreateChild, CmCreateChild), EV_COMMAND(kCmMdiTile, CmTileChildren),
    EV_COMMAND(kCmMdiTileHoriz, CmTileChildrenHoriz), EV_COMMAND(kCmMdiCascade, CmCascadeChildren),
    EV_COMMAND(kCmMdiArrangeIcons, CmArrangeIcons),
    EV_COMMAND(kCmMdiCloseChildren, CmCloseChildren),
    EV_COMMAND_ENABLE(kCmMdiTile, CmChildActionEnable),
    EV_COMMAND_ENABLE(kCmMdiTileHoriz, CmChildActionEnable),
    EV_COMMAND_ENABLE(kCmMdiCascade, CmChildActionEnable),
    EV_COMMAND_ENABLE(kCmMdiArrangeIcons, CmChildActionEnable),
    EV_COMMAND_ENABLE(kCmMdiCloseChildren, CmChildActionEnable),
    EV_MESSAGE(WM_MDICREATE, EvMDICreate, I32_LPARAM),
    EV_MESSAGE(WM_MDIDESTROY, EvMDIDestroy, v_WPARAM),
    EV_MESSAGE(WM_DROPFILES, EvDropFiles, v_WPARAM), END_RESPONSE_TABLE;

TMDIClient::TMDIClient(TModule* module) {
  TWindow::Init(nullptr, nullptr, module);
  InitMDIClient();
}

void TMDIClient::InitMDIClient() {
  // The mask applies to the whole combination, so WS_BORDER is off even if kClientStyles has it;
  // the client edge set below serves as the border.
  Attr.Style = ((WS_CHILD | WS_VISIBLE) | kClientStyles) & ~static_cast<DWORD>(WS_BORDER);
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
  Attr.Id = kMdiClientId;
  BkgndBitmap = 0;
  // Owned by this object and handed to the system as the creation parameter through Attr.Param, so
  // it must live until the window has been created.
  ClientAttr = new CLIENTCREATESTRUCT{nullptr, kMdiFirstChildId};
  Attr.Param = ClientAttr;
  SetFlag(FlagMdiClient);
}

TMDIClient::TMDIClient(HWND handle, TModule* module) : TWindow(handle, module) {
  // An attached window already exists and needs no creation data; Create tests for this null.
  ClientAttr = nullptr;
  SetFlag(FlagMdiClient);
}

TMDIClient::~TMDIClient() {
  delete ClientAttr;
}

char const* TMDIClient::GetClassName() {
  return "MDICLIENT";
}

bool TMDIClient::Create() {
  if (auto* const frame = dynamic_cast<TMDIFrame*>(Parent); frame && ClientAttr) {
    // The system reads the window menu's handle while it creates the client, so it must be filled
    // in before TWindow::Create.
    ClientAttr->hWindowMenu = TMDIFrame::FindChildMenu(::GetMenu(frame->GetHandle()));
  }
  return TWindow::Create();
}

bool TMDIClient::PreProcessMsg(MSG& msg) {
  // TranslateMDISysAccel deals with key presses only, so other messages are left to the caller.
  if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
    return ::TranslateMDISysAccel(Handle, &msg) != 0;
  }
  return false;
}

TMDIChild* TMDIClient::GetActiveMDIChild() {
  if (Handle == nullptr) {
    return nullptr;
  }
  auto const active = reinterpret_cast<HWND>(::SendMessageA(Handle, WM_MDIGETACTIVE, 0, 0));
  // The cast gives null when the active window's object is not a TMDIChild.
  return dynamic_cast<TMDIChild*>(::GetWindowPtr(active, Application));
}

void TMDIClient::ArrangeIcons() {
  SendMessage(WM_MDIICONARRANGE, 0, 0);
}

void TMDIClient::CascadeChildren() {
  SendMessage(WM_MDICASCADE, 0, 0);
}

void TMDIClient::TileChildren(int how) {
  SendMessage(WM_MDITILE, static_cast<WPARAM>(how), 0);
}

// Asks all children before it shuts down the first, so one refusal leaves every window open.
// Without children it answers true.
bool TMDIClient::CloseChildren() {
  std::vector<TWindow*> const children = ChildrenOf(*this);
  for (TWindow* child : children) {
    if (!child->CanClose()) {
      return false;
    }
  }
  for (TWindow* child : children) {
    ShutDownWindow(child, 0);
  }
  return true;
}

TMDIChild* TMDIClient::InitChild() {
  return new TMDIChild(*this, nullptr, nullptr, false, nullptr);
}

TWindow* TMDIClient::CreateChild() {
  TMDIChild* const child = InitChild();
  if (child && child->Create()) {
    return child;
  }
  return nullptr;
}

void TMDIClient::CmCreateChild() {
  CreateChild();
}
void TMDIClient::CmTileChildren() {
  TileChildren(MDITILE_VERTICAL);
}
void TMDIClient::CmTileChildrenHoriz() {
  TileChildren(MDITILE_HORIZONTAL);
}
void TMDIClient::CmCascadeChildren() {
  CascadeChildren();
}
void TMDIClient::CmArrangeIcons() {
  ArrangeIcons();
}
void TMDIClient::CmCloseChildren() {
  CloseChildren();
}

void TMDIClient::CmChildActionEnable(TCommandEnabler& enabler) {
  // With no child there is nothing to tile, cascade, arrange or close, so the commands are
  // disabled.
  enabler.Enable(GetFirstChild() != nullptr);
}

LRESULT TMDIClient::EvMDICreate(MDICREATESTRUCTA& create) {
  // Under MDIS_ALLCHILDSTYLES the system takes the style as given, so 0 would make a bare window.
  // Without that style, 0 is left for the system to complete.
  if ((GetStyle() & MDIS_ALLCHILDSTYLES) != 0 && create.style == 0) {
    create.style = kDefaultChildStyle;
  }
  // Created hidden and in its normal size, then maximized: the user never
  // sees the normal size first.
  bool const maximize = (create.style & WS_MAXIMIZE) != 0;
  if (maximize) {
    // create refers to the sender's structure, so DefaultProcessing sees the changed style. A
    // TMDIChild has already removed the bit in PerformCreate and maximizes itself, so this serves
    // other senders.
    create.style &= kNotMaximizedOrVisible;
  }
  LRESULT const child = DefaultProcessing();
  if (child && maximize) {
    SendMessage(WM_MDIMAXIMIZE, static_cast<WPARAM>(child), 0);
    SendMessage(WM_MDIREFRESHMENU, 0, 0);
  }
  return child;
}

// Works in three steps: show and enable the siblings that are hidden or disabled, let the system
// destroy the child and choose its successor, then put those siblings back. The flags remember
// which sibling needs which step undone, and one child may carry both.
void TMDIClient::EvMDIDestroy(HWND destroyed) {
  // The system hands the activation only to visible, enabled siblings.
  std::vector<TWindow*> const children = ChildrenOf(*this);
  for (TWindow* child : children) {
    HWND const handle = child->GetHandle();
    // The child being destroyed is left alone, and so are objects without a window.
    if (handle == nullptr || handle == destroyed) {
      continue;
    }
    if (!::IsWindowVisible(handle)) {
      ::SetWindowPos(handle, nullptr, 0, 0, 0, 0, kShowQuietly);
      // From here on the child's EvNCActivate refuses to be drawn as active, since it is on show
      // only for the system's choice.
      child->SetFlag(FlagMdiClosing);
    }
    if (!::IsWindowEnabled(handle)) {
      child->EnableWindow(true);
      child->SetFlag(FlagMdiDestroying);
    }
  }
  DefaultProcessing();
  // The list is taken afresh because the destruction may have removed children, and pointers from
  // the first list could be stale.
  for (TWindow* child : ChildrenOf(*this)) {
    if (child->GetHandle() == nullptr) {
      continue;
    }
    if (child->IsFlagSet(FlagMdiClosing)) {
      // The flag goes first, so that hiding runs with normal activation handling. If the system
      // chose this child, its ShowWindow passes the activation on to the next one.
      child->ClearFlag(FlagMdiClosing);
      child->ShowWindow(SW_HIDE);
    }
    if (child->IsFlagSet(FlagMdiDestroying)) {
      child->ClearFlag(FlagMdiDestroying);
      // In the same way, disabling the active child makes TMDIChild::EnableWindow hand on the
      // activation.
      child->EnableWindow(false);
    }
  }
  SendMessage(WM_MDIREFRESHMENU, 0, 0);
}

// Files dropped on the empty area are not handled here; the message goes on to the parent window.
void TMDIClient::EvDropFiles(HDROP) {
  if (Parent) {
    ForwardMessage(Parent->GetHandle(), true);
  }
}
