/*
 * Runs document saves against real files in a scratch folder and checks three things after each
 * one: the bytes on disk, the warnings the person would see, and which file the document reads
 * afterwards. Generator functions supply samples whose values can be computed again from frame and
 * channel, so a written file is checked against arithmetic and not against stored data. The
 * fixture builds the documents, sends most saves through one helper and reads results back from
 * raw bytes. Failures are provoked through two hooks, one on the writing of RIFF chunks and one on
 * file writes, and both have to be taken out again after use. Released audio files stay until they
 * are closed explicitly, so tests do that before they list the folder.
 */
#include "program/audio/saving/WaveSaving.h"

#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/tests/WaveDocumentFixture.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/RiffChunks.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TempFolder.h"
#include "program/audio/format/tests/AudioFixtures.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace AudioTest;

// Even, because SwapHalves cuts it into two segments of equal length.
constexpr long kFrames = 20000; // past the peak file's least length

// Yields a 16-bit value times 256, that is, at 24-bit scale, so dividing by 256 gives exactly what
// a 16-bit file stores. Frame 123 is 123 * 7 = 861 on the left and 123 * -5 = -615 on the right;
// the opposite signs reveal swapped channels.
std::int32_t Stereo(long frame, int channel) {
  return static_cast<std::int32_t>((frame % 1000) * (channel == 0 ? 7 : -5)) * 256;
}
// Never negative, up to 499 * 3 = 1497, while RightMono is never positive, so a sample from the
// wrong file shows up.
std::int32_t LeftMono(long frame, int) {
  return static_cast<std::int32_t>(frame % 500) * 3 * 256;
}
// Repeats every 700 frames, which does not divide kFrames / 2, so swapping halves changes the
// samples: frame 10000 has 10000 % 700 = 200 and gives -2200, where frame 0 gives 0.
std::int32_t RightMono(long frame, int) {
  return -static_cast<std::int32_t>(frame % 700) * 11 * 256;
}

