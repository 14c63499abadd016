/*
 * Gives the printing tests their access to the test printer's port file, English resources for the
 * time of a test, and two printouts. The recording printout empties the port file when a document
 * begins and counts its showpages when the document ends, so each count belongs to one document.
 * The sample printout draws a page whose measures follow from the printer's resolution.
 */
#include "framework/printing/tests/PrintingTestSupport.h"

#include "foundation/text/LocalizedStrings.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TPen.h"
#include "framework/printing/TPrintDC.h"
#include "framework/printing/tests/TestPrinter.h"
#include "framework/window/TUIThreadData.h"

#include <fstream>
#include <sstream>

namespace UvelleTest {
namespace {

// Keeps the last backslash, so names can be appended: "C:\t\a.exe" gives "C:\t\". A path without
// one gives an empty folder, because npos + 1 is 0.
std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  DWORD const length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

// Binary mode keeps the bytes unchanged; a file that cannot be opened gives an empty list rather
// than an error.
std::vector<char> ReadFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// No default printer, or a name too long for the buffer, makes the call fail and counts as no test
// printer.
bool HaveTestPrinter() {
  char name[256] = {};
  DWORD size = sizeof name;
  return GetDefaultPrinterA(name, &size) && std::string(name) == kTestPrinterName;
}

std::string PortFileText() {
  std::vector<char> const bytes = ReadFile(kTestPrinterPort);
  return std::string(bytes.begin(), bytes.end());
}

// Counts the plain character sequence, also inside a longer word: "showpage showpage" gives 2.
int CountShowpage(std::string const& postScript) {
  int count = 0;
  for (std::size_t at = postScript.find("showpage"); at != std::string::npos;
       at = postScript.find("showpage", at + 1)) {
    ++count;
  }
  return count;
}

// The temporary stream truncates the file on opening, creating it if need be, and closes it at the
// end of the statement.
void ClearPortFile() {
  std::ofstream(kTestPrinterPort, std::ios::binary | std::ios::trunc);
}

// The members are set up in class order, so the current resource module is saved before the body
// replaces it. The size passed with the table is in bytes, not entries.
TEnglishScope::TEnglishScope()
    : Table(ReadFile(ProgramFolder() + "system\\EnglishKv.str")), SavedRsc(GetLocalizedRsc()),
      Rsc((ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true, false) {
  NotifyStringTable(reinterpret_cast<TStringEntry const*>(Table.data()), Table.size());
  SetLocalizedRsc(&Rsc, false);
}

// Takes the library and the table out of use first; Rsc and Table are destroyed after this body.
TEnglishScope::~TEnglishScope() {
  SetLocalizedRsc(SavedRsc, false);
  NotifyStringTable(nullptr, 0);
}

TRecordingPrintout::TRecordingPrintout(int pages, char const* title)
    : TPrintout(title), Pages(pages) {}

void TRecordingPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) {
  minPage = MinPage;
  maxPage = MaxPage;
  selFrom = SelFrom;
  selTo = SelTo;
}

void TRecordingPrintout::BeginPrinting() {
  Log.push_back("BeginPrinting");
}

void TRecordingPrintout::BeforePrintingNewCopy(int copyIndex) {
  Copies.push_back(copyIndex);
}

// Emptying the port file here makes a document that is aborted count 0 instead of the pages of the
// one before.
void TRecordingPrintout::BeginDocument(int fromPage, int toPage, unsigned flags) {
  Log.push_back("BeginDocument " + std::to_string(fromPage) + "-" + std::to_string(toPage) + " " +
                std::to_string(flags));
  ClearPortFile();
}

bool TRecordingPrintout::HasPage(int page) {
  return page >= 1 && page <= Pages;
}

// The call is logged before OnPage runs, so a page whose hook throws or cancels is still on
// record.
void TRecordingPrintout::PrintPage(int page, TRect& rect, unsigned flags) {
  PageCalls.push_back({page, rect, flags});
  // Something on the page, so that the driver has a page to end.
  if (GetPrintDC()) {
    GetPrintDC()->Rectangle(rect.left + 100, rect.top + 100, rect.left + 400, rect.top + 400);
  }
  if (OnPage) {
    OnPage(page);
  }
}

// Counts at this hook, when the printer has ended or aborted the document.
void TRecordingPrintout::EndDocument() {
  Log.push_back("EndDocument");
  ShowpagesPerDocument.push_back(CountShowpage(PortFileText()));
}

void TRecordingPrintout::EndPrinting() {
  Log.push_back("EndPrinting");
}

TSamplePrintout::TSamplePrintout(int pages) : TPrintout("Sample printout"), Pages(pages) {}

void TSamplePrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) {
  minPage = 1;
  maxPage = Pages;
  selFrom = 0;
  selTo = 0;
}

bool TSamplePrintout::HasPage(int page) {
  return page >= 1 && page <= Pages;
}

// Ten millimetres are 100/254 of an inch: at 300 units per inch 30000 / 254 gives 118, so a page
// of 2329 by 3208 gets the frame 118, 118, 2211, 3090.
TRect TSamplePrintout::FrameOf(TSize const& pageSize, TSize const& pixelsPerInch) {
  int const x = pixelsPerInch.cx * 100 / 254;
  int const y = pixelsPerInch.cy * 100 / 254;
  return TRect(x, y, pageSize.cx - x, pageSize.cy - y);
}

void TSamplePrintout::PrintPage(int page, TRect&, unsigned) {
  TPrintDC* const dc = GetPrintDC();
  TSize const inch(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY));
  TRect const frame = FrameOf(GetPageSize(), inch);
  // A fiftieth of an inch, 6 units at 300 per inch. The null brush keeps the frame from being
  // filled.
  TPen const pen(TColor(RGB(0, 0, 0)), inch.cx / 50);
  dc->Select(pen);
  dc->SelectStockObject(NULL_BRUSH);
  dc->Rectangle(frame);
  // A 14 point font: 300 * 14 / 72 gives 58 units. The negative sign asks for the character height
  // instead of the cell height.
  TFont const font("Arial", -(inch.cy * 14 / 72));
  dc->Select(font);
  dc->SetTextColor(TColor(RGB(0, 0, 0)));
  dc->SetBkMode(TRANSPARENT);
  dc->TextOutA(frame.left + inch.cx / 4, frame.top + inch.cy / 4, "Carvossa print preview test");
  std::string const number = "Page " + std::to_string(page);
  // The point given is now the bottom middle of the text, so the page number is centred without
  // being measured.
  dc->SetTextAlign(TA_CENTER | TA_BOTTOM);
  dc->TextOutA((frame.left + frame.right) / 2, frame.bottom - inch.cy / 4, number.c_str());
  dc->SetTextAlign(TA_LEFT | TA_TOP);
  // Pen and font are locals, so they have to leave the device context before they are destroyed.
  dc->RestoreFont();
  dc->RestorePen();
  dc->RestoreBrush();
}

} // namespace UvelleTest
