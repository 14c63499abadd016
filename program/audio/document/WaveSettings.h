// The audio document's process-wide options (section "Wave" of the settings
// tree), read at start and written at exit, and the texts of a 16-bit level
// for the level scale.
#ifndef PROGRAM_AUDIO_DOCUMENT_WAVESETTINGS_H
#define PROGRAM_AUDIO_DOCUMENT_WAVESETTINGS_H

#include "foundation/text/TString.h"

#include <cstdint>

class TConfig;

struct TWaveToggles {
  // "Snap": zero crossings ("On"), the time grid ("Time"), the views' zoom
  // option, the search range in milliseconds and the slopes sought (0
  // falling, 1 rising, 2 any).
  bool Snap = true;
  bool SnapTime = false;
  bool SnapHZoom = true;
  int ScanRange = 50;
  int LeftSlope = 1;
  int RightSlope = 1;
  // "NewWave": 1 mono, 2 stereo interleaved, 3 stereo in two files.
  int NewChannels = 2;
  int NewResolution = 16;
  unsigned NewRate = 44100;
  unsigned NewOtherRate = 44100;
  bool SelLevelShift = true;
  bool MagnetMark = true;
  bool AutoPlay = true;
  bool StopScrub = false;
  bool RestartOnLoopChg = true;
};
TWaveToggles& WaveToggles();

// Missing keys give the defaults; reading also limits the undo history of
// every wave made afterwards to one step. The tree's level is kept.
void LoadWaveSettings(TConfig& config);
void SaveWaveSettings(TConfig& config);

// 32767 or more: "0 dB"; format (printf, for a double) or whole decibels.
TString<char> FormatLevelAsDecibels(std::int32_t level, bool keepSign, char const* format);
// Hundredths below 10 %, tenths from there, trailing zeros left out.
TString<char> FormatLevelAsPercent(std::int32_t level);
TString<char> FormatLevelAsValue(std::int32_t level);

#endif
