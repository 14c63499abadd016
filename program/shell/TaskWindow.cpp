/*
 * Shows the background tasks in a list and the performance samples in a graph, as two tabs of one
 * floating window. The frame holds a client window that builds only the page in view and destroys
 * it when the tab changes. A timer drives Refresh, which looks at the change flags of the task
 * registry and the sample ring and repaints what is out of date. Both stores are shared with other
 * threads and are read under their locks. Context menu commands arrive at the client, and all
 * parts share one settings object that is loaded from and saved to the configuration.
 */
#include "program/shell/TaskWindow.h"

#include "foundation/persistence/TConfig.h"
#include "foundation/system/TSystem.h"
#include "foundation/text/StringUtilities.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/controls/TSftKits.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TImageList.h"
#include "framework/graphics/TOutputBitmap.h"
#include "framework/window/RunPostedMessages.h"
#include "framework/window/TCommandEnabler.h"
#include "kits/tabrix/SftTabs.h"
#include "program/shell/BackgroundTasks.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/ProgramGlobals.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
// In milliseconds, so the page in view is checked four times a second.
constexpr unsigned kRefreshPeriod = 250;
constexpr int kTaskIcon = 221;
constexpr int kRowImages = 2;
constexpr COLORREF kProgressColor = RGB(192, 220, 192);
// Indexed by the component number of a planned bar piece.
constexpr COLORREF kComponentColors[3] = {RGB(128, 128, 0), RGB(128, 0, 128), RGB(0, 128, 128)};

enum : int {
  kTextTitle = 589,
  kTextDone = 583,
  kTextStopping = 584,
  kTextPaused = 585,
  kTextLevel0 = 586,
  kTextLevel1 = 587,
  kTextLevel2 = 588,
  kTextResume = 581,
  kTextPause = 582,
  kTextResumeAll = 592,
  kTextPauseAll = 593,
  kTextTabTasks = 594,
  kTextTabGraph = 976,
  kTextColName = 402,
  kTextColProgress = 594,
  kTextColRemain = 2393,
  kTextColState = 595,
  kTextEllipsis = 1797,
};

// The labels of the five grid lines for each zoom. They match the bar scale in PlanPerfGraph: at
// zoom 200 a load of 50% fills the whole extent, so the last label is "50%".
char const* const kLabels50[5] = {"0%", "50%", "100%", "150%", "200%"};
char const* const kLabels100[5] = {"0%", "25%", "50%", "75%", "100%"};
char const* const kLabels200[5] = {"0%", "12.5%", "25%", "37.5%", "50%"};
char const* const kLabels400[5] = {"0%", "6.25%", "12.5%", "18.75%", "25%"};

// In the order of the Columns setting; loading and saving both use these keys, so they must stay
// the same for stored widths to be found.
char const* const kColumnKeys[4] = {"ColName", "ColProg", "ColRemain", "ColBoost"};

// Shows a context menu of the language's resource library at the pointer,
// owned by owner, with ContextMenuOwner set while it is tracked.
void TrackContextMenu(int menuId, HWND owner, HWND source, TPoint point) {
  TModule* const module = GetLocalizedRsc();
  HMENU const menu = module ? ::LoadMenuA(module->GetHandle(), MAKEINTRESOURCEA(menuId)) : nullptr;
  if (menu == nullptr) {
    return;
  }
  ::ClientToScreen(source, &point);
  // TrackPopupMenu posts the chosen command to the owner window, so the owner must be the window
  // whose response table handles the menu's ids.
  ContextMenuOwner = owner;
  ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON | TPM_LEFTALIGN, point.x, point.y, 0,
                   owner, nullptr);
  // The chosen command is handled before the owner is reset.
  RunPostedMessages();
  ContextMenuOwner = nullptr;
  ::DestroyMenu(menu);
}

// The moving average of one component over its last w values.
struct TMovingAverage {
  // Holds the widest window in use, so Width must lie between 1 and 7.
  float Window[7] = {};
  float Sum = 0;
  int Index = 0;
  int Count = 0;
  int Width = 1;
  float Feed(float value) {
    // Until the window is full the sum is divided by the number of values so far, so the first
    // results are not pulled towards zero. With Width 3 the values 3, 6, 9 and 12 give 3, 4.5, 6
    // and 9: the fourth call takes the 3 out of the sum of 18, adds 12 and divides 27 by 3.
    if (Count == Width) {
      Sum -= Window[Index];
    } else {
      ++Count;
    }
    Window[Index] = value;
    Sum += value;
    Index = (Index + 1) % Width;
    return Sum / static_cast<float>(Count);
  }
};

} // namespace

TTaskWindowSettings& TaskWindowSettings() {
  // One object for the whole program, so the settings outlast each opening of the window.
  static TTaskWindowSettings settings;
  return settings;
}

// --- Settings --------------------------------------------------------------

void LoadStatusWindowSettings(TConfig& config) {
  TTaskWindowSettings& s = TaskWindowSettings();
  config.MoveDown("StatusWindow");
  s.Zoom = config.GetValue(100, "Zoom");
  s.Dir = config.GetValue(true, "Dir");
  // The default 15 sets bits 0 to 3: all three components and the averaging.
  s.Options = config.GetValue(15, "Options");
  RECT& r = s.Placement.rcNormalPosition;
  r.left = config.GetValue(100, "X");
  r.top = config.GetValue(100, "Y");
  r.right = config.GetValue(500, "X2");
  r.bottom = config.GetValue(350, "Y2");
  // A stored place may lie on a screen that is no longer there; the window would then open out of
  // reach, so the default rectangle replaces it.
  if (!TSystem::IsVisible(TRect(r), 0)) {
    r = RECT{100, 100, 500, 350};
  }
  // Whatever state the window was left in, it opens as a normal window.
  s.Placement.showCmd = SW_SHOWNORMAL;
  s.Placement.flags = 0;
  s.Placement.ptMinPosition = POINT{0, 0};
  s.Placement.ptMaxPosition = POINT{0, 0};
  int const defaults[4] = {100, 100, 100, 150};
  for (int i = 0; i < 4; ++i) {
    s.Columns[i] = config.GetValue(defaults[i], kColumnKeys[i]);
  }
  // Goes back to the caller's group, as the matching MoveDown entered this one.
  config.MoveUp();
}

