// BMP: Windows and OS/2 headers; 1, 4, 8, 16, 24 and 32 bits; RLE4, RLE8 and
// bit fields. Every field is checked against the file before it is used.
#include "imaging/kit/KitInternal.h"

#include <windows.h>

#include <algorithm>
#include <array>

namespace {

using imagekit::ByteReader;
using imagekit::Fail;

// A delta escape moves up to 255 × 255 pixels with four bytes.
constexpr std::uint64_t kRleRatio = 65536;

// Describes one colour channel of a 16- or 32-bit pixel: where its run of set bits starts and how
// long the run is. 0x7C00 gives shift 10 and bits 5.
struct Mask {
  std::uint32_t mask = 0;
  unsigned shift = 0;
  unsigned bits = 0;

  explicit Mask(std::uint32_t m) : mask(m) {
    // A zero mask has to leave here, since the loop that strips low zero bits would never end on
    // it; bits stays 0 and Take then answers 0.
    if (!m) {
      return;
    }
    while (!(m & 1)) {
      m >>= 1;
      ++shift;
    }
    while (m & 1) {
      m >>= 1;
      ++bits;
    }
  }
  unsigned char Take(std::uint32_t value) const {
    if (!bits) {
      return 0;
    }
    std::uint32_t const v = (value & mask) >> shift;
    // Shifting a 32-bit one by 32 is undefined, so a full-width mask gets its maximum spelled out.
    std::uint32_t const most = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    // Scales to 0..255 with rounding, so the channel's maximum becomes exactly 255. For 5 bits, 16
    // gives (16 * 255 + 15) / 31 = 132. The product is taken in 64 bits because a wide channel
    // would overflow 32.
    return static_cast<unsigned char>((std::uint64_t{v} * 255 + most / 2) / most);
  }
};

using Palette = std::array<RGBQUAD, 256>;

void Put(unsigned char* rgb, RGBQUAD const& c) {
  rgb[0] = c.rgbRed;
  rgb[1] = c.rgbGreen;
  rgb[2] = c.rgbBlue;
}

// RLE8 and RLE4 into bottom-up rows, or with null pixels only a walk of the
// stream that answers whether it is sound and reaches the picture's last row.
// A run that passes the end of its row is clipped there: ImageMagick writes
// the rows of an odd width as the even width above it, and reads them so.
// The stream ends with its end-of-bitmap escape or, without one, at the end
// of the last row.
bool DecodeRle(ByteReader in, unsigned char* rgb, std::uint32_t width, std::uint32_t height,
               bool four, Palette const& palette) {
  std::uint32_t x = 0, y = 0;
  // Emits one pixel and advances x, which stops at width; this is what clips a long run. Stream
  // row 0 is the bottom of the picture, so with height 3 it lands in output row 2. The checking
  // pass moves x the same way without writing.
  auto pixel = [&](unsigned index) {
    if (rgb && x < width) {
      Put(rgb + (std::size_t{height - 1 - y} * width + x) * 3, palette[index]);
    }
    if (x < width) {
      ++x;
    }
  };
  for (;;) {
    std::uint32_t count = 0, value = 0;
    if (!in.U8(count) || !in.U8(value)) {
      return Fail(kImageKitBadBmp);
    }
    if (count > 0) {
      if (y >= height) {
        return Fail(kImageKitBadBmp);
      }
      for (std::uint32_t i = 0; i < count; ++i) {
        // For RLE4 the value byte holds two indices used in turn, high half first: count 5 with
        // 0x12 gives 1, 2, 1, 2, 1.
        pixel(four ? (i & 1 ? value & 15 : value >> 4) : value);
      }
      continue;
    }
    if (value == 0) { // end of line
      x = 0;
      // Ending the last row finishes the picture, so y stays below height for the rest of the loop
      // and height - 1 - y cannot wrap.
      if (++y == height) {
        return true;
      }
    } else if (value == 1) { // end of bitmap: the stream must have reached the last row
      return y + 1 >= height || Fail(kImageKitBadBmp);
    } else if (value == 2) { // delta
      std::uint32_t dx = 0, dy = 0;
      // The move may end at the right edge (x equal to width) but must stay on an existing row.
      // Pixels jumped over are not written.
      if (!in.U8(dx) || !in.U8(dy) || dx > width - std::min(x, width) || dy >= height - y) {
        return Fail(kImageKitBadBmp);
      }
      x += dx;
      y += dy;
    } else { // absolute run, padded to a 16-bit word
      // Five RLE4 pixels take 3 bytes, and the odd byte count then calls for one padding byte.
      std::uint32_t const bytes = four ? (value + 1) / 2 : value;
      unsigned char const* p = in.Take(bytes);
      if (!p || y >= height || !in.Skip(bytes & 1)) {
        return Fail(kImageKitBadBmp);
      }
      for (std::uint32_t i = 0; i < value; ++i) {
        pixel(four ? (i & 1 ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
      }
    }
  }
}

} // namespace

// Returns a block of top-down RGB rows, three bytes a pixel without row padding, which the caller
// then owns. On failure it returns null and leaves width and height untouched.
HGLOBAL ImageKitReadBmp(ImageKitSource* source, std::uint32_t* width, std::uint32_t* height) {
  if (!source || !width || !height) {
    Fail(kImageKitBadParam);
    return nullptr;
  }
  ByteReader in(source->data, source->size);
  std::uint32_t magic = 0, fileSize = 0, reserved = 0, offBits = 0, headerSize = 0;
  if (!in.U16(magic) || magic != 0x4D42 || !in.U32(fileSize) || !in.U32(reserved) ||
      !in.U32(offBits) || !in.U32(headerSize)) {
    Fail(kImageKitBadBmp);
    return nullptr;
  }
  // Sizes are held in 64 bits so that the most negative 32-bit height can still be negated below.
  std::int64_t w = 0, h = 0;
  std::uint32_t planes = 0, bits = 0, compression = 0, used = 0;
  std::uint32_t masks[3] = {0, 0, 0};
  // The 12-byte header has no compression or colour count, so both keep their zero: uncompressed,
  // with a full palette of 3-byte entries.
  bool core = headerSize == 12;
  if (core) {
    std::uint32_t cw = 0, ch = 0;
    if (!in.U16(cw) || !in.U16(ch) || !in.U16(planes) || !in.U16(bits)) {
      Fail(kImageKitBadBmp);
      return nullptr;
    }
    w = cw;
    h = ch;
  } else if (headerSize >= 40 && headerSize <= 1024) {
    std::uint32_t rw = 0, rh = 0, skip = 0;
    if (!in.U32(rw) || !in.U32(rh) || !in.U16(planes) || !in.U16(bits) || !in.U32(compression) ||
        !in.U32(skip) || !in.U32(skip) || !in.U32(skip) || !in.U32(used) || !in.U32(skip)) {
      Fail(kImageKitBadBmp);
      return nullptr;
    }
    w = static_cast<std::int32_t>(rw);
    h = static_cast<std::int32_t>(rh);
    // Bit-field masks sit in a V4 or V5 header, or follow a plain one.
    if (compression == BI_BITFIELDS &&
        (!in.U32(masks[0]) || !in.U32(masks[1]) || !in.U32(masks[2]))) {
      Fail(kImageKitBadBmp);
      return nullptr;
    }
  } else {
    Fail(kImageKitBadBmp);
    return nullptr;
  }
  bool const topDown = h < 0;
  if (topDown) {
    h = -h;
  }
  bool const indexed = bits == 1 || bits == 4 || bits == 8;
  if (w <= 0 || h <= 0 || planes != 1 || !(indexed || bits == 16 || bits == 24 || bits == 32)) {
    Fail(kImageKitBadBmp);
    return nullptr;
  }
  if (compression > BI_BITFIELDS || (compression == BI_RLE8 && bits != 8) ||
      (compression == BI_RLE4 && bits != 4) ||
      (compression == BI_BITFIELDS && bits != 16 && bits != 32) ||
      (topDown && (compression == BI_RLE8 || compression == BI_RLE4))) {
    Fail(kImageKitRleVariation);
    return nullptr;
  }
  Palette palette{};
  if (indexed) {
    std::uint32_t const most = 1u << bits;
    // Zero means a full palette, and a larger count is cut to what the depth can index: 200 at 4
    // bits becomes 16. Entries beyond a short palette stay black, so every index remains valid.
    std::uint32_t const count = used == 0 || used > most ? most : used;
    unsigned const entry = core ? 3 : 4;
    // The palette follows the 14-byte file header and the whole declared info header, which may be
    // longer than the fields read so far.
    if (!in.Seek(14 + std::uint64_t{headerSize})) {
      Fail(kImageKitBadBmp);
      return nullptr;
    }
    unsigned char const* p = in.Take(std::uint64_t{count} * entry);
    if (!p) {
      Fail(kImageKitBadBmp);
      return nullptr;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      palette[i] = RGBQUAD{p[i * entry], p[i * entry + 1], p[i * entry + 2], 0};
    }
  }
  if (!in.Seek(offBits)) {
    Fail(kImageKitBadBmp);
    return nullptr;
  }
  auto const uw = static_cast<std::uint32_t>(w);
  auto const uh = static_cast<std::uint32_t>(h);
  bool const rle = compression == BI_RLE8 || compression == BI_RLE4;
  // Rows are padded to 4 bytes: 5 pixels at 24 bits give (120 + 31) / 32 * 4 = 16. Since width is
  // below 2^31 and height at most 2^31, stride * uh fits in 64 bits.
  std::uint64_t const stride = (std::uint64_t{uw} * bits + 31) / 32 * 4;
  if (rle ? !imagekit::Plausible(std::uint64_t{uw} * uh, in.Left(), kRleRatio)
          : stride * uh > in.Left()) {
    Fail(kImageKitBadBmp);
    return nullptr;
  }
  // A compressed picture is allocated only once its stream is known to reach
  // every row: a short file cannot claim millions of rows left blank.
  if (rle && (!imagekit::PixelsWithinBounds(uw, uh, 3) ||
              !DecodeRle(in, nullptr, uw, uh, compression == BI_RLE4, palette))) {
    return nullptr;
  }
  HGLOBAL const block = imagekit::AllocPixels(uw, uh, 3);
  if (!block) {
    return nullptr;
  }
  // Using the handle as an address needs AllocPixels to return fixed memory.
  auto* rgb = static_cast<unsigned char*>(block);
  if (rle) {
    // The reader is passed by value, so this pass starts at the same byte as the checking pass.
    if (!DecodeRle(in, rgb, uw, uh, compression == BI_RLE4, palette)) {
      GlobalFree(block);
      return nullptr;
    }
  } else {
    // Without bit fields, 16-bit pixels are read as 5-5-5 and 32-bit ones as 8-8-8 with the top
    // byte ignored.
    Mask const red(compression == BI_BITFIELDS ? masks[0] : bits == 16 ? 0x7C00 : 0xFF0000);
    Mask const green(compression == BI_BITFIELDS ? masks[1] : bits == 16 ? 0x03E0 : 0xFF00);
    Mask const blue(compression == BI_BITFIELDS ? masks[2] : bits == 16 ? 0x001F : 0xFF);
    for (std::uint32_t y = 0; y < uh; ++y) {
      // Cannot run short, because stride * uh was checked against the bytes left before
      // allocation.
      unsigned char const* row = in.Take(stride);
      unsigned char* out = rgb + std::size_t{topDown ? y : uh - 1 - y} * uw * 3;
      for (std::uint32_t x = 0; x < uw; ++x, out += 3) {
        switch (bits) {
        case 1:
          // The leftmost pixel is in the highest bit: x = 9 reads bit 6 of byte 1.
          Put(out, palette[(row[x / 8] >> (7 - x % 8)) & 1]);
          break;
        case 4:
          Put(out, palette[x & 1 ? row[x / 2] & 15 : row[x / 2] >> 4]);
          break;
        case 8:
          Put(out, palette[row[x]]);
          break;
        case 24:
          out[0] = row[3 * x + 2];
          out[1] = row[3 * x + 1];
          out[2] = row[3 * x];
          break;
        default: {
          std::uint32_t const v = bits == 16 ? row[2 * x] | (std::uint32_t{row[2 * x + 1]} << 8)
                                             : row[4 * x] | (std::uint32_t{row[4 * x + 1]} << 8) |
                                                   (std::uint32_t{row[4 * x + 2]} << 16) |
                                                   (std::uint32_t{row[4 * x + 3]} << 24);
          out[0] = red.Take(v);
          out[1] = green.Take(v);
          out[2] = blue.Take(v);
        }
        }
      }
    }
  }
  *width = uw;
  *height = uh;
  ImageKitSetLastError(kImageKitOk);
  return block;
}

// Writes a 40-byte-header, uncompressed BMP from top-down rows without padding: palette indices at
// 8 bits, otherwise RGB triples. The file is built in memory and handed to the sink at the end, so
// an earlier failure returns 0 with nothing emitted.
std::uint32_t ImageKitWriteBmp(ImageKitSink* sink, unsigned char const* pixels, std::uint32_t width,
                               std::uint32_t height, int bits, std::uint32_t colours,
                               RGBQUAD const* palette) {
  if (!imagekit::CheckWriterArguments(sink, pixels, width, height, bits, palette, true)) {
    return 0;
  }
  // A count of 0 or above 256 means 256, and the palette must then hold that many entries.
  std::uint32_t const entries = bits == 8 ? (colours == 0 || colours > 256 ? 256 : colours) : 0;
  std::uint32_t const stride = bits == 8 ? (width + 3) & ~3u : imagekit::DibStride(width);
  std::uint64_t const dataSize = std::uint64_t{stride} * height;
  std::uint32_t const offBits = 14 + 40 + entries * 4;
  // The file size field has 32 bits, so the sum is made in 64 and refused if it does not fit.
  if (dataSize + offBits > 0xFFFFFFFFu) {
    Fail(kImageKitBadParam);
    return 0;
  }
  imagekit::ByteWriter out;
  out.bytes.reserve(static_cast<std::size_t>(dataSize + offBits));
  out.U16(0x4D42);
  out.U32(static_cast<std::uint32_t>(dataSize + offBits));
  out.U32(0);
  out.U32(offBits);
  out.U32(40);
  out.U32(width);
  // A positive height declares bottom-up rows, which is why the pixel loop below starts from the
  // last one.
  out.U32(height);
  out.U16(1);
  out.U16(static_cast<std::uint32_t>(bits));
  out.U32(BI_RGB);
  out.U32(static_cast<std::uint32_t>(dataSize));
  out.U32(3780); // 96 dots per inch, in pixels per metre
  out.U32(3780);
  out.U32(entries);
  out.U32(0);
  for (std::uint32_t i = 0; i < entries; ++i) {
    out.U8(palette[i].rgbBlue);
    out.U8(palette[i].rgbGreen);
    out.U8(palette[i].rgbRed);
    out.U8(0);
  }
  for (std::uint32_t y = height; y-- > 0;) {
    std::size_t const start = out.bytes.size();
    if (bits == 8) {
      out.Bytes(pixels + std::size_t{y} * width, width);
    } else {
      unsigned char const* row = pixels + std::size_t{y} * width * 3;
      for (std::uint32_t x = 0; x < width; ++x) {
        out.U8(row[3 * x + 2]);
        out.U8(row[3 * x + 1]);
        out.U8(row[3 * x]);
      }
    }
    // Pads to the stride from what the row actually wrote: an 8-bit row of 5 pixels gets 3 zero
    // bytes.
    out.Fill(0, stride - (out.bytes.size() - start));
  }
  return imagekit::Emit(sink, out.bytes);
}
