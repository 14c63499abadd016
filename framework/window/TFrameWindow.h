// The framework's top-level window: the application's main window and the
// base of every frame. A frame may hold a client window that fills it (or
// that it shrinks to), carries the menu bar built from a menu descriptor and
// merged with a child's, its icons, and keeps the focus for its children:
// menu commands and command enabling start at the window with the focus.
#ifndef FRAMEWORK_WINDOW_TFRAMEWINDOW_H
#define FRAMEWORK_WINDOW_TFRAMEWINDOW_H

#include "foundation/system/TModule.h"
#include "framework/UvelleApi.h"
#include "framework/window/TWindow.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class TMenuDescr;

// Sent to every child of a frame whose size changed (wParam the size type,
// lParam the TSize*); status bars answer it.
constexpr UINT kFrameSizeMessage = 32501;

class UVELLE_API TFrameWindow : public virtual TWindow {
public:
  // shrinkToClient: the frame follows its client's size.
  TFrameWindow(TWindow* parent, char const* title, TWindow* clientWnd = nullptr,
               bool shrinkToClient = false, TModule* module = nullptr);
  // Attaches to an existing window, without client.
  TFrameWindow(HWND handle, TModule* module);
  // The application forgets a main window that goes.
  ~TFrameWindow() override;

  virtual bool AssignMenu(TResId id);
  virtual bool SetMenu(HMENU menu);
  virtual TWindow* GetClientWindow() { return ClientWnd; }
  // The previous client, which the caller then owns.
  virtual TWindow* SetClientWindow(TWindow* client);
  // Where menu commands and enablers start: the focus window inside the
  // client (or the frame), else the client or the remembered focus.
  virtual HWND GetCommandTarget();

  void SetMenuDescr(TMenuDescr* descr);
  TMenuDescr* GetMenuDescr() const { return MenuDescr; }
  // The menu bar: the frame's groups with the child's merged in; once per
  // child descriptor.
  bool MergeMenu(TMenuDescr const& childDescr);
  bool RestoreMenu();
  TModule* GetMergeModule() const { return MergeModule; }

  bool SetIcon(TModule* module, TResId id);
  bool SetIconSm(TModule* module, TResId id);
  HICON GetIcon() const { return HIcon; }
  HICON GetIconSm() const { return HIconSm; }

  bool GetKeyboardHandling() const { return KeyboardHandling; }
  void SetKeyboardHandling(bool handling) { KeyboardHandling = handling; }
  void EnableKBHandler() { KeyboardHandling = true; }
  HWND GetHWndRestoreFocus() const { return HWndRestoreFocus; }
  void SetHWndRestoreFocus(HWND focus) { HWndRestoreFocus = focus; }
  int GetDocTitleIndex() const { return DocTitleIndex; }
  void SetDocTitleIndex(int index) { DocTitleIndex = index; }

  bool PreProcessMsg(MSG& msg) override;
  void OnIdle() override;
  // True for the main frame that gives its idle processing to the windows
  // of the IdleEnablers: a dialog it owns needs no enabler of its own.
  virtual bool ServesIdleEnablers() const { return false; }
  // The status bar the frame shows (gadgets/StatusBar.h), null when none.
  virtual TWindow* GetStatusBarWindow() const { return nullptr; }
  // True for a frame that shows the hints of menu items and gadgets.
  virtual bool ShowsHints() const { return false; }
  bool HoldFocusHWnd(HWND losing, HWND gaining) override;
  // "title - name:index"; a negative index changes nothing.
  bool SetDocTitle(char const* docName, int index) override;
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  void EvCommandEnable(TCommandEnabler& enabler) override;
  void RemoveChild(TWindow* child) override;

  void EvPaint();
  bool EvEraseBkgnd(HDC dc);
  HICON EvQueryDragIcon();
  void EvInitMenuPopup(HMENU popup, unsigned index, bool sysMenu);
  void EvSetFocus(HWND lostFocus);
  void EvSize(unsigned sizeType, TSize& size);
  void EvParentNotify(unsigned event, LPARAM childHandleOrX, unsigned childIdOrY);
  bool EvQueryNewPalette();
  void EvPaletteChanged(HWND changer);
  void EvGetMinMaxInfo(MINMAXINFO& info);

protected:
  TFrameWindow();
  void Init(TWindow* clientWnd, bool shrinkToClient);
  void SetupWindow() override;
  void CleanupWindow() override;
  void BroadcastResizeToChildren(unsigned sizeType, TSize& size);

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

private:
  // Fits the frame and its client to each other; true when the frame was
  // changed or did not follow.
  bool ResizeClientWindow(bool repaint);
  TWindow* FirstChildWithTab();
  bool IsDescendant(HWND window) const;
  // Sets a copy of the descriptor's menu as the menu bar.
  bool SetMenuCopy();
  bool ReplaceMenu(HMENU menu);
  void InitFrameFields();

  DECLARE_RESPONSE_TABLE(TFrameWindow);
};

// Gives its window the main frame's idle processing while it lives; dialogs
// that the main frame does not own make one.
class UVELLE_API IdleEnabler {
public:
  explicit IdleEnabler(TWindow* window);
  IdleEnabler(IdleEnabler const&) = delete;
  IdleEnabler& operator=(IdleEnabler const&) = delete;
  ~IdleEnabler();

  TWindow* GetWindow() const { return Window; }
  // The living enablers, oldest first.
  static std::vector<IdleEnabler*> const& All();

private:
  TWindow* Window;
};

// Sets the calling thread's input-blocked flag.
UVELLE_API void DisableFrameWindow(bool disable);

// The library-wide tooltip switch: windows set tooltips only while it is on.
UVELLE_API void EnableToolTips(bool enable);
UVELLE_API bool CanShowToolTips();

#endif
