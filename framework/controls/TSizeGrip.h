// The grip in a corner that resizes another window when dragged, keeping it
// inside its parent's client area.
#ifndef FRAMEWORK_CONTROLS_TSIZEGRIP_H
#define FRAMEWORK_CONTROLS_TSIZEGRIP_H

#include "framework/window/TWindow.h"

class UVELLE_API TSizeGrip : public virtual TWindow {
public:
  TSizeGrip(TWindow* parent, TWindow* target);

  char const* GetClassName() override { return "Vel_SizeGrip"; }
  void GetWindowClass(WNDCLASSA& windowClass) override;

  bool EvEraseBkgnd(HDC dc);
  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvMouseMove(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);
  void EvCaptureChanged(HWND capture);

protected:
  TPoint StartPoint;
  TRect StartRect;
  TWindow* Target;

  DECLARE_RESPONSE_TABLE(TSizeGrip);
};

#endif
