/*
 * Turns MIDI quarter-frame messages into time codes and tells a chasing playback where and when to
 * begin. Messages pass from Callback through OnShortMessage and OnQuarterFrame, which joins eight
 * nibbles, to CompleteCode, which applies the global offset and compares the result with the code
 * before. The device callback and the readers share this state under Lock, which nested calls take
 * again, so it has to be re-entrant. The settings at the end choose the device and supply the
 * offset.
 */
#include "program/audio/document/MidiTimeCode.h"

#include "foundation/persistence/TAutoConfig.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/time/TimeToString.h"
#include "framework/base/UvelleMessageBox.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackTexts.h"
#include "program/audio/document/SamplePlayer.h"
#include "program/audio/format/TAudioObject.h"
#include "program/shell/CommandIds.h"
#include "program/shell/LocalizedTexts.h"

#include <algorithm>
#include <cstdlib>

namespace {

TMidiInDevice g_systemMidi;
TMidiInDevice* g_midi = &g_systemMidi;

// Indexed by ETimeCodeRate; drop-frame, type 2, also counts to 30, since it leaves out frame
// numbers and not frames.
int const kFps[] = {24, 25, 30, 30};

// A complete code older than this is no lock any more.
constexpr double kLockWindowMs = 500;

// Settings ranges: beyond them the values are not devices or offsets the
// time-code code can turn into time codes.
constexpr int kMaxMidiDevice = 255;
constexpr std::int32_t kMaxOffsetFrames = 24 * 3600 * 30;
constexpr std::int32_t kMaxCorrection = 1 << 30;

// GetVersionExA fails unless the size field is set first; a failed call counts as not NT.
bool IsNtSystem() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  return ::GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

} // namespace

int TimeCodeFps(int rateType) {
  return rateType >= 0 && rateType <= 3 ? kFps[rateType] : 30;
}

// Drop-frame leaves out the numbers 0 and 1 at the start of a minute, except in minutes divisible
// by ten, so ten minutes hold 17982 frames. The halved sum gives just that: 00:01:00:02 is 2 + 2 *
// 899 = 1800, the frame after 00:00:59:29, and 00:10:00:00 is 2 * (8990 + 1) = 17982.
std::int64_t TimeCodeToFrames(TTimeCode const& code, int rateType) {
  if (rateType == kTc30Drop) {
    std::int64_t const minutes = code.Minutes + 60 * std::int64_t(code.Hours);
    return code.Frames + 2 * (15 * std::int64_t(code.Seconds) + 899 * minutes + minutes / 10);
  }
  std::int64_t const fps = TimeCodeFps(rateType);
  return code.Frames +
         fps * (code.Seconds + 60 * std::int64_t(code.Minutes) + 3600 * std::int64_t(code.Hours));
}

// Negative counts become zero and hours wrap at 24. Drop-frame first adds the skipped numbers, so
// that plain division by 30 works: frame 1800 has to grow by 2 to come out as 00:01:00:02.
TTimeCode FramesToTimeCode(std::int64_t frames, int rateType) {
  if (frames < 0)
    frames = 0;
  if (rateType == kTc30Drop)
    frames += GetExtraFrames2997(static_cast<long>(frames));
  std::int64_t const fps = TimeCodeFps(rateType);
  TTimeCode code;
  code.Hours = static_cast<std::uint8_t>((frames / (fps * 3600)) % 24);
  std::int64_t rest = frames % (fps * 3600);
  code.Minutes = static_cast<std::uint8_t>(rest / (fps * 60));
  rest %= fps * 60;
  code.Seconds = static_cast<std::uint8_t>(rest / fps);
  code.Frames = static_cast<std::uint8_t>(rest % fps);
  return code;
}

void AdvanceTimeCode(TTimeCode& code, int rateType) {
  if (++code.Frames >= TimeCodeFps(rateType)) {
    code.Frames = 0;
    if (++code.Seconds >= 60) {
      code.Seconds = 0;
      if (++code.Minutes >= 60) {
        code.Minutes = 0;
        if (++code.Hours >= 24)
          code.Hours = 0;
      }
    }
  }
  // Runs after the carries, because the skip depends on the new minute: 00:00:59:29 carries to
  // 00:01:00:00 and becomes 00:01:00:02, while 00:09:59:29 goes to 00:10:00:00 and stays there.
  if (rateType == kTc30Drop && code.Frames == 0 && code.Seconds == 0 && code.Minutes % 10 != 0)
    code.Frames = 2;
}

bool IsTimeCodeValid(TTimeCode const& code, int rateType) {
  return code.Frames < TimeCodeFps(rateType) && code.Seconds < 60 && code.Minutes < 60 &&
         code.Hours < 24;
}

TMidiInDevice::~TMidiInDevice() = default;

