#include "foundation/threads/TCommandThread.h"

#include "foundation/errors/GuardedCall.h"

namespace {

char const kClassName[] = "CommandThread";

} // namespace

TCommandThread::TCommandThread(char const* name)
    : TThread(name), m_window(nullptr), m_windowReady(false, false) {
  if (SetupAndRun(this, 0, false, 0)) {
    m_windowReady.WaitForIt(INFINITE);
  }
}

TCommandThread::~TCommandThread() {
  ::PostThreadMessageA(GetThreadId(), WM_QUIT, 0, 0);
  // Waited for here rather than in the base: by then the object would no
  // longer be a command thread while its loop still ran.
  if (IsAutoDeathActive()) {
    WaitForEnd(INFINITE);
  }
}

void TCommandThread::PostMessageA(int message, short wParam, std::intptr_t lParam) {
  ::PostMessageA(m_window, static_cast<UINT>(message),
                 static_cast<WPARAM>(static_cast<std::intptr_t>(wParam)), lParam);
}

bool TCommandThread::SendMessageTimeOut(int message, short wParam, std::intptr_t lParam,
                                        long timeout) {
  HWND const window = m_window;
  if (window == nullptr) {
    return false;
  }
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutA(window, static_cast<UINT>(message),
                               static_cast<WPARAM>(static_cast<std::intptr_t>(wParam)), lParam,
                               SMTO_NORMAL, static_cast<UINT>(timeout), &result) != 0;
}

void TCommandThread::PostFlexMessage(TFlexMessage* message) {
  PostMessageA(kFlexCommandMessage, 0, reinterpret_cast<std::intptr_t>(message));
}

bool TCommandThread::SendFlexMessageTimeOut(TFlexMessage* message, long timeout) {
  return SendMessageTimeOut(kFlexCommandMessage, 0, reinterpret_cast<std::intptr_t>(message),
                            timeout);
}

unsigned long TCommandThread::MainLoop() {
  HINSTANCE const instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &CB_Message;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  // A second command thread finds the class registered already and uses it.
  RegisterClassA(&windowClass);
  m_window = CreateWindowA(kClassName, "", 0, 0, 0, 0, 0, nullptr, nullptr, instance, this);
  // Makes the thread's message queue exist before the constructor returns,
  // also when the window could not be made: WM_QUIT must reach the loop.
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
  m_windowReady.SetTrue();
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  if (m_window != nullptr) {
    DestroyWindow(m_window);
  }
  UnregisterClassA(kClassName, instance);
  return 1;
}

LRESULT CALLBACK TCommandThread::CB_Message(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (message == WM_CREATE) {
    CREATESTRUCTA const* create = reinterpret_cast<CREATESTRUCTA const*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return 1;
  }
  if (message == WM_DESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    return 1;
  }
  if (message == WM_COMMAND || (message >= 0x8000 && message <= 0xBFFF)) {
    TCommandThread* thread =
        reinterpret_cast<TCommandThread*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // A failed command counts as not handled; the main thread is told why.
    if (thread != nullptr &&
        GuardedCall(false, [&] { return thread->OnMessage(message, wParam, lParam); })) {
      return 1;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
