/*
 * Builds and runs a small popup of faders that edits one number. BuildFaders turns each kept
 * definition into a slider, and SetupWindow later sizes the popup, finds a place for the frame and
 * lays the sliders out. A moved slider notifies the panel by its id, and the handlers turn
 * positions into a value and write it to Target, or pass the position to OnChange when there is no
 * target. Virtual functions supply the meaning of positions. The faders must be built before the
 * window is set up, as the layout starts from the first slider.
 */
#include "framework/valueedit/FaderPanel.h"

#include "foundation/persistence/TConfig.h"
#include "framework/frames/TFloatingFrame.h"
#include "framework/graphics/TColor.h"
#include "framework/window/CenterWindow.h"

#include <algorithm>
#include <cmath>

namespace {

// Dialog units across in pixels.
int DialogUnitsX(int units) {
  // A horizontal dialog unit is a quarter of the base width, so with a base width of 8 pixels 2
  // units give 4 pixels.
  return ::MulDiv(units, LOWORD(::GetDialogBaseUnits()), 4);
}

// Spans all monitors. Its origin can be negative when a monitor lies left of or above the primary
// one, so right and bottom are counted from x and y.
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

// A fader child of the popup with the settings of the popup sliders.
Slider* MakeFader(TWindow* popup, int id, int min, int max, int thumbBitmapId, bool vertical) {
  // An empty range is widened by one so that the ruler and the slider get a span of at least 1.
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
  // Spans up to 40 use a ruler step of 1, longer ones a twentieth of the span: 100 gives 5, and 50
  // gives 2 by integer division.
  if (max - min <= 40) {
    fader->SetRuler(1, true, 0, tickPercent);
  } else {
    fader->SetRuler((max - min) / 20, false, 0, tickPercent);
  }
  fader->SetRange(min, max);
  return fader;
}

// Sizes the popup to its faders and answers its frame's place on the screen:
// beside the window, or on the cursor without one. afterWindow tells whether
// it lies right of or below the window.
TRect Place(TWindow& popup, Slider& first, int count, bool vertical, HWND window,
            bool* afterWindow) {
  *afterWindow = false;
  int const g = DialogUnitsX(2);
  TRect const fader = first.GetClientRect();
  int const w = fader.Width();
  int const h = fader.Height();
  // One gap before each fader and one after the last, plus 4 pixels. Three vertical faders of 30
  // by 200 with a gap of 4 need 34 * 3 + 4 + 4 = 110 by 208.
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
    // Left of the window is preferred; the right side is taken when the left would reach into the
    // margin at the screen edge.
    x = r.left - m - width;
    if (x < screen.left + m) {
      x = r.right + m;
      *afterWindow = true;
    }
    y = Within(r.top + (r.bottom - r.top - height) / 2, screen.top + m, screen.bottom - m - height);
  } else {
    x = Within(r.left + (r.right - r.left - width) / 2, screen.left + m, screen.right - m - width);
    y = r.bottom + m;
    // Below the window is preferred; above is taken when the bottom edge would pass the margin.
    if (y + height <= screen.bottom - m) {
      *afterWindow = true;
    } else {
      y = r.top - m - height;
    }
  }
  place.MoveTo(x, y);
  return place;
}

// Lays the faders out side by side or stacked, moves the frame to its place
// and gives the last fader the focus.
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
      // Uses the same pitch as the size worked out in Place: with width 30 and gap 4 the faders
      // start at 5, 39 and 73.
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
    last->SetFocus();
  }
}

} // namespace

// The id alone decides the path: the master id reads one fader, the definition ids read the digits
// together. Every notification code is let through, and the handlers pick out the end of a move
// themselves.
DEFINE_RESPONSE_TABLE1(FaderPanel, TWindow)
EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U), EV_MESSAGE(WM_SYSKEYDOWN, EvSysKeyDown, v_U_U_U),
    EV_MESSAGE(WM_KILLFOCUS, EvKillFocus, v_WPARAM),
    EV_NOTIFY_RANGE(kAnyNotificationCode, FaderPanel::kMasterId, FaderPanel::kMasterId,
                    UpdateSpinControl0, v_WPARAM),
    EV_NOTIFY_RANGE(kAnyNotificationCode, FaderPanel::kFirstFaderId, FaderPanel::kLastFaderId,
                    UpdateSpinControl, v_WPARAM),
    END_RESPONSE_TABLE;

