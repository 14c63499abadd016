/*
 * Holds a picture as packed 24-bit RGB in one global memory block and moves it between files,
 * memory, other images and device contexts through the imaging kit. A load settles the format,
 * clears the old picture, decodes through LoadFile or LoadMetafile and hands the block to Adopt,
 * which also builds a 256-colour palette. A save goes through SaveImage, which passes the grey and
 * 8-bit formats on to Save8Bit. The kit reports failures through a last error, so KitError has to
 * be read before another kit call can replace it.
 */
#include "imaging/image/TImage.h"

#include "imaging/kit/ImageKit.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

struct FormatRow {
  TImage::EFormat format;
  std::uint32_t kitType;
  char const* extension;
};

// Searched from the first row: the first row of a kit type gives its format.
constexpr FormatRow kFormats[] = {
    {TImage::FormatUnknown, kKitTypeUnknown, ""}, {TImage::FormatBmp, kKitTypeBmp, "BMP"},
    {TImage::FormatJpeg, kKitTypeJpeg, "JPG"},    {TImage::FormatJpeg, kKitTypeJpeg, "JPEG"},
    {TImage::FormatPng, kKitTypePng, "PNG"},      {TImage::FormatPcx, kKitTypePcx, "PCX"},
    {TImage::FormatTiff, kKitTypeTiff, "TIF"},    {TImage::FormatTiff, kKitTypeTiff, "TIFF"},
    {TImage::FormatWmf, kKitTypeWmf, "WMF"},      {TImage::FormatEmf, kKitTypeEmf, "EMF"},
    {TImage::FormatPsd, kKitTypePsd, "PSD"},      {TImage::FormatWbmp, kKitTypeWbmp, "WBMP"},
    {TImage::FormatTga, kKitTypeTga, "TGA"},
};

TImage::EFormat FormatOfKitType(std::uint32_t type) {
  for (FormatRow const& row : kFormats) {
    if (row.kitType == type) {
      return row.format;
    }
  }
  return TImage::FormatUnknown;
}

// JPEG and TIFF have two rows for their two extensions, but both carry the same kit type, so the
// first match is enough. The grey and 8-bit save formats have no row and come out as unknown.
std::uint32_t KitTypeOfFormat(TImage::EFormat format) {
  for (FormatRow const& row : kFormats) {
    if (row.format == format) {
      return row.kitType;
    }
  }
  return kKitTypeUnknown;
}

COLORREF const kMetafileBackground = RGB(128, 128, 128);
constexpr int kRenderScale = 100;
constexpr int kJpegQuality = 75;
constexpr std::uint32_t kTrueColours = 16777216;
constexpr int kPngRgb = 2;
constexpr int kPngPalette = 3;
constexpr int kTiffNoCompression = 1;

// Entry i is the grey of level i, so a grey pixel's index and its brightness are the same number:
// index 128 shows as 128, 128, 128.
void GreyPalette(RGBQUAD* palette) {
  for (int i = 0; i < 256; ++i) {
    auto const v = static_cast<BYTE>(i);
    palette[i] = RGBQUAD{v, v, v, 0};
  }
}

// The kit's error after a call, 0 when the call succeeded.
int KitError() {
  return static_cast<int>(ImageKitGetLastError());
}

} // namespace

TImage::TImage()
    : m_size{0, 0}, m_dpi{96, 96}, m_pixels(nullptr), m_lockCount(0), m_palette(nullptr) {}

// Delegates to the default constructor first, because the assignment calls Clear, which would
// otherwise try to free whatever the uninitialised handles held.
TImage::TImage(TImage const& other) : TImage() {
  *this = other;
}

