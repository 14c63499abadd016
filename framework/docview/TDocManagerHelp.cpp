/*
 * Runs the document manager's help, its tips and its warning boxes. Help requests end in
 * OpenHelpWindow, which finds the help file once, picks the kind of window and leaves through the
 * two replaceable calls in gHelpCalls. Requests from controls, menus and windows first pass
 * through DoHelp, which reduces them to a key and a control number and looks these up in a table
 * loaded on demand. Tips take their names from the contents file and their numbers from a header.
 * Warnings from different threads meet in one queue under WarningLock, and CmWarnUser empties it
 * with the lock released while a box is up.
 */
#include "framework/docview/TDocManager.h"

#include "foundation/errors/PostedException.h"
#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/base/TXUvelle.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/base/UvelleStrings.h"
#include "framework/dialogs/Dialog.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/dialogs/TDialog.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/frames/TDecoratedFrame.h"
#include "framework/helpauthoring/TDialogEditHelpId.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TUIThreadData.h"

#include <shellapi.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kContextHelpFile[] = "system\\helpcmd.bin";
constexpr char kHelpTokenFile[] = "help\\Project\\Common\\helpcmd.h";
constexpr char kTipTopicsFile[] = "system\\tipsday.h";
constexpr char kTipPrefix[] = "IDH_TIP";
constexpr char kBlanks[] = " \t";
// These four are the WinHelp command numbers HELP_CONTEXT, HELP_CONTEXTPOPUP, HELP_FINDER and
// HELP_COMMAND. They reach WinHelpA unchanged, so their values are fixed by the system.
constexpr unsigned kHelpContext = 1;
constexpr unsigned kHelpContextPopup = 8;
constexpr unsigned kHelpFinder = 11;
constexpr unsigned kHelpMacro = 0x102;
// Context ids from here on show in the window of the tips.
constexpr ULONG_PTR kFirstTipTopic = 100000;
// The framework's own context types of a help request.
constexpr int kDialogControlRequest = -1;
constexpr int kWindowCommandRequest = -2;
constexpr int kKeyedRequest = -3;
constexpr int kKeyedRequestOther = -4;
constexpr int kContextRequest = -5;
// The warning text is cut where the system's boxes still show it whole.
constexpr unsigned long kMaxWarningLength = 2047;

// The grid of the secondary help windows in a 1024 x 1024 screen.
constexpr int kGridColumns[4] = {0, 214, 428, 600};
// The columns overlap on purpose of their numbers: column 0 covers 0 to 400 while column 1 already
// starts at 214. The last column and the last row end exactly at 1024 (600 + 424 and 800 + 224),
// so a change of a start needs a matching change of its size.
constexpr int kGridWidths[4] = {400, 400, 400, 424};
constexpr int kGridRows[5] = {0, 220, 420, 620, 800};
constexpr int kGridHeights[5] = {200, 200, 200, 200, 224};
// Side of the square around the cursor that a help window must leave free, in grid units rather
// than pixels: 40 to each side.
constexpr int kCursorSquare = 80;

bool SystemWinHelp(HWND owner, char const* file, unsigned command, ULONG_PTR data) {
  // The system's viewer waits for a file that is not there (under Wine
  // without end, the program frozen behind it): the user is told instead.
  if (command != HELP_QUIT && ::GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES) {
    UvelleMessageBox(owner, TXUvelle::MakeFrameworkMessage(kHelpFileMissingText, file).c_str(),
                     "Help", MB_OK | MB_ICONINFORMATION);
    return false;
  }
  return ::WinHelpA(owner, file, command, data) != FALSE;
}

void SystemShellOpen(char const* file) {
  ::ShellExecuteA(::GetDesktopWindow(), "open", file, nullptr, nullptr, SW_SHOWNORMAL);
}

// The only two ways from here to the system's help viewer and shell. SetHelpCalls replaces them
// without a lock, so it must not run while another thread opens help.
THelpCalls gHelpCalls{SystemWinHelp, SystemShellOpen};

