#include "program/audio/views/LevelScale.h"

#include "framework/dialogs/TCommonDialog.h"
#include "framework/docview/TDocManager.h"
#include "framework/graphics/TDC.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/RulerGrids.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveScrollBar.h"
#include "program/audio/views/WaveView.h"
#include "program/shell/ProgramGlobals.h"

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

HWND g_pendingHideView = nullptr;
LevelScaleChange g_pendingHide;

// The scales go with a hide: it runs once the menu's messages are done.
void CALLBACK RunPendingHide(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  HWND const window = g_pendingHideView;
  g_pendingHideView = nullptr;
  if (window == nullptr || !::IsWindow(window))
    return;
  auto* const view = dynamic_cast<WaveView*>(GetWindowPtr(window));
  if (view == nullptr)
    return;
  LevelScaleChange change = g_pendingHide;
  change.Source = view;
  PropagateLevelScaleChange(change);
}

bool ApplyToWindow(TWindow* window, void* data) {
  if (auto* const target = dynamic_cast<DoubleView*>(window))
    ApplyLevelScaleChange(*target, *static_cast<LevelScaleChange const*>(data));
  return true;
}

void ApplyToDoubleView(DoubleView& view, void* data) {
  ApplyLevelScaleChange(view, *static_cast<LevelScaleChange const*>(data));
}

} // namespace

void PropagateLevelScaleChange(LevelScaleChange const& change) {
  if (change.Source == nullptr)
    return;
  TDocManager* const manager = DocManager();
  void* const data = const_cast<LevelScaleChange*>(&change);
  bool const ctrl = (change.Keys & MK_CONTROL) != 0;
  bool const shift = (change.Keys & MK_SHIFT) != 0;
  if (ctrl && shift)
    ForEachWaveWindow(&ApplyToDoubleView, data);
  else if (ctrl && manager != nullptr)
    manager->ForEachViewOf(change.Source->GetWave(), &ApplyToWindow, data);
  else
    ApplyLevelScaleChange(change.Source->GetDoubleView(), change);
}

void ApplyLevelScaleChange(DoubleView& target, LevelScaleChange const& change) {
  WaveView* const view = change.Source->IsOverview() ? target.GetOverview() : target.GetMainView();
  if (view == nullptr)
    return;
  if (change.Kind == kRulerChangeHide || change.Kind == kRulerChangeShow) {
    view->ShowLevelScales(change.Kind == kRulerChangeShow);
    view->Relayout();
    return;
  }
  LevelScale const* source = change.Source->GetLevelScale(change.SourcePane & 1);
  if (source == nullptr)
    source = change.Source->GetLevelScale(0) != nullptr ? change.Source->GetLevelScale(0)
                                                        : change.Source->GetLevelScale(1);
  if (source == nullptr)
    return;
  LevelScaleStyle const from = source->GetStyle();
  bool measured = false;
  for (int channel = 0; channel < 2; ++channel) {
    LevelScale* const scale = view->GetLevelScale(channel);
    if (scale == nullptr)
      continue;
    LevelScaleStyle& to = scale->GetStyle();
    switch (change.Kind) {
    case kRulerChangeStyle:
      to.Style = from.Style;
      break;
    case kRulerChangeTickColor:
      to.TickColor = from.TickColor;
      break;
    case kRulerChangeUnit:
      to.Unit = from.Unit;
      break;
    case kRulerChangeFont:
      to.Font = from.Font;
      to.FontColor = from.FontColor;
      scale->MeasureFont();
      measured = true;
      break;
    default:
      break;
    }
    scale->Invalidate(false);
  }
  if (measured)
    view->Relayout();
}

DEFINE_RESPONSE_TABLE1(LevelScale, TWindow)
EV_MESSAGE(WM_RBUTTONDOWN, ShowContextMenu, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk, v_U_POINT),
    EV_COMMAND_AND_ID(kCmLevelPercent, CmUnit), EV_COMMAND_AND_ID(kCmLevelDecibels, CmUnit),
    EV_COMMAND_AND_ID(kCmLevelSample16, CmUnit), EV_COMMAND_AND_ID(kCmLevelRaised, CmStyle),
    EV_COMMAND_AND_ID(kCmLevelFlat, CmStyle), EV_COMMAND(kCmLevelHide, CmHide),
    EV_COMMAND(kCmLevelTickColor, CmTickColor),
    EV_COMMAND(kCmLevelFont, CmFont), END_RESPONSE_TABLE;

