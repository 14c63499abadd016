/*
 * Runs the preferences sheet from opening to closing and carries the general page's values in and
 * out. OpenPreferencesDialog builds the sheet, adds the page and executes it, then refreshes the
 * rulers and status bar. The page reads its owners' settings in its constructor and writes them
 * back in SaveData, which must run before the sheet tests the temporary folder. On the way out
 * CleanupWindow records position and page, which go into the static placement used by the next
 * opening.
 */
#include "program/shell/app/PreferencesDialog.h"

#include "foundation/system/TSystem.h"
#include "framework/dialogs/DialogItem.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/docview/TDocManager.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TempFolder.h"
#include "program/audio/views/ViewServices.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/app/PreferencePages.h"
#include "program/shell/app/WFrameWindow.h"
#include "program/shell/app/WaveApp.h"
#include "program/shell/app/WaveMDIClient.h"
#include "program/shell/app/WaveStatusBar.h"

#include "framework/controls/TComboBox.h"

namespace {

// The language numbers are the same ones that key the resource and string file tables in
// ProgramStartup.cpp.
enum : int {
  kBitmapOk = 22100,
  kBitmapCancel = 22101,
  kBitmapHelp = 22102,
  kCmHelpButton = 20014,
  kLanguageEnglish = 9,
  kLanguageFrench = 12,
  kLanguageGerman = 7,
  kLanguageJapanese = 17,
  kTextEnglish = 482,
  kTextFrench = 483,
  kTextGerman = 484,
  kTextJapanese = 1686,
};

ECodePageKind AskSystem() {
  return SystemCodePageKind();
}

// Tests the stored setting, not the text in a page's field, so CmOk has to save the pages before
// asking.
bool TempFolderUsable() {
  return IsFastWritableDrive(AudioFileSettings().TempDir);
}

// EnumChildWindows also visits nested windows, so views inside document windows are reached. TRUE
// keeps the enumeration going past windows that have no view.
BOOL CALLBACK InvalidateRulersOf(HWND child, LPARAM) {
  if (DoubleView* const view = FindDoubleView(child)) {
    view->InvalidateTimeScales();
  }
  return TRUE;
}

} // namespace

// The Japanese code page is itself a double-byte one, so it has to be tested first; in the other
// order Japanese systems would end up as OtherDoubleByte.
ECodePageKind SystemCodePageKind() {
  if (TSystem::NowUsingJapaneseCodePage()) {
    return ECodePageKind::Japanese;
  }
  if (TSystem::NowUsingDbcsCodePage()) {
    return ECodePageKind::OtherDoubleByte;
  }
  return ECodePageKind::SingleByte;
}

// Called anew for each GeneralPage, so a replaced function takes effect with the next page
// constructed.
ECodePageKind (*CodePageKindQuery)() = AskSystem;

std::vector<TLanguageChoice> LanguageChoices(ECodePageKind kind) {
  switch (kind) {
  case ECodePageKind::Japanese:
    return {{kTextEnglish, kLanguageEnglish}, {kTextJapanese, kLanguageJapanese}};
  case ECodePageKind::OtherDoubleByte:
    return {{kTextEnglish, kLanguageEnglish}};
  case ECodePageKind::SingleByte:
    break;
  }
  return {{kTextEnglish, kLanguageEnglish},
          {kTextFrench, kLanguageFrench},
          {kTextGerman, kLanguageGerman}};
}

TPreferencesPlacement& PreferencesPlacement() {
  static TPreferencesPlacement placement;
  return placement;
}

// --- The sheet -----------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PrefPropertyDialog, PropertyDialog)
EV_COMMAND(IDOK, DispatchOk), EV_COMMAND(IDCANCEL, DispatchCancel),
    EV_COMMAND(kCmDialogClose, DispatchClose), END_RESPONSE_TABLE;

PrefPropertyDialog::PrefPropertyDialog(TWindow* parent, Tab::Style style)
    : PropertyDialog(parent, kPreferencesSheetDialog, style, kPreferencesTabBitmap, true) {
  CreateBitmapButton(IDOK, kBitmapOk);
  CreateBitmapButton(IDCANCEL, kBitmapCancel);
  CreateBitmapButton(kCmHelpButton, kBitmapHelp);
}

// Saving comes first because the folder test reads the stored setting. When the folder is refused,
// the pages' values are therefore already stored although the sheet stays open.
void PrefPropertyDialog::CmOk() {
  SaveData();
  if (TempFolderUsable()) {
    PropertyDialog::CmOk();
    return;
  }
  TDocManager* const manager = DocManager();
  Uvelle::ShowMessageBox(ProgramText(kTempFolderUnusable), manager ? manager->GetName() : nullptr,
                         MB_OK | MB_ICONSTOP);
  // The jump to the folder field happens only if the sheet holds the file page; otherwise the
  // index stays -1 and the current page remains.
  int index = -1;
  if (FindPage(kFilePageDialog, &index) != nullptr && index >= 0) {
    SelectTab(index);
    if (PropertyPage* const page = GetPageRef(index)) {
      page->SetFocusedControl(kFileTempFolder);
    }
  }
}

