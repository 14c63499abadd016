/*
 * Fixes the numeric sample format codes, the sizes derived from them and the mu-law conversion.
 * The format tests go from depth and byte order to a code, and from a code back to depth and
 * bytes. The mu-law tests check the ends of the range first and then the error of a round trip.
 */
#include "program/audio/document/SampleFormat.h"
#include "program/audio/document/MuLaw.h"

#include <gtest/gtest.h>

namespace {

// Order 1 is little-endian and 0 big-endian. A depth of 12 takes the 16-bit code, and negative
// depths ask for floating point.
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

TEST(SampleFormat, SetBitDepthKeepsTheByteOrderOfTheCode) {
  TSampleFormat big{kSfInt16BE, 16};
  // The 0 passed here does not choose big-endian: the same call below gives 131333 for the
  // little-endian code and 131334 for this one.
  EXPECT_EQ(big.SetBitDepth(24, 0), 131334u);
  EXPECT_EQ(big.BitDepth, 24);
  TSampleFormat little{kSfInt16LE, 16};
  EXPECT_EQ(little.SetBitDepth(24, 0), 131333u);
}

TEST(SampleFormat, DepthlessAndFloatCodes) {
  TSampleFormat none{0x105, 0};
  none.UpdateBitDepth();
  EXPECT_EQ(none.BitDepth, 0);
  EXPECT_EQ(none.GetBytesPerSample(), 0);
  // The depth starts at 0, so the values below must come from the code; floats report theirs as
  // negative.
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
  // With separate channels a frame counts one channel's 2 bytes; interleaved 24-bit stereo has 2 *
  // 3 = 6.
  TSamplePattern const pattern(kSfInt16LE, 2, false, 44100);
  EXPECT_EQ(pattern.GetFrameSize(), 2);
  TSamplePattern const interleaved(kSfInt24LE, 2, true, 48000);
  EXPECT_EQ(interleaved.GetFrameSize(), 6);
  EXPECT_EQ(interleaved.FramesToBytes(10), 60);
  EXPECT_STREQ(interleaved.GetSampleRateText(true).c_str(), "48.000 kHz");
  EXPECT_STREQ(TSamplePattern(kSfInt16LE, 1, true, 22050).GetSampleRateText(true).c_str(),
               "22.050 kHz");
}

TEST(MuLaw, EncodesWithTheZeroTrapAndClip) {
  EXPECT_EQ(MuLawEncode(0), 0xFF);
  // The loudest negative sample would encode to 0x00; the zero trap sends 0x02 instead.
  EXPECT_EQ(MuLawEncode(-32768), 0x02);
  // Magnitudes above 32635 are clipped to it before encoding.
  EXPECT_EQ(MuLawEncode(32767), MuLawEncode(32635));
  EXPECT_EQ(MuLawDecode(0), -32124);
  EXPECT_EQ(MuLawDecode(128), 32124);
  EXPECT_EQ(MuLawDecode(0xFF), 0);
}

TEST(MuLaw, DecodeOfEncodeStaysWithinTheSegmentStep) {
  for (int v = -32000; v <= 32000; v += 97) {
    int const back = MuLawDecode(MuLawEncode(static_cast<std::int16_t>(v)));
    int const magnitude = v < 0 ? -v : v;
    // The allowed error grows with the sample, as the mu-law steps do: a magnitude of 1000 may be
    // off by 1000 / 16 + 16 = 78. The tested range stays below the clip at 32635.
    int const step = magnitude < 256 ? 16 : magnitude / 16 + 16;
    EXPECT_LE(std::abs(back - v), step) << v;
  }
}

} // namespace
