/*
 * Drives the application's main window from creation to exit. Preferences fill the window's
 * attributes before the window exists, through LoadPref from the constructor and again from
 * EvCreate, and a flag in the thread's shell state lets only the first complete load count.
 * Creation then builds the status bar, which stays allocated even when it is hidden. Menu
 * selection leaves an item id in MenuItemId, and hint texts are resolved through the virtual
 * OnHintMessage. Help requests try the gadget under the pointer first and otherwise end as a
 * HELPINFO record given to the document manager.
 */
#include "framework/shell/FrameWindow.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/docview/ConfigGroups.h"
#include "framework/docview/TDocManager.h"
#include "framework/gadgets/StatusBar.h"
#include "framework/shell/ShellThreadState.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TPopupText.h"
#include "framework/window/TUIThreadData.h"

#include <algorithm>

namespace {

// Load and save both descend into this key, so a changed name would leave the stored settings
// unread.
constexpr char kFrameSection[] = "Frame Window";
// Commands that share one hint.
constexpr int kFirstSharedHint = 20200;
// The range includes both ends: 20200 and 20500 share the hint, 20501 has its own.
constexpr int kLastSharedHint = 20500;
constexpr unsigned kNoHintFlags = MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK;
// The point sizes of the status bar's font preference.
constexpr int kSmallBarFont = 8;
constexpr int kLargeBarFont = 10;

} // namespace

// Binds each message or command to its handler. A handler declared in the class but not entered
// here is not called for its message.
DEFINE_RESPONSE_TABLE1(FrameWindow, TDecoratedMDIFrame)
EV_MESSAGE(WM_ENTERIDLE, EvEnterIdle, v_U_POINTER), EV_COMMAND(kCmQuit, CmQuit),
    EV_MESSAGE(WM_MENUSELECT, EvMenuSelect, v_U_U_W),
    EV_MESSAGE(WM_INITMENUPOPUP, EvInitMenuPopup, v_U_U_B),
    EV_MESSAGE(WM_CREATE, EvCreate, I32_LPARAM), EV_MESSAGE(WM_ACTIVATE, EvActivate, v_Activate),
    EV_MESSAGE(WM_ACTIVATEAPP, EvActivateApp, v_B_U),
    EV_MESSAGE(WM_HELP, OnHelp, U_WPARAM_LPARAM), END_RESPONSE_TABLE;

// A virtual call made here stays in FrameWindow, so LoadPref does not reach a derived class's
// override until EvCreate calls it again.
FrameWindow::FrameWindow(char const* title, TResId menu, TMDIClient& client,
                         bool trackMenuSelection, TModule* module)
    : TDecoratedMDIFrame(title, menu, client, trackMenuSelection, module) {
  Manager = DocManager();
  if (Manager) {
    Manager->SetFrameWindow(this);
    // MoveDown steps are relative to the current key, so the walk must start at the root.
    Manager->GetPreferences().MoveToRoot();
    LoadPref(Manager->GetPreferences());
  }
}

TWindow* FrameWindow::GetStatusBarWindow() const {
  return Bar;
}

// The qualified call saves the frame's own values first, then the virtual call gives a derived
// class its turn. If SavePref is not overridden, or the override calls the base, the saved flag
// makes that second pass return without writing twice.
void FrameWindow::SaveFramePreferences(TConfig& config) {
  FrameWindow::SavePref(config);
  SavePref(config);
}

FrameWindow::~FrameWindow() {
  if (TDocManager* const manager = DocManager()) {
    manager->NotifyNoMoreFrame();
  }
}

LRESULT FrameWindow::EvCreate(CREATESTRUCT& create) {
  if (Manager) {
    Manager->GetPreferences().MoveToRoot();
    LoadPref(Manager->GetPreferences());
  }
  BuildStatusBar();
  return TWindow::EvCreate(create);
}

