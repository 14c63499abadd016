/*
 * Makes a bar of gadgets that can be docked at an edge or float, and works out its size for either
 * place. A location is turned into a direction, and the direction decides the row shape, the
 * margins and whether a window frame has to be added to the size. ComputeSize measures a place
 * without moving the bar, while LayoutAt and LayoutSession apply a shape and pass the new size on
 * to the slip that holds it. Mouse presses go from the bar to its slip, which decides on a drag.
 * The control bar adds margins, a drag handle, button sizing and a raised edge.
 */
#include "framework/frames/TDockableGadgetWindow.h"

#include "framework/frames/TEdgeSlip.h"
#include "framework/frames/TFloatingSlip.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/menus/TTooltip.h"

namespace {

// The frame a floating slip puts around a bar that has none yet:
// WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME with
// WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE.
constexpr DWORD kFloatingStyle = 0x90CC0000u;
constexpr DWORD kFloatingExStyle = 0x180u;

// Sent to an edge slip when a docked window changed its size.
constexpr unsigned kChildSizeChanged = 5;

} // namespace

DEFINE_RESPONSE_TABLE1(TDockableGadgetWindow, TGadgetWindow)
EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk, v_U_POINT),
    EV_MESSAGE(WM_WINDOWPOSCHANGING, EvWindowPosChanging, v_POINTER), END_RESPONSE_TABLE;

TDockableGadgetWindow::TDockableGadgetWindow(TWindow* parent, TTileDirection direction, TFont* font,
                                             TModule* module)
    : TGadgetWindow(parent, direction, font, module) {
  Attr.Style &= ~static_cast<std::uint32_t>(WS_BORDER);
  // Bars can lie side by side under one parent, and clipping siblings keeps one from painting over
  // another.
  Attr.Style |= WS_CLIPSIBLINGS;
  SetShrinkWrap(true, true);
}

TDockableGadgetWindow::~TDockableGadgetWindow() = default;

// Any location other than the four edges, PosNone included, gives the rectangular shape of a
// floating bar.
TGadgetWindow::TTileDirection
TDockableGadgetWindow::GetDirectionForLocation(EAbsolutePosition where) {
  switch (where) {
  case PosLeft:
  case PosRight:
    return Vertical;
  case PosTop:
  case PosBottom:
    return Horizontal;
  default:
    return Rectangular;
  }
}

// The pixels a window frame adds around the gadgets. A docked bar has no frame, so both edge
// directions give zero.
TSize TDockableGadgetWindow::NonClientAddition(TTileDirection direction) {
  if (direction != Rectangular) {
    return TSize(0, 0);
  }
  // A bar that already floats is measured from its real slip. With a window height of 100, a
  // client height of 78 and a reduction of 1, the added height is 21.
  if (Direction == Rectangular && Parent && Parent->GetHandle() &&
      dynamic_cast<TFloatingSlip*>(Parent)) {
    TRect const window = Parent->GetWindowRect();
    TRect const client = Parent->GetClientRect();
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    ComputeMarginsAsPixels(&left, &right, &top, &bottom, Rectangular);
    int const reduce =
        std::min(top, ::GetSystemMetrics(SM_CYSIZEFRAME) - ::GetSystemMetrics(SM_CYFIXEDFRAME));
    return TSize(window.Width() - client.Width(), window.Height() - client.Height() - reduce);
  }
  // Without a floating slip to measure, an empty rectangle is grown by the frame styles. Left and
  // top become negative, so -4 to 4 gives an added width of 8.
  RECT r{0, 0, 0, 0};
  ::AdjustWindowRectEx(&r, kFloatingStyle, FALSE, kFloatingExStyle);
  return TSize(r.right - r.left, r.bottom - r.top);
}

