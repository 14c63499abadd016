/*
 * Draws one channel of a wave in a child window and converts between its pixels, sample frames and
 * levels. EvPaint has PaintWave fetch the peaks from the view's cache, draw background, lines,
 * waveform, caret and fade curves into a memory bitmap, and copy the update rectangle to the
 * screen. The caret is an inversion of the picture, so Markers has to agree with what is on the
 * screen: MoveMarker undoes the old span with it. The painting flag, the redraw queue, the caret
 * selector and the column section are shared by the panes. A paint that arrives while the flag is
 * set is queued and requested again later.
 */
#include "program/audio/views/WavePane.h"

#include "framework/controls/Slider.h"
#include "framework/dialogs/TCommonDialog.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TOutputBitmap.h"
#include "framework/shell/FrameWindow.h"
#include "framework/window/TCommandEnabler.h"
#include "program/audio/document/FadeCurves.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/processing/FadePreview.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WaveNavigationCommands.h"
#include "program/audio/views/WavePaneGesture.h"
#include "program/audio/views/WaveScrollBar.h"
#include "program/audio/views/WaveView.h"
#include "program/shell/CommandIds.h"
#include "program/shell/LocalizedTexts.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The levels of the fade-curve rows, in hundredths of a decibel below full
// scale.
constexpr int kFadeCurveLevelCount = 15;
// Indexed by the fade preview's CurveIndex; DrawFadePreview skips a curve whose index lies outside
// the table.
constexpr double kFadeCurveLevels[kFadeCurveLevelCount] = {
    50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1500, 1800};

} // namespace

namespace {

// One flag for the panes together, set while one paints or puts its caret in or out. EvPaint then
// queues its rectangle instead of drawing.
bool g_painting = false;
// The frame's activation count when the last full paint began. A queued paint compares it to see
// whether the window was activated since.
std::int32_t g_activationAtPaint = 0;
// Holds plain pane pointers, so a pane must be taken out before it is destroyed; its destructor
// does that through ForgetQueuedPane.
std::vector<WavePaneToRedraw> g_redrawQueue;
// Set while a paint must forget both markers and draw the caret anew.
bool g_markersReset = false;
// Non-zero while the carets are to be shown.
int g_caretSelector = 2;

// Gives 0 when the top-level window is not a FrameWindow, so the comparison in EvPaint then finds
// no change.
std::int32_t FrameActivationCount(HWND pane) {
  HWND const root = ::GetAncestor(pane, GA_ROOT);
  auto* const frame = dynamic_cast<FrameWindow*>(GetWindowPtr(root));
  return frame != nullptr ? frame->GetActivationCount() : 0;
}

// An opaque text output without text fills the rectangle in the background colour, which saves
// making a brush for each call.
void FillColor(HDC dc, RECT const& rect, COLORREF color) {
  COLORREF const old = ::SetBkColor(dc, color);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}

// One column of a zoomed-out waveform: filled from top to bottom included.
struct TPeakColumn {
  int X;
  // A column whose Top is greater than its Bottom is empty; both ways of drawing skip it.
  int Top;
  int Bottom;
  bool Selected;
};

// A 32-bit section kept for the columns of every pane (a paint that finds
// it in use on another thread makes one of its own and lets it go): making
// one per paint cost as much as it saved.
struct TColumnSection {
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;
  void* Bits = nullptr;
  // Width and Rows are set only after everything was made. A failed section stays at 0 by 0,
  // counts as too small and is tried again by the next paint.
  int Width = 0;
  int Rows = 0;

