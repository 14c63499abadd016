// Gadgets: small window-less elements of a gadget window (tool bar buttons,
// text panes, separators, grips). A gadget keeps its bounds in the window's
// client coordinates, its borders and margins, its enable and visibility
// state, and answers hit tests; its window lays it out, paints it through it
// and hands it the mouse in its own coordinates. Every gadget lives on the
// heap and is deleted by its gadget window.
#ifndef FRAMEWORK_GADGETS_TGADGET_H
#define FRAMEWORK_GADGETS_TGADGET_H

#include "foundation/core/Geometry.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"

#include <cstdint>

class TDC;
class TGadget;
class TGadgetWindow;

// What every gadget reports to the thread's docking setup manager, which
// keeps the user's speed bars in step with the gadgets that exist.
enum EGadgetAction { GadgetCreated = 0, GadgetRemoved = 1 };
// The manager lives above the gadgets and puts its OnGadgetAction here; a
// gadget calls it only while the thread has a manager.
using TGadgetActionHook = int (*)(EGadgetAction action, TGadget* gadget, int id);
UVELLE_API void SetGadgetActionHook(TGadgetActionHook hook);

// Margins around a gadget's contents or a window's gadgets.
struct UVELLE_API TGadgetMargins {
  enum TUnits { Pixels = 0, LayoutUnits = 1, BorderUnits = 2 };

  TGadgetMargins() = default;
  // Only the low 8 bits of each value are kept.
  TGadgetMargins(TUnits units, int left, int right, int top, int bottom)
      : Units(units), Left(static_cast<std::int8_t>(left)), Right(static_cast<std::int8_t>(right)),
        Top(static_cast<std::int8_t>(top)), Bottom(static_cast<std::int8_t>(bottom)) {}

  // Layout units are eighths of the font height, rounded; border units the
  // system's border widths. Other units leave the outputs untouched.
  void GetPixels(int& left, int& right, int& top, int& bottom, int fontHeight) const;

  TUnits Units = LayoutUnits;
  std::int8_t Left = 0;
  std::int8_t Right = 0;
  std::int8_t Top = 0;
  std::int8_t Bottom = 0;
};

class UVELLE_API TGadget {
public:
  // The border painter's numbering; 4 to 9 are two units wide.
  enum TBorderStyle {
    None = 0,
    Plain = 1,
    Raised = 2,
    Recessed = 3,
    Embossed = 4,
    Grooved = 5,
    ButtonUp = 6,
    ButtonDn = 7,
    WndRaised = 8,
    WndRecessed = 9,
  };
  struct TBorders {
    std::uint8_t Left = 0;
    std::uint8_t Right = 0;
    std::uint8_t Top = 0;
    std::uint8_t Bottom = 0;
  };
  // The framework's own gadgets.
  enum : int { kSizeGripId = 30007, kFlatHandleId = 30008 };

  explicit TGadget(int id = 0, TBorderStyle style = None);
  virtual ~TGadget();
  TGadget(TGadget const&) = delete;
  TGadget& operator=(TGadget const&) = delete;

  // Ids 0, -1 and 30000 to 30999 belong to the framework and get no tooltip.
  static bool IsReservedId(int id) { return id == 0 || id == -1 || (id >= 30000 && id <= 30999); }

  virtual void SetEnabled(bool enabled);
  // horizontal: the window lays out horizontally or in rows.
  virtual void GetDesiredSize(TSize& size, bool horizontal);
  virtual void SetBounds(TRect const& bounds);
  virtual void OnIdle();
  virtual void CommandEnable() {}
  virtual void SysColorChange() {}
  virtual bool GetToolTipText(TString<char>* text) const;
  virtual void Created();
  virtual void Inserted() {}
  virtual void Moved();
  virtual void Removed();
  // The point is relative to the gadget's top-left corner.
  virtual bool PtIn(TPoint const& point) const;
  virtual void Paint(TDC& dc);
  virtual void PaintBorder(TDC& dc, bool erase);
  // Mouse points are relative to the gadget's top-left corner.
  virtual void MouseEnter(unsigned modKeys, TPoint& point);
  virtual void MouseMove(unsigned, TPoint&) {}
  virtual void MouseLeave(unsigned modKeys, TPoint& point);
  virtual void LButtonDown(unsigned modKeys, TPoint& point);
  virtual void RButtonDown(unsigned modKeys, TPoint& point);
  virtual void LButtonUp(unsigned modKeys, TPoint& point);
  virtual void RButtonUp(unsigned modKeys, TPoint& point);

