/*
 * Tests saving waves through the system's audio codecs and opening compressed files as decoded
 * documents. The fixture writes a PCM tone, opens it as a document, and reads samples back through
 * a collector so that original and decoded audio can be compared. Formats come from the codec
 * manager at run time, so the IMA ADPCM tests need such a codec installed. Documents opened by the
 * helpers are kept in Waves and deleted when the test ends.
 */
#include "program/audio/files/CompressedWave.h"

#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/TWave.h"
#include "program/audio/files/AudioFileTexts.h"
#include "program/audio/files/TAudioFile.h"
#include "program/audio/files/WaveSaving.h"
#include "program/audio/files/tests/AudioFixtures.h"
#include "program/audio/files/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

using namespace AudioTest;

constexpr long kFrames = 30000;

// A 440 Hz sine at half of 24-bit full scale, about 16384 once reduced to 16 bits. The second
// channel runs one radian ahead, so swapped or merged channels would show up in a comparison.
std::int32_t Tone(long frame, int channel) {
  double const phase = 2.0 * 3.14159265358979 * 440.0 * double(frame) / 44100.0;
  return static_cast<std::int32_t>(std::sin(phase + channel) * 0.5 * 8388607.0);
}

// IMA ADPCM as Wine's codec offers it for the pattern.
std::vector<std::uint8_t> ImaFormat(int channels, int rate) {
  // Only the format tag is fixed and the codec fills in the rest, such as block size and byte
  // rate. The buffer has room for the largest format the system reports, because codec-specific
  // fields follow the WAVEFORMATEX. An empty result means that no codec made a suggestion.
  WAVEFORMATEX pcm = MakePcmFormat(TSamplePattern(kSfInt16LE, channels, true, rate));
  DWORD size = 0;
  acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, &size);
  std::vector<std::uint8_t> out(std::max<DWORD>(size, 64), 0);
  auto* ima = reinterpret_cast<WAVEFORMATEX*>(out.data());
  ima->wFormatTag = WAVE_FORMAT_IMA_ADPCM;
  if (acmFormatSuggest(nullptr, &pcm, ima, static_cast<DWORD>(out.size()),
                       ACM_FORMATSUGGESTF_WFORMATTAG) != 0)
    out.clear();
  return out;
}

class CompressedWave : public TAudioFilesTest {
protected:
  // The documents go before the base class cleans up, and the question callback is reset so that
  // it does not carry over into the next test.
  void TearDown() override {
    for (TWave* wave : Waves)
      wave->Delete();
    Waves.clear();
    SetSaveQuestion(nullptr);
    TAudioFilesTest::TearDown();
  }
  TWave* OpenTone(char const* name, int channels) {
    std::string const path = Path(name);
    EXPECT_TRUE(MakeAudioFile(path, kTypeWave, TSamplePattern(kSfInt16LE, channels, true, 44100),
                              kFrames, &Tone));
    TAudioFile* const file =
        FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr);
    // The document gets an empty name, unlike in OpenDecoded, where it bears the name of the file
    // it was read from.
    TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
    Waves.push_back(wave);
    return wave;
  }
  // A document over a compressed file, under that file's name.
  TWave* OpenDecoded(std::string const& path) {
    TAudioFile* const file =
        FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr);
    if (file == nullptr)
      return nullptr;
    TWave* const wave = OpenWaveDocument(file, Name(path), true, nullptr);
    Waves.push_back(wave);
    return wave;
  }
  // Returns one list per channel, with floats brought to 16-bit scale: 0.5 becomes 16384. Only two
  // block buffers exist, so the wave may have at most two channels.
  static std::vector<std::vector<int>> Samples(TWave& wave) {
    TSampleCollector collector(wave, 3, kSfFloat32LE);
    int const channels = collector.GetChannelCount();
    collector.AddRange(0, wave.GetLength());
    std::vector<std::vector<int>> out(static_cast<std::size_t>(channels));
    std::vector<float> a(1000), b(1000);
    float* blocks[] = {a.data(), b.data()};
    for (long got; (got = collector.GetSamples(blocks, 1000)) > 0;)
      for (int c = 0; c < channels; ++c)
        for (long i = 0; i < got; ++i)
          out[std::size_t(c)].push_back(static_cast<int>(std::lround(blocks[c][i] * 32768.0f)));
    return out;
  }
  std::vector<TWave*> Waves;
};

