/*
 * Checks how a line of text with a folder, wildcards and options in angle brackets becomes a
 * search pattern, and how such a pattern is written back as text. The parsed parts are read
 * through the getters and compared as plain string lists. One test needs a real file and folder on
 * disk, because the parser treats an existing file differently from a folder. The last test covers
 * several patterns in one text, separated by bars.
 */
#include "foundation/files/TFileSearchPattern.h"
#include "foundation/files/tests/FileNameTestText.h"
#include "foundation/files/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the list in order into a standard vector, so that EXPECT_EQ can compare whole lists and
// print them when they differ.
std::vector<std::string> List(TArray<WString> const& list) {
  std::vector<std::string> out;
  for (WString const& s : list) {
    out.push_back(A(s));
  }
  return out;
}

typedef std::vector<std::string> Strings;

TEST(TFileSearchPattern, WildcardTitleRoundTripsThroughTheText) {
  // The text names no folder, so the second argument supplies it.
  TFileSearchPattern parsed(W("*.txt").c_str(), W("D:\\work").c_str());
  EXPECT_EQ(A(parsed.GetName()), "D:\\work");
  EXPECT_EQ(List(parsed.GetIncludes()), Strings{"*.txt"});
  EXPECT_TRUE(parsed.GetExcludes().GetNumBusySlots() == 0);
  EXPECT_FALSE(parsed.IsRecursive());
  EXPECT_FALSE(parsed.IsSingleFile());
  EXPECT_TRUE(parsed.GetDate().IsNull());

  WString text =
      BuildFileSearchPatternAsString(parsed, false, W("*.txt").c_str(), nullptr, TTime(0L));
  EXPECT_EQ(A(text), "\"D:\\work\" *.txt");
  // Without a default folder this time, so "D:\work" can only come from the rebuilt text.
  TFileSearchPattern again(text.c_str(), nullptr);
  EXPECT_EQ(A(again.GetName()), "D:\\work");
  EXPECT_EQ(List(again.GetIncludes()), Strings{"*.txt"});
}

TEST(TFileSearchPattern, OptionsQuotedFolderIncludesAndExcludes) {
  // Blanks and tabs separate the parts, and quotes hold a name with blanks together. After "<->"
  // the wildcards count as excludes. A folder without wildcards gets "*.*", but with options
  // alone, or no text at all, both the name and the includes stay empty despite the default
  // folder.
  struct Case {
    char const* text;
    char const* name;
    bool recurse;
    Strings includes;
    Strings excludes;
  } const cases[] = {
      {"<!> \"D:\\my work\" *.wav\t\"a b.*\" <-> *.tmp x?",
       "D:\\my work",
       true,
       {"*.wav", "a b.*"},
       {"*.tmp", "x?"}},
      {"D:\\w", "D:\\w", false, {"*.*"}, {}},
      {"D:\\w <->", "D:\\w", false, {"*.*"}, {}},
      {"sub\\*.a *.b", "D:\\base\\sub", false, {"*.a", "*.b"}, {}},
      {"<date=1/2/2000> <!>", "", true, {}, {}},
      {"", "", false, {}, {}},
  };
  for (Case const& c : cases) {
    TFileSearchPattern p(W(c.text).c_str(), W("D:\\base").c_str());
    EXPECT_EQ(A(p.GetName()), c.name) << c.text;
    EXPECT_EQ(p.IsRecursive(), c.recurse) << c.text;
    EXPECT_EQ(List(p.GetIncludes()), c.includes) << c.text;
    EXPECT_EQ(List(p.GetExcludes()), c.excludes) << c.text;
  }
}

