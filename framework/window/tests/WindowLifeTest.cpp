/*
 * Follows TWindow objects through their life: class registration, Create, binding to a handle,
 * set-up, modal running, closing, destruction and deletion. Small subclasses count or refuse
 * single steps, so that a test can tell which steps ran and in what order. Parents in these tests
 * create and delete the children made with them, which is why children are allocated with new and
 * seldom deleted by hand. Two tests create windows on several threads at once, each thread with a
 * framework record of its own that must exist before its first window.
 */
#include "framework/base/CallbackGuard.h"
#include "framework/base/TXUvelle.h"
#include "framework/graphics/TColor.h"
#include "framework/window/TMsgThread.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"
#include "framework/window/tests/LoopTestSupport.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Shows what the tests read back: the default procedure and the set-up count.
class TProbe : public TWindow {
public:
  explicit TProbe(TWindow* parent, char const* title = "probe") : TWindow(parent, title) {}
  WNDPROC GetDefaultProc() const { return DefaultProc; }
  // Setups counts calls of SetupWindow, Creates the WM_CREATE messages that reached the object.
  // They differ for a system control, whose WM_CREATE is over before the object is bound to it.
  int Setups = 0;
  int Creates = 0;

protected:
  void SetupWindow() override {
    ++Setups;
    TWindow::SetupWindow();
  }
  // Reached through the response table below, not as an override; without the table entry the
  // count would stay 0.
  LRESULT EvCreate(CREATESTRUCT& create) {
    ++Creates;
    return TWindow::EvCreate(create);
  }
  DECLARE_RESPONSE_TABLE(TProbe);
};
DEFINE_RESPONSE_TABLE1(TProbe, TWindow)
EV_MESSAGE(WM_CREATE, EvCreate, I32_LPARAM), END_RESPONSE_TABLE;

class TButtonProbe : public TProbe {
public:
  explicit TButtonProbe(TWindow* parent) : TProbe(parent, "press") { GetAttr().W = 40; }
  // Naming a system class makes Create build that control and subclass it, instead of registering
  // a framework class.
  char const* GetClassName() override { return "BUTTON"; }
};

class TWindowLifeTest : public ::testing::Test {
protected:
  void TearDown() override {
    UvelleTest::RestoreApp();
    // An exception caught at a callback boundary and kept for later would otherwise surface in
    // some later test.
    EXPECT_FALSE(HasPendingException());
  }
};

TEST_F(TWindowLifeTest, ASystemColourBackgroundRegistersAClassOfItsOwnWithThatBrush) {
  struct TCase {
    TColor Color;
    char const* ClassName;
    // The system expects a colour index plus one as a class brush. Sys3dFace has index 15, so the
    // class name ends in F and the brush is 16; index 28 gives 1C and 29; no colour gives the
    // plain class with COLOR_WINDOW + 1 = 6.
    INT_PTR Brush;
  };
  // COLOR_GRADIENTINACTIVECAPTION (28, "1C") is used by no other window here:
  // its class must not exist before the first window of it is created. A
  // class lives as long as the process, so the test takes it away again once
  // its window is gone: a repeated run starts without it as well.
  struct TOwnClassRemover {
    ~TOwnClassRemover() { UnregisterClassA("Vel_Window:1C", GetModuleHandleA(nullptr)); }
  } remover;
  for (TCase const& c : {TCase{TColor::Sys3dFace, "Vel_Window:F", 16},
                         TCase{TColor(static_cast<COLORREF>(0x8000001Cu)), "Vel_Window:1C", 29},
                         TCase{TColor::None, "Vel_Window", 6}}) {
    TWindow window(static_cast<TWindow*>(nullptr), "colour");
    window.GetAttr().Style = WS_POPUP;
    window.SetBkgndColor(c.Color);
    EXPECT_STREQ(window.GetClassName(), c.ClassName);
    WNDCLASSA info{};
    // Checked for this colour alone: other windows of the test program may already have registered
    // the other two classes.
    if (c.Brush == 29) {
      EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), c.ClassName, &info));
    }
    ASSERT_TRUE(window.Create());
    HWND const handle = window.GetHandle();
    // A second Create answers true and keeps the handle, so callers may call it without asking
    // first.
    EXPECT_TRUE(window.Create()); // has a handle: nothing happens
    EXPECT_EQ(window.GetHandle(), handle);
    ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), c.ClassName, &info));
    EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hbrBackground), c.Brush) << c.ClassName;
    EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS));
    EXPECT_EQ(info.hCursor, LoadCursorA(nullptr, reinterpret_cast<char const*>(IDC_ARROW)));
    EXPECT_EQ(window.GetSetupState(), TWindow::SetupDone);
  }
}

