/*
 * Drives the tree window through its node and item objects: inserting and navigating, cached text
 * and data, copying, dialog transfer, and construction without the common controls. Nodes are
 * compared by their item handles, since several node objects can refer to one item. A subclass
 * counts the item reads reaching the window, which is how the tests tell a cached answer from a
 * fresh one.
 */
#include "framework/base/TXUvelle.h"
#include "framework/controls/TTreeWindow.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/window/TCommCtrl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace UvelleTest;

// A tree window that counts the item reads that reach its window.
class TCountingTreeWindow : public TTreeWindow {
public:
  using TTreeWindow::TTreeWindow;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    Reads += msg == TVM_GETITEMA ? 1 : 0;
    return TTreeWindow::WindowProc(msg, wParam, lParam);
  }
  int Reads = 0;
};

class TreeWindowTest : public THostTest {
protected:
  // The missing-controls switch is static and would carry over into later tests. The framework
  // runs this even after a failed assertion, so the switch is put back either way.
  void TearDown() override {
    TCommCtrl::SetMissing(false);
    THostTest::TearDown();
  }
  TCountingTreeWindow* MakeTree() {
    auto* const tree =
        new TCountingTreeWindow(&Host, 961, 10, 10, 200, 200, TVS_HASLINES | TVS_HASBUTTONS);
    EXPECT_TRUE(tree->Create());
    return tree;
  }
};

TEST_F(TreeWindowTest, NodesInsertAndNavigate) {
  TCountingTreeWindow* const tree = MakeTree();
  EXPECT_TRUE(tree->HasStyle(TVS_HASLINES));
  TTreeItem parentItem("parent");
  TTreeNode const parent = tree->GetRoot().AddChild(parentItem);
  TTreeItem childItem("child", 1, 2);
  TTreeNode const child = parent.AddChild(childItem);
  TTreeItem siblingItem("sibling");
  TTreeNode const sibling = child.AddSibling(siblingItem);
  EXPECT_EQ(tree->GetItemCount(), 3);
  // The root node has no item of its own to compare; its first child is the first top-level item.
  EXPECT_EQ(static_cast<HTREEITEM>(tree->GetRoot().GetChild()), static_cast<HTREEITEM>(parent));
  EXPECT_EQ(static_cast<HTREEITEM>(child.GetNextSibling()), static_cast<HTREEITEM>(sibling));
  EXPECT_EQ(static_cast<HTREEITEM>(sibling.GetParent()), static_cast<HTREEITEM>(parent));
  EXPECT_EQ(static_cast<HTREEITEM>(sibling.GetPrevSibling()), static_cast<HTREEITEM>(child));
  TTreeNode node(sibling);
  EXPECT_STREQ(node.GetText(), "sibling");
  EXPECT_TRUE(node.Delete());
  // Deleting clears the handle in the node it was called on.
  EXPECT_EQ(node.GetHTreeItem(), nullptr);
  EXPECT_EQ(tree->GetItemCount(), 2);
}

