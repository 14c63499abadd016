/*
 * Runs a frame window around one optional client window. Messages reach the Ev handlers through
 * the response table, and ClientWnd, HWndRestoreFocus and MergedMenuId carry the state between
 * them. ResizeClientWindow fits client and frame to each other; FlagFrameResizing on the frame
 * means that the frame follows its client, while on the client it marks a resize in progress.
 * Menus go through ReplaceMenu, which owns the handle it is given, and commands start at the
 * window that GetCommandTarget picks. Idle time refreshes the menu bar and closes a popup that the
 * cursor has left.
 */
#include "framework/window/TFrameWindow.h"

#include "framework/base/CallbackGuard.h"
#include "framework/graphics/TColor.h"
#include "framework/window/TApplication.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TMenuDescr.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindowSizer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

bool gToolTipsEnabled = false;

// Client styles that a frame turns into a bordered child: popup, thick
// frame, dialog frame; and the extended edges it removes.
constexpr DWORD kConvertedStyles = WS_POPUP | WS_THICKFRAME | WS_DLGFRAME;
// These are the bits 0x1, 0x100 and 0x20000, so the literal 0xFFFDFEFE in ResizeClientWindow is
// the complement of this set; change the two together.
constexpr DWORD kRemovedExStyles = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_STATICEDGE;
// Keeps what a child may carry: no popup, caption, system menu, thick frame,
// minimise or maximise box (on a child the last two would read as WS_GROUP
// and WS_TABSTOP).
constexpr DWORD kConvertedClientMask = 0x2F30FFFFu;
// The mask above also clears the child, visible and border bits, and these put them back. A
// visible thick-framed popup, 0x90040000, becomes 0 under the mask and then 0x50800000.
constexpr DWORD kConvertedClientStyle = WS_CHILD | WS_VISIBLE | WS_BORDER;

// In milliseconds, as SetTimer takes it.
constexpr UINT kAutoCloseDelay = 500;
constexpr UINT_PTR kAutoCloseTimerId = 3000;
constexpr unsigned kMenuBarMaskItems = 32;

// Bit n is set when item n is enabled: three items with the middle one grayed give binary 101,
// which is 5. Items past the 32nd are left out, and a failed count of -1 skips the loop and gives
// 0.
std::uint32_t EnabledMask(HMENU menu) {
  std::uint32_t mask = 0;
  int const count = GetMenuItemCount(menu);
  for (int item = 0; item < count && item < static_cast<int>(kMenuBarMaskItems); ++item) {
    UINT const state = GetMenuState(menu, static_cast<UINT>(item), MF_BYPOSITION);
    if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0) {
      mask |= 1u << item;
    }
  }
  return mask;
}

// Declared ahead because the timer procedure and this function refer to each other.
void CheckAutoClosePopup(bool timerRun);

// Works as a one-shot timer. If the cursor is back inside or the popup holds the capture, the
// check closes nothing, and a later idle pass can start a new timer because the stored id is 0
// again.
void CALLBACK AutoCloseTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  // Closing the popup runs its handlers; the timer goes even when they fail,
  // so that one failure is not repeated every half second.
  GuardCallback(0, [] {
    CheckAutoClosePopup(true);
    return 0;
  });
  if (TUIThreadData* const data = GetUIThreadData()) {
    if (data->AutoClosePopupTimer) {
      KillTimer(nullptr, data->AutoClosePopupTimer);
    }
    data->AutoClosePopupTimer = 0;
  }
}

// A popup that the user visited closes once the cursor has left it: at once
// when it was used, else half a second later unless the cursor came back.
void CheckAutoClosePopup(bool timerRun) {
  TUIThreadData* const data = GetUIThreadData();
  if (data == nullptr || data->AutoClosePopup == nullptr) {
    return;
  }
  HWND const popup = data->AutoClosePopup->GetHandle();
  RECT area{};
  GetWindowRect(popup, &area);
  POINT cursor{};
  GetCursorPos(&cursor);
  // The right and bottom edges lie just outside the window, hence the strict comparison. A running
  // timer is not stopped when the cursor comes back; its check simply ends here.
  if (cursor.x >= area.left && cursor.x < area.right && cursor.y >= area.top &&
      cursor.y < area.bottom) {
    data->AutoClosePopupVisited = true;
    return;
  }
  HWND const capture = GetCapture();
  bool const captured = capture && (capture == popup || IsChild(popup, capture));
  // A popup that the cursor has not entered yet stays open, and so does one where a drag or press
  // still holds the mouse capture, even with the cursor outside.
  if (!data->AutoClosePopupVisited || captured) {
    return;
  }
  if (timerRun || data->AutoClosePopupUsed) {
    TWindow::ShutDownWindow(data->AutoClosePopup, 0);
  } else if (data->AutoClosePopupTimer == 0) {
    // Without a window, SetTimer makes up its own timer id, so the returned value, not
    // kAutoCloseTimerId, is the one that KillTimer needs.
    data->AutoClosePopupTimer =
        SetTimer(nullptr, kAutoCloseTimerId, kAutoCloseDelay, AutoCloseTimerProc);
  }
}

