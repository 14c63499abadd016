/*
 * Pins down the numeric format codes and what is derived from them: depth, byte order, frame size,
 * file type adaptation, layout flags, saved state and display texts. The codes stand as plain
 * numbers in the tables, so a change to the coding fails here even if the code stays consistent
 * with itself. The mu-law and byte tables are tested alongside, and those tables are global state
 * that outlives a single test.
 */
#include "program/audio/format/SampleFormat.h"
#include "program/audio/format/MuLaw.h"

#include "foundation/persistence/TTaggedStream.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Order 1 is little-endian and 0 big-endian: 33029 is 0x8105 and 33030 is 0x8106. A depth of 12
// gets the 16-bit code and 25 a 32-bit one, and negative depths ask for floats. At depth 32 order
// 0 still gives 0x40105, which ends like the little-endian 0x8105.
TEST(SampleFormat, CodesFollowDepthAndByteOrder) {
  struct {
    int depth;
    unsigned order;
    std::uint32_t code;
  } const cases[] = {{16, 1, 33029},  {16, 0, 33030},   {12, 1, 33029},  {0, 1, 8456},
                     {0, 0, 8452},    {20, 1, 66053},   {24, 0, 131334}, {25, 1, 262661},
                     {32, 0, 262405}, {-32, 1, 262417}, {-64, 0, 524561}};
  for (auto const& c : cases)
    EXPECT_EQ(MakeSampleFormatCode(c.depth, c.order), c.code) << c.depth << " " << c.order;
}

// Both calls pass order 0, yet the little-endian code stays little-endian (131333): the order
// already in the code wins over the argument.
TEST(SampleFormat, SetBitDepthKeepsTheByteOrderOfTheCode) {
  TSampleFormat big{kSfInt16BE, 16};
  EXPECT_EQ(big.SetBitDepth(24, 0), 131334u);
  EXPECT_EQ(big.BitDepth, 24);
  TSampleFormat little{kSfInt16LE, 16};
  EXPECT_EQ(little.SetBitDepth(24, 0), 131333u);
}

// BitDepth is a field of its own, starting at 0 here, and UpdateBitDepth derives it from the code.
// 0x105 has order bits but no depth, so its sample size is 0 bytes. A negative signed depth marks
// floats.
TEST(SampleFormat, DepthlessAndFloatCodes) {
  TSampleFormat none{0x105, 0};
  none.UpdateBitDepth();
  EXPECT_EQ(none.BitDepth, 0);
  EXPECT_EQ(none.GetBytesPerSample(), 0);
  TSampleFormat f{kSfFloat32LE, 0};
  f.UpdateBitDepth();
  EXPECT_EQ(f.GetSignedBitDepth(), -32);
  EXPECT_EQ(f.GetBytesPerSample(), 4);
  TSampleFormat d{kSfFloat64LE, 0};
  d.UpdateBitDepth();
  EXPECT_EQ(d.GetSignedBitDepth(), -64);
  EXPECT_EQ(d.GetBytesPerSample(), 8);
}

TEST(SampleFormat, SeparateStereoFrameIsOneSample) {
  TSamplePattern const pattern(kSfInt16LE, 2, false, 44100);
  EXPECT_EQ(pattern.GetFrameSize(), 2);
  TSamplePattern const interleaved(kSfInt24LE, 2, true, 48000);
  EXPECT_EQ(interleaved.GetFrameSize(), 6);
  EXPECT_EQ(interleaved.FramesToBytes(10), 60);
  EXPECT_STREQ(interleaved.GetSampleRateText(true).c_str(), "48.000 kHz");
  EXPECT_STREQ(TSamplePattern(kSfInt16LE, 1, true, 22050).GetSampleRateText(true).c_str(),
               "22.050 kHz");
}

TEST(SampleFormat, SetBigEndianTouchesOnlyTheOrderBits) {
  TSampleFormat f{kSfInt24LE, 24};
  f.SetBigEndian(true);
  EXPECT_EQ(f.Code, 131334u);
  f.SetBigEndian(false);
  EXPECT_EQ(f.Code, 131333u);
}

// In these rows exact turns false where the depth changes, even from 20 to 24 bits (66053 to
// 131334). A mere swap of byte order, such as 33029 to 33030 for type 4, counts as exact.
TEST(SampleFormat, AdaptToFileTypeTable) {
  struct {
    std::uint32_t code;
    int type;
    std::uint32_t to;
    bool exact;
  } const cases[] = {
      {262417, 4, 131334, false}, {262417, 5, 131334, false}, {262417, 3, 262417, true},
      {33030, 6, 33030, true},    {33029, 6, 33029, true},    {131333, 6, 33029, false},
      {8456, 5, 8514, true},      {8514, 3, 8456, true},      {66053, 5, 131334, false},
      {66054, 3, 66053, true},    {33029, 4, 33030, true},    {8452, 6, 33029, false},
      {262661, 4, 262661, true},  {33029, 1, 33029, true},
  };
  for (auto const& c : cases) {
    // Starts as the opposite of the expected value, so the call has to set it in either case.
    bool exact = !c.exact;
    EXPECT_EQ(AdaptFormatToFileType(c.code, c.type, exact), c.to) << c.code << " " << c.type;
    EXPECT_EQ(exact, c.exact) << c.code << " " << c.type;
  }
}

