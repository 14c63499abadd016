// The shell's side of the file browser's panes: what both the folder tree and
// the file list ask the shell of an item (its path, name, icon, attributes and
// order) and the flags of their columns and overlays. Not exported.
#ifndef FRAMEWORK_FILEBROWSER_FILEBROWSERSHELL_H
#define FRAMEWORK_FILEBROWSER_FILEBROWSERSHELL_H

#include "foundation/text/TString.h"
#include "framework/filebrowser/TFileBrowserPanes.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

namespace FileBrowserShell {

// The size-and-date flags of the list's standard columns.
inline constexpr long kSizeFormat = 0x8000;
inline constexpr long kDateFormat = 771;
inline constexpr int kOverlayLink = 2;
inline constexpr int kOverlayShare = 1;

TString<unsigned short> PathOfId(ITEMIDLIST const* absolute);

bool IsDirectory(TString<unsigned short> const& path);

// Whether a folder on disk holds a folder (the shell says so of every folder
// on some systems, even an empty one).
bool ExistSubFolder(TString<unsigned short> const& folder);

// The target of a shortcut file; empty on any failure.
TString<unsigned short> ResolveShortcut(TString<unsigned short> const& link);

bool IsWindowsNt5OrLater();

// The shell's name or icon of an item: by its path with the file attributes
// where the system allows it, so that the disk is not touched, else by its id.
SHFILEINFOA ShellInfo(TShellItem const& record, UINT flags);

// The shell's display name of an id from the desktop.
TString<char> DisplayName(ITEMIDLIST const* absolute);

IShellFolder* Desktop();

// The shell folder of a record: bound from its parent, or the desktop.
IShellFolder* BindFolder(TShellItem const& record);

// The shell's order of two ids of one folder; a failure counts as equal.
int CompareIds(IShellFolder* folder, ITEMIDLIST const* a, ITEMIDLIST const* b);

// The order of two tree items' records in their folder.
int CompareChildren(LPARAM a, LPARAM b, LPARAM folder);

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
               bool computerChild);

bool Contains(TString<unsigned short> const& text, char const* part);

} // namespace FileBrowserShell

#endif
