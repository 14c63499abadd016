#include "framework/graphics/TFont.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/printing/TPreview.h"
#include "framework/printing/TPrinter.h"
#include "framework/printing/tests/PrintingTestSupport.h"
#include "framework/printing/tests/TestPrinter.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace UvelleTest;

namespace {

class TEnableProbe : public TCommandEnabler {
public:
  explicit TEnableProbe(unsigned id) : TCommandEnabler(id) {}
  void Enable(bool enable = true) override {
    TCommandEnabler::Enable(enable);
    Enabled = enable;
  }
  void SetText(char const*) override {}
  void SetCheck(bool) override {}
  bool Enabled = false;
};

class PreviewTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(HaveTestPrinter()) << "the prefix has no test printer";
    Printer = std::make_unique<TPrinter>(&App());
    Parent = new TWindow(static_cast<TWindow*>(nullptr), "preview parent");
    ASSERT_NE(CreateBound(*Parent), nullptr);
    SetWindowPos(Parent->GetHandle(), nullptr, 0, 0, 640, 600, SWP_NOZORDER);
  }
  void TearDown() override {
    if (Frame) {
      DestroyWindow(Frame->GetHandle());
      delete Frame;
    }
    DestroyWindow(Parent->GetHandle());
    delete Parent;
    Printout.reset();
  }

  // The frame keeps a reference to its printout until TearDown deletes it:
  // the fixture owns the printout so that it outlives the frame.
  template <class TKind = TSamplePrintout> TKind& MakePrintout(int pages) {
    auto printout = std::make_unique<TKind>(pages);
    TKind& kept = *printout;
    Printout = std::move(printout);
    return kept;
  }

  // The preview frame over the printout, created and shown.
  TPreviewWin& Open(TPrintout& printout) {
    auto* const client = new TLayoutWindow(nullptr);
    Frame = new TPreviewWin(Parent, *Printer, printout, *Parent, "Preview", client);
    EXPECT_TRUE(Frame->Create());
    Frame->ShowWindow(SW_SHOW);
    PumpFor(50);
    return *Frame;
  }

  bool Enabled(unsigned id) {
    TEnableProbe probe(id);
    switch (id) {
    case kCmPreviewPrevious:
      Frame->CePrevious(probe);
      break;
    case kCmPreviewNext:
      Frame->CeNext(probe);
      break;
    case kCmPreviewTwoPages:
      Frame->CeTwoPages(probe);
      break;
    default:
      Frame->CeOnePage(probe);
      break;
    }
    return probe.Enabled;
  }

  void Command(unsigned id) {
    Frame->SendMessage(WM_COMMAND, id, 0);
    PumpFor(50);
  }

  std::unique_ptr<TPrinter> Printer;
  std::unique_ptr<TPrintout> Printout;
  TWindow* Parent = nullptr;
  TPreviewWin* Frame = nullptr;
};

int PageNumberOf(TPreviewPage* page) {
  return page ? page->GetPageNumber() : -1;
}

} // namespace

