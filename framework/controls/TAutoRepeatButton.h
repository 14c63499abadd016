// A push button that, while the left mouse button is held on it, sends its
// command to its parent again and again, first slowly and then faster, and
// tells the parent when the press starts and ends.
#ifndef FRAMEWORK_CONTROLS_TAUTOREPEATBUTTON_H
#define FRAMEWORK_CONTROLS_TAUTOREPEATBUTTON_H

#include "framework/controls/TButton.h"

// Posted to the parent: wParam 1 when a press starts, 0 when it ends; lParam
// the button's id.
constexpr UINT kAutoRepeatMessage = 0x87D2;

class UVELLE_API TAutoRepeatButton : public TButton {
public:
  TAutoRepeatButton(TWindow* parent, int id, char const* text, int x, int y, int w, int h,
                    bool isDefault = false, TModule* module = nullptr);
  TAutoRepeatButton(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~TAutoRepeatButton() override;

  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvLButtonDblClk(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);
  void EvTimer(WPARAM id);
  void EvCaptureChanged(HWND capture);

protected:
  void CleanupWindow() override;

  int Count;
  unsigned TimerId;
  bool Released;

private:
  void FreeTimer();
  void StartTimer(unsigned id, unsigned period);
  void SendCommand();

  DECLARE_RESPONSE_TABLE(TAutoRepeatButton);
};

#endif
