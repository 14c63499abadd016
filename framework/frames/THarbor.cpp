/*
 * Decides which slip holds a dockable window and moves windows between the edge slips and floating
 * slips. InsertDockable finds or builds the slip for a location, RemoveDockable takes a window out
 * of its slip, and MoveDockable joins the two when the location changes. A mouse drag runs from
 * OnBeginDrag through EvMouseMove to EvLButtonUp while the harbour holds the capture; a set
 * DragDockable marks a drag under way. In outline mode the move is made once, at the end; in full
 * drag mode ApplyDrag makes it as the mouse moves. DragDC has to last until the final outline is
 * wiped.
 */
#include "framework/frames/THarbor.h"

#include "foundation/system/TSystem.h"
#include "framework/frames/TDecoratedFrame.h"
#include "framework/frames/TDockableGadgetWindow.h"
#include "framework/frames/TEdgeSlip.h"
#include "framework/frames/TFloatingSlip.h"
#include "framework/graphics/GdiResources.h"
#include "framework/graphics/TDC.h"

namespace {

// One cascade for all harbours: floating windows of every frame step away
// from each other.
TPoint gCascade(50, 100);
// Lets the first window land on the start position itself instead of one step beyond it.
bool gCascadeUsed = false;

TPoint const kCascadeStart(50, 100);
constexpr int kCascadeStep = 25;

// Open rectangles: touching edges do not overlap.
bool Overlaps(TRect const& a, TRect const& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void InvalidateInTabMode(TDecoratedFrame& frame) {
  if (frame.GetTabMode() != 0 && frame.GetHandle()) {
    ::InvalidateRect(frame.GetHandle(), nullptr, TRUE);
  }
}

} // namespace

TDockable::~TDockable() = default;

TDockingSlip::~TDockingSlip() = default;

TDockingSetupHooks::~TDockingSetupHooks() = default;

DEFINE_RESPONSE_TABLE1(THarbor, TWindow)
EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT), EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk, v_U_POINT), END_RESPONSE_TABLE;

// A child of zero size without WS_VISIBLE: its handle takes the mouse capture during a drag, and
// it is the parent of windows that have been taken out of a slip.
THarbor::THarbor(TDecoratedFrame& frame) : ControlBars(false), Frame(&frame) {
  TWindow::Init(&frame, "Harbor", nullptr);
  Attr.Style = WS_CHILD;
  Attr.X = 0;
  Attr.Y = 0;
  Attr.W = 0;
  Attr.H = 0;
}

THarbor::~THarbor() {
  delete DragDC;
  DragDC = nullptr;
  // Relies on ListedIn naming this harbour for each listed bar, as InsertDockable sets it:
  // ForgetControlBar would skip any other bar and the loop would not end. Clearing ListedIn also
  // leaves no bar pointing at a dead harbour.
  while (TListElement* const e = ControlBars.GetFirst()) {
    ForgetControlBar(*static_cast<TDockableControlBar*>(e));
  }
  // The frame deletes its children in any order: the slips may outlive us.
  for (TEdgeSlip* slip : {TopSlip, LeftSlip, BottomSlip, RightSlip}) {
    if (slip) {
      slip->SetHarbor(nullptr);
    }
  }
}

// Does nothing for a bar listed elsewhere or nowhere, so callers need not check first.
void THarbor::ForgetControlBar(TDockableControlBar& bar) {
  if (bar.ListedIn == this) {
    ControlBars.Detach(&bar);
    bar.ListedIn = nullptr;
  }
}

TEdgeSlip* THarbor::GetEdgeSlip(EAbsolutePosition where) const {
  switch (where) {
  case PosTop:
    return TopSlip;
  case PosLeft:
    return LeftSlip;
  case PosBottom:
    return BottomSlip;
  case PosRight:
    return RightSlip;
  default:
    return nullptr;
  }
}

void THarbor::SetEdgeSlip(EAbsolutePosition where, TEdgeSlip* slip) {
  switch (where) {
  case PosTop:
    TopSlip = slip;
    break;
  case PosLeft:
    LeftSlip = slip;
    break;
  case PosBottom:
    BottomSlip = slip;
    break;
  case PosRight:
    RightSlip = slip;
    break;
  default:
    return;
  }
  if (slip) {
    slip->SetHarbor(this);
  }
}

