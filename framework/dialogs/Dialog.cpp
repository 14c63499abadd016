// The dialog's life: initialisation and first placement, the modal loop of
// its own, the disabling of the other top windows, clean-up, background,
// colours, size grip, palette and context help.
#include "framework/dialogs/Dialog.h"
#include "framework/dialogs/DialogsThreadState.h"

#include "framework/base/CallbackGuard.h"
#include "framework/controls/ControlExtra.h"
#include "framework/controls/TControl.h"
#include "framework/dialogs/SmallDialogControls.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TPalette.h"
#include "framework/graphics/TPen.h"
#include "framework/valueedit/TEditControl.h"
#include "framework/valueedit/TSpinEdit.h"
#include "framework/valueedit/TSpinner.h"
#include "framework/window/TApplication.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindowSizer.h"

#include <cstdlib>
#include <vector>

namespace {

// The 16-bit colour message, which the system headers no longer name.
constexpr UINT kCtlColorMessage = 0x0019;
// The internal mark of a window created hidden.
constexpr std::uint32_t kCreatedHidden = 0x8;
constexpr int kHelpFromControl = -1;
constexpr int kHelpForDialog = -2;
// The size of the help record that context help hands on: the 32-bit
// layout's size, which help readers of that form expect.
constexpr UINT kHelpInfoSize = 28;

// One window that a running dialog disabled.
struct TDisabledWindow {
  TDialog const* Dialog;
  HWND Window;
};

// Shared by every dialog of the library, used on the UI thread only; the
// newest records come first.
std::vector<TDisabledWindow>& DisabledWindows() {
  static std::vector<TDisabledWindow> list;
  return list;
}

// The top windows that a modal dialog disables: the children of the main
// window and of its client, the main window and the dialog's parent.
std::vector<TWindow*> TopWindows(TDialog const* dialog) {
  // A window can be listed twice, for instance when the dialog's parent is the main window itself.
  // DisableTopWindows copes, because the second time it finds the window disabled already and
  // records nothing.
  std::vector<TWindow*> windows;
  TUIThreadData* const data = GetUIThreadData();
  TApplication* const application = data ? data->Application : nullptr;
  TFrameWindow* const main = application ? application->GetMainWindow() : nullptr;
  auto addChildren = [&windows](TWindow* parent) {
    for (TWindow* child = parent->GetFirstChild(); child; child = child->Next()) {
      windows.push_back(child);
      if (child == parent->GetLastChild()) {
        break;
      }
    }
  };
  if (main) {
    addChildren(main);
    if (TWindow* const client = main->GetClientWindow()) {
      addChildren(client);
    }
    windows.push_back(main);
  }
  if (dialog && dialog->GetParentO()) {
    windows.push_back(dialog->GetParentO());
  }
  return windows;
}

// The system can give a destroyed window's handle to a new window, so a live handle alone proves
// little. The handle is compared with the present list instead, and no stored TWindow pointer is
// touched.
bool IsTopWindowNow(TDialog const* dialog, HWND handle) {
  for (TWindow* window : TopWindows(dialog)) {
    if (window->GetHandle() == handle) {
      return true;
    }
  }
  return false;
}

// Class names compared as the system compares them.
bool IsClass(HWND window, char const* name) {
  // The buffer starts zeroed, so a failed call leaves an empty name that matches none of the
  // classes asked for here. A longer name is cut to 63 characters, and lstrcmpiA ignores case.
  char buffer[64] = {};
  ::GetClassNameA(window, buffer, sizeof buffer);
  return ::lstrcmpiA(buffer, name) == 0;
}

void SendHelp(HELPINFO& info) {
  if (TApplication* const app = ThreadApplication()) {
    app->DoHelp(&info);
  }
}

} // namespace

// WM_HELP, WM_CONTEXTMENU and WM_CONTROL_ENABLE are not in this table: WindowProc answers them
// itself. kHelpCommand also arrives as a message that OnHelp posts, so F1 on a control can end in
// CmHelp.
DEFINE_RESPONSE_TABLE1(Dialog, TDialog)
EV_MESSAGE(WM_GETMINMAXINFO, EvGetMinMaxInfo, v_POINTER), EV_MESSAGE(WM_PAINT, EvPaint, v),
    EV_MESSAGE(WM_NCHITTEST, EvNCHitTest, U_POINT), EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT),
    EV_MESSAGE(WM_ACTIVATE, EvActivate, v_Activate), EV_COMMAND(kHelpCommand, CmHelp),
    EV_MESSAGE(WM_NCLBUTTONDBLCLK, EvNCLButtonDblClk, v_U_POINT),
    EV_MESSAGE(kCtlColorMessage, EvCtlColor, U_U_U_U),
    EV_MESSAGE(WM_MOUSEWHEEL, EvMouseWheel, B_U_i_POINT),
    EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd, B_WPARAM),
    EV_MESSAGE(WM_QUERYNEWPALETTE, EvQueryNewPalette, B),
    EV_MESSAGE(WM_PALETTECHANGED, EvPaletteChanged, v_WPARAM), END_RESPONSE_TABLE;

