// Where a unit lands on the printer sheet: the page-layout dialog edits a
// copy of the unit's layout (paper, label size, spines, two-page front,
// positions) with a preview of the sheet and the kind's preset box; OK hands
// the copy back as one undoable change and keeps it as the kind's last-used
// layout. The preview is also the position chooser of the print dialog,
// where several positions can be selected. UI thread only.
#ifndef PROGRAM_LABEL_TLABELPAGELAYOUTDIALOG_H
#define PROGRAM_LABEL_TLABELPAGELAYOUTDIALOG_H

#include "framework/controls/TControl.h"
#include "framework/dialogs/Dialog.h"
#include "program/label/TLabelPageLayout.h"

#include <cstdint>
#include <vector>

class TLabelUnit;
class TPresetBox;
class TRealNumberEditControl;

enum : int {
  kFrontPageLayoutDialog = 225,
  kBackPageLayoutDialog = 226,
  kDiscPageLayoutDialog = 227,
  kLayoutPreview = 101,
  kLayoutPaperHeight = 102,
  kLayoutPaperWidth = 103,
  kLayoutPositionCount = 104,
  kLayoutLabelHeight = 105,
  kLayoutLabelWidth = 106,
  kLayoutLandscape = 107,
  kLayoutSpineWidth = 108,
  kLayoutOffsetXCaption = 109,
  kLayoutOffsetX = 110,
  kLayoutOffsetYCaption = 111,
  kLayoutOffsetY = 112,
  kLayoutPresetBox = 113,
  kLayoutTwoPage = 114,
  kLayoutDefaultSize = 115,
  kLayoutPositionCursor = 17019,
};

// The colour of a selected position (red 0xF1, green 0xAC, blue 0x7E).
constexpr COLORREF kLayoutSelectionColor = 0x7EACF1;

// (current position, selection mask, phase 1 before and 0 after a click, data)
typedef void (*TLayoutSelectionCallback)(int current, std::uint32_t mask, int phase, void* data);

class TLabelPageLayoutPreview : public TControl {
public:
  TLabelPageLayoutPreview(TWindow* parent, int id, bool singleSelection,
                          TLabelPageLayout const* layout, TLayoutSelectionCallback callback,
                          void* data);

  char const* GetClassName() override { return "LabelPagePreview"; }
  void GetWindowClass(WNDCLASSA& windowClass) override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;
  bool EvSetCursor(HWND window, unsigned hitTest, unsigned mouseMsg);
  void EvLButtonDown(unsigned modKeys, TPoint& point);
  // The first position rectangle of the last paint holding the client
  // point, -1 when none.
  int HitTest(TPoint const& point) const;

  TLabelPageLayout const* Layout;
  TRect Paper;
  std::vector<TRect> PositionRects;
  int Current = -1;
  TLayoutSelectionCallback Callback;
  void* CallbackData;
  std::uint32_t Mask = 0;
  bool Enabled = true;
  bool const SingleSelection;

  DECLARE_RESPONSE_TABLE(TLabelPageLayoutPreview);
};

class TLabelPageLayoutDialog : public Dialog {
public:
  TLabelPageLayoutDialog(TWindow* parent, TLabelPageLayout const& layout, int resourceId);
  ~TLabelPageLayoutDialog() override;

  TLabelPageLayout& GetLayout() { return Layout; }
  TLabelPageLayoutPreview* GetPreview() const { return Preview; }
  TPresetBox* GetPresetBox() const { return PresetBox; }

  bool SaveData() override;
  void CloseWindow(int retVal = 0) override;
  void OnIdle() override;
  bool OnNewControlValue(int id, double value, bool tracking) override;
  void UpdateControls() override;
  void StoreCurrentOffset();
  void ShowCurrentOffset();
  void RefreshPresetTitle();

  void CmLandscapeOrTwoPage();
  void CmDefaultSize();

protected:
  void SetupWindow() override;

private:
  static void OnSelection(int current, std::uint32_t mask, int phase, void* data);
  void InvalidatePreview();
  double ValueOf(TRealNumberEditControl* edit) const;
  void SetValueOf(TRealNumberEditControl* edit, double value);

  TPresetBox* PresetBox;
  TLabelPageLayout Layout;
  TRealNumberEditControl* Count = nullptr;
  TRealNumberEditControl* PaperWidth = nullptr;
  TRealNumberEditControl* PaperHeight = nullptr;
  TRealNumberEditControl* LabelWidth = nullptr;
  TRealNumberEditControl* LabelHeight = nullptr;
  TRealNumberEditControl* SpineWidth = nullptr;
  TRealNumberEditControl* OffsetX = nullptr;
  TRealNumberEditControl* OffsetY = nullptr;
  TLabelPageLayoutPreview* Preview = nullptr;
  std::int32_t PositionCount;

  DECLARE_RESPONSE_TABLE(TLabelPageLayoutDialog);
};

// Runs the dialog of the unit's kind; after OK the edited layout is the
// unit's as one undoable change.
void EditUnitPageLayout(TWindow* parent, TLabelUnit& unit);

#endif
