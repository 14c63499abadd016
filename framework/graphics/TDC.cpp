/*
 * Wraps device contexts: selecting objects, setting attributes, querying, drawing, and obtaining
 * and giving back the context itself. Selection is tracked, so the first selection of a kind keeps
 * the context's original object and later ones drop the reference to the object they replace; the
 * Restore methods put the original back. Destructors restore objects before the handle is
 * released, then clear Handle so that the base destructor has nothing left to do. Attribute
 * setters serve both an output and an attribute context, while drawing goes to the output context.
 */
#include "framework/graphics/TDC.h"

#include "foundation/system/TSystem.h"
#include "framework/base/CallbackGuard.h"
#include "framework/base/CallbackSeries.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TIcon.h"
#include "framework/graphics/TOutputBitmap.h"
#include "framework/graphics/TPalette.h"
#include "framework/graphics/TPen.h"

#include <cstring>

namespace {

// A negative count means a null-terminated text, whose length is measured; with another count the
// text is not read here.
int Length(char const* text, int count) {
  return count < 0 ? static_cast<int>(std::strlen(text)) : count;
}

// What an enumeration hands the system as its data: the caller's visit, the
// caller's data and the guard of the whole series of visits.
template <class Visit> struct TGuardedVisit {
  Visit Function;
  LPARAM Data;
  TCallbackSeries Guard;
};

// The LPARAM carries the address of a TGuardedVisit on the stack of the enumerating method, which
// outlives the visits because the system call returns after the last one. A result of 0 ends the
// enumeration.
int CALLBACK VisitFont(LOGFONTA const* font, TEXTMETRICA const* metrics, DWORD type, LPARAM visit) {
  auto* const self = reinterpret_cast<TGuardedVisit<TFontVisit>*>(visit);
  return self->Guard.Run(0, [&] { return self->Function(*font, *metrics, type, self->Data); });
}

int CALLBACK VisitObject(void* object, LPARAM visit) {
  auto* const self = reinterpret_cast<TGuardedVisit<TObjectVisit>*>(visit);
  return self->Guard.Run(0, [&] { return self->Function(object, self->Data); });
}

} // namespace

TDC::TDC() = default;

// A bare handle is borrowed: this wrapper restores the objects it selected but does not own the
// context.
TDC::TDC(HDC handle) : TGdiBase(handle, BorrowHandle) {}

TDC::TDC(HDC handle, EAutoDelete autoDelete) : TGdiBase(handle, autoDelete) {}

// Does its work for a context whose handle is still set. Derived destructors that give the handle
// back clear Handle first, and RestoreObjects then returns at once.
TDC::~TDC() {
  RestoreObjects();
}

// Forgets the saved objects without selecting them back, so it belongs before the first tracked
// selection.
void TDC::Init() {
  SavedBrush = nullptr;
  SavedPen = nullptr;
  SavedFont = nullptr;
  SavedPalette = nullptr;
}

// Here the attribute context is the output context itself. The setters and TMemoryDC's destructor
// still allow for the two to differ.
HDC TDC::GetAttributeHDC() const {
  return GetHDC();
}

// Suppose A and then B are selected into a fresh context. A gains a reference and the original
// goes into saved; then B gains one and A, which came out, loses one. A failed selection changes
// no count. On entry saved must belong to the same kind of object as the one selected.
void TDC::SelectObjectTracked(HGDIOBJ object, HGDIOBJ& saved) {
  HGDIOBJ const old = ::SelectObject(GetHDC(), object);
  if (old == nullptr || old == HGDI_ERROR) {
    return;
  }
  // The new object is counted before the old one is released, so selecting the same handle again
  // does not let its count drop in between.
  TGdiObject::RefInc(object);
  if (reinterpret_cast<std::uintptr_t>(old) < 2) {
    return;
  }
  if (saved) {
    // The old object is one this wrapper selected earlier.
    TGdiObject::RefDec(old, false);
  } else {
    saved = old;
  }
}

void TDC::RestoreTracked(HGDIOBJ& saved) {
  if (saved == nullptr) {
    return;
  }
  // The original goes in first and the object that came out loses its reference afterwards, since
  // GDI cannot delete an object while it is selected.
  HGDIOBJ const out = ::SelectObject(GetHDC(), saved);
  if (out && out != HGDI_ERROR) {
    TGdiObject::RefDec(out, false);
  }
  // Cleared even when the selection failed, so a later restore does not try again.
  saved = nullptr;
}

void TDC::Select(TPen const& pen) {
  // Works on a local copy because the tracking takes an HGDIOBJ by reference, to which a typed
  // handle member cannot bind. The result must be written back, or the original pen would be lost.
  HGDIOBJ saved = SavedPen;
  SelectObjectTracked(pen.GetGdiHandle(), saved);
  SavedPen = static_cast<HPEN>(saved);
}

void TDC::Select(TBrush const& brush) {
  HGDIOBJ saved = SavedBrush;
  SelectObjectTracked(brush.GetGdiHandle(), saved);
  SavedBrush = static_cast<HBRUSH>(saved);
}

void TDC::Select(TFont const& font) {
  HGDIOBJ saved = SavedFont;
  SelectObjectTracked(font.GetGdiHandle(), saved);
  SavedFont = static_cast<HFONT>(saved);
}

