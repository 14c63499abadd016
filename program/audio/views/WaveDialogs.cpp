/*
 * Runs small modal dialogs that turn a typed number or time into a value the wave window can use.
 * Constructors create the controls and set ranges and start values; work that needs window handles
 * waits for SetupWindow. Results are picked up either while the controls still exist, in
 * CleanupWindow or CanClose, or by the Run functions once Execute has returned IDOK. Each position
 * dialog undoes on the way out the ruler shift it applied on the way in.
 */
#include "program/audio/views/WaveDialogs.h"

#include "foundation/time/TimeToString.h"
#include "framework/controls/TButton.h"
#include "framework/valueedit/TSpinEdit.h"
#include "program/audio/document/Decibels.h"
#include "program/audio/document/TWave.h"
#include "program/audio/views/TimeSpinEdit.h"
#include "program/audio/views/WaveView.h"
#include "program/shell/ProgramGlobals.h"

#include <cmath>

namespace {

enum : int { kOkBitmap = 22100, kCancelBitmap = 22101, kHelpBitmap = 22102 };

void OkAndCancel(Dialog& dialog) {
  dialog.CreateBitmapButton(IDOK, kOkBitmap);
  dialog.CreateBitmapButton(IDCANCEL, kCancelBitmap);
}

// The given parent serves only while there is no main window.
TWindow* MainWindowOr(TWindow* parent) {
  TWindow* const main = ProgramMainWindow();
  return main != nullptr ? main : parent;
}

} // namespace

// --- Zoom -------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TZoomDialog, Dialog)
EV_COMMAND(TZoomDialog::kZoomedOut, UpdateRange),
    EV_COMMAND(TZoomDialog::kZoomedIn, UpdateRange), END_RESPONSE_TABLE;

// The zoom counts samples per pixel, and below 1 the edit shows its reciprocal, pixels per sample.
// A zoom of 0.25 therefore selects the zoomed-in button and shows 4.
TZoomDialog::TZoomDialog(TWindow* parent, double zoom, std::int64_t coarsest, int finest)
    : Dialog(parent, kZoomDialog, GetLocalizedRsc()), Coarsest(coarsest), Finest(finest),
      Result(zoom) {
  OkAndCancel(*this);
  CreateBitmapButton(kHelpButton, kHelpBitmap);
  bool const zoomedIn = zoom < 1;
  CreateRadioGroup(kZoomedOut, 2, zoomedIn ? 1 : 0, 0, 1);
  Edit = new TRangeSpinEdit(this, kWaveDialogEdit);
  Edit->SpinAttr.SetFormat(".2");
  // A placeholder: the real limits depend on the radio choice and are set by UpdateRange. The
  // initial value has to follow this call, because setting a range replaces it.
  Edit->SpinAttr.SetRange(1, 1);
  Edit->SpinAttr.SetInitial(zoomedIn && zoom > 0 ? 1.0 / zoom : zoom);
  SetPosition(CenterOnCursor);
}

// The base call comes first so that the edit has its handle and UpdateRange can put the value into
// it.
void TZoomDialog::SetupWindow() {
  Dialog::SetupWindow();
  UpdateRange();
}

// Runs once at setup and again on a click on either radio button, fitting format, range and value
// to the direction now chosen. The number is carried over as it stands, not converted: 8 samples
// per pixel becomes 8 pixels per sample.
void TZoomDialog::UpdateRange() {
  bool const zoomedIn = QueryRadioGroup(kZoomedOut) == 1;
  // The value as typed, not yet held to the range it is leaving.
  bool inRange = false;
  double const value =
      Edit->GetHandle() ? Edit->GetCurrentValue(&inRange) : Edit->SpinAttr.GetInitial();
  double const initial = Edit->SpinAttr.GetInitial();
  // Pixels per sample are whole numbers.
  Edit->SpinAttr.SetFormat(zoomedIn ? "" : ".2");
  Edit->SpinAttr.SetIncrement(1);
  Edit->SpinAttr.SetLargeIncrement(10);
  if (zoomedIn) {
    // A limit of 1 or less leaves the single value 1 instead of a reversed range.
    Edit->SpinAttr.SetRange(1, Finest > 1 ? Finest : 1);
  } else {
    Edit->SpinAttr.SetRange(1.0, Coarsest > 1 ? double(Coarsest) : 1.0);
  }
  // The range's low bound took the initial value's place.
  Edit->SpinAttr.SetInitial(initial);
  if (Edit->GetHandle()) {
    double const high = Edit->SpinAttr.GetHigh();
    // Holds the carried value to the new range: 500 typed while zoomed out becomes 32 when Finest
    // is 32, and 0.5 becomes 1.
    Edit->SetValue(value < 1 ? 1.0 : value > high ? high : value, false, false);
  }
  Edit->AssessEnable();
}

