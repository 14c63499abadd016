#include "framework/controls/tests/ControlTestSupport.h"

#include "framework/graphics/TColor.h"
#include "framework/window/CallbackGuard.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

namespace UvelleTest {

namespace {
POINT gPointer{};
}

THost::THost() : TWindow(static_cast<TWindow*>(nullptr), "host") {
  Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  Attr.X = 100;
  Attr.Y = 100;
  Attr.W = 400;
  Attr.H = 300;
}

THost::~THost() {
  if (GetHandle()) {
    Destroy();
  }
}

int THost::Count(UINT msg, WPARAM wParam) const {
  int n = 0;
  for (TReceived const& r : Received) {
    n += r.Msg == msg && r.WParam == wParam ? 1 : 0;
  }
  return n;
}

int THost::CountCommands(int id) const {
  int n = 0;
  for (TReceived const& r : Received) {
    n += r.Msg == WM_COMMAND && LOWORD(r.WParam) == id ? 1 : 0;
  }
  return n;
}

HWND THost::AddTemplateControl(char const* className, char const* text, DWORD style, int id,
                               TRect const& rect) {
  return CreateWindowExA(
      0, className, text, style, rect.left, rect.top, rect.Width(), rect.Height(), GetHandle(),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

LRESULT THost::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND || msg == DM_SETDEFID || (msg >= 0x87D0 && msg <= 0x87DF)) {
    Received.push_back({msg, wParam, lParam, GetTickCount()});
    if (msg != WM_COMMAND && msg != DM_SETDEFID) {
      return Answer ? Answer(msg, wParam, lParam) : 0;
    }
  }
  return TWindow::WindowProc(msg, wParam, lParam);
}

void THostTest::SetUp() {
  ASSERT_TRUE(Host.Create());
  SetForegroundWindow(Host.GetHandle());
  PumpFor(30);
}

void THostTest::TearDown() {
  ReleaseInput();
  ResetSystemColors();
  RestoreApp();
}

POINT THostTest::ScreenOf(TWindow& window, int x, int y) {
  TPoint p(x, y);
  window.ClientToScreen(p);
  return p;
}

void PumpFor(DWORD ms) {
  DWORD const end = GetTickCount() + ms;
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // As the application's loop does: the focus window's pre-processing
      // first (an edit outside a dialog takes its keys there).
      TWindow* const focus = ::GetWindowPtr(GetFocus());
      if (focus && focus->PreProcessMsg(msg)) {
        continue;
      }
      TranslateMessage(&msg);
      UvelleDispatchMessage(msg);
      if (TUIThreadData* const data = GetUIThreadData(); data && data->Application) {
        data->Application->DeleteCondemned();
      }
    }
    Sleep(2);
  } while (GetTickCount() < end);
}

bool PumpUntil(std::function<bool()> const& done, DWORD ms) {
  DWORD const end = GetTickCount() + ms;
  while (!done() && GetTickCount() < end) {
    PumpFor(5);
  }
  return done();
}

namespace {
void SendMouse(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(gPointer.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(gPointer.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
}
} // namespace

void MoveMouseTo(POINT const& screen) {
  gPointer = screen;
  SendMouse(MOUSEEVENTF_MOVE);
  // Under X a late event of an earlier move can put the pointer back for a
  // moment: wait until it stays where it was put.
  int steady = 0;
  for (int i = 0; i < 200 && steady < 5; ++i) {
    PumpFor(10);
    POINT now{};
    GetCursorPos(&now);
    steady = now.x == screen.x && now.y == screen.y ? steady + 1 : 0;
  }
  PumpFor(60);
}

void DragTo(HWND capture, POINT const& screen) {
  gPointer = screen;
  POINT client = screen;
  ScreenToClient(capture, &client);
  PostMessageA(capture, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.x, client.y));
  PumpFor(20);
}

POINT CentreOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void LeftButton(bool down) {
  // The button goes with the position of the last move, so that it lands
  // there whatever an echo did to the pointer meanwhile.
  SendMouse((down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP) | MOUSEEVENTF_MOVE);
  PumpFor(30);
}

void Key(WORD virtualKey, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, 0));
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof input);
  PumpFor(20);
}

void Type(char const* text) {
  for (; *text; ++text) {
    SHORT const scan = VkKeyScanA(*text);
    bool const shift = (scan & 0x100) != 0;
    if (shift) {
      Key(VK_SHIFT, true);
    }
    Key(static_cast<WORD>(scan & 0xFF), true);
    Key(static_cast<WORD>(scan & 0xFF), false);
    if (shift) {
      Key(VK_SHIFT, false);
    }
  }
  PumpFor(30);
}

void ReleaseInput() {
  if (GetKeyState(VK_LBUTTON) < 0) {
    LeftButton(false);
  }
  for (WORD key : {WORD(VK_SPACE), WORD(VK_SHIFT), WORD(VK_CONTROL)}) {
    if (GetKeyState(key) < 0) {
      Key(key, false);
    }
  }
  PumpFor(20);
}

COLORREF ScreenPixel(HWND window, int x, int y) {
  HDC const dc = GetDC(window);
  COLORREF const color = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return color;
}

} // namespace UvelleTest
