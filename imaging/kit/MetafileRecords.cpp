#include "imaging/kit/MetafileRecords.h"

#include <windows.h>

namespace imagekit {

namespace {

std::uint32_t U32(unsigned char const* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

std::uint32_t U16(unsigned char const* p) {
  return p[0] | (std::uint32_t{p[1]} << 8);
}

std::int32_t S32(unsigned char const* p) {
  return static_cast<std::int32_t>(U32(p));
}

// A BITMAPINFO of `infoSize` bytes and its bits of `bitsSize` bytes: the
// colour table inside the first, every row the header claims inside the
// second.
bool DibFits(unsigned char const* info, std::uint64_t infoSize, std::uint64_t bitsSize) {
  if (infoSize < 40 || U32(info) < 40 || U32(info) > infoSize) {
    return false;
  }
  std::int64_t const width = S32(info + 4);
  std::int64_t height = S32(info + 8);
  std::uint32_t const planes = U16(info + 12), bits = U16(info + 14);
  std::uint32_t const compression = U32(info + 16), sizeImage = U32(info + 20);
  std::uint32_t const used = U32(info + 32);
  height = height < 0 ? -height : height;
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || planes != 1 ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    return false;
  }
  std::uint64_t colours = bits <= 8 ? (used ? used : 1u << bits) : used;
  if (bits <= 8 && colours > (1u << bits)) {
    return false;
  }
  std::uint64_t const table = U32(info) + colours * 4 + (compression == BI_BITFIELDS ? 12 : 0);
  if (table > infoSize) {
    return false;
  }
  if (compression == BI_RLE8 || compression == BI_RLE4) {
    return sizeImage <= bitsSize;
  }
  if (compression != BI_RGB && compression != BI_BITFIELDS) {
    return false;
  }
  std::uint64_t const stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  return stride * static_cast<std::uint64_t>(height) <= bitsSize;
}

// A BITMAPINFO and its bits at offsets in a record.
bool DibInRecord(unsigned char const* record, std::size_t size, std::uint32_t infoOffset,
                 std::uint32_t infoSize, std::uint32_t bitsOffset, std::uint32_t bitsSize) {
  return std::uint64_t{infoOffset} + infoSize <= size &&
         std::uint64_t{bitsOffset} + bitsSize <= size &&
         DibFits(record + infoOffset, infoSize, bitsSize);
}

struct MinimumSize {
  std::uint32_t type;
  std::uint32_t bytes;
};

// EMF records of fixed fields only: playable when that long.
constexpr MinimumSize kEmfFixed[] = {
    {EMR_SETWINDOWEXTEX, 16},
    {EMR_SETWINDOWORGEX, 16},
    {EMR_SETVIEWPORTEXTEX, 16},
    {EMR_SETVIEWPORTORGEX, 16},
    {EMR_SETBRUSHORGEX, 16},
    {EMR_SETMAPMODE, 12},
    {EMR_SETBKMODE, 12},
    {EMR_SETPOLYFILLMODE, 12},
    {EMR_SETROP2, 12},
    {EMR_SETSTRETCHBLTMODE, 12},
    {EMR_SETTEXTALIGN, 12},
    {EMR_SETTEXTCOLOR, 12},
    {EMR_SETBKCOLOR, 12},
    {EMR_MOVETOEX, 16},
    {EMR_EXCLUDECLIPRECT, 24},
    {EMR_INTERSECTCLIPRECT, 24},
    {EMR_SAVEDC, 8},
    {EMR_RESTOREDC, 12},
    {EMR_SETWORLDTRANSFORM, 32},
    {EMR_MODIFYWORLDTRANSFORM, 36},
    {EMR_ELLIPSE, 24},
    {EMR_RECTANGLE, 24},
    {EMR_ROUNDRECT, 32},
    {EMR_ARC, 40},
    {EMR_CHORD, 40},
    {EMR_PIE, 40},
    {EMR_LINETO, 16},
    {EMR_ARCTO, 40},
    {EMR_SETMITERLIMIT, 12},
    {EMR_BEGINPATH, 8},
    {EMR_ENDPATH, 8},
    {EMR_CLOSEFIGURE, 8},
    {EMR_FILLPATH, 24},
    {EMR_STROKEANDFILLPATH, 24},
    {EMR_STROKEPATH, 24},
    {EMR_SETARCDIRECTION, 12},
    {EMR_HEADER, 88},
    {EMR_EOF, 20},
};

bool EmfObject(std::uint32_t index, std::uint32_t objects, bool creates) {
  if (!creates && (index & 0x80000000u)) {
    return (index & 0x7FFFFFFFu) <= STOCK_LAST;
  }
  return index < objects && (!creates || index > 0);
}

} // namespace

bool EmfRecordPlayable(unsigned char const* r, std::size_t size, std::uint32_t objects) {
  if (size < 8) {
    return false;
  }
  std::uint32_t const type = U32(r);
  for (MinimumSize const& m : kEmfFixed) {
    if (m.type == type) {
      return size >= m.bytes;
    }
  }
  switch (type) {
  case EMR_SELECTOBJECT:
  case EMR_DELETEOBJECT:
    return size >= 12 && EmfObject(U32(r + 8), objects, false);
  case EMR_CREATEPEN:
    return size >= 28 && EmfObject(U32(r + 8), objects, true);
  case EMR_CREATEBRUSHINDIRECT:
    return size >= 24 && EmfObject(U32(r + 8), objects, true);
  case EMR_EXTCREATEFONTINDIRECTW:
    return size >= 104 && EmfObject(U32(r + 8), objects, true);
  case EMR_POLYBEZIER:
  case EMR_POLYGON:
  case EMR_POLYLINE:
  case EMR_POLYBEZIERTO:
  case EMR_POLYLINETO:
    return size >= 28 && 28 + std::uint64_t{U32(r + 24)} * 8 <= size;
  case EMR_POLYBEZIER16:
  case EMR_POLYGON16:
  case EMR_POLYLINE16:
  case EMR_POLYBEZIERTO16:
  case EMR_POLYLINETO16:
    return size >= 28 && 28 + std::uint64_t{U32(r + 24)} * 4 <= size;
  case EMR_POLYPOLYLINE:
  case EMR_POLYPOLYGON:
  case EMR_POLYPOLYLINE16:
  case EMR_POLYPOLYGON16: {
    if (size < 32) {
      return false;
    }
    std::uint64_t const polys = U32(r + 24), points = U32(r + 28);
    unsigned const pointSize = type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYGON ? 8 : 4;
    if (32 + polys * 4 + points * pointSize > size) {
      return false;
    }
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < polys; ++i) {
      total += U32(r + 32 + 4 * i);
    }
    return total <= points;
  }
  case EMR_EXTTEXTOUTW: {
    if (size < 76) {
      return false;
    }
    std::uint64_t const chars = U32(r + 44), text = U32(r + 48), options = U32(r + 52);
    std::uint64_t const dx = U32(r + 72);
    unsigned const perChar = (options & ETO_PDY) ? 8 : 4;
    return text + chars * 2 <= size && (dx == 0 || dx + chars * perChar <= size);
  }
  case EMR_SETDIBITSTODEVICE:
  case EMR_STRETCHDIBITS:
    return size >= (type == EMR_STRETCHDIBITS ? 80u : 76u) &&
           DibInRecord(r, size, U32(r + 48), U32(r + 52), U32(r + 56), U32(r + 60));
  case EMR_BITBLT:
  case EMR_STRETCHBLT:
    if (size < (type == EMR_STRETCHBLT ? 108u : 100u)) {
      return false;
    }
    // Without a source bitmap the record fills with the brush.
    return U32(r + 88) == 0 ||
           DibInRecord(r, size, U32(r + 84), U32(r + 88), U32(r + 92), U32(r + 96));
  default:
    return false;
  }
}

