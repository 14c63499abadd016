// The edits of the audio document: each one undoes bit for bit, the
// clipboard keeps the right channels, paste, reverse, swap, mix and the peak
// search behave at their edges, and the results go to the outside peers.
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/RegionXml.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/WaveRender.h"
#include "program/audio/document/WaveUndo.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileWriter.h"

#include "foundation/text/StringUtilities.h"
#include "framework/base/UvelleMessageBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace AudioTest {
namespace {

// Runs each edit on documents made from computed noise, so an expected value can be worked out
// again from its frame and channel. Every test has HandleProcessedWaveMessage installed as the
// writer result handler while it runs. The clipboard document is reached through free functions
// and would outlast a test, so it is deleted after each one.
class WaveEdits : public TWaveTest {
protected:
  void SetUp() override {
    TWaveTest::SetUp();
    // The setter hands back the handler it replaces; TearDown puts that one back, so the change
    // does not reach other fixtures.
    PreviousHandler = SetWriterResultHandler(&HandleProcessedWaveMessage);
  }
  void TearDown() override {
    SetWriterResultHandler(PreviousHandler);
    DeleteClipboardWave();
    TWaveTest::TearDown();
  }
  // The depth picks the noise: Noise24 for 24-bit files, Noise16 for any other code. Both give
  // values that compare directly with what Read24 returns. The undo test relies on the default of
  // 5000 frames.
  TWave* Open(char const* name, std::uint32_t code, long frames = 5000, int channels = 2) {
    return OpenWave(name, channels, frames, code == kSfInt24LE ? &Noise24 : &Noise16, code);
  }
  TWriterResultHandler PreviousHandler = nullptr;
};

// Run gets the document to edit and a second one as source material; edits that need no source
// leave the second unnamed.
struct TEditCase {
  char const* Name;
  std::function<void(TWave& wave, TWave& other)> Run;
};

// Each edit must come back with a single UndoCurrentState, however many changes it makes inside. A
// new edit joins the test by a new entry in the table, provided that it changes a stereo document
// of 5000 frames.
TEST_F(WaveEdits, EveryEditUndoesBitForBitAt16And24Bits) {
  TEditCase const cases[] = {
      {"cut",
       [](TWave& w, TWave&) {
         // Both ends of a range count: 100 to 2299 is 2200 frames, and the 3 is a channel mask (1
         // left, 2 right, 3 both).
         w.SetSelection(100, 2299, 3, false);
         w.Cut(true);
       }},
      {"paste once",
       [](TWave& w, TWave&) {
         w.SetSelection(50, 149, 3, false);
         w.CopyToClipboard(false);
         // Without this the paste would replace the copied range instead of going in at the
         // cursor, frame 600.
         w.ClearSelection(false);
         w.SetCursorPosition(600);
         w.Paste(0, 1);
       }},
      {"paste three times",
       [](TWave& w, TWave&) {
         w.SetSelection(10, 20, 3, false);
         w.CopyToClipboard(false);
         // The 11 copied frames go in three times, so 33 frames take the place of these 100.
         w.SetSelection(300, 399, 3, false);
         w.Paste(0, 3);
       }},
      {"insert",
       [](TWave& w, TWave& o) {
         w.InsertWave(200, 3, 0, o, 0, 99, 3, true, true, true, true, TString<char>("Insert"));
       }},
      {"move", [](TWave& w, TWave&) { w.MoveRange(3, 500, 3, 100, 199, true); }},
      {"overwriting move",
       [](TWave& w, TWave&) { w.MoveRangeOverwriting(3, 500, 100, 199, true); }},
      {"reverse", [](TWave& w, TWave&) { w.ReverseRange(3, 100, 4899, true); }},
      {"delete", [](TWave& w, TWave&) { w.DeleteRange(3, 100, 199, true); }},
      {"silence", [](TWave& w, TWave&) { w.SilenceRange(3, 100, 199, true); }},
      {"insert silence", [](TWave& w, TWave&) { w.InsertSilence(3, 100, 199, true, false); }},
      {"append silence", [](TWave& w, TWave&) { w.AppendSilence(700, true); }},
      {"swap",
       [](TWave& w, TWave&) {
         w.SwapChannels({100, 4899, true});
       }},
      {"invert", [](TWave& w, TWave&) { EXPECT_TRUE(w.InvertPhase(3, 100, 2999)); }},
      {"dc removal",
       [](TWave& w, TWave&) { EXPECT_TRUE(w.RemoveDcOffset(3, 100, 2999, 0.01f, -0.02f)); }},
      {"mix", [](TWave& w, TWave& o) { w.MixFrom(3, 100, 0.5f, o, 3, 0, 999, 0.25f, true, true); }},
  };
  struct {
    char const* Tag;
    std::uint32_t Code;
  } const depths[] = {{"16", kSfInt16LE}, {"24", kSfInt24LE}};
  // Keeps the file names apart over all rounds. It is raised between the two names, so undo0.wav
  // goes with other1.wav.
  int index = 0;
  for (auto const& depth : depths)
    for (TEditCase const& edit : cases) {
      SCOPED_TRACE(std::string(edit.Name) + " at " + depth.Tag + " bits");
      std::string const name = "undo" + std::to_string(index++) + ".wav";
      std::string const otherName = "other" + std::to_string(index) + ".wav";
      TWave* const wave = Open(name.c_str(), depth.Code);
      // Different noise from the edited document's, so that inserting or mixing it shows. Its 2000
      // frames cover the ranges the table takes from it, up to frame 999.
      TWave* const other = OpenWave(
          otherName.c_str(), 2, 2000, [](long f, int c) { return Noise24(f * 3, c + 1); },
          depth.Code);
      ASSERT_NE(wave, nullptr);
      TFrames const before = Read24(*wave);
      edit.Run(*wave, *other);
      // An edit has to give the document free again, because a document whose flag is still up
      // refuses the next edit.
      EXPECT_EQ(wave->BusyFlag.load(), 0);
      TFrames const after = Read24(*wave);
      // Without this check an edit that did nothing would pass the undo comparison below.
      EXPECT_NE(after, before) << "the edit changed nothing";
      ASSERT_GE(wave->GetNumUndoMementos(), 1);
      wave->UndoCurrentState();
      EXPECT_TRUE(Read24(*wave) == before);
      EXPECT_EQ(wave->GetLength(), 5000);
    }
}

int g_boxes = 0;
// Takes the place of the message box and answers at once, so a refusal is counted and the run does
// not wait for a click.
int CountBox(HWND, char const*, char const*, unsigned) {
  ++g_boxes;
  return IDOK;
}

TEST_F(WaveEdits, AppendedSilenceEndsEveryChannelAsOneStep) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    TWave* const wave =
        Open(channels == 1 ? "append1.wav" : "append2.wav", kSfInt24LE, 3000, channels);
    TFrames const before = Read24(*wave);
    wave->AppendSilence(2500, true);
    ASSERT_EQ(wave->GetLength(), 5500);
    EXPECT_EQ(wave->GetNumUndoMementos(), 1);
    TFrames const after = Read24(*wave);
    for (int c = 0; c < channels; ++c) {
      // The new channel is longer, so only its first 3000 frames are compared with the old ones.
      EXPECT_TRUE(std::equal(before[c].begin(), before[c].end(), after[c].begin()));
      // The length is already known to be 5500, so 2500 zeros after frame 3000 mean that the whole
      // tail is silent.
      EXPECT_EQ(std::count(after[c].begin() + 3000, after[c].end(), 0), 2500);
    }
    // Appending no frames must not leave an empty undo step: the count stays at the one from the
    // first append.
    wave->AppendSilence(0, true);
    EXPECT_EQ(wave->GetNumUndoMementos(), 1);
  }
}

