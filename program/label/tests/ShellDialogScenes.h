#ifndef PROGRAM_LABEL_TESTS_SHELLDIALOGSCENES_H
#define PROGRAM_LABEL_TESTS_SHELLDIALOGSCENES_H

#include <string>

class TWindow;

// The showcase's scenes of the shell's dialogs, in their own file: the label
// view's command ids and the edit control's share names.
bool RunShellDialogScene(std::string const& scene, TWindow* parent);

#endif
