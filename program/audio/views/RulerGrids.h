// Where the wave view's time ruler puts its labels and where its level
// scale puts its steps. Kept apart from the windows so the choice of step
// for a unit, zoom and offset can be checked without painting.
#ifndef PROGRAM_AUDIO_VIEWS_RULERGRIDS_H
#define PROGRAM_AUDIO_VIEWS_RULERGRIDS_H

#include <vector>

struct TWaveZoom;

// The least label spacing in samples for a label this many pixels wide.
long long TimeRulerMinimumSamples(int labelWidth, TWaveZoom const& zoom);

struct TimeRulerGrid {
  // In the unit's own measure: 10 microseconds (time and timecode), samples,
  // bytes or ticks; what the label formatter takes as its interval.
  long long Interval = 0;
  int MinorTicks = 10;
  // Candidate sample positions of the labels, ascending.
  std::vector<long long> Positions;
};

struct TimeRulerInput {
  int Unit = 0;
  long long MinimumSamples = 5;
  long long Left = 0;  // sample at the left edge
  long long Right = 0; // sample at the right edge; one candidate lies past it
  long Offset = 0;
  int SampleRate = 44100;
  int FrameSize = 4;
};
TimeRulerGrid ComputeTimeRulerGrid(TimeRulerInput const& input);

struct LevelScaleLabel {
  int Value; // in the scale's unit (hundredths of a percent or 16-bit)
  int Y;     // row of the tick
  // Top row of the text: centred on the tick, moved inward where the scale's
  // edge would cut it.
  int TextTop = 0;
};
struct LevelScaleGrid {
  int Step = 0;
  int Precision = 1;
  std::vector<LevelScaleLabel> Labels;
};
struct LevelScaleInput {
  int Unit = 0;
  int PaneHeight = 0;
  double VerticalZoom = 1.0;
  int Margin = 0;
  int TopLevel = 32767; // the pane's level at its top pixel row
  int ClientTop = 0;
  int ClientBottom = 0;
  int ScrollPercent = 0;
  int LabelHeight = 14;
};
LevelScaleGrid ComputeLevelScaleGrid(LevelScaleInput const& input);

#endif
