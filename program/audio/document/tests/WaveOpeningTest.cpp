// A list of files opened as audio documents: all of them, or none listed.
#include "framework/docview/TDocManager.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/audio/document/tests/WaveTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace AudioTest {
namespace {

class TWaveApp : public TDocManager {
public:
  TWaveApp() : TDocManager("waves", nullptr, false, 0, 0, 0, false, false) {}
};

class WaveOpening : public TWaveTest {};

TEST_F(WaveOpening, EveryFileOpensAsAWaveOrTheListIsDropped) {
  std::string const first = Path("first.wav"), second = Path("second.wav");
  ASSERT_TRUE(
      MakeAudioFile(first, kTypeWave, TSamplePattern(kSfInt16LE, 2, true, 44100), 100, &Ramp));
  ASSERT_TRUE(
      MakeAudioFile(second, kTypeWave, TSamplePattern(kSfInt16LE, 1, true, 22050), 300, &Ramp));
  TOpenDocumentOptions options;
  options.Activate = false;
  options.UpdateRecent = false;
  UvelleTest::OnAppThread<TWaveApp>([&](TWaveApp&) {
    std::vector<TWave*> documents;
    TFlexList<TFileName> both;
    both.Append(new TFileName(Name(first)));
    both.Append(new TFileName(Name(second)));
    ASSERT_EQ(OpenWaveDocuments(both, documents, options), 2);
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[0]->GetLength(), 100);
    EXPECT_EQ(documents[1]->GetLength(), 300);
    EXPECT_EQ(documents[1]->SampleRate, 22050);
    std::vector<TWave*> const opened = documents;

    TFlexList<TFileName> broken;
    broken.Append(new TFileName(Name(first)));
    broken.Append(new TFileName(Name(Path("missing.wav"))));
    broken.Append(new TFileName(Name(second)));
    EXPECT_EQ(OpenWaveDocuments(broken, documents, options), 0);
    EXPECT_TRUE(documents.empty());
    // The manager leaves its documents open when it goes: they would hold
    // their files for every later test.
    for (TWave* const wave : opened)
      wave->Delete();
  });
  UvelleTest::RestoreApp();
}

} // namespace
} // namespace AudioTest
