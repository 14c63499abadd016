// The look of a wave view: which parts it shows (time ruler, level scales,
// axis, half-level lines, end-of-file line, caret width, where the
// overview's shadow bar sits), the looks of its time ruler and level
// scales and the colours of its two panes. A double view keeps one display
// state per view in its memento, so two windows on one document keep their
// own looks.
#ifndef PROGRAM_AUDIO_VIEWS_WAVEDISPLAYSTYLE_H
#define PROGRAM_AUDIO_VIEWS_WAVEDISPLAYSTYLE_H

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct WaveViewStyle {
  std::int32_t ShowTimeScale;
  std::int32_t ShowLevelScale;
  std::uint16_t Markers;
  std::int16_t Axis;
  std::int16_t Axis50;
  std::int16_t ShadowBar;
  std::int16_t WCaret;
  std::int16_t EOF_;
};
static_assert(sizeof(WaveViewStyle) == 20, "a wave-view style is stored as 20 bytes");

// Style 0 is the raised look on the button face, 1 the flat look on the
// pane's background.
struct TimeScaleStyle {
  LOGFONTA Font;
  COLORREF FontColor;
  COLORREF TickColor;
  std::int32_t Style;
  std::int32_t Unit;
  std::int32_t Markers;
};
static_assert(sizeof(LOGFONTA) == 60, "a font is stored as 60 bytes");
static_assert(sizeof(TimeScaleStyle) == 80, "a time-ruler style is stored as 80 bytes");

// Here style 1 is the raised look and 0 the flat one.
struct LevelScaleStyle {
  LOGFONTA Font;
  COLORREF FontColor;
  COLORREF TickColor;
  std::int32_t Style;
  std::int32_t Unit;
};
static_assert(sizeof(LevelScaleStyle) == 76, "a level-scale style is stored as 76 bytes");

struct WavePaneColors {
  COLORREF Wave;
  COLORREF Back;
  COLORREF SelWave;
  COLORREF SelBack;
  COLORREF Axis;
  COLORREF Axis50;
  COLORREF Caret;
  COLORREF Marker;
};
static_assert(sizeof(WavePaneColors) == 32, "a colour set is stored as 32 bytes");

struct WaveDisplayStyle {
  WaveViewStyle View;
  TimeScaleStyle TimeRuler;
  LevelScaleStyle LevelScale;
  WavePaneColors Colors[2];
};
static_assert(sizeof(WaveDisplayStyle) == 240, "a display state is stored as 240 bytes");
static_assert(offsetof(WaveDisplayStyle, TimeRuler) == 20 &&
                  offsetof(WaveDisplayStyle, LevelScale) == 100 &&
                  offsetof(WaveDisplayStyle, Colors) == 176,
              "a display state keeps its parts at the offsets of the stored block");

struct WaveDisplayBlock {
  std::int32_t OverviewOpen;
  WaveDisplayStyle Styles[2];
};
static_assert(sizeof(WaveDisplayBlock) == 484, "the display block is stored as 484 bytes");

// The defaults of the main view (0) or the overview (1).
WaveDisplayStyle DefaultDisplayStyle(int viewIndex);
void BuildDefaultDisplayBlock(WaveDisplayBlock& block);
// A display state read from outside bytes: values a view cannot draw (units,
// looks, caret widths, axis modes) take the view's defaults and the font
// names end within their field.
void SanitizeDisplayStyle(WaveDisplayStyle& style, int viewIndex);
// The rulers' label font when a style names none.
LOGFONTA DefaultRulerFont();

#endif
