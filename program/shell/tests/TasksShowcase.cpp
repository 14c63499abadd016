// The shell's small windows for a person to look at (scripts/screenshot.sh):
// [tasks|graph|menu|tabbed|about|tips]. tasks: the task window with a task
// kind of the tests' own, one row running with its progress, one paused;
// graph: its second tab with recorded load samples at 200 %; menu: the task
// list's context menu open; tabbed: a tabbed dialog on its second page;
// about: the about box; tips: the tip of the day from a small tips file.
#include "foundation/persistence/TConfig.h"
#include "foundation/system/TModule.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/docview/TEarlyInitInfo.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"
#include "kits/tabrix/SftTabs.h"
#include "program/shell/AboutBox.h"
#include "program/shell/BackgroundTasks.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/SftTabsDialog.h"
#include "program/shell/TaskWindow.h"
#include "program/shell/TipOfTheDay.h"
#include "program/shell/tests/BackgroundTestTask.h"

#include <commctrl.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string const folder(path);
  return folder.substr(0, folder.rfind('\\') + 1);
}

TWindow* g_desk = nullptr;

void CALLBACK OpenRowMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  BackgroundTaskWindow* const window = FindTaskWindow(g_desk);
  ODListWindow* const list = window ? window->GetStatusClient()->GetList() : nullptr;
  if (list == nullptr || list->GetItemCount() == 0) {
    return;
  }
  TRect row;
  list->GetItemRect(0, row, LVIR_BOUNDS);
  PostMessageA(list->GetHandle(), WM_RBUTTONDOWN, MK_RBUTTON,
               MAKELPARAM(row.left + 60, (row.top + row.bottom) / 2));
}

class TShowcasePage : public TSftTabsPage {
public:
  TShowcasePage(TWindow* parent, int resource, RECT const& area)
      : TSftTabsPage(parent, resource, GetDefModule()), Area(area) {}
  void SetupWindow() override {
    TSftTabsPage::SetupWindow();
    ::MoveWindow(Handle, Area.left, Area.top, Area.right - Area.left, Area.bottom - Area.top,
                 FALSE);
  }
  RECT Area;
};

class TShowcaseTabbed : public TSftTabsDialog {
public:
  TShowcaseTabbed() : TSftTabsDialog(nullptr, 610, GetDefModule()) {}
  void SetupWindow() override {
    TSftTabsDialog::SetupWindow();
    RECT area{6, 6, 214, 114};
    ::MapDialogRect(Handle, &area);
    Tabs = new TSftTabs(this, 700, area.left, area.top, area.right - area.left,
                        area.bottom - area.top);
    Tabs->Create();
    for (char const* title : {"General", "Report"}) {
      LRESULT const index =
          ::SendMessageA(Tabs->GetHandle(), SFTTABSM_ADDTAB, 0, reinterpret_cast<LPARAM>(title));
      SFTTABS_TAB tab{};
      ::SendMessageA(Tabs->GetHandle(), SFTTABSM_GETTABINFO, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&tab));
      tab.Flags |= SFTTABS_TAB_ENABLED | SFTTABS_TAB_SHOWN;
      ::SendMessageA(Tabs->GetHandle(), SFTTABSM_SETTABINFO, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&tab));
    }
    SFTTABS_CONTROL control{};
    ::SendMessageA(Tabs->GetHandle(), SFTTABSM_GETCONTROLINFO, 0,
                   reinterpret_cast<LPARAM>(&control));
    RECT page{area.left + 4, area.top + control.RowThickness + 4, area.right - 4, area.bottom - 4};
    SetTabPage(*Tabs, 0, static_cast<TSftTabsPage*>(new TShowcasePage(this, 611, page)));
    SetTabPage(*Tabs, 1, static_cast<TSftTabsPage*>(new TShowcasePage(this, 612, page)));
    StartTabbedDialog(*this, 1, Tabs, Handle);
    ShowWindow(SW_SHOW);
  }
  TSftTabs* Tabs = nullptr;
};

int RunTaskWindow(char const* mode) {
  TWindow desk(nullptr, "Carvossa");
  g_desk = &desk;
  desk.GetAttr().Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  desk.GetAttr().X = 0;
  desk.GetAttr().Y = 0;
  desk.GetAttr().W = 640;
  desk.GetAttr().H = 480;
  desk.Create();
  TConfig empty("Carvossa", TConfig::M_None);
  LoadStatusWindowSettings(empty);
  static TaskTest::TGate gate;
  bool const graph = std::strcmp(mode, "graph") == 0;
  if (graph) {
    TaskWindowSettings().Zoom = 200;
    for (int i = 0; i < 150; ++i) {
      float const wave = 0.5f + 0.5f * static_cast<float>(std::sin(i / 9.0));
      RecordCpuLoad(0.05f + 0.05f * wave, 0.08f + 0.1f * wave, 0.04f, 1, 1);
    }
  } else {
    auto* const saving = new TaskTest::TTestTask("Saving Interview.wav", &gate, 8);
    saving->StopAtGate = false;
    auto* const peaks = new TaskTest::TTestTask("Building peaks of Take 3.wav", &gate, 8);
    peaks->StopAtGate = false;
    EnqueueTask(saving);
    EnqueueTask(peaks);
    TaskTest::WaitUntil([] {
      TAutoCriticalSection const hold(ThreadRegistry::Lock());
      return ThreadRegistry::List().GetCount() == 2;
    });
    saving->Done = 5;
    TAutoCriticalSection const hold(ThreadRegistry::Lock());
    ThreadRegistry::At(1)->SetRunning(false);
    peaks->Done = 2;
  }
  ShowTaskWindow(&desk, graph ? 1 : 0, true, nullptr, true);
  if (std::strcmp(mode, "menu") == 0) {
    SetTimer(nullptr, 0, 1200, &OpenRowMenu);
  }
  return GraphicsTest::RunShowcase(desk);
}

std::string TipsHelpFile() {
  char const* root = std::getenv("CARVOSSA_TEST_DATA");
  std::string const base = root != nullptr ? root : CARVOSSA_SOURCE_DIR;
  return "Z:" + base + "/program/shell/tests/data/tips/Carvossa.hlp";
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command, int) {
  VeryFirstInit(nullptr);
  TApplication app("TasksShowcase");
  GraphicsTest::TCommonRscScope resources;
  std::ifstream in(ProgramFolder() + "system\\EnglishKv.str", std::ios::binary);
  std::string const strings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  NotifyStringTable(reinterpret_cast<TStringEntry const*>(strings.data()), strings.size());
  BindLocalizedTexts(strings.data());
  TModule language((ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true, true);
  SetLocalizedRsc(&language, false);
  ::InitCommonControls();
  std::string const mode = command && *command ? command : "tasks";
  int result = 0;
  if (mode == "tabbed") {
    TShowcaseTabbed dialog;
    result = GraphicsTest::RunShowcase(dialog);
  } else if (mode == "about") {
    result = RunAboutBox(nullptr);
  } else if (mode == "tips") {
    TTipOfTheDayDialog* const tips =
        ShowProgramTipOfTheDay(nullptr, TString<char>(TipsHelpFile().c_str()), 0, [](int) {});
    result = tips ? GraphicsTest::RunShowcase(*tips) : 1;
  } else {
    result = RunTaskWindow(mode.c_str());
  }
  SetLocalizedRsc(nullptr, false);
  // The showcase's tasks still wait at their gate: the process ends them.
  ::ExitProcess(static_cast<UINT>(result));
}
