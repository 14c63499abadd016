// TGA: colour-mapped, true-colour and grey images, plain or run-length
// encoded, of 8, 15, 16, 24 and 32 bits, in either vertical order.
#include "imaging/kit/KitInternal.h"

#include <windows.h>

#include <vector>

namespace {

using imagekit::ByteReader;
using imagekit::Fail;

// A packet of one pixel's bytes and a header byte gives up to 128 pixels.
constexpr std::uint64_t kRunRatio = 128;

// One pixel of `bytes` bytes as RGB (15 and 16 bits are 5-5-5).
void Colour(unsigned char const* p, unsigned bytes, unsigned char* out) {
  // Multi-byte pixels lie low byte first, so colours come blue, green, red. Scaling drops the
  // fraction: a 5-bit 16 gives 16 * 255 / 31 = 131, while 0 and 31 reach exactly 0 and 255. The
  // top bit of a 16-bit pixel and the fourth byte of a 32-bit one are ignored.
  switch (bytes) {
  case 1:
    out[0] = out[1] = out[2] = p[0];
    break;
  case 2: {
    std::uint32_t const v = p[0] | (std::uint32_t{p[1]} << 8);
    out[0] = static_cast<unsigned char>(((v >> 10) & 31) * 255 / 31);
    out[1] = static_cast<unsigned char>(((v >> 5) & 31) * 255 / 31);
    out[2] = static_cast<unsigned char>((v & 31) * 255 / 31);
    break;
  }
  default:
    out[0] = p[2];
    out[1] = p[1];
    out[2] = p[0];
  }
}

} // namespace

HGLOBAL ImageKitReadTga(ImageKitSource* source, std::uint32_t* width, std::uint32_t* height) {
  if (!source || !width || !height) {
    Fail(kImageKitBadParam);
    return nullptr;
  }
  ByteReader in(source->data, source->size);
  unsigned char const* h = in.Take(18);
  if (!h) {
    Fail(kImageKitBadTga);
    return nullptr;
  }
  // Header numbers are 16 bits, low byte first: bytes 0x40 0x01 read as 320.
  auto field = [&](unsigned at) { return h[at] | (std::uint32_t{h[at + 1]} << 8); };
  unsigned const type = h[2];
  unsigned const depth = h[16];
  std::uint32_t const mapFirst = field(3), mapLength = field(5);
  unsigned const mapBits = h[7];
  std::uint32_t const w = field(12), ht = field(14);
  bool const mapped = type == 1 || type == 9;
  bool const grey = type == 3 || type == 11;
  bool const rle = type >= 9;
  // For a mapped image this is the depth of the index; the depth of the colours is mapBits,
  // checked below.
  bool const depthOk = mapped ? depth == 8 || depth == 16
                       : grey ? depth == 8 || depth == 16
                              : depth == 15 || depth == 16 || depth == 24 || depth == 32;
  if (!(mapped || grey || type == 2 || type == 10) || !depthOk || w == 0 || ht == 0 || h[1] > 1 ||
      (mapped &&
       (h[1] != 1 || (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)))) {
    Fail(kImageKitBadTga);
    return nullptr;
  }
  // The identification field sits between the header and the map; unless it is passed, everything
  // after it is read from the wrong place.
  if (!in.Skip(h[0])) {
    Fail(kImageKitBadTga);
    return nullptr;
  }
  std::vector<unsigned char> map;
  // An unmapped image may carry a map too. It is still taken, so that the reader stands at the
  // first pixel afterwards.
  if (h[1] == 1) {
    unsigned const entry = (mapBits + 7) / 8;
    unsigned char const* p = in.Take(std::uint64_t{mapLength} * entry);
    if (!p) {
      Fail(kImageKitBadTga);
      return nullptr;
    }
    map.resize(std::size_t{mapLength} * 3);
    for (std::uint32_t i = 0; i < mapLength; ++i) {
      Colour(p + i * entry, entry, &map[3 * i]);
    }
  }
  unsigned const bytes = (depth + 7) / 8;
  std::uint64_t const count = std::uint64_t{w} * ht;
  // Tested before the block is allocated, so a short file that claims a huge size fails early.
  // Plain data must hold each pixel in full: 100 × 50 pixels of 24 bits need 15000 bytes. For
  // run-length data this is just an estimate; the packet loop finds an exact shortage. The product
  // needs 64 bits, as 65535 × 65535 passes 32 with four bytes a pixel.
  if (rle ? !imagekit::Plausible(count, in.Left(), kRunRatio) : count * bytes > in.Left()) {
    Fail(kImageKitBadTga);
    return nullptr;
  }
  HGLOBAL const block = imagekit::AllocPixels(w, ht, 3);
  if (!block) {
    return nullptr;
  }
  // A global handle serves as an address just for fixed memory, so AllocPixels has to give that
  // kind.
  auto* out = static_cast<unsigned char*>(block);
  bool const topDown = (h[17] & 0x20) != 0;
  bool const rightToLeft = (h[17] & 0x10) != 0;
  // Pixels arrive in file order; packets may span rows but not the image.
  std::uint64_t done = 0;
  // Places the next pixel by its number in the file. In a 4 × 2 image stored bottom up, pixel 5 is
  // file row 1, column 1, and goes to y = 2 - 1 - 1 = 0, x = 1, byte offset 3.
  auto put = [&](unsigned char const* p) {
    std::uint32_t const fileRow = static_cast<std::uint32_t>(done / w);
    std::uint32_t const fileColumn = static_cast<std::uint32_t>(done % w);
    std::uint32_t const y = topDown ? fileRow : ht - 1 - fileRow;
    std::uint32_t const x = rightToLeft ? w - 1 - fileColumn : fileColumn;
    unsigned char* target = out + (std::size_t{y} * w + x) * 3;
    if (mapped) {
      std::uint32_t const index = bytes == 1 ? p[0] : p[0] | (std::uint32_t{p[1]} << 8);
      // Indexes outside the map give black.
      if (index >= mapFirst && index - mapFirst < mapLength) {
        std::memcpy(target, &map[3 * std::size_t{index - mapFirst}], 3);
      }
    } else {
      // A 16-bit grey pixel is a grey byte and an alpha byte.
      Colour(p, grey ? 1 : bytes, target);
    }
    ++done;
  };
  while (done < count) {
    std::uint32_t packet = 0x00;
    std::uint32_t run = 1;
    bool repeat = false;
    if (rle) {
      if (!in.U8(packet)) {
        break;
      }
      run = (packet & 0x7F) + 1;
      repeat = (packet & 0x80) != 0;
    }
    // A packet that would run past the image ends the loop with done < count, which is reported as
    // a bad file below.
    if (run > count - done) {
      break;
    }
    // A repeat packet stores one pixel, a raw one stores them all: header 0x82 takes one pixel and
    // puts it three times, 0x02 takes three pixels.
    unsigned char const* p = in.Take(std::uint64_t{repeat ? 1u : run} * bytes);
    if (!p) {
      break;
    }
    for (std::uint32_t i = 0; i < run; ++i) {
      put(repeat ? p : p + std::size_t{i} * bytes);
    }
  }
  if (done < count) {
    GlobalFree(block);
    Fail(kImageKitBadTga);
    return nullptr;
  }
  *width = w;
  *height = ht;
  ImageKitSetLastError(kImageKitOk);
  return block;
}

