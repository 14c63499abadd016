#include "foundation/errors/TException.h"
#include "framework/base/CallbackGuard.h"
#include "framework/base/TXUvelle.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/window/RunPostedMessages.h"
#include "framework/window/TApplication.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/LoopTestSupport.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using UvelleTest::OnAppThread;
using UvelleTest::TBoxAnswerer;
using UvelleTest::TQuestionApp;
using UvelleTest::TRunner;

// An application of a thread of its own, with the loop's hooks counted.
class TLoopApp : public TApplication {
public:
  TLoopApp() : TApplication("loop", gLoopModule, false) {}
  void OnIdle() override {
    ++Idles;
    TApplication::OnIdle();
  }
  long OnMainLoopTimer(bool elapsed) override {
    ++(elapsed ? Elapsed : Asked);
    if (EndAt != 0 && GetTickCount() >= EndAt) {
      EndModal(0);
    }
    return Period;
  }
  bool ProcessMsg(MSG& msg) override {
    if (msg.message == WM_QUIT) {
      ++QuitsProcessed;
      EndModal(9);
      return false;
    }
    bool const consumed = TApplication::ProcessMsg(msg);
    if (msg.hwnd == nullptr && consumed) {
      ++ThreadMessagesTaken;
    }
    return consumed;
  }
  void EvThreadMessage(WPARAM w, LPARAM l) { ThreadMessage = {w, static_cast<WPARAM>(l)}; }
  void CmFourFifty() { ++Commands; }

  int Idles = 0;
  int Elapsed = 0;
  int Asked = 0;
  long Period = -1;
  DWORD EndAt = 0;
  int QuitsProcessed = 0;
  int ThreadMessagesTaken = 0;
  std::vector<WPARAM> ThreadMessage;
  int Commands = 0;
  static TModule* gLoopModule;

  DECLARE_RESPONSE_TABLE(TLoopApp);
};
TModule* TLoopApp::gLoopModule = nullptr;

constexpr UINT kThreadMessage = WM_APP + 60;

DEFINE_RESPONSE_TABLE1(TLoopApp, TApplication)
EV_MESSAGE(kThreadMessage, EvThreadMessage, v_WPARAM_LPARAM),
    EV_COMMAND(450, CmFourFifty), END_RESPONSE_TABLE;

class TApplicationTest : public ::testing::Test {
protected:
  void TearDown() override { EXPECT_FALSE(HasPendingException()); }
};

// --- A whole application -------------------------------------------------

constexpr UINT kStep = WM_APP + 61;

// Records its deletion in the log.
class TLoggedWindow : public TWindow {
public:
  TLoggedWindow(TWindow* parent, char const* name, std::vector<std::string>& log)
      : TWindow(parent, name), Log(log), Name(name) {}
  ~TLoggedWindow() override { Log.push_back("deleted " + Name); }
  std::vector<std::string>& Log;
  std::string Name;
};

// Takes an int from the transfer buffer when it is set up.
class TValueChild : public TWindow {
public:
  explicit TValueChild(TWindow* parent) : TWindow(parent, "value") { EnableTransfer(); }
  unsigned Transfer(void* buffer, TTransferDirection direction) override {
    if (direction == tdSetData) {
      Value = *static_cast<int*>(buffer);
    } else {
      *static_cast<int*>(buffer) = Value;
    }
    return sizeof(int);
  }
  int Value = 0;
};

// A modal window that ends itself with 5 once its loop runs, noting whether
// its owner was disabled meanwhile.
class TModalProbe : public TWindow {
public:
  TModalProbe(TWindow* owner, std::vector<std::string>& log)
      : TWindow(owner, "probe"), Owner(owner), Log(log) {
    Attr.Style = WS_POPUP;
  }

protected:
  void SetupWindow() override {
    TWindow::SetupWindow();
    ::PostMessageA(Handle, kStep, 0, 0);
  }
  void EvStep() {
    Log.push_back(::IsWindowEnabled(Owner->GetHandle()) ? "owner enabled" : "owner disabled");
    Destroy(5);
  }
  TWindow* Owner;
  std::vector<std::string>& Log;
  DECLARE_RESPONSE_TABLE(TModalProbe);
};
DEFINE_RESPONSE_TABLE1(TModalProbe, TWindow)
EV_MESSAGE(kStep, EvStep, v), END_RESPONSE_TABLE;

class TLifeApp;

class TLifeFrame : public TFrameWindow {
public:
  TLifeFrame(TLifeApp& app, std::vector<std::string>& log);
  TValueChild* Value;
  TWindow* Button;
  std::vector<std::string>& Log;

protected:
  void EvStep();
  DECLARE_RESPONSE_TABLE(TLifeFrame);
};
DEFINE_RESPONSE_TABLE1(TLifeFrame, TFrameWindow)
EV_MESSAGE(kStep, EvStep, v), END_RESPONSE_TABLE;

