// The file browser's folder tree.
#include "framework/filebrowser/TFileBrowserPanes.h"

#include "foundation/files/TFile.h"
#include "framework/filebrowser/FileBrowserShell.h"
#include "framework/filebrowser/ItemIdList.h"
#include "framework/graphics/TImageList.h"
#include "framework/window/TPopupText.h"

#include <shlobj.h>

using namespace FileBrowserShell;

namespace {

// A folder's entry at the end of its parent's children; the text and pictures
// may be the tree's call-backs.
TVINSERTSTRUCTA FolderInsert(HTREEITEM parent, char* text, int image, int openImage,
                             bool hasChildren, LPARAM data) {
  // The text pointer is stored as it is, so the caller's buffer has to live until Insert has
  // returned. Having children merely gives the item its expand button; the children themselves are
  // read when it is first opened.
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = text;
  insert.item.iImage = image;
  insert.item.iSelectedImage = openImage;
  insert.item.cChildren = hasChildren ? 1 : 0;
  insert.item.lParam = data;
  return insert;
}

} // namespace

// The folder tree.

DEFINE_RESPONSE_TABLE1(TFolderPane, TreeView)
EV_MESSAGE(WM_CHAR, EvChar, v_U_U_U), EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U),
    EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCode, U_POINTER), EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM),
    EV_MESSAGE(WM_MOUSEMOVE, EvTreeMouseMove, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDOWN, EvTreeLButtonDown, v_U_POINT), END_RESPONSE_TABLE;

// An item's data is a TFileNameEx in the alternative mode and a TShellItem otherwise, and this
// stays fixed for the life of the tree. Branches are read when they open, through ItemExpanding
// and FillChildren, and a selection reaches the file list through ItemSelected and
// PerformSelection.
TFolderPane::TFolderPane(TFilePaneOwner* browser, int id, bool alternative, long flags)
    : TreeView(browser->GetPaneParent(), id, 0, 0, 10, 10), TDropTargetEx<HTREEITEM>(this),
      Browser(browser), Root(nullptr), SelectionTimer(0), WaitingItem(nullptr),
      Alternative(alternative), DropItem(nullptr), Flags(flags), StateImages(nullptr) {
  Attr.Style |= TVS_EDITLABELS | TVS_SHOWSELALWAYS | TVS_TRACKSELECT;
  if (flags & TFilePaneOwner::kTreeCheckBoxes) {
    Attr.Style |= TVS_CHECKBOXES;
  }
  DoMouseAction();
}

TFolderPane::~TFolderPane() = default;

// The image lists come before the root, because expanding it at the end already enumerates the
// first level and EnumerateInto looks at StateImages.
void TFolderPane::SetupWindow() {
  TreeView::SetupWindow();
  StateImages = Browser->GetTreeStateImageList();
  if (StateImages) {
    HandleMessage(TVM_SETIMAGELIST, TVSIL_STATE,
                  reinterpret_cast<LPARAM>(static_cast<HIMAGELIST>(*StateImages)));
  }
  HandleMessage(TVM_SETIMAGELIST, TVSIL_NORMAL,
                reinterpret_cast<LPARAM>(Browser->GetSmallImageList()));
  if (Alternative) {
    int icon = 0;
    int openIcon = 0;
    // This path lends the root its title and icons alone; the item itself keeps the empty path
    // made below.
    TFileNameEx const root = Browser->GetRootFolder(&icon, &openIcon);
    // The root's path is empty: the owner's hierarchy starts there.
    auto* const path = new TFileNameEx(TFileName(), true, false, true, 0);
    TString<char> const label(root.GetTitle(true).c_str());
    // The control copies the label during the insertion, so a local string is enough. The item
    // takes over the path.
    Root = Insert(FolderInsert(TVI_ROOT, const_cast<char*>(label.c_str()), icon, openIcon, true,
                               reinterpret_cast<LPARAM>(path)));
  } else {
    ITEMIDLIST* desktop = nullptr;
    ::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop);
    // The record owns its absolute and relative lists separately, hence the copy. The desktop has
    // no parent folder, which is why ItemSelected tests Parent before using it.
    auto* const record = new TShellItem(nullptr, desktop, CopyItemIdList(desktop));
    Root = Insert(FolderInsert(TVI_ROOT, LPSTR_TEXTCALLBACKA, I_IMAGECALLBACK, I_IMAGECALLBACK,
                               true, reinterpret_cast<LPARAM>(record)));
  }
  // The first expansion sends the notice that makes ItemExpanding read the root's children.
  Expand(Root, TVE_EXPAND);
}

