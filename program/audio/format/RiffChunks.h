// The WAV (RIFF "WAVE") files of the program, read and written chunk by chunk
// through the system's multimedia file services (mmio). The reader
// (TAudioFile::ReadRiffChunks) takes the format, frame count and data offset
// and keeps every chunk it does not interpret ("LIST", "smpl", "fact" and
// any other) in the file's chunk list with its nesting level, so that a
// rewrite writes them again; the header writer creates a new file from a
// pattern and such a list; the size patch completes it once the samples
// are written.
#ifndef PROGRAM_AUDIO_FORMAT_RIFFCHUNKS_H
#define PROGRAM_AUDIO_FORMAT_RIFFCHUNKS_H

#include "foundation/core/TDoubleList.h"
#include "foundation/files/TFileName.h"
#include "program/audio/format/SampleFormat.h"

#include <windows.h>

#include <cstdint>
#include <string>

class TFile;
struct TInstrumentInfo;

// A "LIST" deeper than this many levels below "RIFF" makes the file corrupt:
// the reader recurses once per level.
constexpr int kMaxRiffNesting = 16;

// WAVE_FORMAT_EXTENSIBLE and the record's size with its sub-format.
constexpr int kWaveFormatExtensible = 0xFFFE;
constexpr std::uint32_t kExtensibleFormatBytes = 40;

// Creates the file (never an existing good file's name: the savers write
// beside their target) and writes "RIFF", "fmt " (16 bytes for integer PCM,
// 18 for float, or the given format record whole), the chunks of the list
// with their levels ("smpl" replaced by the instrument's loops when given,
// "fact" holding the frame count), "PAD " when the "Pad" setting asks for
// it, and "data" for *size frames. *size comes back as the file's end,
// *sizeField as the offset of the data size field (the samples follow it),
// *factField (when asked) as the offset of the frame count in "fact", or 0.
// The list itself is not changed. Every failure raises through the
// system's exceptions after deleting the new file.
void BuildWaveHeaderChunks(TFileName const& name, TSamplePattern const& pattern,
                           TDoubleList const* chunks, std::int64_t* size, std::int32_t* sizeField,
                           WAVEFORMATEX const* format, TInstrumentInfo const* instrument,
                           std::int32_t* factField = nullptr);

// Completes a WAV file whose header BuildWaveHeaderChunks wrote, once its
// dataBytes of samples are written: the "RIFF" size, the data size at
// sizeField and, when factField is not 0, the frame count in "fact".
void PatchWaveSizes(TFile& file, std::int32_t sizeField, std::int32_t factField,
                    std::int64_t dataBytes, std::int64_t frames);

// The "PAD " chunk's size for a header of position bytes so far, so that the
// samples start on a multiple of 4096 × (odd bytes per sample) × (odd
// channel count); -1 when they already would.
long WavePadSize(long position, int bytesPerSample, int channels);

// Tag 1 with 8, 16, 20, 24 or 32 bits, tag 3 with 32 bits.
bool IsPlainPcmFormat(WAVEFORMATEX const* format);

// Appends a "smpl" chunk for the instrument's base note, detune and loops
// (sustain first, each when its start is not negative) to the list, in
// place of any "smpl" there.
void SmplChunkFromInstrument(TDoubleList& chunks, TInstrumentInfo const& instrument,
                             TSamplePattern const& pattern);
// The reverse, from the list's first whole "smpl"; false without one.
bool InstrumentFromSmplChunk(TDoubleList const& chunks, TInstrumentInfo& instrument);

// "fmt " for the code 0x20746D66; a non-printable byte shows as '?'.
std::string ChunkIdToString(std::uint32_t id);

// For the tests of failed saves: called before each chunk is written with
// its id; true makes that write fail as a short write would.
using TRiffWriteFault = bool (*)(char const* id);
TRiffWriteFault SetRiffWriteFault(TRiffWriteFault fault);

#endif
