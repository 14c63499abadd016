/*
 * Packs the windows docked along one edge of a frame into rows and makes the slip just thick
 * enough for them. ArrangeAllDockables reads the children's real window positions into items,
 * TSlipArrangement groups them into rows, pushes them apart and wraps the overflow, and the result
 * is written back by moving the windows. LayoutSlip then sizes the slip and has the frame lay
 * itself out again. Position and Length run along the slip, RowCoordinate and Thickness across it,
 * so the same packing serves horizontal and vertical slips. When the slip's length changes, EvSize
 * posts a message that starts the packing again.
 */
#include "framework/frames/TEdgeSlip.h"

#include "framework/frames/TDecoratedFrame.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TUIBorder.h"
#include "framework/window/TCommandEnabler.h"

#include <algorithm>

namespace {

using Item = TSlipArrangement::Item;
using Row = TSlipArrangement::Row;

// The band of non-client area above and below an edge slip's rows.
constexpr int kBand = 2;
// Posted to itself: re-pack the rows for a new length.
constexpr UINT kRearrangeMessage = WM_USER + 20;

// One past the item's last pixel: an item at 10 of length 30 ends at 40, and its neighbour may
// start at 40.
int End(Item const& item) {
  return item.Position + item.Length;
}

// Pushing along a row: the chain before an item moves towards the start,
// the chain after it towards the end.
class RowPlacer {
public:
  RowPlacer(std::vector<Item>& items, int limit) : Items(items), Limit(limit) {}

  // Settles item i among its neighbours, which must already be in order. With limit 100, A at -1
  // of length 40 and the last item B of length 70 dropped at 80, B is pulled back to 30, A cannot
  // go below -1, and B ends up at 39. It then ends at 109, beyond the limit, which is left for
  // PlaceAndWrap to deal with.
  void Place(std::size_t i) {
    KeepAfterPredecessor(i);
    bool const last = i + 1 == Items.size();
    if (last && End(Items[i]) > Limit) {
      Items[i].Position = Limit - Items[i].Length;
      KeepAfterPredecessor(i);
    }
    if (!last && End(Items[i]) > Items[i + 1].Position) {
      // Three tries in turn: push the successors on but keep the last one inside the limit, then
      // move this item and its predecessors back, and only when both fail let the successors run
      // past the limit.
      PushToEnd(i + 1, true);
      if (End(Items[i]) > Items[i + 1].Position) {
        PushToStart(i);
        if (End(Items[i]) > Items[i + 1].Position) {
          PushToEnd(i + 1, false);
        }
      }
    }
  }

private:
  // Clears an overlap with the item before by pushing that one towards the start, recursively down
  // to item 0, which stops at -1. What room is still missing then moves item i towards the end.
  void KeepAfterPredecessor(std::size_t i) {
    if (i == 0) {
      Items[i].Position = std::max(Items[i].Position, -1);
      return;
    }
    if (Items[i].Position < End(Items[i - 1])) {
      PushToStart(i - 1);
      Items[i].Position = std::max(Items[i].Position, End(Items[i - 1]));
    }
  }

  // Right before its successor, then after its own predecessor.
  void PushToStart(std::size_t i) {
    Items[i].Position = Items[i + 1].Position - Items[i].Length;
    KeepAfterPredecessor(i);
  }

  // Needs a predecessor. With clamp the last item is held inside the limit, so on return item i
  // may still overlap the one before it; callers test for that.
  void PushToEnd(std::size_t i, bool clamp) {
    Items[i].Position = End(Items[i - 1]);
    bool const last = i + 1 == Items.size();
    if (last && clamp && End(Items[i]) > Limit) {
      Items[i].Position = Limit - Items[i].Length;
    }
    if (!last && End(Items[i]) > Items[i + 1].Position) {
      PushToEnd(i + 1, clamp);
      // The successor could not make enough room, so this item backs up against it and hands the
      // overlap on to its own predecessor.
      if (End(Items[i]) > Items[i + 1].Position) {
        Items[i].Position = Items[i + 1].Position - Items[i].Length;
      }
    }
  }

