/*
 * Drives real window handles through TWindow and checks where each message ends up: a response
 * table, the application's table, a child's object or the system's default. Small window classes
 * with their own tables record what reaches them, and CreateBound joins each object to a handle.
 * The tests share the thread's dispatch cache, creation window and pending exception, so the
 * fixture restores the application and checks for a left-over exception after each test. Later
 * tests cover the child list, focus, owner drawing, forwarding and proxies.
 */
#include "framework/window/TWindow.h"
#include "foundation/tests/TestData.h"
#include "framework/base/CallbackGuard.h"
#include "framework/base/TXUvelle.h"
#include "framework/window/TMenu.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using UvelleTest::CreateBound;

// Message numbers from WM_APP upwards are left to applications, so the system's default procedure
// answers them with 0. That makes a 0 below the sign that no handler took the message.
constexpr UINT kHandled = WM_APP + 1;
constexpr UINT kUnhandled = WM_APP + 2;
constexpr UINT kThrow = WM_APP + 3;
constexpr UINT kAppOnly = WM_APP + 4;

// A window whose table answers kHandled with its tag, throws on kThrow and
// records WM_CREATE and WM_MEASUREITEM.
class TTestWindow : public TWindow {
public:
  explicit TTestWindow(LRESULT tag = 1, TWindow* parent = nullptr)
      : TWindow(parent, "test"), Tag(tag) {}

  // Keeps a copy of the header, because the reference need not outlive the call. The answer 77
  // cannot be mistaken for the default 0.
  LRESULT EvNotify(UINT id, NMHDR& header) override {
    NotifyId = id;
    Header = header;
    return 77;
  }

  LRESULT Tag;
  int Creates = 0;
  UINT NotifyId = 0;
  // Starts with ones in its fields, so that a zeroed header passed to EvNotify can be told from no
  // call.
  NMHDR Header{reinterpret_cast<HWND>(1), 1, 1};

protected:
  LRESULT EvHandled() { return Tag; }
  void EvThrow() { TXUvelle::Raise("thrown by a handler", 4321); }
  // Refuses creation by throwing when the window title is "fail". The title may be null, so it is
  // tested before it is made into a string.
  LRESULT EvCreate(CREATESTRUCT& create) {
    ++Creates;
    if (create.lpszName && std::string(create.lpszName) == "fail") {
      TXUvelle::Raise("creation refused", 4322);
    }
    return TWindow::EvCreate(create);
  }

  DECLARE_RESPONSE_TABLE(TTestWindow);
};

// The last argument of an entry has to fit its handler: U for a result without parameters, v for
// neither, I32_LPARAM for a result and a structure reached through lParam.
DEFINE_RESPONSE_TABLE1(TTestWindow, TWindow)
EV_MESSAGE(kHandled, EvHandled, U), EV_MESSAGE(kThrow, EvThrow, v),
    EV_MESSAGE(WM_CREATE, EvCreate, I32_LPARAM), END_RESPONSE_TABLE;

// The object of an owner-drawn list box: it answers the measure request.
class TListObject : public TWindow {
public:
  explicit TListObject(TWindow* parent) : TWindow(parent) {}
  int MeasureCalls = 0;

protected:
  // The height is handed back through the structure, and the test later asks the list box itself
  // for this 33.
  void EvMeasureItem(unsigned, MEASUREITEMSTRUCT& item) {
    ++MeasureCalls;
    item.itemHeight = 33;
  }
  DECLARE_RESPONSE_TABLE(TListObject);
};

DEFINE_RESPONSE_TABLE1(TListObject, TWindow)
EV_MESSAGE(WM_MEASUREITEM, EvMeasureItem, v_U_POINTER), END_RESPONSE_TABLE;

// Counts the table searches of its window.
class TCountingWindow : public TTestWindow {
public:
  using TTestWindow::TTestWindow;
  // Only counts and passes on, so the search finds what it would find without the counter. A
  // message answered from the cache does not come here.
  bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override {
    ++Searches;
    return TTestWindow::Find(info, equal);
  }
  int Searches = 0;
};

