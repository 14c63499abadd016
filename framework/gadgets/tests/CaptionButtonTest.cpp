/*
 * Checks a button drawn in a window's caption: when it stays inactive, where it sits and what it
 * paints, and how its press loop follows the pointer. DoButtonLoop does not return until the
 * button is released, so the drag has to come from inside it: a timer callback posts the scripted
 * moves one by one, notes the pressed state between them and finally posts the release.
 * TRecordingButton keeps what the loop reports at its end.
 */
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/gadgets/TCaptionButton.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace UvelleTest;

class TRecordingButton : public TCaptionButton {
public:
  using TCaptionButton::TCaptionButton;
  // The base class is not called. Each report adds one entry, so the size of Ups is the number of
  // loops that ran to a release.
  void OnButtonUp(bool inside) override { Ups.push_back(inside); }
  std::vector<bool> Ups;
};

class TPlainWindow : public TWindow {
public:
  explicit TPlainWindow(ULONG style) : TWindow(static_cast<TWindow*>(nullptr), "caption") {
    Attr.Style = style;
    Attr.X = 60;
    Attr.Y = 60;
    Attr.W = 320;
    Attr.H = 200;
  }
  ~TPlainWindow() override {
    // Create may have failed or never been called, and then there is no window to destroy.
    if (GetHandle()) {
      Destroy();
    }
  }
};

// The button's rectangle on the screen.
RECT OnScreen(TCaptionButton const& button, HWND window) {
  RECT r;
  button.GetButtonRect(&r);
  RECT frame{};
  GetWindowRect(window, &frame);
  // GetButtonRect measures from the window's top left corner, not from its client area. With the
  // window at (60, 60) a left edge of 200 becomes 260.
  OffsetRect(&r, frame.left, frame.top);
  return r;
}

POINT Middle(RECT const& r) {
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class CaptionButtonTest : public THostTest {};

TEST_F(CaptionButtonTest, StaysInactiveWithoutACaptionOrWithANegativeIndex) {
  // Has a border but no caption. The host does have one, so the second button can fail only
  // because of its index.
  TPlainWindow bare(WS_POPUP | WS_BORDER | WS_VISIBLE);
  ASSERT_TRUE(bare.Create());
  TRecordingButton onBare(&bare, 0, 1);
  TRecordingButton negative(&Host, -1, 1);
  for (TRecordingButton* button : {&onBare, &negative}) {
    button->Init();
    EXPECT_FALSE(button->IsInitialized());
    RECT r;
    button->GetButtonRect(&r);
    EXPECT_TRUE(IsRectEmpty(&r));
    POINT const anywhere = CentreOf(bare.GetHandle());
    EXPECT_FALSE(button->IsInButton(&anywhere));
    // Has to return at once: nothing in this test releases a button, so a loop that started would
    // wait without end.
    button->DoButtonLoop();
    EXPECT_TRUE(button->Ups.empty()) << "no loop ran";
    EXPECT_EQ(nullptr, GetCapture());
  }
  EXPECT_EQ(0, negative.GetWidth());
}

TEST_F(CaptionButtonTest, SitsInTheCaptionLeftOfTheSystemButtonsAndPaintsThere) {
  TRecordingButton first(&Host, 0, 1);
  TRecordingButton second(&Host, 1, 0);
  first.Init();
  second.Init();
  ASSERT_TRUE(first.IsInitialized());
  EXPECT_EQ(GetSystemMetrics(SM_CXSIZE) - 4, first.GetWidth());
  EXPECT_EQ(GetSystemMetrics(SM_CYSIZE) - 4, first.GetHeight());
  SetForegroundWindow(Host.GetHandle());
  PumpFor(50);
  RECT const a = OnScreen(first, Host.GetHandle());
  RECT const b = OnScreen(second, Host.GetHandle());
  EXPECT_LE(b.right, a.left) << "the higher index lies further left";
  for (RECT const& r : {a, b}) {
    // The right and bottom edges of a RECT lie just outside it, hence the step of one pixel back
    // for the second corner.
    for (POINT const& p : {POINT{r.left, r.top}, POINT{r.right - 1, r.bottom - 1}}) {
      EXPECT_EQ(HTCAPTION, Host.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)))
          << "in the caption, clear of the system's buttons";
    }
  }

  first.PaintButton(false);
  RECT inWindow;
  first.GetButtonRect(&inWindow);
  // The caption is outside the client area and only a window DC reaches it. That DC has the same
  // origin as GetButtonRect, so the rectangle is used unshifted.
  HDC const dc = GetWindowDC(Host.GetHandle());
  COLORREF const centre = GetPixel(dc, Middle(inWindow).x, Middle(inWindow).y);
  COLORREF const edge = GetPixel(dc, inWindow.left, inWindow.top);
  ReleaseDC(Host.GetHandle(), dc);
  EXPECT_EQ(RGB(255, 0, 255), centre) << "the square of kind 1";
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), edge) << "raised: highlight at the top left";
}

