// The framework's own wrapper of the system tree view ("SysTreeView32"):
// operations that address items by their handles and hide the item records:
// data, text, state and pictures, insertion, deletion and search, hit tests,
// item rectangles and a drag picture that follows the mouse. Every operation
// takes the window's own message road (HandleMessage), so a call from a
// thread other than the application's answers 0.
#ifndef FRAMEWORK_CONTROLS_TREEVIEW_H
#define FRAMEWORK_CONTROLS_TREEVIEW_H

#include "framework/base/CallbackSeries.h"
#include "framework/controls/TControl.h"

#include <commctrl.h>

class TImageList;
class TMouseAction;

class UVELLE_API TreeView : public TControl {
public:
  TreeView(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TreeView(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~TreeView() override;

  char const* GetClassName() override { return WC_TREEVIEWA; }

  HTREEITEM Insert(TVINSERTSTRUCTA const& insert);
  HTREEITEM Insert(UINT mask, char const* text, int image, int selectedImage, UINT state,
                   UINT stateMask, LPARAM data, HTREEITEM parent, HTREEITEM after);
  HTREEITEM Insert(char const* text, HTREEITEM parent, HTREEITEM after = TVI_LAST);
  HTREEITEM Insert(char const* text, int image, int selectedImage, HTREEITEM parent,
                   HTREEITEM after = TVI_LAST);
  bool SetItem(HTREEITEM item, UINT mask, char const* text, int image, int selectedImage,
               UINT state, UINT stateMask, LPARAM data);
  bool SetItem(TVITEMA& item);
  bool GetItem(TVITEMA& item);
  bool SetItemImage(HTREEITEM item, int image, int selectedImage);
  void SetImageIndexes(HTREEITEM item, int image, int selectedImage);
  void SetItemData(HTREEITEM item, LPARAM data);
  LPARAM GetItemData(HTREEITEM item);
  void RenameItem(HTREEITEM item, char const* text);
  // Empty when the item does not exist.
  TString<char> GetItemName(HTREEITEM item);
  UINT GetItemState(HTREEITEM item);
  void SetState(HTREEITEM item, UINT bits, bool set);
  // Sends nothing when the state image is already the index.
  void SetStateImage(HTREEITEM item, int index);
  bool GetItemImage(HTREEITEM item, int* image, int* selectedImage);
  bool HasChildren(HTREEITEM item);
  void Delete(HTREEITEM item);
  void DeleteAll();
  // A null item deletes everything.
  void DeleteAllChildren(HTREEITEM item);
  bool Expand(HTREEITEM item, UINT code);
  HTREEITEM GetNextItem(HTREEITEM item, UINT code);
  HTREEITEM GetFirstRoot();
  HTREEITEM GetSelectedItem();
  HTREEITEM GetParentItem(HTREEITEM item);
  HTREEITEM GetChildItem(HTREEITEM item);
  HTREEITEM GetNextBrother(HTREEITEM item);
  // The first child, or the first top-level item for a null item.
  HTREEITEM GetFirstChild(HTREEITEM item);
  void SelectItem(HTREEITEM item, UINT code = TVGN_CARET);
  void SetDropHighlight(HTREEITEM item);
  void EnsureVisible(HTREEITEM item);
  HWND EditItemName(HTREEITEM item);
  HWND GetEditControl();
  bool GetItemRect(HTREEITEM item, TRect& rect, bool wholeRow);
  HTREEITEM GetItemAtPoint(TPoint const& point, unsigned long* flags);
  void SetImageList(TImageList& list, int type);
  void ClearImageList();
  // Sorts the children of parent by compare(data of the first item, data of
  // the second, data), run under the framework's guard: its first failure
  // ends the comparisons and leaves here.
  void SetSortCallback(HTREEITEM parent, TItemCompare compare, LPARAM data);
  HIMAGELIST CreateDragImage(HTREEITEM item);

  // The first child of the parent (a top-level item for a null parent) with
  // the data; with recursive, depth first in display order.
  HTREEITEM FindItem(LPARAM data, HTREEITEM parent, bool recursive);
  // Deletes the first descendant of the first top-level item with the data;
  // that item itself is never compared.
  bool FindAndDelete(LPARAM data);

  void InitDragSprite(TMouseAction& action, HTREEITEM item, TPoint const& point);

private:
  LRESULT Message(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return HandleMessage(msg, wParam, lParam);
  }
  HTREEITEM Next(HTREEITEM item, UINT code) {
    return reinterpret_cast<HTREEITEM>(
        Message(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
};

#endif
