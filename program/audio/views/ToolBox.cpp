/*
 * Places each gadget at the position the derived class gives for its id, in a window that reports
 * the width and height fixed at construction.
 */
#include "program/audio/views/ToolBox.h"

#include "framework/graphics/TFont.h"

ToolBox::ToolBox(TWindow* parent, int width, int height, TModule* module)
    : TGadgetWindow(parent, Horizontal, new TDefaultGUIFont, module), Width(width), Height(height) {
  // Shrink wrapping would fit the window to its gadgets instead.
  SetShrinkWrap(false, false);
}

void ToolBox::GetDesiredSize(TSize& size) {
  size = TSize(Width, Height);
}

TRect ToolBox::TileGadgets() {
  for (TGadget* gadget = FirstGadget(); gadget != nullptr; gadget = NextGadget(*gadget)) {
    int x = 0;
    int y = 0;
    GetGadgetPosition(gadget->GetId(), x, y);
    TSize desired(0, 0);
    gadget->GetDesiredSize(desired, true);
    gadget->SetBounds(TRect(x, y, x + desired.cx, y + desired.cy));
  }
  return TRect(0, 0, Width, Height);
}
