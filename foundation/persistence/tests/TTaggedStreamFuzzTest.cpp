// A short, seeded fuzz pass of the tagged reader: the golden blocks are
// mutated (bytes flipped, offsets and sizes replaced by telling values, blocks
// cut short) and every mutation is read through all of the reader's
// operations. The reader must neither crash nor hang nor read outside the
// block: each block ends right before a page that may not be touched.
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/persistence/tests/TaggedTestData.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void Mutate(Bytes& bytes, TRandom& random) {
  MutateBytes(bytes, random, TFuzzPlan{}, &PutTellingOffset);
}

int s_visits;

bool Visit(TTaggedInputStream* in, char const* name, int count, long depth) {
  ++s_visits;
  in->GetValue(0, name, count);
  if (depth < 3) {
    in->ForEachGroup(&Visit, depth + 1);
  }
  return count < 50;
}

// Every operation of the reader, with the answers thrown away: only crashes,
// hangs and reads outside the block matter here.
void ReadEverything(TTaggedInputStream& in) {
  char const* const names[] = {"b", "s", "x12", "d", "str", "g", "a", "e", "abcd", "w", "v", "z"};
  for (int round = 0; round < 2; ++round) {
    for (char const* name : names) {
      in.GetValue(0, name);
      in.GetValue(0.0, name);
      in.GetValue(static_cast<short>(0), name);
      in.GetValue(0LL, name);
      in.GetValue(false, name);
      in.GetValue("", name);
      in.GetValue(static_cast<unsigned short const*>(nullptr), name);
      long const size = in.GetBinarySize(name);
      ASSERT_GE(size, 0);
      ASSERT_LE(static_cast<unsigned long>(size), in.Stream.GetSize());
      Bytes buffer(static_cast<size_t>(size) + 1);
      ASSERT_EQ(in.GetBinary(buffer.data(), nullptr, 0, name), size);
      long node = 0;
      char const* data = in.MoveToDataStart(name, 0, &node);
      if (data) {
        ASSERT_GE(data, in.GetStart());
        ASSERT_LE(data, in.GetStart() + in.Stream.GetSize());
      }
    }
    if (in.MoveDown("g")) {
      in.GetValue(0, "a");
      in.MoveDown("/g/x/y", 2);
      in.MoveUp();
    }
    in.ForEachGroup(&Visit, 0);
    in.MoveDown("/");
  }
}

TEST(TTaggedStreamFuzz, MutatedGoldenBlocks) {
  char const* const files[] = {"values.bin", "values-be.bin", "reordered.bin",
                               "simple.bin", "untagged.bin",  "untagged-be.bin"};
  TRandom random(20261214);
  TGuardedBlock guarded;
  ASSERT_TRUE(guarded.IsValid());
  int opened = 0;
  for (char const* file : files) {
    Bytes const golden = ReadTestFile(file);
    ASSERT_FALSE(golden.empty()) << file;
    for (int i = 0; i < 20000; ++i) {
      Bytes bytes = golden;
      Mutate(bytes, random);
      for (bool tags : {true, false}) {
        // Filled anew each time: a block of the other byte order is
        // converted in place.
        void* block = guarded.Fill(bytes);
        try {
          TTaggedInputStream in(tags, block, static_cast<long>(bytes.size()), false);
          ++opened;
          ReadEverything(in);
        } catch (...) {
          EXPECT_LT(bytes.size(), 13u);
        }
      }
    }
  }
  EXPECT_GT(opened, 150000);
  EXPECT_GT(s_visits, 0);
}

} // namespace
