/*
 * Implements the base gadget and three simple ones: separator, flat handle and size grip. Changes
 * to borders, margins or size are reported to the gadget window; new bounds come back through
 * SetBounds, which calls Moved to keep the tooltip's rectangle in step. Bounds are in window
 * coordinates, while painting, hit tests and invalidation use the gadget's own, so code crossing
 * between them shifts by the top-left corner. Most work that needs the window or its handle is
 * skipped while there is none. Created, Moved and Removed must see the same window and Id, which
 * together identify the tooltip's tool.
 */
#include "framework/gadgets/TGadget.h"

#include "framework/gadgets/GadgetsThreadState.h"
#include "framework/gadgets/TGadgetWindow.h"
#include "framework/graphics/GdiResources.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TUIBorder.h"
#include "framework/menus/TTooltip.h"
#include "framework/window/TUIThreadData.h"

#include <algorithm>
#include <cstdlib>

void TGadgetMargins::GetPixels(int& left, int& right, int& top, int& bottom, int fontHeight) const {
  switch (Units) {
  case Pixels:
    left = Left;
    right = Right;
    top = Top;
    bottom = Bottom;
    break;
  // Adding 4 before dividing by 8 rounds positive values to the nearest pixel: 3 units at a font
  // height of 13 give (39 + 4) / 8 = 5, where plain division gives 4.
  case LayoutUnits:
    // Integer division truncates toward zero, so -1 unit stays -1 pixel.
    left = (Left * fontHeight + 4) / 8;
    right = (Right * fontHeight + 4) / 8;
    top = (Top * fontHeight + 4) / 8;
    bottom = (Bottom * fontHeight + 4) / 8;
    break;
  case BorderUnits: {
    int const cx = ::GetSystemMetrics(SM_CXBORDER);
    int const cy = ::GetSystemMetrics(SM_CYBORDER);
    left = Left * cx;
    right = Right * cx;
    top = Top * cy;
    bottom = Bottom * cy;
    break;
  }
  }
}

namespace {

// A frame one border wide around rect in a colour.
void FrameBorder(TDC& dc, TRect const& rect, COLORREF color) {
  int const cx = ::GetSystemMetrics(SM_CXBORDER);
  int const cy = ::GetSystemMetrics(SM_CYBORDER);
  HBRUSH const brush = ::CreateSolidBrush(color);
  // FillRect leaves out the right and bottom edges, so these strips stay inside rect; they overlap
  // at the corners in the same colour.
  RECT const edges[4] = {{rect.left, rect.top, rect.right, rect.top + cy},
                         {rect.left, rect.bottom - cy, rect.right, rect.bottom},
                         {rect.left, rect.top, rect.left + cx, rect.bottom},
                         {rect.right - cx, rect.top, rect.right, rect.bottom}};
  for (RECT const& edge : edges) {
    ::FillRect(dc.GetHDC(), &edge, brush);
  }
  ::DeleteObject(brush);
}

} // namespace

// The alternative command starts out equal to the id. No window is set yet, so SetBorderStyle only
// records the style and its widths.
TGadget::TGadget(int id, TBorderStyle style) : Id(id), AltCommand(id) {
  SetBorderStyle(style);
}

// A gadget deleted while it still belongs to a window takes itself out of that window first.
TGadget::~TGadget() {
  if (Window) {
    Window->Remove(*this);
  }
}

void TGadget::SetEnabled(bool enabled) {
  if (enabled != GetEnabled()) {
    SetFlagBit(FlagEnabled, enabled);
    Invalidate(false);
  }
}

// A shrink-wrapped axis counts only margins and borders, with no room for contents; the other axis
// keeps its present extent.
void TGadget::GetDesiredSize(TSize& size, bool) {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  GetOuterSizes(left, right, top, bottom);
  size.cx = ShrinkWrapWidth ? left + right : Bounds.Width();
  size.cy = ShrinkWrapHeight ? top + bottom : Bounds.Height();
}

void TGadget::SetBounds(TRect const& bounds) {
  if (bounds != Bounds) {
    // Bounds must be stored before Moved runs, because Moved compares them with the tooltip's
    // rectangle.
    Bounds = bounds;
    Moved();
  }
}