TImage& TImage::operator=(TImage const& other) {
  // Without this check Clear would free the very pixels that are to be copied.
  if (this == &other) {
    return *this;
  }
  Clear();
  m_dpi = other.m_dpi;
  if (other.m_pixels) {
    std::size_t const bytes = std::size_t(other.m_size.cx) * other.m_size.cy * 3;
    m_pixels = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
    if (m_pixels) {
      std::memcpy(m_pixels, other.m_pixels, bytes);
      m_size = other.m_size;
      // The palette is computed anew rather than shared, since each object deletes its own.
      MakeImagePalette();
    }
  }
  return *this;
}

TImage::~TImage() {
  Clear();
}

// Brings the object back to empty, and may be called twice because a freed handle is set to null.
// The DPI is kept. A pointer from GetImagePointer is dead afterwards, whatever the lock count was.
int TImage::Clear() {
  if (m_pixels) {
    GlobalFree(m_pixels);
    m_pixels = nullptr;
  }
  m_lockCount = 0;
  m_size = SIZE{0, 0};
  if (m_palette) {
    DeleteObject(m_palette);
    m_palette = nullptr;
  }
  return 0;
}

int TImage::AllocateBlank(SIZE const& size) {
  Clear();
  if (size.cx <= 0 || size.cy <= 0) {
    return 1;
  }
  // The product is taken in 64 bits, where positive LONG sizes cannot make it wrap, and is capped
  // at 2^30 = 1,073,741,824 bytes. 18000 by 18000 needs 972,000,000 and passes; 20000 by 20000
  // needs 1,200,000,000 and is refused.
  std::uint64_t const bytes = std::uint64_t(size.cx) * std::uint64_t(size.cy) * 3;
  if (bytes > (std::uint64_t{1} << 30)) {
    return 1;
  }
  // The handle of a fixed block is its address, which is why Pixels can cast it without
  // GlobalLock. Rows follow one another without padding: 101 pixels take 303 bytes.
  m_pixels = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(bytes));
  if (!m_pixels) {
    return 1;
  }
  m_size = size;
  return 0;
}

int TImage::Copy(TImage& source) {
  Clear();
  if (!source.m_pixels) {
    return 1;
  }
  int const error = AllocateBlank(source.m_size);
  if (error) {
    return error;
  }
  std::memcpy(m_pixels, source.m_pixels, std::size_t(m_size.cx) * m_size.cy * 3);
  return 0;
}

int TImage::CopyToCBitmap(HBITMAP& out, HPALETTE palette) {
  if (!m_pixels) {
    return 5;
  }
  HDC const screen = GetDC(nullptr);
  // Without a palette from the caller the image's own is used. The screen's device context is only
  // borrowed and goes back whether or not the conversion worked.
  out = ImageKitRgbToDdb(Pixels(), m_size.cx, m_size.cy, screen, palette ? palette : m_palette);
  int const error = KitError();
  ReleaseDC(nullptr, screen);
  return error;
}

unsigned char* TImage::GetImagePointer() {
  if (m_pixels) {
    // The count just balances these calls against ReleaseImagePointer, as a fixed block needs no
    // locking. An empty image gives null and is not counted.
    ++m_lockCount;
  }
  return Pixels();
}

int TImage::ReleaseImagePointer() {
  if (m_lockCount > 0) {
    --m_lockCount;
  }
  return 0;
}

bool TImage::LoadFromFile(char const* path) {
  // The content decides first, and the extension is asked only when the content is not recognised:
  // a file recognised as PNG is read as PNG even if it is named photo.jpg.
  EFormat format = GuessFileTypeFile(path);
  if (format == FormatUnknown) {
    format = GuessFileTypeFromExtension(path);
  }
  // A file that gives no pixels (an unknown or undecoded format) is no
  // success, though the call with a format answers 0 for it.
  return LoadFromFile(path, format) == 0 && IsValid();
}

int TImage::LoadFromFile(char const* path, EFormat format) {
  Clear();
  // The kit renders metafiles straight from a path, so they branch off before a source is opened.
  if (format == FormatWmf || format == FormatEmf) {
    return LoadMetafile(path);
  }
  ImageKitSource* source = ImageKitOpenFileSource(path);
  if (!source) {
    return KitError();
  }
  int const result = LoadFile(source, format);
  ImageKitCloseSource(source);
  return result;
}

