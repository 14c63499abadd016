/*
 * Runs a fader in a scroll bar window while keeping its own range, position and painting. Mouse
 * and key input becomes a code that NotifyParent sends to the parent as a scroll message; the
 * thumb moves on the screen only through SetPosition, which a parent may call while it handles
 * that message. SetPosition snaps the position and SlideThumb moves ThumbRect and ThumbRegion
 * together, since painting and hit testing use both. Positions run from 0 to the span of the
 * range, and BaseOffset turns them into values. The vertical and horizontal sliders share the
 * geometry through SliderAxis and differ in how they paint the slot.
 */
#include "framework/controls/Slider.h"

#include "foundation/system/TModule.h"
#include "framework/controls/ControlsThreadState.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TPalette.h"
#include "framework/window/TPopupText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The size of a bitmap resource from its header; (0, 0) when the module
// does not hold it.
TSize BitmapResourceSize(HINSTANCE module, int id) {
  if (module == nullptr) {
    return TSize(0, 0);
  }
  // Resource type 2 is RT_BITMAP.
  HRSRC const found = ::FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));
  if (found == nullptr || ::SizeofResource(module, found) < sizeof(BITMAPCOREHEADER)) {
    return TSize(0, 0);
  }
  void const* const bits = ::LockResource(::LoadResource(module, found));
  if (bits == nullptr) {
    return TSize(0, 0);
  }
  auto const* const core = static_cast<BITMAPCOREHEADER const*>(bits);
  // The first field gives the header's own size and so tells the short core header from the longer
  // ones.
  if (core->bcSize == sizeof(BITMAPCOREHEADER)) {
    return TSize(core->bcWidth, core->bcHeight);
  }
  auto const* const info = static_cast<BITMAPINFOHEADER const*>(bits);
  // The height is negative in a bitmap stored top-down.
  return TSize(info->biWidth, std::abs(info->biHeight));
}

// A solid triangle in black.
void FillTriangle(TDC& dc, TPoint const& a, TPoint const& b, TPoint const& c) {
  TPoint const points[3] = {a, b, c};
  // The old pen and brush go back in before returning, because the caller goes on using the device
  // context.
  HGDIOBJ const oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  HGDIOBJ const oldBrush = ::SelectObject(dc, ::GetStockObject(BLACK_BRUSH));
  ::Polygon(dc, points, 3);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
}

// An opaque text call without text fills the rectangle without needing a brush. It leaves the
// colour behind as the background colour of the device context, which PaintThumb reads. Empty or
// inverted rectangles are skipped.
void FillSolid(TDC& dc, TRect const& rect, COLORREF colour) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    return;
  }
  ::SetBkColor(dc, colour);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

} // namespace

DEFINE_RESPONSE_TABLE1(Slider, TScrollBar)
EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCode, U_POINTER),
    EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd, B_WPARAM), EV_MESSAGE(WM_PAINT, EvPaint, v),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk, v_U_POINT),
    EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U), EV_MESSAGE(WM_SETFOCUS, EvSetFocus, v_WPARAM),
    EV_MESSAGE(WM_KILLFOCUS, EvKillFocus, v_WPARAM), EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM),
    EV_MESSAGE(WM_ENABLE, EvEnable, v_B), END_RESPONSE_TABLE;

// The 9 by 20 thumb is the fallback size; the derived constructors call FitThumb, which replaces
// it when the bitmap is found.
Slider::Slider(TWindow* parent, int id, int x, int y, int w, int h, int thumbBitmapId,
               TModule* module)
    : TScrollBar(parent, id, x, y, w, h, true, module), KeyboardDisabled(false), Token(0),
      BaseOffset(0), RangeLow(0), RangeHigh(100), Divisor(100), Position(0),
      ThumbBitmapId(thumbBitmapId), ThumbRect(0, 0, 9, 20), ThumbRegion(nullptr), CaretRect(),
      RulerStep(kDefaultRulerStep), Snap(true), Tracking(false), JumpPending(false), RepeatCode(0),
      RepeatTimer(0), SlotStyle(0), RulerReserved(0), SlotWidth(17), StartMargin(3), EndMargin(3),
      TickPercent(50), PlusMinus(0), PlusMinusOffset(0), SettingUp(false), Vertical(false),
      TrueSystemColors(false), TrackingTextCallback(nullptr), TrackingTextData(nullptr),
      ThumbSource(module) {
  // The scroll bar base puts the system's size in place of a zero.
  Attr.W = w;
  Attr.H = h;
  if (parent) {
    // Taken once from the parent; PaintSlotAndFill uses it to continue the parent's background
    // around the slot.
    BkgndBitmap = parent->GetBkgndBitmap();
  }
  SetCaretSize(1, 1);
  SetRange(0, 100);
}

Slider::~Slider() {
  // The region belongs to the slider, which makes it in SetupThumbRgn or SlideThumb.
  delete ThumbRegion;
}

void Slider::SetupWindow() {
  // Not the scroll bar's set-up: it would give the system's range to a
  // control that keeps its own.
  TControl::SetupWindow();
  // SettingUp makes SetPosition place the thumb although the position hasn't changed. The region
  // is made afterwards, so that it starts out at the thumb's real place.
  SettingUp = true;
  SetPosition(Position);
  SettingUp = false;
  SetupThumbRgn();
}

