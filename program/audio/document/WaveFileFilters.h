// The file-name filters of the audio document's template: the types a
// wave saves in and the types that open, the plug-ins' types among them.
#ifndef PROGRAM_AUDIO_DOCUMENT_WAVEFILEFILTERS_H
#define PROGRAM_AUDIO_DOCUMENT_WAVEFILEFILTERS_H

#include "foundation/files/TFileNameFilter.h"

class TFileWritingOptions;

// The file-name filters of the audio document types a document is saved in;
// in save mode 5 (through an encoder) the encoder's own type. Each filter's
// internal name is the type's name in the format macros.
TFileNameFilterSet BuildWaveFilterSet(int saveMode, TFileWritingOptions const* options);
// The types that open: the built-in ones and every readable plug-in's.
TFileNameFilterSet BuildWaveOpenFilterSet();

#endif
