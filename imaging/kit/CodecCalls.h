/* The C-level calls into libjpeg, libpng and libtiff. Those libraries report
   errors by longjmp or callbacks: each call here catches them inside its own
   frame and answers a kit error code (0 on success), so that no jump and no
   C++ exception crosses the other's frames. Output blocks come from malloc
   and are freed with free. */
#ifndef IMAGING_KIT_CODECCALLS_H
#define IMAGING_KIT_CODECCALLS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Tells the kit's test seam of a block asked for (ImageKitLargestRequest). */
void CodecNoteRequest(size_t bytes);

typedef struct CodecHeader {
  uint32_t width;
  uint32_t height;
  uint32_t densityX;
  uint32_t densityY;
  uint32_t unit;
} CodecHeader;

/* Called for each comment, marker or text the decoder met; the blocks are
   the decoder's and live only during the call. */
typedef void (*CodecTextFn)(void* context, int marker, const unsigned char* data, size_t length,
                            const char* key);

int CodecJpegHeader(const unsigned char* data, size_t size, CodecHeader* header);
/* rgb holds width × height × 3 bytes of the header's size. */
int CodecJpegDecode(const unsigned char* data, size_t size, unsigned char* rgb, uint32_t width,
                    uint32_t height, CodecTextFn texts, void* context);
int CodecJpegEncode(const unsigned char* pixels, uint32_t width, uint32_t height, int components,
                    int quality, unsigned char** out, size_t* outSize);

int CodecPngHeader(const unsigned char* data, size_t size, CodecHeader* header);
int CodecPngDecode(const unsigned char* data, size_t size, unsigned char* rgb, uint32_t width,
                   uint32_t height, CodecTextFn texts, void* context);
/* colourType 2 takes RGB rows, 3 takes index rows with `colours` entries of
   the palette (r, g, b triplets). */
int CodecPngEncode(const unsigned char* pixels, uint32_t width, uint32_t height, uint32_t rowLength,
                   int colourType, const unsigned char* palette, int colours, int interlace,
                   unsigned char** out, size_t* outSize);

int CodecTiffHeader(const unsigned char* data, size_t size, CodecHeader* header);
int CodecTiffDecode(const unsigned char* data, size_t size, unsigned char* rgb, uint32_t width,
                    uint32_t height);
/* With a palette (256 r, g, b triplets) the pixels are indexes. */
int CodecTiffEncode(const unsigned char* pixels, uint32_t width, uint32_t height,
                    const unsigned char* palette, int compression, unsigned char** out,
                    size_t* outSize);

#ifdef __cplusplus
}
#endif

#endif