// Windows made on several user-interface threads at once: each gets the class
// of its own colour, whatever the other threads name meanwhile.
TEST_F(TWindowLifeTest, WindowsMadeOnSeveralThreadsAtOnceGetTheClassOfTheirOwnColour) {
  constexpr int kThreads = 4;
  constexpr int kWindows = 150;
  // Read before the threads start; each thread's new record gets this same message, by which a
  // window's object is found from its handle.
  UINT const pointerMessage = UvelleTest::WindowPtrMessage();
  std::atomic<int> ready{0};
  std::atomic<int> wrongNames{0};
  std::atomic<int> wrongClasses{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Makes the framework record of this thread, so it has to come before GetUIThreadData and
      // the first window, and it outlives every window of the loop.
      TMsgThread thread(GetCurrentThread(), GetCurrentThreadId(), false);
      GetUIThreadData()->WindowPtrMessage = pointerMessage;
      // COLOR_SCROLLBAR, COLOR_BACKGROUND, ...: one colour per thread.
      int const index = t;
      // The class name carries the index in hexadecimal; decimal text matches as long as there are
      // no more than ten threads.
      std::string const expected = "Vel_Window:" + std::to_string(index);
      ++ready;
      // All threads wait for the last one, so that their window creations really overlap.
      while (ready < kThreads) {
        SwitchToThread();
      }
      for (int i = 0; i < kWindows; ++i) {
        TWindow window(static_cast<TWindow*>(nullptr), "thread");
        window.GetAttr().Style = WS_POPUP;
        window.SetBkgndColor(TColor(static_cast<COLORREF>(0x80000000u | index)));
        char const* const name = window.GetClassName();
        // The pointer is held while other threads get a chance to name their classes; a name kept
        // in storage common to all threads would have changed by the comparison.
        SwitchToThread();
        if (expected != name) {
          ++wrongNames;
        }
        try {
          window.Create();
          char made[32] = {};
          GetClassNameA(window.GetHandle(), made, sizeof made);
          // Both the name and the brush of the class actually used are compared, the brush again
          // as index plus one.
          if (expected != made || static_cast<INT_PTR>(GetClassLongPtrA(
                                      window.GetHandle(), GCLP_HBRBACKGROUND)) != index + 1) {
            ++wrongClasses;
          }
        } catch (AException const&) {
          // Counted here because an exception that leaves a thread's function ends the whole
          // process.
          ++failures;
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  // The counters are judged after the join, when no thread can change them any more.
  EXPECT_EQ(wrongNames, 0);
  EXPECT_EQ(wrongClasses, 0);
  EXPECT_EQ(failures, 0);
}

// Threads that make the first window of one colour at the same moment: the
// class may be registered by another thread between a thread's question and
// its own registration, and that thread's window is made all the same.
TEST_F(TWindowLifeTest, ThreadsRegisteringTheSameClassAtOnceAreAllServed) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  UINT const pointerMessage = UvelleTest::WindowPtrMessage();
  // COLOR_GRADIENTACTIVECAPTION: no other window here uses it.
  constexpr unsigned kIndex = 27;
  // A manual-reset event, so that one SetEvent releases all the threads and not just one.
  HANDLE const go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE const done = CreateSemaphoreA(nullptr, 0, kThreads, nullptr);
  std::atomic<int> round{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      TMsgThread thread(GetCurrentThread(), GetCurrentThreadId(), false);
      GetUIThreadData()->WindowPtrMessage = pointerMessage;
      for (int r = 0; r < kRounds; ++r) {
        {
          // The window lives in a block of its own and is gone before the semaphore is released:
          // the main thread then unregisters the class, which the system refuses while a window of
          // it exists.
          TWindow window(static_cast<TWindow*>(nullptr), "race");
          window.GetAttr().Style = WS_POPUP;
          window.SetBkgndColor(TColor(static_cast<COLORREF>(0x80000000u | kIndex)));
          // The event alone is not enough, since a quick thread can come back while it is still
          // set. After round 0 such a thread has r = 1 and round is 1, so it goes on waiting until
          // the main thread makes it 2.
          while (round.load() <= r) {
            WaitForSingleObject(go, INFINITE);
          }
          // Even rounds ask for the class alone, odd ones make the window.
          if (r % 2 == 0) {
            // Register has to answer true also when another thread was quicker, since the class is
            // there to be used either way.
            refused += window.Register() ? 0 : 1;
          } else {
            try {
              window.Create();
            } catch (AException const&) {
              ++refused;
            }
          }
        }
        ReleaseSemaphore(done, 1, nullptr);
      }
    });
  }
  for (int r = 0; r < kRounds; ++r) {
    // Index 27 is 1B in hexadecimal. The class is removed before each round so that the threads
    // meet it missing again; this also clears what an earlier run of the test left behind.
    UnregisterClassA("Vel_Window:1B", GetModuleHandleA(nullptr));
    round = r + 1;
    SetEvent(go);
    // One wait for each thread: after the last, no window of this round exists and no thread is
    // still registering.
    for (int t = 0; t < kThreads; ++t) {
      WaitForSingleObject(done, INFINITE);
    }
    // Has to come before the next round is announced, or the threads waiting for it would spin
    // instead of sleeping.
    ResetEvent(go);
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  CloseHandle(go);
  CloseHandle(done);
  EXPECT_EQ(refused, 0);
}

TEST_F(TWindowLifeTest, AChildOfASystemClassIsSubclassedAndSetUpByCreate) {
  TProbe parent(nullptr);
  parent.GetAttr().Style = WS_POPUP;
  // Attached to the parent by its constructor, the button gets its handle from the parent's Create
  // and is deleted with the parent.
  auto* const button = new TButtonProbe(&parent);
  ASSERT_TRUE(parent.Create());
  EXPECT_EQ(parent.Creates, 1);
  EXPECT_EQ(parent.Setups, 1);
  ASSERT_NE(button->GetHandle(), nullptr);
  EXPECT_TRUE(button->IsFlagSet(TWindow::FlagSubclassedClass));
  EXPECT_FALSE(button->IsFlagSet(TWindow::FlagAutoCreate));
  WNDCLASSA info{};
  ASSERT_TRUE(GetClassInfoA(nullptr, "BUTTON", &info));
  // The control's own procedure is kept as the default one, so messages the object does not handle
  // still make it behave as a button.
  EXPECT_EQ(button->GetDefaultProc(), info.lpfnWndProc);
  EXPECT_EQ(button->Creates, 0);
  // Create itself has to run the set-up here, as no WM_CREATE reached the object to start it.
  EXPECT_EQ(button->Setups, 1);
  EXPECT_EQ(GetWindowPtr(button->GetHandle()), button);
  EXPECT_STREQ(button->GetTitle(), "press");
}

TEST_F(TWindowLifeTest, AWindowDestroyedAndCreatedAgainRecreatesTheChildrenThatHadHandles) {
  TProbe parent(nullptr);
  parent.GetAttr().Style = WS_POPUP;
  auto* const had = new TProbe(&parent, "had");
  auto* const never = new TProbe(&parent, "never");
  // Takes this child out of the parent's Create, so it has no handle when the parent is destroyed
  // and is left out again at the second creation.
  never->DisableAutoCreate();
  ASSERT_TRUE(parent.Create());
  EXPECT_NE(had->GetHandle(), nullptr);
  EXPECT_EQ(never->GetHandle(), nullptr);
  // Destroy ends the handles but keeps the objects, so the same parent and children can be created
  // again.
  parent.Destroy(0);
  EXPECT_EQ(parent.GetHandle(), nullptr);
  EXPECT_EQ(had->GetHandle(), nullptr);
  EXPECT_EQ(parent.GetSetupState(), TWindow::CleanupDone);
  ASSERT_TRUE(parent.Create());
  EXPECT_NE(had->GetHandle(), nullptr);
  EXPECT_EQ(had->Creates, 2);
  EXPECT_EQ(never->GetHandle(), nullptr);
}

// Refuses its creation by answering false.
class TRefusingChild : public TWindow {
public:
  explicit TRefusingChild(TWindow* parent) : TWindow(parent, "refuses") {}
  bool Create() override { return false; }
};

TEST_F(TWindowLifeTest, TheFirstChildThatFailsStopsTheCreationOfTheChildren) {
  TWindow parent(static_cast<TWindow*>(nullptr), "parent");
  parent.GetAttr().Style = WS_POPUP;
  // The children are created in the order of their construction, so the refusing one stands
  // between a child that is made and one that is never tried.
  auto* const first = new TProbe(&parent, "first");
  auto* const refusing = new TRefusingChild(&parent);
  auto* const last = new TProbe(&parent, "last");
  try {
    parent.Create();
    ADD_FAILURE() << "no exception";
  } catch (TXWindow& failure) {
    // A plain false from a child becomes an exception at the parent, and it carries the child, not
    // the parent. The text names the child by title and id: refuses, 0.
    EXPECT_EQ(failure.GetErrorCode(), static_cast<unsigned>(kChildCreateText));
    EXPECT_EQ(failure.Window, refusing);
    EXPECT_STREQ(failure.why().c_str(),
                 "Internal error: Child create fail for window refuses, 0, ");
  }
  // The first child was made; the parent's refused creation took it along.
  EXPECT_EQ(first->Creates, 1);
  EXPECT_EQ(last->Creates, 0);
  EXPECT_EQ(parent.GetHandle(), nullptr);
}

// Answers FALSE to WM_NCCREATE: the system creates no handle.
class TNoHandle : public TWindow {
public:
  // The title is the number 7 in a pointer, the way resource ids are passed. There is no text to
  // read at that address, so the report has to say Untitled and must not follow the pointer.
  TNoHandle() : TWindow(static_cast<TWindow*>(nullptr), reinterpret_cast<char const*>(7)) {
    GetAttr().Style = WS_POPUP;
    GetAttr().Id = 101;
  }
  bool EvNCCreate(CREATESTRUCT&) { return false; }
  DECLARE_RESPONSE_TABLE(TNoHandle);
};
DEFINE_RESPONSE_TABLE1(TNoHandle, TWindow)
EV_MESSAGE(WM_NCCREATE, EvNCCreate, B_LPARAM), END_RESPONSE_TABLE;

TEST_F(TWindowLifeTest, ACreationWithoutHandleRaisesTXWindowNamingTheWindow) {
  TNoHandle window;
  // The description gives title and id; a null window gives an empty text instead of a failure.
  EXPECT_STREQ(FormatWindowForException(&window), "Untitled, 101, ");
  EXPECT_STREQ(FormatWindowForException(nullptr), "");
  try {
    window.Create();
    ADD_FAILURE() << "no exception";
  } catch (TXUvelle& failure) {
    EXPECT_EQ(failure.GetErrorCode(), static_cast<unsigned>(kCreateText));
    EXPECT_STREQ(failure.why().c_str(), "Internal error: Create fail for window Untitled, 101, ");
  }
  // The creation window is what a new handle is bound to, so a failed creation must not leave its
  // object set for the next one.
  EXPECT_EQ(TWindow::GetCreationWindow(), nullptr);
  // The report forgets the window, which may be gone by then.
  TXWindow failure(&window, kCreateText);
  // Static for the local class; counted afresh on every run of the test.
  static int asked;
  asked = 0;
  class TAsking : public TModule {
  public:
    TAsking() : TModule("asking", GetModuleHandleA(nullptr)) {}
    int Error(AException&, unsigned, unsigned) override { return ++asked, 0; }
  } module;
  // The module is asked once for the error, and the exception's pointer to the window is null
  // afterwards.
  EXPECT_EQ(failure.Unhandled(&module, 0), 0);
  EXPECT_EQ(failure.Window, nullptr);
  EXPECT_EQ(asked, 1);
}

// Fills or reads one byte of the buffer, its tag.
class TByteChild : public TWindow {
public:
  TByteChild(TWindow* parent, char tag, bool transfers) : TWindow(parent, "byte"), Tag(tag) {
    if (transfers) {
      EnableTransfer();
    }
  }
  // The returned count tells the parent how far to move on in the buffer for the next child.
  unsigned Transfer(void* buffer, TTransferDirection direction) override {
    if (direction == tdGetData) {
      *static_cast<char*>(buffer) = Tag;
    } else {
      Tag = *static_cast<char*>(buffer);
    }
    return 1;
  }
  char Tag;
};

TEST_F(TWindowLifeTest, TransferMovesOnlyOverTheChildrenThatTakePart) {
  TWindow parent(static_cast<TWindow*>(nullptr), "parent");
  auto* const a = new TByteChild(&parent, 'a', true);
  new TByteChild(&parent, 'b', false);
  auto* const c = new TByteChild(&parent, 'c', true);
  char buffer[4] = {};
  // Two children of one byte each give 2. Child b takes no part and leaves no gap, so c writes
  // directly behind a.
  EXPECT_EQ(parent.Transfer(buffer, tdGetData), 2u);
  EXPECT_STREQ(buffer, "ac");
  // Without a buffer nothing is moved and the count is 0.
  EXPECT_EQ(parent.Transfer(nullptr, tdGetData), 0u);
  char const input[] = "xy";
  // The cast is harmless because tdSetData reads from the buffer; tdGetData would write into
  // constant text.
  parent.SetTransferBuffer(const_cast<char*>(input));
  parent.TransferData(tdSetData);
  EXPECT_EQ(a->Tag, 'x');
  EXPECT_EQ(c->Tag, 'y');
}

TEST_F(TWindowLifeTest, APlacementThatGivesOnlyAPositionKeepsTheSize) {
  TWindow window(static_cast<TWindow*>(nullptr), "placed");
  window.GetAttr().Style = WS_POPUP;
  window.GetAttr().W = 120;
  window.GetAttr().H = 80;
  TWindowPlacement placement;
  // The constructor fills in the length that the system demands: three fields of 4 bytes, two
  // points of 8 and a rectangle of 16 make 44.
  EXPECT_EQ(placement.length, 44u);
  placement.showCmd = SW_HIDE;
  // Right and bottom of -1 stand for a size not given, so the window keeps its own 120 by 80 at
  // the new corner 10, 20.
  placement.rcNormalPosition = RECT{10, 20, -1, -1};
  ASSERT_TRUE(window.CreateAt(&placement));
  RECT rect{};
  GetWindowRect(window.GetHandle(), &rect);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right - rect.left, 120);
  EXPECT_EQ(rect.bottom - rect.top, 80);
  EXPECT_FALSE(window.SetWindowPlacement(nullptr));
}

