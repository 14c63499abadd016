// The processor registry: the nine processors in their order with their
// preset files and default blocks, RunProcessor's refusals, and a modal run
// that ends without OK giving the block back.
#include "program/audio/processing/ProcessorRegistry.h"
#include "program/audio/processing/GainProcessor.h"
#include "program/audio/processing/NormalizeProcessor.h"
#include "program/audio/processing/tests/ProcessorTestSupport.h"

#include "framework/valueedit/TValueEditors.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/tests/TestInput.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AudioTest {
namespace {

// The inherited SetUp registers the built-in processors before each test and TearDown deletes the
// registry, so every test starts from a newly registered set.
class ProcessorRegistry : public TProcessorTest {};

TEST_F(ProcessorRegistry, TheNineProcessorsRegisterInOrderWithTheirPresetFilesAndDefaults) {
  std::vector<std::int32_t> ids;
  for (int i = 0; i < GetProcessorCount(); ++i)
    ids.push_back(GetProcessorClass(i)->GetId());
  // The ids are written as numbers rather than through the named constants, so both a changed
  // constant and a changed order fail here.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{3, 6, 5, 4, 2, 1, 14, 15, 16}));
  // Valid indices run from 0 to 8; the first one past the end has to answer null.
  EXPECT_EQ(GetProcessorClass(9), nullptr);
  struct {
    std::int32_t Id;
    char const* Preset;
    int Name;
  } const expected[] = {
      {kEqProcessor, "system\\eq.set", kTextProcessorEq},
      {kFadeProcessor, "system\\fade.set", kTextProcessorFade},
      {kXFadeProcessor, "system\\xfade.set", kTextProcessorXFade},
      {kGainProcessor, "", kTextProcessorGain},
      {kSwapChannelsProcessor, "", kTextProcessorSwapChannels},
  };
  for (auto const& entry : expected) {
    SCOPED_TRACE(entry.Id);
    ProcessorClass* const processor = FindProcessorClass(entry.Id);
    ASSERT_NE(processor, nullptr);
    // The name holds 16-bit characters and is narrowed one by one, which is enough here because
    // the expected tails are plain ASCII.
    TString<unsigned short> const& wide = processor->GetPresetFile().GetName();
    std::string const preset(wide.c_str(), wide.c_str() + wide.GetLength());
    std::string const tail = entry.Preset;
    // Only the end of the path is compared, so the folder in front does not matter:
    // "system\eq.set" has 13 characters, so a 30-character path is cut at 17. The min keeps the
    // subtraction from wrapping when the path is shorter than the tail.
    EXPECT_EQ(preset.substr(preset.size() - std::min(preset.size(), tail.size())), tail);
    // An empty tail matches the end of any path above, so this is what proves that gain and
    // channel swap have no preset file.
    EXPECT_EQ(preset.empty(), tail.empty());
    EXPECT_STREQ(processor->GetName().c_str(), ProgramText(entry.Name));
    EXPECT_EQ(processor->GetItem().Id, entry.Id);
    EXPECT_TRUE(processor->GetItem().Enabled);
    EXPECT_STREQ(processor->GetItem().Kind.c_str(), ProgramText(kTextProcessorKind));
  }
  EXPECT_FALSE(FindProcessorClass(kXFadeProcessor)->CanRunInBackground());
  EXPECT_TRUE(FindProcessorClass(kFadeProcessor)->CanRunInBackground());
  // The cast checks the type of the block as well as its presence; a null block stays null and the
  // assertion stops the test before it is read.
  auto const* gain = dynamic_cast<GainOpcodes*>(GetProcessorSettings(kGainProcessor));
  ASSERT_NE(gain, nullptr);
  EXPECT_EQ(gain->Gain, 1.0f);
  auto const* normalize =
      dynamic_cast<NormalizerOpcodes*>(GetProcessorSettings(kNormalizeProcessor));
  ASSERT_NE(normalize, nullptr);
  EXPECT_EQ(normalize->Level, 1.0f);
  EXPECT_EQ(normalize->StereoLink, 1);
  // One sum checks that all three flags are clear, which holds as long as none of them is
  // negative.
  EXPECT_EQ(normalize->AsSelection + normalize->OnClip + normalize->MixToMono, 0);
  EXPECT_EQ(GetProcessorSettings(kSwapChannelsProcessor), nullptr);
  EXPECT_EQ(GetProcessorSettings(99), nullptr);
  EXPECT_EQ(FindProcessorClass(99), nullptr);

  // The registry must survive being deleted and registered again. Registering again also leaves it
  // up for TearDown, which deletes it once more.
  DeleteProcessorRegistry();
  EXPECT_FALSE(IsProcessorRegistryUp());
  EXPECT_EQ(GetProcessorCount(), 0);
  RegisterBuiltinProcessors();
  EXPECT_EQ(GetProcessorCount(), 9);
}

TEST_F(ProcessorRegistry, EveryNamedTextHasItsWording) {
  // The id is streamed into the message because the failing text itself would be empty and say
  // nothing.
  for (int i = 0; i < kNamedProcessorTextCount; ++i)
    EXPECT_STRNE(ProgramText(kNamedProcessorTexts[i]), "") << kNamedProcessorTexts[i];
}

// Channel swap has no parameters and 99 no processor: nothing opens, not
// even with a block given.
TEST_F(ProcessorRegistry, RunProcessorAnswersFalseForChannelSwapAndAnUnknownId) {
  OnMainWindow([](TFrameWindow& frame) {
    GainOpcodes block;
    // A marker that is never dereferenced: if a refused run stored anything here, even null, the
    // comparison below would notice.
    Dialog* shown = reinterpret_cast<Dialog*>(1);
    EXPECT_FALSE(RunProcessor(kSwapChannelsProcessor, nullptr, false, true, nullptr, &shown));
    EXPECT_FALSE(RunProcessor(99, &block, false, true, nullptr, &shown));
    // This one asks for a modal run and passes no place for the dialog; the refusal has to come
    // before either matters.
    EXPECT_FALSE(RunProcessor(kTimeInverterProcessor, nullptr, true, true, nullptr, nullptr));
    EXPECT_EQ(shown, reinterpret_cast<Dialog*>(1));
    // Looks for a stray window in two ways: an enabled popup of the frame, and the gain dialog by
    // its id, since a gain block was passed in.
    EXPECT_EQ(::GetWindow(frame.GetHandle(), GW_ENABLEDPOPUP), nullptr);
    EXPECT_EQ(Dialog::FindWithId(&frame, kGainDialog), nullptr);
  });
}

// Closing a modal run without OK restores the block from its snapshot; for
// normalize the snapshot's Assign leaves as-selection cleared.
TEST_F(ProcessorRegistry, AModalRunWithoutOkRestoresTheBlock) {
  OnMainWindow([](TFrameWindow&) {
    // The runs below pass a null block and so edit the registry's own settings, which is why their
    // outcome is read through this pointer.
    auto* const gain = static_cast<GainOpcodes*>(GetProcessorSettings(kGainProcessor));
    gain->Gain = 0.5f;
    // The answer has to be arranged before RunProcessor, because a modal run does not return until
    // the dialog is closed.
    UvelleTest::AnswerWhenShown(ProgramTest::Titled("Gain Processor"), [](HWND box) {
      auto* const dialog = dynamic_cast<GainDialog*>(GetWindowPtr(box));
      ASSERT_NE(dialog, nullptr);
      EXPECT_TRUE(dialog->IsModalRun());
      // Changes the gain so that the cancel has something to undo. The value is a factor, not
      // decibels. The cancel is posted, not sent, so this callback returns before the dialog
      // handles it.
      dialog->GetLevelEdit()->SetValue(3.0, false, false, false);
      ::PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(RunProcessor(kGainProcessor, nullptr, true, true, nullptr, nullptr));
    // Without this check a dialog that never opened would pass too: the run would answer false and
    // the gain would still be 0.5.
    EXPECT_TRUE(UvelleTest::Answered());
    EXPECT_EQ(gain->Gain, 0.5f);

    UvelleTest::AnswerWhenShown(ProgramTest::Titled("Gain Processor"), [](HWND box) {
      auto* const dialog = dynamic_cast<GainDialog*>(GetWindowPtr(box));
      dialog->GetLevelEdit()->SetValue(3.0, false, false, false);
      ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(RunProcessor(kGainProcessor, nullptr, true, true, nullptr, nullptr));
    // A factor of 3 is 9.5424 dB, kept as 9.542, which gives back about 2.99985. That error of
    // 0.00015 is within the tolerance.
    EXPECT_NEAR(gain->Gain, 3.0f, 3e-4) << "OK keeps the edited gain (3 decimals of dB)";

    // This run edits a block of the caller's. Its values differ from the registered defaults
    // checked in the first test, so a reset to defaults could not pass for a restored level, mono
    // mix or stereo link.
    NormalizerOpcodes block;
    block.Level = 0.5f;
    block.AsSelection = 1;
    block.MixToMono = 1;
    block.StereoLink = 0;
    UvelleTest::AnswerWhenShown(ProgramTest::Titled("Normalize Processor"), [](HWND box) {
      auto* const dialog = dynamic_cast<NormalizeDialog*>(GetWindowPtr(box));
      // The level and the stereo link are both changed. The click is sent, so it has taken effect
      // before the posted cancel is handled.
      dialog->GetLevelEdit()->SetValue(0.25, false, false, false);
      ::SendMessageA(dialog->GetDlgItem(kNormalizeStereoLink), BM_CLICK, 0, 0);
      ::PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(RunProcessor(kNormalizeProcessor, &block, true, true, nullptr, nullptr));
    EXPECT_TRUE(UvelleTest::Answered());
    EXPECT_EQ(block.Level, 0.5f);
    EXPECT_EQ(block.MixToMono, 1);
    EXPECT_EQ(block.StereoLink, 0);
    EXPECT_EQ(block.AsSelection, 0) << "Assign does not restore it";
  });
}

} // namespace
} // namespace AudioTest