// Palettes need SelectPalette, as SelectObject does not take them, so the counting of
// SelectObjectTracked is repeated here. The palette is not realized; callers do that with
// RealizePalette.
void TDC::Select(TPalette const& palette, bool forceBackground) {
  HPALETTE const old = ::SelectPalette(GetHDC(), palette, forceBackground);
  if (old == nullptr) {
    return;
  }
  TGdiObject::RefInc(palette.GetGdiHandle());
  if (reinterpret_cast<std::uintptr_t>(old) < 2) {
    return;
  }
  // A saved palette means that the one coming out was selected through this wrapper and holds a
  // reference to drop.
  if (SavedPalette) {
    TGdiObject::RefDec(old, false);
  } else {
    SavedPalette = old;
  }
}

void TDC::SelectStockObject(int index) {
  HGDIOBJ const stock = ::GetStockObject(index);
  HGDIOBJ const old = ::SelectObject(GetHDC(), stock);
  if (index > 17 || index == 9 || old == nullptr || old == HGDI_ERROR) {
    return;
  }
  TGdiObject::TType type;
  HGDIOBJ* saved;
  HGDIOBJ brush = SavedBrush, pen = SavedPen, font = SavedFont, palette = SavedPalette;
  // Stock objects 0 to 5 are brushes, 6 to 8 pens and 15 the default palette; what is left up to
  // 17 are fonts. Index 9 has already returned.
  if (index <= 5) {
    type = TGdiObject::Brush;
    saved = &brush;
  } else if (index <= 8) {
    type = TGdiObject::Pen;
    saved = &pen;
  } else if (index == 15) {
    type = TGdiObject::Palette;
    saved = &palette;
  } else {
    type = TGdiObject::Font;
    saved = &font;
  }
  // Registered with its type, unlike in SelectObjectTracked, because the system supplies stock
  // objects and no wrapper constructor has entered this one.
  TGdiObject::RefAdd(stock, type);
  if (reinterpret_cast<std::uintptr_t>(old) >= 2) {
    if (*saved) {
      TGdiObject::RefDec(old, false);
    } else {
      *saved = old;
    }
  }
  // The choice above worked on copies through one pointer. At most one of the four has changed,
  // and the others are written back as they were.
  SavedBrush = static_cast<HBRUSH>(brush);
  SavedPen = static_cast<HPEN>(pen);
  SavedFont = static_cast<HFONT>(font);
  SavedPalette = static_cast<HPALETTE>(palette);
}

void TDC::SelectFont(EFontType type) {
  Select(GetFont(type));
}

// RestoreTracked clears just the local copy, so the member has to be cleared here too; otherwise
// the next selection would take the pen coming out for one of its own.
void TDC::RestorePen() {
  HGDIOBJ saved = SavedPen;
  RestoreTracked(saved);
  SavedPen = nullptr;
}

void TDC::RestoreBrush() {
  HGDIOBJ saved = SavedBrush;
  RestoreTracked(saved);
  SavedBrush = nullptr;
}

void TDC::RestoreFont() {
  HGDIOBJ saved = SavedFont;
  RestoreTracked(saved);
  SavedFont = nullptr;
}

// Counterpart of the palette Select: the original comes back through SelectPalette in the
// foreground mode, and the palette that leaves loses its reference.
void TDC::RestorePalette() {
  if (SavedPalette) {
    HPALETTE const out = ::SelectPalette(GetHDC(), SavedPalette, FALSE);
    if (out) {
      TGdiObject::RefDec(out, false);
    }
    SavedPalette = nullptr;
  }
}

// Each restore does nothing when no object was saved, so a second call has no effect. The
// destructors along the class chain rely on this, since more than one of them calls it.
void TDC::RestoreObjects() {
  if (Handle) {
    RestorePen();
    RestoreBrush();
    RestoreFont();
    RestorePalette();
  }
}

int TDC::SaveDC() {
  return ::SaveDC(GetHDC());
}
bool TDC::RestoreDC(int saved) {
  return ::RestoreDC(GetHDC(), saved) != 0;
}
// Like the other queries of mapping, text and fonts, this asks the attribute context, whose
// answers can differ from those of the output context.
int TDC::GetDeviceCaps(int index) const {
  return ::GetDeviceCaps(GetAttributeHDC(), index);
}
bool TDC::ResetDCA(DEVMODEA& mode) {
  return ::ResetDCA(GetHDC(), &mode) != nullptr;
}

// Setters go to the output context first when the attribute context is
// another, then to the attribute context, whose answer is kept.
#define BOTH_CONTEXTS(call)                                                                        \
  do {                                                                                             \
    HDC const attr = GetAttributeHDC();                                                            \
    if (GetHDC() != attr) {                                                                        \
      HDC const dc = GetHDC();                                                                     \
      (void)(call);                                                                                \
    }                                                                                              \
    HDC const dc = attr;                                                                           \
    result = (call);                                                                               \
  } while (0)

