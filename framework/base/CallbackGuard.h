// Exceptions never cross the system's frames: every framework callback (window
// procedures, hooks, timers, enumerations) runs its body through
// GuardCallback, the foundation's guard with a hand-on that queues the
// exception in the thread's framework record, and answers a neutral result.
// A framework call that goes through the system marks its start with a
// TKeptDuringCall and, once back, rethrows the first failure kept since then;
// the wrappers below do that for the system calls that can run framework
// callbacks. A failure kept before the mark belongs to an outer call and
// comes out there; one that no call takes (kept inside a system loop such as
// a message box's) comes out at the message loop's next pass. Every failure
// comes out once, in the order it happened.
#ifndef FRAMEWORK_BASE_CALLBACKGUARD_H
#define FRAMEWORK_BASE_CALLBACKGUARD_H

#include "foundation/errors/GuardedCall.h"
#include "foundation/errors/TException.h"
#include "framework/UvelleApi.h"

#include <windows.h>

#include <cstdint>
#include <utility>

// Queues the exception being handled (call inside a catch) behind the ones
// kept before it; an exception that a wrapper rethrew from the queue goes
// back to its old place. On a thread without a record it is dropped, as such
// threads run no framework windows.
UVELLE_API void KeepCallbackException() noexcept;
// Whether any failure of this thread waits in the queue.
UVELLE_API bool HasPendingException();

// The start of a framework call that passes through the system (or of a
// message loop): what callbacks keep from here on is the call's own.
class UVELLE_API TKeptDuringCall {
public:
  enum EReach {
    OwnOnly,
    // A loop takes besides its own what no call open at its start would
    // take: the outermost loop takes what was kept before any loop ran.
    WithUnowned
  };
  explicit TKeptDuringCall(EReach reach = OwnOnly) noexcept;
  ~TKeptDuringCall();
  TKeptDuringCall(TKeptDuringCall const&) = delete;
  TKeptDuringCall& operator=(TKeptDuringCall const&) = delete;

  // Rethrows the first failure kept since the start and forgets it; the
  // later ones stay queued, in order, for the next call of this one or of the
  // caller. Returns when there is none.
  void RethrowFirst();

private:
  std::uint64_t m_mark;
};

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
