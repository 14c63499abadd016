/*
 * Checks the conversion between float samples and stored formats, both one sample at a time
 * through a TSampleCursor and in interleaved runs through the block calls. Known values go one
 * way, are read back and compared, and the longest test takes the single-sample calls as the
 * reference for the 16-bit block loops. Buffers start with fill values such as 9.0f or 0xAB, so
 * that a write past the end shows. The last test resizes and frees channel buffers and converts
 * nothing.
 */
#include "program/audio/format/SampleConversion.h"
#include "program/audio/format/SampleFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Joins the two bytes low byte first, so the result doesn't depend on the machine's byte order.
std::int16_t FloatTo16(float value) {
  float const* channels[] = {&value};
  std::uint8_t out[2];
  ConvertSamplesFromFloat(channels, 0, 1, 1, out, 0, kSfInt16LE);
  return static_cast<std::int16_t>(out[0] | (out[1] << 8));
}

// 0.99999 * 32768 is about 32767.67 and must become 32767; -0.00001 * 32768 is about -0.33 and
// must become 0, where rounding down would give -1. 1.0 would be 32768, one more than 16 bits
// hold, so it clips, while -1.0 fits exactly.
TEST(SampleConversion, FloatTo16TruncatesTowardZeroAndClips) {
  struct {
    float in;
    std::int16_t out;
  } const cases[] = {{1.0f, 32767}, {-1.0f, -32768}, {0.99999f, 32767}, {-0.00001f, 0},
                     {2.5f, 32767}, {-7.0f, -32768}, {0.5f, 16384},     {-0.5f, -16384}};
  for (auto const& c : cases)
    EXPECT_EQ(FloatTo16(c.in), c.out) << c.in;
}

float ReadOne(std::vector<std::uint8_t> bytes, std::uint32_t format) {
  TSampleCursor const cursor{bytes.data(), format, 0, 1};
  return ReadSampleAsFloat(cursor);
}

// Full negative scale must land on exactly -1: 00 00 80 in little-endian 24 bits is -8388608,
// divided by 8388608. Unsigned bytes are centred on 0x80, so 0x80 reads as 0 there but as -1 when
// signed.
TEST(SampleConversion, SingleSamplesReadAtFullScale) {
  EXPECT_EQ(ReadOne({0x00, 0x00, 0x80}, kSfInt24LE), -1.0f);
  EXPECT_EQ(ReadOne({0x80, 0x00, 0x00}, kSfInt24BE), -1.0f);
  EXPECT_EQ(ReadOne({0x80}, kSfUnsigned8), 0.0f);
  EXPECT_EQ(ReadOne({0x00}, kSfUnsigned8), -1.0f);
  EXPECT_EQ(ReadOne({0x80}, kSfSigned8), -1.0f);
  EXPECT_EQ(ReadOne({0x00, 0x80}, kSfInt16LE), -1.0f);
  EXPECT_EQ(ReadOne({0x40, 0x00}, kSfInt16BE), 0.5f);
  EXPECT_EQ(ReadOne({0x00, 0x00, 0x00, 0x40}, kSfInt32LE), 0.5f);
  TSampleCursor const none{nullptr, kSfInt16LE, 0, 1};
  EXPECT_EQ(ReadSampleAsFloat(none), 0.0f);
  EXPECT_EQ(ReadSampleAsInt16(none), 0);
}

// The write replaces the whole word: the low 24 bits become ones and the old top byte 0xDE becomes
// 0, not a copy of the sign. Reading must therefore extend the sign from bit 23. In the plain
// 32-bit format the same value sits in the upper 24 bits.
TEST(SampleConversion, MinusOneInto24In32WithoutHighJustificationKeepsLow24Bits) {
  std::uint32_t word = 0xDEADBEEF;
  TSampleCursor const cursor{&word, kSfInt24In32LE, 0, 1};
  WriteSampleFromInt24(cursor, -1);
  EXPECT_EQ(word, 0x00FFFFFFu);
  EXPECT_EQ(ReadSampleAsInt24(cursor), -1);
  std::uint32_t high = 0;
  TSampleCursor const justified{&high, kSfInt32LE, 0, 1};
  WriteSampleFromInt24(justified, -1);
  EXPECT_EQ(high, 0xFFFFFF00u);
  EXPECT_EQ(ReadSampleAsInt24(justified), -1);
}

