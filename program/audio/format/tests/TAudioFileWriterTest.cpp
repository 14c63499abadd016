/*
 * Drives TAudioFileWriter from float blocks to finished files and checks the bytes on disk. Params
 * describes source, target and format, WriteRamp feeds blocks whose values can be computed again
 * later, and Close(true) completes the file, while Close(false) or destruction without a close
 * removes it. Through a close request the file can be reopened and handed back as a TAudioFile,
 * which the test must then release. Tests that read the bytes close the writer first. Two tests
 * install global hooks, a result handler and a write fault, and put the old ones back.
 */
#include "program/audio/format/TAudioFileWriter.h"

#include "foundation/files/TFile.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/ByteOrder.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/PeakFile.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace AudioTest;

class AudioFileWriter : public TAudioFilesTest {
protected:
  // The source is float with separate channels, as WriteSamples takes one pointer per channel, and
  // the file is interleaved. A sourceChannels of 0 means as many as the file has; other values, or
  // two different rates, make the writer convert.
  TAudioWriterParams Params(char const* name, int type, std::uint32_t code, int channels,
                            int sourceChannels = 0, int rate = 44100, int sourceRate = 44100) {
    TAudioWriterParams p;
    p.SourcePattern =
        TSamplePattern(kSfFloat32LE, sourceChannels ? sourceChannels : channels, false, sourceRate);
    p.FilePattern = TSamplePattern(code, channels, true, rate);
    p.Target = Name(Path(name));
    p.Format = TAudioFileFormat(type);
    return p;
  }
  // A ramp per channel: frame i of channel c is ((i * 37 + c * 1000) % 2000 - 1000) / 1024.
  static float Ramp(long i, int c) {
    // The values run from -1000 / 1024 to 999 / 1024, so nothing clips, and times 32768 they are
    // whole numbers: frame 0 of channel 0 is -32000, of channel 1 it is 0. 16-bit files therefore
    // store the ramp without loss, and tests can compare exactly.
    return static_cast<float>((i * 37 + c * 1000) % 2000 - 1000) / 1024.0f;
  }
  // Position -1 appends to what is written. The last block may be shorter: 12800 frames in blocks
  // of 1000 end with 800. The first failed write ends the loop.
  static bool WriteRamp(TAudioFileWriter& writer, int channels, long frames, long block = 1000) {
    std::vector<std::vector<float>> data(static_cast<std::size_t>(channels),
                                         std::vector<float>(static_cast<std::size_t>(block)));
    for (long done = 0; done < frames; done += block) {
      long const n = std::min(block, frames - done);
      std::vector<float const*> p;
      for (int c = 0; c < channels; ++c) {
        for (long i = 0; i < n; ++i)
          data[std::size_t(c)][std::size_t(i)] = Ramp(done + i, c);
        p.push_back(data[std::size_t(c)].data());
      }
      if (!writer.WriteSamples(p.data(), n, -1))
        return false;
    }
    return true;
  }
  static bool Exists(std::string const& path) { return TFile::Exist(Name(path), TFile::T_File); }
  static std::int16_t Le16(Bytes const& b, std::size_t at) {
    return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
  }
};

TEST_F(AudioFileWriter, WavOf12800FramesKeepsPeakFileOfOneHundredBytesPerChannel) {
  {
    TAudioFileWriter writer(Params("a.wav", kTypeWave, kSfInt16LE, 2));
    ASSERT_TRUE(WriteRamp(writer, 2, 12800));
    ASSERT_TRUE(writer.Close(true, nullptr));
  }
  Bytes const wav = ReadBytes(Path("a.wav"));
  ASSERT_EQ(44u + 12800u * 4u, wav.size());
  EXPECT_EQ(0, std::memcmp(wav.data(), "RIFF", 4));
  // Frames 0 and 127 are the ends of the first 128-frame peak block, and 12799 is the last frame.
  // With 12800 / 128 = 100 blocks and a byte for each channel, the peak file has 200 bytes.
  for (long i : {0L, 1L, 127L, 12799L})
    for (int c = 0; c < 2; ++c)
      EXPECT_EQ(static_cast<std::int16_t>(Ramp(i, c) * 32768.0f),
                Le16(wav, 44 + std::size_t(i) * 4 + std::size_t(c) * 2));
  Bytes const peaks = ReadBytes(Path("a.gpk"));
  ASSERT_EQ(200u, peaks.size());
  Bytes expected(200);
  ComputePeaks(wav.data() + 44, kSfInt16LE, 2, 12800, expected.data());
  EXPECT_EQ(expected, peaks);
  EXPECT_EQ(250, peaks[0]); // -1000/1024 is -32000, shifted right by 7
}