class TLifeApp : public TApplication {
public:
  TLifeApp() : TApplication("life", gLifeModule, false) {}
  void InitMainWindow() override { SetMainWindow(Frame = new TLifeFrame(*this, Log)); }
  void InitInstance() override {
    TApplication::InitInstance();
    PostMessageA(Frame->GetHandle(), kStep, 0, 0);
  }
  void OnIdle() override {
    ++Idles;
    TApplication::OnIdle();
  }
  static void Late(std::intptr_t app, std::intptr_t) {
    auto* const self = reinterpret_cast<TLifeApp*>(app);
    self->Log.push_back("late task");
    // The exit command closes the main window, whose end ends the loop.
    ::PostThreadMessageA(GetCurrentThreadId(), WM_COMMAND, kCmExit, 0);
  }
  int Buffer = 42;
  int Idles = 0;
  TLifeFrame* Frame = nullptr;
  std::vector<std::string> Log;
  static TModule* gLifeModule;
};
TModule* TLifeApp::gLifeModule = nullptr;

// A control of the system's button class.
class TButtonObject : public TWindow {
public:
  explicit TButtonObject(TWindow* parent) : TWindow(parent, "press") { Attr.W = Attr.H = 20; }
  char const* GetClassName() override { return "BUTTON"; }
};

TLifeFrame::TLifeFrame(TLifeApp& app, std::vector<std::string>& log)
    : TFrameWindow(nullptr, "life"), Value(new TValueChild(this)), Button(new TButtonObject(this)),
      Log(log) {
  SetTransferBuffer(&app.Buffer);
}

void TLifeFrame::EvStep() {
  TApplication& app = *GetApplication();
  app.Condemn(new TLoggedWindow(this, "A", Log));
  app.Condemn(new TLoggedWindow(this, "B", Log));
  app.ProgramLateTask(&TLifeApp::Late, reinterpret_cast<std::intptr_t>(&app), 0);
  auto* const probe = new TModalProbe(this, Log);
  Log.push_back("modal " + std::to_string(probe->Execute()));
}

TEST_F(TApplicationTest, AnApplicationRunsItsLoopToTheEndAndTakesTheRecordWithIt) {
  UINT const pointerMessage = UvelleTest::WindowPtrMessage();
  std::vector<std::string> log;
  bool recordGone = false;
  std::thread([&] {
    {
      TLifeApp app;
      GetUIThreadData()->WindowPtrMessage = pointerMessage;
      EXPECT_EQ(app.Run(), 0);
      EXPECT_EQ(app.GetMainWindow(), nullptr); // closed, condemned and deleted
      EXPECT_GT(app.Idles, 0);
      EXPECT_FALSE(app.IsRunning());
      log = app.Log;
    }
    recordGone = GetUIThreadData() == nullptr;
  }).join();
  EXPECT_TRUE(recordGone);
  // The condemned windows went first to last inside the modal loop, which
  // kept the frame disabled; the late task ended the program afterwards.
  EXPECT_EQ(log, (std::vector<std::string>{"owner disabled", "deleted A", "deleted B", "modal 5",
                                           "late task"}));
}

