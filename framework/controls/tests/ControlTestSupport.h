// What the control tests share: a top-level framework window that stands for a
// dialog and records what its controls tell it (the person at the machine is
// in the window tests' input helpers).
#ifndef FRAMEWORK_CONTROLS_TESTS_CONTROLTESTSUPPORT_H
#define FRAMEWORK_CONTROLS_TESTS_CONTROLTESTSUPPORT_H

#include <windows.h>

#include "framework/window/TWindow.h"
#include "framework/window/tests/TestInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace UvelleTest {

// One message that reached the host: WM_COMMAND or a private control message.
struct TReceived {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  DWORD Tick;
};

// A visible top-level window at (100, 100), 400 x 300, that records every
// WM_COMMAND, DM_SETDEFID and every message from 0x87D0 to 0x87DF. Answer decides what a
// private message answers (0 by default).
class THost : public TWindow {
public:
  THost();
  ~THost() override;
  std::vector<TReceived> Received;
  std::function<LRESULT(UINT, WPARAM, LPARAM)> Answer;
  int Count(UINT msg, WPARAM wParam) const;
  int CountCommands(int id) const;
  // A system child of the given class that stands for a control of the
  // host's dialog template.
  HWND AddTemplateControl(char const* className, char const* text, DWORD style, int id,
                          TRect const& rect);
  // As if the host painted a shared background bitmap (-1: none).
  void SetBitmapIndex(int index) { BkgndBitmap = index; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// A test with a host in front, its input released and the framework's
// colours and application put back afterwards.
class THostTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // A client point of a window in screen coordinates.
  static POINT ScreenOf(TWindow& window, int x, int y);
  THost Host;
};

// A test that moves the pointer: its input is released afterwards and the
// display's late echoes of its moves are taken in before the next test.
class TPointerTest : public ::testing::Test {
protected:
  void TearDown() override;
};

} // namespace UvelleTest

#endif
