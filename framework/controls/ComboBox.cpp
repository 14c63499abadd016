/*
 * Keeps text and value pairs beside a system combo box, so that the same calls work with and
 * without a window. SetupWindow fills the new window from the pairs, and CleanupWindow reads
 * texts, values and selection back before it goes. While the window exists, the getters ask it
 * rather than the object.
 */
#include "framework/controls/ComboBox.h"

#include "foundation/text/LocalizedStrings.h"

#include <algorithm>
#include <vector>

TComboItemGerm::TComboItemGerm(int value, int bitmap, char const* text)
    : Value(value), Text(TStaticString(text)), Bitmap(bitmap) {}

TComboItemGerm::TComboItemGerm(int value, int bitmap, long messageId)
    : Value(value), Text(messageId), Bitmap(bitmap) {}

TComboItemGerm::TComboItemGerm(int value, int bitmap, TString<char> const& text)
    : Value(value), Text(text), Bitmap(bitmap) {}

ComboBox::ComboBox(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {}

ComboBox::ComboBox(TWindow* parent, int id, int x, int y, int w, int h, std::uint32_t style,
                   TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
  Attr.Style = style;
}

ComboBox::~ComboBox() = default;

int ComboBox::GetCount() {
  return GetHandle() ? static_cast<int>(SendMessage(CB_GETCOUNT)) : static_cast<int>(Items.size());
}

int ComboBox::AddItem(char const* text, std::int32_t value) {
  // Stored with a window too, because SelectValue searches Items and not the window.
  Items.push_back({TString<char>(text), value});
  if (GetHandle() == nullptr) {
    return -1;
  }
  int const index =
      static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : "")));
  // A negative answer is CB_ERR or CB_ERRSPACE: no item was added that could carry the value.
  if (index >= 0) {
    SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(value));
  }
  return index;
}

int ComboBox::AddItem(long messageId, std::int32_t value) {
  return AddItem(GetStaticString(static_cast<int>(messageId)), value);
}

int ComboBox::SelectIndex(int index) {
  // The window answers the index it took, or -1 when the index is past the end. Without a window
  // the index is kept unchecked.
  SelectedIndex =
      GetHandle() ? static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))) : index;
  return SelectedIndex;
}

int ComboBox::SelectValue(std::int32_t value) {
  auto const found = std::find_if(Items.begin(), Items.end(),
                                  [value](TItem const& item) { return item.Value == value; });
  if (found != Items.end()) {
    SelectIndex(static_cast<int>(found - Items.begin()));
  }
  return SelectedIndex;
}

int ComboBox::GetSelectedIndex() {
  if (GetHandle()) {
    SelectedIndex = static_cast<int>(SendMessage(CB_GETCURSEL));
  }
  return SelectedIndex;
}

std::int32_t ComboBox::GetSelectedValue() {
  if (GetHandle() == nullptr) {
    // The index may be out of range here, since SelectIndex didn't check it.
    if (SelectedIndex < 0 || SelectedIndex >= static_cast<int>(Items.size())) {
      return 0;
    }
    return Items[static_cast<std::size_t>(SelectedIndex)].Value;
  }
  int index = static_cast<int>(SendMessage(CB_GETCURSEL));
  if (index < 0) {
    // An empty list is caught first; CB_GETITEMDATA would answer CB_ERR, which reads as a value of
    // -1.
    if (SendMessage(CB_GETCOUNT) <= 0) {
      return 0;
    }
    index = 0;
  }
  return static_cast<std::int32_t>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)));
}

void ComboBox::Clear() {
  if (GetHandle()) {
    SendMessage(CB_RESETCONTENT);
  }
  Items.clear();
}

void ComboBox::SetupWindow() {
  TControl::SetupWindow();
  for (std::size_t i = 0; i < Items.size(); ++i) {
    int const index = static_cast<int>(
        SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Items[i].Text.c_str())));
    SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(Items[i].Value));
    // Selected only after its item is added, as CB_SETCURSEL fails on an index the list doesn't
    // have yet.
    if (static_cast<int>(i) == SelectedIndex) {
      SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
    }
  }
}

void ComboBox::CleanupWindow() {
  // What the window changed survives it, its selection too: the value read
  // after the window is gone is the one the user chose.
  SelectedIndex = static_cast<int>(SendMessage(CB_GETCURSEL));
  for (std::size_t i = 0; i < Items.size(); ++i) {
    WPARAM const at = static_cast<WPARAM>(i);
    LRESULT const length = SendMessage(CB_GETLBTEXTLEN, at);
    // The window has no item at this index, so the stored pair stays as it was.
    if (length < 0) {
      continue;
    }
    // CB_GETLBTEXTLEN doesn't count the closing null, hence the extra character.
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    SendMessage(CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text.data()));
    Items[i].Text = TString<char>(text.data());
    Items[i].Value = static_cast<std::int32_t>(SendMessage(CB_GETITEMDATA, at));
  }
  TControl::CleanupWindow();
}
