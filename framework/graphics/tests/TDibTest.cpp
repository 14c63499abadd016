#include "framework/graphics/TDib.h"
#include "foundation/files/TFile.h"
#include "framework/base/UvelleStrings.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TPalette.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/graphics/tests/GuardedModule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using GraphicsTest::DataPath;
using GraphicsTest::ReadData;

namespace {

void Put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
  std::memcpy(&bytes[at], &value, 4);
}

void Put16(std::vector<unsigned char>& bytes, std::size_t at, std::uint16_t value) {
  std::memcpy(&bytes[at], &value, 2);
}

std::vector<unsigned char> Bytes(TDib const& dib, int from, int count) {
  auto const* p = static_cast<unsigned char const*>(dib.GetBits()) + from;
  return std::vector<unsigned char>(p, p + count);
}

// A scratch file in the temporary folder, removed with the object.
class TScratchFile {
public:
  TScratchFile() {
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    Path = std::string(folder) + "uvelle_dib_test.bmp";
  }
  ~TScratchFile() { ::DeleteFileA(Path.c_str()); }
  void Write(std::vector<unsigned char> const& bytes, std::size_t size) {
    std::FILE* const file = std::fopen(Path.c_str(), "wb");
    if (size) {
      std::fwrite(bytes.data(), 1, size, file);
    }
    std::fclose(file);
  }
  // Reads it as the framework does; true when the DIB was read.
  bool Read() {
    TDibProbe dib;
    return dib.ReadFile(TFileName(Path.c_str()));
  }

  std::string Path;

private:
  class TDibProbe : public TDib {
  public:
    TDibProbe() = default;
  };
};

std::vector<unsigned char> Damaged(char const* name) {
  return GraphicsTest::ReadHexListing(DataPath((std::string("damaged/") + name).c_str()));
}

// A movable block holding exactly the bytes.
HGLOBAL BlockOf(std::vector<unsigned char> const& bytes) {
  HGLOBAL const block = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(::GlobalLock(block), bytes.data(), bytes.size());
  ::GlobalUnlock(block);
  return block;
}

// The error code of what the reader raised, 0 when it read the DIB.
unsigned ResourceRefusal(HINSTANCE module, int id) {
  try {
    TDib dib(module, id);
    return 0;
  } catch (TXGdi const& e) {
    return e.GetErrorCode();
  }
}

unsigned BlockRefusal(HGLOBAL block) {
  try {
    TDib dib(block, BorrowHandle);
    return 0;
  } catch (TXGdi const& e) {
    return e.GetErrorCode();
  }
}

} // namespace

TEST(TDibTest, TwentyFourBitPixelsFollowTheHeader) {
  TDib dib(TFileName(DataPath("rgb24.bmp").c_str()));
  ASSERT_TRUE(dib.IsOK());
  EXPECT_EQ(dib.Width(), 2);
  EXPECT_EQ(dib.Height(), 2);
  EXPECT_EQ(dib.BitsPixel(), 24);
  EXPECT_EQ(dib.NumColors(), 0);
  EXPECT_EQ(dib.Pitch(), 8);
  EXPECT_EQ(dib.SizeDib(), 40 + 16);
  std::vector<unsigned char> const expected = {0xFF, 0, 0, 0,    0xFF, 0,    0,
                                               0,    0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Bytes(dib, 0, 14), expected);

  // The same picture stored top-down reads the right way up.
  TDib topDown(TFileName(DataPath("topdown24.bmp").c_str()));
  EXPECT_EQ(topDown.Height(), 2);
  EXPECT_EQ(Bytes(topDown, 0, 14), expected);
}

