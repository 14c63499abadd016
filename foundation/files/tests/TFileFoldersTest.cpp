/*
 * Exercises TFile's folder operations on a small real tree that is built anew for every test. The
 * traversal tests pass Record as the callback, which logs events into a TRecorder and answers as
 * that recorder is set up; the sorted log is then compared with the expected one. The tests for
 * copying, synchronizing, moving and deleting look at the disk afterwards through FileTestFolder.
 */
#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/files/TFileSearchPattern.h"
#include "foundation/files/tests/FileNameTestText.h"
#include "foundation/files/tests/FileTestFolder.h"
#include "foundation/time/TTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Strings;

void MakeFolder(FileTestFolder const& folder, char const* title) {
  CreateDirectoryA(folder.Path(title).c_str(), nullptr);
}

// Events as "+folder", "-folder" and "file", relative to the test folder;
// the system lists entries unsorted, so the events are compared sorted.
struct TRecorder {
  // Must be set before the traversal: Record cuts it off the front of every name.
  std::string root;
  Strings events;
  // The answer given on entering a folder, unless filesOnlyIn names that folder.
  EFoundFileResult onEnter = FFR_Continue;
  std::string filesOnlyIn;
};

EFoundFileResult Record(TFileName const& name, EFoundFileType type, WIN32_FIND_DATAA const&,
                        void* user) {
  TRecorder* r = static_cast<TRecorder*>(user);
  std::string text(name.GetName().to_astr().c_str());
  // With the root "C:\\T", 4 characters long, "C:\\T\\a\\z.txt" is cut at 5 and becomes
  // "a\\z.txt"; the root itself becomes ".".
  text = text.size() > r->root.size() ? text.substr(r->root.size() + 1) : ".";
  char const* prefix = type == FFT_EnterFolder ? "+" : type == FFT_LeaveFolder ? "-" : "";
  r->events.push_back(prefix + text);
  if (type == FFT_EnterFolder && text == r->filesOnlyIn) {
    return FFR_FilesOnly;
  }
  // Files and the leaving of folders are answered with FFR_Continue, so a recorder set to FFR_Stop
  // ends the traversal at the first folder it enters.
  return type == FFT_EnterFolder ? r->onEnter : FFR_Continue;
}

Strings Sorted(Strings s) {
  std::sort(s.begin(), s.end());
  return s;
}

class FolderTree : public ::testing::Test {
protected:
  // Parents are made before their children, since CreateDirectoryA makes one level at a time.
  // Every file holds a digit of its own, so a copy can be traced to its source.
  void SetUp() override {
    MakeFolder(f, "a");
    MakeFolder(f, "a\\b");
    MakeFolder(f, "empty");
    f.WriteBytes("x.txt", "1");
    f.WriteBytes("y.wav", "2");
    f.WriteBytes("a\\z.txt", "3");
    f.WriteBytes("a\\b\\w.txt", "4");
    f.WriteBytes("a\\b\\v.tmp", "5");
  }
  FileTestFolder f;
};

TEST_F(FolderTree, TraversalTakesPatternsRecursesAndObeysAnswers) {
  TRecorder r;
  r.root = f.Path();
  // y.wav matches neither pattern, and v.tmp matches *.tmp but is taken out again by the v.* after
  // <->. In these tests a pattern with <!> goes into subfolders, while one without it stays in its
  // folder.
  WString text = W("<!> \"" + f.Path() + "\" *.txt *.tmp <-> v.*");
  TFileSearchPattern pattern(text.c_str(), nullptr);
  long count = 0;
  EXPECT_TRUE(
      TFile::TraverseFolder(pattern, &Record, &r, nullptr, nullptr, nullptr, TFileTime(), &count));
  EXPECT_EQ(Sorted(r.events), Sorted({"+.", "x.txt", "+a", "a\\z.txt", "+a\\b", "a\\b\\w.txt",
                                      "-a\\b", "-a", "+empty", "-empty", "-."}));
  // Five is the number of files in the tree, y.wav and v.tmp included, not the three that were
  // reported.
  EXPECT_EQ(count, 5);

  // Files only in "a": its files and its leaving, none of its subfolders.
  TRecorder filesOnly;
  filesOnly.root = f.Path();
  filesOnly.filesOnlyIn = "a";
  TFile::TraverseFolder(pattern, &Record, &filesOnly, nullptr, nullptr, nullptr, TFileTime(),
                        nullptr);
  EXPECT_EQ(Sorted(filesOnly.events),
            Sorted({"+.", "x.txt", "+a", "a\\z.txt", "-a", "+empty", "-empty", "-."}));

  TRecorder stop;
  stop.root = f.Path();
  stop.onEnter = FFR_Stop;
  EXPECT_FALSE(TFile::TraverseFolder(pattern, &Record, &stop, nullptr, nullptr, nullptr,
                                     TFileTime(), nullptr));
  // A stop on entering the root leaves no further event, not even the "-." that would match it.
  EXPECT_EQ(stop.events, Strings{"+."});

  // A missing folder is no error.
  TFileSearchPattern missing(W(f.Path("nothing")).c_str(), nullptr);
  // The recorder would still answer a folder with FFR_Stop, which made the call above return
  // false; true therefore shows that no folder was entered.
  EXPECT_TRUE(TFile::TraverseFolder(missing, &Record, &stop, nullptr, nullptr, nullptr, TFileTime(),
                                    nullptr));
}

