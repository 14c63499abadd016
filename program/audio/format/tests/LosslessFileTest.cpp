/*
 * Checks the lossless format by sending integer samples through it and comparing bytes. Encode
 * turns the samples into floats and writes them with the file writer. The tests then look at
 * fields of the raw file, and Decode opens it again and returns the bytes of the temporary WAV.
 * WaveData builds the expected bytes straight from the same samples, so an error in the writer or
 * the reader shows as a difference. The last test damages a good file with a fixed seed and drives
 * the plug-in's reader functions directly.
 */
#include "program/audio/format/LosslessFile.h"

#include "foundation/files/TFile.h"
#include "program/audio/format/ByteOrder.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/TAudioFileWriter.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

using namespace AudioTest;

// The stored WAV header begins at this offset. With a plain 44-byte WAV header the compressed
// stream therefore starts at byte 100, the offset used below.
constexpr std::size_t kHeader = 56;

class LosslessFile : public TAudioFilesTest {
protected:
  // Samples of a depth as integers at that depth, per channel.
  using Channels = std::vector<std::vector<std::int32_t>>;

  // Tones with noise over the whole range of the depth, both extremes
  // included.
  static Channels Music(int bits, int channels, long frames, unsigned seed) {
    // A given seed yields the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::int32_t const top = (1 << (bits - 1)) - 1;
    Channels c(static_cast<std::size_t>(channels),
               std::vector<std::int32_t>(static_cast<std::size_t>(frames)));
    for (long i = 0; i < frames; ++i)
      for (int ch = 0; ch < channels; ++ch) {
        // Channel 1 gets a step of 0.05 where channel 0 has 0.03, so the two channels of a stereo
        // case differ.
        double const tone = 0.6 * std::sin(i * (0.03 + 0.02 * ch)) + 0.2 * std::sin(i * 0.31);
        // The cast comes before the subtraction: random() is unsigned, and the noise must run from
        // -32 to 31.
        std::int32_t v =
            static_cast<std::int32_t>(tone * top) + static_cast<std::int32_t>(random() % 64) - 32;
        // The lowest and highest values sit side by side, the widest step two neighbouring samples
        // can have. Fewer than nine frames would leave an extreme out.
        if (i == 7)
          v = -top - 1;
        if (i == 8)
          v = top;
        // The limit matters at 8 bits: the tones reach about 101 and the noise adds up to 31,
        // which passes the top of 127.
        c[std::size_t(ch)][std::size_t(i)] = std::max(-top - 1, std::min(top, v));
      }
    return c;
  }

  // Writes the samples through the file writer as floats, into a lossless
  // file of the depth; the format may carry stored WAV bytes.
  void Encode(std::string const& path, int bits, Channels const& samples, std::int32_t rate,
              TAudioFileFormat const& format = TAudioFileFormat(kTypeLossless)) {
    // There must be at least one channel, and the others must be as long as the first, whose
    // length is used for all.
    int const channels = static_cast<int>(samples.size());
    long const frames = static_cast<long>(samples[0].size());
    TAudioWriterParams p;
    p.SourcePattern = TSamplePattern(kSfFloat32LE, channels, false, rate);
    // 8-bit samples are unsigned in the file, which is why WaveData adds 128 to them.
    p.FilePattern = TSamplePattern(bits == 8 ? kSfUnsigned8 : MakeSampleFormatCode(bits, 1),
                                   channels, true, rate);
    p.Target = Name(path);
    p.Format = format;
    std::vector<std::vector<float>> floats(static_cast<std::size_t>(channels));
    std::vector<float const*> pointers;
    for (int c = 0; c < channels; ++c) {
      // Dividing by 2^(bits-1) maps -32768 at 16 bits to -1.0. A float has 24 significant bits, so
      // even 24-bit samples lose nothing. The pointer is taken after the channel is filled,
      // because push_back may move the buffer.
      for (std::int32_t v : samples[std::size_t(c)])
        floats[std::size_t(c)].push_back(static_cast<float>(std::ldexp(double(v), 1 - bits)));
      pointers.push_back(floats[std::size_t(c)].data());
    }
    TAudioFileWriter writer(p);
    // A failed ASSERT in this helper leaves Encode only; the calling test goes on.
    ASSERT_TRUE(writer.WriteSamples(pointers.data(), frames, -1));
    ASSERT_TRUE(writer.Close(true, nullptr));
  }

