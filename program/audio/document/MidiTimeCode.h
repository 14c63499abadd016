// MIDI time code from a MIDI input: quarter-frame messages assembled into time
// codes, whether the input is locked to them, and the position of the audio
// at which a chasing playback would start. One process-wide object; the
// "Sync" section names its device and the offsets audio objects take. The
// MIDI calls go through a replaceable device object so that tests can feed
// bytes to the callback.
#ifndef PROGRAM_AUDIO_DOCUMENT_MIDITIMECODE_H
#define PROGRAM_AUDIO_DOCUMENT_MIDITIMECODE_H

#include "foundation/sync/TCriticalSection.h"
#include "foundation/time/TTimer.h"

#include <windows.h>

#include <mmsystem.h>

#include <cstdint>

class TConfig;
class TSamplePattern;

struct TTimeCode {
  std::uint8_t Frames = 0;
  std::uint8_t Seconds = 0;
  std::uint8_t Minutes = 0;
  std::uint8_t Hours = 0;
  bool operator==(TTimeCode const& other) const {
    return Frames == other.Frames && Seconds == other.Seconds && Minutes == other.Minutes &&
           Hours == other.Hours;
  }
  bool operator!=(TTimeCode const& other) const { return !(*this == other); }
};

// Rate types of MIDI time code: 24, 25, 30 drop-frame and 30 frames a second.
enum ETimeCodeRate : int { kTc24 = 0, kTc25 = 1, kTc30Drop = 2, kTc30 = 3 };
int TimeCodeFps(int rateType);
std::int64_t TimeCodeToFrames(TTimeCode const& code, int rateType);
TTimeCode FramesToTimeCode(std::int64_t frames, int rateType);
void AdvanceTimeCode(TTimeCode& code, int rateType);
// Whether every field is inside the range of the rate.
bool IsTimeCodeValid(TTimeCode const& code, int rateType);

// The system's MIDI input calls; derive to stand in for a device.
class TMidiInDevice {
public:
  virtual ~TMidiInDevice();
  virtual MMRESULT Open(HMIDIIN* handle, UINT device, DWORD_PTR callback, DWORD_PTR instance,
                        DWORD flags);
  virtual MMRESULT Start(HMIDIIN handle);
  virtual MMRESULT Stop(HMIDIIN handle);
  virtual MMRESULT Reset(HMIDIIN handle);
  virtual MMRESULT Close(HMIDIIN handle);
};
// Null puts the system's calls back.
void SetMidiInDevice(TMidiInDevice* device);

class TMidiTimeCodeInput {
public:
  static TMidiTimeCodeInput& Instance();
  TMidiTimeCodeInput();
  ~TMidiTimeCodeInput();
  TMidiTimeCodeInput(TMidiTimeCodeInput const&) = delete;
  TMidiTimeCodeInput& operator=(TMidiTimeCodeInput const&) = delete;

  void Reset(bool stopDevice);
  bool Open(bool showError);
  void Start();
  void Stop();
  void Close();
  double GetFrameRate() const;
  bool IsLocked() const;
  bool IsTargetReached() const;
  long GetRemainingTime() const;
  std::int64_t ComputeChaseStart(TSamplePattern const& pattern, std::int32_t sampleOffset);
  bool GetCurrentTimeCode(TTimeCode& out) const;
  bool IsOpen() const { return Device != nullptr; }
  bool HasFailed() const { return Failed; }

  // The device's callback: MIM_DATA with its short message and time.
  static void CALLBACK Callback(HMIDIIN handle, UINT message, DWORD_PTR instance, DWORD_PTR first,
                                DWORD_PTR second);
  void OnShortMessage(DWORD message, DWORD time);

  // Read back by tests.
  bool GetLastCode(TTimeCode& out) const;
  int GetRateType() const { return RateType; }
  // The rate type the last complete code came at.
  int GetLastRateType() const { return LastRateType; }
  long GetMessageCount() const { return MessageCount; }
  long GetResetCount() const { return ResetCount; }
  void SetPaused(bool on) { Paused = on; }
  double GetTimeMs() const { return Timer.GetElapsedTime(); }

private:
  void OnQuarterFrame(int data, DWORD time);
  void CompleteCode();

  TCriticalSection Lock;
  TTimer Timer;
  bool Nt = true;
  HMIDIIN Device = nullptr;
  bool Failed = false;
  TTimeCode Assembling;
  DWORD AssemblingTime = 0;
  TTimeCode Last;
  double LastTime = 0;
  bool HaveLast = false;
  int LastRateType = -1;
  TTimeCode Expected;
  bool HaveExpected = false;
  std::int64_t OffsetFrames = 0;
  bool OffsetComputed = false;
  int RateType = -1;
  int Mismatches = 0;
  int Matches = 0;
  double TargetTime = 0;
  bool Receiving = false;
  bool Paused = false;
  unsigned Received = 0;
  long MessageCount = 0;
  long ResetCount = 0;
};

// Section "Sync": the MIDI input device of time code (kept apart for
// Windows NT and the others); its "offset" and "corr" are the audio objects'
// process-wide time-code values. Values out of range load as defaults.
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
