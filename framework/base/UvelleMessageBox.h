// The one function through which the library shows its message boxes. Tests
// replace it to answer or record a box instead of waiting for a person.
#ifndef FRAMEWORK_BASE_UVELLEMESSAGEBOX_H
#define FRAMEWORK_BASE_UVELLEMESSAGEBOX_H

#include "framework/UvelleApi.h"

#include <windows.h>

using TUvelleMessageBoxFunction = int (*)(HWND owner, char const* text, char const* caption,
                                          unsigned type);

// Shows the box through the installed function (the system's MessageBoxA
// unless replaced) and answers its result.
UVELLE_API int UvelleMessageBox(HWND owner, char const* text, char const* caption, unsigned type);
// Installs a function (null restores the system's) and answers the previous one.
UVELLE_API TUvelleMessageBoxFunction SetUvelleMessageBoxFunction(TUvelleMessageBoxFunction fn);
// Whether a function other than the system's is installed: callers that
// would show a box of their own then hand it to that function instead.
UVELLE_API bool IsUvelleMessageBoxReplaced();

#endif
