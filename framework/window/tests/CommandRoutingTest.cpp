/*
 * Sends commands, control notifications, enable requests and popup messages to bound windows and
 * checks which response table takes them. The handlers only record what reached them, and the
 * tests compare those records with the expected ones. Requests start at a control, a focus child
 * or the window itself, then climb through the parents and, in the tests that run inside
 * OnAppThread, on to the table of an application. The last tests leave routing aside and look at
 * what an opening popup, an item enabler and a context menu do to the menus themselves.
 */
#include "framework/base/CallbackGuard.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TMenu.h"
#include "framework/window/TWindow.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using UvelleTest::CreateBound;

// What a handler received.
struct TCall {
  int Count = 0;
  WPARAM W = 0;
  LPARAM L = 0;
  // Keeps only the latest arguments, while Count shows whether the message came once, more than
  // once or not at all.
  void Record(WPARAM w, LPARAM l) {
    ++Count;
    W = w;
    L = l;
  }
};

// A framework button: its own table takes the click (code 0) of any id.
class TOwnClickButton : public TWindow {
public:
  explicit TOwnClickButton(TWindow* parent) : TWindow(parent, "button") {}
  TCall Click;
  void EvClick(WPARAM w, LPARAM l) { Click.Record(w, l); }
  DECLARE_RESPONSE_TABLE(TOwnClickButton);
};
DEFINE_RESPONSE_TABLE1(TOwnClickButton, TWindow)
EV_NOTIFY(0, kOwnNotificationId, EvClick, v_WPARAM_LPARAM), END_RESPONSE_TABLE;

// A parent that handles control 100's click, every code of controls 110 to
// 119, line-down of scroll bar 120 and menu command 200; it hands menu
// commands to its focus child first, as frames do.
class TParent : public TWindow {
public:
  TParent() : TWindow(static_cast<TWindow*>(nullptr), "parent") {}
  TCall Click, Range, Scroll, Menu;
  TWindow* Focus = nullptr;
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    // Only a command without a control handle is redirected, so notifications of controls still go
    // to this window's own table even while Focus is set.
    if (control == nullptr && Focus) {
      return Focus->EvCommand(id, control, code);
    }
    return TWindow::EvCommand(id, control, code);
  }
  void EvClick(WPARAM w, LPARAM l) { Click.Record(w, l); }
  void EvRange(WPARAM w, LPARAM l) { Range.Record(w, l); }
  void EvScroll(WPARAM w, LPARAM l) { Scroll.Record(w, l); }
  void EvMenu(WPARAM w, LPARAM l) { Menu.Record(w, l); }
  DECLARE_RESPONSE_TABLE(TParent);
};
// The entries with code 0 hand the id to the handler as wParam, 100 or 200 in the tests. The range
// entry, which takes any code, hands over the code instead, such as 7 from control 115.
DEFINE_RESPONSE_TABLE1(TParent, TWindow)
EV_NOTIFY(0, 100, EvClick, v_WPARAM_LPARAM),
    EV_NOTIFY_RANGE(kAnyNotificationCode, 110, 119, EvRange, v_WPARAM_LPARAM),
    EV_NOTIFY(SB_LINEDOWN, 120, EvScroll, v_WPARAM_LPARAM),
    EV_NOTIFY(0, 200, EvMenu, v_WPARAM_LPARAM), END_RESPONSE_TABLE;

class TCommandRoutingTest : public ::testing::Test {
protected:
  // A failure thrown in a handler that the system called does not come back through a plain
  // SendMessageA but is kept, so it is looked for here; otherwise such a test could pass
  // unnoticed.
  void TearDown() override {
    UvelleTest::RestoreApp();
    EXPECT_FALSE(HasPendingException());
  }
};

