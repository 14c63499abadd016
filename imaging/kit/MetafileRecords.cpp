/*
 * Walks EMF and WMF bytes record by record, tests that the counts, offsets and object indexes in a
 * record fit its own length and table, and measures drawing records against limits in device
 * units. CheckEmf and CheckWmf go over a whole file and stop at the first damaged record; the
 * per-record checks behind them look in a table of minimum sizes first and then in a switch for
 * kinds of variable length. The two reach functions read the same byte offsets without testing the
 * size again, so they may be called only on a record whose verdict was kPlay. They take mapping,
 * pen and font from the DC at each call, because the records played before may have changed them.
 */
#include "imaging/kit/MetafileRecords.h"

#include "imaging/kit/KitInternal.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace imagekit {

namespace {

// Built byte by byte, low byte first, so the pointer needs no alignment. The top byte is widened
// to unsigned before its shift, which keeps values from 0x80000000 up out of signed overflow.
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

// The narrowing to 16 bits restores the sign: bytes FE FF read as 65534 and come back as -2.
std::int32_t S16(unsigned char const* p) {
  return static_cast<std::int16_t>(U16(p));
}

// A BITMAPINFO of `infoSize` bytes and its bits of `bitsSize` bytes: the
// colour table inside the first, every row the header claims inside the
// second.
bool DibFits(unsigned char const* info, std::uint64_t infoSize, std::uint64_t bitsSize) {
  // The 40 bytes of the basic header must be there before any field past the first is read. A
  // longer header is accepted as long as it lies inside infoSize.
  if (infoSize < 40 || U32(info) < 40 || U32(info) > infoSize) {
    return false;
  }
  // Width and height are held in 64 bits, so that negating the lowest 32-bit height and
  // multiplying the two sides cannot overflow. A negative height marks a top-down bitmap and
  // counts by its magnitude.
  std::int64_t const width = S32(info + 4);
  std::int64_t height = S32(info + 8);
  std::uint32_t const planes = U16(info + 12), bits = U16(info + 14);
  std::uint32_t const compression = U32(info + 16), sizeImage = U32(info + 20);
  std::uint32_t const used = U32(info + 32);
  height = height < 0 ? -height : height;
  // GDI makes a bitmap of the size the header gives, also for a compressed
  // one: the same bound on pixels as the readers keep.
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535 ||
      static_cast<std::uint64_t>(width * height) > kMaxPixels || planes != 1 ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    return false;
  }
  // A count of zero means a full palette at 8 bits or fewer: 8 bits with zero used gives 256
  // colours. At higher depths there is no implied palette, but entries the header claims still
  // take room.
  std::uint64_t colours = bits <= 8 ? (used ? used : 1u << bits) : used;
  if (bits <= 8 && colours > (1u << bits)) {
    return false;
  }
  // Four bytes a colour follow the header, and bit-field compression adds three masks of four
  // bytes. An 8-bit bitmap with a full palette and a 40-byte header needs 40 + 1024 = 1064 bytes.
  std::uint64_t const table = U32(info) + colours * 4 + (compression == BI_BITFIELDS ? 12 : 0);
  if (table > infoSize) {
    return false;
  }
  // The length of run-length data does not follow from the dimensions, so the size stated in the
  // header is what must fit.
  if (compression == BI_RLE8 || compression == BI_RLE4) {
    return sizeImage <= bitsSize;
  }
  if (compression != BI_RGB && compression != BI_BITFIELDS) {
    return false;
  }
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 units, so 16
  // bytes. The 64-bit product is taken after the limits on the sides, so it cannot wrap.
  std::uint64_t const stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  return stride * static_cast<std::uint64_t>(height) <= bitsSize;
}

// A BITMAPINFO and its bits at offsets in a record.
bool DibInRecord(unsigned char const* record, std::size_t size, std::uint32_t infoOffset,
                 std::uint32_t infoSize, std::uint32_t bitsOffset, std::uint32_t bitsSize) {
  // Both sums are made in 64 bits, so a large offset plus a large size cannot wrap round to a
  // small number. They also come before DibFits, which reads through the info pointer.
  return std::uint64_t{infoOffset} + infoSize <= size &&
         std::uint64_t{bitsOffset} + bitsSize <= size &&
         DibFits(record + infoOffset, infoSize, bitsSize);
}

