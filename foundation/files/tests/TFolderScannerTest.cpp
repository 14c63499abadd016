/*
 * Checks folder searches against a small real tree on disk and the ordering of found entries in
 * memory. The ScannerTree fixture builds the tree anew for each of its tests: a folder named like
 * a text file, a dot folder and hidden items show how a search treats them. Names turns a result
 * list into sorted relative names, so the order the system reports does not matter. A scanner
 * object is configured first, then Run does the search, and only then are its results read.
 */
#include "foundation/files/TFolderScanner.h"
#include "foundation/files/tests/FileNameTestText.h"
#include "foundation/files/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Strings;

// Names relative to the test folder, sorted: the system lists them unsorted.
Strings Names(TFlexList<TFileName> const& list, FileTestFolder const& f) {
  Strings out;
  for (TFileName* n = list.GetFirst(); n; n = list.GetNext(n)) {
    // Cuts off the folder path and the separator after it. substr throws std::out_of_range when a
    // name is shorter than that prefix.
    out.push_back(std::string(n->GetName().to_astr().c_str()).substr(f.Path().size() + 1));
  }
  std::sort(out.begin(), out.end());
  return out;
}

class ScannerTree : public ::testing::Test {
protected:
  void SetUp() override {
    // CreateDirectoryA makes one level per call, so sub has to come before sub\deep. The folder
    // d.txt matches *.txt by name, which tells folders and files apart in the expected lists.
    for (char const* d : {"sub", "sub\\deep", ".dot", "d.txt", "hid"}) {
      CreateDirectoryA(f.Path(d).c_str(), nullptr);
    }
    SetFileAttributesA(f.Path("hid").c_str(), FILE_ATTRIBUTE_HIDDEN);
    for (char const* name : {"a.txt", "b.wav", "sub\\c.txt", "sub\\deep\\e.txt", ".dot\\f.txt",
                             "hid\\g.txt", "h.txt"}) {
      f.WriteBytes(name, "x");
    }
    // Attributes can only be set on an existing item, so this follows the writes.
    SetFileAttributesA(f.Path("h.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  }
  FileTestFolder f;
};

TEST_F(ScannerTree, FindFilesByPatternsAndDepth) {
  TFlexList<TFileName> flat;
  // Two matches, a.txt and the hidden h.txt; the folder d.txt matches the pattern but is not
  // counted as a file.
  EXPECT_EQ(FindFiles(flat, f.Folder(), false, W("*.txt").c_str()), 2);
  EXPECT_EQ(Names(flat, f), (Strings{"a.txt", "h.txt"}));

  TFlexList<TFileName> twice;
  // The patterns split at the bar do not exclude each other: a.txt fits both and is listed twice.
  FindFiles(twice, f.Folder(), false, W("*.txt|a.*").c_str());
  EXPECT_EQ(Names(twice, f), (Strings{"a.txt", "a.txt", "h.txt"}));

  // Folders whose names begin with a dot are never entered.
  TFlexList<TFileName> deep;
  FindFiles(deep, f.Folder(), true, W("*.txt").c_str());
  EXPECT_EQ(Names(deep, f),
            (Strings{"a.txt", "h.txt", "hid\\g.txt", "sub\\c.txt", "sub\\deep\\e.txt"}));
}

TEST_F(ScannerTree, FindFilesIntoAMapOfRecords) {
  TFlexHashMap<TFileInfo> files;
  EXPECT_EQ(FindFiles(files, f.Folder(), true, W("*.txt").c_str(), false), 5);
  // The lookup goes by equality with a key built from the name alone; the size of 1 comes from the
  // stored record, since the fixture writes one byte.
  TFileInfo const key(f.Name("sub\\c.txt"), true, false);
  TFileInfo const* c = files.FindEqual(key);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetSize(), 1);
  EXPECT_FALSE(c->IsFolder());

  // Folders are recorded once each, files as matched.
  TFlexHashMap<TFileInfo> withFolders;
  // The count is one file plus four folders. Even without recursion sub\deep is recorded, while
  // .dot is left out.
  EXPECT_EQ(FindFiles(withFolders, f.Folder(), false, W("a.*").c_str(), true), 5);
  TFlexList<TFileName> names;
  for (TFileInfo* e = withFolders.GetFirst(); e; e = withFolders.GetNext(e)) {
    names.Append(new TFileName(e->GetName()));
  }
  EXPECT_EQ(Names(names, f), (Strings{"a.txt", "d.txt", "hid", "sub", "sub\\deep"}));
}

TEST_F(ScannerTree, SkipHiddenStoreFoldersAndProbes) {
  TFolderScanner hidden(f.Folder(), W("*.txt").c_str(), true, true);
  // Must be set before Run. It drops h.txt itself and also hid\g.txt, whose own attribute is not
  // hidden but whose folder is.
  hidden.SkipHiddenItems(true);
  hidden.Run();
  Strings found;
  // Names come back as strings, and an empty one ends the walk.
  for (TString<char> n = hidden.GetFirst(); !n.IsEmpty(); n = hidden.GetNext()) {
    found.push_back(std::string(n.c_str()).substr(f.Path().size() + 1));
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Strings{"a.txt", "sub\\c.txt", "sub\\deep\\e.txt"}));
  EXPECT_EQ(hidden.GetNumFile(), 3);

  TFolderScanner folders(f.Folder(), W("*.txt").c_str(), true, false);
  folders.SetStoreFolders(true);
  folders.Run();
  std::vector<std::pair<std::string, bool>> entries;
  for (TFoundFile* e = folders.GetFoundFiles().GetFirst(); e;
       e = folders.GetFoundFiles().GetNext(e)) {
    // cFileName carries no path, so the entries compare without cutting. Only sub holds another
    // folder, so its flag alone is true.
    entries.push_back({std::string(e->GetData().cFileName), e->HasSubFolders()});
  }
  std::sort(entries.begin(), entries.end());
  // One level of folders, each probed; no file below the first level.
  std::vector<std::pair<std::string, bool>> const expected = {
      {"a.txt", false}, {"d.txt", false}, {"h.txt", false}, {"hid", false}, {"sub", true}};
  EXPECT_EQ(entries, expected);

  EXPECT_TRUE(ExistSubFolder(f.Folder()));
  EXPECT_FALSE(ExistSubFolder(f.Name("sub\\deep")));
  EXPECT_FALSE(ExistSubFolder(f.Name(".dot")));
  EXPECT_FALSE(ExistSubFolder(f.Name("missing")));
}

// Records each call and then answers false, so the lists show how far the scan goes after a
// refusal.
struct TStopper : TFolderScanner {
  using TFolderScanner::TFolderScanner;
  bool OnFile(TFileName const& name, WIN32_FIND_DATAA const*, unsigned long index) override {
    seen.push_back(std::string(name.GetName().to_astr().c_str()));
    indexes.push_back(index);
    return false;
  }
  Strings seen;
  std::vector<unsigned long> indexes;
};

TEST_F(ScannerTree, RootsAsSearchTextsAndStoppingHooks) {
  TFlexList<TFileName> roots;
  // One root can carry several patterns: the second one, a.*, has no path of its own and is
  // searched in the folder of the first. This root gives b.wav and a.txt, the next gives c.txt and
  // the last nothing, hence 3.
  roots.Append(new TFileName((f.Path("*.wav") + "|a.*").c_str()));
  roots.Append(new TFileName(f.Path("sub\\c.txt").c_str()));
  roots.Append(new TFileName(f.Path("sub\\nothing.txt").c_str()));
  TFolderScanner scanner(roots, nullptr, true, false);
  scanner.Run();
  EXPECT_EQ(scanner.GetNumFile(), 3);

  // A hook that answers false stops its root only.
  TStopper stopper(roots, nullptr, false, false);
  stopper.Run();
  EXPECT_EQ(stopper.seen.size(), 2u);
  // The index runs on across roots instead of starting again at 0 for the second one.
  EXPECT_EQ(stopper.indexes, (std::vector<unsigned long>{0, 1}));
}

TEST_F(ScannerTree, FindFoldersListsEveryFolderAndCountsFiles) {
  TFlexList<TFileName> list;
  // The result counts matching files, not listed folders: six .txt files, including .dot\f.txt,
  // against five folders in the list.
  EXPECT_EQ(FindFolders(list, f.Folder(), true, W("*.txt").c_str()), 6);
  EXPECT_EQ(Names(list, f), (Strings{".dot", "d.txt", "hid", "sub", "sub\\deep"}));
  TFlexList<TFileName> none;
  // A missing start folder gives -1, distinct from 0 for no matching files.
  EXPECT_EQ(FindFolders(none, f.Name("missing"), true, W("*").c_str()), -1);
}

TEST(TFoundFile, FoldersFirstInEveryMode) {
  WIN32_FIND_DATAA folder = {}, file = {};
  folder.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  file.nFileSizeLow = 5;
  // The folder has the later name, so a plain comparison by name would put it last.
  TFoundFile a(TFileName("C:\\z"), &folder), b(TFileName("C:\\a"), &file);
  for (int mode : {0, 1, 2, 3}) {
    EXPECT_LT(a.Compare(b, mode), 0);
    EXPECT_GT(b.Compare(a, mode), 0);
  }
  WIN32_FIND_DATAA bigger = file;
  bigger.nFileSizeLow = 9;
  // Name and size disagree here: mode 2 puts 5 bytes before 9, while mode 0 puts C:\0 before C:\a.
  EXPECT_LT(b.Compare(TFoundFile(TFileName("C:\\0"), &bigger), 2), 0);
  EXPECT_GT(b.Compare(TFoundFile(TFileName("C:\\0"), &bigger), 0), 0);
}

} // namespace
