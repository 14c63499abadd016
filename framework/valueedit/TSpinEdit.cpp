/*
 * Edit controls whose value is stepped by arrow keys, mouse wheel, a pair of arrow buttons, a
 * popup menu or popup faders. The base class turns window messages into calls of SpinUp, SpinDown,
 * WhenLeaving, ShowPopupMenu and AssessEnable, which one subclass answers with numbers in a range
 * and the other with entries of a string list. The text in the edit is the value itself: it is
 * parsed again whenever the value is needed. Changes end in AssessEnable, which stores the value
 * read back as the initial value and sets the two buttons to match. The range and format are to be
 * set before the window is created, because SetupWindow shows the initial value.
 */
#include "framework/valueedit/TSpinEdit.h"

#include "foundation/text/TStaticString.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/valueedit/TSpinner.h"
#include "framework/valueedit/ValueEditThreadState.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The texts are read as the edit shows them, at most 99 characters.
constexpr int kTextSize = 100;

// GetKeyState sets the top bit of its short result while the key is down, which makes the result
// negative. It tells the state as of the message being handled, not of this instant.
bool KeyDown(int key) {
  return ::GetKeyState(key) < 0;
}

} // namespace

// --- TSpinAttr ---------------------------------------------------------------

TSpinAttr::TSpinAttr()
    : Format(""), Decimals(0), Increment(1.0), LargeIncrement(5.0), Low(0), High(100), Initial(0),
      MatchOnLeaving(true), ShowMenu(false), Initialized(false), Sliders(nullptr),
      HorizontalFaders(false), VerticalFaders(false), SliderAutoCustom(true), CustomRangeMode(0) {}

TSpinAttr::~TSpinAttr() {
  delete Sliders;
}

// A format is an optional ".digits" followed by text to show after the number. ".2" gives 2
// decimals, an increment of 0.01 and a large increment of 0.05; null or a format without the dot
// gives 0 decimals and steps of 1 and 5. Both increments are overwritten here, so steps of one's
// own must be set afterwards.
void TSpinAttr::SetFormat(char const* format) {
  Format = format ? format : "";
  Decimals = 0;
  if (Format[0] == '.') {
    // More decimals than a double holds would only show noise.
    Decimals = std::clamp(static_cast<int>(std::strtol(Format + 1, nullptr, 10)), 0, 20);
  }
  Increment = 1.0 / std::pow(10.0, Decimals);
  LargeIncrement = 5 * Increment;
}

// Also resets the initial value to the low end, so an initial value must be set after the range.
void TSpinAttr::SetRange(double low, double high) {
  Low = low;
  High = high;
  Initial = low;
}

// The list is made on first use and deleted by the destructor. Definitions go in at the front, so
// the one added last comes first.
void TSpinAttr::Prepend(SpinSliderFactory* definition) {
  if (Sliders == nullptr) {
    Sliders = new TDoubleList(true);
  }
  Sliders->Prepend(definition);
}

void TSpinAttr::AddSlider(int min, int max, double step, Slider::Color color) {
  Prepend(new SpinSliderFactory(min, max, step, false, color));
}

// Reads the range as it is now, so SetRange has to come first; a later change of range does not
// reach the fader.
void TSpinAttr::AddMasterSlider(Slider::Color color) {
  double step = 1.0;
  int min;
  int max;
  // A range wider than 32767 is scaled down to fit the fader. For 0 to 100000 the step is
  // floor(3.05 + 1) = 4, and the fader runs from -1 to 25001. The extra position at each end makes
  // up for what the casts to int cut off.
  if (High - Low > 0x7FFF) {
    step = std::floor((High - Low) / 0x7FFF + 1);
    min = static_cast<int>(Low / step) - 1;
    max = static_cast<int>(High / step) + 1;
  } else {
    min = static_cast<int>(Low);
    max = static_cast<int>(High);
  }
  Prepend(new SpinSliderFactory(min, max, step, true, color));
}

