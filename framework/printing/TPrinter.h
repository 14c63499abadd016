// Printing rests on two classes. A TPrinter holds the printer set-up (which
// printer, its driver settings, the page range and copies chosen in the
// print dialog) and runs print jobs; a TPrintout is the document printed and
// answers the printer's questions (how many pages, is there a page N, print
// page N into this band). While a job runs the parent is disabled, a hidden
// abort dialog holds the page numbers and Cancel, and one abort procedure for
// every job pumps the application's messages and cancels the job when asked.
#ifndef FRAMEWORK_PRINTING_TPRINTER_H
#define FRAMEWORK_PRINTING_TPRINTER_H

#include "foundation/core/Geometry.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/base/TXUvelle.h"
#include "framework/printing/TPrintDialog.h"

#include <windows.h>

#include <cstdint>

class TApplication;
class TDC;
class TPrintDC;
class TWindow;

// Band flags: what the current band holds.
constexpr unsigned kBandGraphics = 1;
constexpr unsigned kBandText = 2;

// The print dialog handed over no device context.
class UVELLE_API TXPrinter : public TXUvelle {
public:
  TXPrinter();
  TXPrinter* Clone() override;
  [[noreturn]] void Throw() override;
  [[noreturn]] static void Raise();
};

class UVELLE_API TPrintout {
public:
  TPrintout(char const* title, TWindow* window = nullptr);
  virtual ~TPrintout();
  TPrintout(TPrintout const&) = delete;
  TPrintout& operator=(TPrintout const&) = delete;

  virtual void SetPrintParams(TPrintDC* dc, TSize pageSize);
  // No page limit and no selection unless a printout knows better.
  virtual void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage);
  virtual void BeginPrinting() {}
  virtual void BeforePrintingNewCopy(int /*copyIndex*/) {}
  virtual void BeginDocument(int /*fromPage*/, int /*toPage*/, unsigned /*flags*/) {}
  // Page 1 only, unless a printout knows better.
  virtual bool HasPage(int page);
  // Draws the part of the page inside rect (logical coordinates).
  virtual void PrintPage(int /*page*/, TRect& /*rect*/, unsigned /*flags*/) {}
  virtual void EndDocument() {}
  virtual void EndPrinting() {}

  // 1 portrait, 2 landscape, 0 the driver's setting.
  int GetOrientation() const { return Orientation; }
  void SetOrientation(int orientation) { Orientation = orientation; }
  char const* GetTitle() const { return Title.c_str(); }
  bool WantBanding() const { return Banding; }
  void SetBanding(bool banding) { Banding = banding; }
  bool WantForceAllBands() const { return ForceAllBands; }
  void SetForceAllBands(bool force) { ForceAllBands = force; }
  // The DC of the running job or preview; not owned, and gone after the job.
  TPrintDC* GetPrintDC() const { return PrintDC; }
  TSize const& GetPageSize() const { return PageSize; }
  TWindow* GetWindow() const { return Window; }
  // A shift for the printout's own page code; the framework does not read it.
  TPoint const& GetOffset() const { return Offset; }
  void SetOffset(TPoint const& offset) { Offset = offset; }

protected:
  void SetTitle(char const* title) { Title = title ? title : ""; }
  void SetPrintDC(TPrintDC* dc) { PrintDC = dc; }
  void SetPageSize(TSize const& size) { PageSize = size; }

  std::int32_t Orientation;

private:
  TString<char> Title;
  bool Banding;
  bool ForceAllBands;
  TPrintDC* PrintDC;
  TSize PageSize;
  TWindow* Window;
  TPoint Offset;
};

class UVELLE_API TPrinter {
public:
  // The application's main window owns the default-printer query.
  explicit TPrinter(TApplication* app);
  virtual ~TPrinter();
  TPrinter(TPrinter const&) = delete;
  TPrinter& operator=(TPrinter const&) = delete;

  // Forgets the printer's driver settings and names.
  virtual void ClearDevice();
  // The page-setup dialog, or with properties the driver's own settings.
  virtual void Setup(TWindow* parent, bool properties = false);
  // Prints the printout (after the print dialog when prompted); true when
  // the job ended well. With setupOnly only the print-setup dialog runs.
  // Throws TXPrinter when the dialog hands over no device context.
  virtual bool Print(TWindow* parent, TPrintout& printout, bool prompt, bool setupOnly = false);
  // Explains a failed job's spooler code (-5 to -1); other codes show nothing.
  virtual void ReportError(TWindow* parent, TPrintout& printout);
  virtual void SetPageSizes(TDC const& dc);
  virtual void SetPrinter(char const* driver, char const* device, char const* output);
  virtual void GetDefaultPrinter();
  virtual bool ExecPrintDialog(TWindow* parent);
  virtual bool ExecPageSetupDialog(TWindow* parent);
  virtual TWindow* CreateAbortWindow(TWindow* parent, TPrintout& printout);

  int GetError() const { return Error; }
  void SetError(int error) { Error = error; }
  TPrintDialog::TData* GetData() const { return Data; }
  void SetData(TPrintDialog::TData* data) { Data = data; }
  TPrintDialog::TData& GetSetup() { return *Data; }
  TApplication* GetApplication() const { return Application; }
  void SetApplication(TApplication* app) { Application = app; }
  bool GetUseBandInfo() const { return UseBandInfo; }
  void SetUseBandInfo(bool use) { UseBandInfo = use; }
  unsigned GetFlags() const { return Flags; }
  void SetFlags(unsigned flags) { Flags = flags; }
  bool GetFirstBand() const { return FirstBand; }
  void SetFirstBand(bool first) { FirstBand = first; }
  TRect const& GetBandRect() const { return BandRect; }
  void SetBandRect(TRect const& rect) { BandRect = rect; }
  TSize const& GetPageSize() const { return PageSize; }
  void SetPageSize(TSize const& size) { PageSize = size; }
  TSize const& GetPageSizeInch() const { return PageSizeInch; }
  void SetPageSizeInch(TSize const& size) { PageSizeInch = size; }

  // The DC whose job the user cancelled; (HDC)-1 cancels whatever job runs.
  static void SetUserAbort(HDC dc);
  static HDC GetUserAbort();
  // The abort procedure of every job: the spooler calls it, and Print after
  // each page and band.
  static BOOL CALLBACK AbortProc(HDC dc, int code);

protected:
  void CalcBandingFlags(TPrintDC& dc);

private:
  std::int32_t Error;
  TPrintDialog::TData* Data;
  TApplication* Application;
  bool UseBandInfo;
  std::uint32_t Flags;
  bool FirstBand;
  TRect BandRect;
  TSize PageSize;
  TSize PageSizeInch;
};

#endif
