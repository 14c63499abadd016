/*
 * Routes the tree kit's notifications and window messages to virtual hooks, and keeps columns,
 * focus cell, selection and saved layout in step with the kit window. Create makes the window
 * hidden, lets OnControlSetup define the columns, restores the remembered state and then shows it;
 * CleanupWindow saves the layout again. The notification handlers receive no arguments, so they
 * ask the kit for its caret cell and pass that on. ColumnInfos runs parallel to the kit's columns
 * by index, while the column names tie both to the memento.
 */
#include "framework/composites/TTreeControl.h"

#include "foundation/text/LocalizedStrings.h"
#include "framework/base/CallbackGuard.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TColor.h"

#include <cstring>
#include <new>

// Several notifications share one handler: button clicks, the expand key and double clicks on
// button, picture or tree line all end in EvExpandCollapse, and selection changes by mouse and by
// key both end in EvSelChange.
DEFINE_RESPONSE_TABLE1(TTreeControl, TSftTree)
EV_NOTIFY(SFTTREE_N_CLICKBUTTON, kOwnNotificationId, EvExpandCollapse, v),
    EV_NOTIFY(SFTTREE_N_EXPANDKEY, kOwnNotificationId, EvExpandCollapse, v),
    EV_NOTIFY(SFTTREE_N_DBLCLKBUTTON, kOwnNotificationId, EvExpandCollapse, v),
    EV_NOTIFY(SFTTREE_N_DBLCLKPICTURE, kOwnNotificationId, EvExpandCollapse, v),
    EV_NOTIFY(SFTTREE_N_DBLCLKTREELINE, kOwnNotificationId, EvExpandCollapse, v),
    EV_NOTIFY(SFTTREE_N_DBLCLKCELL, kOwnNotificationId, EvDoubleClickOnText, v),
    EV_NOTIFY(SFTTREE_N_DBLCLKITEM, kOwnNotificationId, EvDoubleLeftClickItem, v),
    EV_NOTIFY(SFTTREE_N_DBLCLKLABEL, kOwnNotificationId, EvDoubleLeftClickLabel, v),
    EV_NOTIFY(SFTTREE_N_CLICKAGAIN, kOwnNotificationId, EvTextAgain, v),
    EV_NOTIFY(SFTTREE_N_CLICKTREELINE, kOwnNotificationId, EvClickOnTreeLine, v),
    EV_NOTIFY(SFTTREE_N_NEWTOP, kOwnNotificationId, EvNewTopItem, v),
    EV_NOTIFY(SFTTREE_N_CLICKROWHEADER, kOwnNotificationId, EvClickOnRowHeader, v),
    EV_NOTIFY(SFTTREE_N_CLICKTITLE, kOwnNotificationId, EvClickOnColumnTitle, v),
    EV_NOTIFY(SFTTREE_N_CLICKCORNER, kOwnNotificationId, EvClickOnTopLeftCorner, v),
    EV_NOTIFY(SFTTREE_N_BEGINDRAG, kOwnNotificationId, EvBeginDrag, v),
    EV_NOTIFY(SFTTREE_N_DRAGGING, kOwnNotificationId, EvDragging, v),
    EV_NOTIFY(SFTTREE_N_CANCELDRAG, kOwnNotificationId, EvCancelDrag, v),
    EV_NOTIFY(SFTTREE_N_ENDDRAG, kOwnNotificationId, EvEndDrag, v),
    EV_NOTIFY(SFTTREE_N_CLICKLABEL, kOwnNotificationId, EvLeftClickLabel, v),
    EV_NOTIFY(SFTTREE_N_CLICKITEM, kOwnNotificationId, EvLeftClickItem, v),
    EV_NOTIFY(SFTTREE_N_QUITEDIT, kOwnNotificationId, EvQuitEdit, v),
    EV_NOTIFY(SFTTREE_N_VALIDATEEDIT, kOwnNotificationId, EvValidateEdit, v),
    EV_NOTIFY(SFTTREE_N_CLICKCELL, kOwnNotificationId, EvLButtonClick, v),
    EV_NOTIFY(SFTTREE_N_RIGHTCLICK, kOwnNotificationId, EvRButtonClick, v),
    EV_NOTIFY(SFTTREE_N_SELCHANGE, kOwnNotificationId, EvSelChange, v),
    EV_NOTIFY(SFTTREE_N_SELCHANGEKEY, kOwnNotificationId, EvSelChange, v),
    EV_NOTIFY(SFTTREE_N_CLICKCELLPICTURE, kOwnNotificationId, EvCellBitmapLeftClick, v),
    EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT), END_RESPONSE_TABLE;

