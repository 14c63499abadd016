// Shows the framework's boxes for a person to look at: a message box with a
// path, a quoted name and numbers in colour, three buttons and the choice
// not to show it again; a property sheet whose tabs stack in rows; a wizard
// page with its picture.
#include "foundation/system/TModule.h"
#include "foundation/tests/TestData.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/dialogs/TMessageBox.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/propsheets/PropertyDialog.h"
#include "framework/propsheets/Wizard.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"

#include <windows.h>

#include <string>

namespace {

char const kMessage[] = "The label could not be saved to\n"
                        "C:\\Labels\\Summer {2026}\\Front.cdl\n"
                        "because \"Front cover\" holds 3 objects at -12 mm, 3.5e7f and 0x1F.\n"
                        "Do you want to keep the changes?"
                        "((&Save|&Discard|Cancel))((%showcase%))((s))((i=!))";

class TShowcaseBox : public TMessageBox {
public:
  TShowcaseBox() : TMessageBox(nullptr, kMessage, "Carvossa", 0, 2) {}

protected:
  void CleanupWindow() override {
    TMessageBox::CleanupWindow();
    ::PostQuitMessage(0);
  }
};

void MoveTo(TWindow& window, int x, int y) {
  ::SetWindowPos(window.GetHandle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::ShowWindow(window.GetHandle(), SW_SHOWNA);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TApplication app("BoxesShowcase");
  GraphicsTest::TCommonRscScope resources;
  GraphicsTest::LoadEnglishStrings();
  TModule english((ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true, true);
  SetLocalizedRsc(&english, false);
  // The choice not to show the message again is left as it was.
  ::DeleteFileA((ProgramFolder() + "system\\MessageShowStatus.set").c_str());

  PropertyDialog sheet(nullptr, 700, Tab::Stacked, GetDefModule());
  char const* const names[] = {"&General",  "Te&xt",        "&Colours",   "&Printer",
                               "&Layout",   "Ca&libration", "&Templates", "&Variables",
                               "La&nguage", "&Start-up"};
  for (char const* name : names) {
    sheet.Add(name, new PropertyPage(701, GetDefModule()));
  }
  sheet.SetOpenPage(2);
  sheet.Create();

  TWizardDialog wizard(nullptr, 710, 0, GetDefModule());
  wizard.Add("Kind", new TWizardPage(711, 200, 712, GetDefModule()));
  wizard.Add("Texts", new TWizardPage(701, 0, 0, GetDefModule()));
  wizard.Create();

  TShowcaseBox box;
  box.Create();

  MoveTo(sheet, 10, 10);
  TRect const sheetRect = sheet.GetWindowRect();
  MoveTo(wizard, 10, sheetRect.bottom + 10);
  MoveTo(box, sheetRect.right + 10, 10);
  ::SetForegroundWindow(box.GetHandle());
  // Closing the message box ends the program.
  int const result = app.MessageLoop();
  wizard.Destroy(IDCANCEL);
  sheet.Destroy(IDCANCEL);
  SetLocalizedRsc(nullptr, false);
  NotifyStringTable(nullptr, 0);
  return result;
}
