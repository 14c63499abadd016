/*
 * Follows a dragged wave selection from mouse position to drop. ClassifyDropTarget turns the
 * mouse's place into a drop code, and both UpdateDragCursor, while the button is down, and
 * DropDraggedRegion, at the release, act on that code. The marker's pane, x, frame and channel
 * count live in the shared PaneGesture record; the line is drawn by inversion, so it must be
 * erased with the same values before they change. Over a window of another thread, classification
 * itself runs a blocking OLE drag through OleDragRunner. The two COM objects at the end serve that
 * OLE drag and free themselves by reference count.
 */
#include "program/audio/views/WaveRegionDrag.h"

#include "foundation/errors/TException.h"
#include "foundation/system/TModule.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/controls/ScrollBar.h"
#include "framework/docview/TDocManager.h"
#include "framework/frames/TDockableGadgetWindow.h"
#include "framework/frames/TDropTarget.h"
#include "framework/gadgets/StatusBar.h"
#include "framework/gadgets/TGadget.h"
#include "framework/graphics/TIcon.h"
#include "framework/shell/MDIClient.h"
#include "framework/shell/OnTheFlyActivation.h"
#include "framework/window/TApplication.h"
#include "program/audio/document/RegionXml.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/processing/FadeProcessors.h"
#include "program/audio/processing/ProcessorRegistry.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WaveCompatibility.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WavePaneGesture.h"
#include "program/audio/views/WaveScrollBar.h"
#include "program/audio/views/WaveView.h"
#include "program/shell/CommandIds.h"
#include "program/shell/FailureReports.h"
#include "program/shell/LocalizedTexts.h"

#include <algorithm>
#include <cstring>

namespace {

// String-file entries.
constexpr int kTextCrossfadeTooShort = 306;
constexpr int kTextDropCopy = 405;
constexpr int kTextDropInsert = 406;
constexpr int kTextDropMove = 443;

// GetKeyState sets the high bit for a pressed key, which makes the SHORT negative. The state
// belongs to the message being handled, not to this very instant.
bool KeyDown(int key) {
  return ::GetKeyState(key) < 0;
}

TPoint MousePosition() {
  POINT p{0, 0};
  ::GetCursorPos(&p);
  return TPoint(p.x, p.y);
}

// Null while there is no application or main window; callers must test it before posting to it.
HWND MainWindowHandle(TWindow const& window) {
  TApplication* const app = window.GetApplication();
  if (app == nullptr || app->GetMainWindow() == nullptr)
    return nullptr;
  return app->GetMainWindow()->GetHandle();
}

// The pane a window stands for: itself, or for the line between two panes
// its view's first pane.
WavePane* PaneOfWindow(TWindow* window) {
  if (auto* const pane = dynamic_cast<WavePane*>(window))
    return pane;
  if (dynamic_cast<WavePaneSeparator*>(window) != nullptr) {
    // The separator has no pane of its own, so the way goes through its parent window. The cast
    // also yields null when the parent is not a WaveView.
    auto* const view = dynamic_cast<WaveView*>(GetWindowPtr(::GetParent(window->GetHandle())));
    return view != nullptr ? view->GetFirstPane() : nullptr;
  }
  return nullptr;
}

// Any gadget other than these five counts as nowhere, so a release over it does nothing.
int ButtonCode(int id) {
  switch (id) {
  case kCmPlay:
    return kDropPlayButton;
  case kCmSilence:
    return kDropSilenceButton;
  case kCmDelete:
    return kDropDeleteButton;
  case kCmCut:
    return kDropCutButton;
  case kCmCopy:
    return kDropCopyButton;
  default:
    return kDropNowhere;
  }
}

// Relies on the enum order: mono, left, right and both are the consecutive codes 6 to 9. A code
// added between them would be taken for a plain pane drop.
bool IsPaneCode(int code) {
  return code >= kDropMono && code <= kDropBoth;
}

// The frame a drop lands on in the pane: the magnet, else the frame at x.
std::int64_t DropFrameAt(WavePane& pane, int& x, bool& magnet) {
  // A negative result means that no magnet took hold. x is a reference because the callers place
  // the marker at the value it has after this call.
  std::int64_t frame = pane.SnapToMagnet(x, 63);
  magnet = frame >= 0;
  if (!magnet)
    frame = std::max<std::int64_t>(0, pane.ClientXToFrame(x));
  return frame;
}

// The target's wave window comes to the top of the desktop.
void BringToTop(WavePane* pane) {
  // A DoubleView without a window has no parent to raise.
  if (pane == nullptr || !pane->GetView().GetDoubleView().GetHandle())
    return;
  if (HWND const child = ::GetParent(pane->GetView().GetDoubleView().GetHandle()))
    ::BringWindowToTop(child);
}

} // namespace

