// Auto-init phases: static objects register an initialisation and a clean-up
// function for a named phase with a priority. A phase runs highest priority
// first and is cleaned up in the reverse order.
#ifndef FOUNDATION_PERSISTENCE_TAUTOINITPROCEDURE_H
#define FOUNDATION_PERSISTENCE_TAUTOINITPROCEDURE_H

#include "foundation/BascorApi.h"

class BASCOR_API TAutoInitProcedure {
public:
  typedef void* (*TInitFunction)(long param);
  typedef void (*TCleanupFunction)(void* data);

  // Registers only; the object itself holds nothing. Equal priorities keep
  // their registration order.
  TAutoInitProcedure(char const* phase, TInitFunction init, TCleanupFunction cleanup, int priority,
                     long param);
  TAutoInitProcedure& operator=(TAutoInitProcedure const&) { return *this; }
};

// A null phase is the unnamed phase "". Phase names match without regard to
// case. Returns false when an init function threw; the later entries of the
// phase did not run.
BASCOR_API bool RunAutoInit(char const* phase);
// Clean-up functions that throw are swallowed and their entries stay
// registered; the others are removed.
BASCOR_API void RunAutoCleanup(char const* phase);

#endif