// One frame less than the 12800 that the previous test needs for its 100 peak bytes, so no peak
// file may be left.
TEST_F(AudioFileWriter, FileOf12799FramesHasNoPeakFile) {
  TAudioFileWriter writer(Params("b.wav", kTypeWave, kSfInt16LE, 1));
  ASSERT_TRUE(WriteRamp(writer, 1, 12799));
  ASSERT_TRUE(writer.Close(true, nullptr));
  EXPECT_TRUE(Exists(Path("b.wav")));
  EXPECT_FALSE(Exists(Path("b.gpk")));
}

TEST_F(AudioFileWriter, FullNegativeSampleGivesPeakByte255AndSmallOnesTheirShift) {
  std::vector<float> block(12800, 0.0f);
  block[5] = -1.0f;                 // -32768
  block[128 + 3] = 1000.0f / 32768; // 1000 >> 7 = 7
  {
    TAudioFileWriter writer(Params("p.wav", kTypeWave, kSfInt16LE, 1));
    float const* p = block.data();
    ASSERT_TRUE(writer.WriteSamples(&p, 12800, -1));
    ASSERT_TRUE(writer.Close(true, nullptr));
  }
  Bytes const peaks = ReadBytes(Path("p.gpk"));
  ASSERT_EQ(100u, peaks.size());
  // 32768 >> 7 would be 256, one more than a byte holds, so the peak is limited to 255.
  EXPECT_EQ(255, peaks[0]);
  EXPECT_EQ(7, peaks[1]);
  EXPECT_EQ(0, peaks[2]);
}

TEST_F(AudioFileWriter, WriteBeyondTheEndFillsSilenceAndDropsThePeakFile) {
  {
    TAudioFileWriter writer(Params("g.wav", kTypeWave, kSfInt16LE, 1));
    ASSERT_TRUE(WriteRamp(writer, 1, 13000));
    std::vector<float> one(10, 0.5f);
    float const* p = one.data();
    std::int64_t position = 0;
    // Frames 13000 to 13999 were not supplied and must become zeros. The position returned is the
    // byte offset after the new frames, 44 + 14010 * 2 = 28064. The file is long enough for a peak
    // file, but the jump makes the writer give it up.
    ASSERT_TRUE(writer.WriteSamples(&p, 10, 14000, &position));
    EXPECT_EQ(44 + 14010 * 2, position);
    ASSERT_TRUE(writer.Close(true, nullptr));
  }
  Bytes const wav = ReadBytes(Path("g.wav"));
  ASSERT_EQ(44u + 14010u * 2u, wav.size());
  for (std::size_t i = 13000; i < 14000; ++i)
    ASSERT_EQ(0, Le16(wav, 44 + i * 2)) << i;
  EXPECT_EQ(16384, Le16(wav, 44 + 14000 * 2));
  EXPECT_FALSE(Exists(Path("g.gpk")));
}

