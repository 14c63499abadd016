// Shows the value edit controls for a person to look at, in a window that
// stands for a dialog: a focused minutes:seconds control with its spin
// buttons, focus highlight and a value bar at a third; a control with unit
// and history buttons; a string control in insert mode with a selection and
// coloured commas; a disabled control; and a horizontal slider with its
// ruler and plus and minus markers.
#include "framework/controls/Slider.h"
#include "framework/controls/TStatic.h"
#include "framework/docview/TEarlyInitInfo.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/valueedit/tests/EditTestControls.h"
#include "framework/window/TApplication.h"
#include "framework/window/TWindow.h"

#include <windows.h>

namespace {

using namespace UvelleTest;

// Focus arrives once the window is up and active.
constexpr UINT_PTR kFocusTimer = 1;

// The highlight of a focused token blinks; the picture keeps it on.
class TSteadyClock : public TTestNumericControl {
public:
  using TTestNumericControl::TTestNumericControl;
  bool CanFlashCaret() const override { return false; }
};

// The string control shows its caret and selection as while focused, though
// the clock holds the keyboard focus.
class TShownFocusedText : public TTestStringControl {
public:
  using TTestStringControl::TTestStringControl;
  bool CanFlashCaret() const override { return false; }
  void ShowAsFocused() {
    Focus = true;
    Caret = 11;
    Selection = TInterval<int>(7, 11);
    FocusedDisplay();
  }
};

unsigned short const kPunctuation[] = {',', ';', 0};
TColoredToken const kColours[] = {{kPunctuation, TColor(RGB(200, 0, 0)), TColor::None,
                                   TColoredToken::AnyOfSet | TColoredToken::Bold},
                                  {nullptr, TColor::Black, TColor::None, 0}};

TEditUnitGerm const kUnits[] = {{1, "Minutes and seconds"}, {2, "Seconds"}, {0, nullptr}};

class TShowcase : public TWindow {
public:
  TShowcase() : TWindow(static_cast<TWindow*>(nullptr), "Uvelle value edit controls") {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = 520;
    Attr.H = 330;
    SetBkgndColor(TColor::Sys3dFace);
    TNumberOptions minutes;
    minutes.Fill = '0';

    new TStatic(this, 100, "Focused, spin buttons, value bar:", 20, 22, 220, 18);
    Focused = new TSteadyClock(this, 101, TRect(250, 18, 370, 42), TEditControl::StyleSpinButtons,
                               TTestNumericControl::Clock, minutes, 65, 0, 3599);
    Focused->SetExternalBargraphRatio(0.33f);

    new TStatic(this, 102, "Unit and history buttons:", 20, 62, 220, 18);
    auto* const units = new TTestNumericControl(this, 103, TRect(250, 58, 420, 82), 0,
                                                TTestNumericControl::Clock, minutes, 754, 0, 3599);
    units->InitUnitGerms(kUnits);
    units->SelectEditUnit(1, false);
    units->ShowButton(TEditControl::HistoryButton, true);

    new TStatic(this, 104, "Text in insert mode:", 20, 102, 220, 18);
    Text = new TShownFocusedText(this, 105, TRect(250, 98, 490, 122), "alpha, beta, gamma; delta",
                                 kColours);

    new TStatic(this, 106, "Disabled:", 20, 142, 220, 18);
    Disabled = new TTestNumericControl(this, 107, TRect(250, 138, 370, 162),
                                       TEditControl::StyleSpinButtons, TTestNumericControl::Clock,
                                       minutes, 3599, 0, 3599);

    new TStatic(this, 108, "Horizontal slider:", 20, 196, 220, 18);
    auto* const slider = new HorizontalSlider(this, 109, 20, 220, 300, 44, 22019);
    slider->SetSlotStyle(Slider::PlainSlot, 5, 14, 14);
    slider->SetRuler(10, true, 0, 60);
    slider->SetPlusMinus(1, 2);
    slider->SetRange(0, 100);
    slider->SetValue(40);
  }

protected:
  void SetupWindow() override {
    TWindow::SetupWindow();
    Disabled->EnableWindow(false);
    Text->ShowAsFocused();
    SetTimer(kFocusTimer, 300);
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_TIMER && wParam == kFocusTimer) {
      KillTimer(kFocusTimer);
      Focused->SetFocus();
      return 0;
    }
    return TWindow::WindowProc(msg, wParam, lParam);
  }

private:
  TSteadyClock* Focused = nullptr;
  TShownFocusedText* Text = nullptr;
  TTestNumericControl* Disabled = nullptr;
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TApplication app("ValueEditShowcase");
  GraphicsTest::TCommonRscScope resources;
  TShowcase showcase;
  return GraphicsTest::RunShowcase(showcase);
}
