#include "foundation/time/TMusicTiming.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/valueedit/TMusicEditUnits.h"
#include "framework/valueedit/TTimeEditUnits.h"
#include "framework/valueedit/TValueEditUnits.h"
#include "framework/valueedit/TValueEditors.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace UvelleTest;
using WString = TString<unsigned short>;

// A numeric control whose apparent focus a test chooses, without a window.
class TFocusControl : public TNumericEditControl {
public:
  TFocusControl(double min, double max)
      : TNumericEditControl(nullptr, 300, TRect(0, 0, 200, 24), 0) {
    // The range is in place before Install can hand over a unit, so a unit built on this control
    // finds its bounds set.
    Minimum = min;
    Maximum = max;
  }
  bool Apparent = false;
  // Units behave differently with focus, so the answer comes from a flag and needs no real window
  // focus.
  bool HasApparentFocus() const override { return Apparent; }
  // Shows value with the unit; answers the text of the visible tokens.
  std::string Show(double value, bool focused) {
    // The flag is set before the tokens are filled because the text depends on it: with two
    // decimals 3.0 gives "3" unfocused and "3.00" focused.
    Apparent = focused;
    NumericUnit->ValueToTokens(value);
    return Text(*NumericUnit);
  }
  static std::string Text(TEditUnit const& unit) {
    std::string s;
    for (TEditToken* t = unit.FirstToken(); t; t = TEditUnit::Next(t)) {
      // Hidden tokens still sit in the list. Skipping them here is what lets a test see that a
      // zero field or a fraction has been left out.
      if (t->IsVisible()) {
        s += t->GetText().to_astr().c_str();
      }
    }
    return s;
  }
  // Tests pass a unit fresh from new and do not delete it themselves; a pointer they keep is used
  // just while the control lives.
  void Install(TNumericEditUnit* unit) { SetUnit(unit); }
  double Read() const {
    double v = 0;
    // Clamping is on and the result is ignored, so text out of range reads as the nearest bound. A
    // test that wants the refusal calls TokensToValue itself with false.
    NumericUnit->TokensToValue(&v, true);
    return v;
  }
  // The token is found by its id, not its place in the text, and must exist since the pointer is
  // not checked. The text goes straight into the token, past the check of single characters, and
  // the other tokens keep what Show gave them.
  void Type(int token, char const* text) { NumericUnit->FindToken(token)->SetText(WString(text)); }
};

WString Wide(char const* text) {
  return WString(text);
}

TEST(EditUnitKindsTest, RealPercentDecibelAndHexShowTheirValues) {
  // Some rows are worked values: 20 * log10(10^0.3) is +6.00 dB, and 0.0001 is 0.01 percent, which
  // one decimal would round to zero but which must appear as the smallest step, 0.1 %. Likewise
  // 0.00004 must appear as 0.01 % with two decimals. Silence has no finite decibel value and is
  // expected as -120 dB.
  struct TCase {
    char const* Kind;
    int Decimals;
    double Min;
    double Max;
    double Value;
    bool Focused;
    char const* Shown;
  } const cases[] = {
      {"real", 2, 0, 10, 3.0, false, "3"},
      {"real", 2, 0, 10, 3.0, true, "3.00"},
      {"real", 2, -10, 10, -0.5, false, "-0.50"},
      {"real", 2, -10, 10, -0.5, true, "-0.50"},
      {"real", 2, 0, 10, 3.25, false, "3.25"},
      // The rounded fraction carries into the integer part.
      {"real", 2, 0, 10, 2.999, true, "3.00"},
      {"real", 2, 0, 10, 2.999, false, "3"},
      {"real", 2, -10, 10, -2.999, true, "-3.00"},
      {"real", 0, 0, 10, 7, false, "7"},
      {"percent", 1, 0, 1, 0.5, true, "50.0 %"},
      {"percent", 1, 0, 1, 0.0001, false, "0.1 %"},
      {"percent", 2, 0, 1, 0.00004, false, "0.01 %"},
      {"decibel", 2, std::ldexp(1.0, -24), 1, 1.0, false, "0 dB"},
      {"decibel", 2, std::ldexp(1.0, -24), 1, 1.0, true, "0.00 dB"},
      {"decibel", 2, std::ldexp(1.0, -24), 1, 0.0, false, "-120 dB"},
      {"decibel", 2, 0.001, 4, std::pow(10.0, 0.3), true, "+6.00 dB"},
      {"hex", 0, 0, 4095, 255, false, "0xFF"},
      {"hexdigits", 0, 0, 4095, 255, false, "FF"},
  };
  for (TCase const& c : cases) {
    TFocusControl control(c.Min, c.Max);
    std::string const kind = c.Kind;
    if (kind == "real") {
      control.Install(new TRealNumberEditUnit(control, c.Decimals, nullptr));
    } else if (kind == "percent") {
      control.Install(new TPercentEditUnit(control, c.Decimals));
    } else if (kind == "decibel") {
      control.Install(new TDecibelEditUnit(control, c.Decimals));
    } else {
      // Both remaining kinds end here and differ in the prefix alone: 255 is "0xFF" or "FF".
      control.Install(new THexEditUnit(control, kind == "hex" ? HexWithPrefix : HexDigitsOnly, 0));
    }
    EXPECT_EQ(control.Show(c.Value, c.Focused), c.Shown) << c.Kind << " " << c.Value;
  }
}

