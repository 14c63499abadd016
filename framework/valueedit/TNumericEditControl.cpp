/*
 * Runs a numeric field whose text is a row of tokens owned by an edit unit, with keyboard, spin
 * buttons, dragging, popup sliders, clipboard and a saved history as ways to change it. Each
 * change ends in one of two displays: UnboundDisplay shows unfinished input as it stands, while
 * FormattedDisplay reads the tokens, clamps, rewrites them and can notify the parent. Typing goes
 * through the first and starts a key timer; input still waiting on it is accepted by GetValue with
 * flush or on loss of focus. Since FormattedDisplay takes its number from the tokens, code that
 * assigns Value must also load the tokens beforehand.
 */
#include "framework/valueedit/TNumericEditControl.h"

#include "foundation/persistence/TConfig.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/StringUtilities.h"
#include "framework/base/UvelleMessages.h"
#include "framework/frames/TFloatingFrame.h"
#include "framework/graphics/TIcon.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/valueedit/THistoryGroup.h"
#include "framework/valueedit/TNumericEditUnit.h"
#include "framework/valueedit/TPopupSlider.h"
#include "framework/window/TApplication.h"
#include "framework/window/TPopupText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// GetKeyState reports a held key in the high bit; the low bit is only the toggle state and is
// masked out.
bool KeyDown(int key) {
  return (::GetKeyState(key) & 0x8000) != 0;
}

// The numeric paste reads only short texts.
constexpr std::size_t kMaxPasteBytes = 50;

} // namespace

// Clicks in the non-client area come to this class first, so that an open slider popup can be
// closed before the base handler sees them.
DEFINE_RESPONSE_TABLE1(TNumericEditControl, TEditControl)
EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown, v_U_POINT),
    EV_MESSAGE(WM_NCLBUTTONDOWN, EvNCLButtonDownNumeric, v_U_POINT),
    EV_MESSAGE(kEditOpenPopupSliders, EvOpenPopupSliders, U_WPARAM_LPARAM), END_RESPONSE_TABLE;

TNumericEditControl::TNumericEditControl(TWindow* parent, int id, int x, int y, int w, int h,
                                         TModule*)
    : TNumericEditControl(parent, id, TRect(x, y, x + w, y + h), StyleSpinButtons) {}

namespace {
int ScreenResolutionY() {
  HDC const screen = ::GetDC(nullptr);
  int const resolution = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // OnMouseMove divides by this number, so a failed query must not leave it at zero.
  return resolution > 0 ? resolution : 96;
}
} // namespace

// This constructor adds the spin buttons to whatever style is passed; the one taking a rectangle
// uses the style unchanged.
TNumericEditControl::TNumericEditControl(TWindow* parent, int id, int style)
    : TEditControl(parent, id, style | StyleSpinButtons), VerticalResolution(ScreenResolutionY()) {}

TNumericEditControl::TNumericEditControl(TWindow* parent, int id, TRect const& rect, int style)
    : TEditControl(parent, id, rect, style), VerticalResolution(ScreenResolutionY()) {}

TNumericEditControl::~TNumericEditControl() = default;

void TNumericEditControl::SetupWindow() {
  TEditControl::SetupWindow();
  // Holding Ctrl while the field is created opens the sliders. The message is posted, not sent, so
  // the popup waits until setup has returned to the message loop.
  if (NonDialog && KeyDown(VK_CONTROL)) {
    PostMessage(kEditOpenPopupSliders, 0, 0);
  }
}

// Before the window exists, only the tokens are filled; the display part of the setup needs a
// handle.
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

// Modified is left as it was. That does no harm to GetValue, since both numbers it chooses between
// are now the same.
void TNumericEditControl::SetInitialValue(double value) {
  InitialValue = value;
  Value = value;
  DefaultValue = value;
  if (NumericUnit) {
    NumericUnit->ValueToTokens(value);
  }
}

// With flush, input still waiting for the key timer is accepted first, so the caller gets what the
// user sees. An unmodified field returns InitialValue, because Value may have been rounded or
// clamped on its way through the tokens.
void TNumericEditControl::GetValue(double* value, bool flush) {
  if (flush && KeyTimer) {
    KillTimer(kKeyTimer);
    KeyTimer = 0;
    ValidateInput();
  }
  *value = Modified ? Value : InitialValue;
}

