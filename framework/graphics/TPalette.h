// Logical palettes (counted in the handle table) and regions (owned by their
// wrapper alone).
#ifndef FRAMEWORK_GRAPHICS_TPALETTE_H
#define FRAMEWORK_GRAPHICS_TPALETTE_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TGdiBase.h"

#include <windows.h>

#include <cstdint>

class TDib;

// Wraps a palette handle for GDI calls. Apart from the constructor that takes a handle, the
// constructors build a palette of their own, so copying an object does not share its handle.
class UVELLE_API TPalette : public TGdiObject {
public:
  TPalette(HPALETTE handle, EAutoDelete autoDelete);
  TPalette(TPalette const& other);
  explicit TPalette(LOGPALETTE const* record);
  TPalette(PALETTEENTRY const* entries, int count);
  // The flags end up in peFlags of every entry: 0 makes ordinary entries, PC_RESERVED makes
  // entries that AnimatePalette can change.
  TPalette(BITMAPINFO const* info, unsigned flags = 0);
  TPalette(TDib const& dib, unsigned flags = 0);

  operator HPALETTE() const { return static_cast<HPALETTE>(Handle); }

  bool UnrealizeObject();
  bool ResizePalette(unsigned entries);
  void AnimatePalette(unsigned start, unsigned count, PALETTEENTRY const* entries);
  unsigned SetPaletteEntries(std::uint16_t start, std::uint16_t count, PALETTEENTRY const* entries);
  unsigned SetPaletteEntry(std::uint16_t index, PALETTEENTRY const& entry);
  // The buffer needs room for count entries; the answer is the number copied, 0 on failure.
  unsigned GetPaletteEntries(std::uint16_t start, std::uint16_t count, PALETTEENTRY* entries) const;
  unsigned GetPaletteEntry(std::uint16_t index, PALETTEENTRY& entry) const;
  unsigned GetNearestPaletteIndex(TColor const& color) const;
  bool GetObjectA(std::uint16_t& count) const;
  int GetNumEntries() const;

private:
  void Create(BITMAPINFO const* info, unsigned flags);
};

// A region used like a value: a copy has its own handle, so changing it leaves the source alone.
// The set operators intersect (&=), unite (|=), keep what lies in exactly one region (^=) or cut
// away (-=).
class UVELLE_API TRegion : public TGdiBase {
public:
  // A tag that only selects the constructor for the ellipse inside rect; rect alone gives the full
  // rectangle.
  enum TEllipse { Ellipse };

  TRegion();
  TRegion(HRGN handle, EAutoDelete autoDelete);
  TRegion(TRegion const& other);
  // The right and bottom edges lie outside: a rectangle from 0, 0 to 10, 10 contains 9, 9 but not
  // 10, 10.
  explicit TRegion(TRect const& rect);
  TRegion(TRect const& rect, TEllipse);
  TRegion(TRect const& rect, TSize const& corner);
  TRegion(TPoint const* points, int count, int fillMode);
  TRegion(TPoint const* points, int const* counts, int polygons, int fillMode);
  ~TRegion();

  operator HRGN() const { return static_cast<HRGN>(Handle); }

  TRegion& operator=(TRegion const& other);
  TRegion& operator&=(TRegion const& other);
  TRegion& operator&=(TRect const& rect);
  TRegion& operator|=(TRegion const& other);
  TRegion& operator|=(TRect const& rect);
  TRegion& operator^=(TRegion const& other);
  TRegion& operator^=(TRect const& rect);
  TRegion& operator-=(TRegion const& other);
  // Moves the region: one from 0, 0 to 10, 10 plus a delta of 5, 3 covers 5, 3 to 15, 13. The
  // TSize form of -= moves it back and cuts nothing away.
  TRegion& operator+=(TSize const& delta);
  TRegion& operator-=(TSize const& delta);
  bool operator==(TRegion const& other) const;
  bool operator!=(TRegion const& other) const { return !(*this == other); }

  bool Contains(TPoint const& point) const;
  bool OverlapsWith(TRect const& rect) const;
  int GetRgnBox(TRect& box) const;
  TRect GetRgnBox() const;
  void SetRectRgn(TRect const& rect);

private:
  TRegion& Combine(HRGN other, int mode);
};

#endif
