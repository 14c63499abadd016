// The framework's simple combo box: a system "COMBOBOX" whose items are
// (text, value) pairs kept by the object too, so that items can be added
// before the window exists and values read after it is gone. Also
// TComboItemGerm, the entry of the static item tables of the kit combo boxes.
#ifndef FRAMEWORK_CONTROLS_COMBOBOX_H
#define FRAMEWORK_CONTROLS_COMBOBOX_H

#include "foundation/text/TStringGerm.h"
#include "framework/controls/TControl.h"

#include <cstdint>
#include <vector>

// One entry of an item table; a table ends at the first empty entry.
class UVELLE_API TComboItemGerm {
public:
  TComboItemGerm() = default;
  TComboItemGerm(int value, int bitmap, char const* text);
  TComboItemGerm(int value, int bitmap, long messageId);
  TComboItemGerm(int value, int bitmap, TString<char> const& text);

  bool IsEmpty() const { return !Text.IsValid(); }
  int GetValue() const { return Value; }
  int GetBitmap() const { return Bitmap; }
  // The text, a message id resolved to its localized text.
  char const* GetText() const { return Text.GetString(); }

private:
  int Value = 0;
  TStringGerm Text;
  int Bitmap = 0;
};

class UVELLE_API ComboBox : public TControl {
public:
  ComboBox(TWindow* parent, int resourceId, TModule* module = nullptr);
  // A system combo box with exactly the given style.
  ComboBox(TWindow* parent, int id, int x, int y, int w, int h, std::uint32_t style,
           TModule* module = nullptr);
  ~ComboBox() override;

  virtual int GetCount();

  // Answers the new item's index in the window, -1 without a window.
  int AddItem(char const* text, std::int32_t value);
  int AddItem(long messageId, std::int32_t value);
  int SelectIndex(int index);
  // The first pair with the value; the selection stays when none has it.
  int SelectValue(std::int32_t value);
  int GetSelectedIndex();
  // With a window and nothing selected, the first item's value.
  std::int32_t GetSelectedValue();
  void Clear();

  char const* GetClassName() override { return "COMBOBOX"; }

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  struct TItem {
    TString<char> Text;
    std::int32_t Value;
  };
  std::vector<TItem> Items;
  int SelectedIndex = -1;
};

#endif
