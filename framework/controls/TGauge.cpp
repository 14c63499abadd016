/*
 * Shows a value within a range, either painted here or through the system's progress bar.
 * GetClassName makes that choice and records it in the kNativeInUse bit; SetupWindow, the setters
 * and the erase handler read it through IsNative to pick between PBM_ messages and repainting.
 * Settings made before the window exists wait in the fields until SetupWindow sends them or Paint
 * reads them. Paint draws the border, then blocks if LedSpacing is non-zero, otherwise a solid bar
 * with the title that FormatTitle builds.
 */
#include "framework/controls/TGauge.h"

#include "framework/controls/ControlsThreadState.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TPen.h"
#include "framework/window/TCommCtrl.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kGaugeClass[] = "Vel_Gauge";
constexpr int kTitleSize = 128;

} // namespace

DEFINE_RESPONSE_TABLE1(TGauge, TControl)
EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd, B_WPARAM), END_RESPONSE_TABLE;

TGauge::TGauge(TWindow* parent, char const* title, int id, int x, int y, int w, int h,
               bool isHorizontal, int margin, TModule* module)
    : TControl(parent, id, title, x, y, w, h == 0 ? ::GetSystemMetrics(SM_CYVSCROLL) : h, module) {
  // Margin is stored in pixels: the argument times the system border width.
  InitGauge(margin * ::GetSystemMetrics(SM_CXBORDER), isHorizontal);
}

TGauge::TGauge(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, "", x, y, w, h == 0 ? ::GetSystemMetrics(SM_CYVSCROLL) : h, module) {
  InitGauge(::GetSystemMetrics(SM_CXBORDER), true);
  // InitGauge has to run first, as it sets Margin and zeroes LedSpacing. With Attr.H 18 and Margin
  // 1, inner is 16 and LedSpacing becomes 32 / 3 + 2 = 12.
  int const inner = Attr.H - 2 * Margin;
  LedSpacing = 2 * inner / 3 + 2 * Margin;
  LedThick = LedThickFor(LedSpacing, Margin);
}

TGauge::TGauge(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {
  InitGauge(::GetSystemMetrics(SM_CXBORDER), true);
  // On the default range of 0 to 100 a pitch of 10 gives ten blocks, each lit over 90 percent of
  // its pitch.
  LedSpacing = 10;
  LedThick = 90;
}

void TGauge::InitGauge(int margin, bool horizontal) {
  Attr.Style &= ~WS_TABSTOP;
  TControlsThreadState* const data = GetControlsThreadState();
  // Without the common controls or the thread state this is nuNever, so the gauge paints itself.
  NativeUse =
      TCommCtrl::IsAvailable() && data ? static_cast<std::uint32_t>(data->NativeGaugeMode) : 0;
  Min = 0;
  Max = 100;
  Value = 0;
  Step = 10;
  Margin = margin;
  IsHorizontal = horizontal ? 1 : 0;
  // Zero selects the solid bar; the block constructors overwrite it afterwards.
  LedSpacing = 0;
  LedThick = 0;
  BarColor = TColor::SysHighlight;
}

int TGauge::LedThickFor(int spacing, int margin) {
  // The lit part is a share of the pitch: a pitch no wider than the margins
  // leaves nothing to divide by, and no share passes the whole.
  int const divisor = spacing - 2 * margin;
  if (divisor <= 0) {
    return 100;
  }
  return std::min(spacing * 100 / divisor, 100);
}

// The title never reaches snprintf as a format; only a checked, rebuilt conversion does. "%3d%%
// done" with 7 gives "  7% done", while a second "%d" stays as text.
void TGauge::FormatTitle(char const* title, int value, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) {
    return;
  }
  int out = 0;
  auto put = [&](char c) {
    if (out + 1 < size) {
      buffer[out++] = c;
    }
  };
  bool converted = false;
  for (char const* p = title ? title : ""; *p != '\0'; ++p) {
    if (*p != '%') {
      put(*p);
      continue;
    }
    if (p[1] == '%') {
      put('%');
      ++p;
      continue;
    }
    // %[flags][width]d or i, once; anything else stays text.
    char const* q = p + 1;
    // strchr also finds the terminator of its set, so the end of the title must be tested first.
    while (*q != '\0' && std::strchr("-+ 0#", *q) != nullptr) {
      ++q;
    }
    char const* const widthStart = q;
    while (*q >= '0' && *q <= '9') {
      ++q;
    }
    bool const widthOk = q - widthStart <= 2 && (q == widthStart || std::atoi(widthStart) <= 64);
    // Only the percent sign is put out here; the next rounds copy the rest, so "%5x" appears
    // unchanged.
    if (converted || !widthOk || (*q != 'd' && *q != 'i')) {
      put(*p);
      continue;
    }
    char format[16];
    int const specLength = static_cast<int>(q - p);
    // Repeated flags can make the specification long; two bytes must remain for the 'd' and the
    // terminator.
    if (specLength + 2 > static_cast<int>(sizeof format)) {
      put(*p);
      continue;
    }
    std::memcpy(format, p, static_cast<std::size_t>(specLength));
    format[specLength] = 'd';
    format[specLength + 1] = '\0';
    char number[96];
    std::snprintf(number, sizeof number, format, value);
    for (char const* n = number; *n != '\0'; ++n) {
      put(*n);
    }
    converted = true;
    // The loop's own increment then steps past the conversion letter.
    p = q;
  }
  buffer[out] = '\0';
}

