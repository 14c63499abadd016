/*
 * Checks mapping files into memory, either whole or through separate views, including empty files,
 * growth, shared views and failed construction. A whole mapping offers its block through GetStart
 * and GetSize; otherwise views are created on request and given back with Release. Blocks in
 * braces end a mapping before the file is looked at again, so the checks see what remains after
 * its destructor.
 */
#include "foundation/files/TMemoryMappedFile.h"

#include "foundation/errors/TException.h"
#include "foundation/files/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <string>

TEST(TMemoryMappedFileTest, AnEmptyFileMapsToNoBlockAndCanBeGrown) {
  FileTestFolder folder;
  folder.WriteBytes("empty", "");
  // Windows refuses to map a file of zero length, so the empty case has to yield null pointers and
  // zero sizes instead of an error.
  for (bool mapWhole : {true, false}) {
    TMemoryMappedFile mapped(folder.Name("empty"), TFile::OF_Read, mapWhole, 0);
    EXPECT_EQ(mapped.GetStart(), nullptr);
    EXPECT_EQ(mapped.GetSize(), 0u);
    EXPECT_EQ(mapped.GetFileSize(), 0);
    EXPECT_EQ(mapped.GetView(), nullptr);
  }
  TMemoryMappedFile mapped(folder.Name("empty"), TFile::OF_ReadWrite, true, 0);
  // Growing gives the formerly empty file its first block, and the added bytes read as zero.
  char* start = mapped.SetFileSize(4096, true, true);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(mapped.GetSize(), 4096u);
  EXPECT_EQ(start[0], 0);
  EXPECT_EQ(start[4095], 0);
}

TEST(TMemoryMappedFileTest, AWholeMappingShowsAndWritesTheFile) {
  FileTestFolder folder;
  folder.WriteBytes("data", "hello mapped world");
  {
    TMemoryMappedFile mapped(folder.Name("data"), TFile::OF_ReadWrite, true, 0);
    ASSERT_NE(mapped.GetStart(), nullptr);
    EXPECT_EQ(mapped.GetSize(), 18u);
    EXPECT_EQ(mapped.GetFileSize(), 18);
    // The mapped bytes have no terminating zero, so the string needs the explicit length of 18.
    EXPECT_EQ(std::string(mapped.GetStart(), mapped.GetSize()), "hello mapped world");
    mapped.GetStart()[0] = 'J';
    mapped.FlushViews();
  }
  EXPECT_EQ(folder.ReadBytes("data"), "Jello mapped world");
}

TEST(TMemoryMappedFileTest, ACallersFileIsMappedButNotClosed) {
  FileTestFolder folder;
  folder.WriteBytes("data", "abc");
  TFile file(folder.Name("data"), TFile::OF_Read);
  {
    TMemoryMappedFile mapped(file, true, 0);
    EXPECT_EQ(mapped.GetFile(), &file);
    EXPECT_EQ(std::string(mapped.GetStart(), mapped.GetSize()), "abc");
  }
  // Only the mapping has ended here; the caller still owns the open file.
  EXPECT_TRUE(file.IsOpen());
}

TEST(TMemoryMappedFileTest, ViewsAreSharedByReferenceCount) {
  FileTestFolder folder;
  folder.WriteBytes("big", std::string(3 * 65536, 'x'));
  TMemoryMappedFile mapped(folder.Name("big"), TFile::OF_Read, false, 0);
  EXPECT_EQ(mapped.GetView(), nullptr);
  // Windows wants view offsets on its 64 KB allocation granularity. This view covers 65536 up to
  // 196608, the end of the file.
  TMemoryMappedFile::TView* view = mapped.CreateView(65536, 2 * 65536);
  EXPECT_EQ(view->GetOffset(), 65536u);
  EXPECT_EQ(view->GetEnd(), 3u * 65536u);
  // The range 65636 to 69732 lies inside the first view, so that view is returned with its count
  // raised to 2.
  TMemoryMappedFile::TView* inside = mapped.FindElseCreate(65536 + 100, 4096);
  EXPECT_EQ(inside, view);
  EXPECT_EQ(view->GetReferenceCount(), 2);
  // A range reaching before the view is a view of its own.
  TMemoryMappedFile::TView* other = mapped.FindElseCreate(0, 4096);
  EXPECT_NE(other, view);
  EXPECT_EQ(mapped.GetViews().GetCount(), 2);
  // Each CreateView or FindElseCreate needs its own Release: the first lowers the count to 1, the
  // second removes the view.
  mapped.Release(view);
  EXPECT_EQ(mapped.GetViews().GetCount(), 2);
  mapped.Release(view);
  EXPECT_EQ(mapped.GetViews().GetCount(), 1);
  EXPECT_EQ(mapped.GetView(), other);
}

TEST(TMemoryMappedFileTest, SetFileSizeChangesOnlyForANewSize) {
  FileTestFolder folder;
  folder.WriteBytes("grow", std::string(100, 'a'));
  TMemoryMappedFile mapped(folder.Name("grow"), TFile::OF_ReadWrite, true, 0);
  TMemoryMappedFile::TView* before = mapped.GetView();
  // Null here means that the size was already right, not that the call failed; the old view stays
  // valid.
  EXPECT_EQ(mapped.SetFileSize(100, true, true), nullptr);
  EXPECT_EQ(mapped.GetView(), before);
  char* start = mapped.SetFileSize(8192, true, true);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(mapped.GetFileSize(), 8192);
  EXPECT_EQ(start[99], 'a');
  // The 100 old bytes stay and the 8092 new ones up to 8192 are zero.
  EXPECT_EQ(std::string(start + 100, 8092), std::string(8092, '\0'));
}

TEST(TMemoryMappedFileTest, AFailedMappingOfANewFileLeavesNoFile) {
  FileTestFolder folder;
  // A read-only mapping cannot be larger than its empty file.
  EXPECT_THROW(TMemoryMappedFile(folder.Name("new"), TFile::OF_Create | TFile::OF_Read, true, 4096),
               TException);
  // A constructor that throws gets no destructor call, so the constructor itself has to remove the
  // file it created.
  EXPECT_FALSE(folder.Exists("new"));
}
