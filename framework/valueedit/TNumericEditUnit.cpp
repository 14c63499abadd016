#include "framework/valueedit/TNumericEditUnit.h"

#include "framework/valueedit/TNumericEditControl.h"

#include <algorithm>

TNumericEditUnit::TNumericEditUnit(TNumericEditControl* control)
    : Control(control), Sliders(nullptr), CustomRangeMode(0), SliderEditing(false), Decimals(0),
      Tokens(4, 4) {}

TNumericEditUnit::~TNumericEditUnit() {
  delete Sliders;
}

bool TNumericEditUnit::TokensToValue(double* value, bool clamp) const {
  if (Control == nullptr) {
    return true;
  }
  double const min = Control->MinValue();
  double const max = Control->MaxValue();
  if (*value < min) {
    if (!clamp) {
      return false;
    }
    *value = min;
  } else if (*value > max) {
    if (!clamp) {
      return false;
    }
    *value = max;
  }
  return true;
}

double TNumericEditUnit::NativeToVisual(double value, int) const {
  return value;
}

double TNumericEditUnit::VisualToNative(double value) const {
  return value;
}

bool TNumericEditUnit::PrepareSliders() {
  return true;
}

void TNumericEditUnit::SlidersToValue(TSliderValue const*, int, double*) const {}

// Without tokens of its own the unit leaves the faders to the popup.
bool TNumericEditUnit::ValueToSlider(double, int, long, double* position) const {
  *position = 0;
  return false;
}

bool TNumericEditUnit::NotifySliderEditing(bool start) {
  if (start) {
    SliderEditing = PrepareSliders();
    return SliderEditing;
  }
  SliderEditing = false;
  delete Sliders;
  Sliders = nullptr;
  if (Control) {
    Control->ForgetPopupSliders();
    if (Control->GetHandle()) {
      Control->Invalidate(true);
    }
  }
  return false;
}

void TNumericEditUnit::GetMinMaxVisualValues(double* min, double* max) const {
  double a = 0;
  double b = 0;
  if (Control) {
    a = NativeToVisual(Control->MinValue(), Decimals);
    b = NativeToVisual(Control->MaxValue(), Decimals);
  }
  *min = std::min(a, b);
  *max = std::max(a, b);
}

TNumericEditUnit::TTokenRange const* TNumericEditUnit::FindToken(int token) const {
  for (int i = 0; i < Tokens.GetNumBusySlots(); ++i) {
    if (Tokens[i].Token == token) {
      return &Tokens[i];
    }
  }
  return nullptr;
}

void TNumericEditUnit::GetMinMaxTokenValues(int token, double* min, double* max) const {
  TTokenRange const* const range = FindToken(token);
  *min = range ? range->Min : 0;
  *max = range ? range->Max : 0;
}

long TNumericEditUnit::GetNaturalDivision(int token) const {
  TTokenRange const* const range = FindToken(token);
  return range ? range->Division : 1000;
}

void TNumericEditUnit::DefineToken(int token, double min, double max, long naturalDivision) {
  Tokens.Append(TTokenRange{token, min, max, naturalDivision});
}

void TNumericEditUnit::AddSlider(TSpinSliderFactory* definition) {
  if (Sliders == nullptr) {
    Sliders = new TDoubleList(true);
  }
  Sliders->Append(definition);
}
