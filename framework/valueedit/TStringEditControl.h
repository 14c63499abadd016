// The string value edit control: free text in one token, always in insert
// mode, with a maximum length, forbidden characters and an upper-case option;
// and the plain string control the tree's in-place label editing creates. A
// history of texts lives in the parent's configuration and is offered in a
// menu.
#ifndef FRAMEWORK_VALUEEDIT_TSTRINGEDITCONTROL_H
#define FRAMEWORK_VALUEEDIT_TSTRINGEDITCONTROL_H

#include "foundation/text/TString.h"
#include "framework/valueedit/TEditControl.h"

#include <vector>

class TStringEditUnit;

class UVELLE_API TStringEditControl : public TEditControl {
public:
  ~TStringEditControl() override;

  // The unit takes the text; the caret goes to its end.
  void SetText(TString<unsigned short> const& text, bool select = false, bool notify = false,
               bool tracking = false);
  // Inserts at position (clamped into the text), the caret after it.
  void InsertText(TString<unsigned short> const& text, int position, bool select);
  // The unit's text without the forbidden characters.
  TString<unsigned short> GetText() const;
  void SetMaxLength(int length) { MaxLength = length; }
  int GetMaxLength() const { return MaxLength; }
  void SetOnlyUpperCase(bool upper) { UpperCase = upper; }
  void SetForbiddenChar(unsigned short const* characters);
  void SelectAllOnCreation() { SelectAll = true; }
  void SetColorTable(TColoredToken const* colours);
  TStringEditUnit* GetStringUnit() const { return StringUnit; }

  // The history under key in the parent's configuration, limit entries
  // written; with restore the newest entry becomes the text on load.
  void AllowHistory(char const* key, int limit, bool caseSensitive, bool sorted, bool restore);
  // Puts the current text first in the history.
  void UpdateHistory();
  // May change the text before it enters the history; empty keeps it out.
  virtual void ValidateTextForHistory(TString<unsigned short>&) {}
  std::vector<TString<unsigned short>> const& GetHistory() const { return History; }
  void ShowHistoryMenu(TRect const& rect, bool fromButton) override;
  bool OnKeyDown(unsigned int vkey) override;
  void OnSaveConfig(TConfig& config, long data) override;
  void OnLoadConfig(TConfig& config, long data) override;

  void OnLooseFocus() override;
  void SetupNewEditUnit() override;
  bool OnInputCharacter(unsigned int ch, bool isKey) override;
  void ParentNotifyNewString(bool tracking) override;

protected:
  TStringEditControl(TWindow* parent, int id, TString<unsigned short> const& text, int style);
  TStringEditControl(TWindow* parent, int id, TRect const& rect,
                     TString<unsigned short> const& text, int style);
  void SetupWindow() override;
  void CleanupWindow() override;
  bool SameText(TString<unsigned short> const& a, TString<unsigned short> const& b) const;

  TString<unsigned short> Text;
  // Newest first.
  std::vector<TString<unsigned short>> History;
  TString<char> HistoryKey;
  bool CaseSensitiveHistory = false;
  bool SortedHistory = false;
  TString<unsigned short> Forbidden;
  int MaxLength = -1;
  bool UpperCase = false;
  bool SelectAll = false;
  TStringEditUnit* StringUnit = nullptr;

private:
  void Init();
};

// A string control whose characters a colour table colours.
class UVELLE_API TColoredSyntaxEditControl : public TStringEditControl {
public:
  TColoredSyntaxEditControl(TWindow* parent, int id, TString<unsigned short> const& text,
                            TColoredToken const* colours);
  TColoredSyntaxEditControl(TWindow* parent, int id, TRect const& rect,
                            TString<unsigned short> const& text, TColoredToken const* colours);
  static TColoredSyntaxEditControl*
  New(TWindow* parent, int id, TString<unsigned short> const& text, TColoredToken const* colours);
  static TColoredSyntaxEditControl* New(TWindow* parent, int id, TRect const& rect,
                                        TString<unsigned short> const& text,
                                        TColoredToken const* colours);
};

// A plain string control without colours; the tree's in-place editor.
class UVELLE_API TSimpleEditControl : public TColoredSyntaxEditControl {
public:
  TSimpleEditControl(TWindow* parent, int id, TString<unsigned short> const& text);
  TSimpleEditControl(TWindow* parent, int id, TRect const& rect,
                     TString<unsigned short> const& text);
  // Not yet created as a window.
  static TSimpleEditControl* New(TWindow* parent, int id, TString<unsigned short> const& text);
  static TSimpleEditControl* New(TWindow* parent, int id, TRect const& rect,
                                 TString<unsigned short> const& text);
};

#endif