// The selection timer is stopped before the items go, because WaitingItem names one of them.
void TFolderPane::CleanupWindow() {
  if (SelectionTimer) {
    KillTimer(kSelectionTimer);
    SelectionTimer = 0;
  }
  // The items' records go with the items.
  DeleteAll();
  // SelectPath refuses to work with a null root, so later calls cannot walk a tree that is gone.
  Root = nullptr;
  TreeView::CleanupWindow();
}

// Gives null in the alternative mode, where the data is not a TShellItem. Callers use that to tell
// the two modes apart and then fall back to PathOf.
TShellItem* TFolderPane::RecordOf(HTREEITEM item) {
  if (Alternative || item == nullptr || GetHandle() == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<TShellItem*>(GetItemData(item));
}

// Works in both modes. The path belongs to the item and goes with it, so copy it before anything
// that may rebuild or collapse the branch.
TFileNameEx const* TFolderPane::PathOf(HTREEITEM item) {
  if (item == nullptr || GetHandle() == nullptr) {
    return nullptr;
  }
  LPARAM const data = GetItemData(item);
  if (data == 0) {
    return nullptr;
  }
  return Alternative ? reinterpret_cast<TFileNameEx*>(data)
                     : &reinterpret_cast<TShellItem*>(data)->Path;
}

// A branch is read each time it opens. The reset on collapse also clears the control's mark that
// the item was expanded once; while that mark is set, an expansion by message sends no notice and
// FillChildren would not run.
LRESULT TFolderPane::ItemExpanding(NMTREEVIEWA const& info) {
  HTREEITEM const item = info.itemNew.hItem;
  if (info.action & TVE_EXPAND) {
    FillChildren(item);
  } else if (info.action & TVE_COLLAPSE) {
    // The children go and are enumerated afresh at the next expansion.
    HandleMessage(TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, reinterpret_cast<LPARAM>(item));
  }
  ::UpdateWindow(GetHandle());
  // FALSE lets the control carry on with the expansion or collapse.
  return FALSE;
}

// Replaces an item's children with a fresh reading. The old ones are deleted first, so Refresh can
// call this on an open branch without doubling it.
void TFolderPane::FillChildren(HTREEITEM item) {
  HCURSOR const old = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  {
    TStopRedraw const still(*this);
    DeleteAllChildren(item);
    if (Alternative) {
      TFileNameEx const* const path = PathOf(item);
      TFlexList<TFileNameEx> folders;
      if (path) {
        Browser->CollectFilesInFolder(*path, folders, true);
      }
      // Each detached folder becomes the data of its new item, and ItemDeleted frees it from then
      // on.
      while (TFileNameEx* const folder = folders.DetachFirst()) {
        int const kind = folder->GetType() > 0 ? folder->GetType() : 0;
        int const count = Browser->SmallClosedIcons.GetCount();
        // Types beyond the table use entry 0: with three icons, type 2 keeps its own and type 4
        // gets the first. The same index serves SmallOpenIcons, which must therefore be at least
        // as long as SmallClosedIcons.
        int const index = kind < count ? kind : 0;
        int const closed = count ? Browser->SmallClosedIcons[index] : 0;
        int const open = count ? Browser->SmallOpenIcons[index] : 0;
        TString<char> const label(folder->GetTitle(true).c_str());
        // IsThird carries whether the folder has folders of its own, and so whether the expand
        // button appears.
        Insert(FolderInsert(item, const_cast<char*>(label.c_str()), closed, open, folder->IsThird(),
                            reinterpret_cast<LPARAM>(folder)));
      }
    } else if (TShellItem* const record = RecordOf(item)) {
      if (IShellFolder* const folder = BindFolder(*record)) {
        EnumerateInto(item, *record, folder);
        // The sort runs at once and hands the folder to CompareChildren, so the folder may be
        // released only afterwards.
        SetSortCallback(item, &CompareChildren, reinterpret_cast<LPARAM>(folder));
        folder->Release();
      }
    }
  }
  ::SetCursor(old);
}

// Adds one item for each acceptable subfolder, in the order of the enumeration; FillChildren sorts
// them later. If the folder refuses to enumerate, the branch stays empty without a message.
void TFolderPane::EnumerateInto(HTREEITEM parent, TShellItem const& folderRecord,
                                IShellFolder* folder) {
  IEnumIDList* items = nullptr;
  if (FAILED(folder->EnumObjects(GetHandle(), SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, &items)) ||
      items == nullptr) {
    return;
  }
  bool const computerChildren =
      AreItemIdListsEqual(folderRecord.Absolute, Browser->GetComputerId());
  ITEMIDLIST* relative = nullptr;
  while (items->Next(1, &relative, nullptr) == S_OK) {
    // Both id lists belong to the loop until the TShellItem is made, so the paths that skip an
    // item must free them.
    ITEMIDLIST* const absolute = ConcatItemIdLists(folderRecord.Absolute, relative);
    if (absolute == nullptr || Browser->IsHidden(absolute)) {
      FreeItemIdList(absolute);
      FreeItemIdList(relative);
      continue;
    }
    TFound found = Inspect(folder, relative, absolute, computerChildren);
    // A shortcut takes the path of its target, so selecting it leads there, while its id lists
    // remain those of the shortcut. An unresolved one keeps its own path.
    if (found.Link) {
      TString<unsigned short> const target = ResolveShortcut(found.Path);
      if (!target.IsEmpty()) {
        found.Path = target;
      }
    }
    // A name with a double colon is a shell namespace name rather than a file path. Such items are
    // dropped, and so are children of the computer without a path.
    if (Contains(found.Path, "::") || (computerChildren && found.Path.IsEmpty())) {
      FreeItemIdList(absolute);
      FreeItemIdList(relative);
      continue;
    }
    // The record now owns both id lists, and deleting it after a failed insertion frees
    // everything.
    auto* const record = new TShellItem(folder, absolute, relative);
    TFileName name(found.Path);
    if (name.IsOnlyDrive()) {
      name.ImposePathSeparator(4);
    }
    record->Path = TFileNameEx(name, true, false, found.HasSubFolders, 0);
    UINT state = 0;
    // One overlay fits on an item, so the link mark wins over the share mark.
    if (found.Link) {
      state = INDEXTOOVERLAYMASK(kOverlayLink);
    } else if (found.Shared) {
      state = INDEXTOOVERLAYMASK(kOverlayShare);
    }
    if (StateImages) {
      // Only items without a path have a kind; those below the network are
      // known to the owner by their display name.
      ESpecialFolderItem kind = OrdinaryFolder;
      if (found.Path.IsEmpty()) {
        if (AreItemIdListsEqual(absolute, Browser->GetComputerId())) {
          kind = ComputerFolder;
        } else if (AreItemIdListsEqual(absolute, Browser->GetNetworkId())) {
          kind = NetworkFolder;
          record->BelowNetwork = true;
        } else if (folderRecord.BelowNetwork) {
          // The mark passes from parent to child as long as the items have no path, so a pathless
          // item several levels under the network is still recognised.
          kind = NetworkFolder;
          record->BelowNetwork = true;
        }
      }
      // The type has to be stored before StateIndexOf is called, because that method reads the
      // kind back from the path.
      record->Path.SetType(static_cast<signed char>(kind));
      int const index = StateIndexOf(*record);
      // A negative index means that the program wants no state image here. Index 3 becomes 0x3000,
      // since the state image number sits in bits 12 to 15.
      if (index >= 0) {
        state |= INDEXTOSTATEIMAGEMASK(index);
      }
    }
    TVINSERTSTRUCTA insert =
        FolderInsert(parent, LPSTR_TEXTCALLBACKA, I_IMAGECALLBACK, I_IMAGECALLBACK,
                     found.HasSubFolders, reinterpret_cast<LPARAM>(record));
    // The state counts only if the mask announces it; FolderInsert does not ask for it.
    insert.item.mask |= TVIF_STATE;
    insert.item.state = state;
    insert.item.stateMask = TVIS_OVERLAYMASK | TVIS_STATEIMAGEMASK;
    if (Insert(insert) == nullptr) {
      delete record;
    }
  }
  items->Release();
}

// Asks the program which state image a record gets. The display name is passed solely for pathless
// items below the network, which have nothing else to identify them; the network item itself and
// ordinary folders get null.
int TFolderPane::StateIndexOf(TShellItem const& record) const {
  auto const kind = static_cast<ESpecialFolderItem>(record.Path.GetType());
  if (record.BelowNetwork && record.Path.IsEmpty() && kind == NetworkFolder &&
      !AreItemIdListsEqual(record.Absolute, Browser->GetNetworkId())) {
    TString<unsigned short> const display(DisplayName(record.Absolute).c_str());
    return Browser->GetFolderStateIndex(record.Path, kind, display.c_str());
  }
  return Browser->GetFolderStateIndex(record.Path, kind, nullptr);
}

// Sets the state images of an item, its following brothers and their loaded descendants again.
// Branches that were not opened have no items yet and get their images when they are read.
void TFolderPane::ResetStates(HTREEITEM first) {
  for (HTREEITEM item = first; item; item = GetNextBrother(item)) {
    int index = -1;
    // RecordOf is null in the alternative mode, so the second branch then takes the kind from the
    // path's type, with negative types counted as 0.
    if (TShellItem const* const record = RecordOf(item)) {
      index = StateIndexOf(*record);
    } else if (TFileNameEx const* const path = PathOf(item)) {
      index = Browser->GetFolderStateIndex(
          *path, static_cast<ESpecialFolderItem>(path->GetType() > 0 ? path->GetType() : 0),
          nullptr);
    }
    TVITEMA state{};
    state.mask = TVIF_STATE;
    state.hItem = item;
    state.stateMask = TVIS_STATEIMAGEMASK;
    // The state mask is set in both cases, so a negative index clears an image shown before
    // instead of leaving it.
    state.state = index >= 0 ? INDEXTOSTATEIMAGEMASK(index) : 0;
    HandleMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&state));
    ResetStates(GetChildItem(item));
  }
}

