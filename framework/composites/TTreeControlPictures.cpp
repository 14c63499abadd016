// The tree control's pictures, the sort picture in the sorted column's title,
// the column menu of the top-left corner, row dragging and the kit's item
// callbacks.
#include "framework/composites/TTreeControl.h"

#include "foundation/text/LocalizedStrings.h"
#include "framework/base/CallbackGuard.h"
#include "framework/base/UvelleMessages.h"
#include "framework/graphics/TBitmap.h"
#include "framework/menus/TSpeedMenu.h"

#include <cstring>
#include <vector>

namespace {

int TrackColumnMenu(TSpeedMenu& menu) {
  return menu.ExecutePopupMenu(false, false, true);
}

// ColumnMenu shows its menu through this pointer and takes the returned number as the choice.
int (*gColumnMenuRunner)(TSpeedMenu&) = &TrackColumnMenu;

void DeleteCallback(void* context, int row, LONG data) {
  GuardCallback(0, [&] {
    static_cast<TTreeControl*>(context)->OnDeleteItem(row, data);
    return 0;
  });
}

void DrawCallback(void* context, SFTTREE_DRAWINFO* info) {
  GuardCallback(0, [&] {
    static_cast<TTreeControl*>(context)->OnPreDrawingItem(info);
    return 0;
  });
}

// Width given to a column that is shown again. Hiding overwrites the width with 0, so the earlier
// one is not available.
constexpr int kShownWidth = 10;

} // namespace

void TTreeControl::SetColumnMenuRunner(int (*runner)(TSpeedMenu& menu)) {
  gColumnMenuRunner = runner ? runner : &TrackColumnMenu;
}

// Loads each id once. A resource that is not found is recorded too, with a null bitmap, so later
// calls do not search again. The control owns the bitmap and callers must not delete it.
TBitmap* TTreeControl::RegisterBitmap(int resourceId) {
  if (Pictures == nullptr) {
    Pictures = new TArray<TPicture>(8, 8);
  }
  for (TPicture const& picture : *Pictures) {
    if (picture.Id == resourceId) {
      return picture.Bitmap;
    }
  }
  HINSTANCE const module = FindResourceModule({GetCommonRsc(), GetLocalizedRsc(), GetApplication()},
                                              resourceId, RT_BITMAP);
  TBitmap* const bitmap = module ? new TBitmap(module, TResId(resourceId)) : nullptr;
  Pictures->Append(TPicture{resourceId, bitmap});
  return bitmap;
}

TBitmap* TTreeControl::GetRegisteredBitmap(int resourceId) const {
  if (Pictures == nullptr || Pictures->GetCount() == 0) {
    return nullptr;
  }
  for (TPicture const& picture : *Pictures) {
    if (picture.Id == resourceId) {
      return picture.Bitmap;
    }
  }
  // An id that was never registered gets the first registered picture, whereas a registered id
  // whose resource was not found gives null.
  return (*Pictures)[0].Bitmap;
}

HBITMAP TTreeControl::GetRegisteredBitmapHandle(int resourceId) const {
  TBitmap* const bitmap = GetRegisteredBitmap(resourceId);
  return bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr;
}

// All three are registered before any handle is fetched, since an unregistered id would yield the
// first picture instead of its own.
void TTreeControl::RegisterDefaultBitmaps(int id1, int id2, int id3) {
  RegisterBitmap(id1);
  RegisterBitmap(id2);
  RegisterBitmap(id3);
  SftTree_SetDefaultPictures(GetHandle(), GetRegisteredBitmapHandle(id1),
                             GetRegisteredBitmapHandle(id2), GetRegisteredBitmapHandle(id3));
}

// Does not load anything: the id should be registered beforehand, or the first registered picture
// is used.
void TTreeControl::RegisterLabelBitmapSize(int resourceId) {
  SftTree_SetLabelPicture(GetHandle(), -1, GetRegisteredBitmapHandle(resourceId));
}

void TTreeControl::RegisterRowHeaderBitmap(int resourceId) {
  SFTTREE_PICTURE picture{};
  picture.Kind = SFTTREE_PICTURE_BITMAP;
  picture.Row = -1;
  // The current record is read first so that its other fields survive the update. Kind and Row are
  // set again afterwards because the call may have written over them.
  SftTree_GetRowHeaderPicture(GetHandle(), &picture);
  picture.Kind = SFTTREE_PICTURE_BITMAP;
  picture.Row = -1;
  RegisterBitmap(resourceId);
  picture.RowHeader = GetRegisteredBitmapHandle(resourceId);
  SftTree_SetRowHeaderPicture(GetHandle(), &picture);
}

