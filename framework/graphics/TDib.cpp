/*
 * Holds a device-independent bitmap in one global memory block laid out as header, optional colour
 * masks, colour table and pixels, with member pointers into it. Outside handles and resources pass
 * through InfoFromHandle, which measures the header against the bytes available before setting
 * those pointers. Files go through ReadChecked, which checks sizes first, then has InfoFromHeader
 * allocate the block and fills it in file order. The block stays locked while Header is set, and
 * Free undoes lock and ownership. ColorUsage says whether the table holds RGBQUADs or 16-bit
 * palette indices, and the colour and index methods act only in their own mode.
 */
#include "framework/graphics/TDib.h"

#include "foundation/files/TFile.h"
#include "framework/base/UvelleStrings.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TPalette.h"

#include <cstring>
#include <vector>

namespace {

#pragma pack(push, 1)
// Byte packing matters because ReadChecked reads this straight from the file: natural alignment
// would put padding after Type and shift Size and OffBits.
struct TFileHeader {
  std::uint16_t Type;
  std::uint32_t Size;
  std::uint16_t Reserved1;
  std::uint16_t Reserved2;
  std::uint32_t OffBits;
};
#pragma pack(pop)
static_assert(sizeof(TFileHeader) == 14, "bitmap file header is 14 bytes");

// The largest block a DIB may take: sizes are checked in 64 bits against it
// so that no product wraps.
constexpr std::uint64_t kMaxDibBytes = 0x7FFFFFFFu;

// The most pixels a DIB read from outside may describe: 64 mega-pixels, a
// bitmap of 256 MB at 32 bits. A compressed file of a few bytes may declare
// any size, and the bitmap made from it takes memory for every pixel.
constexpr std::uint64_t kMaxDibPixels = 8192u * 8192u;

// A short read counts as failure, not only a reported error. Size 0 succeeds without touching the
// file, so an empty colour table needs no special case. The size must fit in a long; ReadChecked
// ensures this by comparing sizes with what is left of the file.
bool ReadExact(TFile& file, void* dest, std::uint64_t size) {
  if (size == 0) {
    return true;
  }
  long got = 0;
  return file.ReadData(dest, static_cast<long>(size), false, &got) &&
         got == static_cast<long>(size);
}

// Rows are padded to whole 32-bit words. Width 3 at 24 bits is 72 bits: (72 + 31) / 32 = 3 words,
// so 12 bytes for 9 bytes of colour.
std::uint64_t ScanBytes64(std::uint64_t width, std::uint64_t bits) {
  return ((width * bits + 31) / 32) * 4;
}

// A zero biClrUsed means the default for the bit depth. The result can be negative for a depth
// NColors does not know, so callers clamp it to 0.
int UsedColors(BITMAPINFOHEADER const& h) {
  return h.biClrUsed ? static_cast<int>(h.biClrUsed) : NColors(h.biBitCount);
}

// The height is widened before it is negated, since the most negative 32-bit value has no positive
// counterpart in 32 bits.
std::uint64_t Rows(BITMAPINFOHEADER const& h) {
  return h.biHeight < 0 ? std::uint64_t(-std::int64_t{h.biHeight}) : std::uint64_t(h.biHeight);
}

// The rules every header read from outside must keep, before any size is
// believed: a known bit depth and compression, a colour count the depth
// allows (256 at most) and a picture of at most kMaxDibPixels.
bool IsSoundHeader(BITMAPINFOHEADER const& h) {
  int const bits = h.biBitCount;
  // A negative result from NColors marks an unknown depth. Width must be positive here because
  // later code casts it to unsigned; height may be negative, which means the rows run top down.
  if (h.biPlanes != 1 || NColors(static_cast<std::uint16_t>(bits)) < 0 || h.biWidth <= 0 ||
      h.biHeight == 0) {
    return false;
  }
  DWORD const compression = h.biCompression;
  if ((compression == BI_RLE8 && bits != 8) || (compression == BI_RLE4 && bits != 4) ||
      (compression == BI_BITFIELDS && bits != 16 && bits != 32) || compression > BI_BITFIELDS) {
    return false;
  }
  // Run-length data cannot be stored top down, and FlipScans could not reverse it, as it swaps
  // rows of equal length.
  if ((compression == BI_RLE8 || compression == BI_RLE4) && h.biHeight < 0) {
    return false;
  }
  // At 4 bits the limit is 1 << 4 = 16 entries. Depths above 8 may still carry a table, held to
  // 256.
  std::uint64_t const maxColors = bits <= 8 ? (std::uint64_t{1} << bits) : 256;
  if (h.biClrUsed > maxColors) {
    return false;
  }
  // Both factors are at most 2^31 by now, so the 64-bit product cannot wrap.
  return std::uint64_t(h.biWidth) * Rows(h) <= kMaxDibPixels;
}

// The pixel bytes of a sound header: a compressed picture's are its image
// size, which must be given; an uncompressed one's are the larger of its
// image size and its rows, since drawing reads every row whatever the field
// says.
std::uint64_t PixelBytes(BITMAPINFOHEADER const& h) {
  if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
    return h.biSizeImage;
  }
  std::uint64_t const rows =
      ScanBytes64(static_cast<std::uint64_t>(h.biWidth), h.biBitCount) * Rows(h);
  return rows > h.biSizeImage ? rows : h.biSizeImage;
}

