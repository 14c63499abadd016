/*
 * Creates frame windows and checks how they treat their client, title, menus, icon, size limits
 * and a popup under watch. A test usually builds a client with NewClient, gives it to a
 * TFrameWindow, sets the placement with Place and only then calls Create, which also brings the
 * client's window into being. It then acts through system calls, messages or OnIdle and mostly
 * reads the result back from the system. Pump runs what has been queued meanwhile, and PumpUntil
 * also gives timers the time to come due.
 */
#include "framework/base/CallbackGuard.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TMenuDescr.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"
#include "framework/window/TWindowSizer.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TFrameWindowTest : public ::testing::Test {
protected:
  // Runs when the frames on the test's stack are already gone, so a failure kept while they were
  // being destroyed is caught as well.
  void TearDown() override {
    UvelleTest::RestoreApp();
    EXPECT_FALSE(HasPendingException());
  }
};

// Returns as soon as the queue is empty and does not wait. Messages that a handler posts meanwhile
// are run too.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Pumps until done answers true or five seconds have passed, so that timers
// come due and run even on a busy machine.
template <class Done> void PumpUntil(Done done) {
  // The unsigned difference stays right when the tick count wraps round to 0. Running out of time
  // is not reported, so callers check their condition again afterwards.
  DWORD const start = GetTickCount();
  while (!done() && GetTickCount() - start < 5000) {
    Pump();
    Sleep(10);
  }
}

// Fills in the creation attributes only. The test gets a plain pointer, passes the object on to a
// frame and does not delete it.
TWindow* NewClient(std::uint32_t style, int width = 200, int height = 100) {
  auto* client = new TWindow(nullptr, "client");
  TWindow::TAttr& attr = client->GetAttr();
  attr.Style = style;
  attr.X = 0;
  attr.Y = 0;
  attr.W = width;
  attr.H = height;
  return client;
}

TSize ClientSize(HWND window) {
  // A client rectangle starts at 0, 0, so its right and bottom edges are the width and height.
  RECT rect{};
  GetClientRect(window, &rect);
  return TSize(rect.right, rect.bottom);
}

void Place(TFrameWindow& frame, std::uint32_t style) {
  TWindow::TAttr& attr = frame.GetAttr();
  attr.Style = style;
  attr.X = 30;
  attr.Y = 30;
  // Larger than the 200 by 100 of a default client, so a frame that has shrunk to its client can
  // be told from one that kept its own size.
  attr.W = 400;
  attr.H = 300;
}

// The client reports its size changes to the frame as every framework
// window does after a size change.
void GrowClient(TWindow& client, int dx, int dy) {
  RECT rect{};
  GetWindowRect(client.GetHandle(), &rect);
  // The rectangle is in screen coordinates, so only its differences are used, and SWP_NOMOVE makes
  // the system ignore the position 0, 0.
  SetWindowPos(client.GetHandle(), nullptr, 0, 0, rect.right - rect.left + dx,
               rect.bottom - rect.top + dy, SWP_NOMOVE | SWP_NOZORDER);
  // WM_SIZE is not among the events for which the system itself sends WM_PARENTNOTIFY, so the
  // message is sent by hand, with the client's handle in lParam.
  SendMessageA(GetParent(client.GetHandle()), WM_PARENTNOTIFY, WM_SIZE,
               reinterpret_cast<LPARAM>(client.GetHandle()));
}

