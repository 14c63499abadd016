// The one playback of the process. A static engine runs its own thread
// ("OrvellePlayback"), which pulls blocks of float frames from the reader that
// the request's agent makes and writes them to the embedded sample player. The
// UI thread reaches it only through the command thread (PlaybackControl.h);
// other threads call it directly. Lock order: the engine lock, then the
// player's locks, then the history lock; the engine lock is also the file
// lock that audio files take before they close.
#ifndef PROGRAM_AUDIO_DOCUMENT_PLAYBACKENGINE_H
#define PROGRAM_AUDIO_DOCUMENT_PLAYBACKENGINE_H

#include "foundation/sync/TCriticalSection.h"
#include "foundation/sync/TEventPublisher.h"
#include "foundation/sync/TThreadEvent.h"
#include "foundation/threads/TThread.h"
#include "program/audio/document/PlaybackRequest.h"
#include "program/audio/document/SamplePlayer.h"
#include "program/audio/document/SampleRangeList.h"

#include <atomic>
#include <cstdint>

class TAudioFile;
class TAudioObject;
class TSampleCollector;

// The frames of one engine block.
constexpr long kEngineBlockFrames = 2048;

class TPlaybackEngine : public TThread,
                        public TMultithreadedObject,
                        public TEventPublisher,
                        public TPlayerHost {
public:
  static TPlaybackEngine& Instance();
  TPlaybackEngine();
  ~TPlaybackEngine() override;

  TCriticalSection const& GetFileLock() const { return GetCriticalSection(); }

  void Start(TPlaybackRequest const& request);
  bool StopAndWait();
  bool RequestStop(bool* requested = nullptr);
  bool Shutdown();
  void Reposition(std::int64_t position);
  int ChangeSettings(TPlaybackSettings const* settings);
  void RestartWithSettings(TPlaybackSettings const& settings);
  void OnSelectionChanged(TAudioObject const* object, int, bool changed, bool force);
  std::int64_t GetPlayPosition(std::int64_t* rangeEnd = nullptr, std::int64_t* frames = nullptr,
                               bool rangeStartOnly = false);
  bool IsPlayingObject(TAudioObject const* object) const;
  // Called before the file closes; keeps the reader alive for the call.
  void ReleaseFile(TAudioFile const* file);
  void SetFinalPosition(std::int64_t framesPlayed) override;
  bool IsPlayingRequest(void const* requester) const;
  int GetOutputLatency() const;

  // The position the views polled last (-1: none yet).
  std::int64_t GetPolledPosition() const { return PolledPosition; }
  void SetPolledPosition(std::int64_t position) { PolledPosition = position; }

  bool IsStopRequested() const override { return StopRequested.load(std::memory_order_acquire); }
  HANDLE GetWakeUpEvent() const override { return WakeUp.GetHandle(); }
  bool IsPlaying() const { return Playing.load(std::memory_order_acquire); }
  bool IsOutputOpen() const { return OutputOpen.load(std::memory_order_acquire); }
  bool IsRestartPending() const { return RestartPending.load(std::memory_order_acquire); }
  TAudioObject* GetAudioObject() const { return Object; }
  int GetEngineMode() const { return EngineMode; }
  TSamplePlayer& GetPlayer() { return *Sink; }
  // Waits until the engine thread is idle again (ended and output closed).
  bool WaitForIdle(unsigned long timeout) const;

  TPlaybackSettings GetSettings() const;

  // How many forget-file calls, restarts with new modes and selection
  // notices reached the engine. Relaxed: counts on their own, read by tests
  // after the calls that made them.
  std::atomic<long> ReleasedFiles{0};
  std::atomic<long> Restarts{0};
  std::atomic<long> SelectionChanges{0};

private:
  unsigned long MainLoop() override;
  bool Prepare();
  bool PrepareReader();
  bool OpenOutput(TSamplePattern const* pattern, double speed);
  void Stop();
  void StopOutput();
  void EndPlayback();
  void RefreshRanges(bool flag);
  void ResetHistory();

  TCriticalSection HistoryLock;
  TThreadEvent WakeUp;
  TThreadEvent Ended;
  TThreadEvent OutputClosed;
  TThreadEvent StartEvent;
  std::atomic<bool> Terminate{false};

  TAudioObject* Object = nullptr;
  TPlaybackAgent* Agent = nullptr;
  TSamplePattern ReaderPattern;
  std::uint32_t ChannelMask = 3;
  std::uint32_t ReaderFormat = kSfFloat32LE;
  int Resolution = 16;
  TPlaybackSettings Settings;
  int EngineMode = kEngineReadOrRecord;
  void const* Requester = nullptr;
  int ReaderFlags = 0;
  bool FadeIn = false;
  int BufferCount = 6;
  int BufferSize = 0x4000;

  std::int64_t PlayPosition = 0;
  std::int64_t LastDevicePosition = 0;
  std::int64_t Anchor = 0;
  std::int64_t CurrentAtStart = 0;
  std::int64_t AlternativeStart = -1;
  std::int64_t PolledPosition = -1;

  TSampleCollector* Reader = nullptr;
  std::uint32_t PlayingChannels = 0;
  float* Blocks[2] = {nullptr, nullptr};
  TSamplePattern OutputPattern;
  double Speed = 1.0;

  // Written under the engine lock, read without it by any thread.
  // Release/acquire: a thread that sees playing (or the output open, or a
  // stop) also sees what the writer set up under the lock before it.
  std::atomic<bool> Playing{false};
  std::atomic<bool> OutputOpen{false};
  std::atomic<bool> StopRequested{false};
  bool Closing = false;
  // A start the engine thread has not taken yet.
  bool StartPending = false;
  bool Restart = false;
  bool UseAlternative = false;
  bool FromEndOfData = false;
  bool PositionFrozen = false;
  // Raised by Start before it stops the old playback, taken back by the
  // engine thread; the frame reads it at idle after the stop's message.
  // Release/acquire for the same reason as Playing.
  std::atomic<bool> RestartPending{false};

  TPlayPositionLog History;
  TSamplePlayer* Sink = nullptr;
};

#endif
