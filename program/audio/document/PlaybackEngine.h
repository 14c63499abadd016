// The least of the playback engine that the audio files need: its file lock,
// taken before the open-file list's lock whenever audio files are deleted, and
// the forget-file call an audio file makes before it closes its data.
#ifndef PROGRAM_AUDIO_DOCUMENT_PLAYBACKENGINE_H
#define PROGRAM_AUDIO_DOCUMENT_PLAYBACKENGINE_H

#include "foundation/threads/TCriticalSection.h"

class TAudioFile;
class TAudioObject;

class TPlaybackEngine {
public:
  static TPlaybackEngine& Instance();

  TCriticalSection const& GetFileLock() const { return FileLock; }
  // Called without a lock, before the file's data files close.
  void ReleaseFile(TAudioFile const* file);
  bool IsPlayingObject(TAudioObject const* object) const;
  void StopAndWait();

  // How many forget-file calls reached the engine (tests).
  long ReleasedFiles = 0;

private:
  TCriticalSection FileLock;
  TAudioObject const* Current = nullptr;
};

#endif
