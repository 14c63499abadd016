#include "program/audio/views/LevelDialUnit.h"

#include "foundation/persistence/TConfig.h"
#include "program/audio/views/ViewServices.h"

namespace LevelScale {

int& DialUnitSetting() {
  static int unit = 2;
  return unit;
}

void LoadDialUnit(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("LevelScale");
  int const unit = config.GetValue(2, "DialUnit");
  DialUnitSetting() = unit >= 0 && unit <= 3 ? unit : 2;
}

void SaveDialUnit(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("LevelScale");
  config.SetValue(DialUnitSetting(), "DialUnit");
}

} // namespace LevelScale

int GetLevelDialUnit() {
  int const unit = LevelScale::DialUnitSetting();
  if (unit != 3)
    return unit;
  // Wave views have no level scale yet: the active one answers decibels too.
  return 2;
}
