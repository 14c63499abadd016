/*
 * Checks the file name class in tables of short cases, from construction and drives through path
 * elements, titles and separators to format checks, comparison and the system folders. Names are
 * turned into narrow text before they are compared. Drive letters and network shares run through
 * the same tables, because a share counts as the drive of its name. Most tests work on text alone;
 * the one for the system folders asks Windows and changes the current folder for a while.
 */
#include "foundation/files/TFileName.h"
#include "foundation/core/TFlexHashMap.h"
#include "foundation/files/tests/FileNameTestText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TFileName, SeparatorsAndForbiddenCharacters) {
  EXPECT_EQ(A(WString(TFileName::GetPathSeparators())), "\\/");
  struct Case {
    int kind;
    char const* expected;
  } const cases[] = {
      {FFC_Element, "*?<>:\"/|\\"},      {FFC_Path, "*?<>\"|"}, {FFC_PathPattern, "<>\"|"},
      {FFC_ElementPattern, "<>:\"/|\\"}, {17, "*?<>:\"/|\\"},
  };
  // The kind 17 is not a named one; it gives the same characters as a single path element, the
  // strictest set.
  for (Case const& c : cases) {
    EXPECT_EQ(A(WString(TFileName::GetForbiddenCharacters(
                  static_cast<EForbiddenFilenameCharacter>(c.kind)))),
              c.expected)
        << c.kind;
  }
}

TEST(TFileName, ConstructionAndValues) {
  // Joining puts exactly one separator between the parts. None is added when either part is empty,
  // and separators already there are not doubled.
  EXPECT_EQ(A(TFileName("C:", "x")), "C:\\x");
  EXPECT_EQ(A(TFileName("", "x")), "x");
  EXPECT_EQ(A(TFileName(W("C:\\dir\\").c_str(), "/file")), "C:\\dir\\file");
  EXPECT_EQ(A(TFileName("C:\\dir", W("").c_str())), "C:\\dir");

  TFileName name("a.txt");
  name.SetValue(7);
  TFileName copy(name);
  EXPECT_EQ(copy.GetValue(), 7);
  // Assigning wide text changes the name and keeps the value 7.
  name = W("b.txt");
  EXPECT_EQ(name.GetValue(), 7);
  // Assigning narrow text also sets the value back to 0.
  name = "c.txt";
  EXPECT_EQ(name.GetValue(), 0);
  EXPECT_EQ(A(name), "c.txt");
}

TEST(TFileName, Drives) {
  // A drive is a letter with a colon, or a server together with its share. The index counts from
  // A, so C gives 2, while a share has a drive but the index -1. A server without a share, a digit
  // before the colon and a plain path have no drive.
  struct Case {
    char const* name;
    char const* drive;
    char const* driveWithSeparator;
    int index;
    bool onlyDrive;
  } const cases[] = {
      {"c:\\x", "c", "c:\\", 2, false},
      {"C:", "C", "C:\\", 2, true},
      {"C:\\", "C", "C:\\", 2, true},
      {"\\\\srv\\share\\x", "\\\\srv\\share", "\\\\srv\\share\\", -1, false},
      {"\\\\srv/share", "\\\\srv/share", "\\\\srv/share\\", -1, true},
      {"\\\\srv", "", "", -1, false},
      {"\\x", "", "", -1, false},
      {"1:\\x", "", "", -1, false},
      {"", "", "", -1, false},
  };
  for (Case const& c : cases) {
    TFileName const name(c.name);
    // Starts at 99 so that the -1 for names without a drive letter is seen to be written.
    int index = 99;
    EXPECT_EQ(A(name.GetDrive(&index, true)), c.driveWithSeparator) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
    EXPECT_EQ(A(name.GetDrive(nullptr, false)), c.drive) << c.name;
    EXPECT_EQ(name.GetDriveIndex(), c.index) << c.name;
    EXPECT_EQ(name.IsOnlyDrive(), c.onlyDrive) << c.name;
    EXPECT_EQ(name.ContainsDrive(), *c.drive != 0) << c.name;
  }
  // A server alone already counts as a network name although it has no drive yet. The leading
  // separators must be backslashes.
  EXPECT_TRUE(TFileName("\\\\srv").IsUNC());
  EXPECT_FALSE(TFileName("//srv/share").IsUNC());
}

