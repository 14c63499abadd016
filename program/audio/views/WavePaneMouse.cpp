// What the left button does in a wave pane: the tool of a press, cursor
// placement, selection and level-band drags with the magnet, snapping at
// the release, Ctrl+Shift moves, double and triple clicks, the play and zoom
// tools, nudges, the cursor shapes and the pane's part of the ruler's scrub.
// A press inside the selection that moves on is a drag of the region
// (WaveRegionDrag.cpp).
#include "foundation/errors/TException.h"
#include "framework/controls/ScrollBar.h"
#include "framework/docview/TDocManager.h"
#include "framework/frames/TDropTarget.h"
#include "framework/graphics/TIcon.h"
#include "framework/mdi/Rubber.h"
#include "framework/window/TApplication.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackRequest.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/RulerScrub.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WaveMouseTool.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WavePaneGesture.h"
#include "program/audio/views/WaveRegionDrag.h"
#include "program/audio/views/WaveScrollBar.h"
#include "program/audio/views/WaveView.h"
#include "program/shell/CommandIds.h"
#include "program/shell/FailureReports.h"
#include "program/shell/LocalizedTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// String-file entry naming the nudges' shared undo step.
constexpr int kNudgeUndoText = 438;
// A click this soon after a double-click makes it a triple click.
constexpr DWORD kTripleClickTime = 350;

// GetKeyState reports a held key in the sign bit, so a negative value means down. It gives the
// state as of the message being handled, which keeps the modifiers in step with the mouse event.
bool KeyDown(int key) {
  return ::GetKeyState(key) < 0;
}

// The wave and its change count after the last nudge.
TWave const* g_nudgedWave = nullptr;
std::uint32_t g_nudgeCounter = 0;

// Null when there is no application or no main window yet; the double click handler then skips
// posting its command.
HWND MainWindowHandle(TWindow const& window) {
  TApplication* const app = window.GetApplication();
  if (app == nullptr || app->GetMainWindow() == nullptr)
    return nullptr;
  return app->GetMainWindow()->GetHandle();
}

void SetPaneCursor(int id) {
  ::SetCursor(Uvelle::LoadFrameworkCursor(id));
}

} // namespace

// Returns a reference to one static value, so an assignment through it changes the tool for all
// panes at once. WaveView::GetMouseTool puts the modifier keys on top of it without altering it.
int& WaveMouseTool() {
  static int tool = kWaveToolSelect;
  return tool;
}

// One instance serves all panes. A handler must therefore compare g.Pane with itself before it
// acts on a drag, since another pane may own the gesture.
TPaneGesture& PaneGesture() {
  static TPaneGesture gesture;
  return gesture;
}

void NoteWaveWindowActivated() {
  // Both states are asked because they can differ: the asynchronous one tells whether the button
  // is down now, the other whether it was down as of the messages handled so far. A quick click
  // that is already physically released is still noticed by the second.
  if (::GetAsyncKeyState(VK_LBUTTON) < 0 || ::GetKeyState(VK_LBUTTON) < 0)
    PaneGesture().ActivationClick = true;
}

void (*FrameTimerHandler)() = nullptr;

void EndActivationClickWhenButtonsUp() {
  // Only the physical state counts here, and one button still held keeps the flag.
  if (::GetAsyncKeyState(VK_LBUTTON) >= 0 && ::GetAsyncKeyState(VK_RBUTTON) >= 0)
    PaneGesture().ActivationClick = false;
}

void ForgetGesturePane(WavePane* pane) {
  // Must run before the pane's memory goes, as the gesture outlives the panes and would keep
  // dangling pointers. Pointers to another pane stay, so that closing one view does not break a
  // drag in the next.
  TPaneGesture& g = PaneGesture();
  if (g.Pane == pane)
    g.Pane = nullptr;
  if (g.MarkerPane == pane)
    g.MarkerPane = nullptr;
}

// True only if the same wave still has the change count NudgeSelection stored after its move. The
// stored pointer is compared and never dereferenced.
bool NudgeFollowsLastNudge(WavePane const& pane) {
  TWave const& wave = pane.GetWave();
  return g_nudgedWave == &wave && wave.ChangeCounter == g_nudgeCounter;
}

// Modifiers override the stored tool only when held alone: Alt plays if the wave has any frames,
// Ctrl zooms, or selects in the overview. Two keys together fall through to the last line, which
// is why Ctrl+Shift still reaches the select tool and its move of the selection.
int WaveView::GetMouseTool() const {
  int const tool = WaveMouseTool();
  bool const ctrl = KeyDown(VK_CONTROL);
  bool const shift = KeyDown(VK_SHIFT);
  bool const alt = KeyDown(VK_MENU);
  if (alt && !ctrl && !shift)
    return Wave.GetLength() > 0 ? kWaveToolPlay : tool;
  if (ctrl && !shift && !alt) {
    if (IsOverview())
      return kWaveToolSelect;
    DoubleView* const active = GetActiveDoubleView();
    WaveView const* const main = active != nullptr ? active->GetMainView() : this;
    ZoomStepper const& z = main->TimeZoom;
    // At the last usable step there is nothing finer to zoom to, so Ctrl leaves the stored tool in
    // force. The main view's zoom decides, not that of the view under the mouse.
    bool const zoomAvailable = z.Usable != nullptr && z.Code < z.UsableStep(z.LastIndex);
    return zoomAvailable ? kWaveToolZoom : tool;
  }
  return IsOverview() ? kWaveToolZoom : tool;
}

// --- Geometry of a press -----------------------------------------------------------

WavePane* WavePane::GetOtherPane() const {
  // 1 - Channel turns 0 into 1 and 1 into 0. Callers must expect null, which stands for a single
  // pane.
  WavePane* const other = View.GetPane(1 - Channel);
  return other != this ? other : nullptr;
}

