#include "framework/menus/TMenu.h"

TMenu::TMenu(HWND window, EAutoDelete autoDelete)
    : Handle(GetMenu(window)), ShouldDelete(autoDelete == AutoDelete) {}

TMenu::TMenu(EAutoDelete autoDelete)
    : Handle(CreateMenu()), ShouldDelete(autoDelete == AutoDelete) {}

TMenu::TMenu(HMENU handle, EAutoDelete autoDelete)
    : Handle(handle), ShouldDelete(autoDelete == AutoDelete) {}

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