// A visible, enabled child window.
bool IsUsableChild(TWindow* child) {
  if (child->GetHandle() == nullptr) {
    return false;
  }
  // Reads the child's own style bits, so the answer does not depend on whether the parent is
  // shown, unlike IsWindowVisible.
  LONG_PTR const style = GetWindowLongPtrA(child->GetHandle(), GWL_STYLE);
  return (style & (WS_VISIBLE | WS_CHILD)) == (WS_VISIBLE | WS_CHILD) && (style & WS_DISABLED) == 0;
}

// Depth first: a usable tab stop, else the tab stops inside a usable child.
TWindow* FindTabChild(TWindow* parent) {
  TWindow* const first = parent->GetFirstChild();
  for (TWindow* child = first; child;) {
    if (IsUsableChild(child)) {
      if ((GetWindowLongPtrA(child->GetHandle(), GWL_STYLE) & WS_TABSTOP) != 0) {
        return child;
      }
      if (TWindow* const inner = FindTabChild(child)) {
        return inner;
      }
    }
    child = child->Next();
    // The search ends when Next leads back to the first child as well as on null; without this
    // test a ring of siblings would be walked forever.
    if (child == first) {
      break;
    }
  }
  return nullptr;
}

// The rectangle starts empty, so a failed call gives a size of 0 by 0.
TSize ClientSizeOf(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return TSize(rect.right - rect.left, rect.bottom - rect.top);
}

} // namespace

// Find searches this table before TWindow's, so an entry here hides the base's entry for the same
// message. That is why handlers such as EvSize and EvInitMenuPopup call the TWindow method
// themselves.
DEFINE_RESPONSE_TABLE1(TFrameWindow, TWindow)
EV_MESSAGE(WM_PAINT, EvPaint, v), EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd, B_WPARAM),
    EV_MESSAGE(WM_QUERYDRAGICON, EvQueryDragIcon, U),
    EV_MESSAGE(WM_INITMENUPOPUP, EvInitMenuPopup, v_U_U_B),
    EV_MESSAGE(WM_SETFOCUS, EvSetFocus, v_WPARAM), EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT),
    EV_MESSAGE(WM_PARENTNOTIFY, EvParentNotify, v_ParentNotify),
    EV_MESSAGE(WM_QUERYNEWPALETTE, EvQueryNewPalette, B),
    EV_MESSAGE(WM_PALETTECHANGED, EvPaletteChanged, v_WPARAM),
    EV_MESSAGE(WM_GETMINMAXINFO, EvGetMinMaxInfo, v_POINTER), END_RESPONSE_TABLE;

TFrameWindow::TFrameWindow(TWindow* parent, char const* title, TWindow* clientWnd,
                           bool shrinkToClient, TModule* module) {
  // The base goes first, so that the Attr values set by Init below are the ones that last.
  TWindow::Init(parent, title, module);
  Init(clientWnd, shrinkToClient);
}

// Takes an existing window: the frame fields are cleared, but no client is attached and Init's
// creation attributes are not applied.
TFrameWindow::TFrameWindow(HWND handle, TModule* module) {
  TWindow::Init(handle, module);
  InitFrameFields();
}

TFrameWindow::TFrameWindow() {
  InitFrameFields();
}