// Asking for the name also sets or clears the mark that IsNative reads, so IsNative reflects the
// latest call. The system's bar is taken only for nuUseIfAvailable or nuAlways, and only for a
// horizontal block gauge.
char const* TGauge::GetClassName() {
  if ((NativeUse & 0xFF) > 1 && IsHorizontal && LedSpacing > 0 && LedThick >= 0 &&
      TCommCtrl::IsAvailable()) {
    NativeUse |= kNativeInUse;
    return PROGRESS_CLASSA;
  }
  NativeUse &= ~kNativeInUse;
  return kGaugeClass;
}

void TGauge::GetWindowClass(WNDCLASSA& windowClass) {
  TControl::GetWindowClass(windowClass);
  // The bar scales with the client area, so a size change must repaint all of it.
  windowClass.style |= CS_HREDRAW | CS_VREDRAW;
}

void TGauge::SetupWindow() {
  TControl::SetupWindow();
  if (IsNative()) {
    // The range goes first because the progress bar holds a position to its current range.
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(Min, Max));
    SendMessage(PBM_SETSTEP, static_cast<WPARAM>(Step));
    SendMessage(PBM_SETPOS, static_cast<WPARAM>(Value));
  }
}

bool TGauge::EvEraseBkgnd(HDC) {
  if (IsNative()) {
    return DefaultProcessing() != 0;
  }
  // Paint fills the client area itself; reporting the erase as done avoids flicker.
  return true;
}

void TGauge::SetRange(int min, int max) {
  // Paint divides by Max - Min, so the range must stay at least 1: SetRange(5, 5) stores 5 and 6.
  if (max <= min) {
    max = min + 1;
  }
  if (IsNative() && GetHandle()) {
    // The message answers with the previous range; a zero answer leaves the fields as they were.
    if (SendMessage(PBM_SETRANGE, 0, MAKELPARAM(min, max)) == 0) {
      return;
    }
  }
  Min = min;
  Max = max;
}

void TGauge::SetStep(int step) {
  if (IsNative() && GetHandle()) {
    SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step));
  }
  Step = step;
}

void TGauge::SetValue(int value) {
  value = std::clamp(value, static_cast<int>(Min), static_cast<int>(Max));
  if (value != Value && GetHandle()) {
    if (IsNative()) {
      SendMessage(PBM_SETPOS, static_cast<WPARAM>(value));
    } else {
      Invalidate(false);
    }
  }
  Value = value;
}

void TGauge::DeltaValue(int delta) {
  if (delta == 0) {
    return;
  }
  // The delta is cut to what the range allows: at 95 of 100, a delta of 10 becomes 5.
  delta = std::clamp(Value + delta, static_cast<int>(Min), static_cast<int>(Max)) - Value;
  if (GetHandle()) {
    if (IsNative()) {
      SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta));
    } else {
      Invalidate(false);
    }
  }
  Value += delta;
}

void TGauge::StepIt() {
  if (GetHandle() == nullptr) {
    return;
  }
  if (IsNative()) {
    SendMessage(PBM_STEPIT);
  } else if (Value + Step < Max) {
    DeltaValue(Step);
  } else {
    SetValue(Min);
  }
}

// Set this before the window is created if the system's bar is wanted, since GetClassName reads
// LedSpacing.
void TGauge::SetLed(int spacing, int thickPercent) {
  LedSpacing = spacing;
  LedThick = thickPercent;
}

