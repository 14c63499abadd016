/*
 * Keeps a numeric control's value and its visible tokens in step: typing, steps and jumps change
 * the focused token's text, and the control's FormattedDisplay then reads the tokens back, clamps
 * and reports the value. ConvertAsString and CB_RangeLabel borrow the token list to show other
 * values, and must put the shown tokens and the focus back. NotifySliderEditing brackets a popup's
 * life: a start fills Sliders from the tokens, an end deletes the list. The unit conversions are
 * identities here, for derived units to override.
 */
#include "framework/valueedit/TNumericEditUnit.h"

#include "foundation/core/NumericUtilities.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/base/UvelleMessages.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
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
  if (!CanDisplayRangeAsBar()) {
    return 0;
  }
  int const decimals = GetNumDecimals();
  double lo = 0;
  double hi = 0;
  GetMinMaxVisualValues(&lo, &hi);
  if (lo == hi) {
    return 0;
  }
  double v = NativeToVisual(NumericControl->GetValue(), decimals);
  if (!LogBar) {
    return static_cast<float>((v - lo) / (hi - lo));
  }
  // A logarithmic scale needs a positive start: a range reaching 0 or below
  // is shifted so that it starts at 1.
  double const span = hi - lo;
  double a = lo;
  double b = hi;
  // A range of 0 to 99 becomes 1 to 100 and a value of 9 becomes 10; span stays 99.
  if (a <= 0) {
    v = v - lo + 1;
    a = 1;
    b = span + 1;
  }
  if (v <= a) {
    return 0;
  }
  // m makes the curve meet both ends: v = b maps to b and v = a to a. With a 1, b 100 and v 10, m
  // is about 21.5 and mapped about 50.5, which answers 0.5.
  double const m = (b - a) / std::log(b / a);
  double const mapped = b - m * std::log(b) + m * std::log(v);
  return static_cast<float>((mapped - a) / span);
}

void TNumericEditUnit::OnNewFocusedToken() {
  // Digits typed for the previous token must not end up in the new one.
  NumericControl->TypingBuffer().Clear();
  NumericControl->UnboundDisplay();
}

// Here *value is input as well as output. With clamp an out of range number becomes the nearer
// bound; without it the number is left as it was and false is returned.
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

// Walks from the last token to the first because digit faders are prepended, which leaves them in
// reading order. Each whole-number token is cut into groups of its natural division. With a
// division of 1000, a token from 0 to 5999 gets index 0 from 0 to 999 with the token's step, and
// in front of it index 1 from 0 to 6 with a thousand times that step.
bool TNumericEditUnit::PrepareSliders() {
  TEditToken* fraction = nullptr;
  int i = 0;
  for (TEditToken* t = static_cast<TEditToken*>(TokenList.GetLast()); t; t = Prev(t)) {
    if (!t->IsEditable()) {
      continue;
    }
    if (t->GetNumDecimals() != 0) {
      fraction = t;
      continue;
    }
    Slider::Color const colour = static_cast<Slider::Color>(i % 6 + 1);
    double lo = t->GetMinPossibleValue();
    double range = t->GetMaxPossibleValue() - lo;
    double step = t->GetSliderStep();
    double const division = t->GetNaturalDivision();
    for (int j = 0; range > 0; ++j) {
      // Faders count from 0 and the popup adds the offset back: a minimum of -60 with a division
      // of 1000 gives -60, so position 40 means -20.
      long const offset = static_cast<long>(std::fmod(lo, division));
      double maximum = 0;
      // Less than two divisions stay on one last fader, so 1500 is not split into a full fader and
      // one with two positions.
      if (range < 2 * division) {
        maximum = range;
        range = 0;
      } else {
        maximum = std::min(division - 1 - offset, range);
        range = std::ceil(range / division);
      }
      AddSlider(t->GetIndex(), j, 0, static_cast<int>(maximum), step, offset, colour);
      lo = RoundToClosestInteger(lo / division);
      step *= division;
    }
    ++i;
  }
  if (fraction) {
    int const d = fraction->GetNumDecimals();
    double const p = std::pow(10.0, d);
    AddSlider(new TSpinSliderFactory(fraction->GetIndex(), 0, 0, static_cast<int>(p) - 1, 1 / p, 0,
                                     false, static_cast<Slider::Color>(i % 6 + 1)));
  }
  if (LogBar) {
    if (Sliders == nullptr) {
      Sliders = new TDoubleList(true);
    }
    Sliders->Prepend(new TSpinSliderFactory(-1, 0, 0, 10000, 0.0, 0, true, Slider::Automatic));
  }
  return true;
}