TEST_F(TApplicationTest, TheMainWindowIsCreatedWithItsChildrenAndTheirData) {
  OnAppThread<TLifeApp>([](TLifeApp& app) {
    app.InitMainWindow();
    TLifeFrame& frame = *app.Frame;
    ASSERT_TRUE(frame.Create());
    EXPECT_TRUE(frame.IsFlagSet(TWindow::FlagMainWindow));
    EXPECT_NE(GetWindowLongPtrA(frame.GetHandle(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    EXPECT_EQ(frame.Value->Value, 42);
    EXPECT_NE(frame.Value->GetHandle(), nullptr);
    EXPECT_TRUE(frame.Button->IsFlagSet(TWindow::FlagSubclassedClass));
    EXPECT_EQ(::GetParent(frame.Button->GetHandle()), frame.GetHandle());
    // The application's end destroys and deletes its main window.
  });
}

// --- The loop ------------------------------------------------------------

TEST_F(TApplicationTest, AQuitInsideAModalLoopEndsItAndTheOuterLoopWithItsCode) {
  OnAppThread<TLoopApp>([](TLoopApp& app) {
    TRunner runner;
    ASSERT_TRUE(runner.Create());
    int inner = 0;
    runner.Post([&] {
      runner.Post([] { PostQuitMessage(3); });
      inner = app.BeginModal(nullptr, 0);
    });
    EXPECT_EQ(app.MessageLoop(), 3);
    EXPECT_EQ(inner, 3);
    EXPECT_NE(TMsgThread::s_randomInitValue, 0);
  });
}

TEST_F(TApplicationTest, WithTheBypassAQuitReachesProcessMsgAndTheLoopGoesOn) {
  OnAppThread<TLoopApp>([](TLoopApp& app) {
    TRunner runner;
    ASSERT_TRUE(runner.Create());
    app.SetBypassQuitMessage(true);
    runner.Post([] { PostQuitMessage(4); });
    // ProcessMsg ends the loop with 9 when it sees the quit.
    EXPECT_EQ(app.MessageLoop(), 9);
    EXPECT_EQ(app.QuitsProcessed, 1);
  });
}

TEST_F(TApplicationTest, AFilterThatConsumesTheQuitKeepsTheLoopRunning) {
  OnAppThread<TLoopApp>([](TLoopApp& app) {
    TRunner runner;
    ASSERT_TRUE(runner.Create());
    PostQuitMessage(5);
    int filtered = 0;
    app.PumpWaitingMessages(
        [](MSG& msg, void* count) {
          *static_cast<int*>(count) += msg.message == WM_QUIT;
          return msg.message == WM_QUIT;
        },
        &filtered);
    EXPECT_EQ(filtered, 1);
    runner.Post([&] { app.EndModal(6); });
    EXPECT_EQ(app.MessageLoop(), 6);
  });
}

TEST_F(TApplicationTest, ThreadMessagesGoToTheApplicationsTableCommandsByTheirId) {
  OnAppThread<TLoopApp>([](TLoopApp& app) {
    TRunner runner;
    ASSERT_TRUE(runner.Create());
    PostThreadMessageA(GetCurrentThreadId(), kThreadMessage, 7, 8);
    PostThreadMessageA(GetCurrentThreadId(), WM_COMMAND, 450, 0);
    runner.Post([&] { app.EndModal(0); });
    app.MessageLoop();
    EXPECT_EQ(app.ThreadMessage, (std::vector<WPARAM>{7, 8}));
    EXPECT_EQ(app.Commands, 1);
    EXPECT_EQ(app.ThreadMessagesTaken, 2);
  });
}

// What a caller of RunPostedMessages waits for (a popup menu's command) goes
// the loop's way: a thread command reaches the application's table, which a
// bare dispatch never shows it, condemned windows go after the message, a
// handler's failure comes out of the call with what waits behind it kept, and
// a quit stays posted for the loop.
TEST_F(TApplicationTest, RunPostedMessagesTakesWhatWaitsTheWayTheLoopDoes) {
  OnAppThread<TLoopApp>([](TLoopApp& app) {
    TRunner runner;
    ASSERT_TRUE(runner.Create());
    std::vector<std::string> log;
    PostThreadMessageA(GetCurrentThreadId(), WM_COMMAND, 450, 0);
    runner.Post([&] {
      app.Condemn(new TLoggedWindow(nullptr, "condemned", log));
      log.push_back("posted");
    });
    RunPostedMessages();
    EXPECT_EQ(app.Commands, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "deleted condemned"}));

    runner.Post([] { TXUvelle::Raise("failed in a handler", 4400); });
    runner.Post([&] { log.push_back("after the failure"); });
    EXPECT_THROW(RunPostedMessages(), TXUvelle);
    EXPECT_EQ(log.back(), "deleted condemned");
    RunPostedMessages();
    EXPECT_EQ(log.back(), "after the failure");

    PostQuitMessage(5);
    RunPostedMessages();
    MSG quit;
    ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 5u);
  });
}

thread_local int tBareMessages = 0;

