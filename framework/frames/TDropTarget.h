// The framework's own drag and drop between windows of the program (not the
// system's OLE drag and drop). A window that accepts dropped things mixes in
// TDropTarget; the code that drags describes its thing as a TDropableItem,
// asks FindDropTarget at every move which target lies under the cursor and
// shows the cursor it chooses, and at the release, when the last answer was
// a drop region, hands the item to g_currentDropTarget:
//   BeginDragAndDropAction();
//   ... FindDropTarget(item, cursorId, &cursor, false) at each move ...
//   g_currentDropTarget->OnMovingOverDropRegion(TDropableItem(), nullptr);
//   g_currentDropTarget->OnDropSource(item, 0);
//   EndDragAndDropAction();
#ifndef FRAMEWORK_FRAMES_TDROPTARGET_H
#define FRAMEWORK_FRAMES_TDROPTARGET_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"

#include <windows.h>

#include <cstdint>

class TDropableItem;
class TWindow;

// What lies under the cursor: nothing to drop on, a drop region (the target
// becomes current and receives the drop) or an activation region (feedback
// only). Other values count as no region but keep the caller's cursor.
enum EDropRegionType { NoDropRegion = 0, DropRegion = 2, ActivationRegion = 3 };

// The on-the-fly activation of the MDI children under a drag. The desktop of
// the document shell (shell/MDIClient.h, shell/OnTheFlyActivation.h), which
// does the activating, installs it when it is made; before that a drag
// activates nothing.
struct TMdiDragActivation {
  // Forget the child remembered for going back to.
  void (*Begin)() = nullptr;
  void (*End)() = nullptr;
  // At a point on the screen; the mode as OnTheFlyMdiActivate takes it.
  void (*ActivateAt)(TPoint const& screenPoint, int mode) = nullptr;
};
UVELLE_API void SetMdiDragActivation(TMdiDragActivation const& activation);
UVELLE_API TMdiDragActivation const& GetMdiDragActivation();

// A drag starts and ends with no MDI child remembered for going back to: the
// children under the drag are activated on the fly in between.
UVELLE_API void BeginDragAndDropAction();
// At every move: finds the target under the cursor and asks it. A negative
// cursorId means the no-drop cursor 17037; the cursor chosen is set (not the
// no-drop one with keepOwnCursor) and its handle given through cursorOut.
UVELLE_API EDropRegionType FindDropTarget(TDropableItem const& item, int cursorId, HICON* cursorOut,
                                          bool keepOwnCursor);
UVELLE_API void EndDragAndDropAction();

// What is dragged: a kind the drag source defines (0 none), the source's
// description of it (not owned) and the window the drag started in.
class UVELLE_API TDropableItem {
public:
  TDropableItem(TWindow* source = nullptr, int type = 0, void* data = nullptr)
      : Type(type), Data(data), Source(source) {}
  virtual ~TDropableItem();

  std::int32_t Type;
  void* Data;
  TWindow* Source;
};

class UVELLE_API TDropTarget {
public:
  // Registers the target of the window's area.
  explicit TDropTarget(TWindow* window);
  // Leaves the list of targets (and the current place when it holds it).
  // Virtual: a target may be deleted through its mix-in.
  virtual ~TDropTarget();
  TDropTarget(TDropTarget const&) = delete;
  TDropTarget& operator=(TDropTarget const&) = delete;

  virtual long OnPreDropSource(TDropableItem const& item, void* data, int code);
  // Receives the dropped item; nothing by default.
  virtual void OnDropSource(TDropableItem const& item, long code);
  // Says what lies under the point (the window's client coordinates) and
  // sets DropCode.
  virtual EDropRegionType FindDropRegion(TDropableItem const& item, TPoint const& clientPoint) = 0;
  // The cursor id for the item over the current region; 0 keeps the caller's.
  virtual int MapRegionToCursorId(TDropableItem const& item) const;
  virtual void FreeRegion();
  virtual void OnEnteringDropRegion(TDropableItem const& item, TPoint const& clientPoint);
  // Called at every move over the target, and with an empty item and a null
  // point to take the feedback away.
  virtual void OnMovingOverDropRegion(TDropableItem const& item, TPoint const* clientPoint);
  virtual void OnLeavingDropRegion();

  TWindow* GetWindow() const { return Window; }
  int GetDropCode() const { return DropCode; }

protected:
  TWindow* Window;
  std::int32_t DropCode;
  bool Entered;

  // The drag functions' way to the state of every target.
  friend struct TDropTargetState;
};

// A target that carries region information of its own kind.
template <class TRegionInfo> class TDropTargetEx : public TDropTarget {
public:
  explicit TDropTargetEx(TWindow* window) : TDropTarget(window), RegionInfo() {}

protected:
  TRegionInfo RegionInfo;
};

// The target whose drop region the cursor is in, or null.
UVELLE_API extern TDropTarget* g_currentDropTarget;

#endif
