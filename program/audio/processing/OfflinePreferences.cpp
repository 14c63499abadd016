/*
 * Holds one process-wide set of offline preferences and moves it to and from a configuration
 * group. Loading uses the values already in the record as fallbacks, so absent keys leave the
 * flags set or clear as before. Callers get a reference to the live record, and changes through it
 * last beyond the process only after a save.
 */
#include "program/audio/processing/OfflinePreferences.h"

#include "foundation/persistence/TConfig.h"

namespace {

constexpr char kGroup[] = "QelOffline";

TOfflinePreferences g_preferences;

// Flags are stored as booleans, so a nonzero byte such as 5 comes back as 1.
std::uint8_t ReadFlag(TConfig& config, std::uint8_t current, char const* key) {
  return config.GetValue(current != 0, key) ? 1 : 0;
}

} // namespace

// This does not restore the initial values: StopPlayback starts as 1 but becomes 0 here, and
// StopPlay, StartPlay and RestoreWindows are left alone.
void TOfflinePreferences::Reset() {
  StopPlayback = OpenTaskWindow = Beep = MessageAtEnd = MinimizeWindows = GlobalBypass = 0;
}

bool TOfflinePreferences::operator==(TOfflinePreferences const& o) const {
  return StopPlay == o.StopPlay && StartPlay == o.StartPlay && StopPlayback == o.StopPlayback &&
         OpenTaskWindow == o.OpenTaskWindow && Beep == o.Beep && MessageAtEnd == o.MessageAtEnd &&
         MinimizeWindows == o.MinimizeWindows && GlobalBypass == o.GlobalBypass &&
         RestoreWindows == o.RestoreWindows && Reserved == o.Reserved;
}

TOfflinePreferences& OfflinePreferences() {
  return g_preferences;
}

void CopyOfflinePreferences(TOfflinePreferences const& from, TOfflinePreferences& to) {
  to = from;
}

void LoadOfflinePreferences(TConfig& config) {
  // Must be created before MoveDown, so that it restores the caller's group on leaving.
  RestoreConfigLevel const keep(config);
  config.MoveDown(kGroup);
  TOfflinePreferences& p = g_preferences;
  p.StopPlay = ReadFlag(config, p.StopPlay, "StopPlay");
  p.StartPlay = ReadFlag(config, p.StartPlay, "StartPlay");
  p.StopPlayback = ReadFlag(config, p.StopPlayback, "StopPlayback");
  p.OpenTaskWindow = ReadFlag(config, p.OpenTaskWindow, "OpenTaskWin");
  p.Beep = ReadFlag(config, p.Beep, "Beep");
  p.MessageAtEnd = ReadFlag(config, p.MessageAtEnd, "MessAtEnd");
  p.MinimizeWindows = ReadFlag(config, p.MinimizeWindows, "MinimizeWin");
  p.GlobalBypass = ReadFlag(config, p.GlobalBypass, "GlobBypass");
  std::int32_t const restore = config.GetValue(p.RestoreWindows, "RestoreWin");
  // A stored 3 becomes 0, not the record's earlier value.
  p.RestoreWindows = restore >= 0 && restore <= 2 ? restore : 0;
}

void SaveOfflinePreferences(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown(kGroup);
  TOfflinePreferences const& p = g_preferences;
  config.SetValue(p.StopPlay != 0, "StopPlay");
  config.SetValue(p.StartPlay != 0, "StartPlay");
  config.SetValue(p.StopPlayback != 0, "StopPlayback");
  config.SetValue(p.OpenTaskWindow != 0, "OpenTaskWin");
  config.SetValue(p.Beep != 0, "Beep");
  config.SetValue(p.MessageAtEnd != 0, "MessAtEnd");
  config.SetValue(p.MinimizeWindows != 0, "MinimizeWin");
  config.SetValue(p.GlobalBypass != 0, "GlobBypass");
  config.SetValue(static_cast<int>(p.RestoreWindows), "RestoreWin");
}

// Levels outside the usual range, such as -1 or 3, also give -15.
int ThreadPriorityOffset(int level) {
  return level == 2 ? 0 : -15;
}
