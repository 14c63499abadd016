#include "program/audio/processing/PlanarModule.h"

#include "foundation/errors/TException.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/FileBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace AudioTest;

// The test module: halves what it gets and hands it to the sink.
struct TModuleLog {
  int Begins = 0;
  int Ends = 0;
  int Channels = 0;
  // Any value but 0 makes Process return it at once, without touching the samples or calling the
  // sink.
  std::int32_t Fail = 0;
  std::vector<float> Written[2];
  std::int32_t Frames = 0;
};
// The module's functions get no pointer to the test, so they reach its log through this global,
// which is set only while a fixture is up.
TModuleLog* gLog = nullptr;

void Begin(ModuleRunRecord* run) {
  ++gLog->Begins;
  // Collect sees only the log and not the run record, so the channel count has to be noted before
  // the first block arrives.
  gLog->Channels = run->Channels;
}

// Halves the samples in place and returns whatever the sink returns, so the sink's frame count
// reaches the runner.
std::int32_t Process(ModuleRunRecord* run, float** channels, std::int32_t frames, std::int32_t) {
  if (gLog->Fail != 0) {
    return gLog->Fail;
  }
  for (int c = 0; c < run->Channels; ++c) {
    for (std::int32_t i = 0; i < frames; ++i) {
      channels[c][i] *= 0.5f;
    }
  }
  return run->Sink(run, channels, frames);
}

void End(ModuleRunRecord*) {
  ++gLog->Ends;
}

std::int32_t Collect(void* user, float** channels, std::int32_t frames) {
  auto* log = static_cast<TModuleLog*>(user);
  for (int c = 0; c < log->Channels; ++c) {
    log->Written[c].insert(log->Written[c].end(), channels[c], channels[c] + frames);
  }
  log->Frames += frames;
  // Returning the full count tells the caller that every frame was taken.
  return frames;
}

class PlanarModules : public TWaveTest {
protected:
  void SetUp() override {
    TWaveTest::SetUp();
    gLog = &Log;
    PlanarModuleBegin = &Begin;
    PlanarModuleProcess = &Process;
    PlanarModuleEnd = &End;
  }
  void TearDown() override {
    // The entries are global, so they are cleared to keep later tests from calling into this
    // module with no log set.
    PlanarModuleBegin = nullptr;
    PlanarModuleProcess = nullptr;
    PlanarModuleEnd = nullptr;
    gLog = nullptr;
    TWaveTest::TearDown();
  }
  // The ramp's 24-bit value as a float, full scale being 8388608; it gives the expected sample
  // before the halving.
  static float At(long frame, int channel) { return float(Ramp(frame, channel)) / 8388608.0f; }
  TModuleLog Log;
};

TEST_F(PlanarModules, TheModuleIsFedTheRangeBlockByBlock) {
  TWave* const wave = OpenWave("planar.wav", 2, 10000, &Ramp);
  // Both ends of the range are included: 8999 - 100 + 1 = 8900 frames, the total set below.
  PlanarSource source{wave, 3, 100, 8999};
  PlanarModuleRecord record;
  InitPlanarModuleRecord(record, &source);
  EXPECT_EQ(&BridgeAlloc, record.Alloc);
  EXPECT_EQ(&BridgeReadPlanar, record.Read);
  EXPECT_EQ(&source, record.OutputUser);
  // Only the output's user pointer moves to the log; the reading goes on from the source given to
  // the init call.
  record.OutputUser = &Log;
  record.Write = &Collect;
  record.Channels = 2;
  record.TotalFrames = 8900;
  float peak = 0;
  RunModuleOverCollector(record, &peak);
  EXPECT_EQ(1, Log.Begins);
  EXPECT_EQ(1, Log.Ends);
  // The range takes more than two blocks: 4096 + 4096 + 708 = 8900.
  ASSERT_EQ(8900, Log.Frames);
  EXPECT_EQ(At(100, 0) * 0.5f, Log.Written[0][0]);
  EXPECT_EQ(At(8999, 1) * 0.5f, Log.Written[1][8899]);
  // Frame 5000 lies at 5000 - 100 = 4900 in the output, which is in the second block.
  EXPECT_EQ(At(5000, 0) * 0.5f, Log.Written[0][4900]) << "across the block of 4096";
  // The peak is not halved, so it is measured on the input before the module changes the samples.
  EXPECT_EQ(At(8999, 0), peak);
  EXPECT_EQ(2 * 8900, record.FramesDone) << "the sink and the loop both count";
}

