// The plain number units of the value editors: a real number with a fixed
// count of decimals and an optional suffix, the percent and decibel units
// whose visual value is derived from a linear level, and the hexadecimal
// integer unit.
#ifndef FRAMEWORK_VALUEEDIT_TVALUEEDITUNITS_H
#define FRAMEWORK_VALUEEDIT_TVALUEEDITUNITS_H

#include "foundation/text/TString.h"
#include "framework/valueedit/TNumericEditUnit.h"

class UVELLE_API TRealNumberEditUnit : public TNumericEditUnit {
public:
  // A null suffix shows none.
  TRealNumberEditUnit(TNumericEditControl& control, int decimals, unsigned short const* suffix);
  ~TRealNumberEditUnit() override;

  bool TokensToValue(double* value, bool clamp) const override;
  void ValueToTokens(double value) override;
  int GetNumDecimals() const override { return Decimals; }

protected:
  TString<unsigned short> Suffix;
  int Decimals;
};

// Shows a level of 1 as 100 %.
class UVELLE_API TPercentEditUnit : public TRealNumberEditUnit {
public:
  TPercentEditUnit(TNumericEditControl& control, int decimals);
  ~TPercentEditUnit() override;
  double NativeToVisual(double value, int decimals) const override;
  double VisualToNative(double value) const override;
};

// Shows a level of 1 as 0 dB.
class UVELLE_API TDecibelEditUnit : public TRealNumberEditUnit {
public:
  TDecibelEditUnit(TNumericEditControl& control, int decimals);
  ~TDecibelEditUnit() override;
  double NativeToVisual(double value, int decimals) const override;
  double VisualToNative(double value) const override;
};

// 0 shows "0x" before the digits; any other style the digits alone.
enum EHexStyle : int { HexWithPrefix = 0, HexDigitsOnly = 1 };

class UVELLE_API THexEditUnit : public TNumericEditUnit {
public:
  THexEditUnit(TNumericEditControl& control, EHexStyle style, int spare);
  ~THexEditUnit() override;
  bool TokensToValue(double* value, bool clamp) const override;
  void ValueToTokens(double value) override;

protected:
  EHexStyle Style;
  int Spare;
};

// Fixed texts of the units are stone tokens of this style.
constexpr TStoneToken::EStyle kUnitStoneStyle = TStoneToken::Prefix;

#endif
