// The numeric and list value fields of dialogs: a system edit with a spinner
// glued to its right edge. The value lives in the edit's text; the arrows, the
// Up and Down keys, the wheel, a menu of values and a popup slider change that
// text. The attributes are set before the window exists, and the last text
// stays readable after the window is gone, so dialogs read their values after
// they close.
#ifndef FRAMEWORK_VALUEEDIT_TSPINEDIT_H
#define FRAMEWORK_VALUEEDIT_TSPINEDIT_H

#include "foundation/core/TArray.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/text/TString.h"
#include "framework/controls/ControlExtra.h"
#include "framework/controls/Slider.h"
#include "framework/controls/TEdit.h"
#include "framework/valueedit/PopupSlider.h"

#include <cstdint>

class TSpinner;

// The attributes of a spin edit: range, increments, value format, initial
// value, options and popup-slider definitions.
class UVELLE_API TSpinAttr {
public:
  TSpinAttr();
  ~TSpinAttr();
  TSpinAttr(TSpinAttr const&) = delete;
  TSpinAttr& operator=(TSpinAttr const&) = delete;

  // A "." with the number of decimals and then a suffix, or only a suffix;
  // the caller keeps the text alive. Sets both increments: call it before
  // SetIncrement and SetLargeIncrement.
  void SetFormat(char const* format);
  char const* GetFormat() const { return Format; }
  int GetDecimals() const { return Decimals; }

  double GetIncrement() const { return Increment; }
  void SetIncrement(int increment) { Increment = increment; }
  void SetIncrement(double increment) { Increment = increment; }
  double GetLargeIncrement() const { return LargeIncrement; }
  void SetLargeIncrement(int increment) { LargeIncrement = increment; }
  void SetLargeIncrement(double increment) { LargeIncrement = increment; }
  double GetLow() const { return Low; }
  void SetLow(int low) { Low = low; }
  void SetLow(double low) { Low = low; }
  double GetHigh() const { return High; }
  void SetHigh(int high) { High = high; }
  void SetHigh(double high) { High = high; }
  // The initial value becomes the low bound.
  void SetRange(double low, double high);
  void SetRange(int low, int high) {
    SetRange(static_cast<double>(low), static_cast<double>(high));
  }
  double GetInitial() const { return Initial; }
  void SetInitial(short value) { Initial = value; }
  void SetInitial(unsigned short value) { Initial = value; }
  void SetInitial(int value) { Initial = value; }
  void SetInitial(long value) { Initial = value; }
  void SetInitial(unsigned int value) { Initial = value; }
  void SetInitial(unsigned long value) { Initial = value; }
  void SetInitial(double value) { Initial = value; }

  bool GetMatchOnLeaving() const { return MatchOnLeaving; }
  void SetMatchOnLeaving(bool match) { MatchOnLeaving = match; }
  bool GetShowMenu() const { return ShowMenu; }
  void SetShowMenu(bool show) { ShowMenu = show; }
  bool IsInitialized() const { return Initialized; }
  void UseHorizontalFaders(bool use) { HorizontalFaders = use; }
  void UseVerticalFaders(bool use) { VerticalFaders = use; }
  bool GetHorizontalFaders() const { return HorizontalFaders; }
  bool GetVerticalFaders() const { return VerticalFaders; }
  void SetSliderAutoCustom(bool autoCustom) { SliderAutoCustom = autoCustom; }
  bool GetSliderAutoCustom() const { return SliderAutoCustom; }
  std::int32_t GetCustomRangeMode() const { return CustomRangeMode; }
  void SetCustomRangeMode(std::int32_t mode) { CustomRangeMode = mode; }

  // The definitions of the popup slider, the last added first; null until
  // the first is added.
  TDoubleList* GetSliders() const { return Sliders; }
  void AddSlider(int min, int max, double step, Slider::Color color = Slider::Automatic);
  // Covers the whole range, in steps when it spans more than 32767.
  void AddMasterSlider(Slider::Color color = Slider::Automatic);

private:
  friend class TSpinEdit;
  friend class TRangeSpinEdit;
  friend class TListSpinEdit;

