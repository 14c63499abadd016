/*
 * Shows a popup with one or more faders that edit either the value of a numeric edit unit or a
 * plain integer reported through a callback. Init builds the faders and keeps three lists in step
 * by fader index: the definitions, the faders and their last values. A fader notification is
 * turned into a visual value, converted to the native one and passed to Commit, which writes it to
 * the edit control and realigns the faders when the action ends. All ways of closing run through
 * Finish, which does its work once and lets go of the unit.
 */
#include "framework/controls/TPopupSlider.h"

#include "foundation/core/NumericUtilities.h"
#include "foundation/persistence/TConfig.h"
#include "framework/controls/PopupSlider.h"
#include "framework/frames/TFloatingFrame.h"
#include "framework/graphics/TColor.h"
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
  // NaN fails the comparison and so gives low, as minus infinity does. Finite values are clamped
  // while still a double, because converting one outside the int range is undefined.
  if (!std::isfinite(value)) {
    return value > 0 ? high : low;
  }
  return static_cast<int>(
      std::trunc(std::clamp(value, static_cast<double>(low), static_cast<double>(high))));
}

} // namespace

// One setting for the whole class, kept between sessions by LoadPref and SavePref. Init follows
// its own argument, not this flag.
bool TPopupSlider::s_horizontal = false;

// The id given in Init decides the handler: kMasterId goes to UpdateSpinControl0, the other faders
// to UpdateSpinControl. An id past kLastFaderId would reach neither.
DEFINE_RESPONSE_TABLE1(TPopupSlider, TWindow)
EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U), EV_MESSAGE(WM_SYSKEYDOWN, EvSysKeyDown, v_U_U_U),
    EV_MESSAGE(WM_KILLFOCUS, EvKillFocus, v_WPARAM),
    EV_NOTIFY_RANGE(0xFFFFFFFF, TPopupSlider::kMasterId, TPopupSlider::kMasterId,
                    UpdateSpinControl0, v_WPARAM),
    EV_NOTIFY_RANGE(0xFFFFFFFF, TPopupSlider::kFirstFaderId, TPopupSlider::kLastFaderId,
                    UpdateSpinControl, v_WPARAM),
    END_RESPONSE_TABLE;

TPopupSlider::TPopupSlider(TNumericEditUnit* unit, bool horizontal, bool autoCustom)
    : TWindow(nullptr, nullptr, nullptr), EditUnit(unit), Definitions(true), Sliders(false),
      SliderValues(20, 20), MasterIndex(-1), VerticalFaders(true), OnChange(nullptr),
      OnClose(nullptr), Closing(false), ActionRunning(false), StartValue(0), SliderCount(0),
      VisualMin(0), VisualMax(0) {
  Init(0, 0, 0, horizontal, autoCustom);
}

TPopupSlider::TPopupSlider(int position, int min, int max, TChangeCallback onChange,
                           TCloseCallback onClose, bool horizontal)
    : TWindow(nullptr, nullptr, nullptr), EditUnit(nullptr), Definitions(true), Sliders(false),
      SliderValues(20, 20), MasterIndex(-1), VerticalFaders(true), OnChange(onChange),
      OnClose(onClose), Closing(false), ActionRunning(false), StartValue(0), SliderCount(0),
      VisualMin(min), VisualMax(max) {
  Init(position, min, max, horizontal, false);
}

// EditUnit is still set here only if Finish never ran; the unit is then told of the end now, so
// that the start announced in CreateInstance gets its counterpart.
TPopupSlider::~TPopupSlider() {
  Sliders.DetachAll();
  if (EditUnit) {
    EditUnit->NotifySliderEditing(false);
  }
}

char const* TPopupSlider::GetClassName() {
  return "QzPopupSlider";
}

Slider* TPopupSlider::GetSlider(int index) const {
  return static_cast<Slider*>(Sliders.Element(index));
}

TSpinSliderFactory* TPopupSlider::GetDefinition(int index) const {
  return static_cast<TSpinSliderFactory*>(Definitions.Element(index));
}

