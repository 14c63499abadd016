// The playback chain as the rest of the program drives it: the front ends of
// the playback engine (from the UI thread they send commands to the command
// thread with a time-out of 3000 ms, so that a busy engine never freezes the
// user interface; from other threads they call the engine), the command
// thread, the player's "Player" settings, the clipboard audio document and
// the inter-thread messages of playback.
#ifndef PROGRAM_AUDIO_DOCUMENT_PLAYBACKCONTROL_H
#define PROGRAM_AUDIO_DOCUMENT_PLAYBACKCONTROL_H

#include "foundation/sync/TCriticalSection.h"
#include "foundation/sync/TVitalInterThreadMessage.h"
#include "foundation/threads/TCommandThread.h"
#include "framework/docview/TDocManager.h"
#include "program/audio/document/MidiTimeCode.h"
#include "program/audio/document/PlaybackRequest.h"
#include "program/audio/document/WaveSettings.h"

#include <cstdint>

class TConfig;
class TAudioObject;

// The commands of the command thread (WM_COMMAND ids).
enum EPlaybackCommand : int {
  kCmPlaybackStart = 1032,
  kCmPlaybackStop = 1033,
  kCmPlaybackReposition = 1034,
  kCmPlaybackRequestStop = 1035,
  kCmPlaybackChangeSettings = 1036,
  kCmPlaybackNothing = 1037,
  kCmPlaybackShutdown = 1038
};
// How long the UI thread waits for the command thread.
constexpr unsigned kPlaybackCommandTimeout = 3000;

bool IsPlaybackActive();
bool StartPlayback(TPlaybackRequest const& request);
bool StopPlayback();
// requested (when given) tells whether a running playback was asked to stop.
bool RequestPlaybackStop(bool* requested = nullptr);
bool RepositionPlayback(std::int64_t position);
// settings null: re-read the playing document with the current settings.
bool ChangePlaybackSettings(TPlaybackSettings const* settings);
bool CancelPlaybackRequest();
// Ends the command thread; later front-end calls from the UI thread answer
// false.
void DeleteCommandThread();
bool IsCommandThreadDeleted();
bool WaitForPlaybackIdle(long budgetMs, long stepMs);
void PostFramePlayCommand();
// Posts a command to the command thread (from any thread).
void PostPlaybackCommand(int command);

// The command thread of the playback ("CommandThread"): every engine
// operation that the UI thread asks for runs here. Its window is also where
// audio objects post (TAudioObject::GetCommandWindow): it handles the flush
// requests of edited documents and passes everything else to the frame.
class TMainCommandThread : public TCommandThread {
public:
  TMainCommandThread();
  ~TMainCommandThread() override;
  bool HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

protected:
  bool OnMessage(unsigned int message, std::uintptr_t wParam, std::intptr_t lParam) override;
};
TMainCommandThread* GetCommandThread();

// The application's main frame, where stop notices, stop messages and the
// time-code lock go (null: none). The frame sets it while it exists.
void SetPlaybackFrameWindow(HWND frame);
HWND GetPlaybackFrameWindow();

// The player: play-channel mask (1 left, 2 right, 3 both), whether the wave
// path has a volume control, and the lock the player thread holds while it
// opens and closes the device.
struct TPlayerState {
  int ChannelMask = 3;
  bool HasVolumeControl = true;
  bool StopIfBack = false;
  // Devices (-1 the system's mapper), buffers in bytes and counts, the
  // output resolution and the play-position options of group "Player".
  int OutDev = -1;
  int InDev = -1;
  int SizeOutBuf = 0x4000;
  int NumOutBuf = 6;
  int SizeInBuf = 0x4000;
  int NumInBuf = 6;
  int PlayBackRes = 16;
  int MaxDropOut = 20;
  bool StopOnDrop = true;
  bool PlayPos = true;
  bool MonoToStereo = false;
  int CursCorr = 0;
  int IvraPlaybackMask = 3;
  int IvraRecordMask = 3;
  // The driver interface is never loaded; its keys are kept so that a
  // settings file keeps its values.
  TString<char> IvraDriver;
  bool UseIvra = false;
  TCriticalSection Lock;
};
TPlayerState& Player();

// Values outside the ranges the playback can handle load as their defaults.
void LoadPlayerSettings(TConfig& config);
void SavePlayerSettings(TConfig& config);

// The clipboard audio document: none until the first copy.
TAudioObject* GetClipboardWave();
void DeleteClipboardWave();
// The clipboard wave exists and is not empty.
bool ClipboardHasAudio();
// The frame window's message that hands it a vital inter-thread message.
constexpr unsigned kMsgFrameVitalMessage = 0x83EA;
// The frame window's playback stop notice.
constexpr unsigned kMsgPlaybackStopNoticeToFrame = 0x8BC2;

// The main thread's part of the playback's vital messages: a stop message
// updates its object's play range, a flush request re-reads a playing
// document; both only while the document still exists. False for other
// kinds.
bool HandlePlaybackVitalMessage(TVitalInterThreadMessage* message);

// Posts kMsgFrameVitalMessage with the message listed as this process's own
// address, which the receiver takes (foundation/sync/MessageAddresses.h);
// false when it was not posted, and the message is still the caller's.
bool PostFrameVitalMessage(HWND window, TVitalInterThreadMessage* message);

// Asks the frame window (message 0x83EA) to have playback re-read the
// changed document; nothing without a frame window.
void PostFlushPlayback(void const* document);

// Vital inter-thread message kinds the application handles.
enum EPlaybackMessageKind : long {
  kMessAfterFileSaving = 0,
  kMessStopPlayback = 1,
  kMessFlushPlayback = 5
};

// Playback ended: the audio object's play range is updated on the UI thread
// when its document still exists.
class MessStopPlayback : public TVitalInterThreadMessage {
public:
  MessStopPlayback() { SetMessageCode(kMessStopPlayback); }
  TAudioObject* Object = nullptr;
  TDocumentID DocumentId;
  void const* Document = nullptr;
  std::int64_t Start = 0;
  std::int64_t Stop = -1;
  bool Restart = false;
  bool FromEnd = false;
};

// Playback must re-read a changed document.
class MessFlushPlayback : public TVitalInterThreadMessage {
public:
  MessFlushPlayback() { SetMessageCode(kMessFlushPlayback); }
  void const* Document = nullptr;
};

#endif
