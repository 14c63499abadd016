// One line of elements (text runs with their own font and colours, bitmaps,
// icons, fixed spaces) laid out on a common baseline, drawn flicker-free
// through an off-screen bitmap with an optional value bar behind it, with a
// caret inside one text element and a hit test that finds the element and
// the character under a point. The value edit controls paint their tokens
// with it.
#ifndef FRAMEWORK_VALUEEDIT_TLINEPAINTING_H
#define FRAMEWORK_VALUEEDIT_TLINEPAINTING_H

#include "foundation/core/TDoubleList.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TFont.h"
#include "framework/window/TWindow.h"

#include <windows.h>

#include <cstddef>

class TBitmap;
class TDC;
class TEditToken;
class TIcon;
class TLinePainting;

class UVELLE_API TLineElement : public TListElement {
public:
  TLineElement(int fixedWidth, EAbsolutePosition alignment);
  ~TLineElement() override;

  // Elements come from the library's own element heap.
  static void* operator new(std::size_t size);
  static void operator delete(void* block);

  virtual TSize ComputeSize(TDC& dc) = 0;
  virtual void Draw(TDC& dc) = 0;
  // The character index at a point relative to the element's top-left; -1
  // for elements without characters.
  virtual int FindAtom(TDC& dc, TPoint const& point, bool nearest) const;
  // The x of the caret before character index.
  virtual int ComputeCaretPosition(TDC& dc, int index);

  // Where the content starts when the element lies at x.
  int AdjustLeftPosition(int x) const;

  TEditToken* Owner = nullptr;
  int StartIndex = 0;
  EAbsolutePosition Alignment;
  TRect Rect;
  // The font's descent for text; -1 for the kinds that do not take part in
  // the baseline.
  int Descent = -1;
  int FixedWidth;
  int NaturalWidth = 0;
  TLinePainting* Painting = nullptr;
};

class UVELLE_API TTextElement : public TLineElement {
public:
  TTextElement(TString<unsigned short> const& text, TFont const& font, TColor background,
               TColor textColor, int fixedWidth, EAbsolutePosition alignment);
  static TTextElement* Create(TString<unsigned short> const& text, TFont const& font,
                              TColor background, TColor textColor, int fixedWidth,
                              EAbsolutePosition alignment);

  TSize ComputeSize(TDC& dc) override;
  void Draw(TDC& dc) override;
  int FindAtom(TDC& dc, TPoint const& point, bool nearest) const override;
  int ComputeCaretPosition(TDC& dc, int index) override;

  void SetText(TString<unsigned short> const& text);
  void SetColors(TColor background, TColor textColor);
  TString<unsigned short> const& GetText() const { return Text; }
  TColor GetBackground() const { return Background; }
  TColor GetTextColor() const { return TextColor; }

private:
  TString<unsigned short> Text;
  TColor Background;
  TColor TextColor;
  TFont Font;
};

class UVELLE_API TBitmapElement : public TLineElement {
public:
  TBitmapElement(TBitmap const& bitmap, int leadingGap, int trailingGap,
                 EAbsolutePosition alignment);
  static TBitmapElement* Create(TBitmap const& bitmap, int leadingGap, int trailingGap,
                                EAbsolutePosition alignment);
  TSize ComputeSize(TDC& dc) override;
  void Draw(TDC& dc) override;

private:
  TBitmap const* Bitmap;
  int LeadingGap;
  int TrailingGap;
};

class UVELLE_API TIconElement : public TLineElement {
public:
  TIconElement(TIcon const& icon, int leadingGap, int trailingGap, EAbsolutePosition alignment);
  static TIconElement* Create(TIcon const& icon, int leadingGap, int trailingGap,
                              EAbsolutePosition alignment);
  TSize ComputeSize(TDC& dc) override;
  void Draw(TDC& dc) override;

private:
  TIcon const* Icon;
  int LeadingGap;
  int TrailingGap;
};

class UVELLE_API TSpaceElement : public TLineElement {
public:
  explicit TSpaceElement(int width);
  static TSpaceElement* Create(int width);
  TSize ComputeSize(TDC& dc) override;
  void Draw(TDC&) override {}

private:
  int Width;
};

class UVELLE_API TLinePainting {
public:
  explicit TLinePainting(bool valueBar);
  virtual ~TLinePainting();
  TLinePainting(TLinePainting const&) = delete;
  TLinePainting& operator=(TLinePainting const&) = delete;

  // Answers (total width, line height); (0, 0) when no off-screen bitmap
  // could be had.
  virtual TSize DrawLine(TDC& dc, TRect const& rect, int x, TColor background,
                         EBackgroundBitmap backgroundBitmap, float ratio);
  // The element under the point laid out at x in rect, or null; index gets
  // the character index inside it.
  virtual TLineElement* FindAt(TDC& dc, TPoint const& point, TRect const& rect, int x, int* index,
                               bool nearest);
  virtual void UpdateSizeData(TDC& dc, int height, int x);

  // The painting owns what it is given.
  void Add(TLineElement* element);
  void Prepend(TLineElement* element);
  void AddSpace(int width);
  void Clear();
  bool IsEmpty() const { return Elements.GetFirst() == nullptr; }
  // Lays the line out on a screen context from x; answers (width, height).
  TSize ComputeSize(int x);
  void ForEachElement(bool (*fn)(TLineElement*, void*), void* data);
  TLineElement* GetFirstElement() const { return static_cast<TLineElement*>(Elements.GetFirst()); }
  static TLineElement* Next(TLineElement const* e) {
    return static_cast<TLineElement*>(e->GetNext());
  }

  void SetCaretPosition(TLineElement* element, int index);
  int GetCaretX() const { return CaretX; }
  int GetCaretIndex() const { return CaretIndex; }
  TLineElement* GetElementWithCaret() const { return CaretElement; }
  bool& CaretVisibility() { return CaretVisible; }
  int GetTotalWidth() const { return TotalWidth; }
  int GetLineHeight() const { return LineHeight; }
  bool IsValueBar() const { return ValueBar; }

  // The bar's colour on the display the context draws to.
  static COLORREF BarColor(TDC& dc);

  // What the context holds, so that elements change it only when needed.
  void InitDrawingContext(TDC& dc);
  void EndDrawingContext(TDC& dc);
  // Selects the font (reading its metrics) and the colours and background
  // mode a text element needs, when they differ from the current ones.
  void PrepareDc(TDC& dc, TFont const& font, TColor background, TColor textColor);
  TEXTMETRICA const& GetTextMetrics() const { return Metrics; }

private:
  HFONT CurrentFont = nullptr;
  TEXTMETRICA Metrics{};
  COLORREF CurrentBackground = 0;
  COLORREF CurrentText = 0;
  int CurrentBkMode = 0;
  TDoubleList Elements;
  bool LayoutDirty = true;
  bool ValueBar;
  int TotalWidth = 0;
  int LineHeight = 0;
  int CaretX = 0;
  int CaretIndex = 0;
  unsigned SavedAlign = 0;
  bool CaretVisible = true;
  TLineElement* CaretElement = nullptr;
};

// Tests put the display's colour count in place (0 reads the display's).
UVELLE_API void SetLinePaintingColorCountForTest(unsigned long colors);

#endif
