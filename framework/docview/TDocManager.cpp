/*
 * Runs the life of a document application on its thread, from registration to the saving of its
 * preferences. Construction enters the object in the thread's user-interface record, where
 * DocManager() finds it, and marks the application as starting; InitInstance loads the
 * preferences, shows the splash window, opens a command-line document or restores the layout, and
 * then clears that mark. CanClose is the other end: it asks the documents, saves the layout and
 * runs OnCloseInstance, which writes the preferences. In between, ProcessAppMsg sees messages
 * ahead of TApplication and may swallow them. Documents wait for deletion in a condemned list that
 * DeleteCondemned empties.
 */
#include "framework/docview/TDocManager.h"

#include "foundation/system/TFileSelector.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/controls/ControlsThreadState.h"
#include "framework/controls/TSplashWindow.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/dialogs/MessageMarkup.h"
#include "framework/docview/ConfigGroups.h"
#include "framework/docview/DocViewThreadState.h"
#include "framework/docview/TDocument.h"
#include "framework/docview/TView.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/frames/TDecoratedFrame.h"
#include "framework/frames/TDockingSetupManager.h"
#include "framework/gadgets/GadgetsThreadState.h"
#include "framework/gadgets/StatusBar.h"
#include "framework/helpauthoring/HelpAuthoring.h"
#include "framework/mdi/TMDIChild.h"
#include "framework/mdi/TMDIClient.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TUIThreadData.h"

#include <cctype>
#include <cstring>

namespace {

constexpr char kGeneralSection[] = "General";
constexpr char kDocSectionPrefix[] = "Doc";
// Preferences are read sorted and with their time stamp in configuration
// mode.
constexpr int kConfigModeFlags = TConfig::M_ThrowOnLoadFailure | TConfig::M_FileTimeStamp;
// The system's cursor while a progress gauge runs.
constexpr int kProgressCursor = 32008;

TConfig MakePreferences(char const* settingsFile, bool configMode) {
  // An empty name counts like null: the tree then has no file behind it.
  if (settingsFile == nullptr || *settingsFile == 0) {
    return TConfig("Main", TConfig::M_None);
  }
  return TConfig("Main", TFileName::CreateApplicationRelative(settingsFile), true,
                 static_cast<TConfig::EMode>(configMode ? kConfigModeFlags : 0), false);
}

// The layout file names the program that wrote it.
char const* LayoutOwner() {
  TEarlyInitInfo const* const info = GetEarlyInitInfo();
  // The answer is an empty string, not null, when the early start-up record or its name is
  // missing.
  return info && info->AppName ? info->AppName : "";
}

// Gives LoadPref its default for coloured cursors. The size field must be filled before the call,
// because GetVersionExA uses it to tell which structure it was given; a failed call counts as not
// NT.
bool IsNtPlatform() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  return ::GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// Names a template's preferences group: a template called Text keeps its values in DocText.
// LoadPref and SavePref both build the name here, so they meet in the same group.
TString<char> DocSection(TDocTemplate const& kind) {
  TString<char> section(kDocSectionPrefix);
  section += kind.Name;
  return section;
}

// The templates whose preferences the manager keeps.
template <class Fn> void ForEachTemplateWithFiles(Fn fn) {
  TDoubleList* const list = TDocManager::GetTemplateList();
  if (list == nullptr) {
    return;
  }
  // The next element is taken after fn has run, so fn must not remove the template it is given
  // from the list.
  for (TListElement* e = list->GetFirst(); e; e = list->GetNext(e)) {
    auto* const kind = static_cast<TDocTemplate*>(e);
    if (!kind->HasFlag(TDocTemplateData::FileLess)) {
      fn(*kind);
    }
  }
}

// Double-clicks and releases are left out: ProcessAppMsg uses this to close popups and drop-down
// lists at the moment a button goes down.
bool IsMouseButtonPress(UINT message) {
  switch (message) {
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
  case WM_NCLBUTTONDOWN:
  case WM_NCRBUTTONDOWN:
  case WM_NCMBUTTONDOWN:
    return true;
  default:
    return false;
  }
}

// Keys count by their release and mouse buttons by press and release. Mouse moves are left out, so
// moving the cursor alone does not reach NotifyUserEvent.
bool IsUserEventMessage(UINT message) {
  switch (message) {
  case WM_NCLBUTTONDOWN:
  case WM_NCLBUTTONUP:
  case WM_NCRBUTTONDOWN:
  case WM_NCRBUTTONUP:
  case WM_NCMBUTTONDOWN:
  case WM_NCMBUTTONUP:
  case WM_KEYUP:
  case WM_SYSKEYUP:
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP:
  case WM_RBUTTONDOWN:
  case WM_RBUTTONUP:
  case WM_MBUTTONDOWN:
  case WM_MBUTTONUP:
  case WM_CAPTURECHANGED:
    return true;
  default:
    return false;
  }
}

// Input that a running progress swallows.
bool IsBlockedInput(UINT message) {
  // The non-client messages are listed one by one because two between them stay out: 0xA2 and
  // 0xA5, the releases of the left and right button outside the client area, still go through
  // normal dispatch.
  return (message >= WM_MOUSEFIRST && message <= 0x20A) ||
         (message >= WM_KEYFIRST && message <= 0x108) || message == 0xA0 || message == 0xA1 ||
         message == 0xA3 || message == 0xA4 || (message >= 0xA6 && message <= 0xA9);
}

// While the progress display shows, the presses its cancel detection reads.
void RecordCancelInput(TGadgetsThreadState& data, MSG const& msg) {
  // The flags are only set here and not reset, so a press stays on record until the code that
  // reads it clears it. Escape counts on its press and on its release alike.
  switch (msg.message) {
  case WM_KEYDOWN:
  case WM_KEYUP:
  case WM_SYSKEYDOWN:
  case WM_SYSKEYUP:
    if (msg.wParam == VK_ESCAPE) {
      data.EscapePressed = true;
    }
    break;
  case WM_LBUTTONDOWN:
  case WM_NCLBUTTONDOWN:
    data.LeftButtonPressed = true;
    break;
  case WM_RBUTTONDOWN:
  case WM_NCRBUTTONDOWN:
    data.RightButtonPressed = true;
    break;
  default:
    break;
  }
}

bool IsComboBox(HWND window, DWORD styleBits) {
  char name[32] = "";
  ::GetClassNameA(window, name, sizeof name);
  // The compared eight characters accept any class whose name begins with combobox, in any case.
  // The style is masked and compared as a whole because CBS_DROPDOWNLIST is 3 and CBS_DROPDOWN is
  // 2: a plain test of bit 2 would take a list-only box for an editable one.
  return _strnicmp(name, "combobox", 8) == 0 &&
         (static_cast<DWORD>(::GetWindowLongPtrA(window, GWL_STYLE)) & 0xF) == styleBits;
}

} // namespace