// The warnings waiting for the user-interface thread, guarded by the
// manager's warning lock.
std::vector<TString<char>>& WarningQueue() {
  // A local static is built at its first use, so the queue exists even when a warning comes before
  // the other statics of the program are ready.
  static std::vector<TString<char>> queue;
  return queue;
}

// Holds the critical section for the length of a scope, so early returns and exceptions release it
// too. It keeps only a reference, so the section must outlive it, and it cannot be copied because
// a second Leave would unbalance the count.
class TLock {
public:
  explicit TLock(TCriticalSection const& lock) : Lock(lock) { Lock.Enter(); }
  TLock(TLock const&) = delete;
  TLock& operator=(TLock const&) = delete;
  ~TLock() { Lock.Leave(); }

private:
  TCriticalSection const& Lock;
};

char const* LanguageFolder(int language) {
  switch (language) {
  case 7:
    return "Deutsch";
  case 12:
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the "a" would become part of the escape.
    return "Fran\xE7"
           "ais";
  case 17:
    return "Japanese";
  default:
    return "English";
  }
}

bool IsTokenChar(char c) {
  // The cast matters: isalnum is undefined for negative values, which plain char gives for
  // accented letters.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The first "IDH_TIP" name of a line (at least one character after the
// prefix); empty when none.
std::string FirstTipName(char const* line) {
  for (char const* at = std::strstr(line, kTipPrefix); at; at = std::strstr(at + 1, kTipPrefix)) {
    char const* end = at + std::strlen(kTipPrefix);
    // A bare prefix is passed over and the search goes on behind it: "IDH_TIP IDH_TIP7" gives
    // "IDH_TIP7".
    if (!IsTokenChar(*end)) {
      continue;
    }
    while (IsTokenChar(*end)) {
      ++end;
    }
    return std::string(at, end);
  }
  return std::string();
}

// Splits at blanks and tabs. Runs of them make no empty fields, and the closing zero counts as a
// separator so that the last field is stored before the loop ends.
std::vector<std::string> Fields(char const* line) {
  std::vector<std::string> fields;
  std::string current;
  for (char const* c = line;; ++c) {
    if (*c == ' ' || *c == '\t' || *c == 0) {
      if (!current.empty()) {
        fields.push_back(current);
        current.clear();
      }
      if (*c == 0) {
        break;
      }
    } else {
      current += *c;
    }
  }
  return fields;
}

// Accepts digits only, so a sign, a hex number or an empty text is refused before strtol could
// turn it into a misleading value.
bool IsDecimal(std::string const& text) {
  if (text.empty()) {
    return false;
  }
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

HWND MainFrameHandle(TDocManager const& manager) {
  TDecoratedMDIFrame* const frame = manager.GetFrameWindow();
  return frame ? frame->GetHandle() : nullptr;
}

} // namespace

void SetHelpCalls(THelpCalls const& calls) {
  // A null member puts the system's own call back, so SetHelpCalls with an empty structure undoes
  // an earlier replacement.
  gHelpCalls.WinHelp = calls.WinHelp ? calls.WinHelp : SystemWinHelp;
  gHelpCalls.ShellOpen = calls.ShellOpen ? calls.ShellOpen : SystemShellOpen;
}

TString<char> TDocManager::GetHelpFileName() {
  if (HelpFileNameFound) {
    return HelpFileName;
  }
  TEarlyInitInfo const* const info = GetEarlyInitInfo();
  // Without a configured help file the result is empty and nothing is remembered, so a later call,
  // made when the start information is there, can still succeed.
  if (info == nullptr || info->HelpFile == nullptr || *info->HelpFile == 0) {
    return TString<char>();
  }
  TFileName const file = TFileName::CreateApplicationRelative(info->HelpFile);
  TFileName const folder = file.GetPath();
  TString<unsigned short> const title = file.GetTitle(true);
  // The folder of the current language is tried first, then English, then the configured path
  // itself. That last one is taken without a test for existence; SystemWinHelp tells the user when
  // it is missing.
  TFileName candidate(folder);
  candidate.Append(TString<char>(LanguageFolder(GetLanguage())).to_wstr().c_str());
  candidate.Append(title.c_str());
  if (!TFile::Exist(candidate, TFile::T_File)) {
    candidate = folder;
    candidate.Append(TString<char>("English").to_wstr().c_str());
    candidate.Append(title.c_str());
    if (!TFile::Exist(candidate, TFile::T_File)) {
      candidate = file;
    }
  }
  HelpFileName = candidate.GetName().to_astr();
  // From here on the name stays fixed, so a language chosen later does not change the help file.
  HelpFileNameFound = true;
  return HelpFileName;
}

// Names the help window that lies nearest to the cursor without covering it. The name is "Popup",
// the column and the row; with the cursor at (500, 500) of a 1024 x 1024 screen the own cell is
// column 1, row 2, and the cell above it wins as "Popup11".
TString<char> TDocManager::ChooseHelpWindow(POINT cursor, RECT const& screen) {
  // An empty or reversed rectangle counts as one pixel wide or high, which keeps the divisions
  // below from dividing by zero.
  long const width = screen.right > screen.left ? screen.right - screen.left : 1;
  long const height = screen.bottom > screen.top ? screen.bottom - screen.top : 1;
  // The origin is subtracted first because a virtual screen may begin at negative coordinates,
  // with a monitor to the left of or above the primary one.
  int const x = static_cast<int>((cursor.x - screen.left) * 1024L / width);
  int const y = static_cast<int>((cursor.y - screen.top) * 1024L / height);
  auto cellRect = [](int column, int row) {
    return RECT{kGridColumns[column], kGridRows[row], kGridColumns[column] + kGridWidths[column],
                kGridRows[row] + kGridHeights[row]};
  };
  int ownColumn = 0;
  int ownRow = 0;
  bool found = false;
  for (int row = 0; row < 5 && !found; ++row) {
    for (int column = 0; column < 4 && !found; ++column) {
      RECT const cell = cellRect(column, row);
      // Since columns overlap, the first match in row order decides: x = 300 lies in columns 0 and
      // 1 and counts as column 0. A cursor in the gap between two rows matches nothing and is
      // treated as being in column 0, row 0.
      if (x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom) {
        ownColumn = column;
        ownRow = row;
        found = true;
      }
    }
  }
  RECT const square{x - kCursorSquare / 2, y - kCursorSquare / 2, x + kCursorSquare / 2,
                    y + kCursorSquare / 2};
  int bestColumn = ownColumn;
  int bestRow = ownRow;
  int bestSum = -1;
  int bestDifference = 0;
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (column == ownColumn && row == ownRow) {
        continue;
      }
      int const dc = column > ownColumn ? column - ownColumn : ownColumn - column;
      int const dr = row > ownRow ? row - ownRow : ownRow - row;
      if (dc > 2 || dr > 2) {
        continue;
      }
      RECT const cell = cellRect(column, row);
      RECT overlap{};
      // Being another cell is not enough: because columns overlap, a neighbour may still reach
      // under the cursor's square and is then left out.
      if (::IntersectRect(&overlap, &cell, &square)) {
        continue;
      }
      int const sum = dc + dr;
      int const difference = dc > dr ? dc - dr : dr - dc;
      // The smallest number of steps wins, and among equals the more diagonal cell: one column and
      // one row away (difference 0) beats two columns away (difference 2). A full tie keeps the
      // cell found first.
      if (bestSum < 0 || sum < bestSum || (sum == bestSum && difference < bestDifference)) {
        bestSum = sum;
        bestDifference = difference;
        bestColumn = column;
        bestRow = row;
        if (sum == 1) {
          // One step is the least possible distance, so the search can stop; the break leaves only
          // the inner loop, and the row value ends the outer one.
          row = 5;
          break;
        }
      }
    }
  }
  char name[16];
  _snprintf(name, sizeof name, "Popup%d%d", bestColumn, bestRow);
  name[sizeof name - 1] = 0;
  return TString<char>(name);
}

