// The wave window's cursor, selection, zoom and view commands: they act on
// the document and on the main view, except the centring commands, which
// act on the view whose pane sent them.
#include "framework/controls/Slider.h"
#include "framework/window/TCommandEnabler.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WaveDialogs.h"
#include "program/audio/views/WaveNavigationCommands.h"
#include "program/audio/views/WaveScrollBar.h"
#include "program/audio/views/WaveView.h"
#include "program/shell/CommandIds.h"
#include "program/shell/ProgramGlobals.h"

#include <algorithm>

namespace {

// Turns command ids into calls on the wave document, for cursor and selection, and on the wave
// views, for zoom, centring and scrolling; the enablers at the end grey the same commands by
// reading the same state. Selection ends are inclusive, and an end below the start means no
// selection, which is why handlers test that before using the edges. The menu, dialog and slider
// zoom commands for the main view save its zoom code in PreviousZoom before changing it, so one
// step back is possible. Zoom memories and the program-wide snapshot share one pair of helpers
// that copy a view's position and zoom out and back in.
enum : unsigned {
  kViewMenu = 118,
};

// Both ends are part of the selection, so equal ends select one frame. The empty pair -1, -2 used
// by the snapshot fails the test, since -2 is below -1.
bool HasSelection(TAudioObject const& object) {
  return object.SelectionEnd >= object.SelectionStart;
}

// A cursor move of a command: the active channels kept, shown at once and
// marked as the user's, so that the status bar shows the cursor.
void MoveCursor(TWave& wave, std::int64_t position) {
  wave.SetCursor(wave.GetActiveChannels(), position, false, true);
}

// Keeps the low 32 bits and reads them as signed; positions up to 2147483647 come through
// unchanged.
std::int64_t Low32(std::int64_t position) {
  return static_cast<std::int32_t>(position);
}

// Left commands turn into right ones and back while the key layout says so.
bool MeansLeft(unsigned id, unsigned leftId) {
  // The inequality works as an exclusive or: with HalcyraKeys off the left id means left, with it
  // on the left id means right and its partner left. An id other than leftId counts as the
  // partner, so call this only with the two ids of one pair.
  return (id == leftId) != HalcyraKeys;
}

} // namespace

TViewSnapshot& GlobalViewSnapshot() {
  // Built on the first call and shared by all wave windows, so a view stored in one can be
  // recalled in another.
  static TViewSnapshot snapshot;
  return snapshot;
}

bool RulerUnitSnaps(WaveView const& view) {
  int const unit = view.GetDisplayStyle().TimeRuler.Unit;
  return unit == kTimeUnitTime || unit == kTimeUnitTimecode || unit == kTimeUnitBarsFromOne;
}

TTimeGrid TimeGridOfView(WaveView const& view) {
  TTimeGrid grid;
  grid.Unit = view.GetDisplayStyle().TimeRuler.Unit;
  // Here 0 stands for a unit that snaps and -1 for one that doesn't, so the field must not be read
  // as a plain truth value.
  grid.Validity = RulerUnitSnaps(view) ? 0 : -1;
  grid.Offset = view.GetTimeRuler() != nullptr ? view.GetTimeRuler()->GetOffset() : 0;
  grid.FrameRate = TimeDisplay().FrameRate;
  grid.Tempo = TimeDisplay().Tempo;
  return grid;
}

// Still null when neither view exists, so callers have to test the result.
WaveView* DoubleView::CommandView() const {
  return CommandingView != nullptr ? CommandingView : MainView;
}

// --- Cursor --------------------------------------------------------------------------

void DoubleView::CmMoveCursor(WPARAM id) {
  if (MainView == nullptr)
    return;
  WaveView& main = *MainView;
  switch (id) {
  // The pixel moves name their direction outright; only the arrow and page pairs below go through
  // MeansLeft and follow the key layout.
  case kCmPixelLeft:
    Document.MoveCursorLeft(main, 1);
    return;
  case kCmPixelRight:
    Document.MoveCursorRight(main, 1);
    return;
  case kCmArrowLeft:
  case kCmArrowRight:
    if (MeansLeft(unsigned(id), kCmArrowLeft))
      Document.MoveCursorLeft(main, GetArrowStep());
    else
      Document.MoveCursorRight(main, GetArrowStep());
    return;
  case kCmPageLeft:
  case kCmPageRight:
    if (MeansLeft(unsigned(id), kCmPageLeft))
      Document.PageCursorLeft(main);
    else
      Document.PageCursorRight(main);
    return;
  case kCmToStart:
    Document.MoveCursorToStart(main);
    return;
  case kCmToEnd:
    Document.MoveCursorToEnd(main);
    return;
  default:
    return;
  }
}

