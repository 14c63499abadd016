/*
 * Joins a folder tree and a file list into one browser window, either of which may be left out by
 * flags. Notifications of both controls arrive here and are passed to the panes or to overridable
 * hooks, whose answers decide on renaming, removing, opening and menus. The selected tree item is
 * the current folder; InitialPath stands in for it while there is no window, and a message posted
 * at the first real size turns it into a selection. An edit context captures the focused pane's
 * items so that a command can later run through the same PerformAction as the menus.
 */
#include "framework/filebrowser/TFileBrowser.h"

#include "foundation/persistence/TTaggedStream.h"
#include "foundation/system/TFileSelector.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/StringUtilities.h"
#include "framework/base/UvelleMessages.h"
#include "framework/docview/TDocManager.h"
#include "framework/filebrowser/ItemIdList.h"
#include "framework/filebrowser/TFileBrowserPanes.h"
#include "framework/graphics/TColor.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/window/TFocusSaver.h"
#include "framework/window/TUIThreadData.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <cwctype>

namespace {

// A DOS pattern ('*' any run, '?' one character) against a name, without case.
bool MatchesPattern(unsigned short const* pattern, unsigned short const* name) {
  while (*pattern) {
    if (*pattern == '*') {
      while (*pattern == '*') {
        ++pattern;
      }
      if (*pattern == 0) {
        return true;
      }
      // The rest of the pattern is tried at each remaining position of the name. For "*.txt" and
      // "a.b.txt" the try at the first dot fails on 'b' and the one at the second dot matches. The
      // empty end of the name needs no try, since the rest begins with a character that has to
      // match something.
      for (; *name; ++name) {
        if (MatchesPattern(pattern, name)) {
          return true;
        }
      }
      return false;
    }
    if (*name == 0) {
      return false;
    }
    if (*pattern != '?' && std::towlower(*pattern) != std::towlower(*name)) {
      return false;
    }
    ++pattern;
    ++name;
  }
  // "*.*" takes a name without a dot too, as the system's searches do.
  return *name == 0;
}

// The small or large system image list, by asking for the icon of "C:\".
HIMAGELIST SystemImageList(bool small) {
  // The call's return value is the image list itself; the icon data in info goes unused. The list
  // belongs to the system, so it must not be destroyed by the browser.
  SHFILEINFOA info{};
  return reinterpret_cast<HIMAGELIST>(
      ::SHGetFileInfoA("C:\\", 0, &info, sizeof info,
                       SHGFI_SYSICONINDEX | (small ? SHGFI_SMALLICON : SHGFI_LARGEICON)));
}

int FolderIconIndex(UINT which) {
  SHFILEINFOA info{};
  // With SHGFI_USEFILEATTRIBUTES the shell goes by the directory attribute passed in and does not
  // look at the path on disk. The answer is therefore the icon of a folder in general, as an index
  // into the system image list.
  TFileName const temp = TFileName::GetTempPathA();
  TString<char> const path(temp.GetName().c_str());
  ::SHGetFileInfoA(path.c_str(), FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
                   SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES | which);
  return info.iIcon;
}

} // namespace

DEFINE_RESPONSE_TABLE1(TFileBrowser, TLayoutWindow)
EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT),
    EV_MESSAGE(TFileBrowser::kSetInitPathMessage, EvSetInitPath, v_WPARAM_LPARAM),
    EV_NOTIFY_RANGE(kAnyNotificationCode, TFileBrowser::kTreeId, TFileBrowser::kTreeId,
                    EvTreeNotify, U_LPARAM),
    EV_NOTIFY_RANGE(kAnyNotificationCode, TFileBrowser::kListId, TFileBrowser::kListId,
                    EvListNotify, U_LPARAM),
    END_RESPONSE_TABLE;

TFileBrowser::TFileBrowser(TWindow* parent, int id, int initialViewStyle, long flags)
    : TLayoutWindow(parent, nullptr, nullptr), TFilePaneOwner(flags), Patterns(20, 20),
      Splitter(nullptr), SplitPosition(kDefaultSplit), SplitterX(-1), HideList(4, 4),
      ColumnSetupName(""), InitialViewStyle(initialViewStyle),
      Alternative((flags & kAlternative) != 0), InitialPathPosted(false) {
  Attr.Id = id;
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  if (flags & kBordered) {
    Attr.Style |= WS_BORDER;
    Attr.ExStyle |= WS_EX_CLIENTEDGE;
  }
  SetBkgndColor(TColor::Transparent);
  if (!(flags & kNoTree)) {
    FolderPane = new TFolderPane(this, kTreeId, Alternative, flags);
  }
  if (!(flags & kNoList)) {
    FilePane = new TFilePane(initialViewStyle, this, kListId, Alternative, flags);
  }
  // The splitter exists only between two panes. Layout relies on this: it places the splitter in
  // the same case, and otherwise gives the one pane the full width.
  if (FolderPane && FilePane) {
    Splitter = new TFileBrowserSplitter(this);
  }
  LargeImages = SystemImageList(false);
  SmallImages = SystemImageList(true);
}

TFileBrowser::~TFileBrowser() {
  // CleanupWindow has already emptied the list and nulled the two ids if it ran, so nothing is
  // freed twice. FreeItemIdList accepts null.
  for (ITEMIDLIST* id : HideList) {
    FreeItemIdList(id);
  }
  FreeItemIdList(ComputerId);
  FreeItemIdList(NetworkId);
}

void TFileBrowser::AddToHideList(int csidl) {
  ITEMIDLIST* id = nullptr;
  // The shell allocates the id and the caller owns it, so the hide list takes it over.
  // CleanupWindow or the destructor gives it back. A folder the system does not know is left out.
  if (SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, csidl, &id)) && id) {
    HideList.Append(id);
  }
}

bool TFileBrowser::IsHidden(ITEMIDLIST const* absolute) const {
  for (ITEMIDLIST* id : HideList) {
    // Compares whole ids from the desktop by their bytes, so an id relative to a parent folder
    // would not match. Between CleanupWindow and the next SetupWindow the list is empty and
    // nothing counts as hidden.
    if (AreItemIdListsEqual(id, absolute)) {
      return true;
    }
  }
  return false;
}

