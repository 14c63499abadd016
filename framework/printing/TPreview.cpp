/*
 * Shows a printout's pages on the screen by running the page code against a pair of DCs. Each
 * paint of a page window wraps the screen DC and the printer's DC in a temporary preview DC. Font,
 * color and mapping changes made through it go to the printer's DC first, and the screen DC is
 * then adjusted to what the printer's holds. The frame owns that printer DC and lends it to its
 * page windows. It keeps the shown range in the printer's set-up record; its commands shift the
 * range, renumber the pages and lay them out again.
 */
#include "framework/printing/TPreview.h"

#include "framework/graphics/TFont.h"
#include "framework/printing/TPrinter.h"
#include "framework/window/TCommandEnabler.h"

#include <cstring>

namespace {

// OEM_FIXED_FONT is 10, SYSTEM_FONT 13 and SYSTEM_FIXED_FONT 16, so 12 passes and 15, the default
// palette, does not.
bool IsFontStock(int index) {
  return (index >= OEM_FIXED_FONT && index <= SYSTEM_FONT) || index == SYSTEM_FIXED_FONT;
}

// The measure that a negative lfHeight asks for: a tmHeight of 120 with an internal leading of 20
// gives 100.
int CharacterHeight(TEXTMETRICA const& metrics) {
  return metrics.tmHeight - metrics.tmInternalLeading;
}

} // namespace

// --- The preview DCs -----------------------------------------------------------

TPreviewDCBase::TPreviewDCBase(TDC& screen, TPrintDC& printer)
    : TPrintDC(screen.GetHDC(), BorrowHandle), PrnDC(printer) {}

// TPrintDC::GetDeviceCaps asks this DC, so capability questions get the printer's answers while
// drawing goes to the screen's handle.
HDC TPreviewDCBase::GetAttributeHDC() const {
  return PrnDC.GetHDC();
}

TPrintPreviewDC::TPrintPreviewDC(TDC& screen, TPrintDC& printer, TRect const& screenExtent,
                                 TRect const& clip)
    : TPreviewDCBase(screen, printer), PrnFont(nullptr), CurrentPreviewFont(nullptr),
      ScreenFont(nullptr), OriginalScreenFont(nullptr) {
  // The viewport extents must be set before ReScale, which reads the target size back from the DC
  // and has no other record of screenExtent. The window extents set here are placeholders that
  // ReScale replaces.
  HDC const dc = GetHDC();
  ::SetMapMode(dc, MM_ANISOTROPIC);
  ::SetWindowExtEx(dc, screenExtent.Width(), screenExtent.Height(), nullptr);
  ::SetViewportExtEx(dc, screenExtent.Width(), screenExtent.Height(), nullptr);
  ReScale();
  // The clip is in the screen's device coordinates, as regions are.
  HRGN const region = ::CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
  ::ExtSelectClipRgn(dc, region, RGN_AND);
  ::DeleteObject(region);
  // SyncFont starts from PrnFont's record, so the handle has to be fetched first.
  PrnFont = static_cast<HFONT>(::GetCurrentObject(PrnDC.GetHDC(), OBJ_FONT));
  SyncFont();
}

TPrintPreviewDC::~TPrintPreviewDC() {
  // GDI does not delete a font that is still selected, so the DC first gets its earlier font back,
  // or the system font if none was recorded.
  if (ScreenFont) {
    ::SelectObject(GetHDC(), OriginalScreenFont ? static_cast<HGDIOBJ>(OriginalScreenFont)
                                                : ::GetStockObject(SYSTEM_FONT));
    ::DeleteObject(ScreenFont);
  }
  delete CurrentPreviewFont;
}

