/*
 * Measures, places, draws and hit-tests a single row of text, bitmap, icon and space elements.
 * UpdateSizeData asks each element for its size, derives the line height from the elements that
 * report a descent, gives each its Rect and then finds the caret's x; drawing and hit tests rely
 * on those rectangles. The painting also remembers the font, metrics, colours and background mode
 * of the current device context, and PrepareDc changes only what differs. That memory holds for
 * one context at a time, so every pass starts with InitDrawingContext and ends with
 * EndDrawingContext.
 */
#include "framework/valueedit/TLinePainting.h"

#include "foundation/memory/NH_Heap.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TIcon.h"
#include "framework/graphics/TOutputBitmap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

NH_Heap& ElementHeap() {
  // Built on first use, so an element can be created whatever the order in which static objects
  // are initialised.
  static NH_Heap s_lineElementHeap(0, "LineElements");
  return s_lineElementHeap;
}

unsigned long g_colorCountForTest = 0;

COLORREF const kBarHighColor = RGB(231, 212, 255);
COLORREF const kBarLowColor = RGB(0, 255, 255);

// The 8-bit form GDI measures and draws.
TString<char> Narrow(TString<unsigned short> const& text) {
  // Measuring, drawing and hit tests all go through this form, so character positions and counts
  // are those of the 8-bit text.
  return text.to_astr();
}

} // namespace

void SetLinePaintingColorCountForTest(unsigned long colors) {
  g_colorCountForTest = colors;
}

// --- TLineElement ------------------------------------------------------------

TLineElement::TLineElement(int fixedWidth, EAbsolutePosition alignment)
    : Alignment(alignment), FixedWidth(fixedWidth) {}

TLineElement::~TLineElement() = default;

// The derived element classes inherit this operator, so size is that of the actual element. It
// pairs with the operator delete below; a block from another allocator must not end up there.
void* TLineElement::operator new(std::size_t size) {
  return ElementHeap().AllocBytes(size, 0);
}

void TLineElement::operator delete(void* block) {
  NH_Heap::Free(block);
}

int TLineElement::FindAtom(TDC&, TPoint const&, bool) const {
  return -1;
}

int TLineElement::ComputeCaretPosition(TDC&, int) {
  return 0;
}

// Needs the NaturalWidth set by ComputeSize. With x = 10, FixedWidth = 40 and NaturalWidth = 25,
// right alignment gives 25 and centring gives 10 + 15 / 2 = 17. A negative FixedWidth means the
// element is as wide as its content, so there is nothing to shift.
int TLineElement::AdjustLeftPosition(int x) const {
  if (FixedWidth < 0) {
    return x;
  }
  if (Alignment & PosRight) {
    return x + FixedWidth - NaturalWidth;
  }
  if (Alignment & PosHCentre) {
    return x + (FixedWidth - NaturalWidth) / 2;
  }
  return x;
}

// --- TTextElement ------------------------------------------------------------

TTextElement::TTextElement(TString<unsigned short> const& text, TFont const& font,
                           TColor background, TColor textColor, int fixedWidth,
                           EAbsolutePosition alignment)
    : TLineElement(fixedWidth, alignment), Text(text), Background(background), TextColor(textColor),
      Font(font) {}

// Allocates on the element heap through the inherited operator new. The element has no Painting
// until it is added to one, and must not be measured or drawn before that.
TTextElement* TTextElement::Create(TString<unsigned short> const& text, TFont const& font,
                                   TColor background, TColor textColor, int fixedWidth,
                                   EAbsolutePosition alignment) {
  return new TTextElement(text, font, background, textColor, fixedWidth, alignment);
}

// Rect and NaturalWidth keep the measure of the former text until UpdateSizeData runs again.
void TTextElement::SetText(TString<unsigned short> const& text) {
  Text = text;
}

void TTextElement::SetColors(TColor background, TColor textColor) {
  Background = background;
  TextColor = textColor;
}

TSize TTextElement::ComputeSize(TDC& dc) {
  // The font has to be current before the metrics are read, because GetTextMetrics answers for the
  // font PrepareDc selected last.
  Painting->PrepareDc(dc, Font, Background, TextColor);
  Descent = Painting->GetTextMetrics().tmDescent;
  TString<char> const text = Narrow(Text);
  TSize extent(0, 0);
  ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.GetLength()), &extent);
  // An empty run still has the font's height, so that it sits on the line.
  extent.cy = std::max<int>(extent.cy, Painting->GetTextMetrics().tmHeight);
  // The width of the text alone is kept apart from the returned width, so that AdjustLeftPosition
  // can place the text inside a wider fixed field.
  NaturalWidth = extent.cx;
  return TSize(std::max<int>(extent.cx, FixedWidth), extent.cy);
}

