/*
 * Draws a gauge from a stored value, mode and animation phase. The setters change that state and
 * invalidate the window if there is one; the drawing is left to Paint. Paint also records the
 * inner rectangle in BarRect, which the timer handler then uses to repaint without touching the
 * border. Pictures are loaded when a mode first needs them and kept until the window or the object
 * goes. The caption serves as a format for the value, and its text is drawn in two passes so that
 * it shows on both colours.
 */
#include "framework/gadgets/Gauge.h"

#include "framework/gadgets/StatusBar.h"
#include "framework/graphics/GdiResources.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/window/TApplication.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>

namespace {

// Bitmaps in the common resource module, loaded by Paint on first need.
constexpr int kStripesLeftId = 22027;
constexpr int kStripesRightId = 22028;
constexpr int kBlockId = 22029;
constexpr int kTitleSize = 128;

// Measures on a display information context, so the constructor can size the gauge before any
// window exists.
int SizeOfText(char const* text, HFONT font, SIZE& size) {
  HDC const dc = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  HGDIOBJ const old = ::SelectObject(dc, font);
  ::GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return size.cx;
}

} // namespace

DEFINE_RESPONSE_TABLE1(Gauge, TGauge)
EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM), END_RESPONSE_TABLE;

// The title is measured as written, format characters included: one 90 pixels wide gives a width
// of 110 when width is 0. A null or empty title is measured as "X", so that the height still fits
// a line of text.
Gauge::Gauge(TWindow* parent, char const* title, int id, EBorderStyle style, int width, int height)
    : TGauge(parent, title, id, 0, 0, width, height, true, 1), BorderStyle(style) {
  SIZE size{};
  SizeOfText(title && *title ? title : "X", TextFont(), size);
  if (width == 0) {
    Attr.W = size.cx + 20;
  }
  if (height == 0) {
    Attr.H = size.cy;
  }
  BarColor = TColor(0, 0, 255);
}

// CleanupWindow may have freed the bitmaps already; the pointers are null then and the deletes do
// nothing.
Gauge::~Gauge() {
  DeleteBitmaps();
}

// Looked up on each call. A missing application, main frame or StatusBar leads to the interface
// font. The handle is borrowed, so callers must not delete it.
HFONT Gauge::TextFont() {
  TUIThreadData* const data = GetUIThreadData();
  TApplication* const app = data ? data->Application : nullptr;
  if (app) {
    TFrameWindow* const frame = app->GetMainWindow();
    if (auto* const bar = frame ? dynamic_cast<StatusBar*>(frame->GetStatusBarWindow()) : nullptr) {
      return static_cast<HFONT>(bar->GetFont().GetGdiHandle());
    }
  }
  return static_cast<HFONT>(GetFont(FontGui).GetGdiHandle());
}

// Needs Min <= Max, as std::clamp does. With a range of 0 to 100, 130 is stored as 100 and a
// second 130 returns false, which spares the caller a repaint.
bool Gauge::SetValue(int value) {
  value = std::clamp(value, static_cast<int>(Min), static_cast<int>(Max));
  if (value == Value) {
    return false;
  }
  if (Handle) {
    Invalidate(false);
  }
  Value = value;
  return true;
}

// Each end is clamped on its own and their order is kept, so pass from <= to. Value is not
// touched.
bool Gauge::SetValue(int from, int to) {
  from = std::clamp(from, static_cast<int>(Min), static_cast<int>(Max));
  to = std::clamp(to, static_cast<int>(Min), static_cast<int>(Max));
  if (from == RangeFrom && to == RangeTo) {
    return false;
  }
  RangeFrom = from;
  RangeTo = to;
  if (Handle) {
    Invalidate(false);
  }
  return true;
}

// The three animated modes share one timer, which keeps running when switching between them and
// stops for the others. SetTimer is reached only with a window handle, so choose an animated mode
// once the window exists.
void Gauge::SetMode(EMode mode) {
  if (mode == Mode) {
    return;
  }
  Mode = mode;
  if (mode == StripesLeft || mode == StripesRight || mode == SlidingBlock) {
    if (mode == SlidingBlock) {
      // Half of the 8 pixel block starts out hidden left of the bar.
      BlockPos = -4;
    }
    if (Handle && !TimerId) {
      TimerId = SetTimer(kTimerId, 100);
    }
  } else if (TimerId) {
    KillTimer(TimerId);
    TimerId = 0;
  }
  // An empty BarRect makes EvTimer invalidate the whole client area until Paint has measured the
  // bar again.
  BarRect = TRect(0, 0, 0, 0);
  if (Handle) {
    Invalidate(true);
  }
}