bool (*OleDragRunner)(TString<char> const& text) = &StartOleDrag;

// --- Where the mouse is --------------------------------------------------------------

int ClassifyDropTarget(TWave& source, int sourceChannel, std::uint32_t sourceMask,
                       WavePane** target) {
  // Cleared first, so that each early return below leaves the caller with a null pane.
  if (target != nullptr)
    *target = nullptr;
  // The data pointer of the probe is the channel mask itself in pointer form, not an address.
  // Nothing that receives the probe may dereference it.
  TDropableItem const probe(nullptr, 0, reinterpret_cast<void*>(std::uintptr_t(sourceMask)));
  HICON cursor = nullptr;
  // Targets of the window library are asked before the program's own panes, bars and desktop, so
  // they win where both would apply.
  EDropRegionType const region = FindDropTarget(probe, -1, &cursor, true);
  if (region == ActivationRegion)
    return kDropActivationRegion;
  // The target's own code is shifted by 1000, which keeps it apart from the fixed codes: a target
  // code of 3 comes back as 1003.
  if (region == DropRegion && g_currentDropTarget != nullptr)
    return kDropTargetBase + g_currentDropTarget->GetDropCode();

  TPoint const mouse = MousePosition();
  HWND const under = ::WindowFromPoint(mouse);
  if (under == nullptr)
    return kDropNowhere;
  TPaneGesture& g = PaneGesture();
  // The test is by thread, not by process, and holds only once a drag has really begun.
  // QueryContinueDrag uses the same thread test to find the way back.
  if (g.DragStarted && ::GetWindowThreadProcessId(under, nullptr) != ::GetCurrentThreadId()) {
    // The OLE drag below blocks until it ends, so the marker has to go before it starts or it
    // would stay in the pane meanwhile.
    EraseDropMarker();
    if (source.SelectionStart < 0)
      return kDropNowhere;
    std::int32_t const range[2] = {static_cast<std::int32_t>(source.SelectionStart),
                                   static_cast<std::int32_t>(source.SelectionEnd)};
    TString<char> const text = BuildRegionXml(source, range, false);
    if (text.IsEmpty())
      return kDropNowhere;
    // True means the button is still down and the drag goes on here, hence nowhere for the moment.
    // False means the button was released, which UpdateDragCursor takes as the end of the gesture.
    return OleDragRunner(text) ? kDropNowhere : kDropOutside;
  }
  // Windows that do not belong to the framework have no window object and count as nowhere.
  TWindow* const window = GetWindowPtr(under);
  if (window == nullptr)
    return kDropNowhere;
  if (dynamic_cast<MDIClient*>(window) != nullptr)
    return kDropDesktop;
  if (auto* const bar = dynamic_cast<TDockableControlBar*>(window)) {
    TPoint point = mouse;
    bar->ScreenToClient(point);
    TGadget* const gadget = bar->GadgetFromPoint(point);
    return gadget != nullptr ? ButtonCode(gadget->GetId()) : kDropNowhere;
  }
  WavePane* const pane = PaneOfWindow(window);
  if (pane == nullptr)
    return kDropNowhere;
  if (target != nullptr)
    *target = pane;
  TPoint point = mouse;
  pane->ScreenToClient(point);
  TWave& wave = pane->GetWave();
  std::int64_t const f = pane->ClientXToFrame(point.x);
  // Both ends count as inside. A wave without a selection has a negative start and is never
  // inside.
  bool const inside = wave.SelectionStart >= 0 && wave.SelectionEnd >= wave.SelectionStart &&
                      f >= wave.SelectionStart && f <= wave.SelectionEnd;
  bool const sameWave = &wave == &source;
  int const channel = pane->GetChannel();
  if (sameWave && inside) {
    // Within the source's own selection a one-channel region can still go to the other channel.
    // With mask 3, or over the channel it came from, there is nowhere new to put it.
    if (channel != sourceChannel && sourceMask != 3)
      return channel == 0 ? kDropLeft : kDropRight;
    return kDropOwnSelection;
  }
  // In a two-pane view a one-channel region can go to one channel or both. The lower half of the
  // channel 0 pane and the upper half of the channel 1 pane stand for both; the other halves, and
  // any place inside the selection, stand for the pane's own channel.
  bool const upper = point.y < pane->GetClientRect().Height() / 2;
  int code = kDropNowhere;
  if (pane->GetOtherPane() == nullptr)
    code = kDropMono;
  else if (sourceMask == 3)
    code = kDropBoth;
  else if (channel == 1)
    code = inside || !upper ? kDropRight : kDropBoth;
  else
    code = inside || upper ? kDropLeft : kDropBoth;
  // Over a selection in another wave the drop becomes a crossfade, provided the channel is among
  // the selected ones. Example: code left with active mask 3 gives crossfade both, with 1
  // crossfade left, and with 2 it stays a plain drop on the left.
  if (!sameWave && inside) {
    std::uint32_t const active = wave.GetActiveChannels();
    switch (code) {
    case kDropMono:
      code = kDropCrossfadeMono;
      break;
    case kDropLeft:
      code = active == 1 ? kDropCrossfadeLeft : active == 3 ? kDropCrossfadeBoth : kDropLeft;
      break;
    case kDropBoth:
      code = kDropCrossfadeBoth;
      break;
    case kDropRight:
      code = active == 2 ? kDropCrossfadeRight : active == 3 ? kDropCrossfadeBoth : kDropRight;
      break;
    default:
      break;
    }
  }
  return code;
}

