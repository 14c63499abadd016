// What a wave answers the shell's saving: filters, offered titles, name
// checks, captions and questions; and the new wave's pattern.
#include "framework/base/UvelleMessageBox.h"
#include "program/audio/document/NewWave.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileFormat.h"
#include "program/audio/saving/FileFormatDialog.h"
#include "program/audio/saving/WaveSaving.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace AudioTest {
namespace {

// These tests ask a wave for the names, filters, titles and questions that saving needs, mostly
// without saving anything. Message boxes are redirected to CountBox, which counts them in g_boxes
// and returns g_answer, so a test can tell whether the user would have been asked and can choose
// the reply. The fixture resets both globals in SetUp and restores the earlier box function in
// TearDown. Expected names are built in the test folder, and some tests write small files there
// because the code under test looks at the disk.
int g_boxes = 0;
// The button each box reports; a test sets it before the call that asks.
int g_answer = IDOK;
int CountBox(HWND, char const*, char const*, unsigned) {
  ++g_boxes;
  return g_answer;
}

class WaveSavingNames : public TWaveTest {
protected:
  void SetUp() override {
    TWaveTest::SetUp();
    g_boxes = 0;
    g_answer = IDOK;
    // The setter returns the function it replaces, which TearDown puts back.
    Previous = SetUvelleMessageBoxFunction(&CountBox);
  }
  void TearDown() override {
    SetUvelleMessageBoxFunction(Previous);
    TWaveTest::TearDown();
  }
  // Asks for the wave as a whole (index 0) and copies the text into a std::string while the
  // returned temporary is still alive.
  static std::string Title(TWave& wave, TDocument::ESaveMode mode, TFileNameFilterSet const& set,
                           TFileWritingOptions const* options = nullptr) {
    return wave.GetFileTitleForSaving(mode, set, options, 0).c_str();
  }
  TUvelleMessageBoxFunction Previous = nullptr;
};

// Despite its name it holds two filters, WAV at index 0 and AU at index 1. AIFF is missing on
// purpose for the title test, where an unknown extension has to be replaced.
TFileNameFilterSet WaveOnly() {
  TFileNameFilterSet set;
  set.AddSmart("{wav}Wave (*.wav)|*.wav");
  set.AddSmart("{au}AU (*.au)|*.au;*.snd");
  return set;
}

TEST_F(WaveSavingNames, OfferedTitlesTakeAnExtensionTheFiltersKnow) {
  TWave* const take = OpenWave("take.aiff", 2, 100, &Ramp);
  // No filter knows .aiff, so the first filter's extension takes its place.
  EXPECT_EQ(Title(*take, TDocument::SaveUnderName, WaveOnly()), "take.wav");
  TWave* const song = OpenWave("song.wav", 2, 100, &Ramp);
  WAVEFORMATEX mp3{};
  // The format tag of MP3; the filter set and the offered extension both follow from it.
  mp3.wFormatTag = 0x55;
  TWaveFileEncodingOptions const options(&mp3);
  TFileNameFilterSet const encoded = BuildWaveFilterSet(kSaveEncoded, &options);
  EXPECT_EQ(Title(*song, TDocument::ESaveMode(kSaveEncoded), encoded, &options), "song.mp3");
  EXPECT_EQ(Title(*song, TDocument::SaveUnderName, WaveOnly()), "song.wav");
  TWave* const sound = OpenWave("sound.au", 2, 100, &Ramp);
  // AU is the second filter, so a known extension is kept even when it is not the first choice.
  EXPECT_EQ(Title(*sound, TDocument::SaveUnderName, WaveOnly()), "sound.au");
}

// First is the internal name of the leading filter and Count the size of the whole set, so the
// table also checks that no other formats are offered for an encoder.
TEST_F(WaveSavingNames, TheEncodersTagChoosesTheSaveFilters) {
  struct {
    int Tag;
    char const* First;
    int Count;
  } const cases[] = {{0x50, "mp2", 2}, {0x55, "mp3", 2}, {0x24, "wma", 1}, {0x01, "wav", 1}};
  for (auto const& c : cases) {
    WAVEFORMATEX format{};
    format.wFormatTag = static_cast<WORD>(c.Tag);
    TWaveFileEncodingOptions const options(&format);
    TFileNameFilterSet const set = BuildWaveFilterSet(kSaveEncoded, &options);
    EXPECT_EQ(set.GetNumBusySlots(), c.Count) << c.Tag;
    EXPECT_STREQ(set.GetFilterIntName(0).c_str(), c.First) << c.Tag;
  }
  // Without encoder options the list has a fixed order: wav 0, aiff 1, au 2. The index test below
  // relies on it.
  TFileNameFilterSet const plain = BuildWaveFilterSet(1, nullptr);
  EXPECT_STREQ(plain.GetFilterIntName(0).c_str(), "wav");
  EXPECT_STREQ(plain.GetFilterIntName(1).c_str(), "aiff");
  EXPECT_STREQ(plain.GetFilterIntName(2).c_str(), "au");
  TFileNameFilterSet const open = BuildWaveOpenFilterSet();
  EXPECT_STREQ(open.GetFilterIntName(3).c_str(), "raw");
}

TEST_F(WaveSavingNames, TheFilterIndexFollowsTheNameOrFallsBackToWave) {
  TWave* const wave = OpenWave("index.wav", 2, 100, &Ramp);
  TFileNameFilterSet const set = BuildWaveFilterSet(1, nullptr);
  EXPECT_EQ(wave->GetFileSaveFilterIndex(set, TString<char>(), TDocument::SaveUnderName, nullptr),
            0);
  // The one case that tells a match from the fallback: the wave's own .wav and the unknown .xyz
  // both give 0.
  EXPECT_EQ(
      wave->GetFileSaveFilterIndex(set, TString<char>("x.aif"), TDocument::SaveUnderName, nullptr),
      1);
  EXPECT_EQ(
      wave->GetFileSaveFilterIndex(set, TString<char>("x.xyz"), TDocument::SaveUnderName, nullptr),
      0);
}

// The type list chooses the type and gives the name the type's extension;
// under "all files" a known extension typed chooses it, any other name is
// saved as WAV.
TEST_F(WaveSavingNames, TheChosenFilterOrTypedExtensionChoosesTheType) {
  TWave* const wave = OpenWave("chosen.wav", 2, 100, &Ramp);
  TFileNameFilterSet const set = TWave::GetFactory().GetFileSaveFilter(1, nullptr);
  // The "all files" entry must come last, since the loop below takes the last slot for it.
  ASSERT_GE(set.GetNumBusySlots(), 7);
  EXPECT_STREQ(set[set.GetNumBusySlots() - 1].GetPattern(0).to_astr().c_str(), "*.*");
  // A typed extension the chosen filter knows is kept (t.snd under au), while any other is
  // replaced by the filter's own (t.wav under aiff becomes t.aif). Under all files an unknown one
  // stays and .wav is added, so t.xyz becomes t.xyz.wav.
  struct {
    char const* Filter; // null: all files
    char const* Typed;
    char const* Saved;
    int Type;
  } const cases[] = {
      {"wav", "song.sd2", "song.wav", kTypeWave}, {"aiff", "t.aiff", "t.aiff", kTypeAiff},
      {"aiff", "t.wav", "t.aif", kTypeAiff},      {"au", "t.snd", "t.snd", kTypeAu},
      {"zqx", "t.wav", "t.zqx", kTypeLossless},   {"sd2", "t", "t.sd2", kTypeSd2},
      {nullptr, "t.aif", "t.aif", kTypeAiff},     {nullptr, "t.zqx", "t.zqx", kTypeLossless},
      {nullptr, "t.paf", "t.paf", kTypeParis},    {nullptr, "t.xyz", "t.xyz.wav", kTypeWave},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.Typed);
    int const index =
        c.Filter != nullptr ? set.FindFilterIndexFromIntName(c.Filter) : set.GetNumBusySlots() - 1;
    ASSERT_GE(index, 0);
    TFileName name(Path(c.Typed).c_str());
    EXPECT_TRUE(wave->AdjustFileNameForSaving(name, TDocument::SaveCopy, set[index], 0));
    EXPECT_STREQ(name.GetName().to_astr().c_str(), Name(Path(c.Saved)).GetName().to_astr().c_str());
    // The call has two results, the name changed in place and the type remembered in the wave, and
    // they must agree.
    EXPECT_EQ(wave->ChosenSaveType, c.Type);
  }
}