TEST(TFileSearchPattern, DateTokenNeedsExactlyThreeNumbers) {
  TFileSearchPattern dated(W("<date=31/12/1999> D:\\w").c_str(), nullptr);
  // The token is written day first, while the TTime constructor takes the year first.
  FILETIME expected = TFileTime(TTime(1999, 12, 31, 0, 0, 0, -1)).ToFileTime();
  FILETIME got = dated.GetDate().ToFileTime();
  EXPECT_EQ(got.dwLowDateTime, expected.dwLowDateTime);
  EXPECT_EQ(got.dwHighDateTime, expected.dwHighDateTime);
  EXPECT_FALSE(dated.GetDate().IsNull());
  EXPECT_EQ(A(dated.GetName()), "D:\\w");

  // Two or four numbers give no date, yet the token is still consumed and the folder after it is
  // read as usual.
  for (char const* text : {"<date=12/1999> D:\\w", "<date=1/1/12/1999> D:\\w"}) {
    TFileSearchPattern p(W(text).c_str(), nullptr);
    EXPECT_TRUE(p.GetDate().IsNull()) << text;
    EXPECT_EQ(A(p.GetName()), "D:\\w") << text;
  }

  TTime const date(2001, 3, 4, 12, 0, 0, -1);
  // The date comes out day first without leading zeros, so 4 March 2001 becomes "4/3/2001", and
  // its time of day is dropped.
  WString text = BuildFileSearchPatternAsString(TFileName("D:\\w"), true, W("*.a").c_str(),
                                                W("*.b").c_str(), date);
  EXPECT_EQ(A(text), "<date=4/3/2001> <!> \"D:\\w\" *.a <-> *.b");
}

TEST(TFileSearchPattern, ExistingFileIsASingleFilePattern) {
  FileTestFolder folder;
  folder.WriteBytes("one.txt", "x");
  // Once the quoted name turns out to be an existing file, the wildcards after it are dropped and
  // both lists stay empty.
  WString text = W("\"") + W(folder.Path("one.txt").c_str()) + W("\" *.wav <-> *.b");
  TFileSearchPattern p(text.c_str(), nullptr);
  EXPECT_TRUE(p.IsSingleFile());
  EXPECT_EQ(A(p.GetName()), folder.Path("one.txt"));
  EXPECT_EQ(p.GetIncludes().GetNumBusySlots(), 0);
  EXPECT_EQ(p.GetExcludes().GetNumBusySlots(), 0);

  // A folder is not a single file.
  TFileSearchPattern f(W(folder.Path().c_str()).c_str(), nullptr);
  EXPECT_FALSE(f.IsSingleFile());
  EXPECT_EQ(List(f.GetIncludes()), Strings{"*.*"});
}

TEST(TFileSearchPattern, CopiesAndSubfolderCopies) {
  TFileSearchPattern p(W("<!> D:\\w *.a <-> *.b").c_str(), nullptr);
  p.SetArchiveOnly(true);
  p.SetValue(7);
  // Takes the options and both lists from p and replaces just the folder.
  TFileSearchPattern sub(p, TFileName("D:\\w\\s"));
  EXPECT_EQ(A(sub.GetName()), "D:\\w\\s");
  EXPECT_TRUE(sub.IsRecursive());
  EXPECT_TRUE(sub.IsArchiveOnly());
  EXPECT_EQ(List(sub.GetIncludes()), Strings{"*.a"});
  EXPECT_EQ(List(sub.GetExcludes()), Strings{"*.b"});
  TFileSearchPattern assigned;
  assigned = p;
  EXPECT_EQ(A(assigned.GetName()), "D:\\w");
  EXPECT_EQ(assigned.GetValue(), 7);
  EXPECT_TRUE(assigned.IsArchiveOnly());
  // Nothing here has set this flag, so it is on by default.
  EXPECT_TRUE(assigned.IsIncludeTagFile());
}

TEST(TMultiFileSearchPattern, SplitsAtBarsAndSkipsEmptyPieces) {
  // The bars cut this into four pieces, of which the second is empty and the last is blank, so two
  // patterns remain.
  TMultiFileSearchPattern m(W(" D:\\a *.x || <!> D:\\b | ").c_str(), nullptr);
  ASSERT_EQ(m.GetNumBusySlots(), 2);
  EXPECT_EQ(A(m[0].GetName()), "D:\\a");
  EXPECT_EQ(List(m[0].GetIncludes()), Strings{"*.x"});
  EXPECT_TRUE(m[1].IsRecursive());
  // Reaches each pattern already stored, and the copy made afterwards has to carry the setting
  // along.
  m.ForceIncludeTagFile(false);
  TMultiFileSearchPattern copy(m);
  EXPECT_FALSE(copy[0].IsIncludeTagFile());
  EXPECT_FALSE(copy[1].IsIncludeTagFile());
}

} // namespace
