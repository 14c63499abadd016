// A group box that paints itself: an etched frame whose top line runs through
// the middle of the title, a title in the normal or bold interface font, and
// optionally a check box in front of the title that switches the group on and
// off. Outside its title and check box it lets the mouse through to the
// controls inside the frame.
#ifndef FRAMEWORK_CONTROLS_TGROUPBOXEX_H
#define FRAMEWORK_CONTROLS_TGROUPBOXEX_H

#include "foundation/text/TString.h"
#include "framework/controls/TButton.h"

class TFont;

// Command notification code of a check change, sent at once to the parent.
constexpr unsigned kGroupBoxCheckChanged = 0x87D8;

class UVELLE_API TGroupBoxEx : public TGroupBox {
public:
  enum : int {
    StyleCheckBox = 0x1,
    StyleBoldTitle = 0x2,
  };

  // Over a placeholder of the dialog's template, at the place the dialog
  // gives it.
  TGroupBoxEx(TWindow* parent, int id, int style, bool checked);
  TGroupBoxEx(TWindow* parent, int id, int x, int y, int w, int h, int style, bool checked);
  ~TGroupBoxEx() override;
  static TGroupBoxEx* New(TWindow* parent, int id, int style, bool checked) {
    return new TGroupBoxEx(parent, id, style, checked);
  }

  bool IsChecked() override { return Checked; }
  void SetCheck(bool check) override;
  void Switch() { SetCheck(!Checked); }
  void SetWindowText(char const* text) override;

  char const* GetClassName() override { return "QzGroupBox"; }
  void GetWindowClass(WNDCLASSA& windowClass) override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

  TRect const& GetCheckRect() const { return CheckRect; }
  TRect const& GetTitleRect() const { return TitleRect; }
  TRect const& GetUnderlineRect() const { return UnderlineRect; }
  TRect const& GetFrameRect() const { return FrameRect; }
  TString<char> const& GetShownTitle() const { return Title; }
  bool IsPressed() const { return Pressed; }

  bool EvEraseBkgnd(HDC dc);
  void EvCaptureChanged(HWND capture);
  LRESULT EvNCHitTest(TPoint& point);
  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);
  void EvMouseMove(unsigned modKeys, TPoint& point);
  void EvKillFocus(HWND gaining);
  void EvSetFocus(HWND losing);
  void EvEnable(bool enable);
  LRESULT EvGetDlgCode(MSG* msg);
  void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
  void EvKeyUp(unsigned key, unsigned repeatCount, unsigned flags);
  void EvSize(unsigned sizeType, TSize& size);

protected:
  void Init(int style, bool checked);
  void InitSizes();
  void OnNewState();
  bool IsInsideHotArea(TPoint const& point) const;
  void InvalidateHotArea();
  void SetupWindow() override;

  TRect CheckRect;
  TRect TitleRect;
  TRect GapRect;
  TRect FrameRect;
  TRect UnderlineRect;
  int Style;
  TFont* Font;
  bool Enabled;
  bool Focused;
  bool Pressed;
  bool Checked;
  int DialogUnitX;
  TString<char> Title;

  DECLARE_RESPONSE_TABLE(TGroupBoxEx);
};

#endif