// Returns the outer size the bar would have at a location. The hint is an outer size too: a
// positive width wins over the height, and null leaves the current row width in force.
TSize TDockableGadgetWindow::ComputeSize(EAbsolutePosition where, TSize* hint) {
  TTileDirection const direction = GetDirectionForLocation(where);
  TSize const extra = NonClientAddition(direction);
  // GetDesiredSize reads its settings from the members, so they are changed for the measurement
  // and put back before returning. A return added in between would leave the live bar with the
  // trial shape.
  std::int8_t const savedDirection = Direction;
  int const savedRowWidth = RowWidth;
  bool const savedWidth = ShrinkWrapWidth;
  bool const savedHeight = ShrinkWrapHeight;
  Direction = static_cast<std::int8_t>(direction);
  ShrinkWrapWidth = ShrinkWrapHeight = true;
  TSize size;
  if (hint == nullptr) {
    GetDesiredSize(size);
  } else if (hint->cx > 0) {
    RowWidth = hint->cx - extra.cx;
    GetDesiredSize(size);
  } else if (hint->cy > 0) {
    // No row width can be computed directly from a height, so the code tries widths in steps of 5
    // and measures each one. Only the part of the hint inside the frame is available to the rows.
    int const target = hint->cy - extra.cy;
    GetDesiredSize(size);
    TSize best = size;
    if (size.cy <= target) {
      // Narrower while the rows still fit the height.
      while (RowWidth - 5 > 0) {
        RowWidth -= 5;
        TSize next;
        GetDesiredSize(next);
        // The first width that makes the rows too tall ends the search, and the last one that
        // fitted is kept. With a target of 50, heights of 24, 48 and 72 give the 48 layout.
        if (next.cy > target) {
          break;
        }
        best = next;
      }
    } else {
      // Wider until the rows fit the height.
      while (RowWidth + 5 <= 1000) {
        RowWidth += 5;
        TSize next;
        GetDesiredSize(next);
        // A layout lower than the target is dropped in favour of the one before it. With a target
        // of 50, going from 72 to 48 keeps 72, while an exact 50 is taken at once.
        if (next.cy < target) {
          break;
        }
        best = next;
        if (next.cy == target) {
          break;
        }
      }
    }
    size = best;
  } else {
    // A hint with no positive side counts as a width of zero, less the frame.
    RowWidth = -extra.cx;
    GetDesiredSize(size);
  }
  Direction = savedDirection;
  RowWidth = savedRowWidth;
  ShrinkWrapWidth = savedWidth;
  ShrinkWrapHeight = savedHeight;
  return TSize(size.cx + extra.cx, size.cy + extra.cy);
}

void TDockableGadgetWindow::GetRect(TRect& rect) {
  rect = GetWindowRect();
}

// An unchanged direction is skipped only when no size is given, because a new size can rewrap the
// rows of a bar that keeps its direction. The dimensions are stored before the direction is
// applied.
void TDockableGadgetWindow::LayoutAt(EAbsolutePosition where, TSize* size) {
  TTileDirection const direction = GetDirectionForLocation(where);
  if (direction == GetDirection() && size == nullptr) {
    return;
  }
  if (size) {
    SetRectangularDimensions(size->cx, size->cy, -1);
  }
  SetDirection(direction);
}

// Empty space, separators and the flat handle can start a drag; a press on any other gadget
// belongs to that gadget.
bool TDockableGadgetWindow::ShouldBeginDrag(TPoint& clientPoint) {
  TGadget* const gadget = GadgetFromPoint(clientPoint);
  return gadget == nullptr || dynamic_cast<TSeparatorGadget*>(gadget) != nullptr ||
         dynamic_cast<TFlatHandleGadget*>(gadget) != nullptr;
}

// A bar inside a slip asks the slip; otherwise the parent itself may be the harbour. The result is
// null when it is neither, so callers must check.
THarbor* TDockableGadgetWindow::GetHarbor() {
  if (auto* const slip = dynamic_cast<TDockingSlip*>(Parent)) {
    return slip->GetHarbor();
  }
  return dynamic_cast<THarbor*>(Parent);
}

