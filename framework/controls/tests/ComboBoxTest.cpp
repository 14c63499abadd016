/*
 * Tests two combo boxes. TComboBox wraps the system control and exchanges its strings, item data
 * and selection with a TComboBoxData record through Transfer, in either direction. ComboBox keeps
 * its items and their values in the object itself, so they can be added before the window exists
 * and read after it is gone. Most tests need a created window, but the record and the item table
 * are also tested without one.
 */
#include "framework/controls/ComboBox.h"
#include "framework/controls/TComboBox.h"
#include "framework/controls/tests/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace UvelleTest;

class ComboBoxTest : public THostTest {
protected:
  TComboBox* MakeCombo(std::uint32_t kind, unsigned limit = 0, bool sorted = true) {
    auto* const combo = new TComboBox(&Host, 311, 10, 10, 150, 120, kind, limit);
    if (!sorted) {
      // Sorting must be taken out before Create, because the system reads this style when it makes
      // the control.
      combo->GetAttr().Style &= ~std::uint32_t(CBS_SORT);
    }
    EXPECT_TRUE(combo->Create());
    return combo;
  }
  static std::string Text(HWND window) { return TWindow::GetWindowText(window).c_str(); }
};

// A combo box that counts what it sends to its window.
class TCountingCombo : public TComboBox {
public:
  using TComboBox::TComboBox;
  // Records the limit and still passes the message on, so that the edit field really enforces it.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == CB_LIMITTEXT) {
      Limits.push_back(wParam);
    }
    return TComboBox::WindowProc(msg, wParam, lParam);
  }
  std::vector<WPARAM> Limits;
};

TEST_F(ComboBoxTest, AFreshRecordSelectsItsFirstString) {
  TComboBox* const combo = MakeCombo(CBS_DROPDOWNLIST);
  // Masks the style with the same bits it expects: each of them must be set, and further bits are
  // allowed.
  EXPECT_EQ(combo->GetAttr().Style & 0x50230140u, 0x50230140u);
  TComboBoxData data;
  data.AddString("one");
  data.AddString("two");
  EXPECT_EQ(combo->Transfer(&data, tdSetData), sizeof(TComboBoxData));
  EXPECT_EQ(combo->GetCount(), 2);
  // Nothing was selected in the record; a fresh one has index 0, which picks "one".
  EXPECT_EQ(combo->GetSelIndex(), 0);
  EXPECT_EQ(Text(combo->GetHandle()), "one");
}

TEST_F(ComboBoxTest, ATypedTextOutsideTheListComesOutAsTheSelection) {
  TComboBox* const combo = MakeCombo(CBS_DROPDOWN);
  combo->AddString("alpha");
  combo->AddString("beta");
  combo->SetWindowText("gamma");
  TComboBoxData data;
  combo->Transfer(&data, tdGetData);
  // No item matches the typed text, so the index is -1 while the text itself still comes out as
  // the selection.
  EXPECT_EQ(data.GetSelIndex(), -1);
  EXPECT_STREQ(data.GetSelection().c_str(), "gamma");
  EXPECT_EQ(data.GetStrings().GetItemsInContainer(), 2u);

  combo->SetSelIndex(1);
  combo->Transfer(&data, tdGetData);
  EXPECT_EQ(data.GetSelIndex(), 1);
  EXPECT_STREQ(data.GetSelection().c_str(), "beta");
}

TEST_F(ComboBoxTest, OutAndBackInKeepsDataByPositionAndSelectsByText) {
  // Unsorted, because sorting would put "alpha" before "zulu" and move the data to other
  // positions.
  TComboBox* const combo = MakeCombo(CBS_DROPDOWNLIST, 0, false);
  TComboBoxData data;
  // The top bit is set to show that item data comes back as the same unsigned 32-bit value.
  data.AddStringItem("zulu", 0xF0000001u);
  data.AddStringItem("alpha", 2, true);
  combo->Transfer(&data, tdSetData);
  EXPECT_EQ(combo->GetSelIndex(), 1);
  TComboBoxData out;
  combo->Transfer(&out, tdGetData);
  // The list is emptied so that the second transfer has to rebuild strings, data and selection
  // from the record.
  combo->ClearList();
  combo->Transfer(&out, tdSetData);
  char text[16] = {};
  combo->GetString(text, 0);
  EXPECT_STREQ(text, "zulu");
  EXPECT_EQ(combo->GetItemData(0), 0xF0000001u);
  EXPECT_EQ(combo->GetItemData(1), 2u);
  EXPECT_EQ(combo->GetSelIndex(), 1);
}

TEST_F(ComboBoxTest, SetTextSelectsAPrefixMatchOrTakesTheTextWhole) {
  TComboBox* const combo = MakeCombo(CBS_DROPDOWN);
  // The list is still empty, so nothing can match: the text goes into the edit field whole and is
  // selected from 0 to 5, its length.
  combo->SetText("other");
  EXPECT_EQ(combo->GetSelIndex(), -1);
  EXPECT_EQ(Text(combo->GetHandle()), "other");
  int start = -1, end = -1;
  combo->GetEditSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 5);
  combo->AddString("Carvossa");
  // "Carv" is the start of an item, so that item is selected and its full text replaces the
  // prefix.
  combo->SetText("Carv");
  EXPECT_EQ(combo->GetSelIndex(), 0);
  EXPECT_EQ(Text(combo->GetHandle()), "Carvossa");
  combo->ClearList();
  combo->Clear();
  EXPECT_EQ(Text(combo->GetHandle()), "");
}

