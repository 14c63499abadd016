// The normalize processor: linked and separate gains, a range already at
// its target or silent left alone after one pass, the mix into a new mono
// document, the dialog's check boxes, and the files for the sox peers.
#include "program/audio/processing/NormalizeProcessor.h"
#include "program/audio/processing/GainProcessor.h"
#include "program/audio/processing/tests/ProcessorTestSupport.h"

#include "framework/window/TFrameWindow.h"

#include "program/audio/document/DocumentHooks.h"
#include "program/audio/document/WaveRender.h"
#include "program/audio/format/TAudioObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace AudioTest {
namespace {

// Left peaks at 0.5 (4194304), right at 0.25 (-2097152); the rest is
// quieter material.
std::int32_t TwoPeaks(long frame, int channel) {
  // The filler stays between -1000000 and 999000, so the spikes at frames 3, 1000, 1997 and 2994
  // of a 3000-frame document set the left peak.
  if (channel == 0)
    return frame % 997 == 3 ? 4194304
                            : static_cast<std::int32_t>((frame * 37 % 2000) - 1000) * 1000;
  // The spikes fall at frames 7, 998, 1989 and 2980, clear of the left's, and are negative, so a
  // peak search that ignored the sign would miss them.
  return frame % 991 == 7 ? -2097152 : static_cast<std::int32_t>((frame * 53 % 2000) - 1000) * 500;
}

// The 16-bit noise at 0.4 of its level, in whole 16-bit steps.
std::int32_t QuietNoise16(long frame, int channel) {
  // Integer division first drops the low byte, so the result is a multiple of 256 that a 16-bit
  // file holds exactly: 25600 becomes 100, 200, 40 and then 10240. At 0.4 of its level the noise
  // also leaves room for the gain of 1.7 used below.
  return Noise16(frame, channel) / 256 * 2 / 5 * 256;
}

class NormalizeProcessor : public TProcessorTest {};

// With the target at 1.0, a left peak of 0.5 needs a gain of 2 and a right peak of 0.25 needs 4.
// Linked channels both take the smaller gain, since the louder channel sets the limit.
TEST_F(NormalizeProcessor, LinkedChannelsShareTheLargerPeaksGainAndSeparateOnesKeepTheirOwn) {
  struct {
    bool Link;
    double Gain[2];
  } const cases[] = {{true, {2.0, 2.0}}, {false, {2.0, 4.0}}};
  // The index gives each case its own file name, so the second case starts from fresh samples
  // instead of the first one's result.
  int index = 0;
  for (auto const& test : cases) {
    SCOPED_TRACE(test.Link ? "linked" : "apart");
    std::string const name = "peaks" + std::to_string(index++) + ".wav";
    TWave* const wave = OpenWave(name.c_str(), 2, 3000, &TwoPeaks, kSfInt24LE);
    TFrames const before = Read24(*wave);
    NormalizerOpcodes block;
    block.StereoLink = test.Link ? 1 : 0;
    // The value 3 covers both channels, and the range end is inclusive, so 2999 is the last of the
    // 3000 frames.
    ASSERT_TRUE(NormalizeWave(*wave, 3, 0, 2999, &block, false));
    TFrames const after = Read24(*wave);
    for (int c = 0; c < 2; ++c)
      for (std::size_t i = 0; i < before[c].size(); ++i) {
        // The left spike becomes 4194304 * 2 = 8388608, one above the largest 24-bit value, and is
        // clamped to 8388607. The right one at gain 4 becomes -8388608, which still fits.
        double const expected =
            std::clamp(std::trunc(before[c][i] * test.Gain[c]), -8388608.0, 8388607.0);
        // One 24-bit step of slack covers rounding in the gain and in the conversion back to
        // integers.
        ASSERT_LE(std::abs(after[c][i] - expected), 1.0) << c << " " << i;
      }
  }
}

// The second pass runs only when a gain differs from 1: a range at its
// target (within 0.0001) or silent is measured once and not replaced.
TEST_F(NormalizeProcessor, ARangeAtItsTargetOrSilentIsMeasuredOnceAndLeftAlone) {
  TNormalizeState state;
  // The target lies 0.00004 above the left peak of 0.5, so the computed gain is close enough to 1
  // to count as 1.
  state.Target = 0.50004f;
  float left[] = {0.1f, -0.5f, 0.2f};
  // On its own this channel would need a gain of about 2; it gets 1 because the channels are
  // linked by default.
  float right[] = {0.0f, 0.25f, -0.1f};
  float* channels[] = {left, right};
  TBlockSet in;
  in.Channels = channels;
  in.Count = 2;
  in.Capacity = 3;
  in.Used = 3;
  // No buffers are attached to the output set, so both calls must manage without writing a sample.
  TBlockSet out;
  EXPECT_EQ(NormalizeBlockCallback(&state, in, out, 0), kBlockConsumed);
  // A last argument of 2 ends the measuring. As both gains come out as 1, the answer is to finish
  // rather than to go on to a second pass.
  EXPECT_EQ(NormalizeBlockCallback(&state, in, out, 2), kBlockWriteFinish);
  EXPECT_EQ(state.Gain[0], 1.0f);
  EXPECT_EQ(state.Gain[1], 1.0f) << "linked to the left's peak";

  // The first case asks for the level the left channel already has. The second has a peak of zero,
  // from which no gain can be divided out.
  struct {
    char const* Name;
    TSampleFunction Sample;
    float Level;
  } const cases[] = {
      {"at-target.wav", &TwoPeaks, 0.5f},
      {"silent.wav", [](long, int) { return 0; }, 1.0f},
  };
  for (auto const& test : cases) {
    SCOPED_TRACE(test.Name);
    TWave* const wave = OpenWave(test.Name, 2, 3000, test.Sample, kSfInt24LE);
    TFrames const before = Read24(*wave);
    NormalizerOpcodes block;
    block.Level = test.Level;
    NormalizeWave(*wave, 3, 0, 2999, &block, false);
    // Equal samples alone would not prove the point, because a second pass at gain 1 could write
    // the same data; the undo count below tells the two apart.
    EXPECT_EQ(Read24(*wave), before);
    EXPECT_EQ(wave->GetNumUndoMementos(), 0) << "nothing replaced";
  }
}

// The CreateView hook is a plain function pointer and can't capture anything, so the new document
// is passed to the test through this global.
TWave* g_madeWave = nullptr;
// Takes the place of the view creation: it remembers the document and returns no view, so the test
// needs no window.
TView* CatchNewWave(TWave& wave, ViewMemento const*, bool) {
  g_madeWave = &wave;
  return nullptr;
}

TEST_F(NormalizeProcessor, MixToMonoMakesANewMonoDocumentOfTheScaledSum) {
  TWave* const wave = OpenWave("mix.wav", 2, 3000, &TwoPeaks, kSfInt24LE);
  TFrames const before = Read24(*wave);
  auto const previous = WaveViewHooks().CreateView;
  WaveViewHooks().CreateView = &CatchNewWave;
  g_madeWave = nullptr;
  NormalizerOpcodes block;
  block.Level = 0.9f;
  block.MixToMono = 1;
  // Linking is switched off because it and the mono mix exclude each other.
  block.StereoLink = 0;
  NormalizeWave(*wave, 3, 0, 2999, &block, false);
  // The hook is put back before the first ASSERT, since a failing ASSERT leaves the test at once
  // and later tests would inherit the hook.
  WaveViewHooks().CreateView = previous;
  ASSERT_NE(g_madeWave, nullptr);
  Waves.push_back(g_madeWave);
  EXPECT_EQ(Read24(*wave), before) << "the source stays as it was";
  EXPECT_EQ(wave->GetNumUndoMementos(), 0);
  TFrames const mono = Read24(*g_madeWave);
  ASSERT_EQ(mono.size(), 1u);
  ASSERT_EQ(mono[0].size(), 3000u);
  double peak = 0;
  // The gain comes from the peak of the sum, not of either channel. The largest sum is at frame
  // 1997: 4194304 + 420500 = 4614804.
  for (std::size_t i = 0; i < 3000; ++i)
    peak = std::max(peak, std::fabs(double(before[0][i]) + before[1][i]));
  for (std::size_t i = 0; i < 3000; ++i) {
    // At frame 1997 the sum equals the peak, so the expected sample is 0.9 * 8388608, truncated to
    // 7549747.
    double const expected =
        std::trunc((double(before[0][i]) + before[1][i]) * 0.9 / peak * 8388608.0);
    ASSERT_LE(std::abs(mono[0][i] - expected), 1.0) << i;
  }
}

// Stereo link and mix to mono exclude each other; a mono document has
// neither; the level mark is the target while as-selection is checked.
TEST_F(NormalizeProcessor, TheDialogKeepsLinkAndMixApartAndFollowsTheLevelMark) {
  TWave* const stereo = Open("stereo.wav", kSfInt16LE, 2000);
  TWave* const mono = Open("mono.wav", kSfInt16LE, 2000, 1);
  // A failed ASSERT inside this lambda leaves only the lambda; the checks of the stored settings
  // below it still run.
  OnMainWindow([&](TFrameWindow&) {
    SetActiveAudioObject(stereo);
    Dialog* shown = nullptr;
    ASSERT_TRUE(RunProcessor(kNormalizeProcessor, nullptr, false, true, nullptr, &shown));
    auto* const dialog = dynamic_cast<NormalizeDialog*>(shown);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(::IsWindowVisible(dialog->GetDlgItem(kNormalizeHidden)));
    EXPECT_TRUE(dialog->IsChecked(kNormalizeStereoLink, true));
    // SendMessage returns only after the click has been handled, so the boxes can be read right
    // after it.
    auto click = [&](int id) { ::SendMessageA(dialog->GetDlgItem(id), BM_CLICK, 0, 0); };
    click(kNormalizeMixToMono);
    EXPECT_TRUE(dialog->IsChecked(kNormalizeMixToMono, true));
    EXPECT_FALSE(dialog->IsChecked(kNormalizeStereoLink, true));
    click(kNormalizeStereoLink);
    EXPECT_TRUE(dialog->IsChecked(kNormalizeStereoLink, true));
    EXPECT_FALSE(dialog->IsChecked(kNormalizeMixToMono, true));

    HWND const link = dialog->GetDlgItem(kNormalizeStereoLink);
    HWND const level = dialog->GetDlgItem(kProcessorLevelEdit);
    // The enabled states are refreshed by ExecuteRules, so it has to run after each change of
    // document, selection or check box before they are checked.
    dialog->ExecuteRules();
    EXPECT_TRUE(::IsWindowEnabled(link)) << "a stereo document without a selection";
    EXPECT_FALSE(::IsWindowEnabled(dialog->GetDlgItem(IDOK)));
    SetActiveAudioObject(mono);
    dialog->ExecuteRules();
    EXPECT_FALSE(::IsWindowEnabled(link));

    SetActiveAudioObject(stereo);
    stereo->SetSelection(10, 500, 3, false);
    stereo->LevelMark = 16384;
    click(kNormalizeAsSelection);
    dialog->ExecuteRules();
    EXPECT_TRUE(::IsWindowEnabled(dialog->GetDlgItem(IDOK)));
    EXPECT_FALSE(::IsWindowEnabled(level));
    // The mark is scaled by about 1/32767, so 16384 gives a level of roughly 0.500015.
    EXPECT_FLOAT_EQ(dialog->GetBlock().Level, 16384 * 0.00003051851f);
    click(kNormalizeAsSelection);
    dialog->ExecuteRules();
    EXPECT_TRUE(::IsWindowEnabled(level));
    dialog->CmCancel();
  });
  // Read after the dialog has closed: link on and mix off is the state the last click on the pair
  // left.
  auto const* block = static_cast<NormalizerOpcodes*>(GetProcessorSettings(kNormalizeProcessor));
  EXPECT_EQ(block->StereoLink, 1);
  EXPECT_EQ(block->MixToMono, 0);
  EXPECT_EQ(block->OnClip, 0);
}

// ---------------------------------------------------------------------------
// The outside peers: gain against `sox vol g` and normalize to 1.0 against
// `sox gain -n` (always -D), within one step of the depth; the check runs on
// the Linux side after this program (process-peer-check.sh).

TEST_F(NormalizeProcessor, ProcessedDocumentsForTheOutsidePeers) {
  char const* dir = std::getenv("CARVOSSA_AUDIO_PEER_DIR");
  if (dir == nullptr)
    GTEST_SKIP() << "no peer folder (the ctest run sets CARVOSSA_AUDIO_PEER_DIR)";
  // The variable's value is put straight behind the drive letter, so it must be an absolute path
  // without a drive of its own.
  std::string const folder = std::string("Z:") + dir;
  CreateDirectoryA(folder.c_str(), nullptr);
  // Binary mode keeps each line end a single line feed, which the Linux side reads.
  std::ofstream manifest((folder + "/manifest-process.txt").c_str(), std::ios::binary);
  struct {
    char const* Tag;
    std::uint32_t Code;
    TSampleFunction Sample;
  } const depths[] = {{"16", kSfInt16LE, &QuietNoise16}, {"24", kSfInt24LE, &TwoPeaks}};
  for (auto const& depth : depths) {
    // Each run gets a newly made file, because processing changes the document. The lambda returns
    // a value, so it can use EXPECT but not ASSERT.
    auto open = [&](std::string const& name) {
      std::string const path = folder + "/" + name;
      EXPECT_TRUE(MakeAudioFile(path, kTypeWave, TSamplePattern(depth.Code, 2, true, 44100), 6000,
                                depth.Sample));
      TAudioFile* const file =
          FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr);
      EXPECT_NE(file, nullptr);
      TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
      Waves.push_back(wave);
      return wave;
    };
    std::string const bits = depth.Tag;
    for (float gain : {0.3f, 1.7f}) {
      // The gain times ten keeps the decimal point out of the name: 1.7 at 16 bits gives
      // "process-gain-17-16.wav".
      std::string const name =
          "process-gain-" + std::to_string(int(gain * 10)) + "-" + bits + ".wav";
      TWave* const wave = open(name);
      GainOpcodes block;
      block.Gain = gain;
      EXPECT_TRUE(ApplyGainToWave(*wave, 3, 0, wave->GetLength() - 1, &block, false));
      WriteS32(folder + "/" + name + ".s32", Read24(*wave));
      // A line holds the operation, file, gain and depth, such as "gain process-gain-17-24.wav 1.7
      // 24".
      manifest << "gain " << name << " " << gain << " " << bits << "\n";
    }
    std::string const name = "process-normalize-" + bits + ".wav";
    TWave* const wave = open(name);
    NormalizerOpcodes block;
    EXPECT_TRUE(NormalizeWave(*wave, 3, 0, wave->GetLength() - 1, &block, false));
    WriteS32(folder + "/" + name + ".s32", Read24(*wave));
    // The dash fills the gain's place, so both kinds of line have four fields.
    manifest << "normalize " << name << " - " << bits << "\n";
  }
}

} // namespace
} // namespace AudioTest
