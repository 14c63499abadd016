// The base of every control window: its default creation style, the binding
// to a control of the parent dialog's template, the two colours a dialog
// answers the control's colour request with, the native-use word, the check
// state of button-like controls and the owner-draw messages of its own window.
// Also the process-wide loading of the rich edit libraries and the small-font
// mark.
#ifndef FRAMEWORK_CONTROLS_TCONTROL_H
#define FRAMEWORK_CONTROLS_TCONTROL_H

#include <windows.h>

#include "framework/UvelleApi.h"
#include "framework/graphics/TColor.h"
#include "framework/window/TWindow.h"

#include <cstdint>
#include <initializer_list>

class TModule;

// Whether a control with a native and a painted form uses the system's
// control; the controls that read it give the values their meaning.
enum TNativeUse : std::uint8_t {
  nuNever = 0,
  nuAvoid = 1,
  nuUseIfAvailable = 2,
  nuAlways = 3,
};

// WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP.
constexpr std::uint32_t kControlStyle = 0x50030000;
// Set in the native-use word while a gauge runs as the system progress bar.
constexpr std::uint32_t kNativeInUse = 0x8000;

class UVELLE_API TControl : public virtual TWindow {
public:
  TControl(TWindow* parent, int id, char const* title, int x, int y, int w, int h,
           TModule* module = nullptr);
  // Binds the control with that id in the parent's dialog template.
  TControl(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~TControl() override;

  virtual bool IsChecked();
  virtual void SetCheck(bool check);
  virtual int CompareItem(COMPAREITEMSTRUCT& item);
  virtual void DeleteItem(DELETEITEMSTRUCT& item);
  virtual void MeasureItem(MEASUREITEMSTRUCT& item);
  virtual void DrawItem(DRAWITEMSTRUCT& item);
  virtual void ODADrawEntire(DRAWITEMSTRUCT& item);
  virtual void ODAFocus(DRAWITEMSTRUCT& item);
  virtual void ODASelect(DRAWITEMSTRUCT& item);

  TNativeUse GetNativeUse() const { return static_cast<TNativeUse>(NativeUse & 0xFF); }
  std::uint32_t GetNativeUseWord() const { return NativeUse; }
  TColor GetTextColor() const { return TextColor; }
  TColor GetTextBkColor() const { return TextBkColor; }
  void SetTextColor(TColor const& color) { TextColor = color; }
  void SetTextBkColor(TColor const& color) { TextBkColor = color; }

  // Loads the rich edit libraries once; the later calls do nothing.
  static void InitRichEdit();
  static bool UsingRichEdit2();
  // The installed "Riched20.dll" has file version 5.30.23 or later.
  static bool IsGoodRichEdit2();

  LRESULT EvCompareItem(unsigned ctrlId, COMPAREITEMSTRUCT& item);
  void EvDeleteItem(unsigned ctrlId, DELETEITEMSTRUCT& item);
  void EvDrawItem(unsigned ctrlId, DRAWITEMSTRUCT& item);
  void EvMeasureItem(unsigned ctrlId, MEASUREITEMSTRUCT& item);
  void EvPaint();

protected:
  // For controls that wrap a window made elsewhere.
  TControl(HWND handle, TModule* module = nullptr);

  void SetupWindow() override;
  void CleanupWindow() override;
  // Invalidates, with erase, the part of the parent behind the control, so
  // that the parent's background shows there again.
  void InvalidateBehind();
  // When enabled over a parent that paints a background bitmap, the parent
  // repaints the area behind the control; then the default handling.
  void EvEnableOverBackground(bool enable);

  TColor TextColor;
  TColor TextBkColor;
  std::uint32_t NativeUse;

private:
  void InitControl();

  DECLARE_RESPONSE_TABLE(TControl);
};

// What InitRichEdit asks of the system; a test puts its own in place to
// reach the road of systems before Windows 2000 and the version judgement.
struct TRichEditSystem {
  // Platform id and major version of the running system.
  void (*GetVersion)(DWORD& platformId, DWORD& majorVersion);
  HMODULE (*Load)(char const* name);
  void (*Free)(HMODULE module);
  // The file version of the named module; false when it has none.
  bool (*GetFileVersion)(char const* name, DWORD& versionMS, DWORD& versionLS);
};

// Frees what was loaded, forgets the marks and uses system (null: the real
// one) from then on.
UVELLE_API void SetRichEditSystem(TRichEditSystem const* system);

// True for a "Riched20.dll" whose file version is above 5.30.22.
UVELLE_API bool IsGoodRichEdit2Version(DWORD versionMS, DWORD versionLS);

// The first of the modules that holds the resource (null entries are
// skipped), else null.
UVELLE_API HINSTANCE FindResourceModule(std::initializer_list<TModule*> candidates, int id,
                                        char const* type);

// The dialog base unit width is 8 pixels or less; set before the first
// control is made.
extern "C" UVELLE_API bool _smallFontDisplay;

#endif