// Without the thread's data nothing is read and the flag stays clear, so a later call can still
// load. The flag is set before reading, and from then on further calls return at once. Each
// subsection is left with MoveUp so that the next MoveDown starts from the frame's key.
void FrameWindow::LoadPref(TConfig& config) {
  TUIThreadData* const data = GetUIThreadData();
  TShellThreadState* const shell = GetShellThreadState();
  if (data == nullptr || shell == nullptr || shell->MainFramePrefsLoaded) {
    return;
  }
  shell->MainFramePrefsLoaded = true;
  TConfigKeyKeeper const keeper(config);
  config.MoveDown(kFrameSection);
  HintMode = config.GetValue(2, "HintMode");
  EnableToolTips(config.GetValue(true, "ShowTips"));

  config.MoveDown("Placement");
  if (Application) {
    Application->SetCmdShow(config.GetValue(SW_SHOWMAXIMIZED, "Cmd"));
  }
  // The placement is stored as two corners but Attr wants a size. The defaults (50, 50) and (500,
  // 300) give a width of 450 and a height of 250.
  long const x1 = config.GetValue(50L, "X1");
  long const y1 = config.GetValue(50L, "Y1");
  long const x2 = config.GetValue(500L, "X2");
  long const y2 = config.GetValue(300L, "Y2");
  Attr.X = static_cast<int>(x1);
  Attr.Y = static_cast<int>(y1);
  Attr.W = static_cast<int>(x2 - x1);
  Attr.H = static_cast<int>(y2 - y1);
  // The application shows the window with the stored show command.
  Attr.Style &= ~static_cast<std::uint32_t>(WS_VISIBLE);
  config.MoveUp();

  config.MoveDown("ControlBar");
  // The default is the current value, so a missing entry leaves the size as it was.
  ButtonSize = config.GetValue(ButtonSize, "ButSize");
  config.MoveUp();

  config.MoveDown("StatusBar");
  StatusBarFont = config.GetValue(0, "Font");
  ShowStatusBar = config.GetValue(1, "Show");
  // A thread marked NoMdiTabs gets no tabs whatever is stored. Otherwise a number that matches no
  // known position falls back to the bottom, so the cast below yields a named position.
  int tabs = data->NoMdiTabs ? PosNone : config.GetValue(static_cast<int>(PosBottom), "MdiTabs");
  if (tabs != PosNone && tabs != PosLeft && tabs != PosRight && tabs != PosTop &&
      tabs != PosBottom) {
    tabs = PosBottom;
  }
  SetTabMode(static_cast<EAbsolutePosition>(tabs));
  config.MoveUp();
}

void FrameWindow::SavePref(TConfig& config) {
  TShellThreadState* const data = GetShellThreadState();
  // The saved flag is set only after all these tests pass, so a call refused because automatic
  // saving is off does not use up the thread's one save.
  if (data == nullptr || data->MainFramePrefsSaved || Manager == nullptr ||
      !Manager->IsAutoSavePref()) {
    return;
  }
  data->MainFramePrefsSaved = true;
  TConfigKeyKeeper const keeper(config);
  config.MoveDown(kFrameSection);
  config.SetValue(HintMode, "HintMode");
  config.SetValue(CanShowToolTips(), "ShowTips");

  // The normal position is kept even while the frame is maximized.
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement fails unless the length is filled in first.
  placement.length = sizeof placement;
  if (Handle) {
    ::GetWindowPlacement(Handle, &placement);
  } else {
    // With no window left, the record is rebuilt from Attr. The far corner is position plus size,
    // the reverse of the load: 50 + 450 gives 500 again.
    placement.showCmd = Application ? static_cast<UINT>(Application->GetCmdShow()) : SW_SHOW;
    placement.rcNormalPosition = RECT{Attr.X, Attr.Y, Attr.X + Attr.W, Attr.Y + Attr.H};
  }
  config.MoveDown("Placement");
  config.SetValue(static_cast<unsigned>(placement.showCmd), "Cmd");
  config.SetValue(static_cast<long>(placement.rcNormalPosition.left), "X1");
  config.SetValue(static_cast<long>(placement.rcNormalPosition.top), "Y1");
  config.SetValue(static_cast<long>(placement.rcNormalPosition.right), "X2");
  config.SetValue(static_cast<long>(placement.rcNormalPosition.bottom), "Y2");
  config.MoveUp();

  config.MoveDown("ControlBar");
  config.SetValue(ButtonSize, "ButSize");
  config.MoveUp();

  config.MoveDown("StatusBar");
  config.SetValue(StatusBarFont, "Font");
  config.SetValue(ShowStatusBar, "Show");
  config.SetValue(static_cast<int>(GetTabMode()), "MdiTabs");
  config.MoveUp();
}