namespace {

// The kit's tooltip callback: the hook sees the kit's text and its answer
// goes back into the kit's buffer.
void ToolTipCallback(void* context, char* text, int kind, int row, int column, int* show) {
  GuardCallback(0, [&] {
    TString<char> answer(text);
    static_cast<TTreeControl*>(context)->OnQueryToolTip(&answer, kind, row, column, show);
    // The copy is cut to the kit's buffer size, terminator included, so a longer answer from the
    // hook is truncated. If the hook leaves the text alone, the kit gets its own text back.
    lstrcpynA(text, answer.c_str(), SFTTREE_TOOLTIP_SIZE);
    return 0;
  });
}

} // namespace

TTreeControl::TTreeControl(TWindow* parent, TTreeControlMemento const* memento, int id, int x,
                           int y, int w, int h, TModule* module)
    : TSftTree(parent, id, x, y, w, h, module) {
  Init(memento);
}

TTreeControl::TTreeControl(TWindow* parent, TTreeControlMemento const* memento, int resourceId,
                           TModule* module)
    : TSftTree(parent, resourceId, module) {
  Init(memento);
}

// Shared by both constructors. The memento is copied, so the control works on an object of its own
// and the caller's stays unchanged. The remembered focus row and column are taken over unchecked
// here, because rows and columns do not exist yet; ApplyMemento and Create deal with them later.
void TTreeControl::Init(TTreeControlMemento const* memento) {
  Memento = memento ? new TTreeControlMemento(*memento) : nullptr;
  Attr.Style |= WS_HSCROLL | SFTTREE_STYLE_VSCROLL;
  SortColumn = Memento ? Memento->SortColumn : -1;
  SortFlag = Memento ? Memento->SortFlag : false;
  FocusColumn = Memento ? Memento->FocusColumn : 0;
  FocusRow = Memento ? Memento->CaretRow : 0;
  EditRow = -1;
  EditColumn = -1;
  GridMode = false;
  TreeMode = false;
  ToolTipColumn = 0;
  CornerMenu = true;
  NonDialogEditing = false;
  ExpansionLocked = false;
  LayoutOnNewTop = true;
  VirtualList = false;
  SelectionAtPress = -1;
  DragSourceRow = -1;
  SingleSelectionRemovable = false;
  EditValidated = false;
  InSize = false;
  InSelection = false;
  VirtualSelection = false;
  VirtualMultiple = false;
  FirstSizeHandled = 0;
  RecordedHeight = 0;
  MenuClosedAt = 0;
  SetupList = nullptr;
  Pictures = nullptr;
  EditorEdit = nullptr;
  OwnEditor = nullptr;
  EditorWindow = nullptr;
  EditorControl = nullptr;
  Buffers = nullptr;
  RegisterBitmap(kTreePicture1);
  RegisterBitmap(kTreePicture2);
  RegisterBitmap(kTreeSortFlagPicture);
  RegisterBitmap(kTreeSortPicture);
}

// Answers 0 before the window exists, which makes ValidRow reject every row and lets the handlers
// drop out without checks of their own.
int TTreeControl::RowCount() const {
  return GetHandle() ? SftTree_GetCount(GetHandle()) : 0;
}

int TTreeControl::CaretRow() const {
  return GetHandle() ? SftTree_GetCaretIndex(GetHandle()) : -1;
}

// The kit's caret index may be -1 or lie outside the list, for instance when the list is empty.
// Handlers that read item data go through here, so the kit is not asked about such a row.
int TTreeControl::ValidCaretRow() const {
  int const row = CaretRow();
  return ValidRow(row) ? row : -1;
}

int TTreeControl::CaretColumn() const {
  return GetHandle() ? SftTree_GetCaretColumn(GetHandle()) : -1;
}

// Reads the style from the live window rather than from Attr.Style, so it needs a created window.
bool TTreeControl::Multiple() const {
  return (::GetWindowLongA(GetHandle(), GWL_STYLE) & SFTTREE_STYLE_MULTISEL) != 0;
}

long TTreeControl::ItemData(int row) const {
  return SftTree_GetItemData(GetHandle(), row);
}

