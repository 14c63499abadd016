/*
 * Turns figures given by their inclusive end points and corners into GDI calls, which leave out
 * the end of a line and the right and bottom edges of a rectangle. Lines pass through Beyond,
 * while filled rectangles add one to the far corner and mostly go through FillExclusive, where an
 * installed painter may show a background bitmap instead of the brush. The free functions work
 * directly on a context and, where they select objects, restore them before returning.
 */
#include "framework/graphics/DC.h"

#include "framework/base/TUIThreadCore.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TPen.h"

#include <algorithm>

namespace {

TBackgroundBitmapPainter gBackgroundPainter = nullptr;

// One pixel beyond the end, away from the start, so that LineTo paints it.
int Beyond(int from, int to) {
  // Equal ends count as forwards, so a line from 5 to 5 goes to 6 and paints one pixel; from 5 to
  // 2 it goes to 1.
  return to < from ? to - 1 : to + 1;
}

LONG gBaseUnitsX = 0;
LONG gBaseUnitsY = 0;

// Solid pens of one pixel for the 3-D frames and arrows; the DC keeps the
// pen selected until it restores its objects, so the pen must outlive it.
class TSelectedPen {
public:
  TSelectedPen(TDC& dc, TColor const& color) : Dc(dc), Pen(color) { Dc.Select(Pen); }
  // This runs before the members are destroyed, so the context drops the pen while it still
  // exists.
  ~TSelectedPen() { Dc.RestorePen(); }

private:
  TDC& Dc;
  TPen Pen;
};

} // namespace

void SetBackgroundBitmapPainter(TBackgroundBitmapPainter painter) {
  gBackgroundPainter = painter;
}

void DC::DrawLine(int x1, int y1, int x2, int y2) {
  Dc->MoveTo(x1, y1);
  Dc->LineTo(Beyond(x1, x2), Beyond(y1, y2));
}

void DC::DrawHLine(int x1, int y, int x2) {
  Dc->MoveTo(x1, y);
  Dc->LineTo(Beyond(x1, x2), y);
}

void DC::DrawVLine(int x, int y1, int y2) {
  Dc->MoveTo(x, y1);
  Dc->LineTo(x, Beyond(y1, y2));
}

void DC::DrawFrame(int l, int t, int r, int b) {
  // The vertical lines own the corners and the horizontal ones stop one pixel short. A frame from
  // (0, 0) to (3, 3) paints 4 + 4 + 2 + 2 = 12 pixels, none twice.
  DrawHLine(l + 1, t, r - 1);
  DrawVLine(r, t, b);
  DrawHLine(r - 1, b, l + 1);
  DrawVLine(l, b, t);
}

void DC::DrawWFrame(int x, int y, int w, int h) {
  DrawHLine(x + 1, y, x + w - 2);
  DrawVLine(x + w - 1, y, y + h - 1);
  DrawHLine(x + w - 2, y + h - 1, x + 1);
  DrawVLine(x, y + h - 1, y);
}

void DC::DrawFrame(TRect& rect, int style) {
  int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  if (style & 0x1) {
    Dc->SelectStockObject(BLACK_PEN);
    DrawFrame(l, t, r, b);
    // The edges go just inside the black frame. Only the local copies shrink; the caller's
    // rectangle stays as it is.
    ++l, ++t, --r, --b;
  }
  if (!(style & 0x6)) {
    return;
  }
  // Sunken wins when both bits are set. The light comes from the upper left, so a sunken frame is
  // dark at the top and left.
  bool const sunken = (style & 0x2) != 0;
  TColor const shadow(GetSystemColor(COLOR_BTNSHADOW));
  TColor const light(GetSystemColor(COLOR_BTNHIGHLIGHT));
  {
    // The block restores the first pen before the second one is selected.
    TSelectedPen pen(*Dc, sunken ? shadow : light);
    DrawHLine(l, t, r - 1);
    DrawVLine(l, t + 1, b - 1);
  }
  TSelectedPen pen(*Dc, sunken ? light : shadow);
  DrawVLine(r, t, b);
  DrawHLine(l, b, r);
}

// Takes a rectangle with exclusive right and bottom edges. A painter that returns false has
// declined, and the brush fills the area as usual.
void DC::FillExclusive(TRect const& rect, TBrush& brush, EBackgroundBitmap bg) {
  if (bg != BkgndNone && gBackgroundPainter && gBackgroundPainter(*Dc, bg, rect)) {
    return;
  }
  Dc->FillRect(rect, brush);
}

void DC::DrawRect(TRect& rect, TBrush& brush, EBackgroundBitmap) {
  Dc->FillRect(TRect(rect.left, rect.top, rect.right + 1, rect.bottom + 1), brush);
}

void DC::DrawRect(int l, int t, int r, int b, TBrush& brush, EBackgroundBitmap bg) {
  FillExclusive(TRect(l, t, r + 1, b + 1), brush, bg);
}

void DC::DrawWRect(int x, int y, int w, int h, TBrush& brush, EBackgroundBitmap bg) {
  FillExclusive(TRect(x, y, x + w, y + h), brush, bg);
}

// Four strips that do not overlap: full width above and below, and left and right at the height of
// the hole. With outer (0, 0, 9, 9) and inner (3, 3, 6, 6) the side strips cover columns 0 to 2
// and 7 to 9, and the inner pixels stay untouched.
void DC::DrawRectHole(TRect& outer, TRect& inner, TBrush& brush, EBackgroundBitmap bg) {
  DrawRect(outer.left, outer.top, outer.right, inner.top - 1, brush, bg);
  DrawRect(outer.left, inner.top, inner.left - 1, inner.bottom, brush, bg);
  DrawRect(inner.right + 1, inner.top, outer.right, inner.bottom, brush, bg);
  DrawRect(outer.left, inner.bottom + 1, outer.right, outer.bottom, brush, bg);
}