LRESULT CALLBACK CountBareMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP + 62) {
    ++tBareMessages;
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A thread that runs no application still gets its posted messages
// dispatched, and a quit kept for its own loop.
TEST_F(TApplicationTest, RunPostedMessagesWithoutAnApplicationDispatchesAndKeepsTheQuit) {
  std::thread([] {
    ASSERT_EQ(ThreadApplication(), nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &CountBareMessages;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "UvelleBarePump";
    RegisterClassA(&windowClass);
    HWND const window = CreateWindowA("UvelleBarePump", "", WS_POPUP, 0, 0, 10, 10, nullptr,
                                      nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_APP + 62, 0, 0);
    PostMessageA(window, WM_APP + 62, 0, 0);
    PostQuitMessage(7);
    RunPostedMessages();
    EXPECT_EQ(tBareMessages, 2);
    MSG quit;
    ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 7u);
    DestroyWindow(window);
    UnregisterClassA("UvelleBarePump", windowClass.hInstance);
  }).join();
}

TEST_F(TApplicationTest, TheTimerHookIsAskedOnInputAndCalledWhenItsPeriodRunsOut) {
  struct TCase {
    long Period;
    int MinElapsed;
    int MaxElapsed;
  };
  // Input every 10 ms for 400 ms: without a period only the first message
  // counts as elapsed; with 100 ms about every 100 ms.
  for (TCase const c : {TCase{-1, 1, 1}, TCase{100, 3, 6}}) {
    OnAppThread<TLoopApp>([&](TLoopApp& app) {
      app.Period = c.Period;
      UINT_PTR const ticker = SetTimer(nullptr, 0, 10, nullptr);
      app.EndAt = GetTickCount() + 400;
      app.MessageLoop();
      KillTimer(nullptr, ticker);
      EXPECT_GE(app.Elapsed, c.MinElapsed) << c.Period;
      EXPECT_LE(app.Elapsed, c.MaxElapsed) << c.Period;
      EXPECT_GT(app.Asked, 10) << c.Period;
      // Timer messages alone give no idle work.
      EXPECT_EQ(app.Idles, 0) << c.Period;
    });
  }
}

// --- The resume question -------------------------------------------------

TEST_F(TApplicationTest, AnExceptionInAHandlerAsksWhetherToResume) {
  struct TCase {
    bool Framework;
    int Button;
    int Result;
    bool SecondTaskRan;
  };
  for (TCase const c : {TCase{true, IDYES, 11, true}, TCase{false, IDYES, 11, true},
                        TCase{true, IDNO, -1, false}, TCase{false, IDNO, -1, false}}) {
    OnAppThread<TLoopApp>([&](TLoopApp& app) {
      TRunner runner;
      ASSERT_TRUE(runner.Create());
      bool secondRan = false;
      runner.Post([&] {
        app.ProgramLateTask(
            [](std::intptr_t framework, std::intptr_t) {
              if (framework) {
                TXUvelle::Raise("failed in a late task", 4401);
              }
              throw TException("failed in a late task");
            },
            c.Framework, 0);
        app.ProgramLateTask(
            [](std::intptr_t a, std::intptr_t ran) {
              *reinterpret_cast<bool*>(ran) = true;
              reinterpret_cast<TLoopApp*>(a)->EndModal(11);
            },
            reinterpret_cast<std::intptr_t>(&app), reinterpret_cast<std::intptr_t>(&secondRan));
        // A handler's exception reaches the loop the same way.
        TXUvelle::Raise("failed in a handler", 4400);
      });
      TBoxAnswerer answerer(c.Button);
      EXPECT_EQ(app.MessageLoop(), c.Result) << c.Framework << c.Button;
      EXPECT_EQ(secondRan, c.SecondTaskRan) << c.Framework << c.Button;
      EXPECT_EQ(answerer.Count(), c.Button == IDYES ? 2 : 1) << c.Framework << c.Button;
      EXPECT_FALSE(HasPendingException());
    });
  }
}

// While the resume question is up, the box's own loop serves the thread: a
// timer of a framework window keeps ticking and the posted messages of a busy
// sender keep being taken, without a pause that only a new message would end.
// The sender posts in bursts, each taken whole before a quiet spell in which
// the thread's timers must go on by themselves: a sender that never paused
// would end any such pause at once, and one that outran the thread would
// keep the timers away by right (they come when no posted message waits).
namespace Storm {
constexpr UINT kNoise = WM_APP + 41;
constexpr int kBurst = 400;
constexpr DWORD kBoxUp = 3000;
// Far longer than anything but a thread that waits for nothing.
constexpr DWORD kStalled = 5000;
std::vector<DWORD> Ticks;
std::atomic<long> TickCount{0};
std::atomic<long> Taken{0};
DWORD BoxShown = 0;
bool Answered = false;

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  return GuardCallback<BOOL>(FALSE, [&] {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) == "#32770" && IsWindowVisible(window)) {
      *reinterpret_cast<HWND*>(found) = window;
      return FALSE;
    }
    return TRUE;
  });
}

// The tick notes its time; once the box has been up long enough it is
// answered from the same timer, as a person would press Yes.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  GuardCallback<int>(0, [] {
    DWORD const now = GetTickCount();
    Ticks.push_back(now);
    ++TickCount;
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
    if (box != nullptr && BoxShown == 0) {
      BoxShown = now;
    }
    if (box != nullptr && !Answered && now - BoxShown >= kBoxUp) {
      Answered = true;
      PostMessageA(GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
    }
    return 0;
  });
}

