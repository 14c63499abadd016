#include "program/audio/views/ViewServices.h"

bool StoreZoomMode = false;

void LoadWaveStylePresets() {}
void LoadDoubleViewSettings(TConfig&) {}
void SaveDoubleViewSettings(TConfig&) {}
void LoadWaveViewSettings(TConfig&) {}
void SaveWaveViewSettings(TConfig&) {}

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
