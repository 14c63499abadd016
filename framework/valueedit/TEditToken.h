// The tokens of the value editors: one field of a displayed value. A plain
// token is free text; a number token an integer field with range, sign, fill,
// radix and grouping; a stone token a fixed text such as ":" or a unit
// suffix. Tokens show their value as text, take typed characters (a field at
// a time in token mode, like text in insert mode) and paint themselves as
// runs of a line painting coloured by their colour table.
#ifndef FRAMEWORK_VALUEEDIT_TEDITTOKEN_H
#define FRAMEWORK_VALUEEDIT_TEDITTOKEN_H

#include "foundation/core/TDoubleList.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/graphics/TColor.h"
#include "framework/valueedit/TLinePainting.h"

class TEditControl;
class TEditUnit;
class TFont;

// A character range [Start, End); empty while End <= Start.
template <class T> struct TInterval {
  T Start;
  T End;
  TInterval() : Start(1), End(0) {}
  TInterval(T start, T end) : Start(start), End(end) {}
  bool IsEmpty() const { return End <= Start; }
  T Length() const { return IsEmpty() ? T(0) : End - Start; }
  bool operator==(TInterval const& o) const { return Start == o.Start && End == o.End; }
  bool operator!=(TInterval const& o) const { return !(*this == o); }
};

// One entry of a colour table; a table ends with null Characters.
struct TColoredToken {
  enum : int {
    Bold = 1,
    CaseInsensitive = 4,
    Pattern = 8,
    AnyOfSet = 16,
  };
  unsigned short const* Characters;
  TColor Text;
  TColor Background;
  int Flags;
};

class UVELLE_API TEditToken : public TListElement {
public:
  enum ECharResult : int {
    Rejected = 0,
    Accepted = 1,
    NotHandled = 2,
    AcceptedGoNext = 3,
    GoPrevious = 4,
  };
  // Colour flags a unit asks a token's colours with.
  enum : long {
    ColorDisabled = 1,
    ColorFocused = 2,
    ColorTyped = 4,
    ColorInvalid = 8,
  };

  TEditToken(TEditUnit& unit, int id);
  TEditToken(TEditUnit& unit, int id, TString<unsigned short> const& text);
  TEditToken(TEditToken const& other);
  ~TEditToken() override;
  TEditToken& operator=(TEditToken const&) = delete;
  TObject* CreateClone(void* data) const override;

  // value, minus forced, clamp, format; answers whether the value was valid.
  virtual bool ValueToString(double value, bool forceMinus, bool clamp, bool format);
  virtual double StringToValue(bool* hasMinus) const;
  virtual void CreateGraphicElement(TLinePainting& painting, TEditToken* owner, int flags,
                                    int caret, TInterval<int> const* selection, int width,
                                    EAbsolutePosition alignment);
  virtual bool IsEditable() const { return true; }
  // Token mode: the characters typed into the token so far are in buffer.
  virtual ECharResult OnNewCharacter(unsigned int ch, TString<unsigned short>& buffer);
  // Insert mode: a character, or with isKey a virtual key (Backspace, Delete).
  virtual ECharResult OnNewCharacter(unsigned int ch, bool isKey);
  virtual ECharResult ProcessCharacter(unsigned int ch, TString<unsigned short>& buffer,
                                       TString<unsigned short> const& text);
  virtual void ClearFocusedToken();
  virtual double GetMaxPossibleValue() const { return 0; }
  virtual double GetMinPossibleValue() const { return 0; }
  virtual int GetNumDecimals() const { return 0; }
  virtual bool IsValid() const { return true; }
  virtual long GetMinStep() const { return 0; }
  virtual double GetSliderStep() const { return 0; }
  virtual void SetSliderStep(double) {}
  virtual int ComputeMaxCharacters() const;
  virtual int GetNaturalDivision() const { return 0; }
  virtual bool AllowOverflow() const { return false; }