// The bytes of a packed DIB from its header to the end of its pixels; 0 when
// the header is not sound or a compressed picture gives no image size.
std::uint64_t PackedBytes(BITMAPINFOHEADER const& h) {
  // The check comes first because PixelBytes and the sum below rely on a positive width and
  // bounded counts. Example: 10 x 10 at 8 bits, uncompressed, 16 colours and no image size gives
  // 40 + 16 * 4 + 12 * 10 = 224 bytes.
  if (!IsSoundHeader(h)) {
    return 0;
  }
  std::uint64_t const pixels = PixelBytes(h);
  if (pixels == 0) {
    return 0;
  }
  std::uint64_t const colors =
      h.biClrUsed ? std::uint64_t{h.biClrUsed} : static_cast<std::uint64_t>(NColors(h.biBitCount));
  return sizeof(BITMAPINFOHEADER) + (h.biCompression == BI_BITFIELDS ? 12 : 0) + colors * 4 +
         pixels;
}

} // namespace

TDib::TDib() = default;

TDib::TDib(HGLOBAL handle, EAutoDelete autoDelete) : TGdiBase(handle, autoDelete) {
  // The block may come from anywhere (the clipboard, another program): what
  // its header promises must lie inside it.
  InfoFromHandle(handle ? ::GlobalSize(handle) : 0);
}

// Makes a deep copy in a block of its own. The pointers are rebased by their offsets instead of
// being worked out again with InfoFromHandle, which would reset ColorUsage to RGB and misread a
// table of palette indices. The new block stays locked until Free.
TDib::TDib(TDib const& other) : TGdiBase() {
  long const size = other.SizeDib();
  HGLOBAL const block = ::GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size));
  if (block == nullptr) {
    TXOutOfMemory::Raise();
  }
  void* const dest = ::GlobalLock(block);
  std::memcpy(dest, other.Header, static_cast<std::size_t>(size));
  Handle = block;
  OwnsHandle = true;
  Header = static_cast<BITMAPINFO*>(dest);
  auto* const bytes = reinterpret_cast<std::uint8_t*>(Header);
  ColorMasks = other.ColorMasks
                   ? reinterpret_cast<DWORD*>(
                         bytes + (reinterpret_cast<std::uint8_t const*>(other.ColorMasks) -
                                  reinterpret_cast<std::uint8_t const*>(other.Header)))
                   : nullptr;
  ColorTable = other.ColorTable ? bytes + (static_cast<std::uint8_t const*>(other.ColorTable) -
                                           reinterpret_cast<std::uint8_t const*>(other.Header))
                                : nullptr;
  Pixels = bytes + (static_cast<std::uint8_t const*>(other.Pixels) -
                    reinterpret_cast<std::uint8_t const*>(other.Header));
  ColorCount = other.ColorCount;
  ColorUsage = other.ColorUsage;
}

TDib::TDib(TFileName const& name) {
  // A failed read may already have allocated the block, and the destructor does not run when a
  // constructor throws, so Free must come before the raise.
  if (!ReadFile(name)) {
    Free();
    TXGdi::Raise(kGdiFileReadText);
  }
}