TEST(TFileName, ChangingTheDrive) {
  // The new drive may come with or without colon and separator, and its case is kept. A name
  // without a drive gets one in front, and an empty name becomes the root of the drive.
  struct Case {
    char const* name;
    char const* drive;
    char const* expected;
  } const cases[] = {
      {"C:\\x", "D", "D:\\x"},
      {"C:\\x", "d:\\", "d:\\x"},
      {"C:\\x", "\\\\srv\\share\\", "\\\\srv\\share\\x"},
      {"\\\\srv\\share\\x", "E:", "E:\\x"},
      {"x\\y", "F", "F:\\x\\y"},
      {"", "G", "G:\\"},
  };
  for (Case const& c : cases) {
    TFileName name(c.name);
    name.SetDrive(W(c.drive));
    EXPECT_EQ(A(name), c.expected) << c.name;
  }
  TFileName name("C:\\x");
  // Index 25 is the last letter, counted from A as 0.
  name.SetDrive(25);
  EXPECT_EQ(A(name), "Z:\\x");

  // The flag decides whether the rest starts with a separator. When set, one is added even where
  // there was none, so "x" becomes "\x".
  struct RemoveCase {
    char const* name;
    bool keep;
    char const* expected;
  } const removes[] = {
      {"C:\\x\\y", true, "\\x\\y"},
      {"C:\\x\\y", false, "x\\y"},
      {"\\\\srv\\share\\x", false, "x"},
      {"\\\\srv\\share", true, "\\"},
      {"x", true, "\\x"},
      {"C:x", false, "x"},
  };
  for (RemoveCase const& c : removes) {
    TFileName removed(c.name);
    removed.RemoveDrive(c.keep);
    EXPECT_EQ(A(removed), c.expected) << c.name;
  }
}

TEST(TFileName, ElementsTitlesAndExtensions) {
  // A separator at the end does not count as an element, so "C:\a\b\" loses "b". The drive or
  // share is never cut, and stripping a bare one only takes its trailing separator away.
  struct StripCase {
    char const* name;
    char const* right;
  } const strips[] = {
      {"C:\\x", "C:"},
      {"C:\\", "C:"},
      {"x", ""},
      {"C:\\a\\b\\", "C:\\a"},
      {"\\\\srv\\share\\x", "\\\\srv\\share"},
      {"\\\\srv\\share", "\\\\srv\\share"},
      {"\\\\srv\\share\\", "\\\\srv\\share"},
  };
  for (StripCase const& c : strips) {
    TFileName name(c.name);
    name.StripRightPathElement();
    EXPECT_EQ(A(name), c.right) << c.name;
  }
  TFileName left("C:\\a\\b\\c\\");
  WString removed;
  // The drive goes together with the first element but is not reported: "a" is handed back and
  // "b\c" remains, without the separator at the end.
  left.StripLeftPathElement(&removed);
  EXPECT_EQ(A(removed), "a");
  EXPECT_EQ(A(left), "b\\c");
  left = "single";
  // With a single element, all of it is handed back and the name is left empty.
  left.StripLeftPathElement(&removed);
  EXPECT_EQ(A(removed), "single");
  EXPECT_TRUE(left.IsEmpty());

  // A dot in a folder does not start an extension, and of several dots in the title only the last
  // one does.
  EXPECT_EQ(A(TFileName("C:\\dir.d\\file").GetTitle(false)), "file");
  EXPECT_EQ(A(TFileName("C:\\dir\\file.tar.gz").GetTitle(false)), "file.tar");
  EXPECT_EQ(A(TFileName("C:\\dir\\file.tar.gz").GetTitle(true)), "file.tar.gz");
  EXPECT_EQ(A(TFileName("x/y.z").GetTitle(true)), "y.z");
  EXPECT_EQ(A(TFileName("").GetTitle(true)), "");

  TFileName title("C:\\dir\\old.wav");
  // The flag keeps the old extension; without it the new title stands alone.
  title.SetTitle(W("new").c_str(), true, nullptr);
  EXPECT_EQ(A(title), "C:\\dir\\new.wav");
  title.SetTitle(W("other").c_str(), false, nullptr);
  EXPECT_EQ(A(title), "C:\\dir\\other");

  TFileName const music("C:\\Music\\Song.WAV");
  EXPECT_TRUE(music.HasTitle(W("song.wav").c_str()));
  // The whole title must match; being the end of it is not enough.
  EXPECT_FALSE(music.HasTitle(W("ong.wav").c_str()));
  // Extensions are separated by bars, and blanks and case are ignored.
  EXPECT_TRUE(music.HasExtension(W(" aif | wav ").c_str()));
  EXPECT_FALSE(music.HasExtension(W("aif||mp3").c_str()));

  TFileName wild("C:\\dir\\*.wav");
  wild.RemoveWildCharTitle();
  EXPECT_EQ(A(wild), "C:\\dir");

  // A backup extension of one character replaces only the first character, so "wav" becomes "~av".
  // A longer one replaces the whole extension, and a name without an extension gets ".bak".
  struct BackupCase {
    char const* name;
    char const* ext;
    char const* expected;
  } const backups[] = {
      {"a.wav", "~", "a.~av"},
      {"C:\\d.x\\a", "~", "C:\\d.x\\a.bak"},
      {"a.wav", "old", "a.old"},
  };
  for (BackupCase const& c : backups) {
    TFileName name(c.name);
    name.SetBackupExtension(W(c.ext).c_str());
    EXPECT_EQ(A(name), c.expected) << c.name;
  }
}

