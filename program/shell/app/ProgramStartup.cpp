/*
 * Takes the program from its entry to its exit code. GuardedMain runs ApplicationMain under a
 * guard that turns an escaping exception into a crash log entry and the result -1. ApplicationMain
 * initialises the framework, may ask about an old platform, then runs the start phases around the
 * creation of the WaveApp and takes everything down in reverse after Run. TStartupScope tracks how
 * far the start got, so that an exception undoes just the phases that were completed.
 */
#include "program/shell/app/ProgramStartup.h"

#include "foundation/memory/NH_Heap.h"
#include "foundation/persistence/TAutoConfig.h"
#include "foundation/persistence/TAutoInitProcedure.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/system/CrashLog.h"
#include "foundation/threads/TThread.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/window/TUIThreadData.h"
#include "imaging/image/TImage.h"
#include "program/audio/views/TColorPane.h"
#include "program/label/LabelColorSwatch.h"
#include "program/label/TLabelView.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/ProgramGlobals.h"
#include "program/shell/app/WaveApp.h"

#include <mmsystem.h>
#include <objbase.h>
#include <ole2.h>

#include <cstring>

namespace {

// This table and the next carry the same language keys, each ending with key 0 on the English
// file; a language added to one belongs in the other too.
TLanguageFile const kResourceDlls[] = {{9, "system\\EnglishRsc_Kv.dll"},
                                       {12, "system\\FrenchRsc_Kv.dll"},
                                       {7, "system\\GermanRsc_Kv.dll"},
                                       {17, "system\\JapaneseRsc_Kv.dll"},
                                       {0, "system\\EnglishRsc_Kv.dll"}};
TLanguageFile const kStringFiles[] = {{9, "system\\EnglishKv.str"},
                                      {12, "system\\FrenchKv.str"},
                                      {7, "system\\GermanKv.str"},
                                      {17, "system\\JapaneseKv.str"},
                                      {0, "system\\EnglishKv.str"}};

constexpr int kOldPlatformWarningText = 2082;
constexpr int kOldPlatformWarningRuns = 5;

TSystem::TVersionInfo const* (*g_versionSeam)() = nullptr;

// A seam that is not set, or that returns null, leads to the system's own version. The result is a
// reference, so the object a seam points to must outlive its use.
TSystem::TVersionInfo const& CurrentVersion() {
  if (g_versionSeam) {
    if (TSystem::TVersionInfo const* const version = g_versionSeam()) {
      return *version;
    }
  }
  return TSystem::GetVerInfo();
}

// A failed phase is an integer 0 that only the crash guard catches.
void RunPhase(char const* phase) {
  if (!RunAutoInit(phase)) {
    throw 0;
  }
}

// "StyleMediaList" is carried from run to run and read by nothing else.
int g_styleMediaList = 1;
void LoadGlobalSettings(TConfig& config, void*) {
  g_styleMediaList = config.GetValue(1, "StyleMediaList");
}
void SaveGlobalSettings(TConfig& config, int, void*) {
  config.SetValue(g_styleMediaList, "StyleMediaList");
}
// Constructed before the entry point, so the two functions are tied to the name "__Global" by the
// time the program's main runs.
TAutoConfig const g_globalSettings("__Global", LoadGlobalSettings, SaveGlobalSettings, 0, nullptr);

// Cleans up what the start made when an exception leaves the program's
// main: the phases in reverse order and the application object between.
class TStartupScope {
public:
  // After a normal run both flags are false and App is null, so only ProgramEnding is set here. On
  // an exception this runs during unwinding, before GuardedRun's handler writes the crash log. A
  // phase that throws has not set its flag and is not cleaned up.
  ~TStartupScope() {
    if (AfterStartExRan) {
      RunAutoCleanup("AfterStartEx");
    }
    delete App;
    if (AfterStartRan) {
      RunAutoCleanup("AfterStart");
    }
    ProgramEnding.store(true, std::memory_order_relaxed);
  }
  bool AfterStartRan = false;
  bool AfterStartExRan = false;
  WaveApp* App = nullptr;
};

} // namespace

// The position in this list is the slot in SharedBitmaps: 239 loads into slot 2. Reordering the
// numbers changes which picture each slot holds.
int const kSharedBitmapIds[kSharedBitmapCount] = {165, 235, 239, 236, 237, 240};
HBITMAP SharedBitmaps[kSharedBitmapCount] = {};