// The recent-file commands do not appear here: they form a range of ids, which OnCommand and
// OnCommandEnable take before the base class gets them.
DEFINE_RESPONSE_TABLE1(TDocManager, TApplication)
EV_MESSAGE(WM_COPYDATA, EvCopyData, U_WPARAM_LPARAM),
    EV_MESSAGE(kCopyDataWakeUpMessage, EvCopyDataWakeUp, U_WPARAM_LPARAM),
    EV_MESSAGE(WM_DROPFILES, EvDropFiles, U_WPARAM_LPARAM), EV_COMMAND(kCmWarnUser, CmWarnUser),
    EV_COMMAND(kCmAbout, CmAboutDialog), EV_COMMAND(kCmDocInfo, CmDocInfo),
    EV_COMMAND_ENABLE(kCmDocInfo, CeDocInfo), EV_COMMAND(kCmHelpContents, CmHelpContents),
    EV_COMMAND(kCmTipsOnOff, CmTipsOnOff), EV_COMMAND_ENABLE(kCmTipsOnOff, CeTipsOnOff),
    EV_COMMAND(kCmOldTips, CmOldTips), EV_COMMAND_ENABLE(kCmOldTips, CeOldTips),
    EV_COMMAND(kCmNewTips, CmNewTips), EV_COMMAND_ENABLE(kCmNewTips, CeNewTips),
    EV_MESSAGE(kHelpRequestMessage, EvOnHelp, U_WPARAM_LPARAM),
    EV_MESSAGE(WM_ENTERMENULOOP, EvEnterMenuLoop, U_WPARAM_LPARAM),
    EV_MESSAGE(WM_EXITMENULOOP, EvExitMenuLoop, U_WPARAM_LPARAM),
    EV_MESSAGE(kCloseAllUnchangedMessage, CloseAllUnchanged, U_WPARAM_LPARAM),
    EV_MESSAGE(kPostedExceptionMessage, EvException, U_WPARAM_LPARAM),
    EV_COMMAND(kCmAddFavourite, CmAddFavourite),
    EV_COMMAND_ENABLE(kCmAddFavourite, CeAddFavouriteFile),
    EV_COMMAND(kCmValidateFavourites, CmValidateFavourite),
    EV_COMMAND_ENABLE(kCmValidateFavourites, CeExistFavouriteFiles),
    EV_COMMAND(kCmClearFavourites, CmClearFavourite),
    EV_COMMAND_ENABLE(kCmClearFavourites, CeExistFavouriteFiles), END_RESPONSE_TABLE;

