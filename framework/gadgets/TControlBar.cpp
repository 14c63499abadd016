/*
 * Supplies the bar window and the gadgets that fill it: a wrapped child window, text panes, key
 * state panes and pictures from a cell strip. In layout, GetDesiredSize starts from the base
 * gadget's size and works in the content, then SetBounds receives the final place; Paint draws
 * border and content inside it. A text change is compared, copied by StoreText, possibly answered
 * with a new layout through the window's GadgetChangedSize, and then invalidated. Both text pane
 * classes share font choice, storage and measuring, but differ in when they ask for layout and how
 * they colour and clip.
 */
#include "framework/gadgets/TControlBar.h"

#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TCelArray.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TFont.h"
#include "framework/menus/TTooltip.h"
#include "framework/window/TFrameWindow.h"

#include <cstring>
#include <exception>

namespace {

// A font's metrics and a text's extent on the display.
struct TMeasure {
  // An information context can measure but not draw. The font stays selected for the object's
  // whole life, so it must outlive the object.
  explicit TMeasure(TFont const& font) : Dc(::CreateICA("DISPLAY", nullptr, nullptr, nullptr)) {
    Old = ::SelectObject(Dc, font.GetGdiHandle());
    ::GetTextMetricsA(Dc, &Metrics);
  }
  ~TMeasure() {
    ::SelectObject(Dc, Old);
    ::DeleteDC(Dc);
  }
  // A copy would restore the font and delete the same DC a second time.
  TMeasure(TMeasure const&) = delete;
  TMeasure& operator=(TMeasure const&) = delete;
  int Width(char const* text, int length) const {
    SIZE size{};
    ::GetTextExtentPoint32A(Dc, text, length, &size);
    return size.cx;
  }

  HDC Dc;
  HGDIOBJ Old;
  TEXTMETRICA Metrics{};
};

// Posting rather than sending lets the mouse handler return before the command runs. Without an
// application, a main window or its handle the command is dropped.
void PostToMainWindow(TGadgetWindow* window, int command) {
  TApplication* const app = window ? window->GetApplication() : nullptr;
  if (app && app->GetMainWindow() && app->GetMainWindow()->GetHandle()) {
    ::PostMessageA(app->GetMainWindow()->GetHandle(), WM_COMMAND, static_cast<WPARAM>(command), 0);
  }
}

} // namespace

// --- Control bar -----------------------------------------------------------------

TControlBar::TControlBar(TWindow* parent, TTileDirection direction, TFont* font, TModule* module)
    : TGadgetWindow(parent, direction, font, module) {
  Margins =
      TGadgetMargins(TGadgetMargins::BorderUnits, ::GetSystemMetrics(SM_CXSIZEFRAME) + 2,
                     ::GetSystemMetrics(SM_CXSIZEFRAME) + 2, ::GetSystemMetrics(SM_CYFIXEDFRAME),
                     ::GetSystemMetrics(SM_CYFIXEDFRAME));
  WantTooltip = true;
}

bool TControlBar::PreProcessMsg(MSG& msg) {
  return TGadgetWindow::PreProcessMsg(msg);
}

// --- Control gadget --------------------------------------------------------------

TControlGadget::TControlGadget(TWindow& control, TBorderStyle style)
    : TGadget(control.GetId(), style), Control(&control) {
  // Has to be in the attributes before Create makes the window; it keeps the control from drawing
  // over overlapping siblings.
  Control->GetAttr().Style |= WS_CLIPSIBLINGS;
}

// The gadget owns the control although it arrives as a reference, so it must be allocated with
// new. Its window is destroyed before the object is deleted.
TControlGadget::~TControlGadget() {
  if (Control) {
    if (Control->GetHandle()) {
      Control->Destroy(0);
    }
    delete Control;
  }
}

// Called from both Inserted and Created. A gadget inserted before its window has a handle only
// gets its parent set, and Created finishes the job; if the control already has a handle, nothing
// is created twice.
void TControlGadget::CreateControl() {
  if (!Control || !Window) {
    return;
  }
  Control->SetParent(Window);
  if (Window->GetHandle() && !Control->GetHandle()) {
    Control->Create();
    // Shows the control without activating it, so the focus stays where it was.
    Control->ShowWindow(SW_SHOWNA);
  }
}

void TControlGadget::Inserted() {
  CreateControl();
}

