/*
 * Turns the commands that reach the MDI desktop into actions on the active audio object, on the
 * document windows or on program-wide state, and reports which commands are enabled or checked.
 * The response table joins command ids to the handlers and enablers, which ask for the active
 * audio object or walk the child windows afresh at each call, as no document pointer is kept here.
 * Commands for one kind of window share a single walk and differ only in their test. The first use
 * of the volume command records the level that RestoreOutputVolume later puts back.
 */
#include "program/shell/app/WaveMDIClient.h"

#include "foundation/system/TSystem.h"
#include "framework/docview/TDocManager.h"
#include "framework/frames/TDecoratedFrame.h"
#include "framework/frames/TDockingSetupManager.h"
#include "framework/valueedit/PopupSlider.h"
#include "framework/window/TCommandEnabler.h"
#include "program/audio/document/NewWave.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/TAudioObject.h"
#include "program/audio/views/ViewServices.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TTextVariablesDialog.h"
#include "program/label/TUserVariableSet.h"
#include "program/shell/SendFeedback.h"
#include "program/shell/SystemInfo.h"
#include "program/shell/TaskWindow.h"
#include "program/shell/app/AppIds.h"
#include "program/shell/app/PreferencesDialog.h"
#include "program/shell/app/SaveAllDialog.h"
#include "program/shell/app/WFrameWindow.h"
#include "program/shell/app/WaveApp.h"

#include <mmsystem.h>

#include <cstring>
#include <vector>

WaveMDIClient* TheClient = nullptr;
// OnIdle compares this with the tick counter and sets it back to 0 after one pass, so another pass
// needs a new value.
DWORD RestoreHiddenWindowsTime = 0;
// CmOutputVolume and RestoreOutputVolume both test for this start value of 1, so it and the two
// tests have to change together.
DWORD InitialOutputVolume = 1;

