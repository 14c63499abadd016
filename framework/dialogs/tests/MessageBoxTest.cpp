/*
 * Opens real message boxes and answers them from callbacks. A box call doesn't return until the
 * box is closed, so each test first registers its answer with AnswerNextBox, then makes the call
 * and checks the result. The callback inspects the controls by id and closes the box with a click,
 * a key or WM_CLOSE. Buttons have the ids 300 upwards in label order, the text is 100, the icon
 * 200 and the suppression check box 400. ShowMessage answers with the button's index from 0,
 * FrameworkMessageBox with a Windows id such as IDNO.
 */
#include "framework/dialogs/TMessageBox.h"

#include "foundation/sync/TVitalInterThreadMessage.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/dialogs/MessageMarkup.h"
#include "framework/dialogs/MessageShowStatus.h"
#include "framework/dialogs/SmallDialogControls.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/TestInput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

using UvelleTest::Answered;

// Must be called before the box is opened. The condition lets only a TMessageBox through, which is
// what BoxOf relies on.
void AnswerNextBox(std::function<void(HWND)> answer) {
  UvelleTest::AnswerWhenShown(
      [](HWND window) { return dynamic_cast<TMessageBox*>(GetWindowPtr(window)) != nullptr; },
      std::move(answer));
}

// Dereferences the cast without a test, so the handle must belong to a TMessageBox.
TMessageBox& BoxOf(HWND box) {
  return *dynamic_cast<TMessageBox*>(GetWindowPtr(box));
}

