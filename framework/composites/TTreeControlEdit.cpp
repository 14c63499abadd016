// The tree control's cell editing, in place or in the modal editor of
// double-byte systems, and its virtual-list mode.
#include "framework/composites/TTreeControl.h"

#include "foundation/system/TSystem.h"
#include "framework/base/CallbackGuard.h"
#include "framework/dialogs/TPureEditDialog.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TColor.h"
#include "framework/valueedit/TStringEditControl.h"
#include "framework/window/TApplication.h"
#include "framework/window/TFocusSaver.h"

#include <cstring>
#include <vector>

// What the kit is handed for a virtual row; kept between requests, grown to
// the column count asked for and never shrunk, so the pointers handed out
// stay valid until the next request.
struct TTreeControl::TVirtualBuffers {
  std::vector<TString<char>> Texts;
  std::vector<tagCELL> Cells;
  // Filled again from Texts after the hook has run, because assigning a text can move its
  // characters.
  std::vector<char const*> Pointers;
  TString<char> Header;
  tagROW Row;
  tagITEM Item;
};

namespace {

bool SystemUsesDbcs() {
  return TSystem::UseDbcs();
}

// StartEdit asks through this pointer each time no editor was supplied, so a replacement takes
// effect at the next edit.
bool (*gUseDbcs)() = &SystemUsesDbcs;

// The context is the control that UseAsVirtualList stored in the record, handed back by the kit.
int ItemRequest(void* context, int columns, int row, SFTTREE_ITEM** item) {
  return GuardCallback(0, [&] {
    static_cast<TTreeControl*>(context)->VL_GetItem(columns, row, item);
    return 0;
  });
}

void ItemRelease(void* context, int columns, int row, SFTTREE_ITEM* item) {
  GuardCallback(0, [&] {
    static_cast<TTreeControl*>(context)->VL_ReleaseItem(columns, row, item);
    return 0;
  });
}

// The high bit of GetKeyState means the key is down; the low bit is only the toggle state and is
// masked off.
bool Held(int key) {
  return (::GetKeyState(key) & 0x8000) != 0;
}

} // namespace

// Null puts the system's own answer back.
void TTreeControl::SetDbcsSeam(bool (*useDbcs)()) {
  gUseDbcs = useDbcs ? useDbcs : &SystemUsesDbcs;
}

TTreeControl::~TTreeControl() {
  delete Memento;
  if (SetupList) {
    for (tagColumnEx& record : *SetupList) {
      delete[] record.Title;
    }
    delete SetupList;
  }
  if (Pictures) {
    // Pictures registered after the clean-up, or by a control that never had
    // a window, are still held.
    for (TPicture& picture : *Pictures) {
      // Bitmap is null for a resource that was not found, which delete accepts.
      delete picture.Bitmap;
    }
    delete Pictures;
  }
  delete Buffers;
}

// The column is chosen first and the text goes into it, so when the kit refuses the column nothing
// is written.
void TTreeControl::SetKitText(int row, int column, TString<char> const& text) {
  if (SftTree_SetTextColumn(GetHandle(), column) >= 0) {
    SftTree_SetText(GetHandle(), row, text.c_str());
  }
}

