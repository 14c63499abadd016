/*
 * Runs print jobs through TPrinter and checks them from two sides: the hook calls that a
 * TRecordingPrintout collects, and the number of showpage words its EndDocument finds in the test
 * printer's port file. Tests that need another kind of driver put a TPlayedDriver in the printer's
 * driver seam for one scope. Prompted jobs are answered by a thread timer that presses a button in
 * the system's print dialog, and message boxes are replaced by a recorder. The driver seam, the
 * message box function, the user abort and the statics here are shared by the tests, so they have
 * to be put back or reset between uses.
 */
#include "framework/base/UvelleMessageBox.h"
#include "framework/base/UvelleMessages.h"
#include "framework/base/UvelleStrings.h"
#include "framework/printing/TPrintDC.h"
#include "framework/printing/TPrinter.h"
#include "framework/printing/TPrinterAbortDlg.h"
#include "framework/printing/tests/PrintingTestSupport.h"
#include "framework/printing/tests/TestPrinter.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include "foundation/text/LocalizedStrings.h"

#include <dlgs.h>

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace UvelleTest;

namespace {

using TLog = std::vector<std::string>;

// A driver of the kinds the test printer is not: one that makes several
// copies of a document, one that prints in bands. Everything else goes to
// the test printer.
class TPlayedDriver : public TPrinterDriverSeam {
public:
  int CopiesMade = 1; // what SETCOPYCOUNT answers, whatever is asked
  // Holds the requests in call order, so a test sees the request for several copies as well as the
  // later ones for a single copy.
  std::vector<int> CopiesAsked;
  bool Banding = false; // RASTERCAPS says RC_BANDING, NEXTBAND gives two bands
  bool BandInfo = false;
  // Counts NEXTBAND calls over the driver's whole life and is not reset per page; its remainder by
  // 3 tells the place within the current page.
  int BandsGiven = 0;

  int Escape(HDC dc, int escape, int inSize, void const* in, void* out) override {
    if (escape == SETCOPYCOUNT) {
      // Both the request and the answer are 32-bit integers behind void pointers. With CopiesMade
      // at 2, a request for 3 is noted as 3 and answered with 2.
      CopiesAsked.push_back(*static_cast<std::int32_t const*>(in));
      *static_cast<std::int32_t*>(out) = CopiesMade;
      return 1;
    }
    // BandInfo decides the answer for BANDINFO alone; while Banding is on, a query about another
    // escape is answered with yes.
    if (Banding && escape == QUERYESCSUPPORT) {
      std::int32_t const asked = *static_cast<std::int32_t const*>(in);
      return asked == BANDINFO ? (BandInfo ? 1 : 0) : 1;
    }
    if (Banding && escape == NEXTBAND) {
      // The upper half (graphics only), the lower half (text only), then the
      // empty band that ends the page.
      RECT* const band = static_cast<RECT*>(out);
      // The counter is read before it is raised, so calls 0, 1, 2, 3 give steps 0, 1, 2, 0, and
      // BANDINFO finds 1 after the upper band and 2 after the lower.
      int const step = BandsGiven++ % 3;
      int const width = ::GetDeviceCaps(dc, HORZRES);
      int const height = ::GetDeviceCaps(dc, VERTRES);
      // The page is started with its first band and ended with the empty one, so three NEXTBAND
      // calls make one physical page.
      if (step == 0) {
        ::StartPage(dc);
        *band = RECT{0, 0, width, height / 2};
      } else if (step == 1) {
        *band = RECT{0, height / 2, width, height};
      } else {
        ::EndPage(dc);
        *band = RECT{0, 0, 0, 0};
      }
      return 1;
    }
    if (Banding && escape == BANDINFO) {
      auto* const info = static_cast<TBandInfo*>(out);
      // After the first NEXTBAND of a page the remainder is 1, which means graphics; after the
      // second it is 2, which means text. On a second page the counter stands at 4 and 5, with the
      // same remainders.
      bool const upper = BandsGiven % 3 == 1;
      info->HasGraphics = upper;
      info->HasText = !upper;
      return 1;
    }
    return TPrinterDriverSeam::Escape(dc, escape, inSize, in, out);
  }
  int GetDeviceCaps(HDC dc, int index) override {
    // The other capabilities stay those of the test printer, so page size and resolution are real
    // even when banding is played.
    int const caps = TPrinterDriverSeam::GetDeviceCaps(dc, index);
    return Banding && index == RASTERCAPS ? caps | RC_BANDING : caps;
  }
};

// Installs a driver seam and puts the earlier one back on leaving, so scopes can be nested. It
// keeps a pointer to the earlier seam and hands out the address of the new one; the driver must
// therefore be declared before the scope, so that it is destroyed after it.
class TDriverScope {
public:
  explicit TDriverScope(TPrinterDriverSeam& driver) : Previous(SetPrinterDriverSeam(&driver)) {}
  ~TDriverScope() { SetPrinterDriverSeam(Previous); }

private:
  TPrinterDriverSeam* Previous;
};

// The texts are copied into strings, because the caller's pointers need not outlive the call that
// is being recorded.
struct TBox {
  HWND Owner;
  std::string Text;
  std::string Caption;
  unsigned Type;
};
// Global because the replacement is a plain function without a context argument. Whoever uses it
// clears it first.
std::vector<TBox> gBoxes;

// Stands in for the real box: a null text or caption is kept as an empty string, and IDOK lets the
// caller go on as if a person had pressed OK.
int RecordBox(HWND owner, char const* text, char const* caption, unsigned type) {
  gBoxes.push_back({owner, text ? text : "", caption ? caption : "", type});
  return IDOK;
}

// "#32770" is the window class of the system's dialogs. A longer class name is cut to 15
// characters, which still cannot equal it. TRUE keeps the enumeration going, so several dialogs
// can be found.
BOOL CALLBACK CollectDialog(HWND window, LPARAM list) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) == "#32770") {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  }
  return TRUE;
}

