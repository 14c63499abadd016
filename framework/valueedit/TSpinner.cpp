/*
 * Draws two arrow buttons and turns mouse presses on them into SpinUp and SpinDown calls on the
 * spin edit. A press records the arrow and the step, captures the mouse and starts a delay timer.
 * That timer hands over to a repeat timer, whose ticks step while the cursor is on the pressed
 * arrow, and the release steps once more and ends the press. ActiveArrow ties these handlers
 * together: 1 is up, 0 is down, and -1 means that no press is in progress.
 */
#include "framework/valueedit/TSpinner.h"

#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/valueedit/TSpinEdit.h"

namespace {

// A pen of a system colour selected for one figure.
class TScopedPen {
public:
  TScopedPen(TDC& dc, int sysColor)
      : Dc(dc), Pen(::CreatePen(PS_SOLID, 1, GetSystemColor(sysColor))),
        Old(::SelectObject(dc, Pen)) {}
  // The old pen goes back first, because GDI must not delete a pen that is still selected into a
  // device context.
  ~TScopedPen() {
    ::SelectObject(Dc, Old);
    ::DeleteObject(Pen);
  }
  TScopedPen(TScopedPen const&) = delete;
  TScopedPen& operator=(TScopedPen const&) = delete;

private:
  TDC& Dc;
  // Must stay declared before Old: members are initialized in this order, and Old's initializer
  // selects Pen.
  HPEN Pen;
  HGDIOBJ Old;
};

// Joins the points into one open line; the list needs at least one point. LineTo leaves out its
// end pixel, so callers end a figure one pixel further: a bottom edge drawn to l - 1 paints up to
// and including l.
void Line(TDC& dc, int sysColor, std::initializer_list<POINT> points) {
  TScopedPen const pen(dc, sysColor);
  auto it = points.begin();
  ::MoveToEx(dc, it->x, it->y, nullptr);
  for (++it; it != points.end(); ++it) {
    ::LineTo(dc, it->x, it->y);
  }
}

// An opaque text call with no characters paints the rectangle in the background colour, so no
// brush is needed. The context keeps that background colour afterwards.
void Fill(TDC& dc, TRect const& rect, int sysColor) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    return;
  }
  ::SetBkColor(dc, GetSystemColor(sysColor));
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

} // namespace

DEFINE_RESPONSE_TABLE1(TSpinner, TControl)
EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT),
    EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown, v_U_POINT),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT),
    EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM), END_RESPONSE_TABLE;

TSpinner::TSpinner(TWindow* parent, TSpinEdit* spinEdit, char const* title, int x, int y, int w,
                   int h, TModule* module)
    : TControl(parent, -1, title, x, y, w, h, module),
      SpinEdit(spinEdit), Pressed{false, false}, ArrowEnabled{true, true}, Step(0), ActiveArrow(-1),
      RepeatTimer(0) {
  // Tab must stop at the edit and not at its arrows.
  Attr.Style &= ~WS_TABSTOP;
}

char const* TSpinner::GetClassName() {
  return "SpinEditControl";
}

void TSpinner::GetWindowClass(WNDCLASSA& windowClass) {
  TControl::GetWindowClass(windowClass);
  // Two quick clicks are two presses.
  windowClass.style &= ~CS_DBLCLKS;
}

