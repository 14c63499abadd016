// The PARIS header: its reading into an audio file or a parameter block and
// its writing; the file's plug-in entry is in FormatPlugins.h.
#ifndef PROGRAM_AUDIO_FORMAT_PARISFILE_H
#define PROGRAM_AUDIO_FORMAT_PARISFILE_H

#include "foundation/files/TFile.h"
#include "program/audio/format/TAudioFile.h"

#include <cstdint>

struct TParisInfo {
  int Channels = 0;
  std::int32_t Rate = 0;
  int Bits = 16;
  bool BigEndian = false;
  std::int64_t DataBytes = 0;
  std::int64_t Frames = 0;
};

// frames -1: from the file size (24-bit data in whole groups of ten). False
// for a header the program cannot read.
bool ParseParisHeader(std::uint8_t const* header, std::int64_t fileSize, std::int64_t frames,
                      TParisInfo& info);
void FillParisBlock(TParisInfo const& info, TFormatParameterBlock& block);
// Big-endian (" paf") when the pattern's format is.
void BuildParisHeader(std::uint8_t header[2048], TSamplePattern const& pattern);
// A bad header raises the PARIS text.
void ReadParisHeader(TAudioFile& file, TFile& in, TFormatParameterBlock* block,
                     std::int64_t frames);
// size: frames in, frames × frame size + 2048 out.
TFile* WriteParisHeader(TFileName const& name, TSamplePattern const& pattern, std::int64_t* size);

#endif
