// The kit's per-thread error, sources, sinks, type guessing and global lock.
#include "imaging/kit/CodecCalls.h"
#include "imaging/kit/KitInternal.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {

thread_local std::uint32_t t_lastError = 0;
// Grows to the largest size noted on this thread and drops back to 0 when ImageKitLargestRequest
// reads it.
thread_local std::uint64_t t_largestRequest = 0;

// The global lock is made on first use and freed by ImageKitEnd; the flag is
// read without the lock only to know whether there is one to take.
CRITICAL_SECTION g_lock;
std::atomic<bool> g_lockReady{false};
INIT_ONCE g_lockOnce = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK MakeLock(PINIT_ONCE, PVOID, PVOID*) {
  InitializeCriticalSection(&g_lock);
  // Set only after the critical section is initialised, so whoever reads true finds a lock that
  // ImageKitEnd can delete.
  g_lockReady = true;
  return TRUE;
}

// A byte offset past which file sinks report a failed write; a negative value switches this off.
// One value serves all threads.
std::atomic<long long> g_writeFaultAfter{-1};

} // namespace

// One struct serves both kinds of sink, and toFile decides which members count. A memory sink
// borrows its buffer: closing the sink does not free it.
struct ImageKitSink {
  bool toFile;
  // File sinks.
  std::string target;
  std::string temporary;
  HANDLE file;
  // Memory sinks.
  unsigned char* buffer;
  std::size_t capacity;
  // Set by a writer that handed over all of its bytes.
  bool complete;
};

namespace imagekit {

bool Fail(std::uint32_t code) {
  t_lastError = code;
  return false;
}

void NoteRequest(std::uint64_t bytes) {
  t_largestRequest = std::max(t_largestRequest, bytes);
}

bool PixelsWithinBounds(std::uint64_t width, std::uint64_t height, unsigned bytesPerPixel) {
  // Both sides are held below 2^31 first, so width * height cannot overflow 64 bits, and the pixel
  // bound is tested before the byte product for the same reason. 8192 x 8192 at 3 bytes gives
  // exactly kMaxPixels and 201326592 bytes, which passes; 8193 x 8192 does not.
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
      width * height > kMaxPixels || width * height * bytesPerPixel > kMaxPixelBytes) {
    return Fail(width == 0 || height == 0 ? kImageKitBadParam : kImageKitNoMemory);
  }
  return true;
}

HGLOBAL AllocPixels(std::uint64_t width, std::uint64_t height, unsigned bytesPerPixel) {
  if (!PixelsWithinBounds(width, height, bytesPerPixel)) {
    return nullptr;
  }
  std::uint64_t const bytes = width * height * bytesPerPixel;
  // Noted before the allocation, so a block the system refuses still counts, whereas a size out of
  // bounds never gets this far.
  NoteRequest(bytes);
  // GMEM_FIXED makes the handle the block's own address, which is why readers can cast it straight
  // to a pointer.
  HGLOBAL const block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(bytes));
  if (!block) {
    Fail(kImageKitNoMemory);
  }
  return block;
}

// Returns the byte count, or 0 with the error set. The result has 32 bits, so larger outputs are
// refused first.
std::uint32_t Emit(ImageKitSink* sink, std::vector<unsigned char> const& bytes) {
  if (bytes.size() > 0xFFFFFFFFu) {
    Fail(kImageKitWriteFailed);
    return 0;
  }
  if (!sink->toFile) {
    if (bytes.size() > sink->capacity) {
      Fail(kImageKitOutputTooSmall);
      return 0;
    }
    std::memcpy(sink->buffer, bytes.data(), bytes.size());
  } else {
    std::size_t done = 0;
    while (done < bytes.size()) {
      DWORD const chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
      long long const fault = g_writeFaultAfter.load();
      DWORD written = 0;
      // Tested per chunk of at most 1 MiB: with a fault at 1500000 and 3 MiB to write, the first
      // chunk ends at 1048576 and is written, the second would end at 2097152 and fails.
      if (fault >= 0 && static_cast<long long>(done + chunk) > fault) {
        Fail(kImageKitWriteFailed);
        return 0;
      }
      if (!WriteFile(sink->file, bytes.data() + done, chunk, &written, nullptr) ||
          written != chunk) {
        Fail(kImageKitWriteFailed);
        return 0;
      }
      done += chunk;
    }
    // Flushed before complete is set, because ImageKitCloseSink replaces the target on the
    // strength of that flag.
    if (!FlushFileBuffers(sink->file)) {
      Fail(kImageKitWriteFailed);
      return 0;
    }
  }
  sink->complete = true;
  t_lastError = kImageKitOk;
  return static_cast<std::uint32_t>(bytes.size());
}

