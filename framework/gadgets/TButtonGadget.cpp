/*
 * Implements the buttons of a gadget window: glyph and text buttons with check states and groups,
 * buttons that open a popup menu, and buttons drawn from a multi-state pattern. BeginPressed and
 * CancelPressed turn the pressed look on and off; a release while pressed reaches Activate, which
 * updates State and then offers the command to the menu callback or posts it as WM_COMMAND. The
 * menu classes run their menu from within BeginPressed. Images are loaded when first needed, into
 * the window's shared strip or an array the button owns. CommandEnable works the other way: the
 * window answers through an enabler that sets the button's state.
 */
#include "framework/gadgets/TButtonGadget.h"

#include "foundation/text/LocalizedStrings.h"
#include "framework/gadgets/GadgetsThreadState.h"
#include "framework/gadgets/TGadgetWindow.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TUIFace.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"

#include <exception>
#include <vector>

namespace {

// The last menu button whose menu closed; a press on it right after does
// not reopen its menu.
TButtonGadget* gLastMenuButton = nullptr;

// The speed-menu question for a command button's tooltip.
constexpr EMenuOpcode kMenuToolTip = static_cast<EMenuOpcode>(6);

} // namespace

// The meaning of glyph depends on sharedGlyph. If true, it is a cell index in the window's shared
// strip and ResId stays 0, so there is nothing to load; if false, it is a resource ID and
// GlyphIndex stays -1 until BuildCelArray has made a cell.
TButtonGadget::TButtonGadget(int glyph, int id, TType type, bool enabled, TState state,
                             bool sharedGlyph)
    : TGadget(id, ButtonUp), ResId(sharedGlyph ? 0 : glyph), State(state), Type(type),
      Bits(BitNotchCorners | BitAntialias | (sharedGlyph ? BitSharedGlyph : 0)),
      GlyphIndex(sharedGlyph ? glyph : -1) {
  TrackMouse = true;
  TGadget::SetEnabled(enabled);
}

TButtonGadget::~TButtonGadget() {
  // The pointer would otherwise outlive the button, and a new button allocated at the same address
  // would pass for the one whose menu just closed.
  if (gLastMenuButton == this) {
    gLastMenuButton = nullptr;
  }
  // The shared strip belongs to the window, so just the button's own array is deleted here.
  delete OwnCelArray;
}

TButtonGadget* TButtonGadget::NewCommandButton(int resId, int id, TSpeedMenuCallback callback,
                                               TSpeedMenuGerm const* germs, LONG_PTR cookie) {
  auto* const button = new TButtonGadget(resId, id, Command, true, Up, false);
  button->BindMenu(callback, germs, cookie);
  return button;
}

// Null means no image is available yet: a shared button without a window, or an own array not yet
// built. Callers must test for it.
TCelArray* TButtonGadget::GlyphStrip() const {
  if (IsSharedGlyph()) {
    return Window ? Window->GetSharedCelArray() : nullptr;
  }
  return OwnCelArray;
}

// Loads a fresh bitmap on each call, which the caller hands back through ReleaseGlyphDib. Null
// covers a zero ID, an unusable bitmap and an exception while loading, so callers need no try
// block of their own.
TDib* TButtonGadget::GetGlyphDib() {
  if (ResId == 0) {
    return nullptr;
  }
  TModule* const module = Window ? Window->GetLocalizedRsc() : nullptr;
  // Without a window or a localized module the resource is looked up in the executable itself.
  HINSTANCE const instance = module ? module->GetHandle() : ::GetModuleHandleA(nullptr);
  try {
    auto* const dib = new TDib(instance, TResId(ResId));
    if (!dib->IsOK()) {
      delete dib;
      return nullptr;
    }
    // The colours are fixed into the bitmap at load time, which is why SysColorChange has to load
    // it again.
    dib->MapUIColors(15);
    return dib;
  } catch (...) {
    return nullptr;
  }
}

void TButtonGadget::ReleaseGlyphDib(TDib* dib) {
  delete dib;
}

