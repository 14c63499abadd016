// Dialog items and the transfer of values between items and controls.
#include "framework/dialogs/Dialog.h"

#include "foundation/memory/NH_Heap.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/controls/ComboBox.h"
#include "framework/controls/TButton.h"
#include "framework/controls/TComboBox.h"
#include "framework/controls/TControl.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// A function-local static is built by whichever call comes first, so the heap is ready even for an
// item created while other globals are still being initialised.
NH_Heap& ItemHeap() {
  static NH_Heap heap(1, "DialogItemHeap");
  return heap;
}

// Built when the library loads, as the other named heaps are.
struct TItemHeapMaker {
  TItemHeapMaker() { ItemHeap(); }
} const gItemHeapMaker;

// Both ends of the range belong to it.
bool IsNonTransferId(int id) {
  return id >= kFirstNonTransferId && id <= kLastNonTransferId;
}

} // namespace

// --- DialogItem ------------------------------------------------------------------

void* DialogItem::operator new(std::size_t size) {
  // A null block becomes std::bad_alloc, so a new DialogItem expression does not yield null and
  // FindItem can dereference its result unchecked.
  void* const block = ItemHeap().AllocMem(static_cast<unsigned long>(size));
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

void DialogItem::operator delete(void* block) {
  NH_Heap::FreeMem(block);
}

// The id is stored twice, as the key of the list element and as ControlId, which the SetText,
// GetText and check methods hand back to the dialog to reach the control.
DialogItem::DialogItem(Dialog& dialog, unsigned id)
    : TListElementWithKey<unsigned int>(id), Owner(dialog), ControlId(id), Check(0), Attached(0),
      Flags(0), AttachedValues(nullptr), AttachedCount(0), TransferBuffer(nullptr), Kind(ctOther) {}

// TransferBuffer is a void pointer, so it must be cast back to its real type for the right
// destructor to run. That takes both the ownership flag and the combo box kind, which InitCombo
// sets together. A buffer without the flag is left to whoever supplied it, while the attached
// values belong to the item in every case.
DialogItem::~DialogItem() {
  if ((Flags & OwnsTransferBuffer) != 0 && Kind == ctComboBox) {
    delete static_cast<TComboBoxData*>(TransferBuffer);
  }
  delete[] AttachedValues;
}

// The item is updated first because the transfer reads from it. If the control has no window yet,
// TransferChildData returns without doing anything and the text waits in the item for a later
// transfer.
void DialogItem::SetText(TString<char> const& text, bool now) {
  Text = text;
  if (now) {
    Owner.TransferChildData(static_cast<int>(ControlId), tdSetData);
  }
}

void DialogItem::SetText(char const* text, bool now) {
  SetText(TString<char>(text ? text : ""), now);
}

// With now set, the item is refreshed from the control first. If the control has no window, the
// answer is the text last stored.
TString<char> DialogItem::GetText(bool now) {
  if (now) {
    Owner.TransferChildData(static_cast<int>(ControlId), tdGetData);
  }
  return Text;
}

// The item keeps the state as given, but Transfer passes a button just checked or unchecked. After
// SetCheck(2, true) the item holds 2, and the next read from a button replaces that with 0 or 1.
void DialogItem::SetCheck(unsigned check, bool now) {
  Check = check;
  if (now) {
    Owner.TransferChildData(static_cast<int>(ControlId), tdSetData);
  }
}

unsigned DialogItem::GetCheck(bool now) {
  if (now) {
    Owner.TransferChildData(static_cast<int>(ControlId), tdGetData);
  }
  return Check;
}

void DialogItem::SetLong(long value, bool now) {
  char text[16];
  _snprintf(text, sizeof text, "%ld", value);
  // _snprintf writes no terminator when the text fills the buffer exactly or is cut off.
  text[sizeof text - 1] = '\0';
  SetText(text, now);
}

// Parses by hand: leading blanks and tabs are skipped, one sign is taken, and reading stops at the
// first character that is not a digit. " -42 km" gives -42; text without leading digits gives 0,
// the same as a real zero.
long DialogItem::GetLong(bool now) {
  TString<char> const text = GetText(now);
  char const* p = text.c_str();
  while (*p == ' ' || *p == '\t') {
    ++p;
  }
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    ++p;
  }
  // Unsigned arithmetic makes too many digits wrap round instead of overflowing a signed value.
  // With the 32-bit long of Windows, "4294967297" comes out as 1.
  unsigned long value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + static_cast<unsigned long>(*p - '0');
    ++p;
  }
  return negative ? -static_cast<long>(value) : static_cast<long>(value);
}

