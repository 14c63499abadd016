// The edit units of the value editors: a unit turns a control's value into a
// row of tokens and back and decides how typed characters change them. The
// base owns the token list and the focused token and paints the tokens; the
// string unit holds one free-text token. A table of germs names the units a
// control offers in its unit menu.
#ifndef FRAMEWORK_VALUEEDIT_TEDITUNIT_H
#define FRAMEWORK_VALUEEDIT_TEDITUNIT_H

#include "foundation/core/TDoubleList.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/valueedit/TEditToken.h"

class TEditControl;
class TLinePainting;
class TStringEditControl;

// One selectable unit; a table ends with Id 0.
struct TEditUnitGerm {
  long Id;
  char const* MenuName;
};
UVELLE_API int FindNumEditUnitGerms(TEditUnitGerm const* germs);

class UVELLE_API TEditUnit {
public:
  TEditUnit(TEditControl& control, bool reshapeWithFocus);
  virtual ~TEditUnit();
  TEditUnit(TEditUnit const&) = delete;
  TEditUnit& operator=(TEditUnit const&) = delete;

  // Builds the painting from the visible tokens; plain leaves out focus,
  // caret and selection.
  virtual void TokensToLinePainting(TLinePainting& painting, bool plain);
  virtual TEditToken::ECharResult OnNewCharacter(unsigned int ch, bool isKey) = 0;
  virtual void ClearFocusedToken() {}
  virtual bool CanDisplayRangeAsBar() const { return true; }
  virtual float ComputeExtent() const { return 0; }
  virtual void OnNewFocusedToken() {}

  TEditControl& EditControl() const { return *Control; }
  TDoubleList& Tokens() { return TokenList; }
  // The unit owns the tokens it is given.
  void AddToken(TEditToken* token) { TokenList.Append(token); }
  TEditToken* FirstToken() const { return static_cast<TEditToken*>(TokenList.GetFirst()); }
  static TEditToken* Next(TEditToken const* t) { return static_cast<TEditToken*>(t->GetNext()); }
  static TEditToken* Prev(TEditToken const* t) { return static_cast<TEditToken*>(t->GetPrev()); }

  TEditToken* FocusedToken() const { return Focused; }
  bool HasFocus(TEditToken const* token) const { return token && token == Focused; }
  bool HasPrevTokenFocus(TEditToken const* token) const;
  bool IsFirstEditableToken(TEditToken const* token) const;
  TEditToken* FindToken(int id) const;
  int GetFocusedTokenIndex() const { return Focused ? Focused->GetIndex() : -1; }
  double GetFocusedTokenValue() const;
  bool IsFocusedItemValid() const;
  bool SliderEditing() const { return SliderEditingOn; }
  bool ReshapeWithFocus() const { return Reshape; }
  bool AllowTempOverflow() const { return TempOverflow; }
  bool InsertMode() const;
  // The decimals of the first token that has some; units of a fixed count
  // answer it even while the fraction is hidden.
  virtual int GetNumDecimals() const;
  TInterval<int> const* ControlSelection(TEditToken const* token) const;
  // Deletes the tokens and clears the control's painting.
  void Clear();
  void SetScrollScale(int scale) { StepScale = scale; }
  int GetScrollScale() const { return StepScale; }
  void SetLogBarGraph(bool log) { LogBar = log; }
  void SetPreferredFocusToken(int id) { PreferredFocus = id; }
  bool AllDigitSliders() const { return AllDigits; }
  void SetAllDigitSliders(bool all) { AllDigits = all; }

  void SetFocusedToken(int id);
  bool SetFocusedToken(TEditToken* token);
  bool SetFocusOnNextToken();
  bool SetFocusOnPrevToken();
  bool SetFocusOnFirstToken();
  bool SetFocusOnLastToken();
  void EnsureFocusedToken();
  void NotifySliderWithFocus(int id);

  // The token under a client point of the control, and the character index
  // in it.
  TEditToken* FindTokenAt(TPoint const& point, int* index) const;
  // The nearest editable token there.
  TEditToken* FindEditableTokenAt(TPoint const& point, int* index) const;

protected:
  // After a rebuild of the tokens: the focus goes back to the token with
  // that identifier (else the preferred, else the last editable one)
  // without telling anyone.
  void RestoreFocusedToken(int id);
  TEditToken* FirstEditable() const;
  TEditToken* LastEditable() const;

  TDoubleList TokenList;
  TEditControl* Control;
  bool AllDigits = true;
  bool SliderEditingOn = false;
  bool SignTokenFirst = false;
  bool Reshape;
  bool TempOverflow = false;
  bool LogBar = false;
  int PreferredFocus = -1;
  int StepScale = 0;
  TEditToken* Focused = nullptr;
};

class UVELLE_API TStringEditUnit : public TEditUnit {
public:
  TStringEditUnit(TStringEditControl& control, TColoredToken const* colours);
  TEditToken::ECharResult OnNewCharacter(unsigned int ch, bool isKey) override;
  virtual void TextToTokens(TString<unsigned short> const& text);
  virtual TString<unsigned short> TokensToText() const;
  void SetColorTable(TColoredToken const* colours);

protected:
  TStringEditControl* StringControl;
  TColoredToken const* Colours;
};

#endif
