// Device contexts. A TDC remembers the pen, brush, font and palette that were
// selected before it first selected its own and puts them back when asked and
// when destroyed, so wrappers can go in any order; selections hold counted
// references. The kinds differ only in how they get and give back their
// system context: window, client, screen and desktop DCs borrow it, paint DCs
// begin and end a paint, created DCs and information contexts are made for a
// device, and memory DCs come from the per-thread pool.
#ifndef FRAMEWORK_GRAPHICS_TDC_H
#define FRAMEWORK_GRAPHICS_TDC_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TGdiBase.h"

#include <windows.h>

#include <cstdint>

class TBitmap;
class TBrush;
class TCursor;
class TDib;
class TIcon;
class TPalette;
class TPen;
class TRegion;

// One entry of a multiple text output: the system's own layout on both
// targets.
using TPolyText = POLYTEXTA;

// The visits of the enumerations below: one font (its logical font, its
// metrics and its kind, RASTER_FONTTYPE...) or one pen or brush (a LOGPEN or
// a LOGBRUSH); an answer of 0 stops the enumeration. Plain functions rather
// than system callbacks: the enumeration runs them under a TCallbackSeries,
// so the first failure stops the visits and comes out of the call once back.
using TFontVisit = int (*)(LOGFONTA const& font, TEXTMETRICA const& metrics, DWORD type,
                           LPARAM data);
using TObjectVisit = int (*)(void* object, LPARAM data);

class UVELLE_API TDC : public TGdiBase {
public:
  explicit TDC(HDC handle);
  virtual ~TDC();
  TDC(TDC const&) = delete;
  TDC& operator=(TDC const&) = delete;

  HDC GetHDC() const { return static_cast<HDC>(Handle); }
  operator HDC() const { return GetHDC(); }

