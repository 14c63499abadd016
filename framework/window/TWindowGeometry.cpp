// Style and geometry that answer with or without a handle (the creation
// attributes stand for the window before it exists), the constraints a window
// puts on the user's sizing, and the frame's hit tests, presses and painting,
// which the window's parts (its fold button) may take.
#include "framework/window/TWindow.h"

#include "framework/base/CallbackGuard.h"
#include "framework/graphics/TDC.h"

#include <algorithm>

namespace {

// The window whose size-and-move loop is running and its rectangle when the
// loop began; one for the process, used on the user-interface thread.
struct TSizingLoop {
  TWindow* Window = nullptr;
  RECT Start{};
} gSizingLoop;

// The common change of a diagonal sizing: the larger growth, the smaller
// shrink, or across signs the larger magnitude; dy on every tie.
int DiagonalDelta(int dx, int dy) {
  if (dx >= 0 && dy >= 0) {
    return dx > dy ? dx : dy;
  }
  // Of two shrinks, the one further below zero wins: -10 and -4 give -10.
  if (dx <= 0 && dy <= 0) {
    return dx < dy ? dx : dy;
  }
  // With opposite signs the size of the change decides: 10 and -4 give 10, while 5 and -5 are a
  // tie and give dy, -5.
  return (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy) ? dx : dy;
}

// What HideOwnedPopup gets through the enumeration's LPARAM. List may be null: the popups are then
// hidden without being recorded.
struct THideOwned {
  HWND Owner;
  TArray<HWND>* List;
};

BOOL CALLBACK HideOwnedPopup(HWND window, LPARAM data) {
  return GuardCallback<BOOL>(FALSE, [&] {
    auto& w = *reinterpret_cast<THideOwned*>(data);
    // A null Owner must match nothing: GetWindow also returns null for windows without an owner,
    // so without the first test every such visible window of the thread would be hidden. Popups
    // already hidden are passed over, so that showing the list later doesn't reveal them.
    if (w.Owner && ::GetWindow(window, GW_OWNER) == w.Owner && ::IsWindowVisible(window)) {
      ::ShowWindow(window, SW_HIDE);
      if (w.List) {
        w.List->Append(window);
      }
    }
    return TRUE;
  });
}

} // namespace

ULONG TWindow::GetStyle() const {
  return Handle ? static_cast<ULONG>(::GetWindowLongPtrA(Handle, GWL_STYLE)) : Attr.Style;
}

// Returns the style that was in force before. With a handle only the live style changes and
// Attr.Style keeps its value.
ULONG TWindow::SetStyle(ULONG style) {
  if (Handle == nullptr) {
    ULONG const old = Attr.Style;
    Attr.Style = style;
    return old;
  }
  // Going through LONG sign-extends a style whose top bit is set, such as WS_POPUP, where LONG_PTR
  // has 64 bits.
  return static_cast<ULONG>(
      ::SetWindowLongPtrA(Handle, GWL_STYLE, static_cast<LONG_PTR>(static_cast<LONG>(style))));
}

ULONG TWindow::GetExStyle() const {
  return Handle ? static_cast<ULONG>(::GetWindowLongPtrA(Handle, GWL_EXSTYLE)) : Attr.ExStyle;
}

ULONG TWindow::SetExStyle(ULONG style) {
  if (Handle == nullptr) {
    ULONG const old = Attr.ExStyle;
    Attr.ExStyle = style;
    return old;
  }
  return static_cast<ULONG>(
      ::SetWindowLongPtrA(Handle, GWL_EXSTYLE, static_cast<LONG_PTR>(static_cast<LONG>(style))));
}

