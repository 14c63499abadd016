/*
 * Runs a trackbar either as the system control, fed with TBM_ messages, or as a self-painted one;
 * GetClassName() settles which, and the handlers ask IsNative(). In the self-painted form
 * PosToTrack() and TrackToPos() convert between positions and pixels. Mouse and key actions do not
 * move the thumb themselves: they send scroll messages to the parent, and the thumb moves when
 * SetPosition() is called in answer. The two derived shapes supply placement and hit testing and
 * share the painting.
 */
#include "framework/controls/TSlider.h"

#include "framework/controls/ControlsThreadState.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TPalette.h"
#include "framework/graphics/TPen.h"
#include "framework/graphics/TUIBorder.h"
#include "framework/window/TCommCtrl.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr char kSliderClass[] = "UVELLE_Slider";
constexpr std::uint8_t kFocusHatch[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// The drag of a thumb, kept for the thread: one thumb is dragged at a time.
thread_local HDC tDragDC = nullptr;
// The window tDragDC belongs to. The two are set and cleared together, and a slider uses or
// releases the DC only when this is its own handle, except that a new drag releases whatever is
// left over.
thread_local HWND tDragWindow = nullptr;

// Left and up both step towards the minimum, right and down towards the maximum, whichever way the
// slider lies. For other keys it returns false and leaves code untouched, so the caller can pass
// the key on.
bool KeyToCode(unsigned key, int& code) {
  switch (key) {
  case VK_PRIOR:
    code = SB_PAGEUP;
    return true;
  case VK_NEXT:
    code = SB_PAGEDOWN;
    return true;
  case VK_END:
    code = SB_BOTTOM;
    return true;
  case VK_HOME:
    code = SB_TOP;
    return true;
  case VK_LEFT:
  case VK_UP:
    code = SB_LINEUP;
    return true;
  case VK_RIGHT:
  case VK_DOWN:
    code = SB_LINEDOWN;
    return true;
  default:
    return false;
  }
}

} // namespace

DEFINE_RESPONSE_TABLE1(TSlider, TScrollBar)
EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCode, U_POINTER), EV_MESSAGE(WM_PAINT, EvPaint, v),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk, v_U_POINT),
    EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U), EV_MESSAGE(WM_SETFOCUS, EvSetFocus, v_WPARAM),
    EV_MESSAGE(WM_KILLFOCUS, EvKillFocus, v_WPARAM), END_RESPONSE_TABLE;

TSlider::TSlider(TWindow* parent, int id, int x, int y, int w, int h, TResId thumbResId,
                 TModule* module)
    : TScrollBar(parent, id, x, y, w, h, true, module), ThumbResId(thumbResId) {
  InitSlider();
}

TSlider::TSlider(TWindow* parent, int resourceId, TResId thumbResId, TModule* module)
    : TScrollBar(parent, resourceId, module), ThumbResId(thumbResId) {
  InitSlider();
}

void TSlider::InitSlider() {
  TControlsThreadState* const data = GetControlsThreadState();
  // The mode is copied when the slider is made, so a later SetNativeUse() does not change it.
  // Without the common controls or the thread's state it is 0, which means self-painted.
  NativeUse =
      TCommCtrl::IsAvailable() && data ? static_cast<std::uint32_t>(data->NativeSliderMode) : 0;
  Min = 0;
  Max = 100;
  Range = 100;
  Pos = 0;
  ThumbRect = TRect(0, 0, 0, 0);
  ThumbRegion = nullptr;
  SlotSize = 4;
  // With the starting range of 100 this is a gap of 10, so a new slider snaps to 0, 10, 20 and so
  // on until SetRuler() changes it.
  TicGap = Range / 10;
  Tics = nullptr;
  TicCount = 0;
  SnapEnabled = true;
  SelStart = SelEnd = 0;
  Sliding = false;
  BkColor = ::GetSysColor(COLOR_BTNFACE);
  ThumbSize = TSize(0, 0);
}

TSlider::~TSlider() {
  delete[] Tics;
  delete ThumbRegion;
  if (tDragDC != nullptr && tDragWindow == GetHandle()) {
    ::ReleaseDC(tDragWindow, tDragDC);
    tDragDC = nullptr;
    tDragWindow = nullptr;
  }
}

