// Carvossa.exe's entry. The allocator switch is built here, before anything
// allocates, so that the program and the libraries share the foundation's
// heaps for the whole run.
#include "foundation/errors/TException.h"
#include "foundation/memory/InitNewHeap.h"
#include "foundation/persistence/TAutoInitProcedure.h"
#include "foundation/sync/TCommonThreadData.h"
#include "framework/base/TXUvelle.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"
#include "program/shell/app/ProgramStartup.h"

#include <windows.h>

#include <cstdlib>

namespace {

InitNewHeap const g_allocatorSwitch(1);
// The heap of the sample buffers and the main thread's object exist before
// the entry.
TProgramGlobals& g_globals = ProgramGlobals();

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  try {
    TApplication::SetWinMainParams(instance, previous, commandLine, show);
    if (!RunAutoInit(nullptr)) {
      throw 0;
    }
    int const result = GuardedMain(__argc, __argv);
    EndCommonThreads();
    RunAutoCleanup(nullptr);
    return result;
  } catch (AException& exception) {
    EndCommonThreads();
    return HandleGlobalException(exception, nullptr, nullptr);
  }
}
