/*
 * Shows a value as one number, with any prefix or suffix as fixed text, and reads it back.
 * TRealNumberEditUnit splits the visual value into whole part, point and digits; the percent and
 * decibel units add a suffix and their own pair of conversions and reuse the rest. THexEditUnit
 * keeps a single base 16 token. Hex and numbers without decimals create their tokens once and then
 * rewrite the text, while numbers with decimals rebuild theirs on each display and restore the
 * focus. Every reader ends in TNumericEditUnit::TokensToValue, which receives the clamp flag.
 */
#include "framework/valueedit/TValueEditUnits.h"

#include "foundation/core/NumericUtilities.h"
#include "framework/valueedit/TNumericEditControl.h"

#include <cmath>
#include <cstdlib>

namespace {

using WString = TString<unsigned short>;

// Counts from 0 and answers null if the list ends before the n-th token.
TEditToken* TokenAt(TEditToken* first, int n) {
  TEditToken* t = first;
  for (int i = 0; t && i < n; ++i) {
    t = TEditUnit::Next(t);
  }
  return t;
}

} // namespace

// --- real number -------------------------------------------------------------

TRealNumberEditUnit::TRealNumberEditUnit(TNumericEditControl& control, int decimals,
                                         unsigned short const* suffix)
    : TNumericEditUnit(control, decimals > 0), Suffix(suffix ? WString(suffix) : WString()),
      Decimals(decimals < 0 ? 0 : decimals) {
  SetPreferredFocusToken(0);
}

TRealNumberEditUnit::~TRealNumberEditUnit() = default;

void TRealNumberEditUnit::ValueToTokens(double value) {
  double const visual = NativeToVisual(value, Decimals);
  WString suffix;
  if (!Suffix.IsEmpty()) {
    suffix = WString(" ");
    suffix += Suffix;
  }
  double lo = 0;
  double hi = 0;
  GetMinMaxVisualValues(&lo, &hi);
  bool const focused = NumericControl->HasApparentFocus();
  if (Decimals == 0) {
    // The tokens are made on the first display and kept, so the number token receives its limits
    // only here.
    if (FirstToken() == nullptr) {
      AddToken(TNumberToken::Create(*this, 0, 0, lo < 0, lo, hi, 1));
      if (!suffix.IsEmpty()) {
        TStoneToken* const stone = TStoneToken::Create(*this, 1, suffix.c_str(), kUnitStoneStyle);
        stone->SelectIfPreviousSelected(true);
        AddToken(stone);
      }
    }
    FirstToken()->ValueToString(visual, false, false, true);
    return;
  }
  int const focusedId = GetFocusedTokenIndex();
  Clear();
  double const p = std::pow(10.0, Decimals);
  double integer = std::trunc(visual);
  // Computed from magnitudes, so the digits are never negative: -2.25 with two decimals gives -2
  // and 25.
  double fraction = RoundToClosestInteger((std::fabs(visual) - std::fabs(integer)) * p);
  // The nearest fraction may round up to a whole unit (2.999 with two
  // decimals): it carries into the integer part.
  if (fraction >= p) {
    fraction -= p;
    // The carry moves away from 0, so -2.999 with two decimals becomes -3 and 0.
    integer += visual < 0 ? -1 : 1;
  }
  TNumberToken* const whole = TNumberToken::Create(*this, 0, 0, lo < 0, std::floor(lo), hi, 1);
  // The minus is passed separately because -0.5 has a whole part of 0, which has no sign of its
  // own to show.
  whole->ValueToString(integer, visual < 0, false, true);
  AddToken(whole);
  // Without focus a fraction of 0 is left out and 3.00 shows as 3. With focus the digits appear so
  // that they can be edited.
  if (focused || fraction != 0) {
    unsigned short const point[] = {'.', 0};
    AddToken(TStoneToken::Create(*this, -1, point, kUnitStoneStyle));
    // The leading zeros count: TokensToValue fills up on the right, so 5 hundredths must stand as
    // "05", since a bare "5" reads as 50.
    TNumberToken* const digits = TNumberToken::Create(*this, 1, '0', false, 0, p - 1, 1);
    digits->SetDecimals(Decimals);
    digits->ValueToString(fraction, false, false, true);
    AddToken(digits);
  }
  if (!suffix.IsEmpty()) {
    AddToken(TStoneToken::Create(*this, -1, suffix.c_str(), kUnitStoneStyle));
  }
  RestoreFocusedToken(focusedId);
}