Dialog::Dialog(TWindow* parent, int resourceId, TModule* module)
    : TDialog(parent, resourceId, module), BackgroundBitmapId(0), StretchBackground(false),
      CenterPageH(true), CenterPageV(true), BackgroundDib(nullptr), BackgroundPalette(nullptr),
      BackgroundBitmap(nullptr), HollowBrush(nullptr), FaceBrush(nullptr), Fonts{},
      Centering(CenterOnCursorScreen), CentrePoint(0, 0), CenteredAtStart(false), UseIdle(true),
      Grip(false), GripRect(0, 0, 0, 0), InitialClientSize(0, 0), InitialWindowSize(0, 0),
      Icon(nullptr), ParseTags(true), ContextHelp(true), MenuButtons(nullptr), FocusId(0),
      Items(true), RunningOwnModalLoop(false), Idle(nullptr) {
  BkgndBitmap = 1;
  // The resource number doubles as the child id, which is what lets FindWithId find the dialog
  // under its parent.
  Attr.Id = resourceId;
}

Dialog::~Dialog() {
  delete Idle;
  Idle = nullptr;
  DeleteBackground();
  DeleteFonts();
  delete MenuButtons;
  if (Icon) {
    ::DestroyIcon(Icon);
  }
  // Items go before the object: their destructors do not reach the dialog.
  Items.DeleteAll();
}

Dialog* Dialog::FindWithId(TWindow* parent, int id) {
  return parent ? dynamic_cast<Dialog*>(parent->ChildWithId(id)) : nullptr;
}

// Reuses the window when there is one and creates it otherwise. A hidden request on an existing
// window ignores the placement; for a new one the flag is set before CreateAt, so it is in force
// during creation. The result is null when creation gave no handle.
Dialog* Dialog::ShowOrCreate(TWindowPlacement const* placement, bool bringToTop, bool hidden) {
  if (Handle) {
    if (hidden) {
      ShowWindow(SW_HIDE);
    } else {
      ShowWindow(SW_RESTORE);
      if (bringToTop) {
        BringWindowToTop();
      }
      if (placement) {
        SetWindowPlacement(placement);
      }
    }
  } else {
    if (hidden) {
      SetFlag(FlagKeepHidden);
    }
    CreateAt(placement);
  }
  return Handle ? this : nullptr;
}