void TFileBrowser::SetupWindow() {
  if (Alternative) {
    int small = 0;
    int open = 0;
    int large = 0;
    GetDefaultFolderIcons(&small, &open, &large);
    // The three icon lists run in parallel. Entry 0 is the ordinary folder and entry n is special
    // kind n, which is why the default icons go in first and the loop starts at 1. The loop ends
    // at the first kind for which GetSpecialFolderIcons answers false.
    SmallClosedIcons.Append(small);
    SmallOpenIcons.Append(open);
    LargeIcons.Append(large);
    for (int kind = 1; GetSpecialFolderIcons(kind, &small, &open, &large); ++kind) {
      SmallClosedIcons.Append(small);
      SmallOpenIcons.Append(open);
      LargeIcons.Append(large);
    }
  }
  FreeItemIdList(ComputerId);
  FreeItemIdList(NetworkId);
  // Nulled before the shell is asked again, so that a failed call cannot leave a freed pointer for
  // the later frees.
  ComputerId = nullptr;
  NetworkId = nullptr;
  ::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &ComputerId);
  ::SHGetSpecialFolderLocation(nullptr, CSIDL_NETWORK, &NetworkId);
  AddToHideList(CSIDL_INTERNET);
  AddToHideList(CSIDL_BITBUCKET);
  AddToHideList(CSIDL_PRINTERS);
  // Runs last, so the icon lists, the ids and the hide list are already filled when the base class
  // sets up its part of the window.
  TLayoutWindow::SetupWindow();
}

void TFileBrowser::CleanupWindow() {
  // Has to be read before the base cleanup, while the tree can still tell its selection. Together
  // with the cleared flag below, it lets a window created again return to the same folder at its
  // first size.
  InitialPath = GetCurrentPath();
  InitialPathPosted = false;
  FreeItemIdList(ComputerId);
  FreeItemIdList(NetworkId);
  ComputerId = nullptr;
  NetworkId = nullptr;
  for (ITEMIDLIST* id : HideList) {
    FreeItemIdList(id);
  }
  HideList.Clear();
  TLayoutWindow::CleanupWindow();
}

void TFileBrowser::OnFirstTimeSized() {
  SetLayout(-1);
}

// Layout.

void TFileBrowser::SetLayout(int position) {
  if (position >= 0) {
    int const width = GetHandle() ? GetClientRect().Width() : Attr.W;
    // The position is kept twice: as a percentage that outlives a resize and as the exact pixel
    // for now. At 100 of 333 pixels the percentage is 30, which alone would put the splitter back
    // at 99. A window without width takes the default percentage.
    SplitPosition = width > 0 ? position * 100 / width : kDefaultSplit;
    SplitterX = position;
  } else {
    // A negative position drops the exact pixel and keeps the percentage, so Layout computes the
    // place anew.
    SplitterX = -1;
  }
  if (GetHandle()) {
    Layout();
  }
}

void TFileBrowser::Layout() {
  TRect const client = GetClientRect();
  int const width = client.Width();
  int const height = client.Height();
  if (SplitPosition < 0) {
    SplitPosition = kDefaultSplit;
  }
  // An exact pixel from SetLayout wins over the percentage. With SplitterX at -1, a width of 600
  // and a percentage of 25 the tree gets 150 pixels, and the list gets what remains after the
  // splitter.
  int split = SplitterX >= 0 ? SplitterX : width * SplitPosition / 100;
  auto place = [&](TWindow* child, int x, int w) {
    if (child == nullptr) {
      return;
    }
    TLayoutMetrics metrics(kLayoutPixels);
    metrics.X.Absolute(EdgeLeft, x);
    metrics.Y.Absolute(EdgeTop, 0);
    // In a window narrower than the split the list's width would turn negative, so sizes are held
    // at 0.
    metrics.Width.Absolute(EdgeWidth, w > 0 ? w : 0);
    metrics.Height.Absolute(EdgeHeight, height > 0 ? height : 0);
    SetChildLayoutMetrics(*child, metrics);
  };
  if (FolderPane && FilePane) {
    place(FolderPane, 0, split);
    place(Splitter, split, kSplitterWidth);
    place(FilePane, split + kSplitterWidth, width - split - kSplitterWidth);
  } else {
    // One of these two panes is null here, or both are, and place skips a null child.
    place(FolderPane, 0, width);
    place(FilePane, 0, width);
  }
  TLayoutWindow::Layout();
}

void TFileBrowser::EvSize(unsigned sizeType, TSize& size) {
  // The split percentage holds again once the browser itself changes size.
  SplitterX = -1;
  TLayoutWindow::EvSize(sizeType, size);
  // The initial path waits for a size with some area and is asked for once per window. It is
  // posted rather than set here, so that the current sizing finishes before the tree expands and
  // the list fills.
  if (!InitialPathPosted && size.cx > 0 && size.cy > 0) {
    InitialPathPosted = true;
    PostMessageA(kSetInitPathMessage);
  }
}

void TFileBrowser::EvSetInitPath(WPARAM, LPARAM) {
  Invalidate(true);
  // The window exists by now, so SetCurrentPath goes to the tree instead of storing the path
  // again. Without an initial path the root is selected and opened.
  if (!InitialPath.IsEmpty()) {
    SetCurrentPath(InitialPath, true, true);
  } else if (FolderPane) {
    HTREEITEM const root = FolderPane->GetRoot();
    FolderPane->SelectItem(root);
    FolderPane->Expand(root, TVE_EXPAND);
  }
}

// Navigation.

void TFileBrowser::SetCurrentPath(TFileNameEx const& folder, bool collapse, bool focusList) {
  if (GetHandle() == nullptr) {
    // Without a window there is nothing to select in, so the folder is remembered for
    // EvSetInitPath. It is marked as a folder whatever the caller passed.
    InitialPath = folder;
    InitialPath.SetFolder(true);
    return;
  }
  if (FolderPane) {
    // The list is not filled here: the change of the tree's selection comes back through
    // EvTreeNotify to ItemSelected. Without a tree the call can do no more than move the focus.
    FolderPane->SelectPath(folder, collapse);
    if (HTREEITEM const selected = FolderPane->GetSelectedItem()) {
      FolderPane->EnsureVisible(selected);
    }
  }
  if (focusList && FilePane) {
    FilePane->SetFocus();
  }
}