void Slider::SetupThumbRgn() {
  if (ThumbRegion == nullptr) {
    ThumbRegion = new TRegion(ThumbRect);
  }
}

HINSTANCE Slider::ThumbModule() const {
  return BitmapModule(ThumbBitmapId);
}

HINSTANCE Slider::BitmapModule(int id) const {
  // The slider's own module comes first, so it can replace a picture of the common resources. When
  // neither has the bitmap the result is null and PaintThumb draws a plain button.
  for (TModule* module : {ThumbSource, ::GetCommonRsc()}) {
    if (module && BitmapResourceSize(module->GetHandle(), id).cx > 0) {
      return module->GetHandle();
    }
  }
  return nullptr;
}

TSize Slider::MarkerSize() const {
  // Small values only switch the markers on: they name no picture.
  if (PlusMinus <= 1) {
    return TSize(0, 0);
  }
  TSize const size = BitmapResourceSize(BitmapModule(PlusMinus), PlusMinus);
  // The bitmap holds two pictures side by side, so one marker is half as wide: 12 by 6 gives 6 by
  // 6.
  return size.cx >= 2 ? TSize(size.cx / 2, size.cy) : TSize(0, 0);
}

void Slider::PaintMarker(TDC& dc, int image, TPoint const& at) {
  // Looked up again on each call; image picks the left half (0) or the right half (1) of the
  // bitmap.
  HINSTANCE const module = BitmapModule(PlusMinus);
  TSize const size = MarkerSize();
  if (module == nullptr || size.cx <= 0) {
    return;
  }
  // Black on white, laid on with AND: the white leaves whatever the slot
  // shows there, so the marker needs no colour of its own.
  TDib const dib(module, TResId(PlusMinus));
  ::StretchDIBits(dc, at.x, at.y, size.cx, size.cy, image * size.cx, 0, size.cx, size.cy,
                  dib.GetBits(), dib.GetInfo(), dib.Usage(), SRCAND);
}

void Slider::GetRange(int& min, int& max) const {
  min = RangeLow;
  max = RangeHigh;
}

int Slider::GetPosition() const {
  return Position;
}

int Slider::GetValue() const {
  // After SetRange(20, 60) position 15 stands for the value 35.
  return Position + BaseOffset;
}

// Stores the span and moves the lower end into BaseOffset. The current position is neither
// converted nor snapped again here; the next SetPosition does that.
void Slider::SetRange(int min, int max) {
  BaseOffset = min;
  RangeLow = 0;
  RangeHigh = max - min;
  // AxisPosToPoint divides by this, so an empty range counts as 1.
  Divisor = RangeHigh != 0 ? RangeHigh : 1;
  // A span shorter than two default steps would snap every value to one of
  // its ends: without a ruler of its own it steps by a tenth of the span.
  if (!RulerSet) {
    // For a span below ten the tenth is 0, which switches off both snapping and the ruler ticks.
    RulerStep = RangeHigh < 2 * kDefaultRulerStep ? RangeHigh / 10 : kDefaultRulerStep;
  }
  PageMagnitude = std::max(1, Divisor / 20);
}

// Moves the thumb without telling the parent, so a parent can call it from its scroll handler
// without setting off another message. Before the window exists the position is only stored, and
// SetupWindow places the thumb.
void Slider::SetPosition(int position) {
  position = SnapPos(position);
  if ((position != Position || SettingUp) && GetHandle()) {
    TClientDC dc(GetHandle());
    SlideThumb(dc, position);
  }
  Position = position;
}

int Slider::SnapPos(int position) const {
  position = std::clamp(position, 0, std::max(0, RangeHigh));
  if (Snap && RulerStep > 0) {
    // Rounds to the nearest step: with a step of 10, 47 becomes 52 / 10 * 10 = 50 and 44 becomes
    // 40.
    position = (RulerStep / 2 + position) / RulerStep * RulerStep;
    // A last step shorter than the others must not snap past the end.
    position = std::min(position, std::max(0, RangeHigh));
  }
  return position;
}

// The caret rectangle is centred in the thumb and relative to its top left corner, so callers add
// ThumbRect's corner. A 1 by 1 caret in a 9 by 20 thumb starts at (4, 9).
void Slider::SetCaretSize(int w, int h) {
  int const tw = ThumbRect.Width();
  int const th = ThumbRect.Height();
  CaretRect = TRect((tw - w) / 2, (th - h) / 2, (tw + w) / 2, (th + h) / 2);
}

void Slider::SetRuler(int step, bool snap, int reserved, int tickPercent) {
  RulerStep = step;
  // From now on SetRange leaves the ruler step alone.
  RulerSet = true;
  Snap = snap;
  RulerReserved = reserved;
  TickPercent = tickPercent;
}

// The margins shift the whole track, but the thumb isn't moved here. It takes its new place when
// the window is set up or resized, or at the next position change.
void Slider::SetSlotStyle(int style, int slotWidth, int startMargin, int endMargin) {
  SlotStyle = style;
  SlotWidth = slotWidth;
  StartMargin = startMargin;
  EndMargin = endMargin;
}

void Slider::SetPlusMinus(int show, int offset) {
  PlusMinus = show;
  PlusMinusOffset = offset;
}

void Slider::SetTrackingTextCallback(TTrackingTextCallback callback, void* data) {
  TrackingTextCallback = callback;
  TrackingTextData = data;
}

