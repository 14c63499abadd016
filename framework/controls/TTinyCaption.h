// A mix-in for windows with the system's small tool-window caption
// (floating frames, popup frames, floating slips): it turns the creation
// style into a captioned tool window, records the border and frame sizes of
// that style and gives the caption rectangle, below which the floating
// frames do their own non-client painting. The caption, its buttons and
// their tracking are the system's.
#ifndef FRAMEWORK_CONTROLS_TTINYCAPTION_H
#define FRAMEWORK_CONTROLS_TTINYCAPTION_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"
#include "framework/window/TWindow.h"

class UVELLE_API TTinyCaption : public virtual TWindow {
public:
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;

  unsigned EvNCHitTest(TPoint& point);
  void EvNCPaint(HRGN region);
  LRESULT EvNCCalcSize(bool calcValidRects, NCCALCSIZE_PARAMS& params);
  void EvNCLButtonDown(unsigned hitTest, TPoint& point);
  void EvMouseMove(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);
  bool EvNCActivate(bool active);
  void EvSysCommand(unsigned command, TPoint& point);

  TSize GetBorderSize() const { return TSize(BorderWidth, BorderHeight); }
  TSize GetFrameSize() const { return TSize(FrameWidth, FrameHeight); }
  bool HasCloseBox() const { return CloseBox; }

protected:
  TTinyCaption();
  ~TTinyCaption() override;

  // Before the window is created. The caption height is the system's small
  // caption whatever is asked.
  void EnableTinyCaption(int captionHeight = 0, bool closeBox = false);
  // In the window's own coordinates.
  TRect GetCaptionRect();

  int BorderWidth = 0;
  int BorderHeight = 0;
  int FrameWidth = 0;
  int FrameHeight = 0;
  bool CloseBox = false;
  int CaptionHeight = 0;

  DECLARE_RESPONSE_TABLE(TTinyCaption);
};

#endif
