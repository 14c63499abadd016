/*
 * Builds wave documents over generated WAV files and turns their content back into integers that
 * tests can compare. A file is written into the scratch folder, opened as a registered audio file
 * and wrapped in a document, which is remembered in a list. Teardown deletes the documents on that
 * list, so a test must not delete one of them itself.
 */
#include "program/audio/document/tests/WaveDocumentFixture.h"

#include "foundation/files/TFile.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/saving/WaveSaving.h"

#include <gtest/gtest.h>

#include <cmath>

namespace AudioTest {

void TWaveDocumentsTest::TearDown() {
  // Documents go first, while the files they refer to and the base fixture are still there; the
  // base teardown comes last.
  DeleteDocuments();
  TFile::SetWriteFault(nullptr);
  SetSaveQuestion(nullptr);
  TAudioFilesTest::TearDown();
}

TAudioFile* TWaveDocumentsTest::OpenFile(char const* name, TSamplePattern const& pattern,
                                         long frames, TSampleFunction const& source) {
  std::string const path = Path(name);
  EXPECT_TRUE(MakeAudioFile(path, kTypeWave, pattern, frames, source));
  return FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr);
}

TWave* TWaveDocumentsTest::OpenDocument(TAudioFile* file, TFileName const& documentName) {
  // A file that failed to open is passed on as null, so MakeDocument can chain the two calls.
  if (file == nullptr)
    return nullptr;
  TWave* const wave = OpenWaveDocument(file, documentName, true, nullptr);
  if (wave != nullptr)
    Waves.push_back(wave);
  return wave;
}

TWave* TWaveDocumentsTest::MakeDocument(char const* name, TSamplePattern const& pattern,
                                        long frames, TSampleFunction const& source) {
  return OpenDocument(OpenFile(name, pattern, frames, source));
}

void TWaveDocumentsTest::DeleteDocuments() {
  for (TWave* wave : Waves)
    wave->Delete();
  Waves.clear();
}

std::vector<std::vector<int>> TWaveDocumentsTest::Samples(TWave& wave, bool rounded) {
  TSampleCollector collector(wave, 3, kSfFloat32LE);
  int const channels = collector.GetChannelCount();
  collector.AddRange(0, wave.GetLength());
  std::vector<std::vector<int>> out(static_cast<std::size_t>(channels));
  // Two blocks of 1000 frames allow for at most two channels, and the loop reads on until nothing
  // is left.
  std::vector<float> a(1000), b(1000);
  float* blocks[] = {a.data(), b.data()};
  for (long got; (got = collector.ReadOrThrow(blocks, 1000)) > 0;)
    for (int c = 0; c < channels; ++c)
      for (long i = 0; i < got; ++i) {
        // Scaled 1.6 becomes 2 when rounded and 1 when truncated; -1.6 becomes -2 and -1, as the
        // cast cuts toward zero.
        float const scaled = blocks[c][i] * 32768.0f;
        out[std::size_t(c)].push_back(rounded ? static_cast<int>(std::lround(scaled))
                                              : static_cast<int>(scaled));
      }
  return out;
}

} // namespace AudioTest