void SaveStatusWindowSettings(TConfig& config) {
  TTaskWindowSettings& s = TaskWindowSettings();
  config.MoveDown("StatusWindow");
  config.SetValue(s.Zoom, "Zoom");
  config.SetValue(s.Dir, "Dir");
  config.SetValue(s.Options, "Options");
  // The stored placement is otherwise refreshed only when the window closes, so for an open window
  // it is read now.
  if (s.Open) {
    if (BackgroundTaskWindow* const window = FindTaskWindow(nullptr)) {
      window->GetWindowPlacement(&s.Placement);
    }
  }
  RECT const& r = s.Placement.rcNormalPosition;
  config.SetValue(static_cast<int>(r.left), "X");
  config.SetValue(static_cast<int>(r.top), "Y");
  config.SetValue(static_cast<int>(r.right), "X2");
  config.SetValue(static_cast<int>(r.bottom), "Y2");
  for (int i = 0; i < 4; ++i) {
    config.SetValue(s.Columns[i], kColumnKeys[i]);
  }
  config.MoveUp();
}

// --- Showing ---------------------------------------------------------------

namespace {
// The open window: its parent is the desktop given at creation.
BackgroundTaskWindow* OpenWindow = nullptr;
} // namespace

BackgroundTaskWindow* FindTaskWindow(TWindow* mdiClient) {
  if (mdiClient == nullptr) {
    return OpenWindow;
  }
  // Works because the frame takes kTaskWindowId as its id in SetupWindow; the cast turns any other
  // kind of window with that id into null.
  return dynamic_cast<BackgroundTaskWindow*>(mdiClient->ChildWithId(kTaskWindowId));
}

// Closes, reuses or creates the window. A request to hide answers null; otherwise the window is
// returned, and a tab of -1 means the present page for an open window and the last used tab for a
// new one.
BackgroundTaskWindow* ShowTaskWindow(TWindow* mdiClient, int tab, bool show,
                                     TWindowPlacement const* placement, bool bringToTop) {
  BackgroundTaskWindow* window = FindTaskWindow(mdiClient);
  if (!show) {
    if (window && window->GetHandle()) {
      TWindow::ShutDownWindow(window);
    }
    return nullptr;
  }
  if (window == nullptr) {
    window = new BackgroundTaskWindow(mdiClient);
  }
  // A handle means the window is already on the screen, so it is restored and adjusted instead of
  // created.
  if (window->GetHandle()) {
    ::ShowWindow(window->GetHandle(), SW_RESTORE);
    if (bringToTop) {
      ::BringWindowToTop(window->GetHandle());
    }
    if (placement) {
      window->SetWindowPlacement(placement);
    }
    if (tab != -1) {
      TStatusClientWindow* const client = window->GetStatusClient();
      ::SendMessageA(client->GetTabs()->GetHandle(), SFTTABSM_SETCURRENTTAB,
                     static_cast<WPARAM>(tab), 0);
      // The handler reads the tab back from the control, so the message has to select it first;
      // the handler then stores it as the last tab and builds the page.
      client->EvTabSwitched();
    }
    return window;
  }
  TTaskWindowSettings& s = TaskWindowSettings();
  // Must be set before CreateAt, because the client picks its first page from it while it is being
  // set up.
  window->TabToOpen = tab == -1 ? s.LastTab : tab;
  // The caller's placement comes first, then the stored one. A right edge of 0 counts as never
  // stored, and CreateAt then gets null.
  TWindowPlacement const* const chosen = placement                                 ? placement
                                         : s.Placement.rcNormalPosition.right != 0 ? &s.Placement
                                                                                   : nullptr;
  window->CreateAt(chosen);
  return window;
}

// --- Frame -----------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(BackgroundTaskWindow, TFrameWindow)
EV_MESSAGE(WM_NCLBUTTONDBLCLK, EvNCLButtonDblClk, v_U_POINT), END_RESPONSE_TABLE;

BackgroundTaskWindow::BackgroundTaskWindow(TWindow* parent)
    : TFrameWindow(parent, ProgramText(kTextTitle)), Client(nullptr) {
  Attr.Style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU |
               WS_THICKFRAME;
  Attr.X = 0;
  Attr.Y = 0;
  Attr.W = 300;
  Attr.H = 300;
  SetIcon(GetDefModule(), TResId(kTaskIcon));
  SetCanBeFold();
  SetIdentity("Tasks");
  // The client keeps this frame and reads TabToOpen from it in its own SetupWindow.
  Client = new TStatusClientWindow(this);
  SetClientWindow(Client);
}

BackgroundTaskWindow::~BackgroundTaskWindow() {
  // The comparison leaves a newer window's entry alone when an older object is deleted late.
  if (OpenWindow == this) {
    OpenWindow = nullptr;
  }
}

void BackgroundTaskWindow::SetupWindow() {
  TFrameWindow::SetupWindow();
  TaskWindowSettings().Open = true;
  OpenWindow = this;
  // The id is set in the attributes and on the window itself, so that a search among the parent's
  // children finds the frame.
  Attr.Id = kTaskWindowId;
  ::SetWindowLongPtrA(Handle, GWLP_ID, kTaskWindowId);
}

void BackgroundTaskWindow::CleanupWindow() {
  TTaskWindowSettings& s = TaskWindowSettings();
  // Placement and rectangle are taken while the window still has its handle, before the base class
  // cleans up. With Open false, a later save of the settings uses this stored placement.
  GetWindowPlacement(&s.Placement);
  s.Open = false;
  if (OpenWindow == this) {
    OpenWindow = nullptr;
  }
  ::GetWindowRect(Handle, &LastRect);
  TFrameWindow::CleanupWindow();
}

void BackgroundTaskWindow::EvNCLButtonDblClk(unsigned hitTest, TPoint& point) {
  // A double click on the caption folds the window in place of the usual maximizing; other parts
  // of the border keep the base behaviour.
  if (hitTest == HTCAPTION) {
    Fold();
    return;
  }
  TFrameWindow::EvNCLButtonDblClk(hitTest, point);
}

