/*
 * Keeps one background bitmap per index for the whole process and tiles it over the areas that
 * painters ask for. Setting a slot loads its resource and recolours the greys to the current
 * system colours; painting reads the slot and falls back to a solid colour when it is empty. The
 * colours are fixed at load time, so a change of system colours needs a reload of the slots.
 */
#include "framework/graphics/BackgroundBitmaps.h"

#include "foundation/system/TModule.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TPen.h"

#include <algorithm>
#include <cstdint>

namespace {

// The slot owns Bitmap. Resource stays set when loading fails, so a reload tries again; 0 marks an
// unused slot. Size belongs to the last bitmap loaded, so test Bitmap first.
struct TBackgroundSlot {
  TBitmap* Bitmap = nullptr;
  TSize Size{0, 0};
  INT_PTR Resource = 0;
  int GreyLevel = 0;
};
// Process-wide, set and read on the user-interface thread.
TBackgroundSlot gBackgrounds[kBackgroundBitmapCount];

// The system colour that replaces a grey level, and the reference grey.
TColor const* SystemColorOfGrey(int level) {
  switch (level) {
  case 128:
    return &TColor::Sys3dShadow;
  case 192:
    return &TColor::Sys3dFace;
  case 223:
    return &TColor::Sys3dLight;
  default:
    return nullptr;
  }
}

// Scales a channel so that the reference grey becomes the system colour. With reference 192 and
// system 212, 96 gives 106 and 255 gives 281, which is held at 255 because the cast would wrap it
// to 25.
std::uint8_t Recolour(unsigned channel, unsigned system, unsigned reference) {
  unsigned const value = channel * system / reference;
  return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}

// Returns a new bitmap that the caller owns, or null. Recolouring is skipped when the system
// colour equals the reference grey, since it would change nothing.
TBitmap* LoadBackground(INT_PTR resource, int greyLevel) {
  TModule* const module = ::GetCommonRsc();
  HINSTANCE const instance = module ? module->GetHandle() : ::GetModuleHandleA(nullptr);
  TResId const id(reinterpret_cast<char const*>(resource));
  TColor const* const system = SystemColorOfGrey(greyLevel);
  COLORREF const wanted = system ? system->GetValue() : 0;
  COLORREF const reference = RGB(greyLevel, greyLevel, greyLevel);
  if (system && wanted != reference) {
    try {
      TDib dib(instance, id);
      RGBQUAD* const colors = dib.GetColors();
      // Works on the colour table, so a bitmap without one passes through unchanged.
      for (int i = 0; colors && i < dib.NumColors(); ++i) {
        auto const ref = static_cast<unsigned>(greyLevel);
        colors[i].rgbBlue = Recolour(colors[i].rgbBlue, GetBValue(wanted), ref);
        colors[i].rgbGreen = Recolour(colors[i].rgbGreen, GetGValue(wanted), ref);
        colors[i].rgbRed = Recolour(colors[i].rgbRed, GetRValue(wanted), ref);
      }
      auto* const bitmap = new TBitmap(dib);
      if (bitmap->GetHandle() == nullptr) {
        delete bitmap;
        return nullptr;
      }
      return bitmap;
    } catch (TXGdi const&) {
      // A bitmap that cannot be read leaves its slot empty; painters fill.
      return nullptr;
    }
  }
  auto* const bitmap = new TBitmap(instance, id);
  if (bitmap->GetHandle() == nullptr) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

bool IsValidSlot(int index) {
  return index >= 0 && index < kBackgroundBitmapCount;
}

} // namespace

void SetBackgroundBitmap(INT_PTR resource, EBackgroundBitmap index, int greyLevel, bool force) {
  if (!IsValidSlot(index)) {
    return;
  }
  TBackgroundSlot& slot = gBackgrounds[index];
  if (resource == 0) {
    delete slot.Bitmap;
    slot.Bitmap = nullptr;
    slot.Resource = 0;
    return;
  }
  // The same resource with another grey level also returns here; force is needed to apply it.
  if (resource == slot.Resource && !force) {
    return;
  }
  // Pointers handed out by GetBackgroundBitmap end here, as that function lends the bitmap and the
  // slot keeps it.
  delete slot.Bitmap;
  slot.Bitmap = nullptr;
  slot.GreyLevel = greyLevel;
  slot.Resource = resource;
  slot.Bitmap = LoadBackground(resource, greyLevel);
  if (slot.Bitmap) {
    slot.Size = slot.Bitmap->Size();
  }
}

TBitmap* GetBackgroundBitmap(EBackgroundBitmap index, TSize* size) {
  if (!IsValidSlot(index)) {
    return nullptr;
  }
  if (size) {
    *size = gBackgrounds[index].Size;
  }
  return gBackgrounds[index].Bitmap;
}

void CopyBitmapOverRect(TDC& dc, TBitmap& bitmap, TSize const& bitmapSize, TRect const& rect) {
  // A size of 0 would divide by zero in offset.
  if (bitmapSize.cx <= 0 || bitmapSize.cy <= 0) {
    return;
  }
  TMemoryDC memory(bitmap);
  // Modulo of a negative coordinate still gives an offset inside the tile.
  auto offset = [](int value, int size) { return ((value % size) + size) % size; };
  // Tiles are aligned to the DC's origin and not to rect, so neighbouring areas join without a
  // seam. With a tile 64 wide and rect.left = 100, the first piece starts at column 36 and is 28
  // wide, and the next starts at x = 128 with column 0.
  for (int y = rect.top; y < rect.bottom;) {
    int const row = offset(y, bitmapSize.cy);
    int const bandHeight = std::min<int>(bitmapSize.cy - row, static_cast<int>(rect.bottom) - y);
    for (int x = rect.left; x < rect.right;) {
      int const column = offset(x, bitmapSize.cx);
      int const width = std::min<int>(bitmapSize.cx - column, static_cast<int>(rect.right) - x);
      dc.BitBlt(x, y, width, bandHeight, memory, column, row, SRCCOPY);
      x += bitmapSize.cx - column;
    }
    y += bitmapSize.cy - row;
  }
}

// True means a bitmap was drawn. False comes back both after the solid fill and when nothing was
// painted.
bool PaintBitmapBackground(TDC& dc, EBackgroundBitmap index, TRect const& rect) {
  if (index == BkgndNone || !IsValidSlot(index)) {
    return false;
  }
  TBackgroundSlot& slot = gBackgrounds[index];
  if (slot.Bitmap) {
    CopyBitmapOverRect(dc, *slot.Bitmap, slot.Size, rect);
    return true;
  }
  TBrush const brush(index == BkgndShadow ? TColor::Sys3dShadow : TColor::Sys3dFace);
  dc.Select(brush);
  dc.PatBlt(rect, PATCOPY);
  // Deselects the local brush before it is destroyed.
  dc.RestoreBrush();
  return false;
}

void ReloadBackgroundBitmaps() {
  for (int i = 0; i < kBackgroundBitmapCount; ++i) {
    // A copy, because SetBackgroundBitmap rewrites the slot while its arguments are in use.
    TBackgroundSlot const slot = gBackgrounds[i];
    if (slot.Resource != 0) {
      SetBackgroundBitmap(slot.Resource, static_cast<EBackgroundBitmap>(i), slot.GreyLevel, true);
    }
  }
}