void Dialog::SetIcon(HINSTANCE instance, int iconId) {
  if (Icon) {
    ::DestroyIcon(Icon);
  }
  // The dialog owns this icon and destroys it on replacement and in the destructor. An icon that
  // EvInitDialog borrows from a parent stays in a local variable there, so it is not destroyed
  // here.
  Icon = static_cast<HICON>(::LoadImageA(instance, MAKEINTRESOURCEA(iconId), IMAGE_ICON,
                                         ::GetSystemMetrics(SM_CXSMICON),
                                         ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
}

void Dialog::SetGrip(bool grip) {
  Grip = grip;
  if (Handle) {
    ResetGripRect();
    Invalidate(true);
  }
}

void Dialog::SetPosition(CenterMode mode, TPoint const* point) {
  Centering = mode;
  CentrePoint = point ? *point : TPoint(0, 0);
}

void Dialog::CenterInWindow(TWindow* window) {
  if (window == nullptr) {
    return;
  }
  TRect const rect = window->GetWindowRect();
  TPoint const centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  SetPosition(CenterOnPoint, &centre);
}

void Dialog::CenterInPropertyPage(bool horizontally, bool vertically) {
  CenterPageH = horizontally;
  CenterPageV = vertically;
}

void Dialog::InitOriginalSize() {
  TRect const client = GetClientRect();
  TRect const window = GetWindowRect();
  InitialClientSize = TSize(client.Width(), client.Height());
  InitialWindowSize = TSize(window.Width(), window.Height());
}

TSize Dialog::GetOriginalSize(bool client) {
  return client ? InitialClientSize : InitialWindowSize;
}

// Without a grip or a window the old rectangle stays. The rectangle is in client coordinates: on a
// 300 by 200 client area with 17-pixel scroll bars it runs from (283, 183) to (300, 200).
void Dialog::ResetGripRect() {
  if (!Grip || Handle == nullptr) {
    return;
  }
  TRect const client = GetClientRect();
  GripRect = TRect(client.right - ::GetSystemMetrics(SM_CXHSCROLL),
                   client.bottom - ::GetSystemMetrics(SM_CYVSCROLL), client.right, client.bottom);
}

void Dialog::SetBackgroundBitmap(int id, bool stretch) {
  BackgroundBitmapId = id;
  StretchBackground = stretch;
}

// --- Initialisation ------------------------------------------------------------------

void Dialog::SetupWindow() {
  PrepareIconButtons();
  AttachNewControls();
  TDialog::SetupWindow();
}

bool Dialog::EvInitDialog(HWND focus) {
  InitOriginalSize();
  // The fold button draws a bar in the caption, which users take for a
  // minimise button: a modal dialog, which cannot leave its place in the
  // work anyway, gets none. Modeless dialogs keep folding out of the way.
  if (!IsFlagSet(FlagNoFold) && (GetStyle() & WS_CAPTION) == WS_CAPTION && !IsModalDialog()) {
    SetCanBeFold();
  }
  if (!Grip) {
    Grip = (GetStyle() & WS_THICKFRAME) != 0;
  }
  if ((GetStyle() & WS_CHILD) != 0 && Parent) {
    int const kind = Parent->GetBkgndBitmap();
    if (kind == 1 || kind == 3 || kind == 4) {
      BkgndBitmap = kind;
    }
  }
  HICON icon = Icon;
  if (icon == nullptr && Parent && Parent->GetHandle()) {
    icon = reinterpret_cast<HICON>(::SendMessageA(Parent->GetHandle(), WM_GETICON, ICON_SMALL, 0));
    if (icon == nullptr && Parent->GetParentO() && Parent->GetParentO()->GetHandle()) {
      icon = reinterpret_cast<HICON>(
          ::SendMessageA(Parent->GetParentO()->GetHandle(), WM_GETICON, ICON_SMALL, 0));
    }
  }
  if (icon) {
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  auto const* const frame = dynamic_cast<TFrameWindow const*>(Parent);
  // A parent frame that already serves idle enablers makes one of the dialog's own needless. With
  // no parent the cast above gives null, and the dialog gets its own.
  if (UseIdle && Idle == nullptr && !(frame && frame->ServesIdleEnablers())) {
    Idle = new IdleEnabler(this);
  }
  ApplyFirstPlacement();
  // Must precede the brushes: when loading fails, DeleteBackground clears the brushes as well, so
  // making them earlier would lose them.
  LoadBackground();
  HollowBrush = new TBrush(static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)), NoAutoDelete);
  if (UseAltSystemColors()) {
    FaceBrush = new TBrush(TColor::Sys3dFace);
  }
  if (ParseTags) {
    ParseSizingTags();
  }
  bool const result = TDialog::EvInitDialog(focus);
  LoadConfig();
  if (result) {
    ExecuteRules();
  }
  if (FocusId > 0 && GetDlgItem(FocusId)) {
    // Posted and not sent, so the focus moves after initialisation has finished. The final 1 says
    // that wParam is a window handle and not a direction.
    PostMessageA(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(FocusId)), 1);
  }
  return result;
}

