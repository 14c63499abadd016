/*
 * Prints a reference cross and turns the measured position of its centre into the offset of one
 * registry entry. The dialog keeps no copy of the offset: a lookup makes an entry current, Refresh
 * shows it, and Store writes the edit fields back into whichever entry is current. A lookup
 * therefore has to follow each change of printer or orientation before the next Store.
 * CalibratePrinter wraps the whole run and undoes it from a copy of the registry.
 */
#include "program/label/TCalibratePrinterDialog.h"

#include "foundation/core/NumericUtilities.h"
#include "framework/printing/TPrintDC.h"
#include "framework/printing/TPrinterComboBox.h"
#include "framework/valueedit/TValueEditors.h"
#include "framework/window/TUIThreadData.h"
#include "program/label/LabelDrawing.h"
#include "program/label/PrinterCalibration.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/OkApplyDialog.h"
#include "program/shell/ProgramGlobals.h"

#include <cstring>

namespace {

// Makes the entry of this printer and orientation the current one, appending it when there is
// none. Without printer data or a device name it returns false and leaves the registry, with its
// current index, as it was.
bool LookUpPrinter(TPrinter& printer, bool landscape) {
  if (printer.GetData() == nullptr) {
    return false;
  }
  TString<char> driver;
  TString<char> device;
  TString<char> output;
  printer.GetData()->GetDeviceNames(driver, device, output);
  if (device.IsEmpty()) {
    return false;
  }
  CalibrationRegistry().Lookup(driver.c_str(), device.c_str(), output.c_str(), landscape, true);
  return true;
}

} // namespace

// --- The cross --------------------------------------------------------------------------------

TCrossPrintout::TCrossPrintout() : TPrintout(ProgramText(kTextCrossTitle)) {}

// The cross offers no range to choose from; its single page is fixed by HasPage and by the limits
// CmPrintCross sets.
void TCrossPrintout::GetDialogInfo(int& minPage, int& maxPage, int& fromPage, int& toPage) {
  minPage = maxPage = fromPage = toPage = 0;
}

bool TCrossPrintout::HasPage(int page) {
  return page == 1;
}

