/*
 * Keeps a push button's state in one word of flag bits and paints the button from it. Input
 * handlers turn mouse and keyboard into BM_SETSTATE messages to the button itself, so a press from
 * the mouse, a key or a sender outside ends in BMSetState. Handlers that change the look set or
 * clear a flag and invalidate the window; the drawing happens later, when Paint calls PaintButton.
 * That draws into a memory bitmap in a fixed order, default outline, frame, then face, each step
 * shrinking the rectangle the next one gets. A click reaches the parent as WM_COMMAND, after the
 * button has popped up again. The bitmap class at the top recolours its own pixels when the
 * system's face colour differs from the one it holds.
 */
#include "framework/controls/TGlyphButton.h"

#include "framework/base/CallbackGuard.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TPen.h"
#include "framework/graphics/TUIBorder.h"
#include "framework/graphics/TUIFace.h"

#include <cstring>

namespace {

constexpr UINT_PTR kBlinkTimer = 1;

// Tests for the all-zero rectangle that marks an absent text or glyph, not for zero area: a
// rectangle of no width at (5, 5) does not count as empty.
bool IsEmpty(TRect const& r) {
  return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

// The procedure of the copy of the system's button class: the object that
// subclasses the window paints and handles it, so the class only answers the
// dialog code, for the moments before the object is bound.
LRESULT CALLBACK GlyphClassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETDLGCODE) {
    // The values are DLGC_BUTTON (0x2000) joined with DLGC_DEFPUSHBUTTON (0x10) or
    // DLGC_UNDEFPUSHBUTTON (0x20), the same answers EvGetDlgCode gives from FlagDefault.
    return (::GetWindowLongA(window, GWL_STYLE) & 0xFF) == BS_DEFPUSHBUTTON ? 0x2010 : 0x2020;
  }
  return ::DefWindowProcA(window, msg, wParam, lParam);
}

} // namespace

// --- Button bitmap ------------------------------------------------------------

TBtnBitmap::TBtnBitmap(HINSTANCE instance, TResId resource, TColor const& faceColor,
                       bool useLightFace)
    : TBitmap(instance, resource), FaceColor(faceColor), UseLightFace(useLightFace) {
  UpdateFaceColor();
}

TBtnBitmap::TBtnBitmap(HBITMAP bitmap, TColor const& faceColor, EAutoDelete autoDelete)
    : TBitmap(bitmap, autoDelete), FaceColor(faceColor), UseLightFace(false) {
  UpdateFaceColor();
}

// Replaces the old face colour with the system's current one and remembers the new one, so the
// next call knows which colour to look for. Without a bitmap, or when the colours already agree,
// nothing happens and a repeated call costs little.
void TBtnBitmap::UpdateFaceColor() {
  TColor const target(::GetSysColor(UseLightFace ? COLOR_3DLIGHT : COLOR_BTNFACE));
  if (GetHandle() == nullptr || FaceColor.GetValue() == target.GetValue()) {
    return;
  }
  // The mapping reads from a copy because it writes into this bitmap, and GDI lets a bitmap be
  // selected into only one device context at a time.
  TBitmap copy(*this);
  TMemoryDC copyDC;
  copyDC.Select(copy);
  TMemoryDC ownDC;
  ownDC.Select(*this);
  MapColor(ownDC, copyDC, target, FaceColor, Width(), Height(), true);
  // Deselects this bitmap before it is used again; while it stays selected here, no other device
  // context could select it.
  ownDC.RestoreBitmap();
  copyDC.RestoreBitmap();
  FaceColor = target;
}

void TBtnBitmap::MapColor(TDC& dc, TDC& srcDc, TColor const& newColor, TColor const& oldColor,
                          int width, int height, bool realSysColor) {
  TUIFace::MapColor(dc, srcDc, newColor, oldColor, width, height, realSysColor);
}

