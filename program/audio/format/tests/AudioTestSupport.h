// What the audio tests share: the program's texts bound (the readers raise
// them), a scratch folder, files as bytes, the warnings recorded instead of
// shown, and the check that a call raises the text of a given position.
#ifndef PROGRAM_AUDIO_FORMAT_TESTS_AUDIOTESTSUPPORT_H
#define PROGRAM_AUDIO_FORMAT_TESTS_AUDIOTESTSUPPORT_H

#include "foundation/files/TFileName.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TAudioFile;
class TAudioFileWriter;

namespace AudioTest {

using Bytes = std::vector<std::uint8_t>;

// Hex text ("2E 73 6E 64 ...", blanks ignored) as bytes.
Bytes Hex(char const* text);
Bytes ReadBytes(std::string const& name);
void WriteBytes(std::string const& name, Bytes const& bytes);
TFileName Name(std::string const& path);
std::string SourceData(char const* relative);

// The text a call raised: "" when it returned, "<silent>" for an exception
// without text, "<other>" for anything but the system's exceptions.
std::string RaisedText(std::function<void()> const& call);
// The program's text at the position as the readers raise it.
std::string Text(int position);
std::string TextWithName(int position, TFileName const& name);

// Closes the writer with success, asking for the finished file reopened as a
// registered audio file: that file, or null (with a test failure).
TAudioFile* CloseAndReopen(TAudioFileWriter& writer);
// The path of an audio file as the tests' byte readers take it.
std::string PathOf(TAudioFile const& file);

class TAudioFilesTest : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(char const* name) const { return Folder->Path() + "\\" + name; }

  std::unique_ptr<ProgramTest::TScratchFolder> Folder;
  static std::vector<std::string> Warnings;

private:
  static void Record(char const* text);
  void (*PreviousWarning)(char const*) = nullptr;
};

} // namespace AudioTest

#endif
