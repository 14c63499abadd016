// The popup fader panel that both popup sliders are made of: a popup frame
// next to the edited window holding a master fader and digit faders, their
// make and settings, the automatic custom range, the placement, the fader
// ids, the orientation preference and the closing keys. What the faders mean
// is the adapter's; what they edit is a target read and written through two
// functions, so that the spin edits, the edit units and a plain callback are
// served alike.
#ifndef FRAMEWORK_VALUEEDIT_FADERPANEL_H
#define FRAMEWORK_VALUEEDIT_FADERPANEL_H

#include "foundation/core/TDoubleList.h"
#include "framework/controls/Slider.h"
#include "framework/window/TWindow.h"

#include <cstdint>

class PopupFrame;
class TConfig;

// The value a fader panel edits.
class UVELLE_API FaderTarget {
public:
  virtual ~FaderTarget() = default;
  virtual double ReadValue() const = 0;
  // code is the fader's notification: Slider::ActionEnd ends a move.
  virtual void WriteValue(double value, WPARAM code) = 0;
};

class UVELLE_API FaderPanel : public virtual TWindow {
public:
  using TChangeCallback = void (*)(int value);
  using TCloseCallback = void (*)();
  // Fader ids: the master fader (or the only one) and the first definition
  // fader; ten definition faders have handlers.
  enum : int { kMasterId = 10000, kFirstFaderId = 10001, kLastFaderId = 10010 };

  ~FaderPanel() override;

  // The thumb bitmap of a fader's colour.
  static int ThumbBitmapId(Slider::Color color, bool master, double step, bool hasDefinition,
                           bool horizontal);
  // The first digit definition kept gets a range fitted to low ... high;
  // false drops one whose step is too coarse for the range.
  static bool FitCustomRange(double step, double low, double high, int customRangeMode, int& min,
                             int& max);

  bool HoldFocusHWnd(HWND losing, HWND gaining) override;

  int GetSliderCount() const { return SliderCount; }
  Slider* GetSlider(int index) const;
  int GetMasterIndex() const { return MasterIndex; }
  bool HasVerticalFaders() const { return VerticalFaders; }
  virtual bool IsClosing() const { return false; }

  void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
  void EvSysKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
  void EvKillFocus(HWND gaining);
  // The master fader (or the only one) moved: its value goes to the target,
  // or to the change callback in the callback form.
  void UpdateSpinControl0(WPARAM code);
  // A definition fader moved: the sum of the digits goes to the target.
  void UpdateSpinControl(WPARAM code);

protected:
  // What the panel needs of one definition, whatever its kind.
  struct TFaderSpec {
    int Min;
    int Max;
    double Step;
    bool Master;
    Slider::Color Color;
  };
  // What the faders are built over.
  struct TFaderRange {
    // Null (or empty): one fader over Min ... Max.
    TDoubleList* Definitions;
    int Min;
    int Max;
    // The range the first digit definition kept is fitted to, when Fit.
    double Low;
    double High;
    int CustomRangeMode;
    bool Fit;
  };

  // Without a target (the callback form) the fader starts at the position
  // BuildFaders is given and reports to onChange; an adapter that edits
  // something sets Target before it builds the faders.
  FaderPanel(TChangeCallback onChange, TCloseCallback onClose);

  // The panel in a new popup frame, created and shown.
  static PopupFrame* OpenFrame(FaderPanel* panel);
  static void LoadOrientation(TConfig& config, char const* name, bool& horizontal);
  static void SaveOrientation(TConfig& config, char const* name, bool horizontal);

  // Makes one fader a definition (or one fader without) and places each at
  // the target's value, or at position without a target.
  void BuildFaders(TFaderRange const& range, int position, bool horizontal);
  bool IsFader(HWND window) const;
  // Every fader but except to the target's value.
  void PositionFaders(int except);
  void SetupWindow() override;

  // The adapter's side.
  virtual TFaderSpec Describe(TListElement const& definition) const = 0;
  // The panel's own copy of a definition with the fader's range.
  virtual TListElement* CopyDefinition(TListElement const& definition, int min, int max) const = 0;
  virtual int ThumbFor(TFaderSpec const* spec, bool horizontal) const;
  // A fader was made for a definition (null without).
  virtual void FaderMade(Slider& fader, TListElement const* definition);
  // The fader value a fader takes for the target's value.
  virtual int FaderPosition(int index, double value) = 0;
  // The value the master fader (or the only one) stands for.
  virtual double MasterToValue(Slider const& fader) = 0;
  // The value the definition faders stand for; false leaves it unwritten.
  virtual bool DigitsToValue(double& value) = 0;
  // A move of the master (or of a definition fader) ended and was written.
  virtual void MoveEnded(bool fromMaster) = 0;
  // The window the panel is placed beside; null: on the cursor.
  virtual HWND PlacedBeside() const = 0;
  // The panel was placed right of or below that window (afterWindow), or
  // left of or above it.
  virtual void Placed(bool afterWindow);
  virtual void ClosePanel() = 0;

  FaderTarget* Target;
  TDoubleList Definitions;
  TDoubleList Sliders;
  std::int32_t MasterIndex;
  bool VerticalFaders;
  // Ctrl held keeps the panel open, for dragging with it.
  bool CtrlKeepsOpen;
  TChangeCallback OnChange;
  TCloseCallback OnClose;
  std::int32_t SliderCount;

private:
  DECLARE_RESPONSE_TABLE(FaderPanel);
};

#endif
