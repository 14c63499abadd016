/*
 * Opens the shell dialog that belongs to a scene name, with just enough data built on the spot to
 * show it. A name it knows gives true once the dialog's call has returned; another name gives
 * false and opens nothing.
 */
#include "program/label/tests/ShellDialogScenes.h"

#include "foundation/system/TFileSelector.h"
#include "framework/dialogs/Dialog.h"
#include "framework/docview/TDocTemplate.h"
#include "framework/docview/TDocument.h"
#include "program/shell/LabelFileSelector.h"
#include "program/shell/LevelSpinBox.h"
#include "program/shell/TDocumentSelectionDialog.h"
#include "program/shell/TGenericInputBox.h"

namespace {

constexpr int kLevelDialog = 603; // the shell tests' dialog with a field 100

class TProjectTemplate : public TDocTemplate {
public:
  TProjectTemplate() : TDocTemplate("CD Project", "prj", 0) {}
};

class TLevelDialog : public Dialog {
public:
  // The base is constructed before Box, so the spin box is handed a parent that already exists as
  // a dialog.
  explicit TLevelDialog(TWindow* parent)
      : Dialog(parent, kLevelDialog, GetDefModule()),
        Box(CreateLevelSpinBox(this, 100, kLevelUnitPercent, 16384, 0, 32767)) {}
  LevelSpinBox* Box;
};

} // namespace

bool RunShellDialogScene(std::string const& scene, TWindow* parent) {
  if (scene == "chooser") {
    TProjectTemplate kind;
    TFileName const names[] = {TFileName("c:\\Summer mix.prj"), TFileName("c:\\Autumn.prj"),
                               TFileName("c:\\Live at home.prj")};
    for (TFileName const& name : names) {
      new TDocument(kind, &name, nullptr);
    }
    // The chooser is given no list: it gets at the three documents through the template they were
    // created with.
    RunDocumentSelectionDialog(kind, true);
  } else if (scene == "input") {
    TString<char> text("Summer mix");
    RunGenericInputBox(parent, text, 40, "Rename", 0, 0, nullptr);
  } else if (scene == "openmodes") {
    TFileSelector selector;
    selector.m_kind = TFileSelector::kOpenDialog;
    selector.m_filters.AddSmart("Labels|*.lab");
    CustomizeLabelFileSelector(selector);
    // Set after the customizing call, so the scene's modes stand whatever that call puts there.
    selector.m_initialOpenMode = 2;
    selector.m_disabledOpenModes = 4;
    selector.Select();
  } else if (scene == "level") {
    TLevelDialog(parent).Execute();
  } else {
    return false;
  }
  return true;
}
