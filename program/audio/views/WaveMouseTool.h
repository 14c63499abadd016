// The mouse tool of the wave windows, chosen by the view commands and read
// by every pane at a press: 0 select, 1 play, 2 zoom, 3 nudge left, 4 nudge
// right.
#ifndef PROGRAM_AUDIO_VIEWS_WAVEMOUSETOOL_H
#define PROGRAM_AUDIO_VIEWS_WAVEMOUSETOOL_H

enum EWaveMouseTool : int {
  kToolSelect = 0,
  kToolPlay = 1,
  kToolZoom = 2,
  kToolNudgeLeft = 3,
  kToolNudgeRight = 4,
};

int& WaveMouseTool();

#endif
