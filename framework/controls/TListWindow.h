// A second wrapper of the system list view, in the object style: the window
// (TListWindow), item and column records that set their own mask bits and may
// own a text buffer (TListWindItem, TListWindColumn), search and hit-test
// records, a comparator for sorting, and the notification records. ListView
// is the framework's other, independent wrapper.
#ifndef FRAMEWORK_CONTROLS_TLISTWINDOW_H
#define FRAMEWORK_CONTROLS_TLISTWINDOW_H

#include "framework/controls/TControl.h"

#include <commctrl.h>

#include <cstdint>

class TListWindow;

// The size of an owned text buffer.
constexpr int kListWindTextSize = 260;

class UVELLE_API TListWindItem : public LVITEMA {
public:
  TListWindItem(UINT mask = 0, bool withBuffer = false);
  // A copy; a valid text is copied into a buffer of its own.
  TListWindItem(LVITEMA const& item);
  TListWindItem(char const* text, int subItem = 0, int size = 0);
  // The item read from the window.
  TListWindItem(TListWindow& window, int index, int subItem, UINT mask);
  TListWindItem(TListWindItem const& other);
  TListWindItem& operator=(TListWindItem const& other);
  ~TListWindItem();

  // Size 0 takes the text's length.
  void SetText(char const* text, int size = 0);
  void GetText(char* buffer, int size) const;
  void SetIndex(int index) { iItem = index; }
  void SetSubItem(int subItem) { iSubItem = subItem; }
  // Pointer-sized: rows often carry the address of the object they show.
  void SetItemData(LPARAM data);
  LPARAM GetItemData() const;
  void SetImageIndex(int image);
  int GetImageIndex() const;
  void SetState(UINT state);
  UINT GetState() const;
  void SetStateImage(int index);
  // -1 without a state image.
  int GetStateImage() const;
  void AllocCache(bool use);
  void FlushCache();

private:
  char* Buffer = nullptr;
};

class UVELLE_API TListWindColumn : public LVCOLUMNA {
public:
  TListWindColumn(UINT mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM, int subItem = 0);
  TListWindColumn(TListWindow& window, int index, UINT mask, int subItem = 0);
  // Width 0 with a text takes the text's width in the interface font.
  TListWindColumn(char const* text, int width, int format = LVCFMT_LEFT, int subItem = 0);
  TListWindColumn(LVCOLUMNA const& column);
  TListWindColumn(TListWindColumn const& other);
  TListWindColumn& operator=(TListWindColumn const& other);
  ~TListWindColumn();

  void SetText(char const* text, int size = 0);
  void SetFormat(int format);
  void SetSubItem(int subItem);
  void SetWidth(int width, char const* text = nullptr);
  void AllocCache(bool use);
  void FlushCache();

private:
  char* Buffer = nullptr;
};

class UVELLE_API TLwFindInfo : public LVFINDINFOA {
public:
  TLwFindInfo();
  void SetData(LPARAM data);
  void SetString(char const* text);
  void SetPartial(char const* text);
  void SetSubstring(char const* text);
  void SetWrap(bool on);
};

class UVELLE_API TLwHitTestInfo : public LVHITTESTINFO {
public:
  TLwHitTestInfo();
  explicit TLwHitTestInfo(TPoint const& point);
  void SetPoint(TPoint const& point) { pt = point; }
  int GetIndex() const { return iItem; }
};

class UVELLE_API TLwComparator {
public:
  virtual ~TLwComparator();
  // data1 and data2 are the items' data, whole.
  virtual int Compare(LPARAM data1, LPARAM data2, std::uint32_t value) const;
};

struct UVELLE_API TNotify : NMHDR {
  TNotify();
  TNotify(HWND window, UINT_PTR id, UINT code);
};

struct UVELLE_API TNmUpDown : NMUPDOWN {
  TNmUpDown(HWND window, UINT_PTR id, UINT code, int position, int change);
};

struct UVELLE_API TTabKeyDown : NMTCKEYDOWN {
  TTabKeyDown();
  TTabKeyDown(HWND window, UINT_PTR id, UINT code, WORD key, UINT flags);
};

struct UVELLE_API TLwKeyDownNotify : NMLVKEYDOWN {};

struct UVELLE_API TLwDispInfoNotify : NMLVDISPINFOA {};

class UVELLE_API TListWindow : public TControl {
public:
  TListWindow(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TListWindow(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~TListWindow() override;

  char const* GetClassName() override { return WC_LISTVIEWA; }

  int GetItemCount();
  bool SetItemCount(int count);
  bool DeleteAnItem(int index);
  bool DeleteAllItems();
  bool GetItem(TListWindItem& item, int index = -1, int subItem = -1);
  bool SetItem(TListWindItem& item, int index = -1, int subItem = -1);
  int InsertItem(TListWindItem& item, int index = -1);
  // Inserts after the last item.
  int AddItem(TListWindItem& item);
  int GetItemText(int index, int subItem, char* buffer, int size);
  bool SetItemText(int index, int subItem, char const* text);
  bool SetItemText(int index, TListWindItem& item);
  UINT GetItemState(int index, UINT mask);
  bool SetItemState(int index, UINT state, UINT mask);
  int GetNextItem(int start, UINT code);
  int FindItem(int start, TLwFindInfo const& find);
  int HitTest(TLwHitTestInfo& info);
  bool GetItemPosition(int index, TPoint& point);
  bool SetItemPosition(int index, TPoint const& point);
  bool GetItemRect(int index, TRect& rect, int kind);
  bool Arrange(UINT code);
  bool EnsureVisible(int index, bool partial);
  HWND EditLabel(int index);
  HWND GetEditControl();
  bool Update(int index);
  bool RedrawItems(int first, int last);
  bool Scroll(int dx, int dy);
  int InsertColumn(int index, TListWindColumn const& column);
  bool DeleteColumn(int index);
  bool GetColumn(int index, TListWindColumn& column);
  bool SetColumn(int index, TListWindColumn const& column);
  int GetColumnWidth(int index);
  bool SetColumnWidth(int index, int width);
  HIMAGELIST GetImageList(int kind);
  HIMAGELIST SetImageList(HIMAGELIST list, int kind);
  HIMAGELIST CreateDragImage(int index, TPoint& point);
  COLORREF GetBkColor();
  bool SetBkColor(COLORREF color);
  COLORREF GetTextColor();
  bool SetTextColor(COLORREF color);
  COLORREF GetTextBkColor();
  bool SetTextBkColor(COLORREF color);
  UINT GetCallBackMask();
  bool SetCallBackMask(UINT mask);
  int GetCountPerPage();
  int GetTopIndex();
  bool GetOrigin(TPoint& point);
  bool GetViewRect(TRect& rect);
  int GetStringWidth(char const* text);

  int GetSelCount();
  bool IsSelected(int index);
  bool SetSel(int index, bool select);
  int GetSelIndexes(int* indexes, int maxCount);
  int GetSelStrings(char** buffers, int maxCount, int size, int subItem);
  bool SetSelIndexes(int const* indexes, int count, bool select);
  bool SetSelItemRange(bool select, int first, int last);
  bool SortItems(TLwComparator const& comparator, std::uint32_t value = 0);

private:
  bool IsSingleSelection() const { return (GetStyle() & LVS_SINGLESEL) != 0; }
};

#endif