void TSpinner::SetupWindow() {
  TControl::SetupWindow();
  if (SpinEdit == nullptr || SpinEdit->GetHandle() == nullptr) {
    return;
  }
  // The spinner takes the rightmost pixels of the edit's rectangle.
  TRect rect = SpinEdit->GetWindowRect();
  // Only the width changes here. An edit from x = 100 to 180 shrinks to 65 pixels, and the spinner
  // then covers 165 to 180.
  SpinEdit->SetWindowPos(nullptr, 0, 0, rect.Width() - kWidth, rect.Height(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  rect.left = rect.right - kWidth;
  // The rectangle is in screen coordinates, but a child window is placed in its parent's; the 2
  // maps both corners.
  if (HWND const parent = GetParentH()) {
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  }
  SetWindowPos(SpinEdit->GetHandle(), rect, SWP_NOACTIVATE);
}

TRect TSpinner::GetArrowRect(bool up) const {
  TRect const client = GetClientRect();
  // With a height of 20 mid is 10, giving rows 2 to 9 and 10 to 17. With 21 it is still 10, so the
  // down arrow gets the odd pixel.
  int const mid = (client.bottom - client.top - 4) / 2 + 2;
  if (up) {
    return TRect(client.left + 2, client.top + 2, client.right - 2, mid);
  }
  return TRect(client.left + 2, mid, client.right - 2, client.bottom - 2);
}

// A disabled arrow counts as no arrow, so one that is disabled while held stops stepping: the
// comparisons with ActiveArrow in the timer and release handlers then fail.
int TSpinner::GetArrowAtPoint(TPoint const& point) const {
  if (ArrowEnabled[1] && GetArrowRect(true).Contains(point)) {
    return 1;
  }
  if (ArrowEnabled[0] && GetArrowRect(false).Contains(point)) {
    return 0;
  }
  return -1;
}

void TSpinner::EnableButton(bool up, bool enable) {
  bool& state = ArrowEnabled[up ? 1 : 0];
  if (state == enable) {
    return;
  }
  state = enable;
  // Before the window exists only the state is kept, and the first Paint shows it.
  if (GetHandle()) {
    TClientDC dc(GetHandle());
    DrawArrow(dc, up, false);
  }
}

void TSpinner::MoveSpinner(int dx, int dy) {
  // Taken as a client point of the spinner, the offset maps to the present client origin plus (dx,
  // dy) in the parent.
  TPoint to(dx, dy);
  if (HWND const parent = GetParentH()) {
    ::MapWindowPoints(GetHandle(), parent, &to, 1);
  }
  SetWindowPos(nullptr, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Invalidate(true);
}

void TSpinner::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  TRect const c = GetClientRect();
  int const l = c.left;
  int const t = c.top;
  int const r = c.right;
  int const b = c.bottom;
  Line(dc, COLOR_BTNSHADOW, {{l, b - 2}, {l, t}, {r - 1, t}});
  Line(dc, COLOR_BTNHIGHLIGHT, {{r - 1, t}, {r - 1, b - 1}, {l - 1, b - 1}});
  Line(dc, COLOR_WINDOWFRAME, {{l + 1, b - 3}, {l + 1, t + 1}, {r - 2, t + 1}});
  Line(dc, COLOR_BTNFACE, {{r - 2, t + 1}, {r - 2, b - 2}, {l, b - 2}});
  DrawArrow(dc, true, false);
  DrawArrow(dc, false, false);
}

void TSpinner::DrawArrow(TDC& dc, bool up, bool pressed) {
  // Pressed records what was last drawn; EvMouseMove relies on it to redraw only on a change.
  Pressed[up ? 1 : 0] = pressed;
  TRect const a = GetArrowRect(up);
  int const l = a.left;
  int const t = a.top;
  int const r = a.right;
  int const b = a.bottom;
  TRect face;
  if (!pressed) {
    Line(dc, COLOR_BTNHIGHLIGHT, {{l, b - 2}, {l, t}, {r - 1, t}});
    Line(dc, COLOR_BTNSHADOW, {{r - 1, t}, {r - 1, b - 1}, {l - 1, b - 1}});
    face = TRect(l + 1, t + 1, r - 1, b - 1);
  } else {
    Line(dc, COLOR_BTNSHADOW, {{l, b - 1}, {l, t}, {r, t}});
    face = TRect(l + 1, t + 1, r, b);
  }
  Fill(dc, face, COLOR_BTNFACE);
  int cx = l + (r - l) / 2;
  int cy = t + (b - t) / 2;
  if (pressed) {
    ++cx;
    ++cy;
  }
  // The normal up arrow spans cx - 3 to cx + 3 and cy - 2 to cy + 1, 7 by 4 pixels; with the small
  // font it is 5 by 3.
  int const half = _smallFontDisplay ? 2 : 3;
  POINT apex;
  POINT left;
  POINT right;
  if (up) {
    apex = {cx, cy - 2};
    int const baseY = _smallFontDisplay ? cy : cy + 1;
    left = {cx - half, baseY};
    right = {cx + half, baseY};
  } else {
    apex = {cx, cy + 1};
    int const baseY = _smallFontDisplay ? cy - 1 : cy - 2;
    left = {cx - half, baseY};
    right = {cx + half, baseY};
  }
  if (ArrowEnabled[up ? 1 : 0]) {
    TScopedPen const pen(dc, COLOR_BTNTEXT);
    HBRUSH const brush = ::CreateSolidBrush(GetSystemColor(COLOR_BTNTEXT));
    HGDIOBJ const old = ::SelectObject(dc, brush);
    POINT const points[3] = {apex, left, right};
    ::Polygon(dc, points, 3);
    ::SelectObject(dc, old);
    ::DeleteObject(brush);
  } else if (up) {
    Line(dc, COLOR_BTNTEXT, {apex, left});
    Line(dc, COLOR_BTNHIGHLIGHT, {left, {right.x + 1, right.y}});
  } else {
    Line(dc, COLOR_BTNHIGHLIGHT, {apex, right});
    Line(dc, COLOR_BTNTEXT, {right, {left.x - 1, left.y}});
  }
}

void TSpinner::StepOnce() {
  if (SpinEdit == nullptr) {
    return;
  }
  if (ActiveArrow == 1) {
    SpinEdit->SpinUp(Step);
  } else if (ActiveArrow == 0) {
    SpinEdit->SpinDown(Step);
  }
}

void TSpinner::EvLButtonDown(unsigned modKeys, TPoint& point) {
  int const arrow = GetArrowAtPoint(point);
  if (arrow < 0 || SpinEdit == nullptr) {
    return;
  }
  bool const ctrl = (modKeys & MK_CONTROL) != 0;
  bool const shift = (modKeys & MK_SHIFT) != 0;
  TSpinAttr const& attr = SpinEdit->SpinAttr;
  // Fixed for the whole press, so keys changed while holding have no effect. Shift alone counts as
  // no modifier here. The plain increment comes from the virtual GetIncrement, which a derived
  // edit may override.
  Step = ctrl && shift ? attr.GetHigh()
         : ctrl        ? attr.GetLargeIncrement()
                       : SpinEdit->GetIncrement();
  // With the capture, the release arrives even when the button is let go outside the spinner.
  SetCapture();
  ActiveArrow = arrow;
  {
    TClientDC dc(GetHandle());
    DrawArrow(dc, arrow == 1, true);
  }
  WPARAM const edit = reinterpret_cast<WPARAM>(SpinEdit->GetHandle());
  if (Parent && Parent->GetHandle()) {
    Parent->HandleMessage(WM_NEXTDLGCTL, edit, TRUE);
  }
  if (RepeatTimer != 0) {
    KillTimer(kRepeatTimer);
  }
  RepeatTimer = SetTimer(kDelayTimer, kDelay);
}

void TSpinner::EvLButtonUp(unsigned, TPoint& point) {
  if (ActiveArrow < 0) {
    return;
  }
  {
    TClientDC dc(GetHandle());
    DrawArrow(dc, ActiveArrow == 1, false);
  }
  // Nothing steps on the press itself, so a quick click gives one step, here. Holding for about
  // 550 ms gives ticks near 300, 400 and 500 ms and then this one, four in all. Letting go
  // elsewhere adds none.
  if (GetArrowAtPoint(point) == ActiveArrow) {
    StepOnce();
  }
  ReleaseCapture();
  // Cleared only after StepOnce, which reads it to choose the direction.
  ActiveArrow = -1;
  KillTimer(kDelayTimer);
  KillTimer(kRepeatTimer);
  RepeatTimer = 0;
}

void TSpinner::EvTimer(UINT_PTR id) {
  if (id == kDelayTimer) {
    KillTimer(kDelayTimer);
    RepeatTimer = SetTimer(kRepeatTimer, kRepeat);
    return;
  }
  // A timer message carries no position, so the cursor is asked for it. Sliding off the arrow
  // pauses the repeat, and coming back resumes it.
  if (ActiveArrow >= 0 && GetArrowAtPoint(GetCursorClientPos()) == ActiveArrow) {
    StepOnce();
  }
}

void TSpinner::EvMouseMove(unsigned, TPoint& point) {
  if (ActiveArrow < 0) {
    return;
  }
  bool const up = ActiveArrow == 1;
  bool const over = GetArrowAtPoint(point) == ActiveArrow;
  if (Pressed[up ? 1 : 0] != over) {
    TClientDC dc(GetHandle());
    DrawArrow(dc, up, over);
  }
}

void TSpinner::EvRButtonDown(unsigned modKeys, TPoint& point) {
  if (SpinEdit == nullptr || SpinEdit->GetHandle() == nullptr) {
    return;
  }
  // The edit receives the click as its own, in its own client coordinates, wherever on the spinner
  // it fell.
  TPoint at(point.x, point.y);
  ::MapWindowPoints(GetHandle(), SpinEdit->GetHandle(), &at, 1);
  ::SendMessageA(SpinEdit->GetHandle(), WM_RBUTTONDOWN, modKeys, MAKELPARAM(at.x, at.y));
}
