// The frame of the system's multiple-document interface: a frame window
// whose client is an MDI client. It finds the window menu in its menu bar,
// hands new menus to the client so that the window list stays in step,
// sends unhandled messages to the system's frame procedure and routes
// commands to the active child.
#ifndef FRAMEWORK_MDI_TMDIFRAME_H
#define FRAMEWORK_MDI_TMDIFRAME_H

#include "framework/UvelleApi.h"
#include "framework/window/TFrameWindow.h"

#include <windows.h>

class TMDIClient;

// The command that marks the window menu (the cascade command).
constexpr int kWindowMenuMarkCommand = 20004;

class UVELLE_API TMDIFrame : public virtual TFrameWindow {
public:
  TMDIFrame(char const* title, TResId menu, TMDIClient& client, TModule* module = nullptr);
  // Binds an existing frame and client.
  TMDIFrame(HWND frame, HWND clientWnd, TModule* module = nullptr);
  ~TMDIFrame() override;

  // The rightmost top-level submenu that holds the window-menu mark; null
  // when none does.
  static HMENU FindChildMenu(HMENU menu);

  bool SetMenu(HMENU menu) override;
  TWindow* GetClientWindow() override;
  HWND GetCommandTarget() override;
  TMDIClient* GetMDIClient();

  void PerformCreate(INT_PTR menuOrId) override;
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
  // For derived classes that build the frame parts themselves.
  TMDIFrame() = default;
  void InitMDIFrame(char const* title, TResId menu, TMDIClient& client, TModule* module);

  DECLARE_RESPONSE_TABLE(TMDIFrame);
};

#endif
