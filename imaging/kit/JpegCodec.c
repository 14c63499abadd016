/* libjpeg calls: its errors end in error_exit, which jumps back here. */
#include "imaging/kit/CodecCalls.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

#include <jerror.h>

enum { kBadParam = 5, kBadJpeg = 9, kBadDepth = 28 };

typedef struct JumpingError {
  struct jpeg_error_mgr manager;
  jmp_buf jump;
  int cutShort; /* the data ended before the image */
} JumpingError;

static void JumpOut(j_common_ptr info) {
  longjmp(((JumpingError*)info->err)->jump, 1);
}

/* Warnings of damaged data are not shown: the decoder carries on. */
static void Quiet(j_common_ptr info) {
  (void)info;
}

/* Damaged data is decoded as well as it goes, but a file that ends before
   its image does is refused rather than shown half grey. */
static void QuietLevel(j_common_ptr info, int level) {
  JumpingError* error = (JumpingError*)info->err;
  if (level < 0 && error->manager.msg_code == JWRN_JPEG_EOF) {
    error->cutShort = 1;
  }
}

static void SetErrors(JumpingError* error, struct jpeg_decompress_struct* in) {
  in->err = jpeg_std_error(&error->manager);
  error->cutShort = 0;
  error->manager.error_exit = JumpOut;
  error->manager.output_message = Quiet;
  error->manager.emit_message = QuietLevel;
}

int CodecJpegHeader(const unsigned char* data, size_t size, CodecHeader* header) {
  struct jpeg_decompress_struct in;
  JumpingError error;
  if (size == 0 || size > 0x7FFFFFFF) {
    return kBadJpeg;
  }
  SetErrors(&error, &in);
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&in);
    return kBadJpeg;
  }
  jpeg_create_decompress(&in);
  jpeg_mem_src(&in, data, (unsigned long)size);
  jpeg_read_header(&in, TRUE);
  header->width = in.image_width;
  header->height = in.image_height;
  header->densityX = in.X_density;
  header->densityY = in.Y_density;
  header->unit = in.density_unit;
  jpeg_destroy_decompress(&in);
  return 0;
}

int CodecJpegDecode(const unsigned char* data, size_t size, unsigned char* rgb, uint32_t width,
                    uint32_t height, CodecTextFn texts, void* context) {
  struct jpeg_decompress_struct in;
  JumpingError error;
  jpeg_saved_marker_ptr marker;
  int m;
  if (size == 0 || size > 0x7FFFFFFF) {
    return kBadJpeg;
  }
  SetErrors(&error, &in);
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&in);
    return kBadJpeg;
  }
  jpeg_create_decompress(&in);
  jpeg_mem_src(&in, data, (unsigned long)size);
  jpeg_save_markers(&in, JPEG_COM, 0xFFFF);
  for (m = 0; m < 16; ++m) {
    jpeg_save_markers(&in, JPEG_APP0 + m, 0xFFFF);
  }
  jpeg_read_header(&in, TRUE);
  if (in.image_width != width || in.image_height != height) {
    jpeg_destroy_decompress(&in);
    return kBadJpeg;
  }
  /* A sound file of four channels (CMYK, YCCK) is one the reader does not
     take, not a damaged one. */
  if (in.jpeg_color_space != JCS_GRAYSCALE && in.jpeg_color_space != JCS_YCbCr &&
      in.jpeg_color_space != JCS_RGB) {
    jpeg_destroy_decompress(&in);
    return kBadDepth;
  }
  in.out_color_space = JCS_RGB;
  jpeg_start_decompress(&in);
  if (in.output_width != width || in.output_height != height || in.output_components != 3) {
    jpeg_destroy_decompress(&in);
    return kBadJpeg;
  }
  while (in.output_scanline < in.output_height) {
    JSAMPROW row = rgb + (size_t)in.output_scanline * width * 3;
    jpeg_read_scanlines(&in, &row, 1);
  }
  jpeg_finish_decompress(&in);
  if (error.cutShort) {
    jpeg_destroy_decompress(&in);
    return kBadJpeg;
  }
  for (marker = in.marker_list; marker && texts; marker = marker->next) {
    texts(context, marker->marker, marker->data, marker->data_length, NULL);
  }
  jpeg_destroy_decompress(&in);
  return 0;
}

int CodecJpegEncode(const unsigned char* pixels, uint32_t width, uint32_t height, int components,
                    int quality, unsigned char** out, size_t* outSize) {
  struct jpeg_compress_struct c;
  JumpingError error;
  /* libjpeg keeps the destination block's address current in `block` (its
     address is taken, so a jump back finds it in memory) and never frees it. */
  unsigned char* block = NULL;
  unsigned long blockSize = 0;
  uint32_t y;
  if (!pixels || width == 0 || height == 0 || width > 65500 || height > 65500 ||
      (components != 1 && components != 3)) {
    return kBadParam;
  }
  c.err = jpeg_std_error(&error.manager);
  error.cutShort = 0;
  error.manager.error_exit = JumpOut;
  error.manager.output_message = Quiet;
  error.manager.emit_message = QuietLevel;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&c);
    free(block);
    return kBadJpeg;
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &block, &blockSize);
  c.image_width = width;
  c.image_height = height;
  c.input_components = components;
  c.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  for (y = 0; y < height; ++y) {
    JSAMPROW row = (JSAMPROW)(pixels + (size_t)y * width * components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  *out = block;
  *outSize = blockSize;
  return 0;
}
