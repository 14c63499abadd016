/*
 * Plays one request at a time on a thread of its own. Start stores the request under the engine's
 * critical section and sets an event; the thread then builds a reader, opens the output and moves
 * blocks of samples from the reader or the recorder to the sink until data ends or a stop is
 * asked. Two events, one for the reading side and one for the output, tell waiting callers that
 * both are down, and Start waits for them before it replaces the request. The critical section is
 * taken again by nested calls, so it has to be re-entrant. Play positions come from the device
 * count, translated through a history of places where reading began anew.
 */
#include "program/audio/document/PlaybackEngine.h"

#include "framework/docview/TDocument.h"
#include "program/audio/document/MidiTimeCode.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/SampleRecorder.h"
#include "program/audio/format/TAudioObject.h"
#include "program/shell/ProgramGlobals.h"

#include <cmath>
#include <cstdlib>

namespace {

// The history holds the newest places reading started anew.
constexpr std::size_t kHistoryCapacity = 50;

// Holds an object's access lock for a scope. Copying is deleted because a second copy would unlock
// twice.
struct TObjectLock {
  explicit TObjectLock(TAudioObject const& object) : Object(object) { Object.LockAccess(); }
  ~TObjectLock() { Object.UnlockAccess(); }
  TObjectLock(TObjectLock const&) = delete;
  TObjectLock& operator=(TObjectLock const&) = delete;
  TAudioObject const& Object;
};

// While MainThreadId is still 0 the answer is false, so HandToFrame posts instead of sending.
bool IsMainThread() {
  return MainThreadId != 0 && ::GetCurrentThreadId() == MainThreadId;
}

// Sends directly on the main thread and posts from others. RequestStop calls this with the engine
// lock held; a send from another thread would wait for the frame's thread, which may itself be
// waiting for that lock.
void HandToFrame(UINT message, WPARAM wParam) {
  HWND const frame = GetPlaybackFrameWindow();
  if (frame == nullptr)
    return;
  if (IsMainThread())
    ::SendMessageA(frame, message, wParam, 0);
  else
    ::PostMessageA(frame, message, wParam, 0);
}

} // namespace

// The first call constructs the engine and thereby launches its thread.
TPlaybackEngine& TPlaybackEngine::Instance() {
  static TPlaybackEngine engine;
  return engine;
}

// Ended and OutputClosed begin true, so the StopAndWait inside the first Start has nothing to wait
// for. The thread is launched last, once the sink, settings and history it uses are in place.
TPlaybackEngine::TPlaybackEngine()
    : TThread("OrvellePlayback"), TEventPublisher(TStaticString("Playback"), 1, true), WakeUp(true),
      Ended(true), OutputClosed(true), StartEvent(false) {
  Sink = new TSamplePlayer(*this);
  Settings.Reset();
  History.Capacity = kHistoryCapacity;
  SetupAndRun(this, THREAD_PRIORITY_HIGHEST, false, 0);
}

// Terminate has to be set before the event wakes the thread; otherwise it would find no pending
// start and wait again. The buffers, reader and sink are freed after the thread has ended, since
// it works on them without further checks.
TPlaybackEngine::~TPlaybackEngine() {
  Terminate = true;
  StartEvent.SetTrue();
  WaitForEnd(INFINITE);
  delete Agent;
  Agent = nullptr;
  delete Reader;
  Reader = nullptr;
  delete[] Blocks[0];
  delete[] Blocks[1];
  delete Sink;
  Sink = nullptr;
}

