/*
 * Shows a popup of one or more faders that set a spin edit's value or, without an edit, report to
 * a callback. Init builds the faders and keeps Sliders and Definitions in the same order, so one
 * index serves both; SetupWindow then places the popup and may move the master fader. Notices are
 * told apart by control id: the master or only fader goes to UpdateSpinControl0, the others to
 * UpdateSpinControl. With a master present, the end of a drag brings the faders back in line with
 * the edit. A key press, or focus going outside the faders, closes the popup.
 */
#include "framework/controls/PopupSlider.h"

#include "foundation/persistence/TConfig.h"
#include "framework/controls/TSpinEdit.h"
#include "framework/dialogs/CenterWindow.h"
#include "framework/frames/TFloatingFrame.h"
#include "framework/graphics/TColor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Dialog units across in pixels.
int DialogUnitsX(int units) {
  // The low word of the base units is the width of four horizontal units: with 8 pixels, 2 units
  // are 2 * 8 / 4 = 4 pixels.
  return ::MulDiv(units, LOWORD(::GetDialogBaseUnits()), 4);
}

// Covers all monitors; left and top are negative when one lies to the left of or above the primary
// monitor.
TRect VirtualScreen() {
  int const x = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
  int const y = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  return TRect(x, y, x + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
               y + ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

// Kept between the low and high ends; the low end wins when they cross.
int Within(int value, int low, int high) {
  return std::max(low, std::min(value, high));
}

} // namespace

namespace FaderPopup {

// Tells whether a fader with this step suits the range and sets its ends in whole steps; on false
// both stay unchanged. In mode 0 the step may be at most a tenth of the range: from 0 to 50 the
// limit is 5, so a step of 10 is refused and a step of 1 gives a max of 50.
bool FitCustomRange(double step, double low, double high, int customRangeMode, int& min, int& max) {
  double const limit = customRangeMode != 0 ? high - low : (high - low) / 10;
  // The negated tests also refuse a step or limit that is NaN.
  if (!(step <= limit) || !(step > 0)) {
    return false;
  }
  // The small addition saves quotients that fall just short: 0.3 / 0.1 comes out a little under 3
  // and would be cut to 2.
  max = std::max(1, static_cast<int>(std::trunc(high / step + 1e-8)));
  if (low >= 0) {
    if (min < 0) {
      min = 0;
    }
  } else {
    // Truncation goes toward zero, so the correction is negative here. At least one step stays
    // below zero: a low of -0.5 with step 1 gives -1, not 0.
    min = std::min(-1, static_cast<int>(std::trunc(low / step - 1e-8)));
  }
  return true;
}

Slider* MakeFader(TWindow* popup, int id, int min, int max, int thumbBitmapId, bool vertical) {
  if (min == max) {
    max = min + 1;
  }
  Slider* fader;
  if (vertical) {
    fader = new VerticalSlider(popup, id, 0, 0, 30, 200, thumbBitmapId);
  } else {
    fader = new HorizontalSlider(popup, id, 0, 0, 200, 19, thumbBitmapId);
  }
  fader->SetSlotStyle(Slider::PlainSlot, 3, 3, 3);
  fader->SetPlusMinus(vertical ? 22002 : 22007, 7);
  int const tickPercent = vertical ? 30 : 40;
  // Up to 40 units the ruler gets 1; a wider range is cut in about twenty parts, so 0 to 100 gives
  // 5.
  if (max - min <= 40) {
    fader->SetRuler(1, true, 0, tickPercent);
  } else {
    fader->SetRuler((max - min) / 20, false, 0, tickPercent);
  }
  fader->SetRange(min, max);
  return fader;
}

// Resizes the popup for count faders, all taken to be as large as the first, and answers the
// frame's rectangle in screen coordinates. The frame itself is moved later, by Arrange.
// afterWindow must not be null; it becomes true when the place is to the right of or below the
// window.
TRect Place(TWindow& popup, Slider& first, int count, bool vertical, HWND window,
            bool* afterWindow) {
  *afterWindow = false;
  int const g = DialogUnitsX(2);
  TRect const fader = first.GetClientRect();
  int const w = fader.Width();
  int const h = fader.Height();
  // With a gap of 4, two vertical faders 30 wide take (30 + 4) * 2 + 4 + 4 = 76 pixels across.
  TSize const size = vertical ? TSize((w + g) * count + g + 4, h + 2 * g)
                              : TSize(w + 2 * g, g + (h + g) * count + 4);
  popup.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The frame around the popup adds its own border.
  TSize border(0, 0);
  if (TWindow* const frame = popup.GetParentO(); frame && frame->GetHandle()) {
    TRect const outer = frame->GetWindowRect();
    TRect const inner = frame->GetClientRect();
    border = TSize(outer.Width() - inner.Width(), outer.Height() - inner.Height());
  }
  TRect place(0, 0, size.cx + border.cx, size.cy + border.cy);
  if (window == nullptr) {
    GetCenteredRect(CenterOnCursor, place, nullptr);
    return place;
  }
  RECT r{};
  ::GetWindowRect(window, &r);
  TRect const screen = VirtualScreen();
  int const m = DialogUnitsX(6);
  int const width = place.Width();
  int const height = place.Height();
  int x;
  int y;
  if (vertical) {
    // The left side is tried first; the right is used when the popup would come closer than m to
    // the screen's left edge.
    x = r.left - m - width;
    if (x < screen.left + m) {
      x = r.right + m;
      *afterWindow = true;
    }
    // Centred on the window and then kept m inside the screen. If the popup is too tall for that,
    // its top edge is the one kept.
    y = Within(r.top + (r.bottom - r.top - height) / 2, screen.top + m, screen.bottom - m - height);
  } else {
    x = Within(r.left + (r.right - r.left - width) / 2, screen.left + m, screen.right - m - width);
    // Below the window if it fits there, else above it.
    y = r.bottom + m;
    if (y + height <= screen.bottom - m) {
      *afterWindow = true;
    } else {
      y = r.top - m - height;
    }
  }
  place.MoveTo(x, y);
  return place;
}

// Lays out the faders in list order, so a master moved to the front or the end beforehand gets
// that place. The steps match the size from Place: with a gap of 4 and a width of 30, vertical
// faders start at 5 and 39.
void Arrange(TWindow& popup, TDoubleList const& faders, int count, bool vertical,
             TRect const& place) {
  int const g = DialogUnitsX(2);
  Slider* last = nullptr;
  int i = 0;
  for (TListElement* e = faders.GetFirst(); e && i < count; e = e->GetNext(), ++i) {
    last = static_cast<Slider*>(e);
    int const w = last->GetAttr().W;
    int const h = last->GetAttr().H;
    if (vertical) {
      last->MoveWindow(i * (w + g) + g + 1, g, w, h);
    } else {
      last->MoveWindow(g, i * (h + g) + g + 1, w, h);
    }
  }
  if (TWindow* const frame = popup.GetParentO(); frame && frame->GetHandle()) {
    frame->SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(),
                        SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (last) {
    // A fader must hold the focus while the popup is open, since its loss to another window closes
    // the popup.
    last->SetFocus();
  }
}

} // namespace FaderPopup

// One preference for all popups, loaded and saved below. The constructors don't read it: they take
// the direction as an argument.
bool PopupSlider::_horizontal = false;

// WM_SYSKEYDOWN is listed too, so that keys pressed together with Alt also close the popup.
DEFINE_RESPONSE_TABLE1(PopupSlider, TWindow)
EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U), EV_MESSAGE(WM_SYSKEYDOWN, EvKeyDown, v_U_U_U),
    EV_MESSAGE(WM_KILLFOCUS, EvKillFocus, v_WPARAM),
    EV_NOTIFY_RANGE(0xFFFFFFFF, PopupSlider::kMasterId, PopupSlider::kMasterId, UpdateSpinControl0,
                    v_WPARAM),
    EV_NOTIFY_RANGE(0xFFFFFFFF, PopupSlider::kFirstFaderId, PopupSlider::kLastFaderId,
                    UpdateSpinControl, v_WPARAM),
    END_RESPONSE_TABLE;

PopupSlider::PopupSlider(TSpinEdit* spinEdit, bool horizontal, bool autoCustom)
    : TWindow(nullptr, nullptr, nullptr), SpinEdit(spinEdit), RangeEdit(nullptr), ListEdit(nullptr),
      Definitions(true), Sliders(false), MasterIndex(-1), VerticalFaders(true), OnChange(nullptr),
      OnClose(nullptr), SliderCount(0) {
  Init(0, 0, 0, horizontal, autoCustom);
}

// Without a spin edit there is a single fader from min to max, and its moves go to onChange.
PopupSlider::PopupSlider(int position, int min, int max, TChangeCallback onChange,
                         TCloseCallback onClose, bool horizontal)
    : TWindow(nullptr, nullptr, nullptr), SpinEdit(nullptr), RangeEdit(nullptr), ListEdit(nullptr),
      Definitions(true), Sliders(false), MasterIndex(-1), VerticalFaders(true), OnChange(onChange),
      OnClose(onClose), SliderCount(0) {
  Init(position, min, max, horizontal, false);
}

PopupSlider::~PopupSlider() {
  // The faders are child windows: the window deletes them.
  Sliders.DetachAll();
}

char const* PopupSlider::GetClassName() {
  return "PopupSlider";
}

// A colour from 1 to 6 picks its own bitmap. For any other value the role decides: a master takes
// entry 2, a step below 1 takes entry 5, and the rest take entry 1. A 0.1 fader thus gets 22022
// lying and 22016 standing.
int PopupSlider::ThumbBitmapId(Slider::Color color, bool master, double step, bool hasDefinition,
                               bool horizontal) {
  static int const horizontalIds[7] = {0, 22020, 22021, 22024, 22023, 22022, 22019};
  static int const verticalIds[7] = {0, 22014, 22015, 22018, 22017, 22016, 22013};
  int index = static_cast<int>(color);
  if (index < 1 || index > 6) {
    index = !hasDefinition ? 1 : master ? 2 : step >= 1 ? 1 : 5;
  }
  return horizontal ? horizontalIds[index] : verticalIds[index];
}

Slider* PopupSlider::GetSlider(int index) const {
  return static_cast<Slider*>(Sliders.Element(index));
}

SpinSliderFactory* PopupSlider::GetDefinition(int index) const {
  return static_cast<SpinSliderFactory*>(Definitions.Element(index));
}

void PopupSlider::Init(int position, int min, int max, bool horizontal, bool autoCustom) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  MasterIndex = -1;
  VerticalFaders = !horizontal;
  SetBkgndColor(TColor::Sys3dFace);
  BkgndBitmap = BkgndDockingEdge;
  TDoubleList* definitions = nullptr;
  double low = 0;
  double high = 0;
  if (SpinEdit) {
    RangeEdit = dynamic_cast<TRangeSpinEdit*>(SpinEdit);
    ListEdit = dynamic_cast<TListSpinEdit*>(SpinEdit);
    definitions = SpinEdit->SpinAttr.GetSliders();
    low = SpinEdit->SpinAttr.GetLow();
    high = SpinEdit->SpinAttr.GetHigh();
    // An empty list counts as none, so that one fader is still made.
    if (definitions && definitions->GetCount() == 0) {
      definitions = nullptr;
    }
  }
  // While searching, definitions too coarse for the range are left out. The first that fits gets
  // new ends, and the later ones are taken as they are. For 0 to 50 in mode 0 with steps 100, 10,
  // 1 and 0.1, the first two are dropped and 1 is fitted. Masters are not tested, and the last
  // definition is always taken, so at least one fader is made.
  bool searching = definitions && autoCustom && RangeEdit && definitions->GetCount() > 1;
  TListElement* element = definitions ? definitions->GetFirst() : nullptr;
  int const count = definitions ? static_cast<int>(definitions->GetCount()) : 1;
  for (int i = 0; i < count; ++i) {
    auto const* const definition = static_cast<SpinSliderFactory const*>(element);
    // Advanced before the continue below, which would otherwise meet the same definition again.
    if (element) {
      element = element->GetNext();
    }
    int faderMin = min;
    int faderMax = max;
    bool master = false;
    if (definition) {
      faderMin = definition->Min;
      faderMax = definition->Max;
      master = definition->Master;
      if (!master && searching) {
        if (i == count - 1) {
          searching = false;
        } else if (!FaderPopup::FitCustomRange(definition->Step, low, high,
                                               SpinEdit->SpinAttr.GetCustomRangeMode(), faderMin,
                                               faderMax)) {
          continue;
        } else {
          searching = false;
        }
      }
    } else if (RangeEdit) {
      faderMin = static_cast<int>(std::trunc(low));
      faderMax = static_cast<int>(std::trunc(high));
    } else if (ListEdit) {
      // The fader runs over item indexes: five items give 0 to 4.
      faderMin = 0;
      faderMax = ListEdit->GetNumItems() - 1;
    }
    if (faderMin == faderMax) {
      faderMax = faderMin + 1;
    }
    // Counts the faders made and not the definitions read, as some of those may be skipped.
    int const index = SliderCount;
    if (definition) {
      // The copy carries the ends really used, which GetPositionFromValue needs for its
      // conversion.
      Definitions.Append(
          new SpinSliderFactory(faderMin, faderMax, definition->Step, master, definition->Color));
    }
    if (master) {
      MasterIndex = index;
    }
    int const id = master || definition == nullptr ? kMasterId : kFirstFaderId + index;
    int const thumb =
        ThumbBitmapId(definition ? definition->Color : Slider::Automatic, master,
                      definition ? definition->Step : 1.0, definition != nullptr, horizontal);
    Slider* const fader =
        FaderPopup::MakeFader(this, id, faderMin, faderMax, thumb, VerticalFaders);
    Sliders.Append(fader);
    ++SliderCount;
    // Comes last, because GetPositionFromValue looks up this fader and its definition by index.
    fader->SetValue(SpinEdit ? GetPositionFromValue(index) : position);
  }
}