void CALLBACK EndOnceAnswered(HWND window, UINT, UINT_PTR id, DWORD) {
  GuardCallback<int>(0, [&] {
    if (Answered) {
      KillTimer(window, id);
      if (TApplication* const current = GetUIThreadData()->Application) {
        current->EndModal(5);
      }
    }
    return 0;
  });
}

// Counts the bursts' messages as the thread takes them.
class TNoiseWindow : public TRunner {
protected:
  void EvNoise(WPARAM, LPARAM) { ++Taken; }
  DECLARE_RESPONSE_TABLE(TNoiseWindow);
};
DEFINE_RESPONSE_TABLE1(TNoiseWindow, TRunner)
EV_MESSAGE(kNoise, EvNoise, v_WPARAM_LPARAM), END_RESPONSE_TABLE;

// Waits until done() or stop, or for kStalled; false when that ran out.
template <class Done> bool WaitFor(std::atomic<bool> const& stop, Done done) {
  DWORD const start = GetTickCount();
  while (!stop && !done()) {
    if (GetTickCount() - start >= kStalled) {
      return false;
    }
    Sleep(1);
  }
  return true;
}
} // namespace Storm

TEST_F(TApplicationTest, TimersAndPostedMessagesGoOnWhileTheResumeQuestionIsUp) {
  OnAppThread<TQuestionApp>([&](TQuestionApp& app) {
    Storm::TNoiseWindow runner;
    ASSERT_TRUE(runner.Create());
    HWND const window = runner.GetHandle();
    Storm::Ticks.clear();
    Storm::TickCount = 0;
    Storm::Taken = 0;
    Storm::BoxShown = 0;
    Storm::Answered = false;
    SetTimer(window, 1, 10, Storm::Tick);
    SetTimer(window, 2, 50, Storm::EndOnceAnswered);
    std::atomic<bool> stop{false};
    int bursts = 0;
    int untaken = 0;
    int timersStopped = 0;
    std::thread sender([&] {
      long posted = 0;
      while (!stop) {
        for (int i = 0; i < Storm::kBurst; ++i) {
          PostMessageA(window, Storm::kNoise, 0, 0);
        }
        posted += Storm::kBurst;
        ++bursts;
        if (!Storm::WaitFor(stop, [&] { return Storm::Taken == posted; })) {
          ++untaken;
        }
        long const ticks = Storm::TickCount;
        if (!Storm::WaitFor(stop, [&] { return Storm::TickCount >= ticks + 2; })) {
          ++timersStopped;
        }
      }
    });
    runner.Post([] { throw TException("failed under load"); });
    int const result = app.MessageLoop();
    stop = true;
    sender.join();
    KillTimer(window, 1);
    EXPECT_EQ(result, 5);
    ASSERT_NE(Storm::BoxShown, 0u);
    EXPECT_EQ(app.Asked, std::vector<std::string>({"failed under load"}));
    EXPECT_GT(bursts, 5);
    EXPECT_EQ(untaken, 0) << "bursts left in the queue while nothing was taken";
    EXPECT_EQ(timersStopped, 0) << "quiet spells without a tick";
    int during = 0;
    for (DWORD tick : Storm::Ticks) {
      during += tick >= Storm::BoxShown && tick <= Storm::BoxShown + Storm::kBoxUp ? 1 : 0;
    }
    EXPECT_GT(during, 20) << bursts << " bursts";
  });
}

// The same question under a storm of both kinds of message: bursts of
// posted messages with messages sent from the other thread among them, and
// quiet spells of random length between the bursts, in which nothing is
// posted or sent. The timer's ticks come through the framework window's own
// table, as a program's do. A thread that waited for nothing while its timer
// was due shows as a stretch of a quiet spell without a tick: only the next
// burst would end it.
namespace MixedStorm {
constexpr UINT kPosted = WM_APP + 42;
constexpr UINT kSent = WM_APP + 43;
constexpr UINT_PTR kTimer = 7;
constexpr UINT kPeriod = 15;
constexpr DWORD kBoxUp = 8000;
// Thirty periods of the timer: far beyond a loaded machine's scheduling.
constexpr DWORD kLongestQuiet = 500;

struct TSpell {
  DWORD Start;
  DWORD End;
};

class TStormWindow : public TRunner {
public:
  std::vector<DWORD> Ticks;
  std::atomic<long> Taken{0};
  DWORD BoxShown = 0;
  DWORD Answered = 0;

protected:
  void EvTimer(WPARAM id) {
    if (id != kTimer) {
      return;
    }
    DWORD const now = GetTickCount();
    Ticks.push_back(now);
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), Storm::FindBox, reinterpret_cast<LPARAM>(&box));
    if (box != nullptr && BoxShown == 0) {
      BoxShown = now;
    }
    if (box != nullptr && Answered == 0 && now - BoxShown >= kBoxUp) {
      Answered = now;
      ::PostMessageA(::GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
    }
    if (box == nullptr && Answered != 0) {
      ::KillTimer(Handle, kTimer);
      Application->EndModal(6);
    }
  }
  void EvPosted(WPARAM, LPARAM) { ++Taken; }
  void EvSent(WPARAM, LPARAM) { ++Taken; }
  DECLARE_RESPONSE_TABLE(TStormWindow);
};
DEFINE_RESPONSE_TABLE1(TStormWindow, TRunner)
EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM), EV_MESSAGE(kPosted, EvPosted, v_WPARAM_LPARAM),
    EV_MESSAGE(kSent, EvSent, v_WPARAM_LPARAM), END_RESPONSE_TABLE;

