/*
 * Keeps a floating tool window and the one dockable inside it at matching sizes, and hands
 * dragging and docking over to the harbour. Size flows two ways: FollowClient sizes the frame
 * round the dockable, while a resize of the frame goes through EvSizing or EvWindowPosChanging,
 * where ComputeSize picks a size the dockable can take, and then EvWindowPosChanged, which lays
 * the dockable out again. The Following flag keeps the first way from setting off the second.
 * Losing the dockable ends the slip: OnRemovedDockable clears ClientWnd and then sends WM_CLOSE,
 * in that order.
 */
#include "framework/frames/TFloatingSlip.h"

#include "framework/frames/TDockableGadgetWindow.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"

#include <algorithm>

namespace {

// The floating frame's own style: no system buttons, a sizing border.
constexpr std::uint32_t kRemovedStyles =
    WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE;
// WS_CLIPCHILDREN matters to EvSlipEraseBkgnd, which fills the whole client area and would
// otherwise paint over the dockable.
constexpr std::uint32_t kAddedStyles = WS_CLIPCHILDREN | WS_BORDER | WS_THICKFRAME;

bool SlipCloseBox() {
  TUIThreadData* const data = GetUIThreadData();
  return data && data->SlipCloseBox;
}

} // namespace

// Asks the dockable for a size and then places it. For example, dragging the left side to give
// (100, 100)-(300, 200), with 150 x 80 as the answer, centres the height on 150, so the top is
// 110, and holds the right side at 300: the result is (150, 110)-(300, 190).
void FitSizingRect(TDockable& dockable, unsigned side, TRect& rect) {
  TSize proposed = rect.Size();
  // A side sets one dimension, so the other goes in as zero and the hint carries just the dragged
  // width or height. A corner passes both.
  switch (side) {
  case WMSZ_LEFT:
  case WMSZ_RIGHT:
    proposed.cy = 0;
    break;
  case WMSZ_TOP:
  case WMSZ_BOTTOM:
    proposed.cx = 0;
    break;
  default:
    break;
  }
  TSize const size = dockable.ComputeSize(PosNone, &proposed);
  TRect fitted = rect;
  if (side == WMSZ_LEFT || side == WMSZ_RIGHT) {
    int const middle = (rect.top + rect.bottom) / 2;
    fitted.top = middle - size.cy / 2;
  } else if (side == WMSZ_TOP || side == WMSZ_BOTTOM) {
    int const middle = (rect.left + rect.right) / 2;
    fitted.left = middle - size.cx / 2;
  }
  fitted.right = fitted.left + size.cx;
  fitted.bottom = fitted.top + size.cy;
  // Anchored at the corner opposite the dragged side or corner.
  switch (side) {
  case WMSZ_LEFT:
  case WMSZ_BOTTOMLEFT:
    fitted.MoveTo(rect.right - size.cx, side == WMSZ_LEFT ? fitted.top : rect.top);
    break;
  case WMSZ_TOP:
  case WMSZ_TOPRIGHT:
    fitted.MoveTo(side == WMSZ_TOP ? fitted.left : rect.left, rect.bottom - size.cy);
    break;
  case WMSZ_TOPLEFT:
    fitted.MoveTo(rect.right - size.cx, rect.bottom - size.cy);
    break;
  case WMSZ_RIGHT:
    fitted.MoveTo(rect.left, fitted.top);
    break;
  case WMSZ_BOTTOM:
    fitted.MoveTo(fitted.left, rect.top);
    break;
  default:
    fitted.MoveTo(rect.left, rect.top);
    break;
  }
  rect = fitted;
}

DEFINE_RESPONSE_TABLE1(TFloatingSlip, TFloatingFrame)
EV_MESSAGE(WM_NCLBUTTONDBLCLK, EvNCLButtonDblClk, v_U_POINT),
    EV_MESSAGE(WM_NCLBUTTONDOWN, EvNCLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT), EV_MESSAGE(WM_CLOSE, EvClose, v),
    EV_MESSAGE(WM_SIZING, EvSizing, B_U_RECT),
    EV_MESSAGE(WM_WINDOWPOSCHANGING, EvWindowPosChanging, v_POINTER),
    EV_MESSAGE(WM_WINDOWPOSCHANGED, EvWindowPosChanged, v_POINTER),
    EV_MESSAGE(WM_WININICHANGE, EvWinIniChange, v_CCHARPTR),
    EV_MESSAGE(WM_GETMINMAXINFO, EvGetMinMaxInfo, v_POINTER),
    EV_MESSAGE(WM_NCHITTEST, EvNCHitTest, U_POINT),
    EV_MESSAGE(WM_ERASEBKGND, EvSlipEraseBkgnd, B_WPARAM), END_RESPONSE_TABLE;

