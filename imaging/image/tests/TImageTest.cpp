// The image class over the fixtures: loading every format by content and by
// name, resolutions, saving in every format and reading back, the copy,
// scaling and flip contracts, drawing, and saves that must not harm the
// file they replace.
#include "imaging/image/TImage.h"
#include "imaging/image/tests/ImageTestData.h"
#include "imaging/kit/ImageKit.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace imagetest;

struct FixtureCase {
  char const* name;
  TImage::EFormat format; // by content
  int tolerance;          // per channel; JPEG is lossy
};

// Every raster fixture holds the base picture.
FixtureCase const kRasterFixtures[] = {
    {"bmp24.bmp", TImage::FormatBmp, 0},      {"bmp8.bmp", TImage::FormatBmp, 0},
    {"bmp_rle8.bmp", TImage::FormatBmp, 0},   {"jpeg.jpg", TImage::FormatJpeg, 12},
    {"png.png", TImage::FormatPng, 0},        {"png8.png", TImage::FormatPng, 0},
    {"tiff_none.tif", TImage::FormatTiff, 0}, {"tiff_lzw.tif", TImage::FormatTiff, 0},
    {"tiff_zip.tif", TImage::FormatTiff, 0},  {"pcx24.pcx", TImage::FormatPcx, 0},
    {"pcx8.pcx", TImage::FormatPcx, 0},       {"tga24.tga", TImage::FormatTga, 0},
    {"tga_rle.tga", TImage::FormatTga, 0},    {"psd_rle.psd", TImage::FormatPsd, 0},
    {"psd_raw.psd", TImage::FormatPsd, 0},
};

// JPEG blurs the edges between the areas: its pixels are compared inside
// them only.
bool Compared(int tolerance, int x, int y) {
  if (tolerance == 0) {
    return true;
  }
  return (x % 16 >= 3 && x % 16 <= 12 && y >= 2 && y <= 9) || (y >= 14 && x % 2 == 0 && y % 3 == 1);
}