class WaveSaving : public TWaveDocumentsTest {
protected:
  void TearDown() override {
    // The hook outlives a test, and a failed ASSERT returns before the test can take it out
    // itself, so it is cleared here for the next one.
    SetRiffWriteFault(nullptr);
    TWaveDocumentsTest::TearDown();
  }
  TAudioFile* Open(char const* name, TSamplePattern const& pattern, long frames,
                   TSampleFunction const& source) {
    return OpenFile(name, pattern, frames, source);
  }
  // The true asks for one file with both channels interleaved; the tests that need one file per
  // channel pass false there.
  TWave* OpenStereo(char const* name) {
    return MakeDocument(name, TSamplePattern(kSfInt16LE, 2, true, 44100), kFrames, &Stereo);
  }
  // Swaps the halves of every channel: a change the save must write.
  static void SwapHalves(TWave& wave) {
    for (int channel = 0; channel < wave.GetChannelCount(); ++channel) {
      TAudioFile* const file = wave.GetAudioFile(channel);
      // In a stereo file the segment has to name the channel it takes, in a mono file that is
      // always 0. The same helper therefore serves documents over one file and over two.
      int const flag = file->GetChannelCount() == 2 ? channel : 0;
      TVirtualWave& list = wave.GetChannel(channel);
      list.Clear();
      // Frames 10000 to 19999 come first and 0 to 9999 after them. The length stays kFrames, so
      // only the order of the content differs.
      list.Append(new TAudioFileSegment(file, kFrames / 2, kFrames / 2, flag));
      list.Append(new TAudioFileSegment(file, 0, kFrames / 2, flag));
    }
    wave.SetChanged(true);
  }
  static std::vector<std::vector<int>> Samples(TWave& wave) {
    return TWaveDocumentsTest::Samples(wave, false);
  }
  // The 16-bit samples of a WAV file of ours, interleaved.
  std::vector<int> FileSamples(char const* name, TSamplePattern* pattern = nullptr) {
    // Opening the file is only a way to learn its format and where the samples start; the samples
    // themselves are taken from the raw bytes, so the check does not depend on the reading code.
    TAudioFile file{TSamplePattern()};
    WAVEFORMATEX* compressed = nullptr;
    file.Open(Name(Path(name)), false, true, &compressed, nullptr);
    // Open may hand back an allocated format here. It stays null otherwise, which free accepts.
    std::free(compressed);
    // Copies only the format part of the file object into the caller's pattern.
    if (pattern != nullptr)
      *pattern = file;
    Bytes const bytes = ReadBytes(Path(name));
    std::vector<int> out;
    // Reads to the end of the file, so the count is right only while nothing follows the samples.
    // Bytes are little-endian, and the cast restores the sign: 18 FC is 0xFC18, which becomes
    // -1000. The result counts single samples, so 20000 stereo frames give 40000.
    for (std::size_t at = std::size_t(file.DataOffset); at + 1 < bytes.size(); at += 2)
      out.push_back(static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8));
    return out;
  }
  // A selection of 0 saves the whole document, 1 the left channel and 2 the right one. The target
  // is always WAV; tests of other formats or of conversions call OnSave directly.
  bool Save(TWave& wave, char const* name, TDocument::ESaveMode mode, int selection = 0,
            bool* updateName = nullptr) {
    // Starts as true, as the callers' own flags do, so that a save which clears it can be noticed.
    bool update = true;
    return wave.OnSave(TAudioFileFormat(kTypeWave), Name(Path(name)), mode,
                       updateName != nullptr ? updateName : &update, selection, nullptr, true,
                       false);
  }
  // The names in the scratch folder.
  std::vector<std::string> Files() const { return FilesIn(Folder->Path()); }
  // Static and given a folder, so that it can also list the system's temporary folder. Subfolders
  // are left out, and a folder that cannot be searched gives an empty list.
  static std::vector<std::string> FilesIn(std::string const& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE const find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
      return names;
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        names.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    // The search promises no order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(WaveSaving, SavingIntoItsOwnFileReplacesItAndTheOldFileGoesOnClose) {
  TWave* const wave = OpenStereo("own.wav");
  // Kept to compare with the file the document reads after the save.
  TAudioFile* const old = wave->GetAudioFile(0);
  SwapHalves(*wave);
  // Taken after the swap: this is what both the document and the new file must hold.
  std::vector<std::vector<int>> const expected = Samples(*wave);
  ASSERT_TRUE(Save(*wave, "own.wav", TDocument::SaveUnderName));
  // The streamed part is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(Warnings.empty()) << Warnings.front();
  // The document reads the new file under the target's name, unchanged.
  EXPECT_NE(wave->GetAudioFile(0), old);
  EXPECT_EQ(wave->GetAudioFile(0)->GetFileName().Compare(Name(Path("own.wav")), 0), 0);
  EXPECT_EQ(Samples(*wave), expected);
  std::vector<int> const written = FileSamples("own.wav");
  // Two channels of kFrames each; the indexed reads below rely on this length.
  ASSERT_EQ(written.size(), std::size_t(2 * kFrames));
  EXPECT_EQ(written[0], expected[0][0]);
  EXPECT_EQ(written[1], expected[1][0]);
  // Interleaved index 2 * 10000 + 1 = 20001 is the right channel of frame 10000, the first frame
  // after the seam between the two swapped segments.
  EXPECT_EQ(written[2 * (kFrames / 2) + 1], expected[1][kFrames / 2]);
  // The old file was moved aside and goes with its peak file once closed;
  // the new one has its peak file under the target's peak name.
  CloseReleasedAudioFiles();
  // The list is compared as a whole, so a file left over under any other name fails the test too.
  EXPECT_EQ(Files(), (std::vector<std::string>{"own.gpk", "own.wav"}));
}

// Sounds shorter than one peak block save as any other, into their own file
// and into another, and get no peak file: the saving asks for peaks only
// where the views would.
TEST_F(WaveSaving, SoundsShorterThanAPeakBlockSaveWithoutAPeakFile) {
  ASSERT_TRUE(CopyFileA(SourceData("program-audio-peakfile-short-wav.wav").c_str(),
                        Path("empty.wav").c_str(), FALSE));
  // The source tree's file may come read-only.
  SetFileAttributesA(Path("empty.wav").c_str(), FILE_ATTRIBUTE_NORMAL);
  TWave* const empty = OpenDocument(
      FindOrOpenAudioFile(Name(Path("empty.wav")), -1, nullptr, true, nullptr, false, nullptr));
  ASSERT_NE(empty, nullptr);
  // Nothing was edited, so the document is marked as changed by hand before it is saved over its
  // own file.
  empty->SetChanged(true);
  EXPECT_TRUE(Save(*empty, "empty.wav", TDocument::SaveUnderName));
  EXPECT_TRUE(Save(*empty, "empty-copy.wav", TDocument::SaveCopy));
  // After both saves the document still reads a valid file of no frames.
  EXPECT_EQ(empty->GetAudioFile(0)->FrameCount, 0);
  // The smallest sound that is not empty, and a longer one that is still below a peak block.
  for (long frames : {1L, 127L}) {
    std::string const name = "short" + std::to_string(frames) + ".wav";
    TWave* const wave =
        MakeDocument(name.c_str(), TSamplePattern(kSfInt16LE, 2, true, 44100), frames, &Stereo);
    ASSERT_NE(wave, nullptr);
    std::vector<std::vector<int>> const expected = Samples(*wave);
    wave->SetChanged(true);
    EXPECT_TRUE(Save(*wave, name.c_str(), TDocument::SaveUnderName)) << frames;
    // Saved a second time under another name, after which the document must still give the same
    // samples.
    EXPECT_TRUE(Save(*wave, ("as-" + name).c_str(), TDocument::Save)) << frames;
    EXPECT_EQ(Samples(*wave), expected) << frames;
  }
  // Files replaced by the saves are closed first, so the listing shows only what stays for good.
  CloseReleasedAudioFiles();
  for (std::string const& file : Files())
    EXPECT_EQ(file.find(".gpk"), std::string::npos) << file;
  EXPECT_TRUE(Warnings.empty()) << Warnings.front();
}