TEST_F(AudioFileWriter, OverwritingEarlierFramesKeepsTheLengthAndTheNewSamples) {
  {
    TAudioFileWriter writer(Params("o.wav", kTypeWave, kSfInt16LE, 1));
    ASSERT_TRUE(WriteRamp(writer, 1, 70000, 4096));
    std::vector<float> one(3, -0.5f);
    float const* p = one.data();
    // Only frames 10 to 12 change. Frame 13 shows that the overwrite stops in time, and the last
    // frame shows that the earlier end of the file is kept.
    ASSERT_TRUE(writer.WriteSamples(&p, 3, 10));
    ASSERT_TRUE(writer.Close(true, nullptr));
  }
  Bytes const wav = ReadBytes(Path("o.wav"));
  ASSERT_EQ(44u + 70000u * 2u, wav.size());
  EXPECT_EQ(-16384, Le16(wav, 44 + 10 * 2));
  EXPECT_EQ(-16384, Le16(wav, 44 + 12 * 2));
  EXPECT_EQ(static_cast<std::int16_t>(Ramp(13, 0) * 32768.0f), Le16(wav, 44 + 13 * 2));
  EXPECT_EQ(static_cast<std::int16_t>(Ramp(69999, 0) * 32768.0f), Le16(wav, 44 + 69999 * 2));
}

TEST_F(AudioFileWriter, MonoSourceFillsBothChannelsAndStereoSourceMixesToMono) {
  {
    TAudioFileWriter writer(Params("m2.wav", kTypeWave, kSfInt16LE, 2, 1));
    ASSERT_TRUE(WriteRamp(writer, 1, 300));
    ASSERT_TRUE(writer.Close(true, nullptr));
  }
  {
    TAudioFileWriter writer(Params("s1.wav", kTypeWave, kSfInt16LE, 1, 2));
    ASSERT_TRUE(WriteRamp(writer, 2, 300));
    ASSERT_TRUE(writer.Close(true, nullptr));
  }
  Bytes const two = ReadBytes(Path("m2.wav"));
  Bytes const one = ReadBytes(Path("s1.wav"));
  ASSERT_EQ(44u + 300u * 4u, two.size());
  ASSERT_EQ(44u + 300u * 2u, one.size());
  // A mono source is copied to both sides, and stereo becomes the mean of the two: frame 0 has
  // -1000 / 1024 and 0, which gives -500 / 1024, stored as -16000.
  for (std::size_t i = 0; i < 300; ++i) {
    std::int16_t const left = static_cast<std::int16_t>(Ramp(long(i), 0) * 32768.0f);
    ASSERT_EQ(left, Le16(two, 44 + i * 4));
    ASSERT_EQ(left, Le16(two, 46 + i * 4));
    float const mean = (Ramp(long(i), 0) + Ramp(long(i), 1)) * 0.5f;
    ASSERT_EQ(static_cast<std::int16_t>(mean * 32768.0f), Le16(one, 44 + i * 2));
  }
}

TEST_F(AudioFileWriter, UnknownCountUsesTheEstimateAndMappedModesBecomeBuffered) {
  // An expected count of -1 means unknown: the estimate is used with 5 percent added, 1000
  // becoming 1050, and modes 100 and 101 turn into 103. Other negative counts are taken by
  // magnitude, so -5 prepares 5 frames and keeps mode 100.
  struct Case {
    std::int32_t expected, estimate;
    int mode, mode_out;
    std::int32_t frames;
  } const cases[] = {{-1, 1000, 100, 103, 1050}, {-1, 1000, 101, 103, 1050}, {-1, 0, -1, 103, 0},
                     {-5, 0, 100, 100, 5},       {20, 0, 104, 103, 20},      {20, 0, 105, 105, 20}};
  for (Case const& c : cases) {
    TAudioWriterParams p = Params("e.wav", kTypeWave, kSfInt16LE, 1);
    p.ExpectedFrames = c.expected;
    p.Estimate = c.estimate;
    p.Mode = c.mode;
    TAudioFileWriter writer(p);
    EXPECT_EQ(c.frames, writer.GetExpectedFrames()) << c.expected << " " << c.mode;
    EXPECT_EQ(c.mode_out, writer.GetMode()) << c.expected << " " << c.mode;
    writer.Close(false, nullptr);
  }
}