// --- The marker ----------------------------------------------------------------------

void DrawDropMarker(WavePane* pane, std::int64_t frame, int x, int count) {
  if (pane == nullptr || !pane->GetHandle())
    return;
  // With a count of 2 the line also runs through the other pane, at the same x.
  WavePane* const panes[2] = {pane, count == 2 ? pane->GetOtherPane() : nullptr};
  for (WavePane* const p : panes) {
    if (p == nullptr || !p->GetHandle())
      continue;
    HDC const dc = ::GetDC(p->GetHandle());
    // With a black pen this mode inverts the pixels beneath, so a second identical call restores
    // them. That is why erasing needs no repaint.
    int const oldRop = ::SetROP2(dc, R2_NOTXORPEN);
    HGDIOBJ const oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    TRect const client = p->GetClientRect();
    ::MoveToEx(dc, x, client.top, nullptr);
    ::LineTo(dc, x, client.bottom);
    ::SelectObject(dc, oldPen);
    ::SetROP2(dc, oldRop);
    ::ReleaseDC(p->GetHandle(), dc);
  }
  // EraseDropMarker passes -1 here, so erasing leaves the status position alone.
  if (frame >= 0) {
    SetForcedStatusPosition(frame);
    pane->GetView().ShowPositionInStatusBar(-1, false);
  }
}

