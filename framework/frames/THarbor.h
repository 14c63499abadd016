// Docking: the interfaces of dockable windows and of their containers, and
// the harbour, the docking manager of a decorated MDI frame. The harbour
// places dockables in the four edge slips of the frame or each in a floating
// slip of its own, and runs the mouse drag that moves them: an outline that
// snaps to the edges' zones, and Ctrl held to keep it floating.
#ifndef FRAMEWORK_FRAMES_THARBOR_H
#define FRAMEWORK_FRAMES_THARBOR_H

#include "foundation/core/Geometry.h"
#include "foundation/core/TDoubleList.h"
#include "framework/UvelleApi.h"
#include "framework/base/WindowEnums.h"
#include "framework/window/TMouseAction.h"
#include "framework/window/TWindow.h"

class TDC;
class TDecoratedFrame;
class TDockableControlBar;
class TDockingSlip;
class TEdgeSlip;
class TFloatingSlip;
class THarbor;

// Anything that can be docked: it knows the size it takes at each location
// and arranges itself for one.
class UVELLE_API TDockable {
public:
  TDockable() = default;
  TDockable(TDockable const&) = delete;
  TDockable& operator=(TDockable const&) = delete;
  virtual ~TDockable();

  // The outer size at that location; with a hint, the size nearest to it.
  virtual TSize ComputeSize(EAbsolutePosition where, TSize* hint) = 0;
  // Screen coordinates.
  virtual void GetRect(TRect& rect) = 0;
  virtual void LayoutAt(EAbsolutePosition where, TSize* size) = 0;
  // Whether a button press at that client point starts a drag.
  virtual bool ShouldBeginDrag(TPoint& clientPoint) = 0;
  virtual void OnNewDockLocation(EAbsolutePosition, TDockingSlip*) {}
  virtual TWindow* GetWindow() = 0;
  virtual THarbor* GetHarbor() = 0;
  // Whether a floating frame may take any size.
  virtual bool IsFreelySizable() { return true; }

  EAbsolutePosition GetLocation() const { return Location; }
  void NotifyLocation(EAbsolutePosition where) { Location = where; }

protected:
  EAbsolutePosition Location = PosNone;
};

// A container of dockables: an edge slip or a floating slip. Both place by
// point and ignore the relative position.
class UVELLE_API TDockingSlip {
public:
  TDockingSlip() = default;
  TDockingSlip(TDockingSlip const&) = delete;
  TDockingSlip& operator=(TDockingSlip const&) = delete;
  virtual ~TDockingSlip();

  virtual void InsertDockable(TDockable& dockable, TPoint const* screenPoint,
                              ERelativePosition where, TDockable* relativeTo) = 0;
  virtual void MoveDockable(TDockable& dockable, TPoint const* screenPoint, ERelativePosition where,
                            TDockable* relativeTo) = 0;
  virtual void OnRemovedDockable(TDockable& dockable, TRect const& lastRect, bool destroyed) = 0;
  virtual EAbsolutePosition GetLocation() = 0;

  THarbor* GetHarbor() const { return Harbor; }
  void SetHarbor(THarbor* harbor) { Harbor = harbor; }

protected:
  THarbor* Harbor = nullptr;
};

// What the docking classes tell the keeper of the docking layout (the
// docking setup manager derives from it) and ask of it. The harbour does not
// own it.
class UVELLE_API TDockingSetupHooks {
public:
  virtual ~TDockingSetupHooks();
  // False when the dockable is none of the keeper's; null outputs are
  // skipped.
  virtual bool FindLocationInfo(TDockable const& dockable, EAbsolutePosition* current,
                                EAbsolutePosition* last, TPoint* posEdge, TRect* posDesk) = 0;
  // Before the harbour moves a dockable away from that location.
  virtual void DoBeforeNewLocation(TDockable& dockable, EAbsolutePosition old) = 0;
  // A slip lost the dockable for good (its window is being destroyed).
  virtual void OnCloseDockable(THarbor& harbor, TDockable& dockable) = 0;
  // A control bar's buttons got borders of that size.
  virtual void NotifyButtonSize(TDockable& dockable, int size) = 0;

protected:
  TDockingSetupHooks() = default;
  TDockingSetupHooks(TDockingSetupHooks const&) = default;
  TDockingSetupHooks& operator=(TDockingSetupHooks const&) = default;
};

class UVELLE_API THarbor : public virtual TWindow {
public:
  explicit THarbor(TDecoratedFrame& frame);
  ~THarbor() override;

