/*
 * Checks which text, caption and type reach the system message box, without showing one. Each test
 * installs a replacement function, calls the wrappers and puts the previous function back at its
 * end. The replacements are plain functions, so they hand their findings to the tests through
 * globals. The second test calls from a worker while the main thread pumps.
 */
#include "framework/dialogs/MessageBoxes.h"

#include "framework/base/UvelleMessageBox.h"

#include "foundation/sync/TVitalInterThreadMessage.h"
#include "framework/window/tests/TestInput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

struct TShownBox {
  std::string Text;
  std::string Caption;
  unsigned Type = 0;
};
TShownBox gShown;

int Record(HWND owner, char const* text, char const* caption, unsigned type) {
  EXPECT_EQ(owner, nullptr);
  // A null caption is recorded as "(null)", so the test can tell it from the empty caption the
  // wrappers are expected to pass.
  gShown = {text, caption ? caption : "(null)", type};
  return IDNO;
}

// Before an application object exists every box is the system's, on top of
// everything and without owner.
TEST(MessageBoxesTest, SystemBoxGetsTheTypeAndTheIcon) {
  TUvelleMessageBoxFunction const previous = SetUvelleMessageBoxFunction(Record);
  unsigned const added = MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST;
  // The lambdas capture nothing and so convert to function pointers. In these cases ChoiceMessage
  // adds the question icon only where the type has no icon: MB_YESNO gains it, MB_YESNO with the
  // exclamation icon stays as it is.
  struct {
    int (*show)();
    unsigned type;
    char const* caption;
  } const cases[] = {
      {[] { return Uvelle::ShowMessageBox("t", nullptr, MB_YESNOCANCEL | MB_DEFBUTTON2); },
       MB_YESNOCANCEL | MB_DEFBUTTON2, ""},
      // A help id adds the Help button.
      {[] { return Uvelle::ShowMessageBox("t", "c", MB_OK, 7, 0); }, MB_OK | MB_HELP, "c"},
      {[] { return ChoiceMessage("t", MB_YESNO); }, MB_YESNO | MB_ICONQUESTION, ""},
      {[] { return ChoiceMessage("t", MB_YESNO | MB_ICONEXCLAMATION); },
       MB_YESNO | MB_ICONEXCLAMATION, ""},
      {[] { return ChoiceMessage("t", MB_OKCANCEL | MB_ICONSTOP); }, MB_OKCANCEL | MB_ICONSTOP, ""},
      {[] { return InfoMessage("t"); }, MB_ICONINFORMATION, ""},
      {[] { return ExclamMessage("t"); }, MB_ICONEXCLAMATION, ""},
      {[] { return StopMessage("t"); }, MB_ICONSTOP, ""},
  };
  for (auto const& c : cases) {
    // Cleared so that a wrapper that shows nothing can't pass on the previous case's record.
    gShown = {};
    EXPECT_EQ(c.show(), IDNO);
    EXPECT_EQ(gShown.Text, "t");
    EXPECT_EQ(gShown.Caption, c.caption);
    EXPECT_EQ(gShown.Type, c.type | added);
  }
  SetUvelleMessageBoxFunction(previous);
}

DWORD gShownOnThread = 0;
std::atomic<bool> gWorkerReturned{false};
bool gWorkerWaited = false;

int AnswerAfterAWhile(HWND, char const*, char const*, unsigned) {
  gShownOnThread = GetCurrentThreadId();
  // Holds the box open for 150 ms, long enough for a worker that doesn't wait to return and set
  // its flag.
  UvelleTest::PumpFor(150);
  gWorkerWaited = !gWorkerReturned.load();
  return IDOK;
}

TEST(MessageBoxesTest, WorkerThreadWaitsForTheBoxOnTheMainThread) {
  TUvelleMessageBoxFunction const previous = SetUvelleMessageBoxFunction(AnswerAfterAWhile);
  gShownOnThread = 0;
  gWorkerReturned = false;
  gWorkerWaited = false;
  std::atomic<int> answer{0};
  std::thread worker([&answer] {
    answer = StopMessage("Worker's message");
    gWorkerReturned = true;
  });
  // The worker's request is served from this loop, so it has to run before the join.
  EXPECT_TRUE(UvelleTest::PumpUntil(
      [] {
        ProcessInterthreadMessages();
        return gWorkerReturned.load();
      },
      10000));
  worker.join();
  EXPECT_EQ(gShownOnThread, GetCurrentThreadId());
  EXPECT_TRUE(gWorkerWaited) << "the worker must wait while the box is open";
  EXPECT_EQ(answer.load(), IDOK);
  SetUvelleMessageBoxFunction(previous);
}

} // namespace
