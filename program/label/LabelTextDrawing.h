// Track lists drawn on a device context: the list's texts laid out by
// LayOutTrackList, written in the fonts and colours of its two styles.
#ifndef PROGRAM_LABEL_LABELTEXTDRAWING_H
#define PROGRAM_LABEL_LABELTEXTDRAWING_H

#include "foundation/core/Geometry.h"
#include "program/label/TLabelTextStyle.h"

class TDC;
class TUserVariableSet;

struct TTrackListDrawing {
  TRect Area; // scaled, inside the line style's margin
  TLabelTextStyle const* LineStyle;
  TLabelTextStyle const* ExtraStyle;
  int FirstTrack;
  int LastTrack;
  int TrackCount;
  TUserVariableSet const* Variables; // null: empty entries
};

void DrawTrackList(TDC& dc, TTrackListDrawing const& list, TTextDrawTarget const& target);

#endif
