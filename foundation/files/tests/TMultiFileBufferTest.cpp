/*
 * Checks a buffer that gives file data to callers as pointers, for reading in both directions and
 * for writing. A test opens a file, registers it on a channel of a TMultiFileBuffer, asks for a
 * pointer at a file offset and validates that pointer again as it moves, since the next bytes may
 * lie in another buffer. Writers flush at the end or let destruction finish the work. TSource
 * hides whether data comes from ordinary reads or from a mapping, so the same reading loops run
 * over four kinds of source. Files and mappings are declared before the buffer and so outlive it.
 */
#include "foundation/files/TMultiFileBuffer.h"

#include "foundation/files/TBufferedFile.h"
#include "foundation/files/tests/FileTestFolder.h"
#include "foundation/memory/TMemoryBlock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Every 2-byte element holds the low 16 bits of its offset / 2 mixed with a
// slower count, so that a byte served from a wrong place shows.
std::string Pattern(long size) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  for (long i = 0; i < size; ++i) {
    // Multiplying by 131 alone would repeat after 256 bytes; the slower count breaks that. Byte 0
    // is 0, byte 4096 is 1 and byte 65536 is 16, so data shifted by a page or a whole buffer is
    // noticed.
    bytes[static_cast<std::size_t>(i)] = static_cast<char>((i * 131 + i / 4093) & 0xFF);
  }
  return bytes;
}

// Changes bytes through a second handle while the file under test stays open. That works only if
// both handles share reading and writing, which is why TSource opens with OF_ShareReadWrite. A
// failed assertion leaves only this helper, and the calling test goes on.
void Overwrite(std::string const& path, long offset, std::string const& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SetFilePointer(h, offset, nullptr, FILE_BEGIN);
  DWORD written = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
}

// The first three read through a TFile and differ in read-ahead and cache mode; the last goes
// through views of a mapping.
enum EKind { K_Classic, K_ClassicReadAhead, K_ClassicKeep, K_Mapped };

// Owns the file and, for K_Mapped, the mapping over it. It must outlive the TMultiFileBuffer it
// registers with, so the tests declare it first.
struct TSource {
  TSource(FileTestFolder const& folder, char const* title, EKind kind) : kind(kind) {
    int flags = TFile::OF_Read | TFile::OF_ShareReadWrite;
    if (kind == K_ClassicReadAhead || kind == K_ClassicKeep) {
      flags |= TFile::OF_ReadAhead;
    }
    file = std::make_unique<TFile>(folder.Name(title), flags);
    if (kind == K_Mapped) {
      mapped = std::make_unique<TMemoryMappedFile>(*file, false, 0);
    }
  }
  // Has to agree with the open flags: the two kinds opened with OF_ReadAhead name a cache mode,
  // the others use CM_None. The tests pass the result to the buffer's constructor.
  TFile::ECacheMode CacheMode() const {
    return kind == K_ClassicReadAhead ? TFile::CM_Sequential
           : kind == K_ClassicKeep    ? TFile::CM_Keep
                                      : TFile::CM_None;
  }
  // Registers on channel 0 in one of two ways, chosen by whether a mapping exists. The offset and
  // length are the same for both, so a test needs no case of its own for mapped files.
  TBufferedFile* Register(TMultiFileBuffer& buffer, long dataStart, long dataLength,
                          long elementsPerFrame, long elementSize, long bufferSize) {
    if (mapped) {
      return TMappedBufferedFile::Register(buffer, 0, *mapped, dataStart, dataLength,
                                           elementsPerFrame, elementSize, bufferSize, false);
    }
    return TClassicBufferedFile::Register(buffer, 0, *file, dataStart, dataLength, elementsPerFrame,
                                          elementSize, bufferSize, false);
  }

  EKind kind;
  std::unique_ptr<TFile> file;
  // Declared after the file because members are destroyed in reverse order: the mapping goes
  // before the TFile it refers to.
  std::unique_ptr<TMemoryMappedFile> mapped;
};

