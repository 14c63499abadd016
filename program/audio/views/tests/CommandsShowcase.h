// The scenes of CommandsShowcase: each scene lives in a file of its own and
// registers itself by name with a static TCommandsScene.
#ifndef PROGRAM_AUDIO_VIEWS_TESTS_COMMANDSSHOWCASE_H
#define PROGRAM_AUDIO_VIEWS_TESTS_COMMANDSSHOWCASE_H

#include "framework/window/TWindow.h"

#include <windows.h>

class DoubleView;

// The pointer put at a client point of the window, with the buttons' flags,
// through the input queue as a person's mouse would.
inline void MovePointer(TWindow& window, int x, int y, DWORD buttons) {
  POINT p{x, y};
  ::ClientToScreen(window.GetHandle(), &p);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = ::MulDiv(p.x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = ::MulDiv(p.y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
  ::SendInput(1, &input, sizeof input);
}

// Run gets the showcase's wave window (a 10-second stereo document, zoomed
// to the whole, on a 1000 x 700 desktop) before the message loop starts;
// what must happen inside the loop (a dialog, a menu, a drag) it starts
// from a timer.
struct TCommandsScene {
  TCommandsScene(char const* name, void (*run)(DoubleView& view));

  char const* Name;
  void (*Run)(DoubleView& view);
  TCommandsScene* Next;
};

#endif
