/*
 * Plays float blocks through a ring of output buffers, on a wave device or on a driver interface
 * that replaces it. WriteBlock converts samples into the current buffer; each full one goes
 * through SubmitBuffer and WritePending to the device, and the player's own thread frees it in
 * OnBufferDone. PlayerLock guards writing, opening and closing, BufferLock the headers and
 * counters; whoever needs both takes PlayerLock first. A header's dwUser is 0 when its buffer is
 * free, else the generation it was submitted in. Open comes before writing, and Drain or Close
 * ends it.
 */
#include "program/audio/document/SamplePlayer.h"

#include "foundation/errors/TException.h"
#include "program/audio/document/DriverInterface.h"
#include "program/audio/document/MidiTimeCode.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackTexts.h"
#include "program/audio/document/Stopwatch.h"
#include "program/audio/format/SampleConversion.h"
#include "program/shell/LocalizedTexts.h"

#include <mmreg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// Buffers now at the wave device. Those given to the driver interface are not counted here, since
// no message returns them.
std::atomic<long> g_queuedOutputBuffers{0};
std::atomic<long> g_outputLatencyFrames{0};
// Signed correction still to be made in ConvertBlock: positive inserts that many silent frames,
// negative drops as many input frames. The total below sums up what was done.
std::atomic<long> g_chaseFramesPending{0};
std::atomic<long> g_chaseFramesTotal{0};