// An application whose table answers kAppOnly with the id it was found under.
class TTestApp : public TApplication {
public:
  TTestApp() : TApplication("other", gOtherModule, false) {}
  // Adding 1000 to the parameter shows that wParam arrived too: 5 comes back as 1005.
  LRESULT EvAppOnly(WPARAM w) { return static_cast<LRESULT>(w) + 1000; }
  static TModule* gOtherModule;
  DECLARE_RESPONSE_TABLE(TTestApp);
};
TModule* TTestApp::gOtherModule = nullptr;

DEFINE_RESPONSE_TABLE1(TTestApp, TApplication)
EV_MESSAGE(kAppOnly, EvAppOnly, i_WPARAM), END_RESPONSE_TABLE;

class TWindowTest : public ::testing::Test {
protected:
  // Runs after each test. An exception still pending here would otherwise come out in a later test
  // that did not cause it.
  void TearDown() override {
    UvelleTest::RestoreApp();
    EXPECT_FALSE(HasPendingException());
  }
};

TEST_F(TWindowTest, NewHandleBindsOnItsFirstMessageAndGetsEveryMessageThroughTheTable) {
  TTestWindow window(42);
  HWND const handle = CreateBound(window);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(window.GetHandle(), handle);
  EXPECT_EQ(window.Creates, 1);
  EXPECT_NE(window.GetState() & TWindow::StateBound, 0u);
  EXPECT_EQ(GetWindowLongPtrA(handle, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(window.GetThunk()));
  EXPECT_EQ(SendMessageA(handle, kHandled, 0, 0), 42);
  // Binding has to use up the creation window. Left set, it would offer this object to the next
  // handle created.
  EXPECT_EQ(TWindow::GetCreationWindow(), nullptr);
  // The title set through the system reaches the handle by default processing.
  SetWindowTextA(handle, "renamed");
  char text[32] = {};
  GetWindowTextA(handle, text, sizeof text);
  EXPECT_STREQ(text, "renamed");
}

// The handle is made directly, with no object announced beforehand, so nothing can bind to it and
// kHandled gets the default 0.
TEST_F(TWindowTest, WithoutCreationWindowTheClassProcedureIsTheSystemDefault) {
  HWND const handle =
      CreateWindowExA(0, UvelleTest::kWindowClass, "plain", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50,
                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(GetWindowPtr(handle), nullptr);
  EXPECT_EQ(SendMessageA(handle, kHandled, 0, 0), 0);
  DestroyWindow(handle);
}

TEST_F(TWindowTest, SubclassedHandleGoesThroughTheTableAndGetsItsProcedureBack) {
  HWND const edit = CreateWindowExA(0, "EDIT", "typed", WS_OVERLAPPEDWINDOW, 0, 0, 100, 40, nullptr,
                                    nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  // Read before the TWindow attaches, because attaching replaces the procedure and the destructor
  // has to put exactly this one back.
  LONG_PTR const original = GetWindowLongPtrA(edit, GWLP_WNDPROC);
  {
    TWindow attached(edit);
    EXPECT_TRUE(attached.IsFlagSet(TWindow::FlagAttached));
    EXPECT_EQ(GetWindowPtr(edit), &attached);
    EXPECT_STREQ(attached.GetTitle(), "typed");
    // Unhandled messages reach the edit control's own procedure.
    char text[16] = {};
    // WM_GETTEXT answers the number of characters copied without the terminator, 5 for "typed".
    EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 5);
    EXPECT_STREQ(text, "typed");
  }
  EXPECT_EQ(GetWindowLongPtrA(edit, GWLP_WNDPROC), original);
  EXPECT_TRUE(IsWindow(edit));
  DestroyWindow(edit);
}

TEST_F(TWindowTest, UnhandledMessageSentTwiceSearchesTheTablesOnce) {
  TCountingWindow window;
  HWND const handle = CreateBound(window);
  // Creation has already sent messages through the tables, so counting starts again here.
  window.Searches = 0;
  EXPECT_EQ(SendMessageA(handle, kUnhandled, 0, 0), 0);
  EXPECT_EQ(SendMessageA(handle, kUnhandled, 0, 0), 0);
  // A failed search is remembered as well: the first send searches and finds nothing, the second
  // is answered from the cache.
  EXPECT_EQ(window.Searches, 1);
  EXPECT_EQ(SendMessageA(handle, kHandled, 0, 0), 1);
  EXPECT_EQ(SendMessageA(handle, kHandled, 0, 0), 1);
  // The total goes from 1 to 2: one search for the first kHandled, none for its repetition.
  EXPECT_EQ(window.Searches, 2);
}

TEST_F(TWindowTest, TwoWindowsSharingACacheSlotBothWork) {
  // Two of any 32 windows share one of the 31 slots for the same message.
  std::vector<std::unique_ptr<TCountingWindow>> windows;
  TCountingWindow* first = nullptr;
  TCountingWindow* second = nullptr;
  // Mirrors the cache's own slot choice. With kHandled = 0x8001, an id of 100 gives 0x8065 =
  // 32869, and modulo 31 that is slot 9.
  auto const slotOf = [](TWindow const& w) {
    return (w.GetUniqueId() ^ kHandled) % kDispatchCacheSize;
  };
  // Makes up to 32 windows, one more than there are slots, and stops at the first pair that
  // collides. The inner loop ends before the newest window, which would otherwise match itself.
  for (int i = 0; i <= kDispatchCacheSize && second == nullptr; ++i) {
    windows.push_back(std::make_unique<TCountingWindow>(100 + i));
    for (std::size_t j = 0; j + 1 < windows.size() && second == nullptr; ++j) {
      if (slotOf(*windows[j]) == slotOf(*windows.back())) {
        first = windows[j].get();
        second = windows.back().get();
      }
    }
  }
  ASSERT_NE(second, nullptr);
  // Handles are made only for the colliding pair; the other objects were needed just for their
  // ids.
  HWND const a = CreateBound(*first);
  HWND const b = CreateBound(*second);
  first->Searches = second->Searches = 0;
  // Alternating the two windows is what forces the misses. Sending to one window several times in
  // a row would hit the cache after its first search.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(SendMessageA(a, kHandled, 0, 0), first->Tag);
    EXPECT_EQ(SendMessageA(b, kHandled, 0, 0), second->Tag);
  }
  // Each lookup overwrote the other's slot, so each searched every time.
  EXPECT_EQ(first->Searches, 3);
  EXPECT_EQ(second->Searches, 3);
}

TEST_F(TWindowTest, DestroyedWindowsCacheSlotsNeverMatchAgain) {
  TUIThreadData* const data = GetUIThreadData();
  // A window whose WM_DESTROY shares the slot of its handled message: the
  // handle goes (and its last messages are dispatched) while the object goes.
  // Ids come in turn, so one of the next slots' worth of windows is such.
  std::unique_ptr<TTestWindow> window;
  for (int i = 0; i < 4 * kDispatchCacheSize; ++i) {
    window = std::make_unique<TTestWindow>();
    std::uint32_t const id = window->GetUniqueId();
    if ((id ^ kHandled) % kDispatchCacheSize == (id ^ WM_DESTROY) % kDispatchCacheSize) {
      break;
    }
  }
  HWND const handle = CreateBound(*window);
  SendMessageA(handle, kHandled, 0, 0);
  // The id and the reference to the slot are taken while the window lives. The slot belongs to the
  // thread's record, so it can still be read after the window has gone.
  std::uint32_t const id = window->GetUniqueId();
  TDispatchCacheEntry const& slot = data->DispatchCache[(id ^ kHandled) % kDispatchCacheSize];
  ASSERT_EQ(slot.UniqueId, id);
  ASSERT_EQ(slot.Msg, kHandled);
  window.reset();
  EXPECT_FALSE(IsWindow(handle));
  // Destroying the window dispatches WM_DESTROY through this same slot, so clearing it before
  // those last messages would not be enough: they would fill it again.
  EXPECT_EQ(slot.Msg, 0u);
  TTestWindow next(9);
  // A fresh id keeps a later window from matching entries of an earlier one, even if the object is
  // allocated at the same address.
  EXPECT_NE(next.GetUniqueId(), id);
  HWND const nextHandle = CreateBound(next);
  EXPECT_EQ(SendMessageA(nextHandle, kHandled, 0, 0), 9);
}

TEST_F(TWindowTest, EachMessageGetsTheAnswerOfItsRoad) {
  TTestWindow window(42);
  HWND const handle = CreateBound(window);
  // One row for each way a message can be answered. Road is printed on failure to tell which one
  // went wrong.
  struct TCase {
    UINT Msg;
    WPARAM W;
    LRESULT Answer;
    char const* Road;
  };
  // The answers 42, 0, -1 and 77 all differ, so a message that took the wrong way shows in its
  // result. For WM_VKEYTOITEM, -1 asks the list box to do its default action.
  TCase const cases[] = {
      {kHandled, 0, 42, "the table's handler"},
      {kUnhandled, 0, 0, "the system's default procedure"},
      {WM_VKEYTOITEM, VK_DOWN, -1, "a list box's default action"},
      {WM_NOTIFY, 12, 77, "EvNotify, with a zeroed header for lParam 0"},
  };
  for (TCase const& c : cases) {
    EXPECT_EQ(SendMessageA(handle, c.Msg, c.W, 0), c.Answer) << c.Road;
  }
  // The id is the wParam of the WM_NOTIFY row. The header fields started as ones, so zeros here
  // were written by the call with lParam 0.
  EXPECT_EQ(window.NotifyId, 12u);
  EXPECT_EQ(window.Header.hwndFrom, nullptr);
  EXPECT_EQ(window.Header.idFrom, 0u);
  EXPECT_EQ(window.Header.code, 0u);
}

TEST_F(TWindowTest, MainWindowOffersUnhandledMessagesToTheApplicationTable) {
  UvelleTest::OnAppThread<TTestApp>([](TTestApp& app) {
    TTestWindow window;
    // The window's own table has no kAppOnly entry. The flag is what lets the message go on to the
    // application's table.
    window.SetFlag(TWindow::FlagMainWindow);
    HWND const handle = CreateBound(window);
    EXPECT_EQ(window.GetApplication(), &app);
    EXPECT_EQ(SendMessageA(handle, kAppOnly, 5, 0), 1005);
    window.ClearFlag(TWindow::FlagMainWindow);
    // Same window, same message, flag cleared: the application is no longer asked and the default
    // 0 comes back.
    EXPECT_EQ(SendMessageA(handle, kAppOnly, 5, 0), 0);
  });
}

TEST_F(TWindowTest, HandleMessageOnAnotherThreadDoesNothing) {
  TTestWindow window(5);
  CreateBound(window);
  // Starts at -1, so the 0 expected below has to come from HandleMessage and not from the initial
  // value. The handler itself would have answered 5.
  LRESULT answer = -1;
  std::thread([&] { answer = window.HandleMessage(kHandled, 0, 0); }).join();
  EXPECT_EQ(answer, 0);
}

TEST_F(TWindowTest, WindowPtrAnswersOnlyForThisApplicationAndProcess) {
  TTestWindow window;
  HWND const handle = CreateBound(window);
  EXPECT_EQ(GetWindowPtr(handle), &window);
  EXPECT_EQ(GetWindowPtr(handle, &UvelleTest::App()), &window);
  EXPECT_EQ(UvelleTest::App().GetWindowPtr(handle), &window);
  EXPECT_EQ(GetWindowPtr(nullptr), nullptr);
  // The handle belongs to the main thread's application. Asking on behalf of another application
  // in the same process has to give null, although the window has an object.
  UvelleTest::OnAppThread<TTestApp>(
      [handle](TTestApp& other) { EXPECT_EQ(GetWindowPtr(handle, &other), nullptr); });
  HWND const plain = CreateWindowExA(0, "STATIC", "plain", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
  EXPECT_EQ(GetWindowPtr(plain), nullptr);
  DestroyWindow(plain);
}

// A framework window of a second process answers its own program's message,
// which may carry the same name: the lookup must not even ask it.
TEST_F(TWindowTest, WindowPtrOfAFrameworkWindowOfAnotherProcessIsNull) {
  std::string const peer = ProgramFolder() + "UvellePeer.exe";
  // The process id in the title keeps test runs going on at the same time from finding each
  // other's peer window.
  std::string title = "UvellePeer-" + std::to_string(GetCurrentProcessId());
  // The path is quoted because the program folder may contain spaces. The string is not const,
  // since CreateProcessA takes a writable command line.
  std::string command = "\"" + peer + "\" " + title;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessA(peer.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process));
  HWND found = nullptr;
  // Waits for the peer to show its window, at most 1500 rounds of 20 ms, about 30 seconds.
  for (int i = 0; i < 1500 && found == nullptr; ++i) {
    found = FindWindowA("UvellePeerWindow", title.c_str());
    if (found == nullptr) {
      Sleep(20);
    }
  }
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(GetWindowPtr(found), nullptr);
  PostMessageA(found, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
  }
  // Starts as a failure, so a GetExitCodeProcess that does not fill it in fails the check, just as
  // a peer ended by TerminateProcess with code 1 does.
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

TEST_F(TWindowTest, ExceptionOfAHandlerDuringDispatchComesOutAfterTheDispatch) {
  TTestWindow window(3);
  HWND const handle = CreateBound(window);
  PostMessageA(handle, kThrow, 0, 0);
  MSG msg{};
  // The filter takes out only kThrow, so other messages waiting for the window are not dispatched
  // in its place.
  ASSERT_TRUE(PeekMessageA(&msg, handle, kThrow, kThrow, PM_REMOVE));
  try {
    // The exception must not pass through the system's frames between dispatch and window
    // procedure. It is kept while they unwind and thrown again here, with its code and text
    // intact.
    UvelleDispatchMessage(msg);
    FAIL() << "no exception";
  } catch (TXUvelle& x) {
    EXPECT_EQ(x.GetErrorCode(), 4321u);
    EXPECT_STREQ(x.why().c_str(), "thrown by a handler");
  }
  // The window still answers after the exception, and nothing is left pending. SendMessage of the
  // object throws the handler's exception in the same way as the dispatch.
  EXPECT_EQ(SendMessageA(handle, kHandled, 0, 0), 3);
  EXPECT_THROW(window.SendMessage(kThrow), TXUvelle);
  EXPECT_EQ(window.SendMessage(kHandled), 3);
}

TEST_F(TWindowTest, ExceptionDuringCreationRefusesTheWindowAndComesOut) {
  TTestWindow window;
  EXPECT_THROW(CreateBound(window, "fail"), TXUvelle);
  EXPECT_EQ(window.Creates, 1);
  // The window is a local of this test, so its address must not stay behind as the creation window
  // after the refused creation.
  TWindow::SetCreationWindow(nullptr);
}

TEST_F(TWindowTest, OwnerDrawnListBoxMeasureReachesItsObjectBeforeBinding) {
  TTestWindow parent;
  HWND const parentHandle = CreateBound(parent);
  TListObject list(&parent);
  // A list box with fixed owner drawing asks its parent for the item height while CreateWindowExA
  // is still running. The parent finds the object through the creation window, so it has to be set
  // before the call and cleared after it.
  TWindow::SetCreationWindow(&list);
  HWND const listHandle =
      CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 0, 0, 80, 80,
                      parentHandle, reinterpret_cast<HMENU>(7), GetModuleHandleA(nullptr), nullptr);
  TWindow::SetCreationWindow(nullptr);
  ASSERT_NE(listHandle, nullptr);
  EXPECT_EQ(list.MeasureCalls, 1);
  EXPECT_EQ(SendMessageA(listHandle, LB_GETITEMHEIGHT, 0, 0), 33);
}

TEST_F(TWindowTest, ChildrenRingOrderAndRemoval) {
  // The cast chooses the constructor that takes a parent; a bare nullptr could also mean a window
  // handle.
  TWindow parent(static_cast<TWindow*>(nullptr));
  TWindow a(&parent), b(&parent), c(&parent);
  EXPECT_EQ(parent.NumChildren(), 3u);
  EXPECT_EQ(parent.GetFirstChild(), &a);
  EXPECT_EQ(parent.GetLastChild(), &c);
  EXPECT_EQ(parent.IndexOf(&b), 1);
  EXPECT_EQ(parent.At(2), &c);
  EXPECT_EQ(parent.At(-1), nullptr);
  // The children form a ring, so the one before the first is the last.
  EXPECT_EQ(a.Previous(), &c);
  TWindow stranger(static_cast<TWindow*>(nullptr));
  // Removing a window that is not a child must leave the list as it is.
  parent.RemoveChild(&stranger);
  EXPECT_EQ(parent.NumChildren(), 3u);
  parent.RemoveChild(&c);
  EXPECT_EQ(parent.GetLastChild(), &b);
  EXPECT_EQ(parent.IndexOf(&c), -1);
  EXPECT_EQ(parent.NumChildren(), 2u);
  int visited = 0;
  parent.ForEach(
      [](TWindow* child, void* count) {
        ++*static_cast<int*>(count);
        // Takes out the very child being visited. Both remaining children are still reached, so
        // the walk cannot depend on the link of a child that has left.
        child->GetParentO()->RemoveChild(child);
      },
      &visited);
  EXPECT_EQ(visited, 2);
  EXPECT_EQ(parent.GetLastChild(), nullptr);
}

// A callee of a walk over the children may delete, move or add children, or
// delete the parent: the walk visits the children that are still there, in
// order, and no child added meanwhile.
TEST_F(TWindowTest, AWalkOverTheChildrenSurvivesWhatItsCalleesDoToThem) {
  // What the callee does once, at its first child. With children 0 to 3, DeleteNext removes 1 and
  // leaves 0, 2, 3 to be visited, while DeleteParent ends the walk after 0.
  enum EDeed { DeleteNext, DeleteLast, MoveNextAway, AddOne, DeleteParent, DeleteItself };
  struct TCase {
    EDeed Deed;
    std::vector<int> Visited;
  };
  for (TCase const& c :
       {TCase{DeleteNext, {0, 2, 3}}, TCase{DeleteLast, {0, 1, 2}}, TCase{MoveNextAway, {0, 2, 3}},
        TCase{AddOne, {0, 1, 2, 3}}, TCase{DeleteParent, {0}}, TCase{DeleteItself, {0, 1, 2, 3}}}) {
    // On the heap because one of the cases deletes the parent from inside its own walk.
    auto* const parent = new TWindow(static_cast<TWindow*>(nullptr));
    TWindow elsewhere(static_cast<TWindow*>(nullptr));
    std::vector<TWindow*> children;
    for (int i = 0; i < 4; ++i) {
      children.push_back(new TWindow(parent));
    }
    // ForEach passes only one untyped pointer to a callee without captures, so everything the
    // callee needs travels in this structure.
    struct TWalk {
      TCase const& Case;
      TWindow* Parent;
      std::vector<TWindow*>& Children;
      TWindow& Elsewhere;
      std::vector<int> Visited;
      bool Done = false;
    } walk{c, parent, children, elsewhere, {}};
    parent->ForEach(
        [](TWindow* child, void* data) {
          auto& w = *static_cast<TWalk*>(data);
          auto const at = std::find(w.Children.begin(), w.Children.end(), child);
          // A child that is not among the original four is recorded as -1, so visiting the one
          // added by AddOne would show as a wrong list.
          w.Visited.push_back(at == w.Children.end() ? -1
                                                     : static_cast<int>(at - w.Children.begin()));
          if (w.Done) {
            return;
          }
          w.Done = true;
          switch (w.Case.Deed) {
          case DeleteNext:
            delete w.Children[1];
            break;
          case DeleteLast:
            delete w.Children[3];
            break;
          case MoveNextAway:
            w.Children[1]->SetParent(&w.Elsewhere);
            break;
          case AddOne:
            new TWindow(w.Parent);
            break;
          case DeleteParent:
            delete w.Parent;
            // Cleared so that the delete after the walk does nothing in this case instead of
            // deleting the parent twice.
            w.Parent = nullptr;
            break;
          case DeleteItself:
            delete child;
            w.Children[0] = nullptr;
            break;
          }
        },
        &walk);
    EXPECT_EQ(walk.Visited, c.Visited) << c.Deed;
    if (c.Deed == MoveNextAway) {
      // The moved child no longer belongs to the parent deleted below, so it is deleted here while
      // elsewhere still exists.
      delete children[1];
    }
    delete walk.Parent;
  }
}

TEST_F(TWindowTest, SetParentNullDetachesTheObjectButNotTheHandle) {
  TTestWindow parent;
  HWND const parentHandle = CreateBound(parent);
  TTestWindow child(1, &parent);
  HWND const childHandle = CreateBound(child, "child", parentHandle, 3);
  ASSERT_NE(childHandle, nullptr);
  // The object is found under 0, although 3 was passed when its handle was created.
  EXPECT_EQ(parent.ChildWithId(0), &child);
  child.SetParent(nullptr);
  EXPECT_EQ(parent.NumChildren(), 0u);
  EXPECT_EQ(child.GetParentO(), nullptr);
  // Only the link between the objects is cut. For the system, the handle remains a child of the
  // parent's window.
  EXPECT_EQ(GetParent(childHandle), parentHandle);
}

} // namespace