// Builds a screen font from the metrics the printer's font really has, not from what was asked
// for. Both DCs share logical units, so the printer's numbers can be used unscaled. Fields not
// overwritten below, such as the escapement, keep the values of PrnFont's record.
void TPrintPreviewDC::SyncFont() {
  HDC const printer = PrnDC.GetHDC();
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(printer, &metrics);
  LOGFONTA font{};
  ::GetObjectA(PrnFont, sizeof font, &font);
  // Negative, so that the mapper matches the character height and leaves out the internal leading.
  font.lfHeight = -CharacterHeight(metrics);
  // The average width is forced too, to keep the screen's lines about as long as the printed ones.
  font.lfWidth = metrics.tmAveCharWidth;
  font.lfWeight = metrics.tmWeight;
  font.lfItalic = metrics.tmItalic;
  font.lfUnderline = metrics.tmUnderlined;
  font.lfStrikeOut = metrics.tmStruckOut;
  font.lfCharSet = metrics.tmCharSet;
  font.lfOutPrecision = OUT_TT_PRECIS;
  font.lfClipPrecision = 0;
  font.lfQuality = DRAFT_QUALITY;
  font.lfPitchAndFamily = static_cast<BYTE>(metrics.tmPitchAndFamily & 3);
  ::GetTextFaceA(printer, LF_FACESIZE, font.lfFaceName);

  // Runs once or twice for each SyncFont. The new font is selected before the old match is
  // deleted, since a selected font cannot be. Just the first match saves what it displaced; later
  // ones displace a font made here, which must not become the one the destructor puts back.
  auto const select = [this](LOGFONTA const& record) {
    HFONT const made = ::CreateFontIndirectA(&record);
    HFONT const previous = static_cast<HFONT>(::SelectObject(GetHDC(), made));
    if (ScreenFont) {
      ::DeleteObject(ScreenFont);
    } else {
      OriginalScreenFont = previous;
    }
    ScreenFont = made;
  };
  select(font);
  // A face the screen lacks gives another size: then the screen's own choice
  // by family is nearer.
  TEXTMETRICA screen{};
  ::GetTextMetricsA(GetHDC(), &screen);
  // The tolerance is 2 logical units either way: with 100 wanted, a screen font of 98 is kept and
  // one of 97 is replaced.
  int const wanted = -font.lfHeight;
  if (CharacterHeight(screen) - wanted > 2 || wanted - CharacterHeight(screen) > 2) {
    font.lfFaceName[0] = '\0';
    font.lfPitchAndFamily = (metrics.tmPitchAndFamily & 0x50) != 0 ? 0x50 : 0;
    select(font);
  }
}

// The screen DC stays in MM_ANISOTROPIC whatever mode the printer has; its window extents alone
// express the printer's mapping. A page of 4800 by 6600 logical units in a viewport of 600 by 825
// gives 8 units to a screen pixel.
void TPrintPreviewDC::ReScale() {
  HDC const printer = PrnDC.GetHDC();
  // The page's device corners become logical ones. The differences used below cancel the origin
  // and keep the sign, so a mode whose y axis points up gives a negative height and points up on
  // the screen as well.
  POINT page[2] = {{0, 0}, {PrnDC.GetDeviceCaps(HORZRES), PrnDC.GetDeviceCaps(VERTRES)}};
  ::DPtoLP(printer, page, 2);
  HDC const dc = GetHDC();
  SIZE viewport{};
  ::GetViewportExtEx(dc, &viewport);
  ::SetMapMode(dc, MM_ANISOTROPIC);
  ::SetWindowExtEx(dc, page[1].x - page[0].x, page[1].y - page[0].y, nullptr);
  ::SetViewportExtEx(dc, viewport.cx, viewport.cy, nullptr);
  // Last, because ReOrg converts through the extents just set.
  ReOrg();
}

void TPrintPreviewDC::ReOrg() {
  HDC const printer = PrnDC.GetHDC();
  HDC const dc = GetHDC();
  POINT origin{};
  ::GetViewportOrgEx(printer, &origin);
  ::DPtoLP(printer, &origin, 1);
  ::LPtoDP(dc, &origin, 1);
  ::SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  // The window origin is in logical units, which both DCs share, so it is copied without
  // conversion.
  POINT windowOrigin{};
  ::GetWindowOrgEx(printer, &windowOrigin);
  ::SetWindowOrgEx(dc, windowOrigin.x, windowOrigin.y, nullptr);
}