// The flags add up: 0x52 is 0x40 for big-endian, 0x10 for 16 bits and 0x02 for stereo, and 0x241
// is 0x200 for 24 bits, 0x40 and 0x01 for mono.
TEST(SampleFormat, LayoutFlagsBothWays) {
  EXPECT_EQ(TSamplePattern(kSfInt16LE, 1, true, 44100).GetLayoutFlags(), 0x11u);
  EXPECT_EQ(TSamplePattern(kSfInt16BE, 2, true, 44100).GetLayoutFlags(), 0x52u);
  EXPECT_EQ(TSamplePattern(kSfFloat32LE, 2, false, 44100).GetLayoutFlags(), 0x406u);
  EXPECT_EQ(TSamplePattern(kSfInt32LE, 1, true, 44100).GetLayoutFlags(), 0x21u);
  EXPECT_EQ(TSamplePattern(kSfInt24BE, 1, true, 44100).GetLayoutFlags(), 0x241u);
  EXPECT_EQ(TSamplePattern(kSfInt20LE, 1, true, 44100).GetLayoutFlags(), 0x101u);
  // Incomplete or conflicting flags still give a pattern: 0x1 has no depth and becomes 16 bits,
  // 0x20 has no channel bit and becomes stereo, and in 0x210 the 16-bit flag wins over the 24-bit
  // one.
  struct {
    std::uint32_t flags;
    std::uint32_t code;
    int channels;
    int interleaved;
  } const cases[] = {{0x49, 8452, 1, 0},    {0x0C, 8456, 2, 1},   {0x210, 33029, 2, 0},
                     {0x240, 131334, 2, 0}, {0x20, 262405, 2, 0}, {0x400, 262417, 2, 0},
                     {0x1, 33029, 1, 0},    {0x140, 66054, 2, 0}};
  for (auto const& c : cases) {
    TSamplePattern p;
    p.SetFromLayoutFlags(c.flags);
    EXPECT_EQ(p.Format.Code, c.code) << c.flags;
    EXPECT_EQ(p.GetChannelCount(), c.channels) << c.flags;
    EXPECT_EQ(p.Interleaved, c.interleaved) << c.flags;
  }
}

// An empty node restores the defaults and succeeds, while a missing one, or the right name with
// another number, returns false and must leave the object as it was.
TEST(SampleFormat, PatternStateRoundTripAndMissingNode) {
  TTaggedOutputStream out(true, "Test");
  TSamplePattern(kSfInt24BE, 1, false, 96000).WriteState(out, "pat", 1);
  out.MoveDown("bare");
  out.MoveUp();
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  TSamplePattern read;
  ASSERT_TRUE(read.RestoreState(in, "pat", 1));
  EXPECT_TRUE(IsSameSamplePattern(read, TSamplePattern(kSfInt24BE, 1, false, 96000)));
  EXPECT_EQ(read.Format.BitDepth, 24);
  TSamplePattern defaults;
  ASSERT_TRUE(defaults.RestoreState(in, "bare"));
  EXPECT_TRUE(IsSameSamplePattern(defaults, TSamplePattern(kSfInt16LE, 2, true, 44100)));
  TSamplePattern kept(kSfInt16BE, 1, true, 8000);
  EXPECT_FALSE(kept.RestoreState(in, "pat", 0));
  EXPECT_TRUE(IsSameSamplePattern(kept, TSamplePattern(kSfInt16BE, 1, true, 8000)));
  TSampleFormat format{kSfInt24LE, 24};
  EXPECT_FALSE(format.RestoreState(in, "none"));
  EXPECT_EQ(format.Code, 131333u);
}

TEST(SampleFormat, TextsAndExtensions) {
  TSamplePattern const p(kSfInt16LE, 2, true, 44100);
  EXPECT_STREQ(p.GetSampleRateText(false).c_str(), "44 100 Hz");
  EXPECT_STREQ(p.GetSampleRateText(true).c_str(), "44.100 kHz");
  // The results agree with (3 + 2) * 4 bytes for interleaved stereo and 2 * 2 bytes for separate
  // channels, where the first argument adds nothing.
  EXPECT_EQ(p.GetByteOffset(3, 2), 20);
  EXPECT_EQ(TSamplePattern(kSfInt16LE, 2, false, 44100).GetByteOffset(3, 2), 4);
  EXPECT_STREQ(FileTypeExtension(3).c_str(), "wav");
  EXPECT_STREQ(FileTypeExtension(11).c_str(), "avi");
  EXPECT_STREQ(FileTypeExtension(999).c_str(), "");
}

