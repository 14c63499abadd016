// What the audio benchmarks share: their files in the temporary folder, a
// warning hook that prints instead of asking, and a stereo 16-bit WAV file
// of seeded noise written through the audio file layer.
#ifndef BENCH_BENCHAUDIOSUPPORT_H
#define BENCH_BENCHAUDIOSUPPORT_H

#include "foundation/files/TFile.h"
#include "program/audio/format/TAudioFile.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline std::string TempPath(char const* name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

// A benchmark has nobody to answer a warning box.
inline void Silent(char const* text) {
  std::printf("warning: %s\n", text);
}

inline void MakeNoiseWave(std::string const& path, long frames) {
  TSamplePattern const pattern(kSfInt16LE, 2, true, 44100);
  std::int64_t size = 0;
  TAudioFile* file = CreateAudioFileWithHeader(TFileName(path.c_str()), -1, kTypeWave, false,
                                               pattern, nullptr, &size, nullptr);
  std::vector<std::int16_t> block(2 * 65536);
  std::uint32_t seed = 12345;
  file->DataFile->Seek(file->DataOffset, TFile::SO_Begin, true);
  for (long done = 0; done < frames;) {
    long const n = frames - done < 65536 ? frames - done : 65536;
    for (long i = 0; i < 2 * n; ++i) {
      seed = seed * 1664525u + 1013904223u;
      block[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(seed >> 16);
    }
    file->DataFile->Write(block.data(), static_cast<unsigned long>(4 * n), false);
    done += n;
  }
  file->FinishHeader(std::int64_t(frames) * 4);
  delete file;
}

#endif
