/*
 * Fills five combo boxes with format codes, each shown as an example text made by the functions
 * that format the real values, and writes the chosen codes back on OK. The constructor builds the
 * lists and CmOk reads them. RunVariableFormatsDialog puts a copy between the dialog and its
 * caller, so that cancelling leaves the caller's formats alone.
 */
#include "program/label/TVariableFormatsDialog.h"

#include "framework/controls/TComboBox.h"
#include "framework/window/TUIThreadData.h"
#include "program/label/VariableTexts.h"
#include "program/shell/LocalizedTexts.h"

#include <vector>

TVariableFormatsDialog::TVariableFormatsDialog(TWindow* parent, TVariableFormats& formats)
    : Dialog(parent, kVariableFormatsTemplate, GetLocalizedRsc()), Formats(formats) {
  std::vector<int> codes;
  std::vector<TString<unsigned short>> texts;
  // Hands the collected codes and texts to one combo box, then empties both vectors, so a group of
  // choices must be complete before this call and the next group starts from nothing.
  auto list = [&](int id, int current) {
    FillList(id, codes.data(), texts.data(), static_cast<int>(codes.size()), current);
    codes.clear();
    texts.clear();
  };
  for (int code = 200; code <= 210; ++code) {
    codes.push_back(code);
    texts.push_back(FormatVariableDate(code));
  }
  list(kDateFormatList, formats.Date);
  for (int code : {kTime24Hours, kTime12Hours}) {
    codes.push_back(code);
    texts.push_back(FormatVariableTime(code));
  }
  list(kTimeFormatList, formats.Time);
  for (int code : {1, 2, 10, 11}) {
    codes.push_back(code);
    texts.push_back(FormatVariableNumber(4, code));
  }
  list(kTrackNumberFormatList, formats.TrackNumber);
  for (int code = kTrackTimeFirst; code <= kTrackTimeLast; ++code) {
    codes.push_back(code);
    texts.push_back(FormatVariableTrackTime(kExampleTrackFrames, code, nullptr));
  }
  codes.push_back(kTrackFrames);
  texts.push_back(
      FormatVariableTrackTime(kExampleTrackFrames, kTrackFrames, ProgramText(kTextUnitFrames)));
  codes.push_back(kTrackSamples);
  texts.push_back(
      FormatVariableTrackTime(kExampleTrackFrames, kTrackSamples, ProgramText(kTextUnitSamples)));
  list(kTrackTimeFormatList, formats.TrackTime);
  for (int code = 1; code <= 9; ++code) {
    codes.push_back(code);
    texts.push_back(FormatVariableNumber(1, code));
  }
  list(kSerialNumberFormatList, formats.SerialNumber);
  CreateBitmapButton(IDOK, kOkBitmap);
  CreateBitmapButton(IDCANCEL, kCancelBitmap);
}

void TVariableFormatsDialog::FillList(int id, int const* codes,
                                      TString<unsigned short> const* texts, int count,
                                      int current) {
  TComboBoxData* const data = InitCombo(id, count);
  DialogItem& item = FindItem(static_cast<unsigned>(id));
  for (int i = 0; i < count; ++i) {
    if (data != nullptr) {
      data->AddString(texts[i].to_astr().c_str(), codes[i] == current);
    }
    // The code travels with its row as an attached value, so that CmOk gets a code and not a
    // position: row 2 of the track number list stands for code 10.
    item.AttachValue(i, codes[i]);
  }
}

void TVariableFormatsDialog::CmOk() {
  struct TChoice {
    int List;
    int TVariableFormats::*Code;
  } const choices[] = {
      {kDateFormatList, &TVariableFormats::Date},
      {kTimeFormatList, &TVariableFormats::Time},
      {kTrackNumberFormatList, &TVariableFormats::TrackNumber},
      {kTrackTimeFormatList, &TVariableFormats::TrackTime},
      {kSerialNumberFormatList, &TVariableFormats::SerialNumber},
  };
  for (TChoice const& choice : choices) {
    long const code = GetComboValue(choice.List, true);
    // A negative result is no code, and the format then keeps its former value.
    if (code >= 0) {
      Formats.*choice.Code = static_cast<int>(code);
    }
  }
  Dialog::CmOk();
}

bool RunVariableFormatsDialog(TWindow* owner, TVariableFormats& formats) {
  TVariableFormats copy = formats;
  TVariableFormatsDialog dialog(owner, copy);
  // The copy starts with every field, including TrackSize, which no list edits, so an OK without a
  // changed choice compares equal and returns false.
  if (dialog.Execute() != IDOK || copy == formats) {
    return false;
  }
  formats = copy;
  return true;
}
