// The about box: its lines, and a box opened without a main frame is an
// owner-less window that a person closes.
#include "program/shell/AboutBox.h"

#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

TEST(AboutBoxLines, VersionFirstThenCreditsBetweenEmptyLines) {
  TArray<TString<char>> const lines = AboutLines();
  // The assert guards the indexing below. The shortest list that passes is four lines: the
  // version, an empty line, one credit and the closing empty line.
  ASSERT_GE(lines.GetNumBusySlots(), 4);
  EXPECT_STREQ("Version 1.00a (build 74)", lines[0].c_str());
  EXPECT_STREQ("", lines[1].c_str());
  EXPECT_STREQ("", lines[lines.GetNumBusySlots() - 1].c_str());
}

class AboutBox : public ProgramTest::TLanguageFilesTest {};

TEST_F(AboutBox, OpensWithoutAMainFrameAsAnOwnerlessWindow) {
  // Both values start as the opposite of what is expected, so the checks fail if the handler did
  // not run.
  HWND owner = reinterpret_cast<HWND>(1);
  bool visible = false;
  // The answer is set up first because the window is examined and cancelled while RunAboutBox is
  // still running.
  ProgramTest::AnswerWhenShown([](HWND) { return true; },
                               [&](HWND window) {
                                 owner = ::GetWindow(window, GW_OWNER);
                                 visible = ::IsWindowVisible(window) != 0;
                                 ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
                               });
  RunAboutBox(nullptr);
  EXPECT_TRUE(ProgramTest::Answered());
  EXPECT_TRUE(visible);
  EXPECT_EQ(nullptr, owner);
}
