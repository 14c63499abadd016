// Button gadgets: a glyph (or a short text) in a button face, pressed with
// the mouse, with a state (up, down, indeterminate) that exclusive groups and
// toggles keep, enabled, checked and re-imaged at idle by its command
// enabler, and a command posted to its window on release. Menu buttons open
// a speed menu instead; pattern buttons draw cells of a bitmap pattern
// without a face.
#ifndef FRAMEWORK_GADGETS_TBUTTONGADGET_H
#define FRAMEWORK_GADGETS_TBUTTONGADGET_H

#include "foundation/system/TModule.h"
#include "framework/UvelleApi.h"
#include "framework/gadgets/TGadget.h"
#include "framework/graphics/TCelArray.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/window/TCommandEnabler.h"

class TDib;

class UVELLE_API TButtonGadget : public TGadget {
public:
  enum TType {
    Command = 0,
    MenuButton = 1,
    Exclusive = 2,
    NonExclusive = 3,
    SemiExclusive = 4,
    Display = 6,
  };
  enum TState { Up = 0, Down = 1, Indeterminate = 2 };

  // With sharedGlyph, glyph is the cell of the window's shared strip;
  // otherwise it is a glyph resource id of the window's module.
  TButtonGadget(int glyph, int id, TType type = Command, bool enabled = false, TState state = Up,
                bool sharedGlyph = false);
  ~TButtonGadget() override;

  // An enabled command button whose tooltip and command go through the
  // speed-menu callback first.
  static TButtonGadget* NewCommandButton(int resId, int id, TSpeedMenuCallback callback,
                                         TSpeedMenuGerm const* germs, LONG_PTR cookie);

  void GetDesiredSize(TSize& size, bool horizontal) override;
  void SetBounds(TRect const& bounds) override;
  void CommandEnable() override;
  void SysColorChange() override;
  bool GetToolTipText(TString<char>* text) const override;
  void Paint(TDC& dc) override;
  void MouseEnter(unsigned modKeys, TPoint& point) override;
  void MouseMove(unsigned modKeys, TPoint& point) override;
  void MouseLeave(unsigned modKeys, TPoint& point) override;
  void LButtonDown(unsigned modKeys, TPoint& point) override;
  void LButtonUp(unsigned modKeys, TPoint& point) override;
  void RButtonUp(unsigned modKeys, TPoint& point) override;

  // The caller deletes the bitmap through ReleaseGlyphDib.
  virtual TDib* GetGlyphDib();
  virtual void ReleaseGlyphDib(TDib* dib);
  virtual void BuildCelArray();
  virtual void BeginPressed(TPoint& point);
  virtual void CancelPressed(TPoint& point, bool inMouse);
  virtual void Activate(TPoint& point, bool rightButton);

  int GetResId() const { return ResId; }
  int GetGlyphIndex() const { return GlyphIndex; }
  bool IsSharedGlyph() const { return (Bits & BitSharedGlyph) != 0; }
  TState GetButtonState() const { return State; }
  void SetButtonState(TState state);
  TType GetButtonType() const { return Type; }
  bool GetNotchCorners() const { return (Bits & BitNotchCorners) != 0; }
  void SetNotchCorners(bool notch = true) { SetBit(BitNotchCorners, notch); }
  bool GetAntialiasEdges() const { return (Bits & BitAntialias) != 0; }
  void SetAntialiasEdges(bool antialias = true) { SetBit(BitAntialias, antialias); }
  bool IsPressed() const { return (Bits & BitPressed) != 0; }
  bool IsHovered() const { return (Bits & BitHovered) != 0; }
  bool IsStateChanged() const { return (Bits & BitStateChanged) != 0; }
  TString<char> const& GetText() const { return Text; }
  void SetText(char const* text) { Text = text ? text : ""; }
  TPoint GetGlyphOrigin() const { return GlyphOrigin; }
  TCelArray* GetOwnCelArray() const { return OwnCelArray; }
  void SetNewImage(TResId resId, bool repaint = true);
  void BindMenu(TSpeedMenuCallback callback, TSpeedMenuGerm const* germs, LONG_PTR cookie) {
    MenuCallback = callback;
    MenuGerms = germs;
    MenuCookie = cookie;
  }

protected:
  enum : std::uint8_t {
    BitNotchCorners = 0x1,
    BitPressed = 0x2,
    BitAntialias = 0x4,
    BitSharedGlyph = 0x8,
    BitHovered = 0x10,
    BitStateChanged = 0x20,
  };
  void SetButtonType(TType type) { Type = type; }
  void SetBit(std::uint8_t bit, bool on) {
    Bits = static_cast<std::uint8_t>(on ? (Bits | bit) : (Bits & ~bit));
  }
  // The strip that holds this button's glyph.
  TCelArray* GlyphStrip() const;
  void ChangeState(TState state);
  // Shows the speed menu under the button and runs the chosen command;
  // anyClose: a menu of any button closed just now blocks it, not only
  // this button's own.
  void RunMenu(TPoint& point, long flags, bool anyClose);

  TString<char> Text;
  int ResId;
  TCelArray* OwnCelArray = nullptr;
  TSpeedMenuCallback MenuCallback = nullptr;
  TSpeedMenuGerm const* MenuGerms = nullptr;
  LONG_PTR MenuCookie = 0;
  TPoint GlyphOrigin{0, 0};
  TState State;
  TType Type;
  std::uint8_t Bits;
  int GlyphIndex;

private:
  void CheckExclusively();
};

class UVELLE_API TButtonGadgetEnabler : public TCommandEnabler {
public:
  TButtonGadgetEnabler(HWND receiver, TButtonGadget* button);

  void Enable(bool enable = true) override;
  void SetText(char const*) override {}
  // 0 up, 1 down, 2 indeterminate (the low byte counts).
  void SetCheck(int state);
  void SetCheck(bool check) override { SetCheck(check ? 1 : 0); }
  void SetImage(int resId) override;
  void SetRadioCheck(bool check) override { SetCheck(check ? 1 : 0); }
  void SetDefault() override {}

private:
  TButtonGadget* Button;
};

// A text button that opens a speed menu and sends no command of its own.
class UVELLE_API TMenuButtonGadget : public TButtonGadget {
public:
  TMenuButtonGadget(int textId, TSpeedMenuCallback callback, TSpeedMenuGerm const* germs,
                    LONG_PTR cookie);
  TMenuButtonGadget(char const* text, TSpeedMenuCallback callback, TSpeedMenuGerm const* germs,
                    LONG_PTR cookie);
  void BeginPressed(TPoint& point) override;

  // A press within this time of its own menu closing does not reopen it.
  static constexpr DWORD kReopenDelay = 200;
};

// A glyph command button that also opens a speed menu.
class UVELLE_API TBitmapButtonGadgetForMenu : public TButtonGadget {
public:
  TBitmapButtonGadgetForMenu(TResId resId, int id, TSpeedMenuCallback callback,
                             TSpeedMenuGerm const* germs, LONG_PTR cookie);
  void BeginPressed(TPoint& point) override;
};

// A button drawn only from the state cells of a bitmap pattern.
class UVELLE_API TButtonGadgetEx : public TButtonGadget {
public:
  TButtonGadgetEx(TBitmapPattern const& pattern, int id, TType type = Command);
  void BuildCelArray() override;
  void Paint(TDC& dc) override;
  // The cell the button shows now.
  int CurrentCell() const;

private:
  TBitmapPattern Pattern;
};

#endif
