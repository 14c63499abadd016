// The library's record of one thread, reached through one thread-local slot:
// the thread that loads the library, every TThread while its MainLoop runs, and
// threads that ask for it have one. Also the library's lifetime services.
#ifndef FOUNDATION_SYNC_TCOMMONTHREADDATA_H
#define FOUNDATION_SYNC_TCOMMONTHREADDATA_H

#include "foundation/BascorApi.h"
#include "foundation/sync/TNotificationQueue.h"

struct BASCOR_API TCommonThreadData {
  TCommonThreadData() : configComparisonDepth(0) {}
  TCommonThreadData(TCommonThreadData const&) = delete;
  TCommonThreadData& operator=(TCommonThreadData const&) = delete;

  // Depth of the configuration tree's key comparison on this thread.
  int configComparisonDepth;
  // Notifications posted for delivery at this thread's next idle pass.
  TNotificationQueue notificationQueue;
};

// Gives the calling thread its record if it has none.
BASCOR_API void InitThreadDataOfCommonLibrary();
// Destroys the calling thread's record (and what its queue holds) if it has one.
BASCOR_API void EndThreadDataOfCommonLibrary();
// The calling thread's record, null when it has none.
BASCOR_API TCommonThreadData* GetCommonThreadData();

// The thread that loaded the library: inter-thread messages go to it.
BASCOR_API unsigned long GetLibraryMainThreadId();
BASCOR_API bool IsLibraryMainThread();

// Ends the read-ahead thread, then the write-behind thread, each once its
// pending work has drained. Called once after the program's main returns.
BASCOR_API void EndCommonThreads();

#endif