void TGadget::OnIdle() {
  CommandEnable();
}

bool TGadget::GetToolTipText(TString<char>*) const {
  return false;
}

namespace {

TGadgetActionHook gGadgetActionHook = nullptr;

// Reports are dropped unless a hook is set and this thread's docking setup is running.
void TellDockingSetup(EGadgetAction action, TGadget* gadget, int id) {
  TGadgetsThreadState const* const data = GetGadgetsThreadState();
  if (gGadgetActionHook && data && data->DockingSetupRunning) {
    gGadgetActionHook(action, gadget, id);
  }
}

} // namespace

void SetGadgetActionHook(TGadgetActionHook hook) {
  gGadgetActionHook = hook;
}

void TGadget::Created() {
  TTooltip* const tooltip = TGadgetWindow::GetTooltip();
  // The tool is keyed by window handle and Id. A gadget created before the window has a handle
  // gets no tool here.
  if (Window && Window->GetHandle() && tooltip && tooltip->GetHandle() && !IsReservedId(Id)) {
    tooltip->AddTool(TToolInfo(Window->GetHandle(), Bounds, static_cast<UINT_PTR>(Id)));
  }
  TellDockingSetup(GadgetCreated, this, Id);
}

void TGadget::Removed() {
  TTooltip* const tooltip = TGadgetWindow::GetTooltip();
  if (Window && Window->GetHandle() && tooltip && tooltip->GetHandle() && !IsReservedId(Id)) {
    tooltip->DeleteTool(TToolInfo(Window->GetHandle(), Bounds, static_cast<UINT_PTR>(Id)));
  }
  TellDockingSetup(GadgetRemoved, this, Id);
}

void TGadget::Moved() {
  TTooltip* const tooltip = TGadgetWindow::GetTooltip();
  if (!Window || !Window->GetHandle() || !tooltip || !tooltip->GetHandle() || IsReservedId(Id)) {
    return;
  }
  TToolInfo tool;
  tool.SetToolInfo(Window->GetHandle(), static_cast<UINT_PTR>(Id));
  // A tool the tooltip doesn't know is left alone, and an unchanged rectangle isn't sent again.
  if (tooltip->GetToolInfo(tool)) {
    TRect stored;
    tool.GetToolRect(stored);
    if (stored != Bounds) {
      tooltip->NewToolRect(TToolInfo(Window->GetHandle(), Bounds, static_cast<UINT_PTR>(Id)));
    }
  }
}

// The right and bottom edges are outside: a gadget 20 wide takes x from 0 to 19. A hidden gadget
// is never hit.
bool TGadget::PtIn(TPoint const& point) const {
  return IsVisible() && point.x >= 0 && point.x < Bounds.Width() && point.y >= 0 &&
         point.y < Bounds.Height();
}

void TGadget::Paint(TDC& dc) {
  PaintBorder(dc, false);
}

void TGadget::PaintBorder(TDC& dc, bool erase) {
  TRect const rect(0, 0, Bounds.Width(), Bounds.Height());
  // Erasing paints a frame one border wide in the button face colour, whatever the border style,
  // and draws nothing else.
  if (erase) {
    FrameBorder(dc, rect, ::GetSysColor(COLOR_BTNFACE));
    return;
  }
  if (BorderStyle == None) {
    return;
  }
  if (BorderStyle == Plain) {
    FrameBorder(dc, rect, ::GetSysColor(COLOR_WINDOWFRAME));
    return;
  }
  // Flat style knows two looks: Recessed is sunken and every other remaining style is raised.
  // Otherwise the style number goes straight to TUIBorder, so the two enumerations must keep the
  // same values.
  if (TGadgetWindow::GetFlatStyle()) {
    TUIBorder::DrawEdge(dc, rect, BorderStyle == Recessed ? BDR_SUNKENOUTER : BDR_RAISEDINNER,
                        BF_RECT);
  } else {
    TUIBorder(rect, static_cast<TUIBorder::TStyle>(BorderStyle)).Paint(dc);
  }
}

