// The file browser's file list.
#include "framework/filebrowser/TFileBrowserPanes.h"

#include "foundation/files/TFile.h"
#include "foundation/time/TTime.h"
#include "foundation/time/ValueFormatting.h"
#include "framework/filebrowser/FileBrowserShell.h"
#include "framework/filebrowser/ItemIdList.h"
#include "framework/graphics/TImageList.h"

#include <shlobj.h>

#include <cstring>
#include <vector>

using namespace FileBrowserShell;

// The file list.

DEFINE_RESPONSE_TABLE1(TFilePane, ListView)
EV_MESSAGE(WM_CHAR, EvChar, v_U_U_U), EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U),
    EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCode, U_POINTER), EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM),
    EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), END_RESPONSE_TABLE;

// The pane runs in one of two modes fixed here. With Alternative set, an item's lParam owns a
// TFileNameEx supplied by the browser's CollectFilesInFolder; otherwise it owns a TShellItem read
// from a shell folder. RecordOf, PathOf, Fill, GetDispInfo, ItemDeleted and CompareItems branch on
// this flag, so it must not change while the list holds items.
TFilePane::TFilePane(int initialViewStyle, TFilePaneOwner* browser, int id, bool alternative,
                     long flags)
    : ListView(browser->GetPaneParent(), id, 0, 0, 10, 10), TDropTarget(this), Folder(nullptr),
      FolderObject(nullptr), SingleSelectionTimer(0), Browser(browser), DropHighlight(-1),
      DropTarget(-1), Folders(0), Files(0), Alternative(alternative),
      Listed(false), Arrows{nullptr, nullptr}, ArrowColumn(-1),
      InfoCache(new TFlexHashMap<TFileItemInfo>(200, true)), InitialViewStyle(initialViewStyle),
      CheckingSilently(false) {
  // The control's own sort styles go because it would order by label text, while Sort orders
  // through CompareItems. The type bits are cleared so that the OR below cannot mix two view
  // styles.
  Attr.Style &= ~static_cast<std::uint32_t>(LVS_SORTASCENDING | LVS_SORTDESCENDING | LVS_TYPEMASK);
  // LVS_SHAREIMAGELISTS keeps the control from destroying the image lists, which belong to the
  // browser and serve the tree as well.
  Attr.Style |= static_cast<std::uint32_t>(initialViewStyle & LVS_TYPEMASK) | LVS_AUTOARRANGE |
                LVS_EDITLABELS | LVS_SHAREIMAGELISTS;
  if (flags & TFilePaneOwner::kListCheckBoxes) {
    ExtendedStyle |= LVS_EX_CHECKBOXES;
  }
  DoMouseAction();
}

// CleanupWindow has normally freed Folder and FolderObject already and set them to null, so these
// two steps matter for a pane that dies without it. The cache and the arrow bitmaps outlast the
// window and end here.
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

// The timer stops first so that no tick reaches a list that is being emptied. The items go next,
// and their records with them through ItemDeleted, while the folder they were read from is still
// held.
void TFilePane::CleanupWindow() {
  StopSingleSelection();
  DeleteAll();
  delete Folder;
  // The destructor deletes Folder again, so it has to be null after this point.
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

// The browser's hook hears of the new size before the base class handles it.
void TFilePane::EvSize(unsigned sizeType, TSize& size) {
  Browser->OnResizeFilePane(size);
  TWindow::EvSize(sizeType, size);
}

// Gives the shell record of an item, or null for a negative index, a missing window or the
// alternative mode, where lParam is a TFileNameEx and this cast would misread it.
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

// Serves both modes. The pointer leads into data owned by the item, so it dies when the item is
// deleted; copy the path before calling anything that may refill the list.
TFileNameEx const* TFilePane::PathOf(int index) {
  if (index < 0 || GetHandle() == nullptr) {
    return nullptr;
  }
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  // A zero lParam must be caught before the member address is formed below, since the address of
  // Path within a null record need not be null.
  if (!HandleMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) || item.lParam == 0) {
    return nullptr;
  }
  return Alternative ? reinterpret_cast<TFileNameEx*>(item.lParam)
                     : &reinterpret_cast<TShellItem*>(item.lParam)->Path;
}

// An index without a path counts as no folder, so callers may pass the result of a failed hit
// test.
bool TFilePane::IsFolderAt(int index) {
  TFileNameEx const* const path = PathOf(index);
  return path && path->IsFolder();
}