// Supplies the name and the two icons when an item is drawn. In the alternative mode these were
// fixed at insertion, and the cast pointer is not followed there.
void TFolderPane::GetDispInfo(NMTVDISPINFOA& info) {
  TShellItem* const record = reinterpret_cast<TShellItem*>(info.item.lParam);
  if (Alternative || record == nullptr) {
    return;
  }
  if (info.item.mask & TVIF_TEXT) {
    TString<char> const name = DisplayName(record->Absolute);
    ::lstrcpynA(info.item.pszText, name.c_str(), info.item.cchTextMax);
  }
  if (info.item.mask & TVIF_IMAGE) {
    info.item.iImage = ShellInfo(*record, SHGFI_SYSICONINDEX | SHGFI_SMALLICON).iIcon;
  }
  // The open icon is a separate request, so it costs a shell call only when the control needs it.
  if (info.item.mask & TVIF_SELECTEDIMAGE) {
    info.item.iSelectedImage =
        ShellInfo(*record, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON).iIcon;
  }
}

void TFolderPane::ItemDeleted(NMTREEVIEWA const& info) {
  // For a deletion the notice describes the item in itemOld; itemNew does not carry it.
  LPARAM const data = info.itemOld.lParam;
  if (data == 0) {
    return;
  }
  // The type deleted must be the one stored for this mode, since the data itself does not tell.
  if (Alternative) {
    delete reinterpret_cast<TFileNameEx*>(data);
  } else {
    delete reinterpret_cast<TShellItem*>(data);
  }
}