TEST(EditUnitKindsTest, TypedFieldsReadBackInNativeUnits) {
  TFocusControl real(-100, 100);
  real.Install(new TRealNumberEditUnit(real, 3, nullptr));
  real.Show(0, true);
  real.Type(0, "12");
  real.Type(1, "5");
  EXPECT_DOUBLE_EQ(real.Read(), 12.5);
  // An integer part of zero has no sign as a number, so the minus must be taken from the text:
  // "-0" and "25" are -0.25, not 0.25.
  real.Type(0, "-0");
  real.Type(1, "25");
  EXPECT_DOUBLE_EQ(real.Read(), -0.25);

  TFocusControl percent(0, 1);
  percent.Install(new TPercentEditUnit(percent, 1));
  percent.Show(0.5, false);
  percent.Type(0, "25");
  EXPECT_DOUBLE_EQ(percent.Read(), 0.25);

  TFocusControl decibel(std::ldexp(1.0, -24), 1);
  decibel.Install(new TDecibelEditUnit(decibel, 2));
  decibel.Show(0.5, true);
  decibel.Type(0, "-6");
  decibel.Type(1, "02");
  // The two fields make -6.02 dB, and -6.02 / 20 is the exponent -0.301.
  EXPECT_NEAR(decibel.Read(), std::pow(10.0, -0.301), 1e-12);

  TFocusControl hex(0, 4095);
  hex.Install(new THexEditUnit(hex, HexWithPrefix, 0));
  hex.Show(0, false);
  // The digits are typed without the prefix, which is not part of token 0: 1F is 16 + 15 = 31.
  hex.Type(0, "1F");
  EXPECT_DOUBLE_EQ(hex.Read(), 31);
  // Out of range: clamped when asked, refused otherwise.
  hex.Type(0, "FFFF");
  double v = 0;
  // FFFF is 65535, above the maximum of 4095. The next line reads the same text with clamping and
  // gets the bound.
  EXPECT_FALSE(hex.GetUnit()->TokensToValue(&v, false));
  EXPECT_DOUBLE_EQ(hex.Read(), 4095);
}

// The figures behind the expected values: a frame lasts 44100 / 25 = 1764 samples, a quarter note
// 0.5 s or 22050 samples, and a 4/4 bar 88200 samples. A quarter note has 960 ticks.
TTimeMetrics Metrics44k() {
  TTimeMetrics metrics(44100);
  metrics.SetFrameRate(25);
  metrics.SetMusicTiming(TMusicTiming(120, 960, 4, 4));
  return metrics;
}

