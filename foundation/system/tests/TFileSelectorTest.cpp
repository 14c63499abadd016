/*
 * Drives the file selector through real system dialogs without a user. A test installs a hook, and
 * once the dialog reports CDN_INITDONE the hook fills in or reads its controls and posts OK or
 * Cancel, which lets Select return. Hooks and callbacks exchange answers and observations with the
 * tests through globals, which have to be set or cleared before Select. The recent-folder list is
 * shared by the whole process, so tests that fill it empty it at both ends. Preferences, copying
 * and the parsing of selections are tested without opening a dialog.
 */
#include "foundation/system/TFileSelector.h"
#include "foundation/errors/TException.h"
#include "foundation/files/tests/FileTestFolder.h"
#include "foundation/persistence/TConfig.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commdlg.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The result is copied into a std::string before the temporaries end, so callers may keep it.
std::string Ansi(TFileName const& name) {
  return name.GetName().to_astr().c_str();
}

int CountOf(TFlexList<TFileName> const& list) {
  int n = 0;
  for (TFileName* e = list.GetFirst(); e; e = list.GetNext(e))
    ++n;
  return n;
}

// Counts living objects so a test can see leaks and double deletes. The copy constructor has to
// count as well, because CreateClone goes through it; a copy left out would drive the count below
// zero on destruction.
struct TCountedFormat : TFileFormat {
  static int alive;
  TCountedFormat() : TFileFormat("counted") { ++alive; }
  TCountedFormat(TCountedFormat const& other) : TFileFormat(other) { ++alive; }
  ~TCountedFormat() override { --alive; }
  TObject* CreateClone(void*) const override { return new TCountedFormat(*this); }
};
int TCountedFormat::alive = 0;

// What the hook types into the name box before pressing OK; empty cancels.
std::string g_answer;

// The hook window is a child of the file dialog, so messages meant for the dialog go to its
// parent. Returning 0 leaves the message to the dialog's own handling.
UINT_PTR DriveDialog(TFileSelector*, HWND hook, UINT message, WPARAM, LPARAM lParam) {
  // lParam points to an NMHDR only for WM_NOTIFY, so the message has to be tested before the
  // pointer is read.
  if (message != WM_NOTIFY || reinterpret_cast<NMHDR const*>(lParam)->code != CDN_INITDONE)
    return 0;
  HWND const dialog = GetParent(hook);
  if (g_answer.empty()) {
    // Posted and not sent, so the dialog closes only after this notification has returned.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return 0;
  }
  // Both control ids get the text, so the hook need not know which of them this dialog uses as its
  // name box.
  for (int box : {0x47C, 0x480})
    SendMessageA(dialog, CDM_SETCONTROLTEXT, box, reinterpret_cast<LPARAM>(g_answer.c_str()));
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  return 0;
}

// "#32770" is the window class of system dialogs. A failed class query leaves the name empty and
// the window alone; returning TRUE goes on to the thread's other windows.
BOOL CALLBACK CancelDialog(HWND window, LPARAM) {
  char className[16] = "";
  GetClassNameA(window, className, sizeof className);
  if (std::strcmp(className, "#32770") == 0)
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

// A dialog the hook failed to close must not block the run.
void CALLBACK CancelTimer(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), CancelDialog, 0);
}

