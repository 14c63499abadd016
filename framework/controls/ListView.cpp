/*
 * Turns the system list view's messages into typed calls and builds selection, caret, view kind
 * and drag picture on top of them. Message passes a request to HandleMessage, while the extended
 * style and the column width go by SendMessage. Items, selection and focus are not mirrored here,
 * so each question goes to the control again. Loops over the selection start with
 * GetFirstSelectedItem and feed each index back to GetNextSelectedItem until the answer is
 * negative.
 */
#include "framework/controls/ListView.h"

#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TImageList.h"
#include "framework/window/TDragImageListAction.h"
#include "framework/window/TMouseAction.h"

#include <memory>
#include <vector>

namespace {

// LVS_AUTOARRANGE | LVS_SHAREIMAGELISTS | LVS_SORTASCENDING, and without the
// automatic arrangement for a bound list.
constexpr std::uint32_t kListViewStyle = 0x150;
constexpr std::uint32_t kBoundListViewStyle = 0x50;

} // namespace

ListView::ListView(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
  Attr.Style |= kListViewStyle;
  SetFlag(FlagFocusOnClick);
}

ListView::ListView(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {
  Attr.Style |= kBoundListViewStyle;
  SetFlag(FlagFocusOnClick);
}

ListView::~ListView() = default;

void ListView::OnNewTypeView(int) {}

void ListView::InNewTypeView(int) {}

void ListView::SetupWindow() {
  TControl::SetupWindow();
  // A mask of 0 makes the control replace all its extended styles, not just add these.
  SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, ExtendedStyle);
}

HWND ListView::SetFocus() {
  HWND const previous = ::SetFocus(GetHandle());
  SetDefaultCaret();
  return previous;
}