  virtual int SaveDC();
  virtual bool RestoreDC(int saved = -1);
  virtual int GetDeviceCaps(int index) const;
  virtual bool ResetDCA(DEVMODEA& mode);
  virtual void Select(TFont const& font);
  virtual void SelectStockObject(int index);
  virtual void RestoreFont();
  virtual TColor SetBkColor(TColor const& color);
  virtual TColor SetTextColor(TColor const& color);
  virtual int SetMapMode(int mode);
  virtual bool SetViewportOrg(TPoint const& origin, TPoint* old = nullptr);
  virtual bool OffsetViewportOrg(TPoint const& delta, TPoint* old = nullptr);
  virtual bool SetViewportExt(TSize const& extent, TSize* old = nullptr);
  virtual bool ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom, TSize* old = nullptr);
  virtual bool SetWindowExt(TSize const& extent, TSize* old = nullptr);
  virtual bool ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom, TSize* old = nullptr);
  virtual bool TextOutA(int x, int y, char const* text, int count = -1);
  virtual bool ExtTextOutA(int x, int y, std::uint16_t options, TRect const* rect, char const* text,
                           int count = -1, int const* dx = nullptr);
  virtual bool TabbedTextOutA(TPoint const& p, char const* text, int count, int numPositions,
                              int const* positions, int tabOrigin, TSize& size);
  virtual int DrawTextA(char const* text, int count, TRect& rect, unsigned format = 0);
  virtual bool GrayStringA(TBrush const& brush, GRAYSTRINGPROC output, char const* text, int count,
                           TRect const& rect);
  virtual HDC GetAttributeHDC() const;

  // Selection and restoration.
  void Select(TPen const& pen);
  void Select(TBrush const& brush);
  void Select(TPalette const& palette, bool forceBackground = false);
  void SelectFont(EFontType type);
  void RestorePen();
  void RestoreBrush();
  void RestorePalette();
  void RestoreObjects();
  HGDIOBJ GetCurrentObject(unsigned type) const { return ::GetCurrentObject(GetHDC(), type); }

  // State applied to both contexts when they differ.
  bool SetWindowOrg(TPoint const& origin, TPoint* old = nullptr);
  bool OffsetWindowOrg(TPoint const& delta, TPoint* old = nullptr);
  int SetBkMode(int mode);
  int SetPolyFillMode(int mode);
  int SetROP2(int mode);
  int SetStretchBltMode(int mode);
  unsigned SetTextAlign(unsigned flags);
  int SetTextCharacterExtra(int extra);
  DWORD SetMapperFlags(DWORD flags);
  bool SetMiterLimit(float limit, float* old = nullptr);
  // World transforms act only on contexts in the advanced graphics mode.
  bool SetWorldTransform(XFORM const& transform);
  bool ModifyWorldTransform(XFORM const& transform, DWORD mode);
  bool SetTextJustification(int breakExtra, int breakCount);

  // Queries of the attribute context.
  TColor GetBkColor() const { return TColor(::GetBkColor(GetAttributeHDC())); }
  int GetBkMode() const { return ::GetBkMode(GetAttributeHDC()); }
  int GetPolyFillMode() const { return ::GetPolyFillMode(GetAttributeHDC()); }
  int GetROP2() const { return ::GetROP2(GetAttributeHDC()); }
  int GetStretchBltMode() const { return ::GetStretchBltMode(GetAttributeHDC()); }
  TColor GetTextColor() const { return TColor(::GetTextColor(GetAttributeHDC())); }
  int GetMapMode() const { return ::GetMapMode(GetAttributeHDC()); }
  bool GetViewportOrg(TPoint& origin) const;
  TPoint GetViewportOrg() const;
  bool GetViewportExt(TSize& extent) const;
  TSize GetViewportExt() const;
  bool GetWindowOrg(TPoint& origin) const;
  TPoint GetWindowOrg() const;
  bool GetWindowExt(TSize& extent) const;
  TSize GetWindowExt() const;
  bool DPtoLP(TPoint* points, int count = 1) const;
  bool LPtoDP(TPoint* points, int count = 1) const;
  bool DPtoLP(TRect& rect) const { return DPtoLP(reinterpret_cast<TPoint*>(&rect), 2); }
  bool LPtoDP(TRect& rect) const { return LPtoDP(reinterpret_cast<TPoint*>(&rect), 2); }
  TColor GetNearestColor(TColor const& color) const;
  bool GetTextExtent(char const* text, int count, TSize& size) const;
  TSize GetTextExtent(char const* text, int count = -1) const;
  TSize GetTabbedTextExtentA(char const* text, int count, int numPositions,
                             int const* positions) const;
  unsigned GetTextAlign() const { return ::GetTextAlign(GetAttributeHDC()); }
  int GetTextCharacterExtra() const { return ::GetTextCharacterExtra(GetAttributeHDC()); }
  int GetTextFaceA(int count, char* face) const {
    return ::GetTextFaceA(GetAttributeHDC(), count, face);
  }
  bool GetTextMetricsA(TEXTMETRICA& metrics) const;
  bool GetCharWidthA(unsigned first, unsigned last, int* widths) const;
  // The screen position of the context's origin.
  bool GetDCOrg(TPoint& origin) const;
  DWORD GetGlyphOutlineA(unsigned character, unsigned format, GLYPHMETRICS& metrics,
                         DWORD bufferSize, void* buffer, MAT2 const& transform) const;
  // With no buffer, the number of kerning pairs of the selected font.
  DWORD GetKerningPairsA(DWORD count, KERNINGPAIR* pairs) const;
  // With no buffer, the size the metrics need.
  unsigned GetOutlineTextMetricsA(unsigned size, OUTLINETEXTMETRICA* metrics) const;
  bool GetCharABCWidthsA(unsigned first, unsigned last, ABC* widths) const;
  bool GetAspectRatioFilter(TSize& size) const;
  // Each answers the visit's last answer.
  int EnumFontsA(char const* face, TFontVisit visit, LPARAM data) const;
  int EnumFontFamiliesA(char const* family, TFontVisit visit, LPARAM data) const;
  // With no buffer, the size of the table (table 0: the whole font file).
  DWORD GetFontData(DWORD table, DWORD offset, void* buffer, DWORD size) const;

  // On the output context.
  bool IsDC() const { return Handle != nullptr && ::GetObjectType(Handle) != 0; }
  TPoint GetBrushOrg() const;
  bool SetBrushOrg(TPoint const& origin, TPoint* old = nullptr);
  // Answers the visit's last answer.
  int EnumObjects(int objectType, TObjectVisit visit, LPARAM data);
  unsigned RealizePalette() { return ::RealizePalette(GetHDC()); }
  bool UpdateColors() { return ::UpdateColors(GetHDC()) != 0; }
  unsigned GetSystemPaletteEntries(int start, int count, PALETTEENTRY* entries) const;
  unsigned GetSystemPaletteUse() const { return ::GetSystemPaletteUse(GetHDC()); }
  unsigned SetSystemPaletteUse(unsigned usage) { return ::SetSystemPaletteUse(GetHDC(), usage); }
  TPoint GetCurrentPosition() const;
  bool MoveTo(int x, int y) { return ::MoveToEx(GetHDC(), x, y, nullptr) != 0; }
  bool MoveTo(TPoint const& p) { return MoveTo(p.x, p.y); }
  bool MoveTo(TPoint const& p, TPoint& old) { return ::MoveToEx(GetHDC(), p.x, p.y, &old) != 0; }

  int GetClipBox(TRect& rect) const { return ::GetClipBox(GetHDC(), &rect); }
  TRect GetClipBox() const;
  int ExcludeClipRect(TRect const& rect);
  int ExcludeUpdateRgn(HWND window) { return ::ExcludeUpdateRgn(GetHDC(), window); }
  int IntersectClipRect(TRect const& rect);
  int OffsetClipRgn(TPoint const& delta) { return ::OffsetClipRgn(GetHDC(), delta.x, delta.y); }
  int ExtSelectClipRgn(TRegion const& region, int mode);
  int SelectClipRgn(TRegion const& region);
  int UnselectClipRgn() { return ::SelectClipRgn(GetHDC(), nullptr); }
  bool PtVisible(TPoint const& p) const { return ::PtVisible(GetHDC(), p.x, p.y) != 0; }
  bool RectVisible(TRect const& r) const { return ::RectVisible(GetHDC(), &r) != 0; }
  int GetClipRgn(TRegion& region) const;
  unsigned GetBoundsRect(TRect& bounds, unsigned flags) const;
  unsigned SetBoundsRect(TRect const& bounds, unsigned flags);

  bool FrameRect(int l, int t, int r, int b, TBrush const& brush);
  bool FrameRect(TRect const& rect, TBrush const& brush);
  bool FillRect(int l, int t, int r, int b, TBrush const& brush);
  bool FillRect(TRect const& rect, TBrush const& brush);
  bool InvertRect(TRect const& rect);
  bool DrawFocusRect(TRect const& rect);
  bool FillRgn(TRegion const& region, TBrush const& brush);
  bool FrameRgn(TRegion const& region, TBrush const& brush, TPoint const& size);
  bool InvertRgn(TRegion const& region);
  bool PaintRgn(TRegion const& region);
  void FillSolidRect(TRect const& rect, COLORREF color);
  void TextRect(int l, int t, int r, int b);
  void TextRect(TRect const& rect);
  void TextRect(int l, int t, int r, int b, TColor const& color);
  void TextRect(TRect const& rect, TColor const& color);

  bool LineTo(int x, int y) { return ::LineTo(GetHDC(), x, y) != 0; }
  bool LineTo(TPoint const& p) { return LineTo(p.x, p.y); }
  bool Polyline(TPoint const* points, int count) {
    return ::Polyline(GetHDC(), points, count) != 0;
  }
  bool Polygon(TPoint const* points, int count) { return ::Polygon(GetHDC(), points, count) != 0; }
  bool PolyPolygon(TPoint const* points, int const* counts, int n) {
    return ::PolyPolygon(GetHDC(), points, counts, n) != 0;
  }
  bool PolyPolyline(TPoint const* points, DWORD const* counts, int n) {
    return ::PolyPolyline(GetHDC(), points, counts, static_cast<DWORD>(n)) != 0;
  }
  // lines separate segments of two points each.
  bool PolyPolyline(TPoint const* points, int lines);
  bool PolyBezier(TPoint const* points, int count) {
    return ::PolyBezier(GetHDC(), points, static_cast<DWORD>(count)) != 0;
  }
  // The To forms start at the current position and leave it at their end.
  bool PolyBezierTo(TPoint const* points, int count) {
    return ::PolyBezierTo(GetHDC(), points, static_cast<DWORD>(count)) != 0;
  }
  bool PolylineTo(TPoint const* points, int count) {
    return ::PolylineTo(GetHDC(), points, static_cast<DWORD>(count)) != 0;
  }
  bool PolyDraw(TPoint const* points, BYTE const* types, int count) {
    return ::PolyDraw(GetHDC(), points, types, count) != 0;
  }
  // A line from the current position to the arc's start, then the arc;
  // angles in degrees, counter-clockwise.
  bool AngleArc(int x, int y, DWORD radius, float startAngle, float sweepAngle) {
    return ::AngleArc(GetHDC(), x, y, radius, startAngle, sweepAngle) != 0;
  }
  bool AngleArc(TPoint const& center, DWORD radius, float startAngle, float sweepAngle) {
    return AngleArc(center.x, center.y, radius, startAngle, sweepAngle);
  }
  bool Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return ::Arc(GetHDC(), l, t, r, b, x1, y1, x2, y2) != 0;
  }
  bool Arc(TRect const& r, TPoint const& start, TPoint const& end) {
    return Arc(r.left, r.top, r.right, r.bottom, start.x, start.y, end.x, end.y);
  }
  bool Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return ::Chord(GetHDC(), l, t, r, b, x1, y1, x2, y2) != 0;
  }
  bool Chord(TRect const& r, TPoint const& start, TPoint const& end) {
    return Chord(r.left, r.top, r.right, r.bottom, start.x, start.y, end.x, end.y);
  }
  bool Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return ::Pie(GetHDC(), l, t, r, b, x1, y1, x2, y2) != 0;
  }
  bool Pie(TRect const& r, TPoint const& start, TPoint const& end) {
    return Pie(r.left, r.top, r.right, r.bottom, start.x, start.y, end.x, end.y);
  }
  bool Ellipse(int l, int t, int r, int b) { return ::Ellipse(GetHDC(), l, t, r, b) != 0; }
  bool Ellipse(TRect const& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }
  bool Ellipse(TPoint const& p, TSize const& s) {
    return Ellipse(p.x, p.y, p.x + s.cx, p.y + s.cy);
  }
  bool Rectangle(int l, int t, int r, int b) { return ::Rectangle(GetHDC(), l, t, r, b) != 0; }
  bool Rectangle(TRect const& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
  bool Rectangle(TPoint const& p, TSize const& s) {
    return Rectangle(p.x, p.y, p.x + s.cx, p.y + s.cy);
  }
  bool RoundRect(int l, int t, int r, int b, int cornerW, int cornerH) {
    return ::RoundRect(GetHDC(), l, t, r, b, cornerW, cornerH) != 0;
  }
  bool RoundRect(TRect const& r, TPoint const& corner) {
    return RoundRect(r.left, r.top, r.right, r.bottom, corner.x, corner.y);
  }
  bool RoundRect(TPoint const& p, TSize const& s, TPoint const& corner) {
    return RoundRect(p.x, p.y, p.x + s.cx, p.y + s.cy, corner.x, corner.y);
  }
  // The outline with the current pen, right column and bottom row included.
  bool DrawFrame(TRect const& rect);
  void UvelleFastWindowFrame(TBrush const& brush, TRect const& rect, int xWidth, int yWidth);

  TColor GetPixel(int x, int y) const { return TColor(::GetPixel(GetHDC(), x, y)); }
  TColor GetPixel(TPoint const& p) const { return GetPixel(p.x, p.y); }
  TColor SetPixel(int x, int y, TColor const& color) {
    return TColor(::SetPixel(GetHDC(), x, y, color.GetValue()));
  }
  bool FloodFill(TPoint const& p, TColor const& color) {
    return ::FloodFill(GetHDC(), p.x, p.y, color.GetValue()) != 0;
  }
  bool ExtFloodFill(TPoint const& p, TColor const& color, unsigned type) {
    return ::ExtFloodFill(GetHDC(), p.x, p.y, color.GetValue(), type) != 0;
  }

  bool BitBlt(int x, int y, int w, int h, TDC const& src, int srcX, int srcY, DWORD rop = SRCCOPY);
  bool BitBlt(TRect const& dest, TDC const& src, TPoint const& srcPoint, DWORD rop = SRCCOPY);
  bool PatBlt(int x, int y, int w, int h, DWORD rop = PATCOPY);
  bool PatBlt(TRect const& dest, DWORD rop = PATCOPY);
  bool StretchBlt(TRect const& dest, TDC const& src, TRect const& srcRect, DWORD rop = SRCCOPY);
  // Where the mask has 1 bits the foreground operation of rop applies, where
  // it has 0 bits the background one (MAKEROP4).
  bool MaskBlt(TRect const& dest, TDC const& src, TPoint const& srcPoint, TBitmap const& mask,
               TPoint const& maskPoint, DWORD rop);
  // Maps the source rectangle onto the parallelogram of the three points:
  // its upper-left, upper-right and lower-left corners.
  bool PlgBlt(TPoint const* dest, TDC const& src, TRect const& srcRect,
              TBitmap const* mask = nullptr, TPoint const& maskPoint = TPoint(0, 0));
  // Moves the pixels of scroll (limited to clip) by dx, dy and answers what
  // they uncovered, in the region or the rectangle when given.
  bool ScrollDC(int dx, int dy, TRect const& scroll, TRect const& clip, TRegion* update = nullptr,
                TRect* updateRect = nullptr);
  bool ScrollDC(TPoint const& delta, TRect const& scroll, TRect const& clip,
                TRegion* update = nullptr, TRect* updateRect = nullptr) {
    return ScrollDC(delta.x, delta.y, scroll, clip, update, updateRect);
  }
  int GetDIBits(TBitmap const& bitmap, TDib& dib) const;
  int SetDIBits(TBitmap& bitmap, TDib const& dib);
  int SetDIBitsToDevice(TRect const& dest, TPoint const& src, TDib const& dib);
  int StretchDIBits(TRect const& dest, TRect const& src, TDib const& dib, DWORD rop = SRCCOPY);
  int StretchDIBits(int x, int y, TDib const& dib, DWORD rop = SRCCOPY);
  // A section of the DIB's header and colour usage (its pixels are not
  // copied); bits receives where the section keeps its pixels.
  HBITMAP CreateDIBSection(BITMAPINFO const& info, unsigned usage, void** bits,
                           HANDLE section = nullptr, DWORD offset = 0) const;
  HBITMAP CreateDIBSection(TDib const& dib, void** bits, HANDLE section = nullptr,
                           DWORD offset = 0) const;

  bool DrawIcon(int x, int y, TIcon const& icon);
  bool DrawIcon(TPoint const& p, TIcon const& icon) { return DrawIcon(p.x, p.y, icon); }
  bool DrawIconEx(int x, int y, TIcon const& icon);
  bool DrawIcon(int x, int y, TIcon const& icon, int w, int h, int step = 0, HBRUSH brush = nullptr,
                unsigned flags = DI_NORMAL);
  bool DrawIcon(TPoint const& p, TIcon const& icon, TSize const& size, int step = 0,
                HBRUSH brush = nullptr, unsigned flags = DI_NORMAL) {
    return DrawIcon(p.x, p.y, icon, size.cx, size.cy, step, brush, flags);
  }
  bool DrawCursor(int x, int y, TCursor const& cursor);
  bool DrawCursor(TPoint const& p, TCursor const& cursor) { return DrawCursor(p.x, p.y, cursor); }
  bool DrawCursor(int x, int y, TCursor const& cursor, int w, int h, int step = 0,
                  HBRUSH brush = nullptr, unsigned flags = DI_NORMAL);
  bool DrawCursor(TPoint const& p, TCursor const& cursor, TSize const& size, int step = 0,
                  HBRUSH brush = nullptr, unsigned flags = DI_NORMAL) {
    return DrawCursor(p.x, p.y, cursor, size.cx, size.cy, step, brush, flags);
  }

  bool TextOutA(TPoint const& p, char const* text, int count = -1) {
    return TextOutA(p.x, p.y, text, count);
  }
  bool ExtTextOutA(TPoint const& p, std::uint16_t options, TRect const* rect, char const* text,
                   int count = -1, int const* dx = nullptr) {
    return ExtTextOutA(p.x, p.y, options, rect, text, count, dx);
  }
  bool TabbedTextOutA(TPoint const& p, char const* text, int count, int numPositions,
                      int const* positions, int tabOrigin) {
    TSize size;
    return TabbedTextOutA(p, text, count, numPositions, positions, tabOrigin, size);
  }
  bool PolyTextOutA(TPolyText const* texts, int n);

  bool BeginPath() { return ::BeginPath(GetHDC()) != 0; }
  bool CloseFigure() { return ::CloseFigure(GetHDC()) != 0; }
  bool EndPath() { return ::EndPath(GetHDC()) != 0; }
  bool FlattenPath() { return ::FlattenPath(GetHDC()) != 0; }
  // The path becomes the area the current pen would paint.
  bool WidenPath() { return ::WidenPath(GetHDC()) != 0; }
  bool FillPath() { return ::FillPath(GetHDC()) != 0; }
  bool StrokePath() { return ::StrokePath(GetHDC()) != 0; }
  bool StrokeAndFillPath() { return ::StrokeAndFillPath(GetHDC()) != 0; }
  bool SelectClipPath(int mode) { return ::SelectClipPath(GetHDC(), mode) != 0; }
  // A new region owned by the caller; the path is used up.
  HRGN PathToRegion() { return ::PathToRegion(GetHDC()); }

protected:
  TDC();
  TDC(HDC handle, EAutoDelete autoDelete);
  void Init();
  // The selection protocol: a counted reference for the new object, and the
  // first object replaced kept to be put back.
  void SelectObjectTracked(HGDIOBJ object, HGDIOBJ& saved);
  void RestoreTracked(HGDIOBJ& saved);

  HBRUSH SavedBrush = nullptr;
  HPEN SavedPen = nullptr;
  HFONT SavedFont = nullptr;
  HPALETTE SavedPalette = nullptr;
};