TFloatingSlip::TFloatingSlip(TWindow* parent, int x, int y, TWindow* client, bool shrinkToClient,
                             int captionHeight, bool popupPalette, TModule* module)
    : TFloatingFrame(parent, client ? client->GetTitle() : nullptr, client, shrinkToClient,
                     captionHeight, popupPalette, module) {
  // For a palette the base constructor has set kPaletteStyle; these two lines turn 0x96800000 into
  // 0x82840000. Without WS_VISIBLE the slip is created hidden: the harbour shows it once it holds
  // its dockable, or sets the flag again when the frame has no handle yet.
  Attr.Style &= ~kRemovedStyles;
  Attr.Style |= kAddedStyles;
  // Again with the sizing border, so that the frame sizes are those of it.
  EnableTinyCaption(captionHeight, SlipCloseBox());
  // FrameSizeFor reads Attr.Style, so this has to come after the style changes. The client may
  // have no handle yet, hence its Attr size and not its window rectangle.
  TSize const size =
      FrameSizeFor(client ? TSize(client->GetAttr().W, client->GetAttr().H) : TSize(0, 0));
  Attr.X = x;
  Attr.Y = y;
  Attr.W = size.cx;
  Attr.H = size.cy;
}

TFloatingSlip::~TFloatingSlip() = default;

bool TFloatingSlip::EvSlipEraseBkgnd(HDC dc) {
  // The bar rarely covers the client to the pixel; what it leaves would stay
  // unpainted (black lines along the frame). The bar itself is clipped out.
  RECT client{};
  ::GetClientRect(Handle, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_3DFACE));
  return true;
}

// Windows adds the borders that the two styles imply; the palette margins are added on both sides,
// as EvNCCalcSize takes them off. A MarginWidth of 2 with a border of 1 pixel adds 4 to the width.
TSize TFloatingSlip::FrameSizeFor(TSize const& clientSize) const {
  RECT r{0, 0, clientSize.cx, clientSize.cy};
  ::AdjustWindowRectEx(&r, Attr.Style, FALSE, Attr.ExStyle);
  int extraX = 0;
  int extraY = 0;
  if (PopupPalette) {
    extraX = 2 * MarginWidth * ::GetSystemMetrics(SM_CXBORDER);
    extraY = 2 * MarginHeight * ::GetSystemMetrics(SM_CYBORDER);
  }
  return TSize(r.right - r.left + extraX, r.bottom - r.top + extraY);
}

// Casts across from the client's window side to its dockable side; the answer is null also for a
// client that is not dockable.
TDockable* TFloatingSlip::GetClientDockable() const {
  return dynamic_cast<TDockable*>(ClientWnd);
}

void TFloatingSlip::FollowClient() {
  if (Handle == nullptr || ClientWnd == nullptr || ClientWnd->GetHandle() == nullptr) {
    return;
  }
  TSize const size = FrameSizeFor(ClientWnd->GetWindowRect().Size());
  if (size == GetWindowRect().Size()) {
    return;
  }
  // SetWindowPos sends WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED before it returns. While the
  // flag is set both handlers leave the size alone instead of fitting the dockable again.
  Following = true;
  SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Following = false;
}

// The point is not used, since the constructor has already set the position. Before the slip has a
// handle the window is merely adopted and FollowClient returns at once, so the constructor's size
// stands.
void TFloatingSlip::InsertDockable(TDockable& dockable, TPoint const* screenPoint,
                                   ERelativePosition, TDockable*) {
  dockable.LayoutAt(PosNone, nullptr);
  TWindow* const window = dockable.GetWindow();
  if (window && ClientWnd != window) {
    SetClientWindow(window);
  }
  if (window && Handle && window->GetHandle() == nullptr) {
    window->SetParent(this);
    window->Create();
  }
  if (window && window->GetHandle()) {
    window->ShowWindow(SW_SHOWNA);
  }
  dockable.OnNewDockLocation(PosNone, this);
  FollowClient();
  (void)screenPoint;
}

