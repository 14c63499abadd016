// An interface that a control class may add: a control that keeps the right
// mouse button for itself answers true, and its dialog then shows no context
// help over it.
#ifndef FRAMEWORK_CONTROLS_CONTROLEXTRA_H
#define FRAMEWORK_CONTROLS_CONTROLEXTRA_H

#include "framework/UvelleApi.h"

class UVELLE_API ControlExtra {
public:
  virtual ~ControlExtra() = default;
  virtual bool UseRightMouseButton() { return false; }
};

#endif
