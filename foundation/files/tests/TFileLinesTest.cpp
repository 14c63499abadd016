/*
 * Checks reading a text file into lines, writing lines back and the checksum of a file. Three
 * helpers read through the narrow array, the narrow list and both wide containers, and all return
 * plain strings, so one table of cases serves every form. The writing tests compare the raw bytes,
 * which shows the line ends and whether old content was replaced, extended or left alone. Each
 * test works in a test folder of its own.
 */
#include "foundation/core/Checksums.h"
#include "foundation/files/TFile.h"

#include "foundation/errors/TException.h"
#include "foundation/files/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The "stale" line is put in first to show that reading empties the array; if it were kept, it
// would lead the result and every comparison would fail.
std::vector<std::string> ReadArray(TFileName const& name, bool trimBlanks, bool skipEmpty) {
  TArray<TString<char>> lines;
  lines.Add(TString<char>("stale"));
  TFile::ReadLines(name, lines, trimBlanks, skipEmpty);
  std::vector<std::string> out;
  for (int i = 0; i < lines.GetNumBusySlots(); ++i)
    out.push_back(lines[i].c_str());
  return out;
}

std::vector<std::string> ReadList(TFileName const& name, bool trimBlanks, bool skipEmpty) {
  TFlexList<LString<char>> lines;
  TFile::ReadLines(name, lines, trimBlanks, skipEmpty);
  std::vector<std::string> out;
  for (LString<char>* e = lines.GetFirst(); e; e = lines.GetNext(e))
    out.push_back(e->GetString().c_str());
  return out;
}