TFileNameEx TFileBrowser::GetCurrentPath() {
  // Without a tree there is no current folder and the answer is empty, even if an initial path was
  // given. With a tree but no window the answer is the remembered path. Otherwise it is a copy of
  // the selected item's path, which stays valid when that item goes.
  if (FolderPane == nullptr) {
    return TFileNameEx();
  }
  if (GetHandle() == nullptr || FolderPane->GetHandle() == nullptr) {
    return InitialPath;
  }
  TFileNameEx const* const path = FolderPane->PathOf(FolderPane->GetSelectedItem());
  return path ? *path : TFileNameEx();
}

bool TFileBrowser::CanGoUpOneLevel() {
  if (FolderPane == nullptr || FolderPane->GetHandle() == nullptr) {
    return false;
  }
  HTREEITEM const selected = FolderPane->GetSelectedItem();
  // The root has no parent item, so it answers false, and GoUpOneLevel relies on this check before
  // it asks for the parent.
  return selected && FolderPane->GetParentItem(selected);
}

void TFileBrowser::GoUpOneLevel() {
  if (!CanGoUpOneLevel()) {
    return;
  }
  TFocusSaver const focus;
  FolderPane->SelectItem(FolderPane->GetParentItem(FolderPane->GetSelectedItem()));
}

TFileNameEx TFileBrowser::GetFocusedFolder() {
  if (FilePane && FilePane->GetHandle()) {
    // GetFocusedFolder and GetFocusedFile read the same focused row and divide the answer by its
    // kind, so at most one of them is non-empty for a given row.
    TFileNameEx const* const path = FilePane->PathOf(FilePane->GetFocusedItem());
    if (path && path->IsFolder()) {
      return *path;
    }
  }
  return TFileNameEx();
}

TFileNameEx TFileBrowser::GetFocusedFile() {
  if (FilePane && FilePane->GetHandle()) {
    TFileNameEx const* const path = FilePane->PathOf(FilePane->GetFocusedItem());
    if (path && !path->IsFolder()) {
      return *path;
    }
  }
  return TFileNameEx();
}

void TFileBrowser::SetRootName(char const* name) {
  if (FolderPane && FolderPane->GetHandle() && FolderPane->GetRoot()) {
    FolderPane->RenameItem(FolderPane->GetRoot(), name);
  }
}

void TFileBrowser::RefreshCurrentView(bool reselect) {
  TFocusSaver const focus;
  if (FilePane) {
    // Marked stale first, so that selecting the same folder again does not find the old list still
    // good. If the list is not listed after that, or no reselection was asked for, it is filled
    // directly from the selected item below.
    FilePane->MarkStale();
  }
  if (reselect && FolderPane) {
    TFileNameEx const current = GetCurrentPath();
    FolderPane->SelectPath(current, true);
  }
  if (FilePane && !FilePane->IsListed() && FolderPane && FolderPane->GetHandle()) {
    FilePane->Fill(FolderPane->GetSelectedItem());
  }
}

void TFileBrowser::RefreshFolderTree(TFileNameEx const& folder) {
  if (FolderPane && FolderPane->GetHandle()) {
    FolderPane->Refresh(folder);
  }
}

void TFileBrowser::ResetTreeItemStates() {
  if (FolderPane && FolderPane->GetHandle()) {
    FolderPane->ResetStates(FolderPane->GetRoot());
  }
}

void TFileBrowser::UpdateCheckStatus(TFileNameEx const& item) {
  if (FilePane == nullptr || FilePane->GetHandle() == nullptr) {
    return;
  }
  for (int i = 0; i < FilePane->GetNumItem(); ++i) {
    TFileNameEx const* const path = FilePane->PathOf(i);
    if (path && AreEqual(path->GetName().c_str(), item.GetName().c_str(), false)) {
      // The state comes from the IsFilePaneItemChecked hook, asked with the row's own path; the
      // item passed in serves to find the row. The search stops at the first match.
      FilePane->SetCheck(i, IsFilePaneItemChecked(*path));
      return;
    }
  }
}

// Files.

void TFileBrowser::AddFilePattern(unsigned short const* pattern, bool refresh) {
  // Patterns add up: a title is shown when one of them matches, and with none at all
  // CanDisplayTitle refuses every title. Several patterns can be added with refresh off and the
  // last one with it on, to fill the list once.
  Patterns.Append(TString<unsigned short>(pattern));
  if (refresh && GetHandle()) {
    RefreshCurrentView(false);
  }
}

void TFileBrowser::RemoveFileTypes() {
  Patterns.Clear();
}

bool TFileBrowser::ExistFilesInList() const {
  return FilePane && FilePane->GetFileCount() > 0;
}

int TFileBrowser::GetFileViewStyle() {
  if (FilePane == nullptr || FilePane->GetHandle() == nullptr) {
    return InitialViewStyle;
  }
  // Once the control exists, its own style bits are the truth; InitialViewStyle answers only
  // before that.
  return static_cast<int>(::GetWindowLongA(FilePane->GetHandle(), GWL_STYLE) & LVS_TYPEMASK);
}

void TFileBrowser::SetFileViewStyle(int style, TFileNameEx const* folder) {
  if (FilePane == nullptr) {
    return;
  }
  // The hook may replace the wanted style, and it runs even when the style stays the same or the
  // list has no window yet, because it also sets the reorder flag and the columns. The control
  // itself is touched only on a real change.
  int const chosen = OnFolderViewStyle(*FilePane, folder, style);
  if (FilePane->GetHandle() && chosen != GetFileViewStyle()) {
    FilePane->ChangeTypeView(chosen);
  }
}

void TFileBrowser::SelectAllFiles() {
  if (FilePane && FilePane->GetHandle()) {
    FilePane->SelectAll();
  }
}

void TFileBrowser::CancelUniqueSelectedFileEvent() {
  if (FilePane && FilePane->GetHandle()) {
    FilePane->StopSingleSelection();
  }
}

void TFileBrowser::StoreFilePaneSelections() {
  if (FilePane == nullptr || FilePane->GetHandle() == nullptr) {
    return;
  }
  TFileNameEx const folder = GetCurrentPath();
  for (int i = 0; i < FilePane->GetNumItem(); ++i) {
    if (TFileNameEx const* const path = FilePane->PathOf(i)) {
      // A copy goes to the hook, so that it holds no reference into a row it might cause to be
      // removed.
      TFileNameEx const item = *path;
      OnSetSelection(folder, item, FilePane->IsSelected(i));
    }
  }
}

