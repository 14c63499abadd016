// What the playback tests share: a wave-out device that records every call
// and hands buffers back on demand (or at once), a host for a player of its
// own, and the counting signal whose frames are never all zero.
#ifndef PROGRAM_AUDIO_DOCUMENT_TESTS_PLAYBACKTESTSUPPORT_H
#define PROGRAM_AUDIO_DOCUMENT_TESTS_PLAYBACKTESTSUPPORT_H

#include "program/audio/document/SamplePlayer.h"

class TAudioObject;

#include <windows.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace AudioTest {

class TRecordingWaveOut : public TWaveOutDevice {
public:
  MMRESULT Open(HWAVEOUT* handle, UINT device, WAVEFORMATEX const* format, DWORD_PTR callback,
                DWORD_PTR instance, DWORD flags) override;
  MMRESULT Close(HWAVEOUT handle) override;
  MMRESULT Reset(HWAVEOUT handle) override;
  MMRESULT Prepare(HWAVEOUT handle, WAVEHDR* header, UINT size) override;
  MMRESULT Unprepare(HWAVEOUT handle, WAVEHDR* header, UINT size) override;
  MMRESULT Write(HWAVEOUT handle, WAVEHDR* header, UINT size) override;
  MMRESULT GetPosition(HWAVEOUT handle, MMTIME* time, UINT size) override;

  // Hands the oldest queued buffer back (false: none queued).
  bool CompleteOne();
  // The buffers written and neither handed back nor reset.
  std::size_t QueuedCount();
  std::vector<std::string> CallNames();
  std::vector<std::vector<char>> WrittenBuffers();
  // Frames per written buffer at the given frame size.
  std::vector<long> WrittenFrames(int frameBytes);
  std::vector<char> WrittenBytes();

  bool FailOpen = false;
  // Refuses the plain format at 24 bits and more (the extensible one opens).
  bool RefusePlainDeep = false;
  bool AutoComplete = true;
  std::int64_t Position = 0;
  std::vector<WAVEFORMATEX> OpenFormats;
  std::vector<UINT> HeaderSizes;

private:
  std::mutex Lock;
  std::vector<std::string> Calls;
  std::vector<std::vector<char>> Written;
  std::deque<WAVEHDR*> Queue;
  HWND Callback = nullptr;
};

// Puts the recording device in place for its life. Its end first stops the
// program's playback and waits until the engine is idle, so that no player
// thread calls the device, or writes to a buffer it holds, once it is gone;
// the test fails when the playback does not stop or leaves a buffer queued.
struct TWaveOutSeam {
  TWaveOutSeam() { SetWaveOutDevice(&Device); }
  ~TWaveOutSeam();
  TWaveOutSeam(TWaveOutSeam const&) = delete;
  TWaveOutSeam& operator=(TWaveOutSeam const&) = delete;
  TRecordingWaveOut Device;
};

class TTestPlayerHost : public TPlayerHost {
public:
  TTestPlayerHost() : WakeUp(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~TTestPlayerHost() { ::CloseHandle(WakeUp); }
  TTestPlayerHost(TTestPlayerHost const&) = delete;
  TTestPlayerHost& operator=(TTestPlayerHost const&) = delete;
  bool IsStopRequested() const override { return Stop; }
  HANDLE GetWakeUpEvent() const override { return WakeUp; }
  void SetFinalPosition(std::int64_t frames) override { Final.push_back(frames); }
  bool Stop = false;
  HANDLE WakeUp;
  std::vector<std::int64_t> Final;
};

// The test signal at 24-bit scale: a count that never gives an all-zero
// frame, different on each channel.
std::int32_t CountingSample(long frame, int channel);
// The 16-bit frames of the signal, interleaved, for frames [from, to).
std::vector<std::int16_t> CountingFrames(long from, long to, int channels);

// Starts the program's engine on the object (a reader over it, the given
// play modes) and waits until it plays; with a device that hands nothing
// back the playback then lasts until it is stopped.
bool StartTestPlayback(TAudioObject& object, int mode = 1, int subMode = 4);

// Waits (a few seconds at most) until the engine plays the object: a start
// only asks the engine thread, which then prepares the reader.
bool WaitUntilPlaying(TAudioObject const& object);

// Pumps the calling thread's messages for the time.
void PumpMessages(DWORD milliseconds);
// The text of an exception posted to this thread since the last call, or
// "" when none came within the time.
std::string TakePostedExceptionText(DWORD milliseconds);

} // namespace AudioTest

#endif