  // The old bitmap is selected back first, because GDI does not delete a bitmap that is still
  // selected into a device context. Resetting the fields makes a second call harmless.
  void Free() {
    if (Dc != nullptr) {
      ::SelectObject(Dc, Old);
      ::DeleteDC(Dc);
    }
    if (Bitmap != nullptr)
      ::DeleteObject(Bitmap);
    *this = TColumnSection();
  }
  // Overwrites the handles without releasing them, so it may be called only on an empty or freed
  // section.
  bool Make(HDC like, int width, int rows) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory, so the row index grows downwards as the
    // window's y does.
    info.bmiHeader.biHeight = -rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    Bitmap = ::CreateDIBSection(like, &info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    Dc = ::CreateCompatibleDC(like);
    if (Bitmap == nullptr || Bits == nullptr || Dc == nullptr) {
      Free();
      return false;
    }
    Old = ::SelectObject(Dc, Bitmap);
    Width = width;
    Rows = rows;
    return true;
  }
};

struct TKeptColumnSection : TColumnSection {
  ~TKeptColumnSection() { Free(); }
};
TKeptColumnSection g_columnSection;

std::atomic<bool> g_columnSectionInUse{false};

// The kept section, grown to the size, while no other paint uses it; else
// one made for this paint.
class TColumnSectionHold {
public:
  TColumnSectionHold(HDC like, int width, int rows) {
    // The exchange sets the flag and returns its earlier value in one step, so two threads cannot
    // both take the kept section. The one that finds it set makes its own.
    if (g_columnSectionInUse.exchange(true)) {
      Own.Make(like, width, rows);
      return;
    }
    Kept = true;
    // Each side grows on its own and never shrinks: a kept 800 by 100 asked for 400 by 200 becomes
    // 800 by 200. Panes of different shapes thus do not make it anew in turn.
    if (g_columnSection.Width < width || g_columnSection.Rows < rows) {
      int const keptWidth = std::max(width, g_columnSection.Width);
      int const keptRows = std::max(rows, g_columnSection.Rows);
      g_columnSection.Free();
      g_columnSection.Make(like, keptWidth, keptRows);
    }
  }
  ~TColumnSectionHold() {
    // Only the holder that took the kept section clears the flag; clearing it from the other
    // branch would let a third paint in while the section is in use.
    if (Kept)
      g_columnSectionInUse = false;
    else
      Own.Free();
  }
  TColumnSectionHold(TColumnSectionHold const&) = delete;
  TColumnSectionHold& operator=(TColumnSectionHold const&) = delete;
  // Bits is null if the section could not be made, so the caller has to test it before writing.
  TColumnSection& Get() { return Kept ? g_columnSection : Own; }

private:
  bool Kept = false;
  TColumnSection Own;
};

// Wine fills a rectangle or draws a line per column at a cost far above its
// pixels, which made the columns most of a frame's time. A 32-bit bitmap
// takes them by hand instead: its rows under the columns are copied into a
// section, the columns written there and the rows copied back, the very
// pixels a fill per column gives. False, with nothing drawn, when the bitmap
// or the colours are of another kind: the caller fills column by column.
bool FillColumnsByHand(HDC dc, int height, std::vector<TPeakColumn> const& columns, COLORREF wave,
                       COLORREF selectedWave) {
  if (columns.empty())
    return true;
  // A non-zero top byte marks a palette form of COLORREF, whose lower bytes cannot be used as
  // plain red, green and blue.
  if ((wave >> 24) != 0 || (selectedWave >> 24) != 0)
    return false;
  BITMAP target{};
  HGDIOBJ const bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
  if (bitmap == nullptr || ::GetObjectA(bitmap, sizeof target, &target) != sizeof target ||
      target.bmBitsPixel != 32)
    return false;
  // The columns come in rising x order, so the first and last give the horizontal range, cut to
  // the bitmap.
  int const left = std::max(0, columns.front().X);
  int const right = std::min<int>(target.bmWidth - 1, columns.back().X);
  height = std::min<int>(height, target.bmHeight);
  // Starting from an empty range means that if all columns are empty, top stays greater than
  // bottom and the function returns with nothing to draw.
  int top = height;
  int bottom = -1;
  for (TPeakColumn const& column : columns)
    if (column.Top <= column.Bottom) {
      top = std::min(top, column.Top);
      bottom = std::max(bottom, column.Bottom);
    }
  top = std::max(0, top);
  bottom = std::min(height - 1, bottom);
  if (left > right || top > bottom)
    return true;
  int const width = right - left + 1;
  int const rows = bottom - top + 1;
  TColumnSectionHold hold(dc, width, rows);
  TColumnSection& section = hold.Get();
  // The rows already hold the background and the axis lines, which must survive between the
  // columns, so they are copied in first. The flush that follows lets GDI finish the copy before
  // the memory is written directly.
  if (section.Bits == nullptr ||
      ::BitBlt(section.Dc, 0, 0, width, rows, dc, left, top, SRCCOPY) == FALSE)
    return false;
  ::GdiFlush();
  // A COLORREF keeps red in its low byte, a 32-bit section keeps blue there, so the two are
  // swapped: RGB(255, 128, 0) is 0x0080FF as a COLORREF and 0xFF8000 as a pixel.
  auto pixel = [](COLORREF c) {
    return std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
  };
  std::uint32_t const values[2] = {pixel(wave), pixel(selectedWave)};
  auto* const first = static_cast<std::uint32_t*>(section.Bits);
  // The step between rows is the section's own width, since the kept section may be wider than
  // this paint needs.
  std::size_t const stride = std::size_t(section.Width);
  for (TPeakColumn const& column : columns) {
    // Skips columns beside the bitmap, for which the pointer below would lie outside the copied
    // rows.
    if (column.X < left || column.X > right || column.Top > column.Bottom)
      continue;
    int const y0 = std::max(top, column.Top);
    int const y1 = std::min(bottom, column.Bottom);
    std::uint32_t const value = values[column.Selected ? 1 : 0];
    std::uint32_t* at = first + std::size_t(y0 - top) * stride + std::size_t(column.X - left);
    for (int y = y0; y <= y1; ++y, at += stride)
      *at = value;
  }
  ::BitBlt(dc, left, top, width, rows, section.Dc, 0, 0, SRCCOPY);
  return true;
}

// Narrows a pixel position to int without losing its side: a point far to the right in a long wave
// stays to the right of the window instead of wrapping round.
int Clamp16000(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, -16000, 16000));
}

} // namespace

bool WavePaneToRedraw::operator==(WavePaneToRedraw const& other) const {
  return Pane == other.Pane && Rect.left == other.Rect.left && Rect.top == other.Rect.top &&
         Rect.right == other.Rect.right && Rect.bottom == other.Rect.bottom;
}

bool IsWavePanePainting() {
  return g_painting;
}

// Guards do not nest: the destructor clears the flag whatever it was before. It also leaves the
// queue alone, so paints queued meanwhile wait until FlushWavePaneRedrawQueue is called.
WavePanePaintGuard::WavePanePaintGuard() {
  g_painting = true;
}

WavePanePaintGuard::~WavePanePaintGuard() {
  g_painting = false;
}

// Called by PaintWave just before it asks the cache for peaks, if set.
void (*WavePane::FetchProbe)() = nullptr;

// Draws into a bitmap the caller has selected into dc. PaintDC stays null, so PaintWave leaves out
// its final copy to the screen.
void WavePane::RenderInto(HDC dc, TRect const& update) {
  DrawDC = dc;
  PaintDC = nullptr;
  PaintWave(update, true);
  DrawDC = nullptr;
}

// Draws straight into dc without a bitmap; zoomed-out columns are then filled one by one with
// brushes and not by hand.
void WavePane::RenderIntoDirectly(HDC dc, TRect const& update) {
  DrawDC = nullptr;
  PaintDC = dc;
  PaintWave(update, false);
  PaintDC = nullptr;
}

int WavePaneRedrawQueueLength() {
  return static_cast<int>(g_redrawQueue.size());
}

void ForgetQueuedPane(WavePane* pane) {
  g_redrawQueue.erase(std::remove_if(g_redrawQueue.begin(), g_redrawQueue.end(),
                                     [pane](WavePaneToRedraw const& e) { return e.Pane == pane; }),
                      g_redrawQueue.end());
}

// Asks Windows to repaint the queued rectangles and tells whether there were any. Each entry is
// copied and removed before its rectangle is invalidated. The repaint comes later as an ordinary
// WM_PAINT, so the queue must be flushed with the painting flag cleared or the entries return.
bool FlushWavePaneRedrawQueue() {
  bool const any = !g_redrawQueue.empty();
  while (!g_redrawQueue.empty()) {
    WavePaneToRedraw const entry = g_redrawQueue.front();
    g_redrawQueue.erase(g_redrawQueue.begin());
    if (entry.Pane->GetHandle())
      ::InvalidateRect(entry.Pane->GetHandle(), &entry.Rect, TRUE);
  }
  return any;
}

bool IsWavePaneRedrawQueueEmpty() {
  return g_redrawQueue.empty();
}

