/*
 * Paints button faces: a glyph bitmap in a given state, plus etched text and dithered backgrounds.
 * The instance methods pass the stored rectangle, glyph and colours to static routines. PaintBm
 * selects the glyph, recoloured if needed, into a memory DC, works out where it lands and, for
 * most states, paints brushes through a monochrome mask in which white is background and black is
 * glyph. The mask bitmap and dither brushes are shared and rebuilt on demand under the library
 * lock, so the mask's content has to be built again for each use.
 */
#include "framework/graphics/TUIFace.h"

#include "framework/base/TUIThreadCore.h"
#include "framework/graphics/GdiResources.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TIcon.h"
#include "framework/graphics/TPen.h"
#include "framework/graphics/TUIBorder.h"

#include <algorithm>

namespace {

// Pattern where the monochrome source is white, destination where it is black.
constexpr DWORD kPatternOnWhite = 0xE20746;
// Pattern where the source is black, destination where it is white.
constexpr DWORD kPatternOnBlack = 0xB8074A;
constexpr COLORREF kLightGrey = 0xC0C0C0;
// A remembered colour that no resolved colour equals: the first request builds.
constexpr COLORREF kNotBuilt = 0xFFFFFFFFu;

COLORREF Face(bool real) {
  return GetSystemColor(COLOR_BTNFACE, real);
}
COLORREF Hilight(bool real) {
  return GetSystemColor(COLOR_BTNHIGHLIGHT, real);
}

TRect Intersect(TRect const& a, TRect const& b) {
  // Rectangles that do not meet give an empty result, not a negative size: a right edge of 10
  // against a left edge of 20 yields left 20 and right 20.
  TRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom));
  if (r.right < r.left) {
    r.right = r.left;
  }
  if (r.bottom < r.top) {
    r.bottom = r.top;
  }
  return r;
}

class TLock {
public:
  TLock() { ::EnterCriticalSection(&GetUvelleLock()); }
  ~TLock() { ::LeaveCriticalSection(&GetUvelleLock()); }
  TLock(TLock const&) = delete;
  TLock& operator=(TLock const&) = delete;
};

TSharedUIResources& Shared() {
  TSharedUIResources* const shared = GetSharedUIResources();
  if (!shared) {
    TXGdi::Raise(32739);
  }
  return *shared;
}

// Rebuilds a shared dither brush when the colour it was built for changed.
THatch8x8Brush& Dither(THatch8x8Brush& brush, COLORREF& builtFor, COLORREF key, COLORREF fore,
                       COLORREF back) {
  if (builtFor != key) {
    TLock lock;
    brush.Reconstruct(THatch8x8Brush::Hatch11F1, TColor(fore), TColor(back));
    builtFor = key;
  }
  return brush;
}

COLORREF gDitherBuiltFor[2] = {kNotBuilt, kNotBuilt};
COLORREF gInvertedBuiltFor[2] = {kNotBuilt, kNotBuilt};

} // namespace

// The face stores the glyph's address, not a copy, so the bitmap must outlive it. The same goes
// for the text and the icon.
TUIFace::TUIFace(TRect const& rect, TBitmap const& glyph, TColor const& bkgnd, TColor const& fill)
    : Rect(rect), Text(nullptr), Bm(&glyph), Icon(nullptr), BkgndColor(bkgnd), FillColor(fill) {}

TUIFace::TUIFace(TRect const& rect, char const* text, TColor const& fill)
    : Rect(rect), Text(text), Bm(nullptr), Icon(nullptr), BkgndColor(TColor::None),
      FillColor(fill) {}

TUIFace::TUIFace(TRect const& rect, TIcon const& icon, TColor const& bkgnd, TColor const& fill)
    : Rect(rect), Text(nullptr), Bm(nullptr), Icon(&icon), BkgndColor(bkgnd), FillColor(fill) {}

void TUIFace::Paint(TDC& dc, TPoint const& pt, TState state, bool pressed, bool fillFace,
                    bool realSysColor) {
  if (Bm) {
    Paint(dc, TRect(0, 0, Bm->Width(), Bm->Height()), pt, state, pressed, fillFace, realSysColor);
  } else if (Text) {
    PaintText(Text, dc, Rect, pt, state, pressed);
  }
}

void TUIFace::Paint(TDC& dc, TRect const& src, TPoint const& pt, TState state, bool pressed,
                    bool fillFace, bool realSysColor) {
  if (Bm) {
    PaintBm(*Bm, src, dc, Rect, pt, state, pressed, fillFace, BkgndColor, FillColor, realSysColor);
  } else if (Text) {
    PaintText(Text, dc, Rect, pt, state, pressed);
  }
}

void TUIFace::PaintMask(TDC& dc, TPoint const& pt) {
  if (Bm) {
    PaintMaskBm(*Bm, dc, pt, BkgndColor);
  }
}

