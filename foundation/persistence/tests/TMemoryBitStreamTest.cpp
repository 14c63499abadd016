/*
 * Compares a bit writer and two readers with bytes worked out by hand. Most tests write into a
 * growing or fixed buffer, then pass its start and bit count to a reader and expect the same
 * values and the same position. Small subclasses replace the hooks for a full or exhausted buffer,
 * to refuse, flush or refill. The writer and its matching reader fill bytes from the lowest bit,
 * while the LR reader starts at the highest.
 */
#include "foundation/persistence/TInputMemoryBitStream.h"
#include "foundation/persistence/TInputMemoryBitStreamLR.h"
#include "foundation/persistence/TOutputMemoryBitStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

Bytes BytesOf(TOutputMemoryBitStream const& out) {
  unsigned char const* start = reinterpret_cast<unsigned char const*>(out.GetStart());
  // Rounds up to whole bytes: 47 bits give 6 bytes, the last one partly used.
  return Bytes(start, start + (out.GetNumWrittenBits() + 7) / 8);
}

// A writer whose buffer never grows, or one whose handler claims success
// without making room.
class TFixedBitWriter : public TOutputMemoryBitStream {
public:
  explicit TFixedBitWriter(bool claimSuccess)
      : TOutputMemoryBitStream(32, false), m_claimSuccess(claimSuccess) {}
  int overflows = 0;

protected:
  bool OnOverflow(bool) override {
    ++overflows;
    return m_claimSuccess;
  }

private:
  bool m_claimSuccess;
};

// A writer that flushes whole bytes into a sink instead of growing.
class TFlushingBitWriter : public TOutputMemoryBitStream {
public:
  TFlushingBitWriter() : TOutputMemoryBitStream(32, false) {}
  Bytes sink;
  void Flush() {
    // Only whole bytes can leave. With 252 bits written, 31 bytes go to the sink and Discard keeps
    // the remaining 4 bits for the next write to continue.
    long const whole = GetNumWrittenBits() / 8;
    sink.insert(sink.end(), Start(), Start() + whole);
    Discard(whole);
  }

protected:
  bool OnOverflow(bool) override {
    Flush();
    return true;
  }
};

// A reader that refills a 4-byte window from a longer source.
class TRefillingBitReader : public TInputMemoryBitStream {
public:
  explicit TRefillingBitReader(Bytes const& source)
      : TInputMemoryBitStream(m_window, 0, 0), m_source(source), m_next(0) {}
  int refills = 0;

protected:
  bool OnExhaustedReading() override {
    // Discard drops the bytes already read and returns how many remain at the front. New bytes go
    // behind those, and the valid bit count has to cover both.
    long const kept = Discard(GetNumReadBits() / 8);
    long room = static_cast<long>(sizeof m_window) - kept;
    long const copy = std::min<long>(room, static_cast<long>(m_source.size() - m_next));
    if (copy <= 0) {
      return false;
    }
    std::memcpy(m_window + kept, m_source.data() + m_next, static_cast<std::size_t>(copy));
    m_next += static_cast<std::size_t>(copy);
    SetNumValidBits(8 * (kept + copy));
    ++refills;
    return true;
  }

private:
  char m_window[4] = {};
  Bytes m_source;
  std::size_t m_next;
};

} // namespace

