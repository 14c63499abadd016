/*
 * Exercises the smaller services of a window: its settings file name, user event marks, auto-close
 * popup state, focus saving, captions, scroll bars and calls forwarded to its handle. Some tests
 * use window objects that are never created, because those services work on the object tree and
 * its attributes alone. The others call Create first, since their answers come from Windows. Popup
 * and focus-skip state sits in the thread's shared data, so the test that changes it also puts it
 * back.
 */
#include "foundation/files/TFileName.h"
#include "foundation/tests/TestData.h"
#include "framework/window/TFocusSaver.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TServicesTest : public ::testing::Test {
protected:
  void TearDown() override { UvelleTest::RestoreApp(); }
};

TEST_F(TServicesTest, TheIdentityNamesTheSettingsFileInTheApplicationsFolder) {
  TWindow window(static_cast<TWindow*>(nullptr), "settings");
  TFileName name("untouched");
  // Both a missing and an empty identity make the call fail, and a failed call must leave the
  // caller's name as it was.
  EXPECT_FALSE(window.GetConfigFileName(name));
  window.SetIdentity("");
  EXPECT_FALSE(window.GetConfigFileName(name));
  EXPECT_STREQ(TString<char>(name.GetName().c_str()).c_str(), "untouched");

  window.SetIdentity("Editor");
  ASSERT_TRUE(window.GetConfigFileName(name));
  // The folder is joined without a separator, so ProgramFolder() has to end with a backslash.
  std::string const expected = ProgramFolder() + "System\\WinConfig\\Editor.set";
  EXPECT_STREQ(TString<char>(name.GetName().c_str()).c_str(), expected.c_str());
}

TEST_F(TServicesTest, AUserEventMarksTheNearestFramedWindow) {
  TWindow frame(static_cast<TWindow*>(nullptr), "frame");
  frame.GetAttr().Style = WS_OVERLAPPEDWINDOW;
  TWindow middle(&frame, "middle");
  middle.GetAttr().Style = WS_CHILD;
  TWindow inner(&middle, "inner");
  inner.GetAttr().Style = WS_CHILD;
  // The search climbs from inner past middle, a plain child, to the first window with a frame. No
  // handle exists yet, so the styles can come only from the attributes.
  EXPECT_EQ(GetParentFrameWindow(&inner), &frame);
  inner.NotifyUserEvent();
  EXPECT_TRUE(frame.ExistUserEvent());
  EXPECT_FALSE(middle.ExistUserEvent());
  frame.ClearUserEvent();
  EXPECT_FALSE(frame.ExistUserEvent());

  TWindow bare(static_cast<TWindow*>(nullptr), "bare");
  // A bare popup style has no frame, so the climb runs out of parents and yields null.
  bare.GetAttr().Style = WS_POPUP;
  TWindow child(&bare, "child");
  child.GetAttr().Style = WS_CHILD;
  EXPECT_EQ(GetParentFrameWindow(&child), nullptr);
  // With no framed window above it, the event is dropped and marks neither window.
  child.NotifyUserEvent();
  EXPECT_FALSE(bare.ExistUserEvent());
  EXPECT_FALSE(child.ExistUserEvent());
}

TEST_F(TServicesTest, AutoClosePopupMarksApplyOnlyToTheCurrentPopup) {
  TWindow popup(static_cast<TWindow*>(nullptr), "popup");
  TWindow other(static_cast<TWindow*>(nullptr), "other");
  TUIThreadData& data = *GetUIThreadData();
  SetAutoClosePopupWindow(&popup);
  // Marks from a window that is not the registered popup must be ignored, so both flags stay
  // false.
  SetAutoClosePopupUsed(&other, true);
  SetAutoClosePopupVisited(&other, true);
  EXPECT_FALSE(data.AutoClosePopupUsed);
  EXPECT_FALSE(data.AutoClosePopupVisited);
  SetAutoClosePopupUsed(&popup, true);
  SetAutoClosePopupVisited(&popup, true);
  EXPECT_TRUE(data.AutoClosePopupUsed);
  EXPECT_TRUE(data.AutoClosePopupVisited);
  // A real timer gives the reset below an id to clear; the long interval keeps it from firing
  // during the test.
  data.AutoClosePopupTimer = SetTimer(nullptr, 0, 100000, nullptr);
  // Removing the popup also resets its used mark and timer id, so the next popup starts without
  // leftovers.
  SetAutoClosePopupWindow(nullptr);
  EXPECT_EQ(data.AutoClosePopup, nullptr);
  EXPECT_FALSE(data.AutoClosePopupUsed);
  EXPECT_EQ(data.AutoClosePopupTimer, 0u);

  // The value is only stored and compared, so it need not be a real window. It is set back to null
  // because the thread data outlives this test.
  SetFocusWindowForWhichToSkipPreProcess(reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(data.SkipPreProcessFocus, reinterpret_cast<HWND>(0x1234));
  SetFocusWindowForWhichToSkipPreProcess(nullptr);
}

TEST_F(TServicesTest, TheFocusSaverGivesTheFocusBackUnlessItsWindowIsGone) {
  TWindow frame(static_cast<TWindow*>(nullptr), "focus");
  frame.GetAttr().Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  ASSERT_TRUE(frame.Create());
  SetForegroundWindow(frame.GetHandle());
  HWND const first = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20,
                                   frame.GetHandle(), nullptr, GetModuleHandleA(nullptr), nullptr);
  HWND const second = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20,
                                    frame.GetHandle(), nullptr, GetModuleHandleA(nullptr), nullptr);
  SetFocus(first);
  // The saver can only remember first if it really has the focus, so going on without it would
  // prove nothing.
  ASSERT_EQ(GetFocus(), first);
  {
    // Remembers the focused window on construction and gives the focus back at the end of the
    // block.
    TFocusSaver saver;
    SetFocus(second);
  }
  EXPECT_EQ(GetFocus(), first);
  {
    TFocusSaver saver;
    SetFocus(second);
    // The remembered window is gone before the saver ends, so the saver must leave the focus on
    // second.
    DestroyWindow(first);
  }
  EXPECT_EQ(GetFocus(), second);
}

