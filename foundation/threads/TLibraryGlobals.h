// The library's global object, built after every other static object of the
// library and destroyed first at unload: it owns the per-thread data slot (with
// the loading thread's record) and the page cache.
#ifndef FOUNDATION_THREADS_TLIBRARYGLOBALS_H
#define FOUNDATION_THREADS_TLIBRARYGLOBALS_H

class TLibraryGlobals {
public:
  TLibraryGlobals();
  ~TLibraryGlobals();
  TLibraryGlobals(TLibraryGlobals const&) = delete;
  TLibraryGlobals& operator=(TLibraryGlobals const&) = delete;

  // The thread-local slot of the per-thread data; invalid before load and
  // after unload.
  static unsigned long GetThreadDataSlot();
};

#endif
