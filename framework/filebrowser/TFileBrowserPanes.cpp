#include "framework/filebrowser/TFileBrowserPanes.h"

#include "foundation/files/TFile.h"
#include "foundation/time/TTime.h"
#include "foundation/time/ValueFormatting.h"
#include "framework/filebrowser/ItemIdList.h"
#include "framework/frames/TPopupText.h"
#include "framework/graphics/TImageList.h"

#include <objbase.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

namespace {

// The size-and-date flags of the list's standard columns.
constexpr long kSizeFormat = 0x8000;
constexpr long kDateFormat = 771;
constexpr int kOverlayLink = 2;
constexpr int kOverlayShare = 1;

TString<unsigned short> PathOfId(ITEMIDLIST const* absolute) {
  wchar_t path[MAX_PATH] = {};
  if (absolute == nullptr || !::SHGetPathFromIDListW(absolute, path)) {
    return TString<unsigned short>();
  }
  return TString<unsigned short>(reinterpret_cast<unsigned short const*>(path));
}

bool IsDirectory(TString<unsigned short> const& path) {
  DWORD const attributes = ::GetFileAttributesW(reinterpret_cast<wchar_t const*>(path.c_str()));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether a folder on disk holds a folder (the shell says so of every folder
// on some systems, even an empty one).
bool ExistSubFolder(TString<unsigned short> const& folder) {
  TString<unsigned short> pattern(folder);
  if (pattern.GetLastChar() != '\\') {
    pattern += TString<unsigned short>("\\");
  }
  pattern += TString<unsigned short>("*");
  WIN32_FIND_DATAW data;
  HANDLE const find = ::FindFirstFileW(reinterpret_cast<wchar_t const*>(pattern.c_str()), &data);
  if (find == INVALID_HANDLE_VALUE) {
    return false;
  }
  bool found = false;
  do {
    found = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            std::wcscmp(data.cFileName, L".") && std::wcscmp(data.cFileName, L"..");
  } while (!found && ::FindNextFileW(find, &data));
  ::FindClose(find);
  return found;
}

// The target of a shortcut file; empty on any failure.
TString<unsigned short> ResolveShortcut(TString<unsigned short> const& link) {
  TString<unsigned short> target;
  IShellLinkW* shellLink = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink)))) {
    return target;
  }
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(reinterpret_cast<wchar_t const*>(link.c_str()), STGM_READ))) {
      wchar_t path[1024] = {};
      if (SUCCEEDED(shellLink->GetPath(path, 1024, nullptr, SLGP_UNCPRIORITY))) {
        target = TString<unsigned short>(reinterpret_cast<unsigned short const*>(path));
      }
    }
    file->Release();
  }
  shellLink->Release();
  return target;
}

bool IsWindowsNt5OrLater() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  ::GetVersionExA(&version);
#pragma GCC diagnostic pop
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5;
}

// The shell's name or icon of an item: by its path with the file attributes
// where the system allows it, so that the disk is not touched, else by its id.
SHFILEINFOA ShellInfo(TShellItem const& record, UINT flags) {
  SHFILEINFOA info{};
  if (!record.Path.IsEmpty() && IsWindowsNt5OrLater()) {
    TString<char> const path(record.Path.GetName().c_str());
    ::SHGetFileInfoA(path.c_str(),
                     record.Path.IsFolder() ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL,
                     &info, sizeof info, flags | SHGFI_USEFILEATTRIBUTES);
  } else if (record.Absolute) {
    ::SHGetFileInfoA(reinterpret_cast<char const*>(record.Absolute), 0, &info, sizeof info,
                     flags | SHGFI_PIDL);
  }
  return info;
}

// The shell's display name of an id from the desktop.
TString<char> DisplayName(ITEMIDLIST const* absolute) {
  SHFILEINFOA info{};
  ::SHGetFileInfoA(reinterpret_cast<char const*>(absolute), 0, &info, sizeof info,
                   SHGFI_PIDL | SHGFI_DISPLAYNAME);
  return TString<char>(info.szDisplayName);
}

IShellFolder* Desktop() {
  IShellFolder* desktop = nullptr;
  ::SHGetDesktopFolder(&desktop);
  return desktop;
}

// The shell folder of a record: bound from its parent, or the desktop.
IShellFolder* BindFolder(TShellItem const& record) {
  IShellFolder* folder = nullptr;
  if (record.Parent == nullptr) {
    return Desktop();
  }
  if (FAILED(record.Parent->BindToObject(record.Relative, nullptr, IID_IShellFolder,
                                         reinterpret_cast<void**>(&folder)))) {
    return nullptr;
  }
  return folder;
}

// The shell's order of two ids of one folder; a failure counts as equal.
int CompareIds(IShellFolder* folder, ITEMIDLIST const* a, ITEMIDLIST const* b) {
  if (folder == nullptr) {
    return 0;
  }
  HRESULT const result = folder->CompareIDs(0, a, b);
  if (FAILED(result)) {
    return 0;
  }
  return static_cast<short>(HRESULT_CODE(result));
}

// The order of two tree items' records in their folder.
int CompareChildren(LPARAM a, LPARAM b, LPARAM folder) {
  return CompareIds(reinterpret_cast<IShellFolder*>(folder),
                    reinterpret_cast<TShellItem*>(a)->Relative,
                    reinterpret_cast<TShellItem*>(b)->Relative);
}

// What the panes learn of one enumerated id.
struct TFound {
  bool Folder = false;
  bool HasSubFolders = false;
  bool Link = false;
  bool Shared = false;
  bool Hidden = false;
  bool FileSystem = false;
  bool Stream = false;
  TString<unsigned short> Path;
};