// Finds the position that shows the edit's current value on one fader. Plain faders show their own
// digit of the value, while a master, or a fader without a definition, shows the value's place in
// the whole range.
int PopupSlider::GetPositionFromValue(int index) {
  if (ListEdit) {
    return ListEdit->GetCurrentValue();
  }
  if (RangeEdit == nullptr) {
    Slider const* const fader = GetSlider(index);
    return fader ? fader->GetValue() : 0;
  }
  double const v = RangeEdit->GetCurrentValue();
  double const low = RangeEdit->SpinAttr.GetLow();
  double const high = RangeEdit->SpinAttr.GetHigh();
  SpinSliderFactory const* const definition = GetDefinition(index);
  if (definition && !definition->Master && definition->Step > 0) {
    if (definition->Step < 1) {
      // One decimal digit without its sign: 12.34 at step 0.1 gives 123 % 10 = 3.
      return static_cast<int>(std::trunc(std::fabs(v) / definition->Step + 1e-7)) % 10;
    }
    if (definition->Min < 0) {
      // A fader that reaches below zero carries the sign and all higher digits: -250 at step 100
      // gives -2.
      return static_cast<int>(std::trunc(v / definition->Step));
    }
    int const whole = std::abs(static_cast<int>(std::trunc(v / definition->Step)));
    // The remainder leaves only this fader's digit: 345 at step 10 with Max 9 gives 34 % 10 = 4.
    // The test keeps the divisor from being zero.
    return definition->Max + 1 > 0 ? whole % (definition->Max + 1) : whole;
  }
  // Equal ends would divide by zero in the scaling below.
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
  // For a range of 0 to 200 on a fader of 0 to 100, a value of 50 stands at 25.
  return static_cast<int>(std::trunc((v - low) * (max - min) / (high - low) + min));
}