FaderPanel::FaderPanel(TChangeCallback onChange, TCloseCallback onClose)
    : TWindow(nullptr, nullptr, nullptr), Target(nullptr), Definitions(true), Sliders(false),
      MasterIndex(-1), VerticalFaders(true), CtrlKeepsOpen(false), OnChange(onChange),
      OnClose(onClose), SliderCount(0) {}

FaderPanel::~FaderPanel() {
  // The faders are child windows: the window deletes them.
  Sliders.DetachAll();
}

// A colour from 1 to 6 is used as the table index directly. Anything else is chosen by role: a
// master gets 2, a step below 1 gets 5, the rest 1. A vertical digit fader with step 0.1 thus gets
// 22016.
int FaderPanel::ThumbBitmapId(Slider::Color color, bool master, double step, bool hasDefinition,
                              bool horizontal) {
  static int const horizontalIds[7] = {0, 22020, 22021, 22024, 22023, 22022, 22019};
  static int const verticalIds[7] = {0, 22014, 22015, 22018, 22017, 22016, 22013};
  int index = static_cast<int>(color);
  if (index < 1 || index > 6) {
    index = !hasDefinition ? 1 : master ? 2 : step >= 1 ? 1 : 5;
  }
  return horizontal ? horizontalIds[index] : verticalIds[index];
}

// Converts the value range into whole steps. With low -1, high 10, step 0.1 and a nonzero mode,
// min becomes -10 and max 100. On false, min and max are left as they were.
bool FaderPanel::FitCustomRange(double step, double low, double high, int customRangeMode, int& min,
                                int& max) {
  // Mode 0 asks for at least ten steps in the range: for 0 to 100 a step of 10 passes and 100
  // fails.
  double const limit = customRangeMode != 0 ? high - low : (high - low) / 10;
  // The negated comparisons also turn away a NaN step.
  if (!(step <= limit) || !(step > 0)) {
    return false;
  }
  // The small addition makes up for rounding in the division: 0.3 / 0.1 comes out just under 3 and
  // would be cut to 2.
  max = std::max(1, static_cast<int>(std::trunc(high / step + 1e-8)));
  if (low >= 0) {
    if (min < 0) {
      min = 0;
    }
  } else {
    min = std::min(-1, static_cast<int>(std::trunc(low / step - 1e-8)));
  }
  return true;
}

// Call BuildFaders first, since SetupWindow lays out nothing when there is no slider.
PopupFrame* FaderPanel::OpenFrame(FaderPanel* panel) {
  auto* const frame = new PopupFrame(panel, nullptr, PopupFrame::Slider);
  frame->Create();
  return frame;
}

void FaderPanel::LoadOrientation(TConfig& config, char const* name, bool& horizontal) {
  horizontal = config.GetValue(false, name, 0);
}

void FaderPanel::SaveOrientation(TConfig& config, char const* name, bool horizontal) {
  config.SetValue(horizontal, name, 0);
}

Slider* FaderPanel::GetSlider(int index) const {
  return static_cast<Slider*>(Sliders.Element(index));
}

int FaderPanel::ThumbFor(TFaderSpec const* spec, bool horizontal) const {
  return ThumbBitmapId(spec ? spec->Color : Slider::Automatic, spec && spec->Master,
                       spec ? spec->Step : 1.0, spec != nullptr, horizontal);
}

// Called before the fader joins Sliders, so SliderCount doesn't include it yet.
void FaderPanel::FaderMade(Slider&, TListElement const*) {}

void FaderPanel::Placed(bool) {}