TEST_F(FolderTree, TraverseDirectoriesReportsFoldersOnly) {
  TRecorder r;
  r.root = f.Path();
  TFlexList<TFileName> folders;
  folders.Append(new TFileName(f.Folder()));
  TFile::TraverseDirectories(folders, &Record, &r, nullptr, nullptr, nullptr, TFileTime(), nullptr);
  EXPECT_EQ(Sorted(r.events),
            Sorted({"+.", "+a", "+a\\b", "-a\\b", "-a", "+empty", "-empty", "-."}));
}

TEST_F(FolderTree, TagFileSectionSetsTheFolderPattern) {
  // The wanted section lies between two others whose patterns must not leak in. Its heading
  // differs from the key in case and carries a comment, and is still found.
  f.WriteBytes("a\\tags.txt", "[other]\r\n*.wav\r\n[Music] // the key\r\n<!>\r\n*.t?t\r\n"
                              "<->\r\nw.txt\r\n[next]\r\n*.tmp\r\n");
  TRecorder r;
  r.root = f.Path();
  WString text = W("<!> \"" + f.Path() + "\" *.wav");
  TFileSearchPattern pattern(text.c_str(), nullptr);
  WString tag("tags.txt"), key("music");
  TFile::TraverseFolder(pattern, &Record, &r, nullptr, const_cast<unsigned short*>(tag.c_str()),
                        const_cast<unsigned short*>(key.c_str()), TFileTime(), nullptr);
  // The root keeps *.wav and yields y.wav. In "a" the tag file's *.t?t takes z.txt and tags.txt
  // instead, and w.txt, excluded after <->, is missing from "a\\b".
  EXPECT_EQ(Sorted(r.events), Sorted({"+.", "y.wav", "+a", "a\\z.txt", "a\\tags.txt", "+a\\b",
                                      "-a\\b", "-a", "+empty", "-empty", "-."}));
}

