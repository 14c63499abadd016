/*
 * Builds GDI pens and brushes for painting code, reusing handles from per-thread caches where it
 * can. A constructor borrows a stock or system object, or turns its arguments into a key and asks
 * the calling thread's cache, or creates a pattern brush directly. Handles passed in with
 * ownership are counted through RefAdd, so copies can share one handle. Hatch brushes go from an
 * eight-byte pattern through a small DIB to a pattern brush, and can be rebuilt in place.
 */
#include "framework/graphics/TPen.h"

#include "framework/graphics/GdiThreadState.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDib.h"

#include <cstring>

namespace {

// A thread without GDI state or without a pen cache gets null, and the pen built from it then
// holds a null handle. CachedBrush follows the same rule.
HANDLE CachedPen(LOGPEN const& record) {
  TGdiThreadState* const state = GetGdiThreadState();
  auto create = [](TPenKey const& key) -> HANDLE { return ::CreatePenIndirect(&key.Value); };
  if (state == nullptr || state->PenCache == nullptr) {
    return nullptr;
  }
  return state->PenCache->Get(TPenKey{record}, create);
}

HANDLE CachedBrush(LOGBRUSH const& record) {
  TGdiThreadState* const state = GetGdiThreadState();
  auto create = [](TBrushKey const& key) -> HANDLE { return ::CreateBrushIndirect(&key.Value); };
  if (state == nullptr || state->BrushCache == nullptr) {
    return nullptr;
  }
  return state->BrushCache->Get(TBrushKey{record}, create);
}

} // namespace

