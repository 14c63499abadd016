/*
 * Puts a wave document on screen as a stacked pair of wave views, an optional overview above a
 * main view, inside an MDI child. CreateWaveView builds the pair first and then the child around
 * it; once the window exists, SetupWindow makes the inner views and Layout divides the height
 * between them. Document changes arrive as numbered messages in OnViewMessage, which passes them
 * on to the panes of both views. File-level globals hold the active view and document, the wheel
 * remainder and the status bar gadgets, and wave windows share them: activation sets the first
 * two, while the gadgets are checked against the live bar before use.
 */
#include "program/audio/views/DoubleView.h"

#include "foundation/system/TSystem.h"
#include "framework/docview/TDocManager.h"
#include "framework/frames/TDropTarget.h"
#include "framework/gadgets/StatusBar.h"
#include "framework/gadgets/TControlBar.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/TApplication.h"
#include "framework/window/TMenuDescr.h"
#include "program/audio/document/NewWave.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/views/ShadowBar.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WavePaneGesture.h"
#include "program/audio/views/WaveScrollBar.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/WaveViewGlobalMemento.h"
#include "program/shell/FailureReports.h"
#include "program/shell/ProgramGlobals.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// Not owned. Activation of a child sets this and g_activeDocument together, and deactivation or
// the view's destructor clears them together, so code that finds one set can rely on the other.
DoubleView* g_activeDoubleView = nullptr;
TWave* g_activeDocument = nullptr;
// True while CreateWaveView runs; a local object there resets it on every return and on an
// exception.
bool g_creatingWaveView = false;
// Wheel movement that has not yet added up to a full notch. It is one value for the program, so a
// part notch turned over one wave window carries over to the next unless ResetWheelRemainder is
// called.
int g_wheelRemainder = 0;

constexpr int kDefaultOverviewHeight = 80;
constexpr int kChildMenu = 2;
constexpr int kNotch = 120;

// Five double-view blocks wait in reserve, so that four of five windows
// open without a heap allocation for their double view. They come from the
// process heap: a thread's default heap goes with its thread, and a block
// reserved on one UI thread may serve a window of a later one.
constexpr int kReserveSize = 5;
void* g_reserve[kReserveSize] = {};
int g_reserveCount = 0;

// Hands out blocks from the top of the array down: after a fill the first caller gets
// g_reserve[4], the fifth gets g_reserve[0], and the sixth call fills the array again. The blocks
// have the size asked for by the call that did the filling, so requests must be of one size.
void* TakeReserveBlock(std::size_t size) {
  if (g_reserveCount == 0) {
    for (int i = 0; i < kReserveSize; ++i) {
      g_reserve[i] = ::HeapAlloc(::GetProcessHeap(), 0, size);
      if (g_reserve[i] == nullptr)
        throw std::bad_alloc();
    }
    g_reserveCount = kReserveSize;
  }
  return g_reserve[--g_reserveCount];
}

// A null module counts as not having the resource, so callers can pass the result of a module
// getter without testing it first.
bool ResourceExists(TModule* module, int id, LPCSTR type) {
  return module != nullptr && ::FindResourceA(module->GetHandle(), MAKEINTRESOURCEA(id), type);
}

} // namespace

DoubleView* GetActiveDoubleView() {
  return g_activeDoubleView;
}

TWave* GetActiveWaveDocument() {
  return g_activeDocument;
}

bool IsCreatingWaveView() {
  return g_creatingWaveView;
}

int GetWheelRemainder() {
  return g_wheelRemainder;
}

void ResetWheelRemainder() {
  g_wheelRemainder = 0;
}

// --- Double view -------------------------------------------------------------------