void ExpectBase(TImage& image, int tolerance, std::string const& what) {
  ASSERT_TRUE(image.IsValid()) << what;
  ASSERT_EQ(image.GetSize().cx, kBaseWidth) << what;
  ASSERT_EQ(image.GetSize().cy, kBaseHeight) << what;
  int wrong = 0;
  for (int y = 0; y < kBaseHeight; ++y) {
    for (int x = 0; x < kBaseWidth; ++x) {
      if (!Compared(tolerance, x, y)) {
        continue;
      }
      Rgb const got = PixelAt(image, x, y), want = BasePixel(x, y);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(got[c] - want[c]) > tolerance && wrong++ < 3) {
          ADD_FAILURE() << what << " at (" << x << ", " << y << ") channel " << c << ": " << got[c]
                        << " for " << want[c];
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

TEST(ImageLoad, EveryRasterFixtureGivesItsSizeAndPixels) {
  for (FixtureCase const& f : kRasterFixtures) {
    std::string const path = Fixture(f.name);
    EXPECT_EQ(TImage::GuessFileTypeFile(path.c_str()), f.format) << f.name;
    TImage image;
    EXPECT_TRUE(image.LoadFromFile(path.c_str())) << f.name;
    ExpectBase(image, f.tolerance, f.name);
    EXPECT_NE(image.GetImagePalette(), nullptr) << f.name;
    Bytes const bytes = ReadAll(path);
    TImage fromMemory;
    EXPECT_TRUE(fromMemory.LoadFromMemory(bytes.data(), static_cast<unsigned>(bytes.size())))
        << f.name;
    ExpectBase(fromMemory, f.tolerance, std::string(f.name) + " from memory");
  }
}

TEST(ImageLoad, MetafilesRenderAtTheirOwnSizeOnGrey) {
  struct {
    char const* name;
    TImage::EFormat format;
    Rgb drawn;
  } const cases[] = {{"metafile.wmf", TImage::FormatWmf, Rgb{255, 0, 0}},
                     {"metafile.emf", TImage::FormatEmf, Rgb{0, 160, 0}}};
  for (auto const& c : cases) {
    std::string const path = Fixture(c.name);
    EXPECT_EQ(TImage::GuessFileTypeFile(path.c_str()), c.format) << c.name;
    TImage image;
    ASSERT_TRUE(image.LoadFromFile(path.c_str())) << c.name;
    EXPECT_EQ(image.GetSize().cx, 64) << c.name;
    EXPECT_EQ(image.GetSize().cy, 48) << c.name;
    EXPECT_EQ(PixelAt(image, 10, 10), c.drawn) << c.name;
    EXPECT_EQ(PixelAt(image, 30, 22), c.drawn) << c.name;
    EXPECT_EQ(PixelAt(image, 50, 40), (Rgb{128, 128, 128})) << c.name;
    EXPECT_EQ(PixelAt(image, 40, 5), (Rgb{128, 128, 128})) << c.name;
    // From memory there is no metafile branch: nothing is decoded.
    Bytes const bytes = ReadAll(path);
    TImage fromMemory;
    EXPECT_EQ(
        fromMemory.LoadFromMemory(bytes.data(), static_cast<unsigned>(bytes.size()), c.format), 0);
    EXPECT_FALSE(fromMemory.IsValid());
  }
}

TEST(ImageLoad, ContentComesBeforeTheName) {
  TImage image;
  std::string const pngAsJpeg = Fixture("png_named.jpg");
  EXPECT_EQ(TImage::GuessFileTypeFile(pngAsJpeg.c_str()), TImage::FormatPng);
  EXPECT_TRUE(image.LoadFromFile(pngAsJpeg.c_str()));
  ExpectBase(image, 0, "png_named.jpg");
  std::string const mixed = Fixture("mixed.JpG");
  EXPECT_EQ(TImage::GuessFileTypeFromExtension(mixed.c_str()), TImage::FormatJpeg);
  EXPECT_TRUE(image.LoadFromFile(mixed.c_str()));
  ExpectBase(image, 12, "mixed.JpG");
}

TEST(ImageLoad, ExtensionsFollowTheFormatTable) {
  struct {
    char const* path;
    TImage::EFormat format;
  } const cases[] = {
      {"a.bmp", TImage::FormatBmp},   {"a.JpG", TImage::FormatJpeg},
      {"a.jpeg", TImage::FormatJpeg}, {"a.png", TImage::FormatPng},
      {"a.pcx", TImage::FormatPcx},   {"a.tif", TImage::FormatTiff},
      {"a.TIFF", TImage::FormatTiff}, {"a.wmf", TImage::FormatWmf},
      {"a.emf", TImage::FormatEmf},   {"a.psd", TImage::FormatPsd},
      {"a.wbmp", TImage::FormatWbmp}, {"a.tga", TImage::FormatTga},
      {"a.b.png", TImage::FormatPng}, {"c:\\x.y\\name", TImage::FormatUnknown},
      {"a.", TImage::FormatUnknown},  {"a.gif", TImage::FormatUnknown},
      {"png", TImage::FormatUnknown},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(TImage::GuessFileTypeFromExtension(c.path), c.format) << c.path;
  }
}

TEST(ImageLoad, AFileWithoutPixelsIsNoSuccess) {
  // A WBMP is recognised but not decoded, and says so (the depth error); an
  // unknown file is neither, and has nothing to say.
  std::string const wbmp = Fixture("wbmp.wbmp");
  std::string const unknown = Fixture("unknown.xyz");
  EXPECT_EQ(TImage::GuessFileTypeFile(wbmp.c_str()), TImage::FormatWbmp);
  EXPECT_EQ(TImage::GuessFileTypeFile(unknown.c_str()), TImage::FormatUnknown);
  for (std::string const& path : {wbmp, unknown}) {
    TImage image;
    MakeBase(image);
    EXPECT_EQ(image.LoadFromFile(path.c_str(), TImage::GuessFileTypeFile(path.c_str())),
              path == wbmp ? 28 : 0);
    EXPECT_FALSE(image.IsValid()) << path;
    MakeBase(image);
    EXPECT_FALSE(image.LoadFromFile(path.c_str())) << path;
    EXPECT_FALSE(image.IsValid()) << path;
  }
  TImage image;
  EXPECT_FALSE(image.LoadFromFile(Fixture("no such file.png").c_str()));
  EXPECT_EQ(image.LoadFromFile(Fixture("no such file.png").c_str(), TImage::FormatPng), 2);
}

TEST(ImageLoad, ResolutionFollowsTheFileAndItsUnit) {
  struct {
    char const* name;
    LONG dpi;
  } const cases[] = {
      {"jpeg.jpg", 254},       // 100 per centimetre
      {"jpeg_nounit.jpg", 96}, // unit 0
      {"png.png", 96},         // 3780 per metre
      {"png8.png", 96},        // none
      {"tiff_none.tif", 300},  // 300 per inch
      {"bmp24.bmp", 96},
  };
  for (auto const& c : cases) {
    TImage image;
    ASSERT_TRUE(image.LoadFromFile(Fixture(c.name).c_str())) << c.name;
    EXPECT_EQ(image.GetDPI().cx, c.dpi) << c.name;
    EXPECT_EQ(image.GetDPI().cy, c.dpi) << c.name;
  }
}

TEST(ImageLoad, DamagedFilesFailAndLeaveTheImageEmpty) {
  ScratchFolder const none("pictrel-none");
  std::string const folder = Fixture("damaged");
  WIN32_FIND_DATAA found;
  HANDLE const find = FindFirstFileA((folder + "\\*").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  int files = 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      continue;
    }
    ++files;
    std::string const path = folder + "\\" + found.cFileName;
    TImage::EFormat format = TImage::GuessFileTypeFile(path.c_str());
    if (format == TImage::FormatUnknown) {
      format = TImage::GuessFileTypeFromExtension(path.c_str());
    }
    TImage image;
    MakeBase(image);
    int const result = image.LoadFromFile(path.c_str(), format);
    EXPECT_NE(result, 0) << found.cFileName;
    EXPECT_FALSE(image.IsValid()) << found.cFileName;
    EXPECT_EQ(ReadFileToDib(path.c_str()), nullptr) << found.cFileName;
  } while (FindNextFileA(find, &found));
  FindClose(find);
  EXPECT_GE(files, 20);
}

TEST(ImageLoad, APixelBlockTooLargeToAllocateGivesError1) {
  // RLE8 BMPs whose runs (rows left blank by ends of line) could hold that
  // many pixels: 20000 × 20000 needs 1.2 GB; 8200 × 8200 is within the
  // bytes but above the 64 M pixels that the window framework draws.
  struct {
    std::uint32_t side;
    std::size_t runs;
  } const cases[] = {{20000, 8192}, {8200, 2 * 8200}};
  for (auto const& c : cases) {
    Bytes bmp(14 + 40 + 1024 + c.runs, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) {
        bmp[at + i] = static_cast<unsigned char>(v >> (8 * i));
      }
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bmp.size()));
    put32(10, 14 + 40 + 1024);
    put32(14, 40);
    put32(18, c.side);
    put32(22, c.side);
    put32(26, 1 | (8 << 16)); // planes, bits
    put32(30, BI_RLE8);
    TImage image;
    ImageKitLargestRequest();
    EXPECT_EQ(
        image.LoadFromMemory(bmp.data(), static_cast<unsigned>(bmp.size()), TImage::FormatBmp), 1)
        << c.side;
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(ImageKitLargestRequest(), 0u) << c.side;
  }
}