// --- Glyph button -------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TGlyphButton, TButton)
EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM), EV_MESSAGE(WM_PAINT, EvPaint, v),
    EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd, B_WPARAM),
    EV_MESSAGE(WM_SETFOCUS, EvSetFocus, v_WPARAM), EV_MESSAGE(WM_KILLFOCUS, EvKillFocus, v_WPARAM),
    EV_MESSAGE(WM_GETFONT, EvGetFont, U), EV_MESSAGE(WM_SETFONT, EvSetFont, v_WPARAM_LPARAM),
    EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCode, U_POINTER),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT), EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U),
    EV_MESSAGE(WM_KEYUP, EvKeyUp, v_U_U_U), EV_MESSAGE(WM_ENABLE, EvEnable, v_B),
    EV_MESSAGE(WM_CANCELMODE, EvCancelMode, v),
    EV_MESSAGE(BM_SETSTATE, BMSetState, U_WPARAM_LPARAM),
    EV_MESSAGE(BM_GETSTATE, BMGetState, U_WPARAM_LPARAM),
    EV_MESSAGE(BM_SETSTYLE, BMSetStyle, U_WPARAM_LPARAM), END_RESPONSE_TABLE;

TGlyphButton::TGlyphButton(TWindow* parent, int id, char const* text, int x, int y, int w, int h,
                           bool isDefault, TModule* module)
    : TButton(parent, id, text, x, y, w, h, isDefault, module) {
  InitVars();
}

TGlyphButton::TGlyphButton(TWindow* parent, int resourceId, TModule* module)
    : TButton(parent, resourceId, module) {
  InitVars();
}

TGlyphButton::~TGlyphButton() {
  for (TBitmap*& glyph : Glyphs) {
    delete glyph;
    glyph = nullptr;
  }
  delete Font;
}

// Shared by both constructors. The glyph slots must be null before the first SetGlyph, which
// deletes whatever the slot holds.
void TGlyphButton::InitVars() {
  for (TBitmap*& glyph : Glyphs) {
    glyph = nullptr;
  }
  BlinkTimerId = 0;
  Font = new TDefaultGUIFont;
  LayoutStyle = LayoutGlyphLeft;
  GlyphOrigin[0] = GlyphOrigin[1] = -1;
  TextOrigin[0] = TextOrigin[1] = -1;
  Flags = FlagShowText;
}

// Maps a glyph type to its index in Glyphs, or -1 for a type that is not stored. The enum values
// are not the indices: GlyphPressed is 4 but lives in slot 1. PaintFace uses the indices as plain
// numbers, so a change here must be made there too.
int TGlyphButton::SlotOf(TGlyphType type) {
  switch (type) {
  case GlyphNormal:
    return 0;
  case GlyphPressed:
    return 1;
  case GlyphKept:
    return 2;
  case GlyphDisabled:
    return 3;
  case GlyphChecked:
    return 4;
  case GlyphBlink:
    return 5;
  default:
    return -1;
  }
}

// Takes ownership of the bitmap and frees the one it replaces; null empties the slot. It does not
// repaint, so a change on a visible button shows with the next paint.
void TGlyphButton::SetGlyph(TBitmap* bitmap, TGlyphType type) {
  int const slot = SlotOf(type);
  if (slot < 0) {
    // Nothing keeps it, so nothing would ever free it.
    delete bitmap;
  } else {
    delete Glyphs[slot];
    Glyphs[slot] = bitmap;
  }
  // Slot 0 alone decides the flag. Without a normal glyph PaintFace draws no picture, even when
  // other slots are filled.
  if (Glyphs[0]) {
    Flags |= FlagHasGlyph;
  } else {
    Flags &= ~FlagHasGlyph;
  }
}

void TGlyphButton::SetGlyph(HBITMAP bitmap, TGlyphType type, EAutoDelete autoDelete) {
  SetGlyph(bitmap ? new TBitmap(bitmap, autoDelete) : nullptr, type);
}

void TGlyphButton::SetGlyph(TResId resource, TModule* module, TGlyphType type) {
  TModule* const from = module ? module : GetCommonRsc();
  SetGlyph(new TBitmap(from ? from->GetHandle() : nullptr, resource), type);
}