// A new selection cancels the one still waiting. Mouse and program selections take effect at once,
// while those by keyboard go through the timer.
void TFolderPane::ItemSelected(NMTREEVIEWA const& info) {
  if (SelectionTimer) {
    KillTimer(kSelectionTimer);
    SelectionTimer = 0;
  }
  HTREEITEM const item = info.itemNew.hItem;
  if (info.action != TVC_BYKEYBOARD) {
    PerformSelection(item);
    return;
  }
  // Keys that run through the tree fill the list only where they rest.
  unsigned delay = kKeyRest;
  if (TShellItem* const record = RecordOf(item)) {
    // The variable is both question and answer: the requested bit goes in, and what the shell
    // leaves set comes out. If the question fails, the ordinary delay holds.
    SFGAOF attributes = SFGAO_REMOVABLE;
    ITEMIDLIST const* ids[] = {record->Relative};
    if (record->Parent && SUCCEEDED(record->Parent->GetAttributesOf(1, ids, &attributes)) &&
        (attributes & SFGAO_REMOVABLE)) {
      delay = kRemovableKeyRest;
    }
  }
  WaitingItem = item;
  // EvTimer finishes the job with WaitingItem, so both are set together.
  SelectionTimer = SetTimer(kSelectionTimer, delay);
}

