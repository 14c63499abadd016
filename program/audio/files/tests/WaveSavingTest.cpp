/*
 * Saves audio documents as WAV files in a scratch folder and checks both the bytes on disk and
 * what the document reads afterwards. The fixture writes source files from sample functions that
 * can be computed for any frame, opens them as documents and rearranges the segments of their
 * channels. Samples reads through the document and FileSamples decodes the saved file directly, so
 * the two views can be compared. A save may put another audio file object behind a channel, so
 * pointers are fetched again after it. CloseReleasedAudioFiles must run before a folder listing is
 * compared, and documents must be deleted before the base teardown.
 */
#include "program/audio/files/WaveSaving.h"

#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/TWave.h"
#include "program/audio/files/AudioFileTexts.h"
#include "program/audio/files/TAudioFile.h"
#include "program/audio/files/tests/AudioFixtures.h"
#include "program/audio/files/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace AudioTest;

constexpr long kFrames = 20000; // past the peak file's least length

// Values are 16-bit samples shifted up by 256, so dividing by 256 gives what a 16-bit file should
// hold. Frame 123 gives 123 * 7 = 861 on the left and 123 * -5 = -615 on the right, so swapped
// channels show up at once.
std::int32_t Stereo(long frame, int channel) {
  return static_cast<std::int32_t>((frame % 1000) * (channel == 0 ? 7 : -5)) * 256;
}
// Repeats after 500 frames and is never negative, while RightMono repeats after 700 and is never
// positive. A channel written from the wrong file therefore differs at nearly any frame.
std::int32_t LeftMono(long frame, int) {
  return static_cast<std::int32_t>(frame % 500) * 3 * 256;
}
std::int32_t RightMono(long frame, int) {
  return -static_cast<std::int32_t>(frame % 700) * 11 * 256;
}

class WaveSaving : public TAudioFilesTest {
protected:
  void TearDown() override {
    // Documents go first, while the base fixture is still set up. The write fault is shared by all
    // TFile objects, so one left behind by a failed assertion would reach into later tests.
    for (TWave* wave : Waves)
      wave->Delete();
    Waves.clear();
    TFile::SetWriteFault(nullptr);
    TAudioFilesTest::TearDown();
  }
  TAudioFile* Open(char const* name, TSamplePattern const& pattern, long frames,
                   TSampleFunction const& source) {
    std::string const path = Path(name);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(MakeAudioFile(path, kTypeWave, pattern, frames, source));
    return FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr);
  }
  TWave* OpenStereo(char const* name) {
    TAudioFile* const file =
        Open(name, TSamplePattern(kSfInt16LE, 2, true, 44100), kFrames, &Stereo);
    TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
    // Registered here so that TearDown deletes the document even when the test stops early.
    Waves.push_back(wave);
    return wave;
  }
  // Swaps the halves of every channel: a change the save must write.
  static void SwapHalves(TWave& wave) {
    for (int channel = 0; channel < wave.GetChannelCount(); ++channel) {
      TAudioFile* const file = wave.GetAudioFile(channel);
      // In a two-channel file the segment has to say which of the interleaved channels it reads;
      // in a one-channel file that is 0 for either document channel.
      int const flag = file->GetChannelCount() == 2 ? channel : 0;
      TVirtualWave& list = wave.GetChannel(channel);
      list.Clear();
      list.Append(new TAudioFileSegment(file, kFrames / 2, kFrames / 2, flag));
      list.Append(new TAudioFileSegment(file, 0, kFrames / 2, flag));
    }
    wave.SetChanged(true);
  }
  // Every frame of the document's channels, at 16-bit scale.
  static std::vector<std::vector<int>> Samples(TWave& wave) {
    TSampleCollector collector(wave, 3, kSfFloat32LE);
    int const channels = collector.GetChannelCount();
    collector.AddRange(0, wave.GetLength());
    std::vector<std::vector<int>> out(static_cast<std::size_t>(channels));
    std::vector<float> a(1000), b(1000);
    // Two buffers, so this serves documents of one or two channels.
    float* blocks[] = {a.data(), b.data()};
    // Reads blocks of up to 1000 frames until the collector returns 0. Scaling by 32768 is exact
    // for 16-bit samples: 861 is read as 861 / 32768 and comes back as 861, so results can be
    // compared for equality.
    for (long got; (got = collector.ReadOrThrow(blocks, 1000)) > 0;)
      for (int c = 0; c < channels; ++c)
        for (long i = 0; i < got; ++i)
          out[std::size_t(c)].push_back(static_cast<int>(blocks[c][i] * 32768.0f));
    return out;
  }
  // The 16-bit samples of a WAV file of ours, interleaved.
  std::vector<int> FileSamples(char const* name, TSamplePattern* pattern = nullptr) {
    // The file object is used just to parse the header for DataOffset and the pattern; the samples
    // are then taken from the raw bytes, independent of the document's own reading code.
    TAudioFile file{TSamplePattern()};
    WAVEFORMATEX* compressed = nullptr;
    file.Open(Name(Path(name)), false, true, &compressed, nullptr);
    std::free(compressed);
    // Assigning the file to a pattern copies just its pattern part.
    if (pattern != nullptr)
      *pattern = file;
    Bytes const bytes = ReadBytes(Path(name));
    std::vector<int> out;
    // Runs from the first sample to the end of the file, so the size checks in the tests also fail
    // if anything follows the samples. Bytes are little-endian and the cast restores the sign: 99
    // FD is 0xFD99, which becomes -615.
    for (std::size_t at = std::size_t(file.DataOffset); at + 1 < bytes.size(); at += 2)
      out.push_back(static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8));
    return out;
  }
  // Selection 0 saves the whole document, 1 the left and 2 the right channel. A caller that wants
  // to see whether the save cleared the name update flag passes its own; otherwise a local one set
  // to true is used.
  bool Save(TWave& wave, char const* name, TDocument::ESaveMode mode, int selection = 0,
            bool* updateName = nullptr) {
    bool update = true;
    return wave.OnSave(TAudioFileFormat(kTypeWave), Name(Path(name)), mode,
                       updateName != nullptr ? updateName : &update, selection, nullptr, true,
                       false);
  }
  // The names in the scratch folder.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE const find = FindFirstFileA((Folder->Path() + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
      return names;
    do {
      // Skips directories, which include the "." and ".." entries.
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        names.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    // The search promises no order, and the tests compare against sorted lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<TWave*> Waves;
};

