/*
 * Runs one view of a wave document: it creates the panes, bars, sliders and rulers, places them,
 * and keeps zoom, scroll position and status texts in step. A zoom change goes through SetZoom,
 * which picks the step, sets the bar's range, then its position, and paints once at the end.
 * Conversions between pixels and frames depend on the current zoom and pane, so old values are
 * read before the zoom changes. Style points into the window's memento, which is how a toggle here
 * outlives the view. The panes share one counted peak cache, and the destructor removes them while
 * the view is still whole.
 */
#include "program/audio/views/WaveView.h"

#include "program/audio/views/LevelScale.h"
#include "program/audio/views/TimeScale.h"

#include "framework/controls/Slider.h"
#include "framework/controls/TSizeGrip.h"
#include "framework/docview/TDocManager.h"
#include "framework/gadgets/TControlBar.h"
#include "framework/gadgets/TGadgetWindow.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/TApplication.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TFrameWindow.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/ShadowBar.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveScrollBar.h"
#include "program/audio/views/WaveViewGlobalMemento.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSplitterHeight = 8;
constexpr int kLevelSliderHeight = 30;
constexpr int kTimeSliderWidth = 40;
// The zoom sliders' end markers, minus and plus (the language's library).
constexpr int kTimeSliderMarkers = 22007;
constexpr int kLevelSliderMarkers = 22002;
constexpr int kShadowHeight = 5;
constexpr int kSliderEndCode = SB_ENDSCROLL;

// A thin plain slot with the markers just inside its ends: the thumb sits
// on the marker of the end it has reached, and the margins (the zones that
// step toward their end) keep the slider's default size.
void StyleZoomSlider(Slider& slider, int markers) {
  slider.SetSlotStyle(Slider::PlainSlot, 3);
  slider.SetPlusMinus(markers, 0);
}

// The length has to fit a 32-bit int.
int WaveLength32(TWave const& wave) {
  return static_cast<int>(wave.GetLength());
}

} // namespace

// Plain arithmetic on sizes, with no window involved. A main view of 800 by 300 with 17-pixel
// bars, an overview beside it, a ruler of 20, two panes and scales of 40 gets the splitter in rows
// 0 to 8, the ruler in 8 to 28, the panes in 28 to 155 and 156 to 283, each from column 40 to 783,
// and the horizontal bar below them. Bottom and right edges are exclusive.
TWaveViewGeometry ComputeWaveViewGeometry(TWaveViewLayoutInput const& in) {
  TWaveViewGeometry g;
  int const w = in.Width;
  int const h = in.Height;
  int const v = in.ScrollWidth;
  int const sh = in.ScrollHeight;
  int const rightColumn = w - v;
  bool const main = !in.Overview;
  int top = 0;
  if (main) {
    // Without an overview there is nothing to split, so the splitter shrinks to the right column,
    // above the level slider.
    g.Splitter = TRect(in.DoubleHasOverview ? 0 : rightColumn, 0, w, kSplitterHeight);
    top = kSplitterHeight;
  }
  g.HScroll = TRect(0, h - sh, rightColumn - kTimeSliderWidth, h);
  g.TimeSlider = TRect(rightColumn - kTimeSliderWidth, h - sh, rightColumn, h);
  if (main) {
    g.LevelSlider = TRect(rightColumn, top, w, top + kLevelSliderHeight);
    g.VScroll = TRect(rightColumn, top + kLevelSliderHeight, w, h - sh);
    g.SizeGrip = TRect(rightColumn, h - sh, w, h);
  } else {
    // The overview has no vertical bar and no size grip, so the level slider gets the whole
    // column.
    g.LevelSlider = TRect(rightColumn, 0, w, h);
  }
  // The panes give up rows for the splitter only when it spans the full width.
  int areaTop = main && in.DoubleHasOverview ? kSplitterHeight : 0;
  int areaBottom = g.HScroll.top;
  if (in.HasShadow) {
    if (in.ShadowAtBottom == 1) {
      g.Shadow = TRect(0, g.HScroll.top - kShadowHeight, rightColumn, g.HScroll.top);
      areaBottom = g.Shadow.top;
    } else {
      // At the top, the shadow bar comes before the time ruler, which starts below it because
      // areaTop moves down.
      g.Shadow = TRect(0, areaTop, rightColumn, areaTop + kShadowHeight);
      areaTop = g.Shadow.bottom;
    }
  }
  if (in.TimeRulerHeight > 0) {
    g.TimeRuler = TRect(0, areaTop, rightColumn, areaTop + in.TimeRulerHeight);
    areaTop = g.TimeRuler.bottom;
  }
  if (in.TwoPanes) {
    // The separator takes one row from the lower half: an area from 28 to 283 splits at 28 + 127 =
    // 155.
    int const middle = areaTop + (areaBottom - areaTop) / 2;
    g.Separator = TRect(0, middle, rightColumn, middle + 1);
    g.Panes[0] = TRect(0, areaTop, rightColumn, middle);
    g.Panes[1] = TRect(0, middle + 1, rightColumn, areaBottom);
  } else {
    g.Panes[0] = TRect(0, areaTop, rightColumn, areaBottom);
  }
  if (in.LevelScaleWidth > 0) {
    // A scale can be no wider than the column it shares with the pane, whose left edge is moved to
    // the scale's right edge below.
    int const width = std::min(in.LevelScaleWidth, rightColumn);
    for (int i = 0; i < 2; ++i) {
      // In a mono view the second rectangle is empty and gets no scale.
      if (g.Panes[i].IsEmpty() && i == 1)
        continue;
      g.LevelScales[i] = TRect(0, g.Panes[i].top, width, g.Panes[i].bottom);
      g.Panes[i] = TRect(width, g.Panes[i].top, g.Panes[i].right, g.Panes[i].bottom);
    }
  }
  return g;
}

// --- Separator and splitter ---------------------------------------------------

DEFINE_RESPONSE_TABLE1(WavePaneSeparator, TWindow)
EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT), END_RESPONSE_TABLE;

WavePaneSeparator::WavePaneSeparator(WaveView& view) : TWindow(&view, nullptr), View(view) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  SetBkgndColor(TColor(GetSysColor(COLOR_GRAYTEXT)));
}

void WavePaneSeparator::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  // Without a class cursor Windows does not set a shape of its own when the mouse enters this
  // window.
  windowClass.hCursor = nullptr;
}