// The folder has a fixed name, so one left by an earlier run is used again and CREATE_ALWAYS
// empties its files. Callers pass the result to RemoveTestFolder, which knows the same two file
// names.
std::string MakeTestFolder() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string folder = std::string(temp) + "SelectorTest";
  CreateDirectoryA(folder.c_str(), nullptr);
  for (char const* name : {"b.txt", "A.txt"}) {
    HANDLE file = CreateFileA((folder + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
  }
  return folder;
}

std::string DialogText(HWND dialog, int id) {
  char text[MAX_PATH] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Asks the dialog itself for the name, so it works whichever control serves as the name box.
std::string NameBoxText(HWND dialog) {
  char text[MAX_PATH] = "";
  SendMessageA(dialog, CDM_GETSPEC, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// What the type-change callback was told, call by call.
std::string g_typeChanges;

// The value is recorded only for the call made on opening: "txt/open:1;" against a plain "wav;"
// for a later change.
void RecordTypeChange(TFileSelector*, char const* intName, INT_PTR value, int opening) {
  g_typeChanges += std::string(intName) + (opening ? "/open:" + std::to_string(value) : "") + ";";
}

// Picks a type in the system's type box as the user would: the box reports
// the choice when its list closes.
void ChooseType(HWND dialog, int index) {
  // CB_SETCURSEL sends no notification to the parent. Without the WM_COMMAND sent by hand, the
  // dialog would not learn of the new choice.
  HWND const box = GetDlgItem(dialog, 0x470);
  SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELENDOK), reinterpret_cast<LPARAM>(box));
}

// -1 means that the hook never read the box, or that the box had no selection.
int g_shownType = -1;

UINT_PTR ReadTypeAndCancel(TFileSelector*, HWND hook, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_NOTIFY || reinterpret_cast<NMHDR const*>(lParam)->code != CDN_INITDONE)
    return 0;
  HWND const dialog = GetParent(hook);
  g_shownType = static_cast<int>(SendDlgItemMessageA(dialog, 0x470, CB_GETCURSEL, 0, 0));
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  return 0;
}

// The names in the name box after each type change.
std::vector<std::string> g_namesAfterTypeChange;

UINT_PTR ChangeTypes(TFileSelector*, HWND hook, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_NOTIFY || reinterpret_cast<NMHDR const*>(lParam)->code != CDN_INITDONE)
    return 0;
  HWND const dialog = GetParent(hook);
  // The dialog opens on type 0, so 1, 2, 0 makes every step a real change and ends where it began.
  // The messages are sent, not posted, so the name is read after the change has been handled.
  for (int index : {1, 2, 0}) {
    ChooseType(dialog, index);
    g_namesAfterTypeChange.push_back(NameBoxText(dialog));
  }
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  return 0;
}

// Lies in the WM_APP range, which the system leaves to programs, so it cannot be mistaken for one
// of the dialog's own messages.
UINT const kCheckShown = WM_APP + 1;

// What the template's controls showed, read back from the open dialog.
struct TTemplateView {
  // The defaults are values the test does not expect, such as -1 and visible, so a hook that never
  // ran cannot pass.
  int folderCount = -1;
  int chosenFolder = -1;
  std::string folderDisplay;
  bool expandVisible = true;
  std::string okText;
  std::string title;
  int replacedTypes = -1;
  bool systemTypeBoxVisible = true;
} g_view;

// Works in two steps: it reads the controls when the dialog is ready, then posts itself
// kCheckShown to read the texts that are set later, and only then presses OK.
UINT_PTR ReadTemplate(TFileSelector*, HWND hook, UINT message, WPARAM, LPARAM lParam) {
  HWND const dialog = GetParent(hook);
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR const*>(lParam)->code == CDN_INITDONE) {
    // GetDlgItem finds direct children only. The template's controls belong to the hook window,
    // while the system's type box and its replacement belong to the dialog.
    g_view.folderCount = static_cast<int>(SendDlgItemMessageA(hook, 501, CB_GETCOUNT, 0, 0));
    g_view.chosenFolder = static_cast<int>(SendDlgItemMessageA(hook, 501, CB_GETCURSEL, 0, 0));
    g_view.folderDisplay = DialogText(hook, 502);
    g_view.expandVisible = IsWindowVisible(GetDlgItem(hook, 500)) != FALSE;
    g_view.systemTypeBoxVisible = IsWindowVisible(GetDlgItem(dialog, 0x470)) != FALSE;
    // Serves as a flag and not as a count: 0 if the control exists, -1 if not.
    g_view.replacedTypes = GetDlgItem(dialog, 90) ? 0 : -1;
    // The OK text and icon are set when the dialog is first shown.
    PostMessageA(hook, kCheckShown, 0, 0);
  } else if (message == kCheckShown) {
    g_view.okText = DialogText(dialog, IDOK);
    char title[MAX_PATH] = "";
    GetWindowTextA(dialog, title, sizeof title);
    g_view.title = title;
    // b.txt was created by MakeTestFolder, so OK has a real file to return.
    for (int box : {0x47C, 0x480})
      SendMessageA(dialog, CDM_SETCONTROLTEXT, box, reinterpret_cast<LPARAM>("b.txt"));
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  }
  return 0;
}

