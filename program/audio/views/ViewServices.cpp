#include "program/audio/views/ViewServices.h"

#include "program/audio/processing/Decibels.h"
#include "program/shell/LevelSpinBox.h"

bool StoreZoomMode = false;
int LevelDialUnitSetting = kLevelDecibels;

int GetLevelDialUnit() {
  if (LevelDialUnitSetting != kLevelDialUnit) {
    return LevelDialUnitSetting;
  }
  // No wave view has a level scale of its own yet.
  return kLevelDecibels;
}

namespace {

// The level fields of the shell below reach the decibel arithmetic and the
// dial unit through the seam it offers.
struct TLevelServicesInstaller {
  TLevelServicesInstaller() {
    InstallLevelServices(
        {AmplitudeToRelativeDecibels, DecibelsToSampleAmplitude, GetLevelDialUnit});
  }
} const g_levelServices;

} // namespace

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