// Exports a stereo tone with an explicit encoding, checks the format tag in the file, then opens
// it again and compares length and samples with the source.
TEST_F(CompressedWave, ImaAdpcmExportsAndOpensAgainThroughTheSystemCodec) {
  TWave* const wave = OpenTone("tone.wav", 2);
  std::vector<std::uint8_t> const ima = ImaFormat(2, 44100);
  ASSERT_FALSE(ima.empty()) << "Wine's IMA ADPCM codec";
  auto const* format = reinterpret_cast<WAVEFORMATEX const*>(ima.data());
  TWaveFileEncodingOptions const options(format);
  bool update = true;
  ASSERT_TRUE(wave->OnSave(TAudioFileFormat(kTypeWave), Name(Path("ima.wav")),
                           TDocument::ESaveMode(kSaveEncoded), &update, 0, &options, true, false))
      << (Warnings.empty() ? "" : Warnings.front());
  EXPECT_FALSE(update);
  Bytes const bytes = ReadBytes(Path("ima.wav"));
  ASSERT_GT(bytes.size(), 60u);
  // The format tag sits at byte 20, after the 12-byte RIFF header and the 8-byte header of the fmt
  // chunk, low byte first.
  EXPECT_EQ(bytes[20] | bytes[21] << 8, WAVE_FORMAT_IMA_ADPCM);
  // Opened, the file decodes into 16-bit PCM close to the tone.
  TWave* const decoded = OpenDecoded(Path("ima.wav"));
  ASSERT_NE(decoded, nullptr) << (Warnings.empty() ? "" : Warnings.front());
  ASSERT_NE(decoded->WaveFormat, nullptr);
  EXPECT_EQ(decoded->WaveFormat->wFormatTag, WAVE_FORMAT_IMA_ADPCM);
  EXPECT_EQ(decoded->GetChannelCount(), 2);
  EXPECT_EQ(decoded->SampleRate, 44100);
  // Each channel's share of a block has a 4-byte header holding one sample, and then two 4-bit
  // samples per byte. A stereo block of 2048 bytes would give (1024 - 4) * 2 + 1 = 2041 frames.
  std::int64_t const blockFrames = (format->nBlockAlign / format->nChannels - 4) * 2 + 1;
  // The last block is padded with silence, not cut.
  EXPECT_GE(decoded->GetLength(), kFrames);
  // Padding can add less than one whole block, so a larger excess would mean a block too many.
  EXPECT_LT(decoded->GetLength(), kFrames + blockFrames);
  std::vector<std::vector<int>> const got = Samples(*decoded);
  std::vector<std::vector<int>> const want = Samples(*wave);
  long worst = 0;
  for (int c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < std::min(got[c].size(), want[c].size()); ++i)
      if (i >= 64) // past the codec's step adapting at the start
        worst = std::max<long>(worst, std::labs(got[c][i] - want[c][i]));
  EXPECT_LT(worst, 1200); // 4-bit steps of a smooth tone
  // For the outside readers: soxi and sndfile-info read the same file.
  if (char const* dir = std::getenv("CARVOSSA_AUDIO_PEER_DIR")) {
    std::string const folder = std::string("Z:") + dir;
    CreateDirectoryA(folder.c_str(), nullptr);
    WriteBytes(folder + "\\ima-adpcm.wav", bytes);
    Bytes pcm;
    for (std::size_t i = 0; i < got[0].size(); ++i)
      for (int c = 0; c < 2; ++c) {
        // The decoded samples are stored as interleaved 16-bit PCM, low byte first, for comparison
        // with another decoder's output.
        std::int16_t const v = static_cast<std::int16_t>(got[c][i]);
        pcm.push_back(static_cast<std::uint8_t>(v & 0xFF));
        pcm.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
      }
    WriteBytes(folder + "\\ima-adpcm.wav.s16", pcm);
    std::ofstream manifest(folder + "\\manifest-lossy.txt", std::ios::binary);
    // The manifest line holds file name, rate, channels, decoded length and frames per block.
    manifest << "ima-adpcm.wav 44100 2 " << decoded->GetLength() << " " << blockFrames << "\n";
  }
}

TEST_F(CompressedWave, AStoredFormatNoCodecOffersExactlyStopsWithEntry365) {
  TWave* const wave = OpenTone("t.wav", 1);
  std::vector<std::uint8_t> ima = ImaFormat(1, 44100);
  ASSERT_FALSE(ima.empty());
  // A byte rate off by three leaves a format that still has the IMA tag but matches no codec's
  // format exactly. The save must then fail with a single warning and leave no file behind.
  reinterpret_cast<WAVEFORMATEX*>(ima.data())->nAvgBytesPerSec += 3;
  TWaveFileEncodingOptions const options(reinterpret_cast<WAVEFORMATEX const*>(ima.data()));
  EXPECT_FALSE(SaveCompressedWave(*wave, Name(Path("no.wav")), options, true));
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_EQ(Warnings[0], Text(kTextAcmNoCodec));
  EXPECT_FALSE(TFile::Exist(Name(Path("no.wav")), TFile::T_File));
}