TEST(EditUnitKindsTest, ClockTimeShowsItsFieldsUnderTheOptions) {
  TTimeMetrics const metrics = Metrics44k();
  long const options = 0x1 | 0x80 | 0x100 | 0x200;
  TFocusControl control(-44100.0 * 3600, 44100.0 * 3600);
  control.Install(new TTimeEditUnit(control, metrics, options));
  // 66150 / 44100 is 1.5 s. The hours and minutes are zero and therefore stay hidden without
  // focus.
  EXPECT_EQ(control.Show(66150, false), "1 s 500 ms ");
  EXPECT_EQ(control.Show(-66150, false), "-1 s 500 ms ");
  // Nothing to show but a maximum of an hour: the seconds alone.
  EXPECT_EQ(control.Show(0, false), "0 s ");
  // With focus the zero fields appear too, so that they can be typed into.
  EXPECT_EQ(control.Show(0, true), "0 h 0 mn 0 s 0 ms ");
  EXPECT_DOUBLE_EQ(control.Read(), 0);
  control.Show(66150, true);
  // Token 2 holds the minutes: 2 * 60 s plus the 1.5 s already shown is 121.5 s.
  control.Type(2, "2");
  EXPECT_DOUBLE_EQ(control.Read(), 44100.0 * 121.5);
  // A "-" before an all-zero value makes it negative.
  control.Show(0, true);
  // The minus is typed in the hours, which stay zero, and the seconds come from another token. The
  // sign has to reach the whole value: -2 s is -88200 samples.
  control.Type(1, "-0");
  control.Type(3, "2");
  EXPECT_DOUBLE_EQ(control.Read(), -88200);

  TFocusControl compact(0, 44100.0 * 10);
  compact.Install(new TTimeEditUnit(compact, metrics, options | 0x400 | 0x20000));
  compact.Show(0, true);
  TEditToken const* const micro = compact.GetUnit()->FindToken(5);
  ASSERT_NE(micro, nullptr);
  // One sample at 44100 lasts 1000000 / 44100 = 22.68 microseconds, so a step smaller than 23
  // would not reach the next sample.
  EXPECT_EQ(micro->GetMinStep(), 23);
  EXPECT_EQ(compact.Show(66150, false), "1s 500ms ");
}

// The fields are floors of quotients whose divisors (44.1 samples a
// millisecond) have no exact binary form: each rate must show the whole
// units that the count of samples holds, on both targets alike.
TEST(EditUnitKindsTest, TimeAndMeasureFieldsAreWholeAtEveryRate) {
  long const clock = 0x1 | 0x80 | 0x100 | 0x200;
  long const fine = clock | 0x400 | 0x4;
  // The measure rows follow from 120 quarters a minute: 9.75 s is 19.5 quarters, that is four full
  // bars, three beats and half a beat. Counting bars and beats from one gives 5:4, and half of 960
  // ticks gives 480. In the timecode rows 0.12 s * 25 is frame 3 and 0.96 s * 25 is frame 24.
  struct TCase {
    char const* Kind;
    long Options;
    double Seconds; // of the value, times the rate: whole samples at every rate
    double ExtraSamples;
    char const* Shown;
  } const cases[] = {
      {"clock", clock, 1.5, 0, "1 s 500 ms "},
      {"clock", clock, 61.25, 0, "1 mn 1 s 250 ms "},
      {"clock", clock, 0.999, 0, "999 ms "},
      {"clock", clock | 0x4, 0.5, 1, "500 ms 1 smp"},
      {"clock", fine, 1.5, 0, "1 s 500 ms "},
      {"clock", fine, 0.26, 0, "260 ms "},
      // Fields of zero are left out of an unfocused value.
      {"clock", fine, 3600.02, 0, "1 h 20 ms "},
      {"timecode", 0x2 | 0x8000 | 0x80000, 61.12, 0, "0 h 01 mn 01 s 03 fr "},
      {"timecode", 0x2 | 0x8000 | 0x80000, 0.96, 0, "0 h 00 mn 00 s 24 fr "},
      {"measure", 0x8 | 0x400000, 2, 0, "2:1:000"},
      {"measure", 0x8 | 0x400000, 2.5, 0, "2:2:000"},
      {"measure", 0x8 | 0x400000, 9.75, 0, "5:4:480"},
  };
  for (double const rate : {8000.0, 22050.0, 44100.0, 48000.0, 96000.0}) {
    // The metrics are built anew for the rate under test, and the controls that use them live
    // inside this loop, so they go first.
    TTimeMetrics metrics(rate);
    metrics.SetFrameRate(25);
    metrics.SetMusicTiming(TMusicTiming(120, 960, 4, 4));
    for (TCase const& c : cases) {
      // The maximum is two hours at the current rate, which leaves room for the row just above one
      // hour.
      TFocusControl control(0, rate * 7200);
      std::string const kind = c.Kind;
      if (kind == "clock") {
        control.Install(new TTimeEditUnit(control, metrics, c.Options));
      } else if (kind == "timecode") {
        control.Install(new TTimecodeEditUnit(control, metrics, c.Options));
      } else {
        control.Install(new TMeasureEditUnit(control, metrics, c.Options));
      }
      // Rounding removes the binary error of the product, so that 0.26 s at 44100 starts from the
      // count 11466 and not from a hair beside it.
      double const value = std::nearbyint(c.Seconds * rate) + c.ExtraSamples;
      EXPECT_EQ(control.Show(value, false), c.Shown)
          << c.Kind << " " << c.Seconds << " s at " << rate;
    }
    // A period in samples counts whole samples of the frequency's period.
    TFocusControl period(1, 20000);
    period.Install(new TPeriodSampleEditUnit(period, metrics));
    // 50 Hz lasts rate / 50 samples, which is whole for the five rates: 160 at 8000, 441 at 22050,
    // 1920 at 96000.
    std::string const samples = std::to_string(static_cast<long>(rate / 50)) + " smp";
    EXPECT_EQ(period.Show(50, false), samples) << rate;
  }
}