// The fader given as except keeps its place, being the one the user has just moved.
void PopupSlider::PositionFaders(int except) {
  for (int i = 0; i < SliderCount; ++i) {
    if (i != except) {
      GetSlider(i)->SetValue(GetPositionFromValue(i));
    }
  }
}

void PopupSlider::WriteRangeValue(double value) {
  double const low = RangeEdit->SpinAttr.GetLow();
  double const high = RangeEdit->SpinAttr.GetHigh();
  value = std::max(low, std::min(value, high));
  // Notices keep coming during a drag, so an unchanged value is not written or painted again.
  // UpdateWindow shows a new one at once.
  if (value != RangeEdit->GetCurrentValue()) {
    RangeEdit->SetValue(value, false, false);
    RangeEdit->UpdateWindow();
  }
}

void PopupSlider::UpdateSpinControl0(WPARAM code) {
  int index = MasterIndex;
  // Without a master, this id belongs to the only fader, at index 0.
  if (index < 0) {
    index = 0;
  }
  Slider* const fader = GetSlider(index);
  if (fader == nullptr) {
    return;
  }
  int const value = fader->GetValue();
  if (RangeEdit) {
    int low = 0;
    int span = 0;
    fader->GetRange(low, span);
    int const position = fader->GetPosition();
    double const rangeLow = RangeEdit->SpinAttr.GetLow();
    double const rangeHigh = RangeEdit->SpinAttr.GetHigh();
    double result;
    // At either end the edit's own limit is taken, so that rounding can't keep it from being
    // reached.
    if (position == 0) {
      result = rangeLow;
    } else if (position == span) {
      result = rangeHigh;
    } else {
      result = (rangeHigh - rangeLow) * value / (span != 0 ? span : 1);
    }
    WriteRangeValue(result);
    // The other faders wait for the end of the drag and don't move along with it.
    if (code == Slider::ActionEnd && MasterIndex >= 0) {
      PositionFaders(MasterIndex);
    }
  } else if (ListEdit) {
    if (value != ListEdit->GetCurrentValue()) {
      ListEdit->SetValue(value, false, true);
      ListEdit->UpdateWindow();
    }
  } else if (OnChange) {
    OnChange(value);
  }
}

