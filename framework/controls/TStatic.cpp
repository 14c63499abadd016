/*
 * Wraps the system's static control and moves its text to and from a transfer buffer of TextLimit
 * bytes. Clear and Transfer set the text through the virtual SetWindowText, so in a TStaticText
 * they also call InvalidateBehind first.
 */
#include "framework/controls/TStatic.h"

#include <string>

DEFINE_RESPONSE_TABLE1(TStatic, TControl)
EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), EV_MESSAGE(WM_ENABLE, EvEnable, v_B), END_RESPONSE_TABLE;

TStatic::TStatic(TWindow* parent, int id, char const* title, int x, int y, int w, int h,
                 unsigned textLimit, TModule* module)
    : TControl(parent, id, title, x, y, w, h, module), TextLimit(textLimit) {
  Attr.Style &= ~WS_TABSTOP;
}

TStatic::TStatic(TWindow* parent, int resourceId, unsigned textLimit, TModule* module)
    : TControl(parent, resourceId, module), TextLimit(textLimit) {
  DisableTransfer();
}

void TStatic::Clear() {
  SetWindowText("");
}

unsigned TStatic::Transfer(void* buffer, TTransferDirection direction) {
  // A limit of 0 has no room even for the terminator: nothing moves.
  if (buffer == nullptr || TextLimit == 0) {
    return TextLimit;
  }
  auto* const text = static_cast<char*>(buffer);
  if (direction == tdGetData) {
    // Leaves an empty string if the read yields nothing. With a TextLimit of 10 the call below
    // writes up to 9 characters and the terminator.
    text[0] = '\0';
    GetWindowTextA(text, static_cast<int>(TextLimit));
  } else if (direction == tdSetData) {
    // Never read past the record's field, even when it lacks its terminator.
    std::string const value(text, strnlen(text, TextLimit - 1));
    // A TextLimit of 1 has room for just the terminator, so the text becomes empty.
    SetWindowText(value.c_str());
  }
  return TextLimit;
}

void TStatic::EvSize(unsigned sizeType, TSize& size) {
  Invalidate(true);
  TWindow::EvSize(sizeType, size);
}

void TStatic::EvEnable(bool enable) {
  EvEnableOverBackground(enable);
}

void TStaticText::SetWindowText(char const* text) {
  InvalidateBehind();
  ::SetWindowTextA(GetHandle(), text);
}
