// Short, seeded fuzz passes. Every fixture mutated: bytes flipped, fields set
// to telling values, files cut short. And the metafile renderer, one record
// kind at a time: records of every kind with telling fields put among a
// picture's records, in an EMF and in a WMF with and without its placeable
// header. Each load must end with an error code or an image, without a crash
// and without reading outside the data: every mutated file ends right before
// a page that may not be touched. Each pass prints its counts.
#include "imaging/image/TImage.h"
#include "imaging/image/tests/ImageFixtures.h"
#include "imaging/image/tests/ImageTestData.h"
#include "imaging/kit/ImageKit.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <iterator>

#include <cstdint>
#include <cstdio>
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

// Every fixture, with the files only the readers meet (WBMP, CMYK JPEG,
// floating-point TIFF) before the outside ones.
std::vector<char const*> const kFixtures = [] {
  std::vector<char const*> names(std::begin(kFormatFixtures), std::end(kFormatFixtures));
  names.insert(names.end(), {"wbmp.wbmp", "jpeg_cmyk.jpg", "tiff_float.tif"});
  names.insert(names.end(), std::begin(kOutsideFixtures), std::end(kOutsideFixtures));
  return names;
}();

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
  std::printf("image fuzz: %d files, %d loaded, %d refused, %d empty\n",
              static_cast<int>(kFixtures.size()) * kRoundsPerFixture, loaded, refused,
              static_cast<int>(kFixtures.size()) * kRoundsPerFixture - loaded - refused);
  // The pass means something only when both roads were taken often.
  EXPECT_GT(loaded, 100);
  EXPECT_GT(refused, 1000);
}

// --- The metafile renderer, record kind by record kind ----------------------

std::uint32_t Get32(Bytes const& b, std::size_t at) {
  return b[at] | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  }
}

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}

// Values that indexes, counts, offsets, sizes and coordinates believe.
std::uint32_t Telling32(Random& random, std::size_t recordSize) {
  std::uint32_t const choices[] = {0,
                                   1,
                                   2,
                                   3,
                                   40,
                                   static_cast<std::uint32_t>(recordSize),
                                   random.Below(64),
                                   random.Below(128) * 4,
                                   0x80000000u | random.Below(24),
                                   0x7FFFFFFF,
                                   0xFFFFFFFF,
                                   0x08000000,
                                   static_cast<std::uint32_t>(-100000000),
                                   0x00FA0004,
                                   random.Next(),
                                   0x3F800000}; // 1.0f, for transforms
  return choices[random.Below(16)];
}

std::uint32_t Telling16(Random& random, std::size_t recordWords) {
  std::uint32_t const choices[] = {0,
                                   1,
                                   2,
                                   3,
                                   40,
                                   static_cast<std::uint32_t>(recordWords),
                                   random.Below(8),
                                   random.Below(100),
                                   0x8000,
                                   0x7FFF,
                                   0xFFFF,
                                   0x8801,
                                   random.Next() & 0xFFFF,
                                   24};
  return choices[random.Below(14)];
}

// The record starts of a metafile's body, from `first` to its end record.
std::vector<std::size_t> EmfRecordStarts(Bytes const& emf) {
  std::vector<std::size_t> starts;
  for (std::size_t at = Get32(emf, 4); at + 8 <= emf.size(); at += Get32(emf, at + 4)) {
    starts.push_back(at);
    if (Get32(emf, at) == EMR_EOF || Get32(emf, at + 4) < 8) {
      break;
    }
  }
  return starts;
}

std::vector<std::size_t> WmfRecordStarts(Bytes const& wmf, std::size_t header) {
  std::vector<std::size_t> starts;
  for (std::size_t at = header + 18; at + 6 <= wmf.size(); at += 2 * Get32(wmf, at)) {
    starts.push_back(at);
    if ((wmf[at + 4] | (wmf[at + 5] << 8)) == 0 || Get32(wmf, at) < 3) {
      break;
    }
  }
  return starts;
}

Bytes EmfWithRecord(Bytes emf, std::uint32_t type, Random& random) {
  std::size_t const size = 8 + 4 * random.Below(40);
  Bytes record(size, 0);
  Put32(record, 0, type);
  Put32(record, 4, static_cast<std::uint32_t>(size));
  for (std::size_t at = 8; at < size; at += 4) {
    Put32(record, at, Telling32(random, size));
  }
  std::vector<std::size_t> const starts = EmfRecordStarts(emf);
  // Anywhere after the header, the end record last.
  std::size_t const at = starts[1 + random.Below(static_cast<std::uint32_t>(starts.size() - 1))];
  emf.insert(emf.begin() + static_cast<std::ptrdiff_t>(at), record.begin(), record.end());
  Put32(emf, 48, static_cast<std::uint32_t>(emf.size()));
  Put32(emf, 52, Get32(emf, 52) + 1);
  Put16(emf, 56, 1 + random.Below(6)); // handles
  return emf;
}

Bytes WmfWithRecord(Bytes wmf, std::uint32_t function, Random& random, bool placeable) {
  if (!placeable) {
    wmf.erase(wmf.begin(), wmf.begin() + 22);
  }
  std::size_t const header = placeable ? 22 : 0;
  std::size_t const words = 3 + random.Below(40);
  Bytes record(2 * words, 0);
  Put32(record, 0, static_cast<std::uint32_t>(words));
  Put16(record, 4, function);
  for (std::size_t at = 6; at < record.size(); at += 2) {
    Put16(record, at, Telling16(random, words));
  }
  std::vector<std::size_t> const starts = WmfRecordStarts(wmf, header);
  std::size_t const at = starts[random.Below(static_cast<std::uint32_t>(starts.size()))];
  wmf.insert(wmf.begin() + static_cast<std::ptrdiff_t>(at), record.begin(), record.end());
  Put32(wmf, header + 6, static_cast<std::uint32_t>((wmf.size() - header) / 2));
  Put16(wmf, header + 10, 1 + random.Below(6)); // objects
  Put32(wmf, header + 12,
        std::max<std::uint32_t>(Get32(wmf, header + 12), static_cast<std::uint32_t>(words)));
  return wmf;
}

