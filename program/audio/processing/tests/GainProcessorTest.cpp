// The gain processor: the range times the factor as the file layer writes
// it, the dialog's rules and its apply on the active selection alone, the
// peak box, and the gain and normalize renders undone bit for bit.
#include "program/audio/processing/GainProcessor.h"
#include "program/audio/processing/NormalizeProcessor.h"
#include "program/audio/processing/tests/ProcessorTestSupport.h"

#include "foundation/time/ValueFormatting.h"
#include "framework/valueedit/TValueEditors.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/tests/TestInput.h"
#include "program/audio/format/TAudioObject.h"
#include "program/shell/LocalizedTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace AudioTest {
namespace {

using UvelleTest::PumpUntil;

// x times g at the depth's scale, truncated toward zero and clamped, as the
// file layer writes a float; `step` is one unit of the depth at 24-bit scale.
std::int32_t ScaledAtDepth(std::int32_t x24, double g, std::int32_t step) {
  // The integer division goes to units of the depth before the gain. At 16 bits -768 is -3 units;
  // times 0.5 that is -1.5, truncated to -1 and returned as -256.
  double const units = std::trunc(double(x24 / step) * g);
  // At 16 bits this is 32767.996. The floor makes the upper limit 32767, and the lower limit of
  // -32768.996 becomes -32768 in the cast, so both ends are the depth's own.
  double const top = 8388607.0 / step;
  return static_cast<std::int32_t>(std::clamp(units, -top - 1, std::floor(top))) * step;
}

class GainProcessor : public TProcessorTest {};

TEST_F(GainProcessor, TheRangeIsMultipliedAndTruncatedWithinOneStepOfTheDepth) {
  struct {
    std::uint32_t Code;
    std::int32_t Step;
  } const depths[] = {{kSfInt16LE, 256}, {kSfInt24LE, 1}};
  int index = 0;
  for (auto const& depth : depths)
    for (float gain : {0.5f, 0.7071f, 1.9f}) {
      SCOPED_TRACE(std::to_string(depth.Step) + " " + std::to_string(gain));
      std::string const name = "gain" + std::to_string(index++) + ".wav";
      TWave* const wave = Open(name.c_str(), depth.Code, 4000);
      TFrames const before = Read24(*wave);
      GainOpcodes block;
      block.Gain = gain;
      // Both channels, with frame 2999 included. A gain of 1.9 takes loud samples past full scale,
      // so the clamp is tested as well.
      ASSERT_TRUE(ApplyGainToWave(*wave, 3, 100, 2999, &block, false));
      TFrames const after = Read24(*wave);
      int worst = 0;
      for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < before[c].size(); ++i) {
          bool const inside = i >= 100 && i <= 2999;
          std::int32_t const expected =
              inside ? ScaledAtDepth(before[c][i], gain, depth.Step) : before[c][i];
          worst = std::max(worst, std::abs(after[c][i] - expected));
          // The slack allowed for the scaled samples does not extend to the frames around the
          // range, which must be identical.
          if (!inside) {
            ASSERT_EQ(after[c][i], before[c][i]) << "outside the range at " << i;
          }
        }
      EXPECT_LE(worst, depth.Step);
      EXPECT_EQ(wave->GetNumUndoMementos(), 1);
    }
}

TEST_F(GainProcessor, TheGainAndNormalizeRendersUndoBitForBitAt16And24Bits) {
  struct {
    char const* Name;
    // Each edit builds its block inside the call, so no setting carries over to the next document.
    std::function<bool(TWave&)> Run;
  } const cases[] = {
      {"gain",
       [](TWave& w) {
         GainOpcodes block;
         block.Gain = 0.6f;
         return ApplyGainToWave(w, 3, 100, 3999, &block, false);
       }},
      {"gain on the right",
       [](TWave& w) {
         GainOpcodes block;
         // A gain above 1 can clip, and clipped samples cannot be had back by dividing. The undo
         // has to bring back the stored audio.
         block.Gain = 1.5f;
         return ApplyGainToWave(w, 2, 0, 4999, &block, false);
       }},
      {"normalize linked",
       [](TWave& w) {
         NormalizerOpcodes block;
         block.Level = 0.8f;
         return NormalizeWave(w, 3, 10, 4000, &block, false);
       }},
      {"normalize apart",
       [](TWave& w) {
         NormalizerOpcodes block;
         block.Level = 0.5f;
         block.StereoLink = 0;
         return NormalizeWave(w, 3, 0, 4999, &block, false);
       }},
  };
  int index = 0;
  // The casts give both codes one type, which the braced list needs.
  for (std::uint32_t code : {std::uint32_t(kSfInt16LE), std::uint32_t(kSfInt24LE)})
    for (auto const& edit : cases) {
      SCOPED_TRACE(std::string(edit.Name) + (code == kSfInt16LE ? " at 16" : " at 24"));
      std::string const name = "undo" + std::to_string(index++) + ".wav";
      TWave* const wave = Open(name.c_str(), code);
      TFrames const before = Read24(*wave);
      ASSERT_TRUE(edit.Run(*wave));
      EXPECT_EQ(wave->BusyFlag.load(), 0);
      // Guards the comparison below against a render that had no effect.
      EXPECT_NE(Read24(*wave), before) << "the render changed nothing";
      ASSERT_EQ(wave->GetNumUndoMementos(), 1);
      wave->UndoCurrentState();
      EXPECT_TRUE(Read24(*wave) == before);
      // Gain and normalize change levels and not the length, which stays at the 5000 frames
      // opened.
      EXPECT_EQ(wave->GetLength(), 5000);
    }
}