void EraseDropMarker() {
  TPaneGesture& g = PaneGesture();
  // The recorded values must be the ones used for drawing; any other x or count would add a line
  // instead of removing one.
  if (g.MarkerPane != nullptr)
    DrawDropMarker(g.MarkerPane, -1, g.MarkerX, g.MarkerCount);
  g.MarkerPane = nullptr;
  g.MarkerCount = 0;
  g.MarkerFrame = -1;
}

namespace {

void ShowMarker(WavePane& pane, int x, std::int64_t frame, int count) {
  TPaneGesture& g = PaneGesture();
  // An unchanged marker is left standing, which avoids flicker while mouse messages repeat at one
  // spot.
  if (g.MarkerPane == &pane && g.MarkerX == x && g.MarkerCount == count)
    return;
  if (WaveScrollBar* const bar = pane.GetView().GetHScroll())
    bar->EnableAutoScroll(pane, pane, false);
  // The old line must go while the record still holds its values; only then may the new ones be
  // stored.
  EraseDropMarker();
  DrawDropMarker(&pane, frame, x, count);
  g.MarkerPane = &pane;
  g.MarkerX = x;
  g.MarkerFrame = frame;
  g.MarkerCount = count;
}

} // namespace

// --- The cursor during a drag -----------------------------------------------------------

void UpdateDragCursor(WavePane& pane) {
  TWave& source = pane.GetWave();
  // Without a selection the mask is 0, since the active channels would then describe no region.
  std::uint32_t const mask = source.SelectionStart < 0 ? 0u : source.GetActiveChannels();
  WavePane* target = nullptr;
  int const code = ClassifyDropTarget(source, pane.GetChannel(), mask, &target);
  if (code == kDropOutside) {
    // Released outside the program: the gesture ends and nothing changes.
    TPaneGesture& g = PaneGesture();
    // Both flags are cleared before the release handler is called, so that it does not find a drag
    // in progress.
    g.DragStarted = false;
    g.PressInside = false;
    TPoint nowhere(-1, -1);
    pane.EvLButtonUp(0, nowhere);
    return;
  }
  // Shift or Alt means move rather than copy; DropDraggedRegion tests the same keys, so the cursor
  // agrees with what the drop will do.
  bool const modified = KeyDown(VK_SHIFT) || KeyDown(VK_MENU);
  bool const ctrl = KeyDown(VK_CONTROL);
  int id = 17037;
  switch (code) {
  case kDropDesktop: {
    bool const stereo = source.IsStereoSelection();
    // Ctrl swaps the two cursors: a stereo selection shows 111 and with Ctrl 101, a mono one the
    // reverse.
    id = stereo ? (ctrl ? 101 : 111) : (ctrl ? 111 : 101);
    break;
  }
  case kDropOwnSelection:
    id = source.IsStereoSelection() ? 531 : source.GetActiveChannels() == 1 ? 311 : 571;
    break;
  case kDropMono:
    id = modified ? 451 : 401;
    break;
  case kDropLeft:
    id = modified ? 421 : 371;
    break;
  case kDropRight:
    id = modified ? 431 : 381;
    break;
  case kDropBoth:
    id = modified ? 441 : 411;
    break;
  case kDropDeleteButton:
    id = 231;
    break;
  case kDropSilenceButton:
    id = 241;
    break;
  case kDropCopyButton:
    // A clipboard wave keeps the default cursor over the copy and cut buttons.
    id = source.IsClipboard() ? 17037 : 251;
    break;
  case kDropCutButton:
    id = source.IsClipboard() ? 17037 : 321;
    break;
  case kDropPlayButton:
    id = 261;
    break;
  case kDropCrossfadeMono:
  case kDropCrossfadeBoth:
    id = 661;
    break;
  case kDropCrossfadeLeft:
    id = 671;
    break;
  case kDropCrossfadeRight:
    id = 681;
    break;
  case kDropActivationRegion:
    // Zero skips the SetCursor below and leaves the present cursor in place.
    id = 0;
    break;
  default:
    if (code >= kDropTargetBase && g_currentDropTarget != nullptr) {
      id = g_currentDropTarget->MapRegionToCursorId(TDropableItem());
      if (id == 0)
        id = 17037;
    }
    break;
  }
  if (id != 0)
    ::SetCursor(Uvelle::LoadFrameworkCursor(id));
  TPoint const mouse = MousePosition();
  if (code == kDropDesktop || code == kDropBoth)
    OnTheFlyMdiActivate(mouse, 0);
  if (IsPaneCode(code) && target != nullptr) {
    TPoint point = mouse;
    target->ScreenToClient(point);
    int x = point.x;
    bool magnet = false;
    std::int64_t const frame = DropFrameAt(*target, x, magnet);
    ShowMarker(*target, x, frame, code == kDropBoth ? 2 : 1);
  } else if (code >= kDropTargetBase && g_currentDropTarget != nullptr) {
    if (WaveScrollBar* const bar = pane.GetView().GetHScroll())
      bar->DisableAutoScroll();
    TPoint point = mouse;
    // The target expects the point in the client coordinates of its own window, not those of the
    // dragging pane.
    if (TWindow* const window = g_currentDropTarget->GetWindow())
      window->ScreenToClient(point);
    g_currentDropTarget->OnMovingOverDropRegion(TDropableItem(), &point);
  } else if (g_currentDropTarget != nullptr) {
    // A null point tells the target that the mouse is not over its region.
    g_currentDropTarget->OnMovingOverDropRegion(TDropableItem(), nullptr);
  } else {
    EraseDropMarker();
  }
}

