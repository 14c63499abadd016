// Shows the value edit controls for a person to look at, in a window that
// stands for a dialog. The first words of the command line choose the
// picture:
//   (none)   the controls: a focused minutes:seconds control with spin
//            buttons and a value bar, unit and history buttons, a string
//            control with a selection and coloured commas, a disabled control
//            and a horizontal slider;
//   fields   one ready-made field of each kind: clock time with its unit
//            button, timecode with labels, measure, decibel with its value
//            bar, percent, hex, frequency in hertz and as a pitch, time
//            signature 7/8 and a file path with its browse button;
//   range    the fields with the range label shown over the decibel field
//            after the pointer rested there;
//   sliders  the fields with the popup sliders of the clock time field open.
#include "foundation/files/TFileName.h"
#include "foundation/time/TMusicTiming.h"
#include "framework/controls/Slider.h"
#include "framework/controls/TStatic.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/valueedit/TTimeEditUnits.h"
#include "framework/valueedit/TValueEditors.h"
#include "framework/valueedit/tests/EditTestControls.h"
#include "framework/window/TApplication.h"
#include "framework/window/TWindow.h"

#include <windows.h>

#include <sstream>
#include <string>

namespace {

using namespace UvelleTest;

// Focus arrives once the window is up and active; the popups after it.
constexpr UINT_PTR kFocusTimer = 1;
constexpr UINT_PTR kPopupTimer = 2;

enum class EPicture { Controls, Fields, Range, Sliders };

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

long const kClockUnit =
    kTimeUnitClock | kTimeUnitMinutes | kTimeUnitSeconds | kTimeUnitMilliseconds;
long const kTimecodeUnit = kTimeUnitTimecode | kTimeUnitLabels | 0x80000;
long const kMeasureUnit = kTimeUnitMeasure | kTimeUnitFromOne;
TEditUnitGerm const kTimeUnits[] = {{kClockUnit, "Clock time"},
                                    {kTimecodeUnit, "Timecode"},
                                    {kMeasureUnit, "Measures"},
                                    {0, nullptr}};

class TShowcase : public TWindow {
public:
  explicit TShowcase(EPicture picture)
      : TWindow(static_cast<TWindow*>(nullptr), "Uvelle value edit controls"), Picture(picture) {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    // Away from the screen's corner, so that the popup sliders can open
    // beside the field rather than being kept inside the screen's margins.
    Attr.X = picture == EPicture::Sliders ? 300 : 0;
    Attr.Y = picture == EPicture::Sliders ? 160 : 0;
    Attr.W = 560;
    Attr.H = picture == EPicture::Controls ? 330 : 440;
    SetBkgndColor(TColor::Sys3dFace);
    if (picture == EPicture::Controls) {
      BuildControls();
    } else {
      BuildFields();
    }
  }

protected:
  void SetupWindow() override {
    TWindow::SetupWindow();
    if (Disabled) {
      Disabled->EnableWindow(false);
    }
    if (Text) {
      Text->ShowAsFocused();
    }
    SetTimer(kFocusTimer, 300);
  }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_TIMER && wParam == kFocusTimer) {
      KillTimer(kFocusTimer);
      Focused->SetFocus();
      SetTimer(kPopupTimer, 300);
      return 0;
    }
    if (msg == WM_TIMER && wParam == kPopupTimer) {
      KillTimer(kPopupTimer);
      OpenPopups();
      return 0;
    }
    return TWindow::WindowProc(msg, wParam, lParam);
  }