// The dialog works on whatever document is active: OK stays off at unity
// and without a selection, and an apply renders the active channel alone.
TEST_F(GainProcessor, TheDialogAppliesToTheActiveChannelsOfTheSelectionOnly) {
  TWave* const wave = Open("dialog.wav", kSfInt16LE, 3000);
  TFrames const before = Read24(*wave);
  OnMainWindow([&](TFrameWindow&) {
    SetActiveAudioObject(wave);
    Dialog* shown = nullptr;
    // A failed ASSERT in here leaves just the lambda; the checks after OnMainWindow still run.
    ASSERT_TRUE(RunProcessor(kGainProcessor, nullptr, false, true, nullptr, &shown));
    auto* const dialog = dynamic_cast<GainDialog*>(shown);
    ASSERT_NE(dialog, nullptr);
    HWND const ok = dialog->GetDlgItem(IDOK);
    HWND const peak = dialog->GetDlgItem(kProcessorPeakButton);
    wave->SetSelection(100, 1999, 3, false);
    // The rules are run by hand after each change, so the button states do not depend on when the
    // dialog would refresh itself.
    dialog->ExecuteRules();
    EXPECT_FALSE(::IsWindowEnabled(ok)) << "a gain of exactly 1";
    EXPECT_TRUE(::IsWindowEnabled(peak));

    // Takes the gain away from 1 first, so that the missing selection is the one reason left for
    // OK to be off.
    dialog->GetLevelEdit()->SetValue(2.0, false, false, false);
    wave->ClearSelection(false);
    dialog->ExecuteRules();
    EXPECT_FALSE(::IsWindowEnabled(ok)) << "no selection";
    EXPECT_FALSE(::IsWindowEnabled(peak));
    // Called directly, past the disabled button: without a selection the apply itself has to do
    // nothing.
    dialog->OnApply();
    EXPECT_EQ(wave->GetNumUndoMementos(), 0);

    // Mask 2 is the right channel, for the selection and then for the active channels.
    wave->SetSelection(100, 1999, 2, false);
    wave->SetActiveChannels(2, false);
    dialog->ExecuteRules();
    EXPECT_TRUE(::IsWindowEnabled(ok));
    ::PostMessageA(dialog->GetHandle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(ok));
    // The click was posted and takes effect once messages are pumped. The undo step shows that the
    // render has finished; the wait gives up after 5000 milliseconds.
    EXPECT_TRUE(PumpUntil([&] { return wave->GetNumUndoMementos() == 1; }, 5000));
    EXPECT_TRUE(::IsWindow(dialog->GetHandle())) << "a modeless apply keeps the dialog";
    // The edit keeps 3 decimals of dB: 6.021 dB.
    EXPECT_NEAR(static_cast<GainOpcodes*>(GetProcessorSettings(kGainProcessor))->Gain, 2.0f, 2e-4);

    // A second run brings the same dialog back.
    Dialog* again = nullptr;
    ASSERT_TRUE(RunProcessor(kGainProcessor, nullptr, false, true, nullptr, &again));
    // The same pointer, so the modeless dialog is reused and not opened twice.
    EXPECT_EQ(again, shown);
    dialog->CmCancel();
  });
  TFrames const after = Read24(*wave);
  EXPECT_EQ(after[0], before[0]) << "the left channel was not active";
  for (std::size_t i = 0; i < before[1].size(); ++i) {
    bool const inside = i >= 100 && i <= 1999;
    std::int32_t const expected = inside ? ScaledAtDepth(before[1][i], 2.0, 256) : before[1][i];
    // The gain applied is 6.021 dB, about 2.00009. A sample of 12000 units gives 24001 where
    // exactly 2 gives 24000, which is the one 16-bit step allowed here.
    ASSERT_LE(std::abs(after[1][i] - expected), 256) << i;
  }
}

TEST_F(GainProcessor, ThePeakBoxShowsTheSelectionsLevelAndTheLevelTextOf0ForSilence) {
  TWave* const silent = OpenWave("silent.wav", 2, 1000, [](long, int) { return 0; });
  // One full-scale negative sample in the right channel, and 262144, a thirty-second of full
  // scale, everywhere else. The peak is found only if the sign is dropped and both channels are
  // searched.
  TWave* const loud = OpenWave("loud.wav", 2, 1000, [](long f, int c) {
    return f == 500 && c == 1 ? -8388608 : 1024 * 256;
  });
  TBoxRecorder boxes;
  SetActiveAudioObject(silent);
  silent->SetSelection(10, 900, 3, false);
  ShowSelectionPeak();
  SetActiveAudioObject(loud);
  loud->SetSelection(0, 999, 3, false);
  ShowSelectionPeak();
  // With the left channel alone active, the right channel's spike must no longer count.
  loud->SetActiveChannels(1, false);
  ShowSelectionPeak();
  // This last call must add no box, so the count below is three for four calls.
  SetActiveAudioObject(nullptr);
  ShowSelectionPeak();
  std::string const prefix = "Peak level of the selection: ";
  ASSERT_EQ(TBoxRecorder::Texts().size(), 3u) << "no box without an active document";
  EXPECT_EQ(TBoxRecorder::Texts()[0], prefix + AudioLevelToString(0.0f, kLevelDecibels, 2).c_str());
  // The factor brings 8388608 to about 1, which is 0 dB.
  EXPECT_EQ(
      TBoxRecorder::Texts()[1],
      prefix +
          AudioLevelToString(float(8388608 * 1.1920930376163597e-7), kLevelDecibels, 2).c_str());
  // 262144 comes to about 0.03125, roughly -30.1 dB, the level of the left channel.
  EXPECT_EQ(
      TBoxRecorder::Texts()[2],
      prefix +
          AudioLevelToString(float(262144 * 1.1920930376163597e-7), kLevelDecibels, 2).c_str());
}

} // namespace
} // namespace AudioTest
