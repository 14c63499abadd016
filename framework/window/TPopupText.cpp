/*
 * Shows two kinds of small topmost windows that never take the activation: a popup text tied to an
 * owner window, and an arrow-shaped label that points at a screen position. The thread's data
 * record holds one current popup text; the Show methods update it when owner, flags and rectangle
 * still fit, or shut it down and make another. Creating a popup measures its text and starts the
 * delay timer, and ShowNow places and shows it, at once for a negative delay. PossiblyKill closes
 * it when the cursor leaves its rectangle, a button goes down or a menu opens. The arrow has no
 * such record: its caller keeps the pointer and moves it with MoveTo.
 */
#include "framework/window/TPopupText.h"

#include "foundation/system/TSystem.h"
#include "framework/graphics/TFont.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"

#include <algorithm>
#include <cstring>

namespace {

// Null also when the thread has no data record; SetCurrent then stores nothing, so a popup made
// there is not found again.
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

// The high bit of GetKeyState means down, as of the last message the thread took from its queue.
// The middle button does not count.
bool ButtonDown() {
  return (GetKeyState(VK_LBUTTON) & 0x8000) != 0 || (GetKeyState(VK_RBUTTON) & 0x8000) != 0;
}

// Background and text colours of the flags; the first colour bit set wins.
void ColorsOf(int flags, COLORREF& back, COLORREF& text) {
  // A COLORREF is 0xBBGGRR, so 0x0000FF is red and 0x00FFFF yellow. Flags of 6 hold the bits 2 and
  // 4 and give red; with no colour bit set, the system's tooltip colours apply.
  if (flags & 2) {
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
      Callback(nullptr), UserData(nullptr), Position(point), Where(where), Flags(flags),
      Distance(distance) {
  TWindow::Init(owner, nullptr, nullptr);
  Attr.Style = WS_POPUP;
  Attr.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  // Without a rectangle BoundRect stays empty, which ShowNow and PossiblyKill read as "not bound
  // to a place".
  if (bound) {
    BoundRect = *bound;
  }
}

TPopupText::~TPopupText() {
  // A popup that goes after another has taken its place must not clear the newer one's entry.
  if (Current() == this) {
    SetCurrent(nullptr);
  }
}

char const* TPopupText::GetClassName() {
  return "QzPoputText";
}

void TPopupText::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  // CS_SAVEBITS lets the system restore the screen under the popup without repainting the windows
  // below. Without a background brush nothing is erased before EvPaint, so a paint callback has to
  // cover the whole client area itself.
  windowClass.style |= CS_SAVEBITS;
  windowClass.hbrBackground = nullptr;
}

// Answers the current popup if it can be updated in place. One that does not fit is shut down
// here, so after a null result the caller may make a new one straight away. A null owner never
// fits, and a null bound leaves the rectangle out of the comparison.
TPopupText* TPopupText::Reusable(TWindow* owner, int flags, TRect const* bound) {
  TPopupText* const popup = Current();
  if (popup == nullptr) {
    return nullptr;
  }
  bool const keep = owner && popup->Owner == owner &&
                    popup->Owner->GetHandle() == owner->GetHandle() && popup->Flags == flags &&
                    (!bound || SameRect(popup->BoundRect, *bound));
  if (!keep) {
    ShutDownWindow(popup);
    return nullptr;
  }
  return popup;
}

TPopupText* TPopupText::Make(char const* text, TWindow* owner, TPoint const& point,
                             ERelativePosition where, int distance, TRect const* bound, int delay,
                             int flags) {
  auto* const popup = new TPopupText(text, owner, point, where, distance, bound, delay, flags);
  // Registered before the caller creates the window, so code that runs during Create already finds
  // it as the current popup.
  SetCurrent(popup);
  return popup;
}

TPopupText* TPopupText::Show(char const* text, TWindow* owner, TRect const& bound, int delay,
                             int flags) {
  if (text == nullptr) {
    // A null text thus works as a hide: without an owner, Reusable shuts down the current popup,
    // and the method returns null below. It also means that text is not null inside the reuse
    // branch.
    owner = nullptr;
  }
  if (TPopupText* const popup = Reusable(owner, flags, &bound)) {
    popup->Flags = flags;
    // A new text for the same rectangle is shown, not the stale one.
    if (std::strcmp(popup->Text.c_str(), text) != 0) {
      popup->Text = text;
      popup->Measure();
      // A hidden popup needs only the new size, since ShowNow positions it before showing it.
      if (::IsWindowVisible(popup->GetHandle())) {
        ::InvalidateRect(popup->GetHandle(), nullptr, TRUE);
        popup->PositionText();
      }
    }
    // With a delay of 0 or more no new timer is started for a reused popup; the one from its
    // creation goes on.
    if (delay < 0 && !::IsWindowVisible(popup->GetHandle())) {
      popup->ShowNow();
    }
    return popup;
  }
  if (text == nullptr || owner == nullptr) {
    return nullptr;
  }
  // The point (0, 0) makes PositionText use the cursor, so this popup appears centred above it
  // with a gap of 10 pixels.
  TPopupText* const popup =
      Make(text, owner, TPoint(0, 0), RelativeAbove, 10, &bound, delay, flags);
  popup->Create();
  if (delay < 0) {
    popup->ShowNow();
  }
  return popup;
}

TPopupText* TPopupText::Show(TCallback callback, void* userData, TWindow* owner, TRect const& bound,
                             int delay, int flags) {
  if (callback == nullptr) {
    owner = nullptr;
  }
  if (TPopupText* const popup = Reusable(owner, flags, &bound)) {
    popup->Flags = flags;
    popup->Callback = callback;
    popup->UserData = userData;
    if (delay < 0 && !::IsWindowVisible(popup->GetHandle())) {
      popup->ShowNow();
    }
    return popup;
  }
  if (callback == nullptr || owner == nullptr) {
    return nullptr;
  }
  TPopupText* const popup = Make("", owner, TPoint(0, 0), RelativeAbove, 10, &bound, delay, flags);
  // Callback and UserData must be set before Create, because SetupWindow calls Measure, which asks
  // the callback for the size.
  popup->Callback = callback;
  popup->UserData = userData;
  popup->Create();
  if (delay < 0) {
    popup->ShowNow();
  }
  return popup;
}

TPopupText* TPopupText::Show(char const* text, TWindow* owner, TPoint const& point,
                             ERelativePosition where, int distance, TRect const* bound, int delay,
                             int flags) {
  if (text == nullptr) {
    owner = nullptr;
  }
  // While a button is held, a popup that may stay then keeps its place
  // whatever rectangle the caller names.
  bool const checkBound = bound && !(ButtonDown() && (flags & KeepWhileButtonDown) != 0);
  TPopupText* const popup = Reusable(owner, flags, checkBound ? bound : nullptr);
  if (popup) {
    // Nothing changed, so the window is neither invalidated nor moved; repeated calls during a
    // mouse move then cause no flicker.
    bool const same = std::strcmp(popup->Text.c_str(), text) == 0 && popup->Flags == flags &&
                      (!bound || SameRect(popup->BoundRect, *bound)) &&
                      popup->Position.x == point.x && popup->Position.y == point.y &&
                      popup->Where == where;
    if (same) {
      return popup;
    }
    popup->Text = text;
    popup->Flags = flags;
    if (bound) {
      // Reached with a different rectangle only when checkBound was false; the popup stays but is
      // bound to the new rectangle from here on.
      popup->BoundRect = *bound;
    }
    popup->Position = point;
    popup->Where = where;
    if (::IsWindowVisible(popup->GetHandle())) {
      ::InvalidateRect(popup->GetHandle(), nullptr, TRUE);
      // Measure comes first because PositionText places and sizes the window from Size.
      popup->Measure();
      popup->PositionText();
    } else {
      popup->Measure();
      if (delay < 0) {
        popup->ShowNow();
      }
    }
    return popup;
  }
  if (text == nullptr || owner == nullptr) {
    return nullptr;
  }
  TPopupText* const created = Make(text, owner, point, where, distance, bound, delay, flags);
  created->Create();
  if (delay < 0) {
    created->ShowNow();
  }
  return created;
}

void TPopupText::Hide(TWindow* owner) {
  TPopupText* const popup = Current();
  // A null owner hides whatever popup is current; otherwise another window's popup is left alone.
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
  // Measure takes a device context of Handle, so the window must exist by now.
  Measure();
  // A delay of 0 stands for 600 ms, 250 is taken as it is, and a negative one starts no timer
  // because the caller shows the popup itself.
  if (Delay >= 0) {
    TimerId =
        ::SetTimer(Handle, kDelayTimer, Delay == 0 ? 600u : static_cast<UINT>(Delay), nullptr);
  }
}

void TPopupText::EvTimer(UINT_PTR id) {
  // KillTimer does not remove a WM_TIMER that is already queued; with TimerId at 0 such a late
  // tick falls through to the default handling.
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

// BoundRect is in the owner's client coordinates, and its right and bottom edges lie outside: with
// left 0 and right 100, x 99 is in and 100 is not. An empty rectangle contains no point, so
// callers test IsEmpty first.
bool TPopupText::CursorInBound() const {
  if (Owner == nullptr || Owner->GetHandle() == nullptr) {
    return false;
  }
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(Owner->GetHandle(), &cursor);
  return cursor.x >= BoundRect.left && cursor.x < BoundRect.right && cursor.y >= BoundRect.top &&
         cursor.y < BoundRect.bottom;
}

void TPopupText::ShowNow() {
  DWORD process = 0;
  GetWindowThreadProcessId(GetForegroundWindow(), &process);
  // No popup over another program's window. Process stays 0 when there is no foreground window,
  // and that does not prevent showing.
  if (process != 0 && process != GetCurrentProcessId()) {
    return;
  }
  // The cursor may have left the rectangle while the delay ran.
  if (!BoundRect.IsEmpty() && !CursorInBound()) {
    return;
  }
  if ((Callback == nullptr && Text.IsEmpty()) || Handle == nullptr) {
    return;
  }
  // Placed while still hidden, so it does not appear at an old spot first; SW_SHOWNA then leaves
  // the activation where it is, and UpdateWindow paints without waiting for the loop.
  PositionText();
  ::ShowWindow(Handle, SW_SHOWNA);
  ::UpdateWindow(Handle);
}

void TPopupText::PossiblyKill() {
  // A popup without a rectangle is not closed here; it stays until Hide or a later Show shuts it
  // down.
  if (BoundRect.IsEmpty()) {
    return;
  }
  // An opening menu covers what the popup speaks of.
  if (TApplication const* const app = ThreadApplication(); app && app->IsInMenuLoop()) {
    ShutDownWindow(this);
    return;
  }
  // A popup whose owner window is gone stays until it is replaced.
  if (Owner == nullptr || Owner->GetHandle() == nullptr) {
    return;
  }
  // With a button down the cursor's place does not matter: the popup closes unless
  // KeepWhileButtonDown is set, and with that flag it stays even outside the rectangle. With no
  // button down, leaving the rectangle closes it.
  bool const buttonKills = ButtonDown() && (Flags & KeepWhileButtonDown) == 0;
  if (buttonKills || (!ButtonDown() && !CursorInBound())) {
    ShutDownWindow(this);
  }
}

void TPopupText::Measure() {
  if (Callback) {
    // The callback writes the wanted width and height straight into Size.
    Callback(OpMeasure, &Size, UserData);
    return;
  }
  // A tab after the first character stands for eight spaces.
  Shown.Clear();
  int const length = static_cast<int>(Text.GetLength());
  for (int i = 0; i < length; ++i) {
    if (Text[i] == '\t' && i > 0) {
      // Shown is the text that EvPaint draws, so measuring and drawing agree on the tabs: "a",
      // tab, "b" becomes ten characters.
      Shown += "        ";
    } else {
      Shown += Text[i];
    }
  }
  HDC const dc = GetDC(Handle);
  HGDIOBJ const old = SelectObject(dc, static_cast<HFONT>(GetFont(FontGui)));
  SIZE extent{};
  GetTextExtentPoint32A(dc, Shown.c_str(), static_cast<int>(Shown.GetLength()), &extent);
  SelectObject(dc, old);
  ReleaseDC(Handle, dc);
  // EvPaint centres the text, so this leaves 4 pixels left and right and 2 above and below, frame
  // included: an extent of 100 by 13 gives a window of 108 by 17.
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
  // This case follows the cursor and ignores both the given point and the distance.
  case RelativeToCursor: {
    POINT cursor;
    ::GetCursorPos(&cursor);
    left = cursor.x - 2;
    top = cursor.y + 25;
    break;
  }
  // For the point (500, 300), a size of 108 by 17 and a distance of 10, left is 446 and top 273,
  // so the lower edge at 290 keeps the gap to the point.
  case RelativeAbove:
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
    // Keeps 2 pixels free at the edge: with a right edge of 1920 and a width of 108, a left of
    // 1850 becomes 1810.
    left = screen.right - w - 2;
  }
  if (top + h > screen.bottom) {
    // Lifts the popup clear of the lower edge. Placed by the cursor at y 1070 on a screen ending
    // at 1080, a height of 17 gives top 1095, then 1053, and the popup ends at the cursor's
    // height.
    top -= 42;
  }
  ::SetWindowPos(Handle, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TPopupText::EvPaint() {
  PAINTSTRUCT paint;
  HDC const dc = BeginPaint(Handle, &paint);
  if (Callback) {
    Callback(OpPaint, dc, UserData);
    EndPaint(Handle, &paint);
    return;
  }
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
  // The old objects go back in first, since a pen or brush still selected into a device context
  // must not be deleted.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
  HGDIOBJ const oldFont = SelectObject(dc, static_cast<HFONT>(GetFont(FontGui)));
  // The text is drawn over the filled rectangle without a background box of its own.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fore);
  DrawTextA(dc, Shown.c_str(), static_cast<int>(Shown.GetLength()), &client,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
  EndPaint(Handle, &paint);
}

namespace {

// Reuses the flag bits of ColorsOf, so the arrows share the popup texts' colours; only white has
// no bit there and is set directly.
void ArrowColors(TPopupArrow::EColor color, COLORREF& back, COLORREF& text) {
  switch (color) {
  case TPopupArrow::White:
    back = 0xFFFFFF;
    text = 0;
    break;
  case TPopupArrow::Red:
    ColorsOf(2, back, text);
    break;
  case TPopupArrow::LightGreen:
    ColorsOf(4, back, text);
    break;
  case TPopupArrow::LightCyan:
    ColorsOf(8, back, text);
    break;
  case TPopupArrow::Yellow:
    ColorsOf(16, back, text);
    break;
  default:
    ColorsOf(0, back, text);
    break;
  }
}

} // namespace

DEFINE_RESPONSE_TABLE1(TPopupArrow, TWindow)
EV_MESSAGE(WM_PAINT, EvPaint, v), END_RESPONSE_TABLE;

TPopupArrow::TPopupArrow(char const* text, EShape shape, EColor color, TPoint const& tip)
    : Text(text), Shape(shape), Color(color), Point(tip), TextSize(0, 0), TipOffset(0, 0),
      TextOrigin(0, 0) {
  TWindow::Init(static_cast<TWindow*>(nullptr), nullptr, nullptr);
  Attr.Style = WS_POPUP;
  Attr.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

TPopupArrow::~TPopupArrow() = default;

char const* TPopupArrow::GetClassName() {
  return "QzPopupArrow";
}

void TPopupArrow::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  windowClass.style |= CS_SAVEBITS;
  windowClass.hbrBackground = nullptr;
}

TPopupArrow* TPopupArrow::Show(char const* text, EShape shape, EColor color, TPoint const& tip) {
  auto* const arrow = new TPopupArrow(text ? text : "", shape, color, tip);
  arrow->Create();
  ::ShowWindow(arrow->GetHandle(), SW_SHOWNA);
  return arrow;
}

// Fills in the closed outline and sets TextOrigin; e is 1 for the window region and 0 for
// painting. A polygon region leaves out its right and lower edge pixels, so it is made one pixel
// larger to keep the drawn border visible. An unknown shape gives 0 points.
int TPopupArrow::Outline(POINT points[6], int e) {
  int const w = TextSize.cx + 3;
  // The height is made odd so that the tip sits in the middle: a text height of 13 gives 15, and
  // 14 gives 17.
  int const h = (TextSize.cy + 2) | 1;
  int const half = h / 2;
  if (Shape == PointsRight) {
    POINT const outline[6] = {
        {0, 0}, {w + e, 0}, {w + half + e + 1, half + 1}, {w + e + 1, h + e}, {0, h + e}, {0, 0}};
    std::copy(outline, outline + 6, points);
    // Only the region call sets the offset; the painting outline is a pixel narrower and would
    // shift later moves. Text of 50 by 13 gives w 53 and half 7, so the offset is (-62, -8), and
    // the tip vertex lands on Point.
    if (e == 1) {
      TipOffset = TPoint(-(w + half + e + 1), -(half + 1));
    }
    TextOrigin = TPoint(3, 2);
    return 6;
  }
  if (Shape == PointsLeft) {
    int const right = w + half + e + 1;
    POINT const outline[6] = {{right, 0},    {right, h + e}, {half + 1, h + e},
                              {1, half + 1}, {half + 2, 0},  {right, 0}};
    std::copy(outline, outline + 6, points);
    TipOffset = TPoint(0, -(half + 1));
    // The text starts to the right of the slanted head, which takes up about half the height.
    TextOrigin = TPoint(half + 2, 2);
    return 6;
  }
  return 0;
}

void TPopupArrow::SetupWindow() {
  TWindow::SetupWindow();
  HDC const info = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  HGDIOBJ const old = SelectObject(info, static_cast<HFONT>(GetFont(FontGui)));
  SIZE extent{};
  GetTextExtentPoint32A(info, Text.c_str(), static_cast<int>(Text.GetLength()), &extent);
  SelectObject(info, old);
  DeleteDC(info);
  TextSize = TSize(extent.cx, extent.cy);
  POINT points[6];
  // Must run before SetWindowPos, because it also sets TipOffset.
  int const count = Outline(points, 1);
  int width = 0;
  int height = 0;
  for (int i = 0; i < count; ++i) {
    // Coordinates start at 0, so a largest x of 62 needs a width of 63.
    width = std::max(width, static_cast<int>(points[i].x) + 1);
    height = std::max(height, static_cast<int>(points[i].y) + 1);
  }
  ::SetWindowPos(Handle, nullptr, Point.x + TipOffset.x, Point.y + TipOffset.y, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  // After SetWindowRgn the system owns the region, so it is not deleted here. No redraw is asked
  // for because Show makes the window visible only after Create.
  if (count > 0) {
    ::SetWindowRgn(Handle, CreatePolygonRgn(points, count, WINDING), FALSE);
  }
}

void TPopupArrow::MoveTo(TPoint const& tip) {
  // Stored even without a window; SetupWindow then places the arrow by it.
  Point = tip;
  if (Handle) {
    ::SetWindowPos(Handle, nullptr, tip.x + TipOffset.x, tip.y + TipOffset.y, 0, 0,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  }
}

void TPopupArrow::EvPaint() {
  PAINTSTRUCT paint;
  HDC const dc = BeginPaint(Handle, &paint);
  COLORREF back;
  COLORREF fore;
  ArrowColors(Color, back, fore);
  POINT points[6];
  // Drawn with e 0, one pixel inside the region set in SetupWindow.
  int const count = Outline(points, 0);
  HPEN const pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  HBRUSH const brush = CreateSolidBrush(back);
  HGDIOBJ const oldPen = SelectObject(dc, pen);
  HGDIOBJ const oldBrush = SelectObject(dc, brush);
  if (count > 0) {
    Polygon(dc, points, count);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
  HGDIOBJ const oldFont = SelectObject(dc, static_cast<HFONT>(GetFont(FontGui)));
  // The text's background box has the fill colour, so it does not stand out from the arrow.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, back);
  SetTextColor(dc, fore);
  TextOutA(dc, TextOrigin.x, TextOrigin.y, Text.c_str(), static_cast<int>(Text.GetLength()));
  SelectObject(dc, oldFont);
  EndPaint(Handle, &paint);
}