TEdgeSlip* THarbor::ConstructEdgeSlip(TDecoratedFrame& frame, EAbsolutePosition where) {
  return new TEdgeSlip(frame, where);
}

TFloatingSlip* THarbor::ConstructFloatingSlip(TDecoratedFrame& frame, int x, int y,
                                              TWindow* client) {
  return new TFloatingSlip(&frame, x, y, client, true, 58, true);
}

void THarbor::ResetFloatingCascade() {
  gCascade = kCascadeStart;
  gCascadeUsed = false;
}

// Gives (50, 100), then (75, 125) and so on. On a screen of 1920 x 1080 the 38th step would reach
// y = 1050, beyond 1030, and so starts over at (50, 100).
TPoint THarbor::NextCascadePosition() {
  if (gCascadeUsed) {
    gCascade.x += kCascadeStep;
    gCascade.y += kCascadeStep;
    if (gCascade.x > ::GetSystemMetrics(SM_CXSCREEN) - 50 ||
        gCascade.y > ::GetSystemMetrics(SM_CYSCREEN) - 50) {
      gCascade = kCascadeStart;
    }
  }
  gCascadeUsed = true;
  return gCascade;
}

// Expects a dockable that is in no slip; MoveDockable is the way for one that is. An edge slip is
// shared and built on first use, a floating slip is built anew for each call. The size counts only
// for floating, and only once the frame has a handle.
TDockingSlip* THarbor::InsertDockable(TDockable& dockable, EAbsolutePosition where,
                                      TPoint const* point, bool pointInSlip, TSize const* size,
                                      ERelativePosition relPos, TDockable* relativeTo) {
  if (auto* const bar = dynamic_cast<TDockableControlBar*>(&dockable)) {
    // A bar stays in one harbour's list at a time; ResizeToolbarButtons walks this list.
    if (bar->ListedIn == nullptr) {
      ControlBars.Append(bar);
      bar->ListedIn = this;
    }
  }
  if (where == PosTop || where == PosLeft || where == PosBottom || where == PosRight) {
    TEdgeSlip* slip = GetEdgeSlip(where);
    if (slip == nullptr) {
      slip = ConstructEdgeSlip(*Frame, where);
      // The slip has its harbour pointer before it is created and laid out. The layout then makes
      // room for it in a frame that is already on screen.
      SetEdgeSlip(where, slip);
      Frame->Insert(*slip, where);
      if (Frame->GetHandle()) {
        slip->Create();
        Frame->Layout();
      }
    }
    // Slips take screen coordinates. Without a handle there is nothing to convert from, so the
    // point passes unchanged; without a point the slip gets null and the (-1, -1) goes unused.
    TPoint screen = point ? *point : TPoint(-1, -1);
    if (point && pointInSlip && slip->GetHandle()) {
      slip->ClientToScreen(screen);
    }
    slip->InsertDockable(dockable, point ? &screen : nullptr, relPos, relativeTo);
    dockable.NotifyLocation(where);
    InvalidateInTabMode(*Frame);
    return slip;
  }

  // A point of (-1, -1) counts as no position. The cascade advances only when it is asked, so a
  // window with a given place does not use up a step.
  TPoint position = point && !(point->x == -1 && point->y == -1) ? *point : NextCascadePosition();
  TRect visible(position.x, position.y, position.x + 20, position.y + 20);
  TSystem::MakeVisible(&visible, false, 20);
  TFloatingSlip* const slip =
      ConstructFloatingSlip(*Frame, visible.left, visible.top, dockable.GetWindow());
  slip->SetHarbor(this);
  TWindow* const window = dockable.GetWindow();
  if (Frame->GetHandle()) {
    slip->Create();
    if (size && size->cx > 0 && window) {
      // The size is that of the whole slip, so the borders come off first: 210 x 90 with borders
      // taking 10 each way leaves 200 x 80 for the window.
      RECT frame{0, 0, 0, 0};
      ::AdjustWindowRectEx(&frame, slip->GetStyle(), FALSE, slip->GetExStyle());
      int const w = size->cx - (frame.right - frame.left);
      int const h = size->cy - (frame.bottom - frame.top);
      if (window->GetHandle()) {
        auto* const gadgets = dynamic_cast<TDockableGadgetWindow*>(window);
        // The earlier setting is put back afterwards, not simply false, so a bypass that was
        // already on stays on.
        bool const bypassed = gadgets && gadgets->IsResizingBypassed();
        if (gadgets) {
          gadgets->BypassResizing(true);
        }
        window->SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (gadgets) {
          gadgets->BypassResizing(bypassed);
        }
      } else {
        // There is no window to resize yet; it will be created with these values.
        window->GetAttr().W = w;
        window->GetAttr().H = h;
      }
    }
    TPoint const at(visible.left, visible.top);
    slip->InsertDockable(dockable, &at, RelativeToCursor, nullptr);
    slip->ShowWindow(SW_SHOWNA);
  } else {
    // The slip's constructor removed WS_VISIBLE, and nothing on this path calls ShowWindow, so the
    // flag must be back before the slip is created.
    slip->GetAttr().Style |= WS_VISIBLE;
    TPoint const at(visible.left, visible.top);
    slip->InsertDockable(dockable, &at, RelativeToCursor, nullptr);
  }
  dockable.NotifyLocation(PosNone);
  return slip;
}

