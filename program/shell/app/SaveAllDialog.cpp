/*
 * Asks one question about a whole list of documents and saves those the user leaves selected.
 * RunSaveAllDialog builds the list and lends it to the dialog by reference; OK takes the
 * unselected documents out of it, so the list itself carries the choice on to
 * SaveDocumentsInOrder. Each line of the list box keeps its document's pointer as item data. The
 * button texts and states are worked out from the current selection whenever the enablers run, so
 * no second record of the choice has to be kept in step.
 */
#include "program/shell/app/SaveAllDialog.h"

#include "framework/docview/TDocManager.h"
#include "framework/docview/TDocument.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TUIThreadData.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/app/AppIds.h"
#include "program/shell/app/WaveApp.h"

#include <cstring>
#include <vector>

TDocTemplate* AudioDocumentTemplate = nullptr;

namespace {

constexpr int kQuittingCaption = 938;
constexpr int kSaveSelectedText = 939;
constexpr int kCloseWithoutSavingText = 848;
constexpr int kSelectAllText = 711;
constexpr int kSelectNoneText = 847;
constexpr int kOkBitmap = 22100;
constexpr int kCancelBitmap = 22101;
constexpr int kHelpButton = 20014;
constexpr int kHelpBitmap = 22102;

// A document keeps a copy of its template: the kind is known by its name.
bool IsAudio(TDocument const& doc) {
  // While the template is null no document counts as audio, and all of them are saved in the
  // second pass.
  return AudioDocumentTemplate != nullptr &&
         std::strcmp(doc.GetTemplate().Name.c_str(), AudioDocumentTemplate->Name.c_str()) == 0;
}

} // namespace

bool HasModifiedDocuments() {
  TDocManager* const manager = DocManager();
  if (manager == nullptr) {
    return false;
  }
  for (TDocument* doc = manager->FindFirstDoc(); doc; doc = manager->FindNextDoc(doc)) {
    if (doc->IsChanged()) {
      return true;
    }
  }
  return false;
}

bool SaveDocumentsInOrder(TListOfPointers<TDocument>& documents, bool beforeQuitting) {
  // Two passes over the same list: with audio A, label L and audio B listed in that order, the
  // saving order is A, B, L.
  for (bool const audioPass : {true, false}) {
    for (TDocument* doc = documents.GetFirst(); doc; doc = documents.GetNext(doc)) {
      if (IsAudio(*doc) != audioPass) {
        continue;
      }
      bool const flags = audioPass && beforeQuitting;
      if (!doc->SaveDoc(false, flags, flags)) {
        return false;
      }
    }
  }
  return true;
}

bool RunSaveAllDialog(TWindow* parent, bool beforeQuitting) {
  TDocManager* const manager = DocManager();
  // With no manager, or with DocumentsAsked already set, no question is put and the caller may go
  // on.
  if (manager == nullptr || manager->DocumentsAsked) {
    return true;
  }
  TListOfPointers<TDocument> documents(false);
  manager->BuildDocumentList(documents, nullptr, false, true, false, false);
  if (documents.GetCount() == 0) {
    return true;
  }
  TSaveAllDialog dialog(parent, documents, beforeQuitting, true);
  if (dialog.Execute() != IDOK) {
    return false;
  }
  // The unselected documents have left the list by now. If none remain, nothing is saved and the
  // answer is still true.
  return SaveDocumentsInOrder(documents, beforeQuitting);
}

DEFINE_RESPONSE_TABLE1(TSaveAllDialog, Dialog)
EV_CONTROL_RULE(IDOK, CeOk), EV_CONTROL_RULE(kSelectAll, CeSelectAll), EV_COMMAND(IDOK, CmOk),
    EV_COMMAND(kSelectAll, CmSelectAll), EV_COMMAND(kShowPaths, CmShowPaths), END_RESPONSE_TABLE;

TSaveAllDialog::TSaveAllDialog(TWindow* parent, TListOfPointers<TDocument>& documents,
                               bool beforeQuitting, bool)
    : Dialog(parent, kSaveAllDialog, GetLocalizedRsc()), Documents(documents),
      BeforeQuitting(beforeQuitting) {
  SetIdentity("SaveAllDialog");
  CreateCheckBox(kShowPaths, ProgramPreferences().SaveAllShowPath);
  CreateButton(kSelectAll);
  CreateBitmapButton(IDOK, kOkBitmap);
  CreateBitmapButton(IDCANCEL, kCancelBitmap);
  CreateBitmapButton(kHelpButton, kHelpBitmap);
}

