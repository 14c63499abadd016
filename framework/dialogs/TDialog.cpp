/*
 * Runs dialogs made from templates and joins the system's windows to framework objects. Execute
 * and Create store the object as the thread's pending dialog, then call the virtual DoExecute or
 * DoCreate; the first suitable message to reach StdDlgProc binds that object to the window and
 * clears the entry. WM_INITDIALOG then sets up the controls. A modal dialog ends through
 * EndDialog, a modeless one through TWindow's Destroy. Exceptions thrown in handlers are kept
 * while the system's code is on the stack and thrown again once its call has returned.
 */
#include "framework/dialogs/TDialog.h"

#include "framework/base/CallbackGuard.h"
#include "framework/controls/TControl.h"
#include "framework/dialogs/DialogsThreadState.h"
#include "framework/window/TCommCtrl.h"
#include "framework/window/TEarlyInitInfo.h"
#include "framework/window/TUIThreadData.h"

namespace {

// The 16-bit colour message, which the system headers no longer name.
constexpr UINT kCtlColorMessage = 0x0019;
// The system's dialog class.
constexpr std::uintptr_t kDialogClassAtom = 0x8002;

using TCtl3dFramePaint = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
using TCtl3dSubclassDlgEx = BOOL(WINAPI*)(HWND, DWORD);
using TCtl3dCtlColorEx = HBRUSH(WINAPI*)(UINT, WPARAM, LPARAM);

// Compilers accept void (*)() as a neutral function type, so going through it avoids warnings
// about a cast between unlike signatures.
template <class F> F ProcAs(FARPROC proc) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
}

// Null stands for no application, Ctl3d switched off or no module; callers then skip their Ctl3d
// step.
TCtl3dDll* Ctl3dOf(TApplication* application) {
  return application && application->Ctl3dEnabled() ? application->GetCtl3dModule() : nullptr;
}

TDialog* PendingDialog() {
  TDialogsThreadState const* const data = GetDialogsThreadState();
  return data ? data->CreatingDialog : nullptr;
}

void SetPendingDialog(TDialog* dialog) {
  if (TDialogsThreadState* const data = GetDialogsThreadState()) {
    data->CreatingDialog = dialog;
  }
}

// The dialog is the one being made only while its window is made: every way
// out, an exception included, ends that unless another dialog took over.
class TPendingScope {
public:
  explicit TPendingScope(TDialog* dialog) : Dialog(dialog) { SetPendingDialog(dialog); }
  TPendingScope(TPendingScope const&) = delete;
  TPendingScope& operator=(TPendingScope const&) = delete;
  ~TPendingScope() {
    // Once StdDlgProc has bound the window the entry is already null, or holds a dialog that a
    // handler started meanwhile, and neither may be touched.
    if (PendingDialog() == Dialog) {
      SetPendingDialog(nullptr);
    }
  }

private:
  TDialog* const Dialog;
};

} // namespace

DEFINE_RESPONSE_TABLE1(TDialog, TWindow)
EV_MESSAGE(WM_CLOSE, EvClose, v), EV_MESSAGE(WM_PAINT, EvPaint, v),
    EV_MESSAGE(kCtlColorMessage, EvCtlColor, U_U_U_U), EV_MESSAGE(WM_SETFONT, EvSetFont, v_U_B),
    EV_MESSAGE(DM_GETDEFID, EvGetDefId, U), EV_MESSAGE(DM_SETDEFID, EvSetDefId, U_U),
    EV_MESSAGE(DM_REPOSITION, EvReposition, v), EV_COMMAND(IDOK, CmOk),
    EV_COMMAND(IDCANCEL, CmCancel), END_RESPONSE_TABLE;

TDialog::TDialog(TWindow* parent, TResId resId, TModule* module)
    : ResId(resId), CreationParam(0), Modal(false), MsgResult(0) {
  TWindow::Init(parent, nullptr, module);
  // The marker keeps the template's caption.
  Title = reinterpret_cast<char*>(kKeepTemplateCaption);
  ClearFlag(FlagAutoCreate);
  SetFlag(FlagFromResource);
  ClearDeleteOnClose();
  Attr.Style = 0;
}

TDialog::~TDialog() {
  // A pending entry left behind would let StdDlgProc bind the next window to a destroyed object.
  if (PendingDialog() == this) {
    SetPendingDialog(nullptr);
  }
}