std::uint32_t ImageKitWriteTga(ImageKitSink* sink, unsigned char const* pixels, std::uint32_t width,
                               std::uint32_t height, int bits, RGBQUAD const* palette) {
  // The header stores width and height in 16 bits each, hence the limit of 65535.
  if (!imagekit::CheckWriterArguments(sink, pixels, width, height, bits, palette, true) ||
      width > 65535 || height > 65535) {
    Fail(kImageKitBadParam);
    return 0;
  }
  bool const mapped = bits == 8;
  imagekit::ByteWriter out;
  out.U8(0);
  out.U8(mapped ? 1 : 0);
  out.U8(mapped ? 1 : 2);
  out.U16(0);
  out.U16(mapped ? 256 : 0);
  out.U8(mapped ? 24 : 0);
  out.U16(0);
  out.U16(0);
  out.U16(width);
  out.U16(height);
  out.U8(mapped ? 8 : 24);
  out.U8(0x20); // rows top to bottom
  // The map is 256 entries of blue, green, red, matching the length and the 24 bits given in the
  // header; the 8-bit pixels follow unchanged as indexes into it.
  if (mapped) {
    for (int i = 0; i < 256; ++i) {
      out.U8(palette[i].rgbBlue);
      out.U8(palette[i].rgbGreen);
      out.U8(palette[i].rgbRed);
    }
    out.Bytes(pixels, std::size_t{width} * height);
  } else {
    std::size_t const count = std::size_t{width} * height;
    out.bytes.reserve(out.bytes.size() + count * 3);
    for (std::size_t i = 0; i < count; ++i) {
      out.U8(pixels[3 * i + 2]);
      out.U8(pixels[3 * i + 1]);
      out.U8(pixels[3 * i]);
    }
  }
  return imagekit::Emit(sink, out.bytes);
}