// The result is a bit mask: 1 the first channel, 2 the second, 3 both. The outer halves of the two
// panes choose one channel, the halves that face each other choose both. With panes 100 high, y 30
// gives 1 in pane 0 and 3 in pane 1; y 70 gives 3 and 2.
std::uint32_t WavePane::ChannelsAt(TPoint const& point) const {
  if (!View.IsStereo() || GetOtherPane() == nullptr)
    return 1;
  bool const upper = point.y < GetClientRect().Height() / 2;
  if (Channel == 0)
    return upper ? 1u : 3u;
  return upper ? 3u : 2u;
}

bool WavePane::IsInTopHalf(TPoint const& point) const {
  return point.y < GetClientRect().Height() / 2;
}

// Returns 0 outside, 1 on a start or end edge, 2 on a level line, 3 inside. With edges at 100 and
// 200 and level lines at 20 and 80, the point (106, 50) gives 1, (107, 50) gives 3 and (150, 24)
// gives 2. Near a corner the edge wins over the level line. While level editing needs Shift and
// Shift is up, a level line counts as inside.
int WavePane::HitTestSelection(TPoint const& point) const {
  int l = 0;
  int r = 0;
  if (!GetSelectionClientRange(l, r))
    return 0;
  int u = 0;
  int w = 0;
  GetLevelMarkLines(u, w);
  if (u > w)
    std::swap(u, w);
  bool const levelEditing = KeyDown(VK_SHIFT) || !WaveToggles().SelLevelShift;
  int const x = point.x;
  int const y = point.y;
  if (x < l - 7 || x > r + 7 || y < u - 8 || y > w + 8)
    return 0;
  int il = l + 7;
  int ir = r - 7;
  int iu = u + 7;
  int iw = w - 7;
  // A selection narrower than 14 pixels turns the inner bounds round. Swapping them keeps a middle
  // that still counts as inside: edges at 100 and 110 give 107 and 103, hence 103 to 107.
  if (il > ir)
    std::swap(il, ir);
  if (iu > iw)
    std::swap(iu, iw);
  bool const inner = x >= il && x <= ir && y >= iu && y <= iw;
  if (!inner) {
    if (std::abs(x - l) <= 7 || std::abs(x - r) <= 7)
      return 1;
    return levelEditing ? 2 : 3;
  }
  // Level lines at or beyond the pane's border could not be reached with the mouse, so the
  // outermost pixels of the pane stand in for them.
  int const h = GetClientRect().Height();
  if (y <= 7 || y >= h - 1 - 7)
    return levelEditing ? 2 : 3;
  return 3;
}

// Looks for the nearest magnet within 4 pixels of x, returns its frame and moves x onto it.
// Returns -1 and leaves x alone if the magnet is off, no candidate exists or none is near. Bits of
// kinds: 2 the cursor, 4 frame 0 and the ruler's offset, 8 the wave's end, 16 the selection's
// start, 32 its end.
std::int64_t WavePane::SnapToMagnet(int& x, int kinds) const {
  if (!WaveToggles().MagnetMark)
    return -1;
  std::vector<std::int64_t> candidates;
  // Keeps the list sorted and free of duplicates and negative frames; the search for the two
  // neighbours below relies on that order.
  auto add = [&](std::int64_t frame) {
    if (frame < 0 || std::find(candidates.begin(), candidates.end(), frame) != candidates.end())
      return;
    candidates.insert(std::upper_bound(candidates.begin(), candidates.end(), frame), frame);
  };
  std::int64_t const length = Wave.GetLength();
  if (kinds & 4)
    add(0);
  if ((kinds & 8) && length > 0)
    add(length);
  if (kinds & 2)
    add(Wave.Cursor);
  if ((kinds & 4) && View.GetTimeRuler() != nullptr)
    add(View.GetTimeRuler()->GetOffset());
  bool const selected = Wave.SelectionStart >= 0 && Wave.SelectionEnd >= Wave.SelectionStart;
  if ((kinds & 16) && selected)
    add(Wave.SelectionStart);
  // SelectionEnd is the last selected frame, so the boundary to snap to lies one frame further.
  if ((kinds & 32) && selected)
    add(Wave.SelectionEnd + 1);
  if (candidates.empty())
    return -1;
  std::int64_t const f = ClientXToFrame(x);
  // Finds the first candidate beyond f; the one before it is at or below f. With candidates 0,
  // 1000 and 5000 and f at 1010, after is 5000 and before is 1000.
  auto after = std::upper_bound(candidates.begin(), candidates.end(), f);
  std::int64_t before = -1;
  bool hasBefore = after != candidates.begin();
  if (hasBefore)
    before = *(after - 1);
  bool const hasAfter = after != candidates.end();
  // Nearness is measured in pixels, not frames, so the magnet pulls equally at any zoom. A missing
  // neighbour gets the largest distance and cannot win.
  std::int64_t const beforeDistance =
      hasBefore ? std::abs(std::int64_t(x) - FrameToClientX(before)) : INT64_MAX;
  std::int64_t const afterDistance =
      hasAfter ? std::abs(FrameToClientX(*after) - std::int64_t(x)) : INT64_MAX;
  if (beforeDistance > 4 && afterDistance > 4)
    return -1;
  // An equal distance goes to the earlier candidate. The clamp on the next line keeps a far-off
  // frame within what an int coordinate can hold.
  std::int64_t const winner = afterDistance < beforeDistance ? *after : before;
  x = static_cast<int>(std::clamp<std::int64_t>(FrameToClientX(winner), -16000, 16000));
  return winner;
}

// --- Selection drags ----------------------------------------------------------------