void TFileBrowser::RestoreFilePaneSelections() {
  if (FilePane == nullptr || FilePane->GetHandle() == nullptr) {
    return;
  }
  // Deselected first, so that the selection rule meets only the new choice.
  for (int i = 0; i < FilePane->GetNumItem(); ++i) {
    // The wanted state is the mark in each row's path, not what StoreFilePaneSelections last saw
    // in the control. A row without a path is deselected.
    TFileNameEx const* const path = FilePane->PathOf(i);
    if (FilePane->IsSelected(i) && !(path && path->IsSelected())) {
      FilePane->DeselectItem(i);
    }
  }
  for (int i = 0; i < FilePane->GetNumItem(); ++i) {
    TFileNameEx const* const path = FilePane->PathOf(i);
    if (path && path->IsSelected() && !FilePane->IsSelected(i)) {
      ListView_SetItemState(FilePane->GetHandle(), i, LVIS_SELECTED, LVIS_SELECTED);
    }
  }
}

void TFileBrowser::SetCanReorderFiles(bool on) {
  // The default OnFolderViewStyle writes the same flag, on for details and off for other views, so
  // a later SetFileViewStyle can undo what is set here.
  BrowserFlags = on ? (BrowserFlags | kReorderFiles) : (BrowserFlags & ~kReorderFiles);
}

void TFileBrowser::SetSmartFocus() {
  HWND const focus = ::GetFocus();
  bool const inPane = (FolderPane && FolderPane->GetHandle() == focus) ||
                      (FilePane && FilePane->GetHandle() == focus);
  if (!inPane && FilePane) {
    FilePane->SetFocus();
  }
}

void TFileBrowser::EditItemName(TFileNameEx const& item, bool inTree) {
  if (!CanRename(item)) {
    return;
  }
  if (inTree && FolderPane) {
    // The item is looked up by its path in the pane, so it must already be shown there; otherwise
    // nothing happens. CanRename is asked first, and its default refuses, so renaming needs an
    // override.
    if (HTREEITEM const found = FolderPane->FindPath(item, FolderPane->GetRoot())) {
      FolderPane->EnsureVisible(found);
      FolderPane->EditItemName(found);
    }
    return;
  }
  if (!inTree && FilePane) {
    for (int i = 0; i < FilePane->GetNumItem(); ++i) {
      TFileNameEx const* const path = FilePane->PathOf(i);
      if (path && path->Compare(item, 0) == 0) {
        FilePane->EnsureVisible(i);
        FilePane->EditItemName(i);
        return;
      }
    }
  }
}

void TFileBrowser::Open(TFileNameEx const& item) {
  if (item.IsFolder()) {
    // A folder is opened by going to it, which leaves other branches of the tree uncollapsed and
    // moves the focus to the list. A file goes to OnOpen first, and only if that answers false
    // does the system's "open" verb run.
    SetCurrentPath(item, false, true);
    return;
  }
  if (item.IsEmpty() || OnOpen(item)) {
    return;
  }
  ::ShellExecuteW(::GetDesktopWindow(), L"open",
                  reinterpret_cast<wchar_t const*>(item.GetName().c_str()), nullptr, nullptr,
                  SW_SHOWNORMAL);
}

void TFileBrowser::PossiblyCreateFolder(bool inTree, void* context) {
  TFileNameEx folder = GetCurrentPath();
  // The hook gets the current folder by reference and can change it to the new one. If it turns
  // C:\Work into C:\Work\New, the browser then goes to C:\Work and edits the name of New.
  if (!OnNewFolderChance(folder, context)) {
    return;
  }
  TFileNameEx parent(folder.GetPath(), true, false, false, 0);
  SetCurrentPath(parent, true, true);
  if (FolderPane) {
    // Both panes are brought up to date before the edit starts, because EditItemName finds the new
    // folder by searching the items they show.
    FolderPane->Refresh(parent);
  }
  RefreshCurrentView(false);
  folder.SetFolder(true);
  EditItemName(folder, inTree || FilePane == nullptr);
}

// Answers true for Ctrl+A alone. The other keys answer false even when they did something here.
bool TFileBrowser::PaneKey(WPARAM key, bool inTree) {
  bool const control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  switch (key) {
  case VK_RETURN:
    if (!inTree && FilePane) {
      TFileNameEx const* const path = FilePane->PathOf(FilePane->GetFocusedItem());
      if (path && (path->IsFolder() || !(BrowserFlags & kOpenFoldersOnly))) {
        // Copied because Open can move to another folder and refill the list, which would take
        // away the row that path points into.
        TFileNameEx const item = *path;
        Open(item);
      }
    }
    break;
  case VK_INSERT:
    PossiblyCreateFolder(inTree, nullptr);
    break;
  case VK_DELETE: {
    TFlexList<TFileNameEx> items;
    TFileNameEx const current = GetCurrentPath();
    if (inTree) {
      // In the tree the current folder is the one thing to remove; in the list it is the
      // selection. The entries are allocated for this list and go with DeleteAll once the hook and
      // the refresh are done.
      items.Append(new TFileNameEx(current));
    } else if (FilePane) {
      FilePane->SelectedPaths(items);
    }
    if (OnRemoveChance(current, items)) {
      RefreshCurrentView(true);
    }
    items.DeleteAll();
    break;
  }
  case 'A':
    if (control) {
      SelectAllFiles();
      return true;
    }
    break;
  case VK_F2: {
    // The tree renames only beside a list.
    TFileNameEx const* const path =
        inTree
            ? (FilePane && FolderPane ? FolderPane->PathOf(FolderPane->GetSelectedItem()) : nullptr)
            : (FilePane ? FilePane->PathOf(FilePane->GetFocusedItem()) : nullptr);
    if (path) {
      TFileNameEx const item = *path;
      EditItemName(item, inTree);
    }
    break;
  }
  case VK_F5:
    RefreshCurrentView(false);
    break;
  default:
    break;
  }
  return false;
}

// Recent paths.

