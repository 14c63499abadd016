// The imaging kit below the image class: type guessing by content, the
// per-thread error, sinks, the texts a PNG read collects, and the exact
// arithmetic of resizing, reduction and the quantizer.
#include "imaging/kit/ImageKit.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The bytes must outlive the source, so both stay within this call; each guess starts with a
// freshly opened source.
std::uint32_t Guess(Bytes const& bytes) {
  ImageKitSource* source = ImageKitOpenMemorySource(bytes.data(), bytes.size());
  std::uint32_t const type = ImageKitGuessSourceType(source);
  ImageKitCloseSource(source);
  return type;
}

// Zero bytes fill up to size, giving a signature enough data behind it to look like a file. Heads
// with embedded zeros need the std::string constructor that takes a length, as a plain literal
// would end at the first zero.
Bytes Padded(std::string const& head, std::size_t size) {
  Bytes bytes(head.begin(), head.end());
  bytes.resize(size, 0);
  return bytes;
}

TEST(ImageKitGuess, ContentGivesTheKitType) {
  // An 18-byte header and 2 × 2 × 3 = 12 bytes of pixels. TGA has no leading signature, so the
  // header fields must make sense together.
  Bytes tga = Padded(std::string("\0\0\x02", 3), 18 + 12);
  tga[12] = 2; // 2 × 2 pixels of 24 bits
  tga[14] = 2;
  tga[16] = 24;
  Bytes emf = Padded("\x01", 100);
  emf[40] = 0x20, emf[41] = 'E', emf[42] = 'M', emf[43] = 'F';
  Bytes const wbmp = {0, 0, 9, 2, 0xFF, 0x80, 0xFF, 0x80}; // 9 × 2, two bytes a row
  // Removing one byte leaves 7, one short of 4 header bytes and 2 rows of 2, and the guess must
  // turn to unknown.
  Bytes wbmpShort = wbmp;
  wbmpShort.pop_back();
  struct {
    Bytes bytes;
    std::uint32_t type;
  } const cases[] = {
      {Padded("BM", 60), kKitTypeBmp},
      {Padded("\xFF\xD8\xFF\xE0", 60), kKitTypeJpeg},
      {Padded("\x89PNG\r\n\x1a\n", 60), kKitTypePng},
      {Padded("\x0A\x05\x01\x08", 128), kKitTypePcx},
      {Padded(std::string("II*\0", 4), 60), kKitTypeTiff},
      {Padded(std::string("MM\0*", 4), 60), kKitTypeTiff},
      {Padded("\xD7\xCD\xC6\x9A", 60), kKitTypeWmf},
      {Padded(std::string("\x01\0\x09\0\0\x03", 6), 60), kKitTypeWmf},
      {emf, kKitTypeEmf},
      {Padded("8BPS", 60), kKitTypePsd},
      {wbmp, kKitTypeWbmp},
      {wbmpShort, kKitTypeUnknown},
      {tga, kKitTypeTga},
      {Padded("GIF89a", 60), kKitTypeUnknown},
      {Bytes{}, kKitTypeUnknown},
  };
  int i = 0;
  for (auto const& c : cases) {
    EXPECT_EQ(Guess(c.bytes), c.type) << "case " << i++;
  }
}

TEST(ImageKitError, TheLastErrorBelongsToEachThread) {
  ImageKitSetLastError(kImageKitBadPng);
  // Starts at a value the kit should not return, so the 0 expected below shows that the new thread
  // read its own fresh error.
  std::uint32_t other = 99;
  std::thread([&] {
    other = ImageKitGetLastError();
    ImageKitSetLastError(kImageKitBadTga);
  }).join();
  // Join has finished the thread, so other can be read without a race. The thread's own error must
  // not have replaced the one set here.
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(ImageKitGetLastError(), kImageKitBadPng);
  EXPECT_EQ(ImageKitOpenFileSource("Z:\\no\\such\\file.png"), nullptr);
  EXPECT_EQ(ImageKitGetLastError(), kImageKitOpenFailed);
}

