/*
 * Draws the level ruler beside a wave pane and handles its mouse and menu commands. A command
 * changes the style behind the Style pointer and then calls Propagate, which packs the source
 * view, pane and held keys into a LevelScaleChange. PropagateRulerChange takes ApplyChange as its
 * callback, and ApplyLevelScaleChange copies the source's look to a target view, measures again
 * and lays out. Hiding takes a detour through g_pendingHide and a deferred request. Painting
 * gathers the pane's geometry, lets ComputeLevelScaleGrid place the labels and draws the result.
 */
#include "program/audio/views/LevelScale.h"

#include "framework/graphics/TDC.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/RulerGrids.h"
#include "program/audio/views/RulerLooks.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveScrollBar.h"
#include "program/audio/views/WaveView.h"
#include "program/shell/ProgramGlobals.h"

#include <cstring>

namespace {

// The hide asked for by the last menu, applied once the menu is done.
LevelScaleChange g_pendingHide;

// CmHide leaves Source null, so the view is filled in here from the argument; no view pointer is
// held while the hide waits.
void RunPendingHide(WaveView& view) {
  LevelScaleChange change = g_pendingHide;
  change.Source = &view;
  PropagateLevelScaleChange(change);
}

void ApplyChange(DoubleView& target, void const* change) {
  ApplyLevelScaleChange(target, *static_cast<LevelScaleChange const*>(change));
}

} // namespace

void PropagateLevelScaleChange(LevelScaleChange const& change) {
  if (change.Source != nullptr)
    PropagateRulerChange(*change.Source, change.Keys, &ApplyChange, &change);
}

// Needs a non-null Source, which PropagateLevelScaleChange has checked. An overview's change goes
// to the target's overview, a main view's to its main view.
void ApplyLevelScaleChange(DoubleView& target, LevelScaleChange const& change) {
  WaveView* const view = change.Source->IsOverview() ? target.GetOverview() : target.GetMainView();
  if (view == nullptr)
    return;
  // Hide and show carry no style values, so they finish before a source scale is looked up.
  if (change.Kind == kRulerChangeHide || change.Kind == kRulerChangeShow) {
    view->ShowLevelScales(change.Kind == kRulerChangeShow);
    view->Relayout();
    return;
  }
  // The mask keeps the pane index at 0 or 1. If that pane has no scale, scale 0 and then scale 1
  // stand in.
  LevelScale const* source = change.Source->GetLevelScale(change.SourcePane & 1);
  if (source == nullptr)
    source = change.Source->GetLevelScale(0) != nullptr ? change.Source->GetLevelScale(0)
                                                        : change.Source->GetLevelScale(1);
  if (source == nullptr)
    return;
  // Held by value, so that writing to a target style that happens to be the source's own cannot
  // alter the values being copied.
  LevelScaleStyle const from = source->GetStyle();
  bool measured = false;
  for (int channel = 0; channel < 2; ++channel) {
    LevelScale* const scale = view->GetLevelScale(channel);
    if (scale == nullptr)
      continue;
    // Decibel labels carry their unit on their line: the width follows the
    // unit as it follows the font.
    if (TakeRulerLook(scale->GetStyle(), from, change.Kind) || change.Kind == kRulerChangeUnit) {
      scale->MeasureFont();
      measured = true;
    }
    scale->Invalidate(false);
  }
  // One layout after both channels, since MeasureFont may have changed the width a scale asks for.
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

// The style is pointed to, not copied, so it must outlive the scale. Measuring here gives
// GetPreferredWidth a fitting value before the first paint.
LevelScale::LevelScale(WavePane& pane, LevelScaleStyle* style)
    : TWindow(&pane.GetView(), "level scale"), Pane(pane), Style(style) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  MeasureFont();
}

// Without a background brush Windows does not erase the window; Render paints the face itself.
// CS_VREDRAW repaints the whole scale when its height changes, as label positions depend on it,
// and without CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive.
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
  // A unit that is neither decibels nor 16-bit is ticked as percent, the same fallback CmUnit
  // uses.
  int const unitCommand = Style->Unit == kLevelUnitDecibels   ? kCmLevelDecibels
                          : Style->Unit == kLevelUnitSample16 ? kCmLevelSample16
                                                              : kCmLevelPercent;
  ::CheckMenuItem(popup, unsigned(unitCommand), MF_BYCOMMAND | MF_CHECKED);
  ::CheckMenuItem(popup, Style->Style == 0 ? kCmLevelFlat : kCmLevelRaised,
                  MF_BYCOMMAND | MF_CHECKED);
  TrackRulerPopup(GetHandle(), menu, popup, point.x, point.y);
}

// With Ctrl held, the level scroll goes back to 0, and only if the view is magnified and has a
// scroll bar; otherwise the click is swallowed.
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

// Call this after the style has changed: ApplyLevelScaleChange reads the new values from the
// source pane's scale, not from the change record.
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

// The keys are sampled now because they may be released before the hide runs. There is a single
// pending record, so a later hide replaces an earlier one.
void LevelScale::CmHide() {
  g_pendingHide.Kind = kRulerChangeHide;
  g_pendingHide.SourcePane = Pane.GetView().GetPane(0) == &Pane ? 0 : 1;
  g_pendingHide.Keys = HeldRulerKeys();
  PostRulerHide(Pane.GetView().GetHandle(), &RunPendingHide);
}

void LevelScale::CmTickColor() {
  if (ChooseRulerTickColor(this, Style->TickColor))
    Propagate(kRulerChangeTickColor);
}

void LevelScale::CmFont() {
  if (ChooseRulerFont(this, Style->Font, Style->FontColor))
    Propagate(kRulerChangeFont);
}

// A sample text stands for the longest label. For a 50-pixel text Width becomes 60: the text box
// spans 1 to 51 and the 6-pixel tick starts at 54. If measuring fails, Width keeps its value.
void LevelScale::MeasureFont() {
  char const* const widest = Style->Unit == kLevelUnitDecibels ? "-00.00 dB" : "-00000";
  if (MeasureRulerText(Style->Font, widest, &LabelSize))
    Width = LabelSize.cx + 10;
}

void LevelScale::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  Render(dc.GetHDC(), GetClientRect());
}

void LevelScale::Render(HDC dc, TRect const& client) {
  bool const raised = Style->Style != 0;
  PaintRulerFace(dc, client, raised, Pane.GetColors().Back, true);
  // A pane without a window has no client area to scale by, so only the face is painted.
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

  TRulerPens pens(dc, Style->TickColor, Style->Font);
  for (LevelScaleLabel const& label : grid.Labels) {
    int const y = label.Y;
    // The tick marks the exact level, while the text uses TextTop, which the grid may have moved
    // inward at an edge.
    pens.Tick(client.right - 6, y, client.right, y, raised, 0, 1);
    char text[64] = "";
    FormatLevelLabel(text, label.Value, Style->Unit, grid.Precision);
    // One line a label, the unit with every decibel value ("0" too): two
    // lines would run into the next label.
    if (Style->Unit == kLevelUnitDecibels)
      std::strcat(text, " dB");
    RECT box{1, label.TextTop, LabelSize.cx + 1, label.TextTop + LabelSize.cy};
    DrawRulerLabel(dc, text, box, raised, Style->FontColor, DT_RIGHT);
  }
}
