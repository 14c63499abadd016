/*
 * Records from a wave-in device and hands the sound on as float blocks. Open cuts one memory block
 * into buffers and queues them; each filled one comes back as a window message to OnData, which
 * links it into the ready list. Read takes buffers from that list, converts them and frees them,
 * and AddBuffer queues free ones again. The header's user word tracks this cycle. OuterLock keeps
 * Open, Read and the closing part of Close apart, DeviceLock covers the device and the queueing of
 * headers, QueueLock the ready list and PeakLock the meter values.
 */
#include "program/audio/document/SampleRecorder.h"

#include "foundation/errors/TException.h"
#include "program/audio/document/DriverInterface.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/document/PlaybackTexts.h"
#include "program/audio/document/Stopwatch.h"
#include "program/audio/format/SampleConversion.h"
#include "program/shell/LocalizedTexts.h"

#include <mmreg.h>

#include <algorithm>

namespace {

// KSDATAFORMAT_SUBTYPE_PCM, spelled out: the import library has no GUIDs.
GUID const kSubtypePcm = {
    0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

TSampleRecorder* g_recorder = nullptr;
// The device that last took the extensible format after the plain one was refused; -1 for none.
// Deep formats on it skip the plain attempt.
int g_extensibleInDevice = -1;

// Header states in the user word.
enum : DWORD_PTR { kFree = 0, kReading = 1, kQueued = 2, kReady = 3 };

void PostRecorderError() {
  TExceptionThrower(true).SetAndThrow(ProgramText(kTextRecorderOpenError));
}

} // namespace

// With 4-byte frames, minimum 4, bufferSize 1002 and outputSize 5000, the buffer is cut to 1000
// bytes or 250 frames, Extra is 5 and Total 9. The check that a buffer holds at least one frame
// also keeps the divisor below from being zero. On false the layout is untouched.
bool ComputeRecorderLayout(TSamplePattern const& pattern, int minimum, int bufferSize,
                           long outputSize, TRecorderLayout& layout) {
  int const frameBytes = pattern.GetFrameSize();
  if (frameBytes <= 0 || minimum <= 0 || bufferSize < frameBytes || outputSize < 0)
    return false;
  layout.BufferSize = bufferSize / frameBytes * frameBytes;
  layout.FramesPerBuffer = layout.BufferSize / frameBytes;
  layout.Minimum = minimum;
  long const cover = (outputSize + layout.BufferSize - 1) / layout.BufferSize;
  layout.Extra = static_cast<int>(std::max<long>(minimum, cover));
  layout.Total = layout.Minimum + layout.Extra;
  return true;
}

// With the driver interface the handle is just the number 1, because the recorder takes null to
// mean closed.
MMRESULT OpenWaveInDevice(HWAVEIN* handle, int device, WAVEFORMATEX const* format, HWND window) {
  if (IsDriverInterfaceInUse()) {
    if (GetDriverEntries().StartRecordPlayback(1, 0) != 0)
      return MMSYSERR_ERROR;
    *handle = reinterpret_cast<HWAVEIN>(std::intptr_t(1));
    return MMSYSERR_NOERROR;
  }
  UINT const id = static_cast<UINT>(device);
  auto const callback = reinterpret_cast<DWORD_PTR>(window);
  bool const deep = format->wBitsPerSample >= 24;
  // Below 24 bits a refusal of the plain format is final. From 24 bits up it leads on to the
  // extensible one.
  if (!deep || g_extensibleInDevice < 0 || g_extensibleInDevice != device) {
    MMRESULT const plain = waveInOpen(handle, id, format, callback, 0, CALLBACK_WINDOW);
    if (plain == MMSYSERR_NOERROR || !deep)
      return plain;
  }
  WAVEFORMATEXTENSIBLE extensible{};
  extensible.Format = *format;
  extensible.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
  // The bytes that follow the basic WAVEFORMATEX: 40 less 18.
  extensible.Format.cbSize = 22;
  extensible.Samples.wValidBitsPerSample = format->wBitsPerSample;
  extensible.dwChannelMask = 3;
  extensible.SubFormat = kSubtypePcm;
  MMRESULT const result = waveInOpen(handle, id, &extensible.Format, callback, 0, CALLBACK_WINDOW);
  if (result == MMSYSERR_NOERROR)
    g_extensibleInDevice = device;
  return result;
}

MMRESULT CloseWaveInDevice(HWAVEIN handle) {
  if (!IsDriverInterfaceInUse())
    return waveInClose(handle);
  GetDriverEntries().StopRecordPlayback(1, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT ResetWaveInDevice(HWAVEIN handle) {
  if (!IsDriverInterfaceInUse())
    return waveInReset(handle);
  GetDriverEntries().ClearBuffers(0);
  return MMSYSERR_NOERROR;
}

// The driver interface needs no preparation here; reporting success lets AddBuffer treat both
// kinds of device alike.
MMRESULT PrepareWaveInHeader(HWAVEIN handle, WAVEHDR* header) {
  return IsDriverInterfaceInUse() ? MMSYSERR_NOERROR
                                  : waveInPrepareHeader(handle, header, sizeof(WAVEHDR));
}

MMRESULT UnprepareWaveInHeader(HWAVEIN handle, WAVEHDR* header) {
  return IsDriverInterfaceInUse() ? MMSYSERR_NOERROR
                                  : waveInUnprepareHeader(handle, header, sizeof(WAVEHDR));
}

MMRESULT StartWaveIn(HWAVEIN handle) {
  if (!IsDriverInterfaceInUse())
    return waveInStart(handle);
  GetDriverEntries().EnableRecord(1, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT AddWaveInBuffer(HWAVEIN handle, WAVEHDR* header) {
  if (!IsDriverInterfaceInUse())
    return waveInAddBuffer(handle, header, sizeof(WAVEHDR));
  GetDriverEntries().AddRecordBuffer(header);
  return MMSYSERR_NOERROR;
}

TSampleRecorder* GetSampleRecorder() {
  return g_recorder;
}

void SetSampleRecorder(TSampleRecorder* recorder) {
  g_recorder = recorder;
}

bool IsRecorderOpen() {
  return g_recorder != nullptr && g_recorder->IsOpen();
}

TSampleRecorder::TSampleRecorder()
    : TDeviceWindowThread("TSampleRecorder", MM_WIM_DATA), RecordEvent(false, true) {
  Pattern.Format.SetCode(kSfInt16LE);
  StartThread();
}

// Close comes before StopThread because it waits for the queued buffers, and only this thread's
// OnData counts them down.
TSampleRecorder::~TSampleRecorder() {
  Close(false);
  StopThread();
  FreeBuffers();
}

void TSampleRecorder::OnDeviceMessage(MSG const& message) {
  OnData(reinterpret_cast<WAVEHDR*>(message.lParam));
}

// Takes DeviceLock and QueueLock one after the other, not nested, and releases both before
// AddBuffer, which takes DeviceLock itself.
void TSampleRecorder::OnData(WAVEHDR* header) {
  {
    TAutoCriticalSection const lock(DeviceLock);
    // Only compares the pointer, so a late message whose header lies outside the present array, or
    // comes after FreeBuffers, is dropped without touching it.
    if (Headers == nullptr || header < Headers || header >= Headers + Layout.Total)
      return;
    // waveInUnprepareHeader refuses a header still marked as queued.
    header->dwFlags &= ~DWORD(WHDR_INQUEUE);
    if (HWAVEIN const device = CurrentDevice())
      UnprepareWaveInHeader(device, header);
  }
  {
    TAutoCriticalSection const lock(QueueLock);
    // A reset can return buffers with nothing in them; those are free at once and do not reach
    // Read.
    if (header->dwBytesRecorded > 0) {
      header->dwUser = kReady;
      header->lpNext = nullptr;
      if (ReadyTail != nullptr)
        ReadyTail->lpNext = header;
      else
        ReadyHead = header;
      ReadyTail = header;
      ++ReadyCount;
    } else {
      header->dwUser = kFree;
    }
    ++BuffersDone;
    // Lowered under the same QueueLock that linked the header, so Read cannot find nothing ready
    // and nothing queued while a filled buffer is on its way.
    Queued.fetch_sub(1, std::memory_order_acq_rel);
    if (Metering && header->dwBytesRecorded > 0) {
      float peaks[2] = {0, 0};
      ScanInterleavedPeaks(header->lpData, Pattern.GetChannelCount(),
                           static_cast<long>(header->dwBytesRecorded / Pattern.GetFrameSize()),
                           peaks, Pattern.Format.Code);
      TAutoCriticalSection const peak(PeakLock);
      for (int c = 0; c < 2; ++c)
        Peaks[c] = std::max(Peaks[c], peaks[c]);
    }
    RecordEvent.SetTrue();
  }
  if (Requeue)
    AddBuffer();
}

// Clears every pointer into the buffers, so that OnData and AddBuffer turn back and a second call
// does nothing.
void TSampleRecorder::FreeBuffers() {
  if (Memory != nullptr)
    VirtualFree(Memory, 0, MEM_RELEASE);
  Memory = nullptr;
  delete[] Headers;
  Headers = nullptr;
  ReadyHead = ReadyTail = Current = nullptr;
  ReadyCount = 0;
}

// Returns 1 when a buffer was queued, 0 when none is free, -1 when the recorder is closed or the
// device refuses.
int TSampleRecorder::AddBuffer() {
  TAutoCriticalSection const lock(DeviceLock);
  HWAVEIN const device = CurrentDevice();
  if (device == nullptr || Headers == nullptr)
    return -1;
  for (int i = 0; i < Layout.Total; ++i) {
    WAVEHDR& header = Headers[i];
    if (header.dwUser != kFree)
      continue;
    header.dwBufferLength = static_cast<DWORD>(Layout.BufferSize);
    header.dwBytesRecorded = 0;
    // waveInPrepareHeader expects the flags to be zero, and a returned header still carries old
    // ones.
    header.dwFlags = 0;
    header.dwUser = kQueued;
    if (PrepareWaveInHeader(device, &header) != MMSYSERR_NOERROR) {
      header.dwUser = kFree;
      return -1;
    }
    // Counted before the device gets the buffer, since Close and Read look at Queued without
    // DeviceLock. A refusal takes the count back.
    Queued.fetch_add(1, std::memory_order_acq_rel);
    if (AddWaveInBuffer(device, &header) != MMSYSERR_NOERROR) {
      Queued.fetch_sub(1, std::memory_order_acq_rel);
      UnprepareWaveInHeader(device, &header);
      header.dwUser = kFree;
      return -1;
    }
    return 1;
  }
  return 0;
}

bool TSampleRecorder::Open(TSamplePattern const& pattern, int minimum, int bufferSize,
                           long outputSize, bool metering, bool requeue) {
  Close(false);
  TAutoCriticalSection const outer(OuterLock);
  {
    TAutoCriticalSection const device(DeviceLock);
    Pattern = pattern;
    if (!ComputeRecorderLayout(Pattern, minimum, bufferSize, outputSize, Layout) ||
        Pattern.GetChannelCount() > 2) {
      PostRecorderError();
      return false;
    }
    Queued.store(0, std::memory_order_release);
    BuffersDone = 0;
    ReadyHead = ReadyTail = Current = nullptr;
    ReadyCount = 0;
    CurrentFrames = ReadOffset = 0;
    FirstRead = true;
    Metering = metering;
    Requeue = requeue;
    Closing = false;
    RecordEvent.SetFalse();
    {
      TAutoCriticalSection const peak(PeakLock);
      Peaks[0] = Peaks[1] = 0;
    }
    // The trailing parentheses zero the headers, so each user word starts as kFree, which
    // AddBuffer looks for.
    Headers = new (std::nothrow) WAVEHDR[static_cast<std::size_t>(Layout.Total)]();
    Memory = Headers != nullptr
                 ? VirtualAlloc(nullptr, static_cast<SIZE_T>(Layout.Total) * Layout.BufferSize,
                                MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE | PAGE_NOCACHE)
                 : nullptr;
    if (Memory == nullptr) {
      FreeBuffers();
      PostRecorderError();
      return false;
    }
    for (int i = 0; i < Layout.Total; ++i) {
      Headers[i].lpData =
          static_cast<char*>(Memory) + static_cast<std::size_t>(i) * Layout.BufferSize;
      Headers[i].dwBufferLength = static_cast<DWORD>(Layout.BufferSize);
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(Pattern.GetChannelCount());
    format.nSamplesPerSec = static_cast<DWORD>(Pattern.SampleRate);
    format.nBlockAlign = static_cast<WORD>(Pattern.GetFrameSize());
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    format.wBitsPerSample = static_cast<WORD>(Pattern.Format.GetContainerBits());
    HWAVEIN handle = nullptr;
    if (OpenWaveInDevice(&handle, Player().InDev, &format, GetWindow()) != MMSYSERR_NOERROR) {
      FreeBuffers();
      PostRecorderError();
      return false;
    }
    // Must be stored before the loop below: AddBuffer returns -1 while the handle is null.
    Device.store(handle, std::memory_order_release);
  }
  SetPriority(THREAD_PRIORITY_ABOVE_NORMAL);
  bool ok = true;
  for (int i = 0; i < Layout.Total && ok; ++i)
    ok = AddBuffer() >= 0;
  if (ok)
    ok = StartWaveIn(CurrentDevice()) == MMSYSERR_NOERROR;
  if (!ok) {
    {
      TAutoCriticalSection const device(DeviceLock);
      ResetWaveInDevice(CurrentDevice());
    }
    // The reset sends the buffers back through OnData, which needs DeviceLock, so the lock is
    // released during the wait. After 300 rounds of 10 ms, about three seconds, the device is
    // closed anyway.
    for (int i = 0; i < 300 && Queued.load(std::memory_order_acquire) > 0; ++i)
      Sleep(10);
    TAutoCriticalSection const device(DeviceLock);
    CloseWaveInDevice(CurrentDevice());
    Device.store(nullptr, std::memory_order_release);
    FreeBuffers();
    PostRecorderError();
    return false;
  }
  return true;
}

// Called with QueueLock held and returns with it held. It is released meanwhile because OnData
// needs it to link a buffer. The stopwatch is stopped so that waiting is not measured; false means
// the wait ran out.
bool TSampleRecorder::WaitForRecord(TStopwatch* stopwatch) {
  QueueLock.Leave();
  if (stopwatch != nullptr)
    stopwatch->Stop();
  bool const came = RecordEvent.WaitForIt(3000);
  if (stopwatch != nullptr)
    stopwatch->Start();
  QueueLock.Enter();
  return came;
}

// Gives fewer frames than asked when the device closes or a stop is requested. A refused buffer, a
// wait that runs out or an empty recorder gives 0, even after some frames were converted.
long TSampleRecorder::Read(float* const* blocks, long frames, TStopwatch* stopwatch) {
  TAutoCriticalSection const outer(OuterLock);
  long done = 0;
  while (done < frames && CurrentDevice() != nullptr &&
         !TPlaybackEngine::Instance().IsStopRequested()) {
    if (Current == nullptr) {
      // Tops the device up to the minimum before taking a buffer, as far as free headers allow.
      while (Queued.load(std::memory_order_acquire) < Layout.Minimum) {
        int const added = AddBuffer();
        if (added < 0)
          return 0;
        if (added == 0)
          break;
      }
      TAutoCriticalSection const queue(QueueLock);
      if (FirstRead) {
        // Extra buffers cover the output size, so the first read starts with that much recorded
        // and one buffer more. With Extra 5 it waits for 6.
        while (ReadyCount < Layout.Extra + 1)
          if (!WaitForRecord(stopwatch))
            return 0;
        FirstRead = false;
      }
      while (ReadyHead == nullptr && Queued.load(std::memory_order_acquire) > 0)
        if (!WaitForRecord(stopwatch))
          return 0;
      if (ReadyHead == nullptr)
        return 0;
      Current = ReadyHead;
      ReadyHead = ReadyHead->lpNext;
      // Otherwise OnData would link the next buffer behind a header that has left the list.
      if (ReadyHead == nullptr)
        ReadyTail = nullptr;
      --ReadyCount;
      Current->dwUser = kReading;
      CurrentFrames = static_cast<long>(Current->dwBytesRecorded / Pattern.GetFrameSize());
      ReadOffset = 0;
    }
    // With 50 frames left in the buffer and 112 still wanted, 50 are converted and the loop takes
    // the next buffer.
    long const n = std::min(CurrentFrames - ReadOffset, frames - done);
    ConvertInterleavedToFloat(Current->lpData, ReadOffset, Pattern.GetChannelCount(), -1, n, blocks,
                              done, 0, Pattern.Format.Code);
    ReadOffset += n;
    done += n;
    if (ReadOffset >= CurrentFrames) {
      // Free again for AddBuffer, which reads the word under DeviceLock.
      TAutoCriticalSection const device(DeviceLock);
      Current->dwUser = kFree;
      Current = nullptr;
    }
  }
  return done;
}

void TSampleRecorder::Close(bool wait) {
  if (CurrentDevice() == nullptr)
    return;
  // Waits before taking OuterLock, because Read needs that lock to finish the current buffer.
  if (wait)
    while ((Queued.load(std::memory_order_acquire) > 0 || Current != nullptr) &&
           !TPlaybackEngine::Instance().IsStopRequested())
      Sleep(10);
  TAutoCriticalSection const outer(OuterLock);
  DeviceLock.Enter();
  HWAVEIN const handle = CurrentDevice();
  // Another thread may have closed the device between the first check and the locks.
  if (handle == nullptr) {
    DeviceLock.Leave();
    return;
  }
  Current = nullptr;
  SetEvent(TPlaybackEngine::Instance().GetWakeUpEvent());
  Closing = true;
  ResetWaveInDevice(handle);
  DeviceLock.Leave();
  // DeviceLock is free here for the same reason as in Open's failure path, and the wait has the
  // same limit.
  for (int i = 0; i < 300 && Queued.load(std::memory_order_acquire) > 0; ++i)
    Sleep(10);
  TAutoCriticalSection const device(DeviceLock);
  CloseWaveInDevice(handle);
  Device.store(nullptr, std::memory_order_release);
  FreeBuffers();
  SetPriority(THREAD_PRIORITY_IDLE);
}

// Does not take OuterLock, which a waiting Read holds. The returned buffers raise RecordEvent and
// so wake it.
void TSampleRecorder::ResetDevice() {
  TAutoCriticalSection const lock(DeviceLock);
  if (HWAVEIN const device = CurrentDevice())
    ResetWaveInDevice(device);
}

// Reading clears the values, so each call gives the highest peaks since the one before. The
// caller's array must hold two floats.
void TSampleRecorder::TakePeaks(float* peaks) {
  TAutoCriticalSection const lock(PeakLock);
  peaks[0] = Peaks[0];
  peaks[1] = Peaks[1];
  Peaks[0] = Peaks[1] = 0;
}