DoubleView::DoubleView(TWindow* parent, TWave& document, WaveViewGlobalMemento const* placement)
    : TWindow(parent, nullptr), TLayoutWindow(parent),
      TAudioObjectView(document, document, "DWaveView", this),
      Memento(new WaveViewGlobalMemento(placement)), Document(document),
      KnownLength(static_cast<std::int32_t>(document.GetLength())) {
  // WS_CLIPCHILDREN keeps this window's own painting off the inner views, which cover its client
  // area.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  std::int64_t const length = document.GetLength();
  // The placement may come from a longer wave. A start position at or past this document's end
  // would show nothing, so it falls back to frame 0: with 1000 frames, 999 is kept and 1000
  // becomes 0.
  for (std::int32_t* value :
       {&Memento->RulerOrigin[0], &Memento->RulerOrigin[1], &Memento->Left[0], &Memento->Left[1]})
    if (*value >= length)
      *value = 0;
  SetBkgndColor(TColor::Transparent);
  bool open;
  TDocManager* const manager = DocManager();
  // While a saved desktop is being restored, the stored height decides whether the overview opens.
  // Otherwise one of two user settings decides, chosen by how many views the document has.
  if (manager != nullptr && manager->IsNowRestoringLayout())
    open = Memento->OverviewHeight > 0;
  else
    open = (DoubleViewSettings().OpenOverView && document.GetNumView() < 2) ||
           (DoubleViewSettings().OpenOverView2 && document.GetNumView() >= 2);
  Memento->Display.OverviewOpen = open ? 1 : 0;
  OverviewHeightNow =
      Memento->OverviewHeight > 0 ? Memento->OverviewHeight : kDefaultOverviewHeight;
}

DoubleView::~DoubleView() {
  // Clears the globals only if they refer to this view; another window may have become active
  // since, and its entry must stay.
  if (g_activeDoubleView == this) {
    g_activeDoubleView = nullptr;
    g_activeDocument = nullptr;
  }
  delete Memento;
}

void* DoubleView::operator new(std::size_t size) {
  return TakeReserveBlock(size);
}

// Must match TakeReserveBlock, which allocates from the process heap. The block goes back to that
// heap and not into the reserve, so g_reserveCount does not change here.
void DoubleView::operator delete(void* block) {
  ::HeapFree(::GetProcessHeap(), 0, block);
}

bool DoubleView::IsOverviewOpen() const {
  return Memento->Display.OverviewOpen != 0;
}

// Stores the new view in its member before Create, so code reached during creation already finds
// it. If Create throws, the member stays set on a view that may have no window, which is why
// Layout and SetupWindow test the handle as well as the pointer.
WaveView* DoubleView::MakeView(bool overview) {
  auto* const view = new WaveView(this, Document, overview, *Memento, *this);
  if (overview)
    view->GetAttr().Style &= ~WS_CLIPSIBLINGS;
  else
    view->GetAttr().Style |= WS_CLIPSIBLINGS;
  (overview ? OverviewView : MainView) = view;
  view->Create();
  return view;
}

void DoubleView::SetupWindow() {
  TLayoutWindow::SetupWindow();
  try {
    if (IsOverviewOpen())
      MakeView(true);
    MakeView(false);
    ArrangeViews(Memento->OverviewHeight, false);
  } catch (AException const& e) {
    // The window stays usable without the view that failed; once it is up
    // the user learns why a view is missing.
    ReportFailure(e, TReportTime::kAfterCurrentMessage);
  } catch (std::bad_alloc const&) {
    ReportFailure(TException(nullptr, ERROR_NOT_ENOUGH_MEMORY), TReportTime::kAfterCurrentMessage);
  }
  SetupDone = true;
  Layout();
  // The views get an explicit size call with their final client area, because MoveWindow sends no
  // WM_SIZE when the size stays the same, and a view must still arrange its own contents once.
  for (WaveView* view : {OverviewView, MainView}) {
    if (view == nullptr || !view->GetHandle())
      continue;
    TSize size(view->GetClientRect().Width(), view->GetClientRect().Height());
    view->EvSize(SIZE_RESTORED, size);
  }
}

// Zero or less selects the default of 80 pixels. The height is stored even when no overview
// exists; Layout ignores it in that case. Pass false for relayout when the caller runs Layout
// itself, as SetupWindow does.
void DoubleView::ArrangeViews(int overviewHeight, bool relayout) {
  OverviewHeightNow = overviewHeight > 0 ? overviewHeight : kDefaultOverviewHeight;
  if (relayout)
    Layout();
}

// The overview takes its height from the top and the main view gets the rest. With a client height
// of 300 and an overview of 80, the main view starts at 80 and is 220 high; in a client only 50
// high the overview is cut to 50 and the main view gets 0, never a negative height.
void DoubleView::Layout() {
  if (!GetHandle())
    return;
  TRect const client = GetClientRect();
  int top = 0;
  if (OverviewView != nullptr && OverviewView->GetHandle()) {
    top = std::min(OverviewHeightNow, static_cast<int>(client.Height()));
    ::MoveWindow(OverviewView->GetHandle(), 0, 0, client.Width(), top, TRUE);
  }
  if (MainView != nullptr && MainView->GetHandle())
    ::MoveWindow(MainView->GetHandle(), 0, top, client.Width(), client.Height() - top, TRUE);
}

