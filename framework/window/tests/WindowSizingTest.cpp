/*
 * Checks how child controls follow a parent whose client area changes size, as directed by short
 * text tags. The first two tests drive TSizeHint alone, with numbers worked out by hand; the
 * others use real windows with button children. The layout tests keep one order: set the client to
 * 200 by 100, attach hints, record that size as the base with AutoSize(-1), then change the size
 * and compare child rectangles.
 */
#include "framework/window/TWindow.h"
#include "framework/window/TWindowSizer.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Opens the protected sizing operations to the tests.
class TSizedWindow : public TWindow {
public:
  explicit TSizedWindow(char const* title = "sized")
      : TWindow(static_cast<TWindow*>(nullptr), title) {
    Attr.Style = WS_OVERLAPPEDWINDOW;
    Attr.X = 40;
    Attr.Y = 40;
    Attr.W = 300;
    Attr.H = 200;
  }
  using TWindow::AutoSize;
  using TWindow::ParseSizingTag;
  using TWindow::ParseSizingTags;
};

// A button child at a rectangle of the parent's client area.
HWND AddButton(TWindow& parent, char const* text, int id, TRect const& r) {
  // For a child window the menu parameter carries the control id, by which SetSizeHint and
  // RemoveSizeHint later name the child. The cast goes through INT_PTR to widen the int to pointer
  // size first.
  return CreateWindowA("BUTTON", text, WS_CHILD | WS_VISIBLE, r.left, r.top, r.Width(), r.Height(),
                       parent.GetHandle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                       GetModuleHandleA(nullptr), nullptr);
}

TRect ChildRect(HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  // Passing 2 points converts both corners in one call, from the screen to the parent's client
  // coordinates in which AddButton placed the child.
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return TRect(r);
}

