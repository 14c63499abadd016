/*
 * Lets the user edit an object's rectangle, the condition that shows it, and the label's options,
 * each in a dialog that works on its own copy. Constructors fill the controls from that copy, and
 * closing with IDOK reads them back for the caller to fetch through the getters. Apply in the size
 * dialog is the direct path: it writes the rectangle to the object at once. Rectangles have y
 * growing upwards while the edits count downwards, so signs change both ways.
 */
#include "program/label/TLabelObjectDialogs.h"

#include "foundation/core/NumericUtilities.h"
#include "framework/valueedit/TValueEditors.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TUIThreadData.h"
#include "program/label/LabelTexts.h"
#include "program/label/TGetTextVariableDialog.h"
#include "program/label/TLabel.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TLabelObject.h"
#include "program/label/TLabelView.h"
#include "program/label/TVariableFormatsDialog.h"
#include "program/shell/LocalizedTexts.h"

#include <cmath>
#include <limits>

namespace {

enum { kApply = 104, kChoose = 102, kSwitch = 100, kVariable = 101 };

// A plain cast would cut down products that binary arithmetic leaves just short: 2.01 * 1000 gives
// slightly less than 2010 and would be stored as 2009.
int Round(double value) {
  return static_cast<int>(RoundToClosestInteger(value));
}

TString<unsigned short> UnitText() {
  return TString<unsigned short>((TString<char>(" ") + ProgramText(kTextCentimetreUnit)).c_str());
}

} // namespace

// --- Size --------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TLabelObjectSizeDialog, Dialog)
EV_COMMAND(kApply, CmApply), END_RESPONSE_TABLE;

TLabelObjectSizeDialog::TLabelObjectSizeDialog(TWindow* parent, TLabelView& view,
                                               TLabelObject& object)
    : Dialog(parent, kLabelObjectSizeTemplate, GetLocalizedRsc()), View(view), Object(object),
      Rect(object.Rect) {
  SetIdentity("LabelObjectSize");
  TString<unsigned short> const unit = UnitText();
  // Left 2000, top -1500, right 7000 and bottom -4500 appear as X 2, Y 1.5, W 5 and H 3.
  double const values[4] = {Rect.left * 0.001, -Rect.top * 0.001, (Rect.right - Rect.left) * 0.001,
                            (Rect.top - Rect.bottom) * 0.001};
  double const minimum[4] = {0, 0, 0.001, 0.001};
  char const* const keys[4] = {"X", "Y", "W", "H"};
  for (int i = 0; i < 4; ++i) {
    Edits[i] =
        TRealNumberEditControl::New(this, 100 + i, unit.c_str(), values[i], minimum[i], 30, 2);
    Edits[i]->AllowHistory(keys[i], 5, false);
  }
  CreateBitmapButton(IDOK, kOkBitmap);
  CreateBitmapButton(IDCANCEL, kCancelBitmap);
  CreateBitmapButton(kApply, kApplyBitmap);
}

bool TLabelObjectSizeDialog::SaveData() {
  double v[4] = {};
  for (int i = 0; i < 4; ++i) {
    Edits[i]->GetValue(&v[i], true);
  }
  Rect.left = Round(v[0] * 1000);
  Rect.top = -Round(v[1] * 1000);
  // Right and bottom build on the new left and top, so those must be set first; otherwise moving
  // an object would also change its size.
  Rect.right = Round(v[2] * 1000) + Rect.left;
  Rect.bottom = Rect.top - Round(v[3] * 1000);
  return true;
}

void TLabelObjectSizeDialog::CloseWindow(int retVal) {
  if (retVal == IDOK) {
    SaveData();
  }
  Dialog::CloseWindow(retVal);
}

void TLabelObjectSizeDialog::CmApply() {
  SaveData();
  View.HideSelection = true;
  Object.Rect = Rect;
  View.RefreshVariables();
}

// --- Condition ---------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TLabelObjectConditionDialog, Dialog)
EV_COMMAND(kChoose, CmChoose), EV_CONTROL_RULE(kVariable, CeWhileChecked),
    EV_CONTROL_RULE(kChoose, CeWhileChecked), END_RESPONSE_TABLE;

