// The thread-local values of the audio file layer: each thread has its own
// copies, zero at its start.
#include "program/shell/ProgramGlobals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

TEST(ProgramGlobals, ThreadLocalValuesAreOwnedByEachThreadAndStartAtZero) {
  *GetThreadRawSampleRate() = 22050;
  *GetThreadChunkWriteIndex() = 5;
  std::int32_t seenRate = -1;
  std::int32_t seenIndex = -1;
  std::int32_t* otherAddress = nullptr;
  std::thread other([&] {
    seenRate = *GetThreadRawSampleRate();
    seenIndex = *GetThreadChunkWriteIndex();
    *GetThreadChunkWriteIndex() = 9;
    otherAddress = GetThreadChunkWriteIndex();
  });
  other.join();
  EXPECT_EQ(0, seenRate);
  EXPECT_EQ(0, seenIndex);
  EXPECT_NE(otherAddress, GetThreadChunkWriteIndex());
  EXPECT_EQ(22050, *GetThreadRawSampleRate());
  EXPECT_EQ(5, *GetThreadChunkWriteIndex());
  *GetThreadRawSampleRate() = 0;
  *GetThreadChunkWriteIndex() = 0;
}