void TSlider::SetNativeUse(TNativeUse use) {
  if (TControlsThreadState* const data = GetControlsThreadState()) {
    data->NativeSliderMode = use;
  }
}

// More than a getter: it records the choice in kNativeInUse, which IsNative() reads. Until it has
// run, the slider does not know its final form, so it must run before SetupWindow().
char const* TSlider::GetClassName() {
  if ((NativeUse & 0xFF) > 1 && TCommCtrl::IsAvailable()) {
    NativeUse |= kNativeInUse;
    // Automatic ticks are what TBM_SETTICFREQ works on. With a list of ticks they are left out,
    // and SetupWindow() sets each tick by message.
    if (Tics == nullptr) {
      Attr.Style |= TBS_AUTOTICKS;
    }
    return TRACKBAR_CLASSA;
  }
  NativeUse &= ~kNativeInUse;
  return kSliderClass;
}

// The bitmap is loaded only to be measured. It holds two images side by side, so a bitmap of 32 by
// 20 gives a thumb of 16 by 20. On failure the size stays 0 by 0, the thumb's rectangle is empty
// and PaintThumb() draws nothing.
void TSlider::LoadThumbSize() {
  TModule* const module = GetCommonRsc() ? GetCommonRsc() : ::GetCommonRsc();
  if (module == nullptr) {
    return;
  }
  HANDLE const bitmap = ::LoadImageA(*module, ThumbResId, IMAGE_BITMAP, 0, 0, 0);
  if (bitmap == nullptr) {
    return;
  }
  BITMAP info{};
  ::GetObjectA(bitmap, sizeof info, &info);
  ::DeleteObject(bitmap);
  ThumbSize = TSize(info.bmWidth / 2, info.bmHeight);
}

void TSlider::SetupWindow() {
  // Not the scroll bar's set-up: its range of 0 to 100 belongs to the system
  // scroll bar and would overwrite the slider's own.
  TControl::SetupWindow();
  if (IsNative()) {
    // The range goes first, because the trackbar holds ticks, selection and position to the range
    // it has at that moment.
    SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(Min, Max));
    if (Tics != nullptr) {
      SendMessage(TBM_CLEARTICS, FALSE, 0);
      for (int i = 0; i < TicCount; ++i) {
        SendMessage(TBM_SETTIC, 0, Tics[i]);
      }
    } else {
      SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(TicGap), 0);
    }
    SendMessage(TBM_SETSEL, FALSE, MAKELPARAM(SelStart, SelEnd));
    SendMessage(TBM_SETPOS, TRUE, Pos);
    return;
  }
  // The size must be known before the thumb is placed: both the track length and the thumb's
  // rectangle are computed from it.
  LoadThumbSize();
  PlaceThumb();
  SetBkgndColor(TColor::Transparent);
}

void TSlider::PlaceThumb() {
  TPoint const at = PosToPoint(Pos);
  ThumbRect = TRect(at.x, at.y, at.x + ThumbWidth(), at.y + ThumbHeight());
  SetupThumbRgn();
}

void TSlider::SetupThumbRgn() {
  // The slider owns the region and replaces it at each move of the thumb; the destructor deletes
  // the last one.
  delete ThumbRegion;
  ThumbRegion = new TRegion(ThumbRect);
}

int TSlider::TrackLength() const {
  // The 2 leaves one pixel free at each end. A client length of 218 and a thumb of 16 give a track
  // of 200, and the thumb's start runs from 1 to 201.
  return Axis.Extent(GetClientRect().Size()) - Axis.Extent(ThumbSize) - 2;
}

void TSlider::GetRange(int& min, int& max) const {
  min = Min;
  max = Max;
}

int TSlider::GetPosition() const {
  return Pos;
}

void TSlider::SetRangeValues(int min, int max) {
  Min = min;
  Max = max;
  // Wider than 32 bits can say: the field keeps the most it can, the
  // mapping works with the true span.
  Range = static_cast<std::int32_t>(std::min<std::int64_t>(Span(), INT32_MAX));
}

void TSlider::SetRange(int min, int max) {
  SetRangeValues(min, max);
  if (IsNative() && GetHandle()) {
    SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(min, max));
  }
}