void TFrameWindow::InitFrameFields() {
  KeyboardHandling = false;
  HWndRestoreFocus = nullptr;
  ClientWnd = nullptr;
  DocTitleIndex = 0;
  MergeModule = nullptr;
  MenuDescr = nullptr;
  IconModule = nullptr;
  IconResId = nullptr;
  IconSmModule = nullptr;
  IconSmResId = nullptr;
  HIcon = nullptr;
  HIconSm = nullptr;
  // Stands for "no child menu merged"; MergeMenu and RestoreMenu compare against it.
  MergedMenuId = 0xFFFFFFFFu;
}

void TFrameWindow::Init(TWindow* clientWnd, bool shrinkToClient) {
  Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  Attr.X = CW_USEDEFAULT;
  Attr.W = CW_USEDEFAULT;
  if (clientWnd) {
    Attr.Style |= WS_CLIPCHILDREN;
  }
  if (shrinkToClient) {
    // Makes the frame take its client's size in ResizeClientWindow, which clears the flag after
    // the first pass if the frame is sizable.
    SetFlag(FlagFrameResizing);
  }
  // Has to come before ClientWnd is assigned, because it sets that field to null.
  InitFrameFields();
  ClientWnd = clientWnd;
  if (clientWnd) {
    clientWnd->SetParent(this);
    clientWnd->SetFlag(FlagAutoCreate);
    // The client covers the frame: the frame never paints under it.
    SetBkgndColor(TColor::Transparent);
  }
}

TFrameWindow::~TFrameWindow() {
  // Keeps the application from holding a pointer to a destroyed frame. If another window has
  // become the main window since, it is left in place.
  if (IsFlagSet(FlagMainWindow) && Application && Application->GetMainWindow() == this) {
    Application->SetMainWindow(nullptr);
  }
}

bool TFrameWindow::IsDescendant(HWND window) const {
  // IsChild accepts any depth of nesting but not the frame itself, so callers that also mean the
  // frame compare with Handle separately.
  return window && Handle && ::IsChild(Handle, window);
}

void TFrameWindow::SetupWindow() {
  TWindow::SetupWindow();
  ResizeClientWindow(true);
  if (IsFlagSet(FlagMainWindow) && MenuDescr) {
    SetMenuCopy();
  }
  // Picks the window that EvSetFocus will hand the focus to: the first tab stop, else the first
  // usable child, else the frame.
  if (HWndRestoreFocus == nullptr) {
    TWindow* const first = FirstChildWithTab();
    HWndRestoreFocus = first ? first->GetHandle() : Handle;
  }
  // An icon set before the window existed was only loaded, since SetIcon sends WM_SETICON only
  // when there is a handle; it is sent now.
  if (HIcon) {
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(HIcon));
  }
  if (HIconSm) {
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(HIconSm));
  }
}

void TFrameWindow::CleanupWindow() {
  // Setting a null icon releases the old one through SetIcon's own ownership rule. It also forgets
  // the resource id, so a window created again from this object needs its icons set again.
  SetIcon(nullptr, TResId(static_cast<char const*>(nullptr)));
  SetIconSm(nullptr, TResId(static_cast<char const*>(nullptr)));
  TWindow::CleanupWindow();
}

TWindow* TFrameWindow::FirstChildWithTab() {
  if (TWindow* const tab = FindTabChild(this)) {
    return tab;
  }
  return FirstThat([](TWindow* child, void*) { return IsUsableChild(child); });
}