// --- The drop ------------------------------------------------------------------------------

void DropDraggedRegion(WavePane& pane, TPoint const& point, unsigned modKeys) {
  if (g_currentDropTarget != nullptr)
    g_currentDropTarget->OnMovingOverDropRegion(TDropableItem(), nullptr);
  TWave& source = pane.GetWave();
  // The place is classified anew at the release, so the drop does not depend on the last mouse
  // move having been handled. Codes without a branch below, such as nowhere or own selection,
  // change nothing.
  std::uint32_t const active = source.SelectionStart < 0 ? 0u : source.GetActiveChannels();
  WavePane* target = nullptr;
  int const code = ClassifyDropTarget(source, pane.GetChannel(), active, &target);
  bool const move = (modKeys & MK_SHIFT) != 0 || KeyDown(VK_SHIFT) || KeyDown(VK_MENU);
  bool const ctrl = (modKeys & MK_CONTROL) != 0 || KeyDown(VK_CONTROL);
  // The bounds are copied before any edit, because the edits below can change the source's
  // selection.
  std::int64_t const start = source.SelectionStart;
  std::int64_t const end = source.SelectionEnd;
  // The inverted line has to go before the waves change and the panes are repainted, or a later
  // erase would draw a stray line.
  EraseDropMarker();
  try {
    if (code == kDropDesktop) {
      TPoint at = MousePosition();
      if (TApplication* const app = pane.GetApplication())
        if (app->GetMainWindow() != nullptr && app->GetMainWindow()->GetClientWindow() != nullptr)
          app->GetMainWindow()->GetClientWindow()->ScreenToClient(at);
      CopyToNewWindow(source, at, ctrl);
    } else if (IsPaneCode(code) && target != nullptr && start >= 0) {
      // Mono and left both mean channel bit 1, right means 2 and both means 3.
      std::uint32_t const mask = code == kDropRight ? 2u : code == kDropBoth ? 3u : 1u;
      TWave& destination = target->GetWave();
      TPoint client = MousePosition();
      target->ScreenToClient(client);
      int x = client.x;
      bool magnet = false;
      std::int64_t d = DropFrameAt(*target, x, magnet);
      TWaveToggles const& toggles = WaveToggles();
      // A magnet hit is kept exactly. Otherwise the frame may move to a zero crossing when Snap is
      // on, and with SnapHZoom also set only at a time zoom code of 2 or less.
      if (!magnet && toggles.Snap && (!toggles.SnapHZoom || target->GetView().TimeZoom.Code <= 2))
        d = destination.FindZeroCrossing(toggles.RightSlope, mask, d, destination.GetLength() - 1);
      if (move) {
        if (&destination != &source) {
          // Compatibility is tested before the Cut, so that a refused move leaves the source
          // untouched.
          if (AreWavesCompatible(&destination, &source, true, true)) {
            // The object lives to the end of the block and so spans the whole edit.
            AutoDisplayDuration const duration(ProgramText(kTextDropMove));
            source.Cut(true);
            // A paste goes over the target's selection: one elsewhere is not
            // where the drop points and must not be replaced.
            destination.ClearSelection(false);
            destination.SetCursor(mask, d, false, true);
            destination.Paste(0, 1);
          }
        } else if (AreWavesCompatible(&source, &source, true, true)) {
          AutoDisplayDuration const duration(ProgramText(kTextDropMove));
          // Within one wave the move is a single call. Cutting first would shift the frames behind
          // the cut and make d point elsewhere.
          source.MoveRange(mask, d, active, start, end, true);
        }
      } else if (AreWavesCompatible(&destination, &source, true, true)) {
        AutoDisplayDuration const duration(ProgramText(kTextDropCopy));
        destination.InsertWave(d, mask, 0, source, start, end, active, true, true, true, true,
                               TString<char>(ProgramText(kTextDropInsert)));
      }
      BringToTop(target);
    } else if (code >= kDropDeleteButton && code <= kDropCutButton) {
      // The order must follow the drop codes 10 to 13. Example: the copy button, 12, gives index 2
      // and so kCmCopy. The command is posted, so it runs only after this drop has returned.
      static UINT const commands[] = {kCmDelete, kCmSilence, kCmCopy, kCmCut};
      if (HWND const main = MainWindowHandle(pane))
        ::PostMessageA(main, WM_COMMAND, commands[code - kDropDeleteButton], 0);
    } else if (code == kDropPlayButton) {
      if (start >= 0)
        source.Play(1, kPlaySelection, start, 0, nullptr, 0);
    } else if (code >= kDropCrossfadeMono && code <= kDropCrossfadeBoth && target != nullptr &&
               start >= 0) {
      std::uint32_t const mask = code == kDropCrossfadeRight  ? 2u
                                 : code == kDropCrossfadeBoth ? 3u
                                                              : 1u;
      TWave& destination = target->GetWave();
      // The source must be at least as long as the selection it fades into. Example: 4000 frames
      // over a selection of 5000 are refused, 5000 over 5000 are accepted.
      if (end - start < destination.SelectionEnd - destination.SelectionStart) {
        UvelleMessageBox(nullptr, ProgramText(kTextCrossfadeTooShort),
                         gModule != nullptr ? gModule->GetName() : nullptr, MB_OK | MB_ICONSTOP);
      } else if (AreWavesCompatible(&destination, &source, true, true)) {
        XFadeOpcodes fallback;
        // The cast gives null for a missing entry as well as for one of another type; the
        // default-constructed settings then take over.
        auto const* settings = dynamic_cast<XFadeOpcodes const*>(GetProcessorSettings(16));
        ApplyFade(destination, mask, static_cast<std::int32_t>(destination.SelectionStart),
                  static_cast<std::int32_t>(destination.SelectionEnd),
                  settings != nullptr ? *settings : fallback, source,
                  static_cast<std::int32_t>(start), static_cast<std::int32_t>(end), true);
        BringToTop(target);
      }
    } else if (code >= kDropTargetBase && g_currentDropTarget != nullptr) {
      // The mouse is given back before the target's code runs, so that it does not work under the
      // dragging pane's capture.
      if (::GetCapture() != nullptr)
        ::ReleaseCapture();
      // Here the item carries a real address, but of a local: a target that needs the values after
      // OnDropSource returns must copy them.
      TWaveRegionDropData data{&source, active, start, end};
      TDropableItem const item(nullptr, 0, &data);
      g_currentDropTarget->OnDropSource(item, 0);
    }
  } catch (AException const& error) {
    // A failure in any branch ends here as a report and does not pass on into the caller's mouse
    // handling.
    ReportFailure(error, TReportTime::kNow);
  }
  (void)point;
}