// An index outside the array made by ResetAttachedValues is ignored; the array does not grow on
// demand.
void DialogItem::AttachValue(int index, long value) {
  if (index >= 0 && index < AttachedCount) {
    AttachedValues[index] = value;
  }
}

// An index out of range answers 0, which a caller cannot tell from a stored 0.
long DialogItem::GetAttachedValue(int index) const {
  return index >= 0 && index < AttachedCount ? AttachedValues[index] : 0;
}

// Pointer and count are cleared before the new allocation, so if that throws, the item is left
// with no values rather than a freed pointer that the destructor would delete again. The new
// values start at zero, and a count of zero or less leaves none.
void DialogItem::ResetAttachedValues(int count) {
  delete[] AttachedValues;
  AttachedValues = nullptr;
  AttachedCount = 0;
  if (count > 0) {
    AttachedValues = new long[static_cast<std::size_t>(count)]();
    AttachedCount = count;
  }
}

// Decides by the window class name and not by the C++ type, ignoring case because the system
// reports names such as "Button". The buffer starts out empty, so a window whose name cannot be
// read matches no entry and comes out as ctOther.
DialogItem::ControlType DialogItem::TypeOfWindow(void* handle) {
  char name[101] = {};
  ::GetClassNameA(static_cast<HWND>(handle), name, sizeof name);
  static struct {
    char const* Name;
    ControlType Kind;
  } const kinds[] = {{"BUTTON", ctButton},   {"EDIT", ctEdit},     {"COMBOBOX", ctComboBox},
                     {"LISTBOX", ctListBox}, {"STATIC", ctStatic}, {"SCROLLBAR", ctScrollBar}};
  for (auto const& kind : kinds) {
    if (::lstrcmpiA(name, kind.Name) == 0) {
      return kind.Kind;
    }
  }
  return ctOther;
}

// Moves one value between the item and its control. Which member takes part depends on the window
// class: Check for buttons, Text for edits and static texts, Attached for the selected index of a
// combo box. Other kinds of window are left alone, as are directions other than get and set.
void DialogItem::Transfer(TWindow& window, int direction) {
  if (direction != tdGetData && direction != tdSetData) {
    return;
  }
  // A buffer takes over completely: the window transfers to or from it, and Text, Check and
  // Attached stay as they were. This comes before the id test, so an item with a buffer is
  // transferred even when its id lies in the excluded range.
  if (TransferBuffer) {
    window.Transfer(TransferBuffer, static_cast<TTransferDirection>(direction));
    return;
  }
  if (IsNonTransferId(window.GetId())) {
    return;
  }
  // Null for a window that is not a TControl; a button of that sort is then skipped in both
  // directions.
  auto* const control = dynamic_cast<TControl*>(&window);
  ControlType const kind = TypeOfWindow(window.GetHandle());
  if (direction == tdGetData) {
    if (kind == ctButton && control) {
      Check = control->IsChecked() ? 1 : 0;
    } else if (kind == ctEdit) {
      Text = TWindow::GetWindowText(window.GetHandle());
    } else if (kind == ctComboBox) {
      if (auto* const combo = dynamic_cast<TComboBox*>(&window)) {
        Attached = combo->GetSelIndex();
      }
    }
    // Static texts have no branch above: they are written from the item but not read back into it.
    return;
  }
  if (kind == ctButton && control) {
    control->SetCheck(Check != 0);
  } else if (kind == ctEdit || kind == ctStatic) {
    window.SetWindowText(Text.c_str());
  } else if (kind == ctComboBox) {
    if (auto* const combo = dynamic_cast<TComboBox*>(&window)) {
      combo->SetSelIndex(Attached);
    }
  }
}

