// Program-wide values of the shell that every folder of the program reads:
// the UI thread's id, the user-activity deadline of the background work, the
// owner of an open context menu, the program-ending and application-closed
// flags, and the thread-local values of the audio file layer. They live in
// the lowest folder so that the audio layers can read them.
#ifndef PROGRAM_SHELL_PROGRAMGLOBALS_H
#define PROGRAM_SHELL_PROGRAMGLOBALS_H

#include "foundation/sync/TEventPublisher.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

// The id of the thread that started the program (the UI thread "MainUI").
extern DWORD MainThreadId;
// Multimedia-timer time until which background work at the lowest priority
// waits; written on the UI thread, read on worker threads. Relaxed: a time
// on its own, which publishes nothing else.
extern std::atomic<DWORD> InputQuietDeadline;
// The owner window of the context menu being tracked, null otherwise.
extern HWND ContextMenuOwner;
// Set once the program's main is left, normally or by an exception.
// Relaxed, like ApplicationClosed: one-way flags that only make a thread
// skip work; neither guards data.
extern std::atomic<bool> ProgramEnding;
// Set once the application object has closed.
extern std::atomic<bool> ApplicationClosed;
// Whether the wave output probe at start-up could open a device.
extern bool WaveOutputAvailable;
// The application's key-layout preference "HalcyraKeys" (off at start): the
// wave windows swap the left and right meanings of their arrow, page and
// slider commands while it is on. The preferences keep it here, where the
// audio layer reads it.
extern bool HalcyraKeys;

class TWindow;
// The application's main window (the main frame), or null before it exists.
TWindow* ProgramMainWindow();

// The calling thread's copies, all 0 at thread start.
std::int32_t* GetThreadRawSampleRate();
std::int32_t* GetThreadRawChannelCount();
std::int32_t* GetThreadRawBitDepth();
// The next RIFF chunk index of the calling thread's WAV chunk writer.
std::int32_t* GetThreadChunkWriteIndex();

// The program-wide publisher "GlobalNotifier" (one channel, not
// multithreaded): the main frame tells the audio objects through it that
// playback has ended; every audio object listens from construction to
// destruction. Here, at the bottom, so that the audio layer reaches it.
class TGlobalNotifier : public TEventPublisher {
public:
  TGlobalNotifier();
};
TGlobalNotifier& GlobalNotifier();

#endif