// The bitmap is not added to Pictures, so the control does not delete it and it stays the
// caller's.
void TTreeControl::RegisterCellBitmap(TBitmap& bitmap) {
  SFTTREE_PICTURE picture{};
  picture.Kind = SFTTREE_PICTURE_BITMAP;
  picture.Row = -1;
  picture.Cell = bitmap;
  SftTree_SetCellPicture(GetHandle(), &picture);
}

void TTreeControl::RequestCallOnItemDelete(bool on) {
  SFTTREE_CALLBACK const callback{reinterpret_cast<void*>(&DeleteCallback), this};
  SftTree_SetDeleteCallback(GetHandle(), on ? &callback : nullptr);
}

void TTreeControl::RequestCallBeforeDrawingItem(bool on) {
  SFTTREE_CALLBACK const callback{reinterpret_cast<void*>(&DrawCallback), this};
  SftTree_SetDrawCallback(GetHandle(), on ? &callback : nullptr);
}

// Sorting.

void TTreeControl::OnClickOnColumnTitle(int column) {
  // The new state is set before the hook is asked and put back if it refuses. With column 2 sorted
  // and the flag false, a click on 2 turns the flag true, while a click on 3 sorts column 3 with
  // the flag false.
  int const oldColumn = SortColumn;
  bool const oldFlag = SortFlag;
  if (column == SortColumn) {
    SortFlag = !SortFlag;
  } else {
    SortColumn = column;
    SortFlag = false;
  }
  if (OnSortColumn(SortColumn, SortFlag)) {
    UpdateTitleSortArrow();
  } else {
    SortColumn = oldColumn;
    SortFlag = oldFlag;
  }
}

// Refuses by default, so title clicks leave the sort state alone until a derived class overrides
// this.
bool TTreeControl::OnSortColumn(int, bool) {
  return false;
}

// Works on a copy of the kit's column records and hands it back only if something changed.
void TTreeControl::UpdateTitleSortArrow() {
  HWND const kit = GetHandle();
  SFTTREE_COLUMN const* columns = nullptr;
  int const count = kit ? SftTree_GetColumns(kit, &columns) : 0;
  // Also covers a control without a window, whose count is 0, and the unsorted state of -1.
  if (SortColumn < 0 || SortColumn >= count) {
    return;
  }
  std::vector<SFTTREE_COLUMN> records(columns, columns + count);
  HBITMAP const flagPicture = GetRegisteredBitmapHandle(kTreeSortFlagPicture);
  HBITMAP const plainPicture = GetRegisteredBitmapHandle(kTreeSortPicture);
  for (SFTTREE_COLUMN& record : records) {
    // Only the two sort pictures are removed; a picture of the column's own stays.
    if (record.TitlePicture &&
        (record.TitlePicture == flagPicture || record.TitlePicture == plainPicture)) {
      record.TitlePicture = nullptr;
    }
  }
  SFTTREE_COLUMN& sorted = records[SortColumn];
  // A sorted column that has its own title picture keeps it and shows no sort picture.
  if (sorted.TitlePicture == nullptr) {
    sorted.TitlePicture = SortFlag ? flagPicture : plainPicture;
    sorted.TitleFlags = static_cast<BYTE>((sorted.TitleFlags & ~SFTTREE_TITLE_PICTURELEFT) |
                                          SFTTREE_TITLE_PICTURERIGHT);
  }
  // Skips the column update and the new layout when the right picture is already in place.
  if (std::memcmp(records.data(), columns, records.size() * sizeof(SFTTREE_COLUMN)) != 0) {
    SftTree_SetColumns(kit, count, records.data());
    UpdateLayout(true);
  }
}

// The column menu.

void TTreeControl::OnTopCornerClick() {
  // A click on the corner while the menu is open closes it and may then arrive here, so clicks
  // within 200 ms of closing do not reopen it. The unsigned subtraction holds when the tick count
  // wraps: closed at 0xFFFFFFF0 and clicked at 0x10 gives 32. Zero means that no menu has been
  // closed yet.
  if (MenuClosedAt != 0 && ::GetTickCount() - MenuClosedAt < 200) {
    return;
  }
  ColumnMenu();
}

