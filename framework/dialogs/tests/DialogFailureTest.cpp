// Failures of handlers that a dialog's loop runs, and of handlers run before
// a dialog is made: each reaches the resume question once, in order, and the
// dialog's set-up is never cut short by another's failure.
#include "foundation/errors/TException.h"
#include "framework/base/CallbackGuard.h"
#include "framework/dialogs/TDialog.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/LoopTestSupport.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace UvelleTest;

// Notes every failure that reaches the resume question and goes on.
class TReportingApp : public TApplication {
public:
  TReportingApp() : TApplication("dialog failures", gReportingModule, false) {}
  int Error(AException& failure, unsigned, unsigned) override {
    auto const* const own = dynamic_cast<TException const*>(&failure);
    Reported.push_back(own && own->HasText() ? own->GetText() : failure.why().c_str());
    return 0;
  }
  std::vector<std::string> Reported;
  static TModule* gReportingModule;
};
TModule* TReportingApp::gReportingModule = nullptr;

constexpr UINT kFailMessage = WM_APP + 92;

// A dialog of the system's own modal loop whose handlers fail three times
// before it closes.
class TFailingDialog : public TDialog {
public:
  TFailingDialog() : TDialog(nullptr, TResId(kSmallTemplate), GetDefModule()) {}
  bool EvInitDialog(HWND focus) override {
    bool const result = TDialog::EvInitDialog(focus);
    for (char const* text : {"one", "two", "three"}) {
      ::PostMessageA(Handle, kFailMessage, 0, reinterpret_cast<LPARAM>(text));
    }
    ::PostMessageA(Handle, WM_COMMAND, IDCANCEL, 0);
    return result;
  }

protected:
  void EvFail(WPARAM, LPARAM text) { throw TException(reinterpret_cast<char const*>(text)); }
  DECLARE_RESPONSE_TABLE(TFailingDialog);
};
DEFINE_RESPONSE_TABLE1(TFailingDialog, TDialog)
EV_MESSAGE(kFailMessage, EvFail, v_WPARAM_LPARAM), END_RESPONSE_TABLE;

TEST(DialogFailureTest, EveryFailureOfAModalDialogsHandlersComesOutInOrder) {
  OnAppThread<TReportingApp>([](TReportingApp& app) {
    TRunner runner;
    ASSERT_TRUE(runner.Create());
    TFailingDialog dialog;
    bool ended = false;
    runner.Post([&] {
      // The dialog's loop runs this too: the loop below ends once the
      // failures are out.
      runner.Post([&] { app.EndModal(5); });
      dialog.Execute();
      ended = true;
    });
    EXPECT_EQ(app.MessageLoop(), 5);
    EXPECT_EQ(app.Reported, std::vector<std::string>({"one", "two", "three"}));
    EXPECT_FALSE(ended) << "the first failure left Execute";
    EXPECT_EQ(dialog.GetHandle(), nullptr);
    EXPECT_FALSE(HasPendingException());
  });
}

constexpr UINT kFailLaterMessage = WM_APP + 93;

class TFailingRunner : public TRunner {
protected:
  void EvFail() { throw TException("stale"); }
  DECLARE_RESPONSE_TABLE(TFailingRunner);
};
DEFINE_RESPONSE_TABLE1(TFailingRunner, TRunner)
EV_MESSAGE(kFailLaterMessage, EvFail, v), END_RESPONSE_TABLE;

// A failure left by a handler that a plain send reached is not thrown into a
// later dialog's set-up: the dialog is made whole, and the failure comes out
// at the first pass of the loop that runs it.
TEST(DialogFailureTest, AnEarlierFailureLeavesALaterDialogsSetUpWhole) {
  OnAppThread<TReportingApp>([](TReportingApp& app) {
    TFailingRunner runner;
    ASSERT_TRUE(runner.Create());
    SendMessageA(runner.GetHandle(), kFailLaterMessage, 0, 0);
    ASSERT_TRUE(HasPendingException());
    TTestDialog dialog(&runner, kSizeableTemplate);
    bool initialised = false;
    dialog.OnInit = [&](TTestDialog& d) {
      initialised = true;
      d.Later([&] { d.Press(IDCANCEL); });
    };
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_TRUE(initialised);
    EXPECT_EQ(app.Reported, std::vector<std::string>({"stale"}));
    EXPECT_FALSE(HasPendingException());
  });
}

// A dialog whose set-up fails with a standard exception: the run ends with
// -1, the other windows enabled, and the failure is not swallowed but reaches
// the resume question of the loop around it, once, with its text.
TEST(DialogFailureTest, AFailedSetUpEndsTheRunAndTheLoopAroundAsksAboutIt) {
  OnAppThread<TQuestionApp>([](TQuestionApp& app) {
    TRunner runner;
    ASSERT_TRUE(runner.Create());
    TTestDialog dialog(&runner, kSmallTemplate);
    dialog.OnInit = [](TTestDialog&) { throw std::runtime_error("set-up failed"); };
    int result = 0;
    runner.Post([&] {
      result = dialog.Execute();
      runner.Post([&] { app.EndModal(6); });
    });
    TBoxAnswerer answerer(IDYES);
    EXPECT_EQ(app.MessageLoop(), 6);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(answerer.Count(), 1);
    EXPECT_EQ(app.Asked, std::vector<std::string>({"set-up failed"}));
    EXPECT_TRUE(IsWindowEnabled(runner.GetHandle()));
    EXPECT_EQ(GetNumModalDialogs(), 0);
    EXPECT_EQ(dialog.GetHandle(), nullptr);
    EXPECT_FALSE(HasPendingException());
  });
}

} // namespace