// --- TSpinEdit ---------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TSpinEdit, TEdit)
EV_MESSAGE(WM_CHAR, EvChar, v_U_U_U), EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U),
    EV_MESSAGE(WM_KEYUP, EvKeyUp, v_U_U_U), EV_MESSAGE(WM_KILLFOCUS, EvKillFocus, v_WPARAM),
    EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT), EV_MESSAGE(WM_ENABLE, EvEnable, v_B),
    EV_MESSAGE(WM_MOVE, EvMove, v_POINT), END_RESPONSE_TABLE;

TSpinEdit::TSpinEdit(TWindow* parent, int id, char const* title, int x, int y, int w, int h,
                     unsigned textLimit, TModule* module)
    : TEdit(parent, id, title, x, y, w, h, textLimit, false, module) {
  InitSpinEdit();
}

TSpinEdit::TSpinEdit(TWindow* parent, int resourceId, unsigned textLimit, TModule* module)
    : TEdit(parent, resourceId, textLimit, module) {
  InitSpinEdit();
}

// Only the object is made here; its window follows in SetupWindow, when the edit has its own.
void TSpinEdit::InitSpinEdit() {
  // A sibling of the edit: the parent deletes it with its other children.
  Spinner = new TSpinner(Parent, this, "", 0, 0, 0, 0, ::GetCommonRsc());
}

// An edit with an id of zero or less creates the spinner's window itself, unless it already
// exists. CleanupWindow tests the id the same way before destroying it.
void TSpinEdit::SetupWindow() {
  TEdit::SetupWindow();
  if (GetId() <= 0 && Spinner->GetHandle() == nullptr) {
    Spinner->Create();
  }
}

void TSpinEdit::CleanupWindow() {
  char text[kTextSize] = {};
  ::GetWindowTextA(GetHandle(), text, kTextSize);
  // Must be taken while the window still exists: CurrentText answers with this copy once the
  // handle is gone.
  SavedText = text;
  if (GetId() <= 0 && Spinner->GetHandle()) {
    Spinner->Destroy();
  }
  TControl::CleanupWindow();
}

TString<char> TSpinEdit::CurrentText() const {
  if (GetHandle() == nullptr) {
    return SavedText;
  }
  char text[kTextSize] = {};
  ::GetWindowTextA(GetHandle(), text, kTextSize);
  return TString<char>(text);
}

// Builds a printf format from the attribute's: ".2 dB" becomes "%.2lf dB" and " Hz" becomes "%ld
// Hz". The argument passed with it must therefore be a double in the first case and a long in the
// second.
TString<char> TSpinEdit::GetFormat() {
  char const* const format = SpinAttr.GetFormat();
  TString<char> result("%");
  if (format[0] == '.') {
    char const* rest = format + 1;
    while (*rest >= '0' && *rest <= '9') {
      ++rest;
    }
    result += TString<char>(format, TLength(static_cast<unsigned long>(rest - format)));
    result += "lf";
    result += rest;
  } else {
    result += "ld";
    result += format;
  }
  return result;
}

void TSpinEdit::EnableButton(bool up, bool enable) {
  Spinner->EnableButton(up, enable);
}

// With Ctrl and Shift together the high end itself is the step. In a range of 0 to 100 that is a
// step of 100, which reaches either end from anywhere because the spin methods stop at the ends.
double TSpinEdit::KeyStep() const {
  bool const ctrl = KeyDown(VK_CONTROL);
  bool const shift = KeyDown(VK_SHIFT);
  if (ctrl && shift) {
    return SpinAttr.GetHigh();
  }
  if (ctrl || shift) {
    return SpinAttr.GetLargeIncrement();
  }
  return const_cast<TSpinEdit*>(this)->GetIncrement();
}