TEST_F(WaveEdits, AnEditOfADocumentInUseIsRefused) {
  TWave* const wave = Open("busy.wav", kSfInt16LE, 1000);
  TFrames const before = Read24(*wave);
  // Raises the flag by hand, as if another operation held the document, and it stays up for all
  // three edits.
  wave->ExchangeBusyFlag(1);
  g_boxes = 0;
  TUvelleMessageBoxFunction const previous = SetUvelleMessageBoxFunction(&CountBox);
  wave->DeleteRange(3, 10, 20, true);
  wave->ReverseRange(3, 10, 20, true);
  wave->SetSelection(10, 20, 3, false);
  wave->Cut(true);
  // The real box function goes back before the checks, so it is in place again whatever they find.
  SetUvelleMessageBoxFunction(previous);
  // One box each for the delete, the reverse and the cut; choosing the selection is no edit and
  // adds none.
  EXPECT_EQ(g_boxes, 3);
  wave->ExchangeBusyFlag(0);
  EXPECT_EQ(Read24(*wave), before);
  EXPECT_EQ(wave->GetNumUndoMementos(), 0);
}

TEST_F(WaveEdits, TheRightChannelAloneIsTheClipboardsFirstAndLandsOnBothSides) {
  TWave* const wave = Open("right.wav", kSfInt16LE, 1000);
  wave->SetActiveChannels(2, false);
  wave->SetSelection(100, 199, 2, false);
  wave->CopyToClipboard(false);
  TWave* const clipboard = GetClipboardWaveDocument();
  ASSERT_NE(clipboard, nullptr);
  EXPECT_TRUE(clipboard->IsClipboard());
  // The clipboard document is 24-bit even though the source is 16-bit.
  EXPECT_EQ(clipboard->Format.Code, std::uint32_t(kSfInt24LE));
  EXPECT_EQ(clipboard->GetChannel(0).GetLength(), 100);
  // The channel that was not copied is empty, not filled with silence. The right channel's
  // material has moved to index 0.
  EXPECT_EQ(clipboard->GetChannel(1).GetLength(), 0);
  TFrames const copied = Read24(*clipboard);
  for (long i = 0; i < 100; ++i)
    ASSERT_EQ(copied[0][std::size_t(i)], Noise16(100 + i, 1));

  TWave* const target = Open("target.wav", kSfInt16LE, 500);
  target->SetActiveChannels(3, false);
  target->SetCursorPosition(50);
  // With both channels active and only one on the clipboard, the paste writes the same material to
  // both. There is no selection, so it inserts at frame 50 and 500 frames become 600.
  target->Paste(0, 1);
  TFrames const pasted = Read24(*target);
  ASSERT_EQ(target->GetLength(), 600);
  for (long i = 0; i < 100; ++i) {
    EXPECT_EQ(pasted[0][std::size_t(50 + i)], Noise16(100 + i, 1));
    EXPECT_EQ(pasted[1][std::size_t(50 + i)], Noise16(100 + i, 1));
  }
  // After a paste the new frames are selected: 100 frames from 50 end at 149.
  EXPECT_EQ(target->SelectionStart, 50);
  EXPECT_EQ(target->SelectionEnd, 149);
}

