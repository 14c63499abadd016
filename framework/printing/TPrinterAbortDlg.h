// The modeless dialog that exists while a print job runs: it shows the job's
// title, the printer and port, the page being printed and the last page, and
// its Cancel button marks the job as cancelled for the printer's abort
// procedure. TFormattedStatic and TNumericStatic are its two kinds of text:
// a template text used as a format with one or two texts, and one with a
// number that the printer sends as the job goes on.
#ifndef FRAMEWORK_PRINTING_TPRINTERABORTDLG_H
#define FRAMEWORK_PRINTING_TPRINTERABORTDLG_H

#include "foundation/text/TString.h"
#include "framework/controls/TStatic.h"
#include "framework/dialogs/TDialog.h"

#include <windows.h>

#include <cstdint>

// The abort dialog's template in the language's resource library.
constexpr int kPrinterAbortTemplate = 32599;
// Its controls: the title format, the printer format, the page and the last page.
constexpr int kAbortTitleControl = 101;
constexpr int kAbortDeviceControl = 102;
constexpr int kAbortPageControl = 104;
constexpr int kAbortLastPageControl = 105;
// Sent to a numeric static: wParam is the new number.
constexpr UINT kSetNumberMessage = WM_USER + 100;

class UVELLE_API TFormattedStatic : public TStatic {
public:
  TFormattedStatic(TWindow* parent, int resourceId, char const* text1, char const* text2 = nullptr);

protected:
  // The control's own text, used as a printf format with both texts.
  void SetupWindow() override;

private:
  TString<char> Text1;
  TString<char> Text2;
};

class UVELLE_API TNumericStatic : public TStatic {
public:
  TNumericStatic(TWindow* parent, int resourceId, int number);

  int GetNumber() const { return Number; }
  // A number above 0 replaces the text by the control's first text used as a
  // format with it and shows the control at once; others leave the text.
  LRESULT EvSetNumber(WPARAM number, LPARAM);

private:
  std::int32_t Number;
  // The text before the first number: later numbers are formatted from it
  // too, not from the text the first one made.
  TString<char> Format;
  bool HaveFormat = false;

  DECLARE_RESPONSE_TABLE(TNumericStatic);
};

class UVELLE_API TPrinterAbortDlg : public TDialog {
public:
  // job: the DC of the job that Cancel cancels, or (HDC)-1 for any job.
  TPrinterAbortDlg(TWindow* parent, TResId resId, char const* title, char const* device,
                   char const* port, HDC job);

  HDC GetJobDC() const { return Job; }
  void CmCancel() override;

protected:
  void SetupWindow() override;

private:
  HDC Job;

  DECLARE_RESPONSE_TABLE(TPrinterAbortDlg);
};

#endif