// Keeps a timer running for the whole test that cancels a dialog left open.
struct TCancelGuard {
  // A timer without a window runs its callback from the thread's message loop, which an open
  // dialog keeps going. The returned id is needed to stop it, and the destructor does so even when
  // an ASSERT leaves the test early.
  UINT_PTR timer = SetTimer(nullptr, 0, 15000, CancelTimer);
  ~TCancelGuard() { KillTimer(nullptr, timer); }
};

// The files go first, since RemoveDirectory removes only an empty folder.
void RemoveTestFolder(std::string const& folder) {
  for (char const* name : {"\\b.txt", "\\A.txt"})
    DeleteFileA((folder + name).c_str());
  RemoveDirectoryA(folder.c_str());
}

} // namespace

TEST(TFileSelector, RecentFoldersAreUniqueNewestFirstAndAtMost20) {
  TFileSelector::DestroyPathList();
  for (int i = 0; i < 25; ++i)
    TFileSelector::AddPathToRecentPathList(TFileName(("C:\\Folder" + std::to_string(i)).c_str()));
  TFlexList<TFileName>* list = TFileSelector::GetPathList();
  // Of Folder0 to Folder24 the five oldest drop out, which leaves 24 at the front and 5 at the
  // end.
  EXPECT_EQ(20, CountOf(*list));
  EXPECT_EQ("C:\\Folder24", Ansi(*list->GetFirst()));
  EXPECT_EQ("C:\\Folder5", Ansi(*list->GetLast()));

  // A folder used again moves to the front; a trailing separator and case
  // make no second entry.
  TFileSelector::AddPathToRecentPathList(TFileName("c:\\folder10\\"));
  EXPECT_EQ(20, CountOf(*list));
  // The entry takes the spelling of the latest use, here in lower case, but without the trailing
  // separator.
  EXPECT_EQ("c:\\folder10", Ansi(*list->GetFirst()));
  int equal = 0;
  for (TFileName* e = list->GetFirst(); e; e = list->GetNext(e))
    equal += _stricmp(Ansi(*e).c_str(), "C:\\Folder10") == 0;
  EXPECT_EQ(1, equal);

  TFileSelector::AddPathToRecentPathList(TFileName(""));
  EXPECT_EQ(20, CountOf(*list));
  TFileSelector::DestroyPathList();
}

// The values of the group "RecentPaths" as "name=value" lines in list order.
std::vector<std::string> RecentPathsValues(TConfig& config) {
  // Returns to the group that was current, so the caller's position is not disturbed. A missing
  // group gives an empty list.
  std::vector<std::string> values;
  TConfigKey* const current = config.GetCurrentKey();
  if (config.MoveDownIfExist("RecentPaths")) {
    for (TConfigKey* key = config.GetFirstKey(); key; key = key->GetNext())
      values.push_back(std::string(key->GetName().c_str()) + "=" + key->GetValue().c_str());
  }
  config.MoveTo(current);
  return values;
}