bool TTreeControl::Create() {
  // Without WS_VISIBLE the window stays hidden while columns, selection and layout are set up;
  // ShowWindow at the end reveals the finished state.
  Attr.Style &= ~static_cast<std::uint32_t>(WS_VISIBLE);
  if (!TWindow::Create()) {
    return false;
  }
  HWND const kit = GetHandle();
  // In single selection this is the starting value OnClickOnItem compares with when a click may
  // remove the selection.
  if (!Multiple()) {
    SelectionAtPress = SftTree_GetSelection(kit);
  }
  SFTTREE_COLORS colors;
  // The current colours are fetched first so that the fields not assigned below keep the kit's
  // values when the record is written back.
  SftTree_GetColors(kit, &colors);
  colors.VerticalGrid = GetSystemColor(COLOR_3DLIGHT);
  colors.HorizontalGrid = GetSystemColor(COLOR_3DLIGHT);
  colors.CaretFrame = RGB(255, 0, 0);
  COLORREF const border =
      GetSystemColor(SftTree_GetFlatLook(kit) == 1 ? COLOR_3DLIGHT : COLOR_BTNSHADOW);
  colors.TitleBorder = border;
  colors.RowHeaderBorder = border;
  SftTree_SetColors(kit, &colors);
  SftTree_ShowTitles(kit, 1);
  SftTree_SetScrollStep(kit, 64);
  if (CornerMenu) {
    RegisterBitmap(kTreeCornerPicture);
    SftTree_ShowCornerPicture(kit, 1);
    SftTree_SetCornerPicture(kit, GetRegisteredBitmapHandle(kTreeCornerPicture));
  }
  SftTree_ShowGridLines(kit, 1);
  SftTree_ShowTreeLines(kit, 1);
  SftTree_ShowButtons(kit, 1);
  SftTree_SetLabelSelection(kit, 0);
  SftTree_SetDragDistance(kit, 5);
  SftTree_SetDragScroll(kit, 1);
  SftTree_SetFillColumns(kit, 1);
  SftTree_SetToolTips(kit, 1, -1);
  // The control itself is the callback's context; ToolTipCallback casts it back to TTreeControl,
  // so the types must stay matched.
  SFTTREE_CALLBACK const toolTip{reinterpret_cast<void*>(&ToolTipCallback), this};
  SftTree_SetToolTipCallback(kit, &toolTip);
  // The columns come into being in this hook. The sort arrow, the width check and the selection
  // below depend on them and must come after it.
  OnControlSetup();
  UpdateTitleSortArrow();
  SFTTREE_COLUMN const* columns = nullptr;
  int const count = SftTree_GetColumns(kit, &columns);
  // One column with a negative width is enough to switch filling on again, in case OnControlSetup
  // had switched it off.
  for (int i = 0; i < count; ++i) {
    if (columns[i].Width < 0) {
      SftTree_SetFillColumns(kit, 1);
      break;
    }
  }
  // A remembered row beyond the present list is ignored by SelectItem, so FocusRow is then read
  // back from the kit to match the caret really in place.
  SelectItem(FocusRow, true, true);
  FocusRow = SftTree_GetCaretIndex(kit);
  // The list may be shorter than when the memento was saved: a top row of 40 is dropped if only 30
  // rows exist now.
  if (Memento && Memento->TopRow >= 0 && Memento->TopRow < RowCount()) {
    SftTree_SetTopIndex(kit, Memento->TopRow);
  }
  SftTree_SetAutoLayout(kit, 1);
  SftTree_MeasureRows(kit, 0);
  SftTree_RecalcLayout(kit);
  ShowWindow(SW_SHOWNORMAL);
  return true;
}

void TTreeControl::SetupWindow() {
  TControl::SetupWindow();
}

void TTreeControl::CleanupWindow() {
  // Must run before the base class cleans up, since the layout is read from the kit through the
  // window handle.
  SaveColumnMemento();
  TControl::CleanupWindow();
  if (Pictures) {
    // Only the bitmaps are freed. The entries keep their ids with a null bitmap, so the array
    // itself stays usable.
    for (TPicture& picture : *Pictures) {
      delete picture.Bitmap;
      picture.Bitmap = nullptr;
    }
  }
}

// Column setup.

void TTreeControl::BeginColumnSetup() {
  delete SetupList;
  SetupList = new TArray<tagColumnEx>(8, 8);
}

// Appends to ColumnInfos and SetupList together, which keeps their indexes equal. A hidden title
// is withheld from the kit but still kept in ColumnInfos. Without a title argument the record's
// own title is shown, and without that an empty one. Calling this without BeginColumnSetup starts
// a list.
void TTreeControl::AddColumn(tagColumnEx const& record, char const* name, char const* title,
                             char const* toolTip, int pictureId, bool hideTitle, bool noClickEdit,
                             int maxEditLength) {
  if (SetupList == nullptr) {
    BeginColumnSetup();
  }
  TColumnInfo info;
  info.Name = name ? name : "";
  info.NoClickEdit = noClickEdit;
  info.MaxEditLength = maxEditLength;
  if (title) {
    info.Title = title;
  }
  if (toolTip) {
    info.ToolTip = toolTip;
  }
  ColumnInfos.Append(info);
  tagColumnEx copy = record;
  char const* shown = "";
  if (!hideTitle) {
    shown = title ? title : (record.Title ? record.Title : "");
  }
  // The kit copies the titles when it takes the records; until then each
  // record points at a private copy.
  char* const own = new char[std::strlen(shown) + 1];
  std::strcpy(own, shown);
  // The record now owns this array; EndColumnSetup deletes it after the kit has taken the columns.
  copy.Title = own;
  // When the picture cannot be registered, the handle is looked up for id 0 instead of the failed
  // id.
  if (pictureId != 0) {
    copy.TitlePicture = GetRegisteredBitmapHandle(RegisterBitmap(pictureId) ? pictureId : 0);
  }
  SetupList->Append(copy);
}