// The up and down arrows stop here and do not move the caret. Other keys go to the edit first, so
// that AssessEnable sees the text they leave behind.
void TSpinEdit::EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) {
  if (key == VK_UP) {
    SpinUp(KeyStep());
    return;
  }
  if (key == VK_DOWN) {
    SpinDown(KeyStep());
    return;
  }
  // Ctrl+A selects the whole value, in every system's edit control.
  if (key == 'A' && ::GetKeyState(VK_CONTROL) < 0) {
    SetSelection(0, static_cast<unsigned>(-1));
    return;
  }
  TEdit::EvKeyDown(key, repeatCount, flags);
  AssessEnable();
}

void TSpinEdit::EvChar(unsigned key, unsigned repeatCount, unsigned flags) {
  // Ctrl+A's own character.
  if (key == 1) {
    return;
  }
  TEdit::EvChar(key, repeatCount, flags);
  AssessEnable();
}

// Compares the focus before and after default processing, since that is what gives the edit the
// focus. Only a click that brings the focus arms the select-all; a click in an edit that already
// has it clears the flag.
void TSpinEdit::EvLButtonDown(unsigned, TPoint&) {
  bool const arriving = ::GetFocus() != GetHandle();
  DefaultProcessing();
  SelectAllOnRelease = arriving && ::GetFocus() == GetHandle();
}

void TSpinEdit::EvLButtonUp(unsigned, TPoint&) {
  DefaultProcessing();
  if (SelectAllOnRelease) {
    SelectAllOnRelease = false;
    unsigned start = 0;
    unsigned end = 0;
    GetSelection(start, end);
    // An empty selection means the user clicked without dragging. Text marked by dragging is left
    // as it is.
    if (start == end) {
      SetSelection(0, static_cast<unsigned>(-1));
    }
  }
}

void TSpinEdit::EvKeyUp(unsigned, unsigned, unsigned) {
  DefaultProcessing();
  AssessEnable();
}

// WhenLeaving may rewrite the text, and does so before the base class handles the loss of focus.
void TSpinEdit::EvKillFocus(HWND gaining) {
  if (SpinAttr.GetMatchOnLeaving()) {
    WhenLeaving();
  }
  TEdit::EvKillFocus(gaining);
}

// With the menu turned on, a plain right click opens it and Ctrl with the right click goes on to
// the faders. The faders also need a range that is not empty and the consent of OnOpen.
void TSpinEdit::EvRButtonDown(unsigned modKeys, TPoint&) {
  if (SpinAttr.GetShowMenu() && (modKeys & MK_CONTROL) == 0) {
    ShowPopupMenu();
    return;
  }
  if (SpinAttr.GetHigh() != SpinAttr.GetLow() && OnOpen()) {
    // The horizontal setting wins if both are set; if neither is, the popup's shared orientation
    // decides.
    bool const horizontal = SpinAttr.GetHorizontalFaders() ? true
                            : SpinAttr.GetVerticalFaders() ? false
                                                           : PopupSlider::_horizontal;
    PopupSlider::CreateInstance(this, horizontal, SpinAttr.GetSliderAutoCustom());
  }
}

void TSpinEdit::EvEnable(bool enabled) {
  if (Spinner->GetHandle()) {
    ::EnableWindow(Spinner->GetHandle(), enabled);
  }
  // Windows changes the enabled state before it sends WM_ENABLE, so IsWindowEnabled already gives
  // the new answer inside AssessEnable.
  AssessEnable();
  DefaultProcessing();
}

void TSpinEdit::EvMove(TPoint& clientOrigin) {
  // Taken before the base class runs, which updates Attr; the spinner is then shifted by the
  // difference and keeps its place beside the edit.
  int const oldX = Attr.X;
  int const oldY = Attr.Y;
  TWindow::EvMove(clientOrigin);
  TValueEditThreadState const* const data = GetValueEditThreadState();
  if (data && data->LayoutMark) {
    return;
  }
  if ((Attr.X != oldX || Attr.Y != oldY) && Spinner->GetHandle()) {
    Spinner->MoveSpinner(Attr.X - oldX, Attr.Y - oldY);
  }
}