TEST(TFileSelector, PreferencesKeepStateAndExistingFolders) {
  FileTestFolder f;
  std::vector<std::string> folders;
  // Real folders are needed because loading drops those that do not exist.
  for (int i = 0; i < 22; ++i) {
    folders.push_back(f.Path(("f" + std::to_string(i)).c_str()));
    CreateDirectoryA(folders.back().c_str(), nullptr);
  }
  TConfig stored("Main", TConfig::M_None);
  stored.MoveDown("RecentPaths");
  stored.SetValue(1, "Style");
  stored.SetValue(true, "Exp");
  stored.SetValue(10, "x");
  stored.SetValue(20, "x2");
  stored.SetValue(300, "y");
  stored.SetValue(400, "y2");
  // A folder that is gone is dropped; only indexes 0 to 19 are read.
  stored.SetValue(folders[0].c_str(), "Folder", 0);
  stored.SetValue(f.Path("gone").c_str(), "Folder", 1);
  for (int i = 2; i < 22; ++i)
    stored.SetValue(folders[i - 1].c_str(), "Folder", i);
  // The group is looked up below the current one, so the tree has to stand at its root before
  // loading.
  stored.MoveToRoot();

  TFileSelector::DestroyPathList();
  TConfigKey* const root = stored.GetCurrentKey();
  LoadPrefFileSelection(stored);
  EXPECT_EQ(stored.GetCurrentKey(), root);
  // Index 0 gives f0, index 1 is gone and indexes 2 to 19 give f1 to f18: 1 + 18 = 19 folders.
  EXPECT_EQ(19, CountOf(*TFileSelector::GetPathList()));
  // Loading again adds no second copy.
  LoadPrefFileSelection(stored);
  EXPECT_EQ(19, CountOf(*TFileSelector::GetPathList()));

  // Saving replaces the group, keeps the caller's group current and ends the
  // list of this run.
  // The group is the current group's child.
  TConfig saved("Main", TConfig::M_None);
  TConfigKey* const other = saved.MoveDown("Other");
  saved.MoveDown("RecentPaths");
  // "Old" is not among the expected values below, so a save that merged into the group would show.
  saved.SetValue(5, "Old");
  saved.MoveUp();
  SavePrefFileSelection(saved);
  EXPECT_EQ(saved.GetCurrentKey(), other);
  std::vector<std::string> expected = {"Style=1", "Exp=1", "x=10", "x2=20", "y=300", "y2=400"};
  // The gap left by the missing folder closes: f1 was read from index 2 and is written as Folder1.
  // Index 0 is written as plain "Folder", and the order of the list survives loading and saving.
  for (int i = 0; i < 19; ++i)
    expected.push_back("Folder" + std::string(i ? std::to_string(i) : "") + "=" + folders[i]);
  EXPECT_EQ(RecentPathsValues(saved), expected);
  EXPECT_EQ(0, CountOf(*TFileSelector::GetPathList()));

  // Read back, the same settings come out again.
  LoadPrefFileSelection(saved);
  // Saving emptied the list, so the folders written here can only have come from the tree just
  // loaded.
  TConfig again("Main", TConfig::M_None);
  SavePrefFileSelection(again);
  EXPECT_EQ(RecentPathsValues(again), expected);

  // A tree without the group gives the defaults (and leaves no state behind
  // for the other tests).
  // A tree that makes no groups on its own still gets the group, and what
  // stands beside it stays.
  TConfig empty("Main", TConfig::M_None);
  empty.SetValue(7, "Keep");
  empty.SetAutoCreate(false);
  LoadPrefFileSelection(empty);
  SavePrefFileSelection(empty);
  // Loading a tree without the group must also undo the values of the load before it, such as
  // Style=1 and x=10. No Folder lines follow, as the list is empty.
  EXPECT_EQ(RecentPathsValues(empty),
            (std::vector<std::string>{"Style=-1", "Exp=0", "x=0", "x2=0", "y=0", "y2=0"}));
  EXPECT_EQ(empty.GetValue(0, "Keep"), 7);
  TFileSelector::DestroyPathList();
}

