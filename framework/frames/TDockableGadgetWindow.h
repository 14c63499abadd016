// Gadget windows that can be docked: horizontal at the top and bottom edges,
// vertical at the left and right edges, in rows when floating. The dockable
// control bar is the tool bar built on them: a grip in flat style, margins
// that suit its place, a raised frame while docked, and one call that
// resizes all its buttons.
#ifndef FRAMEWORK_FRAMES_TDOCKABLEGADGETWINDOW_H
#define FRAMEWORK_FRAMES_TDOCKABLEGADGETWINDOW_H

#include "foundation/core/TDoubleList.h"
#include "framework/UvelleApi.h"
#include "framework/frames/THarbor.h"
#include "framework/gadgets/TGadgetWindow.h"

class UVELLE_API TDockableGadgetWindow : public TGadgetWindow, public TDockable {
public:
  explicit TDockableGadgetWindow(TWindow* parent = nullptr, TTileDirection direction = Horizontal,
                                 TFont* font = new TGadgetWindowFont, TModule* module = nullptr);
  ~TDockableGadgetWindow() override;

  // Left and right are vertical, top and bottom horizontal, the rest
  // rectangular.
  virtual TTileDirection GetDirectionForLocation(EAbsolutePosition where);

  TSize ComputeSize(EAbsolutePosition where, TSize* hint) override;
  void GetRect(TRect& rect) override;
  void LayoutAt(EAbsolutePosition where, TSize* size) override;
  // Over no gadget, a separator or the grip.
  bool ShouldBeginDrag(TPoint& clientPoint) override;
  TWindow* GetWindow() override { return this; }
  using TWindow::GetWindow;
  THarbor* GetHarbor() override;
  bool IsFreelySizable() override { return false; }

  void LayoutSession() override;

  // While on, position changes skip the gadget window's own sizing.
  void BypassResizing(bool bypass) { Bypass = bypass; }
  bool IsResizingBypassed() const { return Bypass; }

  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvLButtonDblClk(unsigned modKeys, TPoint& point);
  void EvWindowPosChanging(WINDOWPOS& windowPos);

private:
  // The floating slip's frame around the bar, 0 x 0 unless rectangular.
  TSize NonClientAddition(TTileDirection direction);

  bool Bypass = false;

  DECLARE_RESPONSE_TABLE(TDockableGadgetWindow);
};

class UVELLE_API TDockableControlBar : public TDockableGadgetWindow, public TListElement {
public:
  explicit TDockableControlBar(TWindow* parent = nullptr, TTileDirection direction = Horizontal,
                               TFont* font = new TGadgetWindowFont, TModule* module = nullptr);
  ~TDockableControlBar() override;

  // The margins of a floating bar, asked of ComputeMarginsAsPixels.
  static constexpr int kFloatingMargins = 3;

  void SetDirection(TTileDirection direction) override;
  void ComputeMarginsAsPixels(int* left, int* right, int* top, int* bottom,
                              TTileDirection direction) override;
  // Borders of size on every button; the setup manager remembers the size.
  virtual void ResizeButtons(int size, bool redraw);

  bool Create() override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;
  void OnNewDockLocation(EAbsolutePosition where, TDockingSlip* slip) override;

private:
  // The harbour whose list holds the bar: a bar that goes leaves it.
  THarbor* ListedIn = nullptr;
  friend class THarbor;
};

#endif