DEFINE_RESPONSE_TABLE1(WavePane, TWindow)
EV_MESSAGE(WM_PAINT, EvPaint, v), EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT),
    EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk, v_U_POINT),
    EV_MESSAGE(WM_SETCURSOR, EvSetCursor, B_U_U_U), END_RESPONSE_TABLE;

WavePane::WavePane(WaveView& view, TWave& wave, int channel, WavePaneColors* colors)
    : TWindow(&view, nullptr), Colors(colors), View(view), Wave(wave),
      Margin(view.IsOverview() ? 1 : 7), Channel(channel), ChannelBit(1u << channel) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  SetBkgndColor(TColor::Transparent);
  // Taken from the view and shared with its other users; the destructor gives it back once.
  Cache = view.AcquirePeakCache();
  DropTarget = new WavePaneDropTarget(this);
}

// The gesture code and the redraw queue may still hold this pane's address, so both are told to
// forget it.
WavePane::~WavePane() {
  ForgetGesturePane(this);
  delete DropTarget;
  ForgetQueuedPane(this);
  View.ReleasePeakCache();
}

void WavePane::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  // A new height changes the scale of every level, so the whole pane is redrawn; a new width only
  // uncovers columns.
  windowClass.style = CS_VREDRAW | CS_DBLCLKS;
  // Without a class brush Windows does not erase before a paint, which would flicker, as PaintWave
  // fills the background itself. The missing class cursor leaves the shape to EvSetCursor.
  windowClass.hbrBackground = nullptr;
  windowClass.hCursor = nullptr;
}

// --- Conversions ----------------------------------------------------------------

std::int64_t WavePane::PixelToFrame(std::int64_t pixel) const {
  // Below code 2 the magnitude is the frames per pixel, from 2 up the pixels per frame. With
  // magnitude 8, pixel 100 is frame 800 in the first case; with magnitude 4 it is frame 25 in the
  // second.
  ZoomStepper const& z = View.TimeZoom;
  return z.Code < 2 ? pixel * z.Magnitude : pixel / z.Magnitude;
}

// Not an exact inverse of PixelToFrame: zoomed out at 8 frames per pixel, frames 800 to 807 share
// pixel 100, which leads back to 800.
std::int64_t WavePane::FrameToPixel(std::int64_t frame) const {
  ZoomStepper const& z = View.TimeZoom;
  return z.Code < 2 ? frame / z.Magnitude : frame * z.Magnitude;
}

std::int64_t WavePane::ClientXToFrame(int x) const {
  return PixelToFrame(std::int64_t(x) + View.GetScrollPosition());
}

std::int64_t WavePane::FrameToClientX(std::int64_t frame) const {
  return FrameToPixel(frame) - View.GetScrollPosition();
}

// Gives -1 for an empty wave, which has no frame to name; otherwise the result is a valid frame
// even for a point beside the wave.
std::int64_t WavePane::ClientXToFrameClamped(int x) const {
  std::int64_t const length = Wave.GetLength();
  if (length == 0)
    return -1;
  std::int64_t const frame = ClientXToFrame(x);
  return frame < 0 ? 0 : std::min(frame, length - 1);
}

std::int64_t WavePane::GetWidthInFrames() const {
  return PixelToFrame(GetClientRect().Width());
}

// Keeps two columns free at either edge: in a pane 100 wide, x from 2 to 97 counts as visible.
bool WavePane::IsFrameVisible(std::int64_t frame) const {
  std::int64_t const x = FrameToClientX(frame);
  return x >= 2 && x <= GetClientRect().Width() - 3;
}

// The scroll position in percent of the pane's height. Without a scroll bar it is the middle of
// the range: magnitude 4 makes the picture four panes high, the range 0 to 300 and the result 150,
// which puts the axis at half height.
int WavePane::GetLevelScrollPercent() const {
  if (View.GetVScroll() != nullptr)
    return static_cast<int>(View.GetVScroll()->GetPosition32());
  return (View.LevelZoom.Magnitude * 100 - 100) / 2;
}

// The inverse of TLevelRows, limited to the 16-bit range. With height 214, margin 7, magnitude 1
// and no scrolling, e is 200 and the axis row 107; y 57 lies 50 rows above it and gives 50 * 65536
// / 200 = 16384.
int WavePane::YToLevel(int y, bool snap) const {
  int const h = GetClientRect().Height();
  int const e = h * View.LevelZoom.Magnitude - 2 * Margin;
  if (e == 0)
    return 0;
  int const d = Margin + e / 2 - h * GetLevelScrollPercent() / 100 - y;
  // A row next to the axis also counts as level 0, so that silence can be hit without aiming at a
  // single pixel.
  if (snap && std::abs(d) <= 1)
    return 0;
  double const level =
      std::abs(d) > 32766 ? double(d) * 65536.0 / e : double(std::int64_t(d) * 65536 / e);
  return static_cast<int>(std::clamp(level, -32768.0, 32767.0));
}

// Gives pixels counted from the start of the wave, both ends included; both are -1 when the
// selection does not cover this channel.
bool WavePane::GetSelectionPixels(std::int64_t& first, std::int64_t& last) const {
  if (!Wave.HasSelectionOnChannels(ChannelBit)) {
    first = last = -1;
    return false;
  }
  first = FrameToPixel(Wave.SelectionStart);
  // Zoomed in, the last frame covers several pixels and all of them belong to the selection: at 4
  // pixels per frame, an end at frame 10 gives pixel 11 * 4 - 1 = 43.
  last = View.TimeZoom.Code < 2 ? FrameToPixel(Wave.SelectionEnd)
                                : FrameToPixel(Wave.SelectionEnd + 1) - 1;
  return true;
}

// Without a selection the two values are still set but mean nothing, so callers must go by the
// result.
bool WavePane::GetSelectionClientRange(int& first, int& last) const {
  std::int64_t a = 0;
  std::int64_t b = 0;
  bool const has = GetSelectionPixels(a, b);
  long const s = View.GetScrollPosition();
  first = Clamp16000(a - s);
  last = Clamp16000(b - s);
  return has;
}

// The rows of the level mark above and below the axis, from the same geometry as YToLevel. A mark
// at full scale lies half of e from the axis.
void WavePane::GetLevelMarkLines(int& upper, int& lower) const {
  int const h = GetClientRect().Height();
  int const e = h * View.LevelZoom.Magnitude - 2 * Margin;
  if (e == 0) {
    upper = lower = 0;
    return;
  }
  int const axis = Margin + e / 2 - h * GetLevelScrollPercent() / 100;
  int const d = static_cast<int>(std::lround(double(Wave.LevelMark) * e / 65536.0));
  upper = axis - d;
  lower = axis + d;
}

