// What the audio template tells about a file before opening it: the name
// of its type and the three information lines of the open dialog.
#ifndef PROGRAM_AUDIO_VIEWS_WAVEFILEPREVIEW_H
#define PROGRAM_AUDIO_VIEWS_WAVEFILEPREVIEW_H

#include "foundation/text/TString.h"

#include <windows.h>

#include <mmreg.h>

class TDocumentInfo;
class TFileName;

// The only context in which the information lines are filled.
constexpr int kQueryInfoLines = 1;
// The flags of the information record.
enum : int { kInfoPlayable = 0, kInfoOpenDocument = 1 };

// The name of file types 3 to 8; for any other type the compression
// manager's name of the format's tag, else the text for a nameless format.
TString<char> AudioTypeName(int fileType, WAVEFORMATEX const* format);

// Null when the file cannot be read; the caller deletes the record.
TDocumentInfo* QueryWaveFileInfo(TFileName const& name, int context);

#endif
