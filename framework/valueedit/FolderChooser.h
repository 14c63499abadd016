// The shell's browse-for-folder dialog, opening at a folder of the caller's
// choice when that folder exists.
#ifndef FRAMEWORK_VALUEEDIT_FOLDERCHOOSER_H
#define FRAMEWORK_VALUEEDIT_FOLDERCHOOSER_H

#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"

class TWindow;

// The chosen folder; empty when the person cancelled, without a parent or
// without the shell's allocator.
UVELLE_API TFileName GetPathFromUser(TWindow* parent, char const* title,
                                     unsigned short const* initialFolder);

// The folder the chooser opens at: a bare drive gets its root; a text that
// does not fit a path buffer (MAX_PATH with its terminator) or names no
// existing folder gives none (empty), and the shell's default place is used.
UVELLE_API TString<char> FolderChooserStart(unsigned short const* initialFolder);

#endif
