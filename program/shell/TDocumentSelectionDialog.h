// The document chooser: lists the open documents of one document template,
// and with its create buttons also offers a new document or one opened from
// a file. Answers the chosen document, or null.
#ifndef PROGRAM_SHELL_TDOCUMENTSELECTIONDIALOG_H
#define PROGRAM_SHELL_TDOCUMENTSELECTIONDIALOG_H

#include "foundation/core/TFlexList.h"
#include "framework/dialogs/Dialog.h"
#include "program/shell/TPlainList.h"

#include <vector>

class TDocTemplate;
class TDocument;

enum : int {
  kDocumentChooserTemplate = 246,
  kDocumentChooserWithCreateTemplate = 247,
  kDocumentList = 102,
  kNewDocumentButton = 103,
  kOpenDocumentButton = 104,
};

class TDocListControl : public TPlainList {
public:
  TDocListControl(TWindow* parent, int id) : TPlainList(parent, id) {}
};

class TDocumentSelectionDialog : public Dialog {
public:
  TDocumentSelectionDialog(TWindow* parent, TDocTemplate& kind, bool withCreateButtons,
                           bool newEnabled);

  TDocument* GetChosen() const { return Chosen; }
  TDocListControl& GetList() { return *List; }
  void CloseWindow(int retVal = 0) override;
  void CmNewDocument();
  void CmOpenDocument();

protected:
  void SetupWindow() override;

private:
  bool WithCreateButtons;
  TDocListControl* List;
  TDocTemplate& Kind;
  TDocument* Chosen;
  bool NewEnabled;
  // Row data are indexes here: a document pointer does not fit the kit's
  // 32-bit row data on 64-bit Windows.
  std::vector<TDocument*> Rows;

  DECLARE_RESPONSE_TABLE(TDocumentSelectionDialog);
};

TDocument* RunDocumentSelectionDialog(TDocTemplate& kind, bool newEnabled);

#endif
