// The checks before audio goes from one document into another: the rate
// question with No as its default, the size limit at exactly 2,000,000,000
// bytes (documents made long by silence, which takes no file space), and
// the order in which the two run.
#include "program/audio/views/WaveCompatibility.h"

#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace AudioTest {
namespace {

class WaveCompatibility : public TWaveTest {};

TEST_F(WaveCompatibility, ARateMismatchAsksWithNoAsTheDefault) {
  TWave* const a = OpenWave("rate-a.wav", 2, 100, &TWaveTest::Ramp, kSfInt16LE, 44100);
  TWave* const b = OpenWave("rate-b.wav", 2, 100, &TWaveTest::Ramp, kSfInt16LE, 48000);
  TWave* const c = OpenWave("rate-c.wav", 1, 100, &TWaveTest::Ramp, kSfInt24LE, 44100);
  {
    ProgramTest::TBoxRecorder boxes;
    EXPECT_TRUE(ConfirmSampleRateMismatch(a, c));
    EXPECT_TRUE(boxes.Boxes.empty());
  }
  for (int answer : {IDNO, IDYES}) {
    ProgramTest::TBoxRecorder boxes;
    boxes.Answers = {answer};
    EXPECT_EQ(ConfirmSampleRateMismatch(a, b), answer == IDYES);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Type, 292u);
    EXPECT_EQ(boxes.Boxes[0].Text, ProgramText(kTextSampleRateMismatch));
  }
  // Refused on the rate, the size is never checked.
  ProgramTest::TBoxRecorder boxes;
  boxes.Answers = {IDNO};
  EXPECT_FALSE(AreWavesCompatible(a, b, true, true));
  EXPECT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_TRUE(AreWavesCompatible(a, b, false, false));
  EXPECT_EQ(boxes.Boxes.size(), 1u);
}

// A 16-bit stereo target of frames x 4 bytes and another document of 1000
// frames: together one byte step below or at the limit.
TEST_F(WaveCompatibility, TheCombinedSizeStopsAtTwoBillionBytes) {
  TWave* const other = OpenWave("size-other.wav", 2, 1000, &TWaveTest::Ramp);
  struct {
    std::int64_t TargetFrames;
    bool Passes;
  } const cases[] = {{499999000 - 1, true}, {499999000, false}};
  int index = 0;
  for (auto const& size : cases) {
    SCOPED_TRACE(size.TargetFrames);
    std::string const name = "size" + std::to_string(index++) + ".wav";
    TWave* const target = OpenWave(name.c_str(), 2, 1000, &TWaveTest::Ramp);
    target->InsertSilence(3, 1000, size.TargetFrames - 1, false, false);
    ASSERT_EQ(target->GetLength(), size.TargetFrames);
    ProgramTest::TBoxRecorder boxes;
    EXPECT_EQ(CheckCombinedWaveSize(target, other), size.Passes);
    EXPECT_EQ(AreWavesCompatible(target, other, true, true), size.Passes);
    ASSERT_EQ(boxes.Boxes.size(), size.Passes ? 0u : 2u);
    if (!size.Passes) {
      EXPECT_EQ(boxes.Boxes[0].Type, unsigned(MB_ICONHAND));
      EXPECT_EQ(boxes.Boxes[0].Text, ProgramText(kTextCombinedSizeLimit));
    }
  }
}

// With a selection only the selection counts, at the target's channel
// count: into a mono target a stereo selection adds 2 bytes a frame.
TEST_F(WaveCompatibility, AnOthersSelectionCountsAtTheTargetsChannels) {
  TWave* const other = OpenWave("sel-other.wav", 2, 3000, &TWaveTest::Ramp);
  TWave* const mono = OpenWave("sel-mono.wav", 1, 1000, &TWaveTest::Ramp);
  mono->InsertSilence(1, 1000, 999998000 - 1, false, false);
  ASSERT_EQ(mono->GetLength(), 999998000);
  struct {
    std::int64_t Frames;
    bool Passes;
  } const cases[] = {{1000, true}, {1999, true}, {2000, false}};
  for (auto const& selection : cases) {
    SCOPED_TRACE(selection.Frames);
    other->SetSelection(0, selection.Frames - 1, 3, false);
    ProgramTest::TBoxRecorder boxes;
    EXPECT_EQ(CheckCombinedWaveSize(mono, other), selection.Passes);
    EXPECT_EQ(boxes.Boxes.size(), selection.Passes ? 0u : 1u);
  }
}

} // namespace
} // namespace AudioTest
