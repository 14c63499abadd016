// The level unit of level dials (section "LevelScale", key "DialUnit").
#ifndef PROGRAM_AUDIO_VIEWS_LEVELDIALUNIT_H
#define PROGRAM_AUDIO_VIEWS_LEVELDIALUNIT_H

// The setting is kept by the level scale: LevelScale::LoadDialUnit,
// SaveDialUnit and DialUnitSetting.
#include "program/audio/views/LevelScale.h"

// The setting; "follow the view" takes the active wave window's level scale
// unit, decibels (2) while no wave window is active.
int GetLevelDialUnit();

#endif