bool CheckWriterArguments(ImageKitSink* sink, unsigned char const* pixels, std::uint32_t width,
                          std::uint32_t height, int bits, RGBQUAD const* palette,
                          bool paletteNeeded) {
  if (!sink || !pixels || width == 0 || height == 0 || (bits != 8 && bits != 24) ||
      (bits == 8 && paletteNeeded && !palette) ||
      std::uint64_t{width} * height * 3 > kMaxPixelBytes) {
    return Fail(kImageKitBadParam);
  }
  return true;
}

std::uint32_t DibStride(std::uint32_t width) {
  // Adding 3 and clearing the low two bits rounds up to a multiple of 4: width 5 gives 15, then
  // 18, then 16, while width 4 stays at 12.
  return (width * 3 + 3) & ~3u;
}

KitLock::KitLock() {
  // Threads racing here wait until MakeLock has run, so nobody enters an uninitialised section.
  // One thread may nest KitLocks, since a critical section counts its owner's entries.
  InitOnceExecuteOnce(&g_lockOnce, MakeLock, nullptr, nullptr);
  EnterCriticalSection(&g_lock);
}

KitLock::~KitLock() {
  LeaveCriticalSection(&g_lock);
}

} // namespace imagekit

std::uint64_t ImageKitLargestRequest() {
  std::uint64_t const largest = t_largestRequest;
  t_largestRequest = 0;
  return largest;
}

extern "C" void CodecNoteRequest(size_t bytes) {
  imagekit::NoteRequest(bytes);
}

using imagekit::Fail;

std::uint32_t ImageKitGetLastError() {
  return t_lastError;
}

// LibraryCodecs.cpp clears the error through this after a successful read, as t_lastError is local
// to this file.
void ImageKitSetLastError(std::uint32_t code) {
  t_lastError = code;
}

ImageKitSource* ImageKitOpenFileSource(char const* path) {
  if (!path) {
    Fail(kImageKitBadParam);
    return nullptr;
  }
  HANDLE const file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Fail(kImageKitOpenFailed);
    return nullptr;
  }
  LARGE_INTEGER size{};
  ImageKitSource* source = nullptr;
  if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x7FFFFFFF) {
    Fail(kImageKitReadFailed);
  } else {
    // One byte more than the file so that an empty file still has a block.
    auto* bytes =
        static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size.QuadPart) + 1));
    // The size stays 0 until the whole file is in. Pointing owned at the same block as data is
    // what makes ImageKitCloseSource free it.
    source = bytes ? new (std::nothrow) ImageKitSource{bytes, 0, bytes} : nullptr;
    if (!source) {
      std::free(bytes);
      Fail(kImageKitNoMemory);
    } else {
      std::size_t done = 0;
      std::size_t const total = static_cast<std::size_t>(size.QuadPart);
      while (done < total) {
        DWORD got = 0;
        DWORD const want = static_cast<DWORD>(std::min<std::size_t>(total - done, 1 << 24));
        // Getting no bytes before the total means the file ends earlier than its reported size;
        // the comparison after the loop turns that into a read error.
        if (!ReadFile(file, bytes + done, want, &got, nullptr) || got == 0) {
          break;
        }
        done += got;
      }
      if (done != total) {
        ImageKitCloseSource(source);
        source = nullptr;
        Fail(kImageKitReadFailed);
      } else {
        source->size = total;
        t_lastError = kImageKitOk;
      }
    }
  }
  CloseHandle(file);
  return source;
}

