/*
 * Gives the graphics tests their fixtures, resource modules and drawing surface, and runs the
 * windows and message loops of the screenshot programs. RunShowcase leaves the painter and
 * background in file-level variables, opens a window and pumps messages; the window procedure then
 * has each WM_PAINT drawn off screen and copied over. Closing that window posts WM_QUIT, which
 * ends the loop. The other helpers move messages for a limited time, send key strokes or load the
 * English texts.
 */
#include "framework/graphics/tests/GraphicsTestSupport.h"

#include "foundation/tests/TestData.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/base/CallbackGuard.h"
#include "framework/graphics/TOutputBitmap.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace GraphicsTest {

std::string DataPath(char const* name) {
  return SourceTreePath(std::string("framework/graphics/tests/data/") + name);
}

// A file that cannot be opened gives an empty vector, the same answer as an empty file, so a test
// should check the size.
std::vector<unsigned char> ReadData(char const* name) {
  std::vector<unsigned char> bytes;
  std::FILE* const file = std::fopen(DataPath(name).c_str(), "rb");
  if (!file) {
    return bytes;
  }
  // An int, not a char: a 0xFF byte must stay distinct from EOF, or binary data would end early.
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    bytes.push_back(static_cast<unsigned char>(c));
  }
  std::fclose(file);
  return bytes;
}

HINSTANCE TestResources() {
  // Loaded at the first call. The result is kept whatever it is, so a failed load stays null for
  // the rest of the run.
  static HINSTANCE const module = ::LoadLibraryA((ProgramFolder() + "GraphicsTestRsc.dll").c_str());
  return module;
}

HINSTANCE CommonResources() {
  static HINSTANCE const module = ::LoadLibraryA((ProgramFolder() + "CommonRsc_Kv.dll").c_str());
  return module;
}

TCommonRscScope::TCommonRscScope(HINSTANCE module)
    : Saved(GetCommonRsc()), Module("CommonRsc", module) {
  // The thread now refers to this object's own member, so the scope must outlive every use of the
  // common resources. Scopes have to end in reverse order of their making, as each restores what
  // it found.
  SetCommonRsc(&Module, false);
}

TCommonRscScope::~TCommonRscScope() {
  // Runs before the member Module is destroyed, so the thread never refers to a dead module.
  SetCommonRsc(Saved, false);
}

// Relies on the members' order in the class: the bitmap is made from the screen DC and the memory
// DC from the bitmap, and they are destroyed the other way round. The white fill is needed because
// a new bitmap's pixels are not defined.
TCanvas::TCanvas(int width, int height) : Bitmap(Screen, width, height), Dc(Bitmap) {
  ::PatBlt(Dc, 0, 0, width, height, WHITENESS);
}

namespace {

// The window procedure has no other way to reach its painter, so one process can show one painter
// at a time.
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
  // The pooled bitmap may still carry an earlier picture, so the whole area is filled before the
  // painter runs.
  dc.FillSolidRect(area, gBackground);
  dc.SetBkMode(TRANSPARENT);
  gPainter(dc, area);
  // Works because TRect has the layout of RECT.
  TRect const& update = reinterpret_cast<TRect const&>(paint.GetPaintInfo().rcPaint);
  // Everything is painted but only the invalid part is copied. Bitmap and client area share their
  // origin, so the same point serves as source and target.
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
  // Set before the window exists, since its messages lead to code that reads both.
  gPainter = paint;
  gBackground = background;
  WNDCLASSA wc{};
  wc.lpfnWndProc = ShowcaseProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "UvelleShowcase";
  ::RegisterClassA(&wc);
  // The size is that of the whole window; caption and borders come off it, so the painter gets a
  // smaller area.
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
  // Ends on WM_QUIT or once the window is gone, so a window that posts no quit message still lets
  // the program finish.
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
  // The queue is emptied, then the thread sleeps 20 ms, so the call can overrun `ms` by a sleep or
  // a slow handler.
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
    // A message that the dialog has handled must not be dispatched again.
    if (dialog == nullptr || !::IsDialogMessageA(dialog, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
}

void PressKey(WORD key) {
  INPUT input[2] = {};
  // Both records are filled alike and the second is then marked as the release. One SendInput call
  // keeps other input from coming between them; the key goes to whichever window has the focus.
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
  // Binary mode keeps the table's bytes as they are, without line-end conversion. A missing file
  // leaves an empty table, which is passed on with size 0.
  std::ifstream in(ProgramFolder() + "system\\EnglishKv.str", std::ios::binary);
  table.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  NotifyStringTable(reinterpret_cast<TStringEntry const*>(table.data()), table.size());
}

} // namespace GraphicsTest