void FillEarlyInitInfo(TEarlyInitInfo& info, int argc, char** argv) {
  info.Argc = argc;
  info.Argv = argv;
  info.AppName = kProgramName;
  // ReadRunCounter names the main settings file with this same suffix; the two have to stay in
  // step.
  info.ConfigSuffix = "_kv";
  info.MainWindowClass = kMainWindowClass;
  info.CompanyName = kCompanyName;
  info.CommonResourceDll = "system\\CommonRsc_Kv.dll";
  info.HelpFile = "Help\\Orvelle.hlp";
  info.ResourceDlls = kResourceDlls;
  info.StringFiles = kStringFiles;
  info.PeriodCallback = nullptr;
  info.BindStringsCallback = BindStringFile;
  info.TipsAllowed = 0;
  info.NoMdiTabs = true;
}

// The thread object is not yet bound to a thread; ApplicationMain does that later with
// InitAsCurrentThread.
TProgramGlobals::TProgramGlobals()
    : AudioHeap(new NH_Heap(17, "AudioHeap")), MainThread(new TThread(nullptr)) {}

TProgramGlobals::~TProgramGlobals() {
  delete MainThread;
  delete AudioHeap;
}

// Built on the first call, so static initialisers in other files may use it whatever order they
// run in. It is destroyed after the entry has returned.
TProgramGlobals& ProgramGlobals() {
  static TProgramGlobals globals;
  return globals;
}

// Needs the common resource module, whose name goes to VeryFirstInit. Without the module every
// slot is null, so users of a slot must be ready for that.
void LoadSharedBitmaps() {
  TModule* const common = GetCommonRsc();
  for (int i = 0; i < kSharedBitmapCount; ++i) {
    SharedBitmaps[i] = common ? common->LoadBitmapA(TResId(kSharedBitmapIds[i])) : nullptr;
  }
}

// Each slot is cleared after deletion, which makes a second call harmless.
void FreeSharedBitmaps() {
  for (HBITMAP& bitmap : SharedBitmaps) {
    if (bitmap) {
      ::DeleteObject(bitmap);
      bitmap = nullptr;
    }
  }
}

namespace {

// Handed over as a factory, so the label editor gets the program's colour pane while knowing only
// the swatch base class.
TLabelColorSwatch* MakeColorPane(TWindow* parent, int id, bool clickable) {
  return new TColorPane(parent, id, clickable);
}

} // namespace

void InstallLabelEditor() {
  InstallLabelView();
  SetLabelColorSwatchFactory(&MakeColorPane);
}

// GetModuleHandle finds only modules already in the process and loads none. As this runs before
// VeryFirstInit, the message is a literal and not one of the program's texts.
void WarnIfDebugRuntimeLoaded() {
  if (::GetModuleHandleA("msvcrtd")) {
    UvelleMessageBox(nullptr, "Warning: msvcrtd.dll is loaded by a plugin.", nullptr,
                     MB_ICONEXCLAMATION);
  }
}

// Opens the default device with 16-bit stereo at 44100 Hz and closes it at once. A frame is 2
// channels x 2 bytes = 4 bytes, and 44100 x 4 = 176400 bytes a second. False can mean that there
// is no device, but also that it is in use.
bool ProbeWaveOutput() {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = 44100;
  format.nAvgBytesPerSec = 176400;
  format.nBlockAlign = 4;
  format.wBitsPerSample = 16;
  format.cbSize = 0;
  HWAVEOUT device = nullptr;
  if (::waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
    return false;
  }
  ::waveOutClose(device);
  return true;
}

// Windows 95 is version 4.0 of its platform, so Windows 98 with 4.10 is not counted. For NT any
// minor version of 4 counts, while Windows 2000 with 5.0 does not.
bool IsOldPlatform(TSystem::TVersionInfo const& version) {
  bool const windows95 = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS &&
                         version.dwMajorVersion == 4 && version.dwMinorVersion == 0;
  bool const nt4 = version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 4;
  return windows95 || nt4;
}