// Adds up the plain faders, each position times its step: 3 at 100, 4 at 10 and 5 at 1 make 345.
// The master is left out, because it shows the same value as a whole.
void PopupSlider::UpdateSpinControl(WPARAM code) {
  if (RangeEdit == nullptr) {
    return;
  }
  double total = 0;
  bool first = true;
  for (int i = 0; i < SliderCount; ++i) {
    SpinSliderFactory const* const definition = GetDefinition(i);
    if (definition == nullptr || definition->Master) {
      continue;
    }
    double const part = GetSlider(i)->GetValue() * definition->Step;
    // Below zero the later parts count away from zero: -2 at 100 and 5 at 10 make -250. This fits
    // GetPositionFromValue, which shows the lower digits without a sign.
    if (first || total >= 0) {
      total += part;
    } else {
      total -= part;
    }
    first = false;
  }
  WriteRangeValue(total);
  if (code == Slider::ActionEnd && MasterIndex >= 0) {
    // Only the master has to follow; the other faders are where the value came from.
    GetSlider(MasterIndex)->SetValue(GetPositionFromValue(MasterIndex));
  }
}

bool PopupSlider::IsFader(HWND window) const {
  for (int i = 0; i < SliderCount; ++i) {
    if (GetSlider(i)->GetHandle() == window) {
      return true;
    }
  }
  return false;
}