// Rebuilds the list from a tree item: the view style is set, the old items go, new ones are read
// in the current mode, they are sorted, and then the browser is told. The tree calls this from
// PerformSelection and SelectPath. Without a tree, an item or a window nothing changes.
void TFilePane::Fill(HTREEITEM folderItem) {
  TFolderPane* const tree = Browser->FolderPane;
  if (tree == nullptr || folderItem == nullptr || GetHandle() == nullptr) {
    return;
  }
  TFileNameEx const* const folderPath = tree->PathOf(folderItem);
  // A copy, because the tree item owning the path could be replaced while the browser's hooks run,
  // and the folder is needed again at the very end.
  TFileNameEx const folder = folderPath ? *folderPath : TFileNameEx();
  HCURSOR const old = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  {
    // Lives until the inner block closes, so the redraw stop is over before OnNewSelectedFolder
    // runs.
    TStopRedraw const still(*this);
    Folders = 0;
    Files = 0;
    // Comes before the filling because the hook may depend on the folder, and the icon size and
    // the column texts below follow the style in force afterwards.
    Browser->SetFileViewStyle(Browser->GetFileViewStyle(), &folder);
    bool const icons = Browser->GetFileViewStyle() == LV_VIEW_ICON;
    if (Alternative) {
      DeleteAll();
      TFlexList<TFileNameEx> items;
      Browser->CollectFilesInFolder(folder, items, false);
      int position = 0;
      // Detaching hands the item over to this loop; a successful insertion passes it on to the
      // list, whose ItemDeleted frees it later.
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
          // A type outside the table falls back to entry 0. With three entries, type 2 takes
          // table[2], while types 5 and -1 take table[0]; an empty table gives image 0.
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
          // An item has room for one overlay, so a link that is also shared shows the link mark.
          if (info.dwAttributes & SFGAO_LINK) {
            entry.state = INDEXTOOVERLAYMASK(kOverlayLink);
          } else if (info.dwAttributes & SFGAO_SHARE) {
            entry.state = INDEXTOOVERLAYMASK(kOverlayShare);
          }
          entry.stateMask = LVIS_OVERLAYMASK;
        }
        int const index = Insert(entry);
        // The list did not take the item, so no deletion notice will come for it and it must be
        // freed here.
        if (index < 0) {
          delete item;
          continue;
        }
        // When the program supplies its own columns the texts are stored at once, since
        // GetDispInfo answers nothing in that case. Column 0 is the label already inserted, so the
        // hook is asked from column 1 until it returns false.
        if (Browser->GetFileViewStyle() == LV_VIEW_DETAILS && !Browser->ShowFileStandardInfo()) {
          TString<char> text;
          for (int column = 1; Browser->GetColumnText(folder, *item, column, text); ++column) {
            LVITEMA sub{};
            sub.iItem = index;
            SetSubItemText(sub, column, text.c_str());
            // Starts the next column empty, so that a hook that leaves the text alone does not
            // repeat the previous column.
            text = TString<char>();
          }
        }
      }
      if (Browser->CanSort()) {
        Sort();
      }
    } else if (TShellItem* const record = tree->RecordOf(folderItem)) {
      // Refilling the same folder reuses the bound object; it is bound anew when the absolute id
      // list differs.
      if (Folder == nullptr || !AreItemIdListsEqual(Folder->Absolute, record->Absolute)) {
        if (FolderObject) {
          FolderObject->Release();
        }
        delete Folder;
        FolderObject = BindFolder(*record);
        // Folder gets its own copies of both id lists, because the tree's record may be deleted
        // when its branch collapses.
        Folder = new TShellItem(record->Parent, CopyItemIdList(record->Absolute),
                                CopyItemIdList(record->Relative));
        Folder->Path = record->Path;
      }
      DeleteAll();
      IEnumIDList* items = nullptr;
      SHCONTF const what =
          SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN |
          ((Browser->GetFlags() & TFilePaneOwner::kFilesOnly) ? 0 : SHCONTF_FOLDERS);
      // If the folder could not be bound or refuses to enumerate, the list simply stays empty and
      // the rest of the method still runs.
      if (FolderObject && SUCCEEDED(FolderObject->EnumObjects(GetHandle(), what, &items)) &&
          items) {
        bool const computerChildren =
            AreItemIdListsEqual(Folder->Absolute, Browser->GetComputerId());
        ITEMIDLIST* relative = nullptr;
        int position = 0;
        while (items->Next(1, &relative, nullptr) == S_OK) {
          // The enumerator gives ids relative to the folder; the absolute list is needed for
          // comparing with known places and for names. Until a TShellItem takes them over, both
          // lists belong to this loop, so each path that skips an item has to free them.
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
          // Kept are file system items that are not links. Folders drop out under kFilesOnly,
          // which also covers those the enumeration returned regardless, and so do children of the
          // computer that have no path.
          bool listed = found.FileSystem && !found.Link &&
                        !(found.Folder && (Browser->GetFlags() & TFilePaneOwner::kFilesOnly)) &&
                        !(computerChildren && found.Path.IsEmpty());
          // The program's filter is asked about files alone, so folders stay whatever it displays.
          if (listed && !found.Folder) {
            TString<char> const path(found.Path.c_str());
            listed = Browser->CanDisplay(path.c_str());
          }
          if (!listed) {
            FreeItemIdList(absolute);
            FreeItemIdList(relative);
            continue;
          }
          // From here the record owns both id lists; deleting it is enough when the insertion
          // fails.
          auto* const entryRecord = new TShellItem(FolderObject, absolute, relative);
          TFileName name(found.Path);
          if (name.IsOnlyDrive()) {
            name.ImposePathSeparator(4);
          }
          entryRecord->Path = TFileNameEx(name, found.Folder, false, found.HasSubFolders, 0);
          LVITEMA entry{};
          entry.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
          entry.iItem = position++;
          // Text and image are call-backs, so names and icons are looked up by GetDispInfo when an
          // item is shown and a long folder fills without asking for them all.
          entry.pszText = LPSTR_TEXTCALLBACKA;
          entry.iImage = I_IMAGECALLBACK;
          entry.lParam = reinterpret_cast<LPARAM>(entryRecord);
          entry.stateMask = LVIS_OVERLAYMASK | LVIS_CUT | LVIS_STATEIMAGEMASK;
          if (found.Link) {
            entry.state |= INDEXTOOVERLAYMASK(kOverlayLink);
          } else if (found.Shared) {
            entry.state |= INDEXTOOVERLAYMASK(kOverlayShare);
          }
          // The cut state draws the icon dimmed, which is how hidden items are told apart.
          if (found.Hidden) {
            entry.state |= LVIS_CUT;
          }
          if ((Browser->GetFlags() & TFilePaneOwner::kListCheckBoxes) &&
              Browser->IsFilePaneItemChecked(entryRecord->Path)) {
            entry.state |= INDEXTOSTATEIMAGEMASK(2);
          }
          // The counters below are raised after this check, so a refused entry is not counted.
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
      // The shell mode sorts without asking CanSort. With SortColumn 0 this gives the shell's own
      // order through CompareIds.
      Sort();
    }
  }
  ::SetCursor(old);
  // The hook runs once the list is complete and the counters are final.
  Browser->OnNewSelectedFolder(folder);
  // SelectPath in the tree looks at this afterwards to decide whether it still has to fill the
  // list itself.
  Listed = true;
}