// Returns true when the wheel message is used up, even if no step results yet. With Alt held it is
// declined.
bool TSpinEdit::EvMouseWheel(unsigned modKeys, int delta, TPoint&) {
  if (KeyDown(VK_MENU)) {
    return false;
  }
  TValueEditThreadState* const data = GetValueEditThreadState();
  if (data == nullptr) {
    return false;
  }
  // Small movements add up in the thread's state until a full notch of 120 is reached. Three
  // deltas of 50 give 50, 100 and 150: the third makes a click and leaves 30. One delta of 240
  // also makes a single click and leaves 0.
  data->MouseWheelRemainder += delta;
  if (std::abs(data->MouseWheelRemainder) <= 119) {
    return true;
  }
  data->MouseWheelRemainder %= WHEEL_DELTA;
  if (Spinner->GetHandle() == nullptr) {
    return true;
  }
  // One notch: a click one pixel inside the arrow of the wheel's direction.
  TRect const arrow = Spinner->GetArrowRect(delta > 0);
  LPARAM const at = MAKELPARAM(arrow.left + 1, arrow.top + 1);
  unsigned const keys = modKeys & ~static_cast<unsigned>(MK_LBUTTON);
  Spinner->HandleMessage(WM_LBUTTONDOWN, keys | MK_LBUTTON, at);
  Spinner->HandleMessage(WM_LBUTTONUP, keys, at);
  return true;
}

// Takes over the menu and destroys it. The choice arrives as a WM_COMMAND at this window, where
// EvCommand works from the id alone and no longer needs the menu.
void TSpinEdit::TrackMenu(HMENU menu) {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  ::TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, GetHandle(),
                   nullptr);
  ::DestroyMenu(menu);
}

// --- TRangeSpinEdit ----------------------------------------------------------

TRangeSpinEdit::TRangeSpinEdit(TWindow* parent, int id, char const* title, int x, int y, int w,
                               int h, unsigned textLimit, TModule* module)
    : TSpinEdit(parent, id, title, x, y, w, h, textLimit, module) {}

TRangeSpinEdit::TRangeSpinEdit(TWindow* parent, int resourceId, unsigned textLimit, TModule* module)
    : TSpinEdit(parent, resourceId, textLimit, module) {}

void TRangeSpinEdit::SetupWindow() {
  TSpinEdit::SetupWindow();
  // Shown without clamping, but AssessEnable then stores the clamped value as the initial one.
  SetValue(SpinAttr.GetInitial(), false, false);
  SpinAttr.Initialized = true;
}

// Reads the leading number and ignores what follows, so "12.5 dB" gives 12.5. Text that does not
// start with a number gives 0.
double TRangeSpinEdit::Parse(char const* text) {
  return std::atof(text);
}

TString<char> TRangeSpinEdit::GetValueText(double value) {
  // The number goes through the conversion the format asks for; the rest of
  // the format is text, never a format of its own.
  char const* const format = SpinAttr.GetFormat();
  char const* tail = format;
  TString<char> text;
  if (format[0] == '.') {
    tail = format + 1;
    while (*tail >= '0' && *tail <= '9') {
      ++tail;
    }
    text.Format("%.*lf", static_cast<int>(SpinAttr.GetDecimals()), value);
  } else {
    // Without decimals the value is cut towards zero, so -2.7 shows as -2. The limits are tested
    // first because casting a double outside the range of long is undefined.
    double const whole = std::trunc(value);
    long const number = whole >= static_cast<double>(LONG_MAX)   ? LONG_MAX
                        : whole <= static_cast<double>(LONG_MIN) ? LONG_MIN
                                                                 : static_cast<long>(whole);
    text.Format("%ld", number);
  }
  for (char const* c = tail; *c; ++c) {
    text += *c;
    // A doubled percent sign in the format stands for one, as in printf: ".1%%" shows 99.5 as
    // "99.5%".
    if (c[0] == '%' && c[1] == '%') {
      ++c;
    }
  }
  return text;
}