bool TRealNumberEditUnit::TokensToValue(double* value, bool clamp) const {
  TEditToken const* const first = FirstToken();
  // Nothing has been displayed yet, so the caller's value goes on to the base as it came.
  if (first == nullptr) {
    return TNumericEditUnit::TokensToValue(value, clamp);
  }
  double visual = 0;
  if (Decimals > 0) {
    bool minus = false;
    double const whole = first->StringToValue(&minus);
    // The order is whole part, point, digits. If the fraction was left out there is no third
    // token, and the whole part is the value.
    TEditToken const* const third = TokenAt(FirstToken(), 2);
    if (third && third->IsEditable()) {
      WString text = third->GetText();
      // A typed "5" after the point means five tenths: with two decimals it becomes "50", and 50 /
      // 100 is 0.5.
      while (static_cast<int>(text.GetLength()) < Decimals) {
        text += static_cast<unsigned short>('0');
      }
      // Base 10 is given explicitly, so leading zeros as in "08" do not make the digits octal.
      double const f = static_cast<double>(std::strtol(text.to_astr().c_str(), nullptr, 10));
      visual = std::fabs(whole) + f / std::pow(10.0, Decimals);
      if (minus) {
        visual = -visual;
      }
    } else {
      visual = whole;
    }
  } else {
    visual = first->StringToValue(nullptr);
  }
  *value = VisualToNative(visual);
  return TNumericEditUnit::TokensToValue(value, clamp);
}

// --- percent -----------------------------------------------------------------

TPercentEditUnit::TPercentEditUnit(TNumericEditControl& control, int decimals)
    : TRealNumberEditUnit(control, decimals, WString("%").c_str()) {}

TPercentEditUnit::~TPercentEditUnit() = default;

double TPercentEditUnit::NativeToVisual(double value, int decimals) const {
  double const p = std::pow(10.0, decimals);
  // A small level that is not 0 never shows as 0.
  if (value < 0.01) {
    // Rounds up: 0.00001 is 0.001 percent and shows as 0.1 with one decimal.
    return std::ceil(value * 100 * p) / p;
  }
  return RoundToClosestInteger(value * 100 * p) / p;
}

double TPercentEditUnit::VisualToNative(double value) const {
  return value * 0.01;
}

// --- decibels ----------------------------------------------------------------

TDecibelEditUnit::TDecibelEditUnit(TNumericEditControl& control, int decimals)
    : TRealNumberEditUnit(control, decimals, WString("dB").c_str()) {}

TDecibelEditUnit::~TDecibelEditUnit() = default;

double TDecibelEditUnit::NativeToVisual(double value, int decimals) const {
  // The logarithm of 0 has no finite value, so 0 and below show as 1e-6, which is -120 dB.
  if (value <= 0) {
    value = 1e-6;
  }
  double const p = std::pow(10.0, decimals);
  return RoundToClosestInteger(20 * std::log10(value) * p) / p;
}

double TDecibelEditUnit::VisualToNative(double value) const {
  return std::pow(10.0, value * 0.05);
}

// --- hexadecimal -------------------------------------------------------------

THexEditUnit::THexEditUnit(TNumericEditControl& control, EHexStyle style, int spare)
    : TNumericEditUnit(control, false), Style(style), Spare(spare) {}

THexEditUnit::~THexEditUnit() = default;

void THexEditUnit::ValueToTokens(double value) {
  if (FirstToken() == nullptr) {
    if (Style == HexWithPrefix) {
      unsigned short const prefix[] = {'0', 'x', 0};
      AddToken(TStoneToken::Create(*this, -1, prefix, kUnitStoneStyle));
    }
    TNumberToken* const number = TNumberToken::Create(
        *this, 0, 0, false, NumericControl->MinValue(), NumericControl->MaxValue(), 1);
    number->SetBase(16);
    number->SetNaturalDivision(256);
    number->ShowNiceInteger(false);
    AddToken(number);
  }
  // The number is added last, so it is the last token with or without the prefix.
  static_cast<TEditToken*>(Tokens().GetLast())
      ->ValueToString(std::trunc(value), false, false, true);
}

bool THexEditUnit::TokensToValue(double* value, bool clamp) const {
  if (TEditToken const* const last = static_cast<TEditToken const*>(TokenList.GetLast())) {
    *value = last->StringToValue(nullptr);
  }
  return TNumericEditUnit::TokensToValue(value, clamp);
}