TEST_F(WaveSaving, SavingIntoItsOwnFileReplacesItAndTheOldFileGoesOnClose) {
  TWave* const wave = OpenStereo("own.wav");
  // Kept to compare addresses after the save, which must have put another file object behind the
  // channels.
  TAudioFile* const old = wave->GetAudioFile(0);
  SwapHalves(*wave);
  std::vector<std::vector<int>> const expected = Samples(*wave);
  ASSERT_TRUE(Save(*wave, "own.wav", TDocument::SaveUnderName));
  // The streamed front() is evaluated just when the expectation fails, so an empty list is not
  // asked for its first entry.
  EXPECT_TRUE(Warnings.empty()) << Warnings.front();
  // The document reads the new file under the target's name, unchanged.
  EXPECT_NE(wave->GetAudioFile(0), old);
  EXPECT_EQ(wave->GetAudioFile(0)->GetFileName().Compare(Name(Path("own.wav")), 0), 0);
  EXPECT_EQ(Samples(*wave), expected);
  std::vector<int> const written = FileSamples("own.wav");
  // Two interleaved channels of 20000 frames give 40000 values. Frame f has its left sample at 2 *
  // f and its right at 2 * f + 1, so index 20001 below is the right sample of frame 10000, the
  // first after the join of the two segments.
  ASSERT_EQ(written.size(), std::size_t(2 * kFrames));
  EXPECT_EQ(written[0], expected[0][0]);
  EXPECT_EQ(written[1], expected[1][0]);
  EXPECT_EQ(written[2 * (kFrames / 2) + 1], expected[1][kFrames / 2]);
  // The old file was moved aside and goes with its peak file once closed;
  // the new one has its peak file under the target's peak name.
  CloseReleasedAudioFiles();
  EXPECT_EQ(Files(), (std::vector<std::string>{"own.gpk", "own.wav"}));
}

