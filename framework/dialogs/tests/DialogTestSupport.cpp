/*
 * Queues work on a dialog and runs it from the dialog's own window procedure, and sets up language
 * files for message box tests. Later stores a function and posts a message; whichever loop
 * dispatches that message makes WindowProc run the oldest stored function. The fixture swaps in
 * its own string table and resource modules, and puts the previous modules back afterwards.
 */
#include "framework/dialogs/tests/DialogTestSupport.h"

#include "foundation/system/TModule.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/dialogs/MessageShowStatus.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/TestInput.h"

#include <fstream>
#include <iterator>

namespace UvelleTest {

namespace {
constexpr UINT kRunLater = WM_APP + 71;
}

TTestDialog::TTestDialog(TWindow* parent, int resourceId)
    : Dialog(parent, resourceId, GetDefModule()) {}

bool TTestDialog::EvInitDialog(HWND focus) {
  bool const result = Dialog::EvInitDialog(focus);
  if (OnInit) {
    OnInit(*this);
  }
  return result;
}

void TTestDialog::Later(std::function<void()> work) {
  Work.push_back(std::move(work));
  PostMessageA(kRunLater);
}

void TTestDialog::Press(int id) {
  SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(id)));
}

LRESULT TTestDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kRunLater) {
    if (!Work.empty()) {
      // Taken off the queue before it runs, so that the work may call Later again or start a loop
      // that dispatches the next item.
      std::function<void()> const work = std::move(Work.front());
      Work.pop_front();
      work();
    }
    return 0;
  }
  return Dialog::WindowProc(msg, wParam, lParam);
}

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string const folder(path);
  // The + 1 keeps the backslash: for C:\t\a.exe rfind gives 4 and the first 5 characters, C:\t\,
  // remain.
  return folder.substr(0, folder.rfind('\\') + 1);
}

std::string ReadWholeFile(std::string const& name) {
  // Binary mode keeps "\r\n" as it stands in the file; a file that can't be opened reads as an
  // empty string.
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string TLanguageFilesTest::StatusFile() {
  return ProgramFolder() + "system\\MessageShowStatus.set";
}

void TLanguageFilesTest::SetUp() {
  Strings = ReadWholeFile(ProgramFolder() + "system\\EnglishKv.str");
  ASSERT_GE(Strings.size(), sizeof(TStringEntry));
  ASSERT_TRUE(
      NotifyStringTable(reinterpret_cast<TStringEntry const*>(Strings.data()), Strings.size()));
  PreviousLocalized = GetLocalizedRsc();
  PreviousCommon = GetCommonRsc();
  Localized = std::make_unique<TModule>((ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(),
                                        true, true);
  Common =
      std::make_unique<TModule>((ProgramFolder() + "system\\CommonRsc_Kv.dll").c_str(), true, true);
  SetLocalizedRsc(Localized.get(), false);
  SetCommonRsc(Common.get(), false);
  DeleteFileA(StatusFile().c_str());
  TMessageShowStatus::ForgetProcess();
}

void TLanguageFilesTest::TearDown() {
  ReleaseInput();
  // The earlier modules go back before the fixture's members, which own the current ones, are
  // destroyed.
  SetLocalizedRsc(PreviousLocalized, false);
  SetCommonRsc(PreviousCommon, false);
  NotifyStringTable(nullptr, 0);
  DeleteFileA(StatusFile().c_str());
  TMessageShowStatus::ForgetProcess();
}

} // namespace UvelleTest
