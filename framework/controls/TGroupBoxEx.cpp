/*
 * Draws a group box with an etched frame and, when asked for, a check box that works by mouse and
 * space bar. InitSizes turns the window text and client size into a set of rectangles, and
 * painting, hit testing and invalidation all work from those, so it has to run again whenever the
 * text or the size changes. A mouse press takes the capture, and the check changes when the
 * capture goes, in EvCaptureChanged. Mouse and keyboard both end in SetCheck, which stores the
 * state, tells the parent and repaints.
 */
#include "framework/controls/TGroupBoxEx.h"

#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TPen.h"

#include <cstring>

namespace {

// Right and bottom edges are excluded, so a zero rectangle contains no point and neighbours that
// share an edge do not overlap.
bool Inside(TRect const& r, TPoint const& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

DEFINE_RESPONSE_TABLE1(TGroupBoxEx, TGroupBox)
EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd, B_WPARAM),
    EV_MESSAGE(WM_CAPTURECHANGED, EvCaptureChanged, v_POINTER),
    EV_MESSAGE(WM_NCHITTEST, EvNCHitTest, U_POINT),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT),
    EV_MESSAGE(WM_KILLFOCUS, EvKillFocus, v_WPARAM), EV_MESSAGE(WM_SETFOCUS, EvSetFocus, v_WPARAM),
    EV_MESSAGE(WM_ENABLE, EvEnable, v_B), EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCode, U_POINTER),
    EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U), EV_MESSAGE(WM_KEYUP, EvKeyUp, v_U_U_U),
    EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), END_RESPONSE_TABLE;

TGroupBoxEx::TGroupBoxEx(TWindow* parent, int id, int style, bool checked) : TGroupBox(parent, id) {
  Init(style, checked);
}

TGroupBoxEx::TGroupBoxEx(TWindow* parent, int id, int x, int y, int w, int h, int style,
                         bool checked)
    : TGroupBox(parent, id, "", x, y, w, h) {
  Init(style, checked);
}

TGroupBoxEx::~TGroupBoxEx() = default;

void TGroupBoxEx::Init(int style, bool checked) {
  ClearFlag(FlagFromResource);
  EnableTransfer();
  Style = style;
  Checked = checked;
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | BS_GROUPBOX;
  // Only a box with a check box can do something with the keyboard, so only that one becomes a tab
  // stop.
  if (Style & StyleCheckBox) {
    Attr.Style |= WS_TABSTOP;
  }
  Attr.ExStyle = WS_EX_NOPARENTNOTIFY;
  TextColor = TColor::SysBtnText;
  Enabled = true;
  Focused = false;
  Pressed = false;
  DialogUnitX = LOWORD(::GetDialogBaseUnits());
  // The font is obtained by reference and merely pointed to; this class never deletes it.
  Font = &GetFont((Style & StyleBoldTitle) ? FontGuiBold : FontGui);
}

void TGroupBoxEx::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_PARENTDC;
  // Without a background brush, and with EvEraseBkgnd erasing nothing, what lies under the box is
  // left to the parent.
  windowClass.hbrBackground = nullptr;
}

void TGroupBoxEx::SetupWindow() {
  TGroupBox::SetupWindow();
  ClearFlag(FlagSubclassedClass);
  InitSizes();
}

// Needs a live window, since it reads the text and measures it on the window's device context.
// With a dialog unit of 8, a client area from (0, 0), a check box and text of 60 by 16, the title
// grows to 64 by 20, the frame's top goes to 10, the check box to (12, 4, 25, 17) and the title to
// (29, 0, 93, 20).
void TGroupBoxEx::InitSizes() {
  TRect const client = GetClientRect();
  FrameRect = client;
  Title = GetWindowText(GetHandle());
  // Index of the letter to underline once the '&' is cut out, or -1: "A&bc" becomes "Abc" with
  // index 1. Dropping a leading space below moves the index along with the letters.
  int mnemonic = -1;
  if (char const* const amp = std::strchr(Title.c_str(), '&')) {
    mnemonic = static_cast<int>(amp - Title.c_str());
    TString<char> rest(Title.c_str(), TLength(static_cast<unsigned long>(mnemonic)));
    rest += amp + 1;
    Title = rest;
  }
  if ((Style & StyleBoldTitle) && Title.c_str()[0] == ' ') {
    Title = TString<char>(Title.c_str() + 1);
    if (mnemonic >= 0) {
      --mnemonic;
    }
  }
  TClientDC dc(GetHandle());
  dc.Select(*Font);
  TSize extent = dc.GetTextExtent(Title.c_str(), static_cast<int>(std::strlen(Title.c_str())));
  bool const checkBox = (Style & StyleCheckBox) != 0;
  if (checkBox) {
    // Leaves 2 pixels on each side of the text, so the focus rectangle does not touch it. Paint
    // shrinks the title by the same 2, and the underline's start adds them.
    extent.cx += 4;
    extent.cy += 4;
  }
  FrameRect.top += extent.cy / 2;
  int const top = FrameRect.top;
  int x = DialogUnitX + FrameRect.left + 4;
  if (checkBox) {
    CheckRect = TRect(x, top - 6, x + 13, top + 7);
    x += 17;
  } else {
    CheckRect = TRect(0, 0, 0, 0);
  }
  TitleRect = TRect(x, client.top, x + extent.cx, client.top + extent.cy);
  UnderlineRect = TRect(0, 0, 0, 0);
  GapRect = TRect(0, 0, 0, 0);
  if (checkBox) {
    if (mnemonic >= 0) {
      int const w0 = mnemonic > 0 ? dc.GetTextExtent(Title.c_str(), mnemonic).cx : 0;
      int const w1 = dc.GetTextExtent(Title.c_str() + mnemonic, 1).cx;
      TEXTMETRICA metrics{};
      dc.GetTextMetricsA(metrics);
      int const left = TitleRect.left + w0 + 2;
      UnderlineRect =
          TRect(left, TitleRect.bottom - metrics.tmDescent - 1, left + w1, TitleRect.top);
    }
    // The strip between check box and title belongs to the hot area, so a click there works and
    // the pointer can cross it during a press.
    GapRect = TRect(CheckRect.right, TitleRect.top, TitleRect.left, TitleRect.bottom);
  }
  dc.RestoreFont();
}

