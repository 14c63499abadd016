// Start-up picture windows. SplashWindow stays up for a minimum time that the
// caller gives when its start-up work is done, or until a click or a key.
// TSplashWindow is a picture with an optional text line and percentage
// gauge, fed while work goes on, that closes itself after a time-out once
// the work is nearly done.
#ifndef FRAMEWORK_CONTROLS_TSPLASHWINDOW_H
#define FRAMEWORK_CONTROLS_TSPLASHWINDOW_H

#include "framework/window/TLayoutWindow.h"
#include "framework/window/TWindow.h"

#include <cstdint>

class TBitmap;
class TDib;
class TGauge;
class TPictureWindow;
class TStatic;

class UVELLE_API SplashWindow : public virtual TWindow {
public:
  // Made and shown at once as a top-level window; the parent is not used.
  SplashWindow(TWindow* parent, int resId, bool grabMouse);
  ~SplashWindow() override;

  // Waits until minimumMs have passed since construction (a click, a key or
  // the display timer ends the wait earlier), then the window goes and the
  // object is deleted.
  void End(unsigned long minimumMs);

  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;
  void EvTimer(WPARAM id);
  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags);

protected:
  void SetupWindow() override;
  void CleanupWindow() override;
  void KillTimers();

  TBitmap* Bitmap;
  std::uint32_t StartTick;
  unsigned WaitTimerId;
  unsigned DisplayTimerId;
  bool GrabsMouse;

private:
  // Set while a handler of the window's own runs: ending then condemns the
  // window instead of deleting it inside its own message.
  bool InOwnHandler;
  void EndFromOwnHandler();

  DECLARE_RESPONSE_TABLE(SplashWindow);
};

class UVELLE_API TSplashWindow : public TLayoutWindow {
public:
  enum TStyle : unsigned {
    FitToPicture = 1,
    WithGauge = 2,
    WithText = 4,
    GrabMouse = 8,
  };

  // The picture window owns the DIB from then on.
  TSplashWindow(TDib& dib, int width, int height, int style, unsigned timeOut,
                char const* title = nullptr, TModule* module = nullptr);
  ~TSplashWindow() override;

  void SetText(char const* text);
  void SetPercentDone(int percent);

  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvTimer(WPARAM id);

protected:
  bool HasStyle(TStyle style) const { return (Style & style) == static_cast<unsigned>(style); }
  unsigned GetStyle() const { return Style; }
  TStatic* GetStatic() const { return TextControl; }
  TGauge* GetGauge() const { return GaugeControl; }
  unsigned GetTimeOut() const { return TimeOut; }
  void SetupWindow() override;
  void CleanupWindow() override;

  unsigned Style;
  TStatic* TextControl;
  TGauge* GaugeControl;
  TPictureWindow* PictureControl;
  unsigned TimeOut;
  bool Captured;

private:
  void CloseIfDone();

  DECLARE_RESPONSE_TABLE(TSplashWindow);
};

#endif
