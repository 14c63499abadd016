/*
 * Gives two dialog bases the same double behaviour, switched by their ModalRun flag, and runs them
 * through one shared template. A run looks for an open dialog of the resource, lets the factory
 * update it or make one, sets the flag and then executes or shows the dialog. The flag decides the
 * button captions when the window is set up, and what OK and Cancel do later. The plain and the
 * tabbed base repeat the same logic because they derive from different framework classes.
 */
#include "program/shell/OkApplyDialog.h"
#include "program/shell/ProgramGlobals.h"

#include "framework/window/TUIThreadData.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/ProgramGlobals.h"

namespace {

void CreateOkApplyButtons(Dialog& dialog) {
  dialog.CreateBitmapButton(IDOK, ProgramBitmap::Apply);
  dialog.CreateBitmapButton(IDCANCEL, ProgramBitmap::Close);
  dialog.CreateBitmapButton(kHelpCommand, ProgramBitmap::Help);
}

// The resource's own captions serve the modeless run.
void RetitleForModalRun(Dialog& dialog) {
  dialog.SetControlText(IDOK, ProgramText(kTextModalOk));
  dialog.SetControlText(IDCANCEL, ProgramText(kTextModalCancel));
}

// TBase is the base whose dialogs count as already open. Modal and modeless runs share the search,
// the factory call and the flag, and part only after that.
template <class TBase, class TFactory>
bool RunDialog(int resourceId, bool modal, bool show, TFactory factory, void* data,
               TWindowPlacement const* placement, TBase** shown, TWindow* modalParent) {
  TBase* existing = dynamic_cast<TBase*>(Dialog::FindWithId(ProgramMainWindow(), resourceId));
  // A modal run does not take over an open modeless window: that one is shut down, and the null
  // pointer makes the factory build a new dialog.
  if (existing != nullptr && existing->GetHandle() != nullptr && modal) {
    existing->ShutDownWindow();
    existing = nullptr;
  }
  TBase* const dialog = factory(existing, data);
  // The flag has to be set before the window is created, because SetupWindow reads it to choose
  // the captions.
  dialog->SetModalRun(modal);
  if (modal) {
    dialog->SetParent(modalParent);
    // The result is kept in a local, as the dialog must not be touched after ShutDownWindow.
    int const result = dialog->Execute();
    dialog->ShutDownWindow();
    return result == IDOK;
  }
  Dialog* const visible = dialog->ShowOrCreate(placement, show, false);
  // The caller's pointer is also written on failure, with null, so it never keeps an old value.
  if (shown != nullptr) {
    *shown = visible != nullptr ? dialog : nullptr;
  }
  return visible != nullptr;
}

} // namespace

// --- OkApplyDialog ---------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(OkApplyDialog, Dialog)
EV_COMMAND(IDOK, CmOk), EV_COMMAND(IDCANCEL, CmCancel),
    EV_MESSAGE(WM_CLOSE, EvCloseBox, v), END_RESPONSE_TABLE;

OkApplyDialog::OkApplyDialog(TWindow* parent, int resourceId, TModule* module)
    : Dialog(parent, resourceId, module != nullptr ? module : GetLocalizedRsc()), ModalRun(false) {
  CreateOkApplyButtons(*this);
}

// The base's setup runs first, so the modal captions are applied on top of it.
void OkApplyDialog::SetupWindow() {
  Dialog::SetupWindow();
  if (ModalRun) {
    RetitleForModalRun(*this);
  }
}

// In a modeless run OK means Apply: the command is posted as if a button had been clicked, so it
// is handled after this handler has returned, and the dialog is not closed here.
void OkApplyDialog::CmOk() {
  if (ModalRun) {
    Dialog::CmOk();
    return;
  }
  ::PostMessageA(GetHandle(), WM_COMMAND, MAKEWPARAM(kApplyCommand, BN_CLICKED), 0);
}

void OkApplyDialog::CmCancel() {
  // Closing a modeless run keeps what was applied.
  if (ModalRun) {
    Dialog::CmCancel();
  } else {
    // The base's CmOk ends the modeless run, so closing is not treated as a cancel.
    Dialog::CmOk();
  }
}

// Virtual, unlike the message handler that calls it, so a derived dialog can change what the close
// box does without a response table entry of its own.
void OkApplyDialog::OnCloseBox() {
  CmCancel();
}

void OkApplyDialog::EvCloseBox() {
  OnCloseBox();
}

// --- OkApplyTabDialog ------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(OkApplyTabDialog, PropertyDialog)
EV_COMMAND(IDOK, CmOk), EV_COMMAND(IDCANCEL, CmCancel),
    EV_MESSAGE(WM_CLOSE, EvCloseBox, v), END_RESPONSE_TABLE;

OkApplyTabDialog::OkApplyTabDialog(TWindow* parent, int resourceId, int tabValue, TModule* module)
    : PropertyDialog(parent, resourceId, Tab::UseTabBitmaps | Tab::SingleHeight, tabValue, true,
                     module != nullptr ? module : GetLocalizedRsc()),
      ModalRun(false) {
  CreateOkApplyButtons(*this);
}

void OkApplyTabDialog::SetupWindow() {
  PropertyDialog::SetupWindow();
  if (ModalRun) {
    RetitleForModalRun(*this);
  }
}

// Follows the same rule as OkApplyDialog::CmOk: only a modal run reaches the base, a modeless one
// posts kApplyCommand and stays open.
void OkApplyTabDialog::CmOk() {
  if (ModalRun) {
    PropertyDialog::CmOk();
    return;
  }
  ::PostMessageA(GetHandle(), WM_COMMAND, MAKEWPARAM(kApplyCommand, BN_CLICKED), 0);
}

void OkApplyTabDialog::CmCancel() {
  if (ModalRun) {
    PropertyDialog::CmCancel();
  } else {
    PropertyDialog::CmOk();
  }
}

void OkApplyTabDialog::OnCloseBox() {
  CmCancel();
}

void OkApplyTabDialog::EvCloseBox() {
  OnCloseBox();
}

// --- Running -------------------------------------------------------------------------

bool RunOkApplyDialog(int resourceId, bool modal, bool show, TOkApplyDialogFactory factory,
                      void* data, TWindowPlacement const* placement, OkApplyDialog** shown,
                      TWindow* modalParent) {
  return RunDialog<OkApplyDialog>(resourceId, modal, show, factory, data, placement, shown,
                                  modalParent);
}

// Only an open dialog derived from OkApplyTabDialog is reused here; for one of another class with
// the same id the cast gives null.
bool RunOkApplyTabDialog(int resourceId, bool modal, bool show, TOkApplyTabDialogFactory factory,
                         void* data, TWindowPlacement const* placement, OkApplyTabDialog** shown,
                         TWindow* modalParent) {
  return RunDialog<OkApplyTabDialog>(resourceId, modal, show, factory, data, placement, shown,
                                     modalParent);
}
