// The print preview for a person to look at, over the three-page sample
// printout (a frame 10 mm inside each page, a line of text, the page number)
// on the test printer, inside a main frame of 1000 by 740 pixels.
// Usage: PrintPreviewShowcase.exe [two] | print
//   two: after opening, the two-page command; print: prints the printout on
//   the test printer (its port file) instead and ends, 0 when it printed.
// The printed first page for comparison, outside Wine:
//   gs -q -sDEVICE=png16m -r40 -dLastPage=1 -o page1.png PORTFILE
// where PORTFILE is drive_c/CarvossaTestPrinter.ps of the Wine prefix.
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/printing/TPreview.h"
#include "framework/printing/TPrinter.h"
#include "framework/printing/tests/PrintingTestSupport.h"
#include "framework/window/TApplication.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TLayoutWindow.h"

#include <windows.h>

#include <cstring>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  TApplication::SetWinMainParams(instance, previous, commandLine, show);
  VeryFirstInit(nullptr);
  TApplication app("PrintPreviewShowcase");
  // The abort dialog's template and the print texts, as the program's start
  // loads them.
  UvelleTest::TEnglishScope english;
  TPrinter printer(&app);
  UvelleTest::TSamplePrintout printout(3);
  if (std::strstr(commandLine, "print")) {
    return printer.Print(nullptr, printout, false) ? 0 : 1;
  }

  auto* const main = new TFrameWindow(nullptr, "Carvossa");
  TWindow::TAttr& attr = main->GetAttr();
  attr.X = 10;
  attr.Y = 10;
  attr.W = 1000;
  attr.H = 740;
  main->Create();
  main->ShowWindow(SW_SHOW);

  auto* const client = new TLayoutWindow(nullptr);
  auto* const preview = new TPreviewWin(main, printer, printout, *main, "Print preview", client);
  preview->Create();
  preview->ShowWindow(SW_SHOW);
  if (std::strstr(commandLine, "two")) {
    preview->SendMessage(WM_COMMAND, kCmPreviewTwoPages, 0);
  }
  return GraphicsTest::RunShowcase(*preview);
}
