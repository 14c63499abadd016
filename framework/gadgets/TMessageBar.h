// The bars at the bottom of a frame. A message bar shows one text and, on
// request, a command hint across the whole bar; the status bar keeps the
// border style of its panes and answers the frames' size message; the tip
// status bar shows only the first line of a hint and, in tips mode, puts it
// in the text; StatusBar is the framework's standard bar. This is the part
// the main frame uses: panes, mode indicators, the size grip and the
// progress gauge come with the gadgets' painting and layout.
#ifndef FRAMEWORK_GADGETS_TMESSAGEBAR_H
#define FRAMEWORK_GADGETS_TMESSAGEBAR_H

#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/gadgets/TGadgetWindow.h"

class TFont;

// The message bar's window id, which the decorated frame looks for.
constexpr int kMessageBarId = 32040;

class UVELLE_API TMessageBar : public TGadgetWindow {
public:
  // The bar owns the font; null takes the gadget windows' font.
  explicit TMessageBar(TWindow* parent = nullptr, TFont* font = nullptr, TModule* module = nullptr);
  ~TMessageBar() override;

  void SetText(char const* text);
  char const* GetText() const { return Text.c_str(); }
  // Null clears; a new hint repaints the whole bar.
  virtual void SetHintText(char const* text);
  char const* GetHintText() const { return HintText; }
  TFont* GetFont() const { return Font; }

  void EvPaint();
  bool EvEraseBkgnd(HDC dc);

protected:
  void SetupWindow() override;

private:
  TFont* Font;
  TString<char> Text;
  char* HintText = nullptr;

  DECLARE_RESPONSE_TABLE(TMessageBar);
};

class UVELLE_API TStatusBar : public TMessageBar {
public:
  TStatusBar(TWindow* parent = nullptr, TGadget::TBorderStyle style = TGadget::Recessed,
             unsigned modeIndicators = 0, TFont* font = nullptr, TModule* module = nullptr);

  TGadget::TBorderStyle GetBorderStyle() const { return BorderStyle; }
  unsigned GetModeIndicators() const { return ModeIndicators; }
  // The last size type the frame reported.
  unsigned GetFrameSizeType() const { return FrameSizeType; }
  void EvUvelleFrameSize(WPARAM sizeType, LPARAM size);

private:
  TGadget::TBorderStyle BorderStyle;
  unsigned ModeIndicators;
  unsigned FrameSizeType = 0;

  DECLARE_RESPONSE_TABLE(TStatusBar);
};

class UVELLE_API TTipStatusBar : public TStatusBar {
public:
  TTipStatusBar(TWindow* parent = nullptr, TGadget::TBorderStyle style = TGadget::Recessed,
                unsigned modeIndicators = 0, TFont* font = nullptr, TModule* module = nullptr);

  // Only the first line of a hint is shown.
  void SetHintText(char const* text) override;
  virtual void SetTextEx(char const* text) { SetText(text); }
  virtual bool IsHintTextEnabled() { return true; }
  void UseTips() { UseTipsMode = true; }
  bool IsUsingTips() const { return UseTipsMode; }

private:
  bool UseTipsMode = false;
};

class UVELLE_API StatusBar : public TTipStatusBar {
public:
  StatusBar(TWindow* parent, TGadget::TBorderStyle style, unsigned modeIndicators, TFont* font,
            TModule* module);
};

#endif
