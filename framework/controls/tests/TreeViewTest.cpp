/*
 * Runs a tree view as a real control under the test host and checks searching, deleting, state
 * images, names, hit testing and calls from a second thread. Each test first calls MakeTree, which
 * fills the handle members that the checks compare against, so those handles are null until it has
 * run. Item writes are counted by a subclass that sees the messages on their way to the control.
 */
#include "framework/controls/TreeView.h"
#include "framework/controls/tests/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace UvelleTest;

// A tree view that counts the item writes that reach its window.
class TCountingTree : public TreeView {
public:
  using TreeView::TreeView;
  // Counts before forwarding, so the result is unchanged. Only the ANSI message is matched; a wide
  // write would pass uncounted.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    Writes += msg == TVM_SETITEMA ? 1 : 0;
    return TreeView::WindowProc(msg, wParam, lParam);
  }
  int Writes = 0;
};

class TreeViewTest : public THostTest {
protected:
  // first (1) > [a (2) > [deep (1)], b (3)]; second (2); third (4)
  TCountingTree* MakeTree() {
    // The data values repeat on purpose: 1 is on First and Deep, 2 on A and Second. A search that
    // starts at the wrong level or in the wrong order therefore returns a different handle.
    auto* const tree = new TCountingTree(&Host, 901, 10, 10, 200, 200);
    EXPECT_TRUE(tree->Create());
    First = tree->Insert(TVIF_TEXT | TVIF_PARAM, "first", 0, 0, 0, 0, 1, TVI_ROOT, TVI_LAST);
    A = tree->Insert(TVIF_TEXT | TVIF_PARAM, "a", 0, 0, 0, 0, 2, First, TVI_LAST);
    Deep = tree->Insert(TVIF_TEXT | TVIF_PARAM, "deep", 0, 0, 0, 0, 1, A, TVI_LAST);
    B = tree->Insert(TVIF_TEXT | TVIF_PARAM, "b", 0, 0, 0, 0, 3, First, TVI_LAST);
    Second = tree->Insert(TVIF_TEXT | TVIF_PARAM, "second", 0, 0, 0, 0, 2, TVI_ROOT, TVI_LAST);
    Third = tree->Insert("third", nullptr);
    tree->SetItemData(Third, 4);
    return tree;
  }
  HTREEITEM First{}, A{}, Deep{}, B{}, Second{}, Third{};
};

TEST_F(TreeViewTest, TheConstructorAddsButtonsAndLines) {
  TCountingTree* const tree = MakeTree();
  EXPECT_EQ(tree->GetStyle() & 0x207u, 0x207u);
  EXPECT_TRUE(tree->IsFlagSet(TWindow::FlagFocusOnClick));
}

TEST_F(TreeViewTest, SearchesWalkTheTopLevelOrTheWholeTreeInDisplayOrder) {
  TCountingTree* const tree = MakeTree();
  EXPECT_EQ(tree->GetFirstChild(nullptr), First);
  EXPECT_EQ(tree->GetFirstChild(First), A);
  // A also holds 2 and is displayed earlier, but it is nested, so the top-level search passes over
  // it. The value 3 is found only on the nested B, hence the null that follows.
  EXPECT_EQ(tree->FindItem(2, nullptr, false), Second);
  EXPECT_EQ(tree->FindItem(3, nullptr, false), nullptr);
  EXPECT_EQ(tree->FindItem(2, First, true), A);
  // Starting at A keeps First, which also holds 1, out of reach.
  EXPECT_EQ(tree->FindItem(1, A, true), Deep);
  EXPECT_EQ(tree->FindItem(4, nullptr, true), Third);
  EXPECT_TRUE(tree->HasChildren(First) || tree->GetChildItem(First) != nullptr);
}