TLabelObjectConditionDialog::TLabelObjectConditionDialog(TWindow* parent, TLabelView& view,
                                                         TLabelObject& object)
    : Dialog(parent, kLabelConditionTemplate, GetLocalizedRsc()), View(view),
      Variable(object.ConditionVariable), Switch(object.ShowCondition) {
  SetIdentity("LabelObjectCondition");
  CreateEditControl(kVariable, Variable);
  CreateCheckBox(kSwitch, Switch);
  CreateButton(kChoose);
  CreateBitmapButton(IDOK, kOkBitmap);
  CreateBitmapButton(IDCANCEL, kCancelBitmap);
}

bool TLabelObjectConditionDialog::SaveData() {
  // The variable is read even with the switch off, so turning the condition off does not lose the
  // name.
  Variable = GetText(kVariable, true);
  Switch = IsChecked(kSwitch, true);
  return true;
}

void TLabelObjectConditionDialog::CloseWindow(int retVal) {
  if (retVal == IDOK) {
    SaveData();
  }
  Dialog::CloseWindow(retVal);
}

// A confirmed choice goes only into the edit control; Variable follows when SaveData runs.
void TLabelObjectConditionDialog::CmChoose() {
  TString<char> text;
  if (ChooseTextVariable(this, text, View.GetLabel().Variables, true, true)) {
    SetText(kVariable, text, true);
  }
}

// The response table sends both the variable's edit and the choose button here, so the two follow
// the check box together.
void TLabelObjectConditionDialog::CeWhileChecked(TCommandEnabler& enabler) {
  enabler.Enable(IsChecked(kSwitch, true));
}

// --- Preferences -------------------------------------------------------------

TLabelPreferencesDialog::TLabelPreferencesDialog(TWindow* parent, TLabelOptions const& options)
    : Dialog(parent, kLabelPreferencesTemplate, GetLocalizedRsc()), Options(options),
      GridX(TRealNumberEditControl::New(this, 100, nullptr, options.GridSize.cx, 1, 20, 0)),
      GridY(TRealNumberEditControl::New(this, 101, nullptr, options.GridSize.cy, 1, 20, 0)),
      Serial(TRealNumberEditControl::New(this, 104, nullptr, options.SerialNumber, 0, 2147483647.0,
                                         0)) {
  SetIdentity("Label Options");
  GridX->AllowHistory("gridX", 5, false);
  GridY->AllowHistory("gridY", 5, false);
  Serial->AllowHistory("snr", 10, false);
  CreateCheckBox(102, options.PrintFrameLines);
  CreateCheckBox(103, options.PrintCropMarks);
  CreateBitmapButton(IDOK, kOkBitmap);
  CreateBitmapButton(IDCANCEL, kCancelBitmap);
}

// Options without a control here, such as GridShown and the snap switches, keep the values copied
// at construction, so GetOptions returns a complete set.
void TLabelPreferencesDialog::CloseWindow(int retVal) {
  if (retVal == IDOK) {
    Options.PrintFrameLines = IsChecked(102, true);
    Options.PrintCropMarks = IsChecked(103, true);
    double x = 0;
    double y = 0;
    double serial = 0;
    GridX->GetValue(&x, true);
    GridY->GetValue(&y, true);
    Serial->GetValue(&serial, true);
    Options.GridSize = TSize(static_cast<int>(x), static_cast<int>(y));
    Options.SerialNumber = static_cast<std::int32_t>(serial);
  }
  Dialog::CloseWindow(retVal);
}

// --- Pictures ----------------------------------------------------------------

std::int32_t ImageBottomForPicture(TRect const& rect, std::int32_t width, std::int32_t height) {
  // A zero width would divide by zero below; a zero height is allowed and puts the bottom on the
  // top edge.
  if (width <= 0 || height < 0) {
    return rect.bottom;
  }
  // Multiplying before dividing keeps the ratio: a width of 4000 and an 800 by 600 picture give
  // 4000 * 600 / 800 = 3000, so a top of -1000 yields -4000. Dividing 600 by 800 first would give
  // 0.
  std::int64_t const bottom = static_cast<std::int64_t>(rect.top) -
                              static_cast<std::int64_t>(rect.right - rect.left) * height / width;
  if (bottom < std::numeric_limits<std::int32_t>::min() ||
      bottom > std::numeric_limits<std::int32_t>::max()) {
    return rect.bottom;
  }
  return static_cast<std::int32_t>(bottom);
}
