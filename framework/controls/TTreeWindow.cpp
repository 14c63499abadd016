/*
 * Wraps the tree view's messages in two layers: calls on the window that take an item handle, and
 * node objects that hold a handle, a copy of the item's record and a text buffer of their own. A
 * node either forwards its handle to the tree window or sends its record, whose mask decides which
 * fields travel and which count as already read. Setters change the record first and send it only
 * when asked, so several changes can share one message. A node keeps a plain pointer to its tree
 * window, which must outlive it, and does not notice when its item is deleted by other means.
 */
#include "framework/controls/TTreeWindow.h"

#include "framework/base/CallbackSeries.h"
#include "framework/base/TXUvelle.h"
#include "framework/controls/ControlsThreadState.h"
#include "framework/window/TCommCtrl.h"

#include <mbstring.h>

#include <algorithm>
#include <cstring>

namespace {

LPARAM Param(void const* record) {
  return reinterpret_cast<LPARAM>(record);
}

// Any value other than First and Sort means the end of the children, so a new enumerator would
// append until it gets a case here.
HTREEITEM InsertPosition(TTreeNode::THowToInsert how) {
  switch (how) {
  case TTreeNode::First:
    return TVI_FIRST;
  case TTreeNode::Sort:
    return TVI_SORT;
  default:
    return TVI_LAST;
  }
}

// The root stands for "no item" where the control wants one.
LPARAM ItemParam(HTREEITEM item) {
  return item == TVI_ROOT ? 0 : reinterpret_cast<LPARAM>(item);
}

// The size includes the terminator. Without a state, or with a size of 0 in it, the answer is 260.
int TextBufferSize() {
  TControlsThreadState* const data = GetControlsThreadState();
  return data && data->TreeNodeTextSize > 0 ? data->TreeNodeTextSize : 260;
}

// The caller frees the result with delete[]. Null text gives an empty string, so the result can be
// measured without a test.
char* CopyOf(char const* text) {
  std::size_t const length = text ? std::strlen(text) : 0;
  char* const copy = new char[length + 1];
  if (length) {
    std::memcpy(copy, text, length);
  }
  copy[length] = '\0';
  return copy;
}

struct TComparatorCall {
  TTwComparator const* Comparator;
  unsigned long Extra;
};

int CompareByComparator(LPARAM data1, LPARAM data2, LPARAM call) {
  auto const* const c = reinterpret_cast<TComparatorCall const*>(call);
  return c->Comparator->Compare(static_cast<unsigned long>(data1),
                                static_cast<unsigned long>(data2), c->Extra);
}

} // namespace

// --- The item record ---------------------------------------------------------

TTreeItem::TTreeItem() : TVITEMA{} {}

TTreeItem::TTreeItem(TVITEMA const& item) : TVITEMA(item) {}

TTreeItem::TTreeItem(char const* text, int length) : TVITEMA{} {
  SetText(text, length);
}

TTreeItem::TTreeItem(char const* text, int image, int selectedImage) : TVITEMA{} {
  SetText(text, -1);
  SetImageIndex(image);
  SetSelectedImageIndex(selectedImage);
}

// Only the pointer is stored, so the text must live until the record has been sent. With a
// negative length "abc" gives 3, the terminator not counted, and null gives 0.
void TTreeItem::SetText(char const* text, int length) {
  pszText = const_cast<char*>(text);
  mask |= TVIF_TEXT;
  cchTextMax = length >= 0 ? length : (text ? static_cast<int>(std::strlen(text)) : 0);
}

// Without a text the buffer stays untouched, so a caller that then expects an empty string must
// put it there first.
void TTreeItem::GetText(char* buffer, unsigned size) const {
  if ((mask & TVIF_TEXT) != 0 && pszText && buffer && size > 0) {
    lstrcpynA(buffer, pszText, static_cast<int>(size));
  }
}

void TTreeItem::SetHTreeItem(HTREEITEM item) {
  hItem = item;
  mask |= TVIF_HANDLE;
}

HTREEITEM TTreeItem::GetHTreeitem() const {
  return (mask & TVIF_HANDLE) != 0 ? hItem : nullptr;
}

void TTreeItem::SetItemData(unsigned long data) {
  lParam = static_cast<LPARAM>(data);
  mask |= TVIF_PARAM;
}

