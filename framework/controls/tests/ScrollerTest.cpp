/*
 * Checks how a scroller turns a window's size, its bar messages, the cursor and paints into a
 * position counted in units. The tests that need a real window hand it a scroller before Create,
 * so that creation can set up the bars from it. Positions then move through ScrollTo, bar messages
 * or AutoScroll, and EndView, at the end of painting, brings the bar into line. The window owns
 * its scroller, so the tests leave deletion to it, apart from the one on ownership.
 */
#include "framework/base/CallbackGuard.h"
#include "framework/controls/TScroller.h"
#include "framework/graphics/TDC.h"
#include "framework/window/TWindow.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// A borderless popup: its client area is exactly its size.
class TScrolled : public TWindow {
public:
  TScrolled(int width, int height, std::uint32_t bars = 0) : TWindow(nullptr, "scrolled") {
    // A horizontal bar takes height from the client and leaves the width alone, so tests with
    // WS_HSCROLL can still rely on the width they gave.
    GetAttr().Style = WS_POPUP | WS_VISIBLE | bars;
    GetAttr().X = 40;
    GetAttr().Y = 40;
    GetAttr().W = width;
    GetAttr().H = height;
  }
};

class TScrollerTest : public ::testing::Test {
protected:
  // Runs even when a failed ASSERT has left the test body early, so the next test starts from a
  // restored application.
  void TearDown() override {
    UvelleTest::RestoreApp();
    EXPECT_FALSE(HasPendingException());
  }
};

TEST_F(TScrollerTest, APageIsTheUnitsThatFitLessOneAndAtLeastOne) {
  struct TCase {
    int ClientWidth;
    long Page;
  };
  // The expected pages fit (width + 1) / 10 - 1, raised to at least 1: 100 gives 9, 109 gives 110
  // / 10 - 1 = 10, and 10 gives 0, which becomes 1.
  for (TCase const& c : {TCase{100, 9}, TCase{10, 1}, TCase{109, 10}}) {
    TScrolled window(c.ClientWidth, 50);
    auto* scroller = new TScroller(&window, 10, 10, 100, 100);
    window.SetScroller(scroller);
    ASSERT_TRUE(window.Create());
    scroller->SetPageSize();
    EXPECT_EQ(c.Page, scroller->PageX) << c.ClientWidth;
    EXPECT_EQ(4, scroller->PageY);
  }
}

// The bar's page is the client's share of the total units in the range's
// scale, or one unit when the client shows everything.
TEST_F(TScrollerTest, TheBarsPageIsTheClientsShareOfTheTotal) {
  TScrolled window(100, 50, WS_HSCROLL);
  auto* scroller = new TScroller(&window, 10, 10, 400, 0);
  window.SetScroller(scroller);
  ASSERT_TRUE(window.Create());
  scroller->SetTotalRangeOfUnits(500, 0);
  scroller->SetPageSize();
  EXPECT_EQ(80, window.GetScrollPage(SB_HORZ)); // 100 x 400 / 500
  // The total is now less than the client. A plain share would be 100 x 400 / 80 = 500, more than
  // the range of 400, so the page falls back to one unit of 10.
  scroller->SetTotalRangeOfUnits(80, 0);
  scroller->SetPageSize();
  EXPECT_EQ(10, window.GetScrollPage(SB_HORZ));
}

// Records the origin and the area that painting gets.
class TScrolledProbe : public TScrolled {
public:
  TScrolledProbe() : TScrolled(100, 100, WS_VSCROLL) {}
  // Copies the values out, because the device context and the area belong to the caller's paint.
  void Paint(TDC& dc, bool, TRect& area, TPrintHelper const*) override {
    ++Paints;
    POINT origin{};
    GetViewportOrgEx(dc.GetHDC(), &origin);
    Origin = origin;
    Area = area;
  }
  int Paints = 0;
  TPoint Origin;
  TRect Area;
};

