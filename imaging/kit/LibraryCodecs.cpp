// JPEG, PNG and TIFF through the codec libraries (CodecCalls.h), with the
// texts and markers a read collects kept per thread for the caller to take.
#include "imaging/kit/CodecCalls.h"
#include "imaging/kit/KitInternal.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using imagekit::Fail;

// Compression ratios, in pixels per byte of file, that no true file of the
// format passes: progressive JPEG with long end-of-band runs, and LZW or
// deflate strips, come closest.
constexpr std::uint64_t kJpegRatio = 65536;
constexpr std::uint64_t kTiffRatio = 65536;

// Plain handles without a destructor, so copies into and within the vectors free nothing;
// ThreadTexts owns the blocks.
struct Collected {
  HGLOBAL first = nullptr;  // a marker's bytes, a comment's text or a text's key
  HGLOBAL second = nullptr; // a PNG text's text
  int marker = 0;
  std::uint32_t length = 0;
};

// Holds what the last JPEG or PNG read on this thread collected. A null handle marks a block the
// caller has taken and must free; whatever is left is freed by the next such read or at thread
// exit.
struct ThreadTexts {
  std::vector<Collected> jpegTexts;
  std::vector<Collected> jpegMarkers;
  std::vector<Collected> pngTexts;

  static void Free(std::vector<Collected>& list) {
    for (Collected& c : list) {
      if (c.first) {
        GlobalFree(c.first);
      }
      if (c.second) {
        GlobalFree(c.second);
      }
    }
    list.clear();
  }
  void Reset() {
    Free(jpegTexts);
    Free(jpegMarkers);
    Free(pngTexts);
  }
  ~ThreadTexts() { Reset(); }
};

thread_local ThreadTexts t_texts;

// A NUL-terminated copy in a global block (the caller frees it).
HGLOBAL CopyBlock(unsigned char const* data, std::size_t length) {
  // One byte more for the NUL, which the stored length does not count.
  HGLOBAL const block = GlobalAlloc(GMEM_FIXED, length + 1);
  if (block) {
    auto* p = static_cast<unsigned char*>(block);
    if (length) {
      std::memcpy(p, data, length);
    }
    p[length] = 0;
  }
  return block;
}

void CollectJpeg(void*, int marker, unsigned char const* data, std::size_t length, char const*) {
  Collected c;
  c.marker = marker;
  c.length = static_cast<std::uint32_t>(length);
  c.first = CopyBlock(data, length);
  // When memory runs out the entry is dropped and the read still succeeds, so a listed entry
  // starts out with a block. Marker 0xFE is a JPEG comment; the others go to the marker list.
  if (c.first) {
    (marker == 0xFE ? t_texts.jpegTexts : t_texts.jpegMarkers).push_back(c);
  }
}

void CollectPng(void*, int, unsigned char const* data, std::size_t length, char const* key) {
  Collected c;
  c.first =
      CopyBlock(reinterpret_cast<unsigned char const*>(key ? key : ""), key ? std::strlen(key) : 0);
  c.second = CopyBlock(data, data ? length : 0);
  c.length = static_cast<std::uint32_t>(length);
  // A text is kept only with both its blocks; when one could not be made, the other is freed here.
  if (c.first && c.second) {
    t_texts.pngTexts.push_back(c);
  } else {
    if (c.first) {
      GlobalFree(c.first);
    }
    if (c.second) {
      GlobalFree(c.second);
    }
  }
}

using HeaderCall = int (*)(unsigned char const*, std::size_t, CodecHeader*);

// The codec's result doubles as the kit's error code, so the numbers in the codec files, such as 9
// for a bad JPEG, must agree with the kit's. The caller's header is written only on success.
bool ReadHeader(ImageKitSource* source, ImageKitHeader* header, HeaderCall call) {
  if (!source || !header) {
    return Fail(kImageKitBadParam);
  }
  CodecHeader h{};
  int const error = call(source->data, source->size, &h);
  if (error) {
    return Fail(static_cast<std::uint32_t>(error));
  }
  *header = ImageKitHeader{h.width, h.height, h.densityX, h.densityY, h.unit};
  ImageKitSetLastError(kImageKitOk);
  return true;
}

