// What the wave view's time ruler and level scales share beyond their
// grids: measuring their label font, painting their flat or raised face,
// labels and ticks, the choosers of their context menus, and handing a
// change to the windows the held keys choose.
#ifndef PROGRAM_AUDIO_VIEWS_RULERLOOKS_H
#define PROGRAM_AUDIO_VIEWS_RULERLOOKS_H

#include "framework/window/TWindow.h"
#include "program/audio/views/TimeScale.h"

#include <windows.h>

class DoubleView;
class WaveView;

// The size of the sample text in the font on the display; false when the
// display cannot be asked (the size is then left as it was).
bool MeasureRulerText(LOGFONTA const& font, char const* sample, TSize* size);

void RulerLine(HDC dc, int x0, int y0, int x1, int y1);

// Flat: the client in the back colour. Raised: the face colour with a
// shadow line along the edge that meets the panes, the bottom of the time
// ruler or the right of a level scale.
void PaintRulerFace(HDC dc, RECT const& client, bool raised, COLORREF back, bool shadowRight);

// A label in its colour, aligned in its box (DT_LEFT or DT_RIGHT); raised,
// an embossed copy in the highlight colour lies one pixel down and right.
void DrawRulerLabel(HDC dc, char const* text, RECT const& box, bool raised, COLORREF color,
                    UINT align);

// The tick pen, the highlight pen under raised ticks and the label font,
// selected into the DC for one rendering and put back at the end.
class TRulerPens {
public:
  TRulerPens(HDC dc, COLORREF tickColor, LOGFONTA const& font);
  ~TRulerPens();
  TRulerPens(TRulerPens const&) = delete;
  TRulerPens& operator=(TRulerPens const&) = delete;

  // A tick from (x0, y0) to (x1, y1) and, raised, its highlight shifted
  // by (dx, dy).
  void Tick(int x0, int y0, int x1, int y1, bool raised, int dx, int dy);

private:
  HDC Dc;
  HPEN TickPen;
  HPEN LightPen;
  HFONT Font;
  HGDIOBJ OldPen;
  HGDIOBJ OldFont;
};

// The font chooser and the colour chooser of the context menus, opened on
// the current values; true when the user chose, and the values are then
// the choice.
bool ChooseRulerFont(TWindow* owner, LOGFONTA& font, COLORREF& color);
bool ChooseRulerTickColor(TWindow* owner, COLORREF& color);

// Takes the part of a ruler's look that a change of that kind (one of
// ERulerChange: style, tick colour, unit or font) names from another ruler
// of the same sort; true when the font changed and the ruler must measure it.
template <class TRulerStyle>
bool TakeRulerLook(TRulerStyle& to, TRulerStyle const& from, int kind) {
  switch (kind) {
  case kRulerChangeStyle:
    to.Style = from.Style;
    return false;
  case kRulerChangeTickColor:
    to.TickColor = from.TickColor;
    return false;
  case kRulerChangeUnit:
    to.Unit = from.Unit;
    return false;
  case kRulerChangeFont:
    to.Font = from.Font;
    to.FontColor = from.FontColor;
    return true;
  default:
    return false;
  }
}

// Applies a change where the keys (MK_CONTROL, MK_SHIFT) send it: both to
// every wave window, Ctrl to the windows of the source's document, none to
// the source's own window. apply gets each window and the change.
void PropagateRulerChange(WaveView& source, unsigned keys,
                          void (*apply)(DoubleView& target, void const* change),
                          void const* change);

// A hide destroys the ruler whose menu asked for it: hide runs once the
// menu's messages are done, on the view found again by its window, and not
// when the view has gone meanwhile.
void PostRulerHide(HWND view, void (*hide)(WaveView& view));

#endif