MMRESULT TMidiInDevice::Open(HMIDIIN* handle, UINT device, DWORD_PTR callback, DWORD_PTR instance,
                             DWORD flags) {
  return midiInOpen(handle, device, callback, instance, flags);
}

MMRESULT TMidiInDevice::Start(HMIDIIN handle) {
  return midiInStart(handle);
}

MMRESULT TMidiInDevice::Stop(HMIDIIN handle) {
  return midiInStop(handle);
}

MMRESULT TMidiInDevice::Reset(HMIDIIN handle) {
  return midiInReset(handle);
}

MMRESULT TMidiInDevice::Close(HMIDIIN handle) {
  return midiInClose(handle);
}

void SetMidiInDevice(TMidiInDevice* device) {
  g_midi = device != nullptr ? device : &g_systemMidi;
}

TMidiTimeCodeInput& TMidiTimeCodeInput::Instance() {
  static TMidiTimeCodeInput input;
  return input;
}

// Timer is declared before Nt and so is built first; its clock is therefore picked by calling
// IsNtSystem and not by reading Nt.
TMidiTimeCodeInput::TMidiTimeCodeInput()
    : Timer(TTimer::kMilliseconds, true,
            IsNtSystem() ? TTimer::kPerformanceCounter : TTimer::kMultimediaTimer),
      Nt(IsNtSystem()) {
  Reset(false);
}

TMidiTimeCodeInput::~TMidiTimeCodeInput() {
  Close();
}

// Forgets the codes, the rate, the cached offset and the target, and lifts a pause; Device and
// Failed stay.
void TMidiTimeCodeInput::Reset(bool stopDevice) {
  {
    TAutoCriticalSection const lock(Lock);
    Assembling = TTimeCode();
    AssemblingTime = 0;
    Last = TTimeCode();
    LastTime = 0;
    HaveLast = false;
    LastRateType = -1;
    Expected = TTimeCode();
    HaveExpected = false;
    OffsetFrames = 0;
    OffsetComputed = false;
    RateType = -1;
    Mismatches = 0;
    Matches = 0;
    TargetTime = 0;
    Receiving = false;
    Paused = false;
    Received = 0;
    MessageCount = 0;
    ++ResetCount;
  }
  if (stopDevice && Device != nullptr) {
    Stop();
    Start();
  }
}