private:
  void BuildControls() {
    TNumberOptions minutes;
    minutes.Fill = '0';

    new TStatic(this, 100, "Focused, spin buttons, value bar:", 20, 22, 220, 18);
    auto* const clock =
        new TSteadyClock(this, 101, TRect(250, 18, 370, 42), TEditControl::StyleSpinButtons,
                         TTestNumericControl::Clock, minutes, 65, 0, 3599);
    clock->SetExternalBargraphRatio(0.33f);
    Focused = clock;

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

  // A caption on the left and the field's place on the right of row i.
  TRect Row(int i, char const* caption, int width = 200) {
    int const top = 16 + i * 36;
    new TStatic(this, 200 + i, caption, 20, top + 4, 190, 18);
    return TRect(220, top, 220 + width, top + 24);
  }

  void BuildFields() {
    Metrics.SetSampleRate(44100);
    Metrics.SetFrameRate(25);
    Metrics.SetMusicTiming(TMusicTiming(120, 960, 4, 4));

    TTimeEditControl::TAttr time;
    time.Germs = kTimeUnits;
    time.Metrics = &Metrics;
    time.Maximum = 44100.0 * 3600 * 2;
    time.Id = 301;
    time.Unit = kClockUnit;
    time.Value = 44100.0 * 83.25;
    Time = TTimeEditControl::New(this, Row(0, "Clock time, unit button:", 230), time);
    time.Id = 302;
    time.Germs = nullptr;
    time.Unit = kTimecodeUnit;
    time.Value = 44100.0 * 3723 + 44100.0 / 25 * 12;
    TTimeEditControl::New(this, Row(1, "Timecode with labels:", 230), time);
    time.Id = 303;
    time.Unit = kMeasureUnit;
    time.Value = 44100.0 * 9.5;
    TTimeEditControl::New(this, Row(2, "Measure:"), time);

    TAudioLevelEditControl::TAttr level;
    level.Id = 304;
    level.Unit = 1;
    level.Value = 0.5;
    Decibel = TAudioLevelEditControl::New(this, Row(3, "Decibel, value bar:"), level);
    level.Id = 305;
    level.Unit = 2;
    level.Value = 0.25;
    level.Decimals = 1;
    TAudioLevelEditControl::New(this, Row(4, "Percent:"), level);

    THexEditControl::New(this, 306, Row(5, "Hex:"), 255, 0, 65535, HexWithPrefix, 0);

    TFrequencyEditControl::TAttr frequency;
    frequency.Id = 307;
    frequency.Unit = 16;
    frequency.Value = 440;
    frequency.Metrics = &Metrics;
    TFrequencyEditControl::New(this, Row(6, "Frequency in hertz:"), frequency);
    frequency.Id = 308;
    frequency.Unit = 32;
    frequency.Value = 466.16;
    TFrequencyEditControl::New(this, Row(7, "Frequency as a pitch:"), frequency);

    TTimeSignatureEditControl::New(this, 309, Row(8, "Time signature:", 100), 7, 8);

    TFilePathEditControl::New(this, 310, Row(9, "File path, browse button:", 300),
                              TFileName("C:\\windows\\system32"));
    Focused = Time;
  }

  void OpenPopups() {
    if (Picture == EPicture::Range) {
      // The pointer comes to rest over the decibel field; the label follows
      // a second later.
      POINT centre{Decibel->GetClientRect().Width() / 2, Decibel->GetClientRect().Height() / 2};
      POINT screen = centre;
      ::ClientToScreen(Decibel->GetHandle(), &screen);
      ::SetCursorPos(screen.x, screen.y);
      Decibel->PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y));
    } else if (Picture == EPicture::Sliders) {
      // They open at the pointer, as after a right click on the field.
      POINT screen{Time->GetClientRect().Width() / 2, Time->GetClientRect().Height() / 2};
      ::ClientToScreen(Time->GetHandle(), &screen);
      ::SetCursorPos(screen.x, screen.y);
      Time->SetFocus();
      Time->CreateSliderPopup();
    }
  }

  EPicture Picture;
  TTimeMetrics Metrics;
  TWindow* Focused = nullptr;
  TShownFocusedText* Text = nullptr;
  TTestNumericControl* Disabled = nullptr;
  TTimeEditControl* Time = nullptr;
  TAudioLevelEditControl* Decibel = nullptr;
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmd, int) {
  VeryFirstInit(nullptr);
  // The program's English texts: the unit names, the range caption.
  GraphicsTest::LoadEnglishStrings();
  EPicture picture = EPicture::Controls;
  std::istringstream words(cmd ? cmd : "");
  for (std::string word; words >> word;) {
    if (word == "fields") {
      picture = EPicture::Fields;
    } else if (word == "range") {
      picture = EPicture::Range;
    } else if (word == "sliders") {
      picture = EPicture::Sliders;
    }
  }
  TApplication app("ValueEditShowcase");
  GraphicsTest::TCommonRscScope resources;
  TShowcase showcase(picture);
  return GraphicsTest::RunShowcase(showcase);
}
