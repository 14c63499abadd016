// Tabbed dialogs as a person uses them: clicking a tab switches the page
// through the kit, a page that refuses to close keeps its tab, the tab key
// is the kit's, and the dialog's end deletes every page object; and the
// tree kit's rows selected in one call.
#include "program/shell/SftTabsDialog.h"

#include "framework/base/TUIThreadCore.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"
#include "kits/arbolis/SftTree.h"
#include "kits/tabrix/SftTabs.h"
#include "program/shell/tests/ProgramTestSupport.h"
#include "program/shell/tests/TestTabbedDialog.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

using TabbedTest::kTabsId;

// The dialog gets this counter's address. It outlives the fixture's objects and is therefore set
// back to zero in each SetUp.
int gPagesDeleted = 0;

class TabbedDialog : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    TLanguageFilesTest::SetUp();
    gPagesDeleted = 0;
  }
  // The start tab has to be set before Create, which already activates a page. The short pump lets
  // the window messages settle before a test looks at it.
  void Open(int tab = 0) {
    Dialog.StartTab = tab;
    ASSERT_TRUE(Dialog.Create());
    Dialog.ShowWindow(SW_SHOW);
    UvelleTest::PumpFor(50);
  }
  int CurrentTab() {
    return static_cast<int>(::SendMessageA(Dialog.Tabs->GetHandle(), SFTTABSM_GETCURRENTTAB, 0, 0));
  }
  void ClickTab(int index) {
    SFTTABS_TAB tab{};
    ASSERT_TRUE(::SendMessageA(Dialog.Tabs->GetHandle(), SFTTABSM_GETTABINFO,
                               static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tab)));
    // Never twice at one spot: a second click there would be a double click.
    Shift = -Shift;
    POINT point{tab.Left + tab.Width / 2 + Shift, tab.Top + tab.Height / 2};
    ::ClientToScreen(Dialog.Tabs->GetHandle(), &point);
    // The mouse is moved in screen coordinates, while the tab's rectangle is relative to the
    // control.
    UvelleTest::MoveMouseTo(point);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTDOWN);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTUP);
    UvelleTest::PumpFor(50);
  }
  // Keys as the application's loop takes them: pre-processed from the
  // window they go to up through its parents.
  void PressKey(WORD key) {
    UvelleTest::SendKey(key, true);
    UvelleTest::SendKey(key, false);
    // Pumps for about 60 ms. The unsigned difference stays right even when the tick count wraps to
    // zero.
    DWORD const start = ::GetTickCount();
    while (::GetTickCount() - start < 60) {
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TApplication* const application = GetUIThreadData()->Application;
        // A message the application has handled must not be dispatched as well, or the key would
        // act twice.
        if (application && application->ProcessAppMsg(msg)) {
          continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
      ::Sleep(5);
    }
  }
  int Shift = 8;
  TabbedTest::TTestTabbedDialog Dialog{&gPagesDeleted};
};

} // namespace

// Follows one page change and back: the page left is hidden and disabled but keeps its window, and
// the page entered gets its window on first use.
TEST_F(TabbedDialog, ClickingATabLeavesTheOldPageAndCreatesTheNewOne) {
  Open();
  EXPECT_EQ(1, Dialog.StartResult);
  EXPECT_TRUE(SftTabs_IsRegisteredDialog(Dialog.GetHandle()));
  EXPECT_TRUE(SftTabs_IsTabControlWithDialog(Dialog.Tabs->GetHandle()));
  ASSERT_NE(nullptr, Dialog.First->GetHandle());
  EXPECT_TRUE(::IsWindowVisible(Dialog.First->GetHandle()));
  EXPECT_EQ(nullptr, Dialog.Second->GetHandle()) << "a page is created on its first activation";
  // Index -1 stands for the current tab, which is the first one here.
  EXPECT_EQ(Dialog.First, GetTabPage(*Dialog.Tabs, -1));
  ClickTab(1);
  EXPECT_EQ(1, CurrentTab());
  ASSERT_NE(nullptr, Dialog.Second->GetHandle());
  EXPECT_TRUE(::IsWindowVisible(Dialog.Second->GetHandle()));
  EXPECT_FALSE(::IsWindowVisible(Dialog.First->GetHandle()));
  EXPECT_FALSE(::IsWindowEnabled(Dialog.First->GetHandle()));
  EXPECT_EQ(Dialog.Tabs, Dialog.Second->GetTabControl());
  char title[64] = {};
  ::GetWindowTextA(Dialog.GetHandle(), title, sizeof title);
  EXPECT_STREQ("Second page", title) << "the kit copies the page's title";
  ClickTab(0);
  EXPECT_TRUE(::IsWindowVisible(Dialog.First->GetHandle()));
  EXPECT_FALSE(::IsWindowVisible(Dialog.Second->GetHandle()));
  Dialog.Destroy(IDCANCEL);
}

