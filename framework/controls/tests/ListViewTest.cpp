/*
 * Exercises the list view wrapper on real windows: focus, item data, selection, texts, the view
 * kind and the start of a drag. The fixture's helper makes a list with one column and as many
 * items as asked for, and the tests check it through the wrapper's getters or by messages sent
 * straight to the control. The list is a subclass that records calls of its view-kind hook and the
 * style messages it receives, so a test can tell a change that was skipped from one that was
 * carried out again.
 */
#include "framework/controls/ListView.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/window/TMouseAction.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace UvelleTest;

// A list view that counts the style messages it dispatches to itself and the
// calls of its view-kind hook.
class TWatchedListView : public ListView {
public:
  using ListView::ListView;
  void OnNewTypeView(int kind) override { Hooks.push_back(kind); }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_STYLECHANGING || msg == WM_STYLECHANGED) {
      ++StyleMessages;
    }
    return ListView::WindowProc(msg, wParam, lParam);
  }
  // Kept as a list, so that one comparison checks both the kinds and the number of calls.
  std::vector<int> Hooks;
  int StyleMessages = 0;
};

// A bare action to hand to InitDragSprite; whether a drag began is read from its sub-action.
class TPlainAction : public TMouseAction {
public:
  TPlainAction() : TMouseAction(TPoint(0, 0), 0) {}
};

class ListViewTest : public THostTest {
protected:
  TWatchedListView* MakeList(int items, DWORD kind = LVS_REPORT) {
    auto* const list = new TWatchedListView(&Host, 801, 10, 10, 300, 120);
    // The kind is or-ed into the type bits and does not replace them, so it comes out right only
    // if the constructor sets no type bit that the kind lacks.
    list->GetAttr().Style |= kind;
    EXPECT_TRUE(list->Create());
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 120;
    // The structure also serves for reading, hence the non-const pointer; inserting only reads the
    // text.
    column.pszText = const_cast<char*>("Name");
    list->InsertColumn(0, column);
    for (int i = 0; i < items; ++i) {
      std::string const text = "item " + std::to_string(100 + i);
      LVITEMA item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = i;
      item.pszText = const_cast<char*>(text.c_str());
      // The top bit of the 32-bit value is set, so a sign extension on the way through the 64-bit
      // LPARAM would show. Item 3 must give back 0xF0000003.
      item.lParam = static_cast<LPARAM>(0xF0000000u + unsigned(i));
      list->Insert(item);
    }
    return list;
  }
};

TEST_F(ListViewTest, SetFocusGivesItemZeroTheCaretWhenNoItemHasIt) {
  TWatchedListView* const list = MakeList(3);
  EXPECT_EQ(list->GetFocusedItem(), -1);
  list->SetFocus();
  EXPECT_EQ(GetFocus(), list->GetHandle());
  EXPECT_EQ(list->GetFocusedItem(), 0);
  list->SelectItem(2, true, true);
  // Item 2 has the caret by now, and a second SetFocus must not move it back to item 0.
  list->SetFocus();
  EXPECT_EQ(list->GetFocusedItem(), 2);
}

TEST_F(ListViewTest, ItemsAreFoundByTheirThirtyTwoBitData) {
  TWatchedListView* const empty = MakeList(0);
  EXPECT_EQ(empty->FindItem(0), -1);
  empty->Destroy();
  TWatchedListView* const list = MakeList(4);
  EXPECT_EQ(list->GetItemData(3), 0xF0000003u);
  EXPECT_EQ(list->FindItem(0xF0000002u), 2);
  EXPECT_TRUE(list->FindAndDelete(0xF0000002u));
  // The item is gone, so the same data finds nothing and the answer is false.
  EXPECT_FALSE(list->FindAndDelete(0xF0000002u));
  EXPECT_EQ(list->GetNumItem(), 3);
  EXPECT_TRUE(list->SetItemData(0, 7));
  EXPECT_EQ(list->FindItem(7), 0);
}

