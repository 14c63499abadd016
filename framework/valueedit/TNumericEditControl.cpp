#include "framework/valueedit/TNumericEditControl.h"

#include "framework/controls/TPopupSlider.h"
#include "framework/graphics/TDC.h"
#include "framework/valueedit/TNumericEditUnit.h"

TEditControl::TEditControl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module), FrameColor(TColor::None) {}

char const* TEditControl::GetClassName() {
  return "QzEditControl";
}

void TEditControl::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  TRect client = GetClientRect();
  ::SetBkColor(dc, GetSystemColor(COLOR_WINDOW));
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
  if (FrameColor.GetStoredValue() == TColor::None.GetStoredValue()) {
    ::DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  }
  TString<char> const text = GetDisplayText();
  ::SetTextColor(dc, GetSystemColor(IsWindowEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  ::SetBkMode(dc, TRANSPARENT);
  HGDIOBJ const old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  client.left += 3;
  ::DrawTextA(dc, text.c_str(), -1, &client, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  ::SelectObject(dc, old);
}

TNumericEditControl::TNumericEditControl(TWindow* parent, int id, int x, int y, int w, int h,
                                         TModule* module)
    : TEditControl(parent, id, x, y, w, h, module), Unit(nullptr), InitialValue(0), Value(0),
      Minimum(0), Maximum(100), Modified(false), CreatingPopup(false), PopupSliders(nullptr) {}

TNumericEditControl::~TNumericEditControl() {
  delete Unit;
}

void TNumericEditControl::SetUnit(TNumericEditUnit* unit) {
  if (unit != Unit) {
    delete Unit;
    Unit = unit;
  }
}

void TNumericEditControl::SetValue(double value, bool, bool, bool keepUnmodified) {
  Modified = keepUnmodified ? false : value != InitialValue;
  Value = value;
  if (GetHandle()) {
    Invalidate(true);
  }
}

void TNumericEditControl::CreateSliderPopup() {
  if (Unit == nullptr || Minimum == Maximum) {
    return;
  }
  // The focus loss the popup causes must neither report nor close anything.
  CreatingPopup = true;
  PopupSliders = TPopupSlider::CreateInstance(Unit, TPopupSlider::s_horizontal, false);
  CreatingPopup = false;
}

TString<char> TNumericEditControl::GetDisplayText() {
  TString<char> text;
  text.Format("%.*f", Unit ? Unit->GetDecimals() : 0, Value);
  return text;
}
