// Label printing on the PostScript test printer: the positions chosen, the
// calibration's shift, the orientation, the print counter and the print
// dialog's position chooser. The printed pages (the front and the cross on
// the first test printer, the back and the disc on both) are kept for the
// outside check (print-check.py) when the peer folder is set.
#include "program/label/LabelPrinting.h"
#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "framework/dialogs/TextViewer.h"
#include "framework/docview/TDocManager.h"
#include "framework/printing/tests/TestPrinter.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/label/PrinterCalibration.h"
#include "program/label/TCalibratePrinterDialog.h"
#include "program/label/TLabel.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TLabelPageLayoutDialog.h"
#include "program/label/TLabelShapes.h"
#include "program/label/TLabelUnit.h"
#include "program/label/TLabelView.h"
#include "program/label/tests/CalibrationTestSupport.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using ProgramTest::Answered;
using ProgramTest::AnswerWhenShown;
using UvelleTest::Pump;

class TPrintApp : public TDocManager {
public:
  TPrintApp() : TDocManager("labelprint", nullptr, false, 0, 0, 0, false, false) {}
};

// A frame with its desktop and one label in its view, with this thread's
// language libraries.
struct TPrintShell {
  TPrintShell() {
    Localized = std::make_unique<TModule>(
        (UvelleTest::ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true, true);
    Common = std::make_unique<TModule>(
        (UvelleTest::ProgramFolder() + "system\\CommonRsc_Kv.dll").c_str(), true, true);
    SetLocalizedRsc(Localized.get(), false);
    SetCommonRsc(Common.get(), false);
    Client = new MDIClient;
    Frame = new FrameWindow("labels", TResId(0), *Client, true);
    Frame->GetAttr().W = 600;
    Frame->GetAttr().H = 500;
    EXPECT_TRUE(Frame->Create());
    ::ShowWindow(Frame->GetHandle(), SW_SHOWNORMAL);
    Document = CreateLabelDocument(TUserVariableSet());
    View = static_cast<TLabelView*>(CreateLabelViewWindow(*Document, nullptr, 0));
    Pump();
  }
  ~TPrintShell() {
    Frame->Destroy(0);
    delete Frame;
    Pump();
    SetLocalizedRsc(nullptr, false);
    SetCommonRsc(nullptr, false);
  }
  std::unique_ptr<TModule> Localized;
  std::unique_ptr<TModule> Common;
  MDIClient* Client = nullptr;
  FrameWindow* Frame = nullptr;
  TLabelDocument* Document = nullptr;
  TLabelView* View = nullptr;
};

template <class Body> void OnPrintShell(Body&& body) {
  UvelleTest::OnAppThread<TPrintApp>([&](TPrintApp&) {
    TPrintShell shell;
    body(shell);
  });
  UvelleTest::RestoreApp();
}

void ThreePositions(TLabelPageLayout& layout) {
  layout.Positions = {TSize(200, 200), TSize(1100, 200), TSize(200, 1600)};
}

class LabelPrinting : public LabelTest::TCalibrationTest {};

bool IsPrintDialog(HWND window) {
  return ::GetDlgItem(window, kPrintCopies) != nullptr;
}

bool IsPreviewFrame(HWND window) {
  char title[256] = {};
  ::GetWindowTextA(window, title, sizeof title);
  return std::string(title) == ProgramText(kTextPreviewCaption);
}

TEST_F(LabelPrinting, PositionsCalibrationAndOrientationMakeTheOrigins) {
  OnPrintShell([](TPrintShell& shell) {
    TLabelUnit& unit = shell.View->CurrentUnit();
    ThreePositions(unit.PageLayout);
    TPrinter& printer = shell.View->GetPrinter();
    ASSERT_NE(nullptr, printer.GetData());
    TString<char> driver;
    TString<char> device;
    TString<char> output;
    printer.GetData()->GetDeviceNames(driver, device, output);
    ASSERT_STREQ(UvelleTest::kTestPrinterName, device.c_str());

    TLabelPrintout plain(shell.View->GetPane(), 0x5, printer, kCaseFront, false);
    EXPECT_EQ(1, plain.GetOrientation());
    std::vector<TPoint> const origins = plain.Origins(unit.PageLayout);
    ASSERT_EQ(2u, origins.size());
    EXPECT_EQ(TPoint(2000, -2000), origins[0]);
    EXPECT_EQ(TPoint(2000, -16000), origins[1]);
    // A bit without a position draws nothing.
    TLabelPrintout beyond(shell.View->GetPane(), 0x9, printer, kCaseFront, false);
    EXPECT_EQ(1u, beyond.Origins(unit.PageLayout).size());

    // The landscape entry of the printer, measured (10, -5): the labels move
    // 1 mm left and 0.5 mm down; the portrait entry stays apart.
    int const entry =
        CalibrationRegistry().Lookup(driver.c_str(), device.c_str(), output.c_str(), true, false);
    CalibrationRegistry().Entries[static_cast<std::size_t>(entry)].Offset = TPoint(10, -5);
    TLabelPrintout landscape(shell.View->GetPane(), 0x5, printer, kCaseFront, true);
    EXPECT_EQ(2, landscape.GetOrientation());
    EXPECT_EQ(entry, CalibrationRegistry().Current);
    std::vector<TPoint> const shifted = landscape.Origins(unit.PageLayout);
    EXPECT_EQ(TPoint(1900, -2050), shifted[0]);
    EXPECT_EQ(TPoint(1900, -16050), shifted[1]);
    EXPECT_EQ(2u, CalibrationRegistry().Entries.size());
  });
}

TEST_F(LabelPrinting, PrintingRaisesTheCounterByOnePlusOnePerLabel) {
  OnPrintShell([](TPrintShell& shell) {
    TLabelUnit& unit = shell.View->CurrentUnit();
    ThreePositions(unit.PageLayout);
    int const entry =
        CalibrationRegistry().Lookup("", UvelleTest::kTestPrinterName, "", false, true);
    (void)entry;
    TLabelOptions& options = shell.Document->Options;
    options.SerialNumber = 10;
    ::DeleteFileA(UvelleTest::kTestPrinterPort);
    std::uint32_t chosenMask = 0;
    AnswerWhenShown([](HWND window) { return ::GetDlgItem(window, kPrintCopies) != nullptr; },
                    [&](HWND dialog) {
                      auto* const print = dynamic_cast<TLabelPrintDialog*>(GetWindowPtr(dialog));
                      TLabelPageLayoutPreview& preview = *print->GetPreview();
                      ::RedrawWindow(preview.GetHandle(), nullptr, nullptr,
                                     RDW_INVALIDATE | RDW_UPDATENOW);
                      TRect const third = preview.PositionRects[2];
                      ::SendMessageA(preview.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON,
                                     MAKELPARAM((third.left + third.right) / 2,
                                                (third.top + third.bottom) / 2));
                      chosenMask = preview.Mask;
                      ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                    });
    shell.View->PrintLabel();
    ASSERT_TRUE(Answered());
    EXPECT_EQ(5u, chosenMask);
    EXPECT_EQ(13, options.SerialNumber);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(UvelleTest::kTestPrinterPort));
  });
}

