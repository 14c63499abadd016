// The save requests an audio document takes beyond the framework's own: a
// save encoded into a compressed format and a save converted to another
// pattern, with the WAVEFORMATEX copy they carry. The saving floor carries
// them out; the document only tells them apart.
#ifndef PROGRAM_AUDIO_DOCUMENT_WAVESAVEOPTIONS_H
#define PROGRAM_AUDIO_DOCUMENT_WAVESAVEOPTIONS_H

#include "framework/docview/TDocument.h"
#include "program/audio/format/SampleFormat.h"

#include <windows.h>

#include <cstddef>

// A WAVEFORMATEX is 18 bytes and cbSize more (none for PCM) on every target.
constexpr std::size_t kWaveFormatBytes = 18;
// A whole heap copy (freed with std::free), or null for null.
WAVEFORMATEX* CloneWaveFormat(WAVEFORMATEX const* format);

// The save modes of an audio document beyond the framework's own.
enum EWaveSaveMode : int { kSaveEncoded = 5, kSaveConverted = 6 };

// A save in mode 5: the compressed format to write (a whole copy).
class TWaveFileEncodingOptions : public TFileWritingOptions {
public:
  explicit TWaveFileEncodingOptions(WAVEFORMATEX const* format);
  TWaveFileEncodingOptions(TWaveFileEncodingOptions const& other);
  TWaveFileEncodingOptions& operator=(TWaveFileEncodingOptions const&) = delete;
  ~TWaveFileEncodingOptions() override;
  WAVEFORMATEX* Format = nullptr;
};

// A save in mode 6: the sample pattern to convert to.
class TWaveFileWritingOptions : public TFileWritingOptions {
public:
  explicit TWaveFileWritingOptions(TSamplePattern const& pattern) : Pattern(pattern) {}
  TSamplePattern Pattern;
};

#endif
