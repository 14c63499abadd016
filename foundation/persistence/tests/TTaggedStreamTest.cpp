/*
 * Writes tagged documents in memory, opens their bytes with the reader, and compares both sides
 * with golden files and deliberately damaged blocks. A document is a tree of named values and
 * groups, each with an optional index; CloseWriting has to come before its bytes are compared with
 * a file or read, since it fills in the size and CRC. The readers here get false as their last
 * argument and leave the memory to its owner, so the writer or Block must outlive them. A reader
 * keeps its current group and its last find between calls, which is why the order of lookups
 * matters in many tests. The last tests check that this state is right again after a failed
 * restore or a finished visit.
 */
#include "foundation/persistence/TTaggedStream.h"

#include "foundation/core/Checksums.h"
#include "foundation/core/TArrayBase.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/errors/TException.h"
#include "foundation/memory/NH_Heap.h"
#include "foundation/persistence/tests/TaggedTestData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the whole document whatever the current position. The size and CRC inside it are final
// only after CloseWriting.
Bytes WrittenBytes(TTaggedOutputStream const& out) {
  return Bytes(out.GetStart(), out.GetStart() + out.GetSize());
}

// A reader over a copy of bytes, in the default heap as a loaded file is.
class Block {
public:
  // Empty input still gets a block of one byte, while Size() stays 0, and the copy is skipped
  // because an empty vector may have a null data pointer.
  explicit Block(Bytes const& bytes)
      : m_size(static_cast<long>(bytes.size())),
        m_data(NH_Heap::Default().Alloc(bytes.empty() ? 1 : bytes.size(), 1)) {
    if (!bytes.empty()) {
      std::memcpy(m_data, bytes.data(), bytes.size());
    }
  }
  // The block is freed here, so a reader over it must not be told to free it as well.
  ~Block() { NH_Heap::FreeMem(m_data); }
  void* Data() const { return m_data; }
  long Size() const { return m_size; }

private:
  long m_size;
  void* m_data;
};

TEST(TTaggedStream, WriterMatchesGoldenFilesByteForByte) {
  {
    TTaggedOutputStream out(true, "T");
    out.SetValue(1, "v");
    out.CloseWriting();
    EXPECT_EQ(WrittenBytes(out), ReadTestFile("simple.bin"));
  }
  {
    TTaggedOutputStream out(true, "Lab");
    WriteValuesDocument(out);
    out.CloseWriting();
    EXPECT_EQ(WrittenBytes(out), ReadTestFile("values.bin"));
  }
  {
    // One name serves for each value because an untagged document is read by order alone.
    TTaggedOutputStream out(false, "U");
    out.SetValue(7, "ignored");
    out.SetValue(true, "ignored");
    out.SetValue(static_cast<short>(0x1234), "ignored");
    out.SetValue("hi", "ignored");
    // The size is given because binary data is not a string: exactly two bytes are stored, without
    // the literal's NUL.
    out.SetBinary("\xab\xcd", 2, "ignored");
    out.MoveDown("ignored");
    out.SetValue(1.5, "ignored");
    out.MoveUp();
    out.CloseWriting();
    EXPECT_EQ(WrittenBytes(out), ReadTestFile("untagged.bin"));
  }
}

