/*
 * Gives dialogs a colour swatch, from the installed factory when there is one and otherwise as a
 * plain control that fills its area with its colour, both used through the same small interface.
 */
#include "program/label/LabelColorSwatch.h"

#include "framework/controls/TControl.h"
#include "framework/graphics/TDC.h"

namespace {

class TPlainSwatch : public TControl, public TLabelColorSwatch {
public:
  TPlainSwatch(TWindow* parent, int id) : TControl(parent, id) {
    // Made anew in the place of the template's control.
    ClearFlag(FlagFromResource);
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER;
    SetBkgndColor(TColor::Transparent);
  }
  char const* GetClassName() override { return "LabelSwatch"; }
  void Paint(TDC& dc, bool, TRect& area, TPrintHelper const*) override {
    HBRUSH const brush = ::CreateSolidBrush(Color);
    ::FillRect(dc.GetHDC(), &area, brush);
    ::DeleteObject(brush);
  }
  TWindow* GetSwatchWindow() override { return this; }
  COLORREF GetSwatchColor() const override { return Color; }
  void SetSwatchColor(COLORREF color) override {
    Color = color;
    // A colour may be set before the window exists; it is then only stored, and the first paint
    // shows it. With a window, the repaint has to be asked for.
    if (GetHandle() != nullptr) {
      Invalidate(true);
    }
  }

private:
  COLORREF Color = ::GetSysColor(COLOR_3DFACE);
};

TLabelColorSwatchFactory g_factory = nullptr;

} // namespace

void SetLabelColorSwatchFactory(TLabelColorSwatchFactory factory) {
  g_factory = factory;
}

TLabelColorSwatch* CreateLabelColorSwatch(TWindow* parent, int id, bool clickable) {
  if (g_factory != nullptr) {
    return g_factory(parent, id, clickable);
  }
  return new TPlainSwatch(parent, id);
}