TEST(EditUnitKindsTest, TimecodeLabelsFramesAndDropFrameCounting) {
  TTimeMetrics metrics = Metrics44k();
  TFocusControl control(0, 44100.0 * 3600 * 2);
  control.Install(new TTimecodeEditUnit(control, metrics, 0x2 | 0x8000 | 0x80000));
  EXPECT_EQ(control.Show(44100.0 * 61 + 44100.0 / 25 * 3, false), "0 h 01 mn 01 s 03 fr ");
  TEditToken const* const frames = control.GetUnit()->FindToken(4);
  ASSERT_NE(frames, nullptr);
  // Frames count from zero, so 25 frames a second end at 24.
  EXPECT_DOUBLE_EQ(frames->GetMaxPossibleValue(), 24);

  TFocusControl millis(0, 44100.0 * 3600);
  millis.Install(new TTimecodeEditUnit(millis, metrics, 0x2 | 0x8000 | 0x180000));
  EXPECT_NE(millis.Show(44100, false).find(" ms "), std::string::npos);

  metrics.SetDropMode(true);
  TFocusControl drop(0, 44100.0 * 3600 * 2);
  drop.Install(new TTimecodeEditUnit(drop, metrics, 0x2 | 0xC0000));
  drop.Show(0, true);
  drop.Type(1, "0");
  drop.Type(2, "1");
  drop.Type(3, "0");
  drop.Type(4, "2");
  // Drop-frame counting skips two labels at the start of a minute, except in each tenth minute.
  // 0:01:00 frame 2 is thus 1800 + 2 - 2 = 1800 real frames, written here as 1798 + 2, at 29.97 a
  // second.
  EXPECT_NEAR(drop.Read(), 44100.0 * (1798 + 2) / 29.97, 1e-6);
  drop.Type(1, "1");
  drop.Type(2, "0");
  drop.Type(4, "0");
  // An hour has 54 minutes that skip labels: 108000 - 108 = 107892 frames, and at 29.97 a second
  // that is 3600 s again.
  EXPECT_NEAR(drop.Read(), 44100.0 * (30 * 3600 - 2 * (60 - 6)) / 29.97, 1e-6);
}

TEST(EditUnitKindsTest, TimecodeSubframesShowOnlyWithFullDisplayAndReadBack) {
  TTimeMetrics const metrics = Metrics44k();
  double const frame = 44100.0 / 25;
  // One second, three frames and two quarter frames.
  double const value = 44100 + 3 * frame + 2 * frame / 4;
  // The same half frame is shown in two scales: 2 of 4 quarter frames, or 50 of 100 hundredths.
  struct {
    long Options;
    bool Focused;
    char const* Shown;
  } const cases[] = {
      {0x2 | 0x80000 | 0x800 | 0x8000, true, "0 h 00 mn 01 s 03 fr 2 qf"},
      {0x2 | 0x80000 | 0x800, true, "0:00:01. 03.2"},
      {0x2 | 0x80000 | 0x1000 | 0x8000, true, "0 h 00 mn 01 s 03 fr 50 hf"},
      // Compact and unfocused: no zero fields, no frames, no subframes.
      {0x2 | 0x80000 | 0x800 | 0x8000 | 0x20000, false, "01 s "},
  };
  for (auto const& c : cases) {
    TFocusControl control(0, 44100.0 * 3600);
    control.Install(new TTimecodeEditUnit(control, metrics, c.Options));
    EXPECT_EQ(control.Show(value, c.Focused), c.Shown) << std::hex << c.Options;
  }
  TFocusControl quarters(0, 44100.0 * 3600);
  quarters.Install(new TTimecodeEditUnit(quarters, metrics, 0x2 | 0x80000 | 0x800 | 0x8000));
  quarters.Show(value, true);
  TEditToken const* const subframes = quarters.GetUnit()->FindToken(5);
  ASSERT_NE(subframes, nullptr);
  // Four quarters make the next frame, so the field ends at 3.
  EXPECT_DOUBLE_EQ(subframes->GetMaxPossibleValue(), 3);
  quarters.Type(5, "3");
  EXPECT_DOUBLE_EQ(quarters.Read(), 44100 + 3 * frame + 3 * frame / 4);

  TFocusControl hundredths(0, 44100.0 * 3600);
  hundredths.Install(new TTimecodeEditUnit(hundredths, metrics, 0x2 | 0x80000 | 0x1000));
  hundredths.Show(value, true);
  hundredths.Type(5, "10");
  // Ten hundredths of 1764 samples are 176.4, so a value read back need not be a whole number of
  // samples.
  EXPECT_DOUBLE_EQ(hundredths.Read(), 44100 + 3 * frame + 10 * frame / 100);
}