// The longest stretch of the spell without a tick, its ends included.
DWORD LongestWithoutTick(TSpell const& spell, std::vector<DWORD> const& ticks) {
  DWORD longest = 0;
  DWORD last = spell.Start;
  for (DWORD tick : ticks) {
    if (tick > spell.Start && tick < spell.End) {
      longest = std::max(longest, tick - last);
      last = tick;
    }
  }
  return std::max(longest, spell.End - last);
}
} // namespace MixedStorm

TEST_F(TApplicationTest, TheTimerTicksThroughEveryQuietSpellOfAStormWhileTheResumeQuestionIsUp) {
  OnAppThread<TQuestionApp>([&](TQuestionApp& app) {
    // A shown main window, which the task-modal box disables as a program's.
    TFrameWindow frame(nullptr, "storm frame");
    ASSERT_TRUE(frame.Create());
    ShowWindow(frame.GetHandle(), SW_SHOWNA);
    MixedStorm::TStormWindow storm;
    ASSERT_TRUE(storm.Create());
    HWND const window = storm.GetHandle();
    SetTimer(window, MixedStorm::kTimer, MixedStorm::kPeriod, nullptr);
    std::atomic<bool> stop{false};
    std::vector<MixedStorm::TSpell> spells;
    int untaken = 0;
    std::thread sender([&] {
      long given = 0;
      unsigned seed = 87;
      auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
      };
      while (!stop) {
        int const burst = 50 + static_cast<int>(next(350));
        for (int i = 0; i < burst && !stop; ++i) {
          if (i % 25 == 24) {
            // A send waits for the thread, so the storm never ends on a
            // thread that no longer takes messages.
            SendMessageTimeoutA(window, MixedStorm::kSent, 0, 0, SMTO_NORMAL, 2000, nullptr);
          } else {
            PostMessageA(window, MixedStorm::kPosted, 0, 0);
          }
          ++given;
        }
        if (!Storm::WaitFor(stop, [&] { return storm.Taken == given; })) {
          ++untaken;
        }
        DWORD const start = GetTickCount();
        // Long enough that a stall beginning in the first part of a spell
        // outlasts the longest quiet allowed before the next burst ends it.
        DWORD const length = 800 + next(1200);
        while (!stop && GetTickCount() - start < length) {
          Sleep(5);
        }
        spells.push_back({start, GetTickCount()});
      }
    });
    storm.Post([] { throw TException("failed in the storm"); });
    int const result = app.MessageLoop();
    stop = true;
    sender.join();
    EXPECT_EQ(result, 6);
    ASSERT_NE(storm.BoxShown, 0u);
    ASSERT_NE(storm.Answered, 0u);
    EXPECT_EQ(app.Asked, std::vector<std::string>({"failed in the storm"}));
    EXPECT_EQ(untaken, 0) << "bursts left in the queue";
    int checked = 0;
    for (MixedStorm::TSpell const& spell : spells) {
      if (spell.Start < storm.BoxShown || spell.End > storm.Answered) {
        continue;
      }
      ++checked;
      DWORD const longest = MixedStorm::LongestWithoutTick(spell, storm.Ticks);
      EXPECT_LE(longest, MixedStorm::kLongestQuiet)
          << "a spell of " << spell.End - spell.Start << " ms from " << spell.Start - storm.BoxShown
          << " ms after the box came up";
    }
    EXPECT_GE(checked, 3);
  });
}

constexpr int kFailingCommand = 451;

// A window whose command handler fails with a standard exception.
class TFailingCommands : public TRunner {
public:
  int Runs = 0;

protected:
  void CmFail() {
    ++Runs;
    throw std::runtime_error("the command failed");
  }
  DECLARE_RESPONSE_TABLE(TFailingCommands);
};
DEFINE_RESPONSE_TABLE1(TFailingCommands, TRunner)
EV_COMMAND(kFailingCommand, CmFail), END_RESPONSE_TABLE;

