/*
 * Tests the services around audio files: counting frames for a pattern, asking before overwriting,
 * checking that files go together, and rendering a document back into its own format. The fixture
 * writes small files with known samples into the test folder, and the tests pass their names to
 * the services. Message boxes are replaced by a recorder that gives a preset answer, while
 * warnings are collected in the fixture's Warnings list.
 */
#include "program/audio/saving/AudioFileServices.h"

#include "framework/base/UvelleMessageBox.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/tests/AudioFixtures.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace AudioTest;

class AudioFileServices : public TAudioFilesTest {
protected:
  // The values run from -8000000 to 7999999, which fits signed 24-bit samples. Frame 0 of channel
  // 1 gives 104729 - 8000000 = -7895271, so the channels differ and a swap would show.
  static std::int32_t Sample(long frame, int channel) {
    return static_cast<std::int32_t>((frame * 7919 + channel * 104729) % 16000000) - 8000000;
  }
  std::string Make(char const* name, int type, TSamplePattern const& pattern, long frames) {
    std::string const path = Path(name);
    EXPECT_TRUE(MakeAudioFile(path, type, pattern, frames, &Sample));
    return path;
  }
  // Static because RecordBox is passed as a plain function pointer and has no object. A test
  // clears Boxes and sets Answer before it relies on them.
  static std::vector<std::string> Boxes;
  static int Answer;
  static int RecordBox(HWND, char const* text, char const*, unsigned) {
    Boxes.push_back(text);
    return Answer;
  }
};
std::vector<std::string> AudioFileServices::Boxes;
int AudioFileServices::Answer = 0;

TEST_F(AudioFileServices, EveryNamedAudioTextHasItsText) {
  for (int i = 0; i < kNamedAudioFileTextCount; ++i)
    EXPECT_FALSE(Text(kNamedAudioFileTexts[i]).empty()) << kNamedAudioFileTexts[i];
}

TEST_F(AudioFileServices, FrameCountsOfFilesForAPattern) {
  TSamplePattern const stereo(kSfInt16LE, 2, true, 44100);
  std::string const wave = Make("count.wav", kTypeWave, stereo, 100);
  EXPECT_EQ(GetFrameCountOfFile(Name(wave), stereo, false), 100);
  // Each of the next three patterns differs from the file in one property, the rate, the sample
  // format or the channel count, and one difference is enough for -1.
  EXPECT_EQ(GetFrameCountOfFile(Name(wave), TSamplePattern(kSfInt16LE, 2, true, 48000), false), -1);
  EXPECT_EQ(GetFrameCountOfFile(Name(wave), TSamplePattern(kSfInt24LE, 2, true, 44100), false), -1);
  EXPECT_EQ(GetFrameCountOfFile(Name(wave), TSamplePattern(kSfInt16LE, 1, true, 44100), false), -1);
  // Without leave to guess, bytes of no known type give -1 even though 400 would divide evenly
  // into frames.
  WriteBytes(Path("junk.dat"), Bytes(400, 0x11));
  EXPECT_EQ(GetFrameCountOfFile(Name(Path("junk.dat")), stereo, false), -1);
  // The guess is 16-bit stereo from the size alone.
  EXPECT_EQ(GetFrameCountOfFile(Name(Path("junk.dat")), stereo, true), 100);
  // 402 bytes leave 2 over after 100 frames of 4 bytes, and the guess refuses the file instead of
  // rounding down.
  WriteBytes(Path("odd.dat"), Bytes(402, 0x11));
  EXPECT_EQ(GetFrameCountOfFile(Name(Path("odd.dat")), stereo, true), -1);
  WriteBytes(Path("empty.dat"), Bytes());
  EXPECT_EQ(GetFrameCountOfFile(Name(Path("empty.dat")), stereo, true), -1);
}

TEST_F(AudioFileServices, TheOverwriteQuestionListsSixteenFilesAtMost) {
  std::vector<TFileName> names{Name("C:\\a.wav")};
  std::string const one = OverwriteQuestion(names).c_str();
  // A single file gets the singular text, its quoted path, the question and the closing "((i=!))"
  // mark.
  EXPECT_EQ(one, Text(kTextAudioFileExists) + "\n\"C:\\a.wav\"\n" + Text(kTextAudioOverwrite) +
                     "((i=!))");
  // With a.wav this makes 18 names. Sixteen are listed, a.wav and f0 to f14, and one line stands
  // for f15 and f16.
  for (int i = 0; i < 17; ++i)
    names.push_back(Name("C:\\f" + std::to_string(i) + ".wav"));
  std::string const many = OverwriteQuestion(names).c_str();
  EXPECT_EQ(many.find(Text(kTextAudioFilesExist) + "\n"), 0u);
  EXPECT_NE(
      many.find("\"C:\\f14.wav\"\n" + Text(kTextAudioMoreFiles) + "\n" + Text(kTextAudioOverwrite)),
      std::string::npos);
  EXPECT_EQ(many.find("f15.wav"), std::string::npos);
  // No names give no question at all.
  EXPECT_EQ(OverwriteQuestion({}).c_str(), std::string());
}