void DoubleView::CmCursorToSelection(WPARAM id) {
  if (!HasSelection(Document) || MainView == nullptr)
    return;
  // The selection end is its last frame, so the cursor goes one past it: for 100 to 199 it lands
  // on 100 or on 200.
  MoveCursor(Document, id == kCmToSelectionStart ? Low32(Document.SelectionStart)
                                                 : Low32(Document.SelectionEnd) + 1);
  MainView->MakeCursorVisible();
}

void DoubleView::CmMoveCursorDialog() {
  if (MainView == nullptr)
    return;
  std::int64_t const position = RunMoveCaretDialog(*MainView);
  // Position 0 is a valid answer, so only a negative one leaves the cursor where it is.
  if (position < 0)
    return;
  MoveCursor(Document, position);
  MainView->MakeCursorVisible();
}

void DoubleView::CmSnapCursor() {
  if (MainView == nullptr)
    return;
  std::int64_t position = Low32(Document.Cursor);
  // The grid comes first and the zero crossing is searched from the grid position, so the final
  // place is the crossing, not the exact grid line.
  if (WaveToggles().SnapTime)
    position = Document.SnapToTimeGrid(position, TimeGridOfView(*MainView), false);
  // The cursor may stand one past the last frame, where there is no sample to search from. With an
  // empty document the limit is -1, so the search is skipped there too.
  if (position <= Document.GetLength() - 1)
    position = Document.FindZeroCrossing(WaveToggles().LeftSlope, Document.GetActiveChannels(),
                                         position, 0);
  MoveCursor(Document, position);
  MainView->ScrollToShowFrame(position, -1);
}

void DoubleView::CmCenter(WPARAM id) {
  WaveView* const view = CommandView();
  if (view == nullptr)
    return;
  switch (id) {
  case kCmCenterStart:
    view->CenterOnPosition(0, false);
    return;
  case kCmCenterEnd:
    // The last frame is the length less one; the lower bound of 0 keeps an empty document from
    // asking for frame -1.
    view->CenterOnPosition(std::max<std::int64_t>(0, Document.GetLength() - 1), false);
    return;
  case kCmCenterSelectionStart:
  case kCmCenterSelectionEnd:
    if (HasSelection(Document))
      view->CenterOnPosition(
          id == kCmCenterSelectionStart ? Document.SelectionStart : Document.SelectionEnd, false);
    return;
  default:
    view->CenterOnPosition(Document.GetCurrentPosition(), false);
    return;
  }
}

// Imitates a click beside the scroll bar's thumb: a page message, then the end-of-scroll message
// that Windows sends when the button is released. Both are posted, so the view scrolls after this
// method has returned, in that order.
void DoubleView::CmPageScroll(WPARAM id) {
  WaveScrollBar* const bar = MainView != nullptr ? MainView->GetHScroll() : nullptr;
  if (bar == nullptr || !MainView->GetHandle())
    return;
  // The framework's bar reads its own handle from lParam.
  LPARAM const handle = reinterpret_cast<LPARAM>(bar->GetHandle());
  ::PostMessageA(MainView->GetHandle(), WM_HSCROLL,
                 id == kCmScrollPageLeft ? SB_PAGELEFT : SB_PAGERIGHT, handle);
  ::PostMessageA(MainView->GetHandle(), WM_HSCROLL, SB_ENDSCROLL, handle);
}

// --- Selection -----------------------------------------------------------------------

void DoubleView::CmCycleChannels() {
  Document.CycleActiveChannels();
}

void DoubleView::CmSelectAll() {
  Document.SelectAll(Document.GetActiveChannels(), true);
}

void DoubleView::CmSelectToStart() {
  if (MainView != nullptr)
    Document.SelectToStart(*MainView);
}

void DoubleView::CmSelectToEnd() {
  if (MainView != nullptr)
    Document.SelectToEnd(*MainView);
}

void DoubleView::CmLevelMarkToPeak() {
  Document.SetLevelMarkToSelectionPeak();
}

