// The owner of the wave-out device: turns blocks of 32-bit float frames into
// device buffers and counts the frames played. The engine thread writes; the
// player's own thread takes the device's buffer-done messages through a
// hidden window. Every device call goes through the wrappers below, which
// reach the system through a replaceable device object, so that tests can
// record the calls, complete buffers and refuse an open.
#ifndef PROGRAM_AUDIO_DOCUMENT_SAMPLEPLAYER_H
#define PROGRAM_AUDIO_DOCUMENT_SAMPLEPLAYER_H

#include "foundation/sync/TCriticalSection.h"
#include "foundation/sync/TThreadEvent.h"
#include "foundation/time/TTimer.h"
#include "program/audio/document/DeviceWindowThread.h"
#include "program/audio/format/SampleFormat.h"

#include <windows.h>

#include <mmsystem.h>

#include <atomic>
#include <cstdint>

class TStopwatch;

// The system's wave-out calls; derive to stand in for the device.
class TWaveOutDevice {
public:
  virtual ~TWaveOutDevice();
  virtual MMRESULT Open(HWAVEOUT* handle, UINT device, WAVEFORMATEX const* format,
                        DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
  virtual MMRESULT Close(HWAVEOUT handle);
  virtual MMRESULT Reset(HWAVEOUT handle);
  virtual MMRESULT Prepare(HWAVEOUT handle, WAVEHDR* header, UINT size);
  virtual MMRESULT Unprepare(HWAVEOUT handle, WAVEHDR* header, UINT size);
  virtual MMRESULT Write(HWAVEOUT handle, WAVEHDR* header, UINT size);
  virtual MMRESULT GetPosition(HWAVEOUT handle, MMTIME* time, UINT size);
};

// Null puts the system's calls back. Not while a device is open.
void SetWaveOutDevice(TWaveOutDevice* device);
TWaveOutDevice& GetWaveOutDevice();

// The device wrappers: the standard wave device, or the maker's driver
// interface when its binding says it is in use.
bool IsOutputDriverInUse();
MMRESULT OpenWaveOutDevice(HWAVEOUT* handle, int device, WAVEFORMATEX const* format, HWND window,
                           DWORD_PTR instance, DWORD flags);
MMRESULT CloseWaveOutDevice(HWAVEOUT handle);
MMRESULT ResetWaveOutDevice(HWAVEOUT handle, int argument);
MMRESULT PrepareWaveOutHeader(HWAVEOUT handle, WAVEHDR* header);
MMRESULT UnprepareWaveOutHeader(HWAVEOUT handle, WAVEHDR* header);
MMRESULT WriteWaveOutBuffer(HWAVEOUT handle, WAVEHDR* header);
MMRESULT GetWaveOutPosition(HWAVEOUT handle, std::int64_t& samples);
int PrepareOutputDriver(int rate, int count, int& size, std::uint32_t& format, int& channels,
                        int mode, int& driverWord);
void WaitForFreeOutputBuffer();
long GetOutputLatencyFrames();
// The device that took only the extensible format (-1: none).
int GetRememberedExtensibleDevice();

// What the player needs of the engine that owns it.
class TPlayerHost {
public:
  virtual bool IsStopRequested() const = 0;
  virtual HANDLE GetWakeUpEvent() const = 0;
  virtual void SetFinalPosition(std::int64_t framesPlayed) = 0;

protected:
  virtual ~TPlayerHost() = default;
};

// Process-wide values shared with the engine and the time-code code.
// Buffers handed to the device and not yet back. Acquire/release: a thread
// that sees the count fall goes on to touch the headers handed back.
extern std::atomic<long> g_queuedOutputBuffers;
// Relaxed: figures on their own, which publish nothing else.
extern std::atomic<long> g_outputLatencyFrames;
extern std::atomic<long> g_chaseFramesPending;
extern std::atomic<long> g_chaseFramesTotal;

class TSamplePlayer : public TDeviceWindowThread {
public:
  explicit TSamplePlayer(TPlayerHost& host);
  ~TSamplePlayer() override;

