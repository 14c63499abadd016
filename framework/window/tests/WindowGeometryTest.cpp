/*
 * Checks how a TWindow keeps its position, size, styles and folded state: in its attributes while
 * it has no handle, and in the system's window once Create has run. The tests set attributes and
 * flags on a TTopWindow first, create it, then compare what the object answers with what the
 * system reports. DragTo imitates a sizing by the user with messages, while the fold button and
 * the title are tried with real input on the screen. Expected figures come from the start size of
 * 200 by 100 or from system metrics, because frames and captions differ between desktops.
 */
#include "framework/gadgets/TFoldButton.h"
#include "framework/window/TWindow.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The application's record is restored even after a test that stopped at a failed ASSERT, so the
// next test starts from the same state.
class TGeometryTest : public ::testing::Test {
protected:
  void TearDown() override { UvelleTest::RestoreApp(); }
};

// The sizing and visibility tests count from these 200 by 100 pixels, so a change here changes
// their expected numbers too.
class TTopWindow : public TWindow {
public:
  explicit TTopWindow(ULONG style = WS_OVERLAPPEDWINDOW)
      : TWindow(static_cast<TWindow*>(nullptr), "geometry") {
    // Attributes take effect when Create runs; a test that wants another size changes them between
    // construction and Create.
    Attr.Style = style;
    Attr.X = 50;
    Attr.Y = 50;
    Attr.W = 200;
    Attr.H = 100;
  }
};

// A size-and-move loop as the user's drag makes it.
void DragTo(TWindow& window, int cx, int cy) {
  // The two loop messages must enclose the size change: the sizing rule for diagonal windows
  // applies between them, and the same SetWindowPos without them is taken as it stands.
  window.SendMessage(WM_ENTERSIZEMOVE);
  window.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
  window.SendMessage(WM_EXITSIZEMOVE);
}

// Empties the queue without waiting, so it returns at once when nothing is there; input that has
// yet to arrive needs PumpUntil instead.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// There is no handle until Create near the end, so each call up to there has to read and write the
// attributes alone.
TEST_F(TGeometryTest, BeforeCreationTheAttributesStandForTheWindow) {
  TTopWindow window;
  EXPECT_TRUE(window.SetWindowPos(nullptr, 10, 20, 300, 200, SWP_NOZORDER));
  // The rectangle is position plus size: 10 + 300 = 310 and 20 + 200 = 220. The client rectangle
  // below has the full size, since no frame exists yet to take away.
  EXPECT_EQ(window.GetWindowRect(), TRect(10, 20, 310, 220));
  EXPECT_EQ(window.GetClientRect(), TRect(0, 0, 300, 200));
  // SWP_NOMOVE makes 1 and 2 count for nothing: the corner stays at 10, 20 and the new size gives
  // 10 + 3 = 13 and 20 + 4 = 24.
  EXPECT_TRUE(window.SetWindowPos(nullptr, 1, 2, 3, 4, SWP_NOMOVE | SWP_SHOWWINDOW));
  EXPECT_EQ(window.GetWindowRect(), TRect(10, 20, 13, 24));
  EXPECT_NE(window.GetStyle() & WS_VISIBLE, 0u);
  window.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
  EXPECT_EQ(window.GetStyle() & WS_VISIBLE, 0u);

  // Without a handle the show commands turn into style bits: maximizing sets both bits, and
  // restoring takes back WS_MAXIMIZE but leaves the window visible.
  EXPECT_TRUE(window.ShowWindow(SW_SHOWMAXIMIZED));
  EXPECT_EQ(window.GetStyle() & (WS_VISIBLE | WS_MAXIMIZE),
            static_cast<ULONG>(WS_VISIBLE | WS_MAXIMIZE));
  window.ShowWindow(SW_RESTORE);
  EXPECT_EQ(window.GetStyle() & (WS_VISIBLE | WS_MAXIMIZE), static_cast<ULONG>(WS_VISIBLE));
  window.ShowWindow(SW_HIDE);

  // The answer tells whether the style changed: nothing to remove and nothing to add gives false.
  EXPECT_FALSE(window.ModifyStyle(0, 0, 0));
  EXPECT_TRUE(window.ModifyStyle(WS_MAXIMIZEBOX, WS_CLIPCHILDREN, 0));
  EXPECT_EQ(window.GetStyle() & (WS_MAXIMIZEBOX | WS_CLIPCHILDREN),
            static_cast<ULONG>(WS_CLIPCHILDREN));
  EXPECT_TRUE(window.ModifyExStyle(0, WS_EX_TOOLWINDOW, 0));
  EXPECT_EQ(window.GetExStyle() & WS_EX_TOOLWINDOW, static_cast<ULONG>(WS_EX_TOOLWINDOW));

  window.MoveWindow(10, 10, 100, 50, false);
  EXPECT_EQ(window.GetAttr().X, 10);
  EXPECT_EQ(window.GetAttr().W, 100);
  EXPECT_EQ(window.GetAttr().H, 50);
  // Created the way it was set (above the system's least frame size).
  window.MoveWindow(TRect(10, 10, 310, 160));
  // Create must use the attributes gathered so far; the system's own rectangle is asked, not the
  // object's, so a mere echo of the attributes cannot pass.
  ASSERT_TRUE(window.Create());
  RECT r{};
  ::GetWindowRect(window.GetHandle(), &r);
  EXPECT_EQ(TRect(r), TRect(10, 10, 310, 160));
}

