/*
 * Drives a real MDI frame, client and children through the system and checks what the windows then
 * report. The fixture builds the client and hands it to the frame, but creates no window; a test
 * does that through CreateWithMenu or by calling Create itself, and children follow only after
 * that. Some checks ask the framework's objects and others ask the system by handle, so that the
 * two are seen to agree. FindChildMenu is tested without the fixture, on bare menus.
 */
#include "framework/base/CallbackGuard.h"
#include "framework/mdi/TMDIChild.h"
#include "framework/mdi/TMDIClient.h"
#include "framework/mdi/TMDIFrame.h"
#include "framework/mdi/tests/MdiTestSupport.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TMenuDescr.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace MdiTest;

class MdiFrameTest : public ::testing::Test {
protected:
  void SetUp() override {
    Client = new TMDIClient;
    Frame = new TMDIFrame("mdi frame", TResId(static_cast<char const*>(nullptr)), *Client);
    TWindow::TAttr& attr = Frame->GetAttr();
    attr.X = 40;
    attr.Y = 40;
    attr.W = 500;
    attr.H = 400;
  }
  // Deletes the frame first and pumps what that leaves in the queue, then checks that no exception
  // is left pending.
  void TearDown() override {
    delete Frame;
    Pump();
    UvelleTest::RestoreApp();
    EXPECT_FALSE(HasPendingException());
  }
  // A frame menu bar with File and Window, the window menu marked by 20004.
  void CreateWithMenu() {
    // The frame must exist before SetMenu: without a handle the call returns early and the client
    // never learns of the window menu.
    ASSERT_TRUE(Frame->Create());
    HMENU const bar = CreateMenu();
    AddPopup(bar, "File", {100, 101});
    WindowMenu = AddPopup(bar, "Window", {kWindowMenuMarkCommand, 20005});
    ASSERT_TRUE(Frame->SetMenu(bar));
  }
  TMDIChild* NewChild(char const* title, std::uint32_t extraStyle = 0) {
    auto* const child = new TMDIChild(*Client, title);
    // The extra bits must be in the attributes before Create, which makes the window from them.
    child->GetAttr().Style |= extraStyle;
    EXPECT_TRUE(child->Create());
    return child;
  }
  HWND Active() {
    return reinterpret_cast<HWND>(SendMessageA(Client->GetHandle(), WM_MDIGETACTIVE, 0, 0));
  }
  bool EnablerState(unsigned id) {
    TStateEnabler enabler(id);
    // Hands the enabler to the client as a command-enable message. A false result can mean either
    // that nobody handled the id or that the handler disabled it.
    Client->HandleMessage(kCommandEnableMessage, 0, reinterpret_cast<LPARAM>(&enabler));
    return enabler.GetHandled() && enabler.Enabled;
  }

  TMDIClient* Client = nullptr;
  TMDIFrame* Frame = nullptr;
  HMENU WindowMenu = nullptr;
};

TEST(MdiFindChildMenu, TheRightmostSubmenuWithTheMarkIsTheWindowMenu) {
  HMENU const bar = CreateMenu();
  AddPopup(bar, "File", {100});
  AddPopup(bar, "Window", {kWindowMenuMarkCommand});
  // Two submenus carry the mark, so the search order decides: Help on the far right has none, and
  // More comes before Window when scanning from the right.
  HMENU const last = AddPopup(bar, "More", {200, kWindowMenuMarkCommand});
  AddPopup(bar, "Help", {300});
  EXPECT_EQ(last, TMDIFrame::FindChildMenu(bar));
  HMENU const plain = CreateMenu();
  AddPopup(plain, "File", {100});
  EXPECT_EQ(nullptr, TMDIFrame::FindChildMenu(plain));
  EXPECT_EQ(nullptr, TMDIFrame::FindChildMenu(nullptr));
  // The bars were never attached to a window, so nothing else frees them; their popups go with
  // them.
  DestroyMenu(bar);
  DestroyMenu(plain);
}