// Passes on only the codes that work without a position; drag codes and unknown ones are dropped.
void Slider::SendCommand(unsigned code) {
  switch (code) {
  case StepToMin:
  case StepToMax:
  case PageToMin:
  case PageToMax:
  case ToMin:
  case ToMax:
    NotifyParent(static_cast<int>(code), 0);
    break;
  default:
    break;
  }
}

COLORREF Slider::SysColor(int index) const {
  return GetSystemColor(index, TrueSystemColors);
}

// Sets the button face as the background colour, then lets the parent change it as it would for a
// real scroll bar. Only the colour set in the device context counts: the brush the parent returns
// is ignored.
void Slider::GetBkColor(TDC& dc) {
  ::SetBkColor(dc, SysColor(COLOR_BTNFACE));
  WPARAM const hdc = reinterpret_cast<WPARAM>(dc.GetHDC());
  LPARAM const self = reinterpret_cast<LPARAM>(GetHandle());
  if (Parent && Parent->GetHandle()) {
    Parent->HandleMessage(WM_CTLCOLORSCROLLBAR, hdc, self);
  } else if (HWND const parent = GetParentH()) {
    ::SendMessageA(parent, WM_CTLCOLORSCROLLBAR, hdc, self);
  }
}

void Slider::PaintThumb(TDC& dc) {
  int const tw = ThumbRect.Width();
  int const th = ThumbRect.Height();
  // The bitmap holds three pictures side by side: normal, pressed and disabled. With a thumb 9
  // wide the disabled one starts at 18. A running drag takes precedence over the disabled state.
  int const image = Tracking ? 1 : (GetHandle() && !IsWindowEnabled() ? 2 : 0);
  if (HINSTANCE const module = ThumbModule()) {
    TDib dib(module, TResId(ThumbBitmapId));
    // The face colour of the picture is mapped to the current background, so the thumb blends in
    // with what the parent chose.
    TColor const face(::GetBkColor(dc));
    dib.MapUIColors(TDib::MapFace | TDib::MapText | TDib::MapShadow | TDib::MapHighlight, &face,
                    TrueSystemColors);
    ::StretchDIBits(dc, ThumbRect.left, ThumbRect.top, tw, th, image * tw, 0, tw, th, dib.GetBits(),
                    dib.GetInfo(), dib.Usage(), SRCCOPY);
    return;
  }
  // Without its picture the thumb is a raised button.
  TRect rect = ThumbRect;
  FillSolid(dc, rect, SysColor(image == 1 ? COLOR_BTNSHADOW : COLOR_BTNFACE));
  ::DrawEdge(dc, &rect, image == 1 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
}

// Moves the thumb from where ThumbRect says it is to the place of the given position. ThumbRect,
// ThumbRegion and the pixels have to change together here, or the next move would copy from the
// wrong spot.
void Slider::SlideThumb(TDC& dc, int position) {
  TPoint const to = PosToPoint(position);
  TPoint const from(ThumbRect.left, ThumbRect.top);
  if (to == from && !SettingUp) {
    return;
  }
  bool const caret = !KeyboardDisabled && GetHandle() && ::GetFocus() == GetHandle();
  if (caret) {
    // The caret is drawn over the thumb, so it must be gone before the pixels are copied or
    // painted.
    HideCaret();
  }
  GetBkColor(dc);
  // During set-up or after a resize the old pixels are no use for copying, so slot and thumb are
  // painted afresh at the new place.
  if (ThumbRegion == nullptr || SettingUp) {
    ThumbRect.Shift(to.x - from.x, to.y - from.y);
    if (ThumbRegion) {
      delete ThumbRegion;
      ThumbRegion = new TRegion(ThumbRect);
    }
    PaintSlot(dc);
    PaintThumb(dc);
  } else {
    // Copied before the region moves; the difference between old and new gives the strip to
    // repair. The thumb's pixels are copied first, because painting the slot would wipe out their
    // source.
    TRegion const old(*ThumbRegion);
    ::OffsetRgn(*ThumbRegion, to.x - from.x, to.y - from.y);
    ::SelectClipRgn(dc, *ThumbRegion);
    ::BitBlt(dc, to.x, to.y, ThumbRect.Width(), ThumbRect.Height(), dc, from.x, from.y, SRCCOPY);
    ThumbRect.Shift(to.x - from.x, to.y - from.y);
    // Only what the thumb uncovered gets the slot again.
    TRegion uncovered(old);
    ::CombineRgn(uncovered, old, *ThumbRegion, RGN_DIFF);
    ::SelectClipRgn(dc, uncovered);
    PaintSlot(dc);
    ::SelectClipRgn(dc, nullptr);
  }
  if (caret) {
    SetCaretPos(ThumbRect.left + CaretRect.left, ThumbRect.top + CaretRect.top);
    ShowCaret();
  }
}

LRESULT Slider::EvGetDlgCode(MSG*) {
  // Without this a dialog would use the arrow keys to move the focus to another control.
  return DLGC_WANTARROWS;
}

// Reports the background as done, which avoids a flicker before EvPaint draws.
bool Slider::EvEraseBkgnd(HDC) {
  return true;
}

void Slider::EvPaint() {
  TPaintDC dc(GetHandle());
  bool const caret = !KeyboardDisabled && ::GetFocus() == GetHandle();
  if (caret) {
    HideCaret();
  }
  GetBkColor(dc);
  if (ThumbRegion == nullptr) {
    PaintSlot(dc);
    PaintThumb(dc);
  } else {
    ::ExtSelectClipRgn(dc, *ThumbRegion, RGN_AND);
    // The thumb comes first, clipped to its region, while the background colour is still the one
    // from GetBkColor. Painting the slot changes that colour; it is then clipped to everything but
    // the thumb, so neither is drawn over the other.
    PaintThumb(dc);
    ::SelectClipRgn(dc, nullptr);
    ::ExtSelectClipRgn(dc, *ThumbRegion, RGN_DIFF);
    PaintSlot(dc);
    ::SelectClipRgn(dc, nullptr);
  }
  if (caret) {
    ShowCaret();
  }
}

void Slider::EvSize(unsigned, TSize&) {
  DefaultProcessing();
  // The same position lies at another pixel once the track length changes, so the thumb is placed
  // again although Position stays.
  SettingUp = true;
  SetPosition(Position);
  SettingUp = false;
}

// Repaints without erasing; PaintThumb then picks the picture for the new state.
void Slider::EvEnable(bool) {
  // The system scroll bar would paint itself here.
  Invalidate(false);
}

// Takes off the distance between the cursor and the thumb's corner noted when the drag began, so
// that the thumb keeps its place under the cursor. It works on a copy, because PointToPos clamps
// the point it gets.
int Slider::DragPosition(TPoint const& point) {
  TControlsThreadState const* const data = GetControlsThreadState();
  TPoint p(point.x, point.y);
  if (data) {
    p.x -= data->SliderGrabOffset.x;
    p.y -= data->SliderGrabOffset.y;
  }
  return SnapPos(PointToPos(p));
}

void Slider::EvLButtonDown(unsigned, TPoint& point) {
  if (::GetFocus() != GetHandle()) {
    SetFocus();
  }
  // HitTest may move the point, so it gets a copy; the drag case below still needs the real cursor
  // point.
  TPoint p(point.x, point.y);
  int const code = HitTest(p);
  switch (code) {
  case StepToMin:
  case StepToMax:
    SetCapture();
    // Ends a repeat that may still be running before a new one starts.
    EndRepeat();
    RepeatTimer = SetTimer(kDelayTimer, kDelay);
    // The 100 keeps a running repeat apart from 0, which means none, even if the code itself is 0.
    RepeatCode = code + 100;
    // The first step goes out at once; the timers only add the later ones.
    NotifyParent(code, 0);
    break;
  case PageToMin:
  case PageToMax:
    NotifyParent(code, 0);
    break;
  case ThumbSet:
    // After a click on the track the parent may bring the thumb under the cursor. The next mouse
    // move with the button still down then runs this method again, finds the thumb and starts a
    // drag.
    JumpPending = true;
    // HitTest has moved the point back by half a thumb, so the thumb's middle lands under the
    // cursor.
    NotifyParent(ThumbSet, SnapPos(PointToPos(p)));
    break;
  case ThumbDragged: {
    SetCapture();
    if (!KeyboardDisabled && ::GetFocus() == GetHandle()) {
      // Hides the caret for the whole drag. Hiding counts up, so the pairs of hide and show in
      // SlideThumb don't bring it back early; EvLButtonUp does.
      HideCaret();
    }
    // Set before painting, as PaintThumb chooses the pressed picture by it.
    Tracking = true;
    {
      TClientDC dc(GetHandle());
      GetBkColor(dc);
      PaintThumb(dc);
    }
    if (TControlsThreadState* const data = GetControlsThreadState()) {
      // Pressing at y 46 on a thumb whose top is at 40 stores 6, which DragPosition takes off
      // again.
      data->SliderGrabOffset = TPoint(point.x - ThumbRect.left, point.y - ThumbRect.top);
    }
    int const position = DragPosition(point);
    NotifyParent(DragStart, position);
    NotifyParent(ThumbDragged, position);
    // Stored after the messages: if Position already had the new value, a parent answering with
    // SetPosition would find no change and the thumb would stay put.
    Position = position;
    break;
  }
  default:
    break;
  }
}

void Slider::EvLButtonDblClk(unsigned modKeys, TPoint& point) {
  TPoint p(point.x, point.y);
  int const code = HitTest(p);
  // The second press of a quick pair arrives as a double click in place of a press. Treating it as
  // a press lets fast clicks at the ends step each time; elsewhere it is ignored.
  if (code == StepToMin || code == StepToMax) {
    EvLButtonDown(modKeys, point);
  }
}

void Slider::EvMouseMove(unsigned modKeys, TPoint& point) {
  bool const leftDown = (modKeys & MK_LBUTTON) != 0;
  // The release can get lost, for instance when another window takes the mouse. A move without the
  // button then ends the repeat, and below it the drag, as the release would have done.
  if (RepeatCode != 0 && !leftDown) {
    EvLButtonUp(modKeys, point);
  }
  if (Tracking) {
    if (!leftDown) {
      EvLButtonUp(modKeys, point);
    } else {
      int const position = DragPosition(point);
      // Moves within one snapped position send nothing.
      if (position != Position) {
        NotifyParent(ThumbDragged, position);
        // After the message, for the same reason as at the start of the drag.
        Position = position;
      }
    }
  }
  if (JumpPending && leftDown) {
    // Cleared first, because the press may land on the track again and set it anew.
    JumpPending = false;
    EvLButtonDown(modKeys, point);
  }
  if (TrackingTextCallback && GetHandle() && IsWindowEnabled()) {
    ShowTrackingText();
  }
}

// Asks the callback for the text of the current value, with BaseOffset added in, and shows it
// right of the thumb at half its height.
void Slider::ShowTrackingText() {
  TString<char> const text = TrackingTextCallback(GetValue(), TrackingTextData);
  TPoint where(ThumbRect.right, ThumbRect.top + ThumbRect.Height() / 2);
  ClientToScreen(where);
  TPopupText::Show(text.c_str(), this, where, RelativeRight, 2, nullptr, -1,
                   TPopupText::KeepWhileButtonDown);
}

void Slider::EndRepeat() {
  if (RepeatTimer != 0) {
    // RepeatTimer doesn't tell which of the two timers is running, so both are stopped.
    KillTimer(kDelayTimer);
    KillTimer(kRepeatTimer);
    RepeatTimer = 0;
  }
}

void Slider::EvLButtonUp(unsigned, TPoint&) {
  if (RepeatCode != 0) {
    RepeatCode = 0;
    EndRepeat();
    ReleaseCapture();
  }
  if (Tracking) {
    // Cleared before painting, so that the thumb gets its normal or disabled picture back.
    Tracking = false;
    // The final position of the drag, sent after the run of ThumbDragged codes.
    NotifyParent(ThumbSet, Position);
    {
      TClientDC dc(GetHandle());
      GetBkColor(dc);
      PaintThumb(dc);
    }
    ReleaseCapture();
    if (!KeyboardDisabled && ::GetFocus() == GetHandle()) {
      SetCaretPos(ThumbRect.left + CaretRect.left, ThumbRect.top + CaretRect.top);
      ShowCaret();
    }
  }
  // Sent for each release, also after a plain click or a step, so the parent can tell that the
  // action is over.
  NotifyParent(ActionEnd, Position);
  JumpPending = false;
}

void Slider::EvTimer(UINT_PTR id) {
  if (id == kDelayTimer) {
    // The longer wait happens once; then the repeat timer takes over until EndRepeat.
    KillTimer(kDelayTimer);
    RepeatTimer = SetTimer(kRepeatTimer, kRepeat);
    return;
  }
  // A timer message already in the queue can still arrive after KillTimer; the code, cleared on
  // release, stops it from stepping once more.
  if (id == kRepeatTimer && RepeatCode != 0) {
    NotifyParent(RepeatCode - 100, 0);
  }
}

// Arrow, page, Home and End keys become the same codes the mouse sends, and the thumb waits for
// the parent's answer. Up, right, Page Up and Home go towards the maximum in both orientations.
void Slider::EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) {
  // Without the keyboard the keys do nothing: the system scroll bar below
  // would turn them into scroll messages.
  if (KeyboardDisabled) {
    return;
  }
  int code = -1;
  switch (key) {
  case VK_PRIOR:
    code = PageToMax;
    break;
  case VK_NEXT:
    code = PageToMin;
    break;
  case VK_END:
    code = ToMin;
    break;
  case VK_HOME:
    code = ToMax;
    break;
  case VK_LEFT:
  case VK_DOWN:
    code = StepToMin;
    break;
  case VK_RIGHT:
  case VK_UP:
    code = StepToMax;
    break;
  default:
    break;
  }
  if (code < 0) {
    // Other keys go on to the parent, with the message parameter put together again from its two
    // halves. A popup slider can close on them.
    LPARAM const lParam = MAKELPARAM(repeatCount, flags);
    if (Parent && Parent->GetHandle()) {
      Parent->HandleMessage(WM_KEYDOWN, key, lParam);
    } else if (HWND const parent = GetParentH()) {
      ::SendMessageA(parent, WM_KEYDOWN, key, lParam);
    }
    return;
  }
  // A held key may arrive as one message with a count, so the code is sent that often, and at
  // least once.
  for (unsigned i = 0; i < std::max(1u, repeatCount); ++i) {
    NotifyParent(code, Position);
  }
}

