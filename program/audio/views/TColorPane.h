// A small control that shows one colour as a filled rectangle; an editable
// one lets the user pick another with the system colour picker by clicking
// it. The transparent colour shows as a face-coloured box crossed by two
// black diagonals. The label object dialogs use it for line and fill colours,
// read and set through the label editor's swatch interface.
#ifndef PROGRAM_AUDIO_VIEWS_TCOLORPANE_H
#define PROGRAM_AUDIO_VIEWS_TCOLORPANE_H

#include "framework/controls/TControl.h"
#include "framework/graphics/TColor.h"
#include "program/label/LabelColorSwatch.h"

#include <cstdint>

class TColorPane : public TControl, public TLabelColorSwatch {
public:
  TColorPane(TWindow* parent, int id, bool editable);

  // Called after the user picked a new colour.
  virtual void OnColorPicked() {}
  // Asked before the picker opens.
  virtual bool CanPickColor() { return true; }

  // Stores the colour and redraws at once.
  void SetColor(TColor const& color);
  char const* GetClassName() override { return "ColorPane"; }
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;
  void EvLButtonDown(unsigned modKeys, TPoint& point);

  TWindow* GetSwatchWindow() override { return this; }
  COLORREF GetSwatchColor() const override { return Color.GetValue(); }
  void SetSwatchColor(COLORREF color) override { SetColor(TColor(color)); }

  TColor Color;
  std::int32_t Editable;

  DECLARE_RESPONSE_TABLE(TColorPane);
};

#endif
