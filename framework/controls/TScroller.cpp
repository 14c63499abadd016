/*
 * Keeps a window's scroll position in units and turns scroll codes, resizing and cursor distance
 * into new positions. A code passes through NewPosition, which computes an unclamped target, then
 * ScrollTo, which clamps it, then MoveTo, which shifts the pixels and repaints. Painting is
 * bracketed by BeginView and EndView, which shift the origin and afterwards set the bars from the
 * position. WindowScroller replaces ScrollTo, the scaling of the thumb and EndView, and adds
 * callbacks around a gesture.
 */
#include "framework/controls/TScroller.h"

#include "framework/controls/ControlsThreadState.h"
#include "framework/graphics/TDC.h"
#include "framework/window/TWindow.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Pixels of cursor distance per line of automatic scrolling.
constexpr long kAutoScrollStep = 10;

long Clamp(long value, long low, long high) {
  // The lower bound wins over a negative upper one.
  return std::max(low, std::min(value, high));
}

// The step of automatic scrolling for a cursor coordinate outside 0..extent:
// one line for the first 19 pixels, then a line per 10 pixels, a page at most.
long AutoScrollDelta(long coordinate, long extent, long line, long page) {
  if (coordinate < 0) {
    long const delta = line * (coordinate / kAutoScrollStep);
    return std::max(std::min(delta, -line), -page);
  }
  if (coordinate > extent) {
    long const delta = line * ((coordinate - extent) / kAutoScrollStep);
    return std::min(std::max(delta, line), page);
  }
  return 0;
}

} // namespace

TScroller::TScroller(TWindow* window, int unitX, int unitY, long rangeX, long rangeY)
    : Window(window), PositionX(0), PositionY(0), RangeX(rangeX), RangeY(rangeY), TotalUnitsX(0),
      TotalUnitsY(0), UnitX(unitX), UnitY(unitY), LineX(1), LineY(1), PageX(1), PageY(1),
      AutoMode(true), TrackThumb(true), AutoOrigin(true), HasHorzBar(false), HasVertBar(false) {
  // The bars are taken from the window's style once, here; a style changed later does not alter
  // the two flags.
  if (window) {
    HasHorzBar = (window->GetAttr().Style & WS_HSCROLL) != 0;
    HasVertBar = (window->GetAttr().Style & WS_VSCROLL) != 0;
  }
}

TScroller::~TScroller() {
  // In SetScroller the window already points to the new scroller when the old one is deleted, so
  // the test keeps the old one from detaching its successor.
  if (Window && Window->Scroller == this) {
    Window->Scroller = nullptr;
    Window->RemovePart(this);
  }
}

void TWindow::SetScroller(TScroller* scroller) {
  if (scroller == Scroller) {
    return;
  }
  TScroller* const previous = Scroller;
  // The pointer changes before the delete, because the destructor of the previous scroller
  // compares it with itself.
  Scroller = scroller;
  RemovePart(previous);
  AddPart(scroller);
  delete previous;
}

void TScroller::SetupPart() {
  SetSBarRange();
}

void TScroller::BeginPartPaint(TDC& dc, TRect& area) {
  BeginView(dc, area);
}

void TScroller::EndPartPaint() {
  EndView();
}

bool TScroller::ScrollPart(bool vertical, unsigned code, int thumb) {
  if (vertical) {
    VScroll(code, thumb);
  } else {
    HScroll(code, thumb);
  }
  return true;
}

// The scroller's own bar changes resize the client again; the flag keeps that
// inner size message from adjusting a second time.
void TScroller::SizePart() {
  TControlsThreadState* const data = GetControlsThreadState();
  // The flag belongs to the thread, not to this scroller, so a size message for another scroller
  // that arrives during the adjustment is skipped too.
  if (data && !data->ScrollerAdjusting) {
    data->ScrollerAdjusting = true;
    SetPageSize();
    SetSBarRange();
    data->ScrollerAdjusting = false;
  }
}

HWND TScroller::WindowHandle() const {
  return Window ? Window->GetHandle() : nullptr;
}

// Maps 0..range onto 0..kBarMax, truncating: position 50000 of 100000 gives 16383. ScaleFromBar
// turns that back into 49998, so a round trip may lose a little. An empty range answers 0 and
// avoids the division by zero.
int TScroller::ScaleToBar(long position, long range) {
  if (range <= 0) {
    return 0;
  }
  return static_cast<int>(static_cast<std::int64_t>(position) * kBarMax / range);
}

