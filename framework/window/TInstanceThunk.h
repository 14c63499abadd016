// The per-window entry stubs: a few bytes of executable code per window object
// that the system calls as the window's procedure and that enter the given
// procedure with the object in place of the window handle. Stubs are slots of
// executable pages kept on a free list; pages are never given back.
#ifndef FRAMEWORK_WINDOW_TINSTANCETHUNK_H
#define FRAMEWORK_WINDOW_TINSTANCETHUNK_H

#include "framework/UvelleApi.h"

#include <windows.h>

// x86_64: loads the object into rcx (the handle argument) and jumps to the
// procedure. i686: writes the object over the handle at [esp+4] and jumps.
// Throws TXOutOfMemory when no executable page can be had.
UVELLE_API void* CreateInstanceThunk(void* object, WNDPROC procedure);
UVELLE_API void FreeInstanceThunk(void* thunk);

#endif