// Index 1 stands for the left channel alone and 0 for the whole wave. One channel may not be
// written over the file that holds both, but the whole wave may go back to it.
TEST_F(WaveSavingNames, AOneFileWaveRefusesItsOwnFileForAChannel) {
  TWave* const wave = OpenWave("own.wav", 2, 100, &Ramp);
  TFileNameFilter const filter;
  TFileName same = wave->TDocument::GetFileName(0);
  EXPECT_FALSE(wave->AdjustFileNameForSaving(same, TDocument::SaveUnderName, filter, 1));
  EXPECT_EQ(g_boxes, 1);
  TFileName other(Path("other.wav").c_str());
  EXPECT_TRUE(wave->AdjustFileNameForSaving(other, TDocument::SaveUnderName, filter, 1));
  // The name is passed by reference and can be changed by the call, so it is fetched afresh.
  TFileName again = wave->TDocument::GetFileName(0);
  EXPECT_TRUE(wave->AdjustFileNameForSaving(again, TDocument::SaveUnderName, filter, 0));
  // Still 1: neither accepted name brought up a box.
  EXPECT_EQ(g_boxes, 1);
}

TEST_F(WaveSavingNames, ATwoFileWaveNamesBothFilesAndKeepsThemApart) {
  // Two channels that are not interleaved give one file per channel, which this test needs.
  TWave* const wave = NewEmptyWave(TSamplePattern(kSfInt16LE, 2, false, 44100));
  Waves.push_back(wave);
  ASSERT_EQ(wave->GetAudioFileCount(), 2);
  std::string const left = Path("left.wav"), right = Path("right.wav");
  // The files have to exist before they can be opened for reading below.
  WriteBytes(left, Bytes(8, 0));
  WriteBytes(right, Bytes(8, 0));
  wave->GetAudioFile(0)->OpenDataFile(kAccessBuffered, Name(left), TFile::OF_Read, false);
  wave->GetAudioFile(1)->OpenDataFile(kAccessBuffered, Name(right), TFile::OF_Read, false);
  // As after a save: nothing changed yet.
  wave->SetChanged(false);
  EXPECT_STREQ(wave->GetTitle(true, true).c_str(), "left.wav | right.wav");
  EXPECT_STREQ(wave->GetTitle(false, true).c_str(), "left | right");
  // Any edit would do here; it sets the changed state that adds the star.
  wave->InsertSilence(3, 0, 9, true, false);
  EXPECT_STREQ(wave->GetTitle(true, true).c_str(), "left.wav | right.wav *");
  EXPECT_STREQ(wave->GetTitle(true, false).c_str(), "left.wav | right.wav");

  // Each channel's file may not take the other's name; its own, or a new
  // one, is accepted without a word.
  TFileNameFilter const filter;
  struct {
    int Index;
    std::string Name;
    bool Accepted;
  } const cases[] = {{1, right, false}, {2, left, false},           {1, left, true},
                     {2, right, true},  {1, Path("new.wav"), true}, {0, right, true}};
  // Each refusal shows exactly one box, so the running count must equal the refusals so far. In
  // this table it ends at 2.
  int refusals = 0;
  for (auto const& c : cases) {
    TFileName name = Name(c.Name);
    EXPECT_EQ(wave->AdjustFileNameForSaving(name, TDocument::SaveUnderName, filter, c.Index),
              c.Accepted)
        << c.Index << " " << c.Name;
    refusals += c.Accepted ? 0 : 1;
    EXPECT_EQ(g_boxes, refusals) << c.Index << " " << c.Name;
  }
  EXPECT_FALSE(wave->IsNewFileName(Name(left)));
  EXPECT_FALSE(wave->IsNewFileName(Name(right)));
  EXPECT_TRUE(wave->IsNewFileName(Name(Path("new.wav"))));
  // Index 2 offers the right channel's own file name, not the joined title.
  EXPECT_STREQ(
      wave->GetFileTitleForSaving(TDocument::SaveUnderName, WaveOnly(), nullptr, 2).c_str(),
      "right.wav");
}

