// A window that shows a device-independent bitmap at its top-left corner,
// centred or stretched over its client area.
#ifndef FRAMEWORK_CONTROLS_TPICTUREWINDOW_H
#define FRAMEWORK_CONTROLS_TPICTUREWINDOW_H

#include "framework/window/TWindow.h"

class TDib;

class UVELLE_API TPictureWindow : public virtual TWindow {
public:
  enum TDisplayHow { UpperLeft = 0, Center = 1, Stretch = 2 };

  // The window owns the picture. Stretched, it starts at the picture's size.
  TPictureWindow(TWindow* parent, TDib* dib, TDisplayHow how = UpperLeft,
                 char const* title = nullptr, TModule* module = nullptr);
  ~TPictureWindow() override;

  // Answers the previous picture, which the caller owns from then on.
  TDib* SetDib(TDib* dib);
  TDib* GetDib() const { return Dib; }
  void SetHowToDisplay(TDisplayHow how);
  TDisplayHow GetHowToDisplay() const { return HowToDisplay; }

  char const* GetClassName() override { return "UVELLE_PictureWindow"; }
  void GetWindowClass(WNDCLASSA& windowClass) override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

protected:
  TDib* Dib;
  TDisplayHow HowToDisplay;
};

#endif
