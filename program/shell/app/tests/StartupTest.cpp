// Carvossa.exe started as a person starts it, each run a process of its own
// (the start-up is process-wide state): the main frame with its desktop,
// speed bar and status bar, the end in order with the preferences written,
// the second start that hands over and ends with 1, and the crash guard.
#include "program/shell/app/ProgramStartup.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/system/CrashLog.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/window/tests/TestInput.h"
#include "program/audio/views/TColorPane.h"
#include "program/label/LabelColorSwatch.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TUserVariableSet.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr DWORD kStartTimeout = 60000;

std::string ProgramPath() {
  return ProgramTest::ProgramRelative("Carvossa.exe");
}

std::string SettingsPath() {
  return ProgramTest::ProgramRelative("system\\main_kv.set");
}

struct TRun {
  PROCESS_INFORMATION Process{};
  bool Started = false;

  explicit TRun(std::string const& arguments = "") {
    std::string command = "\"" + ProgramPath() + "\"";
    if (!arguments.empty()) {
      command += " " + arguments;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    Started = ::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &Process) != 0;
  }
  ~TRun() {
    if (Started) {
      if (::WaitForSingleObject(Process.hProcess, 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(Process.hProcess, 99);
      }
      ::CloseHandle(Process.hThread);
      ::CloseHandle(Process.hProcess);
    }
  }
  // The exit code, or -2 when the process does not end in time.
  long WaitForExit(DWORD timeout) {
    if (::WaitForSingleObject(Process.hProcess, timeout) != WAIT_OBJECT_0) {
      return -2;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(Process.hProcess, &code);
    return static_cast<long>(static_cast<LONG>(code));
  }
};

// The main window once the start has gone idle: it is visible and the
// desktop is in it.
HWND WaitForMainWindow(TRun& run) {
  DWORD const start = ::GetTickCount();
  while (::GetTickCount() - start < kStartTimeout) {
    HWND const window = ::FindWindowA(kMainWindowClass, nullptr);
    if (window && ::IsWindowVisible(window) &&
        ::FindWindowExA(window, nullptr, "OrvelleDesktop", nullptr)) {
      return window;
    }
    if (run.WaitForExit(0) != -2) {
      return nullptr;
    }
    ::Sleep(100);
  }
  return nullptr;
}

// Closes the program as a person does: the close button, again while the
// start is still running (the framework refuses a close until it is done).
long CloseAndWait(TRun& run, HWND frame) {
  for (DWORD waited = 0; waited < kStartTimeout; waited += 1000) {
    ::PostMessageA(frame, WM_CLOSE, 0, 0);
    long const code = run.WaitForExit(1000);
    if (code != -2) {
      return code;
    }
  }
  return -2;
}

// The label windows on the program's desktop, once one shows.
HWND WaitForLabelWindow(HWND frame) {
  HWND child = nullptr;
  UvelleTest::PumpUntil(
      [&] {
        HWND const desktop = ::FindWindowExA(frame, nullptr, "OrvelleDesktop", nullptr);
        child = desktop ? ::FindWindowExA(desktop, nullptr, "Label", nullptr) : nullptr;
        return child != nullptr && ::IsWindowVisible(child);
      },
      kStartTimeout);
  return child;
}

int CountMainWindows() {
  int count = 0;
  HWND window = nullptr;
  while ((window = ::FindWindowExA(nullptr, window, kMainWindowClass, nullptr)) != nullptr) {
    ++count;
  }
  return count;
}

int RunCounterInFile() {
  TConfig settings("Main", TFileName(SettingsPath().c_str()), false, TConfig::M_None, false);
  settings.MoveToRoot();
  if (!settings.MoveDownIfExist(kProgramName)) {
    return -1;
  }
  return settings.GetValue(-1, kRunCounterKey);
}

class CarvossaStartup : public ::testing::Test {
protected:
  void SetUp() override {
    ::DeleteFileA(SettingsPath().c_str());
    ::DeleteFileA(ProgramTest::ProgramRelative("system\\ToolBars_kv.set").c_str());
  }
};

TEST_F(CarvossaStartup, ShowsTheFrameAndEndsInOrderCountingTheRun) {
  for (int run = 1; run <= 2; ++run) {
    TRun program;
    ASSERT_TRUE(program.Started);
    HWND const frame = WaitForMainWindow(program);
    ASSERT_NE(nullptr, frame) << "run " << run;
    char title[64] = {};
    ::GetWindowTextA(frame, title, sizeof title);
    EXPECT_STREQ("Carvossa", title);
    EXPECT_NE(nullptr, ::GetMenu(frame));
    // "QueryCancelAutoPlay" is answered 1 while the program is in front.
    DWORD_PTR autoPlay = 0;
    ASSERT_TRUE(::SendMessageTimeoutA(frame, ::RegisterWindowMessageA("QueryCancelAutoPlay"), 0, 0,
                                      SMTO_NORMAL, 10000, &autoPlay));
    EXPECT_EQ(1u, autoPlay);
    EXPECT_EQ(0, CloseAndWait(program, frame)) << "run " << run;
    EXPECT_EQ(run, RunCounterInFile());
  }
  // The speed bars' layout lives in a file of its own; the bar that the file
  // did not hold came from the default preset.
  std::string const toolbars =
      ProgramTest::ReadWholeFile(ProgramTest::ProgramRelative("system\\ToolBars_kv.set"));
  EXPECT_NE(std::string::npos, toolbars.find("StandardCommands"));
}

// With "AutoSavePref" off the end writes the run counter and the document
// manager's own values only: the program's groups stay as they were.
struct TProcessWindow {
  DWORD Process;
  char const* Kind;
  HWND Found;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM data) {
  auto* const look = reinterpret_cast<TProcessWindow*>(data);
  DWORD process = 0;
  char kind[64] = {};
  ::GetWindowThreadProcessId(window, &process);
  if (process == look->Process && ::IsWindowVisible(window) &&
      ::GetClassNameA(window, kind, sizeof kind) && std::strcmp(kind, look->Kind) == 0) {
    look->Found = window;
    return FALSE;
  }
  return TRUE;
}

// A visible top window of the run of that class, once one shows.
HWND WaitForTopWindow(TRun& run, char const* kind, DWORD timeout) {
  TProcessWindow look{run.Process.dwProcessId, kind, nullptr};
  UvelleTest::PumpUntil(
      [&] {
        ::EnumWindows(&FindProcessWindow, reinterpret_cast<LPARAM>(&look));
        return look.Found != nullptr;
      },
      timeout);
  return look.Found;
}

// A new audio document made as a person makes one (a rectangle dragged on
// the desktop, Enter in the new-wave dialog): Alt+O in the wave window
// drops its Options menu down.
TEST_F(CarvossaStartup, TheWaveWindowsOptionsMenuIsInTheBarAndAltOpensIt) {
  TRun program;
  ASSERT_TRUE(program.Started);
  HWND const frame = WaitForMainWindow(program);
  ASSERT_NE(nullptr, frame);
  UvelleTest::PumpFor(1500);
  ::SetForegroundWindow(frame);
  HWND const desktop = ::FindWindowExA(frame, nullptr, "OrvelleDesktop", nullptr);
  ASSERT_NE(nullptr, desktop);
  RECT r{};
  ::GetWindowRect(desktop, &r);
  UvelleTest::MoveMouseTo(POINT{r.left + 100, r.top + 80});
  UvelleTest::LeftButton(true);
  for (int i = 1; i <= 10; ++i)
    UvelleTest::MoveMouseTo(POINT{r.left + 100 + 40 * i, r.top + 80 + 25 * i}, 20);
  UvelleTest::LeftButton(false);
  if (HWND const dialog = WaitForTopWindow(program, "#32770", 10000)) {
    ::SetForegroundWindow(dialog);
    UvelleTest::PumpFor(300);
    UvelleTest::Key(VK_RETURN, true);
    UvelleTest::Key(VK_RETURN, false);
  }
  HWND child = nullptr;
  UvelleTest::PumpUntil(
      [&] {
        child = ::GetWindow(desktop, GW_CHILD);
        return child != nullptr && ::IsWindowVisible(child);
      },
      10000);
  ASSERT_NE(nullptr, child) << "no wave window after the drag";
  UvelleTest::PumpFor(1000);
  // The program's menus are its own (Wine lends no other process's menu):
  // what a person sees is that Alt+O drops one down.
  ::SetForegroundWindow(frame);
  UvelleTest::Key(VK_MENU, true);
  UvelleTest::Key('O', true);
  UvelleTest::Key('O', false);
  UvelleTest::Key(VK_MENU, false);
  EXPECT_NE(nullptr, WaitForTopWindow(program, "#32768", 3000)) << "Alt+O opened no menu";
  UvelleTest::Key(VK_ESCAPE, true);
  UvelleTest::Key(VK_ESCAPE, false);
  UvelleTest::Key(VK_ESCAPE, true);
  UvelleTest::Key(VK_ESCAPE, false);
  UvelleTest::ReleaseInput();
  ::TerminateProcess(program.Process.hProcess, 0);
}

TEST_F(CarvossaStartup, WithoutAutoSaveOnlyTheRunCounterIsWritten) {
  {
    TConfig settings("Main", TConfig::M_None);
    settings.MoveToRoot();
    settings.MoveDown("General");
    settings.SetValue(false, "AutoSavePref");
    settings.MoveToRoot();
    settings.MoveDown(kProgramName);
    settings.SetValue(7, kRunCounterKey);
    settings.Save(TFileName(SettingsPath().c_str()), true);
  }
  TRun program;
  ASSERT_TRUE(program.Started);
  HWND const frame = WaitForMainWindow(program);
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(0, CloseAndWait(program, frame));
  EXPECT_EQ(8, RunCounterInFile());
  TConfig settings("Main", TFileName(SettingsPath().c_str()), false, TConfig::M_None, false);
  settings.MoveToRoot();
  ASSERT_NE(nullptr, settings.MoveDownIfExist(kProgramName));
  EXPECT_EQ(nullptr, settings.MoveDownIfExist("Misc"));
  EXPECT_EQ(nullptr, settings.MoveDownIfExist("MasterSection"));
  settings.MoveToRoot();
  EXPECT_EQ(nullptr, settings.MoveDownIfExist("UserVariables"));
}

// The registry value of the program's "General" section, or -1.
long GeneralRegistryValue(char const* name) {
  std::string const key =
      std::string("Software\\") + kCompanyName + "\\" + kProgramName + "\\General";
  DWORD value = 0;
  DWORD size = sizeof value;
  if (::RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value,
                     &size) != ERROR_SUCCESS) {
    return -1;
  }
  return static_cast<long>(value);
}

void SetGeneralRegistryValue(char const* name, long value) {
  std::string const key =
      std::string("Software\\") + kCompanyName + "\\" + kProgramName + "\\General";
  HKEY opened = nullptr;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened,
                        nullptr) != ERROR_SUCCESS) {
    return;
  }
  if (value < 0) {
    ::RegDeleteValueA(opened, name);
  } else {
    DWORD const data = static_cast<DWORD>(value);
    ::RegSetValueExA(opened, name, 0, REG_DWORD, reinterpret_cast<BYTE const*>(&data), sizeof data);
  }
  ::RegCloseKey(opened);
}

