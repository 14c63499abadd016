// The six display style slots the wave windows start from and the presets
// apply, and how they are read from and written to the settings tree. Values
// outside their ranges take the defaults, so a hand-edited or damaged file
// never gives a view a look it cannot draw.
#ifndef PROGRAM_AUDIO_VIEWS_WAVESTYLESETTINGS_H
#define PROGRAM_AUDIO_VIEWS_WAVESTYLESETTINGS_H

#include "program/audio/views/WaveDisplayStyle.h"

class TConfig;
class WaveView;

constexpr int kWaveStyleSlots = 6;

struct WaveStyleSlot {
  WaveViewStyle View[2];       // main view, overview
  TimeScaleStyle TimeRuler[2]; // main view, overview
  LevelScaleStyle LevelScale;  // the main view's
  WavePaneColors Colors[4];    // main 0, main 1, overview 0, overview 1
};
// The slot's record; slots outside 0..5 give slot 0.
WaveStyleSlot& WaveStyleSlotAt(int slot);
void ResetWaveStyleSlots();

void LoadWaveViewStyle(TConfig& config, int slot);
void SaveWaveViewStyle(TConfig& config, int slot);
void LoadWavePaneColors(TConfig& config, int slot);
void SaveWavePaneColors(TConfig& config, int slot);

void BuildDisplayStyleFromDefaults(WaveDisplayStyle& style, int viewIndex);
void BuildDisplayStyleFromView(WaveDisplayStyle& style, WaveView const& view);

#endif
