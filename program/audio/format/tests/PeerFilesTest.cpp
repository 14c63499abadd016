// Our readers against files an outside program wrote (sox fixtures), and
// files we write for the outside readers: the peer check (peer-check.sh, run
// by ctest outside Wine) reads each with soxi, sndfile-info and sox and
// compares rate, channels, frame count and every sample with the manifest.
#include "program/audio/format/MuLaw.h"
#include "program/audio/format/SampleConversion.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileWriter.h"
#include "program/audio/format/tests/AudioFixtures.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>

namespace {

using namespace AudioTest;

class PeerFiles : public TAudioFilesTest {};

// Reads 32-bit samples stored low byte first, whatever the byte order of the machine. Up to three
// bytes left at the end are ignored.
std::vector<std::int32_t> ReadS32(std::string const& path) {
  Bytes const b = ReadBytes(path);
  std::vector<std::int32_t> out(b.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::int32_t>(
        std::uint32_t(b[4 * i]) | (std::uint32_t(b[4 * i + 1]) << 8) |
        (std::uint32_t(b[4 * i + 2]) << 16) | (std::uint32_t(b[4 * i + 3]) << 24));
  return out;
}

// The file layer supplies only the format and the data offset; the samples are then read from the
// raw bytes, so a wrong offset, depth or byte order shows up as wrong values.
TEST_F(PeerFiles, SoxFixturesReadTheSamplesSoxReads) {
  struct {
    char const* name;
    int rate;
    int channels;
    int frames;
  } const fixtures[] = {{"sox-16.aif", 8000, 2, 40},
                        {"sox-aifc-none.aifc", 11025, 1, 44},
                        {"sox-ulaw.au", 8000, 1, 40},
                        {"sox-24.au", 22050, 2, 44}};
  for (auto const& f : fixtures) {
    TOpenAudioRequest request;
    request.Name = Name(SourceData(f.name));
    request.Report = true;
    TAudioFile* const file = OpenAudioFile(request);
    ASSERT_NE(file, nullptr) << f.name;
    EXPECT_EQ(file->SampleRate, f.rate) << f.name;
    EXPECT_EQ(file->Channels.Count, f.channels) << f.name;
    ASSERT_EQ(file->FrameCount, f.frames) << f.name;
    std::vector<std::int32_t> const expected = ReadS32(SourceData(f.name) + ".s32");
    // The loops below index the expected samples by frame and channel, so their number must be
    // right first.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(f.frames * f.channels)) << f.name;
    Bytes const bytes = ReadBytes(SourceData(f.name));
    int const sampleBytes = file->Format.GetBytesPerSample();
    for (int i = 0; i < f.frames; ++i)
      for (int c = 0; c < f.channels; ++c) {
        // The cursor starts at the channel's first sample and finds frame i by stepping over all
        // channels. It takes a pointer to writable bytes, hence the cast, but is only read through
        // here.
        TSampleCursor const cursor{const_cast<std::uint8_t*>(bytes.data()) + file->DataOffset +
                                       c * sampleBytes,
                                   file->Format.Code, i, f.channels};
        // The factor brings 24 bits to the 32 of the expected file: a 16-bit sample of 1 reads as
        // 256 and is 65536 there.
        EXPECT_EQ(ReadSampleAsInt24(cursor) * 256,
                  expected[static_cast<std::size_t>(i * f.channels + c)])
            << f.name << " frame " << i << " channel " << c;
      }
    delete file;
  }
}

// Samples exactly representable at the depth, so that the outside reader's
// values are known: the 24-bit value keeps the top bits of the depth.
std::int32_t Known(long frame, int channel, int bits) {
  // Spreads the values over the whole 24-bit range, from -8388608 to 8388607, and gives each
  // channel its own course.
  std::int32_t const full =
      static_cast<std::int32_t>((frame * 104729 + channel * 7919) % 0x1000000) - 0x800000;
  // At 16 bits the mask clears the low 8 bits; at 24 bits it is zero and the value stays whole.
  return full & ~((1 << (24 - bits)) - 1);
}

TEST_F(PeerFiles, FilesForTheOutsideReaders) {
  // Without the folder there is nobody to read the files, so the test is skipped and does not
  // fail.
  char const* dir = std::getenv("CARVOSSA_AUDIO_PEER_DIR");
  if (dir == nullptr)
    GTEST_SKIP() << "no peer folder (the ctest run sets CARVOSSA_AUDIO_PEER_DIR)";
  // Wine shows the root of the Unix file system as drive Z:, so the variable must hold an absolute
  // Unix path.
  std::string const folder = std::string("Z:") + dir;
  CreateDirectoryA(folder.c_str(), nullptr);
  struct {
    char const* name;
    int type;
    std::uint32_t code;
    int channels;
    int rate;
    bool pad;
  } const files[] = {
      {"ours-8.aif", kTypeAiff, kSfSigned8, 1, 22050, false},
      {"ours-16.aif", kTypeAiff, kSfInt16BE, 2, 44100, false},
      {"ours-24.aif", kTypeAiff, kSfInt24BE, 2, 48000, false},
      {"ours-16-padded.aif", kTypeAiff, kSfInt16BE, 1, 32000, true},
      {"ours-ulaw.au", kTypeAu, kSfMuLaw8, 1, 8000, false},
      {"ours-16.au", kTypeAu, kSfInt16BE, 2, 11025, false},
      {"ours-24.au", kTypeAu, kSfInt24BE, 1, 96000, false},
      {"ours-16.wav", kTypeWave, kSfInt16LE, 2, 44100, false},
      {"ours-16-padded.wav", kTypeWave, kSfInt16LE, 2, 44100, true},
      {"ours-24-padded.wav", kTypeWave, kSfInt24LE, 1, 48000, true},
  };
  long const frames = 301;
  // Binary mode keeps the line ends as a bare \n for the script that reads the manifest outside
  // Wine.
  std::ofstream manifest((folder + "/manifest.txt").c_str(), std::ios::binary);
  // The settings are shared by the whole program. The destructor turns padding off even when a
  // failed ASSERT leaves the test early.
  struct TPadOff {
    TPadOff() { AudioFileSettings().AiffPad = 512; }
    ~TPadOff() { AudioFileSettings().Pad = false; }
  } const padOff;
  for (auto const& f : files) {
    AudioFileSettings().Pad = f.pad;
    TSamplePattern const pattern(f.code, f.channels, true, f.rate);
    int const bits = pattern.Format.BitDepth;
    bool const mu = f.code == kSfMuLaw8;
    // Mu-law gets the full 24-bit value, as the rounding is then done by the encoder and repeated
    // in the expected samples.
    auto source = [&](long frame, int channel) { return Known(frame, channel, mu ? 24 : bits); };
    std::string const path = folder + "\\" + f.name;
    ASSERT_TRUE(MakeAudioFile(path, f.type, pattern, frames, source, f.pad)) << f.name;
    Bytes expected;
    for (long i = 0; i < frames; ++i)
      for (int c = 0; c < f.channels; ++c) {
        std::int32_t v = source(i, c) * 256;
        // Mu-law loses detail, so the expected value is what the stored byte decodes to, moved
        // from 16 to 32 bits.
        if (mu)
          v = MuLawDecode(MuLawEncode(static_cast<std::int16_t>(source(i, c) >> 8))) * 65536;
        // Low byte first, the same layout that ReadS32 takes apart.
        for (int k = 0; k < 4; ++k)
          expected.push_back(static_cast<std::uint8_t>(std::uint32_t(v) >> (8 * k)));
      }
    WriteBytes(path + ".s32", expected);
    manifest << f.name << " " << f.rate << " " << f.channels << " " << frames << "\n";
  }
  // The same through the writer, from float blocks, with PARIS in both byte
  // orders; 25 frames of 24-bit PARIS make three whole groups of ten.
  struct {
    char const* name;
    int type;
    std::uint32_t code;
    int channels;
    int rate;
    long frames;
  } const written[] = {
      {"writer-16.wav", kTypeWave, kSfInt16LE, 2, 44100, 3001},
      {"writer-24.wav", kTypeWave, kSfInt24LE, 1, 48000, 301},
      {"writer-16.aif", kTypeAiff, kSfInt16BE, 2, 22050, 301},
      {"writer-ulaw.au", kTypeAu, kSfMuLaw8, 1, 8000, 301},
      {"writer-16.au", kTypeAu, kSfInt16BE, 2, 11025, 301},
      {"writer-24.au", kTypeAu, kSfInt24BE, 1, 96000, 301},
      {"writer-16-le.paf", kTypeParis, kSfInt16LE, 2, 44100, 301},
      {"writer-16-be.paf", kTypeParis, kSfInt16BE, 1, 32000, 301},
      {"writer-24-le.paf", kTypeParis, kSfInt24LE, 1, 44100, 25},
  };
  // The last file of the first table turned padding on; the writer's files are made without it.
  AudioFileSettings().Pad = false;
  for (auto const& f : written) {
    bool const mu = f.code == kSfMuLaw8;
    TSamplePattern const pattern(f.code, f.channels, true, f.rate);
    int const bits = mu ? 24 : pattern.Format.BitDepth;
    TAudioWriterParams params;
    params.SourcePattern = TSamplePattern(kSfFloat32LE, f.channels, false, f.rate);
    params.FilePattern = pattern;
    params.Target = Name(folder + "\\" + f.name);
    params.Format = TAudioFileFormat(f.type);
    params.MakePeaks = false;
    std::vector<std::vector<float>> blocks(std::size_t(f.channels),
                                           std::vector<float>(std::size_t(f.frames)));
    std::vector<float const*> pointers;
    for (int c = 0; c < f.channels; ++c) {
      // Dividing by 2^23 gives -1.0 for the lowest value. It is exact in a float, so the writer
      // can restore every bit of the depth.
      for (long i = 0; i < f.frames; ++i)
        blocks[std::size_t(c)][std::size_t(i)] = static_cast<float>(Known(i, c, bits)) / 8388608.0f;
      pointers.push_back(blocks[std::size_t(c)].data());
    }
    {
      // The writer lives in its own block, so it is gone before the expected samples are written.
      TAudioFileWriter writer(params);
      ASSERT_TRUE(writer.WriteSamples(pointers.data(), f.frames, -1)) << f.name;
      ASSERT_TRUE(writer.Close(true, nullptr)) << f.name;
    }
    // Rounds up to whole groups of ten: (25 + 9) / 10 * 10 is 30. Only 24-bit PARIS uses this
    // count; the other files keep their own.
    long const stored = (f.frames + 9) / 10 * 10;
    long const frames = f.type == kTypeParis && pattern.Format.BitDepth == 24 ? stored : f.frames;
    Bytes expected;
    for (long i = 0; i < frames; ++i)
      for (int c = 0; c < f.channels; ++c) {
        // Frames 25 to 29 of the PARIS file fill up the last group and must read as silence.
        std::int32_t v = i < f.frames ? Known(i, c, bits) * 256 : 0;
        if (mu)
          v = MuLawDecode(MuLawEncode(static_cast<std::int16_t>(Known(i, c, bits) >> 8))) * 65536;
        for (int k = 0; k < 4; ++k)
          expected.push_back(static_cast<std::uint8_t>(std::uint32_t(v) >> (8 * k)));
      }
    WriteBytes(folder + "\\" + f.name + ".s32", expected);
    // The manifest names the stored count, 30 for that file, because the outside readers see the
    // filled group.
    manifest << f.name << " " << f.rate << " " << f.channels << " " << frames << "\n";
  }
}

} // namespace