TFileNameEx TFileBrowser::SelectRecentPathFromMenu(TWindow* owner, long flags, TRect const* place) {
  TFlexList<TFileName> const* const paths = TFileSelector::GetPathList();
  if (paths == nullptr || paths->GetCount() == 0) {
    return TFileNameEx();
  }
  TSpeedMenu menu(owner, flags, place);
  // Ids start at 1 and follow the order of the list, so the second walk finds the path by
  // counting: id 3 is the third path. A result of 0 matches none and gives an empty path. The menu
  // shows narrow text, while the answer is built from the stored path itself.
  int id = 1;
  for (TFileName* path = paths->GetFirst(); path; path = paths->GetNext(path)) {
    menu.Append(id++, TString<char>(path->GetName().c_str()));
  }
  int const chosen = menu.ExecutePopupMenu(true, false, true);
  id = 1;
  for (TFileName* path = paths->GetFirst(); path; path = paths->GetNext(path), ++id) {
    if (id == chosen) {
      return TFileNameEx(*path, true, false, false, 0);
    }
  }
  return TFileNameEx();
}

void TFileBrowser::AddCurrentPathToRecentPathList() {
  TFileNameEx const current = GetCurrentPath();
  if (!current.IsEmpty()) {
    AddPathToRecentPathList(current);
  }
}

void TFileBrowser::AddPathToRecentPathList(TFileName const& folder) {
  TFileSelector::AddPathToRecentPathList(folder);
}

void TFileBrowser::SetCurrentPathAsLruPath(bool focusList) {
  TFlexList<TFileName> const* const paths = TFileSelector::GetPathList();
  if (paths == nullptr || paths->GetFirst() == nullptr) {
    return;
  }
  // The first entry of the recent list is the one taken; an empty list leaves the browser where it
  // is.
  TFileNameEx const folder(*paths->GetFirst(), true, false, false, 0);
  SetCurrentPath(folder, false, focusList);
}

// Persistence.

void TFileBrowser::WriteState(TTaggedOutputStream& out, long data, char const* tag,
                              int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  // The percentage is saved rather than the pixel position, so it fits a window of another size.
  // InitialPath holds the folder given before the window existed or the one CleanupWindow took
  // from the tree.
  out.SetValue(SplitPosition, "spl");
  InitialPath.WriteState(out, data, "ipa", 0);
}

bool TFileBrowser::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  TGroupVisit const visit(in);
  // Without the group in the stream the present values stay as they are. A restored path is used
  // when EvSetInitPath runs, so restoring belongs before the window gets its first size.
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  SplitPosition = in.GetValue(SplitPosition, "spl");
  InitialPath.RestoreState(in, data, "ipa", 0);
  return true;
}

// Notifications of the panes.

LRESULT TFileBrowser::EvTreeNotify(LPARAM header) {
  NMHDR& h = *reinterpret_cast<NMHDR*>(header);
  if (FolderPane == nullptr) {
    return 0;
  }
  // Both this cast and those in the cases hold only for codes that carry such a structure, so the
  // fields may be read only within the matching case.
  auto& tree = *reinterpret_cast<NMTREEVIEWA*>(header);
  switch (h.code) {
  case TVN_SELCHANGINGA:
  case TVN_BEGINLABELEDITA:
    // FALSE lets the selection change or the label edit go on; TRUE would forbid it.
    return FALSE;
  case TVN_BEGINDRAGA:
  case TVN_BEGINRDRAGA:
    DragBegun = true;
    return 0;
  case TVN_ITEMEXPANDINGA:
    return FolderPane->ItemExpanding(tree);
  case TVN_SELCHANGEDA:
    FolderPane->ItemSelected(tree);
    return 0;
  case NM_RCLICK:
    ItemMenu(true);
    // A non-zero answer tells the control that the click is dealt with, which keeps it from its
    // default handling.
    return TRUE;
  case TVN_ENDLABELEDITA:
    EndRename(true, h);
    // FALSE makes the control drop the typed text. EndRename has by then set the label itself,
    // with the name as the hook may have changed it.
    return FALSE;
  case TVN_GETDISPINFOA:
    FolderPane->GetDispInfo(*reinterpret_cast<NMTVDISPINFOA*>(header));
    return 0;
  case TVN_DELETEITEMA:
    FolderPane->ItemDeleted(tree);
    return 0;
  default:
    return DefaultProcessing();
  }
}

LRESULT TFileBrowser::EvListNotify(LPARAM header) {
  NMHDR& h = *reinterpret_cast<NMHDR*>(header);
  if (FilePane == nullptr) {
    return 0;
  }
  auto& list = *reinterpret_cast<NMLISTVIEW*>(header);
  switch (h.code) {
  case LVN_BEGINDRAG:
  case LVN_BEGINRDRAG:
    DragBegun = true;
    return 0;
  case LVN_DELETEITEM:
    FilePane->ItemDeleted(list);
    return 0;
  case LVN_GETDISPINFOA:
    FilePane->GetDispInfo(*reinterpret_cast<NMLVDISPINFOA*>(header));
    return 0;
  case LVN_BEGINLABELEDITA:
    return FALSE;
  case LVN_ENDLABELEDITA:
    EndRename(false, h);
    return FALSE;
  case NM_RCLICK:
    ItemMenu(false);
    return TRUE;
  case NM_DBLCLK: {
    TFileNameEx const* const path = FilePane->PathOf(FilePane->GetFocusedItem());
    if (path && (path->IsFolder() || !(BrowserFlags & kOpenFoldersOnly))) {
      TFileNameEx const item = *path;
      Open(item);
    }
    FilePane->SetFocus();
    return 0;
  }
  case LVN_ITEMCHANGING:
    // The pane's answer goes back to the control, where a non-zero value forbids the change.
    return FilePane->ItemChanging(list);
  case LVN_ITEMCHANGED:
    FilePane->ItemChanged(list);
    return 0;
  case LVN_COLUMNCLICK:
    FilePane->OnColumnClick(list.iSubItem);
    return 0;
  default:
    return DefaultProcessing();
  }
}