TEST_F(PreviewTest, ThePreviewDCMeasuresOnThePrinterAndDrawsScaled) {
  TPrintDC printer("WINSPOOL", kTestPrinterName, nullptr, nullptr);
  GraphicsTest::TCanvas canvas(233, 321);
  TRect const extent(0, 0, 233, 321);
  int const saved = SaveDC(canvas.DC().GetHDC());
  auto previewDC = std::make_unique<TPrintPreviewDC>(canvas.DC(), printer, extent, extent);
  TPrintPreviewDC& preview = *previewDC;

  EXPECT_EQ(preview.GetAttributeHDC(), printer.GetHDC());
  EXPECT_EQ(preview.GetDeviceCaps(HORZRES), 2329);
  EXPECT_EQ(preview.GetDeviceCaps(LOGPIXELSY), 300);
  for (int caps : {CURVECAPS, LINECAPS, POLYGONALCAPS, TEXTCAPS, CLIPCAPS, RASTERCAPS}) {
    EXPECT_EQ(preview.GetDeviceCaps(caps),
              GetDeviceCaps(printer.GetHDC(), caps) & GetDeviceCaps(canvas.DC().GetHDC(), caps))
        << caps;
  }

  // The printer's page fills the screen extent.
  TPoint corner(2329, 3208);
  preview.LPtoSDP(&corner);
  EXPECT_EQ(corner, TPoint(233, 321));
  preview.SelectStockObject(BLACK_BRUSH);
  preview.PatBlt(0, 0, 1165, 1604);

  // A mapping set on the preview is the printer's, and the screen follows.
  preview.SetMapMode(MM_LOMETRIC);
  EXPECT_EQ(GetMapMode(printer.GetHDC()), MM_LOMETRIC);
  TPoint tenthMm(1000, -1000); // 10 cm right and down of the page's corner
  preview.LPtoSDP(&tenthMm);
  EXPECT_NEAR(tenthMm.x, 1181 * 233 / 2329, 1);
  EXPECT_NEAR(tenthMm.y, 1181 * 321 / 3208, 1);
  preview.SetMapMode(MM_TEXT);

  // Fonts are the printer's; the screen gets one of the same size, scaled.
  TFont const font("Arial", -100);
  preview.Select(font);
  TEXTMETRICA metrics{};
  ASSERT_TRUE(preview.GetTextMetricsA(metrics));
  EXPECT_NEAR(metrics.tmHeight - metrics.tmInternalLeading, 100, 1);
  TEXTMETRICA screen{};
  GetTextMetricsA(canvas.DC().GetHDC(), &screen);
  TPoint height(0, screen.tmHeight - screen.tmInternalLeading);
  TPoint origin(0, 0);
  LPtoDP(canvas.DC().GetHDC(), &height, 1);
  LPtoDP(canvas.DC().GetHDC(), &origin, 1);
  EXPECT_NEAR(height.y - origin.y, 10, 2);

  // Colours are the printer's too.
  preview.SetTextColor(TColor(RGB(0, 0, 255)));
  EXPECT_EQ(GetTextColor(canvas.DC().GetHDC()), GetTextColor(printer.GetHDC()));

  // The black half of the page, on the canvas's own pixels.
  previewDC.reset();
  RestoreDC(canvas.DC().GetHDC(), saved);
  EXPECT_EQ(canvas.Pixel(10, 10), RGB(0, 0, 0));
  EXPECT_EQ(canvas.Pixel(115, 159), RGB(0, 0, 0));
  EXPECT_EQ(canvas.Pixel(118, 162), RGB(255, 255, 255));
}

TEST_F(PreviewTest, ThePagesFollowTheCommands) {
  TSamplePrintout& printout = MakePrintout(3);
  TPreviewWin& frame = Open(printout);
  ASSERT_NE(frame.GetPage1(), nullptr);
  EXPECT_EQ(PageNumberOf(frame.GetPage1()), 1);
  EXPECT_EQ(frame.GetPage2(), nullptr);
  EXPECT_FALSE(Enabled(kCmPreviewPrevious));
  EXPECT_TRUE(Enabled(kCmPreviewNext));
  EXPECT_TRUE(Enabled(kCmPreviewTwoPages));

  struct TStep {
    unsigned Command;
    int First, Second; // -1: no second page
    bool Previous, Next;
  };
  TStep const steps[] = {
      {kCmPreviewTwoPages, 1, 2, false, true},
      {kCmPreviewNext, 2, 3, true, false},
      // Next at the last page does nothing.
      {kCmPreviewNext, 2, 3, true, false},
      {kCmPreviewPrevious, 1, 2, false, true},
      {kCmPreviewOnePage, 1, -1, false, true},
      {kCmPreviewNext, 2, -1, true, true},
      {kCmPreviewNext, 3, -1, true, false},
      // Two pages at the last page show the last two.
      {kCmPreviewTwoPages, 2, 3, true, false},
  };
  for (TStep const& step : steps) {
    Command(step.Command);
    EXPECT_EQ(PageNumberOf(frame.GetPage1()), step.First) << step.Command;
    EXPECT_EQ(PageNumberOf(frame.GetPage2()), step.Second) << step.Command;
    EXPECT_EQ(Enabled(kCmPreviewPrevious), step.Previous) << step.Command;
    EXPECT_EQ(Enabled(kCmPreviewNext), step.Next) << step.Command;
  }
  // The two pages stand side by side with the same size.
  TRect first, second;
  GetWindowRect(frame.GetPage1()->GetHandle(), &first);
  GetWindowRect(frame.GetPage2()->GetHandle(), &second);
  EXPECT_EQ(first.Width(), second.Width());
  EXPECT_EQ(first.top, second.top);
  EXPECT_GT(second.left, first.right);
}

