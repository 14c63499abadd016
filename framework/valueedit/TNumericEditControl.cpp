#include "framework/valueedit/TNumericEditControl.h"

#include "framework/controls/TPopupSlider.h"
#include "framework/frames/TFloatingFrame.h"
#include "framework/valueedit/TNumericEditUnit.h"

namespace {

bool KeyDown(int key) {
  return (::GetKeyState(key) & 0x8000) != 0;
}

} // namespace

TNumericEditControl::TNumericEditControl(TWindow* parent, int id, int x, int y, int w, int h,
                                         TModule*)
    : TEditControl(parent, id, TRect(x, y, x + w, y + h), StyleSpinButtons) {}

TNumericEditControl::TNumericEditControl(TWindow* parent, int id, int style)
    : TEditControl(parent, id, style | StyleSpinButtons) {}

TNumericEditControl::TNumericEditControl(TWindow* parent, int id, TRect const& rect, int style)
    : TEditControl(parent, id, rect, style) {}

TNumericEditControl::~TNumericEditControl() = default;

void TNumericEditControl::SetUnit(TNumericEditUnit* unit) {
  NumericUnit = unit;
  SetEditUnit(unit);
  if (unit) {
    unit->ValueToTokens(Value);
    if (GetHandle()) {
      SetupNewEditUnit();
    }
  }
}

void TNumericEditControl::SetInitialValue(double value) {
  InitialValue = value;
  Value = value;
  DefaultValue = value;
  if (NumericUnit) {
    NumericUnit->ValueToTokens(value);
  }
}

void TNumericEditControl::GetValue(double* value, bool flush) {
  if (flush && KeyTimer) {
    KillTimer(kKeyTimer);
    KeyTimer = 0;
    ValidateInput();
  }
  *value = Modified ? Value : InitialValue;
}

void TNumericEditControl::SetValue(double value, bool validate, bool tracking,
                                   bool keepUnmodified) {
  Modified = keepUnmodified ? false : value != InitialValue;
  Value = value;
  if (NumericUnit == nullptr) {
    if (GetHandle()) {
      Invalidate(false);
    }
    return;
  }
  NumericUnit->ValueToTokens(value);
  if (validate && ParentValidate(&value)) {
    NumericUnit->ValueToTokens(value);
    Value = value;
    ValueValid = true;
  }
  FormattedDisplay(validate, tracking);
}

void TNumericEditControl::SetMinMax(double min, double max) {
  Minimum = min;
  Maximum = max;
  if (GetHandle() && NumericUnit && (Value < min || Value > max)) {
    Value = Value < min ? min : max;
    NumericUnit->ValueToTokens(Value);
    ClearLinePainting();
    Typing.Clear();
    NumericUnit->EnsureFocusedToken();
    UnboundDisplay();
  }
}

void TNumericEditControl::SetStep(long small, long large) {
  SmallStep = small;
  LargeStep = large;
}

void TNumericEditControl::UpdateLimits(double value) {
  bool const atMin = value == Minimum;
  bool const atMax = value == Maximum;
  if (atMin != AtMinimum || atMax != AtMaximum) {
    AtMinimum = atMin;
    AtMaximum = atMax;
    if (GetHandle()) {
      DrawNonClientArea(false, 0);
    }
  }
}

double TNumericEditControl::UnboundDisplay() {
  double v = Value;
  if (NumericUnit) {
    ValueValid = NumericUnit->TokensToValue(&v, false);
  }
  FocusedDisplay();
  UpdateLimits(v);
  return v;
}

double TNumericEditControl::FormattedDisplay(bool notify, bool tracking) {
  double v = InitialValue;
  if (!CancelMode) {
    v = Value;
    if (NumericUnit) {
      NumericUnit->TokensToValue(&v, true);
    }
    if (v != Value) {
      ParentValidate(&v);
    }
  }
  if (NumericUnit) {
    NumericUnit->ValueToTokens(v);
  }
  Value = v;
  ValueValid = true;
  if (notify) {
    ParentNotify(v, tracking);
  }
  FocusedDisplay();
  UpdateLimits(v);
  return v;
}

void TNumericEditControl::CreateSliderPopup() {
  if (NumericUnit == nullptr || Minimum == Maximum) {
    return;
  }
  // The focus loss the popup causes must neither report nor close anything.
  CreatingPopup = true;
  PopupSliders = TPopupSlider::CreateInstance(NumericUnit, TPopupSlider::s_horizontal, false);
  CreatingPopup = false;
}

bool TNumericEditControl::HasApparentFocus() const {
  return (Focus || PopupSliders != nullptr || CreatingPopup) && !PaintingRangeLabel;
}

bool TNumericEditControl::HasHelperControlActive() const {
  return PopupSliders != nullptr || CreatingPopup;
}

void TNumericEditControl::SetCancelMode() {
  CancelMode = true;
  FormattedDisplay(true, false);
}

void TNumericEditControl::ValidateInput() {
  Typing.Clear();
  Modified = true;
  AutoSizeScrolled = false;
  FormattedDisplay(true, false);
}

void TNumericEditControl::OnNewMode() {
  if (Insert) {
    SetDefaultCaretPosition();
    UnboundDisplay();
  } else {
    Modified = true;
    FormattedDisplay(true, false);
  }
}

void TNumericEditControl::OnGetFocus() {
  Typing.Clear();
  if (NumericUnit && NumericUnit->ReshapeWithFocus()) {
    NumericUnit->ValueToTokens(Value);
  }
}