// One pass of the outer loop is one playback. StartEvent signals both a start and the end of the
// thread, so Terminate is tested before StartPending.
unsigned long TPlaybackEngine::MainLoop() {
  for (;;) {
    StartEvent.WaitForIt(INFINITE);
    if (Terminate)
      return 0;
    {
      TAutoCriticalSection const lock(GetCriticalSection());
      if (!StartPending) {
        // A stop took the start back before this thread came to it.
        StartEvent.SetFalse();
        continue;
      }
      StartPending = false;
    }
    // Prepare has already cleaned up when it fails; the extra Stop finds the output closed and
    // just leaves the stop flag cleared for the next start.
    if (!Prepare()) {
      Stop();
      continue;
    }
    while (!IsStopRequested()) {
      long count = 0;
      // In kEngineReadOrRecord the reader wins and the recorder is the fallback. In
      // kEngineOutputOnly count stays 0, so the loop goes straight to draining.
      if (EngineMode == kEngineRead || (EngineMode == kEngineReadOrRecord && Reader != nullptr)) {
        count = Reader != nullptr ? Reader->GetSamples(Blocks, 0, kEngineBlockFrames, &History) : 0;
      } else if (EngineMode != kEngineOutputOnly) {
        TSampleRecorder* const recorder = GetSampleRecorder();
        count = recorder != nullptr ? recorder->Read(Blocks, kEngineBlockFrames, nullptr) : 0;
      }
      // A negative count is a failure and ends playback without draining. Zero is the normal end
      // of data, where the sink gets to drain what it was given before the output closes.
      if (count < 0) {
        StopRequested.store(true, std::memory_order_release);
        break;
      }
      if (count == 0) {
        Sink->Drain();
        break;
      }
      if (!Sink->WriteBlock(Blocks, count, nullptr))
        break;
    }
    Stop();
  }
}

// Whether the same object is already playing must be found out before StopAndWait, because
// EndPlayback clears Object. That case becomes a restart, with the user-placed cursor as
// alternative start, or -1 when none is placed.
void TPlaybackEngine::Start(TPlaybackRequest const& request) {
  if (Closing)
    return;
  std::int64_t alternative = -1;
  std::int64_t current = 0;
  std::int64_t anchor = 0;
  bool useAlternative = false;
  bool restart = false;
  RestartPending.store(false, std::memory_order_release);
  // The engine keeps a clone that it deletes itself, so the request's agent is left to its owner.
  TPlaybackAgent* const agent =
      request.Agent != nullptr ? static_cast<TPlaybackAgent*>(request.Agent->CreateClone(nullptr))
                               : nullptr;
  if (TAudioObject* const object = request.Object) {
    // Position 0 is a valid start; a negative one means the object's current position.
    current = request.Start >= 0 ? request.Start : object->GetCurrentPosition();
    bool const placed = (object->Flags & TAudioObject::kUserCursor) != 0;
    anchor = placed ? object->Cursor : current;
    if (IsPlayingObject(object)) {
      useAlternative = true;
      restart = true;
      RestartPending.store(true, std::memory_order_release);
      if (placed)
        alternative = object->Cursor;
    }
  }
  // The stop message of the old playback carries the restart flag.
  {
    TAutoCriticalSection const lock(GetCriticalSection());
    Restart = restart;
  }
  // The fields below are used by the engine thread while it plays, so the old playback has to end
  // before they are overwritten.
  StopAndWait();
  TAutoCriticalSection const lock(GetCriticalSection());
  delete Agent;
  Agent = agent;
  AlternativeStart = alternative;
  CurrentAtStart = current;
  Anchor = anchor;
  UseAlternative = useAlternative;
  Object = request.Object;
  ReaderPattern = request.ReaderPattern;
  TPlayerState const& player = Player();
  // Count and size are taken as a pair: a request with 4 buffers of size 0 falls back to both
  // player values, 6 buffers of 0x4000 bytes by default.
  if (request.BufferCount != 0 && request.BufferSize != 0) {
    BufferCount = request.BufferCount;
    BufferSize = request.BufferSize;
  } else {
    BufferCount = player.NumOutBuf;
    BufferSize = player.SizeOutBuf;
  }
  ChannelMask = request.ChannelMask;
  ReaderFormat = request.ReaderFormat;
  Resolution = request.Resolution;
  Settings.Assign(request.Settings);
  EngineMode = request.EngineMode;
  Requester = request.Requester;
  ReaderFlags = request.ReaderFlags;
  FadeIn = request.FadeIn;
  StopRequested.store(false, std::memory_order_release);
  FromEndOfData = false;
  // Busy from now on, so that a stop right after the start waits for it.
  Ended.SetFalse();
  // The flag goes first, since the thread treats a wake-up without it as a start taken back.
  StartPending = true;
  StartEvent.SetTrue();
}

bool TPlaybackEngine::WaitForIdle(unsigned long timeout) const {
  return WaitForAll(Ended, OutputClosed, timeout) != -1;
}

// When the two events do not come within 3000 ms, the calling thread runs Stop itself and the
// answer is false.
bool TPlaybackEngine::StopAndWait() {
  RequestStop(nullptr);
  if (WaitForAll(Ended, OutputClosed, 3000) != -1)
    return true;
  Stop();
  return false;
}

