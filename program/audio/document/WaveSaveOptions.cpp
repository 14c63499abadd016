/*
 * Gives each encoding request its own heap copy of a wave format, made on construction or copying
 * and freed with the request.
 */
#include "program/audio/document/WaveSaveOptions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

WAVEFORMATEX* CloneWaveFormat(WAVEFORMATEX const* format) {
  if (format == nullptr)
    return nullptr;
  // Extra bytes follow the 18: a cbSize of 12 makes 30. For PCM, cbSize is neither counted nor
  // kept.
  std::size_t const size =
      kWaveFormatBytes + (format->wFormatTag == WAVE_FORMAT_PCM ? 0 : format->cbSize);
  auto* copy =
      static_cast<WAVEFORMATEX*>(std::calloc(1, std::max<std::size_t>(size, sizeof(WAVEFORMATEX))));
  if (copy != nullptr)
    std::memcpy(copy, format, size);
  if (copy != nullptr && format->wFormatTag == WAVE_FORMAT_PCM)
    copy->cbSize = 0;
  return copy;
}

TWaveFileEncodingOptions::TWaveFileEncodingOptions(WAVEFORMATEX const* format) {
  Format = CloneWaveFormat(format);
}

// Copies deeply, since both destructors free their Format.
TWaveFileEncodingOptions::TWaveFileEncodingOptions(TWaveFileEncodingOptions const& other)
    : TFileWritingOptions(other), Format(CloneWaveFormat(other.Format)) {}

TWaveFileEncodingOptions::~TWaveFileEncodingOptions() {
  std::free(Format);
}
