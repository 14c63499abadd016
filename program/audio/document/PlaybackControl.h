// The least of the playback chain that the application shell drives: the
// front ends of the playback engine (from the UI thread they would go through
// the command thread), the player's channel mask and volume control with its
// lock, the "Player" settings, the clipboard audio document and
// the inter-thread messages of playback. No device is driven yet: playback is
// never active, and each front end keeps the state its callers read.
#ifndef PROGRAM_AUDIO_DOCUMENT_PLAYBACKCONTROL_H
#define PROGRAM_AUDIO_DOCUMENT_PLAYBACKCONTROL_H

#include "foundation/threads/TCriticalSection.h"
#include "foundation/threads/TVitalInterThreadMessage.h"
#include "program/audio/document/WaveSettings.h"

#include <cstdint>

class TConfig;
class TAudioObject;

bool IsPlaybackActive();
void StopPlayback();
// True when a running playback was stopped.
bool RequestPlaybackStop();
void RepositionPlayback(std::int64_t position);
// settings null: re-read the playing document with the current settings.
void ChangePlaybackSettings(void const* settings);
void CancelPlaybackRequest();
// Ends the command thread; later front-end calls do nothing.
void DeleteCommandThread();
bool IsCommandThreadDeleted();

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
  bool PlayPos = true;
  bool MonoToStereo = false;
  int CursCorr = 0;
  TCriticalSection Lock;
};
TPlayerState& Player();

void LoadPlayerSettings(TConfig& config);
void SavePlayerSettings(TConfig& config);

// The clipboard audio document: none until the first copy.
TAudioObject* GetClipboardWave();
void DeleteClipboardWave();
// The clipboard wave exists and is not empty.
bool ClipboardHasAudio();
// The frame window's message that hands it a vital inter-thread message.
constexpr unsigned kMsgFrameVitalMessage = 0x83EA;

// Asks the frame window (message 0x83EA) to have playback re-read the
// changed document; nothing without a frame window.
void PostFlushPlayback(void const* document);

// Vital inter-thread message kinds the application handles.
enum EPlaybackMessageKind : long {
  kMessAfterFileSaving = 0,
  kMessStopPlayback = 1,
  kMessFlushPlayback = 5
};

// Playback ended: the audio object's play range is updated on the UI thread.
class MessStopPlayback : public TVitalInterThreadMessage {
public:
  MessStopPlayback() { SetMessageCode(kMessStopPlayback); }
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

// Resets the MIDI time-code input (no input is open yet).
struct TMidiTimeCodeInput {
  static void Reset();
  static long Resets;
};

// Section "Sync": the MIDI input device of time code (kept apart for
// Windows NT and the others); its "offset" and "corr" are the audio objects'
// process-wide time-code values.
struct TSyncSettings {
  int InputDeviceNt = -1;
  int InputDevice95 = -1;
  // The device of the running system's line.
  int& InputDevice();
};
TSyncSettings& SyncSettings();
void LoadSyncSettings(TConfig& config);
void SaveSyncSettings(TConfig& config);

#endif
