/*
 * Drives a tree view by item handle, filling the system's records, sending them as messages and
 * turning the answers into plain values. Reads and writes of an item meet in GetItem and SetItem,
 * where the record's mask names the fields that count, and the walking methods meet in Next. No
 * copy of an item is kept here, so a query asks the control anew. Searching, clearing children and
 * preparing a drag picture are built from these calls.
 */
#include "framework/controls/TreeView.h"

#include "framework/graphics/TImageList.h"
#include "framework/window/TDragImageListAction.h"
#include "framework/window/TMouseAction.h"

#include <cstring>
#include <memory>

namespace {

// TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_TRACKSELECT.
constexpr std::uint32_t kTreeViewStyle = 0x207;

LPARAM Param(void const* record) {
  return reinterpret_cast<LPARAM>(record);
}

} // namespace

TreeView::TreeView(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
  // Only a control created in code gets these bits; one from a dialog template keeps the style
  // given there.
  Attr.Style |= kTreeViewStyle;
  SetFlag(FlagFocusOnClick);
}

TreeView::TreeView(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {
  SetFlag(FlagFocusOnClick);
}

TreeView::~TreeView() = default;

HTREEITEM TreeView::Insert(TVINSERTSTRUCTA const& insert) {
  return reinterpret_cast<HTREEITEM>(Message(TVM_INSERTITEMA, 0, Param(&insert)));
}

HTREEITEM TreeView::Insert(UINT mask, char const* text, int image, int selectedImage, UINT state,
                           UINT stateMask, LPARAM data, HTREEITEM parent, HTREEITEM after) {
  // All fields are filled, but the control uses only those named in mask, which is why the shorter
  // overloads can pass 0 for the rest.
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = mask;
  insert.item.pszText = const_cast<char*>(text);
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  insert.item.state = state;
  insert.item.stateMask = stateMask;
  insert.item.lParam = data;
  return Insert(insert);
}

HTREEITEM TreeView::Insert(char const* text, HTREEITEM parent, HTREEITEM after) {
  return Insert(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM TreeView::Insert(char const* text, int image, int selectedImage, HTREEITEM parent,
                           HTREEITEM after) {
  return Insert(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0,
                parent, after);
}

bool TreeView::SetItem(HTREEITEM item, UINT mask, char const* text, int image, int selectedImage,
                       UINT state, UINT stateMask, LPARAM data) {
  TVITEMA record{};
  record.hItem = item;
  record.mask = mask;
  record.pszText = const_cast<char*>(text);
  record.iImage = image;
  record.iSelectedImage = selectedImage;
  record.state = state;
  record.stateMask = stateMask;
  record.lParam = data;
  return SetItem(record);
}

bool TreeView::SetItem(TVITEMA& item) {
  return Message(TVM_SETITEMA, 0, Param(&item)) != 0;
}

bool TreeView::GetItem(TVITEMA& item) {
  return Message(TVM_GETITEMA, 0, Param(&item)) != 0;
}

bool TreeView::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  TVITEMA record{};
  record.hItem = item;
  record.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  record.iImage = image;
  record.iSelectedImage = selectedImage;
  return SetItem(record);
}

void TreeView::SetImageIndexes(HTREEITEM item, int image, int selectedImage) {
  TVITEMA record{};
  record.hItem = item;
  record.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  record.iImage = image;
  record.iSelectedImage = selectedImage;
  SetItem(record);
}

void TreeView::SetItemData(HTREEITEM item, LPARAM data) {
  TVITEMA record{};
  record.hItem = item;
  record.mask = TVIF_HANDLE | TVIF_PARAM;
  record.lParam = data;
  SetItem(record);
}

// A failed read also gives 0, so it cannot be told from a stored 0.
LPARAM TreeView::GetItemData(HTREEITEM item) {
  TVITEMA record{};
  record.hItem = item;
  record.mask = TVIF_HANDLE | TVIF_PARAM;
  return GetItem(record) ? record.lParam : 0;
}

void TreeView::RenameItem(HTREEITEM item, char const* text) {
  TVITEMA record{};
  record.hItem = item;
  record.mask = TVIF_HANDLE | TVIF_TEXT;
  record.pszText = const_cast<char*>(text);
  // The text must not be null, since its length is taken here.
  record.cchTextMax = static_cast<int>(std::strlen(text));
  SetItem(record);
}

TString<char> TreeView::GetItemName(HTREEITEM item) {
  char buffer[1000] = {};
  TVITEMA record{};
  record.hItem = item;
  record.mask = TVIF_HANDLE | TVIF_TEXT;
  record.pszText = buffer;
  // One byte less than the zeroed buffer, so a terminator remains in any case; longer names are
  // cut. The result is built from record.pszText because the control may redirect that pointer to
  // a text of its own.
  record.cchTextMax = 999;
  if (item == nullptr || !GetItem(record)) {
    return TString<char>();
  }
  return TString<char>(record.pszText);
}

UINT TreeView::GetItemState(HTREEITEM item) {
  TVITEMA record{};
  record.hItem = item;
  record.mask = TVIF_HANDLE | TVIF_STATE;
  record.stateMask = 0xFFFFFFFF;
  return GetItem(record) ? record.state : 0;
}

// The state mask limits the write to the given bits. With a current state of 0x22, setting 0x10
// sends 0x32 under mask 0x10, so only that bit changes.
void TreeView::SetState(HTREEITEM item, UINT bits, bool set) {
  UINT const current = GetItemState(item);
  TVITEMA record{};
  record.hItem = item;
  record.mask = TVIF_HANDLE | TVIF_STATE;
  record.stateMask = bits;
  record.state = set ? (current | bits) : (current & ~bits);
  SetItem(record);
}

void TreeView::SetStateImage(HTREEITEM item, int index) {
  TVITEMA record{};
  record.hItem = item;
  record.mask = TVIF_HANDLE | TVIF_STATE;
  record.stateMask = TVIS_STATEIMAGEMASK;
  GetItem(record);
  // The image index sits in bits 12 to 15 of the state: index 2 becomes 0x2000, and 0 removes the
  // state image. If the item shows that image already, nothing is written.
  UINT const wanted = INDEXTOSTATEIMAGEMASK(static_cast<UINT>(index));
  if ((record.state & TVIS_STATEIMAGEMASK) == wanted) {
    return;
  }
  record.state = wanted;
  record.stateMask = TVIS_STATEIMAGEMASK;
  SetItem(record);
}

// Either pointer may be null when that index is not wanted. On false neither target is written.
bool TreeView::GetItemImage(HTREEITEM item, int* image, int* selectedImage) {
  TVITEMA record{};
  record.hItem = item;
  record.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  if (!GetItem(record)) {
    return false;
  }
  if (image) {
    *image = record.iImage;
  }
  if (selectedImage) {
    *selectedImage = record.iSelectedImage;
  }
  return true;
}

// This reads the item's children flag, which can be set before any child is inserted, so true does
// not promise that GetChildItem finds one.
bool TreeView::HasChildren(HTREEITEM item) {
  TVITEMA record{};
  record.hItem = item;
  record.mask = TVIF_HANDLE | TVIF_CHILDREN;
  return GetItem(record) && record.cChildren != 0;
}

void TreeView::Delete(HTREEITEM item) {
  Message(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
}

void TreeView::DeleteAll() {
  Delete(TVI_ROOT);
}

void TreeView::DeleteAllChildren(HTREEITEM item) {
  if (item == nullptr) {
    DeleteAll();
    return;
  }
  // The first child is fetched afresh each time, because a deleted item's handle cannot be used to
  // step to its sibling.
  while (HTREEITEM const child = GetChildItem(item)) {
    Delete(child);
  }
}

bool TreeView::Expand(HTREEITEM item, UINT code) {
  return Message(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)) != 0;
}

HTREEITEM TreeView::GetNextItem(HTREEITEM item, UINT code) {
  return Next(item, code);
}

HTREEITEM TreeView::GetFirstRoot() {
  return Next(nullptr, TVGN_ROOT);
}

HTREEITEM TreeView::GetSelectedItem() {
  return Next(nullptr, TVGN_CARET);
}

HTREEITEM TreeView::GetParentItem(HTREEITEM item) {
  return Next(item, TVGN_PARENT);
}

HTREEITEM TreeView::GetChildItem(HTREEITEM item) {
  return Next(item, TVGN_CHILD);
}

HTREEITEM TreeView::GetNextBrother(HTREEITEM item) {
  return Next(item, TVGN_NEXT);
}

// Null stands for the level above the top items, so FindItem can start there with a null parent.
HTREEITEM TreeView::GetFirstChild(HTREEITEM item) {
  return item ? Next(item, TVGN_CHILD) : Next(nullptr, TVGN_ROOT);
}

void TreeView::SelectItem(HTREEITEM item, UINT code) {
  Message(TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item));
}

// Null removes the highlight.
void TreeView::SetDropHighlight(HTREEITEM item) {
  SelectItem(item, TVGN_DROPHILITE);
}

void TreeView::EnsureVisible(HTREEITEM item) {
  Message(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
}

HWND TreeView::EditItemName(HTREEITEM item) {
  return reinterpret_cast<HWND>(Message(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item)));
}

HWND TreeView::GetEditControl() {
  return reinterpret_cast<HWND>(Message(TVM_GETEDITCONTROL));
}

// The handle goes in through the rectangle's first bytes, as the message demands. Its flag asks
// for the text part only, the opposite of wholeRow, hence the swap.
bool TreeView::GetItemRect(HTREEITEM item, TRect& rect, bool wholeRow) {
  *reinterpret_cast<HTREEITEM*>(&rect) = item;
  return Message(TVM_GETITEMRECT, wholeRow ? FALSE : TRUE, Param(&rect)) != 0;
}

// The point is in client coordinates. Flags are 0 when no item is hit; otherwise they tell which
// part was, since a hit beside the text can also name the item.
HTREEITEM TreeView::GetItemAtPoint(TPoint const& point, unsigned long* flags) {
  TVHITTESTINFO info{};
  info.pt = point;
  auto const item = reinterpret_cast<HTREEITEM>(Message(TVM_HITTEST, 0, Param(&info)));
  if (flags) {
    *flags = item ? info.flags : 0;
  }
  return item;
}

// The control only refers to the list and does not destroy it, so the list must live for as long
// as it is set here.
void TreeView::SetImageList(TImageList& list, int type) {
  Message(TVM_SETIMAGELIST, static_cast<WPARAM>(type),
          reinterpret_cast<LPARAM>(static_cast<HIMAGELIST>(list)));
}

// Detaches both lists without destroying them.
void TreeView::ClearImageList() {
  Message(TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
  Message(TVM_SETIMAGELIST, TVSIL_STATE, 0);
}

// Sorts the direct children of parent once, before returning; compare is not kept for items
// inserted later. It receives the data values of two items, not their handles.
void TreeView::SetSortCallback(HTREEITEM parent, TItemCompare compare, LPARAM data) {
  TGuardedSort guarded(compare, data);
  TVSORTCB sort{parent, &TGuardedSort::Compare, guarded.Param()};
  TKeptDuringCall call;
  Message(TVM_SORTCHILDRENCB, 0, Param(&sort));
  // A failure kept from the comparison is raised only now, after the control has returned, so it
  // does not unwind through the control's own code.
  call.RethrowFirst();
}

HIMAGELIST TreeView::CreateDragImage(HTREEITEM item) {
  return reinterpret_cast<HIMAGELIST>(
      Message(TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(item)));
}

// Goes depth first: an item is tested, then everything below it, then its next sibling, and the
// first match wins. Since GetItemData gives 0 for a failed read, a search for 0 can also stop at
// such an item.
HTREEITEM TreeView::FindItem(LPARAM data, HTREEITEM parent, bool recursive) {
  for (HTREEITEM item = GetFirstChild(parent); item; item = GetNextBrother(item)) {
    if (GetItemData(item) == data) {
      return item;
    }
    if (recursive && GetChildItem(item)) {
      if (HTREEITEM const found = FindItem(data, item, true)) {
        return found;
      }
    }
  }
  return nullptr;
}

bool TreeView::FindAndDelete(LPARAM data) {
  HTREEITEM const first = GetFirstRoot();
  if (first == nullptr) {
    return false;
  }
  HTREEITEM const found = FindItem(data, first, true);
  if (found == nullptr) {
    return false;
  }
  // The control deletes everything below the found item with it.
  Delete(found);
  return true;
}

void TreeView::InitDragSprite(TMouseAction& action, HTREEITEM item, TPoint const& point) {
  // Without a drag image the action is left as it was and gets no sub-action.
  HIMAGELIST const image = CreateDragImage(item);
  if (image == nullptr) {
    return;
  }
  auto list = std::make_unique<TImageList>(image);
  TRect text;
  GetItemRect(item, text, false);
  // The hot spot is the pointer's offset inside the text rectangle: a point at (50, 30) with the
  // text at (40, 24) gives (10, 6).
  list->BeginDrag(0, TPoint(point.x - text.left, point.y - text.top));
  TPoint screen = point;
  // DragEnter is given the desktop window here, so the client point has to become a screen point
  // first.
  ClientToScreen(screen);
  TImageList::DragEnter(GetDesktopWindow(), screen);
  // Until this line the unique_ptr frees the list if a step above throws; release then hands it to
  // the drag action.
  action.SetSubAction(new TDragImageListAction(list.release()));
}
