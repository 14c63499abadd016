// The scroll bars of a wave view. The horizontal one scrolls the panes
// through the document in pixels of the current zoom; the vertical one moves
// the level window of the panes in percent of the pane height. Both refuse
// to move the panes while the document is busy with an operation.
#ifndef PROGRAM_AUDIO_VIEWS_WAVESCROLLBAR_H
#define PROGRAM_AUDIO_VIEWS_WAVESCROLLBAR_H

#include "framework/controls/ScrollBar.h"

class WavePane;
class WaveView;

class WaveScrollBar : public ScrollBar {
public:
  WaveScrollBar(WaveView& view, bool horizontal, BottomMode mode = bmNone);

  void NotifyScrolling(bool scrolling) override;
  void NotifyNewPos() override;
  bool ScrollWindow(TWindow* window, long from, long to) override;
  // Line and page sizes from the pane width and the zoom.
  virtual void UpdateSizes();
  void AttachPanes();

  // While one is held, changes of range and position leave the bar
  // invalid instead of painting it at once, so that a change made of
  // several (a zoom step sets the range, then the position) paints the bar
  // once, and not at all when its thumb stays on the same pixels. Painting
  // a system scroll bar under Wine costs several times a pane.
  class TPaintOnce {
  public:
    explicit TPaintOnce(WaveScrollBar* bar);
    ~TPaintOnce();
    TPaintOnce(TPaintOnce const&) = delete;
    TPaintOnce& operator=(TPaintOnce const&) = delete;

  private:
    WaveScrollBar* Bar;
    SCROLLBARINFO Before{};
    bool WasInvalid = false;
  };
  // A change that leaves the bar's picture as it was (a scroll of a few
  // pixels through an hour's range moves the thumb by none) paints nothing.
  void SetScrollInfo(SCROLLINFO* info, bool redraw = true) override;
  // What the bar shows, as the system places it: thumb, arrows and states.
  SCROLLBARINFO GetShownParts() const;
  // Bar paints asked since the bar was made (the tests look at them).
  int GetPaintsAsked() const { return PaintsAsked; }

  void EvRButtonDown(unsigned, TPoint&) {}

private:
  WaveView& View;
  int PaintHeld = 0;
  bool PaintSkipped = false;
  int PaintsAsked = 0;

  DECLARE_RESPONSE_TABLE(WaveScrollBar);
};

// The vertical position that puts the level at the pane's middle.
void SetLevelScrollPosition(WaveScrollBar& bar, WavePane& pane, int level);
// The same arithmetic without windows: pane height, level zoom, margin.
long LevelScrollPositionFor(int height, int zoom, int margin, int level);

#endif
