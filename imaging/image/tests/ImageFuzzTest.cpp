// A short, seeded fuzz pass over every fixture: bytes flipped, fields set to
// telling values, files cut short. Each load must end with an error code or
// an empty image, without a crash and without reading outside the data:
// every mutated file ends right before a page that may not be touched.
#include "imaging/image/TImage.h"
#include "imaging/image/tests/ImageTestData.h"
#include "imaging/kit/ImageKit.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace imagetest;

// xorshift32: the same mutations on every run.
class Random {
public:
  explicit Random(std::uint32_t seed) : m_state(seed ? seed : 1) {}
  std::uint32_t Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
  }
  std::uint32_t Below(std::uint32_t n) { return n ? Next() % n : 0; }

private:
  std::uint32_t m_state;
};

void Mutate(Bytes& bytes, Random& random) {
  int const changes = 1 + static_cast<int>(random.Below(4));
  for (int i = 0; i < changes && !bytes.empty(); ++i) {
    auto const size = static_cast<std::uint32_t>(bytes.size());
    switch (random.Below(4)) {
    case 0:
      bytes[random.Below(size)] ^= static_cast<unsigned char>(1u << random.Below(8));
      break;
    case 1:
      bytes[random.Below(size)] = static_cast<unsigned char>(random.Next());
      break;
    case 2: {
      // Sizes, counts and offsets, in either byte order.
      std::uint32_t const at = random.Below(size);
      std::uint32_t const choices[] = {0,      1,          size,       size - 1,
                                       0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF, random.Next()};
      std::uint32_t const value = choices[random.Below(8)];
      unsigned const width = random.Below(2) ? 2 : 4;
      bool const big = random.Below(2) != 0;
      for (unsigned k = 0; k < width && at + k < size; ++k) {
        unsigned const shift = 8 * (big ? width - 1 - k : k);
        bytes[at + k] = static_cast<unsigned char>(value >> shift);
      }
      break;
    }
    default:
      bytes.resize(random.Below(size + 1));
      break;
    }
  }
}

// Bytes placed so that the first byte after them is on a page without
// access: reading past the end faults at once.
class GuardedCopy {
public:
  explicit GuardedCopy(Bytes const& bytes) {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    std::size_t const page = system.dwPageSize;
    std::size_t const pages = (bytes.size() + page - 1) / page + 1;
    m_base = static_cast<unsigned char*>(
        VirtualAlloc(nullptr, pages * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(m_base + (pages - 1) * page, page, PAGE_NOACCESS, &old);
    m_data = m_base + (pages - 1) * page - bytes.size();
    if (!bytes.empty()) {
      std::memcpy(m_data, bytes.data(), bytes.size());
    }
    m_size = bytes.size();
  }
  ~GuardedCopy() { VirtualFree(m_base, 0, MEM_RELEASE); }
  GuardedCopy(GuardedCopy const&) = delete;
  GuardedCopy& operator=(GuardedCopy const&) = delete;
  unsigned char const* Data() const { return m_data; }
  unsigned Size() const { return static_cast<unsigned>(m_size); }

private:
  unsigned char* m_base = nullptr;
  unsigned char* m_data = nullptr;
  std::size_t m_size = 0;
};

char const* const kFixtures[] = {
    "bmp24.bmp",     "bmp8.bmp",     "bmp_rle8.bmp", "jpeg.jpg",     "png.png",      "png8.png",
    "tiff_none.tif", "tiff_lzw.tif", "tiff_zip.tif", "pcx24.pcx",    "pcx8.pcx",     "tga24.tga",
    "tga_rle.tga",   "psd_rle.psd",  "psd_raw.psd",  "metafile.wmf", "metafile.emf", "wbmp.wbmp",
};

constexpr int kRoundsPerFixture = 300;

TEST(ImageFuzz, MutatedFixturesFailCleanly) {
  Random random(0x5EED1234);
  int loaded = 0, refused = 0;
  for (char const* name : kFixtures) {
    Bytes const original = ReadAll(Fixture(name));
    ASSERT_FALSE(original.empty()) << name;
    // The whole file loads inside its guard as well.
    {
      GuardedCopy const whole(original);
      TImage image;
      image.LoadFromMemory(whole.Data(), whole.Size());
    }
    for (int round = 0; round < kRoundsPerFixture; ++round) {
      Bytes bytes = original;
      Mutate(bytes, random);
      GuardedCopy const copy(bytes);
      TImage image;
      TImage::EFormat const format = TImage::GuessFileTypeMemory(copy.Data(), copy.Size());
      int const result = image.LoadFromMemory(copy.Data(), copy.Size(), format);
      if (result != 0) {
        EXPECT_FALSE(image.IsValid()) << name << " round " << round;
        ++refused;
      } else if (image.IsValid()) {
        EXPECT_GT(image.GetSize().cx, 0);
        ++loaded;
      }
      // The metafile checks run without the file branch as well.
      std::uint32_t w = 0, h = 0;
      HGLOBAL const pixels =
          ImageKitRenderMetafileMemory(copy.Data(), copy.Size(), &w, &h, RGB(1, 2, 3), 100, 100);
      if (pixels) {
        EXPECT_GT(w * h, 0u);
        GlobalFree(pixels);
      }
    }
  }
  // The pass means something only when both roads were taken often.
  EXPECT_GT(loaded, 100);
  EXPECT_GT(refused, 1000);
}

} // namespace
