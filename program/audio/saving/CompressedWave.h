// Compressed WAV through the system's Audio Compression Manager: the codec
// that offers a format, the system's format chooser, the encoding of a
// document into a compressed file and the decoding of a compressed WAV into
// a temporary 16-bit PCM file. The last chosen format is the "codec" setting.
#ifndef PROGRAM_AUDIO_SAVING_COMPRESSEDWAVE_H
#define PROGRAM_AUDIO_SAVING_COMPRESSEDWAVE_H

#include "foundation/files/TFileName.h"
#include "program/audio/format/SampleFormat.h"

#include <windows.h>

#include <mmreg.h>
#include <msacm.h>

#include <cstdint>

class TAudioFile;
class TConfig;
class TWave;
class TWaveFileEncodingOptions;

// What a codec search looks for and what it found.
struct TAcmContext {
  WAVEFORMATEX* Wanted = nullptr;  // a whole copy
  HACMDRIVERID DriverId = nullptr; // null: none found
  ACMFORMATTAGDETAILSA TagDetails{};
  ACMFORMATDETAILSA FormatDetails{};
  WAVEFORMATEX* Found = nullptr; // the codec's own copy
  bool FindPcm = false;
};
void InitAcmContext(TAcmContext& context, WAVEFORMATEX const* wanted, bool findPcm);
void FreeAcmContext(TAcmContext& context);

// Frees a format handed out by the functions below.
void FreeAcmFormat(WAVEFORMATEX* format);
// Tag 1, the pattern's channels and rate, 16 bits.
WAVEFORMATEX MakePcmFormat(TSamplePattern const& pattern);
// Bytes of one compressed block, and the decoder's delay in frames.
std::uint32_t CompressedBlockBytes(WAVEFORMATEX const& format);
std::uint32_t CodecDelayFrames(WAVEFORMATEX const& format);

// The type a compressed export writes: WAV for the extension "wav", else
// MP2 or MP3 for the MPEG tags (a bare stream), else WAV.
int CompressedFileType(TFileName const& name, WAVEFORMATEX const& format);

// True when an enabled codec offers exactly the wanted format (byte for
// byte), or with FindPcm a 16-bit PCM format of its channels and rate;
// *format (when given) is then replaced by the codec's copy.
bool FindAcmDriverForFormat(TAcmContext& context, WAVEFORMATEX** format);
bool IsAcmFormatSupported(TAcmContext& context);

// The system's chooser, starting at the "codec" setting; never offers PCM,
// and with a tag filter only that tag. The chosen format (free it with
// FreeAcmFormat), or null.
WAVEFORMATEX* ChooseAcmFormat(HWND owner, TSamplePattern const& pattern, bool inputOnly,
                              std::uint16_t tagFilter);

// Saves the document encoded in the options' format; false after saying why
// (when showErrors), with no file left behind.
bool SaveCompressedWave(TWave& wave, TFileName const& name, TWaveFileEncodingOptions const& options,
                        bool showErrors);

// Reads up to size bytes of compressed data; -1 at the start, -2 at the
// end (seek and close), else the bytes read or -1 on failure.
using TCompressedReader = long (*)(void* data, void* buffer, long size);
// A temporary 16-bit PCM file of the compressed data, or null (after
// saying why, when report).
TAudioFile* DecodeCompressedWave(TFileName const& name, std::int64_t dataOffset,
                                 std::int64_t dataSize, WAVEFORMATEX const& format,
                                 TCompressedReader reader, void* readerData, bool report = true);

// The "codec" setting: the last chosen format, or null. Load and save
// work on the current section ("Codec" through the auto-configuration);
// saving frees the format.
WAVEFORMATEX const* GetCodecSetting();
void SetCodecSetting(WAVEFORMATEX const* format);
void LoadCodecSettings(TConfig& config);
void SaveCodecSettings(TConfig& config);

#endif
