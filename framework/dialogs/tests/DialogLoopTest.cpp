// The dialog's own modal loop, its placement, the disabling of the other
// windows, the size grip, the minimum tracking size and context help.
#include "framework/base/CallbackGuard.h"
#include "framework/controls/TEdit.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/LoopTestSupport.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace UvelleTest;

class DialogLoopTest : public THostTest {};

// A rule that counts its runs, so that a test sees idle processing go on.
class TIdleDialog : public TTestDialog {
public:
  explicit TIdleDialog(TWindow* parent) : TTestDialog(parent, kSmallTemplate) {
    CreateEditControl(100, "", 0);
  }
  int RuleRuns = 0;
  void Rule(TCommandEnabler&) { ++RuleRuns; }
  DECLARE_RESPONSE_TABLE(TIdleDialog);
};
DEFINE_RESPONSE_TABLE1(TIdleDialog, TTestDialog)
EV_CONTROL_RULE(100, Rule), END_RESPONSE_TABLE;

TEST_F(DialogLoopTest, TheOwnLoopKeepsIdleProcessingAndDisablesTheParentMeanwhile) {
  TIdleDialog dialog(&Host);
  bool parentDisabled = false;
  bool modal = false;
  int modalCount = 0;
  int runsBefore = 0;
  dialog.OnInit = [&](TTestDialog& d) {
    d.Later([&] {
      parentDisabled = !IsWindowEnabled(Host.GetHandle());
      modal = dialog.IsModalDialog();
      modalCount = GetNumModalDialogs();
      runsBefore = dialog.RuleRuns;
      // The loop goes idle when the queue is empty: the rules run there.
      PostMessageA(dialog.GetHandle(), WM_NULL, 0, 0);
      dialog.Later([&] { dialog.Press(IDOK); });
    });
  };
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_TRUE(parentDisabled);
  EXPECT_TRUE(modal);
  EXPECT_EQ(modalCount, 1);
  EXPECT_GT(dialog.RuleRuns, runsBefore);
  EXPECT_TRUE(IsWindowEnabled(Host.GetHandle()));
  EXPECT_EQ(GetNumModalDialogs(), 0);
  EXPECT_FALSE(dialog.IsModalDialog());
}

TEST_F(DialogLoopTest, TheFirstRunIsCentredAndTheNextOpensWhereTheLastWasClosed) {
  TTestDialog dialog(&Host, kSmallTemplate);
  TRect first;
  TRect second;
  bool centred = false;
  dialog.OnInit = [&](TTestDialog& d) {
    d.Later([&] {
      first = dialog.GetWindowRect();
      centred = dialog.WasCenteredAtStart();
      dialog.SetWindowPos(nullptr, 70, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      dialog.Press(IDCANCEL);
    });
  };
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_TRUE(centred);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoA(MonitorFromRect(&first, MONITOR_DEFAULTTONEAREST), &info);
  int const screenCentre = (info.rcMonitor.left + info.rcMonitor.right) / 2;
  EXPECT_NEAR((first.left + first.right) / 2, screenCentre, 2);
  auto* const edit = dynamic_cast<TWindow*>(dialog.ChildWithId(100));
  ASSERT_NE(edit, nullptr);
  bool editMadeAgain = false;
  dialog.OnInit = [&](TTestDialog& d) {
    d.Later([&] {
      second = dialog.GetWindowRect();
      centred = dialog.WasCenteredAtStart();
      editMadeAgain = dialog.GetDlgItem(100) != nullptr;
      dialog.Press(IDCANCEL);
    });
  };
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_EQ(second.TopLeft(), TPoint(70, 90));
  EXPECT_TRUE(editMadeAgain);
}

// Each of two nested dialogs re-enables only what it disabled itself, and a
// window that was destroyed meanwhile is not touched.
TEST_F(DialogLoopTest, NestedDialogsReenableOnlyWhatTheyDisabled) {
  auto* const other = new TWindow(static_cast<TWindow*>(nullptr), "other");
  other->GetAttr().Style = WS_OVERLAPPEDWINDOW;
  ASSERT_TRUE(other->Create());
  TTestDialog outer(&Host, kSmallTemplate);
  bool hostDisabledInside = false;
  bool hostEnabledAfterInner = true;
  bool otherEnabledAfterInner = false;
  outer.OnInit = [&](TTestDialog& d) {
    d.Later([&] {
      TTestDialog inner(other, kSmallTemplate);
      inner.OnInit = [&](TTestDialog& i) {
        i.Later([&] {
          hostDisabledInside = !IsWindowEnabled(Host.GetHandle());
          i.Press(IDOK);
        });
      };
      inner.Execute();
      hostEnabledAfterInner = IsWindowEnabled(Host.GetHandle()) != FALSE;
      otherEnabledAfterInner = IsWindowEnabled(other->GetHandle()) != FALSE;
      outer.Press(IDOK);
    });
  };
  EXPECT_EQ(outer.Execute(), IDOK);
  EXPECT_TRUE(hostDisabledInside);
  EXPECT_FALSE(hostEnabledAfterInner) << "the outer dialog still runs";
  EXPECT_TRUE(otherEnabledAfterInner);
  EXPECT_TRUE(IsWindowEnabled(Host.GetHandle()));
  // The disabled parent is destroyed while its dialog runs: the dialog goes
  // with it, its loop ends, and the dead handle is not touched.
  // Owned by the parent's object, which outlives it here.
  auto* const third = new TTestDialog(other, kSmallTemplate);
  HWND const stale = other->GetHandle();
  third->OnInit = [&](TTestDialog& d) { d.Later([&] { other->Destroy(); }); };
  EXPECT_EQ(third->Execute(), IDCANCEL);
  EXPECT_FALSE(IsWindow(stale));
  EXPECT_EQ(third->GetHandle(), nullptr);
  EXPECT_EQ(GetNumModalDialogs(), 0);
  delete other;
}

// Ends the loop that runs when a dialog's loop outlives the dialog (the
// fault these tests guard), so that the test fails instead of hanging: a
// correct run returns long before its one tick.
class TLoopRescue {
public:
  TLoopRescue() : Timer(::SetTimer(nullptr, 0, 5000, &Tick)) { Rescued = false; }
  ~TLoopRescue() { ::KillTimer(nullptr, Timer); }
  TLoopRescue(TLoopRescue const&) = delete;
  TLoopRescue& operator=(TLoopRescue const&) = delete;
  static bool Rescued;

private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Rescued = true;
    App().EndModal(-7);
  }
  UINT_PTR const Timer;
};
bool TLoopRescue::Rescued = false;

