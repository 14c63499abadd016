/*
 * Replaces the text viewer with a recorder, so that ViewTextFile can be checked without opening a
 * window. The fixture installs the recorder and puts the previous viewer back. The recorder notes
 * the file name, the wait flag and the number of calls, and the tests then read the written file
 * from disk.
 */
#include "framework/dialogs/TextViewer.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

struct TShown {
  std::string file;
  bool wait = false;
  int count = 0;
};
// Global because the viewer is a plain function pointer with no room for context; SetUp clears it
// before each test.
TShown Shown;

void RecordingViewer(TFileName const& file, bool wait) {
  Shown.file = TString<unsigned short>(file.GetName()).to_astr().c_str();
  Shown.wait = wait;
  ++Shown.count;
}

std::string ContentsOf(std::string const& path) {
  // Binary mode keeps the carriage returns, which the tests compare.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TArray<TString<char>> Lines(std::initializer_list<char const*> texts) {
  TArray<TString<char>> lines;
  for (char const* text : texts)
    lines.Add(TString<char>(text));
  return lines;
}

class TextViewerTest : public ::testing::Test {
protected:
  void SetUp() override {
    Shown = TShown();
    Previous = SetTextViewer(&RecordingViewer);
  }
  void TearDown() override {
    SetTextViewer(Previous);
    DeleteFileA(Shown.file.c_str());
  }
  TTextViewer Previous = nullptr;
};

TEST_F(TextViewerTest, TheViewerGetsAFileNamedAfterTheTitleInTheTemporaryFolder) {
  ViewTextFile(Lines({"Artist\tAnn", "", "Title\t'Songs'"}), "TextVariables", true);
  ASSERT_EQ(Shown.count, 1);
  EXPECT_TRUE(Shown.wait);
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string folder(temp);
  // GetTempPathA ends its answer with a backslash; it is removed so that joining the name below
  // does not double it.
  if (!folder.empty() && folder.back() == '\\')
    folder.pop_back();
  EXPECT_EQ(Shown.file, folder + "\\TextVariables.txt");
  EXPECT_EQ(ContentsOf(Shown.file), "Artist\tAnn\r\n\r\nTitle\t'Songs'\r\n");
}

TEST_F(TextViewerTest, ALaterReportOfTheSameTitleReplacesTheWholeFile) {
  ViewTextFile(Lines({"a long first line", "second"}), "Report", false);
  // Shorter than the first report, so any leftover of the old contents would show.
  ViewTextFile(Lines({"b"}), "Report", false);
  EXPECT_EQ(Shown.count, 2);
  EXPECT_FALSE(Shown.wait);
  EXPECT_EQ(ContentsOf(Shown.file), "b\r\n");
}

} // namespace
