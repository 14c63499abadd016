// The functions through which every message and question of the system
// reaches the user, from any thread; the box always runs on the main thread
// and the caller waits. The type follows the system's message-box convention
// (buttons, icon, default button); results are the system's IDOK ... IDNO.
// Once an application object exists the box is the framework's own
// (TMessageBox); before, the system's. A replaced message-box function
// (UvelleMessageBox.h) receives every box instead.
#ifndef FRAMEWORK_DIALOGS_MESSAGEBOXES_H
#define FRAMEWORK_DIALOGS_MESSAGEBOXES_H

#include "framework/UvelleApi.h"

#include <windows.h>

class TWindow;

// Named apart from the system's MessageBoxA, which ::MessageBoxA always is.
namespace Uvelle {
// A null caption shows none. The help and icon ids are kept for the
// framework's own box.
UVELLE_API int ShowMessageBox(char const* text, char const* caption, int type, int helpId,
                              int iconId);
UVELLE_API int ShowMessageBox(char const* text, char const* caption, int type);
UVELLE_API int ShowMessageBox(char const* text, char const* caption, int type, int helpId);
// The text is the localized string of the id.
UVELLE_API int ShowMessageBox(int textId, char const* caption, int type);
UVELLE_API int ShowMessageBox(int textId, char const* caption, int type, int helpId);
UVELLE_API int ShowMessageBox(int textId, char const* caption, int type, int helpId, int iconId);
} // namespace Uvelle

UVELLE_API int InfoMessage(char const* text, int helpId = 0);
UVELLE_API int InfoMessage(int textId, int helpId = 0);
UVELLE_API int ExclamMessage(char const* text, int helpId = 0);
UVELLE_API int ExclamMessage(int textId, int helpId = 0);
UVELLE_API int StopMessage(char const* text, int helpId = 0);
UVELLE_API int StopMessage(int textId, int helpId = 0);
// A type without an icon of its own gets the question icon.
UVELLE_API int ChoiceMessage(char const* text, int type, int helpId = 0);
UVELLE_API int ChoiceMessage(int textId, int type, int helpId = 0);

// Shows the framework's box for the marked-up text (MessageMarkup.h) and
// answers the pressed button's index (0 to 5), or -1 at once when the person
// chose not to see this message again. Without a parent the box belongs to
// the application's main window. With a replaced message-box function, that
// function gets the text, the type 0, and its answer is the index.
UVELLE_API int ShowMessage(TWindow* parent, char const* text, char const* caption,
                           int defaultButton, int escapeButton);
// The framework's box for a system box type: the type's buttons and icon
// added as markup, the answer mapped back to IDOK ... IDNO. ShowMessageBox takes
// this road once an application object exists.
UVELLE_API int FrameworkMessageBox(char const* text, char const* caption, int type);

#endif
