/*
 * Turns mouse drags on a bar into calls that derived splitters use to move their panes. A press
 * takes the mouse capture, records the start point and computes the first ghost rectangle; each
 * move recomputes it, and OnSpliting is called when it has changed and differs from the bar's
 * present place. The release ends the drag through OnEndSpliting, while a double click goes
 * through ToggleSplit. Moving the bar itself is left to the overrides.
 */
#include "framework/controls/TSplitter.h"

#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TIcon.h"

namespace {
// The framework's north-south and west-east sizing cursors.
constexpr int kSizeNSCursor = 32003;
constexpr int kSizeWECursor = 32004;
} // namespace

DEFINE_RESPONSE_TABLE1(TSplitter, TWindow)
EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk, v_U_POINT),
    EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), END_RESPONSE_TABLE;

TSplitter::TSplitter(TWindow* parent, bool horizontal, TWindow* container, bool fixed)
    : Container(container), Offset(-1), Dragging(false), Horizontal(horizontal), Fixed(fixed),
      DragStart(0), GhostRect(0, 0, 0, 0), ContainerDC(nullptr), SplitStarted(false) {
  TWindow::Init(parent, nullptr, nullptr);
  SetBkgndColor(TColor::Transparent);
}

TSplitter::~TSplitter() {
  delete ContainerDC;
}

void TSplitter::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  // The cursor belongs to the window class, which is why GetClassName gives each direction a class
  // of its own.
  windowClass.hCursor = Uvelle::LoadFrameworkCursor(Horizontal ? kSizeNSCursor : kSizeWECursor);
}

void TSplitter::GetBorderFlags(TRect& flags) {
  flags = Horizontal ? TRect(0, 1, 0, 1) : TRect(1, 0, 1, 0);
}

// With a container from 100 to 500 on screen and a bar at 200 to 208, a delta of 400 gives 600 to
// 608, shifted back to 492 to 500, then 392 to 400 in container coordinates and 393 to 399 once
// shrunk. If the bar is larger than the container, the left and top edges win, as they are checked
// last.
void TSplitter::ComputeSplitterGhostRect(TRect& rect, int delta) {
  if (Container == nullptr) {
    rect = TRect(0, 0, 0, 0);
    return;
  }
  TRect const container = Container->GetWindowRect();
  rect = GetWindowRect();
  if (Horizontal) {
    rect.Shift(0, delta);
  } else {
    rect.Shift(delta, 0);
  }
  // Moved, not cut, back inside the container.
  if (rect.right > container.right) {
    rect.Shift(container.right - rect.right, 0);
  }
  if (rect.left < container.left) {
    rect.Shift(container.left - rect.left, 0);
  }
  if (rect.bottom > container.bottom) {
    rect.Shift(0, container.bottom - rect.bottom);
  }
  if (rect.top < container.top) {
    rect.Shift(0, container.top - rect.top);
  }
  rect.Shift(-container.left, -container.top);
  rect = TRect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
}

void TSplitter::ToggleSplit() {
  if (Fixed) {
    return;
  }
  // Offset is -1 until SetOffset is called, so a derived splitter that can be aside must first
  // store the place to return to. OnStartSpliting is not called on this path.
  OnSpliting(IsAside() ? Offset : 0);
  OnEndSpliting();
}

void TSplitter::EvLButtonDown(unsigned, TPoint& point) {
  Dragging = true;
  TWindow::SetCapture();
  delete ContainerDC;
  ContainerDC = Container ? new TWindowDC(Container->GetHandle()) : nullptr;
  SplitStarted = false;
  ComputeSplitterGhostRect(GhostRect, 0);
  DragStart = Horizontal ? point.y : point.x;
}

void TSplitter::EvMouseMove(unsigned, TPoint& point) {
  if (!Dragging) {
    DefaultProcessing();
    return;
  }
  TRect ghost;
  // The point is relative to the bar and the ghost starts from its present place, so the delta
  // stays right when an override moves the bar during the drag.
  ComputeSplitterGhostRect(ghost, (Horizontal ? point.y : point.x) - DragStart);
  if (ghost == GhostRect) {
    return;
  }
  GhostRect = ghost;
  TRect still;
  ComputeSplitterGhostRect(still, 0);
  if (ghost == still) {
    return;
  }
  if (!SplitStarted) {
    SplitStarted = true;
    OnStartSpliting();
  }
  OnSpliting(Horizontal ? GhostRect.top : GhostRect.left);
}

void TSplitter::EvLButtonUp(unsigned, TPoint&) {
  // The second release of a double click arrives with no drag running and is dropped here.
  if (!Dragging) {
    return;
  }
  Dragging = false;
  TWindow::ReleaseCapture();
  delete ContainerDC;
  ContainerDC = nullptr;
  SplitStarted = false;
  // Also called after a plain click, when OnStartSpliting never ran.
  OnEndSpliting();
}

void TSplitter::EvLButtonDblClk(unsigned, TPoint&) {
  ToggleSplit();
}

void TSplitter::EvSize(unsigned, TSize&) {
  DefaultProcessing();
  Invalidate(true);
}

void TSplitter::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  TRect rect = GetClientRect();
  int const across = Horizontal ? rect.Height() : rect.Width();
  int const band = across == 8 ? 2 : 1;
  TRect flags;
  GetBorderFlags(flags);
  COLORREF const black = RGB(0, 0, 0);
  if (flags.left) {
    dc.FillSolidRect(TRect(rect.left, rect.top, rect.left + 1, rect.bottom), black);
    ++rect.left;
  }
  if (flags.right) {
    dc.FillSolidRect(TRect(rect.right - 1, rect.top, rect.right, rect.bottom), black);
    --rect.right;
  }
  if (flags.top) {
    dc.FillSolidRect(TRect(rect.left, rect.top, rect.right, rect.top + 1), black);
    ++rect.top;
  }
  if (flags.bottom) {
    dc.FillSolidRect(TRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), black);
    --rect.bottom;
  }
  COLORREF const light = TColor::Sys3dHilight;
  COLORREF const face = TColor::Sys3dFace;
  COLORREF const shadow = TColor::Sys3dShadow;
  if (Horizontal) {
    dc.FillSolidRect(TRect(rect.left, rect.top, rect.right, rect.top + band), light);
    dc.FillSolidRect(TRect(rect.left, rect.top + band, rect.right, rect.top + band + 2), face);
    dc.FillSolidRect(TRect(rect.left, rect.bottom - band, rect.right, rect.bottom), shadow);
  } else {
    dc.FillSolidRect(TRect(rect.left, rect.top, rect.left + band, rect.bottom), light);
    dc.FillSolidRect(TRect(rect.left + band, rect.top, rect.left + band + 2, rect.bottom), face);
    dc.FillSolidRect(TRect(rect.right - band, rect.top, rect.right, rect.bottom), shadow);
  }
}