void TFolderPane::EvTimer(WPARAM id) {
  if (id != kSelectionTimer) {
    DefaultProcessing();
    return;
  }
  // The timer is stopped before the list is filled, because it would otherwise repeat, and filling
  // can take a while.
  KillTimer(kSelectionTimer);
  SelectionTimer = 0;
  // The wait counts only if the selection is still where it was when the timer started.
  if (WaitingItem && WaitingItem == GetSelectedItem()) {
    PerformSelection(WaitingItem);
  }
  WaitingItem = nullptr;
}

// Makes the item the current folder. With a file list, Fill reports the folder to the browser
// itself; without one the report is made here, so the hook runs once in both cases.
void TFolderPane::PerformSelection(HTREEITEM item) {
  if (item == nullptr) {
    return;
  }
  if (TFilePane* const list = Browser->FilePane) {
    list->Fill(item);
  } else if (TFileNameEx const* const path = PathOf(item)) {
    // Copied because the hook could rebuild the tree and with it delete the item that owns the
    // path.
    TFileNameEx const folder = *path;
    Browser->OnNewSelectedFolder(folder);
  }
}

// Opens the tree level by level along the path and selects the last item. It returns true only if
// each part was found; otherwise the selection stays, though the levels found so far remain open.
// The alternative mode compares labels, the shell mode compares item ids.
bool TFolderPane::SelectPath(TFileNameEx const& folder, bool collapse) {
  if (GetHandle() == nullptr || Root == nullptr) {
    return false;
  }
  HCURSOR const old = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  if (Browser->FilePane) {
    // Marked before the selection moves, so the check at the end can tell whether the list was
    // filled on the way.
    Browser->FilePane->MarkStale();
  }
  bool matched = false;
  {
    TStopRedraw const still(*this);
    if (collapse) {
      Expand(Root, TVE_COLLAPSE);
    }
    // Expanding loads the children, and the search below can find only loaded items. The same
    // holds for each level further down.
    Expand(Root, TVE_EXPAND);
    HTREEITEM current = Root;
    if (Alternative) {
      TArray<TString<unsigned short>> elements;
      folder.Explode(elements);
      matched = true;
      for (TString<unsigned short> const& element : elements) {
        if (element.IsEmpty()) {
          continue;
        }
        TString<char> const wanted(element.c_str());
        HTREEITEM found = nullptr;
        for (HTREEITEM child = GetChildItem(current); child && !found;
             child = GetNextBrother(child)) {
          // Labels are compared without regard to case, since a path may be written differently
          // from the title shown.
          if (::lstrcmpiA(GetItemName(child).c_str(), wanted.c_str()) == 0) {
            found = child;
          }
        }
        if (found == nullptr) {
          matched = false;
          break;
        }
        Expand(found, TVE_EXPAND);
        current = found;
      }
    } else {
      IShellFolder* const desktop = Desktop();
      TString<unsigned short> path(folder.GetName());
      // Makes the path end in a backslash before the shell parses it, so that C: is read as the
      // root of the drive, C:\, and not as the current folder on it.
      if (path.GetLastChar() != '\\') {
        path += TString<unsigned short>("\\");
      }
      ITEMIDLIST* absolute = nullptr;
      if (desktop && SUCCEEDED(desktop->ParseDisplayName(
                         GetHandle(), nullptr,
                         reinterpret_cast<wchar_t*>(const_cast<unsigned short*>(path.c_str())),
                         nullptr, &absolute, nullptr))) {
        IShellFolder* level = desktop;
        // The loop releases its level on each step. This extra reference balances that, and
        // desktop keeps its own until the end.
        level->AddRef();
        matched = true;
        BYTE const* rest = reinterpret_cast<BYTE const*>(absolute);
        // An id list ends with a two-byte terminator, so a size of 2 means that nothing is left.
        while (GetItemIdListSize(reinterpret_cast<ITEMIDLIST const*>(rest)) > 2) {
          ITEMIDLIST* const first = CopyFirstItemId(reinterpret_cast<ITEMIDLIST const*>(rest));
          HTREEITEM found = nullptr;
          for (HTREEITEM child = GetChildItem(current); child && !found;
               child = GetNextBrother(child)) {
            TShellItem* const record = RecordOf(child);
            // A failed comparison must not pass for equality, so the second call makes sure that
            // the ids could be compared at all.
            if (record && CompareIds(level, first, record->Relative) == 0 &&
                SUCCEEDED(level->CompareIDs(0, first, record->Relative))) {
              found = child;
            }
          }
          IShellFolder* next = nullptr;
          // Binding comes before the step down, because the next ids are relative to that folder.
          // On failure the current level is still held, and it is released after the loop.
          if (found == nullptr || FAILED(level->BindToObject(first, nullptr, IID_IShellFolder,
                                                             reinterpret_cast<void**>(&next)))) {
            FreeItemIdList(first);
            matched = false;
            break;
          }
          Expand(found, TVE_EXPAND);
          current = found;
          // The copied first id carries its own terminator, which the full list does not have at
          // this place. A copy of 22 bytes therefore moves on by 20.
          rest += GetItemIdListSize(first) - 2;
          FreeItemIdList(first);
          level->Release();
          level = next;
        }
        level->Release();
        FreeItemIdList(absolute);
      }
      if (desktop) {
        desktop->Release();
      }
    }
    // A path found in part does not move the selection to the last folder that matched.
    if (matched) {
      SelectItem(current);
    }
  }
  // Selecting the item already selected sends no notice, and a failed search selects nothing. In
  // both cases the stale list is filled here from whatever is selected.
  if (Browser->FilePane && !Browser->FilePane->IsListed()) {
    Browser->FilePane->Fill(GetSelectedItem());
  }
  ::SetCursor(old);
  return matched;
}