// An existing bar is kept, which lets a derived class supply its own. The bar is made even when it
// is not to be shown, so that SetStatusBarShown can insert it later. Any nonzero font preference
// selects 10 points, zero selects 8.
void FrameWindow::BuildStatusBar() {
  if (Bar == nullptr) {
    Bar = new StatusBar(this, TGadget::Recessed, 0,
                        new TGadgetWindowFont(StatusBarFont ? kLargeBarFont : kSmallBarFont),
                        nullptr);
  }
  if (ShowStatusBar) {
    InsertStatusBar();
  }
  Bar->UseTips();
}

// Before the bar or the window exists only the choice is recorded, and BuildStatusBar reads it
// later.
void FrameWindow::SetStatusBarShown(bool show) {
  ShowStatusBar = show ? 1 : 0;
  if (Bar == nullptr || GetHandle() == nullptr) {
    return;
  }
  // Hiding does not take the bar out of the frame, so it is inserted on the first showing only;
  // later changes just show or hide its window.
  if (show && !StatusBarInserted) {
    InsertStatusBar();
  }
  if (Bar->GetHandle()) {
    ::ShowWindow(Bar->GetHandle(), show ? SW_SHOWNA : SW_HIDE);
  }
  // The client area must give up or take back the bar's strip.
  Layout();
}

// The flag is set but not tested here: a caller that may come twice has to test it first, as
// SetStatusBarShown does.
void FrameWindow::InsertStatusBar() {
  Insert(*Bar, PosBottom);
  StatusBarInserted = true;
}

TString<char> FrameWindow::OnHintMessage(int id) {
  if (id >= kFirstSharedHint && id <= kLastSharedHint) {
    id = kFirstSharedHint;
  }
  return TString<char>(GetStaticString(id));
}

// Going through OnHintMessage lets one override change the menu hints too.
TString<char> FrameWindow::GetMenuHint(unsigned id) {
  return OnHintMessage(static_cast<int>(id));
}

void FrameWindow::EvMenuSelect(unsigned itemId, unsigned flags, HMENU menu) {
  if (TrackMenuSelection) {
    TPopupText::Hide(nullptr);
    // Windows reports a closed menu with the flags 0xFFFF and a null menu handle. The test comes
    // first because 0xFFFF also contains every other flag bit.
    bool const closed = flags == 0xFFFF && menu == nullptr;
    // For an item that opens a submenu, itemId is a position and not a command, so it must not be
    // looked up as a hint.
    if (closed || (flags & MF_POPUP) != 0) {
      MenuItemId = kNoMenuItem;
    } else if ((flags & kNoHintFlags) != 0 || (itemId >= 32001 && itemId <= 32009)) {
      MenuItemId = kMenuItemWithoutHint;
    } else {
      MenuItemId = itemId;
    }
    // While the menu is open only MenuItemId changes here; closing shows the cleared state at
    // once.
    if (closed) {
      ShowMenuHint();
    }
  }
  DefaultProcessing();
}

void FrameWindow::EvInitMenuPopup(HMENU popup, unsigned index, bool sysMenu) {
  TFrameWindow::EvInitMenuPopup(popup, index, sysMenu);
  // The File menu's recent and favourite files are rebuilt each time it drops.
  // An accelerator's check can hand the menu bar itself here: the files go
  // into the File menu only, never into the bar.
  if (!sysMenu && popup != ::GetMenu(Handle)) {
    if (TDocManager* const manager = DocManager()) {
      manager->GetFileHistorian().UpdateMenu(manager->GroupsHistoryByTemplate(), popup, index);
    }
  }
}

void FrameWindow::OnIdle() {
  TFrameWindow::OnIdle();
  // The loop walks a local copy of the list, so an enabler added during a window's idle work waits
  // for the next pass. Windows not yet created are passed over.
  std::vector<IdleEnabler*> const enablers = IdleEnabler::All();
  for (IdleEnabler* enabler : enablers) {
    if (TWindow* const window = enabler->GetWindow(); window && window->GetHandle()) {
      window->OnIdle();
    }
  }
}

void FrameWindow::EvActivate(unsigned active, bool minimized, HWND other) {
  ++ActivationCount;
  TDecoratedMDIFrame::EvActivate(active, minimized, other);
}