// Never 0, because PosToTrack() divides by it. The subtraction is done in 64 bits, since the
// distance between two 32-bit ends may not fit in 32.
std::int64_t TSlider::Span() const {
  return Max == Min ? 1 : std::llabs(std::int64_t{Max} - Min);
}

int TSlider::PosToTrack(int position) const {
  int const track = TrackLength();
  // A window without room for the track keeps the thumb at its start.
  if (track <= 0) {
    return 1;
  }
  // With a range of 0 to 100 and a track of 200, position 50 gives 200 * 50 / 100 + 1 = 101. The 1
  // is the free pixel at the start.
  return static_cast<int>(std::int64_t{track} * (std::int64_t{position} - Min) / Span() + 1);
}

int TSlider::TrackToPos(int coordinate) const {
  int const track = TrackLength();
  if (track <= 0) {
    return Min;
  }
  // The inverse of PosToTrack(): coordinate 101 on a track of 200 gives 100 * 100 / 200 = 50. The
  // clamp below catches coordinates from a mouse dragged past the ends.
  std::int64_t const position = (std::int64_t{coordinate} - 1) * Span() / track + Min;
  return static_cast<int>(
      std::clamp<std::int64_t>(position, std::min(Min, Max), std::max(Min, Max)));
}

void TSlider::SendScroll(unsigned message, int code, int position) {
  if (TWindow* const parent = GetParentO()) {
    ::SendMessageA(parent->GetHandle(), message, MAKEWPARAM(code, position),
                   reinterpret_cast<LPARAM>(GetHandle()));
  }
}

int TSlider::ClampToRange(int position) const {
  return std::clamp(position, std::min(Min, Max), std::max(Min, Max));
}

// Adding half a gap before dividing rounds to the nearest tick: in a range of 0 to 100 with a gap
// of 10, 47 gives (5 + 47) / 10 = 5, so 50. With a gap of 40, 100 gives tick 3 at 120, which the
// clamp brings back to 100.
int TSlider::SnapPos(int position) const {
  position = ClampToRange(position);
  // A gap of 0 has no ticks to snap to.
  if (SnapEnabled && TicGap > 0) {
    // The nearest tick may lie past Max when the gap does not divide the
    // range; the position stays inside it.
    std::int64_t const ticks = (std::int64_t{TicGap} / 2 - Min + position) / TicGap;
    position = static_cast<int>(
        std::clamp<std::int64_t>(ticks * TicGap + Min, std::min(Min, Max), std::max(Min, Max)));
  }
  return position;
}

void TSlider::SetPosition(int position) {
  SetPosition(position, true);
}

void TSlider::SetPosition(int position, bool redraw) {
  position = SnapPos(position);
  if (GetHandle()) {
    if (IsNative()) {
      // While this slider's thumb is dragged, the DC held for the drag is used again; otherwise
      // one is fetched for this call.
      SendMessage(TBM_SETPOS, redraw ? TRUE : FALSE, position);
    } else if (tDragDC != nullptr && tDragWindow == GetHandle()) {
      TDC dc(tDragDC);
      SlideThumb(dc, position);
    } else {
      TClientDC dc(GetHandle());
      SlideThumb(dc, position);
    }
  }
  // SlideThumb() has already stored it for a self-painted slider. The native form, and a slider
  // without a window yet, rely on this line; SetupWindow() then applies the stored value.
  Pos = position;
}

void TSlider::SetRuler(int ticGap, bool snap) {
  TicGap = ticGap;
  SnapEnabled = snap;
  delete[] Tics;
  Tics = nullptr;
  TicCount = 0;
  if (GetHandle()) {
    if (IsNative()) {
      SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(ticGap), 0);
    } else {
      Invalidate(true);
    }
  }
}

