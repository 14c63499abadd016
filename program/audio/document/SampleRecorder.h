// A thread that owns a wave-in device and hands recorded frames out as float
// blocks: the input of the playback engine's monitor mode. Nothing in the
// program creates one, so the process-wide recorder stays null; the class is
// the counterpart of the engine's calls.
#ifndef PROGRAM_AUDIO_DOCUMENT_SAMPLERECORDER_H
#define PROGRAM_AUDIO_DOCUMENT_SAMPLERECORDER_H

#include "foundation/sync/TCriticalSection.h"
#include "foundation/sync/TThreadEvent.h"
#include "program/audio/document/DeviceWindowThread.h"
#include "program/audio/format/SampleFormat.h"

#include <windows.h>

#include <mmsystem.h>

#include <atomic>
#include <cstdint>

class TStopwatch;

// How a recorder divides its memory: the buffer size cut to whole frames,
// the extra buffers X beyond the minimum M that cover the output, T = M + X.
struct TRecorderLayout {
  int BufferSize = 0;
  long FramesPerBuffer = 0;
  int Minimum = 0;
  int Extra = 0;
  int Total = 0;
};
// False when no whole frame fits or the counts are not positive.
bool ComputeRecorderLayout(TSamplePattern const& pattern, int minimum, int bufferSize,
                           long outputSize, TRecorderLayout& layout);

// The device wrappers of wave input: the standard device, or the maker's
// driver interface when its binding says it is in use.
MMRESULT OpenWaveInDevice(HWAVEIN* handle, int device, WAVEFORMATEX const* format, HWND window);
MMRESULT CloseWaveInDevice(HWAVEIN handle);
MMRESULT ResetWaveInDevice(HWAVEIN handle);
MMRESULT PrepareWaveInHeader(HWAVEIN handle, WAVEHDR* header);
MMRESULT UnprepareWaveInHeader(HWAVEIN handle, WAVEHDR* header);
MMRESULT StartWaveIn(HWAVEIN handle);
MMRESULT AddWaveInBuffer(HWAVEIN handle, WAVEHDR* header);

class TSampleRecorder : public TDeviceWindowThread {
public:
  TSampleRecorder();
  ~TSampleRecorder() override;

  bool Open(TSamplePattern const& pattern, int minimum, int bufferSize, long outputSize,
            bool metering, bool requeue);
  long Read(float* const* blocks, long frames, TStopwatch* stopwatch);
  void Close(bool wait);
  int AddBuffer();
  void ResetDevice();
  void TakePeaks(float* peaks);
  bool IsOpen() const { return CurrentDevice() != nullptr; }
  TRecorderLayout const& GetLayout() const { return Layout; }

private:
  void OnDeviceMessage(MSG const& message) override;
  void OnData(WAVEHDR* header);
  void FreeBuffers();
  bool WaitForRecord(TStopwatch* stopwatch);
  HWAVEIN CurrentDevice() const { return Device.load(std::memory_order_acquire); }

  TCriticalSection DeviceLock;
  TCriticalSection OuterLock;
  TCriticalSection QueueLock;
  TCriticalSection PeakLock;
  // Set and cleared under DeviceLock, read without it to see whether the
  // recorder is open. Release/acquire: a thread that sees the handle also
  // sees the buffers made before it.
  std::atomic<HWAVEIN> Device{nullptr};
  TSamplePattern Pattern;
  bool Closing = false;
  TRecorderLayout Layout;
  void* Memory = nullptr;
  WAVEHDR* Headers = nullptr;
  // Buffers handed to the device and not yet back. Acquire/release: a thread
  // that sees the count fall goes on to the headers handed back.
  std::atomic<long> Queued{0};
  long BuffersDone = 0;
  WAVEHDR* ReadyHead = nullptr;
  WAVEHDR* ReadyTail = nullptr;
  long ReadyCount = 0;
  WAVEHDR* Current = nullptr;
  long CurrentFrames = 0;
  long ReadOffset = 0;
  bool FirstRead = true;
  bool Metering = false;
  bool Requeue = false;
  float Peaks[2] = {0, 0};
  TThreadEvent RecordEvent;
};

// The recorder the engine reads from (none in this program).
TSampleRecorder* GetSampleRecorder();
void SetSampleRecorder(TSampleRecorder* recorder);
bool IsRecorderOpen();

#endif