void TGauge::PaintBorder(TDC& dc) {
  TRect const client = GetClientRect();
  int const bx = ::GetSystemMetrics(SM_CXBORDER);
  int const by = ::GetSystemMetrics(SM_CYBORDER);
  COLORREF const shadow = TColor::Sys3dShadow;
  COLORREF const light = TColor::Sys3dHilight;
  dc.FillSolidRect(TRect(client.left, client.top, client.right, client.top + by), shadow);
  dc.FillSolidRect(TRect(client.left, client.top, client.left + bx, client.bottom), shadow);
  dc.FillSolidRect(TRect(client.left, client.bottom - by, client.right, client.bottom), light);
  dc.FillSolidRect(TRect(client.right - bx, client.top + by, client.right, client.bottom), light);
  TBrush const face(TColor::Sys3dFace);
  TRect frame(client.left + bx, client.top + by, client.right - bx, client.bottom - by);
  // Each round draws a ring one pixel wide, stopping early when a small window has no room left.
  for (int i = 0; i < Margin && frame.left < frame.right && frame.top < frame.bottom; ++i) {
    dc.FrameRect(frame, face);
    frame = TRect(frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1);
  }
}

void TGauge::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  PaintBorder(dc);
  TRect const client = GetClientRect();
  int const bx = ::GetSystemMetrics(SM_CXBORDER);
  int const by = ::GetSystemMetrics(SM_CYBORDER);
  TRect const inner(Margin + bx, Margin + by, client.right - Margin - bx,
                    client.bottom - Margin - by);
  int const w = inner.Width();
  int const h = inner.Height();
  if (w <= 0 || h <= 0) {
    return;
  }
  int const range = Max - Min;
  COLORREF const face = TColor::Sys3dFace;
  COLORREF const bar = BarColor;
  if (LedSpacing != 0) {
    int const extent = IsHorizontal ? w : h;
    // A pitch below one pixel still moves on, so that painting ends.
    int const pitch = std::max(LedSpacing * extent / range, 1);
    // LedSpacing counts in range units. With spacing 10, thickness 90, range 100 and extent 200,
    // pitch is 20 and lit 18. A value 55 above Min ends at 110, so blocks start at 0 to 100: six,
    // the begun one drawn whole.
    int const lit = pitch * std::clamp(static_cast<int>(LedThick), 0, 100) / 100;
    int const end = (Value - Min) * extent / range;
    int position = 0;
    auto fill = [&](int from, int to, COLORREF color) {
      from = std::clamp(from, 0, extent);
      to = std::clamp(to, 0, extent);
      if (from >= to) {
        return;
      }
      if (IsHorizontal) {
        dc.FillSolidRect(TRect(inner.left + from, inner.top, inner.left + to, inner.bottom), color);
      } else {
        // A vertical gauge grows upwards, so offsets count from the bottom.
        dc.FillSolidRect(TRect(inner.left, inner.bottom - to, inner.right, inner.bottom - from),
                         color);
      }
    };
    for (; position < end; position += pitch) {
      fill(position, position + lit, bar);
      fill(position + lit, position + pitch, face);
    }
    fill(position, extent, face);
    return;
  }
  int const done = Value - Min;
  TRect barPart = inner;
  TRect rest = inner;
  if (IsHorizontal) {
    // Multiplying before dividing keeps the fraction: 200 pixels at 30 of 100 give 60.
    barPart.right = inner.left + w * done / range;
    rest.left = barPart.right;
  } else {
    barPart.top = inner.bottom - done * h / range;
    rest.bottom = barPart.top;
  }
  dc.FillSolidRect(barPart, bar);
  dc.FillSolidRect(rest, face);
  char const* const title = GetTitle();
  // An integer resource id is not a readable pointer, so it must be ruled out before title[0].
  if (title == nullptr || IS_INTRESOURCE(title) || title[0] == '\0') {
    return;
  }
  char text[kTitleSize];
  FormatTitle(title, Value, text, sizeof text);
  HFONT const font = reinterpret_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  HGDIOBJ const oldFont = ::SelectObject(dc, font);
  TSize const size = dc.GetTextExtent(text, -1);
  // Text that does not fit is left out entirely.
  if (size.cx <= w && size.cy <= h) {
    int const x = inner.left + (w - size.cx) / 2;
    int const y = inner.top + (h - size.cy) / 2;
    int const oldMode = dc.SetBkMode(TRANSPARENT);
    auto const length = static_cast<int>(std::strlen(text));
    // The text is drawn twice at one place, clipped to the bar and then to the rest with the
    // colours swapped, so a letter cut by the bar's edge stays readable.
    dc.SetTextColor(TColor(face));
    dc.ExtTextOutA(x, y, ETO_CLIPPED, &barPart, text, length);
    dc.SetTextColor(TColor(bar));
    dc.ExtTextOutA(x, y, ETO_CLIPPED, &rest, text, length);
    dc.SetBkMode(oldMode);
  }
  ::SelectObject(dc, oldFont);
}