TFound Inspect(IShellFolder* folder, ITEMIDLIST const* relative, ITEMIDLIST const* absolute,
               bool computerChild) {
  TFound found;
  bool asked = false;
  if (computerChild) {
    // Drives are never asked: a removable medium would spin up.
    found.Folder = true;
    found.HasSubFolders = true;
    found.FileSystem = true;
  } else {
    SFGAOF attributes = SFGAO_HASSUBFOLDER | SFGAO_FOLDER | SFGAO_LINK | SFGAO_SHARE |
                        SFGAO_READONLY | SFGAO_HIDDEN | SFGAO_CANRENAME | SFGAO_FILESYSTEM |
                        SFGAO_STREAM;
    ITEMIDLIST const* ids[] = {relative};
    if (SUCCEEDED(folder->GetAttributesOf(1, ids, &attributes))) {
      asked = true;
      found.HasSubFolders = (attributes & SFGAO_HASSUBFOLDER) != 0;
      found.Folder = (attributes & SFGAO_FOLDER) != 0;
      found.Link = (attributes & SFGAO_LINK) != 0;
      found.Shared = (attributes & SFGAO_SHARE) != 0;
      found.Hidden = (attributes & SFGAO_HIDDEN) != 0;
      found.FileSystem = (attributes & SFGAO_FILESYSTEM) != 0;
      found.Stream = (attributes & SFGAO_STREAM) != 0;
    }
  }
  found.Path = PathOfId(absolute);
  if (asked && !found.HasSubFolders && !found.Path.IsEmpty()) {
    found.HasSubFolders = ExistSubFolder(found.Path);
  }
  return found;
}

bool Contains(TString<unsigned short> const& text, char const* part) {
  return text.FindFirst(TString<unsigned short>(part).c_str(), true) >= 0;
}

} // namespace

// Records.

TShellItem::TShellItem(IShellFolder* parent, ITEMIDLIST* absolute, ITEMIDLIST* relative)
    : Parent(parent), Absolute(absolute), Relative(relative), BelowNetwork(false) {
  if (Parent) {
    Parent->AddRef();
  }
}

TShellItem::~TShellItem() {
  FreeItemIdList(Absolute);
  FreeItemIdList(Relative);
  if (Parent) {
    Parent->Release();
  }
}

TFileItemInfo::TFileItemInfo(TFileName const& name) : Name(name), Data(), Valid(false) {}

TFileItemInfo::~TFileItemInfo() = default;

int TFileItemInfo::Compare(TObject const& other, int) const {
  return Name.Compare(static_cast<TFileItemInfo const&>(other).Name, 0);
}

unsigned int TFileItemInfo::GetHashedValue() const {
  return Name.GetHashedValue();
}

// The folder tree.

DEFINE_RESPONSE_TABLE1(TFolderPane, TreeView)
EV_MESSAGE(WM_CHAR, EvChar, v_U_U_U), EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U),
    EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCode, U_POINTER), EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM),
    EV_MESSAGE(WM_MOUSEMOVE, EvTreeMouseMove, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDOWN, EvTreeLButtonDown, v_U_POINT), END_RESPONSE_TABLE;

TFolderPane::TFolderPane(TFileBrowser* browser, int id, bool alternative, long flags)
    : TreeView(browser, id, 0, 0, 10, 10), TDropTargetEx<HTREEITEM>(this), Browser(browser),
      Root(nullptr), SelectionTimer(0), WaitingItem(nullptr), Alternative(alternative),
      DropItem(nullptr), Flags(flags), StateImages(nullptr) {
  Attr.Style |= TVS_EDITLABELS | TVS_SHOWSELALWAYS | TVS_TRACKSELECT;
  if (flags & TFileBrowser::kTreeCheckBoxes) {
    Attr.Style |= TVS_CHECKBOXES;
  }
  DoMouseAction();
}

TFolderPane::~TFolderPane() = default;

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
    TFileNameEx const root = Browser->GetRootFolder(&icon, &openIcon);
    // The root's path is empty: the owner's hierarchy starts there.
    auto* const path = new TFileNameEx(TFileName(), true, false, true, 0);
    TString<char> const label(root.GetTitle(true).c_str());
    TVINSERTSTRUCTA insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = const_cast<char*>(label.c_str());
    insert.item.iImage = icon;
    insert.item.iSelectedImage = openIcon;
    insert.item.cChildren = 1;
    insert.item.lParam = reinterpret_cast<LPARAM>(path);
    Root = Insert(insert);
  } else {
    ITEMIDLIST* desktop = nullptr;
    ::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop);
    auto* const record = new TShellItem(nullptr, desktop, CopyItemIdList(desktop));
    TVINSERTSTRUCTA insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = LPSTR_TEXTCALLBACKA;
    insert.item.iImage = I_IMAGECALLBACK;
    insert.item.iSelectedImage = I_IMAGECALLBACK;
    insert.item.cChildren = 1;
    insert.item.lParam = reinterpret_cast<LPARAM>(record);
    Root = Insert(insert);
  }
  Expand(Root, TVE_EXPAND);
}

void TFolderPane::CleanupWindow() {
  if (SelectionTimer) {
    KillTimer(kSelectionTimer);
    SelectionTimer = 0;
  }
  // The items' records go with the items.
  DeleteAll();
  Root = nullptr;
  TreeView::CleanupWindow();
}