void TGroupBoxEx::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  int const l = FrameRect.left;
  int const t = FrameRect.top;
  int const r = FrameRect.right;
  int const b = FrameRect.bottom;
  int const d = DialogUnitX;
  // The top line is left open from just after l + d - 1 up to here, which keeps it from running
  // through the check box and the title.
  int const e = TitleRect.right + 1;
  {
    TPen const shadow(TColor::Sys3dShadow);
    dc.Select(shadow);
    dc.MoveTo(l + d - 1, t);
    dc.LineTo(l, t);
    dc.LineTo(l, b - 2);
    dc.LineTo(r - 2, b - 2);
    dc.LineTo(r - 2, t);
    dc.LineTo(e, t);
    dc.RestorePen();
  }
  {
    TPen const light(TColor::Sys3dLightEdge);
    dc.Select(light);
    // The light lines run one pixel inside or outside the dark ones, which makes the frame look
    // cut into the surface.
    dc.MoveTo(l + d - 1, t + 1);
    dc.LineTo(l + 1, t + 1);
    dc.LineTo(l + 1, b - 2);
    dc.MoveTo(l, b - 1);
    dc.LineTo(r - 1, b - 1);
    dc.LineTo(r - 1, t - 1);
    dc.MoveTo(r - 3, t + 1);
    dc.LineTo(e, t + 1);
    dc.RestorePen();
  }
  bool const checkBox = (Style & StyleCheckBox) != 0;
  int const oldMode = dc.SetBkMode(TRANSPARENT);
  unsigned const oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
  dc.Select(*Font);
  TRect box = TitleRect;
  if (checkBox) {
    box = TRect(box.left + 2, box.top + 2, box.right - 2, box.bottom - 2);
  }
  char const* const text = Title.c_str();
  int const length = static_cast<int>(std::strlen(text));
  if (Enabled) {
    dc.SetTextColor(TextColor);
    dc.ExtTextOutA(box.left, box.top, ETO_CLIPPED, &box, text, length);
    // InitSizes leaves this rectangle at zero when there is no letter to underline.
    if (UnderlineRect.left != 0 && UnderlineRect.right != 0) {
      TPen const pen(TextColor);
      dc.Select(pen);
      dc.MoveTo(UnderlineRect.left, UnderlineRect.top);
      dc.LineTo(UnderlineRect.right, UnderlineRect.top);
      dc.RestorePen();
    }
  } else {
    // Disabled text is drawn twice, light and one pixel down and right, then dark on top. The
    // order matters, since the dark copy must cover the light one.
    TRect shifted(box.left + 1, box.top + 1, box.right + 1, box.bottom + 1);
    dc.SetTextColor(TColor::Sys3dLightEdge);
    dc.ExtTextOutA(shifted.left, shifted.top, ETO_CLIPPED, &shifted, text, length);
    dc.SetTextColor(TColor::Sys3dShadow);
    dc.ExtTextOutA(box.left, box.top, ETO_CLIPPED, &box, text, length);
  }
  if (Focused) {
    dc.DrawFocusRect(TitleRect);
  }
  if (checkBox) {
    unsigned state = DFCS_BUTTONCHECK;
    state |= Enabled ? 0 : DFCS_INACTIVE;
    state |= Checked ? DFCS_CHECKED : 0;
    state |= Pressed ? DFCS_PUSHED : 0;
    RECT check = CheckRect;
    ::DrawFrameControl(dc, &check, DFC_BUTTON, state);
  }
  dc.RestoreFont();
  dc.SetTextAlign(oldAlign);
  dc.SetBkMode(oldMode);
}

bool TGroupBoxEx::IsInsideHotArea(TPoint const& point) const {
  return Inside(CheckRect, point) || Inside(GapRect, point) || Inside(TitleRect, point);
}