// The last argument means something else in each overload: here it asks for posting to the
// manager's thread, in the one with an owner it asks for a popup. A posted request carries data as
// a bare number, so a pointer passed that way must stay valid until the message is handled.
void TDocManager::OpenHelpWindow(unsigned command, ULONG_PTR data, bool post) {
  if (post) {
    ::PostThreadMessageA(ThreadId ? ThreadId : GetThreadId(), kHelpRequestMessage, command,
                         static_cast<LPARAM>(data));
    return;
  }
  OpenHelpWindow(MainFrameHandle(*this), command, data, false);
}

void TDocManager::OpenHelpWindow(HWND owner, unsigned command, ULONG_PTR data, bool popup) {
  TString<char> const file = GetHelpFileName();
  if (file.IsEmpty()) {
    return;
  }
  TString<char> const extension = file.GetExtension();
  // A PDF goes to the shell as a whole document: command and topic are dropped, and HELP_QUIT does
  // nothing because there is no help viewer to close.
  if (_stricmp(extension.c_str(), "pdf") == 0) {
    if (command != HELP_QUIT) {
      gHelpCalls.ShellOpen(file.c_str());
    }
    return;
  }
  // Only popup requests are open to a choice of window; every other command goes to the viewer as
  // it came.
  if (command != kHelpContextPopup) {
    gHelpCalls.WinHelp(owner, file.c_str(), command, data);
    return;
  }
  // SelectContextHelp may overrule the caller: -1 forces a secondary window, 1 forces a popup, and
  // any other value keeps the caller's wish.
  int const choice = SelectContextHelp(static_cast<int>(data));
  if (choice == -1) {
    popup = false;
  } else if (choice == 1) {
    popup = true;
  }
  // A negative key state means the key is down. Shift without Ctrl asks for a secondary window
  // even where a popup was chosen above.
  bool const shiftOnly = ::GetKeyState(VK_SHIFT) < 0 && ::GetKeyState(VK_CONTROL) >= 0;
  if (!shiftOnly && popup) {
    gHelpCalls.WinHelp(owner, file.c_str(), kHelpContextPopup, data);
    return;
  }
  TString<char> window;
  if (data >= kFirstTipTopic) {
    window = "TipDay";
  } else {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RECT const screen{
        ::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
        ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
        ::GetSystemMetrics(SM_YVIRTUALSCREEN) + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    window = ChooseHelpWindow(cursor, screen);
  }
  TString<char> slashed = file;
  // In a WinHelp macro a backslash inside a quoted string is an escape character, so the path is
  // written with forward slashes.
  slashed.ReplaceChar('\\', '/');
  // The fixed text takes 17 characters and the number at most 10, so 48 leaves room for the
  // closing zero. The buffer dies with this function, so a replacement for WinHelp must not keep
  // the pointer.
  std::vector<char> macro(slashed.GetLength() + window.GetLength() + 48, 0);
  _snprintf(macro.data(), macro.size() - 1, "JumpContext(\"%s>%s\",%lu)", slashed.c_str(),
            window.c_str(), static_cast<unsigned long>(data));
  gHelpCalls.WinHelp(owner, file.c_str(), kHelpMacro, reinterpret_cast<ULONG_PTR>(macro.data()));
}

void TDocManager::CmHelpOnHelp() {
  OpenHelpWindow(HELP_HELPONHELP, 0, false);
}

void TDocManager::CmHelpContents() {
  OpenHelpWindow(kHelpFinder, 0, false);
}

// Takes apart the same pair of command and data that OpenHelpWindow packs into its posted message,
// and opens the window directly so that it is not posted again.
LRESULT TDocManager::EvOnHelp(WPARAM command, LPARAM data) {
  OpenHelpWindow(static_cast<unsigned>(command), static_cast<ULONG_PTR>(data), false);
  return 0;
}

// Callback form of DoHelp with both pointers passed as integers. A null manager is ignored here, a
// null request in DoHelp.
LRESULT TDocManager::CB_DoHelp(LONG_PTR manager, LONG_PTR helpInfo) {
  if (manager != 0) {
    reinterpret_cast<TDocManager*>(manager)->DoHelp(reinterpret_cast<HELPINFO*>(helpInfo));
  }
  return 0;
}

std::vector<TDocManager::TContextHelpRecord>
TDocManager::ReadContextHelpTable(TFileName const& file) {
  std::vector<TContextHelpRecord> records;
  if (!TFile::Exist(file, TFile::T_File)) {
    return records;
  }
  unsigned int size = 0;
  void* const data = TFile::LoadFile(file, &size, nullptr, true);
  auto const* const bytes = static_cast<unsigned char const*>(data);
  // A record is eight bytes, low byte first: 05 00 0A 00 E8 03 00 00 is key 5, control 10, context
  // 1000. Building the values byte by byte needs no alignment, and an incomplete record at the end
  // is ignored.
  for (unsigned int at = 0; bytes && at + 8 <= size; at += 8) {
    TContextHelpRecord record{};
    record.Key = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
    record.Control = static_cast<std::uint16_t>(bytes[at + 2] | bytes[at + 3] << 8);
    record.Context = static_cast<std::uint32_t>(bytes[at + 4]) |
                     static_cast<std::uint32_t>(bytes[at + 5]) << 8 |
                     static_cast<std::uint32_t>(bytes[at + 6]) << 16 |
                     static_cast<std::uint32_t>(bytes[at + 7]) << 24;
    records.push_back(record);
  }
  std::free(data);
  return records;
}

void TDocManager::LoadContextHelp() {
  // An empty table counts as not loaded, so a missing or unreadable file is tried again at the
  // next request.
  if (!ContextHelp.empty()) {
    return;
  }
  try {
    ContextHelp = ReadContextHelpTable(TFileName::CreateApplicationRelative(kContextHelpFile));
  } catch (AException&) {
    // An unreadable table is no table: context requests then do nothing.
  }
}

bool TDocManager::FindContextHelp(unsigned short key, unsigned short control,
                                  std::uint32_t* context) {
  LoadContextHelp();
  // The first matching record wins when a pair occurs twice; EditHelpId searches in the same order
  // and so edits the record that was found here.
  for (TContextHelpRecord const& record : ContextHelp) {
    if (record.Key == key && record.Control == control) {
      if (context) {
        *context = record.Context;
      }
      return true;
    }
  }
  return false;
}

// Turns a help request into a table lookup. For a menu item the key stays 0 and the control number
// is the command, so such records are found under key 0.
void TDocManager::DoHelp(HELPINFO* info) {
  if (info == nullptr) {
    return;
  }
  bool const authoring = ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_SHIFT) < 0;
  int const type = info->iContextType;
  unsigned short key = 0;
  bool window = false;
  TWindow* behind = nullptr;
  if (type == HELPINFO_WINDOW || type < 0) {
    if (type == kContextRequest) {
      key = static_cast<unsigned short>(info->dwContextId);
    } else if (type == kKeyedRequest || type == kKeyedRequestOther) {
      // These two request types must come with the larger structure that has a Key behind the
      // usual fields; a plain HELPINFO would be read past its end.
      key = static_cast<unsigned short>(reinterpret_cast<THelpInfoWithKey const*>(info)->Key);
    } else {
      auto const item = static_cast<HWND>(info->hItemHandle);
      // With a control number the handle is the control itself, and the key normally comes from
      // its parent. A control that is a framework window of its own, but not a Dialog, supplies
      // the key instead.
      if (info->iCtrlId != 0) {
        behind = GetWindowPtr(::GetParent(item));
        if (behind == nullptr) {
          return;
        }
        if (TWindow* const own = GetWindowPtr(item); own && dynamic_cast<Dialog*>(own) == nullptr) {
          behind = own;
        }
      } else {
        behind = GetWindowPtr(item);
      }
      if (behind == nullptr || behind->GetHandle() == nullptr) {
        return;
      }
      key = static_cast<unsigned short>(::GetWindowContextHelpId(behind->GetHandle()));
      window = true;
    }
  }
  // The table holds 16-bit numbers, so the control number is cut to match: -1, usual for static
  // texts, is looked up as 65535.
  unsigned short const control = static_cast<unsigned short>(info->iCtrlId);
  std::uint32_t context = 0;
  bool const found = FindContextHelp(key, control, &context);
  // With Ctrl and Shift held no help opens at all; the editor appears only if OnInitInstance found
  // the token header. It also gets requests without a record, with a null context.
  if (authoring) {
    if (HelpAuthoring) {
      EditHelpId(*info, behind, key, control, found ? &context : nullptr);
    }
    return;
  }
  // A request that names neither window nor control has nothing to look up, so the general help is
  // opened instead.
  if (key == 0 && control == 0) {
    OpenHelpWindow(kHelpFinder, 0, false);
    return;
  }
  if (!found) {
    return;
  }
  // These types ask for the topic in the main help window. The rest, kKeyedRequestOther among
  // them, go on as popup requests, where the popup is the default only if the key came from a
  // window.
  if (type == kWindowCommandRequest || type == kKeyedRequest || type == kContextRequest) {
    OpenHelpWindow(kHelpContext, context, false);
    return;
  }
  OpenHelpWindow(MainFrameHandle(*this), kHelpContextPopup, context, window);
}