long TScroller::ScaleFromBar(int value, long range) {
  return static_cast<long>(static_cast<std::int64_t>(value) * range / kBarMax);
}

void TScroller::SetUnits(int unitX, int unitY) {
  UnitX = unitX;
  UnitY = unitY;
  SetPageSize();
}

void TScroller::SetPageSize() {
  HWND const handle = WindowHandle();
  if (handle == nullptr) {
    return;
  }
  RECT client{};
  GetClientRect(handle, &client);
  struct TAxis {
    long Extent;
    int Unit;
    long& Page;
    long Total;
    long Range;
    bool HasBar;
    int Bar;
  };
  TAxis axes[] = {
      {client.right, UnitX, PageX, TotalUnitsX, RangeX, HasHorzBar, SB_HORZ},
      {client.bottom, UnitY, PageY, TotalUnitsY, RangeY, HasVertBar, SB_VERT},
  };
  for (TAxis& axis : axes) {
    // An empty client area or a unit of zero or less leaves the axis with its former page.
    if (axis.Extent == 0 || axis.Unit <= 0) {
      continue;
    }
    // A page is one unit less than fits, so that one unit stays in view: an extent of 399 with
    // unit 10 gives 400 / 10 - 1 = 39. The lower limit of 1 keeps paging moving in a tiny window.
    axis.Page = std::max((axis.Extent + 1) / axis.Unit - 1, 1L);
    // Setting a page on a bar the window lacks would make the system add it.
    if (!axis.HasBar) {
      continue;
    }
    // The thumb shows the visible share of the total, measured in the range's scale: an extent of
    // 200 of 1000 with range 800 gives a page of 160. Without a total, or when everything fits,
    // the unit is used.
    if (axis.Total != 0 && axis.Extent < axis.Total) {
      Window->SetScrollPage(
          axis.Bar,
          static_cast<int>(static_cast<std::int64_t>(axis.Extent) * axis.Range / axis.Total), true);
    } else {
      Window->SetScrollPage(axis.Bar, axis.Unit, false);
    }
  }
}

void TScroller::SetSBarRange() {
  HWND const handle = WindowHandle();
  if (handle == nullptr) {
    return;
  }
  struct TAxis {
    bool HasBar;
    int Bar;
    long Range;
  };
  TAxis const axes[] = {{HasHorzBar, SB_HORZ, RangeX}, {HasVertBar, SB_VERT, RangeY}};
  for (TAxis const& axis : axes) {
    if (!axis.HasBar) {
      continue;
    }
    int const shown = static_cast<int>(Clamp(axis.Range, 0, kBarMax));
    int low = 0;
    int high = 0;
    Window->GetScrollRange(axis.Bar, low, high);
    // Setting a range can show or hide the window's bar and so resize the client area; an
    // unchanged range is left alone.
    if (low != 0 || high != shown) {
      Window->SetScrollRange(axis.Bar, 0, shown, true);
    }
  }
}

void TScroller::SetRange(long rangeX, long rangeY) {
  RangeX = rangeX;
  RangeY = rangeY;
  SetSBarRange();
  // A shorter range can leave the position beyond its end; scrolling to the same place clamps it
  // again.
  ScrollTo(PositionX, PositionY);
}

void TScroller::SetTotalRangeOfUnits(long totalX, long totalY) {
  TotalUnitsX = totalX;
  TotalUnitsY = totalY;
  SetSBarRange();
  ScrollTo(PositionX, PositionY);
}

void TScroller::MoveTo(long x, long y) {
  HWND const handle = WindowHandle();
  if (x == PositionX && y == PositionY) {
    return;
  }
  // With AutoOrigin the pixels are shifted for a move of any length. Otherwise this is done for
  // moves shorter than a page in both directions, and longer ones repaint the whole client area.
  if (AutoOrigin || (std::labs(PositionY - y) < PageY && std::labs(PositionX - x) < PageX)) {
    // The contents move against the position: from 10 to 13 with unit 8 the shift is -24 pixels.
    ScrollWindow(handle, static_cast<int>((PositionX - x) * UnitX),
                 static_cast<int>((PositionY - y) * UnitY), nullptr, nullptr);
  } else {
    InvalidateRect(handle, nullptr, TRUE);
  }
  // The new position must be stored before UpdateWindow, which paints at once and has BeginView
  // read it.
  PositionX = x;
  PositionY = y;
  UpdateWindow(handle);
}

