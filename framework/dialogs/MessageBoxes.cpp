/*
 * Shows messages to the user and returns the button pressed. The short functions and overloads end
 * in Uvelle::ShowMessageBox, which packs its arguments into a struct and runs ShowOnThisThread on
 * the main thread. Once there is a document manager, the call goes on through FrameworkMessageBox,
 * which expresses the box type as markup, to ShowMessage and the framework's own box; before that
 * the system's box is used. Suppressed messages are answered without any box, and a replaced
 * message-box function is called before either box is considered.
 */
#include "framework/dialogs/MessageBoxes.h"

#include "foundation/sync/TVitalInterThreadMessage.h"
#include "foundation/system/TModule.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/dialogs/MessageMarkup.h"
#include "framework/dialogs/MessageShowStatus.h"
#include "framework/dialogs/TMessageBox.h"
#include "framework/window/TApplication.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TPopupText.h"
#include "framework/window/TUIThreadData.h"

namespace {

// Carries the arguments through the single pointer that a main-thread procedure takes. The strings
// are borrowed and the struct lives on the caller's stack, so it is valid just while the caller
// waits.
struct TBoxCall {
  char const* Text;
  char const* Caption;
  int Type;
  int HelpId;
  int IconId;
};

// A status set that cannot be read holds nothing.
bool IsSuppressed(TMessageMarkup const& markup) {
  // The status set is consulted only for markup that has both a key and the suppress group.
  return markup.Suppressible && !TMessageShowStatus::Process().IsShown(markup.StatusKey.c_str());
}

// The Help button of a topmost box would open the help behind it.
void CALLBACK OnBoxHelp(LPHELPINFO info) {
  SetWindowPos(static_cast<HWND>(info->hItemHandle), HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

long ShowOnThisThread(void* argument) {
  TBoxCall const& call = *static_cast<TBoxCall*>(argument);
  // A popup text is topmost too and would cover the box.
  TPopupText::Hide(nullptr);
  unsigned style = static_cast<unsigned>(call.Type) | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST;
  if (call.HelpId) {
    style |= MB_HELP;
  }
  // The module is fetched just when an icon id was given. Without it the box falls back to the
  // standard icon in the type.
  TModule* const icons = call.IconId ? GetCommonRsc() : nullptr;
  if (icons) {
    // The standard icon bits must go first: MB_USERICON lies within the same mask and would
    // otherwise combine with them into a different icon value.
    style = (style & ~MB_ICONMASK) | MB_USERICON;
  }
  char const* const caption = call.Caption ? call.Caption : "";
  // A replacement stands in for the box a person would see, so a message the
  // person chose not to see again never reaches it either.
  if (HasDocManager() && IsSuppressed(ParseMessageMarkup(call.Text))) {
    // Index -1 stands for no button pressed and becomes the last choice of the type: IDOK for
    // MB_OK, IDNO for MB_YESNO, IDCANCEL for MB_RETRYCANCEL.
    return MessageBoxResultOf(call.Type, -1);
  }
  if (IsUvelleMessageBoxReplaced()) {
    return UvelleMessageBox(nullptr, call.Text, caption, style);
  }
  if (HasDocManager()) {
    // Passes the caller's type and not style, since the framework's box needs just the buttons,
    // icon and default button. The help and icon ids go no further on this path.
    return FrameworkMessageBox(call.Text, call.Caption, call.Type);
  }
  // The owner window stays null; MB_TASKMODAL is what then disables the other top-level windows of
  // the thread.
  MSGBOXPARAMSA params = {};
  params.cbSize = sizeof params;
  // Must be the module that holds the icon, because lpszIcon is looked up there.
  params.hInstance = icons ? icons->GetHandle() : nullptr;
  params.lpszText = call.Text;
  params.lpszCaption = caption;
  params.dwStyle = style;
  params.lpszIcon = icons ? MAKEINTRESOURCEA(call.IconId & 0xFFFF) : nullptr;
  params.dwContextHelpId = static_cast<DWORD_PTR>(call.HelpId);
  params.lpfnMsgBoxCallback = OnBoxHelp;
  params.dwLanguageId = 0;
  return MessageBoxIndirectA(&params);
}

// DefaultButton and EscapeButton are button indexes counted from 0, not ids such as IDOK.
struct TShowCall {
  TWindow* Parent;
  char const* Text;
  char const* Caption;
  int DefaultButton;
  int EscapeButton;
};

long ShowMessageOnThisThread(void* argument) {
  TShowCall const& call = *static_cast<TShowCall*>(argument);
  TMessageMarkup const markup = ParseMessageMarkup(call.Text);
  if (IsSuppressed(markup)) {
    return -1;
  }
  TWindow* parent = call.Parent;
  TUIThreadData* const data = GetUIThreadData();
  // A missing parent is replaced by the main window only when the document manager, the thread's
  // data and the application object are all there; otherwise the box has no parent.
  if (parent == nullptr && HasDocManager() && data && data->Application) {
    parent = data->Application->GetMainWindow();
  }
  if (IsUvelleMessageBoxReplaced()) {
    return UvelleMessageBox(parent ? parent->GetHandle() : nullptr, call.Text, call.Caption, 0);
  }
  try {
    TMessageBox box(parent, call.Text, call.Caption, call.DefaultButton, call.EscapeButton);
    // Button ids count up from kMessageBoxFirstButton, so the subtraction turns the first button
    // into index 0.
    return box.Execute() - kMessageBoxFirstButton;
  } catch (...) {
    // Without its template the box cannot be shown: the message still
    // reaches the person, and the answer is the one a cancel would give.
    MSGBOXPARAMSA params = {};
    params.cbSize = sizeof params;
    // The parsed text is used because the system's box would show the "((...))" groups as they are
    // written.
    params.lpszText = markup.Text.c_str();
    params.lpszCaption = call.Caption ? call.Caption : "";
    params.dwStyle = MB_OK | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST;
    MessageBoxIndirectA(&params);
    return call.EscapeButton;
  }
}

} // namespace

// Null text becomes empty, while a null caption is passed on and left to the code that shows the
// box.
int ShowMessage(TWindow* parent, char const* text, char const* caption, int defaultButton,
                int escapeButton) {
  TShowCall call{parent, text ? text : "", caption, defaultButton, escapeButton};
  if (GetCurrentThreadId() != GetMainThreadId()) {
    return static_cast<int>(ExecuteMainThreadProc(ShowMessageOnThisThread, &call));
  }
  return static_cast<int>(ShowMessageOnThisThread(&call));
}

// MB_YESNO with MB_ICONQUESTION adds the yes and no buttons and "((i=?))" to the text, and an
// answer of index 0 becomes IDYES. The groups go after any the text already has, and
// ParseMessageMarkup keeps the first button group. A text with buttons of its own therefore needs
// them in the order of the type, because the index is mapped by the type alone.
int FrameworkMessageBox(char const* text, char const* caption, int type) {
  TMessageTypeMarkup const markup = TranslateMessageBoxType(type);
  TString<char> const marked = TString<char>(text ? text : "") + markup.Groups;
  int const index =
      ShowMessage(nullptr, marked.c_str(), caption, markup.DefaultButton, markup.EscapeButton);
  return MessageBoxResultOf(type, index);
}

namespace Uvelle {

int ShowMessageBox(char const* text, char const* caption, int type, int helpId, int iconId) {
  TBoxCall call{text ? text : "", caption, type, helpId, iconId};
  if (GetCurrentThreadId() != GetMainThreadId()) {
    // Boxes belong to the user-interface thread; the caller waits.
    return static_cast<int>(ExecuteMainThreadProc(ShowOnThisThread, &call));
  }
  return static_cast<int>(ShowOnThisThread(&call));
}

int ShowMessageBox(char const* text, char const* caption, int type) {
  return ShowMessageBox(text, caption, type, 0, 0);
}

int ShowMessageBox(char const* text, char const* caption, int type, int helpId) {
  return ShowMessageBox(text, caption, type, helpId, 0);
}

// The string is looked up on the calling thread, before any change to the main thread.
int ShowMessageBox(int textId, char const* caption, int type) {
  return ShowMessageBox(GetStaticString(textId), caption, type, 0, 0);
}

int ShowMessageBox(int textId, char const* caption, int type, int helpId) {
  return ShowMessageBox(GetStaticString(textId), caption, type, helpId, 0);
}

int ShowMessageBox(int textId, char const* caption, int type, int helpId, int iconId) {
  return ShowMessageBox(GetStaticString(textId), caption, type, helpId, iconId);
}

} // namespace Uvelle

// No button bits in the type means MB_OK, a single OK button. The same holds for ExclamMessage and
// StopMessage.
int InfoMessage(char const* text, int helpId) {
  return Uvelle::ShowMessageBox(text, nullptr, MB_ICONINFORMATION, helpId);
}

int InfoMessage(int textId, int helpId) {
  return InfoMessage(GetStaticString(textId), helpId);
}

int ExclamMessage(char const* text, int helpId) {
  return Uvelle::ShowMessageBox(text, nullptr, MB_ICONEXCLAMATION, helpId);
}

int ExclamMessage(int textId, int helpId) {
  return ExclamMessage(GetStaticString(textId), helpId);
}

int StopMessage(char const* text, int helpId) {
  return Uvelle::ShowMessageBox(text, nullptr, MB_ICONSTOP, helpId);
}

int StopMessage(int textId, int helpId) {
  return StopMessage(GetStaticString(textId), helpId);
}

// The button bits of the type pass through unchanged, so the answer is to be compared with the ids
// of those buttons.
int ChoiceMessage(char const* text, int type, int helpId) {
  if ((type & (MB_ICONSTOP | MB_ICONQUESTION)) == 0) {
    type |= MB_ICONQUESTION;
  }
  return Uvelle::ShowMessageBox(text, nullptr, type, helpId);
}

int ChoiceMessage(int textId, int type, int helpId) {
  return ChoiceMessage(GetStaticString(textId), type, helpId);
}
