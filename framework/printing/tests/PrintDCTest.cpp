/*
 * Tests the printer DC, the print dialog's data and the abort dialog against the installed test
 * printer. The PrintDCTest cases open real DCs on it, and one of them prints a document and reads
 * it back from the port file. The PrintDataTest cases check the layout and lifetime of the global
 * memory blocks that hold device names and DEVMODE. The last test drives the abort dialog by
 * messages and watches the user abort value that TPrinter shares between jobs.
 */
#include "framework/printing/TPrintDC.h"
#include "framework/printing/TPrintDialog.h"
#include "framework/printing/TPrinter.h"
#include "framework/printing/TPrinterAbortDlg.h"
#include "framework/printing/tests/PrintingTestSupport.h"
#include "framework/printing/tests/TestPrinter.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace UvelleTest;

namespace {

// The using declarations make GetDocInfo callable from a test, which reads the DOCINFO that
// StartDoc filled, and take over the constructors.
class TOpenPrintDC : public TPrintDC {
public:
  using TPrintDC::GetDocInfo;
  using TPrintDC::TPrintDC;
};

// Returns the printer's DEVMODE as raw bytes, because the driver's private part follows the public
// structure and its length is known only at run time. DocumentProperties called with size 0 gives
// the bytes needed; if that fails, the result is empty, so callers check for that before they
// cast.
std::vector<char> TestPrinterDevMode() {
  HANDLE printer = nullptr;
  EXPECT_TRUE(OpenPrinterA(const_cast<char*>(kTestPrinterName), &printer, nullptr));
  LONG const size = DocumentPropertiesA(nullptr, printer, const_cast<char*>(kTestPrinterName),
                                        nullptr, nullptr, 0);
  std::vector<char> mode(size > 0 ? static_cast<std::size_t>(size) : 0);
  if (size > 0) {
    DocumentPropertiesA(nullptr, printer, const_cast<char*>(kTestPrinterName),
                        reinterpret_cast<DEVMODEA*>(mode.data()), nullptr, DM_OUT_BUFFER);
  }
  ClosePrinter(printer);
  return mode;
}

// Returns the control's text, cut to 255 characters by the buffer.
std::string ItemText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

class PrintDCTest : public ::testing::Test {
protected:
  // A fatal failure here keeps the test's body from running, so the tests can rely on the printer
  // being there.
  void SetUp() override { ASSERT_TRUE(HaveTestPrinter()) << "the prefix has no test printer"; }
};

} // namespace

TEST_F(PrintDCTest, TheTestPrinterHasThePagesOfItsDescription) {
  TPrintDC portrait("WINSPOOL", kTestPrinterName, nullptr, nullptr);
  ASSERT_NE(portrait.GetHDC(), nullptr);
  EXPECT_EQ(portrait.GetDeviceCaps(HORZRES), 2329);
  EXPECT_EQ(portrait.GetDeviceCaps(VERTRES), 3208);
  EXPECT_EQ(portrait.GetDeviceCaps(LOGPIXELSX), 300);
  EXPECT_EQ(portrait.GetDeviceCaps(RASTERCAPS) & RC_BANDING, 0);
  EXPECT_EQ(portrait.QueryEscSupport(SETCOPYCOUNT), 1);
  EXPECT_EQ(portrait.QueryEscSupport(NEXTBAND), 1);
  EXPECT_EQ(portrait.QueryEscSupport(BANDINFO), 0);
  // Three copies are asked for and the call succeeds, yet the driver settles on 1: the return
  // value alone does not tell how many copies will come out.
  int made = 0;
  EXPECT_GT(portrait.SetCopyCount(3, made), 0);
  EXPECT_EQ(made, 1);

  std::vector<char> mode = TestPrinterDevMode();
  ASSERT_FALSE(mode.empty());
  auto* const devMode = reinterpret_cast<DEVMODEA*>(mode.data());
  devMode->dmOrientation = DMORIENT_LANDSCAPE;
  // The driver heeds dmOrientation only when its bit is set in dmFields. The landscape page is
  // then the portrait one with its sides exchanged, 3208 by 2329.
  devMode->dmFields |= DM_ORIENTATION;
  TPrintDC landscape("WINSPOOL", kTestPrinterName, nullptr, devMode);
  EXPECT_EQ(landscape.GetDeviceCaps(HORZRES), 3208);
  EXPECT_EQ(landscape.GetDeviceCaps(VERTRES), 2329);
}

