// The pair of arrow buttons at the right edge of a spin edit: a small
// self-painted sibling of the edit that tracks the mouse on its arrows,
// repeats while one is held and asks the spin edit to step. It never changes
// a value itself.
#ifndef FRAMEWORK_VALUEEDIT_TSPINNER_H
#define FRAMEWORK_VALUEEDIT_TSPINNER_H

#include "framework/controls/ControlExtra.h"
#include "framework/controls/TControl.h"

class TSpinEdit;

class UVELLE_API TSpinner : public TControl, public ControlExtra {
public:
  // The width the spinner takes from the edit.
  enum : int { kWidth = 15 };
  // The delay after the press, then the repeat.
  enum : UINT_PTR { kDelayTimer = 101, kRepeatTimer = 102 };
  enum : unsigned { kDelay = 200, kRepeat = 100 };

  TSpinner(TWindow* parent, TSpinEdit* spinEdit, char const* title, int x, int y, int w, int h,
           TModule* module = nullptr);

  bool UseRightMouseButton() override { return true; }

  // Within the client rectangle, inside a 2-pixel frame.
  TRect GetArrowRect(bool up) const;
  // 1 on the enabled up arrow, 0 on the enabled down arrow, else -1.
  int GetArrowAtPoint(TPoint const& point) const;
  void EnableButton(bool up, bool enable);
  bool IsButtonEnabled(bool up) const { return ArrowEnabled[up ? 1 : 0]; }
  bool IsButtonPressed(bool up) const { return Pressed[up ? 1 : 0]; }
  // Moves the window by (dx, dy) in its parent.
  void MoveSpinner(int dx, int dy);
  TSpinEdit* GetSpinEdit() const { return SpinEdit; }

  char const* GetClassName() override;
  void GetWindowClass(WNDCLASSA& windowClass) override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);
  void EvRButtonDown(unsigned modKeys, TPoint& point);
  void EvMouseMove(unsigned modKeys, TPoint& point);
  void EvTimer(UINT_PTR id);

protected:
  void SetupWindow() override;
  void DrawArrow(TDC& dc, bool up, bool pressed);
  void StepOnce();

  TSpinEdit* SpinEdit;
  bool Pressed[2];
  bool ArrowEnabled[2];
  double Step;
  int ActiveArrow;
  UINT_PTR RepeatTimer;

  DECLARE_RESPONSE_TABLE(TSpinner);
};

#endif