TShellItem* TFolderPane::RecordOf(HTREEITEM item) {
  if (Alternative || item == nullptr || GetHandle() == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<TShellItem*>(GetItemData(item));
}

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

LRESULT TFolderPane::ItemExpanding(NMTREEVIEWA const& info) {
  HTREEITEM const item = info.itemNew.hItem;
  if (info.action & TVE_EXPAND) {
    FillChildren(item);
  } else if (info.action & TVE_COLLAPSE) {
    // The children go and are enumerated afresh at the next expansion.
    HandleMessage(TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, reinterpret_cast<LPARAM>(item));
  }
  ::UpdateWindow(GetHandle());
  return FALSE;
}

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
      while (TFileNameEx* const folder = folders.DetachFirst()) {
        int const kind = folder->GetType() > 0 ? folder->GetType() : 0;
        int const count = Browser->SmallClosedIcons.GetCount();
        int const index = kind < count ? kind : 0;
        int const closed = count ? Browser->SmallClosedIcons[index] : 0;
        int const open = count ? Browser->SmallOpenIcons[index] : 0;
        TString<char> const label(folder->GetTitle(true).c_str());
        TVINSERTSTRUCTA insert{};
        insert.hParent = item;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
        insert.item.pszText = const_cast<char*>(label.c_str());
        insert.item.iImage = closed;
        insert.item.iSelectedImage = open;
        insert.item.cChildren = folder->IsThird() ? 1 : 0;
        insert.item.lParam = reinterpret_cast<LPARAM>(folder);
        Insert(insert);
      }
    } else if (TShellItem* const record = RecordOf(item)) {
      if (IShellFolder* const folder = BindFolder(*record)) {
        EnumerateInto(item, *record, folder);
        SetSortCallback(item, &CompareChildren, reinterpret_cast<LPARAM>(folder));
        folder->Release();
      }
    }
  }
  ::SetCursor(old);
}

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
    ITEMIDLIST* const absolute = ConcatItemIdLists(folderRecord.Absolute, relative);
    if (absolute == nullptr || Browser->IsHidden(absolute)) {
      FreeItemIdList(absolute);
      FreeItemIdList(relative);
      continue;
    }
    TFound found = Inspect(folder, relative, absolute, computerChildren);
    if (found.Link) {
      TString<unsigned short> const target = ResolveShortcut(found.Path);
      if (!target.IsEmpty()) {
        found.Path = target;
      }
    }
    if (Contains(found.Path, "::") || (computerChildren && found.Path.IsEmpty())) {
      FreeItemIdList(absolute);
      FreeItemIdList(relative);
      continue;
    }
    auto* const record = new TShellItem(folder, absolute, relative);
    TFileName name(found.Path);
    if (name.IsOnlyDrive()) {
      name.ImposePathSeparator(4);
    }
    record->Path = TFileNameEx(name, true, false, found.HasSubFolders, 0);
    UINT state = 0;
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
          kind = NetworkFolder;
          record->BelowNetwork = true;
        }
      }
      record->Path.SetType(static_cast<signed char>(kind));
      int const index = StateIndexOf(*record);
      if (index >= 0) {
        state |= INDEXTOSTATEIMAGEMASK(index);
      }
    }
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask =
        TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
    insert.item.pszText = LPSTR_TEXTCALLBACKA;
    insert.item.iImage = I_IMAGECALLBACK;
    insert.item.iSelectedImage = I_IMAGECALLBACK;
    insert.item.cChildren = found.HasSubFolders ? 1 : 0;
    insert.item.state = state;
    insert.item.stateMask = TVIS_OVERLAYMASK | TVIS_STATEIMAGEMASK;
    insert.item.lParam = reinterpret_cast<LPARAM>(record);
    if (Insert(insert) == nullptr) {
      delete record;
    }
  }
  items->Release();
}

int TFolderPane::StateIndexOf(TShellItem const& record) const {
  auto const kind = static_cast<ESpecialFolderItem>(record.Path.GetType());
  if (record.BelowNetwork && record.Path.IsEmpty() && kind == NetworkFolder &&
      !AreItemIdListsEqual(record.Absolute, Browser->GetNetworkId())) {
    TString<unsigned short> const display(DisplayName(record.Absolute).c_str());
    return Browser->GetFolderStateIndex(record.Path, kind, display.c_str());
  }
  return Browser->GetFolderStateIndex(record.Path, kind, nullptr);
}

void TFolderPane::ResetStates(HTREEITEM first) {
  for (HTREEITEM item = first; item; item = GetNextBrother(item)) {
    int index = -1;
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
    state.state = index >= 0 ? INDEXTOSTATEIMAGEMASK(index) : 0;
    HandleMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&state));
    ResetStates(GetChildItem(item));
  }
}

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
  if (info.item.mask & TVIF_SELECTEDIMAGE) {
    info.item.iSelectedImage =
        ShellInfo(*record, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON).iIcon;
  }
}

void TFolderPane::ItemDeleted(NMTREEVIEWA const& info) {
  LPARAM const data = info.itemOld.lParam;
  if (data == 0) {
    return;
  }
  if (Alternative) {
    delete reinterpret_cast<TFileNameEx*>(data);
  } else {
    delete reinterpret_cast<TShellItem*>(data);
  }
}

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
    SFGAOF attributes = SFGAO_REMOVABLE;
    ITEMIDLIST const* ids[] = {record->Relative};
    if (record->Parent && SUCCEEDED(record->Parent->GetAttributesOf(1, ids, &attributes)) &&
        (attributes & SFGAO_REMOVABLE)) {
      delay = kRemovableKeyRest;
    }
  }
  WaitingItem = item;
  SelectionTimer = SetTimer(kSelectionTimer, delay);
}

void TFolderPane::EvTimer(WPARAM id) {
  if (id != kSelectionTimer) {
    DefaultProcessing();
    return;
  }
  KillTimer(kSelectionTimer);
  SelectionTimer = 0;
  if (WaitingItem && WaitingItem == GetSelectedItem()) {
    PerformSelection(WaitingItem);
  }
  WaitingItem = nullptr;
}

void TFolderPane::PerformSelection(HTREEITEM item) {
  if (item == nullptr) {
    return;
  }
  if (TFilePane* const list = Browser->FilePane) {
    list->Fill(item);
  } else if (TFileNameEx const* const path = PathOf(item)) {
    TFileNameEx const folder = *path;
    Browser->OnNewSelectedFolder(folder);
  }
}