// Answers the control's requests for call-back texts and images. It stays silent when the program
// supplies the columns itself. The mask says which parts are wanted, and the others must be left
// untouched.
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
            // The high half must be widened before the shift, because shifting a 32-bit value by
            // 32 is undefined. High 1 and low 5 give 4294967301.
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
  // Without a record there is nothing to ask the shell for; in the alternative mode the image was
  // fixed at insertion.
  if ((item.mask & LVIF_IMAGE) && record) {
    item.iImage = ShellInfo(*record, SHGFI_SYSICONINDEX | SHGFI_SMALLICON).iIcon;
  }
}

void TFilePane::ItemDeleted(NMLISTVIEW const& info) {
  if (info.lParam == 0) {
    return;
  }
  // lParam carries no type, so the delete must use the type that Fill stored for this mode or the
  // wrong destructor runs.
  if (Alternative) {
    delete reinterpret_cast<TFileNameEx*>(info.lParam);
  } else {
    delete reinterpret_cast<TShellItem*>(info.lParam);
  }
}

// Looks a file up once and keeps the answer in InfoCache, failures included, so a file that cannot
// be read is not asked for again at each comparison. Sort empties the cache, so the returned
// pointer must not be kept beyond a sort.
WIN32_FIND_DATAA const* TFilePane::FindData(TFileName const& path) {
  TFileItemInfo key(path);
  TFileItemInfo* info = InfoCache->FindEqual(key);
  if (info == nullptr) {
    info = InfoCache->Add(new TFileItemInfo(path));
    info->Valid = TFile::GetInfo(path, &info->Data);
  }
  return info->Valid ? &info->Data : nullptr;
}

