/*
 * Ties the program's life together from a single application object: it creates the MDI client and
 * the frame, moves settings between the configuration and memory, answers messages posted to the
 * application and takes the program down step by step at the close. Settings live in the one
 * object that ProgramPreferences returns; LoadPref fills it and SavePref writes it back. The frame
 * pointer is set in InitMainWindow and cleared in NotifyNoMoreFrame, so code that calls through it
 * tests it first. Pointers that arrive as message values are looked up in a list before they are
 * followed.
 */
#include "program/shell/app/WaveApp.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TAutoConfig.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/sync/MessageAddresses.h"
#include "foundation/sync/TVitalInterThreadMessage.h"
#include "foundation/text/StringUtilities.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/dialogs/ChooserSettings.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/docview/TDocument.h"
#include "framework/graphics/TColor.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/WaveOptions.h"
#include "program/audio/document/WaveRender.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileFormat.h"
#include "program/audio/format/TAudioFileWriter.h"
#include "program/audio/format/TAudioObject.h"
#include "program/audio/processing/ProcessorRegistry.h"
#include "program/audio/views/LevelDialUnit.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/ViewServices.h"
#include "program/label/CdDescription.h"
#include "program/shell/AboutBox.h"
#include "program/shell/BackgroundTasks.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/ProgramGlobals.h"
#include "program/shell/TaskWindow.h"
#include "program/shell/TipOfTheDay.h"
#include "program/shell/app/AppIds.h"
#include "program/shell/app/AppShortcuts.h"
#include "program/shell/app/ProgramStartup.h"
#include "program/shell/app/SaveAllDialog.h"
#include "program/shell/app/WFrameWindow.h"
#include "program/shell/app/WaveMDIClient.h"

#include <mmsystem.h>

#include <cstring>

// Set by the constructor and cleared by the destructor, so it is null before and after the
// application object's life; FindOpenDocument tests it for that reason.
WaveApp* TheWaveApp = nullptr;

namespace {

constexpr int kSplashBitmapId = 255;
constexpr unsigned long kMinSplashTime = 1000;
constexpr int kAboutValue = 3;
constexpr int kPopupContextHelpId = 1866;
constexpr int kTrialText = 353;
constexpr int kSharingViolationText = 2373;
constexpr int kDiskFullText = 2374;

TString<char> SettingsFileName() {
  return TString<char>(TFileName::RootSuffixExt("system\\main", "_kv", "set").to_astr());
}

// The tints are read byte by byte; each byte defaults to its current value.
COLORREF ReadTint(TConfig& config, char const* name, COLORREF current) {
  // The section is entered and left again here, so the caller's position in the configuration is
  // unchanged.
  config.MoveDown(name);
  int const red = config.GetValue(static_cast<int>(GetRValue(current)), "red");
  int const green = config.GetValue(static_cast<int>(GetGValue(current)), "green");
  int const blue = config.GetValue(static_cast<int>(GetBValue(current)), "blue");
  config.MoveUp();
  // Only the low eight bits of a stored number count: 300 becomes 44 and -1 becomes 255, so an
  // out-of-range entry cannot spill into a neighbouring colour byte.
  return RGB(red & 0xFF, green & 0xFF, blue & 0xFF);
}

void WriteTint(TConfig& config, char const* name, COLORREF tint) {
  config.MoveDown(name);
  config.SetValue(static_cast<int>(GetRValue(tint)), "red");
  config.SetValue(static_cast<int>(GetGValue(tint)), "green");
  config.SetValue(static_cast<int>(GetBValue(tint)), "blue");
  config.MoveUp();
}

// LoadPref and SavePref both take the counter's key from here; a change made in only one of them
// would start the counter again from 0. Each equals sign becomes an underscore, so the key holds
// none.
TString<char> RunCounterKey() {
  TString<char> key(kRunCounterKey);
  for (int i = 0; i < static_cast<int>(key.GetLength()); ++i) {
    if (key[i] == '=') {
      key[i] = '_';
    }
  }
  return key;
}

// Finds a document of the open list from an outsider's pointer and identity:
// the pointer is only compared, never followed, until it is found.
TDocument* FindOpenDocument(WPARAM pointer, LPARAM identity, bool notCondemned) {
  if (TheWaveApp == nullptr || identity == 0) {
    return nullptr;
  }
  // The outside value is compared as a number with the address of each open document. A stale or
  // invented pointer matches nothing, and the walk ends with null.
  for (TDocument* doc = TheWaveApp->FindFirstDoc(); doc; doc = TheWaveApp->FindNextDoc(doc)) {
    if (reinterpret_cast<WPARAM>(doc) == pointer) {
      // A matching address is not enough, since a new document can occupy the memory of a deleted
      // one. The identity must also pass the manager's check, and the pointer handed back is the
      // one from the list.
      TDocumentID const id(doc, static_cast<std::int32_t>(identity));
      return TheWaveApp->IsValidDocument(id, notCondemned) ? doc : nullptr;
    }
  }
  return nullptr;
}

} // namespace

