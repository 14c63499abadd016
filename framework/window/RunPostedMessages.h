// Runs what waits in the calling thread's queue the way its loop would, for
// a caller that must see a message the system posted for it handled before
// it goes on, such as the command of a popup menu that it tracked.
#ifndef FRAMEWORK_WINDOW_RUNPOSTEDMESSAGES_H
#define FRAMEWORK_WINDOW_RUNPOSTEDMESSAGES_H

#include "framework/UvelleApi.h"

// Through the application's pump (pre-translation and accelerators, the
// thread messages of its table, the guarded dispatch, condemned windows
// deleted), or on a thread without an application through the guarded
// dispatch alone. A quit met on the way ends the call and is posted again
// for the loop that owns it. A failure of a handler comes out of the call.
UVELLE_API void RunPostedMessages();

#endif