TEST(TTaggedStream, ReaderTakesBothByteOrders) {
  for (char const* name : {"values.bin", "values-be.bin"}) {
    SCOPED_TRACE(name);
    // A block of the other byte order is converted in place by the reader, so each file gets its
    // own fresh copy.
    Block block(ReadTestFile(name));
    TTaggedInputStream in(true, block.Data(), block.Size(), false);
    EXPECT_STREQ(in.TypeName.c_str(), "Lab");
    // Out of the written order: every value is still found.
    EXPECT_EQ(in.GetValue(0, "x", 12), 7);
    EXPECT_EQ(in.GetValue(false, "b"), true);
    EXPECT_EQ(in.GetValue(static_cast<short>(0), "s"), 0x1234);
    EXPECT_EQ(in.GetValue(0.0, "d"), 1.5);
    EXPECT_STREQ(in.GetValue("", "str").c_str(), "hi");
    EXPECT_EQ(in.GetBinarySize("e"), 0);
    EXPECT_EQ(in.GetValue(false, "abcd"), true);
    TString<unsigned short> const wide =
        in.GetValue(static_cast<unsigned short const*>(nullptr), "w");
    ASSERT_EQ(wide.GetLength(), 2);
    EXPECT_EQ(wide[0], 'A');
    EXPECT_EQ(wide[1], 'b');
    // "x12" is the stored name of index 12; index 0 of "x" does not exist.
    EXPECT_EQ(in.GetValue(-1, "x12"), 7);
    EXPECT_EQ(in.GetValue(-1, "x"), -1);
    // "a" exists only inside "g", and a lookup does not search the groups below the current one.
    EXPECT_EQ(in.GetValue(-1, "a"), -1);
    ASSERT_TRUE(in.MoveDown("g"));
    EXPECT_EQ(in.GetValue(0, "a"), 5);
    in.MoveUp();
    EXPECT_EQ(in.GetValue(0, "x", 12), 7);
    // A value is no group.
    EXPECT_FALSE(in.MoveDown("d"));
  }
}

TEST(TTaggedStream, ReaderFollowsTheLinksNotThePositions) {
  Block block(ReadTestFile("reordered.bin"));
  TTaggedInputStream in(true, block.Data(), block.Size(), false);
  EXPECT_EQ(in.GetValue(0, "a"), 1);
  EXPECT_EQ(in.GetValue(0, "b"), 2);
  // Asks for "a" again after the last find has moved on to "b", so the search cannot simply go on
  // from there and give up at the end.
  EXPECT_EQ(in.GetValue(0, "a"), 1);
}

TEST(TTaggedStream, UntaggedReaderTakesValuesInOrder) {
  for (char const* file : {"untagged.bin", "untagged-be.bin"}) {
    SCOPED_TRACE(file);
    Block block(ReadTestFile(file));
    TTaggedInputStream in(false, block.Data(), block.Size(), false);
    EXPECT_STREQ(in.TypeName.c_str(), "U");
    EXPECT_EQ(in.GetValue(0, "any"), 7);
    EXPECT_EQ(in.GetValue(false, "any"), true);
    EXPECT_EQ(in.GetValue(static_cast<short>(0), "any"), 0x1234);
    EXPECT_STREQ(in.GetValue("", "any").c_str(), "hi");
    // Asking for the size does not use up the value: GetBinary below still gets the same two
    // bytes.
    ASSERT_EQ(in.GetBinarySize("any"), 2);
    unsigned char bytes[2] = {};
    EXPECT_EQ(in.GetBinary(bytes, nullptr, 0, "any"), 2);
    EXPECT_EQ(bytes[0], 0xab);
    EXPECT_EQ(bytes[1], 0xcd);
    // Without tags a group has no name to compare, so any name succeeds, and the next read takes
    // the first value written in the group.
    EXPECT_TRUE(in.MoveDown("any"));
    EXPECT_EQ(in.GetValue(0.0, "any"), 1.5);
    // Past the end: the default, not bytes from beyond the block.
    EXPECT_EQ(in.GetValue(-3, "any"), -3);
    EXPECT_EQ(in.GetBinarySize("any"), 0);
  }
}

