/*
 * Gives a combo box the list box's interface by sending the CB_ counterpart of each list message,
 * so code written for TListBox can work on either. TComboBoxData carries strings, item data and
 * the selection between the program and the control, and Transfer copies it in either direction.
 * SetupWindow applies the text limit and binds framework windows to the control's children;
 * CleanupWindow deletes them again. Most wrappers hand back the control's answer as it is, so a
 * negative result means failure.
 */
#include "framework/controls/TComboBox.h"

#include "framework/base/CallbackGuard.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_GROUP | WS_TABSTOP | CBS_SORT |
// CBS_AUTOHSCROLL.
constexpr std::uint32_t kComboStyle = 0x50230140;

LPARAM TextParam(char const* text) {
  return reinterpret_cast<LPARAM>(text);
}

// push_back can throw, and an exception must not unwind through the system's enumeration. FALSE,
// the guard's fallback value, tells EnumChildWindows to stop.
BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
  return GuardCallback<BOOL>(FALSE, [&] {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
  });
}

// Collects first, so that callers can create or delete window objects without disturbing the
// enumeration. The handle must be a live one: with null, EnumChildWindows walks the top-level
// windows instead. An exception kept during the call is raised again only after the system has
// returned.
std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  TKeptDuringCall call;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
  call.RethrowFirst();
  return children;
}

} // namespace

// --- The transfer record ---------------------------------------------------

TComboBoxData::TComboBoxData() : Strings(10, 0, 10), ItemDatas(10, 0, 10) {}

void TComboBoxData::AddString(char const* text, bool selected) {
  Strings.Add(TString<char>(text));
  if (selected) {
    Select(static_cast<int>(Strings.GetItemsInContainer()) - 1);
  }
}

// Data and strings pair up by position, so fill a record with one kind of call throughout:
// AddString("a") followed by AddStringItem("b", 7) stores 7 at position 0, beside "a".
void TComboBoxData::AddStringItem(char const* text, std::uint32_t data, bool selected) {
  ItemDatas.Add(data);
  AddString(text, selected);
}

// -1 leaves the earlier selection standing; ResetSelections is the way to clear it. An index
// outside the strings is stored, but the selected text does not change.
void TComboBoxData::Select(int index) {
  if (index == -1) {
    return;
  }
  SelIndex = index;
  if (index >= 0 && index < static_cast<int>(Strings.GetItemsInContainer())) {
    Selection = Strings[index];
  }
}

// Text that is not among the strings is kept with index -1, which is how something typed into the
// edit field survives in the record.
void TComboBoxData::SelectString(char const* text) {
  int const index = Strings.Find(TString<char>(text));
  SelIndex = index == TStringArray::kNotFound ? -1 : index;
  Selection = TString<char>(text);
}

// The size counts the terminator: with size 4, "Hello" arrives as "Hel". A size of 0 or less
// leaves the buffer untouched.
void TComboBoxData::GetSelString(char* buffer, int size) const {
  if (size <= 0) {
    return;
  }
  int const length = std::min(static_cast<int>(Selection.GetLength()), size - 1);
  if (length > 0) {
    std::memcpy(buffer, Selection.c_str(), static_cast<std::size_t>(length));
  }
  buffer[length] = '\0';
}

void TComboBoxData::ResetSelections() {
  SelIndex = -1;
  Selection = TString<char>();
}

void TComboBoxData::Clear() {
  Strings.Flush();
  ItemDatas.Flush();
  ResetSelections();
}

// --- The combo box ---------------------------------------------------------

TComboBox::TComboBox(TWindow* parent, int id, int x, int y, int w, int h, std::uint32_t style,
                     unsigned textLimit, TModule* module)
    : TListBox(parent, id, x, y, w, h, module), TextLimit(textLimit) {
  // The caller's style adds the combo type. CBS_SORT is part of the fixed bits, so leaving it out
  // of the argument does not give an unsorted list.
  Attr.Style = style | kComboStyle;
}

TComboBox::TComboBox(TWindow* parent, int resourceId, unsigned textLimit, TModule* module)
    : TListBox(parent, resourceId, module), TextLimit(textLimit) {}

TComboBox::~TComboBox() = default;

char const* TComboBox::GetClassName() {
  return "COMBOBOX";
}

int TComboBox::GetCount() {
  return static_cast<int>(SendMessage(CB_GETCOUNT));
}

