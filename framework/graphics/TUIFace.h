// The face of a button-like control: a glyph drawn in one of five states over
// the 3-D face colour, its face-coloured pixels transparent, pressed faces
// shifted by a pixel over a dithered background, disabled faces embossed. The
// static painters (masks, dither brushes, colour mapping, etched text, the
// system's DrawState) serve the other painted controls too. The shared dither
// brushes and glyph mask are rebuilt under the library lock.
#ifndef FRAMEWORK_GRAPHICS_TUIFACE_H
#define FRAMEWORK_GRAPHICS_TUIFACE_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"
#include "framework/graphics/TColor.h"

#include <windows.h>

#include <cstdint>

class TBitmap;
class TBrush;
class TDC;
class THatch8x8Brush;
class TIcon;

class UVELLE_API TUIFace {
public:
  enum TState { Normal, Pressed, Mixed, Disabled, Plain };

  TUIFace(TRect const& rect, TBitmap const& glyph, TColor const& bkgnd = TColor::Sys3dFace,
          TColor const& fill = TColor::Sys3dFace);
  TUIFace(TRect const& rect, char const* text, TColor const& fill = TColor::Sys3dFace);
  TUIFace(TRect const& rect, TIcon const& icon, TColor const& bkgnd = TColor::Sys3dFace,
          TColor const& fill = TColor::Sys3dFace);

  void Paint(TDC& dc, TPoint const& pt, TState state, bool pressed, bool fillFace = true,
             bool realSysColor = false);
  void Paint(TDC& dc, TRect const& src, TPoint const& pt, TState state, bool pressed,
             bool fillFace = true, bool realSysColor = false);
  void PaintMask(TDC& dc, TPoint const& pt);

  static void PaintBm(TBitmap const& glyph, TRect const& src, TDC& dc, TRect const& face,
                      TPoint const& pt, TState state, bool pressed, bool fillFace,
                      TColor const& bkgnd, TColor const& fill, bool realSysColor = false);
  // Text faces draw nothing.
  static void PaintText(char const* text, TDC& dc, TRect const& face, TPoint const& pt,
                        TState state, bool pressed);
  static void PaintMaskBm(TBitmap const& glyph, TDC& dc, TPoint const& pt, TColor const& bkgnd);
  static void BuildMask(TDC& maskDC, TPoint const& origin, TSize const& maskSize, TDC& glyphDC,
                        TRect const& glyphRect, TColor const& bkgnd, bool realSysColor = false);
  static void FillBackground(TDC& dc, TDC& maskDC, TRect const& rect, TBrush const& brush);
  static void DitherBackground(TDC& dc, TDC& maskDC, TRect const& rect, bool realSysColor = false);
  static void MapColor(TDC& dst, TDC& src, TColor const& newColor, TColor const& oldColor, int w,
                       int h, bool realSysColor = false);
  static int DrawTextEtched(TDC& dc, char const* text, int count, TRect const& rect,
                            std::uint16_t format, bool realSysColor = false);
  static THatch8x8Brush& GetDitherBrush(bool realSysColor = false);
  static THatch8x8Brush& GetDitherBrushInvert(bool realSysColor = false);
  // At least the size asked; the mask never shrinks. Throws TXGdi when the
  // bitmap cannot be made.
  static TBitmap& GetGlyphMask(TSize const& size);
  static bool Draw(TDC& dc, HBRUSH brush, LPARAM data, WPARAM dataLen, int x, int y, int cx, int cy,
                   unsigned flags);

private:
  TRect Rect;
  char const* Text;
  TBitmap const* Bm;
  TIcon const* Icon;
  TColor BkgndColor;
  TColor FillColor;
};

#endif
