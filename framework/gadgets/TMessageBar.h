// The bars at the bottom of a frame. A message bar shows one text pane and,
// on request, a command hint across the whole bar; the status bar adds
// keyboard-mode panes, spacing between panes and a size grip that hides while
// the frame is maximized; the tip status bar shows only the first line of a
// hint and, in tips mode, puts it in the text pane. StatusBar, the
// framework's standard bar with the progress display, is in StatusBar.h.
#ifndef FRAMEWORK_GADGETS_TMESSAGEBAR_H
#define FRAMEWORK_GADGETS_TMESSAGEBAR_H

#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/gadgets/TControlBar.h"
#include "framework/gadgets/TGadgetWindow.h"

#include <vector>

// The message bar's window id, which the decorated frame looks for.
constexpr int kMessageBarId = 32040;

class UVELLE_API TMessageBar : public TGadgetWindow {
public:
  enum : int { kTextPaneId = 30000 };

  explicit TMessageBar(TWindow* parent = nullptr, TFont* font = new TGadgetWindowFont,
                       TModule* module = nullptr);
  ~TMessageBar() override;

  // The text pane's text.
  void SetText(char const* text);
  char const* GetText() const;
  // The text of the gadget with that id, when it is a text pane.
  void SetMessageText(int id, char const* text);
  // Null clears; the same text again repaints nothing, a new one repaints
  // the whole bar.
  virtual void SetHintText(char const* text);
  char const* GetHintText() const { return HintText; }
  bool GetHighlightLine() const { return HighlightLine; }
  void SetHighlightLine(bool highlight) { HighlightLine = highlight; }

  void PaintGadgets(TDC& dc, bool erase, TRect& area) override;
  void GetInnerRect(TRect& rect) override;
  void GetDesiredSize(TSize& size) override;

protected:
  bool HighlightLine = false;
  char* HintText = nullptr;
};

class UVELLE_API TStatusBar : public TMessageBar {
public:
  enum TModeIndicator : unsigned {
    Extend = 0x01,
    CapsLock = 0x02,
    NumLock = 0x04,
    ScrollLock = 0x08,
    Overtype = 0x10,
    Record = 0x20,
    SizeGrip = 0x40,
  };
  struct TSpacing {
    TGadgetMargins::TUnits Units = TGadgetMargins::LayoutUnits;
    int Value = 0;
  };

  TStatusBar(TWindow* parent = nullptr, TGadget::TBorderStyle style = TGadget::Recessed,
             unsigned modeIndicators = 0, TFont* font = nullptr, TModule* module = nullptr);

  // The texts of the mode panes, one per bit in bit order; empty until the
  // program gives them (a bar-separated list such as the framework's string
  // "EXT|CAPS|NUM|SCRL|OVR|REC").
  static void SetModeTexts(char const* barSeparated);
  static std::vector<TString<char>> const& GetModeTexts();

  bool GetModeIndicator(TModeIndicator indicator) const {
    return (ModeIndicatorState & indicator) != 0;
  }
  void SetModeIndicator(TModeIndicator indicator, bool on);
  void ToggleModeIndicator(TModeIndicator indicator) {
    SetModeIndicator(indicator, !GetModeIndicator(indicator));
  }
  void SetSpacing(TSpacing const& spacing) { Spacing = spacing; }
  TSpacing const& GetSpacing() const { return Spacing; }
  unsigned GetNumModeIndicators() const { return NumModeIndicators; }
  unsigned GetModeIndicators() const { return ModeIndicators; }
  void SetWideHints(bool wide) { WideHints = wide; }
  TGadget::TBorderStyle GetBorderStyle() const { return BorderStyle; }
  TGadget* GetSizeGrip() const;

  void InsertGadget(TGadget& gadget, TPlacement placement = After,
                    TGadget* sibling = nullptr) override;
  void SetHintText(char const* text) override;
  void PositionGadget(TGadget* previous, TGadget* next, TPoint& point) override;

  unsigned EvNCHitTest(TPoint& screenPoint);
  void EvGripButtonDown(unsigned hitTest, TPoint& screenPoint);
  void EvUvelleFrameSize(WPARAM sizeType, LPARAM size);

protected:
  void SetModeIndicators(unsigned indicators) { ModeIndicators = indicators; }
  void InsertSizeGrip();
  // The first mode pane (or grip) of the list's tail, null when none.
  TGadget* FirstModePane() const;

  TGadget::TBorderStyle BorderStyle;
  TSpacing Spacing;
  unsigned NumModeIndicators = 0;
  unsigned ModeIndicators;
  unsigned ModeIndicatorState = 0;
  bool WideHints = true;

  DECLARE_RESPONSE_TABLE(TStatusBar);
};

class UVELLE_API TTipStatusBar : public TStatusBar {
public:
  TTipStatusBar(TWindow* parent = nullptr, TGadget::TBorderStyle style = TGadget::Recessed,
                unsigned modeIndicators = 0, TFont* font = new TGadgetWindowFont,
                TModule* module = nullptr);

  // Only the first line of a hint is shown.
  void SetHintText(char const* text) override;
  virtual void SetTextEx(char const* text) { SetText(text); }
  virtual bool IsHintTextEnabled() { return true; }
  void UseTips();
  bool IsUsingTips() const { return UseTipsMode; }

  void EvMouseMove(unsigned modKeys, TPoint& point);
  void EvLButtonDown(unsigned modKeys, TPoint& point);

private:
  bool UseTipsMode = false;

  DECLARE_RESPONSE_TABLE(TTipStatusBar);
};

#endif
