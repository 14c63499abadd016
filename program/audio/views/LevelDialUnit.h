// The level unit of level dials (section "LevelScale", key "DialUnit").
#ifndef PROGRAM_AUDIO_VIEWS_LEVELDIALUNIT_H
#define PROGRAM_AUDIO_VIEWS_LEVELDIALUNIT_H

class TConfig;

namespace LevelScale {
void LoadDialUnit(TConfig& config);
void SaveDialUnit(TConfig& config);
// The stored setting, "follow the view" (3) included.
int& DialUnitSetting();
} // namespace LevelScale

// The setting; "follow the view" takes the active wave window's level scale
// unit, decibels (2) while no wave window is active.
int GetLevelDialUnit();

#endif