void WavePane::StartSelectionDrag(TPoint const& point, bool edgeGrabbed) {
  // With both edge flags cleared, the first ExtendSelectionTo decides which edge this drag moves.
  // Resetting them is needed for each drag, or the edge of the last one would be taken up again.
  TPaneGesture& g = PaneGesture();
  Drag.StartEdge = false;
  Drag.EndEdge = false;
  Drag.OffsetX = 0;
  int l = 0;
  int r = 0;
  bool const selected = GetSelectionClientRange(l, r);
  // The offset between mouse and edge is kept for the whole drag, so the edge does not jump at the
  // press. Grabbing an edge at 100 with the mouse at 103 gives 3, and the first position used is
  // 100 again.
  if (edgeGrabbed && selected) {
    // In a selection at most 6 pixels wide both edges are within reach of the mouse, so the middle
    // decides. Edges at 100 and 104 give the left one for x 101 and the right one for x 103.
    if (r - l > 6)
      Drag.OffsetX = std::abs(point.x - l) <= 7 ? point.x - l : point.x - r;
    else
      Drag.OffsetX = point.x < (l + r) / 2 ? point.x - l : point.x - r;
  }
  if (selected) {
    Drag.Mask = Wave.SelectionStart < 0 ? 0u : Wave.GetActiveChannels();
    g.NewSelection = false;
  } else {
    // Without a selection the press sets the anchor from which the drag opens in either direction.
    // Shift anchors at the current position instead, so a Shift click selects from there to the
    // mouse.
    Drag.Mask = ChannelsAt(point);
    AnchorFrame = KeyDown(VK_SHIFT) ? Wave.GetCurrentPosition() : ClientXToFrameClamped(point.x);
    Wave.SetLevelMark(32767, false);
    g.NewSelection = true;
  }
  ExtendSelectionTo(point.x - Drag.OffsetX);
}

// Moves the dragged edge to x, or opens a new selection from AnchorFrame. StartEdge and EndEdge
// carry over from call to call: they are set on the first one and change places when the mouse
// crosses the fixed edge.
void WavePane::ExtendSelectionTo(int x) {
  TPaneGesture& g = PaneGesture();
  std::int64_t const length = Wave.GetLength();
  std::int64_t const last = length - 1;
  if (g.NewSelection) {
    if (length <= 0)
      return;
    // An anchor on the last frame with the mouse past the end selects nothing, so a press behind
    // the wave does not mark its final frame.
    if (ClientXToFrame(x) > last && AnchorFrame == last)
      return;
  }
  // 13 contains the bits for the wave's start, the ruler's offset and the wave's end. Cursor and
  // selection edges are left out, so the dragged edge does not stick to where it already is.
  std::int64_t c = SnapToMagnet(x, 13);
  bool const snapped = c >= 0;
  if (!snapped)
    c = ClientXToFrameClamped(x);
  if (c < 0)
    return;
  // A snapped frame is a boundary, while the selection's end is inclusive, so an end snapped to
  // the boundary takes the frame before it: snapping to the end of a wave of 1000 frames gives
  // 999. An unsnapped end takes the frame under the mouse.
  std::int64_t const d = c >= 2 ? c - 1 : 0;
  std::int64_t const closing = snapped ? d : c;
  std::int64_t start = 0;
  std::int64_t end = 0;
  if (Wave.HasSelectionOnChannels(ChannelBit)) {
    std::int64_t const s = Wave.SelectionStart;
    std::int64_t const e = Wave.SelectionEnd;
    // The half of the selection the mouse is in chooses the edge: in 100 to 200, frame 120 lies
    // below 150 and moves the start.
    if (!Drag.StartEdge && !Drag.EndEdge) {
      if (c < (s + e) / 2)
        Drag.StartEdge = true;
      else
        Drag.EndEdge = true;
    }
    if (Drag.EndEdge) {
      // The end was pulled across the start, so the drag goes on as a start drag and the old start
      // becomes the fixed boundary. From 100 to 200, frame 80 gives 80 to 99.
      if (c < s) {
        Drag.EndEdge = false;
        Drag.StartEdge = true;
        start = c;
        end = s == last ? s : s - 1;
      } else {
        start = s;
        end = std::max(s, closing);
      }
    } else if (c <= e) {
      start = c;
      end = e;
    } else {
      // The reverse crossing: in a selection of 100 to 200, a start pulled to 250 gives 201 to
      // 250, and the end is dragged from now on.
      Drag.StartEdge = false;
      Drag.EndEdge = true;
      start = e + 1;
      end = std::max(e + 1, closing);
    }
  } else {
    // No selection exists on this pane's channel yet. An anchor of 500 gives 450 to 499 for frame
    // 450, and 500 to 600 for an unsnapped 600.
    std::int64_t const a = std::max<std::int64_t>(0, AnchorFrame);
    if (c < a) {
      Drag.StartEdge = true;
      Drag.EndEdge = false;
      start = c;
      end = a == last ? a : a - 1;
    } else {
      Drag.EndEdge = true;
      Drag.StartEdge = false;
      start = a;
      end = std::max(a, closing);
    }
  }
  Wave.SetSelection(start, std::min(end, std::max<std::int64_t>(last, 0)), Drag.Mask, true);
  SetForcedStatusPosition(c);
  View.ShowPositionInStatusBar(-1, false);
}

void WavePane::ContinueSelectionDrag() {
  // Asks for the mouse position itself because automatic scrolling calls this without a mouse
  // message.
  POINT mouse{0, 0};
  ::GetCursorPos(&mouse);
  ::ScreenToClient(GetHandle(), &mouse);
  TRect const client = GetClientRect();
  // Outside the pane the edge stays at the border, and scrolling brings up the rest. The inner max
  // keeps the upper bound from falling below the lower one in a pane without width, which
  // std::clamp requires.
  int const x = std::clamp<int>(mouse.x - Drag.OffsetX, client.left,
                                std::max<int>(client.left, client.right - 1));
  ExtendSelectionTo(x);
  View.ShowSelectionLengthInStatusBar();
}

