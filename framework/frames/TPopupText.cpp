/*
 * Shows a small text window near a point or the cursor, at most one current per UI thread, held in
 * the thread's data. Show reuses the current popup when owner, flags and bound still fit, and
 * otherwise shuts it down and creates another. Creation measures the text and starts the delay
 * timer; its tick leads to ShowNow, which checks the foreground process and the cursor before
 * placing and showing the window. The bound is in the owner's client coordinates, and an empty one
 * means that the cursor is not checked. PossiblyKill closes a bounded popup once the cursor has
 * left or a button is pressed.
 */
#include "framework/frames/TPopupText.h"

#include "foundation/system/TSystem.h"
#include "framework/graphics/TFont.h"
#include "framework/window/TUIThreadData.h"

#include <cstring>

namespace {

TPopupText* Current() {
  TUIThreadData* const data = GetUIThreadData();
  return data ? data->CurrentPopupText : nullptr;
}

void SetCurrent(TPopupText* popup) {
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->CurrentPopupText = popup;
  }
}

bool SameRect(TRect const& a, TRect const& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The high bit of GetKeyState means down, as of the last input message this thread has taken from
// its queue.
bool ButtonDown() {
  return (GetKeyState(VK_LBUTTON) & 0x8000) != 0 || (GetKeyState(VK_RBUTTON) & 0x8000) != 0;
}

// Background and text colours of the flags; the first colour bit set wins.
void ColorsOf(int flags, COLORREF& back, COLORREF& text) {
  if (flags & 2) {
    // A COLORREF holds red in its lowest byte, then green, then blue: 0x0000FF is red and 0x00FFFF
    // is yellow.
    back = 0x0000FF;
    text = 0xFFFFFF;
  } else if (flags & 4) {
    back = 0x00FF80;
    text = 0;
  } else if (flags & 8) {
    back = 0xFFFF80;
    text = 0;
  } else if (flags & 16) {
    back = 0x00FFFF;
    text = 0;
  } else {
    back = GetSysColor(COLOR_INFOBK);
    text = GetSysColor(COLOR_INFOTEXT);
  }
}

} // namespace

DEFINE_RESPONSE_TABLE1(TPopupText, TWindow)
EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM), EV_MESSAGE(WM_PAINT, EvPaint, v), END_RESPONSE_TABLE;

TPopupText::TPopupText(char const* text, TWindow* owner, TPoint const& point,
                       ERelativePosition where, int distance, TRect const* bound, int delay,
                       int flags)
    : TimerId(0), Text(text), Size(0, 0), Delay(delay), Owner(owner), BoundRect(0, 0, 0, 0),
      Position(point), Where(where), Flags(flags), Distance(distance) {
  TWindow::Init(owner, nullptr, nullptr);
  Attr.Style = WS_POPUP;
  Attr.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  // Without a bound the rectangle stays empty, so ShowNow skips its cursor check and PossiblyKill
  // leaves the popup alone.
  if (bound) {
    BoundRect = *bound;
  }
}

// Clears the thread's pointer only while it still names this popup, so that one destroyed late
// does not unregister its successor.
TPopupText::~TPopupText() {
  if (Current() == this) {
    SetCurrent(nullptr);
  }
}

char const* TPopupText::GetClassName() {
  return "QzPoputText";
}

void TPopupText::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  windowClass.style |= CS_SAVEBITS;
  // No background brush is needed, because EvPaint fills the whole client area; erasing first
  // would only add flicker.
  windowClass.hbrBackground = nullptr;
}

TPopupText* TPopupText::Show(char const* text, TWindow* owner, TRect const& bound, int delay,
                             int flags) {
  // The point (0, 0) makes PositionText use the cursor, so the popup is centred 10 pixels above
  // it.
  return Show(text, owner, TPoint(0, 0), RelativeAbove, 10, &bound, delay, flags);
}

