// Track lists drawn on a device context: the list's texts laid out by
// LayOutTrackList, written in the fonts and colours of its two styles; and the
// text alignment kept for a scope, as LabelDrawing.h keeps GDI objects.
#ifndef PROGRAM_LABEL_LABELTEXTDRAWING_H
#define PROGRAM_LABEL_LABELTEXTDRAWING_H

#include "foundation/core/Geometry.h"
#include "program/label/TLabelTextStyle.h"

#include <windows.h>

class TDC;
class TUserVariableSet;

// Keeps a device context's text alignment for one scope.
class TLabelTextAlign {
public:
  TLabelTextAlign(HDC dc, unsigned align) : Dc(dc), Old(::SetTextAlign(dc, align)) {}
  ~TLabelTextAlign() {
    if (Old != GDI_ERROR) {
      ::SetTextAlign(Dc, Old);
    }
  }
  TLabelTextAlign(TLabelTextAlign const&) = delete;
  TLabelTextAlign& operator=(TLabelTextAlign const&) = delete;

private:
  HDC Dc;
  unsigned Old;
};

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
