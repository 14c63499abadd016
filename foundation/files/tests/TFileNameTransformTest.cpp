/*
 * Runs TFileName's path rewriting over tables of input and expected text: completing partial
 * names, collapsing dot elements, converting between relative and absolute names, finding common
 * folders, shortening for display and encoding volume names. The helpers A and W turn wide text to
 * narrow and back, so the tables can be written as plain literals. Expected values that depend on
 * the process are built from its live current folder, drive and application path.
 * ShortAndLongForms is the exception to the text-only style: it creates a real folder and file,
 * because short names come from the file system.
 */
#include "foundation/files/TFileName.h"
#include "foundation/files/tests/FileNameTestText.h"
#include "foundation/text/TStringPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <windows.h>

namespace {

std::string Current() {
  return A(TFileName::GetCurrentPath());
}

TEST(TFileNameTransform, ImposeFullFileName) {
  // These are read at run time so that the test passes from whatever folder and drive it is
  // started in.
  std::string const current = Current();
  std::string const drive = A(TFileName::GetCurrentDrive());
  std::string const application = A(TFileName::GetApplicationPath());
  // A name with its own drive ignores def. One that starts with a backslash takes just the drive,
  // so "\x" with "E:\base" gives "E:\x". An empty name becomes the chosen folder itself.
  struct Case {
    char const* name;
    EDefPath def;
    char const* given;
    std::string expected;
  } const cases[] = {
      {"title.txt", DP_CurrentPath, nullptr, current + "\\title.txt"},
      {"\\dir\\x", DP_CurrentPath, nullptr, drive + ":\\dir\\x"},
      {"C:\\a\\.\\b\\..\\c", DP_CurrentPath, nullptr, "C:\\a\\c"},
      {"\"C:\\q\\x\"", DP_CurrentPath, nullptr, "C:\\q\\x"},
      {"sub\\..\\x", DP_GivenPath, "D:\\base\\", "D:\\base\\x"},
      {"\\x", DP_GivenPath, "E:\\base", "E:\\x"},
      {"x", DP_ApplicationPath, nullptr, application + "\\x"},
      {"", DP_GivenPath, "F:\\given", "F:\\given"},
      {"", DP_CurrentPath, nullptr, current},
      {"", DP_ApplicationPath, nullptr, application},
  };
  for (Case const& c : cases) {
    TFileName name(c.name);
    // Keeps the wide text alive during the call, since c_str() points into it. A null given is
    // still passed on as null, not as empty text.
    WString const given = W(c.given ? c.given : "");
    name.ImposeFullFileName(c.def, c.given ? given.c_str() : nullptr);
    EXPECT_EQ(A(name), c.expected) << c.name;
  }
}

TEST(TFileNameTransform, Actualize) {
  // A ".." that would climb above the root is dropped: in "C:\a\..\..\b" the first one removes a,
  // the second has nothing left to remove, and "C:\b" remains. A leading "." stands for the
  // current folder, while a plain leading backslash gets no drive.
  struct Case {
    char const* name;
    std::string expected;
  } const cases[] = {
      {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
      {"C:\\..\\a", "C:\\a"},
      {"C:\\a\\..\\..\\b", "C:\\b"},
      {"C:\\a\\\\b\\", "C:\\a\\b"},
      {"\\\\srv\\share\\a\\..\\b", "\\\\srv\\share\\b"},
      {"\\a\\.\\b", "\\a\\b"},
      {".\\x", Current() + "\\x"},
  };
  for (Case const& c : cases) {
    TFileName name(c.name);
    EXPECT_EQ(A(name.Actualize()), c.expected) << c.name;
  }
}

TEST(TFileNameTransform, RelativeAndAbsoluteNames) {
  // From base "C:\x\y" to "C:\x\z\f.txt" the shared part is "C:\x", so one ".." leaves y and
  // "z\f.txt" follows. Equal names give ".", different drives give an empty name, and an empty
  // base just strips the drive.
  struct Case {
    char const* base;
    char const* target;
    char const* relative;
  } const cases[] = {
      {"C:\\x\\y", "C:\\x\\z\\f.txt", "..\\z\\f.txt"},
      {"C:\\x", "C:\\x\\f.txt", "f.txt"},
      {"C:\\X\\", "c:\\x\\sub\\f.txt", "sub\\f.txt"},
      {"C:\\x\\y", "C:\\x\\y", "."},
      {"C:\\x", "D:\\x\\f.txt", ""},
      {"", "C:\\x\\f.txt", "x\\f.txt"},
      {"\\\\srv\\share\\a", "\\\\srv\\share\\b\\f", "..\\b\\f"},
      // Relative names keep their first folder.
      {"a", "b\\f", "..\\b\\f"},
      {"x\\y", "x\\z\\f", "..\\z\\f"},
  };
  for (Case const& c : cases) {
    TFileName const base(c.base);
    TFileName target(c.target);
    // An arbitrary mark that shows the relative name takes its value from the target.
    target.SetValue(4);
    TFileName const relative = TFileName::GetRelativeFileName(base, target);
    EXPECT_EQ(A(relative), c.relative) << c.base << " " << c.target;
    EXPECT_EQ(relative.GetValue(), 4);
    // The in-place form must give the same text as the static one above.
    target.MakeRelativeTo(base);
    EXPECT_EQ(A(target), c.relative);
    // The way back is tried only where the relative name still holds enough: an empty base, an
    // empty result for another drive and "." are left out.
    if (*c.base && *c.relative && std::string(c.relative) != ".") {
      // And back.
      TFileName back = TFileName::GetAbsoluteFileName(base, relative);
      // Clears a value that may have come along from relative, so that it cannot play a part in
      // the comparison.
      back.SetValue(0);
      EXPECT_EQ(back.Compare(TFileName(c.target), 0), 0) << c.base << " " << A(back);
    }
  }
  // "..\..\d.txt" climbs further than "C:\a" is deep and stops at the root. A name with a drive
  // replaces the base completely and keeps its own letter case.
  struct AbsoluteCase {
    char const* base;
    char const* name;
    char const* absolute;
  } const absolutes[] = {
      {"C:\\a\\b", "..\\c\\d.txt", "C:\\a\\c\\d.txt"}, {"C:\\a\\b\\", "d.txt", "C:\\a\\b\\d.txt"},
      {"C:\\a", "..\\..\\d.txt", "C:\\d.txt"},         {"C:\\a\\b", "D:\\other\\x", "D:\\other\\x"},
      {"C:\\a\\b", "c:\\same\\x", "c:\\same\\x"},
  };
  for (AbsoluteCase const& c : absolutes) {
    EXPECT_EQ(A(TFileName::GetAbsoluteFileName(TFileName(c.base), TFileName(c.name))), c.absolute)
        << c.base << " " << c.name;
  }
}

TEST(TFileNameTransform, CommonFolders) {
  // A match has to end at a folder boundary: "C:\abc" begins with the text "C:\ab" but does not
  // lie in it. Case, slash direction and a trailing separator make no difference.
  struct Case {
    char const* name;
    char const* other;
    bool sub;
  } const cases[] = {
      {"C:\\abc", "C:\\ab", false}, {"C:\\ab\\c", "C:\\ab", true},  {"C:/AB/", "c:\\ab", true},
      {"C:\\ab", "C:\\", true},     {"C:\\ab", "C:\\ab\\c", false}, {"D:\\ab", "C:\\ab", false},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(TFileName(c.name).IsEqualOrSubFolderTo(TFileName(c.other)), c.sub)
        << c.name << " in " << c.other;
  }
  // A value set on one side must not influence the folder test.
  TFileName valued("C:\\ab\\c");
  valued.SetValue(5);
  EXPECT_TRUE(valued.IsEqualOrSubFolderTo(TFileName("C:\\ab")));
  EXPECT_TRUE(TFileName("C:\\x").IsEqualOrSubFolderTo(TFileName("")));
  EXPECT_TRUE(TFileName("c:\\x").IsEqualOrSubFolderTo(TFileName("C:\\X")));
  EXPECT_TRUE(TFileName("c:/x/y/").ExistCommonPathWith(TFileName("C:\\X")));
  EXPECT_FALSE(TFileName("C:\\x").ExistCommonPathWith(TFileName("D:\\x")));
  // The common part is spelled as in the name the method is called on, here with a small a. When
  // just the root is shared, its backslash stays.
  EXPECT_EQ(A(TFileName("C:\\a\\b\\c").FindCommonPathWith(TFileName("c:\\A\\b\\d"))), "C:\\a\\b");
  EXPECT_EQ(A(TFileName("C:\\a").FindCommonPathWith(TFileName("C:\\b"))), "C:\\");
  EXPECT_TRUE(TFileName("C:\\a").FindCommonPathWith(TFileName("D:\\a")).IsEmpty());

  // The three names on C: shrink to the folder they share, "C:\a", whatever their case. The single
  // name on D: has nothing to be merged with and stays whole.
  TFlexList<TFileName> roots;
  for (char const* name : {"C:\\a\\b\\f1", "D:\\x\\f2", "C:\\a\\c\\f3", "c:\\a\\b\\f4"}) {
    StoreRootMostDrive(TFileName(name), roots);
  }
  ASSERT_EQ(roots.GetCount(), 2);
  EXPECT_EQ(A(*roots[0]), "C:\\a");
  EXPECT_EQ(A(*roots[1]), "D:\\x\\f2");
}

TEST(TFileNameTransform, ShortAndLongForms) {
  TFileName folder = TFileName::GetTempPathA();
  folder.Append(W("Long Folder Name Here").c_str());
  // Both names contain spaces and exceed eight characters, so their short forms have to differ.
  // The folder must exist before the file can be created in it.
  CreateDirectoryA(folder.GetName().to_astr().c_str(), nullptr);
  TFileName file(folder);
  file.Append(W("A Long File Name.text").c_str());
  HANDLE const handle = CreateFileA(file.GetName().to_astr().c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  CloseHandle(handle);

  TFileName name(file);
  name.ConvertToShortFormat();
  ASSERT_FALSE(name.IsEmpty());
  // The original title has spaces, so a title without them proves that the conversion took place.
  EXPECT_FALSE(name.GetTitle(true).Contains(static_cast<unsigned short>(' '))) << A(name);
  TFileName lower(name);
  lower.ConvertToLongFormat();
  EXPECT_EQ(lower.Compare(file, 0), 0) << A(lower);

  // Elements that are not on disk (or are patterns) stay as they are.
  TFileName missing(file);
  missing.Append(W("not there\\*.x").c_str());
  // Starts from the short form so that the long conversion has something to expand in front of the
  // elements that do not exist.
  TFileName shortened(folder);
  shortened.ConvertToShortFormat();
  TFileName partly(shortened);
  partly.Append(W("not there\\*.x").c_str());
  partly.ConvertToLongFormat();
  TFileName expected(folder);
  expected.Append(W("not there\\*.x").c_str());
  EXPECT_EQ(partly.Compare(expected, 0), 0) << A(partly);

  // Here the two conversions differ: going short with a missing last element empties the whole
  // name, while going long keeps such an element.
  TFileName gone(folder);
  gone.Append(W("none.txt").c_str());
  gone.ConvertToShortFormat();
  EXPECT_TRUE(gone.IsEmpty());

  // The file has to go first, because RemoveDirectoryA only removes an empty folder.
  DeleteFileA(file.GetName().to_astr().c_str());
  RemoveDirectoryA(folder.GetName().to_astr().c_str());

  // A name is short when its elements fit eight characters plus three: "FILENAME1" has nine,
  // "TEXT" has four, and a space also counts as long. "C:\A.B\C.D", with a dot in its folder too,
  // is expected to be long.
  struct Case {
    char const* name;
    bool isLong;
  } const cases[] = {
      {"C:\\DOS\\FILE.TXT", false},
      {"C:\\DOS\\FILENAME1.TXT", true},
      {"C:\\DOS\\FILE.TEXT", true},
      {"C:\\MY DIR\\A", true},
      {"C:\\A.B\\C.D", true},
      {"C:\\", false},
      {"C:\\12345678\\12345678.123", false},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(TFileName(c.name).IsLongFileName(), c.isLong) << c.name;
  }
}

TEST(TFileNameTransform, Summary) {
  // The name has 14 characters, so a limit of 14 leaves it whole. At 13, "C:\a\...\f.txt" would
  // still need 14, so a goes as well and 12 remain. Below that the root and then the title give
  // way to dots. 0 is no limit: its result has 16 characters.
  TFileName const name("C:\\a\\b\\c\\f.txt");
  struct Case {
    unsigned long max;
    char const* expected;
  } const cases[] = {
      {14, "C:\\a\\b\\c\\f.txt"},
      {0, "C:\\a\\b\\...\\f.txt"},
      {13, "C:\\...\\f.txt"},
      {9, "...\\f.txt"},
      {6, "......"},
      {7, "...\\..."},
      {2, ".."},
  };
  for (Case const& c : cases) {
    WString const summary = name.GetSummary(c.max);
    EXPECT_EQ(A(summary), c.expected) << c.max;
  }
  // The server and share are kept as the root. The result has 21 characters; keeping "a\" as well
  // would make 23, over the limit of 22.
  EXPECT_EQ(A(TFileName("\\\\srv\\share\\a\\b\\c\\f.txt").GetSummary(22)),
            "\\\\srv\\share\\...\\f.txt");
}

TEST(TFileNameTransform, VolumeNames) {
  struct Case {
    char const* drive;
    char const* volume;
  } const cases[] = {
      {"C:", "{C}"},
      {"C:\\", "{C}"},
      {"\\\\srv\\share\\", "{srv}{share}"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(A(EncodeVolumeName(W(c.drive))), c.volume) << c.drive;
  }
  // Decoding returns the volume alone and drops what follows the group. An empty group, a group
  // with a backslash inside and text without braces come back unchanged.
  EXPECT_EQ(A(DecodeVolumeName(W("{C}\\rest"))), "C:");
  EXPECT_EQ(A(DecodeVolumeName(W("{srv}{share}"))), "\\\\srv\\share");
  EXPECT_EQ(A(DecodeVolumeName(W("{}x"))), "{}x");
  EXPECT_EQ(A(DecodeVolumeName(W("{a\\b}"))), "{a\\b}");
  EXPECT_EQ(A(DecodeVolumeName(W("plain"))), "plain");

  for (char const* text : {"C:\\dir\\f.txt", "\\\\srv\\share\\dir\\f.txt"}) {
    TFileName name(text);
    name.Transform(PM_VolumeName, TFileName(), WString(), false);
    // Makes sure the transform changed the name, since otherwise the way back would prove nothing.
    EXPECT_NE(A(name), text);
    EXPECT_EQ(A(name).find(':'), std::string::npos) << A(name);
    DecodeFileName(name, nullptr);
    EXPECT_EQ(A(name), text);
  }
  // A prepared brace-group pattern decodes the same way.
  TStringPattern<unsigned short> braces(W("/{[^/{/}//\\\\]+/}").c_str(), false);
  ASSERT_TRUE(braces.IsValid());
  // The two ways are compared with each other and not with fixed text, including groups that are
  // empty or not followed by a separator.
  for (char const* text : {"{srv}{share}\\x", "{D}\\x", "{}\\x", "{D}x"}) {
    TFileName direct(text);
    TFileName byPattern(text);
    DecodeFileName(direct, nullptr);
    DecodeFileName(byPattern, &braces);
    EXPECT_EQ(A(byPattern), A(direct)) << text;
  }
  TFileName name("C:\\dir\\f.txt");
  // The new volume takes the place of "C:". Its outer backslashes do not pile up: the leading one
  // goes and a single one stays before dir.
  name.PrependVolumeName(W("\\{Disc}\\"));
  EXPECT_EQ(A(name), "{Disc}\\dir\\f.txt");
}

TEST(TFileNameTransform, Transform) {
  // This names a file, so the mode relative to its folder works from "C:\labels", while
  // PM_RelativeTo uses the whole name.
  TFileName const base("C:\\labels\\disc.lab");
  struct Case {
    // Held as a number so that the table can also pass 0 and 9, for which an empty name is
    // expected.
    int mode;
    char const* prefix;
    bool keepDot;
    char const* name;
    char const* expected;
  } const cases[] = {
      {PM_Title, "", false, "C:\\x\\f.txt", "f.txt"},
      {PM_NoDrive, "", false, "C:\\x\\f.txt", "x\\f.txt"},
      {PM_VolumeName, "", false, "C:\\x\\f.txt", "{C}\\x\\f.txt"},
      {PM_RelativeToFolderOf, "", false, "C:\\labels\\pics\\a.bmp", "pics\\a.bmp"},
      {PM_RelativeToFolderOf, "%Labels%", false, "C:\\labels\\pics\\a.bmp",
       "%Labels%\\pics\\a.bmp"},
      {PM_RelativeTo, "", false, "C:\\labels\\disc.lab", ""},
      {PM_RelativeTo, "", true, "C:\\labels\\disc.lab", "."},
      {0, "", false, "C:\\x\\f.txt", ""},
      {9, "", false, "C:\\x\\f.txt", ""},
  };
  for (Case const& c : cases) {
    TFileName name(c.name);
    // The value has to survive each mode in the table, even those that leave the name empty.
    name.SetValue(2);
    name.Transform(static_cast<EPathMode>(c.mode), base, W(c.prefix), c.keepDot);
    EXPECT_EQ(A(name), c.expected) << c.mode << " " << c.name;
    EXPECT_EQ(name.GetValue(), 2);
  }
}

} // namespace
