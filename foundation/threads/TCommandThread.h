// A thread that owns one hidden window and runs a message loop: other threads
// post or send it window messages, which the derived class handles in OnMessage
// on the command thread. WM_COMMAND and the messages 0x8000 to 0xBFFF reach it.
#ifndef FOUNDATION_THREADS_TCOMMANDTHREAD_H
#define FOUNDATION_THREADS_TCOMMANDTHREAD_H

#include "foundation/BascorApi.h"
#include "foundation/sync/TThreadEvent.h"
#include "foundation/threads/TThread.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

// The callers' own command record; only its address travels.
struct TFlexMessage;

// A flexible command: lParam is the address of a TFlexMessage, wParam 0.
unsigned int const kFlexCommandMessage = 0x83E8;

class BASCOR_API TCommandThread : public TThread {
public:
  // Starts the thread and returns once its window exists (or could not be
  // made), so that a post right after construction reaches it.
  explicit TCommandThread(char const* name);
  // Ends the message loop and waits for the thread. A derived class that
  // handles messages should stop sending itself work before it goes.
  ~TCommandThread() override;

  void PostMessageA(int message, short wParam, std::intptr_t lParam);
  // True when the window procedure returned within the time-out; false also
  // when there is no window.
  bool SendMessageTimeOut(int message, short wParam, std::intptr_t lParam, long timeout);
  void PostFlexMessage(TFlexMessage* message);
  bool SendFlexMessageTimeOut(TFlexMessage* message, long timeout);

  HWND GetWindowHandle() const { return m_window; }

protected:
  // Runs on the command thread; true: handled.
  virtual bool OnMessage(unsigned int message, std::uintptr_t wParam, std::intptr_t lParam) = 0;

  static LRESULT CALLBACK CB_Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
  unsigned long MainLoop() override;

  // Written by the command thread, read by any sender.
  std::atomic<HWND> m_window;
  TThreadEvent m_windowReady;
};

#endif