TEST_F(WaveSavingNames, TitlesQuestionsAndCaptions) {
  TWave* const wave = OpenWave("title.wav", 2, 1000, &Ramp);
  EXPECT_STREQ(wave->GetTitle(true, true).c_str(), "title.wav");
  // Taken before the edit, to show that the question differs once there are changes.
  std::string const unchanged = wave->GetSaveQueryMessage().c_str();
  wave->DeleteRange(3, 10, 20, true);
  EXPECT_STREQ(wave->GetTitle(true, true).c_str(), "title.wav *");
  // A second instance over the same file says which one it is, before the
  // changed mark.
  wave->SetInstanceText("2");
  EXPECT_STREQ(wave->GetTitle(true, true).c_str(), "title.wav (#2) *");
  EXPECT_STREQ(wave->GetTitle(false, false).c_str(), "title (#2)");
  // An empty text takes the instance mark away again, so it cannot affect the checks that follow.
  wave->SetInstanceText("");
  std::string const changed = wave->GetSaveQueryMessage().c_str();
  EXPECT_NE(unchanged, changed);
  EXPECT_NE(changed.find("title"), std::string::npos);
  // 1 and 2 ask for the left or right channel, and the two captions must tell the user which one
  // is being saved.
  EXPECT_STRNE(wave->GetFileSelectorCaptionForSaveAs(1).c_str(),
               wave->GetFileSelectorCaptionForSaveAs(2).c_str());
  EXPECT_NE(std::string(wave->GetFileSelectorCaptionForSaveAs(0).c_str()).find("title.wav"),
            std::string::npos);
}

