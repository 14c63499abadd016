// Queries of the operating system. Values read from the system are read once,
// on first use, and kept for the life of the process.
#ifndef FOUNDATION_SYSTEM_TSYSTEM_H
#define FOUNDATION_SYSTEM_TSYSTEM_H

#include "foundation/BascorApi.h"

class BASCOR_API TSystem {
public:
  // Whether a character of the system's ANSI code page may take two bytes.
  static bool NowUsingDbcsCodePage();
};

#endif