TEST(TTaggedStream, SearchWrapsOnceAndForgetsAMiss) {
  TTaggedOutputStream out(true, "T");
  out.SetValue(1, "a");
  out.SetValue(2, "b");
  out.SetValue(3, "c");
  out.CloseWriting();
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  // Starts with the last value, so the search for "a" has to go past the end and begin again at
  // the front.
  EXPECT_EQ(in.GetValue(0, "c"), 3);
  long const c = static_cast<long>(in.LastFoundNode);
  EXPECT_EQ(in.GetValue(0, "a"), 1);
  EXPECT_EQ(in.GetValue(0, "b"), 2);
  // The same node is found after the search has been elsewhere, so the offset does not depend on
  // where the search began.
  EXPECT_EQ(in.FindNode("c", 0, 1), c);
  EXPECT_EQ(in.GetValue(9, "z"), 9);
  // A miss clears the last find, and the lookup of "a" below works without it.
  EXPECT_EQ(in.LastFoundNode, 0u);
  EXPECT_EQ(in.GetValue(0, "a"), 1);
}

TEST(TTaggedStream, SmallAndBigValues) {
  Bytes data(256);
  for (size_t i = 0; i < data.size(); ++i) {
    // Since 7 is odd, the 256 products are all different modulo 256 (i = 37 gives 259, stored as
    // 3), so a shifted copy cannot pass for the right one.
    data[i] = static_cast<unsigned char>(i * 7);
  }
  TTaggedOutputStream out(true, "T");
  // 255 is the largest size that fits the one-byte field in the head. 256 does not fit, and 0 in
  // that field marks the longer head, so "empty" uses the longer head too.
  out.SetBinary(data.data(), 255, "small");
  out.SetBinary(data.data(), 256, "big");
  out.SetBinary(data.data(), 0, "empty");
  {
    // The size is not known when the tag is opened, so it takes the longer head. The braces
    // matter: the tag has to end, and its size be settled at 2, before the document is closed.
    TTaggedOutputStream::TAutoTag tag(out, "auto", 3);
    out.Stream.Write(static_cast<short>(-2));
  }
  out.CloseWriting();
  // The head of each value, found through the reader's search.
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  struct Case {
    char const* name;
    int index;
    unsigned char smallSize;
    unsigned char nameOffset;
    long size;
  } const cases[] = {
      {"small", 0, 255, 8, 255},
      {"big", 0, 0, 12, 256},
      {"empty", 0, 0, 12, 0},
      {"auto", 3, 0, 12, 2},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    long const node = in.FindNode(c.name, c.index, 0);
    ASSERT_NE(node, 0);
    // Byte 4 of the head is the short size, byte 5 the offset of the data and byte 6 the offset of
    // the name, both counted from the node. The name starts at 8, or at 12 when a separate size
    // comes before it.
    unsigned char const* head = reinterpret_cast<unsigned char*>(in.GetStart()) + node;
    EXPECT_EQ(head[4], c.smallSize);
    EXPECT_EQ(head[6], c.nameOffset);
    EXPECT_EQ(node % 4, 0);
    EXPECT_EQ((node + head[5]) % 4, 0);
    ASSERT_EQ(in.GetBinarySize(c.name, c.index), c.size);
    // The spare byte at the end must keep its 0xee, which shows that nothing is copied past the
    // reported size.
    Bytes back(static_cast<size_t>(c.size) + 1, 0xee);
    EXPECT_EQ(in.GetBinary(back.data(), nullptr, 0, c.name, c.index), c.size);
    EXPECT_EQ(back[static_cast<size_t>(c.size)], 0xee);
    // "auto" is the one case with an index, and it holds the short written above, not bytes from
    // data.
    if (c.index == 0) {
      EXPECT_EQ(0, std::memcmp(back.data(), data.data(), static_cast<size_t>(c.size)));
    }
  }
  short s = 0;
  // Besides returning the address this moves in.Stream to the data, so the plain Read below starts
  // there.
  ASSERT_NE(in.MoveToDataStart("auto", 3), nullptr);
  in.Stream.Read(&s);
  EXPECT_EQ(s, -2);
  // Missing: the default bytes.
  unsigned char fallback[3] = {1, 2, 3};
  unsigned char back[3] = {};
  // The default comes with its own length, and that length is returned.
  EXPECT_EQ(in.GetBinary(back, fallback, 3, "none"), 3);
  EXPECT_EQ(back[2], 3);
}

