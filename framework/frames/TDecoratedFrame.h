// A frame whose client is surrounded by decorations (tool bars, status and
// message bars) inserted at its edges and held in place by layout
// constraints, so that resizing the frame resizes the client and stretches
// the decorations along their edges. It tracks the highlighted menu item and
// shows its hint in the message bar when the menu goes idle. The decorated
// MDI frame is the base of an MDI program's main frame. This is the part the
// MDI shell uses: the MDI tab strip, the docking harbour, decoration
// toggling and tooltip texts come later; until the tab strip exists the tab
// calls find no tabs.
#ifndef FRAMEWORK_FRAMES_TDECORATEDFRAME_H
#define FRAMEWORK_FRAMES_TDECORATEDFRAME_H

#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/mdi/TMDIFrame.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TLayoutWindow.h"

#include <cstdint>

class THarbor;
class TMDIChild;

// The highlighted menu item: none, or one without a hint.
constexpr std::uint32_t kNoMenuItem = 0;
constexpr std::uint32_t kMenuItemWithoutHint = 0xFFFFFFFFu;

class UVELLE_API TDecoratedFrame : public virtual TFrameWindow, public TLayoutWindow {
public:
  TDecoratedFrame(TWindow* parent, char const* title, TWindow* client,
                  bool trackMenuSelection = false, TModule* module = nullptr);
  ~TDecoratedFrame() override;

  // Remembers nothing for a hidden decoration: it gets constraints only
  // when it is visible.
  virtual void Insert(TWindow& decoration, EAbsolutePosition where);
  // The hint of a command for the message bar.
  virtual TString<char> GetMenuHint(unsigned id);

  bool GetTrackMenuSelection() const { return TrackMenuSelection; }
  void SetTrackMenuSelection(bool track) { TrackMenuSelection = track; }
  std::uint32_t GetMenuItemId() const { return MenuItemId; }
  void SetMenuItemId(std::uint32_t id) { MenuItemId = id; }

  // The MDI tab mode (an edge; 0 off) and the tab calls of the children.
  int GetTabMode() const { return TabMode; }
  void SetTabMode(int mode) { TabMode = mode; }
  void OnNewMDIChild(TMDIChild* child, char const* title, char const* fileNames);
  void OnNewMDIChildTitle(TMDIChild* child, char const* title, char const* fileNames);
  void OnRemovedMDIChild(TMDIChild* child);
  void OnNewActivatedMDIChild(TMDIChild* child);
  // The child whose tab lies under the screen point; null without a strip.
  TMDIChild* GetMdiChildFromTab(TPoint const& screenPoint);

  void RemoveChild(TWindow* child) override;
  void EvEnterIdle(unsigned source, HWND window);
  void EvMenuSelect(unsigned itemId, unsigned flags, HMENU menu);
  void EvSize(unsigned sizeType, TSize& size);

protected:
  TDecoratedFrame();
  void InitDecorated(bool trackMenuSelection);
  void SetupWindow() override;
  // Shows the hint of the highlighted item in the message bar (none for 0
  // and for items without a hint).
  void ShowMenuHint();

  bool TrackMenuSelection = false;
  std::uint32_t MenuItemId = kNoMenuItem;
  int TabMode = 0;

private:
  void InsertAtEdge(TWindow& decoration, EAbsolutePosition where);

  DECLARE_RESPONSE_TABLE(TDecoratedFrame);
};

class UVELLE_API TDecoratedMDIFrame : public TMDIFrame, public TDecoratedFrame {
public:
  TDecoratedMDIFrame(char const* title, TResId menu, TMDIClient& client,
                     bool trackMenuSelection = false, TModule* module = nullptr);
  ~TDecoratedMDIFrame() override;

  // The layout places the MDI client: WM_SIZE does not reach the frame
  // procedure.
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // The docking harbour, a child window of the frame.
  THarbor* GetHarbor() const { return Harbor; }

protected:
  THarbor* Harbor = nullptr;

  DECLARE_RESPONSE_TABLE(TDecoratedMDIFrame);
};

#endif
