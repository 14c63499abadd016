// Exceptions never cross the system's frames: every framework callback (window
// procedures, hooks, timers, enumerations) runs its body through
// GuardCallback, the foundation's guard with a hand-on that keeps the first
// exception in the thread's framework record, and answers a neutral result.
// ThrowPendingException rethrows it once the system call is back in framework
// code; the wrappers below do that after the system calls that can run
// framework callbacks, for what those callbacks kept (an exception kept before
// the call comes out at the outer call).
#ifndef FRAMEWORK_WINDOW_CALLBACKGUARD_H
#define FRAMEWORK_WINDOW_CALLBACKGUARD_H

#include "foundation/system/GuardedCall.h"
#include "foundation/system/TException.h"
#include "framework/UvelleApi.h"

#include <windows.h>

#include <utility>

// Keeps the exception being handled (call inside a catch) unless one is kept
// already; on a thread without a record it is dropped, as such threads run no
// framework windows.
UVELLE_API void KeepCallbackException() noexcept;
// Rethrows and forgets the kept exception, if any.
UVELLE_API void ThrowPendingException();
UVELLE_API bool HasPendingException();

// The hand-on of the foundation's guard for framework callbacks: the failure
// stays the exception it was (a TXUvelle keeps its kind for the resume
// question), kept in the thread's record rather than posted.
struct UVELLE_API TKeepInThreadRecord {
  void operator()(TException const& failure) const noexcept;
};

template <class R, class Body> R GuardCallback(R neutral, Body&& body) noexcept {
  return GuardedCall(neutral, std::forward<Body>(body), TKeepInThreadRecord());
}

UVELLE_API LRESULT UvelleDispatchMessage(MSG const& msg);
// PeekMessage runs the handlers of messages sent from other threads.
UVELLE_API bool UvellePeekMessage(MSG& msg, HWND window, UINT first, UINT last, UINT remove);
UVELLE_API LRESULT UvelleSendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
UVELLE_API LRESULT UvelleCallDefWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
UVELLE_API LRESULT UvelleCallWindowProc(WNDPROC procedure, HWND window, UINT msg, WPARAM wParam,
                                        LPARAM lParam);
UVELLE_API HWND UvelleCreateWindowEx(DWORD exStyle, char const* className, char const* title,
                                     DWORD style, int x, int y, int width, int height, HWND parent,
                                     HMENU menu, HINSTANCE instance, void* param);

#endif