TEST_F(LabelPrinting, OnePositionDisablesTheHintAndTheChooser) {
  OnPrintShell([](TPrintShell& shell) {
    bool hintEnabled = true;
    bool chooserEnabled = true;
    AnswerWhenShown([](HWND window) { return ::GetDlgItem(window, kPrintCopies) != nullptr; },
                    [&](HWND dialog) {
                      auto* const print = dynamic_cast<TLabelPrintDialog*>(GetWindowPtr(dialog));
                      hintEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, kPrintHint));
                      chooserEnabled = print->GetPreview()->Enabled;
                      ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                    });
    int index = 5;
    std::uint32_t mask = 0;
    EXPECT_FALSE(
        shell.View->RunPrintDialog(*shell.Document, shell.View->GetPrinter(), &index, &mask));
    ASSERT_TRUE(Answered());
    EXPECT_FALSE(hintEnabled);
    EXPECT_FALSE(chooserEnabled);
    EXPECT_EQ(0, index);
    EXPECT_EQ(1u, mask);
  });
}

// What a person sees in the preview: the page 15 pixels in from the left,
// top and the edge its longer side reaches, in the paper's proportions; the
// labels shown leave the print counter alone.
TEST_F(LabelPrinting, ThePreviewKeepsThePaperInItsMarginsAndTheCounterAlone) {
  for (bool const landscape : {false, true}) {
    OnPrintShell([&](TPrintShell& shell) {
      TLabelUnit& unit = shell.View->CurrentUnit();
      ThreePositions(unit.PageLayout);
      unit.PageLayout.Landscape = landscape;
      shell.Document->Options.SerialNumber = 10;
      shell.Document->Options.PrintFrameLines = true;
      bool previewed = false;
      TRect client;
      TRect page;
      int frameLeft = -1;
      AnswerWhenShown(IsPrintDialog, [&](HWND dialog) {
        AnswerWhenShown(IsPreviewFrame, [&](HWND frame) {
          auto* const window = dynamic_cast<TFrameWindow*>(GetWindowPtr(frame));
          ASSERT_NE(nullptr, window);
          HWND const layout = window->GetClientWindow()->GetHandle();
          HWND const pageWindow = ::GetWindow(layout, GW_CHILD);
          ASSERT_NE(nullptr, pageWindow);
          ::UpdateWindow(pageWindow);
          ::GetClientRect(layout, &client);
          ::GetWindowRect(pageWindow, &page);
          ::MapWindowPoints(nullptr, layout, reinterpret_cast<POINT*>(&page), 2);
          // The first label's left edge on a row 80 mm down the page.
          HDC const printer =
              ::CreateDCA("WINSPOOL", UvelleTest::kTestPrinterName, nullptr, nullptr);
          int const vertres = ::GetDeviceCaps(printer, VERTRES);
          int const dpi = ::GetDeviceCaps(printer, LOGPIXELSY);
          ::DeleteDC(printer);
          RECT inside{};
          ::GetClientRect(pageWindow, &inside);
          int const row = static_cast<int>(80.0 / 25.4 * dpi * inside.bottom / vertres);
          for (int x = 0; x < inside.right / 2 && frameLeft < 0 && !landscape; ++x) {
            if (UvelleTest::ScreenPixel(pageWindow, x, row) == RGB(0, 0, 0)) {
              frameLeft = x;
            }
          }
          previewed = true;
          ::PostMessageA(frame, WM_CLOSE, 0, 0);
        });
        ::SendMessageA(dialog, WM_COMMAND, kPrintPreview, 0);
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      });
      int index = 0;
      std::uint32_t mask = 0;
      TPrinter& printer = shell.View->GetPrinter();
      EXPECT_FALSE(shell.View->RunPrintDialog(*shell.Document, printer, &index, &mask));
      ASSERT_TRUE(previewed) << landscape;
      EXPECT_EQ(10, shell.Document->Options.SerialNumber) << landscape;
      EXPECT_EQ(landscape ? 2 : 1, printer.GetData()->DevMode()->dmOrientation);
      // The margin is the layout window's 15 units on the three sides.
      int const margin = page.left;
      EXPECT_GT(margin, 15) << landscape;
      EXPECT_EQ(margin, page.top) << landscape;
      // The shorter side is the printable area's percentage of the longer.
      HDC const dc = ::CreateDCA("WINSPOOL", UvelleTest::kTestPrinterName, nullptr, nullptr);
      ASSERT_NE(nullptr, dc);
      int const percent = ::GetDeviceCaps(dc, HORZRES) * 100 / ::GetDeviceCaps(dc, VERTRES);
      ::DeleteDC(dc);
      ASSERT_LT(percent, 100) << "the test printer's paper stands upright";
      if (landscape) {
        EXPECT_EQ(client.right - margin, page.right);
        EXPECT_NEAR(page.Width() * percent / 100, page.Height(), 1);
      } else {
        EXPECT_EQ(client.bottom - margin, page.bottom);
        EXPECT_NEAR(page.Height() * percent / 100, page.Width(), 1);
        // Drawn at the preview's scale: 20 mm of the printable width in.
        HDC const printer = ::CreateDCA("WINSPOOL", UvelleTest::kTestPrinterName, nullptr, nullptr);
        double const millimetres =
            ::GetDeviceCaps(printer, HORZRES) * 25.4 / ::GetDeviceCaps(printer, LOGPIXELSX);
        ::DeleteDC(printer);
        EXPECT_NEAR(20.0 * page.Width() / millimetres, frameLeft, 2);
      }
    });
  }
}

