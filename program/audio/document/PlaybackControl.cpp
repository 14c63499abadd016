#include "program/audio/document/PlaybackControl.h"

#include "foundation/persistence/TAutoConfig.h"
#include "foundation/persistence/TConfig.h"
#include "program/audio/document/TWave.h"
#include "program/audio/files/TAudioObject.h"

#include <windows.h>

#include <mmsystem.h>

namespace {

bool g_commandThreadDeleted = false;

} // namespace

long TMidiTimeCodeInput::Resets = 0;

void TMidiTimeCodeInput::Reset() {
  ++Resets;
}

bool IsPlaybackActive() {
  return false;
}

void StopPlayback() {}

bool RequestPlaybackStop() {
  return false;
}

void RepositionPlayback(std::int64_t) {}

void ChangePlaybackSettings(void const*) {}

void CancelPlaybackRequest() {}

void DeleteCommandThread() {
  g_commandThreadDeleted = true;
}

bool IsCommandThreadDeleted() {
  return g_commandThreadDeleted;
}

TPlayerState& Player() {
  static TPlayerState state;
  return state;
}

void LoadPlayerSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("Player");
  TPlayerState& player = Player();
  player.ChannelMask = config.GetValue(3, "Channels");
  if (player.ChannelMask < 1 || player.ChannelMask > 3) {
    player.ChannelMask = 3;
  }
  player.StopIfBack = config.GetValue(false, "StopIfBack");
  player.InDev = config.GetValue(-1, "InDev");
  WAVEINCAPSA inCaps{};
  if (player.InDev != -1 && waveInGetDevCapsA(static_cast<UINT>(player.InDev), &inCaps,
                                              sizeof inCaps) != MMSYSERR_NOERROR) {
    player.InDev = -1;
  }
  player.OutDev = config.GetValue(-1, "OutDev");
  WAVEOUTCAPSA outCaps{};
  if (player.OutDev != -1 && waveOutGetDevCapsA(static_cast<UINT>(player.OutDev), &outCaps,
                                                sizeof outCaps) != MMSYSERR_NOERROR) {
    player.OutDev = -1;
  }
  player.PlayBackRes = config.GetValue(16, "PlayBackRes");
  player.SizeOutBuf = config.GetValue(0x4000, "SizeOutBuf");
  player.NumOutBuf = config.GetValue(6, "NumOutBuf");
  player.SizeInBuf = config.GetValue(0x4000, "SizeInBuf");
  player.NumInBuf = config.GetValue(6, "NumInBuf");
  player.PlayPos = config.GetValue(true, "PlayPos");
  player.CursCorr = config.GetValue(0, "CursCorr");
  player.MonoToStereo = config.GetValue(false, "MonoToStereo");
}

void SavePlayerSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("Player");
  config.SetValue(Player().ChannelMask, "Channels");
  TPlayerState const& player = Player();
  config.SetValue(player.StopIfBack, "StopIfBack");
  config.SetValue(player.InDev, "InDev");
  config.SetValue(player.OutDev, "OutDev");
  config.SetValue(player.PlayBackRes, "PlayBackRes");
  config.SetValue(player.SizeOutBuf, "SizeOutBuf");
  config.SetValue(player.NumOutBuf, "NumOutBuf");
  config.SetValue(player.SizeInBuf, "SizeInBuf");
  config.SetValue(player.NumInBuf, "NumInBuf");
  config.SetValue(player.PlayPos, "PlayPos");
  config.SetValue(player.CursCorr, "CursCorr");
  config.SetValue(player.MonoToStereo, "MonoToStereo");
}

int& TSyncSettings::InputDevice() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  bool const nt = ::GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
  return nt ? InputDeviceNt : InputDevice95;
}

TSyncSettings& SyncSettings() {
  static TSyncSettings settings;
  return settings;
}

void LoadSyncSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("Sync");
  TSyncSettings& s = SyncSettings();
  s.InputDeviceNt = config.GetValue(-1, "mtcInNt");
  s.InputDevice95 = config.GetValue(-1, "mtcIn95");
  TAudioObject::GlobalTimeCodeOffset = config.GetValue(0, "offset");
  TAudioObject::GlobalTimeCodeCorrection = config.GetValue(0, "corr");
}

void SaveSyncSettings(TConfig& config) {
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

} // namespace

TAudioObject* GetClipboardWave() {
  return GetClipboardWaveDocument();
}

void DeleteClipboardWave() {
  if (TWave* const wave = GetClipboardWaveDocument()) {
    SetClipboardWaveDocument(nullptr);
    wave->Delete();
  }
}

void PostFlushPlayback(void const* document) {
  HWND const frame = TAudioObject::GetCommandWindow();
  if (frame == nullptr)
    return;
  auto* const message = new MessFlushPlayback;
  message->Document = document;
  message->SetAutoDelete(true);
  if (!PostMessageA(frame, kMsgFrameVitalMessage, reinterpret_cast<WPARAM>(message), 0))
    delete message;
}
