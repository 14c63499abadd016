#include "program/audio/document/PlaybackControl.h"

#include "foundation/persistence/TConfig.h"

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

TWaveToggles& WaveToggles() {
  static TWaveToggles toggles;
  return toggles;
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
}

void SavePlayerSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("Player");
  config.SetValue(Player().ChannelMask, "Channels");
  config.SetValue(Player().StopIfBack, "StopIfBack");
}

void LoadWaveSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("Wave");
  TWaveToggles& t = WaveToggles();
  t.RestartOnLoopChg = config.GetValue(false, "RestartOnLoopChg");
  t.StopScrub = config.GetValue(false, "StopScrub");
  t.MagnetMark = config.GetValue(true, "MagnetMark");
  config.MoveDown("Snap");
  t.Snap = config.GetValue(true, "On");
  t.SnapTime = config.GetValue(false, "Time");
}

void SaveWaveSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("Wave");
  TWaveToggles const& t = WaveToggles();
  config.SetValue(t.RestartOnLoopChg, "RestartOnLoopChg");
  config.SetValue(t.StopScrub, "StopScrub");
  config.SetValue(t.MagnetMark, "MagnetMark");
  config.MoveDown("Snap");
  config.SetValue(t.Snap, "On");
  config.SetValue(t.SnapTime, "Time");
}

TAudioObject* GetClipboardWave() {
  return nullptr;
}

void DeleteClipboardWave() {}

bool ClipboardHasAudio() {
  return false;
}
