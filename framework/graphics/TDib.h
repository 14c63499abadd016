// A device-independent bitmap held as one packed block of global memory:
// the 40-byte header, the colour masks of bit-field bitmaps, the colour table
// and the bottom-up pixels. Read from bitmap files and resources, made from
// scratch or from a bitmap, recoloured for the interface and drawn through
// the device contexts. Bitmap files are checked whole before anything is
// allocated: a damaged file answers false, never a read past its data. A
// resource or a block handed in is checked against its size the same way: a
// header that promises more than it holds raises TXGdi kInvalidDibText.
#ifndef FRAMEWORK_GRAPHICS_TDIB_H
#define FRAMEWORK_GRAPHICS_TDIB_H

#include "foundation/core/Geometry.h"
#include "foundation/files/TFileName.h"
#include "foundation/system/TModule.h"
#include "framework/UvelleApi.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TGdiBase.h"

#include <windows.h>

#include <cstdint>

class TBitmap;
class TFile;
class TPalette;

class UVELLE_API TDib : public TGdiBase {
public:
  // A block whose header promises more than the block holds raises; the
  // block then stays the caller's.
  TDib(HGLOBAL handle, EAutoDelete autoDelete);
  TDib(TDib const& other);
  // A file that cannot be read raises TXGdi 32735.
  explicit TDib(TFileName const& name);
  TDib(HINSTANCE module, TResId id);
  TDib(int width, int height, DWORD colors, std::uint16_t mode = DIB_RGB_COLORS);
  TDib(TBitmap const& bitmap, long bitsPerPixel = 0, TPalette const* palette = nullptr);
  ~TDib();
  TDib& operator=(TDib const&) = delete;

  bool ReadFile(TFileName const& name);
  bool Read(TFile& file, bool readFileHeader = true);

  bool IsOK() const { return Header != nullptr; }
  BITMAPINFO* GetInfo() const { return Header; }
  BITMAPINFOHEADER* GetInfoHeader() const { return &Header->bmiHeader; }
  RGBQUAD* GetColors() const { return static_cast<RGBQUAD*>(ColorTable); }
  std::uint16_t* GetIndices() const { return static_cast<std::uint16_t*>(ColorTable); }
  void* GetBits() const { return Pixels; }
  DWORD const* GetColorMasks() const { return ColorMasks; }
  HGLOBAL GetMemoryHandle() const { return static_cast<HGLOBAL>(Handle); }

  int Width() const { return Header->bmiHeader.biWidth; }
  int Height() const { return Header->bmiHeader.biHeight; }
  int NumScans() const { return Height(); }
  TSize Size() const { return TSize(Width(), Height()); }
  int BitsPixel() const { return Header->bmiHeader.biBitCount; }
  DWORD Compression() const { return Header->bmiHeader.biCompression; }
  DWORD SizeImage() const { return Header->bmiHeader.biSizeImage; }
  std::uint16_t Usage() const { return ColorUsage; }
  int NumColors() const { return ColorCount; }
  int Pitch() const { return ScanBytes(Width(), BitsPixel()); }
  int SizeColors() const { return ColorCount * (ColorUsage == DIB_PAL_COLORS ? 2 : 4); }
  long SizeDib() const;
  int StartScan() const { return 0; }
  bool IsPM() const { return false; }
  int FlippedY(int y) const { return Height() - y - 1; }
  int XOffset(int x) const { return x * BitsPixel() / 8; }
  int YOffset(int y) const { return Pitch() * y; }
  std::uint8_t* PixelPtr(int x, int y) const {
    return static_cast<std::uint8_t*>(Pixels) + YOffset(y) + XOffset(x);
  }
  // In 64 bits: a width the reader accepts times 32 bits passes a long.
  static int ScanBytes(long width, int bits) {
    return static_cast<int>(((std::int64_t{width} * bits + 31) / 32) * 4);
  }

  TColor GetColor(int index) const;
  void SetColor(int index, TColor const& color);
  int FindColor(TColor const& color) const;
  int MapColor(TColor const& from, TColor const& to, bool all = false);
  std::uint16_t GetIndex(int index) const;
  void SetIndex(int index, std::uint16_t value);
  int FindIndex(std::uint16_t value) const;
  int MapIndex(std::uint16_t from, std::uint16_t to, bool all = false);
  bool ChangeModeToPal(TPalette const& palette);
  bool ChangeModeToRGB(TPalette const& palette);

  enum : unsigned {
    MapFace = 0x01,
    MapText = 0x02,
    MapShadow = 0x04,
    MapHighlight = 0x08,
    MapFrame = 0x10,
  };
  void MapUIColors(unsigned flags, TColor const* background = nullptr, bool realSysColors = false);
  void MapToPalette(TPalette const& palette);
  void CopyOnWrite();

  // Declared for file filters; nothing implements them.
  class IFileIn {
  public:
    virtual ~IFileIn() = default;
    virtual bool Read(void* buffer, long size) = 0;
    virtual bool Skip(long size) = 0;
  };
  class IFileOut {
  public:
    virtual ~IFileOut() = default;
    virtual bool Write(void const* buffer, long size) = 0;
  };

protected:
  TDib();
  bool LoadResource(HINSTANCE module, TResId id);

private:
  // Derives the pointers from the header; the header, the colour table and
  // the pixels it promises must lie within `available` bytes, unless this
  // library made the block itself (kTrusted). Raises TXGdi kInvalidDibText.
  static constexpr std::uint64_t kTrusted = ~std::uint64_t{0};
  void InfoFromHandle(std::uint64_t available);
  void InfoFromHeader(BITMAPINFOHEADER const& header);
  void ResToMemHandle();
  void Free();
  bool ReadChecked(TFile& file, bool readFileHeader);
  void FlipScans();

  BITMAPINFO* Header = nullptr;
  DWORD* ColorMasks = nullptr;
  void* ColorTable = nullptr;
  void* Pixels = nullptr;
  std::int32_t ColorCount = 0;
  std::uint16_t ColorUsage = DIB_RGB_COLORS;
  bool FromResource = false;
};

#endif