// The limit is inclusive: counters 0 to 5 warn, 6 no longer does.
bool ShouldWarnOldPlatform(TSystem::TVersionInfo const& version, int runCounter) {
  return IsOldPlatform(version) && runCounter <= kOldPlatformWarningRuns;
}

void SetVersionSeam(TSystem::TVersionInfo const* (*seam)()) {
  g_versionSeam = seam;
}

// Opens the settings file itself, since this is asked before the start phases have run. With no
// entry for the program the count is 0, which still falls within the warning runs.
int ReadRunCounter() {
  TConfig settings("Main", TFileName::CreateApplicationRelative("system\\main", "_kv", "set"),
                   false, TConfig::M_None, false);
  settings.MoveToRoot();
  if (!settings.MoveDownIfExist(kProgramName)) {
    return 0;
  }
  return settings.GetValue(0, kRunCounterKey);
}

int ApplicationMain(int argc, char** argv) {
  int exitCode = 1;
  WarnIfDebugRuntimeLoaded();
  // Static, so the pointer given to VeryFirstInit stays valid until the program ends.
  static TEarlyInitInfo info;
  FillEarlyInitInfo(info, argc, argv);
  TSystem::NotifyVersion(kProgramName, kProgramName, kProgramVersion);
  if (!VeryFirstInit(&info)) {
    EndImageLib();
    return 1;
  }
  ::CoInitialize(nullptr);
  ::OleInitialize(nullptr);
  // The text comes from the string file, so the question can only follow VeryFirstInit. Declining
  // closes OLE, COM and the image library again and returns 1; no phase has run by then.
  if (ShouldWarnOldPlatform(CurrentVersion(), ReadRunCounter())) {
    int const answer =
        ChoiceMessage(ProgramText(kOldPlatformWarningText), MB_OKCANCEL | MB_ICONEXCLAMATION);
    if (answer != IDOK) {
      ::OleUninitialize();
      ::CoUninitialize();
      EndImageLib();
      return 1;
    }
  }
  {
    // The block ends the scope before OLE and COM are closed, so its cleanup still has both.
    TStartupScope scope;
    RunPhase("AfterStart");
    scope.AfterStartRan = true;
    LoadSharedBitmaps();
    WaveOutputAvailable = ProbeWaveOutput();
    ProgramGlobals().MainThread->InitAsCurrentThread("MainUI");
    MainThreadId = ::GetCurrentThreadId();
    InstallLabelEditor();
    // The scope holds the application at once, so it is deleted even if the next phase fails.
    scope.App = new WaveApp(true);
    RunPhase("AfterStartEx");
    scope.AfterStartExRan = true;
    exitCode = scope.App->Run();

    BypassFreeing(nullptr);
    // The regular way down, in reverse order of the start. Clearing each flag and the pointer
    // keeps the scope's destructor from repeating a step.
    RunAutoCleanup("AfterStartEx");
    scope.AfterStartExRan = false;
    FreeSharedBitmaps();
    delete scope.App;
    scope.App = nullptr;
    RunAutoCleanup("AfterStart");
    scope.AfterStartRan = false;
  }
  ::OleUninitialize();
  ::CoUninitialize();
  EndImageLib();
  ProgramEnding.store(true, std::memory_order_relaxed);
  return exitCode;
}

// Catches everything, including the integer 0 of a failed phase, so no exception from the body
// reaches WinMain's own handler.
int GuardedRun(int (*body)(int, char**), int argc, char** argv) {
  try {
    return body(argc, argv);
  } catch (...) {
    // The crash log wants the record a structured handler would get; a
    // thrown object has none, so the guard makes one at this frame.
    CONTEXT context{};
    ::RtlCaptureContext(&context);
    EXCEPTION_RECORD record{};
    // The top three bits mark an error with an application-defined code, which keeps it apart from
    // the system's codes; the whole value is 0xE043414E.
    record.ExceptionCode = 0xE0000000u | 0x43414Eu; // an application exception
    // The start of this function, not the place of the throw, which is no longer known once the
    // stack has unwound.
    record.ExceptionAddress = reinterpret_cast<void*>(&GuardedRun);
    EXCEPTION_POINTERS pointers{&record, &context};
    ExceptionLogWriter(&pointers);
    return -1;
  }
}

int GuardedMain(int argc, char** argv) {
  return GuardedRun(ApplicationMain, argc, argv);
}
