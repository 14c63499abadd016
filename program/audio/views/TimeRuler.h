// The audio-montage time ruler: a band of tick marks at even steps chosen for
// the zoom and labels of the displayed time in clock time, timecode, samples
// or bars, drawn into any device context. The settings record chooses the
// unit, the label formats, an offset and the time metrics and persists in
// tagged streams; the format record holds the band, font, colours and zoom.
#ifndef PROGRAM_AUDIO_VIEWS_TIMERULER_H
#define PROGRAM_AUDIO_VIEWS_TIMERULER_H

#include "foundation/core/Geometry.h"
#include "foundation/time/TMusicTiming.h"
#include "program/audio/views/TimeUnits.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class TDC;
class TFont;
class TTaggedInputStream;
class TTaggedOutputStream;

enum ETimeRulerUnit : std::int32_t {
  kRulerClock = 1,
  kRulerTimecode = 2,
  kRulerSamples = 3,
  kRulerBars = 4,
};

// Label format bits besides the unit bits of the time formatter.
enum : std::uint32_t {
  kRulerQuarterFrames = 0x800,
  kRulerHundredthFrames = 0x1000,
  kRulerTimecodeLetters = 0x8000,
  // Timecode format: the decimal step table in place of the clock table.
  kRulerDecimalTimecodeSteps = 0x1000000,
};

struct TTimeRulerSettings {
  std::int64_t Offset = 0;
  std::int32_t Unit = kRulerClock;
  std::uint32_t LabelFormat = 961;
  std::uint32_t TimecodeFormat = 2;
  std::uint32_t ClockFormat = 961;
  TTimeMetrics Metrics;

  void Init(double sampleRate);
  // Bars only: the label format follows whether the offset is 0.
  bool UpdateBarsFormat();
  void WriteState(TTaggedOutputStream& out, char const* tag, int index) const;
  // False when the group is missing. Values outside their ranges keep the
  // current ones.
  bool RestoreState(TTaggedInputStream& in, char const* tag, int index);
};
void InitTimeRulerSettings(TTimeRulerSettings& settings);

// The step of the major ticks for a label that needs minSpan samples.
struct TTimeRulerStep {
  // In the unit's measure: ns for clock time and timecode, samples, ticks.
  double Step = 0;
  double StepSamples = 0;
  int Divisions = 10;
  std::uint32_t LabelFormat = 0;
};
TTimeRulerStep ChooseTimeRulerStep(TTimeRulerSettings const& settings, double minSpan);

struct TTimeRulerHit {
  std::int64_t Time;
  RECT Box;
  std::int32_t Kind;
  std::int32_t Reserved;
  std::int32_t Index;
};
struct TTimeRulerHitList {
  bool Filled = false;
  std::vector<TTimeRulerHit> Hits;
};

class TTimeRulerFormat {
public:
  struct TStyle {
    std::uint32_t Flags;
    int FontNumber;
    int HeightStep;
    COLORREF TickColor;
    COLORREF LabelColor;
  };
  TTimeRulerFormat(TWaveZoom const& zoom, TStyle const* style);

  // Text height x 5/3, raised to a multiple of the step.
  static int MeasureHeight(HDC dc, int fontNumber, int step);
  double SamplesToTicks(double samples) const;
  double TicksToSamples(double ticks) const;

  TRect const* Band = nullptr;
  int LineHeight = 0;
  TTimeRulerSettings const* Settings = nullptr;
  int FontNumber = 3;
  TWaveZoom Zoom;
  std::int64_t const* Origin = nullptr;
  std::uint32_t Flags = 1;
  COLORREF TickColor = RGB(0, 0, 0);
  COLORREF LabelColor = RGB(0, 0, 0);
};

class TTimeRuler {
public:
  static void Draw(TTimeRulerFormat const& format, HDC dc, TRect const* clip,
                   std::vector<int>* ticks, TTimeRulerHitList* hits);
};

#endif