TEST(EditUnitKindsTest, APeriodInMeasuresShowsAndReadsAFrequency) {
  TTimeMetrics const metrics = Metrics44k();
  TFocusControl period(0.01, 20000);
  period.Install(new TPeriodMeasureEditUnit(period, metrics, 0x8 | 0x400000));
  // 0.5 Hz lasts two seconds: one bar at 120 quarters a minute in 4/4,
  // counted from one.
  EXPECT_EQ(period.Show(0.5, false), "2:1:000");
  // Reading takes the way back: 2:1:000 is one bar after the start, 2 s, and 1 / 2 s is 0.5 Hz.
  EXPECT_NEAR(period.Read(), 0.5, 1e-12);
  // Two bars are four seconds: a quarter of a hertz.
  period.Type(1, "3");
  EXPECT_NEAR(period.Read(), 0.25, 1e-12);
  // One beat is half a second: 2 Hz.
  period.Type(1, "1");
  // Both fields are typed before the next read. Between the two steps the text stands for 1:1:000,
  // a period of no length, which has no frequency.
  period.Type(2, "2");
  EXPECT_NEAR(period.Read(), 2, 1e-12);
}

TEST(EditUnitKindsTest, MeasuresCountFromOneAndPeriodsInvertFrequencies) {
  TTimeMetrics const metrics = Metrics44k();
  TFocusControl control(0, 44100.0 * 600);
  control.Install(new TMeasureEditUnit(control, metrics, 0x8 | 0x400000));
  // The start of the time line is bar 1, beat 1, while the ticks count from zero. Typing bar 2
  // below therefore adds one bar, not two.
  EXPECT_EQ(control.Show(0, false), "1:1:000");
  // One bar at 120 quarters a minute in 4/4 is two seconds.
  control.Type(1, "2");
  EXPECT_DOUBLE_EQ(control.Read(), 88200);

  TFocusControl period(1, 20000);
  period.Install(new TPeriodSampleEditUnit(period, metrics));
  EXPECT_EQ(period.Show(100, false), "441 smp");
  period.Type(0, "882");
  // The period is inverted in both directions: 44100 / 100 Hz is 441 samples, and 44100 / 882
  // samples is 50 Hz.
  EXPECT_DOUBLE_EQ(period.Read(), 50);
  TPeriodTimeEditUnit const time(period, metrics, 0x181);
  // Zero has no period, so the expected result treats it as 0.000001 Hz and stays finite.
  EXPECT_DOUBLE_EQ(time.NativeToVisual(0, 0), 44100.0 / 0.000001);
}

// A unit kind that remembers the values it was asked to show.
template <class TUnit> class TShowing : public TUnit {
public:
  using TUnit::TUnit;
  std::vector<double> Shown;
  void ValueToTokens(double value) override {
    // The value is noted first and then passed on, so the tokens are filled as in the plain unit
    // and the label can be measured.
    Shown.push_back(value);
    TUnit::ValueToTokens(value);
  }
};