void TGadget::MouseEnter(unsigned, TPoint&) {
  InMouse = true;
  if (TGadgetWindow::GetFlatStyle()) {
    Invalidate(false);
  }
}

void TGadget::MouseLeave(unsigned, TPoint&) {
  TTooltip* const tooltip = TGadgetWindow::GetTooltip();
  if (tooltip && tooltip->GetHandle()) {
    // The tooltip hears of the pointer leaving the tool from a move in the
    // window now under the pointer.
    MSG msg{};
    ::GetCursorPos(&msg.pt);
    msg.hwnd = ::WindowFromPoint(msg.pt);
    // WindowFromPoint answers null when no window is there, and the message needs a window for the
    // coordinate conversion below.
    if (msg.hwnd == nullptr) {
      msg.hwnd = ::GetDesktopWindow();
    }
    POINT client = msg.pt;
    ::ScreenToClient(msg.hwnd, &client);
    msg.message = WM_MOUSEMOVE;
    // WM_MOUSEMOVE carries client coordinates in lParam, while msg.pt stays in screen coordinates.
    msg.lParam = MAKELPARAM(client.x, client.y);
    tooltip->RelayEvent(msg);
  }
  InMouse = false;
  if (TGadgetWindow::GetFlatStyle()) {
    Invalidate(true);
  }
}

// Capture is taken only by gadgets that track the mouse; LButtonUp gives it back under the same
// condition, so TrackMouse should not change in between.
void TGadget::LButtonDown(unsigned, TPoint&) {
  if (TrackMouse && Window) {
    Window->GadgetSetCapture(*this);
  }
}

void TGadget::LButtonUp(unsigned, TPoint&) {
  if (TrackMouse && Window) {
    Window->GadgetReleaseCapture(*this);
  }
}

// The call is virtual, so a class that overrides only LButtonDown gets right presses there too.
// RButtonUp does the same with LButtonUp.
void TGadget::RButtonDown(unsigned modKeys, TPoint& point) {
  LButtonDown(modKeys, point);
}

void TGadget::RButtonUp(unsigned modKeys, TPoint& point) {
  LButtonUp(modKeys, point);
}

// Changes the widths but not BorderStyle, so the space reserved can differ from the border
// painted. A later SetBorderStyle overwrites these widths.
void TGadget::SetBorders(TBorders const& borders, bool relayout) {
  Borders = borders;
  if (relayout && Window) {
    Window->GadgetChangedSize(*this);
  }
}

void TGadget::SetMargins(TGadgetMargins const& margins) {
  Margins = margins;
  if (Window) {
    Window->GadgetChangedSize(*this);
  }
}

void TGadget::SetBorderStyle(TBorderStyle style) {
  BorderStyle = style;
  // Widths count system border widths, not pixels: 1 for Plain to Recessed, 2 for Embossed to
  // WndRecessed, 0 for None. The ranges rely on the order of the enumeration.
  std::uint8_t const width = (style >= Plain && style <= Recessed)         ? 1
                             : (style >= Embossed && style <= WndRecessed) ? 2
                                                                           : 0;
  Borders.Left = Borders.Right = Borders.Top = Borders.Bottom = width;
  if (Window) {
    Window->GadgetChangedSize(*this);
  }
}

// Only sets the flags; the window isn't told, so the change shows when sizes are next asked for.
void TGadget::SetShrinkWrap(bool width, bool height) {
  ShrinkWrapWidth = width;
  ShrinkWrapHeight = height;
}

// Keeps the top-left corner and writes Bounds directly, so Moved isn't called from here. On an
// axis without shrink wrap, the base GetDesiredSize then answers this extent.
void TGadget::SetSize(TSize const& size) {
  Bounds.right = Bounds.left + size.cx;
  Bounds.bottom = Bounds.top + size.cy;
  if (Window) {
    Window->GadgetChangedSize(*this);
  }
}

