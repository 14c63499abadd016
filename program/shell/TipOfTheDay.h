// Tips of the day: the tips read from "Tips.htm" beside the help file (a
// line "<TR>" and six table cells: number, title, category, priority,
// sequence, text), their decoding into plain text, and the modeless dialog
// that steps through them. The file is outside input: a cell shorter than
// its tags is no tip, and a character reference that is 0 or does not fit
// 16 bits stays as it was written.
#ifndef PROGRAM_SHELL_TIPOFTHEDAY_H
#define PROGRAM_SHELL_TIPOFTHEDAY_H

#include "foundation/core/TDoubleList.h"
#include "foundation/text/TString.h"
#include "framework/dialogs/Dialog.h"

#include <functional>
#include <string>
#include <vector>

class TDocManager;

class TTipOfTheDay : public TListElement {
public:
  int Compare(TObject const& other, int mode) const override;

  int Number = 0;
  TString<char> Title;
  TString<char> Text;
  TString<char> Category;
  int Sequence = 0;
  int Priority = 3; // 1 "High", 2 "Normal", 3 any other
};

// The tips of the file's lines, in file order; the caller owns them.
std::vector<TTipOfTheDay*> ReadTips(std::vector<std::string> const& lines);
// A cell's text made readable.
TString<char> DecodeTipText(TString<char> const& text);

constexpr int kTipDialog = 21005;

class TTipOfTheDayDialog : public Dialog {
public:
  // store receives the index to start at next time when the dialog goes.
  TTipOfTheDayDialog(TWindow* parent, std::function<void(int)> store);
  ~TTipOfTheDayDialog() override;

  void CmPrevious();
  void CmNext();
  void ShowCurrentTip();

  int Current = 0;
  TDoubleList Tips{true};
  int Count = 0;

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  std::function<void(int)> Store;
  HFONT Bold = nullptr;

  DECLARE_RESPONSE_TABLE(TTipOfTheDayDialog);
};

// Reads the tips beside the help file and shows the dialog modeless at the
// stored index; null (and no dialog) without a help file or tips.
TTipOfTheDayDialog* ShowProgramTipOfTheDay(TWindow* parent, TString<char> const& helpFile,
                                           int storedIndex, std::function<void(int)> store);

// The program-wide start-up state; the tip command sets its bit 0.
extern int StartupStateValue;
// The tip command: shows the tips only when the program started without
// arguments, the "Tips" preference is on and the start-up state is 3, and
// always brings the main window to the front.
void OnTipOfTheDayCommand(int tipsPreference, int argCount, HWND mainWindow,
                          std::function<void()> const& showTips);
// The tips of the document manager's help file at its stored index.
TTipOfTheDayDialog* ShowManagerTips(TDocManager& manager, TWindow* parent);

#endif