// Reads the file twice, into a list and into an array, and compares them line by line. Only the
// lines of the list are returned, so the count check at the end is what catches extra lines in the
// array.
std::vector<std::string> ReadWide(TFileName const& name, bool trimBlanks, bool skipEmpty) {
  TFlexList<LString<unsigned short>> list;
  TFile::ReadLines(name, list, trimBlanks, skipEmpty);
  TArray<TString<unsigned short>> array;
  TFile::ReadLines(name, array, trimBlanks, skipEmpty);
  std::vector<std::string> out;
  int i = 0;
  for (LString<unsigned short>* e = list.GetFirst(); e; e = list.GetNext(e), ++i) {
    std::string line = TString<char>(e->GetString().c_str()).c_str();
    EXPECT_EQ(line, TString<char>(array[i].c_str()).c_str());
    out.push_back(line);
  }
  EXPECT_EQ(i, array.GetNumBusySlots());
  return out;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(TFileLinesTest, LinesAreCutAtLineFeedsAndTrimmedInEveryForm) {
  struct Case {
    char const* bytes;
    bool trimBlanks;
    bool skipEmpty;
    Lines expected;
  };
  // A line feed ends a line and the carriage return before it is dropped, even when blanks are
  // kept. Text after the last line feed counts only if there is some: "one\ntwo\n" gives two
  // lines, not three. Trimming comes before the test for empty lines, so lines of blanks vanish
  // when both flags are set.
  Case const cases[] = {
      {"ab\r\n\r\nc", false, false, {"ab", "", "c"}},
      {"ab\r\n\r\nc", false, true, {"ab", "c"}},
      {"one\ntwo\n", false, false, {"one", "two"}},
      {" x \t\r\n\n", false, false, {" x \t", ""}},
      {" x \t\r\n\n", true, false, {"x", ""}},
      {"   \t \n  \r\n", true, true, {}},
      {"\n", false, false, {""}},
      {"last without end", false, false, {"last without end"}},
  };
  FileTestFolder folder;
  for (Case const& c : cases) {
    folder.WriteBytes("t.txt", c.bytes);
    TFileName const name = folder.Name("t.txt");
    EXPECT_EQ(ReadArray(name, c.trimBlanks, c.skipEmpty), c.expected) << c.bytes;
    EXPECT_EQ(ReadList(name, c.trimBlanks, c.skipEmpty), c.expected) << c.bytes;
    EXPECT_EQ(ReadWide(name, c.trimBlanks, c.skipEmpty), c.expected) << c.bytes;
  }
}

TEST(TFileLinesTest, AnEmptyFileGivesNoLinesAndAMissingOneRaises) {
  FileTestFolder folder;
  folder.WriteBytes("empty.txt", "");
  TFileName const name = folder.Name("empty.txt");
  // No bytes give no line at all, whereas a single line feed gives one empty line.
  EXPECT_TRUE(ReadArray(name, false, false).empty());
  EXPECT_TRUE(ReadList(name, false, false).empty());
  EXPECT_TRUE(ReadWide(name, false, false).empty());
  EXPECT_EQ(TFile::Computer32bitChecksum(name), ComputeCrc32("", 0));
  // The exception must pass through the reading call; a missing file is not treated as an empty
  // one.
  EXPECT_THROW(ReadArray(folder.Name("missing.txt"), false, false), TException);
  EXPECT_THROW(ReadWide(folder.Name("missing.txt"), false, false), TException);
}

TEST(TFileLinesTest, WriteLinesEndsEveryLineWithCrLf) {
  FileTestFolder folder;
  TFlexList<LString<char>> list;
  // An empty list still writes one line end, so the file is not empty.
  TFile::WriteLines(folder.Name("none.txt"), list, false, false);
  EXPECT_EQ(folder.ReadBytes("none.txt"), "\r\n");

  list.Append(new LString<char>("alpha"));
  list.Append(new LString<char>(""));
  list.Append(new LString<char>("beta"));
  // The old content is 48 bytes long and the new one 15. If the file were not cut, the tail of the
  // old text would remain.
  folder.WriteBytes("list.txt", "a much longer previous content that must go away");
  TFile::WriteLines(folder.Name("list.txt"), list, false, false);
  EXPECT_EQ(folder.ReadBytes("list.txt"), "alpha\r\n\r\nbeta\r\n");

  TArray<TString<unsigned short>> wide;
  wide.Add(TString<unsigned short>("w1"));
  wide.Add(TString<unsigned short>("w2"));
  TFile::WriteLines(folder.Name("wide.txt"), wide, false, false);
  // Wide strings are written with one byte for each of these characters, so the narrow reader
  // below gets the same lines back.
  EXPECT_EQ(folder.ReadBytes("wide.txt"), "w1\r\nw2\r\n");
  EXPECT_EQ(ReadArray(folder.Name("wide.txt"), false, false), (Lines{"w1", "w2"}));
}

TEST(TFileLinesTest, AppendAddsAfterTheExistingBytes) {
  FileTestFolder folder;
  folder.WriteBytes("log.txt", "no line feed");
  TArray<TString<char>> lines;
  lines.Add(TString<char>("next"));
  TFile::WriteLines(folder.Name("log.txt"), lines, true, false);
  // Appending does not complete an unfinished last line: the new text follows directly after the
  // old bytes.
  EXPECT_EQ(folder.ReadBytes("log.txt"), "no line feednext\r\n");
  TFile::WriteLines(folder.Name("new.txt"), lines, true, false);
  // Appending to a file that does not exist creates it.
  EXPECT_EQ(folder.ReadBytes("new.txt"), "next\r\n");
}

TEST(TFileLinesTest, OnlyIfChangedLeavesAFileOfTheSameLinesUntouched) {
  FileTestFolder folder;
  TFileName const name = folder.Name("same.txt");
  TArray<TString<char>> lines;
  lines.Add(TString<char>("a"));
  lines.Add(TString<char>("b"));
  TFile::WriteLines(name, lines, false, false);
  // The high half counts steps of 2^32 * 100 ns, about 429 seconds, so this time lies in 2009. Any
  // rewrite during the test would give a clearly later one.
  FILETIME old = {1000, 30000000};
  ASSERT_TRUE(TFile::SetDateTime(name, &old, &old, &old));

  TFile::WriteLines(name, lines, false, true);
  FILETIME written = {};
  ASSERT_TRUE(TFile::GetDateTime(name, nullptr, nullptr, &written));
  // The content alone would look the same after a rewrite, so the unchanged write time is the
  // proof that the file was left alone.
  EXPECT_EQ(CompareFileTime(&written, &old), 0);

  lines.Add(TString<char>("c"));
  // A third line makes the contents differ, so the same flag now lets the whole file be written
  // again.
  TFile::WriteLines(name, lines, false, true);
  EXPECT_EQ(folder.ReadBytes("same.txt"), "a\r\nb\r\nc\r\n");
}

TEST(TFileLinesTest, TheChecksumIsTheCrcOfTheWholeFile) {
  FileTestFolder folder;
  folder.WriteBytes("c.bin", "123456789");
  // This is the well-known check value of CRC-32 for the digits 1 to 9.
  EXPECT_EQ(TFile::Computer32bitChecksum(folder.Name("c.bin")), 0xCBF43926ul);
}
