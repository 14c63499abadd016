// The rate converter: its steps and paths, the limit and the flush, and the
// high-quality filter of the file writer against closed forms and sox.
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileWriter.h"
#include "program/audio/format/TResampler.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace AudioTest {
namespace {

// Owns per-channel blocks for the converter's protocol.
struct TBlocks {
  // Ties the channel memory to the scope. Copying is deleted because two copies would hand the
  // same channel pointers to FreeBlockSet twice.
  TBlocks(int channels, long capacity) { AllocBlockSet(Set, channels, capacity); }
  ~TBlocks() { FreeBlockSet(Set); }
  TBlocks(TBlocks const&) = delete;
  TBlocks& operator=(TBlocks const&) = delete;
  TBlockSet Set;
};

// Runs the input (with the margin of silence before and after) through the
// converter in blocks; every output frame of channel 0.
std::vector<float> Convert(TResampler& resampler, std::vector<float> const& data, int margin,
                           bool flush = true, long outCapacity = 2048, std::size_t block = 2048) {
  // The silence in front gives the filter its past for the first data frames, and the silence
  // behind gives it the future of the last ones.
  std::vector<float> input(std::size_t(margin), 0.0f);
  input.insert(input.end(), data.begin(), data.end());
  input.insert(input.end(), std::size_t(margin), 0.0f);
  TBlocks in(1, long(block));
  TBlocks out(1, outCapacity);
  std::vector<float> result;
  // Appends what the last call left in the output block and passes its code on. It has to run
  // after each Process call, since the next call reuses the same block.
  auto take = [&](int code) {
    result.insert(result.end(), out.Set.Channels[0], out.Set.Channels[0] + out.Set.Used);
    return code;
  };
  for (std::size_t at = 0; at < input.size(); at += block) {
    long const n = static_cast<long>(std::min<std::size_t>(block, input.size() - at));
    std::copy(input.begin() + long(at), input.begin() + long(at) + n, in.Set.Channels[0]);
    in.Set.Used = n;
    // Mode 0 offers a new input block; while the code is kBlockWriteAgain the output block was too
    // small, and mode 1 fetches more from the same input. The input block is refilled only after
    // this loop ends.
    for (int code = take(resampler.Process(in.Set, out.Set, 0)); code == kBlockWriteAgain;)
      code = take(resampler.Process(in.Set, out.Set, 1));
  }
  if (flush) {
    // The flush is mode 2 with an empty input block. It can also fill the output more than once,
    // so it is drained with mode 1 like any other call.
    in.Set.Used = 0;
    for (int code = take(resampler.Process(in.Set, out.Set, 2)); code == kBlockWriteAgain;)
      code = take(resampler.Process(in.Set, out.Set, 1));
  }
  return result;
}

std::vector<float> Sine(long frames, double frequency, double rate, double amplitude = 0.5) {
  std::vector<float> out(static_cast<std::size_t>(frames));
  double const pi = 4.0 * std::atan(1.0);
  for (long i = 0; i < frames; ++i)
    out[std::size_t(i)] = static_cast<float>(amplitude * std::sin(2.0 * pi * frequency * i / rate));
  return out;
}

TEST(Resampler, EqualRatesPassTheInputTimesTheCentreCoefficient) {
  TResampler resampler(1, -1, 44100, 128, 44100);
  EXPECT_EQ(resampler.GetStep(), 120.0);
  EXPECT_TRUE(resampler.IsIntegerPath());
  EXPECT_EQ(resampler.GetCapacity(), 1024);
  std::vector<float> data(5000);
  // The values are whole multiples of 1/1024 between -1000/1024 and 1000/1024, which a float holds
  // exactly; frame 1 gives (37 - 1000) / 1024. That leaves the multiplication by the coefficient
  // as the one place where rounding can occur.
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<float>(int(i * 37 % 2001) - 1000) / 1024.0f;
  // Without a limit the silence behind the data would come out as well. With it, exactly the 5000
  // data frames are expected, starting at the first data frame and not at the margin.
  resampler.SetOutputLimit(5000);
  std::vector<float> const out = Convert(resampler, data, 128);
  ASSERT_EQ(out.size(), data.size());
  float const c0 = resampler.Coefficient(0);
  EXPECT_NEAR(c0, 1.0f, 1e-6f);
  // The comparison is exact, so neighbouring input frames may add nothing that survives the
  // rounding to float.
  for (std::size_t i = 0; i < data.size(); ++i)
    ASSERT_EQ(out[i], static_cast<float>(double(data[i]) * c0)) << i;
}

TEST(Resampler, StepsStretchAndPathsFollowTheRatio) {
  TResampler half(2, -1, 44100, 128, 22050);
  // The step is 120 coefficient positions per input frame times the rate ratio: 120 * 44100 /
  // 22050 = 240. A whole step allows the integer path.
  EXPECT_EQ(half.GetStep(), 240.0);
  EXPECT_EQ(half.GetStretch(), 240);
  EXPECT_TRUE(half.IsIntegerPath());
  TResampler down(2, -1, 48000, 128, 44100);
  // 120 * 48000 / 44100 = 130.61 is not whole, so the integer path is ruled out, and the stretch
  // is the step cut down to 130.
  EXPECT_NEAR(down.GetStep(), 130.6122449, 1e-6);
  EXPECT_EQ(down.GetStretch(), 130);
  EXPECT_FALSE(down.IsIntegerPath());
  // Going up, the step would be 120 * 44100 / 48000 = 110.25, but the stretch does not fall below
  // 120: the filter widens for lower output rates and is not narrowed for higher ones.
  TResampler up(2, -1, 44100, 128, 48000);
  EXPECT_EQ(up.GetStretch(), 120);
  // The Part's window: c[i] = I0(6.8 sqrt(1 - 4 i^2 / 2400^2)) / I0(6.8)
  // times the sinc; its zeros fall on whole input frames at equal rates.
  TResampler same(1, -1, 44100, 128, 44100);
  EXPECT_NEAR(same.Coefficient(120), 0.0f, 1e-7f);
  EXPECT_NEAR(same.Coefficient(-600), 0.0f, 1e-7f);
  double const pi = 4.0 * std::atan(1.0);
  // At position 60, half an input frame from the centre, the root is taken of 1 - 14400 / 5760000
  // = 0.9975, and the sinc factor is sin(pi / 2) / (pi / 2), about 0.637.
  double const window =
      BesselI0(6.8 * std::sqrt(1.0 - 4.0 * 60.0 * 60.0 / (2400.0 * 2400.0))) / BesselI0(6.8);
  EXPECT_NEAR(same.Coefficient(60), window * 120.0 * std::sin(pi * 60.0 / 120.0) / (pi * 60.0),
              1e-6);
  EXPECT_EQ(same.Coefficient(-60), same.Coefficient(60));
}

TEST(Resampler, TheLimitEndsTheOutputAndTheFlushSetsItWhenNegative) {
  // The limit given to the constructor counts input frames. The output holds the frames whose time
  // lies before that end, hence the rounding up: 10000 * 48000 / 44100 = 10884.35 gives 10885
  // frames, while 22050 gives exactly 5000.
  for (int rate : {22050, 44100, 48000, 96000}) {
    SCOPED_TRACE(rate);
    TResampler resampler(1, 10000, 44100, 128, rate);
    std::vector<float> const out = Convert(resampler, Sine(10000, 440.0, 44100.0), 128);
    EXPECT_EQ(resampler.GetConsumed(), 10000);
    double const expected = 10000.0 * rate / 44100.0;
    EXPECT_EQ(double(out.size()), std::ceil(expected));
  }
  TResampler open(1, -1, 44100, 128, 48000);
  std::vector<float> const partial = Convert(open, Sine(3000, 440.0, 44100.0), 128, false);
  // Both values are read before the flush, because the expected limit is computed from the state
  // in which the flush finds the converter.
  std::int64_t const consumed = open.GetConsumed();
  long const fill = open.GetFill();
  TBlocks in(1, 2048);
  TBlocks out(1, 2048);
  in.Set.Used = 0;
  open.Process(in.Set, out.Set, 2);
  EXPECT_EQ(open.GetLimit(), 9 + consumed + fill - 128);
  EXPECT_FALSE(partial.empty());
}

// A sine's amplitude and phase at its frequency over whole periods.
void Measure(std::vector<float> const& x, std::size_t from, std::size_t count, double cycles,
             double& amplitude, double& phase) {
  double const pi = 4.0 * std::atan(1.0);
  double re = 0.0;
  double im = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    // The window of count frames must hold a whole number of cycles; otherwise the products of
    // sine and cosine do not cancel and both results are off.
    double const w = 2.0 * pi * cycles * double(i) / double(count);
    re += x[from + i] * std::cos(w);
    im += x[from + i] * std::sin(w);
  }
  // For x = A sin(w + p) the sums are re = A sin(p) * count / 2 and im = A cos(p) * count / 2. So
  // the root times 2 / count gives A, and atan2(re, im) gives p.
  amplitude = 2.0 * std::sqrt(re * re + im * im) / double(count);
  phase = std::atan2(re, im);
}