TDib::TDib(HINSTANCE module, TResId id) {
  // The given module is tried first, then the executable of the process. The fallback covers a
  // resource that is not found or not loaded; one whose header is unsound raises from
  // InfoFromHandle instead.
  if (!(module && LoadResource(module, id)) && !LoadResource(::GetModuleHandleA(nullptr), id)) {
    TXGdi::Raise(kGdiResourceLoadText);
  }
}

// Builds an empty picture with a ready colour table. The pixels are not initialised here.
TDib::TDib(int width, int height, DWORD colors, std::uint16_t mode) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = NBits(static_cast<long>(colors));
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(ScanBytes(width, h.biBitCount) * height);
  h.biClrUsed = colors;
  InfoFromHeader(h);
  // Must follow InfoFromHeader, which ends by setting ColorUsage to DIB_RGB_COLORS.
  ColorUsage = mode;
  if (mode == DIB_PAL_COLORS) {
    for (int i = 0; i < ColorCount; ++i) {
      // An identity table: entry i refers to palette slot i.
      GetIndices()[i] = static_cast<std::uint16_t>(i);
    }
  } else if (ColorCount > 0) {
    // Zero-filled first, so entries the system palette does not supply come out black.
    std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(ColorCount),
                                      PALETTEENTRY{0, 0, 0, 0});
    TScreenDC screen;
    ::GetSystemPaletteEntries(screen, 0, static_cast<UINT>(ColorCount), entries.data());
    for (int i = 0; i < ColorCount; ++i) {
      // RGBQUAD stores blue first while PALETTEENTRY stores red first, hence the swapped order.
      GetColors()[i] = RGBQUAD{entries[static_cast<std::size_t>(i)].peBlue,
                               entries[static_cast<std::size_t>(i)].peGreen,
                               entries[static_cast<std::size_t>(i)].peRed, 0};
    }
  }
}

// Converts a device bitmap. A palette decides depth and colour count; without one, a positive
// bitsPerPixel does, and otherwise the bitmap's own planes times bits per pixel.
TDib::TDib(TBitmap const& bitmap, long bitsPerPixel, TPalette const* palette) {
  BITMAP info{};
  bitmap.GetObjectA(info);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = info.bmWidth;
  h.biHeight = info.bmHeight;
  h.biPlanes = 1;
  if (palette) {
    int const count = palette->GetNumEntries();
    h.biBitCount = NBits(count);
    h.biClrUsed = static_cast<DWORD>(count);
  } else {
    h.biBitCount =
        static_cast<WORD>(bitsPerPixel > 0 ? bitsPerPixel : info.bmPlanes * info.bmBitsPixel);
    int const colors = NColors(h.biBitCount);
    h.biClrUsed = colors > 0 ? static_cast<DWORD>(colors) : 0;
  }
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(ScanBytes(h.biWidth, h.biBitCount) * h.biHeight);
  // Allocates the block and sets Pixels, Header and ColorUsage, all of which GetDIBits needs to
  // deliver the rows and fill the colour table.
  InfoFromHeader(h);
  TScreenDC screen;
  if (palette) {
    screen.Select(*palette, false);
  }
  ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(h.biHeight), Pixels, Header, ColorUsage);
}

TDib::~TDib() {
  Free();
}

// Unlocks only if Header is set, since InfoFromHandle clears it after unlocking on failure. A
// handle that is not owned is unlocked but not freed, and a resource handle is neither. Clearing
// the fields makes a second call harmless.
void TDib::Free() {
  if (Handle && !FromResource) {
    if (Header) {
      ::GlobalUnlock(static_cast<HGLOBAL>(Handle));
    }
    if (OwnsHandle) {
      ::GlobalFree(static_cast<HGLOBAL>(Handle));
    }
  }
  Handle = nullptr;
  Header = nullptr;
  ColorMasks = nullptr;
  ColorTable = nullptr;
  Pixels = nullptr;
  ColorCount = 0;
}

// Everything before the pixels is measured by pointer distance, so masks and table are included.
// The pixels count as the header's image size, or pitch times absolute height when that is 0.
long TDib::SizeDib() const {
  return static_cast<long>(static_cast<std::uint8_t const*>(Pixels) -
                           reinterpret_cast<std::uint8_t const*>(Header)) +
         static_cast<long>(
             SizeImage() ? SizeImage()
                         : static_cast<DWORD>(Pitch() * (Height() < 0 ? -Height() : Height())));
}

