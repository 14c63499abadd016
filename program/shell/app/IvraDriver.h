// The binding of the maker's audio driver interface, the outside library
// "System\Ivra.dll" beside the program: loaded by name on demand, its
// fourteen entries fetched by name and forwarded unchanged. Nothing starts
// it in the program; the player's optional path stays complete.
#ifndef PROGRAM_SHELL_APP_IVRADRIVER_H
#define PROGRAM_SHELL_APP_IVRADRIVER_H

#include "foundation/text/TString.h"

#include <windows.h>

#include <cstdint>

using TIvraWord = std::intptr_t;

// The driver interface's settings ("Player"/"UseIVRA" and "IvraDriver").
bool& UseIvraDriver();
TString<char>& IvraDriverName();
// Set by the driver's message 1; read by nothing.
extern bool IvraMessageOneSeen;

// The init entry once the library is loaded (null without library or entry).
FARPROC LoadIvraDriver();
bool IsIvraDriverLoaded();
TIvraWord InitIvraDriver(TIvraWord driverValue, TIvraWord* first, TIvraWord* second);
void EndIvraDriver(bool freeLibrary, TIvraWord ignored);
TIvraWord __stdcall IvraDriverMessage(TIvraWord message);

TIvraWord IvraPrepareRecordPlayback(TIvraWord a, TIvraWord b, TIvraWord c, TIvraWord d, TIvraWord e,
                                    TIvraWord f, TIvraWord g, TIvraWord h);
TIvraWord IvraStartRecordPlayback(TIvraWord a, TIvraWord b);
TIvraWord IvraStopRecordPlayback(TIvraWord a, TIvraWord b);
TIvraWord IvraGetSamplePosition();
TIvraWord IvraClearBuffers(TIvraWord a);
TIvraWord IvraPostBuffer(void* buffer, TIvraWord a);
TIvraWord IvraWaitForFreeAudioBuffer();
TIvraWord IvraGetAudioPlaybackLatency(TIvraWord a);
TIvraWord IvraAddRecordBuffer(void* buffer);
TIvraWord IvraEnableRecord(TIvraWord a, TIvraWord b);
TIvraWord IvraEnableDirectMonitor(TIvraWord a);
TIvraWord IvraGetDriverNames(TIvraWord a);

// Hands the forwarders to the player and the recorder (done before main).
void InstallIvraDriverEntries();

#endif