class HighQualityRate : public TAudioFilesTest {};

// Noise in [-0.5, 0.5), the same for the same seed.
std::vector<float> SeededNoise(std::size_t frames, unsigned seed) {
  std::vector<float> noise(frames);
  for (float& x : noise) {
    // Unsigned arithmetic wraps by definition, so the sequence is the same on each run. Fifteen of
    // the upper bits are used, which makes the largest value 32767 / 32768 - 0.5.
    seed = seed * 1103515245u + 12345u;
    x = float((seed >> 16) & 0x7FFF) / 32768.0f - 0.5f;
  }
  return noise;
}

TEST(HighQualityRateBatches, OutputsAreTheSameWhateverTheBlockSizes) {
  // Long filters make their outputs in batches as far as the ring reaches;
  // one output a call and odd input blocks make the batches small and cut
  // them elsewhere, and every frame must come out the same, bit for bit.
  std::vector<float> const noise = SeededNoise(30000, 7);
  struct {
    int From;
    int To;
  } const rates[] = {{44100, 48000}, {96000, 44100}, {88200, 44100}};
  for (auto const& r : rates) {
    SCOPED_TRACE(r.From);
    TResamplerFilter filter = kResamplerHighQuality;
    // When the rate goes down the filter has to reach over more input frames. For 96000 to 44100
    // the half width grows by 2.177 and is rounded up, so that the margin computed from it is not
    // too short.
    if (r.From > r.To)
      filter.HalfWidth = static_cast<int>(std::ceil(filter.HalfWidth * double(r.From) / r.To));
    int const margin = 2 * filter.HalfWidth + 2;
    auto run = [&](long outCapacity, std::size_t block) {
      TResampler resampler(1, long(noise.size()), r.From, margin, r.To, filter);
      return Convert(resampler, noise, margin, true, outCapacity, block);
    };
    std::vector<float> const whole = run(2048, 2048);
    EXPECT_NEAR(double(whole.size()), double(noise.size()) * r.To / r.From, 1.0);
    // With room for one frame, a Process call can return no more than that, and Convert has to ask
    // again for each further output.
    std::vector<float> const single = run(1, 333);
    ASSERT_EQ(whole.size(), single.size());
    // memcmp also tells apart values that compare equal as floats, such as 0 and -0. The size
    // check before it must be an ASSERT, or the comparison could read past the shorter vector.
    EXPECT_EQ(0, std::memcmp(whole.data(), single.data(), whole.size() * sizeof(float)));
    std::vector<float> const odd = run(997, 4096);
    ASSERT_EQ(whole.size(), odd.size());
    EXPECT_EQ(0, std::memcmp(whole.data(), odd.data(), whole.size() * sizeof(float)));
  }
}