// The program's top-level window of the title, once it shows.
HWND WaitForWindowTitled(char const* title) {
  HWND found = nullptr;
  UvelleTest::PumpUntil(
      [&] {
        found = ::FindWindowA(nullptr, title);
        return found != nullptr && ::IsWindowVisible(found);
      },
      20000);
  return found;
}

struct TChildFind {
  int Id;
  HWND Found;
};

BOOL CALLBACK FindChildById(HWND child, LPARAM data) {
  auto* const find = reinterpret_cast<TChildFind*>(data);
  if (::GetDlgCtrlID(child) == find->Id && ::IsWindowVisible(child)) {
    find->Found = child;
    return FALSE;
  }
  return TRUE;
}

void ClickControl(HWND top, int id) {
  TChildFind find{id, nullptr};
  ::EnumChildWindows(top, FindChildById, reinterpret_cast<LPARAM>(&find));
  ASSERT_NE(nullptr, find.Found) << id;
  UvelleTest::MoveMouseTo(UvelleTest::CentreOf(find.Found));
  UvelleTest::LeftButton(true);
  UvelleTest::LeftButton(false);
}

// The desktop's command 380 opens the preferences; the start-up screen
// switch unticked and OK write "StartupScreen" 0 and the language into the
// registry at once, and the end saves the document manager's switches. The
// audio-file settings come in with the preferences and go out again.
TEST_F(CarvossaStartup, ThePreferencesCommandWritesTheStartupScreenAndLanguageToTheRegistry) {
  long const keptScreen = GeneralRegistryValue("StartupScreen");
  long const keptLanguage = GeneralRegistryValue("Language");
  SetGeneralRegistryValue("StartupScreen", -1);
  {
    TConfig settings("Main", TConfig::M_None);
    settings.MoveToRoot();
    settings.MoveDown(kProgramName);
    settings.MoveDown("TAudioFile");
    settings.SetValue(24, "TempFileRes");
    settings.SetValue(true, "Pad");
    settings.Save(TFileName(SettingsPath().c_str()), true);
  }
  TRun program;
  ASSERT_TRUE(program.Started);
  HWND const frame = WaitForMainWindow(program);
  ASSERT_NE(nullptr, frame);
  // The start-up screen stands over everything for its second.
  UvelleTest::PumpFor(2000);
  HWND const desktop = ::FindWindowExA(frame, nullptr, "OrvelleDesktop", nullptr);
  ::PostMessageA(desktop, WM_COMMAND, 380, 0);
  HWND const sheet = WaitForWindowTitled("Preferences");
  ASSERT_NE(nullptr, sheet);
  UvelleTest::PumpFor(300);
  TChildFind startup{243, nullptr};
  ::EnumChildWindows(sheet, FindChildById, reinterpret_cast<LPARAM>(&startup));
  ASSERT_NE(nullptr, startup.Found);
  EXPECT_EQ(BST_CHECKED, ::SendMessageA(startup.Found, BM_GETCHECK, 0, 0));
  ClickControl(sheet, 243);
  EXPECT_EQ(BST_UNCHECKED, ::SendMessageA(startup.Found, BM_GETCHECK, 0, 0));
  ClickControl(sheet, 242);
  ClickControl(sheet, IDOK);
  EXPECT_TRUE(UvelleTest::PumpUntil([&] { return !::IsWindow(sheet); }, 10000));
  long const screen = GeneralRegistryValue("StartupScreen");
  long const language = GeneralRegistryValue("Language");
  EXPECT_EQ(0, CloseAndWait(program, frame));
  SetGeneralRegistryValue("StartupScreen", keptScreen);
  SetGeneralRegistryValue("Language", keptLanguage);
  EXPECT_EQ(0, screen);
  EXPECT_EQ(9, language) << "the English files are the only ones";
  TConfig settings("Main", TFileName(SettingsPath().c_str()), false, TConfig::M_None, false);
  settings.MoveToRoot();
  ASSERT_NE(nullptr, settings.MoveDownIfExist("General"));
  EXPECT_FALSE(settings.GetValue(true, "AutoSavePref"));
  settings.MoveToRoot();
  // With "AutoSavePref" off the program's groups are not written: what
  // the file holds is what the start read.
  ASSERT_NE(nullptr, settings.MoveDownIfExist(kProgramName));
  ASSERT_NE(nullptr, settings.MoveDownIfExist("TAudioFile"));
  EXPECT_EQ(24, settings.GetValue(0, "TempFileRes"));
}

