#include "framework/graphics/tests/GraphicsTestSupport.h"

#include "foundation/tests/TestData.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/graphics/TOutputBitmap.h"
#include "framework/window/CallbackGuard.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace GraphicsTest {

std::string DataPath(char const* name) {
  return SourceTreePath(std::string("framework/graphics/tests/data/") + name);
}

std::vector<unsigned char> ReadData(char const* name) {
  std::vector<unsigned char> bytes;
  std::FILE* const file = std::fopen(DataPath(name).c_str(), "rb");
  if (!file) {
    return bytes;
  }
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    bytes.push_back(static_cast<unsigned char>(c));
  }
  std::fclose(file);
  return bytes;
}

HINSTANCE TestResources() {
  static HINSTANCE const module = ::LoadLibraryA((ProgramFolder() + "GraphicsTestRsc.dll").c_str());
  return module;
}

HINSTANCE CommonResources() {
  static HINSTANCE const module = ::LoadLibraryA((ProgramFolder() + "CommonRsc_Kv.dll").c_str());
  return module;
}

TCommonRscScope::TCommonRscScope(HINSTANCE module)
    : Saved(GetCommonRsc()), Module("CommonRsc", module) {
  SetCommonRsc(&Module, false);
}

TCommonRscScope::~TCommonRscScope() {
  SetCommonRsc(Saved, false);
}

TCanvas::TCanvas(int width, int height) : Bitmap(Screen, width, height), Dc(Bitmap) {
  ::PatBlt(Dc, 0, 0, width, height, WHITENESS);
}

namespace {

TShowcasePainter gPainter = nullptr;
COLORREF gBackground = RGB(255, 255, 255);

void PaintShowcase(HWND window) {
  TPaintDC paint(window);
  RECT client;
  ::GetClientRect(window, &client);
  TOutputBitmap output(paint, TSize(client.right, client.bottom), "Showcase");
  if (output.GetBitmap() == nullptr) {
    return;
  }
  TMemoryDC dc(*output.GetBitmap());
  TRect const area(0, 0, client.right, client.bottom);
  dc.FillSolidRect(area, gBackground);
  dc.SetBkMode(TRANSPARENT);
  gPainter(dc, area);
  TRect const& update = reinterpret_cast<TRect const&>(paint.GetPaintInfo().rcPaint);
  paint.BitBlt(update, dc, TPoint(update.left, update.top));
}

LRESULT CALLBACK ShowcaseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_PAINT:
    PaintShowcase(window);
    return 0;
  case WM_DESTROY:
    ::PostQuitMessage(0);
    return 0;
  default:
    return ::DefWindowProcA(window, message, wParam, lParam);
  }
}

} // namespace

int RunShowcase(HINSTANCE instance, char const* title, TSize size, COLORREF background,
                TShowcasePainter paint) {
  gPainter = paint;
  gBackground = background;
  WNDCLASSA wc{};
  wc.lpfnWndProc = ShowcaseProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "UvelleShowcase";
  ::RegisterClassA(&wc);
  HWND const window = ::CreateWindowA("UvelleShowcase", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                      0, size.cx, size.cy, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    return 1;
  }
  PumpUntilQuit();
  return 0;
}

int RunShowcase(TWindow& window) {
  if (!window.Create()) {
    return 1;
  }
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0 && ::IsWindow(window.GetHandle())) {
    ::TranslateMessage(&msg);
    UvelleDispatchMessage(msg);
    // Popup frames close by condemning themselves; the loop is their reaper.
    if (TApplication* const application = window.GetApplication()) {
      application->DeleteCondemned();
    }
  }
  return 0;
}

void PumpFor(DWORD ms) {
  DWORD const until = ::GetTickCount() + ms;
  MSG msg;
  while (::GetTickCount() < until) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(20);
  }
}