// The top-level dialogs of this thread, visible or not.
std::vector<HWND> ThreadDialogs() {
  std::vector<HWND> found;
  // The address of the local list travels in the LPARAM; that holds because EnumThreadWindows
  // calls back before it returns.
  EnumThreadWindows(GetCurrentThreadId(), &CollectDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// While it lives, a thread timer waits for the system's print dialog of this
// thread (the one with a to-page field), notes its page fields and presses
// the button, as a person would.
class TPrintDialogAnswerer {
public:
  // The state lies in statics, since a timer callback gets no object pointer, so one answerer may
  // live at a time. It has to be made before Print, which does not return while the dialog is
  // open; the dialog's own message loop then dispatches the timer.
  explicit TPrintDialogAnswerer(int button) {
    gButton = button;
    gFrom.clear();
    gTo.clear();
    gAnswered = false;
    Timer = SetTimer(nullptr, 0, 50, &Look);
  }
  // The timer belongs to no window, so it is stopped by the identifier that SetTimer returned.
  ~TPrintDialogAnswerer() { KillTimer(nullptr, Timer); }
  TPrintDialogAnswerer(TPrintDialogAnswerer const&) = delete;
  TPrintDialogAnswerer& operator=(TPrintDialogAnswerer const&) = delete;

  bool Answered() const { return gAnswered; }
  std::string const& FromPage() const { return gFrom; }
  std::string const& ToPage() const { return gTo; }

private:
  static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
    for (HWND dialog : ThreadDialogs()) {
      // The timer fires every 50 ms and may meet the abort dialog or a dialog not shown yet. A
      // window is taken if it is visible and has the second page field, and gAnswered keeps later
      // ticks from pressing the button again.
      if (gAnswered || !IsWindowVisible(dialog) || GetDlgItem(dialog, edt2) == nullptr) {
        continue;
      }
      char text[32] = {};
      GetDlgItemTextA(dialog, edt1, text, sizeof text);
      gFrom = text;
      GetDlgItemTextA(dialog, edt2, text, sizeof text);
      gTo = text;
      gAnswered = true;
      // The click is posted rather than sent, so this callback returns before the dialog begins to
      // close.
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(gButton, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, gButton)));
    }
  }

  // Set anew by the constructor, so nothing from an earlier dialog is taken for an answer to the
  // next.
  static inline int gButton = IDOK;
  static inline std::string gFrom;
  static inline std::string gTo;
  static inline bool gAnswered = false;
  UINT_PTR Timer;
};

class PrinterTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(HaveTestPrinter()) << "the prefix has no test printer";
    Parent = new TWindow(static_cast<TWindow*>(nullptr), "print parent");
    ASSERT_NE(CreateBound(*Parent), nullptr);
    // The user abort is a static of TPrinter and outlives a single printer object, so it is
    // cleared before and after each test.
    TPrinter::SetUserAbort(nullptr);
  }
  void TearDown() override {
    DestroyWindow(Parent->GetHandle());
    delete Parent;
    TPrinter::SetUserAbort(nullptr);
  }

  // Keeps order and repeats: a page printed in two bands appears twice, as in 1, 1, 2, 2.
  std::vector<int> PagesPrinted(TRecordingPrintout const& printout) const {
    std::vector<int> pages;
    for (auto const& call : printout.PageCalls) {
      pages.push_back(call.Page);
    }
    return pages;
  }

  // As a member of the fixture it is destroyed after TearDown, so the English resources are still
  // current while the parent window goes.
  TEnglishScope English;
  TWindow* Parent = nullptr;
};

} // namespace

// The plain case: three pages, no dialog, a driver without bands. The printout's defaults ask for
// pages 1 to 2147483647, so HasPage is what ends the job after page 3.
TEST_F(PrinterTest, WithoutPromptEachPageIsPrintedOnceWhole) {
  TPrinter printer(&App());
  TRecordingPrintout printout(3);
  EXPECT_TRUE(printer.Print(Parent, printout, false));
  EXPECT_EQ(printer.GetError(), 1);
  EXPECT_EQ(printout.ShowpagesPerDocument, std::vector<int>{3});
  ASSERT_EQ(printout.PageCalls.size(), 3u);
  for (auto const& call : printout.PageCalls) {
    // The rectangle is the whole printable area in device units; at 300 units per inch, 2329 by
    // 3208 is about 7.76 by 10.69 inches. Flags 3 joins graphics (1) and text (2).
    EXPECT_EQ(call.Rect, TRect(0, 0, 2329, 3208));
    EXPECT_EQ(call.Flags, 3u);
  }
  EXPECT_EQ(PagesPrinted(printout), (std::vector<int>{1, 2, 3}));
  // The log holds four entries because copies and page calls are recorded in lists of their own,
  // and GetDialogInfo and HasPage leave no trace.
  EXPECT_EQ(printout.Log,
            (TLog{"BeginPrinting", "BeginDocument 1-2147483647 3", "EndDocument", "EndPrinting"}));
  EXPECT_EQ(printer.GetPageSize(), TSize(2329, 3208));
  EXPECT_EQ(printer.GetPageSizeInch(), TSize(300, 300));
  // The job leaves nothing behind: the parent works, the abort dialog is gone.
  EXPECT_TRUE(IsWindowEnabled(Parent->GetHandle()));
  EXPECT_TRUE(ThreadDialogs().empty());
  EXPECT_EQ(TPrinter::GetUserAbort(), nullptr);
  // A second job prints on the same printer again.
  TRecordingPrintout again(1);
  EXPECT_TRUE(printer.Print(Parent, again, false));
  EXPECT_EQ(again.ShowpagesPerDocument, std::vector<int>{1});
}

// Feeds page limits and selections without a prompt and compares the pages printed. In the case 2
// to 3 of 5 the maximum stops the job although page 4 exists; in 3 to 9 of 4 the missing page 5
// stops it.
TEST_F(PrinterTest, ThePageRangeFollowsTheDialogInformation) {
  struct TCase {
    int MinPage, MaxPage, SelFrom, SelTo, Pages;
    std::vector<int> Printed;
  };
  TCase const cases[] = {
      // No minimum and no selection: from 1 to the first page there is not.
      {0, 0, 0, 0, 4, {1, 2, 3, 4}},
      {2, 3, 0, 0, 5, {2, 3}},
      {1, INT_MAX, 0, 0, 2, {1, 2}},
      // A selection wins over the page numbers.
      {1, 5, 4, 5, 5, {4, 5}},
      // Pages stop where the printout has none, inside the range too.
      {3, 9, 0, 0, 4, {3, 4}},
  };
  TPrinter printer(&App());
  // One printer serves the cases in turn, so a range left over from one job would show up in the
  // next.
  for (TCase const& c : cases) {
    TRecordingPrintout printout(c.Pages);
    printout.MinPage = c.MinPage;
    printout.MaxPage = c.MaxPage;
    printout.SelFrom = c.SelFrom;
    printout.SelTo = c.SelTo;
    EXPECT_TRUE(printer.Print(Parent, printout, false));
    EXPECT_EQ(PagesPrinted(printout), c.Printed) << c.MinPage << " " << c.SelFrom;
    // The port file must agree with the hook calls: as many showpages as pages printed, in one
    // document.
    EXPECT_EQ(printout.ShowpagesPerDocument, std::vector<int>{static_cast<int>(c.Printed.size())});
  }
}