  int GetId() const { return Id; }
  TGadgetWindow* GetGadgetWindow() const { return Window; }
  TGadget* NextGadget() const { return Next; }
  TBorders const& GetBorders() const { return Borders; }
  TGadgetMargins const& GetMargins() const { return Margins; }
  // The gadget's rectangle in the window's client coordinates.
  TRect const& GetBounds() const { return Bounds; }
  TBorderStyle GetBorderStyle() const { return BorderStyle; }
  bool GetEnabled() const { return (Flags & FlagEnabled) != 0; }
  bool IsVisible() const { return (Flags & FlagVisible) != 0; }
  // Neither repaints nor relays out.
  void SetVisible(bool visible) { SetFlagBit(FlagVisible, visible); }
  bool IsEndOfRow() const { return (Flags & FlagEndOfRow) != 0; }
  void SetEndOfRow(bool end) { SetFlagBit(FlagEndOfRow, end); }
  bool IsMouseOver() const { return InMouse; }
  void SetInMouse(bool in) { InMouse = in; }
  int GetAltCommand() const { return AltCommand; }
  void SetAltCommand(int command) { AltCommand = command; }
  int GetRowExtent() const { return RowExtent; }
  bool GetWideAsPossible() const { return WideAsPossible; }
  void SetWideAsPossible(bool wide) { WideAsPossible = wide; }
  bool GetStretch() const { return Stretch; }
  void SetStretch(bool stretch) { Stretch = stretch; }
  bool GetClip() const { return Clip; }
  void SetClip(bool clip) { Clip = clip; }
  bool GetHideWhenRectangular() const { return HideWhenRectangular; }
  void SetHideWhenRectangular(bool hide) { HideWhenRectangular = hide; }
  bool GetTrackMouse() const { return TrackMouse; }

  void SetBorders(TBorders const& borders, bool relayout = true);
  void SetMargins(TGadgetMargins const& margins);
  void SetBorderStyle(TBorderStyle style);
  void SetShrinkWrap(bool width, bool height);
  void SetSize(TSize const& size);
  // Margins in pixels plus the border widths; all 0 outside a window.
  void GetOuterSizes(int& left, int& right, int& top, int& bottom) const;
  // In the gadget's own coordinates.
  void GetInnerRect(TRect& rect) const;

protected:
  // Only when the window's handle exists; r is in the gadget's coordinates.
  virtual void InvalidateRect(TRect const& rect, bool erase = true);
  void Invalidate(bool erase = true);
  virtual void Update();

  bool Clip = false;
  bool WideAsPossible = false;
  bool Stretch = false;
  bool ShrinkWrapWidth = true;
  bool ShrinkWrapHeight = true;
  bool HideWhenRectangular = false;
  int RowExtent = 0;
  TBorders Borders;
  TGadgetWindow* Window = nullptr;
  TRect Bounds{0, 0, 0, 0};
  TBorderStyle BorderStyle = None;
  TGadgetMargins Margins;
  bool TrackMouse = false;
  bool InMouse = false;
  int Id;
  int AltCommand;
  TGadget* Next = nullptr;

private:
  enum : std::uint16_t { FlagEnabled = 0x1, FlagVisible = 0x2, FlagEndOfRow = 0x4 };
  void SetFlagBit(std::uint16_t bit, bool on) {
    Flags = static_cast<std::uint16_t>(on ? (Flags | bit) : (Flags & ~bit));
  }
  std::uint16_t Flags = FlagEnabled | FlagVisible;

  friend class TGadgetList;
  friend class TGadgetWindow;
};

// Space between gadgets; in flat style an etched line across the bar.
class UVELLE_API TSeparatorGadget : public TGadget {
public:
  // A negative size asks for that many pixels along the bar; 0 or a
  // positive one asks for nothing but sets the first bounds.
  explicit TSeparatorGadget(bool noPaint = false, int size = 0, int id = 0);

  void Inserted() override;
  void GetDesiredSize(TSize& size, bool horizontal) override;
  void Paint(TDC& dc) override;

  // The size asked for along the bar, 0 for none.
  int GetRequestedSize() const { return RequestedSize; }
  // The size the separator was built with, without its sign.
  int GetSize() const { return BuiltSize; }
  bool IsInvisible() const { return NoPaint; }

private:
  int RequestedSize;
  int BuiltSize;
  bool NoPaint;
};

// The grip at the start of a dockable bar: two raised bars across it.
class UVELLE_API TFlatHandleGadget : public TGadget {
public:
  TFlatHandleGadget();
  void GetDesiredSize(TSize& size, bool horizontal) override;
  void Paint(TDC& dc) override;
};

// The size grip in the corner of a status bar; invisible until the bar
// shows it.
class UVELLE_API TSizeGripGadget : public TGadget {
public:
  explicit TSizeGripGadget(int id = kSizeGripId);
  void Paint(TDC& dc) override;
};

#endif
