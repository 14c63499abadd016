// The open modes of the label file dialog: three radio buttons on a dialog
// template of the language's resource library below the system's file-open
// dialog, which say whether the chosen label opens itself (1), as an
// untitled copy (2) or as an untitled copy emptied down to its frames (4).
// The document manager opens the chosen files with the mode left checked.
#ifndef PROGRAM_SHELL_LABELFILESELECTOR_H
#define PROGRAM_SHELL_LABELFILESELECTOR_H

#include <windows.h>

class TFileSelector;

enum : int {
  kLabelFileDialogTemplate = 229,
  kOpenModeItself = 100,
  kOpenModeCopy = 101,
  kOpenModeEmptied = 102,
};

// The label template's customizer of its file-open selector.
void CustomizeLabelFileSelector(TFileSelector& selector);
// Always false: the system's own processing follows every message.
UINT_PTR LabelFileSelectorHook(TFileSelector* selector, HWND hook, UINT message, WPARAM wParam,
                               LPARAM lParam);

#endif
