// Lines of text shown to the user in the system's text viewer. The title
// names the file the viewer opens, so the viewer's caption carries it.
#ifndef FRAMEWORK_DIALOGS_TEXTVIEWER_H
#define FRAMEWORK_DIALOGS_TEXTVIEWER_H

#include "foundation/core/TArray.h"
#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"

// Writes the lines, each ended by CR LF, to "<title>.txt" in the temporary
// folder (replacing an earlier report of that title) and hands the file to
// the viewer; with wait, returns once the viewer has closed.
UVELLE_API void ViewTextFile(TArray<TString<char>> const& lines, char const* title, bool wait);

// The file ViewTextFile writes for a title.
UVELLE_API TFileName GetTextViewerFile(char const* title);

// Who shows a written file: the system's viewer unless replaced (tests
// replace it to read what would be shown without starting a program).
// Returns the previous one; null restores the system's.
using TTextViewer = void (*)(TFileName const& file, bool wait);
UVELLE_API TTextViewer SetTextViewer(TTextViewer viewer);

#endif
