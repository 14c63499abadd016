// The framework's top-level window: the application's main window and the
// base of every frame. A frame may hold a client window that fills it. This
// is the frame as far as the application object needs it; menus, icons,
// focus keeping and command routing through the focus come with the frames.
#ifndef FRAMEWORK_WINDOW_TFRAMEWINDOW_H
#define FRAMEWORK_WINDOW_TFRAMEWINDOW_H

#include "framework/UvelleApi.h"
#include "framework/window/TWindow.h"

#include <windows.h>

#include <cstdint>

class TMenuDescr;
class TModule;

class UVELLE_API TFrameWindow : public virtual TWindow {
public:
  // shrinkToClient: the frame follows its client's size.
  TFrameWindow(TWindow* parent, char const* title, TWindow* clientWnd = nullptr,
               bool shrinkToClient = false, TModule* module = nullptr);
  // The application forgets a main window that goes.
  ~TFrameWindow() override;

  virtual TWindow* GetClientWindow() { return ClientWnd; }

protected:
  TFrameWindow();
  void Init(TWindow* clientWnd, bool shrinkToClient);

  bool KeyboardHandling;
  HWND HWndRestoreFocus;
  TWindow* ClientWnd;
  int DocTitleIndex;
  TModule* MergeModule;
  TMenuDescr* MenuDescr;
  TModule* IconModule;
  char const* IconResId;
  TModule* IconSmModule;
  char const* IconSmResId;
  HICON HIcon;
  HICON HIconSm;
  std::uint32_t MergedMenuId;
};

// The library-wide tooltip switch: windows set tooltips only while it is on.
UVELLE_API void EnableToolTips(bool enable);
UVELLE_API bool CanShowToolTips();

#endif
