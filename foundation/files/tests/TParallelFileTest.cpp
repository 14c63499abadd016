#include "foundation/TLibraryGlobals.h"
#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/files/TParallelReader.h"
#include "foundation/files/TParallelWriter.h"
#include "foundation/files/tests/FileTestFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace {

constexpr long kBlock = 65536;

struct WriteFaultGuard {
  explicit WriteFaultGuard(TFile::TWriteFault fault) { TFile::SetWriteFault(fault); }
  ~WriteFaultGuard() { TFile::SetWriteFault(nullptr); }
};

// Fails, with a full disk, the writes of the file named "victim.bin" from the
// given write on.
std::atomic<int> g_victimWrites{0};
std::atomic<int> g_failFrom{0};
unsigned long FailVictim(TFile const& file, unsigned long) {
  TString<char> name(file.GetName().GetName().c_str());
  if (std::strstr(name.c_str(), "victim.bin") == nullptr)
    return 0;
  if (++g_victimWrites >= g_failFrom)
    return ERROR_DISK_FULL;
  return 0;
}

std::string Pattern(long size, int seed) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  for (long i = 0; i < size; ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<char>((i * 7 + seed + i / 4096) & 0xFF);
  return bytes;
}

void WriteInPieces(TFile& file, std::string const& bytes, long piece) {
  for (std::size_t at = 0; at < bytes.size(); at += static_cast<std::size_t>(piece)) {
    long n = static_cast<long>(
        std::min<std::size_t>(static_cast<std::size_t>(piece), bytes.size() - at));
    file.WriteInCache(bytes.data() + at, n);
  }
}

std::string RaisedText(void (*action)(TFile&), TFile& file) {
  try {
    action(file);
  } catch (TException const& e) {
    return e.GetText();
  }
  return "<nothing raised>";
}

} // namespace

TEST(TParallelWriterTest, WriteBehindFileGetsAllItsBytesInOrder) {
  FileTestFolder folder;
  std::string const bytes = Pattern(10 * kBlock + 12345, 3);
  TFile file(folder.Name("out.bin"),
             TFile::OF_Create | TFile::OF_ReadWrite | TFile::OF_WriteBehind);
  ASSERT_TRUE(TLibraryGlobals::GetInstance()->GetParallelWriter().IsRunning());
  WriteInPieces(file, bytes, 10000);
  file.WaitEndOfCacheWriting();
  EXPECT_EQ(file.GetCurrentPos(), static_cast<long>(bytes.size()));
  // The wait returns only once the thread has written every block.
  EXPECT_EQ(file.GetSize(), static_cast<long>(bytes.size()));
  file.Close();
  EXPECT_TRUE(folder.ReadBytes("out.bin") == bytes);
}

TEST(TParallelWriterTest, FailedBackgroundWriteIsReportedAndOtherFilesAreWritten) {
  FileTestFolder folder;
  WriteFaultGuard guard(FailVictim);
  g_victimWrites = 0;
  g_failFrom = 3;
  std::string const bytes = Pattern(8 * kBlock, 5);
  int const flags = TFile::OF_Create | TFile::OF_ReadWrite | TFile::OF_WriteBehind;
  TFile victim(folder.Name("victim.bin"), flags);
  TFile other(folder.Name("other.bin"), flags);
  WriteInPieces(other, bytes, kBlock);
  // The failure reaches the owner at its next cached write or at the wait,
  // whichever comes after the thread met it.
  static std::string const* s_bytes;
  s_bytes = &bytes;
  std::string text = RaisedText(
      [](TFile& f) {
        WriteInPieces(f, *s_bytes, kBlock);
        f.WaitEndOfCacheWriting();
      },
      victim);
  EXPECT_NE(text.find("disk space"), std::string::npos) << text;
  // The file stays failed: later cached writes are refused too.
  text = RaisedText([](TFile& f) { f.WriteInCache("x", 1); }, victim);
  EXPECT_NE(text.find("disk space"), std::string::npos) << text;
  // Only the blocks before the failure reached the disk; nothing after them.
  EXPECT_EQ(victim.GetSize(), 2 * kBlock);
  other.Close();
  EXPECT_TRUE(folder.ReadBytes("other.bin") == bytes);
}