TEST_F(TreeWindowTest, TheCachedTextIsReadOnceUnlessRefreshed) {
  TCountingTreeWindow* const tree = MakeTree();
  TTreeItem item("cached");
  TTreeNode const inserted = tree->GetRoot().AddChild(item);
  // A node built from a bare handle starts without the text, so the first unrefreshed call has to
  // read it and the second does not.
  TTreeNode node(*tree, static_cast<HTREEITEM>(inserted));
  tree->Reads = 0;
  EXPECT_STREQ(node.GetText(false), "cached");
  EXPECT_STREQ(node.GetText(false), "cached");
  EXPECT_EQ(tree->Reads, 1);
  EXPECT_STREQ(node.GetText(true), "cached");
  EXPECT_EQ(tree->Reads, 2);
  // Room for three characters and the terminator: "cached" is cut to "cac" and the call still
  // succeeds.
  char buffer[4];
  EXPECT_TRUE(node.GetText(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "cac");
}

TEST_F(TreeWindowTest, ALongerTextGetsRoomAndACopyKeepsItsOwn) {
  TCountingTreeWindow* const tree = MakeTree();
  TTreeItem item("x");
  TTreeNode node = tree->GetRoot().AddChild(item);
  ASSERT_STREQ(node.GetText(true), "x");
  // The node has already cached a one-character text, so the refresh below must cope with a result
  // that no longer fits that length.
  EXPECT_TRUE(node.SetText("a much longer text than before"));
  EXPECT_STREQ(node.GetText(true), "a much longer text than before");
  auto original = std::make_unique<TTreeNode>(node);
  TTreeNode copy(*original);
  // The source is destroyed before the copy is read; a text buffer shared between them would be
  // dangling by now.
  original.reset();
  EXPECT_STREQ(copy.GetText(false), "a much longer text than before");
  TTreeNode assigned(*tree, "other");
  assigned = copy;
  EXPECT_STREQ(assigned.GetText(false), "a much longer text than before");
}

TEST_F(TreeWindowTest, CachedFieldsAndRecordsFollowTheirMasks) {
  TCountingTreeWindow* const tree = MakeTree();
  TTreeItem item("data");
  TTreeNode node = tree->GetRoot().AddChild(item);
  // The top bit is set, so a value that was sign-extended or cut short on its way through the item
  // would not compare equal.
  EXPECT_TRUE(node.SetItemData(0xF0000001ul));
  unsigned long data = 0;
  EXPECT_TRUE(node.GetItemData(data, true));
  EXPECT_EQ(data, 0xF0000001ul);
  tree->Reads = 0;
  EXPECT_TRUE(node.GetItemData(data, false));
  EXPECT_EQ(tree->Reads, 0);
  // A second node on the same item keeps its handle when the first one deletes the item. Its
  // refresh then fails, and the data bit must be absent from its mask.
  TTreeNode gone(*tree, static_cast<HTREEITEM>(node));
  node.Delete();
  EXPECT_FALSE(gone.GetItemData(data, true));
  EXPECT_EQ(gone.GetMask() & TVIF_PARAM, 0u);

  TTreeItem record;
  // Writing the field directly does not mark it as valid, so the getter still answers 0; the
  // setter makes the same 42 readable.
  record.lParam = 42;
  EXPECT_EQ(record.GetItemData(), 0ul);
  record.SetItemData(42);
  EXPECT_EQ(record.GetItemData(), 42ul);
  EXPECT_EQ(record.GetHTreeitem(), nullptr);
}

TEST_F(TreeWindowTest, ATreeWindowTakesNoPartInDialogTransfer) {
  TCountingTreeWindow* const tree = MakeTree();
  TTreeItem item("kept");
  tree->GetRoot().AddChild(item);
  EXPECT_FALSE(tree->IsFlagSet(TWindow::FlagTransfer));
  TListBoxData data;
  // One selected string gives both directions something to disturb. Afterwards the list must still
  // hold it, and the tree its single item.
  data.AddString("stale", true);
  EXPECT_EQ(tree->Transfer(&data, tdGetData), 0u);
  EXPECT_EQ(tree->Transfer(&data, tdSetData), 0u);
  EXPECT_EQ(data.GetStrings().GetItemsInContainer(), 1u);
  EXPECT_EQ(data.GetSelCount(), 1);
  EXPECT_EQ(tree->GetItemCount(), 1);
  TTreeWindow bound(&Host, 962);
  EXPECT_FALSE(bound.IsFlagSet(TWindow::FlagTransfer));
}

TEST_F(TreeWindowTest, ATreeWindowNeedsTheCommonControls) {
  // Must come before the constructors, because they are what throws; no window is ever created
  // here.
  TCommCtrl::SetMissing(true);
  EXPECT_THROW(TTreeWindow(&Host, 963, 0, 0, 10, 10, 0), TXCommCtrl);
  EXPECT_THROW(TTreeWindow(&Host, 964), TXCommCtrl);
}

} // namespace
