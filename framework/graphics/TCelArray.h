// Equal cells kept in one bitmap, stacked from top to bottom: the glyph store
// of button gadgets and gadget windows. Up to seven state slots name cells;
// slot 6 is the mask cell (white transparent, black opaque) through which
// cells are drawn transparently. An array over a borrowed bitmap never grows.
#ifndef FRAMEWORK_GRAPHICS_TCELARRAY_H
#define FRAMEWORK_GRAPHICS_TCELARRAY_H

#include "foundation/core/Geometry.h"
#include "foundation/system/TModule.h"
#include "framework/UvelleApi.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TGdiBase.h"

#include <cstdint>

class TBitmap;
class TDC;
class TDib;

// A bitmap of the common resource module whose cells are the images of the
// state slots whose bits are set, in increasing slot order; the mask (bit 6),
// when present, is the last cell.
struct TBitmapPattern {
  TResId ResId;
  std::uint8_t Flags;
};

class UVELLE_API TCelArray {
public:
  enum { kStateSlots = 7, kMaskSlot = 6 };

  // Throws TXBase for a pattern without bits.
  explicit TCelArray(TBitmapPattern const& pattern);
  TCelArray(TBitmap* bitmap, int numCels, TSize celSize = TSize(0, 0), TPoint offset = TPoint(0, 0),
            EAutoDelete autoDelete = OwnHandle);
  TCelArray(TDib const& dib, int numCels);
  // An empty array; throws TXBase for a growth step below 1.
  TCelArray(TSize const& celSize, unsigned flags, int initCount, int growBy);
  TCelArray(TCelArray const& other);
  TCelArray& operator=(TCelArray const& other);
  virtual ~TCelArray();

  void Init();
  int GetStateCel(int slot) const { return StateCel[slot]; }
  TPoint GetCellOffset(int i) const { return TPoint(Offset.x, Offset.y + i * CellSize.cy); }
  TRect GetCellRect(int i) const { return TRect(GetCellOffset(i), CellSize); }
  TRect operator[](int i) const { return GetCellRect(i); }
  TPoint GetOffset() const { return Offset; }
  void SetOffset(TPoint offset) { Offset = offset; }
  TSize GetCellSize() const { return CellSize; }
  void SetCelSize(TSize size) { CellSize = size; }
  int GetNumCells() const { return CellsUsed; }
  int GetCapacity() const { return Capacity; }
  // The bitmap is not touched; cells beyond the new capacity are dropped.
  void SetNumCels(int n);
  // Throws TXBase for a step below 1.
  void SetNGrowBy(int growBy);
  int GetGrowBy() const { return GrowBy; }
  TColor GetBkColor() const { return BkColor; }
  TColor SetBkColor(TColor const& color);
  bool OwnsTheBitmap() const { return OwnsBitmap; }
  operator TBitmap&() const { return *Bitmap; }

  // The index of the first cell added, -1 when the array cannot grow.
  int Add(TBitmap const& image);
  int Add(TCelArray const& src, int index);
  bool Remove(int i);
  bool RemoveAll() { return Remove(-1); }
  bool Replace(int i, TBitmap const& image);
  bool BitBlt(int i, TDC& dc, int x, int y);

private:
  bool MaybeResize(int need);
  bool Resize(int n);

  std::int8_t StateCel[kStateSlots];
  TBitmap* Bitmap;
  bool OwnsBitmap;
  TPoint Offset;
  int Capacity;
  TSize CellSize;
  int GrowBy;
  TColor BkColor;
  int CellsUsed;
};

#endif
