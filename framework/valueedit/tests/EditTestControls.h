// Small value edit controls for the tests and the screenshot program: a
// numeric control whose unit is minutes and seconds (two number tokens with
// fill "0" around a stone ":"), a numeric control with one number token of
// chosen options, and a string control over a string unit with a colour
// table.
#ifndef FRAMEWORK_VALUEEDIT_TESTS_EDITTESTCONTROLS_H
#define FRAMEWORK_VALUEEDIT_TESTS_EDITTESTCONTROLS_H

#include "framework/valueedit/TNumericEditControl.h"
#include "framework/valueedit/TNumericEditUnit.h"
#include "framework/valueedit/TStringEditControl.h"

#include <cmath>

namespace UvelleTest {

// The options of a number token.
struct TNumberOptions {
  unsigned short Fill = 0;
  bool SignAllowed = false;
  double Min = 0;
  double Max = 59;
  bool Grouping = false;
  int Radix = 10;
};

// Value in seconds; the minutes token carries the sign.
class TClockUnit : public TNumericEditUnit {
public:
  TClockUnit(TNumericEditControl& control, TNumberOptions const& minutes)
      : TNumericEditUnit(control, false), Options(minutes) {
    unsigned short const colon[] = {':', 0};
    AddToken(TNumberToken::Create(*this, 0, Options.Fill, Options.SignAllowed, Options.Min,
                                  Options.Max, 1));
    AddToken(TStoneToken::Create(*this, -1, colon, TStoneToken::Separator));
    AddToken(TNumberToken::Create(*this, 1, '0', false, 0, 59, 1));
    SetPreferredFocusToken(1);
  }
  TNumberToken& Minutes() const { return *static_cast<TNumberToken*>(FindToken(0)); }
  TNumberToken& Seconds() const { return *static_cast<TNumberToken*>(FindToken(1)); }
  void ValueToTokens(double value) override {
    double const minutes = std::trunc(value / 60);
    double const seconds = std::fabs(value - minutes * 60);
    Minutes().ValueToString(minutes, value < 0, false, true);
    Seconds().ValueToString(seconds, false, false, true);
  }
  bool TokensToValue(double* value, bool clamp) const override {
    bool minus = false;
    double const minutes = Minutes().StringToValue(&minus);
    double const seconds = Seconds().StringToValue(nullptr);
    *value = minutes * 60 + (minus ? -seconds : seconds);
    return TNumericEditUnit::TokensToValue(value, clamp);
  }

private:
  TNumberOptions Options;
};

// One number token; the value is the token's.
class TNumberUnit : public TNumericEditUnit {
public:
  TNumberUnit(TNumericEditControl& control, TNumberOptions const& options)
      : TNumericEditUnit(control, false) {
    TNumberToken* const token = TNumberToken::Create(*this, 0, options.Fill, options.SignAllowed,
                                                     options.Min, options.Max, 1);
    token->ShowNiceInteger(options.Grouping);
    token->SetBase(options.Radix);
    AddToken(token);
  }
  TNumberToken& Number() const { return *static_cast<TNumberToken*>(FindToken(0)); }
  void ValueToTokens(double value) override { Number().ValueToString(value, false, false, true); }
  bool TokensToValue(double* value, bool clamp) const override {
    *value = Number().StringToValue(nullptr);
    return TNumericEditUnit::TokensToValue(value, clamp);
  }
};

class TTestNumericControl : public TNumericEditControl {
public:
  enum EKind { Clock, Number };
  TTestNumericControl(TWindow* parent, int id, TRect const& rect, int style, EKind kind,
                      TNumberOptions const& options, double value, double min, double max)
      : TNumericEditControl(parent, id, rect, style) {
    Minimum = min;
    Maximum = max;
    if (kind == Clock) {
      SetUnit(new TClockUnit(*this, options));
    } else {
      SetUnit(new TNumberUnit(*this, options));
    }
    SetInitialValue(value);
  }
  using TEditControl::Buttons;
  using TEditControl::ScrollOffset;
  using TEditControl::Style;
};

class TTestStringControl : public TStringEditControl {
public:
  TTestStringControl(TWindow* parent, int id, TRect const& rect, char const* text,
                     TColoredToken const* colours)
      : TStringEditControl(parent, id, rect, TString<unsigned short>(text), 0) {
    if (colours) {
      SetColorTable(colours);
    }
  }
};

} // namespace UvelleTest

#endif
