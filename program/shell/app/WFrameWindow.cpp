/*
 * Runs the program's main frame: its tool bar commands, menus, hints, status bar, stored layout
 * and the display of playback. One timer blinks the caret of the active audio object and moves the
 * play cursor, while OnIdle hides that cursor after playback has ended; both share the file's
 * static object pointers and blink phase. SetupWindow registers the window with playback and the
 * play tool, and CleanupWindow withdraws it. LoadPref creates the docking set-up that SavePref
 * later writes and deletes. The display notifier at the end has its own timer and sends periodic
 * notifications on numbered channels.
 */
#include "program/shell/app/WFrameWindow.h"

#include "foundation/persistence/TConfig.h"
#include "foundation/sync/MessageAddresses.h"
#include "foundation/sync/TVitalInterThreadMessage.h"
#include "foundation/system/TSystem.h"
#include "framework/base/WindowEnums.h"
#include "framework/docview/TDocManager.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/gadgets/TGadgetWindow.h"
#include "framework/graphics/TFont.h"
#include "framework/mdi/TMDIClient.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/shell/MDIChild.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/TMenuDescr.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/format/TAudioObject.h"
#include "program/audio/views/TRewindButton.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WavePaneGesture.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/app/AppIds.h"
#include "program/shell/app/IvraDriver.h"
#include "program/shell/app/ProgramStartup.h"
#include "program/shell/app/WaveApp.h"
#include "program/shell/app/WaveStatusBar.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// Set by the frame's constructor and cleared by its destructor; TickTheFrame tests it before use.
WFrameWindow* TheFrame = nullptr;
// Follows the play gadget through GadgetNotification and is null while no such gadget exists.
TButtonGadget* PlayButton = nullptr;
std::atomic<bool> PlaybackRan{false};
std::int64_t LastPlayPosition = 0;
// While set, EvTimer stops before the caret, the status bar position and the play cursor are
// updated.
bool HoldDisplayUpdates = false;
// EvTimer sets this back to 0 once neither the left nor the right mouse button is down.
int MouseDragValue = 0;