// The start-up screen of the run: a visible window of the program's process
// without caption other than the frame, or null.
struct TSplashFind {
  DWORD Process;
  HWND Frame;
  HWND Found;
};

BOOL CALLBACK FindSplash(HWND window, LPARAM data) {
  auto* const find = reinterpret_cast<TSplashFind*>(data);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  char name[32] = {};
  ::GetClassNameA(window, name, sizeof name);
  LONG_PTR const style = ::GetWindowLongPtrA(window, GWL_STYLE);
  if (process == find->Process && window != find->Frame && ::IsWindowVisible(window) &&
      std::strncmp(name, "Vel_Window", 10) == 0 && (style & WS_CAPTION) != WS_CAPTION) {
    find->Found = window;
    return FALSE;
  }
  return TRUE;
}

// A close at the first moment it can reach the program, once as soon as the
// main window exists and once as soon as the start-up screen shows, ends
// the program as a close at idle does: one WM_CLOSE, the end within 10 s.
TEST_F(CarvossaStartup, ACloseDuringTheStartEndsTheProgram) {
  struct TKeptScreen {
    long Value = GeneralRegistryValue("StartupScreen");
    ~TKeptScreen() { SetGeneralRegistryValue("StartupScreen", Value); }
  } const kept;
  SetGeneralRegistryValue("StartupScreen", 1);
  for (bool splash : {false, true}) {
    TRun program;
    ASSERT_TRUE(program.Started);
    HWND target = nullptr;
    DWORD const start = ::GetTickCount();
    while (target == nullptr && ::GetTickCount() - start < kStartTimeout &&
           program.WaitForExit(0) == -2) {
      HWND const frame = ::FindWindowA(kMainWindowClass, nullptr);
      if (frame != nullptr && !splash) {
        target = frame;
      } else if (frame != nullptr) {
        TSplashFind find{program.Process.dwProcessId, frame, nullptr};
        ::EnumWindows(FindSplash, reinterpret_cast<LPARAM>(&find));
        target = find.Found != nullptr ? frame : nullptr;
      }
      if (target == nullptr) {
        ::Sleep(1);
      }
    }
    ASSERT_NE(nullptr, target) << "splash " << splash;
    ::PostMessageA(target, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, program.WaitForExit(10000)) << "splash " << splash;
  }
}

