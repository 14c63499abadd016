// The program's main window: the framework's decorated MDI frame with the
// program's status bar, its user speed bars and docking layout (the
// catalogue of public commands and the "StandardCommands" preset), a 700 ms
// timer that blinks the active audio document's caret and moves the play
// cursor, idle delivery of inter-thread messages, and the Undo and Redo
// menu texts. Also the publishers that tell the audio objects that playback
// has ended and that tick displays.
#ifndef PROGRAM_SHELL_APP_WFRAMEWINDOW_H
#define PROGRAM_SHELL_APP_WFRAMEWINDOW_H

#include "foundation/sync/TEventPublisher.h"
#include "foundation/text/TString.h"
#include "foundation/time/TTimer.h"
#include "framework/frames/TDockingSetupManager.h"
#include "framework/shell/FrameWindow.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

class TAudioObject;
class TButtonGadget;
class WaveStatusBar;

// The speed-bar catalogue and the default preset.
constexpr int kPublicCommandCount = 40;
extern TPublicCommandId PublicCommands[kPublicCommandCount];
extern TSpeedBarPresetMemento const StandardCommandsPreset;
constexpr char kStandardCommandsBar[] = "StandardCommands";
// The groups of the main menu's descriptor.
extern int const kMainMenuGroups[8];

// The text of the Undo (redo false) or Redo item for a pending name: a name
// above 60 characters is cut there and followed by string entry 1797.
TString<char> BuildUndoMenuText(bool redo, char const* name);

class WFrameWindow : public FrameWindow, public TEventPublisher {
public:
  WFrameWindow(char const* title, TResId menu, TMDIClient& client, bool flag, TModule* module);
  ~WFrameWindow() override;

  void BuildStatusBar() override;
  void LoadPref(TConfig& config) override;
  void SavePref(TConfig& config) override;
  void OnIdle() override;
  char const* GetClassName() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Commands that the string file has no text for take their hint and tip
  // from the language's resource library: the string of the command's id,
  // the status-bar hint before a line feed, the tip after it.
  TString<char> OnHintMessage(int id) override;
  int GetHintText(unsigned id, char* buffer, int length, THintText kind) override;

  void UpdatePlayButton();
  void SetBackgroundTextures(bool redraw);
  void SetTabModeSixteen();
  void MovePlayCursor();
  WaveStatusBar* GetWaveStatusBar() const { return WaveBar; }

  // The table's handlers.
  void EvTimer(unsigned id);
  void EvInitMenu(HMENU menu);
  LRESULT EvNothing(WPARAM, LPARAM);
  void EvActivateApp(bool active, HANDLE thread);
  LRESULT EvMouseWheel(WPARAM, LPARAM);
  LRESULT EvForwardedKey(WPARAM keyDown, LPARAM message);
  LRESULT EvPlaybackStopNotice(WPARAM, LPARAM);
  LRESULT EvFrameVitalMessage(WPARAM message, LPARAM);

  bool MouseWindow = true;

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  WaveStatusBar* WaveBar = nullptr;
  UINT_PTR TimerId = 0;
  bool FramePrefsLoaded = false;

  DECLARE_RESPONSE_TABLE(WFrameWindow);
};

// The main frame, null outside its life.
extern WFrameWindow* TheFrame;
// The play button gadget (command 130) on a speed bar, or null.
extern TButtonGadget* PlayButton;
// Raised when a playback starts; consumed at idle. Relaxed: it only asks for
// a notice, and nothing is read through it.
extern std::atomic<bool> PlaybackRan;
// The last play position, for the audio objects.
extern std::int64_t LastPlayPosition;
// Held by scrubbing and playback agents; set by the wave views while a
// mouse button drags.
extern bool HoldDisplayUpdates;
extern int MouseDragValue;
// Whether background textures were applied (the display shows more than 256
// colours and "Texture" is on).
void ApplyBackgroundTextures(bool on);

class TDisplayNotifier : public TEventPublisher {
public:
  TDisplayNotifier();
  int Subscribe(int channel, TEventSubscriber* subscriber);
  void Unsubscribe(int channel, TEventSubscriber* subscriber);
  void Tick();
  bool IsTicking() const { return TimerId != 0; }

private:
  TTimer Elapsed;
  std::uint32_t LastFired[5] = {};
  int Subscribers = 0;
  UINT_PTR TimerId = 0;
};
TDisplayNotifier& DisplayNotifier();

#endif
