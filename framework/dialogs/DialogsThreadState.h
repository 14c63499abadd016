// The dialogs' per-thread state: the dialog being created and the count of
// modal dialogs running.
// Kept in the library's thread-local storage rather than in the framework
// record: null on a thread without a record, and reset when the record ends.
#ifndef FRAMEWORK_DIALOGS_DIALOGSTHREADSTATE_H
#define FRAMEWORK_DIALOGS_DIALOGSTHREADSTATE_H

#include "framework/UvelleApi.h"

#include <windows.h>

class TDialog;

struct UVELLE_API TDialogsThreadState {
  // The dialog whose window is being created, until its first message.
  TDialog* CreatingDialog = nullptr;
  int RunningModalDialogs = 0;
};

// The calling thread's state, null when the thread has no framework record.
UVELLE_API TDialogsThreadState* GetDialogsThreadState();

#endif
