/*
 * Reads typed text into a position and writes a position back as text, in one of several time
 * units. ParseText yields samples for the clock, timecode and bar units and frames for the CD
 * unit; GetValueText goes the other way through FormatRulerLabel. SetUnit rebuilds the digit
 * sliders and steps, weighted in the same measure as the parsed value. Frame rate, beats and ticks
 * come from the shared TimeDisplay settings at each use, while the tempo is the one stored at
 * construction.
 */
#include "program/audio/views/TimeSpinEdit.h"

#include "program/audio/format/SampleFormat.h"
#include "program/audio/views/TimeUnits.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string WithoutSpaces(char const* text) {
  std::string out;
  for (char const* p = text; p != nullptr && *p != 0; ++p)
    if (*p != ' ')
      out += *p;
  return out;
}

// Cuts the text at the first of the separators; the field before it is
// returned and the text keeps the rest. Without a separator the field is
// empty and the text stays whole, so short texts fill fields from the left.
std::string CutField(std::string& text, char const* separators) {
  std::size_t const at = text.find_first_of(separators);
  if (at == std::string::npos)
    return std::string();
  std::string field = text.substr(0, at);
  text.erase(0, at + 1);
  return field;
}

// Takes the parts from the left and erases each with its unit, so later searches see only the
// rest. At 44100, 1h2mn3s500ms gives 3600 + 120 + 3 + 0.5 seconds, or 164206350 samples. Only the
// milliseconds keep a fraction; the other parts are read as whole numbers.
double ParseClock(std::string text, double rate) {
  bool const hasUnit = text.find('h') != std::string::npos ||
                       text.find("mn") != std::string::npos || text.find('s') != std::string::npos;
  // A bare number counts as milliseconds.
  if (!hasUnit)
    text += "ms";
  double result = 0;
  std::size_t at = text.find('h');
  if (at != std::string::npos) {
    result += std::atol(text.substr(0, at).c_str()) * 3600.0 * rate;
    text.erase(0, at + 1);
  }
  at = text.find("mn");
  if (at != std::string::npos) {
    result += std::atol(text.substr(0, at).c_str()) * 60.0 * rate;
    text.erase(0, at + 2);
  }
  std::size_t const ms = text.find("ms");
  at = text.find('s');
  // The first s may belong to ms: in 250ms it stands right after the m and must not be read as
  // seconds.
  if (at != std::string::npos && !(ms != std::string::npos && at == ms + 1)) {
    result += std::atol(text.substr(0, at).c_str()) * rate;
    text.erase(0, at + 1);
  }
  at = text.find("ms");
  if (at != std::string::npos)
    result += std::atof(text.substr(0, at).c_str()) * rate / 1000.0;
  return result;
}

} // namespace

// TWindow is a virtual base, so it is initialized here too. The tempo is a snapshot: later changes
// of the shared setting do not reach this field.
TimeSpinEdit::TimeSpinEdit(TWindow* parent, int resourceId, int unit, int sampleRate,
                           unsigned textLimit, TModule* module)
    : TWindow(parent, nullptr), TRangeSpinEdit(parent, resourceId, textLimit, module), Unit(unit),
      SampleRate(sampleRate), Tempo(TimeDisplay().Tempo) {}

TimeSpinEdit::TimeSpinEdit(TWindow* parent, int unit, int sampleRate, int x, int y, int w, int h,
                           TModule* module)
    : TWindow(parent, nullptr), TRangeSpinEdit(parent, 0, "", x, y, w, h, 0, module), Unit(unit),
      SampleRate(sampleRate), Tempo(TimeDisplay().Tempo) {}

double TimeSpinEdit::ParseText(char const* input, int unit, int sampleRate, double tempo) {
  std::string text = WithoutSpaces(input);
  double const rate = sampleRate;
  TimeDisplaySettings const& d = TimeDisplay();
  switch (unit) {
  case kTimeUnitTime:
    return ParseClock(text, rate);
  case kTimeUnitTimecode: {
    double const fps = d.FrameRate > 0 ? d.FrameRate : 25.0;
    long const hours = std::atol(CutField(text, ":.,;").c_str());
    long const minutes = std::atol(CutField(text, ":.,;").c_str());
    long const seconds = std::atol(CutField(text, ":.,;").c_str());
    double const frames = std::atof(text.c_str());
    // At 44100 and 25 frames per second, 0:1:2:10 gives 62 seconds plus 10 frames of 1764 samples,
    // 2751840 in all.
    return (hours * 3600.0 + minutes * 60.0 + seconds) * rate + frames * rate / fps;
  }
  case kTimeUnitBarsFromOne:
  case kTimeUnitBarsFromZero: {
    // Bars and beats may count from one, ticks count from zero. With the default settings 2.1.0 is
    // one bar, 3072 ticks; at 1536 ticks per second and 44100 that is 88200 samples.
    long const shift = unit == kTimeUnitBarsFromOne ? 1 : 0;
    long const beat = d.TicksPerBeat();
    long const bars = std::atol(CutField(text, ".").c_str()) - shift;
    long const beats = std::atol(CutField(text, ".").c_str()) - shift;
    double const ticks =
        double(bars) * d.BeatMeasure * beat + double(beats) * beat + std::atof(text.c_str());
    double const perSecond = d.Ticks * tempo / 60.0;
    return perSecond > 0 ? ticks * rate / perSecond : 0.0;
  }
  // Fields are weighted from the right, unlike timecode: 3 alone is three frames, and 1:02:03 is 3
  // + 2 x 75 + 4500 = 4653.
  case kTimeUnitCdFrames: {
    std::vector<std::string> fields(1);
    for (char c : text)
      if (std::strchr(":.,;", c) != nullptr)
        fields.emplace_back();
      else
        fields.back() += c;
    double const weights[3] = {1, 75, 4500};
    double result = 0;
    for (int i = 0; i < 3 && i < int(fields.size()); ++i)
      result += std::atol(fields[fields.size() - 1 - i].c_str()) * weights[i];
    return result;
  }
  default:
    return std::atof(text.c_str());
  }
}

