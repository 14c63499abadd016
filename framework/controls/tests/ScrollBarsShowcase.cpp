// Shows the scroll-bar controls for a person to look at: a system scroll bar
// with a larger page, a framework scroll bar beside the window it scrolls, a
// horizontal scroller bar with the grab icon on its thumb, a vertical scroller
// bar with nothing to scroll (dithered corridor, disabled arrows) and a
// self-painted horizontal slider with its ruler.
#include "framework/controls/ScrollBar.h"
#include "framework/controls/TScrollBar.h"
#include "framework/controls/TScrollerBar.h"
#include "framework/controls/TSlider.h"
#include "framework/controls/TStatic.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TApplication.h"
#include "framework/window/TWindow.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Numbered rows of 20 pixels; the bar's position is the first row shown.
class TRows : public TWindow {
public:
  explicit TRows(TWindow* parent) : TWindow(parent, "rows") {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER;
    Attr.X = 20;
    Attr.Y = 200;
    Attr.W = 200;
    Attr.H = 162;
    SetBkgndColor(TColor::White);
  }
  ScrollBar* Bar = nullptr;
  void Paint(TDC& dc, bool, TRect&, TPrintHelper const*) override {
    long const first = Bar ? Bar->GetPosition32() : 0;
    for (int row = 0; row < 9; ++row) {
      char text[32];
      std::snprintf(text, sizeof text, "Row %ld", first + row);
      ::TextOutA(dc, 6, row * 20 + 2, text, static_cast<int>(std::strlen(text)));
    }
  }
};

class TShowcase : public TWindow {
public:
  TShowcase() : TWindow(static_cast<TWindow*>(nullptr), "Uvelle scroll bars and sliders") {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = 620;
    Attr.H = 430;
    SetBkgndColor(TColor::Sys3dFace);

    new TStatic(this, 101, "System scroll bar", 20, 15, 200, 20);
    System = new TScrollBar(this, 102, 20, 40, 250, 0, true);

    new TStatic(this, 103, "Framework scroll bar", 20, 175, 200, 20);
    Rows = new TRows(this);
    Framework = new ScrollBar(this, Rows, false);
    Framework->GetAttr().X = 221;
    Framework->GetAttr().Y = 200;
    Framework->GetAttr().H = 162;
    Rows->Bar = Framework;

    new TStatic(this, 104, "Scroller bar with grab icon", 20, 80, 250, 20);
    Grab = TScrollerBar::New(this, 105, TRect(20, 105, 300, 105 + ::GetSystemMetrics(SM_CYHSCROLL)),
                             true);
    Grab->Settings.ThumbHasGrabIcon = true;
    Grab->UseDefaultIcons();

    new TStatic(this, 106, "Scope 0", 330, 15, 80, 20);
    Empty = TScrollerBar::New(this, 107,
                              TRect(350, 40, 350 + ::GetSystemMetrics(SM_CXVSCROLL), 260), false);

    new TStatic(this, 108, "Self-painted slider", 300, 290, 200, 20);
    TSlider::SetNativeUse(nuNever);
    Slider = new THSlider(this, 109, 300, 315, 280, 0);
    Slider->SetRange(0, 100);
    Slider->SetRuler(10, true);
  }

protected:
  void SetupWindow() override {
    TWindow::SetupWindow();
    System->SetPageMagnitude(20);
    System->SetPosition(30);
    Framework->SetUnits(20);
    Framework->SetBarRange(100000, 8, false);
    Framework->ScrollTo(40000, true);
    Grab->SetMetrics(300, 1000, 200, 10, false);
    Empty->SetMetrics(0, 0, 0, 0, false);
    Slider->SetPosition(40);
  }

private:
  TScrollBar* System = nullptr;
  TRows* Rows = nullptr;
  ScrollBar* Framework = nullptr;
  TScrollerBar* Grab = nullptr;
  TScrollerBar* Empty = nullptr;
  THSlider* Slider = nullptr;
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TApplication app("ScrollBarsShowcase");
  GraphicsTest::TCommonRscScope resources;
  TShowcase showcase;
  return GraphicsTest::RunShowcase(showcase);
}
