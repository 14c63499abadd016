/*
 * Translates between a spin edit's value and the positions of the faders in a pop-up panel. Init
 * takes the range and the fader definitions from the spin edit, or a plain integer range, and
 * hands them to the base panel. FaderPosition turns the value into one fader's position,
 * MasterToValue and DigitsToValue turn faders back into a value, and WriteValue stores it.
 * MasterIndex is used for both the slider list and the definition list, so the two must keep the
 * same order.
 */
#include "framework/valueedit/PopupSlider.h"

#include "framework/frames/TFloatingFrame.h"
#include "framework/valueedit/TSpinEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool PopupSlider::_horizontal = false;

PopupSlider::PopupSlider(TSpinEdit* spinEdit, bool horizontal, bool autoCustom)
    : TWindow(nullptr, nullptr, nullptr), FaderPanel(nullptr, nullptr), SpinEdit(spinEdit),
      RangeEdit(nullptr), ListEdit(nullptr) {
  // SpinEdit has to be set before this call, because Init branches on it; the zeros hold until
  // Init has read the range from the edit.
  Init(0, 0, 0, horizontal, autoCustom);
}

PopupSlider::PopupSlider(int position, int min, int max, TChangeCallback onChange,
                         TCloseCallback onClose, bool horizontal)
    : TWindow(nullptr, nullptr, nullptr), FaderPanel(onChange, onClose), SpinEdit(nullptr),
      RangeEdit(nullptr), ListEdit(nullptr) {
  Init(position, min, max, horizontal, false);
}

char const* PopupSlider::GetClassName() {
  return "PopupSlider";
}

SpinSliderFactory* PopupSlider::GetDefinition(int index) const {
  return static_cast<SpinSliderFactory*>(Definitions.Element(index));
}

void PopupSlider::Init(int position, int min, int max, bool horizontal, bool autoCustom) {
  TFaderRange range{nullptr, min, max, 0, 0, 0, false};
  if (SpinEdit) {
    Target = this;
    RangeEdit = dynamic_cast<TRangeSpinEdit*>(SpinEdit);
    ListEdit = dynamic_cast<TListSpinEdit*>(SpinEdit);
    range.Definitions = SpinEdit->SpinAttr.GetSliders();
    range.Low = SpinEdit->SpinAttr.GetLow();
    range.High = SpinEdit->SpinAttr.GetHigh();
    range.CustomRangeMode = SpinEdit->SpinAttr.GetCustomRangeMode();
    range.Fit = autoCustom && RangeEdit;
    if (RangeEdit) {
      // Faders count in whole numbers, so the limits lose their fractions towards zero: -1.5 to
      // 9.5 gives -1 to 9. Low and High keep the exact limits.
      range.Min = static_cast<int>(std::trunc(range.Low));
      range.Max = static_cast<int>(std::trunc(range.High));
    } else if (ListEdit) {
      range.Min = 0;
      range.Max = ListEdit->GetNumItems() - 1;
    }
  }
  BuildFaders(range, position, horizontal);
}

FaderPanel::TFaderSpec PopupSlider::Describe(TListElement const& definition) const {
  auto const& d = static_cast<SpinSliderFactory const&>(definition);
  return TFaderSpec{d.Min, d.Max, d.Step, d.Master, d.Color};
}

TListElement* PopupSlider::CopyDefinition(TListElement const& definition, int min, int max) const {
  auto const& d = static_cast<SpinSliderFactory const&>(definition);
  return new SpinSliderFactory(min, max, d.Step, d.Master, d.Color);
}

double PopupSlider::ReadValue() const {
  if (ListEdit) {
    return ListEdit->GetCurrentValue();
  }
  return RangeEdit ? RangeEdit->GetCurrentValue() : 0;
}

void PopupSlider::WriteValue(double value, WPARAM) {
  if (RangeEdit) {
    double const low = RangeEdit->SpinAttr.GetLow();
    double const high = RangeEdit->SpinAttr.GetHigh();
    // Clamped before the comparison, so pushing a fader further past a limit that is already
    // reached changes nothing and causes no redraw.
    value = std::max(low, std::min(value, high));
    if (value != RangeEdit->GetCurrentValue()) {
      RangeEdit->SetValue(value, false, false);
      RangeEdit->UpdateWindow();
    }
  } else if (ListEdit) {
    int const index = static_cast<int>(value);
    if (index != ListEdit->GetCurrentValue()) {
      ListEdit->SetValue(index, false, true);
      ListEdit->UpdateWindow();
    }
  }
}

int PopupSlider::GetPositionFromValue(int index) {
  return FaderPosition(index, ReadValue());
}

