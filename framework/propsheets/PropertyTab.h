// The owner-drawn tab strip of a property dialog. It keeps the tabs, each
// naming a page; it is the parent window of the pages and shows the selected
// one in the frame below the tabs. Tabs lie in one row that scrolls with two
// arrows, or in stacked rows whose selected row moves next to the page. With
// the wizard frame it draws no tabs, only a frame line, and the wizard's
// buttons switch the pages.
#ifndef FRAMEWORK_PROPSHEETS_PROPERTYTAB_H
#define FRAMEWORK_PROPSHEETS_PROPERTYTAB_H

#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"
#include "framework/controls/TControl.h"
#include "framework/dialogs/Dialog.h"
#include "framework/graphics/TColor.h"
#include "framework/propsheets/TabStripLayout.h"

#include <cstdint>

class ImageList;
class PropertyDialog;
class PropertyPage;
class TFont;

// The style bits of a tab strip and of its property dialog.
struct Tab {
  using Style = std::uint32_t;
  static constexpr Style SingleHeight = 0;
  static constexpr Style VariableWidth = 0;
  // Two text lines a tab; texts with blanks or line breaks wrap.
  static constexpr Style DoubleHeight = 1;
  static constexpr Style FixedWidth = 2;
  // The selected tab is filled with the active colour.
  static constexpr Style ColorActive = 4;
  // Disabled tabs are hidden.
  static constexpr Style Collapsing = 8;
  // The tabs of a row are widened to fill it.
  static constexpr Style Justified = 16;
  // Tabs wrap into rows; the selected tab's row moves next to the page.
  static constexpr Style Stacked = 32;
  static constexpr Style AllowDupPages = 64;
  // A page window exists only while its tab is selected.
  static constexpr Style CreateOnDemand = 128;
  static constexpr Style WideMargins = 256;
  // The strip follows the dialog's size.
  static constexpr Style AutoTabResize = 512;
  // The dialog's controls stand right of the strip, not below.
  static constexpr Style ButtonsOnRight = 1024;
  // A page saves its data when it is left.
  static constexpr Style SaveOnClosePage = 4096;
  // OK and Cancel do not close the dialog.
  static constexpr Style NoMDIClose = 8192;
  // No tabs; a frame line for a wizard.
  static constexpr Style WizardFrame = 0x4000;
  static constexpr Style UseTabBitmaps = 0x8000;
  static constexpr Style CenterDialog = 0x10000;
  // A page window is made when first selected and then kept.
  static constexpr Style CreateOnDemandAndKeepIt = 0x20000;
  static constexpr Style FocusOnFirstControl = 0x40000;
  // No automatic layout of the dialog.
  static constexpr Style PGO_NoAutoResize = 0x80000;
};

// Margins of strips and property dialogs in pixels, from the system's dialog
// units: 3 and 2 horizontal units, 3 vertical units.
struct TPropertyMetrics {
  int X3;
  int X2;
  int Y3;
};
UVELLE_API TPropertyMetrics const& PropertyMetrics();

struct PropertyEntry {
  TString<char> Text;
  PropertyPage* Page = nullptr;
  int Width = 0;
  // -1: the tab's index.
  int ImageIndex = -1;
  bool Enabled = false;
};

class UVELLE_API PropertyTab : public TControl {
public:
  PropertyTab(TWindow* parent, Tab::Style style, int bitmapId, bool drawImages);
  ~PropertyTab() override;

  char const* GetClassName() override { return "tbProperty"; }
  void GetWindowClass(WNDCLASSA& windowClass) override;

  // Entries are added before the window exists.
  void Add(char const* text, PropertyPage* page, int imageIndex, bool enabled);
  int GetEntryCount() const { return Entries.GetCount(); }
  PropertyEntry const& GetEntry(int index) const { return Entries[index]; }
  PropertyPage* GetPage(int index) const;
  TString<char> GetTabText(int index) const;
  void SetTabText(int index, char const* text);
  // index < 0: the whole strip window.
  void EnableTab(int index, bool enable);
  bool IsTabEnabled(int index) const;
  bool IsTabVisible(int index) const;
  bool IsTabSelected(int index) const { return index == Selected; }

