// Label printing: the printout that puts the current unit of a label view
// at the chosen positions of its page layout, shifted by the printer's
// calibration; the print dialog with its position chooser, copies and
// preview; and the drawing of a whole label stacked into a window, which the
// templates dialog previews with.
#ifndef PROGRAM_LABEL_LABELPRINTING_H
#define PROGRAM_LABEL_LABELPRINTING_H

#include "framework/dialogs/Dialog.h"
#include "framework/printing/TPrinter.h"
#include "program/label/TLabelPageLayout.h"

#include <cstdint>
#include <vector>

class TDC;
class TLabel;
class TLabelPageLayoutPreview;
class TLabelPane;
class TLabelUnit;
class TLayoutWindow;
class TPrinterComboBox;
class TRealNumberEditControl;
class TUserVariableSet;

enum : int {
  kLabelPrintDialog = 224,
  kPrintHint = 100,
  kPrintPositions = 101,
  kPrintPrinter = 102,
  kPrintSetup = 103,
  kPrintCopies = 104,
  kPrintPreview = 116,
  kTextPreviewCaption = 1943,
  kTextFrontTitle = 2046,
};

class TLabelPrintout : public TPrintout {
public:
  // Looks up the printer's calibration entry for the orientation and takes
  // its offset.
  TLabelPrintout(TLabelPane* pane, std::uint32_t mask, TPrinter& printer, int kind, bool landscape);
  ~TLabelPrintout() override;
  void GetDialogInfo(int& minPage, int& maxPage, int& fromPage, int& toPage) override;
  void BeforePrintingNewCopy(int) override {}
  bool HasPage(int page) override;
  void PrintPage(int page, TRect& band, unsigned flags) override;

  // The origins of the set bits' positions, in hundredths of a millimetre
  // with y up, the offset added.
  std::vector<TPoint> Origins(TLabelPageLayout const& layout) const;

  std::uint32_t Mask;
  TLabelPane* Pane;
};

class TLabelPrintDialog : public Dialog {
public:
  TLabelPrintDialog(TWindow* parent, TLabel& label, TLabelPane* pane, TPrinter& printer, int* index,
                    std::uint32_t* mask);
  ~TLabelPrintDialog() override;

  void CmSetup();
  void CmPreview();
  void CloseWindow(int retVal = 0) override;
  TLabelPageLayoutPreview* GetPreview() const { return Preview; }
  // Shows the print preview as soon as the dialog is up.
  bool PreviewFirst = false;

protected:
  void SetupWindow() override;

private:
  static void OnSelection(int current, std::uint32_t mask, int phase, void* data);

  TLabel& Label;
  TLabelPane* Pane;
  TLabelPageLayout Layout;
  TPrinter& Printer;
  int* Index;
  std::uint32_t* Mask;
  TPrinterComboBox* Printers;
  TRealNumberEditControl* Copies = nullptr;
  TLabelPageLayoutPreview* Preview = nullptr;

  DECLARE_RESPONSE_TABLE(TLabelPrintDialog);
};

// Places the print preview's page in its layout window: a margin of 15 on
// every side, the paper's proportions kept.
void PlacePreviewPage(TLayoutWindow& client, TWindow& page, TSize const& pageSize);

// Hundredths of a millimetre with y up, like MM_HIMETRIC, through the
// device's resolution (the printed pages' mapping).
void MapHundredthsOfMillimetre(TDC& dc);

// Draws the three units stacked top to bottom and scaled to the window.
void DrawAllUnits(TLabel& label, TWindow& window, TDC& dc);
// One unit at the origin and scale, nothing selected, into a MM_HIMETRIC DC.
void DrawUnitAt(TLabelUnit& unit, TWindow& window, TDC& dc, TPoint const& origin, float scale,
                TUserVariableSet& variables);

// How the print command shows a failure of the system's own classes; the
// document manager's warning unless a test puts its own in place.
typedef void (*TPrintFailureReporter)(char const* text);
void SetPrintFailureReporter(TPrintFailureReporter reporter);

#endif