// Sets all pointers from the header at the start of the block, and raises if the header is
// unsound. kTrusted, passed for blocks this class has just built, skips the comparison of sizes
// but not the check of the header size.
void TDib::InfoFromHandle(std::uint64_t available) {
  // Callers that have already locked the block set Header beforehand. Locking again here would
  // leave one lock too many, as Free unlocks once.
  if (Header == nullptr) {
    void* const p = FromResource ? ::LockResource(static_cast<HGLOBAL>(Handle))
                                 : ::GlobalLock(static_cast<HGLOBAL>(Handle));
    Header = static_cast<BITMAPINFO*>(p);
  }
  // The available size is tested before biSize is read, so a block shorter than a header is not
  // read past its end.
  bool sound = Header != nullptr && available >= sizeof(BITMAPINFOHEADER) &&
               Header->bmiHeader.biSize == sizeof(BITMAPINFOHEADER);
  if (sound && available != kTrusted) {
    std::uint64_t const needed = PackedBytes(Header->bmiHeader);
    sound = needed != 0 && needed <= available;
  }
  if (!sound) {
    if (Header && !FromResource) {
      ::GlobalUnlock(static_cast<HGLOBAL>(Handle));
    }
    // Cleared so that a later Free does not unlock the block a second time.
    Header = nullptr;
    TXGdi::Raise(kInvalidDibText);
  }
  auto* const bytes = reinterpret_cast<std::uint8_t*>(Header) + sizeof(BITMAPINFOHEADER);
  ColorMasks =
      Header->bmiHeader.biCompression == BI_BITFIELDS ? reinterpret_cast<DWORD*>(bytes) : nullptr;
  // Three DWORD masks, 12 bytes, sit between header and table. With masks and no colours the
  // pixels start at 40 + 12 = 52; with 256 colours and no masks, at 40 + 1024 = 1064.
  std::uint8_t* const table = bytes + (ColorMasks ? 12 : 0);
  ColorCount = UsedColors(Header->bmiHeader);
  if (ColorCount < 0) {
    ColorCount = 0;
  }
  ColorTable = ColorCount ? table : nullptr;
  Pixels = table + static_cast<std::size_t>(ColorCount) * 4;
  ColorUsage = DIB_RGB_COLORS;
}

// Allocates a block to fit the header and locks it. The caller must have set biSizeImage and
// biClrUsed, because the size is taken from them.
void TDib::InfoFromHeader(BITMAPINFOHEADER const& header) {
  std::uint64_t const colors = UsedColors(header) > 0 ? UsedColors(header) : 0;
  // Summed in 64 bits; a total above kMaxDibBytes ends as out of memory rather than as a small,
  // wrapped allocation.
  std::uint64_t const size = std::uint64_t{header.biSizeImage} + colors * 4 + 40 +
                             (header.biCompression == BI_BITFIELDS ? 12 : 0);
  HGLOBAL const block =
      size <= kMaxDibBytes ? ::GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size)) : nullptr;
  if (block == nullptr) {
    TXOutOfMemory::Raise();
  }
  Handle = block;
  OwnsHandle = true;
  FromResource = false;
  Header = static_cast<BITMAPINFO*>(::GlobalLock(block));
  // The header must be in place before InfoFromHandle, which reads it back to find the table and
  // pixels.
  Header->bmiHeader = header;
  InfoFromHandle(kTrusted);
}

bool TDib::LoadResource(HINSTANCE module, TResId id) {
  HRSRC const found = ::FindResourceA(module, id, reinterpret_cast<char const*>(RT_BITMAP));
  if (found == nullptr) {
    return false;
  }
  HGLOBAL const loaded = ::LoadResource(module, found);
  if (loaded == nullptr) {
    return false;
  }
  Handle = loaded;
  OwnsHandle = false;
  FromResource = true;
  // Cleared so that InfoFromHandle locks the new resource.
  Header = nullptr;
  // Anybody may have made the module: the header is believed only as far as
  // the resource's size reaches.
  InfoFromHandle(::SizeofResource(module, found));
  // Resource memory is not for writing, so the picture moves to a block of its own and the other
  // methods can change it.
  ResToMemHandle();
  return true;
}