// Copies the list, so the caller keeps its own array. Ticks outside the current range are dropped
// from the copy: in a range of 0 to 100, the list 0, 50, 150 leaves TicCount at 2.
void TSlider::SetRuler(int const* tics, int count, bool snap) {
  SnapEnabled = snap;
  delete[] Tics;
  Tics = nullptr;
  TicCount = 0;
  if (tics != nullptr && count > 0) {
    Tics = new std::int32_t[static_cast<std::size_t>(count)];
    for (int i = 0; i < count; ++i) {
      if (ClampToRange(tics[i]) == tics[i]) {
        Tics[TicCount++] = tics[i];
      }
    }
  }
  if (GetHandle()) {
    if (IsNative()) {
      SendMessage(TBM_CLEARTICS, FALSE, 0);
      for (int i = 0; i < count; ++i) {
        SendMessage(TBM_SETTIC, 0, tics[i]);
      }
    } else {
      Invalidate(true);
    }
  }
}

void TSlider::SetSel(int start, int end, bool redraw) {
  SelStart = start;
  SelEnd = end;
  if (!GetHandle()) {
    return;
  }
  if (IsNative()) {
    SendMessage(TBM_SETSEL, redraw ? TRUE : FALSE, MAKELPARAM(start, end));
  } else {
    Invalidate(true);
  }
}

// The native trackbar holds the current selection, so the fields are refreshed from it first.
// Without a window the stored values are the answer.
void TSlider::GetSel(int& start, int& end) {
  if (IsNative() && GetHandle()) {
    SelStart = static_cast<std::int32_t>(SendMessage(TBM_GETSELSTART));
    SelEnd = static_cast<std::int32_t>(SendMessage(TBM_GETSELEND));
  }
  start = SelStart;
  end = SelEnd;
}

// ---- painting

void TSlider::FillBackground(TDC& dc, TRect const& rect) {
  HBRUSH const brush = ::CreateSolidBrush(BkColor);
  ::FillRect(dc, &rect, brush);
  ::DeleteObject(brush);
}

void TSlider::PaintThumb(TDC& dc) {
  TModule* const module = GetCommonRsc() ? GetCommonRsc() : ::GetCommonRsc();
  if (module == nullptr || ThumbRect.IsEmpty()) {
    return;
  }
  TDib dib(*module, ThumbResId);
  if (!dib.IsOK()) {
    return;
  }
  // The thumb's face takes the background colour last obtained from the parent, so it blends with
  // its surroundings.
  TColor const face(BkColor);
  dib.MapUIColors(
      TDib::MapFace | TDib::MapText | TDib::MapShadow | TDib::MapHighlight | TDib::MapFrame, &face);
  // The second image shows a thumb that is held or disabled. With a width of 16 it is read from
  // columns 16 to 32 of the bitmap.
  int const image = Sliding || !IsWindowEnabled() ? 1 : 0;
  dc.StretchDIBits(ThumbRect,
                   TRect(image * ThumbWidth(), 0, (image + 1) * ThumbWidth(), ThumbHeight()), dib);
}

void TSlider::PaintFocus(TDC& dc, bool on) {
  TRect const client = GetClientRect();
  if (on) {
    THatch8x8Brush brush(kFocusHatch, TColor::White, TColor(::GetSysColor(COLOR_BTNFACE)));
    ::FrameRect(dc, &client, brush);
  } else {
    // A system brush belongs to the system and is not deleted here, unlike the brush made in
    // FillBackground().
    HBRUSH const brush = ::GetSysColorBrush(COLOR_BTNFACE);
    ::FrameRect(dc, &client, brush);
  }
}

// The order matters. PaintSlot() takes the slot's place from ThumbRect, so the thumb is placed
// first; its background fills wipe the old thumb and the ticks, so the ruler follows, and the
// thumb goes on top.
void TSlider::SlideThumb(TDC& dc, int position) {
  Pos = position;
  PlaceThumb();
  PaintSlot(dc);
  PaintRuler(dc);
  PaintThumb(dc);
  if (::GetFocus() == GetHandle()) {
    PaintFocus(dc, true);
  }
}

void TSlider::EvPaint() {
  if (IsNative()) {
    DefaultProcessing();
    return;
  }
  TPaintDC dc(GetHandle());
  // Gives the parent the chance to set colours in the DC. Only the background colour is read back,
  // and it is kept in BkColor for the painting done outside this handler.
  if (TWindow* const parent = GetParentO()) {
    ::SendMessageA(parent->GetHandle(), WM_CTLCOLORSCROLLBAR, reinterpret_cast<WPARAM>(dc.GetHDC()),
                   reinterpret_cast<LPARAM>(GetHandle()));
  }
  BkColor = ::GetBkColor(dc);
  PaintSlot(dc);
  PaintRuler(dc);
  PaintThumb(dc);
  if (::GetFocus() == GetHandle()) {
    THatch8x8Brush brush(kFocusHatch, TColor::White, TColor::Black);
    TRect const client = GetClientRect();
    ::FrameRect(dc, &client, brush);
  }
}