// The refusal comes before anything else happens: the tab stays, the page stays visible and the
// second page does not even get a window.
TEST_F(TabbedDialog, APageThatCannotCloseKeepsItsTab) {
  Open();
  Dialog.First->MayClose = false;
  ClickTab(1);
  EXPECT_EQ(0, CurrentTab());
  EXPECT_TRUE(::IsWindowVisible(Dialog.First->GetHandle()));
  EXPECT_EQ(nullptr, Dialog.Second->GetHandle());
  // The same click now succeeds, so a refusal leaves nothing behind that blocks a later change.
  Dialog.First->MayClose = true;
  ClickTab(1);
  EXPECT_EQ(1, CurrentTab());
  Dialog.Destroy(IDCANCEL);
}

TEST_F(TabbedDialog, TheTabKeyIsTheKitsAndCtrlTabSwitchesPages) {
  Open();
  // The focus starts on control 101, so a single Tab has a known target in 102.
  HWND const name = ::GetDlgItem(Dialog.First->GetHandle(), 101);
  HWND const other = ::GetDlgItem(Dialog.First->GetHandle(), 102);
  ::SetForegroundWindow(Dialog.GetHandle());
  ::SetFocus(name);
  UvelleTest::PumpFor(30);
  PressKey(VK_TAB);
  EXPECT_EQ(other, ::GetFocus()) << "Tab steps to the page's next control";
  // Control is held around the whole of PressKey, because the kit must see it down when the Tab
  // message is processed. The release afterwards keeps it from affecting later keys.
  UvelleTest::SendKey(VK_CONTROL, true);
  PressKey(VK_TAB);
  UvelleTest::SendKey(VK_CONTROL, false);
  UvelleTest::PumpFor(50);
  EXPECT_EQ(1, CurrentTab()) << "Ctrl+Tab picks the next tab";
  EXPECT_NE(nullptr, Dialog.Second->GetHandle());
  Dialog.Destroy(IDCANCEL);
}

// The second page was never activated and has no window, yet its object must go as well; hence the
// count of 2.
TEST_F(TabbedDialog, DestroyingTheDialogDeletesEveryPageShownOrNot) {
  Open();
  Dialog.Destroy(IDCANCEL);
  EXPECT_EQ(2, gPagesDeleted);
  // The tab control's object is still usable after its window is gone, and then reports no page.
  EXPECT_EQ(nullptr, GetTabPage(*Dialog.Tabs, 0));
}

// The command goes to the page's window, not to the dialog's. The null handle and both deletions
// show that it closed the dialog around it.
TEST_F(TabbedDialog, OkInAPageActsOnTheWholeDialog) {
  Open();
  ::SendMessageA(Dialog.First->GetHandle(), WM_COMMAND, IDOK, 0);
  UvelleTest::PumpFor(30);
  EXPECT_EQ(nullptr, Dialog.GetHandle());
  EXPECT_EQ(2, gPagesDeleted);
}

