// PSD: the merged image of version 1 files: bitmap, grey, indexed, RGB and
// CMYK modes of 1, 8 and 16 bits, raw or PackBits. A damaged file gives
// error 3, a mode or depth the reader does not take error 28.
#include "imaging/kit/KitInternal.h"

#include <windows.h>

#include <vector>

namespace {

using imagekit::ByteReader;
using imagekit::Fail;

// The values are the mode numbers stored in the file; the reader compares them directly and the
// writer stores them, so they must not be renumbered.
enum EMode : std::uint32_t { kBitmap = 0, kGrey = 1, kIndexed = 2, kRgb = 3, kCmyk = 4 };

// PackBits gives at most 128 bytes from two.
constexpr std::uint64_t kRunRatio = 64;

// One row of PackBits into exactly `length` bytes; a run past the row fails.
bool UnpackRow(unsigned char const* in, std::size_t size, unsigned char* out, std::size_t length) {
  std::size_t at = 0, done = 0;
  // Stops as soon as the row is full; input left over in the row is ignored.
  while (done < length) {
    if (at >= size) {
      return false;
    }
    auto const n = static_cast<signed char>(in[at++]);
    // -128 is a filler that yields nothing and has no byte after it.
    if (n == -128) {
      continue;
    }
    if (n >= 0) {
      // Zero or more means literal bytes: 2 copies the next three. Comparing against what is left,
      // rather than adding, avoids overflow.
      std::size_t const count = std::size_t(n) + 1;
      if (count > size - at || count > length - done) {
        return false;
      }
      std::memcpy(out + done, in + at, count);
      at += count;
      done += count;
    } else {
      // A negative value repeats the next byte: -3 writes it four times.
      std::size_t const count = std::size_t(1 - n);
      if (at >= size || count > length - done) {
        return false;
      }
      std::memset(out + done, in[at++], count);
      done += count;
    }
  }
  return true;
}

} // namespace

// Works in two stages: the needed channels are first gathered as separate planes, raw or unpacked,
// then combined pixel by pixel into RGB. The sections are read strictly in file order, as each
// read moves the position for the next. The caller gets the block on success and null on failure.
HGLOBAL ImageKitReadPsd(ImageKitSource* source, std::uint32_t* width, std::uint32_t* height) {
  if (!source || !width || !height) {
    Fail(kImageKitBadParam);
    return nullptr;
  }
  ByteReader in(source->data, source->size);
  std::uint32_t magic = 0, version = 0, channels = 0, h = 0, w = 0, depth = 0, mode = 0;
  if (!in.U32BE(magic) || magic != 0x38425053 || !in.U16BE(version) || !in.Skip(6) ||
      !in.U16BE(channels) || !in.U32BE(h) || !in.U32BE(w) || !in.U16BE(depth) || !in.U16BE(mode)) {
    Fail(kImageKitReadFailed);
    return nullptr;
  }
  // Channels beyond this number, such as alpha, are accepted but not decoded.
  std::uint32_t const needed = mode == kRgb ? 3 : mode == kCmyk ? 4 : 1;
  if (version != 1 || channels < 1 || channels > 56 || w == 0 || h == 0 || w > 300000 ||
      h > 300000) {
    Fail(kImageKitReadFailed);
    return nullptr;
  }
  bool const depthOk = mode == kBitmap    ? depth == 1
                       : mode == kIndexed ? depth == 8
                                          : depth == 8 || depth == 16;
  if (mode > kCmyk || !depthOk || channels < needed) {
    Fail(kImageKitBadDepth);
    return nullptr;
  }
  std::uint32_t colourData = 0;
  if (!in.U32BE(colourData)) {
    Fail(kImageKitReadFailed);
    return nullptr;
  }
  unsigned char const* colours = in.Take(colourData);
  // An indexed palette is 256 reds, 256 greens and 256 blues, 768 bytes in all. Other modes may
  // have a length of 0, for which Take must still give a non-null pointer.
  if (!colours || (mode == kIndexed && colourData < 768)) {
    Fail(kImageKitReadFailed);
    return nullptr;
  }
  std::uint32_t resources = 0, layers = 0, compression = 0;
  if (!in.U32BE(resources) || !in.Skip(resources) || !in.U32BE(layers) || !in.Skip(layers) ||
      !in.U16BE(compression) || compression > 1) {
    // compression is still 0 if an earlier read failed, so a value above 1 means a method the
    // reader does not take, not a short file.
    Fail(compression > 1 ? kImageKitBadDepth : kImageKitReadFailed);
    return nullptr;
  }
  // Only the channels the colour needs are read; they come first.
  std::uint64_t const rowBytes = depth == 1 ? (w + 7) / 8 : std::uint64_t{w} * (depth / 8);
  // The table of packed row lengths covers all channels and stands ahead of the first row, so it
  // must be read in full even when some channels are not used.
  std::uint64_t const rows = std::uint64_t{h} * channels;
  std::vector<std::uint32_t> counts;
  if (compression == 1) {
    // Proves that the table is present before it is allocated, which is why the reads in the loop
    // below go unchecked.
    if (rows * 2 > in.Left() || !imagekit::Plausible(rowBytes * h * needed, in.Left(), kRunRatio)) {
      Fail(kImageKitReadFailed);
      return nullptr;
    }
    counts.resize(static_cast<std::size_t>(rows));
    for (std::uint32_t& c : counts) {
      in.U16BE(c);
    }
  } else if (rowBytes * h * needed > in.Left()) {
    Fail(kImageKitReadFailed);
    return nullptr;
  }
  HGLOBAL const block = imagekit::AllocPixels(w, h, 3);
  if (!block) {
    return nullptr;
  }
  auto* out = static_cast<unsigned char*>(block);
  std::vector<unsigned char> planes(static_cast<std::size_t>(rowBytes * h * needed));
  // Runs on across channels, so it equals c * h + y, the order of the table.
  std::size_t row = 0;
  for (std::uint32_t c = 0; c < needed; ++c) {
    for (std::uint32_t y = 0; y < h; ++y, ++row) {
      unsigned char* target = planes.data() + (std::size_t{c} * h + y) * rowBytes;
      // A packed row advances by its stored length, not by what UnpackRow consumed, so the next
      // row starts in the right place.
      unsigned char const* p = compression == 1 ? in.Take(counts[row]) : in.Take(rowBytes);
      if (!p || (compression == 1 && !UnpackRow(p, counts[row], target, rowBytes))) {
        GlobalFree(block);
        Fail(kImageKitReadFailed);
        return nullptr;
      }
      if (compression == 0) {
        std::memcpy(target, p, static_cast<std::size_t>(rowBytes));
      }
    }
  }
  // Needs at least one whole byte per sample, so bitmap rows are read separately below.
  auto sample = [&](std::uint32_t c, std::uint32_t x, std::uint32_t y) -> unsigned {
    unsigned char const* r = planes.data() + (std::size_t{c} * h + y) * rowBytes;
    return depth == 16 ? r[2 * x] : r[x]; // the high byte of a 16-bit sample
  };
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      unsigned char* px = out + (std::size_t{y} * w + x) * 3;
      switch (mode) {
      case kBitmap: {
        unsigned char const* r = planes.data() + std::size_t{y} * rowBytes;
        // A set bit is black. Pixel 10 is bit 5 of byte 1, as the leftmost pixel sits in the
        // highest bit.
        px[0] = px[1] = px[2] = (r[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
        break;
      }
      case kGrey:
        px[0] = px[1] = px[2] = static_cast<unsigned char>(sample(0, x, y));
        break;
      case kIndexed: {
        // Indexed files have depth 8, so i is at most 255 and the last access, 512 + i, stays
        // within the 768 bytes checked earlier.
        unsigned const i = sample(0, x, y);
        px[0] = colours[i];
        px[1] = colours[256 + i];
        px[2] = colours[512 + i];
        break;
      }
      case kRgb:
        for (unsigned k = 0; k < 3; ++k) {
          px[k] = static_cast<unsigned char>(sample(k, x, y));
        }
        break;
      // Only CMYK gets here, since higher modes were refused above.
      default: {
        // Stored inverted: 255 is no ink.
        unsigned const k = sample(3, x, y);
        for (unsigned i = 0; i < 3; ++i) {
          // Scales each colour by the black channel: 200 with k 128 gives 25600 / 255 = 100. A k
          // of 0 gives black, and the result cannot exceed 255.
          px[i] = static_cast<unsigned char>(sample(i, x, y) * k / 255);
        }
      }
      }
    }
  }
  *width = w;
  *height = h;
  ImageKitSetLastError(kImageKitOk);
  return block;
}