void TSlider::PaintTicks(TDC& dc) {
  HBRUSH const brush = ::GetSysColorBrush(COLOR_BTNTEXT);
  // A tick stands at the thumb's centre for its position, not at the thumb's start, hence the half
  // width or height added. Its distance across comes from ThumbRect, so the thumb must have been
  // placed.
  auto tick = [&](int position, int length) {
    TPoint const at = PosToPoint(position);
    if (!Axis.Vertical) {
      int const x = at.x + ThumbWidth() / 2;
      TRect const line(x, ThumbRect.bottom + 1, x + 1, ThumbRect.bottom + 1 + length);
      ::FillRect(dc, &line, brush);
    } else {
      int const y = at.y + ThumbHeight() / 2;
      TRect const left(ThumbRect.left - 1 - length, y, ThumbRect.left - 1, y + 1);
      TRect const right(ThumbRect.right + 1, y, ThumbRect.right + 1 + length, y + 1);
      ::FillRect(dc, &left, brush);
      ::FillRect(dc, &right, brush);
    }
  };
  if (Tics != nullptr) {
    for (int i = 0; i < TicCount; ++i) {
      tick(Tics[i], 3);
    }
  } else if (TicGap <= 0) {
    tick(Min, 3);
  } else {
    // More ticks than the track has pixels would only paint over each
    // other (and a wide range with a small gap would take ages): every
    // so-many-th tick stands for those in its pixel.
    std::int64_t const track = std::max(1, TrackLength());
    std::int64_t const count = (std::int64_t{Max} - Min) / TicGap;
    // The division rounds up. A range of 0 to 100 with a gap of 10 on a track of 200 keeps a step
    // of 10; a range of 0 to 100000 with a gap of 1 gets a step of 500, so 200 ticks instead of
    // 100000.
    std::int64_t const step =
        std::int64_t{TicGap} * std::max<std::int64_t>(1, (count + track - 1) / track);
    // The counter is 64 bits wide, so a step past the largest int ends the loop instead of
    // wrapping. Max is left to the longer tick after the loop, which appears even when the gap
    // does not divide the range.
    for (std::int64_t p = Min; p < Max; p += step) {
      tick(static_cast<int>(p), 3);
    }
  }
  tick(Max, 5);
}

// ---- the mouse and the keys

unsigned TSlider::EvGetDlgCode(MSG const*) {
  if (IsNative()) {
    return static_cast<unsigned>(DefaultProcessing());
  }
  // Asks a dialog to leave the arrow keys to the slider; otherwise they would move the focus
  // between controls.
  return DLGC_WANTARROWS;
}

void TSlider::EvLButtonDown(unsigned, TPoint& point) {
  if (IsNative()) {
    DefaultProcessing();
    return;
  }
  SetFocus();
  int const hit = HitTest(point);
  // Hit results 0 to 3 equal the scroll codes SB_LINEUP to SB_PAGEDOWN and are sent on as they
  // are. 4 is the ruler, 5 the thumb, and -1 falls through with no message.
  if (hit >= 0 && hit <= 3) {
    NotifyParent(hit, 0);
  } else if (hit == 4) {
    NotifyParent(SB_THUMBPOSITION, SnapPos(PointToPos(point)));
  } else if (hit == 5) {
    // Set before PaintThumb() below, which picks the held image by it.
    Sliding = true;
    SetCapture();
    if (tDragDC != nullptr) {
      ::ReleaseDC(tDragWindow, tDragDC);
    }
    tDragDC = ::GetDC(GetHandle());
    tDragWindow = GetHandle();
    TDC dc(tDragDC);
    PaintThumb(dc);
    if (TControlsThreadState* const data = GetControlsThreadState()) {
      // Where inside the thumb it was grabbed. EvMouseMove() subtracts this, so the thumb does not
      // jump to put its corner under the mouse.
      data->SliderGrabOffset = TPoint(point.x - ThumbRect.left, point.y - ThumbRect.top);
    }
    NotifyParent(kBeginTrack, Pos);
    NotifyParent(SB_THUMBTRACK, Pos);
  }
}

