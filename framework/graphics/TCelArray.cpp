/*
 * Stores equal-sized cells one below another in a single bitmap and draws, adds, replaces and
 * removes them by copying between memory contexts. Capacity counts the cells the bitmap has room
 * for and CellsUsed those filled from the top; adding goes through Resize, which swaps in a taller
 * bitmap, when the room runs out. StateCel maps state slots to cell numbers, and its mask slot
 * decides whether BitBlt draws opaquely or through the mask.
 */
#include "framework/graphics/TCelArray.h"

#include "framework/base/TUIThreadCore.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"

#include <algorithm>
#include <cstdlib>

namespace {

// MaybeResize divides by the growth step, so 0 must not get in, and a negative step would shrink
// the bitmap.
void RefuseGrowth(int growBy) {
  if (growBy < 1) {
    TXBase::Raise(TString<char>("A cel array grows by at least one cell"));
  }
}

} // namespace

TCelArray::TCelArray(TBitmapPattern const& pattern)
    : Bitmap(nullptr), OwnsBitmap(true), Offset(0, 0), Capacity(1), CellSize(0, 0), GrowBy(1),
      BkColor(TColor::Black), CellsUsed(0) {
  Init();
  int count = 0;
  for (int k = 0; k < kStateSlots; ++k) {
    // Set bits get consecutive cells. Flags 0x45 has bits 0, 2 and 6, so slot 0 names cell 0, slot
    // 2 cell 1 and the mask slot cell 2; the other slots keep -1. Bit 7 is not looked at.
    if (pattern.Flags & (1u << k)) {
      StateCel[k] = static_cast<std::int8_t>(count++);
    }
  }
  // A pattern without images would divide the bitmap's height by zero.
  if (count == 0) {
    TXBase::Raise(TString<char>("A state pattern names no cell"));
  }
  TModule* const common = GetCommonRsc();
  Bitmap = new TBitmap(common ? common->GetHandle() : nullptr, pattern.ResId);
  Capacity = CellsUsed = count;
  CellSize = TSize(Bitmap->Width(), Bitmap->Height() / count);
  if (StateCel[kMaskSlot] >= 0) {
    // Blacken the transparent pixels of every image: drawing then ORs the
    // image over a background from which the mask has cut the opaque part.
    TMemoryDC dc;
    dc.Select(*Bitmap);
    TRect const mask = GetCellRect(StateCel[kMaskSlot]);
    // Inverting the mask makes its transparent pixels 0 and its opaque ones all ones, which is
    // what the SRCAND below needs. The loop stops before the last cell, the mask itself, and the
    // second inversion gives the mask its old form back.
    dc.BitBlt(mask, dc, mask.TopLeft(), NOTSRCCOPY);
    for (int i = 0; i <= count - 2; ++i) {
      dc.BitBlt(GetCellRect(i), dc, mask.TopLeft(), SRCAND);
    }
    dc.BitBlt(mask, dc, mask.TopLeft(), NOTSRCCOPY);
    dc.RestoreBitmap();
  }
}

// A cell size with a zero side is replaced by the bitmap's width and an equal share of its height:
// 50 rows for 3 cells give 16 rows each and 2 unused. CellsUsed reads Capacity in the initializer
// list, so Capacity must stay declared before it.
TCelArray::TCelArray(TBitmap* bitmap, int numCels, TSize celSize, TPoint offset,
                     EAutoDelete autoDelete)
    : Bitmap(bitmap), OwnsBitmap(autoDelete == OwnHandle), Offset(offset),
      Capacity(std::max(numCels, 1)), GrowBy(1), BkColor(TColor::Black), CellsUsed(Capacity) {
  Init();
  CellSize =
      (celSize.cx && celSize.cy) ? celSize : TSize(bitmap->Width(), bitmap->Height() / Capacity);
}

TCelArray::TCelArray(TDib const& dib, int numCels)
    : Bitmap(new TBitmap(dib)), OwnsBitmap(true), Offset(0, 0), Capacity(std::max(numCels, 1)),
      GrowBy(1), BkColor(TColor::Black), CellsUsed(Capacity) {
  Init();
  CellSize = TSize(dib.Width(), std::abs(dib.Height()) / Capacity);
}

