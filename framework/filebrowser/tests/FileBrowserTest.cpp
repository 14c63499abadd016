#include "framework/filebrowser/TFileBrowser.h"

#include "foundation/persistence/TTaggedStream.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/filebrowser/ItemIdList.h"
#include "framework/filebrowser/TFileBrowserPanes.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace UvelleTest;

constexpr int kBrowserId = 300;

// A browser that notes what its hooks hear.
class TTestBrowser : public TFileBrowser {
public:
  TTestBrowser(TWindow* parent, long flags, int view = 1)
      : TFileBrowser(parent, kBrowserId, view, flags) {
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = 1000;
    Attr.H = 400;
  }
  void OnNewSelectedFolder(TFileNameEx const& folder) override {
    Folders.push_back(std::string(TString<char>(folder.GetName().c_str()).c_str()));
  }
  int OnItemMenu(TFileNameEx const&, TFlexList<TFileNameEx> const&, EFileBrowserItemType type,
                 bool inTree, void**) override {
    Menus.push_back({type, inTree});
    return MenuAnswer;
  }
  std::vector<std::string> Folders;
  struct TMenu {
    EFileBrowserItemType Type;
    bool InTree;
  };
  std::vector<TMenu> Menus;
  int MenuAnswer = BrowseNothing;
};

// A folder of the test's own under C:\ with two subfolders, text files of
// 10 bytes, 1 GB and 3 GB (sparse), another file and a shortcut.
class TTestFolder {
public:
  TTestFolder() {
    wchar_t name[64];
    wsprintfW(name, L"C:\\browser%08lx", GetTickCount() ^ GetCurrentProcessId());
    Root = name;
    CreateDirectoryW(Root.c_str(), nullptr);
    CreateDirectoryW((Root + L"\\alpha").c_str(), nullptr);
    CreateDirectoryW((Root + L"\\beta").c_str(), nullptr);
    File(L"small.txt", 10);
    File(L"one.txt", 1ull << 30);
    File(L"three.txt", 3ull << 30);
    File(L"other.dat", 5);
    Shortcut(L"link.lnk", Root + L"\\small.txt");
  }
  ~TTestFolder() {
    for (wchar_t const* name :
         {L"small.txt", L"one.txt", L"three.txt", L"other.dat", L"link.lnk"}) {
      DeleteFileW((Root + L"\\" + name).c_str());
    }
    RemoveDirectoryW((Root + L"\\alpha").c_str());
    RemoveDirectoryW((Root + L"\\beta").c_str());
    RemoveDirectoryW(Root.c_str());
  }
  TFileNameEx Path() const {
    return TFileNameEx(TFileName(reinterpret_cast<unsigned short const*>(Root.c_str())), true,
                       false, true, 0);
  }
  std::wstring Root;

private:
  void File(wchar_t const* name, unsigned long long size) {
    HANDLE const file = CreateFileW((Root + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
  }
  void Shortcut(wchar_t const* name, std::wstring const& target) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
      return;
    }
    link->SetPath(target.c_str());
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      file->Save((Root + L"\\" + name).c_str(), TRUE);
      file->Release();
    }
    link->Release();
  }
};

class FileBrowserTest : public THostTest {
protected:
  void SetUp() override {
    CoInitialize(nullptr);
    THostTest::SetUp();
    MoveWindow(Host.GetHandle(), 0, 0, 1100, 520, TRUE);
  }
  void TearDown() override {
    if (Browser) {
      Browser->Destroy();
      delete Browser;
      Browser = nullptr;
    }
    THostTest::TearDown();
    CoUninitialize();
  }
  TTestBrowser* Make(long flags, int view = 1) {
    Browser = new TTestBrowser(&Host, flags, view);
    EXPECT_TRUE(Browser->Create());
    PumpFor(50);
    return Browser;
  }
  // The titles the list shows, in its order.
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    TFilePane* const list = Browser->GetFilePaneWindow();
    for (int i = 0; i < list->GetNumItem(); ++i) {
      TFileNameEx const* const path = list->PathOf(i);
      names.push_back(path ? TString<char>(path->GetTitle(true).c_str()).c_str() : "?");
    }
    return names;
  }
  TTestBrowser* Browser = nullptr;
};