TEST_F(AudioFileWriter, MappedModesWriteIntoTheMappingAndPastItThroughTheBuffer) {
  // Fewer frames than prepared (the file is cut), as many, and more (the
  // rest goes through the buffer); a block written again in the middle.
  struct Case {
    int mode;
    std::int32_t expected;
    long frames;
  } const cases[] = {{100, 20000, 15000}, {101, 20000, 20000}, {100, 20000, 26000}};
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.frames);
    TAudioWriterParams p = Params("m.wav", kTypeWave, kSfInt16LE, 2);
    p.ExpectedFrames = c.expected;
    p.Mode = c.mode;
    {
      TAudioFileWriter writer(p);
      EXPECT_EQ(c.mode, writer.GetMode());
      ASSERT_TRUE(WriteRamp(writer, 2, c.frames, 1500));
      // Frames 5000 to 5099 are written a second time, which lies within the prepared 20000 frames
      // in all three cases.
      std::vector<float> again(100, 0.5f);
      float const* twice[] = {again.data(), again.data()};
      ASSERT_TRUE(writer.WriteSamples(twice, 100, 5000));
      std::vector<float> left(3), right(3);
      float* back[] = {left.data(), right.data()};
      // The read straddles the end of the rewritten part: 5099 is its last frame and must be 0.5,
      // while 5100 must still have the ramp's value.
      ASSERT_EQ(3, writer.ReadSamplesBack(back, 5099, 3));
      EXPECT_EQ(0.5f, left[0]);
      EXPECT_EQ(Ramp(5100, 0), left[1]);
      ASSERT_TRUE(writer.Close(true, nullptr));
    }
    Bytes const wav = ReadBytes(Path("m.wav"));
    ASSERT_EQ(44u + std::size_t(c.frames) * 4u, wav.size());
    // The size field of the data chunk must count the frames really written, not the 20000
    // prepared.
    EXPECT_EQ(std::uint32_t(c.frames) * 4, ReadLE32(&wav[40]));
    for (long i : {0L, 4999L, 5100L, c.frames - 1})
      EXPECT_EQ(static_cast<std::int16_t>(Ramp(i, 1) * 32768.0f),
                Le16(wav, 44 + std::size_t(i) * 4 + 2))
          << i;
    EXPECT_EQ(16384, Le16(wav, 44 + 5000 * 4));
    EXPECT_FALSE(Exists(Path("m.gpk"))); // written out of order
  }
}