// The present slip is found through the window's parent. At the same location the slip just moves
// the dockable, and without a point nothing moves; relPos and relativeTo count only when the
// dockable goes to another location.
TDockingSlip* THarbor::MoveDockable(TDockable& dockable, EAbsolutePosition where,
                                    TPoint const* point, bool pointInSlip, TSize const* size,
                                    ERelativePosition relPos, TDockable* relativeTo) {
  TWindow* const window = dockable.GetWindow();
  TWindow* const parent = window ? window->GetParentO() : nullptr;
  auto* const slip = dynamic_cast<TDockingSlip*>(parent);
  if (slip && slip->GetLocation() == where) {
    if (point) {
      TPoint screen = *point;
      if (pointInSlip && parent->GetHandle()) {
        parent->ClientToScreen(screen);
      }
      slip->MoveDockable(dockable, &screen, RelativeToCursor, nullptr);
    }
    InvalidateInTabMode(*Frame);
    return slip;
  }
  if (slip) {
    // The setup manager has to be told before the removal, while the dockable still reports its
    // old location.
    if (DockingSetupManager) {
      DockingSetupManager->DoBeforeNewLocation(dockable, dockable.GetLocation());
    }
    RemoveDockable(dockable, false);
  }
  TDockingSlip* const result =
      InsertDockable(dockable, where, point, pointInSlip, size, relPos, relativeTo);
  dockable.NotifyLocation(where);
  InvalidateInTabMode(*Frame);
  return result;
}

// A control bar leaves the list even when its window has no handle; the rest is then skipped. With
// destroy the window is shut down, so the caller must not use the dockable afterwards.
void THarbor::RemoveDockable(TDockable& dockable, bool destroy) {
  if (auto* const bar = dynamic_cast<TDockableControlBar*>(&dockable)) {
    ForgetControlBar(*bar);
  }
  TWindow* const window = dockable.GetWindow();
  if (window == nullptr || window->GetHandle() == nullptr) {
    return;
  }
  TRect rect;
  // The rectangle and the parent slip are both read before the window is hidden and given a new
  // parent, which would lose them.
  dockable.GetRect(rect);
  auto* const slip = dynamic_cast<TDockingSlip*>(window->GetParentO());
  window->ShowWindow(SW_HIDE);
  if (!destroy) {
    // A surviving window is parked under the harbour before the slip is told, because a floating
    // slip closes itself at that point and would take its child windows along.
    window->SetParent(this);
  }
  if (slip) {
    slip->OnRemovedDockable(dockable, rect, destroy);
  }
  if (destroy) {
    TWindow::ShutDownWindow(window);
  }
  InvalidateInTabMode(*Frame);
}

