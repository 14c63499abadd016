// The seam through which the player and the recorder reach the maker's
// driver interface. Its binding lives in the application, above the audio
// layer, and installs its entries at start-up; until then, and whenever the
// binding says the driver is not in use, every device call goes to the
// standard wave devices.
#ifndef PROGRAM_AUDIO_DOCUMENT_DRIVERINTERFACE_H
#define PROGRAM_AUDIO_DOCUMENT_DRIVERINTERFACE_H

#include <cstdint>

using TDriverWord = std::intptr_t;

struct TDriverEntries {
  // Whether the driver was chosen and initialised.
  bool (*InUse)() = nullptr;
  TDriverWord (*PrepareRecordPlayback)(TDriverWord mode, TDriverWord kind, TDriverWord rate,
                                       TDriverWord count, TDriverWord size,
                                       TDriverWord driverWordOut, TDriverWord channels,
                                       TDriverWord driverWord) = nullptr;
  TDriverWord (*StartRecordPlayback)(TDriverWord record, TDriverWord playback) = nullptr;
  TDriverWord (*StopRecordPlayback)(TDriverWord record, TDriverWord playback) = nullptr;
  TDriverWord (*GetSamplePosition)() = nullptr;
  TDriverWord (*ClearBuffers)(TDriverWord argument) = nullptr;
  // The buffer's data and the address of its header's user word, which the
  // driver clears when the buffer is free again.
  TDriverWord (*PostBuffer)(void* data, TDriverWord userWord) = nullptr;
  TDriverWord (*WaitForFreeAudioBuffer)() = nullptr;
  TDriverWord (*GetAudioPlaybackLatency)(TDriverWord argument) = nullptr;
  TDriverWord (*AddRecordBuffer)(void* header) = nullptr;
  TDriverWord (*EnableRecord)(TDriverWord a, TDriverWord b) = nullptr;
};

// Copies the entries (null: none). Not while a device is open.
void InstallDriverEntries(TDriverEntries const* entries);
TDriverEntries const& GetDriverEntries();
// True only with every entry installed and the binding's answer true.
bool IsDriverInterfaceInUse();

#endif