// A template named by a string is taken from the dialog's own module. A numbered one is searched
// for in three modules, and if none has it the dialog's own module, possibly null, is the answer.
HINSTANCE TDialog::GetTemplateInstance() const {
  char const* const name = ResId;
  HINSTANCE const own = LocalizedRsc ? LocalizedRsc->GetHandle() : nullptr;
  if (!IS_INTRESOURCE(name)) {
    return own;
  }
  HINSTANCE const found = FindResourceModule({LocalizedRsc, ::GetLocalizedRsc(), ::GetCommonRsc()},
                                             LOWORD(reinterpret_cast<std::uintptr_t>(name)),
                                             reinterpret_cast<char const*>(RT_DIALOG));
  return found ? found : own;
}

// --- The dialog procedure ------------------------------------------------------

INT_PTR CALLBACK TDialog::StdDlgProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  return GuardCallback<INT_PTR>(0, [&]() -> INT_PTR {
    TUIThreadData* const data = GetUIThreadData();
    // This message returns ahead of the lookup and the binding, so it can never claim the pending
    // dialog.
    if (data == nullptr || message == data->WindowPtrMessage) {
      return 0;
    }
    TDialog* dialog = dynamic_cast<TDialog*>(::GetWindowPtr(handle));
    if (dialog == nullptr) {
      TDialogsThreadState* const dialogs = GetDialogsThreadState();
      TDialog* const pending = dialogs ? dialogs->CreatingDialog : nullptr;
      // WM_CANCELMODE and WM_ENABLE also go to windows that already exist, as when a modal dialog
      // disables its owner, so they do not prove that this handle is the new window.
      if (pending == nullptr || message == WM_CANCELMODE || message == WM_ENABLE) {
        return 0;
      }
      // From here on the framework's tables see every message of the window.
      pending->Handle = handle;
      pending->SubclassWindowFunction();
      pending->State |= StateBound;
      // Cleared before the message is handled, so that a window made by a handler cannot bind to
      // this dialog as well.
      dialogs->CreatingDialog = nullptr;
      dialog = pending;
    }
    return dialog->DialogFunction(message, wParam, lParam) ? TRUE : FALSE;
  });
}

bool TDialog::DialogFunction(unsigned message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: {
    SetupState = SetupInProgress;
    bool const result = EvInitDialog(reinterpret_cast<HWND>(wParam));
    SetupState = SetupDone;
    return result;
  }
  case WM_SETFONT: {
    // While the window is still being made, the font message is dispatched from here through the
    // response table, and a result of 0 counts as handled.
    if (IsFullyCreated()) {
      return true;
    }
    TEventInfo info(WM_SETFONT);
    if (Find(info)) {
      return Dispatch(info, wParam, lParam) == 0;
    }
    return true;
  }
  case WM_SETTEXT:
  case WM_NCPAINT:
  case WM_NCACTIVATE:
    if (TCtl3dDll* const ctl3d = Ctl3dOf(Application)) {
      if (auto const paint = ProcAs<TCtl3dFramePaint>(ctl3d->Ctl3dDlgFramePaint.GetProc())) {
        MsgResult = paint(Handle, message, wParam, lParam);
      }
    }
    // False lets the system's default handling of the frame messages go on even after Ctl3d has
    // painted; only MsgResult keeps what Ctl3d returned.
    return false;
  default:
    return false;
  }
}

