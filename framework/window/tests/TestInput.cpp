#include "framework/window/tests/TestInput.h"

#include "framework/base/CallbackGuard.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"

#include <gtest/gtest.h>

#include <utility>

namespace UvelleTest {

namespace {
// Where the last move put the pointer: buttons go there.
POINT gPointer{};

// The modifiers the test holds down. The display's pointer events carry the
// display's own modifier state, in which these keys were never pressed, and
// Wine takes that state over when such an event arrives; under load one can
// arrive after a test put a modifier down. Held modifiers found up are put
// down again before any pointer input and whenever the messages run.
WORD const kModifiers[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
bool gHeld[3] = {};

int ModifierIndex(WORD virtualKey) {
  for (int i = 0; i < 3; ++i) {
    if (kModifiers[i] == virtualKey) {
      return i;
    }
  }
  return -1;
}

void SendRawKey(WORD virtualKey, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, 0));
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof input);
}

void KeepHeldModifiers() {
  for (int i = 0; i < 3; ++i) {
    if (gHeld[i] && GetAsyncKeyState(kModifiers[i]) >= 0) {
      SendRawKey(kModifiers[i], true);
    }
  }
}

// A test that ends with a modifier held lets it go, so that the next test
// does not find it put down again.
class THeldModifiersRelease : public ::testing::EmptyTestEventListener {
public:
  void OnTestEnd(::testing::TestInfo const&) override {
    for (int i = 0; i < 3; ++i) {
      if (gHeld[i]) {
        gHeld[i] = false;
        SendRawKey(kModifiers[i], false);
      }
    }
  }
};

bool const gReleaseListened =
    (::testing::UnitTest::GetInstance()->listeners().Append(new THeldModifiersRelease), true);

void SendMouse(DWORD flags) {
  KeepHeldModifiers();
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(gPointer.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(gPointer.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
}

// Pointer events of earlier moves may still be on their way from the display
// and would move the pointer back: it counts as there only once it has stayed
// for several reads over more than a tenth of a second with the messages run
// in between. Past that age Wine asks the display itself where the pointer
// is, a round trip after which every echo of the moves is already with the
// program, so a busy display cannot deliver one after the wait. put is
// called again whenever the pointer was found elsewhere.
void WaitForPointerAt(POINT const& p, std::function<void()> const& put) {
  DWORD constexpr kSteadyMs = 130;
  int steady = 0;
  DWORD since = GetTickCount();
  for (int tries = 0; tries < 400; ++tries) {
    PumpFor(10);
    POINT now{};
    GetCursorPos(&now);
    if (now.x == p.x && now.y == p.y) {
      ++steady;
      if (steady >= 5 && GetTickCount() - since >= kSteadyMs) {
        break;
      }
    } else {
      steady = 0;
      since = GetTickCount();
      if (put) {
        put();
      }
    }
  }
}
} // namespace

void Pump() {
  KeepHeldModifiers();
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
}

void PumpFor(DWORD ms) {
  DWORD const end = GetTickCount() + ms;
  do {
    Pump();
    Sleep(2);
  } while (static_cast<int>(end - GetTickCount()) > 0);
}

bool PumpUntil(std::function<bool()> const& done, DWORD ms) {
  DWORD const end = GetTickCount() + ms;
  while (!done() && static_cast<int>(end - GetTickCount()) > 0) {
    PumpFor(5);
  }
  return done();
}

void MoveMouseTo(POINT const& screen, DWORD settleMs) {
  gPointer = screen;
  SendMouse(MOUSEEVENTF_MOVE);
  // A late echo that took the pointer back must not leave it there.
  WaitForPointerAt(screen, [] { SendMouse(MOUSEEVENTF_MOVE); });
  PumpFor(settleMs);
}

void MoveCursor(int x, int y) {
  gPointer = POINT{x, y};
  SetCursorPos(x, y);
  WaitForPointerAt(gPointer, [x, y] { SetCursorPos(x, y); });
}

void DragTo(HWND capture, POINT const& screen) {
  gPointer = screen;
  POINT client = screen;
  ScreenToClient(capture, &client);
  PostMessageA(capture, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.x, client.y));
  PumpFor(20);
}