TEST_F(TFrameWindowTest, AShrinkingFrameFollowsItsClientAndASizableOneOnlyOnce) {
  TWindow* const client = NewClient(WS_CHILD | WS_VISIBLE);
  // The last argument makes the frame size itself to its client: the 400 by 300 from Place gives
  // way to a client area of 200 by 100.
  TFrameWindow fixed(nullptr, "fixed", client, true);
  Place(fixed, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
  ASSERT_TRUE(fixed.Create());
  EXPECT_EQ(TSize(200, 100), ClientSize(fixed.GetHandle()));
  GrowClient(*client, 10, 0);
  EXPECT_EQ(TSize(210, 100), ClientSize(fixed.GetHandle()));

  TWindow* const other = NewClient(WS_CHILD | WS_VISIBLE);
  TFrameWindow sizable(nullptr, "sizable", other, true);
  // WS_OVERLAPPEDWINDOW includes the sizing border, which is what sets this frame apart from the
  // fixed one.
  Place(sizable, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(sizable.Create());
  EXPECT_EQ(TSize(200, 100), ClientSize(sizable.GetHandle())); // at set-up
  GrowClient(*other, 10, 10);
  // The client measures 210 by 110 by now, but the frame keeps the size it took at set-up.
  EXPECT_EQ(TSize(200, 100), ClientSize(sizable.GetHandle()));
}

// The conversion of a popup client must drop the system menu and the boxes
// with the caption: a child would read them as WS_GROUP and WS_TABSTOP.
TEST_F(TFrameWindowTest, ACaptionedPopupClientBecomesABorderedChildWithoutItsBoxes) {
  TWindow* const client =
      NewClient(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE);
  client->GetAttr().ExStyle = WS_EX_DLGMODALFRAME;
  TFrameWindow frame(nullptr, "frame", client);
  Place(frame, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(frame.Create());
  HWND const handle = client->GetHandle();
  LONG_PTR const style = GetWindowLongPtrA(handle, GWL_STYLE);
  // WS_CAPTION consists of WS_BORDER and WS_DLGFRAME. Only the second has to go; the next check
  // wants the border to stay.
  EXPECT_EQ(0, style & (WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_DLGFRAME |
                        WS_THICKFRAME));
  EXPECT_EQ(WS_CHILD | WS_VISIBLE | WS_BORDER, style & (WS_CHILD | WS_VISIBLE | WS_BORDER));
  EXPECT_EQ(0, GetWindowLongPtrA(handle, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  EXPECT_EQ(frame.GetHandle(), GetParent(handle));

  // Its border lies just outside the frame's client area.
  RECT placed{};
  GetWindowRect(handle, &placed);
  // Turns both corners from screen coordinates into the frame's client coordinates, where the area
  // starts at 0, 0.
  MapWindowPoints(nullptr, frame.GetHandle(), reinterpret_cast<POINT*>(&placed), 2);
  int const cx = GetSystemMetrics(SM_CXBORDER);
  int const cy = GetSystemMetrics(SM_CYBORDER);
  TSize const area = ClientSize(frame.GetHandle());
  // With a border of 1 and an area 300 wide, the child runs from -1 to 301. Its own client area is
  // then 300 wide again, which the last check of this test confirms.
  EXPECT_EQ(-cx, placed.left);
  EXPECT_EQ(-cy, placed.top);
  EXPECT_EQ(area.cx + cx, placed.right);
  EXPECT_EQ(area.cy + cy, placed.bottom);
  EXPECT_EQ(area, ClientSize(handle));
}

TEST_F(TFrameWindowTest, DestroyingTheClientClosesTheFrame) {
  TWindow* const client = NewClient(WS_CHILD | WS_VISIBLE);
  TFrameWindow frame(nullptr, "frame", client);
  Place(frame, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(frame.Create());
  // Saved now, because the check needs the handle after the window is gone.
  HWND const handle = frame.GetHandle();
  DestroyWindow(client->GetHandle());
  // Runs what the loss of the client has put into the queue before the frame's handle is looked
  // at.
  Pump();
  EXPECT_FALSE(IsWindow(handle));
}

TEST_F(TFrameWindowTest, TheDocumentTitleJoinsTitleNameAndIndex) {
  struct TCase {
    char const* Title;
    int Index;
    char const* Caption;
  };
  // Index 0 adds no number, 2 adds ":2", and -1 leaves out the document name altogether. An empty
  // title takes the dash with it.
  for (TCase const& c :
       {TCase{"Carvossa", 0, "Carvossa - Label1"}, TCase{"Carvossa", 2, "Carvossa - Label1:2"},
        TCase{"", 0, "Label1"}, TCase{"Carvossa", -1, "Carvossa"}}) {
    TFrameWindow frame(nullptr, c.Title);
    Place(frame, WS_OVERLAPPEDWINDOW);
    ASSERT_TRUE(frame.Create());
    frame.SetDocTitle("Label1", c.Index);
    char caption[64] = {};
    GetWindowTextA(frame.GetHandle(), caption, sizeof caption);
    EXPECT_STREQ(c.Caption, caption) << c.Index;
  }
}

// A client that handles command 500 and greys it.
class TCommandClient : public TWindow {
public:
  TCommandClient() : TWindow(nullptr, "commands") {
    GetAttr().Style = WS_CHILD | WS_VISIBLE;
    GetAttr().W = 100;
    GetAttr().H = 100;
  }
  int Commands = 0;

protected:
  void CmDo() { ++Commands; }
  // Greys an item whose command this window does handle. A default answer would enable it, so a
  // greyed item shows that this handler was asked.
  void CeDo(TCommandEnabler& enabler) { enabler.Enable(false); }
  DECLARE_RESPONSE_TABLE(TCommandClient);
};
DEFINE_RESPONSE_TABLE1(TCommandClient, TWindow)
EV_COMMAND(500, CmDo), EV_COMMAND_ENABLE(500, CeDo), END_RESPONSE_TABLE;

TEST_F(TFrameWindowTest, MenuCommandsAndEnablersStartAtTheFocusWindow) {
  auto* client = new TCommandClient;
  TFrameWindow frame(nullptr, "frame", client);
  Place(frame, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(frame.Create());
  SetForegroundWindow(frame.GetHandle());
  // The focus has to be on the client before a command is sent, since the frame takes its command
  // target from there.
  SetFocus(client->GetHandle());
  EXPECT_EQ(client->GetHandle(), frame.GetCommandTarget());

  // Sent to the frame, which has no entry for 500 of its own, so the counter grows only if the
  // command is passed on to the client.
  SendMessageA(frame.GetHandle(), WM_COMMAND, 500, 0);
  EXPECT_EQ(1, client->Commands);

  HMENU const popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 500, "Do");
  TMenuItemEnabler enabler(popup, 500, frame.GetHandle(), 0);
  frame.EvCommandEnable(enabler);
  EXPECT_NE(0u, GetMenuState(popup, 0, MF_BYPOSITION) & MF_GRAYED);
  // The popup was never attached to a window's menu, so the system does not free it along with the
  // frame.
  DestroyMenu(popup);
}

// Counts the frame changes by which the system redraws a menu bar.
class TMenuFrame : public TFrameWindow {
public:
  TMenuFrame() : TFrameWindow(nullptr, "menus") {}
  bool FirstEnabled = true;
  bool LateEnabled = true;
  int FrameChanges = 0;

protected:
  void CeFirst(TCommandEnabler& enabler) { enabler.Enable(FirstEnabled); }
  void CeLate(TCommandEnabler& enabler) { enabler.Enable(LateEnabled); }
  void CeOthers(TCommandEnabler& enabler) { enabler.Enable(true); }
  LRESULT EvNCCalcSize(bool calcValidRects, NCCALCSIZE_PARAMS& params) {
    ++FrameChanges;
    // Without this call the client area would cover the whole window and leave the menu bar no
    // room.
    return TWindow::EvNCCalcSize(calcValidRects, params);
  }
  DECLARE_RESPONSE_TABLE(TMenuFrame);
};
// Id 101 sits at position 0 and 141 at position 40. The ids between them are always enabled, so
// only the two switches change an item's state from one idle pass to the next.
DEFINE_RESPONSE_TABLE1(TMenuFrame, TFrameWindow)
EV_COMMAND_ENABLE(101, CeFirst), EV_COMMAND_ENABLE(141, CeLate),
    UVELLE_ENTRY(0x7FFF, 102, 140, v_POINTER, CeOthers),
    EV_MESSAGE(WM_NCCALCSIZE, EvNCCalcSize, U_B_LPARAM), END_RESPONSE_TABLE;

TEST_F(TFrameWindowTest, AnIdlePassRedrawsTheMenuBarOnlyForItsFirst32Items) {
  TMenuFrame frame;
  Place(frame, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(frame.Create());
  HMENU const bar = CreateMenu();
  for (int id = 101; id <= 141; ++id) {
    AppendMenuA(bar, MF_STRING, static_cast<UINT_PTR>(id), "x");
  }
  ASSERT_TRUE(frame.SetMenu(bar));
  SetForegroundWindow(frame.GetHandle());
  SetFocus(frame.GetHandle());
  ASSERT_NE(nullptr, GetFocus());
  frame.OnIdle();
  Pump();
  // The first pass has settled the items' states and any redraw that came with it, so the count
  // starts with nothing outstanding.
  frame.FrameChanges = 0;

  frame.LateEnabled = false; // position 40
  frame.OnIdle();
  Pump();
  EXPECT_NE(0u, GetMenuState(bar, 40, MF_BYPOSITION) & MF_GRAYED);
  // The item has been greyed without a redraw, because position 40 lies past the first 32, which
  // are 0 to 31.
  EXPECT_EQ(0, frame.FrameChanges);

  frame.FirstEnabled = false; // position 0
  frame.OnIdle();
  Pump();
  EXPECT_NE(0u, GetMenuState(bar, 0, MF_BYPOSITION) & MF_GRAYED);
  // Asks for at least one, since how often the system sends the message during a redraw is not
  // fixed.
  EXPECT_LT(0, frame.FrameChanges);
}

// A null entry becomes a separator and uses up no id: "A", null, "B" gives the ids 1 and 2. The
// caller receives the handle and has to pass it on or destroy it.
HMENU MenuOf(std::initializer_list<char const*> items) {
  HMENU const menu = CreateMenu();
  UINT id = 1;
  for (char const* item : items) {
    if (item == nullptr) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(menu, MF_STRING, id++, item);
    }
  }
  return menu;
}

// A separator has no text and so leaves no trace in the result.
std::string Items(HMENU menu) {
  std::string text;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char item[32] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), item, sizeof item, MF_BYPOSITION);
    text += item;
  }
  return text;
}

TEST_F(TFrameWindowTest, SeparatorsGroupADescriptorAndAMergeReplacesOrDropsGroups) {
  TMenuDescr grouped(MenuOf({"A", "B", nullptr, "C", "D", "E"}), 0, 0, 0, 0, 0, 0, 0, 0);
  // The group counts passed in are 0, so these numbers come from the separator: A and B before it,
  // C, D and E after it.
  EXPECT_EQ(2, grouped.GetGroupCount(0));
  EXPECT_EQ(3, grouped.GetGroupCount(1));
  EXPECT_EQ("ABCDE", Items(grouped));
  TMenuDescr masked(MenuOf({"A", "B", nullptr, "C", "D", "E"}), 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 2);
  // With 2 as the last argument the first group counts one item instead of two, while the second
  // keeps its three.
  EXPECT_EQ(1, masked.GetGroupCount(0));
  EXPECT_EQ(3, masked.GetGroupCount(1));

  TFrameWindow frame(nullptr, "frame");
  Place(frame, WS_OVERLAPPEDWINDOW);
  ASSERT_TRUE(frame.Create());
  frame.SetMenuDescr(&grouped);
  // The count of 1 for the first group puts X in the place of A and B. The groups with count 0
  // leave the frame's own items alone, so C, D and E stay.
  TMenuDescr replaces(MenuOf({"X"}), 1, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_TRUE(frame.MergeMenu(replaces));
  HMENU const merged = GetMenu(frame.GetHandle());
  EXPECT_EQ("XCDE", Items(merged));
  ASSERT_TRUE(frame.MergeMenu(replaces));
  EXPECT_EQ(merged, GetMenu(frame.GetHandle())); // built once
  ASSERT_TRUE(frame.RestoreMenu());
  EXPECT_EQ("ABCDE", Items(GetMenu(frame.GetHandle())));

  TMenu drops(NoAutoDelete);
  // The -1 removes the second group, C, D and E. The 0 before it keeps A and B, and X does not get
  // in because no group counts it.
  TMenuDescr dropping(MenuOf({"X"}), 0, -1, 0, 0, 0, 0, 0, 0);
  grouped.Merge(dropping, drops);
  EXPECT_EQ("AB", Items(drops));
  // The wrapper was made with NoAutoDelete, so the menu has to be destroyed by hand.
  DestroyMenu(drops.GetHandle());
}

TEST_F(TFrameWindowTest, TheFrameSendsItsIconsToTheSystem) {
  TFrameWindow frame(nullptr, "frame");
  Place(frame, WS_OVERLAPPEDWINDOW);
  ASSERT_TRUE(frame.Create());
  // Without a module the id names one of the system's stock icons, so the test needs no resource
  // of its own.
  ASSERT_TRUE(frame.SetIcon(nullptr, TResId(IDI_APPLICATION)));
  ASSERT_NE(nullptr, frame.GetIcon());
  EXPECT_EQ(reinterpret_cast<LRESULT>(frame.GetIcon()),
            SendMessageA(frame.GetHandle(), WM_GETICON, ICON_BIG, 0));
}

// The client's sizer holds the frame size at the client's base size; a frame
// sized to its client offers it as its smallest tracking size unless it keeps
// the system's limits.
TEST_F(TFrameWindowTest, AFrameSizedToItsClientCannotBeTrackedBelowTheClientsBase) {
  for (bool const keep : {false, true}) {
    TWindow* const client = NewClient(WS_CHILD | WS_VISIBLE);
    TFrameWindow frame(nullptr, "frame", client);
    frame.SetFlag(TWindow::FlagSizeToClient);
    if (keep) {
      frame.SetFlag(TWindow::FlagKeepMinMax);
    }
    Place(frame, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(frame.Create());
    HWND const button =
        CreateWindowA("BUTTON", "Ok", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, client->GetHandle(),
                      reinterpret_cast<HMENU>(7), GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, button);
    // The hint refers to the button by its id 7 and has to be set before the resize, which records
    // the base sizes.
    client->SetSizeHint(7, "xy");
    frame.SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER); // takes the base
    TWindowSizer const* const sizer = client->GetSizer();
    ASSERT_NE(nullptr, sizer);
    // The expected frame size is the client's base size plus the borders and caption that the
    // frame's present styles call for. FALSE says that there is no menu bar to add.
    RECT expected{0, 0, sizer->BaseWindowSize.cx, sizer->BaseWindowSize.cy};
    AdjustWindowRectEx(&expected,
                       static_cast<DWORD>(GetWindowLongPtrA(frame.GetHandle(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(frame.GetHandle(), GWL_EXSTYLE)));
    EXPECT_EQ(TSize(expected.right - expected.left, expected.bottom - expected.top),
              sizer->MinFrameSize);

    MINMAXINFO info{};
    // No real limit is -1, so a field that was left alone can be told from one that was filled in.
    info.ptMinTrackSize = POINT{-1, -1};
    SendMessageA(frame.GetHandle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    if (keep) {
      EXPECT_EQ(-1, info.ptMinTrackSize.x);
    } else {
      EXPECT_EQ(sizer->MinFrameSize.cx, info.ptMinTrackSize.x);
      EXPECT_EQ(sizer->MinFrameSize.cy, info.ptMinTrackSize.y);
    }
  }
}

// Notes whether its object was still bound when its own destruction began.
class TDestroyProbe : public TWindow {
public:
  explicit TDestroyProbe(TWindow* parent) : TWindow(parent, "probe") {
    Attr.Style = WS_CHILD | WS_VISIBLE;
    Attr.W = 20;
    Attr.H = 20;
  }
  void EvDestroy() {
    // Read before the base class handles the message, so that its own work cannot change the
    // answer.
    BoundAtDestroy = (GetState() & StateBound) != 0;
    TWindow::EvDestroy();
  }
  // Starts as true, so the test also fails if EvDestroy never runs.
  bool BoundAtDestroy = true;
  DECLARE_RESPONSE_TABLE(TDestroyProbe);
};
DEFINE_RESPONSE_TABLE1(TDestroyProbe, TWindow)
EV_MESSAGE(WM_DESTROY, EvDestroy, v), END_RESPONSE_TABLE;

TEST_F(TFrameWindowTest, TheFrameUnbindsAChildWhoseHandleIsBeingDestroyed) {
  TFrameWindow frame(nullptr, "frame");
  Place(frame, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  auto* child = new TDestroyProbe(&frame);
  ASSERT_TRUE(frame.Create());
  ASSERT_NE(0u, child->GetState() & TWindow::StateBound);
  // The system notifies the parent before it sends WM_DESTROY to the child, which gives the frame
  // its chance to unbind the object first.
  DestroyWindow(child->GetHandle());
  EXPECT_FALSE(child->BoundAtDestroy);
}

// A popup the user visited closes half a second after the cursor has left
// it, unless the cursor comes back; one that was used closes on the next
// idle pass.
TEST_F(TFrameWindowTest, AVisitedPopupClosesOnceTheCursorHasLeftIt) {
  TFrameWindow frame(nullptr, "frame");
  Place(frame, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(frame.Create());
  // A reference and not a copy, so each check sees what the latest idle pass or timer has left
  // there.
  TUIThreadData const& data = *GetUIThreadData();
  TWindow* popup = nullptr;
  // Opens a popup and puts it under watch. The object stays reachable through the outer pointer,
  // while the returned handle serves to ask whether the window still exists.
  auto open = [&popup] {
    popup = new TWindow(static_cast<TWindow*>(nullptr), "popup");
    TWindow::TAttr& attr = popup->GetAttr();
    attr.Style = WS_POPUP | WS_VISIBLE | WS_BORDER;
    attr.X = 500;
    attr.Y = 100;
    attr.W = 100;
    attr.H = 80;
    EXPECT_TRUE(popup->Create());
    SetAutoClosePopupWindow(popup);
    return popup->GetHandle();
  };
  // The popup covers 500 to 600 across and 100 to 180 down, so 550, 140 lies inside and 700, 140
  // well to the right of it.
  auto inside = [] { UvelleTest::MoveCursor(550, 140); };
  auto outside = [] { UvelleTest::MoveCursor(700, 140); };

  HWND handle = open();
  outside();
  frame.OnIdle(); // never visited: no watch yet
  EXPECT_EQ(0u, data.AutoClosePopupTimer);
  inside();
  // Moving the cursor is not enough: the visit is noted by an idle pass while the cursor is
  // inside.
  frame.OnIdle();
  EXPECT_TRUE(data.AutoClosePopupVisited);
  outside();
  frame.OnIdle();
  EXPECT_NE(0u, data.AutoClosePopupTimer);
  inside(); // back before the half second is over
  // When the timer comes due it finds the cursor inside again, so it stops and leaves the popup
  // open.
  PumpUntil([&data] { return data.AutoClosePopupTimer == 0; });
  EXPECT_TRUE(IsWindow(handle));
  EXPECT_EQ(0u, data.AutoClosePopupTimer); // the timer has run
  outside();
  // The earlier visit still counts, so leaving once more starts a new half second, and this time
  // the popup closes at its end.
  frame.OnIdle();
  PumpUntil([handle] { return !IsWindow(handle); });
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(nullptr, data.AutoClosePopup); // the watch ends with the popup

  handle = open();
  inside();
  frame.OnIdle();
  // Once the popup is marked as used, a single idle pass with the cursor outside closes it at
  // once, so no waiting for a timer follows.
  SetAutoClosePopupUsed(popup, true);
  outside();
  frame.OnIdle();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(nullptr, data.AutoClosePopup);
  // An idle pass with no popup left to watch must go through as well.
  frame.OnIdle();
}

} // namespace
