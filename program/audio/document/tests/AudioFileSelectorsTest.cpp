// The audio file-name questions with the system's file selector answered as
// a person would (SelectorAnswer.h).
#include "program/audio/document/AudioFileSelectors.h"

#include "foundation/files/TFileNameFilter.h"
#include "framework/base/UvelleMessageBox.h"
#include "program/audio/document/tests/SelectorAnswer.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// GetTempPathA ends the folder with a backslash, so the title can follow it directly.
std::string TempPath(char const* title) {
  char folder[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + title;
}

// Reads in binary so that "\r\n" is compared byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string Contents(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The name's file part, for messages and comparisons.
std::string TitleOf(TFileName const& name) {
  std::wstring const wide(
      reinterpret_cast<wchar_t const*>(static_cast<unsigned short const*>(name)));
  // Each wide character is cut to one byte, which is enough for the plain ASCII titles used here.
  std::string narrow(wide.begin(), wide.end());
  std::size_t const slash = narrow.find_last_of("\\/");
  return slash == std::string::npos ? narrow : narrow.substr(slash + 1);
}

// The texts of the message boxes shown during a test, oldest first; SetUp empties it.
std::vector<std::string> g_boxes;
// Answers IDOK at once, so a call that shows a message goes on without a person at the screen.
int RecordBox(HWND, char const* text, char const*, unsigned) {
  g_boxes.push_back(text);
  return IDOK;
}

class AudioFileSelectors : public ProgramTest::TLanguageFilesTest {
protected:
  // Leftovers of an interrupted run are deleted as well: one test checks that h75-other.txt was
  // never created, and an old copy would fail it.
  void SetUp() override {
    ProgramTest::TLanguageFilesTest::SetUp();
    g_boxes.clear();
    Previous = SetUvelleMessageBoxFunction(&RecordBox);
    for (char const* title : {"h75-given.txt", "h75-other.txt", "h75-sound.wav"}) {
      ::DeleteFileA(TempPath(title).c_str());
    }
  }
  // The message box function goes back first and the base class is torn down last, the reverse of
  // SetUp.
  void TearDown() override {
    SetUvelleMessageBoxFunction(Previous);
    for (char const* title : {"h75-given.txt", "h75-other.txt", "h75-sound.wav"}) {
      ::DeleteFileA(TempPath(title).c_str());
    }
    ProgramTest::TLanguageFilesTest::TearDown();
  }
  TUvelleMessageBoxFunction Previous = nullptr;
};

TEST_F(AudioFileSelectors, SelectAudioFileNameTakesTheChosenNameOrKeepsTheGiven) {
  std::ofstream(TempPath("h75-sound.wav"), std::ios::binary) << "RIFF";
  TFileName name(TempPath("h75-given.txt").c_str());
  // The answer must be arranged before the call, since the selector opens and closes inside it.
  AudioTest::AnswerFileSelector(TempPath("h75-sound.wav"));
  TFileName const chosen = SelectAudioFileName(nullptr, name, true);
  ASSERT_TRUE(ProgramTest::Answered());
  // The name is both input and output: the choice arrives in the argument and in the returned
  // value alike.
  EXPECT_EQ("h75-sound.wav", TitleOf(name));
  EXPECT_EQ("h75-sound.wav", TitleOf(chosen));

  TFileName kept(TempPath("h75-given.txt").c_str());
  AudioTest::AnswerFileSelector("");
  SelectAudioFileName(nullptr, kept, false);
  ASSERT_TRUE(ProgramTest::Answered());
  EXPECT_EQ("h75-given.txt", TitleOf(kept));
}

TEST_F(AudioFileSelectors, SaveTextAsFileWithKeepNameRefusesAnotherName) {
  TFileName name(TempPath("h75-given.txt").c_str());
  AudioTest::AnswerFileSelector(TempPath("h75-other.txt"));
  // Choosing another file is not a failure here: the call returns true, shows one message with the
  // required name and writes the text under that name.
  EXPECT_TRUE(SaveTextAsFile(nullptr, name, "listing\r\n", true));
  ASSERT_TRUE(ProgramTest::Answered());
  ASSERT_EQ(1u, g_boxes.size()) << "the stop message";
  EXPECT_NE(std::string::npos, g_boxes[0].find("h75-given.txt"));
  EXPECT_EQ("listing\r\n", Contents(TempPath("h75-given.txt")));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(TempPath("h75-other.txt").c_str()));

  // Without the flag the chosen name is taken; a cancel writes nothing.
  AudioTest::AnswerFileSelector(TempPath("h75-other.txt"));
  EXPECT_TRUE(SaveTextAsFile(nullptr, name, "second", false));
  EXPECT_EQ("second", Contents(TempPath("h75-other.txt")));
  // The name was replaced by the choice, so the cancelled call below starts from h75-other.txt and
  // must leave its "second" in place.
  EXPECT_EQ("h75-other.txt", TitleOf(name));
  AudioTest::AnswerFileSelector("");
  EXPECT_FALSE(SaveTextAsFile(nullptr, name, "third", false));
  EXPECT_EQ("second", Contents(TempPath("h75-other.txt")));
  // Still the one message from the first call: without the flag, neither a new name nor a cancel
  // shows a box.
  EXPECT_EQ(1u, g_boxes.size());
}

TEST(AudioFilterList, ClearingDestroysEveryFilterAndFreesOnlyWhenAsked) {
  TFileNameFilterSet list("Wave|*.wav|AIFF|*.aif;*.aiff", nullptr, "All files");
  ASSERT_GE(list.GetNumBusySlots(), 2);
  ClearFilterList(list, false);
  EXPECT_EQ(0, list.GetNumBusySlots());
  EXPECT_TRUE(list.HasAllocatedMemory()) << "kept for the next filters";
  list.AddSmart("Text|*.txt");
  // Exactly one filter shows that the earlier ones are gone and that the kept memory takes new
  // entries.
  EXPECT_EQ(1, list.GetNumBusySlots());
  ClearFilterList(list, true);
  EXPECT_EQ(0, list.GetNumBusySlots());
  EXPECT_FALSE(list.HasAllocatedMemory());
  ClearFilterList(list, true);
  EXPECT_EQ(0, list.GetNumBusySlots()) << "an empty list clears again";
}

} // namespace
