#include "program/audio/views/LevelDialUnit.h"

#include "foundation/persistence/TConfig.h"
#include "program/audio/document/Decibels.h"
#include "program/audio/views/ViewServices.h"
#include "program/shell/LevelSpinBox.h"

int& LevelScale::DialUnitSetting() {
  static int unit = 2;
  return unit;
}

void LevelScale::LoadDialUnit(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("LevelScale");
  int const unit = config.GetValue(2, "DialUnit");
  DialUnitSetting() = unit >= 0 && unit <= 3 ? unit : 2;
}

void LevelScale::SaveDialUnit(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("LevelScale");
  config.SetValue(DialUnitSetting(), "DialUnit");
}

int GetLevelDialUnit() {
  int const unit = LevelScale::DialUnitSetting();
  if (unit != 3)
    return unit;
  WaveView const* const view = GetActiveWaveView();
  return view != nullptr ? view->GetLevelDialUnit() : 2;
}

namespace {

// The level fields of the shell below reach the decibel arithmetic and the
// dial unit through the seam it offers. The installer sits beside the dial
// unit: a program that loads or asks the unit links this file, and with it
// the installer.
struct TLevelServicesInstaller {
  TLevelServicesInstaller() {
    InstallLevelServices(
        {[](int amplitude) { return AmplitudeToRelativeDecibels(amplitude); },
         [](double decibels) { return static_cast<int>(DecibelsToSampleAmplitude(decibels)); },
         GetLevelDialUnit});
  }
} const g_levelServices;

} // namespace