// Returns true when the client is being given a size other than its own, or when a pass is already
// running. False means that there is no client, that the sizes agree, or that the frame was
// resized instead.
bool TFrameWindow::ResizeClientWindow(bool repaint) {
  if (ClientWnd == nullptr || ClientWnd->GetHandle() == nullptr || Handle == nullptr) {
    return false;
  }
  // Resizing the frame below sends it WM_SIZE, which leads through EvSize back to this method. The
  // flag on the client ends that inner call at once.
  if (ClientWnd->IsFlagSet(FlagFrameResizing)) {
    return true;
  }
  ClientWnd->SetFlag(FlagFrameResizing);
  HWND const client = ClientWnd->GetHandle();
  bool answer = false;
  TSize frameSize = ClientSizeOf(Handle);
  RECT clientRect{};
  ::GetWindowRect(client, &clientRect);
  TSize clientSize(clientRect.right - clientRect.left, clientRect.bottom - clientRect.top);
  DWORD const style = static_cast<DWORD>(::GetWindowLongPtrA(client, GWL_STYLE));
  DWORD const exStyle = static_cast<DWORD>(::GetWindowLongPtrA(client, GWL_EXSTYLE));
  bool converted = false;
  if ((style & kConvertedStyles) != 0 || (exStyle & kRemovedExStyles) != 0) {
    if (IsFlagSet(FlagFrameResizing)) {
      // Hiding both scroll bars and comparing the client area shows which were visible. If the
      // width grows from 283 to 300, a vertical bar was there, and only that one is shown again.
      TSize const before = ClientSizeOf(client);
      ::ShowScrollBar(client, SB_BOTH, FALSE);
      clientSize = ClientSizeOf(client);
      bool const widthDiffers = clientSize.cx != before.cx;
      bool const heightDiffers = clientSize.cy != before.cy;
      if (widthDiffers || heightDiffers) {
        ::ShowScrollBar(client,
                        widthDiffers && heightDiffers ? SB_BOTH
                        : widthDiffers                ? SB_VERT
                                                      : SB_HORZ,
                        TRUE);
      }
    }
    if ((style & kConvertedStyles) != 0) {
      ::SetWindowLongPtrA(
          client, GWL_STYLE,
          static_cast<LONG_PTR>((style & kConvertedClientMask) | kConvertedClientStyle));
      // Comes after the style change, because Windows expects WS_POPUP cleared and WS_CHILD set
      // before a top-level window gets a parent.
      if ((style & WS_POPUP) != 0) {
        ::SetParent(client, Handle);
      }
    }
    ::SetWindowLongPtrA(client, GWL_EXSTYLE, static_cast<LONG_PTR>(exStyle & 0xFFFDFEFEu));
    converted = true;
  }
  // Read again instead of using the saved style, since the conversion above may just have added
  // the border.
  bool const bordered = (::GetWindowLongPtrA(client, GWL_STYLE) & WS_BORDER) != 0;
  if (bordered) {
    clientSize = ClientSizeOf(client);
  }
  UINT const noRedraw = repaint ? 0 : SWP_NOREDRAW;
  if (clientSize != frameSize) {
    if (IsFlagSet(FlagFrameResizing)) {
      // Adds the difference of the two client areas to the frame's outer size. With an outer size
      // of 616 by 439, a client area of 600 by 400 and a client of 320 by 240, the frame becomes
      // 336 by 279.
      RECT frameRect{};
      ::GetWindowRect(Handle, &frameRect);
      ::SetWindowPos(Handle, HWND_TOP, 0, 0,
                     frameRect.right - frameRect.left + clientSize.cx - frameSize.cx,
                     frameRect.bottom - frameRect.top + clientSize.cy - frameSize.cy,
                     SWP_NOMOVE | SWP_NOACTIVATE | noRedraw);
      // The client is placed with this size below, so it keeps its own size instead of being
      // stretched to the frame's old one.
      frameSize = clientSize;
    } else {
      answer = true;
    }
  }
  // A sizable frame follows its client once, then the user sizes it.
  if ((::GetWindowLongPtrA(Handle, GWL_STYLE) & WS_THICKFRAME) != 0) {
    ClearFlag(FlagFrameResizing);
  }
  // A converted client's new frame takes effect only with the frame change.
  UINT const flags = SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOOWNERZORDER | noRedraw |
                     (converted ? SWP_FRAMECHANGED : 0);
  if (bordered) {
    // Pushes the client's border just outside the frame's client area, where it is clipped. For
    // 600 by 400 and a border of 1, the client goes to -1, -1 with 602 by 402, leaving 600 by 400
    // inside.
    int const cx = GetSystemMetrics(SM_CXBORDER);
    int const cy = GetSystemMetrics(SM_CYBORDER);
    ::SetWindowPos(client, nullptr, -cx, -cy, frameSize.cx + 2 * cx, frameSize.cy + 2 * cy, flags);
  } else {
    ::SetWindowPos(client, nullptr, 0, 0, frameSize.cx, frameSize.cy, flags);
  }
  // The guard is lifted only after the last SetWindowPos, so that none of the size messages sent
  // on the way starts another pass.
  ClientWnd->ClearFlag(FlagFrameResizing);
  return answer;
}