// The shared path of the three readers: read the header, weigh its size against the data,
// allocate, then decode the same bytes again from the start. Width and height are set only on
// success, and the returned block is the caller's to free with GlobalFree.
template <typename Decode>
HGLOBAL ReadPixels(ImageKitSource* source, std::uint32_t* width, std::uint32_t* height,
                   HeaderCall header, std::uint64_t ratio, std::uint32_t badFile, Decode decode) {
  ImageKitHeader h{};
  if (!width || !height) {
    Fail(kImageKitBadParam);
    return nullptr;
  }
  // Also turns away a null source, so the uses of source below and in the decode callbacks come
  // after that check.
  if (!ReadHeader(source, &h, header)) {
    return nullptr;
  }
  // A JPEG of 100 bytes may claim up to (100 + 64) * 65536 = 10747904 pixels; a header of 4000 x
  // 4000 asks for 16000000 and is refused as a bad file.
  if (h.width == 0 || h.height == 0 ||
      !imagekit::Plausible(std::uint64_t{h.width} * h.height, source->size, ratio)) {
    Fail(badFile);
    return nullptr;
  }
  HGLOBAL const pixels = imagekit::AllocPixels(h.width, h.height, 3);
  if (!pixels) {
    return nullptr;
  }
  int const error = decode(static_cast<unsigned char*>(pixels), h.width, h.height);
  if (error) {
    // The block may be partly filled by now, and no partial picture is handed out.
    GlobalFree(pixels);
    Fail(static_cast<std::uint32_t>(error));
    return nullptr;
  }
  *width = h.width;
  *height = h.height;
  ImageKitSetLastError(kImageKitOk);
  return pixels;
}

// Hands a malloc block from a codec call to the sink and frees it.
std::uint32_t EmitBlock(ImageKitSink* sink, int error, unsigned char* block, std::size_t size) {
  if (error) {
    std::free(block);
    Fail(static_cast<std::uint32_t>(error));
    return 0;
  }
  std::vector<unsigned char> bytes(block, block + size);
  // Freed before the sink is tried, so a failing Emit leaves nothing behind.
  std::free(block);
  return imagekit::Emit(sink, bytes);
}

// A palette as r, g, b triplets for the codec calls.
std::vector<unsigned char> Triplets(RGBQUAD const* palette, int count) {
  // Has 256 entries whatever the count, the unused ones black, and a null palette leaves all of
  // them so. Entry 2 lands in bytes 6 to 8, red first, whereas RGBQUAD stores blue first.
  std::vector<unsigned char> out(3 * 256, 0);
  for (int i = 0; palette && i < count && i < 256; ++i) {
    out[3 * i] = palette[i].rgbRed;
    out[3 * i + 1] = palette[i].rgbGreen;
    out[3 * i + 2] = palette[i].rgbBlue;
  }
  return out;
}

} // namespace

bool ImageKitGetJpegInfo(ImageKitSource* source, ImageKitHeader* header) {
  return ReadHeader(source, header, CodecJpegHeader);
}

bool ImageKitGetPngInfo(ImageKitSource* source, ImageKitHeader* header) {
  return ReadHeader(source, header, CodecPngHeader);
}

bool ImageKitGetTiffInfo(ImageKitSource* source, ImageKitHeader* header) {
  return ReadHeader(source, header, CodecTiffHeader);
}

HGLOBAL ImageKitReadJpeg(ImageKitSource* source, std::uint32_t* width, std::uint32_t* height) {
  // Done before any check, so a read that fails early does not leave the previous picture's texts
  // to be taken for this one's.
  t_texts.Reset();
  return ReadPixels(source, width, height, CodecJpegHeader, kJpegRatio, kImageKitBadJpeg,
                    [&](unsigned char* rgb, std::uint32_t w, std::uint32_t h) {
                      return CodecJpegDecode(source->data, source->size, rgb, w, h, CollectJpeg,
                                             nullptr);
                    });
}

// With 8 * 1032 = 8256 pixels a byte, a file of 1000 bytes may claim up to 1064 * 8256 = 8784384
// pixels.
HGLOBAL ImageKitReadPng(ImageKitSource* source, std::uint32_t* width, std::uint32_t* height) {
  t_texts.Reset();
  // Deflate gives at most 1032 bytes for one; a row is at least an eighth of
  // a byte a pixel and its filter byte.
  return ReadPixels(source, width, height, CodecPngHeader, 8 * 1032, kImageKitBadPng,
                    [&](unsigned char* rgb, std::uint32_t w, std::uint32_t h) {
                      return CodecPngDecode(source->data, source->size, rgb, w, h, CollectPng,
                                            nullptr);
                    });
}

// Collects no texts and does not reset them, so those of an earlier JPEG or PNG read can still be
// taken afterwards.
HGLOBAL ImageKitReadTiff(ImageKitSource* source, std::uint32_t* width, std::uint32_t* height) {
  return ReadPixels(source, width, height, CodecTiffHeader, kTiffRatio, kImageKitBadTiff,
                    [&](unsigned char* rgb, std::uint32_t w, std::uint32_t h) {
                      return CodecTiffDecode(source->data, source->size, rgb, w, h);
                    });
}

// Taken entries still count, so indexes stay the same while the caller goes through them.
int ImageKitGetJpegTextCount() {
  return static_cast<int>(t_texts.jpegTexts.size());
}