// --- Client ----------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TStatusClientWindow, TLayoutWindow)
EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM),
    EV_NOTIFY(SFTTABSN_SWITCHED, kTaskTabsId, EvTabSwitched, v),
    EV_COMMAND_RANGE(kCmTaskPause, kCmTaskStop, CmTaskCommand),
    EV_COMMAND_RANGE(kCmGraphComponent1, kCmGraphZoom400, CmGraphCommand),
    EV_COMMAND_RANGE(kCmGraphRows, kCmGraphColumns, CmGraphCommand),
    EV_COMMAND_ENABLE_RANGE(kCmTaskPause, kCmTaskStop, CeTaskCommand),
    EV_COMMAND_ENABLE_RANGE(kCmGraphComponent1, kCmGraphZoom400, CeGraphCommand),
    EV_COMMAND_ENABLE_RANGE(kCmGraphRows, kCmGraphColumns, CeGraphCommand), END_RESPONSE_TABLE;

TStatusClientWindow::TStatusClientWindow(BackgroundTaskWindow* frame)
    : TLayoutWindow(frame), Frame(frame) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
}

TStatusClientWindow::~TStatusClientWindow() {
  delete Images;
}

void TStatusClientWindow::SetupWindow() {
  TLayoutWindow::SetupWindow();
  Tabs = new TSftTabs(this, kTaskTabsId, 0, 0, 100, 24);
  Tabs->Create();
  ::SendMessageA(Tabs->GetHandle(), WM_SETFONT,
                 reinterpret_cast<WPARAM>(GetFont(FontMedium).GetHandle()), TRUE);
  SFTTABS_CONTROL control{};
  // The tabs hang from the bottom edge, and Layout accordingly puts the strip below the page.
  control.Edge = SFTTABS_EDGE_BOTTOM;
  ::SendMessageA(Tabs->GetHandle(), SFTTABSM_SETCONTROLINFO, 0, reinterpret_cast<LPARAM>(&control));
  // The order fixes the indices that ShowPage goes by: 0 is the task list, 1 the graph.
  for (int text : {kTextTabTasks, kTextTabGraph}) {
    LRESULT const index = ::SendMessageA(Tabs->GetHandle(), SFTTABSM_ADDTAB, 0,
                                         reinterpret_cast<LPARAM>(ProgramText(text)));
    SFTTABS_TAB tab{};
    if (index >= 0 && ::SendMessageA(Tabs->GetHandle(), SFTTABSM_GETTABINFO,
                                     static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tab))) {
      // The flags are added to what the control reported, so the other properties of the new tab
      // survive.
      tab.Flags |= SFTTABS_TAB_ENABLED | SFTTABS_TAB_SHOWN;
      ::SendMessageA(Tabs->GetHandle(), SFTTABSM_SETTABINFO, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&tab));
    }
  }
  // Selecting the tab may notify EvTabSwitched. While Switching is set ShowPage returns at once,
  // so the first page is built only once, by the call at the end.
  Switching = true;
  ::SendMessageA(Tabs->GetHandle(), SFTTABSM_SETCURRENTTAB,
                 static_cast<WPARAM>(Frame->TabToOpen < 0 ? 0 : Frame->TabToOpen), 0);
  Switching = false;
  // The height is asked for after the tabs and their font are in place, and before ShowPage, whose
  // Layout divides the client area by it.
  if (::SendMessageA(Tabs->GetHandle(), SFTTABSM_GETCONTROLINFO, 0,
                     reinterpret_cast<LPARAM>(&control))) {
    TabHeight = control.RowThickness;
  }
  ShowPage(Frame->TabToOpen < 0 ? 0 : Frame->TabToOpen);
}

void TStatusClientWindow::CleanupWindow() {
  if (TimerId) {
    KillTimer(kRefreshTimer);
    TimerId = 0;
  }
  // The widths have to be read before the base cleanup, while the list still has its window.
  ReadColumnWidths();
  TLayoutWindow::CleanupWindow();
}

void TStatusClientWindow::ReadColumnWidths() {
  // On the graph page there is no list, and the widths stored earlier stay.
  if (List && List->GetHandle()) {
    for (int i = 0; i < 4; ++i) {
      TaskWindowSettings().Columns[i] = List->GetColumnWidth(i);
    }
  }
}

void TStatusClientWindow::ShowPage(int tab) {
  if (Switching) {
    return;
  }
  // The list is about to be destroyed, so the user's column widths are saved first and serve again
  // when the list is next built.
  ReadColumnWidths();
  delete Images;
  Images = nullptr;
  if (List) {
    List->Destroy();
    delete List;
    List = nullptr;
  }
  if (Graph) {
    Graph->Destroy();
    delete Graph;
    Graph = nullptr;
  }
  if (tab == 0) {
    List = new ODListWindow(this);
    List->Create();
    TModule* const common = GetCommonRsc();
    // Without the resource library or its images the list simply has no icons; DrawItem tests for
    // that.
    if (common) {
      Images = new TImageList(common->GetHandle(), TResId(kRowImages), 16, 1,
                              TColor(static_cast<COLORREF>(0x80)));
      if (static_cast<HIMAGELIST>(*Images) != nullptr) {
        List->SetImageList(*Images, LVSIL_SMALL);
      }
    }
    int const headers[4] = {kTextColName, kTextColProgress, kTextColRemain, kTextColState};
    for (int i = 0; i < 4; ++i) {
      TListWindColumn column(ProgramText(headers[i]), TaskWindowSettings().Columns[i],
                             LVCFMT_CENTER, i);
      List->InsertColumn(i, column);
    }
    // Filled here because the registry may report no change, in which case Refresh would leave the
    // new list empty.
    RebuildTaskRows(*List);
  } else {
    Graph = new PerformanceView(this);
    Graph->SetBkgndColor(TColor::Transparent);
    Graph->GetAttr().Style &= ~WS_BORDER;
    Graph->Create();
  }
  // One timer serves both pages and runs on across tab changes, so it is started only once.
  if (TimerId == 0) {
    TimerId = SetTimer(kRefreshTimer, kRefreshPeriod);
  }
  Layout();
}

