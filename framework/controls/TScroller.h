// The object a window owns to scroll its client area over a larger logical
// area, in units of a chosen size. It turns the window's scroll-bar messages
// into positions, moves the pixels or repaints, shifts the painting origin
// around Paint and keeps the window's own scroll bars in step. A system scroll
// bar holds 0..32767, so larger ranges are scaled onto it (in 64 bits, so that
// ranges up to the full 32-bit span keep their thumb). It is one of its
// window's parts: the window calls it at set-up, around Paint, for its own
// scroll bars and when its client area changes size.
#ifndef FRAMEWORK_CONTROLS_TSCROLLER_H
#define FRAMEWORK_CONTROLS_TSCROLLER_H

#include <windows.h>

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"
#include "framework/window/TWindowPart.h"

class TDC;
class TWindow;

class UVELLE_API TScroller : public TWindowPart {
public:
  // The largest value of a system scroll bar.
  static constexpr long kBarMax = 32767;

  TScroller(TWindow* window, int unitX, int unitY, long rangeX, long rangeY);
  TScroller(TScroller const&) = default;
  TScroller& operator=(TScroller const&) = default;
  // The window forgets its scroller.
  ~TScroller() override;

  virtual void SetUnits(int unitX, int unitY);
  // The steps of a page from the client size, and the bars' page sizes.
  virtual void SetPageSize();
  virtual void SetSBarRange();
  virtual void SetRange(long rangeX, long rangeY);
  virtual void SetTotalRangeOfUnits(long totalX, long totalY);
  // Around Paint: the origin moves so that the window paints in logical
  // coordinates; afterwards the bars show the position.
  virtual void BeginView(TDC& dc, TRect& rect);
  virtual void EndView();
  virtual void VScroll(unsigned code, int thumb);
  virtual void HScroll(unsigned code, int thumb);
  // Clamped to the range; nothing happens when the position stays.
  virtual void ScrollTo(long x, long y);
  virtual bool IsAutoMode() { return AutoMode; }
  // Scrolls toward the cursor when it has left the client area.
  virtual void AutoScroll();

  void ScrollBy(long dx, long dy) { ScrollTo(PositionX + dx, PositionY + dy); }
  bool IsVisibleRect(long x, long y, int cx, int cy) const;

  // Position to scroll-bar value and back (truncating).
  int XScrollValue(long position) const { return ScaleToBar(position, RangeX); }
  int YScrollValue(long position) const { return ScaleToBar(position, RangeY); }
  long XRangeValue(int value) const { return ScaleFromBar(value, RangeX); }
  long YRangeValue(int value) const { return ScaleFromBar(value, RangeY); }

  TWindow* Window;
  long PositionX;
  long PositionY;
  long RangeX;
  long RangeY;
  long TotalUnitsX;
  long TotalUnitsY;
  int UnitX;
  int UnitY;
  long LineX;
  long LineY;
  long PageX;
  long PageY;
  bool AutoMode;
  bool TrackThumb;
  bool AutoOrigin;
  bool HasHorzBar;
  bool HasVertBar;

protected:
  static int ScaleToBar(long position, long range);
  static long ScaleFromBar(int value, long range);
  // The new position of one direction for a scroll code; false when the
  // code moves nothing (the thumb track has then been handled).
  bool NewPosition(unsigned code, int thumb, bool horizontal, long& position);
  // The scroll of the pixels (or the repaint) and the new position, once
  // clamped.
  void MoveTo(long x, long y);
  HWND WindowHandle() const;
  // Sets each bar to the position, scaled in integers or in floating point
  // for ranges beyond the bar; only bars that show something else change.
  void ShowPositions(bool floating);

private:
  void SetupPart() override;
  void BeginPartPaint(TDC& dc, TRect& area) override;
  void EndPartPaint() override;
  bool ScrollPart(bool vertical, unsigned code, int thumb) override;
  void SizePart() override;
};

// A scroller in pixels for views: large ranges are scaled in floating point,
// the view stops half a client width or height past the end of the range,
// and callbacks hear when a scrolling gesture starts and ends.
class UVELLE_API WindowScroller : public TScroller {
public:
  using TProc = void (*)(void* userData);

  WindowScroller(TWindow* window, long rangeX, long rangeY);

  void SetProc(TProc begin, TProc end, void* userData);
  // Sets the window's bar only when its position differs.
  void SetScrollPos(int bar, int position, bool redraw);

  void EndView() override;
  void VScroll(unsigned code, int thumb) override;
  void HScroll(unsigned code, int thumb) override;
  void ScrollTo(long x, long y) override;

  bool IsScrolling() const { return Scrolling; }

protected:
  void Begin();
  void End();
  void Scroll(unsigned code, int thumb, bool horizontal);

  bool Scrolling;
  TProc OnBegin;
  TProc OnEnd;
  void* UserData;
};

#endif