// The bytes are borrowed, so they must stay valid until the source is closed. Null data is
// accepted with size 0.
ImageKitSource* ImageKitOpenMemorySource(unsigned char const* data, std::size_t size) {
  if (!data && size != 0) {
    Fail(kImageKitBadParam);
    return nullptr;
  }
  auto* source = new (std::nothrow) ImageKitSource{data, size, nullptr};
  if (!source) {
    Fail(kImageKitNoMemory);
    return nullptr;
  }
  t_lastError = kImageKitOk;
  return source;
}

void ImageKitRewindSource(ImageKitSource*) {
  // Readers take the source's bytes from their start each time: nothing to do.
}

void ImageKitCloseSource(ImageKitSource* source) {
  if (source) {
    std::free(source->owned);
    delete source;
  }
}

namespace {

std::uint32_t Get16(unsigned char const* p) {
  return p[0] | (std::uint32_t{p[1]} << 8);
}
std::uint32_t Get32(unsigned char const* p) {
  return Get16(p) | (Get16(p + 2) << 16);
}

// A WBMP of type 0: two zero bytes, then width and height as multi-byte
// numbers, then exactly one bit per pixel, rows padded to bytes. With no
// magic of its own it is taken only when the size adds up.
bool LooksLikeWbmp(unsigned char const* p, std::size_t size) {
  if (size < 4 || p[0] != 0 || p[1] != 0) {
    return false;
  }
  std::size_t at = 2;
  std::uint64_t dims[2] = {0, 0};
  for (std::uint64_t& d : dims) {
    int digits = 0;
    for (;;) {
      // Four groups of 7 bits keep each dimension below 2^28, so the size computed at the end
      // cannot overflow. The bytes 0x81 0x48 give 1, then 1 * 128 + 72 = 200.
      if (at >= size || ++digits > 4) {
        return false;
      }
      unsigned char const b = p[at++];
      d = (d << 7) | (b & 0x7F);
      if (!(b & 0x80)) {
        break;
      }
    }
    if (d == 0) {
      return false;
    }
  }
  // For 200 x 10 pixels a row takes 25 bytes, so exactly 250 bytes must follow the header.
  return size - at == (dims[0] + 7) / 8 * dims[1];
}

// TGA has no magic: the header's fields must all be ones the format allows.
bool LooksLikeTga(unsigned char const* p, std::size_t size) {
  if (size < 18) {
    return false;
  }
  unsigned const mapType = p[1], type = p[2], depth = p[16];
  bool const typeOk = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
  bool const mapped = type == 1 || type == 9;
  // Types 1 and 9 hold palette indexes and so must have a colour map; the other types may carry
  // one or not.
  if (!typeOk || mapType > 1 || (mapped && mapType != 1)) {
    return false;
  }
  if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) {
    return false;
  }
  if (mapped) {
    unsigned const entryBits = p[7];
    if (depth != 8 || (entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32)) {
      return false;
    }
  }
  return Get16(p + 12) != 0 && Get16(p + 14) != 0 && (p[17] & 0xC0) == 0;
}

} // namespace