TEST(EditUnitKindsTest, TheRangeLabelShowsTheSmallerVisualBoundFirst) {
  TTimeMetrics const metrics = Metrics44k();
  // A period in samples of frequencies from 1 Hz to 20000 Hz: the highest
  // frequency is the shortest period, 2 samples, and comes first.
  TFocusControl period(1, 20000);
  auto* const samples = new TShowing<TPeriodSampleEditUnit>(period, metrics);
  period.Install(samples);
  period.SetInitialValue(100);
  // Setting the initial value may have shown values already; the list is emptied so that it holds
  // just the calls made for the label.
  samples->Shown.clear();
  TSize size(0, 0);
  samples->CB_RangeLabel(0, &size);
  // 20000 Hz is about 2.2 samples and 1 Hz is 44100, so the native maximum comes first. Two
  // entries are allowed and no more: putting the field's own text back must not show up as a third
  // call.
  EXPECT_EQ(samples->Shown, (std::vector<double>{20000, 1}));
  EXPECT_GT(size.cx, 10);
  // The field shows its own value again.
  EXPECT_EQ(TFocusControl::Text(*samples), "441 smp");

  // A plain frequency keeps the native order.
  TFocusControl hertz(1, 20000);
  unsigned short const hz[] = {'H', 'z', 0};
  auto* const plain = new TShowing<TRealNumberEditUnit>(hertz, 0, hz);
  hertz.Install(plain);
  plain->Shown.clear();
  plain->CB_RangeLabel(0, &size);
  EXPECT_EQ(plain->Shown, (std::vector<double>{1, 20000}));
}

TEST(EditUnitKindsTest, TimeSignaturesPackNumeratorAndDenominator) {
  TTimeSignatureEditControl six(nullptr, 300, 6, 8);
  double v = 0;
  six.GetValue(&v, false);
  // The numerator is stored times 256 and the denominator as an index: 6 * 256 + 2 = 1538, where 2
  // is the place of 8 in its list, not 8 itself. 7/8 is 7 * 256 + 2 = 1794.
  EXPECT_DOUBLE_EQ(v, 1538);
  TTimeSignatureEditControl seven(nullptr, 301, 7, 8);
  seven.GetValue(&v, false);
  EXPECT_DOUBLE_EQ(v, 1794);
  int n = 0;
  int d = 0;
  seven.GetValue(&n, &d);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(d, 8);
  EXPECT_EQ(TFocusControl::Text(*seven.GetUnit()), "7/8");

  TEditToken* const denominator = seven.GetUnit()->FindToken(1);
  // Typed text is turned into an index: 8 gives 2 and 16 gives 3. Entries such as 3 and 0 still
  // give a valid index, 1 and 0, instead of failing.
  struct {
    char const* Typed;
    double Index;
  } const typed[] = {{"3", 1}, {"16", 3}, {"8", 2}, {"0", 0}};
  for (auto const& t : typed) {
    denominator->SetText(Wide(t.Typed));
    EXPECT_DOUBLE_EQ(denominator->StringToValue(nullptr), t.Index) << t.Typed;
  }
  // Index 5 lies past the end of the list. The call reports that with false, yet it still writes
  // the last choice: the text before it was "0", and afterwards it is "16".
  EXPECT_FALSE(denominator->ValueToString(5, false, true, true));
  EXPECT_EQ(std::string(denominator->GetText().to_astr().c_str()), "16");
}

TEST(EditUnitKindsTest, PitchShowsNoteOctaveAndCentsWhenFocused) {
  TFocusControl control(20, 20000);
  control.Install(new TPitchEditUnit(control, true));
  EXPECT_EQ(control.Show(440, false), "A 3");
  std::string const focused = control.Show(440, true);
  // Focus adds the cents, zero for an exact 440 Hz. Just the start is compared, so the text after
  // the cents is left open.
  EXPECT_EQ(focused.substr(0, 6), "A 3 0 ");
  EXPECT_NEAR(control.Read(), 440, 1e-9);

  // This token is tried out alone: it refers to the control's unit but is not added to it, and so
  // does not change the pitch field above.
  TNoteToken note(*control.GetUnit(), 0);
  WString buffer;
  // After C a sharp may still follow, so the token keeps the input; with the "#" the note is
  // complete and the input moves on.
  EXPECT_EQ(note.ProcessCharacter('c', buffer, note.GetText()), TEditToken::Accepted);
  EXPECT_EQ(note.ProcessCharacter('#', buffer, note.GetText()), TEditToken::AcceptedGoNext);
  EXPECT_EQ(std::string(buffer.to_astr().c_str()), "C#");
  // The buffer carries the characters accepted so far and must be emptied before another note is
  // begun.
  buffer.Clear();
  // There is no B sharp among the notes, so B is complete after one letter.
  EXPECT_EQ(note.ProcessCharacter('b', buffer, note.GetText()), TEditToken::AcceptedGoNext);
  EXPECT_EQ(note.ProcessCharacter('h', buffer, note.GetText()), TEditToken::Rejected);
  // Notes count in semitones from A = 0, which makes C# 4 below. One step under A wraps round to
  // 11, G#.
  note.ValueToString(-1, false, false, true);
  EXPECT_EQ(std::string(note.GetText().to_astr().c_str()), "G#");
  note.SetText(Wide("c#"));
  EXPECT_DOUBLE_EQ(note.StringToValue(nullptr), 4);

  TSignToken sign(*control.GetUnit(), 7, -1);
  EXPECT_EQ(std::string(sign.GetText().to_astr().c_str()), "-");
  EXPECT_DOUBLE_EQ(sign.StringToValue(nullptr), -1);
}