void Dialog::ApplyFirstPlacement() {
  if (Placement) {
    return;
  }
  // Position (0, 0) counts as not set and leads to centring, while (0, 40) is used as it stands.
  // Placement, when present, takes precedence over both.
  if (Attr.X != 0 || Attr.Y != 0) {
    SetWindowPos(HWND_TOP, Attr.X, Attr.Y, 0, 0, SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
    return;
  }
  CenterWindow(*this, Centering, &CentrePoint);
  CenteredAtStart = true;
}

void Dialog::LoadBackground() {
  if (BackgroundBitmapId == 0) {
    return;
  }
  try {
    HINSTANCE const instance = LocalizedRsc ? LocalizedRsc->GetHandle() : nullptr;
    BackgroundDib = new TDib(instance, BackgroundBitmapId);
    BackgroundBitmap = new TBitmap(*BackgroundDib);
    if (BackgroundDib->GetInfoHeader()->biBitCount <= 8) {
      BackgroundPalette = new TPalette(*BackgroundDib);
    }
  } catch (...) {
    // A picture that does not load leaves the default background.
    DeleteBackground();
  }
}

void Dialog::DeleteBackground() {
  delete BackgroundBitmap;
  BackgroundBitmap = nullptr;
  delete BackgroundDib;
  BackgroundDib = nullptr;
  delete BackgroundPalette;
  BackgroundPalette = nullptr;
  delete HollowBrush;
  HollowBrush = nullptr;
  delete FaceBrush;
  FaceBrush = nullptr;
}

// --- The modal loop --------------------------------------------------------------------

int Dialog::DoExecute() {
  ReleaseCapture();
  RunningOwnModalLoop = true;
  TUIThreadData* const data = GetUIThreadData();
  TDialogsThreadState* const dialogs = GetDialogsThreadState();
  if (dialogs) {
    ++dialogs->RunningModalDialogs;
  }
  bool const savedLock = data ? data->InputBlocked : false;
  if (data) {
    // The dialog must take input even when it is opened while input is blocked. The saved value is
    // put back after the run, also after a failure, as the catch block does not leave the
    // function.
    data->InputBlocked = false;
  }
  int result = -1;
  try {
    Create();
    if (Handle && !IsIntFlagSet(kCreatedHidden) && !IsWindowVisible()) {
      ShowWindow(SW_SHOW);
    }
    // A dialog can end while it is made (its set-up closes it, or a message
    // pumped meanwhile does): it runs no loop, which nothing would end.
    if (!RunningOwnModalLoop) {
      result = EndedBeforeLoop;
      // Ended after its creation, while it was shown.
      if (Handle && ::IsWindow(Handle)) {
        Destroy(result);
      }
    } else {
      DisableTopWindows(this);
      HWND const focus = ::GetFocus();
      if (Application) {
        // Numbers the loop about to start: with one loop running already this is 2, and
        // EndOwnModalLoop ends loop 2 even if a third is running inside it. Zero means that no
        // loop of this dialog is running.
        OwnLoopDepth = Application->GetLoopDepth() + 1;
        result = Application->MessageLoop();
        OwnLoopDepth = 0;
      }
      if (Handle) {
        // Reached when the loop has ended but the window is still there. OwnLoopDepth is 0 again,
        // so if the dialog still counts as running, this enables the other windows without ending
        // an outer loop, and the result of MessageLoop stands.
        Destroy(IDCANCEL);
      }
      if (focus && ::IsWindow(focus)) {
        ::SetFocus(focus);
      }
    }
  } catch (...) {
    EnableTopWindows(this);
    // Cleared before the window goes, so the EndOwnModalLoop call in CleanupWindow does nothing
    // more. The base Destroy is named outright to pass by the dialog's own override.
    RunningOwnModalLoop = false;
    OwnLoopDepth = 0;
    if (Handle) {
      TWindow::Destroy(IDCANCEL);
    }
    result = -1;
    // The run ends with -1 and the caller goes on, but the failure is not
    // lost: it waits with the thread's pending failures for the resume
    // question of the loop around this one.
    KeepCallbackException();
  }
  if (dialogs) {
    --dialogs->RunningModalDialogs;
  }
  if (data) {
    data->InputBlocked = savedLock;
  }
  return result;
}

void Dialog::Destroy(int retVal) {
  // The other windows are enabled before this one is destroyed. Otherwise the system would find no
  // enabled window of the program to activate and could bring another program to the front.
  EndOwnModalLoop(retVal);
  TDialog::Destroy(retVal);
}

// Its own loop, which need not be the innermost: a loop it started (a
// preview's) runs its messages too, and one of them can close the dialog.
void Dialog::EndOwnModalLoop(int retVal) {
  if (!RunningOwnModalLoop) {
    return;
  }
  RunningOwnModalLoop = false;
  // Depth 0 during creation means that the dialog closes before its loop exists: the result waits
  // here for DoExecute, which then skips the loop.
  if (OwnLoopDepth == 0) {
    EndedBeforeLoop = retVal;
  } else if (Application) {
    Application->EndModalLoop(OwnLoopDepth, retVal);
  }
  EnableTopWindows(this);
}

void Dialog::CloseWindow(int retVal) {
  if (!RunningOwnModalLoop) {
    TDialog::CloseWindow(retVal);
    return;
  }
  // The order matters: a refusal from CanClose leaves the dialog open, and the controls' data must
  // be taken while the controls still exist.
  if (CanClose()) {
    TransferData(tdGetData);
    Destroy(retVal);
  }
}

void Dialog::DisableTopWindows(TDialog const* dialog) {
  std::vector<TDisabledWindow>& list = DisabledWindows();
  std::vector<TDisabledWindow> added;
  for (TWindow* window : TopWindows(dialog)) {
    HWND const handle = window->GetHandle();
    // A window that an outer dialog has disabled already is passed over and not recorded. With
    // dialog A open and B on top of it, closing B therefore leaves A's windows disabled until A
    // ends as well.
    if (handle == nullptr || window == dialog || (window->GetStyle() & WS_CHILD) != 0 ||
        !::IsWindowEnabled(handle) || !window->ShouldDisableOnModalDialog()) {
      continue;
    }
    ::EnableWindow(handle, FALSE);
    added.push_back(TDisabledWindow{dialog, handle});
  }
  // Gathered apart and inserted in one go, because EnableWindow sends messages at once, and a
  // handler that opens or closes a dialog could change the shared list in between.
  list.insert(list.begin(), added.begin(), added.end());
}

// Only what this dialog disabled, and only windows that are still among
// those it may disable: a window destroyed meanwhile is not touched.
void Dialog::EnableTopWindows(TDialog const* dialog) {
  std::vector<TDisabledWindow>& list = DisabledWindows();
  // The records leave the shared list before the first window is enabled, so messages sent by
  // EnableWindow find it consistent, and a second call for the same dialog finds nothing left to
  // do.
  std::vector<HWND> mine;
  for (auto it = list.begin(); it != list.end();) {
    if (it->Dialog == dialog) {
      mine.push_back(it->Window);
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  for (HWND handle : mine) {
    if (::IsWindow(handle) && IsTopWindowNow(dialog, handle)) {
      ::EnableWindow(handle, TRUE);
    }
  }
}

int GetNumModalDialogs() {
  TDialogsThreadState const* const data = GetDialogsThreadState();
  return data ? data->RunningModalDialogs : 0;
}

// Covers more than the counted dialogs: the focus in an EDIT or TEditControl also gives true. On
// the main thread the last test is whether the active window has the modal frame style, which can
// catch dialogs that DoExecute does not run.
bool ExistActiveModalDialog() {
  if (GetNumModalDialogs() != 0) {
    return true;
  }
  if (HWND const focus = ::GetFocus()) {
    if (IsClass(focus, "EDIT") || dynamic_cast<TEditControl*>(GetWindowPtr(focus)) != nullptr) {
      return true;
    }
  }
  if (::GetCurrentThreadId() == GetMainThreadId()) {
    if (HWND const active = ::GetActiveWindow()) {
      return (::GetWindowLongPtrA(active, GWL_STYLE) & DS_MODALFRAME) != 0;
    }
  }
  return false;
}

// --- Clean-up and idle -----------------------------------------------------------------

void Dialog::CleanupWindow() {
  // Destroyed from outside (its owner went) while its own loop runs: the
  // loop ends as if the dialog had been cancelled, or it would wait forever.
  EndOwnModalLoop(IDCANCEL);
  DeleteBackground();
  SaveConfig();
  delete Idle;
  Idle = nullptr;
  // The same object opens again where it was closed.
  TWindowPlacement placement;
  // rcNormalPosition is the restored position, so a dialog closed while minimised or maximised
  // does not remember that state's corner. ApplyFirstPlacement reads these values at the next
  // opening.
  if (Handle && GetWindowPlacement(&placement)) {
    Attr.X = placement.rcNormalPosition.left;
    Attr.Y = placement.rcNormalPosition.top;
  }
  TDialog::CleanupWindow();
  DeleteFonts();
}

void Dialog::OnIdle() {
  TWindow::OnIdle();
  ExecuteRules();
}

void Dialog::EvActivate(unsigned active, bool minimized, HWND other) {
  ExecuteRules();
  TWindow::EvActivate(active, minimized, other);
}

// --- The window procedure --------------------------------------------------------------

LRESULT Dialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
  case WM_HELP:
    if (lParam) {
      return OnHelp(*reinterpret_cast<HELPINFO*>(lParam));
    }
    return TRUE;
  case WM_CONTEXTMENU:
    OnContextMenu(reinterpret_cast<HWND>(wParam), lParam);
    return 0;
  // lParam points to the sender's command enabler. Its id is looked up in the response table, and
  // a matching entry is handed the pointer; with no entry the enabler is left as it came.
  case WM_CONTROL_ENABLE: {
    auto* const enabler = reinterpret_cast<TCommandEnabler*>(lParam);
    if (enabler == nullptr) {
      return 0;
    }
    TEventInfo info(WM_CONTROL_ENABLE, enabler->GetId());
    if (Find(info, &MatchRangeEntry)) {
      Dispatch(info, 0, lParam);
    }
    return 0;
  }
  // BN_CLICKED is 0, and a menu command also has 0 in the high word; a non-zero lParam is what
  // marks a message from a control.
  case WM_COMMAND:
    // A menu button's click runs its menu first; the command then goes on.
    if (lParam != 0 && HIWORD(wParam) == BN_CLICKED) {
      RunMenuButton(LOWORD(wParam));
    }
    break;
  default:
    break;
  }
  return TDialog::WindowProc(msg, wParam, lParam);
}

LRESULT Dialog::OnHelp(HELPINFO& info) {
  if (info.iContextType == HELPINFO_MENUITEM) {
    if (info.iCtrlId != 0) {
      SendHelp(info);
    }
    return TRUE;
  }
  if (info.iContextType != HELPINFO_WINDOW) {
    return TRUE;
  }
  auto const item = static_cast<HWND>(info.hItemHandle);
  TWindow* const control = GetWindowPtr(item);
  if (auto* const spinner = dynamic_cast<TSpinner*>(control)) {
    if (spinner->GetSpinEdit()) {
      info.iCtrlId = spinner->GetSpinEdit()->GetId();
    }
  }
  // Help on the tab strip of a property dialog is help on the page it shows.
  if (::GetDlgCtrlID(item) == kPropertyTabId) {
    if (auto* const sheet = dynamic_cast<Dialog*>(GetWindowPtr(::GetParent(item)))) {
      if (TWindow* const page = sheet->GetShownPage(); page && page->GetHandle()) {
        ::PostMessageA(page->GetHandle(), WM_COMMAND, kHelpCommand, 0);
        return TRUE;
      }
    }
  }
  HWND const target = ::GetParent(item) ? ::GetParent(item) : Handle;
  // A negative key state means that the key is down. F1 asks for help on the whole dialog, through
  // kHelpCommand and CmHelp; otherwise, as with the caption's question mark, the record goes on
  // with the control's own id.
  if (::GetKeyState(VK_F1) < 0) {
    ::PostMessageA(target, WM_COMMAND, kHelpCommand, 0);
  } else {
    SendHelp(info);
  }
  return TRUE;
}

void Dialog::OnContextMenu(HWND control, LPARAM position) {
  if (control == nullptr || control == Handle) {
    return;
  }
  TWindow* const object = GetWindowPtr(control);
  if (auto* const extra = dynamic_cast<ControlExtra*>(object)) {
    if (extra->UseRightMouseButton()) {
      return;
    }
  }
  // The value edit controls keep the right button for their own menus.
  if (dynamic_cast<TEditControl*>(object) != nullptr) {
    return;
  }
  int const id = ::GetDlgCtrlID(control);
  // Help is offered for controls lying directly in a Dialog. Deeper windows, such as the edit
  // field inside a combo box, fail the parent test.
  if (id == 0 || dynamic_cast<Dialog*>(GetWindowPtr(::GetParent(control))) == nullptr) {
    return;
  }
  HELPINFO info{};
  info.cbSize = kHelpInfoSize;
  info.iContextType = kHelpFromControl;
  info.iCtrlId = id;
  info.hItemHandle = control;
  info.dwContextId = 0;
  // The cast to short keeps the sign: on a screen left of the primary one, x = -10 arrives as
  // 0xFFF6, which LOWORD alone would turn into 65526.
  info.MousePos.x = static_cast<short>(LOWORD(position));
  info.MousePos.y = static_cast<short>(HIWORD(position));
  SendHelp(info);
}

void Dialog::CmHelp() {
  HELPINFO info{};
  info.cbSize = kHelpInfoSize;
  info.iContextType = kHelpForDialog;
  info.iCtrlId = 0;
  info.hItemHandle = Handle;
  info.dwContextId = 0;
  ::GetCursorPos(&info.MousePos);
  SendHelp(info);
}

// --- Sizing, folding and the wheel -------------------------------------------------------

void Dialog::EvGetMinMaxInfo(MINMAXINFO& info) {
  TWindowSizer const* const sizer = GetSizer();
  // A folded dialog must be able to become smaller than its base, so it gets no limit from the
  // sizer.
  if (IsFlagSet(FlagKeepMinMax) || sizer == nullptr || IsFolded()) {
    DefaultProcessing();
    return;
  }
  // The sizer records its base at the first layout; until then the size at
  // initialisation is the one it will record.
  TSize const base = sizer->HasBase() ? sizer->BaseWindowSize : GetOriginalSize(false);
  // This message can come before WM_INITDIALOG, when the size is still 0 by 0; then no limit is
  // set. With a base of 400 by 300 and an extra margin of 10 by 0, the smallest size is 410 by
  // 300.
  if (base.cx != 0 && base.cy != 0) {
    info.ptMinTrackSize.x = base.cx + sizer->ExtraMargin.cx;
    info.ptMinTrackSize.y = base.cy + sizer->ExtraMargin.cy;
  }
}

unsigned Dialog::EvNCHitTest(TPoint& point) {
  unsigned const hit = TWindow::EvNCHitTest(point);
  if (!Grip || hit != HTCLIENT) {
    return hit;
  }
  // The point is in screen coordinates, so it is compared with the window rectangle and not with
  // GripRect. Answering HTBOTTOMRIGHT makes the system size the window from that corner although
  // it lies in the client area.
  TRect const window = GetWindowRect();
  if (point.x >= window.right - ::GetSystemMetrics(SM_CXHSCROLL) &&
      point.y >= window.bottom - ::GetSystemMetrics(SM_CYVSCROLL)) {
    return HTBOTTOMRIGHT;
  }
  return hit;
}

void Dialog::EvSize(unsigned sizeType, TSize& size) {
  if (Grip) {
    // The old corner is invalidated before GripRect moves and the new one after it; without the
    // first, the old lines could stay in an enlarged window.
    InvalidateRect(GripRect, true);
    ResetGripRect();
    InvalidateRect(GripRect, true);
  }
  TWindow::EvSize(sizeType, size);
}

void Dialog::EvNCLButtonDblClk(unsigned hitTest, TPoint& point) {
  if (hitTest == HTCAPTION) {
    // Folding takes the place of the system's maximise on a caption double-click, which is why the
    // base handler is not called.
    Fold();
    return;
  }
  TWindow::EvNCLButtonDblClk(hitTest, point);
}

bool Dialog::EvMouseWheel(unsigned modKeys, int delta, TPoint& point) {
  HWND const focus = ::GetFocus();
  if (focus && IsChild(focus)) {
    if (auto* const spin = dynamic_cast<TSpinEdit*>(GetWindowPtr(focus))) {
      if (spin->EvMouseWheel(modKeys, delta, point)) {
        return true;
      }
    }
  }
  DefaultProcessing();
  return true;
}

// --- Painting ----------------------------------------------------------------------------

void Dialog::EvPaint() {
  DefaultProcessing();
  if (!Grip) {
    return;
  }
  ResetGripRect();
  TClientDC dc(Handle);
  int const right = GripRect.right;
  int const bottom = GripRect.bottom;
  auto line = [&](int a, COLORREF color) {
    HPEN const pen = ::CreatePen(PS_SOLID, 1, color);
    HGDIOBJ const old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, right - a, bottom, nullptr);
    ::LineTo(dc, right, bottom - a);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  };
  COLORREF const shadow = TColor::Sys3dShadow.GetValue();
  // Each value is a diagonal from the bottom edge to the right edge, that far from the corner. Two
  // shadow lines and a white one form a ridge: 3, 4 and 5, then 7, 8 and 9, then 11, 12 and 13.
  for (int a : {3, 4, 7, 8, 11, 12}) {
    line(a, shadow);
  }
  for (int a : {5, 9, 13}) {
    line(a, RGB(255, 255, 255));
  }
}