// Formats with a distinct signature are tried first, the weakly marked ones last. An unknown type
// is an answer, not an error: the last error stays kImageKitOk.
std::uint32_t ImageKitGuessSourceType(ImageKitSource* source) {
  if (!source) {
    Fail(kImageKitBadParam);
    return kKitTypeUnknown;
  }
  t_lastError = kImageKitOk;
  unsigned char const* p = source->data;
  std::size_t const n = source->size;
  // The length is passed in because the TIFF signatures contain a NUL, and it is checked before
  // any byte is read.
  auto starts = [&](char const* magic, std::size_t length) {
    return n >= length && std::memcmp(p, magic, length) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n", 8)) {
    return kKitTypePng;
  }
  if (starts("\xFF\xD8\xFF", 3)) {
    return kKitTypeJpeg;
  }
  if (starts("BM", 2) && n >= 18) {
    return kKitTypeBmp;
  }
  if (starts("II*\0", 4) || starts("MM\0*", 4)) {
    return kKitTypeTiff;
  }
  if (starts("8BPS", 4)) {
    return kKitTypePsd;
  }
  if (starts("\xD7\xCD\xC6\x9A", 4)) {
    return kKitTypeWmf;
  }
  if (n >= 44 && Get32(p) == 1 && Get32(p + 40) == 0x464D4520) {
    return kKitTypeEmf;
  }
  if (n >= 18 && (Get16(p) == 1 || Get16(p) == 2) && Get16(p + 2) == 9 &&
      (Get16(p + 4) == 0x300 || Get16(p + 4) == 0x100)) {
    return kKitTypeWmf;
  }
  if (n >= 128 && p[0] == 0x0A && p[1] <= 5 && p[2] <= 1 &&
      (p[3] == 1 || p[3] == 2 || p[3] == 4 || p[3] == 8)) {
    return kKitTypePcx;
  }
  // Goes before TGA because its exact size test is the stricter one. A TGA starting 0, 0, 2, 0
  // reads here as width 2 and height 0, is refused, and goes on to the TGA test.
  if (LooksLikeWbmp(p, n)) {
    return kKitTypeWbmp;
  }
  if (LooksLikeTga(p, n)) {
    return kKitTypeTga;
  }
  return kKitTypeUnknown;
}

ImageKitSink* ImageKitOpenFileSink(char const* path) {
  if (!path || !*path) {
    Fail(kImageKitBadParam);
    return nullptr;
  }
  std::string const target = path;
  std::size_t const slash = target.find_last_of("\\/");
  // The slash is kept, so that a target in a drive's root gives "C:\" and not "C:", which would
  // mean that drive's current folder.
  std::string const folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  char name[MAX_PATH];
  // The temporary file lies in the target's folder so that replacing the
  // target is a rename on one volume.
  if (!GetTempFileNameA(folder.c_str(), "pic", 0, name)) {
    Fail(kImageKitOpenFailed);
    return nullptr;
  }
  HANDLE const file =
      CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileA(name);
    Fail(kImageKitOpenFailed);
    return nullptr;
  }
  auto* sink = new (std::nothrow) ImageKitSink{true, target, name, file, nullptr, 0, false};
  if (!sink) {
    CloseHandle(file);
    DeleteFileA(name);
    Fail(kImageKitNoMemory);
    return nullptr;
  }
  t_lastError = kImageKitOk;
  return sink;
}

ImageKitSink* ImageKitOpenMemorySink(unsigned char* buffer, std::size_t size) {
  if (!buffer && size != 0) {
    Fail(kImageKitBadParam);
    return nullptr;
  }
  auto* sink = new (std::nothrow) ImageKitSink{false, {}, {}, nullptr, buffer, size, false};
  if (!sink) {
    Fail(kImageKitNoMemory);
    return nullptr;
  }
  t_lastError = kImageKitOk;
  return sink;
}

bool ImageKitCloseSink(ImageKitSink* sink) {
  if (!sink) {
    return false;
  }
  bool ok = true;
  if (sink->toFile) {
    // The file was opened without sharing, so the handle has to be closed before the rename or the
    // delete can work.
    CloseHandle(sink->file);
    if (sink->complete) {
      ok = MoveFileExA(sink->temporary.c_str(), sink->target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
      if (!ok) {
        Fail(kImageKitWriteFailed);
      }
    }
    // The target keeps its old contents when writing did not complete or the rename failed. An
    // incomplete file alone does not make the result false: the writer has already reported it by
    // returning 0.
    if (!sink->complete || !ok) {
      DeleteFileA(sink->temporary.c_str());
    }
  }
  delete sink;
  return ok;
}

void ImageKitSetWriteFaultAfter(long long bytes) {
  g_writeFaultAfter = bytes;
}

bool ImageKitIsInitialised() {
  return g_lockReady;
}

void ImageKitEnd() {
  // The exchange lets just one of several callers delete the section. No KitLock may be alive or
  // waited for at this point.
  if (g_lockReady.exchange(false)) {
    DeleteCriticalSection(&g_lock);
    // A later use makes the lock again.
    InitOnceInitialize(&g_lockOnce);
  }
}