void DoubleView::EvSize(unsigned sizeType, TSize& size) {
  TWindow::EvSize(sizeType, size);
  // A minimized window reports no useful client size, and laying out then would squeeze both views
  // to nothing.
  if (sizeType != SIZE_MINIMIZED)
    Layout();
}

// Opens, resizes or closes the overview: a positive height is used as given, 0 closes, and a
// negative one takes a quarter of the parent window's height, so a 400-pixel child gives 100.
// Without a parent a negative height becomes 0 and therefore closes.
void DoubleView::SetOverviewHeight(int height) {
  if (height < 0) {
    TWindow* const child = GetParentO();
    height = child != nullptr ? static_cast<int>(child->GetWindowRect().Height()) / 4 : 0;
  }
  if (!IsOverviewOpen() && height == 0)
    return;
  Memento->Display.OverviewOpen = height != 0 ? 1 : 0;
  if (OverviewView == nullptr && height != 0) {
    MakeView(true);
    if (MainView != nullptr)
      MainView->Relayout();
  } else if (OverviewView != nullptr && height == 0) {
    // Index 1 of these memento arrays belongs to the overview. The values must be read here,
    // before the view is deleted below.
    Memento->Zoom[1] = OverviewView->TimeZoom.Code;
    Memento->LevelZoom[1] = OverviewView->LevelZoom.Code;
    Memento->Left[1] = static_cast<std::int32_t>(OverviewView->GetLeftSample());
    // The memento now carries the overview's state, which a reopened
    // overview takes up instead of fitting itself anew.
    Memento->IsDefault = 0;
    // The member is cleared before the window is destroyed, so that messages handled during the
    // teardown find no overview instead of one half gone.
    WaveView* const gone = OverviewView;
    OverviewView = nullptr;
    gone->Destroy(0);
    delete gone;
    if (MainView != nullptr)
      MainView->Relayout();
  }
  // Closing leaves the stored height alone, so the memento keeps the last height that was really
  // used.
  if (height > 0)
    Memento->OverviewHeight = height;
  // Both views are hidden while they are rearranged and shown again afterwards, so the steps in
  // between do not appear on screen.
  for (WaveView* view : {OverviewView, MainView})
    if (view != nullptr)
      view->ShowWindow(SW_HIDE);
  ArrangeViews(height, true);
  for (WaveView* view : {OverviewView, MainView})
    if (view != nullptr)
      view->ShowWindow(SW_SHOW);
}

void DoubleView::CopyFlagToDocument() {
  // The document keeps no view flag words of its own; nothing to copy.
}

// Anything that is not the main view, null included, is answered with the main view. The result is
// null when the other view does not exist, for instance for the main view while the overview is
// closed.
WaveView* DoubleView::GetOtherView(WaveView* view) {
  CopyFlagToDocument();
  return view == MainView ? OverviewView : MainView;
}

// A tenth of the main pane's width, held between 10 and 1000: a pane of 800 pixels gives 80, one
// of 50 gives 10 instead of 5, and with no main view the result is 10.
int DoubleView::GetArrowStep() {
  CopyFlagToDocument();
  int const width = MainView != nullptr ? MainView->GetPaneWidth() : 0;
  return std::clamp(width / 10, 10, 1000);
}

void DoubleView::RefreshOverviewShadow() {
  if (OverviewView != nullptr && OverviewView->GetShadowBar() != nullptr)
    OverviewView->GetShadowBar()->Update();
}

std::int64_t DoubleView::GetLeftSample() const {
  return MainView != nullptr ? MainView->GetLeftSample() : 0;
}

void DoubleView::InvalidateTimeScales() {
  for (WaveView* view : {MainView, OverviewView})
    if (view != nullptr && view->GetTimeRuler() != nullptr && view->GetTimeRuler()->GetHandle())
      view->GetTimeRuler()->Invalidate(false);
}

// Calls the function for the panes that exist, main view first. A view may have no pane for a
// channel, so GetPane's null is skipped; the data pointer is passed through untouched.
void DoubleView::ForEachPane(void (*function)(WavePane& pane, void* data), void* data) {
  for (WaveView* view : {MainView, OverviewView})
    if (view != nullptr)
      for (int channel = 0; channel < 2; ++channel)
        if (WavePane* const pane = view->GetPane(channel))
          function(*pane, data);
}

