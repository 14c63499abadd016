/*
 * Paints one colour, or a crossed box for the transparent colour, and on a click lets the user
 * pick another. A picked colour is stored first, then OnColorPicked is told, then the pane is
 * invalidated, while SetColor redraws at once and does not call OnColorPicked.
 */
#include "program/audio/views/TColorPane.h"

#include "framework/dialogs/TCommonDialog.h"
#include "framework/graphics/TDC.h"

DEFINE_RESPONSE_TABLE1(TColorPane, TControl)
EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT), END_RESPONSE_TABLE;

TColorPane::TColorPane(TWindow* parent, int id, bool editable)
    : TControl(parent, id), Color(TColor::Sys3dFace), Editable(editable ? 1 : 0) {
  // The pane makes its own window in the place of the template's control.
  ClearFlag(FlagFromResource);
  Attr.Style = 0x50800000;
  SetBkgndColor(TColor::Transparent);
}

void TColorPane::SetColor(TColor const& color) {
  Color = color;
  // Before the window exists the colour is only stored, and the first Paint shows it.
  if (GetHandle() != nullptr) {
    ::RedrawWindow(GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

void TColorPane::Paint(TDC& dc, bool, TRect& area, TPrintHelper const*) {
  HDC const hdc = dc.GetHDC();
  if (Color == TColor::Transparent) {
    ::FillRect(hdc, &area, ::GetSysColorBrush(COLOR_3DFACE));
    HPEN const pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ const old = ::SelectObject(hdc, pen);
    ::MoveToEx(hdc, area.left, area.top, nullptr);
    ::LineTo(hdc, area.right, area.bottom);
    ::MoveToEx(hdc, area.right, area.top, nullptr);
    ::LineTo(hdc, area.left, area.bottom);
    ::SelectObject(hdc, old);
    ::DeleteObject(pen);
    return;
  }
  HBRUSH const brush = ::CreateSolidBrush(Color.GetValue());
  ::FillRect(hdc, &area, brush);
  ::DeleteObject(brush);
}

void TColorPane::EvLButtonDown(unsigned, TPoint&) {
  // CanPickColor is asked only of an editable pane, since the test stops at the first failure.
  if (!Editable || !CanPickColor()) {
    return;
  }
  unsigned long value = Color.GetValue();
  if (AskColor(GetParentO(), value)) {
    Color = TColor(static_cast<COLORREF>(value));
    OnColorPicked();
    Invalidate(true);
  }
}
