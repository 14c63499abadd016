// The equaliser: its clamps, the bridges' scaling and channel routing, our
// filter stage against the closed forms of the bands (computed here, not
// taken from the code under test) and against sox, the document's depth
// kept, the unbound stage refused, settings from outside checked, and the
// undo step bit for bit.
#include "program/audio/processing/EqProcessor.h"
#include "program/audio/processing/EqFilterStage.h"
#include "program/audio/processing/EqResponse.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TConfig.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/FileBuffers.h"
#include "program/audio/format/TAudioFile.h"
#include "program/shell/LocalizedTexts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace AudioTest {
namespace {

constexpr double kPi = 3.14159265358979323846;

// --- The stage over memory --------------------------------------------------------------

struct TMemoryIo {
  // Borrowed, not owned: the vector must stay alive until the stage has run.
  std::vector<float> const* In = nullptr;
  std::vector<float> Out;
  // Counts floats, not frames, and runs on past the end of In.
  std::size_t ReadAt = 0;
  int Channels = 1;
  // Frames after which the read answers 0 (a cancellation); -1 never.
  long StopAfter = -1;
  int Reads = 0;
  std::vector<float> Progress;
};

// Serves the input block by block in interleaved order. Once In is used up it fills the rest with
// 0 and still answers the full frame count, so a short input does not end the run.
std::int32_t MemoryRead(void* user, float* buffer, std::int32_t frames) {
  auto& io = *static_cast<TMemoryIo*>(user);
  ++io.Reads;
  long const done = static_cast<long>(io.ReadAt / std::size_t(io.Channels));
  // Tested before a block is copied, so a stop takes effect between blocks: with StopAfter 4096 a
  // first read of 4096 frames is served and the next answers 0.
  if (io.StopAfter >= 0 && done >= io.StopAfter)
    return 0;
  std::size_t const count = std::size_t(frames) * std::size_t(io.Channels);
  for (std::size_t i = 0; i < count; ++i)
    buffer[i] = io.ReadAt + i < io.In->size() ? (*io.In)[io.ReadAt + i] : 0.0f;
  io.ReadAt += count;
  return frames;
}

std::int32_t MemoryWrite(void* user, float* buffer, std::int32_t frames) {
  auto& io = *static_cast<TMemoryIo*>(user);
  io.Out.insert(io.Out.end(), buffer, buffer + std::size_t(frames) * std::size_t(io.Channels));
  return frames;
}

// Keeps each fraction so that a test can check their order, and answers 1, the same value
// BridgeProgress gives.
std::int16_t MemoryProgress(void* user, float fraction) {
  static_cast<TMemoryIo*>(user)->Progress.push_back(fraction);
  return 1;
}

// The case tables fill this by position, so the order of the fields matters. With the gains at 0,
// as by default, the stage passes samples unchanged.
struct TBands {
  float HighCorner = 2000;
  std::int32_t HighGain = 0;
  float LowCorner = 200;
  std::int32_t LowGain = 0;
  float PeakCentre = 800;
  std::int32_t PeakGain = 0;
  std::int32_t Q = 5;
};

// Starts from InitFilterStageRecord, which clears the numbers and sets the real bridges, then
// swaps the read, write and progress functions for the memory ones; Alloc and Free stay the
// bridges'. The record keeps the address of io, which must outlive the run.
FilterStageRecord MemoryRecord(TMemoryIo& io, TBands const& bands, std::int32_t frames,
                               int channels, int rate) {
  FilterStageRecord record;
  InitFilterStageRecord(record, nullptr);
  record.Progress = &MemoryProgress;
  record.Read = &MemoryRead;
  record.Write = &MemoryWrite;
  record.User = &io;
  record.Frames = frames;
  record.Channels = channels;
  record.SampleRate = rate;
  record.HighShelfCorner = bands.HighCorner;
  record.HighShelfGain = bands.HighGain;
  record.LowShelfCorner = bands.LowCorner;
  record.LowShelfGain = bands.LowGain;
  record.PeakCentre = bands.PeakCentre;
  record.PeakGain = bands.PeakGain;
  record.PeakQ = bands.Q;
  // MemoryRead and MemoryWrite turn frames into floats with this count, so it has to match the
  // record's.
  io.Channels = channels;
  return record;
}

// The input holds interleaved samples: 20000 floats in 2 channels are 10000 frames. Each call
// builds its own io and record, so no run sees the data of the one before.
std::vector<float> RunStage(std::vector<float> const& in, TBands const& bands, int channels,
                            int rate) {
  TMemoryIo io;
  io.In = &in;
  FilterStageRecord record = MemoryRecord(
      io, bands, static_cast<std::int32_t>(in.size() / std::size_t(channels)), channels, rate);
  RunEqFilterStage(&record);
  return io.Out;
}

// The level of a sine of known frequency in the samples from first on,
// over whole periods: least squares on its sine and cosine.
double SineLevel(std::vector<float> const& x, std::size_t first, double f, int rate) {
  double const period = rate / f;
  std::size_t const periods = static_cast<std::size_t>((x.size() - first) / period);
  // Whole periods keep the fit balanced. At 25 Hz and a rate of 44100 a period is 1764 samples, so
  // 13230 samples hold 7 periods and n is 12348.
  std::size_t const n = static_cast<std::size_t>(periods * period);
  double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
  for (std::size_t i = first; i < first + n; ++i) {
    double const w = 2 * kPi * f * double(i) / rate;
    double const s = std::sin(w), c = std::cos(w);
    ss += s * s;
    sc += s * c;
    cc += c * c;
    xs += x[i] * s;
    xc += x[i] * c;
  }
  // Cramer's rule for the two amplitudes. f must lie below half the rate: at exactly half, the
  // sine terms vanish and det with them.
  double const det = ss * cc - sc * sc;
  double const a = (xs * cc - xc * sc) / det;
  double const b = (xc * ss - xs * sc) / det;
  // Joining both parts makes the level independent of the phase, which the filters shift.
  return std::sqrt(a * a + b * b);
}

// The analog prototypes of the bands, written out here from their
// definitions (squared magnitudes of the shelves' two halves, the peak's
// biquad at s = j w), and the bilinear transform's frequency mapping.
double Warp(double f, double corner, int rate) {
  // The corner maps to itself, and frequencies near half the rate are stretched far upwards: 20000
  // Hz against a corner of 5000 Hz at a rate of 44100 becomes about 91000 Hz.
  return corner * std::tan(kPi * f / rate) / std::tan(kPi * corner / rate);
}
// Far below the corner the factor nears g2, far above it nears 1, and at the corner it is (1 + g2)
// / 2: for +12 dB that is about 2.49, or 7.9 dB. A cut takes the reciprocal, so it mirrors the
// boost.
double LowShelf(double f, double corner, int gain) {
  if (gain == 0)
    return 1;
  double const g2 = std::pow(10.0, std::abs(gain) / 20.0);
  double const r = (f * f + g2 * corner * corner) / (f * f + corner * corner);
  return gain > 0 ? r : 1 / r;
}
// The same curve turned round: here f carries the gain, so the factor nears g2 far above the
// corner.
double HighShelf(double f, double corner, int gain) {
  if (gain == 0)
    return 1;
  double const g2 = std::pow(10.0, std::abs(gain) / 20.0);
  double const r = (g2 * f * f + corner * corner) / (f * f + corner * corner);
  return gain > 0 ? r : 1 / r;
}
double Peak(double f, double centre, int gain, int q) {
  if (gain == 0)
    return 1;
  double const k = std::pow(10.0, std::abs(gain) / 20.0);
  double const w = f, w0 = centre;
  // This is 0 at the centre, which leaves a ratio of k squared and, after the root, exactly the
  // gain; far from the centre it dominates both sums and the factor nears 1. q divides, so it must
  // not be 0.
  double const re = w0 * w0 - w * w;
  double const num = re * re + std::pow(k * w0 / q * w, 2);
  double const den = re * re + std::pow(w0 / q * w, 2);
  double const r = std::sqrt(num / den);
  return gain > 0 ? r : 1 / r;
}

double Db(double factor) {
  return 20 * std::log10(factor);
}

TEST(EqStage, ToneGainsEqualTheBandsAtTheirPreWarpedFrequencies) {
  int const rate = 44100;
  // The first seven cases move one band and leave the others at 0 dB; the last mixes all three.
  // Corners 44 and 12348 and the centre 14698 are the limits that ClampEqFrequencies keeps at
  // 44100 Hz.
  struct {
    char const* Name;
    TBands Bands;
  } const cases[] = {
      {"low shelf +12 at 200", {2000, 0, 200, 12, 800, 0, 5}},
      {"low shelf -18 at 44", {2000, 0, 44, -18, 800, 0, 5}},
      {"high shelf +9 at 5000", {5000, 9, 200, 0, 800, 0, 5}},
      {"high shelf -24 at 12348", {12348, -24, 200, 0, 800, 0, 5}},
      {"peak +6 at 1000 q 2", {2000, 0, 200, 0, 1000, 6, 2}},
      {"peak -6 at 2000 q 5", {2000, 0, 200, 0, 2000, -6, 5}},
      {"peak +24 at 14698 q 18", {2000, 0, 200, 0, 14698, 24, 18}},
      {"all three", {8000, -7, 100, 10, 2000, -6, 5}},
  };
  std::vector<double> frequencies;
  // This gives 37 points, each about 1.204 times the last, as 25 * 800 = 20000. The small
  // allowance in the bound keeps the final point in spite of rounding, and std::min holds it to
  // 20000.
  for (double f = 25; f <= 20000.0001; f *= std::pow(800.0, 1.0 / 36))
    frequencies.push_back(std::min(f, 20000.0));
  for (auto const& c : cases) {
    for (double f : frequencies) {
      // One second settles the slowest band (a Q of 18 at 50 Hz decays in
      // about 0.1 s); the next 0.3 s are measured.
      std::size_t const length = std::size_t(rate) * 13 / 10;
      // The sine's amplitude of 0.01 keeps even +24 dB, a factor of about 15.8, down to about
      // 0.16.
      std::vector<float> in(length);
      for (std::size_t i = 0; i < length; ++i)
        in[i] = static_cast<float>(0.01 * std::sin(2 * kPi * f * double(i) / rate));
      std::vector<float> const out = RunStage(in, c.Bands, 1, rate);
      ASSERT_EQ(out.size(), in.size()) << c.Name;
      double const measured = Db(SineLevel(out, std::size_t(rate), f, rate) / 0.01);
      TBands const& b = c.Bands;
      // Bands in series multiply, and each has its own warped frequency because the mapping is
      // anchored at its own corner.
      double const expected = Db(LowShelf(Warp(f, b.LowCorner, rate), b.LowCorner, b.LowGain) *
                                 HighShelf(Warp(f, b.HighCorner, rate), b.HighCorner, b.HighGain) *
                                 Peak(Warp(f, b.PeakCentre, rate), b.PeakCentre, b.PeakGain, b.Q));
      EXPECT_NEAR(measured, expected, 0.05) << c.Name << " at " << f << " Hz";
    }
    if (HasFailure())
      break;
  }
}

TEST(EqStage, TheGraphsFactorsAreTheBandsClosedForms) {
  // Compared without Warp: the graph's factors take the frequency as it is, unlike the stage's
  // response in the test above.
  for (double f : {25.0, 44.0, 199.0, 200.0, 1234.5, 5000.0, 20000.0})
    for (int gain : {-24, -6, 0, 1, 12, 24}) {
      EXPECT_NEAR(EqLowShelfFactor(f, 200, gain), LowShelf(f, 200, gain), 1e-12);
      EXPECT_NEAR(EqHighShelfFactor(f, 5000, gain), HighShelf(f, 5000, gain), 1e-12);
      for (int q : {1, 5, 18})
        EXPECT_NEAR(EqPeakFactor(f, 2000, gain, q), Peak(f, 2000, gain, q), 1e-9)
            << f << " " << gain << " " << q;
    }
  // A peak at its centre shows exactly its gain, whatever the rounding of
  // 20 log10(10^(g/20)).
  for (int gain = -24; gain <= 24; ++gain) {
    EqOpcodes block;
    block.Bpf = 2000;
    block.BpfDB = gain;
    // EqResponseDb answers in whole dB and drops the fraction, so a result a hair under 6 must not
    // show as 5.
    EXPECT_EQ(EqResponseDb(2000, block), gain);
  }
  EqOpcodes shelf;
  shelf.Hpf = 200;
  shelf.HpfDB = 12;
  // 25 Hz gives a factor of about 3.935, or 11.9 dB, and the cast cuts that to 11.
  EXPECT_EQ(EqResponseDb(25, shelf), static_cast<int>(Db(LowShelf(25, 200, 12))));
  EXPECT_EQ(EqResponseDb(25, shelf), 11) << "near +12 dB far below the corner";
  EXPECT_EQ(EqResponseDb(20000, shelf), 0);
}

TEST(EqStage, ItWritesWhatItReadsAndStopsWhenAReadAnswersNothing) {
  std::vector<float> in(2 * 10000);
  for (std::size_t i = 0; i < in.size(); ++i)
    in[i] = static_cast<float>(std::sin(double(i) * 0.01) * 0.5);
  TBands bands;
  bands.PeakGain = 6;
  TMemoryIo io;
  io.In = &in;
  FilterStageRecord record = MemoryRecord(io, bands, 10000, 2, 48000);
  RunEqFilterStage(&record);
  // As many samples come out as went in: the stage adds no tail.
  EXPECT_EQ(io.Out.size(), in.size());
  ASSERT_FALSE(io.Progress.empty());
  EXPECT_EQ(io.Progress.front(), 0.0f);
  EXPECT_EQ(io.Progress.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(io.Progress.begin(), io.Progress.end()));

  TMemoryIo cancelled;
  cancelled.In = &in;
  // Reached after a single block: the two reads and the 4096 frames expected below mean that the
  // stage asks for 4096 frames at a time.
  cancelled.StopAfter = 4096;
  FilterStageRecord second = MemoryRecord(cancelled, bands, 10000, 2, 48000);
  RunEqFilterStage(&second);
  EXPECT_EQ(cancelled.Out.size(), std::size_t(2 * 4096)) << "only what was read";
  EXPECT_EQ(cancelled.Reads, 2) << "no read after the one that answered 0";

  // Bands of 0 dB pass the samples unchanged; a stage without host memory
  // still processes every frame.
  TMemoryIo flat;
  flat.In = &in;
  FilterStageRecord third = MemoryRecord(flat, TBands{}, 10000, 2, 48000);
  // MemoryRecord leaves the bridge's allocator in place, so it has to be taken out by hand.
  third.Alloc = nullptr;
  RunEqFilterStage(&third);
  EXPECT_EQ(flat.Out, in);
}

// --- Clamps, record and bridges ------------------------------------------------------------

TEST(EqClamps, FrequenciesAreClampedForTheRate) {
  struct {
    int Rate;
    std::int32_t Lpf, Hpf, Bpf;
    // In this table the ceilings are 0.28 of the rate for Lpf, 0.3 for Hpf and just under a third
    // for Bpf. At 6000 Hz the Lpf floor of 2000 lies above the ceiling of 1680, so the order of
    // the checks shows: 1500 is raised to 2000 and left there, while 2500 is cut to 1680.
    std::int32_t ExpectedLpf, ExpectedHpf, ExpectedBpf;
  } const cases[] = {
      {44100, 1000, 10, 20, 2000, 44, 50},
      {44100, 20000, 20000, 20000, 12348, 13230, 14698},
      {44100, 5000, 300, 900, 5000, 300, 900},
      {48000, 1999, 47, 49, 2000, 48, 50},
      {48000, 20000, 20000, 20000, 13440, 14400, 15998},
      {6000, 1500, 200, 800, 2000, 200, 800},
      {6000, 2500, 5000, 5000, 1680, 1800, 1999},
  };
  for (auto const& c : cases) {
    EqOpcodes block;
    block.Lpf = c.Lpf;
    block.Hpf = c.Hpf;
    block.Bpf = c.Bpf;
    EqClampedFrequencies const out = ClampEqFrequencies(block, c.Rate);
    EXPECT_EQ(out.Lpf, c.ExpectedLpf) << c.Rate << " Lpf " << c.Lpf;
    EXPECT_EQ(out.Hpf, c.ExpectedHpf) << c.Rate << " Hpf " << c.Hpf;
    EXPECT_EQ(out.Bpf, c.ExpectedBpf) << c.Rate << " Bpf " << c.Bpf;
  }
}

TEST(EqClamps, TheRecordHasItsBridgesAndLayout) {
  EqRenderContext context;
  FilterStageRecord record;
  // Filled with a non-zero pattern first, so that a field which InitFilterStageRecord left alone
  // would not pass for 0.
  std::memset(&record, 0x5A, sizeof record);
  InitFilterStageRecord(record, &context);
  EXPECT_EQ(record.Alloc, &BridgeAlloc);
  EXPECT_EQ(record.Free, &BridgeFree);
  EXPECT_EQ(record.Progress, &BridgeProgress);
  EXPECT_EQ(record.Read, &BridgeReadInterleaved);
  EXPECT_EQ(record.Write, &BridgeWriteInterleaved);
  EXPECT_EQ(record.User, &context);
  EXPECT_EQ(record.Reserved, 0);
  EXPECT_EQ(record.Frames, 0);
  EXPECT_EQ(record.PeakQ, 0);
  EXPECT_EQ(BridgeProgress(nullptr, 0.5f), 1);
  // The function and user fields are the platform's pointers, the eleven
  // others 32 bits, in the record's order (68 bytes with 32-bit pointers).
  std::size_t const words = 5 * sizeof(void*) + 11 * 4;
  // Rounded up to pointer alignment. With 32-bit pointers 20 + 44 = 64 needs no padding and the
  // record takes 68 bytes; with 64-bit pointers 40 + 44 = 84 becomes 88 and the record takes 96.
  std::size_t const user = (words + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*);
  EXPECT_EQ(offsetof(FilterStageRecord, Reserved), 5 * sizeof(void*));
  EXPECT_EQ(offsetof(FilterStageRecord, PeakQ), 5 * sizeof(void*) + 10 * 4);
  EXPECT_EQ(offsetof(FilterStageRecord, User), user);
  EXPECT_EQ(sizeof(FilterStageRecord), user + sizeof(void*));
}

class EqBridges : public TWaveTest {
protected:
  // Reads the first count frames of one channel back as whole numbers on the 24-bit scale,
  // whatever the depth of the document.
  static std::vector<std::int32_t> ReadBack(TWave& wave, int channel, long count) {
    TFileBufferSpec spec;
    InitFileBufferSpec(spec, 6, 0, 3, 2);
    TFileReadBuffer buffer(wave, spec, 0, 1);
    // The iterator's last frame is inclusive, hence count - 1. It reads through buffer, which is
    // declared first and so outlives it.
    TWaveInIterator in(spec, &buffer, channel, &wave.GetChannel(channel), 0, count - 1, 0);
    // A sample that the read left out would keep 9.0 and show as 75497472, outside the 24-bit
    // range.
    std::vector<float> out(static_cast<std::size_t>(count), 9.0f);
    float* blocks[] = {out.data()};
    in.ReadFloat(blocks, 0, count, false);
    std::vector<std::int32_t> values;
    for (float v : out)
      values.push_back(static_cast<std::int32_t>(std::lround(v * 8388608.0)));
    return values;
  }
};

TEST_F(EqBridges, OutputIsScaledClampedAndInterleavedAtEachDepth) {
  for (int depth : {16, 24}) {
    SCOPED_TRACE(depth);
    TWave* const temp = CreateTempWave(-1, 4, 2, 44100, depth);
    Waves.push_back(temp);
    {
      // This scope ends the iterators and the buffer before ReadBack opens its own on the same
      // document.
      TFileWriteBuffer buffer(*temp);
      TWaveOutIterator left(&buffer, 0, &temp->GetChannel(0), 0, 3, 0);
      TWaveOutIterator right(&buffer, 1, &temp->GetChannel(1), 0, 3, 0);
      EqRenderContext context;
      context.Out[0] = &left;
      context.Out[1] = &right;
      // Bit c of the mask stands for channel c, so 3 writes both.
      context.WriteMask = 3;
      // Left and right alternate. 1.0 would scale to 8388608 and is clamped to 8388607, while -1.0
      // fits as -8388608. 1.5 steps are cut to 1, not rounded to 2; at 16 bits the low eight bits
      // go too, which leaves 0.
      float frames[] = {1.0f, -1.0f, 2.0f, -3.0f, 0.5f, -0.25f, 1.5f / 8388608.0f, 0.0f};
      EXPECT_EQ(BridgeWriteInterleaved(&context, frames, 4), 4);
      for (int c = 0; c < 2; ++c)
        buffer.FlushCurrentWriteBuffer(-1, c, true);
    }
    std::vector<std::int32_t> const left = ReadBack(*temp, 0, 4);
    std::vector<std::int32_t> const right = ReadBack(*temp, 1, 4);
    if (depth == 16) {
      EXPECT_EQ(left, (std::vector<std::int32_t>{32767 * 256, 32767 * 256, 4194304, 0}));
      EXPECT_EQ(right, (std::vector<std::int32_t>{-32768 * 256, -32768 * 256, -2097152, 0}));
    } else {
      EXPECT_EQ(left, (std::vector<std::int32_t>{8388607, 8388607, 4194304, 1}));
      EXPECT_EQ(right, (std::vector<std::int32_t>{-8388608, -8388608, -2097152, 0}));
    }
  }
}

TEST_F(EqBridges, TheReadBridgeInterleavesTheMaskedChannelsAndPadsWithSilence) {
  TWave* const wave = OpenWave("read.wav", 2, 100, &Ramp);
  TFileBufferSpec spec;
  InitFileBufferSpec(spec, 133, 0, GENERIC_READ | GENERIC_WRITE, 2);
  TFileReadBuffer buffer(*wave, spec, 0, 1);
  // Frames 97 to 99 are three, one fewer than the four asked for below, which forces the padding.
  TWaveInIterator left(spec, &buffer, 0, &wave->GetChannel(0), 97, 99, 0);
  TWaveInIterator right(spec, &buffer, 1, &wave->GetChannel(1), 97, 99, 0);
  EqRenderContext context;
  context.In[0] = &left;
  context.In[1] = &right;
  context.ReadMask = 3;
  float frames[10];
  std::fill(std::begin(frames), std::end(frames), 9.0f);
  EXPECT_EQ(BridgeReadInterleaved(&context, frames, 4), 4);
  float const unit = 1.0f / 8388608.0f;
  // Frame n of channel c sits at index 2n + c, counted from the first frame read: frames[5] is the
  // right sample of the third frame, number 99.
  EXPECT_EQ(frames[0], float(Ramp(97, 0)) * unit);
  EXPECT_EQ(frames[1], float(Ramp(97, 1)) * unit);
  EXPECT_EQ(frames[5], float(Ramp(99, 1)) * unit);
  EXPECT_EQ(frames[6], 0.0f) << "past the end of the data";
  EXPECT_EQ(frames[7], 0.0f);
  EXPECT_EQ(frames[8], 9.0f) << "nothing beyond the frames asked for";
  // The padding does not pull Peak down: it still holds the size of the last real right sample.
  EXPECT_EQ(context.Peak, std::fabs(float(Ramp(99, 1)) * unit));

  TWaveInIterator only(spec, &buffer, 1, &wave->GetChannel(1), 10, 99, 0);
  EqRenderContext second;
  // In is indexed by channel number, not by place in the mask; slot 0 stays unset because bit 0 of
  // the mask is clear.
  second.In[1] = &only;
  second.ReadMask = 2;
  EXPECT_EQ(BridgeReadInterleaved(&second, frames, 2), 2);
  EXPECT_EQ(frames[0], float(Ramp(10, 1)) * unit) << "one float per frame";
  EXPECT_EQ(frames[1], float(Ramp(11, 1)) * unit);
}

// --- The processing routine on documents ------------------------------------------------------

std::int32_t Noise(long frame, int channel) {
  // Below full scale, so that a few dB of boost does not clip.
  std::uint32_t x = std::uint32_t(frame) * 2654435761u + std::uint32_t(channel) * 40503u;
  // A hash of frame and channel instead of a running generator: Noise can be called again, in any
  // order, and gives the same sample.
  x ^= x >> 13;
  x *= 0x5bd1e995u;
  x ^= x >> 15;
  // The range is -2097152 to 2097151, a quarter of the 24-bit full scale, which leaves about 12
  // dB.
  return static_cast<std::int32_t>(x % 4194304u) - 2097152;
}

// What a recording stage saw, and it negates what it passes on.
struct TStageLog {
  // A copy, so that the tests can read its numbers after ProcessEq has returned.
  FilterStageRecord Record{};
  int Calls = 0;
};
// FilterStageEntry is a plain function pointer, so the stage reaches the log through this global.
// It must be set before RecordingStage runs; EqDocuments does so in SetUp.
TStageLog* gStageLog = nullptr;

// Reads and writes through the record as a real stage does. Negating is exact, so documents can be
// checked sample by sample without any filter arithmetic.
void RecordingStage(FilterStageRecord* record) {
  ++gStageLog->Calls;
  gStageLog->Record = *record;
  std::vector<float> buffer(std::size_t(record->Channels) * 512);
  for (std::int32_t done = 0; done < record->Frames;) {
    // The last block may be shorter: 1000 frames are asked for as 512 and 488.
    std::int32_t const n = std::min<std::int32_t>(512, record->Frames - done);
    std::int32_t const got = record->Read(record->User, buffer.data(), n);
    if (got <= 0)
      return;
    for (std::int32_t i = 0; i < got * record->Channels; ++i)
      buffer[std::size_t(i)] = -buffer[std::size_t(i)];
    record->Write(record->User, buffer.data(), got);
    done += got;
  }
}

class EqDocuments : public TWaveTest {
protected:
  void SetUp() override {
    TWaveTest::SetUp();
    gStageLog = &Log;
  }
  void TearDown() override {
    // Tests here replace the entry with RecordingStage or null; without this line the next test in
    // the process would start with theirs.
    FilterStageEntry = &RunEqFilterStage;
    gStageLog = nullptr;
    TWaveTest::TearDown();
  }
  // Empty at the start of each test, since gtest builds a new fixture object for each.
  TStageLog Log;
};

TEST_F(EqDocuments, TheStageGetsTheSelectionsChannelsAndClampedBands) {
  FilterStageEntry = &RecordingStage;
  TWave* const wave = OpenWave("mono-sel.wav", 2, 3000, &Noise, kSfInt16LE, 48000);
  TFrames const before = Read24(*wave);
  EqOpcodes block;
  // 20000 here and 10 for Hpf lie outside the limits at 48000 Hz; the record must show them as
  // 13440 and 48. Lpf feeds the high shelf and Hpf the low shelf.
  block.Lpf = 20000;
  block.LpfDB = -3;
  block.Hpf = 10;
  block.HpfDB = 4;
  block.Bpf = 1000;
  block.BpfDB = -5;
  block.BpfQ = 7;
  // Mask 2 picks the right channel; 100 to 1099 includes both ends, hence 1000 frames.
  ProcessEq(*wave, 2, 100, 1099, block, true);
  ASSERT_EQ(Log.Calls, 1);
  FilterStageRecord const& r = Log.Record;
  EXPECT_EQ(r.Channels, 1) << "one channel selected: frames of one float";
  EXPECT_EQ(r.Frames, 1000);
  EXPECT_EQ(r.SampleRate, 48000);
  EXPECT_EQ(r.Reserved, 0);
  EXPECT_EQ(r.HighShelfCorner, 13440.0f);
  EXPECT_EQ(r.HighShelfGain, -3);
  EXPECT_EQ(r.LowShelfCorner, 48.0f);
  EXPECT_EQ(r.LowShelfGain, 4);
  EXPECT_EQ(r.PeakCentre, 1000.0f);
  EXPECT_EQ(r.PeakGain, -5);
  EXPECT_EQ(r.PeakQ, 7);
  EXPECT_EQ(block.Lpf, 20000) << "the block keeps its own values";
  TFrames const after = Read24(*wave);
  EXPECT_EQ(after[0], before[0]) << "the left channel is not touched";
  for (long i = 0; i < 3000; ++i) {
    std::int32_t const expected =
        i >= 100 && i <= 1099 ? -before[1][std::size_t(i)] : before[1][std::size_t(i)];
    // Negating the lowest 16-bit value would give 32768, one too many; the bound covers that,
    // though Noise stays well below it.
    ASSERT_EQ(after[1][std::size_t(i)], std::min(expected, 32767 * 256)) << i;
  }
  EXPECT_EQ(wave->SelectionStart, 100);
  EXPECT_EQ(wave->SelectionEnd, 1099);
  EXPECT_EQ(wave->BusyFlag.load(), 0);

  // Mask 3 on a document with a single channel still has to give frames of one float.
  TWave* const mono = OpenWave("mono.wav", 1, 500, &Noise);
  TFrames const monoBefore = Read24(*mono);
  ProcessEq(*mono, 3, 0, 499, block, false);
  EXPECT_EQ(Log.Record.Channels, 1) << "a mono document";
  EXPECT_EQ(Read24(*mono)[0][7], -monoBefore[0][7]);
}

TEST_F(EqDocuments, TheResultKeepsTheDocumentsDepthAndEqualsTheStagesOutput) {
  EqOpcodes block;
  block.Hpf = 200;
  block.HpfDB = 6;
  block.Bpf = 2000;
  block.BpfDB = -6;
  block.BpfQ = 5;
  struct {
    char const* Name;
    std::uint32_t Code;
    int Shift; // bits below the depth in the 24-bit scale
  } const depths[] = {{"16", kSfInt16LE, 8}, {"24", kSfInt24LE, 0}, {"float", kSfFloat32LE, 0}};
  for (auto const& depth : depths) {
    SCOPED_TRACE(depth.Name);
    std::string const name = std::string("depth-") + depth.Name + ".wav";
    TWave* const wave = OpenWave(name.c_str(), 2, 6000, &Noise, depth.Code);
    std::uint32_t const code = wave->Format.Code;
    TFrames const before = Read24(*wave);
    // The stage's own answer for the same frames, at the depth.
    std::vector<float> in;
    // Just the selected frames, 4000 of each channel, so the filters start from rest at frame 1000
    // as they do in ProcessEq; samples from before the selection would change the result.
    for (long i = 1000; i <= 4999; ++i)
      for (int c = 0; c < 2; ++c)
        in.push_back(float(before[std::size_t(c)][std::size_t(i)]) / 8388608.0f);
    // The same settings as block under the stage's names: Hpf goes to LowCorner and Bpf to
    // PeakCentre.
    TBands bands;
    bands.LowCorner = 200;
    bands.LowGain = 6;
    bands.PeakCentre = 2000;
    bands.PeakGain = -6;
    std::vector<float> const direct = RunStage(in, bands, 2, 44100);
    ProcessEq(*wave, 3, 1000, 4999, block, true);
    TFrames const after = Read24(*wave);
    bool finer = false;
    for (long i = 0; i < 6000; ++i)
      for (int c = 0; c < 2; ++c) {
        std::int32_t expected = before[std::size_t(c)][std::size_t(i)];
        if (i >= 1000 && i <= 4999) {
          // The direct output begins at frame 1000: frame 1001 of channel 1 is at index 3.
          expected = FloatToInt24(direct[std::size_t((i - 1000) * 2 + c)]);
          // Clears the bits a 16-bit document cannot hold: 1000 becomes 3 * 256 = 768. With a
          // shift of 0 nothing changes.
          expected = expected >> depth.Shift << depth.Shift;
        }
        std::int32_t const got = after[std::size_t(c)][std::size_t(i)];
        ASSERT_EQ(got, expected) << "frame " << i << " channel " << c;
        // Notes whether any sample uses the lowest eight bits. A 24-bit or float document must
        // have some, or its samples went through 16 bits on the way.
        finer = finer || (got & 0xFF) != 0;
      }
    EXPECT_EQ(finer, depth.Shift == 0) << "the range stays at the document's depth";
    TAudioFile* const file = wave->GetAudioFile(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(wave->Format.Code, code);
  }
}

TEST_F(EqDocuments, WithoutAStageTheDocumentIsLeftAsItWas) {
  TWave* const wave = OpenWave("unbound.wav", 2, 2000, &Noise);
  TFrames const before = Read24(*wave);
  int const steps = wave->GetNumUndoMementos();
  FilterStageEntry = nullptr;
  EqOpcodes block;
  block.BpfDB = 6;
  // The refusal must leave no trace: samples, undo count and busy flag are compared with their
  // state before the call.
  EXPECT_EQ(RaisedText([&] { ProcessEq(*wave, 3, 0, 1999, block, true); }),
            ProgramText(kTextEqNoFilterStage));
  EXPECT_EQ(Read24(*wave), before);
  EXPECT_EQ(wave->GetNumUndoMementos(), steps);
  EXPECT_EQ(wave->BusyFlag.load(), 0);
}

TEST_F(EqDocuments, AnEqStepUndoesBitForBitAt16And24Bits) {
  EqOpcodes block;
  block.Lpf = 6000;
  block.LpfDB = 5;
  block.Hpf = 150;
  block.HpfDB = -8;
  block.Bpf = 900;
  block.BpfDB = 7;
  for (std::uint32_t code : {kSfInt16LE, kSfInt24LE}) {
    SCOPED_TRACE(code);
    std::string const name = "undo-" + std::to_string(code) + ".wav";
    TWave* const wave = OpenWave(name.c_str(), 2, 5000, &Noise, code);
    TFrames const before = Read24(*wave);
    ProcessEq(*wave, 3, 200, 4799, block, true);
    // Without a change first, the comparison after the undo would prove nothing.
    EXPECT_NE(Read24(*wave), before);
    ASSERT_GE(wave->GetNumUndoMementos(), 1);
    wave->UndoCurrentState();
    EXPECT_TRUE(Read24(*wave) == before);
    EXPECT_EQ(wave->GetLength(), 5000);
  }
}

// The documents for the peer check: sox's equalizer with the width of the
// issue's mapping (Q / 10^(|dB| / 40)) must come within 2 steps of the
// depth of the peak band alone.
TEST_F(EqDocuments, PeakBandDocumentsForTheOutsidePeer) {
  char const* dir = std::getenv("CARVOSSA_AUDIO_PEER_DIR");
  if (dir == nullptr)
    GTEST_SKIP() << "no peer folder (the ctest run sets CARVOSSA_AUDIO_PEER_DIR)";
  // The variable gives a path without a drive letter, so Z: is put before it.
  std::string const folder = std::string("Z:") + dir;
  // Fails when the folder exists already, which is no obstacle here, so the result is not looked
  // at.
  CreateDirectoryA(folder.c_str(), nullptr);
  // Binary mode keeps each line end a bare newline; text mode on Windows would add a carriage
  // return.
  std::ofstream manifest((folder + "/manifest-eq.txt").c_str(), std::ios::binary);
  struct {
    std::uint32_t Code;
    int Bits;
    std::int32_t Bpf, Db, Q;
  } const cases[] = {{kSfInt16LE, 16, 2000, -6, 5},
                     {kSfInt16LE, 16, 300, 9, 2},
                     {kSfInt24LE, 24, 2000, -6, 5},
                     {kSfInt24LE, 24, 8000, 12, 10}};
  int index = 0;
  for (auto const& c : cases) {
    std::string const name = "eq-peak-" + std::to_string(index++) + ".wav";
    std::string const path = folder + "/" + name;
    // Halved noise reaches an eighth of full scale, which leaves about 18 dB of room for the case
    // of +12 dB.
    ASSERT_TRUE(MakeAudioFile(path, kTypeWave, TSamplePattern(c.Code, 2, true, 44100), 8000,
                              [](long f, int ch) { return Noise(f, ch) / 2; }));
    TAudioFile* const file =
        FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr);
    ASSERT_NE(file, nullptr);
    TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
    Waves.push_back(wave);
    EqOpcodes block;
    block.Bpf = c.Bpf;
    block.BpfDB = c.Db;
    block.BpfQ = c.Q;
    ProcessEq(*wave, 3, 0, 7999, block, false);
    TFrames const frames = Read24(*wave);
    std::vector<std::int32_t> out;
    // Channels interleave within each frame, and the 24-bit value moves to the top of 32 bits: 1
    // becomes 256. The cast to unsigned keeps the shift of a negative sample defined.
    for (std::size_t i = 0; i < frames[0].size(); ++i)
      for (auto const& channel : frames)
        out.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(channel[i]) << 8));
    std::ofstream s32((path + ".s32").c_str(), std::ios::binary);
    s32.write(reinterpret_cast<char const*>(out.data()),
              std::streamsize(out.size() * sizeof(std::int32_t)));
    char width[32];
    // Boost and cut count by size alone: a Q of 5 at -6 dB gives 5 / 10^0.15, about 3.54.
    std::snprintf(width, sizeof width, "%.6f", c.Q / std::pow(10.0, std::abs(c.Db) / 40.0));
    manifest << name << " " << c.Bpf << " " << width << " " << c.Db << " " << c.Bits << "\n";
  }
}

