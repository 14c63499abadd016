/*
 * Gives the program's tests their files, scratch folders, recorded message boxes and driven popup
 * menus. The fixture binds the program's texts on top of the framework's set-up and unbinds them
 * in reverse order. Message boxes and popups are handled by callbacks that receive no context of
 * the caller's, so their state sits in statics: the current recorder, and the choice, target and
 * seen flag of the popup timer. ChooseFromPopupWhenOpen must be called before the popup opens,
 * since its timer does the work while the menu's loop is running.
 */
#include "program/shell/tests/ProgramTestSupport.h"

#include "foundation/system/TModule.h"
#include "foundation/tests/TestData.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/TestInput.h"
#include "program/shell/LocalizedTexts.h"

#include <fstream>
#include <iterator>

namespace ProgramTest {

bool WriteWholeFile(std::string const& name, std::string const& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // One test covers both steps: a stream that failed to open stays failed through the write.
  return static_cast<bool>(out);
}

TLanguageFilesTest::TLanguageFilesTest() = default;
TLanguageFilesTest::~TLanguageFilesTest() = default;

void TLanguageFilesTest::SetUp() {
  UvelleTest::TLanguageFilesTest::SetUp();
  // Strings is filled by the base set-up, so binding waits for it and is skipped when it failed
  // fatally.
  if (!HasFatalFailure())
    BindLocalizedTexts(Strings.data());
}

void TLanguageFilesTest::TearDown() {
  // Unbound first, so that no text is looked up in the file's bytes while the base takes its part
  // down.
  BindLocalizedTexts(nullptr);
  UvelleTest::TLanguageFilesTest::TearDown();
}

// Works depth first, because Windows removes only empty folders. A folder that does not exist is
// no error: the search finds nothing and the last call fails without effect.
void RemoveFolderTree(std::string const& folder) {
  WIN32_FIND_DATAA data;
  HANDLE const find = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string const name = data.cFileName;
      // The parent entry would lead the recursion out of the folder, and the folder's own entry
      // would make it endless.
      if (name == "." || name == "..") {
        continue;
      }
      std::string const path = folder + "\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveFolderTree(path);
      } else {
        // DeleteFileA refuses read-only files, so the attributes are reset first.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(find, &data));
    // Closed before the folder is removed, since an open search handle keeps the folder in use.
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

std::string ProgramRelative(std::string const& relative) {
  return ProgramFolder() + relative;
}

TScratchFolder::TScratchFolder(char const* name) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  // The process id keeps test programs running side by side apart. Two objects with the same name
  // in one process share a folder, and the second empties it, so names must differ while both
  // live.
  Folder = std::string(temp) + "carvossa-" + name + "-" + std::to_string(GetCurrentProcessId());
  // Clears what an earlier process with the same id may have left.
  RemoveFolderTree(Folder);
  CreateDirectoryA(Folder.c_str(), nullptr);
}

TScratchFolder::~TScratchFolder() {
  RemoveFolderTree(Folder);
}

TBoxRecorder* TBoxRecorder::Current = nullptr;

// Recorders form a stack: each keeps the one before it and the function it replaced. They must
// therefore go in reverse order of creation, as local objects do.
TBoxRecorder::TBoxRecorder() : Previous(Current) {
  Current = this;
  PreviousFunction = SetUvelleMessageBoxFunction(&Record);
}

TBoxRecorder::~TBoxRecorder() {
  SetUvelleMessageBoxFunction(PreviousFunction);
  Current = Previous;
}

int TBoxRecorder::Record(HWND, char const* text, char const*, unsigned type) {
  TBoxRecorder& self = *Current;
  // The box is recorded before an answer is picked, so Boxes also lists those that fell back to
  // IDOK. With Answers {IDNO, IDYES}, three boxes return IDNO, IDYES and IDOK.
  self.Boxes.push_back({text ? text : "", type});
  if (self.Answers.empty()) {
    return IDOK;
  }
  int const answer = self.Answers.front();
  self.Answers.erase(self.Answers.begin());
  return answer;
}

namespace {

// EnumChildWindows also visits the children of children and stops on FALSE, hence the constant
// TRUE. A text is cut at 2047 characters.
BOOL CALLBACK CollectText(HWND child, LPARAM result) {
  char text[2048] = {};
  GetWindowTextA(child, text, sizeof text);
  std::string& all = *reinterpret_cast<std::string*>(result);
  all += text;
  all += "\n";
  return TRUE;
}

} // namespace

std::string WindowTexts(HWND window) {
  std::string all;
  EnumChildWindows(window, &CollectText, reinterpret_cast<LPARAM>(&all));
  return all;
}

std::function<bool(HWND)> Titled(char const* caption) {
  // Copied into the returned function, which may be called long after the caller's pointer is
  // gone.
  std::string const wanted = caption;
  return [wanted](HWND window) {
    // Captions are read up to 127 characters, so a longer wanted text can never match.
    char text[128] = {};
    GetWindowTextA(window, text, sizeof text);
    return wanted == text;
  };
}

bool IsMessageBoxWith(HWND window, char const* part) {
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  return std::string(className) == "#32770" && WindowTexts(window).find(part) != std::string::npos;
}

std::vector<TMenuItemSeen> ReadMenu(HMENU menu) {
  std::vector<TMenuItemSeen> items;
  int const count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    TMenuItemSeen item;
    char text[256] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text - 1;
    // TRUE makes the second argument a position instead of an id, which separators and submenus
    // need.
    GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
    item.Id = info.wID;
    item.Text = text;
    item.Separator = (info.fType & MFT_SEPARATOR) != 0;
    item.Grayed = (info.fState & MFS_GRAYED) != 0;
    item.Checked = (info.fState & MFS_CHECKED) != 0;
    if (info.hSubMenu) {
      // An entry that opens a submenu is no command, so whatever id Windows reports for it is
      // dropped.
      item.Id = 0;
      item.Sub = ReadMenu(info.hSubMenu);
    }
    items.push_back(item);
  }
  return items;
}