TEST(TTaggedStream, AlignmentOfEachType) {
  TTaggedOutputStream out(true, "T");
  out.SetValue(true, "abcd");
  out.SetValue('c', "abcd", 1);
  out.SetValue(static_cast<short>(1), "abcd", 2);
  out.SetValue(1LL, "abcd", 3);
  out.CloseWriting();
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  // "abcd" NUL is 5 bytes: bytes and chars follow at once, a short after one
  // more byte, the others at the next multiple of 4.
  int const expected[] = {13, 14, 14, 16};
  // The head takes 8 bytes and a non-zero index is part of the stored name. "abcd" with NUL ends
  // at 13, where the bool goes. "abcd1" to "abcd3" end at 14: the char follows at once, the short
  // is already on an even offset, and the 8-byte value moves up to 16.
  for (int i = 0; i < 4; ++i) {
    long const node = in.FindNode("abcd", i, 0);
    ASSERT_NE(node, 0);
    EXPECT_EQ(static_cast<unsigned char>(in.GetStart()[node + 5]), expected[i]) << i;
  }
  EXPECT_EQ(in.GetValue(0LL, "abcd", 3), 1LL);
  EXPECT_EQ(in.GetValue('x', "abcd", 1), 'c');
}

TEST(TTaggedStream, PathsAndGroups) {
  TTaggedOutputStream out(true, "T");
  out.MoveDown("x");
  // A leading slash starts at the root, spaces around the parts are ignored, and the index belongs
  // to the last part only, so this enters "y3" inside the root's "x", not another "x" inside the
  // current one.
  out.MoveDown("/ x / y", 3);
  out.SetValue(33, "v");
  out.MoveDown("/");
  out.SetValue(1, "top");
  // Enters the group made above again instead of starting a second one, so "w" ends up next to "v"
  // and one MoveDown in the reader reaches both.
  out.MoveDown("x/y", 3);
  out.SetValue(34, "w");
  out.CloseWriting();
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  ASSERT_TRUE(in.MoveDown("x"));
  ASSERT_TRUE(in.MoveDown("/x/y", 3));
  EXPECT_EQ(in.GetValue(0, "v"), 33);
  EXPECT_EQ(in.GetValue(0, "w"), 34);
  EXPECT_TRUE(in.MoveDown("/"));
  EXPECT_EQ(in.GetValue(0, "top"), 1);
  // The root's parent is no group: MoveUp stays at the root.
  in.MoveUp();
  EXPECT_EQ(in.GetValue(0, "top"), 1);
  // The walk stops at the first missing part, where it reached.
  EXPECT_FALSE(in.MoveDown("x/q/y"));
  // The reader is now in "x", where there is no "top". From there "y3" is found by its stored
  // name, just as "y" with index 3 would be.
  EXPECT_EQ(in.GetValue(0, "top"), 0);
  EXPECT_TRUE(in.MoveDown("y3"));
}

// Kept outside the test because the callback is a lambda without captures and can reach only such
// variables.
std::string s_seenNames;
int s_seenSum;

TEST(TTaggedStream, ForEachGroupVisitsGroupsOnly) {
  TTaggedOutputStream out(true, "T");
  for (int i = 0; i < 4; ++i) {
    out.MoveDown("grp", i);
    out.SetValue(i * 10, "n");
    out.MoveUp();
    // A value after each group gives the walk something it has to skip.
    out.SetValue(i, "between", i);
  }
  out.CloseWriting();
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  s_seenNames.clear();
  s_seenSum = 0;
  in.ForEachGroup(
      [](TTaggedInputStream* s, char const* name, int count, long param) {
        s_seenNames += name;
        s_seenSum += s->GetValue(0, "n") + count + static_cast<int>(param);
        // Wherever the callback leaves the stream, the walk goes on in its group.
        s->MoveDown("/");
        // Returning false ends the walk, so the fourth group is not visited.
        return count < 2;
      },
      100);
  // The names come as stored: index 0 adds no digit. The sum below is 30 from the values, 3 from
  // the counts and three times the parameter 100, together 333.
  EXPECT_EQ(s_seenNames, "grpgrp1grp2");
  EXPECT_EQ(s_seenSum, 0 + 10 + 20 + 0 + 1 + 2 + 300);
  // After the walk the stream is back in the group where it began, although the callback moved to
  // the root each time.
  EXPECT_EQ(in.GetValue(-1, "between", 3), 3);
}