void TPopupSlider::Init(int position, int min, int max, bool horizontal, bool autoCustom) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  VerticalFaders = !horizontal;
  SetBkgndColor(TColor::Sys3dFace);
  BkgndBitmap = BkgndDockingEdge;
  TDoubleList* definitions = nullptr;
  int customRangeMode = 0;
  if (EditUnit) {
    EditUnit->GetMinMaxVisualValues(&VisualMin, &VisualMax);
    definitions = EditUnit->GetSliders();
    customRangeMode = EditUnit->GetCustomRangeMode();
    // An empty list counts as no list: the popup then gets a single fader over the unit's whole
    // range.
    if (definitions && definitions->GetCount() == 0) {
      definitions = nullptr;
    }
  }
  int const count = definitions ? definitions->GetCount() : 1;
  // While searching, leading definitions that do not fit the range are dropped. The first that
  // fits ends the search, and those after it are all taken. The last one is accepted without a
  // test, so a fader remains, and a master is never subject to the search.
  bool searching = definitions && autoCustom && count > 1;
  double const current = CurrentValue();
  TListElement* element = definitions ? definitions->GetFirst() : nullptr;
  for (int i = 0; i < count; ++i) {
    auto const* const definition = static_cast<TSpinSliderFactory const*>(element);
    if (element) {
      element = element->GetNext();
    }
    int faderMin = EditUnit ? static_cast<int>(std::trunc(VisualMin)) : min;
    int faderMax = EditUnit ? static_cast<int>(std::trunc(VisualMax)) : max;
    bool const master = definition && definition->Master;
    if (definition) {
      faderMin = definition->Min;
      faderMax = definition->Max;
      if (!master && searching) {
        if (i == count - 1) {
          searching = false;
        } else if (!FaderPopup::FitCustomRange(definition->Step, VisualMin, VisualMax,
                                               customRangeMode, faderMin, faderMax)) {
          continue;
        } else {
          searching = false;
        }
      }
    }
    // Keeps the range from being empty: visual limits of 0.2 and 0.9 both truncate to 0, which
    // becomes 0 to 1.
    if (faderMin == faderMax) {
      faderMax = faderMin + 1;
    }
    // Counts the faders made, not the definitions read, since skipped definitions would otherwise
    // leave gaps between the parallel lists.
    int const index = SliderCount;
    if (definition) {
      auto* const copy = new TSpinSliderFactory(*definition);
      copy->Min = faderMin;
      copy->Max = faderMax;
      Definitions.Append(copy);
    }
    if (master) {
      MasterIndex = index;
    }
    // A lone fader without a definition takes the master's id although MasterIndex stays -1, which
    // is why the master code falls back on index 0.
    int const id = master || definition == nullptr ? kMasterId : kFirstFaderId + index;
    int thumb = PopupSlider::ThumbBitmapId(definition ? definition->Color : Slider::Automatic,
                                           master, definition ? definition->Step : 1.0,
                                           definition != nullptr, horizontal);
    if (master && definition->Color == Slider::Automatic) {
      thumb = 22003;
    }
    Slider* const fader =
        FaderPopup::MakeFader(this, id, faderMin, faderMax, thumb, VerticalFaders);
    fader->SetToken(definition ? definition->Token : 0);
    Sliders.Append(fader);
    SliderValues.Append(TSliderValue{fader->GetToken(), 0, definition ? definition->Offset : 0});
    ++SliderCount;
    // This comes last because GetPositionFromValue looks up the fader, its definition and the
    // definition before it in the lists filled above.
    fader->SetValue(EditUnit ? GetPositionFromValue(index, current) : position);
  }
}

// Starts from the control's value and lets the unit replace it through the pointer. Without a unit
// the result is 0.
double TPopupSlider::CurrentValue() const {
  double value = 0;
  if (EditUnit) {
    if (TNumericEditControl const* const control = EditUnit->GetControl()) {
      value = control->GetValue();
    }
    EditUnit->TokensToValue(&value, true);
  }
  return value;
}