void TStatusClientWindow::Layout() {
  if (Handle == nullptr) {
    return;
  }
  RECT client;
  ::GetClientRect(Handle, &client);
  // With a client height of 300 and tabs 20 high, the strip starts at 280 and the page fills 0 to
  // 280. In a window lower than the strip tabTop is negative, and the page height is held at 0.
  int const tabTop = client.bottom - TabHeight;
  if (Tabs && Tabs->GetHandle()) {
    ::MoveWindow(Tabs->GetHandle(), 0, tabTop, client.right, TabHeight, TRUE);
  }
  // ShowPage never keeps both pages, so whichever exists is the one to place.
  TWindow* const page = List ? static_cast<TWindow*>(List) : Graph;
  if (page && page->GetHandle()) {
    ::MoveWindow(page->GetHandle(), 0, 0, client.right, tabTop < 0 ? 0 : tabTop, TRUE);
  }
}

void TStatusClientWindow::EvTabSwitched() {
  int const tab = static_cast<int>(::SendMessageA(Tabs->GetHandle(), SFTTABSM_GETCURRENTTAB, 0, 0));
  if (tab >= 0) {
    TaskWindowSettings().LastTab = tab;
    ShowPage(tab);
  }
}

void TStatusClientWindow::EvTimer(WPARAM) {
  Refresh();
}

void TStatusClientWindow::Refresh() {
  if (List && List->GetHandle()) {
    // Held over the whole walk, so the registry cannot change while its elements are in use.
    // RebuildTaskRows enters the same lock again, which a critical section allows to the thread
    // that holds it.
    TAutoCriticalSection const hold(ThreadRegistry::Lock());
    if (ThreadRegistry::IsChanged()) {
      RebuildTaskRows(*List);
    } else {
      int row = 0;
      for (TListElement* e = ThreadRegistry::List().GetFirst(); e; e = e->GetNext(), ++row) {
        auto* const controller = static_cast<TThreadController*>(e);
        double const progress = controller->GetProgress();
        // Only rows whose progress moved since the last look are redrawn, which keeps the list
        // from flickering four times a second.
        if (progress != controller->LastSeenProgress) {
          List->RedrawItems(row, row);
          controller->LastSeenProgress = progress;
        }
      }
    }
  }
  if (Graph && Graph->GetHandle()) {
    bool changed;
    {
      // The lock covers just the reading of the flag. Paint clears it together with copying the
      // samples, so the request is repeated until a paint has happened.
      TAutoCriticalSection const hold(PerfSampleRing::Lock());
      changed = PerfSampleRing::IsChanged();
    }
    if (changed) {
      // No erasing is needed, as Paint covers the whole client area.
      Graph->Invalidate(false);
    }
  }
}

int TStatusClientWindow::FocusedRow() {
  // The answer is -1 on the graph page as well, which the command handlers take as no task.
  return List && List->GetHandle() ? List->GetNextItem(-1, LVNI_FOCUSED) : -1;
}

void TStatusClientWindow::CmTaskCommand(WPARAM id) {
  int const command = static_cast<int>(id);
  if (command == kCmTaskPauseAll) {
    {
      TAutoCriticalSection const hold(ThreadRegistry::Lock());
      // Resumes only when every task is paused; with some running and some paused, the command
      // pauses the rest.
      if (ThreadRegistry::AreAllPaused()) {
        ThreadRegistry::ResumeAll();
      } else {
        ThreadRegistry::PauseAll();
      }
    }
    if (List) {
      List->Invalidate();
    }
    return;
  }
  int const row = FocusedRow();
  // A row of 0 or more also proves that the list exists, so the code below uses it without another
  // test.
  if (row < 0) {
    return;
  }
  if (command == kCmTaskStop) {
    ThreadRegistry::RequestStopAt(row);
    List->RedrawItems(row, row);
    return;
  }
  List->EnsureVisible(row, false);
  {
    TAutoCriticalSection const hold(ThreadRegistry::Lock());
    TThreadController* const controller = ThreadRegistry::At(row);
    // The task may have ended since the menu opened, and a task asked to stop is no longer paused
    // or given another level.
    if (controller && !controller->IsStopRequested()) {
      if (command == kCmTaskPause) {
        controller->SetRunning(!controller->IsRunning());
      } else {
        // The level is the distance from the first level command. Choosing a level also resumes a
        // paused task.
        controller->SetPriority(command - kCmTaskLevel0);
        controller->SetRunning(true);
      }
    }
  }
  List->RedrawItems(row, row);
}

void TStatusClientWindow::CeTaskCommand(TCommandEnabler& enabler) {
  int const command = static_cast<int>(enabler.GetId());
  if (command == kCmTaskPauseAll) {
    bool const rows = List && List->GetHandle() && List->GetItemCount() > 0;
    enabler.Enable(rows);
    TAutoCriticalSection const hold(ThreadRegistry::Lock());
    // The same test as in CmTaskCommand, so the menu names what the command will do.
    enabler.SetText(ProgramText(ThreadRegistry::AreAllPaused() ? kTextResumeAll : kTextPauseAll));
    return;
  }
  int const row = FocusedRow();
  TAutoCriticalSection const hold(ThreadRegistry::Lock());
  // The controller is used under the lock down to the end of the method, so the lock must not be
  // narrowed to this lookup.
  TThreadController* const controller = row >= 0 ? ThreadRegistry::At(row) : nullptr;
  switch (command) {
  case kCmTaskPause:
    enabler.Enable(row >= 0);
    enabler.SetText(ProgramText(controller && !controller->IsRunning() ? kTextResume : kTextPause));
    break;
  case kCmTaskStop:
    enabler.Enable(controller && !controller->IsStopRequested());
    break;
  default:
    enabler.Enable(row >= 0);
    enabler.SetCheck(controller && controller->GetPriorityLevel() == command - kCmTaskLevel0);
    break;
  }
}