// Called back by the control with two items' lParams and this pane. The chosen column decides
// first; ties go to folders before files and then to the title, or to the shell's own order in
// shell mode.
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
      // The titles are temporaries, and they live until the comparison on this statement is
      // finished.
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
  // The whole result is reversed, the folder rule included: a folder against a file gives -1
  // normally and 1 here, so folders move to the end.
  return self->Browser->InverseSort ? -result : result;
}

// Returns 0 where the column settles nothing, and CompareItems then breaks the tie. Column 0 does
// so at once and leaves the order by name to the caller.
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
  // The first answer is copied before the second lookup, which may add to the cache. A file
  // without data compares as zeros, so it counts as empty and as the oldest.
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
  // Compared rather than subtracted, since a 64-bit difference does not fit the int result: sizes
  // 1 and 4294967297 differ by 4294967296, whose low 32 bits are 0 and would look equal.
  return sizeA < sizeB ? -1 : sizeA > sizeB ? 1 : 0;
}

// Appends copies in list order. They belong to the caller, who has to empty the list, as
// OnStartMouseAction does.
void TFilePane::SelectedPaths(TFlexList<TFileNameEx>& paths) {
  for (int i = GetNextSelectedItem(-1); i >= 0; i = GetNextSelectedItem(i)) {
    if (TFileNameEx const* const path = PathOf(i)) {
      paths.Append(new TFileNameEx(*path));
    }
  }
}

// The cache is emptied after the comparisons have used it, so the next sort and the next display
// read sizes and times afresh. The arrow comes last because it shows the order just made.
void TFilePane::Sort() {
  SortItems(&TFilePane::CompareItems, reinterpret_cast<LPARAM>(this));
  InfoCache->DeleteAll();
  ShowArrow();
}

// A second click on the same column turns the order round; a click on another column starts with
// the direction the program prefers for it.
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

// Moves the sort mark in the header. The old column is cleared before the new one is checked, so
// an invalid SortColumn leaves no arrow behind.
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
    // The format was read first so that the column's other bits, such as its alignment, survive
    // the write.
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
  // Each bitmap is loaded at its first use and kept until the destructor. If no module has it, the
  // handle stays null and loading is tried again next time.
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

// Returning TRUE forbids the change. A selection may not mix folders with files or hold two
// folders unless kFoldersWithFiles is set; deselecting is let through.
LRESULT TFilePane::ItemChanging(NMLISTVIEW const& info) {
  bool const selecting = (info.uChanged & LVIF_STATE) && (info.uNewState & LVIS_SELECTED) &&
                         !(info.uOldState & LVIS_SELECTED);
  if (!selecting || (Browser->GetFlags() & TFilePaneOwner::kFoldersWithFiles)) {
    return FALSE;
  }
  // One folder, or any number of files.
  bool const folder = IsFolderAt(info.iItem);
  for (int i = GetNextSelectedItem(-1); i >= 0; i = GetNextSelectedItem(i)) {
    if (i == info.iItem) {
      continue;
    }
    // With a file selected, a new folder is refused because of the first test; with a folder
    // selected, a new file is refused because of the second.
    if (folder || IsFolderAt(i)) {
      return TRUE;
    }
  }
  return FALSE;
}

// Handles two separate matters, a new single selection and a changed check box, both of which
// arrive as state changes.
void TFilePane::ItemChanged(NMLISTVIEW const& info) {
  if (!(info.uChanged & LVIF_STATE)) {
    return;
  }
  bool const selected = (info.uNewState & LVIS_SELECTED) && !(info.uOldState & LVIS_SELECTED);
  if (selected &&
      (!IsFolderAt(info.iItem) || (Browser->GetFlags() & TFilePaneOwner::kFoldersWithFiles)) &&
      GetNumSelectedItem() == 1) {
    // Restarting the timer on each new selection means that a quick run through the files reports
    // the one where it rests.
    StopSingleSelection();
    SingleSelectionTimer = SetTimer(kSingleSelectionTimer, kSingleSelectionDelay);
  }
  UINT const oldCheck = info.uOldState & LVIS_STATEIMAGEMASK;
  UINT const newCheck = info.uNewState & LVIS_STATEIMAGEMASK;
  // Both states must be nonzero, so the first appearance of a box is not taken for a click. A
  // change from 0x1000 to 0x2000 is image 1 to image 2 and is reported as checked.
  if (oldCheck && newCheck && oldCheck != newCheck && !CheckingSilently) {
    if (TFileNameEx const* const path = PathOf(info.iItem)) {
      Browser->OnCheckedFilePaneItem(*path, newCheck == INDEXTOSTATEIMAGEMASK(2));
    }
  }
}

