/*
 * Paints the band of time ticks and labels above a wave view, runs its context menu and lets a
 * press and drag in it scrub the document. A command that alters the look writes this ruler's own
 * style first, then sends a TimeScaleChange through PropagateTimeScaleChange, and
 * ApplyTimeScaleChange copies the look from the source ruler in each window reached. The offset
 * commands skip that path and touch at most the other view of the same window. Press, move and
 * release share one ScrubState and one ScrubTimer: the press saves and zeroes the scroll mode, and
 * the release must run to put it back. Paint and Render work in the ruler's client coordinates,
 * while samples are converted by the first pane, so both directions correct for the gap between
 * the two windows.
 */
#include "program/audio/views/TimeScale.h"

#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TIcon.h"
#include "framework/graphics/TOutputBitmap.h"
#include "framework/window/RunPostedMessages.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackRequest.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/RulerGrids.h"
#include "program/audio/views/RulerLooks.h"
#include "program/audio/views/RulerScrub.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveScrollBar.h"
#include "program/audio/views/WaveView.h"
#include "program/shell/ProgramGlobals.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The hide asked for by the last menu, applied once the menu is done.
TimeScaleChange g_pendingHide;

// The source is filled in here from the view the posted call delivers; g_pendingHide itself
// carries just the kind and the keys.
void RunPendingHide(WaveView& view) {
  TimeScaleChange change = g_pendingHide;
  change.Source = &view;
  PropagateTimeScaleChange(change);
}

void ApplyChange(DoubleView& target, void const* change) {
  ApplyTimeScaleChange(target, *static_cast<TimeScaleChange const*>(change));
}

// Named callbacks: i686's window enumeration calls back with stdcall.
BOOL CALLBACK CollectWaveChild(HWND window, LPARAM data) {
  // A longer class name is cut to 15 characters, which still cannot compare equal to "Wave".
  char name[16] = {};
  ::GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, "Wave") == 0)
    if (DoubleView* const view = FindDoubleView(window))
      reinterpret_cast<std::vector<DoubleView*>*>(data)->push_back(view);
  return TRUE;
}

// EnumChildWindows also descends into children of children, so one call for each top window finds
// wave windows at any depth.
BOOL CALLBACK CollectFromTopWindow(HWND window, LPARAM data) {
  ::EnumChildWindows(window, &CollectWaveChild, data);
  return TRUE;
}

// The mouse mode of the keys held is the play mode: Alt without Shift and
// Ctrl on a document that is not empty.
bool IsPlayMode(WaveView const& view, bool alt, unsigned keys) {
  return alt && (keys & (MK_SHIFT | MK_CONTROL)) == 0 && view.GetWave().GetLength() > 0;
}

bool AltHeld() {
  // GetKeyState sets the high bit of its 16-bit result while the key is down, which makes the
  // value negative.
  return ::GetKeyState(VK_MENU) < 0;
}

// The snap kinds of a press in the ruler: the time grid, the zoom, cursor
// and selection edges and the level mark.
enum : int { kRulerSnapKinds = 0x3D };

} // namespace

// Any unit without a case of its own maps to the time command, so ShowContextMenu has an item to
// check even for a value it does not know.
int RulerUnitToCommand(int unit) {
  switch (unit) {
  case kTimeUnitSamples:
    return kCmRulerSamples;
  case kTimeUnitTimecode:
    return kCmRulerTimecode;
  case kTimeUnitBarsFromOne:
    return kCmRulerBars;
  case kTimeUnitBytes:
    return kCmRulerBytes;
  default:
    return kCmRulerTime;
  }
}

// Inverse of RulerUnitToCommand for the five unit commands; any other id gives the time unit.
int CommandToRulerUnit(int command) {
  switch (command) {
  case kCmRulerSamples:
    return kTimeUnitSamples;
  case kCmRulerTimecode:
    return kTimeUnitTimecode;
  case kCmRulerBars:
    return kTimeUnitBarsFromOne;
  case kCmRulerBytes:
    return kTimeUnitBytes;
  default:
    return kTimeUnitTime;
  }
}

void ForEachWaveWindow(void (*function)(DoubleView& view, void* data), void* data) {
  // The wave windows of the UI thread wherever their frame is; collected
  // first, as a change may lay windows out anew.
  std::vector<DoubleView*> views;
  ::EnumThreadWindows(::GetCurrentThreadId(), &CollectFromTopWindow,
                      reinterpret_cast<LPARAM>(&views));
  // The list holds plain pointers that are not checked again, so the function must not destroy a
  // wave window that is still to come.
  for (DoubleView* view : views)
    function(*view, data);
}