void Slider::EvSetFocus(HWND) {
  if (KeyboardDisabled) {
    return;
  }
  // The caret on the thumb is the mark for the keyboard focus, sized and placed by CaretRect.
  CreateCaret(true, CaretRect.Width(), CaretRect.Height());
  SetCaretPos(ThumbRect.left + CaretRect.left, ThumbRect.top + CaretRect.top);
  ShowCaret();
}

void Slider::EvKillFocus(HWND gaining) {
  if (!KeyboardDisabled) {
    HideCaret();
    // A thread has only one caret, so it must be given up before another window makes its own.
    DestroyCaret();
  }
  // The windows that hold the focus (a popup slider) hear where it goes.
  TWindow::EvKillFocus(gaining);
}

// Paints the slot and the area around it in strips that leave the slot out, so no pixel of it is
// filled twice on that account. Without a plain or framed slot style nothing is painted here.
void Slider::PaintSlotAndFill(TDC& dc, TRect const& slot) {
  if ((SlotStyle & (PlainSlot | FramedSlot)) == 0) {
    return;
  }
  TRect const client = GetClientRect();
  COLORREF const face = SysColor(COLOR_BTNFACE);
  COLORREF const shadow = SysColor(COLOR_BTNSHADOW);
  COLORREF const light = SysColor(COLOR_BTNHIGHLIGHT);
  int const l = slot.left;
  int const t = slot.top;
  // Right and bottom become the last pixel inside the slot, while the rectangles below still end
  // one past it.
  int const r = slot.right - 1;
  int const b = slot.bottom - 1;
  // The client outside the slot (and its outer highlight) takes the face
  // colour, or the background bitmap the window shows.
  bool const framed = (SlotStyle & FramedSlot) != 0;
  // A framed slot has its highlight one pixel outside, so the hole is one wider: a slot from 10 to
  // 27 has its last pixel at 26 and a hole ending at 28.
  TRect const hole(l, t, std::max(l, framed ? r + 2 : r + 1), std::max(t, framed ? b + 2 : b + 1));
  auto fill = [&](TRect const& part) {
    if (part.right <= part.left || part.bottom <= part.top) {
      return;
    }
    // The plain colour is the fallback for when there is no background bitmap or it couldn't be
    // painted.
    if (BkgndBitmap != BkgndNone &&
        PaintBitmapBackground(dc, static_cast<EBackgroundBitmap>(BkgndBitmap), part)) {
      return;
    }
    FillSolid(dc, part, face);
  };
  fill(TRect(client.left, client.top, client.right, hole.top));
  fill(TRect(client.left, hole.top, hole.left, hole.bottom));
  fill(TRect(hole.right, hole.top, client.right, hole.bottom));
  fill(TRect(client.left, hole.bottom, client.right, client.bottom));
  // A control too short or too narrow for its slot gets only its background.
  if (r < l || b < t) {
    return;
  }
  if ((SlotStyle & FramedSlot) != 0) {
    // A frame, shadow inside along the left and top, highlight outside
    // along the right and bottom.
    FillSolid(dc, TRect(l, t, r + 1, t + 1), SysColor(COLOR_WINDOWFRAME));
    FillSolid(dc, TRect(l, b, r + 1, b + 1), SysColor(COLOR_WINDOWFRAME));
    FillSolid(dc, TRect(l, t, l + 1, b + 1), SysColor(COLOR_WINDOWFRAME));
    FillSolid(dc, TRect(r, t, r + 1, b + 1), SysColor(COLOR_WINDOWFRAME));
    FillSolid(dc, TRect(l + 1, t + 1, r, t + 2), shadow);
    FillSolid(dc, TRect(l + 1, t + 1, l + 2, b), shadow);
    FillSolid(dc, TRect(l + 2, t + 2, r, b), face);
    FillSolid(dc, TRect(l + 1, b + 1, r + 2, b + 2), light);
    FillSolid(dc, TRect(r + 1, t + 1, r + 2, b + 2), light);
  } else {
    // Shadow on the left and top, highlight on the right and bottom.
    FillSolid(dc, TRect(l, t, r, t + 1), shadow);
    FillSolid(dc, TRect(l, t, l + 1, b), shadow);
    FillSolid(dc, TRect(l, b, r + 1, b + 1), light);
    FillSolid(dc, TRect(r, t, r + 1, b + 1), light);
    FillSolid(dc, TRect(l + 1, t + 1, r, b), face);
  }
}