// A list edit's value is its index and so the position. A range edit's digit fader picks its own
// digits out of the value, while a master, or a fader without a definition, is placed in
// proportion. Without a range edit the fader keeps the value it has.
int PopupSlider::FaderPosition(int index, double v) {
  if (ListEdit) {
    return static_cast<int>(v);
  }
  if (RangeEdit == nullptr) {
    Slider const* const fader = GetSlider(index);
    return fader ? fader->GetValue() : 0;
  }
  double const low = RangeEdit->SpinAttr.GetLow();
  double const high = RangeEdit->SpinAttr.GetHigh();
  SpinSliderFactory const* const definition = GetDefinition(index);
  if (definition && !definition->Master && definition->Step > 0) {
    // Fraction digits: the small addition makes up for division errors. 2.3 / 0.1 can come out
    // just under 23 and would truncate to 22; with it the result is 23, and 23 % 10 gives the
    // digit 3.
    if (definition->Step < 1) {
      return static_cast<int>(std::trunc(std::fabs(v) / definition->Step + 1e-7)) % 10;
    }
    // A fader that reaches below zero carries the sign and takes the whole quotient: -12.5 with
    // step 1 gives -12.
    if (definition->Min < 0) {
      return static_cast<int>(std::trunc(v / definition->Step));
    }
    // The modulus drops the digits of the higher faders: 345 with step 10 and Max 9 gives 34, then
    // 34 % 10 = 4.
    int const whole = std::abs(static_cast<int>(std::trunc(v / definition->Step)));
    return definition->Max + 1 > 0 ? whole % (definition->Max + 1) : whole;
  }
  // An empty range would divide by zero below.
  if (high == low) {
    return static_cast<int>(std::trunc(low));
  }
  Slider const* const fader = GetSlider(index);
  int min = 0;
  int max = 0;
  if (definition) {
    min = definition->Min;
    max = definition->Max;
  } else if (fader) {
    int span = 0;
    fader->GetRange(min, span);
    min = fader->GetBaseOffset();
    max = min + span;
  }
  // Linear mapping: 25 in a range of 0 to 100, on a fader from 0 to 200, gives 25 * 200 / 100 + 0
  // = 50.
  return static_cast<int>(std::trunc((v - low) * (max - min) / (high - low) + min));
}

double PopupSlider::MasterToValue(Slider const& fader) {
  int const value = fader.GetValue();
  if (RangeEdit == nullptr) {
    return value;
  }
  int low = 0;
  int span = 0;
  fader.GetRange(low, span);
  int const position = fader.GetPosition();
  double const rangeLow = RangeEdit->SpinAttr.GetLow();
  double const rangeHigh = RangeEdit->SpinAttr.GetHigh();
  // The end positions return the limits themselves, so fractional limits are reached without
  // rounding.
  if (position == 0) {
    return rangeLow;
  }
  if (position == span) {
    return rangeHigh;
  }
  return (rangeHigh - rangeLow) * value / (span != 0 ? span : 1);
}

bool PopupSlider::DigitsToValue(double& value) {
  if (RangeEdit == nullptr) {
    return false;
  }
  double total = 0;
  bool first = true;
  for (int i = 0; i < SliderCount; ++i) {
    SpinSliderFactory const* const definition = GetDefinition(i);
    if (definition == nullptr || definition->Master) {
      continue;
    }
    double const part = GetSlider(i)->GetValue() * definition->Step;
    // Later digits extend the number away from zero: -12 followed by 5 tenths gives -12.5, not
    // -11.5. The first part sets the sign.
    if (first || total >= 0) {
      total += part;
    } else {
      total -= part;
    }
    first = false;
  }
  value = total;
  return true;
}

void PopupSlider::MoveEnded(bool fromMaster) {
  if (RangeEdit == nullptr || MasterIndex < 0) {
    return;
  }
  if (fromMaster) {
    PositionFaders(MasterIndex);
  } else {
    // After a digit fader has moved, the master is placed again from the value the spin edit now
    // holds.
    GetSlider(MasterIndex)->SetValue(GetPositionFromValue(MasterIndex));
  }
}

HWND PopupSlider::PlacedBeside() const {
  return SpinEdit ? SpinEdit->GetHandle() : nullptr;
}

void PopupSlider::Placed(bool afterEdit) {
  if (MasterIndex < 0) {
    return;
  }
  Slider* const master = GetSlider(MasterIndex);
  SpinSliderFactory* const definition = GetDefinition(MasterIndex);
  // Slider and definition move together and MasterIndex follows them, so that one index still
  // finds both.
  if (afterEdit) {
    Sliders.MoveToFront(master);
    if (definition) {
      Definitions.MoveToFront(definition);
    }
    MasterIndex = 0;
  } else {
    Sliders.MoveToEnd(master);
    if (definition) {
      Definitions.MoveToEnd(definition);
    }
    MasterIndex = SliderCount - 1;
  }
}

PopupFrame* PopupSlider::CreateInstance(TSpinEdit* spinEdit, bool horizontal, bool autoCustom) {
  return OpenFrame(new PopupSlider(spinEdit, horizontal, autoCustom));
}

PopupFrame* PopupSlider::CreateInstance(int position, int min, int max, TChangeCallback onChange,
                                        TCloseCallback onClose, bool horizontal) {
  return OpenFrame(new PopupSlider(position, min, max, onChange, onClose, horizontal));
}

void PopupSlider::LoadPref(TConfig& config) {
  LoadOrientation(config, "HSlider", _horizontal);
}

void PopupSlider::SavePref(TConfig& config) {
  SaveOrientation(config, "HSlider", _horizontal);
}

void PopupSlider::ClosePanel() {
  CloseWindow(0);
}

void PopupSlider::CloseWindow(int retVal) {
  if (IsFlagSet(FlagDetached) || (State & StateCondemned) != 0 || GetHandle() == nullptr) {
    return;
  }
  if (OnClose) {
    OnClose();
  }
  // The popup goes with its frame, after the message that closed it.
  TWindow* const frame = Parent;
  if (frame && frame->GetHandle() && Application) {
    // Cleared before the frame is destroyed, so that closing again on the way down does not call
    // back a second time.
    OnClose = nullptr;
    frame->Destroy(retVal);
    Application->Condemn(frame);
  } else {
    TWindow::CloseWindow(retVal);
  }
}