bool TFolderPane::SelectPath(TFileNameEx const& folder, bool collapse) {
  if (GetHandle() == nullptr || Root == nullptr) {
    return false;
  }
  HCURSOR const old = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  if (Browser->FilePane) {
    Browser->FilePane->MarkStale();
  }
  bool matched = false;
  {
    TStopRedraw const still(*this);
    if (collapse) {
      Expand(Root, TVE_COLLAPSE);
    }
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
      if (path.GetLastChar() != '\\') {
        path += TString<unsigned short>("\\");
      }
      ITEMIDLIST* absolute = nullptr;
      if (desktop && SUCCEEDED(desktop->ParseDisplayName(
                         GetHandle(), nullptr,
                         reinterpret_cast<wchar_t*>(const_cast<unsigned short*>(path.c_str())),
                         nullptr, &absolute, nullptr))) {
        IShellFolder* level = desktop;
        level->AddRef();
        matched = true;
        BYTE const* rest = reinterpret_cast<BYTE const*>(absolute);
        while (GetItemIdListSize(reinterpret_cast<ITEMIDLIST const*>(rest)) > 2) {
          ITEMIDLIST* const first = CopyFirstItemId(reinterpret_cast<ITEMIDLIST const*>(rest));
          HTREEITEM found = nullptr;
          for (HTREEITEM child = GetChildItem(current); child && !found;
               child = GetNextBrother(child)) {
            TShellItem* const record = RecordOf(child);
            if (record && CompareIds(level, first, record->Relative) == 0 &&
                SUCCEEDED(level->CompareIDs(0, first, record->Relative))) {
              found = child;
            }
          }
          IShellFolder* next = nullptr;
          if (found == nullptr || FAILED(level->BindToObject(first, nullptr, IID_IShellFolder,
                                                             reinterpret_cast<void**>(&next)))) {
            FreeItemIdList(first);
            matched = false;
            break;
          }
          Expand(found, TVE_EXPAND);
          current = found;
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
    if (matched) {
      SelectItem(current);
    }
  }
  if (Browser->FilePane && !Browser->FilePane->IsListed()) {
    Browser->FilePane->Fill(GetSelectedItem());
  }
  ::SetCursor(old);
  return matched;
}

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

void TFolderPane::Refresh(TFileNameEx const& folder) {
  HTREEITEM const selected = GetSelectedItem();
  TFileNameEx const remembered = PathOf(selected) ? *PathOf(selected) : TFileNameEx();
  bool const wasExpanded = selected && (GetItemState(selected) & TVIS_EXPANDED);
  HTREEITEM const item = folder.IsEmpty() ? Root : FindPath(folder, Root);
  if (item) {
    FillChildren(item);
  }
  SelectPath(remembered, false);
  HTREEITEM const now = GetSelectedItem();
  if (now && !wasExpanded) {
    Expand(now, TVE_COLLAPSE);
  }
  if (now) {
    EnsureVisible(now);
  }
}

void TFolderPane::EvChar(WPARAM key, unsigned, unsigned) {
  if (key == '\t' && Browser->FilePane) {
    Browser->FilePane->SetFocus();
    return;
  }
  DefaultProcessing();
}

void TFolderPane::EvKeyDown(WPARAM key, unsigned, unsigned) {
  if (!Browser->PaneKey(key, true)) {
    DefaultProcessing();
  }
}

LRESULT TFolderPane::EvGetDlgCode(LPARAM) {
  return DefaultProcessing() | DLGC_WANTTAB;
}

HTREEITEM TFolderPane::HitItem(TPoint const& point, UINT flags) {
  TVHITTESTINFO hit{};
  hit.pt = point;
  HandleMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  return hit.hItem && (hit.flags & flags) ? hit.hItem : nullptr;
}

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
    Browser->OnClickOnTreeStateImage(tip.c_str());
  }
  TWindow::EvLButtonDown(static_cast<unsigned>(keys), point);
}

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

TMouseAction* TFolderPane::OnStartMouseAction(EMouseButton button, unsigned keys,
                                              TPoint const& point) {
  bool const begun = Browser->DragBegun;
  Browser->DragBegun = false;
  if (!begun || !(Flags & TFileBrowser::kFoldersWithFiles)) {
    return nullptr;
  }
  HTREEITEM item = GetItemAtPoint(point, nullptr);
  if (item == nullptr) {
    item = GetSelectedItem();
  }
  TFileNameEx const* const path = PathOf(item);
  if (item == nullptr || item == Root || path == nullptr) {
    return nullptr;
  }
  TFlexList<TFileNameEx> items;
  auto* const dragged = new TFileNameEx(*path);
  dragged->SetSelected(true);
  items.Append(dragged);
  TMouseAction* const action =
      Browser->OnStartMouseActionEx(button, keys, point, items, true, false);
  items.DeleteAll();
  if (action) {
    HighlightAsDropItem(item);
    if (!(Flags & TFileBrowser::kNoDragImage)) {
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

EDropRegionType TFolderPane::FindDropRegion(TDropableItem const& item, TPoint const& clientPoint) {
  DropCode = 1;
  long const flags = Browser->GetFlags();
  if (item.Source == static_cast<TWindow*>(this) && !(flags & TFileBrowser::kDropOnItself)) {
    // The caller keeps its cursor over the tree the drag came from.
    return static_cast<EDropRegionType>(1);
  }
  if (!(flags & TFileBrowser::kAcceptDrops) || !Browser->AcceptDropItem(item)) {
    return NoDropRegion;
  }
  HTREEITEM target = GetItemAtPoint(clientPoint, nullptr);
  if (target == nullptr) {
    target = GetSelectedItem();
  }
  if (target == nullptr) {
    target = Root;
  }
  RegionInfo = target;
  TFileNameEx const* const path = PathOf(target);
  Browser->DestFolder = path ? *path : TFileNameEx();
  Browser->DestItem = Browser->DestFolder;
  return DropRegion;
}

int TFolderPane::MapRegionToCursorId(TDropableItem const& item) const {
  return Browser->GetDropCursor(item);
}

void TFolderPane::OnMovingOverDropRegion(TDropableItem const&, TPoint const* clientPoint) {
  HighlightAsDropItem(clientPoint ? RegionInfo : nullptr);
}

void TFolderPane::OnLeavingDropRegion() {
  OnMovingOverDropRegion(TDropableItem(), nullptr);
}

// The file list.

DEFINE_RESPONSE_TABLE1(TFilePane, ListView)
EV_MESSAGE(WM_CHAR, EvChar, v_U_U_U), EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U),
    EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCode, U_POINTER), EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM),
    EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), END_RESPONSE_TABLE;

