// Docking through real windows: bars inserted into a decorated MDI frame's
// harbour, dragged by the harbour's capture with the pointer messages a
// person's drag sends, Ctrl pressed through the input queue, and their slips
// and places read back.
#include "framework/frames/TDecoratedFrame.h"
#include "framework/frames/TDockableGadgetWindow.h"
#include "framework/frames/TEdgeSlip.h"
#include "framework/frames/TFloatingSlip.h"
#include "framework/frames/THarbor.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/mdi/TMDIClient.h"
#include "framework/mdi/tests/MdiTestSupport.h"
#include "framework/menus/TTooltip.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace MdiTest;
using UvelleTest::Key;
using UvelleTest::ReleaseInput;
using UvelleTest::RestoreApp;

// Remembers the places as the docking setup manager does, for the calls
// that need one (docking back, floating at the remembered rectangle).
class TPlaces : public TDockingSetupHooks {
public:
  struct Place {
    EAbsolutePosition Last = PosTop;
    TPoint Edge{-1, -1};
    TRect Desk{-1, -1, -1, -1};
  };
  bool FindLocationInfo(TDockable const& dockable, EAbsolutePosition* current,
                        EAbsolutePosition* last, TPoint* posEdge, TRect* posDesk) override {
    auto const it = Places.find(&dockable);
    if (it == Places.end()) {
      return false;
    }
    if (current) {
      *current = dockable.GetLocation();
    }
    if (last) {
      *last = it->second.Last;
    }
    if (posEdge) {
      *posEdge = it->second.Edge;
    }
    if (posDesk) {
      *posDesk = it->second.Desk;
    }
    return true;
  }
  void DoBeforeNewLocation(TDockable& dockable, EAbsolutePosition old) override {
    Leaving.push_back(old);
    if (old != PosNone) {
      Places[&dockable].Last = old;
    }
  }
  void OnCloseDockable(THarbor&, TDockable& dockable) override { Closed.push_back(&dockable); }
  void NotifyButtonSize(TDockable& dockable, int size) override { Sizes[&dockable] = size; }

  std::map<TDockable const*, Place> Places;
  std::vector<EAbsolutePosition> Leaving;
  std::vector<TDockable*> Closed;
  std::map<TDockable const*, int> Sizes;
};

class DockingTest : public ::testing::Test {
protected:
  void SetUp() override {
    THarbor::ResetFloatingCascade();
    Client = new TMDIClient;
    Frame = new TDecoratedMDIFrame("Docking", TResId(0), *Client);
    Frame->GetAttr().X = 40;
    Frame->GetAttr().Y = 30;
    Frame->GetAttr().W = 700;
    Frame->GetAttr().H = 500;
    ASSERT_TRUE(Frame->Create());
    ::ShowWindow(Frame->GetHandle(), SW_SHOWNORMAL);
    ::SetForegroundWindow(Frame->GetHandle());
    Pump();
    Harbor = Frame->GetHarbor();
    ASSERT_NE(nullptr, Harbor);
  }
  void TearDown() override {
    ReleaseInput();
    Pump();
    delete Frame;
    Pump();
    RestoreApp();
  }

  // A bar of buttons with texts, a separator after the second.
  TDockableControlBar* NewBar(int buttons, int firstId = 100) {
    auto* const bar = new TDockableControlBar;
    for (int i = 0; i < buttons; ++i) {
      auto* const button = new TButtonGadget(0, firstId + i, TButtonGadget::Command, true);
      button->SetText("Tool");
      bar->InsertGadget(*button);
      if (i == 1) {
        bar->InsertGadget(*new TSeparatorGadget(false, -6));
      }
    }
    return bar;
  }
  // Such a bar docked at the start of the edge's first row.
  TDockableControlBar* DockedBar(int buttons, EAbsolutePosition edge) {
    TDockableControlBar* const bar = NewBar(buttons);
    TPoint const origin(0, 0);
    Harbor->InsertDockable(*bar, edge, &origin, true);
    Pump();
    return bar;
  }