TEST_F(WaveSaving, ASaveWithoutProgressCallbackShowsTheSavingProgress) {
  TWave* const wave = OpenStereo("src.wav");
  // It is never passed to the save and collects the titles while it exists, so it has to be
  // created first.
  TProgressTitles progress;
  ASSERT_TRUE(Save(*wave, "copy.wav", TDocument::SaveCopy));
  ASSERT_FALSE(progress.Titles.empty());
  EXPECT_EQ(progress.Titles.front(), ProgressTitle(kTextSaveProgress));
}

TEST_F(WaveSaving, AFloatDocumentSavedInTheLosslessFormatGivesEntry1856AndNoFile) {
  TWave* const wave =
      MakeDocument("float.wav", TSamplePattern(kSfFloat32LE, 2, true, 44100), 1000, &Stereo);
  ASSERT_NE(wave, nullptr);
  TFileInputOutputPlugin const* const lossless = FindPluginByType(kTypeLossless);
  ASSERT_NE(lossless, nullptr);
  // Includes the document's own files, so the later comparison shows that the refused save neither
  // added nor removed one.
  std::vector<std::string> const before = Files();
  bool update = true;
  EXPECT_FALSE(wave->OnSave(TAudioFileFormat(lossless), Name(Path("float.zqx")), TDocument::Save,
                            &update, 0, nullptr, true, false));
  // The count is asserted before the text is read, because indexing an empty list would be
  // undefined.
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_EQ(Warnings[0], "The format Zqx Lossless Audio cannot store samples of " +
                             std::string(wave->GetBitDepthText().c_str()) + ".");
  EXPECT_EQ(Files(), before);
  // A depth the format stores is written.
  TWave* const whole = OpenStereo("int.wav");
  // Drops the refusal's text, so that a failure of the next save prints its own reason.
  Warnings.clear();
  EXPECT_TRUE(whole->OnSave(TAudioFileFormat(lossless), Name(Path("int.zqx")), TDocument::SaveCopy,
                            &update, 0, nullptr, true, false))
      << (Warnings.empty() ? "" : Warnings.front());
}