  int GetIndex() const { return Id; }
  TString<unsigned short> const& GetText() const { return Text; }
  void SetText(TString<unsigned short> const& text) { Text = text; }
  TEditUnit& GetUnit() const { return *Unit; }
  bool IsVisible() const { return Visible; }
  void SetVisible(bool visible) { Visible = visible; }
  bool SelectIfPreviousSelected() const { return SelectIfPrevious; }
  void SelectIfPreviousSelected(bool select) { SelectIfPrevious = select; }
  void SetColorTable(TColoredToken const* table) { ColorTable = table; }
  TColoredToken const* GetColorTable() const { return ColorTable; }
  void SetFont(TFont* font) { Font = font; }
  int GetMaxLength() const { return MaxLength; }
  void SetMaxLength(int length) { MaxLength = length; }
  TEditControl& EditControl() const;
  bool InsertMode() const;
  TInterval<int> const* ControlSelection() const;
  bool IsFirstEditableToken() const;
  // The (background, text) pair the flags choose.
  void GetColors(TColor* background, TColor* text, long flags) const;
  // Records the change for undo and cuts [start, end) out of the text.
  void CutRange(int start, int end);

protected:
  // The font a run is drawn in: the token's, else the framework's default
  // (bold when the colour entry asks).
  TFont const& RunFont(bool bold) const;

  int Id;
  TString<unsigned short> Text;
  TEditUnit* Unit;
  TFont* Font = nullptr;
  bool Visible = true;
  bool SelectIfPrevious = false;
  TColoredToken const* ColorTable = nullptr;
  int MaxLength = -1;
};

class UVELLE_API TNumberToken : public TEditToken {
public:
  TNumberToken(TEditUnit& unit, int id, unsigned short fill, bool signAllowed, double minimum,
               double maximum, int minimumStep);
  static TNumberToken* Create(TEditUnit& unit, int id, unsigned short fill, bool signAllowed,
                              double minimum, double maximum, int minimumStep);
  TNumberToken(TNumberToken const& other) = default;
  TObject* CreateClone(void* data) const override;

  bool ValueToString(double value, bool forceMinus, bool clamp, bool format) override;
  double StringToValue(bool* hasMinus) const override;
  void CreateGraphicElement(TLinePainting& painting, TEditToken* owner, int flags, int caret,
                            TInterval<int> const* selection, int width,
                            EAbsolutePosition alignment) override;
  ECharResult OnNewCharacter(unsigned int ch, TString<unsigned short>& buffer) override;
  ECharResult OnNewCharacter(unsigned int ch, bool isKey) override;
  ECharResult ProcessCharacter(unsigned int ch, TString<unsigned short>& buffer,
                               TString<unsigned short> const& text) override;
  double GetMaxPossibleValue() const override { return Maximum; }
  double GetMinPossibleValue() const override { return Minimum; }
  int GetNumDecimals() const override { return Decimals; }
  bool IsValid() const override;
  long GetMinStep() const override { return MinStep; }
  double GetSliderStep() const override { return SliderStep; }
  void SetSliderStep(double step) override { SliderStep = step; }
  int ComputeMaxCharacters() const override;
  int GetNaturalDivision() const override { return NaturalDivision; }
  bool AllowOverflow() const override { return true; }

  // The digit count the token holds; computed once from the range.
  int GetMaxDigits();
  void SetMinMax(double minimum, double maximum);
  void SetDecimals(int decimals) { Decimals = static_cast<unsigned char>(decimals); }
  void SetBase(int radix) { Radix = radix; }
  void SetOffset(int offset) { Offset = offset; }
  void ShowNiceInteger(bool group) { Grouping = group; }
  void SetPlusSignAlways(bool always) { PlusSignAlways = always; }
  void SetNaturalDivision(int division) { NaturalDivision = division; }

private:
  // The digits of a non-negative whole number in the token's radix.
  TString<unsigned short> Digits(double magnitude) const;

  unsigned short Fill;
  bool SignAllowed;
  bool Grouping;
  bool PlusSignAlways = true;
  unsigned char Decimals = 0;
  int Radix = 10;
  int Offset = 0;
  double Minimum;
  double Maximum;
  long MinStep;
  int NaturalDivision = 1000;
  double SliderStep = 1.0;
};

class UVELLE_API TStoneToken : public TEditToken {
public:
  enum EStyle : int { Separator = 0, Suffix = 1, Prefix = 2 };
  TStoneToken(TEditUnit& unit, int id, unsigned short const* text, EStyle style);
  static TStoneToken* Create(TEditUnit& unit, int id, unsigned short const* text, EStyle style);
  TStoneToken(TStoneToken const& other) = default;
  TObject* CreateClone(void* data) const override;
  bool IsEditable() const override { return false; }
  EStyle GetStyle() const { return Style; }

private:
  EStyle Style;
};

#endif