// Resolves the ids and forwards to the overload above. An id of 0 becomes null there, so a title
// id of 0 still lets the record's own title show.
void TTreeControl::AddColumn(tagColumnEx const& record, char const* name, int titleId,
                             int toolTipId, int pictureId, bool hideTitle, bool noClickEdit,
                             int maxEditLength) {
  AddColumn(record, name, titleId ? GetStaticString(titleId) : nullptr,
            toolTipId ? GetStaticString(toolTipId) : nullptr, pictureId, hideTitle, noClickEdit,
            maxEditLength);
}

// Lays the remembered order and visibility over the columns being set up. A memento with a
// different number of columns is ignored as a whole. SetupList must exist, which EndColumnSetup
// checks before calling.
void TTreeControl::ApplyMemento() {
  int const count = SetupList->GetCount();
  if (Memento == nullptr || Memento->GetCount() != ColumnInfos.GetCount()) {
    return;
  }
  bool reset = false;
  for (int i = 0; i < count; ++i) {
    tagColumnEx& record = (*SetupList)[i];
    TColumnMemento const* entry = nullptr;
    // Columns are matched by name, not by index, so a reordered definition still finds its entry.
    // The search stops at the first match, which wins if a name occurs twice.
    for (int j = 0; j < Memento->GetCount() && entry == nullptr; ++j) {
      if (std::strcmp((*Memento)[j].Name.c_str(), ColumnInfos[i].Name.c_str()) == 0) {
        entry = &(*Memento)[j];
      }
    }
    // Positions run from 0 to count - 1. With 3 columns, a saved position of 3 or a name without
    // an entry sets reset.
    if (entry == nullptr || entry->Position >= count || entry->Position < 0) {
      reset = true;
      continue;
    }
    if (!entry->IsVisible()) {
      record.Hidden |= 1;
      // Width 0 is what marks a column as hidden elsewhere in this class. A column remembered as
      // visible but defined with width 0 therefore gets 10, or it would stay out of sight.
      record.Width = 0;
    } else if (record.Width == 0) {
      record.Width = 10;
    }
    record.Position = entry->Position;
  }
  // One unusable entry discards the whole order, since mixing restored and default positions could
  // put two columns in the same place. The visibility applied above is kept.
  if (reset) {
    for (int i = 0; i < count; ++i) {
      (*SetupList)[i].Position = 0;
    }
  }
  if (FocusColumn >= ColumnInfos.GetCount()) {
    FocusColumn = 0;
  }
}

// Ends the setup in a fixed order: memento, handover to the kit, then release of the titles and
// the list. Does nothing if no setup was begun, so a second call is harmless.
void TTreeControl::EndColumnSetup() {
  if (SetupList == nullptr) {
    return;
  }
  ApplyMemento();
  // An empty list has no element 0 to point at, so null goes with a count of 0.
  SftTree_SetColumns(GetHandle(), SetupList->GetCount(),
                     SetupList->GetCount() ? &(*SetupList)[0] : nullptr);
  for (tagColumnEx& record : *SetupList) {
    delete[] record.Title;
  }
  delete SetupList;
  SetupList = nullptr;
}

// Works on the record before it is given to AddColumn, which copies it; later changes to the
// record have no effect. Showing leaves an existing width alone: 80 stays 80, and 0 becomes 10.
void TTreeControl::ShowColumnByDefault(tagColumnEx& record, bool show) {
  if (show) {
    if (record.Width == 0) {
      record.Width = 10;
    }
  } else {
    record.Hidden |= 1;
    record.Width = 0;
  }
}

// Judges by the kit's present width, so changes made after the setup count too. Answers false
// before the window exists and for an index outside the columns.
bool TTreeControl::IsColumnVisible(int column) const {
  SFTTREE_COLUMN const* columns = nullptr;
  int const count = GetHandle() ? SftTree_GetColumns(GetHandle(), &columns) : 0;
  return column >= 0 && column < count && columns[column].Width != 0;
}

TString<char> TTreeControl::GetString(int row, int column) const {
  HWND const kit = GetHandle();
  // The kit's text calls name only a row, so the column is selected first. That choice stays set
  // in the kit afterwards, so other code must select its own column before reading text.
  if (kit == nullptr || SftTree_SetTextColumn(kit, column) < 0) {
    return TString<char>();
  }
  int const length = SftTree_GetTextLength(kit, row);
  if (length <= 0) {
    return TString<char>();
  }
  // One more than the length, for the terminator. The buffer is emptied first so that it is a
  // valid string even if nothing is written.
  char* const buffer = new char[length + 1];
  buffer[0] = 0;
  SftTree_GetText(kit, row, buffer);
  TString<char> text(buffer);
  delete[] buffer;
  return text;
}