// --- Invalidation and caret ------------------------------------------------------

int WavePane::CaretWidth() const {
  return std::clamp<int>(View.GetStyle().WCaret, 1, 3);
}

void WavePane::InvalidateFrameRange(std::int64_t from, std::int64_t to) {
  if (!GetHandle())
    return;
  // A negative frame names no range, so the whole pane is redrawn.
  if (from < 0 || to < 0) {
    Invalidate(true);
    return;
  }
  TRect rect = GetClientRect();
  rect.left = Clamp16000(FrameToClientX(from));
  rect.right = Clamp16000(FrameToClientX(to + CaretWidth()) + 1);
  InvalidateRect(rect, true);
}

// Inverting the same span twice with the same colour and width restores the picture, so this both
// draws and removes the caret. The left edge is cut at the window, as a caret may be partly
// scrolled out.
void WavePane::InvertSpan(HDC dc, std::int64_t pixel) {
  long const s = View.GetScrollPosition();
  int const left = static_cast<int>(std::max<std::int64_t>(0, pixel - s));
  int const right = static_cast<int>(pixel - s + CaretWidth());
  if (right <= left)
    return;
  HBRUSH const brush = ::CreateSolidBrush(Colors->Caret);
  HGDIOBJ const old = ::SelectObject(dc, brush);
  ::PatBlt(dc, left, 0, right - left, GetClientRect().Height(), PATINVERT);
  ::SelectObject(dc, old);
  ::DeleteObject(brush);
}

// Moves the caret on the screen and in Markers; a frame of -1 removes it. False means the picture
// was changed, true that nothing had to be drawn. Only marker 0 is handled.
bool WavePane::MoveMarker(int index, std::int64_t frame, std::int64_t, HDC dc, bool) {
  if (index != 0)
    return true;
  // A channel that is not active shows no caret: one still shown is taken away, otherwise there is
  // nothing to do.
  if (!Wave.IsChannelActive(Channel)) {
    if (Markers[0].Frame < 0)
      return true;
    frame = -1;
  }
  // The stored pixel is used and not one worked out anew from the frame, because the inversion has
  // to be undone where it was drawn.
  std::int64_t const oldPixel = Markers[0].Frame >= 0 ? Markers[0].Pixel : -1;
  std::int64_t const newPixel = frame >= 0 ? FrameToPixel(frame) : -1;
  Markers[0] = {frame, newPixel};
  // The marker is updated before this return, since zoomed out the frame may change while the
  // pixel stays the same.
  if (oldPixel == newPixel || !GetHandle())
    return true;
  long const s = View.GetScrollPosition();
  int const width = GetClientRect().Width();
  auto visible = [&](std::int64_t p) {
    return p >= 0 && p - s + CaretWidth() > 0 && p - s < width;
  };
  bool const oldVisible = visible(oldPixel);
  bool const newVisible = visible(newPixel);
  if (!oldVisible && !newVisible)
    return true;
  // A paint passes in its own device context, so the caret goes into the picture being built;
  // other callers draw on the window directly.
  HDC const target = dc != nullptr ? dc : ::GetDC(GetHandle());
  // Inverting both spans undoes their overlap: only the symmetric
  // difference changes on the screen.
  if (oldVisible)
    InvertSpan(target, oldPixel);
  if (newVisible)
    InvertSpan(target, newPixel);
  if (dc == nullptr)
    ::ReleaseDC(GetHandle(), target);
  if (!View.IsOverview())
    View.ShowPositionInStatusBar(frame, true);
  return false;
}

// Pixels count from the start of the wave, so scrolling leaves them valid but a change of the time
// zoom does not. The pane has to be repainted afterwards, or the old inversion stays on the
// screen.
void WavePane::RefreshMarkerPixels() {
  for (TMarker& marker : Markers)
    if (marker.Frame >= 0)
      marker.Pixel = FrameToPixel(marker.Frame);
}

// Brings the caret in line with the selector: puts it in at the frame if it is missing, or takes
// it out. A caret already shown is not moved; that is MoveMarker's work.
void WavePane::UpdateCaret(std::int64_t frame) {
  if (frame < 0 || g_painting)
    return;
  // Raised while the caret is inverted, so that a paint arriving meanwhile is queued and does not
  // draw with half-changed markers.
  g_painting = true;
  if (g_caretSelector != 0) {
    if (Markers[0].Frame < 0)
      MoveMarker(0, frame, -1, nullptr, false);
  } else if (Markers[0].Frame >= 0) {
    MoveMarker(0, -1, -1, nullptr, false);
  }
  g_painting = false;
}

void SetWavePaneMarkersReset(bool on) {
  g_markersReset = on;
}

bool WavePaneMarkersReset() {
  return g_markersReset;
}

int WavePaneCaretSelector() {
  return g_caretSelector;
}

void SetWavePaneCaretSelector(int selector) {
  g_caretSelector = selector;
}

// The selector is shared, but only this pane's caret goes at once. If it shows none, its frame is
// negative and UpdateCaret returns without drawing.
void WavePane::HideCaret() {
  g_caretSelector = 0;
  UpdateCaret(Markers[0].Frame);
}

void WavePane::ShowCaretAtCursor() {
  g_caretSelector = 2;
  UpdateCaret(Wave.Cursor);
}

// --- Painting --------------------------------------------------------------------