// Gives at most 511 characters, and an empty string for a control that doesn't exist.
std::string TextOf(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// BM_CLICK is sent, not posted, so the click has been handled when this returns.
void Press(HWND box, int id) {
  SendMessageA(GetDlgItem(box, id), BM_CLICK, 0, 0);
}

void Tap(WORD key) {
  UvelleTest::SendKey(key, true);
  UvelleTest::SendKey(key, false);
}

// The two corners are mapped as two points from screen to client coordinates of the box, so that
// results compare directly with each other and with GetClientRect.
TRect RectIn(HWND box, int id) {
  TRect rect;
  GetWindowRect(GetDlgItem(box, id), &rect);
  MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

class MessageBoxTest : public UvelleTest::TLanguageFilesTest {};

TEST_F(MessageBoxTest, SystemTypeGivesItsButtonsFocusAndEscape) {
  AnswerNextBox([](HWND box) {
    UvelleTest::PumpFor(100);
    EXPECT_EQ(TextOf(GetDlgItem(box, 300)), "&Yes");
    EXPECT_EQ(TextOf(GetDlgItem(box, 301)), "&No");
    EXPECT_EQ(TextOf(GetDlgItem(box, 302)), "&Cancel");
    EXPECT_EQ(GetDlgItem(box, 303), nullptr);
    EXPECT_EQ(GetFocus(), GetDlgItem(box, 301)) << "the second button is the default";
    // The type passed below names no icon; the information icon is what the box then takes.
    EXPECT_EQ(BoxOf(box).GetIconId(), kInformationIconId);
    Tap(VK_ESCAPE);
  });
  EXPECT_EQ(FrameworkMessageBox("Save the changes?", nullptr, MB_YESNOCANCEL | MB_DEFBUTTON2),
            IDCANCEL);
  EXPECT_TRUE(Answered());

  // Yes and No have no escape button: Escape and the close box leave the box
  // open, the access key of No answers.
  AnswerNextBox([](HWND box) {
    EXPECT_EQ(BoxOf(box).GetIconId(), kQuestionIconId);
    Tap(VK_ESCAPE);
    SendMessageA(box, WM_CLOSE, 0, 0);
    // Gives the Escape key time to be dispatched; had it or WM_CLOSE ended the box, the visibility
    // check would fail.
    UvelleTest::PumpFor(100);
    EXPECT_TRUE(IsWindowVisible(box));
    Tap('N');
  });
  EXPECT_EQ(FrameworkMessageBox("Go on?", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_TRUE(Answered());
}

TEST_F(MessageBoxTest, ABoxWithoutButtonsGetsOneOkButtonThatClosesIt) {
  struct {
    char const* text;
    int type; // -1: ShowMessage without an escape button
    int expected;
  } const cases[] = {
      {"Plain words", -1, 0},
      {"Kind without buttons", MB_CANCELTRYCONTINUE | MB_ICONSTOP, IDOK},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    AnswerNextBox([](HWND box) {
      EXPECT_EQ(TextOf(GetDlgItem(box, 300)), "&OK");
      EXPECT_EQ(GetDlgItem(box, 301), nullptr);
      // The only button, index 0, is also the escape button. That is why WM_CLOSE ends this box
      // although it leaves a Yes/No box open.
      EXPECT_EQ(BoxOf(box).GetEscapeButton(), 0);
      SendMessageA(box, WM_CLOSE, 0, 0);
    });
    // The negative type selects ShowMessage, which answers index 0; the other case goes through
    // FrameworkMessageBox and answers IDOK for the same button.
    int const answer = c.type < 0 ? ShowMessage(nullptr, c.text, "t", 0, -1)
                                  : FrameworkMessageBox(c.text, "t", c.type);
    EXPECT_EQ(answer, c.expected);
    EXPECT_TRUE(Answered());
  }
}

TEST_F(MessageBoxTest, ASuppressedMessageAnswersAtOnceUntilTheStatusFileGoes) {
  // The markup in double parentheses supplies the two labels, the key k1 under which the choice is
  // stored, the offer to suppress the message and the exclamation icon.
  char const* const text = "Go?((Yes|No))((%k1%))((s))((i=!))";
  AnswerNextBox([](HWND box) {
    EXPECT_EQ(TextOf(box), "Caption");
    EXPECT_EQ(BoxOf(box).GetIconId(), kExclamationIconId);
    EXPECT_EQ(TextOf(GetDlgItem(box, 301)), "&No");
    EXPECT_EQ(GetDlgItem(box, 302), nullptr);
    HWND const check = GetDlgItem(box, 400);
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(IsWindowVisible(check));
    // The choice sits below the buttons.
    EXPECT_GT(RectIn(box, 400).top, RectIn(box, 300).bottom);
    // The check box has to be set first, because the button closes the box.
    Press(box, 400);
    Press(box, 300);
  });
  EXPECT_EQ(ShowMessage(nullptr, text, "Caption", 0, 1), 0);
  EXPECT_EQ(UvelleTest::ReadWholeFile(StatusFile()), "k1\r\n");
  // No answer is registered here, as no box may open. The result -1 differs from every button
  // index, so a caller can tell a suppressed message from a pressed button.
  EXPECT_EQ(ShowMessage(nullptr, text, "Caption", 0, 1), -1);
  // The same key suppresses the message here too, although the call and the labels differ; the
  // answer is then IDNO, not -1.
  EXPECT_EQ(FrameworkMessageBox("Go?((%k1%))((s))", nullptr, MB_YESNO), IDNO);

  // A new run without the file shows the box again; left unchecked, the
  // message stays shown.
  DeleteFileA(StatusFile().c_str());
  // Deleting the file isn't enough to stand for a new run: the status held by the process has to
  // be dropped as well.
  TMessageShowStatus::ForgetProcess();
  // Escape answers with the index passed as the last argument of ShowMessage, here 1, the No
  // button.
  AnswerNextBox([](HWND) { Tap(VK_ESCAPE); });
  EXPECT_EQ(ShowMessage(nullptr, text, "Caption", 0, 1), 1);
  EXPECT_TRUE(Answered());
  EXPECT_TRUE(TMessageShowStatus::Process().IsShown("k1"));

  // Without a key there is no choice to offer.
  AnswerNextBox([](HWND box) {
    EXPECT_FALSE(BoxOf(box).IsSuppressible());
    EXPECT_EQ(GetDlgItem(box, 400), nullptr);
    Press(box, 301);
  });
  EXPECT_EQ(ShowMessage(nullptr, "Go?((Yes|No))((s))", nullptr, 0, 1), 1);
}

TEST_F(MessageBoxTest, SevenLabelsShowSixButtonsWithTheirOwnAccessKeys) {
  AnswerNextBox([](HWND box) {
    // Each label takes its first letter that is still free. Alpha takes A, so Apple moves on to p
    // and Axe to x, while B, C and D keep their first letters. The seventh label, E, gets no
    // button.
    char const* const expected[] = {"&Alpha", "A&pple", "A&xe", "&B", "&C", "&D"};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(TextOf(GetDlgItem(box, 300 + i)), expected[i]);
    }
    EXPECT_EQ(BoxOf(box).GetLabels().GetCount(), 6);
    // X belongs to Axe, the third label, so the call answers 2.
    Tap('X');
  });
  EXPECT_EQ(ShowMessage(nullptr, "Pick one((Alpha|Apple|Axe|B|C|D|E))", nullptr, 0, -1), 2);
}

// The text shows as written: backslashes and braces of a path are escaped in
// the rich text and come back single from the control.
TEST_F(MessageBoxTest, PathsAndBracesShowAsWritten) {
  char const* const message = "Cannot open\nC:\\a\\{b}.txt\nat -12 or 0x1F?";
  AnswerNextBox([](HWND box) {
    // In the rich text each backslash is doubled and each brace gets a backslash of its own:
    // \a\{b} becomes \\a\\\{b\}. Find answers -1 when the text isn't there.
    EXPECT_NE(BoxOf(box).GetDisplayText().Find("C:\\\\a\\\\\\{b\\}.txt", 0), -1)
        << BoxOf(box).GetDisplayText().c_str();
    std::string shown = TextOf(GetDlgItem(box, 100));
    EXPECT_NE(shown.find("C:\\a\\{b}.txt"), std::string::npos) << shown;
    Press(box, 300);
  });
  EXPECT_EQ(ShowMessage(nullptr, message, nullptr, 0, 0), 0);
}

// The layout's rules, not where wrapped lines land: the text stays within
// the width the search may use and the height the screen allows, the buttons
// form one centred row below it, and everything lies inside the box.
TEST_F(MessageBoxTest, LayoutKeepsTextAndButtonsInsideTheirBounds) {
  // Two runs of 60 letters without a space test the width; the 80 short lines below test the
  // height.
  std::string const longPath =
      "\"C:\\" + std::string(60, 'p') + "\\" + std::string(60, 'q') + "\\file.wav\"";
  std::string longLines;
  for (int i = 0; i < 80; ++i) {
    longLines += "Line " + std::to_string(i) + " of a long report.\n";
  }
  std::string const texts[] = {"Short.", "The file " + longPath + " is missing.", longLines};
  for (std::string const& text : texts) {
    SCOPED_TRACE(text.substr(0, 30));
    AnswerNextBox([](HWND box) {
      TRect client;
      GetClientRect(box, &client);
      TRect const textRect = RectIn(box, 100);
      TRect const yes = RectIn(box, 300);
      TRect const no = RectIn(box, 301);
      TRect const icon = RectIn(box, 200);
      MONITORINFO monitor{};
      monitor.cbSize = sizeof monitor;
      GetMonitorInfoA(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
      TRect const screen(monitor.rcMonitor);
      TRect window;
      GetWindowRect(box, &window);
      EXPECT_LE(window.Width(), screen.Width());
      // The text's height is bounded so that the box stays near 80 % of
      // the screen.
      EXPECT_LE(window.Height(), screen.Height() * 85 / 100);
      EXPECT_GE(textRect.left, icon.right);
      EXPECT_LE(textRect.right, client.right);
      EXPECT_GE(textRect.top, 0);
      EXPECT_LT(textRect.bottom, yes.top);
      EXPECT_EQ(yes.top, no.top);
      EXPECT_EQ(yes.Width(), no.Width());
      // The client area starts at 0, so the left margin is yes.left. One pixel is allowed for an
      // odd remainder: with a client width of 301 and a row from 100 to 200, the margins are 100
      // and 101.
      EXPECT_LE(std::abs(yes.left - (client.right - no.right)), 1) << "the row is centred";
      EXPECT_LE(yes.bottom, client.bottom);
      Press(box, 300);
    });
    EXPECT_EQ(ShowMessage(nullptr, (text + "((Yes|No))").c_str(), nullptr, 0, 1), 0);
  }
}

TEST_F(MessageBoxTest, AWorkerWaitsForTheBoxOnTheMainThread) {
  std::atomic<bool> returned{false};
  // Starts at a value that is no button index, so an answer that was never stored can't pass for
  // one.
  std::atomic<int> answer{-5};
  bool waited = false;
  AnswerNextBox([&returned, &waited](HWND box) {
    UvelleTest::PumpFor(100);
    // Read after 100 ms of pumping with the box still open: a ShowMessage that didn't wait would
    // have set the flag by then.
    waited = !returned.load();
    Press(box, 301);
  });
  std::thread worker([&] {
    answer = ShowMessage(nullptr, "From a worker((A|B))", nullptr, 0, 1);
    returned = true;
  });
  // The main thread must keep processing inter-thread messages here, since the worker's box
  // depends on it; joining at once would leave both threads waiting for each other.
  EXPECT_TRUE(UvelleTest::PumpUntil(
      [&returned] {
        ProcessInterthreadMessages();
        return returned.load();
      },
      10000));
  worker.join();
  EXPECT_TRUE(waited);
  EXPECT_EQ(answer.load(), 1);
}

} // namespace
