// Files found from outside that once crashed, froze or flooded the readers,
// or were refused though ImageMagick reads them: each is refused with its
// format's error, or read as ImageMagick reads it, and no reader asks for a
// block far larger than the file.
#include "imaging/image/TImage.h"
#include "imaging/image/tests/ImageFixtures.h"
#include "imaging/image/tests/ImageTestData.h"
#include "imaging/kit/ImageKit.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace imagetest;

// Pixel blocks of one picture and the codecs' working memory (a PNG's
// inflate window is 32 KiB) aside, a reader asks for little more than it was
// given.
std::uint64_t MostForFile(std::size_t bytes) {
  return 64 * std::uint64_t{bytes} + 64 * 1024;
}

struct Refused {
  char const* name;
  int error;
};

Refused const kRefused[] = {
    // A text chunk claiming 2,000,000,000 bytes in a file of 69.
    {"damaged/program-image-png-text-length.png", 15},
    // RLE8 of 23 × 1,572,877 whose runs end after 13 rows.
    {"damaged/program-image-bmp-rle8-height-alloc.bmp", 6},
    // SelectObject of object 0x8801 in a table of 4.
    {"damaged/program-image-wmf-selectobject-index.wmf", 27},
    // StretchDib whose bitmap claims 0xFA0004 rows in a record of 68 bytes.
    {"damaged/program-image-wmf-stretchdib-height.wmf", 27},
    // DeleteObject of 0x80000001, a stock object.
    {"damaged/program-image-emf-deleteobject-index.emf", 27},
    // A pen of 0x08000000 units on a picture of 64 × 79 pixels.
    {"damaged/program-image-emf-pen-width-hang.emf", 27},
    // An ellipse reaching down to -100,663,262.
    {"damaged/program-image-emf-ellipse-memory.emf", 27},
    // Sound files of a kind the readers do not take.
    {"jpeg_cmyk.jpg", 28},
    {"tiff_float.tif", 28},
    {"wbmp.wbmp", 28},
};

TEST(OutsideFiles, RefusedWithTheirErrorAndWithinTheirSize) {
  for (Refused const& r : kRefused) {
    std::string const path = Fixture(r.name);
    std::size_t const size = ReadAll(path).size();
    ASSERT_GT(size, 0u) << r.name;
    TImage image;
    MakeBase(image);
    ImageKitLargestRequest();
    EXPECT_FALSE(image.LoadFromFile(path.c_str())) << r.name;
    EXPECT_FALSE(image.IsValid()) << r.name;
    EXPECT_EQ(image.LoadFromFile(path.c_str(), TImage::GuessFileTypeFile(path.c_str())), r.error)
        << r.name;
    EXPECT_EQ(ReadFileToDib(path.c_str()), nullptr) << r.name;
    EXPECT_EQ(ImageKitGetLastError(), static_cast<std::uint32_t>(r.error)) << r.name;
    EXPECT_LE(ImageKitLargestRequest(), MostForFile(size)) << r.name;
  }
}

// The pixels ImageMagick gives for a file, from the PPM beside it.
struct Peer {
  int width = 0;
  int height = 0;
  Bytes rgb;
};

Peer ReadPpm(std::string const& path) {
  Bytes const bytes = ReadAll(path);
  std::string const text(bytes.begin(), bytes.end());
  Peer peer;
  int most = 0;
  int read = 0;
  // "P6\n<width> <height>\n255\n" then the samples.
  if (std::sscanf(text.c_str(), "P6 %d %d %d%n", &peer.width, &peer.height, &most, &read) != 3) {
    return Peer{};
  }
  peer.rgb.assign(bytes.begin() + read + 1, bytes.end());
  return peer;
}

TEST(OutsideFiles, ReadAsImageMagickReadsThem) {
  // RLE8 of 23 × 13 whose rows are coded as 24 pixels: the last run of each
  // passes the row's end by one. A tiled TIFF, tiles of 16 × 16.
  for (char const* name : kOutsideFixtures) {
    std::string const path = Fixture(name);
    std::string const stem = std::string(name).substr(0, std::string(name).rfind('.'));
    Peer const peer = ReadPpm(Fixture(stem + ".ppm"));
    ASSERT_EQ(peer.rgb.size(), std::size_t(peer.width) * peer.height * 3) << name;
    TImage image;
    ASSERT_TRUE(image.LoadFromFile(path.c_str())) << name << ": error " << ImageKitGetLastError();
    ASSERT_EQ(image.GetSize().cx, peer.width) << name;
    ASSERT_EQ(image.GetSize().cy, peer.height) << name;
    Bytes const got(image.GetImagePointer(), image.GetImagePointer() + peer.rgb.size());
    image.ReleaseImagePointer();
    EXPECT_EQ(got, peer.rgb) << name;
    HGLOBAL const dib = ReadFileToDib(path.c_str());
    EXPECT_NE(dib, nullptr) << name;
    GlobalFree(dib);
    KeepForPeerCheck(path, std::string("read-") + name, image);
  }
}

} // namespace
