// Shows the file browser for a person to look at: a folder made for it under
// C:\ with the tree expanded down to it on the left, and on the right its
// contents in the details view (name, size and date) sorted by size with the
// arrow in that column's title and one file selected. The folder goes when
// the window is closed.
#include "foundation/files/TFileName.h"
#include "foundation/text/StringUtilities.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/filebrowser/TFileBrowser.h"
#include "framework/filebrowser/TFileBrowserPanes.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TApplication.h"

#include <windows.h>

#include <objbase.h>

#include <string>

namespace {

wchar_t const kFolder[] = L"C:\\Browser showcase";
struct TEntry {
  wchar_t const* Name;
  DWORD Size; // 0: a folder
} const kEntries[] = {
    {L"Albums", 0},
    {L"Singles", 0},
    {L"Cover front.txt", 48000},
    {L"Cover back.txt", 31500},
    {L"Disc.txt", 12400},
    {L"Track list.txt", 2300},
    {L"Notes.txt", 640},
};

void MakeFolder() {
  CreateDirectoryW(kFolder, nullptr);
  for (TEntry const& entry : kEntries) {
    std::wstring const path = std::wstring(kFolder) + L"\\" + entry.Name;
    if (entry.Size == 0) {
      CreateDirectoryW(path.c_str(), nullptr);
      continue;
    }
    HANDLE const file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    SetFilePointer(file, static_cast<LONG>(entry.Size), nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
  }
}

void RemoveFolder() {
  for (TEntry const& entry : kEntries) {
    std::wstring const path = std::wstring(kFolder) + L"\\" + entry.Name;
    if (entry.Size == 0) {
      RemoveDirectoryW(path.c_str());
    } else {
      DeleteFileW(path.c_str());
    }
  }
  RemoveDirectoryW(kFolder);
}

class TShowcase : public TWindow {
public:
  TShowcase() : TWindow(static_cast<TWindow*>(nullptr), "Uvelle file browser") {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = 820;
    Attr.H = 420;
    Browser = new TFileBrowser(this, 1, LV_VIEW_DETAILS, TFileBrowser::kBordered);
    Browser->GetAttr().X = 0;
    Browser->GetAttr().Y = 0;
    Browser->GetAttr().W = 800;
    Browser->GetAttr().H = 380;
    Browser->SplitPositionAsPercent() = 38;
    Browser->AddFilePattern(TString<unsigned short>("*.txt").c_str(), false);
    Browser->SetCurrentPath(TFileNameEx(TFileName(reinterpret_cast<unsigned short const*>(kFolder)),
                                        true, false, true, 0),
                            true, true);
  }

  // Once the browser has shown its path: the size column sorted largest
  // first and one file chosen.
  void Arrange() {
    TFilePane* const list = Browser->GetFilePaneWindow();
    list->OnColumnClick(1);
    for (int i = 0; i < list->GetNumItem(); ++i) {
      TFileNameEx const* const path = list->PathOf(i);
      if (path && !path->IsFolder() &&
          AreEqual(path->GetTitle(true), TString<unsigned short>("Disc.txt"))) {
        list->SelectItem(i, true, true);
      }
    }
    list->SetFocus();
  }

private:
  TFileBrowser* Browser;
};

TShowcase* gShowcase = nullptr;

void CALLBACK Arrange(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (gShowcase) {
    gShowcase->Arrange();
  }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  // The program's English texts: the titles of the list's columns.
  GraphicsTest::LoadEnglishStrings();
  CoInitialize(nullptr);
  MakeFolder();
  int result;
  {
    TApplication app("FileBrowserShowcase");
    GraphicsTest::TCommonRscScope resources;
    TShowcase showcase;
    gShowcase = &showcase;
    SetTimer(nullptr, 0, 300, &Arrange);
    result = GraphicsTest::RunShowcase(showcase);
    gShowcase = nullptr;
  }
  RemoveFolder();
  CoUninitialize();
  return result;
}
