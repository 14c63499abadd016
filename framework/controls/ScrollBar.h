// The framework's scroll bar for contents longer than the system's 16-bit
// range. For now: the process-wide suspension of automatic scrolling, which
// the window core clears when a press of the mouse ends.
#ifndef FRAMEWORK_CONTROLS_SCROLLBAR_H
#define FRAMEWORK_CONTROLS_SCROLLBAR_H

#include "framework/UvelleApi.h"

// Suspended while an MDI child is activated during a drag; shared by the
// scroll bars and the scroller bars.
UVELLE_API void SetAutoScrollSuspended(bool suspended);
UVELLE_API bool IsAutoScrollSuspended();

#endif