namespace {

// A window that holds the focus for its children and counts the questions.
class THolder : public TTestWindow {
public:
  // The answer decides how far the question travels: true stops it here, false passes it on to the
  // next ancestor.
  bool HoldFocusHWnd(HWND losing, HWND gaining) override {
    Losing = losing;
    Gaining = gaining;
    ++Asked;
    return Hold;
  }
  bool Hold = true;
  int Asked = 0;
  HWND Losing = nullptr;
  HWND Gaining = nullptr;
};

TEST_F(TWindowTest, KillFocusAsksTheAncestorsUpToTheFirstThatHoldsIt) {
  THolder top;
  HWND const topHandle = CreateBound(top);
  THolder middle;
  // THolder has no constructor that takes a parent, so it joins the tree through SetParent.
  middle.SetParent(&top);
  HWND const middleHandle = CreateBound(middle, "middle", topHandle, 1);
  TTestWindow child(1, &middle);
  HWND const childHandle = CreateBound(child, "child", middleHandle, 2);
  // The wParam of WM_KILLFOCUS is the window that gains the focus, which middle has to receive as
  // the gaining handle.
  SendMessageA(childHandle, WM_KILLFOCUS, reinterpret_cast<WPARAM>(topHandle), 0);
  EXPECT_EQ(middle.Asked, 1);
  EXPECT_EQ(middle.Losing, childHandle);
  EXPECT_EQ(middle.Gaining, topHandle);
  EXPECT_EQ(top.Asked, 0);
  middle.Hold = false;
  SendMessageA(childHandle, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(middle.Asked, 2);
  // The second message asks middle again, now gets false, and goes on to top: 2 questions for
  // middle in all, 1 for top.
  EXPECT_EQ(top.Asked, 1);
}

class TDrawnMenu : public TPopupMenu {
public:
  void DrawItem(DRAWITEMSTRUCT& item) override { Drawn = item.itemID; }
  UINT Drawn = 0;
};

TEST_F(TWindowTest, OwnerDrawnMenuItemIsDrawnByItsMenuAndForeignItemDataIsDropped) {
  TTestWindow window;
  HWND const handle = CreateBound(window);
  TDrawnMenu menu;
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_MENU;
  item.itemID = 501;
  // The item data of a menu item carries the address of its menu object, and this is how the
  // window finds whose DrawItem to call.
  item.itemData = reinterpret_cast<ULONG_PTR>(&menu);
  SendMessageA(handle, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(menu.Drawn, 501u);
  item.itemData = 0x10; // not readable: no menu of ours
  SendMessageA(handle, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_TRUE(IsWindow(handle));
}

// The control's object answers the comparison its parent receives.
class TComparingControl : public TWindow {
public:
  explicit TComparingControl(TWindow* parent) : TWindow(parent) {}

protected:
  // Answers as WM_COMPAREITEM expects: -1 when the first item sorts before the second, otherwise
  // 1. The data 1 and 2 give -1, and 3 and 2 give 1.
  LRESULT EvCompareItem(unsigned, COMPAREITEMSTRUCT& item) {
    return item.itemData1 < item.itemData2 ? -1 : 1;
  }
  DECLARE_RESPONSE_TABLE(TComparingControl);
};

DEFINE_RESPONSE_TABLE1(TComparingControl, TWindow)
EV_MESSAGE(WM_COMPAREITEM, EvCompareItem, I32_WPARAM_LPARAM), END_RESPONSE_TABLE;

TEST_F(TWindowTest, CompareItemGoesToTheControlsObject) {
  TTestWindow parent;
  HWND const parentHandle = CreateBound(parent);
  TComparingControl control(&parent);
  HWND const controlHandle = CreateBound(control, "list", parentHandle, 4);
  COMPAREITEMSTRUCT item{};
  item.CtlType = ODT_LISTBOX;
  item.CtlID = 4;
  // The message is sent to the parent, so this handle tells it which control's object has to
  // compare.
  item.hwndItem = controlHandle;
  item.itemData1 = 1;
  item.itemData2 = 2;
  EXPECT_EQ(SendMessageA(parentHandle, WM_COMPAREITEM, 4, reinterpret_cast<LPARAM>(&item)), -1);
  item.itemData1 = 3;
  EXPECT_EQ(SendMessageA(parentHandle, WM_COMPAREITEM, 4, reinterpret_cast<LPARAM>(&item)), 1);
  EXPECT_EQ(UvelleGetVersion(), 0x0503u);
}

} // namespace

namespace {

// Counts the messages and idle passes it gets.
class TCounter : public TWindow {
public:
  explicit TCounter(TWindow* parent) : TWindow(parent) {}
  void OnIdle() override { ++Idles; }
  int Idles = 0;
  int Pings = 0;

protected:
  LRESULT EvPing() { return ++Pings; }
  DECLARE_RESPONSE_TABLE(TCounter);
};

DEFINE_RESPONSE_TABLE1(TCounter, TWindow)
EV_MESSAGE(kHandled, EvPing, U), END_RESPONSE_TABLE;

TEST_F(TWindowTest, BroadcastForwardAndIdleReachTheChildren) {
  TTestWindow parent;
  HWND const parentHandle = CreateBound(parent);
  TCounter bound(&parent);
  CreateBound(bound, "bound", parentHandle, 1);
  // Has an object in the child list but no handle, so the idle pass leaves it out.
  TCounter unbound(&parent);
  parent.ChildBroadcastMessage(kHandled, 0, 0);
  EXPECT_EQ(bound.Pings, 1);
  parent.OnIdle();
  EXPECT_EQ(bound.Idles, 1);
  EXPECT_EQ(unbound.Idles, 0);
  // The fields are window, message, wParam, lParam, time and point. The result false means that
  // the message was not used up and still has to be translated and dispatched.
  MSG msg{parentHandle, WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
  EXPECT_FALSE(parent.PreProcessMsg(msg));
}

// Handles kHandled by passing the current event on to its target window.
class TForwarder : public TWindow {
public:
  TForwarder() : TWindow(static_cast<TWindow*>(nullptr)) {}
  HWND Target = nullptr;

protected:
  // The message and its parameters are not passed here: ForwardMessage takes them from the event
  // being dispatched, so it has to be called from within a handler.
  LRESULT EvForward() { return ForwardMessage(Target, true); }
  DECLARE_RESPONSE_TABLE(TForwarder);
};

DEFINE_RESPONSE_TABLE1(TForwarder, TWindow)
EV_MESSAGE(kHandled, EvForward, U), END_RESPONSE_TABLE;

TEST_F(TWindowTest, ForwardMessageSendsTheCurrentEventToTheTarget) {
  TTestWindow target(64);
  TForwarder forwarder;
  forwarder.Target = CreateBound(target);
  HWND const handle = CreateBound(forwarder);
  // The 64 is the target's tag, so the target's answer travels back through the forwarder to the
  // sender.
  EXPECT_EQ(SendMessageA(handle, kHandled, 0, 0), 64);
  forwarder.Target = nullptr;
  // Without a target there is nothing to send to, and the answer is 0.
  EXPECT_EQ(SendMessageA(handle, kHandled, 0, 0), 0);
}

TEST_F(TWindowTest, ProxyHasNoStubAndJoinsNoChildList) {
  TTestWindow parent;
  HWND const parentHandle = CreateBound(parent);
  HWND const button = CreateWindowExA(0, "BUTTON", "b", WS_CHILD, 0, 0, 10, 10, parentHandle,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
  LONG_PTR const procedure = GetWindowLongPtrA(button, GWLP_WNDPROC);
  {
    class TProxy : public TWindow {
    public:
      // The default constructor makes an empty object, and InitAsProxy then ties it to a handle
      // that already exists.
      explicit TProxy(HWND handle) { InitAsProxy(handle); }
    } proxy(button);
    // The mark stands where other windows have their stub. It tells a proxy apart, and it must not
    // be called as a window procedure.
    EXPECT_EQ(proxy.GetThunk(), TWindow::ProxyThunkMark());
    EXPECT_TRUE(proxy.IsFlagSet(TWindow::FlagProxy | TWindow::FlagAttached));
    EXPECT_EQ(proxy.GetParentO(), &parent);
    // The proxy knows its parent, but the parent does not list it, so walks over the children do
    // not meet it.
    EXPECT_EQ(parent.NumChildren(), 0u);
    EXPECT_EQ(GetWindowLongPtrA(button, GWLP_WNDPROC), procedure);
  }
  // The end of the proxy leaves the handle alone, because the proxy only refers to a window made
  // elsewhere.
  EXPECT_TRUE(IsWindow(button));
}

} // namespace