// With "AutoSavePref" on the audio-file settings that the start read are
// written back at the end, as the start understood them: an unknown
// resolution as 16 and a folder name that is none as the system's
// temporary folder.
TEST_F(CarvossaStartup, TheAudioFileSettingsAreReadAtStartAndWrittenAtTheEnd) {
  {
    TConfig settings("Main", TConfig::M_None);
    settings.MoveToRoot();
    settings.MoveDown(kProgramName);
    settings.MoveDown("TAudioFile");
    settings.SetValue(20, "TempFileRes");
    settings.SetValue("a<b>|c", "TempDir");
    settings.SetValue(true, "Pad");
    settings.SetValue(300, "AiffPad");
    settings.Save(TFileName(SettingsPath().c_str()), true);
  }
  TRun program;
  ASSERT_TRUE(program.Started);
  HWND const frame = WaitForMainWindow(program);
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(0, CloseAndWait(program, frame));
  TConfig settings("Main", TFileName(SettingsPath().c_str()), false, TConfig::M_None, false);
  settings.MoveToRoot();
  ASSERT_NE(nullptr, settings.MoveDownIfExist(kProgramName));
  ASSERT_NE(nullptr, settings.MoveDownIfExist("TAudioFile"));
  EXPECT_EQ(16, settings.GetValue(0, "TempFileRes"));
  EXPECT_TRUE(settings.GetValue(false, "Pad"));
  EXPECT_EQ(300, settings.GetValue(0, "AiffPad"));
  TString<char> const folder = settings.GetValue("", "TempDir");
  EXPECT_FALSE(folder.IsEmpty());
  EXPECT_STRNE("a<b>|c", folder.c_str());
}

