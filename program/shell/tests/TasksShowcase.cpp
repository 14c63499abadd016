// The shell's small windows for a person to look at (scripts/screenshot.sh):
// [tasks|graph|menu|tabbed|about|tips|sysinfo|feedback]. tasks: the task window with a task
// kind of the tests' own, one row running with its progress, one paused;
// graph: its second tab with recorded load samples at 200 %; menu: the task
// list's context menu open; tabbed: a tabbed dialog on its second page;
// about: the about box; tips: the tip of the day from a small tips file;
// sysinfo: the system information dialog with the tests' library's report;
// feedback: the feedback dialog with a problem report filled in.
#include "foundation/persistence/TConfig.h"
#include "foundation/system/TModule.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"
#include "kits/tabrix/SftTabs.h"
#include "program/shell/AboutBox.h"
#include "program/shell/BackgroundTasks.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/SendFeedback.h"
#include "program/shell/SftTabsDialog.h"
#include "program/shell/SystemInfo.h"
#include "program/shell/TaskWindow.h"
#include "program/shell/TipOfTheDay.h"
#include "program/shell/tests/BackgroundTestTask.h"
#include "program/shell/tests/SystemInfoTestLibrary.h"
#include "program/shell/tests/TestTabbedDialog.h"

#include <commctrl.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The search for the last backslash adds one, so the separator stays: "C:\demo\app.exe" gives
// "C:\demo\", and callers append relative names directly. Without a backslash, npos + 1 wraps to 0
// and the result is empty.
std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string const folder(path);
  return folder.substr(0, folder.rfind('\\') + 1);
}

// A timer callback takes no argument of ours, so the parent window reaches OpenRowMenu through
// this pointer. It points at a local of RunTaskWindow and holds only while that function runs.
TWindow* g_desk = nullptr;

// Runs from the message loop once the task window had time to appear. Killing the timer first
// makes it fire once; with no window or an empty list it gives up without another try.
void CALLBACK OpenRowMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  BackgroundTaskWindow* const window = FindTaskWindow(g_desk);
  ODListWindow* const list = window ? window->GetStatusClient()->GetList() : nullptr;
  if (list == nullptr || list->GetItemCount() == 0) {
    return;
  }
  TRect row;
  list->GetItemRect(0, row, LVIR_BOUNDS);
  // Posted, not sent: the callback returns first and the loop then handles the click like a real
  // one. The point lies 60 pixels into the first row at half its height, so a row from 20 to 38 is
  // hit at y = 29.
  PostMessageA(list->GetHandle(), WM_RBUTTONDOWN, MK_RBUTTON,
               MAKELPARAM(row.left + 60, (row.top + row.bottom) / 2));
}

// Fills the data first and opens the task window afterwards, so that it comes up with its content.
// A mode other than "graph" gets the two task rows, and "menu" adds the delayed right click.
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
  // Static because the tasks keep using the gate after this function has returned; a local one
  // would be gone while their threads still wait.
  static TaskTest::TGate gate;
  bool const graph = std::strcmp(mode, "graph") == 0;
  if (graph) {
    // Set after the settings were loaded, so that loading cannot overwrite the zoom.
    TaskWindowSettings().Zoom = 200;
    for (int i = 0; i < 150; ++i) {
      // The sine is moved into the range 0 to 1, so the first load runs between 0.05 and 0.10 and
      // the second between 0.08 and 0.18. For i = 0 the wave is 0.5, which records 0.075 and 0.13.
      // The 150 samples cover a little over two and a half periods.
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
    // Both tasks must be in the registry before index 1 is used below. The lock is taken anew for
    // each check and released in between, so the starting threads get their chance to register.
    TaskTest::WaitUntil([] {
      TAutoCriticalSection const hold(ThreadRegistry::Lock());
      return ThreadRegistry::List().GetCount() == 2;
    });
    saving->Done = 5;
    // The registry's list may change under other threads, so the entry is fetched and paused under
    // its lock. The guard ends with this block, before the task window is opened.
    TAutoCriticalSection const hold(ThreadRegistry::Lock());
    ThreadRegistry::At(1)->SetRunning(false);
    peaks->Done = 2;
  }
  // Tabs count from 0, so 1 opens the graph on the second tab.
  ShowTaskWindow(&desk, graph ? 1 : 0, true, nullptr, true);
  if (std::strcmp(mode, "menu") == 0) {
    // Without a window Windows ignores the id passed and chooses its own, which the callback
    // receives and kills. The message loop that delivers the timer starts only in RunShowcase.
    SetTimer(nullptr, 0, 1200, &OpenRowMenu);
  }
  return GraphicsTest::RunShowcase(desk);
}

