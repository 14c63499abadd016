// Ties one window to one document: the view registers with its document, is
// numbered for window titles, passes the document's notifications to its
// window, decides whether closing it needs the document's consent, and when
// the last view of a document goes it lets the document be condemned or
// remembered in the recent-file list. Views derive from TView and a window
// class; the view's window usually is the client of an MDI child.
#ifndef FRAMEWORK_DOCVIEW_TVIEW_H
#define FRAMEWORK_DOCVIEW_TVIEW_H

#include "foundation/core/Geometry.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/text/TStaticString.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/window/TEventHandler.h"

#include <cstdint>

class TDocManager;
class TDocument;
class TFrameWindow;
class TWindow;
struct TPackedMemento;

class UVELLE_API TView : public TListElement, public virtual TEventHandler {
public:
  TView(TStaticString name, TDocument& doc, TWindow* window);
  TView(TView const&) = delete;
  TView& operator=(TView const&) = delete;
  ~TView() override;

  // Shuts the view's frame down (or its window when it sits in none).
  void Delete() override;
  // 1 when its MDI child becomes active, 0 when it is deactivated.
  virtual void OnFocus(int) {}
  // The frame's caption; false when the view sits in no frame.
  virtual bool SetTitle(TString<char> const& title);
  // A rubber band on the empty MDI desktop: accepted, then its rectangle
  // (client coordinates of the desktop).
  virtual bool OnStartRubber() { return false; }
  virtual void OnEndRubber(TRect const&) {}
  virtual bool CanCloseView();
  // Installs (true) or removes (false) the view's status-bar contents.
  virtual void SetStatusBar(bool) {}
  virtual void UpdateStatusBar() {}
  // Message 0 repaints the whole window; 0 stops the notification.
  virtual int OnViewMessage(int message, long a, long b);
  virtual TPackedMemento* CreatePackedMemento() { return nullptr; }

  char const* GetViewName() const { return ViewName.GetString(); }
  // The window core's name for the view kind.
  char const* GetClass() const { return GetViewName(); }
  int GetIndex() const { return InstanceIndex; }
  void SetIndex(int index) { InstanceIndex = index; }
  std::int32_t GetEverlastingId() const { return EverlastingId; }
  TDocument* GetDocument() const { return Document; }
  // The document went before its view's window.
  void ForgetDocument() { Document = nullptr; }
  TWindow* GetWindow() const { return Window; }
  // The window's parent.
  TWindow* GetParentWindow() const;
  // The window's parent when it is a frame window, else null.
  TFrameWindow* GetFrameWindow() const;
  bool IsInFrameWindow() const { return GetFrameWindow() != nullptr; }
  // The view's window is the client of the active MDI child.
  bool IsTopView() const;

  // The next everlasting id to give (ids start at 1).
  static std::int32_t s_everlastingId;

private:
  TDocument* Document;
  TDocManager* Manager;
  std::int32_t EverlastingId;
  TWindow* Window;
  TStaticString ViewName;
  int InstanceIndex = -1;
};

#endif