void TTextElement::Draw(TDC& dc) {
  Painting->PrepareDc(dc, Font, Background, TextColor);
  TString<char> const text = Narrow(Text);
  int const count = static_cast<int>(text.GetLength());
  // Each character goes where the extents that laid the line out put it.
  // Left to its own advances, the system may draw a run narrower than its
  // extent (Wine does with its small fonts): every run after the first then
  // starts with a gap, and caret and hit tests miss the glyphs.
  std::vector<int> advances(static_cast<std::size_t>(count));
  SIZE extent{};
  // An empty text skips the measuring but still reaches the output call, which fills the element's
  // rectangle when the background is opaque.
  bool const placed = count > 0 && ::GetTextExtentExPointA(dc, text.c_str(), count, 0, nullptr,
                                                           advances.data(), &extent) != FALSE;
  // The system answers running totals, while the output call wants single advances: 6, 10, 17
  // becomes 6, 4, 7. Going from the end backwards keeps each previous total intact until it has
  // been subtracted.
  for (int i = count - 1; placed && i > 0; --i) {
    advances[static_cast<std::size_t>(i)] -= advances[static_cast<std::size_t>(i - 1)];
  }
  // A transparent run is only clipped to its rectangle, so the value bar or background painted
  // before it shows through; an opaque run fills the rectangle with its own colour. The y passed
  // is the baseline, as InitDrawingContext sets baseline alignment.
  bool const transparent = Background == TColor::Transparent;
  ::ExtTextOutA(dc, AdjustLeftPosition(Rect.left), Rect.bottom - Descent,
                transparent ? ETO_CLIPPED : ETO_OPAQUE, &Rect, text.c_str(),
                static_cast<UINT>(count), placed ? advances.data() : nullptr);
  // The caret is a column one pixel wide, inverted after the text is drawn so that it shows on top
  // of the glyphs. Its x comes from the last UpdateSizeData.
  if (Painting->GetElementWithCaret() == this && Painting->CaretVisibility()) {
    int const x = Painting->GetCaretX();
    RECT const column{x, Rect.top, x + 1, Rect.bottom};
    ::InvertRect(dc, &column);
  }
}

int TTextElement::FindAtom(TDC& dc, TPoint const& point, bool nearest) const {
  if (Text.IsEmpty()) {
    return -1;
  }
  Painting->PrepareDc(dc, Font, Background, TextColor);
  TString<char> const text = Narrow(Text);
  // The point is relative to the element, so the walk starts at the content's offset within it and
  // not at Rect.left.
  int right = AdjustLeftPosition(0);
  int const count = static_cast<int>(text.GetLength());
  for (int i = 0; i < count; ++i) {
    SIZE one{};
    ::GetTextExtentPoint32A(dc, text.c_str() + i, 1, &one);
    int const left = right;
    right += one.cx;
    if (right >= point.x) {
      // With character widths 6, 4 and 7, x = 9 falls in the second character, which spans 6 to
      // 10. Since 18 > 16 it lies in the right half: nearest answers 2, the caret place after the
      // character, and otherwise the answer is 1. Exactly in the middle, at x = 8, both answer 1.
      bool const rightHalf = point.x * 2 > left + right;
      return nearest && rightHalf ? i + 1 : i;
    }
  }
  // The point lies to the right of the last character.
  return -1;
}

// Measures the text before index as one run. With the content starting at 20 and running widths 6,
// 10, 17, index 2 gives 30. An index of 0 or less gives the start of the content, and one past the
// end gives the end of the text.
int TTextElement::ComputeCaretPosition(TDC& dc, int index) {
  int x = AdjustLeftPosition(Rect.left);
  if (index >= 1) {
    Painting->PrepareDc(dc, Font, Background, TextColor);
    TString<char> const text = Narrow(Text);
    SIZE extent{};
    ::GetTextExtentPoint32A(dc, text.c_str(), std::min(index, static_cast<int>(text.GetLength())),
                            &extent);
    x += extent.cx;
  }
  return x;
}

// --- TBitmapElement, TIconElement, TSpaceElement -----------------------------

TBitmapElement::TBitmapElement(TBitmap const& bitmap, int leadingGap, int trailingGap,
                               EAbsolutePosition alignment)
    : TLineElement(-1, alignment), Bitmap(&bitmap), LeadingGap(leadingGap),
      TrailingGap(trailingGap) {}

