#include "framework/valueedit/TNumericEditUnit.h"

#include "framework/valueedit/TNumericEditControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

TNumericEditUnit::TNumericEditUnit(TNumericEditControl& control, bool reshapeWithFocus)
    : TEditUnit(control, reshapeWithFocus), NumericControl(&control), Sliders(nullptr),
      CustomRangeMode(0) {}

TNumericEditUnit::TNumericEditUnit(TNumericEditControl* control)
    : TNumericEditUnit(*control, false) {}

TNumericEditUnit::~TNumericEditUnit() {
  delete Sliders;
}

TEditToken::ECharResult TNumericEditUnit::OnNewCharacter(unsigned int ch, bool isKey) {
  if (Focused == nullptr) {
    return TEditToken::NotHandled;
  }
  if (InsertMode()) {
    return Focused->OnNewCharacter(ch, isKey);
  }
  return Focused->OnNewCharacter(ch, NumericControl->TypingBuffer());
}

void TNumericEditUnit::ClearFocusedToken() {
  if (Focused) {
    Focused->ClearFocusedToken();
  }
  NumericControl->TypingBuffer().Clear();
}

float TNumericEditUnit::ComputeExtent() const {
  return 0;
}

void TNumericEditUnit::OnNewFocusedToken() {
  NumericControl->TypingBuffer().Clear();
  NumericControl->UnboundDisplay();
}