void TDocManager::EditHelpId(HELPINFO const& info, TWindow* window, unsigned short key,
                             unsigned short control, std::uint32_t const* context) {
  TString<char> token;
  TContextHelpRecord* record = nullptr;
  if (context) {
    for (TContextHelpRecord& each : ContextHelp) {
      if (each.Key == key && each.Control == control) {
        // The editor gets a pointer into ContextHelp, not a copy, so the table must not grow or be
        // reloaded while the pointer is in use.
        record = &each;
        break;
      }
    }
    for (THelpToken const& each : HelpTokens) {
      if (each.Number == static_cast<long>(*context)) {
        token = each.Name.c_str();
        break;
      }
    }
  }
  // The editor is modal: it belongs to the top window of the request.
  TWindow* parent = nullptr;
  if (window && window->GetHandle()) {
    parent = GetWindowPtr(::GetAncestor(window->GetHandle(), GA_ROOT));
  }
  if (parent == nullptr) {
    parent = GetFrameWindow();
  }
  TDialogEditHelpId editor(parent, *this, token, record, key, &info);
  editor.Execute();
}

void TDocManager::OnInitInstance() {
  TFileName const header = TFileName::CreateApplicationRelative(kHelpTokenFile);
  if (!TFile::Exist(header, TFile::T_File)) {
    return;
  }
  // The header's presence alone turns authoring on, even if reading it fails below; the editor
  // then simply has no token names.
  HelpAuthoring = true;
  try {
    TArray<TString<char>> lines;
    TFile::ReadLines(header, lines, false, true);
    for (int i = 0; i < lines.GetNumBusySlots(); ++i) {
      std::vector<std::string> const fields = Fields(lines[i].c_str());
      // A line such as "#define IDH_OPEN 120" gives the name in field 1 and the number in field 2.
      // Further fields, such as a trailing comment, are allowed.
      if (fields.size() >= 3 && IsDecimal(fields[2])) {
        HelpTokens.push_back(THelpToken{fields[1], std::strtol(fields[2].c_str(), nullptr, 10)});
      }
    }
  } catch (AException&) {
    // The authoring tokens only help the author; a damaged header leaves
    // the program running without them.
  }
}

