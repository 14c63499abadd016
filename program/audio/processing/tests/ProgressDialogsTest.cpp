// The progress dialogs of offline work, run modally in a harness: the
// polling dialog follows its function and ends at its end, a cancel asks
// the work to stop and waits until it has; the thread-aware dialog closes
// once its worker is done and never returns before the thread has ended.
#include "program/audio/processing/ProgressDialogs.h"
#include "program/audio/processing/tests/ProcessorTestSupport.h"

#include "framework/window/TFrameWindow.h"

#include "foundation/threads/TThread.h"
#include "framework/gadgets/Gauge.h"
#include "framework/window/tests/TestInput.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace AudioTest {
namespace {

// The test and its polling function share this record through the user pointer. CancelCall stays
// -1 until a cancel arrives. Dialog is filled in only after the dialog is built, because the
// dialog needs the record's address first; Progress therefore accepts a null there.
struct TWork {
  int Calls = 0;
  int StopAt = 4;
  int CancelCall = -1;
  bool Cancelled = false;
  std::vector<std::string> Shown;
  TProgressDialog* Dialog = nullptr;
};

// A quarter more each call; over at StopAt (or two calls after a cancel).
double Progress(void* user, bool cancel) {
  auto& work = *static_cast<TWork*>(user);
  // The cancelling call only notes the request and is not counted as a step, so CancelCall holds
  // the number of ordinary calls made before it.
  if (cancel) {
    work.Cancelled = true;
    work.CancelCall = work.Calls;
    return 0;
  }
  ++work.Calls;
  // The gauge is read before this call returns its own value, so an entry shows an earlier result:
  // 0.5 comes from the second call and can be seen as "50%" from the third on.
  if (work.Dialog != nullptr && work.Dialog->GetGauge() != nullptr)
    work.Shown.push_back(work.Dialog->GetGauge()->GetText().c_str());
  // A cancel noted at 5 calls gives 0.5 on call 6 and -1 on call 7, so the work runs on for a
  // while after it was asked to stop.
  if (work.Cancelled)
    return work.Calls >= work.CancelCall + 2 ? -1.0 : 0.5;
  if (work.Calls >= work.StopAt)
    return -1.0;
  return work.Calls * 0.25;
}

class ProgressDialogs : public TProcessorTest {};

TEST_F(ProgressDialogs, ThePollingDialogShowsItsFunctionAndEndsWithOkAtItsEnd) {
  OnMainWindow([](TFrameWindow&) {
    TWork work;
    TProgressDialog dialog("Mixing the tracks", &Progress, &work, true);
    work.Dialog = &dialog;
    std::string caption;
    bool cancelShown = false;
    UvelleTest::AnswerWhenShown(ProgramTest::Titled("Processing"), [&](HWND box) {
      char text[128] = {};
      ::GetDlgItemTextA(box, kProgressText, text, sizeof text);
      caption = text;
      cancelShown = ::IsWindowVisible(::GetDlgItem(box, IDCANCEL)) != FALSE;
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_TRUE(UvelleTest::Answered());
    EXPECT_EQ(caption, "Mixing the tracks");
    EXPECT_TRUE(cancelShown);
    EXPECT_FALSE(work.Cancelled);
    EXPECT_NE(std::find(work.Shown.begin(), work.Shown.end(), "50%"), work.Shown.end())
        << "0.5 of the work on a gauge of 0 to 1000";
  });
}

TEST_F(ProgressDialogs, ACancelAsksTheWorkToStopAndWaitsUntilItHas) {
  OnMainWindow([](TFrameWindow&) {
    TWork work;
    // With the default of 4 the work could end by itself before the cancel arrives, and Execute
    // would then give IDOK.
    work.StopAt = 1000;
    TProgressDialog dialog("Long work", &Progress, &work, true);
    // The click is posted, not sent, so this handler returns before the dialog deals with the
    // cancel.
    UvelleTest::AnswerWhenShown(ProgramTest::Titled("Processing"), [](HWND box) {
      ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(box, IDCANCEL)));
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_TRUE(work.Cancelled);
    EXPECT_GE(work.Calls, work.CancelCall + 2) << "returned before the work had stopped";

    TWork quiet;
    TProgressDialog hidden("No cancel", &Progress, &quiet, false);
    // Starts as the opposite of what is expected, so the check below also fails if the handler
    // never runs.
    bool cancelShown = true;
    UvelleTest::AnswerWhenShown(ProgramTest::Titled("Processing"), [&](HWND box) {
      cancelShown = ::IsWindowVisible(::GetDlgItem(box, IDCANCEL)) != FALSE;
    });
    EXPECT_EQ(hidden.Execute(), IDOK);
    EXPECT_FALSE(cancelShown);
  });
}

// Done marks the end of the work and Ended the last moment of the thread, about 200 ms later. Both
// are atomic because the worker writes them while the dialog's side reads them.
class TSleeper : public TThread {
public:
  TSleeper() : TThread("sleeper") {}
  std::atomic<bool> Done{false};
  std::atomic<bool> Ended{false};

protected:
  unsigned long MainLoop() override {
    ::Sleep(300);
    Done = true;
    // The thread outlives the work a little: the dialog still waits.
    ::Sleep(200);
    Ended = true;
    return 0;
  }
};

class TSleeperDialog : public TThreadAwareProgressDialog {
public:
  TSleeperDialog(TSleeper& worker)
      : TThreadAwareProgressDialog(nullptr, kProgressDialog, "Waiting for the worker", worker,
                                   false),
        Worker(worker) {}
  // Looks at Done and not at Ended, so the dialog learns that the work is over while the thread is
  // still asleep. That gap is what the test measures.
  bool IsWorking() override { return !Worker.Done; }
  TSleeper& Worker;
};

TEST_F(ProgressDialogs, TheThreadAwareDialogClosesWhenTheWorkEndsAndWaitsForItsThread) {
  OnMainWindow([](TFrameWindow&) {
    // Declared before the dialog, so it is destroyed after the dialog that holds a reference to
    // it.
    TSleeper worker;
    ASSERT_TRUE(worker.SetupAndRun(&worker, 0, false, 0));
    TSleeperDialog dialog(worker);
    bool cancelShown = true;
    UvelleTest::AnswerWhenShown(ProgramTest::Titled("Waiting for the worker"), [&](HWND box) {
      cancelShown = ::IsWindowVisible(::GetDlgItem(box, IDCANCEL)) != FALSE;
    });
    dialog.Execute();
    EXPECT_TRUE(UvelleTest::Answered());
    EXPECT_FALSE(cancelShown);
    EXPECT_TRUE(worker.Done);
    EXPECT_TRUE(worker.Ended) << "the dialog returned before its thread ended";
  });
}

} // namespace
} // namespace AudioTest
