#include "foundation/TLibraryGlobals.h"

#include "foundation/memory/TMemoryBlock.h"
#include "foundation/sync/TCommonThreadData.h"
#include "foundation/text/TStringPattern.h"

#include <windows.h>

#include <new>

namespace {

DWORD g_slot = TLS_OUT_OF_INDEXES;
TLibraryGlobals* g_instance = nullptr;

// Captured while the library's static objects are built, that is on the thread
// that loads it, after the heaps and the shared strings.
struct TMainThreadId {
  TMainThreadId() : id(GetCurrentThreadId()) {}
  DWORD id;
};

__attribute__((init_priority(203))) TMainThreadId s_mainThread;

} // namespace

TNotificationQueue::~TNotificationQueue() {}

unsigned long GetLibraryMainThreadId() {
  return s_mainThread.id;
}

bool IsLibraryMainThread() {
  return GetCurrentThreadId() == s_mainThread.id;
}

TLibraryGlobals::TThreadDataSlot::TThreadDataSlot() {
  g_slot = TlsAlloc();
  // Without a slot no thread has a record: the operations that need one then
  // find none instead of writing into a slot the library does not own.
  InitThreadDataOfCommonLibrary();
}

TLibraryGlobals::TThreadDataSlot::~TThreadDataSlot() {
  if (g_slot != TLS_OUT_OF_INDEXES) {
    EndThreadDataOfCommonLibrary();
    TlsFree(g_slot);
    g_slot = TLS_OUT_OF_INDEXES;
  }
}

TLibraryGlobals::TPageCacheLifetime::TPageCacheLifetime() {
  InitPageCache();
}

TLibraryGlobals::TPageCacheLifetime::~TPageCacheLifetime() {
  EndPageCache();
}

unsigned long TLibraryGlobals::GetThreadDataSlot() {
  return g_slot;
}

TLibraryGlobals* TLibraryGlobals::GetInstance() {
  return g_instance;
}

TLibraryGlobals::TLibraryGlobals()
    : m_builtAfterOthers(GetSystemPageSize() != 0 && GetLibraryMainThreadId() != 0), m_fileThreads{
                                                                                         m_reader,
                                                                                         m_writer} {
  g_instance = this;
  RegisterFileThreads(&m_fileThreads);
}

TLibraryGlobals::~TLibraryGlobals() {
  ClearAllCachedPageAlignedMemory(false);
  ClearPatternMatchingCaches();
  RegisterFileThreads(nullptr);
  g_instance = nullptr;
  // The members go now: the writer, the reader, the page cache, the slot.
}

void InitThreadDataOfCommonLibrary() {
  if (g_slot == TLS_OUT_OF_INDEXES || TlsGetValue(g_slot) != nullptr) {
    return;
  }
  TCommonThreadData* data = new (std::nothrow) TCommonThreadData();
  if (data != nullptr) {
    TlsSetValue(g_slot, data);
  }
}

void EndThreadDataOfCommonLibrary() {
  if (g_slot == TLS_OUT_OF_INDEXES) {
    return;
  }
  TCommonThreadData* data = static_cast<TCommonThreadData*>(TlsGetValue(g_slot));
  if (data != nullptr) {
    TlsSetValue(g_slot, nullptr);
    delete data;
  }
}

TCommonThreadData* GetCommonThreadData() {
  if (g_slot == TLS_OUT_OF_INDEXES) {
    return nullptr;
  }
  return static_cast<TCommonThreadData*>(TlsGetValue(g_slot));
}

void EndCommonThreads() {
  if (g_instance == nullptr) {
    return;
  }
  g_instance->GetParallelReader().End();
  g_instance->GetParallelWriter().End();
}

// Default priority and the first unit linked: built after the others.
static TLibraryGlobals s_libraryGlobals;