void WavePane::StartLevelDrag(TPoint const& point) {
  int u = 0;
  int w = 0;
  GetLevelMarkLines(u, w);
  // The same idea as in StartSelectionDrag: the offset keeps a grabbed line under the mouse, and
  // close lines are told apart by their middle. Away from both lines the offset is 0 and the level
  // goes straight to the mouse.
  if (w - u <= 6)
    Drag.OffsetY = point.y < (u + w) / 2 ? point.y - u : point.y - w;
  else if (std::abs(point.y - u) <= 7)
    Drag.OffsetY = point.y - u;
  else if (std::abs(point.y - w) <= 7)
    Drag.OffsetY = point.y - w;
  else
    Drag.OffsetY = 0;
  Drag.Mask = Wave.SelectionStart < 0 ? 0u : Wave.GetActiveChannels();
  PaneGesture().NewSelection = false;
  SetLevelMarkAtY(point.y - Drag.OffsetY);
}

void WavePane::SetLevelMarkAtY(int y) {
  // The mark is a magnitude, so points above and below the zero line give the same band: -12000
  // becomes 12000. -32768 has no positive counterpart in 16 bits and is taken as 32767.
  int v = YToLevel(y, true);
  if (v == -32768)
    v = 32767;
  else if (v < 0)
    v = -v;
  Wave.SetLevelMark(v, true);
  View.ShowLevelInStatusBar();
}

void WavePane::SetCursorAtPoint(TPoint const& point) {
  bool const upper = point.y < GetClientRect().Height() / 2;
  std::uint32_t mask = 1;
  if (View.IsStereo() && GetOtherPane() != nullptr)
    mask = Channel == 1 ? (upper ? 3u : 2u) : (upper ? 1u : 3u);
  // The mouse may stand left of the wave's start, hence the lower bound of 0.
  Wave.SetCursor(mask, std::max<std::int64_t>(0, ClientXToFrame(point.x)), false, true);
}

void WavePane::ExtendToWaveEdge(TPoint const& point, bool repeat) {
  TPaneGesture& g = PaneGesture();
  if (Wave.SelectionStart < 0 || Wave.SelectionEnd < Wave.SelectionStart)
    return;
  std::int64_t const start = Wave.SelectionStart;
  std::int64_t const end = Wave.SelectionEnd;
  int direction = repeat ? g.ExtendDirection : 0;
  // Two pixels of tolerance decide the edge. With 10 frames to a pixel and a start of 1000, a
  // click at 1015 tests 995 and extends to the wave's start. On a repeat the selection already
  // begins at 0 and the same click would lie inside it, so the stored direction is used instead.
  if (direction == 0) {
    if (ClientXToFrame(std::max<int>(0, point.x - 2)) <= start)
      direction = 1;
    else if (ClientXToFrame(point.x + 2) < end)
      return;
    else
      direction = 2;
  }
  g.ExtendDirection = direction;
  if (direction == 1)
    Wave.SetSelection(0, end, ChannelsAt(point), true);
  else
    Wave.SetSelection(start, Wave.GetLength() - 1, ChannelsAt(point), true);
}

void WavePane::NudgeSelection(int tool) {
  if (Wave.SelectionStart < 0 || Wave.SelectionEnd < Wave.SelectionStart)
    return;
  // The step is the zoom's Magnitude below code 2 and a single frame otherwise. A step to the left
  // stops at 0; at 0 already, the nudge ends before it touches the undo settings.
  std::int64_t const k = View.TimeZoom.Code < 2 ? View.TimeZoom.Magnitude : 1;
  std::int64_t const start = Wave.SelectionStart;
  std::int64_t const target =
      tool == kWaveToolNudgeLeft ? std::max<std::int64_t>(0, start - k) : start + k;
  if (target == start)
    return;
  // The shared step lasts only while the nudges follow each other: after
  // any other edit (or an undo) this nudge records a step of its own, and
  // the suppression ends with it so that no later edit of the same name
  // loses its step.
  if (NudgeFollowsLastNudge(*this))
    Wave.DoNotSaveUndoMementosWithName(ProgramText(kNudgeUndoText));
  else
    Wave.SaveUndoMementosWithAnyName();
  try {
    Wave.MoveRangeOverwriting(Wave.GetActiveChannels(), target, start, Wave.SelectionEnd, true);
  } catch (AException const& error) {
    // The suppression of undo steps must end on failure too, or later edits of that name would go
    // unrecorded. The nudge is not noted either, so the next one starts a step of its own.
    Wave.SaveUndoMementosWithAnyName();
    ReportFailure(error, TReportTime::kNow);
    return;
  }
  Wave.SaveUndoMementosWithAnyName();
  g_nudgedWave = &Wave;
  // Read after the move, so that the move's own change is included; otherwise the next nudge would
  // take it for a foreign edit.
  g_nudgeCounter = Wave.ChangeCounter;
}

// --- Cursor shapes --------------------------------------------------------------------

