// The client window of an MDI frame, on the system's "MDICLIENT" class.
// Children are created through it; it answers the standard window-menu
// commands (tile, cascade, arrange icons, close all, new child), translates
// the MDI system keys and keeps hidden or disabled siblings able to take the
// activation while a child is destroyed.
#ifndef FRAMEWORK_MDI_TMDICLIENT_H
#define FRAMEWORK_MDI_TMDICLIENT_H

#include "framework/UvelleApi.h"
#include "framework/window/TWindow.h"

#include <windows.h>

class TCommandEnabler;
class TMDIChild;
class TMDIFrame;

// The client's window id and the id of its first child.
constexpr int kMdiClientId = 32000;
constexpr int kMdiFirstChildId = 32001;
constexpr int kMdiLastListedChildId = 32009;

// The window-menu commands of the client.
constexpr int kCmMdiCascade = 24361;
constexpr int kCmMdiTile = 24362;
constexpr int kCmMdiTileHoriz = 24363;
constexpr int kCmMdiArrangeIcons = 24364;
constexpr int kCmMdiCloseChildren = 24365;
constexpr int kCmMdiCreateChild = 24366;

class UVELLE_API TMDIClient : public virtual TWindow {
public:
  explicit TMDIClient(TModule* module = nullptr);
  ~TMDIClient() override;

  CLIENTCREATESTRUCT* GetClientAttr() const { return ClientAttr; }
  // The old record is not freed.
  void SetClientAttr(CLIENTCREATESTRUCT* attr) { ClientAttr = attr; }

  // False when a child refuses; then nothing is closed.
  virtual bool CloseChildren();
  virtual void ArrangeIcons();
  virtual void CascadeChildren();
  // 0 vertical, 1 horizontal.
  virtual void TileChildren(int how = MDITILE_VERTICAL);
  virtual TWindow* CreateChild();
  virtual TMDIChild* InitChild();

  // Null when no child is active or the active one is not a TMDIChild.
  TMDIChild* GetActiveMDIChild();

  bool Create() override;
  bool PreProcessMsg(MSG& msg) override;
  char const* GetClassName() override;

  void CmCreateChild();
  void CmTileChildren();
  void CmTileChildrenHoriz();
  void CmCascadeChildren();
  void CmArrangeIcons();
  void CmCloseChildren();
  void CmChildActionEnable(TCommandEnabler& enabler);
  LRESULT EvMDICreate(MDICREATESTRUCTA& create);
  void EvMDIDestroy(HWND child);
  void EvDropFiles(HDROP drop);

protected:
  void InitMDIClient();

private:
  friend class TMDIFrame;
  TMDIClient(HWND handle, TModule* module);

  CLIENTCREATESTRUCT* ClientAttr = nullptr;

  DECLARE_RESPONSE_TABLE(TMDIClient);
};

#endif