TEST_F(WaveSaving, ALosslessFileKeepsTheHeaderOfTheDocumentsWaveWithItsChunks) {
  // Stereo, 16 bits, 8000 Hz, 8 frames, with a LIST of IART and ICMT.
  std::string const source =
      SourceData("../../../document/tests/data/riff/sndfile-list-after-data.wav");
  ASSERT_TRUE(CopyFileA(source.c_str(), Path("tagged.wav").c_str(), FALSE));
  TWave* const wave = OpenDocument(
      FindOrOpenAudioFile(Name(Path("tagged.wav")), -1, nullptr, true, nullptr, false, nullptr));
  ASSERT_NE(wave, nullptr);
  TFileInputOutputPlugin const* const lossless = FindPluginByType(kTypeLossless);
  ASSERT_NE(lossless, nullptr);
  TFileName const tempName = GetTempDirectory();
  TString<unsigned short> const& temp = tempName.GetName();
  std::string const tempFolder(temp.c_str(), temp.c_str() + temp.GetLength());
  // Listed before any save, to find a temporary file that is left behind.
  std::vector<std::string> const tempBefore = FilesIn(tempFolder);
  // Reads a little-endian 16-bit value at a byte offset.
  auto const word = [](Bytes const& b, std::size_t at) { return b[at] | b[at + 1] << 8; };
  struct {
    int selection;
    char const* name;
    int channels;
  } const cases[] = {{0, "all.zqx", 2}, {2, "right.zqx", 1}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    bool update = true;
    ASSERT_TRUE(wave->OnSave(TAudioFileFormat(lossless), Name(Path(c.name)), TDocument::SaveCopy,
                             &update, c.selection, nullptr, true, false))
        << (Warnings.empty() ? "" : Warnings.front());
    Bytes const bytes = ReadBytes(Path(c.name));
    // Guards the fixed offsets below, the highest of which reaches byte 81.
    ASSERT_GT(bytes.size(), 120u);
    EXPECT_EQ(bytes[11], c.channels);
    // The stored header is a WAV header of what was written: its format
    // chunk says as many channels, and it carries the document's chunks
    // before its "data" header.
    std::string const text(bytes.begin(), bytes.end());
    // The WAV header starts at byte 56. From there the offsets follow the RIFF layout: WAVE at 56
    // + 8 = 64, the format chunk's content at 64 + 4 + 8 = 76, the channel count at 78 and the
    // sample rate at 80.
    EXPECT_EQ(text.substr(56, 4), "RIFF");
    EXPECT_EQ(text.substr(64, 8), "WAVEfmt ");
    EXPECT_EQ(word(bytes, 78), c.channels);
    // The rate is a 32-bit field, but 8000 fits into its lower half, so one word is enough.
    EXPECT_EQ(word(bytes, 80), 8000);
    std::size_t const comment = text.find("ICMT");
    // The search starts at the format chunk, so bytes in front of the WAV header cannot be taken
    // for the data chunk.
    std::size_t const data = text.find("data", 68);
    EXPECT_NE(text.find("IART"), std::string::npos);
    ASSERT_NE(comment, std::string::npos);
    ASSERT_NE(data, std::string::npos);
    EXPECT_LT(comment, data);
    // It opens again: the WAV file it gives back has the frames and the chunks.
    TOpenAudioRequest request;
    request.Name = Name(Path(c.name));
    TAudioFile* const back = OpenAudioFile(request);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFrameCount(), 8);
    EXPECT_EQ(back->GetChannelCount(), c.channels);
    // Read before the file is let go: the folder lists at the end expect no such WAV file to be
    // left.
    Bytes const wav = ReadBytes(PathOf(*back));
    // Gives up the hold on the file, so that the call after it can close it; a file still open
    // here would disturb both the next round and the final lists.
    back->DetachOwner();
    CloseReleasedAudioFiles();
    EXPECT_NE(std::string(wav.begin(), wav.end()).find("ICMT"), std::string::npos);
  }
  // The header went through a temporary file that is gone again.
  EXPECT_EQ(FilesIn(tempFolder), tempBefore);
  EXPECT_EQ(Files(), (std::vector<std::string>{"all.zqx", "right.zqx", "tagged.wav"}));
}

