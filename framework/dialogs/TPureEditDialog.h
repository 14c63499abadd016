// The tree control's cell editor on double-byte systems: a small modal
// dialog (template 32600, one edit control, id 100) laid over the cell, so
// that the system's input method edits the text. It ends with 1 when the
// text is taken (Enter) and 2 when it is dropped (Escape).
#ifndef FRAMEWORK_DIALOGS_TPUREEDITDIALOG_H
#define FRAMEWORK_DIALOGS_TPUREEDITDIALOG_H

#include "foundation/core/Geometry.h"
#include "foundation/text/TString.h"
#include "framework/dialogs/Dialog.h"

class UVELLE_API TPureEditDialog : public Dialog {
public:
  // cell: the cell's rectangle in the client coordinates of the parent.
  TPureEditDialog(TWindow* parent, char const* text, TRect const& cell);
  ~TPureEditDialog() override;

  // Runs the dialog modally and answers how it ended (-1 when it could not
  // be made).
  int Run();
  // The edit's text as it was when the dialog ended.
  TString<char> const& GetText() const { return Text; }

  bool PreProcessMsg(MSG& msg) override;
  void CmOk();
  void CmCancel();

protected:
  void SetupWindow() override;

private:
  void End(int result);

  TString<char> Text;
  TRect Cell;

  DECLARE_RESPONSE_TABLE(TPureEditDialog);
};

#endif