TEST_F(WaveEdits, PastesReplaceASelectionAndThreeCopiesAreOneStepSelectedWhole) {
  TWave* const wave = Open("paste3.wav", kSfInt16LE, 1000);
  wave->SetSelection(0, 9, 3, false);
  wave->CopyToClipboard(false);
  wave->SetSelection(500, 549, 3, false);
  wave->Paste(0, 3);
  EXPECT_EQ(wave->GetLength(), 1000 - 50 + 30);
  EXPECT_EQ(wave->SelectionStart, 500);
  EXPECT_EQ(wave->SelectionEnd, 529);
  TFrames const after = Read24(*wave);
  // The ten copied frames repeat, so frame 500 + k holds source frame k % 10; frame 517, for
  // example, holds source frame 7.
  for (long k = 0; k < 30; ++k)
    ASSERT_EQ(after[0][std::size_t(500 + k)], Noise16(k % 10, 0));
  // Frame 550 was the first one behind the replaced range and now follows the 30 pasted frames
  // directly.
  EXPECT_EQ(after[0][530], Noise16(550, 0));
  EXPECT_EQ(wave->GetNumUndoMementos(), 1);
  wave->UndoCurrentState();
  EXPECT_EQ(wave->GetLength(), 1000);

  // Mode 2 (overwrite) with a selection still replaces by insertion.
  wave->SetSelection(100, 199, 3, false);
  // The clipboard still holds the ten frames after the undo. They replace 100 frames, 1000 - 100 +
  // 10 = 910, so old frame 200 moves to 110. A true overwrite would have kept the length at 1000.
  wave->Paste(2, 1);
  EXPECT_EQ(wave->GetLength(), 910);
  EXPECT_EQ(Read24(*wave)[0][110], Noise16(200, 0));
}