// Searches depth first through the loaded items, starting with the given one and its brothers, so
// a folder in an unopened branch is not found. An empty path means the root alone, because other
// pathless items could not be told apart.
HTREEITEM TFolderPane::FindPath(TFileNameEx const& path, HTREEITEM from) {
  for (HTREEITEM item = from; item; item = GetNextBrother(item)) {
    TFileNameEx const* const own = PathOf(item);
    if (own &&
        ((path.IsEmpty() && item == Root) || (!path.IsEmpty() && own->Compare(path, 0) == 0))) {
      return item;
    }
    if (HTREEITEM const inside = FindPath(path, GetChildItem(item))) {
      return inside;
    }
  }
  return nullptr;
}

// Reads a folder's children again and restores the selection. An empty folder stands for the root;
// one that is not loaded is skipped, but the selection is still made anew, which also refills the
// list.
void TFolderPane::Refresh(TFileNameEx const& folder) {
  HTREEITEM const selected = GetSelectedItem();
  // Path and state are taken before the refill, which may delete the selected item. Its handle
  // must not be used after that.
  TFileNameEx const remembered = PathOf(selected) ? *PathOf(selected) : TFileNameEx();
  bool const wasExpanded = selected && (GetItemState(selected) & TVIS_EXPANDED);
  HTREEITEM const item = folder.IsEmpty() ? Root : FindPath(folder, Root);
  if (item) {
    FillChildren(item);
  }
  SelectPath(remembered, false);
  HTREEITEM const now = GetSelectedItem();
  // SelectPath opens the item it selects, so one that was closed before is closed again.
  if (now && !wasExpanded) {
    Expand(now, TVE_COLLAPSE);
  }
  if (now) {
    EnsureVisible(now);
  }
}

