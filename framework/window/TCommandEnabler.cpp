/*
 * Answers enable requests, with a menu item as the element that changes. The base class only
 * records that a request was handled; TMenuItemEnabler adds the Windows menu calls, which find the
 * item by position, so the menu's order must not shift before the answer.
 */
#include "framework/window/TCommandEnabler.h"

TCommandEnabler::TCommandEnabler(unsigned id, HWND receiver)
    : Id(id), Receiver(receiver), Flags(0) {}

void TCommandEnabler::Enable(bool) {
  SetHandled();
}

TMenuItemEnabler::TMenuItemEnabler(HMENU menu, unsigned id, HWND receiver, int position)
    : TCommandEnabler(id, receiver), Menu(menu), Position(position) {
  if (id == 0xFFFFFFFFu) {
    Flags |= NonSender;
  }
}

void TMenuItemEnabler::Enable(bool enable) {
  // Only Enable marks the request handled; a handler that just sets a text or a check leaves it
  // unhandled.
  TCommandEnabler::Enable(enable);
  EnableMenuItem(Menu, static_cast<UINT>(Position),
                 MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
}

void TMenuItemEnabler::SetText(char const* text) {
  ModifyMenuA(Menu, static_cast<UINT>(Position), MF_BYPOSITION | MF_STRING, Id, text);
}

void TMenuItemEnabler::SetCheck(bool check) {
  CheckMenuItem(Menu, static_cast<UINT>(Position),
                MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void TMenuItemEnabler::SetRadioCheck(bool check) {
  char text[200] = {};
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  // Type and state are read first so that the write below changes only the radio and check bits.
  info.fMask = MIIM_STATE | MIIM_TYPE;
  info.dwTypeData = text;
  info.cch = sizeof text - 1;
  if (!GetMenuItemInfoA(Menu, static_cast<UINT>(Position), TRUE, &info)) {
    return;
  }
  if (check) {
    info.fType |= MFT_RADIOCHECK;
    info.fState |= MFS_CHECKED;
  } else {
    info.fType &= ~static_cast<UINT>(MFT_RADIOCHECK);
    info.fState &= ~static_cast<UINT>(MFS_CHECKED);
  }
  SetMenuItemInfoA(Menu, static_cast<UINT>(Position), TRUE, &info);
}

void TMenuItemEnabler::SetDefault() {
  SetMenuDefaultItem(Menu, static_cast<UINT>(Position), TRUE);
}
