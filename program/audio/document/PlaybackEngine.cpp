#include "program/audio/document/PlaybackEngine.h"

#include <windows.h>

TPlaybackEngine& TPlaybackEngine::Instance() {
  static TPlaybackEngine engine;
  return engine;
}

void TPlaybackEngine::ReleaseFile(TAudioFile const*) {
  InterlockedIncrement(&ReleasedFiles);
}

bool TPlaybackEngine::IsPlayingObject(TAudioObject const* object) const {
  TAutoCriticalSection lock(EngineLock);
  return object != nullptr && Current == object;
}

void TPlaybackEngine::StopAndWait() {
  TAutoCriticalSection lock(EngineLock);
  Current = nullptr;
  Position = -1;
  PolledPosition = -1;
}

void TPlaybackEngine::OnSelectionChanged(TAudioObject const*, int, bool, bool) {
  InterlockedIncrement(&SelectionChanges);
}

void TPlaybackEngine::RestartWithSettings(TPlaybackRequest const& request) {
  TAutoCriticalSection lock(EngineLock);
  LastRequest = request;
  ++Restarts;
}

std::int64_t TPlaybackEngine::GetPlayPosition() const {
  TAutoCriticalSection lock(EngineLock);
  return Current != nullptr ? Position : -1;
}

void TPlaybackEngine::SetCurrent(TAudioObject const* object, std::int64_t position) {
  TAutoCriticalSection lock(EngineLock);
  Current = object;
  Position = object != nullptr ? position : -1;
}