TEST(TTaggedStream, WriterNeverWritesIntoAValueOfTheGroupsName) {
  TTaggedOutputStream out(true, "T");
  out.SetValue(77, "k");
  // The name is already taken by a value. A new group has to be made beside it, as entering the
  // value would write "inner" over its data.
  out.MoveDown("k");
  out.SetValue(5, "inner");
  out.MoveUp();
  out.SetValue(6, "after");
  out.CloseWriting();
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  EXPECT_EQ(in.GetValue(0, "k"), 77);
  EXPECT_EQ(in.GetValue(0, "after"), 6);
  ASSERT_TRUE(in.MoveDown("k"));
  EXPECT_EQ(in.GetValue(0, "inner"), 5);
}

TEST(TTaggedStream, LongValueNamesKeepTheDataOffsetInOneByte) {
  std::string const tag(300, 'n');
  TTaggedOutputStream out(true, "T");
  // The data offset is one byte, at most 255, and a name of 300 characters in front of the data
  // would exceed it. The two indices differ only in the last character of the stored name, so
  // cutting off its end would make the values the same.
  out.SetValue(1.25, tag.c_str(), 7);
  out.SetValue(2.5, tag.c_str(), 8);
  out.MoveDown(tag.c_str());
  out.SetValue(1, "v");
  out.CloseWriting();
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  EXPECT_EQ(in.GetValue(0.0, tag.c_str(), 8), 2.5);
  EXPECT_EQ(in.GetValue(0.0, tag.c_str(), 7), 1.25);
  ASSERT_TRUE(in.MoveDown(tag.c_str()));
  EXPECT_EQ(in.GetValue(0, "v"), 1);
}

TEST(TTaggedStream, ClosingFillsSizeAndCrc) {
  TTaggedOutputStream out(true, "Type");
  out.SetValue(true, "b");
  out.CloseWriting();
  unsigned long const size = out.GetSize();
  EXPECT_EQ(size % 4, 0u);
  // Filled from byte 4 on: the CRC first, then the size. The CRC covers what follows these two
  // fields and so includes neither of them.
  std::uint32_t stored[2];
  std::memcpy(stored, out.GetStart() + 4, 8);
  EXPECT_EQ(stored[1], size);
  EXPECT_EQ(stored[0], ComputeCrc32(out.GetStart() + 12, size - 12));
  // Writing after closing is closed again, not lost.
  out.SetValue(2, "late");
  out.CloseWriting();
  std::memcpy(stored, out.GetStart() + 4, 8);
  EXPECT_EQ(stored[1], out.GetSize());
  // The second closing has to write both fields anew for the longer document.
  EXPECT_GT(out.GetSize(), size);
}

TEST(TTaggedStream, EqualityComparesTheBytes) {
  TTaggedOutputStream a(true, "T");
  TTaggedOutputStream b(true, "T");
  a.SetValue(1, "v");
  EXPECT_NE(a, b);
  b.SetValue(1, "v");
  // The writers are compared while still open; equality does not need CloseWriting.
  EXPECT_EQ(a, b);
  b.SetValue(2, "w");
  EXPECT_NE(a, b);
  Bytes const bytes = ReadTestFile("values.bin");
  Block one(bytes);
  // A second copy at another address, so equal content and not a shared pointer makes the readers
  // equal.
  Block two(bytes);
  TTaggedInputStream x(true, one.Data(), one.Size(), false);
  TTaggedInputStream y(true, two.Data(), two.Size(), false);
  EXPECT_EQ(x, y);
}