void TNumericEditControl::OnLooseFocus() {
  if (PopupSliders && !CreatingPopup) {
    PopupSliders->ShutDownWindow(0);
    PopupSliders = nullptr;
  }
  Typing.Clear();
  if (KeyTimer) {
    KillTimer(kKeyTimer);
    KeyTimer = 0;
  }
  FormattedDisplay(Modified, false);
  if (!CreatingPopup && Parent) {
    Parent->OnControlFocusLost(GetId());
  }
}

void TNumericEditControl::OnEnable() {
  Typing.Clear();
}

void TNumericEditControl::OnSpinnerDown() {
  if (NumericUnit == nullptr || Pressed == NoButton || !ButtonPushed) {
    return;
  }
  TPoint screen;
  ::GetCursorPos(&screen);
  if (FindButtonAt(screen) != Pressed) {
    return;
  }
  bool const up = Pressed == SpinUpButton;
  bool const ctrl = KeyDown(VK_CONTROL);
  if (ctrl && KeyDown(VK_SHIFT)) {
    if (up) {
      NumericUnit->SetMaxFocusedTokenValue();
    } else {
      NumericUnit->SetMinFocusedTokenValue();
    }
    return;
  }
  long const step = ctrl ? LargeStep : SmallStep;
  if (step == 0) {
    return;
  }
  NumericUnit->ChangeFocusedTokenBy(static_cast<int>(up ? step : -step), true);
}

void TNumericEditControl::OnSpinnerUp() {
  if (NumericUnit == nullptr) {
    return;
  }
  double v = Value;
  NumericUnit->TokensToValue(&v, true);
  if (ParentValidate(&v)) {
    NumericUnit->ValueToTokens(v);
    Value = v;
    ValueValid = true;
    FocusedDisplay();
  }
  ParentNotify(Value, false);
}

void TNumericEditControl::ClearFocusedToken() {
  if (NumericUnit) {
    NumericUnit->ClearFocusedToken();
  }
  Typing.Clear();
  UnboundDisplay();
}

void TNumericEditControl::SetupNewEditUnit() {
  Typing.Clear();
  if (NumericUnit) {
    NumericUnit->ValueToTokens(Value);
    NumericUnit->EnsureFocusedToken();
    if (GetHandle()) {
      UnboundDisplay();
    }
  }
  TEditControl::SetupNewEditUnit();
}

void TNumericEditControl::SelectEditUnit(int unitId, bool notify) {
  if (!Modified) {
    Value = InitialValue;
  }
  TEditControl::SelectEditUnit(unitId, notify);
}

bool TNumericEditControl::OnInputCharacter(unsigned int ch, bool isKey) {
  if (ch == VK_RETURN && NonDialog && Insert) {
    ToggleInsertMode();
    return true;
  }
  if (ch == VK_RETURN || ch == VK_TAB || ch == VK_ESCAPE) {
    return TEditControl::OnInputCharacter(ch, isKey);
  }
  if (NumericUnit == nullptr) {
    return true;
  }
  if (ch == ' ' && !Insert) {
    ClearFocusedToken();
    SetKeyInputTimer();
    return true;
  }
  TEditToken::ECharResult const result = NumericUnit->OnNewCharacter(ch, false);
  switch (result) {
  case TEditToken::Rejected:
    if (ch >= 32) {
      ::MessageBeep(MB_ICONASTERISK);
    }
    break;
  case TEditToken::NotHandled:
    break;
  default: {
    double v = Value;
    if (NumericUnit->TokensToValue(&v, false) && NumericUnit->IsFocusedItemValid()) {
      if (result == TEditToken::AcceptedGoNext) {
        NumericUnit->SetFocusOnNextToken();
      } else if (result == TEditToken::GoPrevious) {
        NumericUnit->SetFocusOnPrevToken();
      }
    }
    UnboundDisplay();
    SetKeyInputTimer();
    break;
  }
  }
  return true;
}

bool TNumericEditControl::OnKeyDown(unsigned int vkey) {
  if (NumericUnit == nullptr) {
    return TEditControl::OnKeyDown(vkey);
  }
  if (Insert) {
    return TEditControl::OnKeyDown(vkey);
  }
  auto step = [this](long delta) {
    if (!NumericUnit->ChangeFocusedTokenBy(static_cast<int>(delta), false)) {
      ::MessageBeep(MB_ICONASTERISK);
    }
  };
  switch (vkey) {
  case VK_UP:
    step(SmallStep);
    return true;
  case VK_DOWN:
    step(-SmallStep);
    return true;
  case VK_PRIOR:
    step(LargeStep);
    return true;
  case VK_NEXT:
    step(-LargeStep);
    return true;
  case VK_HOME:
    NumericUnit->SetMaxFocusedTokenValue();
    return true;
  case VK_END:
    NumericUnit->SetMinFocusedTokenValue();
    return true;
  case VK_LEFT:
  case VK_RIGHT:
    if (vkey == VK_LEFT) {
      NumericUnit->SetFocusOnPrevToken();
    } else {
      NumericUnit->SetFocusOnNextToken();
    }
    UnboundDisplay();
    SetKeyInputTimer();
    return true;
  case VK_DELETE:
    ClearFocusedToken();
    SetKeyInputTimer();
    return true;
  default:
    return TEditControl::OnKeyDown(vkey);
  }
}
