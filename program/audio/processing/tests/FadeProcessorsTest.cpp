// The fade, crossfade and quick-fade processors on documents over real
// files: the curves against their closed forms, the edges of the ranges,
// one undo step that restores every sample at 16 and 24 bits, the depth the
// faded audio keeps, the settings keys as the settings file may hold them,
// and the files sox judges outside Wine.
#include "program/audio/processing/FadeProcessors.h"

#include "foundation/persistence/TConfig.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/WaveRender.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/FileBuffers.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileWriter.h"
#include "program/audio/processing/ProcessingBridges.h"
#include "program/audio/processing/tests/ProcessorTestSupport.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace AudioTest {
namespace {

// Half scale at most: two of them mix without clipping.
std::int32_t Quiet24(long frame, int channel) {
  // Striding by 3 from 5 takes other noise frames than the plain Noise24 documents do: frame 0
  // reads noise frame 5, frame 1 reads 8.
  return Noise24(frame * 3 + 5, channel) / 2;
}

// The fade-curve bases of a few rows and columns, as the table lists them.
struct TCurveCase {
  // Shape goes into the block's dB and Point into its Time.
  int Shape;
  int Point;
  // Written out here instead of asked of GetFadeCurveParameters, so that a wrong base in the
  // processor shows up as a wrong curve.
  double Base;
};
// Bases on both sides of 1 bend the curve opposite ways. Half way through a fade in, 16.001 gives
// 3.0001 / 15.001, about 0.2, and 1000000000 gives about 0.00003, while 0.0193 is already at about
// 0.88 and 1e-11 at nearly 1.
TCurveCase const kCurveCases[] = {
    {0, 0, 1e-11}, {3, 2, 0.01930000001}, {8, 6, 16.001}, {14, 8, 1000000000.0}, {13, 4, 21.401}};

// The gain of the curve at position p of a fade in; the straight line for
// row 6 at column 4.
double CurveGain(int shape, int point, double base, double p) {
  // The straight line would need a base of 1, for which the formula below is 0 / 0, so this pair
  // has to return before it.
  if (shape == 6 && point == 4)
    return p;
  // At p = 0 a base under 1 divides 0 by a negative number; fabs turns that -0 into 0. Elsewhere
  // both differences have the same sign and the ratio is positive already.
  return std::fabs((std::pow(base, p) - 1.0) / (base - 1.0));
}

class FadeProcessors : public TWaveTest {
protected:
  // The result handler and the temporary file depth are shared by the whole program, so both are
  // saved here before a test changes them.
  void SetUp() override {
    TWaveTest::SetUp();
    PreviousHandler = SetWriterResultHandler(&HandleProcessedWaveMessage);
    PreviousRes = AudioFileSettings().TempFileRes;
  }
  // Runs SetUp backwards: the shared settings go back and the clipboard's wave is deleted while
  // the base fixture is still up, and the base is torn down last.
  void TearDown() override {
    AudioFileSettings().TempFileRes = PreviousRes;
    SetWriterResultHandler(PreviousHandler);
    DeleteClipboardWave();
    TWaveTest::TearDown();
  }
  // The noise follows the depth: a 24-bit document gets Noise24, any other code Noise16. The tests
  // read both back through Read24, where one 16-bit step counts 256.
  TWave* Open(char const* name, std::uint32_t code, long frames = 5000, int channels = 2) {
    return OpenWave(name, channels, frames, code == kSfInt24LE ? &Noise24 : &Noise16, code);
  }
  TWriterResultHandler PreviousHandler = nullptr;
  int PreviousRes = 16;
};

// The pair 6 and 4 is the straight line, which tests use when the position of a frame matters more
// than the bend of its curve.
FadeOpcodes Fade(int curve, int time, bool in, bool inverted = false) {
  FadeOpcodes block;
  block.dB = curve;
  block.Time = time;
  block.FadeIn = in;
  block.Inv = inverted;
  return block;
}

// The shortest range that fades at all. With n = 2 the positions i / (n - 1) are 0 and 1, so one
// frame is silent, the other untouched, and nothing lies between.
TEST_F(FadeProcessors, TwoFramesRunFromSilenceToFullLevel) {
  auto const level = [](long, int channel) { return channel == 0 ? 0x200000 : -0x200000; };
  for (bool in : {true, false}) {
    SCOPED_TRACE(in ? "in" : "out");
    TWave* const wave = OpenWave(in ? "two-in.wav" : "two-out.wav", 2, 100, level, kSfInt24LE);
    // The 3 is a channel mask, bit 0 for left and bit 1 for right. The end frame belongs to the
    // range, so 40 to 41 is two frames.
    ProcessFade(*wave, 3, 40, 41, Fade(6, 4, in), true, true);
    TFrames const after = Read24(*wave);
    for (int c = 0; c < 2; ++c) {
      std::int32_t const full = c == 0 ? 0x200000 : -0x200000;
      EXPECT_EQ(after[c][40], in ? 0 : full);
      EXPECT_EQ(after[c][41], in ? full : 0);
      // The frames on either side catch a range that is off by one.
      EXPECT_EQ(after[c][39], full);
      EXPECT_EQ(after[c][42], full);
    }
    EXPECT_EQ(wave->GetNumUndoMementos(), 1);
  }
}

TEST_F(FadeProcessors, OneFrameIsLeftAloneWithoutAStep) {
  TWave* const wave = Open("one.wav", kSfInt16LE, 1000);
  TFrames const before = Read24(*wave);
  // With one frame the divisor n - 1 would be 0, so the processor has to turn back before it
  // computes a position.
  ProcessFade(*wave, 3, 500, 500, Fade(6, 4, true), true, true);
  // An end one before the start is an empty range and is turned away in the same manner.
  ProcessFade(*wave, 3, 600, 599, Fade(6, 4, true), true, true);
  EXPECT_EQ(Read24(*wave), before);
  EXPECT_EQ(wave->GetNumUndoMementos(), 0);
  // The early return must also leave the document free for the next edit; a flag left set would
  // keep it marked busy.
  EXPECT_EQ(wave->BusyFlag.load(), 0);
}

// Each curve against (base^p - 1) / (base - 1) computed here, frame i at
// p = i / (n - 1), on samples of both signs (a negative sample fades to a
// negative value), at 24 bits where every step shows.
TEST_F(FadeProcessors, CurvesFollowTheirClosedFormsOnSignedSamples) {
  // 3001 frames make the divisor a round 3000, so frame 600 sits at exactly one fifth of the way.
  long const n = 3001;
  int index = 0;
  std::vector<TCurveCase> cases(std::begin(kCurveCases), std::end(kCurveCases));
  // The base of 0.0 is a filler: CurveGain returns p for this pair before it looks at the base.
  cases.push_back({6, 4, 0.0});
  for (TCurveCase const& curve : cases)
    for (bool in : {true, false}) {
      SCOPED_TRACE("row " + std::to_string(curve.Shape) + " column " + std::to_string(curve.Point) +
                   (in ? " in" : " out"));
      // The running number gives each of the twelve runs, six curves in two directions, a file of
      // its own.
      std::string const name = "curve" + std::to_string(index++) + ".wav";
      TWave* const wave = Open(name.c_str(), kSfInt24LE, n);
      TFrames const before = Read24(*wave);
      // Fade out mirrors the column so that both pass the row's level at
      // the same share of the range.
      FadeOpcodes const block = Fade(curve.Shape, in ? curve.Point : 8 - curve.Point, in);
      ProcessFade(*wave, 3, 0, n - 1, block, true, true);
      TFrames const after = Read24(*wave);
      int worst = 0;
      for (int c = 0; c < 2; ++c)
        for (long i = 0; i < n; ++i) {
          // Fading out walks the same curve backwards. Frame 600 is at 0.2 fading in and at 0.8
          // fading out, so one base from the table serves both directions.
          double const p = in ? double(i) / double(n - 1) : double(n - 1 - i) / double(n - 1);
          // Truncation goes toward zero for both signs: 2.7 becomes 2 and -2.7 becomes -2.
          // Rounding down would put the negative samples one unit off.
          double const expected = std::trunc(CurveGain(curve.Shape, curve.Point, curve.Base, p) *
                                             double(before[c][std::size_t(i)]));
          worst = std::max(worst, int(std::fabs(expected - after[c][std::size_t(i)])));
          if (before[c][std::size_t(i)] < -1000 && p > 0.5) {
            EXPECT_LT(after[c][std::size_t(i)], 0) << i;
          }
        }
      // One unit is allowed because a product very close to a whole number can fall on either side
      // of it before it is truncated.
      EXPECT_LE(worst, 1);
    }
}

// A 16-bit document with 24-bit temporary files and a 24-bit one with
// 16-bit temporary files: each keeps at least its own depth.
TEST_F(FadeProcessors, TheFadeKeepsTheLargerOfTheTemporaryAndTheDocumentsDepth) {
  struct {
    std::uint32_t Code;
    int TempRes;
    // One unit of the expected result at 24-bit scale: 1 when the fade is kept at 24 bits, 256
    // when it is kept at 16. Only the case with 16 bits on both sides may lose the low byte.
    int Step;
  } const cases[] = {{kSfInt24LE, 16, 1}, {kSfInt16LE, 24, 1}, {kSfInt16LE, 16, 256}};
  int index = 0;
  for (auto const& depth : cases) {
    SCOPED_TRACE(index);
    // Has to be set before the fade, which reads it when it renders. It stays set for the rest of
    // the test, and TearDown puts the old value back.
    AudioFileSettings().TempFileRes = depth.TempRes;
    std::string const name = "depth" + std::to_string(index++) + ".wav";
    TWave* const wave = Open(name.c_str(), depth.Code, 4000);
    TFrames const before = Read24(*wave);
    ProcessFade(*wave, 3, 0, 3999, Fade(2, 6, true), true, true);
    TFrames const after = Read24(*wave);
    double base = 0;
    double factor = 0;
    // Here the processor's own curve supplies the expected values, since the test is about depth;
    // the shape is checked against closed forms in the test above.
    GetFadeCurveParameters(Fade(2, 6, true).Curve(), &base, &factor);
    bool finer = false;
    for (int c = 0; c < 2; ++c)
      for (std::size_t i = 0; i < 4000; ++i) {
        // The fourth argument of the gain is the last frame's index, 3999, not the count of 4000,
        // so the last frame reaches full level.
        std::int64_t const v = ComputeFadeGain(before[c][i], std::int64_t(i), 3999, base, factor,
                                               Fade(2, 6, true).Curve());
        // At 24 bits the slack is 0 and the samples must match exactly. At 16 bits up to 255 may
        // be missing, which is the low byte cut off.
        EXPECT_LE(std::llabs(v - after[c][i]), depth.Step - 1);
        // A remainder means that the low byte is in use. The 16-bit documents start with multiples
        // of 256, so there it can only come from the fade. Negative samples give a negative
        // remainder, which counts as well.
        finer = finer || after[c][i] % 256 != 0;
      }
    EXPECT_EQ(finer, depth.Step == 1);
  }
}

// A plain mix of the two ranges at full gain each, the rest of a longer
// clipboard range inserted after the selection, one undo step.
TEST_F(FadeProcessors, CrossfadesWithoutFadesMixAndInsertTheRest) {
  // No rest at all, the shortest rest, and one long enough to show frames in the wrong order.
  for (long extra : {0L, 1L, 300L}) {
    SCOPED_TRACE(extra);
    std::string const name = "mix" + std::to_string(extra) + ".wav";
    TWave* const wave = OpenWave(name.c_str(), 2, 3000, &Quiet24, kSfInt24LE);
    // This works out to noise frame 21 * f + 8 against 3 * f + 5 in the document, so the two mixed
    // ranges hold different samples and a range added to itself would be noticed.
    TWave* const other = OpenWave(("src" + name).c_str(), 2, 2000,
                                  [](long f, int c) { return Quiet24(f * 7 + 1, c); }, kSfInt24LE);
    TFrames const before = Read24(*wave);
    TFrames const source = Read24(*other);
    XFadeOpcodes block;
    // With both sides marked NoFade the curves drop out and the expected sample is a plain sum.
    block.NoFade[0] = block.NoFade[1] = true;
    long const n = 500;
    // The source range is longer than the selection by the rest. For 300 it is 100 to 899: the
    // first 500 frames are mixed onto 1000 to 1499 and the other 300 are inserted at 1500.
    ApplyFade(*wave, 3, 1000, 1000 + n - 1, block, *other, 100,
              static_cast<std::int32_t>(100 + n - 1 + extra), true);
    TFrames const after = Read24(*wave);
    // An ASSERT, because the loops below index up to the new length and would read past the end of
    // a shorter result.
    ASSERT_EQ(wave->GetLength(), 3000 + extra);
    EXPECT_EQ(wave->GetNumUndoMementos(), 1);
    for (int c = 0; c < 2; ++c) {
      for (long i = 0; i < n; ++i)
        EXPECT_NEAR(after[c][std::size_t(1000 + i)],
                    before[c][std::size_t(1000 + i)] + source[c][std::size_t(100 + i)], 1)
            << i;
      // The inserted frames are copied and not computed, so they have to match exactly, unlike the
      // mixed ones.
      for (long i = 0; i < extra; ++i)
        EXPECT_EQ(after[c][std::size_t(1000 + n + i)], source[c][std::size_t(100 + n + i)]);
      // The document's old frame 1500 has moved back by the rest: it is found at 1500, 1501 or
      // 1800.
      EXPECT_EQ(after[c][std::size_t(1000 + n + extra)], before[c][std::size_t(1000 + n)]);
      EXPECT_EQ(after[c][999], before[c][999]);
    }
    // A single undo has to take back both the mix and the insertion, or the length and the samples
    // would not agree with the start.
    wave->UndoCurrentState();
    EXPECT_TRUE(Read24(*wave) == before);
  }
}

// The crossfade with its curves: the outgoing part along the fade out, the
// incoming part along the fade in, added.
TEST_F(FadeProcessors, CrossfadesAddTheFadedOutAndTheFadedIn) {
  TWave* const wave = OpenWave("xf.wav", 2, 3000, &Quiet24, kSfInt24LE);
  TWave* const other = OpenWave(
      "xfsrc.wav", 2, 1000, [](long f, int c) { return Quiet24(f * 7 + 1, c); }, kSfInt24LE);
  TFrames const before = Read24(*wave);
  TFrames const source = Read24(*other);
  XFadeOpcodes block;
  // Side 0 shapes the incoming source and side 1 the outgoing document, as the settings named in
  // and out below repeat them. Different values on the two sides reveal a swap.
  block.dB[0] = 2;
  block.Time[0] = 3;
  block.dB[1] = 9;
  block.Time[1] = 5;
  // Both ranges are 1000 frames long, so nothing is inserted, and the selection runs up to the
  // document's last frame.
  ApplyFade(*wave, 3, 2000, 2999, block, *other, 0, 999, true);
  TFrames const after = Read24(*wave);
  double inBase = 0, inFactor = 0, outBase = 0, outFactor = 0;
  TFadeCurveSettings const in{2, 3, 1, 0};
  TFadeCurveSettings const out{9, 5, 0, 0};
  GetFadeCurveParameters(in, &inBase, &inFactor);
  GetFadeCurveParameters(out, &outBase, &outFactor);
  for (int c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < 1000; ++i) {
      // The first frame is the document's alone and the last is the source's alone. Each part
      // becomes a whole number before the sum, so the mix may differ by the one unit allowed
      // below.
      std::int64_t const expected =
          ComputeFadeGain(before[c][2000 + i], std::int64_t(i), 999, outBase, outFactor, out) +
          ComputeFadeGain(source[c][i], std::int64_t(i), 999, inBase, inFactor, in);
      EXPECT_NEAR(after[c][2000 + i], expected, 1) << i;
    }
  EXPECT_EQ(wave->GetNumUndoMementos(), 1);
}

// Frame k of n gets k / n of its level fading in, 1 - k / n fading out.
TEST_F(FadeProcessors, QuickFadesAreStraightLinesOverTheRange) {
  for (bool in : {true, false}) {
    SCOPED_TRACE(in ? "in" : "out");
    TWave* const wave = Open(in ? "quick-in.wav" : "quick-out.wav", kSfInt24LE, 6000);
    TFrames const before = Read24(*wave);
    // Each range touches the end of the document that its fade belongs to.
    TFadeRange const range = in ? TFadeRange{0, 2999} : TFadeRange{3000, 5999};
    ASSERT_TRUE(QuickFade(*wave, 3, range, in));
    TFrames const after = Read24(*wave);
    for (int c = 0; c < 2; ++c)
      for (std::int64_t k = 0; k < 3000; ++k) {
        std::size_t const at = std::size_t(range.Start + k);
        // The divisor is the frame count, not the count less one. Frame 1500 gets one half in both
        // directions; frame 2999 gets 2999 / 3000 fading in and 1 / 3000 fading out.
        double const gain = in ? double(k) / 3000.0 : 1.0 - double(k) / 3000.0;
        EXPECT_NEAR(after[c][at], double(before[c][at]) * gain, 2.0) << k;
      }
    // The first frame past the fade in, or the last one before the fade out, keeps its sample.
    EXPECT_EQ(after[0][in ? 3000 : 2999], before[0][in ? 3000 : 2999]);
  }
}

// At levels whose quarters a float holds exactly: the curve fade reaches
// full level on the range's last frame (0, 1/4 .. 1 over five frames), the
// quick fade stops one step short of it (0, 1/4 .. 3/4 over four), and a
// quick fade out starts at full level and ends one step above silence.
TEST_F(FadeProcessors, TheCurveFadeEndsAtFullLevelAndTheQuickFadeOneStepShort) {
  std::int32_t const full = 0x200000;
  // This is 524288, so the expected levels are whole numbers and the checks can ask for equality
  // without slack.
  std::int32_t const step = full / 4;
  auto const level = [](long, int channel) { return channel == 0 ? 0x200000 : -0x200000; };
  TWave* const curve = OpenWave("ends-curve.wav", 2, 100, level, kSfInt24LE);
  // Frames 10 to 14 are five, which gives the curve fade a divisor of 4. The quick fades below get
  // the same divisor from only four frames.
  ProcessFade(*curve, 3, 10, 14, Fade(6, 4, true), true, true);
  TWave* const quickIn = OpenWave("ends-quick-in.wav", 2, 100, level, kSfInt24LE);
  ASSERT_TRUE(QuickFade(*quickIn, 3, {0, 3}, true));
  TWave* const quickOut = OpenWave("ends-quick-out.wav", 2, 100, level, kSfInt24LE);
  ASSERT_TRUE(QuickFade(*quickOut, 3, {96, 99}, false));
  TFrames const c = Read24(*curve);
  TFrames const in = Read24(*quickIn);
  TFrames const out = Read24(*quickOut);
  for (int channel = 0; channel < 2; ++channel) {
    std::int32_t const sign = channel == 0 ? 1 : -1;
    // The left channel runs 0, 524288, 1048576, 1572864, 2097152 and the right channel the same
    // values negated.
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(c[channel][std::size_t(10 + k)], sign * step * k) << "curve frame " << k;
    EXPECT_EQ(c[channel][15], sign * full);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(in[channel][std::size_t(k)], sign * step * k) << "quick in frame " << k;
      EXPECT_EQ(out[channel][std::size_t(96 + k)], sign * (full - step * k))
          << "quick out frame " << k;
    }
    // The step that the quick fade leaves out is made by the untouched frame after it, so the line
    // still meets full level without a repeated value.
    EXPECT_EQ(in[channel][4], sign * full);
    EXPECT_EQ(out[channel][95], sign * full);
  }
}

