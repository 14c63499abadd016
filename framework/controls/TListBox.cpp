/*
 * Fills, searches and reads a system list box through LB_ messages, and carries its contents to
 * and from a TListBoxData in Transfer. The items live in the window, so the list methods need it
 * to exist, while the record works without one. Several selection methods first ask
 * IsMultipleSelection, because the system has separate messages for the two kinds of list; those
 * that fit one kind alone answer -1 on the other. CopyItemText reads text into buffers of limited
 * size, and FindExactString narrows the system's prefix search to whole, byte-equal texts.
 */
#include "framework/controls/TListBox.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER.
constexpr std::uint32_t kListStyle = 0x00A00003;

LPARAM TextParam(char const* text) {
  return reinterpret_cast<LPARAM>(text);
}

} // namespace

// --- The transfer record ---------------------------------------------------

TListBoxData::TListBoxData() : Strings(10, 0, 10), ItemDatas(10, 0, 10), SelIndices(1, 0, 10) {}

void TListBoxData::AddString(char const* text, bool selected) {
  Strings.Add(TString<char>(text));
  if (selected) {
    Select(static_cast<int>(Strings.GetItemsInContainer()) - 1);
  }
}

// Data and strings pair up by position alone: the third data value belongs to the third string. A
// record should therefore use either this or plain AddString throughout.
void TListBoxData::AddStringItem(char const* text, std::uint32_t data, bool selected) {
  ItemDatas.Add(data);
  AddString(text, selected);
}

void TListBoxData::Select(int index) {
  if (index != -1) {
    SelIndices.Add(index);
  }
}

void TListBoxData::SelectString(char const* text) {
  int const index = Strings.Find(TString<char>(text));
  if (index != TStringArray::kNotFound) {
    Select(index);
  }
}

int TListBoxData::GetSelCount() const {
  return static_cast<int>(SelIndices.GetItemsInContainer());
}

// Two checks are needed: n must be a position in SelIndices, and the index stored there a position
// in Strings, since Select turns away nothing but -1. The pointer leads into Strings and should
// not be kept once the strings change.
TString<char> const* TListBoxData::SelectedString(int n) const {
  if (n < 0 || n >= GetSelCount()) {
    return nullptr;
  }
  int const index = SelIndices[n];
  if (index < 0 || index >= static_cast<int>(Strings.GetItemsInContainer())) {
    return nullptr;
  }
  return &Strings[index];
}

int TListBoxData::GetSelStringLength(int n) const {
  TString<char> const* const text = SelectedString(n);
  return text ? static_cast<int>(text->GetLength()) : -1;
}

void TListBoxData::GetSelString(char* buffer, int size, int n) const {
  if (size <= 0) {
    return;
  }
  TString<char> const* const text = SelectedString(n);
  // One place is kept for the terminator: 6 characters with a size of 5 give min(6, 4) = 4
  // characters and then the zero.
  int const length = text ? std::min(static_cast<int>(text->GetLength()), size - 1) : 0;
  if (length > 0) {
    std::memcpy(buffer, text->c_str(), static_cast<std::size_t>(length));
  }
  buffer[length] = '\0';
}

void TListBoxData::GetSelString(TString<char>& text, int n) const {
  TString<char> const* const selected = SelectedString(n);
  text = selected ? *selected : TString<char>();
}

void TListBoxData::ResetSelections() {
  SelIndices.Flush();
}

void TListBoxData::Clear() {
  Strings.Flush();
  ItemDatas.Flush();
  SelIndices.Flush();
}

// --- The list box ----------------------------------------------------------

TListBox::TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
  // LBS_SORT is part of this default, so the index AddString answers need not be the last one;
  // Transfer allows for that.
  Attr.Style |= kListStyle;
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
}

TListBox::TListBox(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {}

TListBox::~TListBox() = default;

char const* TListBox::GetClassName() {
  return "LISTBOX";
}

int TListBox::GetCount() {
  return static_cast<int>(SendMessage(LB_GETCOUNT));
}

// Matches the beginning of an item's text, ignoring case. The search starts after startIndex,
// wraps at the end and reaches startIndex itself last; -1 searches from the top.
int TListBox::FindString(char const* text, int startIndex) {
  return static_cast<int>(
      SendMessage(LB_FINDSTRING, static_cast<WPARAM>(startIndex), TextParam(text)));
}

int TListBox::GetTopIndex() {
  return static_cast<int>(SendMessage(LB_GETTOPINDEX));
}

int TListBox::SetTopIndex(int index) {
  return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index)));
}

int TListBox::GetHorizontalExtent() {
  return static_cast<int>(SendMessage(LB_GETHORIZONTALEXTENT));
}

void TListBox::SetHorizontalExtent(int extent) {
  SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent));
}

int TListBox::GetStringLen(int index) {
  return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
}

// No size is passed, so the buffer must hold GetStringLen(index) + 1 characters; CopyItemText is
// the bounded way.
int TListBox::GetString(char* buffer, int index) {
  return static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), TextParam(buffer)));
}

