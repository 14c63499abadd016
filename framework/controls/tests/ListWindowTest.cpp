/*
 * Exercises the list window together with its item, column and search records. Records are filled
 * and handed to the list, then read back through the list or through new records built from it.
 * Sorting passes the items' data, not their texts or indexes, to a comparator object, so rows that
 * are to be sorted need data. One test runs an application and message loop of its own, to follow
 * an exception from a comparison out of the sort and into the application's question. Another
 * pretends that the common controls are missing, a process-wide setting that the fixture takes
 * back afterwards.
 */
#include "framework/base/CallbackGuard.h"
#include "framework/base/TXUvelle.h"
#include "framework/controls/TListWindow.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/window/TCommCtrl.h"
#include "framework/window/tests/LoopTestSupport.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace UvelleTest;

class ListWindowTest : public THostTest {
protected:
  void TearDown() override {
    // The setting is static and would outlast the test; resetting it here works even when the test
    // that set it has failed.
    TCommCtrl::SetMissing(false);
    THostTest::TearDown();
  }
  TListWindow* MakeList(int items, DWORD style = LVS_REPORT) {
    auto* const list = new TListWindow(&Host, 971, 10, 10, 300, 200);
    list->GetAttr().Style |= style;
    EXPECT_TRUE(list->Create());
    list->InsertColumn(0, TListWindColumn("Name", 120));
    for (int i = 0; i < items; ++i) {
      std::string const text = "row " + std::to_string(i);
      TListWindItem item(text.c_str());
      item.SetItemData(100u + unsigned(i));
      // Row i gets index i and data 100 + i, which the tests below build on.
      EXPECT_EQ(list->AddItem(item), i);
    }
    return list;
  }
};

TEST_F(ListWindowTest, AddItemInsertsAfterTheLastItem) {
  TListWindow* const list = MakeList(0);
  TListWindItem first("zulu");
  EXPECT_EQ(list->AddItem(first), 0);
  TListWindItem second("alpha");
  // "alpha" would come first by alphabet; index 1 shows that the order of adding decides.
  EXPECT_EQ(list->AddItem(second), 1);
  char buffer[16] = {};
  list->GetItemText(1, 0, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "alpha");
  TListWindItem read(*list, 1, 0, LVIF_TEXT | LVIF_PARAM);
  char text[16] = {};
  read.GetText(text, sizeof text);
  EXPECT_STREQ(text, "alpha");
}

TEST_F(ListWindowTest, SelectionsAreCountedInListOrderUpToTheMaximum) {
  TListWindow* const list = MakeList(6);
  EXPECT_TRUE(list->SetSelItemRange(true, 2, 4));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(list->IsSelected(i), i >= 2 && i <= 4) << i;
  }
  int indexes[3] = {-1, -1, -1};
  // Items 2, 3 and 4 are selected but there is room for two, so the answer is 2 and the third slot
  // keeps its -1.
  EXPECT_EQ(list->GetSelIndexes(indexes, 2), 2);
  EXPECT_EQ(indexes[0], 2);
  EXPECT_EQ(indexes[1], 3);
  EXPECT_EQ(indexes[2], -1);
  char a[16], b[16];
  char* buffers[] = {a, b};
  EXPECT_EQ(list->GetSelStrings(buffers, 2, 16, 0), 2);
  EXPECT_STREQ(b, "row 3");
  int const none[] = {2, 3};
  // These are the indexes to deselect; of 2, 3 and 4 only item 4 stays selected.
  EXPECT_TRUE(list->SetSelIndexes(none, 2, false));
  EXPECT_EQ(list->GetSelCount(), 1);

  TListWindow* const single = MakeList(2, LVS_REPORT | LVS_SINGLESEL);
  // A single-selection list refuses the operations meant for several items, with -1 or false.
  EXPECT_EQ(single->GetSelIndexes(indexes, 2), -1);
  EXPECT_FALSE(single->SetSelItemRange(true, 0, 1));
}