// The byte count covers the whole record, with the 8 bytes of type and size at its start.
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

using ERecord = ERecordCheck;

ERecord Verdict(bool sound) {
  return sound ? ERecord::kPlay : ERecord::kDamaged;
}

// Slot 0 of an EMF's table is the metafile itself; stock objects are named
// with the high bit, and only selected.
bool EmfObject(std::uint32_t index, std::uint32_t objects, bool stockAllowed) {
  // With the high bit set the rest of the index is a stock object number, which needs no table
  // slot. Create and delete records pass stockAllowed as false, since they work on the metafile's
  // own slots.
  if (index & 0x80000000u) {
    return stockAllowed && (index & 0x7FFFFFFFu) <= STOCK_LAST;
  }
  return index > 0 && index < objects;
}

} // namespace

ERecordCheck CheckEmfRecord(unsigned char const* r, std::size_t size, std::uint32_t objects) {
  // Type and size take 8 bytes. A kind with fixed fields is settled by the table below and never
  // reaches the switch, so a kind that needs more than a length test must stay out of that table.
  if (size < 8) {
    return ERecord::kDamaged;
  }
  std::uint32_t const type = U32(r);
  for (MinimumSize const& m : kEmfFixed) {
    if (m.type == type) {
      return Verdict(size >= m.bytes);
    }
  }
  switch (type) {
  case EMR_SELECTOBJECT:
    return Verdict(size >= 12 && EmfObject(U32(r + 8), objects, true));
  case EMR_DELETEOBJECT:
    return Verdict(size >= 12 && EmfObject(U32(r + 8), objects, false));
  case EMR_CREATEPEN:
    return Verdict(size >= 28 && EmfObject(U32(r + 8), objects, false));
  case EMR_CREATEBRUSHINDIRECT:
    return Verdict(size >= 24 && EmfObject(U32(r + 8), objects, false));
  case EMR_EXTCREATEFONTINDIRECTW:
    return Verdict(size >= 104 && EmfObject(U32(r + 8), objects, false));
  case EMR_POLYBEZIER:
  case EMR_POLYGON:
  case EMR_POLYLINE:
  case EMR_POLYBEZIERTO:
  case EMR_POLYLINETO:
    // The point count is at byte 24 and the points start at 28, 8 bytes each here and 4 in the
    // 16-bit kinds: three 16-bit points need 28 + 12 = 40 bytes. The size test comes first so that
    // the count itself can be read, and 64-bit arithmetic keeps a huge count from wrapping.
    return Verdict(size >= 28 && 28 + std::uint64_t{U32(r + 24)} * 8 <= size);
  case EMR_POLYBEZIER16:
  case EMR_POLYGON16:
  case EMR_POLYLINE16:
  case EMR_POLYBEZIERTO16:
  case EMR_POLYLINETO16:
    return Verdict(size >= 28 && 28 + std::uint64_t{U32(r + 24)} * 4 <= size);
  case EMR_POLYPOLYLINE:
  case EMR_POLYPOLYGON:
  case EMR_POLYPOLYLINE16:
  case EMR_POLYPOLYGON16: {
    if (size < 32) {
      return ERecord::kDamaged;
    }
    std::uint64_t const polys = U32(r + 24), points = U32(r + 28);
    unsigned const pointSize = type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYGON ? 8 : 4;
    // The per-polygon counts start at byte 32, with the points right behind them. Two polygons of
    // 3 and 4 points in the 16-bit form need 32 + 8 + 28 = 68 bytes. This test must come before
    // the loop, which reads polys counts.
    if (32 + polys * 4 + points * pointSize > size) {
      return ERecord::kDamaged;
    }
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < polys; ++i) {
      total += U32(r + 32 + 4 * i);
    }
    // The separate counts must add up to the stated total. The length was tested with the total,
    // so a larger sum would name points outside the record.
    return Verdict(total == points);
  }
  case EMR_EXTTEXTOUTW: {
    if (size < 76) {
      return ERecord::kDamaged;
    }
    std::uint64_t const chars = U32(r + 44), text = U32(r + 48), options = U32(r + 52);
    std::uint64_t const dx = U32(r + 72);
    // The spacing array holds one 32-bit advance for a character, or an x and y pair with ETO_PDY.
    // Text is two bytes a character, and an offset of zero stands for no spacing array.
    unsigned const perChar = (options & ETO_PDY) ? 8 : 4;
    return Verdict(text + chars * 2 <= size && (dx == 0 || dx + chars * perChar <= size));
  }
  case EMR_SETDIBITSTODEVICE:
  case EMR_STRETCHDIBITS:
    // The stretched form has two more fields, the destination size, and hence the longer minimum.
    // The length is tested first because the four offset and size fields are read from the record.
    return Verdict(size >= (type == EMR_STRETCHDIBITS ? 80u : 76u) &&
                   DibInRecord(r, size, U32(r + 48), U32(r + 52), U32(r + 56), U32(r + 60)));
  case EMR_BITBLT:
  case EMR_STRETCHBLT:
    if (size < (type == EMR_STRETCHBLT ? 108u : 100u)) {
      return ERecord::kDamaged;
    }
    // Without a source bitmap the record fills with the brush.
    return Verdict(U32(r + 88) == 0 ||
                   DibInRecord(r, size, U32(r + 84), U32(r + 88), U32(r + 92), U32(r + 96)));
  default:
    return ERecord::kSkip;
  }
}