// FileHistorian is built on Preferences, so Preferences must stay declared before it in the class:
// members are initialised in the order of declaration, whatever the order written here.
TDocManager::TDocManager(char const* name, char const* settingsFile, bool configMode, int splashDib,
                         unsigned long minSplashTime, int aboutValue, bool historianFlag,
                         bool mainThread)
    : TApplication(name, gModule, mainThread),
      Preferences(MakePreferences(settingsFile, configMode)),
      FileHistorian(Preferences, historianFlag),
      LayoutDatabase(TDocSetupDatabase::GetDefaultFile(), LayoutOwner()),
      MinSplashTime(minSplashTime), SplashDib(splashDib), AboutValue(aboutValue) {
  Register();
}

// This form has no settings file and leaves the splash bitmap at 0, so no splash window is shown.
TDocManager::TDocManager(char const* name, TModule*& globalModule, bool mainThread)
    : TApplication(name, globalModule, mainThread), Preferences("Main", TConfig::M_None),
      FileHistorian(Preferences, false),
      LayoutDatabase(TDocSetupDatabase::GetDefaultFile(), LayoutOwner()) {
  Register();
}

// The stored pointer is cast back without a check, so whatever is put in the thread's DocManager
// field must really be a TDocManager.
TDocManager* DocManager() {
  TUIThreadData* const data = GetUIThreadData();
  return data ? static_cast<TDocManager*>(data->DocManager) : nullptr;
}

// Both constructors end here. The starting mark stays set until the end of InitInstance, and
// meanwhile DeferCloseWhileStarting holds back every close. Each thread record is optional; a
// missing one skips its part.
void TDocManager::Register() {
  if (TDocViewThreadState* const docview = GetDocViewThreadState()) {
    docview->ApplicationStarting = true;
  }
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->DocManager = this;
    // A common resource module that is already set is kept; the application serves as one only
    // when there is none.
    if (data->CommonRsc == nullptr) {
      SetCommonRsc(this, false);
    }
  }
}

TDocManager::~TDocManager() {
  // The history is saved while Preferences, on which it was built, is still alive; the members go
  // only after this body.
  FileHistorian.Save();
  EndSplash(false);
  // Condemned documents go; the others stay and only forget the manager.
  while (TDocument* const condemned = CondemnedDocuments.DetachFirst()) {
    // The document has already left the list, so the flag must go too: an Uncondemn during the
    // deletion would otherwise try to detach it a second time.
    condemned->Condemned = false;
    delete condemned;
  }
  while (TDocument* const document = Documents.DetachFirst()) {
    document->Manager = nullptr;
  }
  // The entry is cleared only if it still names this object, so a manager registered later on the
  // same thread is left in place.
  if (TUIThreadData* const data = GetUIThreadData(); data && data->DocManager == this) {
    data->DocManager = nullptr;
  }
}

void TDocManager::AddDocument(TDocument& document) {
  Documents.Append(&document);
}

void TDocManager::RemoveDocument(TDocument& document) {
  // The focus pointer is dropped first, so it cannot outlive the document. A document that is not
  // in the list is accepted and changes nothing there.
  if (FocusedDocument == &document) {
    FocusedDocument = nullptr;
  }
  if (Documents.HasElement(&document)) {
    Documents.Detach(&document);
  }
}

// Marks a document for deletion at a later DeleteCondemned instead of deleting it under its
// caller. The Condemned flag mirrors membership of the list, which is why a second call for the
// same document does nothing; two entries would lead to two deletions.
void TDocManager::PosponeDelete(TDocument* doc) {
  if (doc == nullptr || doc->Condemned) {
    return;
  }
  doc->Condemned = true;
  CondemnedDocuments.Append(doc);
}

void TDocManager::Uncondemn(TDocument* doc) {
  if (doc == nullptr || !doc->Condemned) {
    return;
  }
  CondemnedDocuments.Detach(doc);
  doc->Condemned = false;
}

