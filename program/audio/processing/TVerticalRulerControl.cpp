/*
 * Draws a level scale whose ticks are laid out anew on each paint from the client height, the
 * centre line and the scale. The layout is a free function that touches no window, and the control
 * itself keeps just the centre and the scale, so a change to either needs no more than a repaint.
 * Values grow upward from 0 at the centre and are negative below it.
 */
#include "program/audio/processing/TVerticalRulerControl.h"

#include "foundation/core/NumericUtilities.h"
#include "foundation/text/NumberText.h"
#include "framework/graphics/BackgroundBitmaps.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"

#include <cmath>

namespace {

TString<char> RulerLabel(double value) {
  double const magnitude = std::fabs(value);
  // Fewer decimals as the magnitude grows keep the labels short: 12 asks for none, 2.5 for one,
  // 0.25 for two; 0 itself gets three.
  long const decimals = magnitude >= 10 ? 0 : magnitude >= 1 ? 1 : magnitude >= 0.1 ? 2 : 3;
  return FloatToString(value, decimals);
}

// The white line right under the black one gives an engraved look. Stock pens need no deletion,
// but the old pen must go back into the device context.
void DrawTick(HDC hdc, int right, int y, int length) {
  HPEN const white = static_cast<HPEN>(::GetStockObject(WHITE_PEN));
  HPEN const black = static_cast<HPEN>(::GetStockObject(BLACK_PEN));
  HGDIOBJ const old = ::SelectObject(hdc, black);
  ::MoveToEx(hdc, right, y, nullptr);
  ::LineTo(hdc, right - length, y);
  ::SelectObject(hdc, white);
  ::MoveToEx(hdc, right, y + 1, nullptr);
  ::LineTo(hdc, right - length, y + 1);
  ::SelectObject(hdc, old);
}

} // namespace

std::vector<TVerticalRulerTick> LayOutVerticalRuler(int height, int centre, double scale) {
  std::vector<TVerticalRulerTick> ticks;
  int const steps = height / TVerticalRulerControl::kStepHeight;
  if (steps <= 0) {
    return ticks;
  }
  int const middle = centre != 0 ? centre : height / 2;
  // Half the height holds about as many 24-pixel ticks as there are steps, so the scale value
  // falls near the top edge: height 192 gives 4 steps, and with scale 2 each tick is worth 0.5
  // before rounding.
  double const stepValue = RoundToPercent(scale / steps, 1);
  int const half = TVerticalRulerControl::kStepHeight / 2;
  for (int f = 0; f < steps; ++f) {
    for (int direction : {-1, 1}) {
      if (f == 0 && direction == 1) {
        continue;
      }
      int const y = middle + direction * f * half;
      double const value = -direction * f * stepValue;
      // The short tick lies half a tick back toward the centre; the centre's
      // own lies below it.
      int const shortY = y - direction * half / 2;
      ticks.push_back({y, shortY, value, RulerLabel(value)});
    }
  }
  return ticks;
}

TVerticalRulerControl::TVerticalRulerControl(TWindow* parent, int id) : TControl(parent, id) {
  ClearFlag(FlagFromResource);
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.ExStyle = 0;
  SetBkgndColor(TColor::Transparent);
}

void TVerticalRulerControl::SetScale(double scale) {
  if (scale != Scale) {
    Scale = scale;
    // Before the window exists the value is just stored; the first paint picks it up.
    if (GetHandle() != nullptr) {
      Invalidate(true);
    }
  }
}

void TVerticalRulerControl::SetCentre(int y) {
  if (y != Centre) {
    Centre = y;
    if (GetHandle() != nullptr) {
      Invalidate(true);
    }
  }
}

void TVerticalRulerControl::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  HDC const hdc = dc.GetHDC();
  TRect const client = GetClientRect();
  if (!PaintBitmapBackground(dc, static_cast<EBackgroundBitmap>(GetBkgndBitmap()), client)) {
    ::FillRect(hdc, &client, ::GetSysColorBrush(COLOR_3DFACE));
  }
  HGDIOBJ const oldFont = ::SelectObject(hdc, static_cast<HFONT>(GetFont(FontMedium)));
  COLORREF const oldColor = ::SetTextColor(hdc, RGB(0, 0, 0));
  int const oldMode = ::SetBkMode(hdc, TRANSPARENT);
  UINT const oldAlign = ::SetTextAlign(hdc, TA_BOTTOM);
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(hdc, &metrics);
  int const right = client.right - 1;
  for (TVerticalRulerTick const& tick : LayOutVerticalRuler(client.Height(), Centre, Scale)) {
    DrawTick(hdc, right, tick.Y, kLongTick);
    DrawTick(hdc, right, tick.ShortY, kShortTick);
    // Labels end 7 pixels from the right edge, clear of the 6-pixel tick. With bottom alignment,
    // half the text height below the tick centres the text on it.
    SIZE extent{};
    ::GetTextExtentPoint32A(hdc, tick.Label.c_str(), static_cast<int>(tick.Label.GetLength()),
                            &extent);
    ::TextOutA(hdc, client.right - 7 - extent.cx, tick.Y + metrics.tmHeight / 2, tick.Label.c_str(),
               static_cast<int>(tick.Label.GetLength()));
  }
  ::SetTextAlign(hdc, oldAlign);
  ::SetBkMode(hdc, oldMode);
  ::SetTextColor(hdc, oldColor);
  ::SelectObject(hdc, oldFont);
}