void THarbor::LayoutAllSlips() {
  for (TEdgeSlip* slip : {TopSlip, LeftSlip, BottomSlip, RightSlip}) {
    if (slip) {
      slip->ArrangeAllDockables(nullptr);
    }
  }
}

void THarbor::ResizeToolbarButtons(int size, bool redraw) {
  for (TListElement* e = ControlBars.GetFirst(); e;) {
    // Read ahead, so the walk can go on even if resizing takes the bar out of the list.
    TListElement* const next = e->GetNext();
    static_cast<TDockableControlBar*>(e)->ResizeButtons(size, redraw);
    e = next;
  }
}

TRect THarbor::GetZone(EAbsolutePosition where) const {
  switch (where) {
  case PosTop:
    return TopZone;
  case PosBottom:
    return BottomZone;
  case PosLeft:
    return LeftZone;
  case PosRight:
    return RightZone;
  default:
    return TRect(0, 0, 0, 0);
  }
}

// Runs when a drag begins, not on each mouse move, so the zones stay fixed until the next
// OnBeginDrag. A slip with a handle offers its window rectangle, a missing one just a line along
// the client's edge.
void THarbor::ComputeZones() {
  // In tab mode the edges of the client lie beyond the strip and the margins.
  TRect const client = Frame->GetTabbedClientRect();
  auto slipRect = [](TEdgeSlip* slip, TRect const& line) {
    return slip && slip->GetHandle() ? slip->GetWindowRect() : line;
  };
  TopZone = slipRect(TopSlip, TRect(client.left, client.top, client.right, client.top));
  BottomZone = slipRect(BottomSlip, TRect(client.left, client.bottom, client.right, client.bottom));
  LeftZone = slipRect(LeftSlip, TRect(client.left, client.top, client.left, client.bottom));
  RightZone = slipRect(RightSlip, TRect(client.right, client.top, client.right, client.bottom));
  // A missing or empty slip still offers a band along the client's edge.
  int const dy = ::GetSystemMetrics(SM_CYHSCROLL) / 2;
  int const dx = ::GetSystemMetrics(SM_CXVSCROLL) / 2;
  // The bands grow inward from the edge: with a scroll bar height of 17, dy is 8, and a top line
  // at 100 becomes 100 to 108 while a bottom line at 500 becomes 492 to 500.
  if (TopZone.Height() < 1) {
    TopZone.bottom += dy;
  }
  if (BottomZone.Height() < 1) {
    BottomZone.top -= dy;
  }
  if (LeftZone.Width() < 1) {
    LeftZone.right += dx;
  }
  if (RightZone.Width() < 1) {
    RightZone.left -= dx;
  }
}

// Records what the whole drag is measured against: the grab point within the rectangle, the three
// sizes the dockable would take, and the drop zones. fromSlip is the slip that moves the dockable
// while its location stays the same; for a floating slip it is that slip itself.
bool THarbor::OnBeginDrag(TDockable& dockable, TPoint& screenPoint, EAbsolutePosition from,
                          TDockingSlip* fromSlip) {
  DragDockable = &dockable;
  dockable.GetRect(DragRect);
  GrabOffset = TPoint(screenPoint.x - DragRect.left, screenPoint.y - DragRect.top);
  LastPoint = screenPoint;
  DragFromLocation = DragToLocation = from;
  DragFromSlip = fromSlip;
  CtrlKeyState = ::GetKeyState(VK_CONTROL);
  HorizontalSize = dockable.ComputeSize(PosTop, nullptr);
  VerticalSize = dockable.ComputeSize(PosLeft, nullptr);
  FloatingSize = dockable.ComputeSize(PosNone, nullptr);
  ComputeZones();
  // The capture needs a handle, so the harbour is created here if it has none.
  if (Handle == nullptr) {
    Create();
  }
  if (::GetCapture() != Handle) {
    SetCapture();
  }
  delete DragDC;
  DragDC = new TScreenDC;
  // Pending painting is finished before the outline appears; a later repaint would wipe parts of
  // it, and the next inverting pass would then leave marks instead of erasing.
  if (TWindow* const window = dockable.GetWindow(); window && window->GetHandle()) {
    window->UpdateWindow();
  }
  if (!FullDragMode) {
    DrawOutline(DragRect, DragFromLocation == PosNone);
  }
  return true;
}

