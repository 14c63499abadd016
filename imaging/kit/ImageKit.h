// The imaging kit: sources and sinks, the codecs of every format the image
// class reads and writes, and the pixel conversions it uses. Pixels are 24-bit
// RGB rows, top to bottom, without padding; decoded buffers are fixed
// GlobalAlloc blocks that the caller owns. Every operation leaves its outcome
// in the calling thread's last error (ImageKitGetLastError): 0 or a code of
// the error table that ImageKitErrorText names.
#ifndef IMAGING_KIT_IMAGEKIT_H
#define IMAGING_KIT_IMAGEKIT_H

#include "imaging/PictrelApi.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

enum EImageKitError : std::uint32_t {
  kImageKitOk = 0,
  kImageKitNoMemory = 1,
  kImageKitOpenFailed = 2,
  kImageKitReadFailed = 3,
  kImageKitWriteFailed = 4,
  kImageKitBadParam = 5,
  kImageKitBadBmp = 6,
  kImageKitRleVariation = 7,
  kImageKitBadJpeg = 9,
  kImageKitDeviceContext = 10,
  kImageKitBadPng = 15,
  kImageKitPngInternal = 16,
  kImageKitUnexpected = 17,
  kImageKitTiffInternal = 19,
  kImageKitBadTiff = 20,
  kImageKitBadPcx = 22,
  kImageKitBadMetafile = 27,
  kImageKitBadDepth = 28,
  kImageKitOutputTooSmall = 30,
  kImageKitBadTga = 32,
  kImageKitCreateDib = 35,
};

// Kit type ids, as ImageKitGuessSourceType answers them.
enum EImageKitType : std::uint32_t {
  kKitTypeUnknown = 0,
  kKitTypeBmp = 1,
  kKitTypeJpeg = 3,
  kKitTypePng = 4,
  kKitTypePcx = 5,
  kKitTypeTiff = 6,
  kKitTypeWmf = 7,
  kKitTypeEmf = 8,
  kKitTypePsd = 10,
  kKitTypeWbmp = 13,
  kKitTypeTga = 14,
};

PICTREL_API std::uint32_t ImageKitGetLastError();
PICTREL_API void ImageKitSetLastError(std::uint32_t code);

// Sources hold the whole file or point at the caller's bytes, which must
// outlive the source; every reader stays inside them.
struct ImageKitSource;
PICTREL_API ImageKitSource* ImageKitOpenFileSource(char const* path);
PICTREL_API ImageKitSource* ImageKitOpenMemorySource(unsigned char const* data, std::size_t size);
PICTREL_API void ImageKitRewindSource(ImageKitSource* source);
PICTREL_API void ImageKitCloseSource(ImageKitSource* source);
PICTREL_API std::uint32_t ImageKitGuessSourceType(ImageKitSource* source);

// A file sink writes a temporary file beside the target and puts it in the
// target's place only when a writer has completed and the sink is closed; a
// sink closed after a failed or missing write removes its temporary file and
// leaves the target as it was. A memory sink writes into the caller's buffer
// and fails (error 30) when the result does not fit.
struct ImageKitSink;
PICTREL_API ImageKitSink* ImageKitOpenFileSink(char const* path);
PICTREL_API ImageKitSink* ImageKitOpenMemorySink(unsigned char* buffer, std::size_t size);
// False when a completed file could not be put in the target's place.
PICTREL_API bool ImageKitCloseSink(ImageKitSink* sink);
// Test seam: file sinks fail their writes once this many bytes went out in
// the calling process; a negative count turns the fault off.
PICTREL_API void ImageKitSetWriteFaultAfter(long long bytes);

// Test seam: the largest block that the readers of this thread asked for
// (pixels, codec buffers, metafile copies) since the last call, which
// starts the count again.
PICTREL_API std::uint64_t ImageKitLargestRequest();

// Readers: the pixels as an RGB block, or null with the last error set.
PICTREL_API HGLOBAL ImageKitReadBmp(ImageKitSource* source, std::uint32_t* width,
                                    std::uint32_t* height);
