/*
 * Sends every box through one function pointer, which is never null: it starts as the system's
 * box.
 */
#include "framework/base/UvelleMessageBox.h"

namespace {

int SystemMessageBox(HWND owner, char const* text, char const* caption, unsigned type) {
  return MessageBoxA(owner, text, caption, type);
}

TUvelleMessageBoxFunction gMessageBox = SystemMessageBox;

} // namespace

int UvelleMessageBox(HWND owner, char const* text, char const* caption, unsigned type) {
  return gMessageBox(owner, text, caption, type);
}

TUvelleMessageBoxFunction SetUvelleMessageBoxFunction(TUvelleMessageBoxFunction fn) {
  // The answer can be passed back in later to undo the replacement. The pointer is shared by all
  // threads and changed without a lock.
  TUvelleMessageBoxFunction const previous = gMessageBox;
  gMessageBox = fn ? fn : SystemMessageBox;
  return previous;
}

bool IsUvelleMessageBoxReplaced() {
  return gMessageBox != SystemMessageBox;
}