namespace {

// TickTheFrame sends this same number, so its message passes the test in EvTimer like a real timer
// tick.
constexpr UINT_PTR kBlinkTimer = 1;
constexpr UINT kBlinkPeriod = 700;
constexpr int kUndoText = 408;
constexpr int kRedoText = 409;
constexpr int kCutNameText = 1797;
constexpr int kCtrlText = 977;
constexpr int kShiftText = 1591;
constexpr int kStandardBarTitle = 450;
constexpr std::size_t kMaxUndoName = 60;
constexpr int kButtonSize = 2;
constexpr char kFrameSection[] = "Frame Window";
constexpr char kDockingLayoutFormat[] = "/GUI/DockingLayout/%s";

// The object whose caret the timer blinked last, kept so that its caret can be hidden when another
// object becomes active.
TAudioObject* g_blinkedObject = nullptr;

// The wave panes' play tool runs the timer once at its press.
void TickTheFrame() {
  // SendMessage returns after EvTimer has run, so the caller finds the display already updated.
  if (TheFrame != nullptr && TheFrame->GetHandle())
    ::SendMessageA(TheFrame->GetHandle(), WM_TIMER, kBlinkTimer, 0);
}
// Swaps between 1 and 0 with each blink.
int g_blinkPhase = 0;
// The object on which MovePlayCursor last showed a position. OnIdle uses it to hide that position
// and then sets it to null.
TAudioObject* g_playCursorObject = nullptr;
// The document of that object: it may close before the position is hidden.
TDocumentID g_playCursorDocument;

// The play-mode, sub-mode and switch menus of their gadgets.
TSpeedMenuGerm const kPlayModeGerms[] = {
    {kCmPlayMode1, ProgramTextSlot(736), nullptr, 0, 8, nullptr, nullptr},
    {kCmPlayMode2, ProgramTextSlot(737), nullptr, 0, 0, nullptr, nullptr},
    {kCmPlayMode3, ProgramTextSlot(738), nullptr, 0, 0, nullptr, nullptr},
    {kCmPlayMode4, ProgramTextSlot(739), nullptr, 0, 0, nullptr, nullptr},
    {kCmPlayMode5, ProgramTextSlot(744), nullptr, 0, 0, nullptr, nullptr},
    {0, nullptr, nullptr, 0, 0, nullptr, nullptr}};
// As in the other menu tables, a row with command 0 closes the list; it must stay last.
TSpeedMenuGerm const kSubModeGerms[] = {
    {kCmSubMode1, ProgramTextSlot(745), nullptr, 0, 8, nullptr, nullptr},
    {kCmSubMode2, ProgramTextSlot(746), nullptr, 0, 0, nullptr, nullptr},
    {kCmSubMode3, ProgramTextSlot(747), nullptr, 0, 0, nullptr, nullptr},
    {TSpeedMenuGerm::Separator, nullptr, nullptr, 0, 0, nullptr, nullptr},
    {kCmSubMode4, ProgramTextSlot(749), nullptr, 0, 0, nullptr, nullptr},
    {kCmSubMode5, ProgramTextSlot(750), nullptr, 0, 0, nullptr, nullptr},
    {0, nullptr, nullptr, 0, 0, nullptr, nullptr}};
TSpeedMenuGerm const kSwitchGerms[] = {
    {kCmPlaySwitch0, ProgramTextSlot(752), nullptr, 0, 8, nullptr, nullptr},
    {kCmPlaySwitch1, ProgramTextSlot(753), nullptr, 0, 0, nullptr, nullptr},
    {0, nullptr, nullptr, 0, 0, nullptr, nullptr}};

// The menus' items are plain commands: the menu itself does nothing more.
bool PlainMenuCallback(LONG_PTR, int, EMenuOpcode, void*, TSpeedMenuEnabler*, TSpeedMenu*) {
  return false;
}

// Called through the address stored by Rewind, so its parameters must keep the form the factory
// call expects. A null bitmap gives resource 0 and pattern 0.
TGadget* CreateRewindGadget(int id, int, TPublicBitmap const* bitmap, int buttonSize) {
  TBitmapPattern const pattern{TResId(bitmap ? bitmap->ResId : 0),
                               static_cast<std::uint8_t>(bitmap ? bitmap->Pattern : 0)};
  auto* const button = new TRewindButton(pattern, id);
  // The bar gives its plain buttons these borders; a factory's gadget gets
  // them from the factory.
  TGadget::TBorders borders;
  // A border is one byte wide; without the limits a size of 300 would wrap round to 44.
  borders.Left = borders.Right = borders.Top = borders.Bottom =
      static_cast<std::uint8_t>(std::max(0, std::min(255, buttonSize)));
  button->SetBorders(borders, false);
  return button;
}

TPublicCommandId Button(int type, int id, int alt, int glyph, int pattern) {
  return {TPublicCommandId::Button, type, 0, id, alt, 0, {glyph, pattern}, 0};
}

// The callback and the menu table travel as plain integers, so the compiler no longer checks their
// types. The table must outlive the record, which the static tables above do.
TPublicCommandId Menu(int id, TSpeedMenuGerm const* germs, int glyph) {
  return {TPublicCommandId::MenuButton,
          reinterpret_cast<INT_PTR>(&PlainMenuCallback),
          reinterpret_cast<INT_PTR>(germs),
          id,
          0,
          0,
          {glyph, 0},
          0};
}

TPublicCommandId Rewind(int id, int glyph) {
  return {TPublicCommandId::Factory,
          reinterpret_cast<INT_PTR>(&CreateRewindGadget),
          0,
          id,
          0,
          0,
          {glyph, 91},
          0};
}

// Rows with -1 stand between the groups of commands, and the zero row closes the table.
TCommandPair const kStandardCommands[] = {{kCmNewLabel, 0},
                                          {-1, 0},
                                          {kCmOpenLabel, 0},
                                          {kCmSave, 0},
                                          {-1, 0},
                                          {kCmCut, 0},
                                          {kCmCopy, 0},
                                          {kCmPaste, 0},
                                          {-1, 0},
                                          {kCmUndo, 0},
                                          {kCmRedo, 0},
                                          {-1, 0},
                                          {kCmDelete, 0},
                                          {-1, 0},
                                          {kCmCascade, 0},
                                          {kCmTile, 0},
                                          {kCmMdiTileHoriz, 0},
                                          {kCmMinimizeAll, 0},
                                          {0, 0}};

char const* const* StandardBarTitle() {
  return ProgramTextSlot(kStandardBarTitle);
}

int GadgetNotification(EGadgetAction action, TGadget* gadget, int id) {
  if (id == kCmPlay) {
    if (action == GadgetCreated) {
      PlayButton = dynamic_cast<TButtonGadget*>(gadget);
    } else if (action == GadgetRemoved && gadget == PlayButton) {
      PlayButton = nullptr;
    }
  }
  return 0;
}

TConfig ToolBarSettings(bool save) {
  return TConfig("ToolBars", TFileName::CreateApplicationRelative("system\\ToolBars", "_kv", "set"),
                 save, TConfig::M_None, false);
}

// Gives "/GUI/DockingLayout/Default". Callers move to the root first and then skip the leading
// slash with + 1.
TString<char> DockingGroup() {
  char group[64];
  std::snprintf(group, sizeof group, kDockingLayoutFormat, "Default");
  return TString<char>(group);
}

BOOL CALLBACK FirstWindowOfThread(HWND window, LPARAM found) {
  *reinterpret_cast<HWND*>(found) = window;
  // FALSE ends the enumeration at the first window. If the thread has none, the caller's handle
  // keeps its starting value of null.
  return FALSE;
}

// The frame's hint mode handed to the tool bars of the thread's windows
// (docked, floating and in the document windows), made since the last idle
// or switched since.
struct THintModeVisit {
  WFrameWindow* Frame;
  int Mode;
};

BOOL CALLBACK ApplyHintMode(HWND window, LPARAM data) {
  auto const& visit = *reinterpret_cast<THintModeVisit const*>(data);
  // Windows that are not tool bars, or are unknown to the framework, give null here and are passed
  // over.
  if (auto* const bar = dynamic_cast<TGadgetWindow*>(visit.Frame->GetWindowPtr(window))) {
    // This runs at each idle, so a bar is touched only when its mode really differs.
    if (bar->GetHintMode() != visit.Mode) {
      bar->SetHintMode(static_cast<TGadgetWindow::THintMode>(visit.Mode));
    }
  }
  return TRUE;
}

BOOL CALLBACK ApplyHintModeBelow(HWND window, LPARAM data) {
  // EnumThreadWindows reports top-level windows only. The window itself is handled here, which
  // reaches floating bars, and the next call reaches everything nested below it.
  ApplyHintMode(window, data);
  ::EnumChildWindows(window, &ApplyHintMode, data);
  return TRUE;
}

// The command's string in the language's resource library: hint, line feed,
// tip; empty when there is none.
std::string CommandHint(unsigned id) {
  // String resource numbers have 16 bits, so 0 and anything above 0xFFFF are refused before
  // loading. A missing library gives the same empty answer as a missing string.
  TModule* const resources = GetLocalizedRsc();
  char text[512] = {};
  if (id == 0 || id > 0xFFFF || resources == nullptr || resources->GetHandle() == nullptr ||
      resources->LoadStringA(id, text, sizeof text) <= 0) {
    return std::string();
  }
  return text;
}

void AppendUndoName(TString<char>& text, char const* name) {
  if (name == nullptr || *name == 0) {
    return;
  }
  text += " ";
  // Long names are cut to keep the menu narrow: of 75 characters the first 60 stay, followed by
  // the text for cut names. An empty name adds nothing, not even the space.
  if (std::strlen(name) > kMaxUndoName) {
    text += std::string(name, kMaxUndoName).c_str();
    text += ProgramText(kCutNameText);
  } else {
    text += name;
  }
}

} // namespace