TEST_F(WaveSaving, AWriteProtectedTargetOrPeakFileIsRefusedWithEntry354) {
  TWave* const wave = OpenStereo("src.wav");
  // Each round protects only one of the two files, since either alone must be enough to refuse the
  // save.
  for (char const* protectedName : {"ro.wav", "ro.gpk"}) {
    // Written anew in each round. The contents are not audio at all, just bytes that any touch by
    // the save would change.
    WriteBytes(Path("ro.wav"), Hex("01 02 03"));
    WriteBytes(Path("ro.gpk"), Hex("04 05"));
    SetFileAttributesA(Path(protectedName).c_str(), FILE_ATTRIBUTE_READONLY);
    Warnings.clear();
    EXPECT_FALSE(Save(*wave, "ro.wav", TDocument::Save));
    ASSERT_EQ(Warnings.size(), 1u) << protectedName;
    // Only a stretch of the message is compared, and the file name is checked separately.
    EXPECT_NE(Warnings[0].find(Text(kTextSaveWriteProtected).substr(12, 20)), std::string::npos);
    EXPECT_NE(Warnings[0].find("ro.wav"), std::string::npos);
    EXPECT_EQ(ReadBytes(Path("ro.wav")), Hex("01 02 03"));
    EXPECT_EQ(ReadBytes(Path("ro.gpk")), Hex("04 05"));
    // A file left read-only could not be rewritten by the next round.
    SetFileAttributesA(Path(protectedName).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(WaveSaving, TheRightChannelOfATwoFileDocumentWritesThatFilesSamplesOnly) {
  TSamplePattern const mono(kSfInt16LE, 1, true, 44100);
  TAudioFile* const left = Open("l.wav", mono, kFrames, &LeftMono);
  TAudioFile* const right = Open("r.wav", mono, kFrames, &RightMono);
  // Not interleaved, so each of the two channels has an audio file of its own, as the count below
  // confirms.
  TSamplePattern split(kSfInt16LE, 2, false, 44100);
  TWave* const wave = NewEmptyWave(split);
  // From here on the fixture's list holds the document, as it does for those the helpers make.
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
  // Frames 699 and 700 lie on both sides of the pattern's wrap, with -7689 and 0, and 19999 is the
  // last frame. LeftMono is never negative, so samples of the left file could not pass.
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
  // Remembered to show that each of the two saves below moves its channel to a new file.
  TAudioFile* const own[] = {wave->GetAudioFile(0), wave->GetAudioFile(1)};
  // Saving one channel at a time gives each its own file on disk, which is the starting point for
  // the actual test.
  ASSERT_TRUE(Save(*wave, "left2.wav", TDocument::Save, 1));
  ASSERT_TRUE(Save(*wave, "right2.wav", TDocument::Save, 2));
  EXPECT_NE(wave->GetAudioFile(0), own[0]);
  EXPECT_NE(wave->GetAudioFile(1), own[1]);
  Bytes const leftBefore = ReadBytes(Path("left2.wav"));
  // Only the right channel changes: only its file is written, in place.
  TVirtualWave& channel = wave->GetChannel(1);
  // Fetched before the list is cleared, because the new segments have to refer to this same file.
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
  // Frame 10000 now comes first, so -2200 is expected here and the 0 of frame 0 at index 10000.
  EXPECT_EQ(written[0], RightMono(kFrames / 2, 0) / 256);
  EXPECT_EQ(written[kFrames / 2], RightMono(0, 0) / 256);
  EXPECT_EQ(wave->GetAudioFileCount(), 2);
}

TEST_F(WaveSaving, OneChannelOrACopyOfAOneFileDocumentLeavesTheDocumentAsItWas) {
  TWave* const wave = OpenStereo("one.wav");
  TAudioFile* const file = wave->GetAudioFile(0);
  // Both rounds write to the same name, so the second one also replaces an existing file.
  for (int selection : {1, 2}) {
    bool update = true;
    ASSERT_TRUE(Save(*wave, "left.wav", TDocument::Save, selection, &update));
    // The cleared flag tells the caller that the document keeps its name, since it still reads its
    // own file.
    EXPECT_FALSE(update);
    EXPECT_EQ(wave->GetAudioFile(0), file);
    std::vector<int> const written = FileSamples("left.wav");
    ASSERT_EQ(written.size(), std::size_t(kFrames));
    // The left channel gives 861 and the right one -615.
    EXPECT_EQ(written[123], Stereo(123, selection - 1) / 256);
  }
  bool update = true;
  ASSERT_TRUE(Save(*wave, "copy.wav", TDocument::SaveCopy, 0, &update));
  EXPECT_FALSE(update);
  EXPECT_EQ(wave->GetAudioFile(0), file);
  EXPECT_EQ(FileSamples("copy.wav").size(), std::size_t(2 * kFrames));
}

// A global because the hook is a plain function that carries no state of its own.
unsigned long g_writesLeft = 0;
// Lets the set number of writes through and fails each one after that: with 2, the third write and
// all later ones report a full disk. Testing for zero before counting down keeps the unsigned
// counter from wrapping.
unsigned long FailAfterCount(TFile const&, unsigned long) {
  if (g_writesLeft == 0)
    return ERROR_DISK_FULL;
  --g_writesLeft;
  return 0;
}

// With the disk failing at the first, second, ... write of a save, the
// person is told once, the target and its peak file stay byte for byte what
// they were and the document reads what it read, until the save gets
// through.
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
    if (std::string(c.Target) != "doc.wav") {
      // The target has another sample rate than the document, so its header alone would betray
      // that it was overwritten.
      ASSERT_TRUE(MakeAudioFile(Path(c.Target), kTypeWave,
                                TSamplePattern(kSfInt16LE, 2, true, 22050), kFrames, &Stereo));
    }
    TFileName const target = Name(Path(c.Target));
    // The target's peak file as the document's opening made it, or ours.
    if (!TFile::Exist(PeakFileNameOf(target), TFile::T_File))
      WriteBytes(Path(c.Target).substr(0, Path(c.Target).size() - 3) + "gpk", Hex("0A 0B 0C"));
    SwapHalves(*wave);
    std::vector<std::vector<int>> const before = Samples(*wave);
    Bytes const data = ReadBytes(Path(c.Target));
    std::string const peakPath = Path(c.Target).substr(0, Path(c.Target).size() - 3) + "gpk";
    Bytes const peak = ReadBytes(peakPath);
    std::vector<std::string> const files = Files();
    bool saved = false;
    unsigned long count = 0;
    Warnings.clear();
    // Each round allows one more write than the one before, so every write of the save is once the
    // first to fail. The limit ends the loop if no save gets through, and then the check after it
    // reports that.
    for (; !saved && count < 200; ++count) {
      g_writesLeft = count;
      TFile::SetWriteFault(&FailAfterCount);
      saved = Save(*wave, c.Target, c.Mode, c.Selection);
      // Taken out before anything else happens, so that closing files and the checks work on a
      // healthy disk.
      TFile::SetWriteFault(nullptr);
      if (saved)
        break;
      // Told at once, and once.
      ASSERT_EQ(Warnings.size(), 1u) << c.Target << " " << count;
      Warnings.clear();
      // Closes what the failed save let go of, before the folder is expected to look as it did at
      // the start.
      CloseReleasedAudioFiles();
      ASSERT_EQ(ReadBytes(Path(c.Target)), data) << c.Target << " " << count;
      ASSERT_EQ(ReadBytes(peakPath), peak) << c.Target << " " << count;
      ASSERT_EQ(Files(), files) << c.Target << " " << count;
      ASSERT_EQ(Samples(*wave), before) << c.Target << " " << count;
    }
    EXPECT_TRUE(saved) << c.Target;
    EXPECT_GT(count, 2u) << c.Target; // the save wrote several times
    // The next case creates doc.wav again, so the document and its files have to be gone first.
    DeleteDocuments();
    CloseReleasedAudioFiles();
    Warnings.clear();
  }
}

// A save that fails is never told with an empty box: a file error's own
// text stands where the exception has no reason of its own.
TEST_F(WaveSaving, AFailedSaveIsToldWithTheErrorsTextOrTheFallback) {
  AException const reason(TString<char>("no room"));
  TException const fileError("The disk is full.");
  TException const bare;
  struct TCase {
    // Errors are held through the base type, as the warning function takes them, so each case
    // tests what is chosen from the object passed.
    char const* Name;
    AException const* Error;
    std::string Told;
  } const cases[] = {
      {"a reason", &reason, "no room"},
      {"a file error", &fileError, "The disk is full."},
      {"nothing", &bare, Text(kTextWriterFailed)},
  };
  for (TCase const& c : cases) {
    SCOPED_TRACE(c.Name);
    Warnings.clear();
    WarnSaveFailure(*c.Error, kTextWriterFailed);
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(Warnings[0], c.Told);
  }
  Warnings.clear();
}

// The WAV header is written only into the new file beside the target: a
// failure there leaves the good file of the target's name byte for byte.
TEST_F(WaveSaving, AFailedHeaderWriteLeavesTheGoodTargetAsItWas) {
  // Static, so the lambda can read it without a capture and the hook can be set from a plain
  // function.
  static std::string failAt;
  // One failure in each part of the header, from its first bytes to the start of the samples.
  for (char const* id : {"RIFF", "fmt ", "data"}) {
    SCOPED_TRACE(id);
    TWave* const wave = OpenStereo("doc.wav");
    SwapHalves(*wave);
    Bytes const data = ReadBytes(Path("doc.wav"));
    std::vector<std::string> const files = Files();
    failAt = id;
    SetRiffWriteFault([](char const* chunk) { return failAt == chunk; });
    // The target is the document's own file, so a header written in place would damage the only
    // good copy.
    EXPECT_FALSE(Save(*wave, "doc.wav", TDocument::SaveUnderName));
    SetRiffWriteFault(nullptr);
    CloseReleasedAudioFiles();
    EXPECT_EQ(ReadBytes(Path("doc.wav")), data);
    EXPECT_EQ(Files(), files);
    ASSERT_EQ(Warnings.size(), 1u);
    // Which file, then why.
    EXPECT_NE(Warnings[0].find("doc.wav could not be saved.\n\n"), std::string::npos)
        << Warnings[0];
    Warnings.clear();
    // Every round builds doc.wav anew. The list is emptied as well, so that no deleted document
    // remains in it.
    for (TWave* w : Waves)
      w->Delete();
    Waves.clear();
    CloseReleasedAudioFiles();
  }
}

TEST_F(WaveSaving, StereoToMonoHalvesASumPeakingAtTwoAndKeepsOneWithinOne) {
  struct TCase {
    std::int32_t Loud; // at 24-bit scale, in both channels of frame 10
    int Expected;      // frame 0 (0.25 + 0.25) as written
    // 0x200000 is 0.25 of full scale. With 0x7FFFFF in both channels the sum peaks near 2, so
    // everything is halved: frame 0 goes from 0.5 to 0.25, or 8192, and the loud frame ends at
    // full scale. In the second case the peak is 0.5 and nothing is scaled, which gives 16384
    // throughout.
    int ExpectedLoud;  // frame 10
  } const cases[] = {{0x7FFFFF, 8192, 32767}, {0x200000, 16384, 16384}};
  for (TCase const& c : cases) {
    std::int32_t const loud = c.Loud;
    TWave* const wave =
        MakeDocument("mix.wav", TSamplePattern(kSfInt16LE, 2, true, 44100), 100,
                     [loud](long frame, int) { return frame == 10 ? loud : 0x200000; });
    // The options ask for one channel at the same depth and rate, so mixing is the only conversion
    // involved.
    TWaveFileWritingOptions const options(TSamplePattern(kSfInt16LE, 1, true, 44100));
    bool update = true;
    ASSERT_TRUE(wave->OnSave(TAudioFileFormat(kTypeWave), Name(Path("mono.wav")),
                             TDocument::ESaveMode(kSaveConverted), &update, 0, &options, true,
                             false));
    TSamplePattern pattern;
    std::vector<int> const written = FileSamples("mono.wav", &pattern);
    EXPECT_EQ(pattern.GetChannelCount(), 1);
    ASSERT_EQ(written.size(), 100u);
    // One step of tolerance covers the rounding.
    EXPECT_NEAR(written[0], c.Expected, 1) << c.Loud;
    EXPECT_NEAR(written[10], c.ExpectedLoud, 1) << c.Loud;
    DeleteDocuments();
    CloseReleasedAudioFiles();
  }
}

TEST_F(WaveSaving, ARangeMixedToMonoIsSummedAndScaledOnlyPastFullScale) {
  struct TCase {
    std::int32_t Left, Right; // at 24-bit scale, frame 20 of the range
    int Difference;
    int Expected, ExpectedLoud; // at 16-bit scale: frame 0 and frame 20 of the range
  } const cases[] = {
      {0x200000, 0x100000, 0, 12288, 12288}, // 0.25 + 0.125 everywhere
      {0x600000, 0x600000, 0, 8192, 32768},  // 1.5 at the peak: everything by 1 / 1.5
      {0x200000, 0x100000, 1, 4096, 4096},   // 0.25 - 0.125
  };
  for (TCase const& c : cases) {
    TCase const values = c;
    TWave* const wave = MakeDocument("range.wav", TSamplePattern(kSfInt16LE, 2, true, 44100), 200,
                                     [values](long frame, int channel) {
                                       // The mixed range starts at frame 10, so frame 30 of the
                                       // document is frame 20 of the result.
                                       if (frame == 30)
                                         return channel == 0 ? values.Left : values.Right;
                                       return channel == 0 ? 0x200000 : 0x100000;
                                     });
    ASSERT_NE(wave, nullptr);
    TProgressTitles progress;
    // Both ends count, so 10 to 109 are 100 frames. A last argument of 1 subtracts the right
    // channel instead of adding it.
    TAudioFile* const mixed = TWave::MixRangeToMono(*wave, 10, 109, c.Difference);
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed->GetChannelCount(), 1);
    EXPECT_EQ(mixed->SampleRate, 44100);
    ASSERT_FALSE(progress.Titles.empty());
    EXPECT_EQ(progress.Titles.front(), ProgressTitle(kTextMixingToMono));
    // The mix is returned as an audio file, and a document is opened over it to read its samples.
    TWave* const result = OpenDocument(mixed);
    ASSERT_NE(result, nullptr);
    std::vector<std::vector<int>> const samples = TWaveDocumentsTest::Samples(*result, true);
    ASSERT_EQ(samples[0].size(), 100u);
    EXPECT_NEAR(samples[0][0], c.Expected, 2) << c.Left;
    EXPECT_NEAR(samples[0][20], c.ExpectedLoud, 2) << c.Left;
    DeleteDocuments();
    CloseReleasedAudioFiles();
  }
}

