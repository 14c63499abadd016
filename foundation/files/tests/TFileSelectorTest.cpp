/*
 * Tests the file selection dialog and the data around it: the list of recent folders, ownership of
 * file formats and the reading of the buffer the dialog returns. The recent list is shared static
 * state, so the tests that use it destroy it at their start and end. The last test opens the real
 * dialog and steers it from a hook, which types g_answer and presses OK, or cancels when g_answer
 * is empty. Set g_answer before each Select call.
 */
#include "foundation/files/TFileSelector.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commdlg.h>

#include <cstring>
#include <string>

namespace {

std::string Ansi(TFileName const& name) {
  return name.GetName().to_astr().c_str();
}

int CountOf(TFlexList<TFileName> const& list) {
  int n = 0;
  for (TFileName* e = list.GetFirst(); e; e = list.GetNext(e))
    ++n;
  return n;
}

// Counts its living objects, copies included, so a leaked or doubly deleted format shows up as a
// wrong number.
struct TCountedFormat : TFileFormat {
  static int alive;
  TCountedFormat() : TFileFormat("counted") { ++alive; }
  TCountedFormat(TCountedFormat const& other) : TFileFormat(other) { ++alive; }
  ~TCountedFormat() override { --alive; }
  // Returns the counted type, so that clones made through the base class are counted too.
  TObject* CreateClone(void*) const override { return new TCountedFormat(*this); }
};
int TCountedFormat::alive = 0;

// What the hook types into the name box before pressing OK; empty cancels.
std::string g_answer;

UINT_PTR DriveDialog(TFileSelector*, HWND hook, UINT message, WPARAM, LPARAM lParam) {
  // Waits until the dialog reports that its setup is done; text set earlier could be overwritten
  // by it.
  if (message != WM_NOTIFY || reinterpret_cast<NMHDR const*>(lParam)->code != CDN_INITDONE)
    return 0;
  // The hook receives a child window; the dialog that handles the commands is its parent.
  HWND const dialog = GetParent(hook);
  if (g_answer.empty()) {
    // Posted and not sent, so the hook returns before the dialog starts to close.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return 0;
  }
  // SendMessageA returns after the text is set, so the name is in place before the posted IDOK is
  // handled.
  for (int box : {0x47C, 0x480})
    SendMessageA(dialog, CDM_SETCONTROLTEXT, box, reinterpret_cast<LPARAM>(g_answer.c_str()));
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  return 0;
}

BOOL CALLBACK CancelDialog(HWND window, LPARAM) {
  // A longer class name is cut to 15 characters, which still cannot match the dialog class
  // "#32770".
  char className[16] = "";
  GetClassNameA(window, className, sizeof className);
  if (std::strcmp(className, "#32770") == 0)
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  // TRUE keeps the enumeration going, so other dialogs of the thread are reached as well.
  return TRUE;
}

// A dialog the hook failed to close must not block the run.
void CALLBACK CancelTimer(HWND, UINT, UINT_PTR, DWORD) {
  // The modal dialog runs its message loop on this same thread, which is how the timer gets called
  // while Select is still waiting.
  EnumThreadWindows(GetCurrentThreadId(), CancelDialog, 0);
}

std::string MakeTestFolder() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // GetTempPathA ends its result with a backslash, so the name can follow directly.
  std::string folder = std::string(temp) + "SelectorTest";
  CreateDirectoryA(folder.c_str(), nullptr);
  for (char const* name : {"b.txt", "A.txt"}) {
    HANDLE file = CreateFileA((folder + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
  }
  return folder;
}

} // namespace

TEST(TFileSelector, RecentFoldersAreUniqueNewestFirstAndAtMost20) {
  TFileSelector::DestroyPathList();
  // 25 folders go into a list that holds 20, so Folder0 to Folder4 drop off the end and Folder5
  // becomes the last.
  for (int i = 0; i < 25; ++i)
    TFileSelector::AddPathToRecentPathList(TFileName(("C:\\Folder" + std::to_string(i)).c_str()));
  TFlexList<TFileName>* list = TFileSelector::GetPathList();
  EXPECT_EQ(20, CountOf(*list));
  EXPECT_EQ("C:\\Folder24", Ansi(*list->GetFirst()));
  EXPECT_EQ("C:\\Folder5", Ansi(*list->GetLast()));

  // A folder used again moves to the front; a trailing separator and case
  // make no second entry.
  TFileSelector::AddPathToRecentPathList(TFileName("c:\\folder10\\"));
  EXPECT_EQ(20, CountOf(*list));
  EXPECT_EQ("c:\\folder10", Ansi(*list->GetFirst()));
  int equal = 0;
  for (TFileName* e = list->GetFirst(); e; e = list->GetNext(e))
    equal += _stricmp(Ansi(*e).c_str(), "C:\\Folder10") == 0;
  EXPECT_EQ(1, equal);

  // An empty name is ignored.
  TFileSelector::AddPathToRecentPathList(TFileName(""));
  EXPECT_EQ(20, CountOf(*list));
  TFileSelector::DestroyPathList();
}

TEST(TFileSelector, CopiesOwnTheirFileFormats) {
  {
    // The inner scope ends before the final count, so all three selectors have been destroyed by
    // then. Each owns two formats, hence 2, 4 and 6 on the way.
    TFileSelector selector;
    selector.AdoptFileFormat(new TCountedFormat);
    selector.AdoptOriginalFileFormat(new TCountedFormat);
    EXPECT_EQ(2, TCountedFormat::alive);
    TFileSelector copy(selector);
    EXPECT_EQ(4, TCountedFormat::alive);
    EXPECT_NE(selector.GetFileFormat(), copy.GetFileFormat());
    EXPECT_STREQ("counted", copy.GetFileFormat()->m_name.c_str());
    TFileSelector assigned;
    assigned = copy;
    // Self-assignment must not delete the formats it is about to clone.
    assigned = assigned;
    EXPECT_EQ(6, TCountedFormat::alive);
  }
  EXPECT_EQ(0, TCountedFormat::alive);
}

TEST(TFileSelector, ReadsSingleAndMultipleSelections) {
  TFileSelector selector;
  // The written zero and the literal's own terminator together form the double zero that ends the
  // list.
  char const single[] = "D:\\x\\a.txt\0";
  // 5 is the offset of the file name: "D:\x\" takes positions 0 to 4. In the buffer for several
  // files a zero stands at position 4, and the first name again begins at 5.
  ASSERT_TRUE(selector.ReadSelection(single, 5));
  EXPECT_FALSE(selector.HasMultiSelection());
  EXPECT_EQ("D:\\x\\a.txt", Ansi(*selector.m_selectedFiles.GetFirst()));
  EXPECT_EQ("D:\\x", Ansi(selector.m_selectedFolder));

  char const several[] = "D:\\x\0b\0A\0";
  ASSERT_TRUE(selector.ReadSelection(several, 5));
  EXPECT_TRUE(selector.HasMultiSelection());
  // The files come out sorted, not in the buffer's order, where b stands first.
  EXPECT_EQ("D:\\x\\A", Ansi(*selector.m_selectedFiles.GetFirst()));
  EXPECT_EQ("D:\\x\\b", Ansi(*selector.m_selectedFiles.GetLast()));
  EXPECT_EQ("D:\\x", Ansi(selector.m_selectedFolder));

  // Only the final zero is left at offset 5, so there is no file name to read.
  char const folderOnly[] = "D:\\x\0";
  EXPECT_FALSE(selector.ReadSelection(folderOnly, 5));
}

TEST(TFileSelector, DialogRunsFromItsHook) {
  std::string const folder = MakeTestFolder();
  // With no window given, the system picks the timer id itself, and KillTimer needs that id later.
  UINT_PTR const timer = SetTimer(nullptr, 0, 15000, CancelTimer);
  TFileSelector::DestroyPathList();
  TFileSelector::GetPathList();

  TFileSelector selector;
  selector.m_userHook = DriveDialog;
  selector.m_initialFolder = TFileName(folder.c_str());
  g_answer.clear();
  EXPECT_FALSE(selector.Select());
  // Cancelling also returns false, and the code 0 tells it apart from an error.
  EXPECT_EQ(0, selector.m_errorCode);

  selector.m_multipleSelection = true;
  selector.m_fileMustExist = true;
  // Several names must each be quoted. They are typed with b first, although A is expected first
  // in the result.
  g_answer = "\"b.txt\" \"A.txt\"";
  ASSERT_TRUE(selector.Select());
  ASSERT_EQ(2, CountOf(selector.m_selectedFiles));
  EXPECT_EQ(0, _stricmp((folder + "\\A.txt").c_str(),
                        Ansi(*selector.m_selectedFiles.GetFirst()).c_str()));
  EXPECT_EQ(0, _stricmp(folder.c_str(), Ansi(selector.m_selectedFolder).c_str()));
  EXPECT_EQ(0, _stricmp(folder.c_str(), Ansi(*TFileSelector::GetPathList()->GetFirst()).c_str()));

  TFileSelector snapshot;
  // The selector passes its result on to this object, which gets its own copy of the file format.
  selector.m_snapshotTarget = &snapshot;
  g_answer = "b.txt";
  ASSERT_TRUE(selector.Select());
  ASSERT_EQ(1, CountOf(snapshot.m_selectedFiles));
  EXPECT_EQ(Ansi(*selector.m_selectedFiles.GetFirst()), Ansi(*snapshot.m_selectedFiles.GetFirst()));
  EXPECT_NE(selector.GetFileFormat(), snapshot.GetFileFormat());
  // Multiple selection is still allowed here; what counts is that a single file was chosen.
  EXPECT_FALSE(selector.HasMultiSelection());
  EXPECT_EQ(0, _stricmp((folder + "\\b.txt").c_str(),
                        Ansi(*selector.m_selectedFiles.GetFirst()).c_str()));

  KillTimer(nullptr, timer);
  TFileSelector::DestroyPathList();
  DeleteFileA((folder + "\\A.txt").c_str());
  DeleteFileA((folder + "\\b.txt").c_str());
  RemoveDirectoryA(folder.c_str());
}