// The argument changes the result: with a pointer the value comes back as typed and the flag tells
// whether it is in range; without one it is clamped to the range.
double TRangeSpinEdit::GetCurrentValue(bool* inRange) {
  double const value = Parse(CurrentText().c_str());
  double const low = SpinAttr.GetLow();
  double const high = SpinAttr.GetHigh();
  if (inRange) {
    *inRange = low <= value && value <= high;
    return value;
  }
  return std::max(low, std::min(value, high));
}

double TRangeSpinEdit::Truncated() {
  return std::trunc(GetCurrentValue());
}

void TRangeSpinEdit::SetValue(double value, bool select, bool clamp) {
  if (clamp) {
    value = std::max(SpinAttr.GetLow(), std::min(value, SpinAttr.GetHigh()));
  }
  if (GetHandle()) {
    SetWindowText(GetValueText(value).c_str());
    if (select) {
      SetSelection(0, static_cast<unsigned>(-1));
    }
  }
  AssessEnable();
}

// Storing the value as the initial one lets a window that is created again start where the last
// one ended. Without a window, or with a disabled one, both buttons are off.
void TRangeSpinEdit::AssessEnable() {
  double const current = GetCurrentValue();
  SpinAttr.Initial = current;
  bool const enabled = GetHandle() && IsWindowEnabled();
  EnableButton(true, enabled && current < SpinAttr.GetHigh());
  EnableButton(false, enabled && current > SpinAttr.GetLow());
}

void TRangeSpinEdit::Spin(bool up, double step) {
  double const c = GetCurrentValue();
  double const low = SpinAttr.GetLow();
  double const high = SpinAttr.GetHigh();
  // A value outside the range comes back to its nearer end first.
  if (c < low) {
    SetValue(low, true, false);
  } else if (c > high) {
    SetValue(high, true, false);
  } else if (up && c < high) {
    // The last step is shortened to land on the end: in a range of 0 to 10, a step of 5 from 9
    // gives 10.
    SetValue(std::min(c + step, high), true, false);
  } else if (!up && c > low) {
    SetValue(std::max(c - step, low), true, false);
  } else {
    AssessEnable();
  }
}

void TRangeSpinEdit::SpinUp(double step) {
  Spin(true, step);
}

void TRangeSpinEdit::SpinDown(double step) {
  Spin(false, step);
}

// Rewrites what was typed in the control's format. GetCurrentValue has already clamped it, so 150
// in a range of 0 to 100 becomes 100.
void TRangeSpinEdit::WhenLeaving() {
  SetValue(GetCurrentValue(), true, false);
}

int TRangeSpinEdit::GetMenuItemCount() {
  double const step = GetIncrement();
  double const low = SpinAttr.GetLow();
  double const high = SpinAttr.GetHigh();
  // Written as a negation so that a step that is not a number is caught too. Without a usable step
  // the menu holds the low end alone, or nothing if the range is reversed.
  if (!(step > 0) || !(low <= high + 1e-7)) {
    return low <= high + 1e-7 ? 1 : 0;
  }
  // Every value the menu command accepts, and no more items than it has ids.
  int count = 0;
  // The small tolerance keeps the last item despite rounding: from 0 to 0.3 in steps of 0.1, the
  // third step comes out slightly above 0.3 but still counts, giving 4 items.
  while (count < kMenuItems && low + count * step <= high + 1e-7) {
    ++count;
  }
  return count;
}