struct SaveCase {
  TImage::EFormat format;
  char const* extension;
  enum { kExact, kClose, kGrey, kGreyClose } check;
};

SaveCase const kSaveCases[] = {
    {TImage::FormatJpeg, "jpg", SaveCase::kClose},
    {TImage::FormatJpegGrey, "jpg", SaveCase::kGreyClose},
    {TImage::FormatPng, "png", SaveCase::kExact},
    {TImage::FormatPng8, "png", SaveCase::kExact},
    {TImage::FormatPngGrey, "png", SaveCase::kGrey},
    {TImage::FormatBmp, "bmp", SaveCase::kExact},
    {TImage::FormatBmp8, "bmp", SaveCase::kExact},
    {TImage::FormatBmpGrey, "bmp", SaveCase::kGrey},
    {TImage::FormatPcx, "pcx", SaveCase::kExact},
    {TImage::FormatPcx8, "pcx", SaveCase::kExact},
    {TImage::FormatPcxGrey, "pcx", SaveCase::kGrey},
    {TImage::FormatTiff, "tif", SaveCase::kExact},
    {TImage::FormatTiff8, "tif", SaveCase::kExact},
    {TImage::FormatTiffGrey, "tif", SaveCase::kGrey},
    {TImage::FormatTga, "tga", SaveCase::kExact},
    {TImage::FormatTga8, "tga", SaveCase::kExact},
    {TImage::FormatTgaGrey, "tga", SaveCase::kGrey},
    {TImage::FormatWmf, "wmf", SaveCase::kExact},
    {TImage::FormatPsd, "psd", SaveCase::kExact},
    {TImage::FormatPsd8, "psd", SaveCase::kExact},
    {TImage::FormatPsdGrey, "psd", SaveCase::kGrey},
    {TImage::FormatEmf, "emf", SaveCase::kExact},
};