// A foreign exception used to pass the loop's handlers by and end the
// program; as the library's exception it is asked about like any other.
TEST_F(TApplicationTest, AStandardExceptionOfACommandHandlerIsAskedAboutOnceAndTheLoopGoesOn) {
  OnAppThread<TQuestionApp>([](TQuestionApp& app) {
    TFailingCommands window;
    ASSERT_TRUE(window.Create());
    PostMessageA(window.GetHandle(), WM_COMMAND, kFailingCommand, 0);
    bool wentOn = false;
    window.Post([&] {
      wentOn = true;
      app.EndModal(12);
    });
    TBoxAnswerer answerer(IDYES);
    EXPECT_EQ(app.MessageLoop(), 12);
    EXPECT_EQ(window.Runs, 1);
    EXPECT_TRUE(wentOn);
    EXPECT_EQ(answerer.Count(), 1);
    EXPECT_EQ(app.Asked, std::vector<std::string>({"the command failed"}));
  });
}

// Makes no main window.
class TNoFrameApp : public TApplication {
public:
  TNoFrameApp() : TApplication("noframe", gModule2, false) {}
  void InitMainWindow() override {}
  static TModule* gModule2;
};
TModule* TNoFrameApp::gModule2 = nullptr;

TEST_F(TApplicationTest, RunWithoutAMainWindowAsksAndThrowsOnNo) {
  OnAppThread<TNoFrameApp>([](TNoFrameApp& app) {
    {
      TBoxAnswerer answerer(IDNO);
      EXPECT_THROW(app.Run(), TXInvalidMainWindow);
      // Start asks the same and answers what the user chose.
      EXPECT_EQ(app.Start(), -1);
      EXPECT_EQ(answerer.Count(), 2);
    }
    TBoxAnswerer answerer(IDYES);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_FALSE(app.IsRunning());
  });
}

TEST_F(TApplicationTest, AMessageBoxWithoutOwnerIsTaskModalUnlessSystemModal) {
  static unsigned shownType = 0;
  static std::string shownCaption;
  TUvelleMessageBoxFunction const previous =
      SetUvelleMessageBoxFunction([](HWND, char const*, char const* caption, unsigned type) {
        shownType = type;
        shownCaption = caption;
        return IDOK;
      });
  UvelleTest::App().MessageBoxA(nullptr, "text", nullptr, MB_OK);
  EXPECT_EQ(shownType, static_cast<unsigned>(MB_OK | MB_TASKMODAL));
  EXPECT_EQ(shownCaption, UvelleTest::App().GetName());
  UvelleTest::App().MessageBoxA(nullptr, "text", nullptr, MB_SYSTEMMODAL);
  EXPECT_EQ(shownType, static_cast<unsigned>(MB_SYSTEMMODAL));
  SetUvelleMessageBoxFunction(previous);
}

// --- Modal frames --------------------------------------------------------

// A top-level window of the test class, hidden.
HWND TopLevel(char const* title) {
  return CreateWindowExA(0, UvelleTest::kWindowClass, title, WS_OVERLAPPED, 0, 0, 50, 50, nullptr,
                         nullptr, GetModuleHandleA(nullptr), nullptr);
}

TEST_F(TApplicationTest, ATaskModalFrameDisablesTheOtherTopLevelWindowsUntilEndModal) {
  for (int flags : {kModalTask, kModalTaskOld}) {
    OnAppThread<TLoopApp>([&](TLoopApp& app) {
      TRunner runner;
      ASSERT_TRUE(runner.Create());
      TWindow modal(static_cast<TWindow*>(nullptr), "modal");
      modal.GetAttr().Style = WS_POPUP;
      ASSERT_TRUE(modal.Create());
      HWND const other = TopLevel("other");
      HWND const child =
          CreateWindowExA(0, "STATIC", "c", WS_CHILD, 0, 0, 5, 5, other, nullptr, nullptr, nullptr);
      HWND const disabled = TopLevel("disabled");
      EnableWindow(disabled, FALSE);
      std::vector<bool> during;
      std::vector<bool> afterEnd;
      runner.Post([&] {
        during = {IsWindowEnabled(other) != 0, IsWindowEnabled(child) != 0,
                  IsWindowEnabled(disabled) != 0, IsWindowEnabled(modal.GetHandle()) != 0,
                  IsWindowEnabled(runner.GetHandle()) != 0};
        app.EndModal(7);
        afterEnd = {IsWindowEnabled(other) != 0, IsWindowEnabled(disabled) != 0,
                    IsWindowEnabled(runner.GetHandle()) != 0};
      });
      EXPECT_EQ(app.BeginModal(&modal, flags), 7);
      EXPECT_EQ(during, (std::vector<bool>{false, true, false, true, false})) << flags;
      EXPECT_EQ(afterEnd, (std::vector<bool>{true, false, true})) << flags;
      DestroyWindow(other);
      DestroyWindow(disabled);
    });
  }
}

