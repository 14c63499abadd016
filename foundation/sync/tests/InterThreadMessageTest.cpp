/*
 * Exercises two ways of handing work to another thread: queued messages delivered on the library's
 * main thread, and window messages handled by a TCommandThread. In the first group the test thread
 * is the main thread, so worker posts stay queued until PumpUntil meets the wake-up message and
 * calls ProcessInterthreadMessages. Received codes, handler settings and the watched event sit in
 * file-level variables, which a test must set before it uses them. In the second group the command
 * thread writes its own vectors, and a test reads them after a send has returned or the thread's
 * event is set.
 */
#include "foundation/errors/PostedException.h"
#include "foundation/errors/TException.h"
#include "foundation/sync/TCommonThreadData.h"
#include "foundation/sync/TVitalInterThreadMessage.h"
#include "foundation/threads/TCommandThread.h"
#include "foundation/threads/TThread.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// Codes in delivery order. No lock is needed, since OnReception fills it on the same main thread
// that runs the tests and reads it.
std::vector<long> s_received;
int s_deleted = 0;

class TRecordedMessage : public TVitalInterThreadMessage {
public:
  explicit TRecordedMessage(long code) { SetMessageCode(code); }
  ~TRecordedMessage() override { ++s_deleted; }
  void OnReception() override { s_received.push_back(GetMessageCode()); }
};