TEST(ImageSave, EveryFormatReadsBack) {
  ScratchFolder const folder("pictrel-save");
  TImage base;
  MakeBase(base);
  for (SaveCase const& c : kSaveCases) {
    std::string const name = "format" + std::to_string(c.format) + "." + c.extension;
    std::string const path = folder.File(name);
    int const written = base.SaveToFile(path.c_str(), c.format);
    Bytes const bytes = ReadAll(path);
    ASSERT_GT(written, 5) << name;
    EXPECT_EQ(static_cast<std::size_t>(written), bytes.size()) << name;
    // The same bytes go into a buffer, and not into one a byte too small.
    Bytes buffer(bytes.size() + 16);
    EXPECT_EQ(base.SaveToMemory(buffer.data(), static_cast<unsigned>(buffer.size()), c.format),
              written)
        << name;
    if (c.format != TImage::FormatEmf && c.format != TImage::FormatWmf) {
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.begin())) << name;
    }
    EXPECT_EQ(base.SaveToMemory(buffer.data(), static_cast<unsigned>(bytes.size() - 1), c.format),
              0)
        << name;
    TImage back;
    ASSERT_TRUE(back.LoadFromFile(path.c_str())) << name;
    ASSERT_EQ(back.GetSize().cx, kBaseWidth) << name;
    ASSERT_EQ(back.GetSize().cy, kBaseHeight) << name;
    int wrong = 0;
    std::set<int> colours;
    for (int y = 0; y < kBaseHeight; ++y) {
      for (int x = 0; x < kBaseWidth; ++x) {
        Rgb const got = PixelAt(back, x, y), original = BasePixel(x, y);
        colours.insert(got[0] << 16 | got[1] << 8 | got[2]);
        Rgb want = original;
        int tolerance = 0;
        if (c.check == SaveCase::kGrey || c.check == SaveCase::kGreyClose) {
          int const g = Grey(original);
          want = Rgb{g, g, g};
        }
        if (c.check == SaveCase::kClose || c.check == SaveCase::kGreyClose) {
          if (!Compared(16, x, y)) {
            continue;
          }
          tolerance = 16; // quality 75
        }
        for (int k = 0; k < 3; ++k) {
          if (std::abs(got[k] - want[k]) > tolerance && wrong++ < 3) {
            ADD_FAILURE() << name << " at (" << x << ", " << y << "): " << got[k] << " for "
                          << want[k];
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0) << name;
    if (c.check != SaveCase::kClose) {
      EXPECT_LE(colours.size(), 256u) << name;
    }
    KeepForPeerCheck(path, name, back);
  }
}

TEST(ImageSave, GreyUsesExactWeightsTruncated) {
  ScratchFolder const folder("pictrel-grey");
  TImage image;
  image.AllocateBlank(SIZE{4, 1});
  unsigned char const colours[] = {128, 128, 128, 255, 255, 255, 255, 0, 0, 0, 0, 255};
  std::memcpy(image.GetImagePointer(), colours, sizeof(colours));
  image.ReleaseImagePointer();
  std::string const path = folder.File("grey.bmp");
  ASSERT_GT(image.SaveToFile(path.c_str(), TImage::FormatBmpGrey), 0);
  TImage back;
  ASSERT_TRUE(back.LoadFromFile(path.c_str()));
  EXPECT_EQ(PixelAt(back, 0, 0), (Rgb{128, 128, 128}));
  EXPECT_EQ(PixelAt(back, 1, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(PixelAt(back, 2, 0), (Rgb{76, 76, 76}));
  EXPECT_EQ(PixelAt(back, 3, 0), (Rgb{29, 29, 29}));
}

TEST(ImageSave, QuantizedManyColoursKeepAtMost256) {
  ScratchFolder const folder("pictrel-quant");
  TImage image;
  image.AllocateBlank(SIZE{64, 64});
  unsigned char* p = image.GetImagePointer();
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x, p += 3) {
      p[0] = static_cast<unsigned char>(x * 4);
      p[1] = static_cast<unsigned char>(y * 4);
      p[2] = static_cast<unsigned char>((x + y) * 2);
    }
  }
  image.ReleaseImagePointer();
  std::string const path = folder.File("many.png");
  ASSERT_GT(image.SaveToFile(path.c_str(), TImage::FormatPng8), 0);
  TImage back;
  ASSERT_TRUE(back.LoadFromFile(path.c_str()));
  std::set<int> colours;
  long long error = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      Rgb const got = PixelAt(back, x, y), want = PixelAt(image, x, y);
      colours.insert(got[0] << 16 | got[1] << 8 | got[2]);
      for (int k = 0; k < 3; ++k) {
        error += std::abs(got[k] - want[k]);
      }
    }
  }
  EXPECT_LE(colours.size(), 256u);
  EXPECT_GT(colours.size(), 64u);
  EXPECT_LT(error / (64 * 64 * 3), 12) << "mean error per channel";
}