void Slider::PaintControlEdges(TDC& dc) {
  TRect const client = GetClientRect();
  COLORREF const shadow = SysColor(COLOR_BTNSHADOW);
  if ((SlotStyle & BlackFrame) != 0) {
    HBRUSH const black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    ::FrameRect(dc, &client, black);
  } else if ((SlotStyle & LeftShadow) != 0) {
    FillSolid(dc, TRect(0, 0, 1, client.bottom), shadow);
  }
  if ((SlotStyle & TopShadow) != 0) {
    FillSolid(dc, TRect(0, 0, client.right, 1), shadow);
  }
  if ((SlotStyle & BottomShadow) != 0) {
    FillSolid(dc, TRect(0, client.bottom - 1, client.right, client.bottom), shadow);
  }
}

// The dark line and a light copy shifted by (dx, dy) make the tick look engraved. The shift goes
// across the line: down for a horizontal tick, right for a vertical one.
void Slider::PaintTick(TDC& dc, int x1, int y1, int x2, int y2, int dx, int dy) {
  FillSolid(dc, TRect(x1, y1, x2, y2), SysColor(COLOR_BTNTEXT));
  FillSolid(dc, TRect(x1 + dx, y1 + dy, x2 + dx, y2 + dy), SysColor(COLOR_BTNHIGHLIGHT));
}

