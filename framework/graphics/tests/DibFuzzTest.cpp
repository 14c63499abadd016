// A short, seeded fuzz pass of the DIB readers that take bytes from outside
// the file readers: bitmap resources of a module and memory blocks. Packed
// DIBs made from the golden files are mutated (header fields given telling
// values, bytes changed, cut short) and handed in as a resource of a module
// image made in memory, ending right before a page that may not be touched,
// and as movable global blocks. A DIB that is read must hold what its header
// promises; one that is refused raises the invalid-DIB error.
#include "foundation/tests/FuzzMutation.h"
#include "framework/base/UvelleStrings.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/graphics/tests/GuardedModule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The header fields a reader believes, by offset in the packed DIB.
constexpr std::uint32_t kFields[] = {0, 4, 8, 12, 14, 16, 20, 32, 36};

void Mutate(Bytes& bytes, TRandom& random, std::size_t headerEnd, std::size_t shortest) {
  TFuzzPlan plan;
  plan.MostChanges = 3;
  plan.Head = headerEnd;
  plan.Shortest = shortest;
  MutateBytes(bytes, random, plan, [](Bytes& b, TRandom& r) {
    auto const size = static_cast<std::uint32_t>(b.size());
    std::uint32_t const at = kFields[r.Below(sizeof kFields / sizeof kFields[0])];
    std::uint32_t const choices[] = {
        0,           1,           2,           4,        16,   256,       257,   0x40000000u,
        0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu, r.Next(), size, size - 40, 20000, 3};
    PutField(b, at, choices[r.Below(16)], at == 12 || at == 14 ? 2 : 4);
  });
}

// Everything a caller may do with a DIB that was read, within what it holds.
void UseEverything(TDib& dib) {
  ASSERT_TRUE(dib.IsOK());
  long const size = dib.SizeDib();
  ASSERT_GT(size, 40);
  auto const* const bytes = reinterpret_cast<unsigned char const*>(dib.GetInfo());
  unsigned sum = 0;
  for (long i = 0; i < size; i += 61) {
    sum += bytes[i];
  }
  sum += bytes[size - 1];
  TDib copy(dib);
  ASSERT_EQ(copy.SizeDib(), size);
  for (int i = -1; i <= dib.NumColors(); ++i) {
    sum += dib.GetColor(i).GetStoredValue();
  }
  dib.MapUIColors(0x1F);
  if (dib.Compression() == BI_RGB && static_cast<long long>(dib.Width()) * dib.Height() <= 4096 &&
      dib.Height() > 0) {
    GraphicsTest::TCanvas canvas(4, 4);
    canvas.DC().StretchDIBits(0, 0, dib);
  }
  ::SetLastError(sum);
}

Bytes PackedFrom(char const* file) {
  Bytes const bytes = GraphicsTest::ReadData(file);
  return Bytes(bytes.begin() + (bytes.size() > 14 ? 14 : 0), bytes.end());
}

// An 8-bit packed DIB of the width and height, 256 colours, every pixel its
// column.
Bytes EightBit(std::int32_t width, std::int32_t height) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 8;
  std::uint32_t const pitch = (static_cast<std::uint32_t>(width) + 3) & ~3u;
  h.biSizeImage = pitch * static_cast<std::uint32_t>(height);
  Bytes bytes(sizeof h + 256 * 4 + h.biSizeImage);
  std::memcpy(bytes.data(), &h, sizeof h);
  for (int i = 0; i < 256; ++i) {
    bytes[sizeof h + 4 * static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
  }
  for (std::size_t i = sizeof h + 256 * 4; i < bytes.size(); ++i) {
    bytes[i] = static_cast<unsigned char>(i % pitch);
  }
  return bytes;
}

TEST(DibReadersFuzz, MutatedBitmapResources) {
  GraphicsTest::TGuardedModule module({{2, 7101}}, 8192);
  ASSERT_TRUE(module.IsValid());
  Bytes const seeds[] = {PackedFrom("rgb24.bmp"), PackedFrom("topdown24.bmp"),
                         PackedFrom("bitfields16.bmp"), EightBit(6, 3)};
  TRandom random(20261216);
  int read = 0;
  int refused = 0;
  for (Bytes const& seed : seeds) {
    ASSERT_GT(seed.size(), 40u);
    for (int i = 0; i < 2500; ++i) {
      Bytes bytes = seed;
      Mutate(bytes, random, 40 + 12 + 64, 0);
      module.Set(0, bytes);
      try {
        TDib dib(module.Handle(), 7101);
        ++read;
        UseEverything(dib);
      } catch (TXGdi const& e) {
        ASSERT_EQ(e.GetErrorCode(), static_cast<unsigned>(kInvalidDibText));
        ++refused;
      }
    }
  }
  EXPECT_GT(read, 1000);
  EXPECT_GT(refused, 1000);
}

// The system's heap places a block where it likes, so no guard page follows
// it: a DIB that is read must instead describe no more than the block holds.
TEST(DibReadersFuzz, MutatedMemoryBlocks) {
  Bytes const seeds[] = {PackedFrom("rgb24.bmp"), PackedFrom("bitfields16.bmp"), EightBit(6, 3)};
  TRandom random(20261217);
  int read = 0;
  int refused = 0;
  for (Bytes const& seed : seeds) {
    for (int i = 0; i < 1500; ++i) {
      Bytes bytes = seed;
      Mutate(bytes, random, 40 + 12 + 64, 0);
      HGLOBAL const block = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
      ASSERT_NE(block, nullptr);
      if (!bytes.empty()) {
        std::memcpy(::GlobalLock(block), bytes.data(), bytes.size());
        ::GlobalUnlock(block);
      }
      try {
        TDib dib(block, BorrowHandle);
        ++read;
        ASSERT_LE(static_cast<SIZE_T>(dib.SizeDib()), ::GlobalSize(block));
        UseEverything(dib);
      } catch (TXGdi const& e) {
        ASSERT_EQ(e.GetErrorCode(), static_cast<unsigned>(kInvalidDibText));
        ++refused;
      }
      ::GlobalFree(block);
    }
  }
  EXPECT_GT(read, 500);
  EXPECT_GT(refused, 500);
}

} // namespace