  // The WAV bytes of the samples as the decoder gives them back.
  static Bytes WaveData(int bits, Channels const& samples) {
    Bytes out;
    for (std::size_t i = 0; i < samples[0].size(); ++i)
      for (auto const& channel : samples) {
        std::int32_t const v = channel[i];
        if (bits == 8) {
          out.push_back(static_cast<std::uint8_t>(v + 128));
        } else {
          // 20-bit samples fill the top of three bytes: 0x7FFFF becomes 0x7FFFF0, written F0 FF
          // 7F. The shift is done unsigned because the sample may be negative.
          std::uint32_t const u = static_cast<std::uint32_t>(v) << (bits == 20 ? 4 : 0);
          for (int b = 0; b < (bits == 16 ? 2 : 3); ++b)
            out.push_back(static_cast<std::uint8_t>(u >> (8 * b)));
        }
      }
    return out;
  }

  // Opens the lossless file (decoded into a temporary WAV file): its bytes.
  Bytes Decode(std::string const& path, int* frames = nullptr) {
    TOpenAudioRequest request;
    request.Name = Name(path);
    TAudioFile* file = OpenAudioFile(request);
    // ASSERT cannot be used in a function that returns a value, hence EXPECT and an empty result.
    EXPECT_NE(nullptr, file);
    if (file == nullptr)
      return Bytes();
    EXPECT_EQ(1, file->Temporary);
    EXPECT_EQ(kTypeLossless, file->FileFormat.Plugin->Descriptor.TypeCode);
    if (frames != nullptr)
      *frames = file->GetFrameCount();
    // The bytes are copied while the file is still open, since the WAV behind it is temporary.
    Bytes const wav = ReadBytes(PathOf(*file));
    file->DetachOwner();
    CloseReleasedAudioFiles();
    return wav;
  }
};

TEST_F(LosslessFile, BlockLengthFollowsTheRateWithinTheEncodersArrays) {
  // The lengths are multiples of 32 from 32 to 1024. A rate of 1 still gives 32, and 384000 gives
  // no more than 176400 does.
  struct {
    std::int32_t rate;
    std::int32_t length;
  } const rates[] = {{44100, 256}, {48000, 288},   {22050, 128},   {8000, 64},    {4000, 32},
                     {1, 32},      {176400, 1024}, {192000, 1024}, {384000, 1024}};
  for (auto const& r : rates)
    EXPECT_EQ(r.length, LosslessBlockLength(r.rate)) << r.rate;
  // Below 2^30 the parameter is the position of the highest set bit, but at least 1: 1000 lies
  // between 512 and 1024 and gives 9. For 2^30 and 2^40 one less is expected, 29 and 39.
  struct {
    std::int64_t mean;
    int k;
  } const means[] = {{0, 1},
                     {3, 1},
                     {4, 2},
                     {7, 2},
                     {8, 3},
                     {1000, 9},
                     {(1 << 30) - 1, 29},
                     {std::int64_t(1) << 30, 29},
                     {std::int64_t(1) << 40, 39}};
  for (auto const& m : means)
    EXPECT_EQ(m.k, LosslessRiceParameter(m.mean)) << m.mean;
}

