// The task window: a small floating frame over the MDI desktop whose first
// tab lists the registered task controllers (name, progress, remaining
// time, state) in an owner-drawn list refreshed four times a second, with a
// context menu that pauses, resumes, re-prioritises and stops them, and
// whose second tab draws the processor-load ring as a bar graph. Its
// placement, last tab, column widths and graph choices live in the
// preferences' section "StatusWindow".
#ifndef PROGRAM_SHELL_TASKWINDOW_H
#define PROGRAM_SHELL_TASKWINDOW_H

#include "foundation/text/TString.h"
#include "framework/controls/TListWindow.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TLayoutWindow.h"

#include <windows.h>

#include <vector>

class TConfig;
class TImageList;
class TSftTabs;
class TThreadController;
struct TPerfSample;

// Ids of the window, its parts and its commands.
constexpr int kTaskWindowId = 59;
constexpr int kTaskTabsId = 987;
constexpr int kTaskListMenu = 109;
constexpr int kPerfGraphMenu = 110;
enum : int {
  kCmTaskPause = 755,
  kCmTaskPauseAll = 756,
  kCmTaskLevel0 = 757,
  kCmTaskLevel1 = 758,
  kCmTaskLevel2 = 759,
  kCmTaskStop = 760,
  kCmGraphComponent1 = 770,
  kCmGraphComponent2 = 771,
  kCmGraphComponent3 = 772,
  kCmGraphSmooth = 773,
  kCmGraphZoom50 = 774,
  kCmGraphZoom100 = 775,
  kCmGraphZoom200 = 776,
  kCmGraphZoom400 = 777,
  kCmGraphRows = 780,
  kCmGraphColumns = 781,
};

// What outlives the window for the program's run and is saved with the
// preferences.
struct TTaskWindowSettings {
  TWindowPlacement Placement;
  bool Open = false;
  int LastTab = 0;
  int Columns[4] = {100, 100, 100, 150};
  int Zoom = 100;
  bool Dir = true;
  int Options = 15;
};
TTaskWindowSettings& TaskWindowSettings();

void LoadStatusWindowSettings(TConfig& config);
void SaveStatusWindowSettings(TConfig& config);

class BackgroundTaskWindow;
class ODListWindow;
class PerformanceView;

class TStatusClientWindow : public TLayoutWindow {
public:
  explicit TStatusClientWindow(BackgroundTaskWindow* frame);
  ~TStatusClientWindow() override;

  void ShowPage(int tab);
  void Layout() override;
  TSftTabs* GetTabs() const { return Tabs; }
  ODListWindow* GetList() const { return List; }
  PerformanceView* GetGraph() const { return Graph; }
  // The refresh of the timer, callable by tests.
  void Refresh();

  void EvTimer(WPARAM id);
  void EvTabSwitched();
  void CmTaskCommand(WPARAM id);
  void CeTaskCommand(TCommandEnabler& enabler);
  void CmGraphCommand(WPARAM id);
  void CeGraphCommand(TCommandEnabler& enabler);

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  int FocusedRow();
  void ReadColumnWidths();

  TSftTabs* Tabs = nullptr;
  TImageList* Images = nullptr;
  ODListWindow* List = nullptr;
  PerformanceView* Graph = nullptr;
  BackgroundTaskWindow* Frame;
  UINT_PTR TimerId = 0;
  bool Switching = false;
  int TabHeight = 0;

  DECLARE_RESPONSE_TABLE(TStatusClientWindow);
};

class BackgroundTaskWindow : public TFrameWindow {
public:
  explicit BackgroundTaskWindow(TWindow* parent);
  ~BackgroundTaskWindow() override;

  bool CanClose() override { return true; }
  TStatusClientWindow* GetStatusClient() const { return Client; }

  TRect LastRect{100, 100, 500, 350};
  int TabToOpen = 0;

  void EvNCLButtonDblClk(unsigned hitTest, TPoint& point);

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  TStatusClientWindow* Client;

  DECLARE_RESPONSE_TABLE(BackgroundTaskWindow);
};

class ODListWindow : public TListWindow {
public:
  explicit ODListWindow(TWindow* parent);

  void DrawItem(DRAWITEMSTRUCT& item) override;
  void DeselectRow(int row);
  void SelectRow(int row, bool deselectOthers, bool focus);
  int HitTestRow(TPoint const& point, UINT* flags);

  void EvRButtonDown(WPARAM keys, TPoint& point);
  void EvSetFocus(WPARAM other);
  void EvKillFocus(WPARAM other);
  void EvPaint();

private:
  void RedrawFocusAndSelection(HWND other);
  int StateImageWidth = 0;

  DECLARE_RESPONSE_TABLE(ODListWindow);
};

class PerformanceView : public TWindow {
public:
  explicit PerformanceView(TWindow* parent);
  ~PerformanceView() override;

  char const* GetClassName() override;
  void GetWindowClass(WNDCLASSA& windowClass) override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

  void EvRButtonDown(WPARAM keys, TPoint& point);

  DECLARE_RESPONSE_TABLE(PerformanceView);
};

// The window of the MDI desktop, or null; see the commands of the desktop.
BackgroundTaskWindow* ShowTaskWindow(TWindow* mdiClient, int tab, bool show,
                                     TWindowPlacement const* placement, bool bringToTop);
// The window that is open on the desktop, or null.
BackgroundTaskWindow* FindTaskWindow(TWindow* mdiClient);

void RebuildTaskRows(ODListWindow& list);
// A cell's text; the progress column also gives its progress.
TString<char> GetTaskColumnText(int row, int column, float* progress);
// Shortens text in place, ending it with the ellipsis, so that its width
// plus the margin fits the available width.
void FitTextWithEllipsis(HDC dc, char* text, int available, int margin);

// The graph's drawing worked out without a window: labels, grid, bars and
// the value text for a client of width by height.
struct TPerfGraphPlan {
  struct TFill {
    RECT Rect;
    int Component;
  };
  char const* const* Labels = nullptr;
  std::vector<RECT> LabelBoxes;
  std::vector<RECT> GridLines; // from (left, top) to (right, bottom)
  RECT Axis{};
  std::vector<TFill> Fills;
  bool HasValueText = false;
  TString<char> ValueText;
  POINT ValueAt{};
};
TPerfGraphPlan PlanPerfGraph(TPerfSample const* samples, int count, int width, int height,
                             int options, int zoom, bool dir);

#endif
