/*
 * Drives two combo controls through the kit's SftBox calls and turns a system combo box into a
 * button. Both kit boxes keep their bitmaps in a TKitPictures, whose largest picture is handed to
 * the kit under item index -1 to declare the picture size. The table-filled box is built wholly in
 * SetupWindow, and its Value carries the selection while there is no window. The edit box is
 * filled by its caller once the window exists, between StartItemInit and EndItemInit. On cleanup
 * both read what they need from the live window first and drop their pictures last.
 */
#include "framework/controls/TComboBoxEx.h"

#include "framework/graphics/TBitmap.h"
#include "framework/window/ControlKits.h"
#include "framework/window/TApplication.h"

#include <algorithm>
#include <new>

namespace {

// WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_GROUP | WS_TABSTOP,
// 0x2000, and the kit's kind in the two lowest bits.
constexpr std::uint32_t kComboExStyle = 0x50B12002;
// Differs from kComboExStyle only in the two lowest bits, which are 0 here and 2 there.
constexpr std::uint32_t kComboEditStyle = 0x50B12000;

// The one column of a kit box: 400 pixels wide, the system's colours and an
// empty title.
SFTBOX_COLUMN const& Column() {
  // Built on the first call and shared by the boxes; being static, its address stays valid after
  // SetupWindow has passed it to the kit.
  static SFTBOX_COLUMN const column = [] {
    SFTBOX_COLUMN c{};
    c.Width = 400;
    c.TextColor = c.BackColor = c.SelTextColor = c.SelBackColor = -1;
    c.Title = "";
    c.Shown = 1;
    return c;
  }();
  return column;
}

HINSTANCE HandleOf(TModule* module) {
  return module ? module->GetHandle() : nullptr;
}

} // namespace

// --- Pictures ----------------------------------------------------------------

TKitPictures::TKitPictures() = default;

// Defined here because destroying the unique_ptrs needs the complete TBitmap, which the header
// only declares.
TKitPictures::~TKitPictures() = default;

// Ids are unique in the list, since Get adds one only after this search has missed. The pointer is
// borrowed and dies with Clear.
TBitmap* TKitPictures::Find(int id) const {
  for (auto const& picture : Pictures) {
    if (picture.first == id) {
      return picture.second.get();
    }
  }
  return nullptr;
}

TBitmap* TKitPictures::Get(int id, HINSTANCE module) {
  if (TBitmap* const known = Find(id)) {
    return known;
  }
  auto bitmap = std::make_unique<TBitmap>(module, TResId(id));
  // A failed load is not remembered, so the next Get for the id tries the module again.
  if (static_cast<HBITMAP>(*bitmap) == nullptr) {
    return nullptr;
  }
  // Taken before the move empties the unique_ptr. The bitmap itself stays where it is when the
  // vector grows.
  TBitmap* const added = bitmap.get();
  Pictures.emplace_back(id, std::move(bitmap));
  int const width = added->Width();
  int const height = added->Height();
  // Both comparisons are strict, so of equally large pictures the first one loaded stays the
  // largest.
  if (width > LargestWidth || height > LargestHeight) {
    Largest = added;
    LargestWidth = width;
    LargestHeight = height;
  }
  return added;
}

// Largest points into the list and must be reset with it; the zero sizes let the next set of
// pictures compete afresh.
void TKitPictures::Clear() {
  Pictures.clear();
  Largest = nullptr;
  LargestWidth = LargestHeight = 0;
}

// --- The table-filled drop-down list --------------------------------------------

TComboBoxEx::TComboBoxEx(TWindow* parent, int resourceId, TComboItemGerm const* table, long value)
    : TSftBox(parent, resourceId), Table(table), Value(value) {}

// Only the table's address is kept, so the table must still exist when SetupWindow walks it.
TComboBoxEx::TComboBoxEx(TWindow* parent, int id, int x, int y, int w, int h,
                         TComboItemGerm const* table, long value)
    : TSftBox(parent, id, x, y, w, h), Table(table), Value(value) {
  Attr.Style = kComboExStyle;
  Attr.ExStyle = WS_EX_CLIENTEDGE;
}

TComboBoxEx::~TComboBoxEx() = default;

TComboBoxEx* TComboBoxEx::New(TWindow* parent, int resourceId, TComboItemGerm const* table,
                              long value) {
  return new (std::nothrow) TComboBoxEx(parent, resourceId, table, value);
}

TComboBoxEx* TComboBoxEx::New(TWindow* parent, int id, int x, int y, int w, int h,
                              TComboItemGerm const* table, long value) {
  return new (std::nothrow) TComboBoxEx(parent, id, x, y, w, h, table, value);
}

