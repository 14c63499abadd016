/*
 * Gives control tests a real parent window that logs what its controls send it, and the clean-up
 * that follows each test. WindowProc fills Received and the counting methods only read it; nothing
 * here empties it, so a count covers the host's whole life.
 */
#include "framework/controls/tests/ControlTestSupport.h"

#include "framework/base/CallbackGuard.h"
#include "framework/graphics/TColor.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

namespace UvelleTest {

THost::THost() : TWindow(static_cast<TWindow*>(nullptr), "host") {
  Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  Attr.X = 100;
  Attr.Y = 100;
  Attr.W = 400;
  Attr.H = 300;
}

THost::~THost() {
  // A host that was never created, or whose window is already gone, has nothing to destroy.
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
    // The high word of WParam carries the notification code, so only the low word is compared with
    // the id.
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
    // WM_COMMAND and DM_SETDEFID go on to the framework after being recorded, while private
    // messages end here. The test for an empty Answer matters because calling an empty
    // std::function throws.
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

void TPointerTest::TearDown() {
  ReleaseInput();
  PumpFor(150);
  RestoreApp();
}

POINT THostTest::ScreenOf(TWindow& window, int x, int y) {
  TPoint p(x, y);
  window.ClientToScreen(p);
  return p;
}

} // namespace UvelleTest
