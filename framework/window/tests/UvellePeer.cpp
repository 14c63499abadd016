// A second framework program for the window-lookup test: it registers its own
// window-pointer message, creates a framework window titled by its first
// argument and keeps it until it is told to close or a minute has passed.
#include "framework/base/CallbackGuard.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/window/TApplication.h"
#include "framework/window/TWindow.h"

#include <windows.h>

int main(int argc, char** argv) {
  if (argc < 2 || !VeryFirstInit(nullptr)) {
    return 2;
  }
  TApplication app("UvellePeer");
  WNDCLASSA wc{};
  wc.lpfnWndProc = &TWindow::InitWndProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "UvellePeerWindow";
  if (RegisterClassA(&wc) == 0) {
    return 3;
  }
  TWindow window(static_cast<TWindow*>(nullptr), argv[1]);
  TWindow::SetCreationWindow(&window);
  HWND const handle = UvelleCreateWindowEx(0, wc.lpszClassName, argv[1], WS_OVERLAPPEDWINDOW, 0, 0,
                                           100, 100, nullptr, nullptr, wc.hInstance, nullptr);
  if (handle == nullptr || GetWindowPtr(handle) != &window) {
    return 4;
  }
  SetTimer(nullptr, 0, 60000, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0 && msg.message != WM_TIMER) {
    DispatchMessageA(&msg);
    if (!IsWindow(handle)) {
      break;
    }
  }
  return 0;
}
