// The one mouse gesture of the process in the wave panes: a press, the drag
// that follows and the release, with what a double or triple click and a
// drag of a region need to remember between them. Kept apart so that the
// region drag and the tests see the same state as the pane's handlers.
#ifndef PROGRAM_AUDIO_VIEWS_WAVEPANEGESTURE_H
#define PROGRAM_AUDIO_VIEWS_WAVEPANEGESTURE_H

#include "foundation/core/Geometry.h"

#include <windows.h>

#include <cstdint>

class Rubber;
class WavePane;

struct TPaneGesture {
  // 0 none, 1 dragging a selection edge, 2 dragging the level band.
  std::int32_t State = 0;
  bool ButtonDown = false;
  WavePane* Pane = nullptr;
  bool SwallowDoubleClick = false;
  bool MovingSelection = false;
  std::int64_t MoveStart = -1;
  std::int64_t MoveEnd = -2;
  TPoint MovePress{0, 0};
  bool PressInside = false;
  bool DragStarted = false;
  bool NewSelection = false;
  bool FirstClickCleared = false;
  bool Scrubbing = false;
  bool WasPlaying = false;
  std::int64_t PressFrame = -1;
  Rubber* ZoomRubber = nullptr;
  DWORD DoubleClickTime = 0;
  TPoint DoubleClickPoint{0, 0};
  bool DoubleClickPending = false;
  TPoint ReferencePress{0, 0};
  int SavedScrollMode = 0;
  bool ActivationClick = false;
  bool AnyPress = false;
  // 1 towards the start, 2 towards the end: what a triple click repeats.
  int ExtendDirection = 0;
  // The drop marker shown: its pane, client x, frame and pane count.
  WavePane* MarkerPane = nullptr;
  int MarkerX = 0;
  std::int64_t MarkerFrame = -1;
  int MarkerCount = 0;
};
TPaneGesture& PaneGesture();

// Set when a wave window becomes the active child by a press of the mouse:
// that press only activates. Cleared at every release and by the frame
// window's timer.
void NoteWaveWindowActivated();

// The frame window's timer: once both buttons are up, the press that
// activated a wave window (on its caption, its ruler, a pane) is over.
void EndActivationClickWhenButtonsUp();
// The frame window's timer handler, installed by the frame window while it
// lives: the play tool runs it once at its press.
extern void (*FrameTimerHandler)();

// A pane that goes is no longer the gesture's or the marker's.
void ForgetGesturePane(WavePane* pane);

// Nudges follow each other while nothing else changed the wave in between;
// the first other edit ends the sharing of their undo step.
bool NudgeFollowsLastNudge(WavePane const& pane);

#endif
