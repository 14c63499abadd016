// The program's main frame and desktop as the document manager sees them. The
// shell (shell/) builds both over the generic TDecoratedMDIFrame and
// TMDIClient and registers them with the manager when they are made; the
// manager asks them through these interfaces and never names the shell's
// classes, which know documents and so sit above it.
#ifndef FRAMEWORK_DOCVIEW_TSHELLHOST_H
#define FRAMEWORK_DOCVIEW_TSHELLHOST_H

#include "framework/UvelleApi.h"

#include <windows.h>

class TConfig;
class TDecoratedMDIFrame;
class TMDIClient;

class UVELLE_API TMainFrameHost {
public:
  // The frame itself; valid from the host's construction on.
  virtual TDecoratedMDIFrame* GetHostFrame() = 0;
  // Writes the frame's settings into the preferences tree, beside the
  // manager's own.
  virtual void SaveFramePreferences(TConfig& config) = 0;

protected:
  ~TMainFrameHost() = default;
};

class UVELLE_API TDesktopHost {
public:
  // The desktop itself; valid from the host's construction on.
  virtual TMDIClient* GetHostDesktop() = 0;
  // A document child that the layout hides loses its tab in the frame's tab
  // strip, and one it shows gets it back.
  virtual void ShowChildTab(HWND child, bool shown) = 0;

protected:
  ~TDesktopHost() = default;
};

#endif