// The growth step is checked before a bitmap exists, so a refusal leaves nothing to free. Room for
// at least one cell is made, but CellsUsed stays 0.
TCelArray::TCelArray(TSize const& celSize, unsigned, int initCount, int growBy)
    : Bitmap(nullptr), OwnsBitmap(true), Offset(0, 0), Capacity(0), CellSize(celSize),
      GrowBy(growBy), BkColor(TColor::Black), CellsUsed(0) {
  Init();
  RefuseGrowth(growBy);
  Resize(std::max(initCount, 1));
}

TCelArray::TCelArray(TCelArray const& other)
    : Bitmap(other.OwnsBitmap ? new TBitmap(*other.Bitmap) : other.Bitmap),
      OwnsBitmap(other.OwnsBitmap), Offset(other.Offset), Capacity(other.Capacity),
      CellSize(other.CellSize), GrowBy(other.GrowBy), BkColor(other.BkColor),
      CellsUsed(other.CellsUsed) {
  // The copy keeps the state slots: a copied masked array still draws
  // transparently, its mask cell being where it was.
  std::copy(other.StateCel, other.StateCel + kStateSlots, StateCel);
}

TCelArray& TCelArray::operator=(TCelArray const& other) {
  if (this == &other) {
    return *this;
  }
  // The new bitmap is made before the old one is deleted, so an exception while copying leaves
  // this array as it was. A borrowed bitmap is shared instead of copied.
  TBitmap* const bitmap = other.OwnsBitmap ? new TBitmap(*other.Bitmap) : other.Bitmap;
  if (OwnsBitmap) {
    delete Bitmap;
  }
  Bitmap = bitmap;
  OwnsBitmap = other.OwnsBitmap;
  Capacity = other.Capacity;
  CellSize = other.CellSize;
  Offset = other.Offset;
  // The cells in use stay this array's, but never more than the new bitmap
  // has room for.
  CellsUsed = std::min(CellsUsed, Capacity);
  return *this;
}

TCelArray::~TCelArray() {
  if (OwnsBitmap) {
    delete Bitmap;
  }
}

// A slot of -1 names no cell.
void TCelArray::Init() {
  std::fill(StateCel, StateCel + kStateSlots, static_cast<std::int8_t>(-1));
}

void TCelArray::SetNumCels(int n) {
  Capacity = std::max(n, 1);
  CellsUsed = std::min(CellsUsed, Capacity);
}

void TCelArray::SetNGrowBy(int growBy) {
  RefuseGrowth(growBy);
  GrowBy = growBy;
}

TColor TCelArray::SetBkColor(TColor const& color) {
  TColor const old = BkColor;
  BkColor = color;
  return old;
}

int TCelArray::Add(TBitmap const& image) {
  int const n = CellSize.cy ? image.Height() / CellSize.cy : 0;
  // Growing must come before the bitmap is selected, because Resize deletes the old bitmap and
  // puts a new one in its place.
  if (!MaybeResize(n)) {
    return -1;
  }
  TMemoryDC target;
  target.Select(*Bitmap);
  TMemoryDC source;
  source.Select(image);
  TPoint const at = GetCellOffset(CellsUsed);
  target.BitBlt(at.x, at.y, image.Width(), image.Height(), source, 0, 0, SRCCOPY);
  source.RestoreBitmap();
  target.RestoreBitmap();
  int const first = CellsUsed;
  CellsUsed += n;
  return first;
}

int TCelArray::Add(TCelArray const& src, int index) {
  if (CellsUsed >= Capacity && !Resize(Capacity + GrowBy)) {
    return -1;
  }
  TMemoryDC target;
  target.Select(*Bitmap);
  TMemoryDC source;
  source.Select(*src.Bitmap);
  TPoint const at = GetCellOffset(CellsUsed);
  TPoint const from = src.GetCellOffset(index);
  target.BitBlt(at.x, at.y, CellSize.cx, CellSize.cy, source, from.x, from.y, SRCCOPY);
  source.RestoreBitmap();
  target.RestoreBitmap();
  return CellsUsed++;
}

