/*
 * Runs TFileCache over small real files in passes: StartParallelReading, then GetNextFile and
 * ReleaseFile until null comes back, then EndParallelReading. Whether a file came from the archive
 * or from the disk is told by comparing the address or the first byte of its contents between two
 * passes. The tests also cover ending a pass early, file lists given as a search pattern, and a
 * file that cannot be loaded.
 */
#include "foundation/files/TFileCache.h"

#include "foundation/files/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Files f0.bin, f1.bin and so on, filled with 'a', 'b' and so on, so that the first byte tells
// which file an entry holds. The tests declare it before their cache, so the cache is destroyed
// while the folder still exists.
struct CacheFiles {
  FileTestFolder folder;
  TFlexList<TFileName> names;

  explicit CacheFiles(int count, std::size_t size = 100) {
    for (int i = 0; i < count; ++i) {
      std::string title = "f" + std::to_string(i) + ".bin";
      folder.WriteBytes(title.c_str(), std::string(size, static_cast<char>('a' + i)));
      names.Append(new TFileName(folder.Name(title.c_str())));
    }
  }
};

// Takes every file of one pass, checks its contents and hands it back;
// returns the contents' addresses in order.
std::vector<void*> TakeAll(TFileCache& cache, int expected) {
  std::vector<void*> seen;
  while (TFileInCache* entry = cache.GetNextFile()) {
    int const i = static_cast<int>(seen.size());
    // The index is the number of files seen so far, so this also checks that the files arrive in
    // list order.
    EXPECT_EQ(static_cast<char*>(entry->GetContents())[0], static_cast<char>('a' + i));
    // Read before the release, while the entry is still held. Callers compare the addresses and do
    // not read through them.
    seen.push_back(entry->GetContents());
    cache.ReleaseFile(entry);
  }
  EXPECT_EQ(static_cast<int>(seen.size()), expected);
  return seen;
}

// Replaces the bytes and then sets a fixed last write time, so that the file looks changed without
// relying on the clock's resolution. The time is set last because writing would stamp the file
// anew.
void Rewrite(FileTestFolder const& folder, char const* title, std::string const& bytes) {
  folder.WriteBytes(title, bytes);
  HANDLE h = CreateFileA(folder.Path(title).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  FILETIME later = {0x12345678, 0x01D00000};
  SetFileTime(h, nullptr, nullptr, &later);
  CloseHandle(h);
}

} // namespace

TEST(TFileCacheTest, ASecondPassTakesUnchangedFilesFromTheArchive) {
  CacheFiles files(3);
  TFileCache cache(1 << 20, 1 << 20);
  cache.SetFileList(files.names);
  cache.StartParallelReading();
  std::vector<void*> first = TakeAll(cache, 3);
  cache.EndParallelReading();

  // The same 100 bytes of 'b' under another time: TakeAll still finds the letter it expects.
  Rewrite(files.folder, "f1.bin", std::string(100, 'b'));
  cache.StartParallelReading();
  std::vector<void*> second = TakeAll(cache, 3);
  cache.EndParallelReading();
  // Equal addresses show that f0 and f2 kept their memory from the first pass. Nothing is said
  // about second[1], because a fresh load may land at any address.
  EXPECT_EQ(second[0], first[0]);
  EXPECT_EQ(second[2], first[2]);
  EXPECT_EQ(cache.Error(), 0);
}

