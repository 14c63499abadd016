// The library's record of one thread, reached through one thread-local slot:
// the thread that loads the library, every TThread while its MainLoop runs, and
// threads that ask for it have one.
#ifndef FOUNDATION_THREADS_TCOMMONTHREADDATA_H
#define FOUNDATION_THREADS_TCOMMONTHREADDATA_H

#include "foundation/BascorApi.h"

struct BASCOR_API TCommonThreadData {
  // Depth of the configuration tree's key comparison on this thread.
  int configComparisonDepth;
};

// Gives the calling thread its record if it has none.
BASCOR_API void InitThreadDataOfCommonLibrary();
// Destroys the calling thread's record if it has one.
BASCOR_API void EndThreadDataOfCommonLibrary();
// The calling thread's record, null when it has none.
BASCOR_API TCommonThreadData* GetCommonThreadData();

#endif