// Context menus: what the owner answers is done here.
void TFileBrowser::ItemMenu(bool inTree) {
  DWORD const position = ::GetMessagePos();
  // The coordinates are signed 16-bit halves. On a monitor to the left of the main one x is
  // negative: 0xFFF6 has to become -10, not 65526.
  TPoint screen(static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position)));
  TFlexList<TFileNameEx> items;
  EFileBrowserItemType type = BrowseFolderItem;
  HTREEITEM treeItem = nullptr;
  int listItem = -1;
  if (inTree) {
    TPoint point = screen;
    ::ScreenToClient(FolderPane->GetHandle(), &point);
    treeItem = FolderPane->GetItemAtPoint(point, nullptr);
    // A click beside the items falls back to the selected item and then to the root, so the menu
    // still has a folder to work on.
    if (treeItem == nullptr) {
      treeItem = FolderPane->GetSelectedItem();
    }
    if (treeItem == nullptr) {
      treeItem = FolderPane->GetRoot();
    }
    if (TFileNameEx const* const path = FolderPane->PathOf(treeItem)) {
      items.Append(new TFileNameEx(*path));
    }
  } else {
    TPoint point = screen;
    ::ScreenToClient(FilePane->GetHandle(), &point);
    listItem = FilePane->GetItemAtPoint(point, nullptr);
    TFileNameEx const* const under = FilePane->PathOf(listItem);
    // The type follows the row under the cursor, but a selection of more than one item overrides
    // it, even when the click fell on the background. The items handed over are the selected ones,
    // not the row itself.
    type = under == nullptr    ? BrowseBackground
           : under->IsFolder() ? BrowseFolderItem
                               : BrowseFileItem;
    FilePane->SelectedPaths(items);
    if (items.GetCount() > 1) {
      type = BrowseSeveralItems;
    }
  }
  void* context = nullptr;
  TFileNameEx const folder = GetCurrentPath();
  // The hook both shows the menu and names the action. What it leaves in context is passed on to
  // OnNewFolderChance if the action is a new folder.
  int const action = OnItemMenu(folder, items, type, inTree, &context);
  PerformAction(action, items, inTree, context, treeItem, listItem);
  items.DeleteAll();
}

void TFileBrowser::PerformAction(int action, TFlexList<TFileNameEx> const& items, bool inTree,
                                 void* context, HTREEITEM treeItem, int listItem) {
  // The items stay the caller's: ItemMenu and the edit context delete them afterwards. Rename
  // works on the tree or list item given, the other actions mostly on the first of the items.
  TFileNameEx const* const first = items.GetFirst();
  switch (action) {
  case BrowseRename:
    if (inTree && treeItem) {
      TFileNameEx const* const path = FolderPane->PathOf(treeItem);
      if (path && CanRename(*path)) {
        FolderPane->EnsureVisible(treeItem);
        FolderPane->EditItemName(treeItem);
      }
    } else if (!inTree && listItem >= 0) {
      TFileNameEx const* const path = FilePane->PathOf(listItem);
      if (path && CanRename(*path)) {
        FilePane->EnsureVisible(listItem);
        FilePane->EditItemName(listItem);
      }
    }
    break;
  case BrowseOpen:
    if (inTree && treeItem) {
      FolderPane->Expand(treeItem, TVE_EXPAND);
      FolderPane->SelectItem(treeItem);
    } else if (!inTree && first) {
      TFileNameEx const item = *first;
      Open(item);
    }
    break;
  case BrowseExplore:
    if (first) {
      // From the tree a folder is explored itself. From the list, or for a file, it is the place
      // that holds the item.
      TFileName const folder = first->IsFolder() && inTree ? TFileName(*first) : first->GetPath();
      ::ShellExecuteW(nullptr, L"explore",
                      reinterpret_cast<wchar_t const*>(folder.GetName().c_str()), nullptr, nullptr,
                      SW_SHOWNORMAL);
    }
    break;
  case BrowseRemove:
    if (OnRemoveChance(GetCurrentPath(), items)) {
      RefreshCurrentView(true);
    }
    break;
  case BrowseNewFolder:
    PossiblyCreateFolder(inTree, context);
    break;
  case BrowseProperties:
    if (first && !first->IsEmpty()) {
      // No shell folder or ids are at hand here, so ShowProperties takes its second way, through
      // the path of the first item.
      ShowProperties(GetHandle(), items, nullptr, 0, nullptr);
    }
    break;
  case BrowseOpenAsDocument:
    // The list's only: a tree answer of 3 does nothing.
    if (!inTree && first && !first->IsEmpty()) {
      if (TDocManager* const manager = DocManager()) {
        manager->OpenProperDocument(*first, nullptr, nullptr);
      }
    }
    break;
  default:
    break;
  }
}

void TFileBrowser::EndRename(bool inTree, NMHDR const& header) {
  char const* text = nullptr;
  HTREEITEM treeItem = nullptr;
  int listItem = -1;
  if (inTree) {
    auto const& info = reinterpret_cast<NMTVDISPINFOA const&>(header);
    text = info.item.pszText;
    treeItem = info.item.hItem;
  } else {
    auto const& info = reinterpret_cast<NMLVDISPINFOA const&>(header);
    text = info.item.pszText;
    listItem = info.item.iItem;
  }
  // Null text means that the user cancelled the edit.
  if (text == nullptr) {
    return;
  }
  TString<unsigned short> name(text);
  name.Trim(TString<unsigned short>(" \t").c_str());
  if (name.IsEmpty()) {
    return;
  }
  TFileNameEx* const path = inTree ? const_cast<TFileNameEx*>(FolderPane->PathOf(treeItem))
                                   : const_cast<TFileNameEx*>(FilePane->PathOf(listItem));
  // The hook may correct the name through the reference or refuse it by answering false. The
  // default imposes the format of a file name element and agrees.
  if (path == nullptr || !OnNewItemName(*path, name)) {
    return;
  }
  // Kept from before the title changes, since the tree's copy of a renamed folder can be found
  // only by its old path.
  TFileNameEx const old = *path;
  TString<char> const label(name.c_str());
  bool const isRoot = inTree && treeItem == FolderPane->GetRoot();
  // The root's path is left alone and only its label changes, because the label there need not be
  // part of a path.
  if (!isRoot) {
    path->SetTitle(name.c_str(), false, nullptr);
  }
  if (inTree) {
    FolderPane->RenameItem(treeItem, label.c_str());
    RefreshCurrentView(false);
    return;
  }
  FilePane->RenameItem(listItem, label.c_str());
  // A folder renamed in the list is also a child of the selected tree item, if the tree has read
  // it. That child gets the new path and label, so that both panes go on naming the same folder.
  if (old.IsFolder() && FolderPane) {
    HTREEITEM const selected = FolderPane->GetSelectedItem();
    for (HTREEITEM child = FolderPane->GetChildItem(selected); child;
         child = FolderPane->GetNextBrother(child)) {
      TFileNameEx* const childPath = const_cast<TFileNameEx*>(FolderPane->PathOf(child));
      if (childPath && childPath->Compare(old, 0) == 0) {
        *childPath = *path;
        FolderPane->RenameItem(child, label.c_str());
        break;
      }
    }
  }
}

