#include "program/audio/views/TimeScale.h"

#include "framework/graphics/TDC.h"
#include "program/audio/document/TWave.h"
#include "program/audio/views/RulerGrids.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveView.h"

#include <algorithm>

namespace {

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
}

} // namespace

TimeScale::TimeScale(WaveView& view, TimeScaleStyle* style, long offset)
    : TWindow(&view, ""), View(view), Style(style), Offset(offset) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  MeasureFont();
}

void TimeScale::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  windowClass.hbrBackground = nullptr;
  windowClass.hCursor = nullptr;
}

void TimeScale::MeasureFont() {
  HDC const dc = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (dc == nullptr)
    return;
  HFONT const font = ::CreateFontIndirectA(&Style->Font);
  HGDIOBJ const old = ::SelectObject(dc, font);
  SIZE size{0, 0};
  char const sample[] = "0000.000000 MB";
  if (::GetTextExtentPoint32A(dc, sample, int(sizeof sample - 1), &size)) {
    LabelSize = TSize(size.cx, size.cy);
    Height = size.cy * 5 / 3;
  }
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  ::DeleteDC(dc);
}

void TimeScale::Paint(TDC& dc, bool, TRect& area, TPrintHelper const*) {
  TRect const client = GetClientRect();
  if (client.Width() <= 0 || client.Height() <= 0)
    return;
  HDC const target = dc.GetHDC();
  HDC const memory = ::CreateCompatibleDC(target);
  HBITMAP const bitmap = ::CreateCompatibleBitmap(target, client.Width(), client.Height());
  HGDIOBJ const oldBitmap = ::SelectObject(memory, bitmap);
  Render(memory, client, area);
  ::BitBlt(target, area.left, area.top, area.Width(), area.Height(), memory, area.left, area.top,
           SRCCOPY);
  ::SelectObject(memory, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
}

void TimeScale::Render(HDC dc, TRect const& client, TRect const& area) {
  int const W = client.Width();
  int const H = client.Height();
  WavePane* const pane = View.GetFirstPane();
  bool const raised = Style->Style == 0;
  COLORREF const back = pane != nullptr ? pane->GetColors().Back : RGB(255, 255, 255);
  if (!raised) {
    HBRUSH const brush = ::CreateSolidBrush(back);
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
  } else {
    RECT face = client;
    face.bottom -= 1;
    ::FillRect(dc, &face, ::GetSysColorBrush(COLOR_BTNFACE));
    HPEN const shadow = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ const old = ::SelectObject(dc, shadow);
    Line(dc, client.left, client.bottom - 1, client.right, client.bottom - 1);
    ::SelectObject(dc, old);
    ::DeleteObject(shadow);
  }
  if (pane == nullptr)
    return;

  TWave const& wave = View.GetWave();
  TWaveZoom const zoom = View.GetWaveZoom();
  long const scroll = View.GetScrollPosition();
  long long X0 = scroll;
  if (zoom.PixelsPerSample >= 2)
    X0 -= X0 % zoom.PixelsPerSample;
  RECT ownScreen{0, 0, 0, 0};
  RECT paneScreen{0, 0, 0, 0};
  if (GetHandle())
    ::GetWindowRect(GetHandle(), &ownScreen);
  if (pane->GetHandle())
    ::GetWindowRect(pane->GetHandle(), &paneScreen);
  X0 += ownScreen.left - paneScreen.left;

  TimeRulerInput in;
  in.Unit = Style->Unit;
  in.MinimumSamples = TimeRulerMinimumSamples(LabelSize.cx, zoom);
  in.Left = pane->PixelToFrame(scroll);
  in.Right = pane->PixelToFrame(scroll + W);
  in.Offset = Offset;
  in.SampleRate = wave.SampleRate;
  in.FrameSize = wave.GetFrameSize();
  TimeRulerGrid const grid = ComputeTimeRulerGrid(in);

  int const N = std::max(grid.MinorTicks, 1);
  long long intervalPixels = 0;
  if (grid.Positions.size() >= 2)
    intervalPixels = pane->FrameToPixel(grid.Positions[1]) - pane->FrameToPixel(grid.Positions[0]);
  long long const margin = intervalPixels * 3 / 2;

  HPEN const tickPen = ::CreatePen(PS_SOLID, 1, Style->TickColor);
  HPEN const lightPen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  HFONT const font = ::CreateFontIndirectA(&Style->Font);
  HGDIOBJ const oldPen = ::SelectObject(dc, tickPen);
  HGDIOBJ const oldFont = ::SelectObject(dc, font);
  TSamplePattern pattern;
  wave.GetSamplePattern(pattern);

  bool havePrevious = false;
  long long previous = 0;
  for (long long const s : grid.Positions) {
    if (s < 0 && Offset == 0)
      continue;
    long long const x = pane->FrameToPixel(s) - X0;
    if (havePrevious && x <= previous)
      break;
    if (x <= area.left - margin)
      continue;
    if (havePrevious) {
      for (int i = 0; i < N; ++i) {
        int const tx = int(previous + i * (x - previous) / N);
        int length = H / 5;
        if (i == 0)
          length = H - 1;
        else if (N >= 4 && N % 2 == 0 && i == N / 2)
          length = H / 3;
        ::SelectObject(dc, tickPen);
        Line(dc, tx, client.bottom, tx, client.bottom - length);
        if (raised) {
          ::SelectObject(dc, lightPen);
          Line(dc, tx + 1, client.bottom, tx + 1, client.bottom - length);
        }
      }
    }
    havePrevious = true;
    previous = x;
    if (x > area.right || x > client.right)
      break;
    char text[64] = "";
    FormatRulerLabel(text, s - Offset, Style->Unit, grid.Interval, pattern, nullptr);
    int const ix = int(x);
    if (raised) {
      RECT emboss{ix + 4, 2, ix + LabelSize.cx + 1, LabelSize.cy + 1};
      ::SetBkMode(dc, OPAQUE);
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
      ::DrawTextA(dc, text, -1, &emboss, DT_LEFT | DT_NOCLIP | DT_SINGLELINE);
    }
    RECT box{ix + 3, 1, ix + LabelSize.cx, LabelSize.cy};
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Style->FontColor);
    ::DrawTextA(dc, text, -1, &box, DT_LEFT | DT_NOCLIP | DT_SINGLELINE);
  }
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(font);
  ::DeleteObject(tickPen);
  ::DeleteObject(lightPen);
}