TEST_F(LosslessFile, EveryDepthMonoAndStereoComesBackSampleForSample) {
  struct {
    int bits;
    int channels;
    std::int32_t rate;
  } const cases[] = {{8, 1, 44100},  {8, 2, 22050},  {16, 1, 48000}, {16, 2, 44100},
                     {20, 1, 44100}, {20, 2, 96000}, {24, 1, 44100}, {24, 2, 192000}};
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.channels << " channels");
    // 3000 frames are no multiple of the block length: at 44100 they make eleven blocks of 256 and
    // a last one of 184, so a short final block is covered too.
    Channels const samples = Music(c.bits, c.channels, 3000, unsigned(c.bits * 10 + c.channels));
    Encode(Path("m.zqx"), c.bits, samples, c.rate);
    Bytes const zqx = ReadBytes(Path("m.zqx"));
    // Makes sure the fixed offsets read below lie inside the file.
    ASSERT_GT(zqx.size(), kHeader + 44);
    EXPECT_EQ(0, std::memcmp(zqx.data(), "Zqx ", 4));
    EXPECT_EQ(48u, ReadLE32(&zqx[4]));
    EXPECT_EQ(1, zqx[8]);
    EXPECT_EQ(0, zqx[9]);
    EXPECT_EQ(c.bits, zqx[10]);
    EXPECT_EQ(c.channels, zqx[11]);
    EXPECT_EQ(std::uint32_t(c.rate), ReadLE32(&zqx[12]));
    EXPECT_EQ(std::uint32_t(LosslessBlockLength(c.rate)), ReadLE32(&zqx[16]));
    EXPECT_EQ(3000u, ReadLE32(&zqx[24]));
    // This field holds the stream's length without its pad byte; an odd stream is followed by one
    // byte more.
    std::uint32_t const stream = ReadLE32(&zqx[32]);
    EXPECT_EQ(kHeader + 44 + stream + stream % 2, zqx.size()); // no trailer
    int frames = 0;
    Bytes const wav = Decode(Path("m.zqx"), &frames);
    EXPECT_EQ(3000, frames);
    Bytes const expected = WaveData(c.bits, samples);
    // The sizes must agree before std::equal, which reads as many WAV bytes as were expected.
    ASSERT_EQ(44 + expected.size(), wav.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), wav.begin() + 44));
    // The WAV header keeps the true depth: 20 stays 20 although each sample takes three bytes.
    EXPECT_EQ(std::uint32_t(c.bits), ReadLE16(&wav[34]));
  }
}

TEST_F(LosslessFile, SilenceSixteenBitsInTwentyFourAndEqualChannelsCostLittle) {
  // Silence: three blocks of the zero bit, the side and shift flags and, per
  // channel, predictor 0 (six bits) and mode 0 (four bits): three bytes
  // each, and the pad byte.
  Channels const silence(2, std::vector<std::int32_t>(600, 0));
  Encode(Path("s.zqx"), 16, silence, 44100);
  Bytes zqx = ReadBytes(Path("s.zqx"));
  // 600 frames make blocks of 256, 256 and 88. Each needs 3 + 2 * 10 = 23 bits, rounded up to
  // three bytes, so the stream has 9 bytes and the pad makes 10.
  EXPECT_EQ(9u, ReadLE32(&zqx[32]));
  ASSERT_EQ(kHeader + 44 + 10, zqx.size());
  EXPECT_EQ(Bytes({0x0E, 0x22, 0x08, 0x0E, 0x22, 0x08, 0x0E, 0x22, 0x08, 0x00}),
            Bytes(zqx.begin() + 100, zqx.end()));
  Bytes const silentWav = Decode(Path("s.zqx"));
  ASSERT_EQ(44u + 2400u, silentWav.size());
  EXPECT_TRUE(
      std::all_of(silentWav.begin() + 44, silentWav.end(), [](std::uint8_t b) { return b == 0; }));
  // 16-bit content at 24 bits sets the shift flag (bit 2 of the first
  // byte, after the zero bit).
  Channels wide = Music(16, 2, 500, 5);
  // The factor clears the low eight bits and stays within 24 bits: 32767 * 256 is 8388352.
  for (auto& channel : wide)
    for (auto& v : channel)
      v *= 256;
  Encode(Path("w.zqx"), 24, wide, 44100);
  zqx = ReadBytes(Path("w.zqx"));
  // The mask leaves out bit 1, the side flag, whose value is not checked here.
  EXPECT_EQ(0x04, zqx[100] & 0x05);
  Bytes wav = Decode(Path("w.zqx"));
  Bytes expected = WaveData(24, wide);
  ASSERT_EQ(44 + expected.size(), wav.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), wav.begin() + 44));
  // Equal channels: the silent side channel takes the right one's place.
  Channels same = Music(16, 1, 500, 6);
  same.push_back(same[0]);
  Encode(Path("e.zqx"), 16, same, 44100);
  zqx = ReadBytes(Path("e.zqx"));
  // Bit 0 clear means the block is not silent, and bit 1 set means the side channel is in use.
  EXPECT_EQ(0x02, zqx[100] & 0x03);
  Channels mono(1, same[0]);
  // 500 frames make two blocks, and the stereo stream may exceed the mono one by two bytes for
  // each.
  Encode(Path("o.zqx"), 16, mono, 44100);
  // The right channel is stored at no cost: a few header bits a block.
  EXPECT_LE(ReadLE32(&zqx[32]), ReadLE32(&ReadBytes(Path("o.zqx"))[32]) + 2 * 2);
  wav = Decode(Path("e.zqx"));
  expected = WaveData(16, same);
  ASSERT_EQ(44 + expected.size(), wav.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), wav.begin() + 44));
}