void TStatusClientWindow::CmGraphCommand(WPARAM id) {
  TTaskWindowSettings& s = TaskWindowSettings();
  int const command = static_cast<int>(id);
  if (command >= kCmGraphComponent1 && command <= kCmGraphSmooth) {
    // Each command flips one bit: bits 0 to 2 show the components and bit 3 turns averaging on.
    // From 15 the first component's command gives 14.
    s.Options ^= 1 << (command - kCmGraphComponent1);
  } else if (command >= kCmGraphZoom50 && command <= kCmGraphZoom400) {
    // The four zoom commands follow each other, so shifting gives 50, 100, 200 and 400.
    s.Zoom = 50 << (command - kCmGraphZoom50);
  } else if (command == kCmGraphRows || command == kCmGraphColumns) {
    // True lays each sample out as a horizontal bar in a row of its own, false as a vertical bar
    // in a column.
    s.Dir = command == kCmGraphRows;
  }
  if (Graph && Graph->GetHandle()) {
    Graph->Invalidate(false);
  }
}

void TStatusClientWindow::CeGraphCommand(TCommandEnabler& enabler) {
  TTaskWindowSettings const& s = TaskWindowSettings();
  int const command = static_cast<int>(enabler.GetId());
  enabler.Enable(true);
  // The same mapping from ids to bits, zooms and direction as in CmGraphCommand; a change to one
  // has to be made in both.
  if (command >= kCmGraphComponent1 && command <= kCmGraphSmooth) {
    enabler.SetCheck((s.Options & (1 << (command - kCmGraphComponent1))) != 0);
  } else if (command >= kCmGraphZoom50 && command <= kCmGraphZoom400) {
    enabler.SetCheck(s.Zoom == (50 << (command - kCmGraphZoom50)));
  } else if (command == kCmGraphRows || command == kCmGraphColumns) {
    enabler.SetCheck(s.Dir == (command == kCmGraphRows));
  }
}

// --- Rows and cells --------------------------------------------------------

void RebuildTaskRows(ODListWindow& list) {
  TAutoCriticalSection const hold(ThreadRegistry::Lock());
  // Cleared under the same lock as the walk, so a task that comes or goes afterwards sets the flag
  // again and is not missed.
  ThreadRegistry::SetChanged(false);
  list.DeleteAllItems();
  int row = 0;
  for (TListElement* e = ThreadRegistry::List().GetFirst(); e; e = e->GetNext()) {
    auto* const controller = static_cast<TThreadController*>(e);
    if (controller->IsHidden()) {
      continue;
    }
    // The text stays empty because DrawItem fetches every cell's text at drawing time.
    TListWindItem item("");
    // Counts only the rows shown, so hidden tasks leave no gaps in the indices.
    item.SetIndex(row++);
    item.SetImageIndex(0);
    item.SetItemData(reinterpret_cast<LPARAM>(controller));
    list.InsertItem(item);
  }
}

TString<char> GetTaskColumnText(int row, int column, float* progress) {
  TAutoCriticalSection const hold(ThreadRegistry::Lock());
  // After a change in the registry the row numbers of the list may belong to other tasks, so cells
  // stay empty until Refresh has rebuilt the rows.
  if (ThreadRegistry::IsChanged()) {
    return TString<char>();
  }
  TThreadController* const controller = ThreadRegistry::At(row);
  if (controller == nullptr) {
    return TString<char>();
  }
  char buffer[128] = {};
  switch (column) {
  case 0:
    return controller->GetName();
  case 1: {
    // Read once, so that the text and the bar drawn from progress agree. It is a fraction: 0.256
    // becomes "25.60 %", and 1 or more shows the done text.
    double const p = controller->GetProgress();
    if (progress) {
      *progress = static_cast<float>(p);
    }
    if (p >= 1.0) {
      return TString<char>(ProgramText(kTextDone));
    }
    std::snprintf(buffer, sizeof buffer, "%.2f %%", p * 100.0);
    return TString<char>(buffer);
  }
  case 2: {
    int const seconds = controller->PredictRemainingSeconds();
    // A negative number means that no prediction can be made yet.
    if (seconds < 0) {
      return TString<char>("?");
    }
    GetTimeString(buffer, static_cast<long>(seconds) * 1000, 0);
    return TString<char>(buffer);
  }
  case 3:
    // The order is the precedence: a stop request hides the paused state, and a pause hides the
    // level.
    if (controller->IsStopRequested()) {
      return TString<char>(ProgramText(kTextStopping));
    }
    if (!controller->IsRunning()) {
      return TString<char>(ProgramText(kTextPaused));
    }
    switch (controller->GetPriorityLevel()) {
    case 0:
      return TString<char>(ProgramText(kTextLevel0));
    case 1:
      return TString<char>(ProgramText(kTextLevel1));
    default:
      return TString<char>(ProgramText(kTextLevel2));
    }
  default:
    return TString<char>();
  }
}

void FitTextWithEllipsis(HDC dc, char* text, int available, int margin) {
  // Shortens the text in place, so the caller's buffer must have room for the ellipsis behind the
  // cut text. The device context must already have the font that the text will be drawn in.
  int length = static_cast<int>(std::strlen(text));
  SIZE size{};
  if (length == 0) {
    return;
  }
  ::GetTextExtentPoint32A(dc, text, length, &size);
  if (size.cx + margin <= available) {
    return;
  }
  char const* const ellipsis = ProgramText(kTextEllipsis);
  SIZE dots{};
  ::GetTextExtentPoint32A(dc, ellipsis, 3, &dots);
  // With 100 pixels available, a margin of 4 and dots 9 wide, the loop cuts characters until the
  // rest is at most 87 wide.
  int const wanted = margin + dots.cx;
  // Ends at length 0 when even one character is too wide; only the ellipsis is then left.
  while (length > 0) {
    --length;
    ::GetTextExtentPoint32A(dc, text, length, &size);
    if (size.cx + wanted <= available) {
      break;
    }
  }
  text[length] = 0;
  std::strcat(text, ellipsis);
}

// --- List ------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ODListWindow, TListWindow)
EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown, v_U_POINT), EV_MESSAGE(WM_SETFOCUS, EvSetFocus, v_WPARAM),
    EV_MESSAGE(WM_KILLFOCUS, EvKillFocus, v_WPARAM),
    EV_MESSAGE(WM_PAINT, EvPaint, v), END_RESPONSE_TABLE;

