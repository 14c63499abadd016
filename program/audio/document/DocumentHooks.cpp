/*
 * Hands out two shared hook tables, each built with null entries on its first call.
 */
#include "program/audio/document/DocumentHooks.h"

void IgnoreDocumentHook(TFileSelector&) {}

void PlacementDelete(void*, void*) noexcept {}

TWaveViewHooks& WaveViewHooks() {
  static TWaveViewHooks hooks;
  return hooks;
}

TWaveSaveHooks& WaveSaveHooks() {
  static TWaveSaveHooks hooks;
  return hooks;
}