// The commands handed to the docking set-up in LoadPref. The eight zoom memories use consecutive
// commands and glyphs: memory 0 has glyph 72, memory 7 has glyph 79. The array's length must agree
// with kPublicCommandCount, which is passed along with it.
TPublicCommandId PublicCommands[kPublicCommandCount] = {
    Button(0, kCmNewLabel, kCmNewAudioDialog, 22031, 0),
    Button(0, kCmOpenLabel, kCmNothing, 23002, 0),
    Button(0, kCmSave, 0, 23007, 0),
    Button(0, kCmCut, 0, 23005, 0),
    Button(0, kCmCopy, 0, 246, 0),
    Button(0, kCmPaste, 0, 23006, 0),
    Button(0, kCmUndo, 0, 23004, 0),
    Button(0, kCmRedo, 0, 23000, 0),
    Button(0, kCmDelete, 0, 23003, 0),
    Button(0, kCmCascade, 0, 23008, 0),
    Button(0, kCmTile, 0, 23009, 0),
    Button(0, kCmMdiTileHoriz, 0, 23010, 0),
    Button(0, kCmMinimizeAll, 0, 23001, 0),
    Button(0, kCmShowStandardBar, 0, 128, 0),
    Button(0, kCmToggleSnap, 0, 125, 0),
    Button(0, kCmFirstZoomMemory, 0, 72, 0),
    Button(0, kCmFirstZoomMemory + 1, 0, 73, 0),
    Button(0, kCmFirstZoomMemory + 2, 0, 74, 0),
    Button(0, kCmFirstZoomMemory + 3, 0, 75, 0),
    Button(0, kCmFirstZoomMemory + 4, 0, 76, 0),
    Button(0, kCmFirstZoomMemory + 5, 0, 77, 0),
    Button(0, kCmFirstZoomMemory + 6, 0, 78, 0),
    Button(0, kCmFirstZoomMemory + 7, 0, 79, 0),
    Button(2, kCmToolSelect, 0, 106, 0),
    Button(2, kCmToolPlay, 0, 108, 0),
    Button(2, kCmToolZoom, 0, 111, 0),
    Button(2, kCmToolNudgeLeft, 0, 104, 0),
    Button(2, kCmToolNudgeRight, 0, 105, 0),
    Menu(kCmPlayModeMenu, kPlayModeGerms, 131),
    Menu(kCmPlaySwitchMenu, kSwitchGerms, 139),
    Menu(kCmSubModeMenu, kSubModeGerms, 142),
    Button(3, kCmToggleLoop, 0, 102, 91),
    Button(3, kCmPlaybackRan, 0, 273, 0),
    Button(0, kCmToStart, 0, 112, 91),
    Rewind(kCmRewind, 92),
    Rewind(kCmFastForward, 93),
    Button(0, kCmToEnd, 0, 113, 91),
    Button(0, kCmStop, 0, 90, 91),
    Button(0, kCmPlay, 0, 88, 91),
    Button(0, kCmPause, 0, 91, 91)};