TFilePane::TFilePane(int initialViewStyle, TFileBrowser* browser, int id, bool alternative,
                     long flags)
    : ListView(browser, id, 0, 0, 10, 10), TDropTarget(this), Folder(nullptr),
      FolderObject(nullptr), SingleSelectionTimer(0), Browser(browser), DropHighlight(-1),
      DropTarget(-1), Folders(0), Files(0), Alternative(alternative),
      Listed(false), Arrows{nullptr, nullptr}, ArrowColumn(-1),
      InfoCache(new TFlexHashMap<TFileItemInfo>(200, true)), InitialViewStyle(initialViewStyle),
      CheckingSilently(false) {
  Attr.Style &= ~static_cast<std::uint32_t>(LVS_SORTASCENDING | LVS_SORTDESCENDING | LVS_TYPEMASK);
  Attr.Style |= static_cast<std::uint32_t>(initialViewStyle & LVS_TYPEMASK) | LVS_AUTOARRANGE |
                LVS_EDITLABELS | LVS_SHAREIMAGELISTS;
  if (flags & TFileBrowser::kListCheckBoxes) {
    ExtendedStyle |= LVS_EX_CHECKBOXES;
  }
  DoMouseAction();
}

TFilePane::~TFilePane() {
  delete Folder;
  if (FolderObject) {
    FolderObject->Release();
  }
  delete InfoCache;
  for (HBITMAP arrow : Arrows) {
    if (arrow) {
      ::DeleteObject(arrow);
    }
  }
}

void TFilePane::SetupWindow() {
  ListView::SetupWindow();
  HandleMessage(LVM_SETIMAGELIST, LVSIL_NORMAL,
                reinterpret_cast<LPARAM>(Browser->GetLargeImageList()));
  HandleMessage(LVM_SETIMAGELIST, LVSIL_SMALL,
                reinterpret_cast<LPARAM>(Browser->GetSmallImageList()));
}

void TFilePane::CleanupWindow() {
  StopSingleSelection();
  DeleteAll();
  delete Folder;
  Folder = nullptr;
  if (FolderObject) {
    FolderObject->Release();
    FolderObject = nullptr;
  }
  ListView::CleanupWindow();
}

void TFilePane::OnFirstTimeSized() {
  Browser->SetFileViewStyle(InitialViewStyle, nullptr);
}

void TFilePane::EvSize(unsigned sizeType, TSize& size) {
  Browser->OnResizeFilePane(size);
  TWindow::EvSize(sizeType, size);
}

TShellItem* TFilePane::RecordOf(int index) {
  if (Alternative || index < 0 || GetHandle() == nullptr) {
    return nullptr;
  }
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  if (!HandleMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) {
    return nullptr;
  }
  return reinterpret_cast<TShellItem*>(item.lParam);
}

TFileNameEx const* TFilePane::PathOf(int index) {
  if (index < 0 || GetHandle() == nullptr) {
    return nullptr;
  }
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  if (!HandleMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) || item.lParam == 0) {
    return nullptr;
  }
  return Alternative ? reinterpret_cast<TFileNameEx*>(item.lParam)
                     : &reinterpret_cast<TShellItem*>(item.lParam)->Path;
}

bool TFilePane::IsFolderAt(int index) {
  TFileNameEx const* const path = PathOf(index);
  return path && path->IsFolder();
}

void TFilePane::Fill(HTREEITEM folderItem) {
  TFolderPane* const tree = Browser->FolderPane;
  if (tree == nullptr || folderItem == nullptr || GetHandle() == nullptr) {
    return;
  }
  TFileNameEx const* const folderPath = tree->PathOf(folderItem);
  TFileNameEx const folder = folderPath ? *folderPath : TFileNameEx();
  HCURSOR const old = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  {
    TStopRedraw const still(*this);
    Folders = 0;
    Files = 0;
    Browser->SetFileViewStyle(Browser->GetFileViewStyle(), &folder);
    bool const icons = Browser->GetFileViewStyle() == LV_VIEW_ICON;
    if (Alternative) {
      DeleteAll();
      TFlexList<TFileNameEx> items;
      Browser->CollectFilesInFolder(folder, items, false);
      int position = 0;
      while (TFileNameEx* const item = items.DetachFirst()) {
        TString<char> const label(item->GetTitle(true).c_str());
        LVITEMA entry{};
        entry.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
        entry.iItem = position++;
        entry.pszText = const_cast<char*>(label.c_str());
        entry.lParam = reinterpret_cast<LPARAM>(item);
        if (item->IsFolder()) {
          ++Folders;
          TArray<int> const& table = icons ? Browser->LargeIcons : Browser->SmallClosedIcons;
          int const kind =
              item->GetType() > 0 && item->GetType() < table.GetCount() ? item->GetType() : 0;
          entry.iImage = table.GetCount() ? table[kind] : 0;
        } else {
          ++Files;
          SHFILEINFOA info{};
          TString<char> const path(item->GetName().c_str());
          ::SHGetFileInfoA(path.c_str(), 0, &info, sizeof info,
                           SHGFI_SYSICONINDEX | SHGFI_ATTRIBUTES |
                               (icons ? SHGFI_LARGEICON : SHGFI_SMALLICON));
          entry.iImage = info.iIcon;
          if (info.dwAttributes & SFGAO_LINK) {
            entry.state = INDEXTOOVERLAYMASK(kOverlayLink);
          } else if (info.dwAttributes & SFGAO_SHARE) {
            entry.state = INDEXTOOVERLAYMASK(kOverlayShare);
          }
          entry.stateMask = LVIS_OVERLAYMASK;
        }
        int const index = Insert(entry);
        if (index < 0) {
          delete item;
          continue;
        }
        if (Browser->GetFileViewStyle() == LV_VIEW_DETAILS && !Browser->ShowFileStandardInfo()) {
          TString<char> text;
          for (int column = 1; Browser->GetColumnText(folder, *item, column, text); ++column) {
            LVITEMA sub{};
            sub.iItem = index;
            SetSubItemText(sub, column, text.c_str());
            text = TString<char>();
          }
        }
      }
      if (Browser->CanSort()) {
        Sort();
      }
    } else if (TShellItem* const record = tree->RecordOf(folderItem)) {
      if (Folder == nullptr || !AreItemIdListsEqual(Folder->Absolute, record->Absolute)) {
        if (FolderObject) {
          FolderObject->Release();
        }
        delete Folder;
        FolderObject = BindFolder(*record);
        Folder = new TShellItem(record->Parent, CopyItemIdList(record->Absolute),
                                CopyItemIdList(record->Relative));
        Folder->Path = record->Path;
      }
      DeleteAll();
      IEnumIDList* items = nullptr;
      SHCONTF const what = SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN |
                           ((Browser->GetFlags() & TFileBrowser::kFilesOnly) ? 0 : SHCONTF_FOLDERS);
      if (FolderObject && SUCCEEDED(FolderObject->EnumObjects(GetHandle(), what, &items)) &&
          items) {
        bool const computerChildren =
            AreItemIdListsEqual(Folder->Absolute, Browser->GetComputerId());
        ITEMIDLIST* relative = nullptr;
        int position = 0;
        while (items->Next(1, &relative, nullptr) == S_OK) {
          ITEMIDLIST* const absolute = ConcatItemIdLists(Folder->Absolute, relative);
          if (absolute == nullptr || Browser->IsHidden(absolute)) {
            FreeItemIdList(absolute);
            FreeItemIdList(relative);
            continue;
          }
          TFound found = Inspect(FolderObject, relative, absolute, computerChildren);
          if (found.Folder && found.Stream && !IsDirectory(found.Path)) {
            // A zip or the like: a file here.
            found.Folder = false;
          }
          bool listed = found.FileSystem && !found.Link &&
                        !(found.Folder && (Browser->GetFlags() & TFileBrowser::kFilesOnly)) &&
                        !(computerChildren && found.Path.IsEmpty());
          if (listed && !found.Folder) {
            TString<char> const path(found.Path.c_str());
            listed = Browser->CanDisplay(path.c_str());
          }
          if (!listed) {
            FreeItemIdList(absolute);
            FreeItemIdList(relative);
            continue;
          }
          auto* const entryRecord = new TShellItem(FolderObject, absolute, relative);
          TFileName name(found.Path);
          if (name.IsOnlyDrive()) {
            name.ImposePathSeparator(4);
          }
          entryRecord->Path = TFileNameEx(name, found.Folder, false, found.HasSubFolders, 0);
          LVITEMA entry{};
          entry.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
          entry.iItem = position++;
          entry.pszText = LPSTR_TEXTCALLBACKA;
          entry.iImage = I_IMAGECALLBACK;
          entry.lParam = reinterpret_cast<LPARAM>(entryRecord);
          entry.stateMask = LVIS_OVERLAYMASK | LVIS_CUT | LVIS_STATEIMAGEMASK;
          if (found.Link) {
            entry.state |= INDEXTOOVERLAYMASK(kOverlayLink);
          } else if (found.Shared) {
            entry.state |= INDEXTOOVERLAYMASK(kOverlayShare);
          }
          if (found.Hidden) {
            entry.state |= LVIS_CUT;
          }
          if ((Browser->GetFlags() & TFileBrowser::kListCheckBoxes) &&
              Browser->IsFilePaneItemChecked(entryRecord->Path)) {
            entry.state |= INDEXTOSTATEIMAGEMASK(2);
          }
          if (Insert(entry) < 0) {
            delete entryRecord;
            continue;
          }
          if (found.Folder) {
            ++Folders;
          } else {
            ++Files;
          }
        }
        items->Release();
      }
      Sort();
    }
  }
  ::SetCursor(old);
  Browser->OnNewSelectedFolder(folder);
  Listed = true;
}