// Every format code: floats written and read back differ by at most one step
// of the format, and the extremes clip.
TEST(SampleConversion, EveryFormatRoundTripsWithinOneStep) {
  // A step is 1 / 2^(bits - 1), so 20 bits give 1 / 524288. The 32-bit integers are held to the
  // 24-bit step, since a float carries 24 significant bits. Floats must come back exactly, hence
  // 0.
  struct {
    std::uint32_t code;
    int bytes;
    float step;
  } const formats[] = {{kSfUnsigned8, 1, 1.0f / 128},   {kSfSigned8, 1, 1.0f / 128},
                       {kSfMuLaw8, 1, 1.0f / 32},       {kSfInt16LE, 2, 1.0f / 32768},
                       {kSfInt16BE, 2, 1.0f / 32768},   {kSfInt20LE, 3, 1.0f / 524288},
                       {kSfInt20BE, 3, 1.0f / 524288},  {0x10105, 3, 1.0f / 524288},
                       {kSfInt24LE, 3, 1.0f / 8388608}, {kSfInt24BE, 3, 1.0f / 8388608},
                       {kSfInt32LE, 4, 1.0f / 8388608}, {kSfInt24In32LE, 4, 1.0f / 8388608},
                       {0x20405, 4, 1.0f / 8388608},    {kSfFloat32LE, 4, 0.0f}};
  std::vector<float> left = {0.0f, 0.25f, -0.25f, 0.7f, -0.9f, 0.999f, -1.0f};
  std::vector<float> right = {0.1f, -0.1f, 0.33f, -0.66f, 0.5f, -0.5f, 0.01f};
  long const frames = static_cast<long>(left.size());
  for (auto const& f : formats) {
    float const* in[] = {left.data(), right.data()};
    std::vector<std::uint8_t> data(static_cast<std::size_t>(frames * 2 * f.bytes) + 8, 0xAA);
    ConvertSamplesFromFloat(in, 0, 2, frames, data.data(), 0, f.code);
    EXPECT_EQ(data[static_cast<std::size_t>(frames * 2 * f.bytes)], 0xAA)
        << "wrote past " << f.code;
    std::vector<float> l(left.size()), r(right.size());
    float* out[] = {l.data(), r.data()};
    EXPECT_EQ(ConvertInterleavedToFloat(data.data(), 0, 2, -1, frames, out, 0, 0, f.code), 2);
    // Mu-law: its coarsest step, and full-scale negative coded 0x02 (the zero
    // trap), which reads back as -30076 / 32768.
    float const tolerance = f.code == kSfMuLaw8 ? 0.09f : f.step;
    // In mu-law -1.0 comes back as about -0.918, an error of 0.082, which the table's step of 1 /
    // 32 would not allow.
    for (long i = 0; i < frames; ++i) {
      EXPECT_NEAR(l[i], left[i], tolerance) << f.code << " frame " << i;
      EXPECT_NEAR(r[i], right[i], tolerance) << f.code << " frame " << i;
      TSampleCursor const cursor{data.data(), f.code, i, 2};
      EXPECT_EQ(ReadSampleAsFloat(cursor), l[i]) << f.code;
    }
  }
}