// Two layout units at a font height of 16 give 4 pixels; a Recessed border with a system border
// width of 1 makes that 5. Callers pass zeros because GetPixels leaves the outputs untouched for
// unknown units, and the borders are added to whatever is there.
void TGadget::GetOuterSizes(int& left, int& right, int& top, int& bottom) const {
  if (!Window) {
    left = right = top = bottom = 0;
    return;
  }
  Margins.GetPixels(left, right, top, bottom, Window->GetFontHeight());
  int const cx = ::GetSystemMetrics(SM_CXBORDER);
  int const cy = ::GetSystemMetrics(SM_CYBORDER);
  left += Borders.Left * cx;
  right += Borders.Right * cx;
  top += Borders.Top * cy;
  bottom += Borders.Bottom * cy;
}

void TGadget::GetInnerRect(TRect& rect) const {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  GetOuterSizes(left, right, top, bottom);
  // Nothing is clamped: a gadget 6 wide with 5 pixels on each side gets left 5 and right 1, so
  // callers must cope with an inverted rectangle.
  rect = TRect(left, top, Bounds.Width() - right, Bounds.Height() - bottom);
}

void TGadget::InvalidateRect(TRect const& rect, bool erase) {
  if (Window && Window->GetHandle()) {
    TRect moved = rect;
    moved.Shift(Bounds.left, Bounds.top);
    ::InvalidateRect(Window->GetHandle(), &moved, erase);
  }
}

void TGadget::Invalidate(bool erase) {
  InvalidateRect(TRect(0, 0, Bounds.Width(), Bounds.Height()), erase);
}

// Paints the window's whole pending update region at once, not just this gadget's share.
void TGadget::Update() {
  if (Window && Window->GetHandle()) {
    ::UpdateWindow(Window->GetHandle());
  }
}

// --- Separator, flat handle, size grip ------------------------------------------

TSeparatorGadget::TSeparatorGadget(bool noPaint, int size, int id)
    : TGadget(id, None), RequestedSize(size < 0 ? -size : 0), BuiltSize(std::abs(size)),
      NoPaint(noPaint) {
  Stretch = true;
  ShrinkWrapWidth = ShrinkWrapHeight = false;
  SetEnabled(false);
  // The sign matters: -8 sets RequestedSize to 8, while 8 leaves it at 0 and shapes only these
  // first bounds. 0 starts with two sizing frames.
  int const extent = size != 0 ? std::abs(size) : 2 * ::GetSystemMetrics(SM_CXSIZEFRAME);
  Bounds = TRect(0, 0, extent, 100);
}

void TSeparatorGadget::Inserted() {
  // Drops any style set before insertion. Writing the field directly avoids the size change report
  // SetBorderStyle would send, and leaves the border widths as they are.
  BorderStyle = None;
}

void TSeparatorGadget::GetDesiredSize(TSize& size, bool) {
  int const frame = 2 * ::GetSystemMetrics(SM_CXSIZEFRAME);
  size = TSize(frame, frame);
  // The requested size replaces only the extent along the bar: the height in a vertical window,
  // the width otherwise. The other axis stays at two sizing frames.
  if (RequestedSize) {
    if (Window && Window->GetDirection() == TGadgetWindow::Vertical) {
      size.cy = RequestedSize;
    } else {
      size.cx = RequestedSize;
    }
  }
}