void TDockableGadgetWindow::LayoutSession() {
  TSize desired;
  GetDesiredSize(desired);
  // The wanted size is stored even before the window exists; the steps that resize the window and
  // inform the slip need a handle.
  Attr.W = desired.cx;
  Attr.H = desired.cy;
  TGadgetWindow::LayoutSession();
  if (Handle == nullptr) {
    return;
  }
  TRect const now = GetWindowRect();
  bool const changed = now.Width() != desired.cx || now.Height() != desired.cy;
  if (auto* const slip = dynamic_cast<TFloatingSlip*>(Parent)) {
    // A floating bar without visible gadgets hides its slip.
    if (slip->GetHandle()) {
      slip->ShowWindow(desired.cx != 0 && desired.cy != 0 ? SW_SHOWNA : SW_HIDE);
    }
    if (changed) {
      SetWindowPos(nullptr, 0, 0, desired.cx, desired.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The slip is told even when the size stayed the same.
    slip->FollowClient();
    return;
  }
  if (changed) {
    // The bar is resized before the edge slip is notified, so the slip finds the new size when it
    // handles the message.
    SetWindowPos(nullptr, 0, 0, desired.cx, desired.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (Parent && Parent->GetHandle() && dynamic_cast<TEdgeSlip*>(Parent)) {
      ::SendMessageA(Parent->GetHandle(), WM_PARENTNOTIFY, MAKEWPARAM(kChildSizeChanged, GetId()),
                     reinterpret_cast<LPARAM>(Handle));
    }
  }
}

void TDockableGadgetWindow::EvLButtonDown(unsigned modKeys, TPoint& point) {
  TGadgetWindow::EvLButtonDown(modKeys, point);
  // Tested after the base handler, so the state the press left behind counts. The system's parent
  // must also match the parent object, or the point would be mapped into the wrong window.
  if (Handle == nullptr || Parent == nullptr || Parent->GetHandle() == nullptr ||
      ::GetParent(Handle) != Parent->GetHandle()) {
    return;
  }
  // A drag that floats the bar starts from the shape it has in its slip: a
  // row along a top or bottom edge, a column along a side, the slip's width
  // when it already floats.
  SetRectangularDimensions(Parent->GetAttr().W, Parent->GetAttr().H, -1);
  // The slip decides whether the press starts a drag.
  TPoint inParent = point;
  ::MapWindowPoints(Handle, Parent->GetHandle(), &inParent, 1);
  ::SendMessageA(Parent->GetHandle(), WM_LBUTTONDOWN, modKeys, MAKELPARAM(inParent.x, inParent.y));
  // SendMessageA returns only after the slip has handled the press, so capture held by the harbour
  // means a drag has begun. The real button release then goes to the harbour, and the tooltip is
  // sent one of its own.
  THarbor* const harbor = GetHarbor();
  if (harbor && harbor->GetHandle() && ::GetCapture() == harbor->GetHandle()) {
    if (TTooltip* const tooltip = GetTooltip(); tooltip && tooltip->GetHandle()) {
      ::SendMessageA(tooltip->GetHandle(), WM_LBUTTONUP, 0, 0);
    }
  }
}

// A double click on the flat handle floats the bar at the desktop rectangle the setup manager has
// for it. Without a harbour, a manager or a stored rectangle, it is handled as an ordinary double
// click.
void TDockableGadgetWindow::EvLButtonDblClk(unsigned modKeys, TPoint& point) {
  THarbor* const harbor = GetHarbor();
  if (dynamic_cast<TFlatHandleGadget*>(GadgetFromPoint(point)) && harbor &&
      harbor->GetDockingSetupManager()) {
    TRect desk;
    if (harbor->GetDockingSetupManager()->FindLocationInfo(*this, nullptr, nullptr, nullptr,
                                                           &desk)) {
      TPoint const topLeft = desk.TopLeft();
      TSize const size = desk.Size();
      harbor->MoveDockable(*this, PosNone, &topLeft, false, &size, RelativeToCursor, nullptr);
      return;
    }
  }
  TGadgetWindow::EvLButtonDblClk(modKeys, point);
}

void TDockableGadgetWindow::EvWindowPosChanging(WINDOWPOS& windowPos) {
  // While Bypass is set, the gadget window's own handling of position changes is skipped.
  if (Bypass) {
    TWindow::EvWindowPosChanging(windowPos);
    return;
  }
  TGadgetWindow::EvWindowPosChanging(windowPos);
}

// --- Control bar -----------------------------------------------------------------

namespace {

// Converts the sizing frame's thickness into border units, halved for a floating bar: a frame of 4
// with a border of 1 gives 4 docked and 2 floating. The lower limit of 1 prevents a division by
// zero.
TGadgetMargins MarginsFor(int direction) {
  int const cx = ::GetSystemMetrics(SM_CXSIZEFRAME);
  int const cy = ::GetSystemMetrics(SM_CYSIZEFRAME);
  int const bx = std::max(::GetSystemMetrics(SM_CXBORDER), 1);
  int const by = std::max(::GetSystemMetrics(SM_CYBORDER), 1);
  bool const loose =
      direction == TGadgetWindow::Rectangular || direction == TDockableControlBar::kFloatingMargins;
  int const x = (loose ? cx / 2 : cx) / bx;
  int const y = (loose ? cy / 2 : cy) / by;
  return TGadgetMargins(TGadgetMargins::BorderUnits, x, x, y, y);
}

} // namespace

TDockableControlBar::TDockableControlBar(TWindow* parent, TTileDirection direction, TFont* font,
                                         TModule* module)
    : TDockableGadgetWindow(parent, direction, font, module) {
  // The bar starts with the floating margins whatever direction it was given; SetDirection and
  // OnNewDockLocation replace them later.
  Margins = MarginsFor(kFloatingMargins);
  SetWantTooltip(true);
}

TDockableControlBar::~TDockableControlBar() {
  // Takes the bar off the list it is on, so that no pointer to a destroyed bar remains there.
  if (ListedIn) {
    ListedIn->ForgetControlBar(*this);
  }
}

// The pixel counterpart of MarginsFor, with the same halving for floating bars; the two must be
// changed together.
void TDockableControlBar::ComputeMarginsAsPixels(int* left, int* right, int* top, int* bottom,
                                                 TTileDirection direction) {
  int const cx = ::GetSystemMetrics(SM_CXSIZEFRAME);
  int const cy = ::GetSystemMetrics(SM_CYSIZEFRAME);
  bool const loose = direction == Rectangular || static_cast<int>(direction) == kFloatingMargins;
  *left = *right = loose ? cx / 2 : cx;
  *top = *bottom = loose ? cy / 2 : cy;
}

void TDockableControlBar::SetDirection(TTileDirection direction) {
  // Set first, so that any layout done by the base call already uses the new margins.
  Margins = MarginsFor(direction);
  TDockableGadgetWindow::SetDirection(direction);
}

// Gives every button gadget the same border on all four sides and leaves other gadgets alone. The
// borders are stored as bytes, so the size must lie between 0 and 255.
void TDockableControlBar::ResizeButtons(int size, bool redraw) {
  THarbor* const harbor = GetHarbor();
  if (harbor && harbor->GetDockingSetupManager()) {
    harbor->GetDockingSetupManager()->NotifyButtonSize(*this, size);
  }
  TGadget::TBorders borders;
  borders.Left = borders.Right = borders.Top = borders.Bottom = static_cast<std::uint8_t>(size);
  for (TGadget* gadget = FirstGadget(); gadget; gadget = NextGadget(*gadget)) {
    if (dynamic_cast<TButtonGadget*>(gadget)) {
      gadget->SetBorders(borders, false);
    }
  }
  // One layout after the loop covers all the buttons.
  DirtyLayout = true;
  LayoutSession();
  if (redraw && Handle) {
    Invalidate(true);
  }
}

bool TDockableControlBar::Create() {
  // A flat bar needs a handle as its first gadget to be dragged by. The test keeps an existing one
  // from being doubled.
  if (GetFlatStyle() && dynamic_cast<TFlatHandleGadget*>(FirstGadget()) == nullptr) {
    InsertGadget(*new TFlatHandleGadget, Before, nullptr);
  }
  return TDockableGadgetWindow::Create();
}

// Only the margins change here, and no layout is run.
void TDockableControlBar::OnNewDockLocation(EAbsolutePosition where, TDockingSlip*) {
  if (!GetFlatStyle()) {
    return;
  }
  int const direction = where == PosNone                        ? kFloatingMargins
                        : where == PosTop || where == PosBottom ? Horizontal
                                                                : Vertical;
  Margins = MarginsFor(direction);
}

void TDockableControlBar::Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* helper) {
  // The base paints first, so the edge lines stay on top of the gadgets.
  TDockableGadgetWindow::Paint(dc, erase, area, helper);
  auto* const slip = dynamic_cast<TDockingSlip*>(Parent);
  if (slip == nullptr || slip->GetLocation() == PosNone) {
    return;
  }
  // A raised frame around the docked bar.
  TRect const r = GetClientRect();
  TColor const light = TColor::Sys3dHilight;
  TColor const shadow = TColor::Sys3dShadow;
  auto line = [&](TRect const& band, TColor const& color) {
    dc.SetBkColor(color);
    // An opaque text call of length zero fills the band with the background colour, so no brush is
    // needed.
    dc.ExtTextOutA(0, 0, ETO_OPAQUE, &band, "", 0);
  };
  line(TRect(r.left, r.top, r.right, r.top + 1), light);
  line(TRect(r.left, r.top, r.left + 1, r.bottom), light);
  // The shadow lines come last and so own the corners they share with the light ones. In a client
  // area 100 wide, the pixel at 99, 0 ends up in shadow.
  line(TRect(r.right - 1, r.top, r.right, r.bottom), shadow);
  line(TRect(r.left, r.bottom - 1, r.right, r.bottom), shadow);
}