TEST_F(WaveEdits, EditsThatHaveNothingToDoRecordNoStep) {
  TWave* const wave = Open("nothing.wav", kSfInt16LE, 1000);
  TFrames const before = Read24(*wave);
  // A range of one frame reads the same backwards, so there is nothing to reverse.
  wave->ReverseRange(3, 40, 40, true);
  TWave* const mono = Open("mono.wav", kSfInt16LE, 1000, 1);
  TFrames const monoBefore = Read24(*mono);
  // A mono document has no second channel to swap with.
  mono->SwapChannels({0, 999, true});
  EXPECT_EQ(Read24(*wave), before);
  EXPECT_EQ(Read24(*mono), monoBefore);
  EXPECT_EQ(wave->GetNumUndoMementos(), 0);
  EXPECT_EQ(mono->GetNumUndoMementos(), 0);
}

TEST_F(WaveEdits, AMixPastTheEndGrowsTheDocumentWithTheSourceTimesItsGain) {
  TWave* const wave = Open("short.wav", kSfInt24LE, 1000);
  TWave* const source = Open("long.wav", kSfInt24LE, 3000);
  // The document's own samples are scaled by 0.5 and the source's by 0.25. The source starts at
  // frame 500 and has 3000 frames, so the mix ends at 3499, far behind the old end at 999.
  wave->MixFrom(3, 500, 0.5f, *source, 3, 0, 2999, 0.25f, true, true);
  ASSERT_EQ(wave->GetLength(), 3500);
  TFrames const after = Read24(*wave);
  for (int c = 0; c < 2; ++c) {
    // Where both exist, within one step of the 24-bit result.
    for (long i : {500L, 700L, 999L}) {
      double const expected = Noise24(i, c) * 0.5 + Noise24(i - 500, c) * 0.25;
      EXPECT_NEAR(after[std::size_t(c)][std::size_t(i)], expected, 1.0);
    }
    // From frame 1000 on the document had no material of its own, so only the scaled source
    // remains.
    for (long i : {1000L, 2000L, 3499L}) {
      double const expected = Noise24(i - 500, c) * 0.25;
      EXPECT_NEAR(after[std::size_t(c)][std::size_t(i)], expected, 1.0);
    }
  }
  EXPECT_EQ(wave->SelectionStart, 500);
  EXPECT_EQ(wave->SelectionEnd, 3499);
}

TEST_F(WaveEdits, TheProcessedMaterialKeepsTheDocumentsDepth) {
  // 24-bit material reversed and mixed with a temporary resolution of 16
  // bits comes back with its low bits.
  ASSERT_EQ(AudioFileSettings().TempFileRes, 16);
  TWave* const wave = Open("deep.wav", kSfInt24LE, 3000);
  TFrames const before = Read24(*wave);
  wave->ReverseRange(3, 0, 2999, true);
  TFrames const reversed = Read24(*wave);
  // Every frame must match its mirror exactly: frame 0 holds old frame 2999. Samples cut to 16
  // bits on the way would fail here.
  for (long i = 0; i < 3000; ++i)
    ASSERT_EQ(reversed[1][std::size_t(i)], before[1][std::size_t(2999 - i)]);
}

