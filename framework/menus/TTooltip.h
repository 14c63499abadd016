// The framework's own tooltips: one small topmost window per user-interface
// thread ("QzToolTipEx") that keeps a list of tools (rectangles of windows,
// or whole windows), is fed the mouse messages of their windows and, after a
// delay, asks the tool's window for the text by TTN_NEEDTEXTA and shows it
// beside the cursor, followed by the command's shortcut name. TToolInfo
// describes a tool, TTooltipText wraps the notification record and
// TTooltipEnabler lets command enablers answer it.
#ifndef FRAMEWORK_MENUS_TTOOLTIP_H
#define FRAMEWORK_MENUS_TTOOLTIP_H

#include <windows.h>

#include <commctrl.h>

#include "foundation/core/Geometry.h"
#include "foundation/core/TObject.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/controls/TControl.h"
#include "framework/window/TCommandEnabler.h"

#include <cstdint>
#include <list>

class TModule;

// A tool: the system's TOOLINFOA record (cbSize its own size, so pointer-sized
// ids on x86_64) and the copy of its text this object owns, if any.
class UVELLE_API TToolInfo : public TObject, public TOOLINFOA {
public:
  // Empty; withBuffer points the text at an owned buffer of 128 characters.
  explicit TToolInfo(bool withBuffer = false);
  // A rectangle of window (client coordinates); the text is not copied.
  TToolInfo(HWND window, TRect const& rect, UINT_PTR id, char const* text = LPSTR_TEXTCALLBACKA);
  TToolInfo(HWND window, TRect const& rect, UINT_PTR id, int resId, HINSTANCE instance);
  // The whole of toolWindow, whose notifications go to parent.
  TToolInfo(HWND parent, HWND toolWindow, char const* text = LPSTR_TEXTCALLBACKA);
  TToolInfo(HWND parent, HWND toolWindow, int resId, HINSTANCE instance);
  // A copy owns a duplicate of a text the source owns.
  TToolInfo(TToolInfo const& other);
  TToolInfo& operator=(TToolInfo const& other);
  ~TToolInfo() override;

  TObject* CreateClone(void* data) const override;

  void SetToolInfo(HWND window, UINT_PTR id);
  void SetToolInfo(HWND window, UINT_PTR id, TRect const& rect);
  void SetToolInfo(HWND toolWindow, HWND parent);
  // With copy, a real text (not null, not a callback mark, not a resource
  // id) is duplicated and owned; otherwise the pointer is kept.
  void SetText(char const* text, bool copy = false);

  HWND GetToolWindow() const;
  // Client coordinates of the tool window.
  void GetToolRect(TRect& rect) const;
  // The window is the tool's window and the point (client coordinates)
  // lies in the tool: left and top inclusive, right and bottom not.
  bool IsPointInTool(HWND window, TPoint const& point) const;
  bool SameTool(TToolInfo const& other) const { return hwnd == other.hwnd && uId == other.uId; }

private:
  void Clear();
  void FreeOwnedText();

  char* OwnedText;
};

// The TTN_NEEDTEXTA record; only its inline buffer of 80 characters is read
// by the framework's tooltip.
class UVELLE_API TTooltipText : public TOOLTIPTEXTA {
public:
  TTooltipText();
  void SetText(char* text) { lpszText = text; }
  void SetText(int resId, HINSTANCE instance);
  // At most 79 characters and a terminator into the inline buffer.
  void CopyText(char const* text);
};

// Lets the enable handlers of the tool's command supply its tip.
class UVELLE_API TTooltipEnabler : public TCommandEnabler {
public:
  TTooltipEnabler(TTooltipText& record, HWND receiver);
  void SetText(char const* text) override;
  void SetCheck(bool) override {}

private:
  TTooltipText& Record;
};

class UVELLE_API TTooltip : public TControl {
public:
  // The delay timer and how long the pointer rests on a tool before its tip
  // shows; a tip hidden less than kQuickSwitch ago is followed at once.
  enum : UINT_PTR { kDelayTimer = 1, kLeaveTimer = 2 };
  // While a tool is current the pointer is looked for every kLeaveCheck ms:
  // a pointer that left its window sends no more events to relay.
  enum : DWORD { kShowDelay = 600, kQuickSwitch = 200, kLeaveCheck = 100 };

  TTooltip(TWindow* parent, bool alwaysTip = false, TModule* module = nullptr);
  explicit TTooltip(HWND existing, TModule* module = nullptr);
  ~TTooltip() override;

  // Each hides the tip and forgets the last tool first (always true).
  bool AddTool(TToolInfo const& tool);
  void DeleteTool(TToolInfo const& tool);
  // Every tool of a window that goes away: the thread's tooltip outlives the
  // bars that add tools to it.
  void DeleteToolsOf(HWND window);
  // Copies the tool of the same window and id, when there is one.
  bool GetToolInfo(TToolInfo& tool) const;
  void SetToolInfo(TToolInfo const& tool);
  void NewToolRect(TToolInfo const& tool);
  int GetToolCount() const { return static_cast<int>(Tools.size()); }

  // With every mouse message of the tools' windows; msg.pt (screen) becomes
  // the message window's client coordinates.
  void RelayEvent(MSG& msg);
  // Hides the tip of the thread's current tooltip.
  static void ForceHide();
  void Activate(bool) {}

  TString<char> const& GetText() const { return Text; }
  bool IsTipShown() const;

  char const* GetClassName() override;
  void GetWindowClass(WNDCLASSA& windowClass) override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

protected:
  void CleanupWindow() override;
  void EvTimer(UINT_PTR id);

private:
  void InitTooltip();
  // The pointer is now in tool (null: in none).
  void NowIn(TToolInfo* tool);
  void ShowNow();
  bool IsPointerInCurrentTool() const;
  void HideTip();
  void KillDelay();
  TToolInfo* Find(TToolInfo const& tool);

  std::list<TToolInfo> Tools;
  TToolInfo* CurrentTool;
  TToolInfo* LastTool;
  UINT_PTR TimerId;
  TString<char> Text;
  DWORD HideTime;

  DECLARE_RESPONSE_TABLE(TTooltip);
};

#endif