// Six edits at two depths, each on a fresh document, since the count of exactly one undo step
// needs a history that starts empty.
TEST_F(FadeProcessors, EveryFadeUndoesBitForBitAt16And24Bits) {
  struct {
    char const* Name;
    // The second wave is the crossfade's source; the other edits ignore it.
    std::function<void(TWave&, TWave&)> Run;
  } const cases[] = {
      {"fade in",
       [](TWave& w, TWave&) { ProcessFade(w, 3, 100, 3999, Fade(4, 2, true), true, true); }},
      {"fade out of the right channel",
       [](TWave& w, TWave&) { ProcessFade(w, 2, 100, 3999, Fade(11, 7, false), true, true); }},
      {"inverted fade",
       [](TWave& w, TWave&) { ProcessFade(w, 3, 0, 4999, Fade(1, 0, true, true), true, true); }},
      {"crossfade",
       [](TWave& w, TWave& o) { ApplyFade(w, 3, 4000, 4999, XFadeOpcodes(), o, 0, 1499, true); }},
      {"quick fade in",
       [](TWave& w, TWave&) {
         EXPECT_TRUE(QuickFade(w, 3, {0, 2999}, true));
       }},
      {"quick fade out",
       [](TWave& w, TWave&) {
         EXPECT_TRUE(QuickFade(w, 1, {2000, 4999}, false));
       }},
  };
  struct {
    char const* Tag;
    std::uint32_t Code;
  } const depths[] = {{"16", kSfInt16LE}, {"24", kSfInt24LE}};
  int index = 0;
  for (auto const& depth : depths)
    for (auto const& edit : cases) {
      SCOPED_TRACE(std::string(edit.Name) + " at " + depth.Tag + " bits");
      std::string const name = "undo" + std::to_string(index++) + ".wav";
      TWave* const wave = Open(name.c_str(), depth.Code);
      TWave* const other =
          OpenWave(("o" + name).c_str(), 2, 2000,
                   [](long f, int c) { return Noise24(f * 3, c + 1); }, depth.Code);
      TFrames const before = Read24(*wave);
      // The length matters for the crossfade, which puts 1500 source frames on a selection of 1000
      // and so lengthens the document by 500 until the undo.
      std::int64_t const length = wave->GetLength();
      edit.Run(*wave, *other);
      EXPECT_EQ(wave->BusyFlag.load(), 0);
      // Without this check an edit that did nothing would pass the comparison after the undo.
      EXPECT_NE(Read24(*wave), before) << "the fade changed nothing";
      // Stops the case here if the step is missing or split, because a single undo could not then
      // be expected to restore the document.
      ASSERT_EQ(wave->GetNumUndoMementos(), 1);
      wave->UndoCurrentState();
      EXPECT_TRUE(Read24(*wave) == before);
      EXPECT_EQ(wave->GetLength(), length);
    }
}