void FaderPanel::BuildFaders(TFaderRange const& range, int position, bool horizontal) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  MasterIndex = -1;
  VerticalFaders = !horizontal;
  SetBkgndColor(TColor::Sys3dFace);
  BkgndBitmap = BkgndDockingEdge;
  TDoubleList* definitions = range.Definitions;
  if (definitions && definitions->GetCount() == 0) {
    definitions = nullptr;
  }
  int const count = definitions ? static_cast<int>(definitions->GetCount()) : 1;
  // While this is true, digit definitions too coarse for the range are skipped. The first that
  // fits gets the fitted range and ends the search; later ones keep their own range.
  bool searching = definitions && range.Fit && count > 1;
  double const current = Target ? Target->ReadValue() : 0;
  TListElement* element = definitions ? definitions->GetFirst() : nullptr;
  for (int i = 0; i < count; ++i) {
    TListElement const* const definition = element;
    if (element) {
      element = element->GetNext();
    }
    TFaderSpec spec{range.Min, range.Max, 1.0, false, Slider::Automatic};
    if (definition) {
      spec = Describe(*definition);
      if (!spec.Master && searching) {
        // The last definition is taken with its own range, whether it fits or not.
        if (i == count - 1) {
          searching = false;
        } else if (!FitCustomRange(spec.Step, range.Low, range.High, range.CustomRangeMode,
                                   spec.Min, spec.Max)) {
          continue;
        } else {
          searching = false;
        }
      }
    }
    // Widened here as well, so that the copied definition carries the same range as its fader.
    if (spec.Min == spec.Max) {
      spec.Max = spec.Min + 1;
    }
    // Counts faders made, not definitions read. With a master first and two definitions dropped
    // after it, the fourth definition gets index 1 and id 10002.
    int const index = SliderCount;
    if (definition) {
      Definitions.Append(CopyDefinition(*definition, spec.Min, spec.Max));
    }
    if (spec.Master) {
      MasterIndex = index;
    }
    int const id = spec.Master || definition == nullptr ? kMasterId : kFirstFaderId + index;
    Slider* const fader =
        MakeFader(this, id, spec.Min, spec.Max, ThumbFor(definition ? &spec : nullptr, horizontal),
                  VerticalFaders);
    FaderMade(*fader, definition);
    Sliders.Append(fader);
    ++SliderCount;
    // Comes after the lists and the count are updated, so FaderPosition can look up this fader and
    // its definition by index.
    fader->SetValue(Target ? FaderPosition(index, current) : position);
  }
}

// The value is read once for all faders. An index that no fader has, such as -1, leaves none out.
void FaderPanel::PositionFaders(int except) {
  double const value = Target ? Target->ReadValue() : 0;
  for (int i = 0; i < SliderCount; ++i) {
    if (i != except) {
      GetSlider(i)->SetValue(FaderPosition(i, value));
    }
  }
}

void FaderPanel::UpdateSpinControl0(WPARAM code) {
  // Without a master, the first fader stands in, as in a panel built without definitions.
  Slider* const fader = GetSlider(MasterIndex >= 0 ? MasterIndex : 0);
  if (fader == nullptr) {
    return;
  }
  if (Target == nullptr) {
    if (OnChange) {
      OnChange(fader->GetValue());
    }
    return;
  }
  Target->WriteValue(MasterToValue(*fader), code);
  if (code == Slider::ActionEnd) {
    MoveEnded(true);
  }
}

void FaderPanel::UpdateSpinControl(WPARAM code) {
  double value = 0;
  // When the digits give no value, nothing is written and MoveEnded isn't called either.
  if (Target == nullptr || !DigitsToValue(value)) {
    return;
  }
  Target->WriteValue(value, code);
  if (code == Slider::ActionEnd) {
    MoveEnded(false);
  }
}

bool FaderPanel::IsFader(HWND window) const {
  for (int i = 0; i < SliderCount; ++i) {
    if (GetSlider(i)->GetHandle() == window) {
      return true;
    }
  }
  return false;
}

void FaderPanel::SetupWindow() {
  TWindow::SetupWindow();
  Slider* const first = GetSlider(0);
  if (first == nullptr) {
    return;
  }
  // Placement follows the base setup because it measures the first fader's client area and the
  // frame's border.
  HWND const around = PlacedBeside();
  bool afterWindow = false;
  TRect const place = Place(*this, *first, SliderCount, VerticalFaders, around, &afterWindow);
  if (around) {
    Placed(afterWindow);
  }
  Arrange(*this, Sliders, SliderCount, VerticalFaders, place);
}

bool FaderPanel::HoldFocusHWnd(HWND, HWND gaining) {
  if (gaining != GetHandle() && !IsFader(gaining)) {
    // Posted rather than closed at once, so the focus change finishes before the close is handled.
    PostMessageA(WM_CLOSE);
  }
  return true;
}

void FaderPanel::EvKeyDown(unsigned key, unsigned, unsigned) {
  if (key != VK_CONTROL || !CtrlKeepsOpen) {
    ClosePanel();
  }
}

void FaderPanel::EvSysKeyDown(unsigned, unsigned, unsigned) {
  ClosePanel();
}

void FaderPanel::EvKillFocus(HWND gaining) {
  // ClosePanel may itself move the focus, so an adapter that reports IsClosing isn't asked to
  // close twice.
  if (!IsFader(gaining) && !IsClosing()) {
    ClosePanel();
    // Leaves at once, so the panel isn't used again after ClosePanel.
    return;
  }
  DefaultProcessing();
}