// Messages 35768 and 35769 carry a document pointer from any sender: a
// stranger's value is looked up, never followed, and does nothing.
TEST_F(CarvossaStartup, StrangersDocumentPointersDoNothing) {
  TRun program;
  ASSERT_TRUE(program.Started);
  HWND const frame = WaitForMainWindow(program);
  ASSERT_NE(nullptr, frame);
  WPARAM const strangers[] = {0, 1, 0x10, static_cast<WPARAM>(0xDEADBEE0u), ~WPARAM(0) - 15};
  for (WPARAM pointer : strangers) {
    for (LPARAM identity : {LPARAM(0), LPARAM(1), LPARAM(77)}) {
      DWORD_PTR answer = 0;
      EXPECT_TRUE(
          ::SendMessageTimeoutA(frame, 35769, pointer, identity, SMTO_NORMAL, 10000, &answer));
      EXPECT_TRUE(
          ::SendMessageTimeoutA(frame, 35768, pointer, identity, SMTO_NORMAL, 10000, &answer));
    }
  }
  EXPECT_EQ(-2, program.WaitForExit(200));
  EXPECT_EQ(0, CloseAndWait(program, frame));
}

TEST_F(CarvossaStartup, SecondStartHandsOverAndEndsWithOneWithoutAWindow) {
  TRun first;
  ASSERT_TRUE(first.Started);
  HWND const frame = WaitForMainWindow(first);
  ASSERT_NE(nullptr, frame);
  TRun second("_NR_");
  ASSERT_TRUE(second.Started);
  EXPECT_EQ(1, second.WaitForExit(kStartTimeout));
  EXPECT_EQ(1, CountMainWindows());
  EXPECT_EQ(0, CloseAndWait(first, frame));
}