void TDib::ResToMemHandle() {
  BITMAPINFOHEADER const& h = Header->bmiHeader;
  // The distance covers header, masks and table. It and the pixel size are taken while Header and
  // Pixels still point into the resource.
  std::size_t const head = static_cast<std::size_t>(static_cast<std::uint8_t*>(Pixels) -
                                                    reinterpret_cast<std::uint8_t*>(Header));
  // The header was checked against the resource when it was found.
  std::size_t const pixels = static_cast<std::size_t>(PixelBytes(h));
  HGLOBAL const block = ::GlobalAlloc(GMEM_MOVEABLE, head + pixels);
  if (block == nullptr) {
    TXOutOfMemory::Raise();
  }
  auto* const dest = static_cast<std::uint8_t*>(::GlobalLock(block));
  std::memcpy(dest, Header, head + pixels);
  Handle = block;
  OwnsHandle = true;
  FromResource = false;
  Header = reinterpret_cast<BITMAPINFO*>(dest);
  if (Header->bmiHeader.biCompression == BI_RGB ||
      Header->bmiHeader.biCompression == BI_BITFIELDS) {
    // An uncompressed resource may leave the image size at 0 or too small. Storing the computed
    // size lets SizeDib, and so the copy constructor, cover every row.
    Header->bmiHeader.biSizeImage = static_cast<DWORD>(pixels);
  }
  InfoFromHandle(kTrusted);
}

// Does nothing once the picture is in global memory, which is already so after a successful
// LoadResource.
void TDib::CopyOnWrite() {
  if (FromResource) {
    ResToMemHandle();
  }
}

bool TDib::ReadFile(TFileName const& name) {
  TFile file;
  if (!file.Open(name, TFile::OF_Read | TFile::OF_ShareRead | TFile::OF_Quiet)) {
    return false;
  }
  return Read(file, true);
}

// Reading starts at the file's current position. Pass false for readFileHeader when the data
// begins directly with the bitmap header.
bool TDib::Read(TFile& file, bool readFileHeader) {
  try {
    return ReadChecked(file, readFileHeader);
  } catch (AException const&) {
    // A read error of the file is a failed read like any short read.
    return false;
  }
}