unsigned long TTreeItem::GetItemData() const {
  return (mask & TVIF_PARAM) != 0 ? static_cast<unsigned long>(lParam) : 0;
}

void TTreeItem::SetImageIndex(int image) {
  iImage = image;
  mask |= TVIF_IMAGE;
}

void TTreeItem::SetSelectedImageIndex(int image) {
  iSelectedImage = image;
  mask |= TVIF_SELECTEDIMAGE;
}

TTwComparator::~TTwComparator() = default;

int TTwComparator::Compare(unsigned long, unsigned long, unsigned long) const {
  return 0;
}

// --- The node ----------------------------------------------------------------

TTreeNode::TTreeNode(TTreeWindow& tree, char const* text) : Tree(&tree) {
  // Nothing is sent, because the node has no item yet: it is a template whose record InsertChild
  // or InsertItem can hand to the control.
  SetText(text, false);
}

TTreeNode::TTreeNode(TTreeWindow& tree, char const* text, int image, int selectedImage)
    : Tree(&tree) {
  SetText(text, false);
  SetImageIndex(image, false);
  SetSelectedImageIndex(selectedImage, false);
}

TTreeNode::TTreeNode(TTreeWindow& tree, TVITEMA const& item) : Item(item), Tree(&tree) {
  // The copied record still points at the caller's text. SetText replaces that pointer with the
  // node's own copy and sends the whole record to the item named in hItem.
  if ((item.mask & TVIF_TEXT) != 0) {
    SetText(item.pszText, true);
  }
}

TTreeNode::TTreeNode(TTreeWindow& tree, HTREEITEM item) : Tree(&tree) {
  Item.hItem = item;
  Item.mask = TVIF_HANDLE;
}

// A code that leads nowhere gives a node with a null handle, not an error, so a walk ends when the
// node converts to null.
TTreeNode::TTreeNode(TTreeNode const& node, UINT code) : Tree(node.Tree) {
  Item.hItem = Tree->GetNextItem(code, node.Item.hItem);
  Item.mask = TVIF_HANDLE;
}

TTreeNode::TTreeNode(TTreeNode const& other) : Tree(other.Tree) {
  CopyNode(other);
}

TTreeNode& TTreeNode::operator=(TTreeNode const& other) {
  if (this != &other) {
    CopyNode(other);
  }
  return *this;
}

TTreeNode::~TTreeNode() {
  FlushCache();
}

// Copying the record also copies the other node's text pointer. The text is duplicated and pszText
// turned to the duplicate, or this node would go on using a buffer that the other one frees.
void TTreeNode::CopyNode(TTreeNode const& other) {
  Tree = other.Tree;
  Item = other.Item;
  FlushCache();
  if (other.Cache) {
    Cache = CopyOf(other.Cache);
    Item.pszText = Cache;
  }
}

void TTreeNode::FlushCache() {
  delete[] Cache;
  Cache = nullptr;
}

TTreeNode TTreeNode::GetNextItem(UINT code) const {
  return TTreeNode(*this, code);
}

// Only fields flagged in the item's mask reach the new item. On the node from GetRoot the parent
// is TVI_ROOT, so the child becomes a top-level item.
TTreeNode TTreeNode::InsertChild(TTreeItem& item, THowToInsert how) const {
  TVINSERTSTRUCTA insert{};
  insert.hParent = Item.hItem;
  insert.hInsertAfter = InsertPosition(how);
  insert.item = item;
  return TTreeNode(*Tree, Tree->InsertItem(&insert));
}

// The record is taken as it stands, without the item's children. A node made from a bare handle
// has no text flag until its text is read or set, so its text would not be carried over.
TTreeNode TTreeNode::InsertChild(TTreeNode const& node, THowToInsert how) const {
  TTreeItem item = node.Item;
  return InsertChild(item, how);
}

// The new item lands directly behind this one. For a top-level item GetParent gives a null handle,
// which the control takes as the root.
TTreeNode TTreeNode::InsertItem(TTreeItem& item) const {
  TVINSERTSTRUCTA insert{};
  insert.hParent = GetParent().Item.hItem;
  insert.hInsertAfter = Item.hItem;
  insert.item = item;
  return TTreeNode(*Tree, Tree->InsertItem(&insert));
}