BOOL CALLBACK DescribeWindow(HWND window, LPARAM list) {
  char name[64] = {};
  char title[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  ::GetWindowTextA(window, title, sizeof title);
  *reinterpret_cast<std::string*>(list) +=
      std::string(name) + "|" + title + "|" + std::to_string(::IsWindowVisible(window)) + "; ";
  return TRUE;
}

// The save-all dialog of the program, once it shows.
HWND WaitForSaveAll() {
  HWND dialog = nullptr;
  UvelleTest::PumpUntil(
      [&] {
        dialog = ::FindWindowA("#32770", ProgramText(938));
        return dialog != nullptr && ::IsWindowVisible(dialog);
      },
      kStartTimeout);
  return dialog;
}

void Click(HWND dialog, int control) {
  HWND const button = ::GetDlgItem(dialog, control);
  ASSERT_NE(nullptr, button) << control;
  UvelleTest::MoveMouseTo(UvelleTest::CentreOf(button));
  UvelleTest::LeftButton(true);
  UvelleTest::LeftButton(false);
}

std::string ControlText(HWND dialog, int control) {
  char text[128] = {};
  ::GetWindowTextA(::GetDlgItem(dialog, control), text, sizeof text);
  return text;
}

class CarvossaPeer : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    TLanguageFilesTest::SetUp();
    ::DeleteFileA(SettingsPath().c_str());
  }
  ProgramTest::TScratchFolder Folder{"carvossapeer"};
};

