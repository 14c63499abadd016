/*
 * Checks that a layout window turns its children's constraints into the expected rectangles, both
 * when created and after a size change. The tests build a small window tree, give the children
 * metrics, and then either create the top window and read real screen positions, or call Layout()
 * with no window created and read the attributes. Edges count inclusively in the arithmetic: a
 * window at 30 with height 20 has its bottom at 49, and a window placed after it starts one pixel
 * further plus the margin. The last tests cover folding, constraints that cannot be resolved and
 * the removal of a sibling that others refer to.
 */
#include "framework/base/CallbackGuard.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TLayoutWindow.h"
#include "framework/window/TWindow.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

class TLayoutWindowTest : public ::testing::Test {
protected:
  // Fails a test that leaves an exception pending even when its own expectations passed.
  void TearDown() override {
    UvelleTest::RestoreApp();
    EXPECT_FALSE(HasPendingException());
  }
};

// Fills in the attributes a later Create() works from, so it must come before that call.
void SetCreation(TWindow& window, std::uint32_t style, int x, int y, int w, int h) {
  TWindow::TAttr& attr = window.GetAttr();
  attr.Style = style;
  attr.X = x;
  attr.Y = y;
  attr.W = w;
  attr.H = h;
}

// A borderless child layout window of the given width in a popup, with one
// child created at (30, 40) 60 × 25.
struct TScene {
  // Members are initialised in declaration order, and each child names its parent here, so Top
  // must stay declared before Layout, and Layout before Child and Other. No window exists until a
  // test calls Top.Create(), which leaves room to set the metrics first.
  explicit TScene(int width)
      : Top(nullptr, "top"), Layout(new TLayoutWindow(&Top, "layout")),
        Child(new TWindow(Layout, "child")), Other(new TWindow(Layout, "other")) {
    SetCreation(Top, WS_POPUP | WS_VISIBLE, 20, 20, 640, 400);
    SetCreation(*Layout, WS_CHILD | WS_VISIBLE, 0, 0, width, 200);
    SetCreation(*Child, WS_CHILD | WS_VISIBLE, 30, 40, 60, 25);
    SetCreation(*Other, WS_CHILD | WS_VISIBLE, 5, 6, 70, 20);
  }
  // The child's rectangle in the layout window's client coordinates, right
  // and bottom exclusive.
  RECT Placed(TWindow& window) const {
    RECT rect{};
    GetWindowRect(window.GetHandle(), &rect);
    // The rectangle arrives in screen coordinates; the count of 2 converts it as its two corner
    // points.
    MapWindowPoints(nullptr, Layout->GetHandle(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  TWindow Top;
  TLayoutWindow* Layout;
  TWindow* Child;
  TWindow* Other;
};

// Measures the font at run time, as its height may differ between systems. The old font goes back
// into the screen's device context before that is released.
int SystemFontHeight() {
  HDC const dc = GetDC(nullptr);
  HGDIOBJ const old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return metrics.tmHeight;
}

TEST_F(TLayoutWindowTest, ChildrenLandWhereTheirConstraintsSay) {
  int const font = SystemFontHeight();
  struct TCase {
    char const* Name;
    int LayoutWidth;
    // Takes the sibling as an argument because the table is built before any scene exists.
    std::function<void(TLayoutMetrics&, TWindow& other)> Constrain;
    RECT Expected;
  };
  TCase const cases[] = {
      {"offsets from the parent, absolute width, as-is height",
       300,
       [](TLayoutMetrics& m, TWindow&) {
         // Left 10 and width 100 give an exclusive right of 110; the height stays the 25 the child
         // was created with, so top 5 gives bottom 30.
         m.X.Set(EdgeLeft, RelSameAs, nullptr, EdgeLeft, 10);
         m.Y.Set(EdgeTop, RelSameAs, nullptr, EdgeTop, 5);
         m.Width.Absolute(EdgeWidth, 100);
       },
       {10, 5, 110, 30}},
      // right = left + 0.5 × 301 - 1 = left + 149.5, shifted down.
      {"half of an odd width",
       301,
       [](TLayoutMetrics& m, TWindow&) {
         m.Width.Set(EdgeWidth, RelPercentOf, nullptr, EdgeWidth, 50);
       },
       {30, 40, 180, 65}},
      {"centred with an absolute width",
       300,
       [](TLayoutMetrics& m, TWindow&) {
         // (300 - 100) / 2 = 100 on the left.
         m.X.Set(EdgeCenter, RelSameAs, nullptr, EdgeCenter, 0);
         m.Width.Absolute(EdgeWidth, 100);
       },
       {100, 40, 200, 65}},
      {"below a sibling with a margin, right aligned to the parent",
       300,
       [](TLayoutMetrics& m, TWindow& other) {
         // The sibling spans 6 to 25 inclusive, so the top is 25 + 1 + 2 = 28. The parent's last
         // column is 299, and 299 - 4 = 295 is the child's last column, 296 when exclusive. The
         // left edge is unconstrained and stays at 30.
         m.Y.Set(EdgeTop, RelAfter, &other, EdgeBottom, 2);
         m.Width.Set(EdgeRight, RelSameAs, nullptr, EdgeRight, -4);
       },
       {30, 28, 296, 53}},
      {"eight layout units are one font height",
       300,
       [](TLayoutMetrics& m, TWindow&) {
         m.SetMeasurementUnits(kLayoutUnits);
         m.X.Absolute(EdgeLeft, 8);
         m.Y.Absolute(EdgeTop, 16);
       },
       {font, 2 * font, font + 60, 2 * font + 25}},
  };
  for (TCase const& c : cases) {
    TScene scene(c.LayoutWidth);
    TLayoutMetrics metrics(kLayoutPixels);
    c.Constrain(metrics, *scene.Other);
    scene.Layout->SetChildLayoutMetrics(*scene.Child, metrics);
    // The sibling keeps its created place but still needs metrics: a constraint that names a
    // window without them makes the layout raise an error.
    TLayoutMetrics asIs(kLayoutPixels);
    scene.Layout->SetChildLayoutMetrics(*scene.Other, asIs);
    ASSERT_TRUE(scene.Top.Create());
    RECT const placed = scene.Placed(*scene.Child);
    EXPECT_EQ(c.Expected.left, placed.left) << c.Name;
    EXPECT_EQ(c.Expected.top, placed.top) << c.Name;
    EXPECT_EQ(c.Expected.right, placed.right) << c.Name;
    EXPECT_EQ(c.Expected.bottom, placed.bottom) << c.Name;
  }
}

TEST_F(TLayoutWindowTest, ASizeChangeMovesTheChildrenAgain) {
  TScene scene(300);
  TLayoutMetrics metrics(kLayoutPixels);
  metrics.X.Set(EdgeCenter, RelSameAs, nullptr, EdgeCenter, 0);
  metrics.Width.Absolute(EdgeWidth, 100);
  scene.Layout->SetChildLayoutMetrics(*scene.Child, metrics);
  TLayoutMetrics half(kLayoutPixels);
  half.Width.Set(EdgeWidth, RelPercentOf, nullptr, EdgeWidth, 50);
  scene.Layout->SetChildLayoutMetrics(*scene.Other, half);
  ASSERT_TRUE(scene.Top.Create());
  EXPECT_EQ(100, scene.Placed(*scene.Child).left);

  // Resizes the window itself without calling Layout(), so the children have to follow from the
  // size change alone. The centred child moves from (300 - 100) / 2 = 100 to (500 - 100) / 2 =
  // 200, and the other becomes 250 wide.
  SetWindowPos(scene.Layout->GetHandle(), nullptr, 0, 0, 500, 200, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(200, scene.Placed(*scene.Child).left);
  RECT const other = scene.Placed(*scene.Other);
  EXPECT_EQ(250, other.right - other.left);
  EXPECT_FALSE(HasPendingException());
}

// Drags with the left button from one screen point to another. The press
// starts the system's sizing loop, which runs the messages itself: the rest
// of the drag comes from another hand meanwhile.
void DragThroughTheQueue(POINT from, POINT to) {
  UvelleTest::MoveMouseTo(from);
  int const sw = GetSystemMetrics(SM_CXSCREEN) - 1;
  int const sh = GetSystemMetrics(SM_CYSCREEN) - 1;
  auto send = [sw, sh](POINT at, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute mouse input runs from 0 to 65535 across the primary screen, whatever its
    // resolution.
    input.mi.dx = at.x * 65535 / sw;
    input.mi.dy = at.y * 65535 / sh;
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
  };
  // Captures send by reference, so the thread must be joined before this function returns. Its
  // steps take about 500 ms, which the 900 ms of pumping below has to outlast.
  std::thread hand([&send, from, to] {
    Sleep(300);
    send(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}, 0);
    Sleep(100);
    send(to, 0);
    Sleep(100);
    send(to, MOUSEEVENTF_LEFTUP);
  });
  send(from, MOUSEEVENTF_LEFTDOWN);
  UvelleTest::PumpFor(900);
  hand.join();
}

// A folded child stays folded when the frame is sized by a person; its
// constraints still place it.
TEST_F(TLayoutWindowTest, SizingTheFrameLeavesAFoldedChildFolded) {
  auto* const layout = new TLayoutWindow(nullptr, "layout");
  TFrameWindow frame(nullptr, "frame", layout);
  SetCreation(frame, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300);
  auto* const child = new TWindow(layout, "captioned");
  SetCreation(*child, WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_BORDER, 10, 10, 150, 120);
  child->SetCanBeFold();
  TLayoutMetrics metrics(kLayoutPixels);
  metrics.X.Set(EdgeLeft, RelSameAs, nullptr, EdgeLeft, 10);
  metrics.Y.Set(EdgeTop, RelSameAs, nullptr, EdgeTop, 10);
  metrics.Width.Set(EdgeWidth, RelPercentOf, nullptr, EdgeWidth, 50);
  metrics.Height.Set(EdgeHeight, RelPercentOf, nullptr, EdgeHeight, 50);
  layout->SetChildLayoutMetrics(*child, metrics);
  ASSERT_TRUE(frame.Create());
  SetForegroundWindow(frame.GetHandle());
  UvelleTest::PumpFor(50);
  // Taken before folding, as the baseline for the width after the drag.
  int const unfoldedWidth = child->GetWindowRect().Width();
  child->Fold();
  ASSERT_TRUE(child->IsFolded());
  int const folded = child->GetWindowRect().Height();

  RECT const outer = frame.GetWindowRect();
  // Grabs the sizing corner 2 pixels inside the frame and pulls it 80 right and 60 down: the width
  // goes from 400 to 480, and the child's half share grows by 40. Its height is also set to half
  // the client's, yet must stay at the folded value.
  DragThroughTheQueue(POINT{outer.right - 2, outer.bottom - 2},
                      POINT{outer.right + 78, outer.bottom + 58});
  ASSERT_EQ(frame.GetWindowRect().Width(), 480) << "the frame was sized";
  EXPECT_TRUE(child->IsFolded());
  EXPECT_EQ(child->GetWindowRect().Height(), folded);
  EXPECT_EQ(child->GetWindowRect().Width(), unfoldedWidth + 40) << "half the client's width";
  frame.Destroy();
}

TEST_F(TLayoutWindowTest, ConstraintsThatCannotBeOrderedOrNameAStrangerRaise) {
  TWindow top(nullptr, "top");
  TLayoutWindow layout(&top, "layout");
  auto* first = new TWindow(&layout, "first");
  auto* second = new TWindow(&layout, "second");
  TWindow stranger(nullptr, "stranger");

  // Each child's right edge waits for the other's, so neither can be computed first.
  TLayoutMetrics a(kLayoutPixels);
  a.Width.Set(EdgeRight, RelSameAs, second, EdgeRight);
  TLayoutMetrics b(kLayoutPixels);
  b.Width.Set(EdgeRight, RelSameAs, first, EdgeRight);
  layout.SetChildLayoutMetrics(*first, a);
  layout.SetChildLayoutMetrics(*second, b);
  try {
    layout.Layout();
    ADD_FAILURE() << "a cycle was laid out";
  } catch (TXWindow const& error) {
    EXPECT_EQ(32741u, error.GetErrorCode());
  }

  // Breaks the cycle: first still follows second, but second now follows a window that has no
  // metrics in this layout, which has its own error code.
  b.Width.Set(EdgeRight, RelSameAs, &stranger, EdgeRight);
  layout.SetChildLayoutMetrics(*second, b);
  try {
    layout.Layout();
    ADD_FAILURE() << "a window without metrics was used";
  } catch (TXWindow const& error) {
    EXPECT_EQ(32740u, error.GetErrorCode());
  }
}

TEST_F(TLayoutWindowTest, RemovingASiblingHandsItsPlaceToThoseThatFollowedIt) {
  TWindow top(nullptr, "top");
  TLayoutWindow layout(&top, "layout");
  layout.GetAttr().Style = WS_CHILD;
  auto* upper = new TWindow(&layout, "upper");
  auto* lower = new TWindow(&layout, "lower");
  SetCreation(*upper, WS_CHILD, 0, 0, 50, 20);
  SetCreation(*lower, WS_CHILD, 0, 0, 50, 20);
  TLayoutMetrics above(kLayoutPixels);
  above.Y.Set(EdgeTop, RelSameAs, nullptr, EdgeTop, 30);
  TLayoutMetrics below(kLayoutPixels);
  below.Y.Set(EdgeTop, RelAfter, upper, EdgeBottom, 4);
  layout.SetChildLayoutMetrics(*upper, above);
  layout.SetChildLayoutMetrics(*lower, below);
  layout.Layout();
  EXPECT_EQ(54, lower->GetAttr().Y); // bottom 30 + 19, then 1 + 4

  delete upper; // leaves the children, and with them the constraints
  TLayoutMetrics now;
  ASSERT_TRUE(layout.GetChildLayoutMetrics(*lower, now));
  // A null window stands for the parent, so lower now hangs from the parent's top edge. The
  // relation and the margin of 4 survive, which is why the next layout gives 0 + 1 + 4 = 5.
  EXPECT_EQ(nullptr, now.Y.RelWin);
  EXPECT_EQ(EdgeTop, now.Y.OtherEdge);
  layout.Layout();
  EXPECT_EQ(5, lower->GetAttr().Y); // the parent's top + 1 + 4
  // Removing metrics that were never set reports false instead of raising.
  EXPECT_FALSE(layout.RemoveChildLayoutMetrics(top));
}

} // namespace