unsigned HeldRulerKeys() {
  unsigned keys = 0;
  if (::GetKeyState(VK_CONTROL) < 0)
    keys |= MK_CONTROL;
  if (::GetKeyState(VK_SHIFT) < 0)
    keys |= MK_SHIFT;
  return keys;
}

void PropagateTimeScaleChange(TimeScaleChange const& change) {
  if (change.Source != nullptr)
    PropagateRulerChange(*change.Source, change.Keys, &ApplyChange, &change);
}

void ApplyTimeScaleChange(DoubleView& target, TimeScaleChange const& change) {
  // The change stays within its kind of view: one made in an overview goes to overviews, one made
  // in a main view to main views. A window without that view is skipped.
  WaveView* const view = change.Source->IsOverview() ? target.GetOverview() : target.GetMainView();
  if (view == nullptr)
    return;
  // Hide and show come before the ruler lookup because they must also work on a view that has no
  // ruler at the moment.
  if (change.Kind == kRulerChangeHide || change.Kind == kRulerChangeShow) {
    view->ShowTimeRuler(change.Kind == kRulerChangeShow);
    view->Relayout();
    return;
  }
  TimeScale* const ruler = view->GetTimeRuler();
  TimeScale* const source = change.Source->GetTimeRuler();
  if (ruler == nullptr || source == nullptr)
    return;
  // A true result means the look affects the size: the band height comes from the font, so the
  // font is measured before the view is laid out again. Otherwise the repaint below is enough.
  if (TakeRulerLook(ruler->GetStyle(), source->GetStyle(), change.Kind)) {
    ruler->MeasureFont();
    view->Relayout();
  }
  ruler->Invalidate(false);
}

DEFINE_RESPONSE_TABLE1(TimeScale, TWindow)
EV_MESSAGE(WM_RBUTTONDOWN, ShowContextMenu, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk, v_U_POINT),
    EV_MESSAGE(WM_SETCURSOR, EvSetCursor, B_U_U_U),
    EV_MESSAGE(WM_CAPTURECHANGED, EvCaptureChanged, v_POINTER),
    EV_COMMAND_AND_ID(kCmRulerTime, CmUnit), EV_COMMAND_AND_ID(kCmRulerTimecode, CmUnit),
    EV_COMMAND_AND_ID(kCmRulerBytes, CmUnit), EV_COMMAND_AND_ID(kCmRulerSamples, CmUnit),
    EV_COMMAND_AND_ID(kCmRulerBars, CmUnit), EV_COMMAND(kCmRulerOffsetHere, CmOffsetHere),
    EV_COMMAND_ENABLE(kCmRulerOffsetHere, CeOffsetHere),
    EV_COMMAND(kCmRulerClearOffset, CmClearOffset),
    EV_COMMAND_ENABLE(kCmRulerClearOffset, CeClearOffset), EV_COMMAND_AND_ID(kCmRulerFlat, CmStyle),
    EV_COMMAND_AND_ID(kCmRulerRaised, CmStyle), EV_COMMAND(kCmRulerHide, CmHide),
    EV_COMMAND(kCmRulerFont, CmFont),
    EV_COMMAND(kCmRulerTickColor, CmTickColor), END_RESPONSE_TABLE;

// The style is kept by pointer and not freed by the destructor, so it must outlive the ruler. It
// must also be valid already, as MeasureFont reads its font here.
TimeScale::TimeScale(WaveView& view, TimeScaleStyle* style, long offset)
    : TWindow(&view, ""), View(view), Style(style), Offset(offset) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  MeasureFont();
}

// A menu command can destroy the ruler while TrackRulerPopup is still running; clearing the owner
// here keeps a dead window handle from staying the menu's target.
TimeScale::~TimeScale() {
  if (ContextMenuOwner != nullptr && ContextMenuOwner == GetHandle())
    ContextMenuOwner = nullptr;
}

void TimeScale::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  // Paint covers the whole area itself, so a background brush would only add flicker. Without a
  // class cursor the choice is left to EvSetCursor. CS_DBLCLKS turns the second press of a double
  // click into a message whose handler is empty, so it starts no second scrub.
  windowClass.hbrBackground = nullptr;
  windowClass.hCursor = nullptr;
  windowClass.style |= CS_DBLCLKS;
}