// --- the geometry of both shapes, along their axis ---------------------------

void Slider::FitThumb() {
  TSize const size = BitmapResourceSize(ThumbModule(), ThumbBitmapId);
  if (size.cx > 0) {
    // A third of the width, as the bitmap holds three pictures: 27 by 20 gives a thumb of 9 by 20.
    // Without the bitmap the default size stays.
    ThumbRect = TRect(0, 0, size.cx / 3, size.cy);
  }
  SliderAxis const axis = Axis();
  // Centres the thumb across the track, rounding up, and takes off where it stands now because
  // Shift is relative. A thumb 9 wide in a breadth of 30 goes to 11.
  int const across =
      (axis.Breadth(TSize(Attr.W, Attr.H)) - axis.Breadth(ThumbRect.Size()) + 1) / 2 -
      axis.AcrossStart(ThumbRect);
  TPoint const shift = axis.Point(0, across);
  ThumbRect.Shift(shift.x, shift.y);
  // A line with two pixels of the thumb left free on either side.
  SetCaretSize(ThumbRect.Width() - 4, 1);
}

// The pixels the thumb's leading edge can travel. An extent of 120 with margins of 3 and a thumb
// of 20 leaves 94. A small control can give 0 or less, so callers test for that before dividing.
int Slider::TrackLength() const {
  SliderAxis const axis = Axis();
  return axis.Extent(TSize(Attr.W, Attr.H)) - EndMargin - axis.Extent(ThumbRect.Size()) -
         StartMargin;
}