// A negative index empties the array. Otherwise the cells below move up by one: removing cell 1 of
// 5 copies 3 cells in one BitBlt, which handles the overlap. The capacity stays.
bool TCelArray::Remove(int i) {
  if (i >= CellsUsed) {
    return false;
  }
  if (i < 0) {
    CellsUsed = 0;
    return true;
  }
  if (i < CellsUsed - 1) {
    TMemoryDC dc;
    dc.Select(*Bitmap);
    TPoint const at = GetCellOffset(i);
    dc.BitBlt(at.x, at.y, CellSize.cx, (CellsUsed - i - 1) * CellSize.cy, dc, at.x,
              at.y + CellSize.cy, SRCCOPY);
    dc.RestoreBitmap();
  }
  --CellsUsed;
  return true;
}

bool TCelArray::Replace(int i, TBitmap const& image) {
  if (i < 0 || i >= CellsUsed) {
    return false;
  }
  TMemoryDC target;
  target.Select(*Bitmap);
  TMemoryDC source;
  source.Select(image);
  TPoint const at = GetCellOffset(i);
  target.BitBlt(at.x, at.y, CellSize.cx, CellSize.cy, source, 0, 0, SRCCOPY);
  source.RestoreBitmap();
  target.RestoreBitmap();
  return true;
}

// With a mask the result is built off screen and copied over in one step, which avoids flicker.
// Where the mask is white the AND keeps the background and the cell's black adds nothing; where it
// is black the AND clears the background and the OR puts in the cell's pixel.
bool TCelArray::BitBlt(int i, TDC& dc, int x, int y) {
  TMemoryDC cells(dc);
  cells.Select(*Bitmap);
  TRect const c = GetCellRect(i);
  int const w = CellSize.cx;
  int const h = CellSize.cy;
  if (StateCel[kMaskSlot] < 0) {
    dc.BitBlt(x, y, w, h, cells, c.left, c.top, SRCCOPY);
  } else {
    TRect const m = GetCellRect(StateCel[kMaskSlot]);
    TBitmap work(dc, w, h);
    TMemoryDC workDC(dc);
    workDC.Select(work);
    workDC.BitBlt(0, 0, w, h, dc, x, y, SRCCOPY);
    workDC.BitBlt(0, 0, w, h, cells, m.left, m.top, SRCAND);
    workDC.BitBlt(0, 0, w, h, cells, c.left, c.top, SRCPAINT);
    dc.BitBlt(x, y, w, h, workDC, 0, 0, SRCCOPY);
    workDC.RestoreBitmap();
  }
  cells.RestoreBitmap();
  return true;
}

bool TCelArray::MaybeResize(int need) {
  if (Capacity >= CellsUsed + need) {
    return true;
  }
  int const shortfall = CellsUsed + need - Capacity;
  // Rounds up to whole growth steps, with a full extra step when the shortfall divides evenly.
  // Capacity 4, 3 cells used, 4 needed and a step of 2 give a shortfall of 3 and a new capacity of
  // 8.
  return Resize(Capacity + GrowBy * (shortfall / GrowBy + 1));
}

bool TCelArray::Resize(int n) {
  if (!OwnsBitmap) {
    return false;
  }
  TScreenDC screen;
  auto* const bitmap = new TBitmap(screen, CellSize.cx, n * CellSize.cy);
  // Bitmap is null when the constructor of an empty array calls this, and there are no pixels to
  // carry over.
  if (Bitmap) {
    TMemoryDC target;
    target.Select(*bitmap);
    TMemoryDC source;
    source.Select(*Bitmap);
    target.BitBlt(0, 0, CellSize.cx, Capacity * CellSize.cy, source, 0, 0, SRCCOPY);
    // The old bitmap has to leave its context before the delete below, as GDI does not delete a
    // selected bitmap.
    source.RestoreBitmap();
    target.RestoreBitmap();
    delete Bitmap;
  }
  Bitmap = bitmap;
  Capacity = n;
  return true;
}
