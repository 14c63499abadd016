/*
 * Implements a scroll bar that lays out, draws and tracks itself, with 64-bit positions.
 * SetMetrics stores position, scope, page and line; the Init...Sizes methods turn them into
 * rectangles that drawing and hit testing share. A left press picks the region and takes the
 * capture, the timer or mouse moves then step or drag, and losing the capture ends the gesture.
 * Moves go through TryNewPosition, which clamps, updates arrows and thumb and redraws before it
 * notifies. Owners hear of a new position through a callback or, without one, a WM_COMMAND sent to
 * the parent.
 */
#include "framework/controls/TScrollerBar.h"

#include "foundation/core/NumericUtilities.h"
#include "foundation/system/TModule.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TIcon.h"
#include "framework/graphics/TPen.h"
#include "framework/graphics/TUIFace.h"
#include "framework/window/TPopupText.h"

#include <algorithm>

namespace {

constexpr char kScrollerBarClass[] = "QzScrollBar";
constexpr int kIconSize = 12;
constexpr DWORD kMenuClickMs = 500;

// These regions step repeatedly while the button is held; the thumb is dragged instead.
bool IsStepRegion(int region) {
  return region == TScrollerBar::rgPrevButton || region == TScrollerBar::rgNextButton ||
         region == TScrollerBar::rgCorridorBefore || region == TScrollerBar::rgCorridorAfter;
}

int Length(TRect const& rect, bool horizontal) {
  return horizontal ? rect.Width() : rect.Height();
}

bool Meets(TRect const& a, TRect const& b) {
  RECT common;
  return ::IntersectRect(&common, &a, &b) != FALSE;
}

bool KeyDown(int key) {
  // The high bit tells that the key is down at this moment, not when the current message was
  // queued.
  return (::GetAsyncKeyState(key) & 0x8000) != 0;
}

} // namespace

DEFINE_RESPONSE_TABLE1(TScrollerBar, TControl)
EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), EV_MESSAGE(WM_SETCURSOR, EvSetCursor, B_U_U_U),
    EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM),
    EV_MESSAGE(WM_CAPTURECHANGED, EvCaptureChanged, v_POINTER),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    // With CS_DBLCLKS a quick second press comes as a double click: it is a
    // press like the first (a person stepping twice).
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT),
    EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown, v_U_POINT),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT), EV_MESSAGE(WM_SETFOCUS, EvSetFocus, v_WPARAM),
    EV_MESSAGE(WM_ENABLE, EvEnable, v_B), END_RESPONSE_TABLE;

TScrollerBar* TScrollerBar::New(TWindow* parent, int id, bool horizontal) {
  return new TScrollerBar(parent, id, horizontal);
}

TScrollerBar* TScrollerBar::New(TWindow* parent, int id, TRect const& rect, bool horizontal) {
  return new TScrollerBar(parent, id, rect, horizontal);
}

TScrollerBar::TScrollerBar(TWindow* parent, int id, bool horizontal) : TControl(parent, id) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  Init(horizontal);
}

TScrollerBar::TScrollerBar(TWindow* parent, int id, TRect const& rect, bool horizontal)
    : TControl(parent, id, "", rect.left, rect.top, rect.Width(), rect.Height()) {
  Init(horizontal);
}

void TScrollerBar::Init(bool horizontal) {
  Settings = TSettings{};
  Position = Scope = PageSize = LineSize = 0;
  PressTime = 0;
  RepeatCount = 0;
  RepeatTimerId = 0;
  Countdown = 0;
  LastCursor = TPoint(0, 0);
  MinThumbLength = 20;
  GrabAnchor = 0;
  LastMousePoint = TPoint(0, 0);
  DragOffset = 0;
  // Null marks an icon not yet loaded; GetIcon tests for it, and the clean-up deletes whatever is
  // there.
  std::fill(Icons, Icons + 3, nullptr);
  MenuRunning = IconGrabbed = MouseMoved = TrackingStarted = false;
  PrevEnabled = NextEnabled = true;
  Horizontal = horizontal;
  WindowEnabled = true;
  PressedRegion = rgNone;
  PressedInside = false;
  // The framework makes the window itself even when built on an id.
  ClearFlag(FlagFromResource);
}

TScrollerBar::~TScrollerBar() {
  for (TIcon*& icon : Icons) {
    delete icon;
    icon = nullptr;
  }
}

char const* TScrollerBar::GetClassName() {
  return kScrollerBarClass;
}

void TScrollerBar::GetWindowClass(WNDCLASSA& windowClass) {
  TControl::GetWindowClass(windowClass);
  // A new size moves the thumb and the far arrow, so the whole bar is repainted when either
  // dimension changes.
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  // Without a brush the system does not erase the background before painting, which avoids
  // flicker; without a class cursor the choice is left to EvSetCursor.
  windowClass.hbrBackground = nullptr;
  windowClass.hCursor = nullptr;
}

void TScrollerBar::SetupWindow() {
  TControl::SetupWindow();
  // WM_ENABLE reports changes only, so the state at the start has to be asked for.
  WindowEnabled = IsWindowEnabled();
  InitSizes();
  // The arrows show the metrics given before the window existed, scope 0
  // included.
  UpdateButtonStates();
}

