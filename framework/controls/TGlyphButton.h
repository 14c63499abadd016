// A push button that paints itself: a face with an optional picture (the
// glyph) and its text, laid out side by side in one of three styles, with
// pressed, checked, disabled, focused and default looks, an optional check
// look and an optional blinking glyph. TBtnBitmap is a glyph whose face colour
// follows the system's button face.
#ifndef FRAMEWORK_CONTROLS_TGLYPHBUTTON_H
#define FRAMEWORK_CONTROLS_TGLYPHBUTTON_H

#include "foundation/system/TModule.h"
#include "framework/controls/TButton.h"
#include "framework/graphics/TBitmap.h"

#include <cstdint>

class TFont;

class UVELLE_API TBtnBitmap : public TBitmap {
public:
  TBtnBitmap(HINSTANCE instance, TResId resource, TColor const& faceColor,
             bool useLightFace = false);
  TBtnBitmap(HBITMAP bitmap, TColor const& faceColor, EAutoDelete autoDelete = OwnHandle);

  // Recolours the pixels of the face colour to the system's current face.
  void UpdateFaceColor();
  static void MapColor(TDC& dc, TDC& srcDc, TColor const& newColor, TColor const& oldColor,
                       int width, int height, bool realSysColor);
  TColor GetFaceColor() const { return FaceColor; }

protected:
  TColor FaceColor;
  bool UseLightFace;
};

class UVELLE_API TGlyphButton : public TButton {
public:
  enum TGlyphType {
    GlyphNormal = 0,
    GlyphType1 = 1,
    GlyphType2 = 2,
    GlyphDisabled = 3,
    GlyphPressed = 4,
    GlyphKept = 5,
    GlyphChecked = 6,
    GlyphBlink = 7,
  };
  enum TLayoutStyle {
    LayoutNone = 0,
    LayoutSpread = 1,
    LayoutGlyphLeft = 2,
    LayoutGlyphRight = 3,
  };
  enum : std::uint32_t {
    FlagPressed = 0x001,
    FlagFocused = 0x002,
    FlagDefault = 0x004,
    FlagDisabled = 0x008,
    FlagShowText = 0x010,
    FlagHasGlyph = 0x020,
    FlagCheckable = 0x040,
    FlagChecked = 0x080,
    FlagBlinkPhase = 0x100,
  };

  TGlyphButton(TWindow* parent, int id, char const* text, int x, int y, int w, int h,
               bool isDefault = false, TModule* module = nullptr);
  TGlyphButton(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~TGlyphButton() override;

  // The button owns the glyph; types 1 and 2 keep nothing.
  void SetGlyph(TBitmap* bitmap, TGlyphType type = GlyphNormal);
  void SetGlyph(HBITMAP bitmap, TGlyphType type = GlyphNormal, EAutoDelete autoDelete = OwnHandle);
  // Without a module, from the window's common resource module.
  void SetGlyph(TResId resource, TModule* module, TGlyphType type = GlyphNormal);
  TBitmap* GetGlyph(TGlyphType type) const;
  void SetCheck(bool check) override;
  void SetCheckable(bool checkable);
  void SetLayoutStyle(TLayoutStyle style);
  void SetTextOrigin(int x, int y);
  void SetGlyphOrigin(int x, int y);
  void SetBlinking(bool on, int period = 500);
  std::uint32_t GetFlags() const { return Flags; }

  // face: the face; text and glyph come with their top-left at (0, 0) and
  // leave placed on it.
  virtual void LayoutTextGlyph(TRect const& face, TRect& text, TRect& glyph);

  char const* GetClassName() override { return "UVELLE_GlyphBtn"; }
  void GetWindowClass(WNDCLASSA& windowClass) override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

  void EvTimer(WPARAM id);
  void EvPaint();
  bool EvEraseBkgnd(HDC dc);
  void EvSetFocus(HWND losing);
  void EvKillFocus(HWND gaining);
  LRESULT EvGetFont();
  void EvSetFont(WPARAM font, LPARAM redraw);
  LRESULT EvGetDlgCode(MSG* msg);
  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);
  void EvMouseMove(unsigned modKeys, TPoint& point);
  void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
  void EvKeyUp(unsigned key, unsigned repeatCount, unsigned flags);
  void EvEnable(bool enable);
  void EvCancelMode();
  LRESULT BMSetState(WPARAM state, LPARAM);
  LRESULT BMGetState(WPARAM, LPARAM);
  LRESULT BMSetStyle(WPARAM style, LPARAM);

protected:
  void SetupWindow() override;
  void CleanupWindow() override;
  void PaintButton(TDC& dc);
  void PaintDefaultRect(TDC& dc, TRect& rect);
  void PaintFrame(TDC& dc, TRect& rect);
  void PaintFace(TDC& dc, TRect& face);
  void PaintFocusRect(TDC& dc, TRect const& face);
  void PaintNow() { Invalidate(true); }
  void ClearCapture();
  void InitVars();
  void NotifyClick();

  TBitmap* Glyphs[6];
  TFont* Font;
  int GlyphOrigin[2];
  int TextOrigin[2];
  unsigned BlinkTimerId;
  TLayoutStyle LayoutStyle;
  std::uint32_t Flags;

private:
  static int SlotOf(TGlyphType type);

  DECLARE_RESPONSE_TABLE(TGlyphButton);
};

#endif
