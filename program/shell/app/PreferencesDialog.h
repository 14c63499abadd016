// The preferences dialog of the desktop's command 380: a property sheet with
// the general page (start-up screen, automatic saving, the interface
// language and two hidden switches). OK saves the pages and then refuses to
// close while the audio temporary folder is unusable; Cancel replaces such a
// folder by the system's. The language takes effect at the next start, when
// the early start-up reads it from the registry.
#ifndef PROGRAM_SHELL_APP_PREFERENCESDIALOG_H
#define PROGRAM_SHELL_APP_PREFERENCESDIALOG_H

#include "framework/propsheets/PropertyDialog.h"

#include <windows.h>

#include <vector>

// Resources and controls, named once.
enum : int {
  kPreferencesSheetDialog = 10,
  kPreferencesTabBitmap = 4,
  kGeneralPageDialog = 41,
  kGeneralPageTitle = 374,   // string entry
  kTempFolderUnusable = 304, // string entry
  kGeneralAutoSaveLayout = 240,
  kGeneralLanguage = 241,
  kGeneralAutoSavePref = 242,
  kGeneralStartupScreen = 243,
  kGeneralHalcyraKeys = 244,
  kGeneralPlayInBackground = 245,
  kCmDialogClose = 16,
};

// The registry section and values the general page writes.
constexpr char kGeneralSection[] = "General";
constexpr char kStartupScreenValue[] = "StartupScreen";
constexpr char kLanguageValue[] = "Language";

// What the system's code page allows of the interface languages.
enum class ECodePageKind { Japanese, OtherDoubleByte, SingleByte };
ECodePageKind SystemCodePageKind();
// Where the general page asks; tests put their own answer here.
extern ECodePageKind (*CodePageKindQuery)();

// One entry of the language combo: its string entry and primary language id.
struct TLanguageChoice {
  int TextEntry;
  int Language;
};
std::vector<TLanguageChoice> LanguageChoices(ECodePageKind kind);

class PrefPropertyDialog : public PropertyDialog {
public:
  PrefPropertyDialog(TWindow* parent, Tab::Style style);

  void CmOk() override;
  void CmCancel() override;
  // The close command (16) ends the dialog as Cancel does.
  virtual void CmDialogClose();

  // The table's entries call the operations above virtually.
  void DispatchOk() { CmOk(); }
  void DispatchCancel() { CmCancel(); }
  void DispatchClose() { CmDialogClose(); }

  // Where the window stood and which page was current when it closed.
  POINT ClosedAt{0, 0};
  int ClosedPage = 0;

protected:
  void CleanupWindow() override;

  DECLARE_RESPONSE_TABLE(PrefPropertyDialog);
};

class GeneralPage : public PropertyPage {
public:
  GeneralPage();
  bool SaveData() override;

protected:
  void SetupWindow() override;
};

// The handler of the open-preferences command.
void OpenPreferencesDialog();

// Where and at which page the dialog was last closed in this run; the first
// opening has none of either.
struct TPreferencesPlacement {
  POINT Position{0, 0};
  int Page = 0;
};
TPreferencesPlacement& PreferencesPlacement();

#endif