TEST_F(FileBrowserTest, WithoutATreeTheListFillsTheBrowser) {
  Make(TFileBrowser::kNoTree);
  EXPECT_EQ(Browser->GetFolderPane(), nullptr);
  ASSERT_NE(Browser->GetFilePaneWindow(), nullptr);
  TRect const list = Browser->GetFilePaneWindow()->GetWindowRect();
  TRect const browser = Browser->GetWindowRect();
  EXPECT_EQ(list, browser);
  EXPECT_TRUE(Browser->GetCurrentPath().IsEmpty());
  // Only the two panes are children: no splitter.
  int children = 0;
  for (HWND child = GetWindow(Browser->GetHandle(), GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT)) {
    ++children;
  }
  EXPECT_EQ(children, 1);
}

TEST_F(FileBrowserTest, TheSplitStandsAtItsPercentAndFollowsTheDraggedBar) {
  Browser = new TTestBrowser(&Host, 0);
  Browser->SplitPositionAsPercent() = -5;
  ASSERT_TRUE(Browser->Create());
  PumpFor(50);
  TRect const tree = Browser->GetFolderPaneWindow()->GetWindowRect();
  TRect const browser = Browser->GetWindowRect();
  EXPECT_EQ(tree.Width(), 400);
  EXPECT_EQ(Browser->SplitPositionAsPercent(), 40);
  TRect const list = Browser->GetFilePaneWindow()->GetWindowRect();
  EXPECT_EQ(list.left - browser.left, 400 + TFileBrowser::kSplitterWidth);
  EXPECT_EQ(list.right, browser.right);

  // The bar taken from its middle to x = 300 of the browser.
  POINT from{browser.left + 403, browser.top + 200};
  MoveMouseTo(from);
  LeftButton(true);
  HWND const bar = GetCapture();
  ASSERT_NE(bar, nullptr);
  DragTo(bar, POINT{browser.left + 303, browser.top + 200});
  LeftButton(false);
  PumpFor(30);
  EXPECT_EQ(Browser->SplitPositionAsPercent(), 30);
  TRect const moved = Browser->GetFolderPaneWindow()->GetWindowRect();
  EXPECT_NEAR(moved.Width(), 300, 1);
}

TEST_F(FileBrowserTest, TheSplitAndThePathSurviveInATaggedGroup) {
  Browser = new TTestBrowser(&Host, 0);
  Browser->SplitPositionAsPercent() = 25;
  Browser->SetCurrentPath(TFileNameEx(TFileName("C:\\windows"), true, false, true, 0), false,
                          false);
  TTaggedOutputStream out(true, "T");
  Browser->WriteState(out, 0, "fb", 2);
  out.SetValue(7, "after");
  out.CloseWriting();

  TTestBrowser restored(&Host, 0);
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  EXPECT_FALSE(restored.RestoreState(in, 0, "fb", 0));
  EXPECT_EQ(restored.SplitPositionAsPercent(), 40);
  EXPECT_TRUE(restored.GetCurrentPath().IsEmpty());
  ASSERT_TRUE(restored.RestoreState(in, 0, "fb", 2));
  EXPECT_EQ(restored.SplitPositionAsPercent(), 25);
  EXPECT_STREQ(TString<char>(restored.GetCurrentPath().GetName().c_str()).c_str(), "C:\\windows");
  // The stream's place is kept: the value after the group is read next.
  EXPECT_EQ(in.GetValue(0, "after"), 7);
}

