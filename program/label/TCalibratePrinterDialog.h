// The printer calibration dialog: prints a cross 70 mm right of and below
// the page's corner, takes where the user measured its centre (in
// centimetres) and keeps the difference for the printer and orientation.
// Every change survives only an OK: Cancel puts the registry back as it was.
#ifndef PROGRAM_LABEL_TCALIBRATEPRINTERDIALOG_H
#define PROGRAM_LABEL_TCALIBRATEPRINTERDIALOG_H

#include "framework/dialogs/Dialog.h"
#include "framework/printing/TPrinter.h"

class TPrinterComboBox;
class TRealNumberEditControl;

enum : int {
  kCalibrateDialog = 223,
  kCalibratePrinter = 100,
  kCalibrateIconX = 101,
  kCalibrateIconY = 102,
  kCalibratePrintCross = 103,
  kCalibrateX = 104,
  kCalibrateY = 105,
  kCalibrateSetup = 106,
  kCalibratePortrait = 200,
  kCalibrateLandscape = 201,
  kTextCrossTitle = 2241,
  kTextCrossNote = 2036,
};

class TCrossPrintout : public TPrintout {
public:
  TCrossPrintout();
  void GetDialogInfo(int& minPage, int& maxPage, int& fromPage, int& toPage) override;
  bool HasPage(int page) override;
  void PrintPage(int page, TRect& band, unsigned flags) override;
};

class TCalibratePrinterDialog : public Dialog {
public:
  TCalibratePrinterDialog(TWindow* parent, TPrinter& printer);

  void Refresh();
  void Store();
  void CmPrintCross();
  void CmSetup();
  void CmOrientation();
  bool OnNewControlValue(int id, double value, bool tracking) override;
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  void CloseWindow(int retVal = 0) override;
  bool IsLandscapeChosen();

protected:
  void SetupWindow() override;

private:
  TPrinter& Printer;
  TPrinterComboBox* Printers;
  TRealNumberEditControl* X = nullptr;
  TRealNumberEditControl* Y = nullptr;
  bool Refreshing = false;

  DECLARE_RESPONSE_TABLE(TCalibratePrinterDialog);
};

// Runs the dialog for the printer; the registry keeps the changes only on OK.
void CalibratePrinter(TPrinter& printer);

#endif