void TScrollerBar::CleanupWindow() {
  EndPopupText();
  // The timers go while the window still exists, because they belong to its handle.
  if (RepeatTimerId != 0) {
    KillTimer(RepeatTimerId);
    RepeatTimerId = 0;
  }
  DisableAutoScroll();
  for (TIcon*& icon : Icons) {
    delete icon;
    // Set to null so that the destructor does not delete the icon twice and a window created anew
    // loads it again.
    icon = nullptr;
  }
  TControl::CleanupWindow();
}

void TScrollerBar::EvSize(unsigned sizeType, TSize& size) {
  TWindow::EvSize(sizeType, size);
  InitSizes();
}

void TScrollerBar::EvEnable(bool enabled) {
  if (WindowEnabled != enabled) {
    // The state is kept for drawing and for FindRegion, which finds no region in a disabled bar.
    WindowEnabled = enabled;
    Invalidate(false);
  }
}

void TScrollerBar::EvSetFocus(HWND lostFocus) {
  // The bar is worked with the mouse only and never keeps the focus.
  if (lostFocus != nullptr && ::IsWindow(lostFocus)) {
    ::SetFocus(lostFocus);
  }
}

// ---- metrics and positions

void TScrollerBar::SetMetrics(std::int64_t position, std::int64_t scope, std::int64_t page,
                              std::int64_t line, bool notify) {
  if (position == Position && scope == Scope && page == PageSize && line == LineSize) {
    return;
  }
  // A negative position asks to keep the relative place: position 50 in a scope of 200 becomes 100
  // in a scope of 400. This reads the old Scope and Position, so it must come before the
  // assignments below.
  if (position < 0) {
    position = Scope != 0 ? static_cast<std::int64_t>(static_cast<double>(scope) /
                                                      static_cast<double>(Scope) *
                                                      static_cast<double>(Position))
                          : 0;
  }
  if (scope > 0 && position >= scope) {
    position = scope - 1;
  }
  Position = position;
  Scope = scope;
  PageSize = scope == 0 ? 0 : page;
  LineSize = scope == 0 ? 0 : line;
  // Before the window exists the values are just stored; SetupWindow lays them out and sets the
  // arrows.
  if (!GetHandle()) {
    return;
  }
  InitSizes();
  // Position already holds the requested value, so this call sees a change, and may notify, just
  // when it has to correct it: with scope 100 and page 20, 95 becomes 80. When it answers false,
  // the arrows still have to follow the new scope and page.
  if (!TryNewPosition(Position, notify, kNoThumbPixel)) {
    UpdateButtonStates();
  }
  Invalidate(false);
}

void TScrollerBar::SetScope(std::int64_t scope, bool notify) {
  // The page is cut to the new scope, since a page beyond it would describe more than there is.
  SetMetrics(Position, scope, std::min(PageSize, scope), LineSize, notify);
}

void TScrollerBar::SetRange(std::int64_t position, std::int64_t page, bool notify) {
  SetMetrics(position, Scope, page, LineSize, notify);
}

void TScrollerBar::ScrollTo(std::int64_t position, bool notify) {
  TryNewPosition(position, notify, kNoThumbPixel);
}

double TScrollerBar::GetLogicalPosition() const {
  if (Scope <= 0) {
    return 0;
  }
  // The fraction belongs to the middle of the page, not its start: position 40 with page 20 in a
  // scope of 100 gives 0.5.
  return static_cast<double>(Position + PageSize / 2) / static_cast<double>(Scope);
}

void TScrollerBar::ScrollToLogicalPosition(double x, bool notify) {
  // The inverse of GetLogicalPosition: 0.5 in a scope of 100 with page 20 gives 50 - 10 = 40. Near
  // 0 the result would be negative, hence the clamp that follows.
  std::int64_t target = static_cast<std::int64_t>(static_cast<double>(Scope) * x) - PageSize / 2;
  target = std::clamp<std::int64_t>(target, 0, std::max<std::int64_t>(0, Scope - 1));
  ScrollTo(target, notify);
}

// Compares the arrows' new states with the stored ones and redraws just those that changed. The
// forward arrow goes off at the last position, Scope - PageSize, such as 80 for scope 100 and page
// 20. Answers whether either arrow changed.
bool TScrollerBar::UpdateButtonStates() {
  bool const prev = Position != 0 && !NothingToScroll();
  bool const next = Position != Scope - PageSize && Scope != 0 && Scope != PageSize;
  int changed = 0;
  if (prev != PrevEnabled) {
    changed |= rgPrevButton;
  }
  if (next != NextEnabled) {
    changed |= rgNextButton;
  }
  PrevEnabled = prev;
  NextEnabled = next;
  if (changed != 0 && GetHandle()) {
    DrawRegion(changed);
  }
  return changed != 0;
}

// Answers true when the window exists and the position has changed. A thumbPixel places the thumb
// at that pixel instead of the place computed from the position, which lets a drag move smoothly.
bool TScrollerBar::TryNewPosition(std::int64_t position, bool notify, std::int32_t thumbPixel) {
  // The last position leaves a full page in view; a page larger than the scope leaves 0 as the
  // sole position.
  position = std::clamp<std::int64_t>(position, 0, std::max<std::int64_t>(0, Scope - PageSize));
  // ValidatePosition may alter the clamped value. Its result is not clamped again, so it has to
  // stay within the range.
  ValidatePosition(&position);
  if (!GetHandle()) {
    Position = position;
    UpdateButtonStates();
    return false;
  }
  if (position == Position) {
    // In a short scope one position covers many pixels. The thumb still follows the mouse here,
    // though there is no new position to report.
    if (thumbPixel != kNoThumbPixel && !NothingToScroll()) {
      InitCorridorSizes(thumbPixel);
      DrawRegion(rgCorridor);
      OnNewTrackedPosition(position);
    }
    return false;
  }
  // The position is stored first because the arrows and the thumb are computed from it. The
  // notification comes last, so that a receiver asking the bar finds it up to date.
  Position = position;
  UpdateButtonStates();
  InitCorridorSizes(thumbPixel);
  DrawRegion(rgCorridor);
  if (PressedRegion == rgThumb) {
    OnNewTrackedPosition(position);
  }
  if (notify) {
    OnNewPosition(Position);
  }
  return true;
}

