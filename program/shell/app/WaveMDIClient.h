// The main frame's client: the desktop on which document windows live. Its
// table holds the program's application commands (labels, window
// arrangement by kind of document, transport, the clipboard audio document,
// audio options, the output volume, the global text variables, the
// feedback and system-information dialogs, the maker's web pages); at idle it refreshes the status
// bar from the active wave view and shows document windows hidden during a background operation. It
// is also a drop target. Its window is the system's MDI client under the class name
// "OrvelleDesktop", by which a dragged label window knows the empty desktop.
#ifndef PROGRAM_SHELL_APP_WAVEMDICLIENT_H
#define PROGRAM_SHELL_APP_WAVEMDICLIENT_H

#include "framework/frames/TDropTarget.h"
#include "framework/shell/MDIClient.h"

#include <windows.h>

class TCommandEnabler;

// The tick count at which idle processing shows hidden document windows;
// 0: none.
extern DWORD RestoreHiddenWindowsTime;
// The wave output volume found before the user first changed it; 1: none
// recorded yet.
extern DWORD InitialOutputVolume;
// Puts the recorded volume back (at the application's close).
void RestoreOutputVolume();

// The play-channel mask after command 790 (left) or 791 (right): toggling
// the only channel on switches to the other one.
int NextChannelMask(int mask, int command);
// Runs command 790 or 791 on the player's mask.
void OnPlayChannelCommand(int command);

// The cursor an item of the given kind shows over the desktop.
int DesktopDropCursor(int kind);

class WaveMDIClient : public MDIClient, public TDropTarget {
public:
  explicit WaveMDIClient(bool mostDerived);
  ~WaveMDIClient() override;

  char const* GetClassName() override { return "OrvelleDesktop"; }
  void GetWindowClass(WNDCLASSA& windowClass) override;
  void OnIdle() override;

  EDropRegionType FindDropRegion(TDropableItem const& item, TPoint const& clientPoint) override;
  int MapRegionToCursorId(TDropableItem const& item) const override;

  // Commands and enablers.
  void CeActiveAudio(TCommandEnabler& enabler);
  void CeAlways(TCommandEnabler& enabler);
  void CeHasChild(TCommandEnabler& enabler);
  void CmCloseAllWindows();
  void CmCloseAllAudio();
  void CeAnyAudio(TCommandEnabler& enabler);
  void CeCanMinimize(TCommandEnabler& enabler);
  void CmMinimizeAllWindows();
  void CmMinimizeAudio();
  void CeAudioNotMinimized(TCommandEnabler& enabler);
  void CeAnyMinimized(TCommandEnabler& enabler);
  void CmRestoreAll();
  void CmRestoreAudio();
  void CeAudioMinimized(TCommandEnabler& enabler);
  void CmNewLabel();
  void CmNewAudioDialog();
  void CmOpenLabel();
  void CmNothing();
  void CmPlay();
  void CePlay(TCommandEnabler& enabler);
  void CmStop();
  void CeStop(TCommandEnabler& enabler);
  void CeRewind(TCommandEnabler& enabler);
  void CePlaybackRan(TCommandEnabler& enabler);
  void CmToggleLoop();
  void CeToggleLoop(TCommandEnabler& enabler);
  void CmDiskInfo();
  void CmSaveAll();
  void CeSaveAll(TCommandEnabler& enabler);
  void CmRestartOnLoopChange();
  void CeRestartOnLoopChange(TCommandEnabler& enabler);
  void CmSnap();
  void CeSnap(TCommandEnabler& enabler);
  void CmSnapTime();
  void CeSnapTime(TCommandEnabler& enabler);
  void CmStopScrub();
  void CeStopScrub(TCommandEnabler& enabler);
  void CmMagnetMark();
  void CeMagnetMark(TCommandEnabler& enabler);
  void CmPlayLeft();
  void CePlayLeft(TCommandEnabler& enabler);
  void CmPlayRight();
  void CePlayRight(TCommandEnabler& enabler);
  void CmShowStandardBar();
  void CeShowStandardBar(TCommandEnabler& enabler);
  void CeClipboardWave(TCommandEnabler& enabler);
  void CeClipboardHasAudio(TCommandEnabler& enabler);
  void CmOutputVolume();
  void CeOutputVolume(TCommandEnabler& enabler);
  void CmGlobalVariables();
  void CmPreferences();
  void CmWeb(WPARAM command);
  void CmTaskWindow();
  void CeTaskWindow(TCommandEnabler& enabler);
  void CmShowTaskWindow();
  void CmHideTaskWindow();
  void CmFeedback();
  void CmSystemInfo();

  DECLARE_RESPONSE_TABLE(WaveMDIClient);
};

// The desktop, null outside its life.
extern WaveMDIClient* TheClient;

// The address a web command opens for a language (7 German, 12 French, 17
// Japanese, others international); empty for other commands.
char const* WebAddress(int command, int language);

#endif