void WavePane::UpdateCursor(TPoint const& point) {
  // A running gesture fixes the shape before tool and modifiers are asked, so pressing Ctrl or Alt
  // in the middle of a drag does not change the cursor.
  TPaneGesture& g = PaneGesture();
  if (g.ZoomRubber != nullptr) {
    SetPaneCursor(171);
    return;
  }
  if (g.DragStarted) {
    UpdateDragCursor(*this);
    return;
  }
  if (g.State == 1) {
    SetPaneCursor(32004);
    return;
  }
  if (g.State == 2) {
    SetPaneCursor(32003);
    return;
  }
  bool const twoPanes = View.IsStereo() && GetOtherPane() != nullptr;
  switch (View.GetMouseTool()) {
  case kWaveToolSelect: {
    int const hit = HitTestSelection(point);
    if (hit == 1) {
      SetPaneCursor(32004);
    } else if (hit == 2) {
      SetPaneCursor(32003);
    } else if (hit == 3) {
      SetPaneCursor(910);
    } else if (!twoPanes) {
      SetPaneCursor(32007);
    } else {
      std::uint32_t const mask = ChannelsAt(point);
      SetPaneCursor(mask == 1 ? 10 : mask == 2 ? 20 : 32007);
    }
    return;
  }
  case kWaveToolPlay:
    if (twoPanes) {
      std::uint32_t const mask = ChannelsAt(point);
      SetPaneCursor(mask == 1 ? 271 : mask == 2 ? 281 : 261);
    } else {
      SetPaneCursor(261);
    }
    return;
  case kWaveToolZoom:
    SetPaneCursor(171);
    return;
  case kWaveToolNudgeLeft:
    SetPaneCursor(121);
    return;
  case kWaveToolNudgeRight:
    SetPaneCursor(131);
    return;
  default:
    SetPaneCursor(32007);
  }
}

bool WavePane::EvSetCursor(HWND, unsigned, unsigned mouseMsg) {
  // For mouse moves EvMouseMove takes care of the shape; setting it here as well would do the work
  // twice.
  if (mouseMsg != WM_MOUSEMOVE) {
    POINT mouse{0, 0};
    ::GetCursorPos(&mouse);
    ::ScreenToClient(GetHandle(), &mouse);
    UpdateCursor(TPoint(mouse.x, mouse.y));
  }
  return true;
}

// --- Press, move, release ------------------------------------------------------------

void WavePane::EvLButtonDown(unsigned modKeys, TPoint& point) {
  TPaneGesture& g = PaneGesture();
  g.ButtonDown = true;
  g.AnyPress = true;
  // The press after a double click keeps the earlier ReferencePress.
  bool const doubleClickPending = g.DoubleClickPending;
  g.DoubleClickPending = false;
  if (!doubleClickPending)
    g.ReferencePress = point;
  int const tool = View.GetMouseTool();
  DWORD const now = ::GetTickCount();
  // The unsigned difference stays right when the tick count wraps round. 0 means no double click
  // is remembered. A triple click must also fall near the double click and use the select or zoom
  // tool.
  if (g.DoubleClickTime != 0 && now - g.DoubleClickTime < kTripleClickTime) {
    bool const nearby =
        std::abs(point.x - g.DoubleClickPoint.x) <= ::GetSystemMetrics(SM_CXDOUBLECLK) &&
        std::abs(point.y - g.DoubleClickPoint.y) <= ::GetSystemMetrics(SM_CYDOUBLECLK);
    if (nearby && (tool == kWaveToolSelect || tool == kWaveToolZoom)) {
      if (modKeys & MK_SHIFT)
        ExtendToWaveEdge(point, true);
      else
        Wave.SelectAll(ChannelsAt(point), true);
      g.DoubleClickTime = 0;
      return;
    }
  }

  Drag.Press = point;
  bool const activation = g.ActivationClick;
  g.State = 0;
  g.Pane = nullptr;
  g.MovingSelection = false;
  g.PressInside = false;
  g.DragStarted = false;
  g.NewSelection = false;
  g.FirstClickCleared = false;
  g.Scrubbing = false;
  g.WasPlaying = false;
  g.PressFrame = -1;
  // A rubber left from a gesture that saw no release goes here, before a new one is made.
  delete g.ZoomRubber;
  g.ZoomRubber = nullptr;
  BeginDragAndDropAction();
  SetForcedStatusPosition(-1);
  // Set to 0 for the length of the gesture; EndGesture writes the saved value back.
  g.SavedScrollMode = WaveViewSettings().Wpsm;
  WaveViewSettings().Wpsm = 0;

  bool const shift = (modKeys & MK_SHIFT) != 0;
  bool const ctrl = (modKeys & MK_CONTROL) != 0;
  switch (tool) {
  case kWaveToolSelect: {
    int const hit = HitTestSelection(point);
    if (ctrl && shift && hit == 3) {
      g.MovingSelection = true;
      g.MoveStart = Wave.SelectionStart;
      g.MoveEnd = Wave.SelectionEnd;
      g.MovePress = point;
    } else if (!shift && hit != 1 && hit != 2) {
      // A press inside decides nothing yet. Moving on makes it a region drag, and releasing in
      // place clears the selection in EvLButtonUp.
      if (hit == 3) {
        g.PressInside = true;
      } else if (activation) {
        // The press that brought the window forward only activates it.
        EndGesture(point, modKeys);
        return;
      } else {
        g.FirstClickCleared = true;
        Wave.ClearSelection(true);
        SetCursorAtPoint(point);
      }
    }
    ::SetCapture(GetHandle());
    // The move handler follows a drag only in the pane noted here, and the capture set with it
    // brings the moves outside the pane too. A plain press keeps State 0 until the mouse has moved
    // far enough.
    g.Pane = this;
    if (!g.MovingSelection) {
      if (hit == 2) {
        g.State = 2;
        StartLevelDrag(point);
      } else if (hit == 1 || shift) {
        g.State = 1;
        // A Shift press in another channel half first switches the existing selection to those
        // channels, so that StartSelectionDrag picks up the new mask.
        if (shift && hit != 1 && Wave.SelectionStart >= 0 &&
            ChannelsAt(point) != Wave.GetActiveChannels())
          Wave.SetActiveChannels(ChannelsAt(point), true);
        StartSelectionDrag(point, hit == 1);
      }
    }
    break;
  }
  case kWaveToolPlay: {
    std::int64_t const frame = ClientXToFrame(point.x);
    // A press outside the wave starts no scrub and takes no capture.
    if (frame < 0 || frame >= Wave.GetLength())
      break;
    ::SetCapture(GetHandle());
    g.Pane = this;
    g.Scrubbing = true;
    // Must be asked before StartPlayback, after which the wave would be playing in any case.
    // EndGesture uses it to decide whether to resume.
    g.WasPlaying = IsPlayingObject(&Wave);
    g.PressFrame = frame;
    UpdateCursor(point);
    TPlaybackRequest request;
    request.Agent = new TWavePlaybackAgent;
    request.Object = &Wave;
    TPlaybackSettings modes;
    modes.Mode = 1;
    modes.SubMode = 1;
    request.Settings.AssignModes(modes);
    request.Start = frame;
    request.ChannelMask = ChannelsAt(point);
    request.ReaderFormat = kSfFloat32LE;
    request.Resolution = Player().PlayBackRes;
    StartPlayback(request);
    // The play position shows from the press on, not from the next tick.
    if (FrameTimerHandler != nullptr)
      FrameTimerHandler();
    request.DeleteAgent();
    break;
  }
  case kWaveToolZoom: {
    ::SetCapture(GetHandle());
    g.Pane = this;
    g.ZoomRubber = new Rubber(*this, Rubber::FullHeight);
    // The bounds are in screen coordinates and cover both panes, so the band can span the two
    // channels.
    TRect bounds = GetWindowRect();
    if (WavePane* const other = GetOtherPane()) {
      TRect const otherRect = other->GetWindowRect();
      bounds =
          TRect(std::min(bounds.left, otherRect.left), std::min(bounds.top, otherRect.top),
                std::max(bounds.right, otherRect.right), std::max(bounds.bottom, otherRect.bottom));
    }
    g.ZoomRubber->Start(point, &bounds);
    break;
  }
  case kWaveToolNudgeLeft:
  case kWaveToolNudgeRight:
    NudgeSelection(tool);
    break;
  default:
    break;
  }
  UpdateCursor(point);
}

