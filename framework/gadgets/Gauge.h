// The progress gauge of the status bar's progress display, also placed in
// the program's own windows: a bar over the 3-D face with the caption, used
// as a printf format for the value, drawn over it in two colours so that it
// reads over both parts; animated stripe, block and ramp modes run on a
// 100 ms timer.
#ifndef FRAMEWORK_GADGETS_GAUGE_H
#define FRAMEWORK_GADGETS_GAUGE_H

#include "framework/UvelleApi.h"
#include "framework/controls/TGauge.h"
#include "framework/graphics/TColor.h"

class TBitmap;

class UVELLE_API Gauge : public TGauge {
public:
  // 2: the base gauge's sunken border; others: a shadow frame.
  enum EBorderStyle { NoBorder = 0, FrameBorder = 1, SunkenBorder = 2 };
  enum EMode {
    Bar = 0,
    Inverted = 1,
    StripesLeft = 2,
    StripesRight = 3,
    SlidingBlock = 4,
    RampWithText = 5,
    Ramp = 6,
    Range = 7,
  };
  enum : UINT_PTR { kTimerId = 1 };

  // A width of 0 is the title's width + 20, a height of 0 its height.
  Gauge(TWindow* parent, char const* title, int id, EBorderStyle style, int width = 0,
        int height = 0);
  ~Gauge() override;

  // Clamped to the range; false when the value does not change.
  bool SetValue(int value);
  // The highlighted range of the range mode; false when unchanged.
  bool SetValue(int from, int to);
  void SetMode(EMode mode);
  EMode GetMode() const { return Mode; }
  UINT_PTR GetTimerId() const { return TimerId; }
  // The text the gauge shows for its value now (empty without a caption).
  TString<char> GetText() const;

  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;
  void PaintBorder(TDC& dc) override;
  void EvTimer(UINT_PTR id);

protected:
  void CleanupWindow() override;

private:
  // The font of the main frame's status bar, else the interface font.
  static HFONT TextFont();
  void DrawText(TDC& dc, TRect const& work, COLORREF color, TRect const* clip);
  void DeleteBitmaps();
  TBitmap* LoadBitmap(int id);

  EBorderStyle BorderStyle;
  EMode Mode = Bar;
  UINT_PTR TimerId = 0;
  int StripeOffset = 0;
  TBitmap* StripesLeftBitmap = nullptr;
  TBitmap* StripesRightBitmap = nullptr;
  TBitmap* PatternBitmap = nullptr;
  TBitmap* BlockBitmap = nullptr;
  int BlockPos = -4;
  TRect BarRect{0, 0, 0, 0};
  TColor SecondColor{0, 0, 128};
  int RangeFrom = 0;
  int RangeTo = 0;

  DECLARE_RESPONSE_TABLE(Gauge);
};

#endif
