#include "program/audio/views/LevelScale.h"

#include "framework/graphics/TDC.h"
#include "program/audio/views/RulerGrids.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveView.h"

namespace {

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
}

void Label(HDC dc, char const* text, RECT box, bool raised, COLORREF color) {
  if (raised) {
    RECT emboss{box.left + 1, box.top + 1, box.right + 1, box.bottom + 1};
    ::SetBkMode(dc, OPAQUE);
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    ::DrawTextA(dc, text, -1, &emboss, DT_RIGHT | DT_NOCLIP | DT_SINGLELINE);
  }
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, color);
  ::DrawTextA(dc, text, -1, &box, DT_RIGHT | DT_NOCLIP | DT_SINGLELINE);
}

} // namespace

LevelScale::LevelScale(WavePane& pane, LevelScaleStyle* style)
    : TWindow(&pane.GetView(), "level scale"), Pane(pane), Style(style) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  MeasureFont();
}

void LevelScale::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  windowClass.hbrBackground = nullptr;
  windowClass.style |= CS_VREDRAW;
}

void LevelScale::MeasureFont() {
  HDC const dc = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (dc == nullptr)
    return;
  HFONT const font = ::CreateFontIndirectA(&Style->Font);
  HGDIOBJ const old = ::SelectObject(dc, font);
  SIZE size{0, 0};
  if (::GetTextExtentPoint32A(dc, "-00000", 6, &size)) {
    LabelSize = TSize(size.cx, size.cy);
    Width = size.cx + 10;
  }
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  ::DeleteDC(dc);
}

void LevelScale::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  Render(dc.GetHDC(), GetClientRect());
}

void LevelScale::Render(HDC dc, TRect const& client) {
  bool const raised = Style->Style != 0;
  if (raised) {
    RECT face = client;
    face.right -= 1;
    ::FillRect(dc, &face, ::GetSysColorBrush(COLOR_BTNFACE));
    HPEN const shadow = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ const old = ::SelectObject(dc, shadow);
    Line(dc, client.right - 1, client.top, client.right - 1, client.bottom);
    ::SelectObject(dc, old);
    ::DeleteObject(shadow);
  } else {
    HBRUSH const brush = ::CreateSolidBrush(Pane.GetColors().Back);
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
  }
  if (!Pane.GetHandle())
    return;
  LevelScaleInput in;
  in.Unit = Style->Unit;
  in.PaneHeight = Pane.GetClientRect().Height();
  in.VerticalZoom = Pane.GetView().LevelZoom.Magnitude;
  in.Margin = Pane.GetMargin();
  in.TopLevel = Pane.YToLevel(0, false);
  in.ClientTop = client.top;
  in.ClientBottom = client.bottom;
  in.ScrollPercent = Pane.GetLevelScrollPercent();
  in.LabelHeight = LabelSize.cy;
  LevelScaleGrid const grid = ComputeLevelScaleGrid(in);

  HPEN const tickPen = ::CreatePen(PS_SOLID, 1, Style->TickColor);
  HPEN const lightPen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  HFONT const font = ::CreateFontIndirectA(&Style->Font);
  HGDIOBJ const oldPen = ::SelectObject(dc, tickPen);
  HGDIOBJ const oldFont = ::SelectObject(dc, font);
  int const half = LabelSize.cy / 2;
  for (LevelScaleLabel const& label : grid.Labels) {
    int const y = label.Y;
    ::SelectObject(dc, tickPen);
    Line(dc, client.right - 6, y, client.right, y);
    if (raised) {
      ::SelectObject(dc, lightPen);
      Line(dc, client.right - 6, y + 1, client.right, y + 1);
    }
    char text[64] = "";
    FormatLevelLabel(text, label.Value, Style->Unit, grid.Precision);
    RECT box{1, y - half, LabelSize.cx + 1, y + half};
    Label(dc, text, box, raised, Style->FontColor);
    if (Style->Unit == kLevelUnitDecibels) {
      RECT second{box.left, box.top + LabelSize.cy, box.right, box.bottom + LabelSize.cy};
      Label(dc, "dB", second, raised, Style->FontColor);
    }
  }
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(font);
  ::DeleteObject(tickPen);
  ::DeleteObject(lightPen);
}