// Puts the image into the shared strip if it fits there, else into an array of the button's own.
// If no bitmap can be loaded, the present image and index stay as they are.
void TButtonGadget::BuildCelArray() {
  TDib* const dib = GetGlyphDib();
  if (dib == nullptr) {
    return;
  }
  // A DIB stored top-down has a negative height: 16 by -16 is a cell of 16 by 16.
  TSize const size(dib->Width(), dib->Height() < 0 ? -dib->Height() : dib->Height());
  bool shared = false;
  if (IsSharedGlyph() && Window) {
    TCelArray& strip = Window->GetCelArray(size.cx, size.cy);
    // Cells of a strip share one size, so an image of 24 by 24 can't enter a strip of 16 by 16 and
    // gets its own array below.
    if (strip.GetCellSize() == size) {
      TBitmap const bitmap(*dib);
      // A button that already has a cell overwrites it, so repeated image changes don't make the
      // strip grow and other buttons' indexes stay valid.
      if (GlyphIndex < 0) {
        GlyphIndex = strip.Add(bitmap);
      } else {
        strip.Replace(GlyphIndex, bitmap);
      }
      shared = GlyphIndex >= 0;
    }
  }
  if (!shared) {
    delete OwnCelArray;
    OwnCelArray = new TCelArray(*dib, 1);
    GlyphIndex = 0;
    // Once the button owns its image, GlyphStrip must stop returning the window's strip; index 0
    // refers to the single cell of the new array.
    SetBit(BitSharedGlyph, false);
  }
  ReleaseGlyphDib(dib);
}

// Text buttons need no rebuild, since Paint asks for the system colours each time. A button with
// ResId 0 is left alone because its image could not be loaded again.
void TButtonGadget::SysColorChange() {
  if (Text.IsEmpty() && ResId != 0) {
    delete OwnCelArray;
    OwnCelArray = nullptr;
    BuildCelArray();
  }
}

void TButtonGadget::GetDesiredSize(TSize& size, bool horizontal) {
  if (!Text.IsEmpty()) {
    // An information context is enough to measure text and works before the window exists.
    HDC const dc = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    HGDIOBJ const old = ::SelectObject(dc, GetFont(FontGui).GetGdiHandle());
    SIZE extent{};
    ::GetTextExtentPoint32A(dc, Text.c_str(), static_cast<int>(Text.GetLength()), &extent);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // The extra size is twice the offset (5, 2) at which Paint draws the text, so the margins are
    // equal on both sides: text of 40 by 13 asks for 50 by 17.
    size = TSize(extent.cx + 10, extent.cy + 4);
    return;
  }
  if (GlyphStrip() == nullptr) {
    BuildCelArray();
  }
  TGadget::GetDesiredSize(size, horizontal);
  if (TCelArray* const strip = GlyphStrip()) {
    size += strip->GetCellSize();
  }
}

void TButtonGadget::SetBounds(TRect const& bounds) {
  TGadget::SetBounds(bounds);
  if (Text.IsEmpty() && GlyphStrip() == nullptr) {
    BuildCelArray();
  }
  if (TCelArray* const strip = GlyphStrip()) {
    TRect inner;
    GetInnerRect(inner);
    TSize const cell = strip->GetCellSize();
    // Centres the cell in the inner rectangle for Paint to use later. With inner.left 3, an inner
    // width of 22 and a cell 16 wide, x is 3 + (22 - 16) / 2 = 6.
    GlyphOrigin = TPoint(inner.left + (inner.Width() - cell.cx) / 2,
                         inner.top + (inner.Height() - cell.cy) / 2);
  }
}

void TButtonGadget::CommandEnable() {
  if (Window && Window->GetHandle()) {
    TButtonGadgetEnabler enabler(Window->GetHandle(), this);
    // The message is handled before this call returns, so the enabler can live on the stack. A
    // receiver must not keep its address.
    Window->HandleMessage(kCommandEnableMessage, 0, reinterpret_cast<LPARAM>(&enabler));
  }
}

// Finds the button's own entry in the germ list, which must end with an End entry, and lets the
// callback fill in the text through an enabler. With a null text it still tells whether such an
// entry exists.
bool TButtonGadget::GetToolTipText(TString<char>* text) const {
  if (MenuCallback == nullptr || MenuGerms == nullptr) {
    return false;
  }
  for (TSpeedMenuGerm const* germ = MenuGerms; germ->Id != TSpeedMenuGerm::End; ++germ) {
    if (germ->Id == Id) {
      TSpeedMenuEnabler enabler(static_cast<unsigned>(Id), *germ);
      MenuCallback(MenuCookie, Id, kMenuToolTip, nullptr, &enabler, nullptr);
      if (text) {
        *text = enabler.GetText();
      }
      return true;
    }
  }
  return false;
}