// A start the thread has not yet taken is simply withdrawn; nothing was playing, so the answer
// stays false and Ended is set at once to free waiters.
bool TPlaybackEngine::RequestStop(bool* requested) {
  TAutoCriticalSection const lock(GetCriticalSection());
  bool asked = false;
  if (StartPending) {
    StartPending = false;
    StartEvent.SetFalse();
    Ended.SetTrue();
  } else if (!IsStopRequested() && IsPlaying() && !Sink->IsOpen()) {
    // Between the start and the open: the engine thread ends the playback
    // as soon as it comes to its loop.
    StopRequested.store(true, std::memory_order_release);
    WakeUp.SetTrue();
    asked = true;
  } else if (!IsStopRequested() && Sink->IsOpen()) {
    SendNotification(0, 0, 0, 0, nullptr, 0);
    HandToFrame(kMsgPlaybackStopNoticeToFrame, 0);
    // Stores the last position for the stop message. It has to come before StopRequested is set,
    // as GetPlayPosition no longer updates after that, and before the flush.
    GetPlayPosition(nullptr, nullptr, false);
    StopRequested.store(true, std::memory_order_release);
    WakeUp.SetTrue();
    Sink->Flush(0);
    asked = true;
  }
  if (requested != nullptr)
    *requested = asked;
  return asked;
}

// Closing is set before the stop, so a later Start returns without doing anything.
bool TPlaybackEngine::Shutdown() {
  {
    TAutoCriticalSection const lock(GetCriticalSection());
    Closing = true;
  }
  return StopAndWait();
}

// If the output fails to open, Playing is still true and EndPlayback posts the stop message and
// deletes the reader. If the reader failed, Playing is already false and no stop message goes out.
bool TPlaybackEngine::Prepare() {
  if (PrepareReader() && OpenOutput(nullptr, 1.0))
    return true;
  EndPlayback();
  return false;
}

// Success is told through Playing: set at the top, cleared by the catch block, returned at the
// end. A recorder that does not open throws to reach that same clean-up.
bool TPlaybackEngine::PrepareReader() {
  TAutoCriticalSection const lock(GetCriticalSection());
  Ended.SetFalse();
  WakeUp.SetFalse();
  Playing.store(true, std::memory_order_release);
  Reader = nullptr;
  FromEndOfData = false;
  if (Blocks[0] == nullptr) {
    Blocks[0] = new float[kEngineBlockFrames];
    Blocks[1] = new float[kEngineBlockFrames];
  }
  try {
    if (EngineMode == kEngineReadOrRecord || EngineMode == kEngineRead) {
      if (Object != nullptr) {
        Object->SetPlaying(true);
        Object->PlaybackRunning = 1;
        TAudioObject::GlobalTimeCodeOffset = Object->TimeCodeOffset.load(std::memory_order_relaxed);
        // With no agent there is no reader: kEngineRead then yields zero samples and ends, while
        // kEngineReadOrRecord turns to the recorder.
        if (Agent != nullptr)
          Reader = Agent->CreateReader(*Object, ChannelMask, Settings, Anchor, CurrentAtStart,
                                       AlternativeStart, UseAlternative, ReaderFlags);
        ReaderPattern = *Object;
        // Keeps just channels that are both asked for and present: mask 3 on an object with mask 1
        // gives 1.
        ReaderPattern.Channels.SetMask(ChannelMask & Object->GetChannelMask());
      }
      PositionFrozen = false;
      PlayingChannels =
          Reader != nullptr && Object != nullptr ? ChannelMask & Object->GetChannelMask() : 0;
      ResetHistory();
      RestartPending.store(false, std::memory_order_release);
    } else {
      PlayingChannels = 0;
    }
    if (EngineMode == kEngineMonitor) {
      if (TSampleRecorder* const recorder = GetSampleRecorder()) {
        TPlayerState const& player = Player();
        if (!recorder->Open(ReaderPattern, player.NumInBuf, player.SizeInBuf,
                            BufferCount * BufferSize, false, false))
          throw 0;
      }
    }
  } catch (...) {
    // Why the reader or the recorder failed has reached the user already;
    // the playback just ends.
    if (Object != nullptr) {
      Object->SetPlaying(false);
      Object->PlaybackRunning = 0;
    }
    delete Reader;
    Reader = nullptr;
    Playing.store(false, std::memory_order_release);
    Ended.SetTrue();
  }
  return IsPlaying();
}

