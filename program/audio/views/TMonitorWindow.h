// A floating tool window: a captioned, resizable popup that folds to its
// caption on a double click there, keeps its position and size in its
// settings file ("Setup", group "MainSettings"), can hold a content window's
// size between limits while the user resizes it, and can let its owner decide
// the enabling of its commands. Its menu bar draws a shadow line under it.
#ifndef PROGRAM_AUDIO_VIEWS_TMONITORWINDOW_H
#define PROGRAM_AUDIO_VIEWS_TMONITORWINDOW_H

#include "foundation/core/Geometry.h"
#include "framework/gadgets/TMenuBar.h"
#include "framework/window/TLayoutWindow.h"

#include <cstdint>

class TCommandEnabler;
class TConfig;

class TMonitorWindow : public TLayoutWindow {
public:
  using TEnableHook = bool (*)(TCommandEnabler& enabler, void* user);

  // holder: the owner's pointer to this window, cleared when it is cleaned up.
  TMonitorWindow(TWindow* parent, TMonitorWindow** holder, char const* caption,
                 char const* identity);

  // content: the content's current size, read while the user resizes; a
  // maximum of 0 sets no limit. Null content ends the limits.
  void SetSizeLimits(TSize const* content, TSize const& minimum, TSize const& maximum);
  void SetEnableHook(TEnableHook hook, void* user) {
    EnableHook = hook;
    EnableUser = user;
  }

  void SetupWindow() override;
  void CleanupWindow() override;
  void EvCommandEnable(TCommandEnabler& enabler) override;
  void EvWindowPosChanging(WINDOWPOS& position);
  void EvNCLButtonDblClk(unsigned hitTest, TPoint& point);

  void LoadSettings();
  void SaveSettings();

  // The largest position and size a settings file may give; beyond them the
  // values are not a window's.
  static constexpr int kMaxCoordinate = 32767;

private:
  TMonitorWindow** Holder;
  TEnableHook EnableHook = nullptr;
  void* EnableUser = nullptr;
  TSize const* Content = nullptr;
  TSize Minimum{0, 0};
  TSize Maximum{0, 0};

  DECLARE_RESPONSE_TABLE(TMonitorWindow);
};

class TMonitorWindowMenuBar : public TMenuBar {
public:
  explicit TMonitorWindowMenuBar(TWindow* parent);
  bool EvEraseBkgnd(HDC dc);

  DECLARE_RESPONSE_TABLE(TMonitorWindowMenuBar);
};

// Shows the one tool window of a holder, making it through the factory when
// none exists; show false shuts it down. The window, or null.
using TToolWindowFactory = TMonitorWindow* (*)(void* argument);
TMonitorWindow* ShowToolWindow(void* argument, TToolWindowFactory factory, TMonitorWindow** holder,
                               bool show, WINDOWPLACEMENT const* placement, bool bringToTop);

#endif