TEST(ImageSave, EmptyImageAndNoFormatWriteNothing) {
  ScratchFolder const folder("pictrel-empty");
  TImage empty;
  std::string const path = folder.File("empty.bmp");
  EXPECT_EQ(empty.SaveToFile(path.c_str(), TImage::FormatBmp), 5);
  TImage base;
  MakeBase(base);
  EXPECT_EQ(base.SaveToFile(path.c_str(), TImage::FormatUnknown), 0);
  EXPECT_EQ(base.SaveToFile(path.c_str(), static_cast<TImage::EFormat>(15)), 0);
  EXPECT_EQ(base.SaveToFile(path.c_str(), TImage::FormatWbmp), 0);
  EXPECT_TRUE(folder.Names().empty());
  unsigned char buffer[64] = {};
  EXPECT_EQ(empty.SaveToMemory(buffer, sizeof(buffer), TImage::FormatPng), 5);
}

TEST(ImageSave, AFailedSaveKeepsThePreviousFile) {
  ScratchFolder const folder("pictrel-keep");
  std::string const path = folder.File("keep.bmp");
  TImage base;
  MakeBase(base);
  int const first = base.SaveToFile(path.c_str(), TImage::FormatBmp);
  ASSERT_GT(first, 0);
  Bytes const before = ReadAll(path);
  TImage other;
  other.AllocateBlank(SIZE{100, 100});
  for (long long fault : {0LL, 100LL, 20000LL}) {
    ImageKitSetWriteFaultAfter(fault);
    EXPECT_EQ(other.SaveToFile(path.c_str(), TImage::FormatBmp), 0) << fault;
    ImageKitSetWriteFaultAfter(-1);
    EXPECT_EQ(ReadAll(path), before) << fault;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"keep.bmp"}) << fault;
  }
  // A complete write replaces it.
  EXPECT_GT(other.SaveToFile(path.c_str(), TImage::FormatBmp), 30000);
  TImage back;
  ASSERT_TRUE(back.LoadFromFile(path.c_str()));
  EXPECT_EQ(back.GetSize().cx, 100);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"keep.bmp"});
}