std::uint8_t const THatch8x8Brush::Hatch11F1[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
std::uint8_t const THatch8x8Brush::Hatch22F1[8] = {0x99, 0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC};
std::uint8_t const THatch8x8Brush::Hatch13F1[8] = {0x88, 0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44};
std::uint8_t const THatch8x8Brush::Hatch22B1[8] = {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99};
std::uint8_t const THatch8x8Brush::Hatch13B1[8] = {0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11, 0x88};

TPen::TPen(HPEN handle, EAutoDelete autoDelete) : TGdiObject(handle, autoDelete) {
  if (OwnsHandle) {
    RefAdd(Handle, Pen);
  }
}

TPen::TPen(TColor const& color, int width, int style) {
  // Stock pens belong to the system, so they are marked as not owned and skip RefAdd. Other widths
  // and styles, even in black or white, go to the cache.
  if (width == 1 && style == PS_SOLID) {
    if (color == TColor::Black || color == TColor::White) {
      Handle = ::GetStockObject(color == TColor::Black ? BLACK_PEN : WHITE_PEN);
      OwnsHandle = false;
      return;
    }
  }
  LOGPEN record{static_cast<UINT>(style), {width, 0}, color.GetValue()};
  Handle = CachedPen(record);
}

TPen::TPen(LOGPEN const* record) {
  Handle = CachedPen(*record);
}

// The copy shares the handle and adds its own reference when the source owns it; a borrowed handle
// stays borrowed and uncounted.
TPen::TPen(TPen const& other)
    : TGdiObject(other.Handle, other.OwnsHandle ? OwnHandle : BorrowHandle) {
  if (OwnsHandle) {
    RefAdd(Handle, Pen);
  }
}

TPen::TPen(DWORD penStyle, DWORD width, LOGBRUSH const& brush, DWORD styleCount,
           DWORD const* style) {
  MakeExtended(penStyle, width, brush, styleCount, style);
}

TPen::TPen(DWORD penStyle, DWORD width, TBrush const& brush, DWORD styleCount, DWORD const* style) {
  LOGBRUSH record{};
  brush.GetObjectA(record);
  MakeExtended(penStyle, width, record, styleCount, style);
}

void TPen::MakeExtended(DWORD penStyle, DWORD width, LOGBRUSH const& brush, DWORD styleCount,
                        DWORD const* style) {
  TGdiThreadState* const state = GetGdiThreadState();
  if (state == nullptr || state->ExtPenCache == nullptr) {
    return;
  }
  // The dash lengths are copied into the key, so it does not depend on the caller's array. Without
  // dashes ExtCreatePen gets a null pointer, as it requires for styles other than PS_USERSTYLE.
  TExtPenKey key{brush, penStyle, width, styleCount, {}};
  if (style && styleCount) {
    key.Entries.assign(style, style + styleCount);
  }
  Handle = state->ExtPenCache->Get(key, [](TExtPenKey const& k) -> HANDLE {
    return ::ExtCreatePen(k.Style, k.Width, &k.Brush, k.StyleCount,
                          k.Entries.empty() ? nullptr : k.Entries.data());
  });
}

bool TPen::GetObjectA(LOGPEN& record) const {
  return ::GetObjectA(GetGdiHandle(), sizeof record, &record) != 0;
}

TBrush::TBrush(HBRUSH handle, EAutoDelete autoDelete) : TGdiObject(handle, autoDelete) {
  if (OwnsHandle) {
    RefAdd(Handle, Brush);
  }
}

TBrush::TBrush(TColor const& color, bool realSysColor) {
  // GetSysColorBrush returns a brush the system owns. With overridden colours and no realSysColor,
  // the colour is resolved to its value and cached as a solid brush instead.
  if (color.IsSysColor() && (realSysColor || !UseAltSystemColors())) {
    Handle = ::GetSysColorBrush(static_cast<int>(color.Index()));
    OwnsHandle = false;
    return;
  }
  FromCache(LOGBRUSH{BS_SOLID, color.GetValue(), 0});
}

TBrush::TBrush(TColor const& color, int hatchStyle) {
  if (hatchStyle == -1) {
    FromCache(LOGBRUSH{BS_SOLID, color.GetValue(), 0});
  } else {
    FromCache(LOGBRUSH{BS_HATCHED, color.GetValue(), static_cast<ULONG_PTR>(hatchStyle)});
  }
}

TBrush::TBrush(LOGBRUSH const* record) {
  FromCache(*record);
}

TBrush::TBrush(TBrush const& other)
    : TGdiObject(other.Handle, other.OwnsHandle ? OwnHandle : BorrowHandle) {
  if (OwnsHandle) {
    RefAdd(Handle, Brush);
  }
}

TBrush::TBrush(TBitmap const& pattern) {
  Handle = ::CreatePatternBrush(pattern);
  RefAdd(Handle, Brush);
}

TBrush::TBrush(TDib const& pattern) {
  Handle = ::CreateDIBPatternBrushPt(pattern.GetInfo(), pattern.Usage());
  RefAdd(Handle, Brush);
}

void TBrush::FromCache(LOGBRUSH const& record) {
  Handle = CachedBrush(record);
}

bool TBrush::GetObjectA(LOGBRUSH& record) const {
  return ::GetObjectA(GetGdiHandle(), sizeof record, &record) != 0;
}

THatch8x8Brush::THatch8x8Brush(std::uint8_t const hatch[8], TColor const& fore, TColor const& back)
    : ForeColor(fore.GetValue()), BackColor(back.GetValue()) {
  Handle = Create(hatch, fore, back);
  OwnsHandle = true;
  RefAdd(Handle, Brush);
}

THatch8x8Brush::THatch8x8Brush(THatch8x8Brush const& other)
    : TBrush(other), ForeColor(other.ForeColor), BackColor(other.BackColor) {}

void THatch8x8Brush::Reconstruct(std::uint8_t const hatch[8], TColor const& fore,
                                 TColor const& back) {
  // The old reference has to go before Handle is overwritten, since this object keeps no other
  // record of it. A copy that owns the old handle has its own reference.
  if (OwnsHandle) {
    RefDec(Handle, true);
  }
  Handle = Create(hatch, fore, back);
  OwnsHandle = true;
  RefAdd(Handle, Brush);
  ForeColor = fore.GetValue();
  BackColor = back.GetValue();
}

HBRUSH THatch8x8Brush::Create(std::uint8_t const hatch[8], TColor const& fore, TColor const& back) {
  // Scan lines are padded to 4 bytes, so 8 rows take 32 bytes and the pattern uses the first byte
  // of each. Row 0 lands at offset 28 and row 7 at offset 0; set bits show fore, clear bits back.
  TDib dib(8, 8, 2, DIB_RGB_COLORS);
  std::memset(dib.GetBits(), 0, 32);
  auto* const bits = static_cast<std::uint8_t*>(dib.GetBits());
  for (int i = 0; i < 8; ++i) {
    // The DIB is bottom-up: pattern row 0 is the last scan line.
    bits[(7 - i) * 4] = hatch[i];
  }
  dib.SetColor(0, back);
  dib.SetColor(1, fore);
  return ::CreateDIBPatternBrushPt(dib.GetInfo(), DIB_RGB_COLORS);
}
