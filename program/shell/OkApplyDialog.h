// The bases of the dialogs that run either modal (OK and Cancel) or
// modeless (Apply keeps the dialog open, Close leaves what was applied), and
// the run functions that reuse a dialog of the same resource that is already
// open among the main window's children. A derived dialog applies its
// settings on command kApplyCommand. UI thread only.
#ifndef PROGRAM_SHELL_OKAPPLYDIALOG_H
#define PROGRAM_SHELL_OKAPPLYDIALOG_H

#include "framework/dialogs/Dialog.h"
#include "framework/propsheets/PropertyDialog.h"

// The bitmaps of the program's bitmap buttons (common resource library).
namespace ProgramBitmap {
enum : int { Ok = 22100, Cancel = 22101, Help = 22102, Close = 22205, Apply = 22207 };
}

enum : int { kApplyCommand = 500 };

class OkApplyDialog : public Dialog {
public:
  // A null module is the language's resource library.
  OkApplyDialog(TWindow* parent, int resourceId, TModule* module = nullptr);

  virtual void OnCloseBox();
  void CmOk() override;
  void CmCancel() override;

  bool IsModalRun() const { return ModalRun; }
  void SetModalRun(bool modal) { ModalRun = modal; }

protected:
  void SetupWindow() override;

private:
  void EvCloseBox();

  bool ModalRun;

  DECLARE_RESPONSE_TABLE(OkApplyDialog);
};

class OkApplyTabDialog : public PropertyDialog {
public:
  // tabValue is handed on to the property tab as its bitmap id.
  OkApplyTabDialog(TWindow* parent, int resourceId, int tabValue, TModule* module = nullptr);

  virtual void OnCloseBox();
  void CmOk() override;
  void CmCancel() override;

  bool IsModalRun() const { return ModalRun; }
  void SetModalRun(bool modal) { ModalRun = modal; }

protected:
  void SetupWindow() override;

private:
  void EvCloseBox();

  bool ModalRun;

  DECLARE_RESPONSE_TABLE(OkApplyTabDialog);
};

// Makes the dialog to run: given the dialog already open, it updates and
// returns that one; given null, it makes a new one. It never answers null.
typedef OkApplyDialog* (*TOkApplyDialogFactory)(OkApplyDialog* existing, void* data);
typedef OkApplyTabDialog* (*TOkApplyTabDialogFactory)(OkApplyTabDialog* existing, void* data);

// Runs the dialog of the resource id modal (true on IDOK) or modeless (true
// when a dialog is shown; *shown receives it when given). A modal request
// shuts a modeless one of the same id down first; the modal dialog runs
// with modalParent as its parent and is gone afterwards.
bool RunOkApplyDialog(int resourceId, bool modal, bool show, TOkApplyDialogFactory factory,
                      void* data, TWindowPlacement const* placement, OkApplyDialog** shown,
                      TWindow* modalParent);
bool RunOkApplyTabDialog(int resourceId, bool modal, bool show, TOkApplyTabDialogFactory factory,
                         void* data, TWindowPlacement const* placement, OkApplyTabDialog** shown,
                         TWindow* modalParent);

#endif