PICTREL_API HGLOBAL ImageKitReadPcx(ImageKitSource* source, std::uint32_t* width,
                                    std::uint32_t* height);
PICTREL_API HGLOBAL ImageKitReadTga(ImageKitSource* source, std::uint32_t* width,
                                    std::uint32_t* height);
PICTREL_API HGLOBAL ImageKitReadPsd(ImageKitSource* source, std::uint32_t* width,
                                    std::uint32_t* height);
PICTREL_API HGLOBAL ImageKitReadJpeg(ImageKitSource* source, std::uint32_t* width,
                                     std::uint32_t* height);
PICTREL_API HGLOBAL ImageKitReadPng(ImageKitSource* source, std::uint32_t* width,
                                    std::uint32_t* height);
PICTREL_API HGLOBAL ImageKitReadTiff(ImageKitSource* source, std::uint32_t* width,
                                     std::uint32_t* height);

// Header values. Densities are as the file gives them, with the file's own
// unit code (JPEG: 0 none, 1 per inch, 2 per centimetre; PNG: 0 none,
// 1 per metre; TIFF: 1 none, 2 inch, 3 centimetre, 0 when absent).
struct ImageKitHeader {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t densityX;
  std::uint32_t densityY;
  std::uint32_t unit;
};
PICTREL_API bool ImageKitGetJpegInfo(ImageKitSource* source, ImageKitHeader* header);
PICTREL_API bool ImageKitGetPngInfo(ImageKitSource* source, ImageKitHeader* header);
PICTREL_API bool ImageKitGetTiffInfo(ImageKitSource* source, ImageKitHeader* header);

// What the last JPEG or PNG read of this thread collected. Each getter hands
// the block over (GlobalFree frees it) and returns null for an index already
// taken; what is not taken is freed by the thread's next read.
PICTREL_API int ImageKitGetJpegTextCount();
PICTREL_API char* ImageKitGetJpegText(int index);
PICTREL_API int ImageKitGetJpegMarkerCount();
PICTREL_API unsigned char* ImageKitGetJpegMarker(int index, int* marker, std::uint32_t* length);
PICTREL_API int ImageKitGetPngTextCount();
PICTREL_API bool ImageKitGetPngText(int index, char** key, char** text);

// Writers: the number of bytes written, 0 when the write failed. 8-bit
// pixels are palette indexes (grey levels for an 8-bit JPEG).
PICTREL_API std::uint32_t ImageKitWriteJpeg(ImageKitSink* sink, unsigned char const* pixels,
                                            std::uint32_t width, std::uint32_t height, int quality,
                                            int option, int bits);
PICTREL_API std::uint32_t ImageKitWritePng(ImageKitSink* sink, unsigned char const* pixels,
                                           std::uint32_t width, std::uint32_t height,
                                           std::uint32_t rowLength, int bitDepth,
                                           std::uint32_t colours, RGBQUAD const* palette,
                                           int colourType, int interlace);
PICTREL_API std::uint32_t ImageKitWriteBmp(ImageKitSink* sink, unsigned char const* pixels,
                                           std::uint32_t width, std::uint32_t height, int bits,
                                           std::uint32_t colours, RGBQUAD const* palette);
PICTREL_API std::uint32_t ImageKitWritePcx(ImageKitSink* sink, unsigned char const* pixels,
                                           std::uint32_t width, std::uint32_t height, int bits,
                                           RGBQUAD const* palette);
PICTREL_API std::uint32_t ImageKitWriteTiff(ImageKitSink* sink, unsigned char const* pixels,
                                            std::uint32_t width, std::uint32_t height, int bits,
                                            RGBQUAD const* palette, int compression);
PICTREL_API std::uint32_t ImageKitWriteTga(ImageKitSink* sink, unsigned char const* pixels,
                                           std::uint32_t width, std::uint32_t height, int bits,
                                           RGBQUAD const* palette);
PICTREL_API std::uint32_t ImageKitWritePsd(ImageKitSink* sink, unsigned char const* pixels,
                                           std::uint32_t width, std::uint32_t height, int bits,
                                           RGBQUAD const* palette);