void DoubleView::CmExtendSelection(WPARAM id) {
  if (MainView == nullptr)
    return;
  WaveView& main = *MainView;
  switch (id) {
  case kCmExtendPixelLeft:
  case kCmExtendPixelRight: {
    if (id == kCmExtendPixelLeft)
      Document.ExtendSelectionLeft(main, 1);
    else
      Document.ExtendSelectionRight(main, 1);
    // Zoomed out or at 1:1 the edge already stands on a whole pixel's
    // frames: the zoom option keeps it there.
    if ((WaveToggles().SnapHZoom && main.TimeZoom.Code < 2) || !HasSelection(Document))
      return;
    // Read after the extension: the edge that the cursor now stands on is the one that moved. Only
    // that edge is snapped, first to the time grid and then to a zero crossing, and the other
    // stays where the user left it.
    bool const start = Document.Cursor == Document.SelectionStart;
    Document.SnapSelectionToGrid(start, !start, TimeGridOfView(main));
    Document.SnapSelectionToZeroCrossings(start, !start);
    return;
  }
  case kCmExtendArrowLeft:
  case kCmExtendArrowRight:
    if (MeansLeft(unsigned(id), kCmExtendArrowLeft))
      Document.ExtendSelectionLeft(main, GetArrowStep());
    else
      Document.ExtendSelectionRight(main, GetArrowStep());
    return;
  default:
    // The page ids land here. The step is one pane width, passed in the same argument that takes 1
    // for a single pixel.
    if (MeansLeft(unsigned(id), kCmExtendPageLeft))
      Document.ExtendSelectionLeft(main, main.GetPaneWidth());
    else
      Document.ExtendSelectionRight(main, main.GetPaneWidth());
    return;
  }
}

void DoubleView::CmToggleSelection() {
  if (MainView == nullptr)
    return;
  if (HasSelection(Document)) {
    Document.ClearSelection(true);
    MainView->MakeCursorVisible();
    return;
  }
  std::int64_t const start = Document.PreviousSelectionStart;
  // A negative start means there is no earlier selection to bring back; CeToggleSelection greys
  // the command by the same test.
  if (start < 0)
    return;
  Document.SetSelection(start, Document.PreviousSelectionEnd, Document.GetActiveChannels(), true);
  MainView->MakePositionVisible(start);
}

void DoubleView::CmExtendToEdge(WPARAM id) {
  if (!HasSelection(Document))
    return;
  if (id == kCmExtendToStart)
    Document.SetSelection(0, Document.SelectionEnd, Document.GetActiveChannels(), true);
  else
    Document.SetSelection(Document.SelectionStart, Document.GetLength(),
                          Document.GetActiveChannels(), true);
}

void DoubleView::CmEdgeToCursor() {
  if (Document.SelectionStart < 0)
    return;
  std::int64_t start = Document.SelectionStart;
  std::int64_t end = Document.SelectionEnd;
  // The cursor replaces the nearer edge. For 100 to 199 the middle is 149: a cursor at 180 gives
  // 100 to 179, the end being inclusive, and one at 120 gives 120 to 199. A cursor exactly on the
  // middle moves the start. Since the split is at the middle, a valid selection can't come out
  // with its end below its start.
  std::int64_t const middle = (start + end) / 2;
  if (Document.Cursor > middle)
    end = Document.Cursor - 1;
  else
    start = Document.Cursor;
  Document.SetSelection(start, end, Document.GetActiveChannels(), true);
}

void DoubleView::CmSelectChannels(WPARAM id) {
  // Layout 3 has both channel bits set, 1 for left and 2 for right; with fewer channels there is
  // nothing to choose between.
  if (Document.Channels.Layout != 3 || !HasSelection(Document))
    return;
  std::uint32_t const mask = id == kCmSelectBoth ? 3u : id == kCmSelectLeft ? 1u : 2u;
  Document.SetSelection(Document.SelectionStart, Document.SelectionEnd, mask, false);
  // The qualified call runs TDocument's own NotifyViews, even where the document's class overrides
  // it. It passes the selected range, whose edges haven't moved; only the channel mask has.
  Document.TDocument::NotifyViews(kWvRedrawBoth, static_cast<long>(Document.SelectionStart),
                                  static_cast<long>(Document.SelectionEnd), nullptr);
}

// --- Zoom ----------------------------------------------------------------------------