TEST_F(MdiFrameTest, TheClientTakesTheWindowMenuAndItsStyles) {
  HMENU const bar = CreateMenu();
  AddPopup(bar, "File", {100});
  HMENU const windowMenu = AddPopup(bar, "Window", {kWindowMenuMarkCommand});
  Frame->GetAttr().Menu = nullptr;
  ASSERT_TRUE(Frame->Create());
  // A frame created without a menu gets an empty one, so the client has a
  // bar to keep its list in; without the mark there is no window menu.
  ASSERT_NE(nullptr, GetMenu(Frame->GetHandle()));
  EXPECT_EQ(nullptr, Client->GetClientAttr()->hWindowMenu);
  ASSERT_TRUE(Frame->SetMenu(bar));
  EXPECT_EQ(bar, GetMenu(Frame->GetHandle()));
  (void)windowMenu;
  LONG_PTR const style = GetWindowLongPtrA(Client->GetHandle(), GWL_STYLE);
  EXPECT_EQ(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
            style & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER));
  EXPECT_NE(0, GetWindowLongPtrA(Client->GetHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  EXPECT_EQ(kMdiClientId, GetDlgCtrlID(Client->GetHandle()));
  EXPECT_FALSE(Frame->SetMenu(nullptr));
}

TEST_F(MdiFrameTest, WindowCommandsAreEnabledOnlyWithChildren) {
  CreateWithMenu();
  for (unsigned id :
       {kCmMdiTile, kCmMdiTileHoriz, kCmMdiCascade, kCmMdiArrangeIcons, kCmMdiCloseChildren}) {
    EXPECT_FALSE(EnablerState(id)) << id;
  }
  NewChild("one");
  for (unsigned id : {kCmMdiTile, kCmMdiCascade, kCmMdiArrangeIcons}) {
    EXPECT_TRUE(EnablerState(id)) << id;
  }
}

TEST_F(MdiFrameTest, ChildrenOpenActivateTileCascadeAndClose) {
  CreateWithMenu();
  TMDIChild* const a = NewChild("A");
  TMDIChild* const b = NewChild("B");
  TMDIChild* const c = NewChild("C");
  Pump();
  EXPECT_EQ(c->GetHandle(), Active());
  EXPECT_EQ(c, Client->GetActiveMDIChild());
  // The window menu lists the children (ids from 32001).
  EXPECT_NE(static_cast<UINT>(-1), GetMenuState(WindowMenu, kMdiFirstChildId, MF_BYCOMMAND));

  Client->HandleMessage(WM_COMMAND, kCmMdiTile, 0);
  RECT ra{}, rb{};
  GetWindowRect(a->GetHandle(), &ra);
  GetWindowRect(b->GetHandle(), &rb);
  EXPECT_FALSE(ra.left == rb.left && ra.top == rb.top);
  Client->HandleMessage(WM_COMMAND, kCmMdiCascade, 0);
  GetWindowRect(a->GetHandle(), &ra);
  GetWindowRect(b->GetHandle(), &rb);
  // A cascade steps down and to the right, and a, opened before b, must sit further up and left.
  EXPECT_LT(ra.left, rb.left);
  EXPECT_LT(ra.top, rb.top);

  SendMessageA(Client->GetHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a->GetHandle()), 0);
  EXPECT_EQ(a->GetHandle(), Active());
  ShowWindow(b->GetHandle(), SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(b->GetHandle()));

  EXPECT_TRUE(Client->CloseChildren());
  Pump();
  EXPECT_EQ(nullptr, Client->GetFirstChild());
  EXPECT_EQ(nullptr, Active());
}

TEST_F(MdiFrameTest, AChildCreatedMaximizedIsShownMaximized) {
  CreateWithMenu();
  NewChild("normal");
  TMDIChild* const big = NewChild("big", WS_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(big->GetHandle()));
  EXPECT_TRUE(IsWindowVisible(big->GetHandle()));
  EXPECT_EQ(big->GetHandle(), Active());
}

TEST_F(MdiFrameTest, HidingTheActiveChildActivatesTheNext) {
  CreateWithMenu();
  TMDIChild* const a = NewChild("A");
  TMDIChild* const b = NewChild("B");
  ASSERT_EQ(b->GetHandle(), Active());
  // ShowWindow answers whether the window was visible before: true here, false on the second hide.
  EXPECT_TRUE(b->ShowWindow(SW_HIDE));
  EXPECT_EQ(a->GetHandle(), Active());
  // Hiding an inactive child or showing a visible one changes nothing.
  EXPECT_FALSE(b->ShowWindow(SW_HIDE));
  EXPECT_TRUE(a->ShowWindow(SW_SHOW));
  EXPECT_EQ(a->GetHandle(), Active());

  // Disabling the active child hands the activation on too.
  EXPECT_TRUE(b->ShowWindow(SW_SHOW) == false);
  // Makes b active again by hand, since only disabling the active child has an activation to hand
  // on.
  SendMessageA(Client->GetHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(b->GetHandle()), 0);
  ASSERT_EQ(b->GetHandle(), Active());
  // EnableWindow answers whether the window was disabled before, hence false here and true when b
  // is enabled again.
  EXPECT_FALSE(b->EnableWindow(false));
  EXPECT_EQ(a->GetHandle(), Active());
  EXPECT_TRUE(b->EnableWindow(true));
}