// Rewrites the memento from the kit's state. Without a window the column entries are cleared and
// nothing is read.
void TTreeControl::SaveColumnMemento() {
  if (Memento == nullptr) {
    Memento = new TTreeControlMemento;
  } else {
    Memento->Clear();
  }
  HWND const kit = GetHandle();
  if (kit == nullptr) {
    return;
  }
  Memento->TopRow = SftTree_GetTopIndex(kit);
  Memento->CaretRow = SftTree_GetCaretIndex(kit);
  Memento->FocusColumn = FocusColumn;
  Memento->SortColumn = SortColumn;
  Memento->SortFlag = SortFlag;
  SFTTREE_COLUMN const* columns = nullptr;
  int const count = SftTree_GetColumns(kit, &columns);
  // Names come from ColumnInfos and widths and positions from the kit, so they are paired only
  // when both have the same count. A width of 0 is saved as not visible, which ApplyMemento turns
  // back into a hidden column.
  if (count == ColumnInfos.GetCount() && count > 0) {
    for (int i = 0; i < count; ++i) {
      Memento->Append(TColumnMemento(ColumnInfos[i].Name,
                                     columns[i].Width != 0 ? long(TColumnMemento::Visible) : 0L,
                                     columns[i].Position));
    }
  }
}

// Rows and columns are measured before the row header's need is read, and the rows once more after
// its width is set, so that the final layout works with the new header width. The window must
// exist.
void TTreeControl::RefreshKit() {
  HWND const kit = GetHandle();
  SftTree_SetAutoLayout(kit, 1);
  SftTree_MeasureRows(kit, 0);
  SftTree_MeasureColumns(kit, -1);
  SftTree_SetAutoLayout(kit, 1);
  SftTree_MeasureRows(kit, 0);
  SftTree_SetRowHeaderWidth(kit, SftTree_GetRowHeaderNeed(kit));
  SftTree_SetAutoLayout(kit, 1);
  SftTree_MeasureRows(kit, 0);
  SftTree_RecalcLayout(kit);
}

// The flag decides only whether the background is erased: the window is invalidated either way.
// Does nothing before the window exists.
void TTreeControl::UpdateLayout(bool invalidate) {
  if (GetHandle() == nullptr) {
    return;
  }
  RefreshKit();
  ::InvalidateRect(GetHandle(), nullptr, invalidate);
}

// Selection.

void TTreeControl::SelectItem(int row, bool select, bool notify) {
  HWND const kit = GetHandle();
  int const count = RowCount();
  if (kit == nullptr || count == 0) {
    return;
  }
  // A row outside the list cannot be selected, but with select false it serves to clear: row -1
  // empties the selection in both modes.
  if (row < 0 || row >= count) {
    if (select) {
      return;
    }
    if (Multiple()) {
      SftTree_SetSelected(kit, row, 0);
    } else {
      SftTree_SetSelection(kit, -1);
    }
  } else {
    // The caret follows the row even when the row is being deselected. In single selection,
    // deselecting clears the selection whichever row holds it.
    SftTree_SetCaretIndex(kit, row);
    if (Multiple()) {
      SftTree_SetSelected(kit, row, select);
    } else {
      SftTree_SetSelection(kit, select ? row : -1);
    }
  }
  // The argument false tells the hook that the change came from the program; EvSelChange passes
  // true for the kit's own.
  if (notify) {
    OnSelectionChange(false);
  }
}

// Finds the row by its data, searching from row 0. Unlike SelectItem it leaves the caret where it
// is, and unknown data changes nothing and notifies nobody.
void TTreeControl::SelectItemData(long data, bool select, bool notify) {
  HWND const kit = GetHandle();
  int const row = kit ? SftTree_FindItemData(kit, 0, data) : -1;
  if (row < 0) {
    return;
  }
  if (Multiple()) {
    SftTree_SetSelected(kit, row, select);
  } else {
    SftTree_SetSelection(kit, select ? row : -1);
  }
  if (notify) {
    OnSelectionChange(false);
  }
}

bool TTreeControl::IsSelected(int row) const {
  HWND const kit = GetHandle();
  if (Multiple()) {
    return SftTree_IsSelected(kit, row) != 0;
  }
  return SftTree_GetSelection(kit) == row;
}

int TTreeControl::GetSelectedIndexes(long** rows) const {
  int const count = GetHandle() ? SftTree_GetSelectedCount(GetHandle()) : 0;
  if (count <= 0) {
    return 0;
  }
  // A failed allocation is answered with 0, the same as an empty selection, so callers need only
  // one check before using or freeing the array.
  long* const array = new (std::nothrow) long[count];
  if (array == nullptr) {
    return 0;
  }
  SftTree_GetSelectedRows(GetHandle(), count, array);
  *rows = array;
  return count;
}