void PumpUntilQuit(HWND dialog) {
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (dialog == nullptr || !::IsDialogMessageA(dialog, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
}

void PressKey(WORD key) {
  INPUT input[2] = {};
  for (INPUT& one : input) {
    one.type = INPUT_KEYBOARD;
    one.ki.wVk = key;
    one.ki.wScan = static_cast<WORD>(::MapVirtualKeyA(key, 0));
  }
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, input, sizeof(INPUT));
}

void LoadEnglishStrings() {
  // The string table keeps pointers into these bytes.
  static std::string table;
  std::ifstream in(ProgramFolder() + "system\\EnglishKv.str", std::ios::binary);
  table.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  NotifyStringTable(reinterpret_cast<TStringEntry const*>(table.data()), table.size());
}

bool NamesBmp(std::string const& word) {
  return word.size() > 4 && word.compare(word.size() - 4, 4, ".bmp") == 0;
}

void WriteComposedScreens(char const* commandLine, DWORD settle) {
  std::istringstream words(commandLine ? commandLine : "");
  for (std::string word; words >> word;) {
    if (NamesBmp(word)) {
      PumpFor(settle);
      WriteComposedScreen(word.c_str());
    }
  }
}

namespace {

std::string gLaterPath;

void CALLBACK WriteLater(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  WriteComposedScreen(gLaterPath.c_str());
}

} // namespace

void WriteComposedScreenAfter(char const* path, UINT ms) {
  if (path == nullptr) {
    return;
  }
  gLaterPath = path;
  ::SetTimer(nullptr, 0, ms, WriteLater);
}

namespace {

BOOL CALLBACK CollectWindow(HWND window, LPARAM windows) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process == ::GetCurrentProcessId() && ::IsWindowVisible(window)) {
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  }
  return TRUE;
}

} // namespace

bool WriteComposedScreen(char const* path) {
  int const width = ::GetSystemMetrics(SM_CXSCREEN);
  int const height = ::GetSystemMetrics(SM_CYSCREEN);
  HDC const screen = ::GetDC(nullptr);
  HDC const canvas = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP const bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ const old = ::SelectObject(canvas, bitmap);
  HBRUSH const desktop = ::CreateSolidBrush(::GetSysColor(COLOR_DESKTOP));
  RECT const all{0, 0, width, height};
  ::FillRect(canvas, &all, desktop);
  ::DeleteObject(desktop);
  // EnumWindows goes from the top of the Z order down.
  std::vector<HWND> windows;
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    RECT r{};
    ::GetWindowRect(*it, &r);
    HRGN const region = ::CreateRectRgn(0, 0, 0, 0);
    if (::GetWindowRgn(*it, region) != ERROR) {
      ::OffsetRgn(region, r.left, r.top);
      ::SelectClipRgn(canvas, region);
    }
    HDC const dc = ::GetWindowDC(*it);
    ::BitBlt(canvas, r.left, r.top, r.right - r.left, r.bottom - r.top, dc, 0, 0, SRCCOPY);
    ::ReleaseDC(*it, dc);
    ::SelectClipRgn(canvas, nullptr);
    ::DeleteObject(region);
  }
  ::GdiFlush();
  DWORD const stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  DWORD const size = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER head{};
  head.bfType = 0x4D42;
  head.bfOffBits = sizeof head + sizeof info.bmiHeader;
  head.bfSize = head.bfOffBits + size;
  bool written = false;
  HANDLE const file = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD head_bytes = 0, info_bytes = 0, pixel_bytes = 0;
    written = ::WriteFile(file, &head, sizeof head, &head_bytes, nullptr) &&
              ::WriteFile(file, &info.bmiHeader, sizeof info.bmiHeader, &info_bytes, nullptr) &&
              ::WriteFile(file, bits, size, &pixel_bytes, nullptr) && pixel_bytes == size;
    ::CloseHandle(file);
  }
  ::SelectObject(canvas, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(canvas);
  ::ReleaseDC(nullptr, screen);
  return written;
}

} // namespace GraphicsTest
