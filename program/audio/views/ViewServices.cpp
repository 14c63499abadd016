#include "program/audio/views/ViewServices.h"

bool StoreZoomMode = false;

void LoadWaveStylePresets() {}
void LoadDoubleViewSettings(TConfig&) {}
void SaveDoubleViewSettings(TConfig&) {}
void LoadWaveViewSettings(TConfig&) {}
void SaveWaveViewSettings(TConfig&) {}
void LoadTimeScaleSettings(TConfig&) {}
void SaveTimeScaleSettings(TConfig&) {}

namespace LevelScale {
void LoadDialUnit(TConfig&) {}
void SaveDialUnit(TConfig&) {}
} // namespace LevelScale

void WaveView::ShowPositionInStatusBar(long long, bool) {}
void WaveView::ShowSelectionLengthInStatusBar() {}
void WaveView::ShowLevelInStatusBar() {}
void WaveView::MakeCursorVisible() {}

WaveView* GetActiveWaveView() {
  return nullptr;
}

bool NewWaveWindow(TRect const&) {
  return false;
}

bool FlushWavePaneRedrawQueue() {
  return false;
}

bool IsWavePaneRedrawQueueEmpty() {
  return true;
}

void OpenDiskInfoWindow() {}
