/* libtiff calls over memory: reads stay inside the caller's bytes, writes go
   into a growing block. libtiff reports through handlers, which are silenced
   once for the process; each call answers through its result. */
#include "imaging/kit/CodecCalls.h"

#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include <tiffio.h>

enum { kNoMemory = 1, kBadParam = 5, kTiffInternal = 19, kBadTiff = 20, kBadDepth = 28 };

/* The handle libtiff passes back to each callback. A capacity of 0 marks a reader, so a writer
   must start with a nonzero one. While writing, at may lie beyond size after a seek; size is the
   furthest byte written. */
typedef struct MemoryFile {
  unsigned char* data; /* const for reading */
  size_t size;
  size_t capacity; /* 0 for reading */
  size_t at;
  int failed;
} MemoryFile;

/* A read that crosses the end is cut short and one at the end gives 0: with size 100 and at 90, a
   request for 20 returns 10. */
static tmsize_t ReadProc(thandle_t handle, void* out, tmsize_t count) {
  MemoryFile* f = (MemoryFile*)handle;
  size_t n = (size_t)count;
  if (count < 0) {
    return -1;
  }
  if (f->at >= f->size) {
    return 0;
  }
  if (n > f->size - f->at) {
    n = f->size - f->at;
  }
  memcpy(out, f->data + f->at, n);
  f->at += n;
  return (tmsize_t)n;
}

static tmsize_t WriteProc(thandle_t handle, void* in, tmsize_t count) {
  MemoryFile* f = (MemoryFile*)handle;
  size_t n = (size_t)count;
  if (count < 0 || f->capacity == 0 || f->failed) {
    return -1;
  }
  /* Keeping the end of a write within a quarter of the address range means neither at + n nor the
     doubling below can overflow. SeekProc holds at to the same limit. A failure is remembered in
     failed, so later writes are refused and the encoder can see it after closing. */
  if (n > ((size_t)-1) / 4 - f->at) {
    f->failed = 1;
    return -1;
  }
  if (f->at + n > f->capacity) {
    size_t capacity = f->capacity;
    unsigned char* grown;
    /* Doubles until the write fits: from 65536, an end at 200000 gives 131072, then 262144. */
    while (f->at + n > capacity) {
      capacity *= 2;
    }
    /* The result is held apart from f->data, because a failed realloc leaves the old block alive
       and the encoder still has to free it. */
    grown = (unsigned char*)realloc(f->data, capacity);
    if (!grown) {
      f->failed = 1;
      return -1;
    }
    f->data = grown;
    f->capacity = capacity;
  }
  /* A seek beyond the end leaves a gap; it is zeroed so that no uninitialised heap bytes reach the
     output. */
  if (f->at > f->size) {
    memset(f->data + f->size, 0, f->at - f->size);
  }
  memcpy(f->data + f->at, in, n);
  f->at += n;
  if (f->at > f->size) {
    f->size = f->at;
  }
  return (tmsize_t)n;
}

static toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  MemoryFile* f = (MemoryFile*)handle;
  /* toff_t is unsigned, so a backward step arrives as a huge number and the sum wraps to the right
     place: base 100 with -20 gives 80. The test below refuses steps that would pass below zero. A
     reader may stand exactly at the end. */
  uint64_t base = whence == SEEK_CUR ? f->at : whence == SEEK_END ? f->size : 0;
  uint64_t target = base + offset;
  /* Reading may not seek outside the data; writing may pass its end. */
  if ((whence != SEEK_SET && (int64_t)offset < 0 && (uint64_t)(-(int64_t)offset) > base) ||
      (f->capacity == 0 && target > f->size) || target > (((size_t)-1) / 4)) {
    return (toff_t)-1;
  }
  f->at = (size_t)target;
  return target;
}

/* The bytes belong to the caller of the codec and outlive the TIFF handle; the encoder hands its
   block on after closing. */
static int CloseProc(thandle_t handle) {
  (void)handle;
  return 0;
}

static toff_t SizeProc(thandle_t handle) {
  return ((MemoryFile*)handle)->size;
}

/* A reader's bytes are already in memory: libtiff takes them as a mapped
   file, whose offsets it checks against the size. Read through ReadProc
   instead, libtiff 4.5.0 refuses every uncompressed tiled file (its tile
   buffer is rounded up, then compared with the tile's size). */
static int MapProc(thandle_t handle, void** base, toff_t* size) {
  MemoryFile* f = (MemoryFile*)handle;
  /* A writer's block can move when WriteProc grows it, which would leave a mapping pointing at
     freed memory. */
  if (f->capacity != 0) {
    return 0;
  }
  *base = f->data;
  *size = f->size;
  return 1;
}

static void UnmapProc(thandle_t handle, void* base, toff_t size) {
  (void)handle;
  (void)base;
  (void)size;
}

static INIT_ONCE s_quiet = INIT_ONCE_STATIC_INIT;

/* The handlers are global to libtiff, so this silences other users of the same library in the
   process as well. */
static BOOL CALLBACK Silence(PINIT_ONCE once, PVOID parameter, PVOID* context) {
  (void)once;
  (void)parameter;
  (void)context;
  TIFFSetErrorHandler(NULL);
  TIFFSetWarningHandler(NULL);
  return TRUE;
}

/* Only the address of file is kept by libtiff, so the structure must stay in place until
   TIFFClose. */
static TIFF* OpenMemory(MemoryFile* file, const char* mode) {
  InitOnceExecuteOnce(&s_quiet, Silence, NULL, NULL);
  return TIFFClientOpen("memory", mode, (thandle_t)file, ReadProc, WriteProc, SeekProc, CloseProc,
                        SizeProc, MapProc, UnmapProc);
}

