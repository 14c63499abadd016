/*
 * Prints the current unit of a label view, previews it on the screen and draws whole labels into a
 * window. PrintLabel runs the dialog, which writes the chosen positions into a bit mask; the
 * printout turns the mask into origins, and the pane draws one copy at each. The preview sends the
 * same printout through a preview DC, so both share PrintPage and PaintPositions. They also share
 * the pane's Printing and Preview flags and the label's serial number, which local guard objects
 * reset even when a drawing throws. DrawAllUnits takes a separate path through DrawUnitAt.
 */
#include "program/label/LabelPrinting.h"

#include "foundation/errors/TException.h"
#include "framework/docview/TDocManager.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/printing/TPreview.h"
#include "framework/printing/TPrintDC.h"
#include "framework/printing/TPrinterComboBox.h"
#include "framework/valueedit/TValueEditors.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TLayoutWindow.h"
#include "framework/window/TUIThreadData.h"
#include "program/label/PrinterCalibration.h"
#include "program/label/TLabel.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TLabelFrame.h"
#include "program/label/TLabelPageLayoutDialog.h"
#include "program/label/TLabelUnit.h"
#include "program/label/TLabelView.h"
#include "program/shell/FailureReports.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/OkApplyDialog.h"
#include "program/shell/ProgramGlobals.h"

#include <algorithm>
#include <memory>

namespace {

TPrintFailureReporter g_reporter = nullptr;

// A reporter that has been set replaces ReportFailure altogether. The text it gets belongs to a
// local string, so it must copy what it wants to keep.
void ReportPrintFailure(AException const& failure) {
  if (g_reporter != nullptr) {
    // The text the warning leads with: the exception's own, else the
    // system exception's message.
    TString<char> text = failure.why();
    if (auto const* const system = dynamic_cast<TException const*>(&failure);
        text.IsEmpty() && system != nullptr) {
      text = TString<char>(system->GetText());
    }
    g_reporter(text.c_str());
    return;
  }
  ReportFailure(failure, TReportTime::kNow);
}

// Without printer data the strings stay as they were; the printout's constructor takes an empty
// device name as the sign to skip the calibration lookup.
void ReadDeviceNames(TPrinter& printer, TString<char>& driver, TString<char>& device,
                     TString<char>& output) {
  if (printer.GetData() != nullptr) {
    printer.GetData()->GetDeviceNames(driver, device, output);
  }
}

} // namespace

// Null brings back the normal failure report.
void SetPrintFailureReporter(TPrintFailureReporter reporter) {
  g_reporter = reporter;
}

// --- The printout ------------------------------------------------------------------------------

TLabelPrintout::TLabelPrintout(TLabelPane* pane, std::uint32_t mask, TPrinter& printer, int kind,
                               bool landscape)
    : TPrintout(ProgramText(kTextFrontTitle + std::clamp(kind, 0, 2))), Mask(mask), Pane(pane) {
  TString<char> driver;
  TString<char> device;
  TString<char> output;
  ReadDeviceNames(printer, driver, device, output);
  if (!device.IsEmpty()) {
    CalibrationRegistry().Lookup(driver.c_str(), device.c_str(), output.c_str(), landscape, true);
  }
  if (TCalibrationEntry const* const entry = GetCurrentCalibration()) {
    // The factor 10 brings the entry to hundredths of a millimetre, the unit of the origins: an
    // entry of (3, 2) gives an offset of (-30, 20).
    SetOffset(TPoint(-10 * entry->Offset.x, 10 * entry->Offset.y));
  }
  // The values of DMORIENT_LANDSCAPE and DMORIENT_PORTRAIT.
  SetOrientation(landscape ? 2 : 1);
}

TLabelPrintout::~TLabelPrintout() = default;

void TLabelPrintout::GetDialogInfo(int& minPage, int& maxPage, int& fromPage, int& toPage) {
  minPage = maxPage = fromPage = toPage = 0;
}