TEST(TFileName, Append) {
  // Exactly one separator ends up between the parts. A forward slash already at the end is kept as
  // it is, while an added separator is a backslash.
  struct Case {
    char const* name;
    char const* title;
    char const* expected;
  } const cases[] = {
      {"C:", "x", "C:\\x"},        {"", "x", "x"},         {"C:\\d\\", "x", "C:\\d\\x"},
      {"C:\\d", "/x", "C:\\d\\x"}, {"C:\\d", "", "C:\\d"}, {"d/", "x", "d/x"},
  };
  for (Case const& c : cases) {
    TFileName name(c.name);
    name.Append(W(c.title).c_str());
    EXPECT_EQ(A(name), c.expected) << c.name << " + " << c.title;
  }
}

TEST(TFileName, Separators) {
  TFileName name("x");
  // The argument combines flags for the two ends: 1 is the left end and 4 the right, so 5 imposes
  // both.
  name.ImposePathSeparator(5);
  EXPECT_EQ(A(name), "\\x\\");
  name = "//x//";
  // All separators at the chosen end go, not just one.
  name.RemovePathSeparator(4);
  EXPECT_EQ(A(name), "//x");
  name.RemovePathSeparator(1);
  EXPECT_EQ(A(name), "x");
  name = "";
  name.ImposePathSeparator(4);
  EXPECT_EQ(A(name), "\\");

  // The two leading backslashes mark a network name and stay. Every later run, mixed or not,
  // becomes one backslash.
  name = "\\\\srv\\\\share//x\\/y";
  name.RemovePathSeparatorDoubloons();
  EXPECT_EQ(A(name), "\\\\srv\\share\\x\\y");
}

TEST(TFileName, Explode) {
  // The flag decides whether the root keeps its separator; without it a letter also loses its
  // colon. Empty elements from doubled or trailing separators are dropped, and a bare drive gives
  // a root and no elements.
  struct Case {
    char const* name;
    bool withSeparator;
    char const* root;
    char const* elements;
  } const cases[] = {
      {"C:\\a\\b", true, "C:\\", "a|b"},
      {"C:\\a\\b", false, "C", "a|b"},
      {"\\\\srv\\share\\a", true, "\\\\srv\\share\\", "a"},
      {"\\\\srv\\share\\a", false, "\\\\srv\\share", "a"},
      {"\\a\\\\b\\", true, "\\", "a|b"},
      {"\\a", false, "", "a"},
      {"a/b", true, "", "a|b"},
      {"C:", true, "C:\\", ""},
  };
  for (Case const& c : cases) {
    WString root;
    TFlexList<LString<unsigned short>> elements;
    TFileName(c.name).Explode(&root, &elements, c.withSeparator);
    std::string joined;
    for (LString<unsigned short>* element : elements) {
      joined += (joined.empty() ? "" : "|") + A(element->GetString());
    }
    EXPECT_EQ(A(root), c.root) << c.name;
    EXPECT_EQ(joined, c.elements) << c.name;
  }
  TArray<WString> pieces;
  // This form has no separate root, so server and share become the first two of the four pieces.
  TFileName("\\\\srv\\share\\a\\\\b").Explode(pieces);
  ASSERT_EQ(pieces.GetCount(), 4);
  EXPECT_EQ(A(pieces[0]), "srv");
  EXPECT_EQ(A(pieces[3]), "b");
}