  // The arguments of Open beyond the pattern and the buffers.
  struct TOpenOptions {
    bool ClockMode = true;
    int LatencyMs = 0;
    bool Chase = false;
    bool FadeIn = false;
    int DriverWord = 0;
  };
  bool Open(TSamplePattern const& pattern, int count, int size, TOpenOptions const& options);
  bool WriteBlock(float* const* blocks, long count, TStopwatch* stopwatch);
  void Flush(int driverArgument);
  bool Drain();
  int Close();
  int CloseNow();
  std::int64_t GetPosition();
  bool IsOpen() const { return CurrentDevice() != nullptr; }
  void SetPreRoll(bool on) { PreRoll = on; }
  void SetSyncStart(bool on) { SyncStart = on; }
  void ResetCountersLocked();

  // Read back by tests.
  int GetBufferSize() const { return BufferSize; }
  int GetBufferCount() const { return Count; }
  long GetFramesPerBuffer() const { return FramesPerBuffer; }
  TSamplePattern const& GetOutputPattern() const { return Pattern; }
  std::int64_t GetFramesWritten() const { return FramesWritten; }
  std::int64_t GetFramesDone() const;

private:
  void OnDeviceMessage(MSG const& message) override;
  void OnBufferDone(WAVEHDR* header, DWORD messageTime);
  bool ConvertBlock(float* const* blocks, long count, TStopwatch* stopwatch);
  bool SubmitBuffer(int index, long frames, TStopwatch* stopwatch);
  bool WritePending();
  void InitFadeIn();
  void ResetCounters();
  void FreeBuffers();
  double Now() const { return Clock.GetElapsedTime(); }
  HWAVEOUT CurrentDevice() const { return Device.load(std::memory_order_acquire); }

  TPlayerHost& Host;
  TCriticalSection PlayerLock;
  TCriticalSection BufferLock;
  TTimer Clock;
  // Set and cleared under both locks, read without them to see whether the
  // player is open. Release/acquire: a thread that sees the handle also sees
  // the buffers made before it.
  std::atomic<HWAVEOUT> Device{nullptr};
  TSamplePattern Pattern;
  int ChannelCount = 2;
  // The float blocks the engine hands over; output channel c reads block c
  // modulo this count.
  int InputBlocks = 2;
  std::uint32_t FormatCode = kSfInt16LE;
  int Count = 0;
  int BufferSize = 0;
  long FramesPerBuffer = 0;
  int ChannelStride = 0;
  void* Memory = nullptr;
  WAVEHDR* Headers = nullptr;
  WAVEHDR** Pending = nullptr;
  int PendingCount = 0;
  int CurrentBuffer = -1;
  long FillOffset = 0;
  std::int64_t FramesWritten = 0;
  // Under BufferLock, like the clock fields below: 64 bits are not read in
  // one piece on i686 without it.
  std::int64_t FramesDone = 0;
  DWORD_PTR Generation = 1;
  std::int64_t LastDevicePosition = 0;
  std::int64_t LastReturnedPosition = 0;
  double LastMeasurement = 0;
  double EstimatedRate = 0;
  double StartTime = 0;
  bool ClockStarted = false;
  double ClockStart = 0;
  double LastCompletion = 0;
  double SmoothedRate = 0;
  std::int64_t LatencyFrames = 0;
  bool ClockMode = true;
  // Raised while Flush resets the device; the engine thread's writes wait.
  // Release/acquire: the writer that sees it fall sees the reset counters.
  std::atomic<bool> Flushing{false};
  bool MonoToStereo = false;
  bool Chase = false;
  bool FadeIn = false;
  bool SyncStart = false;
  bool PreRoll = false;
  bool LastWriteResult = true;
  bool DeviceError = false;
  long FadeRemaining = 0;
  float FadeGain = 0;
  float FadeStep = 0;
  TThreadEvent BufferDone;
};

#endif