TEST(ImageContracts, CopyOfAnEmptyImageLeavesTheTargetEmpty) {
  TImage empty, target;
  MakeBase(target);
  EXPECT_EQ(target.Copy(empty), 1);
  EXPECT_FALSE(target.IsValid());
  EXPECT_EQ(target.GetSize().cx, 0);
}

TEST(ImageContracts, CopiesOwnTheirPixelsAndPalette) {
  TImage source;
  ASSERT_TRUE(source.LoadFromFile(Fixture("jpeg.jpg").c_str()));
  TImage copy(source);
  EXPECT_EQ(copy.GetDPI().cx, 254);
  EXPECT_NE(copy.GetImagePointer(), source.GetImagePointer());
  EXPECT_NE(copy.GetImagePalette(), nullptr);
  EXPECT_NE(copy.GetImagePalette(), source.GetImagePalette());
  TImage assigned;
  MakeBase(assigned);
  assigned = source;
  EXPECT_EQ(PixelAt(assigned, 5, 5), PixelAt(source, 5, 5));
  TImage& self = assigned;
  assigned = self;
  EXPECT_TRUE(assigned.IsValid());
  TImage plain;
  EXPECT_EQ(plain.Copy(source), 0);
  EXPECT_EQ(plain.GetImagePalette(), nullptr);
  EXPECT_EQ(PixelAt(plain, 20, 20), PixelAt(source, 20, 20));
}

TEST(ImageContracts, ReduceToALargerSizeChangesNothing) {
  TImage image;
  MakeBase(image);
  EXPECT_EQ(image.Reduce(SIZE{kBaseWidth + 1, kBaseHeight}), 5);
  ExpectBase(image, 0, "after a refused reduction");
  EXPECT_EQ(image.Reduce(SIZE{16, 12}), 0);
  EXPECT_EQ(image.GetSize().cx, 16);
  // Box averages over 2 × 2 blocks: the red area stays red, a stripe pair
  // of the bottom half keeps its colour.
  EXPECT_EQ(PixelAt(image, 3, 3), (Rgb{255, 0, 0}));
  EXPECT_EQ(PixelAt(image, 10, 3), (Rgb{0, 128, 255}));
  TImage empty;
  EXPECT_EQ(empty.Reduce(SIZE{1, 1}), 5);
}

TEST(ImageContracts, ResizeKeepsTheResolutionAndDropsThePalette) {
  TImage image;
  ASSERT_TRUE(image.LoadFromFile(Fixture("tiff_none.tif").c_str()));
  ASSERT_NE(image.GetImagePalette(), nullptr);
  EXPECT_EQ(image.Resize(SIZE{64, 48}), 0);
  EXPECT_EQ(image.GetSize().cx, 64);
  EXPECT_EQ(image.GetSize().cy, 48);
  EXPECT_EQ(image.GetDPI().cx, 300);
  EXPECT_EQ(image.GetImagePalette(), nullptr);
  EXPECT_EQ(PixelAt(image, 10, 10), (Rgb{255, 0, 0}));
  EXPECT_EQ(PixelAt(image, 50, 10), (Rgb{0, 128, 255}));
}

