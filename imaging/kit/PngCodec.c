/* libpng calls: its errors jump back to the setjmp of each call. */
#include "imaging/kit/CodecCalls.h"

#include <stdlib.h>
#include <string.h>

#include <png.h>

/* Failure codes returned by the calls below; success is 0. */
enum { kNoMemory = 1, kBadParam = 5, kBadPng = 15, kPngInternal = 16 };

/* Read position over bytes the caller owns. The position never passes size, so size - at cannot
   wrap. */
typedef struct MemoryReader {
  const unsigned char* data;
  size_t size;
  size_t at;
} MemoryReader;

/* Gives libpng exactly the bytes it asks for or fails. png_error does not return, so the copy is
   reached only when enough data is left. */
static void ReadBytes(png_structp png, png_bytep out, size_t count) {
  MemoryReader* reader = (MemoryReader*)png_get_io_ptr(png);
  if (count > reader->size - reader->at) {
    png_error(png, "truncated");
  }
  memcpy(out, reader->data + reader->at, count);
  reader->at += count;
}

/* Growing output buffer, obtained through realloc; size never exceeds capacity. */
typedef struct MemoryWriter {
  unsigned char* data;
  size_t size;
  size_t capacity;
} MemoryWriter;

static void WriteBytes(png_structp png, png_bytep in, size_t count) {
  MemoryWriter* writer = (MemoryWriter*)png_get_io_ptr(png);
  if (count > writer->capacity - writer->size) {
    size_t capacity = writer->capacity ? writer->capacity : 65536;
    unsigned char* grown;
    /* Doubles until the new bytes fit: with 65536 bytes stored and 100000 more to come, capacity
       goes from 65536 to 131072 and then 262144. The test inside stops the doubling before it can
       wrap. */
    while (count > capacity - writer->size) {
      if (capacity > ((size_t)-1) / 2) {
        png_error(png, "too large");
      }
      capacity *= 2;
    }
    grown = (unsigned char*)realloc(writer->data, capacity);
    /* A failed realloc leaves the old block allocated, so writer->data is replaced only after this
       test and still points to it. */
    if (!grown) {
      png_error(png, "out of memory");
    }
    writer->data = grown;
    writer->capacity = capacity;
  }
  memcpy(writer->data + writer->size, in, count);
  writer->size += count;
}

/* Nothing needs flushing in memory, but a function must be given: with NULL libpng would use its
   default flush, which treats the io pointer as a FILE. */
static void Flush(png_structp png) {
  (void)png;
}

/* Every chunk up to IEND must lie inside the data: libpng allocates a
   chunk's length before it reads the chunk, so a length that runs past the
   data would be allocated first and found short only afterwards. */
static int ChunksInside(const unsigned char* data, size_t size) {
  /* Starts after the 8-byte signature, so callers must check that size is at least 8 or size - at
     would wrap. */
  size_t at = 8;
  for (;;) {
    uint32_t length;
    /* A chunk has 12 bytes besides its data: length, type and CRC. */
    if (size - at < 12) {
      return 0;
    }
    length = ((uint32_t)data[at] << 24) | ((uint32_t)data[at + 1] << 16) |
             ((uint32_t)data[at + 2] << 8) | data[at + 3];
    if (length > size - at - 12) {
      return 0;
    }
    if (memcmp(data + at + 4, "IEND", 4) == 0) {
      return 1;
    }
    /* An IHDR chunk with 13 data bytes moves the position from 8 to 33. The test above keeps it
       within size, so the next subtraction is valid. Bytes after IEND are not looked at. */
    at += 12 + (size_t)length;
  }
}

/* Reports each request of a reader before allocating it. The matching PlainFree must stay paired
   with malloc. */
static png_voidp CountedMalloc(png_structp png, png_alloc_size_t bytes) {
  (void)png;
  CodecNoteRequest(bytes);
  return malloc(bytes);
}

static void PlainFree(png_structp png, png_voidp block) {
  (void)png;
  free(block);
}

/* Must not return, as libpng does not expect to go on after an error. The message is dropped; the
   setjmp branch of the running call picks the code the caller sees. */
static void QuietError(png_structp png, png_const_charp message) {
  (void)message;
  png_longjmp(png, 1);
}

/* Replaces libpng's default handler, which would print the warning to stderr. */
static void QuietWarning(png_structp png, png_const_charp message) {
  (void)png;
  (void)message;
}

static png_structp CreateReader(void) {
  return png_create_read_struct_2(PNG_LIBPNG_VER_STRING, NULL, QuietError, QuietWarning, NULL,
                                  CountedMalloc, PlainFree);
}

/* Reads the chunks ahead of the image data only, so no pixels are decoded. The header is filled
   only after png_read_info has succeeded. */
int CodecPngHeader(const unsigned char* data, size_t size, CodecHeader* header) {
  MemoryReader reader = {data, size, 0};
  png_structp png;
  png_infop info;
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  /* The length test must come first, since both other checks rely on the 8 signature bytes being
     there. */
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0 || !ChunksInside(data, size)) {
    return kBadPng;
  }
  png = CreateReader();
  if (!png) {
    return kNoMemory;
  }
  info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, NULL, NULL);
    return kNoMemory;
  }
  /* Has to be set before the first libpng call that can fail this way. png and info are not
     changed after it, so their values still hold when an error jumps back. */
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, NULL);
    return kBadPng;
  }
  png_set_read_fn(png, &reader, ReadBytes);
  png_read_info(png, info);
  header->width = png_get_image_width(png, info);
  header->height = png_get_image_height(png, info);
  /* These zeros remain when the file has no pHYs chunk. */
  header->densityX = header->densityY = header->unit = 0;
  if (png_get_pHYs(png, info, &x, &y, &unit)) {
    header->densityX = x;
    header->densityY = y;
    header->unit = (uint32_t)unit;
  }
  png_destroy_read_struct(&png, &info, NULL);
  return 0;
}

