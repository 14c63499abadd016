// The preferences of offline processing (what happens to playback, windows
// and messages around a long run): one process-wide record, loaded and
// saved with the application's settings as "OfflinePref", group
// "QelOffline". Nothing else reads them.
#ifndef PROGRAM_AUDIO_PROCESSING_OFFLINEPREFERENCES_H
#define PROGRAM_AUDIO_PROCESSING_OFFLINEPREFERENCES_H

#include <cstdint>

class TConfig;

struct TOfflinePreferences {
  std::uint8_t StopPlay = 0;
  std::uint8_t StartPlay = 0;
  std::uint8_t StopPlayback = 1;
  std::uint8_t OpenTaskWindow = 1;
  std::uint8_t Beep = 0;
  std::uint8_t MessageAtEnd = 0;
  std::uint8_t MinimizeWindows = 1;
  std::uint8_t GlobalBypass = 1;
  // 0 to 2.
  std::int32_t RestoreWindows = 2;
  // Not stored.
  std::int32_t Reserved = 0;

  // Stop playback to global bypass become 0.
  void Reset();
  bool operator==(TOfflinePreferences const& other) const;
};

TOfflinePreferences& OfflinePreferences();
void CopyOfflinePreferences(TOfflinePreferences const& from, TOfflinePreferences& to);

// The "OfflinePref" callbacks, in the configuration's current group: each
// key read with the record's value as its default; "RestoreWin" outside 0..2
// becomes 0. The current group is the same afterwards.
void LoadOfflinePreferences(TConfig& config);
void SaveOfflinePreferences(TConfig& config);

// 0 for level 2, -15 (idle) for every other level.
int ThreadPriorityOffset(int level);

#endif
