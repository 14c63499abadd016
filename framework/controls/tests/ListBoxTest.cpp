/*
 * Exercises a list box control on real windows, and its transfer record both with a list and
 * alone. A test usually makes a list under the fixture's host, fills it directly or by Transfer
 * with tdSetData, then reads it back through its getters or by tdGetData into a second record.
 * Lists sort unless the helper is told otherwise, so an expected index is the place after sorting,
 * not the order of adding. The record keeps its own strings, item data and selection, which is why
 * the last test needs no window.
 */
#include "framework/controls/TListBox.h"
#include "framework/controls/tests/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace UvelleTest;

class ListBoxTest : public THostTest {
protected:
  // A list of the given extra style; the constructor's style sorts.
  TListBox* MakeList(DWORD extraStyle = 0, bool sorted = true) {
    auto* const list = new TListBox(&Host, 301, 10, 10, 150, 120);
    list->GetAttr().Style |= extraStyle;
    if (!sorted) {
      // The sort bit must go before Create, because a system list box takes its sorting from the
      // style it is created with.
      list->GetAttr().Style &= ~DWORD(LBS_SORT);
    }
    // EXPECT rather than ASSERT, as the ASSERT macros return without a value and do not compile in
    // a function that returns one.
    EXPECT_TRUE(list->Create());
    return list;
  }
  static std::vector<std::string> Texts(TListBox& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i) {
      // GetString is given no size, so a text used with this helper must fit in 64 bytes with its
      // terminator.
      char buffer[64] = {};
      list.GetString(buffer, i);
      texts.emplace_back(buffer);
    }
    return texts;
  }
};