// True means the request was handled, by a hook or by an editor now open. False covers both a
// refusal and a finished modal edit, since neither leaves an editor behind. An editor that is
// already open blocks a second one.
bool TTreeControl::StartEdit(int row, int column, bool fromPicture) {
  HWND const kit = GetHandle();
  if (kit == nullptr || row < 0 || row >= RowCount() || !IsColumnVisible(column) ||
      EditorWindow != nullptr) {
    return false;
  }
  ECellEditType const type = QueryEditType(row, column);
  if (type == EditNone) {
    return false;
  }
  // This kind goes straight to the selection hook; OnStartEdit is not asked and cannot refuse it.
  if (type == EditAction) {
    OnSelectItemEx(row);
    return true;
  }
  // The hook may put an editor of its own here. If it stays null, the control opens the modal
  // dialog or builds a simple editor.
  TEditControl* editor = nullptr;
  if (!OnStartEdit(row, column, fromPicture, &editor)) {
    return false;
  }
  // Button cells get this far only after OnStartEdit agreed. The focus column moves first, so the
  // button hook already sees the pressed cell as the focused one.
  if (type == EditButton || type == EditClickButton || type == EditAgainButton) {
    if (column != FocusColumn) {
      FocusColumn = column;
      OnNewCellFocus();
    }
    SendMessage(WM_CANCELMODE);
    OnPressCellButton(row, column);
    return true;
  }
  // Cleared for the new edit, since a value left true by the previous one would make EvQuitEdit
  // ignore a cancel.
  EditValidated = false;
  EditRow = row;
  EditColumn = column;
  SftTree_SetCaretColumn(kit, column);
  // Scrolling comes before the rectangle is read; the other way round the editor would be placed
  // where the cell used to be.
  SftTree_MakeRowVisible(kit, row);
  TRect cell;
  SftTree_GetCellRect(kit, row, column, 1, &cell, 0);
  ::InflateRect(&cell, 1, 1);
  UpdateWindow();
  // An editor supplied by the hook is used in place even on a double-byte system. ModalEdit has
  // ended the edit and reset the cell by the time it returns.
  if (editor == nullptr && gUseDbcs()) {
    ModalEdit(row, column, cell);
    return false;
  }
  TSimpleEditControl* own = nullptr;
  if (editor == nullptr) {
    own = TSimpleEditControl::New(this, 0, cell, TString<unsigned short>());
    own->SetMaxLength(column < ColumnInfos.GetCount() ? ColumnInfos[column].MaxEditLength : -1);
    editor = own;
  }
  // All four pointers refer to the one editor, but OwnEditor is null when the hook supplied it.
  // EvValidateEdit relies on that to decide whether the control or the hook stores the result.
  OwnEditor = own;
  EditorEdit = editor;
  EditorControl = editor;
  EditorWindow = editor;
  TAttr& attr = editor->GetAttr();
  attr.X = cell.left;
  attr.Y = cell.top;
  attr.W = cell.Width();
  attr.H = cell.Height();
  // Created hidden, so that the font and the text are in place before it first appears.
  attr.Style &= ~static_cast<std::uint32_t>(WS_VISIBLE);
  editor->SetAutoSize(true);
  editor->FrameColor = TColor::LtBlue;
  if (!editor->Create()) {
    // This also disposes of an editor that the hook supplied, and OnPostEditing is not called for
    // an edit that never opened.
    CloseEditor();
    EditRow = -1;
    EditColumn = -1;
    return false;
  }
  HWND const window = editor->GetHandle();
  ::SendMessageA(window, WM_SETFONT, static_cast<WPARAM>(SendMessage(WM_GETFONT)), FALSE);
  // Only the control's own editor is filled here; the contents of a supplied one are left to the
  // hook.
  if (own) {
    own->SetText(TString<unsigned short>(GetEditControlInitString(row, column).c_str()), true,
                 false, false);
  }
  if (NonDialogEditing) {
    editor->SetNonDialogMode(true);
  }
  ::ShowWindow(window, SW_SHOW);
  ::SetFocus(window);
  return true;
}

// The pointers are cleared before the window is hidden, because hiding it can move the focus and
// send messages back here; EvQuitEdit then finds no editor and returns. EditRow and EditColumn
// stay set for the caller, which still needs them for OnPostEditing.
void TTreeControl::CloseEditor() {
  TWindow* const editor = EditorWindow;
  EditorEdit = nullptr;
  OwnEditor = nullptr;
  EditorWindow = nullptr;
  EditorControl = nullptr;
  if (editor == nullptr) {
    return;
  }
  // The end may be told while the editor still handles one of its own
  // messages: it is hidden now and deleted after the current message.
  if (editor->GetHandle()) {
    ::ShowWindow(editor->GetHandle(), SW_HIDE);
  }
  if (TApplication* const application = GetApplication()) {
    application->Condemn(editor);
  } else {
    TWindow::ShutDownWindow(editor);
  }
}

// Ends the edit without storing anything. It does nothing once validation has begun, so a loss of
// focus during EvValidateEdit cannot turn an accepted edit into a cancelled one.
void TTreeControl::EvQuitEdit() {
  if (EditorWindow == nullptr || EditValidated) {
    return;
  }
  OnCancelEdit(EditRow, EditColumn, EditorControl);
  HWND const focus = ::GetFocus();
  HWND const editor = EditorWindow->GetHandle();
  // Read before the editor is hidden, which changes the focus. The control takes the focus back
  // only if the editor had it, so a focus already moved elsewhere stays there.
  bool const hadFocus = editor && (focus == editor || ::IsChild(editor, focus));
  if (EditorEdit) {
    EditorEdit->SetCancelMode();
  }
  CloseEditor();
  if (hadFocus) {
    SetFocus();
  }
  int const row = EditRow;
  int const column = EditColumn;
  OnPostEditing(row, column);
  EditRow = -1;
  EditColumn = -1;
}