// The question callback is a plain function that cannot capture anything, so its answer and call
// count live in globals. A test has to set both before use.
bool g_answer = false;
int g_asked = 0;
bool Answer(char const*) {
  ++g_asked;
  return g_answer;
}

// Saves the decoded document over its own compressed file without encoding options. Answering no
// must fail the save after one question and keep the file byte for byte; answering yes must write
// the IMA format again.
TEST_F(CompressedWave, SavingADocumentFromACompressedFileAsksFirstAndNoLeavesTheFile) {
  TWave* const source = OpenTone("src.wav", 1);
  std::vector<std::uint8_t> const ima = ImaFormat(1, 44100);
  ASSERT_FALSE(ima.empty());
  TWaveFileEncodingOptions const options(reinterpret_cast<WAVEFORMATEX const*>(ima.data()));
  ASSERT_TRUE(SaveCompressedWave(*source, Name(Path("c.wav")), options, true));
  Bytes const before = ReadBytes(Path("c.wav"));
  TWave* const wave = OpenDecoded(Path("c.wav"));
  ASSERT_NE(wave, nullptr);
  SetSaveQuestion(&Answer);
  g_asked = 0;
  g_answer = false;
  bool update = true;
  EXPECT_FALSE(wave->OnSave(TAudioFileFormat(kTypeWave), Name(Path("c.wav")),
                            TDocument::SaveUnderName, &update, 0, nullptr, true, false));
  EXPECT_EQ(g_asked, 1);
  EXPECT_EQ(ReadBytes(Path("c.wav")), before);
  // Yes writes it compressed again in its own format.
  g_answer = true;
  EXPECT_TRUE(wave->OnSave(TAudioFileFormat(kTypeWave), Name(Path("c.wav")),
                           TDocument::SaveUnderName, &update, 0, nullptr, true, false));
  Bytes const after = ReadBytes(Path("c.wav"));
  ASSERT_GT(after.size(), 60u);
  EXPECT_EQ(after[20] | after[21] << 8, WAVE_FORMAT_IMA_ADPCM);
}

// Extension and tag must agree for an MPEG file type: tag 85 under .wav stays a wave file, and so
// does tag 0x11 under .mp3. The upper-case .WAV case covers spelling.
TEST_F(CompressedWave, TheExtensionMp3WithLayer3MakesAnMp3File) {
  WAVEFORMATEX format{};
  struct {
    char const* Name;
    std::uint16_t Tag;
    int Type;
  } const cases[] = {{"a.mp3", 85, kTypeMp3}, {"a.wav", 85, kTypeWave}, {"a.mp2", 0x50, kTypeMp2},
                     {"a.mp3", 0x11, kTypeWave}, {"a.WAV", 0x50, kTypeWave}};
  for (auto const& c : cases) {
    format.wFormatTag = c.Tag;
    EXPECT_EQ(CompressedFileType(Name(Path(c.Name)), format), c.Type) << c.Name << " " << c.Tag;
  }
}

TEST_F(CompressedWave, DecodingLayer3DropsTheCodecDelay) {
  // The fixture states a delay of 1105 frames; the same file stating none
  // decodes those frames more, at the start.
  std::string const fixture = SourceData("layer3/onset.wav");
  Bytes bytes = ReadBytes(fixture);
  ASSERT_EQ(bytes[20] | bytes[21] << 8, 85);
  WriteBytes(Path("delay.wav"), bytes);
  // The fmt data starts at byte 20. The 18 bytes of WAVEFORMATEX reach to 38, and the ID, flags,
  // block size and frames per block take 2 + 4 + 2 + 2 more, which puts the delay at 48.
  bytes[48] = 0;
  bytes[49] = 0; // nCodecDelay
  WriteBytes(Path("nodelay.wav"), bytes);
  TWave* const with = OpenDecoded(Path("delay.wav"));
  TWave* const without = OpenDecoded(Path("nodelay.wav"));
  ASSERT_NE(with, nullptr) << (Warnings.empty() ? "" : Warnings.front());
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(without->GetLength() - with->GetLength(), 1105);
  std::vector<int> const a = Samples(*with)[0];
  std::vector<int> const b = Samples(*without)[0];
  // Both files hold the same stream, so the samples must be identical once shifted by the delay.
  // Every 97th frame is checked, and the first mismatch ends the test.
  for (std::size_t i = 0; i + 1105 < b.size() && i < a.size(); i += 97)
    ASSERT_EQ(a[i], b[i + 1105]) << i;
  // The tone starts where it was encoded, at frame 11025 (within a few
  // frames of the codec's filter).
  std::size_t onset = 0;
  // Were no sample to reach 2000, onset would stop at the end of the list and normally fail the
  // check below.
  while (onset < a.size() && std::abs(a[onset]) < 2000)
    ++onset;
  EXPECT_NEAR(double(onset), 11025.0, 40.0);
}

} // namespace