// Three collated copies of two pages give three documents of two pages, with copy indexes counted
// from 0.
TEST_F(PrinterTest, CollatedCopiesAreDocumentsOfTheirOwn) {
  TPrinter printer(&App());
  printer.GetSetup().Copies = 3;
  // Collating has to be the default of a fresh printer, or this test would take the uncollated way
  // without notice.
  ASSERT_NE(printer.GetSetup().Flags & PD_COLLATE, 0u);
  TRecordingPrintout printout(2);
  EXPECT_TRUE(printer.Print(Parent, printout, false));
  EXPECT_EQ(printout.Copies, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(printout.ShowpagesPerDocument, (std::vector<int>{2, 2, 2}));
}

// The driver says how many copies it makes per document, and the printer repeats the document
// until three are made. With 2 per document that takes two documents and requests for 3, 1 and 1;
// with 1 per document it takes three documents and a single request.
TEST_F(PrinterTest, UncollatedCopiesAreMadeAsTheDriverMakesThem) {
  struct TCase {
    int CopiesMade;
    std::vector<int> Documents; // copy index of each document
    std::vector<int> Asked;     // the counts asked of the driver
  };
  TCase const cases[] = {
      {3, {0}, {3, 1}},
      {2, {0, 1}, {3, 1, 1}},
      {1, {0, 1, 2}, {3}},
      // A driver that answers no copies makes one each time.
      {0, {0, 1, 2}, {3}},
  };
  for (TCase const& c : cases) {
    // A fresh driver for each case, so CopiesAsked starts empty. It is declared before the scope
    // and therefore outlives it.
    TPlayedDriver driver;
    driver.CopiesMade = c.CopiesMade;
    TDriverScope scope(driver);
    TPrinter printer(&App());
    printer.GetSetup().Copies = 3;
    // A new printer starts with PD_COLLATE set, so the flag has to be cleared to reach the
    // driver's own copies.
    printer.GetSetup().Flags &= ~PD_COLLATE;
    TRecordingPrintout printout(1);
    EXPECT_TRUE(printer.Print(Parent, printout, false));
    EXPECT_EQ(printout.Copies, c.Documents) << c.CopiesMade;
    EXPECT_EQ(driver.CopiesAsked, c.Asked) << c.CopiesMade;
  }
}

TEST_F(PrinterTest, ABandingDriverGetsEachBandWithWhatItHolds) {
  struct TCase {
    bool BandInfo;
    std::vector<unsigned> Flags;
  };
  // With band information each band says what it holds; without, a band
  // holds both (only a first band that is the whole page is text only).
  TCase const cases[] = {{true, {1, 2, 1, 2}}, {false, {3, 3, 3, 3}}};
  for (TCase const& c : cases) {
    TPlayedDriver driver;
    driver.Banding = true;
    driver.BandInfo = c.BandInfo;
    TDriverScope scope(driver);
    TPrinter printer(&App());
    TRecordingPrintout printout(2);
    printout.SetBanding(true);
    EXPECT_TRUE(printer.Print(Parent, printout, false));
    std::vector<unsigned> flags;
    for (auto const& call : printout.PageCalls) {
      flags.push_back(call.Flags);
    }
    EXPECT_EQ(flags, c.Flags) << c.BandInfo;
    // Two pages of two bands make four calls; the empty band that ends a page brings none.
    // Stopping here on another count protects the index below.
    ASSERT_EQ(printout.PageCalls.size(), 4u);
    // The second call gets the lower half: 3208 / 2 = 1604 is its top edge.
    EXPECT_EQ(printout.PageCalls[1].Rect, TRect(0, 1604, 2329, 3208));
    EXPECT_EQ(PagesPrinted(printout), (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(printer.GetUseBandInfo(), c.BandInfo);
  }
}

// Setting the user abort to the job's own device context, as a cancel during printing does, must
// end the job after the current page and still run the closing hooks.
TEST_F(PrinterTest, CancellingFromAPageEndsTheJob) {
  TPrinter printer(&App());
  TRecordingPrintout printout(3);
  printout.OnPage = [&](int page) {
    if (page == 1) {
      // The abort is named by a device context handle, which exists only while the job runs, so it
      // is set from inside a page.
      TPrinter::SetUserAbort(printout.GetPrintDC()->GetHDC());
    }
  };
  EXPECT_FALSE(printer.Print(Parent, printout, false));
  EXPECT_EQ(PagesPrinted(printout), std::vector<int>{1});
  EXPECT_EQ(printer.GetError(), SP_APPABORT);
  EXPECT_EQ(TPrinter::GetUserAbort(), nullptr);
  // The document was aborted, not ended: nothing reached the port.
  EXPECT_EQ(printout.ShowpagesPerDocument, std::vector<int>{0});
  // EndDocument still ran, and its count of 0 comes from the port file that BeginDocument had
  // emptied. EndPrinting has to follow it even in an aborted job.
  EXPECT_EQ(printout.Log.back(), "EndPrinting");
  EXPECT_TRUE(IsWindowEnabled(Parent->GetHandle()));
}

// An exception leaves Print in the middle of page 2, with the user abort set as well, so both have
// to be cleared up on the way out: the parent enabled, the abort dialog gone, the cursor back.
TEST_F(PrinterTest, AHookThatThrowsLeavesNoJobBehind) {
  TPrinter printer(&App());
  TRecordingPrintout printout(3);
  printout.OnPage = [&](int page) {
    if (page == 2) {
      TPrinter::SetUserAbort(printout.GetPrintDC()->GetHDC());
      throw std::runtime_error("page 2 failed");
    }
  };
  // Taken before the job, to show that a cursor set during printing is put back when an exception
  // passes.
  HCURSOR const cursor = GetCursor();
  EXPECT_THROW(printer.Print(Parent, printout, false), std::runtime_error);
  EXPECT_TRUE(IsWindowEnabled(Parent->GetHandle()));
  EXPECT_TRUE(ThreadDialogs().empty());
  EXPECT_EQ(TPrinter::GetUserAbort(), nullptr);
  EXPECT_EQ(GetCursor(), cursor);
  // The open document was aborted: the printer prints the next job.
  TRecordingPrintout next(1);
  EXPECT_TRUE(printer.Print(Parent, next, false));
  EXPECT_EQ(next.ShowpagesPerDocument, std::vector<int>{1});
}

// The next job asks the printout for its pages before it has a DC: the
// printout must not still hold the one the last job deleted.
TEST_F(PrinterTest, AfterAJobThePrintoutHoldsNoDeletedDC) {
  // GetDialogInfo is asked at the start of a job, so noting the printout's device context there
  // shows what the job before it left behind.
  struct TDCWatchingPrintout : TRecordingPrintout {
    using TRecordingPrintout::TRecordingPrintout;
    void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) override {
      DCsAsked.push_back(GetPrintDC());
      TRecordingPrintout::GetDialogInfo(minPage, maxPage, selFrom, selTo);
    }
    std::vector<TPrintDC*> DCsAsked;
  };
  TPrinter printer(&App());
  // A job can end by returning or by an exception; both ways must take the device context off the
  // printout.
  for (bool throws : {false, true}) {
    TDCWatchingPrintout printout(2);
    if (throws) {
      printout.OnPage = [](int) { throw std::runtime_error("page failed"); };
    }
    try {
      EXPECT_TRUE(printer.Print(Parent, printout, false));
      EXPECT_FALSE(throws);
    } catch (std::runtime_error const&) {
      EXPECT_TRUE(throws);
    }
    EXPECT_EQ(printout.GetPrintDC(), nullptr) << throws;
    // Without its hook the second job runs through, also after the round that threw.
    printout.OnPage = nullptr;
    EXPECT_TRUE(printer.Print(Parent, printout, false));
    // One question per job: entry 0 is from the first job, entry 1 from the second, the one that
    // matters here.
    ASSERT_EQ(printout.DCsAsked.size(), 2u);
    EXPECT_EQ(printout.DCsAsked[1], nullptr) << throws;
  }
}

TEST_F(PrinterTest, ADialogWithoutDeviceContextRaisesAPrinterError) {
  struct TNoDCPrinter : TPrinter {
    using TPrinter::TPrinter;
    // Claims that the dialog was accepted but supplies no device context, which is the state under
    // test.
    bool ExecPrintDialog(TWindow*) override { return true; }
  } printer(&App());
  TRecordingPrintout printout(1);
  HCURSOR const cursor = GetCursor();
  try {
    printer.Print(Parent, printout, true);
    ADD_FAILURE() << "no exception";
  } catch (TXPrinter const& error) {
    // The error code of the exception is the number of the string that explains it.
    EXPECT_EQ(error.GetErrorCode(), static_cast<unsigned>(kNoPrinterDCText));
    EXPECT_NE(std::string(error.why().c_str()).find("printer"), std::string::npos);
  }
  EXPECT_EQ(GetCursor(), cursor);
  // An empty log shows that the exception came before BeginPrinting.
  EXPECT_TRUE(printout.Log.empty());
}

// Errors -1 to -5 have a text of their own; -6, 0 and 1 must stay silent. The error is set
// directly, so no job runs.
TEST_F(PrinterTest, ReportErrorExplainsOnlyFailures) {
  struct TCase {
    int Error;
    int Text; // 0: no box
  };
  TCase const cases[] = {{-1, kPrintGeneralErrorText},
                         {-2, kPrintAppAbortText},
                         {-3, kPrintUserAbortText},
                         {-4, kPrintOutOfDiskText},
                         {-5, kPrintOutOfMemoryText},
                         {-6, 0},
                         {0, 0},
                         {1, 0}};
  TUvelleMessageBoxFunction const previous = SetUvelleMessageBoxFunction(RecordBox);
  TPrinter printer(&App());
  TRecordingPrintout printout(1, "Front cover");
  for (TCase const& c : cases) {
    gBoxes.clear();
    printer.SetError(c.Error);
    printer.ReportError(Parent, printout);
    if (c.Text == 0) {
      EXPECT_TRUE(gBoxes.empty()) << c.Error;
      continue;
    }
    ASSERT_EQ(gBoxes.size(), 1u) << c.Error;
    EXPECT_EQ(gBoxes[0].Caption, GetStaticString(kPrintErrorCaptionText));
    EXPECT_EQ(gBoxes[0].Text,
              std::string("\"Front cover\" could not be printed:\n") + GetStaticString(c.Text));
    // The mask picks out the icon bits, so the buttons of the box are left open here.
    EXPECT_EQ(gBoxes[0].Type & MB_ICONMASK, static_cast<unsigned>(MB_ICONSTOP));
    EXPECT_EQ(gBoxes[0].Owner, Parent->GetHandle());
  }
  SetUvelleMessageBoxFunction(previous);
}

TEST_F(PrinterTest, APromptedPrintoutWithASelectionPrintsExactlyIt) {
  TPrinter printer(&App());
  TRecordingPrintout printout(5);
  printout.MinPage = 1;
  printout.MaxPage = 5;
  printout.SelFrom = 2;
  printout.SelTo = 3;
  // Has to exist before Print, which stays inside the dialog until the button is pressed.
  TPrintDialogAnswerer answerer(IDOK);
  EXPECT_TRUE(printer.Print(Parent, printout, true));
  EXPECT_TRUE(answerer.Answered());
  // Pages 2 and 3 of 5 are printed although the limits 1 to 5 would allow the rest.
  EXPECT_EQ(PagesPrinted(printout), (std::vector<int>{2, 3}));
  EXPECT_EQ(printout.ShowpagesPerDocument, std::vector<int>{2});
  EXPECT_EQ(printer.GetSetup().Error, 0u);
  EXPECT_TRUE(IsWindowEnabled(Parent->GetHandle()));
}

// Without a selection the printout's upper limit of 2147483647 appears in the dialog as 999. The
// fields are read before Cancel is pressed.
TEST_F(PrinterTest, APromptWithoutSelectionOpensAtPage999AndCanBeCancelled) {
  TPrinter printer(&App());
  TRecordingPrintout printout(3);
  TPrintDialogAnswerer answerer(IDCANCEL);
  EXPECT_FALSE(printer.Print(Parent, printout, true));
  // Without an answered dialog the page fields would be empty strings, so the comparisons below
  // would say nothing.
  ASSERT_TRUE(answerer.Answered());
  EXPECT_EQ(answerer.FromPage(), "1");
  EXPECT_EQ(answerer.ToPage(), "999");
  // A cancelled dialog runs no hook and leaves no error code.
  EXPECT_TRUE(printout.Log.empty());
  EXPECT_EQ(printer.GetSetup().Error, 0u);
  EXPECT_NE(printer.GetSetup().Flags & PD_NOSELECTION, 0u);
}
