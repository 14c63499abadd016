// Ties one window to one document: the view registers with its document,
// is numbered for window titles, answers the MDI shell's questions (may it
// close, does it take a rubber band) and installs its status-bar contents
// while its child is active. Views derive from TView and a window class.
#ifndef FRAMEWORK_DOCVIEW_TVIEW_H
#define FRAMEWORK_DOCVIEW_TVIEW_H

#include "foundation/core/Geometry.h"
#include "foundation/text/TStaticString.h"
#include "framework/UvelleApi.h"
#include "framework/window/TEventHandler.h"

class TDocManager;
class TDocument;
class TWindow;

class UVELLE_API TView : public virtual TEventHandler {
public:
  TView(TStaticString name, TDocument& doc, TWindow* window);
  TView(TView const&) = delete;
  TView& operator=(TView const&) = delete;
  ~TView() override;

  // 1 when its MDI child becomes active, 0 when it is deactivated.
  virtual void OnFocus(int) {}
  // A rubber band on the empty MDI desktop: accepted, then its rectangle
  // (client coordinates of the desktop).
  virtual bool OnStartRubber() { return false; }
  virtual void OnEndRubber(TRect const&) {}
  virtual bool CanCloseView();
  // Installs (true) or removes (false) the view's status-bar contents.
  virtual void SetStatusBar(bool) {}
  virtual void UpdateStatusBar() {}

  char const* GetClass() const { return ViewName.GetString(); }
  int GetIndex() const { return InstanceIndex; }
  void SetIndex(int index) { InstanceIndex = index; }
  TDocument* GetDocument() const { return Document; }
  // The document goes before its view's window.
  void ForgetDocument() { Document = nullptr; }
  TWindow* GetWindow() const { return Window; }

private:
  TDocument* Document;
  TDocManager* Manager;
  TWindow* Window;
  TStaticString ViewName;
  int InstanceIndex = -1;
};

#endif
