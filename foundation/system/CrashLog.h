// The crash log: at load the library becomes the process's unhandled-exception
// filter and writes a report (time, version, exception, registers, code bytes,
// call stack) next to the program, then hands the crash to the previous filter.
#ifndef FOUNDATION_SYSTEM_CRASHLOG_H
#define FOUNDATION_SYSTEM_CRASHLOG_H

#include "foundation/BascorApi.h"

struct _EXCEPTION_POINTERS;

// For the filter of a structured handler around a whole run: reports every
// exception but breakpoints, single steps and non-continuable exceptions, and
// always answers 1 (execute the handler).
BASCOR_API unsigned long ExceptionLogWriter(_EXCEPTION_POINTERS* pointers);

// The log file for a program at programPath: its extension replaced by "LOG",
// or ".LOG" appended when it has no extension of at least three characters.
// Returns false when the result would not fit into size characters.
BASCOR_API bool MakeExceptionLogFileName(char const* programPath, char* target, unsigned size);

// The log path taken at load.
BASCOR_API char const* GetExceptionLogFileName();

#endif