// Stores the result and closes the editor. The flag is raised before any other call, and the cell
// is copied to locals so that the later steps all work on the same one.
void TTreeControl::EvValidateEdit() {
  if (EditorWindow == nullptr) {
    return;
  }
  EditValidated = true;
  bool changed = false;
  int const row = EditRow;
  int const column = EditColumn;
  HWND const editor = EditorWindow->GetHandle();
  bool const hadFocus = editor && (::GetFocus() == editor || ::IsChild(editor, ::GetFocus()));
  if (EditorEdit) {
    EditorEdit->ValidateInput();
  }
  if (OwnEditor) {
    TString<char> const old = GetString(row, column);
    TString<char> text(OwnEditor->GetText().c_str());
    // An unchanged text never reaches the hook. The hook gets a pointer, so it may correct the
    // text before accepting it, and the corrected form is what goes into the cell.
    if (std::strcmp(old.c_str(), text.c_str()) != 0 && OnNewCellText(row, column, &text)) {
      SetKitText(row, column, text);
      changed = true;
    }
  } else {
    changed = OnValidateEdit(row, column, EditorControl);
  }
  CloseEditor();
  if (hadFocus) {
    SetFocus();
  }
  OnPostEditing(row, column);
  EditRow = -1;
  EditColumn = -1;
  // The layout is redone only after the editor is gone and the cell has been reset.
  if (changed) {
    UpdateLayout(true);
  }
}

// Virtual list.

void TTreeControl::UseAsVirtualList(bool grid, bool selectionByHooks, bool multipleSelection) {
  HWND const kit = GetHandle();
  SFTTREE_VIRTUAL record{};
  record.Version = 400;
  record.Context = this;
  record.Request = &ItemRequest;
  record.Release = &ItemRelease;
  SftTree_SetVirtual(kit, &record);
  // With this set, OnSelectionChange passes selection changes on to the VL_ hooks.
  VirtualSelection = selectionByHooks;
  VirtualList = true;
  VirtualMultiple = multipleSelection;
  GridMode = grid;
  SftTree_SetWholeRows(kit, 1);
  SftTree_SetOptions(kit, 65);
  SftTree_SetRowHeaderKind(kit, 2);
  SftTree_ShowRowHeaders(kit, 1);
  if (grid) {
    SftTree_SetCaretKind(kit, 0);
  }
}

void TTreeControl::VL_SetNumItemNumber(int count) {
  SftTree_SetVirtualCount(GetHandle(), count, count, 0);
}

void TTreeControl::VL_NotifyChangedItem(int row) {
  SftTree_InvalidateRow(GetHandle(), row);
}

// Builds one row in the shared buffers: everything is reset, VL_OnGetItem fills in what it wants,
// and the pointers are collected last. The item handed out points into Buffers, so the caller must
// not free it.
void TTreeControl::VL_GetItem(int columns, int row, tagITEM** item) {
  if (Buffers == nullptr) {
    Buffers = new TVirtualBuffers;
  }
  TVirtualBuffers& b = *Buffers;
  if (static_cast<int>(b.Texts.size()) < columns) {
    b.Texts.resize(static_cast<size_t>(columns));
    b.Cells.resize(static_cast<size_t>(columns));
    b.Pointers.resize(static_cast<size_t>(columns));
  }
  std::memset(&b.Item, 0, sizeof b.Item);
  b.Item.Enabled = 1;
  b.Item.Lines = 1;
  for (int i = 0; i < columns; ++i) {
    std::memset(&b.Cells[i], 0, sizeof(tagCELL));
    // Colours start at -1 because the 0 left by memset would be black as a COLORREF.
    b.Cells[i].TextColor = b.Cells[i].BackColor = -1;
    b.Cells[i].SelectedTextColor = b.Cells[i].SelectedBackColor = -1;
    b.Texts[i] = TString<char>();
  }
  std::memset(&b.Row, 0, sizeof b.Row);
  b.Row.TextColor = b.Row.BackColor = b.Row.SelectedTextColor = b.Row.SelectedBackColor = -1;
  b.Header = TString<char>();
  int focusColumn = -1;
  HWND const kit = GetHandle();
  // The hook learns the focus column only for the caret row, and only while the control has the
  // focus or an editor is open; for other rows it gets -1.
  if ((::GetFocus() == kit || EditorWindow != nullptr) && row == SftTree_GetCaretIndex(kit)) {
    focusColumn = FocusColumn;
  }
  HBITMAP picture = nullptr;
  HBITMAP expanded = nullptr;
  VL_OnGetItem(row, focusColumn, b.Cells.data(), b.Texts.data(), &b.Row, &b.Header, &picture,
               &expanded);
  b.Item.Picture = picture;
  b.Item.ExpandedPicture = expanded;
  for (int i = 0; i < columns; ++i) {
    b.Pointers[i] = b.Texts[i].c_str();
  }
  // A header set by the hook wins. Otherwise, with row numbers on, rows count from one: row 0
  // shows 1.
  if (b.Header.IsEmpty() && SftTree_GetRowNumbers(kit) != 0) {
    b.Header = TString<char>(row + 1);
  }
  b.Item.Row = &b.Row;
  b.Item.RowHeaderText = b.Header.c_str();
  b.Item.Cells = b.Cells.data();
  b.Item.Texts = b.Pointers.data();
  *item = &b.Item;
}

