// The mouse actions of the envelope curve control: dragging a point handle or
// a line of an envelope (and editing on a double click), and selecting the
// handles inside a dragged rectangle. Every move applies the whole offset
// from the press to the envelope as it was at the press, so a move back
// undoes what the way out did; the release records one undo step.
#ifndef PROGRAM_AUDIO_VIEWS_CURVECONTROLACTIONS_H
#define PROGRAM_AUDIO_VIEWS_CURVECONTROLACTIONS_H

#include "framework/window/TMouseAction.h"
#include "program/audio/processing/EnvelopeSet.h"
#include "program/audio/views/TCurveControl.h"

class TCurveControlAction : public TMouseAction {
public:
  TCurveControlAction(TCurveControl& control, TCurveHit const& hit, TPoint const& press);

  void OnButtonDown() override;
  void OnMouseMove() override;
  bool OnButtonUp() override;

  // The level change for a vertical movement (downward pixels positive).
  float LevelDelta(int pixels) const;

private:
  TEnvelope& Target() { return Control.GetEnvelopes()[EnvelopeIndex]; }

  TCurveControl& Control;
  TRect Area;
  TEnvelope Snapshot;
  TEnvelope Backup;
  TEnvelopeSet SetBefore;
  TCurveHit Hit;
  int PointIndex;
  int EnvelopeIndex;
  int SelectedCount = 0;
  bool Handle;
  bool SelectedOnPress = false;
  bool WasSelected = false;
  bool LineClicked = false;
  bool BothEnds = false;
  bool DoubleClicked = false;
};

class TEnvelopeControlRubberAction : public TMouseAction {
public:
  TEnvelopeControlRubberAction(TCurveControl& control, TPoint const& press);

  void OnButtonDown() override;
  void OnMouseMove() override;
  bool OnButtonUp() override;

private:
  void DrawRect(TRect const& rect);

  TCurveControl& Control;
  TRect Last;
};

#endif
