// The library's global object, built after every other static object of the
// library and destroyed first at unload: it owns the per-thread data slot (with
// the loading thread's record), the page cache and the two background file
// threads.
#ifndef FOUNDATION_TLIBRARYGLOBALS_H
#define FOUNDATION_TLIBRARYGLOBALS_H

#include "foundation/BascorApi.h"
#include "foundation/files/FileThreads.h"
#include "foundation/files/TParallelReader.h"
#include "foundation/files/TParallelWriter.h"

class BASCOR_API TLibraryGlobals {
public:
  TLibraryGlobals();
  ~TLibraryGlobals();
  TLibraryGlobals(TLibraryGlobals const&) = delete;
  TLibraryGlobals& operator=(TLibraryGlobals const&) = delete;

  // The thread-local slot of the per-thread data; invalid before load and
  // after unload.
  static unsigned long GetThreadDataSlot();
  // Null before load and after unload.
  static TLibraryGlobals* GetInstance();

  // Whether the library's other static objects (the system values of the page
  // memory among them, built last of those without a priority) existed when
  // this one was built.
  bool WasBuiltAfterTheOthers() const { return m_builtAfterOthers; }

  TParallelReader& GetParallelReader() { return m_reader; }
  TParallelWriter& GetParallelWriter() { return m_writer; }

private:
  // Members are built in this order and destroyed in the reverse one.
  struct TThreadDataSlot {
    TThreadDataSlot();
    ~TThreadDataSlot();
  };
  struct TPageCacheLifetime {
    TPageCacheLifetime();
    ~TPageCacheLifetime();
  };

  bool m_builtAfterOthers;
  TThreadDataSlot m_slot;
  TPageCacheLifetime m_pageCache;
  TParallelReader m_reader;
  TParallelWriter m_writer;
  // Registered while this object lives, for the files to reach.
  TFileThreads m_fileThreads;
};

#endif
