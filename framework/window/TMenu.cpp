/*
 * Wraps the system's menu functions in objects that hold one handle and a flag saying whether the
 * destructor destroys it. The constructors create, load, copy or wrap a handle. The query and
 * change methods then reach it through the virtual GetHandle, while assignment tests and empties
 * Handle directly, as the destructor does. Copying runs through DeepCopy and CopyItem, which call
 * each other for nested popups, so a copy shares no popup handle with its source. Most failures
 * come back as the system's own result, and TXMenu is there for code that wants to raise one.
 */
#include "framework/window/TMenu.h"

TMenuItemInfo::TMenuItemInfo(UINT mask) : MENUITEMINFOA{} {
  cbSize = sizeof(MENUITEMINFOA);
  fMask = mask;
}

TMenuItemInfo::TMenuItemInfo(HMENU menu, UINT item, bool byPosition, UINT mask, char* text,
                             UINT textSize)
    : TMenuItemInfo(mask) {
  // cch goes in as the size of the buffer and the system overwrites it with the length of the
  // text, so textSize must count the terminating null.
  if (text) {
    dwTypeData = text;
    cch = textSize;
  }
  ::GetMenuItemInfoA(menu, item, byPosition, this);
}

TMenu::TMenu(EAutoDelete autoDelete)
    : Handle(::CreateMenu()), ShouldDelete(autoDelete == AutoDelete) {}

TMenu::TMenu(TMenu const& source, EAutoDelete autoDelete)
    : Handle(::CreateMenu()), ShouldDelete(autoDelete == AutoDelete) {
  // Virtual calls stay in TMenu while this constructor runs, so the copy goes into the Handle made
  // above even when a derived class overrides GetHandle.
  DeepCopy(*this, source);
}

TMenu::TMenu(HMENU handle, EAutoDelete autoDelete)
    : Handle(handle), ShouldDelete(autoDelete == AutoDelete) {}

TMenu::TMenu(HWND window, EAutoDelete autoDelete)
    : Handle(::GetMenu(window)), ShouldDelete(autoDelete == AutoDelete) {}

TMenu::TMenu(void const* menuTemplate)
    : Handle(::LoadMenuIndirectA(menuTemplate)), ShouldDelete(true) {}

TMenu::TMenu(HINSTANCE module, TResId id) : Handle(::LoadMenuA(module, id)), ShouldDelete(true) {}

TMenu& TMenu::operator=(TMenu const& other) {
  // The handle itself survives and only its items change, so a window that shows this menu keeps a
  // valid one. Deleting an item also destroys its popup. A source without a handle leaves this
  // menu empty, because DeepCopy returns at once.
  if (&other != this && Handle) {
    while (::GetMenuItemCount(Handle) > 0) {
      ::DeleteMenu(Handle, 0, MF_BYPOSITION);
    }
    DeepCopy(*this, other);
  }
  return *this;
}

TMenu::~TMenu() {
  // DestroyMenu also destroys every popup below the handle, so an object that wraps one of those
  // popups must not be auto-delete as well.
  if (ShouldDelete && Handle) {
    ::DestroyMenu(Handle);
  }
}

void TMenu::MeasureItem(MEASUREITEMSTRUCT&) {}

void TMenu::DrawItem(DRAWITEMSTRUCT&) {}

bool TMenu::AppendMenu(UINT flags, UINT_PTR id, char const* text) {
  return ::AppendMenuA(GetHandle(), flags, id, text) != FALSE;
}

bool TMenu::AppendMenu(UINT flags, UINT_PTR id, HBITMAP bitmap) {
  // The bitmap handle travels in the text parameter, and MF_BITMAP is what tells the system not to
  // read it as a string.
  return ::AppendMenuA(GetHandle(), flags | MF_BITMAP, id, reinterpret_cast<char const*>(bitmap)) !=
         FALSE;
}

bool TMenu::InsertMenu(UINT item, UINT flags, UINT_PTR id, char const* text) {
  return ::InsertMenuA(GetHandle(), item, flags, id, text) != FALSE;
}

bool TMenu::InsertMenu(UINT item, UINT flags, UINT_PTR id, HBITMAP bitmap) {
  return ::InsertMenuA(GetHandle(), item, flags | MF_BITMAP, id,
                       reinterpret_cast<char const*>(bitmap)) != FALSE;
}

bool TMenu::ModifyMenu(UINT item, UINT flags, UINT_PTR id, char const* text) {
  return ::ModifyMenuA(GetHandle(), item, flags, id, text) != FALSE;
}

bool TMenu::ModifyMenu(UINT item, UINT flags, UINT_PTR id, HBITMAP bitmap) {
  return ::ModifyMenuA(GetHandle(), item, flags | MF_BITMAP, id,
                       reinterpret_cast<char const*>(bitmap)) != FALSE;
}