void TimeSpinEdit::SetUnit(int unit) {
  Unit = unit;
  // The old sliders must go first, or a change of unit would add the new digits to them.
  if (TDoubleList* const sliders = SpinAttr.GetSliders())
    sliders->DeleteAll();
  double const R = SampleRate > 0 ? SampleRate : 44100;
  TimeDisplaySettings const& d = TimeDisplay();
  auto clockDigits = [this, R](Slider::Color color) {
    SpinAttr.AddSlider(0, 59, R, color);
    SpinAttr.AddSlider(0, 59, 60 * R, color);
    SpinAttr.AddSlider(0, 23, 3600 * R, color);
  };
  // Clock fields (timecode, CD frames) keep their coarse digits down to a
  // range of one of them: the popup slider then shows minutes and seconds
  // rather than a long seconds fader.
  SpinAttr.SetCustomRangeMode(unit == kTimeUnitTimecode || unit == kTimeUnitCdFrames ? 1 : 0);
  switch (unit) {
  case kTimeUnitTime:
    SpinAttr.AddSlider(0, 9, R / 1000, Slider::Automatic);
    SpinAttr.AddSlider(0, 9, R / 100, Slider::Automatic);
    SpinAttr.AddSlider(0, 9, R / 10, Slider::Automatic);
    clockDigits(Slider::Automatic);
    // Slightly over a millisecond, 45.1 samples at 44100, so a step still passes a millisecond
    // once the value is cut to whole samples.
    SpinAttr.SetIncrement(R / 1000 + 1);
    SpinAttr.SetLargeIncrement(R);
    break;
  case kTimeUnitTimecode: {
    double const fps = d.FrameRate > 0 ? d.FrameRate : 25.0;
    // One sample more than the cut frame length, 1765 at 44100 and 25, so a step does not fall
    // short of a frame.
    double const c = double(long(R / fps) + 1);
    // The highest frame number is 24 at 25 frames per second and 29 at 29.97.
    SpinAttr.AddSlider(0, int(fps - 0.5), c, Slider::Automatic);
    clockDigits(Slider::Automatic);
    SpinAttr.SetIncrement(c);
    SpinAttr.SetLargeIncrement(R);
    break;
  }
  case kTimeUnitBarsFromOne:
  case kTimeUnitBarsFromZero: {
    int const B = d.TicksPerBeat() > 0 ? d.TicksPerBeat() : 1;
    double const perSecond = d.Ticks * Tempo / 60.0;
    // Samples per tick, about 28.7 at 44100 with the default settings, which makes M, one bar,
    // 88200 samples.
    double const t = perSecond > 0 ? R / perSecond : 1.0;
    double const M = double(d.BeatMeasure) * B * t;
    SpinAttr.AddSlider(0, B - 1, t, Slider::Blue);
    SpinAttr.AddSlider(0, d.BeatMeasure - 1, B * t, Slider::Cyan);
    for (double weight : {M, 10 * M, 100 * M, 1000 * M})
      SpinAttr.AddSlider(0, 9, weight, Slider::Red);
    SpinAttr.SetIncrement(double(long(t)));
    SpinAttr.SetLargeIncrement(std::round(B * t));
    break;
  }
  case kTimeUnitCdFrames:
    SpinAttr.AddSlider(0, 74, 1, Slider::Automatic);
    SpinAttr.AddSlider(0, 59, 75, Slider::Automatic);
    SpinAttr.AddSlider(0, 74, 4500, Slider::Automatic);
    SpinAttr.SetIncrement(1);
    SpinAttr.SetLargeIncrement(75);
    break;
  default:
    double weight = 1;
    for (int digit = 0; digit < 10; ++digit, weight *= 10)
      SpinAttr.AddSlider(0, 9, weight, Slider::Automatic);
    SpinAttr.SetIncrement(1);
    SpinAttr.SetLargeIncrement(100);
    break;
  }
}

bool TimeSpinEdit::OnOpen() {
  SetUnit(Unit);
  return true;
}

double TimeSpinEdit::Parse(char const* text) {
  return ParseText(text, Unit, SampleRate, Tempo);
}

TString<char> TimeSpinEdit::GetValueText(double value) {
  if (Unit == kTimeUnitCdFrames)
    return TString<char>();
  TimeDisplaySettings& d = TimeDisplay();
  double const kept = d.Tempo;
  // FormatRulerLabel takes the tempo from the shared settings, so this field's own tempo stands
  // there during the call. A return before the old one is put back would change the tempo for all
  // other users.
  d.Tempo = Tempo;
  char text[64] = "";
  TSamplePattern pattern;
  pattern.SampleRate = SampleRate;
  FormatRulerLabel(text, static_cast<long long>(value), Unit, 1000, pattern, nullptr);
  d.Tempo = kept;
  return TString<char>(text);
}
