/*
 * Lets the user pick a document of one template from a list, create a new one or open one from a
 * file. Each successful way ends in CloseWindow with IDOK: the two buttons set Chosen beforehand,
 * while a list choice is looked up there. SetupWindow fills the list and Rows together, and a
 * row's data is its index in Rows, so neither may change without the other.
 */
#include "program/shell/TDocumentSelectionDialog.h"

#include "foundation/core/TListOfPointers.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/TDocTemplate.h"
#include "framework/docview/TDocument.h"
#include "framework/window/TUIThreadData.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/OkApplyDialog.h"
#include "program/shell/ProgramGlobals.h"

#include <cstring>

namespace {

// The template's name is compared exactly, including case; an unknown name gives an empty caption.
char const* CaptionOf(TDocTemplate const& kind) {
  struct TCaption {
    char const* Name;
    int Text;
  } const captions[] = {
      {"Backup Plan", kTextChooseBackupPlan},
      {"CD Project", kTextChooseCdProject},
      {"Audio Montage", kTextChooseAudioMontage},
  };
  for (TCaption const& caption : captions) {
    if (std::strcmp(kind.Name.c_str(), caption.Name) == 0) {
      return ProgramText(caption.Text);
    }
  }
  return "";
}

} // namespace

DEFINE_RESPONSE_TABLE1(TDocumentSelectionDialog, Dialog)
EV_COMMAND(kNewDocumentButton, CmNewDocument),
    EV_COMMAND(kOpenDocumentButton, CmOpenDocument), END_RESPONSE_TABLE;

TDocumentSelectionDialog::TDocumentSelectionDialog(TWindow* parent, TDocTemplate& kind,
                                                   bool withCreateButtons, bool newEnabled)
    : Dialog(parent,
             withCreateButtons ? kDocumentChooserWithCreateTemplate : kDocumentChooserTemplate,
             GetLocalizedRsc()),
      WithCreateButtons(withCreateButtons), List(new TDocListControl(this, kDocumentList)),
      Kind(kind), Chosen(nullptr), NewEnabled(newEnabled) {
  SetCaption(CaptionOf(kind));
  CreateBitmapButton(IDOK, ProgramBitmap::Ok);
  CreateBitmapButton(IDCANCEL, ProgramBitmap::Cancel);
  if (withCreateButtons) {
    CreateButton(kNewDocumentButton);
    CreateButton(kOpenDocumentButton);
  }
}

void TDocumentSelectionDialog::SetupWindow() {
  Dialog::SetupWindow();
  // The two buttons exist only in the larger template, so they are touched only then.
  if (WithCreateButtons) {
    EnableControl(kNewDocumentButton, NewEnabled);
  }
  Rows.clear();
  if (TDocManager* const manager = DocManager()) {
    TListOfPointers<TDocument> documents(false);
    manager->BuildDocumentList(documents, &Kind, false, false, false, false);
    for (TDocument* doc = documents.GetFirst(); doc; doc = documents.GetNext(doc)) {
      // The size is taken before the push, so it is the index the document is about to get: 0 for
      // the first row.
      List->AddRow(doc->GetDecoratedName(0).c_str(), static_cast<long>(Rows.size()));
      Rows.push_back(doc);
    }
  }
  // With no document to pick, OK is disabled, but New and Open can still end the dialog with one.
  // Otherwise the first row is selected, so OK has a choice from the start.
  if (Rows.empty()) {
    EnableControl(IDOK, false);
  } else {
    List->SelectRow(0);
  }
}

void TDocumentSelectionDialog::CmOpenDocument() {
  TDocManager* const manager = DocManager();
  if (manager == nullptr) {
    return;
  }
  TListOfPointers<TDocument> opened(false);
  manager->OpenFileOpenDialog(Kind, nullptr, &opened, false, false, nullptr, true, true, true,
                              this);
  // When several files were opened, the first is the choice. With none, the dialog stays open.
  if (TDocument* const doc = opened.GetFirst()) {
    Chosen = doc;
    CloseWindow(IDOK);
  }
}

void TDocumentSelectionDialog::CmNewDocument() {
  // A null document leaves the dialog open and Chosen as it was.
  if (TDocument* const doc = Kind.CreateEmpty(true, true)) {
    Chosen = doc;
    CloseWindow(IDOK);
  }
}

void TDocumentSelectionDialog::CloseWindow(int retVal) {
  // A document set by New or Open takes precedence over the selected row. The lookup must come
  // before the base class closes the window, while the list can still be asked. It goes by the
  // row's data and not its position; no selection gives -1, which fails the range test and leaves
  // Chosen null.
  if (retVal == IDOK && Chosen == nullptr) {
    int const row = List->GetSelectedRow();
    long const index = row >= 0 ? List->GetRowData(row) : -1;
    if (index >= 0 && index < static_cast<long>(Rows.size())) {
      Chosen = Rows[static_cast<std::size_t>(index)];
    }
  }
  Dialog::CloseWindow(retVal);
}

TDocument* RunDocumentSelectionDialog(TDocTemplate& kind, bool newEnabled) {
  TDocumentSelectionDialog dialog(ProgramMainWindow(), kind, true, newEnabled);
  // Null can therefore also follow OK, when no row was selected.
  return dialog.Execute() == IDOK ? dialog.GetChosen() : nullptr;
}
