// Two ways for code outside a window's class to react to that window's
// messages through a response table of its own, without subclassing it. The
// owner hands each message over explicitly (HandleMessage); nothing is
// installed in the window procedure. While the handler runs, the message is
// the application's current event, so handlers use default processing and
// the current-event accessors as a window's handlers do.
//
// TEventFilter is a light object that names the window. TWindowPlugIn is a
// window object attached as a proxy to the window's handle: its default
// processing reaches the attached window's procedure.
#ifndef FRAMEWORK_WINDOW_TEVENTFILTER_H
#define FRAMEWORK_WINDOW_TEVENTFILTER_H

#include "framework/UvelleApi.h"
#include "framework/window/TEventHandler.h"
#include "framework/window/TWindow.h"

#include <windows.h>

class UVELLE_API TEventFilter : public TEventHandler {
public:
  TEventFilter(TEventFilter const&) = default;
  TEventFilter& operator=(TEventFilter const&) = default;
  ~TEventFilter() override;

  // 0 without a window, when the window has no handle, and for a message
  // that the filter's table does not name; else the handler's result.
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);

protected:
  explicit TEventFilter(TWindow* window);

  // Two marks for the handlers of derived classes, cleared before each
  // message is dispatched.
  bool FirstMark;
  bool SecondMark;
  TWindow* Window;
};

class UVELLE_API TWindowPlugIn : public TWindow {
public:
  // Makes the plug-in a proxy over the window's handle: it then has that
  // handle, the handle's parent object as its parent and the thread's
  // application. It owns nothing of the window.
  void ConnectTo(TWindow& window);

  // 0 while the plug-in has no handle and for a message that its tables do
  // not name; else the handler's result.
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);

protected:
  // Not connected yet: every message is answered with 0 until ConnectTo.
  TWindowPlugIn();
  explicit TWindowPlugIn(TWindow& window);

  bool FirstMark;
  bool SecondMark;
};

#endif