TEST_F(LosslessFile, StoredHeaderWithAnOddChunkAndTheTrailerComeBackAroundTheSamples) {
  // A WAV header with an odd-sized chunk and its pad byte before "data",
  // and a trailing chunk after the samples.
  Bytes header = Hex("52494646 00000000 57415645"
                     "666d7420 10000000 0100 0200 44ac0000 10b10200 0400 1000"
                     "6e6f7465 05000000 6162636465 00"
                     "64617461 00000000");
  Bytes const trailer = Hex("4c495354 06000000 7a7a7a7a7a7a");
  TAudioFileFormat format(FindPluginByType(kTypeLossless));
  TFormatParameterBlock& block = format.GetBlock();
  SetBlockCopy(header.data(), static_cast<int>(header.size()), &block.Header, &block.HeaderSize);
  SetBlockCopy(trailer.data(), static_cast<int>(trailer.size()), &block.Trailer,
               &block.TrailerSize);
  Channels const samples = Music(16, 2, 700, 9);
  // Depth, channels and rate must match the stored header's fmt chunk, which says 16 bits, two
  // channels and 44100.
  Encode(Path("h.zqx"), 16, samples, 44100, format);
  Bytes const zqx = ReadBytes(Path("h.zqx"));
  std::uint32_t const stream = ReadLE32(&zqx[32]);
  ASSERT_EQ(kHeader + header.size() + stream + stream % 2 + trailer.size(), zqx.size());
  // The RIFF length was zero and is filled in by the writer. In the lossless file it counts the
  // whole WAV, 58 + 2800 + 14 = 2872; the decoded WAV has the usual 8 less, 2864.
  EXPECT_EQ(header.size() + 700 * 4 + trailer.size(), ReadLE32(&zqx[kHeader + 4]));
  // The last four header bytes are the data length. It counts compressed bytes here and becomes
  // 2800 on decoding.
  EXPECT_EQ(stream, ReadLE32(&zqx[kHeader + header.size() - 4]));
  EXPECT_TRUE(std::equal(trailer.begin(), trailer.end(), zqx.end() - long(trailer.size())));
  Bytes const wav = Decode(Path("h.zqx"));
  Bytes expected = header;
  WriteLE32(&expected[4], static_cast<std::uint32_t>(header.size() + 2800 + trailer.size() - 8));
  WriteLE32(&expected[header.size() - 4], 2800);
  Bytes const data = WaveData(16, samples);
  expected.insert(expected.end(), data.begin(), data.end());
  expected.insert(expected.end(), trailer.begin(), trailer.end());
  EXPECT_EQ(expected, wav);
}