void TimeScale::MeasureFont() {
  // The sample text sets the room reserved for a label. The band is 5/3 of the text height, so
  // text 15 pixels high gives 25. If measuring fails, the height stays as it was, at first 33 from
  // the header's 20 * 5 / 3.
  if (MeasureRulerText(Style->Font, "0000.000000 MB", &LabelSize))
    Height = LabelSize.cy * 5 / 3;
}

void TimeScale::Paint(TDC& dc, bool, TRect& area, TPrintHelper const*) {
  TRect const client = GetClientRect();
  if (client.Width() <= 0 || client.Height() <= 0)
    return;
  TOutputBitmap output(dc, TSize(client.Width(), client.Height()), "WaveTimeRuler");
  TBitmap* const bitmap = output.GetBitmap();
  // Without an off-screen bitmap the ruler is still drawn, straight into the window's context.
  if (bitmap == nullptr) {
    Render(dc.GetHDC(), client, area);
    return;
  }
  TMemoryDC memory(dc);
  memory.Select(*bitmap);
  // The bitmap has the size of the whole client area, so Render uses the same coordinates as on
  // screen and the copy needs no shift; just the area to repaint is copied.
  Render(memory.GetHDC(), client, area);
  ::BitBlt(dc.GetHDC(), area.left, area.top, area.Width(), area.Height(), memory.GetHDC(),
           area.left, area.top, SRCCOPY);
  // The bitmap must be out of the memory context before the output object that supplied it goes
  // away, as GDI does not delete a selected bitmap.
  memory.RestoreBitmap();
}

// --- Context menu and commands ----------------------------------------------------

void TimeScale::ShowContextMenu(unsigned, TPoint& point) {
  TModule* const module = GetLocalizedRsc();
  HMENU const menu = module != nullptr
                         ? ::LoadMenuA(module->GetHandle(), MAKEINTRESOURCEA(kTimeRulerMenu))
                         : nullptr;
  if (menu == nullptr)
    return;
  // TrackPopupMenu needs the submenu, but TrackRulerPopup also gets the loaded menu, since
  // destroying that one frees both.
  HMENU const popup = ::GetSubMenu(menu, 0);
  ::CheckMenuItem(popup, unsigned(RulerUnitToCommand(Style->Unit)), MF_BYCOMMAND | MF_CHECKED);
  ::CheckMenuItem(popup, Style->Style == 1 ? kCmRulerFlat : kCmRulerRaised,
                  MF_BYCOMMAND | MF_CHECKED);
  TrackRulerPopup(GetHandle(), menu, popup, point.x, point.y);
}

void TrackRulerPopup(HWND owner, HMENU menu, HMENU popup, int x, int y) {
  POINT screen{x, y};
  ::ClientToScreen(owner, &screen);
  ContextMenuOwner = owner;
  ::TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_LEFTALIGN, screen.x, screen.y, 0, owner, nullptr);
  // The chosen command arrives as a posted message: it runs before the
  // target is cleared.
  RunPostedMessages();
  // Compared again because the command may have destroyed the owner, whose destructor clears the
  // target, or another menu may have taken it over.
  if (ContextMenuOwner == owner)
    ContextMenuOwner = nullptr;
  ::DestroyMenu(menu);
}

void TimeScale::Propagate(int kind) {
  TimeScaleChange change;
  change.Source = &View;
  change.Kind = kind;
  // The keys are read when the command runs, so what is held at that moment decides how far the
  // change reaches.
  change.Keys = HeldRulerKeys();
  PropagateTimeScaleChange(change);
}

void TimeScale::CmUnit(WPARAM id) {
  // The own style must be set before propagating, because targets read the new unit from the
  // source ruler and not from the change record.
  Style->Unit = CommandToRulerUnit(int(id));
  Propagate(kRulerChangeUnit);
  View.GetDoubleView().UpdateStatusBar();
}

void TimeScale::ApplyOffsetToOther(bool shift) {
  Invalidate(false);
  if (!shift)
    return;
  // With Shift the other view of this window takes the same offset. A repaint is enough, as the
  // offset alters the label texts and not the band height.
  WaveView* const other = View.GetDoubleView().GetOtherView(&View);
  if (other != nullptr && other->GetTimeRuler() != nullptr) {
    other->GetTimeRuler()->SetOffset(Offset);
    other->GetTimeRuler()->Invalidate(false);
  }
}