int TImage::LoadMetafile(char const* path) {
  std::uint32_t width = 0, height = 0;
  HGLOBAL const pixels = ImageKitRenderMetafileFile(path, &width, &height, kMetafileBackground,
                                                    kRenderScale, kRenderScale);
  int const error = KitError();
  if (pixels) {
    Adopt(pixels, width, height);
  }
  return error;
}

bool TImage::LoadFromMemory(unsigned char const* data, unsigned length) {
  return LoadFromMemory(data, length, GuessFileTypeMemory(data, length)) == 0 && IsValid();
}

int TImage::LoadFromMemory(unsigned char const* data, unsigned length, EFormat format) {
  Clear();
  ImageKitSource* source = ImageKitOpenMemorySource(data, length);
  if (!source) {
    return KitError();
  }
  int const result = LoadFile(source, format);
  ImageKitCloseSource(source);
  return result;
}

// Reads one picture from an open source, which the caller closes. JPEG, PNG and TIFF give their
// header first, for the DPI; the other formats keep 96. A format without a case answers 0 and
// leaves no pixels, which is why the bool loaders also ask IsValid.
int TImage::LoadFile(ImageKitSource* source, EFormat format) {
  m_dpi = SIZE{96, 96};
  std::uint32_t width = 0, height = 0;
  HGLOBAL pixels = nullptr;
  ImageKitHeader header{};
  switch (format) {
  case FormatJpeg:
    if (!ImageKitGetJpegInfo(source, &header)) {
      return KitError();
    }
    CalcDPI(format, header.densityX, header.densityY, header.unit);
    // Reading the header has moved the source forward, and the decoder has to start from the
    // beginning again.
    ImageKitRewindSource(source);
    pixels = ImageKitReadJpeg(source, &width, &height);
    // The comments and markers the read collected are ours to free.
    for (int i = 0, n = ImageKitGetJpegTextCount(); i < n; ++i) {
      if (char* text = ImageKitGetJpegText(i)) {
        GlobalFree(text);
      }
    }
    for (int i = 0, n = ImageKitGetJpegMarkerCount(); i < n; ++i) {
      if (unsigned char* marker = ImageKitGetJpegMarker(i, nullptr, nullptr)) {
        GlobalFree(marker);
      }
    }
    break;
  case FormatPng:
    if (!ImageKitGetPngInfo(source, &header)) {
      return KitError();
    }
    CalcDPI(format, header.densityX, header.densityY, header.unit);
    ImageKitRewindSource(source);
    pixels = ImageKitReadPng(source, &width, &height);
    for (int i = 0, n = ImageKitGetPngTextCount(); i < n; ++i) {
      char* key = nullptr;
      char* text = nullptr;
      if (ImageKitGetPngText(i, &key, &text)) {
        GlobalFree(key);
        GlobalFree(text);
      }
    }
    break;
  case FormatTiff:
    if (!ImageKitGetTiffInfo(source, &header)) {
      return KitError();
    }
    CalcDPI(format, header.densityX, header.densityY, header.unit);
    ImageKitRewindSource(source);
    pixels = ImageKitReadTiff(source, &width, &height);
    break;
  case FormatBmp:
    pixels = ImageKitReadBmp(source, &width, &height);
    break;
  case FormatPcx:
    pixels = ImageKitReadPcx(source, &width, &height);
    break;
  case FormatTga:
    pixels = ImageKitReadTga(source, &width, &height);
    break;
  case FormatPsd:
    pixels = ImageKitReadPsd(source, &width, &height);
    break;
  case FormatWbmp:
    // Recognised but not read: a reason, where success without pixels
    // would leave the caller with nothing to say.
    ImageKitSetLastError(kImageKitBadDepth);
    return kImageKitBadDepth;
  default:
    return 0;
  }
  // Read before Adopt, which calls the kit again to compute the palette and could replace this
  // error. LoadMetafile keeps the same order.
  int const error = KitError();
  if (pixels) {
    Adopt(pixels, width, height);
  }
  return error;
}