void TFloatingSlip::MoveDockable(TDockable&, TPoint const* screenPoint, ERelativePosition,
                                 TDockable*) {
  if (screenPoint && Handle) {
    SetWindowPos(nullptr, screenPoint->x, screenPoint->y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TFloatingSlip::OnRemovedDockable(TDockable& dockable, TRect const&, bool destroyed) {
  // The harbour shuts the window down after this call, so the setup manager can still read the
  // dockable here.
  if (destroyed && Harbor && Harbor->GetDockingSetupManager()) {
    Harbor->GetDockingSetupManager()->OnCloseDockable(*Harbor, dockable);
  }
  // Cleared before WM_CLOSE, so that EvClose finds no dockable and closes the slip; otherwise it
  // would ask the harbour to remove the dockable a second time.
  ClientWnd = nullptr;
  if (Handle) {
    SendMessage(WM_CLOSE);
  }
}

// When a drag begins, the harbour asks the slip for its horizontal, vertical and floating sizes
// and so gets those of the dockable inside.
TSize TFloatingSlip::ComputeSize(EAbsolutePosition where, TSize* hint) {
  TDockable* const dockable = GetClientDockable();
  return dockable ? dockable->ComputeSize(where, hint) : TSize(0, 0);
}

void TFloatingSlip::GetRect(TRect& rect) {
  rect = GetWindowRect();
}

void TFloatingSlip::LayoutAt(EAbsolutePosition where, TSize* size) {
  if (TDockable* const dockable = GetClientDockable()) {
    dockable->LayoutAt(where, size);
  }
}

bool TFloatingSlip::ShouldBeginDrag(TPoint&) {
  return false;
}

// This is the held window, not the slip's own, whereas GetRect gives the slip's outer rectangle.
TWindow* TFloatingSlip::GetWindow() {
  return ClientWnd;
}

void TFloatingSlip::SetNonFloating() {
  TDockable* const dockable = GetClientDockable();
  if (dockable == nullptr || Harbor == nullptr || Harbor->GetDockingSetupManager() == nullptr) {
    return;
  }
  EAbsolutePosition last = PosTop;
  TPoint edge(-1, -1);
  if (!Harbor->GetDockingSetupManager()->FindLocationInfo(*dockable, nullptr, &last, &edge,
                                                          nullptr)) {
    return;
  }
  // The edge position is in the client coordinates of the target slip, hence the true. Moving to
  // an edge takes the dockable out and thereby sends WM_CLOSE to this slip, so no code that uses
  // the slip should follow.
  Harbor->MoveDockable(*dockable, last, &edge, true, nullptr, RelativeToCursor, nullptr);
}

void TFloatingSlip::EvNCLButtonDblClk(unsigned, TPoint&) {
  SetNonFloating();
}

void TFloatingSlip::EvNCLButtonDown(unsigned hitTest, TPoint& point) {
  // A press on the caption starts the harbour's drag in place of the system's move loop; other
  // parts, such as the sizing border, keep the base handling.
  if (hitTest != HTCAPTION || Harbor == nullptr) {
    TFloatingFrame::EvNCLButtonDown(hitTest, point);
    return;
  }
  HWND const foreground = ::GetForegroundWindow();
  if (foreground == nullptr || ::GetWindowThreadProcessId(foreground, nullptr) !=
                                   ::GetWindowThreadProcessId(Handle, nullptr)) {
    if (Application && Application->GetMainWindow() && Application->GetMainWindow()->GetHandle()) {
      ::SetForegroundWindow(Application->GetMainWindow()->GetHandle());
    }
  }
  // WM_NCLBUTTONDOWN carries screen coordinates, so nothing is converted here, unlike in
  // EvLButtonDown.
  TPoint screen = point;
  Harbor->OnBeginDrag(*this, screen, PosNone, this);
}

void TFloatingSlip::EvLButtonDown(unsigned modKeys, TPoint& point) {
  TDockable* const dockable = GetClientDockable();
  if (dockable && Harbor && ClientWnd->GetHandle()) {
    // The dockable judges the point in its own client coordinates, not the slip's. The drag is
    // then begun for the slip, so that the whole frame moves.
    TPoint inClient = point;
    ::MapWindowPoints(Handle, ClientWnd->GetHandle(), &inClient, 1);
    if (dockable->ShouldBeginDrag(inClient)) {
      TPoint screen = point;
      ClientToScreen(screen);
      Harbor->OnBeginDrag(*this, screen, PosNone, this);
      return;
    }
  }
  TWindow::EvLButtonDown(modKeys, point);
}

void TFloatingSlip::EvClose() {
  // A close comes through here twice: the first time RemoveDockable leads to OnRemovedDockable,
  // which drops the client and sends WM_CLOSE again, and the second time the slip itself closes.
  if (TDockable* const dockable = GetClientDockable(); dockable && Harbor) {
    Harbor->RemoveDockable(*dockable, true);
    return;
  }
  TWindow::EvClose();
}

bool TFloatingSlip::EvSizing(WPARAM side, RECT& rect) {
  TDockable* const dockable = GetClientDockable();
  if (dockable == nullptr || dockable->IsFreelySizable()) {
    DefaultProcessing();
    return true;
  }
  TRect r(rect.left, rect.top, rect.right, rect.bottom);
  FitSizingRect(*dockable, static_cast<unsigned>(side), r);
  rect = r;
  return true;
}

void TFloatingSlip::EvWindowPosChanging(WINDOWPOS& windowPos) {
  TWindow::EvWindowPosChanging(windowPos);
  windowPos.flags |= SWP_NOACTIVATE;
  TDockable* const dockable = GetClientDockable();
  if (Following || dockable == nullptr || (windowPos.flags & SWP_NOSIZE) != 0 ||
      Handle == nullptr) {
    return;
  }
  TRect const now = GetWindowRect();
  if (windowPos.cx == now.Width() && windowPos.cy == now.Height()) {
    return;
  }
  TSize proposed(windowPos.cx, windowPos.cy);
  TSize const size = dockable->ComputeSize(PosNone, &proposed);
  // The height that was not granted is split evenly above and below: with 120 proposed and 80
  // granted, y moves down by 20.
  if ((windowPos.flags & SWP_NOMOVE) == 0) {
    windowPos.y += (windowPos.cy - size.cy) / 2;
  }
  windowPos.cx = size.cx;
  windowPos.cy = size.cy;
}

void TFloatingSlip::EvWindowPosChanged(WINDOWPOS const& windowPos) {
  DefaultProcessing();
  TDockable* const dockable = GetClientDockable();
  if (Following || dockable == nullptr || (windowPos.flags & SWP_NOSIZE) != 0) {
    return;
  }
  TSize hint(windowPos.cx, 0);
  TSize const outer = dockable->ComputeSize(PosNone, &hint);
  // The rows wrap at the client's width: the slip's frame is not the bar's.
  TRect const window = GetWindowRect();
  TRect const client = GetClientRect();
  // With an outer size of 210 x 90 and a window 10 wider and 10 higher than its client, the
  // dockable is laid out for 200 x 80.
  TSize size(outer.cx - (window.Width() - client.Width()),
             outer.cy - (window.Height() - client.Height()));
  dockable->LayoutAt(PosNone, &size);
}

void TFloatingSlip::EvWinIniChange(char const*) {
  DefaultProcessing();
  if (ClientWnd == nullptr || ClientWnd->GetHandle() == nullptr || Handle == nullptr) {
    return;
  }
  // The border metrics behind FrameSizeFor may have changed with the settings, so the frame is
  // measured anew round the dockable's present size.
  TRect const client = ClientWnd->GetWindowRect();
  TSize const size = FrameSizeFor(client.Size());
  TRect const now = GetWindowRect();
  if (!(size == now.Size())) {
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TFloatingSlip::EvGetMinMaxInfo(MINMAXINFO& info) {
  DefaultProcessing();
  // The system's own minimum could hold the slip wider than a narrow dockable.
  info.ptMinTrackSize.x = 5;
  info.ptMinTrackSize.y = 5;
}

unsigned TFloatingSlip::EvNCHitTest(TPoint& point) {
  // The sizing border sizes the slip, unlike a palette's border.
  return TWindow::EvNCHitTest(point);
}