// Pumps the calling thread's messages as the framework's loop would: the
// wake-up message is not dispatched but makes it deliver the queued messages.
template <typename Done> bool PumpUntil(Done done, DWORD timeoutMs) {
  DWORD const start = GetTickCount();
  for (;;) {
    MSG message;
    // The queue is drained before done is asked, so whatever the waiting messages bring about
    // counts in this round.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      // Only a thread message has a null window. The same number addressed to a window belongs to
      // that window and is dispatched.
      if (message.hwnd == nullptr && message.message == kWakeUpMainThreadMessage) {
        ProcessInterthreadMessages();
      } else {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
    if (done()) {
      return true;
    }
    // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 it gives
    // 0x20, 32 ms.
    if (GetTickCount() - start > timeoutMs) {
      return false;
    }
    // The wait is cut at 10 ms because done may turn true without any message, as when a worker
    // merely sets a flag.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// A peek makes Windows create the thread's message queue. PostThreadMessage fails for a thread
// without one, and PumpUntil delivers nothing unless it sees the wake-up.
void EnsureMessageQueue() {
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
}

void PostTwo(void* first, void* second) {
  PostOrSendMessage(static_cast<TVitalInterThreadMessage*>(first));
  PostOrSendMessage(static_cast<TVitalInterThreadMessage*>(second));
}

long Triple(void* argument) {
  return 3 * *static_cast<long*>(argument);
}

// Shared by the worker that fills it and the main thread that polls it. The result is stored
// before done, so whoever sees done also sees the result.
struct TProcCall {
  long argument;
  std::atomic<long> result;
  std::atomic<bool> done;
};

void CallOnMainThread(void* call, void*) {
  TProcCall* c = static_cast<TProcCall*>(call);
  c->result = ExecuteMainThreadProc(&Triple, &c->argument);
  c->done = true;
}

// What Handler returns: true claims the message and keeps OnReception from running.
bool s_handlerAnswer = false;
int s_handlerCalls = 0;
bool s_eventSetBeforeDelete = false;
TThreadEvent* s_watchedEvent = nullptr;

bool Handler(TVitalInterThreadMessage*) {
  ++s_handlerCalls;
  return s_handlerAnswer;
}

// Notes in its destructor whether the watched event was already set, the one moment at which the
// order of event and delete can be observed.
class TWatchingMessage : public TVitalInterThreadMessage {
public:
  ~TWatchingMessage() override {
    s_eventSetBeforeDelete = s_watchedEvent != nullptr && s_watchedEvent->IsTrue();
  }
};

class TRecordingCommandThread : public TCommandThread {
public:
  // The largest size_t as the default keeps reached unset, since no count of messages gets that
  // far. Tests that wait lower it before they send.
  TRecordingCommandThread() : TCommandThread("Recording"), expected(~std::size_t(0)) {}
  ~TRecordingCommandThread() override {}
  std::vector<unsigned int> seen;
  std::vector<std::intptr_t> params;
  // Set once that many messages have arrived: sent messages overtake posted
  // ones, so a post is waited for rather than assumed handled.
  std::atomic<std::size_t> expected;
  TThreadEvent reached;

protected:
  bool OnMessage(unsigned int message, std::uintptr_t, std::intptr_t lParam) override {
    // Runs on the command thread. Both vectors are filled before the event is set, otherwise a
    // woken test could find the message without its parameter.
    seen.push_back(message);
    params.push_back(lParam);
    if (seen.size() >= expected) {
      reached.SetTrue();
    }
    // WM_COMMAND is declined, so that it goes on to the default procedure.
    return message != WM_COMMAND;
  }
};

class TFailingCommandThread : public TCommandThread {
public:
  TFailingCommandThread() : TCommandThread("Failing") {}
  ~TFailingCommandThread() override {}

protected:
  bool OnMessage(unsigned int, std::uintptr_t, std::intptr_t) override {
    TExceptionThrower(false).SetAndThrow("command failed");
    return true;
  }
};

} // namespace

TEST(InterThreadMessage, OnTheMainThreadAMessageIsDeliveredBeforePostReturns) {
  s_received.clear();
  TRecordedMessage message(11);
  // The message may live on the stack: the queue does not own it, and on the main thread it is
  // handled before the call returns.
  PostOrSendMessage(&message);
  ASSERT_EQ(s_received.size(), 1u);
  EXPECT_EQ(s_received[0], 11);
  EXPECT_FALSE(g_vitalInterThreadMessageAgent.ExistMessages());
}

TEST(InterThreadMessage, TwoMessagesFromAWorkerAreDeliveredInOrderAtTheIdlePass) {
  EnsureMessageQueue();
  s_received.clear();
  TRecordedMessage first(1);
  TRecordedMessage second(2);
  TWorkThread worker(&PostTwo, &first, &second);
  ASSERT_TRUE(worker.SetupAndRun(&worker, 0, false, 0));
  ASSERT_TRUE(worker.WaitForEnd(10000));
  // Nothing is delivered until the main thread pumps.
  EXPECT_TRUE(s_received.empty());
  EXPECT_TRUE(g_vitalInterThreadMessageAgent.ExistMessages());
  // Both messages are queued by now, so the first wake-up delivers the two and the second finds an
  // empty queue.
  ASSERT_TRUE(PumpUntil([] { return s_received.size() == 2; }, 10000));
  EXPECT_EQ(s_received, (std::vector<long>{1, 2}));
}

TEST(InterThreadMessage, TheApplicationHandlerDecidesWhetherOnReceptionRuns) {
  SetApplicationVitalInterThreadMessageHandler(&Handler);
  for (bool answer : {false, true}) {
    s_handlerAnswer = answer;
    s_handlerCalls = 0;
    s_received.clear();
    TRecordedMessage message(5);
    HandleVitalInterThreadMessage(&message);
    EXPECT_EQ(s_handlerCalls, 1);
    EXPECT_EQ(s_received.size(), answer ? 0u : 1u);
  }
  // The handler is process-wide. Left in place it would go on answering for the messages of later
  // tests.
  SetApplicationVitalInterThreadMessageHandler(nullptr);
}

TEST(InterThreadMessage, AnAutoDeletingMessageIsDeletedAfterItsEventIsSet) {
  SetApplicationVitalInterThreadMessageHandler(&Handler);
  s_handlerAnswer = true;
  TThreadEvent done(false, false);
  s_watchedEvent = &done;
  s_eventSetBeforeDelete = false;
  // On the heap because handling deletes it; the pointer must not be used after the call.
  TWatchingMessage* message = new TWatchingMessage();
  message->SetAutoDelete(true);
  message->SetDoneEvent(&done);
  EXPECT_TRUE(HandleVitalInterThreadMessage(message));
  EXPECT_TRUE(s_eventSetBeforeDelete);
  s_watchedEvent = nullptr;
  SetApplicationVitalInterThreadMessageHandler(nullptr);
}

TEST(InterThreadMessage, AFailingMessageStillReleasesItsWaiter) {
  class TFailing : public TVitalInterThreadMessage {
  public:
    void OnReception() override { throw 1; }
  };
  TFailing message;
  TThreadEvent done(false, false);
  message.SetDoneEvent(&done);
  // The exception must reach the caller, yet only after the done event has been set.
  EXPECT_THROW(HandleVitalInterThreadMessage(&message), int);
  EXPECT_TRUE(done.IsTrue());
}

TEST(InterThreadMessage, ExecuteMainThreadProcRunsOnTheMainThread) {
  long argument = 14;
  // On the main thread the procedure runs inside the call, with no pump: 3 * 14 = 42.
  EXPECT_EQ(ExecuteMainThreadProc(&Triple, &argument), 42);

  EnsureMessageQueue();
  TProcCall call;
  call.argument = 5;
  call.result = 0;
  call.done = false;
  TWorkThread worker(&CallOnMainThread, &call, nullptr);
  ASSERT_TRUE(worker.SetupAndRun(&worker, 0, false, 0));
  // The worker is blocked until this thread pumps, so waiting for its end first would leave both
  // stuck until the timeout.
  ASSERT_TRUE(PumpUntil([&call] { return call.done.load(); }, 10000));
  ASSERT_TRUE(worker.WaitForEnd(10000));
  EXPECT_EQ(call.result.load(), 15);
}

TEST(CommandThread, OnlyCommandsAndPrivateMessagesReachOnMessage) {
  TRecordingCommandThread thread;
  ASSERT_NE(thread.GetWindowHandle(), nullptr);
  // Values on both sides of each edge of the private range 0x8000 to 0xBFFF. WM_USER lies below
  // it, and WM_COMMAND is the one message let through from outside.
  unsigned int const sent[] = {0x7FFF, 0x8000, 0xBFFF, 0xC000, WM_USER, WM_COMMAND};
  for (unsigned int message : sent) {
    EXPECT_TRUE(thread.SendMessageTimeOut(static_cast<int>(message), 0, 0, 3000)) << message;
  }
  EXPECT_EQ(thread.seen, (std::vector<unsigned int>{0x8000, 0xBFFF, WM_COMMAND}));
}

TEST(CommandThread, FlexMessagesCarryTheRecordsAddress) {
  TRecordingCommandThread thread;
  int record = 0;
  TFlexMessage* flex = reinterpret_cast<TFlexMessage*>(&record);
  // Set before the first message goes out, so that the second arrival, the posted one, signals the
  // event.
  thread.expected = 2;
  EXPECT_TRUE(thread.SendFlexMessageTimeOut(flex, 3000));
  thread.PostFlexMessage(flex);
  ASSERT_TRUE(thread.reached.WaitForIt(5000));
  ASSERT_EQ(thread.seen.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(thread.seen[i], kFlexCommandMessage);
    EXPECT_EQ(thread.params[i], reinterpret_cast<std::intptr_t>(&record));
  }
}

TEST(CommandThread, PostsRightAfterConstructionReachTheThread) {
  TRecordingCommandThread thread;
  thread.expected = 1;
  thread.PostMessageA(0x8002, -1, 9);
  ASSERT_TRUE(thread.reached.WaitForIt(5000));
  ASSERT_EQ(thread.seen.size(), 1u);
  EXPECT_EQ(thread.seen[0], 0x8002u);
  EXPECT_EQ(thread.params[0], 9);
}

TEST(CommandThread, AFailingCommandIsReportedToTheMainThreadAndNotHandled) {
  MSG msg;
  // Creates this thread's queue before the failing command can post its report to it.
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  TFailingCommandThread thread;
  ASSERT_NE(thread.GetWindowHandle(), nullptr);
  // The send returns (the window procedure held); the command counts as not
  // handled, so the default procedure's answer is what the sender gets.
  EXPECT_TRUE(thread.SendMessageTimeOut(0x8000, 0, 0, 3000));
  // The window value -1 restricts the peek to thread messages. It does not wait, so the report
  // must already be queued when the send returns.
  ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), kPostedExceptionMessage,
                           kPostedExceptionMessage, PM_REMOVE));
  std::unique_ptr<TException> const posted = ClaimPostedException(msg.lParam);
  ASSERT_TRUE(posted);
  EXPECT_STREQ(posted->GetText(), "command failed");
}