TEST(SampleConversion, OneChannelIntoAnotherBufferAndNullDataGivesSilence) {
  std::int16_t const data[] = {100, -200, 300, -400};
  std::vector<float> a(2, 9.0f), b(4, 9.0f);
  float* out[] = {a.data(), b.data()};
  // Channel 1 of two goes into buffer 1 from index 2 on, so b[2] and b[3] get -200 and -400 while
  // a keeps its fill. The result counts the channels converted.
  EXPECT_EQ(ConvertInterleavedToFloat(data, 0, 2, 1, 2, out, 2, 1, kSfInt16LE), 1);
  EXPECT_EQ(a[0], 9.0f);
  EXPECT_EQ(b[2], -200.0f / 32768);
  EXPECT_EQ(b[3], -400.0f / 32768);
  ConvertInterleavedToFloat(nullptr, 0, 2, -1, 2, out, 0, 0, kSfInt16LE);
  EXPECT_EQ(a[1], 0.0f);
  EXPECT_EQ(b[0], 0.0f);
}

// The peak is the largest magnitude in a channel: 100 and -300 give 300 / 32768. The magnitude of
// -32768 doesn't fit in 16 bits, so it has to be taken in a wider type to give 1.0.
TEST(SampleConversion, PeaksAndInt16View) {
  std::int16_t const data[] = {100, -32768, -300, 2000};
  float peaks[2];
  ScanInterleavedPeaks(data, 2, 2, peaks, kSfInt16LE);
  EXPECT_EQ(peaks[0], 300.0f / 32768);
  EXPECT_EQ(peaks[1], 1.0f);
  std::uint8_t const wide[] = {0x56, 0x34, 0x12};
  TSampleCursor const cursor{const_cast<std::uint8_t*>(wide), kSfInt24LE, 0, 1};
  EXPECT_EQ(ReadSampleAsInt16(cursor), 0x1234);
}

