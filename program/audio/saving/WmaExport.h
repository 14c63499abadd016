// WMA export through the outside library System\Wmf.dll: the encoding
// options with their file, the encoder that hands the library 16-bit PCM
// blocks, and the export of a document. Without the library the export
// answers false and says nothing.
#ifndef PROGRAM_AUDIO_SAVING_WMAEXPORT_H
#define PROGRAM_AUDIO_SAVING_WMAEXPORT_H

#include "foundation/files/TFileName.h"
#include "program/audio/format/SampleFormat.h"
#include "program/audio/saving/WaveSaving.h"

#include <cstdint>
#include <vector>

class TWave;

// The format tag that marks a WMA document's stored compression format.
constexpr std::uint16_t kWmaMarkerTag = 36;

class TWmaEncodingOptions : public TWaveFileEncodingOptions {
public:
  TWmaEncodingOptions();
  TWmaEncodingOptions(TWmaEncodingOptions const& other);
  TWmaEncodingOptions& operator=(TWmaEncodingOptions const& other);
  ~TWmaEncodingOptions() override;
  // "128 kbps, 44100 Hz, " and the channel text.
  TString<char> GetDescription() const override;

  TString<unsigned short> Title;
  TString<unsigned short> Author;
  TString<unsigned short> Copyright;
  TString<unsigned short> Description;
  std::int32_t BitRate = 128000;
  std::int32_t SampleRate = 44100;
  std::int32_t Channels = 2;
  std::uint8_t Drm = 0;
};

// One row of the encoding types the options offer.
struct TWmaEncodingType {
  std::int32_t BitRate;
  std::int32_t SampleRate;
  std::int32_t Channels;
};
extern TWmaEncodingType const kWmaEncodingTypes[30];

// The process-wide defaults, the file they live in, and the flag that makes
// the exit write them.
TWmaEncodingOptions& WmaDefaults();
bool& WmaDefaultsChanged();
// Reads the options file of the type "WmfEncOptions" (group "cfg") into
// the options; anything missing, damaged or out of range keeps its value.
void LoadWmaOptions(TFileName const& file, TWmaEncodingOptions& options);
// Writes the file through the foundation's safe save.
void SaveWmaOptions(TFileName const& file, TWmaEncodingOptions const& options);

// The parameter record the library's init entry reads (in-process, so
// pointer-sized on each target).
struct TWmfParameters {
  std::int32_t SourceChannels;
  std::int32_t SourceRate;
  unsigned short const* Title;
  unsigned short const* Author;
  unsigned short const* Copyright;
  unsigned short const* Description;
  std::int32_t BitRate;
  std::int32_t SampleRate;
  std::int32_t Channels;
  std::uint8_t Drm;
};
using TWmfInit = std::uint32_t(__cdecl*)(unsigned short const* target, std::int32_t* variable,
                                         TWmfParameters const* parameters, std::int32_t* error);
using TWmfWrite = int(__cdecl*)(std::uint32_t handle, void const* pcm, std::int32_t bytes);
using TWmfEnd = int(__cdecl*)(std::uint32_t handle);

// Where the library is looked for (System\Wmf.dll in the program's folder
// unless set); setting it frees a library already loaded.
void SetWmaLibraryPath(TFileName const& path);
void FreeWmaEncoderLibrary();

class TWmaFileEncoder {
public:
  TWmaFileEncoder(TWmaEncodingOptions const& options, TFileName const& target,
                  TSamplePattern const& source);
  virtual ~TWmaFileEncoder();
  TWmaFileEncoder(TWmaFileEncoder const&) = delete;
  TWmaFileEncoder& operator=(TWmaFileEncoder const&) = delete;
  virtual bool Open();
  virtual bool Write(float const* const* channels, long frames);
  // Once; without success (or when the library refuses) the target goes.
  virtual bool End(bool success);

private:
  TWmaEncodingOptions Options;
  TFileName Target;
  TSamplePattern Source;
  bool Ended = false;
  std::uint32_t Handle = 0;
  std::vector<std::uint8_t> Pcm;
};

// Writes the document as a WMA file; false when it was not written (no
// file is left then, and the file that was there stays).
bool ExportWma(TWave& wave, TFileName const& name, TWmaEncodingOptions const& options,
               TSaveProgress progress, void* progressData);

#endif
