// The look of a wave view: which parts it shows (time ruler, level scales,
// axis, half-level lines, end-of-file line, caret width, where the
// overview's shadow bar sits) and the colours of its two panes. A double
// view keeps one display state per view in its memento, so two windows on
// one document keep their own looks. The time-ruler and level-scale styles
// are kept as opaque blocks until the rulers exist.
#ifndef PROGRAM_AUDIO_VIEWS_WAVEDISPLAYSTYLE_H
#define PROGRAM_AUDIO_VIEWS_WAVEDISPLAYSTYLE_H

#include <windows.h>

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
  std::uint8_t TimeRuler[80];
  std::uint8_t LevelScale[76];
  WavePaneColors Colors[2];
};
static_assert(sizeof(WaveDisplayStyle) == 240, "a display state is stored as 240 bytes");

struct WaveDisplayBlock {
  std::int32_t OverviewOpen;
  WaveDisplayStyle Styles[2];
};
static_assert(sizeof(WaveDisplayBlock) == 484, "the display block is stored as 484 bytes");

// The defaults of the main view (0) or the overview (1). The views have no
// rulers yet, so the styles they are built on keep rulers and scales off.
WaveDisplayStyle DefaultDisplayStyle(int viewIndex);
void BuildDefaultDisplayBlock(WaveDisplayBlock& block);

#endif