void Gauge::EvTimer(UINT_PTR id) {
  if (id != kTimerId) {
    return;
  }
  if (!BarRect.IsEmpty()) {
    InvalidateRect(BarRect, false);
  } else {
    Invalidate(false);
  }
  // Paints the present phase at once; the step below shows on the next tick.
  UpdateWindow();
  switch (Mode) {
  case StripesLeft:
    // The phase cycles 0, 6, 4, 2 here and 0, 2, 4, 6 in the other direction, always within one 8
    // pixel tile.
    StripeOffset -= 2;
    if (StripeOffset < 0) {
      StripeOffset = 6;
    }
    break;
  case StripesRight:
    StripeOffset = (StripeOffset + 2) % 8;
    break;
  case SlidingBlock:
    // Paint does the wrapping, since it knows where the filled part ends.
    BlockPos += 4;
    break;
  default:
    break;
  }
}

void Gauge::PaintBorder(TDC& dc) {
  if (BorderStyle == SunkenBorder) {
    TGauge::PaintBorder(dc);
    return;
  }
  TRect frame = GetClientRect();
  int const bx = ::GetSystemMetrics(SM_CXBORDER);
  TBrush const shadow(TColor::Sys3dShadow);
  // Draws one-pixel frames inside each other, bx of them.
  for (int i = 0; i < bx; ++i) {
    dc.FrameRect(frame, shadow);
    frame = TRect(frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1);
  }
}

TString<char> Gauge::GetText() const {
  if (Title == nullptr || *Title == '\0') {
    return TString<char>("");
  }
  int value = Value;
  // A per-mille gauge shows per cent.
  if (Min == 0 && Max == 1000 && std::strstr(Title, "%%")) {
    // The format has a literal per cent sign, so 456 of 1000 reads as 45.
    value /= 10;
  }
  char buffer[kTitleSize];
  FormatTitle(Title, value, buffer, kTitleSize);
  return TString<char>(buffer);
}

// Centres the text, or starts it at the left or top edge where it does not fit: 40 pixels in 100
// start at 30. Paint calls it first unclipped, then in a contrasting colour clipped to the
// coloured part, where the first pass would not show.
void Gauge::DrawText(TDC& dc, TRect const& work, COLORREF color, TRect const* clip) {
  TString<char> const text = GetText();
  if (text.IsEmpty()) {
    return;
  }
  HDC const hdc = dc.GetHDC();
  HGDIOBJ const oldFont = ::SelectObject(hdc, TextFont());
  SIZE size{};
  ::GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(text.GetLength()), &size);
  int x = work.left;
  int y = work.top;
  if (size.cx < work.Width()) {
    x += (work.Width() - size.cx) / 2;
  }
  if (size.cy < work.Height()) {
    y += (work.Height() - size.cy) / 2;
  }
  int const mode = ::SetBkMode(hdc, TRANSPARENT);
  ::SetTextColor(hdc, color);
  ::ExtTextOutA(hdc, x, y, clip ? ETO_CLIPPED : 0, clip, text.c_str(),
                static_cast<UINT>(text.GetLength()), nullptr);
  ::SetBkMode(hdc, mode);
  ::SelectObject(hdc, oldFont);
}

// The caller owns the result. Null leaves the caller's member null, so the next Paint tries again.
TBitmap* Gauge::LoadBitmap(int id) {
  TModule* const module = ::GetCommonRsc();
  if (module == nullptr) {
    return nullptr;
  }
  try {
    auto* const bitmap = new TBitmap(module->GetHandle(), TResId(id));
    if (bitmap->GetHandle()) {
      return bitmap;
    }
    delete bitmap;
  } catch (...) {
    // Not told: without its pictures the gauge draws a plain bar, which
    // still shows the progress the user waits for.
  }
  return nullptr;
}

void Gauge::DeleteBitmaps() {
  delete StripesLeftBitmap;
  delete StripesRightBitmap;
  delete PatternBitmap;
  delete BlockBitmap;
  // Cleared so that a repeated call deletes nothing and a later Paint loads the pictures afresh.
  StripesLeftBitmap = StripesRightBitmap = PatternBitmap = BlockBitmap = nullptr;
}