void WavePane::EvPaint() {
  if (g_painting) {
    PAINTSTRUCT ps;
    HDC const dc = ::BeginPaint(GetHandle(), &ps);
    // The old picture is left standing until the queued repaint, which avoids a flash. Only a pane
    // never painted, or one whose frame was activated since the last full paint, is filled with
    // the background first.
    if (!PaintedOnce || FrameActivationCount(GetHandle()) != g_activationAtPaint)
      FillColor(dc, ps.rcPaint, Colors->Back);
    // BeginPaint and EndPaint validate the region, without which Windows would send WM_PAINT over
    // and over. The rectangle is therefore kept here so that it can be invalidated again later.
    WavePaneToRedraw const entry{this, ps.rcPaint};
    if (std::find(g_redrawQueue.begin(), g_redrawQueue.end(), entry) == g_redrawQueue.end())
      g_redrawQueue.push_back(entry);
    ::EndPaint(GetHandle(), &ps);
    return;
  }
  g_painting = true;
  g_activationAtPaint = FrameActivationCount(GetHandle());
  PAINTSTRUCT ps;
  HDC const dc = ::BeginPaint(GetHandle(), &ps);
  try {
    if (View.AutoZoomPending == 0) {
      // Set before anything is measured, so the opening zoom is chosen once for the view and not
      // again by its next pane.
      View.AutoZoomPending = 1;
      std::int64_t const length = static_cast<std::int32_t>(Wave.GetLength());
      // The lower limit keeps the division below from meeting a width of 0.
      int const w = std::max(100, static_cast<int>(GetClientRect().Width()));
      // The length over the width is the number of frames a pixel must cover to show the whole
      // wave, and 3 is added as room: 441000 frames in 1000 pixels give code -444.
      View.TimeZoom.SetCode(-static_cast<std::int32_t>(length / w + 3));
      View.UpdateZoomSliders();
      PixelPeakCache& cache = *Cache;
      TPeakEntry* first = nullptr;
      TPeakEntry* second = nullptr;
      long const s = View.GetScrollPosition();
      int const status =
          cache.Fill(Wave, View.IsStereo(), View.GetWaveZoom(), static_cast<int>(PixelToFrame(s)),
                     static_cast<int>(PixelToFrame(s + w - 1)), &first, &second);
      if (status == PeakCacheComplete) {
        int peak = 0;
        // Both channels of a stereo wave count, because the panes share one level zoom and the
        // louder channel must still fit.
        for (int c = 0; c < w; ++c)
          for (TPeakEntry const* e : {first, View.IsStereo() ? second : nullptr})
            if (e != nullptr)
              peak = std::max({peak, std::abs(PeakMaximum(e[c])), std::abs(PeakMinimum(e[c]))});
        if (peak > 0) {
          // The largest whole factor that keeps the peak within full scale: a peak of 8000 gives
          // 4. Very quiet waves stop at 128, so a peak of 100 does not get 327.
          int factor = std::max(1, 32767 / peak);
          if (factor > 127)
            factor = 128;
          // This picks the slider's step; the lines after it put the exact factor in, so the
          // picture may be zoomed by a value between two steps.
          View.LevelZoom.SelectFirstNotBelow(factor);
          View.LevelZoom.Code = factor;
          View.LevelZoom.Magnitude = factor;
          View.LevelZoom.Zoom = factor;
          if (Slider* const slider = View.GetLevelZoomSlider()) {
            slider->SetPosition(View.LevelZoom.Index);
            slider->Invalidate(true);
          }
        }
      }
    }
    TRect const update(ps.rcPaint);
    TRect const client = GetClientRect();
    if (!update.IsEmpty() && client.Width() > 0 && client.Height() > 0) {
      TDC paintDC(dc);
      // The bitmap has the size of the client area, so drawing uses the same coordinates as the
      // window and only the update rectangle needs copying.
      TOutputBitmap output(paintDC, TSize(client.Width(), client.Height()), "WavePane");
      if (TBitmap* const bitmap = output.GetBitmap()) {
        TMemoryDC memory(paintDC);
        memory.Select(*bitmap);
        PaintDC = dc;
        DrawDC = memory.GetHDC();
        PaintWave(update, true);
        // Cleared after use, as PaintWave takes a null context to mean that there is nothing to
        // draw on.
        PaintDC = nullptr;
        DrawDC = nullptr;
        memory.RestoreBitmap();
        PaintedOnce = true;
        ++PaintCount;
      }
    }
    if (!Scrolling)
      OnScrollStateChanged();
  } catch (...) {
    // A paint never fails the message loop: the next paint tries again.
    PaintDC = nullptr;
    DrawDC = nullptr;
  }
  ::EndPaint(GetHandle(), &ps);
  // Cleared before the queue is flushed, so that the repaints asked for there are drawn and not
  // queued again.
  g_painting = false;
  if (!g_redrawQueue.empty())
    FlushWavePaneRedrawQueue();
}

void WavePane::DrawNotice(HDC dc, int text) {
  char const* const message = ProgramText(text);
  if (message == nullptr || *message == '\0')
    return;
  TRect const client = GetClientRect();
  HGDIOBJ const oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  int const length = static_cast<int>(std::strlen(message));
  ::GetTextExtentPoint32A(dc, message, length, &size);
  ::SetTextColor(dc, RGB(255, 128, 128));
  ::SetBkColor(dc, RGB(0, 0, 0));
  ::SetBkMode(dc, OPAQUE);
  ::SetTextAlign(dc, TA_LEFT | TA_TOP);
  ::TextOutA(dc, (client.Width() - size.cx) / 2, (client.Height() - 16) / 2, message, length);
  ::SelectObject(dc, oldFont);
}

int WavePane::TLevelRows::operator()(int v) const {
  // With a large half height the product could overflow an int, so it is taken in double and
  // limited. An example of the other branch: axis row 107, half height 100 and level 16384 give
  // row 57.
  if (A > 32767) {
    double const y = AxisY - double(v) * A * (1.0 / 32767.0);
    return static_cast<int>(std::clamp(y, -16000.0, 16000.0));
  }
  return AxisY - v * A / 32767;
}