// Coming to the foreground takes the frame out of the topmost band without moving, sizing or
// activating it.
void FrameWindow::EvActivateApp(bool active, HANDLE) {
  if (active) {
    ::SetWindowPos(Handle, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  }
  DefaultProcessing();
}

LRESULT FrameWindow::OnHelp(WPARAM, HELPINFO* info) {
  if (ShowGadgetHelp()) {
    return 0;
  }
  TDocManager* const manager = DocManager();
  if (manager == nullptr || info == nullptr) {
    return 0;
  }
  // hItemHandle is a window only when the context is not a menu item, so the cast has to follow
  // this test.
  if (info->iContextType != HELPINFO_MENUITEM) {
    auto const item = static_cast<HWND>(info->hItemHandle);
    // A window of another thread gets no help from this frame.
    if (::GetWindowThreadProcessId(item, nullptr) != ::GetWindowThreadProcessId(Handle, nullptr)) {
      return 0;
    }
    ShowWindowHelp(Handle);
    return 0;
  }
  if (info->iCtrlId != 0) {
    manager->DoHelp(info);
  }
  return 0;
}

void FrameWindow::SetupWindow() {
  // The base call comes first because the handle reported next must already exist.
  TDecoratedMDIFrame::SetupWindow();
  TException::NotifyPostHandle(reinterpret_cast<std::uintptr_t>(Handle));
}

void FrameWindow::CleanupWindow() {
  // The handle is withdrawn before the window's cleanup, so no notification is aimed at a window
  // on its way out.
  TException::NotifyPostHandle(0);
  TFrameWindow::CleanupWindow();
}

// The exit command is posted, not sent, so this handler returns before the exit begins.
void FrameWindow::CmQuit() {
  ::PostMessageA(Handle, WM_COMMAND, kCmAppExit, 0);
}

void FrameWindow::CmdToggleHint() {
  // Any value other than 1, even an odd one from the preferences, turns into 1.
  HintMode = HintMode == 1 ? 2 : 1;
}

void FrameWindow::CeToggleHint(TCommandEnabler& enabler) {
  enabler.SetCheck(HintMode == 2);
}

void FrameWindow::CenterWindow(TRect& rect) {
  // Works in screen coordinates first: a frame at left 100, 800 wide, and a rectangle 200 wide
  // give 100 + 300 = 400, which is then converted to client coordinates. Since right and bottom
  // keep their values, the caller must take the size before this call.
  TRect const frame = GetWindowRect();
  POINT corner{frame.left + (frame.Width() - rect.Width()) / 2,
               frame.top + (frame.Height() - rect.Height()) / 2};
  ::ScreenToClient(Handle, &corner);
  rect.left = corner.x;
  rect.top = corner.y;
}

bool ShowGadgetHelp() {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  HWND const under = ::WindowFromPoint(cursor);
  // A null window pointer or another kind of window both give null here, and false tells the
  // caller to go on with its own help.
  auto* const gadgets = dynamic_cast<TGadgetWindow*>(::GetWindowPtr(under));
  if (gadgets == nullptr) {
    return false;
  }
  POINT client = cursor;
  ::ScreenToClient(under, &client);
  TGadget* const gadget = gadgets->GadgetFromPoint(TPoint(client.x, client.y));
  TDocManager* const manager = DocManager();
  if (gadget == nullptr || gadget->GetId() <= 0 || manager == nullptr) {
    return false;
  }
  HELPINFO info{};
  info.cbSize = sizeof info;
  // Posing as a menu item makes the gadget's command id the help topic, just as for the same
  // command in a menu.
  info.iContextType = HELPINFO_MENUITEM;
  info.iCtrlId = gadget->GetId();
  info.hItemHandle = under;
  info.dwContextId = static_cast<DWORD_PTR>(gadget->GetId());
  info.MousePos = cursor;
  manager->DoHelp(&info);
  return true;
}

void ShowWindowHelp(HWND window) {
  TDocManager* const manager = DocManager();
  if (manager == nullptr) {
    return;
  }
  // The record of this platform: 40 bytes on x86_64, 28 on i686.
  HELPINFO info{};
  info.cbSize = sizeof info;
  // This value differs from the system's own window and menu item contexts, so the receiver can
  // tell frame help apart.
  info.iContextType = kFrameHelpContext;
  info.iCtrlId = 0;
  info.hItemHandle = window;
  info.dwContextId = 0;
  ::GetCursorPos(&info.MousePos);
  manager->DoHelp(&info);
}