TSpeedBarPresetMemento const StandardCommandsPreset = {kStandardCommandsBar, StandardBarTitle(),
                                                       PosTop, kButtonSize, kStandardCommands};

// Passed one by one to the menu description in the constructor, so the position of each number
// matters.
int const kMainMenuGroups[8] = {1, 0, 1, 0, 0, 1, 1, 1};

// Joins the localized parts into a menu text. Windows sets what follows the tab in the shortcut
// column: undo ends in Ctrl+Z and redo in Ctrl+Shift+Z, with the key names taken from the
// program's texts.
TString<char> BuildUndoMenuText(bool redo, char const* name) {
  TString<char> text(ProgramText(redo ? kRedoText : kUndoText));
  AppendUndoName(text, name);
  text += "\t";
  text += ProgramText(kCtrlText);
  if (redo) {
    text += "+";
    text += ProgramText(kShiftText);
  }
  text += "+Z";
  return text;
}

TString<char> WFrameWindow::OnHintMessage(int id) {
  TString<char> text = FrameWindow::OnHintMessage(id);
  // The framework's own text wins. The string resource is asked only when that is empty, and the
  // part before the line feed is used: "Save the label\nSave" gives "Save the label".
  if (!text.IsEmpty() || id <= 0) {
    return text;
  }
  std::string const hint = CommandHint(static_cast<unsigned>(id));
  return TString<char>(hint.substr(0, hint.find('\n')).c_str());
}

int WFrameWindow::GetHintText(unsigned id, char* buffer, int length, THintText kind) {
  int const copied = FrameWindow::GetHintText(id, buffer, length, kind);
  // Only tooltips fall back to the string resource, and only with a usable buffer; in other cases
  // the base answer stands.
  if (copied > 0 || kind != HintTooltip || buffer == nullptr || length <= 0) {
    return copied;
  }
  std::string const hint = CommandHint(id);
  std::size_t const feed = hint.find('\n');
  // The tip is what follows the line feed, or the whole string when there is none.
  std::string const tip = feed == std::string::npos ? hint : hint.substr(feed + 1);
  // One byte is kept for the closing zero: the tip "Save" in a buffer of 4 becomes "Sav" and the
  // answer is 3.
  std::size_t const size = std::min(tip.size(), static_cast<std::size_t>(length - 1));
  std::memcpy(buffer, tip.data(), size);
  buffer[size] = '\0';
  return static_cast<int>(size);
}

DEFINE_RESPONSE_TABLE1(WFrameWindow, FrameWindow)
EV_MESSAGE(WM_TIMER, EvTimer, v_U), EV_MESSAGE(WM_INITMENU, EvInitMenu, v_U),
    EV_MESSAGE(kMsgFrameNothing, EvNothing, U_WPARAM_LPARAM),
    EV_MESSAGE(WM_ACTIVATEAPP, EvActivateApp, v_B_U),
    EV_MESSAGE(WM_MOUSEWHEEL, EvMouseWheel, U_WPARAM_LPARAM),
    EV_MESSAGE(kMsgForwardedKey, EvForwardedKey, U_WPARAM_LPARAM),
    EV_MESSAGE(kMsgPlaybackStopNotice, EvPlaybackStopNotice, U_WPARAM_LPARAM),
    EV_MESSAGE(kMsgFrameVitalMessage, EvFrameVitalMessage, U_WPARAM_LPARAM), END_RESPONSE_TABLE;

WFrameWindow::WFrameWindow(char const* title, TResId menu, TMDIClient& client, bool flag,
                           TModule* module)
    : FrameWindow(title, menu, client, flag, module), TEventPublisher("AppFrame", 5, false) {
  TheFrame = this;
  // The keys of the commands that hold without a document window.
  SetAcceleratorTable(TResId(kMainMenu));
  TApplication* const app = GetApplication();
  if (app) {
    SetIcon(app, TResId(kMainIcon));
    TModule* const resources = GetLocalizedRsc();
    // The menu description is made only if the language's library really holds the main menu;
    // otherwise the frame keeps what the base constructor set up.
    if (resources && resources->GetHandle() &&
        ::FindResourceA(resources->GetHandle(), MAKEINTRESOURCEA(kMainMenu), RT_MENU)) {
      SetMenuDescr(TMenuDescr::GetInstance(*app, menu, kMainMenuGroups[0], kMainMenuGroups[1],
                                           kMainMenuGroups[2], kMainMenuGroups[3],
                                           kMainMenuGroups[4], kMainMenuGroups[5],
                                           kMainMenuGroups[6], kMainMenuGroups[7], resources));
    }
  }
}

