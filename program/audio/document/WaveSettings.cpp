/*
 * Holds one set of wave options for the whole process, moves it between memory and the settings
 * tree, and turns sample levels into display text. Loading and saving walk the same path, down
 * into "Wave", through its "Snap" and "NewWave" branches and back, so a key or level changed in
 * one must be changed in the other. Callers reach the options through a reference to the single
 * shared object, so a change is seen everywhere at once and lasts only if it is saved. The level
 * formatters keep no state.
 */
#include "program/audio/document/WaveSettings.h"

#include "foundation/persistence/TConfig.h"
#include "program/audio/document/Decibels.h"
#include "program/audio/document/TWave.h"

#include <cmath>
#include <cstdio>

TWaveToggles& WaveToggles() {
  static TWaveToggles toggles;
  return toggles;
}

void LoadWaveSettings(TConfig& config) {
  // The guard puts the tree back at its old level on leaving, which is why "Wave" has no MoveUp of
  // its own at the end.
  RestoreConfigLevel const keep(config);
  TWaveToggles& t = WaveToggles();
  // Fallbacks come from a fresh object, not from the current options, so loading again resets an
  // option whose key is missing.
  TWaveToggles const defaults;
  config.MoveDown("Wave");
  config.MoveDown("Snap");
  t.Snap = config.GetValue(defaults.Snap, "On");
  t.SnapTime = config.GetValue(defaults.SnapTime, "Time");
  t.SnapHZoom = config.GetValue(defaults.SnapHZoom, "HZoom");
  t.ScanRange = config.GetValue(defaults.ScanRange, "ScanRange");
  t.LeftSlope = config.GetValue(defaults.LeftSlope, "LeftSlope");
  t.RightSlope = config.GetValue(defaults.RightSlope, "RightSlope");
  config.MoveUp();
  config.MoveDown("NewWave");
  t.NewChannels = config.GetValue(defaults.NewChannels, "Chan");
  t.NewResolution = config.GetValue(defaults.NewResolution, "Res");
  t.NewRate = config.GetValue(defaults.NewRate, "Rate");
  t.NewOtherRate = config.GetValue(defaults.NewOtherRate, "XRate");
  config.MoveUp();
  // The undo limit is fixed here rather than read from the tree, and SaveWaveSettings does not
  // write it.
  TWave::s_undoLimit = 1;
  t.SelLevelShift = config.GetValue(defaults.SelLevelShift, "SelLevelShift");
  t.MagnetMark = config.GetValue(defaults.MagnetMark, "MagnetMark");
  t.AutoPlay = config.GetValue(defaults.AutoPlay, "AutoPlay");
  t.StopScrub = config.GetValue(defaults.StopScrub, "StopScrub");
  t.RestartOnLoopChg = config.GetValue(defaults.RestartOnLoopChg, "RestartOnLoopChg");
}

void SaveWaveSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  TWaveToggles const& t = WaveToggles();
  config.MoveDown("Wave");
  config.MoveDown("Snap");
  config.SetValue(t.Snap, "On");
  config.SetValue(t.SnapTime, "Time");
  config.SetValue(t.SnapHZoom, "HZoom");
  config.SetValue(t.ScanRange, "ScanRange");
  config.SetValue(t.LeftSlope, "LeftSlope");
  config.SetValue(t.RightSlope, "RightSlope");
  config.MoveUp();
  config.MoveDown("NewWave");
  config.SetValue(t.NewChannels, "Chan");
  config.SetValue(t.NewResolution, "Res");
  config.SetValue(t.NewRate, "Rate");
  config.SetValue(t.NewOtherRate, "XRate");
  config.MoveUp();
  config.SetValue(t.SelLevelShift, "SelLevelShift");
  config.SetValue(t.MagnetMark, "MagnetMark");
  config.SetValue(t.AutoPlay, "AutoPlay");
  config.SetValue(t.StopScrub, "StopScrub");
  config.SetValue(t.RestartOnLoopChg, "RestartOnLoopChg");
}

TString<char> FormatLevelAsDecibels(std::int32_t level, bool keepSign, char const* format) {
  if (level >= 32767)
    return TString<char>("0 dB");
  double value = AmplitudeToRelativeDecibels(level);
  char text[64];
  if (format != nullptr) {
    // Printing a bare 0 keeps a format with decimals from showing "0.00", and it applies whatever
    // keepSign says.
    if (value >= 0.0) {
      std::snprintf(text, sizeof text, "0");
    } else {
      if (!keepSign)
        value = -value;
      std::snprintf(text, sizeof text, format, value);
    }
  } else {
    // The cast cuts toward zero: -6.9 shows as 6, or as -6 with keepSign, and -0.5 shows as 0
    // without a sign.
    long whole = static_cast<long>(value);
    if (whole != 0 && !keepSign && whole < 0)
      whole = -whole;
    std::snprintf(text, sizeof text, "%ld", whole);
  }
  return TString<char>(text) + " dB";
}

TString<char> FormatLevelAsPercent(std::int32_t level) {
  // 32768, the magnitude of the lowest 16-bit sample, counts as full scale, so it reads 100 % like
  // 32767.
  if (level == 32768)
    level = 32767;
  // h counts hundredths of a percent, rounded down. Level 1000 gives 305 and prints "3.05 %";
  // level 5000 gives 1525 and prints "15.2 %"; level 16384 gives 5000 and prints "50 %".
  long const h = static_cast<long>(std::int64_t(level) * 10000 / 32767);
  char text[32];
  int at = std::snprintf(text, sizeof text, "%ld", h / 100);
  long const rest = h % 100;
  if (rest != 0) {
    // Below 10 % the rest keeps two digits, so the 5 of 305 prints as ".05" and not ".5". From 10
    // % on, the last digit is cut off, not rounded, and a tenth of 0 is left out together with its
    // point.
    if (h < 1000)
      at += std::snprintf(text + at, sizeof text - std::size_t(at), ".%02ld", rest);
    else if (rest / 10 != 0)
      at += std::snprintf(text + at, sizeof text - std::size_t(at), ".%ld", rest / 10);
  }
  std::snprintf(text + at, sizeof text - std::size_t(at), " %%");
  return TString<char>(text);
}

TString<char> FormatLevelAsValue(std::int32_t level) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(level));
  return TString<char>(text);
}