// The macro declares dc around each of its two uses of the call, so the expression must name dc
// and the method must declare result. The colour is resolved here: a system colour overridden
// later does not change what the context already holds.
TColor TDC::SetBkColor(TColor const& color) {
  COLORREF result;
  BOTH_CONTEXTS(::SetBkColor(dc, color.GetValue()));
  return TColor(result);
}
TColor TDC::SetTextColor(TColor const& color) {
  COLORREF result;
  BOTH_CONTEXTS(::SetTextColor(dc, color.GetValue()));
  return TColor(result);
}
int TDC::SetMapMode(int mode) {
  int result;
  BOTH_CONTEXTS(::SetMapMode(dc, mode));
  return result;
}
// With two contexts old is written twice; the attribute context comes last, so the caller receives
// its former origin. The same holds for the other setters with an old parameter.
bool TDC::SetViewportOrg(TPoint const& origin, TPoint* old) {
  BOOL result;
  BOTH_CONTEXTS(::SetViewportOrgEx(dc, origin.x, origin.y, old));
  return result != 0;
}
bool TDC::OffsetViewportOrg(TPoint const& delta, TPoint* old) {
  BOOL result;
  BOTH_CONTEXTS(::OffsetViewportOrgEx(dc, delta.x, delta.y, old));
  return result != 0;
}
bool TDC::SetViewportExt(TSize const& extent, TSize* old) {
  BOOL result;
  BOTH_CONTEXTS(::SetViewportExtEx(dc, extent.cx, extent.cy, old));
  return result != 0;
}
bool TDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom, TSize* old) {
  BOOL result;
  BOTH_CONTEXTS(::ScaleViewportExtEx(dc, xNum, xDenom, yNum, yDenom, old));
  return result != 0;
}
bool TDC::SetWindowExt(TSize const& extent, TSize* old) {
  BOOL result;
  BOTH_CONTEXTS(::SetWindowExtEx(dc, extent.cx, extent.cy, old));
  return result != 0;
}
bool TDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom, TSize* old) {
  BOOL result;
  BOTH_CONTEXTS(::ScaleWindowExtEx(dc, xNum, xDenom, yNum, yDenom, old));
  return result != 0;
}
bool TDC::SetWindowOrg(TPoint const& origin, TPoint* old) {
  BOOL result;
  BOTH_CONTEXTS(::SetWindowOrgEx(dc, origin.x, origin.y, old));
  return result != 0;
}
bool TDC::OffsetWindowOrg(TPoint const& delta, TPoint* old) {
  BOOL result;
  BOTH_CONTEXTS(::OffsetWindowOrgEx(dc, delta.x, delta.y, old));
  return result != 0;
}
int TDC::SetBkMode(int mode) {
  int result;
  BOTH_CONTEXTS(::SetBkMode(dc, mode));
  return result;
}
int TDC::SetPolyFillMode(int mode) {
  int result;
  BOTH_CONTEXTS(::SetPolyFillMode(dc, mode));
  return result;
}
int TDC::SetROP2(int mode) {
  int result;
  BOTH_CONTEXTS(::SetROP2(dc, mode));
  return result;
}
int TDC::SetStretchBltMode(int mode) {
  int result;
  BOTH_CONTEXTS(::SetStretchBltMode(dc, mode));
  return result;
}
unsigned TDC::SetTextAlign(unsigned flags) {
  UINT result;
  BOTH_CONTEXTS(::SetTextAlign(dc, flags));
  return result;
}
int TDC::SetTextCharacterExtra(int extra) {
  int result;
  BOTH_CONTEXTS(::SetTextCharacterExtra(dc, extra));
  return result;
}
DWORD TDC::SetMapperFlags(DWORD flags) {
  DWORD result;
  BOTH_CONTEXTS(::SetMapperFlags(dc, flags));
  return result;
}
bool TDC::SetMiterLimit(float limit, float* old) {
  BOOL result;
  BOTH_CONTEXTS(::SetMiterLimit(dc, limit, old));
  return result != 0;
}
// The system accepts a world transform only in the advanced graphics mode, which the caller must
// have set on the context.
bool TDC::SetWorldTransform(XFORM const& transform) {
  BOOL result;
  BOTH_CONTEXTS(::SetWorldTransform(dc, &transform));
  return result != 0;
}
bool TDC::ModifyWorldTransform(XFORM const& transform, DWORD mode) {
  BOOL result;
  BOTH_CONTEXTS(::ModifyWorldTransform(dc, &transform, mode));
  return result != 0;
}
#undef BOTH_CONTEXTS

bool TDC::SetTextJustification(int breakExtra, int breakCount) {
  return ::SetTextJustification(GetAttributeHDC(), breakExtra, breakCount) != 0;
}