int TComboBox::FindString(char const* text, int startIndex) {
  return static_cast<int>(
      SendMessage(CB_FINDSTRING, static_cast<WPARAM>(startIndex), TextParam(text)));
}

int TComboBox::GetTopIndex() {
  return static_cast<int>(SendMessage(CB_GETTOPINDEX));
}

int TComboBox::SetTopIndex(int index) {
  return static_cast<int>(SendMessage(CB_SETTOPINDEX, static_cast<WPARAM>(index)));
}

int TComboBox::GetHorizontalExtent() {
  return static_cast<int>(SendMessage(CB_GETHORIZONTALEXTENT));
}

void TComboBox::SetHorizontalExtent(int extent) {
  SendMessage(CB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent));
}

// The length excludes the terminator and is -1 for a bad index; callers that size a buffer from it
// must allow for both.
int TComboBox::GetStringLen(int index) {
  return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
}

// The control copies without knowing the buffer's size, so the buffer needs GetStringLen(index) +
// 1 characters.
int TComboBox::GetString(char* buffer, int index) {
  return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), TextParam(buffer)));
}

// A failure, CB_ERR, comes out as 0xFFFFFFFF and cannot be told from an item that holds that
// value.
std::uint32_t TComboBox::GetItemData(int index) {
  return static_cast<std::uint32_t>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)));
}

int TComboBox::SetItemData(int index, std::uint32_t data) {
  return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), data));
}

// Index -1 means the selection field rather than an item of the list.
int TComboBox::GetItemHeight(int index) {
  return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}

int TComboBox::SetItemHeight(int index, int height) {
  return static_cast<int>(
      SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), MAKELPARAM(height, 0)));
}

void TComboBox::ClearList() {
  SendMessage(CB_RESETCONTENT);
}

int TComboBox::DirectoryList(unsigned attributes, char const* pattern) {
  return static_cast<int>(SendMessage(CB_DIR, attributes, TextParam(pattern)));
}

// The answer is the new item's position. In a sorted list that need not be the last one, so use
// the answer for SetItemData.
int TComboBox::AddString(char const* text) {
  return static_cast<int>(SendMessage(CB_ADDSTRING, 0, TextParam(text)));
}

// Index -1 appends. Unlike AddString, this does not sort, even with CBS_SORT.
int TComboBox::InsertString(char const* text, int index) {
  return static_cast<int>(
      SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), TextParam(text)));
}

int TComboBox::DeleteString(int index) {
  return static_cast<int>(SendMessage(CB_DELETESTRING, static_cast<WPARAM>(index)));
}

int TComboBox::GetSelIndex() {
  return static_cast<int>(SendMessage(CB_GETCURSEL));
}

// -1 clears the selection; the control then answers CB_ERR although nothing has failed.
int TComboBox::SetSelIndex(int index) {
  return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index)));
}

int TComboBox::SetSelString(char const* text, int startIndex) {
  return static_cast<int>(
      SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(startIndex), TextParam(text)));
}

void TComboBox::SetText(char const* text) {
  if (text == nullptr) {
    text = "";
  }
  // The search covers the whole list and matches by beginning, so "Re" can select "Red". Only when
  // no item matches does the text go into the edit field, fully selected.
  if (SetSelString(text, -1) < 0) {
    SetWindowText(text);
    SetEditSel(0, static_cast<int>(std::strlen(text)));
  }
}

void TComboBox::SetTextLimit(unsigned limit) {
  TextLimit = limit;
  // The limit counts the terminator: 41 allows 40 typed characters. Before the window exists the
  // value is only stored, and SetupWindow applies it. 0 sends nothing, so a limit set earlier
  // stays in force.
  if (GetHandle() && limit != 0) {
    SendMessage(CB_LIMITTEXT, limit - 1);
  }
}

void TComboBox::ShowList(bool show) {
  // The tested bit is set in both CBS_DROPDOWN (2) and CBS_DROPDOWNLIST (3) but not in CBS_SIMPLE
  // (1), whose list is always open.
  if ((GetStyle() & CBS_DROPDOWN) != 0) {
    SendMessage(CB_SHOWDROPDOWN, show);
  }
}

int TComboBox::InitStorage(int items, int bytes) {
  return static_cast<int>(SendMessage(CB_INITSTORAGE, static_cast<WPARAM>(items), bytes));
}

