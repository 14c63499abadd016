// Activating MDI children on the fly while something is dragged over them:
// the child under the pointer becomes active, the child that was active
// before is remembered, and the drag ends either keeping the new activation
// or going back to the remembered child. Automatic scrolling is suspended
// exactly while a child is remembered.
#ifndef FRAMEWORK_SHELL_ONTHEFLYACTIVATION_H
#define FRAMEWORK_SHELL_ONTHEFLYACTIVATION_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"

class TMDIChild;

// Forgets the remembered child and resumes automatic scrolling; neither
// goes back to it.
UVELLE_API void InitOnTheFlyMdiActivate();
UVELLE_API void EndOnTheFlyMdiActivate();
// mode 0 tracks the child under the point, a negative mode activates it and
// forgets the remembered one, a positive mode goes back to the remembered
// child.
UVELLE_API void OnTheFlyMdiActivate(TPoint const& screenPoint, int mode);
// The remembered child's window, null when none is.
UVELLE_API TMDIChild* GetOnTheFlySavedChild();

#endif