  // Drags from the screen point through the harbour's capture.
  void DragThrough(std::initializer_list<TPoint> points) {
    for (TPoint const& p : points) {
      TPoint client = p;
      Harbor->ScreenToClient(client);
      Harbor->HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    }
  }
  void Release(TPoint const& p) {
    TPoint client = p;
    Harbor->ScreenToClient(client);
    Harbor->HandleMessage(WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    Pump();
  }
  TRect ClientRect() { return Frame->GetClientWindow()->GetWindowRect(); }

  TMDIClient* Client = nullptr;
  TDecoratedMDIFrame* Frame = nullptr;
  THarbor* Harbor = nullptr;
};

TEST_F(DockingTest, FloatingInsertsWithoutAPointCascadeFromTheStart) {
  TPoint const expected[] = {{50, 100}, {75, 125}, {100, 150}};
  for (TPoint const& at : expected) {
    TDockableControlBar* const bar = NewBar(2);
    auto* const slip = dynamic_cast<TFloatingSlip*>(Harbor->InsertDockable(*bar, PosNone));
    ASSERT_NE(nullptr, slip);
    Pump();
    EXPECT_EQ(at, slip->GetWindowRect().TopLeft());
    EXPECT_EQ(PosNone, bar->GetLocation());
    EXPECT_EQ(TGadgetWindow::Rectangular, bar->GetDirection());
    EXPECT_TRUE(::IsWindowVisible(slip->GetHandle()));
    // The slip holds the bar exactly.
    TRect const client = slip->GetClientRect();
    EXPECT_EQ(bar->GetWindowRect().Size(), client.Size());
  }
  EXPECT_EQ(3, Harbor->GetControlBars().GetCount());
}

// A floating bar starts right under its slip's tiny caption (its grip takes
// no row of its own) and its slip shows no unpainted edge around it.
TEST_F(DockingTest, AFloatingBarHasNoEmptyBandAndNoBlackEdges) {
  TGadgetWindow::EnableFlatStyle(true);
  TDockableControlBar* const bar = NewBar(4);
  TPoint const at(300, 200);
  auto* const slip = dynamic_cast<TFloatingSlip*>(Harbor->InsertDockable(*bar, PosNone, &at));
  ASSERT_NE(nullptr, slip);
  Pump();
  ::RedrawWindow(slip->GetHandle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  UvelleTest::PumpFor(50);
  ASSERT_EQ(TGadgetWindow::Rectangular, bar->GetDirection());
  TGadget* shown = bar->FirstGadget();
  while (shown && shown->GetHideWhenRectangular()) {
    shown = bar->NextGadget(*shown);
  }
  ASSERT_NE(nullptr, shown);
  EXPECT_LT(shown->GetBounds().top, 6) << "no band above the first row";
  TRect const client = slip->GetClientRect();
  int black = 0;
  for (int x = 0; x < client.right; ++x) {
    black += UvelleTest::ScreenPixel(slip->GetHandle(), x, client.bottom - 1) == RGB(0, 0, 0);
  }
  for (int y = 0; y < client.bottom; ++y) {
    black += UvelleTest::ScreenPixel(slip->GetHandle(), 0, y) == RGB(0, 0, 0);
    black += UvelleTest::ScreenPixel(slip->GetHandle(), client.right - 1, y) == RGB(0, 0, 0);
  }
  EXPECT_EQ(0, black);
}

// A window pixel as drawn on the screen, in window coordinates.
COLORREF WindowPixel(HWND window, int x, int y) {
  HDC const dc = ::GetWindowDC(window);
  COLORREF const color = ::GetPixel(dc, x, y);
  ::ReleaseDC(window, dc);
  return color;
}

// The floating bar's border is the system's closed tool-window frame with a
// margin in the face colour inside it: each ring of the frame is the one a
// plain tool window of the same style and size shows, on all four sides,
// and the margin closes on it (no unpainted, black line along three sides).
TEST_F(DockingTest, AFloatingBarsBorderIsAClosedToolWindowFrame) {
  TDockableControlBar* const bar = NewBar(4);
  TPoint const at(300, 200);
  auto* const slip = dynamic_cast<TFloatingSlip*>(Harbor->InsertDockable(*bar, PosNone, &at));
  ASSERT_NE(nullptr, slip);
  HWND const floating = slip->GetHandle();
  TRect const window = slip->GetWindowRect();
  auto const style = static_cast<DWORD>(::GetWindowLongPtrA(floating, GWL_STYLE));
  auto const exStyle = static_cast<DWORD>(::GetWindowLongPtrA(floating, GWL_EXSTYLE));
  // The reference, beside the frame and not over anything of the test.
  HWND const plain = ::CreateWindowExA(exStyle | WS_EX_NOACTIVATE, "STATIC", "",
                                       (style & ~WS_SYSMENU) | WS_POPUP | WS_VISIBLE,
                                       window.right + 20, window.top, window.Width(),
                                       window.Height(), nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, plain);
  ::SendMessageA(plain, WM_NCACTIVATE, TRUE, 0);
  ::RedrawWindow(floating, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ::RedrawWindow(plain, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  UvelleTest::PumpFor(50);
  ::SendMessageA(plain, WM_NCACTIVATE, TRUE, 0);
  UvelleTest::PumpFor(20);

  RECT client{};
  ::GetClientRect(floating, &client);
  ::MapWindowPoints(floating, nullptr, reinterpret_cast<POINT*>(&client), 2);
  ::OffsetRect(&client, -window.left, -window.top);
  RECT plainClient{};
  ::GetClientRect(plain, &plainClient);
  ::MapWindowPoints(plain, nullptr, reinterpret_cast<POINT*>(&plainClient), 2);
  TRect const plainWindow = [&] {
    RECT r{};
    ::GetWindowRect(plain, &r);
    return TRect(r);
  }();
  ::OffsetRect(&plainClient, -plainWindow.left, -plainWindow.top);
  int const frame = static_cast<int>(plainClient.left);
  ASSERT_GT(frame, 0);
  int const pw = plainWindow.Width();
  int const ph = plainWindow.Height();
  ASSERT_EQ(frame, pw - static_cast<int>(plainClient.right)) << "an even frame";
  int const w = window.Width();
  int const h = window.Height();
  int const top = static_cast<int>(plainClient.top);

  // Each ring of the frame, down both sides below the caption and along the
  // bottom (the corners aside), in the colour the reference shows at the
  // middle of the same side and depth. The reference may be larger: the
  // system gives a sizable window a least size.
  int differing = 0;
  std::string first;
  auto expect = [&](int x, int y, COLORREF wanted) {
    if (WindowPixel(floating, x, y) != wanted && differing++ == 0) {
      first = std::to_string(x) + "," + std::to_string(y);
    }
  };
  for (int depth = 0; depth < frame; ++depth) {
    COLORREF const left = WindowPixel(plain, depth, (top + ph) / 2);
    COLORREF const right = WindowPixel(plain, pw - 1 - depth, (top + ph) / 2);
    COLORREF const bottom = WindowPixel(plain, pw / 2, ph - 1 - depth);
    for (int y = top; y < h - 1 - depth; ++y) {
      expect(depth, y, left);
      expect(w - 1 - depth, y, right);
    }
    for (int x = depth + 1; x < w - 1 - depth; ++x) {
      expect(x, h - 1 - depth, bottom);
    }
  }
  EXPECT_EQ(0, differing) << "first at " << first;

  // The margin between the frame and the bar: the face colour all round.
  COLORREF const face = ::GetSysColor(COLOR_3DFACE);
  int notFace = 0;
  for (int x = frame; x < w - frame; ++x) {
    for (int y = frame; y < h - frame; ++y) {
      bool const inMargin = y >= top && (x < client.left || x >= client.right || y < client.top ||
                                         y >= client.bottom);
      if (inMargin && WindowPixel(floating, x, y) != face && notFace++ == 0) {
        first = std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  EXPECT_EQ(0, notFace) << "first at " << first << " of " << w << "x" << h << ", client "
                        << client.left << "," << client.top << "-" << client.right << ","
                        << client.bottom << ", caption to " << top;
  ::DestroyWindow(plain);
}

TEST_F(DockingTest, BarsDockInEdgeSlipsMadeOnFirstUseAndLieAlongTheirEdge) {
  EXPECT_EQ(nullptr, Harbor->GetEdgeSlip(PosTop));
  TDockableControlBar* const top = NewBar(3);
  TPoint const origin(0, 0);
  TDockingSlip* const slip = Harbor->InsertDockable(*top, PosTop, &origin, true);
  Pump();
  TEdgeSlip* const topSlip = Harbor->GetEdgeSlip(PosTop);
  ASSERT_NE(nullptr, topSlip);
  EXPECT_EQ(slip, topSlip);
  EXPECT_EQ(PosTop, top->GetLocation());
  EXPECT_EQ(TGadgetWindow::Horizontal, top->GetDirection());
  EXPECT_EQ(topSlip->GetHandle(), ::GetParent(top->GetHandle()));
  // The slip is as thick as its row; the client starts below it.
  TRect const bar = top->GetWindowRect();
  TRect const slipRect = topSlip->GetWindowRect();
  EXPECT_GE(slipRect.Height(), bar.Height());
  EXPECT_GE(ClientRect().top, bar.bottom - 1);
  EXPECT_GT(bar.Width(), bar.Height());

  TDockableControlBar* const left = NewBar(3, 200);
  Harbor->InsertDockable(*left, PosLeft, &origin, true);
  Pump();
  EXPECT_EQ(TGadgetWindow::Vertical, left->GetDirection());
  TRect const column = left->GetWindowRect();
  EXPECT_GT(column.Height(), column.Width());
  EXPECT_GE(ClientRect().left, column.right - 1);
}

TEST_F(DockingTest, AnEmptyEdgeSlipIsNotThickAndItsWindowsAreKeptWhenRemoved) {
  TDockableControlBar* const bar = DockedBar(2, PosBottom);
  TEdgeSlip* const slip = Harbor->GetEdgeSlip(PosBottom);
  ASSERT_NE(nullptr, slip);
  EXPECT_GT(slip->GetThickness(), 0);
  Harbor->RemoveDockable(*bar, false);
  Pump();
  EXPECT_EQ(0, slip->GetThickness());
  EXPECT_EQ(0, slip->GetWindowRect().Height());
  // Parked: hidden, a child of the harbour, out of the list of bars.
  EXPECT_TRUE(::IsWindow(bar->GetHandle()));
  EXPECT_FALSE(::IsWindowVisible(bar->GetHandle()));
  EXPECT_EQ(Harbor->GetHandle(), ::GetParent(bar->GetHandle()));
  EXPECT_EQ(0, Harbor->GetControlBars().GetCount());
}

TEST(SlipArrangementTest, ARowThatDoesNotFitWrapsItsLastItemsIntoANewRowAtMinusOne) {
  using Item = TSlipArrangement::Item;
  int tags[3];
  std::vector<Item> items = {{-1, -1, 60, 20, &tags[0]}, {59, -1, 60, 20, &tags[1]}};
  Item moved{100, -1, 60, 20, &tags[2]};
  std::vector<TSlipArrangement::Row> rows;
  // It cannot start before the second item's end, 119, which lies beyond the
  // slip's length.
  int const thickness = TSlipArrangement::Arrange(items, &moved, 110, false, rows);
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(-1, rows[0].Coordinate);
  ASSERT_EQ(2u, rows[0].Items.size());
  EXPECT_EQ(19, rows[1].Coordinate);
  ASSERT_EQ(1u, rows[1].Items.size());
  EXPECT_EQ(-1, rows[1].Items[0].Position);
  EXPECT_EQ(&tags[2], rows[1].Items[0].Tag);
  EXPECT_EQ(40, thickness);
}

TEST(SlipArrangementTest, AnItemDroppedInsideARowPushesTheOthersAlong) {
  using Item = TSlipArrangement::Item;
  int tags[3];
  std::vector<Item> items = {{-1, -1, 60, 20, &tags[0]}, {59, -1, 60, 20, &tags[1]}};
  // Its middle lies inside the row's lines: it joins the row at 30.
  Item moved{30, 2, 40, 20, &tags[2]};
  std::vector<TSlipArrangement::Row> rows;
  TSlipArrangement::Arrange(items, &moved, 400, false, rows);
  ASSERT_EQ(1u, rows.size());
  ASSERT_EQ(3u, rows[0].Items.size());
  // Nothing overlaps and the order follows the drop.
  EXPECT_EQ(&tags[0], rows[0].Items[0].Tag);
  EXPECT_EQ(&tags[2], rows[0].Items[1].Tag);
  EXPECT_EQ(&tags[1], rows[0].Items[2].Tag);
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_LE(rows[0].Items[i - 1].Position + rows[0].Items[i - 1].Length,
              rows[0].Items[i].Position);
  }
}

TEST(SlipArrangementTest, AnEmptySlipIsNotThickAndABelowDropOpensANewRow) {
  using Item = TSlipArrangement::Item;
  std::vector<TSlipArrangement::Row> rows;
  EXPECT_EQ(0, TSlipArrangement::Arrange({}, nullptr, 300, false, rows));
  EXPECT_EQ(0, TSlipArrangement::Arrange({}, nullptr, 300, true, rows));
  int tags[2];
  std::vector<Item> items = {{-1, -1, 60, 20, &tags[0]}};
  Item moved{0, 30, 60, 20, &tags[1]};
  TSlipArrangement::Arrange(items, &moved, 300, false, rows);
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(&tags[1], rows[1].Items[0].Tag);
}

TEST_F(DockingTest, ADragOverTheClientFloatsAndOverTheTopZoneDocks) {
  TDockableControlBar* const bar = DockedBar(3, PosTop);
  TEdgeSlip* const topSlip = Harbor->GetEdgeSlip(PosTop);
  TRect const start = bar->GetWindowRect();
  TPoint grab(start.left + 3, start.top + 5);
  ASSERT_TRUE(Harbor->OnBeginDrag(*bar, grab, PosTop, topSlip));
  EXPECT_EQ(Harbor->GetHandle(), ::GetCapture());
  EXPECT_EQ(topSlip->GetWindowRect(), Harbor->GetZone(PosTop));

  TRect const client = ClientRect();
  TPoint const middle((client.left + client.right) / 2, (client.top + client.bottom) / 2);
  DragThrough({middle});
  EXPECT_EQ(PosNone, Harbor->GetDragToLocation());
  EXPECT_TRUE(Harbor->GetDragRect().Contains(middle));

  TPoint const backOnTop(start.left + 40, start.top + 5);
  DragThrough({backOnTop});
  EXPECT_EQ(PosTop, Harbor->GetDragToLocation());

  DragThrough({middle});
  Release(middle);
  EXPECT_EQ(nullptr, Harbor->GetDragDockable());
  EXPECT_NE(Harbor->GetHandle(), ::GetCapture());
  EXPECT_EQ(PosNone, bar->GetLocation());
  auto* const floating = dynamic_cast<TFloatingSlip*>(bar->GetParentO());
  ASSERT_NE(nullptr, floating);
  EXPECT_TRUE(::IsWindowVisible(floating->GetHandle()));
  EXPECT_EQ(TGadgetWindow::Rectangular, bar->GetDirection());
  EXPECT_EQ(0, topSlip->GetThickness());
}

TEST_F(DockingTest, WithCtrlHeldTheTargetStaysFloating) {
  TDockableControlBar* const bar = NewBar(3);
  auto* const slip = dynamic_cast<TFloatingSlip*>(Harbor->InsertDockable(*bar, PosNone));
  ASSERT_NE(nullptr, slip);
  Pump();
  TRect const client = ClientRect();
  TPoint grab = slip->GetWindowRect().TopLeft().ShiftedBy(5, 5);
  Harbor->OnBeginDrag(*slip, grab, PosNone, slip);
  // Just inside the client's top: the band along its edge is the top zone.
  TPoint const nearTop(client.left + 60, client.top + 2);
  DragThrough({nearTop});
  EXPECT_EQ(PosTop, Harbor->GetDragToLocation());
  Key(VK_CONTROL, true);
  DragThrough({nearTop});
  EXPECT_EQ(PosNone, Harbor->GetDragToLocation());
  TPoint const nearTop2(client.left + 61, client.top + 2);
  DragThrough({nearTop2});
  EXPECT_EQ(PosNone, Harbor->GetDragToLocation());
  Release(nearTop2);
  Key(VK_CONTROL, false);
  EXPECT_EQ(PosNone, bar->GetLocation());
  EXPECT_EQ(nullptr, Harbor->GetEdgeSlip(PosTop));
}

TEST_F(DockingTest, WithoutATopSlipTheTopZoneIsAHalfScrollBarBand) {
  TDockableControlBar* const bar = NewBar(2);
  auto* const slip = dynamic_cast<TFloatingSlip*>(Harbor->InsertDockable(*bar, PosNone));
  Pump();
  TPoint grab = slip->GetWindowRect().TopLeft().ShiftedBy(5, 5);
  Harbor->OnBeginDrag(*slip, grab, PosNone, slip);
  TRect const client = ClientRect();
  TRect const zone = Harbor->GetZone(PosTop);
  EXPECT_EQ(client.top, zone.top);
  EXPECT_EQ(client.top + GetSystemMetrics(SM_CYHSCROLL) / 2, zone.bottom);
  EXPECT_EQ(client.left, zone.left);
  EXPECT_EQ(client.right, zone.right);
  Release(grab);
}

TEST_F(DockingTest, RowsStartALineFurtherInAtTheRightAndAtTheBottomBesideBottomTabs) {
  // Where a bar's row starts, across the slip, in the slip's client area.
  auto across = [](TDockableControlBar& bar, bool vertical) {
    TPoint origin = bar.GetWindowRect().TopLeft();
    bar.GetParentO()->ScreenToClient(origin);
    return vertical ? origin.x : origin.y;
  };
  TPoint const origin(0, 0);
  TDockableControlBar* const left = NewBar(2);
  TDockableControlBar* const right = NewBar(2, 200);
  Harbor->InsertDockable(*left, PosLeft, &origin, true);
  Harbor->InsertDockable(*right, PosRight, &origin, true);
  Pump();
  EXPECT_EQ(TGadgetWindow::Vertical, right->GetDirection());
  EXPECT_EQ(-1, across(*left, true));
  EXPECT_EQ(0, across(*right, true));
  // The right column lies right of the client, at the frame's edge.
  TRect const column = Harbor->GetEdgeSlip(PosRight)->GetWindowRect();
  EXPECT_GE(column.left, ClientRect().right - 1);
  TPoint frameRight(Frame->GetClientRect().right, 0);
  Frame->ClientToScreen(frameRight);
  EXPECT_EQ(frameRight.x, column.right);

  TDockableControlBar* const top = NewBar(2, 300);
  TDockableControlBar* const bottom = NewBar(2, 400);
  Harbor->InsertDockable(*top, PosTop, &origin, true);
  Harbor->InsertDockable(*bottom, PosBottom, &origin, true);
  Pump();
  EXPECT_EQ(-1, across(*top, false));
  EXPECT_EQ(-1, across(*bottom, false));
  Frame->SetTabMode(PosBottom);
  Pump();
  EXPECT_EQ(-1, across(*top, false));
  EXPECT_EQ(0, across(*bottom, false));
}

TEST_F(DockingTest, RowsWrapAgainWhenTheFrameNarrows) {
  std::vector<TDockableControlBar*> bars;
  TPoint at(0, 0);
  for (int i = 0; i < 3; ++i) {
    TDockableControlBar* const bar = NewBar(3, 100 + 10 * i);
    Harbor->InsertDockable(*bar, PosTop, &at, true);
    Pump();
    TRect const placed = bar->GetWindowRect();
    at = TPoint(placed.right, placed.top);
    Harbor->GetEdgeSlip(PosTop)->ScreenToClient(at);
    bars.push_back(bar);
  }
  TEdgeSlip* const slip = Harbor->GetEdgeSlip(PosTop);
  int const rowThickness = slip->GetThickness();
  for (TDockableControlBar* bar : bars) {
    ASSERT_EQ(bars[0]->GetWindowRect().top, bar->GetWindowRect().top) << "one row";
  }
  int const width = bars[0]->GetWindowRect().Width();

  // Room for one bar and a half: every bar ends up in a row of its own, the
  // whole bar inside the slip.
  TRect const frame = Frame->GetWindowRect();
  TRect const inside = Frame->GetClientRect();
  int const nonClient = frame.Width() - inside.Width();
  Frame->SetWindowPos(nullptr, 0, 0, nonClient + width + width / 2, frame.Height(),
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  TRect const narrow = slip->GetWindowRect();
  ASSERT_EQ(width + width / 2, narrow.Width());
  std::vector<int> tops;
  for (TDockableControlBar* bar : bars) {
    TRect const r = bar->GetWindowRect();
    EXPECT_LE(r.right, narrow.right);
    EXPECT_GE(r.left, narrow.left - 1);
    tops.push_back(r.top);
  }
  EXPECT_LT(tops[0], tops[1]);
  EXPECT_LT(tops[1], tops[2]);
  EXPECT_GE(slip->GetThickness(), 3 * rowThickness - 2);
  // The client starts below the thicker slip.
  EXPECT_GE(ClientRect().top, bars[2]->GetWindowRect().bottom - 1);
}

TEST_F(DockingTest, InTabModeTheZonesFollowTheTabbedClientAndEmptySlipsAreOneThick) {
  TDockableControlBar* const bar = DockedBar(2, PosBottom);
  Harbor->RemoveDockable(*bar, false);
  Pump();
  TEdgeSlip* const bottom = Harbor->GetEdgeSlip(PosBottom);
  ASSERT_NE(nullptr, bottom);
  ASSERT_EQ(0, bottom->GetWindowRect().Height());

  Frame->SetTabMode(PosTop);
  Pump();
  TMargins const margins = Frame->GetTabbedClientMargins();
  ASSERT_GT(margins.top, 4);
  // Switching the mode on re-lays the slips out: the empty one keeps a line.
  EXPECT_EQ(1, bottom->GetWindowRect().Height());

  TDockableControlBar* const floating = NewBar(2, 300);
  auto* const slip = dynamic_cast<TFloatingSlip*>(Harbor->InsertDockable(*floating, PosNone));
  ASSERT_NE(nullptr, slip);
  Pump();
  TPoint grab = slip->GetWindowRect().TopLeft().ShiftedBy(5, 5);
  Harbor->OnBeginDrag(*slip, grab, PosNone, slip);
  TRect const client = ClientRect();
  TRect const tabbed(client.left - margins.left, client.top - margins.top,
                     client.right + margins.right, client.bottom + margins.bottom);
  EXPECT_EQ(tabbed, Frame->GetTabbedClientRect());
  // Without a top slip the band starts above the strip, not at the client.
  TRect const top = Harbor->GetZone(PosTop);
  EXPECT_EQ(
      TRect(tabbed.left, tabbed.top, tabbed.right, tabbed.top + GetSystemMetrics(SM_CYHSCROLL) / 2),
      top);
  TRect const left = Harbor->GetZone(PosLeft);
  EXPECT_EQ(tabbed.left, left.left);
  EXPECT_EQ(tabbed.top, left.top);
  EXPECT_EQ(tabbed.bottom, left.bottom);
  EXPECT_EQ(tabbed.right, Harbor->GetZone(PosRight).right);
  // The bottom slip is there, one line thick: its window is the zone.
  EXPECT_EQ(bottom->GetWindowRect(), Harbor->GetZone(PosBottom));
  // Over the strip's band, above the client, the bar docks at the top.
  TPoint const overStrip(client.left + 40, tabbed.top + 1);
  DragThrough({overStrip});
  EXPECT_EQ(PosTop, Harbor->GetDragToLocation());
  Release(overStrip);
  EXPECT_EQ(PosTop, floating->GetLocation());
}

TEST_F(DockingTest, ACaptionDoubleClickDocksAtTheLastEdgeAndCloseDestroysTheBar) {
  TPlaces places;
  Harbor->SetDockingSetupManager(&places);
  TDockableControlBar* const bar = DockedBar(2, PosLeft);
  // Moved away from the left edge: the keeper learns where it was.
  Harbor->MoveDockable(*bar, PosNone);
  Pump();
  ASSERT_EQ(1u, places.Leaving.size());
  EXPECT_EQ(PosLeft, places.Leaving[0]);
  auto* const slip = dynamic_cast<TFloatingSlip*>(bar->GetParentO());
  ASSERT_NE(nullptr, slip);

  TRect const caption = slip->GetWindowRect();
  TPoint const onCaption(caption.left + caption.Width() / 2,
                         caption.top + GetSystemMetrics(SM_CYSIZEFRAME) + 3);
  ASSERT_EQ(HTCAPTION, static_cast<int>(::SendMessageA(slip->GetHandle(), WM_NCHITTEST, 0,
                                                       MAKELPARAM(onCaption.x, onCaption.y))));
  ::SendMessageA(slip->GetHandle(), WM_NCLBUTTONDBLCLK, HTCAPTION,
                 MAKELPARAM(onCaption.x, onCaption.y));
  Pump();
  EXPECT_EQ(PosLeft, bar->GetLocation());
  EXPECT_EQ(Harbor->GetEdgeSlip(PosLeft), bar->GetParentO());

  // Floated again, its close box destroys it and tells the keeper.
  Harbor->MoveDockable(*bar, PosNone);
  Pump();
  auto* const again = dynamic_cast<TFloatingSlip*>(bar->GetParentO());
  ASSERT_NE(nullptr, again);
  HWND const slipHandle = again->GetHandle();
  ::SendMessageA(slipHandle, WM_CLOSE, 0, 0);
  Pump();
  ASSERT_EQ(1u, places.Closed.size());
  EXPECT_EQ(static_cast<TDockable*>(bar), places.Closed[0]);
  EXPECT_FALSE(::IsWindow(slipHandle));
  EXPECT_EQ(0, Harbor->GetControlBars().GetCount());
  Harbor->SetDockingSetupManager(nullptr);
}

int CountChildren(HWND parent) {
  int count = 0;
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    ++count;
  }
  return count;
}

// Bars made, docked and removed by the thousand leave nothing behind: no
// window, no tool in the thread's tooltip, no memory.
TEST_F(DockingTest, BarsMadeDockedAndRemovedLeaveNothingBehind) {
  auto round = [&](int bars) {
    for (int i = 0; i < bars; ++i) {
      TDockableControlBar* const bar = DockedBar(4, i % 2 ? PosTop : PosLeft);
      Harbor->RemoveDockable(*bar, true);
    }
    Pump();
  };
  // The first bars fill the caches, pools and heaps that later ones reuse.
  round(300);
  TTooltip* const tooltip = TGadgetWindow::GetTooltip();
  ASSERT_NE(nullptr, tooltip);
  int const tools = tooltip->GetToolCount();
  int const windows = CountChildren(Harbor->GetHandle());
  std::size_t const committed = UvelleTest::CommittedMemory();
  constexpr int kBars = 2000;
  round(kBars);
  // A 16-byte block kept per bar would be 32 KB; what the bars kept before
  // was 900 KB.
  EXPECT_LT(UvelleTest::CommittedMemory(), committed + 32 * 1024) << "bytes kept by 2000 bars";
  EXPECT_EQ(tools, tooltip->GetToolCount());
  EXPECT_EQ(windows, CountChildren(Harbor->GetHandle()));
  EXPECT_EQ(0, Harbor->GetControlBars().GetCount());
}

TEST_F(DockingTest, ABarStartsADragOnItsGripOrSeparatorButNotOnAButton) {
  TDockableControlBar* const bar = DockedBar(3, PosTop);
  TGadget* const grip = bar->FirstGadget();
  ASSERT_NE(nullptr, dynamic_cast<TFlatHandleGadget*>(grip));
  TPoint onGrip = grip->GetBounds().CenterPoint();
  EXPECT_TRUE(bar->ShouldBeginDrag(onGrip));
  TGadget* const button = bar->NextGadget(*grip);
  TPoint onButton = button->GetBounds().CenterPoint();
  EXPECT_FALSE(bar->ShouldBeginDrag(onButton));
  TGadget* const separator = bar->NextGadget(*bar->NextGadget(*button));
  ASSERT_NE(nullptr, dynamic_cast<TSeparatorGadget*>(separator));
  TPoint onSeparator = separator->GetBounds().CenterPoint();
  EXPECT_TRUE(bar->ShouldBeginDrag(onSeparator));

  // A press on the grip hands the drag to the harbour.
  bar->HandleMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onGrip.x, onGrip.y));
  EXPECT_EQ(static_cast<TDockable*>(bar), Harbor->GetDragDockable());
  EXPECT_EQ(PosTop, Harbor->GetDragFromLocation());
  TPoint screen = onGrip;
  bar->ClientToScreen(screen);
  Release(screen);
  EXPECT_EQ(PosTop, bar->GetLocation());
}

TEST_F(DockingTest, InFullDragModeTheBarMovesLiveAndChangesItsSlipOnTheWay) {
  Harbor->SetFullDragMode(true);
  TDockableControlBar* const bar = DockedBar(3, PosTop);
  TEdgeSlip* const topSlip = Harbor->GetEdgeSlip(PosTop);
  TRect const start = bar->GetWindowRect();
  TPoint grab(start.left + 3, start.top + 5);
  Harbor->OnBeginDrag(*bar, grab, PosTop, topSlip);

  // Over the client the bar floats at once and the drag goes on with its
  // floating slip.
  TRect const client = ClientRect();
  TPoint const middle((client.left + client.right) / 2, (client.top + client.bottom) / 2);
  DragThrough({middle});
  auto* const floating = dynamic_cast<TFloatingSlip*>(bar->GetParentO());
  ASSERT_NE(nullptr, floating);
  EXPECT_EQ(PosNone, bar->GetLocation());
  EXPECT_EQ(static_cast<TDockable*>(floating), Harbor->GetDragDockable());
  EXPECT_EQ(PosNone, Harbor->GetDragFromLocation());
  EXPECT_EQ(Harbor->GetHandle(), ::GetCapture());
  EXPECT_TRUE(::IsWindowVisible(floating->GetHandle()));

  // Further moves carry the slip along, keeping the grab.
  TPoint const before = floating->GetWindowRect().TopLeft();
  TPoint const further(middle.x + 30, middle.y + 20);
  DragThrough({further});
  EXPECT_EQ(before.ShiftedBy(30, 20), floating->GetWindowRect().TopLeft());
  EXPECT_EQ(floating, bar->GetParentO());

  // Back over the top slip it docks there again, still dragging.
  TPoint const onTop(start.left + 60, start.top + 5);
  DragThrough({onTop});
  EXPECT_EQ(PosTop, bar->GetLocation());
  EXPECT_EQ(topSlip, bar->GetParentO());
  EXPECT_EQ(static_cast<TDockable*>(bar), Harbor->GetDragDockable());
  Release(onTop);
  EXPECT_EQ(nullptr, Harbor->GetDragDockable());
  EXPECT_NE(Harbor->GetHandle(), ::GetCapture());
  EXPECT_EQ(PosTop, bar->GetLocation());
  EXPECT_EQ(TGadgetWindow::Horizontal, bar->GetDirection());
}

TEST_F(DockingTest, AGripDoubleClickFloatsAKnownBarAtItsRememberedRectangle) {
  TPlaces places;
  Harbor->SetDockingSetupManager(&places);
  TDockableControlBar* const known = NewBar(3);
  TDockableControlBar* const stranger = NewBar(2, 300);
  TPoint const origin(0, 0);
  Harbor->InsertDockable(*known, PosTop, &origin, true);
  Harbor->InsertDockable(*stranger, PosLeft, &origin, true);
  Pump();
  TSize const size = known->ComputeSize(PosNone, nullptr);
  places.Places[known].Desk = TRect(TPoint(220, 160), size);

  auto doubleClickGrip = [](TDockableControlBar& bar) {
    TPoint const grip = bar.FirstGadget()->GetBounds().CenterPoint();
    bar.HandleMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(grip.x, grip.y));
    Pump();
  };
  doubleClickGrip(*known);
  auto* const slip = dynamic_cast<TFloatingSlip*>(known->GetParentO());
  ASSERT_NE(nullptr, slip);
  EXPECT_EQ(PosNone, known->GetLocation());
  EXPECT_EQ(TPoint(220, 160), slip->GetWindowRect().TopLeft());
  EXPECT_EQ(TGadgetWindow::Rectangular, known->GetDirection());
  ASSERT_EQ(1u, places.Leaving.size());
  EXPECT_EQ(PosTop, places.Leaving[0]);

  // A bar the keeper does not know stays where it is.
  doubleClickGrip(*stranger);
  EXPECT_EQ(PosLeft, stranger->GetLocation());
  EXPECT_EQ(Harbor->GetEdgeSlip(PosLeft), stranger->GetParentO());
  Harbor->SetDockingSetupManager(nullptr);
}

TEST_F(DockingTest, ADoubleClickInAnEdgeSlipIsHandedToTheFrame) {
  TDockableControlBar* const bar = DockedBar(2, PosBottom);
  TEdgeSlip* const slip = Harbor->GetEdgeSlip(PosBottom);
  // The frame's owner answers the message; here the frame's procedure is
  // watched for it.
  static UINT seen = 0;
  seen = 0;
  WNDPROC const previous = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(
      Frame->GetHandle(), GWLP_WNDPROC,
      reinterpret_cast<LONG_PTR>(+[](HWND window, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == kEdgeSlipDoubleClickMessage) {
          seen = msg;
          return 0;
        }
        return ::CallWindowProcA(reinterpret_cast<WNDPROC>(::GetPropA(window, "TestPrevious")),
                                 window, msg, w, l);
      })));
  ::SetPropA(Frame->GetHandle(), "TestPrevious", reinterpret_cast<HANDLE>(previous));
  TRect const barRect = bar->GetWindowRect();
  TPoint beside(barRect.right + 20, barRect.top + 2);
  slip->ScreenToClient(beside);
  slip->HandleMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(beside.x, beside.y));
  ::SetWindowLongPtrA(Frame->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  ::RemovePropA(Frame->GetHandle(), "TestPrevious");
  EXPECT_EQ(kEdgeSlipDoubleClickMessage, seen);
}

// A dockable that takes widths in steps of 50 and is as tall as its rows:
// 600 pixels of content in rows of 20.
class TSteppedDockable : public TDockable {
public:
  TSize ComputeSize(EAbsolutePosition, TSize* hint) override {
    int width = 200;
    if (hint && hint->cx > 0) {
      width = std::max(50, static_cast<int>(hint->cx) / 50 * 50);
    } else if (hint && hint->cy > 0) {
      width = std::max(50, (600 / std::max(static_cast<int>(hint->cy) / 20, 1) + 49) / 50 * 50);
    }
    return TSize(width, (600 + width - 1) / width * 20);
  }
  void GetRect(TRect& rect) override { rect = TRect(0, 0, 0, 0); }
  void LayoutAt(EAbsolutePosition, TSize*) override {}
  bool ShouldBeginDrag(TPoint&) override { return false; }
  TWindow* GetWindow() override { return nullptr; }
  THarbor* GetHarbor() override { return nullptr; }
  bool IsFreelySizable() override { return false; }
};

TEST(FitSizingRectTest, TheRectangleSnapsAndKeepsTheSideOrCornerOppositeTheDrag) {
  struct Case {
    unsigned Side;
    TRect Expected;
  };
  // Dragged from (100, 100, 330, 200): widths snap down to 200 (rows of 60
  // high), heights of 100 take rows of 150 (80 high).
  Case const cases[] = {
      {WMSZ_LEFT, TRect(130, 120, 330, 180)},        // right side, vertical middle
      {WMSZ_RIGHT, TRect(100, 120, 300, 180)},       // left side, vertical middle
      {WMSZ_TOP, TRect(140, 120, 290, 200)},         // bottom side, horizontal middle
      {WMSZ_BOTTOM, TRect(140, 100, 290, 180)},      // top side, horizontal middle
      {WMSZ_TOPLEFT, TRect(130, 140, 330, 200)},     // right and bottom
      {WMSZ_TOPRIGHT, TRect(100, 140, 300, 200)},    // left and bottom
      {WMSZ_BOTTOMLEFT, TRect(130, 100, 330, 160)},  // right and top
      {WMSZ_BOTTOMRIGHT, TRect(100, 100, 300, 160)}, // left and top
  };
  TSteppedDockable dockable;
  for (Case const& c : cases) {
    TRect rect(100, 100, 330, 200);
    FitSizingRect(dockable, c.Side, rect);
    EXPECT_EQ(c.Expected, rect) << "side " << c.Side;
  }
}

TEST_F(DockingTest, SizingAFloatingBarByItsBorderTakesAWidthTheBarCanTake) {
  TDockableControlBar* const bar = NewBar(6);
  auto* const slip = dynamic_cast<TFloatingSlip*>(Harbor->InsertDockable(*bar, PosNone));
  ASSERT_NE(nullptr, slip);
  Pump();
  TRect const now = slip->GetWindowRect();
  // A person drags the left border 37 pixels further out.
  RECT sizing{now.left - 37, now.top, now.right, now.bottom};
  ::SendMessageA(slip->GetHandle(), WM_SIZING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&sizing));
  TSize hint(now.Width() + 37, 0);
  TSize const fitting = bar->ComputeSize(PosNone, &hint);
  EXPECT_EQ(now.right, sizing.right);
  EXPECT_EQ(fitting.cx, sizing.right - sizing.left);
  EXPECT_EQ(fitting.cy, sizing.bottom - sizing.top);
  EXPECT_EQ((now.top + now.bottom) / 2 - fitting.cy / 2, sizing.top);
}