TEST(TFileSelector, CopiesOwnTheirFileFormats) {
  {
    // The inner block destroys all three selectors before the last count is taken.
    TFileSelector selector;
    selector.AdoptFileFormat(new TCountedFormat);
    selector.AdoptOriginalFileFormat(new TCountedFormat);
    EXPECT_EQ(2, TCountedFormat::alive);
    TFileSelector copy(selector);
    // Each selector owns two formats, so the copy brings the count to 4 and the assigned one to 6.
    // Assigning a selector to itself must neither lose nor add any.
    EXPECT_EQ(4, TCountedFormat::alive);
    EXPECT_NE(selector.GetFileFormat(), copy.GetFileFormat());
    EXPECT_STREQ("counted", copy.GetFileFormat()->m_name.c_str());
    TFileSelector assigned;
    assigned = copy;
    assigned = assigned;
    EXPECT_EQ(6, TCountedFormat::alive);
  }
  EXPECT_EQ(0, TCountedFormat::alive);
}

TEST(TFileSelector, ReadsSingleAndMultipleSelections) {
  TFileSelector selector;
  // The second argument is the offset of the first file name. In "D:\x\a.txt" offset 5 is the "a",
  // after a backslash.
  char const single[] = "D:\\x\\a.txt\0";
  ASSERT_TRUE(selector.ReadSelection(single, 5));
  EXPECT_FALSE(selector.HasMultiSelection());
  EXPECT_EQ("D:\\x\\a.txt", Ansi(*selector.m_selectedFiles.GetFirst()));
  EXPECT_EQ("D:\\x", Ansi(selector.m_selectedFolder));

  // With several files a null ends the folder at index 4, the names follow from offset 5, and an
  // empty string ends the list. The result is sorted, so A comes before b although b stands first
  // in the buffer.
  char const several[] = "D:\\x\0b\0A\0";
  ASSERT_TRUE(selector.ReadSelection(several, 5));
  EXPECT_TRUE(selector.HasMultiSelection());
  EXPECT_EQ("D:\\x\\A", Ansi(*selector.m_selectedFiles.GetFirst()));
  EXPECT_EQ("D:\\x\\b", Ansi(*selector.m_selectedFiles.GetLast()));
  EXPECT_EQ("D:\\x", Ansi(selector.m_selectedFolder));

  // Offset 5 is already the closing null here, so there is no file name and the reading fails.
  char const folderOnly[] = "D:\\x\0";
  EXPECT_FALSE(selector.ReadSelection(folderOnly, 5));
}

TEST(TFileSelector, DialogRunsFromItsHook) {
  std::string const folder = MakeTestFolder();
  UINT_PTR const timer = SetTimer(nullptr, 0, 15000, CancelTimer);
  TFileSelector::DestroyPathList();
  TFileSelector::GetPathList();

  TFileSelector selector;
  selector.m_userHook = DriveDialog;
  selector.m_initialFolder = TFileName(folder.c_str());
  // An empty answer makes the hook cancel. Select then returns false with error code 0, which
  // tells a cancelled dialog from a failed one.
  g_answer.clear();
  EXPECT_FALSE(selector.Select());
  EXPECT_EQ(0, selector.m_errorCode);

  selector.m_multipleSelection = true;
  selector.m_fileMustExist = true;
  // Several names are typed into the name box each in its own quotes.
  g_answer = "\"b.txt\" \"A.txt\"";
  ASSERT_TRUE(selector.Select());
  ASSERT_EQ(2, CountOf(selector.m_selectedFiles));
  EXPECT_EQ(0, _stricmp((folder + "\\A.txt").c_str(),
                        Ansi(*selector.m_selectedFiles.GetFirst()).c_str()));
  EXPECT_EQ(0, _stricmp(folder.c_str(), Ansi(selector.m_selectedFolder).c_str()));
  // Only dialogs with a template show and add recent folders.
  EXPECT_EQ(0, CountOf(*TFileSelector::GetPathList()));

  TFileSelector snapshot;
  // After a successful Select the target holds the same files as the selector, but with a file
  // format object of its own.
  selector.m_snapshotTarget = &snapshot;
  g_answer = "b.txt";
  ASSERT_TRUE(selector.Select());
  ASSERT_EQ(1, CountOf(snapshot.m_selectedFiles));
  EXPECT_EQ(Ansi(*selector.m_selectedFiles.GetFirst()), Ansi(*snapshot.m_selectedFiles.GetFirst()));
  EXPECT_NE(selector.GetFileFormat(), snapshot.GetFileFormat());
  // Multiple selection is still allowed, but a single chosen name does not count as one, and the
  // two files of the earlier run are gone.
  EXPECT_FALSE(selector.HasMultiSelection());
  EXPECT_EQ(0, _stricmp((folder + "\\b.txt").c_str(),
                        Ansi(*selector.m_selectedFiles.GetFirst()).c_str()));

  KillTimer(nullptr, timer);
  TFileSelector::DestroyPathList();
  RemoveTestFolder(folder);
}