// The chosen positions share one sheet, so there is no second page however many bits are set.
bool TLabelPrintout::HasPage(int page) {
  return page == 1;
}

// Bit i stands for position i, and bits beyond the layout's positions are ignored. Mask 5 picks
// positions 0 and 2. A position of (100, 50) with an offset of (-30, 20) becomes (970, -480): y is
// negated because positions count downwards and the drawing's y points up.
std::vector<TPoint> TLabelPrintout::Origins(TLabelPageLayout const& layout) const {
  std::vector<TPoint> origins;
  TPoint const offset = GetOffset();
  for (int i = 0; i < 32; ++i) {
    if ((Mask & (1u << i)) != 0 && i < static_cast<int>(layout.Positions.size())) {
      TSize const& p = layout.Positions[static_cast<std::size_t>(i)];
      origins.emplace_back(10 * p.cx + offset.x, -10 * p.cy + offset.y);
    }
  }
  return origins;
}

void TLabelPrintout::PrintPage(int, TRect& band, unsigned) {
  TPrintDC* const dc = GetPrintDC();
  if (dc == nullptr || Pane == nullptr) {
    return;
  }
  TLabelUnit& unit = Pane->GetView().CurrentUnit();
  std::vector<TPoint> const origins = Origins(unit.PageLayout);
  if (dynamic_cast<TPrintPreviewDC*>(dc) != nullptr) {
    // The preview DC maps the printer's page onto the screen's by itself:
    // extents set on its screen side would undo that.
    struct TEnd {
      TLabelPane& Pane;
      // Runs after PaintPositions has returned, whose own guard must still see Preview set to put
      // the serial number back.
      ~TEnd() { Pane.Preview = false; }
    } const end{*Pane};
    Pane->Preview = true;
    Pane->PaintPositions(*dc, origins);
    return;
  }
  HDC const hdc = dc->GetHDC();
  TSize const page = GetPageSize();
  // The mode comes before the extents, since GDI ignores extents in the fixed mapping modes. Equal
  // window and viewport extents make one logical unit one printer dot.
  int const oldMode = ::SetMapMode(hdc, MM_ISOTROPIC);
  SIZE oldWindow;
  SIZE oldViewport;
  ::SetWindowExtEx(hdc, page.cx, page.cy, &oldWindow);
  ::SetViewportExtEx(hdc, page.cx, page.cy, &oldViewport);
  ::IntersectClipRect(hdc, 0, 0, page.cx, page.cy);
  ::DPtoLP(hdc, reinterpret_cast<POINT*>(&band), 2);
  // A drawing that throws leaves the DC and the pane as they were.
  struct TRestore {
    HDC Dc;
    int Mode;
    SIZE Window;
    SIZE Viewport;
    TLabelPane& Pane;
    // The extents go back while the isotropic mode still accepts them, the mode last.
    ~TRestore() {
      Pane.Preview = false;
      ::SetWindowExtEx(Dc, Window.cx, Window.cy, nullptr);
      ::SetViewportExtEx(Dc, Viewport.cx, Viewport.cy, nullptr);
      ::SetMapMode(Dc, Mode);
    }
  } const restore{hdc, oldMode, oldWindow, oldViewport, *Pane};
  Pane->PaintPositions(*dc, origins);
}

void MapHundredthsOfMillimetre(TDC& dc) {
  // MM_HIMETRIC would go through HORZSIZE and VERTSIZE, which drivers give
  // in whole millimetres: a label would print up to a few tenths of a
  // millimetre too large or too small. The resolution is exact.
  int const dotsX = dc.GetDeviceCaps(LOGPIXELSX);
  int const dotsY = dc.GetDeviceCaps(LOGPIXELSY);
  // This mode scales each axis by its own resolution, so a printer with different dots per inch
  // across and down still prints true sizes. It must be set before the extents.
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(TSize(2540, 2540));
  // 2540 hundredths of a millimetre are one inch. At 600 dots per inch, 254 units become 60 dots.
  // The negative height makes y point up.
  dc.SetViewportExt(TSize(dotsX, -dotsY));
}