// Sizes and resolutions come from the printer, so page code lays out for paper. The cases listed
// are bit masks and can be intersected: 0x0F from the printer and 0x09 from the screen give 0x09.
int TPrintPreviewDC::GetDeviceCaps(int index) const {
  int const printer = TPreviewDCBase::GetDeviceCaps(index);
  switch (index) {
  case CURVECAPS:
  case LINECAPS:
  case POLYGONALCAPS:
  case TEXTCAPS:
  case CLIPCAPS:
  case RASTERCAPS:
    // What the preview can draw is what both can.
    return printer & ::GetDeviceCaps(GetHDC(), index);
  default:
    return printer;
  }
}

// Selects a private copy built from the font's record, so the preview does not depend on how long
// the caller keeps its font.
void TPrintPreviewDC::Select(TFont const& font) {
  LOGFONTA record{};
  font.GetObjectA(record);
  TFont* const made = new TFont(&record);
  // The new font goes in before the old copy is deleted, so that the old one is no longer selected
  // in the printer's DC.
  PrnDC.Select(*made);
  delete CurrentPreviewFont;
  CurrentPreviewFont = made;
  HFONT const now = static_cast<HFONT>(::GetCurrentObject(PrnDC.GetHDC(), OBJ_FONT));
  // Compares handles, so the screen font is rebuilt only when the printer's DC holds another font
  // than at the last match.
  if (now != PrnFont) {
    PrnFont = now;
    SyncFont();
  }
}

// A stock font goes to the printer and the screen gets a match for it; pens, brushes and other
// objects are selected into both DCs as they are.
void TPrintPreviewDC::SelectStockObject(int index) {
  PrnDC.SelectStockObject(index);
  if (IsFontStock(index)) {
    HFONT const stock = static_cast<HFONT>(::GetStockObject(index));
    if (stock != PrnFont) {
      PrnFont = stock;
      SyncFont();
    }
  } else {
    TPreviewDCBase::SelectStockObject(index);
  }
}

// The match is made last and without comparing handles, because the base call may have changed the
// screen's font. The copy held in CurrentPreviewFont is kept until the next Select or the
// destructor.
void TPrintPreviewDC::RestoreFont() {
  PrnDC.RestoreFont();
  PrnFont = static_cast<HFONT>(::GetCurrentObject(PrnDC.GetHDC(), OBJ_FONT));
  TPreviewDCBase::RestoreFont();
  SyncFont();
}

// The screen takes the color read back from the printer's DC, not the one asked for: a device that
// cannot show a color may settle on its nearest, and the preview should show that one. The result
// is the printer's previous color.
TColor TPrintPreviewDC::SetBkColor(TColor const& color) {
  COLORREF const previous = ::SetBkColor(PrnDC.GetHDC(), color.GetValue());
  ::SetBkColor(GetHDC(), ::GetBkColor(PrnDC.GetHDC()));
  return TColor(previous);
}

TColor TPrintPreviewDC::SetTextColor(TColor const& color) {
  COLORREF const previous = ::SetTextColor(PrnDC.GetHDC(), color.GetValue());
  ::SetTextColor(GetHDC(), ::GetTextColor(PrnDC.GetHDC()));
  return TColor(previous);
}

// The mode is set on the printer's DC alone; ReScale carries its effect to the screen. The methods
// below follow the same pattern: change the printer, realign the screen, and answer with the
// printer's result and old values.
int TPrintPreviewDC::SetMapMode(int mode) {
  int const result = ::SetMapMode(PrnDC.GetHDC(), mode);
  ReScale();
  return result;
}

// Moving an origin leaves the scale alone, so ReOrg is enough; the extent methods below need the
// full ReScale.
bool TPrintPreviewDC::SetViewportOrg(TPoint const& origin, TPoint* old) {
  bool const result = ::SetViewportOrgEx(PrnDC.GetHDC(), origin.x, origin.y, old) != 0;
  ReOrg();
  return result;
}

