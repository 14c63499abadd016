// The dialog in which the user picks the display formats of a variable set:
// each list shows its choices as examples made with the formats themselves.
#ifndef PROGRAM_LABEL_TVARIABLEFORMATSDIALOG_H
#define PROGRAM_LABEL_TVARIABLEFORMATSDIALOG_H

#include "framework/dialogs/Dialog.h"
#include "program/label/VariableFormats.h"

enum : int {
  kVariableFormatsTemplate = 241,
  kDateFormatList = 100,
  kTimeFormatList = 101,
  kTrackTimeFormatList = 102,
  kTrackNumberFormatList = 103,
  kSerialNumberFormatList = 104,
};
// The OK, Cancel and help bitmaps of the program's dialogs.
enum : int { kOkBitmap = 22100, kCancelBitmap = 22101, kHelpBitmap = 22102 };
// The example track time: 71 minutes and 4 seconds.
constexpr double kExampleTrackFrames = 319800.0;

class TVariableFormatsDialog : public Dialog {
public:
  // The dialog edits formats in place on OK.
  TVariableFormatsDialog(TWindow* parent, TVariableFormats& formats);
  void CmOk() override;

private:
  void FillList(int id, int const* codes, TString<unsigned short> const* texts, int count,
                int current);

  TVariableFormats& Formats;
};

// Runs the dialog on a copy; true, with formats replaced, when the user
// pressed OK and changed something.
bool RunVariableFormatsDialog(TWindow* owner, TVariableFormats& formats);

#endif
