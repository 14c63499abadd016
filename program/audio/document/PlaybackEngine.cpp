#include "program/audio/document/PlaybackEngine.h"

#include <windows.h>

namespace {
struct TLock {
  explicit TLock(TCriticalSection const& section) : Section(section) { Section.Enter(); }
  ~TLock() { Section.Leave(); }
  TLock(TLock const&) = delete;
  TLock& operator=(TLock const&) = delete;
  TCriticalSection const& Section;
};
} // namespace

TPlaybackEngine& TPlaybackEngine::Instance() {
  static TPlaybackEngine engine;
  return engine;
}

void TPlaybackEngine::ReleaseFile(TAudioFile const*) {
  InterlockedIncrement(&ReleasedFiles);
}

bool TPlaybackEngine::IsPlayingObject(TAudioObject const* object) const {
  TLock lock(EngineLock);
  return object != nullptr && Current == object;
}

void TPlaybackEngine::StopAndWait() {
  TLock lock(EngineLock);
  Current = nullptr;
  Position = -1;
  PolledPosition = -1;
}

void TPlaybackEngine::OnSelectionChanged(TAudioObject const*, int, bool, bool) {
  InterlockedIncrement(&SelectionChanges);
}

void TPlaybackEngine::RestartWithSettings(TPlaybackRequest const& request) {
  TLock lock(EngineLock);
  LastRequest = request;
  ++Restarts;
}

std::int64_t TPlaybackEngine::GetPlayPosition() const {
  TLock lock(EngineLock);
  return Current != nullptr ? Position : -1;
}

void TPlaybackEngine::SetCurrent(TAudioObject const* object, std::int64_t position) {
  TLock lock(EngineLock);
  Current = object;
  Position = object != nullptr ? position : -1;
}