// Other bytes of the same size under the old time stamp: to the archive the
// file looks unchanged, so only a fresh load can show them.
void RewriteKeepingTime(FileTestFolder const& folder, char const* title, std::string const& bytes) {
  // The time has to be fetched before the write below, which changes it, and is put back
  // afterwards.
  FILETIME written = {};
  HANDLE h = CreateFileA(folder.Path(title).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  GetFileTime(h, nullptr, nullptr, &written);
  CloseHandle(h);
  folder.WriteBytes(title, bytes);
  h = CreateFileA(folder.Path(title).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                  nullptr);
  SetFileTime(h, nullptr, nullptr, &written);
  CloseHandle(h);
}

// Runs one whole pass and returns one character per file, in order: "ab" for two files as created,
// "zb" once a rewritten f0.bin has been loaded again.
std::string FirstBytesOfPass(TFileCache& cache) {
  std::string firsts;
  cache.StartParallelReading();
  while (TFileInCache* entry = cache.GetNextFile()) {
    firsts += static_cast<char*>(entry->GetContents())[0];
    cache.ReleaseFile(entry);
  }
  cache.EndParallelReading();
  return firsts;
}

TEST(TFileCacheTest, WithoutAnArchiveEveryPassLoadsAgain) {
  struct {
    long archiveBytes;
    char const* secondPass;
  } const cases[] = {{0, "zb"}, {1 << 20, "ab"}};
  for (auto const& c : cases) {
    CacheFiles files(2);
    TFileCache cache(1 << 20, c.archiveBytes);
    cache.SetFileList(files.names);
    EXPECT_EQ("ab", FirstBytesOfPass(cache));
    RewriteKeepingTime(files.folder, "f0.bin", std::string(100, 'z'));
    // With an archive the unchanged-looking file comes from it; without, it is
    // loaded again and shows its new bytes.
    EXPECT_EQ(c.secondPass, FirstBytesOfPass(cache)) << c.archiveBytes;
  }
}

TEST(TFileCacheTest, TheWorkerWaitsForRoomAndEndingArchivesWhatIsReady) {
  CacheFiles files(3, 1000);
  // Room for 10 bytes against files of 1000, so a single loaded file already exceeds it and the
  // worker has to wait.
  TFileCache cache(10, 1 << 20);
  cache.SetFileList(files.names);
  cache.StartParallelReading();
  TFileInCache* entry = cache.GetNextFile();
  ASSERT_NE(entry, nullptr);
  void* firstContents = entry->GetContents();
  cache.ReleaseFile(entry);
  // Gives the worker time to load the next file and reach its wait before the pass is ended.
  Sleep(100);
  // The worker loaded one more file and waits for room: ending must not hang.
  cache.EndParallelReading();

  cache.StartParallelReading();
  entry = cache.GetNextFile();
  ASSERT_NE(entry, nullptr);
  // The pass starts again at f0, and the same address shows that its contents were archived
  // although the first pass was broken off.
  EXPECT_EQ(entry->GetContents(), firstContents);
  cache.ReleaseFile(entry);
  cache.EndParallelReading();
}

TEST(TFileCacheTest, SearchPatternsAreWalkedAndFailuresEndTheWorker) {
  CacheFiles files(2);
  TFileCache cache(1 << 20, 0);
  std::string pattern = "<!> \"" + files.folder.Path() + "\" *.bin";
  TString<unsigned short> text(pattern.c_str());
  cache.SetFileList(TMultiFileSearchPattern(text.c_str(), nullptr));
  cache.StartParallelReading();
  int count = 0;
  while (TFileInCache* entry = cache.GetNextFile()) {
    ++count;
    EXPECT_EQ(entry->GetSize(), 100u);
    cache.ReleaseFile(entry);
  }
  cache.EndParallelReading();
  // Just the number is checked, because the system lists a folder's files in no fixed order.
  EXPECT_EQ(count, 2);

  // A file held without sharing cannot be loaded.
  HANDLE held = CreateFileA(files.folder.Path("f0.bin").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  TFileCache failing(1 << 20, 0);
  failing.SetFileList(files.names);
  failing.StartParallelReading();
  // f0.bin comes first in the list and fails, so not even f1.bin is delivered. Null is also the
  // normal end of a pass; Error() tells the two apart.
  EXPECT_EQ(failing.GetNextFile(), nullptr);
  failing.EndParallelReading();
  EXPECT_EQ(failing.Error(), 1);
  // Closed before the test folder is removed, since a file held without sharing cannot be deleted.
  CloseHandle(held);
}
