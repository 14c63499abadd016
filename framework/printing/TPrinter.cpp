/*
 * Runs a print job from the dialog to the last page, and reports the spooler's error code when it
 * fails. Print moves the printout's page limits into the shared set-up data, gets a DC from the
 * dialog or from the stored names, and then loops over copies, pages and bands, calling the
 * printout's hooks in a fixed order. Error steers the loops: a positive value means go on, zero or
 * less ends the job. A cancel travels through one global DC handle, which AbortProc compares with
 * the job's DC after each page or band. TJobEnd undoes the job's set-up on every way out,
 * including exceptions.
 */
#include "framework/printing/TPrinter.h"

#include "foundation/text/BuildString.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/base/CallbackGuard.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/base/UvelleMessages.h"
#include "framework/base/UvelleStrings.h"
#include "framework/printing/TPrintDC.h"
#include "framework/printing/TPrinterAbortDlg.h"
#include "framework/window/TApplication.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"

#include <winspool.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

// The pending cancel request: null when there is none, otherwise the DC of the job to stop. It is
// one variable for the whole process, so a job must match it against its own DC.
HDC gUserAbortDC = nullptr;
HDC const kAbortAnyJob = reinterpret_cast<HDC>(static_cast<INT_PTR>(-1));

// The wait cursor while a job is prepared; the previous cursor comes back
// however the preparation ends.
class TWaitCursor {
public:
  TWaitCursor()
      : Previous(::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<char const*>(IDC_WAIT)))) {}
  ~TWaitCursor() { Restore(); }
  TWaitCursor(TWaitCursor const&) = delete;
  TWaitCursor& operator=(TWaitCursor const&) = delete;
  void Restore() {
    // Print restores the cursor early, once the abort window exists or just before it throws; the
    // flag turns the destructor's second call into a no-op.
    if (Active) {
      ::SetCursor(Previous);
      Active = false;
    }
  }

private:
  HCURSOR Previous;
  bool Active = true;
};

// The end of a job, however it ends: a document still open is aborted (a
// spooler failure, a cancel or a hook that throws must not leave it open),
// the parent comes back, the abort window goes, a cancel that names the job
// is forgotten, the printout lets go of the DC and the DC is deleted.
class TJobEnd {
public:
  TJobEnd(TWindow* parent, TPrintout& printout, std::unique_ptr<TPrintDC>& dc)
      : Parent(parent), Printout(printout), DC(dc) {}
  ~TJobEnd() {
    if (DocumentOpen) {
      DC->AbortDoc();
    }
    // The parent is enabled before the abort window is destroyed. With the parent still disabled,
    // Windows could hand the activation to another application's window.
    if (Disabled && Parent) {
      Parent->EnableWindow(true);
    }
    if (AbortWindow) {
      AbortWindow->Destroy();
      delete AbortWindow;
    }
    // The handle must be compared while the DC object still exists, hence before the reset below.
    // A cancel left behind could otherwise hit a later job whose DC gets the same handle value.
    if (gUserAbortDC == DC->GetHDC()) {
      gUserAbortDC = nullptr;
    }
    // The next Print asks the printout for its pages before it has a new DC.
    if (Printout.GetPrintDC() == DC.get()) {
      Printout.SetPrintParams(nullptr, TSize(0, 0));
    }
    DC.reset();
  }
  TJobEnd(TJobEnd const&) = delete;
  TJobEnd& operator=(TJobEnd const&) = delete;

  TWindow* AbortWindow = nullptr;
  bool Disabled = false;
  bool DocumentOpen = false;

private:
  TWindow* Parent;
  TPrintout& Printout;
  // A reference to Print's own pointer, so the TJobEnd must be declared after that pointer and
  // thus be destroyed before it.
  std::unique_ptr<TPrintDC>& DC;
};

void SendNumber(TWindow* abortWindow, int control, int number) {
  if (abortWindow && abortWindow->GetHandle()) {
    ::SendDlgItemMessageA(abortWindow->GetHandle(), control, kSetNumberMessage,
                          static_cast<WPARAM>(number), 0);
  }
}

int Clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

} // namespace

// --- The exception -----------------------------------------------------------

TXPrinter::TXPrinter() : TXUvelle(FrameworkText(kNoPrinterDCText), kNoPrinterDCText) {}

