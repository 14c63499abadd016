// The files of a referenced document found where the reference says, beside
// the referring file, in the folders searched before, or where the user
// shows them in the file selector (answered from a timer, as a person would).
#include "framework/base/UvelleMessageBox.h"
#include "framework/docview/TDocManager.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/tests/SelectorAnswer.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/TAudioFile.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

namespace AudioTest {
namespace {

// A document manager that can be constructed without arguments; the tests run against it and count
// its document list to see which documents a call left open.
class TWaveApp : public TDocManager {
public:
  TWaveApp() : TDocManager("waves", nullptr, false, 0, 0, 0, false, false) {}
};

// The texts of the message boxes shown since SetUp. It and the answer are globals because the
// replacement is installed as a plain function pointer and has no object to keep them in.
std::vector<std::string> g_boxes;
int g_answer = IDYES;
// Stands in for the real message box and returns at once, so a test is not held up waiting for a
// person.
int RecordBox(HWND, char const* text, char const*, unsigned) {
  g_boxes.push_back(text);
  return g_answer;
}

// The characters are copied into the returned string before the temporary name they come from is
// destroyed.
std::string Narrowed(TFileName const& name) {
  return name.GetName().to_astr().c_str();
}

class WaveSourceLocating : public TWaveTest {
protected:
  void SetUp() override {
    TWaveTest::SetUp();
    g_boxes.clear();
    g_answer = IDYES;
    Previous = SetUvelleMessageBoxFunction(&RecordBox);
    // Only these folders are created here; "elsewhere" and "gone", which some references name, are
    // not, so those references cannot be followed directly.
    for (char const* folder : {"sub", "other", "picked"})
      ::CreateDirectoryA(Path(folder).c_str(), nullptr);
  }
  void TearDown() override {
    // The previous function is put back first, so boxes shown during the rest of the teardown no
    // longer go to RecordBox.
    SetUvelleMessageBoxFunction(Previous);
    UvelleTest::RestoreApp();
    TWaveTest::TearDown();
  }
  // Writes a 16-bit file at 44100 frames a second. Tests give their files different lengths so
  // that GetLength tells which one was opened.
  void Make(char const* relative, int channels, long frames) {
    ASSERT_TRUE(MakeAudioFile(Path(relative), kTypeWave,
                              TSamplePattern(kSfInt16LE, channels, true, 44100), frames, &Ramp));
  }
  // Gives null both for a null source and for a source that is not a wave, so one check covers
  // either outcome.
  static TWave* AsWave(TSampleSource* source) { return dynamic_cast<TWave*>(source); }
  // The documents and their files go with the test, so that no later test
  // finds them open.
  static void CloseAll(TDocManager& app) {
    // Delete has to take the document off the list, or this loop would not end; that is also why
    // the first entry is fetched anew each time. DeleteCondemned then disposes of what was only
    // marked for deletion.
    while (TDocument* const document = app.GetDocList().GetFirst())
      document->Delete();
    app.DeleteCondemned();
  }
  TUvelleMessageBoxFunction Previous = nullptr;
};

TEST_F(WaveSourceLocating, ARelativeNameAndTheSearchListFindTheFileWithoutAsking) {
  Make("sub\\near.wav", 2, 1200);
  Make("other\\moved.wav", 2, 700);
  UvelleTest::OnAppThreadServingMain<TWaveApp>([&](TWaveApp& app) {
    TFlexList<TFileName> search;
    TFileName const base = Name(Path("project.lbl"));
    // A reference holds two names, and an empty second one means a single file. The last argument
    // of LocateSourceFiles is the number of channels the document must have.
    TFileName const relative[2] = {TFileName("sub\\near.wav"), TFileName()};
    TWave* const beside = AsWave(LocateSourceFiles(base, relative, search, 2));
    ASSERT_NE(beside, nullptr);
    EXPECT_EQ(beside->GetLength(), 1200);

    // Gone from where the reference says: found by its title in a folder
    // searched before.
    search.Append(new TFileName(Name(Path("sub"))));
    search.Append(new TFileName(Name(Path("other"))));
    TFileName const moved[2] = {Name(Path("elsewhere\\moved.wav")), TFileName()};
    // The file lies in the second folder of the list, so the search has to go on past "sub", where
    // the title is missing.
    TWave* const found = AsWave(LocateSourceFiles(base, moved, search, 2));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetLength(), 700);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(search.GetCount(), 2);
    // The wave from the first call is still open beside the second.
    EXPECT_EQ(app.GetDocList().GetCount(), 2);
    CloseAll(app);
  });
}

TEST_F(WaveSourceLocating, TheUserIsAskedThenPicksTheFileWhoseFolderIsSearchedFirst) {
  Make("picked\\lost.wav", 1, 900);
  UvelleTest::OnAppThreadServingMain<TWaveApp>([&](TWaveApp& app) {
    TFlexList<TFileName> search;
    search.Append(new TFileName(Name(Path("other"))));
    search.Append(new TFileName(Name(Path("picked"))));
    TFileName const base = Name(Path("project.lbl"));
    // The title differs from that of the file in "picked", so although that folder is in the
    // search list, the file can only be reached through the selector.
    TFileName const lost[2] = {Name(Path("gone\\lost-original.wav")), TFileName()};

    // Declined: no selector, nothing opened.
    g_answer = IDNO;
    EXPECT_EQ(LocateSourceFiles(base, lost, search, 1), nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("lost-original.wav"), std::string::npos);

    g_answer = IDYES;
    // The answer must be arranged before the call, because LocateSourceFiles does not return while
    // the selector is open.
    AnswerFileSelector(Path("picked\\lost.wav"));
    TWave* const wave = AsWave(LocateSourceFiles(base, lost, search, 1));
    ASSERT_TRUE(ProgramTest::Answered());
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->GetLength(), 900);
    // One box from the declined attempt and one from this attempt.
    EXPECT_EQ(g_boxes.size(), 2u);
    // The picked folder moved to the front, once.
    ASSERT_EQ(search.GetCount(), 2);
    // The "picked" folder was second in the list and is now first, with the count still two.
    EXPECT_EQ(Narrowed(*search.GetFirst()), Narrowed(Name(Path("picked\\lost.wav")).GetPath()));
    EXPECT_EQ(app.GetDocList().GetCount(), 1);
    CloseAll(app);
  });
}