// --- The pane's print branch --------------------------------------------------------------------

void TLabelPane::PaintPositions(TDC& dc, std::vector<TPoint> const& origins) {
  TLabel& label = View.GetLabelDocument();
  TLabelUnit& unit = View.CurrentUnit();
  // Also when a drawing throws: the pane paints the screen again and a
  // preview leaves the counter as it found it.
  struct TEnd {
    // Counter refers to the label's own serial number and Before is its value on entry. A preview
    // puts that value back, while a real print leaves the number advanced.
    TLabelPane& Pane;
    std::int32_t& Counter;
    std::int32_t const Before;
    ~TEnd() {
      Pane.Printing = false;
      if (Pane.Preview) {
        Counter = Before;
      }
    }
  } const end{*this, label.Options.SerialNumber, label.Options.SerialNumber};
  Printing = true;
  // The number rises once for the run and once more for each copy: from 10, two origins print 12
  // and 13, and a real print leaves 13 behind.
  ++label.Options.SerialNumber;
  for (TPoint const& origin : origins) {
    ++label.Options.SerialNumber;
    // Evaluated anew before each copy, because the serial number differs from one to the next. The
    // false asks for values even if the screen shows the variables' codes.
    unit.EvaluateVariables(false, label.Variables, label.Options.SerialNumber);
    DrawPage(dc, origin);
  }
}

// --- The print command --------------------------------------------------------------------------

TPrinter& TLabelView::GetPrinter() {
  // Made at the first use and kept by the view, so the printer's settings carry over from one
  // print command to the next.
  if (Printer == nullptr) {
    Printer =
        std::make_unique<TPrinter>(GetUIThreadData() ? GetUIThreadData()->Application : nullptr);
  }
  return *Printer;
}

// The preset index 0 and mask 1 mean the first position, which holds if the user picks no other.
// Returns true for OK alone; the view itself is the parent when there is no main window.
bool TLabelView::RunPrintDialog(TLabel& label, TPrinter& printer, int* index, std::uint32_t* mask) {
  *index = 0;
  *mask = 1;
  TWindow* const main = ProgramMainWindow();
  TLabelPrintDialog dialog(main != nullptr ? main : this, label, GetPane(), printer, index, mask);
  dialog.PreviewFirst = PreviewFirst;
  return dialog.Execute() == IDOK;
}

void TLabelView::PrintLabel() {
  TLabel& label = GetLabelDocument();
  TPrinter& printer = GetPrinter();
  int index = 0;
  std::uint32_t mask = 1;
  if (!RunPrintDialog(label, printer, &index, &mask)) {
    return;
  }
  TLabelUnit& unit = CurrentUnit();
  // The constructor stands inside the try as well, so a failure in the calibration lookup is
  // reported like one from the printing.
  try {
    TLabelPrintout printout(GetPane(), mask, printer, unit.PageLayout.Kind,
                            unit.PageLayout.Landscape);
    printer.Print(ProgramMainWindow(), printout, false);
  } catch (AException const& failure) {
    ReportPrintFailure(failure);
  } catch (...) {
    // Anything else is dropped: the printer classes have reported their own.
  }
  // Printing left the variables evaluated for paper and the serial number changed, so the screen's
  // texts are brought up to date, after a failure too.
  RefreshVariables();
}

// --- The print dialog ---------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TLabelPrintDialog, Dialog)
EV_COMMAND(kPrintSetup, CmSetup), EV_COMMAND(kPrintPreview, CmPreview), END_RESPONSE_TABLE;