void DoubleView::ForEachTimeScale(void (*function)(TWindow& scale, void* data), void* data) {
  for (WaveView* view : {MainView, OverviewView})
    if (view != nullptr && view->GetTimeRuler() != nullptr)
      function(*view->GetTimeRuler(), data);
}

// Moves marker 1, the play position, where marker 0 is the cursor; -1 for both values takes it
// away. When a pane's MoveMarker answers false, the remaining channel of that view is skipped, but
// the other view still gets its turn.
void DoubleView::ShowPlayPosition(long a, long b) {
  for (WaveView* view : {MainView, OverviewView}) {
    if (view == nullptr)
      continue;
    for (int channel = 0; channel < 2; ++channel) {
      WavePane* const pane = view->GetPane(channel);
      if (pane != nullptr && !pane->MoveMarker(1, a, b, nullptr, false))
        break;
    }
  }
}

// Brings the zoom range into line with a changed document length. KnownLength remembers the length
// last handled, so repeated redraw messages return early, and it is updated only at the end
// because the code before needs the old value to recognize a wave that was empty.
void DoubleView::AdaptToNewLength() {
  CopyFlagToDocument();
  std::int32_t const length = static_cast<std::int32_t>(Document.GetLength());
  if (length == KnownLength)
    return;
  // A window not yet sized has no width: it takes the limit of a 2-pixel one
  // rather than dividing by zero.
  int const width = MainView != nullptr && MainView->GetHandle()
                        ? static_cast<int>(MainView->GetClientRect().Width())
                        : 0;
  // A negative zoom code means frames per pixel. The limit is the zoom at which the whole wave
  // fills half the main view's width: 441000 frames in 800 pixels give 441000 / -400 = -1102. Both
  // views get this same limit.
  std::int32_t const limit = length / -(std::max(2, width) / 2);
  for (WaveView* view : {MainView, OverviewView})
    if (view != nullptr)
      view->ApplyUsableZoom(limit);
  // A wave that was empty had no meaningful zoom, so its first content is fitted to the pane:
  // 441000 frames over 900 pixels give 490 frames per pixel, code -490. If there is at most one
  // frame per pixel the code is 1. Waves that already had content keep their zoom within the new
  // limit.
  if (KnownLength == 0 && MainView != nullptr) {
    int const paneWidth = MainView->GetPaneWidth();
    std::int64_t const z = length / std::max(1, paneWidth);
    std::int32_t const code = z > 1 ? -static_cast<std::int32_t>(z) : 1;
    for (WaveView* view : {MainView, OverviewView})
      if (view != nullptr) {
        int index = view->TimeZoom.FirstNotBelow(code);
        view->TimeZoom.SelectIndex(index);
      }
  }
  for (WaveView* view : {MainView, OverviewView})
    if (view != nullptr)
      view->UpdateZoomSliders();
  KnownLength = length;
  UpdateStatusBar();
}