TEST_F(ListViewTest, SelectingAloneClearsTheOtherSelections) {
  TWatchedListView* const list = MakeList(4);
  list->SelectItem(0, false, false);
  list->SelectItem(1, false, false);
  EXPECT_EQ(list->GetNumSelectedItem(), 2);
  // With both flags false the calls above add to the selection, giving two items; with both true
  // item 3 replaces them and takes the caret.
  list->SelectItem(3, true, true);
  EXPECT_EQ(list->GetNumSelectedItem(), 1);
  EXPECT_TRUE(list->IsSelected(3));
  EXPECT_EQ(list->GetFocusedItem(), 3);
  list->DeselectItem(3);
  EXPECT_FALSE(list->IsSelected(3));
  // Highlighting is the drop-target state, which is separate from the selection.
  list->HighlightItem(1, true);
  EXPECT_NE(list->SendMessage(LVM_GETITEMSTATE, 1, LVIS_DROPHILITED), 0);
}

TEST_F(ListViewTest, TextsOfItemsSubItemsAndColumnsChange) {
  TWatchedListView* const list = MakeList(2);
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.cx = 80;
  column.iSubItem = 1;
  column.pszText = const_cast<char*>("Size");
  EXPECT_EQ(list->InsertColumn(1, column), 1);
  EXPECT_TRUE(list->RenameColumn(1, "Length"));
  EXPECT_TRUE(list->SetColumnWidth(1, 90));
  EXPECT_EQ(list->GetColumnWidth(1), 90);
  LVITEMA item{};
  item.iItem = 1;
  // The record supplies just the row; column and text come as arguments.
  EXPECT_TRUE(list->SetSubItemText(item, 1, "12 KB"));
  EXPECT_TRUE(list->RenameItem(0, "renamed"));
  char buffer[32] = {};
  LVITEMA read{};
  read.iSubItem = 1;
  read.pszText = buffer;
  read.cchTextMax = sizeof buffer;
  // LVM_GETITEMTEXTA takes the row from wParam, so only the sub-item, the buffer and its size need
  // to be set in the record.
  list->SendMessage(LVM_GETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&read));
  EXPECT_STREQ(buffer, "12 KB");
  read.iSubItem = 0;
  list->SendMessage(LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&read));
  EXPECT_STREQ(buffer, "renamed");
  LVCOLUMNA back{};
  back.mask = LVCF_TEXT;
  back.pszText = buffer;
  back.cchTextMax = sizeof buffer;
  ASSERT_TRUE(list->GetColumnInfo(1, back));
  EXPECT_STREQ(buffer, "Length");
}

TEST_F(ListViewTest, ChangingToTheCurrentViewKindSendsNoStyleMessages) {
  TWatchedListView* const list = MakeList(2);
  // The list was made with this kind, so the call must stop before it touches the style.
  list->ChangeTypeView(LVS_REPORT);
  EXPECT_EQ(list->StyleMessages, 0);
  EXPECT_TRUE(list->Hooks.empty());
  list->ChangeTypeView(LVS_LIST);
  // The system's own pair for the new style, then the list's to itself.
  EXPECT_EQ(list->StyleMessages, 4);
  EXPECT_EQ(list->Hooks, (std::vector<int>{LVS_LIST}));
  // The kind is a field, not a flag: LVS_LIST is 3 and contains the bit of LVS_REPORT, 1, so it is
  // compared under the mask. The stored style must agree with the window's, as Create works from
  // the stored one.
  EXPECT_EQ(list->GetStyle() & LVS_TYPEMASK, DWORD(LVS_LIST));
  EXPECT_EQ(list->GetAttr().Style & LVS_TYPEMASK, DWORD(LVS_LIST));
}

TEST_F(ListViewTest, ADragSpriteNeedsASelectedItemInView) {
  // Forty rows do not fit in a height of 120, so the first ones can be scrolled away.
  TWatchedListView* const list = MakeList(40);
  TPlainAction none;
  list->InitDragSprite(none, TPoint(10, 10));
  EXPECT_EQ(none.GetSubAction(), nullptr);
  // Selected, then scrolled out of view.
  list->SelectItem(0, true, false);
  list->SelectItem(1, false, false);
  list->EnsureVisible(39);
  PumpFor(30);
  // Guards the premise: items 0 and 1, the selected ones, must both lie above the top row.
  ASSERT_GT(list->GetTopIndex(), 1);
  TPlainAction hidden;
  list->InitDragSprite(hidden, TPoint(10, 10));
  EXPECT_EQ(hidden.GetSubAction(), nullptr);
  // One in view starts the drag.
  list->SelectItem(39, false, false);
  TPlainAction shown;
  // Items 0 and 1 are still selected and out of view; one visible selected item is enough.
  list->InitDragSprite(shown, TPoint(10, 10));
  EXPECT_NE(shown.GetSubAction(), nullptr);
}

} // namespace