// Draws the columns of r in layers: background, axis lines, waveform, caret, fade curves, end line
// and notice. The order matters, since caret and curves invert what lies beneath them.
void WavePane::PaintWave(TRect const& r, bool throughBitmap) {
  HDC const dc = throughBitmap ? DrawDC : PaintDC;
  if (dc == nullptr)
    return;
  TRect const client = GetClientRect();
  std::int32_t const z = View.TimeZoom.Code;
  long const s = View.GetScrollPosition();
  std::int64_t firstColumn;
  std::int64_t lastColumn;
  bool widened = false;
  // Below code -8 each column is a bar of its own. Above that the wave is a line joining columns,
  // so one more is fetched on either side: for an update from 10 to 20 without scrolling, columns
  // 9 to 20 instead of 10 to 19. At the very start of the wave there is none to the left.
  if (z < -8) {
    firstColumn = s + r.left;
    lastColumn = s + r.right - 1;
  } else {
    widened = !(s == 0 && r.left == 0);
    firstColumn = s + r.left - (widened ? 1 : 0);
    lastColumn = s + r.right;
  }
  std::int64_t const firstFrame = PixelToFrame(firstColumn);
  std::int64_t const lastFrame = PixelToFrame(lastColumn);
  TPeakEntry* entries[2] = {nullptr, nullptr};
  int status = PeakCacheFailed;
  // Columns before the wave's start have no frames to ask for; the status then stays failed.
  bool const drawable = firstFrame >= 0 && lastFrame >= 0;
  if (FetchProbe != nullptr)
    FetchProbe();
  if (drawable)
    status = Cache->Fill(Wave, View.IsStereo(), View.GetWaveZoom(), static_cast<int>(firstFrame),
                         static_cast<int>(lastFrame), &entries[0], &entries[1]);
  LastFetchStatus = status;
  // The columns the markers were drawn in belong to the old picture: they
  // are not inverted back, and the caret is drawn anew at the end.
  if (g_markersReset) {
    Markers[0] = {-1, -1};
    Markers[1] = {-1, -1};
  }
  TPeakEntry const* const mine = Channel == 1 && View.IsStereo() ? entries[1] : entries[0];

  int const h = client.Height();
  int const m = Margin;
  // The same geometry as in YToLevel and GetLevelMarkLines. The three must change together, or
  // clicks and mark lines no longer meet the drawn wave.
  int const e = h * View.LevelZoom.Magnitude - 2 * m;
  int const a = e / 2;
  int const axisY = m + a - h * GetLevelScrollPercent() / 100;
  TLevelRows const yOf{axisY, a};

  int s0 = 0;
  int s1 = 0;
  bool const selected = GetSelectionClientRange(s0, s1);
  PaintBackground(dc, r, h, yOf);

  WaveViewStyle const& style = View.GetStyle();
  // In a pane too low for its margins only the background is drawn.
  if (e > 0) {
    DrawAxisLines(dc, client, s, axisY, a);

    if (status == PeakCacheComplete && mine != nullptr) {
      int const x0 = r.left - (widened ? 1 : 0);
      int const x1 = r.right - (z < -8 ? 1 : 0);
      int skip = 0;
      // Zoomed in, the entries begin at the first pixel of the first frame, which may lie left of
      // the first column. At 4 pixels per frame, column 10 belongs to frame 2, which starts at
      // pixel 8, so two entries are skipped.
      if (z >= 2)
        skip = static_cast<int>(firstColumn % z);
      TPeakEntry const* entry = mine + skip;
      auto isSelected = [&](int x) { return selected && s0 <= x && x <= s1; };
      if (z >= -8) {
        // Both pens are made once and swapped where the line enters or leaves the selection.
        HPEN const pens[2] = {::CreatePen(PS_SOLID, 1, Colors->Wave),
                              ::CreatePen(PS_SOLID, 1, Colors->SelWave)};
        int current = isSelected(x0) ? 1 : 0;
        HGDIOBJ const old = ::SelectObject(dc, pens[current]);
        int previousY = yOf(PeakMaximum(entry[0]));
        ::MoveToEx(dc, x0, previousY, nullptr);
        for (int x = x0 + 1; x <= x1; ++x) {
          int const y = yOf(PeakMaximum(entry[x - x0]));
          int const want = isSelected(x) ? 1 : 0;
          if (want != current) {
            current = want;
            ::SelectObject(dc, pens[current]);
          }
          if (z >= 4 && y != previousY) {
            // A riser in the old value's last column, one pixel short of the
            // new y, then on from the new point.
            ::LineTo(dc, x - 1, y + (y > previousY ? -1 : 1));
            ::MoveToEx(dc, x - 1, y, nullptr);
          }
          ::LineTo(dc, x, y);
          previousY = y;
        }
        ::SelectObject(dc, old);
        ::DeleteObject(pens[0]);
        ::DeleteObject(pens[1]);
      } else {
        std::vector<TPeakColumn> columns;
        columns.reserve(std::size_t(std::max(0, x1 - x0 + 1)));
        for (int x = x0; x <= x1; ++x) {
          TPeakEntry const value = entry[x - x0];
          columns.push_back(
              TPeakColumn{x, yOf(PeakMaximum(value)), yOf(PeakMinimum(value)), isSelected(x)});
        }
        // The hand fill works only on a memory bitmap of the right kind; when it refuses it has
        // drawn nothing, so filling with brushes starts from the same picture.
        if (!throughBitmap || !FillColumnsByHand(dc, h, columns, Colors->Wave, Colors->SelWave)) {
          HBRUSH const brushes[2] = {::CreateSolidBrush(Colors->Wave),
                                     ::CreateSolidBrush(Colors->SelWave)};
          for (TPeakColumn const& column : columns) {
            if (column.Top <= column.Bottom) {
              // FillRect leaves out the right and bottom edges, hence the added 1 on both.
              RECT const bar{column.X, column.Top, column.X + 1, column.Bottom + 1};
              ::FillRect(dc, &bar, brushes[column.Selected ? 1 : 0]);
            }
          }
          ::DeleteObject(brushes[0]);
          ::DeleteObject(brushes[1]);
        }
      }
    }

    InvertCaret(dc, r, s);

    // The curves need at least two columns, as their position is measured against s1 - s0.
    if (View.GetFadePreview() != nullptr && selected && s1 > s0)
      DrawFadePreview(dc, e, s0, s1);
  }

  if (style.EOF_ != 0 && Wave.GetLength() > 0)
    DrawEndOfFileLine(dc, r);

  // While the peaks are being made the window is entered as waiting and says so. A range that
  // could not be drawn counts as failed.
  if (drawable && status == PeakCachePending) {
    AddPeakWaitingWindow(GetHandle());
    DrawNotice(dc, kPeaksPendingText);
  } else if (status != PeakCacheComplete) {
    DrawNotice(dc, kPeaksFailedText);
  }

  // The reset above cleared the markers, so InvertCaret drew nothing and the caret is put in here
  // at the wave's cursor.
  if (g_markersReset)
    MoveMarker(0, Wave.Cursor, -1, dc, false);

  if (throughBitmap && PaintDC != nullptr)
    ::BitBlt(PaintDC, r.left, r.top, r.Width(), r.Height(), dc, r.left, r.top, SRCCOPY);
}