TEST_F(TScrollerTest, PaintingDrawsInLogicalCoordinatesAndTheBarShowsThePosition) {
  TScrolledProbe window;
  auto* scroller = new TScroller(&window, 10, 10, 0, 40);
  window.SetScroller(scroller);
  ASSERT_TRUE(window.Create());
  // Gets the first paint out of the way, so that it does not mix with the scroll.
  UpdateWindow(window.GetHandle());
  scroller->ScrollTo(0, 5); // scrolls the pixels and paints what came in
  RECT client{};
  GetClientRect(window.GetHandle(), &client);
  // Invalidating everything makes the next area the full client and not just the strip that
  // scrolling exposed.
  InvalidateRect(window.GetHandle(), nullptr, FALSE);
  window.Paints = 0;
  UpdateWindow(window.GetHandle());
  ASSERT_EQ(1, window.Paints);
  // Five units of 10 pixels shift the origin by -50, so the client shows logical rows from 50 to
  // its height plus 50.
  EXPECT_EQ(TPoint(0, -50), window.Origin);
  EXPECT_EQ(TRect(0, 50, client.right, client.bottom + 50), window.Area);
  EXPECT_EQ(5, GetScrollPos(window.GetHandle(), SB_VERT));
}

TEST_F(TScrollerTest, ScrollToClampsToTheRangeAndSetsTheBarsAtTheEndOfPainting) {
  TScrolled window(100, 100, WS_HSCROLL | WS_VSCROLL);
  auto* scroller = new TScroller(&window, 1, 1, 50, 40);
  window.SetScroller(scroller);
  ASSERT_TRUE(window.Create());
  int low = -1;
  int high = -1;
  GetScrollRange(window.GetHandle(), SB_VERT, &low, &high);
  EXPECT_EQ(0, low);
  EXPECT_EQ(40, high); // set up with the window

  scroller->ScrollTo(-5, 1000);
  EXPECT_EQ(0, scroller->PositionX);
  EXPECT_EQ(40, scroller->PositionY);
  scroller->EndView();
  EXPECT_EQ(40, GetScrollPos(window.GetHandle(), SB_VERT));

  // A range beyond the bar: the bar shows the scaled position.
  scroller->SetRange(100000, 40);
  // The new range reaches the bar without an EndView, its upper end held at 32767.
  GetScrollRange(window.GetHandle(), SB_HORZ, &low, &high);
  EXPECT_EQ(32767, high);
  scroller->ScrollTo(50000, 0);
  scroller->EndView();
  EXPECT_EQ(16383, GetScrollPos(window.GetHandle(), SB_HORZ));
}

// Products of a position and 32767 pass the 32-bit range from about 65,000
// units on; the scaling must not wrap there.
TEST_F(TScrollerTest, ThumbScalingHoldsBeyondTheThirtyTwoBitProduct) {
  struct TCase {
    long Range;
    long Position;
    int BarValue;
  };
  // The value is position x 32767 / range with the fraction dropped: 90000 of 100000 gives
  // 29490.3, so 29490. The range of 1000 is scaled too, although it would fit the bar unscaled.
  for (TCase const& c :
       {TCase{100000, 50000, 16383}, TCase{100000, 90000, 29490}, TCase{100000, 100000, 32767},
        TCase{LONG_MAX, LONG_MAX - 1, 32766}, TCase{1000, 500, 16383}}) {
    TScroller scroller(nullptr, 1, 1, c.Range, c.Range);
    EXPECT_EQ(c.BarValue, scroller.XScrollValue(c.Position)) << c.Position;
    EXPECT_EQ(c.BarValue, scroller.YScrollValue(c.Position)) << c.Position;
  }
  // The way back must reach the last unit exactly at 32767. In between the fraction is dropped
  // again: 16384 x 3000000 / 32767 = 1500045.8 gives 1500045.
  TScroller scroller(nullptr, 1, 1, 100000, 3000000);
  EXPECT_EQ(100000, scroller.XRangeValue(32767));
  EXPECT_EQ(3000000, scroller.YRangeValue(32767));
  EXPECT_EQ(1500045, scroller.YRangeValue(16384));
}

TEST_F(TScrollerTest, TheWindowsOwnBarMessagesMoveTheScroller) {
  TScrolled window(100, 100, WS_HSCROLL);
  auto* scroller = new TScroller(&window, 1, 1, 100000, 0);
  window.SetScroller(scroller);
  ASSERT_TRUE(window.Create());
  HWND const handle = window.GetHandle();

  // With TrackThumb off, dragging moves the thumb alone, and the position waits for
  // SB_THUMBPOSITION.
  scroller->TrackThumb = false;
  SendMessageA(handle, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 300), 0);
  EXPECT_EQ(0, scroller->PositionX); // only the bar's thumb follows
  EXPECT_EQ(300, GetScrollPos(handle, SB_HORZ));

  SendMessageA(handle, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 32767), 0);
  EXPECT_EQ(100000, scroller->PositionX);
  SendMessageA(handle, WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), 0);
  EXPECT_EQ(99999, scroller->PositionX);
  SendMessageA(handle, WM_HSCROLL, MAKEWPARAM(SB_LEFT, 0), 0);
  EXPECT_EQ(0, scroller->PositionX);
  EXPECT_FALSE(HasPendingException());
}

