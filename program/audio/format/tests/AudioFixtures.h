// Audio files of known samples for the tests: made through the layer's own
// header writers, the samples chosen by a function of frame and channel.
#ifndef PROGRAM_AUDIO_FORMAT_TESTS_AUDIOFIXTURES_H
#define PROGRAM_AUDIO_FORMAT_TESTS_AUDIOFIXTURES_H

#include "program/audio/format/SampleFormat.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class StatusBar;
class TAudioFile;
class TWave;

class TDoubleList;
struct TInstrumentInfo;

namespace AudioTest {

// A sample at 24-bit scale for a frame and channel.
using TSampleFunction = std::function<std::int32_t(long frame, int channel)>;

// Creates (with the kept chunks and instrument loops, when given), fills and
// finishes the file; false (with a test failure) when it
// could not.
bool MakeAudioFile(std::string const& path, int type, TSamplePattern const& pattern, long frames,
                   TSampleFunction const& source, bool pad = false, TDoubleList* chunks = nullptr,
                   TInstrumentInfo* instrument = nullptr);

// The titles of the progress displays opened while it lives, in order, as
// a status bar without window records them (its clock stands still, so that
// none is ever shown).
class TProgressTitles {
public:
  TProgressTitles();
  ~TProgressTitles();
  TProgressTitles(TProgressTitles const&) = delete;
  TProgressTitles& operator=(TProgressTitles const&) = delete;
  std::vector<std::string> Titles;

private:
  static unsigned long Clock();
  static TProgressTitles* Current;
  std::unique_ptr<StatusBar> Bar;
};
// A title as the bar keeps it.
std::string ProgressTitle(int position);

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
