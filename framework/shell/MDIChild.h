// The framework's MDI child for one document view: it lives in the document
// manager's MDI desktop around the view's window, takes its caption, id and
// small icon from the document, keeps the decorated frame's tab strip
// informed, answers its document's save, save-as, reload and close
// commands, applies size limits, restores and saves its placement and may
// carry a caption button that drags its contents.
#ifndef FRAMEWORK_SHELL_MDICHILD_H
#define FRAMEWORK_SHELL_MDICHILD_H

#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/mdi/TMDIChild.h"

#include <windows.h>

class MDIChildMemento;
class TDragButton;
class TCommandEnabler;
class TDocManager;
class TDocument;
class TView;

// The document commands of a child.
constexpr int kCmReload = 20018;
constexpr int kCmReloadAlways = 20019;
constexpr int kCmSave = 20025;
constexpr int kCmSaveAs = 20026;
constexpr int kCmClose = 20027;
// A size limit that is not set.
constexpr int kNoSizeLimit = -9999;

// The last child that any MDIChild saw deactivated.
UVELLE_API extern HWND lastMDIDeactivated;

class UVELLE_API MDIChild : public TMDIChild {
public:
  MDIChild(TWindow* clientWnd, bool canFold = false, bool withDragButton = false,
           MDIChildMemento const* memento = nullptr, bool shrinkToClient = false,
           TModule* module = nullptr);
  ~MDIChild() override;

  void GetTitleAndFileName(TString<char>* title, TString<char>* fileNames) const override;
  // The hooks of a caption drag.
  virtual bool OnBeginDrag() { return true; }
  virtual void* OnDragging(TPoint const&, int) { return nullptr; }
  virtual void OnEndDrag(bool, void*, TPoint const&, int) {}
  virtual void OnStartStopSizing(bool start) { Sizing = start; }

  bool Create() override;
  void Destroy(int retVal = 0) override;
  bool CanClose() override;
  bool SetCaption(char const* title) override;
  char const* GetClassName() override;
  void NotifyTabControl(bool added);

  void GetPlacement(WINDOWPLACEMENT& placement) const { placement = ChildPlacement; }
  void SetPlacement(WINDOWPLACEMENT const& placement) { ChildPlacement = placement; }
  void SetMinSize(int cx, int cy) { MinSize = {cx, cy}; }
  void SetMaxSize(int cx, int cy) { MaxSize = {cx, cy}; }
  void SetMaximizedPosition(int x, int y) { MaximizedPosition = {x, y}; }
  void SetMaximizedSize(int cx, int cy) { MaximizedSize = {cx, cy}; }
  bool NowCreatingMdiChild() const { return Creating; }
  bool NowDestroyingMdiChild() const { return Destroying; }
  bool IsSizing() const { return Sizing; }
  int GetCurrSizeType() const { return CurrSizeType; }
  TView* GetView() const { return View; }
  TDocument* GetDocument() const;
  TDragButton* GetDragButton() const { return DragButton; }

  void EvGetMinMaxInfo(MINMAXINFO& info);
  void CmReloadAlways();
  void CmReload();
  void CeReload(TCommandEnabler& enabler);
  void CmClose();
  void CmSave();
  void CmSaveAs();
  void CeSave(TCommandEnabler& enabler);
  void CeSaveAs(TCommandEnabler& enabler);
  void EvMDIActivate(HWND activated, HWND deactivated);
  LRESULT OnHelp(WPARAM, HELPINFO* info);
  void EvEnterSizeMove();
  void EvExitSizeMove();
  void EvSize(unsigned sizeType, TSize& size);
  void EvNCLButtonDown(unsigned hitTest, TPoint& point);
  unsigned EvNCHitTest(TPoint& point);
  void EvSetText(char const* text);
  bool EvNCActivate(bool active);
  void EvNCPaint(HRGN region);
  bool EvSetCursor(HWND window, unsigned hitTest, unsigned mouseMsg);

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  bool HasDragButton() const;

  TView* View = nullptr;
  TWindow* ClientWindow = nullptr;
  bool SaveEnabled = false;
  bool Sizing = false;
  bool Creating = false;
  bool Destroying = false;
  int CurrSizeType = -1;
  TDocManager* Manager = nullptr;
  WINDOWPLACEMENT ChildPlacement{};
  POINT MinSize{kNoSizeLimit, kNoSizeLimit};
  POINT MaxSize{kNoSizeLimit, kNoSizeLimit};
  POINT MaximizedPosition{kNoSizeLimit, kNoSizeLimit};
  POINT MaximizedSize{kNoSizeLimit, kNoSizeLimit};
  TDragButton* DragButton = nullptr;

  DECLARE_RESPONSE_TABLE(MDIChild);
};

#endif