void WavePane::EvMouseMove(unsigned modKeys, TPoint& point) {
  TPaneGesture& g = PaneGesture();
  // After a double click that selected everything, moves with the button still down only set the
  // cursor shape. The first move with the button up ends this.
  if (g.SwallowDoubleClick) {
    if ((modKeys & MK_LBUTTON) == 0)
      g.SwallowDoubleClick = false;
    UpdateCursor(point);
    return;
  }
  if (g.MovingSelection && g.Pane == this) {
    // Each move is reckoned from the press and the original range, so rounding does not add up.
    // The length is kept: 100 to 199 in a wave of 1000 frames moved by 850 becomes 900 to 999, and
    // moved by -150 it becomes 0 to 99.
    std::int64_t const dx = PixelToFrame(point.x - g.MovePress.x);
    std::int64_t const n = g.MoveEnd - g.MoveStart + 1;
    std::int64_t const last = Wave.GetLength() - 1;
    std::int64_t start = 0;
    if (g.MoveEnd + dx <= last)
      start = g.MoveStart + dx < 0 ? 0 : g.MoveStart + dx;
    else
      start = last - n + 1;
    Wave.SetSelection(start, start + n - 1, Wave.SelectionStart < 0 ? 0u : Wave.GetActiveChannels(),
                      true);
  }
  if (g.ZoomRubber != nullptr && g.Pane == this)
    g.ZoomRubber->Track(modKeys, point);
  if (g.Scrubbing)
    return;
  if ((g.State == 1 || g.State == 2) && g.Pane == this) {
    // The release went elsewhere, so the first move without the button finishes the drag in its
    // place.
    if ((modKeys & MK_LBUTTON) == 0) {
      EvLButtonUp(modKeys, point);
      return;
    }
    if (g.State == 1) {
      // Crossing into another half of the pane during the drag changes the selected channels along
      // with the edge.
      std::uint32_t const mask = ChannelsAt(point);
      if (mask != Drag.Mask) {
        Wave.SetActiveChannels(mask, true);
        Drag.Mask = mask;
      }
      ContinueSelectionDrag();
      if (WaveScrollBar* const bar = View.GetHScroll())
        bar->EnableAutoScroll(*this, *this, false);
      View.ShowPositionInStatusBar(-1, false);
    } else {
      SetLevelMarkAtY(point.y - Drag.OffsetY);
    }
    if (DoubleView* const active = GetActiveDoubleView())
      active->UpdateStatusBar();
  } else if (g.State == 0 && g.ButtonDown && g.Pane == this && !g.MovingSelection &&
             g.ZoomRubber == nullptr) {
    int const dx = point.x - Drag.Press.x;
    int const dy = point.y - Drag.Press.y;
    // Up to 2 pixels still count as a click. Only sideways movement opens a selection, whereas a
    // region drag may begin in either direction.
    if (!g.PressInside && std::abs(dx) > 2) {
      // The new selection starts where the button went down, however far
      // the first move reported went.
      g.State = 1;
      SetWavePaneCaretSelector(0);
      StartSelectionDrag(Drag.Press, false);
      ExtendSelectionTo(point.x);
    } else if (g.PressInside && (std::abs(dx) > 2 || std::abs(dy) > 2)) {
      g.DragStarted = true;
    }
  }
  UpdateCursor(point);
}