// Inverts the pixels under the border, so a second call with the same rectangle and thickness
// erases the first. Thick stands for a floating target, thin for an edge.
void THarbor::DrawOutline(TRect const& rect, bool thick) {
  if (DragDC == nullptr) {
    return;
  }
  int const cx = thick ? ::GetSystemMetrics(SM_CXSIZEFRAME) : ::GetSystemMetrics(SM_CXBORDER);
  int const cy = thick ? ::GetSystemMetrics(SM_CYSIZEFRAME) : ::GetSystemMetrics(SM_CYBORDER);
  HBRUSH brush = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  if (thick) {
    if (TSharedUIResources* const shared = GetSharedUIResources()) {
      brush = shared->FrameBrush;
    }
  }
  HDC const dc = DragDC->GetHDC();
  HGDIOBJ const old = ::SelectObject(dc, brush);
  // The four bars go round like a pinwheel and do not overlap, since a corner inverted twice would
  // vanish. For 100 x 50 with a border of 4, the top bar spans x 0 to 96 and the right bar takes
  // the corner from 96 to 100.
  int const w = rect.Width();
  int const h = rect.Height();
  ::PatBlt(dc, rect.left, rect.top, w - cx, cy, PATINVERT);
  ::PatBlt(dc, rect.left + w - cx, rect.top, cx, h - cy, PATINVERT);
  ::PatBlt(dc, rect.left + cx, rect.top + h - cy, w - cx, cy, PATINVERT);
  ::PatBlt(dc, rect.left, rect.top + cy, cx, h - cy, PATINVERT);
  ::SelectObject(dc, old);
}

void THarbor::EvMouseMove(unsigned modKeys, TPoint& point) {
  if (DragDockable == nullptr || DragDC == nullptr) {
    TWindow::EvMouseMove(modKeys, point);
    return;
  }
  int const ctrl = ::GetKeyState(VK_CONTROL);
  TPoint screen = point;
  ClientToScreen(screen);
  // Windows can send a move without any motion. A change of the Ctrl key still goes through, as it
  // can change the target.
  if (screen == LastPoint && ctrl == CtrlKeyState) {
    return;
  }
  LastPoint = screen;
  CtrlKeyState = ctrl;

  // Each shape keeps the grab offset, but one that would leave the cursor outside is centred on
  // it. With a grab offset of 60 and a height of 30, a cursor at y = 200 gives 140 to 170, which
  // shifts by 45 to 185 to 215.
  int const c = screen.x - GrabOffset.x;
  int const e = screen.y - GrabOffset.y;
  TRect horizontal(c, e, c + HorizontalSize.cx, e + HorizontalSize.cy);
  if (screen.y < horizontal.top || screen.y >= horizontal.bottom) {
    horizontal.Shift(0, screen.y - (horizontal.top + horizontal.bottom) / 2);
  }
  TRect vertical(c, e, c + VerticalSize.cx, e + VerticalSize.cy);
  if (screen.x < vertical.left || screen.x >= vertical.right) {
    vertical.Shift(screen.x - (vertical.left + vertical.right) / 2, 0);
  }
  TRect floating(c, e, c + FloatingSize.cx, e + FloatingSize.cy);
  if (!floating.Contains(screen)) {
    floating.Shift(screen.x - (floating.left + floating.right) / 2,
                   screen.y - (floating.top + floating.bottom) / 2);
  }

  EAbsolutePosition target = PosNone;
  // The high bit means that Ctrl is down, which forces floating. Otherwise the horizontal shape is
  // tried against top and bottom before the vertical one against left and right, so in a corner
  // the top or bottom wins.
  if ((ctrl & 0x8000) == 0) {
    if (Overlaps(horizontal, TopZone)) {
      target = PosTop;
    } else if (Overlaps(horizontal, BottomZone)) {
      target = PosBottom;
    } else if (Overlaps(vertical, LeftZone)) {
      target = PosLeft;
    } else if (Overlaps(vertical, RightZone)) {
      target = PosRight;
    }
  }
  TRect const previous = DragRect;
  EAbsolutePosition const previousTarget = DragToLocation;
  DragToLocation = target;
  DragRect = target == PosTop || target == PosBottom   ? horizontal
             : target == PosLeft || target == PosRight ? vertical
                                                       : floating;
  if (FullDragMode) {
    ApplyDrag();
    return;
  }
  // The old outline must be erased with the thickness it was drawn with, hence the previous
  // target.
  DrawOutline(previous, previousTarget == PosNone);
  DrawOutline(DragRect, DragToLocation == PosNone);
  TWindow::EvMouseMove(modKeys, point);
}