bool TPrintPreviewDC::OffsetViewportOrg(TPoint const& delta, TPoint* old) {
  bool const result = ::OffsetViewportOrgEx(PrnDC.GetHDC(), delta.x, delta.y, old) != 0;
  ReOrg();
  return result;
}

bool TPrintPreviewDC::SetViewportExt(TSize const& extent, TSize* old) {
  bool const result = ::SetViewportExtEx(PrnDC.GetHDC(), extent.cx, extent.cy, old) != 0;
  ReScale();
  return result;
}

bool TPrintPreviewDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom, TSize* old) {
  bool const result = ::ScaleViewportExtEx(PrnDC.GetHDC(), xNum, xDenom, yNum, yDenom, old) != 0;
  ReScale();
  return result;
}

bool TPrintPreviewDC::SetWindowExt(TSize const& extent, TSize* old) {
  bool const result = ::SetWindowExtEx(PrnDC.GetHDC(), extent.cx, extent.cy, old) != 0;
  ReScale();
  return result;
}

bool TPrintPreviewDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom, TSize* old) {
  bool const result = ::ScaleWindowExtEx(PrnDC.GetHDC(), xNum, xDenom, yNum, yDenom, old) != 0;
  ReScale();
  return result;
}

// Converts with the screen's handle, not the attribute DC, because the points are screen pixels,
// such as the area of a paint.
bool TPrintPreviewDC::SDPtoLP(TPoint* points, int count) const {
  return ::DPtoLP(GetHDC(), points, count) != 0;
}

bool TPrintPreviewDC::LPtoSDP(TPoint* points, int count) const {
  return ::LPtoDP(GetHDC(), points, count) != 0;
}

// --- The page window -------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TPreviewPage, TWindow)
EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), END_RESPONSE_TABLE;

TPreviewPage::TPreviewPage(TWindow* parent, TPrintout& printout, TPrintDC& printerDC,
                           TSize& pageSize, int pageNumber)
    : TWindow(parent), PageNumber(pageNumber), PrinterPageSize(pageSize), Printout(printout),
      PrinterDC(printerDC) {
  // The page size is kept as a copy, but the printout and the printer's DC are references that
  // must stay valid for as long as the page can paint.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER;
  SetBkgndColor(TColor(RGB(255, 255, 255)));
}

void TPreviewPage::SetPageNumber(int number) {
  PageNumber = number;
  // Before the window exists the number is just stored, and the first paint uses it.
  if (GetHandle()) {
    Invalidate();
  }
}

// Each paint runs the printout through a whole document of one page, from BeginPrinting to
// EndPrinting, with graphics and text in a single pass. A number the printout has no page for
// gives a white sheet.
void TPreviewPage::Paint(TDC& dc, bool, TRect& area, TPrintHelper const*) {
  TRect client;
  GetClientRect(client);
  TPrintPreviewDC preview(dc, PrinterDC, client, area);
  // The preview DC dies with this paint: the printout goes back to the
  // printer's DC, which outlives it, however the page code ends.
  class TParamsRestorer {
  public:
    TParamsRestorer(TPrintout& printout, TPrintDC& printer, TSize const& size)
        : Printout(printout), Printer(printer), Size(size) {}
    ~TParamsRestorer() { Printout.SetPrintParams(&Printer, Size); }
    TParamsRestorer(TParamsRestorer const&) = delete;
    TParamsRestorer& operator=(TParamsRestorer const&) = delete;

  private:
    TPrintout& Printout;
    TPrintDC& Printer;
    TSize Size;
  };
  // Declared after the preview DC and so destroyed before it: the printout lets go of the preview
  // while that still exists, even when an exception leaves PrintPage.
  TParamsRestorer const restorer(Printout, PrinterDC, PrinterPageSize);
  Printout.SetPrintParams(&preview, PrinterPageSize);
  if (Printout.HasPage(PageNumber)) {
    Printout.BeginPrinting();
    Printout.BeginDocument(PageNumber, PageNumber, kBandGraphics | kBandText);
    // The paint area is in screen pixels, but the printout expects logical units; the preview's
    // mapping has to be in place for this.
    TRect logical = area;
    preview.SDPtoLP(logical);
    Printout.PrintPage(PageNumber, logical, kBandGraphics | kBandText);
    Printout.EndDocument();
    Printout.EndPrinting();
  } else {
    ::PatBlt(dc.GetHDC(), area.left, area.top, area.Width(), area.Height(), WHITENESS);
  }
}