// The element keeps a pointer to the bitmap, which must therefore outlive it; the icon element
// does the same with its icon.
TBitmapElement* TBitmapElement::Create(TBitmap const& bitmap, int leadingGap, int trailingGap,
                                       EAbsolutePosition alignment) {
  return new TBitmapElement(bitmap, leadingGap, trailingGap, alignment);
}

TSize TBitmapElement::ComputeSize(TDC&) {
  // NaturalWidth leaves out the gaps, which are added only to the returned width. Descent stays at
  // -1, so a tall bitmap does not raise the line height.
  NaturalWidth = Bitmap->Width();
  return TSize(std::max(NaturalWidth + LeadingGap + TrailingGap, FixedWidth), Bitmap->Height());
}

void TBitmapElement::Draw(TDC& dc) {
  HDC const memory = ::CreateCompatibleDC(dc);
  // The former object is selected back before the memory context is deleted, so the element's
  // bitmap does not stay selected in it.
  HGDIOBJ const old = ::SelectObject(memory, static_cast<HBITMAP>(*Bitmap));
  ::BitBlt(dc, AdjustLeftPosition(Rect.left) + LeadingGap, Rect.top, Rect.Width(), Rect.Height(),
           memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

TIconElement::TIconElement(TIcon const& icon, int leadingGap, int trailingGap,
                           EAbsolutePosition alignment)
    : TLineElement(-1, alignment), Icon(&icon), LeadingGap(leadingGap), TrailingGap(trailingGap) {}

TIconElement* TIconElement::Create(TIcon const& icon, int leadingGap, int trailingGap,
                                   EAbsolutePosition alignment) {
  return new TIconElement(icon, leadingGap, trailingGap, alignment);
}

TSize TIconElement::ComputeSize(TDC&) {
  NaturalWidth = Icon->GetWidth();
  return TSize(std::max(NaturalWidth + LeadingGap + TrailingGap, FixedWidth), Icon->GetHeight());
}

void TIconElement::Draw(TDC& dc) {
  ::DrawIconEx(dc, AdjustLeftPosition(Rect.left) + LeadingGap, Rect.top, *Icon, Icon->GetWidth(),
               Icon->GetHeight(), 0, nullptr, DI_NORMAL);
}

TSpaceElement::TSpaceElement(int width)
    : TLineElement(-1, static_cast<EAbsolutePosition>(PosLeft | PosVCentre)), Width(width) {}

TSpaceElement* TSpaceElement::Create(int width) {
  return new TSpaceElement(width);
}

// The height of 0 makes the rectangle empty, so DrawLine skips the element. Its width still moves
// the elements after it, and FindAt can find it since it compares only x.
TSize TSpaceElement::ComputeSize(TDC&) {
  NaturalWidth = Width;
  return TSize(std::max(Width, FixedWidth), 0);
}

// --- TLinePainting -----------------------------------------------------------

TLinePainting::TLinePainting(bool valueBar) : Elements(true), ValueBar(valueBar) {}

TLinePainting::~TLinePainting() = default;

COLORREF TLinePainting::BarColor(TDC& dc) {
  unsigned long colors = g_colorCountForTest;
  if (colors == 0) {
    int const bits = ::GetDeviceCaps(dc, BITSPIXEL) * ::GetDeviceCaps(dc, PLANES);
    // The cap keeps the shift within a 32-bit long. A depth of 8 bits gives 256 colours and the
    // low colour; 16 bits give 65536 and the high one.
    colors = bits >= 31 ? 0x7FFFFFFFul : 1ul << bits;
  }
  return colors <= 256 ? kBarLowColor : kBarHighColor;
}

// Sets the back pointer that text elements use for the context, the metrics and the caret, so it
// has to happen before the element is measured.
void TLinePainting::Add(TLineElement* element) {
  element->Painting = this;
  Elements.Append(element);
  LayoutDirty = true;
}

void TLinePainting::Prepend(TLineElement* element) {
  element->Painting = this;
  Elements.Prepend(element);
  LayoutDirty = true;
}

void TLinePainting::AddSpace(int width) {
  Add(TSpaceElement::Create(width));
}

void TLinePainting::Clear() {
  Elements.DeleteAll();
  // The caret's element is gone with the others, so the pointer must not survive them.
  CaretElement = nullptr;
  LayoutDirty = true;
}

// Stops at the first element for which fn answers false. The next element is read after fn
// returns, so fn must not delete the one it is given.
void TLinePainting::ForEachElement(bool (*fn)(TLineElement*, void*), void* data) {
  for (TLineElement* e = GetFirstElement(); e; e = Next(e)) {
    if (!fn(e, data)) {
      return;
    }
  }
}

// Also turns the caret visible. CaretX stays 0 until the next UpdateSizeData computes it, and a
// null element means no caret.
void TLinePainting::SetCaretPosition(TLineElement* element, int index) {
  CaretElement = element;
  CaretIndex = index;
  CaretX = 0;
  CaretVisible = true;
}

// Reads the context's state afresh, since it may be another context or have changed since the last
// pass; stale values would make PrepareDc skip a change that is needed.
void TLinePainting::InitDrawingContext(TDC& dc) {
  CurrentFont = static_cast<HFONT>(::GetCurrentObject(dc, OBJ_FONT));
  ::GetTextMetricsA(dc, &Metrics);
  CurrentBackground = ::GetBkColor(dc);
  CurrentText = ::GetTextColor(dc);
  CurrentBkMode = ::GetBkMode(dc);
  SavedAlign = ::GetTextAlign(dc);
  ::SetTextAlign(dc, TA_BASELINE);
  HDC const attribute = dc.GetAttributeHDC();
  if (attribute && attribute != dc.GetHDC()) {
    ::SetTextAlign(attribute, TA_BASELINE);
  }
}

// Puts back only the text alignment. The callers in this painting remember the font and select it
// back themselves.
void TLinePainting::EndDrawingContext(TDC& dc) {
  ::SetTextAlign(dc, SavedAlign);
  HDC const attribute = dc.GetAttributeHDC();
  if (attribute && attribute != dc.GetHDC()) {
    ::SetTextAlign(attribute, SavedAlign);
  }
}

void TLinePainting::PrepareDc(TDC& dc, TFont const& font, TColor background, TColor textColor) {
  HFONT const handle = font;
  if (handle != CurrentFont) {
    ::SelectObject(dc, handle);
    CurrentFont = handle;
    ::GetTextMetricsA(dc, &Metrics);
  }
  COLORREF const text = textColor.GetValue();
  if (text != CurrentText) {
    ::SetTextColor(dc, text);
    CurrentText = text;
  }
  if (background == TColor::Transparent) {
    if (CurrentBkMode != TRANSPARENT) {
      ::SetBkMode(dc, TRANSPARENT);
      CurrentBkMode = TRANSPARENT;
    }
    // The background colour is not used in transparent mode, so it is left as it is.
    return;
  }
  if (CurrentBkMode != OPAQUE) {
    ::SetBkMode(dc, OPAQUE);
    CurrentBkMode = OPAQUE;
  }
  COLORREF const back = background.GetValue();
  if (back != CurrentBackground) {
    ::SetBkColor(dc, back);
    CurrentBackground = back;
  }
}

void TLinePainting::UpdateSizeData(TDC& dc, int height, int x) {
  TotalWidth = 0;
  int ascent = 0;
  int descent = 0;
  for (TLineElement* e = GetFirstElement(); e; e = Next(e)) {
    TSize const size = e->ComputeSize(dc);
    e->Rect = TRect(0, 0, size.cx, size.cy);
    TotalWidth += size.cx;
    // Only elements with a descent shape the line. Texts of height 16 with descent 3 and height 20
    // with descent 5 give ascent 15 and descent 5, so a line of 20.
    if (e->Descent >= 0) {
      descent = std::max(descent, e->Descent);
      ascent = std::max(ascent, static_cast<int>(size.cy) - e->Descent);
    }
  }
  LineHeight = ascent + descent;
  int const top = (height - LineHeight) / 2;
  for (TLineElement* e = GetFirstElement(); e; e = Next(e)) {
    int const h = e->Rect.Height();
    int dy = 0;
    if (h != LineHeight) {
      if (e->Alignment & PosBottom) {
        // Puts texts on one baseline: in the line above, the text of height 16 gets 3 + 20 - 16 -
        // 5 = 2, so its baseline lies at 2 + 13 = 15, like that of the taller one. For a descent
        // of -1 the bottom edge comes one pixel above the baseline.
        dy = e->Descent + LineHeight - h - descent;
      } else if (e->Alignment & PosVCentre) {
        // Negative for an element taller than the line, which then sticks out on both sides:
        // height 32 in a line of 20 gives -6.
        dy = (LineHeight - h) / 2;
      }
    }
    e->Rect.Shift(x, top + dy);
    x += e->Rect.Width();
  }
  // Has to follow the placing loop, because the caret's x is counted from its element's final
  // Rect.
  if (CaretElement) {
    CaretX = CaretElement->ComputeCaretPosition(dc, CaretIndex);
  }
  LayoutDirty = false;
}

TSize TLinePainting::ComputeSize(int x) {
  TScreenDC dc;
  InitDrawingContext(dc);
  HGDIOBJ const font = ::GetCurrentObject(dc, OBJ_FONT);
  // The height passed is the line height of the former layout, so the vertical places are
  // provisional; DrawLine lays the line out again for its own rectangle.
  UpdateSizeData(dc, LineHeight, x);
  ::SelectObject(dc, font);
  EndDrawingContext(dc);
  return TSize(TotalWidth, LineHeight);
}

TSize TLinePainting::DrawLine(TDC& dc, TRect const& rect, int x, TColor background,
                              EBackgroundBitmap backgroundBitmap, float ratio) {
  TSize const size(rect.Width(), rect.Height());
  if (size.cx <= 0 || size.cy <= 0) {
    return TSize(0, 0);
  }
  TOutputBitmap output(dc, size, "LinePaint");
  TBitmap* const bitmap = output.GetBitmap();
  if (bitmap == nullptr) {
    return TSize(0, 0);
  }
  TMemoryDC memory(dc);
  memory.Select(*bitmap);
  InitDrawingContext(memory);
  HGDIOBJ const font = ::GetCurrentObject(memory, OBJ_FONT);
  // Laid out on every draw, whatever LayoutDirty says, as height and x may differ from the last
  // time. The places are relative to the off-screen bitmap.
  UpdateSizeData(memory, size.cy, x);

  TRect const area(0, 0, size.cx, size.cy);
  TRect rest = area;
  if (ValueBar && ratio > 0) {
    // Rounds up, so that the smallest positive ratio still shows one column: a width of 101 at
    // 0.25 gives 26. The remaining background starts at that column, and from a ratio of 1 nothing
    // is left of it.
    int const bar =
        ratio >= 1 ? size.cx : std::min<int>(size.cx, static_cast<int>(std::ceil(size.cx * ratio)));
    TRect const filled(0, 0, bar, size.cy);
    ::SetBkColor(memory, BarColor(dc));
    ::ExtTextOutA(memory, 0, 0, ETO_OPAQUE, &filled, nullptr, 0, nullptr);
    rest.left = bar;
  }
  if (rest.left < rest.right) {
    bool painted = false;
    if (backgroundBitmap != BkgndNone && GetBackgroundBitmap(backgroundBitmap) != nullptr) {
      painted = PaintBitmapBackground(memory, backgroundBitmap, rest);
    }
    // The plain colour stands in when no background bitmap is wanted or available, or when
    // painting it did not succeed.
    if (!painted) {
      ::SetBkColor(memory, background.GetValue());
      ::ExtTextOutA(memory, 0, 0, ETO_OPAQUE, &rest, nullptr, 0, nullptr);
    }
  }
  // The fills changed the context's colour behind the painting's back.
  CurrentBackground = ::GetBkColor(memory);

  for (TLineElement* e = GetFirstElement(); e; e = Next(e)) {
    TRect both;
    if (::IntersectRect(&both, &e->Rect, &area)) {
      e->Draw(memory);
    }
  }
  ::BitBlt(dc, rect.left, rect.top, size.cx, size.cy, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, font);
  EndDrawingContext(memory);
  memory.RestoreBitmap();
  return TSize(TotalWidth, LineHeight);
}

TLineElement* TLinePainting::FindAt(TDC& dc, TPoint const& point, TRect const& rect, int x,
                                    int* index, bool nearest) {
  if (!rect.Contains(point)) {
    return nullptr;
  }
  InitDrawingContext(dc);
  HGDIOBJ const font = ::GetCurrentObject(dc, OBJ_FONT);
  // While the layout is current it is used as it stands, and then x and the height of rect play no
  // part.
  if (LayoutDirty) {
    UpdateSizeData(dc, rect.Height(), x);
  }
  TLineElement* found = nullptr;
  for (TLineElement* e = GetFirstElement(); e; e = Next(e)) {
    // The right edge is excluded, so a point on the border of two neighbours belongs to the
    // second. Only x decides here; rect has already bounded y.
    if (point.x >= e->Rect.left && point.x < e->Rect.right) {
      found = e;
      break;
    }
  }
  // When no element is found, index is left unchanged.
  if (found && index) {
    *index =
        found->FindAtom(dc, TPoint(point.x - found->Rect.left, point.y - found->Rect.top), nearest);
  }
  ::SelectObject(dc, font);
  EndDrawingContext(dc);
  return found;
}