TEST(ImageContracts, FlipsMirrorRowsAndColumns) {
  TImage image;
  MakeBase(image);
  EXPECT_EQ(image.VerticalFlip(), 0);
  EXPECT_EQ(PixelAt(image, 0, 0), BasePixel(0, kBaseHeight - 1));
  EXPECT_EQ(PixelAt(image, 5, kBaseHeight - 1), BasePixel(5, 0));
  EXPECT_EQ(image.HorizontalFlip(), 0);
  EXPECT_EQ(PixelAt(image, 0, 0), BasePixel(kBaseWidth - 1, kBaseHeight - 1));
  EXPECT_EQ(PixelAt(image, kBaseWidth - 1, kBaseHeight - 1), BasePixel(0, 0));
  TImage empty;
  EXPECT_EQ(empty.VerticalFlip(), 5);
  EXPECT_EQ(empty.HorizontalFlip(), 5);
}

TEST(ImageContracts, ErrorStringsAndEndingTheLibrary) {
  EXPECT_STREQ(TImage::ErrorString(0), "no err");
  EXPECT_STREQ(TImage::ErrorString(5), "bad user param");
  EXPECT_STREQ(TImage::ErrorString(8), "Unknown error");
  EXPECT_STREQ(TImage::ErrorString(27), "invalid windows metafile");
  EXPECT_STREQ(TImage::ErrorString(36), "LZW de/compression is not permitted");
  EXPECT_STREQ(TImage::ErrorString(37), "Unknown error");
  TImage image;
  ASSERT_TRUE(image.LoadFromFile(Fixture("metafile.emf").c_str()));
  EXPECT_TRUE(ImageKitIsInitialised());
  EndImageLib();
  EXPECT_FALSE(ImageKitIsInitialised());
  EndImageLib();
  // The kit makes its state again when it is used after the end.
  EXPECT_TRUE(image.LoadFromFile(Fixture("metafile.wmf").c_str()));
}

TEST(ImageContracts, PaletteHoldsTheImagesColours) {
  TImage image;
  RGBQUAD palette[256];
  EXPECT_EQ(image.GetPalette(palette), 5);
  MakeBase(image);
  ASSERT_EQ(image.GetPalette(palette), 0);
  std::set<int> entries;
  for (RGBQUAD const& q : palette) {
    entries.insert(q.rgbRed << 16 | q.rgbGreen << 8 | q.rgbBlue);
  }
  for (int y = 0; y < kBaseHeight; ++y) {
    for (int x = 0; x < kBaseWidth; ++x) {
      Rgb const c = BasePixel(x, y);
      EXPECT_EQ(entries.count(c[0] << 16 | c[1] << 8 | c[2]), 1u);
    }
  }
}

// Draws into a 24-bit DIB section and reads the pixels back.
class Canvas {
public:
  Canvas(int width, int height) : m_width(width) {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = -height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = CreateDIBSection(m_dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                reinterpret_cast<void**>(&m_bits), nullptr, 0);
    m_old = SelectObject(m_dc, m_bitmap);
    std::memset(m_bits, 0, std::size_t(width) * height * 4);
  }
  ~Canvas() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  Canvas(Canvas const&) = delete;
  Canvas& operator=(Canvas const&) = delete;
  HDC Dc() const { return m_dc; }
  Rgb At(int x, int y) const {
    GdiFlush();
    unsigned char const* p = m_bits + (std::size_t(y) * m_width + x) * 4;
    return Rgb{p[2], p[1], p[0]};
  }

private:
  int m_width;
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
  unsigned char* m_bits = nullptr;
};