void TNumericEditUnit::SlidersToValue(TSliderValue const*, int, double*) const {}

// The popup places the fader itself from the value; the token's own value
// is only a hint.
bool TNumericEditUnit::ValueToSlider(double, int token, long, double* position) const {
  // GetPositionFromValue reads *position even though the answer is false, so it has to be set in
  // either case.
  TEditToken const* const t = FindToken(token);
  *position = t ? t->StringToValue(nullptr) : 0;
  return false;
}

// With a step scale, steps beyond one count in percent: 100 stepped by 25 becomes 125, and stepped
// by -25 it is divided by 1.25 and becomes 80. Without a scale, delta is simply added.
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
    // 5 stepped by 10 gives 5.5, truncated to 5, and so becomes 6.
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
  // The temporary tokens are deleted before the swap; the other way round the shown ones would go.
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

// When the first token holds the minus sign, the tokens after it show magnitudes, so a step up
// must lower them: in "-1 h 30 mn" with the minutes focused, a step of 1 becomes -1. A null delta
// asks for the direction and changes nothing.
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
  // With nothing but zeros up to the focused token, a step up crosses zero. The first token drops
  // its sign, so "-0 h 0 mn" becomes "0 h 1 mn" and not a negative value.
  if (delta && *delta > 0) {
    unsigned short const zero[] = {'0', 0};
    first->SetText(TString<unsigned short>(zero));
  }
  return false;
}

