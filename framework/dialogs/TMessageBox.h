// The framework's message box: the marked-up message shown as rich text
// (paths, quoted strings and numbers in blue, the application's name in bold,
// a closing question underlined), up to six buttons named by the text with
// their own access keys, the icon the text asks for and, for a message that
// may be suppressed, the check box for not showing it again. The box sizes
// itself so that the text is as narrow as it can be without growing taller,
// inside the screen under the mouse cursor.
#ifndef FRAMEWORK_DIALOGS_TMESSAGEBOX_H
#define FRAMEWORK_DIALOGS_TMESSAGEBOX_H

#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"
#include "framework/controls/TControl.h"
#include "framework/dialogs/Dialog.h"

#include <windows.h>

class TButton;
class TCheckBox;
class TIconControl;

// The box's template in the language's resource library and its controls.
constexpr int kMessageBoxTemplate = 21006;
constexpr int kMessageBoxText = 100;
constexpr int kMessageBoxIcon = 200;
constexpr int kMessageBoxFirstButton = 300;
constexpr int kMessageBoxDontShow = 400;
constexpr int kMessageBoxBand = 500;

// A rich edit through which the dialog's background shows.
class UVELLE_API TTransparentRichEdit : public TControl {
public:
  // Binds control id of the parent's template.
  TTransparentRichEdit(TWindow* parent, int resourceId, TModule* module = nullptr);
  // A new control in place of one of the template.
  TTransparentRichEdit(TWindow* parent, int id, TRect const& rect, DWORD style, DWORD exStyle);

  char const* GetClassName() override { return "RichEdit20A"; }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
  void SetupWindow() override;
};

class UVELLE_API TMessageBox : public Dialog {
public:
  // A null caption is the application's name ("" without an application).
  // escapeButton -1: Escape and the close box do nothing, unless the box
  // has a single button.
  TMessageBox(TWindow* parent, char const* text, char const* caption, int defaultButton,
              int escapeButton);
  ~TMessageBox() override;

  // Execute answers kMessageBoxFirstButton plus the pressed button's index.
  void Destroy(int retVal = 0) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // What the box was built from, for its callers and tests.
  TArray<TString<char>> const& GetLabels() const { return Labels; }
  TArray<int> const& GetMnemonics() const { return Mnemonics; }
  int GetIconId() const { return IconId; }
  int GetEscapeButton() const { return EscapeButton; }
  bool IsSuppressible() const { return Suppressible; }
  TString<char> const& GetDisplayText() const { return DisplayText; }

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  // Sets the text's formatting width and asks the text for the size it needs.
  void FormatText(int width, int height);
  void Layout();

  int IconId;
  TButton* Buttons[6];
  TArray<TString<char>> Labels;
  TArray<int> Mnemonics;
  int RequestedWidth;
  int RequestedHeight;
  TTransparentRichEdit* Text;
  TCheckBox* DontShow;
  TControl* Band;
  TIconControl* Icon;
  int DefaultButton;
  int EscapeButton;
  TString<char> StatusKey;
  TString<char> DisplayText;
  TString<char> PlainText;
  bool Suppressible;
  TString<char> Caption;
};

#endif