TEST_F(TCommandRoutingTest, AButtonsOwnTableTakesItsClickBeforeTheParent) {
  TParent parent;
  ASSERT_NE(CreateBound(parent), nullptr);
  auto* const own = new TOwnClickButton(&parent);
  auto* const plain = new TWindow(&parent, "plain");
  // Both children get the id 100, so the id cannot decide who takes the click. The control handle
  // passed to SendNotification does.
  ASSERT_NE(CreateBound(*own, "own", parent.GetHandle(), 100), nullptr);
  ASSERT_NE(CreateBound(*plain, "plain", parent.GetHandle(), 100), nullptr);

  parent.SendNotification(100, 0, own->GetHandle());
  EXPECT_EQ(own->Click.Count, 1);
  // The button's own handler sees neither its id nor its handle: wParam is 0xFFFFFFFF, widened
  // without a sign where WPARAM has 64 bits, and lParam is 0.
  EXPECT_EQ(own->Click.W, static_cast<WPARAM>(0xFFFFFFFFu));
  EXPECT_EQ(own->Click.L, 0);
  EXPECT_EQ(parent.Click.Count, 0);

  // The plain button's object leaves the click alone: it goes to the parent.
  parent.SendNotification(100, 0, plain->GetHandle());
  EXPECT_EQ(parent.Click.Count, 1);
  EXPECT_EQ(parent.Click.W, 100u);
  EXPECT_EQ(parent.Click.L, reinterpret_cast<LPARAM>(plain->GetHandle()));
}

TEST_F(TCommandRoutingTest, NotificationsOfPlainControlsAndScrollBarsReachTheParentsTable) {
  TParent parent;
  HWND const handle = CreateBound(parent);
  ASSERT_NE(handle, nullptr);
  // Made straight through the system, so no framework object stands behind the handle. For a child
  // window the menu argument is its id, here 115, inside the range 110 to 119.
  HWND const stat = CreateWindowExA(0, "STATIC", "s", WS_CHILD, 0, 0, 10, 10, handle,
                                    reinterpret_cast<HMENU>(115), nullptr, nullptr);
  // Id 120 lies one past the range entry, so only the SB_LINEDOWN entry can take its messages.
  HWND const bar = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | SBS_HORZ, 0, 20, 80, 10, handle,
                                   reinterpret_cast<HMENU>(120), nullptr, nullptr);
  ASSERT_NE(stat, nullptr);
  ASSERT_NE(bar, nullptr);

  // Any code of controls 110 to 119 arrives with the code as wParam.
  parent.SendNotification(115, 7, stat);
  EXPECT_EQ(parent.Range.Count, 1);
  EXPECT_EQ(parent.Range.W, 7u);
  EXPECT_EQ(parent.Range.L, reinterpret_cast<LPARAM>(stat));
  // Id 0 from a control without an object goes to default processing.
  parent.SendNotification(0, 7, stat);
  EXPECT_EQ(parent.Range.Count, 1);

  // WM_HSCROLL carries the scroll code and the bar's handle but no control id, so the 120 that the
  // table entry asks for has to be found from the handle.
  SendMessageA(handle, WM_HSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(parent.Scroll.Count, 1);
  EXPECT_EQ(parent.Scroll.W, static_cast<WPARAM>(SB_LINEDOWN));
  EXPECT_EQ(parent.Scroll.L, reinterpret_cast<LPARAM>(bar));
}

TEST_F(TCommandRoutingTest, AMenuCommandClimbsFromTheFocusChildToTheWindowThatReceivedIt) {
  TParent parent;
  ASSERT_NE(CreateBound(parent), nullptr);
  auto* const child = new TWindow(&parent, "child");
  ASSERT_NE(CreateBound(*child, "child", parent.GetHandle(), 5), nullptr);
  // From here on menu commands go to the child first. It has no entry for 200, so a count of 1
  // shows that the command came back up and was handled just once.
  parent.Focus = child;
  // A high word of 0 and a null lParam make this a menu command and not a control's notification.
  SendMessageA(parent.GetHandle(), WM_COMMAND, 200, 0);
  EXPECT_EQ(parent.Menu.Count, 1);
  EXPECT_EQ(parent.Menu.W, 200u);
}

// An application that handles command 400 and answers the enable request of
// command 402 itself; it counts the commands it gets.
class TRouteApp : public TApplication {
public:
  TRouteApp() : TApplication("route", gRouteModule, false) {}
  int Commands = 0;
  void CmFour() { ++Commands; }
  void CeFourTwo(TCommandEnabler& enabler) {
    enabler.SetCheck(true);
    // The recording enabler's SetCheck only notes the mark, so the request is marked as handled by
    // hand. Left unhandled, it would end in a default Enable call, and case 402 expects none.
    enabler.SetHandled();
  }
  // Static because the base class constructor is given it before the object's own members exist.
  static TModule* gRouteModule;
  DECLARE_RESPONSE_TABLE(TRouteApp);
};
TModule* TRouteApp::gRouteModule = nullptr;
DEFINE_RESPONSE_TABLE1(TRouteApp, TApplication)
EV_COMMAND(400, CmFour), EV_COMMAND_ENABLE(402, CeFourTwo), END_RESPONSE_TABLE;