// Counts its deletions.
class TCounted : public TWindow {
public:
  TCounted(TWindow* parent, int& deleted) : TWindow(parent, "counted"), Deleted(deleted) {}
  ~TCounted() override { ++Deleted; }
  // Refers to the test's own counter, which therefore has to outlive the windows.
  int& Deleted;
};

TEST_F(TWindowLifeTest, DeletingAWindowDestroysAndDeletesItsChildren) {
  int deleted = 0;
  HWND childHandle = nullptr;
  {
    // The end of this block destroys the parent; the counter and the child's handle are declared
    // outside so that they can be looked at afterwards.
    TWindow parent(static_cast<TWindow*>(nullptr), "parent");
    parent.GetAttr().Style = WS_POPUP;
    auto* const child = new TCounted(&parent, deleted);
    new TCounted(&parent, deleted);
    ASSERT_TRUE(parent.Create());
    childHandle = child->GetHandle();
    EXPECT_TRUE(IsWindow(childHandle));
  }
  EXPECT_EQ(deleted, 2);
  EXPECT_FALSE(IsWindow(childHandle));
}

TEST_F(TWindowLifeTest, DetachingForgetsTheHandleWithoutDestroyingIt) {
  TWindow window(static_cast<TWindow*>(nullptr), "detached");
  window.GetAttr().Style = WS_POPUP;
  ASSERT_TRUE(window.Create());
  HWND const handle = window.GetHandle();
  // The handle keeps no way into the object once it is detached.
  SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcA));
  window.DetachHandle();
  EXPECT_EQ(window.GetHandle(), nullptr);
  EXPECT_TRUE(window.IsFlagSet(TWindow::FlagDetached));
  // Detaching also clears the bound state, while the system's window lives on.
  EXPECT_EQ(window.GetState() & TWindow::StateBound, 0u);
  EXPECT_TRUE(IsWindow(handle));
  // The object no longer knows the handle and will not destroy it, so the test has to.
  DestroyWindow(handle);
}