void TFilePane::GetDispInfo(NMLVDISPINFOA& info) {
  if (!Browser->ShowFileStandardInfo()) {
    return;
  }
  LVITEMA& item = info.item;
  TFileNameEx const* path = nullptr;
  TShellItem* record = nullptr;
  if (Alternative) {
    path = reinterpret_cast<TFileNameEx*>(item.lParam);
  } else {
    record = reinterpret_cast<TShellItem*>(item.lParam);
    path = record ? &record->Path : nullptr;
  }
  if (path == nullptr) {
    return;
  }
  if (item.mask & LVIF_TEXT) {
    TString<char> text;
    if (item.iSubItem == 0) {
      text =
          Alternative ? TString<char>(path->GetTitle(true).c_str()) : DisplayName(record->Absolute);
    } else if ((item.iSubItem == 1 || item.iSubItem == 2) && !path->IsOnlyDrive()) {
      if (WIN32_FIND_DATAA const* const data = FindData(*path)) {
        if (item.iSubItem == 1) {
          if (!path->IsFolder()) {
            long long const size = static_cast<long long>(
                (static_cast<unsigned long long>(data->nFileSizeHigh) << 32) | data->nFileSizeLow);
            text = FileSizeToString(size, kSizeFormat);
          }
        } else {
          text = GetDateTimeInLocalFormat(data->ftLastWriteTime, kDateFormat);
        }
      }
    }
    ::lstrcpynA(item.pszText, text.c_str(), item.cchTextMax);
  }
  if ((item.mask & LVIF_IMAGE) && record) {
    item.iImage = ShellInfo(*record, SHGFI_SYSICONINDEX | SHGFI_SMALLICON).iIcon;
  }
}

void TFilePane::ItemDeleted(NMLISTVIEW const& info) {
  if (info.lParam == 0) {
    return;
  }
  if (Alternative) {
    delete reinterpret_cast<TFileNameEx*>(info.lParam);
  } else {
    delete reinterpret_cast<TShellItem*>(info.lParam);
  }
}

WIN32_FIND_DATAA const* TFilePane::FindData(TFileName const& path) {
  TFileItemInfo key(path);
  TFileItemInfo* info = InfoCache->FindEqual(key);
  if (info == nullptr) {
    info = InfoCache->Add(new TFileItemInfo(path));
    info->Valid = TFile::GetInfo(path, &info->Data);
  }
  return info->Valid ? &info->Data : nullptr;
}

int TFilePane::CompareItems(LPARAM a, LPARAM b, LPARAM pane) {
  auto* const self = reinterpret_cast<TFilePane*>(pane);
  int result = 0;
  if (self->Alternative) {
    auto const& x = *reinterpret_cast<TFileNameEx*>(a);
    auto const& y = *reinterpret_cast<TFileNameEx*>(b);
    result = self->CompareByColumn(x, y);
    if (result == 0 && x.IsFolder() != y.IsFolder()) {
      result = x.IsFolder() ? -1 : 1;
    } else if (result == 0) {
      result = ::lstrcmpiW(reinterpret_cast<wchar_t const*>(x.GetTitle(true).c_str()),
                           reinterpret_cast<wchar_t const*>(y.GetTitle(true).c_str()));
    }
  } else {
    auto const* const x = reinterpret_cast<TShellItem*>(a);
    auto const* const y = reinterpret_cast<TShellItem*>(b);
    if (x == nullptr || y == nullptr) {
      return 0;
    }
    result = self->CompareByColumn(x->Path, y->Path);
    if (result == 0) {
      result = CompareIds(self->FolderObject, x->Relative, y->Relative);
    }
  }
  return self->Browser->InverseSort ? -result : result;
}