// Turns the point of the thumb's leading edge into an unsnapped position and moves the point onto
// the track. With a track of 94, a start margin of 3 and a range of 100, point 26 lies 24.47 from
// the start: position 24 if the minimum is there, 76 if the maximum is.
int Slider::AxisPointToPos(TPoint& point) const {
  SliderAxis const axis = Axis();
  int const track = TrackLength();
  if (track <= 0) {
    // No room to move: the thumb stays at the start, which every point means.
    axis.SetAlong(point, StartMargin);
    return axis.FromStart(0, RangeHigh);
  }
  int const along =
      std::clamp(axis.Along(point), static_cast<int>(StartMargin), StartMargin + track);
  axis.SetAlong(point, along);
  double const fromStart = static_cast<double>(along - StartMargin) * RangeHigh / track;
  double const position = axis.MinAtStart ? fromStart + 0.5 : RangeHigh - fromStart + 0.5;
  return static_cast<int>(std::trunc(position));
}

// The reverse of AxisPointToPos: 24 from the start on a track of 94 gives 23 pixels, plus the
// margin 26. The thumb keeps its place across the track, and with no room to move it sits at the
// start margin.
TPoint Slider::AxisPosToPoint(int position) const {
  SliderAxis const axis = Axis();
  int const track = TrackLength();
  int along = StartMargin;
  if (track > 0) {
    along += static_cast<int>(std::trunc(
        static_cast<double>(axis.FromStart(position, RangeHigh)) * track / Divisor + 0.5));
  }
  return axis.Point(along, axis.AcrossStart(ThumbRect));
}

int Slider::AxisHitTest(TPoint& point) const {
  // The thumb is tested first, so that it can still be dragged when it covers the stepping area at
  // an end.
  bool const inThumb = ThumbRegion ? ::PtInRegion(*ThumbRegion, point.x, point.y) != FALSE
                                   : ThumbRect.Contains(point);
  if (inThumb) {
    return ThumbDragged;
  }
  SliderAxis const axis = Axis();
  int const half = axis.Extent(ThumbRect.Size()) / 2;
  int const along = axis.Along(point);
  // The areas beyond the reach of the thumb's middle step by one. With an extent of 120, margins
  // of 3 and a thumb of 20 these are the pixels below 13 and from 107 on.
  if (along < StartMargin + half) {
    return axis.MinAtStart ? StepToMin : StepToMax;
  }
  if (along >= axis.Extent(TSize(Attr.W, Attr.H)) - EndMargin - half) {
    return axis.MinAtStart ? StepToMax : StepToMin;
  }
  // From the cursor to the leading edge of a thumb centred on it, as PointToPos expects.
  axis.SetAlong(point, along - half);
  return ThumbSet;
}

// The message holds 16 bits for the position, so the span must fit into them. The parent handles
// it before this returns and may have moved the thumb by then.
void Slider::NotifyAlongAxis(int code, int position) {
  UINT const message = Axis().ScrollMessage();
  WPARAM const wParam = MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position));
  LPARAM const self = reinterpret_cast<LPARAM>(GetHandle());
  if (Parent && Parent->GetHandle()) {
    Parent->HandleMessage(message, wParam, self);
  } else if (HWND const parent = GetParentH()) {
    ::SendMessageA(parent, message, wParam, self);
  }
}

// The slot runs between the places the thumb's middle reaches at both ends: from 13 to 107 for an
// extent of 120, margins of 3 and a thumb of 20. Across, a slot of 17 in a breadth of 30 takes 7
// to 24.
TRect Slider::SlotRect() const {
  SliderAxis const axis = Axis();
  TSize const client(Attr.W, Attr.H);
  int const half = axis.Extent(ThumbRect.Size()) / 2;
  int const across = (axis.Breadth(client) - SlotWidth + 1) / 2;
  return axis.Rect(StartMargin + half, across, axis.Extent(client) - EndMargin - half,
                   across + SlotWidth);
}

// --- VerticalSlider ----------------------------------------------------------

VerticalSlider::VerticalSlider(TWindow* parent, int id, int x, int y, int w, int h,
                               int thumbBitmapId, TModule* module)
    : Slider(parent, id, x, y, w, h, thumbBitmapId, module) {
  // The base constructor leaves this false, so it is set before FitThumb lays out the thumb.
  Vertical = true;
  FitThumb();
}

int VerticalSlider::PointToPos(TPoint& point) {
  return AxisPointToPos(point);
}

TPoint VerticalSlider::PosToPoint(int position) {
  return AxisPosToPoint(position);
}

void VerticalSlider::NotifyParent(int code, int position) {
  NotifyAlongAxis(code, position);
}

int VerticalSlider::HitTest(TPoint& point) {
  return AxisHitTest(point);
}