TEST(TOutputMemoryBitStream, BitsGoLeastSignificantFirst) {
  TOutputMemoryBitStream out(0, false);
  EXPECT_TRUE(out.WriteOneBit(true));
  EXPECT_TRUE(out.WriteOneBit(false));
  EXPECT_TRUE(out.WriteOneBit(true));
  EXPECT_TRUE(out.WriteBits(0x1FF, 9)); // bits 3 to 11
  EXPECT_TRUE(out.WriteBits(0, 3));
  EXPECT_TRUE(out.WriteBits(0x12345678, 32));
  EXPECT_EQ(out.GetNumWrittenBits(), 47);
  // 0x12345678 starts at bit 15: its low bit lands at bit 7 of byte 1.
  EXPECT_EQ(BytesOf(out), Bytes({0xFD, 0x0F, 0x3C, 0x2B, 0x1A, 0x09}));
  out.AlignOnByte();
  EXPECT_EQ(out.GetNumWrittenBits(), 48);
  out.AlignOnByte();
  EXPECT_EQ(out.GetNumWrittenBits(), 48);

  // Only 47 bits are declared valid, so the padding bit added by AlignOnByte must not be readable.
  TInputMemoryBitStream in(out.Start(), 47, 0);
  bool ok = false;
  EXPECT_EQ(in.ReadBits(3, false, &ok), 5);
  EXPECT_TRUE(ok);
  // Nine set bits read as signed give -1; read as unsigned they would give 511.
  EXPECT_EQ(in.ReadBits(9, true, &ok), -1);
  EXPECT_EQ(in.ReadBits(3, true, nullptr), 0);
  EXPECT_EQ(in.ReadBits(32, true, &ok), 0x12345678);
  EXPECT_EQ(in.ReadBits(0, false, &ok), 0);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(in.ReadOneBit(&ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(in.GetNumReadBits(), 47);
}

TEST(TOutputMemoryBitStream, RiceCodes) {
  struct Case {
    int value;
    int k;
    bool isSigned;
    long bits;
    Bytes bytes;
  } const cases[] = {
      {5, 1, false, 4, {0x0C}}, // 0, 0, 1, then remainder 1
      {0, 0, true, 2, {0x01}},  // 1, then sign 0
      {-6, 2, true, 5, {0x1A}}, // 0, 1, remainder 1 0, sign 1
      {3, 4, false, 5, {0x07}},
      // q = 40: the code is longer than 32 bits and goes out piece by piece.
      {40, 0, true, 42, {0, 0, 0, 0, 0, 0x01}},
      {-41, 0, true, 43, {0, 0, 0, 0, 0, 0x06}},
      {INT_MAX, 30, true, 33, {0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
      {INT_MIN, 31, true, 34, {0x02, 0, 0, 0, 0x02}},
  };
  // A code takes q zeros, a one, k remainder bits and, if signed, a sign bit, where q is the
  // magnitude shifted right by k. For INT_MIN with k = 31 the magnitude 2^31 gives q = 1 and
  // remainder 0: 1 + 1 + 31 + 1 = 34 bits.
  for (Case const& c : cases) {
    TOutputMemoryBitStream out(32, false);
    EXPECT_TRUE(out.WriteRiceValue(c.value, c.k, c.isSigned)) << c.value;
    EXPECT_EQ(out.GetNumWrittenBits(), c.bits) << c.value;
    EXPECT_EQ(BytesOf(out), c.bytes) << c.value;
    TInputMemoryBitStream in(out.Start(), out.GetNumWrittenBits(), 0);
    EXPECT_EQ(in.ReadRiceValue(c.k, c.isSigned), c.value) << c.value;
    EXPECT_EQ(in.GetNumReadBits(), c.bits) << c.value;
  }

  // A code cut short reads as 0 instead of counting for ever.
  char zeros[4] = {0, 0, 0, 0};
  TInputMemoryBitStream cut(zeros, 32, 0);
  EXPECT_EQ(cut.ReadRiceValue(3, true), 0);
  EXPECT_EQ(cut.GetNumReadBits(), 32);
}

TEST(TOutputMemoryBitStream, RiceSequenceAcrossGrowthAndRefills) {
  TOutputMemoryBitStream out(32, true);
  std::vector<int> values;
  for (int i = -300; i < 300; i += 7) {
    values.push_back(i * 13);
  }
  for (int v : values) {
    ASSERT_TRUE(out.WriteRiceValue(v, 9, true));
  }
  EXPECT_GT(out.GetNumWrittenBits(), 256); // beyond the first 32 bytes

  TInputMemoryBitStream whole(out.Start(), out.GetNumWrittenBits(), 0);
  Bytes const data = BytesOf(out);
  TRefillingBitReader windowed(data);
  for (int v : values) {
    // Both readers must agree although the second one sees 4 bytes at a time, so codes of 11 to 18
    // bits often run across a refill.
    EXPECT_EQ(whole.ReadRiceValue(9, true), v);
    EXPECT_EQ(windowed.ReadRiceValue(9, true), v);
  }
  EXPECT_GT(windowed.refills, 10);
}

TEST(TOutputMemoryBitStream, FullBufferRefusesWrites) {
  TFixedBitWriter fixed(false);
  EXPECT_TRUE(fixed.WriteBits(0, 250));
  EXPECT_TRUE(fixed.WriteBits(0x3F, 6));
  EXPECT_FALSE(fixed.WriteOneBit(true));
  EXPECT_FALSE(fixed.WriteBits(1, 2));
  EXPECT_FALSE(fixed.WriteRiceValue(1, 0, false));
  EXPECT_EQ(fixed.GetNumWrittenBits(), 256);
  // Each refused write asks the handler once and leaves the bit count as it was.
  EXPECT_EQ(fixed.overflows, 3);

  TFixedBitWriter liar(true);
  liar.WriteBits(0, 256);
  // The handler reports success without making room, so the writer has to check the room again
  // before it stores the bit.
  EXPECT_FALSE(liar.WriteOneBit(true));
  EXPECT_EQ(liar.GetNumWrittenBits(), 256);
}

TEST(TOutputMemoryBitStream, GrowthBeyondTheBitCountFails) {
  // The largest buffer whose bits a long still counts: no step fits after it.
  // Zero bits only advance the count, so the memory is never touched.
  long const bits = 8 * (LONG_MAX / 8);
  {
    TOutputMemoryBitStream quiet(LONG_MAX, false);
    if (!quiet.Start()) {
      GTEST_SKIP() << "no memory for the largest buffer";
    }
    EXPECT_TRUE(quiet.WriteBits(0, bits));
    EXPECT_FALSE(quiet.WriteOneBit(true));
    EXPECT_EQ(quiet.GetNumWrittenBits(), bits);
  }
  TOutputMemoryBitStream loud(LONG_MAX, true);
  if (!loud.Start()) {
    GTEST_SKIP() << "no memory for the largest buffer";
  }
  EXPECT_TRUE(loud.WriteBits(0, bits));
  // The constructor's second argument decides how a failure shows: an int is thrown here, while
  // the quiet writer returned false.
  EXPECT_THROW(loud.WriteOneBit(true), int);
  EXPECT_EQ(loud.GetNumWrittenBits(), bits);
}

TEST(TOutputMemoryBitStream, DiscardKeepsTheUnflushedTail) {
  TFlushingBitWriter out;
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(out.WriteBits(i, 9));
  }
  out.Flush();
  // 200 values of 9 bits make 1800 bits, exactly 225 bytes, so the alignment adds no padding here.
  out.AlignOnByte();
  out.sink.insert(out.sink.end(), out.Start(), out.Start() + out.GetNumWrittenBits() / 8);
  EXPECT_EQ(out.sink.size(), 225u); // 1800 bits
  TInputMemoryBitStream in(reinterpret_cast<char*>(out.sink.data()), 1800, 0);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(in.ReadBits(9, false, nullptr), i);
  }
}

TEST(TInputMemoryBitStreamLR, MostSignificantFirst) {
  char const data[] = {static_cast<char>(0xA5), 0x0F};
  TInputMemoryBitStreamLR in(data, 16, 0);
  EXPECT_EQ(in.GetOneBit(), 1u);
  EXPECT_EQ(in.GetBits(3), 2u);    // 010
  EXPECT_EQ(in.GetBits(8), 0x50u); // 0101 0000
  EXPECT_EQ(in.GetBits(0), 0u);
  EXPECT_EQ(in.GetBits(-3), 0u);
  // The four bits left are 1111; they take the high half and zeros fill the low one.
  EXPECT_EQ(in.GetBits(8), 0xF0u); // four bits left, then zeros
  // The last argument skips the first four bits, so reading begins at 0101 in the first byte.
  TInputMemoryBitStreamLR offset(data, 16, 4);
  EXPECT_EQ(offset.GetBits(8), 0x50u);
}
