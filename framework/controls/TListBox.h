// The system's "LISTBOX": list operations as virtual functions (the combo box
// overrides them with its own messages), selection queries that answer the
// same way for single and multiple selection, and TListBoxData, the transfer
// record through which a dialog fills a list before it exists and reads it
// after it is gone.
#ifndef FRAMEWORK_CONTROLS_TLISTBOX_H
#define FRAMEWORK_CONTROLS_TLISTBOX_H

#include "framework/controls/TControl.h"
#include "framework/controls/TStringArray.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Strings, their 32-bit item data and the selected indexes of a list.
class UVELLE_API TListBoxData {
public:
  TListBoxData();

  TStringArray& GetStrings() { return Strings; }
  TUint32Array& GetItemDatas() { return ItemDatas; }
  TIntArray& GetSelIndices() { return SelIndices; }

  void AddString(char const* text, bool selected = false);
  void AddStringItem(char const* text, std::uint32_t data, bool selected = false);
  // -1 adds nothing.
  void Select(int index);
  // The first string equal to the text, byte for byte; nothing when none is.
  void SelectString(char const* text);
  int GetSelCount() const;
  // -1 when n is no position among the selected indexes.
  int GetSelStringLength(int n = 0) const;
  // Cut to size - 1 characters and terminated; empty when n is not valid;
  // nothing at all when size is 0 or less.
  void GetSelString(char* buffer, int size, int n = 0) const;
  void GetSelString(TString<char>& text, int n = 0) const;
  void ResetSelections();
  void Clear();

private:
  // The string of the n-th selected index, null when there is none.
  TString<char> const* SelectedString(int n) const;

  TStringArray Strings;
  TUint32Array ItemDatas;
  TIntArray SelIndices;
};

class UVELLE_API TListBox : public TControl {
public:
  TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TListBox(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~TListBox() override;

  virtual int GetCount();
  virtual int FindString(char const* text, int startIndex);
  virtual int GetTopIndex();
  virtual int SetTopIndex(int index);
  virtual int GetHorizontalExtent();
  virtual void SetHorizontalExtent(int extent);
  virtual int GetStringLen(int index);
  virtual int GetString(char* buffer, int index);
  virtual std::uint32_t GetItemData(int index);
  virtual int SetItemData(int index, std::uint32_t data);
  virtual int GetItemHeight(int index);
  virtual int SetItemHeight(int index, int height);
  virtual void ClearList();
  virtual int DirectoryList(unsigned attributes, char const* pattern);
  virtual int AddString(char const* text);
  virtual int InsertString(char const* text, int index);
  virtual int DeleteString(int index);
  virtual int GetSelIndex();
  virtual int SetSelIndex(int index);

  unsigned Transfer(void* buffer, TTransferDirection direction) override;
  char const* GetClassName() override;

  int GetCaretIndex();
  int SetCaretIndex(int index, bool partial);
  void SetColumnWidth(int width);
  bool SetTabStops(int count, int const* stops);
  int GetItemRect(int index, TRect& rect);
  bool GetSel(int index);
  int SetSel(int index, bool select);
  int SetSelItemRange(bool select, int first, int last);
  int ItemFromPoint(TPoint const& point);

  // The list holds several selections (multiple or extended selection).
  bool IsMultipleSelection() const;
  int GetSelCount();
  int GetSelIndexes(int* indexes, int maxCount);
  int SetSelIndexes(int const* indexes, int count, bool select);
  int SetSelString(char const* text, int startIndex);
  int SetSelStrings(char const* const* texts, int count, bool select);
  // The selected item's text; answers its length when it fits the buffer,
  // else size with size - 1 characters copied; -1 without a selection.
  int GetSelString(char* buffer, int size);
  int GetSelStrings(char** buffers, int maxCount, int size);
  // The first item whose whole text equals the text exactly, after the start
  // index; -1 when none does.
  int FindExactString(char const* text, int startIndex);

protected:
  // A list item's text into the buffer by the rule of GetSelString.
  int CopyItemText(int index, char* buffer, int size);
  // Appends every item's text and data, in list order and unselected, to a
  // transfer record; the buffer holds the longest text and its terminator.
  template <class TData> void ReadItems(TData& data) {
    int const count = GetCount();
    int longest = 0;
    for (int i = 0; i < count; ++i) {
      longest = std::max(longest, GetStringLen(i));
    }
    std::vector<char> text(static_cast<std::size_t>(longest) + 1);
    for (int i = 0; i < count; ++i) {
      text[0] = '\0';
      GetString(text.data(), i);
      data.AddStringItem(text.data(), GetItemData(i), false);
    }
  }
};

#endif