TPopupText* TPopupText::Show(char const* text, TWindow* owner, TPoint const& point,
                             ERelativePosition where, int distance, TRect const* bound, int delay,
                             int flags) {
  // Clearing the owner makes the test below fail, so a null text shuts down the current popup and
  // returns null. It also keeps the null from reaching strcmp.
  if (text == nullptr) {
    owner = nullptr;
  }
  TPopupText* popup = Current();
  if (popup) {
    // While a button is held, a popup that may stay then keeps its place
    // whatever rectangle the caller names.
    bool const checkBound = bound && !(ButtonDown() && (flags & KeepWhileButtonDown) != 0);
    bool const keep = owner && popup->Owner == owner &&
                      popup->Owner->GetHandle() == owner->GetHandle() && popup->Flags == flags &&
                      (!checkBound || SameRect(popup->BoundRect, *bound));
    if (!keep) {
      ShutDownWindow(popup);
      popup = nullptr;
    }
  }
  if (popup) {
    bool const same = std::strcmp(popup->Text.c_str(), text) == 0 && popup->Flags == flags &&
                      (!bound || SameRect(popup->BoundRect, *bound)) &&
                      popup->Position.x == point.x && popup->Position.y == point.y &&
                      popup->Where == where;
    // An identical request changes nothing and leaves a running delay timer alone, so repeated
    // calls do not postpone the popup.
    if (same) {
      return popup;
    }
    popup->Text = text;
    popup->Flags = flags;
    if (bound) {
      popup->BoundRect = *bound;
    }
    popup->Position = point;
    popup->Where = where;
    if (::IsWindowVisible(popup->GetHandle())) {
      ::InvalidateRect(popup->GetHandle(), nullptr, TRUE);
      popup->Measure();
      popup->PositionText();
    } else if (delay < 0) {
      popup->ShowNow();
    }
    return popup;
  }
  if (text == nullptr || owner == nullptr) {
    return nullptr;
  }
  popup = new TPopupText(text, owner, point, where, distance, bound, delay, flags);
  SetCurrent(popup);
  popup->Create();
  // SetupWindow starts no timer for a negative delay, so the popup is shown from here.
  if (delay < 0) {
    popup->ShowNow();
  }
  return popup;
}

// A null owner hides the current popup whoever owns it.
void TPopupText::Hide(TWindow* owner) {
  TPopupText* const popup = Current();
  if (popup && (owner == nullptr || popup->Owner == owner)) {
    ShutDownWindow(popup);
  }
}

bool TPopupText::IsCurrentPopupTextAttachedToBoundRegion() {
  TPopupText* const popup = Current();
  return popup && !popup->BoundRect.IsEmpty();
}

void TPopupText::SetupWindow() {
  TWindow::SetupWindow();
  Measure();
  // A delay of 0 means 600 ms, a positive one is taken as milliseconds, and a negative one starts
  // no timer.
  if (Delay >= 0) {
    TimerId =
        ::SetTimer(Handle, kDelayTimer, Delay == 0 ? 600u : static_cast<UINT>(Delay), nullptr);
  }
}

// The delay runs once, though a window timer repeats: the first tick stops it and clears TimerId,
// and a tick still queued then goes to default processing.
void TPopupText::EvTimer(UINT_PTR id) {
  if (id != kDelayTimer || TimerId == 0) {
    DefaultProcessing();
    return;
  }
  ::KillTimer(Handle, TimerId);
  TimerId = 0;
  if (!::IsWindowVisible(Handle)) {
    ShowNow();
  }
}

bool TPopupText::CursorInBound() const {
  if (Owner == nullptr || Owner->GetHandle() == nullptr) {
    return false;
  }
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(Owner->GetHandle(), &cursor);
  // Right and bottom are exclusive: in a bound from 0 to 100, x = 99 is inside and x = 100 is
  // outside.
  return cursor.x >= BoundRect.left && cursor.x < BoundRect.right && cursor.y >= BoundRect.top &&
         cursor.y < BoundRect.bottom;
}

void TPopupText::ShowNow() {
  DWORD process = 0;
  GetWindowThreadProcessId(GetForegroundWindow(), &process);
  // Another program in front suppresses the popup. A process of 0 means no foreground window was
  // found and does not.
  if (process != 0 && process != GetCurrentProcessId()) {
    return;
  }
  // The cursor may have left the bound while the delay ran.
  if (!BoundRect.IsEmpty() && !CursorInBound()) {
    return;
  }
  if (Text.IsEmpty() || Handle == nullptr) {
    return;
  }
  // Placed before it is shown, so it does not appear at an old position first. SW_SHOWNA leaves
  // the activation where it is.
  PositionText();
  ::ShowWindow(Handle, SW_SHOWNA);
  ::UpdateWindow(Handle);
}