// --- The pane as a drop target of the window library --------------------------------------

void WavePaneDropTarget::OnDropSource(TDropableItem const&, long) {}

// The pane never claims a region through this interface; ClassifyDropTarget recognizes panes by
// their window instead.
EDropRegionType WavePaneDropTarget::FindDropRegion(TDropableItem const&, TPoint const&) {
  return NoDropRegion;
}

int WavePaneDropTarget::MapRegionToCursorId(TDropableItem const& item) const {
  // The channel mask in Values[0] comes from OnMovingOverDropRegion; 411 and 401 are the cursors
  // UpdateDragCursor shows for both channels and for mono.
  if (item.Type != 2 && item.Type != 3)
    return 0;
  return RegionInfo.Values[0] == 3 ? 411 : 401;
}

void WavePaneDropTarget::OnEnteringDropRegion(TDropableItem const&, TPoint const&) {
  // Only the record is dropped and nothing is drawn, so the next EraseDropMarker finds no pane and
  // does nothing.
  PaneGesture().MarkerPane = nullptr;
}

void WavePaneDropTarget::OnMovingOverDropRegion(TDropableItem const& item, TPoint const* point) {
  if ((item.Type != 2 && item.Type != 3) || point == nullptr)
    return;
  auto* const pane = static_cast<WavePane*>(Window);
  // Without data the mask of an earlier call stays in force. The cast requires that items of type
  // 2 or 3 carry a TWaveRegionDropData.
  if (item.Data != nullptr)
    RegionInfo.Values[0] =
        static_cast<std::int32_t>(static_cast<TWaveRegionDropData const*>(item.Data)->Channels);
  // Erasing comes before the new line is drawn and recorded, for the same reason as in ShowMarker.
  EraseDropMarker();
  int x = point->x;
  bool magnet = false;
  std::int64_t const frame = DropFrameAt(*pane, x, magnet);
  RegionInfo.Values[1] = static_cast<std::int32_t>(frame);
  int const count = RegionInfo.Values[0] == 3 ? 2 : 1;
  DrawDropMarker(pane, frame, x, count);
  TPaneGesture& g = PaneGesture();
  g.MarkerPane = pane;
  g.MarkerX = x;
  g.MarkerFrame = frame;
  g.MarkerCount = count;
  TPoint screen = *point;
  pane->ClientToScreen(screen);
  OnTheFlyMdiActivate(screen, 0);
}