TEST(TTaggedStream, ShortBlockIsRefused) {
  Bytes const bytes = ReadTestFile("damaged/short.bin");
  Block block(bytes);
  EXPECT_ANY_THROW(TTaggedInputStream(true, block.Data(), block.Size(), false));
  // A null block of size 0 is refused by an exception, just like one that is too short.
  EXPECT_ANY_THROW(TTaggedInputStream(true, nullptr, 0, false));
  // The same bytes with a wrong CRC open as memory: only files are checked.
  Block bad(ReadTestFile("damaged/bad-crc.bin"));
  TTaggedInputStream in(true, bad.Data(), bad.Size(), false);
  EXPECT_EQ(in.GetValue(0, "v"), 1);
}

TEST(TTaggedStream, DamagedBlocksGiveDefaults) {
  struct Case {
    char const* file;
    char const* group;
    bool groupFound;
    // A refused link leaves part of the tree out; a name without its end
    // is no link.
    bool whole;
  } const cases[] = {
      {"damaged/self-sibling.bin", "g", false, false},
      {"damaged/root-in-root.bin", "g", true, false},
      {"damaged/outside.bin", "e", false, false},
      {"damaged/wrong-parent.bin", "g", false, false},
      {"damaged/unterminated.bin", "vvvv", false, true},
  };
  // The same lookups run on each file, so they name things that are missing or unusable in all of
  // them; only the group and the whole flag differ.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.file);
    Block block(ReadTestFile(c.file));
    TTaggedInputStream in(true, block.Data(), block.Size(), false);
    EXPECT_EQ(in.IsWhole(), c.whole);
    EXPECT_EQ(in.GetValue(-5, "z"), -5);
    EXPECT_EQ(in.GetBinarySize("e"), 0);
    unsigned char none = 9;
    EXPECT_EQ(in.GetBinary(&none, nullptr, 0, "e"), 0);
    // A name that has lost its end must not match, even when its first characters do.
    EXPECT_STREQ(in.GetValue("dflt", "vvvv").c_str(), "dflt");
    EXPECT_EQ(in.MoveDown(c.group), c.groupFound);
    EXPECT_EQ(in.GetValue(-6, "a"), -6);
    // The callback goes one group deeper if it can, so a group that links back to itself would
    // show here as a walk that does not end.
    in.ForEachGroup([](TTaggedInputStream* s, char const*, int, long) { return s->MoveDown("g"); },
                    0);
    in.MoveUp();
    // Goes up more often than the lookups went down, which must leave the reader at the root.
    in.MoveUp();
  }
  // The self-linked value itself is still read.
  Block block(ReadTestFile("damaged/self-sibling.bin"));
  TTaggedInputStream in(true, block.Data(), block.Size(), false);
  EXPECT_EQ(in.GetValue(0, "v"), 1);
}

TEST(TTaggedStream, PublicOffsetsSetByCallersAreChecked) {
  Block block(ReadTestFile("values.bin"));
  TTaggedInputStream in(true, block.Data(), block.Size(), false);
  EXPECT_TRUE(in.IsWhole());
  unsigned long const saved = in.CurrentGroup;
  // Among these are an offset that is not a multiple of 4, where no node can start, and one far
  // beyond the block.
  for (unsigned long bad : {0ul, 2ul, 44ul, 216ul, 0x7ffffff0ul}) {
    in.CurrentGroup = bad;
    in.LastFoundGroup = bad;
    // The last find is set to fit the false group, so the reader cannot notice the mistake merely
    // by the two disagreeing.
    in.LastFoundNode = bad + 4;
    EXPECT_EQ(in.GetValue(-1, "b"), -1);
    EXPECT_FALSE(in.MoveDown("g"));
    in.MoveUp();
  }
  // Putting the one field back is enough: the false offsets have left nothing behind in the reader
  // or the block.
  in.CurrentGroup = saved;
  EXPECT_EQ(in.GetValue(0, "x", 12), 7);
}

} // namespace