void TimeScale::CmOffsetHere() {
  Offset = static_cast<long>(static_cast<std::int32_t>(View.GetWave().GetCurrentPosition()));
  ApplyOffsetToOther((HeldRulerKeys() & MK_SHIFT) != 0);
}

void TimeScale::CeOffsetHere(TCommandEnabler& enabler) {
  // The command is greyed when the origin already lies at the current position and choosing it
  // would change nothing.
  enabler.Enable(View.GetWave().GetCurrentPosition() != Offset);
}

void TimeScale::CmClearOffset() {
  Offset = 0;
  ApplyOffsetToOther((HeldRulerKeys() & MK_SHIFT) != 0);
}

void TimeScale::CeClearOffset(TCommandEnabler& enabler) {
  enabler.Enable(Offset != 0);
}

void TimeScale::CmStyle(WPARAM id) {
  // 1 is flat and 0 is raised; Render tests for 0.
  Style->Style = id == kCmRulerFlat ? 1 : 0;
  Propagate(kRulerChangeStyle);
}

void TimeScale::CmHide() {
  // This ruler goes with the change: it is applied after the menu is done.
  g_pendingHide.Kind = kRulerChangeHide;
  // The keys are stored now because the hide runs later, when they may have been released. The
  // call is posted to the view's window, not to the ruler's, which the hide takes away.
  g_pendingHide.Keys = HeldRulerKeys();
  PostRulerHide(View.GetHandle(), &RunPendingHide);
}

void TimeScale::CmFont() {
  if (ChooseRulerFont(this, Style->Font, Style->FontColor))
    Propagate(kRulerChangeFont);
}

void TimeScale::CmTickColor() {
  if (ChooseRulerTickColor(this, Style->TickColor))
    Propagate(kRulerChangeTickColor);
}

// --- Scrubbing -----------------------------------------------------------------------

long long TimeScale::PointToPaneSample(TPoint const& point, int* panePixel) const {
  // Without a pane window there is no zoom to convert with: the result is 0 and panePixel is left
  // untouched.
  WavePane* const pane = View.GetFirstPane();
  if (pane == nullptr || !pane->GetHandle())
    return 0;
  RECT own{0, 0, 0, 0};
  RECT paneRect{0, 0, 0, 0};
  ::GetWindowRect(GetHandle(), &own);
  ::GetWindowRect(pane->GetHandle(), &paneRect);
  // Goes through screen coordinates, since ruler and pane need not share a left edge. With the
  // ruler at 100, the pane at 110 and point.x 30, the pane pixel is 30 + 100 - 110 = 20.
  int const pixel = point.x + own.left - paneRect.left;
  if (panePixel != nullptr)
    *panePixel = pixel;
  // The scroll position turns the pane pixel into one counted from the start of the document;
  // points left of the start give sample 0.
  return std::max<long long>(0, pane->PixelToFrame(View.GetScrollPosition() + pixel));
}

long long TimeScale::PointToSample(TPoint const& point, int* panePixel, int snapKinds) const {
  // Starts at 0 because PointToPaneSample writes no pixel when there is no pane.
  int pixel = 0;
  long long const position = PointToPaneSample(point, &pixel);
  if (panePixel != nullptr)
    *panePixel = pixel;
  WavePane* const pane = View.GetFirstPane();
  if (snapKinds == 0 || pane == nullptr || !pane->GetHandle())
    return position;
  // The snap works on a copy, so the caller keeps the unsnapped pixel when nothing is near enough
  // and the result is negative.
  int x = pixel;
  std::int64_t const snapped = pane->SnapToMagnet(x, snapKinds);
  if (snapped < 0)
    return position;
  if (panePixel != nullptr)
    *panePixel = x;
  return snapped;
}

