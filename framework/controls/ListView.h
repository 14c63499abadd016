// The framework's own wrapper of the system list view ("SysListView32"):
// item, sub-item, column and selection operations keyed by index or by 32-bit
// item data, a keyboard caret that is never lost, and a drag sprite that
// shows every selected item under the mouse. The system's item records are
// used as they are.
#ifndef FRAMEWORK_CONTROLS_LISTVIEW_H
#define FRAMEWORK_CONTROLS_LISTVIEW_H

#include "framework/base/CallbackSeries.h"
#include "framework/controls/TControl.h"

#include <commctrl.h>

#include <cstdint>

class TImageList;
class TMouseAction;

class UVELLE_API ListView : public TControl {
public:
  ListView(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  ListView(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~ListView() override;

  // Hooks of a change of view kind; ChangeTypeView calls OnNewTypeView.
  virtual void OnNewTypeView(int kind);
  virtual void InNewTypeView(int kind);

  HWND SetFocus() override;
  char const* GetClassName() override { return WC_LISTVIEWA; }

  int Insert(LVITEMA const& item);
  bool Delete(int index);
  bool DeleteAll();
  int InsertColumn(int index, LVCOLUMNA const& column);
  bool GetColumnInfo(int index, LVCOLUMNA& column);
  int GetColumnWidth(int index);
  bool SetColumnWidth(int index, int width);
  void SetImageList(TImageList& list, int kind);
  // compare(data of the first item, data of the second, value) runs under the
  // framework's guard: its first failure ends the comparisons and leaves here.
  bool SortItems(TItemCompare compare, LPARAM value);
  int GetNumItem();
  int GetNumSelectedItem();
  int GetNextItem(int start);
  int GetNextSelectedItem(int start);
  int GetFirstSelectedItem();
  int GetFocusedItem();
  HWND EditItemName(int index);
  HWND GetEditControl();
  bool EnsureVisible(int index);
  bool InvalidateItem(int index);
  int GetTopIndex();
  int GetCountPerPage();
  TRect GetItemRect(int index, int code);
  HIMAGELIST CreateDragImage(int index, TPoint& point);
  int GetItemAtPoint(TPoint const& point, unsigned* flags);

  bool SetImageIndex(int index, int image);
  bool SetItemData(int index, std::uint32_t data);
  std::uint32_t GetItemData(int index);
  bool RenameItem(int index, char const* text);
  bool SetSubItemText(LVITEMA& item, int subItem, char const* text);
  bool SetSubItemText(LVITEMA& item);
  bool RenameColumn(int index, char const* text);
  void SelectItem(int index, bool alone, bool focus);
  void DeselectItem(int index);
  void HighlightItem(int index, bool on);
  bool IsSelected(int index);
  // The first item with the data, in list order; -1 when none.
  int FindItem(std::uint32_t data);
  bool FindAndDelete(std::uint32_t data);
  // Item 0 takes the focus state when the list has items and none has it.
  void SetDefaultCaret();
  void ChangeTypeView(int kind);

  // Starts dragging a picture of the selected items that are in view; the
  // point is in client coordinates. Nothing happens when none is in view.
  void InitDragSprite(TMouseAction& action, TPoint const& point);

  // Applied when the window is set up.
  unsigned ExtendedStyle = 0;

protected:
  void SetupWindow() override;

private:
  LRESULT Message(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return HandleMessage(msg, wParam, lParam);
  }
  bool SetState(int index, UINT state, UINT mask);
};

#endif