// Succeeds only on reaching an end record whose own check passed; bytes behind it are not looked
// at. Kinds with the verdict kSkip do not fail the file, since they can be passed over when
// playing.
bool CheckEmf(unsigned char const* data, std::size_t size) {
  if (size < 88 || U32(data) != EMR_HEADER) {
    return false;
  }
  // The handle count comes from the header and includes slot 0, so a count of 3 leaves indexes 1
  // and 2 usable.
  std::uint32_t const objects = U16(data + 56);
  std::size_t at = 0;
  for (;;) {
    // The position never passes the size, because each length was held to what remained; the
    // subtraction therefore cannot wrap.
    if (size - at < 8) {
      return false;
    }
    std::uint32_t const type = U32(data + at), length = U32(data + at + 4);
    // A length of at least 8 makes each turn advance, so the loop ends. The length is also tested
    // before CheckEmfRecord, which relies on that many bytes being readable.
    if (length < 8 || length % 4 != 0 || length > size - at ||
        CheckEmfRecord(data + at, length, objects) == ERecord::kDamaged) {
      return false;
    }
    if (type == EMR_EOF) {
      return true;
    }
    at += length;
  }
}

namespace {

// The word count leaves out the 6 bytes of size and function, unlike the EMF table, which counts
// whole records.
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

constexpr std::uint32_t kWmfSelectObject = 0x012D;
constexpr std::uint32_t kWmfDeleteObject = 0x01F0;
constexpr std::uint32_t kWmfCreatePen = 0x02FA;
constexpr std::uint32_t kWmfCreateBrush = 0x02FC;
constexpr std::uint32_t kWmfCreateFont = 0x02FB;
// Kinds that make an object but are not played: palettes, pattern brushes
// and regions.
constexpr std::uint32_t kWmfOtherCreations[] = {0x00F7, 0x01F9, 0x0142, 0x06FF};

} // namespace