void TimeScale::EvLButtonDown(unsigned modKeys, TPoint& point) {
  ScrubState& state = Scrub();
  ScrubTimer& timer = ScrubTimer::Instance();
  TWave& wave = View.GetWave();
  state.PressTime = ::GetTickCount();
  // Scrubbing stays false while the old timer stops and the capture changes hands, so a message
  // handled in between finds no scrub in progress.
  state.Scrubbing = false;
  timer.Stop();
  state.LastDragPosition = -1;
  ::SetCapture(GetHandle());
  state.Scrubbing = true;
  if (wave.IsNotInUse()) {
    // Alt on an idle document starts playing from the cursor at once. Without it the timer runs
    // only if something else is already playing and the setting does not reserve this for the play
    // tool.
    if (IsPlayMode(View, AltHeld(), modKeys)) {
      wave.Play(0, kPlayFromCursor, 0, 0, nullptr, 0);
      timer.Start();
    } else if (IsPlaybackActive() && !TimeDisplay().ScrubPlayToolOnly) {
      timer.Start();
    }
  }
  ::GetWindowRect(GetHandle(), &state.RulerRect);
  state.ZoomAtPress = View.TimeZoom.Code;
  state.AltReference = POINT{0, 0};
  state.DragFlag = false;
  // The scroll mode is 0 for the length of the scrub. EvMouseMove and EvLButtonUp therefore test
  // the saved value, and the release restores it.
  state.SavedScrollMode = WaveViewSettings().Wpsm;
  WaveViewSettings().Wpsm = 0;
  state.ScrubMarker = 1;
  long long const position = PointToSample(point, nullptr, kRulerSnapKinds);
  // Shift leaves the cursor where it was on the press.
  if ((modKeys & MK_SHIFT) == 0)
    wave.SetCursor(wave.GetActiveChannels(), position, false, true);
  // Cleared on each press; the release sets it again after a long hold on the playing document.
  wave.Flags &= ~std::uint32_t(TAudioObject::kUserCursor);
  ::SetCursor(Uvelle::LoadFrameworkCursor(32002));
}

void TimeScale::EvMouseMove(unsigned modKeys, TPoint& point) {
  ScrubState& state = Scrub();
  if (!state.Scrubbing)
    return;
  // The button went up without this window seeing it. Ending the scrub here restores the scroll
  // mode and stops the timer.
  if ((modKeys & MK_LBUTTON) == 0) {
    EvLButtonUp(modKeys, point);
    return;
  }
  TWave& wave = View.GetWave();
  std::int64_t const before = wave.Cursor;
  // Beyond the view (or above it by more than its height) the panes scroll.
  WavePane* const pane = View.GetFirstPane();
  if (pane != nullptr && View.GetHScroll() != nullptr && View.GetHandle()) {
    RECT area{0, 0, 0, 0};
    ::GetWindowRect(View.GetHandle(), &area);
    // Raises the top by the view's own height: a view from 200 to 500 gets a top of 200 - 300 =
    // -100.
    area.top -= area.bottom - area.top;
    View.GetHScroll()->EnableAutoScroll(*pane, TRect(area), false);
  }
  // The pane moves the cursor (snapped inside the band), zooms by the
  // distance above or below it and runs the Alt gesture.
  if (pane != nullptr && pane->GetHandle()) {
    // The pane expects its own client coordinates. Both axes matter, since the vertical distance
    // drives the zoom.
    POINT inPane = point;
    ::ClientToScreen(GetHandle(), &inPane);
    ::ScreenToClient(pane->GetHandle(), &inPane);
    pane->OnPostAutoScroll(TPoint(inPane.x, inPane.y));
  } else if ((modKeys & MK_SHIFT) == 0) {
    wave.SetCursor(wave.GetActiveChannels(), PointToPaneSample(point, nullptr), false, true);
  }
  ScrubTimer& timer = ScrubTimer::Instance();
  timer.SetPending(wave.Cursor);
  // If playback ended during the drag while the timer still runs, it starts again from the new
  // cursor.
  if (timer.IsRunning() && !IsPlaybackActive() && wave.IsNotInUse())
    wave.Play(0, kPlayFromCursor, 0, 0, nullptr, 0);
  if (View.IsOverview())
    return;
  // When this document is playing and a scroll mode was on at the press, the drag does not move
  // the view.
  if (IsPlayingObject(&wave) && state.SavedScrollMode != 0)
    return;
  if (wave.Cursor != before)
    View.MakePositionVisible(wave.Cursor);
}

