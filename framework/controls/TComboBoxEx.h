// Combo boxes of the program's dialogs. TComboBoxEx: a drop-down list of the
// combo kit filled from a static table of item germs, each item with a value
// and an optional picture. TComboEditBox: a kit box with an edit field whose
// items carry data, an indentation level and a picture. TComboForMenu: a
// system combo box that shows one title and acts as a menu button.
#ifndef FRAMEWORK_CONTROLS_TCOMBOBOXEX_H
#define FRAMEWORK_CONTROLS_TCOMBOBOXEX_H

#include "framework/controls/ComboBox.h"
#include "framework/controls/TComboBox.h"
#include "framework/controls/TSftKits.h"

#include <memory>
#include <utility>
#include <vector>

class TBitmap;

// The loaded pictures of a kit box by resource id, and the largest of them:
// a picture is the largest when it is wider or taller than the largest so far.
class UVELLE_API TKitPictures {
public:
  TKitPictures();
  ~TKitPictures();
  TKitPictures(TKitPictures const&) = delete;
  TKitPictures& operator=(TKitPictures const&) = delete;

  // The picture with the id, loaded from the module on first use; null when
  // the module has no such picture.
  TBitmap* Get(int id, HINSTANCE module);
  TBitmap* Find(int id) const;
  TBitmap* GetLargest() const { return Largest; }
  int GetCount() const { return static_cast<int>(Pictures.size()); }
  void Clear();

private:
  std::vector<std::pair<int, std::unique_ptr<TBitmap>>> Pictures;
  int LargestWidth = 0;
  int LargestHeight = 0;
  TBitmap* Largest = nullptr;
};

class UVELLE_API TComboBoxEx : public TSftBox {
public:
  TComboBoxEx(TWindow* parent, int resourceId, TComboItemGerm const* table, long value);
  TComboBoxEx(TWindow* parent, int id, int x, int y, int w, int h, TComboItemGerm const* table,
              long value);
  ~TComboBoxEx() override;
  // Null when memory is short.
  static TComboBoxEx* New(TWindow* parent, int resourceId, TComboItemGerm const* table, long value);
  static TComboBoxEx* New(TWindow* parent, int id, int x, int y, int w, int h,
                          TComboItemGerm const* table, long value);

  // The selected item's value; the stored value without a window or a
  // selection.
  long GetItemId();
  void SelectItem(long value);

  int ItemLines = 1;
  bool Sorted = false;

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

  TComboItemGerm const* Table;
  long Value;
  TKitPictures Pictures;
};

class UVELLE_API TComboEditBox : public TSftBox {
public:
  TComboEditBox(TWindow* parent, int resourceId);
  TComboEditBox(TWindow* parent, int id, int x, int y, int w, int h);
  ~TComboEditBox() override;
  static TComboEditBox* New(TWindow* parent, int resourceId);
  static TComboEditBox* New(TWindow* parent, int id, int x, int y, int w, int h);

  // Redrawing off while items go in; on again, and the largest picture's
  // size declared to the kit when that was never done.
  void StartItemInit();
  void EndItemInit();
  // Loads the picture from the common resource library on first use; with
  // declare, the largest picture's size is declared to the kit.
  TBitmap* RegisterBitmap(int pictureId, bool declare);
  // Answers the new item's index.
  int Add(char const* text, long data, int level = 0, int pictureId = 0);
  // The selected index; its data through the pointer when there is one.
  int GetSelectedItem(long* data);
  // The first item with the data, scrolled into view; no item when none.
  void SelectItem(long data);
  void EnableItem(int index, bool enable);
  void SetEditedString(char const* text);
  TString<char> GetEditedString();

  // Saved when the window goes, for reading afterwards.
  long SelectedData = 0;
  TString<char> EditedText;
  bool HadSelection = false;

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

  bool SizeDeclared = false;
  TKitPictures Pictures;

private:
  void DeclarePictureSize();
};

class UVELLE_API TComboForMenu : public TComboBox {
public:
  TComboForMenu(TWindow* parent, int resourceId);
  TComboForMenu(TWindow* parent, int id, int x, int y, int w, int h);
  ~TComboForMenu() override;

  // A left click on the box; the box never drops its list by mouse.
  virtual void OnComboClick() = 0;

  // Makes the text the box's only item, selected, when it differs from the
  // title and the window exists.
  void SetComboTitle(char const* text);
  TString<char> const& GetComboTitle() const { return Title; }

  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvIgnoredButton(unsigned modKeys, TPoint& point);

protected:
  void CleanupWindow() override;

private:
  TString<char> Title;

  DECLARE_RESPONSE_TABLE(TComboForMenu);
};

#endif