/* Fills header just when both dimensions are present. Density and unit stay 0 unless both
   resolutions are usable; fractions are dropped, so 72.5 becomes 72. */
int CodecTiffHeader(const unsigned char* data, size_t size, CodecHeader* header) {
  MemoryFile file = {(unsigned char*)data, size, 0, 0, 0};
  TIFF* tiff = OpenMemory(&file, "r");
  uint32_t width = 0, height = 0;
  float x = 0, y = 0;
  uint16_t unit = 0;
  if (!tiff) {
    return kBadTiff;
  }
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)) {
    TIFFClose(tiff);
    return kBadTiff;
  }
  header->width = width;
  header->height = height;
  header->densityX = header->densityY = header->unit = 0;
  /* The comparisons also turn away NaN, and the upper limit keeps the conversion to an integer in
     range. */
  if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) &&
      x > 0 && y > 0 && x < 1e6f && y < 1e6f) {
    header->densityX = (uint32_t)x;
    header->densityY = (uint32_t)y;
    header->unit = RESUNIT_INCH;
    if (TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit)) {
      header->unit = unit;
    }
  }
  TIFFClose(tiff);
  return 0;
}

int CodecTiffDecode(const unsigned char* data, size_t size, unsigned char* rgb, uint32_t width,
                    uint32_t height) {
  MemoryFile file = {(unsigned char*)data, size, 0, 0, 0};
  TIFF* tiff = OpenMemory(&file, "r");
  uint32_t w = 0, h = 0;
  uint16_t bits = 1, format = SAMPLEFORMAT_UINT;
  uint32_t* raster;
  size_t i, count;
  char message[1024];
  if (!tiff) {
    return kBadTiff;
  }
  /* The caller sized rgb as width * height * 3 bytes, so a file of other dimensions must be
     refused before pixels are written. */
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h) ||
      w != width || h != height) {
    TIFFClose(tiff);
    return kBadTiff;
  }
  /* Floating-point and complex samples, and samples wider than 16 bits, are
     sound files of a depth the reader does not take. */
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
  if ((format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_INT && format != SAMPLEFORMAT_VOID) ||
      bits > 16) {
    TIFFClose(tiff);
    return kBadDepth;
  }
  if (!TIFFRGBAImageOK(tiff, message)) {
    TIFFClose(tiff);
    return kBadTiff;
  }
  count = (size_t)width * height;
  CodecNoteRequest(count * sizeof(uint32_t));
  raster = (uint32_t*)malloc(count * sizeof(uint32_t));
  if (!raster) {
    TIFFClose(tiff);
    return kNoMemory;
  }
  /* libtiff converts the image to 32-bit pixels with the top row first, whatever order the file
     uses; the final 1 makes it stop at the first error instead of returning a partly filled
     raster. */
  if (!TIFFReadRGBAImageOriented(tiff, width, height, raster, ORIENTATION_TOPLEFT, 1)) {
    free(raster);
    TIFFClose(tiff);
    return kBadTiff;
  }
  for (i = 0; i < count; ++i) {
    rgb[3 * i] = (unsigned char)TIFFGetR(raster[i]);
    rgb[3 * i + 1] = (unsigned char)TIFFGetG(raster[i]);
    rgb[3 * i + 2] = (unsigned char)TIFFGetB(raster[i]);
  }
  free(raster);
  TIFFClose(tiff);
  return 0;
}

/* Takes 8-bit indexes with a palette of 256 packed red, green, blue entries, or 24-bit pixels when
   palette is null. On success the malloc'd block passes to the caller; on failure it is freed here
   and out is left untouched. */
int CodecTiffEncode(const unsigned char* pixels, uint32_t width, uint32_t height,
                    const unsigned char* palette, int compression, unsigned char** out,
                    size_t* outSize) {
  MemoryFile file = {NULL, 0, 65536, 0, 0};
  TIFF* tiff;
  uint32_t y;
  int ok = 1;
  size_t const rowBytes = (size_t)width * (palette ? 1 : 3);
  if (!pixels || width == 0 || height == 0) {
    return kBadParam;
  }
  file.data = (unsigned char*)malloc(file.capacity);
  if (!file.data) {
    return kNoMemory;
  }
  tiff = OpenMemory(&file, "w");
  if (!tiff) {
    free(file.data);
    return kTiffInternal;
  }
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, palette ? 1 : 3);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  /* The default strip size depends on the row size and the compression, so those tags have to be
     set first. */
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  if (palette) {
    uint16_t map[3][256];
    int i, c;
    for (i = 0; i < 256; ++i) {
      for (c = 0; c < 3; ++c) {
        /* TIFF colour maps hold 16 bits a value; multiplying by 257 spreads the range fully: 255
           becomes 65535 and 128 becomes 32896. */
        map[c][i] = (uint16_t)(palette[3 * i + c] * 257);
      }
    }
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    TIFFSetField(tiff, TIFFTAG_COLORMAP, map[0], map[1], map[2]);
  } else {
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  }
  for (y = 0; y < height && ok; ++y) {
    ok = TIFFWriteScanline(tiff, (void*)(pixels + y * rowBytes), y, 0) == 1;
  }
  TIFFClose(tiff);
  /* Closing writes the last strip and the directory and returns no result, so file.failed has to
     be looked at after TIFFClose, not before. */
  if (!ok || file.failed) {
    free(file.data);
    return kTiffInternal;
  }
  *out = file.data;
  *outSize = file.size;
  return 0;
}