// Reads the controls before the base class cleans up, and stores the answer in Result for use
// after the window is gone.
void TZoomDialog::CleanupWindow() {
  double value = 1;
  Edit->GetValue(&value);
  // Keeps the division below away from zero. Zoomed in, 4 gives a Result of 0.25; zoomed out, it
  // stays 4.
  if (value <= 0)
    value = 1;
  Result = QueryRadioGroup(kZoomedOut) == 1 ? 1.0 / value : value;
  Dialog::CleanupWindow();
}

// Folds both directions into one signed integer: negative codes are samples per pixel, positive
// ones pixels per sample. A result of 8 gives -8, 0.25 gives 4 and 1 gives 1.
std::int32_t ZoomResultToCode(double result) {
  if (result <= 0)
    return 1;
  double const code = result > 1 ? -result : 1.0 / result;
  // The cast cuts toward zero, so 2.9 becomes -2, and 1.5 becomes -1, which the return line turns
  // into -2.
  std::int32_t const value = static_cast<std::int32_t>(code);
  // The zoom records know no code -1: between one and two samples a pixel
  // shows two, as the records themselves read it.
  return value == -1 ? -2 : value;
}

// --- Mix ---------------------------------------------------------------------------------

TMixDialog::TMixDialog(TWindow* parent) : Dialog(parent, kMixDialog, GetLocalizedRsc()) {
  SetIdentity("MixDialog");
  OkAndCancel(*this);
  // Both arrays run in the order of the control ids: entry 0 is the clipboard level, entry 1 the
  // destination.
  TAudioLevelEditControl** const controls[2] = {&Clipboard, &Destination};
  char const* const names[2] = {"Clipboard", "Dest"};
  for (int i = 0; i < 2; ++i) {
    TAudioLevelEditControl::TAttr attr;
    // Relies on kDestinationLevel directly following kClipboardLevel.
    attr.Id = kClipboardLevel + i;
    attr.Unit = 1;
    // Values here are gains, so 1.0 leaves the level unchanged; the limits are given in decibels
    // and converted to the same measure.
    attr.Value = 1.0;
    attr.Minimum = DecibelsToGain(-60);
    attr.Maximum = DecibelsToGain(48);
    attr.Default = 1.0;
    attr.Decimals = 1;
    *controls[i] = TAudioLevelEditControl::New(this, attr);
    (*controls[i])->AllowHistory(names[i], 10, false);
  }
}

// --- Multi-paste ---------------------------------------------------------------------------

MultiPasteDialog::MultiPasteDialog(TWindow* parent)
    : Dialog(parent, kMultiPasteDialog, GetLocalizedRsc()) {
  OkAndCancel(*this);
  Edit = new TRangeSpinEdit(this, kWaveDialogEdit);
  Edit->SpinAttr.SetRange(1, 1000);
  Edit->SpinAttr.SetInitial(1);
}

int RunMultiPasteDialog(TWindow* parent) {
  MultiPasteDialog dialog(parent);
  if (dialog.Execute() != IDOK)
    return -1;
  int count = 1;
  dialog.GetEdit()->GetValue(&count);
  // Holds the count to the range once more, whatever the edit hands back: 0 gives 1 and 5000 gives
  // 1000.
  return count < 1 ? 1 : count > 1000 ? 1000 : count;
}

// --- Move cursor ---------------------------------------------------------------------------

POINT& MoveCaretDialog::LastPosition() {
  // One position shared by all move-caret dialogs until the program ends. Zero in both coordinates
  // doubles as "not placed yet", so a dialog closed exactly there opens at the framework's place
  // next time.
  static POINT position{0, 0};
  return position;
}