// Every WMF function the system names, and 0x0104 (SetROP2).
constexpr std::uint32_t kWmfFunctions[] = {
    0x0201, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0108, 0x0209, 0x020A, 0x020B, 0x020C,
    0x020D, 0x020E, 0x020F, 0x0410, 0x0211, 0x0412, 0x0213, 0x0214, 0x0415, 0x0416, 0x0817, 0x0418,
    0x0419, 0x081A, 0x041B, 0x061C, 0x061D, 0x001E, 0x041F, 0x0220, 0x0521, 0x0922, 0x0B23, 0x0324,
    0x0325, 0x0626, 0x0127, 0x0228, 0x0429, 0x012A, 0x012B, 0x012C, 0x012D, 0x012E, 0x0830, 0x0231,
    0x0A32, 0x0D33, 0x0234, 0x0035, 0x0436, 0x0037, 0x0538, 0x0139, 0x0940, 0x0B41, 0x0142, 0x0F43,
    0x0548, 0x0149, 0x01F0, 0x00F7, 0x01F9, 0x02FA, 0x02FB, 0x02FC, 0x06FF,
};

constexpr int kRoundsPerRecordKind = 24;

struct RenderCounts {
  std::uint32_t width = 0; // of the picture before any record was put in
  std::uint32_t height = 0;
  int rendered = 0;
  int refused = 0;
};

// The size of the picture as its records are.
void Baseline(Bytes const& bytes, RenderCounts& counts) {
  HGLOBAL const pixels = ImageKitRenderMetafileMemory(bytes.data(), bytes.size(), &counts.width,
                                                      &counts.height, RGB(1, 2, 3), 100, 100);
  ASSERT_NE(pixels, nullptr);
  GlobalFree(pixels);
}

// A WMF without its placeable header has the size the system gives it from
// the bounds of its drawing, which a record may change (`sized` false); the
// others keep their own size whatever their records.
void Render(Bytes const& bytes, RenderCounts& counts, bool sized, std::string const& what) {
  GuardedCopy const copy(bytes);
  ImageKitLargestRequest();
  std::uint32_t w = 0, h = 0;
  HGLOBAL const pixels =
      ImageKitRenderMetafileMemory(copy.Data(), copy.Size(), &w, &h, RGB(1, 2, 3), 100, 100);
  std::uint64_t const largest = ImageKitLargestRequest();
  if (pixels) {
    if (sized) {
      EXPECT_EQ(w, counts.width) << what;
      EXPECT_EQ(h, counts.height) << what;
    }
    GlobalFree(pixels);
    ++counts.rendered;
  } else {
    std::uint32_t const error = ImageKitGetLastError();
    EXPECT_TRUE(error == 27 || (!sized && error == 1)) << what << ": error " << error;
    ++counts.refused;
  }
  // The pixels, and the copy of the records that GDI may play, which is
  // never much larger than the file.
  std::uint64_t const pixelBytes =
      sized ? std::uint64_t{counts.width} * counts.height * 3 : std::uint64_t{3} << 26;
  EXPECT_LE(largest, std::max<std::uint64_t>(pixelBytes, 2 * bytes.size())) << what;
}

TEST(ImageFuzz, MetafileRecordsOfEveryKindFailCleanly) {
  Random random(0x3E7AF11E);
  Bytes const emf = ReadAll(Fixture("metafile.emf"));
  Bytes const wmf = ReadAll(Fixture("metafile.wmf"));
  ASSERT_FALSE(emf.empty());
  ASSERT_FALSE(wmf.empty());
  RenderCounts emfCounts, wmfCounts, plainWmfCounts;
  Baseline(emf, emfCounts);
  Baseline(wmf, wmfCounts);
  Baseline(Bytes(wmf.begin() + 22, wmf.end()), plainWmfCounts);
  for (std::uint32_t type = EMR_HEADER + 1; type <= EMR_MAX; ++type) {
    for (int round = 0; round < kRoundsPerRecordKind; ++round) {
      Render(EmfWithRecord(emf, type, random), emfCounts, true,
             "EMF record " + std::to_string(type) + " round " + std::to_string(round));
    }
  }
  for (std::uint32_t function : kWmfFunctions) {
    for (int round = 0; round < kRoundsPerRecordKind; ++round) {
      std::string const what =
          "WMF function " + std::to_string(function) + " round " + std::to_string(round);
      Render(WmfWithRecord(wmf, function, random, true), wmfCounts, true, what);
      Render(WmfWithRecord(wmf, function, random, false), plainWmfCounts, false,
             what + " without header");
    }
  }
  std::printf("metafile fuzz: EMF %d record kinds, %d rendered, %d refused; "
              "WMF %d functions, placeable %d rendered, %d refused, "
              "without header %d rendered, %d refused\n",
              static_cast<int>(EMR_MAX - EMR_HEADER), emfCounts.rendered, emfCounts.refused,
              static_cast<int>(std::size(kWmfFunctions)), wmfCounts.rendered, wmfCounts.refused,
              plainWmfCounts.rendered, plainWmfCounts.refused);
  for (RenderCounts const& c : {emfCounts, wmfCounts, plainWmfCounts}) {
    EXPECT_GT(c.rendered, 200);
    EXPECT_GT(c.refused, 200);
  }
}

} // namespace
