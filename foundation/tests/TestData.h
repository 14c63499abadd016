// Where the tests find their data: the source tree named by CARVOSSA_TEST_DATA
// (a Unix path, which Wine shows under drive Z:).
#ifndef FOUNDATION_TESTS_TESTDATA_H
#define FOUNDATION_TESTS_TESTDATA_H

#include <windows.h>

#include <cstdlib>
#include <string>

// The Windows path of `relative` under the source tree, e.g.
// SourceTreePath("foundation/text/tests/data/english.str").
inline std::string SourceTreePath(std::string const& relative) {
  char const* root = std::getenv("CARVOSSA_TEST_DATA");
  std::string path = root ? root : ".";
  path += "/" + relative;
  if (path[0] == '/') {
    path = "Z:" + path;
  }
  for (char& c : path) {
    if (c == '/') {
      c = '\\';
    }
  }
  return path;
}

// The folder of the running test program, with its trailing backslash.
inline std::string ProgramFolder() {
  char path[MAX_PATH];
  DWORD const n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

// Waits, a minute at most, for a program a test started and closes its
// handles; one still running then is ended. False when it had to be ended;
// code is its exit code either way.
inline bool FinishTestProcess(PROCESS_INFORMATION& process, DWORD& code) {
  bool const ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
  if (!ended) {
    TerminateProcess(process.hProcess, 99);
    WaitForSingleObject(process.hProcess, 5000);
  }
  code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ended;
}

#endif
