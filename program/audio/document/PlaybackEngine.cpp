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
  return object != nullptr && Current == object;
}

void TPlaybackEngine::StopAndWait() {
  Current = nullptr;
}