// The object is built at the first call, so it can be used whatever the order in which other
// globals are initialised. Callers share it by reference, and a change shows everywhere at once.
TProgramPreferences& ProgramPreferences() {
  static TProgramPreferences preferences;
  return preferences;
}

DEFINE_RESPONSE_TABLE1(WaveApp, TDocManager)
EV_MESSAGE(kMsgVitalInterThread, EvVitalInterThreadMessage, U_WPARAM_LPARAM),
    EV_MESSAGE(kMsgOutsideCommand, EvOutsideCommand, U_WPARAM_LPARAM),
    EV_COMMAND(kCmTrialMessage, CmTrialMessage), EV_COMMAND(kCmTipOfTheDayAtStart, CmTipOfTheDay),
    EV_MESSAGE(kMsgSetDocumentCursor, EvSetDocumentCursor, U_WPARAM_LPARAM),
    EV_MESSAGE(kMsgDeleteDocument, EvDeleteDocument, U_WPARAM_LPARAM),
    EV_MESSAGE(kMsgFlexMessage, EvFlexMessage, U_WPARAM_LPARAM), END_RESPONSE_TABLE;

WaveApp::WaveApp(bool)
    : TDocManager(kProgramName, SettingsFileName().c_str(), false, kSplashBitmapId, kMinSplashTime,
                  kAboutValue, false) {
  TheWaveApp = this;
}

WaveApp::~WaveApp() {
  Keywords.DeleteAll();
  if (TheWaveApp == this) {
    TheWaveApp = nullptr;
  }
}

// Asks about unsaved documents first and lets the base decide only when that dialog agrees. A
// false result from any of the three stages keeps the program open.
bool WaveApp::CanClose() {
  // While the start runs the close waits for its end: no question yet.
  if (DeferCloseWhileStarting()) {
    return false;
  }
  // True only while the dialog runs; it is reset before the answer is examined, so a cancelled
  // close does not leave it on.
  SavingBeforeQuitting = true;
  bool const goOn = RunSaveAllDialog(Frame, true);
  SavingBeforeQuitting = false;
  if (!goOn) {
    return false;
  }
  // Set before the base call, so that code reached from there can see that the questions have
  // already been put.
  DocumentsAsked = true;
  // The base may still refuse: the documents must then be asked again at
  // the next close.
  bool const closing = TDocManager::CanClose();
  DocumentsAsked = closing;
  return closing;
}

// The input is noted before the base sees the message, so messages that the base consumes are
// counted too.
bool WaveApp::ProcessAppMsg(MSG& msg) {
  NoteUserInput(msg.message);
  return TDocManager::ProcessAppMsg(msg);
}

void WaveApp::InitMainWindow() {
  // The client comes first because the frame's constructor takes it by reference.
  Client = new WaveMDIClient(true);
  SetMDIClient(Client);
  char title[1000];
  std::strncpy(title, kProgramName, sizeof title - 1);
  // strncpy writes no terminator when the source fills the space it is given, so the last byte is
  // set by hand: at most 999 characters and the zero.
  title[sizeof title - 1] = 0;
  Frame = new WFrameWindow(title, TResId(kMainMenu), *Client, true, nullptr);
  SetMainWindow(Frame);
}