void DoubleView::CmPreviousZoom() {
  if (MainView == nullptr || MainView->PreviousZoom == WaveView::kNoPreviousZoom)
    return;
  // Copied out before the field is overwritten, so the two zooms change places. With -8 current
  // and 1 remembered, the command goes to 1, and a second call goes back to -8.
  std::int32_t const zoom = MainView->PreviousZoom;
  MainView->PreviousZoom = MainView->TimeZoom.Code;
  MainView->SetZoom(zoom, false, true, -1, -1, true, nullptr);
}

void DoubleView::CmZoomOneToOne() {
  if (MainView == nullptr)
    return;
  // Must come before SetZoom, which changes the code being saved. Code 1 is one frame per pixel;
  // negative codes count frames per pixel.
  MainView->PreviousZoom = MainView->TimeZoom.Code;
  MainView->SetZoom(1, false, true, -1, -1, false, nullptr);
}

void DoubleView::CmZoomFinest() {
  if (MainView == nullptr)
    return;
  MainView->PreviousZoom = MainView->TimeZoom.Code;
  // The value here is a step index rather than a zoom code, and the second argument is true to go
  // with it; the other calls pass a code and false.
  MainView->SetZoom(MainView->TimeZoom.LastIndex, true, true, -1, -1, false, nullptr);
}

void DoubleView::CmZoomWhole() {
  if (MainView == nullptr)
    return;
  MainView->PreviousZoom = MainView->TimeZoom.Code;
  std::int64_t const width = MainView->GetPaneWidth();
  // One more than the whole number of pane widths in the document, so the last frame always fits.
  // With 800 pixels and 100000 frames this is 100800 / 800 = 126, and 126 frames on each of 800
  // pixels cover 100800. The negated value is the zoom code, and the view starts at frame 0.
  std::int64_t framesPerPixel = (width + Document.GetLength()) / width;
  if (framesPerPixel == 0)
    framesPerPixel = 2;
  MainView->SetZoom(-static_cast<std::int32_t>(framesPerPixel), false, true, 0, -1, false, nullptr);
}

void DoubleView::CmZoomOverviewWhole() {
  // The range is inclusive, so the length test keeps an empty document from asking for 0 to -1.
  if (OverviewView != nullptr && Document.GetLength() > 0)
    OverviewView->ZoomToRange(0, Document.GetLength() - 1, 100);
}

void DoubleView::CmZoomSlider(WPARAM id) {
  // Pairs of ids, each toward the slider's start then its end: the main
  // view's time and level sliders, then the overview's.
  bool const overview = id >= kCmOverviewTimeSliderStart;
  // These tests rely on the numeric order of the ids: the overview's must lie above the main
  // view's, and its level pair above its time pair. A new id numbered above them would be taken
  // for the overview's level slider.
  bool const level =
      (id >= kCmLevelSliderStart && id <= kCmLevelSliderEnd) || id >= kCmOverviewLevelSliderStart;
  WaveView* const view = overview ? OverviewView : MainView;
  Slider* const slider = view == nullptr ? nullptr
                         : level         ? view->GetLevelZoomSlider()
                                         : view->GetTimeZoomSlider();
  if (slider == nullptr)
    return;
  unsigned const first = overview
                             ? (level ? kCmOverviewLevelSliderStart : kCmOverviewTimeSliderStart)
                             : (level ? kCmLevelSliderStart : kCmTimeSliderStart);
  // Sends 0 toward the slider's start and 1 toward its end, after the key layout has had its say.
  slider->SendCommand(MeansLeft(unsigned(id), first) ? 0u : 1u);
}

void DoubleView::CmFitLevel(WPARAM id) {
  WaveView* const view = id == kCmFitOverviewLevel ? OverviewView : MainView;
  if (view != nullptr)
    view->FitLevelToPeak();
}

void DoubleView::CmZoomDialog() {
  if (MainView == nullptr)
    return;
  ZoomStepper const& zoom = MainView->TimeZoom;
  // The dialog wants both limits as positive factors. A coarsest code of -1024 becomes 1024 frames
  // per pixel, and a limit that isn't on its side of 1:1 becomes 1. Widening before the negation
  // keeps even the lowest 32-bit code from overflowing.
  std::int32_t const coarsest = zoom.UsableStep(0);
  std::int32_t const finest = zoom.UsableStep(zoom.LastIndex);
  TZoomDialog dialog(this, ZoomCodeToFactor(zoom.Code), coarsest < 0 ? -std::int64_t(coarsest) : 1,
                     finest >= 2 ? finest : 1);
  if (dialog.Execute() != IDOK)
    return;
  // Saved only after OK, so a cancelled dialog leaves the remembered zoom alone.
  MainView->PreviousZoom = MainView->TimeZoom.Code;
  MainView->SetZoom(ZoomResultToCode(dialog.GetResult()), false, true, -1, -1, false, nullptr);
}

