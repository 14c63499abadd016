// The framework's dialog on a dialog template: run modally (the system's
// modal dialog box) or modelessly, bound to its object on the dialog
// procedure's first message, the procedure's messages handed to one virtual
// DialogFunction, keyboard messages translated for dialog navigation and MDI,
// and the OK, Cancel and close behaviour. TControlEnabler is the command
// enabler of one control window.
#ifndef FRAMEWORK_DIALOGS_TDIALOG_H
#define FRAMEWORK_DIALOGS_TDIALOG_H

#include "foundation/system/TModule.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TWindow.h"

#include <windows.h>

// Sent to the dialog by PerformDlgInit (wParam the window, lParam the
// resource name); no class of the framework answers it.
constexpr UINT kDialogInitMessage = 0x7FF8;
// The help button and help command of dialogs.
constexpr int kHelpCommand = 20014;
// The title that keeps the template's caption.
constexpr std::uintptr_t kKeepTemplateCaption = 0xFFFF;

class UVELLE_API TDialog : public virtual TWindow {
public:
  enum THow { PreviousControl = 0, NextControl = 1 };

  // Without a module the template is looked for in the localized and then in
  // the common resource module.
  TDialog(TWindow* parent, TResId resId, TModule* module = nullptr);
  ~TDialog() override;

  bool IsDialogWindow() const override { return true; }
  virtual bool DialogFunction(unsigned message, WPARAM wParam, LPARAM lParam);
  virtual bool EvInitDialog(HWND focus);
  virtual HWND DoCreate();
  // Waits up to the time with the messages serviced, then executes; -1 at
  // once, with nothing shown, when the trigger answers a negative value.
  virtual int ExecuteOnTrigger(long milliseconds, int (*trigger)(void*), void* data);
  // Property sheets ask it before they close.
  virtual bool SaveData() { return true; }
  // The dialog is being destroyed with the Cancel result.
  virtual void OnExitCancel() {}
  virtual void CmOk();
  virtual void CmCancel();

  bool Create() override;
  void Destroy(int retVal = 0) override;
  // Modal: the result given to Destroy or CloseWindow. Registration and
  // system failures throw TXWindow.
  int Execute();
  int DoExecute() override;
  void CloseWindow(int retVal = 0) override;
  bool PreProcessMsg(MSG& msg) override;
  // A TDialog hands no idle time to its children.
  void OnIdle() override {}
  bool SetCaption(char const* text) override;
  char const* GetClassName() override;
  void GetWindowClass(WNDCLASSA& windowClass) override;

  void SetControlFocus(HWND control);
  void SetControlFocus(THow how);
  bool PerformDlgInit();

  static INT_PTR CALLBACK StdDlgProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

  TResId GetResId() const { return ResId; }
  bool IsModal() const { return Modal; }
  LPARAM GetCreationParam() const { return CreationParam; }
  void SetCreationParam(LPARAM param) { CreationParam = param; }
  // The module that holds the template.
  HINSTANCE GetTemplateInstance() const;

  void EvClose();
  void EvPaint();
  HBRUSH EvCtlColor(HDC dc, HWND control, unsigned ctlType);
  void EvSetFont(HFONT font, bool redraw);
  LRESULT EvGetDefId();
  LRESULT EvSetDefId(WPARAM id);
  void EvReposition();

protected:
  void SetupWindow() override;
  // The child objects' classes; false when one cannot be registered.
  bool RegisterChildObjects();
  // Whether the dialog has gone through WM_INITDIALOG completely.
  bool IsFullyCreated() const { return (State & StateBound) != 0 && SetupState >= SetupDone; }

  TResId ResId;
  LPARAM CreationParam;
  bool Modal;
  // The result stored for the dialog manager by a message's handling.
  LRESULT MsgResult;

private:
  // Hides the help button and re-centres OK and Cancel when the start-up
  // record asks for it.
  void HideHelpButton();
  void ClearDeleteOnClose() { State &= ~StateDeleteUnbound; }

  DECLARE_RESPONSE_TABLE(TDialog);
};

// The command enabler of a control window: the receiver is the control.
class UVELLE_API TControlEnabler : public TCommandEnabler {
public:
  TControlEnabler(unsigned id, HWND control) : TCommandEnabler(id, control) {}
  void Enable(bool enable = true) override;
  void SetText(char const* text) override;
  void SetCheck(bool check) override;
};

#endif
