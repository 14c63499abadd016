// The strip of the MDI tab mode: a control on the tab kit with one tab per
// MDI child of its decorated frame, each tab carrying its child as item
// data. A tab picked by the user activates its child; a double-click
// maximizes or restores the child of the current tab; something dragged
// over a tab activates that tab's child. The frame drives the strip.
#ifndef FRAMEWORK_FRAMES_TMDITABCONTROL_H
#define FRAMEWORK_FRAMES_TMDITABCONTROL_H

#include "framework/UvelleApi.h"
#include "framework/controls/TSftKits.h"
#include "framework/frames/TDropTarget.h"

#include <cstdint>
#include <string>

class TDecoratedFrame;
class TMDIChild;

// The cursor of a drag over a tab.
constexpr int kMdiTabDragCursorId = 17028;

class UVELLE_API TMdiTabControl : public TSftTabs, public TDropTarget {
public:
  TMdiTabControl(TDecoratedFrame* frame, int id, int x, int y, int w, int h);
  ~TMdiTabControl() override;

  // The kit's operations, through its window procedure.
  LRESULT Kit(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  int GetTabCount();
  int GetCurrentTab();
  // The index of the child's tab; -1 when it has none.
  int FindTab(TMDIChild const* child);
  // The child of a tab; null for none or a bad index.
  TMDIChild* GetTabChild(int index);
  // The tab's rectangle in the strip's client coordinates; empty for a bad
  // index.
  TRect GetTabRect(int index);
  // A tab's title and tip; empty for a bad index.
  std::string GetTabText(int index);
  std::string GetTabTip(int index);
  // The row's thickness across the strip, in pixels.
  int GetRowThickness();
  // Whether the point (client coordinates) lies on one of the arrows that
  // scroll a row of more tabs than fit.
  bool IsOnScrollArrow(TPoint const& clientPoint);

  bool IsActivatingFromFrame() const { return ActivatingFromFrame != 0; }
  void SetActivatingFromFrame(bool on) { ActivatingFromFrame = on ? 1 : 0; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  EDropRegionType FindDropRegion(TDropableItem const& item, TPoint const& clientPoint) override;
  int MapRegionToCursorId(TDropableItem const& item) const override;
  void OnMovingOverDropRegion(TDropableItem const& item, TPoint const* clientPoint) override;

  void TabSwitched();

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  void MaximizeOrRestoreCurrent();

  std::int32_t ActivatingFromFrame = 0;
  TDecoratedFrame* Frame;

  DECLARE_RESPONSE_TABLE(TMdiTabControl);
};

#endif