TEST_F(PlanarModules, UnboundEntriesAndFailuresRaiseAndEndTheModule) {
  TWave* const wave = OpenWave("fail.wav", 1, 1000, &Ramp);
  PlanarSource source{wave, 1, 0, 999};
  PlanarModuleRecord record;
  InitPlanarModuleRecord(record, &source);
  record.OutputUser = &Log;
  record.Write = &Collect;
  record.Channels = 1;
  record.TotalFrames = 1000;
  // Each round leaves out a different one of the three entries.
  for (int entry = 0; entry < 3; ++entry) {
    PlanarModuleBegin = entry == 0 ? nullptr : &Begin;
    PlanarModuleProcess = entry == 1 ? nullptr : &Process;
    PlanarModuleEnd = entry == 2 ? nullptr : &End;
    EXPECT_THROW(RunModuleOverCollector(record, nullptr), TException) << entry;
  }
  EXPECT_EQ(0, Log.Begins) << "nothing begins without all three";
  // The last round left the end entry empty, so all three are bound again.
  PlanarModuleBegin = &Begin;
  PlanarModuleProcess = &Process;
  PlanarModuleEnd = &End;
  Log.Fail = -3;
  EXPECT_THROW(RunModuleOverCollector(record, nullptr), TException);
  EXPECT_EQ(1, Log.Begins);
  // The module is ended even though its processing failed, so what it set up in Begin can be
  // released.
  EXPECT_EQ(1, Log.Ends);
}

TEST_F(PlanarModules, ReadBridgeAndCopyThrough) {
  TWave* const wave = OpenWave("read.wav", 2, 100, &Ramp);
  TFileBufferSpec spec;
  InitFileBufferSpec(spec, 6, 0, 3, 2);
  TFileReadBuffer buffer(*wave, spec, 0, 1);
  // Both iterators cover frames 90 to 99, ten frames, while twelve are asked for below.
  TWaveInIterator left(spec, &buffer, 0, &wave->GetChannel(0), 90, 99, 0);
  TWaveInIterator right(spec, &buffer, 1, &wave->GetChannel(1), 90, 99, 0);
  EqRenderContext context;
  context.In[0] = &left;
  context.In[1] = &right;
  context.ReadMask = 3;
  // The filler of 9 can't come from the ramp or from silence, so a sample that was never written
  // would show.
  std::vector<float> a(12, 9.0f);
  std::vector<float> b(12, 9.0f);
  float* channels[2] = {a.data(), b.data()};
  // The full count is returned although only ten frames exist; the last two are filled with zeros.
  EXPECT_EQ(12, BridgeReadPlanar(&context, channels, 12));
  EXPECT_EQ(At(90, 0), a[0]);
  EXPECT_EQ(At(99, 1), b[9]);
  EXPECT_EQ(0.0f, a[10]) << "past the data";
  EXPECT_EQ(0.0f, b[11]);
  EXPECT_EQ(std::max(std::fabs(At(99, 0)), std::fabs(At(99, 1))), context.Peak);

  TWaveInIterator only(spec, &buffer, 1, &wave->GetChannel(1), 10, 99, 0);
  EqRenderContext second;
  second.In[1] = &only;
  // The mask 2 picks the second slot only. The buffers are packed without a gap for the slot left
  // out, so its samples go to buffer 0.
  second.ReadMask = 2;
  EXPECT_EQ(3, BridgeReadPlanar(&second, channels, 3));
  EXPECT_EQ(At(12, 1), a[2]) << "the second channel alone lands in buffer 0";

  struct TCopy {
    std::int32_t Limit;
    std::int32_t Read = 0;
    std::int32_t Written = 0;
  } copy{5000};
  // The init call sets one user pointer for both directions, so the two lambdas below count in the
  // same structure.
  PlanarModuleRecord record;
  InitPlanarModuleRecord(record, &copy);
  record.Read = [](void* user, float**, std::int32_t frames) {
    auto* c = static_cast<TCopy*>(user);
    // With a limit of 5000 the first read gives 4096 frames and the second only 904.
    std::int32_t const n = std::min(frames, c->Limit - c->Read);
    c->Read += n;
    return n;
  };
  record.Write = [](void* user, float**, std::int32_t frames) {
    static_cast<TCopy*>(user)->Written += frames;
    return frames;
  };
  record.Channels = 2;
  record.TotalFrames = 10000;
  BridgeCopyThrough(record);
  // The 904 frames of the short read are not written, and FramesDone still ends at the full total.
  EXPECT_EQ(4096, copy.Written) << "stops at the first short read";
  EXPECT_EQ(10000, record.FramesDone);

  // Full scale is 8388608, so 1.0 would be one step too large and is held at 8388607, while -1.0
  // fits exactly.
  EXPECT_EQ(8388607, FloatToInt24(1.0f));
  EXPECT_EQ(-8388608, FloatToInt24(-1.0f));
  EXPECT_EQ(-8388608, FloatToInt24(-3.0f));
  EXPECT_EQ(4194304, FloatToInt24(0.5f));
  EXPECT_EQ(-1, FloatToInt24(-1.5f / 8388608.0f)) << "truncated toward zero";
  EXPECT_EQ(1, ReportProgressThrottled(0.5f));
}

} // namespace

