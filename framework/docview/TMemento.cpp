/*
 * Keeps window placements and owns a document's options text and view memento, freeing each when
 * it is replaced or the memento is destroyed.
 */
#include "framework/docview/TMemento.h"

#include "framework/window/TWindow.h"

TMemento::~TMemento() = default;

ViewMemento::~ViewMemento() = default;

MDIChildMemento::MDIChildMemento(TWindow const* window) : Placement{} {
  if (window && window->GetHandle()) {
    Placement.length = sizeof(WINDOWPLACEMENT);
    ::GetWindowPlacement(window->GetHandle(), &Placement);
  }
  if (window) {
    Placement.length = sizeof(WINDOWPLACEMENT);
  }
}

MDIChildMemento::MDIChildMemento(WINDOWPLACEMENT const& placement) : Placement(placement) {}

MDIChildMemento::~MDIChildMemento() = default;

DocMemento::~DocMemento() {
  delete Options;
  delete View;
}

void DocMemento::SetOptions(TString<char> const& options) {
  delete Options;
  // Nulled first: if the copy throws, the destructor finds null instead of a pointer already
  // deleted.
  Options = nullptr;
  Options = new TString<char>(options);
}

void DocMemento::AdoptViewMemento(ViewMemento* view) {
  // Adopting the memento already held must not delete it.
  if (view != View) {
    delete View;
    View = view;
  }
}