TEST_F(TScrollerTest, AutoScrollStepsALineNearTheEdgeAndAPageAtMost) {
  TScrolled window(100, 100);
  window.GetAttr().Y = 300; // room above for the cursor on the screen
  auto* scroller = new TScroller(&window, 1, 1, 1000, 1000);
  window.SetScroller(scroller);
  ASSERT_TRUE(window.Create());
  scroller->SetPageSize();
  scroller->LineY = 10;
  scroller->ScrollTo(0, 500);
  POINT origin{0, 0};
  ClientToScreen(window.GetHandle(), &origin);
  struct TCase {
    int CursorY;
    long Position;
  };
  // 5 above: one line; 200 above: 20 lines, cut to the page of 100; 25
  // below: two lines.
  for (TCase const& c : {TCase{-5, 490}, TCase{-200, 390}, TCase{50, 390}, TCase{125, 410}}) {
    // The cases run on from one another, starting at 500. The cursor at 50 is inside the client
    // and leaves 390 as it was.
    UvelleTest::MoveCursor(origin.x + 50, origin.y + c.CursorY);
    scroller->AutoScroll();
    EXPECT_EQ(c.Position, scroller->PositionY) << c.CursorY;
  }
  // The same cursor place that gave one line above must now move nothing.
  scroller->AutoMode = false;
  UvelleTest::MoveCursor(origin.x + 50, origin.y - 5);
  scroller->AutoScroll();
  EXPECT_EQ(410, scroller->PositionY);
}

TEST_F(TScrollerTest, AWindowScrollerStopsHalfAClientPastTheRangeAndReportsGestures) {
  TScrolled window(300, 100, WS_HSCROLL);
  auto* scroller = new WindowScroller(&window, 1000, 0);
  window.SetScroller(scroller);
  ASSERT_TRUE(window.Create());
  struct TCounts {
    int Begun = 0;
    int Ended = 0;
  } counts;
  scroller->SetProc([](void* data) { ++static_cast<TCounts*>(data)->Begun; },
                    [](void* data) { ++static_cast<TCounts*>(data)->Ended; }, &counts);

  // The limit is 1000 - 300 / 2 = 850, where the client shows 850 to 1150.
  scroller->ScrollTo(5000, 0);
  EXPECT_EQ(850, scroller->PositionX);

  HWND const handle = window.GetHandle();
  // Both moves belong to one gesture: the first begins it, the second finds it running, and
  // SB_ENDSCROLL closes it.
  SendMessageA(handle, WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), 0);
  SendMessageA(handle, WM_HSCROLL, MAKEWPARAM(SB_PAGELEFT, 0), 0);
  EXPECT_TRUE(scroller->IsScrolling());
  EXPECT_EQ(1, counts.Begun);
  SendMessageA(handle, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
  EXPECT_FALSE(scroller->IsScrolling());
  EXPECT_EQ(1, counts.Ended);
  EXPECT_EQ(850 - 1 - scroller->PageX, scroller->PositionX);
  SendMessageA(handle, WM_HSCROLL, MAKEWPARAM(SB_LEFT, 0), 0);
  EXPECT_EQ(1, counts.Begun); // the ends of the range start no gesture
  EXPECT_EQ(0, scroller->PositionX);
}

TEST_F(TScrollerTest, TheWindowOwnsItsScroller) {
  TScrolled window(100, 100);
  auto* first = new TScroller(&window, 1, 1, 10, 10);
  window.SetScroller(first);
  auto* second = new TScroller(&window, 1, 1, 10, 10);
  window.SetScroller(second); // deletes the first
  EXPECT_EQ(second, window.GetScroller());
  // Deleting the scroller must also clear the window's pointer, or the window would later delete
  // it a second time.
  delete second;
  EXPECT_EQ(nullptr, window.GetScroller());
}

} // namespace
