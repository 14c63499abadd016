/*
 * Moves the panes of a wave view and keeps the bar from being painted when its picture has not
 * changed. SetScrollInfo and TPaintOnce share one test: the parts the system reports are taken
 * before and after a change, and a paint is asked for when they differ. PaintHeld and PaintSkipped
 * link the two, since a change made during a hold is only noted, then settled when the outermost
 * hold ends. AttachPanes reads the panes from the view, so it has to run after they exist.
 */
#include "program/audio/views/WaveScrollBar.h"

#include "program/audio/document/TWave.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveView.h"

#include <algorithm>
#include <cstring>

DEFINE_RESPONSE_TABLE1(WaveScrollBar, ScrollBar)
EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown, v_U_POINT), END_RESPONSE_TABLE;

// TWindow is a virtual base, so this constructor has to initialise it itself.
WaveScrollBar::WaveScrollBar(WaveView& view, bool horizontal, BottomMode mode)
    : TWindow(&view, nullptr), ScrollBar(&view, nullptr, horizontal, mode), View(view) {
  Attr.Style = (Attr.Style | WS_CLIPSIBLINGS) & ~WS_TABSTOP;
  LineStep = 1;
}

void WaveScrollBar::AttachPanes() {
  for (int channel = 0; channel < 2; ++channel)
    if (WavePane* const pane = View.GetPane(channel))
      AddScrollWindow(pane);
}

namespace {

bool SameParts(SCROLLBARINFO const& a, SCROLLBARINFO const& b) {
  return std::memcmp(&a.rcScrollBar, &b.rcScrollBar, sizeof a.rcScrollBar) == 0 &&
         a.dxyLineButton == b.dxyLineButton && a.xyThumbTop == b.xyThumbTop &&
         a.xyThumbBottom == b.xyThumbBottom &&
         std::memcmp(a.rgstate, b.rgstate, sizeof a.rgstate) == 0;
}

} // namespace

SCROLLBARINFO WaveScrollBar::GetShownParts() const {
  SCROLLBARINFO info{};
  info.cbSize = sizeof info;
  if (GetHandle() == nullptr || !::GetScrollBarInfo(GetHandle(), OBJID_CLIENT, &info)) {
    // Unknown parts never compare equal: the bar paints as asked.
    info.xyThumbTop = -1;
    info.xyThumbBottom = -2;
  }
  return info;
}

WaveScrollBar::TPaintOnce::TPaintOnce(WaveScrollBar* bar) : Bar(bar) {
  if (Bar == nullptr)
    return;
  // Holds nest: only the outermost one records the state that the last release compares with.
  if (Bar->PaintHeld++ == 0 && Bar->GetHandle()) {
    Before = Bar->GetShownParts();
    WasInvalid = ::GetUpdateRect(Bar->GetHandle(), nullptr, FALSE) != FALSE;
  }
}

WaveScrollBar::TPaintOnce::~TPaintOnce() {
  if (Bar == nullptr || --Bar->PaintHeld > 0 || !Bar->GetHandle())
    return;
  bool const skipped = Bar->PaintSkipped;
  Bar->PaintSkipped = false;
  // A new range invalidates the bar by itself; the picture decides.
  bool const invalid = ::GetUpdateRect(Bar->GetHandle(), nullptr, FALSE) != FALSE;
  if (!skipped && !invalid)
    return;
  // A bar that was already invalid still needs its paint, so the invalid area is dropped only if
  // there was none before the hold and the parts are unchanged.
  if (!WasInvalid && SameParts(Before, Bar->GetShownParts())) {
    ::ValidateRect(Bar->GetHandle(), nullptr);
    return;
  }
  ++Bar->PaintsAsked;
  Bar->Invalidate(true);
}

void WaveScrollBar::SetScrollInfo(SCROLLINFO* info, bool redraw) {
  if (redraw && PaintHeld > 0) {
    redraw = false;
    PaintSkipped = true;
  }
  if (!redraw || !GetHandle()) {
    ScrollBar::SetScrollInfo(info, redraw);
    return;
  }
  SCROLLBARINFO const before = GetShownParts();
  // The values are set without drawing, so that the parts can be compared before any paint is
  // spent.
  ScrollBar::SetScrollInfo(info, false);
  if (SameParts(before, GetShownParts()))
    return;
  ++PaintsAsked;
  ::RedrawWindow(GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void WaveScrollBar::NotifyScrolling(bool scrolling) {
  for (int channel = 0; channel < 2; ++channel) {
    WavePane* const pane = View.GetPane(channel);
    if (pane == nullptr)
      continue;
    pane->Scrolling = scrolling;
    if (!scrolling)
      pane->OnScrollStateChanged();
  }
}

void WaveScrollBar::NotifyNewPos() {
  if (!Horizontal)
    return;
  // The panes scrolled (and painted) themselves; the ruler shows the same
  // columns and is painted with them.
  if (TimeScale* const ruler = View.GetTimeRuler(); ruler != nullptr && ruler->GetHandle()) {
    ruler->Invalidate(false);
    ruler->UpdateWindow();
  }
  View.GetDoubleView().RefreshOverviewShadow();
}

bool WaveScrollBar::ScrollWindow(TWindow* window, long from, long to) {
  auto* const pane = dynamic_cast<WavePane*>(window);
  if (pane != nullptr && !View.GetWave().IsNotInUse())
    return false;
  if (Horizontal)
    return ScrollBar::ScrollWindow(window, from, to);
  int const height = window->GetClientRect().Height();
  // Both positions are turned into pixels before subtracting, so rounding does not add up over
  // many small scrolls. With a height of 150, going from 1 to 2 percent gives 1 and 3, a shift of
  // 2 pixels up.
  int const a = static_cast<int>(from * height / 100);
  int const b = static_cast<int>(to * height / 100);
  if (std::abs(a - b) >= height)
    return false;
  ::ScrollWindow(window->GetHandle(), 0, a - b, nullptr, nullptr);
  return true;
}

void WaveScrollBar::UpdateSizes() {
  if (!Horizontal) {
    PageStep = 100;
    return;
  }
  WavePane* const pane = View.GetFirstPane();
  int const w = pane != nullptr && pane->GetHandle() ? pane->GetClientRect().Width() : 0;
  LineStep = std::max(1, w / 20);
  if (View.TimeZoom.Code >= 2) {
    int const pixels = View.TimeZoom.Magnitude;
    // Whole samples only: a width of 805 at 8 pixels per sample pages by 800.
    PageStep = std::max(1, w - w % pixels);
  } else {
    PageStep = w >= 2 ? w - 1 : 1;
  }
}

long LevelScrollPositionFor(int height, int zoom, int margin, int level) {
  if (height <= 0)
    return 0;
  // Works in 64 bits, since level times the zoomed height can pass 32 bits. With height 200, zoom
  // 4 and no margin, e is 800: level 0 gives (400 - 100) * 100 / 200 = 150, the middle of a 400
  // range with a page of 100, and level 16384 gives 50.
  long long const e = static_cast<long long>(height) * zoom - 2 * margin;
  long long const f = level * e / 65536;
  return static_cast<long>((e / 2 + margin - f - height / 2) * 100 / height);
}

void SetLevelScrollPosition(WaveScrollBar& bar, WavePane& pane, int level) {
  bar.SetPosition32(LevelScrollPositionFor(
      pane.GetClientRect().Height(), pane.GetView().LevelZoom.Magnitude, pane.GetMargin(), level));
}