TBitmap* TGlyphButton::GetGlyph(TGlyphType type) const {
  int const slot = SlotOf(type);
  return slot < 0 ? nullptr : Glyphs[slot];
}

void TGlyphButton::SetCheck(bool check) {
  bool const current = (Flags & FlagChecked) != 0;
  if (check == current) {
    return;
  }
  // The early return has established that the states differ, so flipping the bit sets the wanted
  // one.
  Flags ^= FlagChecked;
  PaintNow();
}

void TGlyphButton::SetCheckable(bool checkable) {
  if (checkable) {
    Flags |= FlagCheckable;
  } else {
    Flags &= ~FlagCheckable;
  }
}

void TGlyphButton::SetLayoutStyle(TLayoutStyle style) {
  if (style != LayoutStyle) {
    LayoutStyle = style;
    if (GetHandle()) {
      PaintNow();
    }
  }
}

void TGlyphButton::SetTextOrigin(int x, int y) {
  if (x != TextOrigin[0] || y != TextOrigin[1]) {
    TextOrigin[0] = x;
    TextOrigin[1] = y;
    if (GetHandle()) {
      PaintNow();
    }
  }
}

void TGlyphButton::SetGlyphOrigin(int x, int y) {
  if (x != GlyphOrigin[0] || y != GlyphOrigin[1]) {
    GlyphOrigin[0] = x;
    GlyphOrigin[1] = y;
    if (GetHandle()) {
      PaintNow();
    }
  }
}

// Starts or stops the timer that flips FlagBlinkPhase. A call that asks for the state already in
// force is ignored, so a new period takes effect only after blinking has been turned off and on
// again. Starting sets the phase at once, so the blink glyph shows without waiting for the first
// tick.
void TGlyphButton::SetBlinking(bool on, int period) {
  if (on && BlinkTimerId == 0) {
    BlinkTimerId = static_cast<unsigned>(SetTimer(kBlinkTimer, static_cast<unsigned>(period)));
    Flags |= FlagBlinkPhase;
    PaintNow();
  } else if (!on && BlinkTimerId != 0) {
    KillTimer(BlinkTimerId);
    BlinkTimerId = 0;
    Flags &= ~FlagBlinkPhase;
    PaintNow();
  }
}

