// The time from starting Carvossa.exe to its first idle pass with the main
// window shown, against the least Win32 program of ours that shows one
// window, both under Wine in the same run. A program is idle when it waits
// for input with nothing left to handle (WaitForInputIdle); its window must
// be shown by then. Each run ends the program with its close button's
// message before the next starts. Goal: at most three times the minimal
// program's time (ratio at least 0.33).
#include "BenchSupport.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Beside(char const* name) {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of('\\') + 1) + name;
}

// Seconds to the shown, idle window; a negative time when it never came.
double StartToIdle(char const* program, char const* windowClass) {
  std::string command = "\"" + Beside(program) + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  double const start = Now();
  if (!::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return -1;
  }
  HWND window = nullptr;
  double idle = -1;
  for (int i = 0; i < 60000; ++i) {
    window = ::FindWindowA(windowClass, nullptr);
    if (window && ::IsWindowVisible(window)) {
      ::WaitForInputIdle(process.hProcess, 60000);
      idle = Now() - start;
      break;
    }
    if (::WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) {
      break;
    }
  }
  // The program refuses a close while its start still runs: asked again.
  for (int i = 0; window && i < 60; ++i) {
    ::PostMessageA(window, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process.hProcess, 1000) == WAIT_OBJECT_0) {
      break;
    }
  }
  ::TerminateProcess(process.hProcess, 0);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return idle;
}

} // namespace

int main() {
  TMedians const m =
      CompareSeconds([] { return StartToIdle("Carvossa.exe", "QzCarvossa"); },
                     [] { return StartToIdle("MinimalWindow.exe", "MinimalWindow"); }, 5);
  if (m.ours <= 0 || m.base <= 0) {
    std::printf("startup-to-idle: no window came (is there a display?)\n");
    return 1;
  }
  std::printf("startup-to-idle ours %.1f ms base %.1f ms ratio %.2f\n", m.ours * 1000,
              m.base * 1000, m.ratio);
  return 0;
}
