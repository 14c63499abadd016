/*
 * Gives the audio tests their byte files, raised texts and fixture. The helpers turn hex, paths
 * and exceptions into plain values that a test can compare. The fixture adds a scratch folder to
 * the language setup and redirects audio warnings into a static list, which SetUp empties so that
 * each test starts without old ones.
 */
#include "program/audio/format/tests/AudioTestSupport.h"

#include "foundation/errors/TException.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileWriter.h"
#include "program/shell/LocalizedTexts.h"

#include <cstdlib>
#include <fstream>

namespace AudioTest {

std::vector<std::string> TAudioFilesTest::Warnings;

Bytes Hex(char const* text) {
  Bytes out;
  std::string digits;
  // Anything that is not a hex digit is skipped, and an odd last digit is dropped: "2E 7" gives
  // the one byte 0x2E.
  for (char const* p = text; *p; ++p)
    if (std::isxdigit(static_cast<unsigned char>(*p)))
      digits += *p;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

Bytes ReadBytes(std::string const& name) {
  std::string const s = ProgramTest::ReadWholeFile(name);
  return Bytes(s.begin(), s.end());
}

void WriteBytes(std::string const& name, Bytes const& bytes) {
  // The assertion leaves this function only; the calling test runs on with the failure recorded.
  ASSERT_TRUE(ProgramTest::WriteWholeFile(name, std::string(bytes.begin(), bytes.end())));
}

TFileName Name(std::string const& path) {
  return TFileName(path.c_str());
}

std::string SourceData(char const* relative) {
  // The environment variable takes precedence over the source folder fixed at build time.
  char const* root = std::getenv("CARVOSSA_TEST_DATA");
  std::string base = root != nullptr ? root : CARVOSSA_SOURCE_DIR;
  return "Z:" + base + "/program/audio/format/tests/data/" + relative;
}

TAudioFile* CloseAndReopen(TAudioFileWriter& writer) {
  TAudioFile* file = nullptr;
  TWriterCloseRequest request;
  InitWriterCloseRequest(request);
  request.Reopen = 1;
  // The writer stores the reopened file through this pointer to a local, which is valid for the
  // call to Close.
  request.AudioFileOut = &file;
  EXPECT_TRUE(writer.Close(true, &request));
  EXPECT_NE(nullptr, file);
  return file;
}

std::string PathOf(TAudioFile const& file) {
  TFileName const fileName = file.GetFileName();
  TString<unsigned short> const& name = fileName.GetName();
  // Each 16-bit unit is narrowed to a char, which suits names of plain ASCII characters.
  return std::string(name.c_str(), name.c_str() + name.GetLength());
}

std::string RaisedText(std::function<void()> const& call) {
  try {
    call();
  } catch (TException const& e) {
    return e.HasText() ? e.GetText() : "<silent>";
  } catch (AException const& e) {
    return e.why().IsEmpty() ? "<silent>" : e.why().c_str();
  } catch (...) {
    return "<other>";
  }
  // A call that raises an empty text would look like one that returned, except that the silent
  // cases have their own marker.
  return "";
}

std::string Text(int position) {
  return ProgramText(position);
}

std::string TextWithName(int position, TFileName const& name) {
  return GetMessageWithFileName(ProgramText(position), name).c_str();
}

void TAudioFilesTest::SetUp() {
  TLanguageFilesTest::SetUp();
  Folder = std::make_unique<ProgramTest::TScratchFolder>("AudioFilesTest");
  Warnings.clear();
  PreviousWarning = SetAudioWarning(&TAudioFilesTest::Record);
}

void TAudioFilesTest::TearDown() {
  // Released files are closed while warnings are still recorded and before the scratch folder
  // goes; the base teardown comes last, the reverse of SetUp.
  CloseReleasedAudioFiles();
  SetAudioWarning(PreviousWarning);
  Folder.reset();
  TLanguageFilesTest::TearDown();
}

void TAudioFilesTest::Record(char const* text) {
  Warnings.push_back(text);
}

} // namespace AudioTest
