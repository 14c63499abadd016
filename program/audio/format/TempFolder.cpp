/*
 * Finds a folder for temporary data, through a replaceable query with a fallback, checks drives,
 * and computes fade values clamped to 0 to 1.
 */
#include "program/audio/format/TempFolder.h"

#include "foundation/files/TFile.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace {
unsigned long QueryTempPath(unsigned long size, char* buffer) {
  return GetTempPathA(size, buffer);
}
} // namespace

unsigned long (*TempPathQuery)(unsigned long size, char* buffer) = QueryTempPath;

TFileName GetTempDirectory(TFileName* name) {
  char path[1000];
  DWORD n = TempPathQuery(999, path);
  // GetTempPathA gives 0 on failure and the needed size when the buffer is too small; both lead to
  // the fallback. If that fails too, the result is an empty name.
  if (n == 0 || n >= 999)
    n = GetSystemDirectoryA(path, 999);
  TFileName const folder = n == 0 || n >= 999 ? TFileName() : TFileName(path);
  if (name != nullptr)
    *name = folder;
  return folder;
}

bool IsFastWritableDrive(TFileName const& path) {
  return TFile::IsWritablePath(path) && TFile::IsFastPhysicalDrive(path);
}

double ComputeCurveValue(double x, double base, int type, bool invert) {
  double const pi = 3.14159265358979323846;
  double value = x;
  switch (type) {
  case 0:
    value = base;
    break;
  case 2:
    value = (std::sin(x * pi / 2 - pi / 4) + 1) / 2;
    break;
  case 3:
    value = std::pow(base, x) - 1;
    break;
  case 4:
    value = std::pow(base, 1 - x) - 1;
    break;
  default:
    break;
  }
  // Inverting comes before clamping: type 3 with base 4 and x 1 gives 3, then -2, then 0.
  if (invert)
    value = 1 - value;
  return std::min(1.0, std::max(0.0, value));
}