namespace {

// An element that enters its own group and fails there, as a reader meeting
// a damaged value would.
struct TFailingElement : TListElement {
  bool RestoreState(TTaggedInputStream& in, long, char const* tag, int index) override {
    // There is no MoveUp before the exception, so whoever called has to bring the stream back.
    in.MoveDown(tag, index);
    throw TException("damaged element");
  }
};

// The containers below call this for each element they restore, which is how the failing element
// gets into them.
TObject* MakeFailingElement(long, long) {
  return new TFailingElement;
}

} // namespace

TEST(TTaggedStream, AFailingRestoreLeavesTheStreamInItsOuterGroup) {
  TTaggedOutputStream out(true, "T");
  out.MoveDown("outer");
  out.SetValue(7, "v");
  {
    // One element is enough, since the first one restored already throws. The list is gone before
    // the writer goes on with "w" in "outer".
    TDoubleList list;
    list.Append(new TListElement);
    list.WriteState(out, 0, "c", 0);
  }
  out.SetValue(8, "w");
  out.CloseWriting();
  // Each container enters "c", then the element's "E0", before the failure.
  std::function<void(TTaggedInputStream&)> const restores[] = {
      [](TTaggedInputStream& in) {
        TDoubleList list(true, MakeFailingElement);
        list.RestoreState(in, 0, "c", 0);
      },
      [](TTaggedInputStream& in) {
        TArrayBase array(20, 20, true, MakeFailingElement);
        array.RestoreState(in, 0, "c", 0);
      },
  };
  // Each container gets a reader of its own, so a group left wrong by the first cannot affect the
  // second.
  for (auto const& restore : restores) {
    TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
    ASSERT_TRUE(in.MoveDown("outer"));
    unsigned long const outer = in.CurrentGroup;
    EXPECT_THROW(restore(in), TException);
    // Two levels have to be undone, the element's group and the container's. The values before and
    // after "c" are then both within reach again.
    EXPECT_EQ(outer, in.CurrentGroup);
    EXPECT_EQ(7, in.GetValue(0, "v"));
    EXPECT_EQ(8, in.GetValue(0, "w"));
  }
}

TEST(TTaggedStream, AVisitLeavesTheRememberedFindOnTheGroupItVisited) {
  TTaggedOutputStream out(true, "T");
  for (int g = 0; g < 3; ++g) {
    out.MoveDown("g", g);
    out.SetValue(g + 10, "v");
    out.MoveUp();
  }
  out.CloseWriting();
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  unsigned long const root = in.CurrentGroup;
  unsigned long first = 0;
  {
    // The work is done when visit goes out of scope at the closing brace, so the checks have to
    // stand after it.
    TGroupVisit const visit(in);
    ASSERT_TRUE(in.MoveDown("g", 0));
    first = in.CurrentGroup;
    EXPECT_EQ(10, in.GetValue(0, "v"));
  }
  EXPECT_EQ(root, in.CurrentGroup);
  // The last find is the visited group itself and not the "v" read inside it, so a search for the
  // next group can go on from there.
  EXPECT_EQ(first, in.LastFoundNode);
  EXPECT_EQ(root, in.LastFoundGroup);
  // A visit that ends back in its own group puts the remembered find back.
  {
    TGroupVisit const visit(in);
    ASSERT_TRUE(in.MoveDown("g", 2));
    EXPECT_EQ(12, in.GetValue(0, "v"));
    in.MoveUp();
  }
  EXPECT_EQ(root, in.CurrentGroup);
  // Still the group of the first visit, not "g2": the test's own MoveUp had already ended the
  // second one.
  EXPECT_EQ(first, in.LastFoundNode);
  EXPECT_EQ(root, in.LastFoundGroup);
}