TXPrinter* TXPrinter::Clone() {
  return new TXPrinter(*this);
}

// Throwing from this override keeps the full TXPrinter type; a throw through the base class would
// slice the object.
void TXPrinter::Throw() {
  throw *this;
}

void TXPrinter::Raise() {
  TXPrinter().Throw();
}

// --- The printout ------------------------------------------------------------

TPrintout::TPrintout(char const* title, TWindow* window)
    : Orientation(0), Title(title ? title : ""), Banding(false), ForceAllBands(true),
      PrintDC(nullptr), PageSize(0, 0), Window(window), Offset(0, 0) {}

TPrintout::~TPrintout() = default;

void TPrintout::SetPrintParams(TPrintDC* dc, TSize pageSize) {
  PrintDC = dc;
  PageSize = pageSize;
}

// A minPage other than 0 makes Print enable the dialog's page range, and a selFromPage of 0 makes
// it disable the selection choice. INT_MAX leaves the end of the document to HasPage.
void TPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
  minPage = 1;
  maxPage = INT_MAX;
  selFromPage = 0;
  selToPage = 0;
}

bool TPrintout::HasPage(int page) {
  return page == 1;
}

// --- The printer -------------------------------------------------------------

TPrinter::TPrinter(TApplication* app)
    : Error(0), Data(new TPrintDialog::TData), Application(app), UseBandInfo(false), Flags(0),
      FirstBand(false), BandRect(0, 0, 0, 0), PageSize(0, 0), PageSizeInch(0, 0) {
  // The most-derived override is not reached from a constructor: the printer's
  // own query runs.
  TPrinter::GetDefaultPrinter();
}

// The printer owns whatever set-up Data points to at this moment, including one handed in through
// SetData.
TPrinter::~TPrinter() {
  delete Data;
}

void TPrinter::SetUserAbort(HDC dc) {
  gUserAbortDC = dc;
}

HDC TPrinter::GetUserAbort() {
  return gUserAbortDC;
}

void TPrinter::ClearDevice() {
  Data->ClearDevMode();
  Data->ClearDevNames();
}

void TPrinter::SetPrinter(char const* driver, char const* device, char const* output) {
  Data->SetDevNames(driver, device, output);
}

void TPrinter::GetDefaultPrinter() {
  // The query is only after the printer's names and settings, so no DC is requested that somebody
  // would have to delete.
  Data->Flags &= ~PD_RETURNDC;
  TWindow* const owner = Application ? Application->GetMainWindow() : nullptr;
  TPrintDialog dialog(owner, *Data);
  if (!dialog.GetDefaultPrinter()) {
    Data->Error = PDERR_NODEFAULTPRN;
  }
}

bool TPrinter::ExecPrintDialog(TWindow* parent) {
  TPrintDialog dialog(parent, *Data);
  return dialog.Execute() == IDOK;
}

bool TPrinter::ExecPageSetupDialog(TWindow* parent) {
  // The switch lives in the shared data, so it has to be reset even if the dialog throws;
  // otherwise the next print dialog would come up as page setup.
  struct TSwitch {
    explicit TSwitch(TPrintDialog::TData& data) : Data(data) { Data.DoPageSetup = true; }
    ~TSwitch() { Data.DoPageSetup = false; }
    TPrintDialog::TData& Data;
  } pageSetup(*Data);
  return ExecPrintDialog(parent);
}