// Takes ownership of the block, which Clear later frees with GlobalFree. The old handle is
// overwritten without being freed, so the image must be empty here; the loaders call Clear before
// they get this far.
void TImage::Adopt(HGLOBAL pixels, unsigned width, unsigned height) {
  m_pixels = pixels;
  m_size = SIZE{static_cast<LONG>(width), static_cast<LONG>(height)};
  MakeImagePalette();
}

// The unit number depends on the format: 2 means per centimetre for JPEG but per inch for TIFF. 38
// pixels per centimetre give 96.52, cut to 96. A unit not tested for leaves the 96 set at the
// start.
void TImage::CalcDPI(EFormat format, unsigned x, unsigned y, unsigned unit) {
  m_dpi = SIZE{96, 96};
  auto perCentimetre = [&] {
    m_dpi = SIZE{static_cast<LONG>(x * 2.54), static_cast<LONG>(y * 2.54)};
  };
  switch (format) {
  case FormatJpeg:
    if (unit == 1) {
      m_dpi = SIZE{static_cast<LONG>(x), static_cast<LONG>(y)};
    } else if (unit == 2) {
      perCentimetre();
    }
    break;
  case FormatPng:
    // Pixels per metre: x × 0.0254, truncated once; dividing by 100 first
    // would make 3780 (96 dpi) into 93.
    if (unit == 1) {
      m_dpi = SIZE{static_cast<LONG>(x * 0.0254), static_cast<LONG>(y * 0.0254)};
    }
    break;
  case FormatTiff:
    if (unit == 2) {
      m_dpi = SIZE{static_cast<LONG>(x), static_cast<LONG>(y)};
    } else if (unit == 3) {
      perCentimetre();
    }
    break;
  default:
    break;
  }
}

int TImage::SaveToFile(char const* path, EFormat format) {
  ImageKitSink* sink = ImageKitOpenFileSink(path);
  if (!sink) {
    return KitError();
  }
  int const result = SaveImage(sink, format);
  // The target is replaced only now; a failed replacement wrote nothing.
  return ImageKitCloseSink(sink) ? result : 0;
}

int TImage::SaveToMemory(unsigned char* buffer, unsigned size, EFormat format) {
  ImageKitSink* sink = ImageKitOpenMemorySink(buffer, size);
  if (!sink) {
    return KitError();
  }
  int const result = SaveImage(sink, format);
  ImageKitCloseSink(sink);
  return result;
}

int TImage::SaveImage(ImageKitSink* sink, EFormat format) {
  if (!m_pixels) {
    return 5;
  }
  unsigned char const* rgb = Pixels();
  std::uint32_t const w = m_size.cx, h = m_size.cy;
  switch (format) {
  case FormatJpeg:
    return static_cast<int>(ImageKitWriteJpeg(sink, rgb, w, h, kJpegQuality, 1, 24));
  case FormatPng:
    return static_cast<int>(
        ImageKitWritePng(sink, rgb, w, h, w * 3, 8, kTrueColours, nullptr, kPngRgb, 0));
  case FormatBmp:
    return static_cast<int>(ImageKitWriteBmp(sink, rgb, w, h, 24, kTrueColours, nullptr));
  case FormatPcx:
    return static_cast<int>(ImageKitWritePcx(sink, rgb, w, h, 24, nullptr));
  case FormatTiff:
    return static_cast<int>(ImageKitWriteTiff(sink, rgb, w, h, 24, nullptr, kTiffNoCompression));
  case FormatTga:
    return static_cast<int>(ImageKitWriteTga(sink, rgb, w, h, 24, nullptr));
  case FormatWmf:
    return static_cast<int>(ImageKitWriteWmf(sink, rgb, w, h, 1));
  case FormatPsd:
    return static_cast<int>(ImageKitWritePsd(sink, rgb, w, h, 24, nullptr));
  case FormatEmf:
    return static_cast<int>(ImageKitWriteEmf(sink, rgb, w, h));
  default:
    return Save8Bit(sink, format);
  }
}