void TSlider::EvMouseMove(unsigned modKeys, TPoint& point) {
  if (IsNative()) {
    DefaultProcessing();
    return;
  }
  if (!Sliding) {
    return;
  }
  // The button is already up although no release arrived here, so the drag is ended as if it had.
  if ((modKeys & MK_LBUTTON) == 0) {
    EvLButtonUp(modKeys, point);
    return;
  }
  TControlsThreadState const* const data = GetControlsThreadState();
  TPoint const grab = data ? data->SliderGrabOffset : TPoint(0, 0);
  TPoint const start(point.x - grab.x, point.y - grab.y);
  // Only a proposal to the parent; Pos stays as it is until SetPosition() is called. With a grab
  // offset of 5, a range of 0 to 100 and a track of 200, a mouse at 76 means a start of 71, so 35
  // before snapping.
  NotifyParent(SB_THUMBTRACK, SnapPos(PointToPos(start)));
}

void TSlider::EndDrag() {
  if (tDragDC != nullptr && tDragWindow == GetHandle()) {
    ::ReleaseDC(tDragWindow, tDragDC);
    tDragDC = nullptr;
    tDragWindow = nullptr;
  }
}

void TSlider::EvLButtonUp(unsigned, TPoint&) {
  if (IsNative()) {
    DefaultProcessing();
    return;
  }
  if (Sliding) {
    // Cleared first, so that the thumb is drawn released, also when the parent calls SetPosition()
    // during the notification. The drag's DC is still held then and is given back last.
    Sliding = false;
    NotifyParent(SB_THUMBPOSITION, Pos);
    TClientDC dc(GetHandle());
    PaintThumb(dc);
    ReleaseCapture();
    EndDrag();
  }
  NotifyParent(SB_ENDSCROLL, Pos);
}

void TSlider::EvLButtonDblClk(unsigned modKeys, TPoint& point) {
  EvLButtonDown(modKeys, point);
}

void TSlider::EvKeyDown(unsigned key, unsigned repeatCount, unsigned) {
  if (IsNative()) {
    DefaultProcessing();
    return;
  }
  int code = 0;
  if (!KeyToCode(key, code)) {
    DefaultProcessing();
    return;
  }
  // One message for each repeat, and at least one. Pos is read anew each time, so a parent that
  // moves the slider in answer sees it advance.
  for (unsigned i = 0; i < std::max(1u, repeatCount); ++i) {
    NotifyParent(code, Pos);
  }
  NotifyParent(SB_ENDSCROLL, Pos);
}

void TSlider::EvSetFocus(HWND) {
  if (IsNative()) {
    DefaultProcessing();
    return;
  }
  TClientDC dc(GetHandle());
  PaintFocus(dc, true);
}

void TSlider::EvKillFocus(HWND) {
  if (IsNative()) {
    DefaultProcessing();
    return;
  }
  // Painting the frame in the button face colour removes the focus pattern without waiting for a
  // repaint.
  TClientDC dc(GetHandle());
  PaintFocus(dc, false);
}

void TSlider::PaintAxisSlot(TDC& dc) {
  TRect const client = GetClientRect();
  SliderAxis const axis = Axis;
  int const half = axis.Extent(ThumbSize) / 2;
  int const centre = axis.AcrossStart(ThumbRect) + axis.Breadth(ThumbSize) / 2;
  // The slot is centred on the thumb across the track. Along it, a client length of 218 and a
  // thumb of 16 give 9 to 209, the thumb's centres at both ends.
  int const slotStart = centre - SlotSize / 2;
  TRect const slot =
      axis.Rect(half + 1, slotStart, axis.End(client) - half - 1, slotStart + SlotSize);
  int const end = axis.End(client);
  FillBackground(dc, axis.Rect(0, 0, end, axis.AcrossStart(slot)));
  FillBackground(dc, axis.Rect(0, axis.AcrossEnd(slot), end, axis.AcrossEnd(client)));
  FillBackground(dc, axis.Rect(0, axis.AcrossStart(slot), axis.Start(slot), axis.AcrossEnd(slot)));
  FillBackground(dc, axis.Rect(axis.End(slot), axis.AcrossStart(slot), end, axis.AcrossEnd(slot)));
  // A window too short for a slot gets background only.
  if (axis.Start(slot) < axis.End(slot)) {
    TUIBorder(slot, TUIBorder::Sunken).Paint(dc);
  }
}