class UVELLE_API TCreatedDC : public TDC {
public:
  TCreatedDC(char const* driver, char const* device, char const* output, DEVMODEA const* init);
  TCreatedDC(HDC handle, EAutoDelete autoDelete);
  ~TCreatedDC() override;

protected:
  TCreatedDC() = default;
};

class UVELLE_API TIC : public TCreatedDC {
public:
  TIC(char const* driver, char const* device, char const* output, DEVMODEA const* init);
};

class UVELLE_API TMemoryDC : public TCreatedDC {
public:
  // A context from the pool, or one of its own when all are lent.
  TMemoryDC();
  explicit TMemoryDC(TDC const& compatible);
  explicit TMemoryDC(TBitmap& bitmap);
  TMemoryDC(HDC handle, EAutoDelete autoDelete);
  ~TMemoryDC() override;

  using TDC::Select;
  void Select(TFont const& font) override;
  void Select(TBitmap const& bitmap);
  void RestoreBitmap();
  void RestoreObjects();

protected:
  TMemoryDC(char const* driver, char const* device, char const* output, DEVMODEA const* init);

private:
  void Acquire();
  HBITMAP SavedBitmap = nullptr;
};

class UVELLE_API TDibDC : public TMemoryDC {
public:
  TDibDC() = default;
  explicit TDibDC(TBitmap& bitmap) : TMemoryDC(bitmap) {}

