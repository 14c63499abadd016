#include "program/audio/document/tests/WaveTestSupport.h"

#include "program/audio/files/TAudioFile.h"

#include <ostream>

namespace AudioTest {

std::ostream& operator<<(std::ostream& out, TViewMessage const& message) {
  return out << "{" << message.Id << ", " << message.A << ", " << message.B << "}";
}

TRecordingView::TRecordingView(TDocument& document)
    : TView(TStaticString("Recording"), document, nullptr) {}

int TRecordingView::OnViewMessage(int message, long a, long b) {
  Log.push_back({message, a, b});
  return 1;
}

void TWaveTest::TearDown() {
  for (TWave* wave : Waves)
    wave->Delete();
  Waves.clear();
  CloseReleasedAudioFiles();
  TAudioFilesTest::TearDown();
}

TWave* TWaveTest::OpenWave(char const* name, int channels, long frames,
                           TSampleFunction const& sample, std::uint32_t code, int rate) {
  std::string const path = Path(name);
  EXPECT_TRUE(
      MakeAudioFile(path, kTypeWave, TSamplePattern(code, channels, true, rate), frames, sample));
  TAudioFile* const file =
      FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr);
  EXPECT_NE(file, nullptr);
  if (file == nullptr)
    return nullptr;
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
  Waves.push_back(wave);
  return wave;
}

} // namespace AudioTest
