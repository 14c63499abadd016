#include "program/audio/document/PlaybackControl.h"

#include "foundation/persistence/TConfig.h"
#include "program/audio/document/TWave.h"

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
}

void SavePlayerSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("Player");
  config.SetValue(Player().ChannelMask, "Channels");
  config.SetValue(Player().StopIfBack, "StopIfBack");
}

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