// Raises once the dialog is up, as a user hook that fails would.
UINT_PTR FailOnceShown(TFileSelector*, HWND, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR const*>(lParam)->code == CDN_INITDONE)
    TExceptionThrower(false).SetAndThrow("hook failed", 7UL);
  return 0;
}

// Only ever sets the flag to true, so the caller has to start it at false.
BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  char className[16] = "";
  GetClassNameA(window, className, sizeof className);
  if (std::strcmp(className, "#32770") == 0)
    *reinterpret_cast<bool*>(found) = true;
  return TRUE;
}

TEST(TFileSelector, FailingHookClosesTheDialogAndReachesTheCaller) {
  TCancelGuard guard;
  for (TFileSelector::TKind kind : {TFileSelector::kOpenDialog, TFileSelector::kSaveDialog}) {
    TFileSelector selector;
    selector.m_kind = kind;
    selector.m_userHook = FailOnceShown;
    // The unsigned difference taken below stays right even if the tick counter wraps in between.
    DWORD const start = GetTickCount();
    try {
      selector.Select();
      ADD_FAILURE() << "the hook's exception was lost";
    } catch (TException const& e) {
      // The exception starts in a hook that the system's dialog calls, yet its text and code must
      // reach the caller of Select unchanged.
      EXPECT_STREQ("hook failed", e.GetText());
      EXPECT_EQ(7UL, e.GetErrorCode());
    }
    // Closed by the failure itself, long before the guard's timer would.
    EXPECT_LT(GetTickCount() - start, 10000UL);
    bool open = false;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&open));
    EXPECT_FALSE(open);
    // A failure that was already delivered must not stay behind, or the next Select could report
    // it again.
    EXPECT_EQ(nullptr, selector.m_boundaryFailure);
    // The selector works again afterwards.
    selector.m_userHook = ReadTypeAndCancel;
    EXPECT_FALSE(selector.Select());
  }
}

TEST(TFileSelector, OpensOnTheGivenTypeWithinTheFilters) {
  TCancelGuard guard;
  TFileSelector selector;
  selector.m_filters.AddSmart("{txt}Text|*.txt");
  selector.m_filters.AddSmart("{wav}Wave|*.wav");
  selector.m_filters.AddSmart("{all}All|*.*");
  selector.m_userHook = ReadTypeAndCancel;
  selector.m_typeChangeCallback = RecordTypeChange;
  // An index outside the three filters is moved to the nearest one: 5 shows type 2 and -1 shows
  // type 0. The callback is told the name in braces, once per opening.
  struct {
    int index;
    int shown;
    char const* told;
  } const cases[] = {{5, 2, "all/open:0;"}, {-1, 0, "txt/open:0;"}, {1, 1, "wav/open:0;"}};
  for (auto const& c : cases) {
    selector.m_filterIndex = c.index;
    g_shownType = -1;
    g_typeChanges.clear();
    EXPECT_FALSE(selector.Select());
    EXPECT_EQ(c.shown, g_shownType) << c.index;
    EXPECT_EQ(c.told, g_typeChanges) << c.index;
  }
}

