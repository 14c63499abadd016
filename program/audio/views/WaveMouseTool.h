// The tool the left button of the wave panes works with, chosen by the wave
// window's commands 206-213 and read by every pane when a press comes. Its
// own small header so that a pane reads it without the command table.
#ifndef PROGRAM_AUDIO_VIEWS_WAVEMOUSETOOL_H
#define PROGRAM_AUDIO_VIEWS_WAVEMOUSETOOL_H

enum EWaveMouseTool : int {
  kWaveToolSelect = 0,
  kWaveToolPlay = 1,
  kWaveToolZoom = 2,
  kWaveToolNudgeLeft = 3,
  kWaveToolNudgeRight = 4,
};

// The current tool (select at start); the panes' play-position scroll mode
// is WaveViewSettings().Wpsm (ViewServices.h).
int& WaveMouseTool();

#endif