TEST_F(ListBoxTest, TheConstructorAddsTheListStyles) {
  TListBox* const list = MakeList();
  // The system drops the scroll bar's bit while the list needs none.
  EXPECT_EQ(list->GetAttr().Style & 0x00A00003u, 0x00A00003u);
  EXPECT_NE(GetWindowLongA(list->GetHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  char name[16] = {};
  GetClassNameA(list->GetHandle(), name, sizeof name);
  EXPECT_STREQ(name, "ListBox");
}

TEST_F(ListBoxTest, ASortedListKeepsTheSelectedStringSelectedWhereverItLands) {
  TListBox* const list = MakeList();
  TListBoxData data;
  data.AddString("zebra", true);
  data.AddString("apple");
  // In the record "zebra" is index 0, but the sorted list puts it at 1, so the selection has to
  // follow the string and not the index.
  EXPECT_EQ(list->Transfer(&data, tdSetData), sizeof(TListBoxData));
  EXPECT_EQ(Texts(*list), (std::vector<std::string>{"apple", "zebra"}));
  EXPECT_EQ(list->GetSelIndex(), 1);

  // Without a selected index nothing is selected.
  TListBoxData none;
  none.AddString("b");
  none.AddString("a");
  // The list still has a selection from the first transfer; the -1 below shows that it went
  // together with the old strings.
  list->Transfer(&none, tdSetData);
  EXPECT_EQ(list->GetSelIndex(), -1);
}

TEST_F(ListBoxTest, OutAndBackInReproducesTextsDataAndSelection) {
  TListBox* const list = MakeList(0, false);
  TListBoxData data;
  data.AddStringItem("first", 0xF0000001u);
  data.AddStringItem("a much longer second item text", 0xF0000002u, true);
  data.AddStringItem("", 3);
  list->Transfer(&data, tdSetData);

  TListBoxData out;
  // A selected leftover shows that tdGetData replaces the record's content: 3 strings and 1
  // selection come out, not 4 and 2.
  out.AddString("stale", true);
  EXPECT_EQ(list->Transfer(&out, tdGetData), sizeof(TListBoxData));
  ASSERT_EQ(out.GetStrings().GetItemsInContainer(), 3u);
  EXPECT_STREQ(out.GetStrings()[1].c_str(), "a much longer second item text");
  EXPECT_EQ(out.GetItemDatas()[1], 0xF0000002u);
  EXPECT_EQ(out.GetSelCount(), 1);
  // The length leaves out the terminator.
  EXPECT_EQ(out.GetSelStringLength(), 30);

  // Emptied first, so that what is read below can only have come from the record.
  list->ClearList();
  list->Transfer(&out, tdSetData);
  EXPECT_EQ(Texts(*list),
            (std::vector<std::string>{"first", "a much longer second item text", ""}));
  EXPECT_EQ(list->GetItemData(0), 0xF0000001u);
  EXPECT_EQ(list->GetItemData(2), 3u);
  EXPECT_EQ(list->GetSelIndex(), 1);
}

TEST_F(ListBoxTest, AMultipleSelectionListMovesEverySelectedIndex) {
  TListBox* const list = MakeList(LBS_EXTENDEDSEL, false);
  TListBoxData data;
  for (char const* text : {"a", "b", "c", "d"}) {
    // Selects "b" and "d", which are indexes 1 and 3 in this unsorted list.
    data.AddString(text, text[0] == 'b' || text[0] == 'd');
  }
  list->Transfer(&data, tdSetData);
  EXPECT_EQ(list->GetSelCount(), 2);
  // Single-selection operations answer -1 and change nothing.
  EXPECT_EQ(list->SetSelIndex(0), -1);
  EXPECT_EQ(list->GetSelIndex(), -1);
  EXPECT_FALSE(list->GetSel(0));
  int indexes[4] = {};
  EXPECT_EQ(list->GetSelIndexes(indexes, 4), 2);
  EXPECT_EQ(indexes[0], 1);
  EXPECT_EQ(indexes[1], 3);

  char first[8], second[8];
  char* buffers[] = {first, second};
  EXPECT_EQ(list->GetSelStrings(buffers, 2, 8), 2);
  EXPECT_STREQ(second, "d");
  char const* const texts[] = {"a", "missing"};
  // Only strings that are found count: "a" is, "missing" is not, so the answer is 1.
  EXPECT_EQ(list->SetSelStrings(texts, 2, true), 1);
  // A count of -1 with no array clears the whole selection.
  EXPECT_EQ(list->SetSelIndexes(nullptr, -1, false), 0);
  EXPECT_EQ(list->GetSelCount(), 0);

  TListBoxData out;
  list->SetSel(2, true);
  list->Transfer(&out, tdGetData);
  ASSERT_EQ(out.GetSelCount(), 1);
  EXPECT_EQ(out.GetSelIndices()[0], 2);
}

TEST_F(ListBoxTest, GetSelStringCutsAtTheBufferSize) {
  TListBox* const list = MakeList();
  char buffer[16];
  EXPECT_EQ(list->GetSelString(buffer, sizeof buffer), -1);
  list->AddString("abcdef");
  list->SetSelIndex(0);
  std::memset(buffer, 'x', sizeof buffer);
  // Seven bytes are just enough for six characters and the terminator.
  EXPECT_EQ(list->GetSelString(buffer, 7), 6);
  EXPECT_STREQ(buffer, "abcdef");
  std::memset(buffer, 'x', sizeof buffer);
  // Only five characters fit now, yet the answer is still the full length, 6. A result that
  // reaches the buffer size therefore means the text was cut.
  EXPECT_EQ(list->GetSelString(buffer, 6), 6);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(list->GetSelString(buffer, 0), 0);
}

TEST_F(ListBoxTest, FindExactStringPassesOverPrefixMatches) {
  TListBox* const list = MakeList();
  for (char const* text : {"ab", "abc", "abcd", "b"}) {
    list->AddString(text);
  }
  EXPECT_EQ(list->FindExactString("abc", -1), 1);
  // Case counts here, unlike in the system's own LB_FINDSTRINGEXACT search.
  EXPECT_EQ(list->FindExactString("ABCD", -1), -1);
  EXPECT_EQ(list->FindExactString("a", -1), -1);
  EXPECT_EQ(list->FindExactString("zz", -1), -1);
  // List box searches begin after the given index, so this one passes "abc" and "abcd" and wraps
  // round to reach index 0.
  EXPECT_EQ(list->FindExactString("ab", 0), 0);
}

TEST(ListBoxData, SelectsOnlyWhatExists) {
  TListBoxData data;
  data.Select(-1);
  EXPECT_EQ(data.GetSelCount(), 0);
  data.AddString("one");
  data.AddString("Two");
  data.SelectString("two");
  EXPECT_EQ(data.GetSelCount(), 0);
  data.SelectString("Two");
  ASSERT_EQ(data.GetSelCount(), 1);
  EXPECT_EQ(data.GetSelIndices()[0], 1);
  char buffer[3] = {'x', 'x', 'x'};
  data.GetSelString(buffer, 3);
  EXPECT_STREQ(buffer, "Tw");
  // An index beyond the selection gives an empty string, whereas a size of zero, below, leaves the
  // buffer untouched.
  data.GetSelString(buffer, 3, 5);
  EXPECT_STREQ(buffer, "");
  buffer[0] = 'x';
  data.GetSelString(buffer, 0);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(data.GetSelStringLength(1), -1);
  TString<char> text;
  data.GetSelString(text);
  EXPECT_STREQ(text.c_str(), "Two");
  // The copy has a selection of its own, which survives clearing the source.
  TListBoxData copy(data);
  data.Clear();
  EXPECT_EQ(copy.GetSelCount(), 1);
  EXPECT_EQ(data.GetStrings().GetItemsInContainer(), 0u);
}

} // namespace
