// The framework's trackbar in two shapes. Depending on a setting of the
// thread it runs as the system trackbar or paints itself: a slot, a ruler of
// ticks and a thumb bitmap, telling its parent of the user's actions with
// scroll messages.
#ifndef FRAMEWORK_CONTROLS_TSLIDER_H
#define FRAMEWORK_CONTROLS_TSLIDER_H

#include "foundation/system/TModule.h"
#include "framework/controls/SliderAxis.h"
#include "framework/controls/TScrollBar.h"

#include <cstdint>

class TDC;
class TRegion;

class UVELLE_API TSlider : public TScrollBar {
public:
  // The code sent when a drag of the thumb starts, after the scroll codes.
  enum { kBeginTrack = 9 };
  // The two-image thumb of the common resources.
  enum { kDefaultThumb = 22060 };

  TSlider(TWindow* parent, int id, int x, int y, int w, int h, TResId thumbResId,
          TModule* module = nullptr);
  TSlider(TWindow* parent, int resourceId, TResId thumbResId, TModule* module = nullptr);
  ~TSlider() override;

  // Values above 1 ask the sliders made afterwards on this thread for the
  // system trackbar.
  static void SetNativeUse(TNativeUse use);

  void GetRange(int& min, int& max) const override;
  int GetPosition() const override;
  void SetRange(int min, int max) override;
  void SetPosition(int position) override;
  void SetPosition(int position, bool redraw);
  void SetRuler(int ticGap, bool snap = false);
  void SetRuler(int const* tics, int count, bool snap = false);
  void SetSel(int start, int end, bool redraw = true);
  void GetSel(int& start, int& end);
  // Clamped into the range and, with snapping, to the nearest tick.
  int SnapPos(int position) const;
  bool IsNative() const { return (NativeUse & kNativeInUse) != 0; }
  int GetRangeLength() const { return Range; }
  TRect GetThumbRect() const { return ThumbRect; }
  int GetTicGap() const { return TicGap; }
  int GetTicCount() const { return TicCount; }
  int GetTic(int index) const { return Tics[index]; }

  virtual int PointToPos(TPoint const& point) = 0;
  virtual TPoint PosToPoint(int position) = 0;
  virtual void NotifyParent(int code, int position) = 0;
  virtual void SetupThumbRgn();
  virtual int HitTest(TPoint& point) = 0;
  virtual void SlideThumb(TDC& dc, int position);
  virtual void PaintRuler(TDC& dc) = 0;
  virtual void PaintSlot(TDC& dc) = 0;
  virtual void PaintThumb(TDC& dc);

  char const* GetClassName() override;

  unsigned EvGetDlgCode(MSG const* msg);
  void EvPaint();
  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvMouseMove(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);
  void EvLButtonDblClk(unsigned modKeys, TPoint& point);
  void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
  void EvSetFocus(HWND lostFocus);
  void EvKillFocus(HWND gainingFocus);

protected:
  void SetupWindow() override;
  // The track the thumb's start travels along, in pixels; 0 or less when
  // the window has no room for it.
  int TrackLength() const;
  // A point past either end of the track (or any point of a range of one
  // value) stands for that end.
  int ClampToRange(int position) const;
  // |Max - Min|, or 1 when they are equal, as wide as it really is.
  std::int64_t Span() const;
  // Along the track: the thumb's start for a position, and the position for
  // a coordinate of the thumb's start (64-bit products, so wide ranges do
  // not overflow).
  int PosToTrack(int position) const;
  int TrackToPos(int coordinate) const;
  // A scroll message to the parent: the code and the position in wParam,
  // the slider's handle in lParam.
  void SendScroll(unsigned message, int code, int position);
  int ThumbWidth() const { return ThumbSize.cx; }
  int ThumbHeight() const { return ThumbSize.cy; }
  void PlaceThumb();
  void PaintFocus(TDC& dc, bool on);
  void FillBackground(TDC& dc, TRect const& rect);
  // Ticks below a horizontal thumb, on both sides of a vertical one.
  void PaintTicks(TDC& dc);
  // The background everywhere but the sunken slot, which runs between the
  // thumb's centres at both ends.
  void PaintAxisSlot(TDC& dc);

  std::int32_t Min;
  std::int32_t Max;
  std::int32_t Range;
  std::int32_t Pos;
  TResId ThumbResId;
  TRect ThumbRect;
  TRegion* ThumbRegion;
  std::int32_t SlotSize;
  std::int32_t TicGap;
  std::int32_t* Tics;
  std::int32_t TicCount;
  bool SnapEnabled;
  std::int32_t SelStart;
  std::int32_t SelEnd;
  bool Sliding;
  COLORREF BkColor;
  TSize ThumbSize;
  // Both shapes have the minimum at the start; the vertical one sets its
  // axis when it is made.
  SliderAxis Axis = kLeftToRight;

private:
  void InitSlider();
  void LoadThumbSize();
  void EndDrag();
  void SetRangeValues(int min, int max);

  DECLARE_RESPONSE_TABLE(TSlider);
};

class UVELLE_API THSlider : public TSlider {
public:
  // A height of 0 becomes 32.
  THSlider(TWindow* parent, int id, int x, int y, int w, int h,
           TResId thumbResId = TResId(kDefaultThumb), TModule* module = nullptr);
  THSlider(TWindow* parent, int resourceId, TResId thumbResId = TResId(kDefaultThumb),
           TModule* module = nullptr);

  int PointToPos(TPoint const& point) override;
  TPoint PosToPoint(int position) override;
  void NotifyParent(int code, int position) override;
  int HitTest(TPoint& point) override;
  void PaintRuler(TDC& dc) override;
  void PaintSlot(TDC& dc) override;
};

class UVELLE_API TVSlider : public TSlider {
public:
  // A width of 0 becomes 32.
  TVSlider(TWindow* parent, int id, int x, int y, int w, int h,
           TResId thumbResId = TResId(kDefaultThumb), TModule* module = nullptr);
  TVSlider(TWindow* parent, int resourceId, TResId thumbResId = TResId(kDefaultThumb),
           TModule* module = nullptr);

  int PointToPos(TPoint const& point) override;
  TPoint PosToPoint(int position) override;
  void NotifyParent(int code, int position) override;
  int HitTest(TPoint& point) override;
  void PaintRuler(TDC& dc) override;
  void PaintSlot(TDC& dc) override;
};

#endif