ERecordCheck CheckWmfRecord(unsigned char const* r, std::size_t size, std::uint32_t objects) {
  if (size < 6) {
    return ERecord::kDamaged;
  }
  std::uint32_t const function = U16(r + 4);
  // Parameters are 16-bit words after the 6-byte start: a record of 14 bytes has 4. An odd last
  // byte is not counted as a parameter.
  std::size_t const params = (size - 6) / 2;
  auto param = [&](std::size_t i) { return U16(r + 6 + 2 * i); };
  for (WmfFixed const& f : kWmfFixed) {
    if (f.function == function) {
      return Verdict(params >= f.words);
    }
  }
  switch (function) {
  case kWmfSelectObject:
  case kWmfDeleteObject:
    // The index is held to the size of the table here; which slots are in use is tracked by
    // CheckWmf.
    return Verdict(params >= 1 && param(0) < objects);
  case 0x0324: // Polygon
  case 0x0325: // Polyline
    // One count word, then x and y for each point: three points need 1 + 6 = 7 parameters.
    return Verdict(params >= 1 && 1 + std::size_t{param(0)} * 2 <= params);
  case 0x0538: { // PolyPolygon
    if (params < 1) {
      return ERecord::kDamaged;
    }
    std::size_t const polys = param(0);
    // The counts must lie inside the record before the loop reads them. Two polygons of 3 and 4
    // points then need 1 + 2 + 14 = 17 words in all.
    if (1 + polys > params) {
      return ERecord::kDamaged;
    }
    std::size_t points = 0;
    for (std::size_t i = 0; i < polys; ++i) {
      points += param(1 + i);
    }
    return Verdict(1 + polys + points * 2 <= params);
  }
  case 0x0521: // TextOut: count, text padded to words, y, x
    // Text takes whole words, so an odd count is rounded up: 5 characters fill 3 words, and with
    // the count, y and x the record needs 6.
    return Verdict(params >= 1 && 1 + (std::size_t{param(0)} + 1) / 2 + 2 <= params);
  case 0x0A32: { // ExtTextOut: y, x, count, options, [rectangle], text
    if (params < 4) {
      return ERecord::kDamaged;
    }
    // The rectangle's four words are present only when one of these two options uses it, and they
    // push the text back by as much.
    std::size_t const rect = (param(3) & (ETO_CLIPPED | ETO_OPAQUE)) ? 4 : 0;
    return Verdict(4 + rect + (std::size_t{param(2)} + 1) / 2 <= params);
  }
  case 0x0B41:   // DibStretchBlt: 10 words, then the bitmap
  case 0x0F43:   // StretchDib: 11 words, then the bitmap
  case 0x0940:   // DibBitBlt: 8 words, then the bitmap
  case 0x0D33: { // SetDibToDev: 9 words, then the bitmap
    std::size_t const fixed = function == 0x0B41   ? 10
                              : function == 0x0F43 ? 11
                              : function == 0x0940 ? 8
                                                   : 9;
    // Twenty words are the 40 bytes of the basic bitmap header, whose fields are read just below.
    if (params < fixed + 20) {
      // The two blits have a form without a bitmap, one word longer than
      // their fields, that fills with the brush.
      bool const brushOnly = (function == 0x0940 || function == 0x0B41) && params == fixed + 1;
      return brushOnly ? ERecord::kSkip : ERecord::kDamaged;
    }
    unsigned char const* info = r + 6 + 2 * fixed;
    std::size_t const rest = size - 6 - 2 * fixed;
    std::uint32_t const bits = U16(info + 14), used = U32(info + 32);
    std::uint64_t const colours = bits <= 8 ? (used ? used : 1u << bits) : used;
    // The bitmap's bits have no offset of their own: they start right behind the header, masks and
    // colours, so that length is worked out first. With 8 bits and no count used it is 40 + 1024 =
    // 1064.
    std::uint64_t const infoSize =
        U32(info) + colours * 4 + (U32(info + 16) == BI_BITFIELDS ? 12 : 0);
    // The first test keeps rest - infoSize from wrapping, and DibFits then applies the limits on
    // depth, palette and dimensions.
    return Verdict(infoSize <= rest && DibFits(info, infoSize, rest - infoSize));
  }
  default:
    return ERecord::kSkip;
  }
}

