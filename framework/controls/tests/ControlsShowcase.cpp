// Shows the basic and painted controls for a person to look at: push buttons
// (one default, one disabled), check boxes and radio buttons in a group box,
// glyph buttons in the three layout styles (one checked), a painted group box
// with its check box and bold title, a solid gauge at 42 % and a block gauge,
// an edit and statics.
#include "foundation/system/TModule.h"
#include "framework/controls/TButton.h"
#include "framework/controls/TEdit.h"
#include "framework/controls/TGauge.h"
#include "framework/controls/TGlyphButton.h"
#include "framework/controls/TGroupBoxEx.h"
#include "framework/controls/TStatic.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"

#include <windows.h>

namespace {

// A small glyph: a blue disc on the face colour.
TBitmap* MakeGlyph() {
  TScreenDC screen;
  auto* const glyph = new TBitmap(screen, 16, 16);
  TMemoryDC dc(*glyph);
  dc.FillSolidRect(TRect(0, 0, 16, 16), RGB(192, 192, 192));
  HBRUSH const brush = ::CreateSolidBrush(RGB(0, 0, 200));
  // The previous brush is kept so that it can go back into the DC before the new one is deleted; a
  // brush must not be deleted while it is selected.
  HGDIOBJ const old = ::SelectObject(dc, brush);
  ::Ellipse(dc, 1, 1, 15, 15);
  ::SelectObject(dc, old);
  ::DeleteObject(brush);
  return glyph;
}

// The constructor builds the children and their fixed look; states and values that act on the
// created controls wait for SetupWindow.
class TShowcase : public TWindow {
public:
  TShowcase() : TWindow(static_cast<TWindow*>(nullptr), "Uvelle basic and painted controls") {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = 660;
    Attr.H = 430;
    SetBkgndColor(TColor::Sys3dFace);

    new TButton(this, 101, "Default", 20, 20, 90, 26, true);
    new TButton(this, 102, "Push", 120, 20, 90, 26);
    Disabled = new TButton(this, 103, "Disabled", 220, 20, 90, 26);

    // The group box is built before its buttons because each of them receives it as an argument.
    // Their coordinates still count from the window, not from the box: (35, 85) lies inside the
    // box's 20 to 310 by 60 to 210.
    auto* const group = new TGroupBox(this, 110, "Group box", 20, 60, 290, 150);
    auto* const check1 = new TCheckBox(this, 111, "Check box", 35, 85, 120, 20, group);
    new TCheckBox(this, 112, "Another box", 35, 110, 120, 20, group);
    Radio1 = new TRadioButton(this, 113, "Radio one", 170, 85, 120, 20, group);
    new TRadioButton(this, 114, "Radio two", 170, 110, 120, 20, group);
    new TRadioButton(this, 115, "Radio three", 170, 135, 120, 20, group);
    Check1 = check1;

    // Styles and names run in parallel, so entry i of both describes the same button. The index
    // also gives the id, 120 to 122, and the top edge, 20, 56 or 92, which leaves 6 pixels between
    // buttons 30 high.
    int const styles[] = {TGlyphButton::LayoutSpread, TGlyphButton::LayoutGlyphLeft,
                          TGlyphButton::LayoutGlyphRight};
    char const* const names[] = {"Spread", "Glyph left", "Glyph right"};
    for (int i = 0; i < 3; ++i) {
      auto* const glyph = new TGlyphButton(this, 120 + i, names[i], 340, 20 + 36 * i, 140, 30);
      glyph->SetGlyph(MakeGlyph());
      glyph->SetLayoutStyle(static_cast<TGlyphButton::TLayoutStyle>(styles[i]));
      Glyphs[i] = glyph;
    }
    Glyphs[2]->SetCheckable(true);
    Glyphs[2]->SetCheck(true);

    Painted = new TGroupBoxEx(this, 130, 340, 130, 290, 90,
                              TGroupBoxEx::StyleCheckBox | TGroupBoxEx::StyleBoldTitle, true);
    new TStatic(this, 131, "Inside the painted group box", 360, 170, 240, 20);

    // The title is a printf-style format in which "%%" stands for one percent sign, so the value
    // 42 reads "42%".
    auto* const solid = new TGauge(this, "%d%%", 140, 20, 230, 290, 24, true, 1);
    solid->SetNativeUse(nuNever);
    Solid = solid;
    auto* const blocks = new TGauge(this, 141, 20, 270, 290, 20);
    blocks->SetNativeUse(nuNever);
    blocks->SetLed(8, 70);
    Blocks = blocks;

    new TStatic(this, 150, "Edit:", 340, 240, 40, 20);
    new TEdit(this, 151, "Some text", 385, 236, 245, 24, 64);
    new TStaticText(this, 152, "A static text", 340, 275, 200, 20);
  }

protected:
  // The base call comes first, so that the child windows exist when they are disabled, checked and
  // titled.
  void SetupWindow() override {
    TWindow::SetupWindow();
    Disabled->EnableWindow(false);
    Check1->SetCheck(true);
    Radio1->SetCheck(true);
    Painted->SetWindowText("&Painted group box");
    Solid->SetValue(42);
    Blocks->SetValue(60);
  }

private:
  TButton* Disabled = nullptr;
  TCheckBox* Check1 = nullptr;
  TRadioButton* Radio1 = nullptr;
  // Used only while the constructor runs; the other pointers are kept because SetupWindow needs
  // those controls again.
  TGlyphButton* Glyphs[3] = {};
  TGroupBoxEx* Painted = nullptr;
  TGauge* Solid = nullptr;
  TGauge* Blocks = nullptr;
};

} // namespace

// The order of the locals matters: they are destroyed in reverse, so the window goes before the
// resources it draws with, and the application object goes last.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TApplication app("ControlsShowcase");
  GraphicsTest::TCommonRscScope resources;
  TShowcase showcase;
  return GraphicsTest::RunShowcase(showcase);
}