// Steps of a person's drag while the button's loop runs, one per tick of a
// thread timer, which the loop's own pumping runs.
struct TPressScript {
  // A timer callback gets no pointer of the caller's, so it finds its script here. Null makes a
  // tick do nothing.
  static TPressScript* Current;
  TRecordingButton* Button = nullptr;
  HWND Window = nullptr;
  std::vector<POINT> Moves; // screen points; then the release
  size_t Next = 0;
  std::vector<bool> PressedAfterMove;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    TPressScript* const s = Current;
    if (s == nullptr) {
      return;
    }
    // The state is read one tick after the move was posted, when the loop has had time to handle
    // it. With two moves, tick 0 posts the first, tick 1 notes its effect and posts the second,
    // tick 2 notes that and posts the release.
    if (s->Next > 0 && s->Next <= s->Moves.size()) {
      s->PressedAfterMove.push_back(s->Button->IsPressed());
    }
    if (s->Next < s->Moves.size()) {
      POINT client = s->Moves[s->Next];
      ScreenToClient(s->Window, &client);
      PostMessageA(s->Window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    } else {
      PostMessageA(s->Window, WM_LBUTTONUP, 0, 0);
    }
    ++s->Next;
  }
};
TPressScript* TPressScript::Current = nullptr;

TEST_F(CaptionButtonTest, TheLoopFollowsThePointerAndReportsWhereItWasReleased) {
  SetForegroundWindow(Host.GetHandle());
  PumpFor(50);
  struct TCase {
    bool EndInside;
    char const* Name;
  };
  for (TCase const& c :
       {TCase{false, "dragged out and released outside"}, TCase{true, "dragged out and back in"}}) {
    TRecordingButton button(&Host, 0, 0);
    button.Init();
    RECT const r = OnScreen(button, Host.GetHandle());
    POINT const inside = Middle(r);
    POINT const outside = CentreOf(Host.GetHandle());
    MoveCursor(inside.x, inside.y);
    TPressScript script;
    script.Button = &button;
    script.Window = Host.GetHandle();
    script.Moves = {outside, inside};
    // A third move takes the pointer out again, so that the release finds it outside.
    if (!c.EndInside) {
      script.Moves.push_back(outside);
    }
    TPressScript::Current = &script;
    UINT_PTR const timer = SetTimer(nullptr, 0, 40, &TPressScript::Tick);
    button.DoButtonLoop();
    KillTimer(nullptr, timer);
    // The script lives only for this pass of the loop, so the static pointer must not outlast it.
    TPressScript::Current = nullptr;
    ASSERT_EQ(1u, button.Ups.size()) << c.Name;
    EXPECT_EQ(c.EndInside, button.Ups[0]) << c.Name;
    ASSERT_GE(script.PressedAfterMove.size(), 2u) << c.Name;
    EXPECT_FALSE(script.PressedAfterMove[0]) << c.Name << ": drawn up once outside";
    EXPECT_TRUE(script.PressedAfterMove[1]) << c.Name << ": down again inside";
    EXPECT_FALSE(button.IsPressed()) << c.Name;
    EXPECT_EQ(nullptr, GetCapture()) << c.Name;
  }
  // Off the caption, where later tests' clicks do no harm.
  MoveCursor(CentreOf(Host.GetHandle()).x, CentreOf(Host.GetHandle()).y);
}

} // namespace