// A step inside a segment moves the window; one past its end binds the next
// segment (silence included); one past the range answers false.
TEST_F(FadeProcessors, TheIteratorStepCrossesSegmentsAndStopsAtTheRangesEnd) {
  TWave* const wave = OpenWave("steps.wav", 2, 1000, &TWaveTest::Ramp, kSfInt24LE);
  // Splits the left channel into three segments: ramp 0 to 499, silence at 500 to 599, and from
  // 600 on the ramp's old frames 500 to 999. That makes its last frame 1099.
  wave->InsertSilence(1, 500, 599, false, false);
  TFileBufferSpec spec;
  InitFileBufferSpec(spec, 6, 0, 3, 2);
  TFileReadBuffer buffer(*wave, spec, 0, 1);
  TWaveInIterator iterator(spec, &buffer, 0, &wave->GetChannel(0), 0, 1099, 0);
  // Brings a ramp value to the float scale of the iterator, where 2 to the power 23 is full level.
  auto const at = [](long frame) { return float(Ramp(frame, 0)) / 8388608.0f; };
  // The steps are relative. This one ends on the last frame of the first segment, so the next step
  // of 1 has to bind the silence.
  EXPECT_TRUE(AdvanceWaveIterator(iterator, 499));
  EXPECT_EQ(ReadIteratorSample(iterator), at(499));
  EXPECT_TRUE(AdvanceWaveIterator(iterator, 1));
  EXPECT_EQ(iterator.Position, 500);
  EXPECT_EQ(ReadIteratorSample(iterator), 0.0f) << "the inserted silence";
  // From 500 to 600, past the whole silent segment. The ramp goes on with its own frame 500, which
  // shows that the file position skips the inserted frames.
  EXPECT_TRUE(AdvanceWaveIterator(iterator, 100));
  EXPECT_EQ(ReadIteratorSample(iterator), at(500));
  EXPECT_TRUE(AdvanceWaveIterator(iterator, 499));
  EXPECT_EQ(ReadIteratorSample(iterator), at(999));
  // Position 1100 would be one past the last frame of the range.
  EXPECT_FALSE(AdvanceWaveIterator(iterator, 1));
}