// InSelection keeps a change reported while the hooks are running from starting a second pass.
void TTreeControl::OnSelectionChange(bool) {
  if (VirtualSelection && !InSelection) {
    VirtualSelectionChange();
  }
}

// The hooks hold the selected state of the rows; the kit supplies only the caret row, and the Ctrl
// and Shift keys decide what happens to it.
void TTreeControl::VirtualSelectionChange() {
  HWND const kit = GetHandle();
  int const count = RowCount();
  int const caret = SftTree_GetCaretIndex(kit);
  if (caret < 0 || caret >= count) {
    return;
  }
  InSelection = true;
  bool changed = false;
  // The hook call stands left of the || so that it runs for every row, even when changed is
  // already true.
  auto select = [&](int row, bool on) { changed = VL_OnAtomicSelect(row, on) || changed; };
  if (VirtualMultiple) {
    VL_OnPrepareSelection();
    if (Held(VK_CONTROL)) {
      // Ctrl flips the caret row alone and leaves the other rows as they are.
      changed = VL_OnAtomicSelect(caret, !VL_IsItemSelected(caret));
    } else if (Held(VK_SHIFT)) {
      // Shift extends from the nearest selected row at or before the caret, or failing that from
      // the first one after it. With row 2 selected and the caret on 5, rows 2 to 5 are selected
      // and those from 6 on cleared. With only row 8 selected, rows 5 to 8 are selected and 0 to 4
      // cleared.
      int below = -1;
      for (int j = caret; j >= 0 && below < 0; --j) {
        if (VL_IsItemSelected(j)) {
          below = j;
        }
      }
      int above = -1;
      for (int k = caret + 1; below < 0 && k < count && above < 0; ++k) {
        if (VL_IsItemSelected(k)) {
          above = k;
        }
      }
      if (below >= 0) {
        for (int i = below; i <= caret; ++i) {
          select(i, true);
        }
        for (int i = caret + 1; i < count; ++i) {
          select(i, false);
        }
      } else if (above >= 0) {
        for (int i = caret; i <= above; ++i) {
          select(i, true);
        }
        for (int i = 0; i < caret; ++i) {
          select(i, false);
        }
      } else {
        select(caret, true);
      }
    } else {
      changed = VL_OnSoloSelect(caret);
    }
  } else if (!VL_IsItemSelected(caret)) {
    changed = VL_OnSoloSelect(caret);
  }
  // Called even when nothing changed, so each VL_OnPrepareSelection is followed by a finalize.
  bool const redraw = VL_OnFinalizeSelection(changed);
  // Done while InSelection is still set, so a change reported by the kit here is ignored.
  SftTree_SetSelected(kit, -1, 0);
  InSelection = false;
  if (changed && redraw) {
    ::RedrawWindow(kit, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

void TTreeControl::OnClickOnTreeLine(int row) {
  if (!VirtualList) {
    return;
  }
  int const column = SftTree_GetColumnAt(GetHandle(), 0);
  SendMessage(WM_CANCELMODE);
  OnPressCellButton(row, column);
}

bool TTreeControl::ModalEdit(int row, int column, TRect const& cell) {
  TString<char> const initial = GetEditControlInitString(row, column);
  int result;
  TString<char> text;
  {
    // Declared before the dialog and so destroyed after it; both are gone before the hooks run.
    TFocusSaver const focus;
    TPureEditDialog dialog(this, initial.c_str(), cell);
    result = dialog.Run();
    text = dialog.GetText();
  }
  // A dropped or unchanged text ends the edit without a word to the hooks.
  if (result == IDOK && std::strcmp(text.c_str(), initial.c_str()) != 0) {
    bool const accepted = OnNewCellText(row, column, &text);
    if (accepted) {
      SetKitText(row, column, text);
    }
    // Called whether or not the hook accepted the text, while EditRow and EditColumn still name
    // the cell.
    OnPostEditing(row, column);
    EditRow = -1;
    EditColumn = -1;
    if (accepted) {
      UpdateLayout(true);
    }
  }
  EditRow = -1;
  EditColumn = -1;
  return false;
}
