// Failures thrown by handlers that the system runs: each is reported once,
// in the order it happened, where it happened or at the message loop's next
// pass, and none comes out of an unrelated call.
#include "foundation/errors/TException.h"
#include "framework/base/CallbackGuard.h"
#include "framework/window/TApplication.h"
#include "framework/window/tests/LoopTestSupport.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using UvelleTest::OnAppThread;
using UvelleTest::TBoxAnswerer;
using UvelleTest::TRunner;

// Notes every failure that reaches the resume question. With AskUser the
// module's own box asks, whose loop runs what is queued meanwhile; without,
// the answer is "go on" at once and nothing else runs.
class TReportingApp : public TApplication {
public:
  TReportingApp() : TApplication("reporting", gReportingModule, false) {}
  int Error(AException& failure, unsigned captionId, unsigned promptId) override {
    auto const* const own = dynamic_cast<TException const*>(&failure);
    Reported.push_back(own && own->HasText() ? own->GetText() : failure.why().c_str());
    return AskUser ? TApplication::Error(failure, captionId, promptId) : 0;
  }
  std::vector<std::string> Reported;
  bool AskUser = false;
  static TModule* gReportingModule;
};
TModule* TReportingApp::gReportingModule = nullptr;

constexpr UINT kFailMessage = WM_APP + 90;
constexpr UINT kFailTwiceMessage = WM_APP + 91;

// Fails in its handler whenever it is sent or posted kFailMessage, with the
// text that the message carries; kFailTwiceMessage sends it "a" and "b"
// through the plain system call.
class TFailingWindow : public TRunner {
public:
  using TWindow::ParseSizingTags;

protected:
  void EvFail(WPARAM, LPARAM text) { throw TException(reinterpret_cast<char const*>(text)); }
  void EvFailTwice() {
    ::SendMessageA(Handle, kFailMessage, 0, reinterpret_cast<LPARAM>("a"));
    ::SendMessageA(Handle, kFailMessage, 0, reinterpret_cast<LPARAM>("b"));
  }
  DECLARE_RESPONSE_TABLE(TFailingWindow);
};
DEFINE_RESPONSE_TABLE1(TFailingWindow, TRunner)
EV_MESSAGE(kFailMessage, EvFail, v_WPARAM_LPARAM),
    EV_MESSAGE(kFailTwiceMessage, EvFailTwice, v), END_RESPONSE_TABLE;

TEST(FailureReportTest, FailuresOfHandlersRunWhileTheResumeQuestionIsUpComeOutInOrder) {
  OnAppThread<TReportingApp>([](TReportingApp& app) {
    app.AskUser = true;
    TRunner runner;
    ASSERT_TRUE(runner.Create());
    runner.Post([] { throw TException("first"); });
    // Queued behind the first: the box that asks about the first runs it.
    runner.Post([&] {
      runner.Post([&] {
        runner.Post([&] { app.EndModal(11); });
        throw TException("third");
      });
      throw TException("second");
    });
    TBoxAnswerer answerer(IDYES);
    EXPECT_EQ(app.MessageLoop(), 11);
    EXPECT_EQ(app.Reported, std::vector<std::string>({"first", "second", "third"}));
    EXPECT_EQ(answerer.Count(), 3);
    EXPECT_FALSE(HasPendingException());
    // Nothing is left to come out of a later call that runs callbacks.
    EXPECT_NO_THROW(runner.ShowWindowEx(nullptr, false));
  });
}

TEST(FailureReportTest, AFailureKeptOutsideAnyLoopComesOutAtTheLoopsFirstPassOnly) {
  OnAppThread<TReportingApp>([](TReportingApp& app) {
    TFailingWindow window;
    ASSERT_TRUE(window.Create());
    // A plain send takes no failure back with it.
    SendMessageA(window.GetHandle(), kFailMessage, 0, reinterpret_cast<LPARAM>("kept"));
    EXPECT_TRUE(HasPendingException());
    // Calls that run callbacks of their own leave it where it is.
    EXPECT_NO_THROW(window.ShowWindowEx(nullptr, false));
    EXPECT_NO_THROW(window.ParseSizingTags());
    EXPECT_NO_THROW(window.SendMessage(WM_NULL));
    window.Post([&] { app.EndModal(4); });
    EXPECT_EQ(app.MessageLoop(), 4);
    EXPECT_EQ(app.Reported, std::vector<std::string>({"kept"}));
    EXPECT_FALSE(HasPendingException());
  });
}