void TControlGadget::Created() {
  CreateControl();
  TTooltip* const tooltip = TGadgetWindow::GetTooltip();
  if (tooltip && tooltip->GetHandle() && Control && Control->GetHandle()) {
    // The control is a window of its own and receives the mouse itself, so it is registered as a
    // tool by its handle. Removed must name the same pair of handles.
    tooltip->AddTool(TToolInfo(Window->GetHandle(), Control->GetHandle()));
  }
}

void TControlGadget::Removed() {
  if (!Control) {
    return;
  }
  TTooltip* const tooltip = TGadgetWindow::GetTooltip();
  if (Window && Window->GetHandle() && tooltip && Control->GetHandle()) {
    tooltip->DeleteTool(TToolInfo(Window->GetHandle(), Control->GetHandle()));
  }
  // Only detaches the control; its window and object live on until the gadget's destructor.
  Control->SetParent(nullptr);
}

void TControlGadget::SetBounds(TRect const& bounds) {
  TGadget::SetBounds(bounds);
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  GetOuterSizes(left, right, top, bottom);
  // Splits the outer sizes evenly, which centres the control even if the margins differ: left 6
  // and right 2 give 4 on each side. The halves round down, so 5 and 2 give 3 each.
  int const dx = (left + right) / 2;
  int const dy = (top + bottom) / 2;
  TRect const inner(Bounds.left + dx, Bounds.top + dy, Bounds.right - dx, Bounds.bottom - dy);
  if (Control) {
    // Kept up to date even without a handle, so a control created later has its place ready.
    Control->GetAttr().X = inner.left;
    Control->GetAttr().Y = inner.top;
    Control->GetAttr().W = inner.Width();
    Control->GetAttr().H = inner.Height();
    if (Control->GetHandle()) {
      Control->SetWindowPos(nullptr, inner, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void TControlGadget::GetDesiredSize(TSize& size, bool horizontal) {
  TGadget::GetDesiredSize(size, horizontal);
  if (Control) {
    // W and H are the values SetBounds last wrote, or the control's initial ones before any
    // layout.
    if (ShrinkWrapWidth) {
      size.cx += Control->GetAttr().W;
    }
    if (ShrinkWrapHeight) {
      size.cy += Control->GetAttr().H;
    }
  }
  // A size of zero or more set explicitly replaces the whole sum, borders included; a negative one
  // means none was set.
  if (DesiredWidth >= 0) {
    size.cx = DesiredWidth;
  }
  if (DesiredHeight >= 0) {
    size.cy = DesiredHeight;
  }
}

void TControlGadget::InvalidateRect(TRect const& rect, bool erase) {
  TGadget::InvalidateRect(rect, erase);
  // Painting the bar does not repaint a child window, so the control is invalidated as well, all
  // of it whatever rect says.
  if (Control && Control->GetHandle()) {
    Control->Invalidate(erase);
  }
}

void TControlGadget::Update() {
  TGadget::Update();
  if (Control && Control->GetHandle()) {
    Control->UpdateWindow();
  }
}

// --- Text panes --------------------------------------------------------------------

TTextGadget::TTextGadget(int id, TBorderStyle style, TAlign align, unsigned numChars,
                         char const* text, TFont* font)
    : TGadget(id, style), TextColor(TColor::SysBtnText), Align(align), NumChars(numChars),
      Font(font) {
  int const frame = ::GetSystemMetrics(SM_CXFIXEDFRAME);
  Margins = TGadgetMargins(TGadgetMargins::LayoutUnits, frame, frame, 0, 0);
  ShrinkWrapWidth = ShrinkWrapHeight = true;
  // A virtual call in a constructor cannot reach an override, so the first text of a TextGadget is
  // also stored by this version.
  TTextGadget::SetText(text);
}

TTextGadget::~TTextGadget() {
  delete[] Text;
  // The pane owns the font it was given; the window's font, which PaneFont falls back on, is never
  // deleted here.
  delete Font;
}

TFont* TTextGadget::PaneFont() const {
  if (Font) {
    return Font;
  }
  return Window ? &Window->GetFont() : nullptr;
}

// Copies the text and returns the old length, which TextGadget::SetText needs to judge the change.
// The old buffer is freed first, so text must not point into it; both callers have already
// returned if it is the same pointer.
int TTextGadget::StoreText(char const* text) {
  int const oldLength = TextLen;
  delete[] Text;
  Text = nullptr;
  TextLen = 0;
  if (text) {
    TextLen = static_cast<int>(std::strlen(text));
    Text = new char[static_cast<std::size_t>(TextLen) + 1];
    std::memcpy(Text, text, static_cast<std::size_t>(TextLen) + 1);
  }
  return oldLength;
}

namespace {

// Equal texts, a null text equal only to a null text.
bool SameText(char const* a, char const* b) {
  if (a == b) {
    return true;
  }
  return a && b && std::strcmp(a, b) == 0;
}

} // namespace

void TTextGadget::SetText(char const* text) {
  if (SameText(text, Text)) {
    return;
  }
  StoreText(text);
  if (Window) {
    Window->GadgetChangedSize(*this);
  }
  TRect inner;
  GetInnerRect(inner);
  InvalidateRect(inner, false);
}

void TTextGadget::GetDesiredSize(TSize& size, bool horizontal) {
  TGadget::GetDesiredSize(size, horizontal);
  AddTextSize(size, false);
}

// Shrink-wrapped text adds its width to the size passed in. Otherwise the width is replaced by
// room for NumChars characters, which is why the outer sizes are added again: 10 characters of 6
// pixels with 4 on each side give 68. A null text takes this second way too.
void TTextGadget::AddTextSize(TSize& size, bool averageWidth) {
  TFont* const font = PaneFont();
  if (font == nullptr) {
    return;
  }
  TMeasure const measure(*font);
  if (ShrinkWrapWidth && Text) {
    size.cx += measure.Width(Text, TextLen);
  } else {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    GetOuterSizes(left, right, top, bottom);
    int const charWidth =
        averageWidth ? measure.Metrics.tmAveCharWidth : measure.Metrics.tmMaxCharWidth;
    size.cx = static_cast<int>(NumChars) * charWidth + left + right;
  }
  if (ShrinkWrapHeight) {
    size.cy += measure.Metrics.tmHeight + 2;
  }
}

void TTextGadget::Paint(TDC& dc) {
  PaintBorder(dc, false);
  TRect inner;
  GetInnerRect(inner);
  int x = inner.left;
  HDC const hdc = dc.GetHDC();
  if (TFont* const font = PaneFont()) {
    HGDIOBJ const old = ::SelectObject(hdc, font->GetGdiHandle());
    SIZE extent{};
    ::GetTextExtentPoint32A(hdc, Text ? Text : "", TextLen, &extent);
    ::SelectObject(hdc, old);
    // Text wider than the pane stays at the left, so its beginning remains visible. With 100
    // pixels of room and 60 of text, centring adds 20 and right alignment 40.
    if (Align != Left && extent.cx < inner.Width()) {
      int const spare = inner.Width() - extent.cx;
      x += Align == Center ? spare / 2 : spare;
    }
  }
  HGDIOBJ const oldFont = ::SelectObject(hdc, GetFont(FontGui).GetGdiHandle());
  ::SetBkColor(hdc, ::GetSysColor(COLOR_BTNFACE));
  ::SetTextColor(hdc, GetEnabled() ? TextColor.GetValue() : ::GetSysColor(COLOR_GRAYTEXT));
  TSize bitmapSize;
  if (TBitmap* const bitmap = GetBackgroundBitmap(BkgndDockingEdge, &bitmapSize)) {
    CopyBitmapOverRect(dc, *bitmap, bitmapSize, inner);
    // Opaque text would wipe out the bitmap just copied. In the other branch ETO_OPAQUE does the
    // erasing, filling the pane and drawing the text in one call.
    int const mode = ::SetBkMode(hdc, TRANSPARENT);
    ::ExtTextOutA(hdc, x, inner.top, ETO_CLIPPED, &inner, Text ? Text : "",
                  static_cast<UINT>(TextLen), nullptr);
    ::SetBkMode(hdc, mode);
  } else {
    ::ExtTextOutA(hdc, x, inner.top, ETO_CLIPPED | ETO_OPAQUE, &inner, Text ? Text : "",
                  static_cast<UINT>(TextLen), nullptr);
  }
  ::SelectObject(hdc, oldFont);
}

TextGadget::TextGadget(int id, TBorderStyle style, TAlign align, unsigned numChars,
                       char const* text)
    : TTextGadget(id, style, align, numChars, text, nullptr), TextRGB(::GetSysColor(COLOR_BTNTEXT)),
      BackRGB(::GetSysColor(COLOR_BTNFACE)) {}

void TextGadget::SetText(char const* text) {
  // The text, not the pointer, decides: a caller that reuses its buffer
  // still sees its new text.
  if (SameText(text, Text)) {
    return;
  }
  int const oldLength = StoreText(text);
  int const change = TextLen - oldLength;
  // Small changes skip the layout so that a running value does not keep moving the bar. "x 1:
  // 1024" to "x 1: 512" is a change of -1 and only repaints, while "0 dB" to "6.02 dB" is 3, still
  // within the limit, and is caught by OutgrowsPane.
  if (Window && (change > 3 || change < -3 || OutgrowsPane())) {
    Window->GadgetChangedSize(*this);
  }
  // The old text reached into the margins too: a shorter one left the end
  // of it there ("x 1: 1024" then "x 1: 512" showed a dot after the 2).
  InvalidateRect(TextClip(), true);
}

TRect TextGadget::TextClip() const {
  TRect inner;
  GetInnerRect(inner);
  // TextIndent is negative until the first Paint works it out; until then the clip is just the
  // inner rectangle.
  int const indent = TextIndent < 0 ? 0 : TextIndent;
  return TRect(inner.left - indent, inner.top, inner.right + indent, inner.bottom);
}

// A few characters more can still be wider than the pane ("0 dB" becoming
// "6.02 dB"): the end of the text, often its unit, would be cut off.
bool TextGadget::OutgrowsPane() {
  TFont* const font = PaneFont();
  // Without shrink wrapping the width comes from NumChars, so a new layout would not make room for
  // a longer text.
  if (!ShrinkWrapWidth || Text == nullptr || font == nullptr) {
    return false;
  }
  TMeasure const measure(*font);
  TRect inner;
  GetInnerRect(inner);
  return measure.Width(Text, TextLen) > inner.Width();
}

void TextGadget::GetDesiredSize(TSize& size, bool horizontal) {
  // Goes straight to TGadget, since TTextGadget's version would add the text's size a first time.
  TGadget::GetDesiredSize(size, horizontal);
  AddTextSize(size, true);
}

void TextGadget::Paint(TDC& dc) {
  PaintBorder(dc, false);
  // Worked out at the first paint because the margins need the window's font height, and kept from
  // then on.
  if (TextIndent < 0 && Window) {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    Margins.GetPixels(left, right, top, bottom, Window->GetFontHeight());
    TextIndent = left;
  }
  TRect inner;
  GetInnerRect(inner);
  // Wider than the inner rectangle by the indent on both sides, so the opaque fill below also
  // clears text left in the margins.
  TRect const clip = TextClip();
  HDC const hdc = dc.GetHDC();
  TFont* const font = PaneFont();
  HGDIOBJ const oldFont = font ? ::SelectObject(hdc, font->GetGdiHandle()) : nullptr;
  int x = inner.left;
  if (Align != Left) {
    SIZE extent{};
    ::GetTextExtentPoint32A(hdc, Text ? Text : "", TextLen, &extent);
    if (extent.cx < inner.Width()) {
      int const spare = inner.Width() - extent.cx;
      x += Align == Center ? spare / 2 : spare;
    }
  }
  ::SetBkColor(hdc, BackRGB);
  ::SetTextColor(hdc, TextRGB);
  ::ExtTextOutA(hdc, x, inner.top, ETO_CLIPPED | ETO_OPAQUE, &clip, Text ? Text : "",
                static_cast<UINT>(TextLen), nullptr);
  if (oldFont) {
    ::SelectObject(hdc, oldFont);
  }
}

void TextGadget::LButtonDown(unsigned modKeys, TPoint& point) {
  // A non-zero command replaces the base class's handling of the press entirely.
  if (LeftCommand) {
    PostToMainWindow(Window, LeftCommand);
    return;
  }
  TTextGadget::LButtonDown(modKeys, point);
}

void TextGadget::RButtonDown(unsigned modKeys, TPoint& point) {
  if (RightCommand) {
    PostToMainWindow(Window, RightCommand);
    return;
  }
  // Without a command of its own the right button acts as the left one and so posts LeftCommand if
  // that is set.
  LButtonDown(modKeys, point);
}

// --- Mode panes --------------------------------------------------------------------

TModeGadget::TModeGadget(int virtualKey, char const* text, int id, TBorderStyle style, TAlign align,
                         TFont* font)
    : TTextGadget(id, style, align, 10, text, font), VirtualKey(virtualKey) {
  SetShrinkWrap(true, true);
}

void TModeGadget::OnIdle() {
  TTextGadget::OnIdle();
  // GetKeyState has the toggle state in its lowest bit and "held down" in its highest. Lock keys
  // and Insert use the first, other keys the second; the result becomes the enabled state, which
  // Paint shows as normal or grey text.
  SHORT const state = ::GetKeyState(VirtualKey);
  bool const toggle = VirtualKey == VK_CAPITAL || VirtualKey == VK_INSERT ||
                      VirtualKey == VK_NUMLOCK || VirtualKey == VK_SCROLL;
  SetEnabled(toggle ? (state & 1) != 0 : (state & 0x8000) != 0);
}

// --- Bitmap gadget -----------------------------------------------------------------

TBitmapGadget::TBitmapGadget(TResId resId, int id, TBorderStyle style, int numImages,
                             int startImage, bool sharedCels)
    : TGadget(id, style),
      ResId(sharedCels
                ? 0
                : static_cast<int>(reinterpret_cast<INT_PTR>(static_cast<char const*>(resId)))),
      BaseIndex(sharedCels
                    ? static_cast<int>(reinterpret_cast<INT_PTR>(static_cast<char const*>(resId)))
                    : 0),
      CurrentImage(startImage), NumImages(numImages) {}

TBitmapGadget::~TBitmapGadget() {
  delete CelArray;
}

// A ResId of 0 marks shared cells: the constructor then put the number it was given into
// BaseIndex, and the strip belongs to the window. Only CelArray is this gadget's to delete.
TCelArray* TBitmapGadget::Strip() const {
  if (ResId == 0) {
    return Window ? Window->GetSharedCelArray() : nullptr;
  }
  return CelArray;
}

// Also serves as the loader: GetDesiredSize and Paint call it when the strip is missing. The
// system colours are mapped into the cells, so a colour change means loading the resource afresh.
void TBitmapGadget::SysColorChange() {
  delete CelArray;
  CelArray = nullptr;
  if (ResId == 0) {
    return;
  }
  // Looks in the gadget's own module, then the window's, and finally the running program.
  TModule* const module = Module ? Module : Window ? Window->GetLocalizedRsc() : nullptr;
  HINSTANCE const instance = module ? module->GetHandle() : ::GetModuleHandleA(nullptr);
  try {
    TDib dib(instance, TResId(ResId));
    if (dib.IsOK()) {
      dib.MapUIColors(15);
      CelArray = new TCelArray(dib, NumImages);
    }
  } catch (...) {
    // A failed load is not passed on: the gadget draws only its border, adds no cell size, and
    // tries again at the next size query or paint.
    CelArray = nullptr;
  }
}

void TBitmapGadget::GetDesiredSize(TSize& size, bool horizontal) {
  TGadget::GetDesiredSize(size, horizontal);
  if (ResId != 0 && CelArray == nullptr) {
    SysColorChange();
  }
  if (TCelArray* const strip = Strip()) {
    size += strip->GetCellSize();
  }
}

void TBitmapGadget::SetBounds(TRect const& bounds) {
  TGadget::SetBounds(bounds);
}

void TBitmapGadget::Paint(TDC& dc) {
  PaintBorder(dc, false);
  if (ResId != 0 && CelArray == nullptr) {
    SysColorChange();
  }
  if (TCelArray* const strip = Strip()) {
    TRect inner;
    GetInnerRect(inner);
    // In a shared strip the gadget's images start at BaseIndex: base 12 and image 2 draw cell 14.
    // With a strip of its own the base is 0.
    strip->BitBlt(BaseIndex + CurrentImage, dc, inner.left, inner.top);
  }
}

// Returns the image shown before, so a caller can put it back. Choosing the current image again
// causes no repaint; immediate paints before returning instead of waiting for the next paint
// message.
int TBitmapGadget::SelectImage(int image, bool immediate) {
  int const previous = CurrentImage;
  if (image != CurrentImage) {
    CurrentImage = image;
    Invalidate(false);
    if (immediate) {
      Update();
    }
  }
  return previous;
}