TEST_F(FileBrowserTest, TheListShowsSubfoldersAndMatchingFilesButNoShortcut) {
  TTestFolder folder;
  Make(0);
  // With no pattern: folders only.
  Browser->SetCurrentPath(folder.Path(), false, false);
  PumpFor(30);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_FALSE(Browser->ExistFilesInList());
  ASSERT_FALSE(Browser->Folders.empty());
  EXPECT_STREQ(Browser->Folders.back().c_str(),
               TString<char>(folder.Path().GetName().c_str()).c_str());
  // A shortcut matching a pattern is still left out.
  Browser->AddFilePattern(TString<unsigned short>("*.TXT").c_str(), false);
  Browser->AddFilePattern(TString<unsigned short>("*.lnk").c_str(), true);
  PumpFor(30);
  EXPECT_EQ(Listed(),
            (std::vector<std::string>{"alpha", "beta", "one.txt", "small.txt", "three.txt"}));
  EXPECT_TRUE(Browser->ExistFilesInList());
  EXPECT_EQ(Browser->GetFilePaneWindow()->GetFolderCount(), 2);
  EXPECT_EQ(Browser->GetFilePaneWindow()->GetFileCount(), 3);
}

TEST_F(FileBrowserTest, TheSizeColumnSortsLargestFirstThenSmallestWithFoldersFirst) {
  TTestFolder folder;
  Make(0);
  Browser->AddFilePattern(TString<unsigned short>("*.txt").c_str(), false);
  Browser->SetCurrentPath(folder.Path(), false, false);
  PumpFor(30);
  TFilePane* const list = Browser->GetFilePaneWindow();
  ListView_SetColumnWidth(list->GetHandle(), 1, 120);
  list->OnColumnClick(1);
  EXPECT_TRUE(Browser->IsInverseSort());
  EXPECT_EQ(Listed(),
            (std::vector<std::string>{"three.txt", "one.txt", "small.txt", "beta", "alpha"}));
  EXPECT_EQ(list->GetArrowColumn(), 1);
  list->OnColumnClick(1);
  EXPECT_EQ(Listed(),
            (std::vector<std::string>{"alpha", "beta", "small.txt", "one.txt", "three.txt"}));
  // The name column: folders and files in the shell's order.
  list->OnColumnClick(0);
  EXPECT_FALSE(Browser->IsInverseSort());
  EXPECT_EQ(list->GetArrowColumn(), 0);
  // The size column's text is the file's size.
  char text[64] = {};
  std::vector<std::string> const names = Listed();
  int const three =
      static_cast<int>(std::find(names.begin(), names.end(), "three.txt") - names.begin());
  ListView_GetItemText(list->GetHandle(), three, 1, text, sizeof text);
  EXPECT_NE(text[0], 0);
}