void TScroller::ScrollTo(long x, long y) {
  // Until the window exists the call has no effect, and the position stays as it was.
  if (WindowHandle() == nullptr) {
    return;
  }
  MoveTo(Clamp(x, 0, RangeX), Clamp(y, 0, RangeY));
}

bool TScroller::NewPosition(unsigned code, int thumb, bool horizontal, long& position) {
  long const line = horizontal ? LineX : LineY;
  long const page = horizontal ? PageX : PageY;
  long const range = horizontal ? RangeX : RangeY;
  // The thumb arrives in bar units; it is scaled up just for ranges the bar cannot hold.
  long const scaled = range > kBarMax ? ScaleFromBar(thumb, range) : thumb;
  switch (code) {
  case SB_LINEUP:
    // No limits are applied to the result here; the caller passes it to ScrollTo, which clamps.
    position -= line;
    return true;
  case SB_LINEDOWN:
    position += line;
    return true;
  case SB_PAGEUP:
    position -= page;
    return true;
  case SB_PAGEDOWN:
    position += page;
    return true;
  case SB_THUMBPOSITION:
    position = scaled;
    return true;
  case SB_THUMBTRACK:
    if (TrackThumb) {
      if (horizontal) {
        ScrollTo(scaled, PositionY);
      } else {
        ScrollTo(PositionX, scaled);
      }
    }
    // The bar gets the raw thumb value after the scroll, since painting ends by setting it from
    // the truncated position: with range 100000, thumb 16383 becomes position 49998, which maps
    // back to 16382, and the thumb would slip from under the mouse.
    if ((horizontal ? HasHorzBar : HasVertBar) && WindowHandle()) {
      Window->SetScrollPos(horizontal ? SB_HORZ : SB_VERT, thumb, true);
    }
    return false;
  case SB_TOP:
    position = 0;
    return true;
  case SB_BOTTOM:
    position = range;
    return true;
  default:
    return false;
  }
}

void TScroller::HScroll(unsigned code, int thumb) {
  long x = PositionX;
  if (NewPosition(code, thumb, true, x)) {
    ScrollTo(x, PositionY);
  }
}

void TScroller::VScroll(unsigned code, int thumb) {
  long y = PositionY;
  if (NewPosition(code, thumb, false, y)) {
    ScrollTo(PositionX, y);
  }
}

void TScroller::BeginView(TDC& dc, TRect& rect) {
  std::int64_t const offsetX = static_cast<std::int64_t>(UnitX) * PositionX;
  std::int64_t const offsetY = static_cast<std::int64_t>(UnitY) * PositionY;
  // The system's 16-bit coordinates of old bound the shift.
  if (!AutoOrigin || offsetX > kBarMax || offsetY > kBarMax) {
    return;
  }
  // Origin and area shift in opposite directions: position 20 with unit 8 moves the origin to
  // -160, and an area of 0..100 becomes 160..260 in logical coordinates.
  dc.SetViewportOrg(TPoint(static_cast<int>(-offsetX), static_cast<int>(-offsetY)));
  rect.Shift(static_cast<int>(offsetX), static_cast<int>(offsetY));
}

void TScroller::EndView() {
  ShowPositions(false);
}

void TScroller::ShowPositions(bool floating) {
  HWND const handle = WindowHandle();
  if (handle == nullptr) {
    return;
  }
  struct TAxis {
    bool HasBar;
    int Bar;
    long Position;
    long Range;
  };
  TAxis const axes[] = {{HasHorzBar, SB_HORZ, PositionX, RangeX},
                        {HasVertBar, SB_VERT, PositionY, RangeY}};
  for (TAxis const& axis : axes) {
    if (!axis.HasBar) {
      continue;
    }
    int value = static_cast<int>(axis.Position);
    if (axis.Range > kBarMax) {
      value = floating ? static_cast<int>(static_cast<double>(axis.Position) * kBarMax / axis.Range)
                       : ScaleToBar(axis.Position, axis.Range);
    }
    if (Window->GetScrollPos(axis.Bar) != value) {
      Window->SetScrollPos(axis.Bar, value, true);
    }
  }
}

// All values are in units. The added 1 makes up for the page being one unit short and counts a
// partly visible last unit: from position 10 with page 39, a rectangle at 50 is visible and one at
// 51 is not. One that ends exactly at the position is not visible.
bool TScroller::IsVisibleRect(long x, long y, int cx, int cy) const {
  return PositionX < x + cx && PositionY < y + cy && PositionX + PageX + 1 >= x &&
         PositionY + PageY + 1 >= y;
}