// Reuses the array of row numbers and overwrites each with that row's data: rows 2 and 5 become
// the data of rows 2 and 5. The caller frees it as with GetSelectedIndexes.
int TTreeControl::GetSelectedItemData(long** data) const {
  int const count = GetSelectedIndexes(data);
  for (int i = 0; i < count; ++i) {
    (*data)[i] = ItemData((*data)[i]);
  }
  return count;
}

// Clears the selection without calling OnSelectionChange itself; SelectItem is the way to clear
// with a notification.
void TTreeControl::DelectedItems() {
  if (Multiple()) {
    SftTree_SetSelected(GetHandle(), -1, 0);
  } else {
    SftTree_SetSelection(GetHandle(), -1);
  }
}

void TTreeControl::GotoCell(int row, int column) {
  HWND const kit = GetHandle();
  // A hidden or unknown column leaves the focus column as it was, and only the row changes. This
  // comes before SelectItem so that the selection hook already sees the new column.
  if (column >= 0 && IsColumnVisible(column)) {
    FocusColumn = column;
  }
  SftTree_SetCaretIndex(kit, row);
  SelectItem(row, true, true);
  SftTree_MakeRowVisible(kit, row);
  SftTree_InvalidateRow(kit, row);
}

bool TTreeControl::MoveToLeft() {
  return MoveFocusColumn(-1);
}

bool TTreeControl::MoveToRight() {
  return MoveFocusColumn(1);
}

// Steps through display positions rather than column indexes, because the shown order can differ.
// With columns shown as 0, 2, 1 and the focus on 0, a step of 1 reaches column 2, or column 1 if
// column 2 has no width. At the edge it answers false and the focus stays.
bool TTreeControl::MoveFocusColumn(int step) {
  HWND const kit = GetHandle();
  int const last = SftTree_GetLastPosition(kit);
  SFTTREE_COLUMN const* columns = nullptr;
  int const count = SftTree_GetColumns(kit, &columns);
  for (int position = SftTree_GetDisplayPosition(kit, FocusColumn) + step;
       position >= 0 && position <= last; position += step) {
    int const column = SftTree_GetColumnAt(kit, position);
    if (column >= 0 && column < count && columns[column].Width > 0) {
      FocusColumn = column;
      OnNewCellFocus();
      return true;
    }
  }
  return false;
}

// Expects FocusColumn to be set already and brings the kit's caret column and FocusRow into line
// with it and the caret.
void TTreeControl::OnNewCellFocus() {
  HWND const kit = GetHandle();
  int const caret = CaretRow();
  if (!ValidRow(caret)) {
    return;
  }
  SftTree_SetCaretColumn(kit, FocusColumn);
  // The old focus row is repainted to remove its mark, but it may have left the list since. The
  // new row needs its own repaint only when it differs.
  if (ValidRow(FocusRow)) {
    SftTree_InvalidateRow(kit, FocusRow);
  }
  if (caret != FocusRow) {
    FocusRow = caret;
    SftTree_InvalidateRow(kit, FocusRow);
  }
}

// Notifications.

void TTreeControl::EvExpandCollapse() {
  HWND const kit = GetHandle();
  int const row = CaretRow();
  if (ExpansionLocked || row < 0) {
    return;
  }
  // A row without children is left alone. After toggling, the set of shown rows has changed, so
  // the layout is measured again.
  if (SftTree_HasChildren(kit, row, 0)) {
    SftTree_Expand(kit, row, !SftTree_IsExpanded(kit, row), 0);
    RefreshKit();
  }
}

void TTreeControl::EvDoubleClickOnText() {
  int const row = CaretRow();
  int const column = CaretColumn();
  if (ValidRow(row) && column >= 0) {
    OnDoubleClickOnItem(row, column);
  }
}

void TTreeControl::EvDoubleLeftClickItem() {
  if (int const row = ValidCaretRow(); row >= 0) {
    OnItemDoubleClick(row, ItemData(row));
  }
}

void TTreeControl::EvDoubleLeftClickLabel() {
  if (int const row = ValidCaretRow(); row >= 0) {
    OnLabelDoubleClick(row, ItemData(row));
  }
}

// Starts an edit on a repeated click in tree mode, where OnDoubleClickOnItem is taken up by
// expanding.
void TTreeControl::EvTextAgain() {
  if (!TreeMode) {
    return;
  }
  int const row = CaretRow();
  int const column = CaretColumn();
  // Both start at -1, so if the kit supplies no last click, the comparison with a real cell fails
  // and no edit starts.
  int lastRow = -1;
  int lastColumn = -1;
  SftTree_GetLastClick(GetHandle(), &lastRow, &lastColumn);
  if (row < 0 || column < 0 || row != lastRow || column != lastColumn) {
    return;
  }
  ECellEditType const type = QueryEditType(row, column);
  if (type == EditText || type == EditAgainButton) {
    StartEdit(row, column, false);
  }
}