WFrameWindow::~WFrameWindow() {
  // A newer frame may have put itself here, and its pointer must not be cleared.
  if (TheFrame == this) {
    TheFrame = nullptr;
  }
}

namespace {

// The status bar's layout kept in the frame's section ("StatusBar"/"Kind").
std::int32_t StoredStatusBarKind(TConfig& prefs) {
  // The configuration has one current key that is shared with its other users, so the place is
  // noted here and restored before returning.
  TConfigKey* const at = prefs.GetCurrentKey();
  prefs.MoveToRoot();
  int kind = WaveStatusBar::kUnchosen;
  // Both steps go down only into sections that exist; if one is missing, the kind stays unchosen.
  if (prefs.MoveDownIfExist(kFrameSection) && prefs.MoveDownIfExist("StatusBar")) {
    kind = prefs.GetValue(static_cast<int>(WaveStatusBar::kUnchosen), "Kind");
  }
  prefs.MoveTo(at);
  // A stored number other than the two known layouts is treated as unchosen, so a damaged setting
  // cannot select a layout that does not exist.
  if (kind != WaveStatusBar::kCompact && kind != WaveStatusBar::kWithModes) {
    kind = WaveStatusBar::kUnchosen;
  }
  return kind;
}

} // namespace

void WFrameWindow::BuildStatusBar() {
  // The bar is made once. It is handed to the frame before the base class builds, and a later call
  // goes straight to the base.
  if (WaveBar == nullptr) {
    TDocManager* const manager = DocManager();
    LOGFONTA face{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    // The framework has read its preferences by now (the frame's creation
    // loads them before building the bar): its choice of font is the one.
    if (GetStatusBarFont() != 0) {
      face.lfWeight = FW_BOLD;
    }
    WaveBar = new WaveStatusBar(this, TGadget::Recessed, 3, new TGadgetWindowFont(TFont(&face)),
                                nullptr, true);
    SetStatusBar(WaveBar);
    if (manager) {
      WaveBar->SetKind(StoredStatusBarKind(manager->GetPreferences()));
    }
  }
  FrameWindow::BuildStatusBar();
}

void WFrameWindow::LoadPref(TConfig& config) {
  FrameWindow::LoadPref(config);
  // The base class reads its part at each call, but the frame's own settings and the docking
  // layout are loaded only the first time.
  if (FramePrefsLoaded) {
    return;
  }
  FramePrefsLoaded = true;
  TConfigKey* const at = config.GetCurrentKey();
  config.MoveToRoot();
  config.MoveDown(kFrameSection);
  MouseWindow = config.GetValue(true, "MouseWindow");
  config.MoveTo(at);

  TDocManager* const manager = DocManager();
  // An existing docking set-up is kept and not replaced.
  if (manager == nullptr || manager->DockingSetup) {
    return;
  }
  TConfig toolbars = ToolBarSettings(false);
  manager->DockingSetup = TDockingSetupManager::Create(
      PublicCommands, kPublicCommandCount, &StandardCommandsPreset, 1, GadgetNotification);
  toolbars.MoveToRoot();
  TString<char> const group = DockingGroup();
  // Skips the slash, since the key is already at the root: the path entered is
  // "GUI/DockingLayout/Default".
  toolbars.MoveDown(group.c_str() + 1);
  manager->DockingSetup->LoadDockableLayout(toolbars, &StandardCommandsPreset, kButtonSize);
}

void WFrameWindow::SavePref(TConfig& config) {
  TDocManager* const manager = DocManager();
  // Without automatic saving neither the settings nor the tool bar layout is written here.
  if (manager == nullptr || !manager->IsAutoSavePref()) {
    return;
  }
  TConfigKey* const at = config.GetCurrentKey();
  config.MoveToRoot();
  config.MoveDown(kFrameSection);
  config.SetValue(MouseWindow, "MouseWindow");
  // An unchosen layout is not written. The key path is the one StoredStatusBarKind reads.
  if (WaveBar != nullptr && WaveBar->Kind != WaveStatusBar::kUnchosen) {
    config.MoveDown("StatusBar");
    config.SetValue(static_cast<int>(WaveBar->Kind), "Kind");
  }
  config.MoveTo(at);
  if (manager->DockingSetup) {
    TConfig toolbars = ToolBarSettings(true);
    toolbars.MoveToRoot();
    TString<char> const group = DockingGroup();
    toolbars.MoveDown(group.c_str() + 1);
    manager->DockingSetup->SaveDockableLayout(toolbars);
    delete manager->DockingSetup;
    // Cleared after the layout is written, so a second call finds no set-up and leaves the stored
    // tool bars alone.
    manager->DockingSetup = nullptr;
  }
}

void WFrameWindow::OnIdle() {
  ProcessInterthreadMessages();
  if (!IsWavePaneRedrawQueueEmpty()) {
    FlushWavePaneRedrawQueue();
  }
  TPlaybackEngine const& engine = TPlaybackEngine::Instance();
  // The cursor is hidden only when playback is really over: a pending restart would show it again,
  // and a requested stop is still being carried out.
  if (g_playCursorObject && !IsPlaybackActive() && !engine.IsRestartPending() &&
      !engine.IsStopRequested()) {
    TDocManager* const manager = DocManager();
    // An uninitialized identifier means no document was recorded for the object. Otherwise the
    // manager must still know the document before the object is touched.
    if (!g_playCursorDocument.IsInitialized() ||
        (manager != nullptr && manager->IsValidDocument(g_playCursorDocument, true))) {
      g_playCursorObject->ShowPlayPosition(-1, 0);
    }
    g_playCursorObject = nullptr;
    g_playCursorDocument.Clear();
    TPlaybackEngine::Instance().SetPolledPosition(-1);
  }
  // Sends one notification after playback has ended; clearing the flag keeps the next idle from
  // repeating it.
  if (PlaybackRan.load(std::memory_order_relaxed) && !IsPlaybackActive()) {
    GlobalNotifier().SendNotification(0, 0, 0, 0, nullptr, 0);
    PlaybackRan.store(false, std::memory_order_relaxed);
  }
  // Hint mode 2 shows a button's hint while the pointer rests on it, 1 while
  // it is pressed.
  THintModeVisit visit{this, GetHintMode() == 1 ? 1 : 2};
  ::EnumThreadWindows(::GetCurrentThreadId(), &ApplyHintModeBelow,
                      reinterpret_cast<LPARAM>(&visit));
  FrameWindow::OnIdle();
}

char const* WFrameWindow::GetClassName() {
  return kMainWindowClass;
}

LRESULT WFrameWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Registered once and kept, as the system gives the same number for this name throughout the
  // session.
  static UINT const queryCancelAutoPlay = ::RegisterWindowMessageA("QueryCancelAutoPlay");
  // A failed registration gives 0, which is also WM_NULL; without the second test that message
  // would be answered with 1. The answer 1 tells Windows to cancel AutoPlay.
  if (msg == queryCancelAutoPlay && msg != 0) {
    return 1;
  }
  return FrameWindow::WindowProc(msg, wParam, lParam);
}