TEST(ImageDraw, DrawCropAndStretchPutThePixelsWhereAsked) {
  TImage image;
  MakeBase(image);
  Canvas canvas(100, 100);
  EXPECT_EQ(image.Draw(canvas.Dc(), POINT{10, 20}, nullptr), 0);
  for (int y = 0; y < kBaseHeight; y += 5) {
    for (int x = 0; x < kBaseWidth; x += 3) {
      EXPECT_EQ(canvas.At(10 + x, 20 + y), BasePixel(x, y)) << x << ", " << y;
    }
  }
  EXPECT_EQ(canvas.At(9, 20), (Rgb{0, 0, 0}));
  // The crop's top-left pixel lands on the point.
  EXPECT_EQ(image.DrawCrop(canvas.Dc(), POINT{60, 0}, RECT{16, 12, 26, 20}, nullptr), 0);
  EXPECT_EQ(canvas.At(60, 0), BasePixel(16, 12));
  EXPECT_EQ(canvas.At(69, 7), BasePixel(25, 19));
  EXPECT_EQ(canvas.At(70, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(canvas.At(60, 8), (Rgb{0, 0, 0}));
  EXPECT_EQ(image.StretchDraw(canvas.Dc(), RECT{0, 50, 64, 98}), 0);
  EXPECT_EQ(canvas.At(8, 60), (Rgb{255, 0, 0}));
  EXPECT_EQ(canvas.At(56, 60), (Rgb{0, 128, 255}));
  TImage empty;
  EXPECT_EQ(empty.Draw(canvas.Dc(), POINT{0, 0}, nullptr), 5);
  EXPECT_EQ(empty.DrawCrop(canvas.Dc(), POINT{0, 0}, RECT{0, 0, 1, 1}, nullptr), 5);
  EXPECT_EQ(empty.StretchDraw(canvas.Dc(), RECT{0, 0, 1, 1}), 5);
}

TEST(ImageDraw, BitmapsAndPackedDibsHoldThePixels) {
  TImage image;
  ASSERT_TRUE(image.LoadFromFile(Fixture("bmp24.bmp").c_str()));
  HBITMAP bitmap = nullptr;
  ASSERT_EQ(image.CopyToCBitmap(bitmap, nullptr), 0);
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  GetObjectA(bitmap, sizeof(info), &info);
  EXPECT_EQ(info.bmWidth, kBaseWidth);
  EXPECT_EQ(info.bmHeight, kBaseHeight);
  DeleteObject(bitmap);
  TImage empty;
  EXPECT_EQ(empty.CopyToCBitmap(bitmap, nullptr), 5);

  HGLOBAL const dib = ReadFileToDib(Fixture("png_named.jpg").c_str());
  ASSERT_NE(dib, nullptr);
  auto const* header = static_cast<BITMAPINFOHEADER const*>(GlobalLock(dib));
  EXPECT_EQ(header->biWidth, kBaseWidth);
  EXPECT_EQ(header->biHeight, kBaseHeight);
  EXPECT_EQ(header->biBitCount, 24);
  // Bottom-up BGR rows of 96 bytes: the first row is the picture's last.
  auto const* bits = reinterpret_cast<unsigned char const*>(header + 1);
  Rgb const last{bits[2], bits[1], bits[0]};
  EXPECT_EQ(last, BasePixel(0, kBaseHeight - 1));
  unsigned char const* top = bits + 96 * (kBaseHeight - 1) + 3 * 20;
  EXPECT_EQ((Rgb{top[2], top[1], top[0]}), BasePixel(20, 0));
  GlobalUnlock(dib);
  GlobalFree(dib);
  HGLOBAL const metafile = ReadFileToDib(Fixture("metafile.emf").c_str());
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(static_cast<BITMAPINFOHEADER const*>(GlobalLock(metafile))->biWidth, 64);
  GlobalUnlock(metafile);
  GlobalFree(metafile);
  EXPECT_EQ(ReadFileToDib(Fixture("unknown.xyz").c_str()), nullptr);
}

} // namespace