LevelScale::LevelScale(WavePane& pane, LevelScaleStyle* style)
    : TWindow(&pane.GetView(), "level scale"), Pane(pane), Style(style) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  MeasureFont();
}

void LevelScale::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  windowClass.hbrBackground = nullptr;
  windowClass.style |= CS_VREDRAW | CS_DBLCLKS;
}

void LevelScale::ShowContextMenu(unsigned, TPoint& point) {
  TModule* const module = GetLocalizedRsc();
  HMENU const menu = module != nullptr
                         ? ::LoadMenuA(module->GetHandle(), MAKEINTRESOURCEA(kLevelScaleMenu))
                         : nullptr;
  if (menu == nullptr)
    return;
  HMENU const popup = ::GetSubMenu(menu, 0);
  int const unitCommand = Style->Unit == kLevelUnitDecibels   ? kCmLevelDecibels
                          : Style->Unit == kLevelUnitSample16 ? kCmLevelSample16
                                                              : kCmLevelPercent;
  ::CheckMenuItem(popup, unsigned(unitCommand), MF_BYCOMMAND | MF_CHECKED);
  ::CheckMenuItem(popup, Style->Style == 0 ? kCmLevelFlat : kCmLevelRaised,
                  MF_BYCOMMAND | MF_CHECKED);
  TrackRulerPopup(GetHandle(), menu, popup, point.x, point.y);
}

void LevelScale::EvLButtonDblClk(unsigned modKeys, TPoint&) {
  WaveView& view = Pane.GetView();
  if ((modKeys & MK_CONTROL) != 0) {
    if (view.LevelZoom.Magnitude != 1 && view.GetVScroll() != nullptr) {
      SetLevelScrollPosition(*view.GetVScroll(), Pane, 0);
      view.Invalidate(false);
    }
    return;
  }
  view.FitLevelToPeak();
}

void LevelScale::Propagate(int kind) {
  LevelScaleChange change;
  change.Source = &Pane.GetView();
  change.Kind = kind;
  change.SourcePane = Pane.GetView().GetPane(0) == &Pane ? 0 : 1;
  change.Keys = HeldRulerKeys();
  PropagateLevelScaleChange(change);
}

void LevelScale::CmUnit(WPARAM id) {
  Style->Unit = id == kCmLevelDecibels   ? kLevelUnitDecibels
                : id == kCmLevelSample16 ? kLevelUnitSample16
                                         : kLevelUnitPercent;
  Propagate(kRulerChangeUnit);
}

void LevelScale::CmStyle(WPARAM id) {
  Style->Style = id == kCmLevelRaised ? 1 : 0;
  Propagate(kRulerChangeStyle);
}

void LevelScale::CmHide() {
  g_pendingHide.Kind = kRulerChangeHide;
  g_pendingHide.SourcePane = Pane.GetView().GetPane(0) == &Pane ? 0 : 1;
  g_pendingHide.Keys = HeldRulerKeys();
  g_pendingHideView = Pane.GetView().GetHandle();
  ::SetTimer(nullptr, 0, 0, &RunPendingHide);
}

void LevelScale::CmTickColor() {
  unsigned long color = Style->TickColor;
  if (!AskColor(this, color))
    return;
  Style->TickColor = COLORREF(color);
  Propagate(kRulerChangeTickColor);
}

void LevelScale::CmFont() {
  TChooseFontDialog::TData data;
  data.Flags = 0x12541;
  data.LogFont = Style->Font;
  data.Color = TColor(Style->FontColor);
  FontDialog dialog(this, data);
  if (dialog.Execute() != IDOK)
    return;
  Style->Font = data.LogFont;
  Style->FontColor = data.Color;
  Propagate(kRulerChangeFont);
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
