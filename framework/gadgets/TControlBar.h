// The plain tool bar and the remaining ready-made gadgets: a control window
// hosted as a gadget, text panes (the status bars' one with fixed colours and
// click commands), keyboard-mode panes and a gadget that shows one image of a
// strip.
#ifndef FRAMEWORK_GADGETS_TCONTROLBAR_H
#define FRAMEWORK_GADGETS_TCONTROLBAR_H

#include "foundation/system/TModule.h"
#include "framework/UvelleApi.h"
#include "framework/gadgets/TGadgetWindow.h"
#include "framework/graphics/TColor.h"

class TCelArray;

// A gadget window with a tool bar's margins.
class UVELLE_API TControlBar : public TGadgetWindow {
public:
  explicit TControlBar(TWindow* parent = nullptr, TTileDirection direction = Horizontal,
                       TFont* font = new TGadgetWindowFont, TModule* module = nullptr);
  bool PreProcessMsg(MSG& msg) override;
};

// A control window (an edit, a combo box, a gauge) placed among gadgets; the
// gadget owns the control.
class UVELLE_API TControlGadget : public TGadget {
public:
  explicit TControlGadget(TWindow& control, TBorderStyle style = None);
  ~TControlGadget() override;

  void GetDesiredSize(TSize& size, bool horizontal) override;
  void SetBounds(TRect const& bounds) override;
  void Created() override;
  void Inserted() override;
  void Removed() override;

  TWindow* GetControl() const { return Control; }
  void SetControl(TWindow* control) { Control = control; }

  // Not negative: replaces the computed desired size.
  int DesiredWidth = -1;
  int DesiredHeight = -1;

protected:
  void InvalidateRect(TRect const& rect, bool erase = true) override;
  void Update() override;

private:
  void CreateControl();

  TWindow* Control;
};

// A text pane.
class UVELLE_API TTextGadget : public TGadget {
public:
  enum TAlign { Left = 0, Center = 1, Right = 2 };

  // The gadget owns the font; null uses the window's.
  explicit TTextGadget(int id = 0, TBorderStyle style = Recessed, TAlign align = Left,
                       unsigned numChars = 10, char const* text = nullptr, TFont* font = nullptr);
  ~TTextGadget() override;

  void GetDesiredSize(TSize& size, bool horizontal) override;
  void Paint(TDC& dc) override;

  // The same text again changes nothing.
  virtual void SetText(char const* text);
  char const* GetText() const { return Text; }
  TAlign GetAlign() const { return Align; }
  unsigned GetNumChars() const { return NumChars; }
  void SetNumChars(unsigned count) { NumChars = count; }
  TColor GetTextColor() const { return TextColor; }
  void SetTextColor(TColor const& color) { TextColor = color; }

protected:
  // The gadget's font, else the window's, else null.
  TFont* PaneFont() const;
  // Replaces the copy; answers the old length.
  int StoreText(char const* text);
  // The text's extent, or NumChars characters of the font's average or
  // maximum width, and the text's height; nothing without a font.
  void AddTextSize(TSize& size, bool averageWidth);

  TColor TextColor;
  char* Text = nullptr;
  int TextLen = 0;
  TAlign Align;
  unsigned NumChars;
  TFont* Font;
};

// The status bars' text pane: fixed colours, average-width sizing and
// commands for clicks.
class UVELLE_API TextGadget : public TTextGadget {
public:
  explicit TextGadget(int id = 0, TBorderStyle style = Recessed, TAlign align = Left,
                      unsigned numChars = 10, char const* text = nullptr);

  void GetDesiredSize(TSize& size, bool horizontal) override;
  void Paint(TDC& dc) override;
  void LButtonDown(unsigned modKeys, TPoint& point) override;
  void RButtonDown(unsigned modKeys, TPoint& point) override;
  // Relays out only when the length changes by more than 3 characters, or
  // when the text no longer fits the pane.
  void SetText(char const* text) override;

  COLORREF TextRGB;
  COLORREF BackRGB;
  // Posted to the main window on a click with that button; 0 for none.
  int LeftCommand = 0;
  int RightCommand = 0;

private:
  bool OutgrowsPane();
  // Where Paint draws the text: the inner rectangle widened by the indent.
  TRect TextClip() const;

  int TextIndent = -1;
};

// A text pane that is enabled while its key is on (toggle keys) or held.
class UVELLE_API TModeGadget : public TTextGadget {
public:
  TModeGadget(int virtualKey, char const* text, int id = 0, TBorderStyle style = Recessed,
              TAlign align = Center, TFont* font = nullptr);
  void OnIdle() override;
  int GetVirtualKey() const { return VirtualKey; }

private:
  int VirtualKey;
};

// One image out of a strip of equal images.
class UVELLE_API TBitmapGadget : public TGadget {
public:
  // With sharedCels, resId is the first image's cell in the window's shared
  // strip.
  TBitmapGadget(TResId resId, int id, TBorderStyle style, int numImages, int startImage,
                bool sharedCels = false);
  ~TBitmapGadget() override;

  void SysColorChange() override;
  void GetDesiredSize(TSize& size, bool horizontal) override;
  void SetBounds(TRect const& bounds) override;
  void Paint(TDC& dc) override;

  int GetImage() const { return CurrentImage; }
  // The module of the images (null: the window's).
  void SetModule(TModule* module) { Module = module; }
  // Answers the previous image.
  int SelectImage(int image, bool immediate);

private:
  TCelArray* Strip() const;

  int ResId;
  TModule* Module = nullptr;
  TCelArray* CelArray = nullptr;
  int BaseIndex;
  int CurrentImage;
  int NumImages;
};

#endif