TEST_F(LosslessFile, HandMadeSilentFileDecodesToItsTenFrames) {
  TOpenAudioRequest request;
  request.Name = Name(SourceData("zqx-silence-mono.zqx"));
  TAudioFile* file = OpenAudioFile(request);
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(10, file->GetFrameCount());
  EXPECT_EQ(1, file->GetChannelCount());
  EXPECT_EQ(44100, file->SampleRate);
  EXPECT_EQ(kSfInt16LE, file->Format.Code);
  Bytes const wav = ReadBytes(PathOf(*file));
  // Ten mono frames of two bytes each; the comparison also fails if anything follows them.
  EXPECT_EQ(Bytes(20, 0), Bytes(wav.begin() + 44, wav.end()));
  file->DetachOwner();
  CloseReleasedAudioFiles();
}

TEST_F(LosslessFile, SeededDamageNeverCrashesAndNeverReadsBeyondTheFile) {
  TAudioFileFormat format(FindPluginByType(kTypeLossless));
  Bytes const trailer = Hex("4c495354 02000000 7a7a");
  SetBlockCopy(trailer.data(), static_cast<int>(trailer.size()), &format.GetBlock().Trailer,
               &format.GetBlock().TrailerSize);
  Encode(Path("g.zqx"), 16, Music(16, 2, 2000, 3), 44100, format);
  Bytes const good = ReadBytes(Path("g.zqx"));
  TPluginDescriptor const& d = FindPluginByType(kTypeLossless)->Descriptor;
  std::mt19937 random(112);
  int accepted = 0;
  for (int round = 0; round < 300; ++round) {
    Bytes b = good;
    // Header fields, the stored header's chunks, or the stream.
    std::size_t const area = round % 3 == 0 ? 56 : round % 3 == 1 ? 100 : b.size();
    // One to four bytes are changed. The XOR value is never zero, so each hit alters its byte.
    for (int i = 0; i < 1 + round % 4; ++i)
      b[random() % area] ^= static_cast<std::uint8_t>(1 + random() % 255);
    if (round % 5 == 0)
      b.resize(random() % b.size());
    WriteBytes(Path("n.zqx"), b);
    TAudioFileFormat copy(FindPluginByType(kTypeLossless));
    TFormatParameterBlock& block = copy.GetBlock();
    int const answer = ReadPluginInfo(*copy.Plugin, Name(Path("n.zqx")), block);
    ASSERT_TRUE(answer == 0 || answer == -1);
    if (answer != 0)
      continue;
    ++accepted;
    ASSERT_GE(block.Channels, 1);
    ASSERT_LE(block.Channels, 2);
    // The sum is made in 64 bits, so large damaged fields cannot wrap and pass the check.
    ASSERT_LE(std::int64_t(block.DataOffset) + block.DataBytes, std::int64_t(b.size()));
    ASSERT_LE(block.HeaderSize + block.TrailerSize, static_cast<std::int32_t>(b.size()));
    TFile in(Name(Path("n.zqx")), TFile::OF_Read);
    void* reader = d.OpenRead(&in, &block);
    ASSERT_NE(nullptr, reader);
    // Room for 4096 frames of two channels at three bytes, the largest frame; the channel limit
    // checked above keeps the reads inside it.
    std::vector<std::uint8_t> out(4096 * 2 * 3);
    std::int64_t total = 0;
    for (std::int32_t got; (got = d.ReadFrames(reader, out.data(), 4096, nullptr)) > 0;) {
      total += got;
      ASSERT_LE(total, block.Frames);
    }
    int const closed = d.CloseReader(reader);
    // The reader may report success only if all promised frames came out; otherwise closing must
    // give -1.
    EXPECT_TRUE(closed == 0 ? total == block.Frames : closed == -1);
  }
  EXPECT_GT(accepted, 30); // the stream's damage reaches the decoder
}

} // namespace