void Gauge::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  TRect const client = GetClientRect();
  int const bx = ::GetSystemMetrics(SM_CXBORDER);
  int const by = ::GetSystemMetrics(SM_CYBORDER);
  TRect work = client;
  if (BorderStyle != NoBorder) {
    PaintBorder(dc);
    work = TRect(client.left + Margin + bx, client.top + Margin + by, client.right - Margin - bx,
                 client.bottom - Margin - by);
  } else {
    work = TRect(client.left + Margin, client.top + Margin, client.right - Margin,
                 client.bottom - Margin);
  }
  if (work.IsEmpty()) {
    return;
  }
  // At least 1, because xOf divides by it.
  std::int64_t const range = std::max<std::int64_t>(1, Max - Min);
  // Multiplies before dividing, in 64 bits: with left 3, width 200 and range 0 to 100, a value of
  // 25 falls at 53.
  auto xOf = [&](int value) {
    return static_cast<int>(work.left +
                            (static_cast<std::int64_t>(value) - Min) * work.Width() / range);
  };
  int const split = xOf(Value);
  COLORREF const face = ::GetSysColor(COLOR_BTNFACE);
  COLORREF const light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  COLORREF const bar = BarColor.GetValue();
  COLORREF const second = SecondColor.GetValue();
  BarRect = work;
  TRect const done(work.left, work.top, split, work.bottom);
  TRect const rest(split, work.top, work.right, work.bottom);
  switch (Mode) {
  case Bar:
  case SlidingBlock:
    dc.FillSolidRect(done, bar);
    dc.FillSolidRect(rest, face);
    if (Mode == SlidingBlock && split > work.left) {
      if (BlockBitmap == nullptr) {
        BlockBitmap = LoadBitmap(kBlockId);
      }
      // Over a filled part of 20 pixels the block takes the positions -4, 0, 4 up to 16 and then
      // starts again.
      if (work.left + BlockPos >= split) {
        BlockPos = -4;
      }
      if (BlockBitmap) {
        TMemoryDC memory(dc);
        memory.Select(*BlockBitmap);
        int const start = static_cast<int>(work.left) + BlockPos;
        // The block is cut to the filled part and the source moves with it: at BlockPos -4 only
        // the picture's columns 4 to 7 are drawn.
        int const left = std::max(static_cast<int>(work.left), start);
        int const right = std::min(split, start + 8);
        if (right > left) {
          dc.StretchBlt(TRect(left, work.top, right, work.bottom), memory,
                        TRect(left - start, 0, right - start, BlockBitmap->Height()), SRCCOPY);
        }
        memory.RestoreBitmap();
      }
    }
    DrawText(dc, work, bar, nullptr);
    DrawText(dc, work, light, &done);
    break;
  // Here the coloured part is what is still to do, and it shrinks as Value grows.
  case Inverted:
    dc.FillSolidRect(done, face);
    dc.FillSolidRect(rest, second);
    DrawText(dc, work, second, nullptr);
    DrawText(dc, work, light, &rest);
    break;
  case Range: {
    TRect const zone(xOf(RangeFrom), work.top, xOf(RangeTo), work.bottom);
    dc.FillSolidRect(work, face);
    dc.FillSolidRect(zone, bar);
    DrawText(dc, work, bar, nullptr);
    DrawText(dc, work, light, &zone);
    break;
  }
  case StripesLeft:
  case StripesRight: {
    // A reference to the member, so the loaded picture is kept for later paints.
    TBitmap*& source = Mode == StripesLeft ? StripesLeftBitmap : StripesRightBitmap;
    if (source == nullptr) {
      source = LoadBitmap(Mode == StripesLeft ? kStripesLeftId : kStripesRightId);
    }
    // The stripes show activity, not an amount, so the plain replacement fills the full width too.
    if (source == nullptr) {
      dc.FillSolidRect(work, bar);
      break;
    }
    // An 8 x 8 cut of the stripes at the animation's phase.
    delete PatternBitmap;
    PatternBitmap = new TBitmap(dc, 8, 8);
    {
      TMemoryDC from(dc);
      from.Select(*source);
      TMemoryDC to(dc);
      to.Select(*PatternBitmap);
      // At offset 6 this copies the source columns 6 to 13. Both bitmaps are then selected out,
      // which frees the pattern for the brush.
      to.BitBlt(TRect(0, 0, 8, 8), from, TPoint(StripeOffset, 0), SRCCOPY);
      to.RestoreBitmap();
      from.RestoreBitmap();
    }
    HBRUSH const brush = ::CreatePatternBrush(static_cast<HBITMAP>(PatternBitmap->GetHandle()));
    ::FillRect(dc.GetHDC(), &work, brush);
    ::DeleteObject(brush);
    break;
  }
  case RampWithText:
  case Ramp: {
    int const width = work.Width();
    for (int i = 0; i < 32; ++i) {
      // Both edges come from the cell number, so rounding leaves no gaps: at width 100 the cells
      // run 0-3, 3-6, 6-9 and the last 96-100.
      int const left = work.left + width * i / 32;
      int const right = work.left + width * (i + 1) / 32;
      // Dark on the left to full blue in the right sixth.
      int const level = std::min(255, 255 * (i + 1) * 6 / (32 * 5));
      // The level goes from 9 in the first cell to 255 from the 27th on.
      dc.FillSolidRect(TRect(left, work.top, right, work.bottom), RGB(0, 0, level));
    }
    if (Mode == RampWithText) {
      DrawText(dc, work, light, &work);
    }
    break;
  }
  }
}

// Stops the timer before the base class cleans up, and clears TimerId so that SetMode can start a
// new one.
void Gauge::CleanupWindow() {
  if (TimerId) {
    KillTimer(TimerId);
    TimerId = 0;
  }
  DeleteBitmaps();
  TGauge::CleanupWindow();
}
