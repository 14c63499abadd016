/*
 * Drives a real window with mouse input and checks how mouse actions start, capture, drag, tick
 * and end. The window makes a recording action for a press, and the action writes what happens to
 * it into the window's log, which outlives it and is what the tests read. A test sets the window's
 * behaviour before the press, because the action copies it when it is constructed. Move and Button
 * feed the system's input queue, while Drag posts a move straight to the window.
 */
#include "foundation/text/LocalizedStrings.h"
#include "framework/base/CallbackGuard.h"
#include "framework/base/TXUvelle.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TMouseAction.h"
#include "framework/window/TPopupText.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the actions of a test did; the actions themselves come and go.
struct TLog {
  int Starts = 0;
  int Deletes = 0;
  int PreDeletes = 0;
  // The click count seen at each press, starting from 0: three quick clicks on one action give 0,
  // 1, 2.
  std::vector<int> DownClickCounts;
  std::vector<TPoint> Moves;
  int DragStarts = 0;
  bool DraggedAtUp = false;
  bool CapturedAtDown = false;
  int Ticks = 0;
  int SubMoves = 0;
  int SubHides = 0;
  int SubEnds = 0;
  int SubDeletes = 0;
};

struct TBehaviour {
  // Given to the action's constructor. A box of 5 reaches two pixels to each side of the press, so
  // an offset of 3 starts the drag.
  int DragBox = 5;
  // The answer of OnButtonUp: false leaves the action waiting for a further click.
  bool EndsAtButtonUp = true;
  // Zero leaves the action without a timer at the press.
  unsigned TimerPeriod = 0;
  bool OnlyHorizontalMoves = false;
  bool SubActionAtDrag = false;
  bool ThrowOnTimer = false;
  char const* PopupText = nullptr;
};

class TRecordingSubAction : public TMouseSubAction {
public:
  explicit TRecordingSubAction(TLog& log) : Log(log) {}
  ~TRecordingSubAction() override { ++Log.SubDeletes; }
  void OnMouseMove(TPoint const&, HWND) override { ++Log.SubMoves; }
  void Show(bool show) override {
    if (!show) {
      ++Log.SubHides;
    }
  }
  void End() override { ++Log.SubEnds; }
  TLog& Log;
};

class TRecordingAction : public TMouseAction {
public:
  TRecordingAction(TPoint const& point, TLog& log, TBehaviour const& behaviour)
      : TMouseAction(point, behaviour.DragBox), Log(log), Behaviour(behaviour) {
    ++Log.Starts;
    if (behaviour.OnlyHorizontalMoves) {
      // From here on only changes of x count, so a move straight up or down is not reported.
      NotifyMove(true, false);
    }
  }
  ~TRecordingAction() override { ++Log.Deletes; }

  void OnButtonDown() override {
    Log.DownClickCounts.push_back(GetClickCount());
    // Read inside the handler, because the capture has to be held already when the action learns
    // of the press.
    Log.CapturedAtDown = TWindow::GetCapture() == GetWindow()->GetHandle();
    if (Behaviour.TimerPeriod) {
      SetTimer(Behaviour.TimerPeriod);
    }
  }
  void OnMouseMove() override { Log.Moves.push_back(GetCurrentPoint()); }
  void OnStartDrag(int) override {
    ++Log.DragStarts;
    if (Behaviour.SubActionAtDrag) {
      // Not deleted here: the end of the action ends and deletes it, which SubEnds and SubDeletes
      // record.
      SetSubAction(new TRecordingSubAction(Log));
    }
  }
  void OnTimer() override {
    ++Log.Ticks;
    if (Behaviour.ThrowOnTimer) {
      // The code 4400 lets the catching test tell this failure from another one.
      TXUvelle::Raise("thrown by the action's timer", 4400);
    }
  }
  bool OnButtonUp() override {
    Log.DraggedAtUp = HasDraggingOccured();
    return Behaviour.EndsAtButtonUp;
  }
  void OnPopupText(TString<char>& text, ERelativePosition*, int*, int*, TPoint*) override {
    if (Behaviour.PopupText) {
      text = Behaviour.PopupText;
    }
  }
  // Differs from the 2 that a window answers without an action, so the result shows who was asked.
  int OnModifierKey(bool, int) override { return 7; }

