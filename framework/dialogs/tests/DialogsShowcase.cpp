// Shows a modeless dialog for a person to look at: a tiled background
// bitmap, the size grip, a bold and a fixed-width static, a static with its
// own colours, a checked painted group box, a menu button with the drop-down
// arrow and an icon control.
#include "framework/controls/TGroupBoxEx.h"
#include "framework/dialogs/Dialog.h"
#include "framework/dialogs/SmallDialogControls.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"

#include <windows.h>

namespace {

class TShowcase : public Dialog {
public:
  TShowcase() : Dialog(nullptr, 600, GetDefModule()) {
    SetCommonRsc(::GetCommonRsc());
    SetBackgroundBitmap(601);
    CreateStaticText(101);
    CreateStaticText(102);
    CreateStaticText(103);
    CreateEditControl(104, "An edit over the bricks", 0);
    CreateGroupBoxEx(110, TGroupBoxEx::StyleCheckBox | TGroupBoxEx::StyleBoldTitle, true);
    CreateCheckBox(111, true);
    CreateRadioGroup(112, 2, 1, 1, 2);
    CreateMenuButton(120, 602, 0x1, 0);
    CreateIconControl(130, 16012, true, ::GetCommonRsc());
  }

protected:
  void SetupWindow() override {
    Dialog::SetupWindow();
    SetBoldFontForControl(101);
    SetFixedWidthFontForControl(102);
    SetStyle(103, 1, RGB(255, 255, 255), RGB(30, 60, 140));
  }
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TApplication app("DialogsShowcase");
  GraphicsTest::TCommonRscScope resources;
  TShowcase showcase;
  return GraphicsTest::RunShowcase(showcase);
}