ODListWindow::ODListWindow(TWindow* parent) : TListWindow(parent, 0, 40, 40, 400, 200) {
  // With LVS_OWNERDRAWFIXED the control leaves the drawing of each whole row to DrawItem, icons
  // and focus frame included.
  Attr.Style =
      WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED;
  // The client window around the list already has the sunken edge.
  Attr.ExStyle &= ~WS_EX_CLIENTEDGE;
}

void ODListWindow::DeselectRow(int row) {
  SetItemState(row, 0, LVIS_SELECTED);
}

void ODListWindow::SelectRow(int row, bool deselectOthers, bool focus) {
  if (deselectOthers) {
    // Each search goes on from the row found last, so clearing a row on the way does not disturb
    // the loop.
    for (int other = GetNextItem(-1, LVNI_SELECTED); other >= 0;
         other = GetNextItem(other, LVNI_SELECTED)) {
      if (other != row) {
        DeselectRow(other);
      }
    }
  }
  UINT const state = LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0u);
  SetItemState(row, state, state);
}

int ODListWindow::HitTestRow(TPoint const& point, UINT* flags) {
  TLwHitTestInfo info(point);
  int const row = HitTest(info);
  if (flags) {
    *flags = info.flags;
  }
  return row;
}

void ODListWindow::EvRButtonDown(WPARAM keys, TPoint& point) {
  int const row = HitTestRow(point, nullptr);
  if (row >= 0) {
    // The row under the pointer becomes the focused one first, because the menu's commands act on
    // the focused row. Shift or Control keeps the other selected rows.
    SelectRow(row, (keys & (MK_SHIFT | MK_CONTROL)) == 0, true);
  }
  HWND const parent = ::GetParent(Handle);
  ::SetFocus(parent);
  // The parent owns the menu, as the task commands are in its response table.
  TrackContextMenu(kTaskListMenu, parent, Handle, point);
}

void ODListWindow::RedrawFocusAndSelection(HWND other) {
  // When the focus moves between the list and one of its own children, the rows look the same and
  // nothing is redrawn.
  if (other && ::IsChild(Handle, other)) {
    return;
  }
  if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT) {
    return;
  }
  int const focused = GetNextItem(-1, LVNI_FOCUSED);
  if (focused >= 0) {
    RedrawItems(focused, focused);
  }
  // With LVS_SHOWSELALWAYS, which the constructor sets, DrawItem highlights selected rows with or
  // without the focus, so only the focus frame has to change.
  if ((GetStyle() & LVS_SHOWSELALWAYS) == 0) {
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = GetNextItem(row, LVNI_SELECTED)) {
      RedrawItems(row, row);
    }
  }
  ::UpdateWindow(Handle);
}

void ODListWindow::EvSetFocus(WPARAM other) {
  // The control handles the focus change first, and the rows are redrawn after it.
  DefaultProcessing();
  RedrawFocusAndSelection(reinterpret_cast<HWND>(other));
}

void ODListWindow::EvKillFocus(WPARAM other) {
  DefaultProcessing();
  RedrawFocusAndSelection(reinterpret_cast<HWND>(other));
}

void ODListWindow::EvPaint() {
  if ((GetStyle() & LVS_TYPEMASK) == LVS_REPORT && GetItemCount() > 0) {
    RECT update{};
    ::GetUpdateRect(Handle, &update, FALSE);
    TRect first;
    // The bounds of row 0 end where the last column ends, and the area to the right of it belongs
    // to no row.
    if (GetItemRect(0, first, LVIR_BOUNDS)) {
      RECT client;
      ::GetClientRect(Handle, &client);
      // The strip starts at the row end or at the damaged part, whichever is further left: with
      // rows ending at 450, damage from 460 on gives 450, and damage from 120 on gives 120. It has
      // to be invalidated before the default processing, which paints and then validates the
      // window.
      RECT strip{std::min<LONG>(first.right, update.left), 0, client.right, client.bottom};
      ::InvalidateRect(Handle, &strip, TRUE);
    }
  }
  DefaultProcessing();
}