TEST(HighQualityRateBatches, HelperThreadsMakeTheSameOutputsAsOneThread) {
  // Three channels: a pair and one alone, each with its own noise, so that
  // an output written to the wrong place or channel shows.
  int const channels = 3;
  long const frames = 60000;
  std::vector<std::vector<float>> noise;
  for (int c = 0; c < channels; ++c)
    noise.push_back(SeededNoise(std::size_t(frames), 11u + unsigned(c)));
  struct {
    int From;
    int To;
  } const rates[] = {
      {44100, 48000}, {48000, 44100}, {96000, 44100}, {88200, 44100}, {44100, 88200}};
  for (auto const& r : rates) {
    SCOPED_TRACE(r.From);
    SCOPED_TRACE(r.To);
    TResamplerFilter filter = kResamplerHighQuality;
    if (r.From > r.To)
      filter.HalfWidth = static_cast<int>(std::ceil(filter.HalfWidth * double(r.From) / r.To));
    int const margin = 2 * filter.HalfWidth + 2;
    // Pauses before the first blocks let the helpers go to sleep, so that
    // the next batch wakes them.
    auto run = [&](int helpers, long outCapacity, long block, int pauses) {
      TResampler resampler(channels, frames, r.From, margin, r.To, filter);
      // The helper count is set before the first block is processed. Zero helpers gives the
      // single-threaded run that the others are compared with.
      resampler.SetHelperThreads(helpers);
      TBlocks in(channels, block);
      TBlocks out(channels, outCapacity);
      std::vector<std::vector<float>> result(channels);
      auto take = [&](int code) {
        for (int c = 0; c < channels; ++c)
          result[std::size_t(c)].insert(result[std::size_t(c)].end(), out.Set.Channels[c],
                                        out.Set.Channels[c] + out.Set.Used);
        return code;
      };
      long const total = frames + 2 * margin;
      for (long at = 0; at < total; at += block) {
        long const n = std::min(block, total - at);
        // at is a multiple of block, so at / block is the index of the block; with pauses = 2 the
        // thread sleeps before blocks 0 and 1.
        if (at / block < pauses)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int c = 0; c < channels; ++c)
          for (long i = 0; i < n; ++i) {
            // Maps a position in the padded stream to a noise frame. Positions in the two margins
            // fall below 0 or at frames and above, and become silence.
            long const t = at + i - margin;
            in.Set.Channels[c][i] =
                t < 0 || t >= frames ? 0.0f : noise[std::size_t(c)][std::size_t(t)];
          }
        in.Set.Used = n;
        for (int code = take(resampler.Process(in.Set, out.Set, 0)); code == kBlockWriteAgain;)
          code = take(resampler.Process(in.Set, out.Set, 1));
      }
      in.Set.Used = 0;
      for (int code = take(resampler.Process(in.Set, out.Set, 2)); code == kBlockWriteAgain;)
        code = take(resampler.Process(in.Set, out.Set, 1));
      return result;
    };
    // This run is the reference. The runs below vary helpers, output room and block size together,
    // including five helpers for only three channels.
    std::vector<std::vector<float>> const alone = run(0, 2048, 4096, 0);
    EXPECT_NEAR(double(alone[0].size()), double(frames) * r.To / r.From, 1.0);
    struct {
      int Helpers;
      long Capacity;
      long Block;
      int Pauses;
    } const runs[] = {
        {1, 2048, 4096, 0}, {3, 5000, 4096, 0}, {5, 16384, 16384, 0}, {3, 16384, 16384, 2}};
    for (auto const& k : runs) {
      SCOPED_TRACE(k.Helpers);
      SCOPED_TRACE(k.Capacity);
      SCOPED_TRACE(k.Pauses);
      std::vector<std::vector<float>> const shared = run(k.Helpers, k.Capacity, k.Block, k.Pauses);
      for (int c = 0; c < channels; ++c) {
        ASSERT_EQ(alone[std::size_t(c)].size(), shared[std::size_t(c)].size());
        EXPECT_EQ(0, std::memcmp(alone[std::size_t(c)].data(), shared[std::size_t(c)].data(),
                                 alone[std::size_t(c)].size() * sizeof(float)));
      }
    }
  }
}