// The separator lies between the panes and would swallow clicks meant for them, so a click is
// handed to the first pane in that pane's coordinates. Posting it lets this message finish before
// the pane starts handling its own.
void WavePaneSeparator::EvLButtonDown(unsigned modKeys, TPoint& point) {
  WavePane* const pane = View.GetFirstPane();
  if (pane == nullptr)
    return;
  POINT p = point;
  ::MapWindowPoints(GetHandle(), pane->GetHandle(), &p, 1);
  // Left of the pane lies the level scale: with a scale of 40 pixels, a click at column 30 maps to
  // -10 and is dropped.
  if (p.x >= 0)
    ::PostMessageA(pane->GetHandle(), WM_LBUTTONDOWN, modKeys, MAKELPARAM(p.x, p.y));
}

WaveViewSplitter::WaveViewSplitter(WaveView& view, DoubleView& doubleView)
    : TWindow(&view, nullptr), TSplitter(&view, true, &doubleView), View(view), Double(doubleView) {
}

void WaveViewSplitter::ApplySplit(int offset) {
  int const barHeight =
      View.GetHScroll() != nullptr ? View.GetHScroll()->GetClientRect().Height() : 0;
  // An overview no higher than its own scroll bar would show no wave, so such a small height is
  // treated as none.
  if (offset >= 0 && offset <= barHeight)
    offset = 0;
  Double.SetOverviewHeight(offset);
  Double.UpdateWindow();
}

bool WaveViewSplitter::IsAside() {
  return Double.GetOverview() == nullptr;
}

void WaveViewSplitter::GetBorderFlags(TRect& flags) {
  flags = TRect(1, 1, 1, 1);
}

// Gives the outline drawn while dragging, relative to the double view's window. Both rectangles
// start in screen coordinates; the outline is kept inside the area above the horizontal bar and
// only then made relative. The final step takes one pixel off each side.
void WaveViewSplitter::ComputeSplitterGhostRect(TRect& rect, int offset) {
  TRect area = Double.GetWindowRect();
  if (View.GetHScroll() != nullptr)
    area.bottom -= View.GetHScroll()->GetClientRect().Height();
  TRect ghost = GetWindowRect();
  ghost = TRect(ghost.left, ghost.top + offset, ghost.right, ghost.bottom + offset);
  int const height = ghost.Height();
  if (ghost.top < area.top)
    ghost = TRect(ghost.left, area.top, ghost.right, area.top + height);
  // Comes after the top check, so the bottom limit wins when the area is lower than the splitter.
  if (ghost.bottom > area.bottom)
    ghost = TRect(ghost.left, area.bottom - height, ghost.right, area.bottom);
  ghost = TRect(ghost.left - area.left, ghost.top - area.top, ghost.right - area.left,
                ghost.bottom - area.top);
  rect = TRect(ghost.left + 1, ghost.top + 1, ghost.right - 1, ghost.bottom - 1);
}

// --- View ----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(WaveView, TLayoutWindow)
EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), END_RESPONSE_TABLE;

WaveView::WaveView(TWindow* parent, TWave& wave, bool overview, WaveViewGlobalMemento& memento,
                   DoubleView& doubleView)
    : TWindow(parent, nullptr), TLayoutWindow(parent), TimeZoom(kTimeZoomSteps),
      LevelZoom(kLevelZoomSteps), Wave(wave), Overview(overview), Double(doubleView),
      Style(&memento.Display.Styles[overview ? 1 : 0]), RulerOffsets(memento.RulerOrigin) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  SetBkgndColor(TColor::Transparent);
  ViewIndex = overview ? 1 : 0;
  int const length = WaveLength32(wave);
  int const fullWidth = std::max(8, ::GetSystemMetrics(SM_CXFULLSCREEN));
  // Sets the coarsest zoom, where the whole document would fill about an eighth of the screen:
  // 480000 frames on a 1920-pixel screen give 480000 / -240 = -2000, that is 2000 samples per
  // pixel. The minimum of 8 above keeps the divisor from being zero.
  TimeZoom.SetUsableFrom(length / -(fullWidth / 8));
  TimeZoom.SelectFirstNotBelow(-16);
  LevelZoom.SetUsableFrom(1);
  LevelZoom.SelectFirstNotBelow(1);

  AutoZoomPending = overview ? 0 : 1;
  if (memento.IsDefault == 0) {
    AutoZoomPending = 1;
    // Only remembered here: the bars do not exist yet and the pane has no width, so EvSize applies
    // the positions. A negative value means that nothing is waiting.
    PendingTimeRestore = memento.Left[ViewIndex];
    PendingLevelRestore = memento.Vertical[ViewIndex];
    // A stored zoom of 0 means none was saved, as no zoom code is 0.
    if (memento.Zoom[ViewIndex] != 0) {
      TimeZoom.SetCode(memento.Zoom[ViewIndex]);
      if (memento.LevelZoom[ViewIndex] != 0)
        LevelZoom.SelectFirstNotBelow(memento.LevelZoom[ViewIndex]);
    } else {
      ApplyOpeningZoom();
    }
  } else if (!overview) {
    ApplyOpeningZoom();
  }
  // Has to follow the choice of zoom, because it may pull the chosen step back below the limit.
  // The slider does not exist yet, hence false.
  LimitZoomIn(false);
  Stereo = wave.GetChannelCount() == 2;
  CreatePane[1] = Stereo;
}

WaveView::~WaveView() {
  // The panes give the peak cache back as they go. Left to the base
  // destructor they would go after this body, into a view already torn
  // down, and free the cache a second time: by then its block may belong to
  // another allocation of any thread. So every child goes here, while the
  // view is whole, as the base destructor would take them; the window goes
  // first, so that no message reaches the view among half-gone children.
  Destroy(0);
  // The first child is asked for anew each time, since deleting a child takes it out of the list.
  while (TWindow* const child = GetFirstChild()) {
    child->Destroy(0);
    delete child;
  }
  Panes[0] = Panes[1] = nullptr;
  // Serves the case where a holder has not given the cache back by now; normally the last release
  // has already freed it.
  if (Cache != nullptr) {
    FreePixelPeakCache(*Cache);
    delete Cache;
    Cache = nullptr;
    CacheUsers = 0;
  }
}

// Picks a zoom at which the first OpenSec seconds, or the whole document if shorter, fill roughly
// four fifths of the main window's client width. With a width of 1050, m is 840 - 120 = 720
// columns; 3 seconds at 48000 Hz are 144000 frames, so the code becomes -200.
void WaveView::ApplyOpeningZoom() {
  int e = 0;
  if (TApplication* const app = GetApplication(); app && app->GetMainWindow()) {
    if (TWindow* const client = app->GetMainWindow()->GetClientWindow())
      e = client->GetClientRect().Width();
  }
  // No main window, or one without width yet: the screen's width stands in for it.
  if (e < 1)
    e = ::GetSystemMetrics(SM_CXVIRTUALSCREEN) - 50;
  std::int64_t const length = WaveLength32(Wave);
  std::int64_t const g =
      std::min<std::int64_t>(std::int64_t(Wave.SampleRate) * DoubleViewSettings().OpenSec, length);
  // Narrow windows would give zero or less, as 150 does with 120 - 120, and m is a divisor.
  std::int64_t const m = std::max<std::int64_t>(1, 4 * e / 5 - 120);
  std::int64_t const perPixel = g / m;
  // Code 1 already means one sample per pixel, so there is no -1. A quotient of 1 may stand for
  // nearly 2, and -2 makes the span fit.
  std::int32_t const code = perPixel == 0   ? 1
                            : perPixel == 1 ? -2
                                            : -static_cast<std::int32_t>(perPixel);
  TimeZoom.SetCode(code);
}