void TDocManager::DeleteCondemned() {
  TApplication::DeleteCondemned();
  // With nothing to delete the method leaves before the post below; otherwise each call would put
  // another message in the thread's queue.
  if (CondemnedDocuments.GetCount() == 0) {
    return;
  }
  // Documents are detached one at a time, so one that is condemned while another is being deleted
  // is still taken by this same loop.
  while (TDocument* const doc = CondemnedDocuments.DetachFirst()) {
    doc->Condemned = false;
    doc->Delete();
  }
  ::PostThreadMessageA(GetThreadId(), kCopyDataWakeUpMessage, 0, 0);
}

void TDocManager::LoadPref(TConfig& config) {
  TConfigKeyKeeper const keeper(config);
  EnterConfigGroup(config, kGeneralSection);
  AutoSavePref = config.GetValue(true, "AutoSavePref");
  AutoSaveLayout = config.GetValue(true, "AutoSaveLayout");
  // Without a stored value, coloured cursors are on for NT systems and off elsewhere.
  UseColorCursors(config.GetValue(IsNtPlatform(), "ColorCursor"));
  Tips = config.GetValue(3, "Tips");
  // A start-up record that forbids tips overrides the stored setting.
  if (TEarlyInitInfo const* const info = GetEarlyInitInfo(); info && info->TipsAllowed == 0) {
    Tips = 0;
  }
  TipIndex = config.GetValue(0, "iTip");
  config.MoveUp();

  LoadPrefFileSelection(config);
  config.SetAutoCreate(true);

  // Until the user has chosen a folder, the file dialogs start in the user's
  // documents rather than at the root of the system's drive.
  TFileName const startFolder = FileDialogStartFolder(TFileName());
  ForEachTemplateWithFiles([&](TDocTemplate& kind) {
    EnterConfigGroup(config, DocSection(kind).c_str());
    TString<char> const start = startFolder.GetName().to_astr();
    // The defaults form a chain: the open folder falls back to the start folder, and the save
    // folder to the open folder just read. With nothing stored and a start folder C:\Docs both
    // become C:\Docs; with only OpenPath stored as D:\In, SavePath becomes D:\In as well.
    kind.OpenPath = config.GetValue(start.c_str(), "OpenPath").c_str();
    TString<char> const open = kind.OpenPath.GetName().to_astr();
    kind.SavePath = config.GetValue(open.c_str(), "SavePath").c_str();
    // The template's present filter serves as the default, so a missing entry leaves it unchanged.
    kind.LastUsedOpenFilter = config.GetValue(kind.LastUsedOpenFilter, "lastUsedOpenFilter");
    kind.LastUsedSaveFilter = config.GetValue(kind.LastUsedSaveFilter, "lastUsedSaveFilter");
    kind.LoadPref(config);
    config.MoveUp();
  });
}

void TDocManager::SavePref(TConfig& config) {
  TConfigKeyKeeper const keeper(config);
  EnterConfigGroup(config, kGeneralSection);
  // This switch is written even when it is off; otherwise turning it off would not be remembered.
  // The tip settings below are also written regardless of it.
  config.SetValue(AutoSavePref, "AutoSavePref");
  if (AutoSavePref) {
    config.SetValue(AutoSaveLayout, "AutoSaveLayout");
    config.SetValue(UseColorCursors(), "ColorCursor");
  }
  config.SetValue(Tips, "Tips");
  config.SetValue(TipIndex, "iTip");
  config.MoveUp();

  SavePrefFileSelection(config);
  // It leaves the tree without automatic groups; the frame and the
  // templates write groups of their own.
  config.SetAutoCreate(true);

  ForEachTemplateWithFiles([&](TDocTemplate& kind) {
    EnterConfigGroup(config, DocSection(kind).c_str());
    if (AutoSavePref) {
      config.SetValue(kind.OpenPath.GetName().to_astr(), "OpenPath");
      config.SetValue(kind.SavePath.GetName().to_astr(), "SavePath");
      config.SetValue(kind.LastUsedOpenFilter, "lastUsedOpenFilter");
      config.SetValue(kind.LastUsedSaveFilter, "lastUsedSaveFilter");
    }
    // The template's own part is called whether or not AutoSavePref is set; a template that should
    // respect the switch has to ask for it.
    kind.SavePref(config);
    config.MoveUp();
  });

  // After NotifyNoMoreFrame there is no frame, and its preferences are not written.
  if (Frame) {
    Frame->SaveFramePreferences(config);
  }
}

