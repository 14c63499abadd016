// Audio documents over audio files made for the test, deleted at its end.
#ifndef PROGRAM_AUDIO_DOCUMENT_TESTS_WAVEDOCUMENTFIXTURE_H
#define PROGRAM_AUDIO_DOCUMENT_TESTS_WAVEDOCUMENTFIXTURE_H

#include "foundation/files/TFileName.h"
#include "program/audio/format/tests/AudioFixtures.h"

#include <vector>

class TAudioFile;
class TWave;

namespace AudioTest {

// Audio documents over files made for the test; every document opened here
// goes at the test's end, with the write-fault seam and the save question
// back to their defaults.
class TWaveDocumentsTest : public TAudioFilesTest {
protected:
  void TearDown() override;
  // A WAV file of the samples in the scratch folder, opened as a
  // registered audio file.
  TAudioFile* OpenFile(char const* name, TSamplePattern const& pattern, long frames,
                       TSampleFunction const& source);
  // A new document over the file (with the document name, may be empty).
  TWave* OpenDocument(TAudioFile* file, TFileName const& documentName = TFileName());
  // A document over a new WAV file of the samples.
  TWave* MakeDocument(char const* name, TSamplePattern const& pattern, long frames,
                      TSampleFunction const& source);
  void DeleteDocuments();
  // Every frame of the document's channels at 16-bit scale, truncated or
  // rounded.
  static std::vector<std::vector<int>> Samples(TWave& wave, bool rounded);

  std::vector<TWave*> Waves;
};

} // namespace AudioTest

#endif
