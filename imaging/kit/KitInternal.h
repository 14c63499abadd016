// What the kit's codecs share: the source's bytes, the sink's outlet, the
// bounded pixel allocation and the per-thread error. Not exported.
#ifndef IMAGING_KIT_KITINTERNAL_H
#define IMAGING_KIT_KITINTERNAL_H

#include "imaging/kit/ImageKit.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct ImageKitSource {
  unsigned char const* data;
  std::size_t size;
  unsigned char* owned; // the file's bytes, when the source read a file
};

namespace imagekit {

// The largest pixel block any reader allocates; a header asking for more
// gets error 1 before anything is allocated.
constexpr std::uint64_t kMaxPixelBytes = std::uint64_t{1} << 30;
// The most pixels a picture may have: the window framework's own bound for a
// device-independent bitmap, so that every picture read here can be drawn
// there.
constexpr std::uint64_t kMaxPixels = std::uint64_t{64} << 20;

// Notes a block asked for by a reader of this thread (ImageKitLargestRequest).
void NoteRequest(std::uint64_t bytes);

// Fails with `code` (sets it and returns false) so that readers can write
// `return Fail(kImageKitBadBmp)` in their checks.
bool Fail(std::uint32_t code);

// Whether a block of width × height pixels of `bytesPerPixel` bytes is within
// the bounds above; false with error 1 (5 for an empty size) when not.
bool PixelsWithinBounds(std::uint64_t width, std::uint64_t height, unsigned bytesPerPixel);

// A zeroed fixed block for width × height pixels of `bytesPerPixel` bytes,
// sizes computed in 64 bits; null with error 1 when too large or refused.
HGLOBAL AllocPixels(std::uint64_t width, std::uint64_t height, unsigned bytesPerPixel);

// Whether `pixels` can come out of `bytes` of data at the format's best
// compression `ratio` (pixels per byte): a header that claims more is lying,
// and is refused before anything is allocated.
inline bool Plausible(std::uint64_t pixels, std::size_t bytes, std::uint64_t ratio) {
  return pixels <= (std::uint64_t{bytes} + 64) * ratio;
}

// Hands finished bytes to the sink; the writer's result.
std::uint32_t Emit(ImageKitSink* sink, std::vector<unsigned char> const& bytes);

// Reads little- or big-endian fields inside [data, data + size); a read past
// the end answers false and leaves the value 0.
class ByteReader {
public:
  ByteReader(unsigned char const* data, std::size_t size) : m_data(data), m_size(size) {}
  std::size_t Size() const { return m_size; }
  std::size_t Position() const { return m_pos; }
  std::size_t Left() const { return m_size - m_pos; }
  bool Seek(std::uint64_t position) {
    if (position > m_size) {
      return false;
    }
    m_pos = static_cast<std::size_t>(position);
    return true;
  }
  bool Skip(std::uint64_t count) { return Seek(m_pos + count); }
  unsigned char const* Take(std::uint64_t count) {
    if (count > Left()) {
      return nullptr;
    }
    unsigned char const* p = m_data + m_pos;
    m_pos += static_cast<std::size_t>(count);
    return p;
  }
  bool U8(std::uint32_t& v) { return Field(v, 1, false); }
  bool U16(std::uint32_t& v) { return Field(v, 2, false); }
  bool U32(std::uint32_t& v) { return Field(v, 4, false); }
  bool U16BE(std::uint32_t& v) { return Field(v, 2, true); }
  bool U32BE(std::uint32_t& v) { return Field(v, 4, true); }

private:
  bool Field(std::uint32_t& v, unsigned bytes, bool bigEndian) {
    v = 0;
    unsigned char const* p = Take(bytes);
    if (!p) {
      return false;
    }
    for (unsigned i = 0; i < bytes; ++i) {
      unsigned const shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
      v |= std::uint32_t{p[i]} << shift;
    }
    return true;
  }
  unsigned char const* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

// Appends little- or big-endian fields to a growing byte vector.
class ByteWriter {
public:
  std::vector<unsigned char> bytes;
  void U8(std::uint32_t v) { bytes.push_back(static_cast<unsigned char>(v)); }
  void U16(std::uint32_t v) { Field(v, 2, false); }
  void U32(std::uint32_t v) { Field(v, 4, false); }
  void U16BE(std::uint32_t v) { Field(v, 2, true); }
  void U32BE(std::uint32_t v) { Field(v, 4, true); }
  void Bytes(void const* p, std::size_t n) {
    auto const* b = static_cast<unsigned char const*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  void Fill(unsigned char v, std::size_t n) { bytes.insert(bytes.end(), n, v); }

private:
  void Field(std::uint32_t v, unsigned n, bool bigEndian) {
    for (unsigned i = 0; i < n; ++i) {
      unsigned const shift = bigEndian ? 8 * (n - 1 - i) : 8 * i;
      bytes.push_back(static_cast<unsigned char>(v >> shift));
    }
  }
};

// Writers take 24-bit RGB (bits 24) or 8-bit indexes with their palette
// (bits 8); false with error 5 for anything else.
bool CheckWriterArguments(ImageKitSink* sink, unsigned char const* pixels, std::uint32_t width,
                          std::uint32_t height, int bits, RGBQUAD const* palette,
                          bool paletteNeeded);

// The row length of a 24-bit DIB: BGR rows padded to 4 bytes.
std::uint32_t DibStride(std::uint32_t width);

// Holds the kit's global lock, made on first use, while it lives.
class KitLock {
public:
  KitLock();
  ~KitLock();
  KitLock(KitLock const&) = delete;
  KitLock& operator=(KitLock const&) = delete;
};

} // namespace imagekit

#endif
