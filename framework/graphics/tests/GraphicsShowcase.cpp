// Paints the graphics layer's objects for a person to look at: the five
// hatch patterns, pens of several widths and styles, the seven interface
// fonts naming themselves, the bitmap file fixtures, program and system
// cursors and icons. Everything is drawn into a pooled off-screen bitmap
// through a memory DC and copied to the window in its paint. It finds its
// fixtures as the tests do, through CARVOSSA_TEST_DATA, which defaults to the
// source tree it was built from.
#include "foundation/system/TModule.h"
#include "foundation/tests/TestData.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TIcon.h"
#include "framework/graphics/TPen.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TUIThreadData.h"

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The painter callback has no parameter for a module, so WinMain leaves the test resource library
// here before the window opens. PaintBitmaps and PaintCursorsAndIcons read it.
HINSTANCE gResources = nullptr;

// Restores the font before returning, so a caller's drawing is not affected. The text has no box
// behind it because the showcase window sets the transparent background mode before it calls the
// painter.
void Label(TDC& dc, int x, int y, char const* text) {
  dc.SelectFont(FontGui);
  dc.TextOutA(x, y, text);
  dc.RestoreFont();
}

void PaintHatches(TDC& dc, int y) {
  struct {
    std::uint8_t const* Pattern;
    char const* Name;
    TColor Fore;
  } const hatches[] = {
      {THatch8x8Brush::Hatch11F1, "Hatch11F1", TColor::Black},
      {THatch8x8Brush::Hatch22F1, "Hatch22F1", TColor::LtBlue},
      {THatch8x8Brush::Hatch13F1, "Hatch13F1", TColor::LtRed},
      {THatch8x8Brush::Hatch22B1, "Hatch22B1", TColor(0, 128, 0)},
      {THatch8x8Brush::Hatch13B1, "Hatch13B1", TColor::LtMagenta},
  };
  int x = 10;
  // Swatches are 150 wide and start 170 apart, so the fifth runs from 690 to 840 and stays inside
  // the 900 wide window.
  for (auto const& h : hatches) {
    THatch8x8Brush brush(h.Pattern, h.Fore, TColor::White);
    dc.FillRect(TRect(x, y, x + 150, y + 60), brush);
    // The frame comes after the fill, which covers the same rectangle and would paint over it. The
    // pen is restored before it goes out of scope, so that the DC does not keep it selected.
    TPen frame(TColor::Black, 1, 0);
    dc.Select(frame);
    dc.DrawFrame(TRect(x, y, x + 150, y + 60));
    dc.RestorePen();
    Label(dc, x, y + 64, h.Name);
    x += 170;
  }
}

void PaintPens(TDC& dc, int y) {
  // The broken styles are all 1 wide because a plain GDI pen draws dashes and dots at that width
  // only; a wider one comes out solid.
  struct {
    int Width;
    int Style;
    TColor Color;
    char const* Name;
  } const pens[] = {
      {1, PS_SOLID, TColor::Black, "1 solid"},     {2, PS_SOLID, TColor::LtRed, "2 solid"},
      {4, PS_SOLID, TColor::LtBlue, "4 solid"},    {8, PS_SOLID, TColor(0, 128, 0), "8 solid"},
      {1, PS_DASH, TColor::Black, "1 dash"},       {1, PS_DOT, TColor::LtMagenta, "1 dot"},
      {1, PS_DASHDOT, TColor::Gray, "1 dash-dot"},
  };
  int x = 10;
  for (auto const& p : pens) {
    TPen pen(p.Color, p.Width, p.Style);
    dc.Select(pen);
    dc.MoveTo(x, y + 10);
    dc.LineTo(x + 100, y + 10);
    // The second line slants, so that wide pens show their ends and thin ones their stepping,
    // which a horizontal line hides.
    dc.MoveTo(x, y + 40);
    dc.LineTo(x + 100, y + 20);
    dc.RestorePen();
    Label(dc, x, y + 48, p.Name);
    x += 122;
  }
}

void PaintFonts(TDC& dc, int y) {
  // Indexed by the EFontType value, so the order must follow the enumeration from FontSmall at 0
  // to FontGuiBold at 6.
  char const* const names[] = {"FontSmall: Small Fonts -8",
                               "FontMedium: Small Fonts -10",
                               "FontMediumBold: Small Fonts -10 bold",
                               "FontLarge: Small Fonts -12",
                               "FontLargeBold: Small Fonts -12 bold",
                               "FontGui: default GUI font",
                               "FontGuiBold: default GUI font bold"};
  int x = 10;
  int row = y;
  for (int type = FontSmall; type <= FontGuiBold; ++type) {
    dc.SelectFont(static_cast<EFontType>(type));
    dc.TextOutA(x, row, names[type]);
    dc.RestoreFont();
    row += 22;
    // After five rows of 22 the list continues in a second column at the starting height. The
    // first column thus ends 110 below y, just above the bitmaps at 320.
    if (type == FontLargeBold) {
      x = 440;
      row = y;
    }
  }
}