bool TDC::GetViewportOrg(TPoint& origin) const {
  return ::GetViewportOrgEx(GetAttributeHDC(), &origin) != 0;
}
// The point starts at zero and stays there if the system call fails, so this form gives no sign of
// an error. The other value-returning forms do the same.
TPoint TDC::GetViewportOrg() const {
  TPoint p(0, 0);
  GetViewportOrg(p);
  return p;
}
bool TDC::GetViewportExt(TSize& extent) const {
  return ::GetViewportExtEx(GetAttributeHDC(), &extent) != 0;
}
TSize TDC::GetViewportExt() const {
  TSize s(0, 0);
  GetViewportExt(s);
  return s;
}
bool TDC::GetWindowOrg(TPoint& origin) const {
  return ::GetWindowOrgEx(GetAttributeHDC(), &origin) != 0;
}
TPoint TDC::GetWindowOrg() const {
  TPoint p(0, 0);
  GetWindowOrg(p);
  return p;
}
bool TDC::GetWindowExt(TSize& extent) const {
  return ::GetWindowExtEx(GetAttributeHDC(), &extent) != 0;
}
TSize TDC::GetWindowExt() const {
  TSize s(0, 0);
  GetWindowExt(s);
  return s;
}
// Converts the points in place with the mapping of the attribute context.
bool TDC::DPtoLP(TPoint* points, int count) const {
  return ::DPtoLP(GetAttributeHDC(), points, count) != 0;
}
bool TDC::LPtoDP(TPoint* points, int count) const {
  return ::LPtoDP(GetAttributeHDC(), points, count) != 0;
}
TColor TDC::GetNearestColor(TColor const& color) const {
  return TColor(::GetNearestColor(GetAttributeHDC(), color.GetValue()));
}
bool TDC::GetTextExtent(char const* text, int count, TSize& size) const {
  return ::GetTextExtentPoint32A(GetAttributeHDC(), text, Length(text, count), &size) != 0;
}
TSize TDC::GetTextExtent(char const* text, int count) const {
  TSize size(0, 0);
  GetTextExtent(text, count, size);
  return size;
}
TSize TDC::GetTabbedTextExtentA(char const* text, int count, int numPositions,
                                int const* positions) const {
  // The system packs the extent into one 32-bit value with the width in the low word and the
  // height in the high word, so neither can exceed 65535.
  DWORD const packed =
      ::GetTabbedTextExtentA(GetAttributeHDC(), text, Length(text, count), numPositions, positions);
  return TSize(LOWORD(packed), HIWORD(packed));
}
bool TDC::GetTextMetricsA(TEXTMETRICA& metrics) const {
  return ::GetTextMetricsA(GetAttributeHDC(), &metrics) != 0;
}
bool TDC::GetCharWidthA(unsigned first, unsigned last, int* widths) const {
  return ::GetCharWidthA(GetAttributeHDC(), first, last, widths) != 0;
}
bool TDC::GetDCOrg(TPoint& origin) const {
  return ::GetDCOrgEx(GetAttributeHDC(), &origin) != 0;
}
DWORD TDC::GetGlyphOutlineA(unsigned character, unsigned format, GLYPHMETRICS& metrics,
                            DWORD bufferSize, void* buffer, MAT2 const& transform) const {
  return ::GetGlyphOutlineA(GetAttributeHDC(), character, format, &metrics, bufferSize, buffer,
                            &transform);
}
DWORD TDC::GetKerningPairsA(DWORD count, KERNINGPAIR* pairs) const {
  return ::GetKerningPairsA(GetAttributeHDC(), count, pairs);
}
unsigned TDC::GetOutlineTextMetricsA(unsigned size, OUTLINETEXTMETRICA* metrics) const {
  return ::GetOutlineTextMetricsA(GetAttributeHDC(), size, metrics);
}
bool TDC::GetCharABCWidthsA(unsigned first, unsigned last, ABC* widths) const {
  return ::GetCharABCWidthsA(GetAttributeHDC(), first, last, widths) != 0;
}
bool TDC::GetAspectRatioFilter(TSize& size) const {
  return ::GetAspectRatioFilterEx(GetAttributeHDC(), &size) != 0;
}
// The visit and its data travel in one local record, because the system passes a single LPARAM
// through to VisitFont.
int TDC::EnumFontsA(char const* face, TFontVisit visit, LPARAM data) const {
  TGuardedVisit<TFontVisit> guarded{visit, data, {}};
  TKeptDuringCall call;
  int const result =
      ::EnumFontsA(GetAttributeHDC(), face, VisitFont, reinterpret_cast<LPARAM>(&guarded));
  // Called after the system's enumeration has returned, because an exception must not unwind
  // through the system's own frames.
  call.RethrowFirst();
  return result;
}
int TDC::EnumFontFamiliesA(char const* family, TFontVisit visit, LPARAM data) const {
  TGuardedVisit<TFontVisit> guarded{visit, data, {}};
  TKeptDuringCall call;
  int const result =
      ::EnumFontFamiliesA(GetAttributeHDC(), family, VisitFont, reinterpret_cast<LPARAM>(&guarded));
  call.RethrowFirst();
  return result;
}
DWORD TDC::GetFontData(DWORD table, DWORD offset, void* buffer, DWORD size) const {
  return ::GetFontData(GetAttributeHDC(), table, offset, buffer, size);
}

TPoint TDC::GetBrushOrg() const {
  POINT p{};
  ::GetBrushOrgEx(GetHDC(), &p);
  return TPoint(p.x, p.y);
}
bool TDC::SetBrushOrg(TPoint const& origin, TPoint* old) {
  return ::SetBrushOrgEx(GetHDC(), origin.x, origin.y, old) != 0;
}
// Works like the font enumerations but asks the output context, since the pens or brushes listed
// are those of the device drawn on.
int TDC::EnumObjects(int objectType, TObjectVisit visit, LPARAM data) {
  TGuardedVisit<TObjectVisit> guarded{visit, data, {}};
  TKeptDuringCall call;
  int const result =
      ::EnumObjects(GetHDC(), objectType, VisitObject, reinterpret_cast<LPARAM>(&guarded));
  call.RethrowFirst();
  return result;
}
unsigned TDC::GetSystemPaletteEntries(int start, int count, PALETTEENTRY* entries) const {
  return ::GetSystemPaletteEntries(GetHDC(), static_cast<UINT>(start), static_cast<UINT>(count),
                                   entries);
}
TPoint TDC::GetCurrentPosition() const {
  POINT p{};
  ::GetCurrentPositionEx(GetHDC(), &p);
  return TPoint(p.x, p.y);
}

TRect TDC::GetClipBox() const {
  TRect rect(0, 0, 0, 0);
  GetClipBox(rect);
  return rect;
}
int TDC::ExcludeClipRect(TRect const& r) {
  return ::ExcludeClipRect(GetHDC(), r.left, r.top, r.right, r.bottom);
}
int TDC::IntersectClipRect(TRect const& r) {
  return ::IntersectClipRect(GetHDC(), r.left, r.top, r.right, r.bottom);
}
int TDC::ExtSelectClipRgn(TRegion const& region, int mode) {
  return ::ExtSelectClipRgn(GetHDC(), region, mode);
}
// The system copies the region, so the caller may change or destroy its own afterwards without
// affecting the clipping.
int TDC::SelectClipRgn(TRegion const& region) {
  return ::SelectClipRgn(GetHDC(), region);
}
// Copies the clipping into an existing region, so the argument must already hold a valid handle.
int TDC::GetClipRgn(TRegion& region) const {
  return ::GetClipRgn(GetHDC(), region);
}
unsigned TDC::GetBoundsRect(TRect& bounds, unsigned flags) const {
  return ::GetBoundsRect(GetHDC(), &bounds, flags);
}
unsigned TDC::SetBoundsRect(TRect const& bounds, unsigned flags) {
  return ::SetBoundsRect(GetHDC(), &bounds, flags);
}