// A refused OK leaves the bad folder in the settings, so leaving by Cancel has to replace it here.
// The close command comes through here as well.
void PrefPropertyDialog::CmCancel() {
  if (!TempFolderUsable()) {
    AudioFileSettings().TempDir = GetTempDirectory();
  }
  PropertyDialog::CmCancel();
}

// Position and page are read before the base class cleans up, while the window can still be asked.
// If the rectangle cannot be had, ClosedAt keeps its 0, 0.
void PrefPropertyDialog::CleanupWindow() {
  RECT rect{};
  if (::GetWindowRect(GetHandle(), &rect)) {
    ClosedAt = {rect.left, rect.top};
  }
  ClosedPage = GetCurrPage();
  PropertyDialog::CleanupWindow();
}

void PrefPropertyDialog::CmDialogClose() {
  CmCancel();
}

// --- The general page ----------------------------------------------------

GeneralPage::GeneralPage() : PropertyPage(kGeneralPageDialog) {
  TDocManager* const manager = DocManager();
  // Without a document manager these three boxes start cleared.
  CreateCheckBox(kGeneralAutoSavePref, manager && manager->IsAutoSavePref());
  CreateCheckBox(kGeneralAutoSaveLayout, manager && manager->IsAutoSaveLayout());
  CreateCheckBox(kGeneralStartupScreen, manager && manager->ShowsStartupScreen());
  CreateCheckBox(kGeneralHalcyraKeys, ProgramPreferences().HalcyraKeys);
  // The box is the inverse of StopIfBack; SaveData negates it again, so both places must change
  // together.
  CreateCheckBox(kGeneralPlayInBackground, !Player().StopIfBack);
  std::vector<TLanguageChoice> const choices = LanguageChoices(CodePageKindQuery());
  long const current = TDocManager::GetLanguage();
  TComboBoxData* const data = InitCombo(kGeneralLanguage, static_cast<int>(choices.size()));
  DialogItem& item = FindItem(kGeneralLanguage);
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (data) {
      data->AddString(ProgramText(choices[i].TextEntry), choices[i].Language == current);
    }
    item.AttachValue(static_cast<int>(i), choices[i].Language);
  }
}

// The two hidden boxes remain controls of the page: SaveData still reads them and writes back the
// state the constructor gave them.
void GeneralPage::SetupWindow() {
  PropertyPage::SetupWindow();
  ShowControl(kGeneralHalcyraKeys, false);
  ShowControl(kGeneralPlayInBackground, false);
}

bool GeneralPage::SaveData() {
  PropertyPage::SaveData();
  bool const startupScreen = IsChecked(kGeneralStartupScreen);
  if (TDocManager* const manager = DocManager()) {
    manager->SetAutoSavePref(IsChecked(kGeneralAutoSavePref));
    manager->SetAutoSaveLayout(IsChecked(kGeneralAutoSaveLayout));
    manager->SetShowsStartupScreen(startupScreen);
  }
  ProgramPreferences().HalcyraKeys = IsChecked(kGeneralHalcyraKeys);
  Player().StopIfBack = !IsChecked(kGeneralPlayInBackground);
  TDocManager::SetRegistryInt(kGeneralSection, kStartupScreenValue, startupScreen ? 1 : 0);
  // A negative value means there is no language to take from the combo; the current one then stays
  // and is what the registry gets below.
  long const language = GetComboValue(kGeneralLanguage);
  if (language >= 0) {
    TDocManager::SetLanguage(static_cast<int>(language));
  }
  TDocManager::SetRegistryInt(kGeneralSection, kLanguageValue, TDocManager::GetLanguage());
  return true;
}

// --- The command -----------------------------------------------------------

void OpenPreferencesDialog() {
  // GetKeyState is negative while a key is held down, so with Ctrl and Shift both held the command
  // does nothing.
  if (::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_SHIFT) < 0) {
    return;
  }
  if (TheFrame && TheFrame->GetHandle()) {
    ::UpdateWindow(TheFrame->GetHandle());
  }
  TPreferencesPlacement& placement = PreferencesPlacement();
  PrefPropertyDialog dialog(TheClient, Tab::SingleHeight | Tab::UseTabBitmaps);
  dialog.GetAttr().X = placement.Position.x;
  dialog.GetAttr().Y = placement.Position.y;
  dialog.SetOpenPage(placement.Page);
  // The title is one of the program's texts, not a framework message id.
  dialog.Add(ProgramText(kGeneralPageTitle), new GeneralPage);
  dialog.Execute();
  // CleanupWindow fills these two members as the window goes away, so they are copied only after
  // Execute has returned.
  placement.Page = dialog.ClosedPage;
  placement.Position = dialog.ClosedAt;
  if (TheClient && TheClient->GetHandle()) {
    ::EnumChildWindows(TheClient->GetHandle(), InvalidateRulersOf, 0);
  }
  // Real positions and lengths are not negative, so -1 discards the remembered values. That works
  // without a window; only the repaint needs one.
  if (TheFrame && TheStatusBar) {
    TheStatusBar->LastPosition = -1;
    TheStatusBar->LastSelectionLength = -1;
    if (TheStatusBar->GetHandle()) {
      TheStatusBar->Invalidate();
    }
  }
}
