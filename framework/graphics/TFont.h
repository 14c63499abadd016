// Fonts. Fonts made from attributes or a LOGFONT are shared through the
// per-thread font cache; the framework's seven interface fonts are built once
// at the graphics start-up and measured once.
#ifndef FRAMEWORK_GRAPHICS_TFONT_H
#define FRAMEWORK_GRAPHICS_TFONT_H

#include "foundation/core/Geometry.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/graphics/TGdiBase.h"

#include <windows.h>

#include <cstdint>

class TDC;

enum EFontType {
  FontSmall = 0,
  FontMedium = 1,
  FontMediumBold = 2,
  FontLarge = 3,
  FontLargeBold = 4,
  FontGui = 5,
  FontGuiBold = 6,
};

class UVELLE_API TFont : public TGdiObject {
public:
  TFont(HFONT handle, EAutoDelete autoDelete);
  TFont(char const* face, int height, int width, int escapement, int orientation, int weight,
        std::uint8_t pitchAndFamily, std::uint8_t italic, std::uint8_t underline,
        std::uint8_t strikeOut, std::uint8_t charSet, std::uint8_t outputPrecision,
        std::uint8_t clipPrecision, std::uint8_t quality);
  TFont(char const* face, int height);
  explicit TFont(LOGFONTA const* record);
  TFont(TFont const& other);

  operator HFONT() const { return static_cast<HFONT>(Handle); }

  bool GetObjectA(LOGFONTA& record) const;
  TString<char> GetFaceName() const;
  std::uint8_t GetPitchAndFamily() const;

  bool GetTextMetricsA(TEXTMETRICA& metrics, TDC& dc) const;
  TEXTMETRICA GetTextMetricsA(TDC& dc) const;
  bool GetTextMetricsA(TEXTMETRICA& metrics) const;
  TEXTMETRICA GetTextMetricsA() const;
  int GetHeight() const;
  int GetHeight(TDC& dc) const;
  int GetAveWidth() const;
  int GetAveWidth(TDC& dc) const;
  int GetMaxWidth() const;
  int GetMaxWidth(TDC& dc) const;
  TSize GetTextExtent(TDC& dc, char const* text) const;
  TSize GetTextExtent(char const* text) const;

  static int LogicalHeightFromPixelSize(int size);
  // Owned by the caller; null when it cannot be allocated.
  static TFont* CreateWithPixelHeight(char const* face, int size);

protected:
  void FromCache(LOGFONTA const& record);
};

class UVELLE_API TDefaultGUIFont : public TFont {
public:
  TDefaultGUIFont();
};

// The interface fonts; values outside 0 to 6 give FontGui.
UVELLE_API TFont& GetFont(EFontType type);
UVELLE_API int GetFontHeight(EFontType type);
// The largest interface font not taller than height; -1 (allowNone) or 0 when
// even the smallest is taller.
UVELLE_API int GetBestFontForHeight(int height, bool allowNone);
UVELLE_API int GetDefaultFontAverageWidth();
UVELLE_API int GetDefaultFontMaxWidth();
UVELLE_API int GetDefaultFontDescent();
// Test seam: the measured heights of the four height classes (0 forgets).
UVELLE_API void SetMeasuredFontHeights(int small, int medium, int large, int gui);

#endif
