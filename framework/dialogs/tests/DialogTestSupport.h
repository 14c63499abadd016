// What the dialog tests share: a dialog on a template of the test program
// (DialogTests.rc) that runs work posted to itself from inside whatever loop
// runs it, so that a test drives a modal dialog as a person would.
#ifndef FRAMEWORK_DIALOGS_TESTS_DIALOGTESTSUPPORT_H
#define FRAMEWORK_DIALOGS_TESTS_DIALOGTESTSUPPORT_H

#include "framework/dialogs/Dialog.h"

#include <windows.h>

#include <deque>
#include <functional>

namespace UvelleTest {

// Template ids of DialogTests.rc.
enum : int {
  kItemsTemplate = 500,
  kSizeableTemplate = 501,
  kCancelFirstTemplate = 502,
  kOkFirstTemplate = 503,
  kNoCancelTemplate = 504,
  kSmallTemplate = 505,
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

} // namespace UvelleTest

#endif