TEST_F(TGeometryTest, DiagonalSizingMovesBothSidesByOneDelta) {
  // The side that changed more sets the delta for both. From 200 by 100, a drag to 230 by 110
  // changes by 30 and 10, so both grow by 30 to 230 by 130. A drag to 190 by 120 gives -10 and 20,
  // so both grow by 20; 170 by 90 gives -30 and -10, so both shrink by 30.
  struct TCase {
    int DragWidth;
    int DragHeight;
    int Width;
    int Height;
  };
  for (TCase const& c :
       {TCase{230, 110, 230, 130}, TCase{190, 120, 220, 120}, TCase{170, 90, 170, 70}}) {
    TTopWindow window;
    window.SetFlag(TWindow::FlagSizeDiagonally);
    ASSERT_TRUE(window.Create());
    TRect const client = window.GetClientRect();
    DragTo(window, c.DragWidth, c.DragHeight);
    // Frame metrics are the virtual desktop's: compare the client's change.
    TRect const now = window.GetClientRect();
    // The expected change is taken from the start size: 230 - 200 = 30 in width and 130 - 100 = 30
    // in height for the first case.
    EXPECT_EQ(now.Width() - client.Width(), c.Width - 200) << c.DragWidth;
    EXPECT_EQ(now.Height() - client.Height(), c.Height - 100) << c.DragWidth;
  }
  // Outside a size-and-move loop the window takes any size.
  TTopWindow window;
  window.SetFlag(TWindow::FlagSizeDiagonally);
  ASSERT_TRUE(window.Create());
  window.SetWindowPos(nullptr, 0, 0, 230, 110, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(window.GetWindowRect().Size(), TSize(230, 110));
}

TEST_F(TGeometryTest, FixedSidesRefuseSizingAndOfferNoSizingBorder) {
  TTopWindow both;
  both.SetFlag(TWindow::FlagFixedWidth | TWindow::FlagFixedHeight);
  ASSERT_TRUE(both.Create());
  // Both sides are fixed, so the whole request of 260 by 160 is dropped; with the height alone
  // fixed, further down, the width still follows to 260.
  DragTo(both, 260, 160);
  EXPECT_EQ(both.GetWindowRect().Size(), TSize(200, 100));

  TTopWindow fixedHeight;
  fixedHeight.SetFlag(TWindow::FlagFixedHeight);
  ASSERT_TRUE(fixedHeight.Create());
  DragTo(fixedHeight, 260, 160);
  EXPECT_EQ(fixedHeight.GetWindowRect().Size(), TSize(260, 100));
  TRect const r = fixedHeight.GetWindowRect();
  // WM_NCHITTEST carries screen coordinates, which is why the points are built from the window
  // rectangle.
  auto hit = [&](int x, int y) {
    return fixedHeight.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(x, y));
  };
  // The middle of the lower border could change nothing but the fixed height, so it offers no
  // sizing. The corner and the right border still do, because the width is free.
  EXPECT_EQ(hit(r.left + r.Width() / 2, r.bottom - 1), HTNOWHERE);
  EXPECT_EQ(hit(r.left + 1, r.bottom - 1), HTBOTTOMLEFT);
  EXPECT_EQ(hit(r.right - 1, r.top + r.Height() / 2), HTRIGHT);

  TTopWindow dragged;
  dragged.SetFlag(TWindow::FlagDragByClient);
  ASSERT_TRUE(dragged.Create());
  TPoint centre = dragged.GetClientRect().CenterPoint();
  ::ClientToScreen(dragged.GetHandle(), &centre);
  // A client point answered as caption lets the system move the window when it is dragged there.
  EXPECT_EQ(dragged.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)), HTCAPTION);
}