void TButtonGadget::Paint(TDC& dc) {
  bool const flat = TGadgetWindow::GetFlatStyle();
  bool const pressed = IsPressed();
  TBorderStyle const previous = BorderStyle;
  // In flat style the border follows the mouse: none at rest, raised under the mouse, recessed
  // when pressed or down. A disabled button has none even if it is down.
  if (flat) {
    if (!GetEnabled()) {
      BorderStyle = None;
    } else if (InMouse) {
      BorderStyle = (pressed || State == Down) ? Recessed : Raised;
    } else if (State == Down) {
      BorderStyle = Recessed;
    } else {
      BorderStyle = None;
    }
    // A border that has just vanished is still on the screen, so it is painted over once, on the
    // change to None.
    if (BorderStyle == None && previous != None) {
      PaintBorder(dc, true);
    }
  } else {
    BorderStyle = (pressed || State == Down) ? ButtonDn : ButtonUp;
  }
  PaintBorder(dc, false);

  TRect face;
  GetInnerRect(face);
  int const cx = ::GetSystemMetrics(SM_CXBORDER);
  int const cy = ::GetSystemMetrics(SM_CYBORDER);
  // Widens the face beyond the inner rectangle until one border unit is left on each side. With
  // Borders.Left at 3 and a system border of 1 pixel, the left edge moves out by 2.
  face.left -= (Borders.Left - 1) * cx;
  face.right += (Borders.Right - 1) * cx;
  face.top -= (Borders.Top - 1) * cy;
  face.bottom += (Borders.Bottom - 1) * cy;

  if (!Text.IsEmpty()) {
    int const oldMode = ::SetBkMode(dc.GetHDC(), TRANSPARENT);
    // A disabled text button reads as disabled.
    COLORREF const oldColor =
        ::SetTextColor(dc.GetHDC(), ::GetSysColor(GetEnabled() ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
    HGDIOBJ const oldFont = ::SelectObject(dc.GetHDC(), GetFont(FontGui).GetGdiHandle());
    ::TextOutA(dc.GetHDC(), 5, 2, Text.c_str(), static_cast<int>(Text.GetLength()));
    ::SelectObject(dc.GetHDC(), oldFont);
    ::SetTextColor(dc.GetHDC(), oldColor);
    ::SetBkMode(dc.GetHDC(), oldMode);
    return;
  }
  TCelArray* const strip = GlyphStrip();
  if (strip == nullptr || GlyphIndex < 0) {
    return;
  }
  TUIFace::TState state = TUIFace::Normal;
  bool pressedFlag = pressed;
  // The order matters: disabled wins over the check state, and Indeterminate over the pressed
  // look. A button that is down but not held keeps the pressed offset, though in flat style under
  // the mouse its face is drawn as normal.
  if (!GetEnabled()) {
    state = TUIFace::Disabled;
    pressedFlag = false;
  } else if (State == Indeterminate) {
    state = TUIFace::Mixed;
  } else if (State == Down && !pressed) {
    state = (flat && InMouse) ? TUIFace::Normal : TUIFace::Pressed;
    pressedFlag = true;
  }
  // GlyphOrigin is relative to the gadget, while the face painter wants it relative to the face,
  // hence the subtraction.
  TPoint const origin(GlyphOrigin.x - face.left, GlyphOrigin.y - face.top);
  TUIFace(face, static_cast<TBitmap&>(*strip), TColor::White, TColor::Sys3dFace)
      .Paint(dc, strip->GetCellRect(GlyphIndex), origin, state, pressedFlag);
}

void TButtonGadget::MouseEnter(unsigned modKeys, TPoint& point) {
  TGadget::MouseEnter(modKeys, point);
  if (Window && Window->GetHintMode() == TGadgetWindow::EnterHints) {
    Window->SetHintCommand(Id);
  }
  SetBit(BitHovered, true);
  // From here a changed button may show its hot image again; see CurrentCell.
  SetBit(BitStateChanged, false);
}

void TButtonGadget::MouseLeave(unsigned modKeys, TPoint& point) {
  TGadget::MouseLeave(modKeys, point);
  if (Window && Window->GetHintMode() == TGadgetWindow::EnterHints) {
    Window->SetHintCommand(-1);
  }
  SetBit(BitHovered, false);
}

// Dragging off a held button releases its look, and dragging back presses it again. A release
// outside therefore finds IsPressed false and sends nothing.
void TButtonGadget::MouseMove(unsigned, TPoint& point) {
  bool const inside = TGadget::PtIn(point);
  if (IsPressed() && !inside) {
    CancelPressed(point, false);
  } else if (!IsPressed() && inside) {
    BeginPressed(point);
  }
}

void TButtonGadget::LButtonDown(unsigned modKeys, TPoint& point) {
  TGadget::LButtonDown(modKeys, point);
  BeginPressed(point);
}

// Update repaints at once instead of waiting for the next paint message, so the press is visible
// before any menu opens.
void TButtonGadget::BeginPressed(TPoint&) {
  InMouse = true;
  SetBit(BitPressed, true);
  Invalidate(false);
  Update();
  if (Window && Window->GetHintMode() == TGadgetWindow::PressHints) {
    Window->SetHintCommand(Id);
  }
}

void TButtonGadget::CancelPressed(TPoint&, bool inMouse) {
  InMouse = inMouse;
  SetBit(BitPressed, false);
  Invalidate(true);
  Update();
  if (Window && Window->GetHintMode() == TGadgetWindow::PressHints) {
    Window->SetHintCommand(-1);
  }
}

void TButtonGadget::LButtonUp(unsigned modKeys, TPoint& point) {
  TGadget::LButtonUp(modKeys, point);
  if (IsPressed()) {
    Activate(point, false);
  }
}

void TButtonGadget::RButtonUp(unsigned modKeys, TPoint& point) {
  TGadget::LButtonUp(modKeys, point);
  if (IsPressed()) {
    Activate(point, true);
  }
}

// Works in two steps: first the new check state by type, then the decision whether a command goes
// out. A SemiExclusive button clicked while down goes up and sends nothing; an Exclusive one stays
// down and sends its command again.
void TButtonGadget::Activate(TPoint& point, bool rightButton) {
  switch (Type) {
  case Exclusive:
    CheckExclusively();
    break;
  case NonExclusive:
    State = State == Up ? Down : Up;
    SetBit(BitStateChanged, true);
    break;
  case SemiExclusive:
    if (State == Down) {
      State = Up;
      SetBit(BitStateChanged, true);
    } else {
      CheckExclusively();
    }
    break;
  default:
    break;
  }
  // Comes after the state change so that its immediate repaint already shows the new State.
  CancelPressed(point, true);

  bool send;
  switch (Type) {
  case Exclusive:
  case SemiExclusive:
    send = State == Down;
    break;
  case Display:
  case MenuButton:
    send = false;
    break;
  default:
    send = GetEnabled();
    break;
  }
  if (!send || !Window) {
    return;
  }
  // A true answer from the callback means it has carried out the command, so nothing is posted.
  if (MenuCallback && MenuCallback(MenuCookie, Id, MenuExecute, nullptr, nullptr, nullptr)) {
    return;
  }
  Window->PostMessageA(WM_COMMAND, static_cast<WPARAM>(rightButton ? AltCommand : Id), 0);
}

// Sets the state without applying the group rule, so CheckExclusively can use it on neighbours
// without starting another group search.
void TButtonGadget::ChangeState(TState state) {
  if (State != state) {
    State = state;
    SetBit(BitStateChanged, true);
    Invalidate(false);
    Update();
  }
}

// Puts this button down and the exclusive buttons next to it up. It repaints the neighbours but
// not this button; Activate and SetButtonState do that.
void TButtonGadget::CheckExclusively() {
  if (State == Down) {
    return;
  }
  if (Window) {
    // The group: this button and the runs of exclusive buttons around it.
    std::vector<TGadget*> gadgets;
    std::size_t self = 0;
    for (TGadget* gadget = Window->FirstGadget(); gadget; gadget = gadget->NextGadget()) {
      if (gadget == this) {
        self = gadgets.size();
      }
      gadgets.push_back(gadget);
    }
    auto isExclusive = [&gadgets](std::size_t i) {
      auto* const button = dynamic_cast<TButtonGadget*>(gadgets[i]);
      return button && button->Type == Exclusive;
    };
    // The group grows outwards from this button until a gadget that is not an Exclusive button
    // stops it. In the row A, B, separator, C, pressing B releases A but leaves C alone.
    std::size_t first = self;
    while (first > 0 && isExclusive(first - 1)) {
      --first;
    }
    std::size_t last = self;
    while (last + 1 < gadgets.size() && isExclusive(last + 1)) {
      ++last;
    }
    for (std::size_t i = first; i <= last && i < gadgets.size(); ++i) {
      if (i != self) {
        // The cast needs no check: isExclusive has tested each index in the range except self,
        // which is skipped.
        static_cast<TButtonGadget*>(gadgets[i])->ChangeState(Up);
      }
    }
  }
  State = Down;
  SetBit(BitStateChanged, true);
}

// Going down in a group passes through CheckExclusively so that the neighbours are released. The
// comparison with the former state avoids a repaint when command enabling sets the same state
// again and again.
void TButtonGadget::SetButtonState(TState state) {
  TState const before = State;
  if ((Type == Exclusive || Type == SemiExclusive) && state == Down) {
    CheckExclusively();
  } else {
    State = state;
  }
  if (State != before) {
    SetBit(BitStateChanged, true);
    Invalidate(false);
    Update();
  }
}

void TButtonGadget::SetNewImage(TResId resId, bool repaint) {
  // A TResId carries a numeric ID in its pointer value, and the casts take it out again. The ID
  // must be a number; a resource name would not survive the conversion to int.
  ResId = static_cast<int>(reinterpret_cast<INT_PTR>(static_cast<char const*>(resId)));
  BuildCelArray();
  if (repaint) {
    Invalidate(false);
    Update();
  }
}

// Shows the menu and returns after it has closed and the choice is sent on. With anyClose, a menu
// closed shortly before under any menu button blocks the opening; without it, just this button's
// own menu does. Thus the click that closes a menu doesn't open it again.
void TButtonGadget::RunMenu(TPoint& point, long flags, bool anyClose) {
  TGadgetsThreadState* const data = GetGadgetsThreadState();
  DWORD const now = ::GetTickCount();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
  // 0x20 milliseconds.
  bool const recent = data && now - data->LastMenuButtonPress < TMenuButtonGadget::kReopenDelay;
  if (recent && (anyClose || gLastMenuButton == this)) {
    return;
  }
  SetButtonState(Down);
  int command = 0;
  if (MenuGerms && Window) {
    // The menu gets the button's rectangle in screen coordinates as its place.
    TRect place = Bounds;
    Window->ClientToScreen(place);
    TSpeedMenu menu(MenuCallback, MenuGerms, MenuCookie, Window, flags, &place);
    if (MenuCallback) {
      MenuCallback(MenuCookie, Id, MenuBeforeShow, menu.Handle(), nullptr, &menu);
    }
    command = menu.ExecutePopupMenu(true, false, true);
  }
  // Ends the press as a release would, since the menu has run inside the button-down handling. For
  // type MenuButton, Activate sends nothing at this point.
  LButtonUp(0, point);
  CancelPressed(point, false);
  SetButtonState(Up);
  // Zero means nothing was chosen. Other commands go to the callback first and, if it declines, to
  // the main window rather than to the gadget window.
  if (command != 0 && !(MenuCallback && MenuCallback(MenuCookie, command, MenuExecute, nullptr,
                                                     nullptr, nullptr))) {
    TApplication* const app = Window ? Window->GetApplication() : nullptr;
    if (app && app->GetMainWindow() && app->GetMainWindow()->GetHandle()) {
      ::PostMessageA(app->GetMainWindow()->GetHandle(), WM_COMMAND, static_cast<WPARAM>(command),
                     0);
    }
  }
  if (data) {
    // The delay counts from the closing of the menu, not from the press that opened it, however
    // long the menu stayed open.
    data->LastMenuButtonPress = ::GetTickCount();
  }
  if (!anyClose) {
    gLastMenuButton = this;
  }
}

// --- Enabler --------------------------------------------------------------------

TButtonGadgetEnabler::TButtonGadgetEnabler(HWND receiver, TButtonGadget* button)
    : TCommandEnabler(static_cast<unsigned>(button->GetId()), receiver), Button(button) {}

void TButtonGadgetEnabler::Enable(bool enable) {
  TCommandEnabler::Enable(enable);
  Button->SetEnabled(enable);
}

void TButtonGadgetEnabler::SetCheck(int state) {
  SetHandled();
  // Just the low byte holds the button state; higher bits are dropped before the cast.
  Button->SetButtonState(static_cast<TButtonGadget::TState>(state & 0xFF));
}

void TButtonGadgetEnabler::SetImage(int resId) {
  SetHandled();
  // Enabling may ask for the same image repeatedly; the comparison saves loading and repainting it
  // each time.
  if (resId != Button->GetResId()) {
    Button->SetNewImage(TResId(resId), true);
  }
}

// --- Menu buttons ----------------------------------------------------------------

TMenuButtonGadget::TMenuButtonGadget(int textId, TSpeedMenuCallback callback,
                                     TSpeedMenuGerm const* germs, LONG_PTR cookie)
    : TMenuButtonGadget(GetStaticString(textId), callback, germs, cookie) {}

// Glyph 0 means no bitmap is ever looked up, so the button shows its text. Its ID is 0 too: the
// commands come from the menu's entries.
TMenuButtonGadget::TMenuButtonGadget(char const* text, TSpeedMenuCallback callback,
                                     TSpeedMenuGerm const* germs, LONG_PTR cookie)
    : TButtonGadget(0, 0, MenuButton, true, Up, false) {
  SetText(text);
  BindMenu(callback, germs, cookie);
}

// The menu opens on the press, not on the release, and this call lasts until it has closed.
void TMenuButtonGadget::BeginPressed(TPoint& point) {
  TButtonGadget::BeginPressed(point);
  RunMenu(point, 0x11, false);
}

TBitmapButtonGadgetForMenu::TBitmapButtonGadgetForMenu(TResId resId, int id,
                                                       TSpeedMenuCallback callback,
                                                       TSpeedMenuGerm const* germs, LONG_PTR cookie)
    : TButtonGadget(static_cast<int>(reinterpret_cast<INT_PTR>(static_cast<char const*>(resId))),
                    id, Command, true, Up, false) {
  BindMenu(callback, germs, cookie);
}

void TBitmapButtonGadgetForMenu::BeginPressed(TPoint& point) {
  TButtonGadget::BeginPressed(point);
  RunMenu(point, 1, true);
}

// --- Pattern buttons -------------------------------------------------------------

TButtonGadgetEx::TButtonGadgetEx(TBitmapPattern const& pattern, int id, TType type)
    : TButtonGadget(
          static_cast<int>(reinterpret_cast<INT_PTR>(static_cast<char const*>(pattern.ResId))), id,
          type, true, Up, false),
      Pattern(pattern) {}

// A pattern that can't be loaded leaves the array null instead of letting the exception out of a
// paint. Paint then draws nothing and tries again the next time.
void TButtonGadgetEx::BuildCelArray() {
  delete OwnCelArray;
  OwnCelArray = nullptr;
  try {
    OwnCelArray = new TCelArray(Pattern);
  } catch (...) {
    OwnCelArray = nullptr;
  }
  GlyphIndex = 0;
}

// Picks the cell by priority: disabled, pressed, hot, then the check state. A slot the pattern
// lacks is negative and falls back to the normal cell; a negative result means there is nothing to
// draw.
int TButtonGadgetEx::CurrentCell() const {
  if (OwnCelArray == nullptr) {
    return -1;
  }
  // The pattern's state slots: normal, down, hot, disabled, pressed.
  enum { NormalSlot = 0, DownSlot = 1, HotSlot = 2, DisabledSlot = 3, PressedSlot = 4 };
  int cell;
  if (!GetEnabled()) {
    cell = OwnCelArray->GetStateCel(DisabledSlot);
  } else if (IsPressed()) {
    cell = OwnCelArray->GetStateCel(PressedSlot);
    if (cell < 0) {
      // Without a pressed cell the opposite check state stands in, so the press is still visible:
      // a button that is down shows normal while held.
      cell = OwnCelArray->GetStateCel(State == Down ? NormalSlot : DownSlot);
    }
  } else if (InMouse && IsHovered() && !IsStateChanged()) {
    cell = OwnCelArray->GetStateCel(HotSlot);
  } else if (State == Down) {
    cell = OwnCelArray->GetStateCel(DownSlot);
  } else {
    cell = OwnCelArray->GetStateCel(NormalSlot);
  }
  return cell < 0 ? OwnCelArray->GetStateCel(NormalSlot) : cell;
}

void TButtonGadgetEx::Paint(TDC& dc) {
  if (OwnCelArray == nullptr) {
    BuildCelArray();
  }
  int const cell = CurrentCell();
  if (OwnCelArray == nullptr || cell < 0) {
    return;
  }
  TSize const size = OwnCelArray->GetCellSize();
  // Centred in gadget coordinates: a cell 16 wide in a button 24 wide starts at x = 4. No border
  // is painted, as the pattern's cells carry the whole look.
  OwnCelArray->BitBlt(cell, dc, (Bounds.Width() - size.cx) / 2, (Bounds.Height() - size.cy) / 2);
}