void WavePane::EvLButtonUp(unsigned modKeys, TPoint& point) {
  TPaneGesture& g = PaneGesture();
  g.SwallowDoubleClick = false;
  // Before the first press SavedScrollMode holds only its default, and EndGesture would write that
  // over the setting.
  if (!g.AnyPress)
    return;
  if (g.ButtonDown) {
    if (g.ZoomRubber != nullptr) {
      TRect rect = g.ZoomRubber->GetRect();
      ScreenToClient(rect.TopLeft());
      ScreenToClient(rect.BottomRight());
      std::int64_t const v = ClientXToFrame(rect.left);
      std::int64_t const w = ClientXToFrame(rect.right);
      Rubber* const band = g.ZoomRubber;
      // The pointer is cleared before the delete, so that nothing running meanwhile finds a rubber
      // on its way out through the shared state.
      g.ZoomRubber = nullptr;
      delete band;
      WaveView* const main = View.GetDoubleView().GetMainView();
      // A band wider than one pixel zooms the main view to its frames. Anything narrower is a
      // click, which in the overview scrolls the main view there.
      if (rect.Width() > 1) {
        if (main != nullptr)
          main->ZoomToRange(std::max<std::int64_t>(0, std::min(v, w)), std::max(v, w), 100);
      } else if (View.IsOverview() && main != nullptr) {
        main->ScrollToSample(std::max<std::int64_t>(0, std::min(v, w)), false, true, true);
      }
    } else if (g.State == 1) {
      if (WaveScrollBar* const bar = View.GetHScroll())
        bar->DisableAutoScroll();
      TWaveToggles const& toggles = WaveToggles();
      if ((!toggles.SnapHZoom || View.TimeZoom.Code < 3) && Wave.SelectionStart >= 0) {
        // Only the edge that moved is snapped; a new selection has both ends snapped. The zero
        // crossing step then works on the edges the grid step has left.
        bool const snapStart = Drag.StartEdge || g.NewSelection;
        bool const snapEnd = Drag.EndEdge || g.NewSelection;
        TTimeGrid grid;
        grid.Validity = -1;
        if (TimeScale* const ruler = View.GetTimeRuler()) {
          grid.Validity = 0;
          grid.Offset = ruler->GetOffset();
          grid.Unit = ruler->GetStyle().Unit;
          grid.FrameRate = TimeDisplay().FrameRate;
          grid.Tempo = TimeDisplay().Tempo;
        }
        Wave.SnapSelectionToGrid(snapStart, snapEnd, grid);
        Wave.SnapSelectionToZeroCrossings(snapStart, snapEnd);
      }
      if (!IsPlayingObject(&Wave)) {
        // The cursor follows the dragged edge. At the end it goes one frame past the inclusive
        // SelectionEnd: 100 to 199 puts it at 200.
        if (Wave.SelectionStart >= 0)
          Wave.SetCursor(Wave.GetActiveChannels(),
                         Drag.StartEdge ? Wave.SelectionStart : Wave.SelectionEnd + 1, false, true);
      } else if (Wave.PlayMode == 5) {
        // Adjusting an existing selection without the restart option only passes on the changed
        // settings. A selection drawn after a clearing press, or the option being set, moves
        // playback to the selection's start.
        if (!g.FirstClickCleared && !WaveToggles().RestartOnLoopChg)
          ChangePlaybackSettings(nullptr);
        else
          RepositionPlayback(std::max<std::int64_t>(0, Wave.SelectionStart));
      }
    } else if (g.DragStarted) {
      DropDraggedRegion(*this, point, modKeys);
    } else if (g.PressInside && !g.ActivationClick) {
      // The click inside the selection that became no drag does now what a press outside does at
      // once. A click that merely activated the window leaves the selection alone.
      Wave.ClearSelection(true);
      SetCursorAtPoint(point);
    }
  }
  EndGesture(point, modKeys);
}

void WavePane::EndGesture(TPoint const& point, unsigned) {
  TPaneGesture& g = PaneGesture();
  // The release after a double click may come without a noted press, so capture and scrub are left
  // alone then. The steps below this block run either way.
  if (g.ButtonDown) {
    g.ButtonDown = false;
    if (::GetCapture() == GetHandle())
      ::ReleaseCapture();
    if (g.Scrubbing) {
      StopPlayback();
      UpdateCursor(point);
      // If the wave was playing before the scrub, it goes on from the frame of the press.
      if (g.WasPlaying && g.PressFrame >= 0)
        Wave.Play(1, kPlayFromPosition, g.PressFrame, 0, nullptr, 0);
    }
    g.Scrubbing = false;
    g.DragStarted = false;
    g.PressInside = false;
    g.Pane = nullptr;
    SetForcedStatusPosition(-1);
  }
  EraseDropMarker();
  WaveViewSettings().Wpsm = g.SavedScrollMode;
  g.MovingSelection = false;
  g.ActivationClick = false;
  g.State = 0;
  EndDragAndDropAction();
}

void WavePane::EvLButtonDblClk(unsigned modKeys, TPoint& point) {
  TPaneGesture& g = PaneGesture();
  int const tool = View.GetMouseTool();
  if (tool == kWaveToolSelect || tool == kWaveToolZoom) {
    if (modKeys & MK_SHIFT) {
      ExtendToWaveEdge(point, false);
    } else if (modKeys & MK_CONTROL) {
      // The cursor is placed first and the command posted, so it runs after this handler with the
      // cursor already at the click.
      Wave.SetCursor(Wave.GetActiveChannels(), std::max<std::int64_t>(0, ClientXToFrame(point.x)),
                     false, true);
      if (HWND const main = MainWindowHandle(*this))
        ::PostMessageA(main, WM_COMMAND, kCmSetMarkerHere, 0);
    } else {
      Wave.SelectAll(ChannelsAt(point), true);
      g.SwallowDoubleClick = true;
    }
    g.DoubleClickTime = ::GetTickCount();
    // 0 is reserved for no double click, so a tick count that happens to be 0 is stored as 1.
    if (g.DoubleClickTime == 0)
      g.DoubleClickTime = 1;
    g.DoubleClickPoint = point;
  } else if (tool == kWaveToolNudgeLeft || tool == kWaveToolNudgeRight) {
    // Windows sends a double click in place of the second press, so quick clicking would otherwise
    // lose every other nudge.
    NudgeSelection(tool);
  }
  g.DoubleClickPending = true;
}

