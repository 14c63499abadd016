// The framework's multi-column tree, list or grid over the tree kit: named
// columns with titles, tooltips and edit limits built in OnControlSetup, a
// layout kept in a TTreeControlMemento, the kit's notifications routed to
// virtual hooks, single and multiple selection, a focus cell moved with the
// keyboard, expansion, in-place cell editing, a virtual-list mode whose rows
// and selection belong to the derived class, sort pictures in the titles, a
// column menu in the top-left corner, row dragging and registered pictures.
// Rows are filled through the kit's functions (kits/arbolis/SftTree.h).
#ifndef FRAMEWORK_COMPOSITES_TTREECONTROL_H
#define FRAMEWORK_COMPOSITES_TTREECONTROL_H

#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"
#include "framework/composites/TTreeControlMemento.h"
#include "framework/controls/TSftKits.h"
#include "framework/window/ControlKits.h"

#include <cstdint>

class TBitmap;
class TEditControl;
class TSimpleEditControl;
class TSpeedMenu;

// The kit's records, by the names the control uses.
using tagColumnEx = SFTTREE_COLUMN;
using tagITEM = SFTTREE_ITEM;
using tagCELL = SFTTREE_CELL;
using tagROW = SFTTREE_ROW;
using tagDragInfo = SFTTREE_DRAG;
using tagDrawingInfo = SFTTREE_DRAWINFO;

// Pictures the control registers itself.
constexpr int kTreePicture1 = 22042;
constexpr int kTreePicture2 = 22043;
constexpr int kTreeCornerPicture = 22210;
constexpr int kTreeSortFlagPicture = 22211; // a sorted column whose sort flag is set
constexpr int kTreeSortPicture = 22212;     // a sorted column whose sort flag is clear
// The modal editor of double-byte systems: one edit control, id 100.
constexpr int kPureEditDialog = 32600;
constexpr int kPureEditControl = 100;

// One column as the control knows it, in column order.
struct UVELLE_API TColumnInfo {
  TColumnInfo() : NoClickEdit(false), MaxEditLength(-1) {}
  TString<char> Title;
  TString<char> ToolTip;
  TString<char> Name; // the column's key in the memento
  bool NoClickEdit;   // a single click never starts an edit here
  int MaxEditLength;  // -1: no limit
};

class UVELLE_API TTreeControl : public TSftTree {
public:
  enum ECellEditType {
    EditNone = 0,
    EditAction = 1,      // OnSelectItemEx
    EditText = 2,        // the text in place
    EditButton = 3,      // OnPressCellButton
    EditClickButton = 4, // as 3, and a single click starts it
    EditAgainButton = 5, // as 3, and in tree mode a second click starts it
  };

  TTreeControl(TWindow* parent, TTreeControlMemento const* memento, int id, int x, int y, int w,
               int h, TModule* module = nullptr);
  TTreeControl(TWindow* parent, TTreeControlMemento const* memento, int resourceId,
               TModule* module = nullptr);
  ~TTreeControl() override;

  bool Create() override;