UINT TMenu::CheckMenuItem(UINT item, UINT check) {
  // The result is the item's previous check state, or 0xFFFFFFFF when there is no such item.
  return static_cast<UINT>(::CheckMenuItem(GetHandle(), item, check));
}

bool TMenu::CheckRadioItem(UINT first, UINT last, UINT check, UINT flags) {
  return ::CheckMenuRadioItem(GetHandle(), first, last, check, flags) != FALSE;
}

bool TMenu::DeleteMenu(UINT item, UINT flags) {
  return ::DeleteMenu(GetHandle(), item, flags) != FALSE;
}

bool TMenu::RemoveMenu(UINT item, UINT flags) {
  // Unlike DeleteMenu, this only detaches a popup: its handle stays valid and the caller has to
  // attach it elsewhere or destroy it.
  return ::RemoveMenu(GetHandle(), item, flags) != FALSE;
}

UINT TMenu::EnableMenuItem(UINT item, UINT enable) {
  return static_cast<UINT>(::EnableMenuItem(GetHandle(), item, enable));
}

int TMenu::GetMenuItemCount() const {
  return ::GetMenuItemCount(GetHandle());
}

UINT TMenu::GetMenuState(UINT item, UINT flags) const {
  return ::GetMenuState(GetHandle(), item, flags);
}

int TMenu::GetMenuString(UINT item, char* text, int size, UINT flags) const {
  return ::GetMenuStringA(GetHandle(), item, text, size, flags);
}

HMENU TMenu::GetSubMenu(int position) const {
  return ::GetSubMenu(GetHandle(), position);
}

bool TMenu::GetMenuItemInfo(UINT item, bool byPosition, MENUITEMINFOA& info) const {
  // The caller must have set info.cbSize and info.fMask, which TMenuItemInfo does in its
  // constructor.
  return ::GetMenuItemInfoA(GetHandle(), item, byPosition, &info) != FALSE;
}

bool TMenu::SetMenuItemInfo(UINT item, bool byPosition, MENUITEMINFOA const& info) {
  return ::SetMenuItemInfoA(GetHandle(), item, byPosition, &info) != FALSE;
}

bool TMenu::InsertMenuItem(UINT item, bool byPosition, MENUITEMINFOA const& info) {
  return ::InsertMenuItemA(GetHandle(), item, byPosition, &info) != FALSE;
}

UINT TMenu::GetDefaultItem(bool byPosition, UINT flags) const {
  return ::GetMenuDefaultItem(GetHandle(), byPosition, flags);
}

bool TMenu::SetDefaultItem(UINT item, bool byPosition) {
  return ::SetMenuDefaultItem(GetHandle(), item, byPosition) != FALSE;
}

bool TMenu::SetMenuItemBitmaps(UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  return ::SetMenuItemBitmaps(GetHandle(), item, flags, unchecked, checked) != FALSE;
}

TSize TMenu::GetMenuCheckMarkDimensions() {
  LONG const dimensions = ::GetMenuCheckMarkDimensions();
  // The system packs the width in the low word and the height in the high word: 0x0010000F becomes
  // 15 by 16.
  return TSize(LOWORD(dimensions), HIWORD(dimensions));
}

bool TMenu::GetMenuCheckMarkDimensions(TSize& size) {
  size = GetMenuCheckMarkDimensions();
  return true;
}

int TMenu::GetMenuItemID(int position) const {
  HMENU const handle = GetHandle();
  // The popup test comes first because the system answers -1 for the id of a popup item. A popup
  // whose first item has id 101 answers 100; one that starts with a nested popup answers -1 - 1 =
  // -2.
  if (HMENU const popup = ::GetSubMenu(handle, position)) {
    if (::GetMenuItemCount(popup) <= 0) {
      return 0;
    }
    return static_cast<int>(::GetMenuItemID(popup, 0)) - 1;
  }
  return static_cast<int>(::GetMenuItemID(handle, position));
}