TEST_F(TServicesTest, TheCaptionIsCopiedAndSetOnlyWhenItDiffers) {
  TWindow window(static_cast<TWindow*>(nullptr), "first");
  window.GetAttr().Style = WS_OVERLAPPEDWINDOW;
  // False means that no window text was changed; the title is still stored, and Create uses it for
  // the new window.
  EXPECT_FALSE(window.SetCaption("before")); // no handle yet
  EXPECT_STREQ(window.GetTitle(), "before");
  ASSERT_TRUE(window.Create());
  EXPECT_STREQ(TWindow::GetWindowText(window.GetHandle()).c_str(), "before");
  // A separate array with equal text shows that captions are compared by content and not by
  // address.
  char text[] = "before";
  EXPECT_FALSE(window.SetCaption(text));
  EXPECT_NE(window.GetTitle(), text); // stored as a copy anyway
  EXPECT_TRUE(window.SetCaption("after"));
  EXPECT_STREQ(TWindow::GetWindowText(window.GetHandle()).c_str(), "after");
  EXPECT_STREQ(TWindow::GetWindowText(nullptr).c_str(), "");
  TString<unsigned short> const wide = TWindow::GetWindowTextW(window.GetHandle());
  // The length counts characters, not bytes: "after" gives 5 although each character takes two
  // bytes.
  EXPECT_EQ(wide.GetLength(), 5u);
  EXPECT_EQ(wide.c_str()[0], 'a');
}

TEST_F(TServicesTest, ScrollBarOperationsAnswerThroughScrollInfo) {
  TWindow window(static_cast<TWindow*>(nullptr), "scroll");
  window.GetAttr().Style = WS_OVERLAPPEDWINDOW | WS_VSCROLL;
  ASSERT_TRUE(window.Create());
  window.SetScrollRange(SB_VERT, 0, 100);
  window.SetScrollPage(SB_VERT, 10);
  // Starting at -1 shows that both values were really written, since 0 is a valid minimum.
  int min = -1;
  int max = -1;
  window.GetScrollRange(SB_VERT, min, max);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 100);
  EXPECT_EQ(window.GetScrollPage(SB_VERT), 10);
  EXPECT_EQ(window.SetScrollPos(SB_VERT, 40), 0);
  // The result is the position before the call, hence 40 here and 0 above. With a page of 10 the
  // highest position is 100 - 10 + 1 = 91, so 60 is not cut back.
  EXPECT_EQ(window.SetScrollPos(SB_VERT, 60), 40);
  EXPECT_EQ(window.GetScrollPos(SB_VERT), 60);
}

TEST_F(TServicesTest, ForwardingOperationsActOnTheHandle) {
  TWindow window(static_cast<TWindow*>(nullptr), "forward");
  window.GetAttr().Style = WS_OVERLAPPEDWINDOW;
  EXPECT_EQ(window.GetParentH(), nullptr);
  ASSERT_TRUE(window.Create());
  // For a child window the menu argument carries the control's id, here 7, which the dialog item
  // calls below look up.
  HWND const edit =
      CreateWindowA("EDIT", "42", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, window.GetHandle(),
                    reinterpret_cast<HMENU>(7), GetModuleHandleA(nullptr), nullptr);
  bool translated = false;
  EXPECT_EQ(window.GetDlgItemInt(7, &translated), 42u);
  EXPECT_TRUE(translated);
  window.SetDlgItemTextA(7, "x");
  // Only the flag is checked, because a result of 0 could also stand for a field that contains 0.
  window.GetDlgItemInt(7, &translated);
  EXPECT_FALSE(translated);
  EXPECT_EQ(window.GetDlgItem(7), edit);
  EXPECT_TRUE(window.IsChild(edit));
  EXPECT_TRUE(window.IsWindow());
  EXPECT_FALSE(window.IsWindowVisible());
  // The title "forward" has seven letters.
  EXPECT_EQ(window.GetWindowTextLengthA(), 7);
  TPoint p(0, 0);
  window.ClientToScreen(p);
  // Converting there and back cancels the window's position, so the result holds wherever Windows
  // placed it.
  window.ScreenToClient(p);
  EXPECT_EQ(p, TPoint(0, 0));
  // Windows calls the object's own thunk, which ties the handle to this TWindow.
  EXPECT_EQ(window.GetWindowProc(), reinterpret_cast<WNDPROC>(window.GetThunk()));
  window.SetRedraw(false);
  window.SetRedraw(true);
  // The parentheses keep the function-like GetWindowTask macro of the Windows headers from
  // replacing the method call.
  EXPECT_EQ((window.GetWindowTask)(), GetCurrentThreadId());
}

} // namespace