TEST_F(ListWindowTest, StateImagesAndStatesSetTheirMaskBits) {
  TListWindItem item;
  // The image index is stored plus one from bit 12 up: index 0 becomes 1 << 12, or 0x1000. A field
  // of zero means no image, which reads as -1.
  item.SetStateImage(0);
  EXPECT_EQ(item.state, 0x1000u);
  EXPECT_EQ(item.GetStateImage(), 0);
  TListWindItem plain;
  EXPECT_EQ(plain.GetStateImage(), -1);
  plain.lParam = 9;
  // The field was written without its LVIF_PARAM mask bit, so the data counts as not set and 0
  // comes back instead of 9.
  EXPECT_EQ(plain.GetItemData(), 0);

  TListWindow* const list = MakeList(2);
  list->SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
  TListWindItem change;
  change.SetState(LVIS_SELECTED);
  // The change covers just the selected bit; a wider state mask would take away the focus set
  // above.
  EXPECT_TRUE(list->SetItem(change, 1, 0));
  EXPECT_EQ(list->GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED),
            UINT(LVIS_SELECTED | LVIS_FOCUSED));
}

TEST_F(ListWindowTest, AColumnWithoutWidthTakesItsTextsWidth) {
  TListWindColumn const named("A column title", 0);
  // The exact width depends on the font, so only a lower bound and the order of two widths are
  // checked.
  EXPECT_GT(named.cx, 40);
  TListWindColumn const longer("A column title that is longer", 0);
  EXPECT_GT(longer.cx, named.cx);
  TListWindColumn const empty(nullptr, 0);
  EXPECT_EQ(empty.cx, 0);
  EXPECT_EQ(TListWindColumn("x", 33).cx, 33);
}

TEST_F(ListWindowTest, CopiedRecordsOwnTheirOwnBuffers) {
  TListWindow* const list = MakeList(1);
  auto original = std::make_unique<TListWindItem>(*list, 0, 0, LVIF_TEXT);
  TListWindItem copy(*original);
  EXPECT_NE(copy.pszText, original->pszText);
  // With the original gone, a copy that shared its buffer would read freed memory below.
  original.reset();
  char text[16] = {};
  copy.GetText(text, sizeof text);
  EXPECT_STREQ(text, "row 0");
  TListWindColumn column(*list, 0, LVCF_TEXT);
  TListWindColumn columnCopy(column);
  EXPECT_NE(columnCopy.pszText, column.pszText);
  EXPECT_STREQ(columnCopy.pszText, "Name");
  column.FlushCache();
  EXPECT_EQ(column.pszText, nullptr);
  // Pointer and mask bit have to go together, or the record would still claim a text it no longer
  // has.
  EXPECT_EQ(column.mask & LVCF_TEXT, 0u);
}

// Sorts by data, largest first.
class TDescending : public TLwComparator {
public:
  // The signs are turned round: 101 against 102 gives 1, which puts 102 first. Comparing avoids a
  // subtraction whose LPARAM result might not fit in an int.
  int Compare(LPARAM a, LPARAM b, std::uint32_t) const override {
    return a < b ? 1 : (a > b ? -1 : 0);
  }
};

TEST_F(ListWindowTest, SortingAsksTheComparatorAndFindingUsesTheSearchRecord) {
  TListWindow* const list = MakeList(3);
  // A temporary comparator will do, since the sort is finished before the call returns.
  EXPECT_TRUE(list->SortItems(TDescending()));
  char buffer[16] = {};
  list->GetItemText(0, 0, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "row 2");
  TLwFindInfo find;
  find.SetData(101);
  // The data now run 102, 101, 100, so 101 is at index 1. Starting at -1 includes the first item
  // in the search.
  EXPECT_EQ(list->FindItem(-1, find), 1);
  TLwFindInfo byText;
  byText.SetPartial("row");
  EXPECT_EQ(list->FindItem(-1, byText), 0);
}