// Layout is a copy of the current unit's, and the position chooser works on that copy. Index and
// Mask belong to the caller and must outlive the dialog, which writes to them while it runs.
// Copies and Preview stay null until SetupWindow.
TLabelPrintDialog::TLabelPrintDialog(TWindow* parent, TLabel& label, TLabelPane* pane,
                                     TPrinter& printer, int* index, std::uint32_t* mask)
    : Dialog(parent, kLabelPrintDialog, GetLocalizedRsc()), Label(label), Pane(pane),
      Layout(label.CurrentUnit->PageLayout), Printer(printer), Index(index), Mask(mask),
      Printers(new TPrinterComboBox(this, kPrintPrinter, printer)) {
  SetIdentity("LabelPrintDialog");
  CreateStaticText(kPrintHint);
  CreateButton(kPrintSetup);
  CreateButton(kPrintPreview);
  CreateBitmapButton(IDOK, ProgramBitmap::Ok);
  CreateBitmapButton(IDCANCEL, ProgramBitmap::Cancel);
}

TLabelPrintDialog::~TLabelPrintDialog() = default;

void TLabelPrintDialog::SetupWindow() {
  Dialog::SetupWindow();
  SetSizeHint(kPrintPrinter, "x");
  Copies = TRealNumberEditControl::New(this, kPrintCopies, nullptr, 1, 1, 999, 0);
  Attach(Copies, nullptr);
  Preview = new TLabelPageLayoutPreview(this, kPrintPositions, false, &Layout, OnSelection, this);
  // Matches the index 0 and mask 1 that RunPrintDialog has set, so the picture and the result
  // agree before the first click.
  Preview->Current = 0;
  Preview->Mask = 1;
  Attach(Preview, nullptr);
  // With a single position there is nothing to choose.
  if (Layout.Positions.size() == 1) {
    EnableControl(kPrintHint, false);
    Preview->Enabled = false;
  }
  // Posted, not called, so that the dialog's setup finishes before the preview starts its modal
  // run.
  if (PreviewFirst) {
    ::PostMessageA(GetHandle(), WM_COMMAND, kPrintPreview, 0);
  }
}

// The dialog arrives through data, since this is a static callback. The choice is stored at once,
// so CmPreview sees it while the dialog is open; after a cancel PrintLabel does not use it.
void TLabelPrintDialog::OnSelection(int current, std::uint32_t mask, int phase, void* data) {
  auto* const dialog = static_cast<TLabelPrintDialog*>(data);
  if (phase == 0) {
    *dialog->Index = current;
    *dialog->Mask = mask;
  }
}

void TLabelPrintDialog::CmSetup() {
  Printer.Setup(this);
}

void TLabelPrintDialog::CloseWindow(int retVal) {
  // The number is read before the base class closes the window that holds the edit field. A cancel
  // leaves the printer's copies alone.
  if (retVal == IDOK && Copies != nullptr && Printer.GetData() != nullptr) {
    int copies = 1;
    Copies->GetValue(&copies, true);
    Printer.GetData()->Copies = copies;
  }
  Dialog::CloseWindow(retVal);
}

namespace {

// The preview's frame: destroying it ends the application's modal run.
class TPreviewFrame : public TFrameWindow {
public:
  TPreviewFrame(TWindow* parent, char const* title, TWindow* client)
      : TFrameWindow(parent, title, client) {}
  void CleanupWindow() override {
    // Answers the BeginModal in CmPreview. It sits in the cleanup so that the run ends whichever
    // way the frame is closed.
    if (TApplication* const application = GetApplication()) {
      application->EndModal(IDCANCEL);
    }
    TFrameWindow::CleanupWindow();
  }
  // Esc leaves the preview as it leaves a dialog, wherever the focus is.
  bool PreProcessMsg(MSG& msg) override {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      ::PostMessageA(GetHandle(), WM_CLOSE, 0, 0);
      // The key counts as handled and goes no further; the posted WM_CLOSE closes the frame
      // afterwards.
      return true;
    }
    return TFrameWindow::PreProcessMsg(msg);
  }
};

} // namespace