// The title is drawn transparently over the parent's background, so the parent has to restore that
// background first; otherwise the old text and focus rectangle would stay under the new ones.
// Hence the parent is updated before this window.
void TGroupBoxEx::InvalidateHotArea() {
  HWND const parent = GetParentH();
  if (parent) {
    TRect title = TitleRect;
    MapWindowPoints(parent, title);
    ::InvalidateRect(parent, &title, TRUE);
  }
  if (Style & StyleCheckBox) {
    InvalidateRect(CheckRect, true);
  }
  if (parent) {
    ::UpdateWindow(parent);
  }
  UpdateWindow();
}

// Calls the parent's handler directly, so the parent has dealt with the change before SetCheck
// goes on to repaint.
void TGroupBoxEx::OnNewState() {
  if (Parent) {
    Parent->HandleMessage(WM_COMMAND, MAKEWPARAM(Attr.Id, kGroupBoxCheckChanged),
                          reinterpret_cast<LPARAM>(GetHandle()));
  }
}

void TGroupBoxEx::SetCheck(bool check) {
  if (check == Checked) {
    return;
  }
  // Set before the parent is told, so a handler that asks IsChecked gets the new state. Without a
  // window the value is just stored.
  Checked = check;
  if (GetHandle()) {
    OnNewState();
    InvalidateHotArea();
  }
}

void TGroupBoxEx::SetWindowText(char const* text) {
  ::SetWindowTextA(GetHandle(), text);
  InitSizes();
  if (Parent) {
    // The old title may have been longer than the new one, so the parent repaints the whole area
    // of the box.
    Parent->InvalidateChildRect(this);
  }
}

bool TGroupBoxEx::EvEraseBkgnd(HDC) {
  return true;
}

LRESULT TGroupBoxEx::EvNCHitTest(TPoint& point) {
  if (::GetCapture() != nullptr) {
    return static_cast<int>(TWindow::EvNCHitTest(point));
  }
  TPoint client = point;
  ScreenToClient(client);
  if ((Style & StyleCheckBox) && IsInsideHotArea(client)) {
    return HTCLIENT;
  }
  // Passes the mouse on to the windows beneath, which makes the controls inside the frame
  // reachable. A box without a check box answers this everywhere while no window holds the
  // capture.
  return HTTRANSPARENT;
}

void TGroupBoxEx::EvLButtonDown(unsigned modKeys, TPoint& point) {
  if ((Style & StyleCheckBox) == 0) {
    TWindow::EvLButtonDown(modKeys, point);
    return;
  }
  SetFocus();
  HWND const current = ::GetCapture();
  if (current && current != GetHandle()) {
    TWindow::ReleaseCapture();
  }
  TWindow::SetCapture();
  Pressed = true;
  InvalidateHotArea();
}

void TGroupBoxEx::EvLButtonUp(unsigned, TPoint&) {
  // Does not switch anything itself: releasing makes Windows send WM_CAPTURECHANGED at once, and
  // EvCaptureChanged does the rest.
  TWindow::ReleaseCapture();
}

void TGroupBoxEx::EvMouseMove(unsigned, TPoint& point) {
  if (::GetCapture() != GetHandle()) {
    return;
  }
  bool const inside = IsInsideHotArea(point);
  if (inside != Pressed) {
    Pressed = inside;
    InvalidateHotArea();
  }
}

void TGroupBoxEx::EvCaptureChanged(HWND capture) {
  Pressed = false;
  // The message carries no position, so the cursor is asked where it is. Inside the hot area the
  // check flips, and SetCheck repaints; outside, the box is repainted here to drop the pressed
  // look.
  if (IsInsideHotArea(GetCursorClientPos())) {
    SetCheck(!Checked);
  } else {
    InvalidateHotArea();
  }
  TWindow::EvCaptureChanged(capture);
}

void TGroupBoxEx::EvKillFocus(HWND) {
  Focused = false;
  InvalidateHotArea();
}

void TGroupBoxEx::EvSetFocus(HWND) {
  Focused = true;
  InvalidateHotArea();
}

void TGroupBoxEx::EvEnable(bool enable) {
  Enabled = enable;
  InvalidateHotArea();
}

LRESULT TGroupBoxEx::EvGetDlgCode(MSG*) {
  return (Style & StyleCheckBox) ? DLGC_BUTTON : DLGC_STATIC;
}

void TGroupBoxEx::EvKeyDown(unsigned key, unsigned, unsigned) {
  if (key != VK_SPACE) {
    DefaultProcessing();
    return;
  }
  // Key repeat arrives as further key-down messages; the test keeps them from repainting each
  // time.
  if (!Pressed) {
    Pressed = true;
    InvalidateHotArea();
  }
}

void TGroupBoxEx::EvKeyUp(unsigned key, unsigned, unsigned) {
  if (key != VK_SPACE) {
    DefaultProcessing();
    return;
  }
  // Cleared before Switch, so the repaint in SetCheck shows the new check without the pressed
  // look.
  Pressed = false;
  Switch();
}

void TGroupBoxEx::EvSize(unsigned sizeType, TSize& size) {
  TWindow::EvSize(sizeType, size);
  InitSizes();
}
