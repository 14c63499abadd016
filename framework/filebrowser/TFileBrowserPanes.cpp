/*
 * Shell ids become paths, names, icons, attributes and folder objects here, and the records that
 * carry those ids are built and torn down. When a folder is listed, an id found in it goes through
 * Inspect, which combines the shell's attributes with the path and, if needed, a look at the disk.
 * The naming, binding and ordering helpers then work from a TShellItem, whose ids and parent
 * reference must stay valid while they run. Failures come back as empty strings, null, false or
 * equal order, not as errors. The splitter at the end feeds drag positions straight into the
 * browser's layout.
 */
#include "framework/filebrowser/TFileBrowserPanes.h"

#include "framework/filebrowser/FileBrowserShell.h"
#include "framework/filebrowser/ItemIdList.h"

#include <objbase.h>
#include <shlobj.h>

#include <cstring>

namespace FileBrowserShell {

// Ids with no file-system path, such as virtual folders, make the shell call fail and so give an
// empty string.
TString<unsigned short> PathOfId(ITEMIDLIST const* absolute) {
  wchar_t path[MAX_PATH] = {};
  if (absolute == nullptr || !::SHGetPathFromIDListW(absolute, path)) {
    return TString<unsigned short>();
  }
  return TString<unsigned short>(reinterpret_cast<unsigned short const*>(path));
}

bool IsDirectory(TString<unsigned short> const& path) {
  DWORD const attributes = ::GetFileAttributesW(reinterpret_cast<wchar_t const*>(path.c_str()));
  // The failure value has all bits set, the directory bit included, so without the first test a
  // missing path would pass as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether a folder on disk holds a folder (the shell says so of every folder
// on some systems, even an empty one).
bool ExistSubFolder(TString<unsigned short> const& folder) {
  TString<unsigned short> pattern(folder);
  // A drive root already ends in a backslash: "C:\" becomes "C:\*", while "C:\Data" becomes
  // "C:\Data\*".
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
    // Even an empty folder can list "." and "..", both flagged as directories, so they must not
    // count. The loop stops at the first real folder.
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
  // COM must be initialised on the calling thread, otherwise this fails and the result is empty.
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink)))) {
    return target;
  }
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(reinterpret_cast<wchar_t const*>(link.c_str()), STGM_READ))) {
      wchar_t path[1024] = {};
      // The target is read as stored in the link, without searching for it, so it may no longer
      // exist. A link without a path can still succeed here; the zeroed buffer then yields an
      // empty string.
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
  // The call rejects a structure whose size is not set. The zeroed fields would then make the
  // answer false.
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
  // An item outside the file system has no path and takes the id branch, as does every item on
  // older systems. With neither path nor id the zeroed info is returned.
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

// The caller owns the returned reference and must release it; the result is null on failure.
IShellFolder* Desktop() {
  IShellFolder* desktop = nullptr;
  ::SHGetDesktopFolder(&desktop);
  return desktop;
}

// The shell folder of a record: bound from its parent, or the desktop.
IShellFolder* BindFolder(TShellItem const& record) {
  IShellFolder* folder = nullptr;
  // Both branches hand the caller a reference to release, so the desktop needs no special
  // treatment afterwards.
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
  // The order is a signed number in the low 16 bits: 0xFFFF must become -1, and without the cast
  // it would read as 65535 and reverse the order.
  return static_cast<short>(HRESULT_CODE(result));
}

// The order of two tree items' records in their folder.
int CompareChildren(LPARAM a, LPARAM b, LPARAM folder) {
  // The tree passes each item's data as a and b, so every item sorted this way must carry a
  // TShellItem.
  return CompareIds(reinterpret_cast<IShellFolder*>(folder),
                    reinterpret_cast<TShellItem*>(a)->Relative,
                    reinterpret_cast<TShellItem*>(b)->Relative);
}

TFound Inspect(IShellFolder* folder, ITEMIDLIST const* relative, ITEMIDLIST const* absolute,
               bool computerChild) {
  TFound found;
  // Stays false for drives and after a failed query, which keeps the disk check below away from
  // both.
  bool asked = false;
  if (computerChild) {
    // Drives are never asked: a removable medium would spin up.
    found.Folder = true;
    found.HasSubFolders = true;
    found.FileSystem = true;
  } else {
    // In and out: the mask names the attributes wanted, and the shell leaves set those that apply.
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
      // Archives such as zip files can report both folder and stream, so this flag tells them from
      // real directories.
      found.Stream = (attributes & SFGAO_STREAM) != 0;
    }
  }
  found.Path = PathOfId(absolute);
  // The disk can only turn the shell's no into a yes. For a plain file the search finds nothing
  // and the no stands.
  if (asked && !found.HasSubFolders && !found.Path.IsEmpty()) {
    found.HasSubFolders = ExistSubFolder(found.Path);
  }
  return found;
}

bool Contains(TString<unsigned short> const& text, char const* part) {
  return text.FindFirst(TString<unsigned short>(part).c_str(), true) >= 0;
}

} // namespace FileBrowserShell

// Records.

TShellItem::TShellItem(IShellFolder* parent, ITEMIDLIST* absolute, ITEMIDLIST* relative)
    : Parent(parent), Absolute(absolute), Relative(relative), BelowNetwork(false) {
  // The record takes over both ids, so the caller must not free them, but it adds its own
  // reference to the parent and leaves the caller's to be released. Path starts out empty and is
  // filled in afterwards.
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

// Only the name counts, so an entry built from a name alone finds the cached one with its data.
int TFileItemInfo::Compare(TObject const& other, int) const {
  return Name.Compare(static_cast<TFileItemInfo const&>(other).Name, 0);
}

// Must depend on the same name as Compare, or equal entries could land in different buckets and be
// missed.
unsigned int TFileItemInfo::GetHashedValue() const {
  return Name.GetHashedValue();
}

// The splitter.

TFilePaneOwner::TFilePaneOwner(long flags)
    : FolderPane(nullptr), FilePane(nullptr), SmallClosedIcons(4, 4), LargeIcons(4, 4),
      SmallOpenIcons(4, 4), LargeImages(nullptr), SmallImages(nullptr), ComputerId(nullptr),
      NetworkId(nullptr), BrowserFlags(flags), SortColumn(0), DragBegun(false), InverseSort(false) {
}

TFilePaneOwner::~TFilePaneOwner() = default;

TFileBrowserSplitter::TFileBrowserSplitter(TFilePaneOwner* browser)
    : TSplitter(browser->GetPaneParent(), false, browser->GetPaneParent(), true), Browser(browser) {
}

// A position of 200 puts the bar at x = 200; a negative one would select the percentage instead.
// The update comes after the layout so that the areas it invalidated in the parent are painted
// during the drag, not once messages run dry.
void TFileBrowserSplitter::OnSpliting(int position) {
  Browser->SetLayout(position);
  ::UpdateWindow(Browser->GetPaneParent()->GetHandle());
}