// A null pattern means the reader's own. Speed is the factor by which GetPlayPosition turns device
// frames into source frames.
bool TPlaybackEngine::OpenOutput(TSamplePattern const* pattern, double speed) {
  TAutoCriticalSection const lock(GetCriticalSection());
  OutputClosed.SetFalse();
  WakeUp.SetFalse();
  Speed = speed;
  PlayPosition = 0;
  LastDevicePosition = 0;
  OutputOpen.store(true, std::memory_order_release);
  OutputPattern = pattern != nullptr ? *pattern : ReaderPattern;
  // The device takes little-endian PCM.
  OutputPattern.Format.SetBitDepth(Resolution, kSfLittleEndian);
  TPlayerState const& player = Player();
  TSamplePlayer::TOpenOptions options;
  options.ClockMode = player.PlayPos;
  options.LatencyMs = player.CursCorr;
  options.Chase = false;
  options.FadeIn = FadeIn;
  options.DriverWord = EngineMode == kEngineMonitor ? 1 : 0;
  if (!Sink->Open(OutputPattern, BufferCount, BufferSize, options)) {
    OutputOpen.store(false, std::memory_order_release);
    OutputClosed.SetTrue();
    return false;
  }
  Sink->SetPreRoll(true);
  return true;
}

void TPlaybackEngine::Stop() {
  StopOutput();
  EndPlayback();
}

// Does nothing when the output is closed, so Stop and EndPlayback can both lead here. OutputClosed
// is set last, because it releases threads that wait for the device.
void TPlaybackEngine::StopOutput() {
  TAutoCriticalSection const lock(GetCriticalSection());
  if (!IsOutputOpen())
    return;
  StopRequested.store(true, std::memory_order_release);
  Sink->Close();
  StartEvent.SetFalse();
  ResetHistory();
  OutputOpen.store(false, std::memory_order_release);
  OutputClosed.SetTrue();
}

// Safe to repeat: the block under IsPlaying runs once per playback, and later calls merely reset
// the stop flag and requester.
void TPlaybackEngine::EndPlayback() {
  TAutoCriticalSection const lock(GetCriticalSection());
  StopRequested.store(true, std::memory_order_release);
  if (IsOutputOpen())
    StopOutput();
  if (IsPlaying()) {
    StartEvent.SetFalse();
    if (EngineMode == kEngineMonitor)
      if (TSampleRecorder* const recorder = GetSampleRecorder())
        recorder->Close(false);
    if (TAudioObject* const object = Object) {
      auto* const message = new MessStopPlayback;
      message->Object = object;
      if (auto const* const document = dynamic_cast<TDocument const*>(object))
        message->DocumentId.Init(document);
      message->Document = object;
      message->Start = Anchor;
      message->Stop = PlayPosition;
      // After data ran out in these two sub-modes, the stop position comes from the reader's
      // ranges instead of the played position.
      if (FromEndOfData && (Settings.SubMode == 2 || Settings.SubMode == 3) && Reader != nullptr)
        message->Stop = Reader->GetRanges().GetCurrentPosition();
      message->Restart = Restart;
      message->FromEnd = FromEndOfData;
      message->SetAutoDelete(true);
      Restart = false;
      // A posted message belongs to the receiver; one that was not posted is still owned here.
      if (!PostFrameVitalMessage(GetPlaybackFrameWindow(), message))
        delete message;
      std::int64_t const s = g_chaseFramesTotal.load(std::memory_order_relaxed);
      if (s != 0 && object->SampleRate > 0) {
        double const rate = TMidiTimeCodeInput::Instance().GetFrameRate();
        double const f = rate > 0 ? rate : 30.0;
        double const r = object->SampleRate;
        // Splits the chase total into whole time-code frames and left-over samples. At 48000 Hz
        // and 30 frames a second, 50000 gives 31 frames (49600 samples) and 400 over; 51000 rounds
        // up to 32 frames and -200. A positive total is subtracted from the object's offset and
        // correction, a negative one added.
        long const e = std::lround(static_cast<double>(std::llabs(s)) / r * f);
        auto const g =
            static_cast<long>(std::floor(static_cast<double>(std::llabs(s)) - e * r / f));
        long const sign = s < 0 ? 1 : -1;
        object->TimeCodeOffset.fetch_add(sign * e, std::memory_order_relaxed);
        object->TimeCodeCorrection.fetch_add(sign * g, std::memory_order_relaxed);
      }
      object->SetPlaying(false);
      object->PlaybackRunning = 0;
    }
    Object = nullptr;
    // Detached first: a file that closes while the reader goes asks the
    // engine to release it, and must not meet a reader half deleted.
    TSampleCollector* const reader = Reader;
    Reader = nullptr;
    delete reader;
    Playing.store(false, std::memory_order_release);
    Ended.SetTrue();
  }
  StopRequested.store(false, std::memory_order_release);
  Requester = nullptr;
}

