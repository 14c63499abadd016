// What the dialog tests share: a dialog on a template of the test program
// (DialogTests.rc) that runs work posted to itself from inside whatever loop
// runs it, so that a test drives a modal dialog as a person would.
#ifndef FRAMEWORK_DIALOGS_TESTS_DIALOGTESTSUPPORT_H
#define FRAMEWORK_DIALOGS_TESTS_DIALOGTESTSUPPORT_H

#include "framework/dialogs/Dialog.h"
#include "framework/window/tests/TestInput.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

class TModule;

namespace UvelleTest {

// Template ids of DialogTests.rc.
enum : int {
  kItemsTemplate = 500,
  kSizeableTemplate = 501,
  kCancelFirstTemplate = 502,
  kOkFirstTemplate = 503,
  kNoCancelTemplate = 504,
  kSmallTemplate = 505,
  kSpinTemplate = 507,
};

class TTestDialog : public Dialog {
public:
  explicit TTestDialog(TWindow* parent, int resourceId = kItemsTemplate);

  // Runs once the window is initialised, inside WM_INITDIALOG.
  std::function<void(TTestDialog&)> OnInit;
  // Runs when the loop that runs the dialog dispatches it.
  void Later(std::function<void()> work);
  // Presses a push button of the dialog as its click notification does.
  void Press(int id);

  bool EvInitDialog(HWND focus) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  using TWindow::Placement;

private:
  std::deque<std::function<void()>> Work;
};

// The folder of the test program, with its closing backslash.
std::string ProgramFolder();
std::string ReadWholeFile(std::string const& name);

// The language's files that the framework's own boxes need, in place for
// the test as the early start-up puts them: the English string file, the
// English resource library (templates) and the common resources (icons).
// The shown-message status file starts and ends empty.
class TLanguageFilesTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  static std::string StatusFile();

  // The string file handed to the foundation, kept for the test's length.
  std::string Strings;

private:
  std::unique_ptr<TModule> Localized;
  std::unique_ptr<TModule> Common;
  TModule* PreviousLocalized = nullptr;
  TModule* PreviousCommon = nullptr;
};

} // namespace UvelleTest

#endif