// --- Settings from outside --------------------------------------------------------------------

EqOpcodes LoadFromFile(std::string const& path) {
  TConfig config("Carvossa", TConfig::M_None);
  config.Load(TFileName(path.c_str()));
  config.MoveToRoot();
  EXPECT_TRUE(config.ExistGroup("EQ")) << path;
  // The loader reads the keys of the group the config stands in, so the EQ group has to be entered
  // first.
  config.MoveDown("EQ");
  EqOpcodes block;
  block.Lpf = 1; // every field is read, none kept
  // Given null, the loader makes a new block that the caller owns; given a block, it fills that
  // one and returns it. Both ways must agree.
  std::unique_ptr<EqOpcodes> loaded(EqProcessorLoadParameters(config, nullptr));
  EXPECT_EQ(EqProcessorLoadParameters(config, &block), &block);
  EXPECT_EQ(block.Lpf, loaded->Lpf);
  return *loaded;
}

// Compares with a newly built block instead of fixed numbers, so changed defaults need no change
// here. A field added to EqOpcodes has to be added here too, or damage to it goes unseen.
bool IsDefault(EqOpcodes const& b) {
  EqOpcodes const d;
  return b.Lpf == d.Lpf && b.LpfDB == d.LpfDB && b.Hpf == d.Hpf && b.HpfDB == d.HpfDB &&
         b.Bpf == d.Bpf && b.BpfDB == d.BpfDB && b.BpfQ == d.BpfQ;
}