TEST(ImageKitSink, AMemorySinkRefusesWhatDoesNotFit) {
  unsigned char const pixels[3 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // Ten bytes short of the 70 the same picture needs below.
  unsigned char small[60];
  ImageKitSink* sink = ImageKitOpenMemorySink(small, sizeof(small));
  EXPECT_EQ(ImageKitWriteBmp(sink, pixels, 2, 2, 24, 16777216, nullptr), 0u);
  EXPECT_EQ(ImageKitGetLastError(), kImageKitOutputTooSmall);
  ImageKitCloseSink(sink);
  unsigned char fits[70];
  sink = ImageKitOpenMemorySink(fits, sizeof(fits));
  // 54 bytes of headers and two rows of 8 bytes (6 and 2 of padding).
  EXPECT_EQ(ImageKitWriteBmp(sink, pixels, 2, 2, 24, 16777216, nullptr), 70u);
  EXPECT_EQ(ImageKitGetLastError(), kImageKitOk);
  ImageKitCloseSink(sink);
  // The bottom row starts with pixel 7, 8, 9 in red, green, blue, so its blue 9 comes at offset 54
  // and its red 7 at 56.
  EXPECT_EQ(fits[54], 9); // the bottom row first, blue first
  EXPECT_EQ(fits[56], 7);
}

TEST(ImageKitResample, BilinearResizeAndBoxReduce) {
  // 2 × 1 to 4 × 1: pixel centres at 0.25, 0.75, 1.25 and 1.75 of the source.
  unsigned char const two[] = {0, 0, 0, 200, 100, 40};
  unsigned char four[12] = {};
  ASSERT_TRUE(ImageKitResizeRgb(two, 2, 1, four, 4, 1, 3));
  // Source centres lie at 0.5 and 1.5. Position 0.75 is a quarter of the way, so red is 200 / 4 =
  // 50; 1.25 gives 150. The outer two lie beyond the centres and repeat the edge pixels.
  unsigned char const wantFour[] = {0, 0, 0, 50, 25, 10, 150, 75, 30, 200, 100, 40};
  EXPECT_EQ(Bytes(four, four + 12), Bytes(wantFour, wantFour + 12));
  // 3 × 2 to 2 × 1 in blocks of 1 and 2 columns: [0, 1) and [1, 3).
  unsigned char const six[] = {10, 0, 0, 20, 0, 0, 40, 0, 0, 30, 0, 0, 60, 0, 0, 80, 0, 0};
  unsigned char reduced[6] = {};
  ASSERT_TRUE(ImageKitReduceRgb(six, 3, 2, reduced, 2, 1, 3));
  // Red averages over both rows: (10 + 30) / 2 = 20 for the first block and (20 + 40 + 60 + 80) /
  // 4 = 50 for the second.
  EXPECT_EQ(reduced[0], 20);
  EXPECT_EQ(reduced[3], 50);
  // Reduction cannot widen: 4 columns from 3 would leave a block empty.
  EXPECT_FALSE(ImageKitReduceRgb(six, 3, 2, reduced, 4, 1, 3));
  EXPECT_EQ(ImageKitGetLastError(), kImageKitBadParam);
}

TEST(ImageKitQuantize, AtMostTheAskedColoursWithTheirPalette) {
  std::vector<unsigned char> rgb;
  // 64 × 64 pixels; the odd factors make red and blue wrap through all byte values while green
  // rises slowly, so there are far more colours than the 256 asked for at most.
  for (int i = 0; i < 4096; ++i) {
    rgb.push_back(static_cast<unsigned char>(i * 37));
    rgb.push_back(static_cast<unsigned char>(i >> 4));
    rgb.push_back(static_cast<unsigned char>(i * 11));
  }
  for (int colours : {2, 16, 256}) {
    std::vector<unsigned char> indexes(4096);
    RGBQUAD palette[256];
    ASSERT_TRUE(ImageKitRgbTo8Bit(rgb.data(), indexes.data(), 64, 64, colours, palette));
    std::set<int> used(indexes.begin(), indexes.end());
    EXPECT_LE(static_cast<int>(used.size()), colours);
    // The set is sorted, so its last element is the largest index, which must lie inside the
    // palette asked for.
    EXPECT_LT(*used.rbegin(), colours);
    // A lower bound too, so that a quantizer giving just a few colours does not pass.
    EXPECT_GE(static_cast<int>(used.size()), colours / 2);
  }
}

} // namespace
