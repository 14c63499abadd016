// What the printing tests share: the test printer's port file (each document
// printed replaces it), the English string file and resource library of the
// build made current while a test lives, and a printout that records the
// printer's questions and what each document put into the port file.
#ifndef FRAMEWORK_PRINTING_TESTS_PRINTINGTESTSUPPORT_H
#define FRAMEWORK_PRINTING_TESTS_PRINTINGTESTSUPPORT_H

#include "foundation/system/TModule.h"
#include "framework/printing/TPrinter.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace UvelleTest {

// Whether the prefix has the test printer as its default printer.
bool HaveTestPrinter();
// The last document printed with a null output, and its pages.
std::string PortFileText();
int CountShowpage(std::string const& postScript);
// Empties the port file, so that a document that never ends leaves nothing.
void ClearPortFile();

// system\EnglishKv.str as the string table and system\EnglishRsc_Kv.dll as the
// thread's localized resource module, while the object lives.
class TEnglishScope {
public:
  TEnglishScope();
  ~TEnglishScope();
  TEnglishScope(TEnglishScope const&) = delete;
  TEnglishScope& operator=(TEnglishScope const&) = delete;

private:
  std::vector<char> Table;
  TModule* SavedRsc;
  TModule Rsc;
};

// A printout of Pages pages (HasPage answers for 1..Pages) with the dialog
// information the test gives; it logs every hook and counts the pages of each
// document in the port file when the document has ended.
class TRecordingPrintout : public TPrintout {
public:
  explicit TRecordingPrintout(int pages, char const* title = "Test printout");

  int MinPage = 1;
  int MaxPage = 2147483647;
  int SelFrom = 0;
  int SelTo = 0;
  int Pages;
  // Runs inside PrintPage, after the call is logged.
  std::function<void(int page)> OnPage;

  struct TPageCall {
    int Page;
    TRect Rect;
    unsigned Flags;
  };
  std::vector<std::string> Log;
  std::vector<TPageCall> PageCalls;
  std::vector<int> Copies;
  std::vector<int> ShowpagesPerDocument;

  void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) override;
  void BeginPrinting() override;
  void BeforePrintingNewCopy(int copyIndex) override;
  void BeginDocument(int fromPage, int toPage, unsigned flags) override;
  bool HasPage(int page) override;
  void PrintPage(int page, TRect& rect, unsigned flags) override;
  void EndDocument() override;
  void EndPrinting() override;
};

// The printout of the preview's evidence: on each of its pages a frame 10 mm
// inside the page, a line of text and the page number, all in the printer's
// device units.
class TSamplePrintout : public TPrintout {
public:
  explicit TSamplePrintout(int pages);

  void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) override;
  bool HasPage(int page) override;
  void PrintPage(int page, TRect& rect, unsigned flags) override;

  // The frame's rectangle on a page of the printer.
  static TRect FrameOf(TSize const& pageSize, TSize const& pixelsPerInch);

private:
  int Pages;
};

} // namespace UvelleTest

#endif