void DC::DrawBitmap(TBitmap& strip, int x, int y, int count, int index, DWORD) {
  if (count < 1) {
    return;
  }
  TMemoryDC source(*Dc);
  source.Select(strip);
  // A strip 64 pixels wide with 4 images gives w = 16, and index 2 copies from column 32.
  int const w = strip.Width() / count;
  Dc->BitBlt(x, y, w, strip.Height(), source, index * w, 0, SRCCOPY);
  source.RestoreBitmap();
}

void DC::DrawBitmap(HINSTANCE module, int resId, int x, int y, int count, int index, DWORD) {
  TBitmap strip(module, TResId(resId));
  DrawBitmap(strip, x, y, count, index);
}

void DC::QzToWindows(TRect& rect) {
  ++rect.right;
  ++rect.bottom;
}

void DC::WindowsToQz(TRect& rect) {
  --rect.right;
  --rect.bottom;
}

TSize GetTextExtent(char const* text, TFont* font, TDC* dc) {
  // This size stays in force if text or font is null or the measuring call fails.
  TSize size(40, 10);
  if (!text || !font) {
    return size;
  }
  int const length = lstrlenA(text);
  SIZE measured;
  if (dc) {
    dc->Select(*font);
    if (::GetTextExtentPoint32A(dc->GetAttributeHDC(), text, length, &measured)) {
      size = TSize(measured.cx, measured.cy);
    }
    dc->RestoreFont();
    return size;
  }
  // Without a context from the caller, the text is measured for the display.
  TIC display("DISPLAY", nullptr, nullptr, nullptr);
  display.Select(*font);
  if (::GetTextExtentPoint32A(display, text, length, &measured)) {
    size = TSize(measured.cx, measured.cy);
  }
  display.RestoreFont();
  return size;
}

void SetDialogBaseUnitsForTest(LONG units) {
  gBaseUnitsX = LOWORD(units);
  gBaseUnitsY = HIWORD(units);
}

int DialogUnitsToPixelsX(int n) {
  if (gBaseUnitsX == 0) {
    gBaseUnitsX = LOWORD(::GetDialogBaseUnits());
  }
  // A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the base
  // height. With a base width of 8, 50 units make 100 pixels.
  return n * gBaseUnitsX / 4;
}

int DialogUnitsToPixelsY(int n) {
  if (gBaseUnitsY == 0) {
    gBaseUnitsY = HIWORD(::GetDialogBaseUnits());
  }
  return n * gBaseUnitsY / 8;
}

COLORREF InvertColor(COLORREF c) {
  // Flips the three colour bytes and keeps the high one, so a second call gives the first colour
  // back.
  return c ^ 0xFFFFFFu;
}

void ApplyPattern(TDC& dc, TBitmap& tile, TRect const& rect, int rop) {
  int const tw = tile.Width();
  int const th = tile.Height();
  // A tile without extent would never advance the loops below.
  if (tw <= 0 || th <= 0) {
    return;
  }
  TMemoryDC source(dc);
  source.Select(tile);
  // The tiles start at the corner of rect, and the last column and row are cut to fit: a width of
  // 50 with tiles of 16 takes 16, 16, 16 and 2.
  for (int x = rect.left; x < rect.right; x += tw) {
    for (int y = rect.top; y < rect.bottom; y += th) {
      dc.BitBlt(x, y, std::min<int>(tw, rect.right - x), std::min<int>(th, rect.bottom - y), source,
                0, 0, static_cast<DWORD>(rop));
    }
  }
  source.RestoreBitmap();
}

void DrawArrow(TDC& dc, TRect const& rect, int down, TColor color, bool solid) {
  int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  TColor const light(GetSystemColor(COLOR_BTNHIGHLIGHT));
  if (solid) {
    TSelectedPen pen(dc, color);
    // Each row loses a pixel at both ends, starting from the wide side. A width of 8 gives rows of
    // 8, 6, 4 and 2 pixels; the width alone sets the number of rows, not the height of rect.
    for (; l < r; ++l, --r) {
      int const y = down ? t++ : b--;
      dc.MoveTo(l, y);
      dc.LineTo(r, y);
    }
    return;
  }
  if (down) {
    {
      TSelectedPen pen(dc, color);
      dc.MoveTo(l, t);
      dc.LineTo(r, t);
    }
    TSelectedPen pen(dc, light);
    dc.MoveTo(r - 2, t + 1);
    dc.LineTo((l + r) / 2 - 1, b);
    return;
  }
  {
    TSelectedPen pen(dc, light);
    dc.MoveTo(l, b);
    dc.LineTo(r, b);
  }
  TSelectedPen pen(dc, color);
  dc.MoveTo(l + 1, b - 1);
  dc.LineTo((l + r) / 2 + 1, t);
}

int GetCursorId(int id) {
  TUIThreadCore const* const data = GetUIThreadCore();
  // Only odd ids below 32000 have a colour variant, at the next even number: 101 becomes 102.
  // Without a thread record the id stays unchanged.
  if (id < 32000 && (id & 1) && data && data->UseColorCursors) {
    return id + 1;
  }
  return id;
}