TEST_F(TGeometryTest, AKeptHiddenWindowIsNotShown) {
  TTopWindow window;
  window.SetFlag(TWindow::FlagKeepHidden);
  ASSERT_TRUE(window.Create());
  ::ShowWindow(window.GetHandle(), SW_SHOWNA);
  // The system's ShowWindow was called directly, past TWindow::ShowWindow, so the flag has to hold
  // against callers that know nothing of the object.
  EXPECT_FALSE(IsWindowVisible(window.GetHandle()));
}

TEST_F(TGeometryTest, MovesAreRecordedInTheParentsCoordinates) {
  TTopWindow parent;
  ASSERT_TRUE(parent.Create());
  // Declared after its parent, the child on the stack ends first; a parent that ends deletes the
  // children it still has, which must not happen to an object on the stack.
  TWindow child(&parent, "child");
  child.GetAttr().Style = WS_CHILD | WS_VISIBLE;
  child.GetAttr().W = 20;
  child.GetAttr().H = 20;
  ASSERT_TRUE(child.Create());
  ::SetWindowPos(child.GetHandle(), nullptr, 17, 23, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // The system moved the handle without any method of the object, and the record still follows. It
  // holds 17 and 23 from the parent's client corner, not the screen position.
  EXPECT_EQ(child.GetAttr().X, 17);
  EXPECT_EQ(child.GetAttr().Y, 23);
}

TEST_F(TGeometryTest, VisibilityUsesAMarginOf30UnlessGiven) {
  TTopWindow window;
  // The window is never created here, so the visible area is the plain 200 by 100 of the
  // attributes, with no frame to allow for.
  window.SetWindowPos(nullptr, 0, 0, 200, 100, SWP_NOMOVE);
  EXPECT_FALSE(window.IsVisible(TRect(165, 10, 190, 20), -1)); // 200 - 30 = 170
  // With a margin of 10 the limit is 200 - 10 = 190, and a right edge of exactly 190 still counts
  // as visible.
  EXPECT_TRUE(window.IsVisible(TRect(165, 10, 190, 20), 10));
  TRect distant(400, 300, 440, 320);
  EXPECT_TRUE(window.MakeVisible(&distant, false, -1));
  // A rectangle out of sight is centred with its size kept: (200 - 40) / 2 = 80 and (100 - 20) / 2
  // = 40.
  EXPECT_EQ(distant, TRect(80, 40, 120, 60));
  TRect inside(50, 40, 60, 50);
  // False means that nothing had to move, and the rectangle is left as it was.
  EXPECT_FALSE(window.MakeVisible(&inside, false, -1));
  EXPECT_EQ(inside, TRect(50, 40, 60, 50));
  TRect wide(-500, 0, -100, 20);
  EXPECT_TRUE(window.MakeVisible(&wide, true, 10));
  // Centring a width of 400 would start at (200 - 400) / 2 = -100. The left edge stops at 0
  // instead, and the right edge is cut to 200 - 10 = 190. The height of 20 fits and is centred at
  // 40.
  EXPECT_EQ(wide, TRect(0, 40, 190, 60));
}

// Holds for windows with a dialog frame, counted above and below the caption. A caption of 19 and
// a frame of 3, for example, give 19 + 2 * 3 + 1 = 26. Tool windows have the smaller caption.
int FoldedHeight(TWindow& window) {
  bool const tool = (window.GetExStyle() & WS_EX_TOOLWINDOW) != 0;
  return GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION) +
         2 * GetSystemMetrics(SM_CYDLGFRAME) + 1;
}

