// Print preview: a printout draws its pages on the screen as it draws them on
// the printer. TPrintPreviewDC draws on a screen DC scaled so that the
// printer's page fills the window, and answers every question of fonts,
// metrics, mapping and device capabilities as the printer does
// (TPreviewDCBase makes the printer's DC its attribute side). TPreviewPage is
// the window of one page; TPreviewWin a frame of one or two pages with
// commands to page through the printout.
#ifndef FRAMEWORK_PRINTING_TPREVIEW_H
#define FRAMEWORK_PRINTING_TPREVIEW_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"
#include "framework/frames/TDecoratedFrame.h"
#include "framework/printing/TPrintDC.h"
#include "framework/window/TLayoutWindow.h"
#include "framework/window/TWindow.h"

#include <windows.h>

class TCommandEnabler;
class TFont;
class TPrinter;
class TPrintout;

// The preview's commands.
constexpr unsigned kCmPreviewPrevious = 22219;
constexpr unsigned kCmPreviewNext = 22220;
constexpr unsigned kCmPreviewOnePage = 22221;
constexpr unsigned kCmPreviewTwoPages = 22222;
constexpr unsigned kCmPreviewDone = 22224;

class UVELLE_API TPreviewDCBase : public TPrintDC {
public:
  // The screen DC is borrowed; the printer's stays the caller's.
  TPreviewDCBase(TDC& screen, TPrintDC& printer);

  HDC GetAttributeHDC() const override;

protected:
  TPrintDC& PrnDC;
};

class UVELLE_API TPrintPreviewDC : public TPreviewDCBase {
public:
  // screenExtent: the screen rectangle the printer's page fills; clip: the
  // part to draw.
  TPrintPreviewDC(TDC& screen, TPrintDC& printer, TRect const& screenExtent, TRect const& clip);
  ~TPrintPreviewDC() override;

  // Makes the screen's font match the printer's current one.
  virtual void SyncFont();
  // Maps the printer's page, in its logical units, onto the screen extent.
  virtual void ReScale();
  // Follows the printer's origins.
  virtual void ReOrg();

  int GetDeviceCaps(int index) const override;
  // The font goes to the printer; the screen gets its match.
  void Select(TFont const& font) override;
  using TDC::Select;
  void SelectStockObject(int index) override;
  void RestoreFont() override;
  TColor SetBkColor(TColor const& color) override;
  TColor SetTextColor(TColor const& color) override;
  int SetMapMode(int mode) override;
  bool SetViewportOrg(TPoint const& origin, TPoint* old = nullptr) override;
  bool OffsetViewportOrg(TPoint const& delta, TPoint* old = nullptr) override;
  bool SetViewportExt(TSize const& extent, TSize* old = nullptr) override;
  bool ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom, TSize* old = nullptr) override;
  bool SetWindowExt(TSize const& extent, TSize* old = nullptr) override;
  bool ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom, TSize* old = nullptr) override;

  // Between the screen's device coordinates and the logical ones.
  bool SDPtoLP(TPoint* points, int count = 1) const;
  bool SDPtoLP(TRect& rect) const { return SDPtoLP(reinterpret_cast<TPoint*>(&rect), 2); }
  bool LPtoSDP(TPoint* points, int count = 1) const;
  bool LPtoSDP(TRect& rect) const { return LPtoSDP(reinterpret_cast<TPoint*>(&rect), 2); }

private:
  HFONT PrnFont;
  TFont* CurrentPreviewFont;
  // The match made by SyncFont, and the font the screen DC held before.
  HFONT ScreenFont;
  HFONT OriginalScreenFont;
};

class UVELLE_API TPreviewPage : public TWindow {
public:
  TPreviewPage(TWindow* parent, TPrintout& printout, TPrintDC& printerDC, TSize& pageSize,
               int pageNumber = 1);

  int GetPageNumber() const { return PageNumber; }
  // Stores the number and repaints.
  void SetPageNumber(int number);

  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;
  void EvSize(unsigned sizeType, TSize& size);

protected:
  int PageNumber;
  TSize PrinterPageSize;
  TPrintout& Printout;
  TPrintDC& PrinterDC;

  DECLARE_RESPONSE_TABLE(TPreviewPage);
};

class UVELLE_API TPreviewWin : public TDecoratedFrame {
public:
  // client: the layout window that holds the pages.
  TPreviewWin(TWindow* parent, TPrinter& printer, TPrintout& printout, TWindow& dataWindow,
              char const* title, TLayoutWindow* client);
  ~TPreviewWin() override;

  virtual void LayoutPages();
  virtual TPreviewPage* GetNewPreviewPage(TWindow* parent, TPrintout& printout, TPrintDC& printerDC,
                                          TSize& pageSize, int pageNumber);
  // A derived preview fills and updates its tool bar here.
  virtual void SetupSpeedBar() {}
  virtual void UpdateSpeedBar() {}

  TPreviewPage* GetPage1() const { return Page1; }
  TPreviewPage* GetPage2() const { return Page2; }
  TPrintDC& GetPrinterDC() const { return *PrnDC; }

  void CmPrevious();
  void CmNext();
  void CmOnePage();
  void CmTwoPages();
  void CmDone();
  void CePrevious(TCommandEnabler& enabler);
  void CeNext(TCommandEnabler& enabler);
  void CeOnePage(TCommandEnabler& enabler);
  void CeTwoPages(TCommandEnabler& enabler);
  void CeDone(TCommandEnabler& enabler);
  // The pages' fit (by height or by width) follows the client's shape.
  void EvSize(unsigned sizeType, TSize& size);

protected:
  void SetupWindow() override;

  TPrinter& Printer;
  TPrintout& Printout;
  TPrintDC* PrnDC;
  TSize PrinterPageSize;
  TWindow* DataWindow;
  TPreviewPage* Page1;
  TPreviewPage* Page2;
  TLayoutWindow* Client;

private:
  void Renumber();

  DECLARE_RESPONSE_TABLE(TPreviewWin);
};

#endif
