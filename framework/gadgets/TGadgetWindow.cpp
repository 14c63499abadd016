#include "framework/gadgets/TGadgetWindow.h"

#include "framework/graphics/TCelArray.h"

TGadgetList::~TGadgetList() {
  while (Gadgets) {
    TGadget* const next = Gadgets->Next;
    delete Gadgets;
    Gadgets = next;
  }
}

void TGadgetList::InsertGadget(TGadget& gadget, TPlacement placement, TGadget* sibling) {
  gadget.Window = Owner();
  TGadget** link = &Gadgets;
  if (sibling) {
    while (*link && *link != sibling) {
      link = &(*link)->Next;
    }
    if (*link && placement == After) {
      link = &(*link)->Next;
    }
  } else if (placement == After) {
    while (*link) {
      link = &(*link)->Next;
    }
  }
  gadget.Next = *link;
  *link = &gadget;
  ++NumGadgets;
}

TGadgetWindow::TGadgetWindow(TWindow* parent, TModule* module) : TWindow(parent, nullptr, module) {}

TGadgetWindow::~TGadgetWindow() {
  delete CelArray;
}

void TGadgetWindow::SetCelArray(TCelArray* cells) {
  if (cells != CelArray) {
    delete CelArray;
    CelArray = cells;
  }
}

TGadget* TGadgetWindow::GadgetFromPoint(TPoint const& point) const {
  for (TGadget* gadget = FirstGadget(); gadget; gadget = gadget->NextGadget()) {
    if (gadget->PtIn(point)) {
      return gadget;
    }
  }
  return nullptr;
}

TGadgetWindowFont::TGadgetWindowFont(int, bool, bool) : TFont(GetFont(FontGui)) {}
