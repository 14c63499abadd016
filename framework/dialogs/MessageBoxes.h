// The functions through which every message and question of the system
// reaches the user, from any thread. The type follows the system's
// message-box convention (buttons, icon, default button); results are the
// system's IDOK ... IDNO. So far the box is always the system's, shown
// through the library's replaceable message-box function.
#ifndef FRAMEWORK_DIALOGS_MESSAGEBOXES_H
#define FRAMEWORK_DIALOGS_MESSAGEBOXES_H

#include "framework/UvelleApi.h"

#include <windows.h>

// A null caption shows none. The help and icon ids are kept for the
// framework's own box.
UVELLE_API int MessageBoxA(char const* text, char const* caption, int type, int helpId, int iconId);
UVELLE_API int MessageBoxA(char const* text, char const* caption, int type);
UVELLE_API int MessageBoxA(char const* text, char const* caption, int type, int helpId);
// The text is the localized string of the id.
UVELLE_API int MessageBoxA(int textId, char const* caption, int type);
UVELLE_API int MessageBoxA(int textId, char const* caption, int type, int helpId);
UVELLE_API int MessageBoxA(int textId, char const* caption, int type, int helpId, int iconId);

UVELLE_API int InfoMessage(char const* text, int helpId = 0);
UVELLE_API int InfoMessage(int textId, int helpId = 0);
UVELLE_API int ExclamMessage(char const* text, int helpId = 0);
UVELLE_API int ExclamMessage(int textId, int helpId = 0);
UVELLE_API int StopMessage(char const* text, int helpId = 0);
UVELLE_API int StopMessage(int textId, int helpId = 0);
// A type without an icon of its own gets the question icon.
UVELLE_API int ChoiceMessage(char const* text, int type, int helpId = 0);
UVELLE_API int ChoiceMessage(int textId, int type, int helpId = 0);

#endif