// Turns the picture into one byte per pixel in a temporary block and writes that. Grey formats use
// the fixed ramp of GreyPalette, the others the palette of up to 256 colours that the kit fills in
// while converting. An unsupported format, a failed allocation or a failed conversion answers 0
// bytes.
int TImage::Save8Bit(ImageKitSink* sink, EFormat format) {
  bool const grey = format == FormatJpegGrey || format == FormatPngGrey ||
                    format == FormatBmpGrey || format == FormatPcxGrey ||
                    format == FormatTiffGrey || format == FormatTgaGrey || format == FormatPsdGrey;
  bool const quantized = format == FormatPng8 || format == FormatBmp8 || format == FormatPcx8 ||
                         format == FormatTiff8 || format == FormatTga8 || format == FormatPsd8;
  if (!grey && !quantized) {
    return 0;
  }
  std::uint32_t const w = m_size.cx, h = m_size.cy;
  HGLOBAL const block = GlobalAlloc(GMEM_FIXED, std::size_t{w} * h);
  if (!block) {
    return 0;
  }
  auto* indexes = static_cast<unsigned char*>(block);
  RGBQUAD palette[256] = {};
  bool const converted = grey ? ImageKitRgbToGrey(Pixels(), indexes, w, h)
                              : ImageKitRgbTo8Bit(Pixels(), indexes, w, h, 256, palette);
  if (grey) {
    GreyPalette(palette);
  }
  std::uint32_t written = 0;
  if (converted) {
    switch (format) {
    case FormatJpegGrey:
      // Grey JPEG samples are brightness values in themselves, so no palette goes with them.
      written = ImageKitWriteJpeg(sink, indexes, w, h, kJpegQuality, 1, 8);
      break;
    case FormatPng8:
    case FormatPngGrey:
      written = ImageKitWritePng(sink, indexes, w, h, w, 8, 256, palette, kPngPalette, 0);
      break;
    case FormatBmp8:
    case FormatBmpGrey:
      written = ImageKitWriteBmp(sink, indexes, w, h, 8, 256, palette);
      break;
    case FormatPcx8:
    case FormatPcxGrey:
      written = ImageKitWritePcx(sink, indexes, w, h, 8, palette);
      break;
    case FormatTiff8:
    case FormatTiffGrey:
      written = ImageKitWriteTiff(sink, indexes, w, h, 8, palette, kTiffNoCompression);
      break;
    case FormatTga8:
    case FormatTgaGrey:
      written = ImageKitWriteTga(sink, indexes, w, h, 8, palette);
      break;
    // The test at the top leaves just the two PSD kinds for this branch. A new 8-bit format needs
    // a case of its own, or it would be written as PSD.
    default:
      written = ImageKitWritePsd(sink, indexes, w, h, 8, palette);
      break;
    }
  }
  GlobalFree(block);
  return static_cast<int>(written);
}

int TImage::Draw(HDC dc, POINT const& at, HPALETTE palette) {
  if (!m_pixels) {
    return 5;
  }
  ImageKitDrawRgb(dc, Pixels(), m_size.cx, m_size.cy, at.x, at.y, palette);
  return KitError();
}

int TImage::DrawCrop(HDC dc, POINT const& at, RECT const& crop, HPALETTE palette) {
  if (!m_pixels) {
    return 5;
  }
  ImageKitDrawRgbCrop(dc, Pixels(), m_size.cx, m_size.cy, at.x, at.y, crop, palette);
  return KitError();
}

int TImage::StretchDraw(HDC dc, RECT const& target) {
  if (!m_pixels) {
    return 5;
  }
  ImageKitStretchDrawRgb(dc, Pixels(), m_size.cx, m_size.cy, target, nullptr);
  return KitError();
}