void TScroller::AutoScroll() {
  HWND const handle = WindowHandle();
  if (!AutoMode || handle == nullptr) {
    return;
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(handle, &cursor);
  RECT client{};
  GetClientRect(handle, &client);
  long const dx = AutoScrollDelta(cursor.x, client.right, LineX, PageX);
  long const dy = AutoScrollDelta(cursor.y, client.bottom, LineY, PageY);
  // Both axes move in one call, so a cursor beyond a corner scrolls diagonally with a single
  // repaint.
  ScrollTo(PositionX + dx, PositionY + dy);
}

WindowScroller::WindowScroller(TWindow* window, long rangeX, long rangeY)
    : TScroller(window, 1, 1, rangeX, rangeY), Scrolling(false), OnBegin(nullptr), OnEnd(nullptr),
      UserData(nullptr) {}

void WindowScroller::SetProc(TProc begin, TProc end, void* userData) {
  OnBegin = begin;
  OnEnd = end;
  UserData = userData;
}

void WindowScroller::SetScrollPos(int bar, int position, bool redraw) {
  if (WindowHandle() && Window->GetScrollPos(bar) != position) {
    Window->SetScrollPos(bar, position, redraw);
  }
}

void WindowScroller::Begin() {
  // Line, page and track codes repeat within a gesture, so the callback runs just for the first of
  // them. It runs before Scrolling is set, and the end callback before it is cleared.
  if (!Scrolling && OnBegin) {
    OnBegin(UserData);
  }
  Scrolling = true;
}

void WindowScroller::End() {
  if (OnEnd) {
    OnEnd(UserData);
  }
  Scrolling = false;
}

void WindowScroller::Scroll(unsigned code, int thumb, bool horizontal) {
  long const range = horizontal ? RangeX : RangeY;
  // Views' ranges reach far beyond the bar: the thumb is scaled in floating
  // point, as the bar's value is.
  long const scaled = range > kBarMax ? static_cast<long>(static_cast<double>(thumb) * range *
                                                          static_cast<double>(1.0f / kBarMax))
                                      : thumb;
  long x = PositionX;
  long y = PositionY;
  // The reference lets the cases change one coordinate, while ScrollTo still receives both.
  long& position = horizontal ? x : y;
  switch (code) {
  case SB_LINEUP:
  case SB_LINEDOWN:
  case SB_PAGEUP:
  case SB_PAGEDOWN:
    Begin();
    if (NewPosition(code, thumb, horizontal, position)) {
      ScrollTo(x, y);
    }
    return;
  case SB_THUMBPOSITION:
    position = scaled;
    ScrollTo(x, y);
    return;
  case SB_THUMBTRACK:
    Begin();
    if (TrackThumb) {
      position = scaled;
      ScrollTo(x, y);
    }
    // As in NewPosition, the raw thumb value goes to the bar after the scroll, so that the thumb
    // stays with the mouse.
    if (horizontal ? HasHorzBar : HasVertBar) {
      SetScrollPos(horizontal ? SB_HORZ : SB_VERT, thumb, true);
    }
    return;
  case SB_TOP:
  case SB_BOTTOM:
    if (NewPosition(code, thumb, horizontal, position)) {
      ScrollTo(x, y);
    }
    return;
  case SB_ENDSCROLL:
    End();
    return;
  default:
    return;
  }
}

void WindowScroller::HScroll(unsigned code, int thumb) {
  Scroll(code, thumb, true);
}

void WindowScroller::VScroll(unsigned code, int thumb) {
  Scroll(code, thumb, false);
}

void WindowScroller::ScrollTo(long x, long y) {
  HWND const handle = WindowHandle();
  if (Window == nullptr) {
    return;
  }
  // With no handle the client counts as empty, so the limit is the full range. With range 1000 and
  // a client width of 400 the last position is 800; a range below half the client gives a negative
  // limit, and 0 wins.
  RECT client{};
  if (handle) {
    GetClientRect(handle, &client);
  }
  // The view may pass the end of the range by half a client area.
  MoveTo(Clamp(x, 0, RangeX - client.right / 2), Clamp(y, 0, RangeY - client.bottom / 2));
}

void WindowScroller::EndView() {
  if (Window) {
    ShowPositions(true);
  }
}