// The tests' stand-in for the system-information library, held loaded with
// a report of a plausible computer as its answer.
HMODULE HoldSystemInfoLibrary() {
  // The path is set before the dialog opens, so that the dialog looks for the library here.
  std::string const path = ProgramFolder() + "sysinfotest\\Tools\\SystemInfo\\SystemInfo.dll";
  SetSystemInfoLibraryPath(TFileName(path.c_str()));
  // This reference is never given back: the library stays loaded, and with it the record filled
  // below, even if the dialog loads and frees the library itself.
  HMODULE const library = LoadLibraryA(path.c_str());
  auto const entry = reinterpret_cast<TSystemInfoTestRecordEntry>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, kSystemInfoTestRecordEntry)));
  // Without the entry point or its record the answer is left as it was.
  if (TSystemInfoTestRecord* const record = entry ? entry() : nullptr) {
    std::strcpy(record->Answer, "Windows:    6.1 build 7601 (Service Pack 1)\r\n"
                                "Processor:  4 x x86-64, 2.40 GHz\r\n"
                                "Memory:     8192 MB, 5120 MB free\r\n"
                                "Display:    1024 x 768, 32 bits\r\n\r\n"
                                "Carvossa.exe    1.00.0.74   1 482 944\r\n"
                                "Bascor.dll      1.00.0.74     911 360\r\n"
                                "Uvelle.dll      1.00.0.74   2 406 400\r\n"
                                "Pictrel.dll     1.00.0.74     734 208\r\n\r\n"
                                "wnaspi32.dll    not found\r\n");
  }
  return library;
}

// The feedback dialog as a person leaves it before pressing OK.
class TFilledFeedback : public TSendFeedback {
public:
  TFilledFeedback() : TSendFeedback(nullptr) {}
  void SetupWindow() override {
    // The base class comes first, since the controls must exist before they are filled.
    TSendFeedback::SetupWindow();
    SetText(kFeedbackMessage,
            "Saving a label with three images stops with an error message when the "
            "disc has less than 10 MB free.\r\n\r\nSteps: open Demo.lab, add an "
            "image, save.",
            true);
    SetCheck(kFeedbackFeature, 0, true);
    SetCheck(kFeedbackProblem, 1, true);
    SetCheck(kFeedbackAttach, 1, true);
    // Run last, so that the dialog's rules see the text and all three choices.
    ExecuteRules();
  }
};

// The environment variable wins over the source folder compiled in. Either must be an absolute
// path without a drive, since "Z:" goes in front: "/src" becomes
// "Z:/src/program/shell/tests/data/tips/Carvossa.hlp".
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
  // The buffer lives until the process ends, so pointers into it stay good for every dialog below.
  NotifyStringTable(reinterpret_cast<TStringEntry const*>(strings.data()), strings.size());
  BindLocalizedTexts(strings.data());
  TModule language((ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true, true);
  SetLocalizedRsc(&language, false);
  ::InitCommonControls();
  // The whole command line is the mode and must match exactly. "graph" and "menu" are told apart
  // in RunTaskWindow, and an unknown word ends there too and shows the task list.
  std::string const mode = command && *command ? command : "tasks";
  int result = 0;
  if (mode == "tabbed") {
    TabbedTest::TTestTabbedDialog dialog;
    dialog.StartTab = 1;
    dialog.ShowWhenSetUp = true;
    result = GraphicsTest::RunShowcase(dialog);
  } else if (mode == "about") {
    result = RunAboutBox(nullptr);
  } else if (mode == "sysinfo") {
    HoldSystemInfoLibrary();
    TDocManager::SetLanguage(9);
    ShowSystemInfoDialog(nullptr);
  } else if (mode == "feedback") {
    TFilledFeedback dialog;
    result = dialog.Execute();
  } else if (mode == "tips") {
    TTipOfTheDayDialog* const tips =
        ShowProgramTipOfTheDay(nullptr, TString<char>(TipsHelpFile().c_str()), 0, [](int) {});
    // No dialog means there is nothing to show, which the exit code reports as 1.
    result = tips ? GraphicsTest::RunShowcase(*tips) : 1;
  } else {
    result = RunTaskWindow(mode.c_str());
  }
  SetLocalizedRsc(nullptr, false);
  // The showcase's tasks still wait at their gate: the process ends them.
  ::ExitProcess(static_cast<UINT>(result));
}
