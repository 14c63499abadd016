// The system's scroll-bar control used as a control of its own: range,
// position and page through the system's scroll information, one virtual
// operation per scroll code, and dialog data of minimum, maximum and position.
#ifndef FRAMEWORK_CONTROLS_TSCROLLBAR_H
#define FRAMEWORK_CONTROLS_TSCROLLBAR_H

#include "framework/controls/TControl.h"

#include <cstdint>

// The dialog data of a scroll bar.
struct TScrollBarData {
  std::int32_t LowValue;
  std::int32_t HighValue;
  std::int32_t Position;
};
static_assert(sizeof(TScrollBarData) == 12, "the record is 12 bytes in both builds");

class UVELLE_API TScrollBar : public TControl {
public:
  // A height (horizontal) or width (vertical) of 0 takes the system's.
  TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool isHScrollBar,
             TModule* module = nullptr);
  TScrollBar(TWindow* parent, int resourceId, TModule* module = nullptr);

  virtual void GetRange(int& min, int& max) const;
  virtual int GetPosition() const;
  virtual void SetRange(int min, int max);
  // Clamped into the range; the same position sends nothing.
  virtual void SetPosition(int position);
  // Answers the position after the move.
  virtual int DeltaPos(int delta);
  virtual void GetScrollInfo(SCROLLINFO* info) const;
  virtual void SetScrollInfo(SCROLLINFO* info, bool redraw = true);

  virtual void SBLineUp();
  virtual void SBLineDown();
  virtual void SBPageUp();
  virtual void SBPageDown();
  virtual void SBThumbPosition(int thumbPos);
  virtual void SBThumbTrack(int thumbPos);
  virtual void SBTop();
  virtual void SBBottom();
  virtual void SBEndScroll();

  int GetLineMagnitude() const { return LineMagnitude; }
  void SetLineMagnitude(int magnitude) { LineMagnitude = magnitude; }
  int GetPageMagnitude() const { return PageMagnitude; }
  // Also the thumb's size.
  void SetPageMagnitude(int magnitude);

  unsigned Transfer(void* buffer, TTransferDirection direction) override;
  char const* GetClassName() override;

  void EvHScroll(unsigned code, unsigned thumbPos, HWND control);
  void EvVScroll(unsigned code, unsigned thumbPos, HWND control);

protected:
  void SetupWindow() override;

  std::int32_t LineMagnitude;
  std::int32_t PageMagnitude;

private:
  DECLARE_RESPONSE_TABLE(TScrollBar);
};

#endif
