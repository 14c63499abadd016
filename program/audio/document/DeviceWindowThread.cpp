/*
 * Runs a message loop on a thread of its own around an invisible window. Starting blocks on an
 * event that the loop sets once window and queue exist; stopping posts a quit message and waits
 * for the loop to return.
 */
#include "program/audio/document/DeviceWindowThread.h"

TDeviceWindowThread::TDeviceWindowThread(char const* name, UINT deviceMessage)
    : TThread(name), DeviceMessage(deviceMessage), WindowReady(false) {}

void TDeviceWindowThread::StartThread() {
  SetupAndRun(this, THREAD_PRIORITY_ABOVE_NORMAL, false, 0);
  // Opening the device needs the window as its callback target.
  WindowReady.WaitForIt(10000);
}

void TDeviceWindowThread::StopThread() {
  PostThreadMessageA(WM_QUIT, 0, 0);
  // The loop runs at idle priority, so it is raised here to let it reach the quit message promptly
  // while the caller waits.
  SetPriority(THREAD_PRIORITY_ABOVE_NORMAL);
  WaitForEnd(INFINITE);
}

unsigned long TDeviceWindowThread::MainLoop() {
  HWND const window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  Window.store(window, std::memory_order_relaxed);
  MSG message;
  // The queue exists once the window does; the owner may post WM_QUIT now.
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
  WindowReady.SetTrue();
  SetPriority(THREAD_PRIORITY_IDLE);
  // Zero means WM_QUIT and -1 an error; both end the loop.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (message.message == DeviceMessage) {
      OnDeviceMessage(message);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  Window.store(nullptr, std::memory_order_relaxed);
  if (window != nullptr)
    DestroyWindow(window);
  return 0;
}