TEST_F(HighQualityRate, ASineKeepsItsFrequencyLevelAndTimingThroughTheWriter) {
  long const frames = 44100;
  std::vector<float> const sine = Sine(frames, 1000.0, 44100.0);
  // Under Wine the drive Z: stands for the host's root folder, so the prefix turns the host path
  // from the environment into one that the Windows calls accept.
  std::string const folder = std::getenv("CARVOSSA_AUDIO_PEER_DIR") != nullptr
                                 ? std::string("Z:") + std::getenv("CARVOSSA_AUDIO_PEER_DIR")
                                 : Folder->Path();
  CreateDirectoryA(folder.c_str(), nullptr);
  // The source for sox and the writer's converted file.
  std::string const source = folder + "/rate-sine-44100.f32";
  {
    // Binary mode is needed: text mode on Windows would put a carriage return before each byte of
    // value 10 in the samples.
    std::ofstream out(source.c_str(), std::ios::binary);
    out.write(reinterpret_cast<char const*>(sine.data()),
              std::streamsize(sine.size() * sizeof(float)));
  }
  std::string const target = folder + "/rate-sine-48000.wav";
  TAudioWriterParams p;
  p.SourcePattern = TSamplePattern(kSfFloat32LE, 1, false, 44100);
  p.FilePattern = TSamplePattern(kSfFloat32LE, 1, true, 48000);
  p.Target = Name(target);
  p.Format = TAudioFileFormat(kTypeWave);
  {
    TAudioFileWriter writer(p);
    // 44100 frames in steps of 1000 leave a last block of 100. WriteSamples takes an array of
    // channel pointers, and for mono the address of the one pointer serves as that array.
    for (long at = 0; at < frames; at += 1000) {
      float const* block = sine.data() + at;
      ASSERT_TRUE(writer.WriteSamples(&block, std::min(1000L, frames - at), -1));
    }
    // Closing comes before the file is read back, since frames may still be waiting in the
    // converter and the header sizes are not final until then.
    ASSERT_TRUE(writer.Close(true, nullptr));
  }
  Bytes const wav = ReadBytes(target);
  // The walk starts behind the 12 bytes of "RIFF", size and "WAVE" and skips 8 header bytes plus
  // the little-endian size of each chunk until it meets "data".
  std::size_t data = 12;
  while (data + 8 <= wav.size() && std::memcmp(&wav[data], "data", 4) != 0)
    data += 8 + (std::size_t(wav[data + 4]) | std::size_t(wav[data + 5]) << 8 |
                 std::size_t(wav[data + 6]) << 16 | std::size_t(wav[data + 7]) << 24);
  ASSERT_LT(data + 8, wav.size());
  data += 8;
  std::size_t const count = (wav.size() - data) / 4;
  EXPECT_NEAR(double(count), 44100.0 * 48000.0 / 44100.0, 1.0);
  std::vector<float> out(count);
  std::memcpy(out.data(), wav.data() + data, count * 4);
  // 1 kHz at 48000: 48 frames a period; a second away from the edges.
  double amplitude = 0.0;
  double phase = 0.0;
  // Frame 4800 is 100 whole periods in, and 38400 frames are 800 periods. The window ends at
  // 43200, which keeps it 4800 frames away from the end too.
  Measure(out, 4800, 38400, 800.0, amplitude, phase);
  EXPECT_NEAR(20.0 * std::log10(amplitude / 0.5), 0.0, 0.01);
  // Without delay: at output frame 4800 the input's time is 0.1 s, where
  // the input sine starts a period (phase 0).
  EXPECT_NEAR(phase, 0.0, 1e-3);
  // The manifest pairs the source and the converted file with their rates. A failed ASSERT above
  // returns first, so no manifest is written for an incomplete pair.
  std::ofstream manifest((folder + "/manifest-rate.txt").c_str(), std::ios::binary);
  manifest << "rate-sine-44100.f32 44100 rate-sine-48000.wav 48000\n";
}

} // namespace
} // namespace AudioTest