  void Prepend(SpinSliderFactory* definition);

  char const* Format;
  std::int32_t Decimals;
  double Increment;
  double LargeIncrement;
  double Low;
  double High;
  double Initial;
  bool MatchOnLeaving;
  bool ShowMenu;
  bool Initialized;
  TDoubleList* Sliders;
  bool HorizontalFaders;
  bool VerticalFaders;
  bool SliderAutoCustom;
  std::int32_t CustomRangeMode;
};

// One entry of a list spin edit's table; a table ends with a null text.
struct SpinListData {
  char const* Text;
  std::int32_t Value;
};

class UVELLE_API TSpinEdit : public TEdit, public ControlExtra {
public:
  // Menu commands of the value menus: ids from kFirstMenuId, at most
  // kMenuItems of them.
  enum : int { kFirstMenuId = 10000, kMenuItems = 1000 };

  TSpinEdit(TWindow* parent, int id, char const* title, int x, int y, int w, int h,
            unsigned textLimit = 0, TModule* module = nullptr);
  TSpinEdit(TWindow* parent, int resourceId, unsigned textLimit = 0, TModule* module = nullptr);

  bool UseRightMouseButton() override { return true; }

  // Asked before the popup slider opens.
  virtual bool OnOpen() { return true; }
  // The printf format of the value: "%.1lf dB" for ".1 dB", "%ld %%" for
  // " %%". Value texts are not made from it as a whole: see
  // TRangeSpinEdit::GetValueText.
  virtual TString<char> GetFormat();
  virtual void ShowPopupMenu() = 0;
  virtual double GetIncrement() { return SpinAttr.GetIncrement(); }
  virtual void SpinUp(double step) = 0;
  virtual void SpinDown(double step) = 0;
  virtual void AssessEnable() {}
  virtual void WhenLeaving() {}

  void EnableButton(bool up, bool enable);
  TSpinner* GetSpinner() const { return Spinner; }
  // Called by dialogs for the focused spin edit: one step per call once the
  // deltas add up to a notch; false with Alt held.
  bool EvMouseWheel(unsigned modKeys, int delta, TPoint& point);

  void EvChar(unsigned key, unsigned repeatCount, unsigned flags);
  void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
  void EvKeyUp(unsigned key, unsigned repeatCount, unsigned flags);
  void EvKillFocus(HWND gaining);
  void EvRButtonDown(unsigned modKeys, TPoint& point);
  // A click that brings the focus selects the whole value when it is let go
  // (a drag selects what it covers), as Tab does, so that typing replaces it.
  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);
  void EvEnable(bool enabled);
  void EvMove(TPoint& clientOrigin);

  TSpinAttr SpinAttr;

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

  // The window text, or the saved one without a window.
  TString<char> CurrentText() const;
  // Tracks a value menu at the cursor, owned by the edit.
  void TrackMenu(HMENU menu);
  // A step chosen by the modifier keys: Ctrl and Shift the upper bound, one
  // of them the large increment, neither the increment.
  double KeyStep() const;

  TSpinner* Spinner;
  TString<char> SavedText;
  bool SelectAllOnRelease = false;

private:
  void InitSpinEdit();

  DECLARE_RESPONSE_TABLE(TSpinEdit);
};

// A real number within a range.
class UVELLE_API TRangeSpinEdit : public TSpinEdit {
public:
  TRangeSpinEdit(TWindow* parent, int id, char const* title, int x, int y, int w, int h,
                 unsigned textLimit = 0, TModule* module = nullptr);
  TRangeSpinEdit(TWindow* parent, int resourceId, unsigned textLimit = 0,
                 TModule* module = nullptr);