TEST_F(WaveSourceLocating, OtherChannelsAreToldAndTheDocumentClosedUnlessItWasOpen) {
  Make("mono.wav", 1, 500);
  UvelleTest::OnAppThreadServingMain<TWaveApp>([&](TWaveApp& app) {
    TFlexList<TFileName> search;
    TFileName const base = Name(Path("project.lbl"));
    TFileName const mono[2] = {TFileName("mono.wav"), TFileName()};
    g_answer = IDOK;
    // A stereo document is wanted and the file has one channel: the user is told, null comes back
    // and the document opened for the check is closed again.
    EXPECT_EQ(LocateSourceFiles(base, mono, search, 2), nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("mono.wav"), std::string::npos);
    EXPECT_EQ(app.GetDocList().GetCount(), 0);

    // Open before: told again, but it stays.
    ASSERT_NE(LocateSourceFiles(base, mono, search, 1), nullptr);
    EXPECT_EQ(LocateSourceFiles(base, mono, search, 2), nullptr);
    // Asking for one channel succeeded without a box, so only the two refusals are counted.
    EXPECT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(app.GetDocList().GetCount(), 1);
    CloseAll(app);
  });
}

// The first frames of each channel at 24-bit scale.
std::vector<std::vector<long>> FirstFrames(TWave& wave, long frames) {
  std::vector<std::vector<long>> out(std::size_t(wave.GetChannelCount()));
  TSampleCollector collector(wave, wave.GetChannelMask(), kSfFloat32LE);
  collector.AddRange(0, frames);
  // There are two buffers, enough for a stereo wave; for a mono wave the second one is not read.
  std::vector<float> a(static_cast<std::size_t>(frames)), b(static_cast<std::size_t>(frames));
  float* blocks[] = {a.data(), b.data()};
  long const got = collector.ReadOrThrow(blocks, frames);
  // 8388608 is 2 to the 23rd, full scale at 24 bits, so a 16-bit sample of 1, which is 1/32768 as
  // a float, comes out as 256. Only the frames actually read are added.
  for (std::size_t c = 0; c < out.size(); ++c)
    for (long i = 0; i < got; ++i)
      out[c].push_back(std::lround(blocks[c][i] * 8388608.0));
  return out;
}