void TimeScale::EvLButtonUp(unsigned modKeys, TPoint&) {
  ScrubState& state = Scrub();
  ScrubTimer& timer = ScrubTimer::Instance();
  // Checked first so that a capture held by another window is not released. ReleaseCapture calls
  // EvCaptureChanged before it returns, while Scrubbing is still set.
  if (::GetCapture() == GetHandle())
    ::ReleaseCapture();
  if (state.Scrubbing) {
    ::SetCursor(nullptr);
    WaveViewSettings().Wpsm = state.SavedScrollMode;
    TWave& wave = View.GetWave();
    bool const alt = AltHeld();
    if (IsPlaybackActive() && wave.IsNotInUse()) {
      if (IsPlayingObject(&wave)) {
        // Only a plain release moves the running playback to the cursor; a drag gesture, Shift,
        // Ctrl or Alt leaves it running where it is.
        if (!state.DragFlag && (modKeys & (MK_SHIFT | MK_CONTROL)) == 0 && !alt &&
            !IsPlayMode(View, alt, modKeys)) {
          wave.NotifyViewsHideCaret();
          ScrubTimer::RepositionFunction(wave.Cursor);
          // A hold of 500 ms or more marks the cursor with kUserCursor; 499 ms clears the mark.
          if (::GetTickCount() - state.PressTime >= 500)
            wave.Flags |= TAudioObject::kUserCursor;
          else
            wave.Flags &= ~std::uint32_t(TAudioObject::kUserCursor);
        }
        // Stop stands first so that the timer is halted whatever the toggle says. Playback ends
        // only if Stop returns true and StopScrub is on.
        if (timer.Stop() && WaveToggles().StopScrub) {
          StopPlayback();
          wave.SetCursorPosition(wave.Cursor);
        }
      } else if ((modKeys & MK_CONTROL) == 0) {
        // Another object is playing: unless Ctrl is held, it is asked to stop and this document
        // starts in its place.
        RequestPlaybackStop();
        TPlaybackRequest request;
        request.Agent = new TWavePlaybackAgent;
        request.Object = &wave;
        // Bit 0 is the first channel and bit 1 the second. For two channels the player's mask
        // narrows the choice: 3 & 2 = 2 leaves only the second.
        request.ChannelMask = wave.GetChannelCount() == 1 ? 1u : 3u;
        if (wave.GetChannelCount() == 2)
          request.ChannelMask &= static_cast<std::uint32_t>(Player().ChannelMask);
        request.ReaderFormat = kSfFloat32LE;
        request.Resolution = Player().PlayBackRes;
        TPlaybackSettings modes;
        modes.Mode = 1;
        modes.SubMode = wave.PlaySubMode;
        modes.Switch = wave.PlaySwitch;
        request.Settings.AssignModes(modes);
        request.Start = -1;
        request.EngineMode = kEngineReadOrRecord;
        StartPlayback(request);
        // The agent was allocated above for this request and is freed here, after StartPlayback
        // has returned.
        request.DeleteAgent();
      }
    }
    if (!state.DragFlag && !View.IsOverview() &&
        (!IsPlayingObject(&wave) || state.SavedScrollMode == 0))
      View.MakePositionVisible(wave.Cursor);
  }
  // From here on the clean-up runs even for a release without a scrub, so auto-scroll and timer
  // cannot outlast the button.
  if (View.GetHScroll() != nullptr)
    View.GetHScroll()->DisableAutoScroll();
  state.Scrubbing = false;
  state.LastDragPosition = -1;
  state.ScrubMarker = 0;
  timer.Stop();
}

bool TimeScale::EvSetCursor(HWND, unsigned, unsigned mouseMsg) {
  if (::GetCapture() != GetHandle()) {
    // The ruler's hints show while its cursor is set; the thread's switch
    // then goes back to what it was.
    TUIThreadData* const data = GetUIThreadData();
    bool const hints = data != nullptr && data->HintsEnabled;
    EnableHints(true);
    ::SetCursor(Uvelle::LoadFrameworkCursor(32000));
    EnableHints(hints);
    // True tells Windows the cursor is set, so default handling does not replace it.
    return true;
  }
  // Messages other than a move are turned into one at the present mouse position. MK_LBUTTON is
  // added by hand, as EvMouseMove would otherwise end the scrub.
  if (Scrub().Scrubbing && mouseMsg != WM_MOUSEMOVE) {
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(GetHandle(), &cursor);
    TPoint point(cursor.x, cursor.y);
    unsigned keys = MK_LBUTTON;
    keys |= HeldRulerKeys();
    EvMouseMove(keys, point);
  }
  return true;
}

void TimeScale::EvCaptureChanged(HWND) {
  // A rectangle that is not empty is a cursor clip still to be put back. Emptying it afterwards
  // keeps the next capture change from applying it again.
  RECT& saved = Scrub().SavedClip;
  if (saved.left < saved.right && saved.top < saved.bottom) {
    ScrubClipCursor(&saved);
    saved = RECT{0, 0, 0, 0};
  }
  DefaultProcessing();
}

