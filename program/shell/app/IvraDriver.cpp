/*
 * Reaches the audio driver library through a table of function pointers filled at run time, so the
 * program starts without the library being present. InitIvraDriver loads and starts it, the
 * forwarding functions cast a table slot to its signature and call it, and EndIvraDriver stops it
 * and can empty the table again. Before main the forwarders are handed to the player together with
 * IsIvraDriverInUse, which answers whether they may be called. The switch behind UseIvraDriver
 * decides between this path and the standard wave devices.
 */
#include "program/shell/app/IvraDriver.h"

#include "foundation/files/TFileName.h"
#include "program/audio/document/DriverInterface.h"
#include "program/audio/document/PlaybackControl.h"

bool IvraMessageOneSeen = false;

namespace {

HMODULE Library = nullptr;

// Each value indexes both kEntryNames and Entries, so a new entry must take the same place in the
// enum and in the name list, before kEntryCount.
enum EEntry {
  kInit,
  kEnd,
  kPrepare,
  kStart,
  kStop,
  kPosition,
  kClear,
  kPost,
  kWait,
  kLatency,
  kAddRecord,
  kEnableRecord,
  kMonitor,
  kNames,
  kEntryCount
};

char const* const kEntryNames[kEntryCount] = {"InitIvra",
                                              "EndIvra",
                                              "IvraPrepareRecordPlayback",
                                              "IvraStartRecordPlayback",
                                              "IvraStopRecordPlayback",
                                              "IvraGetSamplePosition",
                                              "IvraClearBuffers",
                                              "IvraPostBuffer",
                                              "IvraWaitForFreeAudioBuffer",
                                              "IvraGetAudioPlaybackLatency",
                                              "IvraAddRecordBuffer",
                                              "IvraEnableRecord",
                                              "IvraEnableDirectMonitor",
                                              "IvraGetDriverNames"};

// Null until the library is loaded, and still null afterwards for a name the library does not
// export.
FARPROC Entries[kEntryCount] = {};

using TMessageCallback = TIvraWord(__stdcall*)(TIvraWord);
using TInit = TIvraWord(__stdcall*)(char const*, TIvraWord, TMessageCallback, TIvraWord*,
                                    TIvraWord*);
using TWords0 = TIvraWord(__stdcall*)();
using TWords1 = TIvraWord(__stdcall*)(TIvraWord);
using TWords2 = TIvraWord(__stdcall*)(TIvraWord, TIvraWord);
using TWords8 = TIvraWord(__stdcall*)(TIvraWord, TIvraWord, TIvraWord, TIvraWord, TIvraWord,
                                      TIvraWord, TIvraWord, TIvraWord);
using TBuffer = TIvraWord(__stdcall*)(void*);
using TBufferWord = TIvraWord(__stdcall*)(void*, TIvraWord);

// The cast is unchecked: T must match the real signature and calling convention, and the slot must
// not be null when the result is called.
template <class T> T Entry(EEntry entry) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(Entries[entry]));
}

} // namespace

bool& UseIvraDriver() {
  static bool use = false;
  return use;
}

TString<char>& IvraDriverName() {
  static TString<char> name;
  return name;
}

FARPROC LoadIvraDriver() {
  // Only a found init entry ends the work early. Until there is one, each call tries again: it
  // loads the library if there is no handle yet and looks up the names once more.
  if (Entries[kInit]) {
    return Entries[kInit];
  }
  if (Library == nullptr) {
    TFileName const name = TFileName::CreateApplicationRelative("System\\Ivra.dll");
    Library =
        ::LoadLibraryW(reinterpret_cast<wchar_t const*>(static_cast<unsigned short const*>(name)));
  }
  if (Library) {
    for (int i = 0; i < kEntryCount; ++i) {
      Entries[i] = ::GetProcAddress(Library, kEntryNames[i]);
    }
  }
  return Entries[kInit];
}

bool IsIvraDriverLoaded() {
  return Library != nullptr;
}

// Writes 0 through both pointers before anything else, so neither may be null. The library is
// loaded even when the driver is switched off, but its init entry is called only when it is on.
TIvraWord InitIvraDriver(TIvraWord driverValue, TIvraWord* first, TIvraWord* second) {
  *first = 0;
  *second = 0;
  LoadIvraDriver();
  Player().HasVolumeControl = !UseIvraDriver();
  if (!UseIvraDriver()) {
    return 0;
  }
  TIvraWord result = 0;
  if (Entries[kInit]) {
    result = Entry<TInit>(kInit)(IvraDriverName().c_str(), driverValue, &IvraDriverMessage, first,
                                 second);
  }
  // Zero stands for a missing library, a missing entry and a refusal by the driver alike; each of
  // them clears the switch.
  if (result == 0) {
    // Back to the standard wave devices.
    UseIvraDriver() = false;
    Player().HasVolumeControl = true;
  }
  return result;
}