TEST_F(AudioFileWriter, DescribedRenderingStoresTheRequestedOrTheTemporaryResolution) {
  // The file pattern says what is stored, the result pattern what the caller gets to see. In the
  // second case an 8-bit source is stored in 16 bits while the result still says 8. An empty
  // target asks for a temporary file, and the first case shows the type deciding the byte order:
  // 16-bit little-endian becomes big-endian for AIFF.
  struct Case {
    char const* why;
    std::uint32_t source;
    std::int32_t requested;
    char const* target;
    int type;
    std::uint32_t stored;
    std::uint32_t result;
  } const cases[] = {{"requested, adapted to AIFF", kSfInt24LE, std::int32_t(kSfInt16LE), "d.aif",
                      kTypeAiff, kSfInt16BE, kSfInt16BE},
                     {"8 bits below the temporary resolution", kSfUnsigned8, -2, "", kTypeWave,
                      kSfInt16LE, kSfUnsigned8},
                     {"24 bits above it", kSfInt24LE, -2, "", kTypeWave, kSfInt24LE, kSfInt24LE}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.why);
    TAudioWriterDescription d;
    d.SourcePattern = TSamplePattern(c.source, 2, true, 44100);
    d.Start = 100;
    d.Length = 1000;
    d.SelectedChannels = 1;
    d.BlockRate = 22050;
    if (*c.target != 0)
      d.Target = Name(Path(c.target));
    d.Format = TAudioFileFormat(c.type);
    d.RequestedCode = c.requested;
    d.MakePeaks = false;
    TAudioFileWriter writer(d);
    EXPECT_EQ(c.stored, writer.GetFilePattern().Format.Code);
    EXPECT_EQ(1, writer.GetFilePattern().GetChannelCount());
    EXPECT_EQ(22050, writer.GetFilePattern().SampleRate);
    // 1000 source frames at 44100 Hz are 500 at the block rate of 22050 Hz, so the blocks passed
    // in are already at the new rate.
    EXPECT_EQ(500, writer.GetExpectedFrames());
    EXPECT_EQ(c.result, writer.GetResultPattern().Format.Code);
    EXPECT_EQ(1, writer.GetResultPattern().GetChannelCount());
    EXPECT_EQ(22050, writer.GetResultPattern().SampleRate);
    // A temporary file's result has the selected channels, not the source's.
    EXPECT_EQ(*c.target == 0, writer.GetChannelCountChanged());
    std::vector<float> block(500, 0.25f);
    float const* p = block.data();
    ASSERT_TRUE(writer.WriteSamples(&p, 500, -1));
    TAudioFile* file = nullptr;
    // The request is initialised before its fields are set, so the fields not named here have
    // defined values. The reopened file comes back through AudioFileOut.
    TWriterCloseRequest request;
    InitWriterCloseRequest(request);
    request.Reopen = 1;
    request.AudioFileOut = &file;
    ASSERT_TRUE(writer.Close(true, &request));
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(500, file->GetFrameCount());
    EXPECT_EQ(*c.target == 0 ? 1 : 0, request.RateChanged);
    // The reopened file outlasts the writer, so the test has to let go of it first and then have
    // the released files closed, before the next case goes on.
    file->DetachOwner();
    CloseReleasedAudioFiles();
  }
}

TEST_F(AudioFileWriter, DestroyedWithoutCloseLeavesNeitherFileNorPeakFile) {
  {
    TAudioFileWriter writer(Params("d.wav", kTypeWave, kSfInt16LE, 1));
    ASSERT_TRUE(WriteRamp(writer, 1, 20000));
    EXPECT_TRUE(Exists(Path("d.wav")));
    // The peak file exists while the writing is still going on, so giving up has two files to
    // remove. 20000 frames are more than the 12800 a peak file needs.
    EXPECT_TRUE(Exists(Path("d.gpk")));
  }
  EXPECT_FALSE(Exists(Path("d.wav")));
  EXPECT_FALSE(Exists(Path("d.gpk")));
  {
    TAudioFileWriter writer(Params("f.wav", kTypeWave, kSfInt16LE, 1));
    ASSERT_TRUE(WriteRamp(writer, 1, 20000));
    EXPECT_FALSE(writer.Close(false, nullptr));
  }
  EXPECT_FALSE(Exists(Path("f.wav")));
  EXPECT_FALSE(Exists(Path("f.gpk")));
}

// The plug-ins' formats store mono and stereo: six channels are refused
// before anything is written, with a text that says so and not with the
// failed write's text about a full disk.
TEST_F(AudioFileWriter, APlugInFormatRefusesMoreThanTwoChannelsSayingWhy) {
  TFileInputOutputPlugin const* const lossless = FindPluginByType(kTypeLossless);
  ASSERT_NE(lossless, nullptr);
  char expected[512];
  // The expected text is built from the same template, with the plug-in's own long name and the
  // refused channel count of 6, so the test holds for whatever wording the string file has.
  std::snprintf(expected, sizeof expected, Text(kTextPluginRefusesChannels).c_str(),
                lossless->Descriptor.LongName, 6);
  // The results of the write and the close are ignored on purpose: what counts is the text raised
  // along the way and that no file is left.
  std::string const raised = RaisedText([&] {
    TAudioFileWriter writer(Params("six.zqx", kTypeLossless, kSfInt16LE, 6));
    WriteRamp(writer, 6, 1000);
    writer.Close(true, nullptr);
  });
  EXPECT_EQ(raised, expected);
  EXPECT_NE(raised, Text(kTextWriterFailed));
  EXPECT_FALSE(Exists(Path("six.zqx")));
  // Stereo goes through the same writer.
  {
    TAudioFileWriter writer(Params("two.zqx", kTypeLossless, kSfInt16LE, 2));
    ASSERT_TRUE(WriteRamp(writer, 2, 1000));
    EXPECT_TRUE(writer.Close(true, nullptr));
  }
  EXPECT_TRUE(Exists(Path("two.zqx")));
}