void TDocManager::ShowTipOfTheDay(int mode) {
  try {
    TString<char> const helpFile = GetHelpFileName();
    if (helpFile.IsEmpty()) {
      return;
    }
    // The help file's contents file: its name with the extension "cnt".
    TString<char> contents = helpFile;
    long const dot = contents.FindLast('.');
    // The dot must come after the last separator, or a dot in a folder name would cut the path:
    // "C:\v1.2\app" becomes "C:\v1.2\app.cnt".
    if (dot > contents.FindLastOf("\\/")) {
      contents.CutFrom(static_cast<unsigned long>(dot));
    }
    contents += ".cnt";
    TArray<TString<char>> lines;
    TFile::ReadLines(TFileName(contents.c_str()), lines, false, false);
    std::vector<std::string> oldTips;
    std::vector<std::string> newTips;
    char first = 0;
    bool inFirstGroup = true;
    for (int i = 0; i < lines.GetNumBusySlots(); ++i) {
      char const* const line = lines[i].c_str();
      std::string const tip = FirstTipName(line);
      if (first == 0) {
        if (tip.empty()) {
          continue;
        }
        // The first character of the first tip line marks the first group. That group ends for
        // good at the first line starting differently: tips on two lines with "2", a heading with
        // "1" and another tip with "2" give two old tips and one new.
        first = line[0];
      } else if (inFirstGroup && line[0] != first) {
        inFirstGroup = false;
      }
      if (!tip.empty()) {
        (inFirstGroup ? oldTips : newTips).push_back(tip);
      }
    }
    int const all = static_cast<int>(oldTips.size() + newTips.size());
    int const olds = static_cast<int>(oldTips.size());
    int const news = static_cast<int>(newTips.size());
    int index = TipIndex;
    if (mode == 3) {
      index = all > 0 ? TipIndex % all : TipIndex;
    } else if ((mode & 2) == 0) {
      if (news > 0) {
        index = olds + TipIndex % news;
      }
    } else if (olds > 0) {
      index = TipIndex % olds;
    }
    TipIndex = index;
    // The index counts through the old tips and then the new ones. Without any tips the upper
    // limit is 0, so nothing is shown.
    if (index < 0 || index >= all) {
      return;
    }
    std::string const& name = index < olds ? oldTips[static_cast<std::size_t>(index)]
                                           : newTips[static_cast<std::size_t>(index - olds)];
    TArray<TString<char>> topics;
    TFile::ReadLines(TFileName::CreateApplicationRelative(kTipTopicsFile), topics, false, false);
    for (int i = 0; i < topics.GetNumBusySlots(); ++i) {
      char const* const line = topics[i].c_str();
      // The length check rejects longer names that merely contain this one: "IDH_TIP1" also occurs
      // in "IDH_TIP10", but 8 characters are not 9.
      if (std::strstr(line, name.c_str()) == nullptr || FirstTipName(line).size() != name.size()) {
        continue;
      }
      std::vector<std::string> const fields = Fields(line);
      if (fields.size() != 3 || !IsDecimal(fields[2])) {
        continue;
      }
      OpenHelpWindow(kHelpContextPopup, std::strtoul(fields[2].c_str(), nullptr, 10), false);
      // Moves on only when a number was found for the tip; otherwise the index stays where it was
      // set above.
      ++TipIndex;
      return;
    }
  } catch (AException&) {
    // A tip is a courtesy at start: missing or damaged tip files show none.
  }
}

