// File listings chosen by tag files: the line, list and map forms, their
// flags, the callback's refusals and the date bound.
#include "foundation/files/TFolderScanner.h"
#include "foundation/files/tests/FileNameTestText.h"
#include "foundation/files/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Strings;

Strings Lines(TArray<TString<char>> const& lines) {
  Strings out;
  for (TString<char> const& line : lines) {
    out.push_back(line.c_str());
  }
  return out;
}

// Names relative to the test folder, sorted: the system lists folders
// unsorted.
template <class L> Strings SortedNames(L const& list, FileTestFolder const& f) {
  Strings out;
  for (TFileInfo* e = list.GetFirst(); e; e = list.GetNext(e)) {
    std::string const name = A(e->GetName());
    // The length of the folder path plus one skips the separator as well, so "<folder>\sub\x.txt"
    // becomes "sub\x.txt". The folder itself is no longer than its path and becomes ".".
    out.push_back(name.size() > f.Path().size() ? name.substr(f.Path().size() + 1) : ".");
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Handed to the callback as its user pointer. It holds the title to refuse and counts the calls
// for files, entered folders and left folders.
struct TRefuser {
  std::string refused;
  int files = 0;
  int entered = 0;
  int left = 0;
};

// The call is counted before the decision, so refused entries are in the counts too. The title is
// compared with its extension and with case, and a folder with the refused title is refused both
// on entering and on leaving.
EFoundFileResult Refuse(TFileName const& name, EFoundFileType type, WIN32_FIND_DATAA const&,
                        void* user) {
  TRefuser& r = *static_cast<TRefuser*>(user);
  (type == FFT_File ? r.files : type == FFT_EnterFolder ? r.entered : r.left)++;
  return A(name.GetTitle(true)) == r.refused ? FFR_Stop : FFR_Continue;
}

// A chain of folders, so that the order in which folders are left is known:
// the tag file of the root takes *.txt but skip.txt, here and below.
class FileListing : public ::testing::Test {
protected:
  // CreateDirectoryA makes one level only, so "sub" must exist before "sub\deep". In the tag file
  // the "[Files]" section carries the mark <!>, with which its patterns also hold in the folders
  // below, and the patterns after <-> are left out again. The "[other]" section has no such mark
  // and so applies to the root alone.
  void SetUp() override {
    CreateDirectoryA(f.Path("sub").c_str(), nullptr);
    CreateDirectoryA(f.Path("sub\\deep").c_str(), nullptr);
    f.WriteBytes("list.txt", "[other]\r\n*.wav\r\n[Files]\r\n<!>\r\n*.txt\r\n<->\r\nskip.txt\r\n");
    for (char const* name :
         {"b.txt", "a.txt", "skip.txt", "c.wav", "sub\\x.txt", "sub\\y.wav", "sub\\deep\\z.txt"}) {
      // Five bytes each, so that a record's size can be checked later.
      f.WriteBytes(name, "12345");
    }
  }
  FileTestFolder f;
  WString const tag = W("list.txt");
  // Written in lower case although the tag file says "[Files]": sections are found without regard
  // to case.
  WString const section = W("files");
};

TEST_F(FileListing, LinesGiveEachFolderThenItsSortedFiles) {
  TArray<TString<char>> lines;
  // The deepest folder comes first because a folder is listed when it is left, and its files
  // follow it with a tab. The .wav files match no pattern and skip.txt is excluded. The zero time
  // sets no bound that matters.
  GetFileList(f.Folder(), tag.c_str(), section.c_str(), FL_Recursive | FL_RelativeToRoot, TTime(0L),
              lines, nullptr, nullptr);
  EXPECT_EQ(Lines(lines), (Strings{"sub\\deep", "\tz.txt", "sub", "\tx.txt", ".", "\ta.txt",
                                   "\tb.txt", "\tlist.txt"}));

  // Relative to the root's parent; not recursive.
  std::string const title = A(f.Folder().GetTitle(true));
  TArray<TString<char>> flat;
  // Counted from the parent, the root appears under its own title instead of ".".
  GetFileList(f.Folder(), tag.c_str(), section.c_str(), FL_RelativeToRootPath, TTime(0L), flat,
              nullptr, nullptr);
  EXPECT_EQ(Lines(flat), (Strings{title, "\ta.txt", "\tb.txt", "\tlist.txt"}));

  // Full names only.
  TArray<TString<char>> full;
  // With full names there are neither folder lines nor tabs, since each line already tells where
  // its file is.
  GetFileList(f.Folder(), tag.c_str(), section.c_str(), FL_Recursive | FL_FullNames, TTime(0L),
              full, nullptr, nullptr);
  EXPECT_EQ(Lines(full), (Strings{f.Path("sub\\deep\\z.txt"), f.Path("sub\\x.txt"), f.Path("a.txt"),
                                  f.Path("b.txt"), f.Path("list.txt")}));

  // Attributes go before the title.
  SetFileAttributesA(f.Path("b.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  TArray<TString<char>> attributes;
  GetFileList(f.Folder(), tag.c_str(), section.c_str(), FL_WithAttributes, TTime(0L), attributes,
              nullptr, nullptr);
  // One folder line and three files, so index 2 is b.txt.
  ASSERT_EQ(attributes.GetCount(), 4);
  std::string const b = attributes[2].c_str();
  // The line is a tab, four attribute marks, a tab and the title. The last mark, at index 4, is
  // not compared, so either state of it passes.
  EXPECT_EQ(b.substr(0, 4), "\thr-");
  EXPECT_EQ(b.substr(5), "\tb.txt");
  // Windows refuses to delete a read-only file, so the attribute is taken off again.
  SetFileAttributesA(f.Path("b.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileListing, WithoutItsSectionNothingIsTaken) {
  // A section that does not exist gives no lines at all, not even the one for the root folder.
  for (WString const& key : {W("missing"), W("other")}) {
    TArray<TString<char>> lines;
    GetFileList(f.Folder(), tag.c_str(), key.c_str(), FL_Recursive | FL_RelativeToRoot, TTime(0L),
                lines, nullptr, nullptr);
    // The other section takes *.wav here only, and the tag file is always found.
    Strings const expected = A(key) == "other" ? Strings{".", "\tc.wav", "\tlist.txt"} : Strings{};
    EXPECT_EQ(Lines(lines), expected) << A(key);
  }
  TArray<TString<char>> none;
  // Null for both the tag file and the section is accepted and lists nothing.
  GetFileList(f.Folder(), nullptr, nullptr, FL_Recursive, TTime(0L), none, nullptr, nullptr);
  EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(FileListing, ListAndMapFormsRecordFilesAndOnRequestFolders) {
  TFlexList<TFileInfo> list;
  GetFileList(f.Folder(), tag.c_str(), section.c_str(), FL_Recursive, TTime(0L), list, nullptr,
              nullptr);
  EXPECT_EQ(SortedNames(list, f),
            (Strings{"a.txt", "b.txt", "list.txt", "sub\\deep\\z.txt", "sub\\x.txt"}));
  // The tag file is longer than five bytes, so this check relies on another file coming first in
  // the list.
  EXPECT_EQ(list.GetFirst()->GetSize(), 5);

  TFlexHashMap<TFileInfo> map;
  GetFileList(f.Folder(), tag.c_str(), section.c_str(), FL_Recursive | FL_WithFolders, TTime(0L),
              map, nullptr, nullptr);
  EXPECT_EQ(SortedNames(map, f), (Strings{".", "a.txt", "b.txt", "list.txt", "sub", "sub\\deep",
                                          "sub\\deep\\z.txt", "sub\\x.txt"}));
  // The record used for the lookup is built without reading the disk; its name is what finds the
  // stored one.
  TFileInfo const* sub = map.FindEqual(TFileInfo(f.Name("sub"), false, false));
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->IsFolder());

  TFlexList<TFileInfo> withFolders;
  // Without the recursive flag only the root gets a folder record; "sub" lies in it but is not
  // entered and so not listed.
  GetFileList(f.Folder(), tag.c_str(), section.c_str(), FL_WithFolders, TTime(0L), withFolders,
              nullptr, nullptr);
  EXPECT_EQ(SortedNames(withFolders, f), (Strings{".", "a.txt", "b.txt", "list.txt"}));
}

TEST_F(FileListing, CallbackRefusesAndOlderFilesAreLeftOut) {
  TRefuser refuser;
  refuser.refused = "b.txt";
  TFlexList<TFileInfo> list;
  // The callback is asked about b.txt, but its refusal only leaves that file out; the listing goes
  // on with the rest.
  GetFileList(f.Folder(), tag.c_str(), section.c_str(), FL_Recursive, TTime(0L), list, &Refuse,
              &refuser);
  EXPECT_EQ(SortedNames(list, f), (Strings{"a.txt", "list.txt", "sub\\deep\\z.txt", "sub\\x.txt"}));
  EXPECT_EQ(refuser.files, 5);
  // The root counts as well: root, sub and sub\deep.
  EXPECT_EQ(refuser.entered, 3);
  EXPECT_EQ(refuser.left, 3);

  // A refused folder record is left out, its files are not.
  TRefuser folder;
  folder.refused = "sub";
  TFlexList<TFileInfo> records;
  // Refusing "sub" does not stop the descent, so z.txt two levels down is still recorded.
  GetFileList(f.Folder(), tag.c_str(), section.c_str(), FL_Recursive | FL_WithFolders, TTime(0L),
              records, &Refuse, &folder);
  Strings const names = SortedNames(records, f);
  EXPECT_EQ(std::count(names.begin(), names.end(), "sub"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "sub\\deep\\z.txt"), 1);

  // Without the archive attribute a file can be left out.
  SetFileAttributesA(f.Path("b.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesA(f.Path("a.txt").c_str(), FILE_ATTRIBUTE_ARCHIVE);
  TFlexList<TFileInfo> archived;
  GetFileList(f.Folder(), tag.c_str(), section.c_str(), FL_ArchivedOnly, TTime(0L), archived,
              nullptr, nullptr);
  Strings const taken = SortedNames(archived, f);
  EXPECT_EQ(std::count(taken.begin(), taken.end(), "a.txt"), 1);
  // Wine reports every file as archived unless it can store the attribute.
  if (!(GetFileAttributesA(f.Path("b.txt").c_str()) & FILE_ATTRIBUTE_ARCHIVE)) {
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "b.txt"), 0);
  }

  // Files written before the bound are not taken.
  HANDLE h = CreateFileA(f.Path("a.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                         0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The fields are year, month, day of week, day, hour and so on, so this is noon on 1 January
  // 2001. The conversion ignores the day of week.
  SYSTEMTIME old = {2001, 1, 0, 1, 12, 0, 0, 0};
  FILETIME written;
  SystemTimeToFileTime(&old, &written);
  // Only the write time is set; a null pointer leaves the other two as they are.
  SetFileTime(h, nullptr, nullptr, &written);
  CloseHandle(h);
  TFlexList<TFileInfo> recent;
  // a.txt from 2001 lies before the bound of 2010 and drops out, while the other two were written
  // during this test. No archive flag is given, so b.txt is taken whatever its attributes.
  GetFileList(f.Folder(), tag.c_str(), section.c_str(), 0, TTime(2010, 1, 1, 0, 0, 0, -1), recent,
              nullptr, nullptr);
  EXPECT_EQ(SortedNames(recent, f), (Strings{"b.txt", "list.txt"}));
}

} // namespace
