// The shipped label templates filled from a CD description, for a person to
// look at:
//   FILE.lab               the three units side by side as the label view
//                          draws them, with a sample CD of the template's
//                          kind (audio, audio and data, data) filled in;
//   FILE.lab print OUT.ps  the same units printed to the PostScript test
//                          printer at their real size, one page each with
//                          the crop marks the template asks for, into OUT.ps
//                          (scripts/template-showcase.sh renders it with
//                          ghostscript).
// Exits with 2 when the file does not open as a label.
#include "foundation/files/TFileName.h"
#include "foundation/persistence/TTaggedStream.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/printing/tests/TestPrinter.h"
#include "framework/window/TUIThreadData.h"
#include "program/label/TLabel.h"
#include "program/label/TLabelFrame.h"
#include "program/label/TLabelUnit.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::unique_ptr<TLabel> gLabel;
std::string gTitle;

// A CD of each kind, as another program would describe it.
std::string Description(std::string const& file) {
  std::string text = "__id__=Carvossa\n";
  bool const data = file.find("\\Data\\") != std::string::npos;
  bool const mixed = file.find("\\AudioData\\") != std::string::npos;
  text += data ? "Type=Data\n" : mixed ? "Type=Mixed\n" : "Type=Audio\n";
  text += data ? "CdTitle=Photographs 2026\n" : "CdTitle=Northern Lights\n";
  text += "CdTextPerformer=The Harbour Quartet\n";
  if (!data) {
    static char const* const titles[] = {"Aurora",
                                         "Low Tide at Kessock",
                                         "The Lighthouse Keeper's Waltz",
                                         "Driftwood",
                                         "Saltmarsh",
                                         "A Long Way North (Reprise)",
                                         "Skerries",
                                         "Fog Bell",
                                         "Nightfall over the Firth",
                                         "Harbour Lights",
                                         "The Last Ferry",
                                         "Homeward"};
    int const lengths[] = {215, 187, 302, 164, 248, 131, 276, 199, 341, 222, 185, 263};
    for (int t = 0; t < 12; ++t) {
      char line[160];
      std::snprintf(line, sizeof line, "TrackTitle(%d)=%s\nTrackLength(%d)=%d\nPause(%d)=%d\n", t,
                    titles[t], t, lengths[t] * 75, t, t == 0 ? 0 : 150);
      text += line;
    }
  }
  if (data || mixed) {
    static char const* const files[] = {"README.TXT", "Album\\",   "Album\\cover.jpg",
                                        "Videos\\",   "setup.exe", "autorun.inf",
                                        "Lyrics.pdf", "Photos\\",  "credits.html"};
    for (char const* name : files) {
      text += std::string("RootContents=") + name + "\n";
    }
    text += "NumFiles=248\n";
  }
  return text;
}

bool Load(std::string const& file) {
  try {
    TFileName const name(file.c_str());
    TTaggedInputStream in(true, name, true);
    if (std::strcmp(in.TypeName.c_str(), kLabelSignature) != 0) {
      return false;
    }
    TUserVariableSet variables;
    variables.AddBuiltInVariables();
    variables.ParseCdDescription(Description(file).c_str(), nullptr);
    gLabel = std::make_unique<TLabel>(nullptr, variables);
    gLabel->PassesOptionsOn = false;
    if (!gLabel->RestoreState(in, name.GetPath(), "cda", 0)) {
      return false;
    }
    gLabel->Variables = variables;
    gLabel->EvaluateVariables();
    return true;
  } catch (...) {
    return false;
  }
}

// Draws one unit with its top-left label point at `origin` (device pixels),
// `perInch` device pixels for every 2540 label units.
void DrawUnit(TDC& dc, TLabelUnit& unit, TPoint const& origin, int perInch, bool printing) {
  HDC const hdc = dc.GetHDC();
  int const saved = ::SaveDC(hdc);
  ::SetMapMode(hdc, MM_ANISOTROPIC);
  ::SetWindowExtEx(hdc, 2540, 2540, nullptr);
  ::SetViewportExtEx(hdc, perInch, -perInch, nullptr);
  ::SetWindowOrgEx(hdc, 0, 0, nullptr);
  ::SetViewportOrgEx(hdc, origin.x, origin.y, nullptr);
  int const unitsPerPixel = 2540 / perInch;
  TLabelDrawContext context;
  context.Printing = printing;
  context.PrintCropMarks = printing && gLabel->Options.PrintCropMarks;
  context.PrintFrameLines = printing && gLabel->Options.PrintFrameLines;
  context.DrawSelection = false;
  context.PreviewMapping = true;
  context.HandleSize = 5 * unitsPerPixel;
  context.ShadowOffset = 4 * unitsPerPixel;
  context.UnitsPerPixelX = context.UnitsPerPixelY = unitsPerPixel;
  context.Variables = &gLabel->Variables;
  context.TrackCount = gLabel->Variables.GetTrackCount();
  unit.Draw(dc, context);
  ::RestoreDC(hdc, saved);
}

int PixelsOf(int labelUnits, int perInch) {
  return static_cast<int>(static_cast<long long>(labelUnits) * perInch / 2540);
}

void PaintScreen(TDC& dc, TRect const&) {
  int const perInch = 60;
  ::SetBkMode(dc.GetHDC(), TRANSPARENT);
  ::TextOutA(dc.GetHDC(), 15, 6, gTitle.c_str(), static_cast<int>(gTitle.size()));
  int x = 15;
  for (int kind : {0, 1, 2}) {
    TLabelUnit& unit = gLabel->GetUnit(kind);
    DrawUnit(dc, unit, TPoint(x, 30), perInch, false);
    x += PixelsOf(unit.GetFrame()->Rect.right, perInch) + 20;
  }
}

// One page per unit, the unit 25 mm from the page's top-left corner.
int Print(std::string const& output) {
  HDC const printer = ::CreateDCA("WINSPOOL", UvelleTest::kTestPrinterName, nullptr, nullptr);
  if (printer == nullptr) {
    return 3;
  }
  int const dpi = ::GetDeviceCaps(printer, LOGPIXELSX);
  TPoint const origin(dpi * 25 * 10 / 254 - ::GetDeviceCaps(printer, PHYSICALOFFSETX),
                      dpi * 25 * 10 / 254 - ::GetDeviceCaps(printer, PHYSICALOFFSETY));
  DOCINFOA info = {};
  info.cbSize = sizeof info;
  info.lpszDocName = gTitle.c_str();
  info.lpszOutput = output.c_str();
  int result = ::StartDocA(printer, &info) > 0 ? 0 : 4;
  for (int kind = 0; kind < 3 && result == 0; ++kind) {
    if (::StartPage(printer) <= 0) {
      result = 4;
      break;
    }
    {
      TDC dc(printer);
      DrawUnit(dc, gLabel->GetUnit(kind), origin, dpi, true);
    }
    if (::EndPage(printer) <= 0) {
      result = 4;
    }
  }
  if (result == 0 && ::EndDoc(printer) <= 0) {
    result = 4;
  }
  ::DeleteDC(printer);
  return result;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  if (__argc < 2 || !Load(__argv[1])) {
    return 2;
  }
  gTitle = __argv[1];
  int exitCode = 0;
  if (__argc >= 4 && std::string(__argv[2]) == "print") {
    exitCode = Print(__argv[3]);
  } else {
    exitCode = GraphicsTest::RunShowcase(instance, "Label template", TSize(1000, 360),
                                         RGB(160, 160, 160), PaintScreen);
  }
  gLabel.reset();
  TermThreadGdiResources();
  return exitCode;
}