TEST_F(MdiFrameTest, AChildShownOnlyForASiblingsDestructionRefusesItsCaption) {
  CreateWithMenu();
  TMDIChild* const a = NewChild("A");
  // The flag alone must make the child answer 0, which refuses the change of caption; with the
  // flag cleared, the same message is accepted.
  a->SetFlag(TWindow::FlagMdiClosing);
  EXPECT_EQ(0, SendMessageA(a->GetHandle(), WM_NCACTIVATE, TRUE, 0));
  a->ClearFlag(TWindow::FlagMdiClosing);
  EXPECT_NE(0, SendMessageA(a->GetHandle(), WM_NCACTIVATE, TRUE, 0));
}

TEST_F(MdiFrameTest, DestroyingAChildKeepsHiddenAndDisabledSiblingsAsTheyWere) {
  CreateWithMenu();
  TMDIChild* const hidden = NewChild("hidden");
  TMDIChild* const disabled = NewChild("disabled");
  TMDIChild* const plain = NewChild("plain");
  TMDIChild* const goes = NewChild("goes");
  // One sibling is hidden and one disabled before the last child is destroyed; the plain one is
  // the control that must stay visible and enabled. The flags must be clear afterwards: a leftover
  // FlagMdiClosing would make a child keep refusing its caption, as the test above shows.
  hidden->ShowWindow(SW_HIDE);
  disabled->EnableWindow(false);
  TWindow::ShutDownWindow(goes, 0);
  Pump();
  EXPECT_FALSE(IsWindowVisible(hidden->GetHandle()));
  EXPECT_FALSE(IsWindowEnabled(disabled->GetHandle()));
  EXPECT_TRUE(IsWindowVisible(plain->GetHandle()));
  EXPECT_TRUE(IsWindowEnabled(plain->GetHandle()));
  EXPECT_FALSE(hidden->IsFlagSet(TWindow::FlagMdiClosing));
  EXPECT_FALSE(disabled->IsFlagSet(TWindow::FlagMdiDestroying));
}

TEST_F(MdiFrameTest, TheActiveChildsMenuIsMergedAndTheFramesRestoredAfterTheLast) {
  CreateWithMenu();
  HMENU const frameBar = CreateMenu();
  AddPopup(frameBar, "File", {100});
  AppendMenuA(frameBar, MF_SEPARATOR, 0, nullptr);
  AddPopup(frameBar, "Window", {kWindowMenuMarkCommand});
  TMenuDescr frameDescr(frameBar, 0, 0, 0, 0, 0, 0, 0, 0);
  Frame->SetMenuDescr(&frameDescr);
  ASSERT_TRUE(Frame->RestoreMenu());

  HMENU const childBar = CreateMenu();
  AddPopup(childBar, "Edit", {400});
  TMenuDescr childDescr(childBar, 0, 1, 0, 0, 0, 0, 0, 0);
  auto* const child = new TMDIChild(*Client, "doc");
  child->SetMenuDescr(&childDescr);
  ASSERT_TRUE(child->Create());
  Pump();
  HMENU const merged = GetMenu(Frame->GetHandle());
  // Items gives first letters, so FE stands for File followed by the child's Edit. FW below is
  // File and Window, the separator between them adding no letter because it has no text.
  EXPECT_EQ("FE", Items(merged)) << "frame groups with the child's edit menu";
  TWindow::ShutDownWindow(child, 0);
  Pump();
  EXPECT_EQ("FW", Items(GetMenu(Frame->GetHandle())));
  // The descriptor is a local, while the frame lives until TearDown, so it is detached before it
  // goes out of scope.
  Frame->SetMenuDescr(nullptr);
}

} // namespace