// A modal window that ends itself with 7 from a handler of its own loop.
TEST_F(TWindowLifeTest, ExecuteRunsTheWindowModallyUntilItIsDestroyed) {
  UvelleTest::TRunner runner;
  ASSERT_TRUE(runner.Create());
  TWindow modal(static_cast<TWindow*>(nullptr), "modal");
  modal.GetAttr().Style = WS_POPUP;
  // Starts as true, so the test also fails if the posted work never runs.
  bool runnerEnabled = true;
  // Posted beforehand because Execute does not return until the window is gone; the work then runs
  // inside the modal loop.
  runner.Post([&] {
    runnerEnabled = IsWindowEnabled(runner.GetHandle()) != 0;
    EXPECT_NE(modal.GetState() & TWindow::StateRunningModal, 0u);
    modal.Destroy(7);
  });
  // Execute answers the value that was given to Destroy. The runner is disabled while the modal
  // window runs and enabled again after it.
  EXPECT_EQ(modal.Execute(), 7);
  EXPECT_FALSE(runnerEnabled);
  EXPECT_TRUE(IsWindowEnabled(runner.GetHandle()));
  EXPECT_EQ(modal.GetState() & TWindow::StateRunningModal, 0u);
  EXPECT_EQ(modal.GetHandle(), nullptr);
}

