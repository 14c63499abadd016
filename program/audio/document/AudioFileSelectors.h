// Two questions of the audio layer for a file name through the common file
// selector: an audio file to choose, and a name under which to save a text
// (an information listing, for example).
#ifndef PROGRAM_AUDIO_DOCUMENT_AUDIOFILESELECTORS_H
#define PROGRAM_AUDIO_DOCUMENT_AUDIOFILESELECTORS_H

#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"

class TFileNameFilterSet;
class TWindow;

constexpr int kAudioSelectorHelpId = 21004;

// The chosen name (also stored in name), or the given one when cancelled.
TFileName SelectAudioFileName(TWindow* owner, TFileName& name, bool withHelp);

// With keepName, a name other than the given one is refused with a stop
// message and the given one is used. A failed write is shown to the user;
// the previous file stays as it was. True when the text was written.
bool SaveTextAsFile(TWindow* owner, TFileName& name, TString<char> const& text, bool keepName);

// Destroys every filter of the list and leaves it empty; with freeMemory its
// buffer goes too, otherwise it stays for the next filters.
void ClearFilterList(TFileNameFilterSet& list, bool freeMemory);

#endif