TEST_F(WaveEdits, ThePeakSearchStopsAtFullScaleOnEveryChosenChannel) {
  // Both channels carry a ramp that repeats every 100 frames and peaks at 99 * 1000 = 99000. Each
  // has one full-scale sample of its own: the negative extreme at frame 300 on the left, the
  // positive one at 700 on the right.
  auto sample = [](long frame, int channel) -> std::int32_t {
    if (frame == 300 && channel == 0)
      return -8388608;
    if (frame == 700 && channel == 1)
      return 8388607;
    return static_cast<std::int32_t>((frame % 100) * 1000);
  };
  TWave* const wave = OpenWave("peak.wav", 2, 1000, sample, kSfInt24LE);
  std::int32_t left = -1;
  std::int32_t right = -1;
  wave->FindPeakLevel(3, 0, 999, &left, &right);
  // The size of -8388608 is one more than 24 bits can hold as a positive value, so the level is
  // held at 0x7FFFFF.
  EXPECT_EQ(left, 0x7FFFFF);
  EXPECT_EQ(right, 0x7FFFFF);
  // The range now ends before the right channel's loud frame at 700, which leaves the top of its
  // ramp.
  wave->FindPeakLevel(3, 0, 699, &left, &right);
  EXPECT_EQ(left, 0x7FFFFF);
  EXPECT_EQ(right, 99000);
  // The left channel is not in the mask, so its result is set to 0 and does not keep the earlier
  // 0x7FFFFF. A null pointer is allowed for a result that is not wanted.
  wave->FindPeakLevel(2, 0, 999, &left, nullptr);
  EXPECT_EQ(left, 0);
  std::uint32_t channels = 3;
  std::int16_t peak = 0;
  // The mask goes in as the channels to search and comes back as the channel where the peak was
  // found. Both channels reach full scale, and the left one wins because frame 300 comes before
  // 700. The peak is reported in 16 bits.
  EXPECT_EQ(wave->FindPeakPosition(channels, 0, 999, &peak), 300);
  EXPECT_EQ(channels, 1u);
  EXPECT_EQ(peak, 0x7FFF);
  // The 16-bit level of the level mark.
  EXPECT_EQ(wave->FindPeakLevel(std::int64_t(400), std::int64_t(999), 1u), 99000 >> 8);
}

TEST_F(WaveEdits, ACopyPutsTheRegionTextOnTheClipboard) {
  TWave* const wave = Open("region.wav", kSfInt16LE, 1000);
  wave->SetSelection(10, 20, 3, false);
  wave->CopyToClipboard(false);
  std::string const name = Path("region.wav");
  // Builds the exact text expected, line breaks included. The end is the last selected frame, not
  // the one after it.
  auto region = [&](int start, int end) {
    return "<?xml version=\"1\"?>\n<qel-xml version=\"1\">\n<region id=\"1\">\n<filename>" + name +
           "</filename>\n<start>" + std::to_string(start) + "</start>\n<end>" +
           std::to_string(end) + "</end>\n</region>\n</qel-xml>\n";
  };
  EXPECT_EQ(std::string(GetTextFromClipboard().c_str()), region(10, 20));
  // Joined: two descriptions one after the other.
  wave->SetSelection(30, 40, 3, false);
  wave->CopyToClipboard(true);
  EXPECT_EQ(std::string(GetTextFromClipboard().c_str()), region(10, 20) + region(30, 40));
  // Over unrelated text the new description stands alone.
  ::CopyToClipboard("not a region");
  wave->CopyToClipboard(true);
  EXPECT_EQ(std::string(GetTextFromClipboard().c_str()), region(30, 40));
}