  // Hooks, in their order.
  virtual void OnDeleteItem(int row, long data);
  virtual void OnPreDrawingItem(tagDrawingInfo* info);
  virtual void OnControlSetup();
  virtual void VL_OnGetItem(int row, int focusColumn, tagCELL* cells, TString<char>* texts,
                            tagROW* rowRecord, TString<char>* header, HBITMAP* picture,
                            HBITMAP* expandedPicture);
  virtual bool VL_OnAtomicSelect(int row, bool select);
  virtual bool VL_OnSoloSelect(int row);
  virtual bool VL_IsItemSelected(int row) const;
  virtual void VL_OnPrepareSelection();
  virtual bool VL_OnFinalizeSelection(bool changed);
  virtual void VL_GetItem(int columns, int row, tagITEM** item);
  virtual void VL_ReleaseItem(int columns, int row, tagITEM* item);
  virtual void OnPressDelete(int row);
  virtual void OnClickOnItem(int row, int column);
  virtual void OnDoubleClickOnItem(int row, int column);
  virtual void OnCellBitmapLeftClick(int row, int column);
  virtual ECellEditType QueryEditType(int row, int column) const;
  virtual void OnSelectionChange(bool fromKit);
  virtual void OnCancelEdit(int row, int column, TControl* editor);
  virtual bool OnValidateEdit(int row, int column, TControl* editor);
  virtual bool OnNewCellText(int row, int column, TString<char>* text);
  virtual void OnPostEditing(int row, int column);
  virtual void OnLabelClick(int row, long data);
  virtual void OnLabelDoubleClick(int row, long data);
  virtual TString<char> GetEditControlInitString(int row, int column) const;
  virtual void OnTopCornerClick();
  // kind: SFTTREE_TIP_ROW, SFTTREE_TIP_CELL or SFTTREE_TIP_TITLE.
  virtual void OnQueryToolTip(TString<char>* text, int kind, int row, int column, int* show);
  virtual void OnFirstDisplay();
  virtual bool OnDragStart(tagDragInfo* info);
  virtual void OnDragEnd(int sourceRow, tagDragInfo* info, bool moved);
  virtual void OnDragging(int sourceRow, tagDragInfo* info);
  virtual void OnClickOnRowHeader(int row);
  virtual void OnClickOnColumnTitle(int column);
  virtual bool OnSortColumn(int column, bool sortFlag);
  virtual void OnClickOnTreeLine(int row);
  virtual void OnSelectItemEx(int row);
  virtual void OnItemClick(int row, long data);
  virtual void OnItemDoubleClick(int row, long data);
  virtual void OnPressCellButton(int row, int column);
  // The hook may hand over an editor of its own, not yet created.
  virtual bool OnStartEdit(int row, int column, bool fromPicture, TEditControl** editor);

  // Columns, between BeginColumnSetup and EndColumnSetup in OnControlSetup.
  void BeginColumnSetup();
  void AddColumn(tagColumnEx const& record, char const* name, char const* title,
                 char const* toolTip, int pictureId, bool hideTitle, bool noClickEdit,
                 int maxEditLength);
  // Title and tooltip as ids of localized texts; 0 is none.
  void AddColumn(tagColumnEx const& record, char const* name, int titleId, int toolTipId,
                 int pictureId, bool hideTitle, bool noClickEdit, int maxEditLength);
  void EndColumnSetup();
  static void ShowColumnByDefault(tagColumnEx& record, bool show);
  bool IsColumnVisible(int column) const;
  int GetColumnCount() const { return ColumnInfos.GetCount(); }
  TColumnInfo const& GetColumnInfo(int column) const { return ColumnInfos[column]; }

  TString<char> GetString(int row, int column) const;
  void SaveColumnMemento();
  TTreeControlMemento const* GetColumnMemento() const { return Memento; }
  void UpdateLayout(bool invalidate);

  void SelectItem(int row, bool select, bool notify);
  void SelectItemData(long data, bool select, bool notify);
  bool IsSelected(int row) const;
  // A new array the caller frees (delete[]); 0 leaves it unset.
  int GetSelectedIndexes(long** rows) const;
  int GetSelectedItemData(long** data) const;
  void DelectedItems();
  void SetSingleSelectionRemovable(bool removable) { SingleSelectionRemovable = removable; }
  void GotoCell(int row, int column);
  bool MoveToLeft();
  bool MoveToRight();
  void UseAsTree() { TreeMode = true; }
  bool NowEditing() const { return EditorWindow != nullptr; }
  int GetFocusColumn() const { return FocusColumn; }
  int GetFocusRow() const { return FocusRow; }
  int GetSortColumn() const { return SortColumn; }
  bool GetSortFlag() const { return SortFlag; }
  void SetToolTipColumn(int column) { ToolTipColumn = column; }
  void SetCornerMenu(bool on) { CornerMenu = on; }
  void SetNonDialogEditing(bool on) { NonDialogEditing = on; }
  void LockExpansion(bool locked) { ExpansionLocked = locked; }
  void SetLayoutOnNewTop(bool on) { LayoutOnNewTop = on; }

  // Editing and the virtual list.
  bool StartEdit(int row, int column, bool fromPicture);
  void UseAsVirtualList(bool grid, bool selectionByHooks, bool multipleSelection);
  void VL_SetNumItemNumber(int count);
  void VL_NotifyChangedItem(int row);
  bool IsVirtualList() const { return VirtualList; }