  using TMouseAction::SetTimer;
  int GetTimerCountNow() const { return GetTimerCount(); }

  TLog& Log;
  // A copy, so a change to the window's Behaviour reaches the next action and not the running one.
  TBehaviour Behaviour;
};

// A visible top-level window with mouse actions at a known place.
class TMouseWindow : public TWindow {
public:
  TMouseWindow() : TWindow(static_cast<TWindow*>(nullptr), "mouse") {
    GetAttr().Style = WS_POPUP | WS_VISIBLE;
    GetAttr().X = 100;
    GetAttr().Y = 100;
    GetAttr().W = 400;
    GetAttr().H = 300;
    DoMouseAction();
  }
  TMouseAction* OnStartMouseAction(EMouseButton, unsigned, TPoint const& point) override {
    return new TRecordingAction(point, Log, Behaviour);
  }
  void OnPreDeleteMouseAction(TMouseAction&) override { ++Log.PreDeletes; }
  // The cast holds because OnStartMouseAction makes no other kind of action; a null pointer stays
  // null through it.
  TRecordingAction* Action() const { return static_cast<TRecordingAction*>(GetMouseAction()); }

  TLog Log;
  TBehaviour Behaviour;
};

using UvelleTest::PumpFor;
using UvelleTest::PumpUntil;

class MouseActionTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Window.Create());
    SetForegroundWindow(Window.GetHandle());
    // Inside the 400 by 300 window but away from the points where the tests press, so that their
    // own first move really changes the position.
    Move(300, 250);
    PumpFor(50);
  }
  void TearDown() override {
    // No button stays down for the next test.
    for (DWORD up : {MOUSEEVENTF_LEFTUP, MOUSEEVENTF_RIGHTUP}) {
      // GetKeyState is negative while a button is down, so a release is sent only for a button
      // that a test left pressed, for instance after a failed assertion.
      if (GetKeyState(up == MOUSEEVENTF_LEFTUP ? VK_LBUTTON : VK_RBUTTON) < 0) {
        Button(up);
      }
    }
    PumpFor(20);
    EXPECT_FALSE(HasPendingException());
  }

  // The client point as an absolute move of the mouse, fed to the system's
  // input queue so that GetKeyState and the capture see it as a person's.
  void Move(int x, int y) {
    POINT p{x, y};
    ClientToScreen(Window.GetHandle(), &p);
    UvelleTest::MoveMouseTo(p, 150);
  }
  // A move during a press. The window's handler takes the point from the
  // message; the system's own moves are not used here because under X a late
  // echo of an earlier pointer warp can arrive after a later move.
  void Drag(int x, int y) {
    // WM_MOUSEMOVE carries client coordinates, so unlike in Move nothing is converted to the
    // screen.
    PostMessageA(Window.GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    PumpFor(20);
  }
  static void Button(DWORD flags) { UvelleTest::MouseButton(flags); }
  void Click() {
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
  }

  TMouseWindow Window;
};

TEST(MouseActionDragBox, ANegativeBoxIsFiveAndEveryBoxIsOdd) {
  struct TCase {
    int Given;
    int Expected;
  };
  TLog log;
  // An even width is raised to the next odd one, 4 to 5 and 8 to 9, which gives the box a middle
  // pixel; 0 becomes 1 in the same way.
  for (TCase const c : {TCase{-3, 5}, TCase{0, 1}, TCase{4, 5}, TCase{5, 5}, TCase{8, 9}}) {
    TBehaviour behaviour;
    behaviour.DragBox = c.Given;
    TRecordingAction const action(TPoint(1, 1), log, behaviour);
    EXPECT_EQ(action.GetDragBox(), c.Expected) << c.Given;
  }
}

