/*
 * Checks the control classes that wrap the kits' combo box, tab control and tree. A test builds a
 * control on the fixture's Host, creates its window, and then drives the kit through the handle
 * with the kit's own calls and messages. Results are read back from the kit, from the messages
 * Host counted, from the window tree or from pixels on the screen. Where painting or a drop-down
 * matters, the test pumps messages or forces an update before it looks.
 */
#include "framework/controls/TSftKits.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/window/ControlKits.h"
#include "kits/tabrix/SftTabs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace UvelleTest;

constexpr int kBoxId = 501;

class SftKitsTest : public THostTest {
protected:
  // A kit box of the given kind (style's two low bits) at (10, 10), 200 x 150.
  HWND MakeBox(DWORD kind) {
    // The style must be settled before Create, which makes the window from it. Clearing the two
    // bits first replaces the constructor's kind; a bare OR could blend two kinds into a third.
    auto* const box = new TSftBox(&Host, kBoxId, 10, 10, 200, 150);
    box->GetAttr().Style = (box->GetAttr().Style & ~DWORD(3)) | kind;
    EXPECT_TRUE(box->Create());
    Box = box;
    return box->GetHandle();
  }
  // The drop-down window the kit made for the box, if any (its owner is the
  // box's top-level window).
  static HWND DropOf(HWND box) {
    HWND found = nullptr;
    // Walks the top-level windows, since the drop-down is an owned popup and not a child of the
    // box. A hidden one counts as closed.
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
      char name[32] = {};
      GetClassNameA(w, name, sizeof name);
      if (std::string(name) == "QzComboDrop" &&
          GetWindow(w, GW_OWNER) == GetAncestor(box, GA_ROOT) && IsWindowVisible(w)) {
        found = w;
      }
    }
    return found;
  }
  // Matches this box's id in the low word and the notification in the high word, so other commands
  // are not counted.
  static int Selections(THost& host) {
    return host.Count(WM_COMMAND, MAKEWPARAM(kBoxId, CBN_SELCHANGE));
  }
  TSftBox* Box = nullptr;
};

TEST_F(SftKitsTest, KitWindowsAreControlsOfTheKitClasses) {
  auto* const box = new TSftBox(&Host, 1, 0, 0, 50, 20);
  auto* const tabs = new TSftTabs(&Host, 2, 0, 30, 50, 20);
  auto* const tree = new TSftTree(&Host, 3, 0, 60, 50, 20);
  char const* const expected[] = {"QzCombo", "QzTabControl32", "QzFlexTree"};
  TControl* const controls[] = {box, tabs, tree};
  // The ids given above run 1, 2, 3 in the order of the array, hence i + 1 below.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(controls[i]->Create()) << expected[i];
    char name[32] = {};
    GetClassNameA(controls[i]->GetHandle(), name, sizeof name);
    EXPECT_STREQ(name, expected[i]);
    EXPECT_EQ(GetDlgCtrlID(controls[i]->GetHandle()), i + 1);
    EXPECT_EQ(::GetWindowPtr(controls[i]->GetHandle()), controls[i]);
  }
  // Addressed and destroyed like any control.
  EXPECT_EQ(Host.ChildWithId(2), tabs);
  // Kept before Destroy, so that IsWindow can ask about the old window afterwards.
  HWND const handle = tree->GetHandle();
  tree->Destroy();
  EXPECT_FALSE(IsWindow(handle));
}