// Works on a copy and without clamping, so asking changes neither Value nor the tokens.
bool TNumericEditControl::IsValidValue() const {
  double v = Value;
  return NumericUnit == nullptr || NumericUnit->TokensToValue(&v, false);
}

// The tokens are loaded before FormattedDisplay, which would otherwise read the old ones and bring
// the previous value back.
void TNumericEditControl::SetDefaultValue() {
  Typing.Clear();
  if (NumericUnit) {
    NumericUnit->ValueToTokens(DefaultValue);
  }
  Value = DefaultValue;
  Modified = true;
  FormattedDisplay(true, false);
}

// Setting the initial value again makes the field unmodified, and keepUnmodified forces that state
// for any value. The parent is asked and notified only with validate; if it refuses, the value
// passed in stays in place.
void TNumericEditControl::SetValue(double value, bool validate, bool tracking,
                                   bool keepUnmodified) {
  Modified = keepUnmodified ? false : value != InitialValue;
  Value = value;
  // Without a unit there are no tokens to fill, so the number is just stored and the field
  // repainted.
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

void TNumericEditControl::SetMin(double min) {
  if (min == Minimum) {
    return;
  }
  Minimum = min;
  BoundChanged();
}

void TNumericEditControl::SetMax(double max) {
  if (max == Maximum) {
    return;
  }
  Maximum = max;
  BoundChanged();
}

// Each bound is applied on its own. Moving from 0..10 to 20..30 with a value of 5, SetMin lifts
// the value to 20 while the maximum is still 10, and SetMax(30) then finds it in range.
void TNumericEditControl::SetMinMax(double min, double max) {
  SetMin(min);
  SetMax(max);
}

// Moves a value left outside the range to the nearer bound and shows it without notifying the
// parent. A value still in range causes no repaint.
void TNumericEditControl::BoundChanged() {
  if (GetHandle() && NumericUnit && (Value < Minimum || Value > Maximum)) {
    Value = Value < Minimum ? Minimum : Maximum;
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

// Repaints the non-client area only when the value reaches or leaves a bound, not at every change.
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

// Shows the tokens without clamping, rewriting or notifying. With a range of 10 to 100, the "5"
// typed on the way to "50" must not turn into 10. Value stays as it was; only ValueValid and the
// limit flags follow the tokens.
double TNumericEditControl::UnboundDisplay() {
  double v = Value;
  if (NumericUnit) {
    ValueValid = NumericUnit->TokensToValue(&v, false);
  }
  FocusedDisplay();
  UpdateLimits(v);
  return v;
}

// Makes the token contents the field's value. In cancel mode the tokens are ignored and
// InitialValue returns. The tokens are rewritten from the final number, so that the display and
// Value agree after clamping or a change by the parent.
double TNumericEditControl::FormattedDisplay(bool notify, bool tracking) {
  double v = InitialValue;
  if (!CancelMode) {
    v = Value;
    if (NumericUnit) {
      NumericUnit->TokensToValue(&v, true);
    }
    // The parent is consulted only if the tokens read differently from Value, so a value that is
    // merely shown again is not validated twice.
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
  // With equal bounds a slider would have nowhere to move.
  if (NumericUnit == nullptr || Minimum == Maximum) {
    return;
  }
  // The focus loss the popup causes must neither report nor close anything.
  CreatingPopup = true;
  if (TApplication* const app = GetApplication()) {
    app->PumpWaitingMessages();
  }
  PopupSliders = TPopupSlider::CreateInstance(NumericUnit, TPopupSlider::s_horizontal, false);
  // Cleared only after PopupSliders is set, so HasApparentFocus does not drop to false between the
  // two while the popup opens.
  CreatingPopup = false;
}

// The field counts as focused while its slider popup holds the real focus. Painting the range
// label overrides this, which keeps TPitchEditUnit from adding zero cents to the label.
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

// Accepts typed input. Modified is set before the display step, so a parent that calls GetValue
// from its notification receives the new number and not InitialValue.
void TNumericEditControl::ValidateInput() {
  Typing.Clear();
  Modified = true;
  AutoSizeScrolled = false;
  FormattedDisplay(true, false);
}

// Entering insert mode only places the caret and shows the tokens; leaving it accepts the edited
// text.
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
  // Some units show different tokens with focus, so the row is rebuilt for those.
  if (NumericUnit && NumericUnit->ReshapeWithFocus()) {
    NumericUnit->ValueToTokens(Value);
  }
}

void TNumericEditControl::OnLooseFocus() {
  if (PopupSliders && !CreatingPopup) {
    PopupSliders->ShutDownWindow(0);
    PopupSliders = nullptr;
  }
  // Input the key timer had still to accept is the user's change: leaving
  // the field accepts it as the timer would, or the shown value would not be
  // the one the program reads and the parent would never hear of it.
  if (KeyTimer) {
    KillTimer(kKeyTimer);
    KeyTimer = 0;
    Modified = true;
  }
  Typing.Clear();
  // Passing through an untouched field notifies nobody, as Modified is then false.
  FormattedDisplay(Modified, false);
  if (!CreatingPopup && Parent) {
    Parent->OnControlFocusLost(GetId());
  }
}

void TNumericEditControl::OnEnable() {
  Typing.Clear();
}

// Ctrl takes the large step, and Ctrl with Shift goes straight to the token's limit. Nothing
// happens once the pointer has left the pressed button, or when the chosen step is 0.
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

// Releasing the button sends the closing notification, with tracking off.
void TNumericEditControl::OnSpinnerUp() {
  if (NumericUnit == nullptr) {
    return;
  }
  AcceptTokens(true);
}

// Callers must have checked NumericUnit. If the parent refuses the number, Value and the tokens
// stay as they are, and the notification below carries that unchanged Value.
void TNumericEditControl::AcceptTokens(bool clamp) {
  double v = Value;
  NumericUnit->TokensToValue(&v, clamp);
  if (ParentValidate(&v)) {
    NumericUnit->ValueToTokens(v);
    Value = v;
    ValueValid = true;
    FocusedDisplay();
  }
  ParentNotify(Value, false);
}

// Does not start the key timer, so callers that want the cleared token accepted later must do so
// themselves.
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
    // The tokens have to exist before one of them can be given the focus.
    NumericUnit->ValueToTokens(Value);
    NumericUnit->EnsureFocusedToken();
    if (GetHandle()) {
      UnboundDisplay();
    }
  }
  TEditControl::SetupNewEditUnit();
}

void TNumericEditControl::SelectEditUnit(int unitId, bool notify) {
  // An unmodified field starts again from InitialValue, so rounding picked up in one unit is not
  // carried into the next.
  if (!Modified) {
    Value = InitialValue;
  }
  TEditControl::SelectEditUnit(unitId, notify);
}

// Keys that finish or leave the field are dealt with first, then replacement of a selected value,
// then ordinary typing into the focused token. Accepted characters are shown at once but become
// the value only later, when the input is accepted.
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
  // With the whole value selected, what is typed replaces it: every token is
  // cleared and typing starts in the first one. Control characters other
  // than Backspace (Ctrl+A's own) change nothing.
  bool const replacing = IsWholeSelected() && (ch >= 32 || ch == VK_BACK);
  if (IsWholeSelected() && !replacing) {
    return true;
  }
  if (replacing) {
    ClearWholeValue();
    // Backspace and space have done their work once the value is cleared, so they are not passed
    // to a token.
    if (ch == VK_BACK || ch == ' ') {
      SetKeyInputTimer();
      return true;
    }
  }
  if (ch == ' ' && !Insert) {
    ClearFocusedToken();
    SetKeyInputTimer();
    return true;
  }
  TEditToken::ECharResult result = NumericUnit->OnNewCharacter(ch, false);
  // A first token that takes no such character (a sign of its own) hands
  // it on to the next one.
  while (replacing && result == TEditToken::Rejected && NumericUnit->SetFocusOnNextToken()) {
    result = NumericUnit->OnNewCharacter(ch, false);
  }
  switch (result) {
  case TEditToken::Rejected:
    // Only printable characters beep when refused; control codes are dropped silently.
    if (ch >= 32) {
      ::MessageBeep(MB_ICONASTERISK);
    }
    break;
  case TEditToken::NotHandled:
    break;
  default: {
    double v = Value;
    // The focus moves on only if the tokens form a valid value, so an incomplete entry keeps the
    // focus until it is corrected. Typing "C#" in a pitch, for example, leads on to the octave.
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

// Visits each token from the first to the last, then returns to the first so typing starts there.
// The selection flag is cleared at the outset because the value it covered is going away.
void TNumericEditControl::ClearWholeValue() {
  WholeSelected = false;
  Painting.Clear();
  if (NumericUnit == nullptr || !NumericUnit->SetFocusOnFirstToken()) {
    return;
  }
  do {
    ClearFocusedToken();
  } while (NumericUnit->SetFocusOnNextToken());
  NumericUnit->SetFocusOnFirstToken();
  UnboundDisplay();
}

// Clipboard and default-value keys are tried first, so they work in both modes and copying works
// even without a unit. In insert mode the remaining keys go to the base class; otherwise they
// step, clear or change the focused token.
bool TNumericEditControl::OnKeyDown(unsigned int vkey) {
  if (IsWholeSelected() && !Insert) {
    switch (vkey) {
    case VK_DELETE:
      // Deletes the selection: the whole value.
      ClearWholeValue();
      SetKeyInputTimer();
      return true;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
      // Steps and moves work on the focused token alone.
      SelectWhole(false);
      break;
    default:
      break;
    }
  }
  if (OnNumericKey(vkey)) {
    return true;
  }
  if (NumericUnit == nullptr) {
    return TEditControl::OnKeyDown(vkey);
  }
  if (Insert) {
    return TEditControl::OnKeyDown(vkey);
  }
  // ChangeFocusedTokenBy returns false when it could not make the step, and the beep tells the
  // user so.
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
  // Home goes to the maximum and End to the minimum, in line with Up and Page Up, which raise the
  // value.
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

bool TNumericEditControl::OnNumericKey(unsigned int vkey) {
  bool const ctrl = KeyDown(VK_CONTROL);
  // Ctrl+X copies just as Ctrl+C does and leaves the value in the field.
  if (ctrl && (vkey == 'C' || vkey == 'X')) {
    CopyValue();
    return true;
  }
  if (ctrl && vkey == 'V') {
    PasteValue();
    return true;
  }
  // Ctrl+Insert restores the default value here; it does not copy, as it does in many Windows text
  // fields.
  if (ctrl && vkey == VK_INSERT && NumericUnit) {
    SetDefaultValue();
    SetKeyInputTimer();
    return true;
  }
  if (Insert && vkey == VK_DELETE && NumericUnit) {
    // VK_DELETE has the same code as the character '.', so the second argument, true, is what
    // marks it as a key and not a typed point.
    if (NumericUnit->OnNewCharacter(VK_DELETE, true) != TEditToken::NotHandled) {
      UnboundDisplay();
    }
    SetKeyInputTimer();
    return true;
  }
  return false;
}

// Copies the last accepted Value as a plain number, not the displayed text: 1.5 becomes
// "1.50000000", whatever the unit shows. PasteValue reads the same form.
void TNumericEditControl::CopyValue() {
  char text[64];
  std::snprintf(text, sizeof text, "%.8lf", Value);
  ::CopyToClipboard(text, GetHandle());
}

bool TNumericEditControl::ReadPastedNumber(char const* bytes, std::size_t size, double* value) {
  // The clipboard is outside input: the text is measured inside its block,
  // never past it, and a block without a terminator holds no text.
  std::size_t const length = strnlen(bytes, size);
  // A length equal to size means that no terminator was found. Texts of up to 49 characters pass,
  // which leaves room for the terminator in the 50-byte buffer below.
  if (length == size || length >= kMaxPasteBytes) {
    return false;
  }
  char text[kMaxPasteBytes] = {};
  std::memcpy(text, bytes, length);
  *value = std::strtod(text, nullptr);
  return true;
}

// The clipboard is closed before the number is applied, so the parent's handlers do not run while
// this window holds it open. The memory handle belongs to the clipboard and is only unlocked, not
// freed. Clamping happens in FormattedDisplay.
void TNumericEditControl::PasteValue() {
  if (NumericUnit == nullptr || !::OpenClipboardPatiently(GetHandle())) {
    return;
  }
  double v = 0;
  bool readable = false;
  if (HANDLE const memory = ::GetClipboardData(CF_TEXT)) {
    if (auto const* const p = static_cast<char const*>(::GlobalLock(memory))) {
      readable = ReadPastedNumber(p, ::GlobalSize(memory), &v);
      ::GlobalUnlock(memory);
    }
  }
  ::CloseClipboard();
  if (!readable) {
    return;
  }
  Typing.Clear();
  NumericUnit->ValueToTokens(v);
  Value = v;
  Modified = true;
  FormattedDisplay(true, false);
}

// --- mouse -------------------------------------------------------------------

void TNumericEditControl::OnLButtonDown(unsigned int modKeys, TPoint const& point) {
  // Outside insert mode a press only records the starting point; the value changes once the
  // pointer has moved far enough.
  if (Insert || NumericUnit == nullptr) {
    TEditControl::OnLButtonDown(modKeys, point);
    return;
  }
  Typing.Clear();
  SetCapture();
  ValueDragActive = true;
  ValueDragMoved = false;
  LastDragStep = 0;
  DragStartTokenValue = NumericUnit->GetFocusedTokenValue();
  DragStartValue = Value;
  DragStartX = point.x;
  DragStartY = point.y;
}

void TNumericEditControl::OnMouseMove(unsigned int modKeys, TPoint const& point) {
  if (!ValueDragActive || NumericUnit == nullptr) {
    TEditControl::OnMouseMove(modKeys, point);
    return;
  }
  Uvelle::SetFrameworkCursor(32003, nullptr);
  // Screen coordinates grow downward, so this makes an upward drag positive.
  int dy = DragStartY - point.y;
  int const dead = ::GetSystemMetrics(SM_CYDRAG) / 2;
  if (std::abs(dy) <= dead) {
    dy = 0;
  } else {
    // Taking the dead zone off the distance lets the steps begin at zero instead of jumping when
    // the threshold is crossed.
    dy += dy > 0 ? -dead : dead;
  }
  // One inch of travel gives 50 steps, or 10 for a token with a small range. At 96 dots per inch,
  // 48 pixels beyond the dead zone give 48 * 50 / 96 = 25 steps, or 5 for the small range.
  int step = dy * (NumericUnit->GetTokenRange() > 10 ? 50 : 10) / VerticalResolution;
  if (modKeys & MK_SHIFT) {
    step *= 10;
  }
  if (step == LastDragStep) {
    return;
  }
  LastDragStep = step;
  // The step counts from the start of the drag, so the start value is loaded again before it is
  // applied. Otherwise each move would add the whole distance once more.
  NumericUnit->ValueToTokens(DragStartValue);
  Value = DragStartValue;
  if (step == 0) {
    // Back at the start: the start value, not a step of the smallest size.
    FormattedDisplay(true, true);
  } else {
    NumericUnit->ChangeFocusedTokenBy(step, true);
  }
  ValueDragMoved = true;
  SelectWhole(false);
}

void TNumericEditControl::OnEndCapture() {
  if (ValueDragActive) {
    ValueDragActive = false;
    // A press without a step changed nothing, so there is nothing to accept or report.
    if (ValueDragMoved && NumericUnit) {
      AcceptTokens(false);
    }
    ValueDragMoved = false;
  }
  // The base still needs to know a spin button was held.
  TEditControl::OnEndCapture();
  ButtonHeld = false;
}

bool TNumericEditControl::OnDoubleClick(unsigned int modKeys, TPoint const& point) {
  if (Insert) {
    return TEditControl::OnDoubleClick(modKeys, point);
  }
  CreateSliderPopup();
  return true;
}

// A right click opens the sliders, or closes them if they are open. The focus is set first, so the
// popup belongs to a focused field.
void TNumericEditControl::EvRButtonDown(WPARAM, TPoint&) {
  if (PopupSliders) {
    PopupSliders->ShutDownWindow(0);
    PopupSliders = nullptr;
    return;
  }
  SetControlFocus();
  CreateSliderPopup();
}

// While the popup is open, a click on the frame only closes it and does not reach the spin or
// history buttons.
void TNumericEditControl::EvNCLButtonDownNumeric(WPARAM hitTest, TPoint& screen) {
  if (PopupSliders) {
    PopupSliders->ShutDownWindow(0);
    PopupSliders = nullptr;
    return;
  }
  EvNCLButtonDown(hitTest, screen);
}

LRESULT TNumericEditControl::EvOpenPopupSliders(WPARAM, LPARAM) {
  CreateSliderPopup();
  return 0;
}

void TNumericEditControl::OnPopupTextOpportunity() {
  if (NumericUnit == nullptr) {
    return;
  }
  TPopupText::Show(&TNumericEditUnit::RangeLabelCallback, NumericUnit, this, GetClientRect(), 1000,
                   0);
}

// --- history -----------------------------------------------------------------

void TNumericEditControl::AllowHistory(char const* key, int limit, bool restore) {
  // Must run before OnLoadConfig, which reads a history only if the key is set and the limit is
  // not 0.
  HistoryKey = TString<char>(key);
  SetIdentity(HistoryKey.c_str());
  HistoryLimit = limit;
  ShowButton(HistoryButton, true);
  RestoreHistoryOnLoad = restore;
}

void TNumericEditControl::ShowHistoryMenu(TRect const& rect, bool fromButton) {
  long const flags =
      fromButton ? TSpeedMenu::BelowRect | TSpeedMenu::AtRightEdge : TSpeedMenu::BelowRect;
  TSpeedMenu menu(this, flags, &rect);
  if (History.empty()) {
    menu.Append(0, TString<char>(GetStaticString(kMsgNoHistory)), TSpeedMenu::ItemGrayed);
  }
  for (std::size_t i = 0; i < History.size() && NumericUnit; ++i) {
    // Commands are the index plus one, because 0 means that nothing was chosen: History[2] is
    // command 3.
    menu.Append(static_cast<int>(i + 1), NumericUnit->ConvertAsString(History[i]).to_astr());
  }
  int const command = menu.ExecutePopupMenu(false, false, false);
  if (command > 0 && static_cast<std::size_t>(command) <= History.size()) {
    SetValue(History[static_cast<std::size_t>(command - 1)], true, false, false);
  }
}

void TNumericEditControl::OnSaveConfig(TConfig& config, long data) {
  if (HistoryLimit != 0 && !HistoryKey.IsEmpty()) {
    double v = 0;
    // Flushing makes input still waiting for the key timer part of what is saved.
    GetValue(&v, true);
    // Removing equal entries before inserting at the front keeps the list free of duplicates,
    // newest first: saving 5 into 3, 5, 7 gives 5, 3, 7. The limit cuts only what is written, not
    // the list in memory.
    History.erase(std::remove(History.begin(), History.end(), v), History.end());
    History.insert(History.begin(), v);
    THistoryGroup const group(config, HistoryKey.c_str(), THistoryGroup::CreateMissing);
    std::size_t const count = std::min(History.size(), static_cast<std::size_t>(HistoryLimit));
    for (std::size_t i = 0; i < count; ++i) {
      config.SetValue(History[i], "Item", static_cast<int>(i));
    }
  }
  TEditControl::OnSaveConfig(config, data);
}

// Loads once: if a history is already in memory, neither it nor the base class's settings are read
// again.
void TNumericEditControl::OnLoadConfig(TConfig& config, long data) {
  bool const had = !History.empty();
  if (!had && HistoryLimit != 0 && !HistoryKey.IsEmpty()) {
    {
      THistoryGroup const group(config, HistoryKey.c_str(), THistoryGroup::ExistingOnly);
      // Reading stops at the first missing index, so entries must be numbered without gaps, as
      // OnSaveConfig writes them.
      for (int i = 0; group.IsEntered() && config.ExistValue("Item", i); ++i) {
        History.push_back(config.GetValue(0.0, "Item", i));
      }
    }
    if (RestoreHistoryOnLoad && !History.empty()) {
      // The front entry is the value saved last. It is set without validation, so the parent is
      // not notified while settings load.
      SetValue(History.front(), false, false, false);
    }
  }
  if (!had) {
    TEditControl::OnLoadConfig(config, data);
  }
}