void TPrinter::Setup(TWindow* parent, bool properties) {
  if (!properties) {
    ExecPageSetupDialog(parent);
    return;
  }
  char const* const device = Data->GetDeviceName();
  if (device == nullptr || *device == '\0') {
    return;
  }
  HANDLE printer = nullptr;
  if (!::OpenPrinterA(const_cast<char*>(device), &printer, nullptr)) {
    return;
  }
  // With a mode of 0 the call shows nothing and returns the bytes needed for the DEVMODE plus the
  // driver's private data, which differ from driver to driver.
  LONG const size =
      ::DocumentPropertiesA(nullptr, printer, const_cast<char*>(device), nullptr, nullptr, 0);
  if (size > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(size), 0);
    DEVMODEA* const mode = reinterpret_cast<DEVMODEA*>(buffer.data());
    mode->dmSize = sizeof(DEVMODEA);
    // SetDevMode later copies dmSize + dmDriverExtra bytes, so the two together must match the
    // buffer. If size is 1000 and DEVMODEA takes 156 bytes, the extra part is 844.
    mode->dmDriverExtra = static_cast<WORD>(size - static_cast<LONG>(sizeof(DEVMODEA)));
    DEVMODEA* const current = Data->DevMode();
    // Existing settings are passed in as the dialog's starting values; without them DM_IN_BUFFER
    // must be left out, as there is no input buffer to read.
    DWORD const mode_ =
        current ? DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER : DM_IN_PROMPT | DM_OUT_BUFFER;
    if (::DocumentPropertiesA(parent ? parent->GetHandle() : nullptr, printer,
                              const_cast<char*>(device), mode, current, mode_) == IDOK) {
      Data->SetDevMode(mode);
    }
  }
  ::ClosePrinter(printer);
}