TEST_F(SftKitsTest, TheComboKitKeepsItemsDataAndSelection) {
  HWND const box = MakeBox(SFTBOX_KIND_DROPDOWNLIST);
  EXPECT_EQ(SftBox_GetCount(box), 0);
  EXPECT_LT(SftBox_GetCurSel(box), 0);
  char const* const texts[] = {"pear", "Apple", "fig", "apple"};
  // The data alternates, so items 0 and 2 share one value and 1 and 3 the other. A search from 2
  // for the second value must therefore pass by item 1 and give 3.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(SftBox_AddString_A(box, texts[i]), i);
    SftBox_SetItemData(box, i, 0xF0000000u + DWORD(i % 2));
  }
  EXPECT_EQ(SftBox_GetCount(box), 4);
  EXPECT_EQ(SftBox_GetItemData(box, 0), 0xF0000000u);
  // The first at or after the first index with that data.
  EXPECT_EQ(SftBox_FindItem(box, 0, 0xF0000001u), 1);
  EXPECT_EQ(SftBox_FindItem(box, 2, 0xF0000001u), 3);
  EXPECT_EQ(SftBox_FindItem(box, 0, 7), -1);
  SftBox_SetCurSel(box, 0);
  EXPECT_EQ(SftBox_GetCurSel(box), 0);
  // Sorting by text, case aside, keeps equal texts in order and the
  // selection on its item.
  SftBox_SortItemsEx(box, -1, 0, 0);
  // The data travels with the items and shows where they went: 0, 1, 0, 1 in the last digit
  // becomes 1, 1, 0, 0. The selected "pear" moves from 0 to 3.
  char const* const sorted[] = {"Apple", "apple", "fig", "pear"};
  DWORD const data[] = {0xF0000001u, 0xF0000001u, 0xF0000000u, 0xF0000000u};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(SftBox_GetItemData(box, i), data[i]) << sorted[i];
  }
  EXPECT_EQ(SftBox_GetCurSel(box), 3);
  SftBox_SetCurSel(box, -1);
  EXPECT_LT(SftBox_GetCurSel(box), 0);
  // A window that is no kit box is refused.
  EXPECT_EQ(SftBox_GetCount(Host.GetHandle()), -1);
  EXPECT_EQ(SftBox_AddString_A(nullptr, "x"), -1);
}

TEST_F(SftKitsTest, TheEditKindKeepsItsTextInTheFieldAndNeverDrops) {
  HWND const box = MakeBox(SFTBOX_KIND_EDIT);
  SetWindowTextA(box, "typed");
  EXPECT_STREQ(TWindow::GetWindowText(box).c_str(), "typed");
  // The first child is the text field, and it must hold the same text as the box reports.
  HWND const edit = GetWindow(box, GW_CHILD);
  ASSERT_NE(edit, nullptr);
  EXPECT_STREQ(TWindow::GetWindowText(edit).c_str(), "typed");
  SftBox_AddString_A(box, "one");
  SftBox_SetCurSel(box, 0);
  EXPECT_STREQ(TWindow::GetWindowText(box).c_str(), "one");
  SftBox_ShowDropDown(box, 1);
  // Gives a drop-down time to appear, so that finding none means something.
  PumpFor(30);
  EXPECT_EQ(DropOf(box), nullptr);
}