TEST_F(WaveSaving, AWriteProtectedTargetOrPeakFileIsRefusedWithEntry354) {
  TWave* const wave = OpenStereo("src.wav");
  // One of the two files is read-only in each round while the other stays writable, so protection
  // on either must be enough to refuse the save and leave both untouched.
  for (char const* protectedName : {"ro.wav", "ro.gpk"}) {
    WriteBytes(Path("ro.wav"), Hex("01 02 03"));
    WriteBytes(Path("ro.gpk"), Hex("04 05"));
    SetFileAttributesA(Path(protectedName).c_str(), FILE_ATTRIBUTE_READONLY);
    Warnings.clear();
    EXPECT_FALSE(Save(*wave, "ro.wav", TDocument::Save));
    // Must stop the test on failure, since the next lines index the first warning.
    ASSERT_EQ(Warnings.size(), 1u) << protectedName;
    EXPECT_NE(Warnings[0].find(Text(kTextSaveWriteProtected).substr(12, 20)), std::string::npos);
    EXPECT_NE(Warnings[0].find("ro.wav"), std::string::npos);
    EXPECT_EQ(ReadBytes(Path("ro.wav")), Hex("01 02 03"));
    EXPECT_EQ(ReadBytes(Path("ro.gpk")), Hex("04 05"));
    // Lifted again so that the next round can rewrite both files.
    SetFileAttributesA(Path(protectedName).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(WaveSaving, TheRightChannelOfATwoFileDocumentWritesThatFilesSamplesOnly) {
  TSamplePattern const mono(kSfInt16LE, 1, true, 44100);
  TAudioFile* const left = Open("l.wav", mono, kFrames, &LeftMono);
  TAudioFile* const right = Open("r.wav", mono, kFrames, &RightMono);
  // The false makes the pattern non-interleaved, which gives the document one audio file per
  // channel, as the count check below confirms.
  TSamplePattern split(kSfInt16LE, 2, false, 44100);
  TWave* const wave = NewEmptyWave(split);
  Waves.push_back(wave);
  ASSERT_EQ(wave->GetAudioFileCount(), 2);
  wave->GetChannel(0).Append(new TAudioFileSegment(left, 0, kFrames, 0));
  wave->GetChannel(1).Append(new TAudioFileSegment(right, 0, kFrames, 0));
  TAudioFile* const first = wave->GetAudioFile(0);
  bool update = true;
  ASSERT_TRUE(Save(*wave, "right.wav", TDocument::Save, 2, &update));
  TSamplePattern pattern;
  std::vector<int> const written = FileSamples("right.wav", &pattern);
  EXPECT_EQ(pattern.GetChannelCount(), 1);
  ASSERT_EQ(written.size(), std::size_t(kFrames));
  // Frames 699 and 700 straddle the point where the pattern repeats: -7689, then 0. Frame 19999 is
  // the last one: 19999 % 700 = 399, so -4389.
  for (long frame : {0L, 1L, 699L, 700L, 19999L})
    EXPECT_EQ(written[std::size_t(frame)], RightMono(frame, 0) / 256) << frame;
  // The right channel now reads the saved file; the left keeps its own.
  EXPECT_EQ(wave->GetAudioFile(1)->GetFileName().Compare(Name(Path("right.wav")), 0), 0);
  EXPECT_EQ(wave->GetAudioFile(0), first);
}

TEST_F(WaveSaving, SavingATwoFileDocumentRewritesOnlyTheChangedFileInItsPlace) {
  TSamplePattern const mono(kSfInt16LE, 1, true, 44100);
  TAudioFile* const left = Open("l.wav", mono, kFrames, &LeftMono);
  TAudioFile* const right = Open("r.wav", mono, kFrames, &RightMono);
  TWave* const wave = NewEmptyWave(TSamplePattern(kSfInt16LE, 2, false, 44100));
  Waves.push_back(wave);
  // The document as if opened over the two files: both saved as they are.
  wave->GetChannel(0).Append(new TAudioFileSegment(left, 0, kFrames, 0));
  wave->GetChannel(1).Append(new TAudioFileSegment(right, 0, kFrames, 0));
  TAudioFile* const own[] = {wave->GetAudioFile(0), wave->GetAudioFile(1)};
  // Saving the channels one by one puts left2.wav and right2.wav behind them, which sets up the
  // two-file document for the real test below.
  ASSERT_TRUE(Save(*wave, "left2.wav", TDocument::Save, 1));
  ASSERT_TRUE(Save(*wave, "right2.wav", TDocument::Save, 2));
  EXPECT_NE(wave->GetAudioFile(0), own[0]);
  EXPECT_NE(wave->GetAudioFile(1), own[1]);
  Bytes const leftBefore = ReadBytes(Path("left2.wav"));
  // Only the right channel changes: only its file is written, in place.
  TVirtualWave& channel = wave->GetChannel(1);
  // Fetched after the saves, because the segments must refer to right2.wav and not to the file
  // first appended.
  TAudioFile* const rightFile = wave->GetAudioFile(1);
  channel.Clear();
  channel.Append(new TAudioFileSegment(rightFile, kFrames / 2, kFrames / 2, 0));
  channel.Append(new TAudioFileSegment(rightFile, 0, kFrames / 2, 0));
  // The name given is the left file's, yet the right channel has to go to right2.wav, the file it
  // already reads.
  ASSERT_TRUE(Save(*wave, "left2.wav", TDocument::SaveUnderName));
  EXPECT_EQ(ReadBytes(Path("left2.wav")), leftBefore);
  std::vector<int> const written = FileSamples("right2.wav");
  ASSERT_EQ(written.size(), std::size_t(kFrames));
  // Frame 10000 now comes first: 10000 % 700 = 200, so the sample is -200 * 11 = -2200. Frame 0,
  // with sample 0, follows at index 10000.
  EXPECT_EQ(written[0], RightMono(kFrames / 2, 0) / 256);
  EXPECT_EQ(written[kFrames / 2], RightMono(0, 0) / 256);
  EXPECT_EQ(wave->GetAudioFileCount(), 2);
}

TEST_F(WaveSaving, OneChannelOrACopyOfAOneFileDocumentLeavesTheDocumentAsItWas) {
  TWave* const wave = OpenStereo("one.wav");
  TAudioFile* const file = wave->GetAudioFile(0);
  for (int selection : {1, 2}) {
    bool update = true;
    // Both rounds write left.wav, so the second also replaces an existing file. Frame 123 must
    // read 861 for selection 1 and -615 for selection 2.
    ASSERT_TRUE(Save(*wave, "left.wav", TDocument::Save, selection, &update));
    // The flag went in as true; a save that covers one channel of a shared file must clear it, so
    // that the document keeps its name.
    EXPECT_FALSE(update);
    EXPECT_EQ(wave->GetAudioFile(0), file);
    std::vector<int> const written = FileSamples("left.wav");
    ASSERT_EQ(written.size(), std::size_t(kFrames));
    EXPECT_EQ(written[123], Stereo(123, selection - 1) / 256);
  }
  bool update = true;
  ASSERT_TRUE(Save(*wave, "copy.wav", TDocument::SaveCopy, 0, &update));
  EXPECT_FALSE(update);
  EXPECT_EQ(wave->GetAudioFile(0), file);
  EXPECT_EQ(FileSamples("copy.wav").size(), std::size_t(2 * kFrames));
}

unsigned long g_writesLeft = 0;
// Lets g_writesLeft writes through and then fails all later ones, as the counter stays at 0. With
// 2, the third write is the first to report a full disk; a return of 0 means no fault.
unsigned long FailAfterCount(TFile const&, unsigned long) {
  if (g_writesLeft == 0)
    return ERROR_DISK_FULL;
  --g_writesLeft;
  return 0;
}

// With the disk failing at the first, second, ... write of a save, the
// target and its peak file stay byte for byte what they were and the
// document reads what it read, until the save gets through.
TEST_F(WaveSaving, AFailureAtAnyWriteLeavesTargetPeakFileAndDocumentAsTheyWere) {
  struct TCase {
    char const* Target;
    TDocument::ESaveMode Mode;
    int Selection;
  } const cases[] = {{"doc.wav", TDocument::SaveUnderName, 0},
                     {"other.wav", TDocument::SaveCopy, 0},
                     {"other.wav", TDocument::Save, 1}};
  for (TCase const& c : cases) {
    TWave* const wave = OpenStereo("doc.wav");
    // An existing target at 22050 Hz differs from the 44100 Hz document already in its header, so
    // even a partly replaced file is noticed.
    if (std::string(c.Target) != "doc.wav") {
      ASSERT_TRUE(MakeAudioFile(Path(c.Target), kTypeWave,
                                TSamplePattern(kSfInt16LE, 2, true, 22050), kFrames, &Stereo));
    }
    TFileName const target = Name(Path(c.Target));
    // The target's peak file as the document's opening made it, or ours.
    if (!TFile::Exist(PeakFileNameOf(target), TFile::T_File))
      WriteBytes(Path(c.Target).substr(0, Path(c.Target).size() - 3) + "gpk", Hex("0A 0B 0C"));
    SwapHalves(*wave);
    // Taken after the edit and before any save, so a failed save must also keep the unsaved edit.
    std::vector<std::vector<int>> const before = Samples(*wave);
    Bytes const data = ReadBytes(Path(c.Target));
    std::string const peakPath = Path(c.Target).substr(0, Path(c.Target).size() - 3) + "gpk";
    Bytes const peak = ReadBytes(peakPath);
    std::vector<std::string> const files = Files();
    bool saved = false;
    unsigned long count = 0;
    // The count is the number of writes allowed to succeed, so each round fails one write later
    // than the last. The limit of 200 ends the loop if no save gets through.
    for (; !saved && count < 200; ++count) {
      g_writesLeft = count;
      TFile::SetWriteFault(&FailAfterCount);
      saved = Save(*wave, c.Target, c.Mode, c.Selection);
      // Lifted at once so that the fault touches nothing but the save itself.
      TFile::SetWriteFault(nullptr);
      if (saved)
        break;
      // Files released by the failed save are closed first; otherwise leftovers awaiting removal
      // could still appear in the listing.
      CloseReleasedAudioFiles();
      ASSERT_EQ(ReadBytes(Path(c.Target)), data) << c.Target << " " << count;
      ASSERT_EQ(ReadBytes(peakPath), peak) << c.Target << " " << count;
      ASSERT_EQ(Files(), files) << c.Target << " " << count;
      ASSERT_EQ(Samples(*wave), before) << c.Target << " " << count;
    }
    EXPECT_TRUE(saved) << c.Target;
    EXPECT_GT(count, 2u) << c.Target; // the save wrote several times
    // The next case writes doc.wav again, so the document and its files must be let go first.
    for (TWave* w : Waves)
      w->Delete();
    Waves.clear();
    CloseReleasedAudioFiles();
    Warnings.clear();
  }
}

TEST_F(WaveSaving, StereoToMonoHalvesASumPeakingAtTwoAndKeepsOneWithinOne) {
  struct TCase {
    std::int32_t Loud; // at 24-bit scale, in both channels of frame 10
    int Expected;      // frame 0 (0.25 + 0.25) as written
    int ExpectedLoud;  // frame 10
  } const cases[] = {{0x7FFFFF, 8192, 32767}, {0x200000, 16384, 16384}};
  for (TCase const& c : cases) {
    std::int32_t const loud = c.Loud;
    TAudioFile* const file =
        Open("mix.wav", TSamplePattern(kSfInt16LE, 2, true, 44100), 100,
             [loud](long frame, int) { return frame == 10 ? loud : 0x200000; });
    TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
    Waves.push_back(wave);
    TWaveFileWritingOptions const options(TSamplePattern(kSfInt16LE, 1, true, 44100));
    bool update = true;
    ASSERT_TRUE(wave->OnSave(TAudioFileFormat(kTypeWave), Name(Path("mono.wav")),
                             TDocument::ESaveMode(kSaveConverted), &update, 0, &options, true,
                             false));
    TSamplePattern pattern;
    std::vector<int> const written = FileSamples("mono.wav", &pattern);
    EXPECT_EQ(pattern.GetChannelCount(), 1);
    ASSERT_EQ(written.size(), 100u);
    // A difference of 1 leaves room for rounding.
    EXPECT_NEAR(written[0], c.Expected, 1) << c.Loud;
    EXPECT_NEAR(written[10], c.ExpectedLoud, 1) << c.Loud;
    for (TWave* w : Waves)
      w->Delete();
    Waves.clear();
    CloseReleasedAudioFiles();
  }
}

TEST_F(WaveSaving, AConversionToAnUnknownExtensionWritesWav) {
  TWave* const wave = OpenStereo("conv.wav");
  TWaveFileWritingOptions const options(TSamplePattern(kSfInt16LE, 2, true, 22050));
  bool update = true;
  ASSERT_TRUE(wave->OnSave(TAudioFileFormat(kTypeWave), Name(Path("half.xyz")),
                           TDocument::ESaveMode(kSaveConverted), &update, 0, &options, true,
                           false));
  // The complete listing shows that the extension was replaced and that no half.xyz was left
  // beside it.
  EXPECT_EQ(Files(), (std::vector<std::string>{"conv.wav", "half.wav"}));
  TSamplePattern pattern;
  std::vector<int> const written = FileSamples("half.wav", &pattern);
  EXPECT_EQ(pattern.SampleRate, 22050);
  // Half the rate gives about 10000 frames, times two channels 20000 values; the tolerance allows
  // for a frame or two at the ends of the resampled data.
  EXPECT_NEAR(double(written.size()), double(kFrames), 4.0);
}

} // namespace