TEST_F(TGeometryTest, FoldingRollsUpToTheCaptionAndBack) {
  // A dialog frame: the folded height is its caption and frame.
  TTopWindow window(WS_POPUP | WS_CAPTION | WS_SYSMENU);
  window.GetAttr().H = 300;
  window.SetCanBeFold();
  ASSERT_TRUE(window.HasFoldButton());
  ASSERT_TRUE(window.Create());
  int const folded = FoldedHeight(window);
  window.Fold();
  EXPECT_TRUE(window.IsFolded());
  // The height before folding has to be remembered, because the next Fold opens the window to it
  // again.
  EXPECT_EQ(window.GetUnfoldedHeight(), 300);
  EXPECT_TRUE(window.IsIntFlagSet(0x4));
  EXPECT_EQ(window.GetWindowRect().Height(), folded);
  window.Fold();
  EXPECT_FALSE(window.IsFolded());
  EXPECT_FALSE(window.IsIntFlagSet(0x4));
  EXPECT_EQ(window.GetWindowRect().Height(), 300);

  // Made taller in between: the second Fold folds again from there.
  window.Fold();
  window.SetWindowPos(nullptr, 0, 0, 200, folded + 50, SWP_NOMOVE | SWP_NOZORDER);
  window.Fold();
  EXPECT_TRUE(window.IsFolded());
  // The height to return to is replaced by the one at this folding; the 300 of the first round is
  // forgotten.
  EXPECT_EQ(window.GetUnfoldedHeight(), folded + 50);

  // About as low as the caption: opens to a usable size instead of folding.
  TTopWindow low(WS_POPUP | WS_CAPTION | WS_SYSMENU);
  low.SetCanBeFold();
  ASSERT_TRUE(low.Create());
  low.SetWindowPos(nullptr, 0, 0, 200, folded + 2, SWP_NOMOVE | SWP_NOZORDER);
  low.Fold();
  EXPECT_FALSE(low.IsFolded());
  // Two pixels above the folded height is too little to fold from. With a folded height of 26, the
  // window goes from 28 to 126.
  EXPECT_EQ(low.GetWindowRect().Height(), folded + 100);

  TTopWindow noFold;
  // The flag comes before SetCanBeFold, which then makes no button.
  noFold.SetFlag(TWindow::FlagNoFold);
  noFold.SetCanBeFold();
  EXPECT_FALSE(noFold.HasFoldButton());
  noFold.Fold(); // nothing without a button
  EXPECT_FALSE(noFold.IsFolded());
}

TEST_F(TGeometryTest, PressingTheFoldButtonFoldsTheWindow) {
  TTopWindow window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  window.GetAttr().W = 300;
  window.GetAttr().H = 240;
  window.SetCanBeFold();
  ASSERT_TRUE(window.Create());
  TFoldButton* const button = window.GetFoldButton();
  ASSERT_TRUE(button->IsInitialized());
  SetForegroundWindow(window.GetHandle());
  Pump();
  RECT r;
  button->GetButtonRect(&r);
  RECT frame{};
  ::GetWindowRect(window.GetHandle(), &frame);
  // The button's rectangle counts from the window's corner, not from the client area, so adding
  // the frame's corner gives screen coordinates.
  TPoint centre(frame.left + (r.left + r.right) / 2, frame.top + (r.top + r.bottom) / 2);
  EXPECT_EQ(window.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)), 10000);
  // The button lies in the caption, left of the system's buttons.
  EXPECT_LT(centre.y,
            frame.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) + 2);
  // An overlapped window has minimize, maximize and close boxes, hence three button widths from
  // the right edge.
  EXPECT_LT(centre.x, frame.right - 3 * GetSystemMetrics(SM_CXSIZE) + 2);

  // The pointer first, waited for until it stays where it was put: a late
  // echo of an earlier move cannot take the press elsewhere. The press and
  // release go together, since the press runs the button's own loop until
  // the release; then the fold is waited for.
  UvelleTest::MoveMouseTo(POINT{centre.x, centre.y});
  UvelleTest::SendMouseButton(MOUSEEVENTF_LEFTDOWN);
  UvelleTest::SendMouseButton(MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(UvelleTest::PumpUntil([&] { return window.IsFolded(); }));
  EXPECT_EQ(window.GetUnfoldedHeight(), 240);
  EXPECT_FALSE(button->IsPressed());
}