// --- Commands --------------------------------------------------------------

TEST_F(FadeProcessors, TheFadeCommandTakesItsDirectionFromTheSelection) {
  TWave* const wave = Open("direction.wav", kSfInt16LE, 1000);
  struct {
    std::int64_t Start;
    std::int64_t End;
    // Was is the direction in the block before the call and Is the one expected after it. Where a
    // selection touches an end the two differ, so a call that did nothing would fail.
    bool Was;
    bool Is;
  } const cases[] = {
      {0, 999, false, true}, // the whole document: frame 0 wins
      {0, 10, false, true},  {10, 999, true, false},
      {10, 20, true, true},  {10, 20, false, false}, // the middle leaves it
  };
  for (auto const& selection : cases) {
    wave->SetSelection(selection.Start, selection.End, 3, false);
    FadeOpcodes block = Fade(6, 4, selection.Was);
    SetFadeDirectionFromSelection(*wave, block);
    EXPECT_EQ(block.FadeIn, selection.Is) << selection.Start << ".." << selection.End;
  }
}

TEST_F(FadeProcessors, AQuickFadeOfTheWholeDocumentOrItsMiddleStopsWithAMessage) {
  TWave* const wave = Open("quick-stop.wav", kSfInt16LE, 1000);
  TFrames const before = Read24(*wave);
  // The first selection touches both ends and the second neither, so neither one tells which way
  // to fade.
  for (auto const& selection : {TFadeRange{0, 999}, TFadeRange{10, 989}}) {
    wave->SetSelection(selection.Start, selection.End, 3, false);
    // A new recorder for each selection, so that one box means one box from this command.
    ProgramTest::TBoxRecorder boxes;
    QuickFadeCommand(*wave);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, ProgramText(kTextQuickFadeStop));
    EXPECT_EQ(Read24(*wave), before);
    EXPECT_EQ(wave->GetNumUndoMementos(), 0);
  }
  // Touching one end: it fades towards that end.
  wave->SetSelection(900, 999, 3, false);
  // Frames 900 to 999 reach the document's end, which makes this a fade out over 100 frames.
  QuickFadeCommand(*wave);
  TFrames const after = Read24(*wave);
  EXPECT_EQ(wave->GetNumUndoMementos(), 1);
  // Frame 0 of a quick fade out has gain 1.
  EXPECT_EQ(after[0][900], before[0][900]);
  // The last of the 100 frames has gain 1 - 99 / 100, a hundredth of its level. The slack of 256
  // is one 16-bit step.
  EXPECT_NEAR(after[0][999], before[0][999] / 100, 256);
}

