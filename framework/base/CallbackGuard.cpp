#include "framework/base/CallbackGuard.h"

#include "framework/base/CallbackSeries.h"
#include "framework/base/TUIThreadCore.h"

// A kind foreign to the library (a standard exception, anything thrown) is
// kept as the library's TException with its text, so that it comes out where
// every failure does.
void KeepCallbackException() noexcept {
  TUIThreadCore* const data = GetUIThreadCore();
  if (data == nullptr) {
    return;
  }
  std::exception_ptr failure = std::current_exception();
  if (!failure) {
    return;
  }
  auto& queue = data->KeptFailures;
  try {
    try {
      throw;
    } catch (AException const&) {
      // The library's own kinds stay what they are: a TXUvelle keeps its
      // id for the resume question.
    } catch (...) {
      // A foreign kind would pass the loop's handlers by and end the
      // program; as the library's exception with its text it reaches the
      // resume question like every other failure.
      failure = std::make_exception_ptr(CurrentFailure());
    }
    if (data->LastRethrown && failure == data->LastRethrown) {
      // On its way out of a wrapper it met another guard: it keeps its place
      // before the failures kept after it.
      std::uint64_t const order = data->LastRethrownOrder;
      data->LastRethrown = nullptr;
      auto place = queue.begin();
      while (place != queue.end() && place->Order < order) {
        ++place;
      }
      queue.insert(place, {failure, order});
      return;
    }
    queue.push_back({failure, ++data->FailureOrders});
  } catch (...) {
    // No memory left to queue it: the boundary must hold all the same.
  }
}

// The guard hands it on from inside its handler: the exception in flight is
// still the original one, whatever its kind.
void TKeepInThreadRecord::operator()(TException const&) const noexcept {
  KeepCallbackException();
}

bool HasPendingException() {
  TUIThreadCore* const data = GetUIThreadCore();
  return data != nullptr && !data->KeptFailures.empty();
}

TKeptDuringCall::TKeptDuringCall(EReach reach) noexcept : m_mark(0) {
  if (TUIThreadCore* const data = GetUIThreadCore()) {
    if (reach == OwnOnly || data->OpenCalls > 0) {
      m_mark = data->FailureOrders;
    }
    ++data->OpenCalls;
  }
}

TKeptDuringCall::~TKeptDuringCall() {
  if (TUIThreadCore* const data = GetUIThreadCore()) {
    --data->OpenCalls;
  }
}

void TKeptDuringCall::RethrowFirst() {
  TUIThreadCore* const data = GetUIThreadCore();
  if (data == nullptr) {
    return;
  }
  auto& queue = data->KeptFailures;
  for (auto kept = queue.begin(); kept != queue.end(); ++kept) {
    if (kept->Order > m_mark) {
      std::exception_ptr const failure = kept->Failure;
      data->LastRethrown = failure;
      data->LastRethrownOrder = kept->Order;
      queue.erase(kept);
      std::rethrow_exception(failure);
    }
  }
}

int CALLBACK TGuardedSort::Compare(LPARAM data1, LPARAM data2, LPARAM sort) {
  auto* const self = reinterpret_cast<TGuardedSort*>(sort);
  return self->Guard.Run(0, [&] { return self->Function(data1, data2, self->Data); });
}

LRESULT UvelleDispatchMessage(MSG const& msg) {
  TKeptDuringCall call;
  LRESULT const result = DispatchMessageA(&msg);
  call.RethrowFirst();
  return result;
}

bool UvellePeekMessage(MSG& msg, HWND window, UINT first, UINT last, UINT remove) {
  TKeptDuringCall call;
  bool const found = PeekMessageA(&msg, window, first, last, remove) != FALSE;
  call.RethrowFirst();
  return found;
}

LRESULT UvelleSendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  TKeptDuringCall call;
  LRESULT const result = SendMessageA(window, msg, wParam, lParam);
  call.RethrowFirst();
  return result;
}

LRESULT UvelleCallDefWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  TKeptDuringCall call;
  LRESULT const result = DefWindowProcA(window, msg, wParam, lParam);
  call.RethrowFirst();
  return result;
}

LRESULT UvelleCallWindowProc(WNDPROC procedure, HWND window, UINT msg, WPARAM wParam,
                             LPARAM lParam) {
  TKeptDuringCall call;
  LRESULT const result = CallWindowProcA(procedure, window, msg, wParam, lParam);
  call.RethrowFirst();
  return result;
}

HWND UvelleCreateWindowEx(DWORD exStyle, char const* className, char const* title, DWORD style,
                          int x, int y, int width, int height, HWND parent, HMENU menu,
                          HINSTANCE instance, void* param) {
  TKeptDuringCall call;
  HWND const window = CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent,
                                      menu, instance, param);
  call.RethrowFirst();
  return window;
}
