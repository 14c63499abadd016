#include "framework/frames/TFloatingFrame.h"

#include "foundation/system/TSystem.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/window/TCommandEnabler.h"

namespace {

// The system's size and move commands (with their direction bits).
bool IsSizeOrMove(unsigned command) {
  return (command >= SC_SIZE && command <= SC_SIZE + 0xF) ||
         (command >= SC_MOVE && command <= SC_MOVE + 0xF);
}

void ActivateMainWindow(TApplication* app) {
  if (app && app->GetMainWindow() && app->GetMainWindow()->GetHandle()) {
    ::SetActiveWindow(app->GetMainWindow()->GetHandle());
  }
}

} // namespace

UVELLE_FIND_BEGIN(TFloatingFrame)
return TTinyCaption::Find(info, equal) || TFrameWindow::Find(info, equal);
}
TResponseTableEntry<TFloatingFrame> const TFloatingFrame::__entries[] = {
    EV_MESSAGE(WM_SYSCOMMAND, EvSysCommand, v_U_POINT),
    EV_MESSAGE(WM_NCCALCSIZE, EvNCCalcSize, U_B_LPARAM),
    EV_MESSAGE(WM_NCPAINT, EvNCPaint, v_WPARAM), EV_MESSAGE(WM_NCHITTEST, EvNCHitTest, U_POINT),
    EV_MESSAGE(WM_MOUSEACTIVATE, EvMouseActivate, U_U_U_U),
    EV_MESSAGE(WM_NCACTIVATE, EvNCActivate, B_B), EV_MESSAGE(WM_ACTIVATEAPP, EvActivateApp, v_B_U),
    END_RESPONSE_TABLE;

TFloatingFrame::TFloatingFrame(TWindow* parent, char const* title, TWindow* client,
                               bool shrinkToClient, int captionHeight, bool popupPalette,
                               TModule* module) {
  TWindow::Init(parent, title, module);
  TFrameWindow::Init(client, shrinkToClient);
  MarginWidth = 2;
  MarginHeight = 2;
  PopupPalette = popupPalette;
  if (PopupPalette) {
    Attr.Style = kPaletteStyle;
    EnableTinyCaption(captionHeight, true);
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = 100;
    Attr.H = 50;
  } else {
    EnableTinyCaption(captionHeight, false);
  }
  AppActive = true;
  SetBkgndColor(TColor::SysInactiveCaption);
}

TFloatingFrame::~TFloatingFrame() = default;

HWND TFloatingFrame::GetCommandTarget() {
  return Parent ? Parent->GetHandle() : nullptr;
}

LRESULT TFloatingFrame::EvCommand(UINT id, HWND control, UINT code) {
  if (Parent) {
    return Parent->EvCommand(id, control, code);
  }
  return TFrameWindow::EvCommand(id, control, code);
}

void TFloatingFrame::EvCommandEnable(TCommandEnabler& enabler) {
  // Without a parent the request stays unanswered.
  if (Parent && !enabler.IsReceiver(Parent->GetHandle())) {
    enabler.SetReceiver(Parent->GetHandle());
    Parent->EvCommandEnable(enabler);
  }
}

LRESULT TFloatingFrame::EvMouseActivate(HWND, unsigned, unsigned) {
  if (::GetActiveWindow() == nullptr) {
    ActivateMainWindow(Application);
  }
  EvNCActivate(true);
  return MA_NOACTIVATE;
}

bool TFloatingFrame::EvNCActivate(bool) {
  if (::IsIconic(Handle)) {
    return true;
  }
  // Active exactly while the application is.
  DefWindowProc(WM_NCACTIVATE, AppActive ? TRUE : FALSE, 0);
  return true;
}

void TFloatingFrame::EvActivateApp(bool active, HANDLE) {
  AppActive = active;
  EvNCActivate(active);
  DefaultProcessing();
}

void TFloatingFrame::EvSysCommand(unsigned command, TPoint&) {
  DefaultProcessing();
  if (IsSizeOrMove(command)) {
    ActivateMainWindow(Application);
  }
}

LRESULT TFloatingFrame::EvNCCalcSize(bool, NCCALCSIZE_PARAMS& params) {
  LRESULT const result = DefaultProcessing();
  if (PopupPalette && !::IsIconic(Handle)) {
    int const dx = MarginWidth * GetSystemMetrics(SM_CXBORDER);
    int const dy = MarginHeight * GetSystemMetrics(SM_CYBORDER);
    RECT& client = params.rgrc[0];
    client.left += dx;
    client.right -= dx;
    client.top += dy;
    client.bottom -= dy;
  }
  return result;
}

TRect TFloatingFrame::GetMarginFrame() {
  TRect const window = GetWindowRect();
  TRect frame(FrameWidth, FrameHeight, window.Width() - FrameWidth, window.Height() - FrameHeight);
  frame.Shift(BorderWidth, BorderHeight);
  frame.top = GetCaptionRect().bottom;
  return frame;
}

void TFloatingFrame::EvNCPaint(HRGN) {
  DefaultProcessing();
  EvNCActivate(true);
  if (!PopupPalette) {
    return;
  }
  TWindowDC dc(Handle);
  // The margins are exactly what EvNCCalcSize took from the client: placed
  // from the client, they close on the system's frame on every side. Placed
  // from the frame sizes they missed it by a pixel and left unpainted
  // (black) lines along three sides.
  int const mx = MarginWidth * GetSystemMetrics(SM_CXBORDER);
  int const my = MarginHeight * GetSystemMetrics(SM_CYBORDER);
  RECT client{};
  ::GetClientRect(Handle, &client);
  ::MapWindowPoints(Handle, nullptr, reinterpret_cast<POINT*>(&client), 2);
  TRect const window = GetWindowRect();
  TRect const r(client.left - window.left - mx, client.top - window.top - my,
                client.right - window.left + mx, client.bottom - window.top + my);
  TRect const bands[4] = {
      TRect(r.left, r.top, r.left + mx, r.bottom),
      TRect(r.left + mx, r.top, r.right - mx, r.top + my),
      TRect(r.right - mx, r.top, r.right, r.bottom),
      TRect(r.left + mx, r.bottom - my, r.right - mx, r.bottom),
  };
  dc.SetBkColor(TColor::Sys3dFace);
  for (TRect const& band : bands) {
    dc.ExtTextOutA(0, 0, ETO_OPAQUE, &band, "", 0);
  }
}

unsigned TFloatingFrame::EvNCHitTest(TPoint& point) {
  if (PopupPalette) {
    TRect client = GetClientRect();
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    ::ClientToScreen(Handle, &corners[0]);
    ::ClientToScreen(Handle, &corners[1]);
    // The border and the margins drag the palette; it is never resized.
    if (!TRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y).Contains(point)) {
      return HTCAPTION;
    }
  }
  return TWindow::EvNCHitTest(point);
}