TEST(TFileName, GoodFormat) {
  // The flag of the second column accepts a bare drive letter, with or without its separator, but
  // not a bare share. Device names such as con are refused at any level and in any case, though
  // "con.txt" is allowed. An element of dots is refused except for "..".
  struct Case {
    char const* name;
    bool plain;
    bool driveOnly;
  } const cases[] = {
      {"C:\\a", true, true},
      {"C:\\a\\", true, true},
      {"c:/a/b.txt", true, true},
      {"C:\\a\\\\b", false, false},
      {"C:\\con", false, false},
      {"C:\\AUX", false, false},
      {"C:\\x\\prn\\y", false, false},
      {"C:\\con.txt", true, true},
      {"C:\\.", false, false},
      {"C:\\...", false, false},
      {"C:\\..", true, true},
      {"C:\\a?b", false, false},
      {"C:", false, true},
      {"C:\\", false, true},
      {"\\\\srv\\share", false, false},
      {"\\\\srv\\share\\", false, false},
      {"\\\\srv\\share\\x", true, true},
      {"\\\\s:v\\share\\x", false, false},
      {"1:\\a", false, false},
      {"CC:\\a", false, false},
      {"\\a\\b", false, false},
      {"", false, false},
  };
  for (Case const& c : cases) {
    TFileName const name(c.name);
    EXPECT_EQ(name.HasGoodFormat(false), c.plain) << c.name;
    EXPECT_EQ(name.HasGoodFormat(true), c.driveOnly) << c.name;
  }

  EXPECT_TRUE(TFileName::HasGoodElementFormat(W("con.txt")));
  EXPECT_FALSE(TFileName::HasGoodElementFormat(W("Con")));
  EXPECT_FALSE(TFileName::HasGoodElementFormat(W("")));
  EXPECT_FALSE(TFileName::HasGoodElementFormat(W("a|b")));
}

TEST(TFileName, ImposingGoodFormat) {
  // Forbidden characters become underscores, and device names are put in lower case with an
  // underscore added. Trimming comes first, so " con " is recognised and two blanks count as
  // empty. An empty element becomes "X" on request; otherwise the call fails.
  struct ElementCase {
    char const* element;
    bool trim;
    bool nonEmpty;
    char const* expected;
    bool result;
  } const elements[] = {
      {"a:b", false, false, "a_b", true},  {"PRN", false, false, "prn_", true},
      {"Aux", false, false, "aux_", true}, {"", false, true, "X", true},
      {"", false, false, "", false},       {" \ta*b \t", true, false, "a_b", true},
      {"  ", true, true, "X", true},       {" con ", true, false, "con_", true},
  };
  for (ElementCase const& c : elements) {
    WString element = W(c.element);
    EXPECT_EQ(TFileName::ImposeGoodElementFormat(element, c.trim, c.nonEmpty), c.result)
        << c.element;
    EXPECT_EQ(A(element), c.expected) << c.element;
  }

  // Doubled and trailing separators are removed, and each element is corrected on its own. A name
  // without a drive gets a leading separator but no drive.
  struct NameCase {
    char const* name;
    char const* expected;
  } const names[] = {
      {"C:\\a\\\\con\\b?.txt\\", "C:\\a\\con_\\b_.txt"},
      {"a/b", "\\a\\b"},
      {"\\\\srv\\share\\x:y", "\\\\srv\\share\\x_y"},
  };
  for (NameCase const& c : names) {
    TFileName name(c.name);
    name.ImposeGoodFormat();
    EXPECT_EQ(A(name), c.expected) << c.name;
    // A name without a drive cannot pass the format check, so it is let through here.
    EXPECT_TRUE(name.HasGoodFormat(false) || !name.ContainsDrive()) << c.name;
  }

  // A single letter gets its colon, and two parts are taken as server and share, with forbidden
  // characters replaced. Three parts or none fail, and the text is then emptied.
  struct DriveCase {
    char const* drive;
    char const* expected;
    bool result;
  } const drives[] = {
      {"C", "C:", true},
      {" d:\\ ", "d:", true},
      {"\\\\srv\\share\\", "\\\\srv\\share", true},
      {"srv/sh:are", "\\\\srv\\sh_are", true},
      {"a\\b\\c", "", false},
      {"", "", false},
  };
  for (DriveCase const& c : drives) {
    WString drive = W(c.drive);
    EXPECT_EQ(TFileName::ImposeGoodDriveFormat(drive), c.result) << c.drive;
    EXPECT_EQ(A(drive), c.expected) << c.drive;
  }
}