namespace {

constexpr int kCopyCursor = 939;
constexpr int kMoveCursor = 879;
constexpr int kNoDropCursor = 17037;
// One slider step is 15 units of a 16-bit level. 0xFFFF / 15 is exactly 4369, so the slider's top
// position turns back into the full level of 65535.
constexpr int kVolumeStep = 15;
constexpr char kCdProgramTitle[] = "CD Program";

// The document windows of the desktop: visible or not, minimised or not.
// Listed before any is visited: minimising or restoring a window moves it in
// the order that the walk follows.
template <class Fn> void ForEachDocumentWindow(HWND client, Fn fn) {
  std::vector<HWND> windows;
  for (HWND child = ::GetWindow(client, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // An MDI client can also have the title windows of minimised children among its own children.
    // Those have an owner, so taking only windows without one leaves them out.
    if (::GetWindow(child, GW_OWNER) == nullptr) {
      windows.push_back(child);
    }
  }
  for (HWND const child : windows) {
    // Work done on one window may destroy another that is still in the list, so each handle is
    // tested again just before its visit.
    if (::IsWindow(child)) {
      fn(child);
    }
  }
}

bool AnyDocumentWindow(HWND client, bool (*test)(HWND)) {
  bool found = false;
  // The walk itself cannot be cut short, but once found is true the test is not called for the
  // remaining windows.
  ForEachDocumentWindow(client, [&](HWND child) { found = found || test(child); });
  return found;
}

void OnVolumeChange(int value) {
  // The low word is the left level and the high word the right, and both get the same value. A
  // slider value of 2000 gives 30000, or 0x7530, and the device receives 0x75307530.
  DWORD const volume = static_cast<DWORD>(value * kVolumeStep) & 0xFFFF;
  TAutoCriticalSection const lock(Player().Lock);
  ::waveOutSetVolume(nullptr, volume | (volume << 16));
}

} // namespace

// Bit 0 is the left channel and bit 1 the right. From 3, the left command gives 2 and a second one
// gives 3 again; from 1 it gives 2 instead of 0. A mask of 1 to 3 therefore never becomes empty,
// which would leave no channel to play.
int NextChannelMask(int mask, int command) {
  if (command == kCmPlayLeft) {
    return mask == 1 ? 2 : mask ^ 1;
  }
  if (command == kCmPlayRight) {
    return mask == 2 ? 1 : mask ^ 2;
  }
  return mask;
}

void OnPlayChannelCommand(int command) {
  Player().ChannelMask = NextChannelMask(Player().ChannelMask, command);
  // Playback would restart on the active document here so that the mask
  // takes effect; no playback runs yet.
  if (IsPlaybackActive()) {
    StopPlayback();
  }
}

int DesktopDropCursor(int kind) {
  switch (kind) {
  case 6:
    return kCopyCursor;
  case 1:
    return kMoveCursor;
  default:
    return kNoDropCursor;
  }
}

void RestoreOutputVolume() {
  // If the volume slider was never opened there is no recorded level, and the system's volume is
  // left as it is.
  if (Player().HasVolumeControl && InitialOutputVolume != 1) {
    TAutoCriticalSection const lock(Player().Lock);
    ::waveOutSetVolume(nullptr, InitialOutputVolume);
  }
}

// A page without an address for the given language falls back to the international one: updates
// for language 12 gives the .com address, since only German and Japanese have their own. The
// results are string literals, so the caller must not free them.
char const* WebAddress(int command, int language) {
  bool const german = language == 7;
  bool const french = language == 12;
  bool const japanese = language == 17;
  switch (command) {
  case kCmWebUpdates:
    return german     ? "https://www.orvelle.de/updates"
           : japanese ? "https://www.orvelle.jp/updates"
                      : "https://www.orvelle.com/updates";
  case kCmWebSupport:
    return japanese ? "https://www.orvelle.jp/support" : "https://www.orvelle.com/support";
  case kCmWebHome:
    return german     ? "https://www.orvelle.de/"
           : french   ? "https://www.orvelle.fr/"
           : japanese ? "https://www.orvelle.jp/"
                      : "https://www.orvelle.com/";
  case kCmWebCorporate:
    return "https://corporate.orvelle.com/";
  case kCmWebDistributors:
    return "https://www.orvelle.com/distributors";
  case kCmWebKnowledgeBase:
    return "https://www.orvelle.com/kb";
  case kCmWebHalcyra:
    return "https://www.halcyra.com/";
  default:
    return "";
  }
}

// Several ids share one enabler, so changing such a method affects all of them; fast forward, for
// instance, uses CeRewind. Some ids, such as kCmRewind, have an enabler but no command entry in
// this table. The web commands use the form that passes the id, which lets CmWeb serve all seven.
DEFINE_RESPONSE_TABLE1(WaveMDIClient, MDIClient)
EV_COMMAND_ENABLE(kCmCursorMenu, CeActiveAudio), EV_COMMAND_ENABLE(kCmCentreMenu, CeActiveAudio),
    EV_COMMAND_ENABLE(kCmZoomMenu, CeActiveAudio), EV_COMMAND_ENABLE(kCmNewAudioMenu, CeAlways),
    EV_COMMAND_ENABLE(kCmPlaceholderMenu, CeAlways), EV_COMMAND_ENABLE(kCmBarsMenu, CeAlways),
    EV_COMMAND_ENABLE(kCmCloseMenu, CeHasChild), EV_COMMAND(kCmCloseAllWindows, CmCloseAllWindows),
    EV_COMMAND_ENABLE(kCmCloseAllWindows, CeHasChild),
    EV_COMMAND(kCmCloseAllAudio, CmCloseAllAudio), EV_COMMAND_ENABLE(kCmCloseAllAudio, CeAnyAudio),
    EV_COMMAND_ENABLE(kCmMinimizeMenu, CeCanMinimize),
    EV_COMMAND(kCmMinimizeAll, CmMinimizeAllWindows),
    EV_COMMAND_ENABLE(kCmMinimizeAll, CeCanMinimize), EV_COMMAND(kCmMinimizeAudio, CmMinimizeAudio),
    EV_COMMAND_ENABLE(kCmMinimizeAudio, CeAudioNotMinimized),
    EV_COMMAND_ENABLE(kCmRestoreMenu, CeAnyMinimized), EV_COMMAND(kCmRestoreAll, CmRestoreAll),
    EV_COMMAND_ENABLE(kCmRestoreAll, CeAnyMinimized), EV_COMMAND(kCmRestoreAudio, CmRestoreAudio),
    EV_COMMAND_ENABLE(kCmRestoreAudio, CeAudioMinimized), EV_COMMAND(kCmNewLabel, CmNewLabel),
    EV_COMMAND(kCmNewAudioDialog, CmNewAudioDialog), EV_COMMAND(kCmNewLabelAlt, CmNewLabel),
    EV_COMMAND(kCmOpenLabel, CmOpenLabel), EV_COMMAND(kCmOpenLabelAlt, CmOpenLabel),
    EV_COMMAND(kCmNothing, CmNothing), EV_COMMAND(kCmPlay, CmPlay),
    EV_COMMAND_ENABLE(kCmPlay, CePlay), EV_COMMAND(kCmStop, CmStop),
    EV_COMMAND_ENABLE(kCmStop, CeStop), EV_COMMAND_ENABLE(kCmRewind, CeRewind),
    EV_COMMAND_ENABLE(kCmFastForward, CeRewind), EV_COMMAND(kCmToggleLoop, CmToggleLoop),
    EV_COMMAND_ENABLE(kCmToggleLoop, CeToggleLoop),
    EV_COMMAND_ENABLE(kCmPlaybackRan, CePlaybackRan), EV_COMMAND(kCmDiskInfo, CmDiskInfo),
    EV_COMMAND(kCmSaveAll, CmSaveAll), EV_COMMAND_ENABLE(kCmSaveAll, CeSaveAll),
    EV_COMMAND(kCmRestartOnLoopChange, CmRestartOnLoopChange),
    EV_COMMAND_ENABLE(kCmRestartOnLoopChange, CeRestartOnLoopChange), EV_COMMAND(kCmSnap, CmSnap),
    EV_COMMAND_ENABLE(kCmSnap, CeSnap), EV_COMMAND(kCmSnapTime, CmSnapTime),
    EV_COMMAND_ENABLE(kCmSnapTime, CeSnapTime), EV_COMMAND(kCmStopScrub, CmStopScrub),
    EV_COMMAND_ENABLE(kCmStopScrub, CeStopScrub), EV_COMMAND(kCmMagnetMark, CmMagnetMark),
    EV_COMMAND_ENABLE(kCmMagnetMark, CeMagnetMark), EV_COMMAND(kCmPlayLeft, CmPlayLeft),
    EV_COMMAND_ENABLE(kCmPlayLeft, CePlayLeft), EV_COMMAND(kCmPlayRight, CmPlayRight),
    EV_COMMAND_ENABLE(kCmPlayRight, CePlayRight), EV_COMMAND(kCmShowStandardBar, CmShowStandardBar),
    EV_COMMAND_ENABLE(kCmShowStandardBar, CeShowStandardBar),
    EV_COMMAND_ENABLE(kCmClipboardExists, CeClipboardWave),
    EV_COMMAND_ENABLE(kCmShowClipboardWave, CeClipboardWave),
    EV_COMMAND_ENABLE(kCmDeleteClipboardWave, CeClipboardHasAudio),
    EV_COMMAND(kCmOutputVolume, CmOutputVolume), EV_COMMAND_ENABLE(kCmOutputVolume, CeOutputVolume),
    EV_COMMAND(kCmGlobalVariables, CmGlobalVariables), EV_COMMAND(kCmPreferences, CmPreferences),
    EV_COMMAND_AND_ID(kCmWebUpdates, CmWeb), EV_COMMAND_AND_ID(kCmWebSupport, CmWeb),
    EV_COMMAND_AND_ID(kCmWebHome, CmWeb), EV_COMMAND_AND_ID(kCmWebCorporate, CmWeb),
    EV_COMMAND_AND_ID(kCmWebDistributors, CmWeb), EV_COMMAND_AND_ID(kCmWebKnowledgeBase, CmWeb),
    EV_COMMAND_AND_ID(kCmWebHalcyra, CmWeb), EV_COMMAND(kCmTaskWindow, CmTaskWindow),
    EV_COMMAND_ENABLE(kCmTaskWindow, CeTaskWindow), EV_COMMAND(kCmShowTaskWindow, CmShowTaskWindow),
    EV_COMMAND(kCmHideTaskWindow, CmHideTaskWindow), EV_COMMAND(kCmFeedback, CmFeedback),
    EV_COMMAND(kCmSystemInfo, CmSystemInfo), END_RESPONSE_TABLE;

WaveMDIClient::WaveMDIClient(bool) : MDIClient(nullptr), TDropTarget(this) {
  TheClient = this;
}

WaveMDIClient::~WaveMDIClient() {
  // A newer instance may have taken over the pointer, so it is cleared only while it still refers
  // to this object.
  if (TheClient == this) {
    TheClient = nullptr;
  }
}

void WaveMDIClient::GetWindowClass(WNDCLASSA& windowClass) {
  MDIClient::GetWindowClass(windowClass);
  // The system's class under our name: its procedure, which the framework
  // subclasses as it does the plain MDI client, and its extra bytes.
  WNDCLASSA system{};
  if (::GetClassInfoA(nullptr, "MDICLIENT", &system)) {
    // Copying the system's record would replace the instance handle that the base class filled in,
    // so it is saved here and put back after the copy.
    HINSTANCE const instance = windowClass.hInstance;
    windowClass = system;
    windowClass.hInstance = instance;
  }
  // Set after the copy, which overwrites the whole record including the name. If the system's
  // class is not found, the base class's settings stay and only the name changes.
  windowClass.lpszClassName = GetClassName();
}

void WaveMDIClient::OnIdle() {
  if (WaveView* const view = GetActiveWaveView()) {
    view->ShowPositionInStatusBar(-1, false);
    view->ShowSelectionLengthInStatusBar();
    view->ShowLevelInStatusBar();
  }
  // The difference is read as a signed number, so the test still works when the tick counter
  // wraps: a target of 0xFFFFFFF0 and a present count of 0x10 give 32, which counts as reached.
  if (RestoreHiddenWindowsTime != 0 &&
      static_cast<LONG>(::GetTickCount() - RestoreHiddenWindowsTime) >= 0 && GetHandle()) {
    HWND cdProgram = nullptr;
    ForEachDocumentWindow(GetHandle(), [&](HWND child) {
      if (!::IsWindowVisible(child)) {
        // A title longer than 63 characters is cut, which cannot make it equal to the
        // ten-character title it is compared with.
        char title[64] = {};
        ::GetWindowTextA(child, title, sizeof title);
        if (std::strcmp(title, kCdProgramTitle) == 0) {
          cdProgram = child;
        }
        ::ShowWindow(child, SW_SHOWNORMAL);
        ::SendMessageA(GetHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
      }
    });
    // Each window shown above took the activation in turn, so the CD window is activated once more
    // after the walk to end up in front.
    if (cdProgram) {
      ::SendMessageA(GetHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(cdProgram), 0);
    }
    RestoreHiddenWindowsTime = 0;
  }
  MDIClient::OnIdle();
}

// The answer depends on the kind of item alone; the position is not looked at. Entered is kept in
// step with it, so a refused kind such as 5 also clears the flag.
EDropRegionType WaveMDIClient::FindDropRegion(TDropableItem const& item, TPoint const&) {
  switch (item.Type) {
  case 1:
  case 2:
  case 3:
  case 4:
  case 6:
    Entered = true;
    return DropRegion;
  default:
    Entered = false;
    return NoDropRegion;
  }
}

int WaveMDIClient::MapRegionToCursorId(TDropableItem const& item) const {
  return DesktopDropCursor(item.Type);
}

void WaveMDIClient::CeActiveAudio(TCommandEnabler& enabler) {
  enabler.Enable(GetActiveAudioObject() != nullptr);
}

void WaveMDIClient::CeAlways(TCommandEnabler& enabler) {
  enabler.Enable(true);
}

void WaveMDIClient::CeHasChild(TCommandEnabler& enabler) {
  // GW_CHILD takes no account of visibility, so a hidden document window is enough to enable the
  // close commands.
  enabler.Enable(GetHandle() && ::GetWindow(GetHandle(), GW_CHILD) != nullptr);
}

void WaveMDIClient::CmCloseAllWindows() {
  CmCloseAll();
}

void WaveMDIClient::CmCloseAllAudio() {
  if (TDocManager* const manager = DocManager()) {
    // The wave factory tells the manager which kind of document is meant, so label documents are
    // not named in this call.
    manager->CloseAll(&TWave::GetFactory());
  }
}

// The commands for audio windows all use FindDoubleView as their test: a window for which it
// returns null counts as some other kind.
void WaveMDIClient::CeAnyAudio(TCommandEnabler& enabler) {
  enabler.Enable(GetHandle() && AnyDocumentWindow(GetHandle(), [](HWND child) {
                   return FindDoubleView(child) != nullptr;
                 }));
}

// One window that has a minimise box and is not yet an icon is enough. With two icons and one
// window without the box, the command is disabled.
void WaveMDIClient::CeCanMinimize(TCommandEnabler& enabler) {
  enabler.Enable(GetHandle() && AnyDocumentWindow(GetHandle(), [](HWND child) {
                   return (::GetWindowLongA(child, GWL_STYLE) & WS_MINIMIZEBOX) != 0 &&
                          !::IsIconic(child);
                 }));
}

void WaveMDIClient::CmMinimizeAllWindows() {
  CmMinimizeAll();
}

void WaveMDIClient::CmMinimizeAudio() {
  if (GetHandle()) {
    ForEachDocumentWindow(GetHandle(), [](HWND child) {
      if (FindDoubleView(child) != nullptr) {
        ::ShowWindow(child, SW_MINIMIZE);
      }
    });
  }
}

// Both conditions must hold for the same window: an audio icon beside an open label window leaves
// the command disabled.
void WaveMDIClient::CeAudioNotMinimized(TCommandEnabler& enabler) {
  enabler.Enable(GetHandle() && AnyDocumentWindow(GetHandle(), [](HWND child) {
                   return FindDoubleView(child) != nullptr && !::IsIconic(child);
                 }));
}

void WaveMDIClient::CeAnyMinimized(TCommandEnabler& enabler) {
  enabler.Enable(GetHandle() &&
                 AnyDocumentWindow(GetHandle(), [](HWND child) { return ::IsIconic(child) != 0; }));
}

void WaveMDIClient::CmRestoreAll() {
  if (GetHandle()) {
    ForEachDocumentWindow(GetHandle(), [](HWND child) {
      // SW_RESTORE would bring a maximised window back to its normal size, so only icons are
      // restored.
      if (::IsIconic(child)) {
        ::ShowWindow(child, SW_RESTORE);
      }
    });
  }
}

void WaveMDIClient::CmRestoreAudio() {
  if (GetHandle()) {
    ForEachDocumentWindow(GetHandle(), [](HWND child) {
      // As in CmRestoreAll, an audio window that is open or maximised keeps its present size.
      if (FindDoubleView(child) != nullptr && ::IsIconic(child)) {
        ::ShowWindow(child, SW_RESTORE);
      }
    });
  }
}

void WaveMDIClient::CeAudioMinimized(TCommandEnabler& enabler) {
  enabler.Enable(GetHandle() && AnyDocumentWindow(GetHandle(), [](HWND child) {
                   return FindDoubleView(child) != nullptr && ::IsIconic(child) != 0;
                 }));
}

void WaveMDIClient::CmNewLabel() {
  // A new label starts from the templates of an audio CD, with the texts the
  // user keeps for every label.
  TUserVariableSet const* const global = GetGlobalUserVariables();
  // The dialog takes a reference, so without a stored set it gets an empty temporary one, which
  // lives until the call returns.
  if (global != nullptr) {
    RunTemplateDialog(1, *global, false);
  } else {
    RunTemplateDialog(1, TUserVariableSet(), false);
  }
}

// The New button's right click: a new, empty audio document in the sample
// format the user picks, which becomes the next new document's too.
void WaveMDIClient::CmNewAudioDialog() {
  TSamplePattern pattern = GetNewWaveSamplePattern();
  HWND const owner = TheFrame != nullptr ? TheFrame->GetHandle() : GetHandle();
  // Cancelling leaves here before any document is created, so there is nothing to undo.
  if (!RunNewWaveDialog(owner, pattern, true, true, true, false, kAnyNewWaveDepth)) {
    return;
  }
  TWave* const wave = NewEmptyWave(pattern);
  // A document for which no view could be made would stay behind without a window, so it is
  // deleted here.
  if (CreateWaveView(wave, nullptr, false) == nullptr) {
    wave->Delete();
  }
}

void WaveMDIClient::CmOpenLabel() {
  // The open dialog is run by the application object, whose pointer is null outside its life.
  if (TheWaveApp == nullptr) {
    return;
  }
  try {
    TheWaveApp->OpenFileOpenDialog(LabelTemplate(), nullptr, nullptr, false, true, nullptr, true,
                                   true, false, this);
  } catch (...) {
    // The dialog's failures have been shown by the manager; opening labels
    // goes on.
  }
}

void WaveMDIClient::CmNothing() {}

void WaveMDIClient::CmPlay() {
  TAudioObject* const audio = GetActiveAudioObject();
  if (audio == nullptr) {
    return;
  }
  // Ctrl with the play key or button plays the selection; a selection whose
  // start lies after its end is none.
  bool const selection = audio->SelectionStart >= 0 && audio->SelectionStart <= audio->SelectionEnd;
  // The high bit of GetKeyState says that Ctrl is down. A negative start fails the selection test
  // while a start equal to the end passes; without a selection, Ctrl makes no difference and play
  // goes from the cursor.
  if ((::GetKeyState(VK_CONTROL) & 0x8000) != 0 && selection) {
    audio->Play(0, kPlaySelection, 0, 0, nullptr, 0);
  } else {
    audio->Play(0, kPlayFromCursor, 0, 0, nullptr, 0);
  }
}

void WaveMDIClient::CePlay(TCommandEnabler& enabler) {
  // Playback may belong to a document that is not active, so the command stays enabled while
  // anything plays.
  enabler.Enable(IsPlaybackActive() || GetActiveAudioObject() != nullptr);
  // The enabler also refreshes the play button, which is thus brought up to date whenever the
  // command's state is asked for.
  if (TheFrame) {
    TheFrame->UpdatePlayButton();
  }
}

void WaveMDIClient::CmStop() {
  // While an earlier stop is still being carried out, further presses are dropped. Otherwise a
  // quick second press could reach the branch below and change the play range.
  if (TPlaybackEngine::Instance().IsStopRequested()) {
    return;
  }
  // The flag starts false and is handed to the request, which reports through it whether there was
  // a playback to stop.
  bool requested = false;
  RequestPlaybackStop(&requested);
  // A second stop with nothing playing sends the next play back to the
  // start of the range.
  if (!requested) {
    if (TAudioObject* const audio = GetActiveAudioObject()) {
      audio->SetPlayRange(0, -1, false, 0, false);
    }
  }
}

// Stays enabled for an active audio object even when nothing plays, because CmStop then sets its
// play range.
void WaveMDIClient::CeStop(TCommandEnabler& enabler) {
  enabler.Enable(IsPlaybackActive() || GetActiveAudioObject() != nullptr);
}

void WaveMDIClient::CeRewind(TCommandEnabler& enabler) {
  enabler.Enable(GetActiveAudioObject() != nullptr);
}

void WaveMDIClient::CmToggleLoop() {
  if (TAudioObject* const audio = GetActiveAudioObject())
    audio->ToggleLoop();
}

void WaveMDIClient::CeToggleLoop(TCommandEnabler& enabler) {
  TAudioObject const* const audio = GetActiveAudioObject();
  enabler.Enable(audio != nullptr);
  // The mark is read from the object's own flags, so it also follows loop changes made by other
  // commands. Without an audio object the null test comes first and the item is unchecked.
  enabler.SetCheck(audio != nullptr && (audio->Flags & TAudioObject::kLoop) != 0);
}

void WaveMDIClient::CePlaybackRan(TCommandEnabler& enabler) {
  enabler.Enable(GetActiveAudioObject() != nullptr);
  // A relaxed read is enough because only the flag itself is shown and no other data is read on
  // the strength of it.
  enabler.SetCheck(PlaybackRan.load(std::memory_order_relaxed));
}

// UpdateWindow makes the frame paint its pending area at once instead of waiting for the message
// loop, so it is up to date before the disk window opens.
void WaveMDIClient::CmDiskInfo() {
  if (TheFrame && TheFrame->GetHandle()) {
    ::UpdateWindow(TheFrame->GetHandle());
  }
  OpenDiskInfoWindow();
}

void WaveMDIClient::CmSaveAll() {
  RunSaveAllDialog(this, false);
}

void WaveMDIClient::CeSaveAll(TCommandEnabler& enabler) {
  // The application object is tested first, so the documents are not asked for once it is gone.
  enabler.Enable(TheWaveApp != nullptr && HasModifiedDocuments());
}

// This switch and the four after it, up to MagnetMark, work alike: the command flips a flag in the
// shared toggles and the enabler reads it back for the check mark. The desktop keeps no copy that
// could fall out of step.
void WaveMDIClient::CmRestartOnLoopChange() {
  WaveToggles().RestartOnLoopChg = !WaveToggles().RestartOnLoopChg;
}

void WaveMDIClient::CeRestartOnLoopChange(TCommandEnabler& enabler) {
  enabler.Enable(true);
  enabler.SetCheck(WaveToggles().RestartOnLoopChg);
}

void WaveMDIClient::CmSnap() {
  WaveToggles().Snap = !WaveToggles().Snap;
}

void WaveMDIClient::CeSnap(TCommandEnabler& enabler) {
  enabler.Enable(true);
  enabler.SetCheck(WaveToggles().Snap);
}

// Independent of Snap: changing one of the two flags leaves the other as it is.
void WaveMDIClient::CmSnapTime() {
  WaveToggles().SnapTime = !WaveToggles().SnapTime;
}

void WaveMDIClient::CeSnapTime(TCommandEnabler& enabler) {
  enabler.Enable(true);
  enabler.SetCheck(WaveToggles().SnapTime);
}

void WaveMDIClient::CmStopScrub() {
  WaveToggles().StopScrub = !WaveToggles().StopScrub;
}

void WaveMDIClient::CeStopScrub(TCommandEnabler& enabler) {
  enabler.Enable(true);
  enabler.SetCheck(WaveToggles().StopScrub);
}

void WaveMDIClient::CmMagnetMark() {
  WaveToggles().MagnetMark = !WaveToggles().MagnetMark;
}

void WaveMDIClient::CeMagnetMark(TCommandEnabler& enabler) {
  enabler.Enable(true);
  enabler.SetCheck(WaveToggles().MagnetMark);
}

// This can change the right channel's mark as well: with only the left channel on, the command
// turns it off and the right one on.
void WaveMDIClient::CmPlayLeft() {
  OnPlayChannelCommand(kCmPlayLeft);
}

void WaveMDIClient::CePlayLeft(TCommandEnabler& enabler) {
  enabler.Enable(true);
  // The two marks are separate bits of one mask, so a mask of 3 checks both items.
  enabler.SetCheck((Player().ChannelMask & 1) != 0);
}

void WaveMDIClient::CmPlayRight() {
  OnPlayChannelCommand(kCmPlayRight);
}

void WaveMDIClient::CePlayRight(TCommandEnabler& enabler) {
  enabler.Enable(true);
  enabler.SetCheck((Player().ChannelMask & 2) != 0);
}

void WaveMDIClient::CmShowStandardBar() {
  TDocManager* const manager = DocManager();
  // The bar can be switched only when the manager, its docking setup, the frame and the frame's
  // harbor all exist; if one is missing the command does nothing.
  if (manager && manager->DockingSetup && TheFrame && TheFrame->GetHarbor()) {
    manager->DockingSetup->ToggleDisplay(*TheFrame->GetHarbor(), kStandardCommandsBar);
  }
}

void WaveMDIClient::CeShowStandardBar(TCommandEnabler& enabler) {
  TDocManager* const manager = DocManager();
  enabler.Enable(true);
  enabler.SetCheck(manager && manager->DockingSetup &&
                   manager->DockingSetup->IsVisible(kStandardCommandsBar));
}

// Asks only whether the clipboard document exists. The delete command uses CeClipboardHasAudio,
// which puts a separate question.
void WaveMDIClient::CeClipboardWave(TCommandEnabler& enabler) {
  enabler.Enable(GetClipboardWave() != nullptr);
}

void WaveMDIClient::CeClipboardHasAudio(TCommandEnabler& enabler) {
  enabler.Enable(ClipboardHasAudio());
}

void WaveMDIClient::CmOutputVolume() {
  if (!Player().HasVolumeControl) {
    return;
  }
  DWORD volume = 0;
  {
    // The inner block releases the player's lock before the popup opens; OnVolumeChange takes it
    // again for each change.
    TAutoCriticalSection const lock(Player().Lock);
    ::waveOutGetVolume(nullptr, &volume);
  }
  // Only the first opening records the level, since later ones may read a volume the user has
  // already changed.
  if (InitialOutputVolume == 1) {
    InitialOutputVolume = volume;
  }
  // The slider starts from the left channel's level, and OnVolumeChange then writes one value to
  // both channels. The division rounds down: a level of 32768 opens at step 2184, which stands for
  // 32760.
  PopupSlider::CreateInstance(static_cast<int>(LOWORD(volume) / kVolumeStep), 0,
                              0xFFFF / kVolumeStep, OnVolumeChange, nullptr, false);
}

void WaveMDIClient::CeOutputVolume(TCommandEnabler& enabler) {
  enabler.Enable(Player().HasVolumeControl);
}

void WaveMDIClient::CmGlobalVariables() {
  RunGlobalTextVariablesDialog();
}

void WaveMDIClient::CmPreferences() {
  OpenPreferencesDialog();
}

// A new web command needs both a table entry here and a case in WebAddress, which returns an empty
// string for ids it does not know.
void WaveMDIClient::CmWeb(WPARAM command) {
  TSystem::GoToWebSite(WebAddress(static_cast<int>(command), TDocManager::GetLanguage()));
}

// Passes the opposite of the present open state, so one command both opens and closes the window.
void WaveMDIClient::CmTaskWindow() {
  ShowTaskWindow(this, -1, !TaskWindowSettings().Open, nullptr, true);
}

void WaveMDIClient::CeTaskWindow(TCommandEnabler& enabler) {
  enabler.Enable(true);
  enabler.SetCheck(TaskWindowSettings().Open);
}

// Unlike CmTaskWindow this ignores the present state, so running it twice still asks for the
// window to be shown.
void WaveMDIClient::CmShowTaskWindow() {
  ShowTaskWindow(this, 0, true, nullptr, true);
}

void WaveMDIClient::CmHideTaskWindow() {
  ShowTaskWindow(this, -1, false, nullptr, true);
}

void WaveMDIClient::CmFeedback() {
  RunFeedbackDialog(this);
}

void WaveMDIClient::CmSystemInfo() {
  ShowSystemInfoDialog(this);
}