// The block loops of 16-bit little-endian mono and stereo (several samples
// a step, the rest one by one) give what the sample-by-sample reading and
// writing give, at every length and offset around their steps, with
// samples at the ends of the range, NaN and infinities among the floats.
TEST(SampleConversion, BlocksOf16BitSamplesAgreeWithSingleSamples) {
  // The fixed seed gives the same samples in each run. Callers shift the result right, because the
  // low bits of such a generator repeat after short periods.
  std::uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  float const specials[] = {1.0f,
                            -1.0f,
                            0.99999f,
                            -0.00001f,
                            2.5f,
                            -7.0f,
                            1e30f,
                            -1e30f,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            32767.0f / 32768.0f};
  for (int channels = 1; channels <= 2; ++channels)
    for (long frames = 0; frames < 40; ++frames)
      for (long first = 0; first < 3; ++first) {
        SCOPED_TRACE(testing::Message()
                     << channels << " channels, " << frames << " frames from " << first);
        long const all = (first + frames) * channels;
        std::vector<std::uint8_t> data(std::size_t(all) * 2);
        for (long i = 0; i < all; ++i) {
          std::uint32_t const v = i % 9 == 0 ? 0x8000u : i % 11 == 0 ? 0x7FFFu : next() >> 16;
          data[std::size_t(2 * i)] = std::uint8_t(v);
          data[std::size_t(2 * i + 1)] = std::uint8_t(v >> 8);
        }
        std::vector<float> planes[2] = {std::vector<float>(std::size_t(frames) + 1, 9.0f),
                                        std::vector<float>(std::size_t(frames) + 1, 9.0f)};
        float* buffers[2] = {planes[0].data(), planes[1].data()};
        ConvertInterleavedToFloat(data.data(), first, channels, -1, frames, buffers, 0, 0,
                                  kSfInt16LE);
        // The call merges into these values, so starting from 0 means that a run without negative
        // samples leaves low at 0. The reference values below start from 0 to match.
        std::int32_t high[2] = {0, 0};
        std::int32_t low[2] = {0, 0};
        MergeInterleavedInt16Extremes(data.data() + first * channels * 2, channels, frames,
                                      kSfInt16LE, high, low);
        for (int c = 0; c < channels; ++c) {
          std::vector<float> one(std::size_t(frames) + 1, 9.0f);
          float* single[1] = {one.data()};
          ConvertInterleavedToFloat(data.data(), first, channels, c, frames, single, 0, 0,
                                    kSfInt16LE);
          std::int32_t most = 0;
          std::int32_t least = 0;
          for (long i = 0; i < frames; ++i) {
            // The base pointer moves 2 bytes for each channel, and the stride of channels samples
            // then stays within channel c.
            TSampleCursor const cursor{data.data() + 2 * c, kSfInt16LE, first + i, channels};
            EXPECT_EQ(planes[c][std::size_t(i)], ReadSampleAsFloat(cursor)) << i;
            EXPECT_EQ(one[std::size_t(i)], ReadSampleAsFloat(cursor)) << i;
            most = std::max<std::int32_t>(most, ReadSampleAsInt16(cursor));
            least = std::min<std::int32_t>(least, ReadSampleAsInt16(cursor));
          }
          EXPECT_EQ(planes[c][std::size_t(frames)], 9.0f) << "past the frames";
          EXPECT_EQ(high[c], most);
          EXPECT_EQ(low[c], least);
        }
        // And back: every float as the single writes store it.
        for (int c = 0; c < channels; ++c)
          for (long i = 0; i < frames; ++i)
            planes[c][std::size_t(i)] =
                i % 5 == 0 ? specials[std::size_t(i / 5) % 12]
                           : (static_cast<float>(next() >> 8) / 8388608.0f - 1.0f) * 1.01f;
        // The planes now hold random values up to about 1.01 in magnitude, so some may have to
        // clip. Comparing whole buffers also checks that the frames before first and the two bytes
        // after the end keep their 0xAB.
        std::vector<std::uint8_t> out(data.size() + 2, 0xAB);
        ConvertSamplesFromFloat(buffers, 0, channels, frames, out.data(), first, kSfInt16LE);
        std::vector<std::uint8_t> expected(data.size() + 2, 0xAB);
        for (int c = 0; c < channels; ++c)
          for (long i = 0; i < frames; ++i)
            WriteSampleFromFloat(
                TSampleCursor{expected.data() + 2 * c, kSfInt16LE, first + i, channels},
                planes[c][std::size_t(i)]);
        EXPECT_EQ(out, expected);
        // Gains and peaks four at a time, as one by one.
        std::vector<float> scaled(std::size_t(frames) + 1, 9.0f);
        ScaleFloatSamples(planes[0].data(), scaled.data(), frames, 0.75f);
        // The search starts from the value passed in, so with no frames 0.125 comes back.
        float peak = 0.125f;
        for (long i = 0; i < frames; ++i) {
          float const v = planes[0][std::size_t(i)] * 0.75f;
          // A NaN is unequal to itself, so EXPECT_EQ could not pass on one.
          if (v == v) {
            EXPECT_EQ(scaled[std::size_t(i)], v) << i;
          }
          peak = std::max(peak, std::fabs(planes[0][std::size_t(i)]));
        }
        EXPECT_EQ(scaled[std::size_t(frames)], 9.0f);
        EXPECT_EQ(PeakOfFloatSamples(planes[0].data(), frames, 0.125f), peak);
      }
}

TEST(SampleConversion, ResizingToFewerFramesWithoutForceKeepsTheBuffers) {
  TChannelBuffers set;
  ResizeChannelBuffers(set, 2, 1000, false, true);
  // The same pointer afterwards shows that the smaller request allocated nothing, and Length stays
  // at the 1000 there is room for. The forced resize may replace the buffers, so this pointer
  // isn't used after it.
  float* const first = set.Channels[0];
  ResizeChannelBuffers(set, 2, 500, false, true);
  EXPECT_EQ(set.Channels[0], first);
  EXPECT_EQ(set.Length, 1000);
  ResizeChannelBuffers(set, 2, 500, true, true);
  EXPECT_EQ(set.Length, 500);
  EXPECT_TRUE(FreeChannelBuffers(set));
  EXPECT_EQ(set.Channels, nullptr);
}

} // namespace