// The background goes down first; edges, markers and ticks are drawn over it. SlideThumb calls
// this with a clip region set, so it draws everything and lets the clipping pick the part needed.
void VerticalSlider::PaintSlot(TDC& dc) {
  int const w = Attr.W;
  int const h = Attr.H;
  int const th = ThumbRect.Height();
  TRect const slot = SlotRect();
  PaintSlotAndFill(dc, slot);
  PaintControlEdges(dc);
  int const trackTop = StartMargin + th / 2;
  int const trackBottom = h - EndMargin - th / 2;
  TSize const marker = MarkerSize();
  if (PlusMinus != 0 && marker.cx > 0) {
    // The maximum's picture above the track, the minimum's below it.
    int const left = (w - marker.cx) / 2;
    PaintMarker(dc, 1, TPoint(left, trackTop - PlusMinusOffset - marker.cy));
    PaintMarker(dc, 0, TPoint(left, trackBottom + PlusMinusOffset));
  } else if (PlusMinus != 0) {
    int const cx = w / 2;
    // The upper triangle is two pixels high and points up, and the lower one mirrors it below the
    // track.
    int const apex = trackTop - PlusMinusOffset - 4;
    FillTriangle(dc, TPoint(cx, apex), TPoint(cx - 3, apex + 2), TPoint(cx + 3, apex + 2));
    int const base = trackBottom + PlusMinusOffset;
    FillTriangle(dc, TPoint(cx - 3, base), TPoint(cx + 3, base), TPoint(cx, base + 2));
  }
  // A step of 0 means no ruler, and would keep the loop below from ending.
  if (RulerStep > 0) {
    // A share of the free space beside the slot: with a width of 30, a slot of 17 and 50 percent
    // it is 3, and the gap to the slot is 1.
    int const length = TickPercent * ((w - SlotWidth) / 2) / 100;
    int const gap = length / 2;
    auto tick = [&](int y) {
      PaintTick(dc, slot.left - gap - length, y, slot.left - gap, y + 1, 0, 1);
      PaintTick(dc, slot.right + gap, y, slot.right + gap + length, y + 1, 0, 1);
    };
    for (int position = 0; position < RangeHigh; position += RulerStep) {
      // PosToPoint gives the thumb's top edge; half its height moves the tick to its middle.
      tick(PosToPoint(position).y + th / 2);
    }
    // The end gets its own tick, since the loop stops short of it and the steps may not meet it,
    // as with a step of 10 in a range of 95.
    tick(PosToPoint(RangeHigh).y + th / 2);
  }
}

// --- HorizontalSlider --------------------------------------------------------

HorizontalSlider::HorizontalSlider(TWindow* parent, int id, int x, int y, int w, int h,
                                   int thumbBitmapId, TModule* module)
    : Slider(parent, id, x, y, w, h, thumbBitmapId, module) {
  FitThumb();
}

int HorizontalSlider::PointToPos(TPoint& point) {
  return AxisPointToPos(point);
}

TPoint HorizontalSlider::PosToPoint(int position) {
  return AxisPosToPoint(position);
}

void HorizontalSlider::NotifyParent(int code, int position) {
  NotifyAlongAxis(code, position);
}

int HorizontalSlider::HitTest(TPoint& point) {
  return AxisHitTest(point);
}

// Works like the vertical version with the axes swapped, the minimum on the left.
void HorizontalSlider::PaintSlot(TDC& dc) {
  int const w = Attr.W;
  int const h = Attr.H;
  int const half = ThumbRect.Width() / 2;
  TRect const slot = SlotRect();
  PaintSlotAndFill(dc, slot);
  PaintControlEdges(dc);
  TSize const marker = MarkerSize();
  if (PlusMinus != 0 && marker.cx > 0) {
    // The minimum's picture left of the track, the maximum's right of it.
    int const top = (h - marker.cy) / 2;
    PaintMarker(dc, 0, TPoint(StartMargin + half - PlusMinusOffset - marker.cx, top));
    PaintMarker(dc, 1, TPoint(w - EndMargin - half + PlusMinusOffset, top));
  } else if (PlusMinus != 0) {
    // Centres the small triangles on the height; the left one points left and the right one points
    // right.
    int const y = (h - 6) / 2;
    int const tip = StartMargin + half - PlusMinusOffset - 2;
    FillTriangle(dc, TPoint(tip, y + 3), TPoint(tip + 2, y), TPoint(tip + 2, y + 5));
    int const start = w - EndMargin - half + PlusMinusOffset;
    FillTriangle(dc, TPoint(start, y), TPoint(start, y + 5), TPoint(start + 2, y + 3));
  }
  if (RulerStep > 0) {
    int const free = (h - SlotWidth) / 2;
    int const length = TickPercent * free / 100;
    auto tick = [&](int x) {
      // With a height of 30, a slot of 17 and 50 percent the free space is 6 and a tick is 3 long:
      // the upper ones cover 2 to 5, the lower ones 25 to 28.
      int const upper = free - length / 2 - length;
      PaintTick(dc, x, upper, x + 1, upper + length, 1, 0);
      int const lower = h - free + length / 2;
      PaintTick(dc, x, lower, x + 1, lower + length, 1, 0);
    };
    for (int position = RangeLow; position < RangeHigh; position += RulerStep) {
      tick(PosToPoint(position).x + half);
    }
    // The end tick is measured from the right edge and falls on the slot's last column: 112 for a
    // width of 120, a margin of 3 and a thumb 9 wide.
    tick(w - half - EndMargin - 1);
  }
}
