// What the program's test programs share: the language files in place as the
// early start-up puts them (the string file handed to the foundation and bound
// to the program's texts, the English and the common resource libraries), a
// scratch folder of the test's own, and dialogs answered from timers.
#ifndef PROGRAM_SHELL_TESTS_PROGRAMTESTSUPPORT_H
#define PROGRAM_SHELL_TESTS_PROGRAMTESTSUPPORT_H

#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/window/tests/TestInput.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TModule;

namespace ProgramTest {

using UvelleTest::ReadWholeFile;
bool WriteWholeFile(std::string const& name, std::string const& bytes);

// The framework's language files for the test's length, with the program's
// texts bound to the string file.
class TLanguageFilesTest : public UvelleTest::TLanguageFilesTest {
protected:
  // Out of line: the modules are only declared here.
  TLanguageFilesTest();
  ~TLanguageFilesTest() override;
  void SetUp() override;
  void TearDown() override;
};

// Removes the folder with everything in it (hidden files too).
void RemoveFolderTree(std::string const& folder);
// The program folder's path of a program-relative name.
std::string ProgramRelative(std::string const& relative);

// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes. Path() ends without a backslash.
class TScratchFolder {
public:
  explicit TScratchFolder(char const* name);
  ~TScratchFolder();
  TScratchFolder(TScratchFolder const&) = delete;
  TScratchFolder& operator=(TScratchFolder const&) = delete;
  std::string const& Path() const { return Folder; }
  std::string operator/(std::string const& relative) const { return Folder + "\\" + relative; }

private:
  std::string Folder;
};

// Records every box the framework would show while it lives, answering each
// with the next of Answers (IDOK when none is left).
class TBoxRecorder {
public:
  struct TBox {
    std::string Text;
    unsigned Type;
  };
  TBoxRecorder();
  ~TBoxRecorder();
  TBoxRecorder(TBoxRecorder const&) = delete;
  TBoxRecorder& operator=(TBoxRecorder const&) = delete;
  std::vector<TBox> Boxes;
  std::vector<int> Answers;

private:
  static int Record(HWND owner, char const* text, char const* caption, unsigned type);
  static TBoxRecorder* Current;
  TBoxRecorder* Previous;
  int (*PreviousFunction)(HWND, char const*, char const*, unsigned);
};

// Dialogs answered from timers, as a person in front of them would.
using UvelleTest::Answered;
using UvelleTest::AnswerWhenShown;
// Accepts a window whose caption is the text, for AnswerWhenShown.
std::function<bool(HWND)> Titled(char const* caption);
// Whether window is a message box (dialog class) whose text holds part.
bool IsMessageBoxWith(HWND window, char const* part);
// The texts of every static control of a window, joined by new lines.
std::string WindowTexts(HWND window);

// One item of a menu as a timer read it while the menu was open.
struct TMenuItemSeen {
  UINT Id = 0;
  std::string Text;
  bool Separator = false;
  bool Grayed = false;
  bool Checked = false;
  std::vector<TMenuItemSeen> Sub;
};
std::vector<TMenuItemSeen> ReadMenu(HMENU menu);
// The item with the id anywhere in the items, or null.
TMenuItemSeen const* FindMenuItem(std::vector<TMenuItemSeen> const& items, UINT id);

// Once a popup menu of this thread is open, a timer reads it into *seen and
// then chooses the item with the id through the keyboard as a person does
// (into submenus as needed); id 0 closes the menu with Escape.
void ChooseFromPopupWhenOpen(UINT id, std::vector<TMenuItemSeen>* seen);
// Whether the last popup was seen.
bool PopupSeen();

} // namespace ProgramTest

#endif