// Clears the target first, so the source has to be another object: its pixels would otherwise be
// gone before the scaling. A failed scaler leaves the target empty instead of partly filled, and
// since Clear makes no kit call, the scaler's error is still there to return.
int TImage::CopyScaled(SIZE const& size, TImage& source, TScaler scale) {
  Clear();
  if (!source.m_pixels) {
    return 5;
  }
  int const error = AllocateBlank(size);
  if (error) {
    return error;
  }
  if (!scale(source.Pixels(), source.m_size.cx, source.m_size.cy, Pixels(), size.cx, size.cy, 3)) {
    Clear();
  }
  return KitError();
}

int TImage::CopyResized(SIZE const& size, TImage& source) {
  return CopyScaled(size, source, &ImageKitResizeRgb);
}

int TImage::CopyReduced(SIZE const& size, TImage& source) {
  return CopyScaled(size, source, &ImageKitReduceRgb);
}

// Scales into a temporary because CopyScaled cannot work in place. If the scaling fails, the
// picture held here is untouched. Reduce works the same way.
int TImage::Resize(SIZE const& size) {
  TImage scaled;
  int const error = scaled.CopyResized(size, *this);
  return error ? error : Copy(scaled);
}

int TImage::Reduce(SIZE const& size) {
  TImage scaled;
  int const error = scaled.CopyReduced(size, *this);
  return error ? error : Copy(scaled);
}

int TImage::VerticalFlip() {
  if (!m_pixels) {
    return 5;
  }
  // Whole rows change places, so a row's length in bytes is enough. The horizontal flip is given
  // the pixel size as well, to keep the three bytes of a pixel together. The palette still fits
  // after either, as no colour changes.
  ImageKitFlipVertical(Pixels(), m_size.cx * 3, m_size.cy);
  return KitError();
}

int TImage::HorizontalFlip() {
  if (!m_pixels) {
    return 5;
  }
  ImageKitFlipHorizontal(Pixels(), m_size.cx, m_size.cy, 3);
  return KitError();
}

// Opens a source of its own and closes it again, so a later load starts with a fresh one. A file
// that cannot be opened gives the same answer as one that is not recognised.
TImage::EFormat TImage::GuessFileTypeFile(char const* path) {
  ImageKitSource* source = ImageKitOpenFileSource(path);
  if (!source) {
    return FormatUnknown;
  }
  EFormat const format = FormatOfKitType(ImageKitGuessSourceType(source));
  ImageKitCloseSource(source);
  return format;
}

TImage::EFormat TImage::GuessFileTypeMemory(unsigned char const* data, unsigned length) {
  ImageKitSource* source = ImageKitOpenMemorySource(data, length);
  if (!source) {
    return FormatUnknown;
  }
  EFormat const format = FormatOfKitType(ImageKitGuessSourceType(source));
  ImageKitCloseSource(source);
  return format;
}

TImage::EFormat TImage::GuessFileTypeFromExtension(char const* path) {
  if (!path) {
    return FormatUnknown;
  }
  // The last dot counts: scan.v2.tif is compared as tif, without regard to case. A dot in a
  // directory name, as in a.b/file, leaves b/file to compare, which matches no row.
  char const* dot = std::strrchr(path, '.');
  if (!dot) {
    return FormatUnknown;
  }
  for (FormatRow const& row : kFormats) {
    if (lstrcmpiA(dot + 1, row.extension) == 0) {
      return row.format;
    }
  }
  return FormatUnknown;
}

int TImage::GetPalette(RGBQUAD palette[256]) {
  if (!m_pixels) {
    return 5;
  }
  ImageKitCalcOptimalPalette(Pixels(), m_size.cx, m_size.cy, 256, palette);
  return 0;
}