void TFilePane::SetCheck(int index, bool on) {
  // The control sends its change notice during the call below, so the flag covers exactly the time
  // in which ItemChanged would report this as the user's doing.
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
  // A window timer repeats until killed. The return above leaves it running on purpose, so the
  // next tick tries again once the button is up.
  StopSingleSelection();
  if (GetNumSelectedItem() != 1) {
    return;
  }
  TFileNameEx const* const path = PathOf(GetFocusedItem());
  if (path && !path->IsFolder() && !path->IsEmpty()) {
    // A copy, because the hook may lead to a refill that deletes the item owning the path.
    TFileNameEx const file = *path;
    Browser->OnUniqueSelectedFile(file);
  }
}

// Works in two passes. Folders are deselected first, because ItemChanging refuses a file as long
// as a folder is selected.
void TFilePane::SelectAll() {
  bool const any = (Browser->GetFlags() & TFilePaneOwner::kFoldersWithFiles) != 0;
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

// Tab moves to the tree if there is one, and backspace goes up a level; both are swallowed so that
// the control does not use them for its search by typing.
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
  // Without this, a dialog would take Tab for itself and EvChar would not see it.
  return DefaultProcessing() | DLGC_WANTTAB;
}

// Starts a drag of the whole selection, provided that the pointer is on an item that may be
// dragged. The hook receives copies which are deleted right after it returns, so the action must
// not keep pointers to them.
TMouseAction* TFilePane::OnStartMouseAction(EMouseButton button, unsigned keys,
                                            TPoint const& point) {
  long const flags = Browser->GetFlags();
  TFileNameEx const* const under = PathOf(GetItemAtPoint(point, nullptr));
  if (under == nullptr || (under->IsFolder() && !(flags & TFilePaneOwner::kFoldersWithFiles))) {
    return nullptr;
  }
  TFlexList<TFileNameEx> items;
  SelectedPaths(items);
  TMouseAction* const action =
      Browser->OnStartMouseActionEx(button, keys, point, items, false, GetNumSelectedItem() > 1);
  items.DeleteAll();
  if (action && !(flags & TFilePaneOwner::kNoDragImage)) {
    InitDragSprite(*action, point);
  }
  return action;
}

// Drops on the list.

void TFilePane::OnDropSource(TDropableItem const& item, long) {
  Browser->OnDropSource(item);
}

// Decides whether a drop is possible here and leaves its destination in the browser. DropTarget is
// the row that OnMovingOverDropRegion will highlight.
EDropRegionType TFilePane::FindDropRegion(TDropableItem const& item, TPoint const& clientPoint) {
  DropCode = 1;
  long const flags = Browser->GetFlags();
  int const under = GetItemAtPoint(clientPoint, nullptr);
  if (item.Source == static_cast<TWindow*>(this)) {
    // The list's own items land only elsewhere, or beside themselves.
    if (!(flags & TFilePaneOwner::kDropOnItself) || (under >= 0 && IsSelected(under))) {
      return static_cast<EDropRegionType>(1);
    }
  }
  if (!(flags & TFilePaneOwner::kAcceptDrops) || !Browser->AcceptDropItem(item)) {
    return NoDropRegion;
  }
  TFileNameEx const* const path = PathOf(under);
  bool const folder = path && path->IsFolder();
  // A file row is marked only for reordering; over empty space, or over a file without
  // kReorderFiles, the value is -1 and nothing lights up.
  DropTarget = under >= 0 && (folder || (flags & TFilePaneOwner::kReorderFiles)) ? under : -1;
  if (path && folder) {
    Browser->DestFolder = *path;
    Browser->DestItem = *path;
  } else {
    // Away from a folder, the drop goes to the folder being listed, with no particular item named.
    Browser->DestFolder = Browser->GetCurrentPath();
    Browser->DestItem = TFileNameEx();
  }
  return DropRegion;
}

int TFilePane::MapRegionToCursorId(TDropableItem const& item) const {
  return Browser->GetDropCursor(item);
}

// Moves the mark from the old row to the new one; -1 removes it. The drag image is hidden while
// the rows repaint, and the update is forced before it returns, or it would leave traces. An
// unchanged row returns early and avoids flicker.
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
  bool const show = clientPoint && (Browser->GetFlags() & TFilePaneOwner::kAcceptDrops);
  HighlightDropItem(show ? DropTarget : -1);
}

void TFilePane::OnLeavingDropRegion() {
  // The mark must go before the target is forgotten, so that no row stays lit after the drag has
  // left.
  HighlightDropItem(-1);
  DropTarget = -1;
}