void DoubleView::CmViewMenu() {
  TModule* const module = GetLocalizedRsc();
  HMENU const menu =
      module != nullptr ? ::LoadMenuA(module->GetHandle(), MAKEINTRESOURCEA(kViewMenu)) : nullptr;
  if (menu == nullptr)
    return;
  // The popup belongs to the loaded menu and goes with it, so destroying the menu is enough. The
  // menu is loaded anew each time, and its two conditional items are set by hand before it is
  // shown.
  HMENU const popup = ::GetSubMenu(menu, 0);
  bool const previous = MainView != nullptr && MainView->PreviousZoom != WaveView::kNoPreviousZoom;
  ::EnableMenuItem(popup, kCmPreviousZoom, MF_BYCOMMAND | (previous ? MF_ENABLED : MF_GRAYED));
  ::EnableMenuItem(popup, kCmZoomToSelection,
                   MF_BYCOMMAND | (HasSelection(Document) ? MF_ENABLED : MF_GRAYED));
  POINT at{};
  ::GetCursorPos(&at);
  // TPM_RETURNCMD makes the call return the chosen id instead of sending it, with 0 for a
  // dismissed menu. The id is then posted as an ordinary command, so it is handled only after the
  // menu is gone.
  UINT const chosen = static_cast<UINT>(::TrackPopupMenu(
      popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, at.x, at.y, 0, GetHandle(), nullptr));
  ::DestroyMenu(menu);
  if (chosen != 0)
    ::PostMessageA(GetHandle(), WM_COMMAND, chosen, 0);
}

void DoubleView::CmZoomToSelection() {
  if (HasSelection(Document) && MainView != nullptr && MainView->GetHandle())
    ::SendMessageA(MainView->GetHandle(), WM_COMMAND, kCmZoomToSelection, 0);
}

// --- Zoom memories and the global snapshot ---------------------------------------------

namespace {

void TakeViewValues(WaveView& view, TWaveBookmark& record) {
  // The slot order is shared with ApplyViewValues: left frame, time zoom code, level scroll
  // position, level zoom index. Change both together, or stored records will be read back wrongly.
  record.Values[0] = static_cast<std::int32_t>(view.GetLeftSample());
  record.Values[1] = view.TimeZoom.Code;
  record.Values[2] = view.GetVScroll() != nullptr ? view.GetLevelScrollPosition() : 0;
  record.Values[3] = view.LevelZoom.Index;
}

// False for an empty record; a left frame the document no longer reaches
// becomes 0 in the record itself.
bool ApplyViewValues(WaveView& view, TWave& wave, TWaveBookmark& record) {
  if (!record.IsUsed())
    return false;
  // The change outlasts this call: a snapshot with left frame 50000, recalled in a wave of 20000
  // frames, starts at 0 from then on, even in a longer wave.
  if (record.Values[0] >= wave.GetLength())
    record.Values[0] = 0;
  view.SetZoom(record.Values[1], false, true, record.Values[0], -1, false, nullptr);
  view.SetLevelZoom(record.Values[3], true, record.Values[2]);
  return true;
}

} // namespace

void DoubleView::StoreZoomMemory(int slot) {
  // The slot must be a valid index: the cast would turn a negative one into a huge one.
  if (MainView != nullptr)
    TakeViewValues(*MainView, Document.GetBookmarks()[std::size_t(slot)]);
}

void DoubleView::RecallZoomMemory(int slot) {
  if (MainView == nullptr || !Document.HasBookmarks())
    return;
  ApplyViewValues(*MainView, Document, Document.GetBookmarks()[std::size_t(slot)]);
}

void DoubleView::CmStoreSnapshot() {
  if (MainView == nullptr)
    return;
  TViewSnapshot& snapshot = GlobalViewSnapshot();
  TakeViewValues(*MainView, snapshot.View);
  snapshot.Position = static_cast<std::int32_t>(Document.GetCurrentPosition());
  bool const selected = HasSelection(Document);
  // Without a selection the pair -1, -2 is stored: the end lies below the start, as HasSelection
  // expects, and the negative start is what the recall tests.
  snapshot.SelectionStart = selected ? static_cast<std::int32_t>(Document.SelectionStart) : -1;
  snapshot.SelectionEnd = selected ? static_cast<std::int32_t>(Document.SelectionEnd) : -2;
}