/* The strings belong to the info struct, so the callback must copy what it wants to keep beyond
   the decode. Without a callback nothing is done. */
static void ReportTexts(png_structp png, png_infop info, CodecTextFn texts, void* context) {
  png_textp text = NULL;
  int count = 0, i;
  if (!texts || !info) {
    return;
  }
  png_get_text(png, info, &text, &count);
  for (i = 0; i < count; ++i) {
    texts(context, 0, (const unsigned char*)text[i].text, text[i].text_length, text[i].key);
  }
}

/* Decodes into the caller's buffer, which must hold width * height * 3 bytes. Texts are reported
   only once the whole file has been read without error. */
int CodecPngDecode(const unsigned char* data, size_t size, unsigned char* rgb, uint32_t width,
                   uint32_t height, CodecTextFn texts, void* context) {
  MemoryReader reader = {data, size, 0};
  png_structp png;
  png_infop info;
  png_infop end;
  /* Allocated before the jump point and freed on both roads. */
  png_bytep* rows;
  uint32_t y;
  if (size < 8 || !ChunksInside(data, size)) {
    return kBadPng;
  }
  rows = (png_bytep*)malloc((size_t)height * sizeof(png_bytep));
  if (!rows) {
    return kNoMemory;
  }
  png = CreateReader();
  info = png ? png_create_info_struct(png) : NULL;
  end = info ? png_create_info_struct(png) : NULL;
  /* One test covers all three structs, since a failed creation leaves the later ones NULL as well. */
  if (!end) {
    png_destroy_read_struct(&png, &info, NULL);
    free(rows);
    return kNoMemory;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, &end);
    free(rows);
    return kBadPng;
  }
  png_set_read_fn(png, &reader, ReadBytes);
  png_read_info(png, info);
  /* The buffer was sized for the caller's dimensions, so a file with others must stop here.
     png_error leads to the same cleanup as libpng's own failures. */
  if (png_get_image_width(png, info) != width || png_get_image_height(png, info) != height) {
    png_error(png, "size changed");
  }
  /* Together these bring every PNG colour type to 8-bit RGB: palettes and low-depth grey are
     expanded, 16-bit samples cut to 8, alpha dropped and grey tripled. They must be set before
     png_read_update_info, which works out the resulting row size. */
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  /* Guards the row pointers below, which are spaced for exactly three bytes per pixel. */
  if (png_get_rowbytes(png, info) != (size_t)width * 3) {
    png_error(png, "unexpected row");
  }
  for (y = 0; y < height; ++y) {
    rows[y] = rgb + (size_t)y * width * 3;
  }
  png_read_image(png, rows);
  /* Text chunks placed after the image go into end, those before it into info, hence two reports.
     Both must come before the structs are destroyed. */
  png_read_end(png, end);
  ReportTexts(png, info, texts, context);
  ReportTexts(png, end, texts, context);
  png_destroy_read_struct(&png, &info, &end);
  free(rows);
  return 0;
}

/* Encodes 8-bit RGB (type 2) or indexed (type 3) rows that start rowLength bytes apart. On success
   the caller owns *out and must release it with free; on failure out and outSize are not written. */
int CodecPngEncode(const unsigned char* pixels, uint32_t width, uint32_t height, uint32_t rowLength,
                   int colourType, const unsigned char* palette, int colours, int interlace,
                   unsigned char** out, size_t* outSize) {
  MemoryWriter writer = {NULL, 0, 0};
  png_structp png;
  png_infop info;
  uint32_t y;
  int pass, passes;
  if (!pixels || width == 0 || height == 0 || (colourType != 2 && colourType != 3) ||
      (colourType == 3 && (!palette || colours < 1 || colours > 256))) {
    return kBadParam;
  }
  png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, QuietError, QuietWarning);
  info = png ? png_create_info_struct(png) : NULL;
  if (!info) {
    png_destroy_write_struct(&png, NULL);
    return kNoMemory;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    free(writer.data);
    return kPngInternal;
  }
  png_set_write_fn(png, &writer, WriteBytes, Flush);
  png_set_IHDR(png, info, width, height, 8,
               colourType == 2 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
               interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colourType == 3) {
    png_color entries[256];
    int i;
    for (i = 0; i < colours; ++i) {
      entries[i].red = palette[3 * i];
      entries[i].green = palette[3 * i + 1];
      entries[i].blue = palette[3 * i + 2];
    }
    /* libpng copies the entries, so the local array may end with this block. */
    png_set_PLTE(png, info, entries, colours);
  }
  png_write_info(png, info);
  /* Gives 7 passes for Adam7 and 1 otherwise. Every pass is fed all full rows, and libpng picks
     the pixels that belong to it. */
  passes = png_set_interlace_handling(png);
  for (pass = 0; pass < passes; ++pass) {
    for (y = 0; y < height; ++y) {
      png_write_row(png, pixels + (size_t)y * rowLength);
    }
  }
  png_write_end(png, info);
  /* The output buffer is not libpng's, so it outlives the structs and can be handed over. */
  png_destroy_write_struct(&png, &info);
  *out = writer.data;
  *outSize = writer.size;
  return 0;
}