void TPlaybackEngine::ResetHistory() {
  History.Reset();
}

// Once a stop is requested, the position is frozen or the output is closed, the last computed
// value is returned unchanged.
std::int64_t TPlaybackEngine::GetPlayPosition(std::int64_t* rangeEnd, std::int64_t* frames,
                                              bool rangeStartOnly) {
  if (rangeEnd != nullptr)
    *rangeEnd = -1;
  if (frames != nullptr)
    *frames = 0;
  if (EngineMode != kEngineReadOrRecord && EngineMode != kEngineRead &&
      EngineMode != kEngineOutputOnly)
    return 0;
  if (!IsOutputOpen())
    return PlayPosition;
  TAutoCriticalSection const lock(GetCriticalSection());
  if (!IsStopRequested() && !PositionFrozen) {
    std::int64_t d = Sink->GetPosition();
    // A device that reports nothing usable must not throw the position back, so the last good
    // count stands in.
    if (d <= 0)
      d = LastDevicePosition;
    else
      LastDevicePosition = d;
    auto const e = static_cast<std::int64_t>(static_cast<double>(d) * Speed);
    if (frames != nullptr)
      *frames = e;
    TAutoCriticalSection const history(History.Lock);
    // Searches from the newest pair for the one in force at e. With pairs (Position 1000, Total 0)
    // and (5000, 2000), e = 2500 gives 5500, or 5000 with rangeStartOnly, and e = 1500 gives 2500.
    // If no pair fits, the old position stays.
    for (auto it = History.Pairs.rbegin(); it != History.Pairs.rend(); ++it) {
      if (it->Total <= e) {
        PlayPosition = rangeStartOnly ? it->Position : it->Position + (e - it->Total);
        break;
      }
    }
  }
  if (rangeEnd != nullptr && Reader != nullptr)
    *rangeEnd = Reader->GetRanges().GetCurrentRangeEnd();
  return PlayPosition;
}

// Computes the end from the newest pair: position 5000 at total 2000 with 4500 frames played gives
// 7500. Freezing keeps GetPlayPosition from overwriting it before EndPlayback reports it.
void TPlaybackEngine::SetFinalPosition(std::int64_t framesPlayed) {
  TAutoCriticalSection const lock(GetCriticalSection());
  TAutoCriticalSection const history(History.Lock);
  if (!History.Pairs.empty()) {
    TPlayPositionLog::Pair const& newest = History.Pairs.back();
    PlayPosition = newest.Position + framesPlayed - newest.Total;
    PositionFrozen = true;
  }
  FromEndOfData = true;
}

int TPlaybackEngine::ChangeSettings(TPlaybackSettings const* settings) {
  TAutoCriticalSection const lock(GetCriticalSection());
  if (IsStopRequested() || !Sink->IsOpen() || Reader == nullptr || Object == nullptr ||
      (EngineMode != kEngineReadOrRecord && EngineMode != kEngineRead))
    return 0;
  // Read before the flush and the history reset, after which there is no pair left to compute it
  // from.
  std::int64_t const p = GetPlayPosition(nullptr, nullptr, false);
  Anchor = (Object->Flags & TAudioObject::kUserCursor) ? Object->Cursor : p;
  if (settings == nullptr) {
    Reposition(p);
    return 0;
  }
  Sink->Flush(0);
  ResetHistory();
  Settings.Assign(*settings);
  // Locks are nested as engine, object, ranges; taking them in another order elsewhere risks a
  // deadlock.
  TObjectLock const object(*Object);
  TAutoCriticalSection const ranges(Reader->GetRanges().GetLock());
  Reader->SetupRanges(Settings, Anchor, p, -1, false, 3, true, true);
  Reader->GetRanges().Rewind();
  return 0;
}