// Keeps what a test needs from a message that may be deleted once it is handled. The starting
// values stand for no message seen, with a mode of -1 that no save would report.
struct TSavedMessage {
  bool Seen = false;
  bool Result = false;
  int Mode = -1;
  std::string NewName;
  unsigned long Thread = 0;
  bool AutoDelete = false;
  // The buffers of the message's names.
  unsigned short const* OldBuffer = nullptr;
  // Kept for their addresses only and never read through, since the message that owned them may be
  // gone.
  unsigned short const* NewBuffer = nullptr;
} g_saved;

// Copies the facts out of a finished save's message and returns true; any other message is left
// alone with false.
bool RecordSavedMessage(TVitalInterThreadMessage* message) {
  auto* const saved = dynamic_cast<TMessAfterFileSaving*>(message);
  if (saved == nullptr)
    return false;
  g_saved.Seen = true;
  g_saved.Result = saved->Result;
  g_saved.Mode = saved->SaveMode;
  g_saved.NewName = TString<char>(saved->NewName.GetName().c_str()).c_str();
  // Tells on which thread the message was handled, which the test compares with its own.
  g_saved.Thread = GetCurrentThreadId();
  g_saved.AutoDelete = saved->IsAutoDelete();
  g_saved.OldBuffer = saved->OldName.GetName().c_str();
  g_saved.NewBuffer = saved->NewName.GetName().c_str();
  return true;
}

