// The framework's scroll bar for contents longer than the system's 16-bit
// range: a 32-bit logical position mapped onto the system bar's 0...32767,
// up to five windows scrolled together, and automatic scrolling while the
// user drags near the edge of a watched window.
#ifndef FRAMEWORK_CONTROLS_SCROLLBAR_H
#define FRAMEWORK_CONTROLS_SCROLLBAR_H

#include "framework/UvelleApi.h"
#include "framework/controls/AutoScroll.h"
#include "framework/controls/TScrollBar.h"
#include "framework/window/TMouseAction.h"

#include <cstdint>

class UVELLE_API ScrollBar : public TScrollBar {
public:
  // Kept for derived bars, which give the values their meaning.
  enum BottomMode : std::int32_t { bmNone = 0 };
  enum { kMaxScrollWindows = 5 };
  enum : UINT_PTR { kAutoScrollTimer = 1 };

  ScrollBar(TWindow* parent, TWindow* scrolled, bool horizontal, BottomMode mode = bmNone);

  long GetPosition32() const { return Position; }
  // Moves the thumb only.
  void SetPosition32(long position);
  void UpdatePosition();
  long GetRange32() const { return Range; }
  long GetVisibleLength() const { return VisibleLength; }
  long GetLineStep() const { return LineStep; }
  void SetLineStep(long step) { LineStep = step; }
  long GetPageStep() const { return PageStep; }
  int GetUnits() const { return Units; }
  void SetUnits(int units);
  // The page step from the first scrolled window's extent.
  void SetPageSize();
  void SetBarPageSize(long visible, bool redraw);
  void SetBarRange(long range, long visible, bool update);
  void ScrollTo(long position, bool update);
  void ScrollBy(long delta, bool update) { ScrollTo(Position + delta, update); }
  void AddScrollWindow(TWindow* window);
  void RemoveScrollWindow(TWindow* window);
  int GetScrollWindowCount() const { return ScrollWindowCount; }
  void SetScrollMode(bool move) { ScrollMode = move; }
  bool IsHorizontal() const { return Horizontal; }
  bool IsVertical() const { return !Horizontal; }
  BottomMode GetBottomMode() const { return Bottom; }

  // The logical position of a bar position and back, for the current range.
  long BarToPosition(int bar) const;
  int PositionToBar(long position) const;
  int BarPageFor(long visible) const;

  void EnableAutoScroll(TWindow& window, TWindow& area, bool fast);
  void EnableAutoScroll(TWindow& window, TRect const& area, bool fast);
  void EnableAutoScroll(TWindow& window, TPoint const& reference, bool fast);
  void DisableAutoScroll();
  void SetModeRefPoint(TPoint const* point) { Auto.SetModeRefPoint(point); }
  bool IsAutoScrolling() const { return Auto.TimerId != 0; }

  virtual void NotifyScrolling(bool) {}
  virtual void NotifyNewPos() {}
  // Moves the window's content when the distance is under a page step.
  virtual bool ScrollWindow(TWindow* window, long from, long to);

  void SBLineUp() override;
  void SBLineDown() override;
  void SBPageUp() override;
  void SBPageDown() override;
  void SBThumbPosition(int thumbPos) override;
  void SBThumbTrack(int thumbPos) override;
  void SBTop() override;
  void SBBottom() override;
  void SBEndScroll() override;

  void EvTimer(UINT_PTR id);

protected:
  void CleanupWindow() override;
  void EnableAutoScroll(TWindow* window, TRect const* area, TPoint const* reference, bool fast);
  void OnAutoScrollTimer();

  std::int32_t Position;
  std::int32_t Range;
  std::int32_t LineStep;
  std::int32_t PageStep;
  std::int32_t VisibleLength;
  TAutoScrollState Auto;
  std::int32_t ScrollWindowCount;
  std::int32_t Units;
  bool Horizontal;
  TWindow* ScrollWindows[kMaxScrollWindows];
  BottomMode Bottom;
  bool ScrollMode;
  std::int32_t LastBarPosition;

private:
  DECLARE_RESPONSE_TABLE(ScrollBar);
};

#endif