// Follows the object table as GDI would fill it and builds the output along the way. On false,
// checked may hold a part of the records and must not be used.
bool CheckWmf(unsigned char const* data, std::size_t size, std::vector<unsigned char>& checked) {
  checked.clear();
  // The file type is 1 or 2, and the header length is counted in words: 9 words are the 18 bytes
  // copied below.
  if (size < 18 || (U16(data) != 1 && U16(data) != 2) || U16(data + 2) != 9) {
    return false;
  }
  std::uint32_t const objects = U16(data + 10);
  // GDI puts each new object into the first free slot of the table.
  std::vector<bool> used(objects, false);
  // Takes the lowest free slot and fails when there is none. Slots freed by a delete record are
  // taken again, so the size of the table limits the objects alive at one time, not all that are
  // created.
  auto create = [&]() {
    auto const free = std::find(used.begin(), used.end(), false);
    if (free == used.end()) {
      return false;
    }
    *free = true;
    return true;
  };
  checked.assign(data, data + 18);
  // Three words, the size of an end record, is the least the largest record can be.
  std::uint32_t largest = 3;
  auto append = [&](unsigned char const* record, std::size_t bytes) {
    checked.insert(checked.end(), record, record + bytes);
    largest = std::max(largest, static_cast<std::uint32_t>(bytes / 2));
  };
  std::size_t at = 18;
  for (;;) {
    if (size - at < 6) {
      return false;
    }
    std::uint64_t const words = U32(data + at);
    std::uint32_t const function = U16(data + at + 4);
    // At least 3 words makes the position advance past the size and function fields. Comparing
    // with half the remaining bytes, before doubling, keeps the record inside the data.
    if (words < 3 || words > (size - at) / 2) {
      return false;
    }
    auto const bytes = static_cast<std::size_t>(words * 2);
    unsigned char const* record = data + at;
    ERecord const verdict = CheckWmfRecord(record, bytes, objects);
    if (verdict == ERecord::kDamaged) {
      return false;
    }
    // The end record finishes the walk, so bytes after it are neither checked nor copied.
    if (function == 0) {
      append(record, 6);
      break;
    }
    bool const otherCreation =
        std::find(std::begin(kWmfOtherCreations), std::end(kWmfOtherCreations), function) !=
        std::end(kWmfOtherCreations);
    if (function == kWmfCreatePen || function == kWmfCreateBrush || function == kWmfCreateFont ||
        otherCreation) {
      if (!create()) {
        return false;
      }
    } else if (function == kWmfDeleteObject) {
      // The index is already below the size of the table: CheckWmfRecord gives any other delete
      // record the verdict kDamaged, which returned above.
      used[U16(record + 6)] = false;
    }
    if (verdict == ERecord::kPlay) {
      append(record, bytes);
    } else if (otherCreation) {
      // A brush of style BS_NULL holds the slot.
      unsigned char const empty[14] = {7, 0, 0, 0, 0xFC, 0x02, BS_NULL, 0, 0, 0, 0, 0, 0, 0};
      // The record is 7 words long: 3 of size and function and the 4 parameters that the table
      // asks of a brush. It takes the very slot that create() marked for the record it replaces.
      // Without it, the next object would move into this slot and later select records would pick
      // the wrong one.
      append(empty, sizeof empty);
    }
    at += bytes;
  }
  // Leaving records out changes the sizes in the header, so the total and the largest record are
  // written again in words, low byte first. A file of header and end record alone has 24 bytes,
  // hence 12 words and a largest of 3.
  std::uint32_t const total = static_cast<std::uint32_t>(checked.size() / 2);
  for (int i = 0; i < 4; ++i) {
    checked[6 + i] = static_cast<unsigned char>(total >> (8 * i));
    checked[12 + i] = static_cast<unsigned char>(largest >> (8 * i));
  }
  return true;
}

namespace {

// Logical to device units as the DC maps them now: its world transform, then
// its window and viewport.
struct TMapping {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

  // Folds both steps into one matrix, so that a point needs a single multiplication. With a window
  // origin of 100, a window extent of 1000 and a viewport extent of 500, the scale is 0.5 and dx
  // is -50: x = 300 maps to 150 - 50 = 100.
  explicit TMapping(HDC dc) {
    XFORM world{1, 0, 0, 1, 0, 0};
    GetWorldTransform(dc, &world);
    POINT windowOrg{}, viewportOrg{};
    SIZE windowExt{1, 1}, viewportExt{1, 1};
    GetWindowOrgEx(dc, &windowOrg);
    GetViewportOrgEx(dc, &viewportOrg);
    GetWindowExtEx(dc, &windowExt);
    GetViewportExtEx(dc, &viewportExt);
    // An extent of zero gives a scale of zero in place of a division by zero.
    double const sx = windowExt.cx ? double(viewportExt.cx) / windowExt.cx : 0.0;
    double const sy = windowExt.cy ? double(viewportExt.cy) / windowExt.cy : 0.0;
    m11 = world.eM11 * sx;
    m21 = world.eM21 * sx;
    dx = (world.eDx - windowOrg.x) * sx + viewportOrg.x;
    m12 = world.eM12 * sy;
    m22 = world.eM22 * sy;
    dy = (world.eDy - windowOrg.y) * sy + viewportOrg.y;
  }
  // The longer of the two mapped unit vectors: a mapping of 0.5 across and 2 down gives 2. Taking
  // lengths rather than single entries keeps the result right under rotation.
  double Scale() const { return std::max(std::hypot(m11, m12), std::hypot(m21, m22)); }
};

// Holds the mapping as it was at construction, while pen and font are read from the DC when asked
// for. An instance therefore serves one record, before that record is played.
class TReachCheck {
public:
  TReachCheck(HDC dc, TDeviceReach const& reach) : m_dc(dc), m_map(dc), m_reach(reach) {}