int TFilePane::CompareByColumn(TFileNameEx const& a, TFileNameEx const& b) {
  int const column = Browser->SortColumn;
  if (column == 0) {
    return 0;
  }
  if (a.IsFolder() != b.IsFolder()) {
    return a.IsFolder() ? -1 : 1;
  }
  if (column != 1 && column != 2) {
    return 0;
  }
  WIN32_FIND_DATAA const* const found = FindData(a);
  WIN32_FIND_DATAA const dataA = found ? *found : WIN32_FIND_DATAA{};
  WIN32_FIND_DATAA const* const other = FindData(b);
  WIN32_FIND_DATAA const dataB = other ? *other : WIN32_FIND_DATAA{};
  if (column == 2) {
    return ::CompareFileTime(&dataA.ftLastWriteTime, &dataB.ftLastWriteTime);
  }
  unsigned long long const sizeA =
      (static_cast<unsigned long long>(dataA.nFileSizeHigh) << 32) | dataA.nFileSizeLow;
  unsigned long long const sizeB =
      (static_cast<unsigned long long>(dataB.nFileSizeHigh) << 32) | dataB.nFileSizeLow;
  return sizeA < sizeB ? -1 : sizeA > sizeB ? 1 : 0;
}

void TFilePane::SelectedPaths(TFlexList<TFileNameEx>& paths) {
  for (int i = GetNextSelectedItem(-1); i >= 0; i = GetNextSelectedItem(i)) {
    if (TFileNameEx const* const path = PathOf(i)) {
      paths.Append(new TFileNameEx(*path));
    }
  }
}

void TFilePane::Sort() {
  SortItems(&TFilePane::CompareItems, reinterpret_cast<LPARAM>(this));
  InfoCache->DeleteAll();
  ShowArrow();
}

void TFilePane::OnColumnClick(int column) {
  if (!Browser->CanSort()) {
    return;
  }
  if (column == Browser->SortColumn) {
    Browser->InverseSort = !Browser->InverseSort;
  } else {
    Browser->SortColumn = column;
    Browser->InverseSort = Browser->UseInverseSortOrderAsDefault(column);
  }
  Sort();
}

void TFilePane::ShowArrow() {
  HWND const header = reinterpret_cast<HWND>(HandleMessage(LVM_GETHEADER, 0, 0));
  if (header == nullptr || !Browser->CanSort()) {
    return;
  }
  if (ArrowColumn >= 0) {
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    ::SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(ArrowColumn),
                   reinterpret_cast<LPARAM>(&item));
    item.mask = HDI_FORMAT | HDI_BITMAP;
    item.fmt &= ~(HDF_BITMAP | HDF_BITMAP_ON_RIGHT);
    item.hbm = nullptr;
    ::SendMessageA(header, HDM_SETITEMA, static_cast<WPARAM>(ArrowColumn),
                   reinterpret_cast<LPARAM>(&item));
    ArrowColumn = -1;
  }
  int const column = Browser->SortColumn;
  if (column < 0 || column >= static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0))) {
    return;
  }
  int const which = Browser->InverseSort ? 1 : 0;
  if (Arrows[which] == nullptr) {
    HINSTANCE const module =
        FindResourceModule({GetCommonRsc(), GetLocalizedRsc(), GetApplication()},
                           which ? kInverseArrow : kNormalArrow, RT_BITMAP);
    if (module) {
      Arrows[which] = static_cast<HBITMAP>(
          ::LoadImageA(module, MAKEINTRESOURCEA(which ? kInverseArrow : kNormalArrow), IMAGE_BITMAP,
                       0, 0, LR_LOADMAP3DCOLORS | LR_LOADTRANSPARENT));
    }
  }
  HDITEMA item{};
  item.mask = HDI_FORMAT;
  ::SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&item));
  item.mask = HDI_FORMAT | HDI_BITMAP;
  item.fmt |= HDF_BITMAP | HDF_BITMAP_ON_RIGHT;
  item.hbm = Arrows[which];
  ::SendMessageA(header, HDM_SETITEMA, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&item));
  ArrowColumn = column;
}

LRESULT TFilePane::ItemChanging(NMLISTVIEW const& info) {
  bool const selecting = (info.uChanged & LVIF_STATE) && (info.uNewState & LVIS_SELECTED) &&
                         !(info.uOldState & LVIS_SELECTED);
  if (!selecting || (Browser->GetFlags() & TFileBrowser::kFoldersWithFiles)) {
    return FALSE;
  }
  // One folder, or any number of files.
  bool const folder = IsFolderAt(info.iItem);
  for (int i = GetNextSelectedItem(-1); i >= 0; i = GetNextSelectedItem(i)) {
    if (i == info.iItem) {
      continue;
    }
    if (folder || IsFolderAt(i)) {
      return TRUE;
    }
  }
  return FALSE;
}

void TFilePane::ItemChanged(NMLISTVIEW const& info) {
  if (!(info.uChanged & LVIF_STATE)) {
    return;
  }
  bool const selected = (info.uNewState & LVIS_SELECTED) && !(info.uOldState & LVIS_SELECTED);
  if (selected &&
      (!IsFolderAt(info.iItem) || (Browser->GetFlags() & TFileBrowser::kFoldersWithFiles)) &&
      GetNumSelectedItem() == 1) {
    StopSingleSelection();
    SingleSelectionTimer = SetTimer(kSingleSelectionTimer, kSingleSelectionDelay);
  }
  UINT const oldCheck = info.uOldState & LVIS_STATEIMAGEMASK;
  UINT const newCheck = info.uNewState & LVIS_STATEIMAGEMASK;
  if (oldCheck && newCheck && oldCheck != newCheck && !CheckingSilently) {
    if (TFileNameEx const* const path = PathOf(info.iItem)) {
      Browser->OnCheckedFilePaneItem(*path, newCheck == INDEXTOSTATEIMAGEMASK(2));
    }
  }
}