// Callback for ForEach, whose untyped argument is the dialog passed by TransferData. Children
// without a window, with transfer switched off or of a type other than TControl are passed over.
// FindItem creates an item for a control that has none, so a control met for the first time is
// given the starting state of a new item.
void DialogItem::TransferToDialog(TWindow* child, void* dialog) {
  auto& owner = *static_cast<Dialog*>(dialog);
  if (child && child->GetHandle() && child->IsFlagSet(TWindow::FlagTransfer) &&
      dynamic_cast<TControl*>(child)) {
    owner.FindItem(static_cast<unsigned>(child->GetId())).Transfer(*child, tdSetData);
  }
}

// The reading counterpart, with the same conditions on the child. It also creates missing items,
// which then take their first value from the control.
void DialogItem::TransferFromDialog(TWindow* child, void* dialog) {
  auto& owner = *static_cast<Dialog*>(dialog);
  if (child && child->GetHandle() && child->IsFlagSet(TWindow::FlagTransfer) &&
      dynamic_cast<TControl*>(child)) {
    owner.FindItem(static_cast<unsigned>(child->GetId())).Transfer(*child, tdGetData);
  }
}

// --- The dialog's items ----------------------------------------------------------

DialogItem& Dialog::FindItem(unsigned id) {
  for (TListElement* e = Items.GetFirst(); e; e = e->GetNext()) {
    auto* const item = static_cast<DialogItem*>(e);
    if (item->GetId() == id) {
      return *item;
    }
  }
  // A miss adds an item, so callers always get a usable reference and never need to register an id
  // beforehand. Code that has to know whether an id is in use must ask ExistItem first, since
  // asking here makes the answer yes.
  auto* const item = new DialogItem(*this, id);
  Items.Append(item);
  return *item;
}

// Looks without adding. The radio group walks and InitCombo depend on that: with FindItem in its
// place each id would seem to exist.
bool Dialog::ExistItem(unsigned id) const {
  for (TListElement* e = Items.GetFirst(); e; e = e->GetNext()) {
    if (static_cast<DialogItem*>(e)->GetId() == id) {
      return true;
    }
  }
  return false;
}

void Dialog::TransferData(TTransferDirection direction) {
  if (direction == tdSetData) {
    ForEach(&DialogItem::TransferToDialog, this);
  } else if (direction == tdGetData) {
    ForEach(&DialogItem::TransferFromDialog, this);
  }
}

// Transfers a single control on request. The transfer flag of the child is not consulted here,
// unlike in the pass over all children. Leaving before FindItem keeps a control without a window
// from gaining an item.
void Dialog::TransferChildData(int id, TTransferDirection direction) {
  TWindow* const child = ChildWithId(id);
  if (child == nullptr || child->GetHandle() == nullptr) {
    return;
  }
  FindItem(static_cast<unsigned>(id)).Transfer(*child, direction);
}

bool Dialog::IsChecked(int id, bool now) {
  return FindItem(static_cast<unsigned>(id)).GetCheck(now) != 0;
}

void Dialog::SetCheck(int id, unsigned state, bool now) {
  FindItem(static_cast<unsigned>(id)).SetCheck(state, now);
}

TString<char> Dialog::GetText(int id, bool now) {
  return FindItem(static_cast<unsigned>(id)).GetText(now);
}

void Dialog::SetText(int id, char const* text, bool now) {
  FindItem(static_cast<unsigned>(id)).SetText(text, now);
}

void Dialog::SetText(int id, TString<char> const& text, bool now) {
  FindItem(static_cast<unsigned>(id)).SetText(text, now);
}

void Dialog::ClearText(int id, bool now) {
  FindItem(static_cast<unsigned>(id)).SetText("", now);
}