// ---------------------------------------------------------------------------
// The outside peers: the edited documents as signed 32-bit samples that
// sox's "-t s32" output of the same edit must equal (reverse, swap,
// inversion) or come within one step of the depth (mix); the check runs on
// the Linux side after this program.

TEST_F(WaveEdits, EditedDocumentsForTheOutsidePeers) {
  // Without the folder there is nobody to compare with, so the test is skipped and does not fail.
  char const* dir = std::getenv("CARVOSSA_AUDIO_PEER_DIR");
  if (dir == nullptr)
    GTEST_SKIP() << "no peer folder (the ctest run sets CARVOSSA_AUDIO_PEER_DIR)";
  // Turns a Linux path into a Windows one: /tmp/peer becomes Z:/tmp/peer, which needs drive Z to
  // stand for the Linux root.
  std::string const folder = std::string("Z:") + dir;
  // The result is not checked, since the folder may exist already.
  CreateDirectoryA(folder.c_str(), nullptr);
  // Binary mode keeps the line ends as a bare "\n"; text mode on Windows would write "\r\n" for
  // the Linux side to read.
  std::ofstream manifest((folder + "/manifest-edits.txt").c_str(), std::ios::binary);
  struct {
    char const* Tag;
    std::uint32_t Code;
    TSampleFunction Sample;
  } const depths[] = {{"16", kSfInt16LE, &Noise16}, {"24", kSfInt24LE, &Noise24}};
  long const frames = 6000;
  for (auto const& depth : depths) {
    // Writes the unedited input into the peer folder and opens it as a document. The peer needs
    // that .wav to make the same edit itself.
    auto open = [&](std::string const& name, TSampleFunction const& sample) {
      std::string const path = folder + "/" + name;
      EXPECT_TRUE(MakeAudioFile(path, kTypeWave, TSamplePattern(depth.Code, 2, true, 44100), frames,
                                sample));
      TAudioFile* const file =
          FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr);
      EXPECT_NE(file, nullptr);
      TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
      Waves.push_back(wave);
      return wave;
    };
    std::string const tag = depth.Tag;
    struct {
      char const* Kind;
      std::function<void(TWave&)> Run;
    } const edits[] = {
        {"reverse", [](TWave& w) { w.ReverseRange(3, 0, w.GetLength() - 1, true); }},
        {"swap",
         [](TWave& w) {
           w.SwapChannels({0, w.GetLength() - 1, true});
         }},
        {"invert", [](TWave& w) { EXPECT_TRUE(w.InvertPhase(3, 0, w.GetLength() - 1)); }},
    };
    for (auto const& edit : edits) {
      std::string const name = std::string("edit-") + edit.Kind + "-" + tag + ".wav";
      TWave* const wave = open(name, depth.Sample);
      edit.Run(*wave);
      WriteS32(folder + "/" + name + ".s32", Read24(*wave));
      // One line per result: the edit, the input file, the second input or "-" where there is
      // none, and the depth, as in "reverse edit-reverse-16.wav - 16".
      manifest << edit.Kind << " " << name << " - " << (depth.Code == kSfInt16LE ? 16 : 24) << "\n";
    }
    std::string const a = "edit-mix-a-" + tag + ".wav";
    std::string const b = "edit-mix-b-" + tag + ".wav";
    TWave* const wave = open(a, depth.Sample);
    // Steps through the noise five frames at a time from frame 11, so the two mixed files do not
    // hold the same samples.
    TWave* const source = open(b, [&](long f, int c) { return depth.Sample(f * 5 + 11, c); });
    // The source is as long as the document and starts at frame 0, so the mix covers all 6000
    // frames and adds none. The manifest does not carry the gains 0.5 and 0.25, so the peer's mix
    // must use the same ones.
    wave->MixFrom(3, 0, 0.5f, *source, 3, 0, frames - 1, 0.25f, false, true);
    WriteS32(folder + "/" + a + ".s32", Read24(*wave));
    manifest << "mix " << a << " " << b << " " << (depth.Code == kSfInt16LE ? 16 : 24) << "\n";
  }
}

} // namespace
} // namespace AudioTest