void EndIvraDriver(bool freeLibrary, TIvraWord) {
  if (Library == nullptr) {
    return;
  }
  // The driver is ended while its code is still mapped, before the library can be freed.
  if (Entries[kEnd]) {
    Entry<TWords0>(kEnd)();
  }
  if (freeLibrary) {
    ::FreeLibrary(Library);
    Library = nullptr;
    // The pointers lead into the freed library, and a left-over init entry would make
    // LoadIvraDriver return it instead of loading again.
    for (FARPROC& entry : Entries) {
      entry = nullptr;
    }
  }
}

// InitIvraDriver gives this to the driver as its callback, so the signature must stay that of
// TMessageCallback. The answer is 0 for every message.
TIvraWord __stdcall IvraDriverMessage(TIvraWord message) {
  if (message == 1) {
    IvraMessageOneSeen = true;
  }
  return 0;
}

// Like the other forwarders except the latency one, this calls its slot without a test: the
// library must be loaded and must export the entry. For the entries on the player's path
// IsIvraDriverInUse checks this.
TIvraWord IvraPrepareRecordPlayback(TIvraWord a, TIvraWord b, TIvraWord c, TIvraWord d, TIvraWord e,
                                    TIvraWord f, TIvraWord g, TIvraWord h) {
  return Entry<TWords8>(kPrepare)(a, b, c, d, e, f, g, h);
}
TIvraWord IvraStartRecordPlayback(TIvraWord a, TIvraWord b) {
  return Entry<TWords2>(kStart)(a, b);
}
TIvraWord IvraStopRecordPlayback(TIvraWord a, TIvraWord b) {
  return Entry<TWords2>(kStop)(a, b);
}
TIvraWord IvraGetSamplePosition() {
  return Entry<TWords0>(kPosition)();
}
TIvraWord IvraClearBuffers(TIvraWord a) {
  return Entry<TWords1>(kClear)(a);
}
TIvraWord IvraPostBuffer(void* buffer, TIvraWord a) {
  return Entry<TBufferWord>(kPost)(buffer, a);
}
TIvraWord IvraWaitForFreeAudioBuffer() {
  return Entry<TWords0>(kWait)();
}
TIvraWord IvraGetAudioPlaybackLatency(TIvraWord a) {
  // An optional entry: without it the latency reads as 0, which is why IsIvraDriverInUse does not
  // ask for it.
  return Entries[kLatency] ? Entry<TWords1>(kLatency)(a) : 0;
}
TIvraWord IvraAddRecordBuffer(void* buffer) {
  return Entry<TBuffer>(kAddRecord)(buffer);
}
TIvraWord IvraEnableRecord(TIvraWord a, TIvraWord b) {
  return Entry<TWords2>(kEnableRecord)(a, b);
}
TIvraWord IvraEnableDirectMonitor(TIvraWord a) {
  return Entry<TWords1>(kMonitor)(a);
}
TIvraWord IvraGetDriverNames(TIvraWord a) {
  return Entry<TWords1>(kNames)(a);
}

namespace {

// The player's path goes through the driver only once it was chosen and
// initialised, and only with every entry the path calls.
bool IsIvraDriverInUse() {
  if (!UseIvraDriver() || !IsIvraDriverLoaded())
    return false;
  for (EEntry entry :
       {kPrepare, kStart, kStop, kPosition, kClear, kPost, kWait, kAddRecord, kEnableRecord})
    if (!Entries[entry])
      return false;
  return true;
}

// Before main, as every program with the application links the player.
struct TIvraEntryInstaller {
  // Only function addresses are passed on at this point; the library itself is not loaded until
  // LoadIvraDriver runs.
  TIvraEntryInstaller() { InstallIvraDriverEntries(); }
} const g_ivraEntryInstaller;

} // namespace

// The direct monitor and driver name forwarders are not among those handed over, so
// IsIvraDriverInUse does not check their entries.
void InstallIvraDriverEntries() {
  TDriverEntries entries;
  entries.InUse = &IsIvraDriverInUse;
  entries.PrepareRecordPlayback = &IvraPrepareRecordPlayback;
  entries.StartRecordPlayback = &IvraStartRecordPlayback;
  entries.StopRecordPlayback = &IvraStopRecordPlayback;
  entries.GetSamplePosition = &IvraGetSamplePosition;
  entries.ClearBuffers = &IvraClearBuffers;
  entries.PostBuffer = &IvraPostBuffer;
  entries.WaitForFreeAudioBuffer = &IvraWaitForFreeAudioBuffer;
  entries.GetAudioPlaybackLatency = &IvraGetAudioPlaybackLatency;
  entries.AddRecordBuffer = &IvraAddRecordBuffer;
  entries.EnableRecord = &IvraEnableRecord;
  InstallDriverEntries(&entries);
}