// Without the now argument the text goes straight to the control, past the item. The item's stored
// text stays as it was until the next transfer reads the control.
void Dialog::SetText(int id, char const* text) {
  ReplaceControlText(GetDlgItem(id), text);
}

void Dialog::ReplaceControlText(HWND control, char const* text) {
  // Text that is already there is not written again, which spares the control the hiding and
  // redrawing below. Null counts as empty text.
  if (control == nullptr || std::strcmp(GetWindowText(control).c_str(), text ? text : "") == 0) {
    return;
  }
  // Hidden while it changes, then redrawn at once: no flicker of the old
  // text over the new.
  bool const visible = ::IsWindowVisible(control) != FALSE;
  if (visible) {
    ::ShowWindow(control, SW_HIDE);
  }
  ::SetWindowTextA(control, text ? text : "");
  // A control that was hidden, or that sits in a hidden dialog, is not shown here; its own
  // visibility stays as it was.
  if (visible) {
    ::ShowWindow(control, SW_SHOW);
    ::RedrawWindow(control, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  }
}

void Dialog::SetText(int id, TString<char> const& text) {
  SetText(id, text.c_str());
}

// 0 stands both for an empty text and for a control that is missing or has no window.
int Dialog::GetTextLength(int id) {
  TWindow* const control = ChildWithId(id);
  return control && control->GetHandle() ? control->GetWindowTextLengthA() : 0;
}

// A child with a window object gets the text through that object. A control the dialog has no such
// object for is reached by its id through the system.
void Dialog::SetControlText(int id, char const* text) {
  TWindow* const control = ChildWithId(id);
  if (control && control->GetHandle()) {
    control->SetWindowText(text);
  } else {
    SetDlgItemTextA(id, text);
  }
}

TString<char> Dialog::GetControlText(int id) {
  return GetWindowText(GetDlgItem(id));
}

// Uses the control's present text as the pattern: "Delete %s?" with "a.txt" becomes "Delete
// a.txt?". Each "%s" gets the same text. The marks are used up by this, so a second call finds
// nothing to fill in unless the pattern is put back first.
void Dialog::ComplementControlText(int id, char const* text) {
  TString<char> const current = GetControlText(id);
  TString<char> result;
  char const* p = current.c_str();
  while (char const* const mark = std::strstr(p, "%s")) {
    result += TString<char>(p, TLength(static_cast<unsigned long>(mark - p)));
    result += text ? text : "";
    // Searching goes on after the mark in the pattern, so a "%s" inside the inserted text is not
    // expanded in turn.
    p = mark + 2;
  }
  result += p;
  SetControlText(id, result.c_str());
}

// Replaces the selection, or the whole content with replaceAll, and leaves the inserted part
// selected. With "one two six", characters 4 to 7 selected and "three" inserted, the parts "one ",
// "three" and " six" are joined, point is 4 and the new selection runs from 4 to 9.
void Dialog::SmartReplaceTextInEditControl(int id, char const* text, bool replaceAll) {
  HWND const edit = GetDlgItem(id);
  if (edit == nullptr) {
    return;
  }
  char const* const inserted = text ? text : "";
  TString<char> result = inserted;
  unsigned point = 0;
  if (!replaceAll) {
    // Read from the control itself, because the selection offsets asked for next refer to its
    // present content and not to the text last stored in the item.
    TString<char> const current = GetText(id, true);
    DWORD start = 0;
    DWORD end = 0;
    LRESULT const answer = ::SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                          reinterpret_cast<LPARAM>(&end));
    unsigned long const length = current.GetLength();
    // The selection is used when the control answered without an error, bit 15 of the start is
    // clear and the start lies within the text. Otherwise result still holds the inserted text
    // alone, and that replaces the whole content.
    if (answer >= 0 && (start & 0x8000) == 0 && start <= length) {
      // Brings the end into the range from start to length, so that the tail appended below begins
      // inside the string or at its terminator.
      end = end < start ? start : (end > length ? length : end);
      result = TString<char>(current.c_str(), TLength(start));
      result += inserted;
      result += current.c_str() + end;
      point = start;
    }
  }
  SetText(id, result, true);
  // The last argument 1 says that the first one is the handle of the control to focus. Because the
  // message is posted, the focus moves after the current message has been handled.
  PostMessageA(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), 1);
  ::SendMessageA(edit, EM_SETSEL, point, point + static_cast<unsigned>(std::strlen(inserted)));
}