// The order matters throughout: preferences come before the base's start, the main window is asked
// for after it, and documents open once OnInitInstance and the docking layout are done. Each use
// of the window allows for there being none.
void TDocManager::InitInstance() {
  Preferences.MoveToRoot();
  LoadPref(Preferences);
  TApplication::InitInstance();
  TFrameWindow* const main = GetMainWindow();
  HWND const mainHandle = main ? main->GetHandle() : nullptr;
  ThreadId = mainHandle ? ::GetWindowThreadProcessId(mainHandle, nullptr) : GetThreadId();
  ShowStartupScreen = GetRegistryInt(kGeneralSection, "StartupScreen", 1) != 0;
  // Clearing the bitmap number, rather than just skipping the window, makes GetSplashDib answer 0
  // as well.
  if (!ShowStartupScreen) {
    SplashDib = 0;
  }
  if (SplashDib != 0) {
    ShowSplash();
  }
  // Waiting messages are handled now so that a splash window can paint before the slower steps.
  PumpWaitingMessages();
  if (mainHandle) {
    ::DragAcceptFiles(mainHandle, TRUE);
  }
  if (TModule* const resources = GetCommonRsc()) {
    if (HBITMAP const bitmap = resources->LoadBitmapA(TResId(kExpandBitmapId))) {
      SetFileSelectorExpandBitmap(bitmap);
    }
  }
  OnInitInstance();
  RestoreDockingLayout();

  bool commandLineDocument = false;
  // The first argument is the program itself, so a document needs at least two.
  if (TEarlyInitInfo const* const info = GetEarlyInitInfo(); info && info->Argc >= 2) {
    TString<unsigned short> const name = BuildCommandLineDocumentName(info->Argc, info->Argv);
    if (!name.IsEmpty()) {
      // Any non-empty name suppresses the layout, including the marker: a start with _NR_ opens
      // nothing and restores nothing, a start with a file name opens just that, and a start
      // without arguments restores the layout.
      commandLineDocument = true;
      if (std::strcmp(name.to_astr().c_str(), kNoRestoreMarker) != 0) {
        OpenProperDocument(TFileName(name), nullptr, nullptr);
      }
    }
  }
  DoBeforeRestoreLayout();
  if (!commandLineDocument) {
    RestoreLayout(LayoutDatabase, LayoutDatabase.GetLayoutType());
  }
  PumpWaitingMessages();
  EndSplash(true);
  // Messages were pumped while starting, so the application may already be quitting; then neither
  // the last hook nor the tip of the day should run.
  if (!Quitting) {
    DoAfterRestoreLayout();
    if (mainHandle) {
      ::PostMessageA(mainHandle, WM_COMMAND, kCmTipOfTheDayAtStart, 0);
    }
  }
  // The mark is cleared before the kept close is posted below; while it is set, CanClose would
  // defer that close again.
  if (TDocViewThreadState* const docview = GetDocViewThreadState()) {
    docview->ApplicationStarting = false;
  }
  // A close (the close box, Alt+F4, WM_CLOSE, the end of the session) that
  // came while the start ran is taken now, as at idle.
  if (CloseDeferred) {
    CloseDeferred = false;
    // The window may have been destroyed during the start, so its handle is tested again.
    if (mainHandle && ::IsWindow(mainHandle)) {
      ::PostMessageA(mainHandle, WM_CLOSE, 0, 0);
    }
  }
}

bool TDocManager::DeferCloseWhileStarting() {
  TDocViewThreadState const* const data = GetDocViewThreadState();
  if (data == nullptr || !data->ApplicationStarting) {
    return false;
  }
  // One flag stands for any number of requests: three closes during the start lead to a single
  // WM_CLOSE afterwards.
  CloseDeferred = true;
  return true;
}

// A true answer has effects: the layout may be saved and OnCloseInstance runs, which sets Quitting
// and writes the preferences. Call it to close, not merely to find out whether closing is
// possible. A refusal returns before any of this.
bool TDocManager::CanClose() {
  if (DeferCloseWhileStarting()) {
    return false;
  }
  // The documents are asked only if neither flag is set; an unconditional end, or one question
  // that already covered them all, skips CanCloseAll.
  if (!EndingUnconditionally && !DocumentsAsked && !CanCloseAll(nullptr)) {
    return false;
  }
  // Ctrl held at that moment inverts the preference.
  bool const ctrl = ::GetKeyState(VK_CONTROL) < 0;
  // The layout is saved when exactly one of the two holds: preference on without Ctrl, or
  // preference off with Ctrl. On with Ctrl and off without Ctrl both leave the stored layout
  // alone.
  if (AutoSaveLayout != ctrl) {
    SaveLayout(LayoutDatabase, LayoutDatabase.GetLayoutType());
  }
  OnCloseInstance();
  return true;
}

