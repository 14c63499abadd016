/*
 * Gives the wave tests generated documents, a view that logs its messages, and samples in a form
 * they can compare. OpenWave writes a file from a sample function, opens it and notes the document
 * in Waves, which TearDown deletes. Samples are handled as integers at 24-bit scale throughout, so
 * generated values and those read back match directly.
 */
#include "program/audio/document/tests/WaveTestSupport.h"

#include "program/audio/format/TAudioFile.h"

#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/SampleCollector.h"

#include <cmath>
#include <fstream>
#include <ostream>

namespace AudioTest {

std::ostream& operator<<(std::ostream& out, TViewMessage const& message) {
  return out << "{" << message.Id << ", " << message.A << ", " << message.B << "}";
}

TRecordingView::TRecordingView(TDocument& document)
    : TView(TStaticString("Recording"), document, nullptr) {}

int TRecordingView::OnViewMessage(int message, long a, long b) {
  Log.push_back({message, a, b});
  return 1;
}

void TWaveTest::TearDown() {
  // The order matters: documents and the clipboard wave must let go of their files before the
  // released ones can be closed, and the base teardown comes last.
  for (TWave* wave : Waves)
    wave->Delete();
  Waves.clear();
  // A cut or copy leaves the clipboard wave holding the test's files open,
  // in a folder that the next test empties and lists.
  DeleteClipboardWave();
  CloseReleasedAudioFiles();
  TAudioFilesTest::TearDown();
}

TWave* TWaveTest::OpenWave(char const* name, int channels, long frames,
                           TSampleFunction const& sample, std::uint32_t code, int rate) {
  std::string const path = Path(name);
  EXPECT_TRUE(
      MakeAudioFile(path, kTypeWave, TSamplePattern(code, channels, true, rate), frames, sample));
  TAudioFile* const file =
      FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr);
  EXPECT_NE(file, nullptr);
  if (file == nullptr)
    return nullptr;
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
  Waves.push_back(wave);
  return wave;
}

TFrames Read24(TWave& wave) {
  TFrames out(std::size_t(wave.GetChannelCount()));
  // An empty wave still yields one empty vector per channel.
  if (wave.GetLength() == 0)
    return out;
  TSampleCollector collector(wave, wave.GetChannelMask(), kSfFloat32LE);
  collector.AddRange(0, wave.GetLength());
  // Blocks of 4096 frames are read until none are left; two buffers limit this to stereo.
  std::vector<float> a(4096), b(4096);
  float* blocks[] = {a.data(), b.data()};
  for (long got; (got = collector.ReadOrThrow(blocks, 4096)) > 0;)
    for (std::size_t c = 0; c < out.size(); ++c)
      for (long i = 0; i < got; ++i)
        out[c].push_back(static_cast<std::int32_t>(std::lround(blocks[c][i] * 8388608.0)));
  return out;
}

std::int32_t Noise16(long frame, int channel) {
  // The remainder less 32768 stays in 16-bit range: frame 1 of channel 0 gives 7919 - 32768 =
  // -24849, then times 256.
  return ((frame * 7919 + channel * 104729) % 65536 - 32768) * 256;
}

std::int32_t Noise24(long frame, int channel) {
  return static_cast<std::int32_t>((frame * 7919L + channel * 104729L) % 16777216L - 8388608L);
}

// A count of -1 means up to the end of the first channel, so the others must be at least as long.
// Samples are interleaved and moved to the top 24 of 32 bits, through unsigned because they may be
// negative: -1 is stored as -256.
void WriteS32(std::string const& path, TFrames const& frames, std::size_t first,
              std::size_t count) {
  std::vector<std::int32_t> out;
  std::size_t const end = count == std::size_t(-1) ? frames[0].size() : first + count;
  for (std::size_t i = first; i < end; ++i)
    for (auto const& channel : frames)
      out.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(channel[i]) << 8));
  std::ofstream file(path.c_str(), std::ios::binary);
  file.write(reinterpret_cast<char const*>(out.data()),
             std::streamsize(out.size() * sizeof(std::int32_t)));
}

} // namespace AudioTest