void TCrossPrintout::PrintPage(int, TRect& band, unsigned) {
  TPrintDC* const dc = GetPrintDC();
  if (dc == nullptr) {
    return;
  }
  HDC const hdc = dc->GetHDC();
  TSize const page = GetPageSize();
  // The mode comes before the extents, because GDI ignores SetViewportExtEx in the modes with
  // fixed scales.
  int const oldMode = ::SetMapMode(hdc, MM_ISOTROPIC);
  SIZE window;
  ::GetWindowExtEx(hdc, &window);
  SIZE oldViewport;
  ::SetViewportExtEx(hdc, page.cx, page.cy, &oldViewport);
  ::IntersectClipRect(hdc, 0, 0, window.cx, window.cy);
  ::DPtoLP(hdc, reinterpret_cast<POINT*>(&band), 2);
  // The page is cleared while the window's own units still apply; the rectangle would mean
  // something else after the switch to hundredths of a millimetre.
  RECT const whole = {0, 0, window.cx, window.cy};
  ::FillRect(hdc, &whole, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  int const saved = ::SaveDC(hdc);
  // Hundredths of a millimetre with y up at the printer's own resolution:
  // MM_HIMETRIC goes through the page's size in whole millimetres, which
  // puts the cross's centre a pixel or two beside 70 mm, and the cross is
  // the measure of every other print.
  ::SetMapMode(hdc, MM_ANISOTROPIC);
  ::SetWindowOrgEx(hdc, 0, 0, nullptr);
  ::SetViewportOrgEx(hdc, 0, 0, nullptr);
  ::SetWindowExtEx(hdc, 2540, 2540, nullptr);
  ::SetViewportExtEx(hdc, dc->GetDeviceCaps(LOGPIXELSX), -dc->GetDeviceCaps(LOGPIXELSY), nullptr);
  {
    // With 2540 units to the inch, 7000 units are 70 mm, about 1654 pixels at 600 dpi. The arms
    // run from 50 to 90 mm and cross at 70; y is negative because the page lies below the origin.
    // The select object is declared after the pen and so is destroyed before it, and both are gone
    // before RestoreDC.
    TLabelPen const pen(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    TLabelGdiSelect const select(hdc, pen);
    ::MoveToEx(hdc, 5000, -7000, nullptr);
    ::LineTo(hdc, 9000, -7000);
    ::MoveToEx(hdc, 7000, -5000, nullptr);
    ::LineTo(hdc, 7000, -9000);
    char const* const note = ProgramText(kTextCrossNote);
    ::TextOutA(hdc, 5000, -5000, note, static_cast<int>(std::strlen(note)));
  }
  ::RestoreDC(hdc, saved);
  ::SetWindowExtEx(hdc, window.cx, window.cy, nullptr);
  ::SetViewportExtEx(hdc, oldViewport.cx, oldViewport.cy, nullptr);
  ::SetMapMode(hdc, oldMode);
}

// --- The dialog --------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TCalibratePrinterDialog, Dialog)
EV_COMMAND(kCalibratePrintCross, CmPrintCross), EV_COMMAND(kCalibrateSetup, CmSetup),
    EV_COMMAND(kCalibratePortrait, CmOrientation),
    EV_COMMAND(kCalibrateLandscape, CmOrientation), END_RESPONSE_TABLE;

TCalibratePrinterDialog::TCalibratePrinterDialog(TWindow* parent, TPrinter& printer)
    : Dialog(parent, kCalibrateDialog, GetLocalizedRsc()), Printer(printer),
      Printers(new TPrinterComboBox(this, kCalibratePrinter, printer)) {
  SetIdentity("CalibratePrinterDialog");
  CreateIconControl(kCalibrateIconX, 379, true, GetCommonRsc());
  CreateIconControl(kCalibrateIconY, 380, true, GetCommonRsc());
  CreateButton(kCalibratePrintCross);
  CreateButton(kCalibrateSetup);
  CreateRadioGroup(kCalibratePortrait, 2, 0, 0, 1);
  CreateBitmapButton(IDOK, ProgramBitmap::Ok);
  CreateBitmapButton(IDCANCEL, ProgramBitmap::Cancel);
}

// The fields are made here and not in the constructor, so X and Y stay null until then. Refresh
// comes last because it fills both fields but tests only X.
void TCalibratePrinterDialog::SetupWindow() {
  Dialog::SetupWindow();
  X = TRealNumberEditControl::New(this, kCalibrateX, nullptr, 0, 0, 20, 2);
  X->AllowHistory("x", 10, false);
  Attach(X, nullptr);
  Y = TRealNumberEditControl::New(this, kCalibrateY, nullptr, 0, 0, 20, 2);
  Y->AllowHistory("y", 10, false);
  Attach(Y, nullptr);
  Refresh();
}

bool TCalibratePrinterDialog::IsLandscapeChosen() {
  return ::IsDlgButtonChecked(GetHandle(), kCalibrateLandscape) == BST_CHECKED;
}

void TCalibratePrinterDialog::Refresh() {
  if (X == nullptr) {
    return;
  }
  LookUpPrinter(Printer, IsLandscapeChosen());
  TCalibrationEntry const* const entry = GetCurrentCalibration();
  // Showing the values must not store them back.
  Refreshing = true;
  // The fields hold centimetres and the entry tenths of a millimetre, with 7 cm as the ideal
  // place. An offset of (25, -10) shows as 7.25 and 6.90, and an untouched entry as 7 and 7.
  X->SetValue(entry != nullptr ? entry->Offset.x / 100.0 + 7 : 0.0, false, false, false);
  Y->SetValue(entry != nullptr ? entry->Offset.y / 100.0 + 7 : 0.0, false, false, false);
  Refreshing = false;
}

// Writes both fields into the current entry, even when only one has changed. It does nothing
// without an entry, before the fields exist, or while Refresh is filling them.
void TCalibratePrinterDialog::Store() {
  TCalibrationEntry* const entry = GetCurrentCalibration();
  if (entry == nullptr || X == nullptr || Refreshing) {
    return;
  }
  double x = 0;
  double y = 0;
  X->GetValue(&x, true);
  Y->GetValue(&y, true);
  // The reverse of Refresh: 7.13 cm becomes 13, which is 1.3 mm too far. The rounding matters
  // because (7.13 - 7) * 100 may come out just below 13, and a plain cast would then store 12.
  entry->Offset = TPoint(static_cast<int>(RoundToClosestInteger((x - 7) * 100)),
                         static_cast<int>(RoundToClosestInteger((y - 7) * 100)));
  entry->Landscape = IsLandscapeChosen();
}

// Each new value goes straight into the registry, so a later Cancel depends on the copy
// CalibratePrinter holds.
bool TCalibratePrinterDialog::OnNewControlValue(int, double, bool) {
  Store();
  return true;
}

LRESULT TCalibratePrinterDialog::EvCommand(UINT id, HWND control, UINT code) {
  // The base class handles the notification first, since Refresh then reads the device names from
  // Printer.
  LRESULT const result = Dialog::EvCommand(id, control, code);
  if (id == kCalibratePrinter && code == CBN_SELCHANGE) {
    Refresh();
  }
  return result;
}

void TCalibratePrinterDialog::CmOrientation() {
  Refresh();
}

void TCalibratePrinterDialog::CmSetup() {
  Printer.Setup(this);
}

void TCalibratePrinterDialog::CmPrintCross() {
  TCrossPrintout cross;
  // The orientation comes from the current entry, so the cross is printed the way its offset is
  // filed: 2 for landscape, 1 for portrait.
  if (TCalibrationEntry const* const entry = GetCurrentCalibration()) {
    cross.SetOrientation(entry->Landscape ? 2 : 1);
  }
  if (Printer.GetData() != nullptr) {
    Printer.GetData()->MinPage = 1;
    Printer.GetData()->MaxPage = 1;
  }
  Printer.Print(this, cross, false);
  // The orientation the user chose, as the refresh looks it up: a fixed
  // portrait lookup here would make the next store write the landscape
  // measurement into the portrait entry.
  LookUpPrinter(Printer, IsLandscapeChosen());
}

void TCalibratePrinterDialog::CloseWindow(int retVal) {
  // Takes the fields over once more on OK, while the controls still exist. Any other result skips
  // this and leaves the undoing to CalibratePrinter.
  if (retVal == IDOK) {
    Store();
  }
  Dialog::CloseWindow(retVal);
}

void CalibratePrinter(TPrinter& printer) {
  // A full copy, including the current index. Restoring it also removes the entries that lookups
  // appended while the dialog was open.
  TCalibrationRegistry const before = CalibrationRegistry();
  TCalibratePrinterDialog dialog(ProgramMainWindow(), printer);
  if (dialog.Execute() != IDOK) {
    CalibrationRegistry() = before;
  }
}