void TUIFace::PaintText(char const*, TDC&, TRect const&, TPoint const&, TState, bool) {}

void TUIFace::BuildMask(TDC& maskDC, TPoint const& origin, TSize const& maskSize, TDC& glyphDC,
                        TRect const& glyphRect, TColor const& bkgnd, bool realSysColor) {
  // The shared mask can still hold an earlier glyph, and the area around this one has to count as
  // background.
  maskDC.PatBlt(0, 0, maskSize.cx, maskSize.cy, WHITENESS);
  if (bkgnd == TColor::None) {
    // A glyph without transparent parts is opaque all over: left white, the
    // mask would let the background fill paint over the glyph itself.
    maskDC.PatBlt(origin.x, origin.y, glyphRect.Width(), glyphRect.Height(), BLACKNESS);
    return;
  }
  // A copy from a colour DC to a monochrome bitmap turns pixels of the source's background colour
  // white and the rest black, so face-coloured pixels become background.
  TColor const old = glyphDC.SetBkColor(TColor(Face(realSysColor)));
  maskDC.BitBlt(origin.x, origin.y, glyphRect.Width(), glyphRect.Height(), glyphDC, glyphRect.left,
                glyphRect.top, SRCCOPY);
  glyphDC.SetBkColor(old);
}

void TUIFace::FillBackground(TDC& dc, TDC& maskDC, TRect const& rect, TBrush const& brush) {
  dc.Select(brush);
  // A monochrome source expands to the destination's text and background colours, which must be
  // pure black and white for the raster operation to pick brush or destination in every bit. The
  // mask is read from (0, 0), so it must be built relative to the corner of rect.
  TColor const text = dc.SetTextColor(TColor::Black);
  TColor const back = dc.SetBkColor(TColor::White);
  dc.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), maskDC, 0, 0, kPatternOnWhite);
  dc.SetBkColor(back);
  dc.SetTextColor(text);
  dc.RestoreBrush();
}

void TUIFace::DitherBackground(TDC& dc, TDC& maskDC, TRect const& rect, bool realSysColor) {
  FillBackground(dc, maskDC, rect, GetDitherBrush(realSysColor));
}

void TUIFace::MapColor(TDC& dst, TDC& src, TColor const& newColor, TColor const& oldColor, int w,
                       int h, bool realSysColor) {
  TBitmap mono(w, h, 1, 1, nullptr);
  TMemoryDC monoDC(src);
  monoDC.Select(mono);
  // Pixels of oldColor become white in mono. The picture is then copied to dst and the new colour
  // laid over those pixels; the other order would wipe the new colour out.
  TColor const oldBack = src.SetBkColor(oldColor);
  monoDC.BitBlt(0, 0, w, h, src, 0, 0, SRCCOPY);
  src.SetBkColor(oldBack);

  TBrush brush(newColor, realSysColor);
  dst.Select(brush);
  TColor const back = dst.SetBkColor(TColor::White);
  TColor const text = dst.SetTextColor(TColor::Black);
  dst.BitBlt(0, 0, w, h, src, 0, 0, SRCCOPY);
  dst.BitBlt(0, 0, w, h, monoDC, 0, 0, kPatternOnWhite);
  dst.SetTextColor(text);
  dst.SetBkColor(back);
  dst.RestoreBrush();
  monoDC.RestoreBitmap();
}