// --- Radio groups ------------------------------------------------------------------

unsigned Dialog::GetRadioChecked(unsigned first, unsigned last, bool now) {
  // Walks the ids the caller names, both ends included, without regard to the flag for the last
  // button. FindItem adds items for ids that had none. The answer 0 means that nothing is checked.
  for (unsigned id = first; id <= last; ++id) {
    if (FindItem(id).GetCheck(now) != 0) {
      return id;
    }
  }
  return 0;
}

// Expects count further int arguments, one value per button, for consecutive ids. With first 100,
// count 3, current 2 and the values 1, 2, 3 the buttons are 100 to 102, 101 is checked, and 102 is
// flagged as the last and returned. A count of zero creates nothing and returns first.
int Dialog::CreateRadioGroup(int first, int count, int current, ...) {
  va_list values;
  va_start(values, current);
  int last = first;
  for (int i = 0; i < count; ++i) {
    int const id = first + i;
    int const value = va_arg(values, int);
    // A button that is already there is kept, and just its item is set up again.
    if (ChildWithId(id) == nullptr) {
      new TRadioButton(this, id);
    }
    DialogItem& item = FindItem(static_cast<unsigned>(id));
    item.AttachValue(value);
    // Stored in the item alone; a later transfer brings it to the button.
    item.SetCheck(value == current ? 1u : 0u, false);
    last = id;
  }
  va_end(values);
  if (count > 0) {
    FindItem(static_cast<unsigned>(last)).SetFlags(DialogItem::LastOfRadioGroup);
  }
  return last;
}

// Both walks stop at the item flagged last and at the first id without an
// item: a group made some other way then ends where its items end instead of
// walking on through ids without end.
void Dialog::ResetRadioGroup(int first, int value) {
  for (unsigned id = static_cast<unsigned>(first); ExistItem(id); ++id) {
    DialogItem& item = FindItem(id);
    // Each button of the group is written, so an earlier choice is cleared along with setting the
    // new one. A value that no button carries leaves the group without a check.
    item.SetCheck(item.GetAttachedValue() == value ? 1u : 0u, true);
    if ((item.GetFlags() & DialogItem::LastOfRadioGroup) != 0) {
      break;
    }
  }
}

int Dialog::QueryRadioGroup(int first) {
  return QueryRadioGroup(first, false, 0);
}

int Dialog::QueryRadioGroup(int first, bool useDefault, int defaultValue) {
  return WalkRadioGroup(first, useDefault, defaultValue);
}

// Reads each button from its control and answers the value of the first one checked. With none
// checked the answer is the given default or, without one, the value of the first button; that is
// 0 if the first id has no item.
int Dialog::WalkRadioGroup(int first, bool useDefault, int defaultValue) {
  int firstValue = 0;
  for (unsigned id = static_cast<unsigned>(first); ExistItem(id); ++id) {
    DialogItem& item = FindItem(id);
    if (id == static_cast<unsigned>(first)) {
      firstValue = item.GetAttachedValue();
    }
    if (item.GetCheck(true) != 0) {
      return item.GetAttachedValue();
    }
    if ((item.GetFlags() & DialogItem::LastOfRadioGroup) != 0) {
      break;
    }
  }
  return useDefault ? defaultValue : firstValue;
}

// --- Combo boxes -------------------------------------------------------------------