void THarbor::ApplyDrag() {
  TDockable* const dockable = DragDockable;
  if (dockable == nullptr) {
    return;
  }
  TPoint const topLeft(DragRect.left, DragRect.top);
  // No change of location: the slip the drag came from shifts the dockable, and a floating slip
  // shifts its own window.
  if (DragToLocation == DragFromLocation) {
    if (DragFromSlip) {
      DragFromSlip->MoveDockable(*dockable, &topLeft, RelativeToCursor, nullptr);
    }
    return;
  }
  // A dragged floating slip stands for the dockable inside it.
  TDockable* moved = dockable;
  if (auto* const slip = dynamic_cast<TFloatingSlip*>(dockable)) {
    moved = slip->GetClientDockable();
  }
  if (moved == nullptr) {
    return;
  }
  TDockingSlip* const slip =
      MoveDockable(*moved, DragToLocation, &topLeft, false, nullptr, RelativeToCursor, nullptr);
  // The drag goes on from the new slip: sizes, zones and grab offset are taken afresh, and the
  // capture is kept, as EndDrag does not release it. A dockable that now floats is dragged by its
  // new slip, one at an edge by itself.
  if (FullDragMode) {
    TPoint point = LastPoint;
    EndDrag(false);
    if (slip) {
      // EndDrag leaves DragToLocation as it was, so it still tells where the dockable went.
      TDockable* const next = DragToLocation == PosNone ? dynamic_cast<TDockable*>(slip) : moved;
      if (next) {
        OnBeginDrag(*next, point, slip->GetLocation(), slip);
      }
    }
  }
}

// Clears the drag; the outline must be gone already.
void THarbor::EndDrag(bool apply) {
  if (apply) {
    ApplyDrag();
  }
  TDockable* const dockable = DragDockable;
  if (dockable) {
    if (TWindow* const window = dockable->GetWindow(); window && window->GetHandle()) {
      window->Invalidate(true);
    }
  }
  DragDockable = nullptr;
  DragFromSlip = nullptr;
  delete DragDC;
  DragDC = nullptr;
}

void THarbor::EvLButtonUp(unsigned modKeys, TPoint& point) {
  if (DragDockable == nullptr) {
    TWindow::EvLButtonUp(modKeys, point);
    return;
  }
  // The outline is wiped while DragDC still exists and before any window moves beneath it.
  if (!FullDragMode) {
    DrawOutline(DragRect, DragToLocation == PosNone);
  }
  if (::GetCapture() == Handle) {
    ReleaseCapture();
  }
  // In full drag mode the moves have been made already, so the drag is just cleared.
  EndDrag(!FullDragMode);
}

void THarbor::EvLButtonDblClk(unsigned modKeys, TPoint& point) {
  if (DragDockable == nullptr) {
    TWindow::EvLButtonDblClk(modKeys, point);
    return;
  }
  // Fetched first, because EvLButtonUp clears DragDockable. The capture brought the double-click
  // to the harbour; once the drag has ended it is passed on to the window it was meant for, in
  // that window's coordinates.
  TWindow* const window = DragDockable->GetWindow();
  EvLButtonUp(modKeys, point);
  if (window && window->GetHandle()) {
    TPoint at = point;
    ::MapWindowPoints(Handle, window->GetHandle(), &at, 1);
    window->SendMessage(WM_LBUTTONDBLCLK, modKeys, MAKELPARAM(at.x, at.y));
  }
}