// Hooks' defaults.

TMouseAction* TFileBrowser::OnStartMouseActionEx(EMouseButton, unsigned, TPoint const&,
                                                 TFlexList<TFileNameEx> const&, bool, bool) {
  return nullptr;
}

void TFileBrowser::OnUniqueSelectedFile(TFileNameEx const&) {}

void TFileBrowser::OnNewSelectedFolder(TFileNameEx const&) {}

bool TFileBrowser::AcceptDropItem(TDropableItem const&) {
  return false;
}

int TFileBrowser::GetDropCursor(TDropableItem const&) {
  return 0;
}

void TFileBrowser::OnDropSource(TDropableItem const&) {}

int TFileBrowser::OnItemMenu(TFileNameEx const&, TFlexList<TFileNameEx> const&,
                             EFileBrowserItemType, bool, void**) {
  return BrowseNothing;
}

bool TFileBrowser::OnNewItemName(TFileNameEx const&, TString<unsigned short>& name) {
  // The name is changed in place, and EndRename then uses it for the path and the label.
  TFileName::ImposeGoodElementFormat(name, true, true);
  return true;
}

bool TFileBrowser::OnRemoveChance(TFileNameEx const&, TFlexList<TFileNameEx> const&) {
  return false;
}

bool TFileBrowser::CanRename(TFileNameEx const&) {
  return false;
}

bool TFileBrowser::OnNewFolderChance(TFileNameEx&, void*) {
  return false;
}

int TFileBrowser::OnFolderViewStyle(ListView& list, TFileNameEx const*, int style) {
  // LV_VIEW_DETAILS has the same value, 1, as LVS_REPORT, so it can be compared with the style
  // bits that GetFileViewStyle returns.
  if (style != LV_VIEW_DETAILS) {
    BrowserFlags &= ~kReorderFiles;
    return style;
  }
  BrowserFlags |= kReorderFiles;
  // ColumnSetupName records whose columns the list has, so the standard ones are not inserted
  // twice. An override with columns of its own should store another name, and the string must
  // outlive the browser because only the pointer is kept. Without a window the setup waits for a
  // later call.
  if (std::strcmp(ColumnSetupName, "FileBrowser") == 0 || list.GetHandle() == nullptr) {
    return style;
  }
  if (ColumnSetupName[0] != 0) {
    // Deleting column 0 moves the next one into its place, and the message answers zero once no
    // column is left.
    while (list.HandleMessage(LVM_DELETECOLUMN, 0, 0)) {
    }
  }
  ColumnSetupName = "FileBrowser";
  int d = list.GetClientRect().Width() - ::GetSystemMetrics(SM_CXVSCROLL);
  if (d < 100) {
    d = 100;
  }
  struct TColumn {
    int Title;
    int Format;
    int Percent;
    int Least;
  } const columns[] = {
      {kMsgInfoName, LVCFMT_LEFT, 50, 100},
      {kMsgInfoSize, LVCFMT_RIGHT, 20, 50},
      {kMsgInfoDate, LVCFMT_LEFT, 30, 50},
  };
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = columns[i].Format;
    // A list 417 wide with a 17 pixel scroll bar leaves 400, so the columns get 200, 80 and 120.
    // At the lower bound of 100 the shares would be 50, 20 and 30, and the least widths of 100, 50
    // and 50 apply instead.
    int const width = d * columns[i].Percent / 100;
    column.cx = width < columns[i].Least ? columns[i].Least : width;
    column.pszText = const_cast<char*>(GetStaticString(columns[i].Title));
    column.iSubItem = i;
    list.InsertColumn(i, column);
  }
  return style;
}

bool TFileBrowser::GetColumnText(TFileNameEx const&, TFileNameEx const&, int, TString<char>&) {
  return false;
}

bool TFileBrowser::OnOpen(TFileName const&) {
  return false;
}

int TFileBrowser::GetFolderStateIndex(TFileNameEx const&, ESpecialFolderItem,
                                      unsigned short const*) const {
  return -1;
}

TString<char> TFileBrowser::GetFolderTip(TFileNameEx const&, ESpecialFolderItem) const {
  return TString<char>();
}

void TFileBrowser::OnCheckedFilePaneItem(TFileNameEx const&, bool) {}

bool TFileBrowser::IsFilePaneItemChecked(TFileNameEx const&) const {
  return false;
}

void TFileBrowser::OnClickOnTreeStateImage(char const*) {}

void TFileBrowser::OnResizeFilePane(TSize const&) {}

bool TFileBrowser::CanSort() const {
  return true;
}

bool TFileBrowser::UseInverseSortOrderAsDefault(int column) const {
  // Columns 1 and 2 are size and date in the standard setup, which begin in inverse order; the
  // name column does not.
  return column == 1 || column == 2;
}

bool TFileBrowser::ShowFileStandardInfo() const {
  return true;
}

bool TFileBrowser::CanDisplayTitle(unsigned short const* title) const {
  for (TString<unsigned short> const& pattern : Patterns) {
    if (MatchesPattern(pattern.c_str(), title)) {
      return true;
    }
  }
  return false;
}

bool TFileBrowser::CanDisplay(char const* path) const {
  TFileName const name(path);
  // Patterns apply to the title alone, so the folders in the path play no part.
  return CanDisplayTitle(name.GetTitle(true).c_str());
}

void TFileBrowser::CollectFilesInFolder(TFileNameEx const&, TFlexList<TFileNameEx>&, bool) {}

TFileNameEx TFileBrowser::GetRootFolder(int* icon, int* openIcon) const {
  // The large icon is asked for because GetDefaultFolderIcons writes through all three pointers;
  // the root has no use for it.
  int large = 0;
  GetDefaultFolderIcons(icon, openIcon, &large);
  return TFileNameEx(TFileName(GetStaticString(kMsgAllFilesCaption)), true, false, true, 0);
}

