// Two units whose values are not plain numbers: a musical time signature
// packed into one integer (numerator in bits 8 and up, the index d of the
// denominator 2 << d in the low byte) and a pitch given in Hz and shown as
// note name, octave and cents; with their tokens, and a lone sign token.
#ifndef FRAMEWORK_VALUEEDIT_TMUSICEDITUNITS_H
#define FRAMEWORK_VALUEEDIT_TMUSICEDITUNITS_H

#include "framework/valueedit/TNumericEditUnit.h"

class UVELLE_API TTimeSignatureToken : public TNumberToken {
public:
  TTimeSignatureToken(TNumericEditUnit& unit, int id, bool isNumerator);
  TTimeSignatureToken(TTimeSignatureToken const&) = default;
  TObject* CreateClone(void* data) const override;
  ~TTimeSignatureToken() override;
  bool ValueToString(double value, bool forceMinus, bool clamp, bool format) override;
  double StringToValue(bool* hasMinus) const override;
  int ComputeMaxCharacters() const override { return 2; }

private:
  bool Numerator;
};

class UVELLE_API TTimeSignatureEditUnit : public TNumericEditUnit {
public:
  explicit TTimeSignatureEditUnit(TNumericEditControl& control);
  float ComputeExtent() const override { return 0; }
  bool TokensToValue(double* value, bool clamp) const override;
  void ValueToTokens(double value) override;
  void SlidersToValue(TSliderValue const* values, int count, double* value) const override;
  bool ValueToSlider(double value, int token, long offset, double* position) const override;
};

// One of the twelve note names, A = 0 to G# = 11.
class UVELLE_API TNoteToken : public TNumberToken {
public:
  TNoteToken(TNumericEditUnit& unit, int id);
  TNoteToken(TNoteToken const&) = default;
  TObject* CreateClone(void* data) const override;
  ~TNoteToken() override;
  bool ValueToString(double value, bool forceMinus, bool clamp, bool format) override;
  double StringToValue(bool* hasMinus) const override;
  ECharResult ProcessCharacter(unsigned int ch, TString<unsigned short>& buffer,
                               TString<unsigned short> const& text) override;
  int ComputeMaxCharacters() const override { return 2; }
};

// "-", "+" or nothing.
class UVELLE_API TSignToken : public TEditToken {
public:
  TSignToken(TNumericEditUnit& unit, int id, int sign);
  TSignToken(TSignToken const&) = default;
  TObject* CreateClone(void* data) const override;
  ~TSignToken() override;
  bool ValueToString(double value, bool forceMinus, bool clamp, bool format) override;
  double StringToValue(bool* hasMinus) const override;
  ECharResult ProcessCharacter(unsigned int ch, TString<unsigned short>& buffer,
                               TString<unsigned short> const& text) override;
};

class UVELLE_API TPitchEditUnit : public TNumericEditUnit {
public:
  TPitchEditUnit(TNumericEditControl& control, bool withCents);
  bool TokensToValue(double* value, bool clamp) const override;
  void ValueToTokens(double value) override;
  void SlidersToValue(TSliderValue const* values, int count, double* value) const override;
  bool ValueToSlider(double value, int token, long offset, double* position) const override;

private:
  bool WithCents;
};

#endif
