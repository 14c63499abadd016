// The units of positions and durations of audio, whose native value is a
// count of samples: clock time (hours down to samples), film and video
// timecode, and musical measures; and the period units, which show a
// frequency as the length of one period in those notations. The unit
// identifier's bits choose the kind and carry the display options; the
// owner's time metrics (sample rate, frame rate, musical timing) outlive the
// unit and may change between two displays.
#ifndef FRAMEWORK_VALUEEDIT_TTIMEEDITUNITS_H
#define FRAMEWORK_VALUEEDIT_TTIMEEDITUNITS_H

#include "foundation/time/TMusicTiming.h"
#include "framework/valueedit/TValueEditUnits.h"

// Unit identifier bits.
enum : long {
  kTimeUnitClock = 0x1,
  kTimeUnitTimecode = 0x2,
  kTimeUnitSamples = 0x4,
  kTimeUnitMeasure = 0x8,
  kTimeUnitMinutes = 0x80,
  kTimeUnitSeconds = 0x100,
  kTimeUnitMilliseconds = 0x200,
  kTimeUnitMicroseconds = 0x400,
  kTimeUnitQuarterFrames = 0x800,
  kTimeUnitHundredthFrames = 0x1000,
  kTimeUnitBlankFill = 0x2000,
  kTimeUnitNoFill = 0x4000,
  kTimeUnitLabels = 0x8000,
  kTimeUnitCompact = 0x20000,
  kTimeUnitFrameRateMask = 0x3C0000,
  kTimeUnitFromOne = 0x400000,
  kTimeUnitFramesOnly = 0x1000000,
};

// What the clock time, timecode and measure units share: the owner's
// metrics and the unit identifier's option bits. A signed value carries its
// sign in the first field.
class UVELLE_API TTimeFieldsEditUnit : public TNumericEditUnit {
public:
  ~TTimeFieldsEditUnit() override;

protected:
  TTimeFieldsEditUnit(TNumericEditControl& control, bool reshapeWithFocus,
                      TTimeMetrics const& metrics, long options);

  TTimeMetrics const* Metrics;
  long Options;
};

class UVELLE_API TTimeEditUnit : public TTimeFieldsEditUnit {
public:
  TTimeEditUnit(TNumericEditControl& control, TTimeMetrics const& metrics, long options);
  bool TokensToValue(double* value, bool clamp) const override;
  void ValueToTokens(double value) override;
};

class UVELLE_API TPeriodTimeEditUnit : public TTimeEditUnit {
public:
  TPeriodTimeEditUnit(TNumericEditControl& control, TTimeMetrics const& metrics, int options);
  double NativeToVisual(double value, int decimals) const override;
  double VisualToNative(double value) const override;
};

class UVELLE_API TTimecodeEditUnit : public TTimeFieldsEditUnit {
public:
  TTimecodeEditUnit(TNumericEditControl& control, TTimeMetrics const& metrics, long options);
  bool TokensToValue(double* value, bool clamp) const override;
  void ValueToTokens(double value) override;
  // The frame rate the options choose, else the metrics'.
  double GetActualFramesPerSecond() const;
};

class UVELLE_API TMeasureEditUnit : public TTimeFieldsEditUnit {
public:
  TMeasureEditUnit(TNumericEditControl& control, TTimeMetrics const& metrics, int options);
  bool TokensToValue(double* value, bool clamp) const override;
  void ValueToTokens(double value) override;
};

class UVELLE_API TPeriodMeasureEditUnit : public TMeasureEditUnit {
public:
  TPeriodMeasureEditUnit(TNumericEditControl& control, TTimeMetrics const& metrics, int options);
  double NativeToVisual(double value, int decimals) const override;
  double VisualToNative(double value) const override;
};

class UVELLE_API TPeriodSampleEditUnit : public TRealNumberEditUnit {
public:
  TPeriodSampleEditUnit(TNumericEditControl& control, TTimeMetrics const& metrics);
  double NativeToVisual(double value, int decimals) const override;
  double VisualToNative(double value) const override;

protected:
  TTimeMetrics const* Metrics;
};

#endif
