// Draws the three units of the sample label side by side through
// TLabelUnit::Draw for a person to look at, one scene per run:
//   (no argument)        as the label view shows them: frames with colour and
//                        picture, the text box with border and round corners,
//                        the track list with dotted leaders, circle, lines,
//                        image, the placeholder of a hidden box and the
//                        selection (the current object's handles red);
//   ghostscript FOLDER   above, the units drawn for the printer into a memory
//                        DC at the print check's scale; below, ghostscript's
//                        rendering of the same units printed to the PostScript
//                        test printer (FOLDER\ghostscript.bmp, written by the
//                        print check), both at a third of their size.
#include "foundation/files/TFileName.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TUIThreadData.h"
#include "program/label/tests/LabelSample.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

std::unique_ptr<LabelSample::TSampleLabel> gLabel;
std::string gGhostscriptFile;

void Caption(TDC& dc, int x, int y, char const* text) {
  ::SetBkMode(dc.GetHDC(), TRANSPARENT);
  ::TextOutA(dc.GetHDC(), x, y, text, static_cast<int>(std::strlen(text)));
}

void PaintScreen(TDC& dc, TRect const&) {
  LabelSample::TPlacement placement;
  placement.PixelsPerCm = 23;
  placement.Origin = TPoint(15, 30);
  placement.Gap = 15;
  Caption(dc, 15, 6, "Front, back and disc as the label view draws them");
  LabelSample::DrawUnits(dc, *gLabel, placement, false);
}

// The print check's drawing, made at its own scale and shown at a third of it.
void PaintGhostscript(TDC& dc, TRect const&) {
  LabelSample::TPlacement check;
  check.PixelsPerCm = 53;
  check.Origin = TPoint(60, 60);
  check.Gap = 60;
  TSize const extent = check.Extent(*gLabel);
  int const width = extent.cx + 2 * check.Origin.x;
  int const height = extent.cy + 2 * check.Origin.y;
  HDC const screen = dc.GetHDC();
  HDC const memory = ::CreateCompatibleDC(screen);
  HBITMAP const bitmap = ::CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ const old = ::SelectObject(memory, bitmap);
  ::PatBlt(memory, 0, 0, width, height, WHITENESS);
  {
    TDC memoryDc(memory);
    LabelSample::DrawUnits(memoryDc, *gLabel, check, true);
  }
  ::SetStretchBltMode(screen, HALFTONE);
  Caption(dc, 10, 4, "Memory DC, drawn for the printer (300 dpi, 0.45 scale)");
  ::StretchBlt(screen, 10, 24, width / 3, height / 3, memory, 0, 0, width, height, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);

  int const below = 34 + height / 3;
  Caption(dc, 10, below, "PostScript test printer, rendered by ghostscript outside Wine");
  try {
    TDib const rendered{TFileName(gGhostscriptFile.c_str())};
    ::StretchDIBits(screen, 10, below + 20, rendered.Width() / 3, rendered.Height() / 3, 0, 0,
                    rendered.Width(), rendered.Height(), rendered.GetBits(), rendered.GetInfo(),
                    DIB_RGB_COLORS, SRCCOPY);
  } catch (TXGdi const&) {
    // The window says what is missing instead of a picture.
    Caption(dc, 10, below + 40, ("cannot read " + gGhostscriptFile).c_str());
  }
}

std::string TempFolder() {
  char path[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, path);
  return path;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  gLabel = std::make_unique<LabelSample::TSampleLabel>(TempFolder() + "LabelDrawShowcase.bmp");
  int exitCode = 0;
  if (__argc >= 3 && std::string(__argv[1]) == "ghostscript") {
    gGhostscriptFile = std::string(__argv[2]) + "\\ghostscript.bmp";
    exitCode = GraphicsTest::RunShowcase(instance, "Label units: memory DC and ghostscript",
                                         TSize(1010, 600), RGB(255, 255, 255), PaintGhostscript);
  } else {
    exitCode = GraphicsTest::RunShowcase(instance, "Label units", TSize(1010, 380),
                                         RGB(160, 160, 160), PaintScreen);
  }
  gLabel.reset();
  TermThreadGdiResources();
  return exitCode;
}