// --- Settings ---------------------------------------------------------------

TEST_F(FadeProcessors, ParametersRoundTripUnderTheirKeys) {
  TConfig config("Carvossa", TConfig::M_None);
  // All four values differ from the defaults checked at the end of this test, so a loader that
  // missed a key could not pass.
  FadeOpcodes fade = Fade(13, 7, false, true);
  SaveFadeParameters(fade, config);
  // Reads the raw keys, because a save and a load that agreed on a wrong name would still round
  // trip.
  EXPECT_EQ(config.GetValue(0, "dB"), 13);
  EXPECT_EQ(config.GetValue(0, "Time"), 7);
  // The loader hands back a block that the caller has to delete, hence the unique_ptr.
  std::unique_ptr<FadeOpcodes> loaded(LoadFadeParameters(config, nullptr));
  EXPECT_EQ(loaded->dB, 13);
  EXPECT_EQ(loaded->Time, 7);
  EXPECT_FALSE(loaded->FadeIn);
  EXPECT_TRUE(loaded->Inv);

  // A second configuration, since both blocks use names such as dB and Time.
  TConfig sides("Carvossa", TConfig::M_None);
  XFadeOpcodes xfade;
  xfade.dB[1] = 14;
  xfade.Time[1] = 0;
  xfade.Inv[1] = true;
  xfade.NoFade[0] = true;
  SaveXFadeParameters(xfade, sides);
  EXPECT_EQ(sides.GetValue(0, "dB", 1), 14);
  // The side is appended to the key: side 1 of dB is stored as dB1, and the same entry can be read
  // by its full name.
  EXPECT_EQ(sides.GetValue(TString<char>(), "dB1").c_str(), std::string("14"));
  std::unique_ptr<XFadeOpcodes> back(LoadXFadeParameters(sides, nullptr));
  // Side 0 was saved with its untouched value, so the sides must not overwrite each other.
  EXPECT_EQ(back->dB[0], 6);
  EXPECT_EQ(back->dB[1], 14);
  EXPECT_EQ(back->Time[1], 0);
  EXPECT_TRUE(back->Inv[1]);
  EXPECT_TRUE(back->NoFade[0]);
  EXPECT_FALSE(back->NoFade[1]);

  // Missing keys give the defaults.
  TConfig empty("dummy", TConfig::M_None);
  std::unique_ptr<FadeOpcodes> defaults(LoadFadeParameters(empty, nullptr));
  EXPECT_EQ(defaults->dB, 6);
  EXPECT_EQ(defaults->Time, 4);
  EXPECT_TRUE(defaults->FadeIn);
  EXPECT_FALSE(defaults->Inv);
}