void TPlaybackEngine::Reposition(std::int64_t position) {
  TAutoCriticalSection const lock(GetCriticalSection());
  if (IsStopRequested() || !Sink->IsOpen() || Reader == nullptr)
    return;
  Sink->Flush(0);
  // Pairs from before the seek would map new device counts to old places.
  ResetHistory();
  {
    TAutoCriticalSection const ranges(Reader->GetRanges().GetLock());
    Reader->GetRanges().Seek(position, false, false);
    Reader->GetRanges().Rewind();
  }
  // Otherwise a device count of 0 after the flush would fall back to the count from before the
  // seek.
  LastDevicePosition = 0;
}

TPlaybackSettings TPlaybackEngine::GetSettings() const {
  TAutoCriticalSection const lock(GetCriticalSection());
  return Settings;
}

// Start = -1 makes the new playback begin at the object's current position.
void TPlaybackEngine::RestartWithSettings(TPlaybackSettings const& settings) {
  Restarts.fetch_add(1, std::memory_order_relaxed);
  TPlaybackRequest request;
  {
    TAutoCriticalSection const lock(GetCriticalSection());
    request.Agent =
        Agent != nullptr ? static_cast<TPlaybackAgent*>(Agent->CreateClone(nullptr)) : nullptr;
    request.ReaderPattern = ReaderPattern;
    request.ReaderFormat = ReaderFormat;
    request.ChannelMask = ChannelMask;
    request.Resolution = Resolution;
    request.EngineMode = EngineMode;
    request.ReaderFlags = ReaderFlags;
    request.Object = Object;
  }
  request.Settings = settings;
  request.Start = -1;
  request.Requester = nullptr;
  request.FadeIn = false;
  // Called after the lock is released: starting waits for the old playback to end, and the engine
  // thread needs this lock to end it.
  StartPlayback(request);
}

void TPlaybackEngine::OnSelectionChanged(TAudioObject const* object, int, bool changed,
                                         bool force) {
  SelectionChanges.fetch_add(1, std::memory_order_relaxed);
  if (EngineMode != kEngineReadOrRecord && EngineMode != kEngineRead)
    return;
  if (!IsPlayingObject(object))
    return;
  // A changed selection matters just for Switch 1 or sub-modes 3 and 5; an unchanged one refreshes
  // the ranges when forced.
  if (changed ? !(Settings.Switch == 1 || Settings.SubMode == 3 || Settings.SubMode == 5) : !force)
    return;
  RefreshRanges(false);
}

// Rebuilds the ranges around the current position without flushing the sink, unlike
// ChangeSettings, and keeps the result as the new alternative start.
void TPlaybackEngine::RefreshRanges(bool flag) {
  TAudioObject* const object = Object;
  if (object == nullptr || (IsStopRequested() && Sink->IsOpen()))
    return;
  std::int64_t const c = object->GetCurrentPosition();
  std::int64_t const anchor = (object->Flags & TAudioObject::kUserCursor) ? object->Cursor : c;
  TAutoCriticalSection const lock(GetCriticalSection());
  if (Reader != nullptr)
    AlternativeStart = Reader->SetupRanges(Settings, anchor, c, -1, false, 2, flag, true);
}

bool TPlaybackEngine::IsPlayingObject(TAudioObject const* object) const {
  return IsPlaying() && object != nullptr && Object == object;
}

void TPlaybackEngine::ReleaseFile(TAudioFile const* file) {
  if (file == nullptr)
    return;
  ReleasedFiles.fetch_add(1, std::memory_order_relaxed);
  // The engine lock keeps the reader alive: the engine thread deletes it
  // only under this lock.
  TAutoCriticalSection const lock(GetCriticalSection());
  if (Reader != nullptr)
    Reader->ReleaseFile(*file);
}

// RestartWithSettings clears the requester, so a playback restarted that way no longer matches its
// first one.
bool TPlaybackEngine::IsPlayingRequest(void const* requester) const {
  return IsPlaying() && !IsStopRequested() && requester == Requester;
}

// Counts in frames: 6 buffers of 16384 bytes in 16-bit stereo, 4 bytes a frame, give 24576. An
// empty pattern gives 0 instead of a division by zero.
int TPlaybackEngine::GetOutputLatency() const {
  if (IsOutputDriverInUse())
    return static_cast<int>(GetOutputLatencyFrames());
  int const bytes = OutputPattern.GetChannelCount() * OutputPattern.Format.GetBytesPerSample();
  return bytes > 0 ? BufferSize * BufferCount / bytes : 0;
}
