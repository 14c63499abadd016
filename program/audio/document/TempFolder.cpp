/*
 * Falls back to the system directory, and yields a default-constructed name if that fails too.
 */
#include "program/audio/document/TempFolder.h"

#include <windows.h>

TFileName GetTempDirectory() {
  char path[1000];
  DWORD n = GetTempPathA(999, path);
  if (n == 0 || n >= 999)
    n = GetSystemDirectoryA(path, 999);
  if (n == 0 || n >= 999)
    return TFileName();
  return TFileName(path);
}