// Takes the parts in file order: file header, bitmap header, masks, colour table, gap, pixels. The
// variable left counts the unread bytes after each header part. A failure after InfoFromHeader
// leaves the block in the object for Free to release.
bool TDib::ReadChecked(TFile& file, bool readFileHeader) {
  // Seeks to the end to learn how much data there is, then back to where reading began.
  long const start = file.Seek(0, TFile::SO_Current, false);
  long const end = file.Seek(0, TFile::SO_End, false);
  if (start < 0 || end < start || file.Seek(start, TFile::SO_Begin, false) != start) {
    return false;
  }
  std::uint64_t left = static_cast<std::uint64_t>(end - start);

  std::uint64_t pixelOffset = 0; // from the end of the file header; 0 when unknown
  if (readFileHeader) {
    TFileHeader fh{};
    if (left < sizeof fh || !ReadExact(file, &fh, sizeof fh)) {
      return false;
    }
    left -= sizeof fh;
    if (fh.Type != 0x4D42 && fh.Type != 0x424D) {
      return false;
    }
    // A zero offset is taken as unknown, and the pixels are then expected right after the colour
    // table.
    if (fh.OffBits != 0) {
      if (fh.OffBits < sizeof fh) {
        return false;
      }
      pixelOffset = fh.OffBits - sizeof fh;
    }
  }

  // The first field of either bitmap header is its own size, which tells the 12-byte core form
  // from the 40-byte one.
  std::uint32_t headerSize = 0;
  if (left < 4 || !ReadExact(file, &headerSize, 4)) {
    return false;
  }
  left -= 4;
  BITMAPINFOHEADER h{};
  bool const core = headerSize == sizeof(BITMAPCOREHEADER);
  if (core) {
    // Core headers hold 16-bit unsigned fields, so their height cannot be negative and they are
    // never top down.
    std::uint16_t fields[4];
    if (left < 8 || !ReadExact(file, fields, 8)) {
      return false;
    }
    left -= 8;
    h.biWidth = fields[0];
    h.biHeight = fields[1];
    h.biPlanes = fields[2];
    h.biBitCount = fields[3];
  } else if (headerSize == sizeof(BITMAPINFOHEADER)) {
    // The size field has been consumed, so the remaining 40 - 4 = 36 bytes go in behind it.
    if (left < 36 || !ReadExact(file, reinterpret_cast<std::uint8_t*>(&h) + 4, 36)) {
      return false;
    }
    left -= 36;
  } else {
    return false;
  }
  // A core header is stored in the larger form, so InfoFromHandle meets a single layout.
  h.biSize = sizeof h;

  // Everything is checked before the block is allocated.
  if (core) {
    h.biCompression = BI_RGB;
  }
  if (!IsSoundHeader(h)) {
    return false;
  }
  int const bits = h.biBitCount;
  DWORD const compression = h.biCompression;
  bool const compressed = compression == BI_RLE8 || compression == BI_RLE4;
  bool const topDown = h.biHeight < 0;
  // The count is made explicit so that the table size here and the one InfoFromHeader allocates
  // agree.
  if (h.biClrUsed == 0) {
    h.biClrUsed = static_cast<DWORD>(NColors(static_cast<std::uint16_t>(bits)));
  }
  std::uint64_t const rows = Rows(h);
  std::uint64_t image = 0;
  if (compressed) {
    image = h.biSizeImage;
    if (image == 0) {
      return false;
    }
  } else {
    // The image size in the file is ignored for uncompressed data; the rows decide.
    image =
        ScanBytes64(static_cast<std::uint64_t>(h.biWidth), static_cast<std::uint64_t>(bits)) * rows;
  }
  std::uint64_t const masks = compression == BI_BITFIELDS ? 12 : 0;
  // Core tables hold 3 bytes per colour in the file, although the block keeps 4.
  std::uint64_t const tableBytes = std::uint64_t{h.biClrUsed} * (core ? 3 : 4);
  std::uint64_t const headerBytes = headerSize;
  std::uint64_t gap = 0;
  // Example with a 40-byte header and 16 colours: OffBits 128 gives a pixelOffset of 114, the
  // headers and table take 40 + 64 = 104, so 10 bytes are skipped. An offset that is not beyond
  // the table gives no gap.
  if (pixelOffset > headerBytes + masks + tableBytes) {
    gap = pixelOffset - headerBytes - masks - tableBytes;
  }
  // The first test keeps all later reads within the file. The second bounds the block: 52 is the
  // 40-byte header plus 12 for masks, counted even when there are none.
  if (masks + tableBytes + gap + image > left ||
      image + std::uint64_t{h.biClrUsed} * 4 + 52 > kMaxDibBytes) {
    return false;
  }
  h.biSizeImage = static_cast<DWORD>(image);
  // The header is stored bottom up, with a positive height, and FlipScans puts the rows in
  // matching order once they are read.
  if (topDown) {
    h.biHeight = static_cast<LONG>(rows);
  }

  InfoFromHeader(h);
  if (masks && !ReadExact(file, ColorMasks, masks)) {
    return false;
  }
  if (ColorCount > 0) {
    if (core) {
      auto* const table = static_cast<std::uint8_t*>(ColorTable);
      if (!ReadExact(file, table, tableBytes)) {
        return false;
      }
      // Widen the 3-byte entries in place, from the last to the first.
      for (int i = ColorCount - 1; i >= 0; --i) {
        std::uint8_t const b = table[i * 3];
        std::uint8_t const g = table[i * 3 + 1];
        std::uint8_t const r = table[i * 3 + 2];
        table[i * 4] = b;
        table[i * 4 + 1] = g;
        table[i * 4 + 2] = r;
        table[i * 4 + 3] = 0;
      }
    } else if (!ReadExact(file, ColorTable, tableBytes)) {
      return false;
    }
  }
  if (gap && file.Seek(static_cast<long>(gap), TFile::SO_Current, false) < 0) {
    return false;
  }
  if (!ReadExact(file, Pixels, image)) {
    return false;
  }
  if (topDown) {
    FlipScans();
  }
  return true;
}