// The accepted value is compared, not the token's text, so a jump that the control clamps back to
// old answers false.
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
  // The flag covers both the change of the token and its read-back in FormattedDisplay; any return
  // added in between must clear it.
  TempOverflow = true;
  if (decimals == 0) {
    double const v = Focused->StringToValue(nullptr);
    ProcessStep(&step);
    double const next = OnDeltaChange(*Focused, v, step);
    Focused->ValueToString(next, false, !Focused->AllowOverflow(), false);
  } else {
    // The digits of a fraction are a magnitude: a step up from -3.50 must give -3.49, so the step
    // is reversed.
    if (NativeToVisual(old, decimals) < 0) {
      step = -step;
    }
    TString<unsigned short> text = Focused->GetText();
    // Decimals are padded on the right: "5" with two decimals means 50, and a step of 1 makes 51.
    while (static_cast<int>(text.GetLength()) < decimals) {
      text += static_cast<unsigned short>('0');
    }
    text.KeepLeft(static_cast<unsigned long>(decimals));
    long const n = std::strtol(text.to_astr().c_str(), nullptr, 10) + step;
    TString<unsigned short> next(n);
    // The number has lost its leading zeros: 05 plus 1 is 6 and must be written as 06.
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
  // Below zero the highest value has the smallest magnitude: in "-1 h 30 mn" the maximum puts
  // focused minutes at their minimum.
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

// Each start needs its end before the next start, because PrepareSliders adds to a list that
// already exists. TPopupSlider starts in CreateInstance and ends in Finish or its destructor.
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
    if (TWindow* const parent = NumericControl->GetParentO()) {
      parent->OnControlFocusLost(NumericControl->GetId());
    }
    // The focus goes back where it belongs once the popup has gone.
    if (NumericControl->IsNonDialogMode()) {
      NumericControl->PostMessage(kEditNotifyParentNoFocus, 0, 0);
    }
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

void TNumericEditUnit::AddSlider(int token, int index, int min, int max, double step, long offset,
                                 Slider::Color color) {
  if (Sliders == nullptr) {
    Sliders = new TDoubleList(true);
  }
  Sliders->Prepend(
      new TSpinSliderFactory(token, index, min, max, step, static_cast<int>(offset), false, color));
}

int TNumericEditUnit::RangeLabelCallback(TPopupText::EOpcode opcode, void* what, void* userData) {
  return static_cast<TNumericEditUnit*>(userData)->CB_RangeLabel(static_cast<int>(opcode), what);
}

// Measuring, painting and reading out share one layout, made by showing both bounds with the
// unit's own tokens. The control's colour and flag, the token list and the focus are changed
// meanwhile and restored at the end, so an early return would leave a bound on show.
int TNumericEditUnit::CB_RangeLabel(int opcode, void* what) {
  bool const paint = opcode == 1;
  // Computed while the control's own tokens are still in the list.
  float const ratio = paint ? ComputeExtent() : 0.0f;
  TLinePainting painting(false);
  TDoubleList saved(TokenList, nullptr);
  int const focusedId = GetFocusedTokenIndex();
  TNumericEditControl& control = *NumericControl;
  TColor const background = control.BackgroundColor;
  control.BackgroundColor = TColor::SysInfoBk;
  control.SetPaintingRangeLabel(true);

  int const decimals = GetNumDecimals();
  double first = control.MinValue();
  double second = control.MaxValue();
  if (NativeToVisual(second, decimals) < NativeToVisual(first, decimals)) {
    std::swap(first, second);
  }
  ValueToTokens(first);
  TokensToLinePainting(painting, true);
  TColor textBackground;
  TColor text;
  // The caption and the slash take the first token's colours to match the numbers, so they are
  // read after ValueToTokens has made that token.
  if (TEditToken const* const t = FirstToken()) {
    t->GetColors(&textBackground, &text, 0);
  }
  EAbsolutePosition const bottomLeft = static_cast<EAbsolutePosition>(PosBottom | PosLeft);
  TFont const& font = GetFont(FontGui);
  unsigned short const slash[] = {' ', ' ', '/', ' ', ' ', 0};
  painting.Add(TTextElement::Create(TString<unsigned short>(slash), font, textBackground, text, -1,
                                    bottomLeft));
  // The caption is a word of its own: "Range -60 dB", not "Range-60 dB".
  TString<unsigned short> caption(GetStaticString(kMsgRangeCaption));
  caption += static_cast<unsigned short>(' ');
  painting.Prepend(TTextElement::Create(caption, font, textBackground, text, -1, bottomLeft));
  ValueToTokens(second);
  TokensToLinePainting(painting, true);
  TSize size = painting.ComputeSize(0);
  size.cx += 10;
  size.cy += 2;
  bool const bar = CanDisplayRangeAsBar();
  if (bar) {
    // Four more pixels hold the bar; the text is drawn without them.
    size.cy += 4;
  }
  if (paint) {
    TDC dc(static_cast<HDC>(what));
    TRect rect(0, 0, size.cx, size.cy - (bar ? 4 : 0));
    painting.DrawLine(dc, rect, 5, TColor::SysInfoBk, BkgndNone, 0);
    if (bar) {
      rect.bottom += 4;
    }
    HBRUSH const black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    ::FrameRect(dc, &rect, black);
    if (bar) {
      TRect strip(rect.left + 1, rect.bottom - 4, rect.right - 1, rect.bottom - 1);
      // Two pixels of the width belong to the frame: 102 wide with a ratio of 0.5 fills 50 of the
      // strip's 100. The clamp covers a ratio outside 0 to 1.
      int const filled =
          std::clamp(static_cast<int>(std::ceil((rect.Width() - 2) * static_cast<double>(ratio))),
                     0, strip.Width());
      // ExtTextOut with ETO_OPAQUE and no text fills a rectangle with the background colour, blue
      // up to the value and grey after it.
      TRect blue(strip.left, strip.top, strip.left + filled, strip.bottom);
      TRect grey(blue.right, strip.top, strip.right, strip.bottom);
      ::SetBkColor(dc, RGB(0, 0, 255));
      ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &blue, nullptr, 0, nullptr);
      ::SetBkColor(dc, TColor::LtGray.GetValue());
      ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &grey, nullptr, 0, nullptr);
    }
  } else if (opcode == 2) {
    auto& line = *static_cast<TString<unsigned short>*>(what);
    for (TLineElement* e = painting.GetFirstElement(); e != nullptr; e = TLinePainting::Next(e)) {
      if (auto const* const t = dynamic_cast<TTextElement const*>(e)) {
        line += t->GetText();
      }
    }
  } else {
    *static_cast<TSize*>(what) = size;
  }

  control.SetPaintingRangeLabel(false);
  control.BackgroundColor = background;
  Control->ClearLinePainting();
  TokenList.DeleteAll();
  TokenList.SwapWith(saved);
  Focused = focusedId >= 0 ? FindToken(focusedId) : nullptr;
  return 1;
}