  // False for -1 and when BeforeLeaving refuses the change.
  bool SelectTab(int index);
  // step +1 or -1, with wrap-around over the visible, enabled tabs.
  bool SelectNext(int step);
  bool SelectTabByKey(int character);
  void SelectInitTab();
  HWND SetPageFocus(bool focus);
  HWND GetFirstControl();
  void SelectFirstControl();

  bool CheckCanClose();
  bool SavePageData();
  void DestroyPages(int code);
  void UpdateControls();
  void RedrawDialogs();

  void SetActiveColor(TColor const& color);
  void SetFixedTabWidth(int width);
  void SetWideMarginWidth(int width);
  void TabColorChange();

  int GetSelectedTab() const { return Selected; }
  Tab::Style GetTabStyle() const { return Style; }
  int GetTabHeight() const { return TabHeight; }
  TRect GetPageRect() const { return PageRect; }
  int GetOpenPage() const { return OpenPage; }
  void SetOpenPage(int index) { OpenPage = index; }
  int GetRowCount() const { return RowCount; }
  // The row drawn at a position (0: next to the page).
  int GetRowAt(int position) const { return RowOrder[position]; }
  TTabRow GetRow(int row) const { return Rows[row]; }
  int GetOrigin() const { return Origin; }
  bool CanScrollLeft() const { return ScrollLeft; }
  bool CanScrollRight() const { return ScrollRight; }
  int GetEntryWidth(int index) const { return Entries[index].Width; }
  bool IsLayoutDone() const { return LayoutDone; }
  void SetLayoutDone(bool done) { LayoutDone = done; }
  PropertyDialog* GetDialog() const;

  // Where the tab stands in the client area; false for a tab that is not
  // drawn (hidden, or left of the scrolled row's origin).
  bool GetTabRect(int index, TRect& rect);
  // The rows, the widths and the scrolling for the present client width.
  void CalculateTabWidths();
  void InitOriginalSize();
  TSize GetOriginalSize(bool client) override;

  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvRButtonDown(unsigned modKeys, TPoint& point);
  void EvLButtonDblClk(unsigned modKeys, TPoint& point);
  void EvSize(unsigned sizeType, TSize& size);
  void EvSetFocus(HWND losing);
  void EvKillFocus(HWND gaining);
  void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
  LRESULT EvGetDlgCode(MSG* msg);

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  int CalcTabWidth(int index, HDC dc);
  void CalculateBasicTabWidths();
  void AssessScroll();
  void NextOrigin(int step);
  void AdjustOrigin(int index);
  int RowOf(int index) const;
  int TabAt(TPoint const& point);
  TRect LeftArrowRect() const;
  TRect RightArrowRect() const;
  void PlacePage(PropertyPage* page);
  void CreatePage(PropertyPage* page);
  void PaintTab(HDC dc, int index, TRect const& rect);

  TArray<PropertyEntry> Entries;
  TFont* NormalFont;
  TFont* SelectedFont;
  TColor ActiveColor;
  int Selected;
  int OpenPage;
  Tab::Style Style;
  int TabHeight;
  int LineHeight;
  int FixedTabWidth;
  int WideMarginWidth;
  TRect PageRect;
  bool LayoutDone;
  int BitmapId;
  TSize OriginalClient;
  TSize OriginalWindow;
  int RowCount;
  TTabRow Rows[kMaxTabRows];
  int RowOrder[kMaxTabRows];
  int Origin;
  bool ScrollLeft;
  bool ScrollRight;
  int LastVisibleRight;
  HBITMAP LeftArrow;
  HBITMAP RightArrow;
  TColor Highlight;
  TColor Face;
  TColor Shadow;
  TColor Frame;
  ImageList* Images;
  bool DrawImages;
  int Requested;
  bool HasFocus;

  DECLARE_RESPONSE_TABLE(PropertyTab);
};

#endif
