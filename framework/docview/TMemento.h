// Saved states. Views keep a memento of their window in the layout records;
// an MDI child's memento is its frame's placement, which the child applies
// when it is created again.
#ifndef FRAMEWORK_DOCVIEW_TMEMENTO_H
#define FRAMEWORK_DOCVIEW_TMEMENTO_H

#include "framework/UvelleApi.h"

#include <windows.h>

class TWindow;

class UVELLE_API TMemento {
public:
  TMemento() = default;
  TMemento(TMemento const&) = default;
  TMemento& operator=(TMemento const&) = default;
  virtual ~TMemento();
};

class UVELLE_API ViewMemento : public TMemento {
public:
  ViewMemento() = default;
  ViewMemento(ViewMemento const&) = default;
  ViewMemento& operator=(ViewMemento const&) = default;
  ~ViewMemento() override;
};

class UVELLE_API MDIChildMemento : public ViewMemento {
public:
  // The window's current placement; all zero for no window.
  explicit MDIChildMemento(TWindow const* window = nullptr);
  explicit MDIChildMemento(WINDOWPLACEMENT const& placement);
  MDIChildMemento(MDIChildMemento const& other) = default;
  MDIChildMemento& operator=(MDIChildMemento const& other) = default;
  ~MDIChildMemento() override;

  WINDOWPLACEMENT const& GetPlacement() const { return Placement; }

private:
  WINDOWPLACEMENT Placement;
};

#endif