void TFrameWindow::EvSize(unsigned sizeType, TSize& size) {
  TWindow::EvSize(sizeType, size);
  if (ClientWnd && ClientWnd->GetHandle()) {
    if (sizeType == SIZE_MINIMIZED) {
      ForwardMessage(ClientWnd->GetHandle(), true);
    } else {
      bool const resized = ResizeClientWindow(true);
      // Overwrites the caller's size, so the broadcast below reports the client's area and not the
      // one that came with the message.
      size = ClientSizeOf(ClientWnd->GetHandle());
      // After a true answer the client hears of its size from SetWindowPos itself; forwarding as
      // well would tell it twice.
      if (!resized) {
        ForwardMessage(ClientWnd->GetHandle(), true);
      }
    }
  }
  BroadcastResizeToChildren(sizeType, size);
}

void TFrameWindow::BroadcastResizeToChildren(unsigned sizeType, TSize& size) {
  // Leaves out SIZE_MAXSHOW and SIZE_MAXHIDE, which report a change to some other window. The
  // children get a pointer to the caller's size, valid only during this call.
  if (sizeType == SIZE_RESTORED || sizeType == SIZE_MINIMIZED || sizeType == SIZE_MAXIMIZED) {
    ChildBroadcastMessage(kFrameSizeMessage, sizeType, reinterpret_cast<LPARAM>(&size));
  }
}

void TFrameWindow::EvParentNotify(unsigned event, LPARAM childHandleOrX, unsigned) {
  // For mouse events this parameter holds a coordinate, so the handle may be used only in the
  // cases below that concern a child window.
  HWND const child = reinterpret_cast<HWND>(childHandleOrX);
  // The low word is the event; for a child's creation or destruction the high word carries the
  // child's id.
  switch (LOWORD(event)) {
  case WM_DESTROY:
    // Destroying the client closes the frame.
    if (ClientWnd && child && child == ClientWnd->GetHandle()) {
      ::PostMessageA(Handle, WM_CLOSE, 0, 0);
    }
    // The child's object no longer stands for a live window.
    if (TWindow* const object = ::GetWindowPtr(child, Application)) {
      object->State &= ~StateBound;
    }
    break;
  case WM_SIZE:
    // Applies only while the frame still follows its client. A minimised frame is left alone, as
    // its client area says nothing about the size it will be restored to.
    if (IsFlagSet(FlagFrameResizing) && ClientWnd && child == ClientWnd->GetHandle() &&
        !::IsIconic(Handle)) {
      ResizeClientWindow(true);
    }
    break;
  default:
    break;
  }
  DefaultProcessing();
}

void TFrameWindow::EvGetMinMaxInfo(MINMAXINFO& info) {
  // A frame sized to its client cannot be made smaller than the frame that
  // holds the client at its base size.
  if (IsFlagSet(FlagSizeToClient) && !IsFlagSet(FlagKeepMinMax) && ClientWnd) {
    if (TWindowSizer const* const sizer = ClientWnd->GetSizer()) {
      // Both directions must be set; with a zero in either, the minimum that came with the message
      // stays.
      if (sizer->MinFrameSize.cx != 0 && sizer->MinFrameSize.cy != 0) {
        info.ptMinTrackSize.x = sizer->MinFrameSize.cx;
        info.ptMinTrackSize.y = sizer->MinFrameSize.cy;
      }
    }
  }
  DefaultProcessing();
}

bool TFrameWindow::EvQueryNewPalette() {
  if (ClientWnd && ClientWnd->GetHandle()) {
    // The client's answer becomes the frame's, and default processing is skipped.
    return ForwardMessage(ClientWnd->GetHandle(), true) != 0;
  }
  return DefaultProcessing() != 0;
}

void TFrameWindow::EvPaletteChanged(HWND) {
  if (ClientWnd && ClientWnd->GetHandle()) {
    ForwardMessage(ClientWnd->GetHandle(), true);
    return;
  }
  DefaultProcessing();
}

bool TFrameWindow::SetIcon(TModule* module, TResId id) {
  // Must run before IconModule is replaced, because the old module decides. A null module means a
  // predefined icon of Windows, which is shared and must not be destroyed.
  if (HIcon && IconModule) {
    DestroyIcon(HIcon);
  }
  HIcon = nullptr;
  IconModule = module;
  IconResId = id;
  if (IconResId) {
    HIcon = LoadIconA(module ? module->GetHandle() : nullptr, IconResId);
  }
  if (HIcon && Handle) {
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(HIcon));
  }
  // True even when no icon could be loaded, so the result does not tell success from failure.
  return true;
}