TEST_F(SftKitsTest, ADisabledItemCannotBeChosenWithTheMouse) {
  HWND const box = MakeBox(SFTBOX_KIND_DROPDOWNLIST);
  for (char const* text : {"first", "second", "third"}) {
    SftBox_AddString_A(box, text);
  }
  SftBox_SetItemStatus(box, 1, FALSE);
  SftBox_ShowDropDown(box, 1);
  PumpFor(50);
  HWND const drop = DropOf(box);
  ASSERT_NE(drop, nullptr);
  RECT client{};
  GetClientRect(drop, &client);
  // The three items share the client's height, so the middle of row n is row * n + row / 2. With
  // rows of 16 pixels, row 1 is clicked at y = 24.
  int const row = client.bottom / 3;
  // The list is painted in the window colour, the disabled item unlit.
  EXPECT_EQ(ScreenPixel(drop, client.right - 4, row + row / 2), GetSysColor(COLOR_WINDOW));
  auto clickRow = [&](int n) {
    POINT p{client.right / 2, row * n + row / 2};
    ClientToScreen(drop, &p);
    MoveMouseTo(p);
    LeftButton(true);
    LeftButton(false);
  };
  // A refused click leaves no selection, sends no notification and keeps the list open; the click
  // on row 2 does the opposite of all three.
  clickRow(1);
  EXPECT_LT(SftBox_GetCurSel(box), 0);
  EXPECT_EQ(Selections(Host), 0);
  EXPECT_TRUE(IsWindow(drop));
  clickRow(2);
  EXPECT_EQ(SftBox_GetCurSel(box), 2);
  EXPECT_EQ(Selections(Host), 1);
  EXPECT_FALSE(IsWindow(drop));
  // The keyboard passes over it too.
  SetFocus(box);
  // Up from item 2 would land on the disabled item 1, so it goes on to 0.
  SendMessageA(box, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(SftBox_GetCurSel(box), 0);
}

TEST_F(SftKitsTest, RedrawOffHoldsPaintingUntilItIsOnAgain) {
  HWND const box = MakeBox(SFTBOX_KIND_EDIT);
  // Lets the first paint finish. ValidateRect then clears what is left, so that an update region
  // found later can only come from the new item.
  PumpFor(30);
  SendMessageA(box, WM_SETREDRAW, FALSE, 0);
  ValidateRect(box, nullptr);
  SftBox_AddString_A(box, "held");
  SftBox_SetItemLevel(box, 0, 2);
  EXPECT_FALSE(GetUpdateRect(box, nullptr, FALSE));
  // No messages are pumped before the check, so the update region is still there to be seen.
  SendMessageA(box, WM_SETREDRAW, TRUE, 0);
  EXPECT_TRUE(GetUpdateRect(box, nullptr, FALSE));
}

// A tab control whose owner-draw and default processing are watched.
class TWatchedTabs : public TSftTabs {
public:
  TWatchedTabs(TWindow* parent) : TSftTabs(parent, 7, 10, 10, 100, 30) {}
  void DrawItem(DRAWITEMSTRUCT& item) override { Drawn.push_back(item.itemID); }
  // Notes the draw requests that get this far, then passes every message on unchanged.
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_DRAWITEM) {
      ToKit.push_back(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->itemID);
    }
    return TSftTabs::DefWindowProc(msg, wParam, lParam);
  }
  std::vector<UINT> Drawn;
  std::vector<UINT> ToKit;
};