HBRUSH Dialog::EvCtlColor(HDC dc, HWND child, unsigned ctlType) {
  TWindow* const object = GetWindowPtr(child);
  auto* const control = dynamic_cast<TControl*>(object);
  bool const iconControl = dynamic_cast<TIconControl*>(object) != nullptr;
  bool coloured = false;
  bool ownBackground = false;
  if (control) {
    TColor const text = control->GetTextColor();
    TColor const back = control->GetTextBkColor();
    if (text != TColor::None || back != TColor::None) {
      if (text != TColor::None) {
        ::SetTextColor(dc, text.GetValue());
      }
      ::SetBkColor(dc, back != TColor::None ? back.GetValue() : TColor::Sys3dFace.GetValue());
      coloured = true;
      ownBackground = back != TColor::None;
    } else if (iconControl) {
      ownBackground = true;
    }
  }
  bool const hasBitmap =
      BackgroundDib != nullptr ||
      (BkgndBitmap >= 0 && GetBackgroundBitmap(static_cast<EBackgroundBitmap>(BkgndBitmap)));
  // Read-only and disabled edit fields also arrive as CTLCOLOR_STATIC, which is why the EDIT class
  // is excluded below: with a hollow brush, old text would stay visible behind the new.
  if (ctlType == CTLCOLOR_STATIC && hasBitmap && !ownBackground && !iconControl) {
    bool const groupBox =
        IsClass(child, "BUTTON") && (::GetWindowLongPtrA(child, GWL_STYLE) & 0xF) == BS_GROUPBOX;
    if (!groupBox && !IsClass(child, "EDIT") && !IsClass(child, "msctls_trackbar32")) {
      ::SetBkMode(dc, TRANSPARENT);
      return HollowBrush ? static_cast<HBRUSH>(*HollowBrush)
                         : static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
  }
  if (coloured) {
    return FaceBrush ? static_cast<HBRUSH>(*FaceBrush) : ::GetSysColorBrush(COLOR_BTNFACE);
  }
  return TDialog::EvCtlColor(dc, child, ctlType);
}

// Children that paint their whole background are kept out of the erase; the
// dialog paints under the others, which show it through.
bool Dialog::EvEraseBkgnd(HDC hdc) {
  TSize sharedSize(0, 0);
  TBitmap* const shared =
      BackgroundDib || BkgndBitmap < 0
          ? nullptr
          : GetBackgroundBitmap(static_cast<EBackgroundBitmap>(BkgndBitmap), &sharedSize);
  if (BackgroundDib == nullptr && shared == nullptr) {
    return DefaultProcessing() != 0;
  }
  // The exclusions and the stretch mode below belong to this erase alone; RestoreDC undoes them
  // before the DC is used again.
  int const saved = ::SaveDC(hdc);
  for (HWND child = ::GetWindow(Handle, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(child)) {
      continue;
    }
    TWindow* const object = GetWindowPtr(child);
    LONG_PTR const style = ::GetWindowLongPtrA(child, GWL_STYLE);
    // The low four bits hold the kind of a button or static. A static of kind 0 lies outside both
    // ranges tested below, so the picture is painted under it; one of kind 5 is cut out unless its
    // flag or transparent style says otherwise.
    LONG_PTR const kind = style & 0xF;
    bool paintUnder = (object && object->IsFlagSet(FlagOwnBackground)) ||
                      (::GetWindowLongPtrA(child, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0;
    if (IsClass(child, "BUTTON")) {
      paintUnder = paintUnder || (kind >= 2 && kind <= 4) || kind == 7 || kind == 9;
    } else if (IsClass(child, "STATIC")) {
      paintUnder = paintUnder || !((kind >= 4 && kind <= 10) || (kind >= 13 && kind <= 15));
    } else if (IsClass(child, "QzTabControl32") || IsClass(child, "QzGroupBox") ||
               IsClass(child, "COMBOBOX")) {
      paintUnder = true;
    }
    if (!paintUnder) {
      RECT rect;
      ::GetWindowRect(child, &rect);
      ::MapWindowPoints(HWND_DESKTOP, Handle, reinterpret_cast<POINT*>(&rect), 2);
      ::ExcludeClipRect(hdc, rect.left, rect.top, rect.right, rect.bottom);
    }
  }
  HPALETTE oldPalette = nullptr;
  if (BackgroundPalette) {
    oldPalette = ::SelectPalette(hdc, *BackgroundPalette, FALSE);
    ::RealizePalette(hdc);
  }
  TRect const client = GetClientRect();
  if (BackgroundDib) {
    ::SetStretchBltMode(hdc, COLORONCOLOR);
    int const w = BackgroundDib->Width();
    int const h = std::abs(BackgroundDib->Height());
    auto blit = [&](int x, int y, int cx, int cy) {
      ::StretchDIBits(hdc, x, y, cx, cy, 0, 0, w, h, BackgroundDib->GetBits(),
                      BackgroundDib->GetInfo(), DIB_RGB_COLORS, SRCCOPY);
    };
    if (StretchBackground) {
      blit(client.left, client.top, client.Width(), client.Height());
    } else if (w > 0 && h > 0) {
      // Tiles start at the top left, and the last ones are cut off by the window: a 250-wide area
      // with a 100-wide picture gets them at 0, 100 and 200.
      for (int y = client.top; y < client.bottom; y += h) {
        for (int x = client.left; x < client.right; x += w) {
          blit(x, y, w, h);
        }
      }
    }
  } else {
    TDC dc(hdc);
    CopyBitmapOverRect(dc, *shared, sharedSize, client);
  }
  if (oldPalette) {
    ::SelectPalette(hdc, oldPalette, TRUE);
  }
  ::RestoreDC(hdc, saved);
  return true;
}

bool Dialog::EvQueryNewPalette() {
  if (BackgroundPalette == nullptr) {
    return DefaultProcessing() != 0;
  }
  TClientDC dc(Handle);
  // While WM_PALETTECHANGED is handled the palette is selected as a background one, so the dialog
  // takes the colours that are left and does not force out the active window's palette.
  bool const background =
      Application && Application->GetCurrentEvent().Message == WM_PALETTECHANGED;
  HPALETTE const old = ::SelectPalette(dc, *BackgroundPalette, background);
  UINT const changed = ::RealizePalette(dc);
  ::SelectPalette(dc, old, TRUE);
  if (changed != 0) {
    Invalidate(true);
    return true;
  }
  return false;
}

void Dialog::EvPaletteChanged(HWND changer) {
  // A change caused by this dialog or one of its children must not be answered, since realising
  // again could send the message round without end.
  if (::GetFocus() == Handle || (changer && IsChild(changer)) || changer == Handle) {
    return;
  }
  EvQueryNewPalette();
}
