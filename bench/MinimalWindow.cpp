// The baseline of BenchStartup (not named Bench*: scripts/bench.sh runs those): the least Win32
// program of ours that shows one window and goes idle, started the same way as Carvossa.exe.
#include <windows.h>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSA kind{};
  kind.lpfnWndProc = WindowProc;
  kind.hInstance = instance;
  kind.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  kind.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  kind.lpszClassName = "MinimalWindow";
  ::RegisterClassA(&kind);
  HWND const window = ::CreateWindowExA(0, kind.lpszClassName, "Minimal", WS_OVERLAPPEDWINDOW, 0, 0,
                                        640, 480, nullptr, nullptr, instance, nullptr);
  ::ShowWindow(window, show);
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return 0;
}