void TFilePane::SetCheck(int index, bool on) {
  CheckingSilently = true;
  ListView_SetItemState(GetHandle(), index, INDEXTOSTATEIMAGEMASK(on ? 2 : 1), LVIS_STATEIMAGEMASK);
  CheckingSilently = false;
}

void TFilePane::StopSingleSelection() {
  if (SingleSelectionTimer) {
    KillTimer(kSingleSelectionTimer);
    SingleSelectionTimer = 0;
  }
}

void TFilePane::EvTimer(WPARAM id) {
  if (id != kSingleSelectionTimer) {
    DefaultProcessing();
    return;
  }
  // While the button is down the choice is not made yet.
  if (::GetKeyState(VK_LBUTTON) & 0x8000) {
    return;
  }
  StopSingleSelection();
  if (GetNumSelectedItem() != 1) {
    return;
  }
  TFileNameEx const* const path = PathOf(GetFocusedItem());
  if (path && !path->IsFolder() && !path->IsEmpty()) {
    TFileNameEx const file = *path;
    Browser->OnUniqueSelectedFile(file);
  }
}

void TFilePane::SelectAll() {
  bool const any = (Browser->GetFlags() & TFileBrowser::kFoldersWithFiles) != 0;
  for (int i = 0; i < GetNumItem(); ++i) {
    bool const folder = IsFolderAt(i);
    if (folder && !any) {
      if (IsSelected(i)) {
        DeselectItem(i);
      }
    }
  }
  for (int i = 0; i < GetNumItem(); ++i) {
    if ((any || !IsFolderAt(i)) && !IsSelected(i)) {
      LVITEMA state{};
      state.stateMask = LVIS_SELECTED;
      state.state = LVIS_SELECTED;
      HandleMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
    }
  }
  SetFocus();
}

void TFilePane::EvChar(WPARAM key, unsigned, unsigned) {
  if (key == '\t' && Browser->FolderPane) {
    Browser->FolderPane->SetFocus();
    return;
  }
  if (key == '\b') {
    Browser->GoUpOneLevel();
    return;
  }
  DefaultProcessing();
}

void TFilePane::EvKeyDown(WPARAM key, unsigned, unsigned) {
  if (!Browser->PaneKey(key, false)) {
    DefaultProcessing();
  }
}

LRESULT TFilePane::EvGetDlgCode(LPARAM) {
  return DefaultProcessing() | DLGC_WANTTAB;
}

TMouseAction* TFilePane::OnStartMouseAction(EMouseButton button, unsigned keys,
                                            TPoint const& point) {
  long const flags = Browser->GetFlags();
  TFileNameEx const* const under = PathOf(GetItemAtPoint(point, nullptr));
  if (under == nullptr || (under->IsFolder() && !(flags & TFileBrowser::kFoldersWithFiles))) {
    return nullptr;
  }
  TFlexList<TFileNameEx> items;
  SelectedPaths(items);
  TMouseAction* const action =
      Browser->OnStartMouseActionEx(button, keys, point, items, false, GetNumSelectedItem() > 1);
  items.DeleteAll();
  if (action && !(flags & TFileBrowser::kNoDragImage)) {
    InitDragSprite(*action, point);
  }
  return action;
}

// Drops on the list.

void TFilePane::OnDropSource(TDropableItem const& item, long) {
  Browser->OnDropSource(item);
}

EDropRegionType TFilePane::FindDropRegion(TDropableItem const& item, TPoint const& clientPoint) {
  DropCode = 1;
  long const flags = Browser->GetFlags();
  int const under = GetItemAtPoint(clientPoint, nullptr);
  if (item.Source == static_cast<TWindow*>(this)) {
    // The list's own items land only elsewhere, or beside themselves.
    if (!(flags & TFileBrowser::kDropOnItself) || (under >= 0 && IsSelected(under))) {
      return static_cast<EDropRegionType>(1);
    }
  }
  if (!(flags & TFileBrowser::kAcceptDrops) || !Browser->AcceptDropItem(item)) {
    return NoDropRegion;
  }
  TFileNameEx const* const path = PathOf(under);
  bool const folder = path && path->IsFolder();
  DropTarget = under >= 0 && (folder || (flags & TFileBrowser::kReorderFiles)) ? under : -1;
  if (path && folder) {
    Browser->DestFolder = *path;
    Browser->DestItem = *path;
  } else {
    Browser->DestFolder = Browser->GetCurrentPath();
    Browser->DestItem = TFileNameEx();
  }
  return DropRegion;
}

int TFilePane::MapRegionToCursorId(TDropableItem const& item) const {
  return Browser->GetDropCursor(item);
}

void TFilePane::HighlightDropItem(int index) {
  if (index == DropHighlight) {
    return;
  }
  ::ImageList_DragShowNolock(FALSE);
  if (DropHighlight >= 0) {
    ListView_SetItemState(GetHandle(), DropHighlight, 0, LVIS_DROPHILITED);
  }
  if (index >= 0) {
    ListView_SetItemState(GetHandle(), index, LVIS_DROPHILITED, LVIS_DROPHILITED);
  }
  DropHighlight = index;
  ::UpdateWindow(GetHandle());
  ::ImageList_DragShowNolock(TRUE);
}

void TFilePane::OnMovingOverDropRegion(TDropableItem const&, TPoint const* clientPoint) {
  bool const show = clientPoint && (Browser->GetFlags() & TFileBrowser::kAcceptDrops);
  HighlightDropItem(show ? DropTarget : -1);
}

void TFilePane::OnLeavingDropRegion() {
  HighlightDropItem(-1);
  DropTarget = -1;
}

// The splitter.

TFileBrowserSplitter::TFileBrowserSplitter(TFileBrowser* browser)
    : TSplitter(browser, false, browser, true), Browser(browser) {}

void TFileBrowserSplitter::OnSpliting(int position) {
  Browser->SetLayout(position);
  ::UpdateWindow(Browser->GetHandle());
}