// Answers the index the item really got, which sorting can make differ from item.iItem, or -1 on
// failure.
int ListView::Insert(LVITEMA const& item) {
  return static_cast<int>(Message(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

bool ListView::Delete(int index) {
  return Message(LVM_DELETEITEM, static_cast<WPARAM>(index)) != 0;
}

bool ListView::DeleteAll() {
  return Message(LVM_DELETEALLITEMS) != 0;
}

int ListView::InsertColumn(int index, LVCOLUMNA const& column) {
  return static_cast<int>(
      Message(LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
}

// The caller fills in column.mask first and, to read the text, a buffer and its size, as
// RenameColumn does.
bool ListView::GetColumnInfo(int index, LVCOLUMNA& column) {
  return Message(LVM_GETCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)) !=
         0;
}

int ListView::GetColumnWidth(int index) {
  return static_cast<int>(Message(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index)));
}

bool ListView::SetColumnWidth(int index, int width) {
  // The width travels in the low word, so only its low 16 bits reach the control.
  return SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), MAKELPARAM(width, 0)) != 0;
}

// With LVS_SHAREIMAGELISTS, which both constructors ask for, the control doesn't destroy the list:
// the caller still owns it and must keep it alive while the control uses it.
void ListView::SetImageList(TImageList& list, int kind) {
  Message(LVM_SETIMAGELIST, static_cast<WPARAM>(kind),
          reinterpret_cast<LPARAM>(static_cast<HIMAGELIST>(list)));
}

bool ListView::SortItems(TItemCompare compare, LPARAM value) {
  // Locals are enough for the guard, because LVM_SORTITEMS returns only after the last comparison.
  TGuardedSort sort(compare, value);
  TKeptDuringCall call;
  bool const sorted = Message(LVM_SORTITEMS, static_cast<WPARAM>(sort.Param()),
                              reinterpret_cast<LPARAM>(&TGuardedSort::Compare)) != 0;
  // Raised after the message has returned, so the failure doesn't unwind through the system's
  // sorting code.
  call.RethrowFirst();
  return sorted;
}

int ListView::GetNumItem() {
  return static_cast<int>(Message(LVM_GETITEMCOUNT));
}

int ListView::GetNumSelectedItem() {
  return static_cast<int>(Message(LVM_GETSELECTEDCOUNT));
}

// The search begins after start: -1 includes item 0, and -1 comes back when nothing follows.
int ListView::GetNextItem(int start) {
  return static_cast<int>(Message(LVM_GETNEXTITEM, static_cast<WPARAM>(start), LVNI_ALL));
}

int ListView::GetNextSelectedItem(int start) {
  return static_cast<int>(Message(LVM_GETNEXTITEM, static_cast<WPARAM>(start), LVNI_SELECTED));
}

int ListView::GetFirstSelectedItem() {
  return GetNextSelectedItem(-1);
}

int ListView::GetFocusedItem() {
  return static_cast<int>(Message(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

// The system wants the list to have the focus first; null means that no edit control was made.
HWND ListView::EditItemName(int index) {
  return reinterpret_cast<HWND>(Message(LVM_EDITLABELA, static_cast<WPARAM>(index)));
}

HWND ListView::GetEditControl() {
  return reinterpret_cast<HWND>(Message(LVM_GETEDITCONTROL));
}

bool ListView::EnsureVisible(int index) {
  // FALSE refuses a partly visible item, so the list scrolls until the whole item shows.
  return Message(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE) != 0;
}

bool ListView::InvalidateItem(int index) {
  return Message(LVM_REDRAWITEMS, static_cast<WPARAM>(index), index) != 0;
}

int ListView::GetTopIndex() {
  return static_cast<int>(Message(LVM_GETTOPINDEX));
}

int ListView::GetCountPerPage() {
  return static_cast<int>(Message(LVM_GETCOUNTPERPAGE));
}

TRect ListView::GetItemRect(int index, int code) {
  // LVM_GETITEMRECT reads the wanted part of the item, an LVIR_ code, from the left member and
  // then overwrites the rectangle.
  TRect rect(code, 0, 0, 0);
  Message(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
  return rect;
}

// The caller owns the returned image list and has to destroy it, as InitDragSprite does.
HIMAGELIST ListView::CreateDragImage(int index, TPoint& point) {
  return reinterpret_cast<HIMAGELIST>(
      Message(LVM_CREATEDRAGIMAGE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&point)));
}

int ListView::GetItemAtPoint(TPoint const& point, unsigned* flags) {
  LVHITTESTINFO info{};
  info.pt = point;
  int const index = static_cast<int>(Message(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  if (flags) {
    *flags = info.flags;
  }
  return index;
}

bool ListView::SetImageIndex(int index, int image) {
  LVITEMA item{};
  item.mask = LVIF_IMAGE;
  item.iItem = index;
  item.iImage = image;
  return Message(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}

bool ListView::SetItemData(int index, std::uint32_t data) {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  item.lParam = static_cast<LPARAM>(data);
  return Message(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}

std::uint32_t ListView::GetItemData(int index) {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  // The record starts zeroed, so a failed read answers 0, just like an item whose data is 0.
  Message(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return static_cast<std::uint32_t>(item.lParam);
}

bool ListView::RenameItem(int index, char const* text) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = const_cast<char*>(text);
  return Message(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}

bool ListView::SetSubItemText(LVITEMA& item, int subItem, char const* text) {
  item.iSubItem = subItem;
  item.pszText = const_cast<char*>(text);
  // LPSTR_TEXTCALLBACKA is a marker and not the address of a text, so its length must not be
  // taken.
  item.cchTextMax = text == LPSTR_TEXTCALLBACKA ? 0 : static_cast<int>(lstrlenA(text));
  return SetSubItemText(item);
}

bool ListView::SetSubItemText(LVITEMA& item) {
  return Message(LVM_SETITEMTEXTA, static_cast<WPARAM>(item.iItem),
                 reinterpret_cast<LPARAM>(&item)) != 0;
}

bool ListView::RenameColumn(int index, char const* text) {
  char buffer[260] = {};
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT;
  column.pszText = buffer;
  column.cchTextMax = sizeof buffer;
  // Reading the column first tells whether it exists. The mask holds only LVCF_TEXT, so the write
  // below leaves width and alignment alone.
  if (!GetColumnInfo(index, column)) {
    return false;
  }
  column.pszText = const_cast<char*>(text);
  return Message(LVM_SETCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)) !=
         0;
}

// Only the bits in mask change. The system takes an index of -1 as every item.
bool ListView::SetState(int index, UINT state, UINT mask) {
  LVITEMA item{};
  item.stateMask = mask;
  item.state = state;
  return Message(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) !=
         0;
}

void ListView::SelectItem(int index, bool alone, bool focus) {
  if (alone) {
    // Clearing item i doesn't disturb the walk, because the next search starts after i. The item
    // to be selected is cleared too if it was selected, and set again below.
    for (int i = GetFirstSelectedItem(); i >= 0; i = GetNextSelectedItem(i)) {
      SetState(i, 0, LVIS_SELECTED);
    }
  }
  // Without focus, LVIS_FOCUSED stays out of the mask and the caret remains where it was.
  UINT const mask = LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0);
  SetState(index, mask, mask);
}

void ListView::DeselectItem(int index) {
  SetState(index, 0, LVIS_SELECTED);
}

void ListView::HighlightItem(int index, bool on) {
  SetState(index, on ? LVIS_DROPHILITED : 0, LVIS_DROPHILITED);
}

bool ListView::IsSelected(int index) {
  return (Message(LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_SELECTED) & LVIS_SELECTED) !=
         0;
}

int ListView::FindItem(std::uint32_t data) {
  int const count = GetNumItem();
  for (int i = 0; i < count; ++i) {
    if (GetItemData(i) == data) {
      return i;
    }
  }
  return -1;
}

bool ListView::FindAndDelete(std::uint32_t data) {
  int const index = FindItem(data);
  return index >= 0 && Delete(index);
}

void ListView::SetDefaultCaret() {
  if (GetNumItem() > 0 && GetFocusedItem() < 0) {
    SetState(0, LVIS_FOCUSED, LVIS_FOCUSED);
  }
}

void ListView::ChangeTypeView(int kind) {
  DWORD const old = static_cast<DWORD>(GetStyle());
  // Only the view kind is replaced and the other style bits stay: from LVS_ICON (0) to LVS_REPORT
  // (1) just the lowest bit changes.
  DWORD const now = (old & ~DWORD(LVS_TYPEMASK)) | (static_cast<DWORD>(kind) & LVS_TYPEMASK);
  if (now == old) {
    return;
  }
  SetStyle(now);
  Attr.Style = now;
  // The hook runs with the new style already set, but before the two style messages below.
  OnNewTypeView(kind);
  STYLESTRUCT change{old, now};
  Message(WM_STYLECHANGING, static_cast<WPARAM>(GWL_STYLE), reinterpret_cast<LPARAM>(&change));
  Message(WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), reinterpret_cast<LPARAM>(&change));
  Invalidate(true);
}

void ListView::InitDragSprite(TMouseAction& action, TPoint const& point) {
  if (GetNumSelectedItem() <= 0) {
    return;
  }
  TRect client;
  GetClientRect(client);
  struct TShown {
    int Index;
    TRect Rect;
  };
  std::vector<TShown> shown;
  TRect all;
  for (int i = GetFirstSelectedItem(); i >= 0; i = GetNextSelectedItem(i)) {
    TRect rect = GetItemRect(i, LVIR_BOUNDS);
    // An item that only touches an edge counts as out of view, since none of its pixels show.
    if (rect.right <= client.left || rect.left >= client.right || rect.bottom <= client.top ||
        rect.top >= client.bottom) {
      continue;
    }
    // Clipped sideways only, so a wide report row can't make the picture wider than the client
    // area; the height stays whole.
    rect.left = std::max<LONG>(rect.left, 0);
    rect.right = std::min<LONG>(rect.right, client.right);
    // The first rectangle replaces the starting value of all, which must not take part in the
    // union.
    all = shown.empty() ? rect : (all | rect);
    shown.push_back({i, rect});
  }
  if (shown.empty()) {
    return;
  }
  TClientDC screen(GetHandle());
  TBitmap picture(screen, all.Width(), all.Height());
  {
    TMemoryDC memory(screen);
    memory.Select(picture);
    TRect const whole(0, 0, all.Width(), all.Height());
    // The same green goes to Add below as the transparent colour, so whatever no item covers
    // disappears from the sprite.
    HBRUSH const green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(memory.GetHDC(), &whole, green);
    DeleteObject(green);
    for (TShown const& item : shown) {
      TPoint origin;
      HIMAGELIST const image = CreateDragImage(item.Index, origin);
      if (image) {
        // Taking off the union's corner turns client into picture coordinates: with all.left at
        // 10, an item at 30 is drawn at 20.
        ImageList_Draw(image, 0, memory.GetHDC(), item.Rect.left - all.left,
                       item.Rect.top - all.top, ILD_TRANSPARENT);
        ImageList_Destroy(image);
      }
    }
    // The picture has to leave the memory DC before Add, as GDI can't select a bitmap into two DCs
    // at once.
    memory.RestoreBitmap();
  }
  auto list =
      std::make_unique<TImageList>(TSize(all.Width(), all.Height()), ILC_COLOR24 | ILC_MASK, 1, 1);
  list->Add(picture, TColor(0, 255, 0));
  // The grab point inside the picture: with the union's corner at (10, 40), a press at (25, 52)
  // gives (15, 12).
  list->BeginDrag(0, TPoint(point.x - all.left, point.y - all.top));
  TPoint screenPoint = point;
  ClientToScreen(screenPoint);
  // DragEnter counts from the corner of the window it is given, so the desktop needs screen
  // coordinates.
  TImageList::DragEnter(GetDesktopWindow(), screenPoint);
  // Until here the unique_ptr frees the list if a step throws; from here on it is handed to the
  // action.
  action.SetSubAction(new TDragImageListAction(list.release()));
}