  // Pictures.
  TBitmap* RegisterBitmap(int resourceId);
  TBitmap* GetRegisteredBitmap(int resourceId) const;
  HBITMAP GetRegisteredBitmapHandle(int resourceId) const;
  void RegisterDefaultBitmaps(int id1, int id2, int id3);
  void RegisterLabelBitmapSize(int resourceId);
  void RegisterRowHeaderBitmap(int resourceId);
  void RegisterCellBitmap(TBitmap& bitmap);
  void UpdateTitleSortArrow();
  void RequestCallOnItemDelete(bool on);
  void RequestCallBeforeDrawingItem(bool on);

  // Whether the modal editor of double-byte systems is used; tests put
  // their own answer in place (null: the system's).
  static void SetDbcsSeam(bool (*useDbcs)());
  // Runs the column menu and answers the chosen id, 0 for none; tests put
  // their own runner in place (null: the menu is tracked).
  static void SetColumnMenuRunner(int (*runner)(TSpeedMenu& menu));

  // Handlers of the table.
  void EvExpandCollapse();
  void EvDoubleClickOnText();
  void EvDoubleLeftClickItem();
  void EvDoubleLeftClickLabel();
  void EvTextAgain();
  void EvClickOnTreeLine();
  void EvNewTopItem();
  void EvClickOnRowHeader();
  void EvClickOnColumnTitle();
  void EvClickOnTopLeftCorner();
  void EvBeginDrag();
  void EvDragging();
  void EvCancelDrag();
  void EvEndDrag();
  void EvLeftClickLabel();
  void EvLeftClickItem();
  void EvQuitEdit();
  void EvValidateEdit();
  void EvLButtonClick();
  void EvRButtonClick();
  void EvSelChange();
  void EvCellBitmapLeftClick();
  void EvSize(unsigned sizeType, TSize& size);
  void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
  void EvLButtonDown(unsigned modKeys, TPoint& point);

  bool PreProcessMsg(MSG& msg) override;
  void NotifyChildHasLostFocus(TWindow&, HWND, int) override {}

protected:
  void SetupWindow() override;
  void CleanupWindow() override;
  void EnableDragAndDrop();
  void OnNewCellFocus();
  int RowCount() const;
  bool ValidRow(int row) const { return row >= 0 && row < RowCount(); }
  int CaretRow() const;
  // The caret row when it is a row of the list, else -1.
  int ValidCaretRow() const;
  int CaretColumn() const;
  bool Multiple() const;

  int SortColumn;
  bool SortFlag;
  int EditRow;
  int EditColumn;
  bool GridMode;
  bool TreeMode;
  int FocusColumn;
  int FocusRow;
  int ToolTipColumn;
  bool CornerMenu;
  bool NonDialogEditing;
  bool ExpansionLocked;
  bool LayoutOnNewTop;
  bool VirtualList;
  int SelectionAtPress;
  int DragSourceRow;
  bool SingleSelectionRemovable;
  bool EditValidated;
  bool InSize;
  bool InSelection;
  bool VirtualSelection;
  bool VirtualMultiple;
  int FirstSizeHandled;
  int RecordedHeight;
  DWORD MenuClosedAt;
  TArray<TColumnInfo> ColumnInfos;
  TTreeControlMemento* Memento;

private:
  struct TPicture {
    int Id;
    TBitmap* Bitmap;
  };
  struct TVirtualBuffers;

  void Init(TTreeControlMemento const* memento);
  void ApplyMemento();
  bool MoveFocusColumn(int step);
  void RefreshKit();
  void ColumnMenu();
  void CloseEditor();
  void SetKitText(int row, int column, TString<char> const& text);
  bool ModalEdit(int row, int column, TRect const& cell);
  void VirtualSelectionChange();
  long ItemData(int row) const;

  TArray<tagColumnEx>* SetupList;
  TArray<TPicture>* Pictures;
  TEditControl* EditorEdit;
  TSimpleEditControl* OwnEditor;
  TWindow* EditorWindow;
  TControl* EditorControl;
  TVirtualBuffers* Buffers;

  DECLARE_RESPONSE_TABLE(TTreeControl);
};

#endif
