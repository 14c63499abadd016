/*
 * Builds the dialog that accompanies a print job and turns its Cancel button into a cancel request
 * for that job. Its static controls take their wording from the dialog template as a format and
 * replace it with the filled-in text. TPrinter sends page numbers by message, and Cancel only
 * stores the job's DC, which the abort procedure picks up later.
 */
#include "framework/printing/TPrinterAbortDlg.h"

#include "foundation/text/BuildString.h"
#include "framework/printing/TPrinter.h"

#include <cstring>
#include <vector>

namespace {

TString<char> WindowText(TWindow& window) {
  int const length = window.GetWindowTextLengthA();
  // One extra character for the terminating null, so an empty window text still gives a valid
  // buffer.
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  window.GetWindowTextA(text.data(), length + 1);
  return TString<char>(text.data());
}

} // namespace

TFormattedStatic::TFormattedStatic(TWindow* parent, int resourceId, char const* text1,
                                   char const* text2)
    : TStatic(parent, resourceId), Text1(text1 ? text1 : ""), Text2(text2 ? text2 : "") {}

void TFormattedStatic::SetupWindow() {
  // The base set-up comes first, since the format is read from the control's own window.
  TStatic::SetupWindow();
  // The template's wording is the translator's: a format that does not fit two
  // texts is shown as it stands.
  TFormatArgument const args[] = {Text1, Text2};
  SetWindowTextA(FormatCheckedText(WindowText(*this).c_str(), args, 2).c_str());
}

DEFINE_RESPONSE_TABLE1(TNumericStatic, TStatic)
EV_MESSAGE(kSetNumberMessage, EvSetNumber, U_WPARAM_LPARAM), END_RESPONSE_TABLE;

TNumericStatic::TNumericStatic(TWindow* parent, int resourceId, int number)
    : TStatic(parent, resourceId), Number(number) {}

LRESULT TNumericStatic::EvSetNumber(WPARAM number, LPARAM) {
  Number = static_cast<std::int32_t>(number);
  // Zero or less is stored but leaves the text alone, and the control is not shown.
  if (Number > 0) {
    // The format is read once, before the first number overwrites it. Read again after page 1, the
    // text would hold the finished wording and no place for page 2.
    if (!HaveFormat) {
      Format = WindowText(*this);
      HaveFormat = true;
    }
    TFormatArgument const args[] = {Number};
    SetWindowTextA(FormatCheckedText(Format.c_str(), args, 1).c_str());
    ::SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::UpdateWindow(GetHandle());
  }
  return 0;
}

DEFINE_RESPONSE_TABLE1(TPrinterAbortDlg, TDialog)
EV_COMMAND(IDCANCEL, CmCancel), END_RESPONSE_TABLE;

TPrinterAbortDlg::TPrinterAbortDlg(TWindow* parent, TResId resId, char const* title,
                                   char const* device, char const* port, HDC job)
    : TDialog(parent, resId), Job(job) {
  new TFormattedStatic(this, kAbortTitleControl, title);
  new TFormattedStatic(this, kAbortDeviceControl, device, port);
  new TNumericStatic(this, kAbortPageControl, 0);
  new TNumericStatic(this, kAbortLastPageControl, 0);
  // The job's progress is not shown: the dialog carries its texts and Cancel.
  SetFlag(FlagKeepHidden);
}

// Close is greyed in the system menu, as the window has to live until the job's end destroys it.
void TPrinterAbortDlg::SetupWindow() {
  TDialog::SetupWindow();
  ::EnableMenuItem(GetSystemMenu(), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}

// Does not close the dialog or stop the printing itself; the job ends when AbortProc next finds
// the handle. The button is disabled because one request is enough.
void TPrinterAbortDlg::CmCancel() {
  TPrinter::SetUserAbort(Job);
  ::EnableWindow(::GetDlgItem(GetHandle(), IDCANCEL), FALSE);
}