// ---- geometry

TRect TScrollerBar::Span(int from, int to) const {
  // Takes two distances along the bar and gives the rectangle between them over its full
  // thickness, which lets the layout code serve both directions.
  TRect const client = GetClientRect();
  return Horizontal ? TRect(from, 0, to, client.bottom) : TRect(0, from, client.right, to);
}

void TScrollerBar::InitSizes() {
  InitButtonSizes();
  InitCorridorSizes(kNoThumbPixel);
}

void TScrollerBar::InitButtonSizes() {
  TRect const client = GetClientRect();
  int const length = Length(client, Horizontal);
  PrevRect = NextRect = TRect(0, 0, 0, 0);
  if (Settings.ButtonLayout == blNone || length <= 1) {
    return;
  }
  // Half the length at most, so that both arrows fit: a bar of 20 pixels with system arrows of 17
  // gets two of 10.
  int const b = std::min(::GetSystemMetrics(Horizontal ? SM_CXHSCROLL : SM_CYVSCROLL), length / 2);
  switch (Settings.ButtonLayout) {
  case blLeft:
  case blTop:
    PrevRect = Span(0, b);
    NextRect = Span(b, 2 * b);
    break;
  case blRight:
  case blBottom:
    PrevRect = Span(length - 2 * b, length - b);
    NextRect = Span(length - b, length);
    break;
  default:
    PrevRect = Span(0, b);
    NextRect = Span(length - b, length);
    break;
  }
}

// Splits what the arrows leave into thumb, part before and part after. It measures PrevRect, so
// InitButtonSizes must have run for the current size.
void TScrollerBar::InitCorridorSizes(std::int32_t thumbPixel) {
  TRect const client = GetClientRect();
  int const length = Length(client, Horizontal);
  int const b = Length(PrevRect, Horizontal);
  // Everything starts empty, so the early returns below leave regions that are neither hit nor
  // drawn.
  CorridorRect = ThumbRect = BeforeRect = AfterRect = IconRect = TRect(0, 0, 0, 0);
  if (2 * b >= length) {
    return;
  }
  switch (Settings.ButtonLayout) {
  case blLeft:
  case blTop:
    CorridorRect = Span(2 * b, length);
    break;
  case blRight:
  case blBottom:
    CorridorRect = Span(0, length - 2 * b);
    break;
  default:
    CorridorRect = Span(b, length - b);
    break;
  }
  int const corridorStart = Start(CorridorRect);
  int const corridorLength = Length(CorridorRect, Horizontal);
  // Too short for even the smallest thumb: the corridor remains and is drawn plain, with no thumb
  // to grab.
  if (corridorLength < MinThumbLength) {
    return;
  }
  if (NothingToScroll()) {
    ThumbRect = CorridorRect;
  } else {
    // The thumb takes the page's share of the corridor, but never less than MinThumbLength: a
    // corridor of 200 with page 50 and scope 1000 gives 10, which is raised to 20.
    std::int64_t const scaled = Scope > 0 ? corridorLength * PageSize / Scope : corridorLength;
    int const thumbLength = static_cast<int>(
        std::clamp<std::int64_t>(scaled, MinThumbLength, std::max(corridorLength, MinThumbLength)));
    std::int64_t start = thumbPixel;
    if (thumbPixel == kNoThumbPixel) {
      std::int64_t const travel = Scope - PageSize;
      // The position is spread over the pixels the thumb can travel, so the last position puts it
      // flush with the end: with corridor 200, thumb 20, scope 1000 and page 50, position 475
      // gives 180 * 475 / 950 = 90 pixels from the corridor's start.
      start = corridorStart +
              (travel > 0 ? static_cast<std::int64_t>(
                                static_cast<double>(corridorLength - thumbLength) *
                                static_cast<double>(Position) / static_cast<double>(travel))
                          : 0);
    }
    // Also holds a dragged thumb inside the corridor when the mouse goes past its end.
    int const thumbStart = static_cast<int>(std::clamp<std::int64_t>(
        start, corridorStart, std::max(corridorStart, End(CorridorRect) - thumbLength)));
    ThumbRect = Span(thumbStart, thumbStart + thumbLength);
    BeforeRect = Span(corridorStart, thumbStart);
    AfterRect = Span(thumbStart + thumbLength, End(CorridorRect));
  }
  TPoint const centre((ThumbRect.left + ThumbRect.right) / 2,
                      (ThumbRect.top + ThumbRect.bottom) / 2);
  IconRect = TRect(centre.x - kIconSize / 2, centre.y - kIconSize / 2, centre.x + kIconSize / 2,
                   centre.y + kIconSize / 2);
}