void WaveApp::DeleteCondemned() {
  TDocManager::DeleteCondemned();
}

int WaveApp::SelectContextHelp(int helpId) const {
  return helpId == kPopupContextHelpId ? -1 : 0;
}

// Decides whether a rubber rectangle may begin: there must be a frame and its MouseWindow switch
// must be on. The finished rectangle goes to OnEndRubber, which opens a wave window from it.
bool WaveApp::OnStartRubber() {
  return Frame != nullptr && Frame->MouseWindow;
}

void WaveApp::OnEndRubber(TRect const& rect) {
  NewWaveWindow(rect);
}

bool WaveApp::OnKey(MSG const& msg, bool keyDown) {
  return HandleApplicationKey(msg, keyDown);
}

// Handles text passed on by another process. ExtractCdDescription returns an empty string for text
// that does not carry this program's mark, and such text is dropped before the splash window is
// touched.
void WaveApp::OnProcessExternalProcessInfo(TString<unsigned short> const& text) {
  TString<char> const description = ExtractCdDescription(TString<char>(text.to_astr()));
  if (description.IsEmpty()) {
    return;
  }
  HideSplashWindow();
  // Lets the hiding of the splash window take effect before the label is opened.
  PumpWaitingMessages();
  OpenLabelFromParameterString(TString<unsigned short>(description.c_str()));
}

void WaveApp::OnGlobalRemoteControlMessage(char const* text) {
  if (text == nullptr)
    return;
  // The callback captures nothing, so the object travels through the untyped last argument and is
  // cast back inside. The null test above must stay ahead of strlen.
  ForEachWaveOption(
      text, std::strlen(text),
      [](char const* key, char const* value, void* app) {
        static_cast<WaveApp*>(app)->OnGlobalRemoteControlOption(key, value);
      },
      this);
}

void WaveApp::OnGlobalRemoteControlOption(char const*, char const*) {}

void WaveApp::OnInitInstance() {
  TDocManager::OnInitInstance();
  // From here on vital messages for the application reach OnApplicationVitalMessage, which passes
  // the playback ones on.
  SetApplicationVitalInterThreadMessageHandler(OnApplicationVitalMessage);
  int const subType = ::GetKeyboardType(1);
  if (subType == 0x0D01 || subType == 0x0D04) {
    UseJapaneseShortcuts(true);
  }
  RegisterBuiltinProcessors();
  BuildKnownExtensions();
  SetWriterResultHandler(&HandleProcessedWaveMessage);
}

// The order matters: playback is cancelled first, then the windows close, then the data and tasks
// that they may use are released, and the closed flag is raised last.
void WaveApp::OnCloseInstance() {
  CancelPlaybackRequest();
  // Hidden before the documents close, so their windows vanish out of sight. The handle is tested
  // as well as the pointer, because the object can exist without a window.
  if (Frame && Frame->GetHandle()) {
    Frame->ShowWindowEx(nullptr, false);
  }
  if (Client && Client->GetHandle()) {
    Client->CloseAll();
  }
  DeleteClipboardWave();
  DeleteCondemned();
  PumpWaitingMessages();
  // The pump has just run handlers for whatever was still queued, so the clipboard wave is deleted
  // once more after it.
  DeleteClipboardWave();
  DeleteProcessorRegistry();
  EndTasks();
  TDocManager::OnCloseInstance();
  DeleteCommandThread();
  RestoreOutputVolume();
  // Relaxed order passes on the flag alone: a thread that reads true here may not conclude that it
  // also sees the other writes of the shutdown.
  ApplicationClosed.store(true, std::memory_order_relaxed);
}