// The blocks as the processors hold them, for comparison.
std::string Describe(FadeOpcodes const& f, XFadeOpcodes const& x) {
  // The two flags print as digits without a space, so a default fade begins with 6 4 10.
  std::string text = std::to_string(f.dB) + " " + std::to_string(f.Time) + " " +
                     std::to_string(f.FadeIn) + std::to_string(f.Inv);
  for (int i = 0; i < 2; ++i)
    text += " " + std::to_string(x.dB[i]) + " " + std::to_string(x.Time[i]) +
            std::to_string(x.Inv[i]) + std::to_string(x.NoFade[i]);
  return text;
}

// The loaders may replace or keep odd values, but what they return has to index the curves without
// a further check: both numbers from 0 up to, and not including, their counts.
void ExpectUsable(FadeOpcodes const& f, XFadeOpcodes const& x, std::string const& where) {
  EXPECT_TRUE(f.dB >= 0 && f.dB < kFadeCurveCount) << where;
  EXPECT_TRUE(f.Time >= 0 && f.Time < kFadeTimeCount) << where;
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(x.dB[i] >= 0 && x.dB[i] < kFadeCurveCount) << where;
    EXPECT_TRUE(x.Time[i] >= 0 && x.Time[i] < kFadeTimeCount) << where;
  }
  // The curve a block gives is finite everywhere along the range.
  double base = 0, factor = 0;
  GetFadeCurveParameters(f.Curve(), &base, &factor);
  for (int i = 0; i <= 10; ++i) {
    // The most negative 24-bit sample at eleven points from end to end. A gain between 0 and 1
    // leaves it between -8388608 and 0; a gain above 1 or below 0 would leave that range.
    std::int64_t const v = ComputeFadeGain(-8388608, i, 10, base, factor, f.Curve());
    EXPECT_TRUE(v <= 0 && v >= -8388608) << where;
  }
}