void TSeparatorGadget::Paint(TDC& dc) {
  if (NoPaint || !Window) {
    return;
  }
  if (TGadgetWindow::GetFlatStyle()) {
    // The line is worked out in window coordinates because it spans the bar's client area, less a
    // sizing frame at each end, not just the separator's bounds.
    TRect const client = Window->GetClientRect();
    TRect line;
    unsigned edge = BF_TOP;
    switch (Window->GetDirection()) {
    case TGadgetWindow::Vertical: {
      int const frame = ::GetSystemMetrics(SM_CXSIZEFRAME);
      // The etched line is 2 pixels thick around the middle: a top of 40 and a height of 10 give
      // 44 to 46.
      int const top = Bounds.top + Bounds.Height() / 2 - 1;
      line = TRect(client.left + frame, top, client.right - frame, top + 2);
      break;
    }
    case TGadgetWindow::Horizontal: {
      int const frame = ::GetSystemMetrics(SM_CYSIZEFRAME);
      int const left = Bounds.left + Bounds.Width() / 2 - 1;
      line = TRect(left, client.top + frame, left + 2, client.bottom - frame);
      edge = BF_LEFT;
      break;
    }
    default: {
      TPoint const centre(Bounds.left + Bounds.Width() / 2, Bounds.top + Bounds.Height() / 2);
      // The sign of RowExtent picks the direction and its magnitude the length. At -50 with the
      // centre at x = 60, the line runs across from 35 to 85; a positive value gives an upright
      // line.
      if (RowExtent < 0) {
        int const length = -RowExtent;
        line = TRect(centre.x - length / 2, centre.y - 1, centre.x - length / 2 + length,
                     centre.y + 1);
      } else {
        line = TRect(centre.x - 1, centre.y - RowExtent / 2, centre.x + 1,
                     centre.y - RowExtent / 2 + RowExtent);
        edge = BF_LEFT;
      }
      break;
    }
    }
    // Window coordinates to the gadget's own.
    line.Shift(-Bounds.left, -Bounds.top);
    TUIBorder::DrawEdge(dc, line, EDGE_ETCHED, edge);
  }
  TGadget::Paint(dc);
}

TFlatHandleGadget::TFlatHandleGadget() : TGadget(kFlatHandleId, None) {
  HideWhenRectangular = true;
  Stretch = true;
  ShrinkWrapWidth = ShrinkWrapHeight = false;
  Bounds = TRect(0, 0, 9, 9);
  SetEnabled(false);
}

void TFlatHandleGadget::GetDesiredSize(TSize& size, bool) {
  size = TSize(9, 9);
}

void TFlatHandleGadget::Paint(TDC& dc) {
  if (!Window || Window->GetDirection() == TGadgetWindow::Rectangular) {
    return;
  }
  TRect rect(0, 0, Bounds.Width(), Bounds.Height());
  if (Window->GetDirection() == TGadgetWindow::Horizontal) {
    // The bars reach half a sizing frame past the gadget's bounds at both ends.
    int const half = ::GetSystemMetrics(SM_CYSIZEFRAME) / 2;
    rect.top -= half;
    rect.bottom += half;
    // Each bar is 3 pixels wide and starts 4 after the last, leaving a 1 pixel gap. With a sizing
    // frame 4 wide, x is -1 and the bars cover -1 to 2 and 3 to 6.
    int const x = rect.left + 1 - ::GetSystemMetrics(SM_CXSIZEFRAME) / 2;
    for (int bar = 0; bar < 2; ++bar) {
      TUIBorder::DrawEdge(dc, TRect(x + 4 * bar, rect.top, x + 4 * bar + 3, rect.bottom),
                          BDR_RAISEDINNER, BF_RECT);
    }
  } else {
    int const half = ::GetSystemMetrics(SM_CXSIZEFRAME) / 2;
    rect.left -= half;
    rect.right += half;
    int const y = rect.top + 1 - ::GetSystemMetrics(SM_CYSIZEFRAME) / 2;
    for (int bar = 0; bar < 2; ++bar) {
      TUIBorder::DrawEdge(dc, TRect(rect.left, y + 4 * bar, rect.right, y + 4 * bar + 3),
                          BDR_RAISEDINNER, BF_RECT);
    }
  }
}

TSizeGripGadget::TSizeGripGadget(int id) : TGadget(id, None) {
  // While hidden, the grip also fails PtIn, so it takes no hits until it is made visible.
  SetVisible(false);
  ShrinkWrapWidth = ShrinkWrapHeight = false;
  int const side = std::max(::GetSystemMetrics(SM_CYVSCROLL), ::GetSystemMetrics(SM_CXHSCROLL));
  Bounds = TRect(0, 0, side, side);
}

void TSizeGripGadget::Paint(TDC& dc) {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  GetOuterSizes(left, right, top, bottom);
  // Margins and borders move only the left and top edges; the right and bottom reach one pixel
  // past the bounds.
  TRect rect(left, top, Bounds.Width() + 1, Bounds.Height() + 1);
  TUIPart().Paint(dc, rect, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
}