TEST_F(TWindowLifeTest, CloseAsksCanCloseAndCondemnsTheWindowItDestroyed) {
  struct TRefusing : public TWindow {
    TRefusing(TWindow* parent) : TWindow(parent, "refusing") {}
    bool CanClose() override { return Allow; }
    bool Allow = false;
  };
  // Allocated with new, since a condemned window is deleted by the application; an object on the
  // stack must not be.
  auto* const window = new TWindow(static_cast<TWindow*>(nullptr), "closing");
  window->GetAttr().Style = WS_POPUP;
  auto* const child = new TRefusing(window);
  ASSERT_TRUE(window->Create());
  HWND const handle = window->GetHandle();
  // The refusal comes from the child: the parent asks its children before it agrees, both to the
  // end of the session and to WM_CLOSE.
  EXPECT_FALSE(SendMessageA(handle, WM_QUERYENDSESSION, 0, 0));
  SendMessageA(handle, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(handle));
  child->Allow = true;
  SendMessageA(handle, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(handle));
  // Closing destroys the handle at once but only marks the object, which can still be read here
  // until DeleteCondemned deletes it together with its child.
  EXPECT_NE(window->GetState() & TWindow::StateCondemned, 0u);
  UvelleTest::App().DeleteCondemned();
}

// Takes command 310 of the accelerators.
class TAccelWindow : public TWindow {
public:
  TAccelWindow() : TWindow(static_cast<TWindow*>(nullptr), "keys") {
    GetAttr().Style = WS_POPUP;
    // The table is loaded from this module when the window is created, so both calls belong before
    // Create.
    SetCommonRsc(GetDefModule());
    SetAcceleratorTable(301);
  }
  void CmF5() { ++Commands; }
  int Commands = 0;
  DECLARE_RESPONSE_TABLE(TAccelWindow);
};
DEFINE_RESPONSE_TABLE1(TAccelWindow, TWindow)
EV_COMMAND(310, CmF5), END_RESPONSE_TABLE;