void TUIFace::PaintBm(TBitmap const& glyph, TRect const& src, TDC& dc, TRect const& face,
                      TPoint const& pt, TState state, bool pressed, bool fillFace,
                      TColor const& bkgnd, TColor const& fill, bool realSysColor) {
  // The glyph, with its light-grey pixels in the fill colour when asked.
  TMemoryDC glyphDC(dc);
  TBitmap* mapped = nullptr;
  COLORREF const fillValue = fill.GetValue(realSysColor);
  // Replacing light grey by itself would change nothing. Otherwise the recolouring goes into a
  // temporary bitmap and leaves the caller's glyph as it was.
  if (fillValue != kLightGrey) {
    mapped = new TBitmap(dc, glyph.Width(), glyph.Height());
    glyphDC.Select(*mapped);
    TMemoryDC original(dc);
    original.Select(glyph);
    MapColor(glyphDC, original, TColor(fillValue), TColor(kLightGrey), glyph.Width(),
             glyph.Height(), realSysColor);
    original.RestoreBitmap();
  } else {
    glyphDC.Select(glyph);
  }
  glyphDC.SetTextColor(TColor::Black);
  glyphDC.SetBkColor(TColor::White);

  TRect dst = Intersect(TRect(face.left + pt.x, face.top + pt.y, src.Size()), face);
  TPoint off = pt;
  // The glyph moves one pixel right and down, once even if both conditions hold, and is clipped
  // again at the face.
  if (pressed || state == Pressed) {
    off.Shift(1, 1);
    dst = Intersect(dst.ShiftedBy(1, 1), face);
  }
  // With fillFace the mask spans the face, so the area around the glyph is painted too. For a face
  // at (10, 10), pt (4, 3) and a pressed glyph that fits, inClip is (5, 4) with fillFace and (0,
  // 0) without.
  TRect const clip = fillFace ? face : dst;
  int const w = dst.Width();
  int const h = dst.Height();
  // The glyph's place in a mask that covers the clip rectangle.
  TPoint const inClip(face.left + off.x - clip.left, face.top + off.y - clip.top);
  COLORREF const hilight = Hilight(realSysColor);

  auto withMask = [&](TSize const& size, auto paint) {
    // The mask must leave the DC after each use: a bitmap can be selected into one DC at a time,
    // and GetGlyphMask may delete it to make a larger one.
    TBitmap& mask = GetGlyphMask(size);
    TMemoryDC maskDC(dc);
    maskDC.Select(mask);
    paint(maskDC);
    maskDC.RestoreBitmap();
  };

  switch (state) {
  case Normal:
    if (fillFace) {
      withMask(clip.Size(), [&](TMemoryDC& maskDC) {
        BuildMask(maskDC, inClip, clip.Size(), glyphDC, src, bkgnd, realSysColor);
        TBrush faceBrush(TColor::Sys3dFace);
        FillBackground(dc, maskDC, clip, faceBrush);
      });
    }
    dc.BitBlt(dst.left, dst.top, w, h, glyphDC, src.left, src.top, SRCCOPY);
    break;
  case Pressed:
    // The glyph goes first, since the dither must also cover its face-coloured pixels, which a
    // later copy would paint over.
    dc.BitBlt(dst.left, dst.top, w, h, glyphDC, src.left, src.top, SRCCOPY);
    withMask(clip.Size(), [&](TMemoryDC& maskDC) {
      BuildMask(maskDC, inClip, clip.Size(), glyphDC, src, bkgnd, realSysColor);
      DitherBackground(dc, maskDC, clip, realSysColor);
    });
    break;
  case Mixed:
    withMask(clip.Size(), [&](TMemoryDC& maskDC) {
      BuildMask(maskDC, inClip, clip.Size(), glyphDC, src, bkgnd, realSysColor);
      dc.SetBkColor(TColor(hilight));
      maskDC.BitBlt(dst.left - clip.left, dst.top - clip.top, w, h, glyphDC, src.left, src.top,
                    SRCPAINT);
      TBrush shadow(TColor(GetSystemColor(COLOR_BTNSHADOW, realSysColor)));
      dc.Select(shadow);
      dc.BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), maskDC, 0, 0, kPatternOnBlack);
      dc.RestoreBrush();
      DitherBackground(dc, maskDC, face, realSysColor);
    });
    break;
  case Disabled: {
    dc.SetBkColor(TColor(fillValue));
    TRect const filled = fillFace ? face : dst;
    // With a length of zero and ETO_OPAQUE no character is drawn; the call just fills the
    // rectangle with the background colour.
    dc.ExtTextOutA(0, 0, ETO_OPAQUE, &filled, "", 0);
    withMask(dst.Size(), [&](TMemoryDC& maskDC) {
      BuildMask(maskDC, TPoint(0, 0), dst.Size(), glyphDC, src, bkgnd, realSysColor);
      glyphDC.SetBkColor(TColor(hilight));
      // Highlight-coloured pixels join the white part of the mask, so the embossing below leaves
      // them out.
      maskDC.BitBlt(0, 0, w, h, glyphDC, src.left, src.top, SRCPAINT);
      dc.SetTextColor(TColor::Black);
      dc.SetBkColor(TColor::White);
      TBrush light(TColor::Sys3dHilight);
      dc.Select(light);
      // The light copy lies one pixel right and down, and is one pixel smaller to stay inside dst.
      // The shadow copy follows at the true position and wins where the two overlap, which gives
      // the engraved look.
      dc.BitBlt(dst.left + 1, dst.top + 1, w - 1, h - 1, maskDC, 0, 0, kPatternOnBlack);
      dc.RestoreBrush();
      TBrush shadow(TColor::Sys3dShadow);
      dc.Select(shadow);
      dc.BitBlt(dst.left, dst.top, w, h, maskDC, 0, 0, kPatternOnBlack);
      dc.RestoreBrush();
    });
    break;
  }
  case Plain:
    dc.BitBlt(dst.left, dst.top, w, h, glyphDC, 0, 0, SRCCOPY);
    break;
  }
  // The bitmap has to leave the DC before it can be deleted. Deleting a null mapped does nothing.
  glyphDC.RestoreBitmap();
  delete mapped;
}

