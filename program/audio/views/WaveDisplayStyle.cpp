/*
 * Supplies the built-in look of the main view and the overview, fills the display block of a new
 * window, and repairs display states read from outside. DefaultDisplayStyle is also the source of
 * the repair values, so a bad value in an overview gets the overview's default, not the main
 * view's.
 */
#include "program/audio/views/WaveDisplayStyle.h"

#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WaveStyleSettings.h"

#include <cstring>

WaveDisplayStyle DefaultDisplayStyle(int viewIndex) {
  WaveDisplayStyle style;
  // Gives the fields not set below a defined value; the ruler and scale font and tick colours come
  // out as 0, which is black.
  std::memset(&style, 0, sizeof style);
  bool const overview = viewIndex != 0;
  style.View.ShowTimeScale = 0;
  style.View.ShowLevelScale = 0;
  style.View.Markers = 1;
  style.View.Axis = overview ? 0 : 2;
  style.View.Axis50 = 0;
  style.View.ShadowBar = overview ? 1 : 0;
  style.View.WCaret = 2;
  style.View.EOF_ = overview ? 0 : 2;
  style.TimeRuler.Font = DefaultRulerFont();
  style.TimeRuler.Style = 0;
  style.TimeRuler.Unit = 0;
  style.TimeRuler.Markers = 1;
  style.LevelScale.Font = DefaultRulerFont();
  // Style numbers run opposite ways in the two scales, so 1 here and 0 for the time ruler both
  // mean the raised look.
  style.LevelScale.Style = 1;
  style.LevelScale.Unit = 0;
  for (int channel = 0; channel < 2; ++channel) {
    WavePaneColors& c = style.Colors[channel];
    c.Wave = channel == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255);
    c.SelWave = c.Wave;
    c.Back = RGB(255, 255, 255);
    c.SelBack = RGB(0, 0, 0);
    c.Axis = RGB(166, 202, 240);
    c.Axis50 = RGB(192, 192, 192);
    c.Caret = RGB(255, 0, 255);
    c.Marker = RGB(255, 0, 255);
  }
  return style;
}

// A new window takes the look of the first style preset, which the style
// file gives once the presets are loaded (the built-in defaults before).
void BuildDefaultDisplayBlock(WaveDisplayBlock& block) {
  block.OverviewOpen = DoubleViewSettingsLoaded() ? 1 : 0;
  BuildDisplayStyleFromDefaults(block.Styles[0], 0);
  BuildDisplayStyleFromDefaults(block.Styles[1], 1);
}

namespace {

// Both bounds are allowed. An outside value is replaced, not clamped: a caret width of 9 becomes
// the default 2, not 3.
template <class T> void KeepInRange(T& value, int low, int high, T fallback) {
  if (value < low || value > high)
    value = fallback;
}

} // namespace

void SanitizeDisplayStyle(WaveDisplayStyle& style, int viewIndex) {
  WaveDisplayStyle const defaults = DefaultDisplayStyle(viewIndex);
  KeepInRange(style.View.Axis, 0, 2, defaults.View.Axis);
  KeepInRange(style.View.Axis50, 0, 2, defaults.View.Axis50);
  KeepInRange(style.View.WCaret, 1, 3, defaults.View.WCaret);
  KeepInRange(style.TimeRuler.Style, 0, 1, defaults.TimeRuler.Style);
  KeepInRange(style.TimeRuler.Unit, kTimeUnitTime, kTimeUnitBytes, defaults.TimeRuler.Unit);
  KeepInRange(style.LevelScale.Style, 0, 1, defaults.LevelScale.Style);
  KeepInRange(style.LevelScale.Unit, kLevelUnitPercent, kLevelUnitDecibels,
              defaults.LevelScale.Unit);
  // Ends the name inside its field even when the stored bytes hold no terminator; a shorter name
  // is unaffected.
  style.TimeRuler.Font.lfFaceName[LF_FACESIZE - 1] = 0;
  style.LevelScale.Font.lfFaceName[LF_FACESIZE - 1] = 0;
}

LOGFONTA DefaultRulerFont() {
  LOGFONTA font;
  std::memset(&font, 0, sizeof font);
  // A negative height asks Windows for characters 11 units high, without the internal leading a
  // positive cell height would include.
  font.lfHeight = -11;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(font.lfFaceName, "Arial");
  return font;
}