  std::vector<Item>& Items;
  int Limit;
};

// The row of that coordinate, made (in coordinate order) when none has it.
Row& RowAt(std::vector<Row>& rows, int coordinate) {
  auto it = std::find_if(rows.begin(), rows.end(),
                         [&](Row const& row) { return row.Coordinate >= coordinate; });
  if (it != rows.end() && it->Coordinate == coordinate) {
    return *it;
  }
  return *rows.insert(it, Row{coordinate, 0, {}});
}

// Before the first item whose position is not smaller; answers the index.
std::size_t Join(Row& row, Item const& item) {
  // At equal positions the new item goes in front, so an item at -1 becomes the first of a row
  // whose items start at -1 or later.
  auto it = std::find_if(row.Items.begin(), row.Items.end(),
                         [&](Item const& other) { return other.Position >= item.Position; });
  std::size_t const index = static_cast<std::size_t>(it - row.Items.begin());
  row.Items.insert(it, item);
  row.Thickness = std::max(row.Thickness, item.Thickness);
  return index;
}

void UpdateThickness(Row& row) {
  // Join can only raise the thickness, so it is worked out afresh once items have left the row.
  row.Thickness = 0;
  for (Item const& item : row.Items) {
    row.Thickness = std::max(row.Thickness, item.Thickness);
  }
}

// Places the item and moves the row's overflow into the next row; answers
// whether anything wrapped. The overflow starts at the first item that
// starts beyond the limit, or with wholeItems at the first that ends beyond
// it.
bool PlaceAndWrap(std::vector<Row>& rows, int coordinate, std::size_t index, int limit,
                  bool wholeItems = false) {
  Row* row = &RowAt(rows, coordinate);
  RowPlacer(row->Items, limit).Place(index);
  // With limit 100, an item at 90 of length 30 stays in the row by default, but wraps with
  // wholeItems because it ends at 120.
  auto first = std::find_if(row->Items.begin(), row->Items.end(), [&](Item const& item) {
    return wholeItems ? End(item) > limit : item.Position >= limit;
  });
  // The first item of a row stays, however long it is.
  if (first == row->Items.begin() && first != row->Items.end()) {
    ++first;
  }
  if (first == row->Items.end()) {
    return false;
  }
  // Copied out before the erase. From the loop below on, row must not be used, because RowAt may
  // insert into rows.
  std::vector<Item> wrapped(first, row->Items.end());
  row->Items.erase(first, row->Items.end());
  UpdateThickness(*row);
  // Renumbered rows lie a whole thickness apart, so coordinate + 1 normally falls between two of
  // them and the overflow gets a new row of its own.
  int const next = coordinate + 1;
  std::size_t firstIndex = 0;
  bool firstJoined = false;
  for (Item item : wrapped) {
    item.RowCoordinate = next;
    item.Position = -1;
    std::size_t const at = Join(RowAt(rows, next), item);
    if (!firstJoined) {
      firstIndex = at;
      firstJoined = true;
    } else if (at <= firstIndex) {
      // Keeps firstIndex on the first wrapped item. If A joins at 0 and B, also at -1, goes in
      // before it, A is now at 1. Placing A afterwards spreads out the whole chain in front of it.
      ++firstIndex;
    }
  }
  // The next row may overflow in turn. Each row keeps at least its first item, so the overflow
  // runs out in the end.
  PlaceAndWrap(rows, next, firstIndex, limit, wholeItems);
  return true;
}

} // namespace

// Drops empty rows, stacks the others from -1 and answers the thickness of them all. Rows 24 and
// 26 thick get the coordinates -1 and 23; their sum of 50 gives 48 for a vertical slip and 50 for
// a horizontal one. No rows give 0.
int TSlipArrangement::Renumber(std::vector<Row>& rows, bool vertical) {
  rows.erase(
      std::remove_if(rows.begin(), rows.end(), [](Row const& row) { return row.Items.empty(); }),
      rows.end());
  int coordinate = -1;
  int sum = 0;
  for (Row& row : rows) {
    row.Coordinate = coordinate;
    for (Item& item : row.Items) {
      item.RowCoordinate = coordinate;
    }
    coordinate += row.Thickness;
    sum += row.Thickness;
  }
  int thickness = sum - 1;
  if (vertical && !rows.empty()) {
    thickness -= 1;
  } else {
    thickness += 1;
  }
  return std::max(thickness, 0);
}

// Settles one item without wrapping, so items may still end beyond the limit afterwards. The index
// must be that of an item in the row.
void TSlipArrangement::PlaceInRow(Row& row, std::size_t index, int limit) {
  RowPlacer(row.Items, limit).Place(index);
}