void DoubleView::CmRecallSnapshot() {
  if (MainView == nullptr)
    return;
  TViewSnapshot& snapshot = GlobalViewSnapshot();
  // An empty snapshot stops here, before the selection or the cursor is touched.
  if (!ApplyViewValues(*MainView, Document, snapshot.View))
    return;
  if (snapshot.SelectionStart >= 0)
    Document.SetSelection(snapshot.SelectionStart, snapshot.SelectionEnd,
                          Document.GetActiveChannels(), true);
  else
    Document.ClearSelection(true);
  // Comes last, so the stored position stands whatever the selection calls did to the cursor.
  MoveCursor(Document, snapshot.Position);
}

// --- Window ----------------------------------------------------------------------------

void DoubleView::CmToggleOverview() {
  if (MainView != nullptr && MainView->GetSplitter() != nullptr)
    MainView->GetSplitter()->ToggleSplit();
}

void DoubleView::CmStretchWindow() {
  TWindow* const child = GetParentO();
  // A maximized window already fills the area and is left alone.
  if (child == nullptr || !child->GetHandle() || ::IsZoomed(child->GetHandle()))
    return;
  // SetWindowPos takes a child's place in its parent's client coordinates, while GetWindowRect
  // gives screen ones, so both corners are mapped first. Only the left edge and the width change:
  // a window at top 40 and 300 high, in an area 1200 wide, ends at 0, 40 with size 1200 by 300.
  HWND const desktop = ::GetParent(child->GetHandle());
  RECT area{};
  RECT place{};
  ::GetClientRect(desktop, &area);
  ::GetWindowRect(child->GetHandle(), &place);
  ::MapWindowPoints(nullptr, desktop, reinterpret_cast<POINT*>(&place), 2);
  ::SetWindowPos(child->GetHandle(), nullptr, area.left, place.top, area.right - area.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- Enablers --------------------------------------------------------------------------

void DoubleView::CeAlways(TCommandEnabler& enabler) {
  enabler.Enable(true);
}

void DoubleView::CeSelection(TCommandEnabler& enabler) {
  enabler.Enable(HasSelection(Document));
}

void DoubleView::CeNotEmpty(TCommandEnabler& enabler) {
  enabler.Enable(Document.GetLength() > 0);
}

void DoubleView::CeSelectToStart(TCommandEnabler& enabler) {
  enabler.Enable(Document.GetLength() > 0 && Document.Cursor != 0);
}

void DoubleView::CeSelectToEnd(TCommandEnabler& enabler) {
  // The cursor may stand at the length itself, one past the last frame, where nothing is left to
  // select.
  enabler.Enable(Document.GetLength() > 0 && Document.Cursor < Document.GetLength());
}

void DoubleView::CeToggleSelection(TCommandEnabler& enabler) {
  enabler.Enable(HasSelection(Document) || Document.PreviousSelectionStart >= 0);
}

void DoubleView::CeSnapCursor(TCommandEnabler& enabler) {
  enabler.Enable(MainView != nullptr && RulerUnitSnaps(*MainView));
}

void DoubleView::CePreviousZoom(TCommandEnabler& enabler) {
  enabler.Enable(MainView != nullptr && MainView->PreviousZoom != WaveView::kNoPreviousZoom);
}

void DoubleView::CeExtendToEdge(TCommandEnabler& enabler) {
  bool enable = Document.GetLength() > 0 && HasSelection(Document);
  // One enabler serves both commands and the id picks the edge; a selection that already begins at
  // frame 0 greys the start command.
  if (enabler.GetId() == kCmExtendToStart)
    enable = enable && Document.SelectionStart != 0;
  else
    enable = enable && Document.SelectionEnd < Document.GetLength();
  enabler.Enable(enable);
}

void DoubleView::CeSelectChannels(TCommandEnabler& enabler) {
  // The same id-to-mask mapping as in CmSelectChannels, and the two must agree. A choice that is
  // already active is greyed.
  std::uint32_t const wanted = enabler.GetId() == kCmSelectBoth   ? 3u
                               : enabler.GetId() == kCmSelectLeft ? 1u
                                                                  : 2u;
  enabler.Enable(Document.Channels.Layout == 3 && HasSelection(Document) &&
                 Document.GetActiveChannels() != wanted);
}