TEST(TabPages, TheKitsRecordsHoldPointerSizedPagesAndRefuseStrangeIndexes) {
  TWindow window(nullptr, "tabs");
  window.GetAttr().Style = WS_OVERLAPPEDWINDOW;
  ASSERT_TRUE(window.Create());
  TSftTabs tabs(&window, kTabsId, 0, 0, 200, 30);
  ASSERT_TRUE(tabs.Create());
  ::SendMessageA(tabs.GetHandle(), SFTTABSM_ADDTAB, 0, reinterpret_cast<LPARAM>("One"));
  // An address above 4 GB on x86_64 must come back whole.
  auto* const page = reinterpret_cast<TSftTabsPage*>(static_cast<std::uintptr_t>(-16));
  // These addresses are merely stored and compared, never followed. Cut to 32 bits and filled with
  // zeros, -16 would come back as 0x00000000FFFFFFF0 and fail the comparison below.
  EXPECT_NE(0, SetTabPage(tabs, 0, page, reinterpret_cast<HWND>(static_cast<std::uintptr_t>(-32))));
  EXPECT_EQ(page, GetTabPage(tabs, 0));
  SFTTABS_TAB record{};
  ::SendMessageA(tabs.GetHandle(), SFTTABSM_GETTABINFO, 0, reinterpret_cast<LPARAM>(&record));
  EXPECT_EQ(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(-32)), record.Window);
  // The control has one tab, so index 3 is refused with 0, and the count read further down shows
  // that no tab was added for it.
  EXPECT_EQ(0, SetTabPage(tabs, 3, page));
  EXPECT_EQ(nullptr, GetTabPage(tabs, 3));
  // The made-up page is taken out before the window is destroyed, so nothing can follow its
  // address during clean-up.
  SetTabPage(tabs, 0, nullptr);
  SFTTABS_CONTROL control{};
  ::SendMessageA(tabs.GetHandle(), SFTTABSM_GETCONTROLINFO, 0, reinterpret_cast<LPARAM>(&control));
  EXPECT_EQ(1, control.TabCount);
  // A tab control outside a registered dialog does not count as one with a dialog, and a plain
  // window is no tab control at all.
  EXPECT_FALSE(SftTabs_IsTabControlWithDialog(tabs.GetHandle()));
  EXPECT_FALSE(SftTabs_IsTabControl(window.GetHandle()));
  // Destroyed while the tabs object still exists: it was declared after the window and would
  // otherwise go first.
  window.Destroy();
}

TEST(TreeRows, SetRowsSelectionSetsTheGivenRowsOrEveryRow) {
  TWindow window(nullptr, "tree");
  window.GetAttr().Style = WS_OVERLAPPEDWINDOW;
  ASSERT_TRUE(window.Create());
  TSftTree tree(&window, 100, 0, 0, 200, 200);
  ASSERT_TRUE(tree.Create());
  for (char const* text : {"a", "b", "c", "d"}) {
    SftTree_AddString(tree.GetHandle(), text);
  }
  // The tree has rows 0 to 3, so two of these three exist. The result counts the rows really set,
  // and the missing one does not stop the call.
  int const rows[] = {1, 3, 9};
  EXPECT_EQ(2, SetRowsSelection(tree, rows, 3, true)) << "row 9 does not exist";
  EXPECT_EQ(2, SftTree_GetSelectedCount(tree.GetHandle()));
  EXPECT_TRUE(SftTree_IsSelected(tree.GetHandle(), 3));
  // Row numbers may come as long as well as int. After this call row 1 is the only one still
  // selected.
  long const wide[] = {3};
  EXPECT_EQ(1, SetRowsSelection(tree, wide, 1, false));
  EXPECT_FALSE(SftTree_IsSelected(tree.GetHandle(), 3));
  // A count of -1 means the whole tree and the given rows are ignored. The result is then 0 even
  // though four rows end up selected, so it cannot be used as a count in this case.
  EXPECT_EQ(0, SetRowsSelection(tree, rows, -1, true));
  EXPECT_EQ(4, SftTree_GetSelectedCount(tree.GetHandle()));
  window.Destroy();
}