void PaintBitmaps(TDC& dc, int y) {
  char const* const files[] = {"rgb24.bmp", "topdown24.bmp", "bitfields16.bmp", "core4.bmp"};
  int x = 10;
  for (char const* file : files) {
    // A fixture that cannot be loaded shows its error text in its own place, and the remaining
    // ones are still painted.
    try {
      TDib dib(TFileName(GraphicsTest::DataPath(file).c_str()));
      // A whole-number factor keeps the pixels square: an image 2 high is enlarged 32 times to 64.
      // The height is always drawn as 64, so proportions are exact only if the image's height
      // divides 64.
      int const scale = 64 / dib.Height();
      dc.StretchDIBits(TRect(x, y, x + dib.Width() * scale, y + 64),
                       TRect(0, 0, dib.Width(), dib.Height()), dib);
    } catch (TXGdi const& e) {
      Label(dc, x, y + 20, e.why().c_str());
    }
    Label(dc, x, y + 68, file);
    x += 160;
  }
  TDib resource(gResources, 200);
  // The source rectangle is written out as 2 by 2, so replacing resource 200 by another size means
  // changing it here.
  dc.StretchDIBits(TRect(x, y, x + 64, y + 64), TRect(0, 0, 2, 2), resource);
  Label(dc, x, y + 68, "resource 200");
}

void PaintCursorsAndIcons(TDC& dc, int y) {
  struct {
    int Number;
    char const* Name;
  } const cursors[] = {{17015, "17015"}, {17016, "17016"}, {17017, "17017"}, {32000, "32000"},
                       {32007, "32007"}, {32009, "32009"}, {32010, "32010"}};
  int x = 10;
  for (auto const& c : cursors) {
    // The wrapper lives for one turn of the loop, so each cursor is drawn before the next is
    // loaded.
    TCursor cursor(Uvelle::LoadFrameworkCursor(c.Number), BorrowHandle);
    dc.DrawCursor(x, y, cursor, 32, 32);
    Label(dc, x, y + 36, c.Name);
    x += 70;
  }
  TIcon quarters(gResources, TResId(100));
  dc.DrawIconEx(x, y, quarters);
  Label(dc, x, y + 36, "icon 100");
  x += 80;
  // A null module asks for the system's own icon. IDI_APPLICATION is a small number in pointer
  // form, and the cast gives it the narrow-string type that TResId takes, whichever character set
  // the build uses.
  TIcon application(nullptr, TResId(reinterpret_cast<char const*>(IDI_APPLICATION)));
  dc.DrawIcon(x, y, application);
  Label(dc, x, y + 36, "IDI_APPLICATION");
}

// The layout is fixed and ignores the client rectangle. Each number is the top of a band, and a
// band has to end above the next: the bitmaps start at 320 and their labels at 388, before the
// cursors at 430.
void Paint(TDC& dc, TRect const&) {
  PaintHatches(dc, 10);
  PaintPens(dc, 110);
  PaintFonts(dc, 190);
  PaintBitmaps(dc, 320);
  PaintCursorsAndIcons(dc, 430);
}

} // namespace

// Everything the painter uses has to be in place before RunShowcase, because the window paints as
// soon as its messages are pumped. That call returns once the window is closed, and the teardown
// then goes in reverse.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (std::getenv("CARVOSSA_TEST_DATA") == nullptr) {
    // A value already set by the user wins. The two literals are joined by the compiler, so
    // CARVOSSA_SOURCE_DIR must be defined as a quoted string.
    _putenv("CARVOSSA_TEST_DATA=" CARVOSSA_SOURCE_DIR);
  }
  VeryFirstInit(nullptr);
  auto* const resources = new TModule((ProgramFolder() + "CommonRsc_Kv.dll").c_str(), true, false);
  SetCommonRsc(resources, true);
  gResources = ::LoadLibraryA((ProgramFolder() + "GraphicsTestRsc.dll").c_str());

  int const exitCode = GraphicsTest::RunShowcase(instance, "Uvelle graphics", TSize(900, 540),
                                                 RGB(255, 255, 255), Paint);
  // The GDI resources go first, while the common resource module is still registered. The module
  // is then unregistered before it is deleted, so no dangling pointer stays behind.
  TermThreadGdiResources();
  SetCommonRsc(nullptr, false);
  delete resources;
  return exitCode;
}
