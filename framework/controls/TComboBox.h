// The system's "COMBOBOX" as a list box whose list operations are the combo
// box's messages, so that list code works on combo boxes unchanged; adds the
// edit field's text, limit and selection, the drop-down list, and
// TComboBoxData, the transfer record of strings, item data, the selection
// text and the selected index.
#ifndef FRAMEWORK_CONTROLS_TCOMBOBOX_H
#define FRAMEWORK_CONTROLS_TCOMBOBOX_H

#include "framework/controls/TListBox.h"

class TComboBox;

class UVELLE_API TComboBoxData {
public:
  TComboBoxData();

  TStringArray& GetStrings() { return Strings; }
  TUint32Array& GetItemDatas() { return ItemDatas; }
  TString<char>& GetSelection() { return Selection; }
  int GetSelIndex() const { return SelIndex; }
  TComboBox* GetOwner() const { return Owner; }
  void SetOwner(TComboBox* owner) { Owner = owner; }

  void AddString(char const* text, bool selected = false);
  void AddStringItem(char const* text, std::uint32_t data, bool selected = false);
  // Nothing for -1; otherwise the index, and its string when it names one.
  void Select(int index);
  // The index of the first string equal to the text (byte for byte) or -1;
  // the selection becomes the text either way.
  void SelectString(char const* text);
  int GetSelCount() const { return SelIndex != -1 ? 1 : 0; }
  int GetSelStringLength() const { return static_cast<int>(Selection.GetLength()); }
  void GetSelString(char* buffer, int size) const;
  void ResetSelections();
  void Clear();

private:
  TComboBox* Owner = nullptr;
  TStringArray Strings;
  TUint32Array ItemDatas;
  TString<char> Selection;
  int SelIndex = 0;
};

class UVELLE_API TComboBox : public TListBox {
public:
  TComboBox(TWindow* parent, int id, int x, int y, int w, int h, std::uint32_t style,
            unsigned textLimit, TModule* module = nullptr);
  TComboBox(TWindow* parent, int resourceId, unsigned textLimit, TModule* module = nullptr);
  ~TComboBox() override;

  int GetCount() override;
  int FindString(char const* text, int startIndex) override;
  int GetTopIndex() override;
  int SetTopIndex(int index) override;
  int GetHorizontalExtent() override;
  void SetHorizontalExtent(int extent) override;
  int GetStringLen(int index) override;
  int GetString(char* buffer, int index) override;
  std::uint32_t GetItemData(int index) override;
  int SetItemData(int index, std::uint32_t data) override;
  int GetItemHeight(int index) override;
  int SetItemHeight(int index, int height) override;
  void ClearList() override;
  int DirectoryList(unsigned attributes, char const* pattern) override;
  int AddString(char const* text) override;
  int InsertString(char const* text, int index) override;
  int DeleteString(int index) override;
  int GetSelIndex() override;
  int SetSelIndex(int index) override;
  // Selects the first item that begins with the text, after the start index.
  virtual int SetSelString(char const* text, int startIndex);

  unsigned Transfer(void* buffer, TTransferDirection direction) override;
  char const* GetClassName() override;

  // Selects the first item that begins with the text; without one the edit
  // field takes the text, all of it selected. Null counts as empty.
  void SetText(char const* text);
  void Clear() { SetText(nullptr); }
  unsigned GetTextLimit() const { return TextLimit; }
  // Stored; sent (limit - 1) when the window exists and the limit is not 0.
  void SetTextLimit(unsigned limit);
  // Only a drop-down kind drops its list.
  void ShowList(bool show = true);
  void HideList() { ShowList(false); }

  int InitStorage(int items, int bytes);
  void GetDroppedControlRect(TRect& rect);
  bool GetDroppedState();
  bool GetExtendedUI();
  bool SetExtendedUI(bool on);
  int SetEditSel(int start, int end);
  int GetEditSel(int& start, int& end);

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  unsigned TextLimit;
};

#endif
