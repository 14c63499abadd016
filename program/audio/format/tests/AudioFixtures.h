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

} // namespace AudioTest

#endif