// The marker file shares the base name of the target, k.mrk with k.wav. It must go even though the
// writer is closed as failed, unless KeepMarker is set.
TEST_F(AudioFileWriter, StaleMarkerFileIsDeletedUnlessKept) {
  WriteBytes(Path("k.mrk"), Hex("01 02"));
  WriteBytes(Path("l.mrk"), Hex("01 02"));
  {
    TAudioFileWriter writer(Params("k.wav", kTypeWave, kSfInt16LE, 1));
    writer.Close(false, nullptr);
  }
  TAudioWriterParams p = Params("l.wav", kTypeWave, kSfInt16LE, 1);
  p.KeepMarker = true;
  {
    TAudioFileWriter writer(p);
    writer.Close(false, nullptr);
  }
  EXPECT_FALSE(Exists(Path("k.mrk")));
  EXPECT_TRUE(Exists(Path("l.mrk")));
}

TEST_F(AudioFileWriter, AiffAndAuStoreBigEndianAndReopenWithTheirFrameCount) {
  struct Case {
    char const* name;
    int type;
    std::uint32_t code;
    std::size_t header;
  } const cases[] = {{"x.aif", kTypeAiff, kSfInt16LE, 0}, {"x.au", kTypeAu, kSfInt16LE, 32}};
  for (Case const& c : cases) {
    TAudioFile* file = nullptr;
    {
      TAudioFileWriter writer(Params(c.name, c.type, c.code, 2));
      EXPECT_EQ(kSfInt16BE, writer.GetFilePattern().Format.Code) << c.name;
      ASSERT_TRUE(WriteRamp(writer, 2, 501));
      TWriterCloseRequest request;
      InitWriterCloseRequest(request);
      request.Reopen = 1;
      request.AudioFileOut = &file;
      ASSERT_TRUE(writer.Close(true, &request)) << c.name;
    }
    ASSERT_NE(nullptr, file) << c.name;
    EXPECT_EQ(501, file->GetFrameCount()) << c.name;
    EXPECT_EQ(2, file->GetChannelCount());
    EXPECT_TRUE(file->IsRegistered());
    Bytes const bytes = ReadBytes(Path(c.name));
    // The right sample of the last frame: 500 frames of 4 bytes, then 2 bytes for the left sample.
    // The start comes from DataOffset, so the test need not know the header's length, and the
    // bytes are joined high byte first.
    std::size_t const at = std::size_t(file->DataOffset) + 4 * 500 + 2;
    ASSERT_LT(at + 1, bytes.size());
    EXPECT_EQ(static_cast<std::int16_t>(Ramp(500, 1) * 32768.0f),
              static_cast<std::int16_t>((bytes[at] << 8) | bytes[at + 1]))
        << c.name;
    file->DetachOwner();
    CloseReleasedAudioFiles();
  }
}

TEST_F(AudioFileWriter, RateConversionWritesTheConvertedLength) {
  TAudioFile* file = nullptr;
  {
    TAudioFileWriter writer(Params("r.wav", kTypeWave, kSfInt16LE, 1, 1, 22050, 44100));
    // A constant signal stays constant through the conversion, so its level can be checked: 0.25 *
    // 32768 = 8192. Frame 500 of 2000 lies well away from both edges.
    std::vector<float> block(4000, 0.25f);
    float const* p = block.data();
    ASSERT_TRUE(writer.WriteSamples(&p, 4000, -1));
    file = CloseAndReopen(writer);
  }
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(2000, file->GetFrameCount());
  EXPECT_EQ(22050, file->SampleRate);
  Bytes const wav = ReadBytes(Path("r.wav"));
  EXPECT_EQ(8192, Le16(wav, 44 + 500 * 2));
  file->DetachOwner();
  CloseReleasedAudioFiles();
}