void MouseButton(DWORD flags, DWORD pumpMs) {
  SendMouseButton(flags);
  // Posted messages run before input: a move that the test posts next
  // (DragTo) must not overtake the button on a busy machine. The thread's
  // button state changes when its window has taken the button; a button on
  // another thread's window is given the wait's bound only.
  int button = 0;
  bool down = false;
  if (flags & (MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP)) {
    button = VK_LBUTTON;
    down = (flags & MOUSEEVENTF_LEFTDOWN) != 0;
  } else if (flags & (MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_RIGHTUP)) {
    button = VK_RBUTTON;
    down = (flags & MOUSEEVENTF_RIGHTDOWN) != 0;
  }
  if (button != 0) {
    PumpUntil([&] { return (GetKeyState(button) < 0) == down; }, 500);
  }
  PumpFor(pumpMs);
}

void SendMouseButton(DWORD flags) {
  SendMouse(flags | MOUSEEVENTF_MOVE);
}

void LeftButton(bool down) {
  MouseButton(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
}

POINT CentreOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void Key(WORD virtualKey, bool down) {
  SendKey(virtualKey, down);
  PumpFor(20);
}

void SendKey(WORD virtualKey, bool down) {
  if (int const modifier = ModifierIndex(virtualKey); modifier >= 0) {
    gHeld[modifier] = down;
  }
  SendRawKey(virtualKey, down);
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
  for (bool& held : gHeld) {
    held = false;
  }
  if (GetKeyState(VK_LBUTTON) < 0) {
    LeftButton(false);
  }
  if (GetKeyState(VK_RBUTTON) < 0) {
    MouseButton(MOUSEEVENTF_RIGHTUP);
  }
  for (WORD key : {WORD(VK_SPACE), WORD(VK_SHIFT), WORD(VK_CONTROL), WORD(VK_MENU)}) {
    if (GetKeyState(key) < 0) {
      Key(key, false);
    }
  }
  PumpFor(20);
}

namespace {

struct TControlSearch {
  int Id;
  HWND Found;
};

// A named callback: i686's window enumeration calls back with stdcall.
BOOL CALLBACK MatchVisibleControl(HWND window, LPARAM data) {
  auto* const search = reinterpret_cast<TControlSearch*>(data);
  if (::GetDlgCtrlID(window) == search->Id && ::IsWindowVisible(window)) {
    search->Found = window;
    return FALSE;
  }
  return TRUE;
}

} // namespace

HWND FindVisibleControl(HWND root, int id) {
  TControlSearch search{id, nullptr};
  ::EnumChildWindows(root, &MatchVisibleControl, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

COLORREF ScreenPixel(HWND window, int x, int y) {
  HDC const dc = GetDC(window);
  COLORREF const color = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return color;
}

namespace {

std::function<bool(HWND)> gAccepts;
std::function<void(HWND)> gAnswer;
bool gAnswered = false;

BOOL CALLBACK FindAccepted(HWND window, LPARAM result) {
  if (IsWindowVisible(window) && gAccepts && gAccepts(window)) {
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK FindAndAnswer(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindAccepted, reinterpret_cast<LPARAM>(&found));
  if (found == nullptr) {
    return;
  }
  KillTimer(nullptr, timer);
  gAnswered = true;
  gAccepts = nullptr;
  std::function<void(HWND)> const answer = std::move(gAnswer);
  answer(found);
}

} // namespace

void AnswerWhenShown(std::function<bool(HWND)> accepts, std::function<void(HWND)> answer) {
  gAccepts = std::move(accepts);
  gAnswer = std::move(answer);
  gAnswered = false;
  SetTimer(nullptr, 0, 40, &FindAndAnswer);
}

bool Answered() {
  return gAnswered;
}

} // namespace UvelleTest