TEST_F(FadeProcessors, DamagedSettingsLoadAsTheDefaults) {
  std::string const folder = SourceData("../../../processing/tests/data/fade-settings/damaged");
  std::string const defaults = Describe(FadeOpcodes(), XFadeOpcodes());
  WIN32_FIND_DATAA found;
  HANDLE const search = ::FindFirstFileA((folder + "\\*.txt").c_str(), &found);
  // With no matching file there is no first entry to read, so the test has to stop before the
  // loop.
  ASSERT_NE(search, INVALID_HANDLE_VALUE) << folder;
  int files = 0;
  do {
    // A new configuration for each file, so that no value of the previous file fills a gap in this
    // one.
    TConfig config("Carvossa", TConfig::M_None);
    config.Load(TFileName((folder + "\\" + found.cFileName).c_str()));
    config.MoveToRoot();
    config.MoveDown("Fade");
    std::unique_ptr<FadeOpcodes> fade(LoadFadeParameters(config, nullptr));
    // The two sections lie side by side under the root, so the position has to go back up before
    // the second is entered.
    config.MoveToRoot();
    config.MoveDown("XFade");
    std::unique_ptr<XFadeOpcodes> xfade(LoadXFadeParameters(config, nullptr));
    EXPECT_EQ(Describe(*fade, *xfade), defaults) << found.cFileName;
    ++files;
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  // Fails when data files have gone missing, which the loop alone would not notice.
  EXPECT_GE(files, 4);
}

TEST_F(FadeProcessors, RandomSettingsAlwaysLoadAsUsableBlocks) {
  // The fixed seed repeats the same values on each run, so the round number in a failure is enough
  // to find it again.
  std::mt19937 random(72);
  // The numbers next to the limits of both ranges, the ends of 32 bits, and 4294967296, whose low
  // 32 bits are 0 and would pass for a valid index if it were cut down.
  std::int64_t const edges[] = {
      0, 1, -1, 6, 8, 9, 14, 15, 255, 2147483647LL, -2147483647LL - 1, 4294967296LL};
  char const* const fadeKeys[] = {"dB", "Time", "FadeIn", "Inv"};
  char const* const sideKeys[] = {"dB", "Time", "Inv", "NoFade"};
  for (int round = 0; round < 300; ++round) {
    TConfig config("Carvossa", TConfig::M_None);
    // About one value in three is an edge, the others run from -20 to 19. The subtraction is
    // unsigned and wraps, and the cast brings it back: a remainder of 5 becomes -15.
    auto value = [&]() {
      std::int64_t const v = random() % 3 == 0 ? edges[random() % std::size(edges)]
                                               : static_cast<std::int32_t>(random() % 40 - 20);
      return std::to_string(v);
    };
    for (char const* key : fadeKeys)
      config.SetValue(value().c_str(), key);
    for (int side = 0; side < 2; ++side)
      for (char const* key : sideKeys)
        config.SetValue(value().c_str(), key, side);
    std::unique_ptr<FadeOpcodes> fade(LoadFadeParameters(config, nullptr));
    std::unique_ptr<XFadeOpcodes> xfade(LoadXFadeParameters(config, nullptr));
    ExpectUsable(*fade, *xfade, "round " + std::to_string(round));
    // One bad round is enough; going on would bury it under repeated failures.
    if (HasFailure())
      break;
  }
}

// --- The outside peers -------------------------------------------------------------

// The faded range of each document as signed 32-bit samples beside a file
// of the same range before the fade; the check outside Wine runs sox's fade
// of that file and compares (fade-peer-check.sh).
TEST_F(FadeProcessors, FadedRangesForTheOutsidePeers) {
  char const* dir = std::getenv("CARVOSSA_AUDIO_PEER_DIR");
  if (dir == nullptr)
    GTEST_SKIP() << "no peer folder (the ctest run sets CARVOSSA_AUDIO_PEER_DIR)";
  // Wine maps drive Z to the root of the Unix file system, so the Unix path from the environment
  // can be opened from here.
  std::string const folder = std::string("Z:") + dir;
  // The result is ignored, since the call also fails when the folder is already there.
  CreateDirectoryA(folder.c_str(), nullptr);
  // Binary mode keeps the line ends as single newlines for the reader outside Wine.
  std::ofstream manifest((folder + "/manifest-fades.txt").c_str(), std::ios::binary);
  long const n = 4000;
  struct {
    char const* Kind;
    std::function<void(TWave&)> Run;
  } const fades[] = {
      {"fade-in",
       [](TWave& w) { ProcessFade(w, 3, 1000, 1000 + n - 1, Fade(6, 4, true), true, true); }},
      {"fade-out",
       [](TWave& w) { ProcessFade(w, 3, 1000, 1000 + n - 1, Fade(6, 4, false), true, true); }},
      {"quick-in",
       [](TWave& w) {
         EXPECT_TRUE(QuickFade(w, 3, {0, n - 1}, true));
       }},
      {"quick-out",
       [](TWave& w) {
         EXPECT_TRUE(QuickFade(w, 3, {2000, 2000 + n - 1}, false));
       }},
  };
  struct {
    char const* Tag;
    std::uint32_t Code;
    TSampleFunction Sample;
    int Bits;
  } const depths[] = {{"16", kSfInt16LE, &Noise16, 16}, {"24", kSfInt24LE, &Noise24, 24}};
  for (auto const& depth : depths)
    for (auto const& fade : fades) {
      std::string const name = std::string("fade-") + fade.Kind + "-" + depth.Tag + ".wav";
      std::string const kind = fade.Kind;
      // Has to match the start frame written in each Run above. Both the file before the fade and
      // the samples after it are cut from this frame, and a mismatch would compare different
      // audio.
      std::size_t const first = kind == "quick-in" ? 0 : kind == "quick-out" ? 2000 : 1000;
      TWave* const wave = OpenWave(name.c_str(), 2, 6000, depth.Sample, depth.Code);
      // The range before the fade, as sox reads it.
      std::string const range = folder + "/" + name;
      // Shifting the sample function by first makes frame 0 of this file the document's first
      // faded frame.
      EXPECT_TRUE(MakeAudioFile(range, kTypeWave, TSamplePattern(depth.Code, 2, true, 44100), n,
                                [&](long f, int c) { return depth.Sample(f + long(first), c); }));
      fade.Run(*wave);
      WriteS32(range + ".s32", Read24(*wave), first, std::size_t(n));
      // One line for each pair of files, such as: fade-in fade-fade-in-16.wav 4000 16.
      manifest << fade.Kind << " " << name << " " << n << " " << depth.Bits << "\n";
    }
}

} // namespace
} // namespace AudioTest