MoveCaretDialog::MoveCaretDialog(WaveView* view)
    : Dialog(MainWindowOr(view), kMoveCaretDialog, GetLocalizedRsc()), View(view), Origin(0) {
  OkAndCancel(*this);
  TWave& wave = view->GetWave();
  int const unit = view->GetTimeDialUnit();
  int const rate = int(wave.SampleRate);
  Edit = new TimeSpinEdit(this, kWaveDialogEdit, unit, rate);
  Edit->SetUnit(unit);
  if (TimeScale const* const ruler = view->GetTimeRuler())
    Origin = ruler->GetOffset();
  // Allows a minute past the end of the wave: at a rate of 44100 that is 2646000 extra frames. The
  // sum is 64-bit and is capped below because the range takes an int.
  std::int64_t const high = wave.GetLength() + 60LL * rate;
  Edit->SpinAttr.SetRange(0, int(high > 0x7FFFFFFF ? 0x7FFFFFFF : high));
  // The edit counts from the ruler's origin: with Origin 1000, position 5000 appears as 4000.
  std::int64_t const initial = wave.GetCurrentPosition() - Origin;
  Edit->SpinAttr.SetInitial(double(initial));
}

void MoveCaretDialog::SetupWindow() {
  Dialog::SetupWindow();
  POINT const at = LastPosition();
  if (at.x != 0 || at.y != 0)
    ::SetWindowPos(GetHandle(), nullptr, at.x, at.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The rectangle must be taken before the base cleanup, while the window still exists. If the query
// fails, the earlier position stays.
void MoveCaretDialog::CleanupWindow() {
  RECT r{0, 0, 0, 0};
  if (::GetWindowRect(GetHandle(), &r))
    LastPosition() = POINT{r.left, r.top};
  Dialog::CleanupWindow();
}

std::int64_t RunMoveCaretDialog(WaveView& view) {
  MoveCaretDialog dialog(&view);
  if (dialog.Execute() != IDOK)
    return -1;
  long value = 0;
  dialog.GetEdit()->GetValue(&value);
  // Takes the entry back to a wave position: 4000 with origin 1000 is 5000.
  return std::int64_t(value) + dialog.GetOrigin();
}

// --- Cursor position -----------------------------------------------------------------------

TCursorPositionDialog::TCursorPositionDialog(TWindow* parent, std::int64_t position,
                                             std::int64_t length, TTimeRulerOffset const& record)
    : Dialog(parent, kMoveCaretDialog, GetLocalizedRsc()), Position(position), Length(length),
      Record(record) {
  SetIdentity("TimeCursorPos");
  OkAndCancel(*this);
  EditAttr.Id = kWaveDialogEdit;
  EditAttr.Unit = Record.Unit;
  // The edit works in ruler figures. With offset 1000, position 200 and length 500 it shows 1200
  // and allows 1000 to 1500.
  EditAttr.Value = double(Record.Offset + Position);
  EditAttr.Minimum = double(Record.Offset);
  EditAttr.Maximum = double(Record.Offset + Length);
  // Points into the dialog's own copy of the record, so it does not depend on the caller's record
  // staying alive.
  EditAttr.Metrics = &Record.Metrics;
  Edit = TTimeEditControl::New(this, EditAttr);
  Edit->AllowHistory("Offset", 10, false);
}

std::int64_t RunCursorPositionDialog(TWindow* parent, std::int64_t position, std::int64_t length,
                                     TTimeRulerOffset const& record) {
  TCursorPositionDialog dialog(parent, position, length, record);
  if (dialog.Execute() != IDOK)
    return -1;
  double value = 0;
  dialog.GetEdit()->GetValue(&value, true);
  // Cuts any fraction and removes the offset again, so 1200 with offset 1000 returns 200.
  return static_cast<std::int64_t>(value) - record.Offset;
}

// --- Time-ruler offset ---------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TDialog_TimeRulerOffset, Dialog)
EV_CONTROL_RULE(TDialog_TimeRulerOffset::kEdit, CeOwnOffset),
    EV_CONTROL_RULE(TDialog_TimeRulerOffset::kPlus, CeOwnOffset),
    EV_CONTROL_RULE(TDialog_TimeRulerOffset::kMinus, CeOwnOffset),
    EV_COMMAND(TDialog_TimeRulerOffset::kNoOffset, CmChoice),
    EV_COMMAND(TDialog_TimeRulerOffset::kMinusPosition, CmChoice),
    EV_COMMAND(TDialog_TimeRulerOffset::kOwnOffset, CmChoice), END_RESPONSE_TABLE;

TDialog_TimeRulerOffset::TDialog_TimeRulerOffset(TWindow* parent, std::int64_t position,
                                                 TTimeRulerOffset& record)
    : Dialog(parent, kTimeRulerOffsetDialog, GetLocalizedRsc()), Position(position),
      Record(record) {
  SetIdentity("TimeRulerOffset");
  OkAndCancel(*this);
  CreateBitmapButton(kHelpButton, kHelpBitmap);
  // The choice is derived from the offset alone. With position 3000, an offset of 0 selects no
  // offset, -3000 selects minus position and anything else the own offset; at position 0 the first
  // test wins.
  int const choice = record.Offset == 0           ? kNoOffset
                     : record.Offset == -position ? kMinusPosition
                                                  : kOwnOffset;
  CreateRadioGroup(kNoOffset, 3, choice, kNoOffset, kMinusPosition, kOwnOffset);
  // The offset is split into sign and size: -500 selects the minus button and puts 500 into the
  // edit, whose minimum is therefore 0.
  CreateRadioGroup(kPlus, 2, record.Offset < 0 ? -1 : 1, 1, -1);
  EditAttr.Id = kEdit;
  EditAttr.Unit = record.Unit;
  EditAttr.Value = double(record.Offset < 0 ? -record.Offset : record.Offset);
  EditAttr.Minimum = 0;
  // Record is a reference here, so the caller's record must outlive the dialog.
  EditAttr.Metrics = &Record.Metrics;
  Edit = TTimeEditControl::New(this, EditAttr);
  Edit->AllowHistory("Offset", 5, false);
  Chosen = record.Offset;
}

// The base call must come first, since the focus switch needs the edit's handle.
void TDialog_TimeRulerOffset::SetupWindow() {
  Dialog::SetupWindow();
  TString<char> const offset =
      TimeToString(static_cast<long long>(Record.Offset), Record.Unit, Record.Metrics, 32);
  TString<char> const position =
      TimeToString(static_cast<long long>(Position), Record.Unit, Record.Metrics, 32);
  ComplementControlText(kOffsetText, offset.c_str());
  ComplementControlText(kMinusPosition, position.c_str());
  // A click on a sign or on the own-offset choice goes on to the edit.
  for (int id : {int(kPlus), int(kMinus), int(kOwnOffset)})
    if (auto* const button = dynamic_cast<TButton*>(GetControl(id)))
      button->ForceFocusSwitch(true, Edit->GetHandle());
  if (Record.Offset != 0)
    SetFocusedControl(kEdit);
}

void TDialog_TimeRulerOffset::CeOwnOffset(TCommandEnabler& enabler) {
  enabler.Enable(QueryRadioGroup(kNoOffset) == kOwnOffset);
}

// The own value's controls follow the choice at once, not at the next idle.
void TDialog_TimeRulerOffset::CmChoice() {
  ExecuteRules();
}

// Works out the offset while the controls can still be read and keeps it in Chosen, which
// RunTimeRulerOffsetDialog reads after Execute. If the base class refuses to close, Chosen stays
// as it was.
bool TDialog_TimeRulerOffset::CanClose() {
  if (!Dialog::CanClose())
    return false;
  std::int64_t value = 0;
  switch (QueryRadioGroup(kNoOffset)) {
  case kMinusPosition:
    value = -Position;
    break;
  case kOwnOffset: {
    double edited = 0;
    Edit->GetValue(&edited, true);
    // Rounds the size to the nearest whole number, then applies the sign, as the plus and minus
    // buttons yield 1 and -1: 499.6 with minus gives -500.
    value = static_cast<std::int64_t>(std::llround(edited)) * QueryRadioGroup(kPlus);
    break;
  }
  // The no-offset choice keeps the 0 set above.
  default:
    break;
  }
  Chosen = value;
  return true;
}

// True means the record really changed. OK with the same offset returns false like Cancel, and the
// record is written only on true.
bool RunTimeRulerOffsetDialog(TWindow* parent, std::int64_t position, std::int64_t,
                              TTimeRulerOffset& record) {
  TDialog_TimeRulerOffset dialog(parent, position, record);
  if (dialog.Execute() != IDOK || dialog.GetChosen() == record.Offset)
    return false;
  record.Offset = dialog.GetChosen();
  return true;
}