TComboBoxData* Dialog::InitCombo(int id, int count, TComboBox** box) {
  // An item for this id is taken to mean that the combo box was made before, so it is emptied and
  // used again instead of creating a second control. In that case box is not written, and the
  // caller has to set its pointer beforehand.
  if (ExistItem(static_cast<unsigned>(id))) {
    return ResetCombo(id, count);
  }
  auto* const combo = new TComboBox(this, id, 0u);
  if (box) {
    *box = combo;
  }
  auto* const data = new TComboBoxData;
  data->SetOwner(combo);
  // A new list has no entry selected.
  data->ResetSelections();
  DialogItem& item = FindItem(static_cast<unsigned>(id));
  // Buffer, kind and ownership flag belong together: the destructor of the item frees the data
  // just when both kind and flag are set.
  item.SetTransferBuffer(data);
  item.SetControlType(DialogItem::ctComboBox);
  item.SetFlags(DialogItem::OwnsTransferBuffer);
  item.ResetAttachedValues(count);
  return data;
}

TComboBoxData* Dialog::ResetCombo(int id, int count) {
  // The control may not have a window yet; then just the item and its data are emptied.
  if (HWND const control = GetDlgItem(id)) {
    ::SendMessageA(control, CB_RESETCONTENT, 0, 0);
  }
  DialogItem& item = FindItem(static_cast<unsigned>(id));
  item.ResetAttachedValues(count);
  auto* const data = static_cast<TComboBoxData*>(item.GetTransferBuffer());
  // Null when the item was not set up by InitCombo, for example one that a transfer created. The
  // caller then gets null and must cope with it.
  if (data) {
    data->Clear();
  }
  return data;
}

// Expects count pairs of a string and a long; the values have to be passed as long, since that is
// how they are read. Entry i keeps its value at index i, and GetComboValue goes from the selected
// index back to that value, so the list must stay in the order in which it was filled.
TComboBox* Dialog::CreateCombo(int id, int count, long current, ...) {
  // Asked before InitCombo, which adds the item and would make the answer yes in either case.
  bool const existed = ExistItem(static_cast<unsigned>(id));
  TComboBox* box = nullptr;
  TComboBoxData* const data = InitCombo(id, count, &box);
  DialogItem& item = FindItem(static_cast<unsigned>(id));
  va_list pairs;
  va_start(pairs, current);
  for (int i = 0; i < count; ++i) {
    char const* const text = va_arg(pairs, char const*);
    long const value = va_arg(pairs, long);
    if (data) {
      data->AddString(text ? text : "", value == current);
    }
    item.AttachValue(i, value);
  }
  va_end(pairs);
  // The new control, or null when an existing one was filled again.
  return existed ? nullptr : box;
}

// Unlike CreateCombo this sets up no dialog item and no transfer buffer: each value is handed to
// the control together with its entry. The arguments are pairs here too, a string or string id
// followed by a long.
ComboBox* Dialog::CreateComboBox(int id, int count, bool stringIds, long current, ...) {
  auto* const combo = new ComboBox(this, id);
  va_list pairs;
  va_start(pairs, current);
  for (int i = 0; i < count; ++i) {
    // A string id comes as an int: on x86_64 the rest of its slot is not
    // defined, so it is not read as a pointer.
    char const* entry = nullptr;
    if (stringIds) {
      entry = GetStaticString(va_arg(pairs, int));
    } else {
      char const* const text = va_arg(pairs, char const*);
      entry = text ? text : "";
    }
    long const value = va_arg(pairs, long);
    // The selection uses the index that AddItem answers and not i, so it does not depend on where
    // the entry was placed.
    int const index = combo->AddItem(entry, static_cast<std::int32_t>(value));
    if (value == current) {
      combo->SelectIndex(index);
    }
  }
  va_end(pairs);
  return combo;
}

long Dialog::GetComboValue(int id, bool now) {
  if (now) {
    TransferChildData(id, tdGetData);
  }
  DialogItem& item = FindItem(static_cast<unsigned>(id));
  auto const* const data = static_cast<TComboBoxData const*>(item.GetTransferBuffer());
  // Without a transfer buffer the index comes from the item itself, where Transfer stores the
  // selection of a combo box.
  int const index = data ? data->GetSelIndex() : item.GetAttachedValue();
  // No selection gives -1, which looks the same as an entry whose value is -1. An index past the
  // attached values gives 0.
  return index < 0 ? -1 : item.GetAttachedValue(index);
}