// A device that is already open is kept and started again, so a changed device setting takes
// effect after a Close. The message box waits until Lock is free.
bool TMidiTimeCodeInput::Open(bool showError) {
  bool ok = true;
  {
    TAutoCriticalSection const lock(Lock);
    Reset(false);
    if (Device == nullptr) {
      HMIDIIN handle = nullptr;
      int const device = SyncSettings().InputDevice();
      if (g_midi->Open(&handle, static_cast<UINT>(device),
                       reinterpret_cast<DWORD_PTR>(&TMidiTimeCodeInput::Callback),
                       reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        Failed = true;
        ok = false;
      } else {
        Device = handle;
        Failed = false;
      }
    }
  }
  if (ok)
    Start();
  else if (showError)
    UvelleMessageBox(nullptr, ProgramText(kTextMidiInputCannotOpen), nullptr,
                     MB_OK | MB_ICONEXCLAMATION);
  return ok;
}

void TMidiTimeCodeInput::Start() {
  TAutoCriticalSection const lock(Lock);
  if (Device == nullptr)
    return;
  LastTime = 0;
  AssemblingTime = 0;
  MessageCount = 0;
  Timer.Resume();
  g_midi->Start(Device);
}

void TMidiTimeCodeInput::Stop() {
  if (Device != nullptr)
    g_midi->Stop(Device);
}

// Device becomes null at the end, which makes a second Close return at once and IsLocked answer
// false.
void TMidiTimeCodeInput::Close() {
  HMIDIIN const device = Device;
  if (device == nullptr)
    return;
  g_midi->Stop(device);
  g_midi->Reset(device);
  g_midi->Close(device);
  Device = nullptr;
}

double TMidiTimeCodeInput::GetFrameRate() const {
  TAutoCriticalSection const lock(Lock);
  return RateType < 0 ? -1.0 : static_cast<double>(kFps[RateType]);
}

bool TMidiTimeCodeInput::IsLocked() const {
  TAutoCriticalSection const lock(Lock);
  // A code takes eight quarter frames, thus two frames: at 25 frames a second one is due every 80
  // ms, and the window spans about six of them.
  return Device != nullptr && HaveLast && Timer.GetElapsedTime() - LastTime <= kLockWindowMs;
}

bool TMidiTimeCodeInput::IsTargetReached() const {
  // TargetTime is zero after a Reset, so before a ComputeChaseStart this answers true.
  return Timer.GetElapsedTime() >= TargetTime;
}

// Whole milliseconds, cut off: with 0.6 ms left it answers 0 while IsTargetReached is still false.
long TMidiTimeCodeInput::GetRemainingTime() const {
  double const left = TargetTime - Timer.GetElapsedTime();
  return left > 0 ? static_cast<long>(left) : 0;
}

// Output is heard after a latency, so the position is taken that much ahead of the last code, and
// TargetTime marks when it falls due. With 44100 Hz, 4-byte frames and six buffers of 16384 bytes
// the latency is 24576 frames; 200 more give a lead of 561 ms. The code 00:00:10:00 then yields
// 441000 + 24740 = 465740, plus sampleOffset.
std::int64_t TMidiTimeCodeInput::ComputeChaseStart(TSamplePattern const& pattern,
                                                   std::int32_t sampleOffset) {
  TAutoCriticalSection const lock(Lock);
  std::int64_t const rate = pattern.SampleRate > 0 ? pattern.SampleRate : 1;
  TPlayerState const& player = Player();
  int const frameBytes = std::max(1, pattern.GetFrameSize());
  std::int64_t const latency =
      IsOutputDriverInUse()
          ? GetOutputLatencyFrames()
          : static_cast<std::int64_t>(player.SizeOutBuf) * player.NumOutBuf / frameBytes;
  std::int64_t const lead = (latency + 200) * 1000 / rate;
  int const fps = TimeCodeFps(RateType);
  std::int64_t position =
      rate * (Last.Seconds + 60 * std::int64_t(Last.Minutes) + 3600 * std::int64_t(Last.Hours)) +
      rate * Last.Frames / fps + rate * lead / 1000 + sampleOffset;
  TargetTime = static_cast<double>(lead) + LastTime;
  return std::max<std::int64_t>(0, position);
}

// Within the lock window the last code is carried on by the time gone since: 130 ms at 25 frames a
// second make 3.25, so 3 steps. After the window it is given as it stood.
bool TMidiTimeCodeInput::GetCurrentTimeCode(TTimeCode& out) const {
  TAutoCriticalSection const lock(Lock);
  if (!HaveLast)
    return false;
  out = Last;
  if (Device != nullptr && Timer.GetElapsedTime() - LastTime <= kLockWindowMs && RateType >= 0) {
    double const fps = kFps[RateType];
    auto frames = static_cast<long>((Timer.GetElapsedTime() - LastTime) * fps / 1000.0);
    while (frames-- > 0)
      AdvanceTimeCode(out, RateType);
  }
  return true;
}

bool TMidiTimeCodeInput::GetLastCode(TTimeCode& out) const {
  TAutoCriticalSection const lock(Lock);
  out = Last;
  return HaveLast;
}

void CALLBACK TMidiTimeCodeInput::Callback(HMIDIIN, UINT message, DWORD_PTR instance,
                                           DWORD_PTR first, DWORD_PTR second) {
  if (message != MIM_DATA || instance == 0)
    return;
  reinterpret_cast<TMidiTimeCodeInput*>(instance)->OnShortMessage(static_cast<DWORD>(first),
                                                                  static_cast<DWORD>(second));
}

// A quarter frame has status byte 0xF1 and its data in the next byte: 0x23F1 gives 0x23, piece 2
// with nibble 3, the low half of the seconds.
void TMidiTimeCodeInput::OnShortMessage(DWORD message, DWORD time) {
  if (Paused || (message & 0xFF) != 0xF1)
    return;
  TAutoCriticalSection const lock(Lock);
  OnQuarterFrame(static_cast<int>((message >> 8) & 0x7F), time);
  ++MessageCount;
}

void TMidiTimeCodeInput::OnQuarterFrame(int data, DWORD time) {
  int const piece = (data >> 4) & 7;
  // Piece 0 starts a new code and clears the bits gathered so far. In a stream running backwards
  // piece 7 follows piece 0 with just 0x81 set, so no code is completed.
  if (piece == 0) {
    Received = 0;
    Receiving = true;
    AssemblingTime = time;
  }
  Received |= 1u << piece;
  if (!Receiving)
    return;
  std::uint8_t* const fields[] = {&Assembling.Frames, &Assembling.Seconds, &Assembling.Minutes,
                                  &Assembling.Hours};
  std::uint8_t& field = *fields[piece / 2];
  if (piece % 2 == 0)
    field = static_cast<std::uint8_t>((field & 0xF0) | (data & 0x0F));
  else
    field = static_cast<std::uint8_t>((field & 0x0F) | ((data & 0x0F) << 4));
  if (piece == 7) {
    // The last nibble carries the rate beside the hour's top bit: 0x73 gives type 1, 25 frames a
    // second, and puts 3 in the high half of Hours. With a low half of 1 that is 0x31, which
    // CompleteCode masks to 17.
    RateType = (data >> 1) & 3;
    if (Received == 0xFF)
      CompleteCode();
  }
}

// Called with Lock held. A code that is invalid, or negative after the offset, leaves Last and its
// time unchanged, so a run of such codes lets the lock expire.
void TMidiTimeCodeInput::CompleteCode() {
  TTimeCode code = Assembling;
  code.Frames &= 0x1F;
  code.Seconds &= 0x3F;
  code.Minutes &= 0x3F;
  code.Hours &= 0x1F;
  Received = 0;
  // A code outside its rate's ranges comes from a damaged stream: it would
  // turn into a position beyond the day, so it goes like a negative one.
  if (!IsTimeCodeValid(code, RateType))
    return;
  std::int32_t const offset = TAudioObject::GlobalTimeCodeOffset;
  if (offset != 0) {
    // The offset counts frames at 30 a second and is carried over by its clock fields: 915 is
    // 00:00:30:15, which at 25 frames a second makes 765. The result is kept until the next Reset.
    if (!OffsetComputed) {
      std::int64_t const magnitude =
          TimeCodeToFrames(FramesToTimeCode(std::abs(std::int64_t(offset)), kTc30), RateType);
      OffsetFrames = offset < 0 ? -magnitude : magnitude;
      OffsetComputed = true;
    }
    std::int64_t const frames = TimeCodeToFrames(code, RateType) - OffsetFrames;
    if (frames < 0)
      return;
    code = FramesToTimeCode(frames, RateType);
  }
  Last = code;
  LastRateType = RateType;
  LastTime = Timer.GetElapsedTime();
  HaveLast = true;
  // Eight quarter frames span two frames, so a code should lie two steps after the one before,
  // which Expected holds. One odd code is tolerated; a second in a row resets the state, Last
  // included.
  if (HaveExpected) {
    TTimeCode next = Expected;
    AdvanceTimeCode(next, RateType);
    AdvanceTimeCode(next, RateType);
    if (next != code) {
      if (++Mismatches >= 2) {
        Reset(false);
        return;
      }
    } else {
      // A mismatch does not clear Matches, so it passes 2 once between resets and the frame gets
      // one message. Posting keeps the callback from waiting for the frame.
      if (++Matches == 2)
        if (HWND const frame = GetPlaybackFrameWindow())
          PostMessageA(frame, WM_COMMAND, kCmTimeCodeLocked, 0);
      Mismatches = 0;
    }
  }
  Expected = code;
  HaveExpected = true;
}

int& TSyncSettings::InputDevice() {
  return IsNtSystem() ? InputDeviceNt : InputDevice95;
}

TSyncSettings& SyncSettings() {
  static TSyncSettings settings;
  return settings;
}

namespace {

int InRange(int value, int low, int high, int fallback) {
  return value >= low && value <= high ? value : fallback;
}

} // namespace

void LoadSyncSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("Sync");
  TSyncSettings& s = SyncSettings();
  s.InputDeviceNt = InRange(config.GetValue(-1, "mtcInNt"), -1, kMaxMidiDevice, -1);
  s.InputDevice95 = InRange(config.GetValue(-1, "mtcIn95"), -1, kMaxMidiDevice, -1);
  TAudioObject::GlobalTimeCodeOffset =
      InRange(config.GetValue(0, "offset"), -kMaxOffsetFrames, kMaxOffsetFrames, 0);
  TAudioObject::GlobalTimeCodeCorrection =
      InRange(config.GetValue(0, "corr"), -kMaxCorrection, kMaxCorrection, 0);
}

void SaveSyncSettings(TConfig& config) {
  // Open keeps a device that is already open, so closing here makes the next Open use the device
  // in the settings.
  TMidiTimeCodeInput::Instance().Close();
  RestoreConfigLevel const keep(config);
  config.MoveDown("Sync");
  TSyncSettings const& s = SyncSettings();
  config.SetValue(s.InputDeviceNt, "mtcInNt");
  config.SetValue(s.InputDevice95, "mtcIn95");
  config.SetValue(static_cast<int>(TAudioObject::GlobalTimeCodeOffset), "offset");
  config.SetValue(static_cast<int>(TAudioObject::GlobalTimeCodeCorrection), "corr");
}

namespace {

void LoadSyncEntry(TConfig& config, void*) {
  LoadSyncSettings(config);
}

void SaveSyncEntry(TConfig& config, int, void*) {
  SaveSyncSettings(config);
}

// The application runs every registration with its preferences.
TAutoConfig const g_syncEntry("Sync", LoadSyncEntry, SaveSyncEntry, 0, nullptr);

// Built before the program's main entry, like the playback engine.
[[maybe_unused]] TMidiTimeCodeInput& g_timeCodeInput = TMidiTimeCodeInput::Instance();

} // namespace
