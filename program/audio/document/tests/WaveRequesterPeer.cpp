// The program that asked for a wave, as the remote-control test plays it: a
// top window of the class named by its first argument (the "SYNC" value),
// which writes every WM_COPYDATA it receives to the file named by its second
// argument, one line each: the data value, the byte count and the bytes
// (a zero shown as "\0"). It ends when its window closes or after a minute.
#include <windows.h>

#include <cstdio>

namespace {

char const* g_log = nullptr;

void Record(COPYDATASTRUCT const* data) {
  std::FILE* const out = std::fopen(g_log, "ab");
  if (out == nullptr)
    return;
  std::fprintf(out, "%llu %lu ", static_cast<unsigned long long>(data->dwData),
               static_cast<unsigned long>(data->cbData));
  auto const* const bytes = static_cast<char const*>(data->lpData);
  for (DWORD i = 0; bytes != nullptr && i < data->cbData; ++i) {
    if (bytes[i] == 0)
      std::fputs("\\0", out);
    else
      std::fputc(bytes[i], out);
  }
  std::fputc('\n', out);
  std::fclose(out);
}

LRESULT CALLBACK PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_COPYDATA:
    Record(reinterpret_cast<COPYDATASTRUCT const*>(lParam));
    return 1;
  case WM_DESTROY:
    PostQuitMessage(0);
    return 0;
  default:
    return DefWindowProcA(window, message, wParam, lParam);
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3)
    return 2;
  g_log = argv[2];
  WNDCLASSA wc{};
  wc.lpfnWndProc = &PeerProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = argv[1];
  if (RegisterClassA(&wc) == 0)
    return 3;
  HWND const window = CreateWindowExA(0, argv[1], "requester", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                      nullptr, nullptr, wc.hInstance, nullptr);
  if (window == nullptr)
    return 4;
  SetTimer(window, 1, 60000, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.hwnd == window)
      DestroyWindow(window);
    DispatchMessageA(&msg);
  }
  return 0;
}