TEST_F(ListWindowTest, ItemDataKeepsAWholeAddressThroughTheWindowTheSearchAndTheSort) {
  TListWindow* const list = MakeList(0);
  // Addresses above 4 GB on x86_64 must come back whole.
  LPARAM const high = static_cast<LPARAM>(static_cast<std::uintptr_t>(-64));
  // On 64-bit these end in C0 and E0 with all higher bits set; cut to 32 unsigned bits they would
  // no longer compare equal.
  LPARAM const higher = static_cast<LPARAM>(static_cast<std::uintptr_t>(-32));
  for (LPARAM const data : {high, higher}) {
    TListWindItem item("row");
    item.SetItemData(data);
    list->AddItem(item);
  }
  EXPECT_EQ(higher, TListWindItem(*list, 1, 0, LVIF_PARAM).GetItemData());
  TLwFindInfo find;
  find.SetData(high);
  EXPECT_EQ(0, list->FindItem(-1, find));
  // As signed values -32 is greater than -64, so the second row moves to the front.
  EXPECT_TRUE(list->SortItems(TDescending()));
  EXPECT_EQ(higher, TListWindItem(*list, 0, 0, LVIF_PARAM).GetItemData());
}

// Fails at every comparison.
class TFailingComparator : public TLwComparator {
public:
  int Compare(LPARAM, LPARAM, std::uint32_t) const override {
    // Counted before the throw, so the failing call is included; the counter is mutable because
    // Compare is const.
    ++Calls;
    throw std::runtime_error("the comparison failed");
  }
  mutable int Calls = 0;
};

// A comparator's standard exception stops the sort at once, leaves the
// handler that sorted, is asked about once, and the program goes on.
TEST(ListWindowFailureTest, AComparatorsFailureIsAskedAboutOnceAndTheProgramGoesOn) {
  OnAppThread<TQuestionApp>([](TQuestionApp& app) {
    TRunner runner;
    ASSERT_TRUE(runner.Create());
    // Deleted with the runner.
    auto* const list = new TListWindow(&runner, 971, 0, 0, 200, 100);
    list->GetAttr().Style |= LVS_REPORT;
    ASSERT_TRUE(list->Create());
    list->InsertColumn(0, TListWindColumn("Name", 120));
    for (unsigned i = 0; i < 3; ++i) {
      std::string const text = "row " + std::to_string(i);
      TListWindItem item(text.c_str());
      item.SetItemData(100u + i);
      list->AddItem(item);
    }
    TFailingComparator failing;
    bool handlerWentOn = false;
    runner.Post([&] {
      list->SortItems(failing);
      // Reached only if SortItems returns normally; the exception must skip it.
      handlerWentOn = true;
    });
    // This second handler shows that the loop still runs and the same list can still be sorted; it
    // also ends the loop, with 4 as its result.
    runner.Post([&] {
      list->SortItems(TDescending());
      app.EndModal(4);
    });
    // Must exist before the loop starts, because the question comes up while MessageLoop is
    // blocking.
    TBoxAnswerer answerer(IDYES);
    EXPECT_EQ(app.MessageLoop(), 4);
    // Sorting three rows takes at least two comparisons, so a count of 1 shows that none followed
    // the failure.
    EXPECT_EQ(failing.Calls, 1);
    EXPECT_FALSE(handlerWentOn);
    EXPECT_EQ(answerer.Count(), 1);
    EXPECT_EQ(app.Asked, std::vector<std::string>({"the comparison failed"}));
    char buffer[16] = {};
    list->GetItemText(0, 0, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "row 2");
    EXPECT_FALSE(HasPendingException());
  });
}

TEST_F(ListWindowTest, AListWindowNeedsTheCommonControls) {
  TCommCtrl::SetMissing(true);
  // Both constructors must throw by themselves, as Create is never called here.
  EXPECT_THROW(TListWindow(&Host, 972, 0, 0, 10, 10), TXCommCtrl);
  EXPECT_THROW(TListWindow(&Host, 973), TXCommCtrl);
}

} // namespace