void TDocManager::OnCloseInstance() {
  ::HelpAuthoring::TRedactis::Unload();
  ContextHelp.clear();
  Quitting = true;
  if (DockingSetup) {
    DockingSetup->FreezePlaces(true);
  }
  OpenHelpWindow(HELP_QUIT, 0, false);
  SetFileSelectorExpandBitmap(nullptr);
  // SavePref enters its groups from the current position, so the tree is first brought back to its
  // root, as InitInstance does before loading.
  Preferences.MoveToRoot();
  SavePref(Preferences);
}

void TDocManager::RestoreDockingLayout() {
  if (DockingSetup) {
    DockingSetup->RestoreDockableLayout(GetFrameWindow());
  }
}

// From here on GetFrameWindow answers null, so the pointer to the destroyed frame is not used
// again.
void TDocManager::NotifyNoMoreFrame() {
  Frame = nullptr;
}

void TDocManager::CmAboutDialog() {
  // The about dialog comes with the message boxes' dialog; AboutValue waits
  // for it.
}

void TDocManager::UnconditionalEnd() {
  // The flag is set before the exit command is posted, so CanClose finds it and does not ask about
  // documents. The layout and preferences are still saved on that way. Without a frame window the
  // flag is all that changes.
  EndingUnconditionally = true;
  if (Frame && GetFrameWindow()->GetHandle()) {
    ::PostMessageA(GetFrameWindow()->GetHandle(), WM_COMMAND, kCmExitItem, 0);
  }
}

bool TDocManager::ExistFocusedPopupControl() const {
  TUIThreadData const* const data = GetUIThreadData();
  return data && data->FocusedPopupControl;
}

// Keeps the mode it finds and puts it back on destruction: if the thread has 4 and the object is
// made with 1, the mode is 1 for its life and 4 again afterwards. Nested objects must end in
// reverse order, as locals do, or an outer mode comes back too early.
TDocManager::BackupModeOverrider::BackupModeOverrider(int mode) : Previous(kAutomaticBackup) {
  if (TUIThreadData* const data = GetUIThreadData()) {
    Previous = data->BackupMode;
    data->BackupMode = mode;
  }
}

TDocManager::BackupModeOverrider::~BackupModeOverrider() {
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->BackupMode = Previous;
  }
}

// The language and the cursor choice belong to the thread, not to this object. On a thread without
// a user-interface record, reading gives 0 or false and setting does nothing.
int TDocManager::GetLanguage() {
  TUIThreadData const* const data = GetUIThreadData();
  return data ? data->LanguageId : 0;
}

void TDocManager::SetLanguage(int language) {
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->LanguageId = language;
  }
}

bool TDocManager::UseColorCursors() {
  TUIThreadData const* const data = GetUIThreadData();
  return data && data->UseColorCursors;
}

void TDocManager::UseColorCursors(bool use) {
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->UseColorCursors = use;
  }
}

// The splash window of the start: the bitmap SplashDib of the current
// resource module, for at least MinSplashTime.
void TDocManager::ShowSplash() {
  TControlsThreadState* const data = GetControlsThreadState();
  // A thread shows one splash window at most; a second request leaves the first in place.
  if (data == nullptr || data->Splash != nullptr) {
    return;
  }
  data->Splash = new SplashWindow(GetMainWindow(), SplashDib, false);
}

void TDocManager::EndSplash(bool wait) {
  TControlsThreadState* const data = GetControlsThreadState();
  if (data == nullptr || data->Splash == nullptr) {
    return;
  }
  SplashWindow* const splash = data->Splash;
  // The slot is emptied before End runs, so the thread's record does not keep a pointer to a
  // deleted window and a later EndSplash, such as the destructor's, finds nothing to do.
  data->Splash = nullptr;
  // End deletes the window.
  splash->End(wait ? MinSplashTime : 0);
}

void TDocManager::HideSplashWindow() {
  EndSplash(false);
}