// A unit of chosen number tokens, for the slider layout.
class TTokensUnit : public TNumericEditUnit {
public:
  explicit TTokensUnit(TNumericEditControl& control) : TNumericEditUnit(control, false) {}
  // The token gets its division, slider step and decimals before it joins the unit; the sliders
  // are laid out from these.
  TNumberToken* Add(int id, double min, double max, int division, double step, int decimals = 0) {
    TNumberToken* const t = TNumberToken::Create(*this, id, 0, false, min, max, 1);
    t->SetNaturalDivision(division);
    t->SetSliderStep(step);
    t->SetDecimals(decimals);
    AddToken(t);
    return t;
  }
};

TEST(EditUnitKindsTest, SlidersFollowTheDigitGroupsOfTheTokens) {
  TFocusControl control(0, 100000);
  auto* const unit = new TTokensUnit(control);
  control.Install(unit);
  unit->Add(1, 0, 9999, 1000, 1);
  unit->Add(2, 0, 59, 60, 1000);
  unit->Add(3, 0, 999, 1000, 0.001, 3);
  // The sliders exist from this call until the one with false, which leaves a null list. Pointers
  // to them must not be kept beyond that.
  ASSERT_TRUE(unit->NotifySliderEditing(true));
  struct {
    // Token 1 reaches 9999, beyond its division of 1000, and is split in two: one slider for the
    // thousands with step 1000 and one from 0 to 999 with step 1. Tokens 2 and 3 stay below their
    // divisions and get one slider with their own step.
    int Token;
    int Max;
    double Step;
  } const expected[] = {{1, 10, 1000}, {1, 999, 1}, {2, 59, 1000}, {3, 999, 0.001}};
  // The count must stop the test when it is wrong, since the loop below indexes the four expected
  // entries by position.
  ASSERT_EQ(unit->GetSliders()->GetCount(), 4);
  int i = 0;
  for (TListElement* e = unit->GetSliders()->GetFirst(); e; e = e->GetNext(), ++i) {
    auto const* const f = static_cast<TSpinSliderFactory const*>(e);
    EXPECT_EQ(f->Token, expected[i].Token) << i;
    EXPECT_EQ(f->Min, 0) << i;
    EXPECT_EQ(f->Max, expected[i].Max) << i;
    EXPECT_DOUBLE_EQ(f->Step, expected[i].Step) << i;
  }
  unit->NotifySliderEditing(false);
  EXPECT_EQ(unit->GetSliders(), nullptr);
}

TEST(EditUnitKindsTest, TheValueBarShowsWhereTheValueLies) {
  TFocusControl control(0, 100);
  control.Install(new TRealNumberEditUnit(control, 0, nullptr));
  control.SetInitialValue(25);
  EXPECT_FLOAT_EQ(control.GetUnit()->ComputeExtent(), 0.25f);
  // Logarithmic: nothing at the bottom, all at the top, more than linear
  // in between.
  control.GetUnit()->SetLogBarGraph(true);
  control.SetInitialValue(0);
  EXPECT_FLOAT_EQ(control.GetUnit()->ComputeExtent(), 0.0f);
  control.SetInitialValue(100);
  EXPECT_NEAR(control.GetUnit()->ComputeExtent(), 1.0f, 1e-6);
  control.SetInitialValue(25);
  EXPECT_GT(control.GetUnit()->ComputeExtent(), 0.25f);
  // An empty range shows no bar.
  TFocusControl flat(5, 5);
  flat.Install(new TRealNumberEditUnit(flat, 0, nullptr));
  flat.SetInitialValue(5);
  // With equal bounds the share would be 0 / 0, so the result has to be set to zero explicitly.
  EXPECT_FLOAT_EQ(flat.GetUnit()->ComputeExtent(), 0.0f);
}

