// The small tool frame with a tiny caption that holds one floating dockable,
// sized to it. Its caption drags it back to an edge, a double-click on the
// caption docks it where it was docked last, and closing it destroys the
// dockable.
#ifndef FRAMEWORK_FRAMES_TFLOATINGSLIP_H
#define FRAMEWORK_FRAMES_TFLOATINGSLIP_H

#include "framework/UvelleApi.h"
#include "framework/frames/TFloatingFrame.h"
#include "framework/frames/THarbor.h"

class UVELLE_API TFloatingSlip : public TFloatingFrame, public TDockingSlip, public TDockable {
public:
  // Placed at (x, y), grown from the client's size by the frame of its own
  // style.
  TFloatingSlip(TWindow* parent, int x, int y, TWindow* client, bool shrinkToClient = true,
                int captionHeight = 58, bool popupPalette = true, TModule* module = nullptr);
  ~TFloatingSlip() override;

  // As a slip.
  void InsertDockable(TDockable& dockable, TPoint const* screenPoint, ERelativePosition where,
                      TDockable* relativeTo) override;
  void MoveDockable(TDockable& dockable, TPoint const* screenPoint, ERelativePosition where,
                    TDockable* relativeTo) override;
  void OnRemovedDockable(TDockable& dockable, TRect const& lastRect, bool destroyed) override;
  EAbsolutePosition GetLocation() override { return PosNone; }

  // As a dockable: it forwards to the dockable it holds.
  TSize ComputeSize(EAbsolutePosition where, TSize* hint) override;
  void GetRect(TRect& rect) override;
  void LayoutAt(EAbsolutePosition where, TSize* size) override;
  bool ShouldBeginDrag(TPoint& clientPoint) override;
  TWindow* GetWindow() override;
  using TWindow::GetWindow;
  THarbor* GetHarbor() override { return Harbor; }
  bool IsFreelySizable() override { return true; }

  // Docks the dockable back at its last edge.
  void SetNonFloating();
  // The dockable held, null without one.
  TDockable* GetClientDockable() const;
  // Takes the size that holds the client at its present size.
  void FollowClient();

  void EvNCLButtonDblClk(unsigned hitTest, TPoint& point);
  void EvNCLButtonDown(unsigned hitTest, TPoint& point);
  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvClose();
  bool EvSizing(WPARAM side, RECT& rect);
  void EvWindowPosChanging(WINDOWPOS& windowPos);
  void EvWindowPosChanged(WINDOWPOS const& windowPos);
  void EvWinIniChange(char const* section);
  void EvGetMinMaxInfo(MINMAXINFO& info);
  unsigned EvNCHitTest(TPoint& point);
  bool EvSlipEraseBkgnd(HDC dc);

private:
  // The window size for a client of that size.
  TSize FrameSizeFor(TSize const& clientSize) const;

  // While the slip follows its client it does not fit the client again.
  bool Following = false;

  DECLARE_RESPONSE_TABLE(TFloatingSlip);
};

// Adjusts a floating rectangle being sized by one side or corner (WMSZ_*)
// to the size the dockable can take, anchored at the opposite corner.
UVELLE_API void FitSizingRect(TDockable& dockable, unsigned side, TRect& rect);

#endif
