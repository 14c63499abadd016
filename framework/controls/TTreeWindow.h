// A second wrapper of the system tree view in the object style of the list
// window: TTreeWindow answers for the control as a whole, TTreeNode is a
// light handle of one item that knows its tree window and caches its text,
// TTreeItem is the system's item record whose setters also set the mask
// flags. Messages go straight to the window handle. A tree window takes no
// part in dialog transfer: the list box's transfer would send list messages
// to a tree view.
#ifndef FRAMEWORK_CONTROLS_TTREEWINDOW_H
#define FRAMEWORK_CONTROLS_TTREEWINDOW_H

#include "framework/base/CallbackSeries.h"
#include "framework/controls/TListBox.h"

#include <commctrl.h>

class TTreeWindow;

// Exactly the system's item record; the text pointer is borrowed.
class UVELLE_API TTreeItem : public TVITEMA {
public:
  TTreeItem();
  TTreeItem(TVITEMA const& item);
  TTreeItem(char const* text, int length = 0);
  TTreeItem(char const* text, int image, int selectedImage);

  // A negative length takes the text's own.
  void SetText(char const* text, int length = -1);
  // At most size bytes, when the record has a text.
  void GetText(char* buffer, unsigned size) const;
  void SetHTreeItem(HTREEITEM item);
  // Null unless the record names its item.
  HTREEITEM GetHTreeitem() const;
  void SetItemData(unsigned long data);
  // 0 unless the record holds data.
  unsigned long GetItemData() const;
  void SetImageIndex(int image);
  void SetSelectedImageIndex(int image);
};

static_assert(sizeof(TTreeItem) == sizeof(TVITEMA), "a tree item is the system's record");

// A comparison of two items' data for sorting children; 0 here.
class UVELLE_API TTwComparator {
public:
  virtual ~TTwComparator();
  virtual int Compare(unsigned long data1, unsigned long data2, unsigned long extra) const;
};

class UVELLE_API TTreeNode {
public:
  enum THowToInsert { First, Last, Sort };

  TTreeNode(TTreeWindow& tree, char const* text);
  TTreeNode(TTreeWindow& tree, char const* text, int image, int selectedImage);
  // With a text in the record, the text is cached and the item written.
  TTreeNode(TTreeWindow& tree, TVITEMA const& item);
  TTreeNode(TTreeWindow& tree, HTREEITEM item);
  // The node the control gives for the node and code.
  TTreeNode(TTreeNode const& node, UINT code);
  TTreeNode(TTreeNode const& other);
  TTreeNode& operator=(TTreeNode const& other);
  ~TTreeNode();

  operator HTREEITEM() const { return Item.hItem; }

  void CopyNode(TTreeNode const& other);

  TTreeNode GetNextItem(UINT code) const;
  TTreeNode GetParent() const { return GetNextItem(TVGN_PARENT); }
  TTreeNode GetChild() const { return GetNextItem(TVGN_CHILD); }
  TTreeNode GetNextSibling() const { return GetNextItem(TVGN_NEXT); }
  TTreeNode GetPrevSibling() const { return GetNextItem(TVGN_PREVIOUS); }
  TTreeNode GetNextVisible() const { return GetNextItem(TVGN_NEXTVISIBLE); }
  TTreeNode GetPrevVisible() const { return GetNextItem(TVGN_PREVIOUSVISIBLE); }

  TTreeNode InsertChild(TTreeItem& item, THowToInsert how) const;
  TTreeNode InsertChild(TTreeNode const& node, THowToInsert how) const;
  TTreeNode AddChild(TTreeItem& item) const { return InsertChild(item, Last); }
  TTreeNode AddChild(TTreeNode const& node) const { return InsertChild(node, Last); }
  TTreeNode InsertItem(TTreeItem& item) const;
  TTreeNode InsertItem(TTreeNode const& node) const;
  TTreeNode AddSibling(TTreeItem& item) const { return InsertItem(item); }
  TTreeNode AddSibling(TTreeNode const& node) const { return InsertItem(node); }

