#include "framework/controls/TTinyCaption.h"

// The mix-in's table ends here: the combining window chains on.
UVELLE_FIND_BEGIN(TTinyCaption)
return false;
}
TResponseTableEntry<TTinyCaption> const TTinyCaption::__entries[] = {
    EV_MESSAGE(WM_NCHITTEST, EvNCHitTest, U_POINT), EV_MESSAGE(WM_NCPAINT, EvNCPaint, v_WPARAM),
    EV_MESSAGE(WM_NCCALCSIZE, EvNCCalcSize, U_B_LPARAM),
    EV_MESSAGE(WM_NCLBUTTONDOWN, EvNCLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT), EV_MESSAGE(WM_NCACTIVATE, EvNCActivate, B_B),
    EV_MESSAGE(WM_SYSCOMMAND, EvSysCommand, v_U_POINT), END_RESPONSE_TABLE;

TTinyCaption::TTinyCaption() = default;

TTinyCaption::~TTinyCaption() = default;

void TTinyCaption::EnableTinyCaption(int, bool closeBox) {
  BorderWidth = GetSystemMetrics(SM_CXBORDER);
  BorderHeight = GetSystemMetrics(SM_CYBORDER);
  if ((Attr.Style & WS_CAPTION) == WS_DLGFRAME) {
    FrameWidth = GetSystemMetrics(SM_CXFIXEDFRAME);
    FrameHeight = GetSystemMetrics(SM_CYFIXEDFRAME);
  } else {
    Attr.Style |= WS_BORDER;
    Attr.Style &= ~static_cast<std::uint32_t>(WS_DLGFRAME);
    if (Attr.Style & WS_THICKFRAME) {
      FrameWidth = GetSystemMetrics(SM_CXSIZEFRAME);
      FrameHeight = GetSystemMetrics(SM_CYSIZEFRAME);
    } else {
      FrameWidth = BorderWidth;
      FrameHeight = BorderHeight;
    }
  }
  CloseBox = closeBox;
  Attr.Style |= WS_CAPTION;
  Attr.ExStyle |= WS_EX_TOOLWINDOW;
  if (closeBox) {
    Attr.Style |= WS_SYSMENU;
  }
  CaptionHeight = GetSystemMetrics(SM_CYSMCAPTION);
}

TRect TTinyCaption::GetCaptionRect() {
  TRect const window = GetWindowRect();
  return TRect(FrameWidth, FrameHeight, window.Width() - FrameWidth, FrameHeight + CaptionHeight);
}

LRESULT TTinyCaption::EvCommand(UINT id, HWND control, UINT code) {
  return TWindow::EvCommand(id, control, code);
}

unsigned TTinyCaption::EvNCHitTest(TPoint& point) {
  return TWindow::EvNCHitTest(point);
}

void TTinyCaption::EvNCPaint(HRGN region) {
  TWindow::EvNCPaint(region);
}

LRESULT TTinyCaption::EvNCCalcSize(bool, NCCALCSIZE_PARAMS&) {
  return DefaultProcessing();
}

void TTinyCaption::EvNCLButtonDown(unsigned hitTest, TPoint& point) {
  TWindow::EvNCLButtonDown(hitTest, point);
}

void TTinyCaption::EvMouseMove(unsigned modKeys, TPoint& point) {
  TWindow::EvMouseMove(modKeys, point);
}

void TTinyCaption::EvLButtonUp(unsigned modKeys, TPoint& point) {
  TWindow::EvLButtonUp(modKeys, point);
}

bool TTinyCaption::EvNCActivate(bool active) {
  return TWindow::EvNCActivate(active);
}

void TTinyCaption::EvSysCommand(unsigned, TPoint&) {
  DefaultProcessing();
}
