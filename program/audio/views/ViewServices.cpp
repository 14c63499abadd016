#include "program/audio/views/ViewServices.h"

#include "program/audio/processing/Decibels.h"
#include "program/audio/views/LevelDialUnit.h"
#include "program/shell/LevelSpinBox.h"

bool StoreZoomMode = false;

namespace {

// The level fields of the shell below reach the decibel arithmetic and the
// dial unit through the seam it offers.
struct TLevelServicesInstaller {
  TLevelServicesInstaller() {
    InstallLevelServices(
        {[](int amplitude) { return AmplitudeToRelativeDecibels(amplitude); },
         [](double decibels) { return static_cast<int>(DecibelsToSampleAmplitude(decibels)); },
         GetLevelDialUnit});
  }
} const g_levelServices;

} // namespace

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