// The background of the columns, with the selection's band; a level mark
// below full scale limits the band to the rows inside it.
void WavePane::PaintBackground(HDC dc, TRect const& r, int h, TLevelRows const& yOf) {
  int s0 = 0;
  int s1 = 0;
  bool const selected = GetSelectionClientRange(s0, s1);
  if (selected) {
    FillColor(dc, RECT{r.left, 0, std::max(int(r.left), s0), h}, Colors->Back);
    // The selection's last pixel is included, so the band ends one past it, cut to the update
    // rectangle.
    RECT const band{std::max(s0, int(r.left)), 0, std::min(s1 + 1, int(r.right)), h};
    if (band.right > band.left) {
      if (Wave.LevelMark >= 32767) {
        FillColor(dc, band, Colors->SelBack);
      } else {
        // With a lower mark the band is split by rows: plain background above the mark, the
        // selection colour from the upper to the lower mark row included, plain background below.
        int const top = yOf(Wave.LevelMark);
        int const bottom = yOf(-Wave.LevelMark) + 1;
        FillColor(dc, RECT{band.left, 0, band.right, std::max(0, top)}, Colors->Back);
        FillColor(dc, RECT{band.left, std::max(0, top), band.right, std::min(h, bottom)},
                  Colors->SelBack);
        FillColor(dc, RECT{band.left, std::max(0, bottom), band.right, h}, Colors->Back);
      }
    }
    FillColor(dc, RECT{std::max(s1 + 1, int(r.left)), 0, r.right, h}, Colors->Back);
  } else {
    FillColor(dc, RECT{r.left, 0, r.right, h}, Colors->Back);
  }
}

// The axis and the half-level lines, dotted ones in step with the scrolling.
void WavePane::DrawAxisLines(HDC dc, TRect const& client, long s, int axisY, int a) {
  WaveViewStyle const& style = View.GetStyle();
  ::SetBkMode(dc, TRANSPARENT);
  // The line starts at a multiple of 8 pixels of the wave, so the dots scroll with the picture and
  // partial repaints join up: a scroll position of 13 starts it at -5.
  int const startX = -static_cast<int>(s % 8);
  auto hline = [&](int y, COLORREF color, int kind) {
    if (y < 0 || y > client.bottom)
      return;
    // Style 1 is a solid line, any other shown style a dotted one.
    HPEN const pen = ::CreatePen(kind == 1 ? PS_SOLID : PS_DOT, 1, color);
    HGDIOBJ const old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, startX, y, nullptr);
    ::LineTo(dc, client.right, y);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  };
  if (style.Axis != 0)
    hline(axisY, Colors->Axis, style.Axis);
  if (style.Axis50 != 0) {
    // Taken in 64 bits, because a large level zoom makes the product exceed an int. A half height
    // of 100 gives 50.
    int const half = static_cast<int>(std::int64_t(a) * 16384 / 32767);
    hline(axisY - half, Colors->Axis50, style.Axis50);
    hline(axisY + half, Colors->Axis50, style.Axis50);
  }
  ::SetBkMode(dc, OPAQUE);
}

// The caret is put back into the picture by inversion.
void WavePane::InvertCaret(HDC dc, TRect const& r, long s) {
  if (Markers[0].Frame >= 0) {
    // Cut to the update rectangle, since the caret outside it is still on the screen. With a
    // scroll position of 50, r.left 100 and a caret 3 wide at pixel 149, only pixels 150 and 151
    // are inverted, at x 100 and 101.
    std::int64_t const left = std::max<std::int64_t>(r.left + s, Markers[0].Pixel);
    std::int64_t const right =
        std::min<std::int64_t>(Markers[0].Pixel + CaretWidth() - 1, r.right - 1 + s);
    if (left <= right) {
      HBRUSH const brush = ::CreateSolidBrush(Colors->Caret);
      HGDIOBJ const old = ::SelectObject(dc, brush);
      ::PatBlt(dc, static_cast<int>(left - s), r.top, static_cast<int>(right - left + 1),
               r.Height(), PATINVERT);
      ::SelectObject(dc, old);
      ::DeleteObject(brush);
    }
  }
}

// The fade dialog's curves over the selection, drawn by inversion with their
// handles.
void WavePane::DrawFadePreview(HDC dc, int e, int s0, int s1) {
  int const m = Margin;
  FadePreview const& preview = *View.GetFadePreview();
  // The height the curves may use; a level mark below full scale shrinks it in proportion.
  int const c =
      Wave.LevelMark < 32767 ? static_cast<int>(std::int64_t(e) * Wave.LevelMark / 32767) : e;
  int const saved = ::SaveDC(dc);
  // With a black pen this mode inverts the pixels below, so the curves show on any colours.
  int const oldRop = ::SetROP2(dc, R2_NOTXORPEN);
  HGDIOBJ const oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  std::int64_t const t = Wave.SelectionEnd - Wave.SelectionStart + 1;
  for (int k = 0; k < (preview.Crossfade ? 2 : 1); ++k) {
    if (preview.CurveIndex[k] < 0 || preview.CurveIndex[k] >= kFadeCurveLevelCount)
      continue;
    // The handle: where the curve reaches the level of its row, at the
    // share of the selection its time point names.
    std::int64_t const share = preview.TimeParameter[k] + 1;
    // TimeParameter counts tenths from 0: with 1000 frames selected, 4 puts the handle 500 frames
    // in. Long selections are divided first, which drops the remainder of the tenth.
    std::int64_t const frame =
        Wave.SelectionStart + (t > 100000 ? share * (t / 10) : share * t / 10);
    int const hx = static_cast<int>(FrameToClientX(frame));
    // The factor 0.0005 turns hundredths of a decibel into a power of ten: 600, that is 6 dB,
    // gives 10 to the 0.3, about 2, so the handle sits near half of c.
    int const hy =
        m + c -
        static_cast<int>(c / std::pow(10.0, kFadeCurveLevels[preview.CurveIndex[k]] * 0.0005));
    ::PatBlt(dc, hx - 3, hy - 3, 7, 7, DSTINVERT);
    // The first handle is taken out of the clipping area, or the curves and the second handle
    // would invert parts of it back. RestoreDC at the end lifts this again.
    if (preview.Crossfade && k == 0)
      ::ExcludeClipRect(dc, hx - 3, hy - 3, hx + 4, hy + 4);
    TFadeCurveSettings const fade{preview.CurveIndex[k], preview.TimeParameter[k],
                                  std::uint8_t(preview.FadeIn[k] ? 1 : 0),
                                  std::uint8_t(preview.Inverted[k] ? 1 : 0)};
    double base = 0.0;
    double factor = 1.0;
    GetFadeCurveParameters(fade, &base, &factor);
    for (int x = s0; x <= s1; ++x) {
      // Full gain lands on row m and no gain on row m + c, so the curve uses the same scale as its
      // handle.
      int const y =
          m + c - static_cast<int>(ComputeFadeGain(c, x - s0, s1 - s0, base, factor, fade));
      if (x == s0)
        ::MoveToEx(dc, x, y, nullptr);
      else
        ::LineTo(dc, x, y);
    }
  }
  ::SelectObject(dc, oldPen);
  ::SetROP2(dc, oldRop);
  ::RestoreDC(dc, saved);
}