namespace {

// KSDATAFORMAT_SUBTYPE_PCM, spelled out: the import library has no GUIDs.
GUID const kSubtypePcm = {
    0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

TWaveOutDevice g_systemDevice;
TWaveOutDevice* g_device = &g_systemDevice;
// The device that last accepted the extensible format, or -1. OpenWaveOutDevice then skips the
// plain attempt for deep formats on it.
int g_extensibleDevice = -1;

// Blocks of at most two channels move through the player.
constexpr int kMaxChannels = 2;

void PostPlayerError(char const* text) {
  TExceptionThrower(true).SetAndThrow(text);
}

} // namespace

TWaveOutDevice::~TWaveOutDevice() = default;

MMRESULT TWaveOutDevice::Open(HWAVEOUT* handle, UINT device, WAVEFORMATEX const* format,
                              DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  return waveOutOpen(handle, device, format, callback, instance, flags);
}

MMRESULT TWaveOutDevice::Close(HWAVEOUT handle) {
  return waveOutClose(handle);
}

MMRESULT TWaveOutDevice::Reset(HWAVEOUT handle) {
  return waveOutReset(handle);
}

MMRESULT TWaveOutDevice::Prepare(HWAVEOUT handle, WAVEHDR* header, UINT size) {
  return waveOutPrepareHeader(handle, header, size);
}

MMRESULT TWaveOutDevice::Unprepare(HWAVEOUT handle, WAVEHDR* header, UINT size) {
  return waveOutUnprepareHeader(handle, header, size);
}

MMRESULT TWaveOutDevice::Write(HWAVEOUT handle, WAVEHDR* header, UINT size) {
  return waveOutWrite(handle, header, size);
}

MMRESULT TWaveOutDevice::GetPosition(HWAVEOUT handle, MMTIME* time, UINT size) {
  return waveOutGetPosition(handle, time, size);
}

// Null restores the system device. The remembered extensible device is forgotten, since it was
// learned from the former one.
void SetWaveOutDevice(TWaveOutDevice* device) {
  g_device = device != nullptr ? device : &g_systemDevice;
  g_extensibleDevice = -1;
}

TWaveOutDevice& GetWaveOutDevice() {
  return *g_device;
}

bool IsOutputDriverInUse() {
  return IsDriverInterfaceInUse();
}

int GetRememberedExtensibleDevice() {
  return g_extensibleDevice;
}

// Formats of 24 bits and more are first tried with the plain header and, if that is refused, with
// the extensible one. Smaller formats get the plain attempt only, and its result is final.
MMRESULT OpenWaveOutDevice(HWAVEOUT* handle, int device, WAVEFORMATEX const* format, HWND window,
                           DWORD_PTR instance, DWORD flags) {
  if (IsOutputDriverInUse()) {
    if (GetDriverEntries().StartRecordPlayback(0, 1) != 0)
      return MMSYSERR_ERROR;
    // The driver has no handle of its own: any non-null value marks it open.
    *handle = reinterpret_cast<HWAVEOUT>(std::intptr_t(1));
    return MMSYSERR_NOERROR;
  }
  UINT const id = static_cast<UINT>(device);
  auto const callback = reinterpret_cast<DWORD_PTR>(window);
  bool const deep = format->wBitsPerSample >= 24;
  if (!deep || g_extensibleDevice < 0 || g_extensibleDevice != device) {
    MMRESULT const plain = g_device->Open(handle, id, format, callback, instance, flags);
    if (plain == MMSYSERR_NOERROR || !deep)
      return plain;
  }
  WAVEFORMATEXTENSIBLE extensible{};
  extensible.Format = *format;
  extensible.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
  // The size of the fields that WAVEFORMATEXTENSIBLE adds after WAVEFORMATEX.
  extensible.Format.cbSize = 22;
  extensible.Samples.wValidBitsPerSample = format->wBitsPerSample;
  // Front left and front right.
  extensible.dwChannelMask = 3;
  extensible.SubFormat = kSubtypePcm;
  MMRESULT const result = g_device->Open(handle, id, &extensible.Format, callback, instance, flags);
  if (result == MMSYSERR_NOERROR)
    g_extensibleDevice = device;
  return result;
}

MMRESULT CloseWaveOutDevice(HWAVEOUT handle) {
  if (!IsOutputDriverInUse())
    return g_device->Close(handle);
  GetDriverEntries().StopRecordPlayback(0, 1);
  return MMSYSERR_NOERROR;
}

MMRESULT ResetWaveOutDevice(HWAVEOUT handle, int argument) {
  if (!IsOutputDriverInUse())
    return g_device->Reset(handle);
  GetDriverEntries().ClearBuffers(argument);
  return MMSYSERR_NOERROR;
}

MMRESULT PrepareWaveOutHeader(HWAVEOUT handle, WAVEHDR* header) {
  // The driver knows no wave headers, so success is reported and callers need no separate path.
  return IsOutputDriverInUse() ? MMSYSERR_NOERROR
                               : g_device->Prepare(handle, header, sizeof(WAVEHDR));
}

MMRESULT UnprepareWaveOutHeader(HWAVEOUT handle, WAVEHDR* header) {
  return IsOutputDriverInUse() ? MMSYSERR_NOERROR
                               : g_device->Unprepare(handle, header, sizeof(WAVEHDR));
}

MMRESULT WriteWaveOutBuffer(HWAVEOUT handle, WAVEHDR* header) {
  if (!IsOutputDriverInUse())
    return g_device->Write(handle, header, sizeof(WAVEHDR));
  // The driver gets the address of the user word and clears it when the buffer has been played,
  // which makes the buffer free for ConvertBlock.
  GetDriverEntries().PostBuffer(header->lpData, reinterpret_cast<TDriverWord>(&header->dwUser));
  return MMSYSERR_NOERROR;
}

// On failure samples keeps the caller's value.
MMRESULT GetWaveOutPosition(HWAVEOUT handle, std::int64_t& samples) {
  if (IsOutputDriverInUse()) {
    samples = GetDriverEntries().GetSamplePosition();
    return MMSYSERR_NOERROR;
  }
  MMTIME time{};
  time.wType = TIME_SAMPLES;
  MMRESULT const result = g_device->GetPosition(handle, &time, sizeof time);
  if (result == MMSYSERR_NOERROR)
    samples = time.u.sample;
  return result;
}

// Lets the driver settle the format before buffers are allocated. On success size, format,
// channels and driverWord may all differ from what was passed in, so the caller must compute its
// frame counts afterwards; a size of 4096, for example, comes back as 8192, with 4096 bytes for
// each channel. On failure none of them is changed.
int PrepareOutputDriver(int rate, int count, int& size, std::uint32_t& format, int& channels,
                        int mode, int& driverWord) {
  // The standard wave device needs no preparation.
  if (!IsOutputDriverInUse())
    return 0;
  int const word = driverWord;
  // The driver answers into a copy, so that a refusal leaves driverWord as it was.
  TDriverWord answer = word;
  int const result = static_cast<int>(GetDriverEntries().PrepareRecordPlayback(
      mode, 3, rate, count, size, reinterpret_cast<TDriverWord>(&answer), channels, word));
  if (result != 0)
    return result;
  driverWord = static_cast<int>(answer);
  // The driver takes two channels, each in its own half of the buffer.
  channels = 2;
  size *= 2;
  switch (driverWord) {
  case 17:
    format = kSfInt24LE;
    break;
  case 18:
  case 27:
    format = kSfInt32LE;
    break;
  case 19:
    format = kSfFloat32LE;
    break;
  default:
    format = kSfInt16LE;
    break;
  }
  return 0;
}

void WaitForFreeOutputBuffer() {
  if (IsOutputDriverInUse())
    GetDriverEntries().WaitForFreeAudioBuffer();
}

long GetOutputLatencyFrames() {
  if (IsOutputDriverInUse())
    return static_cast<long>(GetDriverEntries().GetAudioPlaybackLatency(-1));
  if (IsPlaybackActive())
    return g_outputLatencyFrames.load(std::memory_order_relaxed);
  // Nothing is playing, so the latency is estimated from the settings for stereo: 4 buffers of
  // 8192 bytes at 16 bits give 5 * 8192 / 4 = 10240 frames.
  TPlayerState const& player = Player();
  int const bytes = 2 * (player.PlayBackRes / 8);
  return bytes > 0 ? static_cast<long>((player.NumOutBuf + 1) * player.SizeOutBuf / bytes) : 0;
}

TSamplePlayer::TSamplePlayer(TPlayerHost& host)
    : TDeviceWindowThread("TSamplePlayer", MM_WOM_DONE), Host(host), Clock(TTimer::kSeconds, true),
      BufferDone(false) {
  Pattern.Format.SetCode(kSfInt16LE);
  Pattern.Channels.SetChannelCount(2);
  // Started last, when the members its messages use have been set. Open needs the thread's window
  // for the device's callbacks.
  StartThread();
}

TSamplePlayer::~TSamplePlayer() {
  // Closing comes before stopping the thread, because Close waits for the thread to take back the
  // buffers.
  Close();
  StopThread();
  FreeBuffers();
}

void TSamplePlayer::OnDeviceMessage(MSG const& message) {
  OnBufferDone(reinterpret_cast<WAVEHDR*>(message.lParam), message.time);
}

// Runs on the player thread for each buffer the wave device returns, and makes the buffer free for
// ConvertBlock again.
void TSamplePlayer::OnBufferDone(WAVEHDR* header, DWORD messageTime) {
  // The time the buffer was finished, not the time the message is handled: a message that waited
  // 30 ms in the queue is dated back by 0.030 s. The unsigned difference stays right when the tick
  // count wraps around.
  double const t = Now() - (GetTickCount() - messageTime) * 0.001;
  TAutoCriticalSection const lock(BufferLock);
  // A message may arrive after the buffers were freed or replaced. The pointer is therefore
  // checked against the present header array before anything is read through it.
  if (header == nullptr || Headers == nullptr || header < Headers || header >= Headers + Count)
    return;
  header->dwFlags &= ~DWORD(WHDR_INQUEUE);
  if (HWAVEOUT const device = CurrentDevice())
    UnprepareWaveOutHeader(device, header);
  // Buffers submitted before the last Flush carry a lower generation and must not advance the
  // clock of the new playback.
  if (ClockMode && header->dwUser >= Generation) {
    FramesDone += FramesPerBuffer;
    LastCompletion = t;
  }
  // The word is cleared before the event is set, so that a writer woken by it finds a free buffer.
  header->dwUser = 0;
  g_queuedOutputBuffers.fetch_sub(1, std::memory_order_acq_rel);
  BufferDone.SetTrue();
}

void TSamplePlayer::InitFadeIn() {
  if (!FadeIn) {
    FadeRemaining = 0;
    return;
  }
  FadeGain = 0;
  // The fade lasts 10 ms: at 44100 Hz it takes 441 frames, and the gain rises by 1/441 with each.
  FadeRemaining = std::max(1, Pattern.SampleRate / 100);
  FadeStep = 1.0f / static_cast<float>(FadeRemaining);
}

// Both locks must be held; ResetCountersLocked takes them for callers that have neither. The zero
// in LastDevicePosition makes the next GetPosition measure instead of extrapolating.
void TSamplePlayer::ResetCounters() {
  FramesWritten = 0;
  FramesDone = 0;
  LastCompletion = 0;
  ClockStart = 0;
  ClockStarted = false;
  LastDevicePosition = 0;
  LastReturnedPosition = 0;
  StartTime = LastMeasurement = Now();
  EstimatedRate = Pattern.SampleRate;
  DeviceError = false;
}

std::int64_t TSamplePlayer::GetFramesDone() const {
  TAutoCriticalSection const buffers(BufferLock);
  return FramesDone;
}

void TSamplePlayer::ResetCountersLocked() {
  TAutoCriticalSection const player(PlayerLock);
  TAutoCriticalSection const buffers(BufferLock);
  ResetCounters();
}

// Also cleans up after an allocation that failed halfway, since pointers not yet set are null.
void TSamplePlayer::FreeBuffers() {
  if (Memory != nullptr)
    VirtualFree(Memory, 0, MEM_RELEASE);
  Memory = nullptr;
  delete[] Headers;
  Headers = nullptr;
  delete[] Pending;
  Pending = nullptr;
  PendingCount = 0;
  CurrentBuffer = -1;
}

// Closes a previous device, then sets up everything under both locks, so neither a writer nor the
// player thread sees a half-built state. The order matters: the driver may change size, format and
// channel count, and the buffers and the device format are derived from its answer.
bool TSamplePlayer::Open(TSamplePattern const& pattern, int count, int size,
                         TOpenOptions const& options) {
  Close();
  TAutoCriticalSection const player(PlayerLock);
  TAutoCriticalSection const buffers(BufferLock);
  Pattern = pattern;
  // Taken before a mono pattern is widened to stereo: it counts the blocks the caller passes,
  // while ChannelCount counts the device's channels.
  InputBlocks = std::max(1, pattern.GetChannelCount());
  MonoToStereo = Player().MonoToStereo && Pattern.GetChannelCount() == 1;
  if (MonoToStereo)
    Pattern.Channels.SetChannelCount(2);
  g_chaseFramesPending.store(0, std::memory_order_relaxed);
  g_chaseFramesTotal.store(0, std::memory_order_relaxed);
  Chase = options.Chase;
  // Rounded up to a multiple of 8: 1001 becomes 1008.
  BufferSize = (size + 7) & ~7;
  Count = count;
  g_queuedOutputBuffers.store(0, std::memory_order_release);
  FillOffset = 0;
  CurrentBuffer = -1;
  PendingCount = 0;
  BufferDone.SetFalse();
  // Starts at 1, because 0 in a header's user word means that the buffer is free.
  Generation = 1;
  ClockMode = options.ClockMode;
  ResetCounters();
  SmoothedRate = Pattern.SampleRate;
  // Widened before the multiplication so that it cannot overflow: 44100 Hz and 50 ms give 2205
  // frames.
  LatencyFrames = static_cast<std::int64_t>(Pattern.SampleRate) * options.LatencyMs / 1000;
  SyncStart = false;
  PreRoll = false;
  Flushing.store(false, std::memory_order_release);
  FadeIn = options.FadeIn;
  ChannelCount = Pattern.GetChannelCount();
  FormatCode = Pattern.Format.Code;
  InitFadeIn();

  int driverWord = options.DriverWord;
  int const prepared = PrepareOutputDriver(Pattern.SampleRate, Count, BufferSize, FormatCode,
                                           ChannelCount, 0, driverWord);
  if (prepared != 0) {
    if (prepared == -2) {
      char text[512];
      std::snprintf(text, sizeof text, ProgramText(kTextPlayerRateRefused), Pattern.SampleRate);
      PostPlayerError(text);
    } else {
      PostPlayerError(ProgramText(kTextPlayerOpenError));
    }
    return false;
  }
  Pattern.Format.SetCode(FormatCode);
  Pattern.Channels.SetChannelCount(ChannelCount);
  int const sampleBytes = Pattern.Format.GetBytesPerSample();
  FramesPerBuffer =
      ChannelCount > 0 && sampleBytes > 0 ? BufferSize / (ChannelCount * sampleBytes) : 0;
  // ConvertBlock keeps its source pointers in an array of kMaxChannels, and with less than one
  // frame per buffer its loop could not advance.
  if (Count < 1 || FramesPerBuffer < 1 || ChannelCount < 1 || ChannelCount > kMaxChannels) {
    PostPlayerError(ProgramText(kTextPlayerOpenError));
    return false;
  }
  ChannelStride = BufferSize / ChannelCount;

  // The parentheses zero the headers, so all buffers begin as free.
  Headers = new (std::nothrow) WAVEHDR[static_cast<std::size_t>(Count)]();
  Memory = Headers != nullptr
               ? VirtualAlloc(nullptr, static_cast<SIZE_T>(Count) * BufferSize,
                              MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE | PAGE_NOCACHE)
               : nullptr;
  Pending =
      Memory != nullptr ? new (std::nothrow) WAVEHDR*[static_cast<std::size_t>(Count)] : nullptr;
  if (Pending == nullptr) {
    FreeBuffers();
    return false;
  }
  // One memory block serves all buffers; each header points to its own slice.
  for (int i = 0; i < Count; ++i)
    Headers[i].lpData = static_cast<char*>(Memory) + static_cast<std::size_t>(i) * BufferSize;

  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(ChannelCount);
  format.nSamplesPerSec = static_cast<DWORD>(Pattern.SampleRate);
  format.nBlockAlign = static_cast<WORD>(ChannelCount * sampleBytes);
  format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
  format.wBitsPerSample = static_cast<WORD>(Pattern.Format.BitDepth);
  format.cbSize = 0;
  HWAVEOUT handle = nullptr;
  if (OpenWaveOutDevice(&handle, Player().OutDev, &format, GetWindow(), 0, CALLBACK_WINDOW) !=
          MMSYSERR_NOERROR ||
      handle == nullptr) {
    FreeBuffers();
    PostPlayerError(ProgramText(kTextPlayerOpenError));
    return false;
  }
  Device.store(handle, std::memory_order_release);
  // One buffer more than the queue holds is counted, in the same way as in GetOutputLatencyFrames.
  g_outputLatencyFrames.store(static_cast<long>(static_cast<std::int64_t>(BufferSize) *
                                                (Count + 1) / (ChannelCount * sampleBytes)),
                              std::memory_order_relaxed);
  SetPriority(THREAD_PRIORITY_ABOVE_NORMAL);
  return true;
}

// Applies the fade to the caller's blocks in place, so their contents may be changed afterwards.
// False means that no device is open, a stop was requested or the output failed.
bool TSamplePlayer::WriteBlock(float* const* blocks, long count, TStopwatch* stopwatch) {
  // Waits before taking PlayerLock, which Flush needs for its reset of the counters.
  while (Flushing.load(std::memory_order_acquire))
    Sleep(10);
  bool result = false;
  {
    TAutoCriticalSection const lock(PlayerLock);
    if (CurrentDevice() == nullptr || Host.IsStopRequested())
      return false;
    result = ConvertBlock(blocks, count, stopwatch);
  }
  // A flush that began during the conversion is waited for too, so the caller goes on only after
  // the counters were reset.
  while (Flushing.load(std::memory_order_acquire))
    Sleep(10);
  return result;
}

bool TSamplePlayer::ConvertBlock(float* const* blocks, long count, TStopwatch* stopwatch) {
  // With mono widened to stereo both channels read the same block, which must be faded only once.
  int const sources = std::min(InputBlocks, ChannelCount);
  if (FadeRemaining > 0) {
    long const n = std::min(FadeRemaining, count);
    float gain = FadeGain;
    for (int c = 0; c < sources; ++c) {
      // Each channel starts from the same gain, so the channels stay balanced; the value reached
      // at the end is kept for the next block.
      gain = FadeGain;
      for (long k = 0; k < n; ++k) {
        blocks[c][k] *= gain;
        gain += FadeStep;
      }
    }
    FadeGain = gain;
    FadeRemaining -= n;
  }
  // The time code was lost while playback follows it. Chase is cleared so that the stop is
  // requested only once.
  if (Chase && !TMidiTimeCodeInput::Instance().IsLocked()) {
    PostPlaybackCommand(kCmPlaybackRequestStop);
    TMidiTimeCodeInput::Instance().Reset(false);
    Chase = false;
  }
  int const sampleBytes = Pattern.Format.GetBytesPerSample();
  int const frameBytes = ChannelCount * sampleBytes;
  bool const separate = IsOutputDriverInUse();
  long consumed = 0;
  bool ok = true;
  while (consumed < count && ok) {
    if (CurrentBuffer < 0) {
      TAutoCriticalSection const lock(BufferLock);
      // Takes the first free buffer. SubmitBuffer normally returns only when one is available; if
      // there is none, the write fails instead of overwriting queued data.
      for (int i = 0; i < Count && CurrentBuffer < 0; ++i)
        if (Headers[i].dwUser == 0)
          CurrentBuffer = i;
      if (CurrentBuffer < 0) {
        ok = false;
        break;
      }
      FillOffset = 0;
    }
    long const n = std::min(count - consumed, FramesPerBuffer - FillOffset);
    char* const data = Headers[CurrentBuffer].lpData;
    // The correction goes before the samples and may span several passes. With 300 pending, 300
    // silent frames are written and no input is used; with -300, 300 input frames are skipped and
    // nothing is written. The next pass then continues with normal conversion.
    long const chase = g_chaseFramesPending.load(std::memory_order_relaxed);
    if (chase > 0) {
      long const k = std::min(n, chase);
      if (separate) {
        for (int c = 0; c < ChannelCount; ++c)
          std::memset(data + static_cast<std::size_t>(c) * ChannelStride +
                          static_cast<std::size_t>(FillOffset) * sampleBytes,
                      0, static_cast<std::size_t>(k) * sampleBytes);
      } else {
        std::memset(data + static_cast<std::size_t>(FillOffset) * frameBytes, 0,
                    static_cast<std::size_t>(k) * frameBytes);
      }
      g_chaseFramesPending.fetch_sub(k, std::memory_order_relaxed);
      g_chaseFramesTotal.fetch_add(k, std::memory_order_relaxed);
      FillOffset += k;
    } else if (chase < 0) {
      long const k = std::min(n, -chase);
      g_chaseFramesPending.fetch_add(k, std::memory_order_relaxed);
      g_chaseFramesTotal.fetch_sub(k, std::memory_order_relaxed);
      consumed += k;
    } else {
      float const* source[kMaxChannels];
      // The remainder lets one mono block feed both channels: with InputBlocks 1, channels 0 and 1
      // both read block 0.
      for (int c = 0; c < ChannelCount; ++c)
        source[c] = blocks[c % InputBlocks];
      if (separate) {
        // The driver takes each channel in its own part of the buffer.
        for (int c = 0; c < ChannelCount; ++c)
          ConvertSamplesFromFloat(&source[c], consumed, 1, n,
                                  data + static_cast<std::size_t>(c) * ChannelStride, FillOffset,
                                  FormatCode);
      } else {
        ConvertSamplesFromFloat(source, consumed, ChannelCount, n, data, FillOffset, FormatCode);
      }
      FillOffset += n;
      consumed += n;
    }
    // Only full buffers are submitted here. A partly filled one stays current for the next block,
    // or until Drain sends it.
    if (FillOffset >= FramesPerBuffer) {
      ok = SubmitBuffer(CurrentBuffer, FramesPerBuffer, stopwatch);
      CurrentBuffer = -1;
    }
  }
  LastWriteResult = ok;
  return ok;
}

// Hands the collected buffers to the device in order; the caller must hold BufferLock. After a
// failed write, that buffer and those behind it are unprepared and become free, while the ones
// already written stay with the device.
bool TSamplePlayer::WritePending() {
  int const frameBytes = ChannelCount * Pattern.Format.GetBytesPerSample();
  // The driver frees its buffers itself, through their user words.
  long const queued = IsOutputDriverInUse() ? 0 : 1;
  HWAVEOUT const device = CurrentDevice();
  for (int i = 0; i < PendingCount; ++i) {
    WAVEHDR* const header = Pending[i];
    // Counted before the write: the device may hand it back at once.
    g_queuedOutputBuffers.fetch_add(queued, std::memory_order_acq_rel);
    if (WriteWaveOutBuffer(device, header) != MMSYSERR_NOERROR) {
      g_queuedOutputBuffers.fetch_sub(queued, std::memory_order_acq_rel);
      for (int j = i; j < PendingCount; ++j) {
        UnprepareWaveOutHeader(device, Pending[j]);
        Pending[j]->dwUser = 0;
      }
      PendingCount = 0;
      return false;
    }
    // The clock starts with the first buffer written, not with Open, so the time spent on filling
    // buffers is not taken for playing time.
    if (ClockMode && FramesWritten == 0) {
      StartTime = ClockStart = Now();
      ClockStarted = true;
    }
    FramesWritten += header->dwBufferLength / frameBytes;
  }
  PendingCount = 0;
  return true;
}

// Queues one buffer and, when all are in use, waits until the device returns one. The wait happens
// outside BufferLock, because OnBufferDone needs that lock to free a buffer.
bool TSamplePlayer::SubmitBuffer(int index, long frames, TStopwatch* stopwatch) {
  bool driver = false;
  {
    TAutoCriticalSection const lock(BufferLock);
    HWAVEOUT const device = CurrentDevice();
    if (device == nullptr)
      return false;
    WAVEHDR& header = Headers[index];
    header.dwBufferLength =
        static_cast<DWORD>(frames * ChannelCount * Pattern.Format.GetBytesPerSample());
    header.dwBytesRecorded = 0;
    // Marks the buffer as used and records the generation that OnBufferDone compares.
    header.dwUser = Generation;
    header.dwFlags = 0;
    header.dwLoops = 0;
    if (PrepareWaveOutHeader(device, &header) != MMSYSERR_NOERROR) {
      header.dwUser = 0;
      return false;
    }
    Pending[PendingCount++] = &header;
    // For a synchronized start all Count buffers are collected first and then written together at
    // the right moment; until then the method returns at once and the writer fills the next one.
    if (SyncStart) {
      if (PendingCount < Count)
        return true;
      // Sleeps a quarter of the remaining time, so the steps get shorter towards the start: of 100
      // the first sleep takes 25. At least 1 keeps the loop from spinning.
      while (long const wait = TMidiTimeCodeInput::Instance().GetRemainingTime())
        Sleep(static_cast<DWORD>(std::max(1L, wait / 4)));
      SyncStart = false;
      PreRoll = false;
    } else if (PreRoll) {
      // Collects all buffers as above, but starts without waiting for time code.
      if (PendingCount < Count)
        return true;
      PreRoll = false;
    }
    if (!WritePending())
      return false;
    if (IsOutputDriverInUse()) {
      driver = true;
    } else {
      // Fewer than Count buffers are queued, so one is free and the writer need not wait.
      if (g_queuedOutputBuffers.load(std::memory_order_acquire) < Count)
        return true;
      // Reset while BufferLock is still held: OnBufferDone lowers the count and sets the event
      // under the same lock, so no return can slip in between and be lost.
      BufferDone.SetFalse();
    }
  }
  if (driver) {
    // The stopwatch pauses while waiting, so it measures the work of the writer and not the
    // playing time of the buffers.
    if (stopwatch != nullptr)
      stopwatch->Stop();
    WaitForFreeOutputBuffer();
    if (stopwatch != nullptr)
      stopwatch->Start();
    return true;
  }
  if (stopwatch != nullptr)
    stopwatch->Stop();
  // When no buffer comes back in time, the result is false and the write ends as failed.
  bool const came = BufferDone.WaitForIt(3000);
  if (stopwatch != nullptr)
    stopwatch->Start();
  return came;
}

// Gives a smoothly moving position without asking the device each time: up to one second after a
// measurement it is extrapolated with EstimatedRate, then measured again. It is -1 without a
// device and 0 before the first buffer was written.
std::int64_t TSamplePlayer::GetPosition() {
  HWAVEOUT const device = CurrentDevice();
  if (device == nullptr)
    return -1;
  if (FramesWritten == 0)
    return 0;
  TAutoCriticalSection const lock(BufferLock);
  double const now = Now();
  std::int64_t e = 0;
  if (LastDevicePosition != 0) {
    // With 44100 returned last and a rate of 44100, half a second later e is 66150.
    e = static_cast<std::int64_t>((now - LastMeasurement) * EstimatedRate +
                                  static_cast<double>(LastReturnedPosition));
    if (e != 0 && now <= LastMeasurement + 1.0)
      return e;
  }
  std::int64_t c = 0;
  if (ClockMode) {
    if (ClockStarted) {
      // The average rate since the start enters with a weight of only 0.005, so late messages
      // hardly disturb the clock.
      if (LastCompletion > ClockStart)
        SmoothedRate = static_cast<double>(FramesDone) / (LastCompletion - ClockStart) * 0.005 +
                       SmoothedRate * 0.995;
      c = std::max<std::int64_t>(
          0, static_cast<std::int64_t>((now - ClockStart) * SmoothedRate + LatencyFrames));
    }
  } else {
    std::int64_t samples = 0;
    if (GetWaveOutPosition(device, samples) != MMSYSERR_NOERROR)
      DeviceError = true;
    c = std::max<std::int64_t>(0, samples) + LatencyFrames;
  }
  // Chooses the rate that covers the device's progress and also makes up for the estimate's error
  // within the next interval of the same length. Last measured 44100, now c = 88200 and e = 88000
  // after one second: the rate becomes 176400 - 44100 - 88000 = 44300, and a second later both
  // meet at 132300. The first two seconds are left out.
  if (LastMeasurement != 0 && now > StartTime + 2.0 && now > LastMeasurement)
    EstimatedRate = static_cast<double>(2 * c - LastDevicePosition - e) / (now - LastMeasurement);
  LastMeasurement = now;
  LastDevicePosition = c;
  if (e == 0)
    e = c;
  // The estimate is kept rather than the measured value, so the position does not jump; the
  // corrected rate closes the gap.
  LastReturnedPosition = e;
  return DeviceError ? -1 : e - g_chaseFramesTotal.load(std::memory_order_relaxed);
}

// Throws away what is queued but leaves the device open for further writing, starting again with
// zero counters and a new fade-in.
void TSamplePlayer::Flush(int driverArgument) {
  Flushing.store(true, std::memory_order_release);
  HWAVEOUT const device = CurrentDevice();
  if (device != nullptr && FramesWritten > 0) {
    ResetWaveOutDevice(device, driverArgument);
    // Waits about a second at most, and without holding a lock, because the player thread needs
    // BufferLock to take the buffers back.
    for (int i = 0; i < 101 && g_queuedOutputBuffers.load(std::memory_order_acquire) > 0; ++i)
      Sleep(10);
  }
  InitFadeIn();
  {
    TAutoCriticalSection const player(PlayerLock);
    TAutoCriticalSection const buffers(BufferLock);
    ResetCounters();
    CurrentBuffer = -1;
    // Buffers collected for the pre-roll were never written: they are free
    // again, or the next generation would find no buffer to fill.
    HWAVEOUT const current = CurrentDevice();
    for (int i = 0; i < PendingCount; ++i) {
      if (current != nullptr)
        UnprepareWaveOutHeader(current, Pending[i]);
      Pending[i]->dwUser = 0;
    }
    PendingCount = 0;
    // A buffer returned after the wait above still carries the old number and is not added to the
    // new frame count.
    ++Generation;
  }
  Flushing.store(false, std::memory_order_release);
}

// Plays everything written so far to its end, then closes the device. The result is false when a
// stop was requested meanwhile, and then no final position is reported.
bool TSamplePlayer::Drain() {
  bool ok = false;
  {
    TAutoCriticalSection const lock(PlayerLock);
    // Cleared first, or SubmitBuffer would go on collecting buffers instead of writing them.
    SyncStart = false;
    PreRoll = false;
    if (CurrentDevice() != nullptr) {
      // The last buffer is sent with only its filled frames. Without one, buffers still collected
      // for a pre-roll are written directly.
      if (CurrentBuffer >= 0 && FillOffset > 0) {
        SubmitBuffer(CurrentBuffer, FillOffset, nullptr);
        CurrentBuffer = -1;
      } else {
        TAutoCriticalSection const buffers(BufferLock);
        WritePending();
      }
    }
    // Waits in short steps, so that a stop request is noticed soon; the wake-up event ends the
    // wait at once.
    while (g_queuedOutputBuffers.load(std::memory_order_acquire) > 0 && !Host.IsStopRequested())
      if (WaitForSingleObject(Host.GetWakeUpEvent(), 20) == WAIT_OBJECT_0)
        break;
    ok = !Host.IsStopRequested();
  }
  // Must come before Close, which sets FramesWritten back to 0.
  if (ok)
    Host.SetFinalPosition(FramesWritten);
  Close();
  return ok;
}

int TSamplePlayer::Close() {
  if (CurrentDevice() == nullptr)
    return 0;
  int result = 0;
  {
    TAutoCriticalSection const player(PlayerLock);
    BufferLock.Enter();
    HWAVEOUT const device = CurrentDevice();
    // Checked again under the locks, since another thread may have closed the device after the
    // first test.
    if (device == nullptr) {
      BufferLock.Leave();
      return 0;
    }
    CurrentBuffer = -1;
    SetEvent(Host.GetWakeUpEvent());
    if (FramesWritten > 0) {
      ResetWaveOutDevice(device, 0);
      FramesWritten = 0;
    }
    // Released for the wait, because OnBufferDone needs it to lower the count. PlayerLock stays
    // held and keeps writers out.
    BufferLock.Leave();
    // The player thread hands the reset buffers back meanwhile. A device that
    // never returns them must not hold the engine forever.
    for (int i = 0; i < 300 && g_queuedOutputBuffers.load(std::memory_order_acquire) > 0; ++i)
      Sleep(10);
    BufferLock.Enter();
    // Collected buffers were prepared but never written, so no message will come to unprepare
    // them.
    for (int i = 0; i < PendingCount; ++i)
      UnprepareWaveOutHeader(device, Pending[i]);
    PendingCount = 0;
    result = static_cast<int>(CloseWaveOutDevice(device));
    // Cleared while BufferLock is held, so OnBufferDone does not use the closed handle afterwards.
    Device.store(nullptr, std::memory_order_release);
    FreeBuffers();
    BufferLock.Leave();
  }
  SetPriority(THREAD_PRIORITY_IDLE);
  return result;
}

// Unlike Close it takes no lock and waits for no buffer, so it does not block while another thread
// is writing. The buffers stay allocated.
int TSamplePlayer::CloseNow() {
  HWAVEOUT const device = CurrentDevice();
  if (device == nullptr)
    return 0;
  ResetWaveOutDevice(device, 0);
  int const result = static_cast<int>(CloseWaveOutDevice(device));
  Device.store(nullptr, std::memory_order_release);
  return result;
}
