/*
 * Wraps a system menu handle that is fetched, created or passed in, and destroys it at the end
 * only if told to own it. DeepCopy calls CopyItem for the items in turn, and CopyItem calls
 * DeepCopy again for a popup, so nested menus are rebuilt at any depth.
 */
#include "framework/menus/TMenu.h"

TMenu::TMenu(HWND window, EAutoDelete autoDelete)
    : Handle(GetMenu(window)), ShouldDelete(autoDelete == AutoDelete) {}

TMenu::TMenu(EAutoDelete autoDelete)
    : Handle(CreateMenu()), ShouldDelete(autoDelete == AutoDelete) {}

TMenu::TMenu(HMENU handle, EAutoDelete autoDelete)
    : Handle(handle), ShouldDelete(autoDelete == AutoDelete) {}

TMenu::TMenu(TMenu const& source, EAutoDelete autoDelete)
    : Handle(CreateMenu()), ShouldDelete(autoDelete == AutoDelete) {
  DeepCopy(Handle, source.Handle);
  // Asked for by position, which holds for the copy as well because the items keep their order; -1
  // means that there is no default.
  UINT const defaultItem = GetMenuDefaultItem(source.Handle, TRUE, 0);
  if (defaultItem != static_cast<UINT>(-1)) {
    SetMenuDefaultItem(Handle, defaultItem, TRUE);
  }
}

void TMenu::DeepCopy(HMENU target, HMENU source, int position) {
  if (target == nullptr || source == nullptr) {
    return;
  }
  int const count = GetMenuItemCount(source);
  for (int item = 0; item < count; ++item) {
    if (!CopyItem(target, source, item, position)) {
      break;
    }
    // Moving on keeps the source's order: three items inserted from position 2 land at 2, 3 and 4.
    // A negative position stays negative and goes on appending.
    if (position >= 0) {
      ++position;
    }
  }
}

bool TMenu::CopyItem(HMENU target, HMENU source, int item, int position) {
  UINT const state = GetMenuState(source, static_cast<UINT>(item), MF_BYPOSITION);
  if (state == static_cast<UINT>(-1)) {
    return false;
  }
  char text[257] = {};
  GetMenuStringA(source, static_cast<UINT>(item), text, sizeof(text) - 1, MF_BYPOSITION);
  UINT flags = state;
  UINT_PTR id = 0;
  if (HMENU const popup = GetSubMenu(source, item)) {
    // The popup needs a handle of its own, since a menu destroys its attached popups with itself
    // and two parents must not share one.
    HMENU const copy = CreatePopupMenu();
    DeepCopy(copy, popup);
    // Only the popup flag: the high byte of a popup's state is its count.
    flags = MF_POPUP;
    id = reinterpret_cast<UINT_PTR>(copy);
  } else {
    id = ::GetMenuItemID(source, item);
  }
  LPCSTR const content = (flags & MF_SEPARATOR) != 0 ? nullptr : text;
  if (position < 0) {
    AppendMenuA(target, flags, id, content);
  } else {
    InsertMenuA(target, static_cast<UINT>(position), flags | MF_BYPOSITION, id, content);
  }
  return true;
}

TMenu::~TMenu() {
  if (ShouldDelete && Handle) {
    DestroyMenu(Handle);
  }
}

int TMenu::GetMenuItemID(int position) const {
  return static_cast<int>(::GetMenuItemID(Handle, position));
}

void TMenu::DrawItem(DRAWITEMSTRUCT&) {}

TPopupMenu::TPopupMenu(EAutoDelete autoDelete) : TMenu(CreatePopupMenu(), autoDelete) {}

TPopupMenu::~TPopupMenu() = default;