TEST_F(AudioFileServices, OverwritingAsksOnlyForFilesThatExist) {
  // The former function is kept and put back at the end, since the hook is not part of the fixture
  // and would otherwise go on recording.
  TUvelleMessageBoxFunction const previous = SetUvelleMessageBoxFunction(&RecordBox);
  Boxes.clear();
  std::string const there =
      Make("there.wav", kTypeWave, TSamplePattern(kSfInt16LE, 1, true, 8000), 10);
  // When none of the files exists the answer is yes without a box.
  EXPECT_TRUE(ConfirmOverwrite({Name(Path("new1.wav")), Name(Path("new2.wav"))}, nullptr));
  EXPECT_TRUE(Boxes.empty());
  // The answer 0 lets the overwriting go ahead and 1 refuses it.
  Answer = 0;
  EXPECT_TRUE(ConfirmOverwrite({Name(Path("new1.wav")), Name(there)}, nullptr));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].find("there.wav"), std::string::npos);
  Answer = 1;
  EXPECT_FALSE(ConfirmOverwrite({Name(there)}, nullptr));
  SetUvelleMessageBoxFunction(previous);
}

TEST_F(AudioFileServices, FilesMatchUnlessTheirRatesOrChannelsDiffer) {
  // Against a, b differs only in its sample format, c in its channel count and d in its rate. A
  // different sample format alone is no mismatch.
  std::string const a = Make("a.wav", kTypeWave, TSamplePattern(kSfInt16LE, 2, true, 44100), 10);
  std::string const b = Make("b.aif", kTypeAiff, TSamplePattern(kSfInt24BE, 2, true, 44100), 10);
  std::string const c = Make("c.au", kTypeAu, TSamplePattern(kSfInt16BE, 1, true, 44100), 10);
  std::string const d = Make("d.wav", kTypeWave, TSamplePattern(kSfInt16LE, 2, true, 48000), 10);
  TSamplePattern first;
  // The first flag compares the rates, the second the channels, and the last lets warnings be
  // shown. The pattern received is that of the first file.
  EXPECT_TRUE(CheckFilesMatch({Name(a), Name(b)}, true, true, &first, true));
  EXPECT_EQ(first.SampleRate, 44100);
  EXPECT_EQ(first.Format.Code, kSfInt16LE);
  EXPECT_TRUE(Warnings.empty());
  EXPECT_TRUE(CheckFilesMatch({Name(a), Name(c)}, true, false, nullptr, true));
  EXPECT_FALSE(CheckFilesMatch({Name(a), Name(c)}, true, true, nullptr, true));
  EXPECT_FALSE(CheckFilesMatch({Name(a), Name(d)}, true, true, nullptr, true));
  // The two refusals above left one warning each, in the order of the calls.
  ASSERT_EQ(Warnings.size(), 2u);
  EXPECT_EQ(Warnings[0], Text(kTextAudioChannelsDiffer));
  EXPECT_EQ(Warnings[1], Text(kTextAudioRatesDiffer));
  EXPECT_TRUE(CheckFilesMatch({Name(a), Name(d)}, false, true, nullptr, true));
  Warnings.clear();
  // A file that cannot be opened fails the check, and with the last flag false it does so
  // silently.
  EXPECT_FALSE(CheckFilesMatch({Name(a), Name(Path("missing.wav"))}, true, true, nullptr, false));
  EXPECT_TRUE(Warnings.empty());
}

TEST_F(AudioFileServices, RenderingAWaveRewritesItsSamplesInTheFirstFilesFormat) {
  // The rows cover 24-bit and 16-bit big-endian, 16-bit little-endian and unsigned 8-bit samples,
  // each in a container that stores them.
  struct {
    char const* source;
    char const* target;
    int type;
    std::uint32_t code;
  } const cases[] = {{"r24.aif", "out24.aif", kTypeAiff, kSfInt24BE},
                     {"r16.wav", "out16.wav", kTypeWave, kSfInt16LE},
                     {"r16.au", "out16.au", kTypeAu, kSfInt16BE},
                     {"r8.wav", "out8.wav", kTypeWave, kSfUnsigned8}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.source);
    long const frames = 10000;
    std::string const path = Make(c.source, c.type, TSamplePattern(c.code, 2, true, 22050), frames);
    // A file of the target's name is replaced whole.
    WriteBytes(Path(c.target), Bytes(77, 0x42));
    TAudioFile* const file =
        FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr);
    ASSERT_NE(file, nullptr);
    TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
    std::int64_t counter = 0;
    EXPECT_TRUE(RenderWaveToOwnFormat(*wave, Name(Path(c.target)), nullptr, &counter));
    EXPECT_EQ(counter, frames);
    // The document goes first and the files it released are closed, so both files are then opened
    // afresh from disk.
    wave->Delete();
    CloseReleasedAudioFiles();
    TOpenAudioRequest request;
    request.Name = Name(path);
    std::unique_ptr<TAudioFile> before(OpenAudioFile(request));
    request.Name = Name(Path(c.target));
    std::unique_ptr<TAudioFile> after(OpenAudioFile(request));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->TypeCode, c.type);
    EXPECT_EQ(after->Format.Code, c.code);
    EXPECT_EQ(after->SampleRate, 22050);
    ASSERT_EQ(after->GetLength(), frames);
    Bytes const a = ReadBytes(path), b = ReadBytes(Path(c.target));
    // For 24-bit stereo this is 10000 frames of 6 bytes, 60000 in all. Only the sample data is
    // compared, each from its own offset, because the headers may differ.
    long const bytes = frames * before->GetFrameSize();
    // The two size checks keep the comparison below inside both buffers.
    ASSERT_GE(static_cast<long>(a.size()), before->DataOffset + bytes);
    ASSERT_GE(static_cast<long>(b.size()), after->DataOffset + bytes);
    EXPECT_TRUE(std::equal(a.begin() + before->DataOffset, a.begin() + before->DataOffset + bytes,
                           b.begin() + after->DataOffset));
    // No temporary file may be left beside the target.
    EXPECT_FALSE(TFile::Exist(Name(Path(c.target) + ".tmp"), TFile::T_File));
  }
}

} // namespace