// The accelerators come from the common module when the window is created;
// the application offers a key of a child to the windows up the parents.
TEST_F(TWindowLifeTest, AcceleratorsOfAParentTurnAChildsKeyIntoACommand) {
  TAccelWindow window;
  auto* const child = new TWindow(&window, "child");
  ASSERT_TRUE(window.Create());
  // The key is addressed to the child, which has no table of its own, and is handed straight to
  // the application without passing through the queue.
  MSG key{child->GetHandle(), WM_KEYDOWN, VK_F5, 0x003F0001, GetTickCount(), {0, 0}};
  EXPECT_TRUE(UvelleTest::App().ProcessAppMsg(key));
  EXPECT_EQ(window.Commands, 1);
  key.wParam = VK_F6;
  // False tells the loop that the key was not used and still has to be dispatched; F6 has no entry
  // in the table.
  EXPECT_FALSE(UvelleTest::App().ProcessAppMsg(key));
  EXPECT_EQ(window.Commands, 1);
}

// A control of a dialog template is taken from its parent by id.
TEST_F(TWindowLifeTest, AWindowFromAResourceTakesTheParentsControlWithItsStyle) {
  TWindow parent(static_cast<TWindow*>(nullptr), "dialog");
  parent.GetAttr().Style = WS_POPUP;
  ASSERT_TRUE(parent.Create());
  HWND const edit =
      CreateWindowExA(0, "EDIT", "typed", WS_CHILD | ES_NUMBER, 4, 6, 60, 20, parent.GetHandle(),
                      reinterpret_cast<HMENU>(55), nullptr, nullptr);
  auto* const control = new TProbe(&parent, "ignored");
  // With this flag Create makes no new window but looks for the parent's control with the object's
  // id, so the parent and its control must exist first.
  control->SetFlag(TWindow::FlagFromResource);
  control->GetAttr().Id = 55;
  ASSERT_TRUE(control->Create());
  EXPECT_EQ(control->GetHandle(), edit);
  EXPECT_TRUE(control->IsFlagSet(TWindow::FlagSubclassedClass));
  // The object takes over what the control has: its text replaces the title given to the
  // constructor, and style and position are read back into the attributes.
  EXPECT_STREQ(control->GetTitle(), "typed");
  EXPECT_NE(control->GetAttr().Style & ES_NUMBER, 0u);
  EXPECT_EQ(control->GetAttr().X, 4);
  EXPECT_EQ(control->GetAttr().Y, 6);
  EXPECT_EQ(control->Setups, 1);
  // A missing control is a creation failure.
  auto* const missing = new TProbe(&parent, "missing");
  missing->SetFlag(TWindow::FlagFromResource);
  missing->GetAttr().Id = 56;
  EXPECT_THROW(missing->Create(), TXWindow);
}