bool TDC::FrameRect(int l, int t, int r, int b, TBrush const& brush) {
  return FrameRect(TRect(l, t, r, b), brush);
}
bool TDC::FrameRect(TRect const& rect, TBrush const& brush) {
  return ::FrameRect(GetHDC(), &rect, brush) != 0;
}
bool TDC::FillRect(int l, int t, int r, int b, TBrush const& brush) {
  return FillRect(TRect(l, t, r, b), brush);
}
bool TDC::FillRect(TRect const& rect, TBrush const& brush) {
  return ::FillRect(GetHDC(), &rect, brush) != 0;
}
bool TDC::InvertRect(TRect const& rect) {
  ::InvertRect(GetHDC(), &rect);
  return true;
}
bool TDC::DrawFocusRect(TRect const& rect) {
  ::DrawFocusRect(GetHDC(), &rect);
  return true;
}
bool TDC::FillRgn(TRegion const& region, TBrush const& brush) {
  return ::FillRgn(GetHDC(), region, brush) != 0;
}
bool TDC::FrameRgn(TRegion const& region, TBrush const& brush, TPoint const& size) {
  return ::FrameRgn(GetHDC(), region, brush, size.x, size.y) != 0;
}
bool TDC::InvertRgn(TRegion const& region) {
  return ::InvertRgn(GetHDC(), region) != 0;
}
bool TDC::PaintRgn(TRegion const& region) {
  return ::PaintRgn(GetHDC(), region) != 0;
}