// The scale depends on the client size, so a new size makes the whole page stale, not just the
// strip uncovered.
void TPreviewPage::EvSize(unsigned, TSize&) {
  Invalidate();
}

// --- The preview frame -------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TPreviewWin, TDecoratedFrame)
EV_COMMAND(kCmPreviewPrevious, CmPrevious), EV_COMMAND(kCmPreviewNext, CmNext),
    EV_COMMAND(kCmPreviewOnePage, CmOnePage), EV_COMMAND(kCmPreviewTwoPages, CmTwoPages),
    EV_COMMAND(kCmPreviewDone, CmDone), EV_COMMAND_ENABLE(kCmPreviewPrevious, CePrevious),
    EV_COMMAND_ENABLE(kCmPreviewNext, CeNext), EV_COMMAND_ENABLE(kCmPreviewOnePage, CeOnePage),
    EV_COMMAND_ENABLE(kCmPreviewTwoPages, CeTwoPages), EV_COMMAND_ENABLE(kCmPreviewDone, CeDone),
    EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), END_RESPONSE_TABLE;

TPreviewWin::TPreviewWin(TWindow* parent, TPrinter& printer, TPrintout& printout,
                         TWindow& dataWindow, char const* title, TLayoutWindow* client)
    : TDecoratedFrame(parent, title, client), Printer(printer), Printout(printout), PrnDC(nullptr),
      PrinterPageSize(0, 0), DataWindow(&dataWindow), Page1(nullptr), Page2(nullptr),
      Client(client) {
  TPrintDialog::TData& setup = Printer.GetSetup();
  // A DC of its own, opened from the names and device mode in the printer's set-up; the destructor
  // deletes it.
  PrnDC = new TPrintDC(setup.GetDriverName(), setup.GetDeviceName(), setup.GetOutputName(),
                       setup.GetDevMode());
  // The printer measures its page on this DC first, so the size read next belongs to the device
  // being previewed.
  Printer.SetPageSizes(*PrnDC);
  PrinterPageSize = Printer.GetPageSize();
  TColor const workspace(::GetSysColor(COLOR_APPWORKSPACE));
  SetBkgndColor(workspace);
  // The pages lie on the client: it shows the workspace around them.
  if (Client) {
    Client->SetBkgndColor(workspace);
  }
  if (parent && parent->GetHandle()) {
    TRect area;
    parent->GetClientRect(area);
    ::MapWindowPoints(parent->GetHandle(), nullptr, reinterpret_cast<POINT*>(&area), 2);
    // Covers the parent's client area in screen coordinates, with the top edge one pixel higher
    // and the bottom unchanged: a top of 120 and a height of 600 become 119 and 601, both ending
    // at 720.
    Attr.X = area.left;
    Attr.Y = area.top - 1;
    Attr.W = area.Width();
    Attr.H = area.Height() + 1;
  }
}

TPreviewWin::~TPreviewWin() {
  // The printout outlives the preview: it must not keep the DC deleted here.
  if (Printout.GetPrintDC() == PrnDC) {
    Printout.SetPrintParams(nullptr, TSize(0, 0));
  }
  delete PrnDC;
}

TPreviewPage* TPreviewWin::GetNewPreviewPage(TWindow* parent, TPrintout& printout,
                                             TPrintDC& printerDC, TSize& pageSize, int pageNumber) {
  return new TPreviewPage(parent, printout, printerDC, pageSize, pageNumber);
}