// Magnitudes clip at 32635, so 32767 gets the same code. Code 0 still decodes, to -32124, although
// the encoder replaces it with 0x02.
TEST(MuLaw, EncodesWithTheZeroTrapAndClip) {
  EXPECT_EQ(MuLawEncode(0), 0xFF);
  EXPECT_EQ(MuLawEncode(-32768), 0x02);
  EXPECT_EQ(MuLawEncode(32767), MuLawEncode(32635));
  EXPECT_EQ(MuLawDecode(0), -32124);
  EXPECT_EQ(MuLawDecode(128), 32124);
  EXPECT_EQ(MuLawDecode(0xFF), 0);
}

TEST(MuLaw, ByteTablesFilledOnce) {
  InitByteToInt16Tables();
  ASSERT_TRUE(AreByteToInt16TablesReady());
  // The byte becomes the high byte of the sample: signed 127 is 127 * 256 = 32512, and unsigned
  // 127 is (127 - 128) * 256 = -256.
  struct {
    int byte;
    int fromSigned;
    int fromUnsigned;
  } const cases[] = {{0, 0, -32768}, {127, 32512, -256}, {128, -32768, 0}, {255, -256, 32512}};
  for (auto const& c : cases) {
    EXPECT_EQ(SignedByteToInt16[c.byte], c.fromSigned) << c.byte;
    EXPECT_EQ(UnsignedByteToInt16[c.byte], c.fromUnsigned) << c.byte;
  }
  SignedByteToInt16[1] = 7; // a second call must not refill
  InitByteToInt16Tables();
  EXPECT_EQ(SignedByteToInt16[1], 7);
  // Puts back the right value, 1 * 256, because the table is shared with the other tests.
  SignedByteToInt16[1] = 256;
}

TEST(MuLaw, DecodeOfEncodeStaysWithinTheSegmentStep) {
  for (int v = -32000; v <= 32000; v += 97) {
    int const back = MuLawDecode(MuLawEncode(static_cast<std::int16_t>(v)));
    int const magnitude = v < 0 ? -v : v;
    // Mu-law steps grow with the magnitude, so the allowed error does too: 16 at 100, but 32000 /
    // 16 + 16 = 2016 at 32000.
    int const step = magnitude < 256 ? 16 : magnitude / 16 + 16;
    EXPECT_LE(std::abs(back - v), step) << v;
  }
}

// GoogleTest doesn't let TEST and TEST_F share a suite name, so the tests that need the fixture
// get their own.
class SampleFormatTexts : public AudioTest::TAudioFilesTest {};

// The texts come from the program's string file, chosen by channels, depth
// and layout.
TEST_F(SampleFormatTexts, ChosenByChannelsDepthAndLayout) {
  struct {
    std::uint32_t code;
    int channels;
    bool interleaved;
    int rate;
    char const* format;
    char const* mode;
    char const* channel;
    char const* channelFloat;
  } const cases[] = {
      {kSfUnsigned8, 1, true, 22050, "8-bit mono", "mono", "Mono, 8 bit, 22.050 kHz",
       "Mono, 8 bit, 22.050 kHz"},
      {kSfInt16LE, 2, true, 44100, "16-bit stereo", "stereo", "Stereo, 16 bit, 44.100 kHz",
       "Stereo, 16 bit, 44.100 kHz"},
      {kSfInt24LE, 2, false, 48000, "24-bit stereo", "stereo",
       "Separate channels, 24 bit, 48.000 kHz", "Separate channels, 24 bit, 48.000 kHz"},
      {kSfFloat32LE, 1, true, 96000, "32-bit mono", "mono", "Mono, 32 bit, 96.000 kHz",
       "Mono, 32 bit float, 96.000 kHz"},
  };
  for (auto const& c : cases) {
    TSamplePattern const pattern(c.code, c.channels, c.interleaved, c.rate);
    EXPECT_STREQ(pattern.GetFormatText().c_str(), c.format) << c.code;
    EXPECT_STREQ(pattern.GetChannelModeText().c_str(), c.mode) << c.code;
    EXPECT_STREQ(pattern.GetChannelText(false).c_str(), c.channel) << c.code;
    EXPECT_STREQ(pattern.GetChannelText(true).c_str(), c.channelFloat) << c.code;
  }
  // The sign matters: -32 names the float format, while 32 gives the same text as 12.
  EXPECT_STREQ(SampleDepthName(-32).c_str(), "32 bit float");
  EXPECT_STREQ(SampleDepthName(20).c_str(), "20 bit");
  EXPECT_STREQ(SampleDepthName(12).c_str(), "16 bit");
  EXPECT_STREQ(SampleDepthName(32).c_str(), "16 bit");
}

} // namespace