EKind const kKinds[] = {K_Classic, K_ClassicReadAhead, K_ClassicKeep, K_Mapped};

} // namespace

TEST(TMultiFileBufferTest, AReadBufferHoldsTwoBuffersPerChannelAtLeast) {
  // One channel asking for one buffer gets 2. Three channels need at least 6, so the 10 asked for
  // below stand. A writer gets one per channel, 3, however many are asked for.
  TMultiFileBuffer one(TMultiFileBuffer::M_Read, 1, 1, TFile::CM_Sequential,
                       TMultiFileBuffer::kThreadProcessId, 2000);
  EXPECT_EQ(one.GetNumBuffers(), 2);
  TMultiFileBuffer many(TMultiFileBuffer::M_Read, 3, 10, TFile::CM_None, 0, 2000);
  EXPECT_EQ(many.GetNumBuffers(), 10);
  TMultiFileBuffer writer(TMultiFileBuffer::M_Write, 3, 10, TFile::CM_None, 0, 2000);
  EXPECT_EQ(writer.GetNumBuffers(), 3);
  EXPECT_TRUE(writer.WriteMode());
}

TEST(TMultiFileBufferTest, ReadingForwardDeliversEveryByteOnceInOrder) {
  FileTestFolder folder;
  long const size = 300000;
  long const dataStart = 44;
  std::string const bytes = Pattern(size);
  folder.WriteBytes("data", bytes);
  for (EKind kind : kKinds) {
    SCOPED_TRACE(kind);
    TSource source(folder, "data", kind);
    TMultiFileBuffer buffer(TMultiFileBuffer::M_Read, 1, 1, source.CacheMode(),
                            TMultiFileBuffer::kThreadProcessId, 2000);
    // Frames of 2 elements of 2 bytes; the data ends on a whole frame.
    long const dataLength = (size - dataStart) / 4 * 4;
    source.Register(buffer, dataStart, dataLength, 2, 2, 65536);
    auto* p = static_cast<char*>(buffer.GetVirtualPointer(dataStart, 0));
    ASSERT_NE(p, nullptr);
    // With kThreadProcessId the id is that constant plus the id of the thread using the buffer;
    // other tests pass plain numbers.
    EXPECT_EQ(buffer.GetProcessId(),
              TMultiFileBuffer::kThreadProcessId + static_cast<long>(GetCurrentThreadId()));
    long mismatches = 0;
    for (long offset = dataStart; offset < dataStart + dataLength; offset += 2) {
      // The call takes the address of a void pointer because it may replace the pointer. Once p
      // has stepped past the last byte of a buffer, it comes back pointing into the next one at
      // the same file offset, which the following assertion confirms.
      void* v = p;
      buffer.ValidateVirtualPointer(&v, 0);
      p = static_cast<char*>(v);
      ASSERT_NE(p, nullptr) << offset;
      ASSERT_EQ(buffer.VirtualPointerToFileOffset(p, 0), offset);
      ASSERT_GE(buffer.GetAvailableBytesFromVirtualPointer(p, 0), 2) << offset;
      // Differences are counted and checked once after the loop; an expectation per element could
      // print many thousands of failures.
      if (std::memcmp(p, bytes.data() + offset, 2) != 0) {
        ++mismatches;
      }
      p += 2;
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(TMultiFileBufferTest, ReadingBackwardReachesTheDataStart) {
  FileTestFolder folder;
  long const size = 200000;
  std::string const bytes = Pattern(size);
  folder.WriteBytes("data", bytes);
  for (EKind kind : kKinds) {
    // A start of 0 and one of 44 end at the same place, 200000, but only the first begins on a
    // page boundary.
    for (long dataStart : {0L, 44L}) {
      SCOPED_TRACE(std::to_string(kind) + " " + std::to_string(dataStart));
      TSource source(folder, "data", kind);
      TMultiFileBuffer buffer(TMultiFileBuffer::M_Read, 1, 1, source.CacheMode(), 7, 2000);
      long const dataLength = (size - dataStart) / 4 * 4;
      long const dataEnd = dataStart + dataLength;
      source.Register(buffer, dataStart, dataLength, 2, 2, 65536);
      // A backward pointer stands just after the element to read.
      auto* p = static_cast<char*>(buffer.GetVirtualPointerBackward(dataEnd, 0));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(buffer.VirtualPointerToFileOffset(p, 0), dataEnd);
      long mismatches = 0;
      // The offset must be signed: with a data start of 0 the loop ends when it reaches -2.
      for (long offset = dataEnd - 2; offset >= dataStart; offset -= 2) {
        void* v = p;
        buffer.ValidateVirtualPointerBackward(&v, 0);
        p = static_cast<char*>(v);
        ASSERT_NE(p, nullptr) << offset;
        ASSERT_GE(buffer.GetAvailableBytesBeforeVirtualPointer(p, 0), 2) << offset;
        // Stepping back comes after validation, which has made sure that the two bytes before p
        // are loaded. The forward loop does it the other way round, reading first and then
        // stepping.
        p -= 2;
        ASSERT_EQ(buffer.VirtualPointerToFileOffset(p, 0), offset);
        if (std::memcmp(p, bytes.data() + offset, 2) != 0) {
          ++mismatches;
        }
      }
      EXPECT_EQ(mismatches, 0);
      // Asking backward from the data start itself stays in the data.
      p = static_cast<char*>(buffer.GetVirtualPointerBackward(dataStart, 0));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(buffer.VirtualPointerToFileOffset(p, 0), dataStart);
      EXPECT_EQ(*p, bytes[static_cast<std::size_t>(dataStart)]);
    }
  }
}

TEST(TMultiFileBufferTest, WithCommitStatusOffABufferIsPreparedButNotLoaded) {
  FileTestFolder folder;
  folder.WriteBytes("data", Pattern(100000));
  for (EKind kind : {K_Classic, K_Mapped}) {
    SCOPED_TRACE(kind);
    TSource source(folder, "data", kind);
    TMultiFileBuffer buffer(TMultiFileBuffer::M_Read, 1, 1, TFile::CM_None, 0, 2000);
    // A data length of 0 takes the data up to the end of the file.
    source.Register(buffer, 0, 0, 1, 1, 16384);
    buffer.SetCommitStatus(false);
    EXPECT_FALSE(buffer.GetCommitStatus());
    // Null is the expected answer while loading is off, not an error; the same request succeeds
    // once the status is on again.
    EXPECT_EQ(buffer.GetVirtualPointer(5000, 0), nullptr);
    // Bytes changed after the request are what the later load sees.
    Overwrite(folder.Path("data"), 5000, "new!");
    buffer.SetCommitStatus(true);
    auto* p = static_cast<char*>(buffer.GetVirtualPointer(5000, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p, 4), "new!");
    // Puts the old bytes back, so the next kind starts from the same contents.
    Overwrite(folder.Path("data"), 5000, Pattern(100000).substr(5000, 4));
  }
}

TEST(TMultiFileBufferTest, RegisterKeepsTheSameFileAndReplacesAChangedOne) {
  FileTestFolder folder;
  folder.WriteBytes("a", Pattern(50000));
  folder.WriteBytes("b", Pattern(50000));
  TFile a(folder.Name("a"), TFile::OF_Read);
  TFile b(folder.Name("b"), TFile::OF_Read);
  TMultiFileBuffer buffer(TMultiFileBuffer::M_Read, 2, 4, TFile::CM_None, 0, 2000);
  struct TValues {
    TFile* file;
    long dataStart, dataLength, elementsPerFrame, elementSize, bufferSize;
    bool openSize;
  };
  // Each entry below differs from this one in a single value, so a comparison that forgot one of
  // the seven would wrongly keep the old registration.
  TValues const base{&a, 44, 0, 2, 2, 32768, false};
  TValues const changed[] = {
      {&b, 44, 0, 2, 2, 32768, false},    {&a, 48, 0, 2, 2, 32768, false},
      {&a, 44, 1000, 2, 2, 32768, false}, {&a, 44, 0, 1, 2, 32768, false},
      {&a, 44, 0, 2, 4, 32768, false},    {&a, 44, 0, 2, 2, 65536, false},
      {&a, 44, 0, 2, 2, 32768, true},
  };
  auto reg = [&](TValues const& v) {
    return TClassicBufferedFile::Register(buffer, 1, *v.file, v.dataStart, v.dataLength,
                                          v.elementsPerFrame, v.elementSize, v.bufferSize,
                                          v.openSize);
  };
  for (TValues const& other : changed) {
    // Brings back the base values that the previous round replaced; asking again with the same
    // values must then return the very same object.
    TBufferedFile* first = reg(base);
    EXPECT_EQ(reg(base), first);
    EXPECT_EQ(buffer.GetCurrentFile(1), first);
    EXPECT_EQ(first->GetOwner(), &buffer);
    EXPECT_EQ(first->GetChannel(), 1);
    TBufferedFile* replaced = reg(other);
    EXPECT_EQ(buffer.GetCurrentFile(1), replaced);
    // Checks by values, not by comparing with the first pointer: a new object may be given the
    // address of one already freed.
    EXPECT_TRUE(replaced->IsSameFile(*other.file, other.dataStart, other.dataLength,
                                     other.elementsPerFrame, other.elementSize, other.bufferSize,
                                     other.openSize));
    EXPECT_FALSE(replaced->IsSameFile(a, base.dataStart, base.dataLength, base.elementsPerFrame,
                                      base.elementSize, base.bufferSize, base.openSize));
  }
  // All registrations went to channel 1, so channel 0 must still be empty.
  EXPECT_EQ(buffer.GetCurrentFile(0), nullptr);
}

TEST(TMultiFileBufferTest, AFileShorterThanOnePageIsOneBufferOfItsData) {
  FileTestFolder folder;
  std::string const bytes = Pattern(100);
  folder.WriteBytes("short", bytes);
  long const page = static_cast<long>(GetSystemPageSize());
  for (EKind kind : kKinds) {
    SCOPED_TRACE(kind);
    TSource source(folder, "short", kind);
    TMultiFileBuffer buffer(TMultiFileBuffer::M_Read, 1, 1, source.CacheMode(), 3, 2000);
    TBufferedFile* file = source.Register(buffer, 0, 0, 1, 1, 65536);
    // The requested 65536 bytes shrink to four pages for such a short file, 16384 with pages of
    // 4096 bytes, while the data length of 0 becomes the real 100.
    EXPECT_EQ(file->GetBufferSize(), 4 * page);
    EXPECT_EQ(file->GetDataLength(), 100);
    auto* p = static_cast<char*>(buffer.GetVirtualPointer(0, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(buffer.GetAvailableBytesFromVirtualPointer(p, 0), 100);
    EXPECT_EQ(std::string(p, 100), bytes);
    // The end of the data is a place to stand, with nothing after it.
    void* end = buffer.GetVirtualPointer(100, 0);
    ASSERT_NE(end, nullptr);
    // Callers have to ask for the available bytes before reading: a pointer that is not null may
    // still have none.
    EXPECT_EQ(buffer.GetAvailableBytesFromVirtualPointer(end, 0), 0);
  }
}

TEST(TMultiFileBufferTest, WritingKeepsAPartialBlockPendingUntilItIsFlushedToAPosition) {
  FileTestFolder folder;
  long const first = 1000;
  std::string const bytes = Pattern(70000);
  {
    TFile file(folder.Name("out"), TFile::OF_ReadWrite | TFile::OF_Create);
    TMultiFileBuffer buffer(TMultiFileBuffer::M_Write, 1, 1, TFile::CM_None, 0, 2000);
    TBufferedFile* buffered =
        TClassicBufferedFile::Register(buffer, 0, file, 0, 0, 1, 2, 65536, true);
    EXPECT_EQ(buffered->GetReadSize(), 65536);
    // The buffer covers the offsets 1000 to 66536, so it crosses the block boundary at 65536.
    auto* p = static_cast<char*>(buffer.GetVirtualPointer(first, 0));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(buffer.GetAvailableBytesFromVirtualPointer(p, 0), 65536);
    std::memcpy(p, bytes.data(), 65536);
    // The buffer starts 1000 bytes into a 64 KB block: the block fills after
    // 64536 bytes and the rest waits for more.
    buffer.FlushCurrentWriteBuffer(-1, 0, false);
    EXPECT_EQ(buffer.GetWriteCount(), 1);
    EXPECT_EQ(folder.ReadBytes("out").size(), 65536u);
    // The same address now stands for a later place: after the flush the buffer has moved on by
    // its whole length, so p may not be used for the old offsets.
    EXPECT_EQ(buffer.VirtualPointerToFileOffset(p, 0), first + 65536);

    long const more = 500;
    p = static_cast<char*>(buffer.GetVirtualPointer(first + 65536, 0));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, bytes.data() + 65536, more);
    // A real position also writes the unfinished block: the 1000 waiting bytes and these 500 bring
    // the file to 67036 and the write count to 2. The channel has no current buffer afterwards.
    buffer.FlushCurrentWriteBuffer(first + 65536 + more, 0, false);
    EXPECT_EQ(buffer.GetWriteCount(), 2);
    EXPECT_EQ(buffer.GetCurrentBuffer(0), nullptr);
    std::string const written = folder.ReadBytes("out");
    ASSERT_EQ(static_cast<long>(written.size()), first + 65536 + more);
    // The writer started at 1000, so the skipped bytes before it must read as zeros.
    EXPECT_EQ(written.substr(0, first), std::string(first, '\0'));
    EXPECT_TRUE(written.substr(first) == bytes.substr(0, 65536 + more));
  }
}

TEST(TMultiFileBufferTest, LettingAWrittenFileGoWritesItsPendingBytes) {
  FileTestFolder folder;
  std::string const bytes = Pattern(65536);
  {
    TFile file(folder.Name("out"), TFile::OF_ReadWrite | TFile::OF_Create);
    TMultiFileBuffer buffer(TMultiFileBuffer::M_Write, 1, 1, TFile::CM_None, 0, 2000);
    TClassicBufferedFile::Register(buffer, 0, file, 0, 0, 1, 2, 65536, true);
    auto* p = static_cast<char*>(buffer.GetVirtualPointer(100, 0));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, bytes.data(), 65536);
    // Ending at 65636, the data leaves 100 bytes beyond the first 64 KB block. No end position is
    // given, so they must reach the file by the time the buffer is destroyed.
    buffer.FlushCurrentWriteBuffer(-1, 0, true);
    EXPECT_EQ(buffer.GetCurrentBuffer(0), nullptr);
  }
  // Read only after the block, when the buffer has been destroyed first and the file closed after
  // it.
  std::string const written = FileTestFolder::ReadPath(folder.Path("out"));
  ASSERT_EQ(written.size(), 65636u);
  EXPECT_TRUE(written.substr(100) == bytes);
}

TEST(TMultiFileBufferTest, DestroyedBuffersLeaveTheirArraysForTheNextOne) {
  FileTestFolder folder;
  std::string const bytes = Pattern(20000);
  folder.WriteBytes("data", bytes);
  TFile file(folder.Name("data"), TFile::OF_Read);
  // Channels alternate between rounds. Round 0 uses channel 0 and round 1 then expects no file
  // there; round 1 uses channel 1 and round 2 expects no buffer there. An entry left by the
  // previous round would show.
  for (int round = 0; round < 12; ++round) {
    TMultiFileBuffer buffer(TMultiFileBuffer::M_Read, 2, 4, TFile::CM_None, 0, 2000);
    // Reused arrays start empty.
    EXPECT_EQ(buffer.GetCurrentFile(0), nullptr);
    EXPECT_EQ(buffer.GetCurrentBuffer(1), nullptr);
    TClassicBufferedFile::Register(buffer, round % 2, file, 0, 0, 1, 1, 8192, false);
    auto* p = static_cast<char*>(buffer.GetVirtualPointer(round * 100, round % 2));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, bytes[static_cast<std::size_t>(round * 100)]);
  }
  // Called only after the last buffer of the loop has been destroyed.
  TMultiFileBuffer::End();
}

TEST(TMultiFileBufferTest, JumpsBetweenBuffersServeTheRightBytes) {
  FileTestFolder folder;
  long const size = 400000;
  long const dataStart = 44;
  std::string const bytes = Pattern(size);
  folder.WriteBytes("data", bytes);
  // Forward requests below a loaded buffer end where it starts; backward ones
  // run back from the request.
  struct TStep {
    long offset;
    bool forward;
  };
  // The order matters, since each request meets the buffers left by earlier ones. A full 64 KB
  // from 150044 would run to 215580, past the place loaded by the first step. The backward step at
  // 50 has just six data bytes before it, from 44 on.
  TStep const steps[] = {{200044, true},  {150044, true}, {199000, true},  {100000, false},
                         {50, false},     {60000, true},  {399000, false}, {398000, true},
                         {250000, false}, {249996, true}, {120002, true},  {300000, false}};
  for (EKind kind : kKinds) {
    SCOPED_TRACE(kind);
    TSource source(folder, "data", kind);
    TMultiFileBuffer buffer(TMultiFileBuffer::M_Read, 1, 4, source.CacheMode(), 5, 2000);
    long const dataLength = (size - dataStart) / 4 * 4;
    source.Register(buffer, dataStart, dataLength, 2, 2, 65536);
    for (TStep const& step : steps) {
      SCOPED_TRACE(step.offset);
      auto* p = static_cast<char*>(step.forward ? buffer.GetVirtualPointer(step.offset, 0)
                                                : buffer.GetVirtualPointerBackward(step.offset, 0));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(buffer.VirtualPointerToFileOffset(p, 0), step.offset);
      if (step.forward) {
        long available = buffer.GetAvailableBytesFromVirtualPointer(p, 0);
        ASSERT_GE(available, 2);
        // Compares the whole run the buffer claims to hold, not just one element, so an end set
        // too far shows as wrong bytes.
        EXPECT_TRUE(
            std::memcmp(p, bytes.data() + step.offset, static_cast<std::size_t>(available)) == 0);
      } else {
        long before = buffer.GetAvailableBytesBeforeVirtualPointer(p, 0);
        ASSERT_GE(before, 2);
        // A backward run ends at the request, so both sides are compared from the same number of
        // bytes earlier.
        EXPECT_TRUE(std::memcmp(p - before, bytes.data() + step.offset - before,
                                static_cast<std::size_t>(before)) == 0);
      }
    }
  }
}

TEST(TMultiFileBufferTest, AWriterThatJumpsPutsItsPendingBytesWhereTheyBelong) {
  FileTestFolder folder;
  std::string const bytes = Pattern(65536);
  {
    TFile file(folder.Name("out"), TFile::OF_ReadWrite | TFile::OF_Create);
    TMultiFileBuffer buffer(TMultiFileBuffer::M_Write, 1, 1, TFile::CM_None, 0, 2000);
    TClassicBufferedFile::Register(buffer, 0, file, 0, 0, 1, 2, 65536, true);
    auto* p = static_cast<char*>(buffer.GetVirtualPointer(1000, 0));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, bytes.data(), 65536);
    // No flush comes between the two places: asking for the far offset must itself write what is
    // pending from the first, or those bytes would be lost or land at 300000.
    p = static_cast<char*>(buffer.GetVirtualPointer(300000, 0));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "0123456789", 10);
    buffer.FlushCurrentWriteBuffer(300010, 0, false);
  }
  std::string const written = FileTestFolder::ReadPath(folder.Path("out"));
  ASSERT_EQ(written.size(), 300010u);
  EXPECT_TRUE(written.substr(1000, 65536) == bytes);
  // Samples the start of the gap between 66536 and 300000, which nothing wrote and which must read
  // as zeros.
  EXPECT_EQ(written.substr(66536, 100), std::string(100, '\0'));
  EXPECT_EQ(written.substr(300000), "0123456789");
}