TRect TScrollerBar::GetRect(ERegion region) const {
  switch (region) {
  case rgPrevButton:
    return PrevRect;
  case rgNextButton:
    return NextRect;
  case rgThumb:
    return ThumbRect;
  case rgCorridorBefore:
    return BeforeRect;
  case rgCorridorAfter:
    return AfterRect;
  case rgCorridor:
    return CorridorRect;
  default:
    return TRect(0, 0, 0, 0);
  }
}

TRect TScrollerBar::GetEnlargedIconRect() const {
  // A margin of 4 pixels on each side makes the 12-pixel icon a 20-pixel target for the mouse.
  return TRect(IconRect.left - 4, IconRect.top - 4, IconRect.right + 4, IconRect.bottom + 4);
}

TScrollerBar::ERegion TScrollerBar::FindRegion(TPoint const& point) const {
  if (!WindowEnabled) {
    return rgNone;
  }
  if (::PtInRect(&PrevRect, point)) {
    // A switched-off arrow counts as no region, so a press on it does nothing, and a held arrow
    // stops stepping when the end is reached.
    return PrevEnabled ? rgPrevButton : rgNone;
  }
  if (::PtInRect(&NextRect, point)) {
    return NextEnabled ? rgNextButton : rgNone;
  }
  if (::PtInRect(&ThumbRect, point)) {
    return rgThumb;
  }
  if (!ThumbRect.IsEmpty()) {
    if (::PtInRect(&BeforeRect, point)) {
      return rgCorridorBefore;
    }
    if (::PtInRect(&AfterRect, point)) {
      return rgCorridorAfter;
    }
  }
  return rgNone;
}

// ---- drawing

void TScrollerBar::Paint(TDC& dc, bool, TRect& area, TPrintHelper const*) {
  // Collects the regions that touch the area to be painted. Without a thumb the parts before and
  // after are empty as well, so the corridor is then tested itself.
  int mask = 0;
  for (ERegion region : {rgPrevButton, rgNextButton, rgThumb, rgCorridorBefore, rgCorridorAfter}) {
    if (Meets(GetRect(region), area)) {
      mask |= region;
    }
  }
  if (ThumbRect.IsEmpty() && Meets(CorridorRect, area)) {
    mask |= rgCorridor;
  }
  DrawRegions(dc.GetHDC(), mask);
}

// Draws at once on a window DC instead of waiting for WM_PAINT, so that the thumb and arrows
// respond within the same message. The mask may combine several regions.
void TScrollerBar::DrawRegion(int mask) {
  if (!GetHandle()) {
    return;
  }
  HDC const dc = ::GetDC(GetHandle());
  DrawRegions(dc, mask);
  ::ReleaseDC(GetHandle(), dc);
}

