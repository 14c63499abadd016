// What the application shell calls of the wave views: their settings
// routines, the display style presets, the active wave view, the new audio
// window of a desktop rubber band, the pane redraw queue, the disk-info
// window and the zoom-memory flag.
#ifndef PROGRAM_AUDIO_VIEWS_VIEWSERVICES_H
#define PROGRAM_AUDIO_VIEWS_VIEWSERVICES_H

#include "foundation/core/Geometry.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WaveView.h"

#include <windows.h>

class TConfig;

// Section "WaveDoubleView": whether the first and further windows of a
// document open with the overview, whether a view refits its zoom when its
// size changes, and the seconds a newly opened view shows.
struct TDoubleViewSettings {
  bool OpenOverView = true;
  bool OpenOverView2 = false;
  bool AutoZoom = true;
  int OpenSec = 10;
};
TDoubleViewSettings& DoubleViewSettings();

// Section "WaveView": the pane's sample mode and the mouse-zoom sensitivity.
struct TWaveViewSettings {
  int Wpsm = 1;
  int MouseZoomSens = 2;
};
TWaveViewSettings& WaveViewSettings();

void LoadWaveStylePresets();
void LoadDoubleViewSettings(TConfig& config);
void SaveDoubleViewSettings(TConfig& config);
void LoadWaveViewSettings(TConfig& config);
void SaveWaveViewSettings(TConfig& config);

// The double view an MDI child of the desktop hosts; null for windows that
// are not audio document windows.
DoubleView* FindDoubleView(HWND mdiChild);
// True once the "WaveDoubleView" settings were read.
bool DoubleViewSettingsLoaded();
// Lets the audio document reach its windows (scrolling to the play
// position, showing a range, making a window).
void InstallWaveViewHooks();

// The wave view of the active audio document window, or null.
WaveView* GetActiveWaveView();

// A new, empty audio document in a window exactly on the rectangle (client
// coordinates of the MDI desktop); null when none could be made.
DoubleView* NewWaveWindow(TRect const& placement);
bool FlushWavePaneRedrawQueue();
bool IsWavePaneRedrawQueueEmpty();
void OpenDiskInfoWindow();
// A tool window of a saved layout, by its caption: the disk-space window or
// a processor's dialog at the placement; false for "Monitor" and for any
// caption it does not know.
bool RestoreToolWindowByCaption(char const* caption, WINDOWPLACEMENT const* placement,
                                bool activate);

// Set by an application command: the next zoom-memory command of a wave
// window stores instead of recalling, and clears it.
extern bool StoreZoomMode;

#endif
