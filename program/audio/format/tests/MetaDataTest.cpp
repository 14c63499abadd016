/*
 * Checks who owns the data of metadata entries when a sequence is copied or assigned, and how the
 * temporary folder and curve helpers answer at their limits. The folder test swaps a shared
 * function pointer for one that fails, then puts the real one back.
 */
#include "program/audio/format/TMetaAudioDataSequence.h"
#include "program/audio/format/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <windows.h>

namespace {

TEST(MetaAudioData, CopiesOwnedBlocksAndCarriesBorrowedPointers) {
  static char borrowed[] = "kept";
  TMetaAudioDataSequence sequence("meta", 7);
  // An entry with a size owns a copy of its bytes; the next one, with size 0, only carries the
  // pointer.
  sequence.Add(TMetaAudioDataEntry(1, 2, 3, 4, "abcd"));
  sequence.Add(TMetaAudioDataEntry(4, 5, 6, 0, borrowed));
  EXPECT_EQ(sequence.ListFlags & 0x2u, 0x2u);
  {
    TMetaAudioDataSequence copy(sequence);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_STREQ(copy.Name.c_str(), "meta");
    EXPECT_EQ(copy.Value, 7);
    // Two different blocks are needed, as both sequences free their own.
    EXPECT_NE(copy.At(0).Data, sequence.At(0).Data);
    EXPECT_EQ(std::memcmp(copy.At(0).Data, "abcd", 4), 0);
    EXPECT_EQ(copy.At(1).Data, static_cast<void*>(borrowed));
    EXPECT_EQ(copy.At(1).Words[2], 6u);
  } // the copy frees its own block only
  EXPECT_STREQ(borrowed, "kept");
  TMetaAudioDataSequence other("other", 1);
  other.Add(TMetaAudioDataEntry(9, 9, 9, 2, "zz"));
  other = sequence;
  // Assigning to itself must not free the block it is about to copy.
  other = other;
  ASSERT_EQ(other.GetCount(), 2);
  EXPECT_EQ(std::memcmp(other.At(0).Data, "abcd", 4), 0);
  TMetaAudioDataEntry entry(1, 1, 1, 3, "xyz");
  entry = entry;
  EXPECT_EQ(std::memcmp(entry.Data, "xyz", 3), 0);
}

// Zero is how GetTempPathA reports failure.
unsigned long NoTempPath(unsigned long, char*) {
  return 0;
}

TEST(TempFolders, SystemDirectoryWhenNoTemporaryPath) {
  TFileName name;
  TFileName const temp = GetTempDirectory(&name);
  EXPECT_FALSE(temp.IsEmpty());
  EXPECT_EQ(name.Compare(temp, 0), 0);
  auto const saved = TempPathQuery;
  TempPathQuery = NoTempPath;
  TFileName const fallback = GetTempDirectory();
  // Restored before any check, so that later tests see the real query.
  TempPathQuery = saved;
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  EXPECT_EQ(fallback.Compare(TFileName(system), 0), 0);
  EXPECT_TRUE(IsFastWritableDrive(temp));
  EXPECT_FALSE(IsFastWritableDrive(TFileName("Q:\\no\\such\\folder\\")));
}

// Results stay within 0 and 1: an input of -0.5 comes back as 0.0.
TEST(TempFolders, CurveShapes) {
  EXPECT_DOUBLE_EQ(ComputeCurveValue(0.3, 0.25, 0, false), 0.25);
  EXPECT_DOUBLE_EQ(ComputeCurveValue(0.5, 0, 2, false), 0.5);
  EXPECT_NEAR(ComputeCurveValue(0.0, 0, 2, false), (1 - std::sqrt(0.5)) / 2, 1e-12);
  EXPECT_DOUBLE_EQ(ComputeCurveValue(1.0, 1.5, 3, false), 0.5);
  EXPECT_DOUBLE_EQ(ComputeCurveValue(0.0, 1.5, 4, false), 0.5);
  EXPECT_DOUBLE_EQ(ComputeCurveValue(1.0, 3.0, 3, false), 1.0); // clamped from 2
  EXPECT_DOUBLE_EQ(ComputeCurveValue(0.2, 0, 1, true), 0.8);
  EXPECT_DOUBLE_EQ(ComputeCurveValue(-0.5, 0, 1, false), 0.0);
  TChunkImageHeader const none;
  EXPECT_EQ(none.Id, -1);
  EXPECT_EQ(none.Offset, 0);
  TChunkImageHeader const made(1, 2, 3, 16);
  EXPECT_EQ(made.Depth, 16);
  EXPECT_EQ(made.Offset, 0);
}

} // namespace