  bool GetState(unsigned& state, bool refresh = true);
  bool GetItemData(unsigned long& data, bool refresh = true);
  bool GetHasChildren(int& count, bool refresh = true);

  bool SetImageIndex(int image, bool send = true);
  bool SetSelectedImageIndex(int image, bool send = true);
  bool SetItemData(unsigned long data, bool send = true);
  bool SetHasChildren(int count, bool send = true);
  bool SetText(char const* text, bool send = true);
  // The cached text without a message unless refresh or no text is cached;
  // null when the control refuses the read.
  char* GetText(bool refresh = false);
  bool GetText(char* buffer, unsigned size, bool refresh = false);

  bool SetItem();
  bool GetItem();
  bool SetItem(TTreeItem* item) const;
  bool GetItem(TTreeItem* item) const;
  bool Delete();
  HWND EditLabel();
  HIMAGELIST CreateDragImage();
  bool EnsureVisible();
  bool ExpandItem(UINT code);
  bool SelectItem(UINT code);
  bool GetItemRect(TRect& rect, bool textOnly = true) const;
  bool SortChildren(bool recursive = false);
  bool SortChildren(TTwComparator const& comparator, bool recursive = false,
                    unsigned long extra = 0);

  void SetMask(UINT mask) { Item.mask = mask; }
  UINT GetMask() const { return Item.mask; }
  void SetStateMask(UINT mask) { Item.stateMask = mask; }
  UINT GetStateMask() const { return Item.stateMask; }
  void SetHTreeItem(HTREEITEM item) { Item.SetHTreeItem(item); }
  HTREEITEM GetHTreeItem() const { return Item.hItem; }
  void FlushCache();

private:
  bool Read(UINT flag);
  bool Written(bool send);

  TTreeItem Item;
  TTreeWindow* Tree;
  char* Cache = nullptr;
};

class UVELLE_API TTreeWindow : public TListBox {
public:
  enum TImageListType { Normal = TVSIL_NORMAL, State = TVSIL_STATE };

  TTreeWindow(TWindow* parent, int id, int x, int y, int w, int h, std::uint32_t style,
              TModule* module = nullptr);
  TTreeWindow(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~TTreeWindow() override;

  char const* GetClassName() override { return WC_TREEVIEWA; }
  // Moves nothing and answers 0: a tree view holds no list box content.
  unsigned Transfer(void* buffer, TTransferDirection direction) override;

  void SetStyle(std::uint32_t style);
  bool HasStyle(std::uint32_t bits) const;

  int GetItemCount();
  int GetVisibleCount();
  unsigned GetIndent();
  void SetIndent(unsigned indent);
  HIMAGELIST SetImageList(TImageListType type, HIMAGELIST list);
  HIMAGELIST GetImageList(TImageListType type);
  HIMAGELIST CreateDragImage(HTREEITEM item);
  HWND GetEditControl();
  HWND EditLabel(HTREEITEM item);
  HTREEITEM GetNextItem(UINT code, HTREEITEM item);
  bool Delete(HTREEITEM item);
  bool DeleteAllItems();
  bool EnsureVisible(HTREEITEM item);
  bool ExpandItem(UINT code, HTREEITEM item);
  bool SelectItem(UINT code, HTREEITEM item);
  HTREEITEM InsertItem(TVINSERTSTRUCTA* insert);
  HTREEITEM HitTest(TVHITTESTINFO* info);
  bool SortChildren(HTREEITEM item, bool recursive);
  // compare(data of the first item, data of the second, data) runs under the
  // framework's guard: its first failure ends the comparisons and leaves here.
  bool SortChildren(TItemCompare compare, HTREEITEM item, bool recursive, LPARAM data);
  void Update() {}

  TTreeNode GetRoot();
  TTreeNode GetSelection();
  TTreeNode GetDropHilite();
  TTreeNode GetFirstVisible();
};

#endif
