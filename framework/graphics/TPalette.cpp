/*
 * Builds GDI palettes from several sources and gives regions the operators of a value. Most
 * palette constructors fill a LOGPALETTE block, have CreatePalette copy it and count the new
 * handle with RefAdd. Regions are not counted; a TRegion deletes its handle itself when OwnsHandle
 * is set. CombineRgn needs an existing destination region, which is why copying a region starts
 * from an empty one. System calls carry :: because members of the same name would hide them.
 */
#include "framework/graphics/TPalette.h"

#include "framework/graphics/TDib.h"

#include <vector>

namespace {

// A logical palette of version 0x300 with room for count entries.
std::vector<std::uint8_t> LogPalette(int count) {
  // LOGPALETTE already contains one entry, so there is room for one more than count: 256 entries
  // take 8 + 1024 bytes, all zero at first.
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) +
                                  sizeof(PALETTEENTRY) * static_cast<std::size_t>(count));
  auto* const pal = reinterpret_cast<LOGPALETTE*>(block.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = static_cast<WORD>(count);
  return block;
}

} // namespace

TPalette::TPalette(HPALETTE handle, EAutoDelete autoDelete) : TGdiObject(handle, autoDelete) {
  // A borrowed handle is not counted.
  if (OwnsHandle) {
    RefAdd(Handle, Palette);
  }
}

// Makes a second GDI palette with the same entries, so later changes to one do not show in the
// other. For a source without entries CreatePalette is not called.
TPalette::TPalette(TPalette const& other) : TGdiObject() {
  int const count = other.GetNumEntries();
  if (count > 0) {
    std::vector<std::uint8_t> block = LogPalette(count);
    auto* const pal = reinterpret_cast<LOGPALETTE*>(block.data());
    other.GetPaletteEntries(0, static_cast<std::uint16_t>(count), pal->palPalEntry);
    Handle = ::CreatePalette(pal);
  }
  RefAdd(Handle, Palette);
}

TPalette::TPalette(LOGPALETTE const* record) {
  Handle = ::CreatePalette(record);
  RefAdd(Handle, Palette);
}

// The array must hold at least count entries. They are copied with their flags, so it may go
// afterwards.
TPalette::TPalette(PALETTEENTRY const* entries, int count) {
  std::vector<std::uint8_t> block = LogPalette(count);
  auto* const pal = reinterpret_cast<LOGPALETTE*>(block.data());
  for (int i = 0; i < count; ++i) {
    pal->palPalEntry[i] = entries[i];
  }
  Handle = ::CreatePalette(pal);
  RefAdd(Handle, Palette);
}

TPalette::TPalette(BITMAPINFO const* info, unsigned flags) {
  Create(info, flags);
}

TPalette::TPalette(TDib const& dib, unsigned flags) {
  Create(dib.GetInfo(), flags);
}

// A biClrUsed of 16 gives 16 entries, while 0 leaves the count to the bit depth. If that yields no
// colours either, no palette is made and RefAdd is skipped. The table behind the header must hold
// RGBQUAD colours, not palette indices.
void TPalette::Create(BITMAPINFO const* info, unsigned flags) {
  int count = static_cast<int>(info->bmiHeader.biClrUsed);
  if (count == 0) {
    count = NColors(info->bmiHeader.biBitCount);
  }
  if (count <= 0) {
    return;
  }
  std::vector<std::uint8_t> block = LogPalette(count);
  auto* const pal = reinterpret_cast<LOGPALETTE*>(block.data());
  for (int i = 0; i < count; ++i) {
    RGBQUAD const& q = info->bmiColors[i];
    // RGBQUAD stores blue first and PALETTEENTRY red first, so the fields are placed one by one.
    // Only the low byte of flags is kept.
    pal->palPalEntry[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, static_cast<BYTE>(flags)};
  }
  Handle = ::CreatePalette(pal);
  RefAdd(Handle, Palette);
}

// Makes the system map the palette's colours afresh the next time it is realized.
bool TPalette::UnrealizeObject() {
  return ::UnrealizeObject(GetGdiHandle()) != 0;
}
bool TPalette::ResizePalette(unsigned entries) {
  return ::ResizePalette(*this, entries) != 0;
}
// Changes only entries marked PC_RESERVED, a mark that Create sets when it is passed in flags.
void TPalette::AnimatePalette(unsigned start, unsigned count, PALETTEENTRY const* entries) {
  ::AnimatePalette(*this, start, count, entries);
}
unsigned TPalette::SetPaletteEntries(std::uint16_t start, std::uint16_t count,
                                     PALETTEENTRY const* entries) {
  return ::SetPaletteEntries(*this, start, count, entries);
}
unsigned TPalette::SetPaletteEntry(std::uint16_t index, PALETTEENTRY const& entry) {
  return ::SetPaletteEntries(*this, index, 1, &entry);
}
unsigned TPalette::GetPaletteEntries(std::uint16_t start, std::uint16_t count,
                                     PALETTEENTRY* entries) const {
  return ::GetPaletteEntries(*this, start, count, entries);
}
unsigned TPalette::GetPaletteEntry(std::uint16_t index, PALETTEENTRY& entry) const {
  return ::GetPaletteEntries(*this, index, 1, &entry);
}
unsigned TPalette::GetNearestPaletteIndex(TColor const& color) const {
  return ::GetNearestPaletteIndex(*this, color.GetValue());
}
// For a palette the system writes a single WORD, the number of entries. With n zeroed first, count
// is 0 if nothing is written.
bool TPalette::GetObjectA(std::uint16_t& count) const {
  WORD n = 0;
  bool const ok = ::GetObjectA(GetGdiHandle(), sizeof n, &n) != 0;
  count = n;
  return ok;
}
// A null handle or a failed query counts as 0 entries, which the copy constructor relies on.
int TPalette::GetNumEntries() const {
  std::uint16_t count = 0;
  return Handle && GetObjectA(count) ? count : 0;
}

