// The one question for every modified document: before the program closes
// and on command 978, the modified documents are listed, the user chooses
// which to save, and they are saved in one go, audio documents first.
#ifndef PROGRAM_SHELL_APP_SAVEALLDIALOG_H
#define PROGRAM_SHELL_APP_SAVEALLDIALOG_H

#include "foundation/core/TListOfPointers.h"
#include "framework/dialogs/Dialog.h"

class TDocTemplate;
class TDocument;

// The audio documents' template, saved first; null while none exists.
extern TDocTemplate* AudioDocumentTemplate;

// Whether some open document is modified.
bool HasModifiedDocuments();
// Saves the documents: first those of the audio template (both save flags
// set to beforeQuitting), then the others (flags off). The first failure
// ends the saving and answers false.
bool SaveDocumentsInOrder(TListOfPointers<TDocument>& documents, bool beforeQuitting);
// True to go on, false when the user cancelled or a save failed.
bool RunSaveAllDialog(TWindow* parent, bool beforeQuitting);

class TSaveAllDialog : public Dialog {
public:
  enum : int { kList = 100, kShowPaths = 101, kSelectAll = 102 };

  TSaveAllDialog(TWindow* parent, TListOfPointers<TDocument>& documents, bool beforeQuitting,
                 bool mostDerived);

  void SetupWindow() override;
  void CleanupWindow() override;
  void FillList();
  void CmOk();
  void CmSelectAll();
  void CmShowPaths();
  void CeOk(TCommandEnabler& enabler);
  void CeSelectAll(TCommandEnabler& enabler);

private:
  int SelectedCount() const;
  int LineCount() const;

  TListOfPointers<TDocument>& Documents;
  bool BeforeQuitting;

  DECLARE_RESPONSE_TABLE(TSaveAllDialog);
};

#endif