void TTreeControl::EvClickOnTreeLine() {
  if (int const row = ValidCaretRow(); row >= 0) {
    OnClickOnTreeLine(row);
  }
}

void TTreeControl::EvNewTopItem() {
  if (LayoutOnNewTop) {
    UpdateLayout(true);
  }
}

void TTreeControl::EvClickOnRowHeader() {
  if (int const row = ValidCaretRow(); row >= 0) {
    OnClickOnRowHeader(row);
  }
}

void TTreeControl::EvClickOnColumnTitle() {
  OnClickOnColumnTitle(CaretColumn());
}

void TTreeControl::EvClickOnTopLeftCorner() {
  if (CornerMenu) {
    OnTopCornerClick();
  }
}

void TTreeControl::EvLeftClickLabel() {
  if (int const row = ValidCaretRow(); row >= 0) {
    OnLabelClick(row, ItemData(row));
  }
}

void TTreeControl::EvLeftClickItem() {
  if (int const row = ValidCaretRow(); row >= 0) {
    OnItemClick(row, ItemData(row));
  }
}

// Passes the caret cell on unchecked, since OnClickOnItem also handles clicks that only remove the
// selection; its own range check follows that.
void TTreeControl::EvLButtonClick() {
  OnClickOnItem(CaretRow(), CaretColumn());
}

void TTreeControl::EvRButtonClick() {}

void TTreeControl::EvSelChange() {
  OnSelectionChange(true);
}

void TTreeControl::EvCellBitmapLeftClick() {
  if (int const row = ValidCaretRow(); row >= 0) {
    OnCellBitmapLeftClick(row, CaretColumn());
  }
}

void TTreeControl::EvSize(unsigned sizeType, TSize& size) {
  TWindow::EvSize(sizeType, size);
  // OnFirstDisplay is called whenever the height goes from 0 to something else. Heights of 0, 300,
  // 0, 300 call it twice, so an override must bear repetition.
  int const oldHeight = RecordedHeight;
  RecordedHeight = size.cy;
  if (oldHeight == 0 && size.cy != 0) {
    OnFirstDisplay();
  }
  if (InSize) {
    return;
  }
  // A WM_SIZE that arrives while the layout below is running returns early instead of starting
  // another. The layout itself is done for the first handled size only.
  InSize = true;
  if (FirstSizeHandled == 0) {
    FirstSizeHandled = 1;
    UpdateLayout(true);
  }
  InSize = false;
}

void TTreeControl::EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) {
  (void)repeatCount;
  (void)flags;
  if (GridMode) {
    // Tab is turned into an arrow key, left with Shift held; the high bit of the key state means
    // the key is down.
    if (key == VK_TAB) {
      key = (::GetKeyState(VK_SHIFT) & 0x8000) ? VK_LEFT : VK_RIGHT;
    }
    switch (key) {
    case VK_RETURN:
      // Grid mode edits at the class's own focus column, which the arrows move, while the other
      // modes use the kit's caret column further down. These keys return without default
      // processing, so the kit does not act on them as well.
      StartEdit(CaretRow(), FocusColumn, false);
      return;
    case VK_LEFT:
      MoveToLeft();
      return;
    case VK_RIGHT:
      MoveToRight();
      return;
    default:
      DefaultProcessing();
      return;
    }
  }
  if (key == VK_RETURN) {
    StartEdit(CaretRow(), CaretColumn(), false);
    return;
  }
  // The hook runs before default processing, and only outside grid mode, where Delete goes
  // straight to the default.
  if (key == VK_DELETE && CaretRow() >= 0) {
    OnPressDelete(CaretRow());
  }
  DefaultProcessing();
}

void TTreeControl::EvLButtonDown(unsigned modKeys, TPoint& point) {
  TWindow::EvLButtonDown(modKeys, point);
  // Keeps the selection for OnClickOnItem to compare with. Multiple selection has no single row to
  // remember.
  if (!Multiple()) {
    SelectionAtPress = SftTree_GetSelection(GetHandle());
  }
}

bool TTreeControl::PreProcessMsg(MSG& msg) {
  // Keys typed in the editor are not the tree's parents' business: they go
  // to the editor as they are.
  if (EditorWindow && EditorWindow->GetHandle() && msg.message >= WM_KEYFIRST &&
      msg.message <= WM_KEYLAST &&
      (msg.hwnd == EditorWindow->GetHandle() || ::IsChild(EditorWindow->GetHandle(), msg.hwnd))) {
    ::TranslateMessage(&msg);
    // Translation comes first so that key presses also yield character messages. Answering true
    // ends the processing here, so the base class does not see the key.
    UvelleDispatchMessage(msg);
    return true;
  }
  return TSftTree::PreProcessMsg(msg);
}

