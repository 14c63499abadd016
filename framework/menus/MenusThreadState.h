// The menus' per-thread state: the current tooltip and the program's speed-menu
// callbacks.
// Kept in the library's thread-local storage rather than in the framework
// record: null on a thread without a record, and reset when the record ends.
#ifndef FRAMEWORK_MENUS_MENUSTHREADSTATE_H
#define FRAMEWORK_MENUS_MENUSTHREADSTATE_H

#include "framework/UvelleApi.h"
#include "framework/window/TUIThreadData.h"

#include <windows.h>

class TTooltip;

struct UVELLE_API TMenusThreadState {
  TTooltip* CurrentTooltip = nullptr;
  TPreMenuTrackingCallback PreMenuTrackingCallback = nullptr;
  TKeyShortcutNameFinder KeyShortcutNameFinder = nullptr;
};

// The calling thread's state, null when the thread has no framework record.
UVELLE_API TMenusThreadState* GetMenusThreadState();

#endif