void TTreeControl::ColumnMenu() {
  HWND const kit = GetHandle();
  TRect corner;
  SftTree_GetCornerRect(kit, &corner);
  ::MapWindowPoints(kit, nullptr, reinterpret_cast<POINT*>(&corner), 2);
  SFTTREE_COLUMN const* columns = nullptr;
  int const count = SftTree_GetColumns(kit, &columns);
  int choice = 0;
  bool fill = false;
  {
    TSpeedMenu menu(this, TSpeedMenu::BelowRect, &corner);
    bool anyHidden = false;
    for (int i = 0; i < count; ++i) {
      TString<char> text = i < ColumnInfos.GetCount() ? ColumnInfos[i].Title : TString<char>();
      // A one-character title says little in a menu, so the tooltip replaces it when there is one.
      if (text.GetLength() == 1 && i < ColumnInfos.GetCount() &&
          !ColumnInfos[i].ToolTip.IsEmpty()) {
        text = ColumnInfos[i].ToolTip;
      }
      bool const shown = columns[i].Width != 0;
      anyHidden = anyHidden || !shown;
      // Item numbers start at 1 so that 0 can mean no choice. With three columns, 1 to 3 toggle a
      // column, 4 shows all and 5 refreshes the layout.
      menu.Append(i + 1, text, shown ? long(TSpeedMenu::ItemChecked) : 0L);
    }
    menu.AppendSeparator();
    menu.Append(count + 1, GetStaticString(kTreeShowAllColumnsText),
                anyHidden ? 0L : long(TSpeedMenu::ItemGrayed));
    menu.Append(count + 2, GetStaticString(kTreeRefreshLayoutText));
    choice = gColumnMenuRunner(menu);
    MenuClosedAt = ::GetTickCount();
    // Noted before the columns are replaced, so that the mode can be set again afterwards.
    fill = SftTree_GetFillColumns(kit) == 1;
  }
  if (choice <= 0 || choice > count + 2) {
    return;
  }
  std::vector<SFTTREE_COLUMN> records(columns, columns + count);
  if (choice == count + 1) {
    for (SFTTREE_COLUMN& record : records) {
      if (record.Width == 0) {
        record.Width = kShownWidth;
        // Bit 0 of Hidden is kept in step with the width: set when the width is 0, clear
        // otherwise.
        record.Hidden &= static_cast<BYTE>(~1);
      }
    }
  } else if (choice == count + 2) {
    UpdateLayout(true);
    UpdateWindow();
  } else {
    SFTTREE_COLUMN& record = records[choice - 1];
    if (record.Width != 0) {
      record.Width = 0;
      record.Hidden |= 1;
    } else {
      record.Width = kShownWidth;
      record.Hidden &= static_cast<BYTE>(~1);
    }
  }
  SftTree_SetColumns(kit, count, records.data());
  if (fill) {
    SftTree_SetFillColumns(kit, 1);
  }
  UpdateLayout(true);
}

// Dragging.

void TTreeControl::EnableDragAndDrop() {
  HWND const kit = GetHandle();
  ::SetWindowLongA(kit, GWL_STYLE, ::GetWindowLongA(kit, GWL_STYLE) | SFTTREE_STYLE_DRAG);
  SftTree_EnableDrag(kit, 1);
  SftTree_SetDragScroll(kit, 1);
  SftTree_SetDragDistance(kit, 5);
}

void TTreeControl::EvBeginDrag() {
  tagDragInfo* const info = SftTree_GetDragInfo(GetHandle());
  if (info == nullptr) {
    return;
  }
  // Kept for the later drag events, which pass it to their hooks as the source row.
  DragSourceRow = info->Row;
  if (OnDragStart(info)) {
    info->Accept = 1;
  } else {
    // A refused drag is called off at once through WM_CANCELMODE.
    SendMessage(WM_CANCELMODE);
  }
}

void TTreeControl::EvDragging() {
  OnDragging(DragSourceRow, SftTree_GetDragInfo(GetHandle()));
}

// The drop mark is removed before the hook runs. The last argument is false when the row was
// dropped on itself.
void TTreeControl::EvEndDrag() {
  tagDragInfo* const info = SftTree_GetDragInfo(GetHandle());
  SftTree_SetDropMark(GetHandle(), -1, 0);
  OnDragEnd(DragSourceRow, info, info->Row != DragSourceRow);
}

// Reports through the same hook as a finished drag, with false, so an override needs to move rows
// only when it gets true.
void TTreeControl::EvCancelDrag() {
  SftTree_SetDropMark(GetHandle(), -1, 0);
  OnDragEnd(DragSourceRow, SftTree_GetDragInfo(GetHandle()), false);
}

// Refuses by default: EnableDragAndDrop alone does not let rows be dragged, a derived class must
// also accept the start here.
bool TTreeControl::OnDragStart(tagDragInfo*) {
  return false;
}

void TTreeControl::OnDragEnd(int, tagDragInfo*, bool) {}

void TTreeControl::OnDragging(int, tagDragInfo*) {}