TEST_F(ComboBoxTest, TheTextLimitIsSentOnlyWhenThereIsOne) {
  auto* const combo = new TCountingCombo(&Host, 312, 10, 10, 150, 120, CBS_DROPDOWN, 8);
  ASSERT_TRUE(combo->Create());
  // The limit counts the terminating null: 8 given to the constructor is sent as 7 characters.
  EXPECT_EQ(combo->Limits, (std::vector<WPARAM>{7}));
  // A limit of 0 is stored but not sent, so the window keeps the 7 it was given, and ten typed
  // letters end as "abcdefg".
  combo->SetTextLimit(0);
  EXPECT_EQ(combo->GetTextLimit(), 0u);
  EXPECT_EQ(combo->Limits.size(), 1u);
  combo->SetFocus();
  Type("abcdefghij");
  EXPECT_EQ(Text(combo->GetHandle()), "abcdefg");
}

TEST_F(ComboBoxTest, OnlyADropDownKindShowsItsList) {
  TComboBox* const simple = MakeCombo(CBS_SIMPLE);
  simple->AddString("x");
  simple->ShowList();
  EXPECT_FALSE(simple->GetDroppedState());
  TComboBox* const drop = MakeCombo(CBS_DROPDOWNLIST);
  drop->AddString("x");
  drop->ShowList();
  EXPECT_TRUE(drop->GetDroppedState());
  drop->HideList();
  EXPECT_FALSE(drop->GetDroppedState());
}

TEST_F(ComboBoxTest, TheEditFieldIsBoundToAFrameworkWindowWhileTheBoxLives) {
  TComboBox* const combo = MakeCombo(CBS_DROPDOWN);
  // In a drop-down combo the edit field is a child window of the box.
  HWND const edit = GetWindow(combo->GetHandle(), GW_CHILD);
  ASSERT_NE(edit, nullptr);
  TWindow* const bound = ::GetWindowPtr(edit);
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->GetParentO(), combo);
  combo->Destroy();
  // Destroy ends the windows, not the combo object: it stays a child of the host, while the object
  // bound to its edit field is gone.
  EXPECT_EQ(Host.GetFirstChild(), combo);
  EXPECT_EQ(combo->GetFirstChild(), nullptr);
}

TEST(ComboBoxData, SelectingFollowsTheStrings) {
  TComboBoxData data;
  // The index starts at 0 even though there are no strings yet.
  EXPECT_EQ(data.GetSelIndex(), 0);
  EXPECT_EQ(data.GetOwner(), nullptr);
  data.AddString("a");
  data.AddString("b");
  data.Select(-1);
  EXPECT_EQ(data.GetSelIndex(), 0);
  data.Select(1);
  EXPECT_STREQ(data.GetSelection().c_str(), "b");
  // A text that is not among the strings sets the index to -1 and the count to 0, but is kept as
  // the selection.
  data.SelectString("typed");
  EXPECT_EQ(data.GetSelIndex(), -1);
  EXPECT_EQ(data.GetSelCount(), 0);
  // Four bytes hold three characters and the terminating null, so "typed" is cut to "typ".
  char buffer[4];
  data.GetSelString(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "typ");
  data.Clear();
  EXPECT_EQ(data.GetStrings().GetItemsInContainer(), 0u);
  EXPECT_EQ(data.GetSelStringLength(), 0);
}

class FrameworkComboTest : public THostTest {};

TEST_F(FrameworkComboTest, ItemsAddedBeforeCreationAppearInOrderWithTheSelection) {
  auto* const combo =
      new ComboBox(&Host, 313, 10, 10, 150, 120, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST);
  // Without a window AddItem answers -1, though the item is kept; once the window exists it
  // answers the position, 3 for "fourth".
  EXPECT_EQ(combo->AddItem("first", 10), -1);
  combo->AddItem("second", 20);
  combo->AddItem("third", 30);
  EXPECT_EQ(combo->SelectIndex(1), 1);
  EXPECT_EQ(combo->GetSelectedValue(), 20);
  EXPECT_EQ(combo->GetCount(), 3);
  ASSERT_TRUE(combo->Create());
  EXPECT_EQ(combo->GetCount(), 3);
  char text[16] = {};
  combo->SendMessage(CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "third");
  EXPECT_EQ(combo->GetSelectedIndex(), 1);
  EXPECT_EQ(combo->AddItem("fourth", 40), 3);
  // A value nobody has leaves the selection.
  EXPECT_EQ(combo->SelectValue(99), 1);
  EXPECT_EQ(combo->SelectValue(30), 2);
  // With nothing selected, the value answered is that of the first item, 10.
  combo->SelectIndex(-1);
  EXPECT_EQ(combo->GetSelectedValue(), 10);

  combo->SelectIndex(3);
  // The selection and the values must survive the window, since the object answers for them from
  // here on.
  combo->Destroy();
  EXPECT_EQ(combo->GetSelectedIndex(), 3);
  EXPECT_EQ(combo->GetSelectedValue(), 40);
  combo->Clear();
  EXPECT_EQ(combo->GetCount(), 0);
}

TEST(ComboItemGerm, ATableEndsAtItsFirstEmptyEntry) {
  // The third entry is default-built and so counts as empty. The loop stops there with n = 2 and
  // never reaches "x"; a table without such an entry would be read past its end.
  TComboItemGerm const table[] = {{1, 0, "one"}, {2, 7, TString<char>("two")}, {}, {3, 0, "x"}};
  int n = 0;
  for (TComboItemGerm const* g = table; !g->IsEmpty(); ++g) {
    ++n;
  }
  EXPECT_EQ(n, 2);
  EXPECT_STREQ(table[1].GetText(), "two");
  EXPECT_EQ(table[1].GetBitmap(), 7);
  EXPECT_EQ(table[0].GetValue(), 1);
}

} // namespace