// A title too long for its caption stops before the fold button: between
// the button and the system's buttons there is caption, not title.
TEST_F(TGeometryTest, ALongTitleStopsBeforeTheFoldButton) {
  // A dialog's caption: the fold button stands apart from the close box.
  TTopWindow window(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
  window.GetAttr().W = 300;
  window.GetAttr().H = 160;
  window.SetCanBeFold();
  ASSERT_TRUE(window.Create());
  window.SetWindowText("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
  // Clicked into, as a person activates it.
  UvelleTest::MoveMouseTo(UvelleTest::CentreOf(window.GetHandle()));
  UvelleTest::LeftButton(true);
  UvelleTest::LeftButton(false);
  UvelleTest::PumpFor(200);
  // The colour looked for below is that of an active caption's text, so without the foreground the
  // pixel counts would mean nothing.
  ASSERT_EQ(::GetForegroundWindow(), window.GetHandle());
  TFoldButton* const button = window.GetFoldButton();
  RECT end;
  button->GetCaptionEndRect(&end);
  RECT r;
  button->GetButtonRect(&r);
  ASSERT_FALSE(IsRectEmpty(&end));
  // The end rectangle starts left of the button and reaches past it, so it covers the button and
  // the piece of caption on its right.
  EXPECT_LT(end.left, r.left);
  EXPECT_GT(end.right, r.right + 4) << "the end reaches to the system's buttons";

  COLORREF const text = ::GetSysColor(COLOR_CAPTIONTEXT);
  HDC const screen = ::GetDC(nullptr);
  RECT frame{};
  ::GetWindowRect(window.GetHandle(), &frame);
  // Counts the pixels with exactly the text colour in the button's rows, from the first column up
  // to but not including the last, both measured from the window's corner. Blended edge pixels of
  // the letters do not count.
  auto textPixels = [&](int from, int to) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = from; x < to; ++x) {
        count += ::GetPixel(screen, frame.left + x, frame.top + y) == text ? 1 : 0;
      }
    }
    return count;
  };
  // The title must be found here first; otherwise the zero in the next check would also hold for a
  // caption with no text drawn at all.
  EXPECT_GT(textPixels(end.left - 60, end.left), 0) << "the title shows left of the button";
  EXPECT_EQ(textPixels(r.right + 1, end.right), 0) << "no title beside the button";
  ::ReleaseDC(nullptr, screen);
}

TEST_F(TGeometryTest, APressReleasedOffTheButtonDoesNotFold) {
  TTopWindow window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  window.SetCanBeFold();
  ASSERT_TRUE(window.Create());
  // Released far from the button: the loop ends without folding.
  window.PostMessageA(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
  // The loop runs on this thread until it sees a release, so the release has to be waiting in the
  // queue before the call.
  window.GetFoldButton()->DoButtonLoop();
  EXPECT_FALSE(window.IsFolded());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TGeometryTest, ShowingWithAListBringsBackTheHiddenOwnedPopups) {
  TTopWindow owner(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(owner.Create());
  // With WS_POPUP the window argument names the owner, not a parent. The popup is a plain system
  // window without a framework object.
  HWND const popup = CreateWindowA("STATIC", "owned", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                   owner.GetHandle(), nullptr, GetModuleHandleA(nullptr), nullptr);
  TArray<HWND> hidden;
  owner.ShowWindowEx(&hidden, false);
  EXPECT_FALSE(IsWindowVisible(popup));
  EXPECT_FALSE(IsWindowVisible(owner.GetHandle()));
  // The list holds the popup but not the owner; showing with the same list brings back just what
  // this hiding took away.
  ASSERT_EQ(hidden.GetNumBusySlots(), 1);
  owner.ShowWindowEx(&hidden, true);
  EXPECT_TRUE(IsWindowVisible(popup));
  EXPECT_TRUE(IsWindowVisible(owner.GetHandle()));
  DestroyWindow(popup);
}

} // namespace
