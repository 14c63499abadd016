// The least of the wave views that the application shell calls: their
// settings routines, the display style presets, the active wave view (none
// until the views exist), the new audio window of a desktop rubber band, the
// pane redraw queue, the disk-info window and the zoom-memory flag.
#ifndef PROGRAM_AUDIO_VIEWS_VIEWSERVICES_H
#define PROGRAM_AUDIO_VIEWS_VIEWSERVICES_H

#include "foundation/core/Geometry.h"

#include <windows.h>

class TConfig;

void LoadWaveStylePresets();
void LoadDoubleViewSettings(TConfig& config);
void SaveDoubleViewSettings(TConfig& config);
void LoadWaveViewSettings(TConfig& config);
void SaveWaveViewSettings(TConfig& config);
void LoadTimeScaleSettings(TConfig& config);
void SaveTimeScaleSettings(TConfig& config);

// The level unit of the level dials (0 percent, 1 raw, 2 decibels): the
// setting "DialUnit" of "LevelScale", or, when that is 3, the unit of the
// active wave view's level scale (decibels while no view is active).
int GetLevelDialUnit();
// The setting itself, as LevelScale::LoadDialUnit reads it.
extern int LevelDialUnitSetting;

namespace LevelScale {
void LoadDialUnit(TConfig& config);
void SaveDialUnit(TConfig& config);
} // namespace LevelScale

class WaveView {
public:
  HWND GetHandle() const { return Handle; }
  void ShowPositionInStatusBar(long long position, bool force);
  void ShowSelectionLengthInStatusBar();
  void ShowLevelInStatusBar();
  void MakeCursorVisible();
  HWND Handle = nullptr;
};
// The wave view of the active audio document window, or null.
WaveView* GetActiveWaveView();

// A new, empty audio document in a view placed on the rectangle; false when
// none could be made.
bool NewWaveWindow(TRect const& placement);
bool FlushWavePaneRedrawQueue();
bool IsWavePaneRedrawQueueEmpty();
void OpenDiskInfoWindow();

// Set by an application command: the next zoom-memory command of a wave
// window stores instead of recalling, and clears it.
extern bool StoreZoomMode;

#endif
