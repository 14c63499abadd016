// The framework's MDI desktop. It registers with the document manager,
// answers the application's tile and cascade commands while there are open
// children, offers closing and minimizing all children, and turns a left
// drag on its empty area into a rubber band that it hands to the active
// view, or else to the document manager, when the band is large enough.
#ifndef FRAMEWORK_SHELL_MDICLIENT_H
#define FRAMEWORK_SHELL_MDICLIENT_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"
#include "framework/docview/TShellHost.h"
#include "framework/mdi/TMDIClient.h"

#include <cstdint>

class Rubber;
class TDocManager;

// The application's cascade and tile commands; the cascade command also
// marks the window menu.
constexpr int kCmCascade = 20004;
constexpr int kCmTile = 20005;
// A band is delivered only when wider and higher than these (pixels).
constexpr int kMinRubberWidth = 100;
constexpr int kMinRubberHeight = 70;
// A press this soon after an accepted one starts nothing (milliseconds).
constexpr std::uint32_t kQuickPressTime = 300;

class UVELLE_API MDIClient : public TMDIClient, public TDesktopHost {
public:
  explicit MDIClient(TModule* module = nullptr);
  ~MDIClient() override;

  TMDIClient* GetHostDesktop() override { return this; }
  void ShowChildTab(HWND child, bool shown) override;
  // The desktop that registered with the manager, when it is the shell's.
  static MDIClient* Of(TDocManager const* manager);

  void CmMinimizeAll();
  void CmCloseAll();
  // Closes every document and child window: the master document first,
  // which may refuse. Errors are swallowed; the closing-all flag is always
  // cleared again.
  void CloseAll();
  void CeIfOpen(TCommandEnabler& enabler);
  void CeIfAnyIcon(TCommandEnabler& enabler);
  // Restores a maximized active child and lets the restoring happen.
  void EnsureNoMaximizedMDIChild();

  void CmTile();
  void CmCascade();
  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvMouseMove(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);

  std::uint32_t GetLastPressTime() const { return LastPressTime; }
  bool IsRubberRunning() const { return Band != nullptr; }

private:
  ::Rubber* Band = nullptr;
  std::uint32_t LastPressTime = 0;
  TPoint AnchorPoint{0, 0};

  DECLARE_RESPONSE_TABLE(MDIClient);
};

#endif
