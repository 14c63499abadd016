// A 16-bit PCM WAV file written by hand, for the screenshot programs: they
// want a document of known content without the test framework or the
// audio file layer's writers.
#ifndef PROGRAM_AUDIO_FORMAT_TESTS_PCMWAVEFILE_H
#define PROGRAM_AUDIO_FORMAT_TESTS_PCMWAVEFILE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace AudioTest {

// sample(frame, channel) gives each 16-bit sample; false when the file
// could not be written whole.
template <typename TSample>
bool WritePcm16Wave(std::string const& path, int channels, long frames, int rate,
                    TSample const& sample) {
  std::vector<std::int16_t> data(std::size_t(frames) * channels);
  for (long i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      data[std::size_t(i) * channels + c] = sample(i, c);
  std::uint32_t const bytes = static_cast<std::uint32_t>(data.size() * 2);
  std::FILE* const out = std::fopen(path.c_str(), "wb");
  if (out == nullptr)
    return false;
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, out); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, out); };
  std::fwrite("RIFF", 1, 4, out);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, out);
  u32(16);
  u16(1);
  u16(static_cast<std::uint16_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * channels * 2));
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  std::fwrite("data", 1, 4, out);
  u32(bytes);
  bool const whole = std::fwrite(data.data(), 2, data.size(), out) == data.size();
  return std::fclose(out) == 0 && whole;
}

} // namespace AudioTest

#endif