bool TDialog::EvInitDialog(HWND) {
  GetHWndState();
  // Sent before SetupWindow, so a derived SetupWindow finds the controls as the handling of this
  // message left them.
  PerformDlgInit();
  SetupWindow();
  // Every control gets an object, so that ChildWithId finds one for each.
  for (HWND child = ::GetWindow(Handle, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    int const id = static_cast<int>(::GetWindowLongPtrA(child, GWL_ID));
    // A control is passed over if it has an object or its id is already known. Of two controls
    // with id 7 and no object, the first gets a placeholder, ChildWithId(7) then finds that one,
    // and the second gets none.
    if (GetWindowPtr(child) == nullptr && ChildWithId(id) == nullptr) {
      TWindow* const placeholder = new TWindow(this, nullptr, nullptr);
      // The placeholder stands for a control the template has already made; automatic creation
      // would make a second window.
      placeholder->DisableAutoCreate();
      placeholder->GetAttr().Id = id;
    }
  }
  // True asks the system to give the focus to the control it proposed in wParam.
  return true;
}

bool TDialog::PerformDlgInit() {
  return SendMessage(kDialogInitMessage, reinterpret_cast<WPARAM>(Handle),
                     reinterpret_cast<LPARAM>(static_cast<char const*>(ResId))) >= 0;
}

void TDialog::SetupWindow() {
  HideHelpButton();
  if (TCtl3dDll* const ctl3d = Ctl3dOf(Application)) {
    if (auto const subclass = ProcAs<TCtl3dSubclassDlgEx>(ctl3d->Ctl3dSubclassDlgEx.GetProc())) {
      subclass(Handle, 0xFFFF);
    }
  }
  SetCaption(Title);
  TWindow::SetupWindow();
}

void TDialog::HideHelpButton() {
  TUIThreadData const* const data = GetUIThreadData();
  TEarlyInitInfo const* const info = data ? data->EarlyInitInfo : nullptr;
  HWND const help = GetDlgItem(kHelpCommand);
  // Unless the thread's early settings ask for hidden help buttons and the dialog has one, the
  // layout stays as the template made it.
  if (info == nullptr || !info->HideHelpButtons || help == nullptr) {
    return;
  }
  ::ShowWindow(help, SW_HIDE);
  HWND const ok = GetDlgItem(IDOK);
  HWND const cancel = GetDlgItem(IDCANCEL);
  if (ok == nullptr || cancel == nullptr) {
    return;
  }
  TRect okRect;
  TRect cancelRect;
  ::GetWindowRect(ok, &okRect);
  ::GetWindowRect(cancel, &cancelRect);
  ::MapWindowPoints(HWND_DESKTOP, Handle, &okRect.TopLeft(), 2);
  ::MapWindowPoints(HWND_DESKTOP, Handle, &cancelRect.TopLeft(), 2);
  // Buttons at different heights, such as a stacked pair, are not a row to be centred and stay in
  // place.
  if (okRect.top != cancelRect.top) {
    return;
  }
  // The pair is centred in the window's width as it stands, its order and
  // gap kept, whichever button comes first.
  bool const okFirst = okRect.left <= cancelRect.left;
  TRect const& first = okFirst ? okRect : cancelRect;
  TRect const& second = okFirst ? cancelRect : okRect;
  // With a window 300 wide, OK from 40 to 100 and Cancel from 110 to 170, the span is 130. The
  // first goes to (300 - 130) / 2 = 85 and the second to 215 - 60 = 155, which keeps the gap of
  // 10.
  int const span = second.right - first.left;
  int const firstLeft = (Attr.W - span) / 2;
  int const secondLeft = (Attr.W + span) / 2 - second.Width();
  ::SetWindowPos(okFirst ? ok : cancel, nullptr, firstLeft, first.top, 0, 0,
                 SWP_NOZORDER | SWP_NOSIZE);
  ::SetWindowPos(okFirst ? cancel : ok, nullptr, secondLeft, second.top, 0, 0,
                 SWP_NOZORDER | SWP_NOSIZE);
}

// --- Window class --------------------------------------------------------------

char const* TDialog::GetClassName() {
  return reinterpret_cast<char const*>(kDialogClassAtom);
}

void TDialog::GetWindowClass(WNDCLASSA& windowClass) {
  char const* const system = reinterpret_cast<char const*>(kDialogClassAtom);
  if (!::GetClassInfoA(nullptr, system, &windowClass)) {
    ::GetClassInfoA(GetUvelleModule() ? GetUvelleModule()->GetHandle() : nullptr, system,
                    &windowClass);
  }
  windowClass.lpszClassName = GetClassName();
  windowClass.hInstance = LocalizedRsc ? LocalizedRsc->GetHandle() : ::GetModuleHandleA(nullptr);
}

bool TDialog::SetCaption(char const* text) {
  auto const bits = reinterpret_cast<std::uintptr_t>(text);
  // Values up to 0xFFFF, null included, are not text pointers, and one whose low word is 0xFFFF is
  // refused too. The caption then stays as it is and the result is false.
  if (IS_INTRESOURCE(text) || LOWORD(bits) == 0xFFFF) {
    return false;
  }
  return TWindow::SetCaption(text);
}

bool TDialog::RegisterChildObjects() {
  // The search stops at the first child that fails to register, so null means that none failed.
  return FirstThat([](TWindow* child, void*) { return !child->Register(); }) == nullptr;
}

// --- Running -------------------------------------------------------------------

int TDialog::Execute() {
  Modal = true;
  BkgndBitmap = 3;
  if (!Register()) {
    TXWindow::Raise(this, kClassRegistrationText);
  }
  // Must be in place before DoExecute: StdDlgProc has no other way to know which object the new
  // window belongs to. The system dialogs of derived classes depend on the same entry.
  TPendingScope pending(this);
  if (!RegisterChildObjects()) {
    TXWindow::Raise(this, kChildClassRegistrationText);
  }
  return DoExecute();
}

int TDialog::DoExecute() {
  // A window that still held the mouse capture would keep taking the mouse input meant for the
  // dialog.
  ReleaseCapture();
  TKeptDuringCall call;
  INT_PTR const result =
      ::DialogBoxParamA(GetTemplateInstance(), ResId, Parent ? Parent->GetHandle() : nullptr,
                        &StdDlgProc, CreationParam);
  // Comes before the check of the result, so that a handler's own exception is reported rather
  // than the general failure it may have caused.
  call.RethrowFirst();
  // The system could not run the dialog; a dialog's own result of -1 (a
  // derived loop's failure) is an answer, not an error.
  if (result == -1) {
    TXWindow::Raise(this, kExecuteText);
  }
  return static_cast<int>(result);
}

bool TDialog::Create() {
  // A dialog that already has a window counts as created, and nothing about it changes.
  if (Handle) {
    return true;
  }
  Modal = false;
  ClearFlag(FlagAutoCreate);
  if (!Register()) {
    TXWindow::Raise(this, kClassRegistrationText);
  }
  HWND handle = nullptr;
  {
    // The inner block ends the pending state as soon as DoCreate returns, before a failure is
    // raised.
    TPendingScope pending(this);
    LoadAcceleratorTable();
    if (!RegisterChildObjects()) {
      TXWindow::Raise(this, kChildClassRegistrationText);
    }
    handle = DoCreate();
  }
  if (handle == nullptr) {
    TXWindow::Raise(this, kCreateText);
  }
  Handle = handle;
  GetHWndState();
  return true;
}

HWND TDialog::DoCreate() {
  // Shown later: the flag turns the template's show into a hide while the
  // window is made, and the internal mark keeps later loops from showing it.
  bool const hidden = IsFlagSet(FlagKeepHidden);
  TKeptDuringCall call;
  HWND const handle =
      ::CreateDialogParamA(GetTemplateInstance(), ResId, Parent ? Parent->GetHandle() : nullptr,
                           &StdDlgProc, CreationParam);
  call.RethrowFirst();
  if (hidden) {
    ClearFlag(FlagKeepHidden);
    SetIntFlag(0x8);
  }
  return handle;
}

int TDialog::ExecuteOnTrigger(long milliseconds, int (*trigger)(void*), void* data) {
  DWORD const start = ::GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
  // 0x20, or 32 ms. With a time of 0 the dialog runs at once and the trigger is not asked.
  while (static_cast<long>(::GetTickCount() - start) < milliseconds) {
    if (Application) {
      Application->PumpWaitingMessages();
    }
    // A negative answer gives up the wait, and the dialog is not run; other answers just let the
    // wait continue.
    if (trigger && trigger(data) < 0) {
      return -1;
    }
    ::Sleep(20);
  }
  return Execute();
}

// --- Closing -------------------------------------------------------------------

void TDialog::CloseWindow(int retVal) {
  if (!Modal) {
    TWindow::CloseWindow(retVal);
    return;
  }
  // The order matters: CanClose may refuse and leave the dialog open, and the data must be read
  // while the controls still exist.
  if (CanClose()) {
    TransferData(tdGetData);
    Destroy(retVal);
  }
}

void TDialog::Destroy(int retVal) {
  if (retVal == IDCANCEL) {
    OnExitCancel();
  }
  if (Modal && Handle) {
    // Children that have a window are marked for creation, so that running the same object again
    // makes them again. The placeholders of EvInitDialog have no handle and stay unmarked.
    ForEach([](TWindow* child, void*) {
      if (child->GetHandle()) {
        child->EnableAutoCreate();
      }
    });
    ::EndDialog(Handle, retVal);
    return;
  }
  TWindow::Destroy(retVal);
}

void TDialog::CmOk() {
  CloseWindow(IDOK);
  // A modeless dialog that is to be deleted once its window is gone is handed to the application
  // instead of being deleted here, because this method is still running on it.
  if (!Modal && Handle == nullptr && (State & StateDeleteUnbound) != 0 && Application) {
    Application->Condemn(this);
  }
}

void TDialog::CmCancel() {
  EvClose();
}

void TDialog::EvClose() {
  // Cancelling goes straight to Destroy, with neither the CanClose question nor the data transfer
  // that CmOk gets from CloseWindow on a modal dialog.
  Destroy(IDCANCEL);
  if (!Modal && Handle == nullptr && (State & StateDeleteUnbound) != 0 && Application) {
    Application->Condemn(this);
  }
}

// --- Messages ------------------------------------------------------------------

bool TDialog::PreProcessMsg(MSG& msg) {
  if (TWindow::PreProcessMsg(msg)) {
    return true;
  }
  if (Parent && Parent->GetHandle()) {
    if (HWND const client = ::GetParent(Parent->GetHandle())) {
      auto const active = reinterpret_cast<HWND>(::SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
      // Only the active MDI child may use the MDI system keys. If the window above the parent is
      // not an MDI client, its answer does not match the parent's handle and the step is skipped.
      if (active == Parent->GetHandle() && ::TranslateMDISysAccel(client, &msg)) {
        return true;
      }
    }
  }
  // Checked this late because the steps above may run handlers that close the dialog.
  if (Handle == nullptr) {
    return false;
  }
  // The dialog manager dispatches what it does not consume itself: what the
  // handlers threw comes out here, as after any dispatch.
  TKeptDuringCall call;
  bool const consumed = ::IsDialogMessageA(Handle, &msg) != FALSE;
  call.RethrowFirst();
  return consumed;
}

void TDialog::EvPaint() {
  DefaultProcessing();
}

HBRUSH TDialog::EvCtlColor(HDC dc, HWND control, unsigned ctlType) {
  if (TCtl3dDll* const ctl3d = Ctl3dOf(Application)) {
    if (auto const color = ProcAs<TCtl3dCtlColorEx>(ctl3d->Ctl3dCtlColorEx.GetProc())) {
      // The old message carries the control type as a number, and the newer messages follow in the
      // same order: type 6, a static control, gives 0x0132 + 6 = 0x0138, WM_CTLCOLORSTATIC. A null
      // brush falls through to TWindow.
      if (HBRUSH const brush = color(WM_CTLCOLORMSGBOX + ctlType, reinterpret_cast<WPARAM>(dc),
                                     reinterpret_cast<LPARAM>(control))) {
        return brush;
      }
    }
  }
  return TWindow::EvCtlColor(dc, control, ctlType);
}

void TDialog::EvSetFont(HFONT, bool) {
  // During creation DialogFunction dispatches here from inside the dialog procedure, so the system
  // is already handling the message and default processing is left out.
  if (IsFullyCreated()) {
    DefaultProcessing();
  }
}

LRESULT TDialog::EvGetDefId() {
  return DefaultProcessing();
}

LRESULT TDialog::EvSetDefId(WPARAM) {
  return DefaultProcessing();
}

void TDialog::EvReposition() {
  DefaultProcessing();
}

void TDialog::SetControlFocus(HWND control) {
  // With 1 as the last argument the system reads the first as a window handle. Posting lets the
  // current message finish before the focus moves, and the dialog manager also updates the default
  // button, which a bare SetFocus would not.
  PostMessageA(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), 1);
}

void TDialog::SetControlFocus(THow how) {
  // With 0 as the last argument the first one is a direction: nonzero goes to the previous
  // control, 0 to the next.
  PostMessageA(WM_NEXTDLGCTL, how == PreviousControl ? 1 : 0, 0);
}

// --- The control enabler -------------------------------------------------------

void TControlEnabler::Enable(bool enable) {
  ::EnableWindow(Receiver, enable);
  TCommandEnabler::Enable(enable);
}

void TControlEnabler::SetText(char const* text) {
  ::SetWindowTextA(Receiver, text);
}

// Only checked and unchecked are sent, so the third state of a three-state box cannot be set
// through here.
void TControlEnabler::SetCheck(bool check) {
  ::SendMessageA(Receiver, BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED, 0);
}