TTreeNode TTreeNode::InsertItem(TTreeNode const& node) const {
  TTreeItem item = node.Item;
  return InsertItem(item);
}

// The flag joins those already in the mask, so the message also rereads the fields flagged before.
// On failure it is taken out again, so the next getter asks the control instead of returning a
// value that never arrived.
bool TTreeNode::Read(UINT flag) {
  Item.mask |= flag | TVIF_HANDLE;
  if (Tree->SendMessage(TVM_GETITEMA, 0, Param(static_cast<TVITEMA*>(&Item))) == 0) {
    Item.mask &= ~flag;
    return false;
  }
  return true;
}

bool TTreeNode::GetState(unsigned& state, bool refresh) {
  if (refresh || (Item.mask & TVIF_STATE) == 0) {
    // The control gives back only the state bits named in this mask, so all are asked for.
    Item.stateMask = 0xFFFFFFFF;
    if (!Read(TVIF_STATE)) {
      return false;
    }
  }
  state = Item.state;
  return true;
}

bool TTreeNode::GetItemData(unsigned long& data, bool refresh) {
  if ((refresh || (Item.mask & TVIF_PARAM) == 0) && !Read(TVIF_PARAM)) {
    return false;
  }
  data = static_cast<unsigned long>(Item.lParam);
  return true;
}

// The count is really a yes-or-no value: an item with ten children reads as 1.
bool TTreeNode::GetHasChildren(int& count, bool refresh) {
  if ((refresh || (Item.mask & TVIF_CHILDREN) == 0) && !Read(TVIF_CHILDREN)) {
    return false;
  }
  count = Item.cChildren;
  return true;
}

// With send off the change waits in the record and the answer is true. A later SetItem sends it
// with everything else flagged in the mask, values read earlier included.
bool TTreeNode::Written(bool send) {
  return send ? SetItem() : true;
}

bool TTreeNode::SetImageIndex(int image, bool send) {
  Item.SetImageIndex(image);
  return Written(send);
}

bool TTreeNode::SetSelectedImageIndex(int image, bool send) {
  Item.SetSelectedImageIndex(image);
  return Written(send);
}

bool TTreeNode::SetItemData(unsigned long data, bool send) {
  Item.SetItemData(data);
  return Written(send);
}

// A nonzero count makes the control show an item as having children before any exist, which allows
// inserting them only on expansion.
bool TTreeNode::SetHasChildren(int count, bool send) {
  Item.cChildren = count;
  Item.mask |= TVIF_CHILDREN | TVIF_HANDLE;
  return Written(send);
}

// The copy is made before the old cache goes, because text may point into that cache, as when the
// result of GetText is passed back in. The limit counts the terminator, so "abc" gives a buffer
// and a limit of 4, and a later Read of all flagged fields stays inside the buffer.
bool TTreeNode::SetText(char const* text, bool send) {
  char* const copy = CopyOf(text);
  FlushCache();
  Cache = copy;
  Item.pszText = Cache;
  Item.cchTextMax = static_cast<int>(std::strlen(Cache)) + 1;
  Item.mask |= TVIF_TEXT;
  return Written(send);
}

// The result belongs to the node and lasts until the node rereads, replaces or drops its text.
// After a failed read an empty buffer remains, but Read has cleared TVIF_TEXT, so the next call
// asks the control again.
char* TTreeNode::GetText(bool refresh) {
  if (!refresh && Cache && (Item.mask & TVIF_TEXT) != 0) {
    return Cache;
  }
  int const size = TextBufferSize();
  FlushCache();
  Cache = new char[static_cast<std::size_t>(size)];
  Cache[0] = '\0';
  Item.pszText = Cache;
  Item.cchTextMax = size;
  if (!Read(TVIF_TEXT)) {
    return nullptr;
  }
  // The control may answer with a text of its own instead of the buffer.
  if (Item.pszText != Cache) {
    lstrcpynA(Cache, Item.pszText, size);
    Item.pszText = Cache;
  }
  return Cache;
}