TEST(TFileSelector, SaveDialogNameFollowsTheChosenType) {
  std::string const folder = MakeTestFolder();
  TCancelGuard guard;
  TFileSelector selector;
  selector.m_kind = TFileSelector::kSaveDialog;
  selector.m_filters.AddSmart("{txt}Text|*.txt");
  selector.m_filters.AddSmart("{wav}Wave|*.wav;*.wave");
  selector.m_filters.AddSmart("{all}All|*.*");
  selector.m_initialFolder = TFileName(folder.c_str());
  selector.m_fileName = TFileName((folder + "\\song.txt").c_str());
  selector.m_userHook = ChangeTypes;
  selector.m_typeChangeCallback = RecordTypeChange;
  g_typeChanges.clear();
  g_namesAfterTypeChange.clear();
  EXPECT_FALSE(selector.Select());
  // The first pattern of a type gives the extension, so "*.wav;*.wave" turns song.txt into
  // song.wav. "*.*" names no extension and leaves the name alone, and going back to the first type
  // restores .txt.
  std::vector<std::string> const expected = {"song.wav", "song.wav", "song.txt"};
  EXPECT_EQ(expected, g_namesAfterTypeChange);
  // One call on opening and one for each of the three changes.
  EXPECT_EQ("txt/open:1;wav;all;txt;", g_typeChanges);
  RemoveTestFolder(folder);
}

TEST(TFileSelector, TemplateShowsRecentFoldersAndTheCurrentFolder) {
  std::string const folder = MakeTestFolder();
  TCancelGuard guard;
  TFileSelector::DestroyPathList();
  // Added first, so it ends up behind C:\windows, at index 1.
  TFileSelector::AddPathToRecentPathList(TFileName(folder.c_str()));
  TFileSelector::AddPathToRecentPathList(TFileName("C:\\windows"));

  TFileSelector selector;
  selector.m_templateId = 7301;
  selector.m_initialFolder = TFileName(folder.c_str());
  selector.m_okText = TString<char>("Take");
  selector.m_title = TString<char>("Pick a label");
  selector.m_replaceTypeBox = true;
  selector.m_filters.AddSmart("{txt}Text|*.txt");
  selector.m_userHook = ReadTemplate;
  g_view = TTemplateView();
  ASSERT_TRUE(selector.Select());

  EXPECT_EQ(2, g_view.folderCount);
  // The box selects the folder the dialog opened in, not the newest entry, which is at index 0.
  EXPECT_EQ(1, g_view.chosenFolder);
  EXPECT_EQ(0, _stricmp(folder.c_str(), g_view.folderDisplay.c_str())) << g_view.folderDisplay;
  // The system resizes the dialog itself, so the expand button stays hidden.
  EXPECT_FALSE(g_view.expandVisible);
  EXPECT_EQ("Take", g_view.okText);
  EXPECT_EQ("Pick a label", g_view.title);
  // The replacement box exists while the system's own type box is hidden.
  EXPECT_EQ(0, g_view.replacedTypes);
  EXPECT_FALSE(g_view.systemTypeBoxVisible);
  EXPECT_EQ(nullptr, selector.m_typeBoxProc);

  // The folder used comes first in the recent folders.
  EXPECT_EQ(0, _stricmp(folder.c_str(), Ansi(*TFileSelector::GetPathList()->GetFirst()).c_str()));
  // The chosen folder moved from second to first place and was not added again, so there are still
  // two entries.
  EXPECT_EQ(2, CountOf(*TFileSelector::GetPathList()));

  TFileSelector::DestroyPathList();
  RemoveTestFolder(folder);
}