// An opaque text output without characters fills the rectangle with the background colour, so no
// brush has to be created or selected. The context keeps the new background colour afterwards.
void TDC::FillSolidRect(TRect const& rect, COLORREF color) {
  ::SetBkColor(GetHDC(), color);
  ::ExtTextOutA(GetHDC(), 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}
// Fills with whatever background colour the context has at the moment; the forms with a colour set
// it first and leave it set.
void TDC::TextRect(TRect const& rect) {
  ::ExtTextOutA(GetHDC(), 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}
void TDC::TextRect(int l, int t, int r, int b) {
  TextRect(TRect(l, t, r, b));
}
void TDC::TextRect(TRect const& rect, TColor const& color) {
  SetBkColor(color);
  TextRect(rect);
}
void TDC::TextRect(int l, int t, int r, int b, TColor const& color) {
  TextRect(TRect(l, t, r, b), color);
}

// Draws separate line segments, two points each, so points must hold twice as many entries as
// lines: 3 lines need 6 points.
bool TDC::PolyPolyline(TPoint const* points, int lines) {
  TArray<int>& counts = GetThreadIntArray(1);
  // The array is kept between calls and is extended here, not rewritten. Its existing entries are
  // taken to be 2, so nothing else may leave other values in this thread array.
  while (static_cast<int>(counts.GetNumBusySlots()) < lines) {
    counts.Add(2);
  }
  static_assert(sizeof(int) == sizeof(DWORD), "counts are 32-bit");
  return ::PolyPolyline(GetHDC(), points, reinterpret_cast<DWORD const*>(&counts[0]),
                        static_cast<DWORD>(lines)) != 0;
}

bool TDC::DrawFrame(TRect const& r) {
  TArray<TPoint>& points = GetThreadPointArray(0);
  // The shared array may still hold points of an earlier use, and they must go before the five new
  // ones are added.
  points.Cut(0, points.GetNumBusySlots());
  points.Add(TPoint(r.left, r.top));
  points.Add(TPoint(r.right, r.top));
  points.Add(TPoint(r.right, r.bottom));
  points.Add(TPoint(r.left, r.bottom));
  // The first corner is repeated because Polyline does not close a figure itself. Unlike a
  // rectangle call this uses just the pen and leaves the inside untouched.
  points.Add(TPoint(r.left, r.top));
  return ::Polyline(GetHDC(), &points[0], 5) != 0;
}

// Paints four strips that run around the frame without overlapping. For a rectangle from 0,0 to
// 100,50 with w and h of 2, the left strip covers rows 0 to 47, the top columns 2 to 99, the
// bottom columns 0 to 97 and the right rows 2 to 49, so each corner belongs to one strip.
void TDC::UvelleFastWindowFrame(TBrush const& brush, TRect const& rect, int w, int h) {
  Select(brush);
  int const l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  ::PatBlt(GetHDC(), l, t, w, b - t - h, PATCOPY);
  ::PatBlt(GetHDC(), l + w, t, r - l - w, h, PATCOPY);
  ::PatBlt(GetHDC(), l, b - h, r - l - w, h, PATCOPY);
  ::PatBlt(GetHDC(), r - w, t + h, w, b - t - h, PATCOPY);
  // Goes back to the brush the context had before the first tracked selection, not to one that was
  // selected through this wrapper before the call.
  RestoreBrush();
}

bool TDC::BitBlt(int x, int y, int w, int h, TDC const& src, int srcX, int srcY, DWORD rop) {
  return ::BitBlt(GetHDC(), x, y, w, h, src, srcX, srcY, rop) != 0;
}
bool TDC::BitBlt(TRect const& d, TDC const& src, TPoint const& s, DWORD rop) {
  return BitBlt(d.left, d.top, d.Width(), d.Height(), src, s.x, s.y, rop);
}
bool TDC::PatBlt(int x, int y, int w, int h, DWORD rop) {
  return ::PatBlt(GetHDC(), x, y, w, h, rop) != 0;
}
bool TDC::PatBlt(TRect const& d, DWORD rop) {
  return PatBlt(d.left, d.top, d.Width(), d.Height(), rop);
}
bool TDC::StretchBlt(TRect const& d, TDC const& src, TRect const& s, DWORD rop) {
  return ::StretchBlt(GetHDC(), d.left, d.top, d.Width(), d.Height(), src, s.left, s.top, s.Width(),
                      s.Height(), rop) != 0;
}
bool TDC::MaskBlt(TRect const& d, TDC const& src, TPoint const& s, TBitmap const& mask,
                  TPoint const& m, DWORD rop) {
  return ::MaskBlt(GetHDC(), d.left, d.top, d.Width(), d.Height(), src, s.x, s.y, mask, m.x, m.y,
                   rop) != 0;
}
// The destination is a parallelogram given by three points, for the source's upper left, upper
// right and lower left corners; the system derives the fourth. Without a mask the whole source
// rectangle is copied.
bool TDC::PlgBlt(TPoint const* dest, TDC const& src, TRect const& s, TBitmap const* mask,
                 TPoint const& m) {
  return ::PlgBlt(GetHDC(), dest, src, s.left, s.top, s.Width(), s.Height(),
                  mask ? static_cast<HBITMAP>(*mask) : nullptr, m.x, m.y) != 0;
}
// The region and the rectangle for the uncovered area are both optional; a null leaves that result
// out.
bool TDC::ScrollDC(int dx, int dy, TRect const& scroll, TRect const& clip, TRegion* update,
                   TRect* updateRect) {
  return ::ScrollDC(GetHDC(), dx, dy, &scroll, &clip, update ? static_cast<HRGN>(*update) : nullptr,
                    updateRect) != 0;
}
// The DIB supplies the header that describes the wanted format and the buffer that receives the
// pixels, so both must be set up beforehand. The bitmap must not be selected into a context during
// the call.
int TDC::GetDIBits(TBitmap const& bitmap, TDib& dib) const {
  return ::GetDIBits(GetHDC(), bitmap, 0, static_cast<UINT>(dib.Height()), dib.GetBits(),
                     dib.GetInfo(), dib.Usage());
}
int TDC::SetDIBits(TBitmap& bitmap, TDib const& dib) {
  return ::SetDIBits(GetHDC(), bitmap, 0, static_cast<UINT>(dib.Height()), dib.GetBits(),
                     dib.GetInfo(), dib.Usage());
}
int TDC::SetDIBitsToDevice(TRect const& d, TPoint const& s, TDib const& dib) {
  return ::SetDIBitsToDevice(
      GetHDC(), d.left, d.top, static_cast<DWORD>(d.Width()), static_cast<DWORD>(d.Height()), s.x,
      s.y, 0, static_cast<UINT>(dib.Height()), dib.GetBits(), dib.GetInfo(), dib.Usage());
}
int TDC::StretchDIBits(TRect const& d, TRect const& s, TDib const& dib, DWORD rop) {
  return ::StretchDIBits(GetHDC(), d.left, d.top, d.Width(), d.Height(), s.left, s.top, s.Width(),
                         s.Height(), dib.GetBits(), dib.GetInfo(), dib.Usage(), rop);
}
// Source and target have the same size in logical units, so the image is scaled just as far as the
// mapping mode scales.
int TDC::StretchDIBits(int x, int y, TDib const& dib, DWORD rop) {
  return StretchDIBits(TRect(x, y, x + dib.Width(), y + dib.Height()),
                       TRect(0, 0, dib.Width(), dib.Height()), dib, rop);
}

// Returns a bare handle that is not entered in the handle table, so the caller takes over its
// ownership. The address of the pixels comes back through bits and is valid as long as the bitmap
// exists.
HBITMAP TDC::CreateDIBSection(BITMAPINFO const& info, unsigned usage, void** bits, HANDLE section,
                              DWORD offset) const {
  return ::CreateDIBSection(GetHDC(), &info, usage, bits, section, offset);
}
HBITMAP TDC::CreateDIBSection(TDib const& dib, void** bits, HANDLE section, DWORD offset) const {
  return CreateDIBSection(*dib.GetInfo(), dib.Usage(), bits, section, offset);
}

bool TDC::DrawIcon(int x, int y, TIcon const& icon) {
  return ::DrawIcon(GetHDC(), x, y, icon) != 0;
}
// Passes the icon's own width and height, whereas the plain DrawIcon leaves the size to the
// system's standard icon size.
bool TDC::DrawIconEx(int x, int y, TIcon const& icon) {
  return ::DrawIconEx(GetHDC(), x, y, icon, icon.GetWidth(), icon.GetHeight(), 0, nullptr,
                      DI_NORMAL) != 0;
}
// The step picks the frame of an animated cursor; a brush makes the system compose the image off
// screen over that background first.
bool TDC::DrawIcon(int x, int y, TIcon const& icon, int w, int h, int step, HBRUSH brush,
                   unsigned flags) {
  return ::DrawIconEx(GetHDC(), x, y, icon, w, h, static_cast<UINT>(step), brush, flags) != 0;
}
bool TDC::DrawCursor(int x, int y, TCursor const& cursor) {
  return ::DrawIcon(GetHDC(), x, y, cursor) != 0;
}
bool TDC::DrawCursor(int x, int y, TCursor const& cursor, int w, int h, int step, HBRUSH brush,
                     unsigned flags) {
  return ::DrawIconEx(GetHDC(), x, y, cursor, w, h, static_cast<UINT>(step), brush, flags) != 0;
}

bool TDC::TextOutA(int x, int y, char const* text, int count) {
  return ::TextOutA(GetHDC(), x, y, text, Length(text, count)) != 0;
}
bool TDC::ExtTextOutA(int x, int y, std::uint16_t options, TRect const* rect, char const* text,
                      int count, int const* dx) {
  return ::ExtTextOutA(GetHDC(), x, y, options, rect, text, static_cast<UINT>(Length(text, count)),
                       dx) != 0;
}
bool TDC::TabbedTextOutA(TPoint const& p, char const* text, int count, int numPositions,
                         int const* positions, int tabOrigin, TSize& size) {
  LONG const packed = ::TabbedTextOutA(GetHDC(), p.x, p.y, text, Length(text, count), numPositions,
                                       positions, tabOrigin);
  // The extent comes back packed as in GetTabbedTextExtentA, with the width in the low word and
  // the height in the high word.
  size = TSize(LOWORD(packed), HIWORD(packed));
  return true;
}
// The count goes through unmeasured because DrawTextA itself takes -1 for a null-terminated text.
// The rectangle is not const: with DT_CALCRECT the system writes the needed size into it.
int TDC::DrawTextA(char const* text, int count, TRect& rect, unsigned format) {
  return ::DrawTextA(GetHDC(), text, count, &rect, format);
}
bool TDC::GrayStringA(TBrush const& brush, GRAYSTRINGPROC output, char const* text, int count,
                      TRect const& r) {
  // A negative count becomes 0, which tells the system to measure the text itself. The text
  // travels as the LPARAM that a custom output procedure receives.
  return ::GrayStringA(GetHDC(), brush, output, reinterpret_cast<LPARAM>(text),
                       count < 0 ? 0 : count, r.left, r.top, r.Width(), r.Height()) != 0;
}
bool TDC::PolyTextOutA(TPolyText const* texts, int n) {
  // Just the NT platform with more than one text uses the combined call. Elsewhere, and for a
  // single text, the loop below draws the entries one at a time.
  if (TSystem::GetPlatformId() == VER_PLATFORM_WIN32_NT && n > 1) {
    return ::PolyTextOutA(GetHDC(), texts, n) != 0;
  }
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    TPolyText const& t = texts[i];
    // The drawing call stands to the left of && so that the texts after a failed one are still
    // drawn; one failure is enough to make the result false.
    ok = ::ExtTextOutA(GetHDC(), t.x, t.y, t.uiFlags, &t.rcl, t.lpstr, t.n, t.pdx) != 0 && ok;
  }
  return ok;
}

TCreatedDC::TCreatedDC(char const* driver, char const* device, char const* output,
                       DEVMODEA const* init)
    : TDC(::CreateDCA(driver, device, output, init), OwnHandle) {}
TCreatedDC::TCreatedDC(HDC handle, EAutoDelete autoDelete) : TDC(handle, autoDelete) {}
// The selected objects must come out before DeleteDC, while the handle is still valid. Clearing
// Handle afterwards keeps the base destructor from using a context that no longer exists.
TCreatedDC::~TCreatedDC() {
  RestoreObjects();
  if (OwnsHandle && Handle) {
    ::DeleteDC(GetHDC());
  }
  Handle = nullptr;
}

// An information context answers queries about the device but cannot be drawn on.
TIC::TIC(char const* driver, char const* device, char const* output, DEVMODEA const* init)
    : TCreatedDC(::CreateICA(driver, device, output, init), OwnHandle) {}

TMemoryDC::TMemoryDC() {
  Acquire();
}
// A context compatible with a given one is created afresh and owned; the pool serves the forms
// that ask for no particular device.
TMemoryDC::TMemoryDC(TDC const& compatible)
    : TCreatedDC(::CreateCompatibleDC(compatible), OwnHandle) {}
// The bitmap must not be selected in another context, since GDI allows one at a time; the
// selection would then fail and leave the context's own bitmap in place.
TMemoryDC::TMemoryDC(TBitmap& bitmap) {
  Acquire();
  Select(bitmap);
}
TMemoryDC::TMemoryDC(HDC handle, EAutoDelete autoDelete) : TCreatedDC(handle, autoDelete) {}
TMemoryDC::TMemoryDC(char const* driver, char const* device, char const* output,
                     DEVMODEA const* init)
    : TCreatedDC(driver, device, output, init) {}

// Takes a context from the pool, or creates a screen-compatible one when the pool gives none.
// OwnsHandle records which it was: false sends the handle to ReleasePoolDC on destruction, true
// has TCreatedDC delete it.
void TMemoryDC::Acquire() {
  HDC const pooled = AcquirePoolDC();
  if (pooled) {
    Handle = pooled;
    OwnsHandle = false;
  } else {
    Handle = ::CreateCompatibleDC(nullptr);
    OwnsHandle = true;
  }
}

namespace {

// A context goes back to the pool as a new one comes: the next user draws
// with the defaults whatever the last one set.
void ResetPooledContext(HDC dc, unsigned align) {
  ::SetTextAlign(dc, align);
  // The transform can only be reset in the advanced mode.
  ::SetGraphicsMode(dc, GM_ADVANCED);
  ::ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  ::SetGraphicsMode(dc, GM_COMPATIBLE);
  ::SetMapMode(dc, MM_TEXT);
  ::SetWindowOrgEx(dc, 0, 0, nullptr);
  ::SetViewportOrgEx(dc, 0, 0, nullptr);
  ::SetMiterLimit(dc, 10.0f, nullptr);
  ::SetROP2(dc, R2_COPYPEN);
  ::SetBkMode(dc, OPAQUE);
  ::SetStretchBltMode(dc, BLACKONWHITE);
  ::SetPolyFillMode(dc, ALTERNATE);
}

} // namespace

TMemoryDC::~TMemoryDC() {
  // The bitmap and the drawing objects leave first, so a context going back to the pool holds none
  // of this user's objects and the bitmap can be selected elsewhere.
  RestoreBitmap();
  TDC::RestoreObjects();
  if (!OwnsHandle && Handle) {
    ::SelectClipRgn(GetHDC(), nullptr);
    unsigned const align = GetPoolDefaultTextAlign();
    ResetPooledContext(GetHDC(), align);
    // A separate attribute context has its own mapping and text settings, which the reset of the
    // output context does not reach.
    if (GetAttributeHDC() != GetHDC()) {
      ResetPooledContext(GetAttributeHDC(), align);
    }
    // Comes last, because from here on the pool may hand the context out again. TCreatedDC's
    // destructor then finds nothing saved and OwnsHandle false, and leaves the context alone.
    ReleasePoolDC(GetHDC());
  }
}

void TMemoryDC::Select(TFont const& font) {
  TDC::Select(font);
}

// Bitmaps are tracked like pens and brushes. The one saved is the context's original bitmap, and
// it stays saved however many others are selected in turn.
void TMemoryDC::Select(TBitmap const& bitmap) {
  HGDIOBJ saved = SavedBitmap;
  SelectObjectTracked(bitmap.GetGdiHandle(), saved);
  SavedBitmap = static_cast<HBITMAP>(saved);
}

void TMemoryDC::RestoreBitmap() {
  HGDIOBJ saved = SavedBitmap;
  RestoreTracked(saved);
  SavedBitmap = nullptr;
}

// Adds the bitmap to what the base class restores. Base code that calls TDC::RestoreObjects by
// itself leaves the bitmap in, which is why the destructor restores it separately.
void TMemoryDC::RestoreObjects() {
  TDC::RestoreObjects();
  RestoreBitmap();
}

// The colour table belongs to the DIB section selected into the context, so one with a
// palette-based format must be selected for entries to come back.
unsigned TDibDC::GetDIBColorTable(unsigned start, unsigned count, RGBQUAD* colors) const {
  return ::GetDIBColorTable(GetHDC(), start, count, colors);
}
unsigned TDibDC::SetDIBColorTable(unsigned start, unsigned count, RGBQUAD const* colors) {
  return ::SetDIBColorTable(GetHDC(), start, count, colors);
}
// The direction is the reverse of TDC::BitBlt: this context is the source and the argument the
// target.
bool TDibDC::BitBltToScreen(TDC& dest, TRect const& d, TPoint const& s) const {
  return ::BitBlt(dest, d.left, d.top, d.Width(), d.Height(), GetHDC(), s.x, s.y, SRCCOPY) != 0;
}
bool TDibDC::BitBltToScreen(TDC& dest, int x, int y, int w, int h, int srcX, int srcY) const {
  return ::BitBlt(dest, x, y, w, h, GetHDC(), srcX, srcY, SRCCOPY) != 0;
}
bool TDibDC::StretchBltToScreen(TDC& dest, TRect const& d, TRect const& s) const {
  return ::StretchBlt(dest, d.left, d.top, d.Width(), d.Height(), GetHDC(), s.left, s.top,
                      s.Width(), s.Height(), SRCCOPY) != 0;
}
bool TDibDC::StretchBltToScreen(TDC& dest, int x, int y, int w, int h, int srcX, int srcY, int srcW,
                                int srcH) const {
  return ::StretchBlt(dest, x, y, w, h, GetHDC(), srcX, srcY, srcW, srcH, SRCCOPY) != 0;
}

// Window is kept because ReleaseDC needs the same window that the context was obtained for.
// GetWindowDC covers the whole window, including its frame and caption.
TWindowDC::TWindowDC(HWND window) : TDC(::GetWindowDC(window), OwnHandle), Window(window) {}
TWindowDC::~TWindowDC() {
  RestoreObjects();
  if (OwnsHandle && Handle) {
    ::ReleaseDC(Window, GetHDC());
  }
  Handle = nullptr;
}

// A null window stands for the whole screen, both when the context is obtained and when the
// inherited destructor releases it.
TScreenDC::TScreenDC() : TWindowDC(nullptr) {}

// The base starts empty here, so the window, the handle and the ownership are set by hand; without
// OwnsHandle the inherited destructor would not release the context.
TDesktopDC::TDesktopDC() {
  Window = ::GetDesktopWindow();
  Handle = ::GetWindowDC(Window);
  OwnsHandle = true;
}

// GetDC limits the context to the client area. It is released by ReleaseDC just as GetWindowDC's
// is, so the inherited destructor serves both.
TClientDC::TClientDC(HWND window) {
  Window = window;
  Handle = ::GetDC(window);
  OwnsHandle = true;
}

// Belongs in the handling of WM_PAINT: BeginPaint validates the update region and clips the
// context to it. PaintInfo has to live until EndPaint.
TPaintDC::TPaintDC(HWND window) : Window(window) {
  Handle = ::BeginPaint(window, &PaintInfo);
  OwnsHandle = true;
}
// EndPaint takes the place of ReleaseDC and needs the record BeginPaint filled in. The objects are
// restored before it, while the context can still be used.
TPaintDC::~TPaintDC() {
  RestoreObjects();
  if (OwnsHandle) {
    ::EndPaint(Window, &PaintInfo);
  }
  Handle = nullptr;
}