TEST_F(DockingTest, ResizingTheButtonsOfEveryBarIsRemembered) {
  TPlaces places;
  Harbor->SetDockingSetupManager(&places);
  TDockableControlBar* const first = NewBar(2);
  TDockableControlBar* const second = NewBar(2, 300);
  TPoint const origin(0, 0);
  Harbor->InsertDockable(*first, PosTop, &origin, true);
  Harbor->InsertDockable(*second, PosNone);
  Pump();
  Harbor->ResizeToolbarButtons(4, true);
  EXPECT_EQ(4, places.Sizes[first]);
  EXPECT_EQ(4, places.Sizes[second]);
  auto* const button = dynamic_cast<TButtonGadget*>(second->NextGadget(*second->FirstGadget()));
  ASSERT_NE(nullptr, button);
  EXPECT_EQ(4, button->GetBorders().Left);
  EXPECT_EQ(4, button->GetBorders().Bottom);
  Harbor->SetDockingSetupManager(nullptr);
}

TEST_F(DockingTest, AHorizontalBarAnswersItsVerticalSizeForTheLeftEdge) {
  TDockableControlBar* const bar = DockedBar(4, PosTop);
  TSize const vertical = bar->ComputeSize(PosLeft, nullptr);
  TSize const horizontal = bar->ComputeSize(PosTop, nullptr);
  EXPECT_GT(vertical.cy, vertical.cx);
  EXPECT_GT(horizontal.cx, horizontal.cy);
  EXPECT_EQ(bar->GetWindowRect().Size(), horizontal);
  // Floating without a row width: one gadget a row. With the height of one
  // row as the hint the search widens the rows until they fit it.
  TSize const tall = bar->ComputeSize(PosNone, nullptr);
  TSize wide(1000, 0);
  TSize const oneRow = bar->ComputeSize(PosNone, &wide);
  ASSERT_LT(oneRow.cy, tall.cy);
  TSize hint(0, oneRow.cy);
  TSize const fitted = bar->ComputeSize(PosNone, &hint);
  EXPECT_LE(fitted.cy, hint.cy);
  EXPECT_GT(fitted.cx, tall.cx);
  // Asking changes nothing.
  EXPECT_EQ(TGadgetWindow::Horizontal, bar->GetDirection());
  EXPECT_EQ(bar->GetWindowRect().Size(), horizontal);
}

} // namespace

TEST_F(DockingTest, ABarDraggedOffAnEdgeFloatsInTheShapeItHadThere) {
  struct Case {
    EAbsolutePosition Edge;
    bool Row;
  };
  for (Case const c : {Case{PosTop, true}, Case{PosLeft, false}}) {
    SCOPED_TRACE(c.Edge);
    TDockableControlBar* const bar = DockedBar(6, c.Edge);
    TPoint const grip = bar->FirstGadget()->GetBounds().CenterPoint();
    bar->HandleMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grip.x, grip.y));
    ASSERT_EQ(static_cast<TDockable*>(bar), Harbor->GetDragDockable());
    TRect const client = ClientRect();
    TPoint const middle((client.left + client.right) / 2, (client.top + client.bottom) / 2);
    DragThrough({middle});
    Release(middle);
    ASSERT_EQ(PosNone, bar->GetLocation());
    TRect const floating = bar->GetWindowRect();
    if (c.Row) {
      EXPECT_GT(floating.Width(), 3 * floating.Height());
    } else {
      EXPECT_GT(floating.Height(), 3 * floating.Width());
    }
    delete bar->GetParentO();
    Pump();
  }
}
