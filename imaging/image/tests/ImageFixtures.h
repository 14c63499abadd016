// The image fixtures the tests and the showcase go through, in this order:
// one file per format and variant (made by data/make_fixtures.py), then the
// files from outside (an RLE8 of an odd width and a tiled TIFF, 23 x 13 each).
#ifndef IMAGING_IMAGE_TESTS_IMAGEFIXTURES_H
#define IMAGING_IMAGE_TESTS_IMAGEFIXTURES_H

namespace imagetest {

inline constexpr char const* kFormatFixtures[] = {
    "bmp24.bmp",     "bmp8.bmp",     "bmp_rle8.bmp", "jpeg.jpg",     "png.png",      "png8.png",
    "tiff_none.tif", "tiff_lzw.tif", "tiff_zip.tif", "pcx24.pcx",    "pcx8.pcx",     "tga24.tga",
    "tga_rle.tga",   "psd_rle.psd",  "psd_raw.psd",  "metafile.wmf", "metafile.emf",
};

inline constexpr char const* kOutsideFixtures[] = {
    "program-image-bmp-rle8-odd-width.bmp",
    "program-image-tiff-tiled.tif",
};

} // namespace imagetest

#endif