void PlacePreviewPage(TLayoutWindow& client, TWindow& page, TSize const& pageSize) {
  // An empty size has no proportions, and its zero would be a divisor below.
  if (pageSize.cx <= 0 || pageSize.cy <= 0) {
    return;
  }
  // The page keeps the paper's proportions: the longer side fills the
  // client less the margins and the other follows as a percentage of it.
  TLayoutMetrics metrics;
  metrics.X.Set(EdgeLeft, RelAfter, nullptr, EdgeLeft, 15);
  metrics.Y.Set(EdgeTop, RelAfter, nullptr, EdgeTop, 15);
  // For 4960 by 7016 dots the height fills the client and the width is 4960 * 100 / 7016 = 70
  // percent of it, the fraction dropped. A square page takes the other branch with 100 percent.
  if (pageSize.cx < pageSize.cy) {
    metrics.Height.Set(EdgeBottom, RelBefore, nullptr, EdgeBottom, 15);
    metrics.Width.Set(EdgeWidth, RelPercentOf, &page, EdgeHeight, pageSize.cx * 100 / pageSize.cy);
  } else {
    metrics.Width.Set(EdgeRight, RelBefore, nullptr, EdgeRight, 15);
    metrics.Height.Set(EdgeHeight, RelPercentOf, &page, EdgeWidth, pageSize.cy * 100 / pageSize.cx);
  }
  client.SetChildLayoutMetrics(page, metrics);
}