TEST(TDibTest, BitFieldPixelsFollowTheMasks) {
  TDib dib(TFileName(DataPath("bitfields16.bmp").c_str()));
  ASSERT_NE(dib.GetColorMasks(), nullptr);
  EXPECT_EQ(dib.GetColorMasks()[0], 0xF800u);
  EXPECT_EQ(dib.GetColorMasks()[1], 0x07E0u);
  EXPECT_EQ(dib.GetColorMasks()[2], 0x001Fu);
  EXPECT_EQ(Bytes(dib, 0, 8),
            (std::vector<unsigned char>{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF}));
  // Drawn, the masks give the colours.
  GraphicsTest::TCanvas canvas(2, 2);
  EXPECT_EQ(canvas.DC().StretchDIBits(0, 0, dib), 2);
  EXPECT_EQ(canvas.Pixel(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(canvas.Pixel(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(canvas.Pixel(1, 0), RGB(255, 255, 255));
}

TEST(TDibTest, CoreHeaderBecomesAFullHeader) {
  TDib dib(TFileName(DataPath("core4.bmp").c_str()));
  EXPECT_EQ(dib.GetInfoHeader()->biSize, 40u);
  EXPECT_EQ(dib.NumColors(), 16);
  EXPECT_EQ(dib.Width(), 4);
  for (int i = 0; i < 16; ++i) {
    RGBQUAD const q = dib.GetColors()[i];
    EXPECT_EQ(q.rgbBlue, 0x11 * i);
    EXPECT_EQ(q.rgbGreen, 0x80);
    EXPECT_EQ(q.rgbRed, 0xFF - 0x11 * i);
    EXPECT_EQ(q.rgbReserved, 0);
  }
  EXPECT_EQ(Bytes(dib, 0, 8), (std::vector<unsigned char>{0x01, 0x23, 0, 0, 0x45, 0x67, 0, 0}));
  EXPECT_EQ(dib.GetColor(5).GetValue(), RGB(0xAA, 0x80, 0x55));
  EXPECT_EQ(dib.GetColor(-1).GetStoredValue(), 0x1000000u);
  EXPECT_EQ(dib.GetColor(16).GetStoredValue(), 0x1000000u);
  EXPECT_EQ(dib.GetIndex(0), 0);
  EXPECT_EQ(dib.FindColor(TColor(RGB(0xAA, 0x80, 0x55))), 5);

  TDib copy(dib);
  EXPECT_EQ(copy.SizeDib(), dib.SizeDib());
  EXPECT_EQ(std::memcmp(copy.GetInfo(), dib.GetInfo(), static_cast<std::size_t>(dib.SizeDib())), 0);
  EXPECT_NE(copy.GetBits(), dib.GetBits());
}

TEST(TDibTest, ResourceDibsAndMissingOnes) {
  TDib dib(GraphicsTest::TestResources(), 200);
  EXPECT_EQ(dib.Width(), 2);
  EXPECT_EQ(dib.BitsPixel(), 24);
  EXPECT_EQ(dib.Usage(), DIB_RGB_COLORS);
  EXPECT_EQ(Bytes(dib, 8, 6), (std::vector<unsigned char>{0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  try {
    TDib missing(GraphicsTest::TestResources(), 4242);
    FAIL();
  } catch (TXGdi const& e) {
    EXPECT_EQ(e.GetErrorCode(), static_cast<unsigned>(kGdiResourceLoadText));
  }
}

TEST(TDibTest, ResourcesAndBlocksThatPromiseMoreThanTheyHoldAreRefused) {
  GraphicsTest::TGuardedModule module({{2, 7001}});
  ASSERT_TRUE(module.IsValid());
  for (char const* name : {"header-only-8bit.hex", "colours-wrap.hex", "image-size-short.hex"}) {
    std::vector<unsigned char> const bytes = Damaged(name);
    ASSERT_FALSE(bytes.empty()) << name;
    module.Set(0, bytes);
    EXPECT_EQ(ResourceRefusal(module.Handle(), 7001), static_cast<unsigned>(kInvalidDibText))
        << name;
    HGLOBAL const block = BlockOf(bytes);
    EXPECT_EQ(BlockRefusal(block), static_cast<unsigned>(kInvalidDibText)) << name;
    EXPECT_EQ(::GlobalFree(block), nullptr) << "a refused block stays the caller's";
  }
  // The good picture is read from both, whole.
  std::vector<unsigned char> const file = ReadData("rgb24.bmp");
  std::vector<unsigned char> const packed(file.begin() + 14, file.end());
  module.Set(0, packed);
  TDib fromResource(module.Handle(), 7001);
  EXPECT_EQ(Bytes(fromResource, 0, 14),
            std::vector<unsigned char>(file.begin() + 54, file.begin() + 68));
  HGLOBAL const block = BlockOf(packed);
  {
    TDib fromBlock(block, BorrowHandle);
    EXPECT_EQ(fromBlock.SizeDib(), 56);
  }
  ::GlobalFree(block);
}

TEST(TDibTest, PixelsAreTheLargerOfTheImageSizeAndTheRows) {
  // The image-size field says 4 where the four rows take 16: with the rows
  // there, the DIB keeps all of them and draws them.
  std::vector<unsigned char> bytes = Damaged("image-size-short.hex");
  ASSERT_EQ(bytes.size(), 52u);
  std::vector<unsigned char> const rows = {1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1};
  bytes.insert(bytes.end(), rows.begin(), rows.end());
  GraphicsTest::TGuardedModule module({{2, 7002}});
  module.Set(0, bytes);
  TDib dib(module.Handle(), 7002);
  EXPECT_EQ(dib.SizeImage(), 16u);
  EXPECT_EQ(dib.SizeDib(), 40 + 8 + 16);
  GraphicsTest::TCanvas canvas(4, 4);
  EXPECT_EQ(canvas.DC().StretchDIBits(0, 0, dib), 4);
  EXPECT_EQ(canvas.Pixel(0, 0), RGB(255, 255, 255)) << "the top row, the last one stored";
  EXPECT_EQ(canvas.Pixel(0, 1), RGB(0, 0, 0));
  EXPECT_EQ(canvas.Pixel(1, 1), RGB(255, 255, 255));
}

TEST(TDibTest, AFileOfMorePixelsThanAReaderAcceptsIsRefused) {
  std::vector<unsigned char> const bytes = Damaged("rle8-huge.hex");
  ASSERT_EQ(bytes.size(), 1080u);
  TScratchFile scratch;
  scratch.Write(bytes, bytes.size());
  EXPECT_FALSE(scratch.Read());
  // The same picture at 100 x 100 is read.
  std::vector<unsigned char> small = bytes;
  Put32(small, 18, 100);
  Put32(small, 22, 100);
  scratch.Write(small, small.size());
  EXPECT_TRUE(scratch.Read());
}

TEST(TDibTest, AFileThatCannotBeReadRaisesTheFileReadError) {
  for (char const* name : {"no such file.bmp", "README.md"}) {
    try {
      TDib dib(TFileName(DataPath(name).c_str()));
      ADD_FAILURE() << name;
    } catch (TXGdi const& e) {
      EXPECT_EQ(e.GetErrorCode(), static_cast<unsigned>(kGdiFileReadText)) << name;
      EXPECT_STREQ(e.why().c_str(), "Internal error: GDI file read failure");
    }
  }
}

TEST(TDibTest, HeadersThatLieAreRefusedBeforeAllocating) {
  std::vector<unsigned char> const good = ReadData("rgb24.bmp");
  ASSERT_EQ(good.size(), 70u);
  struct TCase {
    char const* What;
    void (*Patch)(std::vector<unsigned char>&);
  };
  TCase const cases[] = {
      {"signature", [](std::vector<unsigned char>& b) { b[0] = 'X'; }},
      {"header size 20", [](std::vector<unsigned char>& b) { Put32(b, 14, 20); }},
      {"two planes", [](std::vector<unsigned char>& b) { Put16(b, 26, 2); }},
      {"bit count 2", [](std::vector<unsigned char>& b) { Put16(b, 28, 2); }},
      {"bit count 0", [](std::vector<unsigned char>& b) { Put16(b, 28, 0); }},
      {"width 0", [](std::vector<unsigned char>& b) { Put32(b, 18, 0); }},
      {"negative width", [](std::vector<unsigned char>& b) { Put32(b, 18, 0xFFFFFFFEu); }},
      {"height 0", [](std::vector<unsigned char>& b) { Put32(b, 22, 0); }},
      {"huge width", [](std::vector<unsigned char>& b) { Put32(b, 18, 0x7FFFFFFFu); }},
      {"huge height", [](std::vector<unsigned char>& b) { Put32(b, 22, 0x40000000u); }},
      {"most negative height", [](std::vector<unsigned char>& b) { Put32(b, 22, 0x80000000u); }},
      {"used colours above the table", [](std::vector<unsigned char>& b) { Put32(b, 46, 257); }},
      {"colour table past the end", [](std::vector<unsigned char>& b) { Put32(b, 46, 200); }},
      {"RLE on 24 bits", [](std::vector<unsigned char>& b) { Put32(b, 30, BI_RLE8); }},
      {"JPEG compression", [](std::vector<unsigned char>& b) { Put32(b, 30, BI_JPEG); }},
      {"pixel offset past the end", [](std::vector<unsigned char>& b) { Put32(b, 10, 0x10000); }},
      {"pixel offset inside the file header",
       [](std::vector<unsigned char>& b) { Put32(b, 10, 3); }},
  };
  TScratchFile scratch;
  scratch.Write(good, good.size());
  ASSERT_TRUE(scratch.Read());
  for (TCase const& c : cases) {
    std::vector<unsigned char> bad = good;
    c.Patch(bad);
    scratch.Write(bad, bad.size());
    EXPECT_FALSE(scratch.Read()) << c.What;
  }
}

TEST(TDibTest, TruncatedAndMutatedFilesEndCleanly) {
  TScratchFile scratch;
  std::mt19937 random(20261214u);
  for (char const* name : {"rgb24.bmp", "topdown24.bmp", "bitfields16.bmp", "core4.bmp"}) {
    std::vector<unsigned char> const good = ReadData(name);
    ASSERT_FALSE(good.empty()) << name;
    for (std::size_t size = 0; size < good.size(); ++size) {
      scratch.Write(good, size);
      EXPECT_FALSE(scratch.Read()) << name << " cut at " << size;
    }
    // The headers (file, info or core header, masks, the start of the colour
    // table) with one to four bytes changed.
    std::size_t const headerEnd = good.size() < 80 ? good.size() : 80;
    for (int round = 0; round < 120; ++round) {
      std::vector<unsigned char> bad = good;
      int const changes = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < changes; ++i) {
        std::size_t const at = random() % headerEnd;
        bad[at] =
            static_cast<unsigned char>(random() % 2 ? random() : bad[at] ^ (1u << (random() % 8)));
      }
      scratch.Write(bad, bad.size());
      TDib* dib = nullptr;
      try {
        dib = new TDib(TFileName(scratch.Path.c_str()));
      } catch (TXGdi const& e) {
        EXPECT_EQ(e.GetErrorCode(), static_cast<unsigned>(kGdiFileReadText));
      }
      if (dib) {
        // What was read fits in what the file holds.
        EXPECT_LE(dib->SizeDib(), static_cast<long>(bad.size()) - 14 + 40 + 256 * 4) << name;
        delete dib;
      }
    }
  }
}

TEST(TDibTest, MadeFromScratchAndFromBitmaps) {
  TDib pal(4, 4, 16, DIB_PAL_COLORS);
  EXPECT_EQ(pal.BitsPixel(), 4);
  EXPECT_EQ(pal.NumColors(), 16);
  EXPECT_EQ(pal.GetIndex(7), 7);
  EXPECT_EQ(pal.SizeColors(), 32);
  EXPECT_EQ(pal.MapIndex(7, 3), 1);
  EXPECT_EQ(pal.FindIndex(3), 3);

  TDib rgb(4, 4, 2, DIB_RGB_COLORS);
  rgb.SetColor(0, TColor::LtRed);
  rgb.SetColor(1, TColor::LtBlue);
  PALETTEENTRY const entries[] = {{0, 0, 255, 0}, {255, 0, 0, 0}};
  TPalette palette(entries, 2);
  ASSERT_TRUE(rgb.ChangeModeToPal(palette));
  EXPECT_EQ(rgb.GetIndex(0), 1);
  EXPECT_EQ(rgb.GetIndex(1), 0);
  ASSERT_TRUE(rgb.ChangeModeToRGB(palette));
  EXPECT_EQ(rgb.GetColor(0).GetValue(), RGB(255, 0, 0));
  EXPECT_EQ(rgb.GetColor(1).GetValue(), RGB(0, 0, 255));

  TDib wide(TFileName(DataPath("rgb24.bmp").c_str()));
  TPalette none(wide);
  EXPECT_EQ(none.GetHandle(), nullptr);
  TDib core(TFileName(DataPath("core4.bmp").c_str()));
  TPalette sixteen(core);
  EXPECT_EQ(sixteen.GetNumEntries(), 16);
  TPalette copy(sixteen);
  EXPECT_NE(copy.GetHandle(), sixteen.GetHandle());
  EXPECT_EQ(copy.GetNumEntries(), 16);

  TBitmap mono(8, 8, 1, 1, nullptr);
  TBitmap monoCopy(mono);
  EXPECT_EQ(monoCopy.BitsPixel(), 1);
  EXPECT_EQ(monoCopy.Width(), 8);

  TBitmap fromDib(wide);
  ASSERT_NE(fromDib.GetHandle(), nullptr);
  TDib back(fromDib, 24);
  EXPECT_EQ(back.Width(), 2);
  EXPECT_EQ(Bytes(back, 0, 14), Bytes(wide, 0, 14));
}
