#include "framework/window/TEventFilter.h"

#include "framework/window/TApplication.h"

namespace {

// Makes a message the application's current event for the handler's run and
// puts the previous one back on every way out.
class TCurrentEventScope {
public:
  TCurrentEventScope(TApplication* app, TWindow* window, UINT msg, WPARAM wParam, LPARAM lParam)
      : m_app(app), m_saved(app ? app->GetCurrentEvent() : TApplication::TCurrentEvent{}) {
    if (m_app) {
      m_app->GetCurrentEvent() = TApplication::TCurrentEvent{window, msg, wParam, lParam};
    }
  }
  ~TCurrentEventScope() {
    if (m_app) {
      m_app->GetCurrentEvent() = m_saved;
    }
  }
  TCurrentEventScope(TCurrentEventScope const&) = delete;
  TCurrentEventScope& operator=(TCurrentEventScope const&) = delete;

private:
  TApplication* m_app;
  TApplication::TCurrentEvent m_saved;
};

// The common road of both: find the message's entry in the handler's tables
// and run it with the message as the current event; 0 without an entry.
template <class DispatchFn>
LRESULT HandOver(TEventHandler& handler, TApplication* app, TWindow* window, UINT msg,
                 WPARAM wParam, LPARAM lParam, DispatchFn&& dispatch) {
  TEventHandler::TEventInfo info(msg);
  if (!handler.Find(info)) {
    return 0;
  }
  TCurrentEventScope const scope(app, window, msg, wParam, lParam);
  return dispatch(info);
}

} // namespace

TEventFilter::TEventFilter(TWindow* window) : FirstMark(false), SecondMark(false), Window(window) {}

TEventFilter::~TEventFilter() = default;

LRESULT TEventFilter::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (Window == nullptr || Window->GetHandle() == nullptr) {
    return 0;
  }
  FirstMark = false;
  SecondMark = false;
  return HandOver(*this, Window->GetApplication(), Window, msg, wParam, lParam,
                  [&](TEventInfo& info) { return Dispatch(info, wParam, lParam); });
}

TWindowPlugIn::TWindowPlugIn() : FirstMark(false), SecondMark(false) {}

TWindowPlugIn::TWindowPlugIn(TWindow& window) : FirstMark(false), SecondMark(false) {
  ConnectTo(window);
}

void TWindowPlugIn::ConnectTo(TWindow& window) {
  InitAsProxy(window.GetHandle());
}

LRESULT TWindowPlugIn::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (Handle == nullptr) {
    return 0;
  }
  FirstMark = false;
  SecondMark = false;
  // The window's own Dispatch, as for the window's messages.
  return HandOver(*this, Application, this, msg, wParam, lParam,
                  [&](TEventInfo& info) { return Dispatch(info, wParam, lParam); });
}