HMENU TRangeSpinEdit::MakeValueMenu() {
  double const c = GetCurrentValue();
  double const step = GetIncrement();
  double const half = step * 0.5;
  int const count = GetMenuItemCount();
  HMENU const menu = ::CreatePopupMenu();
  TMenuItemBreaker breaker(0, count);
  for (int i = 0; i < count; ++i) {
    double const v = SpinAttr.GetLow() + i * step;
    UINT flags = MF_STRING;
    // Ticks the item less than half a step away. With a step of 1, 2.3 ticks 2, while 2.5 lies
    // exactly between two items and ticks neither.
    if (c - half < v && v < c + half) {
      flags |= MF_CHECKED;
    }
    if (breaker.ShouldBreak()) {
      flags |= MF_MENUBARBREAK;
    }
    ::AppendMenuA(menu, flags, static_cast<UINT_PTR>(kFirstMenuId + i), GetValueText(v).c_str());
  }
  return menu;
}

void TRangeSpinEdit::ShowPopupMenu() {
  TrackMenu(MakeValueMenu());
}

// Reverses the numbering of MakeValueMenu: with a low end of 10 and a step of 5, the fourth item
// has offset 3 and sets 25. Both must use the same increment. Other ids go to the base class.
LRESULT TRangeSpinEdit::EvCommand(UINT id, HWND control, UINT code) {
  if (id >= static_cast<UINT>(kFirstMenuId) && id < static_cast<UINT>(kFirstMenuId + kMenuItems)) {
    double const v = SpinAttr.GetLow() + (static_cast<int>(id) - kFirstMenuId) * GetIncrement();
    if (SpinAttr.GetLow() <= v && v <= SpinAttr.GetHigh() + 1e-7) {
      SetValue(v, true, false);
      return 0;
    }
  }
  return TSpinEdit::EvCommand(id, control, code);
}

// --- TListSpinEdit -----------------------------------------------------------

TListSpinEdit::TListSpinEdit(TWindow* parent, int id, char const* title, int x, int y, int w, int h,
                             unsigned textLimit, TModule* module)
    : TSpinEdit(parent, id, title, x, y, w, h, textLimit, module), Items(20, 1), ListData(nullptr) {
  SpinAttr.SetShowMenu(true);
}

TListSpinEdit::TListSpinEdit(TWindow* parent, int resourceId, unsigned textLimit, TModule* module)
    : TSpinEdit(parent, resourceId, textLimit, module), Items(20, 1), ListData(nullptr) {
  SpinAttr.SetShowMenu(true);
}

void TListSpinEdit::SetupWindow() {
  TSpinEdit::SetupWindow();
  // The initial value is an index here. One outside the list, such as the -1 that AssessEnable
  // stores, leaves the text untouched.
  SetValue(static_cast<int>(std::trunc(SpinAttr.GetInitial())), false);
  SpinAttr.Initialized = true;
}

void TListSpinEdit::AddString(char const* text) {
  Items.Append(TString<char>(text ? text : ""));
}

void TListSpinEdit::AddString(int id) {
  AddString(TStaticString(id).GetString());
}

// The table ends at an entry with a null text. Its pointer is kept for GetIndexedValue, so it must
// outlive the control. The entries are appended, so indexes in the list and the table agree only
// if the list was empty before.
void TListSpinEdit::RegisterEntries(SpinListData const* table) {
  ListData = table;
  for (SpinListData const* entry = table; entry && entry->Text; ++entry) {
    AddString(entry->Text);
  }
}

// Ignores case. An equal item wins even after one that merely contains the text: with "Saw up" and
// "Saw", typing "saw" gives 1. Failing that, the first item containing the text is taken, else 0.
// Only the flag tells a real match from these fallbacks, and 0 is returned for an empty list too.
int TListSpinEdit::GetCurrentValue(bool* exact) {
  if (exact) {
    *exact = false;
  }
  TString<char> text = CurrentText();
  text.MakeUpper();
  int containing = -1;
  int const count = GetNumItems();
  for (int i = 0; i < count; ++i) {
    TString<char> item = Items[i];
    item.MakeUpper();
    if (std::strcmp(item.c_str(), text.c_str()) == 0) {
      if (exact) {
        *exact = true;
      }
      return i;
    }
    if (containing < 0 && item.Contains(text.c_str(), false)) {
      containing = i;
    }
  }
  return containing < 0 ? 0 : containing;
}