void TSaveAllDialog::SetupWindow() {
  Dialog::SetupWindow();
  if (BeforeQuitting) {
    ::SetWindowTextA(GetHandle(), ProgramText(kQuittingCaption));
  }
  FillList();
  // Must follow FillList. CmSelectAll is a toggle: with three lines and none selected, 0 differs
  // from 3, so all three become selected.
  CmSelectAll();
  ExecuteRules();
}

void TSaveAllDialog::CleanupWindow() {
  // Read before the base class cleans up, while the check box still has its window.
  ProgramPreferences().SaveAllShowPath = IsChecked(kShowPaths, true);
  Dialog::CleanupWindow();
}

int TSaveAllDialog::LineCount() const {
  return static_cast<int>(::SendDlgItemMessageA(GetHandle(), kList, LB_GETCOUNT, 0, 0));
}

int TSaveAllDialog::SelectedCount() const {
  LRESULT const count = ::SendDlgItemMessageA(GetHandle(), kList, LB_GETSELCOUNT, 0, 0);
  // A list box without multiple selection answers LB_ERR, which would otherwise pass as a count of
  // -1.
  return count == LB_ERR ? 0 : static_cast<int>(count);
}

void TSaveAllDialog::FillList() {
  HWND const list = ::GetDlgItem(GetHandle(), kList);
  if (list == nullptr) {
    return;
  }
  // Toggling the paths rebuilds every line, so the selected line numbers are noted before the
  // reset and set again at the end. This relies on each document getting its old line number back.
  std::vector<int> selected(static_cast<std::size_t>(SelectedCount()));
  if (!selected.empty()) {
    ::SendMessageA(list, LB_GETSELITEMS, selected.size(),
                   reinterpret_cast<LPARAM>(selected.data()));
  }
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  bool const paths = IsChecked(kShowPaths, true);
  for (TDocument* doc = Documents.GetFirst(); doc; doc = Documents.GetNext(doc)) {
    TString<char> line = doc->GetTitle(true, false);
    TFileName const name = doc->GetFileName(0);
    // A document without a file name has no path to show, even when paths are switched on.
    if (paths && !name.GetName().IsEmpty()) {
      line += " (";
      line += TString<char>(name.GetPath().GetName().to_astr());
      line += "\\) ";
    }
    TString<char> const hint = doc->GetHintAboutModifiedState();
    if (!hint.IsEmpty()) {
      line += " (";
      line += hint;
      line += ")";
    }
    // The list box answers where it put the line; that number ties the document's pointer to the
    // right line.
    LRESULT const index =
        ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    ::SendMessageA(list, LB_SETITEMDATA, index, reinterpret_cast<LPARAM>(doc));
  }
  for (int index : selected) {
    ::SendMessageA(list, LB_SETSEL, TRUE, index);
  }
}

void TSaveAllDialog::CmSelectAll() {
  // When everything is selected the command clears the selection, otherwise it selects all; index
  // -1 addresses all lines at once.
  bool const all = SelectedCount() == LineCount();
  ::SendDlgItemMessageA(GetHandle(), kList, LB_SETSEL, all ? FALSE : TRUE, -1);
  ExecuteRules();
}

void TSaveAllDialog::CmShowPaths() {
  FillList();
}

void TSaveAllDialog::CmOk() {
  HWND const list = ::GetDlgItem(GetHandle(), kList);
  int const lines = LineCount();
  if (SelectedCount() == 0) {
    Documents.Clear();
  } else {
    for (int index = 0; index < lines; ++index) {
      if (::SendMessageA(list, LB_GETSEL, index, 0) <= 0) {
        auto* const doc =
            reinterpret_cast<TDocument*>(::SendMessageA(list, LB_GETITEMDATA, index, 0));
        // Detaching changes the caller's list but not the list box, so the line numbers of the
        // loop stay valid.
        Documents.Detach(doc);
      }
    }
  }
  CloseWindow(IDOK);
}

void TSaveAllDialog::CeOk(TCommandEnabler& enabler) {
  // Before quitting, OK stays enabled with nothing selected, because it then means closing without
  // saving. Otherwise an empty choice would do nothing, so OK is disabled.
  bool const any = SelectedCount() > 0;
  if (BeforeQuitting) {
    enabler.Enable(true);
    enabler.SetText(ProgramText(any ? kSaveSelectedText : kCloseWithoutSavingText));
  } else {
    enabler.Enable(any);
  }
}

void TSaveAllDialog::CeSelectAll(TCommandEnabler& enabler) {
  enabler.Enable(true);
  enabler.SetText(ProgramText(SelectedCount() == LineCount() ? kSelectNoneText : kSelectAllText));
}