// The configuration keeps a current position, so every MoveDown needs its MoveUp before the next
// section. The module loaders are called from the program's own section and must find and leave
// the position there. SavePref has to follow the same layout, or values are written where this
// method does not look.
void WaveApp::LoadPref(TConfig& config) {
  TProgramPreferences& p = ProgramPreferences();
  LoadWaveStylePresets();
  config.MoveToRoot();
  config.MoveDown(kProgramName);
  p.RunCounter = config.GetValue(0, RunCounterKey().c_str());
  config.MoveDown("Misc");
  ReadCustomColors(config);
  p.FlickerFree = config.GetValue(true, "FlickerFree");
  p.Pjq = config.GetValue(0ul, "PJQ");
  p.HalcyraKeys = config.GetValue(false, "HalcyraKeys");
  p.SaveAllShowPath = config.GetValue(false, "SaveAllShowPath");
  p.Texture = config.GetValue(true, "Texture");
  // This section lies inside "Misc", which is why two MoveUp calls follow the tints. A missing
  // entry keeps the tint that the preferences already hold.
  config.MoveDown("Background Tint");
  p.FaceTint = ReadTint(config, "main", p.FaceTint);
  p.ShadowTint = ReadTint(config, "shadow", p.ShadowTint);
  p.LightTint = ReadTint(config, "light", p.LightTint);
  config.MoveUp();
  config.MoveUp();
  config.MoveDown("MasterSection");
  p.MasterAEngine = config.GetValue(true, "AEngine");
  p.MasterAlt = config.GetValue(false, "alt");
  p.MasterX = config.GetValue(100, "X");
  p.MasterY = config.GetValue(100, "Y");
  config.MoveUp();
  LoadDoubleViewSettings(config);
  LoadWaveViewSettings(config);
  LoadTimeScaleSettings(config);
  LevelScale::LoadDialUnit(config);
  LoadWaveSettings(config);
  LoadAudioFileSettings(config);
  LoadPlayerSettings(config);
  LoadStatusWindowSettings(config);
  LoadAllRegisteredConfig(config, 0);
  p.MsMess = config.GetValue(false, "MS_mess");
  config.MoveToRoot();
  TDocManager::LoadPref(config);
  // The counter is tested before it is raised: stored values 0, 1 and 2 bring the check, and 3 no
  // longer does. The raised value reaches the configuration only through SavePref.
  if (p.RunCounter <= 2) {
    WarnIfDebugRuntimeLoaded();
  }
  ++p.RunCounter;
  // Zero stands for "no tint", and one zero among the three leaves all system colours alone. Pure
  // black is also 0, so a black shadow tint turns the whole set off.
  if (p.FaceTint != 0 && p.ShadowTint != 0 && p.LightTint != 0) {
    SetSystemColor(COLOR_BTNFACE, p.FaceTint);
    SetSystemColor(COLOR_3DLIGHT, p.FaceTint);
    SetSystemColor(COLOR_BTNSHADOW, p.ShadowTint);
    SetSystemColor(COLOR_BTNHIGHLIGHT, p.LightTint);
  }
  SetBackgroundTextures(false);
}

// The run counter and "MS_mess" are written at every save; everything between them depends on the
// automatic saving of preferences.
void WaveApp::SavePref(TConfig& config) {
  TProgramPreferences const& p = ProgramPreferences();
  config.MoveToRoot();
  config.MoveDown(kProgramName);
  config.SetValue(p.RunCounter, RunCounterKey().c_str());
  if (IsAutoSavePref()) {
    config.MoveDown("Misc");
    WriteCustomColors(config);
    config.SetValue(p.FlickerFree, "FlickerFree");
    config.SetValue(p.Pjq, "PJQ");
    config.SetValue(p.HalcyraKeys, "HalcyraKeys");
    config.SetValue(p.SaveAllShowPath, "SaveAllShowPath");
    config.SetValue(p.Texture, "Texture");
    config.MoveDown("Background Tint");
    WriteTint(config, "main", p.FaceTint);
    WriteTint(config, "shadow", p.ShadowTint);
    WriteTint(config, "light", p.LightTint);
    config.MoveUp();
    config.MoveUp();
    config.MoveDown("MasterSection");
    config.SetValue(p.MasterAEngine, "AEngine");
    config.SetValue(p.MasterAlt, "alt");
    config.SetValue(p.MasterX, "X");
    config.SetValue(p.MasterY, "Y");
    config.MoveUp();
    config.MoveDown("FileCache");
    config.MoveUp();
    SaveDoubleViewSettings(config);
    SaveWaveViewSettings(config);
    SaveTimeScaleSettings(config);
    LevelScale::SaveDialUnit(config);
    SaveWaveSettings(config);
    SaveAudioFileSettings(config);
    SavePlayerSettings(config);
    SaveStatusWindowSettings(config);
    SaveAllRegisteredConfig(config, 0, 0);
  }
  // Written in the program's section whether or not the block above ran, because the block leaves
  // the position where it found it.
  config.SetValue(p.MsMess, "MS_mess");
  config.MoveToRoot();
  TDocManager::SavePref(config);
}

