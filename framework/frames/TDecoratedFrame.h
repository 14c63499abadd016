// A frame whose client is surrounded by decorations (tool bars, status and
// message bars, docking slips, the MDI tab strip) inserted at its edges and
// held in place by layout constraints, so that resizing the frame resizes
// the client and stretches the decorations along their edges. It tracks the
// highlighted menu item and shows its hint in the message bar when the menu
// goes idle, supplies tooltip texts for commands and shows or hides a
// decoration when the command of its id arrives. In tab mode a strip of tabs
// (one per MDI child) runs along one edge of the client, and the frame
// paints the gap it leaves around the client. The decorated MDI frame is the
// base of an MDI program's main frame and owns the docking harbour.
#ifndef FRAMEWORK_FRAMES_TDECORATEDFRAME_H
#define FRAMEWORK_FRAMES_TDECORATEDFRAME_H

#include "foundation/core/Geometry.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/base/WindowEnums.h"
#include "framework/mdi/TMDIFrame.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TLayoutWindow.h"

#include <cstdint>
#include <utility>
#include <vector>

class TCommandEnabler;
class THarbor;
class TMDIChild;
class TMdiTabControl;

// The highlighted menu item: none, or one without a hint.
constexpr std::uint32_t kNoMenuItem = 0;
constexpr std::uint32_t kMenuItemWithoutHint = 0xFFFFFFFFu;

// The kinds of hint text; the frame supplies only tooltip texts.
enum THintText : int { HintStatus = 0, HintBoth = 1, HintTooltip = 2 };

// The id of the MDI tab strip among the frame's children.
constexpr int kMdiTabControlId = 100;

class UVELLE_API TDecoratedFrame : public virtual TFrameWindow, public TLayoutWindow {
public:
  // Without a client the frame makes a placeholder until one is set.
  TDecoratedFrame(TWindow* parent, char const* title, TWindow* client,
                  bool trackMenuSelection = false, TModule* module = nullptr);
  ~TDecoratedFrame() override;

  bool ShowsHints() const override { return true; }

  // Remembers the edge; a hidden decoration gets constraints only when its
  // command shows it.
  virtual void Insert(TWindow& decoration, EAbsolutePosition where);
  // The tooltip text (kind 2) of a command: its menu item's text without the
  // accelerator marker and the trailing dots, else the second line of its
  // localized text. Empty for other kinds. Returns the length copied.
  virtual int GetHintText(unsigned id, char* buffer, int length, THintText kind);
  // The hint of a command for the message bar.
  virtual TString<char> GetMenuHint(unsigned id);
  // Around the restoring of a window layout: the tab strip does not redraw.
  virtual void DoBeforeRestoringLayout();
  virtual void DoAfterRestoringLayout();

  // Null when the previous client was the placeholder (then destroyed).
  TWindow* SetClientWindow(TWindow* client) override;
  bool IsPlaceholderClient() const;
  // The edge a decoration was inserted at; PosNone for other windows.
  EAbsolutePosition GetDecorationLocation(TWindow const& decoration) const;

  bool GetTrackMenuSelection() const { return TrackMenuSelection; }
  void SetTrackMenuSelection(bool track) { TrackMenuSelection = track; }
  std::uint32_t GetMenuItemId() const { return MenuItemId; }
  void SetMenuItemId(std::uint32_t id) { MenuItemId = id; }

  // The MDI tab mode: the edge of the strip, PosNone when off. Before the
  // window exists the edge is only stored; the strip is built at set-up.
  EAbsolutePosition GetTabMode() const { return TabMode; }
  void SetTabMode(EAbsolutePosition edge);
  TMargins const& GetTabbedClientMargins() const { return TabbedClientMargins; }
  TMdiTabControl* GetTabControl() const { return TabControl; }
  // The client's screen rectangle grown by the tabbed-client margins.
  TRect GetTabbedClientRect();
  void OnNewMDIChild(TMDIChild* child, char const* title, char const* tip);
  void OnNewMDIChildTitle(TMDIChild* child, char const* title, char const* tip);
  void OnRemovedMDIChild(TMDIChild* child);
  void OnNewActivatedMDIChild(TMDIChild* child);
  // The child whose tab lies under the screen point; null without a strip.
  TMDIChild* GetMdiChildFromTab(TPoint const& screenPoint);

  bool PreProcessMsg(MSG& msg) override;
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  void EvCommandEnable(TCommandEnabler& enabler) override;
  void RemoveChild(TWindow* child) override;
  void EvEnterIdle(unsigned source, HWND window);
  void EvMenuSelect(unsigned itemId, unsigned flags, HMENU menu);
  void EvSize(unsigned sizeType, TSize& size);
  bool EvEraseBkgnd(HDC dc);

protected:
  TDecoratedFrame();
  void InitDecorated(bool trackMenuSelection);
  void SetupWindow() override;
  void CleanupWindow() override;
  // Builds the strip for the edge (none for PosNone) with every MDI child's
  // tab and sets the margins around the client.
  void InitTabMode(EAbsolutePosition edge, bool redraw);
  // The docking slips follow new tabbed-client margins; nothing here.
  virtual void LayoutSlips();
  // Shows the hint of the highlighted item in the message bar (none for 0
  // and for items without a hint).
  void ShowMenuHint();

  bool TrackMenuSelection = false;
  std::uint32_t MenuItemId = kNoMenuItem;
  TMargins TabbedClientMargins{0, 0, 0, 0};
  TMdiTabControl* TabControl = nullptr;
  EAbsolutePosition TabMode = PosNone;
  bool SettingClientWindow = false;

private:
  // Next to the neighbour (the client or an earlier decoration of the edge).
  void InsertAtEdge(TWindow& decoration, EAbsolutePosition where, TWindow& neighbour);
  void ToggleDecoration(TWindow& decoration);
  // The inserted decoration whose toggle the command is; null for commands
  // of the program that only share an id with one of the frame's own
  // children (the tab strip, the client).
  TWindow* DecorationOfCommand(unsigned id);
  void SetLocation(TWindow& decoration, EAbsolutePosition where);
  void DestroyTabControl();
  TWindow* MakePlaceholder();

  std::vector<std::pair<TWindow const*, EAbsolutePosition>> Locations;
  bool Destroying = false;
  // The client whose removal is replacing it.
  TWindow* Removing = nullptr;

  DECLARE_RESPONSE_TABLE(TDecoratedFrame);
};

class UVELLE_API TDecoratedMDIFrame : public TMDIFrame, public TDecoratedFrame {
public:
  TDecoratedMDIFrame(char const* title, TResId menu, TMDIClient& client,
                     bool trackMenuSelection = false, TModule* module = nullptr);
  ~TDecoratedMDIFrame() override;

  // The docking harbour; null until the docking code has made one.
  THarbor* GetHarbor() const { return Harbor; }

  // The layout places the MDI client: WM_SIZE does not reach the frame
  // procedure.
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
  void LayoutSlips() override;

  THarbor* Harbor = nullptr;

  DECLARE_RESPONSE_TABLE(TDecoratedMDIFrame);
};

#endif