// Hooks' defaults.

void TTreeControl::OnDeleteItem(int, long) {}

void TTreeControl::OnPreDrawingItem(tagDrawingInfo*) {}

void TTreeControl::OnControlSetup() {}

void TTreeControl::VL_OnGetItem(int, int, tagCELL*, TString<char>*, tagROW*, TString<char>*,
                                HBITMAP*, HBITMAP*) {}

bool TTreeControl::VL_OnAtomicSelect(int, bool) {
  return false;
}

bool TTreeControl::VL_OnSoloSelect(int) {
  return false;
}

bool TTreeControl::VL_IsItemSelected(int) const {
  return false;
}

void TTreeControl::VL_OnPrepareSelection() {}

bool TTreeControl::VL_OnFinalizeSelection(bool changed) {
  return changed;
}

void TTreeControl::VL_ReleaseItem(int, int, tagITEM*) {}

void TTreeControl::OnPressDelete(int) {}

void TTreeControl::OnClickOnItem(int row, int column) {
  HWND const kit = GetHandle();
  // Removes the selection when the clicked state equals the one recorded at the press: recorded 4
  // and selected 4 clears it, recorded 2 and selected 4 keeps row 4.
  if (SingleSelectionRemovable) {
    int const selected = SftTree_GetSelection(kit);
    if (selected >= 0 && selected == SelectionAtPress) {
      SftTree_SetSelection(kit, -1);
    }
  }
  if (row >= RowCount() || column < 0) {
    return;
  }
  // In a virtual list a click moves the focus cell here, and only when the cell really changes,
  // which saves repainting.
  if (VirtualList && row >= 0 && (column != FocusColumn || row != FocusRow)) {
    FocusColumn = column;
    OnNewCellFocus();
  }
  // The index is tested before ColumnInfos is read. NoClickEdit blocks only this single-click
  // path; a double click can still ask for an edit.
  if (column < ColumnInfos.GetCount() && !ColumnInfos[column].NoClickEdit &&
      QueryEditType(row, column) == EditClickButton) {
    StartEdit(row, column, false);
  }
}

void TTreeControl::OnDoubleClickOnItem(int row, int column) {
  if (TreeMode) {
    EvExpandCollapse();
    return;
  }
  StartEdit(row, column, false);
}

void TTreeControl::OnCellBitmapLeftClick(int row, int column) {
  StartEdit(row, column, true);
}

// With this default neither a click nor a repeated click starts an edit; a derived class names its
// editable cells by overriding it.
TTreeControl::ECellEditType TTreeControl::QueryEditType(int, int) const {
  return EditNone;
}

void TTreeControl::OnCancelEdit(int, int, TControl*) {}

bool TTreeControl::OnValidateEdit(int, int, TControl*) {
  return true;
}

bool TTreeControl::OnNewCellText(int, int, TString<char>*) {
  return true;
}

void TTreeControl::OnPostEditing(int, int) {}

void TTreeControl::OnLabelClick(int, long) {}

// The arguments are unused because EvExpandCollapse reads the caret row itself, the same row the
// handler passed. An override that does not call this gives up expanding by label.
void TTreeControl::OnLabelDoubleClick(int, long) {
  EvExpandCollapse();
}

TString<char> TTreeControl::GetEditControlInitString(int row, int column) const {
  return GetString(row, column);
}

// Title tips come from ColumnInfos, row tips from the text of ToolTipColumn, which a negative
// value switches off. For cell tips the kit's text stays unchanged.
void TTreeControl::OnQueryToolTip(TString<char>* text, int kind, int row, int column, int*) {
  if (kind == SFTTREE_TIP_TITLE) {
    if (column >= 0 && column < ColumnInfos.GetCount()) {
      *text = ColumnInfos[column].ToolTip;
    }
  } else if (kind == SFTTREE_TIP_ROW) {
    if (ToolTipColumn >= 0) {
      *text = GetString(row, ToolTipColumn);
      // An empty cell answers with one space, so the row's tip text is never empty.
      if (text->IsEmpty()) {
        *text = " ";
      }
    }
  }
}

void TTreeControl::OnFirstDisplay() {}

void TTreeControl::OnClickOnRowHeader(int) {}

void TTreeControl::OnSelectItemEx(int) {}

void TTreeControl::OnItemClick(int, long) {}

void TTreeControl::OnItemDoubleClick(int, long) {
  EvExpandCollapse();
}

void TTreeControl::OnPressCellButton(int, int) {}

// Agrees to the edit and leaves the editor pointer untouched, so no editor is handed over by
// default.
bool TTreeControl::OnStartEdit(int, int, bool, TEditControl**) {
  return true;
}