void TDocManager::CmTipsOnOff() {
  // Bit 1 of Tips stands for new tips and bit 2 for old ones. Any selection is switched off as a
  // whole, and switching on again selects both, whatever was set before.
  Tips = Tips != 0 ? 0 : 3;
}

void TDocManager::CmOldTips() {
  // Clearing the last bit that is set also turns the tips off, since CeTipsOnOff only asks whether
  // Tips is nonzero.
  Tips ^= 2;
}

void TDocManager::CmNewTips() {
  Tips ^= 1;
}

void TDocManager::CeTipsOnOff(TCommandEnabler& enabler) {
  enabler.SetCheck(Tips != 0);
}

void TDocManager::CeOldTips(TCommandEnabler& enabler) {
  enabler.SetCheck((Tips & 2) != 0);
}

void TDocManager::CeNewTips(TCommandEnabler& enabler) {
  enabler.SetCheck((Tips & 1) != 0);
}

void TDocManager::WarnUser(AException const& e, bool post) {
  try {
    // A failure with its own words is shown as they are, and waits for the
    // current message like any other when the caller asks it to.
    TString<char> text = e.why();
    if (!text.IsEmpty()) {
      if (text.GetLength() > kMaxWarningLength) {
        text.KeepLeft(kMaxWarningLength);
      }
    } else {
      auto const* const given = dynamic_cast<TException const*>(&e);
      // OnExceptionMessage works on a copy, because the exception is const here and the handler
      // may change its text. An exception of another type starts from an empty TException.
      TException copy = given ? *given : TException();
      OnExceptionMessage(copy);
      text = copy.GetText();
      if (unsigned long const code = copy.GetErrorCode(); code != 0) {
        char system[1001] = "";
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                         0, system, 1000, nullptr);
        TString<char> message(system);
        // System messages end with a line break, which would split the bracketed text. Code 5 adds
        // the label and then 5 ("Access is denied."); a code without a system text adds nothing.
        message.Trim("\r\n \t");
        if (!message.IsEmpty()) {
          char number[16];
          _snprintf(number, sizeof number, "%lu", code);
          number[sizeof number - 1] = 0;
          text += GetStaticString(kMsgSystemErrorLabel);
          text += number;
          text += " (\"";
          text += message;
          text += "\")";
        }
      }
      text += "\n";
      if (copy.HasSecondText()) {
        text += copy.GetSecondText();
        text += "\n";
      }
    }
    bool first = false;
    {
      TLock const lock(WarningLock);
      WarningQueue().push_back(text);
      // Only the warning that finds the queue empty posts a message, since one run of CmWarnUser
      // shows all that have gathered by then.
      first = WarningQueue().size() == 1;
    }
    // The boxes come after the lock is left: a worker that waits for the
    // lock must never wait for the user-interface thread, which may itself
    // be waiting for the lock.
    HWND const frame = MainFrameHandle(*this);
    // Without a main frame there is no window to post to, so the boxes are shown at once on the
    // calling thread.
    if (post && frame) {
      if (first) {
        ::PostMessageA(frame, WM_COMMAND, kCmWarnUser, 0);
      }
    } else {
      CmWarnUser();
    }
  } catch (...) {
    // A warning that cannot be shown must not become a second failure in the
    // code that only wanted to report the first.
  }
}