TEST(TParallelWriterTest, CloseReportsAFailedBackgroundWrite) {
  FileTestFolder folder;
  WriteFaultGuard guard(FailVictim);
  // The failure of the first block, and of the last partial block alone.
  for (int failFrom : {1, 2}) {
    g_victimWrites = 0;
    g_failFrom = failFrom;
    TFile file(folder.Name("victim.bin"),
               TFile::OF_Create | TFile::OF_ReadWrite | TFile::OF_WriteBehind);
    // The first block is queued by the last cached write: a failure met by
    // the thread before a later cached write would be raised by that write.
    WriteInPieces(file, Pattern(kBlock + 100, 1), (kBlock + 100) / 2);
    std::string text = RaisedText([](TFile& f) { f.Close(); }, file);
    EXPECT_NE(text.find("disk space"), std::string::npos) << failFrom << ": " << text;
    EXPECT_FALSE(file.IsOpen());
  }
}

namespace {

TParallelReader& Reader() {
  return TLibraryGlobals::GetInstance()->GetParallelReader();
}

// Helps the thread until the reader holds count read ranges.
bool WaitForDone(long count) {
  for (int i = 0; i < 500 && Reader().GetDoneCount() < count; ++i) {
    if (!TFile::ParallelReaderReadNext())
      Sleep(10);
  }
  return Reader().GetDoneCount() >= count;
}

// Helps the thread until the reader holds the range of the file at position.
// Waiting for a count of read ranges is not enough where two ranges are on
// their way: the second one may be read first.
bool WaitForRange(TFile& file, long position, long size, long tag) {
  for (int i = 0; i < 500; ++i) {
    long at = position, length = size;
    if (file.SuggestReadFromCacheState(&at, &length, tag))
      return at == position && length == size;
    if (!TFile::ParallelReaderReadNext())
      Sleep(10);
  }
  return false;
}

struct PageBlock {
  PageBlock() : block(AllocFromPageCache(kBlock, false, 0)) {}
  ~PageBlock() { ReturnToPageCache(block); }
  std::string Bytes(long n) const { return std::string(static_cast<char*>(block.pointer), n); }
  TMemoryBlock block;
};

} // namespace

TEST(TParallelReaderTest, SequentialReaderGetsTheNextRangeReadInTheBackground) {
  FileTestFolder folder;
  std::string const bytes = Pattern(4 * kBlock, 9);
  folder.WriteBytes("in.bin", bytes);
  TFile file(folder.Name("in.bin"), TFile::OF_Read | TFile::OF_ReadAhead);
  ASSERT_TRUE(Reader().IsRunning());
  PageBlock buffer;
  long got = 0;
  for (long at = 0; at < 4 * kBlock; at += kBlock) {
    void* const before = buffer.block.pointer;
    ASSERT_TRUE(file.ReadAligned(at, buffer.block, kBlock, true, &got, TFile::CM_Sequential, false,
                                 0, false, 1, 2000));
    ASSERT_EQ(got, kBlock);
    EXPECT_TRUE(buffer.Bytes(kBlock) == bytes.substr(static_cast<std::size_t>(at), kBlock)) << at;
    // From the second range on the data came by exchanging buffers.
    if (at > 0) {
      EXPECT_NE(buffer.block.pointer, before) << at;
    }
    // The range after the last one is empty and nothing is kept of it.
    if (at + kBlock < 4 * kBlock) {
      ASSERT_TRUE(WaitForRange(file, at + kBlock, kBlock, 1)) << at;
    }
  }
  // Closing the file drops what was read ahead for it.
  file.Close();
  EXPECT_EQ(Reader().GetDoneCount(), 0);
  EXPECT_EQ(Reader().GetPendingRequestCount(), 0);
}