TEST_F(FileBrowserTest, ASelectionIsOneFolderOrAnyNumberOfFiles) {
  TTestFolder folder;
  Make(0);
  Browser->AddFilePattern(TString<unsigned short>("*.txt").c_str(), false);
  Browser->SetCurrentPath(folder.Path(), false, false);
  PumpFor(30);
  TFilePane* const list = Browser->GetFilePaneWindow();
  std::vector<std::string> const names = Listed();
  auto index = [&](char const* name) {
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  auto add = [&](char const* name) {
    ListView_SetItemState(list->GetHandle(), index(name), LVIS_SELECTED, LVIS_SELECTED);
  };
  list->SelectItem(index("alpha"), true, true);
  add("one.txt");
  add("beta");
  EXPECT_EQ(list->GetNumSelectedItem(), 1);
  EXPECT_TRUE(list->IsSelected(index("alpha")));
  list->SelectItem(index("one.txt"), true, true);
  add("three.txt");
  add("alpha");
  EXPECT_EQ(list->GetNumSelectedItem(), 2);
  EXPECT_FALSE(list->IsSelected(index("alpha")));
  // Selecting all takes every file and drops the folders.
  list->SelectItem(index("beta"), true, true);
  Browser->SelectAllFiles();
  EXPECT_EQ(list->GetNumSelectedItem(), 3);
  EXPECT_FALSE(list->IsSelected(index("beta")));
}

TEST_F(FileBrowserTest, ArrowKeysInTheTreeFillTheListOnlyWhereTheyRest) {
  TTestFolder folder;
  Make(0);
  Browser->SetCurrentPath(folder.Path(), false, false);
  TFolderPane* const tree = Browser->GetFolderPaneWindow();
  tree->Expand(tree->GetSelectedItem(), TVE_EXPAND);
  PumpFor(30);
  tree->SetFocus();
  size_t const before = Browser->Folders.size();
  Key(VK_DOWN, true);
  Key(VK_DOWN, false);
  Pump();
  EXPECT_EQ(Browser->Folders.size(), before);
  EXPECT_TRUE(PumpUntil([&] { return Browser->Folders.size() == before + 1; }, 1000));
  EXPECT_NE(Browser->Folders.back().find("alpha"), std::string::npos);
}

TEST_F(FileBrowserTest, TheRecycleBinPrintersAndInternetNeverShowInTheTree) {
  Make(0);
  TFolderPane* const tree = Browser->GetFolderPaneWindow();
  ASSERT_NE(tree->GetRoot(), nullptr);
  int shown = 0;
  for (int csidl : {CSIDL_BITBUCKET, CSIDL_PRINTERS, CSIDL_INTERNET}) {
    ITEMIDLIST* hidden = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &hidden))) {
      continue;
    }
    for (HTREEITEM child = tree->GetChildItem(tree->GetRoot()); child;
         child = tree->GetNextBrother(child)) {
      TShellItem* const record = tree->RecordOf(child);
      ASSERT_NE(record, nullptr);
      EXPECT_FALSE(AreItemIdListsEqual(record->Absolute, hidden)) << csidl;
      ++shown;
    }
    FreeItemIdList(hidden);
  }
  // The desktop does have children: the computer folder at least.
  EXPECT_GT(shown, 0);
}

TEST_F(FileBrowserTest, WhatTheHooksRefuseIsNotDone) {
  TTestFolder folder;
  Make(0);
  Browser->SetCurrentPath(folder.Path(), false, false);
  PumpFor(30);
  TFolderPane* const tree = Browser->GetFolderPaneWindow();
  // No renaming where the owner does not allow it.
  TFileNameEx alpha = folder.Path();
  alpha.Append(TString<unsigned short>("alpha").c_str());
  Browser->EditItemName(alpha, false);
  Browser->EditItemName(folder.Path(), true);
  EXPECT_EQ(tree->GetEditControl(), nullptr);
  EXPECT_EQ(Browser->GetFilePaneWindow()->GetEditControl(), nullptr);
  // Opening as a document is no answer from the tree.
  Browser->MenuAnswer = BrowseOpenAsDocument;
  TString<char> const before(Browser->GetCurrentPath().GetName().c_str());
  RECT item{};
  TreeView_GetItemRect(tree->GetHandle(), tree->GetSelectedItem(), &item, TRUE);
  POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(tree->GetHandle(), &p);
  MoveMouseTo(p);
  // Both go before the tree runs: it follows a pressed right button in a
  // loop of its own.
  SendMouseButton(MOUSEEVENTF_RIGHTDOWN);
  SendMouseButton(MOUSEEVENTF_RIGHTUP);
  PumpFor(100);
  ASSERT_EQ(Browser->Menus.size(), 1u);
  EXPECT_TRUE(Browser->Menus[0].InTree);
  EXPECT_EQ(Browser->Menus[0].Type, BrowseFolderItem);
  EXPECT_STREQ(TString<char>(Browser->GetCurrentPath().GetName().c_str()).c_str(), before.c_str());
  EXPECT_EQ(GetForegroundWindow(), Host.GetHandle());
}

} // namespace
