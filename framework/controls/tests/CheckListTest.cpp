/*
 * Tests two list boxes: one that draws a check box before each item, and one whose items can be
 * dragged. The check list stores no states in these tests but asks a callback, so the tests change
 * an array and click to see the box redrawn and the parent told. The drag list gets its
 * notifications as a registered message carrying a DRAGLISTINFO, which the tests build and send
 * themselves. Positions in that record are screen coordinates.
 */
#include "framework/controls/TCheckList.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/window/TCommCtrl.h"

#include <commctrl.h>

#include <gtest/gtest.h>

namespace {

using namespace UvelleTest;

constexpr int kListId = 701;
// The states belong to the test, and the list reads them through QueryChecked. They outlive a
// single test, so MakeList resets them.
bool gChecked[3] = {};

// Answers false for an index outside the array, such as -1 or 3, instead of reading past it.
bool QueryChecked(CheckBoxList&, int index) {
  return index >= 0 && index < 3 && gChecked[index];
}

class CheckListTest : public THostTest {
protected:
  // Puts a system list box on the host first, as a dialog template would, and then binds a
  // CheckBoxList to it by the same id. The pump at the end lets the list paint before a test
  // clicks it or reads its pixels.
  CheckBoxList* MakeList() {
    Host.AddTemplateControl(
        "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY,
        kListId, TRect(10, 10, 210, 160));
    auto* const list = new CheckBoxList(&Host, kListId, QueryChecked);
    EXPECT_TRUE(list->Create());
    for (char const* text : {"one", "two", "three"}) {
      list->AddString(text);
    }
    for (bool& checked : gChecked) {
      checked = false;
    }
    PumpFor(50);
    return list;
  }
  // A click at a point of an item, x from the item's left.
  void ClickItem(CheckBoxList& list, int index, int x) {
    TRect rect;
    list.GetItemRect(index, rect);
    // The height is the middle of the item's row, so only x decides whether the box or the text is
    // hit.
    MoveMouseTo(ScreenOf(list, x, (rect.top + rect.bottom) / 2));
    LeftButton(true);
    LeftButton(false);
    PumpFor(30);
  }
  // A click on a box arrives as a WM_COMMAND with notification code 0. An ordinary selection
  // change has code LBN_SELCHANGE (1) and is not counted here.
  int BoxCommands() const { return Host.Count(WM_COMMAND, MAKEWPARAM(kListId, 0)); }
  // Whether a black pixel lies around the centre of the item's box.
  bool BoxCentreIsBlack(CheckBoxList& list, int index) {
    TRect rect;
    list.GetItemRect(index, rect);
    // The box is taken as a square as wide as the row is high: in a row 16 high that starts at 0,
    // the centre is at x = 8. The loops look at the 3 by 3 pixels around it, so a mark that is one
    // pixel off is still found.
    int const cx = rect.left + (rect.bottom - rect.top) / 2;
    int const cy = (rect.top + rect.bottom) / 2;
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        if (ScreenPixel(list.GetHandle(), cx + dx, cy + dy) == RGB(0, 0, 0)) {
          return true;
        }
      }
    }
    return false;
  }
};

TEST_F(CheckListTest, ClickingTheTextSelectsWithoutACommand) {
  CheckBoxList* const list = MakeList();
  ASSERT_GT(list->GetBoxWidth(), 1);
  // Twenty pixels beyond the box's width lies in the text.
  ClickItem(*list, 1, list->GetBoxWidth() + 20);
  EXPECT_EQ(list->GetSelIndex(), 1);
  EXPECT_EQ(BoxCommands(), 0);
}

TEST_F(CheckListTest, ClickingABoxTellsTheParentAsANotificationOfTheList) {
  CheckBoxList* const list = MakeList();
  // Selecting the item by its text first means that the box is compared before and after in the
  // same selected state.
  ClickItem(*list, 2, list->GetBoxWidth() + 20);
  ASSERT_EQ(list->GetSelIndex(), 2);
  EXPECT_FALSE(BoxCentreIsBlack(*list, 2));
  // The owner changes its state; the click on the box redraws the box.
  gChecked[2] = true;
  ClickItem(*list, 2, 4);
  ASSERT_EQ(BoxCommands(), 1);
  for (TReceived const& r : Host.Received) {
    if (r.Msg == WM_COMMAND && r.WParam == MAKEWPARAM(kListId, 0)) {
      // As with a system notification, lParam names the window of the list.
      EXPECT_EQ(reinterpret_cast<HWND>(r.LParam), list->GetHandle());
    }
  }
  EXPECT_EQ(list->GetSelIndex(), 2);
  EXPECT_TRUE(BoxCentreIsBlack(*list, 2));
  // A box click on another item selects it first, and the parent reads it.
  ClickItem(*list, 0, 4);
  EXPECT_EQ(BoxCommands(), 2);
  EXPECT_EQ(list->GetSelIndex(), 0);
}