bool TNumericEditUnit::TokensToValue(double* value, bool clamp) const {
  double const min = NumericControl->MinValue();
  double const max = NumericControl->MaxValue();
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

// A unit without tokens shows nothing of its own.
void TNumericEditUnit::ValueToTokens(double) {}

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

double TNumericEditUnit::OnDeltaChange(TEditToken const&, double value, long delta) const {
  if (StepScale == 0 || delta == 1 || delta == -1) {
    return value + delta;
  }
  double stepped = 0;
  if (delta > 0) {
    stepped = std::trunc(value * (delta + 100) * 0.01);
  } else {
    stepped = std::trunc(value / ((-delta + 100) * 0.01));
  }
  // A proportional step of a small value truncates back to the value itself
  // (and 0 never moves): such a value moves by one in the step's direction.
  if (stepped == value) {
    stepped = value + (delta > 0 ? 1 : -1);
  }
  return stepped;
}

double TNumericEditUnit::GetTokenRange() const {
  return Focused ? Focused->GetMaxPossibleValue() - Focused->GetMinPossibleValue() : 0;
}

TString<unsigned short> TNumericEditUnit::ConvertAsString(double value) {
  TDoubleList saved(TokenList, nullptr);
  int const focusedId = GetFocusedTokenIndex();
  TEditToken* const focused = Focused;
  ValueToTokens(value);
  TString<unsigned short> text;
  for (TEditToken* t = FirstToken(); t; t = Next(t)) {
    text += t->GetText();
  }
  // The shown tokens go back in place; the focus is found again by id.
  Control->ClearLinePainting();
  TokenList.DeleteAll();
  TokenList.SwapWith(saved);
  Focused = nullptr;
  if (focused) {
    Focused = FindToken(focusedId);
  }
  return text;
}

void TNumericEditUnit::SetFocusedTokenValue(long value) {
  if (Focused) {
    Focused->ValueToString(static_cast<double>(value), false, false, true);
  }
}

bool TNumericEditUnit::ProcessStep(long* delta) {
  TEditToken* const first = FirstToken();
  if (!SignTokenFirst || first == nullptr || first == Focused || first->GetText().IsEmpty() ||
      first->GetText()[0] != '-') {
    return false;
  }
  for (TEditToken* t = first; t; t = Next(t)) {
    TString<char> const narrow = t->GetText().to_astr();
    if (std::strtol(narrow.c_str(), nullptr, 10) != 0) {
      if (delta) {
        *delta = -*delta;
      }
      return true;
    }
    if (t == Focused) {
      break;
    }
  }
  if (delta && *delta > 0) {
    unsigned short const zero[] = {'0', 0};
    first->SetText(TString<unsigned short>(zero));
  }
  return false;
}

bool TNumericEditUnit::FinishStep(double old) {
  NumericControl->SetModified(true);
  double const v = NumericControl->FormattedDisplay(true, false);
  TempOverflow = false;
  return v != old;
}

bool TNumericEditUnit::ChangeFocusedTokenBy(int delta, bool tracking) {
  NumericControl->TypingBuffer().Clear();
  double const old = NumericControl->GetValue();
  if (Focused == nullptr) {
    return false;
  }
  int const decimals = Focused->GetNumDecimals();
  long step = delta;
  long const minStep = Focused->GetMinStep();
  if (std::labs(step) < minStep) {
    step = delta < 0 ? -minStep : minStep;
  }
  TempOverflow = true;
  if (decimals == 0) {
    double const v = Focused->StringToValue(nullptr);
    ProcessStep(&step);
    double const next = OnDeltaChange(*Focused, v, step);
    Focused->ValueToString(next, false, !Focused->AllowOverflow(), false);
  } else {
    if (NativeToVisual(old, decimals) < 0) {
      step = -step;
    }
    TString<unsigned short> text = Focused->GetText();
    while (static_cast<int>(text.GetLength()) < decimals) {
      text += static_cast<unsigned short>('0');
    }
    text.KeepLeft(static_cast<unsigned long>(decimals));
    long const n = std::strtol(text.to_astr().c_str(), nullptr, 10) + step;
    TString<unsigned short> next(n);
    while (static_cast<int>(next.GetLength()) < decimals) {
      next.Prepend(static_cast<unsigned short>('0'));
    }
    Focused->SetText(next);
  }
  NumericControl->SetModified(true);
  double const v = NumericControl->FormattedDisplay(true, tracking);
  TempOverflow = false;
  return v != old;
}

bool TNumericEditUnit::SetMaxFocusedTokenValue() {
  NumericControl->TypingBuffer().Clear();
  double const old = NumericControl->GetValue();
  if (Focused == nullptr) {
    return false;
  }
  bool const toMinimum =
      (Focused->GetNumDecimals() != 0 && NativeToVisual(old, 8) < 0) || ProcessStep(nullptr);
  Focused->ValueToString(toMinimum ? Focused->GetMinPossibleValue()
                                   : Focused->GetMaxPossibleValue(),
                         false, false, true);
  return FinishStep(old);
}

bool TNumericEditUnit::SetMinFocusedTokenValue() {
  NumericControl->TypingBuffer().Clear();
  double const old = NumericControl->GetValue();
  if (Focused == nullptr) {
    return false;
  }
  bool const toMaximum =
      (Focused->GetNumDecimals() != 0 && NativeToVisual(old, 8) < 0) || ProcessStep(nullptr);
  Focused->ValueToString(toMaximum ? Focused->GetMaxPossibleValue()
                                   : Focused->GetMinPossibleValue(),
                         false, false, true);
  return FinishStep(old);
}

bool TNumericEditUnit::NotifySliderEditing(bool start) {
  if (start) {
    SliderEditingOn = PrepareSliders();
    return SliderEditingOn;
  }
  SliderEditingOn = false;
  delete Sliders;
  Sliders = nullptr;
  NumericControl->ForgetPopupSliders();
  if (NumericControl->GetHandle()) {
    NumericControl->ClearLinePainting();
    NumericControl->Invalidate(false);
  }
  return false;
}

void TNumericEditUnit::GetMinMaxVisualValues(double* min, double* max) const {
  int const decimals = GetNumDecimals();
  double const a = NativeToVisual(NumericControl->MinValue(), decimals);
  double const b = NativeToVisual(NumericControl->MaxValue(), decimals);
  *min = std::min(a, b);
  *max = std::max(a, b);
}

void TNumericEditUnit::GetMinMaxTokenValues(int token, double* min, double* max) const {
  TEditToken const* const t = FindToken(token);
  bool const editable = t && t->IsEditable();
  *min = editable ? t->GetMinPossibleValue() : 0;
  *max = editable ? t->GetMaxPossibleValue() : 0;
}

long TNumericEditUnit::GetNaturalDivision(int token) const {
  TEditToken const* const t = FindToken(token);
  return t ? t->GetNaturalDivision() : 1000;
}

void TNumericEditUnit::AddSlider(TSpinSliderFactory* definition) {
  if (Sliders == nullptr) {
    Sliders = new TDoubleList(true);
  }
  Sliders->Append(definition);
}