// Returning true swallows the message. The steps run in order: the window is told of user
// activity, a running operation blocks input, a right press raises its MDI child, a press
// elsewhere closes popups, and keys go to OnKey; whatever is left goes to the base.
bool TDocManager::ProcessAppMsg(MSG& msg) {
  TUIThreadData* const data = GetUIThreadData();
  if (IsUserEventMessage(msg.message)) {
    // This comes before the blocking below, so windows hear of user activity even when the message
    // itself is then swallowed.
    if (TWindow* const window = GetWindowPtr(msg.hwnd)) {
      window->NotifyUserEvent();
    }
  }
  if (data && data->InputBlocked && IsBlockedInput(msg.message)) {
    // A long operation runs: the frame counts as disabled. Its capture comes
    // back when something took it away.
    if (data->CaptureWindow && ::GetCapture() == nullptr) {
      if (data->CaptureWindow->GetHandle()) {
        ::SetCapture(data->CaptureWindow->GetHandle());
        ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(kProgressCursor)));
      } else {
        // The window no longer has a handle, so it is forgotten rather than given the capture
        // again.
        data->CaptureWindow = nullptr;
      }
    }
    StatusBar* const bar = StatusBar::GetProgressBar();
    // Presses are recorded only while a gauge is open; without one the input is swallowed all the
    // same.
    if (bar && bar->IsGaugeOpen()) {
      if (TGadgetsThreadState* const gadgets = GetGadgetsThreadState()) {
        RecordCancelInput(*gadgets, msg);
      }
    }
    return true;
  }
  bool const rightPress = msg.message == WM_RBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN;
  if (rightPress && Client) {
    if (TMDIChild* const active = GetMDIClient()->GetActiveMDIChild()) {
      POINT cursor{};
      ::GetCursorPos(&cursor);
      // Climbs from the window under the cursor to the MDI child that contains it and raises that
      // child if it is not the active one. The search ends at the first such child, or at the top
      // when the cursor is over none.
      for (HWND window = ::WindowFromPoint(cursor); window; window = ::GetParent(window)) {
        char name[32] = "";
        ::GetClassNameA(window, name, sizeof name);
        if (std::strcmp(name, "Qz_MdiChild") == 0) {
          if (window != active->GetHandle()) {
            ::BringWindowToTop(window);
          }
          break;
        }
      }
    }
  }
  if (IsMouseButtonPress(msg.message) && msg.hwnd != ::GetFocus()) {
    if (data && data->FocusedPopupControl) {
      if (TWindow* const parent = data->FocusedPopupControl->GetParentO()) {
        if (parent->GetHandle()) {
          ::SetFocus(parent->GetHandle());
        }
      }
      // Cleared whether or not the parent could take the focus, so the next press does not repeat
      // this.
      data->FocusedPopupControl = nullptr;
    }
    // The focus is read afresh, since the step above may have just moved it.
    HWND const focus = ::GetFocus();
    if (focus) {
      HWND combo = nullptr;
      // A list-only combo box holds the focus itself, while in an editable one its inner edit
      // field does, hence the look at the parent. A press on the editable box itself is excepted,
      // so that its own handling of the button is not disturbed.
      if (IsComboBox(focus, CBS_DROPDOWNLIST)) {
        combo = focus;
      } else if (HWND const parent = ::GetParent(focus);
                 parent && IsComboBox(parent, CBS_DROPDOWN) && parent != msg.hwnd) {
        combo = parent;
      }
      // The combo box's own list is a child of the desktop.
      bool const ownList = (::GetWindowLongPtrA(msg.hwnd, GWL_STYLE) & WS_CHILD) != 0 &&
                           ::GetParent(msg.hwnd) == ::GetDesktopWindow();
      if (combo && !ownList) {
        ::SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
      }
    }
  }
  bool const keyMessage = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN ||
                          msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
  if (keyMessage) {
    bool const pressed = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    // OnKey gets every key message first; if it answers true, neither the modifier handling nor
    // the base sees the key.
    if (OnKey(msg, pressed)) {
      return true;
    }
    int const key = static_cast<int>(msg.wParam);
    bool const modifier = key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_SPACE;
    // Releases count in any case, presses only with a repeat count of 1, so a press message that
    // stands for 3 repeats is passed over.
    if (modifier && (!pressed || LOWORD(msg.lParam) == 1)) {
      // The window is sought in order of claim: the one holding the capture for a long operation,
      // the system's capture window, and then the one under the cursor.
      TWindow* target = data ? data->CaptureWindow : nullptr;
      if (target == nullptr) {
        target = GetWindowPtr(::GetCapture());
      }
      POINT cursor{};
      ::GetCursorPos(&cursor);
      if (target == nullptr) {
        target = GetWindowPtr(::WindowFromPoint(cursor));
      }
      if (target && target->GetHandle()) {
        int const answer = target->OnModifierKey(pressed, key);
        POINT client = cursor;
        ::ScreenToClient(target->GetHandle(), &client);
        // Answer 1 sends a mouse move at the unchanged position with the present keys and buttons,
        // so the window can react as if the mouse had moved; answer 2 just has the cursor chosen
        // again. Any other answer sends nothing, and the key message goes on to the base in each
        // case.
        if (answer == 1) {
          WPARAM state = 0;
          // GetKeyState is negative while the key or button is down.
          state |= ::GetKeyState(VK_LBUTTON) < 0 ? MK_LBUTTON : 0;
          state |= ::GetKeyState(VK_RBUTTON) < 0 ? MK_RBUTTON : 0;
          state |= ::GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0;
          state |= ::GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0;
          state |= ::GetKeyState(VK_MBUTTON) < 0 ? MK_MBUTTON : 0;
          ::SendMessageA(target->GetHandle(), WM_MOUSEMOVE, state, MAKELPARAM(client.x, client.y));
        } else if (answer == 2) {
          ::SendMessageA(target->GetHandle(), WM_SETCURSOR,
                         reinterpret_cast<WPARAM>(target->GetHandle()), MAKELPARAM(HTCLIENT, 0));
        }
      }
    }
  }
  return TApplication::ProcessAppMsg(msg);
}

