// What the audio files and objects ask of the floors above them: the player
// that reads files and plays objects, the question of a headerless file's
// pattern, the decoder of compressed WAV and the builder of a peak file (it
// reads the file through a document). Each stays empty until its floor
// installs it; an empty one answers as if that floor had nothing to do
// (nothing plays, no pattern is known, nothing decodes, no peaks).
#ifndef PROGRAM_AUDIO_FORMAT_AUDIOFILEHOOKS_H
#define PROGRAM_AUDIO_FORMAT_AUDIOFILEHOOKS_H

#include "foundation/sync/TCriticalSection.h"

#include <windows.h>

#include <mmreg.h>

#include <cstdint>

class TAudioFile;
class TAudioObject;
class TFileName;
class TSamplePattern;

struct TAudioFileHooks {
  // The player lets go of the file's buffers before it closes.
  void (*ReleaseFile)(TAudioFile const* file) = nullptr;
  // The player's lock over the files it reads (null: none is taken).
  TCriticalSection const* (*PlaybackFileLock)() = nullptr;
  // Stops the playback and waits for it to end.
  void (*StopPlayback)() = nullptr;
  // Whether the object is the one playing.
  bool (*IsPlayingObject)(TAudioObject const* object) = nullptr;
  // The position the playback has reached (negative: none).
  std::int64_t (*PlayPosition)() = nullptr;
  // The position the views last polled (negative: none).
  std::int64_t (*PolledPosition)() = nullptr;
  // Starts the playing object again in its changed play mode.
  void (*RestartPlayback)(TAudioObject& object) = nullptr;
  // Asks the person for a headerless file's pattern; false on cancel.
  bool (*AskRawPattern)(TSamplePattern& pattern) = nullptr;
  // Whether an installed codec decodes the format.
  bool (*CanDecode)(WAVEFORMATEX const* format) = nullptr;
  // The decoded file of size bytes of compressed data at dataOffset; null
  // when the decoder failed (it said why when report is true).
  TAudioFile* (*Decode)(TFileName const& name, std::int64_t dataOffset, std::int64_t size,
                        WAVEFORMATEX const& format, bool report) = nullptr;
  // Writes the peak bytes of blocks blocks of the file into peaks; raises
  // on failure or cancel.
  void (*BuildPeaks)(TAudioFile& file, std::uint8_t* peaks, long blocks) = nullptr;
};
TAudioFileHooks& AudioFileHooks();

#endif
