#include "program/audio/processing/ProcessorRegistry.h"

namespace {

bool g_registered = false;

} // namespace

void RegisterBuiltinProcessors() {
  g_registered = true;
}

void DeleteProcessorRegistry() {
  g_registered = false;
}

bool IsProcessorRegistryUp() {
  return g_registered;
}

bool RunProcessor(int, Opcodes*, bool, bool, WINDOWPLACEMENT const*, TWindow** dialog) {
  if (dialog != nullptr)
    *dialog = nullptr;
  return false;
}
