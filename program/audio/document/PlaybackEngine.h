// The least of the playback engine that the audio files need: its file lock,
// taken before the open-file list's lock whenever audio files are deleted, the
// forget-file call an audio file makes before it closes its data, the object
// it plays with its position, and the restart with new play modes.
#ifndef PROGRAM_AUDIO_DOCUMENT_PLAYBACKENGINE_H
#define PROGRAM_AUDIO_DOCUMENT_PLAYBACKENGINE_H

#include "foundation/threads/TCriticalSection.h"

#include <cstdint>

class TAudioFile;
class TAudioObject;

// The playback mode of an audio object, carried by every request: where
// playback starts (mode 0 the start word, 1 the cursor, 2 the beginning, 3
// the selection start, 4 after the selection, 5 the reference), where it ends
// (sub-mode 0 the end word, 1 the end of the audio, 2 the selection start, 3
// after the selection, 4 loop over everything, 5 loop over the selection),
// and whether the selection is skipped (switch 1). A positive end also
// limits the playable range to [0, end).
struct TPlaybackSettings {
  std::int32_t Mode = 1;
  std::int32_t SubMode = 1;
  std::int32_t Switch = 0;
  std::int64_t Reference = 0;
  std::int64_t Start = 0;
  std::int64_t End = 0;
};

// One play request: the object, its play modes and the range to play.
struct TPlaybackRequest {
  TAudioObject* Object = nullptr;
  std::int32_t Mode = 1;
  std::int32_t SubMode = 1;
  std::int32_t Switch = 0;
  std::int64_t Start = 0;
  std::int64_t Length = 0;
};

class TPlaybackEngine {
public:
  static TPlaybackEngine& Instance();

  TCriticalSection const& GetFileLock() const { return FileLock; }
  // Called without a lock, before the file's data files close.
  void ReleaseFile(TAudioFile const* file);
  bool IsPlayingObject(TAudioObject const* object) const;
  void StopAndWait();
  // A running playback of the object re-reads its ranges when they depend
  // on the selection (until the engine thread exists: counted for tests).
  void OnSelectionChanged(TAudioObject const* object, int, bool changed, bool force);
  // Plays the request's object with its new modes from where it is.
  void RestartWithSettings(TPlaybackRequest const& request);
  // The current play position; -1 while nothing plays.
  std::int64_t GetPlayPosition() const;
  // The position the views polled last (-1: none yet).
  std::int64_t GetPolledPosition() const { return PolledPosition; }

  // Until the engine thread exists: what plays and where (tests, the
  // playback front ends).
  void SetCurrent(TAudioObject const* object, std::int64_t position);
  void SetPolledPosition(std::int64_t position) { PolledPosition = position; }

  // How many forget-file calls and restarts reached the engine (tests).
  long ReleasedFiles = 0;
  long Restarts = 0;
  long SelectionChanges = 0;
  TPlaybackRequest LastRequest;

private:
  TCriticalSection FileLock;
  TCriticalSection EngineLock;
  TAudioObject const* Current = nullptr;
  std::int64_t Position = -1;
  std::int64_t PolledPosition = -1;
};

#endif