void TComboBox::GetDroppedControlRect(TRect& rect) {
  SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&rect));
}

bool TComboBox::GetDroppedState() {
  return SendMessage(CB_GETDROPPEDSTATE) != 0;
}

bool TComboBox::GetExtendedUI() {
  return SendMessage(CB_GETEXTENDEDUI) != 0;
}

bool TComboBox::SetExtendedUI(bool on) {
  // CB_OKAY is 0, so the comparison turns the control's zero into true.
  return SendMessage(CB_SETEXTENDEDUI, on) == CB_OKAY;
}

int TComboBox::SetEditSel(int start, int end) {
  return static_cast<int>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end)));
}

int TComboBox::GetEditSel(int& start, int& end) {
  // Both ends come packed in one answer: a selection from 2 to 5 is 0x00050002. Positions above
  // 65535 do not fit.
  LRESULT const answer = SendMessage(CB_GETEDITSEL);
  start = LOWORD(answer);
  end = HIWORD(answer);
  return static_cast<int>(answer);
}

void TComboBox::SetupWindow() {
  TListBox::SetupWindow();
  SetTextLimit(TextLimit);
  // The edit field (and any other child) gets a framework window, so that
  // its messages take the framework's road with the combo box as parent.
  for (HWND child : ChildrenOf(GetHandle())) {
    // A child that already has a framework window keeps it. The new objects are not stored here;
    // CleanupWindow finds them again through their handles.
    if (GetWindowPtr(child) == nullptr) {
      TWindow* const bound = new TWindow(child);
      if (bound->GetParentO() != this) {
        bound->SetParent(this);
      }
    }
  }
}

void TComboBox::CleanupWindow() {
  // Runs before the base clean-up, while the children can still be enumerated. It deletes the
  // window object of each child found, not just those SetupWindow made; a child without one gives
  // null, which delete ignores.
  for (HWND child : ChildrenOf(GetHandle())) {
    delete GetWindowPtr(child);
  }
  TListBox::CleanupWindow();
}

unsigned TComboBox::Transfer(void* buffer, TTransferDirection direction) {
  // The buffer must hold a constructed TComboBoxData, not plain bytes, since its arrays and string
  // are used directly. A null buffer only asks for the size.
  auto* const data = static_cast<TComboBoxData*>(buffer);
  if (data == nullptr) {
    return sizeof(TComboBoxData);
  }
  if (direction == tdGetData) {
    data->Clear();
    ReadItems(*data);
    int const selected = GetSelIndex();
    TString<char> selectedText;
    if (selected >= 0) {
      // One extra character for the terminator; a length of -1 is raised to 0, so the buffer has
      // at least one byte.
      std::vector<char> item(static_cast<std::size_t>(std::max(GetStringLen(selected), 0)) + 1);
      GetString(item.data(), selected);
      selectedText = TString<char>(item.data());
    }
    TString<char> const windowText = GetWindowText(GetHandle());
    // A selected item supplies its list text. Without a selection, the text typed into the edit
    // field is taken instead.
    if (selected >= 0 && selectedText.GetLength() != 0) {
      data->SelectString(selectedText.c_str());
    } else if (selected < 0 && windowText.GetLength() != 0) {
      data->SelectString(windowText.c_str());
    } else {
      data->SelectString("");
    }
  } else if (direction == tdSetData) {
    ClearList();
    TStringArray& strings = data->GetStrings();
    TUint32Array& datas = data->GetItemDatas();
    int const stringCount = static_cast<int>(strings.GetItemsInContainer());
    for (int i = 0; i < stringCount; ++i) {
      AddString(strings[i].c_str());
    }
    // Data goes by position once every string is in, whatever order a sorted
    // list gave them.
    int const dataCount = static_cast<int>(datas.GetItemsInContainer());
    for (int i = 0; i < dataCount; ++i) {
      SetItemData(i, static_cast<std::uint32_t>(datas[i]));
    }
    if ((Attr.Style & 0x3) == 0) {
      SetWindowText(data->GetSelection().c_str());
    }
    // A negative index sends nothing, and the list that was just refilled stays without a
    // selection.
    if (data->GetSelIndex() >= 0) {
      SetSelIndex(data->GetSelIndex());
    }
  }
  return sizeof(TComboBoxData);
}