// Records the Enable calls it gets.
class TRecordingEnabler : public TCommandEnabler {
public:
  TRecordingEnabler(unsigned id, HWND receiver, bool sendsCommand) : TCommandEnabler(id, receiver) {
    if (!sendsCommand) {
      // Makes the enabler stand for an entry that sends no command, for which case 400 expects no
      // Enable call although the application handles that id.
      Flags |= NonSender;
    }
  }
  void Enable(bool enable) override {
    TCommandEnabler::Enable(enable);
    // The list keeps the calls in order, so a second Enable for one request would show as a second
    // element.
    Enables.push_back(enable);
  }
  void SetText(char const*) override {}
  void SetCheck(bool) override { Checked = true; }
  std::vector<bool> Enables;
  bool Checked = false;
};

// A window whose table handles command 403.
class TCommandWindow : public TWindow {
public:
  explicit TCommandWindow(TWindow* parent) : TWindow(parent, "cmd") {}
  // The body is empty because the command is never sent: case 403 only needs the table entry to
  // exist.
  void CmFourThree() {}
  DECLARE_RESPONSE_TABLE(TCommandWindow);
};
DEFINE_RESPONSE_TABLE1(TCommandWindow, TWindow)
EV_COMMAND(403, CmFourThree), END_RESPONSE_TABLE;

TEST_F(TCommandRoutingTest, AnEnableRequestThatNobodyAnswersEndsByWhoHandlesTheCommand) {
  UvelleTest::OnAppThread<TRouteApp>([](TRouteApp& app) {
    TWindow frame(static_cast<TWindow*>(nullptr), "frame");
    ASSERT_NE(CreateBound(frame), nullptr);
    auto* const focus = new TCommandWindow(&frame);
    ASSERT_NE(CreateBound(*focus, "focus", frame.GetHandle(), 9), nullptr);

    struct TCase {
      unsigned Id;
      bool SendsCommand;
      // The expected Enable calls in order: an empty list means none at all, while {false} means
      // one call that disables.
      std::vector<bool> Enables;
      bool Checked;
    };
    TCase const cases[] = {
        {400, true, {true}, false},  // the application handles it
        {401, true, {false}, false}, // nobody does
        {400, false, {}, false},     // a popup entry sends no command
        {402, true, {}, true},       // the application answers the request
        {403, true, {true}, false},  // the focus window handles it
    };
    for (TCase const& c : cases) {
      TRecordingEnabler enabler(c.Id, frame.GetHandle(), c.SendsCommand);
      // The request starts at the focus child although the enabler names the frame as receiver.
      // Case 403 passes only if the child's command entries are looked at.
      frame.RouteCommandEnable(focus->GetHandle(), enabler);
      EXPECT_EQ(enabler.Enables, c.Enables) << c.Id;
      EXPECT_EQ(enabler.Checked, c.Checked) << c.Id;
    }

    // A menu command that no window takes reaches the application's table.
    SendMessageA(frame.GetHandle(), WM_COMMAND, 400, 0);
    // Just the one sent above: the enable requests for 400 in the loop must not run the command
    // itself.
    EXPECT_EQ(app.Commands, 1);
  });
}

// A window whose table takes menu commands 300 to 305 in one range entry
// and answers their enable requests in another; the application takes 500
// to 509 the same way.
class TRangeWindow : public TWindow {
public:
  TRangeWindow() : TWindow(static_cast<TWindow*>(nullptr), "range") {}
  std::vector<WPARAM> Commands;
  std::vector<unsigned> Asked;
  TWindow* Focus = nullptr;
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    if (control == nullptr && Focus) {
      return Focus->EvCommand(id, control, code);
    }
    return TWindow::EvCommand(id, control, code);
  }
  // A range entry passes on the id, so that one handler can tell 300 from 305.
  void CmRange(WPARAM id) { Commands.push_back(id); }
  void CeRange(TCommandEnabler& enabler) {
    Asked.push_back(enabler.GetId());
    // The check mark tells this answer from a default one: 302 ends with Checked true, while 508
    // is also enabled but stays unchecked.
    enabler.SetCheck(true);
    enabler.Enable(true);
  }
  DECLARE_RESPONSE_TABLE(TRangeWindow);
};
DEFINE_RESPONSE_TABLE1(TRangeWindow, TWindow)
EV_COMMAND_RANGE(300, 305, CmRange), EV_COMMAND_ENABLE_RANGE(300, 305, CeRange), END_RESPONSE_TABLE;