bool TFrameWindow::SetIconSm(TModule* module, TResId id) {
  if (HIconSm && IconSmModule) {
    DestroyIcon(HIconSm);
  }
  HIconSm = nullptr;
  IconSmModule = module;
  IconSmResId = id;
  // An id of -1 is stored but loads nothing.
  if (IconSmResId && IconSmResId != reinterpret_cast<char const*>(static_cast<INT_PTR>(-1))) {
    HINSTANCE const instance = module ? module->GetHandle() : nullptr;
    HIconSm = static_cast<HICON>(LoadImageA(instance, IconSmResId, IMAGE_ICON,
                                            GetSystemMetrics(SM_CXSMICON),
                                            GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    // Falls back to the icon at its standard size when no image of the small size can be loaded.
    if (HIconSm == nullptr) {
      HIconSm = LoadIconA(instance, IconSmResId);
    }
  }
  if (HIconSm && Handle) {
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(HIconSm));
  }
  return true;
}

bool TFrameWindow::SetMenu(HMENU menu) {
  // The application sees a main window's menu before it is attached, so its changes are in place
  // when the bar first shows.
  if (IsFlagSet(FlagMainWindow) && Application) {
    Application->PreProcessMenu(menu);
  }
  return ::SetMenu(Handle, menu) != FALSE;
}

// Takes ownership of the menu: it is destroyed if it cannot be attached, and callers must not use
// it after a false result. Windows does not destroy a menu that SetMenu replaces, so the previous
// one is destroyed here.
bool TFrameWindow::ReplaceMenu(HMENU menu) {
  HMENU const previous = ::GetMenu(Handle);
  if (!SetMenu(menu)) {
    DestroyMenu(menu);
    return false;
  }
  if (previous && previous != menu) {
    DestroyMenu(previous);
  }
  return true;
}

// Needs a non-null MenuDescr, which the callers check. The window gets a copy because ReplaceMenu
// later destroys whatever is attached, and the descriptor's own menu has to survive for the next
// merge or restore.
bool TFrameWindow::SetMenuCopy() {
  HMENU const copy = CreateMenu();
  TMenu::DeepCopy(copy, MenuDescr->GetHandle());
  return ReplaceMenu(copy);
}

bool TFrameWindow::AssignMenu(TResId id) {
  Attr.Menu = id;
  // Before the window exists, the id is only remembered in Attr.Menu, and that counts as success.
  if (Handle == nullptr) {
    return true;
  }
  TModule* const module = LocalizedRsc ? LocalizedRsc : GetDefModule();
  HMENU const menu = module ? module->LoadMenuA(id) : nullptr;
  return menu != nullptr && ReplaceMenu(menu);
}

void TFrameWindow::SetMenuDescr(TMenuDescr* descr) {
  MenuDescr = descr;
  // A frame that is not the main window only stores the descriptor here; its menu bar does not
  // change until a merge or a restore.
  if (IsFlagSet(FlagMainWindow) && Handle && MenuDescr) {
    SetMenuCopy();
  }
}

bool TFrameWindow::MergeMenu(TMenuDescr const& childDescr) {
  if (MenuDescr == nullptr || Handle == nullptr) {
    return false;
  }
  auto const childId =
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(childDescr.GetId()));
  // A repeated merge of the same child costs nothing. The id alone is compared, not the module.
  if (MergedMenuId == childId) {
    return true;
  }
  MergedMenuId = childId;
  MergeModule = childDescr.GetModule();
  // NoAutoDelete keeps this local object from destroying the menu at the end of the scope, since
  // ReplaceMenu passes the handle on to the window.
  TMenu merged(NoAutoDelete);
  MenuDescr->Merge(childDescr, merged);
  return ReplaceMenu(merged.GetHandle());
}

bool TFrameWindow::RestoreMenu() {
  if (MenuDescr == nullptr) {
    return false;
  }
  if (MergedMenuId == 0xFFFFFFFFu) {
    return true;
  }
  MergedMenuId = 0xFFFFFFFFu;
  // The bar is rebuilt from the descriptor because the menu shown before the merge was destroyed
  // when it was replaced. MergeModule is dropped only once the merged menu is off the window.
  if (SetMenuCopy()) {
    MergeModule = nullptr;
  }
  return true;
}

