/*
 * Checks both directions between the printer combo box and its TPrinter, inside a real dialog on
 * the installed test printer. First the TPrinter is set up and the entry selected on creation is
 * compared; then the device is cleared, an entry is chosen by messages and the names in the
 * TPrinter are read back.
 */
#include "framework/dialogs/TDialog.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/printing/TPrinter.h"
#include "framework/printing/TPrinterComboBox.h"
#include "framework/printing/tests/PrintingTestSupport.h"
#include "framework/printing/tests/TestPrinter.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

using namespace UvelleTest;

namespace {

constexpr int kComboId = 120;

// No selection gives an index below 0 and is returned as an empty text, which is what the case
// with the wrong port expects.
std::string SelectedText(HWND combo) {
  LRESULT const index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (index < 0) {
    return "";
  }
  char text[256] = {};
  SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

} // namespace

TEST(PrinterComboBoxTest, SelectsThePrinterSetUpAndSetsTheOneChosen) {
  ASSERT_TRUE(HaveTestPrinter());
  TPrinter printer(&App());
  struct TCase {
    char const* Port;
    char const* Selected;
  };
  // Name and port must both match, the case of neither counts.
  TCase const cases[] = {{kTestPrinterPort, kTestPrinterName},
                         {"c:\\carvossatestprinter.PS", kTestPrinterName},
                         {"LPT9:", ""}};
  for (TCase const& c : cases) {
    // The printer has to be set before Create, because the entry to select is decided while the
    // list is being filled.
    printer.SetPrinter("winspool", kTestPrinterName, c.Port);
    TDialog dialog(nullptr, kItemsTemplate, GetDefModule());
    auto* const combo = new TPrinterComboBox(&dialog, kComboId, printer);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(SelectedText(combo->GetHandle()), c.Selected) << c.Port;
    // The stored names must match the entries in number, or an entry's index could miss its name.
    EXPECT_EQ(combo->GetPrinterNames().GetNumBusySlots(),
              static_cast<int>(SendMessageA(combo->GetHandle(), CB_GETCOUNT, 0, 0)));
    dialog.Destroy();
  }

  // Choosing an entry makes it the printer, with the spooler as driver.
  printer.ClearDevice();
  TDialog dialog(nullptr, kItemsTemplate, GetDefModule());
  auto* const combo = new TPrinterComboBox(&dialog, kComboId, printer);
  ASSERT_TRUE(dialog.Create());
  // A start of -1 searches the list from its first entry.
  LRESULT const index =
      SendMessageA(combo->GetHandle(), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(kTestPrinterName));
  ASSERT_GE(index, 0);
  SendMessageA(combo->GetHandle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the test sends the notification to the dialog itself,
  // as the control does after a user's choice.
  SendMessageA(dialog.GetHandle(), WM_COMMAND, MAKEWPARAM(kComboId, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo->GetHandle()));
  EXPECT_STREQ(printer.GetSetup().GetDriverName(), "winspool");
  EXPECT_STREQ(printer.GetSetup().GetDeviceName(), kTestPrinterName);
  EXPECT_STREQ(printer.GetSetup().GetOutputName(), kTestPrinterPort);
  dialog.Destroy();
}