// Tab moves to the file list if there is one; otherwise the control gets the key as usual.
void TFolderPane::EvChar(WPARAM key, unsigned, unsigned) {
  if (key == '\t' && Browser->FilePane) {
    Browser->FilePane->SetFocus();
    return;
  }
  DefaultProcessing();
}

void TFolderPane::EvKeyDown(WPARAM key, unsigned, unsigned) {
  // The browser sees the key first, and the control handles it only if the browser left something
  // to do.
  if (!Browser->PaneKey(key, true)) {
    DefaultProcessing();
  }
}

LRESULT TFolderPane::EvGetDlgCode(LPARAM) {
  // Keeps a dialog from using Tab for its own navigation, so that EvChar receives it.
  return DefaultProcessing() | DLGC_WANTTAB;
}

// The control also reports an item for hits on its indent or button, so the caller names the parts
// that count and gets null for the others.
HTREEITEM TFolderPane::HitItem(TPoint const& point, UINT flags) {
  TVHITTESTINFO hit{};
  hit.pt = point;
  HandleMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  return hit.hItem && (hit.flags & flags) ? hit.hItem : nullptr;
}

// Works out the kind from the id lists in shell mode, and only for items without a path; a folder
// with a path is ordinary. The alternative mode relies on the path's type.
TString<char> TFolderPane::TipOf(HTREEITEM item) {
  TFileNameEx const* const path = PathOf(item);
  if (path == nullptr) {
    return TString<char>();
  }
  ESpecialFolderItem kind = OrdinaryFolder;
  if (TShellItem const* const record = RecordOf(item)) {
    if (record->Path.IsEmpty()) {
      if (AreItemIdListsEqual(record->Absolute, Browser->GetComputerId())) {
        kind = ComputerFolder;
      } else if (record->BelowNetwork ||
                 AreItemIdListsEqual(record->Absolute, Browser->GetNetworkId())) {
        kind = NetworkFolder;
      }
    }
  } else if (path->GetType() > 0) {
    kind = static_cast<ESpecialFolderItem>(path->GetType());
  }
  return Browser->GetFolderTip(*path, kind);
}

// Shows the program's tip for the item under the pointer; an empty tip shows nothing. The move
// then goes on to the window's handler in either case.
void TFolderPane::EvTreeMouseMove(WPARAM keys, TPoint& point) {
  if (HTREEITEM const item =
          HitItem(point, TVHT_ONITEMLABEL | TVHT_ONITEMRIGHT | TVHT_ONITEMSTATEICON)) {
    TString<char> const tip = TipOf(item);
    TRect label;
    if (!tip.IsEmpty() && GetItemRect(item, label, false)) {
      // Right of the label's end, at its middle; gone once the pointer
      // leaves the label.
      POINT at{label.right, (label.top + label.bottom) / 2};
      ::ClientToScreen(GetHandle(), &at);
      TPopupText::Show(tip.c_str(), this, TPoint(at.x, at.y), RelativeRight, 0, &label, kTipDelay,
                       0);
    }
  }
  TWindow::EvMouseMove(static_cast<unsigned>(keys), point);
}

void TFolderPane::EvTreeLButtonDown(WPARAM keys, TPoint& point) {
  if (HTREEITEM const item = HitItem(point, TVHT_ONITEMSTATEICON)) {
    TString<char> const tip = TipOf(item);
    // The tip text tells the program which item was clicked. The click is still handled below like
    // one elsewhere on the item.
    Browser->OnClickOnTreeStateImage(tip.c_str());
  }
  TWindow::EvLButtonDown(static_cast<unsigned>(keys), point);
}

