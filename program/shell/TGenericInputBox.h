// A one-line input box: an edit (control 100) with OK, Cancel and, with a
// help id, Help. OK takes the text trimmed of blanks and tabs at both ends
// and answers whether anything is left. The box opens where it was asked
// to, else where the previous run with a point put it.
#ifndef PROGRAM_SHELL_TGENERICINPUTBOX_H
#define PROGRAM_SHELL_TGENERICINPUTBOX_H

#include "foundation/core/Geometry.h"
#include "framework/dialogs/Dialog.h"

enum : int { kInputBoxTemplate = 142, kInputBoxEdit = 100 };

class TGenericInputBox : public Dialog {
public:
  TGenericInputBox(TWindow* parent, int resourceId, TString<char> const& text,
                   unsigned maximumLength, int helpId, TPoint const* position);

  TString<char> const& GetText() const { return Text; }
  void CmOk() override;
  void CeOk(TCommandEnabler& enabler);

protected:
  void SetupWindow() override;

private:
  TString<char> Text;
  unsigned MaximumLength;
  int HelpId;
  TPoint Position; // screen point of the client centre; x -10000 none

  DECLARE_RESPONSE_TABLE(TGenericInputBox);
};

// text in and out; a null caption keeps the resource's, a resource id below
// 1 is 142. True when OK left a text that is not empty.
bool RunGenericInputBox(TWindow* parent, TString<char>& text, unsigned maximumLength,
                        char const* caption, int resourceId, int helpId, TPoint const* position);

// The corner the last placed box took, in the main window's client
// coordinates (x -10000 none); tests reset it.
TPoint& GenericInputBoxCorner();

#endif