TEST_F(WaveSavingNames, TheNewWavePatternFollowsItsSettings) {
  // The settings are shared by the whole program, so a copy is kept and put back at the end. The
  // loop uses EXPECT, which goes on after a failure, so the restoring line is still reached.
  TWaveToggles const saved = WaveToggles();
  struct {
    int Chan;
    int Res;
    int Channels;
    bool Interleaved;
    std::uint32_t Code;
  } const cases[] = {
      {3, 16, 2, false, kSfInt16LE}, {1, 24, 1, true, kSfInt24LE}, {2, 32, 2, true, kSfFloat32LE}};
  for (auto const& c : cases) {
    WaveToggles().NewChannels = c.Chan;
    WaveToggles().NewResolution = c.Res;
    WaveToggles().NewRate = 48000;
    TSamplePattern const pattern = GetNewWaveSamplePattern();
    EXPECT_EQ(pattern.GetChannelCount(), c.Channels) << c.Chan;
    EXPECT_EQ(pattern.Interleaved != 0, c.Interleaved) << c.Chan;
    EXPECT_EQ(pattern.Format.Code, c.Code) << c.Res;
    EXPECT_EQ(pattern.SampleRate, 48000);
  }
  WaveToggles() = saved;
}

TEST_F(WaveSavingNames, FileInformationComesFromTheOpenDocumentOrTheFile) {
  TWave* const wave = OpenWave("info.wav", 2, 1000, &Ramp, kSfInt24LE, 48000);
  TFileName const name = wave->TDocument::GetFileName(0);
  // Makes the document (900 frames) differ from its file (1000), so the length tells which of the
  // two answered.
  wave->DeleteRange(3, 0, 99, true);
  TSamplePattern pattern;
  std::int64_t length = 0;
  int type = -1;
  TWave* document = nullptr;
  ASSERT_TRUE(GetAudioFileInfo(name, &pattern, &length, &type, nullptr, nullptr, &document, 0));
  EXPECT_EQ(pattern.SampleRate, 48000);
  EXPECT_EQ(pattern.Format.Code, std::uint32_t(kSfInt24LE));
  EXPECT_EQ(type, int(kTypeWave));
  if (document != nullptr) {
    EXPECT_EQ(document, wave);
    EXPECT_EQ(length, 900);
  } else {
    EXPECT_EQ(length, 1000); // no document manager: the file's own
  }
  WriteBytes(Path("junk.wav"), Hex("00 01 02 03 04 05 06 07"));
  // A leftover value that the failing call has to clear; the pattern likewise still holds the two
  // channels read above.
  length = 5;
  EXPECT_FALSE(GetAudioFileInfo(Name(Path("junk.wav")), &pattern, &length, &type, nullptr, nullptr,
                                nullptr, 0));
  EXPECT_EQ(length, 0);
  EXPECT_EQ(pattern.GetChannelCount(), 0);
}

