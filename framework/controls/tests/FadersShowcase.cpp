// Shows the faders for a person to look at: vertical faders with a plain and
// a framed slot, rulers and end markers, a horizontal fader, a range and a
// list spin edit with their spinners, and a spin edit's popup slider open
// with a master fader and three digit faders; a disabled fader at 4 of 10.
#include "framework/controls/Slider.h"
#include "framework/controls/TStatic.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/frames/TFloatingFrame.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/valueedit/PopupSlider.h"
#include "framework/valueedit/TSpinEdit.h"
#include "framework/window/TApplication.h"
#include "framework/window/TWindow.h"

#include <windows.h>

namespace {

// The popup opens once the window is up and active, so that the focus it
// takes stays with it.
constexpr UINT_PTR kOpenPopupTimer = 1;

// The constructor sets up the child controls and their values; SetupWindow does what needs the
// live window, greying one fader and starting the timer whose message opens the popup in
// WindowProc. The two pointers keep the controls that are used again after construction.
class TShowcase : public TWindow {
public:
  TShowcase() : TWindow(static_cast<TWindow*>(nullptr), "Uvelle faders and spin edits") {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = 720;
    Attr.H = 420;
    SetBkgndColor(TColor::Sys3dFace);

    new TStatic(this, 100, "Plain slot", 20, 12, 90, 18);
    auto* const plain = new VerticalSlider(this, 101, 30, 34, 50, 240, 22014);
    plain->SetSlotStyle(Slider::PlainSlot, 5, 16, 16);
    plain->SetRuler(10, true, 0, 70);
    plain->SetPlusMinus(1, 2);
    plain->SetRange(0, 100);
    plain->SetValue(70);

    new TStatic(this, 102, "Framed slot", 120, 12, 90, 18);
    auto* const framed = new VerticalSlider(this, 103, 130, 34, 50, 240, 22015);
    framed->SetSlotStyle(Slider::FramedSlot | Slider::BlackFrame, 7, 16, 16);
    framed->SetRuler(25, false, 0, 60);
    framed->SetPlusMinus(1, 2);
    // The range lies wholly at or below zero, so the value is placed relative to the minimum: -45
    // is 15 of 60 steps above -60, a quarter of the way.
    framed->SetRange(-60, 0);
    framed->SetValue(-45);
    Disabled = new VerticalSlider(this, 104, 200, 34, 40, 240, 22017);
    Disabled->SetSlotStyle(Slider::PlainSlot, 3, 6, 6);
    Disabled->SetRange(0, 10);
    Disabled->SetValue(4);

    new TStatic(this, 105, "Horizontal fader", 20, 290, 160, 18);
    auto* const horizontal = new HorizontalSlider(this, 106, 20, 312, 260, 36, 22020);
    horizontal->SetSlotStyle(Slider::FramedSlot, 5, 18, 18);
    horizontal->SetRuler(10, true, 0, 60);
    horizontal->SetPlusMinus(1, 3);
    horizontal->SetRange(0, 100);
    horizontal->SetValue(35);

    new TStatic(this, 110, "Level", 310, 40, 60, 18);
    auto* const level = new TRangeSpinEdit(this, 111, "", 380, 36, 100, 22);
    level->SpinAttr.SetFormat(".1 dB");
    level->SpinAttr.SetRange(-60.0, 0.0);
    level->SpinAttr.SetInitial(-6.0);

    new TStatic(this, 112, "Mode", 310, 76, 60, 18);
    auto* const mode = new TListSpinEdit(this, 113, "", 380, 72, 100, 22);
    for (char const* item : {"Alpha", "Beta", "Gamma"}) {
      mode->AddString(item);
    }
    mode->SpinAttr.SetInitial(1);

    new TStatic(this, 114, "Samples", 500, 112, 70, 18);
    Samples = new TRangeSpinEdit(this, 115, "", 580, 108, 100, 22);
    Samples->SpinAttr.SetRange(0, 999);
    Samples->SpinAttr.SetInitial(472);
    Samples->SpinAttr.SetSliderAutoCustom(false);
    // One fader per decimal digit, with steps of 1, 10 and 100. Together they reach 9 + 90 + 900 =
    // 999, the top of the range above, and the initial 472 splits into 2, 7 and 4. A wider range
    // would need another digit fader to reach its end.
    Samples->SpinAttr.AddSlider(0, 9, 1.0, Slider::Automatic);
    Samples->SpinAttr.AddSlider(0, 9, 10.0, Slider::Yellow);
    Samples->SpinAttr.AddSlider(0, 9, 100.0, Slider::Red);
    Samples->SpinAttr.AddMasterSlider();
  }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_TIMER && wParam == kOpenPopupTimer) {
      // A window timer keeps firing until it is killed, so it goes first; otherwise another popup
      // would be opened every 700 ms.
      KillTimer(kOpenPopupTimer);
      // The frame is then redrawn with RDW_UPDATENOW, so it and its children are painted before
      // this message returns instead of waiting for a later WM_PAINT.
      PopupFrame* const frame = PopupSlider::CreateInstance(Samples, false, false);
      ::RedrawWindow(frame->GetHandle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
      return 0;
    }
    return TWindow::WindowProc(msg, wParam, lParam);
  }

protected:
  void SetupWindow() override {
    // The base set-up runs first; disabling the fader and starting the timer follow it.
    TWindow::SetupWindow();
    Disabled->EnableWindow(false);
    SetTimer(kOpenPopupTimer, 700);
  }

private:
  VerticalSlider* Disabled = nullptr;
  TRangeSpinEdit* Samples = nullptr;
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  {
    // Construction order matters here: the application, then the common resources, then the
    // window. The inner block destroys them in reverse, the window before the resources, and all
    // of them before WinMain returns.
    TApplication app("FadersShowcase");
    GraphicsTest::TCommonRscScope resources;
    TShowcase showcase;
    return GraphicsTest::RunShowcase(showcase);
  }
}
