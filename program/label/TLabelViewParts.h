// The windows around the label pane: the view's own menu bar with its four
// menus, tool buttons and zoom text, the two centimetre rulers that follow
// zoom and scrolling and mark the object being edited, and the two scroll
// bars. UI thread only.
#ifndef PROGRAM_LABEL_TLABELVIEWPARTS_H
#define PROGRAM_LABEL_TLABELVIEWPARTS_H

#include "framework/controls/TScrollerBar.h"
#include "framework/gadgets/TMenuBar.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/window/TWindow.h"

#include <cstdint>
#include <vector>

class TLabelObject;
class TLabelView;
class TTextGadget;

// The menus of the menu bar and of the context menus.
extern TSpeedMenuGerm const kLabelMenuLabel[];
extern TSpeedMenuGerm const kLabelMenuTools[];
extern TSpeedMenuGerm const kLabelMenuObjects[];
extern TSpeedMenuGerm const kLabelMenuView[];

// The view's menu callback: the cookie is a TLabelMenuContext.
struct TLabelMenuContext {
  TLabelView* View;
  TLabelObject* Object;
};
bool LabelMenuCallback(LONG_PTR cookie, int index, EMenuOpcode opcode, void* menu,
                       TSpeedMenuEnabler* enabler, TSpeedMenu* speedMenu);

class TLabelMenuBar : public TMenuBar {
public:
  explicit TLabelMenuBar(TLabelView& view);
  void SetZoomText(char const* text);
  TTextGadget* GetZoomGadget() const { return ZoomText; }
  bool EvEraseBkgnd(HDC dc);

private:
  TLabelMenuContext Context;
  TTextGadget* ZoomText = nullptr;

  DECLARE_RESPONSE_TABLE(TLabelMenuBar);
};

// The tick step in label units for the pixel length of 10 mm.
int LabelRulerStep(int pixelsPer10mm);

class TLabelRuler : public TWindow {
public:
  TLabelRuler(TLabelView& view, bool horizontal);
  char const* GetClassName() override { return "LabelRuler"; }
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

  // The ticks of the last paint: positions in the ruler's logical units and
  // the centimetre numbers written.
  struct TTick {
    int Position;
    int Length;
  };
  std::vector<TTick> LastTicks;
  std::vector<int> LastNumbers;
  std::vector<int> LastNumberPositions;
  // Where each number was drawn, in the ruler's pixels.
  std::vector<TRect> LastNumberBoxes;
  int LastStep = 0;

  bool Marked = false;
  int MarkStart = 0;
  int MarkEnd = 0;
  bool MouseMarkDrawn = false;

private:
  // Where 0 cm lies along the ruler, in its logical units (MM_HIMETRIC).
  int ZeroPosition();
  // Writes the numbers of LastNumbers and keeps their boxes.
  void PaintNumbers(HDC hdc, TRect const& logical, TSize const& onePixel);

  TLabelView& View;
  bool Horizontal;
};

class TLabelScrollBar : public TScrollerBar {
public:
  TLabelScrollBar(TLabelView& view, bool horizontal);
  std::int64_t ConvertPixelsToScrollUnits(int pixels) const override;
  void OnNewPosition(std::int64_t position) override;

private:
  TLabelView& View;
};

#endif