// Resizes the window so that its client area is cx by cy.
void SetClientSize(TWindow& window, int cx, int cy) {
  TRect const client = window.GetClientRect();
  TRect const frame = window.GetWindowRect();
  // The border around the client keeps its thickness, so the window changes by the difference
  // wanted: a window 300 wide with a client of 284, asked for 200, becomes 300 + 200 - 284 = 216
  // wide.
  window.SetWindowPos(nullptr, 0, 0, frame.Width() + cx - client.Width(),
                      frame.Height() + cy - client.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

TEST(TSizeHintTest, TagsMoveAndSizeFromTheBaseRectangle) {
  struct TCase {
    char const* Tag;
    TRect Rect;
    TSize Base;
    TSize Sharable;
    TRect Expected;
  };
  TCase const cases[] = {
      // The whole growth: 60 right and 30 down.
      {"xy", {10, 10, 60, 30}, {200, 100}, {260, 130}, {70, 40, 120, 60}},
      // X is half the growth.
      {"X", {10, 10, 60, 30}, {200, 100}, {260, 130}, {40, 10, 90, 30}},
      {"r50", {10, 10, 60, 30}, {200, 100}, {300, 100}, {10, 10, 110, 30}},
      // (75 - 50) x 100 / 200 = 12 on each side.
      {"w", {100, 10, 150, 30}, {200, 100}, {300, 100}, {88, 10, 162, 30}},
      // W keeps the centre at its proportion: centre 125 of 200 goes to 187.
      {"W", {100, 10, 150, 30}, {200, 100}, {300, 100}, {150, 10, 224, 30}},
      // A fifth operation is dropped; # and p do not count.
      {"#1pxxxxl", {10, 10, 60, 30}, {200, 100}, {210, 100}, {50, 10, 100, 30}},
      {"l@t@r@b@", {20, 10, 60, 30}, {200, 100}, {400, 200}, {40, 20, 120, 60}},
      // A base dimension of 0 leaves the proportional operations' axis alone
      // instead of dividing by it; the other axis still follows.
      {"wh", {10, 10, 60, 30}, {0, 100}, {300, 200}, {10, 0, 60, 40}},
      {"l@r@X@", {10, 10, 60, 30}, {0, 100}, {300, 100}, {10, 10, 60, 30}},
      {"t@b@Y@", {10, 10, 60, 30}, {200, 0}, {200, 80}, {10, 10, 60, 30}},
  };
  for (TCase const& c : cases) {
    TSizeHint hint;
    hint.ParseTag(c.Tag);
    hint.Rect[0] = c.Rect.left;
    hint.Rect[1] = c.Rect.top;
    hint.Rect[2] = c.Rect.right;
    hint.Rect[3] = c.Rect.bottom;
    TSize const growth(c.Sharable.cx - c.Base.cx, c.Sharable.cy - c.Base.cy);
    // In the r50 row the growth is 100 by 0, and half of it moves the right edge from 60 to 110.
    // In the l@t@r@b@ row both dimensions double, and so does each edge. The streamed tag names
    // the row that failed.
    EXPECT_EQ(hint.Layout(c.Base, c.Sharable, growth), c.Expected) << c.Tag;
  }
}

TEST(TSizeHintTest, GroupAndRepaintMarksAreRead) {
  TSizeHint hint;
  hint.ParseTag("#2pr");
  EXPECT_EQ(hint.Group, 2);
  EXPECT_TRUE(hint.FullRepaint);
  EXPECT_EQ(hint.Ops[0].Code, eSizeRight);
  // An operation without a number counts as 100, the whole growth, where r50 above takes half.
  EXPECT_EQ(hint.Ops[0].Value, 100);
  EXPECT_EQ(hint.Ops[1].Code, eSizeNone);
}

class TWindowSizingTest : public ::testing::Test {
protected:
  void TearDown() override { UvelleTest::RestoreApp(); }
};

TEST_F(TWindowSizingTest, ATaggedChildLosesItsTagAndFollowsTheGrownClient) {
  TSizedWindow window;
  ASSERT_TRUE(window.Create());
  SetClientSize(window, 200, 100);
  HWND const cancel = AddButton(window, "Cancel<<xy>>", 11, TRect(10, 10, 60, 30));
  HWND const half = AddButton(window, "Half<<X>>", 12, TRect(10, 40, 60, 60));
  HWND const broken = AddButton(window, "Odd>> <<", 13, TRect(10, 70, 60, 90));
  window.ParseSizingTags();
  EXPECT_STREQ(TWindow::GetWindowText(cancel).c_str(), "Cancel");
  EXPECT_STREQ(TWindow::GetWindowText(half).c_str(), "Half");
  // ">>" without a complete tag: unchanged, no hint.
  EXPECT_STREQ(TWindow::GetWindowText(broken).c_str(), "Odd>> <<");
  ASSERT_NE(window.GetSizer(), nullptr);
  EXPECT_EQ(window.GetSizer()->Hints.size(), 2u);

  window.AutoSize(-1); // takes the base: 200 x 100
  // The client grows by 60 and 30: xy moves Cancel by both, X moves Half by 30 sideways, and the
  // button without a hint stays.
  SetClientSize(window, 260, 130);
  EXPECT_EQ(ChildRect(cancel), TRect(70, 40, 120, 60));
  EXPECT_EQ(ChildRect(half), TRect(40, 40, 90, 60));
  EXPECT_EQ(ChildRect(broken), TRect(10, 70, 60, 90));
  // Back at the base size the children are where they began: layouts come
  // from the base rectangles, not from the current places.
  SetClientSize(window, 200, 100);
  EXPECT_EQ(ChildRect(cancel), TRect(10, 10, 60, 30));
}

TEST_F(TWindowSizingTest, AGroupIsLaidOutOnlyWithItsNumberOrAll) {
  TSizedWindow window;
  ASSERT_TRUE(window.Create());
  SetClientSize(window, 200, 100);
  HWND const child = AddButton(window, "group", 21, TRect(10, 10, 60, 30));
  window.SetSizeHint(21, "#2r", 0);
  window.AutoSize(-1);
  struct TCase {
    int Group;
    int Right;
  };
  // The hint is in group 2, and r adds the growth of 50 to the right edge, 60 to 110. The child is
  // put back before each round; otherwise the 110 from group 2 would hide a layout that -1 failed
  // to do.
  for (TCase const& c : {TCase{1, 60}, TCase{2, 110}, TCase{-1, 110}}) {
    SetWindowPos(child, nullptr, 10, 10, 50, 20, SWP_NOZORDER);
    window.AutoSize(TSize(250, 100), c.Group);
    EXPECT_EQ(ChildRect(child).right, c.Right) << c.Group;
  }
}

TEST_F(TWindowSizingTest, SuspendedLayoutAndMinimizingLeaveTheChildren) {
  TSizedWindow window;
  ASSERT_TRUE(window.Create());
  SetClientSize(window, 200, 100);
  HWND const child = AddButton(window, "Ok<<x>>", 31, TRect(10, 10, 60, 30));
  window.ParseSizingTags();
  window.AutoSize(-1);
  window.SetFlag(TWindow::FlagLayoutSuspended);
  SetClientSize(window, 240, 100);
  EXPECT_EQ(ChildRect(child).left, 10);
  window.ClearFlag(TWindow::FlagLayoutSuspended);
  // The message announces a width of 400, which would move the child to 210 if it were followed.
  // The unchanged 10 also shows that clearing the flag did not itself make up for the suspended
  // layout.
  window.SendMessage(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(400, 100));
  EXPECT_EQ(ChildRect(child).left, 10);
  window.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(240, 100));
  EXPECT_EQ(ChildRect(child).left, 50);
}

TEST_F(TWindowSizingTest, HintsAreCopiedRemovedAndRehomed) {
  TSizedWindow window;
  ASSERT_TRUE(window.Create());
  HWND const a = AddButton(window, "a<<x>>", 41, TRect(0, 0, 10, 10));
  HWND const b = AddButton(window, "b", 42, TRect(0, 20, 10, 30));
  window.ParseSizingTags();
  window.CopySizeHint(a, b);
  auto const& hints = window.GetSizer()->Hints;
  ASSERT_EQ(hints.size(), 2u);
  EXPECT_EQ(hints[1].Handle, b);
  EXPECT_EQ(hints[1].Ops[0].Code, eSizeMoveX);
  // Without a handle the child is found by its id, 41. Its hint goes, and the one copied to b
  // moves up to index 0.
  window.RemoveSizeHint(nullptr, 41);
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(hints[0].Handle, b);
  window.SetSizerExtraMargin(TSize(5, 6));
  EXPECT_EQ(window.GetSizer()->ExtraMargin, TSize(5, 6));
}

} // namespace