void WavePane::DrawEndOfFileLine(HDC dc, TRect const& r) {
  // The length is one past the last frame, so the line stands just behind the wave.
  std::int64_t const x = FrameToClientX(Wave.GetLength());
  if (x >= 0 && x <= r.right) {
    HPEN const pen = ::CreatePen(PS_DOT, 1, RGB(128, 128, 128));
    HGDIOBJ const old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, static_cast<int>(x), r.top, nullptr);
    ::LineTo(dc, static_cast<int>(x), r.bottom);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  }
}

// --- Size and context menu -------------------------------------------------------

void WavePane::EvSize(unsigned sizeType, TSize& size) {
  TWindow::EvSize(sizeType, size);
  // A minimized pane has no useful size, so the scroll bars keep what they had.
  if (sizeType == SIZE_MINIMIZED)
    return;
  if (View.GetHScroll() != nullptr)
    View.GetHScroll()->UpdateSizes();
  View.GetDoubleView().RefreshOverviewShadow();
  if (View.GetVScroll() != nullptr)
    View.GetVScroll()->UpdateSizes();
}

void WavePane::EvRButtonDown(unsigned modKeys, TPoint& point) {
  // While a mouse action is running the right button goes to the base class and no menu opens over
  // it.
  if (ExistMouseAction()) {
    TWindow::EvRButtonDown(modKeys, point);
    return;
  }
  TrackWavePaneMenu(*this, point);
}

// --- Commands ------------------------------------------------------------------------

LRESULT WavePane::EvCommand(UINT id, HWND control, UINT code) {
  WaveViewStyle& style = View.GetStyle();
  auto repaintBoth = [&] { View.InvalidatePanes(); };
  // Set by the colour cases that break out of the switch; the other branches return, so the shared
  // code after the switch finds it filled.
  COLORREF* color = nullptr;
  switch (id) {
  case kCmColorWave:
    color = &Colors->Wave;
    break;
  case kCmColorBack:
    color = &Colors->Back;
    break;
  case kCmColorSelWave:
    color = &Colors->SelWave;
    break;
  case kCmColorSelBack:
    color = &Colors->SelBack;
    break;
  case kCmColorAxis:
    color = &Colors->Axis;
    break;
  case kCmColorAxis50:
    color = &Colors->Axis50;
    break;
  case kCmColorMarker:
    color = &Colors->Marker;
    break;
  case kCmColorCaret: {
    // The caret is kept as the colour inverted into the picture: the user
    // sees and picks its inverse.
    unsigned long chosen = ~Colors->Caret & 0xFFFFFFu;
    if (AskColor(this, chosen)) {
      Colors->Caret = ~chosen & 0xFFFFFFu;
      // Needs a full repaint: the caret on the screen was inverted with the old colour, and the
      // new one would not undo it.
      repaintBoth();
    }
    return 0;
  }
  case kCmMarkersMode1:
    // Bits 1 and 2 exclude each other. Switching one on clears the other, so 2 becomes 1;
    // switching it off leaves the rest alone, so 1 becomes 0.
    style.Markers =
        static_cast<std::uint16_t>((style.Markers ^ 1u) & ((style.Markers & 1u) ? ~0u : ~2u));
    repaintBoth();
    return 0;
  case kCmMarkersMode2:
    style.Markers =
        static_cast<std::uint16_t>((style.Markers ^ 2u) & ((style.Markers & 2u) ? ~0u : ~1u));
    repaintBoth();
    return 0;
  case kCmMarkersOption:
    // This bit is independent of the two modes and is simply flipped.
    style.Markers = static_cast<std::uint16_t>(style.Markers ^ 4u);
    repaintBoth();
    return 0;
  default:
    if (id >= kCmCaretWidth1 && id <= kCmCaretWidth3) {
      style.WCaret = static_cast<std::int16_t>(id - kCmCaretWidth1 + 1);
      repaintBoth();
      return 0;
    }
    {
      DoubleView& doubleView = View.GetDoubleView();
      // Names the view the command came from for as long as the base class handles it.
      doubleView.CommandingView = &View;
      LRESULT const result = TWindow::EvCommand(id, control, code);
      doubleView.CommandingView = nullptr;
      return result;
    }
  }
  unsigned long chosen = *color;
  if (AskColor(this, chosen)) {
    *color = chosen;
    Invalidate(true);
  }
  return 0;
}

void WavePane::EvCommandEnable(TCommandEnabler& enabler) {
  WaveViewStyle const& style = View.GetStyle();
  unsigned const id = enabler.GetId();
  switch (id) {
  case kCmColorAxis:
    // The colour of a line can be chosen only while that line is shown.
    enabler.Enable(style.Axis != 0);
    return;
  case kCmColorAxis50:
    enabler.Enable(style.Axis50 != 0);
    return;
  case kCmPaneSpareColour:
  case kCmColorWave:
  case kCmColorBack:
  case kCmColorSelWave:
  case kCmColorSelBack:
  case kCmColorCaret:
  case kCmPaneSpareDisplay:
  case kCmColorMarker:
    enabler.Enable(true);
    return;
  case kCmMarkersMode1:
  case kCmMarkersMode2:
  case kCmMarkersOption:
    enabler.Enable(true);
    enabler.SetCheck((style.Markers & (id == kCmMarkersMode1   ? 1u
                                       : id == kCmMarkersMode2 ? 2u
                                                               : 4u)) != 0);
    return;
  default:
    if (id >= kCmCaretWidth1 && id <= kCmCaretWidth3) {
      enabler.Enable(true);
      // The three ids stand for widths 1 to 3 in order, as in EvCommand, so the one in use gets
      // the check mark.
      enabler.SetCheck(style.WCaret == static_cast<int>(id - kCmCaretWidth1 + 1));
      return;
    }
    TWindow::EvCommandEnable(enabler);
  }
}