// A circle whose printing fails with the system's exception, as a picture
// that cannot be read or memory that runs out would.
class TFailingCircle : public TLabelCircle {
public:
  using TLabelCircle::TLabelCircle;
  void Draw(TDC& dc, TLabelDrawContext& context) override {
    if (context.Printing) {
      throw TException("The circle cannot be printed.");
    }
    TLabelCircle::Draw(dc, context);
  }
};

std::string g_failure;

void RecordFailure(char const* text) {
  g_failure += text;
}

// The warning is the document manager's message box, which a thread of its
// own would hand to the main thread: the test takes the text at the seam.
TEST_F(LabelPrinting, ASystemFailureWhilePrintingIsShownAsTheWarning) {
  OnPrintShell([](TPrintShell& shell) {
    shell.View->CurrentUnit().Append(new TFailingCircle(TRect(1000, -1000, 3000, -3000)));
    shell.Document->Options.SerialNumber = 10;
    g_failure.clear();
    SetPrintFailureReporter(&RecordFailure);
    AnswerWhenShown(IsPrintDialog,
                    [](HWND dialog) { ::PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
    shell.View->PrintLabel();
    SetPrintFailureReporter(nullptr);
    ASSERT_TRUE(Answered());
    EXPECT_EQ("The circle cannot be printed.", g_failure);
    // The pane paints the screen again (the circle would throw while the
    // printing flag stayed on).
    EXPECT_FALSE(shell.View->GetPane()->Printing);
    ::RedrawWindow(shell.View->GetPane()->GetHandle(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_UPDATENOW);
    // The printer is free again: the next print runs to its end.
    ::DeleteFileA(UvelleTest::kTestPrinterPort);
    delete shell.View->CurrentUnit().DetachLast();
    AnswerWhenShown(IsPrintDialog,
                    [](HWND dialog) { ::PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
    shell.View->PrintLabel();
    ASSERT_TRUE(Answered());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(UvelleTest::kTestPrinterPort));
  });
}

// The pages of the outside check (print-check.py): the front printed at
// (20 mm, 20 mm) with the calibration (10, -5) and its crop marks, and the
// calibration cross, each as the test printer's PostScript, with the
// printer's resolution and printable corner.
TEST_F(LabelPrinting, TheFrontAndTheCrossArePrintedForTheOutsideCheck) {
  char const* dir = std::getenv("CARVOSSA_LABEL_PEER_DIR");
  if (dir == nullptr) {
    GTEST_SKIP() << "no peer folder (the ctest run sets CARVOSSA_LABEL_PEER_DIR)";
  }
  std::string const folder = std::string("Z:") + dir;
  ::CreateDirectoryA(folder.c_str(), nullptr);
  OnPrintShell([&](TPrintShell& shell) {
    TLabelUnit& unit = shell.View->CurrentUnit();
    ASSERT_EQ(kCaseFront, unit.PageLayout.Kind);
    unit.PageLayout.Positions = {TSize(200, 200)};
    shell.Document->Options.PrintCropMarks = true;
    shell.Document->Options.PrintFrameLines = true;
    TPrinter& printer = shell.View->GetPrinter();
    TString<char> driver;
    TString<char> device;
    TString<char> output;
    printer.GetData()->GetDeviceNames(driver, device, output);
    int const entry =
        CalibrationRegistry().Lookup(driver.c_str(), device.c_str(), output.c_str(), false, false);
    CalibrationRegistry().Entries[static_cast<std::size_t>(entry)].Offset = TPoint(10, -5);

    ::DeleteFileA(UvelleTest::kTestPrinterPort);
    TLabelPrintout front(shell.View->GetPane(), 1, printer, kCaseFront, false);
    ASSERT_TRUE(printer.Print(nullptr, front, false));
    ASSERT_TRUE(::CopyFileA(UvelleTest::kTestPrinterPort, (folder + "\\front.ps").c_str(), FALSE));
    ::DeleteFileA(UvelleTest::kTestPrinterPort);
    TCrossPrintout cross;
    ASSERT_TRUE(printer.Print(nullptr, cross, false));
    ASSERT_TRUE(::CopyFileA(UvelleTest::kTestPrinterPort, (folder + "\\cross.ps").c_str(), FALSE));

    HDC const dc = ::CreateDCA("WINSPOOL", UvelleTest::kTestPrinterName, nullptr, nullptr);
    ASSERT_NE(nullptr, dc);
    std::string const facts = "dpi " + std::to_string(::GetDeviceCaps(dc, LOGPIXELSX)) +
                              " corner " + std::to_string(::GetDeviceCaps(dc, PHYSICALOFFSETX)) +
                              " " + std::to_string(::GetDeviceCaps(dc, PHYSICALOFFSETY)) + "\n";
    ::DeleteDC(dc);
    ASSERT_TRUE(ProgramTest::WriteWholeFile(folder + "\\pages.txt", facts));
  });
}

// The back (151 x 117.8 mm with spines of 6.5 mm) and the disc (117 mm with
// a hole of 41 mm) printed with their frame lines on both test printers, for
// print-check.py to measure: every edge, the rim and the hole, and every
// length within 0.1 mm on either printer. units.txt says where each lies.
TEST_F(LabelPrinting, TheBackAndTheDiscArePrintedOnBothPrintersForTheOutsideCheck) {
  char const* dir = std::getenv("CARVOSSA_LABEL_PEER_DIR");
  if (dir == nullptr) {
    GTEST_SKIP() << "no peer folder (the ctest run sets CARVOSSA_LABEL_PEER_DIR)";
  }
  std::string const folder = std::string("Z:") + dir;
  ::CreateDirectoryA(folder.c_str(), nullptr);
  OnPrintShell([&](TPrintShell& shell) {
    shell.Document->Options.PrintCropMarks = true;
    shell.Document->Options.PrintFrameLines = true;
    TLabelUnit& back = shell.Document->Back;
    back.PageLayout.Label = TSize(1380, 1178);
    back.PageLayout.Second = TSize(65, 0);
    back.PageLayout.Positions = {TSize(150, 250)};
    back.RebuildFrame();
    TLabelUnit& disc = shell.Document->Disc;
    disc.PageLayout.Label = TSize(1170, 380);
    disc.PageLayout.Positions = {TSize(300, 300)};
    disc.RebuildFrame();

    struct TPrinterUnderTest {
      char const* Name;
      char const* Port;
      char const* Suffix;
    } const printers[] = {
        {UvelleTest::kTestPrinterName, UvelleTest::kTestPrinterPort, "300"},
        {UvelleTest::kSecondTestPrinterName, UvelleTest::kSecondTestPrinterPort, "600"},
    };
    std::string facts;
    for (TPrinterUnderTest const& under : printers) {
      HDC const dc = ::CreateDCA("WINSPOOL", under.Name, nullptr, nullptr);
      ASSERT_NE(nullptr, dc) << under.Name << ": the prefix set-up adds both test printers";
      int const dpi = ::GetDeviceCaps(dc, LOGPIXELSX);
      std::string const page = " dpi " + std::to_string(dpi) + " cornerx " +
                               std::to_string(::GetDeviceCaps(dc, PHYSICALOFFSETX)) + " cornery " +
                               std::to_string(::GetDeviceCaps(dc, PHYSICALOFFSETY));
      // What a mapping through the whole millimetres would have got wrong.
      double const width = ::GetDeviceCaps(dc, HORZRES) * 25.4 / dpi;
      EXPECT_GT(std::abs(width - ::GetDeviceCaps(dc, HORZSIZE)), 0.15) << under.Name;
      ::DeleteDC(dc);
      TPrinter printer(nullptr);
      printer.ClearDevice();
      printer.SetPrinter("winspool", under.Name, under.Port);
      for (int const kind : {int(kCaseBack), int(kDisc)}) {
        shell.View->ShowUnit(kind);
        TLabelUnit& unit = shell.View->CurrentUnit();
        ::DeleteFileA(under.Port);
        TLabelPrintout printout(shell.View->GetPane(), 1, printer, kind, false);
        std::vector<TPoint> const origins = printout.Origins(unit.PageLayout);
        ASSERT_EQ(1u, origins.size());
        ASSERT_TRUE(printer.Print(nullptr, printout, false)) << under.Name;
        std::string const name =
            (kind == kCaseBack ? "back-" : "disc-") + std::string(under.Suffix);
        ASSERT_TRUE(::CopyFileA(under.Port, (folder + "\\" + name + ".ps").c_str(), FALSE))
            << under.Name;
        TRect const frame = unit.GetFrameRect();
        // Hundredths of a millimetre from the printable area's corner, y down.
        facts += "unit " + name + page + " left " + std::to_string(origins[0].x + frame.left) +
                 " top " + std::to_string(-origins[0].y - frame.top) + " width " +
                 std::to_string(frame.right - frame.left) + " height " +
                 std::to_string(frame.top - frame.bottom) + " inner " +
                 std::to_string(kind == kCaseBack ? 10 * unit.PageLayout.Second.cx
                                                  : 10 * unit.PageLayout.Label.cy) +
                 "\n";
      }
    }
    ASSERT_TRUE(ProgramTest::WriteWholeFile(folder + "\\units.txt", facts));
  });
}

// Cancels every window that comes up on this thread beside the frame while
// it lives: a dialog, a box, a preview. Asked at each tick of a thread
// timer, which the modal loops of dialogs and boxes dispatch too.
class TCancelEveryPopup {
public:
  explicit TCancelEveryPopup(HWND frame) : Timer(::SetTimer(nullptr, 0, 40, &Tick)) {
    Frame = frame;
    Cancelled = 0;
  }
  ~TCancelEveryPopup() { ::KillTimer(nullptr, Timer); }
  TCancelEveryPopup(TCancelEveryPopup const&) = delete;
  TCancelEveryPopup& operator=(TCancelEveryPopup const&) = delete;
  static int Cancelled;

private:
  static BOOL CALLBACK Close(HWND window, LPARAM) {
    // A window under a modal one is disabled: the one in front goes first.
    if (window != Frame && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
      ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
      ::PostMessageA(window, WM_CLOSE, 0, 0);
      ++Cancelled;
    }
    return TRUE;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &Close, 0);
  }
  static HWND Frame;
  UINT_PTR const Timer;
};
HWND TCancelEveryPopup::Frame = nullptr;
int TCancelEveryPopup::Cancelled = 0;

// The variables report would open the system's editor, another process that
// no thread timer reaches and that outlives the test.
int g_reportsViewed = 0;
void CountReport(TFileName const& file, bool) {
  ++g_reportsViewed;
  TFile::Delete(file, false, false);
}

// Every label command of the program's list goes to the view's
// ExecuteCommand, which answers false for one it does not take: a name the
// view has lost would be a menu item, a key or a tool that does nothing.
// The dialogs, boxes and the preview that the commands open are cancelled,
// so nothing reaches the printer.
TEST_F(LabelPrinting, TheViewTakesEveryNamedLabelCommand) {
  // The toggles pass the label's options on to the next new label when it
  // closes; the labels of later tests start from the built-in ones.
  TLabelOptions const defaults = DefaultLabelOptions();
  OnPrintShell([](TPrintShell& shell) {
    ::DeleteFileA(UvelleTest::kTestPrinterPort);
    TLabelUnit& unit = shell.View->CurrentUnit();
    // Two objects, the first selected: the object commands open their dialogs.
    unit.Append(new TLabelCircle(TRect(100, 100, 600, 600)))->Selected = true;
    unit.Append(new TLabelCircle(TRect(800, 100, 1300, 600)));
    g_reportsViewed = 0;
    TTextViewer const viewer = SetTextViewer(&CountReport);
    {
      TCancelEveryPopup const cancel(shell.Frame->GetHandle());
      for (ELabelCommand const id : kNamedLabelCommands) {
        EXPECT_TRUE(shell.View->ExecuteCommand(id, nullptr)) << id;
        Pump();
      }
      // A window the last command left open goes too.
      UvelleTest::PumpFor(200);
      EXPECT_GT(TCancelEveryPopup::Cancelled, 0);
    }
    SetTextViewer(viewer);
    EXPECT_EQ(1, g_reportsViewed);
    // An id beside the list is not the view's.
    EXPECT_FALSE(shell.View->ExecuteCommand(kCmLabelLast + 1, nullptr));
    EXPECT_FALSE(shell.View->ExecuteCommand(kCmUndo, nullptr));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(UvelleTest::kTestPrinterPort));
  });
  DefaultLabelOptions() = defaults;
}

} // namespace
