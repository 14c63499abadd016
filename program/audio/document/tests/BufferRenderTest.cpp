// Rendering and rate conversion in memory: the margins around the source,
// the output's capacity, the callback's answers and the converted lengths.
#include "program/audio/document/WaveRender.h"
#include "program/audio/format/TResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace AudioTest {
namespace {

struct TOutput {
  TOutput(int channels, long capacity) { AllocBlockSet(Set, channels, capacity); }
  ~TOutput() { FreeBlockSet(Set); }
  TOutput(TOutput const&) = delete;
  TOutput& operator=(TOutput const&) = delete;
  TBlockSet Set;
};

// Two channels: frame f is f + 1 on the left and -(f + 1) on the right.
struct TCountingSource {
  explicit TCountingSource(long frames) : Left(std::size_t(frames)), Right(std::size_t(frames)) {
    for (long f = 0; f < frames; ++f) {
      Left[std::size_t(f)] = float(f + 1);
      Right[std::size_t(f)] = -float(f + 1);
    }
    Pointers[0] = Left.data();
    Pointers[1] = Right.data();
    Source.Channels = Pointers;
    Source.Count = 2;
    Source.Frames = frames;
  }
  std::vector<float> Left;
  std::vector<float> Right;
  float const* Pointers[2];
  TBufferSource Source;
};

struct TScript {
  std::vector<int> Modes;
  std::vector<long> Used;
  int FirstAnswer = -1; // answered once, at the first call
  int Passes = 0;
};

int Scripted(void* user, TBlockSet& in, TBlockSet& out, int mode) {
  auto* script = static_cast<TScript*>(user);
  script->Modes.push_back(mode);
  script->Used.push_back(in.Used);
  if (script->Modes.size() > 64)
    return kBlockAbort; // a pass that never ends fails instead of hanging
  if (script->Modes.size() == 1 && script->FirstAnswer >= 0)
    return script->FirstAnswer;
  return CopyBlockCallback(nullptr, in, out, mode);
}

TEST(BufferRender, MarginsOfSilenceSurroundTheSourceInBlocks) {
  TCountingSource const source(5000);
  TOutput output(2, 6000);
  TScript script;
  ASSERT_TRUE(RenderBuffers("Render", source.Source, output.Set, 100, &Scripted, &script, nullptr,
                            nullptr));
  EXPECT_EQ(script.Modes, (std::vector<int>{0, 0, 0, 2}));
  EXPECT_EQ(script.Used, (std::vector<long>{2048, 2048, 1104, 0}));
  ASSERT_EQ(output.Set.Used, 5200);
  for (long i = 0; i < 5200; ++i) {
    float const expected = i < 100 || i >= 5100 ? 0.0f : float(i - 99);
    ASSERT_EQ(output.Set.Channels[0][i], expected) << i;
    ASSERT_EQ(output.Set.Channels[1][i], -expected) << i;
  }
}

TEST(BufferRender, TheOutputNeverGrowsPastItsCapacity) {
  TCountingSource const source(5000);
  TOutput output(2, 3000);
  ASSERT_TRUE(
      RenderBuffers(nullptr, source.Source, output.Set, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(output.Set.Used, 3000);
  EXPECT_EQ(output.Set.Channels[0][2999], 3000.0f);
}

bool RefuseAfterTwo(void* user, double, std::int64_t bytes, std::int64_t value) {
  auto* calls = static_cast<std::vector<std::int64_t>*>(user);
  calls->push_back(bytes);
  calls->push_back(value);
  return calls->size() < 4;
}

TEST(BufferRender, AnswersAndTheProgressCallbackDriveThePass) {
  TCountingSource const source(3000);
  {
    TOutput output(2, 8000);
    TScript script;
    script.FirstAnswer = kBlockAbort;
    EXPECT_FALSE(
        RenderBuffers(nullptr, source.Source, output.Set, 0, &Scripted, &script, nullptr, nullptr));
    EXPECT_EQ(output.Set.Used, 0);
  }
  {
    // Run again: the first block of the first pass writes nothing, the
    // second pass all of it.
    TOutput output(2, 8000);
    TScript script;
    script.FirstAnswer = kBlockRunAgain;
    EXPECT_TRUE(
        RenderBuffers(nullptr, source.Source, output.Set, 0, &Scripted, &script, nullptr, nullptr));
    EXPECT_EQ(script.Modes, (std::vector<int>{0, 0, 0, 2}));
    EXPECT_EQ(output.Set.Used, 3000);
    EXPECT_EQ(output.Set.Channels[0][0], 1.0f);
  }
  {
    TOutput output(2, 8000);
    std::vector<std::int64_t> calls;
    EXPECT_FALSE(RenderBuffers(nullptr, source.Source, output.Set, 0, nullptr, nullptr,
                               &RefuseAfterTwo, &calls));
    EXPECT_EQ(calls, (std::vector<std::int64_t>{-1, -1, -1, -1}));
    EXPECT_EQ(output.Set.Used, 2048);
  }
}

TEST(BufferRender, ResampledBuffersHaveTheConvertedLengthAndKeepTheirTiming) {
  long const frames = 10000;
  std::vector<float> sine(static_cast<std::size_t>(frames));
  double const pi = 4.0 * std::atan(1.0);
  for (long i = 0; i < frames; ++i)
    sine[std::size_t(i)] = float(0.5 * std::sin(2.0 * pi * 1000.0 * i / 44100.0));
  float const* channels[1] = {sine.data()};
  TBufferSource source;
  source.Channels = channels;
  source.Count = 1;
  source.Frames = frames;
  for (int rate : {22050, 44100, 48000}) {
    SCOPED_TRACE(rate);
    TBlockSet output;
    ASSERT_TRUE(ResampleBuffers(source, output, 44100, rate, true));
    long const expected = long(std::ceil(double(frames) * rate / 44100.0));
    EXPECT_EQ(output.Capacity, expected);
    EXPECT_EQ(output.Used, expected);
    // The sine at the new rate, without delay, away from the edges.
    double worst = 0.0;
    for (long i = 200; i < output.Used - 200; ++i) {
      double const ideal = 0.5 * std::sin(2.0 * pi * 1000.0 * i / rate);
      worst = std::max(worst, std::fabs(output.Channels[0][i] - ideal));
    }
    EXPECT_LT(worst, 0.01);
    if (rate == 44100) {
      // Frame for frame under the centre tap (the window's other taps lie
      // on its zeros, up to float rounding).
      TResampler same(1, frames, 44100, 128, 44100);
      for (long i = 0; i < frames; ++i)
        ASSERT_NEAR(output.Channels[0][i], double(sine[std::size_t(i)]) * same.Coefficient(0), 1e-6)
            << i;
    }
    FreeBlockSet(output);
  }
}

} // namespace
} // namespace AudioTest