void WavePaneDropTarget::OnLeavingDropRegion() {
  EraseDropMarker();
}

// --- OLE ----------------------------------------------------------------------------------

TOleDataObject::TOleDataObject(char const* text) {
  // A null text becomes an empty string; the extra byte holds the terminator even then.
  Length = text != nullptr ? std::strlen(text) : 0;
  Text = new char[Length + 1];
  if (Length != 0)
    std::memcpy(Text, text, Length);
  Text[Length] = '\0';
}

TOleDataObject::~TOleDataObject() {
  delete[] Text;
}

HRESULT STDMETHODCALLTYPE TOleDataObject::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr)
    return E_POINTER;
  // Under the COM rules each pointer handed out carries a reference of its own, and a refused
  // request sets the result to null.
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
    *object = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TOleDataObject::AddRef() {
  return static_cast<ULONG>(::InterlockedIncrement(&References));
}

ULONG STDMETHODCALLTYPE TOleDataObject::Release() {
  // The count is kept in a local because the member is gone once the object has deleted itself.
  LONG const left = ::InterlockedDecrement(&References);
  if (left == 0)
    delete this;
  return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE TOleDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (format == nullptr || medium == nullptr)
    return E_INVALIDARG;
  // The format asks for a set of media as bits, so it is enough that global memory is among them.
  if (format->cfFormat != CF_TEXT || format->dwAspect != DVASPECT_CONTENT ||
      (format->tymed & TYMED_HGLOBAL) == 0)
    return DV_E_FORMATETC;
  // The block is zeroed and one byte longer than the text, so copying Length bytes leaves it
  // terminated.
  HGLOBAL const memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, Length + 1);
  if (memory == nullptr)
    return E_OUTOFMEMORY;
  void* const bytes = ::GlobalLock(memory);
  if (bytes == nullptr) {
    ::GlobalFree(memory);
    return E_OUTOFMEMORY;
  }
  std::memcpy(bytes, Text, Length);
  ::GlobalUnlock(memory);
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = memory;
  // With no release object named, the receiver owns the memory and frees it through
  // ReleaseStgMedium.
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TOleDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TOleDataObject::QueryGetData(FORMATETC* format) {
  // Only the clipboard format is looked at here; GetData also tests aspect and medium and can
  // still refuse.
  return format != nullptr && format->cfFormat == CF_TEXT ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE TOleDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TOleDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TOleDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC** out) {
  // The result is set to null so that a caller ignoring the error code does not use a stray
  // pointer.
  if (out != nullptr)
    *out = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TOleDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE TOleDataObject::DUnadvise(DWORD) {
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE TOleDataObject::EnumDAdvise(IEnumSTATDATA**) {
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE TOleDropSource::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr)
    return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
    *object = static_cast<IDropSource*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TOleDropSource::AddRef() {
  return static_cast<ULONG>(::InterlockedIncrement(&References));
}

ULONG STDMETHODCALLTYPE TOleDropSource::Release() {
  LONG const left = ::InterlockedDecrement(&References);
  if (left == 0)
    delete this;
  return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE TOleDropSource::QueryContinueDrag(BOOL escape, DWORD keys) {
  POINT mouse{0, 0};
  ::GetCursorPos(&mouse);
  // This test comes before the button test, so a release over a window of this thread cancels the
  // OLE drag instead of dropping the text there.
  HWND const under = ::WindowFromPoint(mouse);
  // Back over a window of the program: the OLE drag gives way to the
  // program's own, which goes on.
  if (escape ||
      (under != nullptr && ::GetWindowThreadProcessId(under, nullptr) == ::GetCurrentThreadId()))
    return DRAGDROP_S_CANCEL;
  // The drag runs on the left button alone; letting it go elsewhere completes the drop.
  if ((keys & MK_LBUTTON) == 0)
    return DRAGDROP_S_DROP;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TOleDropSource::GiveFeedback(DWORD) {
  return DRAGDROP_S_USEDEFAULTCURSORS;
}

bool StartOleDrag(TString<char> const& text) {
  HWND const captured = ::GetCapture();
  // DoDragDrop tracks the mouse itself, so the pane's capture is released first and remembered for
  // the way back. The thread must have OLE initialized before this call.
  if (captured != nullptr)
    ::ReleaseCapture();
  auto* const data = new TOleDataObject(text.c_str());
  auto* const dropSource = new TOleDropSource;
  DWORD effect = 0;
  ::DoDragDrop(data, dropSource, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
  // Both objects start with one reference, held here. A receiver that still holds the data object
  // keeps it alive beyond this Release.
  data->Release();
  dropSource->Release();
  // The button's present state is asked for, since the drag loop has consumed the mouse messages.
  // It is also still down after Escape, and then the program's own drag resumes with the capture
  // restored.
  if (::GetAsyncKeyState(VK_LBUTTON) < 0) {
    if (captured != nullptr)
      ::SetCapture(captured);
    return true;
  }
  return false;
}