// Bits are removed before others are added, so a bit in both masks ends up set: 5 with 1 removed
// and 2 added gives 6. Returns whether the style changed; if not, flags has no effect either.
bool TWindow::ModifyStyle(ULONG remove, ULONG add, unsigned flags) {
  ULONG const old = GetStyle();
  ULONG const now = (old & ~remove) | add;
  if (now == old) {
    return false;
  }
  SetStyle(now);
  if (flags != 0 && Handle) {
    ::SetWindowPos(Handle, nullptr, 0, 0, 0, 0,
                   flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return true;
}

bool TWindow::ModifyExStyle(ULONG remove, ULONG add, unsigned flags) {
  ULONG const old = GetExStyle();
  ULONG const now = (old & ~remove) | add;
  if (now == old) {
    return false;
  }
  SetExStyle(now);
  // This goes through the member SetWindowPos, so it also works without a handle: SWP_NOSIZE and
  // SWP_NOMOVE keep the zeros out of Attr, and a show or hide flag still reaches Attr.Style.
  if (flags != 0) {
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return true;
}

void TWindow::GetWindowRect(TRect& rect) const {
  if (Handle) {
    ::GetWindowRect(Handle, &rect);
  } else {
    // Attr holds a size where the rectangle wants edges: X 10 and W 200 give a right edge of 210.
    rect.Set(Attr.X, Attr.Y, Attr.X + Attr.W, Attr.Y + Attr.H);
  }
}

void TWindow::GetClientRect(TRect& rect) const {
  if (Handle) {
    ::GetClientRect(Handle, &rect);
  } else {
    rect.Set(0, 0, Attr.W, Attr.H);
  }
}

TRect TWindow::GetWindowRect() const {
  TRect rect;
  GetWindowRect(rect);
  return rect;
}

TRect TWindow::GetClientRect() const {
  TRect rect;
  GetClientRect(rect);
  return rect;
}

bool TWindow::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, unsigned flags) {
  if (Handle) {
    return ::SetWindowPos(Handle, insertAfter, x, y, cx, cy, flags) != FALSE;
  }
  // Without a handle the call is written into the creation attributes. insertAfter has no
  // counterpart there and is dropped, and SWP_SHOWWINDOW wins if both visibility flags are given.
  if ((flags & SWP_NOMOVE) == 0) {
    Attr.X = x;
    Attr.Y = y;
  }
  if ((flags & SWP_NOSIZE) == 0) {
    Attr.W = cx;
    Attr.H = cy;
  }
  if ((flags & SWP_SHOWWINDOW) != 0) {
    Attr.Style |= WS_VISIBLE;
  } else if ((flags & SWP_HIDEWINDOW) != 0) {
    Attr.Style &= ~WS_VISIBLE;
  }
  return true;
}

bool TWindow::SetWindowPos(HWND insertAfter, TRect const& rect, unsigned flags) {
  return SetWindowPos(insertAfter, rect.left, rect.top, rect.Width(), rect.Height(), flags);
}

void TWindow::MoveWindow(int x, int y, int w, int h, bool repaint) {
  SetWindowPos(nullptr, x, y, w, h,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | (repaint ? 0 : SWP_NOREDRAW));
}

void TWindow::MoveWindow(TRect const& rect, bool repaint) {
  MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

bool TWindow::ShowWindow(int cmdShow) {
  // The recorded style is brought up to date first, handle or not, so a window created later
  // starts in the state last asked for.
  switch (cmdShow) {
  case SW_HIDE:
    Attr.Style &= ~WS_VISIBLE;
    break;
  case SW_SHOWNORMAL:
  case SW_RESTORE:
    Attr.Style = (Attr.Style & ~(WS_MAXIMIZE | WS_MINIMIZE)) | WS_VISIBLE;
    break;
  case SW_SHOWMAXIMIZED:
    Attr.Style |= WS_VISIBLE | WS_MAXIMIZE;
    break;
  case SW_SHOWNOACTIVATE:
  case SW_SHOW:
  case SW_SHOWNA:
    Attr.Style |= WS_VISIBLE;
    break;
  case SW_SHOWMINIMIZED:
  case SW_MINIMIZE:
  case SW_SHOWMINNOACTIVE:
    Attr.Style |= WS_VISIBLE | WS_MINIMIZE;
    break;
  default:
    break;
  }
  if (Handle == nullptr) {
    return true;
  }
  // Minimising goes in as the system command, so that a WM_SYSCOMMAND handler gets its say. The
  // result then comes from that message, not from the window's former visibility.
  if (cmdShow == SW_MINIMIZE) {
    return HandleMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0) != 0;
  }
  return ::ShowWindow(Handle, cmdShow) != FALSE;
}

// Hiding appends the owned popups it hides to the list, and showing takes the same list to bring
// them back before the window itself. Neither direction empties the list, so a caller that reuses
// it must do so.
void TWindow::ShowWindowEx(TArray<HWND>* list, bool show) {
  if (show) {
    if (list) {
      for (HWND const handle : *list) {
        ::ShowWindow(handle, SW_SHOW);
      }
    }
    ShowWindow(SW_SHOW);
    return;
  }
  THideOwned walk{Handle, list};
  TKeptDuringCall call;
  ::EnumThreadWindows(::GetCurrentThreadId(), &HideOwnedPopup, reinterpret_cast<LPARAM>(&walk));
  // Comes after the enumeration has returned, so that no exception travels through the system's
  // own frames, and before this window is hidden.
  call.RethrowFirst();
  ShowWindow(SW_HIDE);
}

void TWindow::ShowViewableChildren() {
  ForEach([](TWindow* child, void*) {
    if (child->IsFlagSet(FlagShowLater)) {
      child->ClearFlag(FlagShowLater);
      child->ShowWindow(SW_SHOWNORMAL);
    }
  });
}

// Subtracts the live client size from the recorded outer size: W 200 and a client width of 184
// give 16. Without a handle both come from Attr and the result is 0 by 0.
TSize TWindow::GetNonClientSize() {
  TRect const client = GetClientRect();
  return TSize(Attr.W - client.Width(), Attr.H - client.Height());
}

bool TWindow::IsVisible(TRect const& rect, int margin) const {
  if (margin < 0) {
    margin = 30;
  }
  TRect const client = GetClientRect();
  // Partial overlap is enough. With a client width of 400 and a margin of 30, the rectangle must
  // start left of 370 and end right of 30; the height is judged likewise.
  return rect.left < client.right - margin && client.left + margin < rect.right &&
         rect.top < client.bottom - margin && client.top + margin < rect.bottom;
}

bool TWindow::MakeVisible(TRect* rect, bool clip, int margin) const {
  if (margin < 0) {
    margin = 30;
  }
  if (IsVisible(*rect, margin)) {
    return false;
  }
  TRect inner = GetClientRect();
  inner.Enlarge(-margin);
  inner.Center(*rect);
  // A rectangle wider than the client area can have a negative left edge once centred. Shifting it
  // keeps its top left corner in view: -20 to 420 becomes 0 to 440. Clipping must follow, since
  // the shift moves the right and bottom edges.
  if (rect->left < 0) {
    rect->Shift(-rect->left, 0);
  }
  if (rect->top < 0) {
    rect->Shift(0, -rect->top);
  }
  if (clip) {
    if (rect->right > inner.right) {
      rect->right = inner.right;
    }
    if (rect->bottom > inner.bottom) {
      rect->bottom = inner.bottom;
    }
  }
  return true;
}

void TWindow::InvalidateChildRect(TWindow* child) {
  if (child == nullptr || child->Handle == nullptr || Handle == nullptr) {
    return;
  }
  RECT r{};
  ::GetWindowRect(child->Handle, &r);
  ::MapWindowPoints(HWND_DESKTOP, Handle, reinterpret_cast<POINT*>(&r), 2);
  ::InvalidateRect(Handle, &r, TRUE);
}

TPoint TWindow::GetScreenMessagePos() {
  DWORD const pos = ::GetMessagePos();
  // The halves are signed: on a screen left of the primary one, 0xFFF6 means -10, not 65526.
  return TPoint(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
}

TPoint TWindow::GetClientMessagePos() const {
  TPoint point = GetScreenMessagePos();
  ::ScreenToClient(Handle, &point);
  return point;
}

namespace {

void ScalePoints(HWND window, TPoint* points, int count, int mapMode, TDC* dc, bool toLogical) {
  auto convert = [&](TDC& context) {
    // The mapping mode is changed for the conversion alone and then put back, so a caller's
    // context keeps its own.
    int const old = ::SetMapMode(context, mapMode);
    if (toLogical) {
      ::DPtoLP(context, points, count);
    } else {
      ::LPtoDP(context, points, count);
    }
    ::SetMapMode(context, old);
  };
  if (dc) {
    convert(*dc);
  } else {
    TWindowDC windowDC(window);
    convert(windowDC);
  }
}

} // namespace

void TWindow::ScaleFromPixelsToLogicalUnits(TPoint* points, int count, int mapMode, TDC* dc) {
  ScalePoints(Handle, points, count, mapMode, dc, true);
}
void TWindow::ScaleFromLogicalUnitsToPixels(TPoint* points, int count, int mapMode, TDC* dc) {
  ScalePoints(Handle, points, count, mapMode, dc, false);
}
void TWindow::ScaleFromPixelsToLogicalUnits(TRect* rect, int mapMode, TDC* dc) {
  // The rectangle is handed over as two adjacent points, top left and bottom right.
  ScalePoints(Handle, &rect->TopLeft(), 2, mapMode, dc, true);
}
void TWindow::ScaleFromLogicalUnitsToPixels(TRect* rect, int mapMode, TDC* dc) {
  ScalePoints(Handle, &rect->TopLeft(), 2, mapMode, dc, false);
}
void TWindow::ScaleFromPixelsToLogicalUnits(TSize* size, int mapMode, TDC* dc) {
  ScalePoints(Handle, reinterpret_cast<TPoint*>(size), 1, mapMode, dc, true);
}
void TWindow::ScaleFromLogicalUnitsToPixels(TSize* size, int mapMode, TDC* dc) {
  ScalePoints(Handle, reinterpret_cast<TPoint*>(size), 1, mapMode, dc, false);
}

// --- Handlers --------------------------------------------------------------

void TWindow::EvMove(TPoint&) {
  // A minimised or maximised window's position isn't recorded, so Attr keeps the last normal one.
  if (Handle && !::IsIconic(Handle) && !::IsZoomed(Handle)) {
    RECT r{};
    ::GetWindowRect(Handle, &r);
    POINT corner{r.left, r.top};
    HWND const parent = ::GetParent(Handle);
    // GetParent returns the owner for a popup, hence the WS_CHILD test: only a child's position is
    // relative to its parent's client area.
    if ((::GetWindowLongPtrA(Handle, GWL_STYLE) & WS_CHILD) != 0 && parent) {
      ::ScreenToClient(parent, &corner);
    }
    Attr.X = corner.x;
    Attr.Y = corner.y;
  }
  DefaultProcessing();
}

void TWindow::EvEnterSizeMove() {
  gSizingLoop.Window = this;
  ::GetWindowRect(Handle, &gSizingLoop.Start);
  DefaultProcessing();
}

void TWindow::EvExitSizeMove() {
  gSizingLoop.Window = nullptr;
  DefaultProcessing();
}

void TWindow::EvWindowPosChanging(WINDOWPOS& pos) {
  bool const fixedWidth = IsFlagSet(FlagFixedWidth);
  bool const fixedHeight = IsFlagSet(FlagFixedHeight);
  // The limits wait until set-up is done, so that the window can still be given its size before
  // that.
  if (SetupState == SetupDone && (fixedWidth || fixedHeight || IsFlagSet(FlagSizeDiagonally)) &&
      (pos.flags & SWP_NOSIZE) == 0) {
    if (fixedWidth && fixedHeight) {
      pos.flags |= SWP_NOSIZE;
    } else if (fixedWidth) {
      pos.cx = Attr.W;
    } else if (fixedHeight) {
      pos.cy = Attr.H;
    } else if (gSizingLoop.Window == this) {
      int const startWidth = gSizingLoop.Start.right - gSizingLoop.Start.left;
      int const startHeight = gSizingLoop.Start.bottom - gSizingLoop.Start.top;
      // Both sides change by the same amount from the size at the loop's start: 300 by 200 dragged
      // to 340 by 210 gives d 40, so 340 by 240.
      int const d = DiagonalDelta(pos.cx - startWidth, pos.cy - startHeight);
      pos.cx = startWidth + d;
      pos.cy = startHeight + d;
    }
  }
  // Applies whatever the set-up state, and turns a request to show into one to hide.
  if (IsFlagSet(FlagKeepHidden)) {
    pos.flags = (pos.flags & ~SWP_SHOWWINDOW) | SWP_HIDEWINDOW;
  }
  DefaultProcessing();
}

unsigned TWindow::EvNCHitTest(TPoint& point) {
  for (TWindowPart* const part : Parts) {
    // A part answers 0 to pass. The first other answer is final and skips the adjustments below.
    if (unsigned const hit = part->PartHitTest(point)) {
      return hit;
    }
  }
  unsigned result = static_cast<unsigned>(DefaultProcessing());
  if (IsFlagSet(FlagDragByClient) && result == HTCLIENT) {
    result = HTCAPTION;
  }
  // Only the straight edges are blocked. Corners still size the window, and EvWindowPosChanging
  // then holds the fixed side.
  if (IsFlagSet(FlagFixedHeight) && (result == HTTOP || result == HTBOTTOM)) {
    result = HTNOWHERE;
  }
  if (IsFlagSet(FlagFixedWidth) && (result == HTLEFT || result == HTRIGHT)) {
    result = HTNOWHERE;
  }
  return result;
}

void TWindow::EvNCLButtonDown(unsigned hitTest, TPoint&) {
  for (TWindowPart* const part : Parts) {
    if (part->PressPart(hitTest)) {
      return;
    }
  }
  DefaultProcessing();
}

void TWindow::EvSetText(char const*) {
  DefaultProcessing();
  // The default processing may redraw the title over a part, so the frame is painted again through
  // EvNCPaint.
  if (PartsPaintFrame()) {
    SendMessage(WM_NCPAINT, 0, 0);
  }
}

bool TWindow::EvNCActivate(bool) {
  bool const result = DefaultProcessing() != 0;
  if (PartsPaintFrame()) {
    SendMessage(WM_NCPAINT, 0, 0);
  }
  return result;
}

bool TWindow::PartsPaintFrame() const {
  return std::any_of(Parts.begin(), Parts.end(),
                     [](TWindowPart const* part) { return part->PaintsFrame(); });
}

void TWindow::EvNCPaint(HRGN region) {
  auto const painter = std::find_if(Parts.begin(), Parts.end(),
                                    [](TWindowPart const* part) { return part->PaintsFrame(); });
  if (painter == Parts.end() || Application == nullptr) {
    DefaultProcessing();
    return;
  }
  // The system draws the title up to its own buttons: it must stop before a
  // part in the caption (the fold button) rather than run under it and show
  // again beside it.
  HRGN const cut = (*painter)->FrameRegion(region);
  TApplication::TCurrentEvent& event = Application->GetCurrentEvent();
  WPARAM const given = event.Param1;
  // DefaultProcessing takes no arguments, so the cut region reaches it through the current event.
  // The given value is put back before the region is deleted, so the event never holds a dead
  // handle. FrameRegion must therefore return a region of its own, not the one passed in.
  event.Param1 = reinterpret_cast<WPARAM>(cut);
  DefaultProcessing();
  event.Param1 = given;
  ::DeleteObject(cut);
  (*painter)->PaintFrame();
}