TEST_F(MouseActionTest, APressCapturesAndTheDragStartsOnlyOutsideTheBox) {
  Move(100, 100);
  Button(MOUSEEVENTF_LEFTDOWN);
  ASSERT_NE(Window.Action(), nullptr);
  EXPECT_TRUE(Window.Log.CapturedAtDown);
  EXPECT_TRUE(Window.Action()->IsInProgress());
  EXPECT_TRUE(Window.Action()->IsLeftButton());
  EXPECT_EQ(Window.Log.DownClickCounts, std::vector<int>{0});

  // The press lands where the system saw the pointer, which under X may lie a
  // pixel or two from where it was put: the moves count from there.
  TPoint const start = Window.Action()->GetStartPoint();
  // Two pixels along each axis is the edge of a box of five, (5 - 1) / 2 = 2: the move is reported
  // but starts no drag.
  Drag(start.x + 2, start.y - 2);
  EXPECT_EQ(Window.Log.DragStarts, 0);
  ASSERT_FALSE(Window.Log.Moves.empty());
  EXPECT_EQ(Window.Log.Moves.back(), TPoint(start.x + 2, start.y - 2));
  // Three pixels along one axis is the first offset outside the box.
  Drag(start.x + 3, start.y);
  EXPECT_EQ(Window.Log.DragStarts, 1);
  EXPECT_TRUE(Window.Action()->IsNowDragging());
  EXPECT_EQ(Window.Action()->GetDragBox(), 0);

  Button(MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(Window.Log.DraggedAtUp);
  // The default end of a press: the action goes with it.
  EXPECT_FALSE(Window.ExistMouseAction());
  EXPECT_EQ(Window.Log.Deletes, 1);
  EXPECT_EQ(Window.Log.PreDeletes, 1);
  EXPECT_EQ(TWindow::GetCapture(), nullptr);
  // The framework keeps its own note of the capturing window, which has to be cleared together
  // with the system's capture.
  EXPECT_EQ(GetUIThreadData()->CaptureWindow, nullptr);
}

TEST_F(MouseActionTest, AWaitingActionCountsDoubleAndTripleClicksThenGoesAfterTheTime) {
  // With the action left waiting after each release, one action takes all three presses, hence a
  // single start and the counts 0, 1 and 2.
  Window.Behaviour.EndsAtButtonUp = false;
  Move(100, 100);
  Click();
  ASSERT_TRUE(Window.ExistMouseAction());
  Click();
  Click();
  EXPECT_EQ(Window.Log.DownClickCounts, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Window.Log.Starts, 1);
  // Timer 100000 ends the waiting action after the double-click time.
  EXPECT_TRUE(PumpUntil([&] { return !Window.ExistMouseAction(); }, GetDoubleClickTime() + 1000));
  EXPECT_EQ(Window.Log.Deletes, 1);
}

TEST_F(MouseActionTest, APressTooFarOrTooLateStartsANewAction) {
  Window.Behaviour.EndsAtButtonUp = false;
  Move(100, 100);
  Click();
  // The system's double-click area is SM_CXDOUBLECLK wide around the first click, so a full width
  // and 40 pixels more lies well outside it.
  Move(100 + GetSystemMetrics(SM_CXDOUBLECLK) + 40, 100);
  Click();
  EXPECT_EQ(Window.Log.Starts, 2);
  EXPECT_EQ(Window.Log.Deletes, 1);
  // The second 0 shows that the count belongs to the action: a new one begins again at the first
  // click.
  EXPECT_EQ(Window.Log.DownClickCounts, (std::vector<int>{0, 0}));

  // Too late: the old action's timer has not run yet (no messages pumped),
  // so the press itself finds it too old.
  Move(150, 150);
  Sleep(GetDoubleClickTime() + 100);
  Button(MOUSEEVENTF_LEFTDOWN);
  Button(MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(Window.Log.Starts, 3);
  EXPECT_EQ(Window.Log.DownClickCounts, (std::vector<int>{0, 0, 0}));
}

TEST_F(MouseActionTest, TheRightButtonDuringALeftPressEndsItAndStartsNothing) {
  Move(100, 100);
  Button(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(Window.ExistMouseAction());
  Button(MOUSEEVENTF_RIGHTDOWN);
  EXPECT_FALSE(Window.ExistMouseAction());
  EXPECT_EQ(Window.Log.Starts, 1);
  EXPECT_EQ(Window.Log.Deletes, 1);
  // Letting go of both buttons afterwards must not bring up another action, so the count of starts
  // is checked once more below.
  Button(MOUSEEVENTF_RIGHTUP);
  Button(MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(Window.Log.Starts, 1);
}

TEST_F(MouseActionTest, AMoveAlongAnAxisThatDoesNotCountIsNotPassedOn) {
  Window.Behaviour.OnlyHorizontalMoves = true;
  Move(100, 100);
  Button(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(Window.ExistMouseAction());
  TPoint const start = Window.Action()->GetStartPoint();
  // Only y changes here, by 10, which the action was told to ignore. The next move changes x by a
  // single pixel and is reported, although it is still inside the drag box.
  Drag(start.x, start.y + 10);
  EXPECT_TRUE(Window.Log.Moves.empty());
  Drag(start.x + 1, start.y + 10);
  EXPECT_EQ(Window.Log.Moves.size(), 1u);
  Button(MOUSEEVENTF_LEFTUP);
}

TEST_F(MouseActionTest, TheActionTimerTicksKeepsItsCountForTheSamePeriodAndStops) {
  Window.Behaviour.TimerPeriod = 30;
  Move(100, 100);
  Button(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(Window.ExistMouseAction());
  EXPECT_TRUE(PumpUntil([&] { return Window.Log.Ticks >= 3; }));
  int const count = Window.Action()->GetTimerCountNow();
  EXPECT_GE(count, 3);
  // The same period again must keep the count. No messages are run between the two readings, so no
  // tick can come in and blur the comparison.
  Window.Action()->SetTimer(30);
  EXPECT_EQ(Window.Action()->GetTimerCountNow(), count);
  Window.Action()->SetTimer(0);
  int const ticks = Window.Log.Ticks;
  // Five periods of 30: a timer that was still running would have ticked in this time.
  PumpFor(150);
  EXPECT_EQ(Window.Log.Ticks, ticks);
  Button(MOUSEEVENTF_LEFTUP);
}

TEST_F(MouseActionTest, AnExceptionOfATimerTickComesOutOfTheDispatchOfTheTimer) {
  Window.Behaviour.TimerPeriod = 30;
  Window.Behaviour.ThrowOnTimer = true;
  Move(100, 100);
  // Sent without running the messages: the press and its ticks are taken in
  // the loop that catches what a tick throws.
  UvelleTest::SendMouseButton(MOUSEEVENTF_LEFTDOWN);
  bool thrown = false;
  DWORD const end = GetTickCount() + 2000;
  // Pumps in short turns until the expected failure arrives or two seconds are over; a TXUvelle
  // with another code does not end the loop.
  while (!thrown && GetTickCount() < end) {
    try {
      PumpFor(10);
    } catch (TXUvelle const& failure) {
      thrown = failure.GetErrorCode() == 4400;
    }
  }
  EXPECT_TRUE(thrown);
  // Stopped before the release runs messages again, since a further tick would throw out of Button
  // with nothing here to catch it.
  Window.Action()->SetTimer(0);
  Button(MOUSEEVENTF_LEFTUP);
}

TEST_F(MouseActionTest, ModifierKeysAskTheActionOrAnswerTwoWithoutOne) {
  EXPECT_EQ(Window.OnModifierKey(true, VK_SHIFT), 2);
  Move(100, 100);
  Button(MOUSEEVENTF_LEFTDOWN);
  EXPECT_EQ(Window.OnModifierKey(true, VK_SHIFT), 7);
  // The shift key was only named in the call and is not held down, so the action's own modifiers
  // stay clear.
  EXPECT_EQ(Window.Action()->GetModifierKey() & (MK_SHIFT | MK_CONTROL), 0u);
  Button(MOUSEEVENTF_LEFTUP);
}

TEST_F(MouseActionTest, ThePopupTextShowsWhileDraggingAndGoesWithThePress) {
  Window.Behaviour.PopupText = "dragging";
  Move(100, 100);
  Button(MOUSEEVENTF_LEFTDOWN);
  // Twenty pixels from the press is outside the box, so the drag is on and the action is asked for
  // its text.
  Drag(120, 100);
  TPopupText const* const popup = GetUIThreadData()->CurrentPopupText;
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(std::string(popup->GetText().c_str()), "dragging");
  EXPECT_EQ(popup->GetOwner(), &Window);
  Button(MOUSEEVENTF_LEFTUP);
  PumpFor(20);
  EXPECT_EQ(GetUIThreadData()->CurrentPopupText, nullptr);
}

TEST_F(MouseActionTest, ASubActionSeesTheThreadsMovesAndEndsWithItsAction) {
  Window.Behaviour.SubActionAtDrag = true;
  Move(100, 100);
  Button(MOUSEEVENTF_LEFTDOWN);
  // Thirty pixels to the right leaves the drag box, and the start of the drag is what sets the
  // sub-action.
  Move(130, 100);
  ASSERT_NE(Window.Action()->GetSubAction(), nullptr);
  int const moves = Window.Log.SubMoves;
  Move(160, 120);
  // Only growth is asked for, because the number of moves the system delivers for one change of
  // position is not fixed.
  EXPECT_GT(Window.Log.SubMoves, moves);
  Button(MOUSEEVENTF_LEFTUP);
  // Releasing the capture hides the drag image; the action's end ends it.
  EXPECT_GE(Window.Log.SubHides, 1);
  EXPECT_EQ(Window.Log.SubEnds, 1);
  EXPECT_EQ(Window.Log.SubDeletes, 1);
  // The log outlives the sub-action, so a move after the end can show that nothing is counted any
  // more.
  int const after = Window.Log.SubMoves;
  Move(170, 120);
  EXPECT_EQ(Window.Log.SubMoves, after);
}

TEST_F(MouseActionTest, TheFirstMoveAfterLeavingAsksForTheLeaveNoticeAgain) {
  Move(50, 50);
  // The flag 0x10 is set by a move inside the window and cleared once the leaving is noticed, so
  // the next move inside has to set it again.
  EXPECT_TRUE(Window.IsIntFlagSet(0x10));
  Move(450, 50); // outside the window
  EXPECT_TRUE(PumpUntil([&] { return !Window.IsIntFlagSet(0x10); }));
  Move(60, 60);
  EXPECT_TRUE(Window.IsIntFlagSet(0x10));
}

TEST_F(MouseActionTest, AToolTipOfAStringIdIsShownAndNotFreedByTheWindow) {
  EnableToolTips(true);
  {
    TMouseWindow tipped;
    ASSERT_TRUE(tipped.Create());
    tipped.SetToolTip(1);
    char const* const text = GetStaticString(1);
    // The pointers are compared, not the characters: the window holds the table's own text and no
    // copy of it.
    EXPECT_EQ(tipped.GetToolTip(), text);
    EXPECT_TRUE(tipped.IsFlagSet(TWindow::FlagStaticToolTip));
    tipped.SetToolTip("own", true);
    EXPECT_STREQ(tipped.GetToolTip(), "own");
    SetForegroundWindow(tipped.GetHandle());
    POINT p{40, 40};
    ClientToScreen(tipped.GetHandle(), &p);
    SetCursorPos(p.x, p.y);
    PumpUntil([] { return GetUIThreadData()->CurrentPopupText != nullptr; });
    TPopupText const* const popup = GetUIThreadData()->CurrentPopupText;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(std::string(popup->GetText().c_str()), "own");
    // Back to the id before the window is destroyed, so that its destructor meets a text that it
    // must not free.
    tipped.SetToolTip(1);
  }
  // Gone with the static text left alone: the table still holds it.
  EXPECT_NE(GetStaticString(1), nullptr);
  EnableToolTips(false);
  // With tool tips switched off a text is not taken at all, so the getter answers null. The window
  // needs no handle for this.
  TMouseWindow untipped;
  untipped.SetToolTip("ignored", true);
  EXPECT_EQ(untipped.GetToolTip(), nullptr);
}

} // namespace
