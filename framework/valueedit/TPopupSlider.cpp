/*
 * Runs a popup of faders that edits the value of a numeric edit unit or, without a unit, moves
 * through a plain range and reports through callbacks. CreateInstance has the unit prepare its
 * fader definitions before the popup is built, since Init reads them. Digit faders become a value
 * in DigitsToValue and a master in MasterToValue, WriteValue hands values to the control, and
 * GetPositionFromValue turns a value back into fader positions. Closing goes through Finish, which
 * parts from the unit once.
 */
#include "framework/valueedit/TPopupSlider.h"

#include "foundation/core/NumericUtilities.h"
#include "framework/frames/TFloatingFrame.h"
#include "framework/valueedit/TNumericEditControl.h"
#include "framework/valueedit/TNumericEditUnit.h"
#include "framework/window/TUIThreadData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A fader value from a double that may be anything: no NaN or infinity
// reaches an integer.
int ToFaderValue(double value, int low, int high) {
  // NaN and minus infinity give low, plus infinity gives high. Finite values are clamped before
  // the cast, as converting a double beyond the int range is undefined.
  if (!std::isfinite(value)) {
    return value > 0 ? high : low;
  }
  return static_cast<int>(
      std::trunc(std::clamp(value, static_cast<double>(low), static_cast<double>(high))));
}

} // namespace

bool TPopupSlider::s_horizontal = false;

TPopupSlider::TPopupSlider(TNumericEditUnit* unit, bool horizontal, bool autoCustom)
    : TWindow(nullptr, nullptr, nullptr), FaderPanel(nullptr, nullptr), EditUnit(unit),
      SliderValues(20, 20), Closing(false), ActionRunning(false), StartValue(0), VisualMin(0),
      VisualMax(0) {
  Init(0, 0, 0, horizontal, autoCustom);
}

TPopupSlider::TPopupSlider(int position, int min, int max, TChangeCallback onChange,
                           TCloseCallback onClose, bool horizontal)
    : TWindow(nullptr, nullptr, nullptr), FaderPanel(onChange, onClose), EditUnit(nullptr),
      SliderValues(20, 20), Closing(false), ActionRunning(false), StartValue(0), VisualMin(min),
      VisualMax(max) {
  Init(position, min, max, horizontal, false);
}

TPopupSlider::~TPopupSlider() {
  // Finish clears EditUnit, so the unit hears of the end here only if Finish has not run.
  if (EditUnit) {
    EditUnit->NotifySliderEditing(false);
  }
}

char const* TPopupSlider::GetClassName() {
  return "QzPopupSlider";
}

TSpinSliderFactory* TPopupSlider::GetDefinition(int index) const {
  return static_cast<TSpinSliderFactory*>(Definitions.Element(index));
}

void TPopupSlider::Init(int position, int min, int max, bool horizontal, bool autoCustom) {
  CtrlKeepsOpen = true;
  TFaderRange range{nullptr, min, max, 0, 0, 0, autoCustom};
  if (EditUnit) {
    Target = this;
    EditUnit->GetMinMaxVisualValues(&VisualMin, &VisualMax);
    range.Definitions = EditUnit->GetSliders();
    range.CustomRangeMode = EditUnit->GetCustomRangeMode();
    range.Min = static_cast<int>(std::trunc(VisualMin));
    range.Max = static_cast<int>(std::trunc(VisualMax));
  }
  range.Low = VisualMin;
  range.High = VisualMax;
  BuildFaders(range, position, horizontal);
}

FaderPanel::TFaderSpec TPopupSlider::Describe(TListElement const& definition) const {
  auto const& d = static_cast<TSpinSliderFactory const&>(definition);
  return TFaderSpec{d.Min, d.Max, d.Step, d.Master, d.Color};
}

TListElement* TPopupSlider::CopyDefinition(TListElement const& definition, int min, int max) const {
  auto* const copy = new TSpinSliderFactory(static_cast<TSpinSliderFactory const&>(definition));
  copy->Min = min;
  copy->Max = max;
  return copy;
}