// Receives the document's notifications. What a and b mean depends on the message: a frame range
// for the redraw messages, two positions for the play marker, and for kWvRedrawAll a selects how
// much to repaint. The answer is 1 for unknown messages too.
int DoubleView::OnViewMessage(int message, long a, long b) {
  auto eachPane = [&](auto&& action) {
    for (WaveView* view : {MainView, OverviewView})
      if (view != nullptr)
        for (int channel = 0; channel < 2; ++channel)
          if (WavePane* const pane = view->GetPane(channel))
            action(*pane, channel);
  };
  switch (message) {
  case kWvRedrawAll:
    // The length must be handled before the repaint, so that the panes draw with a zoom that fits
    // the new content.
    AdaptToNewLength();
    for (WaveView* view : {MainView, OverviewView})
      if (view != nullptr) {
        // A zoom of 0 and a last index below the first leave the cache describing an empty range,
        // so old peaks are not drawn again. ReleasePeakCache follows the acquire even when that
        // returned null.
        if (PixelPeakCache* cache = view->AcquirePeakCache()) {
          cache->Zoom = 0.0;
          cache->Last = cache->First - 1;
        }
        view->ReleasePeakCache();
      }
    // 2 repaints the panes of views that have one of the two lowest marker bits set, 1 repaints
    // the existing panes, and any other value repaints this window with its children.
    if (a == 2) {
      for (WaveView* view : {MainView, OverviewView})
        if (view != nullptr && (view->GetStyle().Markers & 3) != 0)
          view->InvalidatePanes();
    } else if (a == 1) {
      eachPane([](WavePane& pane, int) { pane.Invalidate(true); });
    } else if (GetHandle()) {
      ::RedrawWindow(GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    return 1;
  case kWvRedrawLeft:
  case kWvRedrawRight:
  case kWvRedrawBoth:
    eachPane([&](WavePane& pane, int channel) {
      // The comparison picks the channel: for kWvRedrawLeft it holds for channel 0, for
      // kWvRedrawRight for channel 1, and kWvRedrawBoth skips the test.
      if (message == kWvRedrawBoth || (channel == 0) == (message == kWvRedrawLeft))
        pane.InvalidateFrameRange(a, b);
    });
    return 1;
  case kWvHideCursor:
    eachPane([](WavePane& pane, int) { pane.HideCaret(); });
    return 1;
  case kWvShowCursor:
    eachPane([](WavePane& pane, int) { pane.ShowCaretAtCursor(); });
    return 1;
  case kWvShowPlayPosition:
    ShowPlayPosition(a, b);
    return 1;
  case kWvHidePlayPosition:
    ShowPlayPosition(-1, -1);
    return 1;
  case kWvCursorMoved:
    // Channels that are not active get -1, so the cursor shows only in the channels the document
    // has active.
    eachPane([&](WavePane& pane, int channel) {
      if (Document.IsChannelActive(channel))
        pane.MoveMarker(0, Document.Cursor, -1, nullptr, false);
      else
        pane.MoveMarker(0, -1, -1, nullptr, false);
    });
    return 1;
  case kWvRedrawTimeScales:
    InvalidateTimeScales();
    return 1;
  case kWvChannelMarks:
    eachPane([&](WavePane& pane, int) {
      pane.MoveMarker(0, pane.IsCaretShown() ? pane.GetCaretFrame() : Document.Cursor, -1, nullptr,
                      false);
    });
    return 1;
  default:
    return 1;
  }
}

bool DoubleView::OnStartRubber() {
  // The application answers the main frame's "MouseWindow" setting for its
  // desktop; a wave window follows the same setting (on without one).
  TDocManager* const manager = DocManager();
  return manager == nullptr || manager->OnStartRubber();
}

// Opens a new window in the rectangle the user dragged. With Ctrl held it shows a new wave made
// like this one and takes over just the display settings; otherwise it is a further view of the
// same document and starts from this view's whole state.
void DoubleView::OnEndRubber(TRect const& rect) {
  if (::GetKeyState(VK_CONTROL) < 0) {
    TWave* const wave = NewWaveLike(Document);
    WaveViewGlobalMemento memento;
    memento.SetNormalRect(rect);
    memento.Display = Memento->Display;
    CreateWaveView(wave, &memento, false);
    return;
  }
  WaveViewGlobalMemento memento(*this);
  memento.SetNormalRect(rect);
  CreateWaveView(&Document, &memento, false);
}

namespace {

// The six text gadgets the active wave window shows in the frame's status
// bar: position, length, level, zoom, format and rate. Each is wide enough
// for its longest text ("x 1: 4194304", "-96.31 dB").
constexpr int kStatusGadgets = 6;
TextGadget* g_statusGadgets[kStatusGadgets] = {};
StatusBar* g_statusBar = nullptr;

// The gadgets go with the bar that holds them: when that bar is gone (or no
// longer holds them) they are forgotten, not deleted.
bool StatusGadgetsLive(StatusBar* bar) {
  if (g_statusGadgets[0] == nullptr)
    return false;
  // The stored bar is only compared, not followed, since it may be gone. The walk then looks for
  // the first gadget alone; the six are inserted and removed together, so it speaks for the rest.
  if (bar == g_statusBar && bar != nullptr)
    for (TGadget* g = bar->FirstGadget(); g != nullptr; g = bar->NextGadget(*g))
      if (g == g_statusGadgets[0])
        return true;
  for (TextGadget*& gadget : g_statusGadgets)
    gadget = nullptr;
  g_statusBar = nullptr;
  return false;
}

// The status bar of the frame that holds the window.
StatusBar* FrameStatusBar(TWindow& window) {
  for (TWindow* w = &window; w != nullptr; w = w->GetParentO())
    if (auto* const frame = dynamic_cast<FrameWindow*>(w))
      return frame->GetStatusBar();
  return nullptr;
}

} // namespace

// Installing is safe to repeat: gadgets already in the bar are kept and just get fresh texts.
// Nothing happens until the frame has a status bar with a window.
void DoubleView::SetStatusBar(bool install) {
  StatusBar* const bar = FrameStatusBar(*this);
  if (bar == nullptr || !bar->GetHandle())
    return;
  bool const live = StatusGadgetsLive(bar);
  if (install) {
    if (!live) {
      struct TSpec {
        unsigned Chars;
        int Left;
        int Right;
      } const specs[kStatusGadgets] = {{16, kCmCenterPosition, kCmMoveCursorTo},
                                       {16, 0, 0},
                                       {10, kCmShowLevels, 0},
                                       {13, kCmViewMenuKey, 0},
                                       {11, kCmChangeFormat, 0},
                                       {9, kCmChangeFormat, 0}};
      // The order fixes the meaning of each index; UpdateStatusBar and callers of
      // GetWaveStatusGadget address the gadgets by it.
      for (int i = 0; i < kStatusGadgets; ++i) {
        auto* const gadget =
            new TextGadget(0, TGadget::Recessed, TTextGadget::Center, specs[i].Chars);
        gadget->LeftCommand = specs[i].Left;
        gadget->RightCommand = specs[i].Right;
        g_statusGadgets[i] = gadget;
        bar->InsertGadget(*gadget);
      }
      g_statusBar = bar;
      bar->LayoutSession();
    }
    UpdateStatusBar();
    return;
  }
  if (live) {
    for (TextGadget*& gadget : g_statusGadgets) {
      // The gadget leaves the bar before it is deleted, so the bar does not keep a pointer to
      // freed memory.
      bar->Remove(*gadget);
      delete gadget;
      gadget = nullptr;
    }
    g_statusBar = nullptr;
    bar->LayoutSession();
  }
}

// Does nothing unless the gadgets are in this frame's bar, so the direct use of indexes 3 to 5
// below cannot meet a null pointer.
void DoubleView::UpdateStatusBar() {
  if (MainView == nullptr || !StatusGadgetsLive(FrameStatusBar(*this)))
    return;
  MainView->ShowPositionInStatusBar(-1, false);
  MainView->ShowSelectionLengthInStatusBar();
  MainView->ShowLevelInStatusBar();
  g_statusGadgets[3]->SetText(MainView->GetZoomText().c_str());
  g_statusGadgets[4]->SetText(Document.GetFormatText().c_str());
  g_statusGadgets[5]->SetText(Document.GetSampleRateText(true).c_str());
}

TextGadget* GetWaveStatusGadget(int index) {
  return index >= 0 && index < kStatusGadgets ? g_statusGadgets[index] : nullptr;
}

// --- MDI child -------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(WaveMDIChild, MDIChild)
EV_MESSAGE(WM_MDIACTIVATE, EvMDIActivate, v_MdiActivate),
    EV_MESSAGE(WM_MOUSEWHEEL, EvMouseWheel, B_U_i_POINT), END_RESPONSE_TABLE;

WaveMDIChild::WaveMDIChild(DoubleView& view, WaveViewGlobalMemento const* placement)
    : MDIChild(&view, true, true, placement, false, nullptr), View(&view) {
  SetMaxSize(TSystem::GetVirtualScreenWidth(), kNoSizeLimit);
}

WaveMDIChild::~WaveMDIChild() {
  // The descriptor is the application's, shared by every wave window and
  // deleted with the application.
  SetMenuDescr(nullptr);
}

// An open context menu's owner comes first, then the double view, so that commands reach the
// wave's window instead of the surrounding child.
HWND WaveMDIChild::GetCommandTarget() {
  if (ContextMenuOwner != nullptr)
    return ContextMenuOwner;
  if (View != nullptr && View->GetHandle())
    return View->GetHandle();
  return MDIChild::GetCommandTarget();
}

bool WaveMDIChild::CanHandleKeyCommand(unsigned id) {
  return (id >= kCmPlayMode1 && id <= kCmPlayMode4) || id == kCmPlayMode5 ||
         (id >= kCmPlaySwitch0 && id <= kCmPlaySwitchNone) ||
         (id >= kCmSubMode1 && id <= kCmSubModeNone) || id == kCmKeyOnly || id == SC_MINIMIZE ||
         id == SC_MAXIMIZE || id == SC_RESTORE;
}

// Runs in both the child that loses activation and the one that gains it. The losing child clears
// the shared state and the gaining one sets it, so the losing child's message has to come first or
// it would wipe the new entries.
void WaveMDIChild::EvMDIActivate(HWND activated, HWND deactivated) {
  MDIChild::EvMDIActivate(activated, deactivated);
  if (activated == GetHandle() && View != nullptr) {
    NoteWaveWindowActivated();
    g_activeDoubleView = View;
    g_activeDocument = &View->GetWave();
    SetActiveAudioObject(&View->GetWave());
    if (View->GetMainView() != nullptr)
      View->GetMainView()->SetFadePreview(nullptr);
    View->GetWave().OnCursorChanged();
    // A child activated while it is being made is not yet known by its view
    // to the desktop: its gadgets are installed here (once).
    View->SetStatusBar(true);
  } else if (deactivated == GetHandle()) {
    g_activeDoubleView = nullptr;
    g_activeDocument = nullptr;
    SetActiveAudioObject(nullptr);
  }
  FlagWaveChange();
}

bool WaveMDIChild::EvMouseWheel(unsigned modKeys, int delta, TPoint&) {
  if (::GetKeyState(VK_MENU) < 0) {
    DefaultProcessing();
    return true;
  }
  // Devices with fine steps send less than 120 at a time: three messages of 40 add up to 40, 80,
  // 120, and the third one acts and leaves 0. A single message of 240 also counts as one step. The
  // direction comes from the latest message.
  g_wheelRemainder += delta;
  if (std::abs(g_wheelRemainder) < kNotch)
    return true;
  g_wheelRemainder %= kNotch;
  WaveView* const view = View != nullptr ? View->GetMainView() : nullptr;
  if (view == nullptr)
    return true;
  bool const up = delta > 0;
  bool const ctrl = (modKeys & MK_CONTROL) != 0;
  bool const shift = (modKeys & MK_SHIFT) != 0;
  if (ctrl && shift) {
    int const index = view->LevelZoom.Index + (up ? 1 : -1);
    if (index >= 0 && index <= view->LevelZoom.LastIndex)
      view->SetLevelZoom(index, true, -1);
  } else if (ctrl) {
    // Frames per pixel halve (up) or double (down) within the usable list.
    double factor = ZoomCodeToFactor(view->TimeZoom.Code) * (up ? 0.5 : 2.0);
    double const finest = ZoomCodeToFactor(view->TimeZoom.UsableStep(view->TimeZoom.LastIndex));
    double const coarsest = ZoomCodeToFactor(view->TimeZoom.UsableStep(0));
    // Index 0 of the usable steps is the coarsest zoom and the last index the finest, so these are
    // the upper and lower bounds. At 512 frames per pixel a turn up asks for 256; at a bound the
    // code comes out unchanged and no zoom is set.
    factor = std::clamp(factor, finest, coarsest);
    std::int32_t const code = FactorToZoomCode(factor);
    if (code != view->TimeZoom.Code)
      view->SetZoom(code, false, true, -1, -1, true, nullptr);
  } else if (WaveScrollBar* const bar = view->GetHScroll()) {
    // The framework's bar reads its own handle from lParam.
    WPARAM const step =
        shift ? (up ? SB_PAGELEFT : SB_PAGERIGHT) : (up ? SB_LINELEFT : SB_LINERIGHT);
    ::PostMessageA(view->GetHandle(), WM_HSCROLL, step, reinterpret_cast<LPARAM>(bar->GetHandle()));
    ::PostMessageA(view->GetHandle(), WM_HSCROLL, SB_ENDSCROLL,
                   reinterpret_cast<LPARAM>(bar->GetHandle()));
  }
  return true;
}

// Remembers the document for the length of the drag and starts the drag action, which OnEndDrag
// ends. Without a view no drag begins.
bool WaveMDIChild::OnBeginDrag() {
  if (View == nullptr)
    return false;
  Dragged = &View->GetWave();
  DropOnDesktop = false;
  BeginDragAndDropAction();
  return true;
}

// A drop is accepted only over the program's desktop window, recognized by its window class name.
// The result is kept in DropOnDesktop for OnEndDrag, and null tells the caller that this place
// takes no drop.
void* WaveMDIChild::OnDragging(TPoint const& point, int) {
  TDropableItem const item(this, 7, Dragged);
  HICON cursor = nullptr;
  EDropRegionType const region = FindDropTarget(item, -1, &cursor, false);
  DropOnDesktop = false;
  if (region == DropRegion && g_currentDropTarget != nullptr &&
      g_currentDropTarget->GetWindow() != nullptr) {
    char name[64] = {};
    ::GetClassNameA(g_currentDropTarget->GetWindow()->GetHandle(), name, sizeof name);
    DropOnDesktop = std::string(name) == "OrvelleDesktop";
  }
  (void)point;
  return DropOnDesktop ? this : nullptr;
}

void WaveMDIChild::OnEndDrag(bool dropped, void*, TPoint const& point, int keys) {
  ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
  // An empty item tells the last target that nothing is over it any more, so it can remove its
  // highlight.
  if (g_currentDropTarget != nullptr)
    g_currentDropTarget->OnMovingOverDropRegion(TDropableItem(), nullptr);
  // Ctrl at the moment of the drop is passed on as the request for a mono copy.
  if (dropped && DropOnDesktop && Dragged != nullptr && View != nullptr)
    View->CopyToNewWindow(&point, (keys & MK_CONTROL) != 0, true, false);
  DropOnDesktop = false;
  Dragged = nullptr;
  EndDragAndDropAction();
}

// --- Creation --------------------------------------------------------------------

DoubleView* CreateWaveView(TWave* document, WaveViewGlobalMemento const* placement, bool hidden) {
  if (document == nullptr)
    return nullptr;
  struct TCreatingFlag {
    TCreatingFlag() { g_creatingWaveView = true; }
    ~TCreatingFlag() { g_creatingWaveView = false; }
  } const creating;
  auto* const view = new DoubleView(nullptr, *document, placement);
  auto* const child = new WaveMDIChild(*view, placement);
  if (hidden)
    child->GetAttr().Style &= ~WS_VISIBLE;
  // The rectangle is applied by hand only when the placement's length is 0 and the rectangle is
  // not empty. Edges of 10 and 410 give X 10 and W 400.
  if (placement != nullptr && placement->GetPlacement().length == 0) {
    RECT const& r = placement->GetPlacement().rcNormalPosition;
    if (r.left < r.right && r.top < r.bottom) {
      child->GetAttr().X = r.left;
      child->GetAttr().Y = r.top;
      child->GetAttr().W = r.right - r.left;
      child->GetAttr().H = r.bottom - r.top;
    }
  }
  TModule* const localized = GetLocalizedRsc();
  if (ResourceExists(localized, kChildMenu, RT_MENU) && child->GetApplication() != nullptr) {
    child->SetMenuDescr(TMenuDescr::GetInstance(*child->GetApplication(), TResId(kChildMenu), 1, 1,
                                                1, 1, 0, 1, 0, 0, localized, 16));
  }
  // Accelerators come from the common library, as the framework loads them.
  if (ResourceExists(GetCommonRsc(), kChildMenu, RT_ACCELERATOR))
    child->SetAcceleratorTable(TResId(kChildMenu));
  if (!child->Create())
    return nullptr;
  if (!hidden)
    child->SetFocus();
  return view;
}

// Prefers the active double view if it shows this document, as its state is what the user sees,
// and otherwise takes the document's first view. The answer is null if that first view is absent
// or of another kind.
DoubleView* CopyToNewWindow(TWave& document, TPoint const& point, bool toMono) {
  DoubleView* view = GetActiveDoubleView();
  if (view == nullptr || &view->GetWave() != &document)
    view = dynamic_cast<DoubleView*>(document.GetFirstView());
  return view != nullptr ? view->CopyToNewWindow(&point, toMono, true, false) : nullptr;
}

bool OpenAudioFileAsWave(TOpenAudioFileRequest const& request) {
  // Declared outside the try block so that the handler can tell whether a document was already
  // made when the failure came.
  TWave* document = nullptr;
  try {
    TFileName const name = request.File->GetFileName();
    document = OpenWaveDocument(request.File, name, request.Owner, nullptr, request.AsUntitled,
                                request.Pattern);
    if (request.Originator != nullptr && *request.Originator != '\0')
      document->SetOriginator(TString<char>(request.Originator));
    CreateWaveView(document, nullptr, request.Hidden);
    return true;
  } catch (...) {
    // The half-built document goes; the caller learns of the failure from
    // the answer.
    if (document != nullptr)
      document->Delete();
    return false;
  }
}
