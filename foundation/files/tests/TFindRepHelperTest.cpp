/*
 * Checks replacing text by a list of rules, first in memory and then in files, and two line
 * filters: one removes matching lines, the other selects them by tag. Rules exist for char and for
 * unsigned short text, and both kinds are tried. The file functions take a source and a target
 * name, and giving the same name twice rewrites the file in place. Results are compared byte by
 * byte, as line ends and trailing spaces are part of what is checked.
 */
#include "foundation/files/TFindRepHelper.h"
#include "foundation/files/TFileName.h"
#include "foundation/files/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

typedef TFindRepHelper<char> Rules;
typedef TFindRepHelper<unsigned short> WRules;

TEST(FindReplace, RulesApplyInOrderToTheGivenLength) {
  Rules rules;
  // Without FR_CaseSensitive this also matches "Cat", while FR_WholeWord spares "catalog".
  rules.Add("cat", "dog", Rules::FR_WholeWord);
  rules.Add("d[a-z]g", "pet", Rules::FR_Pattern | Rules::FR_CaseSensitive);
  rules.Add("X", "y", Rules::FR_CaseSensitive);
  TString<char> result;
  // The length 20 ends the text just behind the bar, so "tail" is ignored. Each rule works on the
  // result of the one before: Cat becomes dog (1), then dog and dig become pet (2), then X becomes
  // y (1), 4 in all.
  EXPECT_EQ(FindReplace("Cat catalog x X dig|tail", 20, result, rules), 4);
  EXPECT_EQ(std::string(result.c_str()), "pet catalog x y pet|");

  WRules wide;
  // The TString temporaries end with this statement, so the rules must hold their own copies of
  // the texts.
  wide.Add(TString<unsigned short>("a").c_str(), TString<unsigned short>("bb").c_str(), 0);
  WRules copy(wide);
  TString<unsigned short> wresult;
  TString<unsigned short> text("AaA");
  EXPECT_EQ(FindReplace(text.c_str(), 3, wresult, copy), 3);
  EXPECT_EQ(std::string(wresult.to_astr().c_str()), "bbbbbb");
}

TEST(FindReplaceInFile, NoMatchOverItselfWritesNothing) {
  FileTestFolder folder;
  folder.WriteBytes("a.txt", "one two\r\n");
  TFileName const name = folder.Name("a.txt");
  FILETIME old = {0x12345678u, 0x01C00000u};
  // The right to write attributes is enough for SetFileTime. Nothing is shared, so the handle must
  // be closed before the file is opened again below.
  HANDLE h = CreateFileA(folder.Path("a.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  SetFileTime(h, nullptr, nullptr, &old);
  CloseHandle(h);

  Rules rules;
  rules.Add("three", "3", 0);
  EXPECT_EQ(FindReplaceInFile(name, name, TString<unsigned short>("bak").c_str(), rules, false), 0);
  EXPECT_EQ(folder.ReadBytes("a.txt"), "one two\r\n");
  // Only a.txt is there: without a match no backup is made either.
  EXPECT_EQ(folder.Count(), 1);
  WIN32_FILE_ATTRIBUTE_DATA data;
  GetFileAttributesExA(folder.Path("a.txt").c_str(), GetFileExInfoStandard, &data);
  // The last argument was false, so dates were not to be restored; an unchanged time means the
  // file was not written.
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, old.dwLowDateTime);
  EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, old.dwHighDateTime);

  // To another file the text is written even without a replacement.
  EXPECT_EQ(FindReplaceInFile(name, folder.Name("b.txt"), nullptr, rules, false), 0);
  EXPECT_EQ(folder.ReadBytes("b.txt"), "one two\r\n");
}

TEST(FindReplaceInFile, ReplacesOverItselfWithBackupAndDates) {
  FileTestFolder folder;
  folder.WriteBytes("a.txt", "one two one");
  TFileName const name = folder.Name("a.txt");
  FILETIME old = {0x12345678u, 0x01C00000u};
  HANDLE h = CreateFileA(folder.Path("a.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  SetFileTime(h, nullptr, nullptr, &old);
  CloseHandle(h);

  WRules rules;
  rules.Add(TString<unsigned short>("one").c_str(), TString<unsigned short>("1").c_str(), 0);
  // The backup name comes from swapping the extension for "bak". The final true puts the old date
  // back after the rewrite.
  EXPECT_EQ(FindReplaceInFile(name, name, TString<unsigned short>("bak").c_str(), rules, true), 2);
  EXPECT_EQ(folder.ReadBytes("a.txt"), "1 two 1");
  EXPECT_EQ(folder.ReadBytes("a.bak"), "one two one");
  WIN32_FILE_ATTRIBUTE_DATA data;
  GetFileAttributesExA(folder.Path("a.txt").c_str(), GetFileExInfoStandard, &data);
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, old.dwLowDateTime);
}

} // namespace

namespace {

TEST(RemoveLinesInFile, RemovesMatchingLinesAndKeepsTheRest) {
  FileTestFolder folder;
  folder.WriteBytes("a.txt", "keep 1\r\ndrop x\r\n\r\nDROP y\nkeep 2");
  TFileName const name = folder.Name("a.txt");
  // Case is ignored, so "DROP y" goes too. The lines kept are written with CR LF, even the last
  // one, which had no end before.
  EXPECT_EQ(RemoveLinesInFile(name, name, "drop", false, false), 2);
  EXPECT_EQ(folder.ReadBytes("a.txt"), "keep 1\r\n\r\nkeep 2\r\n");
  // Nothing matches: the file is left as it is.
  folder.WriteBytes("b.txt", "x\ny");
  // The first true makes the text a pattern, as [a-z] below shows. A lone bracket removes nothing
  // here.
  EXPECT_EQ(RemoveLinesInFile(folder.Name("b.txt"), folder.Name("b.txt"), "(", true, false), 0);
  EXPECT_EQ(folder.ReadBytes("b.txt"), "x\ny");
  // Every line matches.
  EXPECT_EQ(RemoveLinesInFile(folder.Name("b.txt"), folder.Name("b.txt"),
                              TString<unsigned short>("[a-z]").c_str(), true, false),
            2);
  // With every line gone, a single line end remains and not an empty file.
  EXPECT_EQ(folder.ReadBytes("b.txt"), "\r\n");
}

TEST(FilterByTags, KeepsLinesMarkedWithTheTag) {
  FileTestFolder folder;
  folder.WriteBytes("in.txt", "plain\r\n  both $( A | B ) \r\nonly a $(A)\r\n$(B)last\r\n");
  // Lines without a tag are kept, and those with one only if B is among the names between the
  // bars. The tag itself is cut out, and the final true trims the spaces around the rest.
  EXPECT_NO_THROW(FilterByTags(folder.Name("in.txt"), folder.Name("b.txt"),
                               TString<unsigned short>("B").c_str(), true));
  EXPECT_EQ(folder.ReadBytes("b.txt"), "plain\r\nboth\r\nlast\r\n");
  // The star accepts every tag. Without trimming, "both" keeps the space before its tag and the
  // one after it.
  FilterByTags(folder.Name("in.txt"), folder.Name("all.txt"), TString<unsigned short>("*").c_str(),
               false);
  EXPECT_EQ(folder.ReadBytes("all.txt"), "plain\r\n  both  \r\nonly a \r\nlast\r\n");
}

} // namespace
