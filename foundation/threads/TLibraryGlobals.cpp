/*
 * Keeps the calling thread's record behind one thread-local slot. A static object allocates the
 * slot and the loading thread's record, and gives both back at destruction; outside that span the
 * record functions meet the invalid slot value and do nothing.
 */
#include "foundation/threads/TLibraryGlobals.h"

#include "foundation/memory/TMemoryBlock.h"
#include "foundation/threads/TCommonThreadData.h"

#include <windows.h>

#include <new>

namespace {
DWORD g_slot = TLS_OUT_OF_INDEXES;
} // namespace

unsigned long TLibraryGlobals::GetThreadDataSlot() {
  return g_slot;
}

TLibraryGlobals::TLibraryGlobals() {
  g_slot = TlsAlloc();
  InitThreadDataOfCommonLibrary();
  InitPageCache();
}

TLibraryGlobals::~TLibraryGlobals() {
  ClearAllCachedPageAlignedMemory(false);
  EndPageCache();
  if (g_slot != TLS_OUT_OF_INDEXES) {
    // Must come before TlsFree, since the record is found through the slot.
    EndThreadDataOfCommonLibrary();
    TlsFree(g_slot);
    g_slot = TLS_OUT_OF_INDEXES;
  }
}

void InitThreadDataOfCommonLibrary() {
  if (g_slot == TLS_OUT_OF_INDEXES || TlsGetValue(g_slot) != nullptr) {
    return;
  }
  // The empty parentheses zero the record, so the comparison depth starts at 0.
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
    delete data;
    // Cleared so that a second call finds null instead of deleting twice.
    TlsSetValue(g_slot, nullptr);
  }
}

TCommonThreadData* GetCommonThreadData() {
  if (g_slot == TLS_OUT_OF_INDEXES) {
    return nullptr;
  }
  return static_cast<TCommonThreadData*>(TlsGetValue(g_slot));
}

// Default priority and the last unit of the library: built after the others.
static TLibraryGlobals s_libraryGlobals;
