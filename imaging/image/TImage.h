// A 24-bit colour image in system global memory: loads and saves the formats
// of EFormat through the imaging kit, scales, flips, quantizes a palette and
// draws into device contexts. Operations answer 0 or an error code of the
// kit's table (ErrorString names them); saves answer the bytes written.
#ifndef IMAGING_IMAGE_TIMAGE_H
#define IMAGING_IMAGE_TIMAGE_H

#include "imaging/PictrelApi.h"

#include <windows.h>

#include <cstdint>

struct ImageKitSink;
struct ImageKitSource;

class PICTREL_API TImage {
public:
  enum EFormat : int {
    FormatUnknown = 0,
    FormatJpeg = 1,
    FormatJpegGrey = 2,
    FormatPng = 3,
    FormatPng8 = 4,
    FormatPngGrey = 5,
    FormatBmp = 6,
    FormatBmp8 = 7,
    FormatBmpGrey = 8,
    FormatPcx = 9,
    FormatPcx8 = 10,
    FormatPcxGrey = 11,
    FormatTiff = 12,
    FormatTiff8 = 13,
    FormatTiffGrey = 14,
    FormatTga = 16,
    FormatTga8 = 17,
    FormatTgaGrey = 18,
    FormatWmf = 19,
    FormatPsd = 20,
    FormatPsd8 = 21,
    FormatPsdGrey = 22,
    FormatEmf = 23,
    FormatWbmp = 24,
  };

  TImage();
  TImage(TImage const& other);
  TImage& operator=(TImage const& other);
  virtual ~TImage();

  int Clear();
  int AllocateBlank(SIZE const& size);
  int Copy(TImage& source);
  int CopyToCBitmap(HBITMAP& out, HPALETTE palette);
  unsigned char* GetImagePointer();
  int ReleaseImagePointer();

  // True only when the file gave pixels.
  bool LoadFromFile(char const* path);
  int LoadFromFile(char const* path, EFormat format);
  bool LoadFromMemory(unsigned char const* data, unsigned length);
  int LoadFromMemory(unsigned char const* data, unsigned length, EFormat format);

  // A file is written beside the target and replaces it only when complete.
  int SaveToFile(char const* path, EFormat format);
  int SaveToMemory(unsigned char* buffer, unsigned size, EFormat format);

  int Draw(HDC dc, POINT const& at, HPALETTE palette);
  int DrawCrop(HDC dc, POINT const& at, RECT const& crop, HPALETTE palette);
  int StretchDraw(HDC dc, RECT const& target);

  int Resize(SIZE const& size);
  int Reduce(SIZE const& size);
  int CopyResized(SIZE const& size, TImage& source);
  int CopyReduced(SIZE const& size, TImage& source);
  int VerticalFlip();
  int HorizontalFlip();

  static EFormat GuessFileTypeFile(char const* path);
  static EFormat GuessFileTypeMemory(unsigned char const* data, unsigned length);
  static EFormat GuessFileTypeFromExtension(char const* path);

  int GetPalette(RGBQUAD palette[256]);
  static char const* ErrorString(unsigned code);

  SIZE GetSize() const { return m_size; }
  SIZE GetDPI() const { return m_dpi; }
  HPALETTE GetImagePalette() const { return m_palette; }
  bool IsValid() const { return m_pixels != nullptr; }

protected:
  int LoadFile(ImageKitSource* source, EFormat format);
  int SaveImage(ImageKitSink* sink, EFormat format);
  int Save8Bit(ImageKitSink* sink, EFormat format);
  void MakeImagePalette();
  void CalcDPI(EFormat format, unsigned x, unsigned y, unsigned unit);

private:
  int LoadMetafile(char const* path);
  void Adopt(HGLOBAL pixels, unsigned width, unsigned height);
  unsigned char* Pixels() const { return static_cast<unsigned char*>(m_pixels); }
  // Resizing and reducing differ only in the kit's arithmetic.
  using TScaler = bool (*)(unsigned char const*, std::uint32_t, std::uint32_t, unsigned char*,
                           std::uint32_t, std::uint32_t, int);
  int CopyScaled(SIZE const& size, TImage& source, TScaler scale);

  SIZE m_size;
  SIZE m_dpi;
  HGLOBAL m_pixels;
  int m_lockCount;
  HPALETTE m_palette;
};

// The file as a packed DIB in a global block that the caller owns, or null.
PICTREL_API HGLOBAL ReadFileToDib(char const* path);
// Frees the imaging kit's global state; a second call does nothing.
PICTREL_API void EndImageLib();

#endif