// Another program sends a CD description naming a template; the label it
// opens is new and changed, so closing offers one save-all dialog: Cancel
// keeps the program running, and quitting with nothing selected closes it
// without writing anything (the template least of all).
TEST_F(CarvossaPeer, ADescriptionOpensANewLabelThatClosingOffersToSave) {
  std::string const templateFile = Folder / "front.lab";
  {
    TUserVariableSet variables;
    variables.AddBuiltInVariables();
    TLabelDocument* const source = CreateLabelDocument(variables);
    ASSERT_NE(nullptr, source);
    source->WriteLabelFile(TFileName(templateFile.c_str()));
    source->Delete();
  }
  std::string const before = ProgramTest::ReadWholeFile(templateFile);

  TRun program;
  ASSERT_TRUE(program.Started);
  HWND const frame = WaitForMainWindow(program);
  ASSERT_NE(nullptr, frame);
  std::string const text =
      "__id__ = Carvossa\r\nTemplate=" + templateFile + "\r\nCdTitle=Tour\r\nTrackLength(0)=750";
  COPYDATASTRUCT data{};
  data.dwData = 0;
  data.cbData = static_cast<DWORD>(text.size() + 1);
  data.lpData = const_cast<char*>(text.c_str());
  DWORD_PTR answer = 0;
  ASSERT_TRUE(::SendMessageTimeoutA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                    SMTO_NORMAL, 10000, &answer));
  // The label shows in its view, with the unit tabs and the pane.
  HWND const label = WaitForLabelWindow(frame);
  ASSERT_NE(nullptr, label);
  EXPECT_NE(nullptr, ::FindWindowExA(::GetWindow(label, GW_CHILD), nullptr, "LabelPane", nullptr));

  HWND dialog = nullptr;
  for (int attempt = 0; attempt < 30 && dialog == nullptr; ++attempt) {
    ::PostMessageA(frame, WM_CLOSE, 0, 0);
    UvelleTest::PumpUntil(
        [&] { return (dialog = ::FindWindowA("#32770", ProgramText(938))) != nullptr; }, 1000);
  }
  if (dialog == nullptr) {
    std::string windows;
    DWORD const id = ::GetWindowThreadProcessId(frame, nullptr);
    ::EnumThreadWindows(id, DescribeWindow, reinterpret_cast<LPARAM>(&windows));
    ADD_FAILURE() << "exit " << program.WaitForExit(0) << " windows " << windows;
  }
  ASSERT_NE(nullptr, dialog) << "no save-all dialog";
  UvelleTest::PumpFor(300);
  EXPECT_EQ(1, ::SendDlgItemMessageA(dialog, 100, LB_GETCOUNT, 0, 0));
  EXPECT_EQ(1, ::SendDlgItemMessageA(dialog, 100, LB_GETSELCOUNT, 0, 0));
  EXPECT_EQ(ProgramText(939), ControlText(dialog, IDOK));
  Click(dialog, IDCANCEL);
  UvelleTest::PumpUntil([&] { return !::IsWindow(dialog); }, 5000);
  EXPECT_EQ(-2, program.WaitForExit(500)) << "Cancel ends the program";

  ::PostMessageA(frame, WM_CLOSE, 0, 0);
  dialog = WaitForSaveAll();
  ASSERT_NE(nullptr, dialog);
  UvelleTest::PumpFor(300);
  Click(dialog, 102);
  UvelleTest::PumpUntil([&] { return ControlText(dialog, IDOK) == ProgramText(848); }, 3000);
  EXPECT_EQ(0, ::SendDlgItemMessageA(dialog, 100, LB_GETSELCOUNT, 0, 0));
  EXPECT_EQ(ProgramText(848), ControlText(dialog, IDOK));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)));
  Click(dialog, IDOK);
  EXPECT_EQ(0, program.WaitForExit(kStartTimeout));
  EXPECT_EQ(before, ProgramTest::ReadWholeFile(templateFile));
}

// A label file named on the command line opens in the label view.
TEST_F(CarvossaPeer, ALabelNamedOnTheCommandLineOpensInItsView) {
  std::string const file = Folder / "opened.lab";
  {
    TUserVariableSet variables;
    TLabelDocument* const source = CreateLabelDocument(variables);
    ASSERT_NE(nullptr, source);
    source->WriteLabelFile(TFileName(file.c_str()));
    source->Delete();
  }
  TRun program("\"" + file + "\"");
  ASSERT_TRUE(program.Started);
  HWND const frame = WaitForMainWindow(program);
  ASSERT_NE(nullptr, frame);
  HWND const label = WaitForLabelWindow(frame);
  ASSERT_NE(nullptr, label);
  char title[MAX_PATH] = {};
  ::GetWindowTextA(label, title, sizeof title);
  EXPECT_NE(std::string::npos, std::string(title).find("opened")) << title;
  EXPECT_EQ(0, CloseAndWait(program, frame));
}

