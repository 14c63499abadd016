// Debug helpers: lines to the debugger output, flags read from a "tconfig.txt"
// beside the program, and empty marker files that show the last step reached
// when a hard crash leaves nothing else behind.
#ifndef FOUNDATION_SYSTEM_SYSTEMDEBUG_H
#define FOUNDATION_SYSTEM_SYSTEMDEBUG_H

#include "foundation/BascorApi.h"

// At most 1000 characters are kept, then a line feed is added.
BASCOR_API void Monitor(char const* text);
BASCOR_API void Monitor(char const* format, long a1);
BASCOR_API void Monitor(char const* format, long a1, long a2);
BASCOR_API void Monitor(char const* format, long a1, long a2, long a3);
BASCOR_API void Monitor(char const* format, long a1, long a2, long a3, long a4);
BASCOR_API void Monitor(char const* format, long a1, long a2, long a3, long a4, long a5);
BASCOR_API void Monitor(char const* format, long a1, long a2, long a3, long a4, long a5, long a6);
BASCOR_API void Monitor(char const* format, long a1, long a2, long a3, long a4, long a5, long a6,
                        long a7);
// The text as it goes to the debugger (for the tests of the size limit).
BASCOR_API void FormatMonitorLine(char* target, char const* format, long const* args, int count);

// Whether the "Test" tree loaded from "tconfig.txt" holds a non-zero integer
// of that name at its root. Needs the configuration text tree.
BASCOR_API bool IsFlagSet(char const* name);
// Drops the tree read by IsFlagSet; the next call reads the file again.
BASCOR_API void ForgetDebugFlags();

// Creates the empty file "<counter>-<text>" in the "System" folder beside the
// program and counts on; returns whether the file was made.
BASCOR_API bool HardTrace(char const* text);

#endif