TEST_F(EqDocuments, SettingsRoundTripInTheirKeyOrder) {
  EqOpcodes block;
  // Several values sit at the ends of the accepted ranges and have to load unchanged: 20 and 20000
  // Hz, -24 and 24 dB, a Q of 18.
  block.Lpf = 9000;
  block.LpfDB = -24;
  block.Hpf = 20;
  block.HpfDB = 24;
  block.Bpf = 20000;
  block.BpfDB = -1;
  block.BpfQ = 18;
  TConfig config("Carvossa", TConfig::M_None);
  EqProcessorSaveParameters(block, config);
  char const* const order[] = {"Lpf", "LpfDB", "Hpf", "HpfDB", "Bpf", "BpfDB", "BpfQ"};
  ASSERT_EQ(config.GetNumKeys(), 7);
  for (int i = 0; i < 7; ++i)
    EXPECT_STREQ(config.GetKey(i)->GetName().c_str(), order[i]);
  std::unique_ptr<EqOpcodes> loaded(EqProcessorLoadParameters(config, nullptr));
  EXPECT_EQ(loaded->Lpf, 9000);
  EXPECT_EQ(loaded->LpfDB, -24);
  EXPECT_EQ(loaded->Hpf, 20);
  EXPECT_EQ(loaded->HpfDB, 24);
  EXPECT_EQ(loaded->Bpf, 20000);
  EXPECT_EQ(loaded->BpfDB, -1);
  EXPECT_EQ(loaded->BpfQ, 18);
  TConfig empty("dummy", TConfig::M_None);
  std::unique_ptr<EqOpcodes> defaults(EqProcessorLoadParameters(empty, nullptr));
  EXPECT_TRUE(IsDefault(*defaults));
  std::unique_ptr<EqOpcodes> clone(loaded->Clone());
  EXPECT_EQ(clone->BpfQ, 18);
  defaults->Assign(*loaded);
  EXPECT_EQ(defaults->Hpf, 20);
}

