// The header readers and writers of AIFF/AIFC and AU files. Readers work on
// an open file from its start and fill the audio file; every size in the
// file is checked against the file before it is used, and failures raise the
// program's texts.
#ifndef PROGRAM_AUDIO_FORMAT_HEADERFORMATS_H
#define PROGRAM_AUDIO_FORMAT_HEADERFORMATS_H

#include "foundation/files/TFile.h"
#include "program/audio/format/TAudioFile.h"

#include <cstdint>
#include <vector>

// The highest sample rate a header may state: a larger one is a damaged
// field, not a recording.
constexpr std::int32_t kHighestSampleRate = 1000000;

// Four characters in 32..126.
bool IsPrintableChunkId(char const* id);

void ConvertToIeeeExtended(double value, std::uint8_t bytes[10]);
double ConvertFromIeeeExtended(std::uint8_t const bytes[10]);

// Without checkSize (a header just written) the sample data may end beyond
// the file; every other chunk must lie in it.
void ReadAiffHeader(TAudioFile& file, TFile& in, bool checkSize = true);
void ReadAiffHeader(TAudioFile& file, TFileName const& name);
// size: frames in, total file bytes out. alignment 0: none.
void WriteAiffHeader(std::vector<std::uint8_t>& out, TSamplePattern const& pattern,
                     TDoubleList* chunks, std::int64_t* size, TInstrumentInfo* instrument,
                     int alignment);
// Creates the file (read/write, create always, share none) with its header.
TFile* CreateAiffFile(TFileName const& name, TSamplePattern const& pattern, TDoubleList* chunks,
                      std::int64_t* size, TInstrumentInfo* instrument, int alignment);
void RewriteAiffHeader(TAudioFile& file, std::int64_t dataBytes, TInstrumentInfo* instrument);

void ReadAuHeader(TAudioFile& file, TFile& in, bool checkSize);
void ReadAuHeader(TAudioFile& file, TFileName const& name, bool checkSize);
// size: frames in, data bytes + 32 out.
void BuildAuHeader(std::uint8_t header[32], TSamplePattern const& pattern, std::int64_t* size);
TFile* WriteAuHeader(TFileName const& name, TSamplePattern const& pattern, std::int64_t* size);
void RewriteAuDataSize(TAudioFile& file, std::int64_t dataBytes);

// Rewrites the first bytes of the open data file in place: reads the first
// 4096-aligned block, lays the bytes over it and writes it back.
void OverwriteFileStart(TFile& file, void const* bytes, long length);

// Reading helpers shared by the readers: exact reads that raise the corrupt
// file's text when the file is shorter.
void ReadExact(TFile& in, void* dest, long size);

#endif