// Swaps rows from both ends towards the middle: of 5 rows, 0 and 4 change places, then 1 and 3,
// and row 2 stays. Needs a positive height and uncompressed rows.
void TDib::FlipScans() {
  int const pitch = Pitch();
  std::vector<std::uint8_t> row(static_cast<std::size_t>(pitch));
  auto* const bits = static_cast<std::uint8_t*>(Pixels);
  for (int a = 0, b = Height() - 1; a < b; ++a, --b) {
    std::memcpy(row.data(), bits + a * pitch, static_cast<std::size_t>(pitch));
    std::memcpy(bits + a * pitch, bits + b * pitch, static_cast<std::size_t>(pitch));
    std::memcpy(bits + b * pitch, row.data(), static_cast<std::size_t>(pitch));
  }
}

// In palette mode or out of range, a fixed value is returned and the table is not read, since its
// entries would not be RGBQUADs.
TColor TDib::GetColor(int index) const {
  if (ColorUsage != DIB_RGB_COLORS || index < 0 || index >= ColorCount) {
    return TColor(static_cast<COLORREF>(0x1000000));
  }
  return TColor(GetColors()[index]);
}

// A call in palette mode or with an index outside the table is ignored.
void TDib::SetColor(int index, TColor const& color) {
  if (ColorUsage == DIB_RGB_COLORS && index >= 0 && index < ColorCount) {
    COLORREF const v = color.GetValue();
    GetColors()[index] = RGBQUAD{GetBValue(v), GetGValue(v), GetRValue(v), 0};
  }
}

// Returns the first match, or -1. The mode test in the loop condition makes a table of palette
// indices count as no match.
int TDib::FindColor(TColor const& color) const {
  for (int i = 0; i < ColorCount && ColorUsage == DIB_RGB_COLORS; ++i) {
    if (TColor(GetColors()[i]).GetStoredValue() == color.GetStoredValue()) {
      return i;
    }
  }
  return -1;
}

// Returns the number of entries changed, at most 1 when all is false. Only the colour table
// changes; the pixels keep their values and so show the new colour.
int TDib::MapColor(TColor const& from, TColor const& to, bool all) {
  int changed = 0;
  for (int i = 0; i < ColorCount && ColorUsage == DIB_RGB_COLORS; ++i) {
    if (TColor(GetColors()[i]).GetStoredValue() == from.GetStoredValue()) {
      SetColor(i, to);
      ++changed;
      if (!all) {
        break;
      }
    }
  }
  return changed;
}

// Returns 0 in RGB mode or out of range, which is also a valid index, so the result alone does not
// show failure.
std::uint16_t TDib::GetIndex(int index) const {
  return ColorUsage == DIB_PAL_COLORS && index >= 0 && index < ColorCount ? GetIndices()[index] : 0;
}

void TDib::SetIndex(int index, std::uint16_t value) {
  if (ColorUsage == DIB_PAL_COLORS && index >= 0 && index < ColorCount) {
    GetIndices()[index] = value;
  }
}

int TDib::FindIndex(std::uint16_t value) const {
  for (int i = 0; i < ColorCount && ColorUsage == DIB_PAL_COLORS; ++i) {
    if (GetIndices()[i] == value) {
      return i;
    }
  }
  return -1;
}

// The counterpart of MapColor for palette indices, with the same meaning of all and of the result.
int TDib::MapIndex(std::uint16_t from, std::uint16_t to, bool all) {
  int changed = 0;
  for (int i = 0; i < ColorCount && ColorUsage == DIB_PAL_COLORS; ++i) {
    if (GetIndices()[i] == from) {
      GetIndices()[i] = to;
      ++changed;
      if (!all) {
        break;
      }
    }
  }
  return changed;
}

// Replaces each colour with the index of the first palette entry that matches exactly. Pixels
// keeps its place, so the table's second half becomes spare room that ChangeModeToRGB can use
// again.
bool TDib::ChangeModeToPal(TPalette const& palette) {
  if (ColorUsage != DIB_RGB_COLORS) {
    return false;
  }
  int const count = palette.GetNumEntries();
  std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(count > 0 ? count : 1));
  if (count > 0) {
    palette.GetPaletteEntries(0, static_cast<std::uint16_t>(count), entries.data());
  }
  for (int i = 0; i < ColorCount; ++i) {
    RGBQUAD const q = GetColors()[i];
    // A colour the palette lacks keeps its own position as its index.
    int found = i;
    for (int j = 0; j < count; ++j) {
      PALETTEENTRY const& e = entries[static_cast<std::size_t>(j)];
      if (e.peRed == q.rgbRed && e.peGreen == q.rgbGreen && e.peBlue == q.rgbBlue) {
        found = j;
        break;
      }
    }
    // Writing 16-bit indices from the front never overtakes the 32-bit
    // entries still to be read.
    GetIndices()[i] = static_cast<std::uint16_t>(found);
  }
  ColorUsage = DIB_PAL_COLORS;
  return true;
}

