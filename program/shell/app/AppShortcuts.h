// The application keyboard shortcuts: transport and marking keys on the
// keypad and the function keys, the digit keys 1 to 8 for the active wave
// view, and F2 between floating dialogs and the document window. Every key
// message is offered here before it is dispatched; a key taken goes no
// further. A second table serves Japanese keyboards.
#ifndef PROGRAM_SHELL_APP_APPSHORTCUTS_H
#define PROGRAM_SHELL_APP_APPSHORTCUTS_H

#include <windows.h>

#include <cstdint>

struct TShortcutRow {
  std::int32_t Action;
  std::int32_t Extended;
  std::int32_t VirtualKey;
  std::int32_t ScanCode;
  std::int32_t NumLock; // -1 any
  std::int32_t Shift;
  std::int32_t Ctrl;
  std::int32_t InModalDialogs;
};

extern TShortcutRow const kStandardShortcuts[];
extern TShortcutRow const kJapaneseShortcuts[];

// The state a key is matched against.
struct TKeyState {
  bool Extended;
  int VirtualKey;
  int ScanCode;
  bool NumLock;
  bool Shift;
  bool Ctrl;
};
TKeyState KeyStateOf(MSG const& msg);

// Where the key lands: whether a modal dialog is open and which kind of MDI
// child is active.
enum class EShortcutTarget { None, ModalDialog, AudioChild, OtherChild };
// The first row of the table that matches and is accepted; null for none.
// acceptsOther answers for another MDI child (its AcceptHotKeyCommand).
TShortcutRow const* FindShortcut(TShortcutRow const* table, TKeyState const& key,
                                 EShortcutTarget target, bool (*acceptsOther)(int action));

// The command an action posts to the main frame; 0 for actions that do
// something else (or nothing).
int ShortcutFrameCommand(int action, bool playing);

void UseJapaneseShortcuts(bool on);
bool UsesJapaneseShortcuts();

// The application's OnKey: true when the key was taken.
bool HandleApplicationKey(MSG const& msg, bool keyDown);

#endif
