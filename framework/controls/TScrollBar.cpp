/*
 * Passes requests through to the system's scroll-bar control, which holds the range, position and
 * thumb size; the object itself keeps just the line and page steps. Scroll messages are split by
 * code onto the SB operations, and those that move the bar end in SetPosition, which reads the
 * current range back from the control and clamps to it. The control therefore has to exist before
 * ranges and positions are set or asked for.
 */
#include "framework/controls/TScrollBar.h"

#include "framework/graphics/TUIBorder.h"

#include <algorithm>

DEFINE_RESPONSE_TABLE1(TScrollBar, TControl)
EV_MESSAGE(WM_VSCROLL, EvVScroll, v_U_U_W),
    EV_MESSAGE(WM_HSCROLL, EvHScroll, v_U_U_W), END_RESPONSE_TABLE;

TScrollBar::TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool isHScrollBar,
                       TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module), LineMagnitude(1), PageMagnitude(10) {
  if (isHScrollBar) {
    if (Attr.H == 0) {
      Attr.H = TUIMetric::CyHScroll;
    }
  } else {
    // A horizontal bar needs no style bit, as SBS_HORZ is zero.
    Attr.Style |= SBS_VERT;
    if (Attr.W == 0) {
      Attr.W = TUIMetric::CxVScroll;
    }
  }
}

TScrollBar::TScrollBar(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module), LineMagnitude(1), PageMagnitude(10) {}

char const* TScrollBar::GetClassName() {
  return "SCROLLBAR";
}

void TScrollBar::SetupWindow() {
  // The range is in place before the base class's set-up runs, so a range set during that set-up
  // is not overwritten with 0 to 100.
  SetRange(0, 100);
  TControl::SetupWindow();
}

void TScrollBar::GetScrollInfo(SCROLLINFO* info) const {
  // The system checks cbSize before it fills the record, so it is set here and callers fill in
  // just fMask.
  info->cbSize = sizeof(SCROLLINFO);
  ::GetScrollInfo(GetHandle(), SB_CTL, info);
}

void TScrollBar::SetScrollInfo(SCROLLINFO* info, bool redraw) {
  info->cbSize = sizeof(SCROLLINFO);
  ::SetScrollInfo(GetHandle(), SB_CTL, info, redraw ? TRUE : FALSE);
}

void TScrollBar::GetRange(int& min, int& max) const {
  SCROLLINFO info{};
  info.fMask = SIF_RANGE;
  GetScrollInfo(&info);
  min = info.nMin;
  max = info.nMax;
}

int TScrollBar::GetPosition() const {
  SCROLLINFO info{};
  info.fMask = SIF_POS;
  GetScrollInfo(&info);
  return info.nPos;
}

void TScrollBar::SetRange(int min, int max) {
  SCROLLINFO info{};
  info.fMask = SIF_RANGE;
  info.nMin = min;
  info.nMax = max;
  SetScrollInfo(&info, true);
}

void TScrollBar::SetPosition(int position) {
  int min = 0;
  int max = 0;
  GetRange(min, max);
  // The inner max keeps the bounds in order, which std::clamp requires: with a range of 10 to 0
  // the position becomes 10.
  position = std::clamp(position, min, std::max(min, max));
  if (position == GetPosition()) {
    return;
  }
  SCROLLINFO info{};
  info.fMask = SIF_POS;
  info.nPos = position;
  SetScrollInfo(&info, true);
}

void TScrollBar::SetPageMagnitude(int magnitude) {
  PageMagnitude = magnitude;
  SCROLLINFO info{};
  info.fMask = SIF_PAGE;
  info.nPage = static_cast<UINT>(magnitude);
  SetScrollInfo(&info, true);
}

int TScrollBar::DeltaPos(int delta) {
  if (delta != 0) {
    // The sum may pass either end; SetPosition clamps it, so the answer can differ from the old
    // position plus delta.
    SetPosition(GetPosition() + delta);
  }
  return GetPosition();
}

void TScrollBar::SBLineUp() {
  DeltaPos(-LineMagnitude);
}
void TScrollBar::SBLineDown() {
  DeltaPos(LineMagnitude);
}
void TScrollBar::SBPageUp() {
  DeltaPos(-PageMagnitude);
}
void TScrollBar::SBPageDown() {
  DeltaPos(PageMagnitude);
}
void TScrollBar::SBThumbPosition(int thumbPos) {
  SetPosition(thumbPos);
}
void TScrollBar::SBThumbTrack(int thumbPos) {
  SetPosition(thumbPos);
}
void TScrollBar::SBTop() {
  int min = 0;
  int max = 0;
  GetRange(min, max);
  SetPosition(min);
}
void TScrollBar::SBBottom() {
  int min = 0;
  int max = 0;
  GetRange(min, max);
  // With a page size set, the system itself stops the position at max - page + 1: range 0 to 100
  // and page 10 end at 91.
  SetPosition(max);
}
void TScrollBar::SBEndScroll() {}

void TScrollBar::EvHScroll(unsigned code, unsigned thumbPos, HWND) {
  int const pos = static_cast<int>(thumbPos);
  switch (code) {
  case SB_LINEUP:
    SBLineUp();
    break;
  case SB_LINEDOWN:
    SBLineDown();
    break;
  case SB_PAGEUP:
    SBPageUp();
    break;
  case SB_PAGEDOWN:
    SBPageDown();
    break;
  case SB_THUMBPOSITION:
    SBThumbPosition(pos);
    break;
  case SB_THUMBTRACK:
    SBThumbTrack(pos);
    break;
  case SB_TOP:
    SBTop();
    break;
  case SB_BOTTOM:
    SBBottom();
    break;
  case SB_ENDSCROLL:
    SBEndScroll();
    break;
  default:
    break;
  }
}

void TScrollBar::EvVScroll(unsigned code, unsigned thumbPos, HWND control) {
  EvHScroll(code, thumbPos, control);
}

// Answers the record's size in each case, so a null buffer or another direction serves as a size
// query.
unsigned TScrollBar::Transfer(void* buffer, TTransferDirection direction) {
  auto* const data = static_cast<TScrollBarData*>(buffer);
  if (data != nullptr) {
    if (direction == tdGetData) {
      int min = 0;
      int max = 0;
      GetRange(min, max);
      data->LowValue = min;
      data->HighValue = max;
      data->Position = GetPosition();
    } else if (direction == tdSetData) {
      // The range goes first because SetPosition clamps to the range in force: position 300 for a
      // new range of 0 to 500 would be cut to 100 under the old 0 to 100.
      SetRange(data->LowValue, data->HighValue);
      SetPosition(data->Position);
    }
  }
  return sizeof(TScrollBarData);
}