TEST_F(TreeViewTest, FindAndDeleteNeverDeletesTheFirstTopLevelItem) {
  TCountingTree* const tree = MakeTree();
  // Its data is 1, and so is a descendant's: the descendant goes.
  EXPECT_TRUE(tree->FindAndDelete(1));
  EXPECT_EQ(tree->GetFirstRoot(), First);
  EXPECT_EQ(tree->GetChildItem(A), nullptr);
  // First is now the only item left with 1, and it is exempt, so the call reports failure.
  EXPECT_FALSE(tree->FindAndDelete(1));
  EXPECT_EQ(tree->GetFirstRoot(), First);
  // Only descendants of the first top-level item are searched.
  EXPECT_FALSE(tree->FindAndDelete(4));
  EXPECT_TRUE(tree->FindAndDelete(3));
  EXPECT_EQ(tree->GetNextBrother(A), nullptr);
}

TEST_F(TreeViewTest, ASetStateImageAlreadyInPlaceWritesNothing) {
  TCountingTree* const tree = MakeTree();
  // Clears whatever building the tree has added to the counter.
  tree->Writes = 0;
  tree->SetStateImage(B, 2);
  EXPECT_EQ(tree->Writes, 1);
  // The image index sits in bits 12 to 15 of the state, so index 2 is compared as 0x2000.
  EXPECT_EQ(tree->GetItemState(B) & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2u));
  tree->SetStateImage(B, 2);
  EXPECT_EQ(tree->Writes, 1);
  // Bold shares the state word with the image index; switching it must leave that index alone.
  tree->SetState(B, TVIS_BOLD, true);
  EXPECT_NE(tree->GetItemState(B) & TVIS_BOLD, 0u);
  EXPECT_EQ(tree->GetItemState(B) & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2u));
  tree->SetState(B, TVIS_BOLD, false);
  EXPECT_EQ(tree->GetItemState(B) & TVIS_BOLD, 0u);
}

TEST_F(TreeViewTest, NamesAndPicturesReadBackAndADeletedItemHasNoName) {
  TCountingTree* const tree = MakeTree();
  EXPECT_STREQ(tree->GetItemName(B).c_str(), "b");
  tree->RenameItem(B, "bee");
  EXPECT_STREQ(tree->GetItemName(B).c_str(), "bee");
  tree->SetImageIndexes(B, 3, 4);
  int image = -1, selected = -1;
  EXPECT_TRUE(tree->GetItemImage(B, &image, &selected));
  EXPECT_EQ(image, 3);
  EXPECT_EQ(selected, 4);
  tree->Delete(B);
  // B is now a stale handle, and reading through it is expected to give an empty name and zero
  // data.
  EXPECT_STREQ(tree->GetItemName(B).c_str(), "");
  EXPECT_EQ(tree->GetItemData(B), 0);
  tree->DeleteAllChildren(First);
  EXPECT_EQ(tree->GetChildItem(First), nullptr);
  // A null item stands for the top level here, so this empties the whole tree.
  tree->DeleteAllChildren(nullptr);
  EXPECT_EQ(tree->GetFirstRoot(), nullptr);
}

TEST_F(TreeViewTest, TheItemUnderAPointIsFoundWithItsHitFlags) {
  TCountingTree* const tree = MakeTree();
  TRect rect;
  ASSERT_TRUE(tree->GetItemRect(Second, rect, false));
  unsigned long flags = 0;
  EXPECT_EQ(tree->GetItemAtPoint(TPoint(rect.left + 2, (rect.top + rect.bottom) / 2), &flags),
            Second);
  EXPECT_NE(flags & TVHT_ONITEMLABEL, 0u);
  // This point lies below the rows. The flags still hold the earlier hit, so zero shows that a
  // miss overwrites them.
  EXPECT_EQ(tree->GetItemAtPoint(TPoint(5, 190), &flags), nullptr);
  EXPECT_EQ(flags, 0u);
  tree->SelectItem(Second);
  EXPECT_EQ(tree->GetSelectedItem(), Second);
}

TEST_F(TreeViewTest, ACallFromAnotherThreadAnswersNothing) {
  TCountingTree* const tree = MakeTree();
  HTREEITEM fromThread = First;
  // The owning thread is blocked in join and handles no messages, so a call that sent one to the
  // window from here would never return. Joining also makes the captured result ready to read.
  std::thread([&] { fromThread = tree->GetFirstRoot(); }).join();
  EXPECT_EQ(fromThread, nullptr);
  EXPECT_EQ(tree->GetFirstRoot(), First);
}

} // namespace
