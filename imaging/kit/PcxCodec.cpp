// PCX: version 5 files of 8 bits in one plane (with the 256-colour palette at
// the end), three or four planes (RGB), and the 1, 2 and 4-bit forms with the
// header's 16-colour palette. Runs never pass a scan line.
#include "imaging/kit/KitInternal.h"

#include <windows.h>

#include <vector>

namespace {

using imagekit::ByteReader;
using imagekit::Fail;

// A run byte and its value give at most 63 bytes.
constexpr std::uint64_t kRunRatio = 32;

} // namespace

// Checks the header first, builds a palette for the forms that need one, then unpacks one scan
// line at a time and turns it into three bytes per pixel, red first. On success the caller
// receives the block and width and height are set; on failure the result is null and both are left
// untouched.
HGLOBAL ImageKitReadPcx(ImageKitSource* source, std::uint32_t* width, std::uint32_t* height) {
  if (!source || !width || !height) {
    Fail(kImageKitBadParam);
    return nullptr;
  }
  ByteReader in(source->data, source->size);
  unsigned char const* header = in.Take(128);
  if (!header || header[0] != 0x0A || header[2] > 1) {
    Fail(kImageKitBadPcx);
    return nullptr;
  }
  // Header fields are little-endian 16-bit values, so bytes 0x80 0x02 read as 640.
  auto field = [&](unsigned at) { return header[at] | (std::uint32_t{header[at + 1]} << 8); };
  bool const encoded = header[2] == 1;
  unsigned const bits = header[3];
  unsigned const planes = header[65];
  std::uint32_t const bytesPerLine = field(66);
  std::uint32_t const xmin = field(4), ymin = field(6), xmax = field(8), ymax = field(10);
  if (xmax < xmin || ymax < ymin) {
    Fail(kImageKitBadPcx);
    return nullptr;
  }
  // Both corners are inclusive: xmin 0 and xmax 639 give a width of 640. The test above keeps the
  // unsigned subtraction from wrapping.
  std::uint32_t const w = xmax - xmin + 1, h = ymax - ymin + 1;
  bool const rgb = bits == 8 && (planes == 3 || planes == 4);
  bool const packed = planes == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
  bool const planar = bits == 1 && planes >= 2 && planes <= 4;
  std::uint64_t const lineBytes = std::uint64_t{bytesPerLine} * planes;
  // A stored line must hold w pixels of the given depth, or the pixel loop below would index past
  // its plane. For 10 pixels of 4 bits, 40 bits are needed, so bytesPerLine must be at least 5.
  // The size the header claims is weighed against the bytes left before anything is allocated from
  // it.
  if (!(rgb || packed || planar) || bytesPerLine * 8ull < std::uint64_t{w} * bits ||
      !imagekit::Plausible(lineBytes * h, in.Left(), encoded ? kRunRatio : 1)) {
    Fail(kImageKitBadPcx);
    return nullptr;
  }
  // The palette: 256 colours after a 12 at the end for 8 bits in one plane,
  // else the header's 16; grey when an 8-bit file has none.
  RGBQUAD palette[256] = {};
  if (packed && bits == 8) {
    std::size_t const size = source->size;
    // The marker byte and 768 colour bytes make 769, and the size test keeps them from overlapping
    // the 128-byte header.
    if (size >= 128 + 769 && source->data[size - 769] == 0x0C) {
      unsigned char const* p = source->data + size - 768;
      for (int i = 0; i < 256; ++i) {
        // RGBQUAD is laid out blue, green, red, while the file stores red first, hence the
        // reversed order.
        palette[i] = RGBQUAD{p[3 * i + 2], p[3 * i + 1], p[3 * i], 0};
      }
    } else {
      for (int i = 0; i < 256; ++i) {
        palette[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
      }
    }
  } else {
    for (int i = 0; i < 16; ++i) {
      unsigned char const* p = header + 16 + 3 * i;
      palette[i] = RGBQUAD{p[2], p[1], p[0], 0};
    }
    // Plain 1-bit files ignore the header's colours: bit 0 is black and bit 1 is white.
    if (bits == 1 && planes == 1) {
      palette[0] = RGBQUAD{0, 0, 0, 0};
      palette[1] = RGBQUAD{255, 255, 255, 0};
    }
  }
  HGLOBAL const block = imagekit::AllocPixels(w, h, 3);
  if (!block) {
    return nullptr;
  }
  // The handle is used directly as a pointer, which holds only for fixed global memory, so
  // AllocPixels must not hand out movable blocks.
  auto* out = static_cast<unsigned char*>(block);
  // Holds all planes of one scan line back to back and is refilled for each row. A run may
  // therefore cross from one plane into the next.
  std::vector<unsigned char> line(static_cast<std::size_t>(lineBytes));
  for (std::uint32_t y = 0; y < h; ++y) {
    std::size_t at = 0;
    while (at < line.size()) {
      std::uint32_t c = 0, value = 0, count = 1;
      if (!in.U8(c)) {
        GlobalFree(block);
        Fail(kImageKitBadPcx);
        return nullptr;
      }
      value = c;
      // With both top bits set, the low six bits are a count and the next byte is the value: 0xC5
      // 0x10 gives five bytes of 0x10. A count of 0 stores nothing and the loop reads on. In files
      // that are not encoded such a byte is plain data.
      if (encoded && (c & 0xC0) == 0xC0) {
        count = c & 0x3F;
        if (!in.U8(value) || count > line.size() - at) {
          GlobalFree(block);
          Fail(kImageKitBadPcx);
          return nullptr;
        }
      }
      for (std::uint32_t i = 0; i < count; ++i) {
        line[at++] = static_cast<unsigned char>(value);
      }
    }
    unsigned char* row = out + std::size_t{y} * w * 3;
    for (std::uint32_t x = 0; x < w; ++x, row += 3) {
      // Red, green and blue lie bytesPerLine apart in the line; a fourth plane is unpacked but not
      // used.
      if (rgb) {
        row[0] = line[x];
        row[1] = line[bytesPerLine + x];
        row[2] = line[2 * std::size_t{bytesPerLine} + x];
        continue;
      }
      unsigned index = 0;
      if (planar) {
        // Each plane gives one bit of the index, plane 0 the lowest. Pixel 10 is in byte 1 of each
        // plane, shifted down by 5. Four planes give at most 15, inside the 16 colours loaded
        // above.
        for (unsigned p = 0; p < planes; ++p) {
          index |= ((line[p * std::size_t{bytesPerLine} + x / 8] >> (7 - x % 8)) & 1) << p;
        }
      } else {
        // Pixels are packed from the high bits down. With 2 bits, pixel 3 starts at bit 6, so byte
        // 0 is shifted by 0 and masked with 3; with 8 bits the shift is 0 and the whole byte is
        // the index.
        std::uint32_t const bit = x * bits;
        index = (line[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      }
      row[0] = palette[index].rgbRed;
      row[1] = palette[index].rgbGreen;
      row[2] = palette[index].rgbBlue;
    }
  }
  *width = w;
  *height = h;
  ImageKitSetLastError(kImageKitOk);
  return block;
}

namespace {

// One plane's line: a run of up to 63 equal bytes, and a lone byte of the
// two top bits set as a run of one, since it would read as a run count.
void EncodeLine(imagekit::ByteWriter& out, unsigned char const* line, std::size_t length) {
  std::size_t at = 0;
  while (at < length) {
    unsigned char const value = line[at];
    std::size_t run = 1;
    // The count has six bits, so longer stretches are split: 70 equal bytes become runs of 63 and
    // 7.
    while (at + run < length && run < 63 && line[at + run] == value) {
      ++run;
    }
    if (run > 1 || (value & 0xC0) == 0xC0) {
      out.U8(0xC0 | static_cast<unsigned>(run));
    }
    out.U8(value);
    at += run;
  }
}

} // namespace

// Writes 8-bit pixels as one plane with a palette at the end, and other input as three planes
// split from interleaved RGB. The whole file is built in memory and handed to the sink in one
// call; bad arguments give 0.
std::uint32_t ImageKitWritePcx(ImageKitSink* sink, unsigned char const* pixels, std::uint32_t width,
                               std::uint32_t height, int bits, RGBQUAD const* palette) {
  if (!imagekit::CheckWriterArguments(sink, pixels, width, height, bits, palette, true) ||
      width > 65535 || height > 65535) {
    Fail(kImageKitBadParam);
    return 0;
  }
  unsigned const planes = bits == 8 ? 1 : 3;
  std::uint32_t const bytesPerLine = (width + 1) & ~1u;
  imagekit::ByteWriter out;
  out.U8(0x0A);
  out.U8(5);
  out.U8(1);
  out.U8(8);
  out.U16(0);
  out.U16(0);
  // The far corner is inclusive, so it is one less than the size, matching the + 1 in the reader.
  out.U16(width - 1);
  out.U16(height - 1);
  out.U16(96);
  out.U16(96);
  out.Fill(0, 48);
  out.U8(0);
  out.U8(planes);
  out.U16(bytesPerLine);
  out.U16(1);
  // Pads the header to 128 bytes, where the reader expects the pixel data to begin.
  out.Fill(0, 128 - out.bytes.size());
  // Lines have an even length: width 5 gives 6 bytes, and the last one stays 0 because the loop
  // below fills only the first width bytes.
  std::vector<unsigned char> line(bytesPerLine, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (unsigned p = 0; p < planes; ++p) {
      for (std::uint32_t x = 0; x < width; ++x) {
        line[x] = bits == 8 ? pixels[std::size_t{y} * width + x]
                            : pixels[(std::size_t{y} * width + x) * 3 + p];
      }
      // Each plane is encoded by itself, so no run written here crosses from one plane into the
      // next.
      EncodeLine(out, line.data(), line.size());
    }
  }
  // The reader finds the palette by counting 769 bytes back from the end, so nothing may be
  // written after it.
  if (bits == 8) {
    out.U8(0x0C);
    for (int i = 0; i < 256; ++i) {
      out.U8(palette[i].rgbRed);
      out.U8(palette[i].rgbGreen);
      out.U8(palette[i].rgbBlue);
    }
  }
  return imagekit::Emit(sink, out.bytes);
}
