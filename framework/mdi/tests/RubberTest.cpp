/*
 * Checks the band classes Rubber and RubberHandle against a real window on the desktop. The
 * fixture creates a white popup window at screen (100, 100), so client points given to Start and
 * Track can be compared with the screen rectangle that GetRect returns. Some tests compare that
 * rectangle, others read pixels back from the screen and so need the window to be visible and
 * uncovered. TBandWindow records the button release that a band forwards to it.
 */
#include "framework/mdi/Rubber.h"
#include "framework/base/CallbackGuard.h"
#include "framework/graphics/TDC.h"
#include "framework/window/TWindow.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Empties the message queue without waiting, so pending messages are handled before a test goes
// on.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// A white top-level window that notes the releases it is handed.
class TBandWindow : public TWindow {
public:
  TBandWindow() : TWindow(nullptr, "band") {
    // A popup without border or caption has its client origin at the window's corner, so client
    // (20, 20) is screen (120, 120).
    Attr.Style = WS_POPUP | WS_VISIBLE;
    Attr.X = 100;
    Attr.Y = 100;
    Attr.W = 300;
    Attr.H = 200;
  }
  void EvLButtonUp(unsigned modKeys, TPoint& point) {
    ++Releases;
    LastKeys = modKeys;
    LastPoint = point;
  }
  // The pixel tests rely on white: inverting it gives black, the colour they count. Returning true
  // tells Windows that the background is already erased.
  bool EvEraseBkgnd(HDC dc) {
    RECT rect{};
    ::GetClientRect(Handle, &rect);
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return true;
  }
  int Releases = 0;
  unsigned LastKeys = 0;
  TPoint LastPoint{0, 0};
  DECLARE_RESPONSE_TABLE(TBandWindow);
};

DEFINE_RESPONSE_TABLE1(TBandWindow, TWindow)
EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT),
    EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd, B_WPARAM), END_RESPONSE_TABLE;

// Reads the desktop's DC in screen coordinates, so it sees what is displayed, whoever drew it.
COLORREF ScreenPixel(int x, int y) {
  TDesktopDC dc;
  return GetPixel(dc.GetHDC(), x, y);
}

class RubberTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Window.Create());
    // Forces the first paint now, so the window is white before a test samples it.
    UpdateWindow(Window.GetHandle());
    Pump();
  }
  void TearDown() override {
    // Handlers still waiting in the queue run before the check, so an exception they leave pending
    // is noticed too.
    Pump();
    EXPECT_FALSE(HasPendingException());
  }
  TBandWindow Window;
};

TEST_F(RubberTest, AHeightHeldBandSpansTheBoundsFromAnchorToPointer) {
  Rubber band(Window, Rubber::FullHeight);
  TRect const bounds = Window.GetWindowRect();
  EXPECT_TRUE(band.IsHidden());
  TPoint anchor(100, 50);
  band.Start(anchor, nullptr);
  EXPECT_FALSE(band.IsHidden());
  EXPECT_EQ(Window.GetHandle(), GetCapture());
  TPoint to(140, 60);
  // The heights 50 and 60 have no effect: top and bottom come from the window's rectangle, the
  // bounds in use when none are given.
  band.Track(MK_LBUTTON, to);
  EXPECT_EQ(TRect(bounds.left + 100, bounds.top, bounds.left + 140, bounds.bottom), band.GetRect());
  band.Stop();
  EXPECT_TRUE(band.IsHidden());
}

TEST_F(RubberTest, TheBandStaysInsideItsBoundsAndIsNormalized) {
  Rubber band(Window, 0);
  TRect bounds(150, 150, 250, 220);
  TPoint anchor(100, 100); // screen (200, 200)
  band.Start(anchor, &bounds);
  TPoint back(-50, -80); // up and left, beyond the bounds
  // Client (-50, -80) is screen (50, 20), held at (150, 150); the anchor then becomes the lower
  // right corner.
  band.Track(MK_LBUTTON, back);
  EXPECT_EQ(TRect(150, 150, 200, 200), band.GetRect());
  TPoint onAnchor(100, 100);
  band.Track(MK_LBUTTON, onAnchor);
  EXPECT_EQ(TRect(200, 200, 200, 200), band.GetRect());
  // A start outside the bounds is clamped, even to an inverted rectangle.
  band.Stop();
  TPoint outside(300, 10); // screen (400, 110)
  band.Start(outside, &bounds);
  // The edges are limited one by one: left stays 400, top rises from 110 to 150, right is cut to
  // 250 and bottom stays 111.
  EXPECT_EQ(TRect(400, 150, 250, 111), band.GetRect());
  band.Stop();
}