  // Comparisons are written so that a value that is not a number fails.
  bool Point(double x, double y) const {
    double const px = m_map.m11 * x + m_map.m21 * y + m_map.dx;
    double const py = m_map.m12 * x + m_map.m22 * y + m_map.dy;
    return px >= m_reach.left && px <= m_reach.right && py >= m_reach.top && py <= m_reach.bottom;
  }
  bool Box(double left, double top, double right, double bottom) const {
    // All four corners are tested because a rotated or sheared mapping can push out a corner that
    // two opposite ones do not show. The reach is a rectangle, so with the corners inside the
    // whole box is inside.
    return Point(left, top) && Point(right, top) && Point(left, bottom) && Point(right, bottom);
  }
  bool Length(double length, double most) const {
    double const device = std::fabs(length) * m_map.Scale();
    return device <= most;
  }
  // The pen in the DC, geometric or cosmetic (one pixel).
  bool Pen() const {
    HGDIOBJ const pen = GetCurrentObject(m_dc, OBJ_PEN);
    // Called without a buffer, GetObjectW gives the size of the description, which tells a plain
    // LOGPEN from an extended pen of variable length.
    int const bytes = pen ? GetObjectW(pen, 0, nullptr) : 0;
    if (bytes == static_cast<int>(sizeof(LOGPEN))) {
      LOGPEN logical{};
      GetObjectW(pen, sizeof logical, &logical);
      return Length(logical.lopnWidth.x, m_reach.mostPen);
    }
    // EXTLOGPEN ends in a one-element style array, so a pen without style entries may be described
    // in one DWORD less.
    if (bytes >= static_cast<int>(sizeof(EXTLOGPEN) - sizeof(DWORD))) {
      // The buffer is one structure longer than the description, so that reading it as an
      // EXTLOGPEN stays inside the block even for the shorter form.
      std::vector<unsigned char> block(static_cast<std::size_t>(bytes) + sizeof(EXTLOGPEN));
      auto* extended = reinterpret_cast<EXTLOGPEN*>(block.data());
      GetObjectW(pen, bytes, extended);
      return (extended->elpPenStyle & PS_TYPE_MASK) != PS_GEOMETRIC ||
             Length(extended->elpWidth, m_reach.mostPen);
    }
    return true;
  }
  bool Font() const {
    HGDIOBJ const font = GetCurrentObject(m_dc, OBJ_FONT);
    LOGFONTW logical{};
    if (!font || GetObjectW(font, sizeof logical, &logical) != static_cast<int>(sizeof logical)) {
      return true;
    }
    // Heights may be negative, which asks for a character height instead of a cell height; Length
    // uses the magnitude. Zero, for a default size, passes.
    return Length(logical.lfHeight, m_reach.mostGlyph) &&
           Length(logical.lfWidth, m_reach.mostGlyph);
  }

private:
  HDC m_dc;
  TMapping m_map;
  TDeviceReach m_reach;
};

// Points of 32 bits (`wide`) or 16 bits from `at`, `count` of them.
bool PointsWithin(TReachCheck const& check, unsigned char const* at, std::uint64_t count,
                  bool wide) {
  // Reads count points with no length to test against, so the caller must have had the count
  // confirmed by the record check.
  for (std::uint64_t i = 0; i < count; ++i) {
    bool const inside = wide ? check.Point(S32(at + 8 * i), S32(at + 8 * i + 4))
                             : check.Point(S16(at + 4 * i), S16(at + 4 * i + 2));
    if (!inside) {
      return false;
    }
  }
  return true;
}

// The picture's own box, widened on each side by this many times its
// longer side.
constexpr double kReachBeyond = 8.0;
// Glyphs are rendered whole: the tallest a glyph may be, in pixels.
constexpr double kMostGlyph = 4096.0;

} // namespace