bool TMenu::CopyItem(HMENU target, HMENU source, int item, int position, bool readSeparatorText) {
  UINT const state = ::GetMenuState(source, static_cast<UINT>(item), MF_BYPOSITION);
  // The system reports a missing item as -1. Returning false here ends the loop in DeepCopy, so a
  // count that runs past the end of the source copies only what exists.
  if (state == static_cast<UINT>(-1)) {
    return false;
  }
  HMENU const popup = ::GetSubMenu(source, item);
  // The high byte of a popup's state is its item count, which may look like
  // the separator flag.
  bool const separator = popup == nullptr && (state & MF_SEPARATOR) != 0;
  char text[257] = {};
  if (!separator || readSeparatorText) {
    ::GetMenuStringA(source, static_cast<UINT>(item), text, 256, MF_BYPOSITION);
  }
  UINT flags = state;
  UINT_PTR id = 0;
  if (popup) {
    // The nested popup is filled completely before it is attached. Once it is attached, the target
    // menu owns the new handle and destroys it with itself.
    HMENU const copy = ::CreatePopupMenu();
    DeepCopy(copy, popup);
    // Only the popup flag: the rest of a popup's state is not the item's.
    flags = MF_POPUP;
    id = reinterpret_cast<UINT_PTR>(copy);
  } else {
    id = ::GetMenuItemID(source, item);
  }
  char const* const content = separator ? nullptr : text;
  // Inserting needs MF_BYPOSITION, since without it the system would take the position for a
  // command id.
  if (position < 0) {
    ::AppendMenuA(target, flags, id, content);
  } else {
    ::InsertMenuA(target, static_cast<UINT>(position), flags | MF_BYPOSITION, id, content);
  }
  return true;
}

void TMenu::DeepCopy(TMenu& target, TMenu const& source, int first, int count) {
  HMENU const to = target.GetHandle();
  HMENU const from = source.GetHandle();
  if (to == nullptr || from == nullptr) {
    return;
  }
  // Asked by position; without a default item the answer is -1, which as an unsigned value matches
  // no index in the loop.
  UINT const defaultItem = ::GetMenuDefaultItem(from, TRUE, 0);
  int const end = count < 0 ? ::GetMenuItemCount(from) : first + count;
  for (int item = first; item < end; ++item) {
    if (!CopyItem(to, from, item, -1, false)) {
      break;
    }
    // The copy was appended, so it sits at the target's last position and not at its source index:
    // source item 0 added to a menu of three items lands at 3, which is the new count 4 minus 1.
    if (static_cast<UINT>(item) == defaultItem) {
      ::SetMenuDefaultItem(to, static_cast<UINT>(::GetMenuItemCount(to) - 1), TRUE);
    }
  }
}

void TMenu::DeepCopy(TMenu& target, int position, TMenu const& source, int first, int count) {
  HMENU const to = target.GetHandle();
  HMENU const from = source.GetHandle();
  if (to == nullptr || from == nullptr) {
    return;
  }
  int const end = count < 0 ? ::GetMenuItemCount(from) : first + count;
  for (int item = first; item < end; ++item) {
    if (!CopyItem(to, from, item, position, true)) {
      break;
    }
    // Moving on after each insertion keeps the source order: two items inserted at 2 land at 2 and
    // 3. A negative position must stay negative, as it means append. This overload does not set a
    // default item.
    if (position >= 0) {
      ++position;
    }
  }
}

void TMenu::DeepCopy(HMENU target, HMENU source) {
  // Both wrappers are NoAutoDelete, so the handles outlive these locals.
  TMenu to(target, NoAutoDelete);
  TMenu const from(source, NoAutoDelete);
  DeepCopy(to, from);
}

TPopupMenu::TPopupMenu(EAutoDelete autoDelete) : TMenu(::CreatePopupMenu(), autoDelete) {}

TPopupMenu::TPopupMenu(HMENU handle, EAutoDelete autoDelete) : TMenu(handle, autoDelete) {}

TPopupMenu::TPopupMenu(TMenu& menu, EAutoDelete autoDelete)
    : TMenu(::CreatePopupMenu(), autoDelete) {
  DeepCopy(*this, menu);
}

TPopupMenu::~TPopupMenu() = default;

int TPopupMenu::TrackPopupMenu(UINT flags, int x, int y, int reserved, HWND window,
                               RECT const* rect) {
  // With TPM_RETURNCMD in flags the result is the chosen item's id, or 0 when nothing was chosen;
  // without it, nonzero only means success.
  return ::TrackPopupMenu(GetHandle(), flags, x, y, reserved, window, rect);
}

int TPopupMenu::TrackPopupMenu(UINT flags, TPoint const& point, int reserved, HWND window,
                               RECT const* rect) {
  return TrackPopupMenu(flags, point.x, point.y, reserved, window, rect);
}

TSystemMenu::TSystemMenu(HWND window, bool revert)
    : TMenu(::GetSystemMenu(window, revert), NoAutoDelete) {}

TXMenu::TXMenu(unsigned resId) : TXUvelle(FrameworkText(resId), resId) {}

TXMenu* TXMenu::Clone() {
  return new TXMenu(*this);
}

void TXMenu::Throw() {
  // A throw copies the static type, so this override is what lets handlers catch a TXMenu and not
  // just its base. The copy also makes it harmless that Raise throws from a temporary.
  throw *this;
}

void TXMenu::Raise(unsigned resId) {
  TXMenu(resId).Throw();
}