void ODListWindow::DrawItem(DRAWITEMSTRUCT& item) {
  HDC const dc = item.hDC;
  int const row = static_cast<int>(item.itemID);
  RECT rowRect = item.rcItem;
  bool const listFocus = ::GetFocus() == Handle;
  UINT const state = GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED | LVIS_CUT |
                                           LVIS_STATEIMAGEMASK);
  // A selected row is highlighted when the list has the focus or always shows its selection; a
  // drop target is highlighted in any case.
  bool const highlight =
      ((state & LVIS_SELECTED) && (listFocus || (GetStyle() & LVS_SHOWSELALWAYS) != 0)) ||
      (state & LVIS_DROPHILITED);
  COLORREF const back = ::GetSysColor(highlight ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  COLORREF const fore = ::GetSysColor(highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  HBRUSH const brush = ::CreateSolidBrush(back);
  ::FillRect(dc, &rowRect, brush);
  ::DeleteObject(brush);
  ::SetTextColor(dc, fore);
  ::SetBkColor(dc, back);
  RECT label{};
  ListView_GetItemRect(Handle, row, &label, LVIR_LABEL);
  RECT icon{};
  ListView_GetItemRect(Handle, row, &icon, LVIR_ICON);
  if (HIMAGELIST const states = GetImageList(LVSIL_STATE)) {
    // Bits 12 to 15 of the state hold the state image counted from 1, with 0 for none: 0x2000
    // gives 2, which is image 1 of the list.
    int const stateImage = static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12);
    if (stateImage > 0) {
      ImageList_Draw(states, stateImage - 1, dc, icon.left - StateImageWidth, icon.top,
                     ILD_TRANSPARENT);
    }
  }
  if (HIMAGELIST const images = GetImageList(LVSIL_SMALL)) {
    UINT const style = ILD_TRANSPARENT | ((highlight || (state & LVIS_CUT)) ? ILD_BLEND50 : 0u);
    ImageList_Draw(images, 0, dc, icon.left, icon.top, style);
  }
  UINT const format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP;
  char buffer[512];
  TString<char> const name = GetTaskColumnText(row, 0, nullptr);
  // Copied because FitTextWithEllipsis writes into the text; a name longer than the buffer is cut
  // and still ends in a null.
  std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
  FitTextWithEllipsis(dc, buffer, label.right - label.left, 4);
  RECT nameRect = label;
  nameRect.left += 2;
  ::DrawTextA(dc, buffer, -1, &nameRect, format | DT_LEFT);
  // Starting at the row's own left edge keeps the cells in place when the list is scrolled
  // sideways.
  int left = rowRect.left + GetColumnWidth(0);
  for (int column = 1; column < 4; ++column) {
    int const width = GetColumnWidth(column);
    RECT cell{left, rowRect.top, left + width, rowRect.bottom};
    left += width;
    float progress = 0;
    TString<char> const text = GetTaskColumnText(row, column, column == 1 ? &progress : nullptr);
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    if (column == 1) {
      // Held between 0 and 1, so the bar cannot leave its cell: at a width of 200, a progress of
      // 0.25 fills 50 pixels and 1.3 fills all 200. An empty cell text leaves progress at 0 and
      // draws no bar.
      float const filled = progress > 1.0f ? 1.0f : progress < 0 ? 0 : progress;
      RECT bar{cell.left, cell.top + 1,
               cell.left + static_cast<LONG>(static_cast<float>(width) * filled), cell.bottom - 1};
      HBRUSH const green = ::CreateSolidBrush(kProgressColor);
      ::FillRect(dc, &bar, green);
      ::DeleteObject(green);
    }
    // The margin of 12 is the 6 pixels that textRect leaves free on each side.
    FitTextWithEllipsis(dc, buffer, width, 12);
    LVCOLUMNA info{};
    info.mask = LVCF_FMT;
    // The alignment is taken from the column, so cells follow their header.
    ListView_GetColumn(Handle, column, &info);
    UINT const align = (info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT    ? DT_RIGHT
                       : (info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? DT_CENTER
                                                                          : DT_LEFT;
    RECT textRect{cell.left + 6, cell.top, cell.right - 6, cell.bottom};
    // The text must not paint its background over the progress bar. The former mode is put back
    // because the device context belongs to the control.
    int const mode = ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextA(dc, buffer, -1, &textRect, format | align);
    ::SetBkMode(dc, mode);
  }
  // Drawn last, since DrawFocusRect inverts the finished pixels and a later fill would wipe the
  // frame out.
  if ((state & LVIS_FOCUSED) && listFocus) {
    ::DrawFocusRect(dc, &rowRect);
  }
}

// --- Graph -----------------------------------------------------------------

TPerfGraphPlan PlanPerfGraph(TPerfSample const* samples, int count, int width, int height,
                             int options, int zoom, bool dir) {
  // Only computes rectangles and texts and draws nothing, so the layout can be worked out without
  // a window. The samples come oldest first; Paint draws the plan.
  TPerfGraphPlan plan;
  // Bit 3 of the options averages over 7 samples; a width of 1 passes the values through
  // unchanged.
  int const w = (options & 8) ? 7 : 1;
  TMovingAverage averages[3];
  std::vector<TPerfSample> averaged;
  for (TMovingAverage& a : averages) {
    a.Width = w;
  }
  for (int i = 0; i < count; ++i) {
    averaged.push_back(TPerfSample{averages[0].Feed(samples[i].First),
                                   averages[1].Feed(samples[i].Second),
                                   averages[2].Feed(samples[i].Third)});
  }
  auto component = [](TPerfSample const& s, int c) {
    return c == 0 ? s.First : c == 1 ? s.Second : s.Third;
  };
  if (count > 1) {
    float sum = 0;
    for (int c = 0; c < 3; ++c) {
      if (options & (1 << c)) {
        // Adds up only the components switched on, from the newest averaged sample: 0.25 and 0.125
        // give "37.5%".
        sum += component(averaged[count - 1], c);
      }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.01f%%", static_cast<double>(sum) * 100.0);
    plan.ValueText = TString<char>(text);
    plan.HasValueText = true;
  }
  plan.Labels = zoom == 50    ? kLabels50
                : zoom == 100 ? kLabels100
                : zoom == 200 ? kLabels200
                              : kLabels400;
  int extent;
  if (dir) {
    // Leaves 12 pixels at each side. A width of 424 gives an extent of 400, a step of 100 and
    // lines at 12, 112, 212, 312 and 412.
    extent = width - 24;
    int const step = extent / 4;
    for (int k = 0; k <= 4; ++k) {
      int const x = 12 + k * step;
      // In a window narrower than 24 pixels even the first line is out of range, and no labels are
      // planned.
      if (x > width - 12) {
        break;
      }
      plan.LabelBoxes.push_back(RECT{x - 20, 0, x + 20, 15});
      plan.GridLines.push_back(RECT{x, 16, x, height});
    }
    plan.Axis = RECT{12, 16, width + 1, 16};
    plan.ValueAt = POINT{width - 72, height - 30};
  } else {
    // Leaves 12 pixels at the top and 8 at the bottom. A height of 220 gives an extent of 200, a
    // step of 50 and lines at 212, 162, 112, 62 and 12.
    extent = height - 20;
    int const step = extent / 4;
    for (int k = 0; k <= 4; ++k) {
      int const y = height - 8 - k * step;
      if (y < 12) {
        break;
      }
      plan.LabelBoxes.push_back(RECT{width - 26, y - 10, width + 14, y + 10});
      plan.GridLines.push_back(RECT{0, y, width - 28, y});
    }
    plan.Axis = RECT{width - 28, 0, width - 28, height - 7};
    // Two pixels below the highest grid line: at a height of 220 that is 212 - 200 + 2 = 14.
    plan.ValueAt = POINT{4, (height - 8) - ((height - 20) / 4) * 4 + 2};
  }
  // The pixels that a load of 100% takes. An extent of 400 at zoom 200 gives 800, so a load of 0.5
  // reaches the last grid line.
  int const full = extent * zoom / 100;
  // The index below runs from count - w - 2 down to 0: with 50 samples and w 7 there are 42 bars,
  // from index 41 to 0. With w + 1 samples or fewer the number is not positive and no bar is
  // drawn.
  int const bars = count - w - 1;
  for (int j = 0; j < bars; ++j) {
    TPerfSample const& s = averaged[static_cast<size_t>(count - w - 2 - j)];
    if (dir) {
      // Each bar is one pixel thick with one pixel free after it; later samples lie nearest the
      // axis, and the loop stops at the window's edge.
      int const top = 17 + 2 * j;
      if (top + 1 > height) {
        break;
      }
      // The pieces of a bar are stacked, each starting where the one before ended. With full at
      // 400, loads of 0.25 and 0.125 take 13 to 113 and 113 to 163.
      int x = 13;
      for (int c = 0; c < 3; ++c) {
        if (options & (1 << c)) {
          int const length = static_cast<int>(static_cast<float>(full) * component(s, c));
          plan.Fills.push_back({RECT{x, top, x + length, top + 1}, c});
          x += length;
        }
      }
    } else {
      int const left = width - 30 - 2 * j;
      if (left < 0) {
        break;
      }
      // Here the pieces are stacked upwards, so y falls by the length of each piece.
      int y = height - 9;
      for (int c = 0; c < 3; ++c) {
        if (options & (1 << c)) {
          int const length = static_cast<int>(static_cast<float>(full) * component(s, c));
          plan.Fills.push_back({RECT{left, y - length, left + 1, y}, c});
          y -= length;
        }
      }
    }
  }
  return plan;
}

DEFINE_RESPONSE_TABLE1(PerformanceView, TWindow)
EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown, v_U_POINT), END_RESPONSE_TABLE;

PerformanceView::PerformanceView(TWindow* parent) : TWindow(parent) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

PerformanceView::~PerformanceView() {
  // Leaving the graph page empties the sample ring, so the graph starts anew when it is next
  // opened.
  ClearPerfSamples();
}

char const* PerformanceView::GetClassName() {
  // The changed background and style belong to the window class, so the class needs a name of its
  // own.
  return "JwPerfView";
}

void PerformanceView::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  // Paint fills every pixel itself, and erasing first would only flicker. The redraw styles
  // repaint the whole view on each resize, because the plan depends on the full size.
  windowClass.hbrBackground = nullptr;
  windowClass.style |= CS_HREDRAW | CS_VREDRAW;
}

void PerformanceView::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  RECT client;
  ::GetClientRect(Handle, &client);
  int const width = client.right;
  int const height = client.bottom;
  // Layout may give the page a height of 0, for which there is nothing to draw.
  if (width <= 0 || height <= 0) {
    return;
  }
  TPerfSample samples[PerfSampleRing::Capacity];
  int count;
  {
    TAutoCriticalSection const hold(PerfSampleRing::Lock());
    // Copied under the lock and drawn after its release, so the sampling is not held up by the
    // drawing. Clearing the flag under the same lock means that a later sample sets it again.
    count = PerfSampleRing::Copy(samples);
    PerfSampleRing::SetChanged(false);
  }
  TTaskWindowSettings const& s = TaskWindowSettings();
  TPerfGraphPlan const plan =
      PlanPerfGraph(samples, count, width, height, s.Options, s.Zoom, s.Dir);
  HDC const target = dc;
  HDC const memory = ::CreateCompatibleDC(target);
  // Everything is drawn into this bitmap and copied to the screen in one step, so no half-drawn
  // graph is seen.
  HBITMAP const bitmap = ::CreateCompatibleBitmap(target, width, height);
  // The former objects are kept to be selected back at the end, since a bitmap or pen must not be
  // deleted while it is selected.
  HGDIOBJ const oldBitmap = ::SelectObject(memory, bitmap);
  ::FillRect(memory, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  HPEN const grey = ::CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HGDIOBJ const oldPen = ::SelectObject(memory, grey);
  HGDIOBJ const oldFont = ::SelectObject(memory, GetFont(FontSmall).GetHandle());
  ::SetTextColor(memory, RGB(192, 192, 192));
  ::SetBkMode(memory, TRANSPARENT);
  // Boxes and grid lines are planned in pairs, at most five of each, so one index serves both and
  // the five labels.
  for (size_t k = 0; k < plan.LabelBoxes.size(); ++k) {
    RECT box = plan.LabelBoxes[k];
    ::DrawTextA(memory, plan.Labels[k], -1, &box,
                DT_SINGLELINE | DT_VCENTER | (s.Dir ? DT_CENTER : DT_LEFT));
    RECT const& line = plan.GridLines[k];
    ::MoveToEx(memory, line.left, line.top, nullptr);
    ::LineTo(memory, line.right, line.bottom);
  }
  ::MoveToEx(memory, plan.Axis.left, plan.Axis.top, nullptr);
  ::LineTo(memory, plan.Axis.right, plan.Axis.bottom);
  // Drawn after the grid, so the bars cover the lines behind them; the value text follows and
  // stays readable on top of both.
  for (TPerfGraphPlan::TFill const& fill : plan.Fills) {
    HBRUSH const brush = ::CreateSolidBrush(kComponentColors[fill.Component]);
    ::FillRect(memory, &fill.Rect, brush);
    ::DeleteObject(brush);
  }
  if (plan.HasValueText) {
    ::SelectObject(memory, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetTextColor(memory, RGB(255, 255, 160));
    ::TextOutA(memory, plan.ValueAt.x, plan.ValueAt.y, plan.ValueText.c_str(),
               static_cast<int>(plan.ValueText.GetLength()));
  }
  ::BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, oldFont);
  ::SelectObject(memory, oldPen);
  ::SelectObject(memory, oldBitmap);
  ::DeleteObject(grey);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
}

void PerformanceView::EvRButtonDown(WPARAM, TPoint& point) {
  // The menu belongs to the parent, whose response table handles the graph commands.
  TrackContextMenu(kPerfGraphMenu, ::GetParent(Handle), Handle, point);
}
