/*
 * Recognises a file selector by its window class and controls, and fills it in or cancels it once
 * it shows.
 */
#include "program/audio/document/tests/SelectorAnswer.h"

#include "program/shell/tests/ProgramTestSupport.h"

#include <commdlg.h>

#include <cstring>

namespace AudioTest {

bool IsFileSelector(HWND window) {
  char name[16] = {};
  ::GetClassNameA(window, name, sizeof name);
  // Other dialogs share this class, so one of the two name box ids must be present too.
  return std::strcmp(name, "#32770") == 0 &&
         (::GetDlgItem(window, 0x47C) != nullptr || ::GetDlgItem(window, 0x480) != nullptr);
}

void AnswerFileSelector(std::string const& typed) {
  // The text is captured by value because the caller's string may be gone when the dialog appears.
  ProgramTest::AnswerWhenShown(IsFileSelector, [typed](HWND dialog) {
    if (typed.empty()) {
      ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    for (int box : {0x47C, 0x480}) {
      ::SendMessageA(dialog, CDM_SETCONTROLTEXT, static_cast<WPARAM>(box),
                     reinterpret_cast<LPARAM>(typed.c_str()));
    }
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
}

} // namespace AudioTest