// The inverse of MasterValue for a master or undefined fader, and of the sums in UpdateSpinControl
// for the others. The latter first ask the unit for a position and work one out from the token
// only if it has none.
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
    // Also covers an empty visual range, which would make the divisions below divide by zero.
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
  if (definition->Power != 0) {
    double const unit = RoundToClosestInteger(
        std::pow(static_cast<double>(division), static_cast<double>(definition->Power)));
    result = unit != 0 ? value / unit : 0;
  }
  // The bound of 9.0e15 keeps the conversion to long long within range.
  long long whole = static_cast<long long>(std::trunc(std::clamp(result, -9.0e15, 9.0e15)));
  auto const* const previous = static_cast<TSpinSliderFactory const*>(definition->GetPrev());
  // When the fader before this one holds the next higher power, this one keeps just the remainder:
  // with a division of 1000, 12345 leaves 345.
  if (previous && previous->Power == definition->Power + 1 && division != 0) {
    whole %= division;
  }
  // UpdateSpinControl adds the offset back when it reads the fader.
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
  // The two ends return the exact limits, free of the rounding in the exponential below.
  if (position <= 0 || span <= 0) {
    return m;
  }
  if (position >= span) {
    return M;
  }
  double value;
  if (m > 0 && M > m) {
    // k is the growth per visual unit, so k to the power M - m equals M / m. With limits 10 and
    // 1000, span 990 and faderValue 505, the exponent is -495 and the result about 100.
    double const k = std::exp(std::log(M / m) / (M - m));
    value = M * std::pow(k, faderValue * (M - m) / span - M);
  } else {
    // Without a positive minimum there is no logarithmic scale.
    value = m + (M - m) * position / span;
  }
  if (!std::isfinite(value)) {
    value = m;
  }
  return std::clamp(value, std::min(m, M), std::max(m, M));
}

// Leaves out the fader at index except; -1 moves them all.
void TPopupSlider::PositionFaders(int except) {
  double const value = CurrentValue();
  for (int i = 0; i < SliderCount; ++i) {
    if (i != except) {
      GetSlider(i)->SetValue(GetPositionFromValue(i, value));
    }
  }
}

// Handles one step of a fader action. The first call of an action records StartValue, and the call
// with ActionEnd closes it, so a later notification starts a new one.
void TPopupSlider::Commit(double value, WPARAM code, bool fromMaster) {
  TNumericEditControl* const control = EditUnit ? EditUnit->GetControl() : nullptr;
  if (control == nullptr) {
    return;
  }
  double const current = CurrentValue();
  if (!ActionRunning) {
    StartValue = current;
    ActionRunning = true;
  }
  if (code == Slider::ActionEnd) {
    ActionRunning = false;
    // Compared with StartValue, not with current: a drag from 5 to 8 has already put 8 in the
    // control, yet the end must still set it with the final flags.
    bool const changed = value != StartValue;
    if (changed) {
      control->SetValue(value, true, false, false);
    }
    // After a master action the master keeps the place the user gave it and only the others move.
    // After any other, every fader is realigned, the dragged one included.
    if (fromMaster) {
      PositionFaders(MasterIndex);
    } else {
      if (changed && MasterIndex >= 0) {
        GetSlider(MasterIndex)->SetValue(GetPositionFromValue(MasterIndex, CurrentValue()));
      }
      PositionFaders(-1);
    }
    SetAutoClosePopupVisited(Parent, false);
    return;
  }
  if (value != current) {
    control->SetValue(value, true, true, false);
  }
}

void TPopupSlider::UpdateSpinControl0(WPARAM code) {
  Slider* const fader = GetSlider(MasterIndex >= 0 ? MasterIndex : 0);
  if (fader == nullptr) {
    return;
  }
  // Without a unit there is nothing to convert or commit; the callback gets the raw fader value on
  // every notification, whatever its code.
  if (EditUnit == nullptr) {
    if (OnChange) {
      OnChange(fader->GetValue());
    }
    return;
  }
  double const value = EditUnit->VisualToNative(MasterValue(fader->GetValue()));
  Commit(value, code, true);
}