class TRangeApp : public TApplication {
public:
  TRangeApp() : TApplication("ranges", gRangeModule, false) {}
  std::vector<WPARAM> Commands;
  void CmAppRange(WPARAM id) { Commands.push_back(id); }
  static TModule* gRangeModule;
  DECLARE_RESPONSE_TABLE(TRangeApp);
};
TModule* TRangeApp::gRangeModule = nullptr;
DEFINE_RESPONSE_TABLE1(TRangeApp, TApplication)
EV_COMMAND_RANGE(500, 509, CmAppRange), END_RESPONSE_TABLE;

TEST_F(TCommandRoutingTest, EveryIdOfACommandRangeReachesItsHandlerFromAMenu) {
  UvelleTest::OnAppThread<TRangeApp>([](TRangeApp& app) {
    TRangeWindow frame;
    ASSERT_NE(CreateBound(frame), nullptr);
    auto* const child = new TWindow(&frame, "child");
    ASSERT_NE(CreateBound(*child, "child", frame.GetHandle(), 5), nullptr);

    // At the window itself, and climbing from a child that takes nothing.
    for (UINT id : {300u, 303u, 305u}) {
      SendMessageA(frame.GetHandle(), WM_COMMAND, id, 0);
    }
    frame.Focus = child;
    SendMessageA(frame.GetHandle(), WM_COMMAND, 304, 0);
    frame.Focus = nullptr;
    // One past the range, so it must leave no trace in the list. With Focus null again it starts
    // at the frame itself.
    SendMessageA(frame.GetHandle(), WM_COMMAND, 306, 0);
    EXPECT_EQ(frame.Commands, (std::vector<WPARAM>{300, 303, 305, 304}));

    // Past the windows, the application's range.
    for (UINT id : {500u, 507u, 510u}) {
      SendMessageA(frame.GetHandle(), WM_COMMAND, id, 0);
    }
    // The range includes 500 to 509, so 510 is dropped and two of the three ids arrive.
    EXPECT_EQ(app.Commands, (std::vector<WPARAM>{500, 507}));

    struct TCase {
      unsigned Id;
      std::vector<bool> Enables;
      bool Checked;
    };
    TCase const cases[] = {
        {302, {true}, true},  // the window's enable range answers
        {508, {true}, false}, // the application's command range handles it
        {306, {false}, false},
    };
    for (TCase const& c : cases) {
      TRecordingEnabler enabler(c.Id, frame.GetHandle(), true);
      frame.RouteCommandEnable(child->GetHandle(), enabler);
      EXPECT_EQ(enabler.Enables, c.Enables) << c.Id;
      EXPECT_EQ(enabler.Checked, c.Checked) << c.Id;
    }
    // Ids 508 and 306 lie outside the window's enable range, so they got their answers without
    // CeRange being called.
    EXPECT_EQ(frame.Asked, (std::vector<unsigned>{302}));
  });
}

// Records the ids of the enable requests it gets.
class TMenuWindow : public TWindow {
public:
  TMenuWindow() : TWindow(static_cast<TWindow*>(nullptr), "menus") {}
  void EvCommandEnable(TCommandEnabler& enabler) override {
    // Noted before the base class routes the request, so ids that nobody handles are recorded too.
    Asked.push_back(enabler.GetId());
    TWindow::EvCommandEnable(enabler);
  }
  std::vector<unsigned> Asked;
};