TEST(TMultiFileBufferTest, AMappedWriterWritesStraightIntoTheFile) {
  FileTestFolder folder;
  long const size = 200000;
  // The file has its final length from the start, so the mapping need not grow, and places the
  // writer missed would keep their x.
  folder.WriteBytes("out", std::string(size, 'x'));
  std::string const bytes = Pattern(size);
  {
    TFile file(folder.Name("out"), TFile::OF_ReadWrite);
    TMemoryMappedFile mapped(file, false, 0);
    TMultiFileBuffer buffer(TMultiFileBuffer::M_Write, 1, 1, TFile::CM_None, 0, 2000);
    TMappedBufferedFile::Register(buffer, 0, mapped, 0, 0, 1, 4, 65536, false);
    auto* p = static_cast<char*>(buffer.GetVirtualPointer(0, 0));
    for (long offset = 0; offset < size; offset += 4) {
      void* v = p;
      // Moves the writer on to the next stretch of the file when p reaches the end of the current
      // one, just as in reading.
      buffer.ValidateVirtualPointer(&v, 0);
      p = static_cast<char*>(v);
      ASSERT_NE(p, nullptr) << offset;
      std::memcpy(p, bytes.data() + offset, 4);
      p += 4;
    }
    buffer.FlushCurrentWriteBuffer(size, 0, true);
  }
  EXPECT_TRUE(FileTestFolder::ReadPath(folder.Path("out")) == bytes);
}