TEST_F(AudioFileWriter, UpsamplingInSeveralPassesEndsAtTheInputsLengthExactly) {
  // Six output frames an input frame: a block of 1000 gives 6000, three
  // passes of the converter's 2048-frame output.
  TAudioFile* file = nullptr;
  {
    TAudioFileWriter writer(Params("u.wav", kTypeWave, kSfInt16LE, 1, 1, 48000, 8000));
    std::vector<float> block(1000, 0.25f);
    float const* p = block.data();
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(writer.WriteSamples(&p, 1000, -1));
    // A shorter last block makes 3333 input frames, so the end falls in the middle of a block and
    // must still give exactly 19998 frames. Among the frames checked below, 2047 and 2048 lie on
    // both sides of a pass, and 6000 begins the second block's output.
    ASSERT_TRUE(writer.WriteSamples(&p, 333, -1));
    file = CloseAndReopen(writer);
  }
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(3333 * 6, file->GetFrameCount());
  Bytes const wav = ReadBytes(Path("u.wav"));
  // The band-limited converter rings at the two edges of the constant.
  for (long i : {1000L, 2047L, 2048L, 6000L, 18000L})
    EXPECT_NEAR(8192, Le16(wav, 44 + std::size_t(i) * 2), 2) << i;
  file->DetachOwner();
  CloseReleasedAudioFiles();
}

TEST_F(AudioFileWriter, TemporaryFileReopensAsTemporaryWithItsFrames) {
  TAudioWriterParams p = Params("", kTypeRaw, kSfInt16LE, 2);
  // Without a target name the writer chooses a temporary file, and the reopened file must still be
  // marked as one.
  p.Target = TFileName();
  TAudioFile* file = nullptr;
  {
    TAudioFileWriter writer(p);
    ASSERT_TRUE(WriteRamp(writer, 2, 777));
    TWriterCloseRequest request;
    InitWriterCloseRequest(request);
    request.Reopen = 1;
    request.AudioFileOut = &file;
    ASSERT_TRUE(writer.Close(true, &request));
  }
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(777, file->GetFrameCount());
  EXPECT_EQ(1, file->Temporary);
  file->DetachOwner();
  CloseReleasedAudioFiles();
}

std::int32_t Answer7(MessTerminateWaveProcess& message) {
  // 99 is the last of the 100 frames, counted from 0. The answer 7 therefore shows that the
  // message came with an open file and the right end, while 3 would show that it came with wrong
  // contents.
  return message.File != nullptr && message.End == 99 ? 7 : 3;
}

TEST_F(AudioFileWriter, ResultMessageIsAnsweredOnTheUiThreadAndFromAWorker) {
  // The handler is global, so the old one is put back at the end.
  TWriterResultHandler const old = SetWriterResultHandler(&Answer7);
  for (bool worker : {false, true}) {
    std::string const name = worker ? "w.wav" : "u.wav";
    TAudioFileWriter writer(Params(name.c_str(), kTypeWave, kSfInt16LE, 1));
    ASSERT_TRUE(WriteRamp(writer, 1, 100));
    TAudioFile* file = nullptr;
    std::int32_t result = -1;
    TWriterCloseRequest request;
    InitWriterCloseRequest(request);
    request.Reopen = 1;
    request.PostMessage = 1;
    request.AudioFileOut = &file;
    request.ResultOut = &result;
    bool closed = false;
    if (worker) {
      // Release/acquire: once the loop sees the close finished, the close's
      // results are there (the join below would order them too).
      std::atomic<bool> finished{false};
      // The worker writes closed and, through the request, file and result, which belong to this
      // thread's frame. They may be read here only after the join, and they must outlive the
      // thread.
      std::thread thread([&] {
        closed = writer.Close(true, &request);
        finished.store(true, std::memory_order_release);
      });
      // The UI thread ignores the wake-ups of the first second: the waiting
      // worker must ask again, then the message is delivered (or, failing
      // that, after five seconds, and the check below fails).
      DWORD const start = GetTickCount();
      bool late = false;
      // This thread has to keep pumping, since the worker's close waits for the answer given here.
      // Wake-ups are taken off the queue without being acted on until one arrives at least 900 ms
      // after the start, which only a repeated request can be.
      while (!finished.load(std::memory_order_acquire)) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
          if (msg.hwnd == nullptr && msg.message == kWakeUpMainThreadMessage &&
              GetTickCount() - start >= 900)
            late = true;
        if (late || GetTickCount() - start > 5000)
          ProcessInterthreadMessages();
        // The short pause keeps the loop from using the processor while it waits.
        Sleep(5);
      }
      thread.join();
      EXPECT_TRUE(late);
    } else {
      closed = writer.Close(true, &request);
    }
    EXPECT_TRUE(closed) << name;
    EXPECT_EQ(7, result) << name;
    ASSERT_NE(nullptr, file);
    file->DetachOwner();
    CloseReleasedAudioFiles();
  }
  SetWriterResultHandler(old);
}