// The order matters: the panes come first, because the level scales and the scroll bars attach to
// them, and the layout comes last, when every child that is to be placed exists.
void WaveView::SetupWindow() {
  TLayoutWindow::SetupWindow();
  for (int channel = 0; channel < 2; ++channel) {
    if (!CreatePane[channel])
      continue;
    Panes[channel] = new WavePane(*this, Wave, channel, &Style->Colors[channel]);
    Panes[channel]->Create();
  }
  Anchor = new TWindow(this, nullptr);
  Anchor->GetAttr().Style = WS_CHILD;
  Anchor->Create();
  if (Overview) {
    Shadow = new ShadowBar(*this);
    Shadow->Create();
  }
  HScroll = new WaveScrollBar(*this, true);
  HScroll->Create();
  int const scrollHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  int const scrollWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  // Bars lower than 14 pixels take the other thumb, and the caret size below has to follow the
  // same choice.
  int const timeThumb = scrollHeight >= 14 ? 22004 : 22005;
  TimeSlider = new HorizontalSlider(this, kIdTimeZoomSlider, 0, 0, kTimeSliderWidth, scrollHeight,
                                    timeThumb, ::GetLocalizedRsc());
  TimeSlider->Create();
  TimeSlider->SetCaretSize(timeThumb == 22004 ? 5 : 3, 1);
  StyleZoomSlider(*TimeSlider, kTimeSliderMarkers);
  // The slider counts zoom steps, not zoom codes, so its range ends at the last step LimitZoomIn
  // has allowed.
  TimeSlider->SetRange(0, TimeZoom.LastIndex);
  // Gives the ruler an interval of an eighth of the range, but at least 1: with a last index of 40
  // that is 5, with 5 it is 1.
  TimeSlider->SetRuler(std::max(1, TimeZoom.LastIndex / 8), false);
  TimeSlider->SetPosition(TimeZoom.Index);
  if (!Overview) {
    Grip = new TSizeGrip(this, &Double);
    Grip->Create();
    VScroll = new WaveScrollBar(*this, false);
    VScroll->Create();
  }
  int const levelThumb = scrollWidth >= 14 ? 22004 : 22005;
  LevelSlider = new VerticalSlider(this, kIdLevelZoomSlider, 0, 0, scrollWidth, kLevelSliderHeight,
                                   levelThumb, ::GetLocalizedRsc());
  LevelSlider->Create();
  LevelSlider->SetCaretSize(levelThumb == 22004 ? 5 : 3, 1);
  StyleZoomSlider(*LevelSlider, kLevelSliderMarkers);
  LevelSlider->SetRange(0, LevelZoom.LastIndex);
  LevelSlider->SetRuler(1, true);
  LevelSlider->SetPosition(LevelZoom.Index);
  if (!Overview) {
    Splitter = new WaveViewSplitter(*this, Double);
    Splitter->Create();
  }
  if (Panes[0] != nullptr && Panes[1] != nullptr) {
    Separator = new WavePaneSeparator(*this);
    Separator->Create();
  }
  if (Style->View.ShowTimeScale != 0)
    ShowTimeRuler(true);
  if (Style->View.ShowLevelScale != 0)
    ShowLevelScales(true);
  HScroll->AttachPanes();
  if (VScroll != nullptr)
    VScroll->AttachPanes();
  LayoutChildren();
}

