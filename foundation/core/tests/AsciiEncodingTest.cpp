/*
 * Checks the ASCII encoding through two helpers that surround each output buffer with guard bytes,
 * so a write past the computed size shows up. The tests cover known texts, round trips, truncated
 * input and the swapping of byte ranges. The expected sizes show the layout: up to 60 bytes form a
 * line of one length character and four characters for every three bytes.
 */
#include "foundation/core/AsciiEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Encode(std::vector<unsigned char> const& data) {
  // The eight guard characters are '~' (0x7E), which lies above 0x60, the highest character the
  // encoding produces.
  std::string out(static_cast<size_t>(ComputeAsciiEncodedSize(static_cast<long>(data.size()))) + 8,
                  '~');
  long const n = AsciiEncode(data.data(), reinterpret_cast<unsigned char*>(&out[0]),
                             static_cast<long>(data.size()));
  // Must run before the resize drops the guards. The remainder must be exactly eight long, so the
  // returned length is checked against the computed size as well.
  EXPECT_EQ(out.substr(static_cast<size_t>(n)), std::string(8, '~')) << "wrote past its size";
  out.resize(static_cast<size_t>(n));
  return out;
}

std::vector<unsigned char> Decode(std::string const& text, long capacity) {
  std::vector<unsigned char> out(static_cast<size_t>(capacity) + 8, 0xAA);
  long const n = AsciiDecode(reinterpret_cast<unsigned char const*>(text.data()), out.data(),
                             static_cast<long>(text.size()));
  EXPECT_LE(n, capacity);
  // Starts at the capacity, not at n: bytes between the two are within the allowed size.
  for (size_t i = static_cast<size_t>(capacity); i < out.size(); ++i) {
    EXPECT_EQ(out[i], 0xAA) << "wrote past the decoded size";
  }
  out.resize(static_cast<size_t>(n));
  return out;
}

} // namespace

TEST(AsciiEncoding, KnownEncodings) {
  EXPECT_EQ(Encode({0, 0, 0}), "$!!!!");
  EXPECT_EQ(Encode({}), "");
  // The length 1 becomes 0x21 + 1. The bits of 0xFF split into 63 and 48, giving 0x60 and 0x51,
  // and the padding becomes '!'.
  EXPECT_EQ(Encode({0xFF}), "\"`Q!!");
  EXPECT_EQ(ComputeAsciiEncodedSize(3), 5);
  EXPECT_EQ(ComputeAsciiEncodedSize(60), 81);
  // A full line takes 1 + 80 characters and the 61st byte opens a second one of 1 + 4, hence 86.
  // That line's length character sits at index 81.
  EXPECT_EQ(ComputeAsciiEncodedSize(61), 86);
  std::string const two = Encode(std::vector<unsigned char>(61, 7));
  ASSERT_EQ(two.size(), 86u);
  EXPECT_EQ(two[0], 0x5D);
  EXPECT_EQ(two[81], 0x22);
  for (char c : two) {
    EXPECT_GE(static_cast<unsigned char>(c), 0x21);
    EXPECT_LE(static_cast<unsigned char>(c), 0x60);
  }
}

TEST(AsciiEncoding, RoundTripsEveryLength) {
  // Goes up to 185 = 3 * 60 + 5, so full lines, line changes and incomplete groups of three all
  // occur.
  for (long size = 0; size <= 185; ++size) {
    std::vector<unsigned char> data(static_cast<size_t>(size));
    for (long i = 0; i < size; ++i) {
      data[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 37 + size);
    }
    std::string const text = Encode(data);
    ASSERT_EQ(static_cast<long>(text.size()), ComputeAsciiEncodedSize(size));
    EXPECT_EQ(ComputeAsciiDecodedSize(reinterpret_cast<unsigned char const*>(text.data()),
                                      static_cast<long>(text.size())),
              size);
    EXPECT_EQ(Decode(text, size), data) << size;
  }
}

TEST(AsciiEncoding, DamagedTextStaysInBounds) {
  std::string const text = Encode(std::vector<unsigned char>(60, 0x5A));
  for (size_t cut : {1u, 2u, 5u, 40u, 80u}) {
    std::string const damaged = text.substr(0, cut);
    std::vector<unsigned char> const out = Decode(damaged, 60);
    // Only complete groups of four behind the length character are decoded: a cut at 40 leaves 39
    // characters, 9 groups and 27 bytes.
    EXPECT_EQ(out.size(), ((cut - 1) / 4) * 3) << cut;
  }
}

TEST(AsciiEncoding, SwapBinaryData) {
  char a[] = "abcdef";
  char b[] = "uvwxyz";
  SwapBinaryData(a, b, 3);
  EXPECT_STREQ(a, "uvwdef");
  EXPECT_STREQ(b, "abcxyz");
  // A zero or negative count must leave the buffers alone.
  SwapBinaryData(a, b, 0);
  SwapBinaryData(a, b, -1);
  EXPECT_STREQ(a, "uvwdef");
}
