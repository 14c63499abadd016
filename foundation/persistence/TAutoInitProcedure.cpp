#include "foundation/persistence/TAutoInitProcedure.h"

#include "foundation/core/TContainerWalk.h"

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
// The phases being run: an init or clean-up function may load or free a
// module whose static objects register entries, or run another phase.
TContainerWalk* s_walks = nullptr;

bool SamePhase(TEntry const* entry, char const* phase) {
  return _stricmp(entry->phase ? entry->phase : "", phase ? phase : "") == 0;
}

void Unlink(TEntry* entry) {
  TContainerWalk::Forget(s_walks, entry);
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

// A phase runs the entries it has when it starts; entries registered
// meanwhile wait for the next run of their phase.
bool RunAutoInit(char const* phase) {
  TContainerWalk walk(s_walks);
  for (TEntry* entry = s_first; entry; entry = entry->next) {
    if (entry->init && SamePhase(entry, phase)) {
      walk.Hold(entry);
    }
  }
  while (TEntry* entry = static_cast<TEntry*>(walk.Next())) {
    void* data = nullptr;
    try {
      data = entry->init(entry->param);
    } catch (...) {
      return false;
    }
    // An init function that cleaned up its own phase has freed its entry.
    if (!walk.CurrentLeft()) {
      entry->data = data;
    }
  }
  return true;
}

void RunAutoCleanup(char const* phase) {
  TContainerWalk walk(s_walks);
  for (TEntry* entry = s_last; entry; entry = entry->prev) {
    if (SamePhase(entry, phase)) {
      walk.Hold(entry);
    }
  }
  while (TEntry* entry = static_cast<TEntry*>(walk.Next())) {
    bool keep = false;
    if (entry->cleanup) {
      try {
        entry->cleanup(entry->data);
      } catch (...) {
        keep = true;
      }
    }
    if (!keep && !walk.CurrentLeft()) {
      Unlink(entry);
    }
  }
}