// Positions count from 0. A text longer than 63 characters comes back cut, since the buffer also
// holds the final null.
std::string ItemText(HMENU menu, int position) {
  char text[64] = {};
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

TEST_F(TCommandRoutingTest, AnOpeningPopupGetsEnablersAndUniqueAccessKeysInItemOrder) {
  TMenuWindow window;
  HWND const handle = CreateBound(window);
  ASSERT_NE(handle, nullptr);
  struct TItem {
    UINT Id;
    char const* Text;
    char const* After;
  };
  // Keys are given in item order, each letter once. Item 1 keeps O, so item 2 moves on to p; item
  // 4 finds P taken and gets r; "pop" finds both its letters gone and stays as it is. A doubled
  // ampersand is a literal one and marks no key, so "&&Go" becomes "&&&Go".
  TItem const items[] = {
      {1, "&Open", "&Open"},      {2, "&Options", "O&ptions"}, {3, "Save", "&Save"},
      {4, "&&Print", "&&P&rint"}, {5, "&&Go", "&&&Go"},        {6, "pop", "pop"},
      {8, "...", "..."},          {32001, "&1 Doc", "&1 Doc"}, {7, "Late", "Late"},
  };
  TPopupMenu popup;
  for (TItem const& item : items) {
    AppendMenuA(popup.GetHandle(), MF_STRING, item.Id, item.Text);
  }
  AppendMenuA(popup.GetHandle(), MF_SEPARATOR, 0, nullptr);
  SendMessageA(handle, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetHandle()), 0);
  for (int i = 0; i < static_cast<int>(sizeof items / sizeof items[0]); ++i) {
    EXPECT_EQ(ItemText(popup.GetHandle(), i), items[i].After) << i;
  }
  // Item 32001 ends the pass: neither it nor item 7 behind it is asked, and "Late" gets no key
  // although L is still free.
  EXPECT_EQ(window.Asked, (std::vector<unsigned>{1, 2, 3, 4, 5, 6, 8}));

  // The system menu is left alone.
  window.Asked.clear();
  // The high word of lParam, 1 here, says that the popup is the system menu, although the handle
  // is the same as before.
  SendMessageA(handle, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetHandle()),
               MAKELPARAM(0, 1));
  EXPECT_TRUE(window.Asked.empty());
}

TEST_F(TCommandRoutingTest, AMenuItemEnablerChangesItsItemByPosition) {
  TPopupMenu popup;
  AppendMenuA(popup.GetHandle(), MF_STRING, 10, "First");
  AppendMenuA(popup.GetHandle(), MF_STRING, 11, "Second");
  TMenuItemEnabler enabler(popup.GetHandle(), 11, nullptr, 1);
  EXPECT_TRUE(enabler.SendsCommand());
  enabler.Enable(false);
  // Disabling counts as an answer too, so the request is handled after Enable(false).
  EXPECT_TRUE(enabler.GetHandled());
  EXPECT_NE(GetMenuState(popup.GetHandle(), 1, MF_BYPOSITION) & MF_GRAYED, 0u);
  enabler.SetCheck(true);
  EXPECT_NE(GetMenuState(popup.GetHandle(), 1, MF_BYPOSITION) & MF_CHECKED, 0u);
  enabler.SetRadioCheck(true);
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  // The radio mark is one of the item's type flags and not of its state bits, so GetMenuState
  // would not show it.
  info.fMask = MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfoA(popup.GetHandle(), 1, TRUE, &info));
  EXPECT_NE(info.fType & MFT_RADIOCHECK, 0u);
  enabler.SetText("Renamed");
  EXPECT_EQ(ItemText(popup.GetHandle(), 1), "Renamed");
  // Changing the text must leave the id alone, since that is what the item sends when it is
  // chosen.
  EXPECT_EQ(GetMenuItemID(popup.GetHandle(), 1), 11u);
  EXPECT_EQ(ItemText(popup.GetHandle(), 0), "First");
  // GetMenuItemID gives this value for an item that opens a popup, and such an item sends no
  // command of its own.
  EXPECT_FALSE(TMenuItemEnabler(popup.GetHandle(), 0xFFFFFFFFu, nullptr, 0).SendsCommand());
}

TEST_F(TCommandRoutingTest, AContextMenuIsKeptOrHandedBackAndNotShownWhenTheWindowRefusesIt) {
  TWindow window(static_cast<TWindow*>(nullptr), "context");
  HWND const handle = CreateBound(window);
  ASSERT_NE(handle, nullptr);
  auto* const first = new TPopupMenu;
  EXPECT_EQ(window.AssignContextMenu(first), nullptr);
  auto* const second = new TPopupMenu;
  // With false as the second argument the menu being replaced is handed back, and the caller has
  // to delete it, as happens below. The second menu stays with the window, so the test does not
  // delete it.
  EXPECT_EQ(window.AssignContextMenu(second, false), first);
  EXPECT_EQ(window.GetContextMenu(), second);
  delete first;
  // With the flag nothing is tracked, so the call comes straight back.
  window.SetFlag(TWindow::FlagNoContextMenu);
  EXPECT_EQ(
      SendMessageA(handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle), MAKELPARAM(50, 50)),
      0);
}

} // namespace