// A bad index gives LB_ERR, here 0xFFFFFFFF, which looks the same as an item whose data has that
// value.
std::uint32_t TListBox::GetItemData(int index) {
  return static_cast<std::uint32_t>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index)));
}

int TListBox::SetItemData(int index, std::uint32_t data) {
  return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), data));
}

int TListBox::GetItemHeight(int index) {
  return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}

int TListBox::SetItemHeight(int index, int height) {
  return static_cast<int>(
      SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), MAKELPARAM(height, 0)));
}

void TListBox::ClearList() {
  SendMessage(LB_RESETCONTENT);
}

int TListBox::DirectoryList(unsigned attributes, char const* pattern) {
  return static_cast<int>(SendMessage(LB_DIR, attributes, TextParam(pattern)));
}

int TListBox::AddString(char const* text) {
  return static_cast<int>(SendMessage(LB_ADDSTRING, 0, TextParam(text)));
}

// The item goes exactly at the index, or at the end for -1, even in a list with LBS_SORT.
int TListBox::InsertString(char const* text, int index) {
  return static_cast<int>(
      SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), TextParam(text)));
}

int TListBox::DeleteString(int index) {
  return static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<WPARAM>(index)));
}

// In a multiple-selection list LB_GETCURSEL tells the item with the focus, selected or not, so the
// question is refused there.
int TListBox::GetSelIndex() {
  return IsMultipleSelection() ? -1 : static_cast<int>(SendMessage(LB_GETCURSEL));
}

// An index of -1 clears the selection, and the system answers -1 for that as well, so -1 alone
// does not prove a failure.
int TListBox::SetSelIndex(int index) {
  return IsMultipleSelection()
             ? -1
             : static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index)));
}

int TListBox::GetCaretIndex() {
  return static_cast<int>(SendMessage(LB_GETCARETINDEX));
}

int TListBox::SetCaretIndex(int index, bool partial) {
  return static_cast<int>(SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(index), partial));
}

void TListBox::SetColumnWidth(int width) {
  SendMessage(LB_SETCOLUMNWIDTH, static_cast<WPARAM>(width));
}

bool TListBox::SetTabStops(int count, int const* stops) {
  return SendMessage(LB_SETTABSTOPS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(stops)) !=
         0;
}

int TListBox::GetItemRect(int index, TRect& rect) {
  return static_cast<int>(
      SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)));
}

bool TListBox::GetSel(int index) {
  // LB_GETSEL answers -1 for a bad index, so a test for nonzero would take an error for a selected
  // item.
  return SendMessage(LB_GETSEL, static_cast<WPARAM>(index)) > 0;
}

// This message takes the flag first and the index second, the reverse of its neighbours. An index
// of -1 applies the flag to the whole list.
int TListBox::SetSel(int index, bool select) {
  return static_cast<int>(SendMessage(LB_SETSEL, select, index));
}

int TListBox::SetSelItemRange(bool select, int first, int last) {
  return static_cast<int>(SendMessage(LB_SELITEMRANGE, select, MAKELPARAM(first, last)));
}

// The answer packs two words: the nearest item's index in the low one, and 1 in the high one when
// the point is outside the client area. Outside, nearest to item 3, gives 0x00010003.
int TListBox::ItemFromPoint(TPoint const& point) {
  return static_cast<int>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y)));
}

bool TListBox::IsMultipleSelection() const {
  return (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

// LB_GETSELCOUNT is an error in a single-selection list, so the count is derived from the current
// index there.
int TListBox::GetSelCount() {
  if (!IsMultipleSelection()) {
    return GetSelIndex() >= 0 ? 1 : 0;
  }
  return static_cast<int>(SendMessage(LB_GETSELCOUNT));
}

int TListBox::GetSelIndexes(int* indexes, int maxCount) {
  if (!IsMultipleSelection()) {
    return -1;
  }
  return static_cast<int>(SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(maxCount),
                                      reinterpret_cast<LPARAM>(indexes)));
}

// A negative count sets or clears the whole list and answers that message's own result; otherwise
// the answer is the number of indexes accepted, and refused ones are skipped.
int TListBox::SetSelIndexes(int const* indexes, int count, bool select) {
  if (!IsMultipleSelection()) {
    return -1;
  }
  if (count < 0) {
    return SetSel(-1, select);
  }
  int done = 0;
  for (int i = 0; i < count; ++i) {
    done += SetSel(indexes[i], select) >= 0 ? 1 : 0;
  }
  return done;
}

int TListBox::SetSelString(char const* text, int startIndex) {
  if (IsMultipleSelection()) {
    return -1;
  }
  return static_cast<int>(
      SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(startIndex), TextParam(text)));
}

int TListBox::SetSelStrings(char const* const* texts, int count, bool select) {
  if (!IsMultipleSelection()) {
    return -1;
  }
  if (count < 0) {
    return SetSelIndexes(nullptr, -1, select);
  }
  int done = 0;
  for (int i = 0; i < count; ++i) {
    // Searching from -1 makes the order of the texts irrelevant. The match is by prefix, so a
    // short text picks the first item that begins with it.
    int const index = FindString(texts[i], -1);
    if (index >= 0) {
      done += SetSel(index, select) >= 0 ? 1 : 0;
    }
  }
  return done;
}

