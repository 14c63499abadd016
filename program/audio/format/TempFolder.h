// Temporary folders of the audio layer: the system's temporary path, and
// whether a folder is good for temporary audio data.
#ifndef PROGRAM_AUDIO_FORMAT_TEMPFOLDER_H
#define PROGRAM_AUDIO_FORMAT_TEMPFOLDER_H

#include "foundation/files/TFileName.h"

#include <cstdint>

// The system's temporary path, else the system directory; also stored in
// name when given.
TFileName GetTempDirectory(TFileName* name = nullptr);
// Where GetTempDirectory asks for the temporary path (GetTempPathA's form);
// tests put a failing one here.
extern unsigned long (*TempPathQuery)(unsigned long size, char* buffer);

// Writable and on a fast physical drive.
bool IsFastWritableDrive(TFileName const& path);

// The value at x of a fade shape: 0 the base, 2 a sine S, 3 base^x - 1,
// 4 base^(1 - x) - 1, any other type x; inverted 1 - value; within [0, 1].
double ComputeCurveValue(double x, double base, int type, bool invert);

// The header of a chunk found in a header image.
struct TChunkImageHeader {
  TChunkImageHeader() : Id(-1), Size(-1), Third(-1), Offset(0), Depth(0) {}
  TChunkImageHeader(std::int32_t id, std::int32_t size, std::int32_t third, std::int32_t depth)
      : Id(id), Size(size), Third(third), Offset(0), Depth(depth) {}
  std::int32_t Id;
  std::int32_t Size;
  std::int32_t Third;
  std::int32_t Offset;
  std::int32_t Depth;
};

#endif