void TLabelPrintDialog::CmPreview() {
  TPrintDialog::TData* const data = Printer.GetData();
  if (data == nullptr) {
    return;
  }
  if (DEVMODEA* const mode = data->DevMode()) {
    // Written before the DC is created from this device mode, so that the page size read from the
    // DC has the layout's orientation.
    mode->dmOrientation = static_cast<short>(Layout.Landscape ? 2 : 1);
  }
  TString<char> driver;
  TString<char> device;
  TString<char> output;
  data->GetDeviceNames(driver, device, output);
  std::unique_ptr<TPrintDC> dc;
  try {
    dc = std::make_unique<TPrintDC>(driver.c_str(), device.c_str(), output.c_str(),
                                    data->GetDevMode());
  } catch (TException const&) {
    // No printer DC, no preview.
    return;
  }
  if (dc->GetHDC() == nullptr) {
    return;
  }
  // HORZRES and VERTRES give the printable area in dots, not the whole sheet.
  TSize pageSize(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
  TLabelPrintout printout(Pane, *Mask, Printer, Layout.Kind, Layout.Landscape);
  TLabelUnit& unit = *Label.CurrentUnit;
  // Shows values in place of codes for the time of the preview; the last line of this method goes
  // back to the label's own setting.
  unit.EvaluateVariables(false, Label.Variables, Label.Options.SerialNumber);
  auto* const client = new TLayoutWindow(nullptr);
  client->SetBkgndColor(TColor::SysAppWorkspace);
  auto* const page = new TPreviewPage(client, printout, *dc, pageSize, 1);
  PlacePreviewPage(*client, *page, pageSize);
  auto* const frame = new TPreviewFrame(this, ProgramText(kTextPreviewCaption), client);
  frame->GetAttr().W = 520;
  frame->GetAttr().H = 700;
  if (frame->Create()) {
    frame->ShowWindow(SW_SHOW);
    if (TApplication* const application = GetApplication()) {
      // Holds this method until the frame is cleaned up. The preview page works with printout and
      // dc, which are locals here and must live as long as it does.
      application->BeginModal(frame);
    }
  }
  unit.EvaluateVariables(Label.Options.ShowCodes, Label.Variables, Label.Options.SerialNumber);
}

// --- The whole label ----------------------------------------------------------------------------

void DrawUnitAt(TLabelUnit& unit, TWindow& window, TDC& dc, TPoint const& origin, float scale,
                TUserVariableSet& variables) {
  HDC const hdc = dc.GetHDC();
  // Saves the caller's mapping mode together with whatever the drawing changes; RestoreDC at the
  // end brings it back.
  int const saved = ::SaveDC(hdc);
  ::SetMapMode(hdc, MM_HIMETRIC);
  // Two points one pixel apart, converted to hundredths of a millimetre, give the size of a pixel.
  // The y difference is taken the other way round because y points up in this mode.
  POINT pixel[2] = {{0, 0}, {1, 1}};
  ::DPtoLP(hdc, pixel, 2);
  auto context = std::make_unique<TLabelDrawContext>();
  context->Scale = scale;
  context->Origin = origin;
  context->DrawSelection = false;
  context->HandleSize = 0;
  // At least 1, since on a very fine device a pixel can round to 0. Where a pixel is 26 units
  // wide, the shadow offset below becomes 104, or four pixels.
  context->UnitsPerPixelX = std::max(1, static_cast<int>(pixel[1].x - pixel[0].x));
  context->UnitsPerPixelY = std::max(1, static_cast<int>(pixel[0].y - pixel[1].y));
  context->ShadowOffset = 4 * context->UnitsPerPixelX;
  // Null when the window is not a label pane.
  context->Pane = dynamic_cast<TLabelPaneServices*>(&window);
  context->Variables = &variables;
  context->TrackCount = variables.GetTrackCount();
  unit.Draw(dc, *context);
  ::RestoreDC(hdc, saved);
}

void DrawAllUnits(TLabel& label, TWindow& window, TDC& dc) {
  // Each of the three units must already have its frame, since the sizes are taken from it.
  TRect const front = label.Front.GetFrame()->Rect;
  TRect const back = label.Back.GetFrame()->Rect;
  TRect const disc = label.Disc.GetFrame()->Rect;
  auto width = [](TRect const& r) { return std::abs(r.right - r.left); };
  auto height = [](TRect const& r) { return std::abs(r.bottom - r.top); };
  // The additions are margins of 1000, or 10 mm before scaling: one on each side, and four in the
  // height for above, below and the two gaps.
  int const neededWidth = std::max({width(front), width(back), width(disc)}) + 2000;
  int const neededHeight = height(front) + height(back) + height(disc) + 4000;
  HDC const hdc = dc.GetHDC();
  // The mode is switched just to convert the client area, then put back; DrawUnitAt sets its own.
  int const saved = ::SaveDC(hdc);
  ::SetMapMode(hdc, MM_HIMETRIC);
  TRect client = window.GetClientRect();
  ::DPtoLP(hdc, reinterpret_cast<POINT*>(&client), 2);
  ::RestoreDC(hdc, saved);
  // The smaller ratio lets the stack fit both ways.
  float const scale =
      std::min(static_cast<float>(std::abs(client.Width())) / static_cast<float>(neededWidth),
               static_cast<float>(std::abs(client.Height())) / static_cast<float>(neededHeight));
  int const m = static_cast<int>(scale * 1000);
  // y points up: a frame's bottom minus its top is its height negated.
  int const yBack = static_cast<int>(scale * static_cast<float>(front.bottom - front.top)) - 2 * m;
  // Each origin lies one frame height and one margin below the previous one. With a scale of 0.1
  // and heights of 12000 and 11800 for front and back, m is 100, the front starts at -100, the
  // back at -1200 - 200 = -1400 and the disc at -1180 - 1400 - 100 = -2680.
  int const yDisc =
      static_cast<int>(scale * static_cast<float>(back.bottom - back.top)) + yBack - m;
  DrawUnitAt(label.Front, window, dc, TPoint(m, -m), scale, label.Variables);
  DrawUnitAt(label.Back, window, dc, TPoint(m, yBack), scale, label.Variables);
  DrawUnitAt(label.Disc, window, dc, TPoint(m, yDisc), scale, label.Variables);
}