TEST_F(PreviewTest, APageBesideTheLastIsWhite) {
  TSamplePrintout& printout = MakePrintout(1);
  TPreviewWin& frame = Open(printout);
  Command(kCmPreviewTwoPages);
  ASSERT_NE(frame.GetPage2(), nullptr);
  PumpFor(100);
  // The printed page shows its frame 10 mm inside; the page beside is white.
  HWND const page = frame.GetPage1()->GetHandle();
  HWND const white = frame.GetPage2()->GetHandle();
  TRect client;
  GetClientRect(page, &client);
  TRect const frameRect = TSamplePrintout::FrameOf(TSize(2329, 3208), TSize(300, 300));
  int const x = client.Width() / 2;
  int const y = frameRect.top * client.Height() / 3208;
  bool found = false;
  for (int dy = -2; dy <= 2 && !found; ++dy) {
    found = ScreenPixel(page, x, y + dy) == RGB(0, 0, 0);
  }
  EXPECT_TRUE(found) << std::hex << ScreenPixel(page, x, y) << " " << y;
  TRect whiteClient;
  GetClientRect(white, &whiteClient);
  for (int dy = -2; dy <= 2; ++dy) {
    EXPECT_EQ(ScreenPixel(white, whiteClient.Width() / 2, y + dy), RGB(255, 255, 255));
  }
}

TEST_F(PreviewTest, ALandscapePageHasNoTwoPageMode) {
  std::vector<char> mode(Printer->GetSetup().GetDevMode()->dmSize +
                         Printer->GetSetup().GetDevMode()->dmDriverExtra);
  std::memcpy(mode.data(), Printer->GetSetup().GetDevMode(), mode.size());
  auto* const landscape = reinterpret_cast<DEVMODEA*>(mode.data());
  landscape->dmOrientation = DMORIENT_LANDSCAPE;
  landscape->dmFields |= DM_ORIENTATION;
  Printer->GetSetup().SetDevMode(landscape);
  TSamplePrintout& printout = MakePrintout(3);
  TPreviewWin& frame = Open(printout);
  EXPECT_EQ(Printer->GetPageSize(), TSize(3208, 2329));
  EXPECT_FALSE(Enabled(kCmPreviewTwoPages));
  Command(kCmPreviewTwoPages);
  EXPECT_EQ(frame.GetPage2(), nullptr);
}

// The preview DC lives only during a page's paint and the printer DC only as
// long as the preview: a printout that asks for its DC later (its dialog
// information for the next job) must find none rather than a deleted one.
TEST_F(PreviewTest, ThePrintoutKeepsNeitherThePaintsDCNorThePreviewsAfterThem) {
  struct TCountingPrintout : TSamplePrintout {
    using TSamplePrintout::TSamplePrintout;
    void PrintPage(int page, TRect& rect, unsigned flags) override {
      ++Painted;
      TSamplePrintout::PrintPage(page, rect, flags);
    }
    int Painted = 0;
  };
  TCountingPrintout& printout = MakePrintout<TCountingPrintout>(2);
  TPreviewWin& frame = Open(printout);
  RedrawWindow(frame.GetPage1()->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_GT(printout.Painted, 0);
  EXPECT_EQ(printout.GetPrintDC(), &frame.GetPrinterDC());
  DestroyWindow(Frame->GetHandle());
  delete Frame;
  Frame = nullptr;
  EXPECT_EQ(printout.GetPrintDC(), nullptr);
}