TEST(EditUnitKindsTest, FieldsBuildFromTheirRecords) {
  TAudioLevelEditControl::TAttr level;
  level.Unit = 1;
  TAudioLevelEditControl audio(nullptr, level);
  EXPECT_DOUBLE_EQ(audio.MinValue(), std::ldexp(1.0, -24));
  EXPECT_DOUBLE_EQ(audio.MaxValue(), 1.0);
  EXPECT_EQ(TFocusControl::Text(*audio.GetUnit()), "0 dB");
  EXPECT_TRUE(audio.IsButtonVisible(TEditControl::UnitButton));
  double lo = 0;
  double hi = 0;
  audio.GetUnit()->GetMinMaxVisualValues(&lo, &hi);
  // The minimum of 2^-24 is 20 * log10(2^-24) = -144.49 dB. The visual bound follows the real
  // minimum and not the -120 dB shown for silence.
  EXPECT_NEAR(lo, -144.49, 0.01);
  // Selecting a unit changes what GetUnit answers, so the unit is asked for again after a switch
  // and no earlier pointer is reused.
  audio.SelectEditUnit(2, false);
  EXPECT_EQ(TFocusControl::Text(*audio.GetUnit()), "100 %");

  TTimeMetrics const metrics = Metrics44k();
  TFrequencyEditControl::TAttr frequency;
  frequency.Unit = 16;
  // The record holds just a pointer; the metrics are declared before the controls and so outlive
  // them.
  frequency.Metrics = &metrics;
  TFrequencyEditControl hz(nullptr, frequency);
  EXPECT_EQ(TFocusControl::Text(*hz.GetUnit()), "100 Hz");
  hz.SelectEditUnit(4, false);
  EXPECT_EQ(TFocusControl::Text(*hz.GetUnit()), "441 smp");
  hz.SelectEditUnit(32, false);
  // 100 Hz lies nearest to the G at 98 Hz. The rest of the text, octave and any cents, is left out
  // of the comparison.
  EXPECT_EQ(TFocusControl::Text(*hz.GetUnit()).substr(0, 2), "G ");
  // A unit nobody knows leaves none.
  hz.SelectEditUnit(64, false);
  EXPECT_EQ(hz.GetUnit(), nullptr);

  TTimeEditControl::TAttr time;
  time.Unit = 0x1 | 0x80 | 0x100 | 0x200;
  time.Value = 66150;
  time.Metrics = &metrics;
  TTimeEditControl clock(nullptr, time);
  EXPECT_EQ(TFocusControl::Text(*clock.GetUnit()), "1 s 500 ms ");
  EXPECT_FALSE(clock.IsButtonVisible(TEditControl::UnitButton));

  THexEditControl hex(nullptr, 300, 255, 0, 65535, HexWithPrefix, 0);
  EXPECT_EQ(TFocusControl::Text(*hex.GetUnit()), "0xFF");
  unsigned short const percent[] = {'%', 0};
  TRealNumberEditControl real(nullptr, 300, percent, 2.5, 0, 10, 1);
  // Here the percent sign is a mere label: 2.5 stays 2.5, whereas TPercentEditUnit shows 0.5 as
  // 50.
  EXPECT_EQ(TFocusControl::Text(*real.GetUnit()), "2.5 %");
}

TEST(EditUnitKindsTest, APathEntersTheHistoryWithoutItsLastSeparator) {
  TFilePathEditControl path(nullptr, 300, TFileName("C:\\Sounds\\"));
  struct {
    char const* Text;
    char const* Kept;
  } const cases[] = {{"C:\\Sounds\\Takes\\", "C:\\Sounds\\Takes"},
                     {"C:\\Sounds", "C:\\Sounds"},
                     {"C:\\Sou\"nds", ""}};
  for (auto const& c : cases) {
    WString text = Wide(c.Text);
    // The text is changed in place. One trailing separator is cut off, a path without one stays as
    // it is, and a quotation mark, which Windows forbids in file names, empties the text.
    path.ValidateTextForHistory(text);
    EXPECT_EQ(std::string(text.to_astr().c_str()), c.Kept) << c.Text;
  }
  EXPECT_TRUE(path.IsButtonVisible(TEditControl::ActionButton));
}

} // namespace