// A reader that takes longer than the lifetime of the ranges read ahead for it
// (a busy machine, a reader at work between its reads) still finds them: they
// were taken, once expired, as the blocks of its own later ranges, with no
// spare page memory about, so that it read them itself.
TEST(TParallelReaderTest, RangesReadAheadWaitForAReaderSlowerThanTheirLifetime) {
  FileTestFolder folder;
  long const count = 6;
  long const lifetime = 1;
  std::string const bytes = Pattern(count * kBlock, 3);
  folder.WriteBytes("in.bin", bytes);
  TFile file(folder.Name("in.bin"), TFile::OF_Read | TFile::OF_ReadAhead);
  PageBlock buffer;
  long got = 0;
  for (long at = 0; at < count * kBlock; at += kBlock) {
    void* const before = buffer.block.pointer;
    ASSERT_TRUE(file.ReadAligned(at, buffer.block, kBlock, true, &got, TFile::CM_Sequential, false,
                                 0, false, 1, lifetime));
    ASSERT_EQ(got, kBlock);
    EXPECT_TRUE(buffer.Bytes(kBlock) == bytes.substr(static_cast<std::size_t>(at), kBlock)) << at;
    if (at > 0) {
      EXPECT_NE(buffer.block.pointer, before) << at << ": read by the reader itself";
    }
    // The ranges on their way (one after the first read, then two) are
    // read, and outlive their lifetime before the reader comes back, with
    // nothing to spare in the page cache. (Asking for a range by
    // SuggestReadFromCacheState would lengthen its life.)
    long const left = count - 1 - at / kBlock;
    ASSERT_TRUE(WaitForDone(std::min(at == 0 ? 1L : 2L, left))) << at;
    Sleep(40);
    ClearAllCachedPageAlignedMemory(false);
  }
  file.Close();
  EXPECT_EQ(Reader().GetDoneCount(), 0);
  EXPECT_EQ(Reader().GetPendingRequestCount(), 0);
}

TEST(TParallelReaderTest, LongStreamsReadAheadOfTheReaderGiveEveryRangeOnce) {
  FileTestFolder folder;
  long const count = 80;
  std::string const bytes = Pattern(count * kBlock, 6);
  folder.WriteBytes("in.bin", bytes);
  PageBlock buffer;
  long got = 0;
  // Forwards, without waiting: the reader overtakes the thread now and then
  // and reads those ranges itself; backwards with an overlap of one page.
  struct Case {
    bool backwards;
    long overlap;
  };
  for (Case c : {Case{false, 0}, Case{true, 4096}}) {
    TFile file(folder.Name("in.bin"), TFile::OF_Read | TFile::OF_ReadAhead);
    long const step = kBlock - c.overlap;
    long at = c.backwards ? (count - 1) * kBlock : 0;
    for (int n = 0; at >= 0 && at + kBlock <= count * kBlock;
         ++n, at += c.backwards ? -step : step) {
      ASSERT_TRUE(file.ReadAligned(at, buffer.block, kBlock, true, &got, TFile::CM_Sequential,
                                   c.backwards, c.overlap, false, 5, 2000));
      ASSERT_EQ(got, kBlock) << at;
      ASSERT_TRUE(buffer.Bytes(kBlock) == bytes.substr(static_cast<std::size_t>(at), kBlock))
          << c.backwards << " " << at;
      // Now and then the reader works while the thread reads on.
      if (n % 16 == 15)
        Sleep(20);
    }
    file.Close();
    EXPECT_EQ(Reader().GetDoneCount(), 0);
    EXPECT_EQ(Reader().GetPendingRequestCount(), 0);
  }
}

TEST(TParallelReaderTest, ReadersWithDifferentTagsKeepApart) {
  FileTestFolder folder;
  std::string const bytes = Pattern(3 * kBlock, 4);
  folder.WriteBytes("in.bin", bytes);
  TFile file(folder.Name("in.bin"), TFile::OF_Read | TFile::OF_ReadAhead);
  PageBlock one, two;
  long got = 0;
  ASSERT_TRUE(file.ReadAligned(0, one.block, kBlock, true, &got, TFile::CM_Sequential, false, 0,
                               false, 1, 2000));
  ASSERT_TRUE(WaitForDone(1));
  long position = kBlock + 100, size = 10;
  EXPECT_TRUE(file.SuggestReadFromCacheState(&position, &size, 1));
  EXPECT_EQ(position, kBlock);
  EXPECT_EQ(size, kBlock);
  EXPECT_FALSE(file.SuggestReadFromCacheState(&position, &size, 2));
  // Tag 2 reads the range itself and leaves tag 1's block where it is.
  void* const mine = two.block.pointer;
  ASSERT_TRUE(file.ReadAligned(kBlock, two.block, kBlock, true, &got, TFile::CM_Sequential, false,
                               0, true, 2, 2000));
  EXPECT_EQ(two.block.pointer, mine);
  EXPECT_TRUE(two.Bytes(kBlock) == bytes.substr(kBlock, kBlock));
  EXPECT_EQ(Reader().GetDoneCount(), 1);
  // Flushing tag 1 forgets its block.
  TFile::FlushReadCache(1);
  EXPECT_EQ(Reader().GetDoneCount(), 0);
}

