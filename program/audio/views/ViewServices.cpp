#include "program/audio/views/ViewServices.h"

#include "foundation/persistence/TConfig.h"
#include "program/audio/views/DiskInfoWindow.h"

bool StoreZoomMode = false;

void LoadWaveStylePresets() {}
TDoubleViewSettings& DoubleViewSettings() {
  static TDoubleViewSettings settings;
  return settings;
}

TWaveViewSettings& WaveViewSettings() {
  static TWaveViewSettings settings;
  return settings;
}

void LoadDoubleViewSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("WaveDoubleView");
  TDoubleViewSettings& s = DoubleViewSettings();
  s.OpenOverView = config.GetValue(true, "OpenOverView");
  s.OpenOverView2 = config.GetValue(false, "OpenOverView2");
  s.AutoZoom = config.GetValue(true, "AutoZoom");
  s.OpenSec = config.GetValue(10, "OpenSec");
  if (s.OpenSec < 1) {
    s.OpenSec = 1;
  }
}

void SaveDoubleViewSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("WaveDoubleView");
  TDoubleViewSettings const& s = DoubleViewSettings();
  config.SetValue(s.OpenOverView, "OpenOverView");
  config.SetValue(s.OpenOverView2, "OpenOverView2");
  config.SetValue(s.AutoZoom, "AutoZoom");
  config.SetValue(s.OpenSec, "OpenSec");
}

void LoadWaveViewSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("WaveView");
  TWaveViewSettings& s = WaveViewSettings();
  int const wpsm = config.GetValue(2, "wpsm");
  s.Wpsm = wpsm == 0 || wpsm == 1 ? wpsm : 1;
  s.MouseZoomSens = config.GetValue(2, "MouseZoomSens");
}

void SaveWaveViewSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("WaveView");
  TWaveViewSettings const& s = WaveViewSettings();
  config.SetValue(s.Wpsm, "wpsm");
  config.SetValue(s.MouseZoomSens, "MouseZoomSens");
}

void WaveView::ShowPositionInStatusBar(long long, bool) {}
void WaveView::ShowSelectionLengthInStatusBar() {}
void WaveView::ShowLevelInStatusBar() {}
void WaveView::MakeCursorVisible() {}

void DoubleView::InvalidateTimeScales() {}

DoubleView* FindDoubleView(HWND) {
  return nullptr;
}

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

void OpenDiskInfoWindow() {
  OpenDiskInfoWindow(nullptr, true);
}
