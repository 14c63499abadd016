/*
 * Shows a bitmap inside an optional frame, and in the derived control scrolls lines of text over
 * part of it. SetupWindow loads the resource, sizes the window to picture plus frame and records
 * that area in ImageRect, which Paint then works from. The bitmap, DIB and palette are owned here
 * and released together by Reset. The scrolling control is driven by a timer: each tick takes the
 * area, text colour and lines from the owner dialog and draws straight to the window, outside
 * Paint.
 */
#include "framework/dialogs/TBitmapControl.h"

#include "framework/dialogs/TBitmapDialog.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TPalette.h"
#include "framework/graphics/TPen.h"
#include "framework/window/TUIThreadData.h"

#include "foundation/system/TModule.h"

#include <cstring>

namespace {
constexpr UINT_PTR kScrollTimer = 1;
// One pixel a tick makes about ten pixels a second at most.
constexpr unsigned kScrollMs = 100;
// Lies outside the offsets that scrolling reaches; 0 or -1 would not do, since the text passes
// through both.
constexpr int kNotStarted = 0x7FFFFFFF;
} // namespace

TBitmapControl::TBitmapControl(TWindow* parent, int id, int resId, Style style, TModule* module)
    : TControl(parent, id, module), FrameStyle(style), Dib(nullptr), Bitmap(nullptr),
      Palette(nullptr), ResId(resId), Size(0, 0), ImageRect(0, 0, 0, 0) {
  SetBkgndColor(TColor::Transparent);
}

TBitmapControl::~TBitmapControl() {
  Reset();
}

// The pointers are nulled because this runs again from the destructor after CleanupWindow, and
// because Paint and UpdatePalette test them.
void TBitmapControl::Reset() {
  delete Bitmap;
  delete Dib;
  delete Palette;
  Bitmap = nullptr;
  Dib = nullptr;
  Palette = nullptr;
}