UVELLE_FIND_BEGIN(FloatingWindow)
return TFloatingFrame::Find(info, equal);
}
TResponseTableEntry<FloatingWindow> const FloatingWindow::__entries[] = {
    EV_MESSAGE(WM_NCACTIVATE, EvNCActivate, B_B), END_RESPONSE_TABLE;

FloatingWindow::FloatingWindow(TWindow* parent, char* title, TWindow* client,
                               TPoint const& position, bool shrinkToClient, bool popupPalette,
                               TModule* module)
    : TFloatingFrame(parent, title, client, shrinkToClient, 73, popupPalette, module),
      Position(position) {}

void FloatingWindow::SetupWindow() {
  TFrameWindow::SetupWindow();
  // Its top-left corner stays reachable on the screen.
  TRect square(Position, TSize(20, 20));
  TSystem::MakeVisible(&square, false, 20);
  Position = square.TopLeft();
  SetWindowPos(nullptr, Position.x, Position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void FloatingWindow::GetPosition(TPoint& point) {
  point = GetWindowRect().TopLeft();
}

// The floating frame's and the tiny caption's messages do not apply; its
// virtual operations do.
UVELLE_FIND_BEGIN(PopupFrame)
return TFrameWindow::Find(info, equal);
}
TResponseTableEntry<PopupFrame> const PopupFrame::__entries[] = {
    EV_MESSAGE(WM_NCPAINT, EvNCPaint, v_WPARAM), END_RESPONSE_TABLE;

PopupFrame::PopupFrame(TWindow* client, char const* title, Style style)
    : TFloatingFrame(nullptr, title, client, true, 58, true, nullptr), KeptStyle(style) {
  Attr.Style = kPopupFrameStyle;
  Attr.ExStyle = WS_EX_TOOLWINDOW;
  EnableTinyCaption(0, false);
  MarginWidth = 0;
  MarginHeight = 0;
}

void PopupFrame::EvNCPaint(HRGN) {
  DefaultProcessing();
  TWindowDC dc(Handle);
  TRect const r = GetMarginFrame();
  int const w = r.Width();
  int const h = r.Height();
  HDC const hdc = dc.GetHDC();
  HGDIOBJ const old = SelectObject(hdc, ::GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  ::PatBlt(hdc, r.left, r.top, w - 1, 1, PATCOPY);
  ::PatBlt(hdc, r.left, r.top, 1, h - 1, PATCOPY);
  SelectObject(hdc, ::GetSysColorBrush(COLOR_BTNSHADOW));
  ::PatBlt(hdc, r.right - 1, r.top, 1, h, PATCOPY);
  ::PatBlt(hdc, r.left, r.bottom - 1, w, 1, PATCOPY);
  SelectObject(hdc, old);
}