TEST_F(WaveSourceLocating, ALeftAndARightFileOpenAsOneStereoWave) {
  Make("left.wav", 1, 600);
  // A falling ramp at twice the step of the left one, so that swapped or doubled channels would
  // show: frame 1 is -512 here and 256 on the left.
  auto const right = [](long frame, int) { return static_cast<std::int32_t>(-frame * 512); };
  ASSERT_TRUE(MakeAudioFile(Path("sub\\right.wav"), kTypeWave,
                            TSamplePattern(kSfInt16LE, 1, true, 44100), 600, right));
  // It has the same samples and length as the right file, so the rate of 22050 is the one thing
  // that can keep it from joining.
  ASSERT_TRUE(MakeAudioFile(Path("sub\\slow.wav"), kTypeWave,
                            TSamplePattern(kSfInt16LE, 1, true, 22050), 600, right));
  UvelleTest::OnAppThreadServingMain<TWaveApp>([&](TWaveApp& app) {
    TFlexList<TFileName> search;
    TFileName const base = Name(Path("project.lbl"));
    TFileName const pair[2] = {TFileName("left.wav"), TFileName("sub\\right.wav")};
    TWave* const wave = AsWave(LocateSourceFiles(base, pair, search, 2));
    ASSERT_NE(wave, nullptr);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(app.GetDocList().GetCount(), 1);
    EXPECT_EQ(wave->GetChannelCount(), 2);
    EXPECT_EQ(wave->GetLength(), 600);
    // Each channel of the joined wave keeps its own file, index 0 for the left and 1 for the
    // right.
    EXPECT_EQ(Narrowed(wave->GetAudioFile(0)->GetFileName()), Narrowed(Name(Path("left.wav"))));
    EXPECT_EQ(Narrowed(wave->GetAudioFile(1)->GetFileName()),
              Narrowed(Name(Path("sub\\right.wav"))));
    EXPECT_EQ(std::string(wave->GetTitle(true, true).c_str()), "left.wav | right.wav");
    // Joining the files is part of opening and must not leave the document marked as edited.
    EXPECT_FALSE(wave->IsChanged());
    std::vector<std::vector<long>> const frames = FirstFrames(*wave, 4);
    EXPECT_EQ(frames,
              (std::vector<std::vector<long>>{{0, 256, 512, 768}, {0, -512, -1024, -1536}}));
    // Found again, it is the same document.
    EXPECT_EQ(AsWave(LocateSourceFiles(base, pair, search, 2)), wave);
    EXPECT_EQ(app.GetDocList().GetCount(), 1);
    CloseAll(app);

    // A right file at another rate does not join: the left comes back mono,
    // is refused, and neither stays open.
    TFileName const mismatched[2] = {TFileName("left.wav"), TFileName("sub\\slow.wav")};
    g_answer = IDOK;
    EXPECT_EQ(LocateSourceFiles(base, mismatched, search, 2), nullptr);
    // This is the first box of the test, as locating the matching pair showed none.
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(app.GetDocList().GetCount(), 0);
    CloseAll(app);

    // Two files opened together anywhere else (an open dialog's choice) are
    // two documents: only the locating of a pair joins them.
    TString<unsigned short> both = Name(Path("left.wav")).GetName();
    both += static_cast<unsigned short>('\t');
    both += Name(Path("sub\\right.wav")).GetName();
    app.OpenMultiFileDocument(TWave::GetFactory(), both, nullptr, false, false, nullptr);
    EXPECT_EQ(app.GetDocList().GetCount(), 2);
    CloseAll(app);
  });
}

} // namespace
} // namespace AudioTest
