#include "framework/filebrowser/TFileBrowser.h"

#include "foundation/persistence/TTaggedStream.h"
#include "foundation/system/TFileSelector.h"
#include "foundation/text/StringUtilities.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/docview/tests/DocViewTestSupport.h"
#include "framework/filebrowser/ItemIdList.h"
#include "framework/filebrowser/TFileBrowserPanes.h"
#include "framework/frames/TDropTarget.h"
#include "framework/graphics/TImageList.h"
#include "framework/window/TMouseAction.h"
#include "framework/window/TPopupText.h"
#include "framework/window/TUIThreadData.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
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

// Lists the text files of the test folder.
void ListTextFiles(TFileBrowser& browser, TTestFolder const& folder) {
  browser.AddFilePattern(TString<unsigned short>("*.txt").c_str(), false);
  browser.SetCurrentPath(folder.Path(), false, false);
  PumpFor(30);
}

class FileBrowserTest : public THostTest {
protected:
  void SetUp() override {
    CoInitialize(nullptr);
    THostTest::SetUp();
    MoveWindow(Host.GetHandle(), 0, 0, 1100, 520, TRUE);
  }
  void TearDown() override {
    Dispose(Browser);
    THostTest::TearDown();
    CoUninitialize();
  }
  // Creates a browser the test made in the host and lets its panes fill.
  template <class TBrowser> static TBrowser* Created(TBrowser* browser) {
    EXPECT_TRUE(browser->Create());
    PumpFor(50);
    return browser;
  }
  template <class TBrowser> static void Dispose(TBrowser*& browser) {
    if (browser) {
      browser->Destroy();
      delete browser;
      browser = nullptr;
    }
  }
  TTestBrowser* Make(long flags, int view = 1) {
    Browser = new TTestBrowser(&Host, flags, view);
    return Created(Browser);
  }
  // What a browser's list shows, in its order, each entry as `name` gives it.
  template <class TName>
  static std::vector<std::string> ListedIn(TFileBrowser& browser, TName name) {
    std::vector<std::string> names;
    TFilePane* const list = browser.GetFilePaneWindow();
    for (int i = 0; i < list->GetNumItem(); ++i) {
      TFileNameEx const* const path = list->PathOf(i);
      names.push_back(path ? name(*path) : "?");
    }
    return names;
  }
  // The titles the list shows, in its order.
  std::vector<std::string> Listed() {
    return ListedIn(*Browser, [](TFileNameEx const& path) -> std::string {
      return TString<char>(path.GetTitle(true).c_str()).c_str();
    });
  }
  // Makes the window of a browser of the test's own kind and shows the folder
  // in it, the list filtered by the pattern when there is one; null when the
  // window could not be made.
  template <class TKind>
  TKind* Show(TKind* browser, TTestFolder const& folder, char const* pattern, bool select) {
    Browser = browser;
    if (!Browser->Create()) {
      return nullptr;
    }
    PumpFor(50);
    if (pattern) {
      Browser->AddFilePattern(TString<unsigned short>(pattern).c_str(), false);
    }
    Browser->SetCurrentPath(folder.Path(), false, select);
    PumpFor(30);
    return browser;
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
  ListTextFiles(*Make(0), folder);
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
  ListTextFiles(*Make(0), folder);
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

// Keys typed once a tracked menu shows; a menu still open a second later is
// ended, so that a lost key fails the test instead of blocking it.
std::vector<WORD> gMenuKeys;
void CALLBACK TypeMenuKeys(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  for (WORD key : gMenuKeys) {
    SendKey(key, true);
    SendKey(key, false);
  }
}
void CALLBACK EndTheMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  EndMenu();
}
void TypeInMenu(std::vector<WORD> keys) {
  gMenuKeys = std::move(keys);
  SetTimer(nullptr, 0, 300, TypeMenuKeys);
  SetTimer(nullptr, 0, 1300, EndTheMenu);
}

std::string Narrow(TFileName const& name) {
  return TString<char>(name.GetName().c_str()).c_str();
}

TEST_F(FileBrowserTest, RecentPathsComeFromTheFileSelectorsList) {
  TTestFolder folder;
  Make(0);
  TFileSelector::DestroyPathList();
  // Nothing to offer: no menu and an empty answer.
  EXPECT_TRUE(Browser->SelectRecentPathFromMenu(Browser, 0, nullptr).IsEmpty());

  TFileNameEx alpha = folder.Path();
  alpha.Append(TString<unsigned short>("alpha").c_str());
  Browser->SetCurrentPath(alpha, false, false);
  PumpFor(30);
  Browser->AddCurrentPathToRecentPathList();
  TFileNameEx beta = folder.Path();
  beta.Append(TString<unsigned short>("beta").c_str());
  Browser->AddPathToRecentPathList(beta);
  TFlexList<TFileName>* const paths = TFileSelector::GetPathList();
  ASSERT_EQ(paths->GetCount(), 2);
  EXPECT_EQ(Narrow(*paths->GetFirst()), Narrow(beta));

  // The most recent one is shown, without collapsing the tree.
  Browser->SetCurrentPathAsLruPath(true);
  PumpFor(30);
  EXPECT_EQ(Narrow(Browser->GetCurrentPath()), Narrow(beta));
  EXPECT_EQ(GetFocus(), Browser->GetFilePaneWindow()->GetHandle());

  // The menu lists them newest first; the second is alpha.
  TypeInMenu({VK_DOWN, VK_DOWN, VK_RETURN});
  TFileNameEx const chosen = Browser->SelectRecentPathFromMenu(Browser, 0, nullptr);
  EXPECT_EQ(Narrow(chosen), Narrow(alpha));
  EXPECT_TRUE(chosen.IsFolder());
  PumpFor(1100);
  TypeInMenu({VK_ESCAPE});
  EXPECT_TRUE(Browser->SelectRecentPathFromMenu(Browser, 0, nullptr).IsEmpty());
  PumpFor(1100);
  TFileSelector::DestroyPathList();
}

// A browser over a hierarchy of its owner's: a root "Projects" with the
// folders "Music" (holding "Live" and three files, two of them marked
// selected) and "Video", and the tree's state image 3 for "Music".
class TAltBrowser : public TFileBrowser {
public:
  explicit TAltBrowser(TWindow* parent, long flags)
      : TFileBrowser(parent, kBrowserId, 1, flags | kAlternative) {
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = 1000;
    Attr.H = 400;
  }
  TFileNameEx GetRootFolder(int* icon, int* openIcon) const override {
    *icon = 0;
    *openIcon = 0;
    return TFileNameEx(TFileName("Projects"), true, false, true, 0);
  }
  void CollectFilesInFolder(TFileNameEx const& folder, TFlexList<TFileNameEx>& items,
                            bool foldersOnly) override {
    std::string const name = Narrow(folder);
    Asked.push_back(name + (foldersOnly ? " folders" : " all"));
    auto add = [&](char const* path, bool isFolder, bool selected, bool sub) {
      if (isFolder || !foldersOnly) {
        items.Append(new TFileNameEx(TFileName(path), isFolder, selected, sub, 0));
      }
    };
    if (name.empty()) {
      add("Video", true, false, false);
      add("Music", true, false, true);
    } else if (name == "Music") {
      add("Music\\b.wav", false, true, false);
      add("Music\\Live", true, false, false);
      add("Music\\c.wav", false, false, false);
      add("Music\\a.wav", false, true, false);
    }
  }
  void OnSetSelection(TFileNameEx const& folder, TFileNameEx const& item, bool selected) override {
    Stored[Narrow(item)] = selected;
    StoredFolder = Narrow(folder);
  }
  int GetFolderStateIndex(TFileNameEx const& folder, ESpecialFolderItem,
                          unsigned short const*) const override {
    return Narrow(folder) == "Music" ? 3 : -1;
  }
  bool IsFilePaneItemChecked(TFileNameEx const& item) const override {
    return Checked.count(Narrow(item)) != 0;
  }
  void OnCheckedFilePaneItem(TFileNameEx const& item, bool on) override {
    Ticks.push_back(Narrow(item) + (on ? " on" : " off"));
  }
  std::vector<std::string> Asked;
  std::map<std::string, bool> Stored;
  std::string StoredFolder;
  std::set<std::string> Checked;
  std::vector<std::string> Ticks;
};

class FileBrowserAltTest : public FileBrowserTest {
protected:
  void TearDown() override {
    Dispose(Alt);
    FileBrowserTest::TearDown();
  }
  TAltBrowser* MakeAlt(long flags) {
    Alt = new TAltBrowser(&Host, flags);
    return Created(Alt);
  }
  std::vector<std::string> AltListed() {
    return ListedIn(*Alt, [](TFileNameEx const& path) { return Narrow(path); });
  }
  TAltBrowser* Alt = nullptr;
};

TEST_F(FileBrowserAltTest, TheOwnersHierarchyFillsTreeAndList) {
  MakeAlt(0);
  TFolderPane* const tree = Alt->GetFolderPaneWindow();
  EXPECT_STREQ(tree->GetItemName(tree->GetRoot()).c_str(), "Projects");
  // The root's children as the owner gave them; only "Music" can open.
  HTREEITEM const video = tree->GetChildItem(tree->GetRoot());
  ASSERT_NE(video, nullptr);
  HTREEITEM const music = tree->GetNextBrother(video);
  ASSERT_NE(music, nullptr);
  EXPECT_STREQ(tree->GetItemName(music).c_str(), "Music");

  Alt->SetCurrentPath(TFileNameEx(TFileName("music"), true, false, true, 0), true, false);
  PumpFor(30);
  EXPECT_EQ(Narrow(Alt->GetCurrentPath()), "Music");
  EXPECT_NE(std::find(Alt->Asked.begin(), Alt->Asked.end(), "Music all"), Alt->Asked.end());
  // Folders first, then files by title.
  EXPECT_EQ(AltListed(), (std::vector<std::string>{"Music\\Live", "Music\\a.wav", "Music\\b.wav",
                                                   "Music\\c.wav"}));
  EXPECT_EQ(Alt->GetFilePaneWindow()->GetFolderCount(), 1);
  EXPECT_EQ(Alt->GetFilePaneWindow()->GetFileCount(), 3);

  // A path below: each element found by its label.
  Alt->SetCurrentPath(TFileNameEx(TFileName("Music\\Live"), true, false, false, 0), true, false);
  PumpFor(30);
  EXPECT_EQ(Narrow(Alt->GetCurrentPath()), "Music\\Live");
  EXPECT_TRUE(AltListed().empty());
  EXPECT_TRUE(Alt->CanGoUpOneLevel());
  Alt->GoUpOneLevel();
  PumpFor(30);
  EXPECT_EQ(Narrow(Alt->GetCurrentPath()), "Music");
}

TEST_F(FileBrowserAltTest, SelectionsAreStoredAndRestoredThroughTheOwner) {
  MakeAlt(0);
  Alt->SetCurrentPath(TFileNameEx(TFileName("Music"), true, false, true, 0), true, false);
  PumpFor(30);
  TFilePane* const list = Alt->GetFilePaneWindow();
  ASSERT_EQ(list->GetNumItem(), 4);
  list->SelectItem(0, true, true); // the folder "Live"
  // The owner's marks: a.wav and b.wav, and the folder goes.
  Alt->RestoreFilePaneSelections();
  std::vector<std::string> const names = AltListed();
  std::vector<std::string> selected;
  for (int i = 0; i < list->GetNumItem(); ++i) {
    if (list->IsSelected(i)) {
      selected.push_back(names[static_cast<size_t>(i)]);
    }
  }
  EXPECT_EQ(selected, (std::vector<std::string>{"Music\\a.wav", "Music\\b.wav"}));

  list->SelectItem(3, true, true); // c.wav alone
  Alt->StoreFilePaneSelections();
  EXPECT_EQ(Alt->StoredFolder, "Music");
  EXPECT_EQ(Alt->Stored, (std::map<std::string, bool>{{"Music\\Live", false},
                                                      {"Music\\a.wav", false},
                                                      {"Music\\b.wav", false},
                                                      {"Music\\c.wav", true}}));
}

TEST_F(FileBrowserAltTest, CheckBoxesAndStateImagesFollowTheOwner) {
  MakeAlt(TFileBrowser::kListCheckBoxes);
  Alt->Checked.insert("Music\\b.wav");
  Alt->SetCurrentPath(TFileNameEx(TFileName("Music"), true, false, true, 0), true, false);
  PumpFor(30);
  TFilePane* const list = Alt->GetFilePaneWindow();
  auto ticked = [&](int i) { return ListView_GetCheckState(list->GetHandle(), i) != 0; };
  EXPECT_FALSE(ticked(1));
  // The owner ticks a.wav: the box follows, and the owner is not told back.
  Alt->Checked.insert("Music\\a.wav");
  Alt->UpdateCheckStatus(TFileNameEx(TFileName("MUSIC\\A.WAV"), false, false, false, 0));
  EXPECT_TRUE(ticked(1));
  EXPECT_FALSE(ticked(3));
  EXPECT_TRUE(Alt->Ticks.empty());
  // A person's click on c.wav's box is told.
  RECT box{};
  ListView_GetItemRect(list->GetHandle(), 3, &box, LVIR_ICON);
  POINT p{box.left - 8, (box.top + box.bottom) / 2};
  ClientToScreen(list->GetHandle(), &p);
  MoveMouseTo(p);
  LeftButton(true);
  LeftButton(false);
  PumpFor(50);
  EXPECT_TRUE(ticked(3));
  EXPECT_EQ(Alt->Ticks, (std::vector<std::string>{"Music\\c.wav on"}));

  // The tree's state images again from the owner.
  TFolderPane* const tree = Alt->GetFolderPaneWindow();
  Alt->ResetTreeItemStates();
  HTREEITEM const music = tree->GetNextBrother(tree->GetChildItem(tree->GetRoot()));
  EXPECT_EQ(TreeView_GetItemState(tree->GetHandle(), music, TVIS_STATEIMAGEMASK),
            INDEXTOSTATEIMAGEMASK(3));
  EXPECT_EQ(TreeView_GetItemState(tree->GetHandle(), tree->GetRoot(), TVIS_STATEIMAGEMASK), 0u);
}

// A browser that takes what is dropped of type 5 and notes where it went.
class TDropBrowser : public TTestBrowser {
public:
  TDropBrowser(TWindow* parent, long flags) : TTestBrowser(parent, flags) {}
  bool AcceptDropItem(TDropableItem const& item) override { return item.Type == 5; }
  void OnDropSource(TDropableItem const& item) override {
    Dropped.push_back(std::to_string(item.Type) + " " + Narrow(GetDestFolder()));
  }
  std::vector<std::string> Dropped;
};

TEST_F(FileBrowserTest, ThePanesTakeDropsIntoTheFolderUnderTheCursor) {
  TTestFolder folder;
  auto* const browser = new TDropBrowser(&Host, TFileBrowser::kAcceptDrops);
  ASSERT_TRUE(Show(browser, folder, "*.txt", false));
  TFilePane* const list = Browser->GetFilePaneWindow();
  TFolderPane* const tree = Browser->GetFolderPaneWindow();
  std::vector<std::string> const names = Listed();
  auto index = [&](char const* name) {
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  auto overListItem = [&](int i) {
    RECT r{};
    ListView_GetItemRect(list->GetHandle(), i, &r, LVIR_LABEL);
    POINT p{r.left + 5, (r.top + r.bottom) / 2};
    ClientToScreen(list->GetHandle(), &p);
    MoveMouseTo(p);
  };
  std::string const current = Narrow(folder.Path());
  TDropableItem const item(nullptr, 5, nullptr);

  BeginDragAndDropAction();
  // Over a folder of the list: into that folder, which is highlighted.
  overListItem(index("alpha"));
  EXPECT_EQ(FindDropTarget(item, -1, nullptr, false), DropRegion);
  EXPECT_EQ(g_currentDropTarget, static_cast<TDropTarget*>(list));
  EXPECT_EQ(Narrow(Browser->GetDestFolder()), current + "\\alpha");
  EXPECT_EQ(Narrow(Browser->GetDestItem()), current + "\\alpha");
  EXPECT_EQ(list->GetDropHighlight(), index("alpha"));
  EXPECT_NE(ListView_GetItemState(list->GetHandle(), index("alpha"), LVIS_DROPHILITED), 0u);
  // Over a file: into the current folder; the file is a target only while
  // files may be reordered (the details view allows it).
  overListItem(index("small.txt"));
  EXPECT_EQ(FindDropTarget(item, -1, nullptr, false), DropRegion);
  EXPECT_EQ(Narrow(Browser->GetDestFolder()), current);
  EXPECT_TRUE(Browser->GetDestItem().IsEmpty());
  EXPECT_EQ(list->GetDropTarget(), index("small.txt"));
  Browser->SetCanReorderFiles(false);
  overListItem(index("one.txt"));
  EXPECT_EQ(FindDropTarget(item, -1, nullptr, false), DropRegion);
  EXPECT_EQ(list->GetDropTarget(), -1);
  EXPECT_EQ(list->GetDropHighlight(), -1);
  // Something the browser refuses: no drop, and the list is left.
  TDropableItem const other(nullptr, 6, nullptr);
  EXPECT_EQ(FindDropTarget(other, -1, nullptr, false), NoDropRegion);
  EXPECT_EQ(g_currentDropTarget, nullptr);
  // Over the tree's selected folder; the list's highlight has gone.
  RECT r{};
  TreeView_GetItemRect(tree->GetHandle(), tree->GetSelectedItem(), &r, TRUE);
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(tree->GetHandle(), &p);
  MoveMouseTo(p);
  EXPECT_EQ(FindDropTarget(item, -1, nullptr, false), DropRegion);
  EXPECT_EQ(g_currentDropTarget, static_cast<TDropTarget*>(tree));
  EXPECT_EQ(Narrow(Browser->GetDestFolder()), current);
  EXPECT_EQ(tree->GetDropHighlight(), tree->GetSelectedItem());
  // The drop, as a drag source makes it.
  g_currentDropTarget->OnMovingOverDropRegion(TDropableItem(), nullptr);
  g_currentDropTarget->OnDropSource(item, 0);
  EndDragAndDropAction();
  EXPECT_EQ(tree->GetDropHighlight(), nullptr);
  EXPECT_EQ(browser->Dropped, (std::vector<std::string>{"5 " + current}));
}

TEST_F(FileBrowserTest, APaneKeepsTheCallersCursorForItsOwnItemsAndRefusesWithoutTheFlag) {
  TTestFolder folder;
  auto* const browser = new TDropBrowser(&Host, 0);
  ASSERT_TRUE(Show(browser, folder, nullptr, false));
  TFilePane* const list = Browser->GetFilePaneWindow();
  POINT p = CentreOf(list->GetHandle());
  MoveMouseTo(p);
  BeginDragAndDropAction();
  // Without flag 0x8 nothing is taken.
  EXPECT_EQ(FindDropTarget(TDropableItem(nullptr, 5, nullptr), -1, nullptr, false), NoDropRegion);
  // The list's own item: no region, and no target is current.
  EXPECT_EQ(static_cast<int>(FindDropTarget(TDropableItem(list, 5, nullptr), -1, nullptr, true)),
            1);
  EXPECT_EQ(g_currentDropTarget, nullptr);
  EXPECT_EQ(list->GetDropCode(), 1);
  EndDragAndDropAction();
}

// What a drag out of the panes did: the owner's hook and the action it made.
struct TDragLog {
  int Starts = 0;
  std::vector<std::string> Items;
  std::vector<bool> Marked;
  bool InTree = false;
  bool Several = false;
  int Moves = 0;
  bool SawImage = false;
  int Ups = 0;
  int Ended = 0;
};

class TDragAction : public TMouseAction {
public:
  TDragAction(TPoint const& start, TDragLog& log) : TMouseAction(start, 5), Log(log) {}
  ~TDragAction() override { ++Log.Ended; }
  void OnMouseMove() override {
    ++Log.Moves;
    Log.SawImage = Log.SawImage || GetSubAction() != nullptr;
  }
  bool OnButtonUp() override {
    ++Log.Ups;
    return true;
  }

private:
  TDragLog& Log;
};

class TDragBrowser : public TTestBrowser {
public:
  TDragBrowser(TWindow* parent, long flags) : TTestBrowser(parent, flags) {}
  TMouseAction* OnStartMouseActionEx(EMouseButton, unsigned, TPoint const& point,
                                     TFlexList<TFileNameEx> const& items, bool inTree,
                                     bool several) override {
    ++Log.Starts;
    Log.Items.clear();
    Log.Marked.clear();
    for (TFileNameEx* item = items.GetFirst(); item; item = items.GetNext(item)) {
      Log.Items.push_back(TString<char>(item->GetTitle(true).c_str()).c_str());
      Log.Marked.push_back(item->IsSelected());
    }
    Log.InTree = inTree;
    Log.Several = several;
    return new TDragAction(point, Log);
  }
  TDragLog Log;
};

INPUT MouseInput(POINT const& at, DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return input;
}

POINT gLetGoAt{};
void CALLBACK LetGo(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  INPUT up = MouseInput(gLetGoAt, MOUSEEVENTF_LEFTUP);
  SendInput(1, &up, sizeof up);
}

// A person's press, drag and release from one screen point to another. The
// press goes with the first moves: the pane follows a pressed button in a
// loop of its own until the pointer leaves the press's neighbourhood. A
// guard lets the button go after three seconds whatever happened, so that a
// lost move fails the test instead of holding it in that loop. during runs
// while the button is still down.
void PressDragRelease(POINT const& from, POINT const& to, std::function<void()> const& during) {
  MoveMouseTo(from);
  POINT const middle{(from.x + to.x) / 2, (from.y + to.y) / 2};
  INPUT inputs[3] = {MouseInput(from, MOUSEEVENTF_LEFTDOWN), MouseInput(middle, 0),
                     MouseInput(to, 0)};
  gLetGoAt = to;
  UINT_PTR const guard = SetTimer(nullptr, 0, 3000, LetGo);
  SendInput(3, inputs, sizeof(INPUT));
  PumpFor(150);
  for (int step = 1; step <= 3; ++step) {
    INPUT move = MouseInput(POINT{to.x + 4 * step, to.y + 2 * step}, 0);
    SendInput(1, &move, sizeof move);
    PumpFor(40);
  }
  if (during) {
    during();
  }
  KillTimer(nullptr, guard);
  INPUT up = MouseInput(POINT{to.x + 12, to.y + 6}, MOUSEEVENTF_LEFTUP);
  SendInput(1, &up, sizeof up);
  PumpFor(150);
}

TEST_F(FileBrowserTest, FilesDraggedOutOfTheListFollowTheOwnersActionWithAPicture) {
  TTestFolder folder;
  auto* const browser = new TDragBrowser(&Host, 0);
  ASSERT_TRUE(Show(browser, folder, "*.txt", false));
  TFilePane* const list = Browser->GetFilePaneWindow();
  std::vector<std::string> const names = Listed();
  auto centreOf = [&](char const* name) {
    int const i = static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    RECT r{};
    ListView_GetItemRect(list->GetHandle(), i, &r, LVIR_LABEL);
    POINT p{r.left + 8, (r.top + r.bottom) / 2};
    ClientToScreen(list->GetHandle(), &p);
    return p;
  };
  POINT const file = centreOf("small.txt");
  bool inAction = false;
  PressDragRelease(file, POINT{file.x + 60, file.y + 40},
                   [&] { inAction = list->GetMouseAction() != nullptr; });
  TDragLog const& log = browser->Log;
  ASSERT_EQ(log.Starts, 1);
  EXPECT_TRUE(inAction);
  EXPECT_EQ(log.Items, (std::vector<std::string>{"small.txt"}));
  EXPECT_FALSE(log.InTree);
  EXPECT_FALSE(log.Several);
  EXPECT_GT(log.Moves, 0);
  EXPECT_TRUE(log.SawImage) << "a picture of the items follows the pointer";
  EXPECT_EQ(log.Ups, 1);
  EXPECT_EQ(log.Ended, 1);
  EXPECT_EQ(list->GetMouseAction(), nullptr);

  // A folder is not dragged where folders do not go with files.
  POINT const alpha = centreOf("alpha");
  PressDragRelease(alpha, POINT{alpha.x + 60, alpha.y + 40}, nullptr);
  EXPECT_EQ(log.Starts, 1);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(FileBrowserTest, AFolderDraggedOutOfTheTreeGoesAloneMarkedAndHighlighted) {
  TTestFolder folder;
  auto* const browser =
      new TDragBrowser(&Host, TFileBrowser::kFoldersWithFiles | TFileBrowser::kNoDragImage);
  ASSERT_TRUE(Show(browser, folder, nullptr, false));
  TFolderPane* const tree = Browser->GetFolderPaneWindow();
  HTREEITEM const current = tree->GetSelectedItem();
  tree->Expand(current, TVE_EXPAND);
  PumpFor(30);
  HTREEITEM const alpha = tree->GetChildItem(current);
  ASSERT_NE(alpha, nullptr);
  ASSERT_STREQ(tree->GetItemName(alpha).c_str(), "alpha");
  RECT r{};
  TreeView_GetItemRect(tree->GetHandle(), alpha, &r, TRUE);
  POINT from{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(tree->GetHandle(), &from);
  HTREEITEM highlighted = nullptr;
  PressDragRelease(from, POINT{from.x + 50, from.y + 60},
                   [&] { highlighted = tree->GetDropHighlight(); });
  TDragLog const& log = browser->Log;
  ASSERT_EQ(log.Starts, 1);
  EXPECT_EQ(log.Items, (std::vector<std::string>{"alpha"}));
  EXPECT_EQ(log.Marked, (std::vector<bool>{true}));
  EXPECT_TRUE(log.InTree);
  EXPECT_FALSE(log.Several);
  EXPECT_EQ(highlighted, alpha) << "the dragged folder shows as the drag's source";
  EXPECT_FALSE(log.SawImage) << "no picture with flag 0x40";
  EXPECT_EQ(log.Ended, 1);
  EXPECT_EQ(tree->GetDropHighlight(), nullptr);
  EXPECT_EQ(TreeView_GetDropHilight(tree->GetHandle()), nullptr);
}

// The owner's hierarchy with tips and a state picture for "Music".
class TTipBrowser : public TAltBrowser {
public:
  explicit TTipBrowser(TWindow* parent) : TAltBrowser(parent, 0) {
    StatePictures = std::make_unique<TImageList>(TSize(16, 16), ILC_COLOR24 | ILC_MASK, 4, 1);
    HICON const icon = LoadIcon(nullptr, IDI_APPLICATION);
    for (int i = 0; i < 4; ++i) {
      ImageList_ReplaceIcon(*StatePictures, -1, icon);
    }
  }
  TString<char> GetFolderTip(TFileNameEx const& folder, ESpecialFolderItem) const override {
    return Narrow(folder) == "Music" ? TString<char>("Live and studio takes") : TString<char>();
  }
  TImageList* GetTreeStateImageList() override { return StatePictures.get(); }
  void OnClickOnTreeStateImage(char const* tip) override {
    Clicked.push_back(tip ? tip : "(null)");
  }
  std::unique_ptr<TImageList> StatePictures;
  std::vector<std::string> Clicked;
};

// Lets both buttons go when a press is still held after three seconds: a
// tree that follows a pressed button in a loop of its own is then let out.
void CALLBACK ReleaseButtons(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  SendMouseButton(MOUSEEVENTF_LEFTUP);
}

TEST_F(FileBrowserAltTest, TreeTipsShowRightOfTheLabelAndAStateClickTellsTheTip) {
  auto* const browser = new TTipBrowser(&Host);
  Alt = browser;
  ASSERT_TRUE(Alt->Create());
  PumpFor(50);
  TFolderPane* const tree = Alt->GetFolderPaneWindow();
  HTREEITEM const video = tree->GetChildItem(tree->GetRoot());
  ASSERT_NE(video, nullptr);
  HTREEITEM const music = tree->GetNextBrother(video);
  ASSERT_NE(music, nullptr);
  auto labelOf = [&](HTREEITEM item) {
    RECT r{};
    TreeView_GetItemRect(tree->GetHandle(), item, &r, TRUE);
    return r;
  };
  auto popup = [] {
    TUIThreadData* const data = GetUIThreadData();
    TPopupText* const shown = data ? data->CurrentPopupText : nullptr;
    return shown && IsWindowVisible(shown->GetHandle()) ? shown : nullptr;
  };

  // Over "Video": no tip, nothing shows.
  RECT const videoLabel = labelOf(video);
  POINT over{(videoLabel.left + videoLabel.right) / 2, (videoLabel.top + videoLabel.bottom) / 2};
  ClientToScreen(tree->GetHandle(), &over);
  MoveMouseTo(over);
  PumpFor(400);
  EXPECT_EQ(popup(), nullptr);

  // Over "Music": its tip, after the delay, right of the label's end.
  RECT const label = labelOf(music);
  over = POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
  ClientToScreen(tree->GetHandle(), &over);
  DWORD const moved = GetTickCount();
  MoveMouseTo(over, 0);
  ASSERT_TRUE(PumpUntil([&] { return popup() != nullptr; }, 2000));
  EXPECT_GE(GetTickCount() - moved, 150u) << "shown after a delay";
  TPopupText* const tip = popup();
  EXPECT_STREQ(tip->GetText().c_str(), "Live and studio takes");
  EXPECT_EQ(tip->GetOwner(), static_cast<TWindow*>(tree));
  RECT shown{};
  GetWindowRect(tip->GetHandle(), &shown);
  POINT end{label.right, (label.top + label.bottom) / 2};
  ClientToScreen(tree->GetHandle(), &end);
  EXPECT_GE(shown.left, end.x);
  EXPECT_LE(shown.left, end.x + 4);
  EXPECT_LE(shown.top, end.y);
  EXPECT_GE(shown.bottom, end.y);
  TPopupText::Hide(nullptr);
  PumpFor(30);

  // A press on Music's state picture tells the owner that tip.
  Alt->ResetTreeItemStates();
  RECT row{};
  TreeView_GetItemRect(tree->GetHandle(), music, &row, FALSE);
  POINT state{-1, (row.top + row.bottom) / 2};
  for (int x = row.left; x < label.left && state.x < 0; ++x) {
    TVHITTESTINFO hit{};
    hit.pt = POINT{x, state.y};
    TreeView_HitTest(tree->GetHandle(), &hit);
    if (hit.hItem == music && (hit.flags & TVHT_ONITEMSTATEICON)) {
      state.x = x + 3;
    }
  }
  ASSERT_GE(state.x, 0) << "Music shows a state picture";
  ClientToScreen(tree->GetHandle(), &state);
  MoveMouseTo(state);
  UINT_PTR const guard = SetTimer(nullptr, 0, 3000, ReleaseButtons);
  // Both go before the tree runs the press.
  SendMouseButton(MOUSEEVENTF_LEFTDOWN);
  SendMouseButton(MOUSEEVENTF_LEFTUP);
  PumpFor(100);
  KillTimer(nullptr, guard);
  EXPECT_EQ(browser->Clicked, (std::vector<std::string>{"Live and studio takes"}));
  // A press on the label itself tells nothing.
  MoveMouseTo(over);
  SendMouseButton(MOUSEEVENTF_LEFTDOWN);
  SendMouseButton(MOUSEEVENTF_LEFTUP);
  PumpFor(100);
  EXPECT_EQ(browser->Clicked.size(), 1u);
}

// The list's "open as a document" on the application's thread: the file goes
// to the document manager, which opens it with the kind of its extension.
TEST(FileBrowserDocumentTest, OpenAsADocumentHandsTheListsFileToTheDocumentManager) {
  int opened = -1;
  int otherOpened = -1;
  std::vector<TTestBrowser::TMenu> menus;
  DocViewTest::OnDocAppThread<DocViewTest::TDocApp>([&](DocViewTest::TDocApp& app) {
    CoInitialize(nullptr);
    {
      app.MakeShell();
      DocViewTest::TTextTemplate kind("BrowsedKind", "txt", TDocTemplateData::LivesByViews);
      DocViewTest::TTextTemplate other("OtherKind", "dat", TDocTemplateData::LivesByViews);
      TTestFolder folder;
      THost host;
      ASSERT_TRUE(host.Create());
      MoveWindow(host.GetHandle(), 0, 0, 1100, 520, TRUE);
      SetForegroundWindow(host.GetHandle());
      auto* const browser = new TTestBrowser(&host, 0);
      ASSERT_TRUE(browser->Create());
      PumpFor(50);
      ListTextFiles(*browser, folder);
      browser->MenuAnswer = BrowseOpenAsDocument;
      TFilePane* const list = browser->GetFilePaneWindow();
      int small = -1;
      for (int i = 0; i < list->GetNumItem(); ++i) {
        TFileNameEx const* const path = list->PathOf(i);
        if (path && AreEqual(TString<char>(path->GetTitle(true).c_str()).c_str(), "small.txt")) {
          small = i;
        }
      }
      ASSERT_GE(small, 0);
      list->SelectItem(small, true, true);
      RECT r{};
      ListView_GetItemRect(list->GetHandle(), small, &r, LVIR_LABEL);
      POINT p{r.left + 8, (r.top + r.bottom) / 2};
      ClientToScreen(list->GetHandle(), &p);
      MoveMouseTo(p);
      // Both go before the list runs the press: it follows the button in a
      // loop of its own.
      SendMouseButton(MOUSEEVENTF_RIGHTDOWN);
      SendMouseButton(MOUSEEVENTF_RIGHTUP);
      PumpFor(200);
      menus = browser->Menus;
      opened = kind.Opened;
      otherOpened = other.Opened;
      ReleaseInput();
      browser->Destroy();
      delete browser;
      host.Destroy();
    }
    CoUninitialize();
  });
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_FALSE(menus[0].InTree);
  EXPECT_EQ(menus[0].Type, BrowseFileItem);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(otherOpened, 0);
}

// An owner that lets items be renamed, makes a folder "fresh" on disk when
// asked for a new one and notes what it is asked to remove.
class TEditBrowser : public TTestBrowser {
public:
  explicit TEditBrowser(TWindow* parent) : TTestBrowser(parent, 0) {}
  bool CanRename(TFileNameEx const&) override { return true; }
  bool OnNewItemName(TFileNameEx const& item, TString<unsigned short>& name) override {
    bool const accepted = TFileBrowser::OnNewItemName(item, name);
    Renames.push_back(TString<char>(item.GetTitle(true).c_str()).c_str() + std::string(" > ") +
                      TString<char>(name.c_str()).c_str());
    return accepted;
  }
  bool OnNewFolderChance(TFileNameEx& folder, void*) override {
    ParentOfNew = Narrow(folder);
    folder.Append(TString<unsigned short>("fresh").c_str());
    return CreateDirectoryW(reinterpret_cast<wchar_t const*>(folder.GetName().c_str()), nullptr);
  }
  bool OnRemoveChance(TFileNameEx const& folder, TFlexList<TFileNameEx> const& items) override {
    RemoveFolder = Narrow(folder);
    for (TFileNameEx* item = items.GetFirst(); item; item = items.GetNext(item)) {
      Removed.push_back(TString<char>(item->GetTitle(true).c_str()).c_str());
    }
    return true;
  }
  std::vector<std::string> Renames;
  std::string ParentOfNew;
  std::string RemoveFolder;
  std::vector<std::string> Removed;
};

TEST_F(FileBrowserTest, KeysRenameMakeFoldersAndRemoveThroughTheOwner) {
  TTestFolder folder;
  auto* const browser = new TEditBrowser(&Host);
  ASSERT_TRUE(Show(browser, folder, "*.txt", true));
  TFilePane* const list = Browser->GetFilePaneWindow();
  auto indexOf = [&](char const* name) {
    std::vector<std::string> const names = Listed();
    auto const at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? -1 : static_cast<int>(at - names.begin());
  };
  std::string const current = Narrow(folder.Path());

  // F2 on the focused file, a new name typed with blanks around it, Enter.
  list->SelectItem(indexOf("small.txt"), true, true);
  list->SetFocus();
  Key(VK_F2, true);
  Key(VK_F2, false);
  ASSERT_TRUE(PumpUntil([&] { return list->GetEditControl() != nullptr; }, 1000));
  Type(" tiny ");
  Key(VK_RETURN, true);
  Key(VK_RETURN, false);
  PumpFor(50);
  EXPECT_EQ(browser->Renames, (std::vector<std::string>{"small.txt > tiny"}));
  int const renamed = indexOf("tiny");
  ASSERT_GE(renamed, 0) << "the item's path takes the new title";
  char label[64] = {};
  ListView_GetItemText(list->GetHandle(), renamed, 0, label, sizeof label);
  EXPECT_STREQ(label, "tiny");

  // Insert: the owner's new folder is shown and its name is edited at once.
  size_t const fills = Browser->Folders.size();
  list->SetFocus();
  Key(VK_INSERT, true);
  Key(VK_INSERT, false);
  PumpFor(50);
  EXPECT_EQ(browser->ParentOfNew, current);
  EXPECT_GT(Browser->Folders.size(), fills);
  int const fresh = indexOf("fresh");
  EXPECT_GE(fresh, 0);
  EXPECT_NE(list->GetEditControl(), nullptr);
  Key(VK_ESCAPE, true);
  Key(VK_ESCAPE, false);
  PumpFor(30);
  EXPECT_EQ(browser->Renames.size(), 1u) << "a cancelled edit renames nothing";
  RemoveDirectoryW((folder.Root + L"\\fresh").c_str());

  // Delete: the selected files go to the owner, and the view is filled again.
  list->SelectItem(indexOf("one.txt"), true, true);
  ListView_SetItemState(list->GetHandle(), indexOf("three.txt"), LVIS_SELECTED, LVIS_SELECTED);
  size_t const before = Browser->Folders.size();
  list->SetFocus();
  Key(VK_DELETE, true);
  Key(VK_DELETE, false);
  PumpFor(50);
  EXPECT_EQ(browser->RemoveFolder, current);
  std::vector<std::string> removed = browser->Removed;
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{"one.txt", "three.txt"}));
  EXPECT_GT(Browser->Folders.size(), before);
}

// An owner that opens files itself and hears of a file that stayed chosen.
class TOpenBrowser : public TTestBrowser {
public:
  TOpenBrowser(TWindow* parent, long flags) : TTestBrowser(parent, flags) {}
  bool OnOpen(TFileName const& file) override {
    Opened.push_back(Narrow(file));
    return true;
  }
  void OnUniqueSelectedFile(TFileNameEx const& file) override {
    Chosen.push_back(Narrow(file));
    ChosenAt = GetTickCount();
  }
  bool CanRename(TFileNameEx const&) override { return true; }
  std::vector<std::string> Opened;
  std::vector<std::string> Chosen;
  DWORD ChosenAt = 0;
};

// An edit command of the program, answered with a fixed action.
class TFixedEditContext : public TFileBrowserEditContext {
public:
  TFixedEditContext(TFileBrowser& browser, int answer)
      : TFileBrowserEditContext(browser), Answer(answer) {}
  int OnExecute(int command, TFileNameEx const&, TFlexList<TFileNameEx> const&,
                EFileBrowserItemType, bool, void**) override {
    Commands.push_back(command);
    return Answer;
  }
  int Answer;
  std::vector<int> Commands;
};

TEST_F(FileBrowserTest, EnterOpensBackspaceGoesUpAndTabChangesPanes) {
  TTestFolder folder;
  auto* const browser = new TOpenBrowser(&Host, 0);
  ASSERT_TRUE(Show(browser, folder, "*.txt", true));
  TFilePane* const list = Browser->GetFilePaneWindow();
  TFolderPane* const tree = Browser->GetFolderPaneWindow();
  auto indexOf = [&](char const* name) {
    std::vector<std::string> const names = Listed();
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  std::string const current = Narrow(folder.Path());

  // A file chosen alone is told once, half a second later.
  DWORD const chosen = GetTickCount();
  list->SelectItem(indexOf("one.txt"), true, true);
  EXPECT_TRUE(PumpUntil([&] { return !browser->Chosen.empty(); }, 2000));
  EXPECT_EQ(browser->Chosen, (std::vector<std::string>{current + "\\one.txt"}));
  EXPECT_GE(browser->ChosenAt - chosen, 400u);
  EXPECT_EQ(Narrow(Browser->GetFocusedFile()), current + "\\one.txt");
  EXPECT_TRUE(Browser->GetFocusedFolder().IsEmpty());

  // Enter on the file: the owner opens it.
  list->SetFocus();
  Key(VK_RETURN, true);
  Key(VK_RETURN, false);
  EXPECT_EQ(browser->Opened, (std::vector<std::string>{current + "\\one.txt"}));
  // Enter on a folder: the folder becomes the current one.
  list->SelectItem(indexOf("beta"), true, true);
  Key(VK_RETURN, true);
  Key(VK_RETURN, false);
  PumpFor(30);
  EXPECT_EQ(Narrow(Browser->GetCurrentPath()), current + "\\beta");
  EXPECT_EQ(browser->Opened.size(), 1u);
  // Backspace in the list: one level up.
  list->SetFocus();
  Key(VK_BACK, true);
  Key(VK_BACK, false);
  PumpFor(30);
  EXPECT_EQ(Narrow(Browser->GetCurrentPath()), current);
  // Tab: from the list to the tree and back.
  list->SetFocus();
  Key(VK_TAB, true);
  Key(VK_TAB, false);
  EXPECT_EQ(GetFocus(), tree->GetHandle());
  Key(VK_TAB, true);
  Key(VK_TAB, false);
  EXPECT_EQ(GetFocus(), list->GetHandle());
}

TEST_F(FileBrowserTest, TheProgramsEditCommandsActOnTheFocusedPane) {
  TTestFolder folder;
  auto* const browser = new TOpenBrowser(&Host, TFileBrowser::kOpenFoldersOnly);
  ASSERT_TRUE(Show(browser, folder, "*.txt", true));
  TFilePane* const list = Browser->GetFilePaneWindow();
  std::vector<std::string> const names = Listed();
  auto indexOf = [&](char const* name) {
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  std::string const current = Narrow(folder.Path());

  // Neither pane has the focus: the program is not even asked.
  SetFocus(Host.GetHandle());
  {
    TFixedEditContext context(*Browser, BrowseRename);
    EXPECT_EQ(context.FocusedPane, -1);
    context.Execute(11);
    EXPECT_TRUE(context.Commands.empty());
  }
  // Two files selected in the focused list.
  list->SelectItem(indexOf("one.txt"), true, true);
  ListView_SetItemState(list->GetHandle(), indexOf("small.txt"), LVIS_SELECTED, LVIS_SELECTED);
  list->SetFocus();
  {
    TFixedEditContext context(*Browser, BrowseOpen);
    EXPECT_EQ(context.FocusedPane, 0);
    EXPECT_EQ(context.Type, BrowseSeveralItems);
    EXPECT_EQ(context.Items.GetCount(), 2);
    EXPECT_EQ(Narrow(context.CurrentFolder), current);
    // Open takes the first item, as the owner's OnOpen; flag 0x1000 only
    // keeps the list's own Enter and double click from opening files.
    context.Execute(12);
    EXPECT_EQ(context.Commands, (std::vector<int>{12}));
    ASSERT_EQ(browser->Opened.size(), 1u);
    // A copy answers the same way.
    TFileBrowserEditContext const copy(context);
    EXPECT_EQ(copy.Items.GetCount(), 2);
    EXPECT_EQ(copy.Type, BrowseSeveralItems);
  }
  // Enter on a file opens nothing with flag 0x1000.
  list->SelectItem(indexOf("small.txt"), true, true);
  list->SetFocus();
  Key(VK_RETURN, true);
  Key(VK_RETURN, false);
  EXPECT_EQ(browser->Opened.size(), 1u);
  // Rename: the list's focused item goes into label editing.
  {
    TFixedEditContext context(*Browser, BrowseRename);
    EXPECT_EQ(context.Type, BrowseFileItem);
    context.Execute(13);
    EXPECT_NE(list->GetEditControl(), nullptr);
  }
  Key(VK_ESCAPE, true);
  Key(VK_ESCAPE, false);
  PumpFor(30);
  // The tree focused: the current folder alone; explore is not offered.
  Browser->GetFolderPaneWindow()->SetFocus();
  {
    TFixedEditContext context(*Browser, BrowseExplore);
    EXPECT_EQ(context.FocusedPane, 1);
    EXPECT_EQ(context.Type, BrowseFolderItem);
    ASSERT_EQ(context.Items.GetCount(), 1);
    EXPECT_EQ(Narrow(*context.Items.GetFirst()), current);
    context.Execute(14);
    EXPECT_EQ(context.Commands, (std::vector<int>{14}));
  }
  PumpFor(100);
  EXPECT_EQ(GetForegroundWindow(), Host.GetHandle()) << "no explorer window was opened";
}

TEST_F(FileBrowserTest, TheTreeRefreshesAFolderRenamesItsItemAndItsRoot) {
  TTestFolder folder;
  auto* const browser = new TEditBrowser(&Host);
  ASSERT_TRUE(Show(browser, folder, nullptr, false));
  TFolderPane* const tree = Browser->GetFolderPaneWindow();
  HTREEITEM const current = tree->GetSelectedItem();
  tree->Expand(current, TVE_EXPAND);
  PumpFor(30);
  auto children = [&] {
    std::vector<std::string> names;
    for (HTREEITEM child = tree->GetChildItem(tree->GetSelectedItem()); child;
         child = tree->GetNextBrother(child)) {
      names.push_back(tree->GetItemName(child).c_str());
    }
    return names;
  };
  EXPECT_EQ(children(), (std::vector<std::string>{"alpha", "beta"}));

  // A folder made behind the tree's back shows after a refresh of its
  // parent; the selection stays where it was.
  CreateDirectoryW((folder.Root + L"\\gamma").c_str(), nullptr);
  Browser->RefreshFolderTree(folder.Path());
  PumpFor(30);
  EXPECT_EQ(Narrow(Browser->GetCurrentPath()), Narrow(folder.Path()));
  tree->Expand(tree->GetSelectedItem(), TVE_EXPAND);
  EXPECT_EQ(children(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  RemoveDirectoryW((folder.Root + L"\\gamma").c_str());

  // F2 in the tree (beside a list): the selected folder's label is edited;
  // the new name goes to the owner and into the item's path.
  tree->SetFocus();
  Key(VK_F2, true);
  Key(VK_F2, false);
  ASSERT_TRUE(PumpUntil([&] { return tree->GetEditControl() != nullptr; }, 1000));
  Type("renamed");
  Key(VK_RETURN, true);
  Key(VK_RETURN, false);
  PumpFor(50);
  std::string const title = TString<char>(folder.Path().GetTitle(true).c_str()).c_str();
  EXPECT_EQ(browser->Renames, (std::vector<std::string>{title + " > renamed"}));
  EXPECT_STREQ(tree->GetItemName(tree->GetSelectedItem()).c_str(), "renamed");
  EXPECT_EQ(Narrow(Browser->GetCurrentPath()), "C:\\renamed");

  // The root takes a name of the program's.
  Browser->SetRootName("Everything");
  EXPECT_STREQ(tree->GetItemName(tree->GetRoot()).c_str(), "Everything");
}

} // namespace