// Marks one item as drop target, or none for null. DropItem remembers the mark, so repeated moves
// over the same item cause no repainting.
void TFolderPane::HighlightAsDropItem(HTREEITEM item) {
  if (item == DropItem) {
    return;
  }
  // The drag image would leave traces in the repainted items.
  ::ImageList_DragShowNolock(FALSE);
  HandleMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(item));
  DropItem = item;
  ::UpdateWindow(GetHandle());
  ::ImageList_DragShowNolock(TRUE);
}

// Begins a drag of a single folder, which needs kFoldersWithFiles and a drag announced through
// DragBegun.
TMouseAction* TFolderPane::OnStartMouseAction(EMouseButton button, unsigned keys,
                                              TPoint const& point) {
  bool const begun = Browser->DragBegun;
  // The flag is used up here whatever follows, so that an old one cannot start a drag at a later
  // press.
  Browser->DragBegun = false;
  if (!begun || !(Flags & TFilePaneOwner::kFoldersWithFiles)) {
    return nullptr;
  }
  // A press beside the items drags the selected one. The root itself cannot be dragged.
  HTREEITEM item = GetItemAtPoint(point, nullptr);
  if (item == nullptr) {
    item = GetSelectedItem();
  }
  TFileNameEx const* const path = PathOf(item);
  if (item == nullptr || item == Root || path == nullptr) {
    return nullptr;
  }
  TFlexList<TFileNameEx> items;
  // The hook gets a copy, deleted as soon as it returns, so the action must take over what it
  // needs during the call.
  auto* const dragged = new TFileNameEx(*path);
  dragged->SetSelected(true);
  items.Append(dragged);
  TMouseAction* const action =
      Browser->OnStartMouseActionEx(button, keys, point, items, true, false);
  items.DeleteAll();
  if (action) {
    // Marks the dragged folder while the action lives; OnPreDeleteMouseAction takes the mark away.
    HighlightAsDropItem(item);
    if (!(Flags & TFilePaneOwner::kNoDragImage)) {
      InitDragSprite(*action, item, point);
    }
  }
  return action;
}

void TFolderPane::OnPreDeleteMouseAction(TMouseAction&) {
  HighlightAsDropItem(nullptr);
}

// Drops on the tree.

void TFolderPane::OnDropSource(TDropableItem const& item, long) {
  Browser->OnDropSource(item);
}

// Finds the folder that would receive a drop and stores it in the browser, where the program reads
// it. The order matters: the tree's own items are sorted out before the program is asked to
// accept.
EDropRegionType TFolderPane::FindDropRegion(TDropableItem const& item, TPoint const& clientPoint) {
  DropCode = 1;
  long const flags = Browser->GetFlags();
  if (item.Source == static_cast<TWindow*>(this) && !(flags & TFilePaneOwner::kDropOnItself)) {
    // The caller keeps its cursor over the tree the drag came from.
    return static_cast<EDropRegionType>(1);
  }
  if (!(flags & TFilePaneOwner::kAcceptDrops) || !Browser->AcceptDropItem(item)) {
    return NoDropRegion;
  }
  // Beside the items the drop goes to the selected folder, and without a selection to the root.
  HTREEITEM target = GetItemAtPoint(clientPoint, nullptr);
  if (target == nullptr) {
    target = GetSelectedItem();
  }
  if (target == nullptr) {
    target = Root;
  }
  // OnMovingOverDropRegion takes the item to highlight from here.
  RegionInfo = target;
  TFileNameEx const* const path = PathOf(target);
  Browser->DestFolder = path ? *path : TFileNameEx();
  // In the tree, the folder is also the item dropped on, unlike in the file list, where DestItem
  // may be empty.
  Browser->DestItem = Browser->DestFolder;
  return DropRegion;
}

int TFolderPane::MapRegionToCursorId(TDropableItem const& item) const {
  return Browser->GetDropCursor(item);
}

void TFolderPane::OnMovingOverDropRegion(TDropableItem const&, TPoint const* clientPoint) {
  // A null point means that the drag has left, and the mark goes.
  HighlightAsDropItem(clientPoint ? RegionInfo : nullptr);
}

void TFolderPane::OnLeavingDropRegion() {
  // The empty item is harmless because the method ignores its first argument; the null point does
  // the work.
  OnMovingOverDropRegion(TDropableItem(), nullptr);
}