// A picture of 200 by 100 has a margin of 8 * 200 = 1600: x may run from -1600 to 1800, y from
// -1600 to 1700, and a pen may be 1600 wide. Glyphs may be twice the longer side, here 400, but
// the limit is at least 256 and at most 4096.
TDeviceReach ReachOfPicture(std::int64_t width, std::int64_t height) {
  double const side = static_cast<double>(std::max(width, height));
  double const beyond = kReachBeyond * side;
  return TDeviceReach{-beyond,
                      -beyond,
                      static_cast<double>(width) + beyond,
                      static_cast<double>(height) + beyond,
                      beyond,
                      std::min(kMostGlyph, std::max(256.0, 2 * side))};
}

bool EmfRecordWithinReach(HDC dc, unsigned char const* r, std::size_t size,
                          TDeviceReach const& reach) {
  TReachCheck const check(dc, reach);
  auto box = [&](std::size_t at) {
    return check.Box(S32(r + at), S32(r + at + 4), S32(r + at + 8), S32(r + at + 12));
  };
  switch (U32(r)) {
  case EMR_MOVETOEX:
    return check.Point(S32(r + 8), S32(r + 12));
  case EMR_LINETO:
    return check.Point(S32(r + 8), S32(r + 12)) && check.Pen();
  case EMR_ELLIPSE:
  case EMR_RECTANGLE:
  case EMR_ARC:
  case EMR_CHORD:
  case EMR_PIE:
  case EMR_ARCTO:
    // The box bounds the curve. The start and end points of arcs, chords and pies only give
    // directions from its centre, so they may lie far out and are not tested.
    return box(8) && check.Pen();
  case EMR_ROUNDRECT:
    // The corner ellipse has lengths and no position, so its width and height are compared with
    // the whole span of the reach.
    return box(8) && check.Length(S32(r + 24), reach.right - reach.left) &&
           check.Length(S32(r + 28), reach.bottom - reach.top) && check.Pen();
  case EMR_POLYBEZIER:
  case EMR_POLYGON:
  case EMR_POLYLINE:
  case EMR_POLYBEZIERTO:
  case EMR_POLYLINETO:
  case EMR_POLYBEZIER16:
  case EMR_POLYGON16:
  case EMR_POLYLINE16:
  case EMR_POLYBEZIERTO16:
  case EMR_POLYLINETO16: {
    std::uint32_t const type = U32(r);
    bool const wide = type == EMR_POLYBEZIER || type == EMR_POLYGON || type == EMR_POLYLINE ||
                      type == EMR_POLYBEZIERTO || type == EMR_POLYLINETO;
    return PointsWithin(check, r + 28, U32(r + 24), wide) && check.Pen();
  }
  case EMR_POLYPOLYLINE:
  case EMR_POLYPOLYGON:
  case EMR_POLYPOLYLINE16:
  case EMR_POLYPOLYGON16: {
    std::uint32_t const type = U32(r);
    std::uint64_t const polys = U32(r + 24);
    // The points start behind the per-polygon counts: at byte 40 for two polygons. The total at
    // byte 28 can be used alone, since CheckEmfRecord found it equal to the sum of those counts.
    return PointsWithin(check, r + 32 + 4 * polys, U32(r + 28),
                        type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYGON) &&
           check.Pen();
  }
  case EMR_STROKEPATH:
  case EMR_STROKEANDFILLPATH:
    // Stroking uses the pen selected now, which may differ from the one in the DC while the path
    // was built.
    return check.Pen();
  case EMR_EXTTEXTOUTW:
    return check.Point(S32(r + 36), S32(r + 40)) &&
           (!(U32(r + 52) & (ETO_OPAQUE | ETO_CLIPPED)) || box(56)) && check.Font();
  case EMR_STRETCHDIBITS:
    // The far corner is added in double, because position plus width can exceed 32 bits:
    // 2000000000 + 2000000000 stays 4000000000.
    return check.Box(S32(r + 24), S32(r + 28), double(S32(r + 24)) + S32(r + 72),
                     double(S32(r + 28)) + S32(r + 76));
  case EMR_SETDIBITSTODEVICE:
    return check.Box(S32(r + 24), S32(r + 28), double(S32(r + 24)) + S32(r + 40),
                     double(S32(r + 28)) + S32(r + 44));
  case EMR_BITBLT:
  case EMR_STRETCHBLT:
    return check.Box(S32(r + 24), S32(r + 28), double(S32(r + 24)) + S32(r + 32),
                     double(S32(r + 28)) + S32(r + 36));
  default:
    (void)size;
    return true;
  }
}