bool TFileBrowser::GetSpecialFolderIcons(int, int*, int*, int*) {
  // Answering false for kind 1 ends the loop in SetupWindow at once, leaving the default folder
  // icons as the only entries. An override must answer false for some kind, or that loop does not
  // end.
  return false;
}

void TFileBrowser::OnSetSelection(TFileNameEx const&, TFileNameEx const&, bool) {}

void TFileBrowser::GetDefaultFolderIcons(int* smallClosed, int* smallOpen, int* large) const {
  *smallClosed = FolderIconIndex(SHGFI_SMALLICON);
  *smallOpen = FolderIconIndex(SHGFI_SMALLICON | SHGFI_OPENICON);
  *large = FolderIconIndex(SHGFI_LARGEICON);
}

TImageList* TFileBrowser::GetTreeStateImageList() {
  return nullptr;
}

// The edit context.

TFileBrowserEditContext::TFileBrowserEditContext(TFileBrowser& browser)
    : Browser(browser), Type(BrowseNoItem), FocusedPane(-1) {
  // The focus at this moment decides which pane the context stands for: 0 is the list, 1 the tree,
  // and -1 neither, in which case Execute does nothing. Folder and items are copied now, so a
  // later change of selection does not alter them.
  HWND const focus = ::GetFocus();
  CurrentFolder = browser.GetCurrentPath();
  TFilePane* const list = browser.FilePane;
  TFolderPane* const tree = browser.FolderPane;
  if (list && list->GetHandle() && list->GetHandle() == focus) {
    FocusedPane = 0;
    list->SelectedPaths(Items);
    int const count = static_cast<int>(Items.GetCount());
    Type = count == 0                     ? BrowseBackground
           : count > 1                    ? BrowseSeveralItems
           : Items.GetFirst()->IsFolder() ? BrowseFolderItem
                                          : BrowseFileItem;
  } else if (tree && tree->GetHandle() && tree->GetHandle() == focus) {
    FocusedPane = 1;
    Items.Append(new TFileNameEx(CurrentFolder));
    Type = BrowseFolderItem;
  }
}

TFileBrowserEditContext::TFileBrowserEditContext(TFileBrowserEditContext const& other)
    : Browser(other.Browser), CurrentFolder(other.CurrentFolder), Type(other.Type),
      FocusedPane(other.FocusedPane) {
  for (TFileNameEx* item = other.Items.GetFirst(); item; item = other.Items.GetNext(item)) {
    // Each context deletes its items in its destructor, so a copy needs entries of its own.
    Items.Append(new TFileNameEx(*item));
  }
}

TFileBrowserEditContext::~TFileBrowserEditContext() {
  Items.DeleteAll();
}

void TFileBrowserEditContext::Execute(int command) {
  if (FocusedPane < 0) {
    return;
  }
  bool const inTree = FocusedPane == 1;
  void* context = nullptr;
  int const action = OnExecute(command, CurrentFolder, Items, Type, inTree, &context);
  // This answer is dropped here, although PerformAction would act on it when it comes from a menu.
  if (action == BrowseExplore) {
    return;
  }
  // The pane items are read at the time of the command, unlike Items, which date from the
  // construction. Rename therefore applies to what is selected or focused now. The browser is held
  // by reference and has to outlive the context.
  HTREEITEM const treeItem =
      inTree && Browser.FolderPane ? Browser.FolderPane->GetSelectedItem() : nullptr;
  int const listItem = !inTree && Browser.FilePane ? Browser.FilePane->GetFocusedItem() : -1;
  Browser.PerformAction(action, Items, inTree, context, treeItem, listItem);
}

int TFileBrowserEditContext::OnExecute(int, TFileNameEx const&, TFlexList<TFileNameEx> const&,
                                       EFileBrowserItemType, bool, void**) {
  return BrowseNothing;
}

// The owners' item.

TFileBrowserItem::TFileBrowserItem(TString<unsigned short> const& name, bool a, bool b, bool c)
    : Name(name), A(a), B(b), C(c) {}

TFileBrowserItem::TFileBrowserItem(unsigned short const* name, bool a, bool b, bool c)
    : Name(name), A(a), B(b), C(c) {}

TFileBrowserItem::TFileBrowserItem(TFileBrowserItem const& other)
    : TListElement(other), Name(other.Name), A(other.A), B(other.B), C(other.C) {}

TFileBrowserItem& TFileBrowserItem::operator=(TFileBrowserItem const& other) {
  // The TListElement part is not assigned, so only the element's own fields take new values.
  Name = other.Name;
  A = other.A;
  B = other.B;
  C = other.C;
  return *this;
}

TFileBrowserItem::~TFileBrowserItem() = default;

void ShowProperties(HWND owner, TFlexList<TFileNameEx> const& items, IShellFolder* folder,
                    int count, ITEMIDLIST const** ids) {
  // With a shell folder and ids the "properties" verb goes to the context menu of all the given
  // ids together. The ids must be relative to that folder. If the shell refuses, the function
  // still returns and does not try the path below.
  if (folder && count > 0 && ids) {
    IContextMenu* menu = nullptr;
    if (SUCCEEDED(folder->GetUIObjectOf(owner, static_cast<UINT>(count), ids, IID_IContextMenu,
                                        nullptr, reinterpret_cast<void**>(&menu))) &&
        menu) {
      CMINVOKECOMMANDINFO invoke{};
      invoke.cbSize = sizeof invoke;
      invoke.hwnd = owner;
      invoke.lpVerb = "properties";
      invoke.nShow = SW_SHOWNORMAL;
      menu->InvokeCommand(&invoke);
      menu->Release();
    }
    return;
  }
  TFileNameEx const* const first = items.GetFirst();
  if (first == nullptr || first->IsEmpty()) {
    return;
  }
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // "properties" is a verb of the item's context menu rather than of its file type's registration,
  // and this flag makes ShellExecuteExW look there. Only the first item is shown this way.
  info.fMask = SEE_MASK_INVOKEIDLIST;
  info.hwnd = owner;
  info.lpVerb = L"properties";
  info.lpFile = reinterpret_cast<wchar_t const*>(first->GetName().c_str());
  info.nShow = SW_SHOWNORMAL;
  ::ShellExecuteExW(&info);
}