// Gathers the sizes the children ask for, lets ComputeWaveViewGeometry work out the rectangles and
// moves all windows in one batch, so they change place together. It can be called at any time;
// without a window it does nothing, and children that do not exist are passed over.
void WaveView::LayoutChildren() {
  if (!GetHandle())
    return;
  TRect const client = GetClientRect();
  TWaveViewLayoutInput in;
  in.Width = client.Width();
  in.Height = client.Height();
  in.ScrollWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  in.ScrollHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  in.Overview = Overview;
  in.DoubleHasOverview = HasOverview();
  in.TwoPanes = Panes[0] != nullptr && Panes[1] != nullptr;
  in.HasShadow = Shadow != nullptr;
  in.ShadowAtBottom = Style->View.ShadowBar;
  if (Ruler != nullptr)
    in.TimeRulerHeight = Ruler->GetPreferredHeight();
  for (LevelScale* scale : Scales)
    if (scale != nullptr) {
      scale->MeasureFont();
      // Both panes must start at the same column, so the wider scale decides for both.
      in.LevelScaleWidth = std::max(in.LevelScaleWidth, scale->GetPreferredWidth());
    }
  TWaveViewGeometry const g = ComputeWaveViewGeometry(in);
  // Twelve is what a main view with two panes, both scales and the time ruler places.
  HDWP batch = ::BeginDeferWindowPos(12);
  // DeferWindowPos may return a new handle, which has to be used from then on, or null on failure.
  // After a null the remaining windows are skipped and the batch is not ended. Negative sizes, as
  // in a very small view, become 0.
  auto place = [&](TWindow* window, TRect const& r) {
    if (window != nullptr && window->GetHandle() && batch != nullptr)
      batch = ::DeferWindowPos(batch, window->GetHandle(), nullptr, r.left, r.top,
                               std::max(0, r.Width()), std::max(0, r.Height()),
                               SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(Splitter, g.Splitter);
  place(LevelSlider, g.LevelSlider);
  place(VScroll, g.VScroll);
  place(HScroll, g.HScroll);
  place(TimeSlider, g.TimeSlider);
  place(Grip, g.SizeGrip);
  place(Shadow, g.Shadow);
  place(Separator, g.Separator);
  // A single pane takes the first rectangle, even when it shows the second channel.
  place(Panes[0] != nullptr ? Panes[0] : Panes[1], g.Panes[0]);
  if (Panes[0] != nullptr && Panes[1] != nullptr)
    place(Panes[1], g.Panes[1]);
  place(Ruler, g.TimeRuler);
  if (Scales[0] != nullptr && Scales[1] != nullptr) {
    place(Scales[0], g.LevelScales[0]);
    place(Scales[1], g.LevelScales[1]);
  } else {
    place(Scales[0] != nullptr ? Scales[0] : Scales[1], g.LevelScales[0]);
  }
  if (batch != nullptr)
    ::EndDeferWindowPos(batch);
}

void WaveView::Relayout() {
  LayoutChildren();
  Invalidate(true);
}

void WaveView::EvSize(unsigned sizeType, TSize& size) {
  // Sizes that arrive while the double view is still being set up are ignored.
  if (!Double.IsSetupDone())
    return;
  TWindow::EvSize(sizeType, size);
  LayoutChildren();
  // Automatic zoom applies only while the view is at one of its two coarsest steps, so a closer
  // zoom picked by the user survives a resize.
  if (DoubleViewSettings().AutoZoom && !IsCreatingWaveView() && Wave.GetLength() > 0 &&
      TimeZoom.Index <= std::min(1, TimeZoom.LastIndex)) {
    TDocManager* const manager = DocManager();
    if (manager == nullptr || !manager->IsNowRestoringLayout()) {
      WavePane* const pane = GetFirstPane();
      std::int64_t const d = pane != nullptr ? pane->FrameToPixel(Wave.GetLength() - 1) : 0;
      // Zooms again when the end of the document lies outside the pane or within its first two
      // thirds: in a pane of 900 columns, at column 900 and beyond or at 600 and less. The command
      // is posted, so it runs after this resize is complete.
      std::int64_t const p = GetPaneWidth();
      if (d >= p || 2 * p / 3 >= d)
        PostMessageA(WM_COMMAND, kCmZoomAll, 0);
    }
  }
  // The range for the new width comes before the stored position, which is a position within that
  // range.
  if (HScroll != nullptr)
    HScroll->SetBarRange(GetScrollRange(), GetPaneWidth(), false);
  if (PendingTimeRestore >= 0) {
    SetScrollSample(PendingTimeRestore);
  }
  if (VScroll != nullptr) {
    VScroll->SetBarRange(GetLevelScrollRange(), 100, false);
    if (PendingLevelRestore >= 0)
      VScroll->SetPosition32(PendingLevelRestore);
  }
  // Used once; otherwise each later resize would jump back to the stored place.
  PendingTimeRestore = -1;
  PendingLevelRestore = -1;
  // The bar may have moved to fit the new width: the columns shown follow.
  RepaintTimeArea(false);
}

void WaveView::ShowTimeRuler(bool show) {
  if (show && Ruler == nullptr) {
    // The ruler gets a pointer into the view's style, so a preset copied into the block reaches it
    // without a new ruler.
    Ruler = new TimeScale(*this, &Style->TimeRuler, RulerOffsets[ViewIndex]);
    if (GetHandle())
      Ruler->Create();
  } else if (!show && Ruler != nullptr) {
    // The view keeps the origin for the next ruler it shows.
    RulerOffsets[ViewIndex] = static_cast<std::int32_t>(Ruler->GetOffset());
    Ruler->Destroy(0);
    delete Ruler;
    Ruler = nullptr;
  }
  // Recorded even when nothing was created or removed, so the menu's check mark follows the last
  // request.
  Style->View.ShowTimeScale = show ? 1 : 0;
  LayoutChildren();
}

void WaveView::ShowLevelScales(bool show) {
  for (int channel = 0; channel < 2; ++channel) {
    // A scale belongs to a pane, so a channel without one gets none.
    if (show && Scales[channel] == nullptr && Panes[channel] != nullptr) {
      Scales[channel] = new LevelScale(*Panes[channel], &Style->LevelScale);
      if (GetHandle())
        Scales[channel]->Create();
    } else if (!show && Scales[channel] != nullptr) {
      Scales[channel]->Destroy(0);
      delete Scales[channel];
      Scales[channel] = nullptr;
    }
  }
  Style->View.ShowLevelScale = show ? 1 : 0;
  LayoutChildren();
}

bool WaveView::HasOverview() const {
  return Double.GetOverview() != nullptr;
}

void WaveView::InvalidatePanes() {
  for (WavePane* pane : Panes)
    if (pane != nullptr && pane->GetHandle())
      pane->Invalidate(true);
}

int WaveView::GetPaneWidth() const {
  WavePane* const pane = GetFirstPane();
  // At least 1 even before the pane has a window, so callers may divide by the width.
  if (pane == nullptr || !pane->GetHandle())
    return 1;
  return std::max(1, static_cast<int>(pane->GetClientRect().Width()));
}

std::int64_t WaveView::GetPaneWidthInSamples() const {
  WavePane* const pane = GetFirstPane();
  if (pane == nullptr)
    return 1;
  return std::max<std::int64_t>(1, pane->PixelToFrame(GetPaneWidth()));
}

std::int64_t WaveView::GetLeftSample() const {
  WavePane* const pane = GetFirstPane();
  return pane != nullptr ? pane->ClientXToFrame(0) : 0;
}

long WaveView::GetScrollPosition() const {
  return HScroll != nullptr ? HScroll->GetPosition32() : 0;
}

TWaveZoom WaveView::GetWaveZoom() const {
  TWaveZoom zoom;
  // Fills just one side of the pair: code 8 gives 8 pixels per sample, code 1 one sample per
  // pixel, and code -16 gives 16 samples per pixel.
  if (TimeZoom.Code >= 2)
    zoom.Set(0, TimeZoom.Magnitude);
  else
    zoom.Set(TimeZoom.Code == 1 ? 1 : TimeZoom.Magnitude, 0);
  return zoom;
}

// --- Zoom ------------------------------------------------------------------------

void WaveView::SetZoom(std::int32_t value, bool byIndex, bool updateSlider,
                       std::int64_t anchorFrame, int anchorX, bool keepCursor,
                       std::int64_t const* range) {
  WavePane* const pane = GetFirstPane();
  // Frames at the old zoom; after the step changes, the same pixels stand for other frames.
  std::int64_t const centre = GetLeftSample() + GetPaneWidthInSamples() / 2;
  std::int64_t const oldLeft = GetLeftSample();
  std::int32_t const oldCode = TimeZoom.Code;
  // An anchor of -1 leaves the choice to the view: the cursor is kept in sight if it is visible
  // now, otherwise the left edge stays. An anchor of -2 means that range is to be centred.
  if (anchorFrame == -1) {
    if (pane != nullptr && Wave.Cursor >= pane->ClientXToFrame(0) &&
        Wave.Cursor <= pane->ClientXToFrame(GetPaneWidth()))
      keepCursor = true;
    anchorFrame = oldLeft;
  }
  if (byIndex)
    TimeZoom.SelectIndex(value);
  else
    TimeZoom.SetCode(value);
  if (!keepCursor && TimeZoom.Code == oldCode && anchorFrame == oldLeft)
    return;
  // The marker columns the panes keep were worked out for the old zoom.
  for (WavePane* p : Panes)
    if (p != nullptr)
      p->RefreshMarkerPixels();
  WaveScrollBar::TPaintOnce const barPaint(HScroll);
  int const width = GetPaneWidth();
  // The range must fit the new zoom before a position in it is set.
  if (HScroll != nullptr)
    HScroll->SetBarRange(GetScrollRange(), width, false);
  std::int64_t const widthFrames = GetPaneWidthInSamples();
  // The audio object has no centred-playhead mode, so the centre frame only
  // serves that mode once it exists.
  (void)centre;
  // Positioned without painting; everything is painted once below.
  if (anchorX >= 0 && pane != nullptr) {
    // Keeps the anchor frame under column anchorX by starting the view that many columns, counted
    // in frames, before it.
    ScrollToSample(std::max<std::int64_t>(0, anchorFrame - pane->PixelToFrame(anchorX)), true,
                   false, true);
  } else if (keepCursor) {
    // When the cursor is already in sight nothing has been scrolled, so the frame now at the left
    // is set again to settle the bar at the new zoom.
    if (!ScrollToShowFrame(Wave.Cursor, 2))
      ScrollToSample(GetLeftSample(), true, false, true);
  } else if (anchorFrame != -2) {
    ScrollToSample(anchorFrame, true, false, true);
  } else if (range != nullptr) {
    // Spreads the spare width evenly: a range of 2000 to 2599 in a view 1000 frames wide starts at
    // 2000 - 200 = 1800.
    std::int64_t const span = range[1] - range[0] + 1;
    ScrollToSample(std::max<std::int64_t>(0, range[0] - (widthFrames - span) / 2), true, false,
                   true);
  }
  RepaintTimeArea(true);
  Double.UpdateStatusBar();
  // Left out when the slider itself caused the change, as its thumb is already where the user put
  // it.
  if (updateSlider && TimeSlider != nullptr)
    TimeSlider->SetPosition(TimeZoom.Index);
}

void WaveView::ZoomToRange(std::int64_t a, std::int64_t b, int percent) {
  int const w = GetPaneWidth();
  // Below 10 percent the integer division percent / 10 further down would give 0 and then be used
  // as a divisor.
  if (b < a || w <= 0 || percent < 10)
    return;
  std::int64_t const d = b - a + 1;
  std::int32_t code;
  if (d < w) {
    // Fewer frames than columns: each gets several pixels, one less than would fit, so a margin
    // remains. 100 frames in 1000 columns give 9, and 32 is the upper limit.
    code = w / d >= 2 ? static_cast<std::int32_t>(std::min<std::int64_t>(32, w / d - 1)) : 1;
  } else {
    std::int64_t const e = std::max<std::int64_t>(2, d / w + 1);
    // The frames per column are enlarged so that the range takes about the given percentage:
    // 100000 frames in 1000 columns give e = 101, and at 90 percent -1010 / 9 = -112, which makes
    // the range some 892 columns wide.
    code = static_cast<std::int32_t>((-10 * e) / (percent / 10));
  }
  if (code == TimeZoom.Code)
    return;
  std::int64_t const range[2] = {a, b};
  SetZoom(code, false, true, -2, -1, false, range);
}

void WaveView::LimitZoomIn(bool updateSlider) {
  std::int64_t const length = WaveLength32(Wave);
  if (length <= 0)
    return;
  // Keeps length times pixels per sample within the 32-bit scroll range: 200000000 frames allow at
  // most 10.
  std::int32_t const limit =
      static_cast<std::int32_t>(std::min<std::int64_t>(32, 2000000000 / length));
  if (TimeZoom.UsableStep(TimeZoom.LastIndex) == limit)
    return;
  int first = -1;
  // The list of steps ends with a 0. The first step that reaches the limit is cut off along with
  // those after it.
  for (int i = 0; TimeZoom.Usable[i] != 0; ++i)
    if (TimeZoom.Usable[i] >= limit) {
      first = i;
      break;
    }
  TimeZoom.LastIndex = first <= 0 ? 0 : first - 1;
  if (TimeZoom.Index > TimeZoom.LastIndex)
    TimeZoom.SelectIndex(TimeZoom.LastIndex);
  if (updateSlider && TimeSlider != nullptr)
    TimeSlider->SetRange(0, TimeZoom.LastIndex);
}

void WaveView::ApplyUsableZoom(std::int32_t limit) {
  // The index belongs to the old list of steps, so the zoom is carried over as a code. The sliders
  // are not touched here; UpdateZoomSliders does that.
  std::int32_t const code = TimeZoom.Code;
  TimeZoom.SetUsableFrom(limit);
  TimeZoom.SetCode(code);
  LimitZoomIn(false);
}

void WaveView::UpdateZoomSliders() {
  if (TimeSlider != nullptr && TimeSlider->GetHandle()) {
    // Range first, so that the position set next is one the slider can hold.
    TimeSlider->SetRange(0, TimeZoom.LastIndex);
    TimeSlider->SetPosition(TimeZoom.Index);
    TimeSlider->Invalidate(true);
  }
  if (HScroll != nullptr && HScroll->GetHandle())
    HScroll->SetBarRange(GetScrollRange(), GetPaneWidth(), false);
}

// Changes the level zoom and keeps the level at the pane's middle where it was, unless a position
// from 0 up is passed in.
void WaveView::SetLevelZoom(int index, bool updateSlider, long position) {
  int const oldFactor = LevelZoom.Magnitude;
  WavePane* const pane = GetFirstPane();
  int centreLevel = 0;
  // Has to be read before the new step is selected, because YToLevel works with the current zoom.
  if (pane != nullptr && pane->GetHandle())
    centreLevel = pane->YToLevel(pane->GetClientRect().Height() / 2, false);
  LevelZoom.SelectIndex(index);
  int const factor = LevelZoom.Magnitude;
  if (factor == oldFactor)
    return;
  if (VScroll != nullptr && pane != nullptr) {
    long const previous = VScroll->GetPosition32();
    // The bar counts in percent of the pane height, with a page of 100: factor 4 makes the picture
    // 400 high, of which 100 is seen.
    VScroll->SetBarRange(long(factor) * 100, 100, false);
    // At factor 1 all levels are visible and nothing can be scrolled. A previous position of 0 is
    // taken as coming from there, so the zero line goes to the middle.
    if (factor == 1)
      VScroll->SetPosition32(0);
    else if (previous == 0)
      SetLevelScrollPosition(*VScroll, *pane, 0);
    else if (position < 0)
      SetLevelScrollPosition(*VScroll, *pane, centreLevel);
    else
      VScroll->SetPosition32(position);
  }
  InvalidatePanes();
  if (updateSlider && LevelSlider != nullptr)
    LevelSlider->SetPosition(LevelZoom.Index);
}

// Raises or lowers the level zoom until the loudest peak in the visible columns just fits. If the
// peaks are not complete, or there is only silence, the zoom stays as it is.
void WaveView::FitLevelToPeak() {
  WavePane* const pane = GetFirstPane();
  if (pane == nullptr)
    return;
  PixelPeakCache* const cache = AcquirePeakCache();
  long const s = GetScrollPosition();
  TPeakEntry* first = nullptr;
  TPeakEntry* second = nullptr;
  int const status =
      cache->Fill(Wave, Stereo, GetWaveZoom(), static_cast<int>(pane->PixelToFrame(s)),
                  static_cast<int>(pane->PixelToFrame(s + GetPaneWidth() - 1)), &first, &second);
  ReleasePeakCache();
  if (status != PeakCacheComplete)
    return;
  int peak = 0;
  int const columns = GetPaneWidth();
  for (int c = 0; c < columns; ++c) {
    for (TPeakEntry const* entries : {first, Stereo ? second : nullptr}) {
      if (entries == nullptr)
        continue;
      peak = std::max({peak, std::abs(PeakMaximum(entries[c])), std::abs(PeakMinimum(entries[c]))});
    }
  }
  if (peak <= 0)
    return;
  // A peak of 8000 gives 32767 / 8000 = 4. A peak of 32768, the magnitude of the lowest sample,
  // would give 0 and is raised to 1; very quiet passages stop at 128.
  int factor = std::max(1, 32767 / peak);
  if (factor >= 128)
    factor = 128;
  if (factor == LevelZoom.Magnitude)
    return;
  LevelZoom.SelectFirstNotBelow(factor);
  // The fitting factor may lie between two steps. The index stays at the first step not below it,
  // for the slider, while the zoom uses the exact factor.
  LevelZoom.Code = factor;
  LevelZoom.Magnitude = factor;
  LevelZoom.Zoom = factor;
  if (LevelSlider != nullptr) {
    LevelSlider->SetPosition(LevelZoom.Index);
    LevelSlider->Invalidate(true);
  }
  if (VScroll != nullptr) {
    VScroll->SetBarRange(long(factor) * 100, 100, false);
    SetLevelScrollPosition(*VScroll, *pane, 0);
  }
  Invalidate(true);
}

// Reads "x 1: 16" for 16 samples per pixel and "x 8:1" for 8 pixels per sample.
TString<char> WaveView::GetZoomText() const {
  char text[32];
  if (TimeZoom.Code < 0)
    std::snprintf(text, sizeof text, "x 1: %d", TimeZoom.Magnitude);
  else
    std::snprintf(text, sizeof text, "x %d:1", TimeZoom.Magnitude);
  return TString<char>(text);
}

std::int64_t WaveView::PixelsToSampleStep(int pixels) const {
  if (TimeZoom.Code < 0)
    return std::int64_t(pixels) * TimeZoom.Magnitude;
  // Zoomed in, a single pixel still moves by one sample, and larger distances by at least 4: at
  // code 8, 16 pixels would be 2 samples and become 4, while 40 become 5.
  if (pixels == 1)
    return 1;
  return std::max<std::int64_t>(4, pixels / TimeZoom.Code);
}

long WaveView::GetScrollRange() const {
  // Multiplied in 64 bits; LimitZoomIn keeps the product small enough for the long returned.
  std::int64_t const frames = Wave.GetLength();
  std::int64_t const w = TimeZoom.Code >= 2   ? frames * TimeZoom.Magnitude
                         : TimeZoom.Code == 1 ? frames
                                              : frames / TimeZoom.Magnitude;
  if (w < 1)
    return 50;
  int const width = GetPaneWidth();
  // Adds nearly a pane's width so that the end can be scrolled close to the left edge, with about
  // 10 columns left in sight. 48000 frames at 16 per pixel are 3000 columns, and a pane of 800
  // makes the range 3790.
  return static_cast<long>(width >= 11 ? w + width - 10 : w);
}

long WaveView::GetLevelScrollPosition() const {
  return VScroll != nullptr ? VScroll->GetPosition32() : 0;
}

// Moves only the bar, not the picture; the caller has to repaint the panes. The step sizes are
// refreshed too, as they depend on zoom and width.
void WaveView::SetScrollSample(std::int64_t frame) {
  WavePane* const pane = GetFirstPane();
  if (HScroll == nullptr || pane == nullptr)
    return;
  HScroll->SetPosition32(static_cast<long>(pane->FrameToPixel(frame)));
  HScroll->UpdateSizes();
}

void WaveView::ScrollToPixel(long column) {
  if (HScroll != nullptr)
    HScroll->ScrollTo(column, true);
}

// Works in two ways. With setPosition or force the bar is set and the whole time area is
// repainted; otherwise the bar scrolls to the column and the panes move with it. Force repaints
// even if the left frame is the same, which a zoom change needs because the picture differs all
// the same.
void WaveView::ScrollToSample(std::int64_t frame, bool setPosition, bool updateNow, bool force) {
  frame = std::clamp<std::int64_t>(frame, 0, std::max<std::int64_t>(0, Wave.GetLength() - 1));
  std::int64_t const left = GetLeftSample();
  if (setPosition || force) {
    SetScrollSample(frame);
    if (!force && GetLeftSample() == left)
      return;
    RepaintTimeArea(updateNow);
    Double.RefreshOverviewShadow();
    return;
  }
  if (frame == left)
    return;
  WavePane* const pane = GetFirstPane();
  if (pane != nullptr)
    ScrollToPixel(static_cast<long>(pane->FrameToPixel(frame)));
}

// Marks the panes and the ruler invalid and, with now, paints them before returning, so they
// change together. Without now they wait for their next paint message.
void WaveView::RepaintTimeArea(bool now) {
  for (WavePane* pane : Panes)
    if (pane != nullptr && pane->GetHandle())
      pane->Invalidate(true);
  if (Ruler != nullptr && Ruler->GetHandle())
    Ruler->Invalidate(false);
  if (!now)
    return;
  for (WavePane* pane : Panes)
    if (pane != nullptr && pane->GetHandle())
      pane->UpdateWindow();
  if (Ruler != nullptr && Ruler->GetHandle())
    Ruler->UpdateWindow();
}

void WaveView::CenterOnPosition(std::int64_t frame, bool setPosition) {
  ScrollToSample(std::max<std::int64_t>(0, frame - GetPaneWidthInSamples() / 2), setPosition, false,
                 true);
}

// Scrolls only if the frame is outside the pane or within 15 columns of its edge, and returns
// whether it asked for a scroll. Mode 0 puts the frame 15 columns from the left edge, mode 1 as
// far from the right, and other modes in the middle.
bool WaveView::ScrollToShowFrame(std::int64_t frame, int mode) {
  WavePane* const pane = GetFirstPane();
  if (pane == nullptr)
    return false;
  int const width = GetPaneWidth();
  std::int64_t const f0 = pane->ClientXToFrame(0);
  std::int64_t const f1 = pane->ClientXToFrame(width - 1);
  // When zoomed in, 15 columns can be less than one sample; the margin is then one whole frame.
  std::int64_t const a = std::max(f0 + 1, pane->ClientXToFrame(15));
  std::int64_t const b = std::min(f1 - 1, pane->ClientXToFrame(width - 1 - 15));
  // At the start of the document the left margin does not count, since the view cannot scroll
  // further that way.
  if ((f0 == 0 || frame >= a) && frame <= b)
    return false;
  if (mode == 0)
    ScrollToPixel(static_cast<long>(std::max<std::int64_t>(0, pane->FrameToPixel(frame) - 15)));
  else if (mode == 1)
    ScrollToPixel(static_cast<long>(
        pane->FrameToPixel(std::max<std::int64_t>(0, frame - GetPaneWidthInSamples())) + 15));
  else
    CenterOnPosition(frame, true);
  return true;
}

void WaveView::MakePositionVisible(std::int64_t frame) {
  WavePane* const pane = GetFirstPane();
  if (pane == nullptr || pane->IsFrameVisible(frame))
    return;
  CenterOnPosition(frame, false);
}

void WaveView::MakeCursorVisible() {
  MakePositionVisible(Wave.GetCurrentPosition());
}

// Creates the cache for its first user and counts the others. Each call needs one
// ReleasePeakCache, and the pointer is good until then.
PixelPeakCache* WaveView::AcquirePeakCache() {
  if (Cache == nullptr) {
    Cache = new PixelPeakCache;
    InitPixelPeakCache(*Cache, -1);
  }
  ++CacheUsers;
  return Cache;
}

// The last user frees the cache. A release without a matching acquire does nothing.
void WaveView::ReleasePeakCache() {
  if (CacheUsers > 0 && --CacheUsers == 0 && Cache != nullptr) {
    FreePixelPeakCache(*Cache);
    delete Cache;
    Cache = nullptr;
  }
}

// --- Status texts and fade preview --------------------------------------------

namespace {

// The tick count of the last rate-limited position update, for all views.
unsigned long g_lastPositionUpdate = 0;
// Lets the first update through whatever the clock shows, as 0 is also a possible tick count.
bool g_positionUpdated = false;

unsigned long SystemTicks() {
  return ::GetTickCount();
}

} // namespace

// The rate limit reads the time through this pointer, so another clock can be put in its place.
unsigned long (*WaveView::StatusClock)() = &SystemTicks;

TString<char> FormatLevel(std::int32_t level, int unit) {
  switch (unit) {
  case kLevelUnitPercent:
    return FormatLevelAsPercent(level);
  case kLevelUnitSample16:
    return FormatLevelAsValue(level);
  case kLevelUnitDecibels:
    return FormatLevelAsDecibels(level, false, "%.2lf");
  default:
    return TString<char>();
  }
}

int WaveView::GetTimeDialUnit() const {
  int const unit = TimeDisplay().DialUnit;
  if (unit != kTimeUnitFollowRuler)
    return unit;
  // Without a ruler to follow, or with one that counts bytes, positions are shown as time.
  if (Ruler == nullptr || Ruler->GetStyle().Unit == kTimeUnitBytes)
    return kTimeUnitTime;
  return Ruler->GetStyle().Unit;
}

int WaveView::GetLevelDialUnit() const {
  int const unit = LevelScale::DialUnitSetting();
  if (unit != kLevelUnitFollow)
    return unit;
  // Either scale will do, and with none shown the unit is decibels.
  LevelScale const* const scale = Scales[0] != nullptr ? Scales[0] : Scales[1];
  return scale != nullptr ? scale->GetStyle().Unit : kLevelUnitDecibels;
}

TString<char> WaveView::GetPositionText(long long frame) const {
  int const unit = GetTimeDialUnit();
  long long precision = 1000;
  if (unit == kTimeUnitTime) {
    TWaveZoom const zoom = GetWaveZoom();
    double const perPixel = zoom.SamplesPerPixel > 0 ? double(zoom.SamplesPerPixel) : 1.0;
    // The time one pixel covers, in ten-thousandths of a second, so the text is no finer than the
    // zoom: 480 samples per pixel at 48000 Hz give 100. Zoomed in, one sample counts as the step.
    precision =
        Wave.SampleRate > 0 ? static_cast<long long>(perPixel / Wave.SampleRate * 10000) : 0;
  }
  char text[100] = "";
  FormatRulerLabel(text, frame, unit, precision, Wave, this);
  return TString<char>(text);
}

TString<char> WaveView::GetLevelText() const {
  return FormatLevel(Wave.LevelMark, GetLevelDialUnit());
}

void WaveView::ShowPositionInStatusBar(long long position, bool rateLimited) {
  if (rateLimited) {
    unsigned long const now = StatusClock();
    // Unsigned subtraction gives the right interval even after the tick count has wrapped round to
    // 0.
    if (g_positionUpdated && now - g_lastPositionUpdate < kStatusPositionInterval)
      return;
    g_lastPositionUpdate = now;
    g_positionUpdated = true;
  }
  // -1 stands for the position the document itself reports.
  if (position == -1)
    position = Wave.GetShownPosition();
  TextGadget* const gadget = GetWaveStatusGadget(0);
  if (gadget == nullptr || position == LastShownPosition)
    return;
  // Stored only once there is a gadget to write to, so a position asked for earlier is still shown
  // later.
  LastShownPosition = position;
  TString<char> const text = "> " + GetPositionText(position);
  gadget->SetText(text.c_str());
  // Rate-limited calls paint the bar at once instead of leaving it to the next paint message.
  if (rateLimited && gadget->GetGadgetWindow() != nullptr)
    if (HWND const bar = gadget->GetGadgetWindow()->GetHandle())
      ::UpdateWindow(bar);
}

void WaveView::ShowSelectionLengthInStatusBar() {
  bool const selected = Wave.SelectionStart >= 0;
  std::int64_t const value = selected ? Wave.GetSelectionLength() : Wave.GetLength();
  // The flag is compared as well, because a selection of the whole document has the same length as
  // no selection.
  if (value == LastShownLength && selected == LastShownHadSelection)
    return;
  TextGadget* const gadget = GetWaveStatusGadget(1);
  if (gadget == nullptr)
    return;
  LastShownLength = value;
  LastShownHadSelection = selected;
  gadget->SetText(WaveLengthText(Wave, 0, *this).c_str());
}

void WaveView::ShowLevelInStatusBar() {
  int const unit = GetLevelDialUnit();
  // A change of unit needs a new text even if the level is the same.
  if (Wave.LevelMark == LastShownLevel && unit == LastShownLevelUnit)
    return;
  TextGadget* const gadget = GetWaveStatusGadget(2);
  if (gadget == nullptr)
    return;
  LastShownLevel = Wave.LevelMark;
  LastShownLevelUnit = unit;
  gadget->SetText(GetLevelText().c_str());
}

void WaveView::SetFadePreview(FadePreview const* preview) {
  // Only the pointer is kept, so the preview has to live until another one, or null, is set.
  Preview = preview;
  RedrawSelection();
}

void WaveView::RedrawSelection() {
  if (Wave.SelectionStart < 0)
    return;
  for (WavePane* pane : Panes) {
    int first = 0;
    int last = 0;
    if (pane != nullptr && pane->GetHandle() && pane->GetSelectionClientRange(first, last)) {
      TRect const client = pane->GetClientRect();
      // The right edge of a rectangle is exclusive: last + 1 would just cover the last column, and
      // one more is added.
      pane->InvalidateRect(TRect(first, 0, last + 2, client.bottom), true);
    }
  }
}

// --- Commands --------------------------------------------------------------------

void WaveView::OnToggleAxis(unsigned id) {
  std::int16_t const value = id == kCmToggleAxis1 ? 1 : 2;
  // The two commands share one field: choosing the current value turns the axis off, choosing the
  // other switches straight to it.
  Style->View.Axis = Style->View.Axis == value ? 0 : value;
  InvalidatePanes();
}

void WaveView::OnToggleAxis50(unsigned id) {
  std::int16_t const value = id == kCmToggleAxis50a ? 1 : 2;
  Style->View.Axis50 = Style->View.Axis50 == value ? 0 : value;
  InvalidatePanes();
}

void WaveView::OnToggleEndOfFile() {
  Style->View.EOF_ = Style->View.EOF_ != 0 ? 0 : 1;
  InvalidatePanes();
}

void WaveView::OnShadowBarPlace(unsigned id) {
  Style->View.ShadowBar = id == kCmShadowBarTop ? 0 : 1;
  // A new layout is needed here, not just a repaint, because the ruler and panes move when the
  // shadow bar changes sides.
  Relayout();
}

void WaveView::OnToggleTimeRuler() {
  ShowTimeRuler(Style->View.ShowTimeScale == 0);
}

void WaveView::OnToggleLevelScales() {
  ShowLevelScales(Style->View.ShowLevelScale == 0);
}

void WaveView::OnZoomToSelection() {
  // Zooms the main view even when the command reaches the overview, and lets the selection take
  // about 90 percent of the width.
  if (Wave.SelectionStart >= 0 && Double.GetMainView() != nullptr)
    Double.GetMainView()->ZoomToRange(Wave.SelectionStart, Wave.SelectionEnd, 90);
}

void WaveView::OnZoomAll() {
  if (Wave.GetLength() > 0)
    ZoomToRange(0, Wave.GetLength() - 1, 70);
}

LRESULT WaveView::EvCommand(UINT id, HWND control, UINT code) {
  switch (id) {
  case kIdTimeZoomSlider:
    // The position has already been taken from the notifications during the movement, so the
    // closing one is ignored. The slider is not set back, since it is the source of the value.
    if (code != kSliderEndCode && TimeSlider != nullptr)
      SetZoom(TimeSlider->GetPosition(), true, false, -1, -1, false, nullptr);
    return 0;
  case kIdLevelZoomSlider:
    if (code != kSliderEndCode && LevelSlider != nullptr)
      SetLevelZoom(LevelSlider->GetPosition(), false, -1);
    return 0;
  case kCmToggleAxis1:
  case kCmToggleAxis2:
    OnToggleAxis(id);
    return 0;
  case kCmToggleAxis50a:
  case kCmToggleAxis50b:
    OnToggleAxis50(id);
    return 0;
  case kCmToggleEndOfFile:
    OnToggleEndOfFile();
    return 0;
  case kCmShadowBarTop:
  case kCmShadowBarBottom:
    OnShadowBarPlace(id);
    return 0;
  case kCmToggleTimeRuler:
    OnToggleTimeRuler();
    return 0;
  case kCmToggleLevelScales:
    OnToggleLevelScales();
    return 0;
  case kCmZoomToSelection:
    OnZoomToSelection();
    return 0;
  case kCmZoomAll:
    OnZoomAll();
    return 0;
  default:
    return TLayoutWindow::EvCommand(id, control, code);
  }
}

// Sets the check marks from the same style fields the commands change, so at most one of each pair
// is checked. The shadow bar commands are offered in the overview only, the level scales in the
// main view only.
void WaveView::EvCommandEnable(TCommandEnabler& enabler) {
  WaveViewStyle const& style = Style->View;
  switch (enabler.GetId()) {
  case kCmToggleAxis1:
  case kCmToggleAxis2:
    enabler.Enable(true);
    enabler.SetCheck(style.Axis == (enabler.GetId() == kCmToggleAxis1 ? 1 : 2));
    return;
  case kCmToggleAxis50a:
  case kCmToggleAxis50b:
    enabler.Enable(true);
    enabler.SetCheck(style.Axis50 == (enabler.GetId() == kCmToggleAxis50a ? 1 : 2));
    return;
  case kCmToggleEndOfFile:
    enabler.Enable(true);
    enabler.SetCheck(style.EOF_ != 0);
    return;
  case kCmShadowBarTop:
  case kCmShadowBarBottom:
    enabler.Enable(Overview);
    enabler.SetCheck(style.ShadowBar == (enabler.GetId() == kCmShadowBarTop ? 0 : 1));
    return;
  case kCmToggleTimeRuler:
    enabler.Enable(true);
    enabler.SetCheck(style.ShowTimeScale != 0);
    return;
  case kCmToggleLevelScales:
    enabler.Enable(!Overview);
    enabler.SetCheck(!Overview && style.ShowLevelScale != 0);
    return;
  case kCmZoomToSelection:
    enabler.Enable(Wave.SelectionStart >= 0);
    return;
  default:
    TLayoutWindow::EvCommandEnable(enabler);
  }
}

// SetupWindow creates the slider, so there is none to return before it has run.
Slider* WaveView::GetTimeZoomSlider() const {
  return TimeSlider;
}

Slider* WaveView::GetLevelZoomSlider() const {
  return LevelSlider;
}