// --- Automatic scrolling and the ruler's scrub ------------------------------------------

void WavePane::OnPreAutoScroll(TPoint const&) {
  // A caret left visible would be shifted along with the scrolled picture and leave traces, in the
  // other pane too.
  HideCaret();
  if (WavePane* const other = GetOtherPane())
    other->HideCaret();
}

void WavePane::OnPostAutoScroll(TPoint const& point) {
  TPaneGesture& g = PaneGesture();
  // The frames move under a mouse that may be still, so the drag has to be carried on here without
  // a mouse message.
  if ((g.State == 1 || g.State == 2) && g.Pane != nullptr)
    g.Pane->ContinueSelectionDrag();
  ScrubState& scrub = Scrub();
  if (!scrub.Scrubbing)
    return;
  TimeScale* const ruler = View.GetTimeRuler();
  if (ruler == nullptr)
    return;
  bool const ctrl = KeyDown(VK_CONTROL);
  bool const shift = KeyDown(VK_SHIFT);
  bool const alt = KeyDown(VK_MENU);
  POINT mouse = point;
  ::ClientToScreen(GetHandle(), &mouse);
  RECT const band = scrub.RulerRect;
  bool const inBand =
      mouse.x >= band.left && mouse.x < band.right && mouse.y >= band.top && mouse.y < band.bottom;
  POINT inRuler = mouse;
  ::ScreenToClient(ruler->GetHandle(), &inRuler);
  std::int64_t c = 0;
  if (shift)
    c = Wave.Cursor;
  else
    c = ruler->PointToSample(TPoint(inRuler.x, inRuler.y), nullptr,
                             inBand && !ctrl && !alt ? 61 : 0);
  if (mouse.x >= band.left && mouse.x <= band.right) {
    // The zoom is always worked out from the one at the press and the present distance to the
    // ruler, so it does not build up with each scroll tick, and returning to the ruler brings the
    // old zoom back.
    double const f0 = ZoomCodeToFactor(scrub.ZoomAtPress);
    WaveScrollBar* const bar = View.GetHScroll();
    if (alt) {
      if (scrub.AltReference.x == 0 && scrub.AltReference.y == 0)
        scrub.AltReference = mouse;
      RECT& saved = scrub.SavedClip;
      // An empty SavedClip means the mouse is not confined yet, so the block runs once per hold of
      // Alt. The strip is one pixel high and lets the mouse move sideways only.
      if (!(saved.left < saved.right && saved.top < saved.bottom)) {
        ::GetClipCursor(&saved);
        RECT const strip{saved.left, scrub.AltReference.y, saved.right, scrub.AltReference.y + 1};
        ScrubClipCursor(&strip);
        SetPaneCursor(32004);
        if (bar != nullptr) {
          TPoint const reference(scrub.AltReference.x, scrub.AltReference.y);
          bar->EnableAutoScroll(*this, reference, false);
          bar->SetModeRefPoint(&reference);
        }
      }
    } else {
      RECT& saved = scrub.SavedClip;
      // Alt was let go: the former clip is put back before the rectangle is emptied, which marks
      // the mouse as free again.
      if (saved.left < saved.right && saved.top < saved.bottom) {
        if (bar != nullptr)
          bar->SetModeRefPoint(nullptr);
        scrub.AltReference = POINT{0, 0};
        ScrubClipCursor(&saved);
        saved = RECT{0, 0, 0, 0};
        SetPaneCursor(32002);
      }
    }
    // The lower bound of 1 avoids a division by zero. With a sensitivity of 5, s is 50: a mouse 51
    // pixels above the band's top doubles the factor, 51 below its bottom halves it.
    double const s = std::max(1, WaveViewSettings().MouseZoomSens) * 10.0;
    double factor = 1.0;
    if (mouse.y < band.top)
      factor = std::pow(2.0, (band.top - mouse.y - 1) / s);
    else if (mouse.y > band.bottom)
      factor = 1.0 / std::pow(2.0, (mouse.y - band.bottom - 1) / s);
    double f = f0 * factor;
    ZoomStepper const& z = View.TimeZoom;
    if (z.Usable != nullptr) {
      double const finest = ZoomCodeToFactor(z.UsableStep(z.LastIndex));
      double const coarsest = ZoomCodeToFactor(z.UsableStep(0));
      // The finest step has the smallest factor, so the limits are tested in this order.
      if (f < finest)
        f = finest;
      else if (f > coarsest)
        f = coarsest;
    }
    std::int32_t const code = FactorToZoomCode(f);
    // Codes are compared, not factors, so small movements that round to the same step cause no
    // repaint.
    if (code != z.Code) {
      Wave.Cursor = c;
      scrub.DragFlag = true;
      // The pixel the cursor frame has now is passed as the anchor, so that this frame can keep
      // its place while the zoom changes around it.
      int const anchorX =
          static_cast<int>(std::clamp<std::int64_t>(FrameToClientX(c), -16000, 16000));
      // The zoom repaints the panes at once: their carets, drawn at the old
      // zoom, are put anew at the cursor.
      SetWavePaneMarkersReset(true);
      View.SetZoom(code, false, true, c, anchorX, false, nullptr);
      if (ctrl)
        View.FitLevelToPeak();
      SetWavePaneMarkersReset(false);
      return;
    }
    if (ctrl)
      View.FitLevelToPeak();
  }
  // Reached when the zoom stays as it is, or the mouse is beside the ruler's width. A zoom change
  // has already set the cursor and returned.
  Wave.SetCursor(Wave.GetActiveChannels(), c, false, true);
}
