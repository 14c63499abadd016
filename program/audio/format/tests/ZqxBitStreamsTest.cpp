/*
 * Runs the bit stream writer and reader against a byte vector in place of a host file. Written
 * collects what an output stream flushes; Reading copies such bytes and opens an input stream over
 * them. A round trip closes the writer's scope first and then reads. The reader is told the kind
 * and width of each item by its caller, so both sides must make their calls in the same order.
 */
#include "program/audio/format/ZqxBitStreams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The host's file callbacks over a byte vector.
using Bytes = std::vector<std::uint8_t>;

extern "C" int WriteToVector(void* writer, std::uint32_t low, std::uint32_t, void const* data,
                             std::int32_t size) {
  auto* bytes = static_cast<Bytes*>(writer);
  // The vector grows to the end of the write, and a write beyond the current end leaves zero bytes
  // in the gap. The unnamed third parameter is ignored, so offsets stay within 32 bits.
  if (bytes->size() < low + std::size_t(size))
    bytes->resize(low + std::size_t(size));
  std::memcpy(bytes->data() + low, data, std::size_t(size));
  return 0;
}
extern "C" int ReadFromVector(void* file, std::uint32_t low, std::uint32_t, void* buffer,
                              std::int32_t size) {
  auto* bytes = static_cast<Bytes*>(file);
  // A read that would pass the end fails as a whole with -1 and copies nothing.
  if (low + std::size_t(size) > bytes->size())
    return -1;
  std::memcpy(buffer, bytes->data() + low, std::size_t(size));
  return 0;
}

TPluginHostRecord VectorHost() {
  TPluginHostRecord host = PluginHostRecord();
  host.Write = &WriteToVector;
  host.Read = &ReadFromVector;
  return host;
}

struct Written {
  TPluginHostRecord Host = VectorHost();
  Bytes Data;
  TZqxWriterContext Context{&Host, &Data, 0, 0};
};

// Members are built in the order of declaration: Context takes the addresses of Host and Data, and
// Stream takes Context and Buffer, so Stream must stay last.
struct Reading {
  explicit Reading(Bytes const& bytes)
      : Data(bytes), Context{&Host, &Data, 0, static_cast<std::int64_t>(bytes.size())},
        Buffer(TZqxInputMemoryBitStream::kBufferBytes), Stream(Context, Buffer.data(), 0) {}
  TPluginHostRecord Host = VectorHost();
  Bytes Data;
  TZqxReaderContext Context;
  Bytes Buffer;
  TZqxInputMemoryBitStream Stream;
};

TEST(ZqxBitStreams, RiceCodesOfTheFormat) {
  Written w;
  {
    TZqxOutputMemoryBitStream out(w.Context, 16000, true);
    // 5 with width 1 has the quotient 2, written as two zeros and a closing one, then the low bit
    // 1. Bits fill a byte from its lowest place, so the byte is 0x0C.
    ASSERT_TRUE(out.WriteRice(5, 1, false)); // 0 0 1 1
    EXPECT_EQ(4, out.GetBitPosition());
    out.AlignToByte();
    // The sign follows as one more bit, 1 for negative: five bits from position 8 to 13, giving
    // the byte 0x1C.
    ASSERT_TRUE(out.WriteRice(-5, 1, true)); // 0 0 1 1 1
    EXPECT_EQ(13, out.GetBitPosition());
    out.AlignToByte();
    ASSERT_TRUE(out.Flush(false));
  }
  ASSERT_EQ(2u, w.Data.size());
  EXPECT_EQ(0x0C, w.Data[0]);
  EXPECT_EQ(0x1C, w.Data[1]);
  EXPECT_EQ(2, w.Context.CompressedBytes);
}