// Registers a class under this control's own name with the system button's settings, such as style
// and cursor, but with GlyphClassProc as its procedure. The module instance is saved across the
// copy because the system's class data would overwrite it.
void TGlyphButton::GetWindowClass(WNDCLASSA& windowClass) {
  TButton::GetWindowClass(windowClass);
  WNDCLASSA button{};
  if (::GetClassInfoA(nullptr, "BUTTON", &button)) {
    HINSTANCE const instance = windowClass.hInstance;
    windowClass = button;
    windowClass.hInstance = instance;
    windowClass.lpfnWndProc = &GlyphClassProc;
  } else {
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    // A class background may be a system colour index plus one in place of a real brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  }
  windowClass.lpszClassName = GetClassName();
}

void TGlyphButton::SetupWindow() {
  TButton::SetupWindow();
  // Carries the window's creation style over into the flags, since painting and the dialog code
  // look at the flags and not at the style.
  ULONG const style = GetStyle();
  if ((style & 0xF) == BS_DEFPUSHBUTTON) {
    Flags |= FlagDefault;
  }
  if (style & WS_DISABLED) {
    Flags |= FlagDisabled;
  }
}

void TGlyphButton::CleanupWindow() {
  if (BlinkTimerId) {
    KillTimer(BlinkTimerId);
    BlinkTimerId = 0;
  }
  TButton::CleanupWindow();
}

// Sends WM_COMMAND with the id in the low word and zero, BN_CLICKED, in the high word. Both
// callers do this as their last step, so they touch no member once the parent's handler has run.
void TGlyphButton::NotifyClick() {
  HWND const parent = ::GetParent(GetHandle());
  if (parent) {
    UvelleSendMessage(parent, WM_COMMAND, LOWORD(GetDlgCtrlID()),
                      reinterpret_cast<LPARAM>(GetHandle()));
  }
}

void TGlyphButton::EvTimer(WPARAM id) {
  if (id != kBlinkTimer) {
    DefaultProcessing();
    return;
  }
  Flags ^= FlagBlinkPhase;
  PaintNow();
}

void TGlyphButton::EvPaint() {
  TWindow::EvPaint();
}

// Claims the erase as done. PaintButton covers the whole client area in one copy, so erasing first
// would only add flicker.
bool TGlyphButton::EvEraseBkgnd(HDC) {
  return true;
}

void TGlyphButton::EvSetFocus(HWND) {
  Flags |= FlagFocused;
  PaintNow();
}

void TGlyphButton::EvKillFocus(HWND) {
  Flags &= ~FlagFocused;
  // Losing the focus also ends a press, including one begun with the space bar, so the later key
  // release does not click. ClearCapture repaints by itself, hence the other branch.
  if (Flags & FlagPressed) {
    ClearCapture();
  } else {
    PaintNow();
  }
}

LRESULT TGlyphButton::EvGetFont() {
  return Font ? reinterpret_cast<LRESULT>(static_cast<HFONT>(*Font)) : 0;
}

void TGlyphButton::EvSetFont(WPARAM font, LPARAM redraw) {
  delete Font;
  // The sender of WM_SETFONT keeps ownership of its font, so the handle is only borrowed and
  // deleting the wrapper later leaves the font alive.
  Font = new TFont(reinterpret_cast<HFONT>(font), BorrowHandle);
  if (redraw) {
    PaintNow();
  }
}

LRESULT TGlyphButton::EvGetDlgCode(MSG*) {
  return DLGC_BUTTON | ((Flags & FlagDefault) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

// Also handles the double-click message, so the second press of two quick clicks pushes the button
// like the first. The capture keeps mouse messages coming here when the pointer leaves the button.
void TGlyphButton::EvLButtonDown(unsigned, TPoint&) {
  TWindow::SetCapture();
  SendMessage(BM_SETSTATE, 1);
  if (::GetFocus() != GetHandle()) {
    SetFocus();
  }
}

void TGlyphButton::EvLButtonUp(unsigned, TPoint& point) {
  // A release counts only if the press began here and the capture is still held; a press that was
  // cancelled in between has given it up and does not click.
  if (::GetCapture() != GetHandle()) {
    return;
  }
  TWindow::ReleaseCapture();
  SendMessage(BM_SETSTATE, 0);
  TRect const client = GetClientRect();
  // With the capture held the point may lie outside the client area, even at negative coordinates.
  // Releasing there lets the user back out of the click.
  if (point.x >= client.left && point.x < client.right && point.y >= client.top &&
      point.y < client.bottom) {
    NotifyClick();
  }
}

// While the left button is held, the look follows the pointer: the button pops up when dragged off
// and goes down again when dragged back.
void TGlyphButton::EvMouseMove(unsigned modKeys, TPoint& point) {
  if ((modKeys & MK_LBUTTON) == 0 || ::GetCapture() != GetHandle()) {
    return;
  }
  TRect const client = GetClientRect();
  bool const inside = point.x >= client.left && point.x < client.right && point.y >= client.top &&
                      point.y < client.bottom;
  SendMessage(BM_SETSTATE, inside);
}

void TGlyphButton::EvKeyDown(unsigned key, unsigned, unsigned) {
  if (key == VK_SPACE) {
    // Key repeat sends this again and again, but BMSetState repaints only when the flag really
    // changes.
    SendMessage(BM_SETSTATE, 1);
  } else {
    DefaultProcessing();
  }
}

void TGlyphButton::EvKeyUp(unsigned key, unsigned, unsigned) {
  // The pressed flag shows that the press is still alive. If focus loss, disabling or a cancel has
  // cleared it, the release goes to default processing.
  if (key == VK_SPACE && (Flags & FlagPressed)) {
    SendMessage(BM_SETSTATE, 0);
    NotifyClick();
  } else {
    DefaultProcessing();
  }
}

void TGlyphButton::EvEnable(bool enable) {
  if (enable) {
    Flags &= ~FlagDisabled;
  } else {
    ClearCapture();
    Flags |= FlagDisabled;
  }
  PaintNow();
}

void TGlyphButton::EvCancelMode() {
  ClearCapture();
}

// Ends a press without a click. It releases the capture only when this window holds it, and clears
// the pressed flag in either case, since a press by key takes no capture.
void TGlyphButton::ClearCapture() {
  if (::GetCapture() == GetHandle()) {
    TWindow::ReleaseCapture();
  }
  Flags &= ~FlagPressed;
  PaintNow();
}

LRESULT TGlyphButton::BMSetState(WPARAM state, LPARAM) {
  std::uint32_t const old = Flags;
  if (state) {
    Flags |= FlagPressed;
  } else {
    Flags &= ~FlagPressed;
  }
  if (old != Flags) {
    PaintNow();
  }
  return 0;
}

LRESULT TGlyphButton::BMGetState(WPARAM, LPARAM) {
  LRESULT state = (Flags & FlagPressed) ? BST_PUSHED : 0;
  if (Flags & FlagFocused) {
    state |= BST_FOCUS;
  }
  return state;
}

// The dialog manager uses this message to move the default look between buttons. The style bits
// and FlagDefault change together, because PaintDefaultRect and EvGetDlgCode read the flag while
// other code may read the style.
LRESULT TGlyphButton::BMSetStyle(WPARAM style, LPARAM) {
  ULONG const live = GetStyle();
  if (style == BS_DEFPUSHBUTTON && (live & 0xFF) != BS_DEFPUSHBUTTON) {
    TWindow::SetStyle((live & 0xFFFF0000u) | BS_DEFPUSHBUTTON);
    Flags |= FlagDefault;
    PaintNow();
  } else if (style == BS_PUSHBUTTON && (live & 0xFF) != BS_PUSHBUTTON) {
    // BS_PUSHBUTTON is zero, so clearing the low word is enough; the high word with the WS_ bits
    // is kept.
    TWindow::SetStyle(live & 0xFFFF0000u);
    Flags &= ~FlagDefault;
    PaintNow();
  }
  return 0;
}

// --- Painting -----------------------------------------------------------------

void TGlyphButton::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  PaintButton(dc);
}

void TGlyphButton::PaintButton(TDC& dc) {
  TRect rect = GetClientRect();
  if (rect.Width() <= 0 || rect.Height() <= 0) {
    return;
  }
  TBitmap bitmap(dc, rect.Width(), rect.Height());
  TMemoryDC memory(dc);
  memory.Select(bitmap);
  PaintDefaultRect(memory, rect);
  PaintFrame(memory, rect);
  PaintFace(memory, rect);
  // The painting steps have shrunk rect to the inside of the face, so the full size is fetched
  // anew for the copy to the screen.
  TRect const client = GetClientRect();
  dc.BitBlt(0, 0, client.Width(), client.Height(), memory, 0, 0, SRCCOPY);
  memory.RestoreBitmap();
}

// Draws the one-pixel outline of a default button and moves rect inside it: (0, 0, 75, 23) becomes
// (1, 1, 74, 22). Below three pixels either way nothing would be left inside, so the outline is
// skipped.
void TGlyphButton::PaintDefaultRect(TDC& dc, TRect& rect) {
  if ((Flags & FlagDefault) == 0 || rect.Width() < 3 || rect.Height() < 3) {
    return;
  }
  TPen const pen(TColor(::GetSysColor(COLOR_WINDOWFRAME)));
  dc.Select(pen);
  dc.SelectStockObject(HOLLOW_BRUSH);
  dc.Rectangle(rect);
  dc.RestoreBrush();
  dc.RestorePen();
  rect = TRect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
}

void TGlyphButton::PaintFrame(TDC& dc, TRect& rect) {
  bool const down = (Flags & (FlagPressed | FlagChecked)) != 0;
  TUIBorder const border(rect, down ? TUIBorder::SoftSunken : TUIBorder::SoftRaised,
                         TUIBorder::kSystemDrawing);
  border.Paint(dc);
  rect = border.GetClientRect();
}

void TGlyphButton::PaintFace(TDC& dc, TRect& face) {
  bool const pressed = (Flags & FlagPressed) != 0;
  bool const checked = (Flags & FlagChecked) != 0;
  bool const disabled = (Flags & FlagDisabled) != 0;
  // A checkable button takes the checked look as soon as it is pressed, before any SetCheck.
  bool const checkedLook = checked || ((Flags & FlagCheckable) && pressed);
  dc.FillSolidRect(face, checkedLook ? TColor::Sys3dLight : TColor::Sys3dFace);

  TBitmap* glyph = nullptr;
  if (Flags & FlagHasGlyph) {
    // In the blink phase an empty blink slot gives no glyph, so the picture vanishes on every
    // other tick unless a state glyph chosen below replaces it. The checked look comes first, then
    // pressed, then disabled. A checked look without its own glyph keeps this choice and never
    // takes the pressed one.
    glyph = (Flags & FlagBlinkPhase) ? Glyphs[5] : Glyphs[0];
    if (checkedLook) {
      if (Glyphs[4]) {
        glyph = Glyphs[4];
      }
    } else if (pressed && Glyphs[1]) {
      glyph = Glyphs[1];
    } else if (disabled && Glyphs[3]) {
      glyph = Glyphs[3];
    }
  }
  TRect glyphRect(0, 0, 0, 0);
  if (glyph) {
    glyphRect = TRect(0, 0, glyph->Width(), glyph->Height());
  }

  TRect textRect(0, 0, 0, 0);
  char const* text = nullptr;
  // text points into this string, so it has to live until the drawing at the end.
  TString<char> const title = GetWindowText(GetHandle());
  HFONT ownFont = nullptr;
  HGDIOBJ oldFont = nullptr;
  TColor const textColor(disabled ? TColor::Sys3dShadow : TColor::SysBtnText);
  if ((Flags & FlagShowText) && title.c_str()[0] != '\0') {
    text = title.c_str();
    // The font comes from the button, else from the parent, else from the system's stock. A stock
    // font need not be deleted.
    HFONT font = Font ? static_cast<HFONT>(*Font) : nullptr;
    if (font == nullptr) {
      font = reinterpret_cast<HFONT>(::SendMessageA(::GetParent(GetHandle()), WM_GETFONT, 0, 0));
    }
    if (font == nullptr) {
      ownFont = reinterpret_cast<HFONT>(::GetStockObject(ANSI_VAR_FONT));
      font = ownFont;
    }
    oldFont = ::SelectObject(dc, font);
    // Measures the text wrapped to the width the glyph leaves; the huge height lets it grow to as
    // many lines as it needs.
    textRect = TRect(0, 0, face.Width() - glyphRect.Width(), 0x7FFF);
    dc.DrawTextA(text, -1, textRect, DT_CALCRECT | DT_WORDBREAK);
  }
  if (!IsEmpty(textRect) || !IsEmpty(glyphRect)) {
    LayoutTextGlyph(face, textRect, glyphRect);
    if (pressed || checked) {
      // The normal and the checked glyph move one pixel down and right with the text when the
      // button is down. Other glyphs stay in place.
      if (glyph && (glyph == Glyphs[0] || glyph == Glyphs[4])) {
        glyphRect.Shift(1, 1);
      }
      if (!IsEmpty(textRect)) {
        textRect.Shift(1, 1);
      }
    }
  }
  if (glyph && !IsEmpty(glyphRect)) {
    TUIFace uiFace(glyphRect, *glyph, TColor::White, TColor::Sys3dFace);
    // The disabled look is asked of TUIFace only when there is no disabled glyph; an existing one
    // is painted as it is.
    TUIFace::TState const state =
        disabled && Glyphs[3] == nullptr ? TUIFace::Disabled : TUIFace::Normal;
    uiFace.Paint(dc, TPoint(0, 0), state, false, true, true);
  }
  if (text && !IsEmpty(textRect)) {
    int const oldMode = dc.SetBkMode(TRANSPARENT);
    TColor const oldColor = dc.SetTextColor(textColor);
    if (disabled) {
      TUIFace::DrawTextEtched(dc, text, -1, textRect, DT_WORDBREAK, true);
    } else {
      dc.DrawTextA(text, -1, textRect, DT_WORDBREAK);
    }
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
  }
  if (Flags & FlagFocused) {
    PaintFocusRect(dc, face);
  }
  if (oldFont) {
    ::SelectObject(dc, oldFont);
  }
}

void TGlyphButton::PaintFocusRect(TDC& dc, TRect const& face) {
  dc.DrawFocusRect(TRect(face.left + 1, face.top + 1, face.right - 1, face.bottom - 1));
}

// Places both rectangles on the face. When one is absent it stays all zero, which is how PaintFace
// knows to skip it. With LayoutNone both are left at the face's top-left corner.
void TGlyphButton::LayoutTextGlyph(TRect const& face, TRect& text, TRect& glyph) {
  int const faceW = face.Width();
  int const faceH = face.Height();
  if (!IsEmpty(text) && !IsEmpty(glyph)) {
    text.Shift(face.left, face.top);
    glyph.Shift(face.left, face.top);
    // The 8 is a margin of 4 pixels at each side. A negative value means the two do not fit next
    // to each other.
    int const free = faceW - text.Width() - glyph.Width() - 8;
    int g = 0;
    int t = 0;
    auto spread = [&] {
      if (free >= 0) {
        // For a face 100 wide, text 40 and glyph 16, free is 36: the glyph starts at 16 and the
        // text at 44, leaving 12 between them and 16 at each end. When free is negative the
        // overflow is split: on a face of 60 with text 50 they run from -3 to 63.
        g = free / 3 + 4;
        t = g + glyph.Width() + free / 3;
      } else {
        g = free / 2 + 4;
        t = g + glyph.Width();
      }
    };
    switch (LayoutStyle) {
    case LayoutSpread:
      spread();
      break;
    case LayoutGlyphLeft:
      if (free >= 0) {
        g = 4;
        t = (faceW - text.Width()) / 2;
        // The text is centred on the whole face unless that brings it too near the glyph. With a
        // face of 100, a glyph of 16 and text 60, centring gives 20, less than the 24 needed, so
        // the text moves to 8 + 16 + 4 = 28.
        if (glyph.Width() + 8 > t) {
          t = free / 2 + glyph.Width() + 4;
        }
      } else {
        spread();
      }
      break;
    case LayoutGlyphRight:
      if (free >= 0) {
        g = faceW - glyph.Width() - 4;
        t = (faceW - text.Width()) / 2;
        // Text that would come within 4 pixels of the glyph is moved left until it ends where the
        // glyph begins.
        if (text.Width() + t + 4 > g) {
          t = g - text.Width();
        }
      } else {
        t = free / 2 + 4;
        g = t + text.Width();
      }
      break;
    default:
      return;
    }
    if (text.Height() < faceH) {
      text.Shift(0, (faceH - text.Height()) / 2);
    }
    if (glyph.Height() < faceH) {
      glyph.Shift(0, (faceH - glyph.Height()) / 2);
    }
    glyph.Shift(g, 0);
    text.Shift(t, 0);
    return;
  }
  // With a single item the layout style plays no part: it is centred in each direction in which it
  // is smaller than the face.
  TRect& x = !IsEmpty(text) ? text : glyph;
  x.Shift(face.left, face.top);
  if (x.Width() < faceW) {
    x.Shift((faceW - x.Width()) / 2, 0);
  } else {
    x.Shift(face.right - x.right, 0);
  }
  if (x.Height() < faceH) {
    x.Shift(0, (faceH - x.Height()) / 2);
  } else {
    x.Shift(0, face.bottom - x.bottom);
  }
}
