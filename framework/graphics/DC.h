// Drawing with inclusive coordinates: DC draws lines, frames and filled
// rectangles on a TDC so that both end points and both corners belong to the
// figure, each pixel painted once (XOR pens leave no holes). Beside it the
// small helpers of the painted controls: text extents, dialog units, colour
// inversion, pattern tiling, arrow glyphs and the choice of colour cursors.
#ifndef FRAMEWORK_GRAPHICS_DC_H
#define FRAMEWORK_GRAPHICS_DC_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"
#include "framework/base/WindowEnums.h"
#include "framework/graphics/TColor.h"

#include <windows.h>

class TBitmap;
class TBrush;
class TDC;
class TFont;

// Which background bitmap of window painting a filled rectangle may show
// instead of its brush; BkgndNone asks for none. The window painting layer
// installs the painter that knows the bitmaps; without one every request
// fills.
using TBackgroundBitmapPainter = bool (*)(TDC& dc, EBackgroundBitmap bg, TRect const& rect);
UVELLE_API void SetBackgroundBitmapPainter(TBackgroundBitmapPainter painter);

class UVELLE_API DC {
public:
  explicit DC(TDC& dc) : Dc(&dc) {}

  void DrawLine(int x1, int y1, int x2, int y2);
  void DrawHLine(int x1, int y, int x2);
  void DrawVLine(int x, int y1, int y2);
  void DrawFrame(int l, int t, int r, int b);
  void DrawFrame(TRect& rect) { DrawFrame(rect.left, rect.top, rect.right, rect.bottom); }
  void DrawWFrame(int x, int y, int w, int h);
  // Bit 0x1 a black frame, then 0x2 sunken or else 0x4 raised.
  void DrawFrame(TRect& rect, int style);
  void DrawRect(TRect& rect, TBrush& brush, EBackgroundBitmap bg = BkgndNone);
  void DrawRect(int l, int t, int r, int b, TBrush& brush, EBackgroundBitmap bg = BkgndNone);
  void DrawWRect(int x, int y, int w, int h, TBrush& brush, EBackgroundBitmap bg = BkgndNone);
  void DrawRectHole(TRect& outer, TRect& inner, TBrush& brush, EBackgroundBitmap bg = BkgndNone);
  // Image `index` of a strip of `count` images side by side.
  void DrawBitmap(TBitmap& strip, int x, int y, int count, int index, DWORD unused = 0);
  void DrawBitmap(HINSTANCE module, int resId, int x, int y, int count, int index,
                  DWORD unused = 0);

  static void QzToWindows(TRect& rect);
  static void WindowsToQz(TRect& rect);

private:
  void FillExclusive(TRect const& rect, TBrush& brush, EBackgroundBitmap bg);
  TDC* Dc;
};

// (40, 10) when the text cannot be measured. The font is required.
UVELLE_API TSize GetTextExtent(char const* text, TFont* font, TDC* dc = nullptr);
UVELLE_API int DialogUnitsToPixelsX(int n);
UVELLE_API int DialogUnitsToPixelsY(int n);
// Tests replace the base units the conversions read once (0 reads them anew).
UVELLE_API void SetDialogBaseUnitsForTest(LONG units);
UVELLE_API COLORREF InvertColor(COLORREF c);
UVELLE_API void ApplyPattern(TDC& dc, TBitmap& tile, TRect const& rect, int rop);
UVELLE_API void DrawArrow(TDC& dc, TRect const& rect, int down, TColor color, bool solid);
// The colour variant of a program cursor when colour cursors are in use.
UVELLE_API int GetCursorId(int id);

#endif