TEST(ZqxBitStreams, FieldsAndLongCodesReadBack) {
  std::mt19937 random(111);
  struct Item {
    int kind; // 0 field, 1 rice unsigned, 2 rice signed, 3 bit
    std::int32_t value;
    int width;
  };
  // 0x7FFFFF with width 2 needs a run of 2097151 zeros, so a single code spans many flushes of the
  // small writer below.
  std::vector<Item> items = {{1, 0x7FFFFF, 2}, {2, -0x3FFFFF, 3}, {0, -1, 32}, {0, 0, 17}};
  for (int i = 0; i < 20000; ++i) {
    int const kind = int(random() % 4);
    int const width = kind == 0 ? int(random() % 32) + 1 : kind == 3 ? 1 : int(random() % 20);
    std::int32_t value = static_cast<std::int32_t>(random());
    if (kind == 0 && width < 32)
      value &= (1 << width) - 1;
    // Staying below 2 to the power of width + 4 keeps the quotient under 16, so the random codes
    // stay short.
    if (kind == 1 || kind == 2)
      value = static_cast<std::int32_t>(random() % (1u << std::min(30, width + 4)));
    if (kind == 2 && random() % 2)
      value = -value;
    if (kind == 3)
      value &= 1;
    items.push_back({kind, value, width});
  }
  Written w;
  {
    TZqxOutputMemoryBitStream out(w.Context, 32, true); // small: many flushes
    for (Item const& it : items) {
      if (it.kind == 0)
        out.WriteBits(static_cast<std::uint32_t>(it.value), it.width);
      else if (it.kind == 3)
        out.WriteBit(it.value);
      else
        out.WriteRice(it.value, it.width, it.kind == 2);
    }
    out.AlignToByte();
    out.Flush(false);
  }
  Reading r(w.Data);
  for (std::size_t i = 0; i < items.size(); ++i) {
    Item const& it = items[i];
    bool ok = true;
    std::int32_t const got = it.kind == 0   ? r.Stream.ReadBits(it.width, false, &ok)
                             : it.kind == 3 ? r.Stream.ReadBit(&ok)
                                            : r.Stream.ReadRice(it.width, it.kind == 2, &ok);
    ASSERT_TRUE(ok) << i;
    ASSERT_EQ(it.value, got) << i << " kind " << it.kind << " width " << it.width;
  }
}

TEST(ZqxBitStreams, SignedFieldsExtendBelow32BitsOnly) {
  Written w;
  {
    TZqxOutputMemoryBitStream out(w.Context, 64, true);
    out.WriteBits(0xF, 4);
    out.WriteBits(0x7, 4);
    out.WriteBits(0xFFFFFFFFu, 32);
    // The fields add up to 40 bits, a whole number of bytes, so no AlignToByte is needed first.
    out.Flush(false);
  }
  Reading r(w.Data);
  bool ok = true;
  EXPECT_EQ(-1, r.Stream.ReadBits(4, true, &ok));
  EXPECT_EQ(7, r.Stream.ReadBits(4, true, &ok));
  EXPECT_EQ(-1, r.Stream.ReadBits(32, true, &ok)); // all bits, not an extension
  EXPECT_TRUE(ok);
}

TEST(ZqxBitStreams, EndsAndDamageAreReportedNotOverrun) {
  Reading zeros(Bytes(4000, 0));
  bool ok = true;
  zeros.Stream.ReadRice(4, false, &ok); // a zero run without end
  EXPECT_FALSE(ok);
  // One byte serves exactly eight bits; the ninth has to clear ok.
  Reading shortStream(Bytes{0xFF});
  ok = true;
  shortStream.Stream.ReadBits(8, false, &ok);
  EXPECT_TRUE(ok);
  shortStream.Stream.ReadBits(1, false, &ok);
  EXPECT_FALSE(ok);
  // The widths 32 for a Rice code and 33 for a field must both fail; each also asks for more than
  // the 24 bits present.
  Reading bad(Bytes{1, 2, 3});
  ok = true;
  bad.Stream.ReadRice(32, false, &ok);
  EXPECT_FALSE(ok);
  ok = true;
  bad.Stream.ReadBits(33, false, &ok);
  EXPECT_FALSE(ok);
}

} // namespace