// A drag list that takes every drag and remembers the items it was told.
class TTakingDragList : public TDragList {
public:
  using TDragList::TDragList;
  bool BeginDrag(int item, TPoint const&) override {
    Items.push_back(item);
    return true;
  }
  TDragCursor Dragging(int item, TPoint const&) override {
    Items.push_back(item);
    return dcMove;
  }
  // A drop is stored with 100 added to tell it from the other two calls: a drop on item 1 gives
  // 101.
  void Dropped(int item, TPoint const&) override { Items.push_back(100 + item); }
  std::vector<int> Items;
};

class DragListTest : public THostTest {
protected:
  void TearDown() override {
    // The setting is static, so without this reset the tests that follow would also run as if the
    // library were missing.
    TCommCtrl::SetMissing(false);
    THostTest::TearDown();
  }
  // Sends the list a notification as the system would word it: code, window and cursor position,
  // in the order of the DRAGLISTINFO fields.
  static LRESULT Notify(HWND list, UINT code, POINT screen) {
    DRAGLISTINFO info{code, list, screen};
    return SendMessageA(list, DragListMessage(), 0, reinterpret_cast<LPARAM>(&info));
  }
};

TEST_F(DragListTest, TheDefaultsRefuseEveryDrag) {
  auto* const list = new TDragList(&Host, 702, 10, 10, 150, 100);
  ASSERT_TRUE(list->Create());
  list->AddString("a");
  POINT const point = ScreenOf(*list, 5, 5);
  EXPECT_EQ(Notify(list->GetHandle(), DL_BEGINDRAG, point), 0);
  EXPECT_EQ(Notify(list->GetHandle(), DL_DRAGGING, point), dcStop);
  // The point lies on the only item, so the refusals above do not come from missing it.
  EXPECT_EQ(list->ItemFromPoint(TPoint(point.x, point.y), false), 0);
  // A message without a record is answered with 0.
  EXPECT_EQ(list->SendMessage(DragListMessage(), 0, 0), 0);
}

TEST_F(DragListTest, NotificationsReachTheListWithTheItemUnderTheCursor) {
  auto* const list = new TTakingDragList(&Host, 703, 10, 10, 150, 100);
  // Without sorting, an item's index is the order in which it was added.
  list->GetAttr().Style &= ~DWORD(LBS_SORT);
  ASSERT_TRUE(list->Create());
  for (char const* text : {"a", "b", "c"}) {
    list->AddString(text);
  }
  TRect second;
  list->GetItemRect(1, second);
  POINT const onSecond = ScreenOf(*list, 5, (second.top + second.bottom) / 2);
  EXPECT_EQ(Notify(list->GetHandle(), DL_BEGINDRAG, onSecond), TRUE);
  EXPECT_EQ(Notify(list->GetHandle(), DL_DRAGGING, onSecond), dcMove);
  EXPECT_EQ(Notify(list->GetHandle(), DL_DROPPED, onSecond), 0);
  EXPECT_EQ(list->Items, (std::vector<int>{1, 1, 101}));

  // The parent's mix-in hands the notification to the list named in it.
  TDragListEventHandler handler;
  DRAGLISTINFO info{DL_BEGINDRAG, list->GetHandle(), onSecond};
  EXPECT_EQ(handler.DispatchMsg(DragListMessage(), 0, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
  EXPECT_EQ(handler.DispatchMsg(DragListMessage(), 0, 0, 0), 0);
  // Three entries came from the direct calls and one from the handler; the dispatch without a
  // record added none.
  EXPECT_EQ(list->Items.size(), 4u);
}

TEST_F(DragListTest, WithoutTheLibraryItIsAPlainList) {
  TCommCtrl::SetMissing(true);
  auto* const list = new TDragList(&Host, 704, 10, 10, 150, 100);
  ASSERT_TRUE(list->Create());
  list->AddString("a");
  EXPECT_EQ(list->GetCount(), 1);
  POINT const point = ScreenOf(*list, 5, 5);
  // The point would give item 0 if the library were there, as in the test of the defaults.
  EXPECT_EQ(list->ItemFromPoint(TPoint(point.x, point.y), false), -1);
}

} // namespace