// Groups the items by their present coordinates. The moved one is left out at first, so that its
// old place does not influence the row chosen for it; without one, nothing is placed or wrapped
// here.
int TSlipArrangement::Arrange(std::vector<Item> items, Item const* moved, int limit, bool vertical,
                              std::vector<Row>& rows) {
  rows.clear();
  for (Item const& item : items) {
    if (moved && item.Tag == moved->Tag) {
      continue;
    }
    Join(RowAt(rows, item.RowCoordinate), item);
  }
  if (moved) {
    Item item = *moved;
    int coordinate = -1;
    if (!rows.empty()) {
      auto r = std::find_if(rows.begin(), rows.end(),
                            [&](Row const& row) { return row.Coordinate >= item.RowCoordinate; });
      // p is the last row before the moved item's coordinate and r the first at or after it.
      // Beyond the last row, b is one less than that row's far edge.
      Row const* const p = r == rows.begin() ? nullptr : &*(r - 1);
      Row const& last = rows.back();
      int const b = r != rows.end() ? r->Coordinate : last.Coordinate + last.Thickness - 1;
      // The middle of the moved item decides, so it has to be dragged about half its thickness to
      // change rows.
      int const m = item.RowCoordinate + (item.Thickness - 1) / 2;
      if (b >= m) {
        if (p) {
          // Take rows at -1 and 23, each 24 thick, and a moved item 24 thick. Dropped at 10 its
          // middle is 21 and it joins row -1; at 12 the middle is 23 and it gets a new row at 0,
          // between the two; at 13 the middle is 24 and it joins row 23.
          coordinate = p->Coordinate + (m >= p->Coordinate + p->Thickness - 1 ? 1 : 0);
        } else {
          // Just ahead of the first row, so RowAt makes a new first row.
          coordinate = b - 1;
        }
      } else {
        coordinate = b;
      }
    }
    item.RowCoordinate = coordinate;
    std::size_t const index = Join(RowAt(rows, coordinate), item);
    PlaceAndWrap(rows, coordinate, index, limit);
  }
  return Renumber(rows, vertical);
}

DEFINE_RESPONSE_TABLE1(TEdgeSlip, TWindow)
EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk, v_U_POINT),
    EV_MESSAGE(WM_NCCALCSIZE, EvNCCalcSize, U_B_LPARAM),
    EV_MESSAGE(WM_NCPAINT, EvNCPaint, v_WPARAM),
    EV_MESSAGE(WM_PARENTNOTIFY, EvParentNotify, v_ParentNotify),
    EV_MESSAGE(WM_WINDOWPOSCHANGING, EvWindowPosChanging, v_POINTER),
    EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT),
    EV_MESSAGE(kRearrangeMessage, EvRearrange, v), END_RESPONSE_TABLE;

TEdgeSlip::TEdgeSlip(TDecoratedFrame& frame, EAbsolutePosition where, TModule* module)
    : Location(where), Vertical(where == PosLeft || where == PosRight), OwnerFrame(&frame) {
  TWindow::Init(&frame, "BorderSlip", module);
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  Attr.X = 0;
  Attr.Y = 0;
  Attr.W = 0;
  Attr.H = 0;
  SetBkgndColor(TColor::Sys3dFace);
  BkgndBitmap = BkgndDockingEdge;
}

TEdgeSlip::~TEdgeSlip() {
  // The harbor may already hold another slip for this location, and that one must stay registered.
  if (Harbor && Harbor->GetEdgeSlip(Location) == this) {
    Harbor->SetEdgeSlip(Location, nullptr);
  }
}

TDecoratedFrame& TEdgeSlip::Frame() const {
  return *OwnerFrame;
}

bool TEdgeSlip::InTabMode() const {
  return OwnerFrame->GetTabMode() != 0;
}

void TEdgeSlip::SetupWindow() {
  TWindow::SetupWindow();
  // Set before the call below, because ArrangeAllDockables returns at once without it.
  SetUp = true;
  // Before the frame's first layout the slip has no length yet: its rows
  // wrap against the frame's client instead.
  ArrangeAllDockables(nullptr);
}