TEST_F(WaveSavingNames, RevertingAsksOnlyWhenThereAreChanges) {
  TWave* const wave = OpenWave("revert.wav", 2, 1000, &Ramp);
  // There is nothing to lose yet, so no question is asked.
  wave->RevertToSaved(false);
  EXPECT_EQ(g_boxes, 0);
  EXPECT_EQ(wave->GetLength(), 1000);
  wave->DeleteRange(3, 0, 99, true);
  // Answering no keeps the edit: the length stays 1000 - 100 = 900.
  g_answer = IDNO;
  wave->RevertToSaved(false);
  EXPECT_EQ(g_boxes, 1);
  EXPECT_EQ(wave->GetLength(), 900);
  // Answering yes reads the saved state back and also empties the undo list, so the deletion
  // cannot be undone or repeated from there.
  g_answer = IDYES;
  wave->RevertToSaved(false);
  EXPECT_EQ(g_boxes, 2);
  EXPECT_EQ(wave->GetLength(), 1000);
  EXPECT_FALSE(wave->IsChanged());
  EXPECT_EQ(wave->GetNumUndoMementos(), 0);
  EXPECT_EQ(wave->BusyFlag.load(), 0);
}

TEST_F(WaveSavingNames, BackupListsTakeTheMarkerFileAndTheInfoNamesTheFormat) {
  TWave* const wave = OpenWave("backup.wav", 2, 100, &Ramp, kSfInt24LE, 48000);
  BuildKnownExtensions();
  TFlexList<TFileName> without;
  ASSERT_TRUE(wave->GetBackupFileList(without, false, false));
  EXPECT_EQ(without.GetCount(), 1);
  // Same folder and base name as the wave, with the marker extension; its presence alone adds a
  // second entry to the list.
  WriteBytes(Path("backup.mrk"), Hex("00"));
  TFlexList<TFileName> with;
  ASSERT_TRUE(wave->GetBackupFileList(with, false, false));
  ASSERT_EQ(with.GetCount(), 2);
  std::string const info = wave->GetInfo(0).c_str();
  // The format line is what follows the first blank line. Were there none, npos + 2 would wrap to
  // 1 and the comparison below would fail.
  std::string const tail = info.substr(info.find("\n\n") + 2);
  EXPECT_EQ(tail, std::string(FileTypeShortName(kTypeWave)) + ", " + wave->GetFormatText().c_str() +
                      ", " + wave->GetSampleRateText(true).c_str());
}

} // namespace
} // namespace AudioTest