// The start gives the label dialogs the program's colour panes.
TEST(CarvossaLabelEditor, TheDialogsGetTheProgramsColourPanes) {
  InstallLabelEditor();
  TWindow parent(static_cast<TWindow*>(nullptr), "parent");
  std::unique_ptr<TLabelColorSwatch> swatch(CreateLabelColorSwatch(&parent, 104, true));
  auto* const pane = dynamic_cast<TColorPane*>(swatch.get());
  ASSERT_NE(nullptr, pane);
  EXPECT_TRUE(pane->Editable);
  swatch->SetSwatchColor(RGB(1, 2, 3));
  EXPECT_EQ(RGB(1, 2, 3), pane->Color.GetValue());
  SetLabelColorSwatchFactory(nullptr);
  SetLabelViewCreator(nullptr);
  SetLabelObjectEditor(nullptr);
}

int ThrowingBody(int, char**) {
  throw TException("the message loop failed");
}

int QuietBody(int argc, char**) {
  return argc + 40;
}

TEST(CarvossaGuard, AnExceptionLeavingTheMainWritesTheCrashLogAndAnswersMinusOne) {
  char const* const log = GetExceptionLogFileName();
  ASSERT_NE(nullptr, log);
  ::DeleteFileA(log);
  EXPECT_EQ(42, GuardedRun(QuietBody, 2, nullptr));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(log));
  EXPECT_EQ(-1, GuardedRun(ThrowingBody, 1, nullptr));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(log));
  ::DeleteFileA(log);
}

TEST(CarvossaRecord, HoldsTheProgramsIdentityAndLanguageTables) {
  TEarlyInitInfo info;
  char name[] = "Carvossa.exe";
  char* argv[] = {name, nullptr};
  FillEarlyInitInfo(info, 1, argv);
  EXPECT_STREQ("Carvossa", info.AppName);
  EXPECT_STREQ("_kv", info.ConfigSuffix);
  EXPECT_STREQ("QzCarvossa", info.MainWindowClass);
  EXPECT_STREQ("system\\CommonRsc_Kv.dll", info.CommonResourceDll);
  EXPECT_STREQ("Help\\Orvelle.hlp", info.HelpFile);
  EXPECT_EQ(0, info.TipsAllowed);
  EXPECT_TRUE(info.NoMdiTabs);
  EXPECT_TRUE(info.SlipCloseBox);
  EXPECT_FALSE(info.HideHelpButtons);
  EXPECT_EQ(nullptr, info.PeriodCallback);
  int const languages[] = {9, 12, 7, 17, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(languages[i], info.ResourceDlls[i].Language);
    EXPECT_EQ(languages[i], info.StringFiles[i].Language);
  }
  EXPECT_STREQ("system\\EnglishRsc_Kv.dll", info.ResourceDlls[4].Path);
  EXPECT_STREQ("system\\EnglishKv.str", info.StringFiles[4].Path);
  EXPECT_STREQ("system\\GermanKv.str", info.StringFiles[2].Path);
}

TEST(CarvossaRecord, WarnsOnWindows95AndNt4InTheFirstSixRunsOnly) {
  struct TCase {
    DWORD Platform, Major, Minor;
    int Runs;
    bool Warn;
  };
  TCase const cases[] = {
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0, true},  {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 5, true},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 6, false}, {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0, false},
      {VER_PLATFORM_WIN32_NT, 4, 0, 3, true},       {VER_PLATFORM_WIN32_NT, 4, 51, 5, true},
      {VER_PLATFORM_WIN32_NT, 5, 0, 0, false},      {VER_PLATFORM_WIN32_NT, 6, 1, 0, false},
  };
  for (TCase const& c : cases) {
    TSystem::TVersionInfo version{};
    version.dwPlatformId = c.Platform;
    version.dwMajorVersion = c.Major;
    version.dwMinorVersion = c.Minor;
    EXPECT_EQ(c.Warn, ShouldWarnOldPlatform(version, c.Runs))
        << c.Platform << " " << c.Major << "." << c.Minor << " run " << c.Runs;
  }
}

} // namespace