void WaveApp::NotifyNoMoreFrame() {
  // Cleared before the base is told, so code that the base calls already finds no frame.
  Frame = nullptr;
  TDocManager::NotifyNoMoreFrame();
}

void WaveApp::DoBeforeRestoreLayout() {
  PumpWaitingMessages();
}

// Adds an explanation to file errors before they are shown. Code 4 takes text 2373 and code 5
// takes text 2374, set in parentheses; other codes pass unchanged. The caller's exception is
// replaced through the reference and keeps its first text and its code.
void WaveApp::OnExceptionMessage(TException& exception) {
  unsigned long const code = exception.GetErrorCode();
  if (code != 4 && code != 5) {
    return;
  }
  TString<char> text("(");
  text += ProgramText(code == 4 ? kSharingViolationText : kDiskFullText);
  text += ")";
  exception = TException(exception.GetText(), text.c_str(), code);
  // The request to close the unchanged audio documents (34768) waits for
  // their template: with none it would close every unchanged label.
}

// Moves the play cursor while playback is active. The result depends on playback alone: 1 is
// returned even when there is no frame to draw in.
long WaveApp::OnMainLoopTimer(bool) {
  if (!IsPlaybackActive()) {
    return -1;
  }
  if (Frame) {
    Frame->MovePlayCursor();
  }
  return 1;
}

TFlexList<LString<char>>& WaveApp::GetKeywords() {
  if (!KeywordsRead) {
    // Set before the file is read, so a failed load warns once and later calls return the list as
    // it stands without another attempt.
    KeywordsRead = true;
    try {
      TConfig keywords("Keywords", TFileName::CreateApplicationRelative("system\\keywords.txt"),
                       false, TConfig::M_ThrowOnLoadFailure, false);
      keywords.GetAsPathList(Keywords);
    } catch (AException const& e) {
      WarnUser(e, true);
    }
  }
  return Keywords;
}

// With no frame there is nothing to redraw, so the flag is ignored and textures are switched off.
void WaveApp::SetBackgroundTextures(bool redraw) {
  if (Frame) {
    Frame->SetBackgroundTextures(redraw);
  } else {
    ApplyBackgroundTextures(false);
  }
}

LRESULT WaveApp::EvVitalInterThreadMessage(WPARAM wParam, LPARAM) {
  // The poster lists the message; any other value is no address of ours.
  if (TakeMessageAddress(static_cast<std::uintptr_t>(wParam))) {
    HandleVitalInterThreadMessage(reinterpret_cast<TVitalInterThreadMessage*>(wParam));
  }
  return 0;
}

LRESULT WaveApp::EvOutsideCommand(WPARAM command, LPARAM) {
  // Outsiders may ask for a command only of a window of this process in
  // front: a command posted to another program's window would be ours to
  // answer for.
  HWND const foreground = ::GetForegroundWindow();
  DWORD process = 0;
  if (foreground) {
    ::GetWindowThreadProcessId(foreground, &process);
  }
  if (foreground && process == ::GetCurrentProcessId()) {
    ::PostMessageA(foreground, WM_COMMAND, command, 0);
  }
  return 1;
}

