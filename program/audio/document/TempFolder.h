// The folder for temporary audio data when the settings name none.
#ifndef PROGRAM_AUDIO_DOCUMENT_TEMPFOLDER_H
#define PROGRAM_AUDIO_DOCUMENT_TEMPFOLDER_H

#include "foundation/files/TFileName.h"

// The system's temporary path, else the system directory.
TFileName GetTempDirectory();

#endif