TEST_F(PrintDCTest, ADocumentWithoutOutputGoesToThePortWhenItEnds) {
  TOpenPrintDC dc("WINSPOOL", kTestPrinterName, nullptr, nullptr);
  // Emptied first, so that the pages counted at the end come from this document alone.
  ClearPortFile();
  ASSERT_GT(dc.StartDoc("two pages", nullptr), 0);
  EXPECT_EQ(dc.GetDocInfo().lpszOutput, nullptr);
  EXPECT_STREQ(dc.GetDocInfo().lpszDocName, "two pages");
  EXPECT_EQ(dc.GetDocInfo().cbSize, static_cast<int>(sizeof(DOCINFOA)));
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(dc.StartPage(), 0);
    dc.Rectangle(100, 100, 400, 400);
    ASSERT_GT(dc.EndPage(), 0);
  }
  ASSERT_GT(dc.EndDoc(), 0);
  // Read only after EndDoc, when the document has reached the port; each of the two pages
  // contributes one showpage.
  EXPECT_EQ(CountShowpage(PortFileText()), 2);
}

TEST_F(PrintDCTest, CapabilitiesComeFromTheSpooler) {
  // Without an output buffer the call returns just the number of paper names, which sizes the
  // buffer for the second call at 64 bytes a name.
  int const count = TPrintDC::DeviceCapabilities(nullptr, kTestPrinterName, kTestPrinterPort,
                                                 DC_PAPERNAMES, nullptr, nullptr);
  ASSERT_GE(count, 2);
  std::vector<char> names(static_cast<std::size_t>(count) * 64);
  EXPECT_EQ(TPrintDC::DeviceCapabilities(nullptr, kTestPrinterName, kTestPrinterPort, DC_PAPERNAMES,
                                         names.data(), nullptr),
            count);
  std::vector<std::string> listed;
  for (int i = 0; i < count; ++i) {
    // A name that fills all 64 bytes has no terminator, so its length is bounded by the size of
    // its slot.
    listed.emplace_back(&names[static_cast<std::size_t>(i) * 64], strnlen(&names[i * 64], 64));
  }
  EXPECT_NE(std::find(listed.begin(), listed.end(), "A4"), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "Letter"), listed.end());
}

TEST(PrintDataTest, DevNamesHoldTheThreeNamesBehindTheirOffsets) {
  TPrintDialog::TData data;
  data.SetDevNames("winspool", "A", "LPT1:");
  DEVNAMES const* const names = data.GetDevNames();
  ASSERT_NE(names, nullptr);
  // The header is four WORDs, 8 bytes, and each name takes its length plus a terminator:
  // "winspool" lies at 8, "A" at 8 + 9 = 17, "LPT1:" at 17 + 2 = 19, and the block ends at 19 + 6
  // = 25.
  EXPECT_EQ(GlobalSize(GlobalHandle(names)), 25u);
  EXPECT_EQ(names->wDriverOffset, 8);
  EXPECT_EQ(names->wDeviceOffset, 17);
  EXPECT_EQ(names->wOutputOffset, 19);
  EXPECT_EQ(names->wDefault, 0);
  EXPECT_STREQ(data.GetDriverName(), "winspool");
  EXPECT_STREQ(data.GetDeviceName(), "A");
  EXPECT_STREQ(data.GetOutputName(), "LPT1:");

  // The block stays across an unlock, at another address maybe.
  data.Unlock();
  // While the block is unlocked the getters give null, so pointers must be fetched again after
  // Lock.
  EXPECT_EQ(data.GetDevNames(), nullptr);
  EXPECT_EQ(data.GetDeviceName(), nullptr);
  data.Lock();
  EXPECT_STREQ(data.GetDeviceName(), "A");

  // A missing name leaves no block, and the strings as they were.
  data.SetDevNames("winspool", nullptr, "LPT1:");
  EXPECT_EQ(data.GetDevNames(), nullptr);
  TString<char> driver("d"), device("e"), output("o");
  data.GetDeviceNames(driver, device, output);
  EXPECT_STREQ(device.c_str(), "e");
}