long TComboBoxEx::GetItemId() {
  if (GetHandle() == nullptr) {
    return Value;
  }
  int const selected = SftBox_GetCurSel(GetHandle());
  // Item data comes back as a DWORD; the step through int32 makes a stored 0xFFFFFFFF read as -1
  // whatever the width of long.
  return selected >= 0 ? static_cast<long>(
                             static_cast<std::int32_t>(SftBox_GetItemData(GetHandle(), selected)))
                       : Value;
}

// Before the window exists the value is only stored, and SetupWindow selects its item. With a
// window but no matching item the selection stays, and GetItemId goes on answering the selected
// item's value.
void TComboBoxEx::SelectItem(long value) {
  Value = value;
  if (GetHandle()) {
    int const index = SftBox_FindItem(GetHandle(), 0, static_cast<DWORD>(value));
    if (index >= 0) {
      SftBox_SetCurSel(GetHandle(), index);
    }
  }
}

void TComboBoxEx::SetupWindow() {
  TSftBox::SetupWindow();
  HWND const box = GetHandle();
  // The table has no count and ends at its first empty germ. A null or empty table leaves the box
  // without items, yet the column and line settings below still apply.
  if (Table && !Table[0].IsEmpty()) {
    HINSTANCE const module = HandleOf(GetApplication());
    // A pass of its own for the pictures, because the largest is known only after all are loaded
    // and is declared before the first item goes in.
    for (TComboItemGerm const* germ = Table; !germ->IsEmpty(); ++germ) {
      if (germ->GetBitmap() != 0) {
        Pictures.Get(germ->GetBitmap(), module);
      }
    }
    if (TBitmap* const largest = Pictures.GetLargest()) {
      SftBox_SetItemBitmap(box, -1, *largest);
    }
    for (TComboItemGerm const* germ = Table; !germ->IsEmpty(); ++germ) {
      int const index = SftBox_AddString_A(box, germ->GetText());
      if (index < 0) {
        continue;
      }
      // Finds nothing for id 0, which the first pass skips, or for a picture that failed to load;
      // the item then goes without one.
      if (TBitmap* const picture = Pictures.Find(germ->GetBitmap())) {
        SftBox_SetItemBitmap(box, index, *picture);
      }
      SftBox_SetItemData(box, index, static_cast<DWORD>(germ->GetValue()));
      // If several germs share the value, the last one ends up selected, as each match selects
      // again.
      if (germ->GetValue() == Value) {
        SftBox_SetCurSel(box, index);
      }
    }
  }
  SftBox_SetColumns(box, 1, &Column());
  // ItemLines and Sorted are read only here in this class, so they must be set before the window
  // is created.
  SftBox_SetItemLines(box, ItemLines);
  if (Sorted) {
    SftBox_SortItemsEx(box, -1, 0, 0);
  }
}

void TComboBoxEx::CleanupWindow() {
  // Must come before the base cleanup, while the selection can still be asked of the window; a
  // window created again then starts with the same item.
  Value = GetItemId();
  TSftBox::CleanupWindow();
  Pictures.Clear();
}

// --- The kit box with an edit field -----------------------------------------------

TComboEditBox::TComboEditBox(TWindow* parent, int resourceId) : TSftBox(parent, resourceId) {}

TComboEditBox::TComboEditBox(TWindow* parent, int id, int x, int y, int w, int h)
    : TSftBox(parent, id, x, y, w, h) {
  Attr.Style = kComboEditStyle;
  Attr.ExStyle = WS_EX_CLIENTEDGE;
}

TComboEditBox::~TComboEditBox() = default;

TComboEditBox* TComboEditBox::New(TWindow* parent, int resourceId) {
  return new (std::nothrow) TComboEditBox(parent, resourceId);
}

TComboEditBox* TComboEditBox::New(TWindow* parent, int id, int x, int y, int w, int h) {
  return new (std::nothrow) TComboEditBox(parent, id, x, y, w, h);
}

// Hands over whichever picture is largest at the time of the call. RegisterBitmap may declare
// repeatedly, while EndItemInit does so only if nothing has since the last cleanup.
void TComboEditBox::DeclarePictureSize() {
  if (TBitmap* const largest = Pictures.GetLargest()) {
    SftBox_SetItemBitmap(GetHandle(), -1, *largest);
  }
  SizeDeclared = true;
}

// Needs a matching EndItemInit, or the box stays without redrawing.
void TComboEditBox::StartItemInit() {
  SendMessage(WM_SETREDRAW, FALSE);
}

void TComboEditBox::EndItemInit() {
  SendMessage(WM_SETREDRAW, TRUE);
  // Add registers pictures without declaring, so their size is settled here, after the batch. A
  // batch without pictures leaves the mark unset for a later one.
  if (!SizeDeclared && Pictures.GetCount() > 0) {
    DeclarePictureSize();
  }
}

TBitmap* TComboEditBox::RegisterBitmap(int pictureId, bool declare) {
  TBitmap* const picture = Pictures.Get(pictureId, HandleOf(GetCommonRsc()));
  if (declare) {
    DeclarePictureSize();
  }
  return picture;
}