void TPopupSlider::UpdateSpinControl(WPARAM code) {
  if (EditUnit == nullptr) {
    return;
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
  // Parts are magnitudes that follow the sign of the total: -3 and a part of 0.5 make -3.5. At a
  // total of 0, a formerly negative value turns the same part into -0.5.
  auto fold = [&total, negative](double part) {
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
      // With steps of 1000 and 1, faders at 2 and 345 without offsets build a group of 2345. The
      // fader of power 0 closes it, so the definitions must run from coarse to fine.
      grouping = true;
    } else if (grouping) {
      group += part;
      double low = 0;
      double high = 0;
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
  // A group that no fader of power 0 has closed is added here, without the token limits.
  if (grouping) {
    fold(group);
  }
  EditUnit->SlidersToValue(&SliderValues[0], SliderCount, &total);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow.
  total = std::clamp(total, VisualMin, std::max(VisualMin, VisualMax));
  Commit(EditUnit->VisualToNative(total), code, false);
}

bool TPopupSlider::IsFader(HWND window) const {
  for (int i = 0; i < SliderCount; ++i) {
    if (GetSlider(i)->GetHandle() == window) {
      return true;
    }
  }
  return false;
}

void TPopupSlider::SetupWindow() {
  TWindow::SetupWindow();
  Slider* const first = GetSlider(0);
  if (first == nullptr) {
    return;
  }
  HWND const around =
      EditUnit && EditUnit->GetControl() ? EditUnit->GetControl()->GetHandle() : nullptr;
  bool afterWindow = false;
  TRect const place =
      FaderPopup::Place(*this, *first, SliderCount, VerticalFaders, around, &afterWindow);
  FaderPopup::Arrange(*this, Sliders, SliderCount, VerticalFaders, place);
}

PopupFrame* TPopupSlider::CreateInstance(TNumericEditUnit* unit, bool horizontal, bool autoCustom) {
  // The unit may refuse, in which case no popup is made and the caller gets null. Once it has
  // agreed, Finish or the destructor must report the end.
  if (unit == nullptr || !unit->NotifySliderEditing(true)) {
    return nullptr;
  }
  auto* const frame =
      new PopupFrame(new TPopupSlider(unit, horizontal, autoCustom), nullptr, PopupFrame::Slider);
  frame->Create();
  SetAutoClosePopupWindow(frame);
  return frame;
}

PopupFrame* TPopupSlider::CreateInstance(int position, int min, int max, TChangeCallback onChange,
                                         TCloseCallback onClose, bool horizontal) {
  auto* const frame =
      new PopupFrame(new TPopupSlider(position, min, max, onChange, onClose, horizontal), nullptr,
                     PopupFrame::Slider);
  frame->Create();
  SetAutoClosePopupWindow(frame);
  return frame;
}

void TPopupSlider::LoadPref(TConfig& config) {
  s_horizontal = config.GetValue(false, "HPopupSlider", 0);
}

void TPopupSlider::SavePref(TConfig& config) {
  config.SetValue(s_horizontal, "HPopupSlider", 0);
}

// Reached from ShutDown, Destroy and CleanupWindow, often several times for one popup; Closing
// lets only the first call through, so OnClose runs once.
void TPopupSlider::Finish() {
  if (Closing) {
    return;
  }
  Closing = true;
  // The registration is cleared only if it still names this popup's frame, as another popup may
  // have taken it.
  if (TUIThreadData* const data = GetUIThreadData(); data && data->AutoClosePopup == Parent) {
    SetAutoClosePopupWindow(nullptr);
  }
  if (OnClose) {
    OnClose();
  }
  // The condemned frame is deleted later, perhaps after its unit went with
  // its edit control: the unit hears of the end now and is not touched again.
  if (TNumericEditUnit* const unit = EditUnit) {
    // Cleared before the call, so that whatever the notification sets off finds no unit here, and
    // the destructor does not notify again.
    EditUnit = nullptr;
    unit->NotifySliderEditing(false);
  }
}

void TPopupSlider::ShutDown() {
  if (Closing) {
    return;
  }
  // Has to precede the destruction: it sets Closing, and the focus loss that follows then does not
  // start a second shutdown in EvKillFocus.
  Finish();
  // The frame goes after the message that ended the popup.
  TWindow* const frame = Parent;
  if (frame && frame->GetHandle() && Application) {
    frame->Destroy(0);
    Application->Condemn(frame);
  } else {
    TWindow::Destroy(0);
  }
}

void TPopupSlider::Destroy(int retVal) {
  Finish();
  TWindow::Destroy(retVal);
}

void TPopupSlider::CloseWindow(int) {
  ShutDown();
}

void TPopupSlider::CleanupWindow() {
  Finish();
  TWindow::CleanupWindow();
}

bool TPopupSlider::HoldFocusHWnd(HWND, HWND gaining) {
  if (gaining != GetHandle() && !IsFader(gaining)) {
    // Posted, not called, so that the popup closes after the focus change is over.
    PostMessageA(WM_CLOSE);
  }
  return true;
}

void TPopupSlider::EvKeyDown(unsigned key, unsigned, unsigned) {
  // Ctrl is held to drag without closing.
  if (key != VK_CONTROL) {
    ShutDown();
  }
}

// Alt combinations and F10 arrive here and not in EvKeyDown.
void TPopupSlider::EvSysKeyDown(unsigned, unsigned, unsigned) {
  ShutDown();
}

void TPopupSlider::EvKillFocus(HWND gaining) {
  // Focus moving to one of the faders keeps the popup open. When it goes to another application,
  // gaining is null and the popup closes.
  if (!IsFader(gaining) && !Closing) {
    ShutDown();
    return;
  }
  DefaultProcessing();
}