void TImage::MakeImagePalette() {
  RGBQUAD colours[256] = {};
  if (GetPalette(colours) != 0) {
    return;
  }
  // LOGPALETTE already contains one entry, so 255 more make 256: 8 + 255 * 4 = 1028 bytes.
  std::vector<unsigned char> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    // RGBQUAD stores blue first and PALETTEENTRY red first, so the channels are moved by name
    // rather than copied as a block.
    logical->palPalEntry[i] =
        PALETTEENTRY{colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
  }
  if (m_palette) {
    DeleteObject(m_palette);
  }
  m_palette = CreatePalette(logical);
}

// Codes without a case, such as 8 and 12, give the default text. The strings are literals, so the
// caller must not free them.
char const* TImage::ErrorString(unsigned code) {
  switch (code) {
  case 0:
    return "no err";
  case 1:
    return "out of memory";
  case 2:
    return "error on file open";
  case 3:
    return "error on file read";
  case 4:
    return "error on file write";
  case 5:
    return "bad user param";
  case 6:
    return "bad BMP file";
  case 7:
    return "some RLE variations are not supported";
  case 9:
    return "bad JPG file";
  case 10:
    return "error with device context";
  case 11:
    return "problem with a GetDIBits call";
  case 13:
    return "resource not found";
  case 14:
    return "callback returned FALSE - operation aborted";
  case 15:
    return "bad PNG file";
  case 16:
    return "internal PNG lib behavior - contact smaller animals s.w.";
  case 17:
    return "misc unexpected behavior error - contact smaller animals s.w.";
  case 18:
    return "trouble creating a font object";
  case 19:
    return "misc internal TIFF error";
  case 20:
    return "invalid TIFF file";
  case 21:
    return "this will not read TIFF-LZW images";
  case 22:
    return "invalid PCX image";
  case 23:
    return "a call to the fn CreateCompatibleBitmap failed";
  case 24:
    return "end of an image while using single-line de/compression";
  case 25:
    return "error during a call to GetDIBits";
  case 26:
    return "device does not support an operation required by this function";
  case 27:
    return "invalid windows metafile";
  case 28:
    return "the file was not of the requested bit-depth";
  case 29:
    return "a call to BitBlt failed.";
  case 30:
    return "output buffer is too small for this operation";
  case 31:
    return "not enough room in the output palette to store the colors from this image";
  case 32:
    return "bad TGA File";
  case 35:
    return "a call to the fn CreateDIBitmap failed";
  case 36:
    return "LZW de/compression is not permitted";
  default:
    return "Unknown error";
  }
}

// Settles the format as TImage's load by path does, content first and then extension, but builds
// no TImage and gives null when neither tells the format.
HGLOBAL ReadFileToDib(char const* path) {
  TImage::EFormat format = TImage::GuessFileTypeFile(path);
  if (format == TImage::FormatUnknown) {
    format = TImage::GuessFileTypeFromExtension(path);
  }
  if (format == TImage::FormatUnknown) {
    return nullptr;
  }
  if (format == TImage::FormatWmf || format == TImage::FormatEmf) {
    std::uint32_t width = 0, height = 0;
    HGLOBAL const pixels = ImageKitRenderMetafileFile(path, &width, &height, kMetafileBackground,
                                                      kRenderScale, kRenderScale);
    if (!pixels) {
      return nullptr;
    }
    // The rendered RGB block is only a step on the way and is freed here even if the conversion
    // gave null; the DIB goes to the caller.
    HGLOBAL const dib = ImageKitRgbToDib(static_cast<unsigned char*>(pixels), width, height);
    GlobalFree(pixels);
    return dib;
  }
  ImageKitSource* source = ImageKitOpenFileSource(path);
  if (!source) {
    return nullptr;
  }
  // The format found by name when the content gave none: a file named as a
  // kind is read as that kind, and refused with its error when it is not.
  HGLOBAL const dib = ImageKitReadSourceToDibAs(source, KitTypeOfFormat(format));
  ImageKitCloseSource(source);
  return dib;
}

void EndImageLib() {
  ImageKitEnd();
}