int TPopupSlider::ThumbFor(TFaderSpec const* spec, bool horizontal) const {
  if (spec && spec->Master && spec->Color == Slider::Automatic) {
    return 22003;
  }
  return FaderPanel::ThumbFor(spec, horizontal);
}

void TPopupSlider::FaderMade(Slider& fader, TListElement const* definition) {
  auto const* const d = static_cast<TSpinSliderFactory const*>(definition);
  fader.SetToken(d ? d->Token : 0);
  // One entry is appended for each fader made, which keeps SliderValues in line with the fader
  // indexes that DigitsToValue writes by.
  SliderValues.Append(TSliderValue{fader.GetToken(), 0, d ? d->Offset : 0});
}

double TPopupSlider::CurrentValue() const {
  double value = 0;
  if (EditUnit) {
    if (TNumericEditControl const* const control = EditUnit->GetControl()) {
      // The control's value goes in first because the base unit's TokensToValue checks the number
      // it is given, while a derived unit may read its tokens instead.
      value = control->GetValue();
    }
    EditUnit->TokensToValue(&value, true);
  }
  return value;
}

double TPopupSlider::ReadValue() const {
  return CurrentValue();
}

int TPopupSlider::FaderPosition(int index, double value) {
  return GetPositionFromValue(index, value);
}