// A shortened text still counts as success; on false the buffer has not been written.
bool TTreeNode::GetText(char* buffer, unsigned size, bool refresh) {
  char const* const text = GetText(refresh);
  if (text == nullptr || buffer == nullptr || size == 0) {
    return false;
  }
  // Cut on a character boundary of the multibyte text.
  auto const* const bytes = reinterpret_cast<unsigned char const*>(text);
  std::size_t length = std::strlen(text);
  if (length >= size) {
    length = size - 1;
    // With size 4 and two single-byte characters before a double-byte one, length starts at 3. The
    // walk reaches 1, then 2, and the next step would end at 4, so two bytes are copied.
    std::size_t whole = 0;
    while (whole < length) {
      std::size_t const step = _ismbblead(bytes[whole]) ? 2 : 1;
      if (whole + step > length) {
        break;
      }
      whole += step;
    }
    length = whole;
  }
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return true;
}

bool TTreeNode::SetItem() {
  return SetItem(&Item);
}

bool TTreeNode::GetItem() {
  return GetItem(&Item);
}

// The node's handle replaces the one in the passed record, so one record can be sent through
// several nodes in turn.
bool TTreeNode::SetItem(TTreeItem* item) const {
  item->SetHTreeItem(Item.hItem);
  return Tree->SendMessage(TVM_SETITEMA, 0, Param(static_cast<TVITEMA*>(item))) != 0;
}

bool TTreeNode::GetItem(TTreeItem* item) const {
  item->SetHTreeItem(Item.hItem);
  return Tree->SendMessage(TVM_GETITEMA, 0, Param(static_cast<TVITEMA*>(item))) != 0;
}

// The handle is dropped only after the control agreed. Copies of this node and nodes of items
// below it keep handles that are no longer valid.
bool TTreeNode::Delete() {
  if (!Tree->Delete(Item.hItem)) {
    return false;
  }
  Item.hItem = nullptr;
  Item.mask &= ~TVIF_HANDLE;
  return true;
}

HWND TTreeNode::EditLabel() {
  return Tree->EditLabel(Item.hItem);
}

HIMAGELIST TTreeNode::CreateDragImage() {
  return Tree->CreateDragImage(Item.hItem);
}

bool TTreeNode::EnsureVisible() {
  return Tree->EnsureVisible(Item.hItem);
}

bool TTreeNode::ExpandItem(UINT code) {
  return Tree->ExpandItem(code, Item.hItem);
}

bool TTreeNode::SelectItem(UINT code) {
  return Tree->SelectItem(code, Item.hItem);
}

// The message expects the item's handle in the first bytes of the rectangle and overwrites it with
// coordinates. On false, as for an item under a collapsed parent, the rectangle holds no usable
// coordinates.
bool TTreeNode::GetItemRect(TRect& rect, bool textOnly) const {
  *reinterpret_cast<HTREEITEM*>(&rect) = Item.hItem;
  return Tree->SendMessage(TVM_GETITEMRECT, textOnly, Param(&rect)) != 0;
}

bool TTreeNode::SortChildren(bool recursive) {
  return Tree->SortChildren(Item.hItem, recursive);
}

bool TTreeNode::SortChildren(TTwComparator const& comparator, bool recursive, unsigned long extra) {
  // The record can live on the stack because the control finishes sorting before the message
  // returns.
  TComparatorCall call{&comparator, extra};
  return Tree->SortChildren(CompareByComparator, Item.hItem, recursive, Param(&call));
}

// --- The tree window -----------------------------------------------------------

TTreeWindow::TTreeWindow(TWindow* parent, int id, int x, int y, int w, int h, std::uint32_t style,
                         TModule* module)
    : TListBox(parent, id, x, y, w, h, module) {
  if (!TCommCtrl::IsAvailable()) {
    TXCommCtrl::Raise();
  }
  // Assigned, not added: this drops the style left by the list box constructor, whose bits would
  // mean something else to a tree view.
  Attr.Style = style | WS_CHILD | WS_VISIBLE;
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
  DisableTransfer();
}

TTreeWindow::TTreeWindow(TWindow* parent, int resourceId, TModule* module)
    : TListBox(parent, resourceId, module) {
  if (!TCommCtrl::IsAvailable()) {
    TXCommCtrl::Raise();
  }
  DisableTransfer();
}

TTreeWindow::~TTreeWindow() = default;

unsigned TTreeWindow::Transfer(void*, TTransferDirection) {
  return 0;
}

void TTreeWindow::SetStyle(std::uint32_t style) {
  TWindow::SetStyle(style | WS_CHILD | WS_VISIBLE);
}