void TimeScale::Render(HDC dc, TRect const& client, TRect const& area) {
  // Cleared before any early return, so the list matches this pass alone; a partial repaint lists
  // only the labels it drew.
  DrawnLabels.clear();
  int const W = client.Width();
  int const H = client.Height();
  WavePane* const pane = View.GetFirstPane();
  bool const raised = Style->Style == 0;
  COLORREF const back = pane != nullptr ? pane->GetColors().Back : RGB(255, 255, 255);
  PaintRulerFace(dc, client, raised, back, false);
  if (pane == nullptr)
    return;

  TWave const& wave = View.GetWave();
  TWaveZoom const zoom = View.GetWaveZoom();
  long const scroll = View.GetScrollPosition();
  long long X0 = scroll;
  // Aligns the origin to a whole sample when samples are several pixels wide: at 8 pixels per
  // sample, a scroll of 21 becomes 21 - 5 = 16.
  if (zoom.PixelsPerSample >= 2)
    X0 -= X0 % zoom.PixelsPerSample;
  RECT ownScreen{0, 0, 0, 0};
  RECT paneScreen{0, 0, 0, 0};
  if (GetHandle())
    ::GetWindowRect(GetHandle(), &ownScreen);
  if (pane->GetHandle())
    ::GetWindowRect(pane->GetHandle(), &paneScreen);
  // Moves the origin from the pane to the ruler: if the pane starts 10 pixels further right, X0
  // drops by 10 and the ticks move right by 10.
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

  // At least 1, as the tick loop divides by it.
  int const N = std::max(grid.MinorTicks, 1);
  long long intervalPixels = 0;
  if (grid.Positions.size() >= 2)
    intervalPixels = pane->FrameToPixel(grid.Positions[1]) - pane->FrameToPixel(grid.Positions[0]);
  // Major ticks up to one and a half intervals left of the area are kept, 120 pixels for an
  // interval of 80, because their labels and minor ticks can reach into it.
  long long const margin = intervalPixels * 3 / 2;

  TRulerPens pens(dc, Style->TickColor, Style->Font);
  TSamplePattern pattern;
  wave.GetSamplePattern(pattern);

  bool havePrevious = false;
  long long previous = 0;
  for (long long const s : grid.Positions) {
    // Positions before the start are shown only when the origin has been moved.
    if (s < 0 && Offset == 0)
      continue;
    long long const x = pane->FrameToPixel(s) - X0;
    // Positions must advance by at least a pixel; otherwise there is no room to divide and drawing
    // stops.
    if (havePrevious && x <= previous)
      break;
    if (x <= area.left - margin)
      continue;
    // Ticks are drawn from the previous position once the next one is known; i = 0 is the previous
    // position's own major tick.
    if (havePrevious) {
      for (int i = 0; i < N; ++i) {
        // Multiplying before dividing keeps rounding errors from adding up: from 100 to 180 with N
        // = 10, tick 3 lies at 100 + 240 / 10 = 124.
        int const tx = int(previous + i * (x - previous) / N);
        // In a band 30 pixels high a minor tick is 6 long, a major one 29 and the middle one 10.
        // The middle one needs an even count of at least 4, so N = 10 has it at i = 5 and N = 5
        // has none.
        int length = H / 5;
        if (i == 0)
          length = H - 1;
        else if (N >= 4 && N % 2 == 0 && i == N / 2)
          length = H / 3;
        pens.Tick(tx, client.bottom, tx, client.bottom - length, raised, 1, 0);
      }
    }
    havePrevious = true;
    previous = x;
    // Tested after the ticks, so the interval that crosses the right edge still gets its ticks
    // while the label beyond it is left out.
    if (x > area.right || x > client.right)
      break;
    char text[64] = "";
    // The offset changes only the text: with an offset of 44100, the tick at sample 44100 reads as
    // zero and stays where it is.
    FormatRulerLabel(text, s - Offset, Style->Unit, grid.Interval, pattern, nullptr);
    int const ix = int(x);
    // The text starts 3 pixels right of its tick so that the two do not touch.
    RECT const box{ix + 3, 1, ix + LabelSize.cx, LabelSize.cy};
    DrawRulerLabel(dc, text, box, raised, Style->FontColor, DT_LEFT);
    DrawnLabels.push_back({ix, text});
  }
}