void TPreviewWin::SetupWindow() {
  TDecoratedFrame::SetupWindow();
  // The printout gets its DC and page size before it is asked for its page range.
  Printout.SetPrintParams(PrnDC, PrinterPageSize);
  TPrintDialog::TData& setup = Printer.GetSetup();
  int minPage = 0;
  int maxPage = 0;
  int fromPage = 0;
  int toPage = 0;
  Printout.GetDialogInfo(minPage, maxPage, fromPage, toPage);
  // The range names the pages shown: without a selection, the first page.
  fromPage = fromPage > 0 ? fromPage : 1;
  // A range of 0 to 0 becomes 1 to 1, and 4 to 2 becomes 4 to 4.
  toPage = toPage >= fromPage ? toPage : fromPage;
  // This is the printer's own record, not a copy: paging in the preview changes the range the
  // printer holds.
  setup.MinPage = minPage;
  setup.MaxPage = maxPage;
  setup.FromPage = fromPage;
  setup.ToPage = toPage;
  Page1 = GetNewPreviewPage(Client, Printout, *PrnDC, PrinterPageSize, fromPage);
  Page1->Create();
  Page2 = nullptr;
  SetupSpeedBar();
  LayoutPages();
}

void TPreviewWin::LayoutPages() {
  // A size message can arrive before SetupWindow has made Page1. The page size must be positive
  // because both sides serve as divisors below.
  if (Client == nullptr || Page1 == nullptr || PrinterPageSize.cx <= 0 || PrinterPageSize.cy <= 0) {
    return;
  }
  TRect area;
  Client->GetClientRect(area);
  // The test below cross-multiplies in 64 bits to avoid rounding and overflow. For a page of 2100
  // by 2970 in a client of 1000 by 700, one page gives 1470000 < 2970000 and two give 2940000 <
  // 2970000, so height limits both layouts.
  int const pages = Page2 ? 2 : 1;
  // The pages keep the paper's proportions: when the client is wider than
  // the pages side by side, their height limits them, else their width.
  bool const byHeight = static_cast<long long>(area.Height()) * PrinterPageSize.cx * pages <
                        static_cast<long long>(area.Width()) * PrinterPageSize.cy;

  TLayoutMetrics first;
  first.X.Set(EdgeLeft, RelAfter, nullptr, EdgeLeft, 15);
  first.Y.Set(EdgeTop, RelAfter, nullptr, EdgeTop, 15);
  if (byHeight) {
    first.Height.Set(EdgeBottom, RelBefore, nullptr, EdgeBottom, 15);
    // The width follows the page's own height as a whole percentage: 2100 by 2970 gives 70, the
    // fraction being dropped.
    first.Width.Set(EdgeWidth, RelPercentOf, Page1, EdgeHeight,
                    PrinterPageSize.cx * 100 / PrinterPageSize.cy);
  } else {
    if (pages == 1) {
      first.Width.Set(EdgeRight, RelBefore, nullptr, EdgeRight, 15);
    } else {
      // Half the client, less the margins around and between the pages.
      first.Width.Set(EdgeWidth, RelPercentOf, nullptr, EdgeWidth, 45);
    }
    // The reverse case: height follows width, 141 percent for the same paper.
    first.Height.Set(EdgeHeight, RelPercentOf, Page1, EdgeWidth,
                     PrinterPageSize.cy * 100 / PrinterPageSize.cx);
  }
  Client->SetChildLayoutMetrics(*Page1, first);
  // The second page takes its place and size from the first, so both stay equal whichever side
  // limits them.
  if (Page2) {
    TLayoutMetrics second;
    second.X.Set(EdgeLeft, RelAfter, Page1, EdgeRight, 30);
    second.Y.Set(EdgeTop, RelSameAs, Page1, EdgeTop, 0);
    second.Width.Set(EdgeWidth, RelSameAs, Page1, EdgeWidth, 0);
    second.Height.Set(EdgeBottom, RelSameAs, Page1, EdgeBottom, 0);
    Client->SetChildLayoutMetrics(*Page2, second);
  }
  Client->Layout();
}