TEST(TParallelReaderTest, KeptRangeIsCopiedAndShortEndIsNeverConsumed) {
  FileTestFolder folder;
  std::string const bytes = Pattern(kBlock + 1000, 2);
  folder.WriteBytes("in.bin", bytes);
  TFile file(folder.Name("in.bin"), TFile::OF_Read | TFile::OF_ReadAhead);
  PageBlock buffer;
  long got = 0;
  // A keeping read of the short end stores a final copy of it.
  ASSERT_TRUE(file.ReadAligned(kBlock, buffer.block, kBlock, true, &got, TFile::CM_Keep, false, 0,
                               false, 3, 2000));
  ASSERT_EQ(got, 1000);
  ASSERT_EQ(Reader().GetDoneCount(), 1);
  std::memset(buffer.block.pointer, 0, kBlock);
  // Later reads inside it are served from the copy, even consuming ones.
  for (int round = 0; round < 2; ++round) {
    void* const before = buffer.block.pointer;
    ASSERT_TRUE(file.ReadAligned(kBlock + 100, buffer.block, 500, true, &got, TFile::CM_Sequential,
                                 false, 0, false, 3, 2000));
    EXPECT_EQ(got, 500);
    EXPECT_EQ(buffer.block.pointer, before);
    EXPECT_TRUE(buffer.Bytes(500) == bytes.substr(kBlock + 100, 500));
    EXPECT_EQ(Reader().GetDoneCount(), 1);
    EXPECT_EQ(Reader().GetPendingRequestCount(), 0);
  }
}

// An aligned read at the position where the file already stands is not sought
// again: whatever moved the file there, the bytes are those of the range.
TEST(TParallelReaderTest, AlignedReadsGiveTheirRangeWhereverTheFileStood) {
  FileTestFolder folder;
  std::string const bytes = Pattern(6 * kBlock, 5);
  folder.WriteBytes("in.bin", bytes);
  TFile file(folder.Name("in.bin"), TFile::OF_Read | TFile::OF_ReadAhead);
  PageBlock buffer;
  long got = 0;
  char small[100];
  auto const aligned = [&](long at, TFile::ECacheMode mode) {
    got = 0;
    ASSERT_TRUE(
        file.ReadAligned(at, buffer.block, kBlock, true, &got, mode, false, 0, false, 7, 2000))
        << at;
    ASSERT_EQ(got, kBlock) << at;
    EXPECT_TRUE(buffer.Bytes(kBlock) == bytes.substr(static_cast<std::size_t>(at), kBlock)) << at;
  };
  aligned(0, TFile::CM_None);
  // Where the last read ended.
  aligned(kBlock, TFile::CM_None);
  EXPECT_EQ(file.GetPosition(), 2 * kBlock);
  // After a plain read of a few bytes.
  ASSERT_TRUE(file.ReadData(small, sizeof small, true, &got));
  aligned(2 * kBlock + 100, TFile::CM_None);
  // Back to the start, and after a seek of the caller's.
  aligned(0, TFile::CM_None);
  EXPECT_EQ(file.Seek(3 * kBlock, TFile::SO_Begin, true), 3 * kBlock);
  aligned(3 * kBlock, TFile::CM_None);
  aligned(100, TFile::CM_None);
  // While the thread reads ranges ahead of a sequential reader and so moves
  // the file under its lock.
  for (long at = 0; at + kBlock <= 6 * kBlock; at += kBlock) {
    aligned(at, TFile::CM_Sequential);
    aligned(at, TFile::CM_None);
  }
}