namespace AudioTest {
namespace {

// Needs only the plain fixture, since these tests call BuildRegionXml directly and edit no
// document.
class RegionText : public TWaveTest {};

TEST_F(RegionText, NamesAreEscapedAndJoinsStayBounded) {
  TWave* const wave = OpenWave("a&b.wav", 2, 100, &TWaveTest::Ramp);
  std::int32_t const range[2] = {5, 6};
  std::string const text = BuildRegionXml(*wave, range, false).c_str();
  std::string const path = Path("a&b.wav");
  std::string escaped;
  // The ampersand is the one character of this path that the test expects to be escaped.
  for (char c : path)
    escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
  EXPECT_NE(text.find("<filename>" + escaped + "</filename>"), std::string::npos) << text;

  // A description on the clipboard longer than the join limit is dropped.
  std::string huge = "<?xml version=\"1\"?>";
  // The text starts with a proper declaration and is longer than the limit by just that
  // declaration, so its length is the only reason to drop it.
  huge.append(kRegionJoinLimit, 'x');
  ASSERT_TRUE(::CopyToClipboard(huge.c_str()));
  EXPECT_EQ(std::string(BuildRegionXml(*wave, range, true).c_str()), text);
  // A declaration in other case still joins.
  ASSERT_TRUE(::CopyToClipboard("<?XML VERSION=\"1\"?>earlier"));
  // The earlier text is kept as it stands, case included. It needs only the declaration at its
  // start, not a complete region.
  EXPECT_EQ(std::string(BuildRegionXml(*wave, range, true).c_str()),
            "<?XML VERSION=\"1\"?>earlier" + text);

  // An untitled document describes nothing; with join the earlier text
  // stands alone.
  TWave* const untitled = NewEmptyWave(TSamplePattern(kSfInt16LE, 2, true, 44100));
  Waves.push_back(untitled);
  EXPECT_EQ(std::string(BuildRegionXml(*untitled, range, false).c_str()), "");
  ASSERT_TRUE(::CopyToClipboard(text.c_str()));
  EXPECT_EQ(std::string(BuildRegionXml(*untitled, range, true).c_str()), text);
}

TEST_F(RegionText, AnyClipboardTextJoinsOrIsDropped) {
  TWave* const wave = OpenWave("fuzz.wav", 2, 100, &TWaveTest::Ramp);
  std::int32_t const range[2] = {0, 99};
  std::string const own = BuildRegionXml(*wave, range, false).c_str();
  unsigned seed = 6801;
  // A simple generator with a fixed start value, so a failing round comes back the same in the
  // next run. The unsigned product may wrap, which is well defined, and each result has 15 bits.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 200; ++round) {
    // About half of the rounds start with the declaration and should join; the others should be
    // dropped. The longest text has 19 + 2999 = 3018 characters, so the expectation below needs a
    // join limit that lets this length through.
    std::string earlier = next() % 2 ? "<?xml version=\"1\"?>" : "";
    std::size_t const n = next() % 3000;
    for (std::size_t i = 0; i < n; ++i)
      earlier += static_cast<char>(1 + next() % 255);
    ASSERT_TRUE(::CopyToClipboard(earlier.c_str()));
    // The expected result is built from what the clipboard gives back, because that is what the
    // join reads, even if it differs from what was put there.
    std::string const seen = GetTextFromClipboard().c_str();
    std::string const joined = BuildRegionXml(*wave, range, true).c_str();
    // The declaration is 19 characters long, and the join depends on these alone, whatever bytes
    // follow.
    bool const joins = seen.compare(0, 19, "<?xml version=\"1\"?>") == 0;
    ASSERT_EQ(joined, joins ? seen + own : own) << round;
  }
}

} // namespace
} // namespace AudioTest
