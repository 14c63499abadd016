// The files of the print check outside Wine: the sample label's three units
// printed to the PostScript test printer (units.ps) and drawn the same way
// into a memory DC of the printer's resolution and page (memory.bmp), with
// the probes across every object edge (probes.txt). print-check.py renders
// the PostScript with ghostscript and holds the two pictures to the probes.
#include "framework/graphics/TDC.h"
#include "framework/printing/tests/TestPrinter.h"
#include "program/label/tests/LabelSample.h"
#include "program/label/tests/LabelTestSupport.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool HaveTestPrinter() {
  char name[256] = {};
  DWORD size = sizeof name;
  return ::GetDefaultPrinterA(name, &size) && std::string(name) == UvelleTest::kTestPrinterName;
}

// The scale of the check: 53 pixels per centimetre at 300 dpi puts the three
// units side by side on an A4 page (0.45 of their size).
LabelSample::TPlacement CheckPlacement() {
  LabelSample::TPlacement placement;
  placement.PixelsPerCm = 53;
  placement.Origin = TPoint(60, 60);
  placement.Gap = 60;
  return placement;
}

class LabelPrintPeer : public ProgramTest::TLanguageFilesTest {};

TEST_F(LabelPrintPeer, UnitsPrintedAndDrawnInMemoryForTheOutsideCheck) {
  char const* dir = std::getenv("CARVOSSA_LABEL_PEER_DIR");
  if (dir == nullptr) {
    GTEST_SKIP() << "no peer folder (the ctest run sets CARVOSSA_LABEL_PEER_DIR)";
  }
  ASSERT_TRUE(HaveTestPrinter()) << "the prefix set-up adds the PostScript test printer";
  std::string const folder = std::string("Z:") + dir;
  ::CreateDirectoryA(folder.c_str(), nullptr);
  LabelSample::TSampleLabel label(folder + "\\picture.bmp");
  LabelSample::TPlacement const placement = CheckPlacement();

  HDC const printer = ::CreateDCA("WINSPOOL", UvelleTest::kTestPrinterName, nullptr, nullptr);
  ASSERT_NE(nullptr, printer);
  int const dpi = ::GetDeviceCaps(printer, LOGPIXELSX);
  int const offsetX = ::GetDeviceCaps(printer, PHYSICALOFFSETX);
  int const offsetY = ::GetDeviceCaps(printer, PHYSICALOFFSETY);
  int const width = ::GetDeviceCaps(printer, HORZRES);
  TSize const extent = placement.Extent(label);
  ASSERT_EQ(300, dpi);
  ASSERT_LT(extent.cx + 2 * placement.Origin.x, width) << "the units fit the page";
  std::string const postScript = folder + "\\units.ps";
  DOCINFOA info = {};
  info.cbSize = sizeof info;
  info.lpszDocName = "Label units";
  info.lpszOutput = postScript.c_str();
  ASSERT_GT(::StartDocA(printer, &info), 0);
  ASSERT_GT(::StartPage(printer), 0);
  {
    TDC dc(printer);
    LabelSample::DrawUnits(dc, label, placement, true);
  }
  ASSERT_GT(::EndPage(printer), 0);
  ASSERT_GT(::EndDoc(printer), 0);
  ::DeleteDC(printer);

  // The same drawing into memory: the printable area's width, the units'
  // height and margins.
  int const height = extent.cy + 2 * placement.Origin.y;
  LabelTest::TCanvas canvas(width, height, 0);
  ::SetMapMode(canvas.Handle(), MM_TEXT);
  LabelSample::DrawUnits(canvas.Gdi(), label, placement, true);
  ASSERT_TRUE(LabelTest::WriteBmp(folder + "\\memory.bmp", width, height,
                                  [&](int x, int y) { return canvas.AtPixel(x, y); }));

  std::FILE* probes = std::fopen((folder + "\\probes.txt").c_str(), "w");
  ASSERT_NE(nullptr, probes);
  std::fprintf(probes, "dpi %d offset %d %d\n", dpi, offsetX, offsetY);
  int count = 0;
  for (LabelSample::TEdgeProbe const& p : LabelSample::EdgeProbes(label, placement)) {
    std::fprintf(probes, "probe %d %d %d %d %d\n", p.X, p.Y, p.Dx, p.Dy, p.Length);
    ++count;
  }
  ASSERT_EQ(0, std::fclose(probes));
  EXPECT_GT(count, 40);
}

} // namespace