TEST(FailureReportTest, FailuresKeptDuringOneDispatchComeOutAtItsEndAndTheNextPasses) {
  OnAppThread<TReportingApp>([](TReportingApp& app) {
    TFailingWindow window;
    ASSERT_TRUE(window.Create());
    HWND const handle = window.GetHandle();
    window.Post([&] {
      // Two failures of callbacks that no framework call takes back, then
      // one of the handler itself: all three, in this order.
      SendMessageA(handle, kFailMessage, 0, reinterpret_cast<LPARAM>("one"));
      SendMessageA(handle, kFailMessage, 0, reinterpret_cast<LPARAM>("two"));
      window.Post([&] { app.EndModal(6); });
      throw TException("three");
    });
    EXPECT_EQ(app.MessageLoop(), 6);
    EXPECT_EQ(app.Reported, std::vector<std::string>({"one", "two", "three"}));
    EXPECT_FALSE(HasPendingException());
  });
}

TEST(FailureReportTest, AFailureFromAWrapperThroughAnotherGuardKeepsItsPlace) {
  OnAppThread<TReportingApp>([](TReportingApp& app) {
    TFailingWindow window;
    ASSERT_TRUE(window.Create());
    window.Post([&] {
      window.Post([&] { app.EndModal(2); });
      // The framework send takes "a" back and throws it on through this
      // handler's guard, while "b" of the same send still waits: "a" stays
      // first.
      window.SendMessage(kFailTwiceMessage);
    });
    EXPECT_EQ(app.MessageLoop(), 2);
    EXPECT_EQ(app.Reported, std::vector<std::string>({"a", "b"}));
    EXPECT_FALSE(HasPendingException());
  });
}

// A loop nested in a handler leaves what was kept before it to the dispatch
// around it.
TEST(FailureReportTest, ANestedLoopLeavesAnEarlierFailureToTheCallAroundIt) {
  OnAppThread<TReportingApp>([](TReportingApp& app) {
    TFailingWindow window;
    ASSERT_TRUE(window.Create());
    HWND const handle = window.GetHandle();
    std::vector<std::string> seenInside;
    window.Post([&] {
      SendMessageA(handle, kFailMessage, 0, reinterpret_cast<LPARAM>("before"));
      window.Post([&] { app.EndModal(1); });
      EXPECT_EQ(app.MessageLoop(), 1);
      seenInside = app.Reported;
      window.Post([&] { app.EndModal(8); });
    });
    EXPECT_EQ(app.MessageLoop(), 8);
    EXPECT_TRUE(seenInside.empty());
    EXPECT_EQ(app.Reported, std::vector<std::string>({"before"}));
    EXPECT_FALSE(HasPendingException());
  });
}

// After "go on" the loop runs what was already queued; it does not wait for
// new input first.
TEST(FailureReportTest, AfterAResumedFailureTheQueuedMessagesRunWithoutNewInput) {
  OnAppThread<TReportingApp>([](TReportingApp& app) {
    TRunner runner;
    ASSERT_TRUE(runner.Create());
    std::atomic<bool> nudged{false};
    bool ranBeforeNudge = false;
    runner.Post([] { throw TException("failed"); });
    runner.Post([&] {
      ranBeforeNudge = !nudged;
      app.EndModal(3);
    });
    // Input from elsewhere long after, unless the loop is over by then: a
    // loop that waits for new input runs the queued message only then.
    HANDLE const over = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD const threadId = GetCurrentThreadId();
    std::thread nudge([&] {
      if (WaitForSingleObject(over, 3000) == WAIT_TIMEOUT) {
        nudged = true;
        PostThreadMessageA(threadId, WM_NULL, 0, 0);
      }
    });
    EXPECT_EQ(app.MessageLoop(), 3);
    SetEvent(over);
    nudge.join();
    CloseHandle(over);
    EXPECT_TRUE(ranBeforeNudge);
    EXPECT_EQ(app.Reported, std::vector<std::string>({"failed"}));
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  });
}

} // namespace