void TDocManager::CmWarnUser() {
  {
    TLock const lock(WarningLock);
    // A message box handles messages while it is open, so this command can arrive again in the
    // middle of the loop below. The inner call leaves, and the outer loop picks up the new
    // warnings after its current batch.
    if (WarningReentry > 0) {
      return;
    }
    ++WarningReentry;
  }
  for (;;) {
    std::vector<TString<char>> warnings;
    {
      TLock const lock(WarningLock);
      warnings.swap(WarningQueue());
      if (warnings.empty()) {
        // The empty check and the end of the run share one lock. If they were apart, a warning
        // could be queued between them while its own call still saw a run in progress and left,
        // and it would stay unseen.
        --WarningReentry;
        return;
      }
    }
    for (TString<char> const& warning : warnings) {
      Uvelle::ShowMessageBox(warning.c_str(), GetName(), MB_OK | MB_ICONSTOP);
    }
  }
}

LRESULT TDocManager::EvException(WPARAM, LPARAM exception) {
  // Only a copy this process posted is touched: the message id is fixed and
  // any other process could post it with any address.
  if (std::unique_ptr<TException> const posted = ClaimPostedException(exception)) {
    // The claimed exception is owned by the pointer and freed after the warning has been shown or
    // queued. The warning is not posted again, as this handler already runs from a message.
    WarnUser(*posted, false);
  }
  return 1;
}
