// The framework's self-painted faders: a thumb bitmap (three images side by
// side: normal, pressed, disabled) that moves along a slot, with an optional
// ruler, end markers, a keyboard caret, auto-repeating end zones and a
// tracking text. Every user action reaches the parent as a scroll message;
// the parent decides what the value becomes and moves the thumb back through
// SetPosition. The slider works on positions 0 ... span; SetRange's minimum is
// kept as the base offset of the values.
#ifndef FRAMEWORK_CONTROLS_SLIDER_H
#define FRAMEWORK_CONTROLS_SLIDER_H

#include "foundation/core/TDoubleList.h"
#include "foundation/text/TString.h"
#include "framework/controls/SliderAxis.h"
#include "framework/controls/TScrollBar.h"

#include <cstdint>

class TDC;
class TRegion;

class UVELLE_API Slider : public TScrollBar, public TListElement {
public:
  // Thumb colour variants; the popup sliders turn them into bitmap ids, and
  // Automatic lets them choose by the fader's role.
  enum Color {
    Automatic = 0,
    Red = 1,
    Green = 2,
    Blue = 3,
    Yellow = 4,
    Cyan = 5,
    Magenta = 6,
  };
  // Notification codes: the low word of the scroll message.
  enum : int {
    StepToMin = 0,
    StepToMax = 1,
    PageToMin = 2,
    PageToMax = 3,
    ThumbSet = 4,
    ThumbDragged = 5,
    ToMin = 6,
    ToMax = 7,
    ActionEnd = 8,
    DragStart = 9,
  };
  // Slot style bits.
  enum : int {
    PlainSlot = 1,
    FramedSlot = 2,
    BlackFrame = 4,
    LeftShadow = 8,
    TopShadow = 16,
    BottomShadow = 32,
  };
  // Timers: the first delay of an end zone, then its repeat.
  enum : UINT_PTR { kDelayTimer = 1, kRepeatTimer = 2 };
  enum : unsigned { kDelay = 200, kRepeat = 100 };

  using TTrackingTextCallback = TString<char> (*)(long position, void* data);

  Slider(TWindow* parent, int id, int x, int y, int w, int h, int thumbBitmapId,
         TModule* module = nullptr);
  ~Slider() override;

  // The range is 0 ... span whatever minimum SetRange got.
  void GetRange(int& min, int& max) const override;
  int GetPosition() const override;
  // No redraw: the thumb moves at the next SetPosition.
  void SetRange(int min, int max) override;
  // Snapped; the thumb slides there when the window exists.
  void SetPosition(int position) override;
  virtual int GetValue() const;
  void SetValue(int value) { SetPosition(value - BaseOffset); }
  int GetBaseOffset() const { return BaseOffset; }

  // The caret is w x h, centred in the thumb.
  virtual void SetCaretSize(int w, int h);
  // Maps a client point to a position; the point is clamped to the track.
  virtual int PointToPos(TPoint& point) = 0;
  // The thumb's top-left corner for a position.
  virtual TPoint PosToPoint(int position) = 0;
  virtual void NotifyParent(int code, int position) = 0;
  virtual void SetupThumbRgn();
  // A notification code: 5 in the thumb, 0 and 1 in the end zones, else 4
  // with the point moved so that the thumb centres on it.
  virtual int HitTest(TPoint& point) = 0;
  virtual void SlideThumb(TDC& dc, int position);
  virtual void PaintSlot(TDC& dc) = 0;
  virtual void PaintThumb(TDC& dc);

  void SetRuler(int step, bool snap, int reserved = 0, int tickPercent = 50);
  void SetSlotStyle(int style, int slotWidth = 17, int startMargin = 3, int endMargin = 3);
  void SetPlusMinus(int show, int offset);
  void UseTrueSystemColors(bool use) { TrueSystemColors = use; }
  void SetTrackingTextCallback(TTrackingTextCallback callback, void* data);
  // Codes 0, 1, 2, 3, 6 and 7 reach the parent as if the user had asked.
  void SendCommand(unsigned code);
  // Clamped to 0 ... span and, with snap on, to the nearest ruler step.
  int SnapPos(int position) const;

  int GetToken() const { return Token; }
  void SetToken(int token) { Token = token; }
  void DisableKeyboard(bool disable) { KeyboardDisabled = disable; }
  bool IsKeyboardDisabled() const { return KeyboardDisabled; }
  int GetRulerStep() const { return RulerStep; }
  bool IsSnapping() const { return Snap; }
  bool IsTracking() const { return Tracking; }
  bool IsVertical() const { return Vertical; }
  int GetSlotStyle() const { return SlotStyle; }
  int GetPlusMinus() const { return PlusMinus; }
  int GetThumbBitmapId() const { return ThumbBitmapId; }
  TRect const& GetThumbRect() const { return ThumbRect; }
  TRect const& GetCaretRect() const { return CaretRect; }
  // Pixels the thumb's start can travel; 0 or less when the window is too
  // small.
  int TrackLength() const;