void TPopupText::PossiblyKill() {
  if (BoundRect.IsEmpty()) {
    return;
  }
  // A popup whose owner window is gone stays until it is replaced.
  if (Owner == nullptr || Owner->GetHandle() == nullptr) {
    return;
  }
  // With KeepWhileButtonDown a held button blocks both reasons to close; after the release the
  // cursor's position decides again.
  bool const buttonKills = ButtonDown() && (Flags & KeepWhileButtonDown) == 0;
  if (buttonKills || (!ButtonDown() && !CursorInBound())) {
    ShutDownWindow(this);
  }
}

void TPopupText::Measure() {
  // A tab after the first character stands for eight spaces.
  TString<char> shown;
  int const length = static_cast<int>(Text.GetLength());
  for (int i = 0; i < length; ++i) {
    if (Text[i] == '\t' && i > 0) {
      shown += "        ";
    } else {
      shown += Text[i];
    }
  }
  // The expanded text replaces the original, so EvPaint draws just what is measured here.
  Text = shown;
  HDC const dc = GetDC(Handle);
  // This must be the font EvPaint draws with, or the size would not fit the text.
  HGDIOBJ const old = SelectObject(dc, static_cast<HFONT>(GetFont(FontGui)));
  SIZE extent{};
  GetTextExtentPoint32A(dc, Text.c_str(), static_cast<int>(Text.GetLength()), &extent);
  SelectObject(dc, old);
  ReleaseDC(Handle, dc);
  // Leaves 4 pixels at each side and 2 above and below: a text of 100 by 13 gives a window of 108
  // by 17.
  Size = TSize(extent.cx + 8, extent.cy + 4);
}

void TPopupText::PositionText() {
  POINT p{Position.x, Position.y};
  if (p.x == 0 && p.y == 0) {
    ::GetCursorPos(&p);
  }
  int const w = Size.cx;
  int const h = Size.cy;
  int const d = Distance;
  int left = 0;
  int top = 0;
  switch (Where) {
  case RelativeToCursor: {
    POINT cursor;
    ::GetCursorPos(&cursor);
    // This case ignores both Position and Distance.
    left = cursor.x - 2;
    top = cursor.y + 25;
    break;
  }
  case RelativeAbove:
    // For a point (300, 200), a size of 108 by 17 and a distance of 10, left is 246 and top 173,
    // so the lower edge is at 190.
    left = p.x - w / 2;
    top = p.y - d - h;
    break;
  case RelativeBelow:
    left = p.x - w / 2;
    top = p.y + d;
    break;
  case RelativeRight:
    left = p.x + d;
    top = p.y - h / 2;
    break;
  case RelativeLeft:
    left = p.x - d - w;
    top = p.y - h / 2;
    break;
  }
  TRect const screen = TSystem::GetVirtualScreenRect();
  if (left < 0) {
    left = 2;
  } else if (left + w > screen.right) {
    left = screen.right - w - 2;
  }
  if (top + h > screen.bottom) {
    // The lift is fixed. Under a cursor at y = 1060 on a screen ending at 1080, top is 1085 and
    // becomes 1043, so a popup 17 high ends at the cursor.
    top -= 42;
  }
  ::SetWindowPos(Handle, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TPopupText::EvPaint() {
  PAINTSTRUCT paint;
  HDC const dc = BeginPaint(Handle, &paint);
  COLORREF back;
  COLORREF fore;
  ColorsOf(Flags, back, fore);
  RECT client;
  ::GetClientRect(Handle, &client);
  HPEN const pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  HBRUSH const brush = CreateSolidBrush(back);
  HGDIOBJ const oldPen = SelectObject(dc, pen);
  HGDIOBJ const oldBrush = SelectObject(dc, brush);
  Rectangle(dc, client.left, client.top, client.right, client.bottom);
  // The old objects go back first, because a pen or brush should not be deleted while selected
  // into a device context.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
  HGDIOBJ const oldFont = SelectObject(dc, static_cast<HFONT>(GetFont(FontGui)));
  // Keeps the text from painting its own background over the fill. DT_VCENTER below works only
  // together with DT_SINGLELINE.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fore);
  DrawTextA(dc, Text.c_str(), static_cast<int>(Text.GetLength()), &client,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
  EndPaint(Handle, &paint);
}