TEST_F(RubberTest, ContainsExcludesTheRightAndBottomEdges) {
  Rubber band(Window, 0);
  TRect bounds(0, 0, 1000, 1000);
  TPoint anchor(0, 0);
  band.Start(anchor, &bounds);
  TPoint to(50, 40);
  band.Track(MK_LBUTTON, to);
  // Contains is asked in screen coordinates, since the corners come from GetRect: here (100, 100,
  // 150, 140).
  TRect const rect = band.GetRect();
  TPoint inside(rect.left, rect.top);
  TPoint right(rect.right, rect.top);
  TPoint bottom(rect.left, rect.bottom);
  TRect whole = rect;
  EXPECT_TRUE(band.Contains(inside));
  EXPECT_FALSE(band.Contains(right));
  EXPECT_FALSE(band.Contains(bottom));
  EXPECT_TRUE(band.Contains(whole));
}

TEST_F(RubberTest, ATrackWithoutTheLeftButtonIsARelease) {
  Rubber band(Window, 0);
  TPoint anchor(10, 10);
  band.Start(anchor, nullptr);
  TRect const before = band.GetRect();
  TPoint to(80, 70);
  // Without MK_LBUTTON in the keys, the window receives the release with the same keys and client
  // point, and the band's rectangle stays as it was.
  band.Track(MK_SHIFT, to);
  EXPECT_EQ(1, Window.Releases);
  EXPECT_EQ(static_cast<unsigned>(MK_SHIFT), Window.LastKeys);
  EXPECT_EQ(TPoint(80, 70), Window.LastPoint);
  EXPECT_EQ(before, band.GetRect());
}

TEST_F(RubberTest, TheBandIsDrawnOnTheScreenAndErasedAgain) {
  TRect const frame = Window.GetWindowRect();
  // The band's left edge, inside the white window: the dotted line inverts
  // some of its pixels and leaves the band's inside alone.
  int const x = frame.left + 20;
  auto blackOnEdge = [&] {
    int count = 0;
    // Rows 30 to 139 lie within the band's height of 20 to 150, so the samples miss its corners.
    for (int y = frame.top + 30; y < frame.top + 140; ++y) {
      count += ScreenPixel(x, y) == RGB(0, 0, 0) ? 1 : 0;
    }
    return count;
  };
  ASSERT_EQ(0, blackOnEdge());
  ASSERT_EQ(RGB(255, 255, 255), ScreenPixel(frame.left + 100, frame.top + 60));
  {
    // The band leaves scope without a Stop, so its destructor has to erase the line and give up
    // the mouse capture.
    Rubber band(Window, 0);
    TPoint anchor(20, 20);
    band.Start(anchor, nullptr);
    TPoint to(200, 150);
    band.Track(MK_LBUTTON, to);
    EXPECT_GT(blackOnEdge(), 20) << "inverted under the band's edge";
    EXPECT_EQ(RGB(255, 255, 255), ScreenPixel(frame.left + 100, frame.top + 60));
  }
  EXPECT_EQ(0, blackOnEdge());
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(RubberTest, AHandleBandErasesItsGripsOnDestruction) {
  TRect const frame = Window.GetWindowRect();
  // This pixel is one inside the band's corner at (20, 20), where the top-left grip is painted.
  COLORREF const before = ScreenPixel(frame.left + 21, frame.top + 21);
  {
    RubberHandle band(Window, 0, UIHandle::Grips, 6);
    TPoint anchor(20, 20);
    band.Start(anchor, nullptr);
    TPoint to(200, 150);
    band.Track(MK_LBUTTON, to);
    EXPECT_NE(before, ScreenPixel(frame.left + 21, frame.top + 21)) << "top-left grip";
  }
  EXPECT_EQ(before, ScreenPixel(frame.left + 21, frame.top + 21));
}

} // namespace