LRESULT WaveApp::EvSetDocumentCursor(WPARAM document, LPARAM position) {
  TDocument* const doc = FindOpenDocument(document, -1, true);
  (void)doc;
  (void)position;
  // The audio documents are not yet documents of the manager: nothing of
  // theirs can be found, so an outsider's value does nothing.
  return 0;
}

LRESULT WaveApp::EvDeleteDocument(WPARAM document, LPARAM identity) {
  if (TDocument* const doc = FindOpenDocument(document, identity, false)) {
    doc->Delete();
  }
  // Runs even when no document was found. The posted command gives a message loop that is waiting
  // for input something to wake up for during the quit.
  if (NowQuitting()) {
    ::PostThreadMessageA(GetThreadId(), WM_COMMAND, 0, 0);
  }
  return 0;
}

LRESULT WaveApp::EvFlexMessage(WPARAM, LPARAM message) {
  // Only the command threads of this process post it, with their own
  // message, whose function they set and which they list until they have its
  // result; a value that is not listed is another program's.
  if (!TakeMessageAddress(static_cast<std::uintptr_t>(message))) {
    return 0;
  }
  auto* const flex = reinterpret_cast<TMessOnGenericProc*>(message);
  // The function runs here, on the thread that handles the message, and its result is stored in
  // the poster's own object. Without a function the result stays untouched, yet 1 is still
  // returned; 0 is kept for values that were not listed.
  if (flex->procedure) {
    flex->result = flex->procedure(flex->argument);
  }
  return 1;
}

void WaveApp::CmAboutDialog() {
  // The frame serves as parent only once its window exists; otherwise the box opens without one.
  RunAboutBox(Frame && Frame->GetHandle() ? Frame : nullptr);
}

void WaveApp::CmTrialMessage() {
  // There is no owner window to disable, so MB_TASKMODAL is what blocks the thread's top-level
  // windows until the box is answered.
  UvelleMessageBox(nullptr, ProgramText(kTrialText), kProgramName,
                   MB_OK | MB_TOPMOST | MB_SETFOREGROUND | MB_TASKMODAL);
}

void WaveApp::CmTipOfTheDay() {
  OnTipOfTheDayCommand(GetTips(), __argc, Frame ? Frame->GetHandle() : nullptr,
                       [this] { ShowManagerTips(*this, Client); });
}

// Returns false for codes that are not handled here, so the caller can tell them from the two
// playback messages.
bool OnApplicationVitalMessage(TVitalInterThreadMessage* message) {
  switch (message->GetMessageCode()) {
  case kMessStopPlayback:
  case kMessFlushPlayback:
    return HandlePlaybackVitalMessage(message);
  default:
    return false;
  }
}

// Expects a first line of the form "__id__=" followed by the program's name, then the description
// itself. Any other text gives an empty string, which the caller takes as "not for us".
TString<char> ExtractCdDescription(TString<char> const& text) {
  TArray<TString<char>> lines;
  TextToStringArray(text, lines, true, false);
  // The mark alone is not enough: at least one line of description must follow it.
  if (lines.GetNumBusySlots() < 2) {
    return TString<char>();
  }
  TArray<TString<char>> parts;
  ExplodeString(parts, lines[0].c_str(), "=", true, false);
  // The count is checked first, so parts[1] is read only when it exists. Both comparisons are
  // exact, including upper and lower case.
  if (parts.GetNumBusySlots() != 2 || std::strcmp(parts[0].c_str(), "__id__") != 0 ||
      std::strcmp(parts[1].c_str(), kProgramName) != 0) {
    return TString<char>();
  }
  TArray<TString<char>> rest;
  // Starts at 1 to drop the mark: of three lines, those at 1 and 2 are joined again.
  for (int i = 1; i < lines.GetNumBusySlots(); ++i) {
    rest.Add(lines[i]);
  }
  return StringArrayToText(rest, nullptr, true);
}