TEST_F(TApplicationTest, ASimpleFrameDisablesItsWindowAndNestedFramesUndoOnlyTheirOwn) {
  OnAppThread<TLoopApp>([](TLoopApp& app) {
    TRunner runner;
    ASSERT_TRUE(runner.Create());
    TWindow outer(static_cast<TWindow*>(nullptr), "outer");
    TWindow inner(static_cast<TWindow*>(nullptr), "inner");
    outer.GetAttr().Style = inner.GetAttr().Style = WS_POPUP;
    ASSERT_TRUE(outer.Create());
    ASSERT_TRUE(inner.Create());
    std::vector<bool> seen;
    runner.Post([&] {
      // Outer frame: only the outer window is disabled.
      seen.push_back(IsWindowEnabled(outer.GetHandle()) != 0);
      runner.Post([&] {
        seen.push_back(IsWindowEnabled(inner.GetHandle()) != 0);
        app.EndModal(2);
      });
      EXPECT_EQ(app.BeginModal(&inner, 0), 2);
      // The inner frame gave back only its own window.
      seen.push_back(IsWindowEnabled(inner.GetHandle()) != 0);
      seen.push_back(IsWindowEnabled(outer.GetHandle()) != 0);
      app.EndModal(1);
    });
    EXPECT_EQ(app.BeginModal(&outer, 0), 1);
    seen.push_back(IsWindowEnabled(outer.GetHandle()) != 0);
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, false, true}));
  });
}

// A handle of a window destroyed while the frame ran may name another window
// by the time the frame ends: it is skipped, and the others still come back.
// (Wine repeats a handle only after 65534 reuses of its slot, so the test can
// only follow the path, not provoke the reuse.)
TEST_F(TApplicationTest, EndingAModalFrameSkipsWindowsDestroyedMeanwhile) {
  OnAppThread<TLoopApp>([](TLoopApp& app) {
    TRunner runner;
    ASSERT_TRUE(runner.Create());
    HWND const gone = TopLevel("gone");
    HWND const kept = TopLevel("kept");
    runner.Post([&] {
      DestroyWindow(gone);
      app.EndModal(0);
      EXPECT_TRUE(IsWindowEnabled(kept));
    });
    app.BeginModal(nullptr, kModalTask);
    EXPECT_TRUE(IsWindowEnabled(kept));
    EXPECT_TRUE(IsWindowEnabled(runner.GetHandle()));
    DestroyWindow(kept);
  });
}

// --- Condemned windows ---------------------------------------------------

TEST_F(TApplicationTest, CondemnedWindowsGoAfterTheCurrentMessageInTheOrderCondemned) {
  OnAppThread<TLoopApp>([](TLoopApp& app) {
    TRunner runner;
    ASSERT_TRUE(runner.Create());
    std::vector<std::string> log;
    TWindow parent(static_cast<TWindow*>(nullptr), "parent");
    auto* const a = new TLoggedWindow(&parent, "A", log);
    auto* const b = new TLoggedWindow(&parent, "B", log);
    auto* const spared = new TLoggedWindow(nullptr, "spared", log);
    runner.Post([&] {
      app.Condemn(a);
      app.Condemn(b);
      app.Condemn(spared);
      app.Uncondemn(spared);
      EXPECT_EQ(parent.NumChildren(), 0u);
      EXPECT_EQ(a->GetState() & TWindow::StateCondemned, TWindow::StateCondemned);
      EXPECT_EQ(spared->GetState() & TWindow::StateCondemned, 0u);
      log.push_back("handler done");
      runner.Post([&] { app.EndModal(0); });
    });
    app.MessageLoop();
    EXPECT_EQ(log, (std::vector<std::string>{"handler done", "deleted A", "deleted B"}));
    // After a dispatch of its own a caller deletes them and, with nothing
    // waiting, runs the idle work.
    app.Condemn(new TLoggedWindow(nullptr, "C", log));
    int const idles = app.Idles;
    MSG waiting;
    while (PeekMessageA(&waiting, nullptr, 0, 0, PM_REMOVE)) {
    }
    app.PostDispatchAction();
    EXPECT_EQ(log.back(), "deleted C");
    EXPECT_EQ(app.Idles, idles + 1);
    // Uncondemning a window that is not listed only clears its mark.
    app.Uncondemn(spared);
    delete spared;
  });
}

} // namespace