TRegion::TRegion() : TGdiBase(::CreateRectRgn(0, 0, 0, 0), OwnHandle) {}
TRegion::TRegion(HRGN handle, EAutoDelete autoDelete) : TGdiBase(handle, autoDelete) {}
TRegion::TRegion(TRegion const& other) : TGdiBase(::CreateRectRgn(0, 0, 0, 0), OwnHandle) {
  ::CombineRgn(*this, other, nullptr, RGN_COPY);
}
TRegion::TRegion(TRect const& rect) : TGdiBase(::CreateRectRgnIndirect(&rect), OwnHandle) {}
TRegion::TRegion(TRect const& rect, TEllipse)
    : TGdiBase(::CreateEllipticRgnIndirect(&rect), OwnHandle) {}
// The corner size is the full width and height of the corner ellipse, so 10 by 10 rounds with a
// radius of 5.
TRegion::TRegion(TRect const& rect, TSize const& corner)
    : TGdiBase(
          ::CreateRoundRectRgn(rect.left, rect.top, rect.right, rect.bottom, corner.cx, corner.cy),
          OwnHandle) {}
TRegion::TRegion(TPoint const* points, int count, int fillMode)
    : TGdiBase(::CreatePolygonRgn(points, count, fillMode), OwnHandle) {}
// The polygons' points follow one another: counts of 4 and 3 make the first four points one
// polygon and the next three another.
TRegion::TRegion(TPoint const* points, int const* counts, int polygons, int fillMode)
    : TGdiBase(::CreatePolyPolygonRgn(points, counts, polygons, fillMode), OwnHandle) {}

TRegion::~TRegion() {
  if (OwnsHandle && Handle) {
    ::DeleteObject(static_cast<HGDIOBJ>(Handle));
  }
}

TRegion& TRegion::operator=(TRegion const& other) {
  if (this != &other) {
    // A borrowed region is not overwritten: the wrapper moves to a region of its own and leaves
    // the old handle to its owner. An owned region is reused.
    if (Handle == nullptr || !OwnsHandle) {
      Handle = ::CreateRectRgn(0, 0, 0, 0);
      OwnsHandle = true;
    }
    ::CombineRgn(*this, other, nullptr, RGN_COPY);
  }
  return *this;
}

// The region is both first source and destination, so the handle stays the same. Unlike operator=,
// this changes a borrowed region in place.
TRegion& TRegion::Combine(HRGN other, int mode) {
  ::CombineRgn(*this, *this, other, mode);
  return *this;
}

TRegion& TRegion::operator&=(TRegion const& other) {
  return Combine(other, RGN_AND);
}
// The temporary region is deleted at the end of the statement, when the result is already in this
// one.
TRegion& TRegion::operator&=(TRect const& rect) {
  return *this &= TRegion(rect);
}
TRegion& TRegion::operator|=(TRegion const& other) {
  return Combine(other, RGN_OR);
}
TRegion& TRegion::operator|=(TRect const& rect) {
  return *this |= TRegion(rect);
}
TRegion& TRegion::operator^=(TRegion const& other) {
  return Combine(other, RGN_XOR);
}
TRegion& TRegion::operator^=(TRect const& rect) {
  return *this ^= TRegion(rect);
}
TRegion& TRegion::operator-=(TRegion const& other) {
  return Combine(other, RGN_DIFF);
}
TRegion& TRegion::operator+=(TSize const& delta) {
  ::OffsetRgn(*this, delta.cx, delta.cy);
  return *this;
}
TRegion& TRegion::operator-=(TSize const& delta) {
  ::OffsetRgn(*this, -delta.cx, -delta.cy);
  return *this;
}
// Compares the areas covered, not the handles, so two regions made separately can be equal.
bool TRegion::operator==(TRegion const& other) const {
  return ::EqualRgn(*this, other) != 0;
}
bool TRegion::Contains(TPoint const& point) const {
  return ::PtInRegion(*this, point.x, point.y) != 0;
}
bool TRegion::OverlapsWith(TRect const& rect) const {
  return ::RectInRegion(*this, &rect) != 0;
}
// Answers the kind of region, such as NULLREGION for an empty one, or 0 on failure.
int TRegion::GetRgnBox(TRect& box) const {
  return ::GetRgnBox(*this, &box);
}
TRect TRegion::GetRgnBox() const {
  // Zeroed so that a failed query answers an empty rectangle.
  TRect box(0, 0, 0, 0);
  GetRgnBox(box);
  return box;
}
// Reshapes the existing region instead of making a new one, so handles already given out stay
// valid.
void TRegion::SetRectRgn(TRect const& rect) {
  ::SetRectRgn(*this, rect.left, rect.top, rect.right, rect.bottom);
}
