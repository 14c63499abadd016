#include "foundation/files/FileThreads.h"

namespace {

// Written only while the library loads and unloads, when no file is in use.
TFileThreads* g_fileThreads = nullptr;

} // namespace

TFileThreads* GetFileThreads() {
  return g_fileThreads;
}

void RegisterFileThreads(TFileThreads* threads) {
  g_fileThreads = threads;
}
