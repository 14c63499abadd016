// The thread of a wave device with its hidden window: the device posts its
// buffer messages to the window, and the thread's loop hands the one message
// its owner waits for to OnDeviceMessage. The player and the recorder are
// both such threads.
#ifndef PROGRAM_AUDIO_DOCUMENT_DEVICEWINDOWTHREAD_H
#define PROGRAM_AUDIO_DOCUMENT_DEVICEWINDOWTHREAD_H

#include "foundation/sync/TThreadEvent.h"
#include "foundation/threads/TThread.h"

#include <windows.h>

#include <atomic>

class TDeviceWindowThread : public TThread {
public:
  // The device's callback target; null before StartThread and after
  // StopThread.
  HWND GetWindow() const { return Window.load(std::memory_order_relaxed); }

protected:
  TDeviceWindowThread(char const* name, UINT deviceMessage);

  // From the end of the owner's constructor, once the members the messages
  // reach stand: starts the thread and waits until its window exists.
  void StartThread();
  // From the owner's destructor, while those members still stand: ends the
  // loop and waits for the thread.
  void StopThread();
  virtual void OnDeviceMessage(MSG const& message) = 0;

private:
  unsigned long MainLoop() final;

  UINT const DeviceMessage;
  // Made and destroyed by the thread, read by the owner and the devices.
  // Relaxed: a handle is a value on its own (the system keeps the window's
  // state), and the owner's first read comes after WindowReady anyway.
  std::atomic<HWND> Window{nullptr};
  TThreadEvent WindowReady;
};

#endif