namespace {

struct WmfFixed {
  std::uint32_t function;
  std::uint32_t words; // parameters
};

constexpr WmfFixed kWmfFixed[] = {
    {0x0201, 2}, {0x0102, 1}, {0x0103, 1}, {0x0104, 1}, {0x0106, 1},  {0x0107, 1}, {0x0209, 2},
    {0x020B, 2}, {0x020C, 2}, {0x020D, 2}, {0x020E, 2}, {0x020F, 2},  {0x0410, 4}, {0x0211, 2},
    {0x0412, 4}, {0x0213, 2}, {0x0214, 2}, {0x0415, 4}, {0x0416, 4},  {0x0817, 8}, {0x0418, 4},
    {0x081A, 8}, {0x041B, 4}, {0x061C, 6}, {0x001E, 0}, {0x041F, 4},  {0x0127, 1}, {0x012E, 1},
    {0x0830, 8}, {0x0000, 0}, {0x02FA, 5}, {0x02FC, 4}, {0x02FB, 25},
};

} // namespace

bool WmfRecordPlayable(unsigned char const* r, std::size_t size, std::uint32_t objects) {
  if (size < 6) {
    return false;
  }
  std::uint32_t const function = U16(r + 4);
  std::size_t const params = (size - 6) / 2;
  auto param = [&](std::size_t i) { return U16(r + 6 + 2 * i); };
  for (WmfFixed const& f : kWmfFixed) {
    if (f.function == function) {
      return params >= f.words;
    }
  }
  switch (function) {
  case 0x012D: // SelectObject
  case 0x01F0: // DeleteObject
    return params >= 1 && param(0) < objects;
  case 0x0324: // Polygon
  case 0x0325: // Polyline
    return params >= 1 && 1 + std::size_t{param(0)} * 2 <= params;
  case 0x0538: { // PolyPolygon
    if (params < 1) {
      return false;
    }
    std::size_t const polys = param(0);
    if (1 + polys > params) {
      return false;
    }
    std::size_t points = 0;
    for (std::size_t i = 0; i < polys; ++i) {
      points += param(1 + i);
    }
    return 1 + polys + points * 2 <= params;
  }
  case 0x0521: // TextOut: count, text padded to words, y, x
    return params >= 1 && 1 + (std::size_t{param(0)} + 1) / 2 + 2 <= params;
  case 0x0A32: { // ExtTextOut: y, x, count, options, [rectangle], text
    if (params < 4) {
      return false;
    }
    std::size_t const rect = (param(3) & (ETO_CLIPPED | ETO_OPAQUE)) ? 4 : 0;
    return 4 + rect + (std::size_t{param(2)} + 1) / 2 <= params;
  }
  case 0x0B41:   // DibStretchBlt: 10 words, then the bitmap
  case 0x0F43:   // StretchDib: 11 words, then the bitmap
  case 0x0940:   // DibBitBlt: 8 words, then the bitmap
  case 0x0D33: { // SetDibToDev: 9 words, then the bitmap
    std::size_t const fixed = function == 0x0B41   ? 10
                              : function == 0x0F43 ? 11
                              : function == 0x0940 ? 8
                                                   : 9;
    if (params < fixed + 20) {
      return false;
    }
    unsigned char const* info = r + 6 + 2 * fixed;
    std::size_t const rest = size - 6 - 2 * fixed;
    std::uint32_t const bits = U16(info + 14), used = U32(info + 32);
    std::uint64_t const colours = bits <= 8 ? (used ? used : 1u << bits) : used;
    std::uint64_t const infoSize =
        U32(info) + colours * 4 + (U32(info + 16) == BI_BITFIELDS ? 12 : 0);
    return infoSize <= rest && DibFits(info, infoSize, rest - infoSize);
  }
  default:
    return false;
  }
}

} // namespace imagekit
