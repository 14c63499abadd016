/*
 * Sends lines to an attached debugger, answers named debug flags and drops numbered marker files
 * on disk. The Monitor overloads that take numbers pack them into an array, which MonitorWith
 * formats into a stack buffer and Send passes on. Flags come from a tree loaded on the first query
 * and shared under a lock until it is dropped. Marker files share one counter, which shows the
 * order in which they were made.
 */
#include "foundation/system/SystemDebug.h"

#include "foundation/files/TFileName.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/sync/TCriticalSection.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

int const kMonitorLimit = 1000;

// Appends the line feed in place, so the buffer needs two bytes beyond the text. With 1000
// characters the feed lands at index 1000 and the terminator at 1001, the last element of the
// callers' arrays.
void Send(char* line) {
  std::size_t const n = std::strlen(line);
  line[n] = '\n';
  line[n + 1] = 0;
  OutputDebugStringA(line);
}

long g_hardTraceCounter = 0;

// The flag tree is read once and kept; null when there was no file.
TCriticalSection g_flagLock;
TConfig* g_flagTree = nullptr;
// Kept apart from the pointer so that a missing file is remembered too and not looked for on each
// query.
bool g_flagTreeRead = false;

// The folder of the program, with its trailing backslash.
bool GetProgramFolder(char (&path)[MAX_PATH + 1]) {
  DWORD const n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A result of MAX_PATH means a cut path, which could yield the wrong folder.
  if (n == 0 || n >= MAX_PATH)
    return false;
  path[n] = 0;
  char* slash = std::strrchr(path, '\\');
  if (!slash)
    return false;
  slash[1] = 0;
  return true;
}

TConfig* ReadFlagTree() {
  char path[MAX_PATH + 1];
  if (!GetProgramFolder(path))
    return nullptr;
  char name[MAX_PATH + 16];
  _snprintf(name, sizeof name - 1, "%stconfig.txt", path);
  name[sizeof name - 1] = 0;
  DWORD const attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return nullptr;
  return new TConfig("Test", TFileName(name), false, TConfig::M_None, false);
}

} // namespace

void FormatMonitorLine(char* target, char const* format, long const* args, int count) {
  long a[7] = {0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < count && i < 7; ++i)
    a[i] = args[i];
    // The format is the caller's own text with up to seven 32-bit arguments.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  int const n = _snprintf(target, kMonitorLimit, format, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
#pragma GCC diagnostic pop
  // _snprintf writes no terminator when the text fills or exceeds the limit, so target needs room
  // for at least 1001 characters.
  if (n < 0 || n >= kMonitorLimit)
    target[kMonitorLimit] = 0;
}

void Monitor(char const* text) {
  char line[kMonitorLimit + 2];
  lstrcpynA(line, text ? text : "", kMonitorLimit + 1);
  Send(line);
}

namespace {
void MonitorWith(char const* format, long const* args, int count) {
  char line[kMonitorLimit + 2];
  FormatMonitorLine(line, format ? format : "", args, count);
  Send(line);
}
} // namespace

void Monitor(char const* format, long a1) {
  MonitorWith(format, &a1, 1);
}
void Monitor(char const* format, long a1, long a2) {
  long const a[] = {a1, a2};
  MonitorWith(format, a, 2);
}
void Monitor(char const* format, long a1, long a2, long a3) {
  long const a[] = {a1, a2, a3};
  MonitorWith(format, a, 3);
}
void Monitor(char const* format, long a1, long a2, long a3, long a4) {
  long const a[] = {a1, a2, a3, a4};
  MonitorWith(format, a, 4);
}
void Monitor(char const* format, long a1, long a2, long a3, long a4, long a5) {
  long const a[] = {a1, a2, a3, a4, a5};
  MonitorWith(format, a, 5);
}
void Monitor(char const* format, long a1, long a2, long a3, long a4, long a5, long a6) {
  long const a[] = {a1, a2, a3, a4, a5, a6};
  MonitorWith(format, a, 6);
}
void Monitor(char const* format, long a1, long a2, long a3, long a4, long a5, long a6, long a7) {
  long const a[] = {a1, a2, a3, a4, a5, a6, a7};
  MonitorWith(format, a, 7);
}

bool IsFlagSet(char const* name) {
  if (!name || !*name)
    return false;
  TAutoCriticalSection lock(g_flagLock);
  if (!g_flagTreeRead) {
    // Set before the read, so a failed read is not repeated until ForgetDebugFlags.
    g_flagTreeRead = true;
    g_flagTree = ReadFlagTree();
  }
  // A loaded tree stands at its root.
  return g_flagTree && g_flagTree->GetValue(0L, name) != 0;
}

void ForgetDebugFlags() {
  TAutoCriticalSection lock(g_flagLock);
  delete g_flagTree;
  g_flagTree = nullptr;
  g_flagTreeRead = false;
}

bool HardTrace(char const* text) {
  char path[MAX_PATH + 1];
  if (!GetProgramFolder(path))
    return false;
  char name[MAX_PATH * 2];
  _snprintf(name, sizeof name - 1, "%sSystem\\%ld-%s", path, g_hardTraceCounter, text ? text : "");
  name[sizeof name - 1] = 0;
  ++g_hardTraceCounter;
  // Write-through asks for the file to reach the disk at once, before a crash can follow. The
  // "System" folder must already exist, since CreateFileA makes no folders.
  HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  CloseHandle(file);
  return true;
}