PICTREL_API std::uint32_t ImageKitWriteWmf(ImageKitSink* sink, unsigned char const* rgb,
                                           std::uint32_t width, std::uint32_t height, int option);
PICTREL_API std::uint32_t ImageKitWriteEmf(ImageKitSink* sink, unsigned char const* rgb,
                                           std::uint32_t width, std::uint32_t height);

// Metafiles are played at their own size (scaled by the percentages) into a
// 24-bit DIB section filled with the background colour first.
PICTREL_API HGLOBAL ImageKitRenderMetafileFile(char const* path, std::uint32_t* width,
                                               std::uint32_t* height, COLORREF background,
                                               int scaleX, int scaleY);
PICTREL_API HGLOBAL ImageKitRenderMetafileMemory(unsigned char const* data, std::size_t size,
                                                 std::uint32_t* width, std::uint32_t* height,
                                                 COLORREF background, int scaleX, int scaleY);

// Conversions.
PICTREL_API bool ImageKitRgbToGrey(unsigned char const* rgb, unsigned char* grey,
                                   std::uint32_t width, std::uint32_t height);
// At most `colours` (≤ 256) colours; the palette gets them, the rest zeros.
PICTREL_API bool ImageKitRgbTo8Bit(unsigned char const* rgb, unsigned char* indexes,
                                   std::uint32_t width, std::uint32_t height, int colours,
                                   RGBQUAD* palette);
PICTREL_API bool ImageKitCalcOptimalPalette(unsigned char const* rgb, std::uint32_t width,
                                            std::uint32_t height, int colours, RGBQUAD* palette);
PICTREL_API HBITMAP ImageKitRgbToDdb(unsigned char const* rgb, std::uint32_t width,
                                     std::uint32_t height, HDC dc, HPALETTE palette);
PICTREL_API HGLOBAL ImageKitRgbToDib(unsigned char const* rgb, std::uint32_t width,
                                     std::uint32_t height);
PICTREL_API HGLOBAL ImageKitReadSourceToDib(ImageKitSource* source);
// The same for a source of the given kit type, as the caller found it (by
// content or by name): a file that is not of it fails with the type's error.
PICTREL_API HGLOBAL ImageKitReadSourceToDibAs(ImageKitSource* source, std::uint32_t type);
PICTREL_API bool ImageKitDrawRgb(HDC dc, unsigned char const* rgb, std::uint32_t width,
                                 std::uint32_t height, int x, int y, HPALETTE palette);
PICTREL_API bool ImageKitDrawRgbCrop(HDC dc, unsigned char const* rgb, std::uint32_t width,
                                     std::uint32_t height, int x, int y, RECT const& crop,
                                     HPALETTE palette);
PICTREL_API bool ImageKitStretchDrawRgb(HDC dc, unsigned char const* rgb, std::uint32_t width,
                                        std::uint32_t height, RECT const& target, HPALETTE palette);
PICTREL_API bool ImageKitResizeRgb(unsigned char const* source, std::uint32_t sourceWidth,
                                   std::uint32_t sourceHeight, unsigned char* target,
                                   std::uint32_t targetWidth, std::uint32_t targetHeight,
                                   int bytesPerPixel);
PICTREL_API bool ImageKitReduceRgb(unsigned char const* source, std::uint32_t sourceWidth,
                                   std::uint32_t sourceHeight, unsigned char* target,
                                   std::uint32_t targetWidth, std::uint32_t targetHeight,
                                   int bytesPerPixel);
PICTREL_API bool ImageKitFlipVertical(unsigned char* pixels, std::uint32_t rowLength,
                                      std::uint32_t height);
PICTREL_API bool ImageKitFlipHorizontal(unsigned char* pixels, std::uint32_t width,
                                        std::uint32_t height, int bytesPerPixel);

// The kit's global state (its lock) is made on first use; ending frees it,
// and a later use makes it again.
PICTREL_API bool ImageKitIsInitialised();
PICTREL_API void ImageKitEnd();

#endif