void TUIFace::PaintMaskBm(TBitmap const& glyph, TDC& dc, TPoint const& pt, TColor const& bkgnd) {
  int const w = glyph.Width();
  int const h = glyph.Height();
  TMemoryDC glyphDC(dc);
  glyphDC.Select(glyph);
  TBitmap& mask = GetGlyphMask(TSize(w, h));
  TMemoryDC maskDC(dc);
  maskDC.Select(mask);
  BuildMask(maskDC, TPoint(0, 0), TSize(w, h), glyphDC, TRect(0, 0, w, h), bkgnd, false);
  // Set after BuildMask, which puts back the DC's earlier background colour if it changes it.
  // Highlight pixels then count as background in the mask as well.
  glyphDC.SetBkColor(TColor::Sys3dHilight);
  maskDC.BitBlt(0, 0, w, h, glyphDC, 0, 0, SRCPAINT);
  dc.BitBlt(pt.x, pt.y, w, h, maskDC, 0, 0, SRCCOPY);
  maskDC.RestoreBitmap();
  glyphDC.RestoreBitmap();
}

int TUIFace::DrawTextEtched(TDC& dc, char const* text, int count, TRect const& rect,
                            std::uint16_t format, bool realSysColor) {
  TColor const old = dc.SetTextColor(TColor(Hilight(realSysColor)));
  // The highlight text is drawn one pixel off and the shadow text over it. With DT_CALCRECT one
  // measuring call is enough; it works on a copy, so the caller's rectangle is not updated.
  TRect moved = rect.ShiftedBy(1, 1);
  int answer = dc.DrawTextA(text, count, moved, format);
  if (!(format & DT_CALCRECT)) {
    dc.SetTextColor(TColor(GetSystemColor(COLOR_BTNSHADOW, realSysColor)));
    TRect again = rect;
    answer = dc.DrawTextA(text, count, again, format);
  }
  dc.SetTextColor(old);
  return answer;
}

THatch8x8Brush& TUIFace::GetDitherBrush(bool realSysColor) {
  TSharedUIResources& shared = Shared();
  COLORREF const face = Face(realSysColor);
  return Dither(realSysColor ? shared.DitherBrush : shared.DitherBrushAlt,
                gDitherBuiltFor[realSysColor], face, face, Hilight(realSysColor));
}

THatch8x8Brush& TUIFace::GetDitherBrushInvert(bool realSysColor) {
  TSharedUIResources& shared = Shared();
  COLORREF const hilight = Hilight(realSysColor);
  // The XOR flips the 24 colour bits and leaves the top byte alone: 0xC0C0C0 becomes 0x3F3F3F.
  return Dither(realSysColor ? shared.InvertedDitherBrush : shared.InvertedDitherBrushAlt,
                gInvertedBuiltFor[realSysColor], hilight, Face(realSysColor) ^ 0xFFFFFFu,
                hilight ^ 0xFFFFFFu);
}

TBitmap& TUIFace::GetGlyphMask(TSize const& size) {
  TSharedUIResources& shared = Shared();
  if (shared.GlyphMask && shared.GlyphMaskSize.cx >= size.cx &&
      shared.GlyphMaskSize.cy >= size.cy) {
    return *shared.GlyphMask;
  }
  TLock lock;
  // Each dimension grows on its own: a 32 by 16 mask asked for 16 by 32 becomes 32 by 32.
  TSize const grown(std::max(shared.GlyphMaskSize.cx, size.cx),
                    std::max(shared.GlyphMaskSize.cy, size.cy));
  // The shared fields are emptied before the new bitmap is made, so a failure leaves no dangling
  // pointer and the next call starts afresh. References handed out earlier are invalid from here
  // on.
  delete shared.GlyphMask;
  shared.GlyphMask = nullptr;
  shared.GlyphMaskSize = TSize(0, 0);
  auto* const mask =
      new TBitmap(std::max(1, int(grown.cx)), std::max(1, int(grown.cy)), 1, 1, nullptr);
  if (!mask->GetHandle()) {
    delete mask;
    TXGdi::Raise(32737);
  }
  shared.GlyphMask = mask;
  shared.GlyphMaskSize = grown;
  return *mask;
}

bool TUIFace::Draw(TDC& dc, HBRUSH brush, LPARAM data, WPARAM dataLen, int x, int y, int cx, int cy,
                   unsigned flags) {
  if (!SystemDrawStateEnabled()) {
    return false;
  }
  if (GetSystemDrawState()(dc, brush, nullptr, data, dataLen, x, y, cx, cy, flags)) {
    return true;
  }
  // This error switches DrawState off until ResetSystemDrawing is called; after other failures the
  // next call tries the system again. False tells the caller that the system call did not succeed
  // or was not tried.
  if (::GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) {
    DisableSystemDrawState();
  }
  return false;
}
