// Small tool frames that float over the main window: palettes, floating
// windows opened at a point and the popup frames of the popup sliders. They
// carry the small tool caption, never take the activation on a click, draw
// their caption active while the application is active and pass commands
// and command enabling to their parent. In palette mode the whole
// non-client area drags the frame and a margin in the face colour surrounds
// the client.
#ifndef FRAMEWORK_FRAMES_TFLOATINGFRAME_H
#define FRAMEWORK_FRAMES_TFLOATINGFRAME_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"
#include "framework/controls/TTinyCaption.h"
#include "framework/window/TFrameWindow.h"

// WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER: a
// frame with a client has WS_CLIPCHILDREN anyway.
constexpr std::uint32_t kPaletteStyle = 0x96800000u;
// WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU.
constexpr std::uint32_t kPopupFrameStyle = 0x90C80000u;

class UVELLE_API TFloatingFrame : public virtual TFrameWindow, public TTinyCaption {
public:
  TFloatingFrame(TWindow* parent, char const* title, TWindow* client, bool shrinkToClient = false,
                 int captionHeight = 0, bool popupPalette = false, TModule* module = nullptr);
  ~TFloatingFrame() override;

  HWND GetCommandTarget() override;
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  void EvCommandEnable(TCommandEnabler& enabler) override;

  void EvSysCommand(unsigned command, TPoint& point);
  LRESULT EvNCCalcSize(bool calcValidRects, NCCALCSIZE_PARAMS& params);
  void EvNCPaint(HRGN region);
  unsigned EvNCHitTest(TPoint& point);
  LRESULT EvMouseActivate(HWND topParent, unsigned hitTest, unsigned msg);
  bool EvNCActivate(bool active);
  void EvActivateApp(bool active, HANDLE threadId);

  bool IsPalette() const { return PopupPalette; }
  bool IsAppActive() const { return AppActive; }

protected:
  // The palette margins' rectangle in window coordinates, below the caption.
  TRect GetMarginFrame();

  int MarginWidth = 2;
  int MarginHeight = 2;
  bool PopupPalette = false;
  bool AppActive = true;

  DECLARE_RESPONSE_TABLE(TFloatingFrame);
};

class UVELLE_API FloatingWindow : public TFloatingFrame {
public:
  FloatingWindow(TWindow* parent, char* title, TWindow* client, TPoint const& position,
                 bool shrinkToClient = false, bool popupPalette = false, TModule* module = nullptr);
  void GetPosition(TPoint& point);

protected:
  void SetupWindow() override;

private:
  TPoint Position;

  DECLARE_RESPONSE_TABLE(FloatingWindow);
};

class UVELLE_API PopupFrame : public TFloatingFrame {
public:
  enum Style { Plain = 0, Slider = 1 };
  PopupFrame(TWindow* client, char const* title, Style style);
  Style GetPopupStyle() const { return KeptStyle; }
  void EvNCPaint(HRGN region);

private:
  Style KeptStyle;

  DECLARE_RESPONSE_TABLE(PopupFrame);
};

#endif