TEST_F(WaveSaving, ABackgroundSaveWritesOnItsThreadAndTellsTheMainThread) {
  TWave* const wave = OpenStereo("bg.wav");
  std::vector<std::vector<int>> const expected = Samples(*wave);
  g_saved = TSavedMessage();
  // In place before the task is started, so that the message cannot arrive without being recorded.
  SetApplicationVitalInterThreadMessageHandler(&RecordSavedMessage);
  // The caller's name and the document's stay with this thread while the
  // save runs on its own.
  TFileName const target = Name(Path("bg copy.wav"));
  TFileName const documentName = wave->GetFileName();
  ASSERT_FALSE(documentName.IsEmpty());
  auto* const task =
      new TAudioFileSaving(*wave, TAudioFileFormat(kTypeWave), target, TDocument::SaveCopy, 0);
  // Checked before the task is queued: creating it already marks the document as busy.
  EXPECT_EQ(wave->BusyFlag.load(), 1) << "busy until the message arrives";
  EnqueueTask(task);
  bool const arrived = UvelleTest::PumpUntil(
      [] {
        // The message is delivered only when this thread processes its queue, so the wait has to
        // do that on each pass.
        ProcessInterthreadMessages();
        return g_saved.Seen;
      },
      10000);
  // Removed before the assertion, which would leave the handler installed if it returned early.
  SetApplicationVitalInterThreadMessageHandler(nullptr);
  ASSERT_TRUE(arrived);
  EXPECT_TRUE(g_saved.Result);
  EXPECT_EQ(g_saved.Mode, int(TDocument::SaveCopy));
  EXPECT_EQ(g_saved.NewName, Path("bg copy.wav"));
  EXPECT_EQ(g_saved.Thread, GetCurrentThreadId());
  EXPECT_TRUE(g_saved.AutoDelete) << "the main thread deletes it";
  // The strings count their sharers without atomic operations: the names
  // that went through the save's thread share no buffer with this thread's.
  EXPECT_NE(g_saved.NewBuffer, target.GetName().c_str()) << "the caller's name";
  EXPECT_NE(g_saved.OldBuffer, documentName.GetName().c_str()) << "the document's name";
  EXPECT_EQ(FileSamples("bg copy.wav").size(), std::size_t(2 * kFrames));
  // The message can come before the task has ended, so the test waits until no task is running
  // before it lets the document go.
  UvelleTest::PumpUntil([] { return TaskQueue::RunningCount() == 0; }, 5000);
  // The recording handler does not release the flag taken when the task was created, so it is
  // reset here.
  wave->ExchangeBusyFlag(0);
}

TEST_F(WaveSaving, AConversionToAnUnknownExtensionWritesWav) {
  TWave* const wave = OpenStereo("conv.wav");
  TWaveFileWritingOptions const options(TSamplePattern(kSfInt16LE, 2, true, 22050));
  bool update = true;
  ASSERT_TRUE(wave->OnSave(TAudioFileFormat(kTypeWave), Name(Path("half.xyz")),
                           TDocument::ESaveMode(kSaveConverted), &update, 0, &options, true,
                           false));
  // The unknown extension is replaced and not added to: half.xyz becomes half.wav.
  EXPECT_EQ(Files(), (std::vector<std::string>{"conv.wav", "half.wav"}));
  TSamplePattern pattern;
  std::vector<int> const written = FileSamples("half.wav", &pattern);
  EXPECT_EQ(pattern.SampleRate, 22050);
  // Half the rate gives about 10000 frames, and two channels make that 20000 samples, which
  // happens to equal kFrames. The tolerance of 4 samples is two frames, for the ends of the
  // resampling.
  EXPECT_NEAR(double(written.size()), double(kFrames), 4.0);
}

} // namespace