// A negative result from the kit is returned as it is, with nothing else set. Level 0 and picture
// 0 mean none, and a picture that can't be loaded still leaves a valid item: Add("A", -1, 2)
// stores 0xFFFFFFFF at level 2, which GetSelectedItem reads back as -1.
int TComboEditBox::Add(char const* text, long data, int level, int pictureId) {
  HWND const box = GetHandle();
  int const index = SftBox_AddString_A(box, text);
  if (index < 0) {
    return index;
  }
  SftBox_SetItemData(box, index, static_cast<DWORD>(data));
  if (level != 0) {
    SftBox_SetItemLevel(box, index, level);
  }
  if (pictureId != 0) {
    if (TBitmap* const picture = RegisterBitmap(pictureId, false)) {
      SftBox_SetItemBitmap(box, index, *picture);
    }
  }
  return index;
}

// Without a selection the target of the pointer is left untouched, so callers must check the index
// first.
int TComboEditBox::GetSelectedItem(long* data) {
  int const selected = SftBox_GetCurSel(GetHandle());
  if (selected >= 0 && data) {
    *data = static_cast<long>(static_cast<std::int32_t>(SftBox_GetItemData(GetHandle(), selected)));
  }
  return selected;
}

void TComboEditBox::SelectItem(long data) {
  int const index = SftBox_FindItem(GetHandle(), 0, static_cast<DWORD>(data));
  // A negative index is passed on deliberately: unlike in TComboBoxEx, unknown data clears the
  // selection.
  SftBox_SetCurSel(GetHandle(), index);
  if (index >= 0) {
    SftBox_MakeRowVisible(GetHandle(), index);
  }
}

void TComboEditBox::EnableItem(int index, bool enable) {
  SftBox_SetItemStatus(GetHandle(), index, enable);
}

void TComboEditBox::SetEditedString(char const* text) {
  SetWindowText(text);
}

TString<char> TComboEditBox::GetEditedString() {
  return GetWindowText(GetHandle());
}

void TComboEditBox::SetupWindow() {
  TSftBox::SetupWindow();
  SftBox_SetColumns(GetHandle(), 1, &Column());
  SftBox_ShowDropDown(GetHandle(), 1);
}

void TComboEditBox::CleanupWindow() {
  // Selection and text are read before the base cleanup, while the window can still answer.
  // HadSelection tells whether SelectedData was written this time.
  HadSelection = GetSelectedItem(&SelectedData) >= 0;
  EditedText = GetEditedString();
  TSftBox::CleanupWindow();
  Pictures.Clear();
  // Goes with the cleared pictures, so that a new window gets its picture size declared again.
  SizeDeclared = false;
}

// --- The menu button combo box -----------------------------------------------

DEFINE_RESPONSE_TABLE1(TComboForMenu, TComboBox)
EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_RBUTTONDOWN, EvIgnoredButton, v_U_POINT),
    EV_MESSAGE(WM_MBUTTONDOWN, EvIgnoredButton, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvIgnoredButton, v_U_POINT),
    EV_MESSAGE(WM_RBUTTONDBLCLK, EvIgnoredButton, v_U_POINT),
    EV_MESSAGE(WM_MBUTTONDBLCLK, EvIgnoredButton, v_U_POINT), END_RESPONSE_TABLE;

TComboForMenu::TComboForMenu(TWindow* parent, int resourceId)
    : TComboBox(parent, resourceId, 0, nullptr) {}

// The zeros are the style and the text limit; a limit of 0 is not sent to the window.
TComboForMenu::TComboForMenu(TWindow* parent, int id, int x, int y, int w, int h)
    : TComboBox(parent, id, x, y, w, h, 0, 0, nullptr) {}

TComboForMenu::~TComboForMenu() = default;

void TComboForMenu::SetComboTitle(char const* text) {
  TString<char> const title(text);
  // Without a window the title is not even stored, so it must be set after creation. The
  // comparison is with the remembered title, not with the list's content.
  if (GetHandle() == nullptr || ArrayElementsEqual(title, Title)) {
    return;
  }
  Title = title;
  // Emptying the list first puts the new title at index 0, which is what gets selected.
  ClearList();
  AddString(Title.c_str());
  SetSelIndex(0);
}

// The press is not passed on to the system control, which would otherwise drop its list.
void TComboForMenu::EvLButtonDown(unsigned, TPoint&) {
  OnComboClick();
}

// Swallows the message. A quick second left press arriving as a double click therefore causes no
// second OnComboClick.
void TComboForMenu::EvIgnoredButton(unsigned, TPoint&) {}

void TComboForMenu::CleanupWindow() {
  TComboBox::CleanupWindow();
  // A new window starts with an empty list; a title kept from the old one would make SetComboTitle
  // skip the same text.
  Title = TString<char>();
}
