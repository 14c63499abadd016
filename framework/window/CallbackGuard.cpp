/*
 * Carries a callback's exception around a Win32 call through one slot per thread,
 * PendingException. Each wrapper notes whether the slot is already filled, makes the system call,
 * then rethrows what arrived meanwhile. Nested calls on a thread share the slot, so the outermost
 * call that found it empty does the throwing.
 */
#include "framework/window/CallbackGuard.h"

#include "framework/window/TUIThreadData.h"

void KeepCallbackException() noexcept {
  TUIThreadData* const data = GetUIThreadData();
  // The first failure wins; later ones are often only its consequences.
  if (data != nullptr && !data->PendingException) {
    data->PendingException = std::current_exception();
  }
}

// The guard hands it on from inside its handler: the exception in flight is
// still the original one, whatever its kind.
void TKeepInThreadRecord::operator()(TException const&) const noexcept {
  KeepCallbackException();
}

void ThrowPendingException() {
  TUIThreadData* const data = GetUIThreadData();
  if (data != nullptr && data->PendingException) {
    std::exception_ptr const pending = data->PendingException;
    // Emptied before the throw, since nothing after rethrow_exception runs; a filled slot would
    // block later exceptions and throw this one again.
    data->PendingException = nullptr;
    std::rethrow_exception(pending);
  }
}

bool HasPendingException() {
  TUIThreadData* const data = GetUIThreadData();
  return data != nullptr && data->PendingException;
}

namespace {

// Rethrows only what the system call's own callbacks kept: an exception kept
// before it belongs to an outer call and comes out there.
class TPendingScope {
public:
  // Example: a callback under an outer send keeps A, then another sends a message itself. The
  // inner scope sees true and stays silent; the outer one, holding false, throws A.
  TPendingScope() : m_hadOne(HasPendingException()) {}
  // An explicit call, not a destructor: destructors are noexcept by default, so throwing there
  // would terminate.
  void Done() {
    if (!m_hadOne) {
      ThrowPendingException();
    }
  }

private:
  bool m_hadOne;
};

} // namespace

LRESULT UvelleDispatchMessage(MSG const& msg) {
  TPendingScope scope;
  LRESULT const result = DispatchMessageA(&msg);
  // If this throws, the caller gets no result; the wrappers below behave alike.
  scope.Done();
  return result;
}

bool UvellePeekMessage(MSG& msg, HWND window, UINT first, UINT last, UINT remove) {
  TPendingScope scope;
  bool const found = PeekMessageA(&msg, window, first, last, remove) != FALSE;
  scope.Done();
  return found;
}

LRESULT UvelleSendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  TPendingScope scope;
  LRESULT const result = SendMessageA(window, msg, wParam, lParam);
  scope.Done();
  return result;
}

LRESULT UvelleCallDefWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  TPendingScope scope;
  LRESULT const result = DefWindowProcA(window, msg, wParam, lParam);
  scope.Done();
  return result;
}

LRESULT UvelleCallWindowProc(WNDPROC procedure, HWND window, UINT msg, WPARAM wParam,
                             LPARAM lParam) {
  TPendingScope scope;
  LRESULT const result = CallWindowProcA(procedure, window, msg, wParam, lParam);
  scope.Done();
  return result;
}

HWND UvelleCreateWindowEx(DWORD exStyle, char const* className, char const* title, DWORD style,
                          int x, int y, int width, int height, HWND parent, HMENU menu,
                          HINSTANCE instance, void* param) {
  TPendingScope scope;
  HWND const window = CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent,
                                      menu, instance, param);
  scope.Done();
  return window;
}
