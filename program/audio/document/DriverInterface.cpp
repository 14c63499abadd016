/*
 * Keeps one process-wide copy of the driver's entry table, replaced as a whole, and reports the
 * driver as usable only when the table is complete.
 */
#include "program/audio/document/DriverInterface.h"

namespace {

TDriverEntries g_entries;

bool IsComplete(TDriverEntries const& e) {
  return e.InUse != nullptr && e.PrepareRecordPlayback != nullptr &&
         e.StartRecordPlayback != nullptr && e.StopRecordPlayback != nullptr &&
         e.GetSamplePosition != nullptr && e.ClearBuffers != nullptr && e.PostBuffer != nullptr &&
         e.WaitForFreeAudioBuffer != nullptr && e.GetAudioPlaybackLatency != nullptr &&
         e.AddRecordBuffer != nullptr && e.EnableRecord != nullptr;
}

} // namespace

void InstallDriverEntries(TDriverEntries const* entries) {
  g_entries = entries != nullptr ? *entries : TDriverEntries();
}

TDriverEntries const& GetDriverEntries() {
  return g_entries;
}

bool IsDriverInterfaceInUse() {
  // The order matters: the completeness check keeps a null InUse from being called.
  return IsComplete(g_entries) && g_entries.InUse();
}