bool WmfRecordWithinReach(HDC dc, unsigned char const* r, std::size_t size,
                          TDeviceReach const& reach) {
  TReachCheck const check(dc, reach);
  // Needs a record of at least 6 bytes, or the subtraction wraps.
  std::size_t const params = (size - 6) / 2;
  auto p = [&](std::size_t i) { return static_cast<double>(S16(r + 6 + 2 * i)); };
  // Rectangles are written bottom, right, top, left from parameter `at`.
  auto box = [&](std::size_t at) { return check.Box(p(at + 3), p(at + 2), p(at + 1), p(at)); };
  switch (U16(r + 4)) {
  case 0x0214: // MoveTo: y, x
    return check.Point(p(1), p(0));
  case 0x0213: // LineTo
    return check.Point(p(1), p(0)) && check.Pen();
  case 0x0418: // Ellipse
  case 0x041B: // Rectangle
    return box(0) && check.Pen();
  case 0x061C: // RoundRect: corner height, corner width, then the box
    return box(2) && check.Pen();
  case 0x0817: // Arc: end and start points, then the box
  case 0x0830: // Chord
  case 0x081A: // Pie
    return box(4) && check.Pen();
  case 0x0324: // Polygon
  case 0x0325: // Polyline
    return PointsWithin(check, r + 8, static_cast<std::uint64_t>(U16(r + 6)), false) && check.Pen();
  case 0x0538: { // PolyPolygon
    std::size_t const polys = U16(r + 6);
    std::uint64_t points = 0;
    for (std::size_t i = 0; i < polys; ++i) {
      points += U16(r + 8 + 2 * i);
    }
    // The coordinates follow the count word and one count for each polygon: two polygons put them
    // at byte 12.
    return PointsWithin(check, r + 8 + 2 * polys, points, false) && check.Pen();
  }
  case 0x0521: { // TextOut: count, text, y, x
    // The position comes after the padded text. With 5 characters the text fills parameters 1 to
    // 3, y is parameter 4 and x is 5.
    std::size_t const at = 1 + (std::size_t{U16(r + 6)} + 1) / 2;
    return at + 1 < params && check.Point(p(at + 1), p(at)) && check.Font();
  }
  case 0x0A32: // ExtTextOut: y, x, count, options, [rectangle]
    // This rectangle is stored left, top, right, bottom, the reverse of the shape records, so it
    // does not go through the box helper.
    return check.Point(p(1), p(0)) &&
           (!(U16(r + 12) & (ETO_CLIPPED | ETO_OPAQUE)) || check.Box(p(4), p(5), p(6), p(7))) &&
           check.Font();
  case 0x0F43: // StretchDib: destination height, width, y, x at 7 to 10
    // Parameters run height, width, y, x, so the far corner is x + width and y + height: 10 with
    // 8, and 9 with 7.
    return check.Box(p(10), p(9), p(10) + p(8), p(9) + p(7));
  case 0x0B41: // DibStretchBlt: at 6 to 9
    return check.Box(p(9), p(8), p(9) + p(7), p(8) + p(6));
  case 0x0940: // DibBitBlt: height, width, y, x at 4 to 7
    return check.Box(p(7), p(6), p(7) + p(5), p(6) + p(4));
  case 0x0D33: // SetDibToDev: height, width, y, x at 5 to 8
    return check.Box(p(8), p(7), p(8) + p(6), p(7) + p(5));
  default:
    return true;
  }
}

} // namespace imagekit