int TPopupSlider::GetPositionFromValue(int index, double value) {
  Slider const* const fader = GetSlider(index);
  if (fader == nullptr) {
    return 0;
  }
  int low = 0;
  int span = 0;
  fader->GetRange(low, span);
  low = fader->GetBaseOffset();
  int const high = low + span;
  TSpinSliderFactory const* const definition = GetDefinition(index);
  if (definition == nullptr || definition->Master) {
    double const m = VisualMin;
    double const M = VisualMax;
    // Values at or beyond an end are settled here, so below the range is not empty and the
    // logarithms are taken of quotients above 1.
    if (!(M > m) || value <= m) {
      return low;
    }
    if (value >= M) {
      return high;
    }
    // Logarithmic between a positive minimum and the maximum, else linear.
    double const x = m > 0 ? (high - low) * std::log(value / m) / std::log(M / m) + low
                           : (high - low) * (value - m) / (M - m) + low;
    return ToFaderValue(x, low, high);
  }
  double r = 0;
  if (EditUnit && EditUnit->ValueToSlider(value, definition->Token, definition->Offset, &r)) {
    return ToFaderValue(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  }
  // A fader edits a digit group of its token, so it is placed from what the
  // token shows (r), not from the whole value: a time in samples or a level
  // in gain is no count of minutes or of decibels, and would put every thumb
  // at its end. Only a unit without that token falls back on the value.
  double tokenValue = value;
  if (EditUnit && EditUnit->FindToken(definition->Token)) {
    tokenValue = r;
  }
  long const division = EditUnit ? EditUnit->GetNaturalDivision(definition->Token) : 1000;
  double result = tokenValue;
  // A coarser group is placed by the division raised to its power: with a division of 1000, the
  // value 5432 puts the fader of power 1 at 5.
  if (definition->Power != 0) {
    double const unit = RoundToClosestInteger(
        std::pow(static_cast<double>(division), static_cast<double>(definition->Power)));
    result = unit != 0 ? value / unit : 0;
  }
  // The clamp keeps the conversion to long long defined; 9.0e15 lies just under 2 to the 53rd, up
  // to which a double holds every whole number.
  long long whole = static_cast<long long>(std::trunc(std::clamp(result, -9.0e15, 9.0e15)));
  auto const* const previous = static_cast<TSpinSliderFactory const*>(definition->GetPrev());
  // A finer group leaves out what the coarser fader directly in front shows: a token at 5432
  // leaves 432 for power 0. This depends on the list order PrepareSliders makes.
  if (previous && previous->Power == definition->Power + 1 && division != 0) {
    whole %= division;
  }
  // The fader counts from 0: with an offset of -60, a token showing -20 puts it at 40, and
  // DigitsToValue adds the -60 back.
  whole -= definition->Offset;
  return static_cast<int>(std::clamp<long long>(whole, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

double TPopupSlider::MasterValue(int faderValue) {
  Slider const* const fader = GetSlider(MasterIndex >= 0 ? MasterIndex : 0);
  int low = 0;
  int span = 0;
  if (fader) {
    fader->GetRange(low, span);
  }
  int const position = fader ? fader->GetPosition() : 0;
  double const m = VisualMin;
  double const M = VisualMax;
  // Both ends answer the exact bounds, free of rounding in the formulas below.
  if (position <= 0 || span <= 0) {
    return m;
  }
  if (position >= span) {
    return M;
  }
  double value;
  if (m > 0 && M > m) {
    // k is the growth over one visual unit, chosen so that k to the power M - m equals M / m.
    double const k = std::exp(std::log(M / m) / (M - m));
    value = M * std::pow(k, faderValue * (M - m) / span - M);
  } else {
    // Without a positive minimum there is no logarithmic scale.
    value = m + (M - m) * position / span;
  }
  if (!std::isfinite(value)) {
    value = m;
  }
  // std::clamp needs the lower limit first, so the two are ordered here.
  return std::clamp(value, std::min(m, M), std::max(m, M));
}

void TPopupSlider::WriteValue(double value, WPARAM code) {
  TNumericEditControl* const control = EditUnit ? EditUnit->GetControl() : nullptr;
  if (control == nullptr) {
    return;
  }
  double const current = CurrentValue();
  // The first write of a move keeps the value it started from, so that the end can tell a change
  // from a move that came back.
  if (!ActionRunning) {
    StartValue = current;
    ActionRunning = true;
  }
  // On a move from 10 over 12 to 15, 12 and 15 are written as tracking and the end writes 15 again
  // as final. A move that ends at 10 gets no final write.
  if (code == Slider::ActionEnd) {
    ActionRunning = false;
    if (value != StartValue) {
      control->SetValue(value, true, false, false);
    }
    return;
  }
  if (value != current) {
    control->SetValue(value, true, true, false);
  }
}

void TPopupSlider::MoveEnded(bool fromMaster) {
  if (EditUnit == nullptr || EditUnit->GetControl() == nullptr) {
    return;
  }
  // From a digit fader every fader follows, the master among them.
  PositionFaders(fromMaster ? MasterIndex : -1);
  SetAutoClosePopupVisited(Parent, false);
}

double TPopupSlider::MasterToValue(Slider const& fader) {
  return EditUnit->VisualToNative(MasterValue(fader.GetValue()));
}

bool TPopupSlider::DigitsToValue(double& value) {
  if (EditUnit == nullptr) {
    return false;
  }
  SetAutoClosePopupUsed(Parent, true);
  double total = 0;
  double group = 0;
  bool grouping = false;
  int previousToken = 0;
  // The sign of a value lies in its first token ("-0 dB 50", "-0 h 1 mn"),
  // which a fader of a zero group cannot carry: while the parts so far add
  // up to nothing, a value that was negative stays negative.
  bool const negative = EditUnit->NativeToVisual(CurrentValue(), EditUnit->GetNumDecimals()) < 0;
  auto fold = [&total, negative](double part) {
    // Parts after the first carry no sign: -60 and 30 make -90, not -30. If the first part is 0
    // and the value was negative, 30 makes -30.
    bool const subtract = total < 0 || (total == 0 && negative && part > 0);
    total += subtract ? -part : part;
  };
  HWND const focus = ::GetFocus();
  for (int i = 0; i < SliderCount; ++i) {
    TSpinSliderFactory const* const definition = GetDefinition(i);
    Slider* const fader = GetSlider(i);
    if (definition == nullptr || definition->Master) {
      continue;
    }
    if (fader->GetHandle() == focus) {
      EditUnit->NotifySliderWithFocus(definition->Token);
    }
    SliderValues[i] = TSliderValue{definition->Token, fader->GetValue(), definition->Offset};
    double const part = (fader->GetValue() + definition->Offset) * definition->Step;
    if (definition->Power != 0) {
      // The coarser faders of one token group add up with the units after
      // them.
      group += part;
      grouping = true;
    } else if (grouping) {
      group += part;
      double low = 0;
      double high = 0;
      // The groups together can exceed their token: faders at 6 with step 1000 and 999 with step 1
      // make 6999, which a token ending at 5999 holds at 5999.
      EditUnit->GetMinMaxTokenValues(previousToken, &low, &high);
      if (high > low) {
        group = std::clamp(group, low * definition->Step, high * definition->Step);
      }
      fold(group);
      group = 0;
      grouping = false;
    } else {
      fold(part);
    }
    previousToken = definition->Token;
  }
  // A token whose coarse faders have no finest one after them still counts.
  if (grouping) {
    fold(group);
  }
  EditUnit->SlidersToValue(&SliderValues[0], SliderCount, &total);
  // Clamped after SlidersToValue, so that what the unit reworks stays in range too.
  total = std::clamp(total, VisualMin, std::max(VisualMin, VisualMax));
  value = EditUnit->VisualToNative(total);
  return true;
}

HWND TPopupSlider::PlacedBeside() const {
  return EditUnit && EditUnit->GetControl() ? EditUnit->GetControl()->GetHandle() : nullptr;
}

PopupFrame* TPopupSlider::CreateInstance(TNumericEditUnit* unit, bool horizontal, bool autoCustom) {
  if (unit == nullptr || !unit->NotifySliderEditing(true)) {
    return nullptr;
  }
  PopupFrame* const frame = OpenFrame(new TPopupSlider(unit, horizontal, autoCustom));
  SetAutoClosePopupWindow(frame);
  return frame;
}

PopupFrame* TPopupSlider::CreateInstance(int position, int min, int max, TChangeCallback onChange,
                                         TCloseCallback onClose, bool horizontal) {
  PopupFrame* const frame =
      OpenFrame(new TPopupSlider(position, min, max, onChange, onClose, horizontal));
  SetAutoClosePopupWindow(frame);
  return frame;
}

void TPopupSlider::LoadPref(TConfig& config) {
  LoadOrientation(config, "HPopupSlider", s_horizontal);
}

void TPopupSlider::SavePref(TConfig& config) {
  SaveOrientation(config, "HPopupSlider", s_horizontal);
}

void TPopupSlider::Finish() {
  if (Closing) {
    return;
  }
  // Set before OnClose and the unit are called, so a close that they set off returns at once
  // instead of running twice.
  Closing = true;
  // The registration is dropped only while it names this popup's frame; a popup registered since
  // keeps its own.
  if (TUIThreadData* const data = GetUIThreadData(); data && data->AutoClosePopup == Parent) {
    SetAutoClosePopupWindow(nullptr);
  }
  if (OnClose) {
    OnClose();
  }
  // The condemned frame is deleted later, perhaps after its unit went with
  // its edit control: the unit hears of the end now and is not touched again.
  if (TNumericEditUnit* const unit = EditUnit) {
    // Cleared before the call, so the destructor and anything the unit sets off find no unit here.
    EditUnit = nullptr;
    Target = nullptr;
    unit->NotifySliderEditing(false);
  }
}

void TPopupSlider::ShutDown() {
  if (Closing) {
    return;
  }
  Finish();
  // The frame goes after the message that ended the popup.
  TWindow* const frame = Parent;
  // Without a frame window, or an application to delete the frame later, the popup destroys its
  // own window instead.
  if (frame && frame->GetHandle() && Application) {
    frame->Destroy(0);
    Application->Condemn(frame);
  } else {
    TWindow::Destroy(0);
  }
}

void TPopupSlider::ClosePanel() {
  ShutDown();
}

void TPopupSlider::Destroy(int retVal) {
  Finish();
  TWindow::Destroy(retVal);
}

void TPopupSlider::CloseWindow(int) {
  ShutDown();
}

void TPopupSlider::CleanupWindow() {
  // Covers a window that ends without ShutDown or Destroy, so the unit still hears of it.
  Finish();
  TWindow::CleanupWindow();
}
