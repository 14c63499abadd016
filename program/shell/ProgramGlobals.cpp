/*
 * Defines the program-wide variables and gives access to the per-thread values, the notifier and
 * the main window. The plain variables carry no locking; those shared between threads are atomics.
 */
#include "program/shell/ProgramGlobals.h"

#include "framework/window/TApplication.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"

DWORD MainThreadId = 0;
std::atomic<DWORD> InputQuietDeadline{0};
HWND ContextMenuOwner = nullptr;
std::atomic<bool> ProgramEnding{false};
std::atomic<bool> ApplicationClosed{false};
bool WaveOutputAvailable = false;
bool HalcyraKeys = false;

namespace {

// One block per thread, zero at its start; the sixth and seventh words are
// kept for callers that nothing has yet.
struct TThreadBlock {
  std::int32_t Words[8];
};
// The accessors return pointers into this block, so a pointer belongs to the thread that asked for
// it and must not be used after that thread ends.
thread_local TThreadBlock g_block{};

} // namespace

std::int32_t* GetThreadRawSampleRate() {
  return &g_block.Words[0];
}

std::int32_t* GetThreadRawChannelCount() {
  return &g_block.Words[1];
}

std::int32_t* GetThreadRawBitDepth() {
  return &g_block.Words[2];
}

std::int32_t* GetThreadChunkWriteIndex() {
  return &g_block.Words[3];
}

TGlobalNotifier::TGlobalNotifier() : TEventPublisher("GlobalNotifier", 1, false) {}

TGlobalNotifier& GlobalNotifier() {
  static TGlobalNotifier notifier;
  return notifier;
}

TWindow* ProgramMainWindow() {
  TUIThreadData* const data = GetUIThreadData();
  // Thread data and application are each tested, so an early call gets null instead of failing.
  TApplication* const application = data != nullptr ? data->Application : nullptr;
  return application != nullptr ? application->GetMainWindow() : nullptr;
}