  // Puts a dockable that is in no slip at a location. For the edges the
  // point is required: in the slip's client coordinates with pointInSlip,
  // else on the screen. For floating, no point or (-1, -1) takes the next
  // cascade position; a size with a positive width sizes the floating slip.
  TDockingSlip* InsertDockable(TDockable& dockable, EAbsolutePosition where,
                               TPoint const* point = nullptr, bool pointInSlip = false,
                               TSize const* size = nullptr,
                               ERelativePosition relPos = RelativeToCursor,
                               TDockable* relativeTo = nullptr);
  // Moves inside the slip when the location stays, else removes and
  // inserts anew (the setup manager hears of the place it leaves).
  TDockingSlip* MoveDockable(TDockable& dockable, EAbsolutePosition where,
                             TPoint const* point = nullptr, bool pointInSlip = false,
                             TSize const* size = nullptr,
                             ERelativePosition relPos = RelativeToCursor,
                             TDockable* relativeTo = nullptr);
  // Without destroying, the window is kept hidden as a child of the harbour.
  void RemoveDockable(TDockable& dockable, bool destroy);
  // Starts a drag of the dockable from a slip; always true.
  bool OnBeginDrag(TDockable& dockable, TPoint& screenPoint, EAbsolutePosition from,
                   TDockingSlip* fromSlip);
  void LayoutAllSlips();
  void ResizeToolbarButtons(int size, bool redraw);

  // Null until the first dockable goes to that edge.
  TEdgeSlip* GetEdgeSlip(EAbsolutePosition where) const;
  void SetEdgeSlip(EAbsolutePosition where, TEdgeSlip* slip);
  TDecoratedFrame& GetFrame() const { return *Frame; }
  TDockingSetupHooks* GetDockingSetupManager() const { return DockingSetupManager; }
  void SetDockingSetupManager(TDockingSetupHooks* manager) { DockingSetupManager = manager; }
  // The control bars now inserted, in order of insertion.
  TDoubleList const& GetControlBars() const { return ControlBars; }
  // Takes a control bar out of the list (a bar that goes calls it).
  void ForgetControlBar(TDockableControlBar& bar);

  // Full drag moves the dockable live instead of drawing an outline.
  void SetFullDragMode(bool full) { FullDragMode = full; }
  bool UseFullDragMode() const { return FullDragMode; }

  // The drag now running (null when none) and its outline, screen pixels.
  TDockable* GetDragDockable() const { return DragDockable; }
  TRect const& GetDragRect() const { return DragRect; }
  EAbsolutePosition GetDragFromLocation() const { return DragFromLocation; }
  EAbsolutePosition GetDragToLocation() const { return DragToLocation; }
  // The snapping zone of an edge, screen pixels.
  TRect GetZone(EAbsolutePosition where) const;

  // The next floating position without a point starts again at (50, 100).
  static void ResetFloatingCascade();

  void EvMouseMove(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);
  void EvLButtonDblClk(unsigned modKeys, TPoint& point);

protected:
  virtual TEdgeSlip* ConstructEdgeSlip(TDecoratedFrame& frame, EAbsolutePosition where);
  virtual TFloatingSlip* ConstructFloatingSlip(TDecoratedFrame& frame, int x, int y,
                                               TWindow* client);

private:
  void ComputeZones();
  void DrawOutline(TRect const& rect, bool thick);
  void ApplyDrag();
  void EndDrag(bool apply);
  static TPoint NextCascadePosition();

  TDoubleList ControlBars;
  TDockingSetupHooks* DockingSetupManager = nullptr;
  TDecoratedFrame* Frame;
  int CtrlKeyState = 0;
  TEdgeSlip* TopSlip = nullptr;
  TEdgeSlip* LeftSlip = nullptr;
  TEdgeSlip* BottomSlip = nullptr;
  TEdgeSlip* RightSlip = nullptr;
  TDockable* DragDockable = nullptr;
  TDC* DragDC = nullptr;
  EAbsolutePosition DragFromLocation = PosNone;
  EAbsolutePosition DragToLocation = PosNone;
  TRect DragRect;
  TSize VerticalSize;
  TSize HorizontalSize;
  TSize FloatingSize;
  TPoint GrabOffset;
  TDockingSlip* DragFromSlip = nullptr;
  TRect TopZone;
  TRect BottomZone;
  TRect LeftZone;
  TRect RightZone;
  TPoint LastPoint;
  bool FullDragMode = false;

  DECLARE_RESPONSE_TABLE(THarbor);
};

#endif