// Copies the range in the set-up record to the page windows, which then repaint. Page1 must exist.
void TPreviewWin::Renumber() {
  TPrintDialog::TData& setup = Printer.GetSetup();
  Page1->SetPageNumber(setup.FromPage);
  if (Page2) {
    Page2->SetPageNumber(setup.ToPage);
  }
}

void TPreviewWin::CmPrevious() {
  TPrintDialog::TData& setup = Printer.GetSetup();
  // Both tests are needed: with a MinPage of 0 the first still passes on page 1, and the second
  // keeps page 0 from being shown. The two ends move together, so the distance between them stays
  // the same.
  if (setup.FromPage > setup.MinPage && Page1->GetPageNumber() > 1) {
    --setup.FromPage;
    --setup.ToPage;
    Renumber();
  }
  UpdateSpeedBar();
}

void TPreviewWin::CmNext() {
  TPrintDialog::TData& setup = Printer.GetSetup();
  // The end of the range sets the limit: with pages 3 and 4 of 4 shown, nothing moves.
  if (setup.ToPage < setup.MaxPage) {
    ++setup.FromPage;
    ++setup.ToPage;
    Renumber();
  }
  UpdateSpeedBar();
}

void TPreviewWin::CmOnePage() {
  if (Page2) {
    // The layout entry goes first, then the window, then the object, so the client's layout does
    // not refer to a deleted page. Page2 is nulled because LayoutPages counts pages by it.
    Client->RemoveChildLayoutMetrics(*Page2);
    Page2->Destroy();
    delete Page2;
    Page2 = nullptr;
  }
  TPrintDialog::TData& setup = Printer.GetSetup();
  setup.ToPage = setup.FromPage;
  LayoutPages();
  UpdateSpeedBar();
}

void TPreviewWin::CmTwoPages() {
  // Paper wider than it is tall is shown one page at a time; square paper may be paired.
  if (Page2 || PrinterPageSize.cy < PrinterPageSize.cx) {
    return;
  }
  TPrintDialog::TData& setup = Printer.GetSetup();
  Page2 = GetNewPreviewPage(Client, Printout, *PrnDC, PrinterPageSize, Page1->GetPageNumber() + 1);
  Page2->Create();
  // The pair normally starts at the current page. On the last page it steps back instead: at page
  // 5 of 5 it shows 4 and 5.
  if (setup.FromPage != setup.MaxPage) {
    setup.ToPage = setup.FromPage + 1;
    Renumber();
  } else if (setup.MaxPage > 1) {
    setup.FromPage = setup.MaxPage - 1;
    setup.ToPage = setup.MaxPage;
    Renumber();
  } else {
    // The only page: beside it a white one.
    Page1->SetPageNumber(setup.FromPage);
    Page2->SetPageNumber(0);
  }
  LayoutPages();
  UpdateSpeedBar();
}

void TPreviewWin::EvSize(unsigned sizeType, TSize& size) {
  // The base class handles the new size first; the choice between height and width is then made
  // again for the client's new shape.
  TDecoratedFrame::EvSize(sizeType, size);
  LayoutPages();
}

void TPreviewWin::CmDone() {
  CloseWindow();
}

void TPreviewWin::CePrevious(TCommandEnabler& enabler) {
  // Page1 is null until SetupWindow has run, and the enabler may ask before that.
  enabler.Enable(Page1 && Page1->GetPageNumber() > 1);
}

void TPreviewWin::CeNext(TCommandEnabler& enabler) {
  TPrintDialog::TData& setup = Printer.GetSetup();
  enabler.Enable(setup.ToPage < setup.MaxPage);
}

void TPreviewWin::CeOnePage(TCommandEnabler& enabler) {
  enabler.Enable(true);
}

void TPreviewWin::CeTwoPages(TCommandEnabler& enabler) {
  // The same condition under which CmTwoPages accepts the paper.
  enabler.Enable(PrinterPageSize.cy >= PrinterPageSize.cx);
}

void TPreviewWin::CeDone(TCommandEnabler& enabler) {
  enabler.Enable(true);
}