TEST(PrintDataTest, TheDevModeIsCopiedWithTheDriversPart) {
  std::vector<char> mode(sizeof(DEVMODEA) + 8, 0);
  auto* const source = reinterpret_cast<DEVMODEA*>(mode.data());
  source->dmSize = sizeof(DEVMODEA);
  source->dmDriverExtra = 8;
  source->dmOrientation = DMORIENT_LANDSCAPE;
  // Seven characters and the terminator fill the 8 extra bytes exactly; the comparison below would
  // notice if only the public part were copied.
  std::memcpy(mode.data() + sizeof(DEVMODEA), "driver!", 8);

  TPrintDialog::TData data;
  data.SetDevMode(source);
  ASSERT_NE(data.GetDevMode(), nullptr);
  EXPECT_NE(data.GetDevMode(), source);
  EXPECT_EQ(GlobalSize(GlobalHandle(data.GetDevMode())), sizeof(DEVMODEA) + 8);
  EXPECT_EQ(std::memcmp(data.GetDevMode(), source, sizeof(DEVMODEA) + 8), 0);
  data.SetDevMode(nullptr);
  EXPECT_EQ(data.GetDevMode(), nullptr);
  EXPECT_EQ(data.TransferDC(), nullptr);
}

TEST(PrintDataTest, ThePrinterStartsOnTheDefaultPrinter) {
  ASSERT_TRUE(HaveTestPrinter());
  TPrinter printer(&App());
  TPrintDialog::TData& setup = printer.GetSetup();
  EXPECT_EQ(setup.Error, 0u);
  ASSERT_NE(setup.GetDevNames(), nullptr);
  EXPECT_STREQ(setup.GetDeviceName(), kTestPrinterName);
  EXPECT_STREQ(setup.GetOutputName(), kTestPrinterPort);
  ASSERT_NE(setup.GetDevMode(), nullptr);
  EXPECT_EQ(setup.GetDevMode()->dmSize + setup.GetDevMode()->dmDriverExtra, 164);
  EXPECT_EQ(setup.Flags & PD_RETURNDC, 0u);
  EXPECT_EQ(setup.Copies, 1);
}

TEST(PrinterAbortDlgTest, ShowsTheJobAndCancelsIt) {
  TEnglishScope english;
  // An invented handle is enough, as the test only compares it with the value that Cancel records.
  HDC const job = reinterpret_cast<HDC>(static_cast<INT_PTR>(0x1234));
  auto* const dialog =
      new TPrinterAbortDlg(nullptr, kPrinterAbortTemplate, "Label", "Printer", "FILE:", job);
  ASSERT_TRUE(dialog->Create());
  HWND const handle = dialog->GetHandle();
  EXPECT_FALSE(IsWindowVisible(handle));
  EXPECT_EQ(ItemText(handle, kAbortTitleControl), "Printing \"Label\"");
  EXPECT_EQ(ItemText(handle, kAbortDeviceControl), "on Printer (FILE:)");
  EXPECT_NE(GetMenuState(GetSystemMenu(handle, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);

  // A number above 0 fills the format and shows the line; others leave it.
  HWND const page = GetDlgItem(handle, kAbortPageControl);
  // The style bit is read because IsWindowVisible also looks at the parents and would be false for
  // every control of this hidden dialog.
  EXPECT_FALSE(GetWindowLongA(page, GWL_STYLE) & WS_VISIBLE);
  struct TCase {
    int Number;
    char const* Text;
    bool Shown;
  };
  // The order matters, as each row starts from the state the one before left: 0 after 7 keeps
  // "Page 7", and 8 gives "Page 8" only because the first text "Page %d" is still used as the
  // format.
  for (TCase const& c :
       {TCase{0, "Page %d", false}, TCase{-3, "Page %d", false}, TCase{7, "Page 7", true},
        TCase{0, "Page 7", true}, TCase{8, "Page 8", true}}) {
    EXPECT_EQ(SendMessageA(page, kSetNumberMessage, static_cast<WPARAM>(c.Number), 0), 0);
    EXPECT_EQ(ItemText(handle, kAbortPageControl), c.Text) << c.Number;
    EXPECT_EQ((GetWindowLongA(page, GWL_STYLE) & WS_VISIBLE) != 0, c.Shown) << c.Number;
  }

  // The abort value is static and outlives the dialog, so it is cleared before the click to prove
  // the change and again afterwards for later tests.
  TPrinter::SetUserAbort(nullptr);
  SendMessageA(handle, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(TPrinter::GetUserAbort(), job);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(handle, IDCANCEL)));
  // Cancel marks the job and disables its button but leaves the window open; taking it down is
  // left to the code that created it.
  EXPECT_TRUE(IsWindow(handle));
  TPrinter::SetUserAbort(nullptr);
  dialog->Destroy();
  delete dialog;
}