void TBitmapControl::SetupWindow() {
  TControl::SetupWindow();
  if (ResId != 0) {
    HINSTANCE const module =
        FindResourceModule({GetLocalizedRsc(), GetCommonRsc(), ::GetCommonRsc()}, ResId,
                           reinterpret_cast<char const*>(RT_BITMAP));
    Dib = new TDib(module, ResId);
    Palette = new TPalette(*Dib);
    Bitmap = new TBitmap(*Dib, Palette);
  }
  ClearFlag(FlagSubclassedClass);
  if (Bitmap) {
    Size = TSize(Bitmap->Width(), Bitmap->Height());
  }
  // Counts both sides of the frame: a 100 by 50 picture with a sunken or raised frame makes a
  // window of 104 by 54.
  int const frame = FrameStyle == ThinFrame ? 2 : (FrameStyle == NoFrame ? 0 : 4);
  ImageRect = TRect(0, 0, Size.cx + frame, Size.cy + frame);
  SetWindowPos(nullptr, 0, 0, ImageRect.Width(), ImageRect.Height(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TBitmapControl::CleanupWindow() {
  Reset();
  TControl::CleanupWindow();
}

// Drops the old DIB and palette too, so the new bitmap is painted without a palette. ImageRect and
// the window keep their size; Paint centres the new picture in them.
void TBitmapControl::SetNewBitmap(HBITMAP bitmap, EAutoDelete autoDelete) {
  Reset();
  Bitmap = new TBitmap(bitmap, autoDelete);
  Size = TSize(Bitmap->Width(), Bitmap->Height());
  if (GetHandle()) {
    Invalidate(true);
  }
}

// Unrealizing forces the palette to be mapped afresh against the system palette. A count above 0
// means that entries changed, so the picture must be repainted.
void TBitmapControl::UpdatePalette() {
  if (Palette == nullptr || GetHandle() == nullptr) {
    return;
  }
  TClientDC dc(GetHandle());
  ::UnrealizeObject(static_cast<HPALETTE>(Palette->GetHandle()));
  dc.Select(*Palette, false);
  if (dc.RealizePalette() > 0) {
    Invalidate(false);
  }
  dc.RestorePalette();
}

void TBitmapControl::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  TRect r = ImageRect;
  COLORREF const face = TColor::Sys3dFace;
  if (Bitmap == nullptr) {
    dc.FillSolidRect(r, face);
    return;
  }
  int b = 0;
  switch (FrameStyle) {
  case ThinFrame: {
    TBrush const frame(TColor(::GetSysColor(COLOR_WINDOWFRAME)));
    dc.FrameRect(r, frame);
    r = TRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    b = 1;
    break;
  }
  case SunkenFrame: {
    RECT edge = r;
    ::DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    r = TRect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
    b = 2;
    break;
  }
  case RaisedFrame: {
    // Draws one ring and shrinks r by a pixel, so the second call lands inside the first. LineTo
    // leaves out its end point: the second pen goes on from the bottom left corner where the first
    // stopped, and runs to top - 1 so that the top right corner is covered.
    auto frameOnce = [&](int topLeft, int bottomRight) {
      TPen const first(TColor(::GetSysColor(topLeft)));
      dc.Select(first);
      dc.MoveTo(r.right - 1, r.top);
      dc.LineTo(r.left, r.top);
      dc.LineTo(r.left, r.bottom - 1);
      dc.RestorePen();
      TPen const second(TColor(::GetSysColor(bottomRight)));
      dc.Select(second);
      dc.LineTo(r.right - 1, r.bottom - 1);
      dc.LineTo(r.right - 1, r.top - 1);
      dc.RestorePen();
      r = TRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    };
    frameOnce(COLOR_BTNHIGHLIGHT, COLOR_WINDOWFRAME);
    frameOnce(COLOR_BTNFACE, COLOR_BTNSHADOW);
    b = 2;
    break;
  }
  case NoFrame:
  default:
    break;
  }
  dc.FillSolidRect(r, face);
  TMemoryDC memory(dc);
  memory.Select(*Bitmap);
  if (Palette) {
    dc.Select(*Palette, false);
    dc.RealizePalette();
    memory.Select(*Palette, false);
  }
  // b is the left and top of the shrunken r. In the 104 wide window r is 100 wide, so a 100 wide
  // picture starts at 2 + 0.
  dc.BitBlt(b + (r.Width() - Size.cx) / 2, b + (r.Height() - Size.cy) / 2, Size.cx, Size.cy, memory,
            0, 0, SRCCOPY);
  if (Palette) {
    memory.RestorePalette();
    dc.RestorePalette();
  }
  memory.RestoreBitmap();
}

// --- The scrolling picture ------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TBitmapControlEx, TBitmapControl)
EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM), END_RESPONSE_TABLE;

TBitmapControlEx::TBitmapControlEx(TBitmapDialog* owner, int id, int resId, Style style,
                                   TModule* module)
    : TBitmapControl(owner, id, resId, style, module), TimerId(0), Owner(owner),
      ScrollY(kNotStarted), Background(nullptr) {}

TBitmapControlEx::~TBitmapControlEx() {
  delete Background;
}

void TBitmapControlEx::SetupWindow() {
  TBitmapControl::SetupWindow();
  TimerId = static_cast<unsigned>(SetTimer(kScrollTimer, kScrollMs));
}

// The timer stops first, so no further tick is started while the bitmaps go.
void TBitmapControlEx::CleanupWindow() {
  if (TimerId) {
    KillTimer(TimerId);
    TimerId = 0;
  }
  delete Background;
  Background = nullptr;
  TBitmapControl::CleanupWindow();
}

// A click on the picture closes the parent; posting lets this handler return before the window is
// destroyed.
void TBitmapControlEx::EvLButtonDown(unsigned, TPoint&) {
  ::PostMessageA(GetParentH(), WM_CLOSE, 0, 0);
}

void TBitmapControlEx::EvTimer(WPARAM) {
  ScrollTick();
}

void TBitmapControlEx::ScrollTick() {
  if (Owner == nullptr || GetHandle() == nullptr) {
    return;
  }
  TRect const s = Owner->GetScrollRect();
  if (s.Width() <= 0 || s.Height() <= 0) {
    return;
  }
  TClientDC dc(GetHandle());
  // The first tick saves the picture under the text, before any text is drawn on it. Later ticks
  // start from this copy, otherwise the lines would smear over one another.
  if (Background == nullptr) {
    Background = new TBitmap(dc, s.Width(), s.Height());
    TMemoryDC copy(dc);
    copy.Select(*Background);
    copy.BitBlt(0, 0, s.Width(), s.Height(), dc, s.left, s.top, SRCCOPY);
    copy.RestoreBitmap();
  }
  // The frame is composed off screen and copied in one step, which avoids flicker.
  TBitmap work(dc, s.Width(), s.Height());
  TMemoryDC memory(dc);
  memory.Select(work);
  {
    TMemoryDC background(dc);
    background.Select(*Background);
    memory.BitBlt(0, 0, s.Width(), s.Height(), background, 0, 0, SRCCOPY);
    background.RestoreBitmap();
  }
  memory.Select(GetFont(FontMedium));
  memory.SetTextColor(Owner->GetTextColor());
  unsigned const oldAlign = memory.SetTextAlign(TA_LEFT | TA_TOP);
  memory.SetBkMode(TRANSPARENT);
  int const lineHeight = memory.GetTextExtent("A", 1).cy;
  if (ScrollY == kNotStarted) {
    ScrollY = s.Height() - 2;
  }
  int y = ScrollY;
  --ScrollY;
  for (TString<char> const& line : Owner->GetLines()) {
    memory.TextOutA(0, y, line.c_str(), static_cast<int>(std::strlen(line.c_str())));
    y += lineHeight;
  }
  // y is now the bottom of the last line. With three lines of 16 and an area 100 high, the text
  // starts at 98; once its top reaches -49, y is -1 and the next tick starts again at 100, just
  // below the area.
  if (y < 0) {
    ScrollY = s.Height();
  }
  dc.BitBlt(s.left, s.top, s.Width(), s.Height(), memory, 0, 0, SRCCOPY);
  // The font and bitmap are deselected before the memory DC and the work bitmap are destroyed.
  memory.SetTextAlign(oldAlign);
  memory.RestoreFont();
  memory.RestoreBitmap();
}