char* ImageKitGetJpegText(int index) {
  if (index < 0 || index >= ImageKitGetJpegTextCount()) {
    return nullptr;
  }
  HGLOBAL const block = t_texts.jpegTexts[index].first;
  // Clearing the handle passes ownership to the caller, who frees the block with GlobalFree;
  // asking for the same index again gives null.
  t_texts.jpegTexts[index].first = nullptr;
  return static_cast<char*>(block);
}

int ImageKitGetJpegMarkerCount() {
  return static_cast<int>(t_texts.jpegMarkers.size());
}

unsigned char* ImageKitGetJpegMarker(int index, int* marker, std::uint32_t* length) {
  if (index < 0 || index >= ImageKitGetJpegMarkerCount()) {
    return nullptr;
  }
  Collected& c = t_texts.jpegMarkers[index];
  if (marker) {
    *marker = c.marker;
  }
  if (length) {
    *length = c.length;
  }
  HGLOBAL const block = c.first;
  // After this the marker number and length can still be asked for, but the bytes are handed out
  // once.
  c.first = nullptr;
  return static_cast<unsigned char*>(block);
}

int ImageKitGetPngTextCount() {
  return static_cast<int>(t_texts.pngTexts.size());
}

bool ImageKitGetPngText(int index, char** key, char** text) {
  // The index is checked before the entry is looked at. A null first block means the pair was
  // already taken, as both go together.
  if (index < 0 || index >= ImageKitGetPngTextCount() || !key || !text ||
      !t_texts.pngTexts[index].first) {
    return false;
  }
  Collected& c = t_texts.pngTexts[index];
  *key = static_cast<char*>(c.first);
  *text = static_cast<char*>(c.second);
  c.first = c.second = nullptr;
  return true;
}

std::uint32_t ImageKitWriteJpeg(ImageKitSink* sink, unsigned char const* pixels,
                                std::uint32_t width, std::uint32_t height, int quality, int,
                                int bits) {
  // No palette is asked for: 8-bit pixels are encoded as one grey channel, not looked up as
  // indexes.
  if (!imagekit::CheckWriterArguments(sink, pixels, width, height, bits, nullptr, false) ||
      quality < 1 || quality > 100) {
    Fail(kImageKitBadParam);
    return 0;
  }
  unsigned char* block = nullptr;
  std::size_t size = 0;
  int const error =
      CodecJpegEncode(pixels, width, height, bits == 24 ? 3 : 1, quality, &block, &size);
  return EmitBlock(sink, error, block, size);
}

std::uint32_t ImageKitWritePng(ImageKitSink* sink, unsigned char const* pixels, std::uint32_t width,
                               std::uint32_t height, std::uint32_t rowLength, int bitDepth,
                               std::uint32_t colours, RGBQUAD const* palette, int colourType,
                               int interlace) {
  bool const indexed = colourType == 3;
  // The colour type stands in for the bit count here: type 3 is checked as 8-bit indexes with a
  // palette, anything else as 24-bit RGB, and types other than 2 and 3 are refused below. Rows may
  // be longer than their pixels: 5 RGB pixels need at least 15 bytes, and 16 will do.
  if (!imagekit::CheckWriterArguments(sink, pixels, width, height, indexed ? 8 : 24, palette,
                                      true) ||
      bitDepth != 8 || rowLength < width * (indexed ? 1u : 3u) || (colourType != 2 && !indexed) ||
      (indexed && (colours < 1 || colours > 256))) {
    Fail(kImageKitBadParam);
    return 0;
  }
  std::vector<unsigned char> const triplets = Triplets(palette, static_cast<int>(colours));
  unsigned char* block = nullptr;
  std::size_t size = 0;
  int const error = CodecPngEncode(pixels, width, height, rowLength, colourType, triplets.data(),
                                   static_cast<int>(colours), interlace, &block, &size);
  return EmitBlock(sink, error, block, size);
}

std::uint32_t ImageKitWriteTiff(ImageKitSink* sink, unsigned char const* pixels,
                                std::uint32_t width, std::uint32_t height, int bits,
                                RGBQUAD const* palette, int compression) {
  if (!imagekit::CheckWriterArguments(sink, pixels, width, height, bits, palette, true)) {
    return 0;
  }
  // All 256 entries are copied, so a palette passed in must have that many, even with 24-bit
  // pixels.
  std::vector<unsigned char> const triplets = Triplets(palette, 256);
  unsigned char* block = nullptr;
  std::size_t size = 0;
  // The palette goes along only for 8-bit pixels; for 24-bit ones the codec gets null.
  int const error = CodecTiffEncode(pixels, width, height, bits == 8 ? triplets.data() : nullptr,
                                    compression, &block, &size);
  return EmitBlock(sink, error, block, size);
}
