#include "framework/gadgets/TFoldButton.h"

#include "framework/window/TWindow.h"

void TFoldButton::OnButtonUp(bool inside) {
  if (inside) {
    Window->Fold();
  }
}
