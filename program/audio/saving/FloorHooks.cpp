// The floors below reach the floors above only through hooks; the top floor
// installs them all before main. The audio library's link options name this
// file's anchor, so every program that links the layer has its hooks even
// when nothing else of this floor is linked.
#include "program/audio/document/DocumentHooks.h"
#include "program/audio/document/NewWave.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/document/PlaybackRequest.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/AudioFileHooks.h"
#include "program/audio/format/TAudioObject.h"
#include "program/audio/saving/CompressedWave.h"
#include "program/audio/saving/PeakFileBuilder.h"
#include "program/audio/saving/WaveSaving.h"

extern "C" void CarvossaAudioFloorHooks();

extern "C" void CarvossaAudioFloorHooks() {}

namespace {

void ReleaseFile(TAudioFile const* file) {
  TPlaybackEngine::Instance().ReleaseFile(file);
}

TCriticalSection const* PlaybackFileLock() {
  return &TPlaybackEngine::Instance().GetFileLock();
}

void StopPlayback() {
  TPlaybackEngine::Instance().StopAndWait();
}

bool IsPlaying(TAudioObject const* object) {
  return TPlaybackEngine::Instance().IsPlayingObject(object);
}

std::int64_t PlayPosition() {
  return TPlaybackEngine::Instance().GetPlayPosition();
}

std::int64_t PolledPosition() {
  return TPlaybackEngine::Instance().GetPolledPosition();
}

void RestartPlayback(TAudioObject& object) {
  TPlaybackSettings settings;
  settings.Mode = object.PlayMode;
  settings.SubMode = object.PlaySubMode;
  settings.Switch = object.PlaySwitch;
  // Only a wave adds its own range and channels to the request.
  if (auto* const wave = dynamic_cast<TWave*>(&object))
    wave->FillPlayRequest(settings);
  TPlaybackEngine::Instance().RestartWithSettings(settings);
}

bool AskRawPattern(TSamplePattern& pattern) {
  pattern = GetNewWaveSamplePattern();
  return RunNewWaveDialog(nullptr, pattern, true, true, true, false, kAnyNewWaveDepth);
}

bool CanDecode(WAVEFORMATEX const* format) {
  TAcmContext context;
  InitAcmContext(context, format, true);
  bool const decodable = IsAcmFormatSupported(context);
  FreeAcmContext(context);
  return decodable;
}

TAudioFile* Decode(TFileName const& name, std::int64_t dataOffset, std::int64_t size,
                   WAVEFORMATEX const& format, bool report) {
  return DecodeCompressedWave(name, dataOffset, size, format, nullptr, nullptr, report);
}

struct TFloorHookInstaller {
  TFloorHookInstaller() {
    TAudioFileHooks& files = AudioFileHooks();
    files.ReleaseFile = &ReleaseFile;
    files.PlaybackFileLock = &PlaybackFileLock;
    files.StopPlayback = &StopPlayback;
    files.IsPlayingObject = &IsPlaying;
    files.PlayPosition = &PlayPosition;
    files.PolledPosition = &PolledPosition;
    files.RestartPlayback = &RestartPlayback;
    files.AskRawPattern = &AskRawPattern;
    files.CanDecode = &CanDecode;
    files.Decode = &Decode;
    files.BuildPeaks = &BuildPeaks;
    WaveSaveHooks().Save = &SaveWaveDocument;
  }
} const g_floorHookInstaller;

} // namespace