void PopupSlider::SetupWindow() {
  TWindow::SetupWindow();
  Slider* const first = GetSlider(0);
  if (first == nullptr) {
    return;
  }
  HWND const around = SpinEdit ? SpinEdit->GetHandle() : nullptr;
  bool afterEdit = false;
  // Must come before the master is moved, since its answer decides to which end.
  TRect const place =
      FaderPopup::Place(*this, *first, SliderCount, VerticalFaders, around, &afterEdit);
  // The master fader goes to the side nearest the spin edit.
  if (MasterIndex >= 0 && around) {
    Slider* const master = GetSlider(MasterIndex);
    SpinSliderFactory* const definition = GetDefinition(MasterIndex);
    if (afterEdit) {
      // List, definition and MasterIndex move together, or the index would pair a fader with
      // another one's definition. The control ids stay, so notices still arrive at the right
      // method.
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
  FaderPopup::Arrange(*this, Sliders, SliderCount, VerticalFaders, place);
}

// The popup condemns its frame when it closes, so the returned pointer must not be used after
// that.
PopupFrame* PopupSlider::CreateInstance(TSpinEdit* spinEdit, bool horizontal, bool autoCustom) {
  auto* const frame = new PopupFrame(new PopupSlider(spinEdit, horizontal, autoCustom), nullptr,
                                     PopupFrame::Slider);
  frame->Create();
  return frame;
}

PopupFrame* PopupSlider::CreateInstance(int position, int min, int max, TChangeCallback onChange,
                                        TCloseCallback onClose, bool horizontal) {
  auto* const frame =
      new PopupFrame(new PopupSlider(position, min, max, onChange, onClose, horizontal), nullptr,
                     PopupFrame::Slider);
  frame->Create();
  return frame;
}

void PopupSlider::LoadPref(TConfig& config) {
  _horizontal = config.GetValue(false, "HSlider", 0);
}

void PopupSlider::SavePref(TConfig& config) {
  config.SetValue(_horizontal, "HSlider", 0);
}

void PopupSlider::CloseWindow(int retVal) {
  // A popup that is already on its way out, or has no window, makes no second call to OnClose.
  if (IsFlagSet(FlagDetached) || (State & StateCondemned) != 0 || GetHandle() == nullptr) {
    return;
  }
  if (OnClose) {
    OnClose();
  }
  // The popup goes with its frame, after the message that closed it.
  TWindow* const frame = Parent;
  if (frame && frame->GetHandle() && Application) {
    // Destroying the frame can take the focus away and lead back here through EvKillFocus; the
    // callback must not run twice.
    OnClose = nullptr;
    frame->Destroy(retVal);
    Application->Condemn(frame);
  } else {
    TWindow::CloseWindow(retVal);
  }
}

bool PopupSlider::HoldFocusHWnd(HWND, HWND gaining) {
  if (gaining != GetHandle() && !IsFader(gaining)) {
    // Posted and not closed on the spot, so the focus change can finish first.
    PostMessageA(WM_CLOSE);
  }
  return true;
}

void PopupSlider::EvKeyDown(unsigned, unsigned, unsigned) {
  CloseWindow(0);
}

void PopupSlider::EvKillFocus(HWND gaining) {
  // Focus passing to one of the faders, as when Arrange opens the popup, leaves it open.
  if (!IsFader(gaining)) {
    CloseWindow(0);
    return;
  }
  DefaultProcessing();
}