void TScrollerBar::DrawRegions(HDC dc, int mask) {
  auto drawButton = [&](ERegion region, TRect const& rect, bool enabled, UINT arrow) {
    if ((mask & region) == 0 || rect.IsEmpty()) {
      return;
    }
    UINT state = arrow;
    if (!WindowEnabled || !enabled) {
      state |= DFCS_INACTIVE;
    }
    // A pressed arrow looks pushed just while the mouse is over it.
    if (PressedRegion == region && PressedInside) {
      state |= DFCS_PUSHED | DFCS_FLAT;
    }
    RECT r = rect;
    ::DrawFrameControl(dc, &r, DFC_SCROLL, state);
  };
  drawButton(rgPrevButton, PrevRect, PrevEnabled, Horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP);
  drawButton(rgNextButton, NextRect, NextEnabled, Horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN);
  HBRUSH const dither = TUIFace::GetDitherBrush(true);
  // A disabled bar, or one with no thumb, shows the corridor as a single dithered area without
  // thumb or icon.
  if (!WindowEnabled || ThumbRect.IsEmpty()) {
    if ((mask & rgCorridor) != 0 && !CorridorRect.IsEmpty()) {
      ::FillRect(dc, &CorridorRect, dither);
    }
    return;
  }
  if ((mask & rgThumb) != 0) {
    RECT r = ThumbRect;
    if (NothingToScroll()) {
      ::FillRect(dc, &r, dither);
    } else {
      ::DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    // Zero sizes without DI_DEFAULTSIZE make DrawIconEx use the icon's own size.
    if (TIcon* const icon = GetIcon()) {
      ::DrawIconEx(dc, IconRect.left, IconRect.top, *icon, 0, 0, 0, nullptr, DI_NORMAL);
    }
  }
  for (ERegion part : {rgCorridorBefore, rgCorridorAfter}) {
    TRect const rect = GetRect(part);
    if ((mask & part) != 0 && !rect.IsEmpty()) {
      bool const pressed = PressedRegion == part && PressedInside;
      HBRUSH const brush =
          pressed ? static_cast<HBRUSH>(TUIFace::GetDitherBrushInvert(true)) : dither;
      ::FillRect(dc, &rect, brush);
    }
  }
}

// ---- notifications

void TScrollerBar::OnStepChange(EStep step) {
  // Relies on the backward steps having negative values.
  bool const backwards = step < 0;
  if (KeyDown(VK_CONTROL)) {
    // With Ctrl held a step goes right to the end. Scope - PageSize may be negative here;
    // TryNewPosition clamps it to 0.
    ScrollTo(backwards ? 0 : Scope - PageSize, true);
    return;
  }
  std::int64_t const size = (step == stPrevLine || step == stNextLine) ? LineSize : PageSize;
  ScrollBy(backwards ? -size : size, true);
}

void TScrollerBar::OnNewPosition(std::int64_t position) {
  if (Settings.NewPositionCallback != nullptr) {
    // The 64-bit position travels as an unsigned low half and a signed high half: 0x100000005 is
    // passed as 5 and 1. A set callback takes the place of the message to the parent.
    Settings.NewPositionCallback(static_cast<std::uint32_t>(position),
                                 static_cast<std::int32_t>(position >> 32), this);
    return;
  }
  if (TWindow* const parent = GetParentO()) {
    // The message carries the address of this local. SendMessage returns after the parent has
    // handled it, so the parent must copy the value and not keep the pointer.
    std::int64_t value = position;
    ::SendMessageA(parent->GetHandle(), WM_COMMAND,
                   MAKEWPARAM(static_cast<WORD>(::GetDlgCtrlID(GetHandle())), kNotifyCode),
                   reinterpret_cast<LPARAM>(&value));
  }
}

void TScrollerBar::OnNewPositionAndOffset(std::int64_t position, int offset) {
  if (Settings.NewPositionAndOffsetCallback != nullptr) {
    Settings.NewPositionAndOffsetCallback(static_cast<std::uint32_t>(position),
                                          static_cast<std::int32_t>(position >> 32), offset, this);
    return;
  }
  if (TWindow* const parent = GetParentO()) {
    // Uses the same notification code as OnNewPosition, but the pointer leads to a position
    // together with an offset. It too is valid just during the message.
    TPositionAndOffset value{position, offset};
    ::SendMessageA(parent->GetHandle(), WM_COMMAND,
                   MAKEWPARAM(static_cast<WORD>(::GetDlgCtrlID(GetHandle())), kNotifyCode),
                   reinterpret_cast<LPARAM>(&value));
  }
}

void TScrollerBar::OnMenu(TRect const& rect) {
  if (Settings.ThumbHasMenuIcon && Settings.MenuCallback != nullptr) {
    Settings.MenuCallback(rect, this);
  }
}

TString<char> TScrollerBar::QueryTrackingText(std::int64_t position) const {
  if (Settings.ShowTrackingText && Settings.TrackingTextCallback != nullptr) {
    return Settings.TrackingTextCallback(static_cast<std::uint32_t>(position),
                                         static_cast<std::int32_t>(position >> 32),
                                         const_cast<TScrollerBar*>(this));
  }
  return TString<char>();
}

// ---- the mouse

void TScrollerBar::EvLButtonDown(unsigned, TPoint& point) {
  // Starts a gesture. The region found here stays the pressed one until the capture is lost,
  // wherever the mouse goes meanwhile.
  PressedRegion = FindRegion(point);
  if (PressedRegion == rgNone) {
    return;
  }
  PressTime = ::GetTickCount();
  MouseMoved = false;
  TrackingStarted = false;
  // The capture brings moves and the release from outside the bar, and its loss is what ends the
  // gesture.
  if (GetCapture() != GetHandle()) {
    SetCapture();
  }
  if (RepeatTimerId != 0) {
    KillTimer(RepeatTimerId);
    RepeatTimerId = 0;
  }
  LastMousePoint = point;
  // Chosen so that Along(point) - GrabAnchor is the thumb's start within the corridor. With the
  // corridor at 16, the thumb at 50 and a press at 60 the anchor is 26; a move to 70 gives 44, a
  // thumb at 60, moved by the same 10 pixels.
  GrabAnchor = Start(CorridorRect) + Along(point) - Start(ThumbRect);
  IconGrabbed = false;
  DragOffset = 0;
  PressedInside = true;
  if (PressedRegion == rgThumb) {
    OnLeftButtonDown(rgThumb);
    TRect const enlarged = GetEnlargedIconRect();
    IconGrabbed = Settings.ThumbHasGrabIcon && ::PtInRect(&enlarged, point);
    ShowPopupText(Position, nullptr, false, true);
    SetDragCursor();
    return;
  }
  DrawRegion(PressedRegion);
  RepeatCount = 0;
  // The first step comes with the press itself. The timer then waits 400 ms before the first
  // repeat, so a short click steps once.
  OnTimer(point);
  RepeatTimerId = SetTimer(kRepeatTimer, 400);
}

void TScrollerBar::EvTimer(UINT_PTR id) {
  if (id == kAutoScrollTimer) {
    OnAutoScrollTimer();
    return;
  }
  if (id != kRepeatTimer) {
    DefaultProcessing();
    return;
  }
  // The first tick ends the long initial delay and starts the faster repeat of 75 ms, for the
  // stepping regions only.
  if (RepeatCount == 0) {
    if (RepeatTimerId != 0) {
      KillTimer(RepeatTimerId);
      RepeatTimerId = 0;
    }
    if (IsStepRegion(PressedRegion)) {
      RepeatTimerId = SetTimer(kRepeatTimer, 75);
    }
  }
  if (PressedRegion != rgNone) {
    TPoint point;
    ::GetCursorPos(&point);
    // A timer message carries no mouse point, so the cursor is read and converted to the bar's
    // coordinates.
    ScreenToClient(point);
    ++RepeatCount;
    OnTimer(point);
  }
}

void TScrollerBar::ValidateActionPoint(TPoint const& point) {
  if (PressedRegion == rgNone || PressedRegion == rgThumb) {
    return;
  }
  // Stepping pauses while the mouse is off the pressed region and resumes when it returns. In the
  // corridor this also stops paging once the thumb has arrived under the mouse, as the point then
  // belongs to the thumb.
  bool const inside = FindRegion(point) == PressedRegion;
  if (inside != PressedInside) {
    PressedInside = inside;
    DrawRegion(PressedRegion);
  }
}

void TScrollerBar::OnTimer(TPoint const& point) {
  ValidateActionPoint(point);
  if (!PressedInside) {
    return;
  }
  switch (PressedRegion) {
  case rgPrevButton:
    OnStepChange(stPrevLine);
    break;
  case rgNextButton:
    OnStepChange(stNextLine);
    break;
  case rgCorridorBefore:
    OnStepChange(stPrevPage);
    break;
  case rgCorridorAfter:
    OnStepChange(stNextPage);
    break;
  default:
    return;
  }
  // The first step ties the text to the pressed region's rectangle; the repeats show the new
  // position without one.
  if (RepeatCount < 1) {
    TRect const rect = GetRect(PressedRegion);
    if (!rect.IsEmpty()) {
      ShowPopupText(Position, &rect, true, true);
    }
  } else {
    ShowPopupText(Position, nullptr, true, false);
  }
}

void TScrollerBar::EvMouseMove(unsigned modKeys, TPoint& point) {
  // The system can send a mouse move without any movement. Comparing the points keeps such a
  // message from turning a click on the thumb's icon into a drag.
  if (point != LastMousePoint) {
    MouseMoved = true;
  }
  if ((modKeys & MK_RBUTTON) != 0) {
    // With the right button held the thumb keeps jumping to the mouse, without an anchor.
    JumpTo(point);
    return;
  }
  if (PressedRegion == rgNone) {
    return;
  }
  if (PressedRegion != rgThumb) {
    ValidateActionPoint(point);
    return;
  }
  int const across = Across(point);
  int const thumbFrom = Horizontal ? ThumbRect.top : ThumbRect.left;
  int const thumbTo = Horizontal ? ThumbRect.bottom : ThumbRect.right;
  // How far the mouse has left the thumb sideways, signed: for a thumb from 0 to 16, -5 gives -5,
  // 20 gives 4 and anything inside gives 0.
  int const offset = across < thumbFrom  ? across - thumbFrom
                     : across >= thumbTo ? across - thumbTo
                                         : 0;
  bool offsetChanged = false;
  bool crossed = false;
  if (IconGrabbed && offset != DragOffset) {
    // True when the mouse passes between on the thumb and beside it, the moment at which GetIcon
    // changes its choice.
    crossed = (DragOffset == 0) != (offset == 0);
    DragOffset = offset;
    offsetChanged = true;
  }
  bool moved = false;
  int const along = Along(point);
  // Sideways movement alone must not recompute the position, as rounding could change it.
  if (along != Along(LastMousePoint)) {
    int const travel = Length(CorridorRect, Horizontal) - Length(ThumbRect, Horizontal);
    // The thumb's pixels are converted back to a position, rounded to the nearest: 90 pixels of a
    // travel of 180 with scope 1000 and page 100 give 90 * 900 / 180 = 450. A thumb that fills the
    // corridor has no travel and gives 0.
    std::int64_t const position =
        travel == 0 ? 0
                    : static_cast<std::int64_t>(RoundToClosestInteger(
                          static_cast<double>(static_cast<std::int64_t>(along - GrabAnchor) *
                                              (Scope - PageSize)) /
                          travel));
    // Notification is off because the move is reported below, together with a changed sideways
    // offset if there is one. A snapping thumb is placed from its position, any other at the
    // mouse's pixel.
    moved = TryNewPosition(position, false,
                           Settings.ThumbSnaps ? kNoThumbPixel
                                               : Start(CorridorRect) + along - GrabAnchor);
  }
  // Tracking begins with the first real change, not with the press, so a plain click on the thumb
  // causes neither a start nor an end call.
  if (!TrackingStarted) {
    if (moved || (Settings.ThumbHasGrabIcon && crossed)) {
      OnStartThumbTracking();
      TrackingStarted = true;
    } else if (!Settings.ThumbHasGrabIcon) {
      LastMousePoint = point;
      SetDragCursor();
      return;
    }
  }
  bool reported = false;
  if (Settings.ThumbHasGrabIcon) {
    if (crossed && !moved) {
      RedrawThumbIcon();
    }
    if (offsetChanged) {
      // This report already contains the position, so OnNewPosition is skipped for the same move.
      OnNewPositionAndOffset(Position, DragOffset);
      reported = true;
    }
  }
  if (moved && !reported) {
    OnNewPosition(Position);
  }
  LastMousePoint = point;
  SetDragCursor();
}

void TScrollerBar::EvLButtonUp(unsigned, TPoint&) {
  // Releasing the capture triggers EvCaptureChanged, which does the rest. A gesture broken off by
  // another window's capture thus ends along the same path.
  if (GetCapture() == GetHandle()) {
    ReleaseCapture();
  }
}

void TScrollerBar::EvCaptureChanged(HWND capture) {
  Uvelle::SetFrameworkCursor(32000, nullptr);
  if (!TPopupText::IsCurrentPopupTextAttachedToBoundRegion()) {
    EndPopupText();
  }
  if (RepeatTimerId != 0) {
    KillTimer(RepeatTimerId);
    RepeatTimerId = 0;
  }
  // A copy, because PressedRegion is cleared below before the region is redrawn in its released
  // state.
  ERegion const region = PressedRegion;
  if (IsStepRegion(region)) {
    if (PressedInside) {
      PressedInside = false;
      PressedRegion = rgNone;
      DrawRegion(region);
    }
  } else if (region == rgThumb) {
    if (MouseMoved) {
      // Cleared before the redraws, so that GetIcon picks the icon of a thumb at rest.
      PressedRegion = rgNone;
      if (TrackingStarted) {
        OnEndThumbTracking();
      }
      if (Settings.ThumbSnaps) {
        RedrawThumbIcon();
      } else {
        // A thumb that followed the mouse may stand between two positions; it now moves to the
        // place that belongs to the current one.
        InitCorridorSizes(kNoThumbPixel);
        DrawRegion(rgCorridor);
      }
    } else {
      TRect const enlarged = GetEnlargedIconRect();
      // A press and release on the icon within 500 ms and without movement counts as a click and
      // opens the menu. MenuRunning keeps the special cursors away while it is open.
      if (::PtInRect(&enlarged, LastMousePoint) && ::GetTickCount() - PressTime < kMenuClickMs) {
        MenuRunning = true;
        TRect rect = IconRect;
        ClientToScreen(rect);
        OnMenu(rect);
        MenuRunning = false;
      }
    }
    OnLeftButtonUp(rgThumb);
  }
  PressedInside = false;
  PressedRegion = rgNone;
  TWindow::EvCaptureChanged(capture);
}

void TScrollerBar::EvRButtonDown(unsigned, TPoint& point) {
  switch (FindRegion(point)) {
  case rgPrevButton:
    TryNewPosition(0, true, kNoThumbPixel);
    break;
  case rgNextButton:
    TryNewPosition(Scope - PageSize, true, kNoThumbPixel);
    break;
  default:
    // On a switched-off arrow FindRegion answers rgNone, and JumpTo then does nothing.
    JumpTo(point);
    break;
  }
}

// Takes a thumb start in pixels from the corridor's start: 90 of a travel of 180 with scope 1000
// and page 100 gives 450. A start beyond the travel gives a position past the end, which
// TryNewPosition clamps.
std::int64_t TScrollerBar::PositionForThumbStart(std::int64_t t) const {
  int const travel = Length(CorridorRect, Horizontal) - Length(ThumbRect, Horizontal);
  if (travel == 0) {
    return 0;
  }
  return static_cast<std::int64_t>(
      RoundToClosestInteger(static_cast<double>((Scope - PageSize) * t) / travel));
}

void TScrollerBar::JumpTo(TPoint const& point) {
  ERegion const region = FindRegion(point);
  if (region != rgThumb && region != rgCorridorBefore && region != rgCorridorAfter) {
    return;
  }
  // Centres the thumb on the mouse: at 116 with a thumb of 20 and the corridor at 16 its start is
  // 116 - 10 - 16 = 90. Near the corridor's start the result is held at 0.
  std::int64_t const t =
      std::max(0, Along(point) - Length(ThumbRect, Horizontal) / 2 - Start(CorridorRect));
  TryNewPosition(PositionForThumbStart(t), true, kNoThumbPixel);
  ShowPopupText(Position, &ThumbRect, true, true);
}

// ---- tracking text, cursors and icons

void TScrollerBar::ShowPopupText(std::int64_t position, TRect const* bound, bool atOnce,
                                 bool keepWhilePressed) {
  if (NothingToScroll() || !Settings.ShowTrackingText) {
    return;
  }
  TString<char> const text = QueryTrackingText(position);
  TPoint point;
  ERelativePosition where = RelativeRight;
  if (Horizontal) {
    TPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(cursor);
    point.x = (ThumbRect.left + ThumbRect.right) / 2;
    // The text normally stands above a horizontal thumb. It goes below when the mouse is above the
    // thumb, where it would be covered, and during stepping.
    if (cursor.y < ThumbRect.top - 4 || IsStepRegion(PressedRegion)) {
      point.y = ThumbRect.bottom + 4;
      where = RelativeBelow;
    } else {
      point.y = ThumbRect.top - 4;
      where = RelativeAbove;
    }
  } else {
    point = TPoint(ThumbRect.right + 5, (ThumbRect.top + ThumbRect.bottom) / 2);
  }
  ClientToScreen(point);
  TPopupText::Show(text.c_str(), this, point, where, 0, bound, atOnce ? -1 : 500,
                   keepWhilePressed ? TPopupText::KeepWhileButtonDown : 0);
}

void TScrollerBar::OnNewTrackedPosition(std::int64_t position) {
  ShowPopupText(position, nullptr, true, true);
}

void TScrollerBar::EndPopupText() {
  if (Settings.ShowTrackingText) {
    TPopupText::Hide(nullptr);
  }
}

bool TScrollerBar::SetDragCursor() {
  int number = 32000;
  // The grab icon's cursor takes precedence over the menu icon's. The latter gives way once a
  // pressed thumb has been moved, since the release will then open no menu.
  if (!MenuRunning && Settings.ThumbHasGrabIcon) {
    number = KeyDown(VK_RBUTTON) ? 32000 : NothingToScroll() ? 17008 : 17002;
  } else if (!MenuRunning && Settings.ThumbHasMenuIcon &&
             (PressedRegion == rgNone || !MouseMoved)) {
    number = 17010;
  }
  Uvelle::SetFrameworkCursor(number, nullptr);
  return true;
}

bool TScrollerBar::EvSetCursor(HWND, unsigned, unsigned) {
  TPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(cursor);
  TRect const enlarged = GetEnlargedIconRect();
  if (!ThumbRect.IsEmpty() && ::PtInRect(&enlarged, cursor)) {
    SetDragCursor();
  } else {
    Uvelle::SetFrameworkCursor(32000, nullptr);
  }
  // True tells the system that the cursor is set, so that no default handling replaces it.
  return true;
}

void TScrollerBar::UseDefaultIcons() {
  Settings.GrabIconId = 16019;
  Settings.DragIconId = 16023;
  Settings.MenuIconId = 16021;
}

// Picks slot 0 for the grab icon, 1 while a drag is off the thumb sideways and 2 for the menu
// icon, with grabbing before the menu. Icons load on first use and stay in their slots until the
// clean-up; a failed load is not remembered and is tried again at the next drawing.
TIcon* TScrollerBar::GetIcon() {
  int slot = -1;
  if (PressedRegion == rgThumb) {
    if (Settings.ThumbHasGrabIcon) {
      slot = DragOffset != 0 ? 1 : 0;
    } else if (Settings.ThumbHasMenuIcon) {
      slot = 2;
    }
  } else if (Settings.ThumbHasGrabIcon) {
    slot = 0;
  } else if (Settings.ThumbHasMenuIcon) {
    slot = 2;
  }
  if (slot < 0) {
    return nullptr;
  }
  int const id = slot == 0   ? Settings.GrabIconId
                 : slot == 1 ? Settings.DragIconId
                             : Settings.MenuIconId;
  if (id == 0) {
    return nullptr;
  }
  if (Icons[slot] != nullptr) {
    return Icons[slot];
  }
  // The icon at its own size, from the bar's modules and then the program's
  // common resources, where the default icons live.
  for (TModule* module : {GetCommonRsc(), GetLocalizedRsc(), ::GetCommonRsc()}) {
    if (module == nullptr) {
      continue;
    }
    HANDLE const handle =
        ::LoadImageA(module->GetHandle(), MAKEINTRESOURCEA(id), IMAGE_ICON, 0, 0, 0);
    if (handle != nullptr) {
      Icons[slot] = new TIcon(static_cast<HICON>(handle), AutoDelete);
      return Icons[slot];
    }
  }
  return nullptr;
}

void TScrollerBar::RedrawThumbIcon() {
  // When both states use the same icon a redraw would change nothing, so it is left out.
  if (Settings.GrabIconId != Settings.DragIconId) {
    DrawRegion(rgThumb);
  }
}

// ---- automatic scrolling

void TScrollerBar::EnableAutoScroll(TWindow& window, TWindow& area, bool fast) {
  // The area is given in screen coordinates, as GetWindowRect delivers them.
  TRect const rect = area.GetWindowRect();
  EnableAutoScroll(&window, &rect, nullptr, fast);
}

void TScrollerBar::EnableAutoScroll(TWindow& window, TRect const& area, bool fast) {
  EnableAutoScroll(&window, &area, nullptr, fast);
}

void TScrollerBar::EnableAutoScroll(TWindow& window, TPoint const& reference, bool fast) {
  EnableAutoScroll(&window, nullptr, &reference, fast);
}

void TScrollerBar::DisableAutoScroll() {
  // Switching off is the same call with no window, so both directions share one path through
  // Auto.Switch.
  EnableAutoScroll(nullptr, nullptr, nullptr, false);
}

void TScrollerBar::EnableAutoScroll(TWindow* window, TRect const* area, TPoint const* reference,
                                    bool fast) {
  // Countdown and LastCursor are passed along here and at each tick, so the state between ticks
  // lives in this bar.
  Auto.Switch(GetHandle(), kAutoScrollTimer, window, area, reference, fast, Countdown, LastCursor);
}

void TScrollerBar::OnAutoScrollTimer() {
  TWindow* const window = Auto.Window;
  TAutoScrollState::TDecision const decision =
      Auto.Tick(Horizontal, window ? window->GetHandle() : nullptr, Countdown, LastCursor);
  if (decision.Kind == TAutoScrollState::Stop) {
    DisableAutoScroll();
    return;
  }
  if (decision.Kind != TAutoScrollState::Step || !decision.Now) {
    return;
  }
  // The speed in pixels becomes scroll units, at least 1 so that slow scrolling still moves, and
  // at most a page so that nothing is skipped.
  std::int64_t step = std::clamp<std::int64_t>(ConvertPixelsToScrollUnits(decision.Speed), 1,
                                               std::max<std::int64_t>(1, PageSize));
  if (decision.Backwards) {
    step = -step;
  }
  if (KeyDown(VK_SHIFT)) {
    // Applied after the limit, so with Shift a step can reach four pages.
    step *= 4;
  }
  TPoint point;
  ::GetCursorPos(&point);
  if (window != nullptr) {
    window->ScreenToClient(point);
    // The window is told before and after the move, both times with the same cursor point in its
    // own coordinates, taken before the scroll.
    window->OnPreAutoScroll(point);
  }
  ScrollTo(Position + step, true);
  if (window != nullptr) {
    window->OnPostAutoScroll(point);
  }
}