// Writes an uncompressed file, indexed for 8-bit input and RGB otherwise, with empty resource and
// layer sections. Bad arguments give 0; otherwise the result is that of Emit.
std::uint32_t ImageKitWritePsd(ImageKitSink* sink, unsigned char const* pixels, std::uint32_t width,
                               std::uint32_t height, int bits, RGBQUAD const* palette) {
  if (!imagekit::CheckWriterArguments(sink, pixels, width, height, bits, palette, true) ||
      width > 30000 || height > 30000) {
    Fail(kImageKitBadParam);
    return 0;
  }
  bool const indexed = bits == 8;
  unsigned const channels = indexed ? 1 : 3;
  imagekit::ByteWriter out;
  out.U32BE(0x38425053);
  out.U16BE(1);
  out.Fill(0, 6);
  out.U16BE(channels);
  out.U32BE(height);
  out.U32BE(width);
  out.U16BE(8);
  out.U16BE(indexed ? kIndexed : kRgb);
  if (indexed) {
    out.U32BE(768);
    // The palette is stored by component, all reds first, which is how the reader indexes it.
    for (int i = 0; i < 256; ++i) {
      out.U8(palette[i].rgbRed);
    }
    for (int i = 0; i < 256; ++i) {
      out.U8(palette[i].rgbGreen);
    }
    for (int i = 0; i < 256; ++i) {
      out.U8(palette[i].rgbBlue);
    }
  } else {
    // The length field is required even when there is no colour data.
    out.U32BE(0);
  }
  out.U32BE(0); // image resources
  out.U32BE(0); // layers and masks
  out.U16BE(0); // raw planes
  std::size_t const count = std::size_t{width} * height;
  // Reserves the final size once, so the byte-by-byte loop below does not reallocate.
  out.bytes.reserve(out.bytes.size() + count * channels);
  // Turns interleaved pixels into planes: two RGB pixels are written in the order 0, 3, 1, 4, 2,
  // 5. Indexed input has one channel and is copied as it is.
  for (unsigned c = 0; c < channels; ++c) {
    for (std::size_t i = 0; i < count; ++i) {
      out.U8(indexed ? pixels[i] : pixels[3 * i + c]);
    }
  }
  return imagekit::Emit(sink, out.bytes);
}