bool TDocManager::OnCommand(int id) {
  if (id >= kCmFirstHistoryItem && id <= kCmLastHistoryItem) {
    // A command of an older menu finds no entry and does nothing.
    if (THistoricalEntry const* const entry = FileHistorian.FindItemFromCommand(id)) {
      // The text is copied before the document is opened, so the open does not depend on an entry
      // of a history that may change meanwhile.
      TString<char> const file = entry->FileText;
      if (TDocTemplate* const kind = FindTemplate(entry->TemplateId.c_str())) {
        OpenMultiFileDocument(*kind, file.to_wstr(), nullptr, true, true, nullptr);
      }
    }
    // Every id in the range counts as handled, even when the entry or its template is not found.
    return true;
  }
  return TApplication::OnCommand(id);
}

bool TDocManager::OnCommandEnable(TCommandEnabler& enabler) {
  int const id = static_cast<int>(enabler.GetId());
  if (id >= kCmFirstHistoryItem && id <= kCmLastHistoryItem) {
    enabler.Enable(true);
    enabler.SetHandled();
    return true;
  }
  return TApplication::OnCommandEnable(enabler);
}

void TDocManager::CmDocInfo() {
  TDocument* const document = FindActiveDocument();
  // The conditions are tested here again because CeDocInfo looks at FocusedDocument while this
  // command looks up the active document, and the two need not be the same.
  if (document && document->GetTemplate().HasFlag(TDocTemplateData::HasInfo)) {
    // The information is names, paths and figures, never markup.
    Uvelle::ShowMessageBox(NeutralizeMarkup(document->GetInfo(0).c_str()).c_str(), GetName(),
                           MB_OK | MB_ICONINFORMATION);
  }
}

void TDocManager::CeDocInfo(TCommandEnabler& enabler) {
  enabler.Enable(FocusedDocument &&
                 FocusedDocument->GetTemplate().HasFlag(TDocTemplateData::HasInfo));
}

void TDocManager::CmAddFavourite() {
  TDocument* const document = FindActiveDocument();
  if (document == nullptr || document->GetTemplate().HasFlag(TDocTemplateData::FileLess)) {
    return;
  }
  // A document made of several files becomes one favourite: its names are joined by tabs and
  // stored with the template's name.
  FileHistorian.AddFavouriteFile(document->GetFileNamesAsOneString("\t"),
                                 document->GetTemplate().Name);
}

void TDocManager::CmValidateFavourite() {
  FileHistorian.ValidateFavouriteFiles();
}

void TDocManager::CmClearFavourite() {
  FileHistorian.ClearFavouriteFiles();
}

void TDocManager::CeAddFavouriteFile(TCommandEnabler& enabler) {
  TDocument* const document = FindActiveDocument();
  // Three conditions must hold together: the template lives by views, it has files, and the
  // untitled index is below 1. An index of 0 allows the command, an index of 1 disables it.
  enabler.Enable(document && document->GetTemplate().HasFlag(TDocTemplateData::LivesByViews) &&
                 !document->GetTemplate().HasFlag(TDocTemplateData::FileLess) &&
                 document->GetUntitledIndex() < 1);
}

void TDocManager::CeExistFavouriteFiles(TCommandEnabler& enabler) {
  enabler.Enable(FileHistorian.GetNumFavouriteFiles() > 0);
}