TEST(TMultiFileBufferTest, AnUnbufferedWriteBehindWriterKeepsTheHeaderAndEndsAtTheGivenSize) {
  FileTestFolder folder;
  long const header = 44;
  long const size = 200002;
  std::string const bytes = Pattern(size);
  folder.WriteBytes("out", std::string(header, 'H'));
  {
    // Unbuffered files on Windows accept only whole sectors at sector boundaries. Neither the
    // start at 44 nor the end at 200046 is on one, so the first write has to include the existing
    // header, and the file has to be cut to its exact size at the end.
    TFile file(folder.Name("out"),
               TFile::OF_ReadWrite | TFile::OF_NoBuffering | TFile::OF_WriteBehind);
    TMultiFileBuffer buffer(TMultiFileBuffer::M_Write, 1, 1, TFile::CM_None, 0, 2000);
    TClassicBufferedFile::Register(buffer, 0, file, header, 0, 1, 2, 65536, true);
    auto* p = static_cast<char*>(buffer.GetVirtualPointer(header, 0));
    for (long offset = 0; offset < size; offset += 2) {
      void* v = p;
      buffer.ValidateVirtualPointer(&v, 0);
      p = static_cast<char*>(v);
      ASSERT_NE(p, nullptr) << offset;
      std::memcpy(p, bytes.data() + offset, 2);
      p += 2;
    }
    // Passes the true end of the data, 200046, which cannot be told from the length of
    // sector-sized writes.
    buffer.ValidateWriting(header + size, header + size, 0, false, 0, true);
    // With 64 KB blocks the end at 200046 needs three full blocks, up to 196608, and a fourth for
    // the last 3438 bytes.
    EXPECT_GE(buffer.GetWriteCount(), 4);
  }
  std::string const written = FileTestFolder::ReadPath(folder.Path("out"));
  ASSERT_EQ(static_cast<long>(written.size()), header + size);
  EXPECT_EQ(written.substr(0, header), std::string(header, 'H'));
  EXPECT_TRUE(written.substr(header) == bytes);
}