TEST(TFileName, ComparisonAndHashing) {
  TFileName a("C:\\Dir\\File.txt");
  TFileName b("c:\\dir\\file.TXT");
  EXPECT_EQ(a.Compare(b, 0), 0);
  EXPECT_TRUE(a.ExistEqual(b, 0));
  // Names that are equal without case must have equal hashes, or the map below could not find one
  // by the other.
  EXPECT_EQ(a.GetHashedValue(), b.GetHashedValue());
  b.SetValue(3);
  // The value takes part as well: with equal names, 0 comes before 3.
  EXPECT_FALSE(a.ExistEqual(b, 0));
  EXPECT_LT(a.Compare(b, 0), 0);
  EXPECT_GT(b.Compare(a, 0), 0);
  EXPECT_LT(TFileName("a").Compare(TFileName("B"), 0), 0);

  // A missing extension sorts before any other; the folder and title do not count.
  EXPECT_LT(TFileName("C:\\a").CompareExtensions(TFileName("b.txt")), 0);
  EXPECT_EQ(TFileName("x.TXT").CompareExtensions(TFileName("y.txt")), 0);
  EXPECT_EQ(TFileName("x").CompareExtensions(TFileName("y")), 0);
  EXPECT_EQ(TFileName("C:\\a\\F.txt").CompareTitles(TFileName("D:\\f.TXT")), 0);

  TObject* clone = a.CreateClone(nullptr);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(A(*static_cast<TFileName*>(clone)), "C:\\Dir\\File.txt");
  clone->Delete();

  TFlexHashMap<TFileName> map;
  for (char const* text : {"C:\\one", "C:\\two", "C:\\three", "C:\\four", "C:\\five"}) {
    map.Add(new TFileName(text));
  }
  // The lookup ignores case, but the stored name keeps the spelling it was added with.
  TFileName* found = map.FindEqual(TFileName("c:\\THREE"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(A(*found), "C:\\three");
  // A filed name that is assigned another keeps its bucket, so the map can
  // still take it out.
  long const bucket = found->GetBucketIndex();
  *found = TFileName("C:\\elsewhere\\name");
  EXPECT_EQ(found->GetBucketIndex(), bucket);
  map.Delete(found);
  EXPECT_EQ(map.GetCount(), 4);
  EXPECT_NE(map.FindEqual(TFileName("C:\\five")), nullptr);
}

TEST(TFileName, SystemFolders) {
  TFileName const application = TFileName::GetApplicationFileName();
  // This holds only while the test program is built under this file name.
  EXPECT_TRUE(application.HasTitle(W("BascorTests.exe").c_str())) << A(application);
  EXPECT_EQ(A(TFileName::GetApplicationPath()), A(application.GetPath()));
  EXPECT_EQ(A(TFileName(PP_ApplicationPath)), A(application.GetPath()));
  EXPECT_TRUE(TFileName::GetWindowsPath().HasGoodFormat(false));
  EXPECT_FALSE(TFileName::GetTempPathA().IsEmpty());
  // A preset number without a meaning gives an empty name.
  EXPECT_TRUE(TFileName(static_cast<EPresetPath>(9)).IsEmpty());
  EXPECT_EQ(A(TFileName::GetWindowsDrive()),
            A(TFileName::GetWindowsPath().GetDrive(nullptr, false)));

  // The current folder belongs to the whole process, so it is remembered here and set back below
  // for the tests that follow.
  TFileName const current = TFileName::GetCurrentPath();
  TFileName const temp = TFileName::GetTempPathA();
  ASSERT_TRUE(temp.SetAsCurrentPath());
  TFileName now = TFileName::GetCurrentPath();
  // One of the two names may end with a separator and the other not, so both are brought to the
  // same form before they are compared.
  now.ImposePathSeparator(4);
  TFileName tempWithSeparator(temp);
  tempWithSeparator.ImposePathSeparator(4);
  EXPECT_EQ(now.Compare(tempWithSeparator, 0), 0) << A(now) << " / " << A(temp);
  EXPECT_TRUE(current.SetAsCurrentPath());
  // Depends on this folder not existing on the machine that runs the tests.
  EXPECT_FALSE(TFileName("Q:\\no\\such\\folder").SetAsCurrentPath());

  // A name that has its own drive is left alone; only a relative one is put below the folder of
  // the program.
  EXPECT_EQ(A(TFileName::CreateApplicationRelative("D:\\x")), "D:\\x");
  EXPECT_EQ(A(TFileName::CreateApplicationRelative("sub\\x")),
            A(TFileName::GetApplicationPath()) + "\\sub\\x");
  // The dot before the extension is supplied by the call. A null suffix or extension adds nothing,
  // not even the dot.
  EXPECT_EQ(A(TFileName::RootSuffixExt("main", "_kv", "set")), "main_kv.set");
  EXPECT_EQ(A(TFileName::RootSuffixExt("main", nullptr, nullptr)), "main");
}

} // namespace

TEST(TFileName, MessageWithFileNameNamesTheFileOnItsOwnLine) {
  // The name follows in parentheses after an empty line, so a long path does not run into the
  // message.
  TString<char> text = GetMessageWithFileName("Cannot read.", TFileName("C:\\dir\\a.lab"));
  EXPECT_STREQ(text.c_str(), "Cannot read.\n\n(C:\\dir\\a.lab)");
}