unsigned long DiskFull(TFile const&, unsigned long) {
  // Fails each write, whatever file or error it is called with.
  return ERROR_DISK_FULL;
}

TEST_F(AudioFileWriter, FailedWriteReturnsFalseOnceAndTheCloseLeavesNoFile) {
  TAudioFileWriter* writer = new TAudioFileWriter(Params("z.wav", kTypeWave, kSfInt16LE, 1));
  // The fault is set after the writer is made, so the file exists by then and the failure falls
  // into the writing of samples.
  TFile::TWriteFault const old = TFile::SetWriteFault(&DiskFull);
  bool const wrote = WriteRamp(*writer, 1, 70000, 4096);
  // The null channel list is deliberate: once a write has failed, the next call must return false
  // before it looks at the data.
  bool const again = writer->WriteSamples(nullptr, 10, -1);
  TFile::SetWriteFault(old);
  EXPECT_FALSE(wrote);
  EXPECT_FALSE(again);
  // Writes work again by now, but the writer must remember the earlier failure and report it
  // instead of finishing a file with a gap.
  EXPECT_FALSE(writer->Close(true, nullptr));
  delete writer;
  EXPECT_FALSE(Exists(Path("z.wav")));
  EXPECT_FALSE(Exists(Path("z.gpk")));
}

TEST_F(AudioFileWriter, ReadBackGivesTheWrittenFramesAndZerosPastTheEnd) {
  TAudioFileWriter writer(Params("rb.wav", kTypeWave, kSfInt16LE, 2));
  ASSERT_TRUE(WriteRamp(writer, 2, 100));
  std::vector<float> left(20, 9.0f), right(20, 9.0f);
  float* c[] = {left.data(), right.data()};
  // Only frames 90 to 99 exist, yet the call reports all 20: the missing ten are filled with zeros
  // and counted. The buffers start at 9.0f, so frames left untouched would show.
  ASSERT_EQ(20, writer.ReadSamplesBack(c, 90, 20));
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(static_cast<std::int16_t>(Ramp(90 + i, 0) * 32768.0f) / 32768.0f,
              left[std::size_t(i)]);
    EXPECT_EQ(static_cast<std::int16_t>(Ramp(90 + i, 1) * 32768.0f) / 32768.0f,
              right[std::size_t(i)]);
  }
  for (std::size_t i = 10; i < 20; ++i)
    EXPECT_EQ(0.0f, left[i] + right[i]) << i;
  // The read-back must not move the place where appending goes on, so the file ends with 100 + 10
  // frames.
  ASSERT_TRUE(WriteRamp(writer, 2, 10)); // writing goes on after a read-back
  EXPECT_TRUE(writer.Close(true, nullptr));
  EXPECT_EQ(44u + 110u * 4u, ReadBytes(Path("rb.wav")).size());
}

} // namespace