  LRESULT EvGetDlgCode(MSG* msg);
  bool EvEraseBkgnd(HDC dc);
  void EvPaint();
  void EvSize(unsigned sizeType, TSize& size);
  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvLButtonDblClk(unsigned modKeys, TPoint& point);
  void EvMouseMove(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);
  void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
  void EvSetFocus(HWND lost);
  void EvKillFocus(HWND gaining);
  void EvTimer(UINT_PTR id);
  void EvEnable(bool enabled);

protected:
  void SetupWindow() override;

  // The thumb bitmap's module: the given one when it holds the picture,
  // else the common resource module.
  HINSTANCE ThumbModule() const;
  // The module that holds the bitmap, searched as the thumb's.
  HINSTANCE BitmapModule(int id) const;
  // One end marker of the PlusMinus bitmap (the minimum end's image, then
  // the maximum end's, side by side); (0, 0) when no module holds one, and
  // the markers are drawn as triangles.
  TSize MarkerSize() const;
  // Lays the image of the minimum (0) or maximum (1) end on the slot with
  // its top-left corner at at.
  void PaintMarker(TDC& dc, int image, TPoint const& at);
  // The colours the parent gives the slider on this DC.
  void GetBkColor(TDC& dc);
  // The face colour of the fill, the true system one when asked.
  COLORREF SysColor(int index) const;
  // Draws the plain (bit 1) or framed (bit 2) slot and fills the rest of
  // the client with the face colour.
  void PaintSlotAndFill(TDC& dc, TRect const& slot);
  // Frame and edge shadows of style bits 4 to 32.
  void PaintControlEdges(TDC& dc);
  // A tick: a dark line and a light one beside it.
  void PaintTick(TDC& dc, int x1, int y1, int x2, int y2, int dx, int dy);
  // The thumb follows the mouse: the snapped position of the point less the
  // grab offset.
  int DragPosition(TPoint const& point);
  void ShowTrackingText();
  void EndRepeat();
  // The shapes' geometry, read along their axis: vertical sliders have the
  // maximum at the top, horizontal ones the minimum at the left.
  SliderAxis Axis() const { return Vertical ? kBottomToTop : kLeftToRight; }
  // The thumb from its bitmap (one third of its width), centred across the
  // slot.
  void FitThumb();
  int AxisPointToPos(TPoint& point) const;
  TPoint AxisPosToPoint(int position) const;
  int AxisHitTest(TPoint& point) const;
  void NotifyAlongAxis(int code, int position);
  // The slot between the thumb's centres at both ends, SlotWidth across.
  TRect SlotRect() const;

  bool KeyboardDisabled;
  std::int32_t Token;
  std::int32_t BaseOffset;
  std::int32_t RangeLow;
  std::int32_t RangeHigh;
  std::int32_t Divisor;
  std::int32_t Position;
  std::int32_t ThumbBitmapId;
  TRect ThumbRect;
  TRegion* ThumbRegion;
  TRect CaretRect;
  std::int32_t RulerStep;
  bool Snap;
  // Whether SetRuler chose the step; until then SetRange adapts it.
  bool RulerSet = false;
  static constexpr std::int32_t kDefaultRulerStep = 10;
  bool Tracking;
  bool JumpPending;
  std::int32_t RepeatCode;
  UINT_PTR RepeatTimer;
  std::int32_t SlotStyle;
  std::int32_t RulerReserved;
  std::int32_t SlotWidth;
  std::int32_t StartMargin;
  std::int32_t EndMargin;
  std::int32_t TickPercent;
  std::int32_t PlusMinus;
  std::int32_t PlusMinusOffset;
  bool SettingUp;
  bool Vertical;
  bool TrueSystemColors;
  TTrackingTextCallback TrackingTextCallback;
  void* TrackingTextData;
  TModule* ThumbSource;

  DECLARE_RESPONSE_TABLE(Slider);
};

// Top = maximum.
class UVELLE_API VerticalSlider : public Slider {
public:
  VerticalSlider(TWindow* parent, int id, int x, int y, int w, int h, int thumbBitmapId,
                 TModule* module = nullptr);

  int PointToPos(TPoint& point) override;
  TPoint PosToPoint(int position) override;
  void NotifyParent(int code, int position) override;
  int HitTest(TPoint& point) override;
  void PaintSlot(TDC& dc) override;
};

// Left = minimum.
class UVELLE_API HorizontalSlider : public Slider {
public:
  HorizontalSlider(TWindow* parent, int id, int x, int y, int w, int h, int thumbBitmapId,
                   TModule* module = nullptr);

  int PointToPos(TPoint& point) override;
  TPoint PosToPoint(int position) override;
  void NotifyParent(int code, int position) override;
  int HitTest(TPoint& point) override;
  void PaintSlot(TDC& dc) override;
};

#endif
