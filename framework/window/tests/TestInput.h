// A person at the machine, as the window tests need one: the thread's messages
// run as the application's loop runs them, the pointer moved and its buttons
// and the keys pressed through the system's input queue (SendInput), so that
// capture, GetKeyState and the cursor see them as real input.
#ifndef FRAMEWORK_WINDOW_TESTS_TESTINPUT_H
#define FRAMEWORK_WINDOW_TESTS_TESTINPUT_H

#include <windows.h>

#include <functional>

namespace UvelleTest {

// One pass over the waiting messages, as the application's loop handles them.
void Pump();
// Runs the thread's messages for at least the given time.
void PumpFor(DWORD ms);
// Runs the messages until done answers true or the time is over; answers done.
bool PumpUntil(std::function<bool()> const& done, DWORD ms = 2000);

// Moves the pointer to the screen point as a person does and waits until it
// stays there, then lets settleMs pass with the messages running: the
// display's echoes of earlier moves arrive before the last one's.
void MoveMouseTo(POINT const& screen, DWORD settleMs = 60);
// Puts the pointer there directly (SetCursorPos), with the same wait.
void MoveCursor(int x, int y);
// A move during a press: posted to the window that holds the capture, in its
// client coordinates, because under X a late echo of an earlier pointer warp
// can arrive after a later real move. The next button goes at that point.
void DragTo(HWND capture, POINT const& screen);
// Mouse buttons (MOUSEEVENTF_ flags) at the last place the pointer was put,
// so that they land there whatever an echo did to the pointer meanwhile.
void MouseButton(DWORD flags, DWORD pumpMs = 30);
void LeftButton(bool down);
// The same input without running the messages, for a modal loop under test
// that runs them itself (from a timer of the test).
void SendMouseButton(DWORD flags);
void SendKey(WORD virtualKey, bool down);
// The centre of a window in screen coordinates.
POINT CentreOf(HWND window);

void Key(WORD virtualKey, bool down);
// Types the characters (letters, digits, blanks) as key presses.
void Type(char const* text);
// Every button and key that a test could have left down goes up.
void ReleaseInput();

// The visible control of that id anywhere below root (a dialog's pages are
// child dialogs of their own), or null.
HWND FindVisibleControl(HWND root, int id);

// The colour of a client pixel of a window as drawn on the screen.
COLORREF ScreenPixel(HWND window, int x, int y);

// Runs answer(window) from a timer of this thread once a visible top window
// of the thread is one that accepts(window); the loop that runs the window
// runs the timer, so answer acts as a person in front of it would.
void AnswerWhenShown(std::function<bool(HWND)> accepts, std::function<void(HWND)> answer);
// Whether the last answer ran.
bool Answered();

} // namespace UvelleTest

#endif