bool TDib::ChangeModeToRGB(TPalette const& palette) {
  // Colours need 4 bytes per entry where indices need 2, so a table with less room than that
  // before the pixels is refused.
  if (ColorUsage != DIB_PAL_COLORS ||
      static_cast<std::uint8_t*>(Pixels) - static_cast<std::uint8_t*>(ColorTable) <
          ColorCount * 4) {
    return false;
  }
  int const count = palette.GetNumEntries();
  // At least one zeroed entry exists, so with an empty palette every index falls back to slot 0
  // and becomes black.
  std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(count > 0 ? count : 1),
                                    PALETTEENTRY{0, 0, 0, 0});
  if (count > 0) {
    palette.GetPaletteEntries(0, static_cast<std::uint16_t>(count), entries.data());
  }
  // Runs from the last entry because the entries grow. Colour 2 fills bytes 8-11, where indices 4
  // and 5 were, and both have been read by then.
  for (int i = ColorCount - 1; i >= 0; --i) {
    int index = GetIndices()[i];
    if (index >= count) {
      index = 0;
    }
    PALETTEENTRY const& e = entries[static_cast<std::size_t>(index)];
    GetColors()[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
  }
  ColorUsage = DIB_RGB_COLORS;
  return true;
}

// Recolours button art: each flag replaces one fixed colour with its system counterpart, in the
// first table entry that matches. In palette mode nothing changes, because MapColor finds no
// match.
void TDib::MapUIColors(unsigned flags, TColor const* background, bool realSysColors) {
  struct TMapping {
    unsigned Bit;
    TColor const* Fixed;
    int SysIndex;
    TColor const* Framework;
  };
  TMapping const mappings[] = {
      {MapFace, &TColor::LtGray, COLOR_BTNFACE, &TColor::Sys3dFace},
      {MapText, &TColor::Black, COLOR_BTNTEXT, &TColor::SysBtnText},
      {MapShadow, &TColor::Gray, COLOR_BTNSHADOW, &TColor::Sys3dShadow},
      {MapHighlight, &TColor::White, COLOR_BTNHIGHLIGHT, &TColor::Sys3dHilight},
      {MapFrame, &TColor::LtMagenta, COLOR_WINDOWFRAME, &TColor::SysWindowFrame},
  };
  for (TMapping const& m : mappings) {
    if (flags & m.Bit) {
      // Either asks Windows for the current colour or uses the framework's own TColor constant.
      TColor const to = realSysColors ? TColor(::GetSysColor(m.SysIndex)) : *m.Framework;
      MapColor(*m.Fixed, to, false);
    }
  }
  // Light yellow stands for the background and is replaced only when a colour is given, whatever
  // the flags.
  if (background) {
    MapColor(TColor::LtYellow, *background, false);
  }
}

// Rewrites the pixels to index the given palette directly and then takes over its colours.
// Pictures other than 8-bit ones with a full RGB table of 256 are left unchanged.
void TDib::MapToPalette(TPalette const& palette) {
  if (BitsPixel() != 8 || ColorCount != 256 || ColorUsage != DIB_RGB_COLORS) {
    return;
  }
  std::uint8_t translate[256];
  // The translation must be complete before the colour table is overwritten below, since GetColor
  // reads the old colours from it.
  for (int i = 0; i < 256; ++i) {
    translate[i] = static_cast<std::uint8_t>(palette.GetNearestPaletteIndex(GetColor(i)));
  }
  auto* const bits = static_cast<std::uint8_t*>(Pixels);
  long const size = static_cast<long>(Pitch()) * Height();
  // Row padding is translated too, which does no harm because it is not drawn.
  for (long i = 0; i < size; ++i) {
    bits[i] = translate[bits[i]];
  }
  // Zeroed so that slots beyond the end of a shorter palette become black.
  PALETTEENTRY entries[256] = {};
  palette.GetPaletteEntries(0, 256, entries);
  for (int i = 0; i < 256; ++i) {
    GetColors()[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  }
}
