// The fixture of the value edit control tests: a host window in front that
// records what its controls send, the common resources loaded, and the
// pointer, the keys and the clipboard left clean after each test.
#ifndef FRAMEWORK_VALUEEDIT_TESTS_EDITTESTFIXTURE_H
#define FRAMEWORK_VALUEEDIT_TESTS_EDITTESTFIXTURE_H

#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"

#include <windows.h>

namespace UvelleTest {

// A thread timer's callback that runs inside a menu's own loop and chooses
// its second item.
inline void CALLBACK ChooseSecondMenuItem(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  for (WORD key : {VK_DOWN, VK_DOWN, VK_RETURN}) {
    SendKey(key, true);
    SendKey(key, false);
  }
}

template <class THostWindow = THost> class TEditControlFixture : public TPointerTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(Host.Create());
    ::SetForegroundWindow(Host.GetHandle());
    PumpFor(30);
  }
  void TearDown() override {
    ReleaseInput();
    ::OpenClipboard(nullptr);
    ::EmptyClipboard();
    ::CloseClipboard();
    TPointerTest::TearDown();
  }
  // The commands with this notification code the host has received.
  int Count(UINT code) const {
    int n = 0;
    for (TReceived const& r : Host.Received) {
      n += r.Msg == WM_COMMAND && HIWORD(r.WParam) == code ? 1 : 0;
    }
    return n;
  }

  GraphicsTest::TCommonRscScope Resources;
  THostWindow Host;
};

} // namespace UvelleTest

#endif