// With moved, only that window picks a new row and settles there; with null, each row is checked
// for overflow. A moved window that is no child, or has no handle yet, counts as null.
void TEdgeSlip::ArrangeAllDockables(TWindow* moved) {
  if (!SetUp || Handle == nullptr) {
    return;
  }
  std::vector<Item> items;
  Item movedItem{};
  bool haveMoved = false;
  TWindow* const first = GetFirstChild();
  // The children form a ring, so the walk ends when Next comes back to the first.
  for (TWindow* child = first; child; child = child->Next() == first ? nullptr : child->Next()) {
    if (child->GetHandle() == nullptr) {
      continue;
    }
    TRect r = child->GetWindowRect();
    TPoint origin = r.TopLeft();
    ScreenToClient(origin);
    Item item{};
    item.Position = Vertical ? origin.y : origin.x;
    item.RowCoordinate = Vertical ? origin.x : origin.y;
    item.Length = Vertical ? r.Height() : r.Width();
    item.Thickness = Vertical ? r.Width() : r.Height();
    // The tag lets Arrange recognise the moved item and leads back from an item to its window
    // below.
    item.Tag = child;
    items.push_back(item);
    if (child == moved) {
      movedItem = item;
      haveMoved = true;
    }
  }
  TRect const window = GetWindowRect();
  int limit = Vertical ? window.Height() : window.Width();
  // With a limit of 0 each row would keep a single window.
  if (limit <= 0 && OwnerFrame->GetHandle()) {
    TRect const frame = OwnerFrame->GetClientRect();
    limit = Vertical ? frame.Height() : frame.Width();
  }
  if (Vertical) {
    // The height includes the two bands that EvNCCalcSize takes from a left or right slip: 300
    // leaves 296 for the rows.
    limit = std::max(limit - 4, 0);
  }
  std::vector<Row> rows;
  int thickness =
      TSlipArrangement::Arrange(items, haveMoved ? &movedItem : nullptr, limit, Vertical, rows);
  // Without a moved window every row wraps its overflow, until none
  // overflows: its first window settles among its neighbours, then its last
  // one is kept inside the slip's length, which pushes the row together and
  // wraps every window that would still stick out (the slip may have become
  // shorter).
  if (!haveMoved) {
    bool wrapped = true;
    while (wrapped) {
      wrapped = false;
      for (std::size_t i = 0; i < rows.size() && !wrapped; ++i) {
        // Also keeps Items.size() - 1 below from wrapping around.
        if (rows[i].Items.empty()) {
          continue;
        }
        wrapped = PlaceAndWrap(rows, rows[i].Coordinate, 0, limit) ||
                  PlaceAndWrap(rows, rows[i].Coordinate, rows[i].Items.size() - 1, limit, true);
      }
      if (wrapped) {
        // Wrapping put rows at in-between coordinates, so they are restacked before the search
        // starts again from the first row.
        thickness = TSlipArrangement::Renumber(rows, Vertical);
      }
    }
  }
  // EvSize compares against this. It is the slip's own length even when the limit came from the
  // frame, so the first real length triggers a new packing.
  ArrangedLength = Vertical ? window.Height() : window.Width();
  // A shift of 1 puts the first row, at coordinate -1, at 0.
  int const shift =
      Location == PosRight || (Location == PosBottom && OwnerFrame->GetTabMode() == PosBottom) ? 1
                                                                                               : 0;
  for (Row const& row : rows) {
    for (Item const& item : row.Items) {
      auto* const child = static_cast<TWindow*>(item.Tag);
      int const across = row.Coordinate + shift;
      TPoint const place = Vertical ? TPoint(across, item.Position) : TPoint(item.Position, across);
      TRect r = child->GetWindowRect();
      TPoint now = r.TopLeft();
      ScreenToClient(now);
      if (!(now == place)) {
        child->SetWindowPos(nullptr, place.x, place.y, 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
  }
  LayoutSlip(thickness);
}

// Turns the rows' thickness into the window's: rows of 50 make 52 at the top or bottom and 54 at
// the sides, plus 1 in tab mode.
void TEdgeSlip::LayoutSlip(int thickness) {
  int t = thickness + (InTabMode() ? 1 : 0);
  Thickness = thickness;
  // The bands above and below the rows are part of the window.
  if (thickness > 0) {
    t += (Location != PosBottom ? kBand : 0) + (Location != PosTop ? kBand : 0);
  }
  int const current = Vertical ? Attr.W : Attr.H;
  // The real window is checked too, as it may differ from Attr. Returning here also spares the
  // frame a layout, so a re-pack that changes no thickness goes no further.
  if (t == current && Handle) {
    TRect const r = GetWindowRect();
    if ((Vertical ? r.Width() : r.Height()) == t) {
      return;
    }
  }
  if (Vertical) {
    Attr.W = t;
  } else {
    Attr.H = t;
  }
  if (Handle) {
    TRect const r = GetWindowRect();
    SetWindowPos(nullptr, 0, 0, Vertical ? t : r.Width(), Vertical ? r.Height() : t,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The frame reads the new thickness only from fresh constraints.
  TLayoutMetrics metrics(kLayoutPixels);
  if (OwnerFrame->GetChildLayoutMetrics(*this, metrics)) {
    OwnerFrame->SetChildLayoutMetrics(*this, metrics);
    if (OwnerFrame->GetHandle()) {
      OwnerFrame->Layout();
    }
  }
}

// The window stays hidden until it is in place. It must have its parent, handle and new layout
// before MoveDockable, because the packing reads its size from the real window.
void TEdgeSlip::InsertDockable(TDockable& dockable, TPoint const* screenPoint,
                               ERelativePosition where, TDockable* relativeTo) {
  TWindow* const window = dockable.GetWindow();
  if (window == nullptr) {
    return;
  }
  // Holds off the re-pack in EvParentNotify while the window changes size half way through.
  InsertingDockable = true;
  window->GetAttr().Style &= ~WS_VISIBLE;
  if (window->GetHandle()) {
    window->ShowWindow(SW_HIDE);
  }
  window->SetParent(this);
  if (window->GetHandle() == nullptr && Handle) {
    window->Create();
  }
  dockable.OnNewDockLocation(Location, this);
  dockable.LayoutAt(Vertical ? PosLeft : PosTop, nullptr);
  MoveDockable(dockable, screenPoint, where, relativeTo);
  if (window->GetHandle()) {
    window->ShowWindow(SW_SHOWNA);
  } else {
    window->GetAttr().Style |= WS_VISIBLE;
  }
  InsertingDockable = false;
}

void TEdgeSlip::MoveDockable(TDockable& dockable, TPoint const* screenPoint, ERelativePosition,
                             TDockable*) {
  TWindow* const window = dockable.GetWindow();
  if (window == nullptr) {
    return;
  }
  // Without a point the window goes to the start of the first row.
  TPoint place(-1, -1);
  if (screenPoint) {
    place = *screenPoint;
    if (Handle) {
      ScreenToClient(place);
    }
  }
  if (window->GetHandle()) {
    window->SetWindowPos(nullptr, place.x, place.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    // A window without a handle is skipped by the packing; its place is kept in Attr.
    window->GetAttr().X = place.x;
    window->GetAttr().Y = place.y;
  }
  ArrangeAllDockables(window);
  if (InTabMode() && OwnerFrame->GetHandle()) {
    ::InvalidateRect(OwnerFrame->GetHandle(), nullptr, TRUE);
  }
}

void TEdgeSlip::OnRemovedDockable(TDockable& dockable, TRect const&, bool destroyed) {
  if (destroyed) {
    if (Harbor && Harbor->GetDockingSetupManager()) {
      // Reported before the window loses its parent below.
      Harbor->GetDockingSetupManager()->OnCloseDockable(*Harbor, dockable);
    }
    if (TWindow* const window = dockable.GetWindow(); window && window->GetParentO() == this) {
      window->SetParent(nullptr);
    }
  }
  // Neighbours in the same row keep their positions; a row left empty disappears and the slip gets
  // thinner.
  ArrangeAllDockables(nullptr);
}

LRESULT TEdgeSlip::EvCommand(UINT id, HWND control, UINT code) {
  // Menu choices and button clicks carry code 0 and go to the parent; other notifications are
  // handled here.
  if (code == 0 && Parent) {
    return Parent->EvCommand(id, control, code);
  }
  return TWindow::EvCommand(id, control, code);
}

void TEdgeSlip::EvCommandEnable(TCommandEnabler& enabler) {
  // An enabler that already has the parent as its receiver is not passed up again.
  if (Parent && Parent->GetHandle() && !enabler.IsReceiver(Parent->GetHandle())) {
    enabler.SetReceiver(Parent->GetHandle());
    Parent->EvCommandEnable(enabler);
  }
}

void TEdgeSlip::EvLButtonDown(unsigned modKeys, TPoint& point) {
  // Disabled children are found as well, and a point over no child gives the slip's own handle.
  HWND const hit = ::ChildWindowFromPointEx(Handle, point, CWP_SKIPINVISIBLE);
  if (hit && hit != Handle) {
    if (auto* const dockable = dynamic_cast<TDockable*>(GetWindowPtr(hit))) {
      TPoint inChild = point;
      ::MapWindowPoints(Handle, hit, &inChild, 1);
      // The dockable is asked in its own client coordinates, while the harbor gets the screen
      // point.
      if (dockable->ShouldBeginDrag(inChild) && Harbor) {
        TPoint screen = point;
        ClientToScreen(screen);
        Harbor->OnBeginDrag(*dockable, screen, Location, this);
        return;
      }
    }
  }
  TWindow::EvLButtonDown(modKeys, point);
}

void TEdgeSlip::EvLButtonDblClk(unsigned, TPoint& point) {
  if (Parent && Parent->GetHandle()) {
    ::SendMessageA(Parent->GetHandle(), kEdgeSlipDoubleClickMessage, static_cast<WPARAM>(Location),
                   MAKELPARAM(point.x, point.y));
  }
}

LRESULT TEdgeSlip::EvNCCalcSize(bool calcValidRects, NCCALCSIZE_PARAMS& params) {
  // Has to run first: it turns the proposed window rectangle into the client rectangle that is
  // trimmed below.
  LRESULT const result = DefaultProcessing();
  (void)calcValidRects;
  if ((GetStyle() & WS_BORDER) != 0 || ::IsIconic(Handle)) {
    return result;
  }
  RECT& client = params.rgrc[0];
  if (client.bottom - client.top <= 0) {
    return result;
  }
  if (Location != PosBottom) {
    client.top += kBand;
  }
  if (Location != PosTop) {
    client.bottom -= kBand;
  }
  // A side slip only 3 high would lose 4; its client area becomes empty instead of inverted.
  if (client.bottom < client.top) {
    client.bottom = client.top;
  }
  return result;
}

void TEdgeSlip::EvNCPaint(HRGN) {
  DefaultProcessing();
  if ((GetStyle() & WS_BORDER) != 0) {
    return;
  }
  TRect const window = GetWindowRect();
  if (window.Height() <= 2 * kBand) {
    return;
  }
  TWindowDC dc(Handle);
  TRect const top(0, 0, window.Width(), kBand);
  TRect const bottom(0, window.Height() - kBand, window.Width(), window.Height());
  bool const tabs = InTabMode();
  if (Location != PosBottom) {
    // In tab mode the side slips get plain bands; the top and bottom slips keep their raised line.
    if (tabs && Location != PosTop) {
      dc.SetBkColor(TColor::Sys3dFace);
      // An empty text with ETO_OPAQUE just fills the rectangle with the background colour.
      dc.ExtTextOutA(0, 0, ETO_OPAQUE, &top, "", 0);
    } else {
      TUIBorder(top, TUIBorder::SoftRaised, BF_TOP).Paint(dc);
    }
  }
  if (Location != PosTop) {
    if (tabs && Location != PosBottom) {
      dc.SetBkColor(TColor::Sys3dFace);
      dc.ExtTextOutA(0, 0, ETO_OPAQUE, &bottom, "", 0);
    } else {
      TUIBorder(bottom, TUIBorder::SoftRaised, BF_BOTTOM).Paint(dc);
    }
  }
}

void TEdgeSlip::EvParentNotify(unsigned event, LPARAM childHandleOrX, unsigned childIdOrY) {
  // A child that changed its size re-packs the rows.
  if (LOWORD(event) == 5 && !InsertingDockable) {
    ArrangeAllDockables(nullptr);
    return;
  }
  (void)childHandleOrX;
  (void)childIdOrY;
  DefaultProcessing();
}

void TEdgeSlip::EvWindowPosChanging(WINDOWPOS& windowPos) {
  TWindow::EvWindowPosChanging(windowPos);
}

// The frame lays its slips out inside its own layout pass: a slip that got
// another length re-packs its rows once that pass is over.
void TEdgeSlip::EvSize(unsigned sizeType, TSize& size) {
  TWindow::EvSize(sizeType, size);
  int const length = Vertical ? GetWindowRect().Height() : GetWindowRect().Width();
  // At most one message is pending at a time. A change of thickness alone, as LayoutSlip makes,
  // posts nothing, and if posting fails the flag stays false, so the next size message tries
  // again.
  if (SetUp && !RearrangePosted && length != ArrangedLength && GetFirstChild()) {
    RearrangePosted = ::PostMessageA(Handle, kRearrangeMessage, 0, 0) != FALSE;
  }
}

void TEdgeSlip::EvRearrange() {
  // Cleared first, so a length change caused by this packing can post again.
  RearrangePosted = false;
  ArrangeAllDockables(nullptr);
}