void TFrameWindow::EvInitMenuPopup(HMENU popup, unsigned index, bool sysMenu) {
  if (sysMenu || popup == nullptr) {
    return;
  }
  if (popup != ::GetMenu(Handle)) {
    TWindow::EvInitMenuPopup(popup, index, false);
    return;
  }
  // OnIdle passes the menu bar itself here. Windows does not redraw the bar when an item's state
  // changes, so the masks are compared and DrawMenuBar runs only on a difference, which avoids
  // flicker on each idle pass.
  std::uint32_t const before = EnabledMask(popup);
  TWindow::EvInitMenuPopup(popup, index, false);
  if (EnabledMask(popup) != before) {
    ::DrawMenuBar(Handle);
  }
}

void TFrameWindow::OnIdle() {
  // GetFocus is null unless a window of this thread has the focus, so the bar of an inactive
  // program is not refreshed. Child windows are skipped because they have no menu bar.
  if (GetFocus() && (::GetWindowLongPtrA(Handle, GWL_STYLE) & WS_CHILD) == 0 &&
      ::IsWindow(Handle)) {
    HMENU const menu = ::GetMenu(Handle);
    if (menu && IsMenu(menu)) {
      HandleMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    }
  }
  // Stands outside the focus test, so a visited popup can close even when this thread has lost the
  // focus.
  CheckAutoClosePopup(false);
  TWindow::OnIdle();
}

bool TFrameWindow::HoldFocusHWnd(HWND losing, HWND gaining) {
  if (IsDescendant(losing)) {
    // Remembers the losing window only when the focus leaves the frame; a move between two of its
    // descendants changes nothing. The result is true in both cases, and also when the frame
    // itself loses the focus, though then nothing is recorded.
    if (gaining == nullptr || !IsDescendant(gaining)) {
      HWndRestoreFocus = losing;
    }
    return true;
  }
  return losing == Handle;
}

void TFrameWindow::EvSetFocus(HWND) {
  DefaultProcessing();
  if (HWndRestoreFocus == nullptr) {
    HWND const target = GetCommandTarget();
    // The target can be the frame itself, which is no use as a place to restore to. With a client,
    // a focus on the frame makes the client the target, so the client receives it.
    if (IsDescendant(target)) {
      HWndRestoreFocus = target;
    }
  }
  if (HWndRestoreFocus) {
    if (::IsWindow(HWndRestoreFocus)) {
      ::SetFocus(HWndRestoreFocus);
    } else {
      // The remembered window has been destroyed; the frame keeps the focus, and the next
      // WM_SETFOCUS looks for a new target.
      HWndRestoreFocus = nullptr;
    }
  }
}

HWND TFrameWindow::GetCommandTarget() {
  HWND const focus = GetFocus();
  if (focus == nullptr) {
    return Handle;
  }
  // With a client, a focus elsewhere, such as in a tool bar, still yields the client. The result
  // is null while the client has no window, which the loop in EvCommand allows for.
  if (ClientWnd) {
    HWND const client = ClientWnd->GetHandle();
    return client && ::IsChild(client, focus) ? focus : client;
  }
  if (IsDescendant(focus)) {
    return focus;
  }
  return HWndRestoreFocus ? HWndRestoreFocus : Handle;
}

TWindow* TFrameWindow::SetClientWindow(TWindow* client) {
  TWindow* const previous = ClientWnd;
  if (previous) {
    HWND const previousHandle = previous->GetHandle();
    // Also sets ClientWnd to null. The handle is saved beforehand so that the focus check below
    // does not depend on what the removal does to the child.
    RemoveChild(previous);
    if (previousHandle && previousHandle == HWndRestoreFocus) {
      HWndRestoreFocus = nullptr;
    }
  }
  ClientWnd = client;
  if (client) {
    client->SetParent(this);
    // Without a frame window the client is only attached, and ResizeClientWindow below returns at
    // once.
    if (Handle) {
      if (client->GetHandle() == nullptr) {
        client->Create();
      }
      ::ShowWindow(client->GetHandle(), SW_SHOWNOACTIVATE);
    }
    SetBkgndColor(TColor::Transparent);
    ResizeClientWindow(true);
  } else {
    SetBkgndColor(TColor::None);
  }
  // Moves the focus on only if the frame itself holds it, so a swap does not take it from another
  // window.
  if (client && client->GetHandle() && Handle && GetFocus() == Handle) {
    client->SetFocus();
    HWndRestoreFocus = client->GetHandle();
  }
  // The old client is handed back to the caller and is not deleted here.
  return previous;
}