// A child whose recorded z-order position the test sets.
class TOrdered : public TWindow {
public:
  TOrdered(TWindow* parent, char const* name, std::uint16_t order) : TWindow(parent, name) {
    // Set in a subclass because the position is not open to the tests; it stands in for what an
    // earlier life of the window would have recorded.
    ZOrder = order;
  }
};

TEST_F(TWindowLifeTest, CreatingTheChildrenRestoresTheirRecordedZOrder) {
  TWindow parent(static_cast<TWindow*>(nullptr), "parent");
  parent.GetAttr().Style = WS_POPUP;
  new TOrdered(&parent, "a", 1);
  new TOrdered(&parent, "b", 3);
  new TOrdered(&parent, "c", 2);
  new TOrdered(&parent, "free", 0);
  ASSERT_TRUE(parent.Create());
  std::vector<std::string> topDown;
  // GW_CHILD answers the topmost child and GW_HWNDNEXT the one behind it, so the names are
  // collected from top to bottom.
  for (HWND child = GetWindow(parent.GetHandle(), GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char name[8] = {};
    GetWindowTextA(child, name, sizeof name);
    topDown.push_back(name);
  }
  // The highest number goes on top, each lower one behind it; a child
  // without a number keeps the place its creation gave it.
  EXPECT_EQ(topDown, (std::vector<std::string>{"b", "c", "a", "free"}));
}

TEST_F(TWindowLifeTest, FlushingTheQueueDropsWhatWaits) {
  UvelleTest::TRunner runner;
  ASSERT_TRUE(runner.Create());
  for (int i = 0; i < 3; ++i) {
    PostMessageA(runner.GetHandle(), WM_APP + 70, 0, 0);
  }
  UvelleTest::App().FlushQueue();
  MSG msg;
  // Asks for this one message of this one window, so that other traffic on the thread cannot
  // disturb the answer.
  EXPECT_FALSE(PeekMessageA(&msg, runner.GetHandle(), WM_APP + 70, WM_APP + 70, PM_NOREMOVE));
}

TEST_F(TWindowLifeTest, TheWinMainParametersReachTheApplication) {
  TApplication& app = UvelleTest::App();
  TApplication::SetWinMainParams(GetModuleHandleA(nullptr), reinterpret_cast<HINSTANCE>(0x1234),
                                 "label.lab", SW_SHOWMINIMIZED);
  // The parameters are set through a static function that needs no application; this call lets the
  // object take them over.
  app.GetWinMainParams();
  EXPECT_EQ(app.GetPrevInstance(), reinterpret_cast<HINSTANCE>(0x1234));
  EXPECT_EQ(app.GetCmdShow(), SW_SHOWMINIMIZED);
  EXPECT_STREQ(TApplication::GetCmdLine().c_str(), "label.lab");
  EXPECT_EQ(app.GetHandle(), GetModuleHandleA(nullptr));
  // The application is shared by all tests and RestoreApp does not reset these values, so the test
  // puts neutral ones back itself.
  TApplication::SetWinMainParams(GetModuleHandleA(nullptr), nullptr, "", 0);
  app.GetWinMainParams();
}

} // namespace
