// Audio files of known samples for the tests: made through the layer's own
// header writers, the samples chosen by a function of frame and channel.
#ifndef PROGRAM_AUDIO_FILES_TESTS_AUDIOFIXTURES_H
#define PROGRAM_AUDIO_FILES_TESTS_AUDIOFIXTURES_H

#include "program/audio/document/SampleFormat.h"

#include <cstdint>
#include <functional>
#include <string>

namespace AudioTest {

// A sample at 24-bit scale for a frame and channel.
using TSampleFunction = std::function<std::int32_t(long frame, int channel)>;

// Creates, fills and finishes the file; false (with a test failure) when it
// could not.
bool MakeAudioFile(std::string const& path, int type, TSamplePattern const& pattern, long frames,
                   TSampleFunction const& source, bool pad = false);

} // namespace AudioTest

#endif