void TFrameWindow::RemoveChild(TWindow* child) {
  TWindow::RemoveChild(child);
  if (child == nullptr) {
    return;
  }
  // Clears the frame's own references to the child, which would otherwise outlive it;
  // SetClientWindow relies on this as well.
  if (child == ClientWnd) {
    ClientWnd = nullptr;
  }
  if (HWndRestoreFocus && child->GetHandle() == HWndRestoreFocus) {
    HWndRestoreFocus = nullptr;
  }
}

LRESULT TFrameWindow::EvCommand(UINT id, HWND control, UINT code) {
  if (control == nullptr) {
    // Menu commands and accelerators go to the focus window first.
    for (HWND window = GetCommandTarget(); window && window != Handle;
         window = ::GetParent(window)) {
      // Windows without an object of the framework are passed over, so a plain edit control leads
      // to its parent. The first object found gives the final answer, and the frame's own handling
      // below runs only if there is none.
      if (TWindow* const object = ::GetWindowPtr(window, Application)) {
        return object->EvCommand(id, nullptr, code);
      }
    }
  }
  return TWindow::EvCommand(id, control, code);
}

void TFrameWindow::EvCommandEnable(TCommandEnabler& enabler) {
  // Starts at the same window as EvCommand, so an item's state is asked of the window that would
  // receive its command.
  RouteCommandEnable(GetCommandTarget(), enabler);
}

bool TFrameWindow::PreProcessMsg(MSG& msg) {
  if (TWindow::PreProcessMsg(msg)) {
    return true;
  }
  // Only keyboard messages go to IsDialogMessage, and only with KeyboardHandling on. A true result
  // means that the message is used up and must not be dispatched again.
  if (!KeyboardHandling || msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) {
    return false;
  }
  HWND dialog = ::GetParent(msg.hwnd);
  if (dialog) {
    char className[17] = {};
    ::GetClassNameA(dialog, className, sizeof(className));
    // An edit inside a combo box: the dialog is the combo box's parent.
    if (lstrcmpiA(className, "COMBOBOX") == 0) {
      dialog = ::GetParent(dialog);
    }
  }
  return dialog && IsDialogMessageA(dialog, &msg) != FALSE;
}

bool TFrameWindow::SetDocTitle(char const* docName, int index) {
  if (index < 0) {
    return false;
  }
  std::string caption;
  // Title may be a resource id in place of a string, and reading through it would then crash. With
  // the title "Editor", the document "a.txt" and index 2, the caption is "Editor - a.txt:2"; index
  // 0 adds no number. Title itself is unchanged, so repeated calls do not pile up.
  if (Title && !IS_INTRESOURCE(Title) && *Title) {
    caption = std::string(Title) + " - ";
  }
  if (docName) {
    caption += docName;
  }
  if (index > 0) {
    caption += ":" + std::to_string(index);
  }
  ::SetWindowTextA(Handle, caption.c_str());
  return true;
}

void DisableFrameWindow(bool disable) {
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->InputBlocked = disable;
  }
}

void EnableToolTips(bool enable) {
  gToolTipsEnabled = enable;
}

bool CanShowToolTips() {
  return gToolTipsEnabled;
}

namespace {

std::vector<IdleEnabler*>& IdleEnablers() {
  // Built on first use, so an IdleEnabler that is a global object in another source file can
  // register before main runs.
  static std::vector<IdleEnabler*> enablers;
  return enablers;
}

} // namespace

IdleEnabler::IdleEnabler(TWindow* window) : Window(window) {
  IdleEnablers().push_back(this);
}

IdleEnabler::~IdleEnabler() {
  auto& list = IdleEnablers();
  // Without this the list would keep a pointer to a destroyed object.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Returns the live list, not a copy: creating or destroying an IdleEnabler while looping over it
// invalidates the iterators.
std::vector<IdleEnabler*> const& IdleEnabler::All() {
  return IdleEnablers();
}