// ---- the two shapes

THSlider::THSlider(TWindow* parent, int id, int x, int y, int w, int h, TResId thumbResId,
                   TModule* module)
    : TSlider(parent, id, x, y, w, h == 0 ? 32 : h, thumbResId, module) {}

THSlider::THSlider(TWindow* parent, int resourceId, TResId thumbResId, TModule* module)
    : TSlider(parent, resourceId, thumbResId, module) {}

// Top-aligned: the ruler runs below the thumb.
TPoint THSlider::PosToPoint(int position) {
  return Axis.Point(PosToTrack(position), 1);
}

int THSlider::PointToPos(TPoint const& point) {
  return TrackToPos(Axis.Along(point));
}

void THSlider::NotifyParent(int code, int position) {
  SendScroll(Axis.ScrollMessage(), code, position);
}

// The thumb is tested first, then the ruler, so a click below the thumb's bottom counts as the
// ruler even when it lies to the left or right. Only the strip beside the thumb pages; a point
// above the thumb gives -1.
int THSlider::HitTest(TPoint& point) {
  if (::PtInRect(&ThumbRect, point)) {
    return 5;
  }
  if (point.y >= ThumbRect.bottom) {
    return 4;
  }
  if (point.x < ThumbRect.left) {
    return 2;
  }
  if (point.x >= ThumbRect.right) {
    return 3;
  }
  return -1;
}

void THSlider::PaintSlot(TDC& dc) {
  PaintAxisSlot(dc);
}

void THSlider::PaintRuler(TDC& dc) {
  PaintTicks(dc);
}

TVSlider::TVSlider(TWindow* parent, int id, int x, int y, int w, int h, TResId thumbResId,
                   TModule* module)
    : TSlider(parent, id, x, y, w == 0 ? 32 : w, h, thumbResId, module) {
  // The base constructor has run with the horizontal axis. Style and axis are set here, before the
  // window exists, because creation reads the style and SetupWindow() places the thumb by the
  // axis.
  Attr.Style |= TBS_VERT;
  Axis = kTopToBottom;
}

TVSlider::TVSlider(TWindow* parent, int resourceId, TResId thumbResId, TModule* module)
    : TSlider(parent, resourceId, thumbResId, module) {
  Attr.Style |= TBS_VERT;
  Axis = kTopToBottom;
}

// Centred: the ruler runs on both sides of the thumb.
TPoint TVSlider::PosToPoint(int position) {
  // A width of 32 and a thumb of 20 give (32 - 20 - 2) / 2 + 1 = 6, which leaves 6 pixels on each
  // side for the ticks.
  return Axis.Point(PosToTrack(position), (GetClientRect().Width() - ThumbWidth() - 2) / 2 + 1);
}

int TVSlider::PointToPos(TPoint const& point) {
  return TrackToPos(Axis.Along(point));
}

void TVSlider::NotifyParent(int code, int position) {
  SendScroll(Axis.ScrollMessage(), code, position);
}

// Both sides of the thumb's column are ruler at any height, so they are tested before the areas
// above and below, which page.
int TVSlider::HitTest(TPoint& point) {
  if (::PtInRect(&ThumbRect, point)) {
    return 5;
  }
  if (point.x < ThumbRect.left || point.x >= ThumbRect.right) {
    return 4;
  }
  if (point.y < ThumbRect.top) {
    return 2;
  }
  if (point.y >= ThumbRect.bottom) {
    return 3;
  }
  return -1;
}

void TVSlider::PaintSlot(TDC& dc) {
  PaintAxisSlot(dc);
}

void TVSlider::PaintRuler(TDC& dc) {
  PaintTicks(dc);
}
