/*
 * Lets the person pick a folder in the shell's browser, over a parent window, by first reducing
 * the wanted folder to an existing path or an empty text and then passing it through lParam to a
 * callback that selects it.
 */
#include "framework/valueedit/FolderChooser.h"

#include "foundation/files/TFile.h"
#include "framework/window/TWindow.h"

#include <windows.h>

#include <shlobj.h>

namespace {

int CALLBACK SelectStart(HWND dialog, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED && start) {
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, start);
  }
  return 0;
}

} // namespace

TString<char> FolderChooserStart(unsigned short const* initialFolder) {
  TString<char> start(initialFolder);
  if (start.GetLength() + 1 > MAX_PATH || start.IsEmpty()) {
    return TString<char>();
  }
  // Two characters are taken as a bare drive: "C:" becomes "C:\", since without the backslash it
  // means that drive's current directory.
  if (start.GetLength() == 2) {
    start += "\\";
  }
  if (!TFile::Exist(TFileName(start), TFile::T_Folder)) {
    return TString<char>();
  }
  return start;
}

TFileName GetPathFromUser(TWindow* parent, char const* title, unsigned short const* initialFolder) {
  if (!parent) {
    return TFileName();
  }
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator)) || !allocator) {
    return TFileName();
  }
  TString<char> const start = FolderChooserStart(initialFolder);
  char chosen[MAX_PATH] = {};
  BROWSEINFOA info = {};
  info.hwndOwner = parent->GetHandle();
  info.pszDisplayName = chosen;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  info.lpfn = SelectStart;
  info.lParam = start.IsEmpty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  TFileName result;
  if (LPITEMIDLIST items = SHBrowseForFolderA(&info)) {
    if (SHGetPathFromIDListA(items, chosen)) {
      result = TFileName(chosen);
    }
    // The item list belongs to the caller and goes back to the shell's allocator, even when it has
    // no file system path.
    allocator->Free(items);
  }
  allocator->Release();
  return result;
}