// For a text of 5 characters, a size of 6 reads straight into the buffer and answers 5; a size of
// 3 copies 2 characters and a terminator and answers 3.
int TListBox::CopyItemText(int index, char* buffer, int size) {
  int const length = GetStringLen(index);
  if (length < 0) {
    return -1;
  }
  if (length < size) {
    return GetString(buffer, index);
  }
  if (size <= 0) {
    return 0;
  }
  // The system's read has no limit, so a text too long for the caller passes through a buffer of
  // its full length.
  std::vector<char> whole(static_cast<std::size_t>(length) + 1);
  GetString(whole.data(), index);
  std::memcpy(buffer, whole.data(), static_cast<std::size_t>(size - 1));
  buffer[size - 1] = '\0';
  return size;
}

int TListBox::GetSelString(char* buffer, int size) {
  int const index = GetSelIndex();
  return index < 0 ? -1 : CopyItemText(index, buffer, size);
}

int TListBox::GetSelStrings(char** buffers, int maxCount, int size) {
  if (!IsMultipleSelection()) {
    return -1;
  }
  if (maxCount <= 0) {
    return 0;
  }
  std::vector<int> indexes(static_cast<std::size_t>(maxCount));
  int const taken = GetSelIndexes(indexes.data(), maxCount);
  for (int i = 0; i < taken; ++i) {
    CopyItemText(indexes[static_cast<std::size_t>(i)], buffers[i], size);
  }
  return taken;
}

// Searching "Ann" from -1 in "Anna", "ann", "Ann" rejects item 0 by its length and item 1 by its
// case, and answers 2.
int TListBox::FindExactString(char const* text, int startIndex) {
  int const first = FindString(text, startIndex);
  if (first < 0) {
    return -1;
  }
  std::size_t const wanted = std::strlen(text);
  int index = first;
  // The prefix search wraps round the list; it ends at the first match again.
  for (int guard = GetCount(); guard >= 0; --guard) {
    int const length = GetStringLen(index);
    // Equal lengths also make wanted + 1 characters enough for the unbounded read below.
    if (length >= 0 && static_cast<std::size_t>(length) == wanted) {
      std::vector<char> item(wanted + 1);
      GetString(item.data(), index);
      if (std::memcmp(item.data(), text, wanted) == 0) {
        return index;
      }
    }
    // Each search starts after the item just rejected. Coming back to first means the circle is
    // closed; the guard bounds the loop even if that does not happen.
    index = FindString(text, index);
    if (index < 0 || index == first) {
      return -1;
    }
  }
  return -1;
}

unsigned TListBox::Transfer(void* buffer, TTransferDirection direction) {
  auto* const data = static_cast<TListBoxData*>(buffer);
  if (data == nullptr) {
    return sizeof(TListBoxData);
  }
  bool const multiple = IsMultipleSelection();
  if (direction == tdGetData) {
    data->Clear();
    ReadItems(*data);
    if (!multiple) {
      int const selected = GetSelIndex();
      if (selected >= 0) {
        data->Select(selected);
      }
    } else {
      int const selectedCount = GetSelCount();
      if (selectedCount > 0) {
        std::vector<int> indexes(static_cast<std::size_t>(selectedCount));
        int const taken = GetSelIndexes(indexes.data(), selectedCount);
        for (int i = 0; i < taken; ++i) {
          data->Select(indexes[static_cast<std::size_t>(i)]);
        }
      }
    }
  } else if (direction == tdSetData) {
    ClearList();
    TStringArray& strings = data->GetStrings();
    TUint32Array& datas = data->GetItemDatas();
    TIntArray& selected = data->GetSelIndices();
    int const stringCount = static_cast<int>(strings.GetItemsInContainer());
    int const dataCount = static_cast<int>(datas.GetItemsInContainer());
    // A single-selection list takes the first selected index alone.
    int const firstSelected = selected.IsEmpty() ? -1 : static_cast<int>(selected[0]);
    int remembered = -1;
    for (int i = 0; i < stringCount; ++i) {
      // i counts in the record and at in the window. Sorting makes them differ, so data and
      // selection are set through at. A string the list refuses is skipped along with both.
      int const at = AddString(strings[i].c_str());
      if (at < 0) {
        continue;
      }
      if (i < dataCount) {
        SetItemData(at, static_cast<std::uint32_t>(datas[i]));
      }
      if (multiple) {
        // The selected state moves with its item when later strings are sorted in before it, so it
        // can be set at once.
        if (selected.HasElement(i)) {
          SetSel(at, true);
        }
      } else if (i == firstSelected) {
        // With "b" then "a" in a sorted list and "b" selected: "b" lands at 0 and remembered is 0;
        // "a" then lands at 0 too, pushing "b" down, and remembered becomes 1.
        remembered = at;
      } else if (remembered >= 0 && at <= remembered) {
        // A sorted list placed a later string before the selected one.
        ++remembered;
      }
    }
    if (!multiple && remembered >= 0) {
      // Set after the loop, when no further insertion can move the item.
      SetSelIndex(remembered);
    }
  }
  return sizeof(TListBoxData);
}