TEST_F(SftKitsTest, ATabDrawRequestForItselfIsOwnerDrawnAndForAnotherGoesToTheKit) {
  auto* const tabs = new TWatchedTabs(&Host);
  ASSERT_TRUE(tabs->Create());
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.itemAction = ODA_DRAWENTIRE;
  struct TCase {
    HWND ItemWindow;
    UINT Id;
  } const cases[] = {{nullptr, 1}, {tabs->GetHandle(), 2}, {Host.GetHandle(), 3}};
  // A request that names no window or the control itself ends in DrawItem and must not reach the
  // kit as well. The item ids tell the three requests apart in the two lists.
  for (TCase const& c : cases) {
    item.hwndItem = c.ItemWindow;
    item.itemID = c.Id;
    tabs->SendMessage(WM_DRAWITEM, 7, reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_EQ(tabs->Drawn, (std::vector<UINT>{1, 2}));
  EXPECT_EQ(tabs->ToKit, (std::vector<UINT>{3}));
}

// A small icon of one colour, opaque everywhere.
HICON SolidIcon(COLORREF color) {
  int const size = GetSystemMetrics(SM_CXSMICON);
  HDC const screen = GetDC(nullptr);
  // Made from the screen's context, because a bitmap compatible with a fresh memory context would
  // be monochrome.
  HBITMAP const image = CreateCompatibleBitmap(screen, size, size);
  HDC const dc = CreateCompatibleDC(screen);
  HGDIOBJ const old = SelectObject(dc, image);
  HBRUSH const brush = CreateSolidBrush(color);
  RECT const all{0, 0, size, size};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  // The image has to leave the context before the icon is made from it.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  // Mask rows are padded to 16 bits: a size of 16 takes 2 bytes a row, a size of 20 takes 4. Zero
  // bits make the icon opaque.
  std::vector<unsigned char> zeros(static_cast<size_t>(size) * ((size + 15) / 16) * 2, 0);
  HBITMAP const mask = CreateBitmap(size, size, 1, 1, zeros.data());
  ICONINFO info{TRUE, 0, 0, mask, image};
  HICON const icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so they can go now. The icon itself is left for the
  // caller to destroy.
  DeleteObject(mask);
  DeleteObject(image);
  return icon;
}

SFTTABS_TAB TabInfo(HWND tabs, int index) {
  SFTTABS_TAB tab{};
  SendMessageA(tabs, SFTTABSM_GETTABINFO, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(&tab));
  return tab;
}

TEST_F(SftKitsTest, ATabsIconShowsBeforeItsTextAndStaysTheCallers) {
  auto* const tabs = new TSftTabs(&Host, 2, 10, 10, 360, 40);
  ASSERT_TRUE(tabs->Create());
  HWND const handle = tabs->GetHandle();
  for (char const* text : {"One", "Two"}) {
    SendMessageA(handle, SFTTABSM_ADDTAB, 0, reinterpret_cast<LPARAM>(text));
  }
  int const size = GetSystemMetrics(SM_CXSMICON);
  // Measured before any icon is set, as the base for the width with an icon and again after its
  // removal.
  SFTTABS_TAB const plain = TabInfo(handle, 0);
  HICON const red = SolidIcon(RGB(255, 0, 0));
  HICON const blue = SolidIcon(RGB(0, 0, 255));
  ASSERT_NE(red, nullptr);
  EXPECT_TRUE(tabs->SetTabIcon(0, red));
  EXPECT_TRUE(tabs->SetTabIcon(1, blue));
  // There are two tabs, so index 2 is one past the end and is refused just as -1 is.
  EXPECT_FALSE(tabs->SetTabIcon(2, red));
  EXPECT_FALSE(tabs->SetTabIcon(-1, red));
  EXPECT_EQ(tabs->GetTabIcon(0), red);
  EXPECT_EQ(tabs->GetTabIcon(2), nullptr);

  // The icon lengthens its tab and the row holds it.
  SFTTABS_TAB const first = TabInfo(handle, 0);
  SFTTABS_TAB const second = TabInfo(handle, 1);
  EXPECT_GE(first.Width, plain.Width + size);
  EXPECT_GE(first.Height, size + 2);
  // Drawn on the screen at the tab's start, the text after it.
  UpdateWindow(handle);
  for (auto const& [tab, color] :
       {std::pair{first, RGB(255, 0, 0)}, std::pair{second, RGB(0, 0, 255)}}) {
    // Aims at the middle of an icon that starts 8 pixels inside the tab: a 16-pixel icon is probed
    // at Left + 16. The second probe, near the tab's right end, shows that the colour does not
    // fill the whole tab.
    int const x = tab.Left + 8 + size / 2;
    int const y = tab.Top + tab.Height / 2;
    EXPECT_EQ(ScreenPixel(handle, x, y), color) << tab.Left;
    EXPECT_NE(ScreenPixel(handle, tab.Left + tab.Width - 10, y), color) << tab.Left;
  }

  // Taken off again, the tab is as long as before; a tab added in a deleted
  // one's place has none, nor its page.
  EXPECT_TRUE(tabs->SetTabIcon(0, nullptr));
  EXPECT_EQ(TabInfo(handle, 0).Width, plain.Width);
  // The tab's record is read first and written back whole, so only Page changes.
  SFTTABS_TAB paged = TabInfo(handle, 1);
  paged.Page = 77;
  SendMessageA(handle, SFTTABSM_SETTABINFO, 1, reinterpret_cast<LPARAM>(&paged));
  // "Three" then takes index 1 again, where an icon or page left behind by the deleted tab would
  // show.
  EXPECT_NE(SendMessageA(handle, SFTTABSM_DELETETAB, 1, 0), 0);
  SendMessageA(handle, SFTTABSM_ADDTAB, 0, reinterpret_cast<LPARAM>("Three"));
  EXPECT_EQ(tabs->GetTabIcon(1), nullptr);
  EXPECT_EQ(TabInfo(handle, 1).Page, 0);

  // The kit never destroys what it borrowed.
  EXPECT_TRUE(tabs->SetTabIcon(1, blue));
  tabs->Destroy();
  ICONINFO info{};
  for (HICON icon : {red, blue}) {
    // This succeeds only for an icon that still exists, and it hands out new bitmaps that the
    // caller must delete.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    EXPECT_TRUE(DestroyIcon(icon));
  }
}

} // namespace