  unsigned GetDIBColorTable(unsigned start, unsigned count, RGBQUAD* colors) const;
  unsigned SetDIBColorTable(unsigned start, unsigned count, RGBQUAD const* colors);
  bool BitBltToScreen(TDC& dest, TRect const& destRect, TPoint const& src) const;
  bool BitBltToScreen(TDC& dest, int x, int y, int w, int h, int srcX, int srcY) const;
  bool StretchBltToScreen(TDC& dest, TRect const& destRect, TRect const& srcRect) const;
  bool StretchBltToScreen(TDC& dest, int x, int y, int w, int h, int srcX, int srcY, int srcW,
                          int srcH) const;
};

class UVELLE_API TWindowDC : public TDC {
public:
  explicit TWindowDC(HWND window);
  ~TWindowDC() override;

protected:
  TWindowDC() = default;
  HWND Window = nullptr;
};

class UVELLE_API TScreenDC : public TWindowDC {
public:
  TScreenDC();
};

class UVELLE_API TDesktopDC : public TWindowDC {
public:
  TDesktopDC();
};

class UVELLE_API TClientDC : public TWindowDC {
public:
  explicit TClientDC(HWND window);
};

class UVELLE_API TPaintDC : public TDC {
public:
  explicit TPaintDC(HWND window);
  ~TPaintDC() override;

  PAINTSTRUCT const& GetPaintInfo() const { return PaintInfo; }

private:
  PAINTSTRUCT PaintInfo{};
  HWND Window;
};

#endif
