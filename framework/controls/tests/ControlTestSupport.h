// What the control tests share: a top-level framework window that stands for a
// dialog and records what its controls tell it, pumping for a while, and a
// person's mouse and keyboard through SendInput.
#ifndef FRAMEWORK_CONTROLS_TESTS_CONTROLTESTSUPPORT_H
#define FRAMEWORK_CONTROLS_TESTS_CONTROLTESTSUPPORT_H

#include <windows.h>

#include "framework/window/TWindow.h"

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

void PumpFor(DWORD ms);
bool PumpUntil(std::function<bool()> const& done, DWORD ms = 2000);

// Moves the pointer to the screen point and waits until it stays there.
void MoveMouseTo(POINT const& screen);
// A centre of a window in screen coordinates.
POINT CentreOf(HWND window);
// A move during a press: posted to the window that holds the capture, in its
// client coordinates, because under X a late echo of an earlier pointer warp
// can arrive after a later real move. The next button goes at that point.
void DragTo(HWND capture, POINT const& screen);
// Left button down or up at the last place the pointer was moved to.
void LeftButton(bool down);
void Key(WORD virtualKey, bool down);
// Types the characters (letters, digits, blanks) as key presses.
void Type(char const* text);
// Every button and key that a test could have left down goes up.
void ReleaseInput();

// The colour of a client pixel of a window as drawn on the screen.
COLORREF ScreenPixel(HWND window, int x, int y);

} // namespace UvelleTest

#endif
