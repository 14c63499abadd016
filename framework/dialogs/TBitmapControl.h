// A control of a dialog template that shows a bitmap resource with its
// palette, framed or not, and takes the picture's size. TBitmapControlEx
// scrolls its dialog's lines of text upward over a part of the picture and
// closes the dialog on a click.
#ifndef FRAMEWORK_DIALOGS_TBITMAPCONTROL_H
#define FRAMEWORK_DIALOGS_TBITMAPCONTROL_H

#include "framework/controls/TControl.h"
#include "framework/graphics/TGdiBase.h"

class TBitmap;
class TBitmapDialog;
class TDib;
class TPalette;

class UVELLE_API TBitmapControl : public TControl {
public:
  enum Style { NoFrame = 0, ThinFrame = 1, SunkenFrame = 2, RaisedFrame = 3 };

  // Binds the control with that id in the parent's dialog template.
  TBitmapControl(TWindow* parent, int id, int resId, Style style, TModule* module = nullptr);
  ~TBitmapControl() override;

  // The size used when there is no picture.
  void SetFixedSize(TSize const& size) { Size = size; }
  // The window keeps its size.
  void SetNewBitmap(HBITMAP bitmap, EAutoDelete autoDelete);
  void UpdatePalette();
  TRect const& GetImageRect() const { return ImageRect; }

  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

protected:
  void SetupWindow() override;
  void CleanupWindow() override;
  void Reset();

  Style FrameStyle;
  TDib* Dib;
  TBitmap* Bitmap;
  TPalette* Palette;
  int ResId;
  TSize Size;
  TRect ImageRect;
};

class UVELLE_API TBitmapControlEx : public TBitmapControl {
public:
  TBitmapControlEx(TBitmapDialog* owner, int id, int resId, Style style, TModule* module = nullptr);
  ~TBitmapControlEx() override;

  int GetScrollY() const { return ScrollY; }
  // One step of the scroll; the timer runs it every 100 ms.
  void ScrollTick();

  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvTimer(WPARAM id);

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

  unsigned TimerId;
  TBitmapDialog* Owner;
  int ScrollY;
  TBitmap* Background;

  DECLARE_RESPONSE_TABLE(TBitmapControlEx);
};

#endif