int TListSpinEdit::GetIndexedValue(bool* exact) {
  bool matched = false;
  int const index = GetCurrentValue(&matched);
  if (exact) {
    *exact = matched;
  }
  if (ListData == nullptr || ListData[0].Text == nullptr) {
    return 0;
  }
  // Text that is not exactly an item counts as the first table entry, as does an index beyond the
  // table's end. Without a table the result is 0.
  int const wanted = matched ? index : 0;
  for (int i = 0; ListData[i].Text; ++i) {
    if (i == wanted) {
      return ListData[i].Value;
    }
  }
  return ListData[0].Value;
}

void TListSpinEdit::SetValue(int index, bool select, bool) {
  if (index >= 0 && index < GetNumItems() && GetHandle()) {
    SetWindowText(Items[index].c_str());
    if (select) {
      SetSelection(0, static_cast<unsigned>(-1));
    }
  }
  AssessEnable();
}

// Unless the text equals an item, both buttons are off and the initial index becomes -1. The up
// button goes by the higher index, so it is off at the last item.
void TListSpinEdit::AssessEnable() {
  bool exact = false;
  int const c = GetCurrentValue(&exact);
  SpinAttr.Initial = exact ? c : -1;
  bool const enabled = GetHandle() && IsWindowEnabled();
  EnableButton(false, enabled && exact && c > 0);
  EnableButton(true, enabled && exact && c + 1 < GetNumItems());
}

void TListSpinEdit::SpinUp(double step) {
  int const c = GetCurrentValue();
  int const last = GetNumItems() - 1;
  if (c < last) {
    // The step counts whole items and stops at the last: in a list of 5, a step of 5 from index 3
    // gives 4. Text that only partly matches is counted from the item it matched.
    double const next = std::min(static_cast<double>(last), c + std::trunc(step));
    SetValue(static_cast<int>(next), true);
  } else {
    AssessEnable();
  }
}

void TListSpinEdit::SpinDown(double step) {
  int const c = GetCurrentValue();
  if (c != 0) {
    double const next = std::max(0.0, c - std::trunc(step));
    SetValue(static_cast<int>(next), true);
  } else {
    AssessEnable();
  }
}

void TListSpinEdit::WhenLeaving() {
  // The current index is always a valid one: the text stays as typed.
}

HMENU TListSpinEdit::MakeValueMenu() {
  int const current = GetCurrentValue();
  // The id range limits the menu; items beyond it can still be reached by stepping or typing.
  int const count = std::min(GetNumItems(), static_cast<int>(kMenuItems));
  HMENU const menu = ::CreatePopupMenu();
  TMenuItemBreaker breaker(0, count);
  for (int i = 0; i < count; ++i) {
    UINT flags = MF_STRING;
    if (i == current) {
      flags |= MF_CHECKED;
    }
    if (breaker.ShouldBreak()) {
      flags |= MF_MENUBARBREAK;
    }
    ::AppendMenuA(menu, flags, static_cast<UINT_PTR>(kFirstMenuId + i), Items[i].c_str());
  }
  return menu;
}

void TListSpinEdit::ShowPopupMenu() {
  TrackMenu(MakeValueMenu());
}

LRESULT TListSpinEdit::EvCommand(UINT id, HWND control, UINT code) {
  int const index = static_cast<int>(id) - kFirstMenuId;
  // The id is tested against its lower bound as well, since a smaller one would give a negative
  // index.
  if (id >= static_cast<UINT>(kFirstMenuId) && id < static_cast<UINT>(kFirstMenuId + kMenuItems) &&
      index < GetNumItems()) {
    SetValue(index, true);
    return 0;
  }
  return TSpinEdit::EvCommand(id, control, code);
}