  void ShowPopupMenu() override;
  void SpinUp(double step) override;
  void SpinDown(double step) override;
  void AssessEnable() override;
  void WhenLeaving() override;
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  // The leading number of the text (atof): 0 without one.
  virtual double Parse(char const* text);
  // The number by the format's conversion, then the rest of the format as
  // text, "%%" giving "%".
  virtual TString<char> GetValueText(double value);

  // With inRange the parsed value, unclamped, and whether it lies in the
  // range; without, the value clamped to the range.
  double GetCurrentValue(bool* inRange = nullptr);
  void GetValue(double* value) { *value = GetCurrentValue(); }
  void GetValue(float* value) { *value = static_cast<float>(GetCurrentValue()); }
  void GetValue(short* value) { *value = static_cast<short>(Truncated()); }
  void GetValue(unsigned short* value) { *value = static_cast<unsigned short>(Truncated()); }
  void GetValue(int* value) { *value = static_cast<int>(Truncated()); }
  void GetValue(long* value) { *value = static_cast<long>(Truncated()); }
  void GetValue(unsigned int* value) { *value = static_cast<unsigned int>(Truncated()); }
  void GetValue(unsigned long* value) { *value = static_cast<unsigned long>(Truncated()); }

  void SetValue(double value, bool select = false, bool clamp = true);
  void SetValue(float value, bool select = false, bool clamp = true) {
    SetValue(static_cast<double>(value), select, clamp);
  }
  void SetValue(short value, bool select = false, bool clamp = true) {
    SetValue(static_cast<double>(value), select, clamp);
  }
  void SetValue(unsigned short value, bool select = false, bool clamp = true) {
    SetValue(static_cast<double>(value), select, clamp);
  }
  void SetValue(int value, bool select = false, bool clamp = true) {
    SetValue(static_cast<double>(value), select, clamp);
  }
  void SetValue(long value, bool select = false, bool clamp = true) {
    SetValue(static_cast<double>(value), select, clamp);
  }
  void SetValue(unsigned int value, bool select = false, bool clamp = true) {
    SetValue(static_cast<double>(value), select, clamp);
  }
  void SetValue(unsigned long value, bool select = false, bool clamp = true) {
    SetValue(static_cast<double>(value), select, clamp);
  }

  // The values the menu offers: low + i x increment up to the high bound,
  // at most kMenuItems of them.
  int GetMenuItemCount();
  // The menu with the current value checked; the caller destroys it.
  HMENU MakeValueMenu();

protected:
  void SetupWindow() override;

private:
  // The clamped value truncated toward zero.
  double Truncated();
  void Spin(bool up, double step);
};

// An index into a list of texts.
class UVELLE_API TListSpinEdit : public TSpinEdit {
public:
  TListSpinEdit(TWindow* parent, int id, char const* title, int x, int y, int w, int h,
                unsigned textLimit = 0, TModule* module = nullptr);
  TListSpinEdit(TWindow* parent, int resourceId, unsigned textLimit = 0, TModule* module = nullptr);

  void ShowPopupMenu() override;
  void SpinUp(double step) override;
  void SpinDown(double step) override;
  void AssessEnable() override;
  void WhenLeaving() override;
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;

  void AddString(char const* text);
  // The localized text of a message id.
  void AddString(int id);
  void RegisterEntries(SpinListData const* table);
  int GetNumItems() const { return Items.GetNumBusySlots(); }
  TString<char> const& GetItem(int index) const { return Items[index]; }

  // The first item equal to the text ignoring case (exact set), else the
  // first that contains it, else 0.
  int GetCurrentValue(bool* exact = nullptr);
  void GetValue(int* value) { *value = GetCurrentValue(); }
  // The registered table's value of the current item when it matches
  // exactly, else that of the first entry.
  int GetIndexedValue(bool* exact = nullptr);
  // An index outside the list leaves the text.
  void SetValue(int index, bool select = false, bool clamp = true);

  HMENU MakeValueMenu();

protected:
  void SetupWindow() override;

private:
  TArray<TString<char>> Items;
  SpinListData const* ListData;
};

#endif