// Searches depth first and returns the first match. The pointer leads into the caller's items and
// is valid as long as they are not changed.
TMenuItemSeen const* FindMenuItem(std::vector<TMenuItemSeen> const& items, UINT id) {
  for (TMenuItemSeen const& item : items) {
    if (!item.Separator && item.Sub.empty() && item.Id == id) {
      return &item;
    }
    if (TMenuItemSeen const* const found = FindMenuItem(item.Sub, id)) {
      return found;
    }
  }
  return nullptr;
}

namespace {

// Shared between ChooseFromPopupWhenOpen, which sets them, and the timer procedure; one popup can
// be awaited at a time.
UINT gChoice = 0;
std::vector<TMenuItemSeen>* gSeen = nullptr;
bool gPopupSeen = false;

// The positions from the top down to the item with the id.
bool PathTo(std::vector<TMenuItemSeen> const& items, UINT id, std::vector<int>* path) {
  for (int position = 0; position < static_cast<int>(items.size()); ++position) {
    TMenuItemSeen const& item = items[position];
    // The position is entered on trial and taken off again when neither the item nor its submenu
    // matches, so a failed search leaves the path as it was.
    path->push_back(position);
    if ((!item.Separator && item.Sub.empty() && item.Id == id) || PathTo(item.Sub, id, path)) {
      return true;
    }
    path->pop_back();
  }
  return false;
}

void Press(WORD key) {
  UvelleTest::SendKey(key, true);
  UvelleTest::SendKey(key, false);
}

void CALLBACK ChooseFromPopup(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND const window = FindWindowA("#32768", nullptr);
  if (!window || !IsWindowVisible(window)) {
    // The timer is left running here, so the look is repeated about every 60 ms until a menu
    // shows.
    return;
  }
  // Killed before any key is sent, so one popup is answered once.
  KillTimer(nullptr, timer);
  gPopupSeen = true;
  auto const menu = reinterpret_cast<HMENU>(SendMessageA(window, MN_GETHMENU, 0, 0));
  std::vector<TMenuItemSeen> const items = ReadMenu(menu);
  if (gSeen) {
    *gSeen = items;
  }
  std::vector<int> path;
  // An id that is not in the menu also closes it with Escape, so the test does not hang in the
  // menu's loop.
  if (gChoice == 0 || !PathTo(items, gChoice, &path)) {
    Press(VK_ESCAPE);
    return;
  }
  // The first Down lights the first item of the top menu; Right opens a
  // submenu with its first item lit. The keys step over separators only.
  std::vector<TMenuItemSeen> const* level = &items;
  // With a separator at position 2, the path {3, 1} takes three Downs (items 0, 1 and 3), Right to
  // open the submenu with its item 0 lit, one Down to item 1 and then Return.
  for (std::size_t depth = 0; depth < path.size(); ++depth) {
    int steps = depth == 0 ? 1 : 0;
    for (int position = 0; position < path[depth]; ++position) {
      if (!(*level)[position].Separator) {
        ++steps;
      }
    }
    for (int i = 0; i < steps; ++i) {
      Press(VK_DOWN);
    }
    if (depth + 1 < path.size()) {
      Press(VK_RIGHT);
      level = &(*level)[path[depth]].Sub;
    }
  }
  Press(VK_RETURN);
}

} // namespace

// The list behind seen must live until the timer has filled it; null skips the copy. The call
// belongs on the thread that opens the menu, whose message loop delivers the timer.
void ChooseFromPopupWhenOpen(UINT id, std::vector<TMenuItemSeen>* seen) {
  gChoice = id;
  gSeen = seen;
  gPopupSeen = false;
  SetTimer(nullptr, 0, 60, &ChooseFromPopup);
}

bool PopupSeen() {
  return gPopupSeen;
}

} // namespace ProgramTest
