// The main frame of a document program: a decorated MDI frame with a status
// bar that shows command hints, a hint mode, the library-wide tooltip
// switch, help on gadgets, idle processing for the windows of the idle
// enablers, and its preferences (placement, status bar, button size, MDI
// tabs) kept under "Frame Window" in the document manager's preferences.
// Preferences are loaded at most once and saved at most once per thread.
#ifndef FRAMEWORK_SHELL_FRAMEWINDOW_H
#define FRAMEWORK_SHELL_FRAMEWINDOW_H

#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/docview/TShellHost.h"
#include "framework/frames/TDecoratedFrame.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class StatusBar;
class TCommandEnabler;
class TConfig;
class TDocManager;

// The command that ends the frame (posted on as the application's exit).
constexpr int kCmQuit = 20007;
constexpr int kCmAppExit = 24310;
// The help context of help on the frame as a whole.
constexpr int kFrameHelpContext = -2;

class UVELLE_API FrameWindow : public TDecoratedMDIFrame, public TMainFrameHost {
public:
  FrameWindow(char const* title, TResId menu, TMDIClient& client, bool trackMenuSelection = false,
              TModule* module = nullptr);
  ~FrameWindow() override;

  virtual void BuildStatusBar();
  virtual TString<char> OnHintMessage(int id);
  virtual void LoadPref(TConfig& config);
  virtual void SavePref(TConfig& config);

  TDecoratedMDIFrame* GetHostFrame() override { return this; }
  void SaveFramePreferences(TConfig& config) override;

  void InsertStatusBar();
  StatusBar* GetStatusBar() const { return Bar; }
  bool IsStatusBarInserted() const { return StatusBarInserted; }
  int GetHintMode() const { return HintMode; }
  unsigned GetButtonSize() const { return ButtonSize; }
  int GetStatusBarFont() const { return StatusBarFont; }
  int GetShowStatusBar() const { return ShowStatusBar; }
  // Shows or hides the status bar at once; the choice is saved with the
  // frame's preferences.
  void SetStatusBarShown(bool show);
  // The button size the frame's preferences keep (the bars are resized by
  // the harbour).
  void SetButtonSize(unsigned size) { ButtonSize = size; }

  void CmQuit();
  void CmdToggleHint();
  void CeToggleHint(TCommandEnabler& enabler);
  // Moves the rectangle's top-left corner so that a rectangle of its size
  // is centred on the frame (client coordinates); right and bottom stay.
  void CenterWindow(TRect& rect);

  TString<char> GetMenuHint(unsigned id) override;
  void OnIdle() override;
  bool ServesIdleEnablers() const override { return true; }
  TWindow* GetStatusBarWindow() const override;

  void EvMenuSelect(unsigned itemId, unsigned flags, HMENU menu);
  void EvInitMenuPopup(HMENU popup, unsigned index, bool sysMenu);
  LRESULT EvCreate(CREATESTRUCT& create);
  void EvActivateApp(bool active, HANDLE threadId);
  // Counts every activation message before the default handling: a wave
  // pane compares the count with the one of its last paint to learn that
  // the frame was activated or deactivated meanwhile.
  void EvActivate(unsigned active, bool minimized, HWND other);
  std::int32_t GetActivationCount() const { return ActivationCount; }
  LRESULT OnHelp(WPARAM, HELPINFO* info);

protected:
  void SetupWindow() override;
  void CleanupWindow() override;
  // A program's BuildStatusBar makes its own bar and hands it here before
  // the base places it.
  void SetStatusBar(StatusBar* bar) { Bar = bar; }

private:
  StatusBar* Bar = nullptr;
  bool StatusBarInserted = false;
  unsigned ButtonSize = 1;
  int StatusBarFont = 0;
  int HintMode = 2;
  int ShowStatusBar = 1;
  TDocManager* Manager = nullptr;
  std::int32_t ActivationCount = 0;

  DECLARE_RESPONSE_TABLE(FrameWindow);
};

// Help as for a menu item when the pointer is over a gadget with a command
// id; false when it is not.
UVELLE_API bool ShowGadgetHelp();
// Help on the window as a whole (context -2) at the cursor.
UVELLE_API void ShowWindowHelp(HWND window);

#endif
