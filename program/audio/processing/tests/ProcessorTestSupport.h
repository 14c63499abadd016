// What the processor tests share: the registry up and the writer's results
// applied on this thread, waves of known samples read back exactly, and a
// main frame on an application thread of its own for the dialogs (this
// thread serves what that one hands to it: the writer's results and boxes).
#ifndef PROGRAM_AUDIO_PROCESSING_TESTS_PROCESSORTESTSUPPORT_H
#define PROGRAM_AUDIO_PROCESSING_TESTS_PROCESSORTESTSUPPORT_H

#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/TAudioFileWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TFrameWindow;

namespace AudioTest {

// The main frame of a dialog test and the language's libraries of its thread.
struct TProcessorShell;

class TProcessorTest : public TWaveTest {
protected:
  void SetUp() override;
  void TearDown() override;
  // body(frame) on an application thread with its main frame.
  void OnMainWindow(std::function<void(TFrameWindow&)> const& body);
  TWave* Open(char const* name, std::uint32_t code, long frames = 5000, int channels = 2);

  TWriterResultHandler PreviousHandler = nullptr;
};

// Records the message boxes instead of showing them (answers OK).
struct TBoxRecorder {
  TBoxRecorder();
  ~TBoxRecorder();
  static std::vector<std::string>& Texts();
};

} // namespace AudioTest

#endif