TEST_F(FolderTree, TagFileLinesCannotEscapeOrRewriteThePattern) {
  TFileSearchPattern pattern(W("\"" + f.Path() + "\"").c_str(), nullptr);
  // Here the key is written with its brackets, in the test above without them; both forms find
  // their section.
  WString tag("tags.txt"), key("[k]");
  // These point into tag and key, which have to stay alive and unchanged for all the traversals
  // below.
  void* p1 = const_cast<unsigned short*>(tag.c_str());
  void* p2 = const_cast<unsigned short*>(key.c_str());
  // A quote would close the quoted token and make "*.*" a pattern of its
  // own, taking every file.
  f.WriteBytes("tags.txt", "[k]\r\nq\" \"*.*\r\n");
  TRecorder r;
  r.root = f.Path();
  TFile::TraverseFolder(pattern, &Record, &r, nullptr, p1, p2, TFileTime(), nullptr);
  // x.txt and y.wav are absent, so "*.*" did not become a pattern. The tag file itself is reported
  // although no line in it matches its name.
  EXPECT_EQ(Sorted(r.events), Sorted({"+.", "tags.txt", "-."}));

  // Includes that leave the application's folder: by climbing, by a drive, from the drive's root,
  // and by going one folder down and two up. Every one has to end the traversal with an exception
  // that reaches the caller.
  for (std::string include :
       {"<..\\..\\secret>", "<C:\\Windows\\win>", "<\\secret>", "<sub\\..\\..\\x>"}) {
    f.WriteBytes("tags.txt", "[k]\r\n" + include + "\r\n");
    TRecorder e;
    e.root = f.Path();
    EXPECT_THROW(TFile::TraverseFolder(pattern, &Record, &e, nullptr, p1, p2, TFileTime(), nullptr),
                 TException)
        << include;
  }

  // An include file inside the application's folder is read.
  TFileName const app = TFileName::GetApplicationPath();
  // The process id keeps test runs at the same time apart. The tag file names the include without
  // its ".txt" extension, which the file on disk has.
  std::string const incTitle = "bascor-folders-include-" + std::to_string(GetCurrentProcessId());
  std::string const incPath = std::string(app.GetName().to_astr().c_str()) + "\\" + incTitle;
  HANDLE h = CreateFileA((incPath + ".txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  // 22 bytes: 18 characters of text and two line ends of two bytes. The comment and the blank line
  // must not become patterns.
  WriteFile(h, "y.wav // a comment\r\n\r\n", 22, &written, nullptr);
  CloseHandle(h);
  f.WriteBytes("tags.txt", "[k]\r\n<" + incTitle + ">\r\n");
  TRecorder inc;
  inc.root = f.Path();
  TFile::TraverseFolder(pattern, &Record, &inc, nullptr, p1, p2, TFileTime(), nullptr);
  // Deleted here by hand, because it lies outside the test folder and would not be removed with
  // it.
  DeleteFileA((incPath + ".txt").c_str());
  EXPECT_EQ(Sorted(inc.events), Sorted({"+.", "y.wav", "tags.txt", "-."}));
}

TEST_F(FolderTree, CopyCreatesOnlyFoldersThatReceiveFiles) {
  FileTestFolder out;
  TFile::CopyFolder(f.Folder(), false, out.Folder(), true, W("*.txt").c_str(), false, false);
  EXPECT_EQ(out.ReadBytes("x.txt"), "1");
  EXPECT_EQ(out.ReadBytes("a\\z.txt"), "3");
  EXPECT_EQ(out.ReadBytes("a\\b\\w.txt"), "4");
  EXPECT_FALSE(out.Exists("y.wav"));
  EXPECT_FALSE(out.Exists("a\\b\\v.tmp"));
  EXPECT_FALSE(out.Exists("empty"));

  FileTestFolder none;
  TFile::CopyFolder(f.Folder(), true, none.Folder(), true, nullptr, false, false);
  // Count includes folders, so zero also means that no empty folder was created. That leaves the
  // same destination usable for the next call.
  EXPECT_EQ(none.Count(), 0);
  TFile::CopyFolder(f.Folder(), false, none.Folder(), false, nullptr, true, false);
  EXPECT_EQ(none.ReadBytes("y.wav"), "2");
  // With false as the fourth argument the files of the root arrive, but its subfolders do not.
  EXPECT_FALSE(none.Exists("a"));
}

TEST_F(FolderTree, SyncKeepsNewerDestinations) {
  FileTestFolder out;
  out.WriteBytes("x.txt", "newer");
  FILETIME future;
  GetSystemTimeAsFileTime(&future);
  // One step of the high half is 2^32 units of 100 ns, about 430 seconds, so 100 steps put the
  // file roughly 12 hours ahead of the source.
  future.dwHighDateTime += 100;
  // Set after the file's bytes were written, since writing would stamp it with the present time.
  TFile::SetDateTime(out.Name("x.txt"), nullptr, nullptr, &future);
  TFile::SyncFolders(f.Folder(), false, out.Folder(), false, W("*.*").c_str(), false, false);
  EXPECT_EQ(out.ReadBytes("x.txt"), "newer");
  EXPECT_EQ(out.ReadBytes("y.wav"), "2");
}

TEST_F(FolderTree, DeleteKeepsReadOnlyFilesAndTheirFolders) {
  SetFileAttributesA(f.Path("a\\b\\w.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  TFile::DeleteFolder(f.Folder(), true, true, W("*").c_str(), false);
  EXPECT_TRUE(f.Exists("a\\b\\w.txt"));
  EXPECT_FALSE(f.Exists("a\\b\\v.tmp"));
  EXPECT_FALSE(f.Exists("a\\z.txt"));
  EXPECT_FALSE(f.Exists("x.txt"));
  EXPECT_FALSE(f.Exists("empty"));
  // The one entry left is "a", which stays together with "a\\b" because the read-only w.txt is
  // still inside.
  EXPECT_EQ(f.Count(), 1);

  // With true as the last argument the read-only file goes too, and with it the folders it had
  // kept.
  TFile::DeleteFolder(f.Name("a"), true, true, W("*").c_str(), true);
  EXPECT_EQ(f.Count(), 0);
}

TEST_F(FolderTree, DeleteEmptyFoldersAndMove) {
  FileTestFolder out;
  // With true as the second argument the source folder's own name is kept below the destination:
  // z.txt arrives as "a\\z.txt", whereas CopyFolder with false put x.txt directly into it.
  TFile::MoveFolder(f.Name("a"), true, out.Folder(), true, W("*.txt").c_str(), false, false);
  EXPECT_EQ(out.ReadBytes("a\\z.txt"), "3");
  EXPECT_EQ(out.ReadBytes("a\\b\\w.txt"), "4");
  // v.tmp does not match *.txt and stays behind, which also keeps "a" and "a\\b" in place for the
  // check at the end.
  EXPECT_TRUE(f.Exists("a\\b\\v.tmp"));
  EXPECT_FALSE(f.Exists("a\\z.txt"));

  MakeFolder(f, "empty\\e1");
  MakeFolder(f, "empty\\e1\\e2");
  // The result tells whether the folder remains, not whether the call worked: false here, where
  // nested empty folders vanish along with their parent, and true for "a", which still holds
  // v.tmp.
  EXPECT_FALSE(TFile::DeleteEmptyFolders(f.Name("empty")));
  EXPECT_FALSE(f.Exists("empty"));
  EXPECT_TRUE(TFile::DeleteEmptyFolders(f.Name("a")));
  EXPECT_TRUE(f.Exists("a\\b\\v.tmp"));
}

} // namespace