void WFrameWindow::SetupWindow() {
  FrameWindow::SetupWindow();
  if (TApplication* const app = GetApplication()) {
    // Loaded at the system's small icon size, so that Windows need not shrink the large one for
    // the caption.
    HICON const small = static_cast<HICON>(
        ::LoadImageA(app->GetHandle(), MAKEINTRESOURCEA(kMainIcon), IMAGE_ICON,
                     ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
    if (small) {
      ::SendMessageA(GetHandle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    }
  }
  // Needs the window handle, so it follows the base class's set-up. The timer ticks every 700 ms.
  TimerId = ::SetTimer(GetHandle(), kBlinkTimer, kBlinkPeriod, nullptr);
  FrameTimerHandler = &TickTheFrame;
  // Playback's stop notices and stop messages come here.
  SetPlaybackFrameWindow(GetHandle());
}

void WFrameWindow::CleanupWindow() {
  // The window and the tick handler are withdrawn only if they are still this frame's own, so that
  // a registration made by someone else survives.
  if (GetPlaybackFrameWindow() == GetHandle())
    SetPlaybackFrameWindow(nullptr);
  if (FrameTimerHandler == &TickTheFrame)
    FrameTimerHandler = nullptr;
  // Done before the base class cleans up, while the handle still names the window that owns the
  // timer.
  if (TimerId) {
    ::KillTimer(GetHandle(), kBlinkTimer);
    TimerId = 0;
  }
  FrameWindow::CleanupWindow();
}

void WFrameWindow::UpdatePlayButton() {
  // Null while no tool bar holds the play button; there is then nothing to show.
  if (PlayButton) {
    PlayButton->SetButtonState(IsPlaybackActive() ? TButtonGadget::Down : TButtonGadget::Up);
  }
}

void WFrameWindow::SetBackgroundTextures(bool redraw) {
  // Textures need both the user's preference and a display with more than 256 colours.
  ApplyBackgroundTextures(ProgramPreferences().Texture && TSystem::GetNumColors() > 256);
  if (redraw && GetHandle()) {
    ::RedrawWindow(GetHandle(), nullptr, nullptr,
                   RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
  }
}

// The three tables are read side by side: entry 1 gives the docking edge bitmap 279 at level 192.
// Switching off passes 0 for both values. A new kind needs an entry in each table and a higher
// loop limit.
void ApplyBackgroundTextures(bool on) {
  static EBackgroundBitmap const kinds[] = {BkgndShadow, BkgndDockingEdge, BkgndSlot3, BkgndSlot6,
                                            BkgndSlot7};
  static int const bitmaps[] = {275, 279, 276, 277, 280};
  static int const levels[] = {128, 192, 192, 128, 128};
  for (int i = 0; i < 5; ++i) {
    SetBackgroundBitmap(on ? bitmaps[i] : 0, kinds[i], on ? levels[i] : 0);
  }
}

void WFrameWindow::SetTabModeSixteen() {
  SetTabMode(static_cast<EAbsolutePosition>(16));
}

void WFrameWindow::MovePlayCursor() {
  TPlaybackEngine& engine = TPlaybackEngine::Instance();
  TAudioObject* const object = engine.GetAudioObject();
  // Documents go on this thread only, so the object the engine plays lives.
  if (object == nullptr || !IsPlaybackActive() || !engine.IsPlayingObject(object)) {
    return;
  }
  // Stays -1 if the engine reports no end of the range.
  std::int64_t rangeEnd = -1;
  std::int64_t const position = engine.GetPlayPosition(&rangeEnd, nullptr, false);
  engine.SetPolledPosition(position);
  object->ShowPlayPosition(position, static_cast<int>(rangeEnd));
  g_playCursorObject = object;
  // The audio object may also be a document. Its identifier is recorded so that OnIdle can check
  // for a closed document without using the object's pointer.
  if (auto const* const document = dynamic_cast<TDocument const*>(object)) {
    g_playCursorDocument.Init(document);
  }
}

void WFrameWindow::EvTimer(unsigned id) {
  if (id != kBlinkTimer) {
    return;
  }
  // Stands before the hold test, so it runs even while display updates are held back.
  EndActivationClickWhenButtonsUp();
  if (HoldDisplayUpdates) {
    return;
  }
  // GetAsyncKeyState returns a negative number while the button is down, so both results must be 0
  // or more for the drag to count as ended.
  if (MouseDragValue && ::GetAsyncKeyState(VK_LBUTTON) >= 0 &&
      ::GetAsyncKeyState(VK_RBUTTON) >= 0) {
    MouseDragValue = 0;
  }
  TAudioObject* const active = GetActiveAudioObject();
  // Without this step the caret of the object that was active before could stay visible, since
  // only the active one is blinked from here on.
  if (active != g_blinkedObject) {
    if (g_blinkedObject && !g_blinkedObject->IsTemporary()) {
      g_blinkedObject->ShowCaret(false);
    }
    g_blinkedObject = nullptr;
  }
  if (active) {
    // A playing object does not blink; if the last blink left phase 1, its caret is hidden.
    if (IsPlayingObject(active)) {
      if (g_blinkPhase) {
        active->ShowCaret(false);
      }
    } else {
      // Steps 0, 1, 0, 1: one full blink takes two ticks, about 1.4 seconds. An extra tick from
      // the play tool also swaps the phase.
      g_blinkPhase = g_blinkPhase > 0 ? g_blinkPhase - 1 : 1;
      active->NotifyViews(g_blinkPhase);
      g_blinkedObject = active;
    }
  }
  if (WaveView* const view = GetActiveWaveView()) {
    view->ShowPositionInStatusBar(-1, false);
  }
  MovePlayCursor();
}

// Runs each time a menu is about to open, so the texts are fresh when shown. ModifyMenu finds the
// items by command, in submenus too, and keeps their command numbers.
void WFrameWindow::EvInitMenu(HMENU menu) {
  // No audio document has an undo history yet: both names are empty.
  TString<char> const undo = BuildUndoMenuText(false, "");
  TString<char> const redo = BuildUndoMenuText(true, "");
  ::ModifyMenuA(menu, kCmUndo, MF_BYCOMMAND | MF_STRING, kCmUndo, undo.c_str());
  ::ModifyMenuA(menu, kCmRedo, MF_BYCOMMAND | MF_STRING, kCmRedo, redo.c_str());
}

LRESULT WFrameWindow::EvNothing(WPARAM, LPARAM) {
  return 0;
}

void WFrameWindow::EvActivateApp(bool active, HANDLE thread) {
  TDocManager* const manager = DocManager();
  if (Player().StopIfBack && !active && !(manager && manager->NowQuitting())) {
    HWND first = nullptr;
    // WM_ACTIVATEAPP passes a thread number, not a real handle, so it is turned back into a plain
    // number.
    auto const threadId = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(thread));
    ::EnumThreadWindows(threadId, FirstWindowOfThread, reinterpret_cast<LPARAM>(&first));
    DWORD process = 0;
    if (first) {
      ::GetWindowThreadProcessId(first, &process);
    }
    // Playback goes on when the newly active thread belongs to this same process. If no window of
    // that thread is found, the focus is taken to have gone to another program and playback stops.
    if (first == nullptr || process != ::GetCurrentProcessId()) {
      if (UseIvraDriver()) {
        EndIvraDriver(true, 0);
      } else {
        StopPlayback();
      }
    }
  }
  FrameWindow::EvActivateApp(active, thread);
}

LRESULT WFrameWindow::EvMouseWheel(WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  (void)lParam;
  return DefaultProcessing();
}

LRESULT WFrameWindow::EvForwardedKey(WPARAM keyDown, LPARAM message) {
  TDocManager* const manager = DocManager();
  MSG key{};
  // Only a key this process's own threads forward; any other value is
  // another program's, and no address.
  if (manager == nullptr ||
      !CopyFromListedAddress(static_cast<std::uintptr_t>(message), &key, sizeof key)) {
    return 0;
  }
  // The answer 1 tells the sender that the key was used; a key not used gives 0.
  return manager->OnKey(key, keyDown != 0) ? 1 : 0;
}

LRESULT WFrameWindow::EvFrameVitalMessage(WPARAM message, LPARAM) {
  // Playback's stop messages and the command thread's vital messages, posted
  // with their address listed; the application's handler applies them.
  if (TakeMessageAddress(static_cast<std::uintptr_t>(message))) {
    HandleVitalInterThreadMessage(reinterpret_cast<TVitalInterThreadMessage*>(message));
  }
  return 0;
}

LRESULT WFrameWindow::EvPlaybackStopNotice(WPARAM, LPARAM) {
  GlobalNotifier().SendNotification(0, 0, 0, 0, nullptr, 0);
  // The time code input is reset with each stop notice, after the listeners have been told.
  TMidiTimeCodeInput::Instance().Reset(false);
  return 0;
}

TDisplayNotifier::TDisplayNotifier()
    : TEventPublisher("DisplayNotifier", 6, false), Elapsed(TTimer::kMilliseconds, true) {}

namespace {

void CALLBACK DisplayTick(HWND, UINT, UINT_PTR, DWORD) {
  // A timer procedure gets no object pointer, so it reaches the notifier through its single
  // instance.
  DisplayNotifier().Tick();
}

} // namespace

int TDisplayNotifier::Subscribe(int channel, TEventSubscriber* subscriber) {
  if (subscriber) {
    TEventPublisher::Subscribe(nullptr, channel, *subscriber);
    // Counts subscriptions, not subscribers: one object on two channels counts twice and has to
    // leave both.
    ++Subscribers;
  }
  // The timer runs only while someone listens. It has no window, so Windows chooses its number,
  // and its ticks arrive through the message loop of the thread that subscribed first.
  if (TimerId == 0 && Subscribers > 0) {
    TimerId = ::SetTimer(nullptr, 0, 50, DisplayTick);
  }
  return Subscribers;
}

void TDisplayNotifier::Unsubscribe(int channel, TEventSubscriber* subscriber) {
  // The count goes down only if the base class really removed something, so a repeated call cannot
  // stop the timer for others.
  if (subscriber && TEventPublisher::Unsubscribe(channel, *subscriber) > 0) {
    --Subscribers;
    if (Subscribers <= 0 && TimerId) {
      ::KillTimer(nullptr, TimerId);
      TimerId = 0;
      Subscribers = 0;
    }
  }
}

void TDisplayNotifier::Tick() {
  static std::uint32_t const periods[5] = {100, 200, 333, 500, 1000};
  auto const now = static_cast<std::uint32_t>(static_cast<unsigned long>(Elapsed));
  // Channel 0 is served at each tick, the others when their period has passed.
  SendNotification(0, 0, 0, 0, nullptr, 0);
  for (int channel = 1; channel <= 5; ++channel) {
    // Unsigned subtraction stays right when the millisecond count wraps: now 50 and last
    // 4294967246 give 100, and channel 1 fires.
    if (now - LastFired[channel - 1] >= periods[channel - 1]) {
      // Set to the present time, not to the time that was due. With ticks exactly 50 ms apart, the
      // 333 ms channel therefore fires every 350 ms.
      LastFired[channel - 1] = now;
      SendNotification(channel, 0, 0, 0, nullptr, 0);
    }
  }
}

TDisplayNotifier& DisplayNotifier() {
  // Made at the first call, so it does not depend on the order in which other global objects are
  // built.
  static TDisplayNotifier notifier;
  return notifier;
}
