// A bar between two panes that the user drags to move the split. Derived
// splitters move their panes in OnSpliting; a double click toggles the split.
#ifndef FRAMEWORK_CONTROLS_TSPLITTER_H
#define FRAMEWORK_CONTROLS_TSPLITTER_H

#include "framework/window/TWindow.h"

class TWindowDC;

class UVELLE_API TSplitter : public virtual TWindow {
public:
  // horizontal: a bar between an upper and a lower pane; fixed: no toggling.
  TSplitter(TWindow* parent, bool horizontal, TWindow* container, bool fixed = false);
  ~TSplitter() override;

  // The new position of the bar, in container coordinates.
  virtual void OnSpliting(int position) { (void)position; }
  virtual void OnStartSpliting() {}
  virtual void OnEndSpliting() {}
  virtual bool IsAside() { return false; }
  // Left, top, right and bottom as flags of black border lines.
  virtual void GetBorderFlags(TRect& flags);
  // The bar moved by delta across its direction, kept inside the container,
  // in container coordinates and shrunk by 1 on every side.
  virtual void ComputeSplitterGhostRect(TRect& rect, int delta);

  void ToggleSplit();
  int GetOffset() const { return Offset; }
  void SetOffset(int offset) { Offset = offset; }
  bool IsHorizontal() const { return Horizontal; }

  char const* GetClassName() override { return Horizontal ? "Vel_HSplitter" : "Vel_VSplitter"; }
  void GetWindowClass(WNDCLASSA& windowClass) override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvMouseMove(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);
  void EvLButtonDblClk(unsigned modKeys, TPoint& point);
  void EvSize(unsigned sizeType, TSize& size);

protected:
  TWindow* Container;
  int Offset;
  bool Dragging;
  bool Horizontal;
  bool Fixed;
  int DragStart;
  TRect GhostRect;
  TWindowDC* ContainerDC;
  bool SplitStarted;

  DECLARE_RESPONSE_TABLE(TSplitter);
};

#endif