// One matching bit is enough: asking for TVS_HASLINES | TVS_HASBUTTONS succeeds with lines alone.
bool TTreeWindow::HasStyle(std::uint32_t bits) const {
  return (GetStyle() & bits) != 0;
}

int TTreeWindow::GetItemCount() {
  return static_cast<int>(SendMessage(TVM_GETCOUNT));
}

int TTreeWindow::GetVisibleCount() {
  return static_cast<int>(SendMessage(TVM_GETVISIBLECOUNT));
}

unsigned TTreeWindow::GetIndent() {
  return static_cast<unsigned>(SendMessage(TVM_GETINDENT));
}

void TTreeWindow::SetIndent(unsigned indent) {
  SendMessage(TVM_SETINDENT, indent);
}

// Returns the list set before. The tree view does not destroy its image lists, so both stay the
// caller's to free.
HIMAGELIST TTreeWindow::SetImageList(TImageListType type, HIMAGELIST list) {
  return reinterpret_cast<HIMAGELIST>(
      SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(type), reinterpret_cast<LPARAM>(list)));
}

HIMAGELIST TTreeWindow::GetImageList(TImageListType type) {
  return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(type)));
}

HIMAGELIST TTreeWindow::CreateDragImage(HTREEITEM item) {
  return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_CREATEDRAGIMAGE, 0, ItemParam(item)));
}

HWND TTreeWindow::GetEditControl() {
  return reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL));
}

HWND TTreeWindow::EditLabel(HTREEITEM item) {
  return reinterpret_cast<HWND>(SendMessage(TVM_EDITLABELA, 0, ItemParam(item)));
}

HTREEITEM TTreeWindow::GetNextItem(UINT code, HTREEITEM item) {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, ItemParam(item)));
}

// The handle bypasses ItemParam because TVI_ROOT has its own meaning here: remove every item. The
// control reads null the same way, so null is not "no item". Deleting an item takes its children
// along.
bool TTreeWindow::Delete(HTREEITEM item) {
  return SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)) != 0;
}

bool TTreeWindow::DeleteAllItems() {
  return Delete(TVI_ROOT);
}

bool TTreeWindow::EnsureVisible(HTREEITEM item) {
  return SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)) != 0;
}

bool TTreeWindow::ExpandItem(UINT code, HTREEITEM item) {
  return SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)) != 0;
}

// ItemParam turns the root into null, which clears the selection or the drop highlight, depending
// on the code.
bool TTreeWindow::SelectItem(UINT code, HTREEITEM item) {
  return SendMessage(TVM_SELECTITEM, code, ItemParam(item)) != 0;
}

HTREEITEM TTreeWindow::InsertItem(TVINSERTSTRUCTA* insert) {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, Param(insert)));
}

HTREEITEM TTreeWindow::HitTest(TVHITTESTINFO* info) {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, Param(info)));
}

bool TTreeWindow::SortChildren(HTREEITEM item, bool recursive) {
  return SendMessage(TVM_SORTCHILDREN, recursive, reinterpret_cast<LPARAM>(item)) != 0;
}

bool TTreeWindow::SortChildren(TItemCompare compare, HTREEITEM item, bool recursive, LPARAM data) {
  // The control is given the guard's compare function, and the caller's compare and data travel
  // inside guarded, which must therefore live until the message returns.
  TGuardedSort guarded(compare, data);
  TVSORTCB sort{item, &TGuardedSort::Compare, guarded.Param()};
  // The wrapper rethrows the comparison's failure once the sort is back.
  return UvelleSendMessage(GetHandle(), TVM_SORTCHILDRENCB, recursive, Param(&sort)) != 0;
}

TTreeNode TTreeWindow::GetRoot() {
  return TTreeNode(*this, TVI_ROOT);
}

// The control ignores the start item for this code, so the root only supplies the tree. With
// nothing selected the node's handle is null.
TTreeNode TTreeWindow::GetSelection() {
  return GetRoot().GetNextItem(TVGN_CARET);
}

TTreeNode TTreeWindow::GetDropHilite() {
  return GetRoot().GetNextItem(TVGN_DROPHILITE);
}

TTreeNode TTreeWindow::GetFirstVisible() {
  return GetRoot().GetNextItem(TVGN_FIRSTVISIBLE);
}