namespace {

using namespace AudioTest;

class PlanarWriting : public TWaveTest {
protected:
  // Frames 0..count-1 of a channel, read back as floats.
  static std::vector<float> ReadBack(TWave& wave, int channel, long count) {
    TFileBufferSpec spec;
    InitFileBufferSpec(spec, 6, 0, 3, 2);
    TFileReadBuffer buffer(wave, spec, 0, 1);
    TWaveInIterator in(spec, &buffer, channel, &wave.GetChannel(channel), 0, count - 1, 0);
    // Filled with 9 so that a frame the read left out can't pass for silence.
    std::vector<float> out(static_cast<std::size_t>(count), 9.0f);
    float* blocks[] = {out.data()};
    in.ReadFloat(blocks, 0, count, false);
    return out;
  }
  // Flushes each channel's pending samples; without this the last written block might not be in
  // the document when ReadBack opens its own buffer.
  static void Finish(TFileWriteBuffer& buffer, TWave& wave) {
    for (int c = 0; c < wave.GetChannelCount(); ++c) {
      buffer.FlushCurrentWriteBuffer(-1, c, true);
    }
  }
};

TEST_F(PlanarWriting, TheWriteBridgeStoresEachChannelAtItsDepth) {
  TWave* const temp = CreateTempWave(-1, 8, 2, 44100, 16);
  Waves.push_back(temp);
  {
    // The inner scope ends the write buffer and its iterators before the document is read back.
    TFileWriteBuffer buffer(*temp);
    TWaveOutIterator left(&buffer, 0, &temp->GetChannel(0), 0, 7, 0);
    TWaveOutIterator right(&buffer, 1, &temp->GetChannel(1), 0, 7, 0);
    EqRenderContext context;
    context.Out[0] = &left;
    context.Out[1] = &right;
    context.WriteMask = 3;
    // The values 1.0 and -2.0 lie outside the range and must be clipped, not wrapped round.
    std::vector<float> a = {1.0f, -1.0f, 0.5f, -2.0f, 0, 0, 0, 0.25f};
    std::vector<float> b = {0.25f, 0, 0, 0, 0, 0, 0, -0.5f};
    float* channels[2] = {a.data(), b.data()};
    EXPECT_EQ(8, BridgeWritePlanar(&context, channels, 8));
    Finish(buffer, *temp);
  }
  std::vector<float> const left = ReadBack(*temp, 0, 8);
  std::vector<float> const right = ReadBack(*temp, 1, 8);
  // Dropping the low eight bits of 8388607 leaves 32767, so 1.0 reads back slightly below full
  // scale.
  EXPECT_EQ(32767.0f / 32768.0f, left[0]) << "1.0 is 8388607, 32767 at 16 bits";
  EXPECT_EQ(-1.0f, left[1]);
  EXPECT_EQ(0.5f, left[2]);
  EXPECT_EQ(-1.0f, left[3]);
  EXPECT_EQ(0.25f, left[7]);
  EXPECT_EQ(0.25f, right[0]);
  EXPECT_EQ(-0.5f, right[7]);
}

// The first pass writes into an empty document, the second adds the swapped sources to that result
// in a new one. Samples are stored as 32-bit integers with 1.0 at 32768, which leaves headroom for
// sums.
TEST_F(PlanarWriting, TheMixingWriterAddsGainedSamplesToWhatIsThere) {
  std::vector<float> a = {0.5f, -0.25f, 0, 0};
  std::vector<float> b = {0.25f, 0, 0, 1.0f};
  float* channels[2] = {a.data(), b.data()};
  TWave* const first = CreateTempWave(-1, 4, 2, 44100, 32);
  Waves.push_back(first);
  ASSERT_EQ(kSfInt32LE, first->Format.Code);
  {
    TFileWriteBuffer buffer(*first);
    TWaveOutIterator left(&buffer, 0, &first->GetChannel(0), 0, 3, 0);
    TWaveOutIterator right(&buffer, 1, &first->GetChannel(1), 0, 3, 0);
    MixWriteContext context;
    context.Out[0] = &left;
    context.Out[1] = &right;
    context.SourceMask = 3;
    context.OutputMask = 3;
    // Gains are percentages, so the second channel is halved: 0.25 is stored as 4096 and 1.0 as
    // 16384.
    context.Gain[1] = 50;
    EXPECT_EQ(4, BridgeMixWritePlanar(&context, channels, 4));
    // The peak is taken after the gain: 0.5 at full gain and 1.0 at half both give 16384.
    EXPECT_EQ(32768 / 2, context.Peak);
    Finish(buffer, *first);
  }
  TWave* const second = CreateTempWave(-1, 4, 2, 44100, 32);
  Waves.push_back(second);
  {
    TFileBufferSpec spec;
    InitFileBufferSpec(spec, 6, 0, 3, 2);
    TFileReadBuffer existing(*first, spec, 0, 1);
    TWaveInIterator was0(spec, &existing, 0, &first->GetChannel(0), 0, 3, 0);
    TWaveInIterator was1(spec, &existing, 1, &first->GetChannel(1), 0, 3, 0);
    TFileWriteBuffer buffer(*second);
    TWaveOutIterator left(&buffer, 0, &second->GetChannel(0), 0, 3, 0);
    TWaveOutIterator right(&buffer, 1, &second->GetChannel(1), 0, 3, 0);
    MixWriteContext context;
    context.Out[0] = &left;
    context.Out[1] = &right;
    context.In[0] = &was0;
    context.In[1] = &was1;
    context.SourceMask = 3;
    context.OutputMask = 3;
    // With the swap the left output gets the second source and the right output the first.
    context.Swap = true;
    // Only three of the four existing frames count, so the 16384 stored in the right channel's
    // last frame must not be added.
    context.Existing[0] = context.Existing[1] = 3;
    EXPECT_EQ(4, BridgeMixWritePlanar(&context, channels, 4));
    EXPECT_EQ(32768, context.Peak);
    EXPECT_EQ(4, context.Written[0]);
    Finish(buffer, *second);
  }
  std::vector<float> const left = ReadBack(*second, 0, 4);
  std::vector<float> const right = ReadBack(*second, 1, 4);
  // The reader takes 2147483648 as full scale for 32-bit samples, so one stored step is this
  // fraction.
  float const unit = 1.0f / 2147483648.0f;
  // The left holds 16384 from the first pass and gains 0.25 * 32768 = 8192 from the second source;
  // the right gets 4096 + 16384.
  EXPECT_EQ((16384 + 8192) * unit, left[0]) << "the existing value plus the swapped source";
  EXPECT_EQ((4096 + 16384) * unit, right[0]);
  EXPECT_EQ(-8192 * unit, right[1]);
  EXPECT_EQ(32768 * unit, left[3]) << "no existing data past its frames";
  EXPECT_EQ(0.0f, right[3]);
}

} // namespace
