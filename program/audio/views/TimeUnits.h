// The vocabulary in which the audio views show and take positions and
// levels: time and level unit codes, the process-wide time display settings,
// the texts of positions and levels, sample/tick conversions and the zoom
// record that converts between samples and pixels.
#ifndef PROGRAM_AUDIO_VIEWS_TIMEUNITS_H
#define PROGRAM_AUDIO_VIEWS_TIMEUNITS_H

#include "foundation/text/TString.h"
#include "program/shell/LevelUnit.h"

#include <cstdint>

class TConfig;
class TSamplePattern;
class TWave;
class TWaveNavigationView;
class WaveView;

enum ETimeUnit : int {
  kTimeUnitTime = 0,
  kTimeUnitSamples = 1,
  kTimeUnitTimecode = 2,
  kTimeUnitBarsFromOne = 3,
  kTimeUnitBarsFromZero = 4,
  kTimeUnitBytes = 5,
  kTimeUnitFollowRuler = 6,
  kTimeUnitCdFrames = 7,
};

// Section "TimeScale" of the preferences.
struct TimeDisplaySettings {
  int DialUnit = kTimeUnitFollowRuler;
  double FrameRate = 25.0;
  int Options = 0;
  double Tempo = 120.0;
  int BeatMeasure = 4;
  int BeatWholeNote = 4;
  int Ticks = 768;
  int ScrubDelay = 300;
  bool ScrubPlayToolOnly = false;

  int TicksPerBeat() const { return Ticks * 4 / BeatWholeNote; }
  int TicksPerBar() const { return TicksPerBeat() * BeatMeasure; }
  double TicksPerSecond() const { return double(Ticks) * Tempo / 60.0; }
};
TimeDisplaySettings& TimeDisplay();

void LoadTimeScaleSettings(TConfig& config);
void SaveTimeScaleSettings(TConfig& config);
// The time unit of dials; "follow the ruler" takes the active wave window's.
int GetRulerTimeDialUnit();

// The sample/tick conversions are TimeScale::SamplesToTicks and
// TimeScale::TicksToSamples (TimeScale.h).

// The text of a sample position (at most 64 characters with the end).
char* FormatRulerLabel(char* buffer, long long position, int unit, long long interval,
                       TSamplePattern const& pattern, WaveView const* view);
char* FormatLevelLabel(char* buffer, int value, int unit, int precision);

// CD positions in frames of 1/75 s, whole seconds and durations.
char* FormatCdFrameTime(long frames, char* buffer, int style, bool colonBeforeFrames);
TString<char> CdFrameTimeString(long frames, int style, bool colonBeforeFrames);
char* FormatCdFrameClock(long frames, char* buffer);
TString<char> CdFrameClockString(long frames);
char* FormatSecondsText(int seconds, char* buffer);
char* FormatDurationText(double seconds, char* buffer);

// The wave's length (mode 1: its selection's, in brackets) in the view's
// time unit; "0" in the units that show no length.
TString<char> WaveLengthText(TWave const& wave, int mode, TWaveNavigationView const& view);

// Samples per pixel of a wave view; exactly one integer field is set in a
// usable record, and only they are converted with.
struct TWaveZoom {
  double Zoom = 0.0;
  std::int64_t SamplesPerPixel = 0;
  int PixelsPerSample = 0;

  bool SetFromDouble(double zoom);
  bool Set(std::int64_t samplesPerPixel, int pixelsPerSample);
  std::int64_t SamplesToPixels(std::int64_t n) const;
  std::int64_t SampleToLastPixel(std::int64_t n) const;
  std::int64_t PixelsToSamples(std::int64_t n) const;
  std::int64_t PixelToSample(std::int64_t n) const;
  std::int64_t PixelToLastSample(std::int64_t n) const;
};

#endif
