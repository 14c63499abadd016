// What every test of the framework finds in place: the early start-up done
// (the window-pointer message registered), one application object, and a
// framework window class whose class procedure binds new handles.
#ifndef FRAMEWORK_WINDOW_TESTS_UVELLETESTENVIRONMENT_H
#define FRAMEWORK_WINDOW_TESTS_UVELLETESTENVIRONMENT_H

#include <windows.h>

#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"
#include "framework/window/tests/TestInput.h"

#include "foundation/sync/TVitalInterThreadMessage.h"

#include <atomic>
#include <cstddef>
#include <thread>

namespace UvelleTest {

// The framework window class of the tests ("UvelleTestWindow").
constexpr char kWindowClass[] = "UvelleTestWindow";

TApplication& App();

// Binds the object to a new top-level (or child) handle of the test class the
// way the framework's creation does: creation window set, then the system call.
HWND CreateBound(TWindow& window, char const* title = "test", HWND parent = nullptr, int id = 0);

// Puts the environment's application back in the thread's record (and the
// kit classes that another application's end removed) after a test changed
// it.
void RestoreApp();

// The window-pointer message of the main thread's record.
UINT WindowPtrMessage();

// The process's commit charge in bytes: the private memory a leak keeps.
// Wine reports PrivateUsage as 0 but keeps this figure.
std::size_t CommittedMemory();

// Runs body(app) on a thread of its own with an application of that thread:
// one application exists per thread, and its end destroys the thread's
// framework record. App is built with the main-thread flag false (it makes
// the record) and the record gets the program's window-pointer message.
template <class App, class Body> void OnAppThread(Body&& body) {
  UINT const pointerMessage = WindowPtrMessage();
  std::thread([&] {
    App app;
    GetUIThreadData()->WindowPtrMessage = pointerMessage;
    body(app);
  }).join();
}

// Runs work on a thread of its own while this thread, the main one, serves
// what that thread hands to it and waits for: message boxes and warnings,
// which always run on the main thread, reach a replaced message-box function.
template <class Work> void RunServingMain(Work&& work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  while (!done) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ProcessInterthreadMessages();
  }
  worker.join();
}

// OnAppThread, with the main thread served as RunServingMain does.
template <class App, class Body> void OnAppThreadServingMain(Body&& body) {
  UINT const pointerMessage = WindowPtrMessage();
  RunServingMain([&] {
    App app;
    GetUIThreadData()->WindowPtrMessage = pointerMessage;
    body(app);
  });
}

} // namespace UvelleTest

#endif
