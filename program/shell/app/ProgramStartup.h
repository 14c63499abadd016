// The program's entry and exit: the early-start-up record it hands the
// framework, the order of its start (COM and OLE, the auto-init phases, the
// shared bitmaps, the wave output probe, the application object) and of its
// end, the crash guard around the whole run, and the program-wide objects
// that exist before the application object.
#ifndef PROGRAM_SHELL_APP_PROGRAMSTARTUP_H
#define PROGRAM_SHELL_APP_PROGRAMSTARTUP_H

#include "foundation/system/TSystem.h"
#include "program/shell/ProgramIdentity.h"

#include <windows.h>

#include <cstdint>

class TEarlyInitInfo;
class NH_Heap;
class TThread;

// The key of the run counter in the group "Carvossa" of the main settings.
constexpr char kRunCounterKey[] = "Carvossa 1.00a (build 74)";
constexpr char kMainWindowClass[] = "QzCarvossa";
constexpr char kCompanyName[] = "Qz Orvelle";

// The record the program hands the framework, filled as the program does.
void FillEarlyInitInfo(TEarlyInitInfo& info, int argc, char** argv);

// What exists before the application object: the heap of the sample buffers
// and the main thread's object, named "MainUI" at start-up.
struct TProgramGlobals {
  TProgramGlobals();
  ~TProgramGlobals();
  TProgramGlobals(TProgramGlobals const&) = delete;
  TProgramGlobals& operator=(TProgramGlobals const&) = delete;
  NH_Heap* AudioHeap;
  TThread* MainThread;
};
TProgramGlobals& ProgramGlobals();

// The bitmaps of the wave drawing, loaded from the common resource library
// in this order; a slot stays null when its bitmap cannot be loaded.
constexpr int kSharedBitmapCount = 6;
extern int const kSharedBitmapIds[kSharedBitmapCount];
extern HBITMAP SharedBitmaps[kSharedBitmapCount];
void LoadSharedBitmaps();
void FreeSharedBitmaps();

// Shows a warning when the debug runtime has been loaded by a plug-in.
void WarnIfDebugRuntimeLoaded();

// Opens and closes the wave mapper once (stereo, 44.1 kHz, 16-bit PCM);
// true when a device could be opened.
bool ProbeWaveOutput();

// Windows 95 (Windows platform, 4.0) or NT 4 (any minor version).
bool IsOldPlatform(TSystem::TVersionInfo const& version);
// The old-platform warning is shown in the first six runs only.
bool ShouldWarnOldPlatform(TSystem::TVersionInfo const& version, int runCounter);
// The version the start-up tests; tests put their own in place (null: the
// system's).
void SetVersionSeam(TSystem::TVersionInfo const* (*seam)());
// The run counter kept in the main settings file, 0 when absent.
int ReadRunCounter();

// Makes the label documents open in the label view and gives the label
// object dialogs the program's colour panes; the start runs it before the
// application object exists.
void InstallLabelEditor();

// The program's start and end; the exit code.
int ApplicationMain(int argc, char** argv);
// ApplicationMain under the crash guard: an exception that leaves it is
// written to the crash log and the answer is -1.
int GuardedMain(int argc, char** argv);
// The guard itself, around any body.
int GuardedRun(int (*body)(int, char**), int argc, char** argv);

#endif