// A frame in a loop of its own, as the print preview runs from its dialog:
// destroying it ends the innermost loop.
class TOwnedLoopFrame : public TFrameWindow {
public:
  explicit TOwnedLoopFrame(TWindow* owner) : TFrameWindow(owner, "preview", nullptr) {}
  void CleanupWindow() override {
    GetApplication()->EndModal(IDCANCEL);
    TFrameWindow::CleanupWindow();
  }
};

// A cancel that reaches the dialog while the loop of a frame it opened runs
// (the frame's loop dispatches every message of the thread) closes the
// dialog and its frame; the dialog's own loop, which was not the innermost,
// ends as well instead of running on without its window.
TEST_F(DialogLoopTest, ADialogClosedInsideALoopItStartedEndsItsOwnLoopToo) {
  TTestDialog dialog(&Host, kSmallTemplate);
  bool frameShown = false;
  dialog.OnInit = [&](TTestDialog& d) {
    d.Later([&] {
      auto* const frame = new TOwnedLoopFrame(&dialog);
      ASSERT_TRUE(frame->Create());
      frameShown = true;
      ::PostMessageA(dialog.GetHandle(), WM_COMMAND, IDCANCEL, 0);
      dialog.GetApplication()->BeginModal(frame);
    });
  };
  TLoopRescue const rescue;
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_TRUE(frameShown);
  EXPECT_FALSE(TLoopRescue::Rescued) << "the dialog's loop ran on after the dialog had gone";
  EXPECT_EQ(dialog.GetHandle(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(Host.GetHandle()));
  EXPECT_EQ(GetNumModalDialogs(), 0);
}

// A dialog that ends while it is made (a message pumped by its set-up closes
// it) answers at once: it starts no loop that nothing would end, it does not
// end the loop around it, and the windows it would have disabled stay
// enabled.
TEST_F(DialogLoopTest, ADialogEndedWhileItIsMadeRunsNoLoopAndLeavesTheOuterOne) {
  TTestDialog dialog(&Host, kSmallTemplate);
  dialog.OnInit = [&](TTestDialog& d) {
    d.Later([&] { d.Press(IDCANCEL); });
    d.GetApplication()->PumpWaitingMessages();
  };
  TRunner runner;
  ASSERT_TRUE(runner.Create());
  int result = 0;
  bool outerWentOn = false;
  runner.Post([&] {
    result = dialog.Execute();
    runner.Post([&] {
      outerWentOn = true;
      App().EndModal(5);
    });
  });
  TLoopRescue const rescue;
  EXPECT_EQ(App().MessageLoop(), 5);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(outerWentOn);
  EXPECT_FALSE(TLoopRescue::Rescued) << "the dialog's loop ran on after the dialog had gone";
  EXPECT_FALSE(IsWindow(dialog.GetHandle()));
  EXPECT_TRUE(IsWindowEnabled(Host.GetHandle()));
  EXPECT_EQ(GetNumModalDialogs(), 0);
}

// A standard exception of a handler is asked about in the dialog's own loop,
// once, and the dialog goes on until the user ends it.
TEST_F(DialogLoopTest, AHandlerThatThrowsIsAskedAboutOnceAndTheDialogGoesOn) {
  TTestDialog dialog(&Host, kSmallTemplate);
  int runs = 0;
  bool stillModal = false;
  dialog.OnInit = [&](TTestDialog& d) {
    d.Later([&] {
      ++runs;
      d.Later([&] {
        stillModal = dialog.IsModalDialog();
        dialog.Press(IDOK);
      });
      throw std::runtime_error("handler failed");
    });
  };
  TBoxAnswerer answerer(IDYES);
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(stillModal);
  EXPECT_EQ(answerer.Count(), 1);
  EXPECT_FALSE(HasPendingException());
  EXPECT_TRUE(IsWindowEnabled(Host.GetHandle()));
  EXPECT_EQ(GetNumModalDialogs(), 0);
  EXPECT_EQ(dialog.GetHandle(), nullptr);
}

// A fold button looks like a minimise button: a modal dialog shows none,
// while a modeless dialog with a caption still folds.
TEST_F(DialogLoopTest, ModalDialogsShowNoFoldButtonAndModelessOnesDo) {
  TTestDialog dialog(&Host, kSmallTemplate);
  bool folds = true;
  LONG_PTR style = 0;
  dialog.OnInit = [&](TTestDialog& d) {
    folds = d.HasFoldButton();
    style = ::GetWindowLongPtrA(d.GetHandle(), GWL_STYLE);
    d.Later([&] { dialog.Press(IDCANCEL); });
  };
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_FALSE(folds);
  EXPECT_EQ(0, style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  auto* const modeless = new TTestDialog(&Host, kSmallTemplate);
  ASSERT_TRUE(modeless->Create());
  EXPECT_TRUE(modeless->HasFoldButton());
  modeless->Destroy(IDCANCEL);
}

TEST_F(DialogLoopTest, ShowOrCreateMakesTheDialogOnceAndHidesItWhenAsked) {
  auto* const dialog = new TTestDialog(&Host, kSmallTemplate);
  EXPECT_EQ(dialog->ShowOrCreate(nullptr, true, true), dialog);
  EXPECT_FALSE(dialog->IsWindowVisible());
  HWND const handle = dialog->GetHandle();
  EXPECT_EQ(dialog->ShowOrCreate(nullptr, true, false), dialog);
  EXPECT_EQ(dialog->GetHandle(), handle);
  EXPECT_TRUE(dialog->IsWindowVisible());
  EXPECT_EQ(Dialog::FindWithId(&Host, kSmallTemplate), dialog);
  dialog->Destroy(IDCANCEL);
}

// --- Grip, minimum size and help ------------------------------------------------------

TEST_F(DialogLoopTest, TheGripAnswersTheCornerAndTheTagsKeepTheMinimumSize) {
  auto* const dialog = new TTestDialog(&Host, kSizeableTemplate);
  ASSERT_TRUE(dialog->Create());
  EXPECT_TRUE(dialog->HasGrip()) << "taken from the thick frame";
  TRect const window = dialog->GetWindowRect();
  LRESULT const corner =
      dialog->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.right - 10, window.bottom - 10));
  EXPECT_EQ(corner, HTBOTTOMRIGHT);
  TPoint const centre((window.left + window.right) / 2, (window.top + window.bottom) / 2);
  EXPECT_EQ(dialog->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)), HTCLIENT);
  MINMAXINFO info{};
  dialog->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, dialog->GetOriginalSize(false).cx);
  EXPECT_EQ(info.ptMinTrackSize.y, dialog->GetOriginalSize(false).cy);
  dialog->Destroy(IDCANCEL);
}

TEST_F(DialogLoopTest, F1OverAControlPostsTheHelpCommandToItsDialog) {
  class THelpDialog : public TTestDialog {
  public:
    using TTestDialog::TTestDialog;
    int HelpCommands = 0;
    LRESULT EvCommand(UINT id, HWND control, UINT code) override {
      if (id == kHelpCommand) {
        ++HelpCommands;
        return 0;
      }
      return TTestDialog::EvCommand(id, control, code);
    }
  };
  auto* const dialog = new THelpDialog(&Host, kSmallTemplate);
  ASSERT_TRUE(dialog->Create());
  dialog->ShowWindow(SW_SHOW);
  SetForegroundWindow(dialog->GetHandle());
  SetFocus(dialog->GetDlgItem(100));
  PumpFor(30);
  Key(VK_F1, true);
  PumpFor(30);
  Key(VK_F1, false);
  EXPECT_TRUE(PumpUntil([&] { return dialog->HelpCommands > 0; }, 1000));
  dialog->Destroy(IDCANCEL);
}

} // namespace
