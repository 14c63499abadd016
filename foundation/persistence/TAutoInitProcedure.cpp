#include "foundation/persistence/TAutoInitProcedure.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string.h>

namespace {

struct TEntry {
  char const* phase;
  TAutoInitProcedure::TInitFunction init;
  TAutoInitProcedure::TCleanupFunction cleanup;
  int priority;
  long param;
  // What the init function returned: pointer-sized, so that clean-up gets
  // the whole pointer on 64-bit builds.
  void* data;
  TEntry* next;
  TEntry* prev;
};

// Constant-initialised: registrations come during static construction.
TEntry* s_first = nullptr;
TEntry* s_last = nullptr;

bool SamePhase(TEntry const* entry, char const* phase) {
  return _stricmp(entry->phase ? entry->phase : "", phase ? phase : "") == 0;
}

void Unlink(TEntry* entry) {
  (entry->prev ? entry->prev->next : s_first) = entry->next;
  (entry->next ? entry->next->prev : s_last) = entry->prev;
  delete entry;
}

} // namespace

TAutoInitProcedure::TAutoInitProcedure(char const* phase, TInitFunction init,
                                       TCleanupFunction cleanup, int priority, long param) {
  TEntry* entry = new TEntry{phase ? phase : "",
                             init,
                             cleanup,
                             priority,
                             param,
                             reinterpret_cast<void*>(static_cast<std::intptr_t>(param)),
                             nullptr,
                             nullptr};
  TEntry* before = s_first;
  while (before && before->priority >= priority) {
    before = before->next;
  }
  entry->next = before;
  entry->prev = before ? before->prev : s_last;
  (entry->prev ? entry->prev->next : s_first) = entry;
  (before ? before->prev : s_last) = entry;
}

bool RunAutoInit(char const* phase) {
  for (TEntry* entry = s_first; entry; entry = entry->next) {
    if (entry->init && SamePhase(entry, phase)) {
      try {
        entry->data = entry->init(entry->param);
      } catch (...) {
        return false;
      }
    }
  }
  return true;
}

void RunAutoCleanup(char const* phase) {
  TEntry* entry = s_last;
  while (entry) {
    TEntry* const prev = entry->prev;
    if (SamePhase(entry, phase)) {
      bool keep = false;
      if (entry->cleanup) {
        try {
          entry->cleanup(entry->data);
        } catch (...) {
          keep = true;
        }
      }
      if (!keep) {
        Unlink(entry);
      }
    }
    entry = prev;
  }
}