void TPrinter::SetPageSizes(TDC const& dc) {
  PageSize = TSize(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
  PageSizeInch = TSize(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
}

TWindow* TPrinter::CreateAbortWindow(TWindow* parent, TPrintout& printout) {
  // Print has already given the printout its DC, so Cancel names just this job. Without a DC,
  // Cancel stops whichever job asks next.
  TPrintDC* const dc = printout.GetPrintDC();
  auto dialog = std::make_unique<TPrinterAbortDlg>(
      parent, kPrinterAbortTemplate, printout.GetTitle(), Data->GetDeviceName(),
      Data->GetOutputName(), dc ? dc->GetHDC() : kAbortAnyJob);
  dialog->Create();
  // Ownership passes to the caller, where TJobEnd destroys and deletes the window. Until here the
  // unique_ptr frees it if Create throws.
  return dialog.release();
}

BOOL CALLBACK TPrinter::AbortProc(HDC dc, int code) {
  return GuardCallback<BOOL>(FALSE, [&]() -> BOOL {
    TUIThreadData* const data = GetUIThreadData();
    // Messages are pumped before the test, so a click on Cancel still waiting in the queue takes
    // effect in this same call.
    if (data && data->Application) {
      data->Application->PumpWaitingMessages();
    }
    if (gUserAbortDC == dc || gUserAbortDC == kAbortAnyJob) {
      // The request is used up here, so it cannot cancel the following job as well.
      gUserAbortDC = nullptr;
      return FALSE;
    }
    return code == 0 || code == SP_OUTOFDISK ? TRUE : FALSE;
  });
}

// Works out what the current band holds. Without band information, a first band covering the whole
// page counts as text only (2), and the next band then gets both bits (2 | 3 = 3). Flags equal to
// graphics only stay as they are.
void TPrinter::CalcBandingFlags(TPrintDC& dc) {
  if (UseBandInfo) {
    TBandInfo info{};
    dc.BandInfo(info);
    Flags = (Flags & ~(kBandGraphics | kBandText)) | (info.HasGraphics ? kBandGraphics : 0) |
            (info.HasText ? kBandText : 0);
  } else if (FirstBand && BandRect == TRect(0, 0, PageSize.cx, PageSize.cy)) {
    Flags = kBandText;
  } else if (Flags != kBandGraphics) {
    Flags |= kBandGraphics | kBandText;
  }
  FirstBand = false;
}

bool TPrinter::Print(TWindow* parent, TPrintout& printout, bool prompt, bool setupOnly) {
  // Stays 1 when the dialog is cancelled, so Print returns false but ReportError shows nothing.
  Error = 1;
  TWaitCursor waitCursor;

  int minPage = 0;
  int maxPage = 0;
  int selFrom = 0;
  int selTo = 0;
  printout.GetDialogInfo(minPage, maxPage, selFrom, selTo);
  Data->MinPage = minPage;
  Data->MaxPage = maxPage;
  if (selFrom != 0) {
    Data->Flags &= ~PD_NOSELECTION;
    Data->FromPage = selFrom;
    Data->ToPage = selTo;
  } else {
    Data->Flags |= PD_NOSELECTION;
    Data->FromPage = 0;
    Data->ToPage = 999;
  }
  if (minPage != 0) {
    Data->Flags &= ~PD_NOPAGENUMS;
    // The defaults 0 and 999 are placeholders that the limits cut to size: for pages 3 to 10 they
    // become 3 and 10, for 1 to INT_MAX they become 1 and 999.
    Data->FromPage = Clamp(Data->FromPage, minPage, maxPage);
    Data->ToPage = Clamp(Data->ToPage, minPage, maxPage);
  } else {
    Data->Flags |= PD_NOPAGENUMS;
  }
  int const orientation = printout.GetOrientation();
  if (Data->DevMode() && (orientation == DMORIENT_PORTRAIT || orientation == DMORIENT_LANDSCAPE)) {
    Data->DevMode()->dmOrientation = static_cast<short>(orientation);
    // The driver reads only the fields the DEVMODE says it carries.
    Data->DevMode()->dmFields |= DM_ORIENTATION;
  }

  std::unique_ptr<TPrintDC> dc;
  if (prompt) {
    if (setupOnly) {
      Data->Flags |= PD_PRINTSETUP;
    } else {
      // A set-up-only run leaves PD_PRINTSETUP in the shared flags, so it has to be cleared before
      // a real print dialog.
      Data->Flags &= ~(PD_PRINTSETUP | PD_RETURNDEFAULT);
      Data->Flags |= PD_RETURNDC;
    }
    bool ok = ExecPrintDialog(parent);
    if (setupOnly) {
      return ok;
    }
    if (!ok && Data->Error == PDERR_DEFAULTDIFFERENT) {
      // The stored names claim to be the default printer while the system's default is now another
      // one. Dropping them lets the second dialog start from the present default.
      ClearDevice();
      ok = ExecPrintDialog(parent);
    }
    if (!ok) {
      return false;
    }
    dc.reset(Data->TransferDC());
  } else {
    dc = std::make_unique<TPrintDC>(Data->GetDriverName(), Data->GetDeviceName(),
                                    Data->GetOutputName(), Data->GetDevMode());
  }
  if (!dc) {
    waitCursor.Restore();
    TXPrinter::Raise();
  }

  // The order matters: the page size is passed to the printout, and CreateAbortWindow reads the DC
  // back from the printout.
  SetPageSizes(*dc);
  printout.SetPrintParams(dc.get(), PageSize);
  TJobEnd job(parent, printout, dc);
  job.AbortWindow = CreateAbortWindow(parent, printout);
  waitCursor.Restore();
  if (parent) {
    parent->EnableWindow(false);
    job.Disabled = true;
  }
  // GDI expects the abort procedure to be set before StartDoc.
  dc->SetAbortProc(&AbortProc);

  bool const banding = printout.WantBanding() && (dc->GetDeviceCaps(RASTERCAPS) & RC_BANDING) != 0;
  if (banding) {
    UseBandInfo = dc->QueryEscSupport(BANDINFO) != 0;
  } else {
    // Without banding the whole page acts as a single band, so the same inner loop serves both
    // cases.
    BandRect = TRect(0, 0, PageSize.cx, PageSize.cy);
  }

  int copies = 1;
  // For collated output copies stays 1, so the whole document is sent once per copy. Otherwise the
  // driver may repeat the pages itself, and copies receives the number it makes per pass.
  if ((Data->Flags & PD_COLLATE) == 0) {
    dc->SetCopyCount(Data->Copies, copies);
  }
  // A driver that answers no copies makes one: a count below 1 would never
  // finish the copy loop.
  copies = copies < 1 ? 1 : copies;

  // With no selection, chosen range or minimum page, these limits stand and HasPage alone ends the
  // document.
  int fromPage = 1;
  int toPage = INT_MAX;
  if ((prompt && (Data->Flags & PD_SELECTION) != 0) || selFrom != 0) {
    fromPage = selFrom;
    toPage = selTo;
  } else if (prompt && (Data->Flags & PD_PAGENUMS) != 0) {
    fromPage = Data->FromPage;
    toPage = Data->ToPage;
  } else if (minPage != 0) {
    fromPage = minPage;
    toPage = maxPage;
  }

  printout.BeginPrinting();
  int copiesLeft = Data->Copies;
  int copyIndex = 0;
  while (copiesLeft > 0 && Error > 0) {
    // The index counts passes, not sheets. For 5 copies on a driver that makes 2 per pass, the
    // passes produce 2, 2 and 1, with indexes 0, 1 and 2.
    printout.BeforePrintingNewCopy(copyIndex++);
    if (copies > 1 && copiesLeft < copies) {
      dc->SetCopyCount(copiesLeft, copies);
      copies = copies < 1 ? 1 : copies;
    }
    Flags = kBandGraphics | kBandText;
    Error = dc->StartDoc(printout.GetTitle(), nullptr);
    // Only a document that really started may be aborted later. BeginDocument and EndDocument are
    // called even when StartDoc fails, so a printout sees them in pairs.
    job.DocumentOpen = Error > 0;
    printout.BeginDocument(fromPage, toPage, kBandGraphics | kBandText);
    SendNumber(job.AbortWindow, kAbortLastPageControl, toPage);
    if (Error > 0) {
      for (int page = fromPage; page <= toPage && printout.HasPage(page); ++page) {
        SendNumber(job.AbortWindow, kAbortPageControl, page);
        if (banding) {
          FirstBand = true;
          // NextBand takes the place of StartPage and EndPage while banding; an empty rectangle
          // tells that the page is complete.
          Error = dc->NextBand(BandRect);
        } else {
          Error = dc->StartPage();
        }
        while (Error > 0 && BandRect.left < BandRect.right && BandRect.top < BandRect.bottom) {
          if (banding) {
            CalcBandingFlags(*dc);
          }
          if (printout.WantForceAllBands() && Flags == kBandGraphics) {
            // Palette index 0: a band the driver thinks empty is printed too.
            ::SetPixel(dc->GetHDC(), 0, 0, 0x01000000);
          }
          // The printout draws in logical coordinates; the band stays in the
          // device's, so a mapping set for one page does not shift the next.
          TRect band = BandRect;
          ::DPtoLP(dc->GetAttributeHDC(), reinterpret_cast<POINT*>(&band), 2);
          printout.PrintPage(page, band, Flags);
          if (!banding) {
            break;
          }
          // The spooler of this platform never asks during a page: ask as it
          // would after each band.
          if (!AbortProc(dc->GetHDC(), 0)) {
            Error = SP_APPABORT;
            break;
          }
          Error = dc->NextBand(BandRect);
        }
        if (!banding && Error > 0) {
          Error = dc->EndPage();
          // A zero from EndPage is taken as success here and raised to 1, since the loops stop at
          // anything below 1.
          if (Error == 0) {
            Error = 1;
          }
          // Asked only after a good EndPage, so that a spooler error code is not replaced by
          // SP_APPABORT.
          if (Error > 0 && !AbortProc(dc->GetHDC(), 0)) {
            Error = SP_APPABORT;
          }
        }
        if (Error <= 0) {
          break;
        }
      }
    }
    if (Error > 0) {
      dc->EndDoc();
    } else if (job.DocumentOpen) {
      dc->AbortDoc();
    }
    job.DocumentOpen = false;
    printout.EndDocument();
    copiesLeft -= copies;
  }
  printout.EndPrinting();
  // Puts the DC back to one copy after a job in which the driver repeated pages.
  if (copies > 1) {
    int made = 0;
    dc->SetCopyCount(1, made);
  }
  return Error > 0;
}

void TPrinter::ReportError(TWindow* parent, TPrintout& printout) {
  static int const texts[] = {kPrintGeneralErrorText, kPrintAppAbortText, kPrintUserAbortText,
                              kPrintOutOfDiskText, kPrintOutOfMemoryText};
  if (Error > -1 || Error < -5) {
    return;
  }
  // The texts follow the spooler codes downwards from -1: SP_USERABORT, -3, gives index 2, the
  // user-abort text.
  TString<char> const text =
      BuildString(kPrintErrorFormatText, printout.GetTitle(), GetStaticString(texts[-Error - 1]));
  char const* const caption = GetStaticString(kPrintErrorCaptionText);
  HWND const owner = parent ? parent->GetHandle() : nullptr;
  if (Application) {
    Application->MessageBoxA(owner, text.c_str(), caption, MB_ICONSTOP);
  } else {
    UvelleMessageBox(owner, text.c_str(), caption, MB_ICONSTOP);
  }
}