TEST_F(EqDocuments, DamagedSettingsLoadAsTheDefaults) {
  std::string const folder = SourceData("../../../processing/tests/data/eq-settings/damaged");
  WIN32_FIND_DATAA found;
  HANDLE const search = ::FindFirstFileA((folder + "\\*.txt").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE) << folder;
  int files = 0;
  // FindFirstFile has already delivered the first name, so the body runs before FindNextFile is
  // asked.
  do {
    EXPECT_TRUE(IsDefault(LoadFromFile(folder + "\\" + found.cFileName))) << found.cFileName;
    ++files;
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  // A folder that lost its files would otherwise pass with little checked.
  EXPECT_GE(files, 8);
  // The same layout with good values loads them.
  std::string const good = Path("good-eq.txt");
  std::ofstream(good.c_str(), std::ios::binary)
      << "Carvossa\r\n{\r\n\tEQ\r\n\t{\r\n\t\tLpf=20000\r\n\t\tBpfQ=1\r\n"
         "\t\tHpfDB=-24\r\n\t}\r\n}\r\n";
  // Shows that the defaults above come from the damage and not from a layout the loader cannot
  // read.
  EqOpcodes const loaded = LoadFromFile(good);
  EXPECT_EQ(loaded.Lpf, 20000);
  EXPECT_EQ(loaded.BpfQ, 1);
  EXPECT_EQ(loaded.HpfDB, -24);
}

TEST_F(EqDocuments, RandomSettingsLoadAsGoodValuesOrDefaults) {
  // A fixed seed: each run draws the same values, so a failing round comes back.
  std::mt19937 random(72);
  struct {
    char const* Key;
    std::int32_t EqOpcodes::*Field;
    long long Low, High;
  } const keys[] = {{"Lpf", &EqOpcodes::Lpf, 20, 20000}, {"LpfDB", &EqOpcodes::LpfDB, -24, 24},
                    {"Hpf", &EqOpcodes::Hpf, 20, 20000}, {"HpfDB", &EqOpcodes::HpfDB, -24, 24},
                    {"Bpf", &EqOpcodes::Bpf, 20, 20000}, {"BpfDB", &EqOpcodes::BpfDB, -24, 24},
                    {"BpfQ", &EqOpcodes::BpfQ, 1, 18}};
  // Values on and just past the limits, the ends of the 32-bit range, and 4294967301, which would
  // turn into a valid 5 for the gains and Q if it were cut to 32 bits.
  long long const edges[] = {0,
                             1,
                             -1,
                             18,
                             19,
                             20,
                             24,
                             25,
                             -24,
                             -25,
                             20000,
                             20001,
                             2147483647LL,
                             -2147483647LL - 1,
                             4294967296LL + 5};
  EqOpcodes const defaults;
  for (int round = 0; round < 400; ++round) {
    TConfig config("Carvossa", TConfig::M_None);
    long long values[7];
    for (int k = 0; k < 7; ++k) {
      // About a quarter of the draws come from the edges, a quarter are any 32-bit number, and
      // half lie in range: for BpfQ, 1 + random % 18 gives 1 to 18.
      int const pick = int(random() % 4);
      values[k] = pick == 0 ? edges[random() % std::size(edges)]
                  : pick == 1
                      ? static_cast<std::int32_t>(random())
                      : keys[k].Low + static_cast<long long>(
                                          random() % std::uint32_t(keys[k].High - keys[k].Low + 1));
      config.SetValue(std::to_string(values[k]).c_str(), keys[k].Key);
    }
    std::unique_ptr<EqOpcodes> loaded(EqProcessorLoadParameters(config, nullptr));
    for (int k = 0; k < 7; ++k) {
      // Each key is judged by itself: a bad value falls back to its own default while good ones
      // beside it still load.
      bool const good = values[k] >= keys[k].Low && values[k] <= keys[k].High;
      EXPECT_EQ((*loaded).*keys[k].Field,
                good ? static_cast<std::int32_t>(values[k]) : defaults.*keys[k].Field)
          << "round " << round << " " << keys[k].Key << " = " << values[k];
    }
    // What loads always runs: the graph and the stage stay finite.
    EXPECT_TRUE(std::isfinite(EqPeakFactor(25, loaded->Bpf, loaded->BpfDB, loaded->BpfQ)));
    if (HasFailure())
      break;
  }
}

TEST_F(EqDocuments, EveryNamedEqTextHasItsText) {
  for (int i = 0; i < kNamedEqTextCount; ++i)
    EXPECT_STRNE(ProgramText(kNamedEqTexts[i]), "") << kNamedEqTexts[i];
}

} // namespace
} // namespace AudioTest
