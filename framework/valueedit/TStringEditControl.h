// The string value edit control: free text in one token, always in insert
// mode, with a maximum length, forbidden characters and an upper-case option;
// and the plain string control the tree's in-place label editing creates. So
// far the core the string unit calls; history comes later.
#ifndef FRAMEWORK_VALUEEDIT_TSTRINGEDITCONTROL_H
#define FRAMEWORK_VALUEEDIT_TSTRINGEDITCONTROL_H

#include "foundation/text/TString.h"
#include "framework/valueedit/TEditControl.h"

class TStringEditUnit;

class UVELLE_API TStringEditControl : public TEditControl {
public:
  ~TStringEditControl() override;

  // The unit takes the text; the caret goes to its end.
  void SetText(TString<unsigned short> const& text, bool select, bool notify, bool tracking);
  // The unit's text without the forbidden characters.
  TString<unsigned short> GetText() const;
  void SetMaxLength(int length) { MaxLength = length; }
  int GetMaxLength() const { return MaxLength; }
  void SetOnlyUpperCase(bool upper) { UpperCase = upper; }
  void SetForbiddenChar(unsigned short const* characters);
  void SelectAllOnCreation() { SelectAll = true; }
  void SetColorTable(TColoredToken const* colours);
  TStringEditUnit* GetStringUnit() const { return StringUnit; }

  void OnLooseFocus() override;
  void SetupNewEditUnit() override;
  bool OnInputCharacter(unsigned int ch, bool isKey) override;
  void ParentNotifyNewString(bool tracking) override;

protected:
  TStringEditControl(TWindow* parent, int id, TString<unsigned short> const& text, int style);
  TStringEditControl(TWindow* parent, int id, TRect const& rect,
                     TString<unsigned short> const& text, int style);
  void SetupWindow() override;

  TString<unsigned short> Text;
  TString<unsigned short> Forbidden;
  int MaxLength = -1;
  bool UpperCase = false;
  bool SelectAll = false;
  TStringEditUnit* StringUnit = nullptr;

private:
  void Init();
};

// A plain string control; its window text is the edited text.
class UVELLE_API TSimpleEditControl : public TStringEditControl {
public:
  TSimpleEditControl(TWindow* parent, int id, TString<unsigned short> const& text);
  TSimpleEditControl(TWindow* parent, int id, TRect const& rect,
                     TString<unsigned short> const& text);
  // Not yet created as a window.
  static TSimpleEditControl* New(TWindow* parent, int id, TRect const& rect,
                                 TString<unsigned short> const& text);
};

#endif
